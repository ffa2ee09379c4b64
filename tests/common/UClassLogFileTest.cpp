#include "FullDisk.h"
#include "RegionalSettings.h"
#include "Streams.h"
#include "TestSupport.h"
#include "UClassLogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDateTime At(QDate(2024, 3, 5), QTime(14, 7, 9));

QByteArray FileBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

class LogFileTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    ScopedRegionalSettings Regional;
    QString Path(const QString &name) const { return Dir.filePath(name); }
};


TEST_F(LogFileTest, LineFormat)
{
    EXPECT_EQ(TLogProgram::FormatLine(At, QStringLiteral("Запуск приложения")),
              QStringLiteral("[24-03-05]14:07:09 <Запуск приложения>"));
    EXPECT_EQ(TLogProgram::FormatLine(QDateTime(QDate(2009, 12, 31), QTime(0, 0, 5)), QString()),
              QStringLiteral("[09-12-31]00:00:05 <>"));

    TRegionalSettings dots = TRegionalSettings::Current();
    dots.TimeSeparator = QChar('.');
    TRegionalSettings::Set(dots);
    EXPECT_EQ(TLogProgram::FormatLine(At, QStringLiteral("x")), QStringLiteral("[24-03-05]14.07.09 <x>"));
}

TEST_F(LogFileTest, MarkerGeometry)
{
    const QString calc = TLogProgram::MarkerLine(QStringLiteral("BEGIN Calc"));
    EXPECT_EQ(calc, QString(34, QChar('-')) + QStringLiteral("BEGIN Calc") + QString(36, QChar('-')));

    struct Case {
        int Length;
        int Before;
        int After;
    };
    // The text replaces the dashes from the 1-based position (80 - n) div 2.
    const Case cases[] = {{1, 38, 41}, {9, 34, 37}, {77, 0, 3}, {78, 0, 2}, {79, 0, 2}};
    for (const Case &c : cases) {
        const QString text(c.Length, QChar('x'));
        EXPECT_EQ(TLogProgram::MarkerLine(text), QString(c.Before, QChar('-')) + text + QString(c.After, QChar('-')))
            << "length " << c.Length;
    }
    for (int n : {80, 81, 120}) {
        const QString text(n, QChar('x'));
        EXPECT_EQ(TLogProgram::MarkerLine(text), QChar('-') + text + QChar('-'));
    }
}

TEST_F(LogFileTest, LinesOfEveryKindAndTheFileAfterEach)
{
    WriteFile(Path("Borvina.log"), "the log of the last run\r\n");
    TLogProgram log(Path("Borvina.log"));
    EXPECT_EQ(FileBytes(Path("Borvina.log")), QByteArray()) << "creating the log empties the file";

    log.SetClock([] { return At; });
    log.WriteLine(QChar('='));
    log.Write(QStringLiteral("Запуск приложения"));
    log.WriteProcB(QStringLiteral("Calc"));
    log.WriteProcE(QStringLiteral("Calc"));

    const QStringList expected = {
        QString(100, QChar('=')),
        QStringLiteral("[24-03-05]14:07:09 <Запуск приложения>"),
        QStringLiteral("[24-03-05]14:07:09 < >"),
        QStringLiteral("[24-03-05]14:07:09 <") + TLogProgram::MarkerLine(QStringLiteral("BEGIN Calc")) + QChar('>'),
        QStringLiteral("[24-03-05]14:07:09 <") + TLogProgram::MarkerLine(QStringLiteral("END Calc")) + QChar('>'),
    };
    EXPECT_EQ(log.Lines(), expected);
    EXPECT_EQ(FileBytes(Path("Borvina.log")), (expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

TEST_F(LogFileTest, AFailedSaveLosesNoLine)
{
    const QString dir = Path("not yet");
    const QString file = dir + QStringLiteral("/Borvina.log");
    TLogProgram log(file);
    log.Write(QStringLiteral("one"));
    log.WriteLine(QChar('-'));
    EXPECT_EQ(log.Lines().size(), 2);
    EXPECT_FALSE(QFile::exists(file));

    ASSERT_TRUE(QDir().mkpath(dir));
    log.Write(QStringLiteral("three"));
    const QList<QByteArray> lines = FileBytes(file).split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith("<one>\r"));
    EXPECT_EQ(lines[1], QByteArray(100, '-') + '\r');
    EXPECT_TRUE(lines[2].endsWith("<three>\r"));
}

TEST_F(LogFileTest, AFileChangedBehindTheLogIsWrittenWhole)
{
    TLogProgram log(Path("p.log"));
    log.WriteLine(QChar('a'));
    log.WriteLine(QChar('b'));
    WriteFile(Path("p.log"), "");
    log.WriteLine(QChar('c'));
    EXPECT_EQ(FileBytes(Path("p.log")),
              QByteArray(100, 'a') + "\r\n" + QByteArray(100, 'b') + "\r\n" + QByteArray(100, 'c') + "\r\n");
}

TEST_F(LogFileTest, ClassLevelWriteAppendsOneLine)
{
    const QString file = Path("editor.log");
    TLogProgram::Write(file, QStringLiteral("первая"));
    EXPECT_EQ(FileBytes(file), QStringLiteral("первая\r\n").toUtf8());

    WriteFile(file, "a\nb\r\nc");
    TLogProgram::Write(file, QStringLiteral("d"));
    EXPECT_EQ(FileBytes(file), QByteArray("a\r\nb\r\nc\r\nd\r\n"));

    EXPECT_THROW(TLogProgram::Write(Path("missing/folder.log"), QStringLiteral("x")), EStreamError);
}

// On a full file system a log that cannot take a line keeps every line it
// holds: neither the program log (which writes itself anew when an append
// fails) nor a line added to any text file leaves a shorter file in place
// of the earlier one; the line added to a file fails with the reason.
TEST_F(LogFileTest, AFullDiskKeepsTheLinesWritten)
{
    TFullFileSystem full;
    if (!full.Available())
        GTEST_SKIP() << "no full file system: " << full.Why().toStdString();
    const QString program = full.FilePath(QStringLiteral("Borvina.log"));
    TLogProgram log(program);
    log.SetClock([] { return At; });
    // One line that ends on a page of the file system: no later byte finds
    // room in the page the file already has.
    log.Write(QString(4096 - 2 - 21, QChar('x')));
    const QByteArray written = FileBytes(program);
    ASSERT_EQ(written.size(), 4096);
    const QString other = full.FilePath(QStringLiteral("editor.log"));
    ASSERT_TRUE(full.Put(QStringLiteral("editor.log"), "a\r\nb\r\n"));
    ASSERT_TRUE(full.Fill());

    log.Write(QStringLiteral("after the disk filled"));
    EXPECT_EQ(log.Lines().size(), 2) << "the line stays in memory";
    EXPECT_EQ(FileBytes(program), written);
    try {
        TLogProgram::Write(other, QStringLiteral("c"));
        ADD_FAILURE() << "the line was reported as written";
    } catch (const EStreamError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(NoSpaceReason())) << e.what();
    }
    EXPECT_EQ(FileBytes(other), QByteArray("a\r\nb\r\n"));
    EXPECT_EQ(full.Entries(), (QStringList{QStringLiteral("Borvina.log"), QStringLiteral("editor.log")}));
}

TEST_F(LogFileTest, ProcessWideLogAndWhereItLives)
{
    ASSERT_NE(LogFile, nullptr);
    LogFile->Write(QStringLiteral("before the program opens the log")); // goes nowhere, harmlessly

    const QString exe = Path("Borvina");
    EXPECT_EQ(LogFileNameFor(exe), Path("Borvina.log"));

    const QByteArray savedRoot = qgetenv("BORVINA_ROOT");
    qputenv("BORVINA_ROOT", Path("root").toUtf8());
    EXPECT_EQ(LogFileNameFor(QStringLiteral("/no such folder/Borvina")), Path("root/Borvina.log"));
    EXPECT_TRUE(QDir(Path("root")).exists());
    if (savedRoot.isNull())
        qunsetenv("BORVINA_ROOT");
    else
        qputenv("BORVINA_ROOT", savedRoot);

    OpenLogFile(Path("Borvina.log"));
    LogFile->Write(QStringLiteral("x"));
    EXPECT_EQ(LogFile->FileName(), Path("Borvina.log"));
    EXPECT_TRUE(FileBytes(Path("Borvina.log")).endsWith(" <x>\r\n"));
    OpenLogFile(QString());
    EXPECT_TRUE(LogFile->FileName().isEmpty());
}

// A log with a memory limit keeps only its newest lines in memory and only
// ever extends its file, which keeps every line.
TEST_F(LogFileTest, AMemoryLimitKeepsTheNewestLinesAndTheWholeFile)
{
    const QString file = Path("svc.log");
    TLogProgram log(file);
    log.SetMemoryLimit(100);
    for (int i = 0; i < 5000; ++i)
        log.Write(QStringLiteral("line %1").arg(i));
    ASSERT_EQ(log.Lines().size(), 100);
    EXPECT_TRUE(log.Lines().first().endsWith(QStringLiteral("<line 4900>")));
    EXPECT_TRUE(log.Lines().last().endsWith(QStringLiteral("<line 4999>")));
    const QList<QByteArray> lines = FileBytes(file).split('\n');
    ASSERT_EQ(lines.size(), 5001);
    EXPECT_TRUE(lines[0].endsWith("<line 0>\r"));
    EXPECT_TRUE(lines[4999].endsWith("<line 4999>\r"));

    // A file emptied behind it is extended, never written from memory.
    WriteFile(file, "");
    log.Write(QStringLiteral("after"));
    EXPECT_TRUE(FileBytes(file).endsWith("<after>\r\n"));
    EXPECT_EQ(FileBytes(file).count('\n'), 1);
}

// A log with a size closes its file before a line would take it past the
// size, as "<name>.1", the older ones moving up a number and the oldest
// past those kept deleted: the files hold the newest lines written, in
// order, each file whole lines only and within the size, with or without a
// memory limit. Without one, the lines of a closed file leave memory.
TEST_F(LogFileTest, ALogKeepsWithinItsSizeInWholeLines)
{
    const TLogRotation rule{4096, 3};
    for (const qsizetype memoryLimit : {qsizetype(0), qsizetype(50)}) {
        SCOPED_TRACE(memoryLimit ? "with a memory limit" : "every line in memory");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("p.log"));
        TLogProgram log(file);
        log.SetClock([] { return At; });
        log.SetMemoryLimit(memoryLimit);
        log.SetRotation(rule);
        QStringList written;
        for (int i = 0; i < 1000; ++i) {
            const QString text = QStringLiteral("line %1 ").arg(i) + QString(i % 97, QChar(i % 2 ? 'x' : u'ж'));
            log.Write(text);
            written << TLogProgram::FormatLine(At, text);
        }
        QByteArray all;
        for (const QString &name :
             {file + QStringLiteral(".3"), file + QStringLiteral(".2"), file + QStringLiteral(".1"), file}) {
            const QByteArray bytes = FileBytes(name);
            if (name != file) {
                EXPECT_GT(bytes.size(), rule.FileBytes - 300) << name.toStdString() << ": closed only when full";
            }
            EXPECT_LE(bytes.size(), rule.FileBytes) << name.toStdString();
            EXPECT_TRUE(bytes.startsWith('[') && bytes.endsWith("\r\n")) << name.toStdString();
            all += bytes;
        }
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".4")));
        const QStringList kept = QString::fromUtf8(all).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_GT(kept.size(), 100);
        EXPECT_EQ(kept, written.mid(written.size() - kept.size())) << "the newest lines, in order, none lost";
        if (!memoryLimit) {
            EXPECT_EQ(log.Lines(),
                      QString::fromUtf8(FileBytes(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
        }
    }
}

// The logs that the programs open (the workstation program's and the
// administrator program's: the latter with a memory limit) keep within the
// programs' size, and a new run's log begins alone: the file empty, the
// files closed in the run before gone.
TEST_F(LogFileTest, TheProgramsLogsKeepTheirSizeAndANewRunBeginsAlone)
{
    const struct {
        const char *Name;
        qsizetype MemoryLimit;
    } programs[] = {{"Borvina.log", 0}, {"BorvinaAdmin.log", 1000}};
    const QString line(2000, QChar('x'));
    for (const auto &p : programs) {
        SCOPED_TRACE(p.Name);
        const QString file = Path(QString::fromLatin1(p.Name));
        OpenLogFile(file);
        if (p.MemoryLimit)
            LogFile->SetMemoryLimit(p.MemoryLimit);
        qint64 written = 0;
        for (; written <= ProgramLogRotation.FileBytes * 3 / 2; written += line.size())
            LogFile->Write(line);
        LogFile->Write(QStringLiteral("last"));
        EXPECT_LE(QFileInfo(file + QStringLiteral(".1")).size(), ProgramLogRotation.FileBytes);
        EXPECT_GT(QFileInfo(file + QStringLiteral(".1")).size(), ProgramLogRotation.FileBytes - 2 * line.size());
        EXPECT_LE(QFileInfo(file).size(), ProgramLogRotation.FileBytes);
        EXPECT_TRUE(FileBytes(file).endsWith(" <last>\r\n"));
        EXPECT_LT(LogFile->Lines().size(), written / line.size() * 2 / 3) << "closed lines leave memory";

        OpenLogFile(file);
        EXPECT_EQ(FileBytes(file), QByteArray());
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".1")));
        OpenLogFile(QString());
    }
}

// On a full file system the file is closed all the same (a rename takes no
// room), the closed file keeps every line it had, whole, and the line that
// finds no room stays in memory: no file holds a part of it.
TEST_F(LogFileTest, AFullDiskClosesTheFileWithItsLinesWhole)
{
    TFullFileSystem full;
    if (!full.Available())
        GTEST_SKIP() << "no full file system: " << full.Why().toStdString();
    const QString file = full.FilePath(QStringLiteral("Borvina.log"));
    TLogProgram log(file);
    log.SetClock([] { return At; });
    log.SetRotation({8192, 2});
    // 73 lines of 111 bytes: the next line of 145 goes past the size.
    for (int i = 0; i < 73; ++i)
        log.Write(QStringLiteral("line %1 ").arg(i, 2) + QString(80, QChar('x')));
    const QByteArray before = FileBytes(file);
    ASSERT_EQ(before.size(), 73 * 111);
    ASSERT_TRUE(full.Fill());

    log.Write(QStringLiteral("after the disk filled ") + QString(100, QChar('y')));
    EXPECT_EQ(FileBytes(file + QStringLiteral(".1")), before);
    EXPECT_FALSE(FileBytes(file).contains("after the disk filled"));
    EXPECT_TRUE(log.Lines().last().endsWith(QStringLiteral("yy>")));
}

} // namespace

