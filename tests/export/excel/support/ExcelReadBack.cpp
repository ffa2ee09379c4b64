/*
 * Reads exported files back with outside programs, so that the tests don't rely on the code that
 * wrote them. A Python script returns the cells of an .xls file as JSON, or one member of a zip
 * file; LibreOffice converts workbooks, and a small parser reads the resulting CSV. When a program
 * fails, a test failure is recorded on the spot and an empty or false result is returned.
 * ReadCsv() and XlsCell() record nothing, so their callers must check the result.
 */
#include "ExcelReadBack.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The system's Python, which has python3-xlrd (another python3 on the PATH
// may not).
QString ProbePython()
{
    if (QFile::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    // Empty when no Python is found; the start then fails and RunProbe() reports it.
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

// The script's path is a macro that the build must define as a string literal. Output and errors
// stay on separate channels, so warnings can't get into the data returned in out, which is set
// only on success.
bool RunProbe(const QStringList &args, QByteArray &out)
{
    QProcess run;
    run.start(ProbePython(), QStringList{QStringLiteral(BORVINA_XLS_PROBE)} + args);
    if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        ADD_FAILURE() << "xls_probe.py " << args.join(' ').toStdString()
                      << " failed (python3-xlrd is installed by scripts/deps.sh): "
                      << run.readAllStandardError().toStdString();
        return false;
    }
    out = run.readAllStandardOutput();
    return true;
}

} // namespace

nlohmann::json ReadXls(const QString &file)
{
    QByteArray out;
    if (!RunProbe({QStringLiteral("xls"), file}, out))
        return nullptr;
    // With exceptions off, malformed output gives a discarded value instead of a throw, distinct
    // from the null returned when the script fails.
    return nlohmann::json::parse(out.toStdString(), nullptr, false);
}

// The member is taken as UTF-8 text. An empty result can mean an empty member or a failure, which
// RunProbe() has then already recorded.
QString ZipMember(const QString &file, const QString &member)
{
    QByteArray out;
    if (!RunProbe({QStringLiteral("member"), file, member}, out))
        return QString();
    return QString::fromUtf8(out);
}

bool SofficeConvert(const QStringList &files, const QString &format, const QString &outDir)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        ADD_FAILURE() << "soffice (libreoffice-calc-nogui) is needed; scripts/deps.sh installs it";
        return false;
    }
    // A profile of its own, so that runs of parallel tests never meet.
    QTemporaryDir profile;
    QString filter = format;
    // The options ask for comma (44), double quote (34) and UTF-8 (76), which is what ReadCsv()
    // expects. The final -1 writes every sheet to a file of its own, named after the workbook and
    // the sheet.
    if (format == QStringLiteral("csv"))
        filter = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1");
    QProcess run;
    // Puts errors into the same stream, so the failure message below shows everything the program
    // printed.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                                   QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                   QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), outDir} +
                           files);
    if (!run.waitForFinished(240000) || run.exitCode() != 0) {
        ADD_FAILURE() << "soffice failed: " << run.readAll().toStdString();
        return false;
    }
    return true;
}

// Goes through the text character by character. Inside quotes, commas and line breaks belong to
// the field; outside they end the field or the row. A file that can't be opened gives an empty
// list.
QList<QStringList> ReadCsv(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    const QString text = QString::fromUtf8(f.readAll());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside a quoted field stands for one: the input "a""b" gives a"b.
            // The extra step of i skips the second quote, which would otherwise close the field.
            if (c == QChar('"') && i + 1 < text.size() && text[i + 1] == QChar('"')) {
                field += c;
                ++i;
            } else if (c == QChar('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QChar('"')) {
            quoted = true;
        } else if (c == QChar(',')) {
            row << field;
            field.clear();
        } else if (c == QChar('\n')) {
            row << field;
            field.clear();
            rows << row;
            row.clear();
        } else if (c != QChar('\r')) {
            field += c;
        }
    }
    // Keeps a last row that has no line break after it, while a file that ends with one gets no
    // extra empty row.
    if (!field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

// The result points into sheet, so it is valid only while that object lives unchanged. Null means
// that no such cell was recorded.
const nlohmann::json *XlsCell(const nlohmann::json &sheet, int row, int col)
{
    for (const auto &cell : sheet["cells"])
        if (cell["row"] == row && cell["col"] == col)
            return &cell;
    return nullptr;
}
