/*
 * Collects the data names that a print template's expressions use and lists the ones nothing
 * supplies. One output vector is passed down from the file walk through the memo scan to the
 * expression scan, so entries stand in reading order, included templates among them. An entry with
 * a data set is then looked up as a field, and one without as a variable. Two separate helpers
 * collapse blanks and fetch a PDF's text through pdftotext.
 */
#include "TemplateNames.h"

#include "RepReport.h"
#include "UFReportCore.h"
#include "UReportParam.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

bool TnIsNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool TnIsNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The names and fields an expression reads.
void TnExpressionNames(const QString &file, const QString &text, std::vector<TTemplateName> &out)
{
    static const QStringList keywords{QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not"),
                                      QStringLiteral("true"), QStringLiteral("false")};
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        // A doubled quote stays inside the literal, so 'it''s' is skipped as one string and yields
        // no names. An unclosed literal runs to the end of the text.
        if (c == QLatin1Char('\'')) {
            for (++i; i < n; ++i)
                if (text[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('\''))
                        ++i;
                    else
                        break;
                }
            ++i;
            continue;
        }
        if (c.isDigit()) {
            while (i < n && (text[i].isDigit() || text[i] == QLatin1Char('.')))
                ++i;
            continue;
        }
        if (!TnIsNameStart(c)) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && TnIsNameChar(text[i]))
            ++i;
        const QString name = text.mid(start, i - start);
        // Orders.Total gives data set Orders and field Total. The quoted form, Orders."Unit
        // Price", allows blanks in the field, and without a closing quote the field takes the rest
        // of the text.
        if (i < n && text[i] == QLatin1Char('.')) {
            ++i;
            QString field;
            if (i < n && text[i] == QLatin1Char('"')) {
                const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
                field = text.mid(i + 1, (close < 0 ? n : close) - i - 1);
                i = close < 0 ? n : close + 1;
            } else {
                const qsizetype f = i;
                while (i < n && TnIsNameChar(text[i]))
                    ++i;
                field = text.mid(f, i - f);
            }
            out.push_back({file, name, field.trimmed()});
        } else if (!keywords.contains(name, Qt::CaseInsensitive)) {
            // A function name lands here too: Sum(x) yields both Sum and x.
            out.push_back({file, QString(), name});
        }
    }
}

// The expressions in square brackets of a memo's text ("[[" is a bracket).
void TnMemoNames(const QString &file, const QString &text, std::vector<TTemplateName> &out)
{
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('[')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('[')) {
                i += 2;
                continue;
            }
            const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
            // An unclosed bracket ends the scan, but names found before it stay in the list.
            if (close < 0)
                break;
            TnExpressionNames(file, text.mid(i + 1, close - i - 1), out);
            i = close + 1;
        } else {
            ++i;
        }
    }
}

void TnFileNames(const QString &path, std::vector<TTemplateName> &out, int depth)
{
    const QString shown = QFileInfo(path).fileName();
    QFile f(path);
    // The top template has depth 0, so a file at depth 9 is no longer opened, which also stops
    // templates that include each other. The marker has no data set and so goes through the
    // variable lookup.
    if (depth > 8 || !f.open(QIODevice::ReadOnly)) {
        out.push_back({shown, QString(), QStringLiteral("<unreadable>")});
        return;
    }
    QXmlStreamReader xml(&f);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView element = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (element == QLatin1String("include")) {
            // The path is resolved against the folder of the including file, not the working
            // directory.
            TnFileNames(QFileInfo(path).dir().filePath(a.value(QLatin1String("file")).toString()), out, depth + 1);
            continue;
        }
        for (const char *attribute : {"visible", "condition"})
            if (a.hasAttribute(QLatin1String(attribute)))
                TnExpressionNames(shown, a.value(QLatin1String(attribute)).toString(), out);
        if (a.hasAttribute(QLatin1String("dataset")))
            out.push_back({shown, a.value(QLatin1String("dataset")).toString(), QString()});
        // This has to come last, because readElementText moves the reader to the memo's end tag.
        // Elements nested in the memo give only their text; their attributes are not scanned.
        if (element == QLatin1String("memo"))
            TnMemoNames(shown, xml.readElementText(QXmlStreamReader::IncludeChildElements), out);
    }
    if (xml.hasError())
        out.push_back({shown, QString(), QStringLiteral("<unreadable: %1>").arg(xml.errorString())});
}

} // namespace

std::vector<TTemplateName> TemplateNames(const QString &templateFile)
{
    std::vector<TTemplateName> out;
    TnFileNames(templateFile, out, 0);
    return out;
}

QStringList StrayTemplateNames(const QString &templateFile, TFReportCore &core, const QStringList &extra)
{
    TReportParam *model = core.ClassPrintFR();
    TReport variables;
    // Must run before the loop, which asks this local report for its variables.
    if (model)
        model->BeforePrint(variables);
    static const QStringList builtIns{QStringLiteral("Page"), QStringLiteral("PageN"), QStringLiteral("StartPageN")};
    QStringList stray;
    for (const TTemplateName &use : TemplateNames(templateFile)) {
        if (!use.DataSet.isEmpty()) {
            TUserDataSet *ds = core.Report1().FindDataSet(use.DataSet);
            // An empty name stands for the data set itself, so finding the set is enough.
            const bool known = ds && (use.Name.isEmpty() || ds->Fields.contains(use.Name, Qt::CaseInsensitive));
            if (!known)
                stray << use.File + QStringLiteral(": ") + use.DataSet +
                             (use.Name.isEmpty() ? QString() : QLatin1Char('.') + use.Name);
            continue;
        }
        const QString &name = use.Name;
        const TPublishedProp *prop = model ? model->Published().Find(name) : nullptr;
        const bool known = builtIns.contains(name, Qt::CaseInsensitive) || variables.HasVariable(name) ||
                           (prop && prop->Kind == TPublishedKind::String) ||
                           extra.contains(name, Qt::CaseInsensitive);
        if (!known)
            stray << use.File + QStringLiteral(": ") + name;
    }
    // Repeats within one file merge, while the file prefix keeps the same name from two files
    // apart.
    stray.removeDuplicates();
    return stray;
}

QString OneSpaced(const QString &text)
{
    QString t = text;
    // Without Unicode properties switched on, \s does not match a no-break space, so it is
    // replaced first.
    t.replace(QChar(0xA0), QLatin1Char(' '));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return t.replace(blanks, QStringLiteral(" ")).trimmed();
}

QString PdfText(const QString &pdfFile, int page, bool layout)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    // Page 3 becomes "-f 3 -l 3"; zero or less reads the whole document.
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << pdfFile << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    // A failed start, a run over 60 seconds and a nonzero exit code all give a null string, which
    // isEmpty cannot tell from a PDF without text.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    // Line breaks and column gaps collapse here, so layout can affect the order of the words but
    // not their spacing.
    return OneSpaced(QString::fromUtf8(p.readAllStandardOutput()));
}
