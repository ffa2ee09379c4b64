#include "UClassLogFile.h"

#include "DataRoot.h"
#include "RegionalSettings.h"
#include "Streams.h"
#include "UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <cstdio>

namespace {

constexpr int MarkerWidth = 80;
constexpr int RuleWidth = 100;
const QByteArray LineEnd("\r\n");

QString twoDigits(int v) { return QString::number(v).rightJustified(2, QChar('0')).right(2); }

std::unique_ptr<TLogProgram> &openedLog()
{
    static std::unique_ptr<TLogProgram> log;
    return log;
}

TLogProgram &fileLessLog()
{
    static TLogProgram log;
    return log;
}

// Replaces the file with the bytes, or leaves it as it was and says why. A
// log beside the program may lie in a folder that takes no new files: it
// is written in place then.
QString WriteWhole(const QString &fileName, const QByteArray &bytes)
{
    TUserFile file(fileName);
    file.SetDirectWriteFallback(true);
    if (file.Open() && file.Write(bytes) && file.Commit())
        return QString();
    return file.Error();
}

} // namespace

TLogProgram *LogFile = &fileLessLog();

TLogProgram::TLogProgram(const QString &fileName) : FFileName(fileName)
{
    if (fileName.isEmpty())
        return;
    // Each run starts an empty log.
    if (WriteWhole(fileName, QByteArray()).isEmpty())
        FSavedBytes = 0;
}

QString TLogProgram::FormatLine(const QDateTime &at, const QString &text)
{
    const QDate d = at.date();
    const QTime t = at.time();
    const QChar sep = TRegionalSettings::Current().TimeSeparator;
    return QChar('[') + twoDigits(d.year() % 100) + QChar('-') + twoDigits(d.month()) + QChar('-')
         + twoDigits(d.day()) + QChar(']') + twoDigits(t.hour()) + sep + twoDigits(t.minute()) + sep
         + twoDigits(t.second()) + QStringLiteral(" <") + text + QChar('>');
}

QString TLogProgram::MarkerLine(const QString &text)
{
    const qsizetype n = text.size();
    if (n >= MarkerWidth)
        return QChar('-') + text + QChar('-');
    // The text replaces the dashes from the 1-based position p on; for a
    // 79-character text p is 0 and the line grows to 81 characters.
    const qsizetype p = (MarkerWidth - n) / 2;
    return QString(std::max<qsizetype>(p - 1, 0), QChar('-')) + text
         + QString(MarkerWidth - (p + n - 1), QChar('-'));
}

void TLogProgram::Write(const QString &text)
{
    Add(FormatLine(FClock ? FClock() : QDateTime::currentDateTime(), text));
}

void TLogProgram::WriteLine(QChar ch) { Add(QString(RuleWidth, ch)); }

void TLogProgram::WriteProcB(const QString &name)
{
    Write(QStringLiteral(" "));
    Write(MarkerLine(QStringLiteral("BEGIN ") + name));
}

void TLogProgram::WriteProcE(const QString &name) { Write(MarkerLine(QStringLiteral("END ") + name)); }

void TLogProgram::Add(const QString &line)
{
    if (FFileName.isEmpty())
        return;
    const std::lock_guard<std::mutex> guard(FLock);
    fstl.append(line);
    RotateIfFull();
    if (Save()) {
        FWarned = false;
    } else if (!FWarned) {
        // Said once per run of failures; the lines stay in memory.
        qWarning("Cannot write the log file %s", qUtf8Printable(FFileName));
        FWarned = true;
    }
    Trim();
}

void TLogProgram::RotateIfFull()
{
    if (FRotation.FileBytes <= 0)
        return;
    const QFileInfo file(FFileName);
    if (!file.exists() || file.size() == 0)
        return; // nothing to close (a line longer than the size fills a file alone)
    qint64 pending = 0;
    for (qsizetype i = FSavedLines; i < fstl.size(); ++i)
        pending += fstl[i].toUtf8().size() + LineEnd.size();
    if (file.size() + pending <= FRotation.FileBytes)
        return;
    if (!RotateLogFiles(FFileName, FRotation.Kept)) {
        // A folder that takes no renaming (a log beside the program, say):
        // the file begins again in place, so that the log keeps its size
        // all the same, and says so.
        QFile f(FFileName);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qWarning("The log file %s cannot be closed or begun again", qUtf8Printable(FFileName));
            return;
        }
        fstl.insert(FSavedLines,
                    FormatLine(FClock ? FClock() : QDateTime::currentDateTime(),
                               QStringLiteral("The log began again here: its earlier lines could not be kept as %1.1")
                                   .arg(FFileName)));
    }
    // The lines saved are in the file closed now.
    if (FMemoryLimit <= 0) {
        fstl.remove(0, FSavedLines);
        FSavedLines = 0;
    }
    FSavedBytes = 0;
}

void TLogProgram::Trim()
{
    if (FMemoryLimit <= 0 || fstl.size() <= FMemoryLimit)
        return;
    // Lines not yet written go too when the file has failed that long.
    const qsizetype drop = fstl.size() - FMemoryLimit;
    fstl.remove(0, drop);
    FSavedLines = std::max<qsizetype>(FSavedLines - drop, 0);
}

bool TLogProgram::Save()
{
    // With a memory limit the lines before the kept ones are only in the
    // file: it is never written again from memory, only extended.
    if (FMemoryLimit > 0)
        return Append();
    // While the file still holds exactly what was saved last, the new lines
    // are appended; otherwise the whole log is written again.
    if (FSavedBytes >= 0 && QFileInfo(FFileName).size() == FSavedBytes && Append())
        return true;
    return Rewrite();
}

bool TLogProgram::Append()
{
    QFile f(FFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    QByteArray out;
    for (qsizetype i = FSavedLines; i < fstl.size(); ++i)
        out += fstl[i].toUtf8() + LineEnd;
    if (f.write(out) != out.size() || !f.flush()) {
        FSavedBytes = -1;
        return false;
    }
    FSavedLines = fstl.size();
    FSavedBytes += out.size();
    return true;
}

bool TLogProgram::Rewrite()
{
    QByteArray out;
    for (const QString &line : std::as_const(fstl))
        out += line.toUtf8() + LineEnd;
    if (!WriteWhole(FFileName, out).isEmpty()) {
        FSavedBytes = -1;
        return false;
    }
    FSavedLines = fstl.size();
    FSavedBytes = out.size();
    return true;
}

void TLogProgram::Write(const QString &fileName, const QString &text)
{
    QByteArray content;
    if (QFileInfo::exists(fileName)) {
        QFile in(fileName);
        if (!in.open(QIODevice::ReadOnly))
            throw EStreamError(QStringLiteral("Cannot read %1: %2").arg(fileName, in.errorString()).toStdString());
        content = in.readAll();
    }
    // Lines end with CR LF, LF or CR; the file is saved with CR LF after each.
    QByteArray out;
    out.reserve(content.size() + text.size() * 2 + 4);
    qsizetype start = 0;
    for (qsizetype i = 0; i < content.size(); ++i) {
        if (content[i] != '\r' && content[i] != '\n')
            continue;
        out += content.mid(start, i - start) + LineEnd;
        if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < content.size())
        out += content.mid(start) + LineEnd;
    out += text.toUtf8() + LineEnd;

    const QString error = WriteWhole(fileName, out);
    if (!error.isEmpty())
        throw EStreamError(error.toStdString());
}

bool RotateLogFiles(const QString &fileName, int kept)
{
    if (!QFileInfo::exists(fileName))
        return true;
    if (kept <= 0)
        return QFile::remove(fileName);
    const auto numbered = [&](int n) { return fileName + QLatin1Char('.') + QString::number(n); };
    // Each step a rename of the system's, which moves a file whole or not at
    // all (never a copy).
    const auto move = [](const QString &from, const QString &to) {
        return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    };
    QFile::remove(numbered(kept));
    for (int n = kept - 1; n >= 1; --n)
        if (QFileInfo::exists(numbered(n)))
            move(numbered(n), numbered(n + 1));
    return move(fileName, numbered(1));
}

void OpenLogFile(const QString &fileName, TLogStart start)
{
    if (!fileName.isEmpty() && start == TLogStart::AfterEarlierRuns)
        RotateLogFiles(fileName, ProgramLogRotation.Kept);
    else if (!fileName.isEmpty())
        for (int n = 1; n <= ProgramLogRotation.Kept; ++n)
            QFile::remove(fileName + QLatin1Char('.') + QString::number(n));
    auto log = std::make_unique<TLogProgram>(fileName);
    log->SetRotation(ProgramLogRotation);
    LogFile = log.get();
    openedLog() = std::move(log);
}

QString LogFileNameFor(const QString &exePath)
{
    const QFileInfo exe(exePath);
    const QString name = exe.completeBaseName() + QStringLiteral(".log");
    const QFileInfo beside(exe.absolutePath() + QChar('/') + name);
    const bool writable = beside.exists() ? beside.isWritable() : QFileInfo(exe.absolutePath()).isWritable();
    if (writable)
        return beside.absoluteFilePath();
    const QString root = DataRoot();
    QDir().mkpath(root);
    return root + QChar('/') + name;
}
