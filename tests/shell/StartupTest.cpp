/*
 * Starts the real program as a child process and judges it by its exit code and its log, after one
 * in-process check of the log's opening lines. Run() is for a start that should end by itself,
 * RunUntilStarted() for one that keeps running and has to be stopped. Test and child share one
 * runtime folder, so an instance mark held by the test process or its fork turns the started
 * program away.
 */
#include "SharedMem.h"
#include "ShellTestSupport.h"
#include "UClassLogFile.h"
#include "UMainFormCore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The program copied into a folder of its own, so that its log is written
// there, run with a runtime folder of the test's.
class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        Program = Dir.filePath(QStringLiteral("Borvina"));
        // QFile::copy carries the permissions over, so the copy can be executed.
        ASSERT_TRUE(QFile::copy(QStringLiteral(BORVINA_EXE), Program));
        Log = Dir.filePath(QStringLiteral("Borvina.log"));
    }
    void Start(QProcess &p)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The same folder that RuntimeEnv sets for the test process; with different ones, neither
        // side would see the other's mark.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime.path());
        env.insert(QStringLiteral("BORVINA_ROOT"), Root.path());
        env.insert(QStringLiteral("HOME"), Root.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Root.filePath(QStringLiteral(".config")));
        // Lets the program start on a machine without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(Program, {QStringLiteral("-lo")});
    }
    // Runs the program to its end; its exit code.
    int Run()
    {
        QProcess p;
        Start(p);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            // ADD_FAILURE records the failure and goes on, as FAIL cannot be used in a function
            // that returns a value. A hang and a crash both give -1, so a caller expecting 0 fails
            // on either.
            ADD_FAILURE() << "the program did not end";
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // Runs the program until its log holds the start-up lines (it then
    // looks for the service, which no test runs here) and stops it; whether
    // the lines came.
    bool RunUntilStarted()
    {
        QProcess p;
        Start(p);
        bool started = false;
        // At most 300 waits of 100 ms, about 30 seconds. The log is read after the wait, so lines
        // written just before the program ended still count.
        for (int i = 0; i < 300 && !started && p.state() != QProcess::NotRunning; ++i) {
            p.waitForFinished(100);
            started = LogText().contains(QStringLiteral("Строка запуска").toUtf8());
        }
        p.kill();
        // Waiting after the kill makes sure the process is gone before its QProcess is destroyed.
        p.waitForFinished();
        return started;
    }
    QByteArray LogText() const
    {
        QFile f(Log);
        // A log that does not exist yet reads as empty, which lets the polling begin before the
        // program has created it.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir Dir;
    QTemporaryDir Runtime;
    QTemporaryDir Root;
    ScopedEnv RuntimeEnv{"XDG_RUNTIME_DIR", Runtime.path()};
    QString Program;
    QString Log;
};


TEST(StartupLog, OpensWithTheSeparatorsAndTheCommandLine)
{
    QTemporaryDir dir;
    TLogProgram log(dir.filePath(QStringLiteral("p.log")));
    WriteStartupLog(log, QStringLiteral("/opt/Borvina -lo"));
    const QStringList lines = log.Lines();
    ASSERT_EQ(lines.size(), 7);
    for (int i : {0, 1, 2, 4})
        EXPECT_EQ(lines[i], QString(100, QLatin1Char(' ')));
    EXPECT_EQ(lines[3], QString(100, QLatin1Char('=')));
    // Only the end of the line is compared; what the log puts in front of the message is left
    // open.
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral(" <Запуск приложения>"))) << lines[5].toStdString();
    EXPECT_TRUE(lines[6].endsWith(QStringLiteral(" <Строка запуска: /opt/Borvina -lo>"))) << lines[6].toStdString();
}

TEST_F(ProgramStart, ASecondInstanceEndsBeforeTouchingTheLog)
{
    {
        TSharedMem running(InstanceMarkName);
        // The test process itself plays the first instance until the block ends.
        ASSERT_TRUE(running.Created());
        EXPECT_EQ(Run(), 0);
        EXPECT_FALSE(QFile::exists(Log));
        // A log of the running program stays as it is.
        QFile f(Log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the first program's log\r\n");
        f.close();
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(LogText(), QByteArray("the first program's log\r\n"));
    }
    // Once the first has ended, a start goes ahead and recreates the log.
    ASSERT_TRUE(RunUntilStarted());
    const QList<QByteArray> lines = LogText().split('\n');
    ASSERT_GE(lines.size(), 7);
    // trimmed() removes the padding spaces along with any carriage return, so a separator of 100
    // spaces compares equal to an empty array.
    EXPECT_EQ(lines[0].trimmed(), QByteArray());
    EXPECT_EQ(lines[3].trimmed(), QByteArray(100, '='));
    EXPECT_TRUE(lines[5].trimmed().endsWith(QStringLiteral("<Запуск приложения>").toUtf8())) << lines[5].toStdString();
    EXPECT_TRUE(lines[6].contains(QStringLiteral("Строка запуска: ").toUtf8() + Program.toUtf8() + " -lo"))
        << lines[6].toStdString();
}

TEST_F(ProgramStart, AMarkLeftByAKilledProgramDoesNotBlock)
{
    // The pipe tells the parent when the child has tried to take the mark; without it Holder()
    // could be asked too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TSharedMem mark(InstanceMarkName);
        const char ok = mark.Created() ? '1' : '0';
        [[maybe_unused]] const ssize_t n = write(ready[1], &ok, 1);
        // The child must never return into the test runner, and staying in this loop also keeps
        // the mark's destructor from running.
        for (;;)
            pause();
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(ok, '1');
    EXPECT_EQ(TSharedMem::Holder(InstanceMarkName), child);
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(QFile::exists(Log));

    // SIGKILL cannot be caught, so the child gets no chance to remove its mark file.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // Until it is reaped, the dead child remains a zombie whose pid still exists and could look
    // like a living holder.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(QFile::exists(TSharedMem::FileName(InstanceMarkName))); // left behind
    EXPECT_TRUE(RunUntilStarted());
    EXPECT_TRUE(LogText().contains(QStringLiteral("Запуск приложения").toUtf8()));
}

} // namespace
