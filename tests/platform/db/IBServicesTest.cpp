#include "IBSQL.h"
#include "IBServices.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

void MakeSmallDatabase(const QString &path)
{
    TIBDatabase db;
    db.SetDatabaseName(path);
    db.SetAccount(DefaultIBAccount());
    db.SetForcedWrites(false);
    db.CreateDatabase();
    db.ExecuteImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER, S VARCHAR(20))"));
    db.ExecuteImmediate(QStringLiteral("INSERT INTO T VALUES (7, 'рядок')"));
    db.Close();
}

// A backup of a small database in the folder, cut to half its length; empty
// when it cannot be made.
QString CutShortBackup(const QTemporaryDir &dir)
{
    const QString source = dir.filePath(QStringLiteral("src.fdb"));
    const QString archive = dir.filePath(QStringLiteral("src.fbk"));
    MakeSmallDatabase(source);
    TIBServices(QString(), DefaultIBAccount()).Backup(source, archive, false);
    QFile cut(archive);
    return cut.resize(cut.size() / 2) ? archive : QString();
}

} // namespace

TEST(IBServices, BackupRestoreValidate)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("src.fdb"));
    const QString archive = dir.filePath(QStringLiteral("src.fbk"));
    const QString restored = dir.filePath(QStringLiteral("restored.fdb"));
    MakeSmallDatabase(source);

    TIBServices svc(QString(), DefaultIBAccount());
    QStringList streamed;
    const QStringList lines =
        svc.Backup(source, archive, true, [&](const QString &line) { streamed << line; });
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines, streamed);
    EXPECT_GT(QFileInfo(archive).size(), 0);

    EXPECT_FALSE(svc.Restore(archive, restored, false, true).isEmpty());
    {
        TIBDatabase db;
        db.SetDatabaseName(restored);
        db.SetAccount(DefaultIBAccount());
        db.Open();
        TIBSQL q(db);
        q.SetSQL(QStringLiteral("select id, s from t"));
        q.ExecQuery();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.Fields(0).AsInteger(), 7);
        EXPECT_EQ(q.Fields(1).AsString(), QStringLiteral("рядок"));
    }
    // Without the replace option an existing file is left alone.
    EXPECT_THROW(svc.Restore(archive, restored, false, false), EIBError);
    QStringList quiet;
    EXPECT_TRUE(svc.Restore(archive, restored, true, false, [&](const QString &line) { quiet << line; }).isEmpty());
    EXPECT_TRUE(quiet.isEmpty());

    EXPECT_NO_THROW(svc.Validate(restored));
}

TEST(IBServices, FailuresCarryFirebirdsText)
{
    QTemporaryDir dir;
    TIBServices svc(QString(), DefaultIBAccount());
    try {
        svc.Backup(dir.filePath(QStringLiteral("none.fdb")), dir.filePath(QStringLiteral("none.fbk")), false);
        FAIL();
    } catch (const EIBError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("none.fdb"))) << e.Message().toStdString();
    }
}

// The engine itself calls a restore that runs out of backup a success.
TEST(IBServices, CutShortBackupFailsTheRestore)
{
    QTemporaryDir dir;
    const QString archive = CutShortBackup(dir);
    ASSERT_FALSE(archive.isEmpty());
    TIBServices svc(QString(), DefaultIBAccount());
    for (const bool verbose : {false, true}) {
        const QString restored = dir.filePath(QStringLiteral("restored%1.fdb").arg(verbose));
        try {
            svc.Restore(archive, restored, false, verbose);
            FAIL() << "restored from a cut backup";
        } catch (const EIBError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("incomplete"))) << e.Message().toStdString();
        }
    }
}

// The engine's restore asks for the next volume of a backup that ends too
// early and waits for the answer; a restore must fail at once instead, even
// in a program started from a terminal.
TEST(IBServices, CutShortBackupFailsAtOnceUnderATerminal)
{
    QTemporaryDir dir;
    const QString archive = CutShortBackup(dir);
    ASSERT_FALSE(archive.isEmpty());

    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QByteArray exe = QFile::encodeName(QFileInfo(self).absolutePath() + QStringLiteral("/db_restore_helper"));
    ASSERT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(exe)));
    const QByteArray from = QFile::encodeName(archive);
    const QByteArray to = QFile::encodeName(dir.filePath(QStringLiteral("restored.fdb")));

    // A terminal that never answers.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        GTEST_SKIP() << "no pseudo-terminal on this machine";
    const QByteArray slaveName(::ptsname(master));
    ::fcntl(master, F_SETFL, O_NONBLOCK);

    // A session whose leader holds the terminal, and the helper in it, as a
    // shell starts a program.
    const pid_t leader = ::fork();
    ASSERT_GE(leader, 0);
    if (leader == 0) {
        ::setsid();
        const int slave = ::open(slaveName.constData(), O_RDWR);
        ::ioctl(slave, TIOCSCTTY, 0);
        const pid_t helper = ::fork();
        if (helper == 0) {
            ::dup2(slave, 0);
            ::dup2(slave, 1);
            ::dup2(slave, 2);
            ::execl(exe.constData(), exe.constData(), from.constData(), to.constData(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(helper, &status, 0);
        // A signal that ended the helper comes back as 128 + its number.
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }

    int status = -1;
    bool ended = false;
    QByteArray shown; // what the helper wrote to its terminal
    for (int i = 0; i < 600 && !ended; ++i) {
        char buf[512];
        ssize_t got = 0;
        while ((got = ::read(master, buf, sizeof buf)) > 0)
            shown.append(buf, got);
        ended = ::waitpid(leader, &status, WNOHANG) == leader;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended) {
        ::kill(-leader, SIGKILL); // the leader's process group holds the helper too
        ::waitpid(leader, &status, 0);
    }
    ::close(master);
    ASSERT_TRUE(ended) << "the restore waited at the terminal";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the restore of a cut backup must fail\n" << shown.toStdString();
}
