// The fixture report written as PDF, HTML, Word 2007, OpenDocument text and
// RTF, and read back by outside programs (poppler's pdftotext and pdfinfo,
// LibreOffice): every page's texts are there, in order, with the characters
// of markup intact.
#include "RepExport.h"
#include "ReportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The output of a program, empty (and a test failure) when it fails.
QString ExportRun(const QString &program, const QStringList &args)
{
    // The search goes through PATH. A missing program is recorded as a non-fatal failure and gives
    // empty text, so the calling test goes on and its own expectations see nothing.
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        ADD_FAILURE() << program.toStdString() << " is needed; scripts/deps.sh installs it";
        return {};
    }
    QProcess run;
    run.start(path, args);
    // The limit is four minutes, in milliseconds. The wait also returns false when the program
    // could not be started, so that case ends here too.
    if (!run.waitForFinished(240000) || run.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << run.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(run.readAllStandardOutput());
}

QString ExportWithoutBlanks(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s+"))); }

// Each text occurs in the haystack after the one before it; blanks are
// ignored where the reader may drop narrow ones (pdftotext).
void ExpectInOrder(QString haystack, QStringList texts, const std::string &where, bool ignoreBlanks = false)
{
    // Both sides lose their blanks, line breaks included, so "Рядок 9" is searched as "Рядок9" and
    // still matches when the reader wrapped or squeezed it. The parameters are copies, so the
    // caller's texts stay whole.
    if (ignoreBlanks) {
        haystack = ExportWithoutBlanks(haystack);
        for (QString &t : texts)
            t = ExportWithoutBlanks(t);
    }
    qsizetype from = 0;
    for (const QString &t : texts) {
        const qsizetype at = haystack.indexOf(t, from);
        EXPECT_GE(at, 0) << where << ": \"" << t.toStdString() << "\" missing or out of order in:\n"
                         << haystack.toStdString();
        // A missing text leaves the position where it was, so the texts after it are still checked
        // from the last one found. Adding the size to -1 would move the search back near the start
        // and lose the order.
        if (at >= 0)
            from = at + t.size();
    }
}

QStringList ExportPageTexts(int page)
{
    // Pages count from 1, and the list follows the reading order the search relies on: heading,
    // then each row's name and amount, then the footer.
    QStringList texts{QStringLiteral("Кошторис, сторінка %1").arg(page)};
    // Twenty rows, eight to a page: page 2 gives 9 to 16, and page 3 gives 17 to min(20, 24) = 20,
    // so four rows. Row 17, the first on page 3, carries the markup characters; its amount is
    // still "1700,00".
    for (int n = (page - 1) * 8 + 1; n <= std::min(20, page * 8); ++n)
        texts << (n == 17 ? QStringLiteral("Знаки <&\"'>") : QStringLiteral("Рядок %1").arg(n))
              << QStringLiteral("%1,00").arg(n * 100);
    texts << QStringLiteral("- %1 -").arg(page);
    return texts;
}

} // namespace

TEST(ReportExport, PdfPagesReadBack)
{
    QTemporaryDir dir;
    TReport report;
    PrepareThreePageReport(report);
    const QString file = dir.filePath(QStringLiteral("fixture.pdf"));
    TPdfOptions options;
    options.Producer = QStringLiteral("Борвіна 1.0");
    options.Creator = QStringLiteral("Борвіна 1.0");
    QString error;
    // The programs below need the file, so a failed export ends the test here with the exporter's
    // own message.
    ASSERT_TRUE(ExportPdf(report.PreparedPages(), file, options, error)) << error.toStdString();
    // The same number for first and last page limits pdftotext to one page, so a text that slipped
    // to a neighbouring page counts as missing. The final "-" sends the text to standard output,
    // which is what ExportRun returns.
    for (int page = 1; page <= 3; ++page)
        ExpectInOrder(ExportRun(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"),
                                                               QString::number(page), QStringLiteral("-l"),
                                                               QString::number(page), file, QStringLiteral("-")}),
                      ExportPageTexts(page), "pdf page " + std::to_string(page), true);
    const QString info = ExportRun(QStringLiteral("pdfinfo"), {file});
    // The line end after the 3 keeps a count such as 30 from matching.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Producer:\\s+Борвіна 1.0\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Борвіна 1.0\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Encrypted:\\s+no")))) << info.toStdString();
    // At 72 points to 25.4 mm, 120 mm is 340.16 points and 80 mm is 226.77; the page is expected
    // in whole points.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+340 x 227 pts"))))
        << "120 × 80 mm:\n" << info.toStdString();
    const QString fonts = ExportRun(QStringLiteral("pdffonts"), {file});
    // pdffonts prints a line of column names and a line of dashes before the fonts; both are
    // skipped.
    const QStringList fontRows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    // With no rows the loop below would pass without checking anything.
    ASSERT_FALSE(fontRows.isEmpty()) << fonts.toStdString();
    // The pattern is tied to the end of the row, because font names and types vary in width and
    // may hold blanks. From there back come the two object numbers, then unicode, subset and
    // embedded; only embedded must be yes.
    for (const QString &row : fontRows)
        EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))))
            << "embedded: " << row.toStdString();
}

// HTML, Word 2007, OpenDocument text and RTF open in LibreOffice: the
// documents on a sheet per page, each page's texts in order, HTML with all
// texts in order.
TEST(ReportExport, DocumentsOpenInLibreOffice)
{
    QTemporaryDir dir;
    TReport report;
    PrepareThreePageReport(report);
    const TPreparedPages &pages = report.PreparedPages();
    QString error;
    // The base names differ because each converted PDF is named after its source and all of them
    // land in one folder.
    const QStringList files{dir.filePath(QStringLiteral("as-html.html")), dir.filePath(QStringLiteral("as-docx.docx")),
                            dir.filePath(QStringLiteral("as-odt.odt")), dir.filePath(QStringLiteral("as-rtf.rtf"))};
    ASSERT_TRUE(ExportHtml(pages, files[0], QStringLiteral("Кошторис <1>"), error)) << error.toStdString();
    ASSERT_TRUE(ExportDocx(pages, files[1], error)) << error.toStdString();
    ASSERT_TRUE(ExportOdt(pages, files[2], QStringLiteral("Борвіна"), error)) << error.toStdString();
    ASSERT_TRUE(ExportRtf(pages, files[3], QStringLiteral("Борвіна"), error)) << error.toStdString();
    // A profile of its own keeps the conversion apart from the user's LibreOffice settings and
    // from an instance already running.
    QTemporaryDir profile;
    const QString out = dir.filePath(QStringLiteral("pdf"));
    QDir().mkpath(out);
    // One start converts all four files. The returned text is not used; the PDFs are looked for
    // one by one below.
    ExportRun(QStringLiteral("soffice"), QStringList{QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                                                     QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                                     QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                                     QStringLiteral("--outdir"), out} +
                                             files);
    // Page 0 means the whole document.
    auto pdfText = [](const QString &pdf, int page) {
        QStringList args{QStringLiteral("-layout")};
        if (page > 0)
            args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
        return ExportRun(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
    };
    for (const QString &file : files) {
        const QString pdf = out + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf");
        const std::string format = QFileInfo(file).suffix().toStdString();
        ASSERT_TRUE(QFile::exists(pdf)) << format;
        // HTML has no sheets of its own, so LibreOffice may break it anywhere: the page count is
        // not checked and the texts of the three pages are searched as one list.
        if (format == "html") {
            QStringList all;
            for (int page = 1; page <= 3; ++page)
                all << ExportPageTexts(page);
            ExpectInOrder(pdfText(pdf, 0), all, format, true);
            continue;
        }
        EXPECT_TRUE(ExportRun(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))))
            << format << ": a sheet per page";
        for (int page = 1; page <= 3; ++page)
            ExpectInOrder(pdfText(pdf, page), ExportPageTexts(page), format + " page " + std::to_string(page), true);
    }
}

// A failed export leaves no file and says why; so does a report without
// pages, and a workbook with no writer bound.
TEST(ReportExport, FailuresLeaveNoFile)
{
    QTemporaryDir dir;
    TReport report;
    PrepareThreePageReport(report);
    const TPreparedPages &pages = report.PreparedPages();
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/out"));
    QString error;
    using TExport = std::function<bool(const TPreparedPages &, const QString &, QString &)>;
    // The wrappers give exporters with different parameters one signature, so the same two
    // failures run through each of them.
    const std::vector<std::pair<const char *, TExport>> exports{
        {"pdf", [](auto &p, auto &f, auto &e) { return ExportPdf(p, f, TPdfOptions(), e); }},
        {"html", [](auto &p, auto &f, auto &e) { return ExportHtml(p, f, QString(), e); }},
        {"docx", [](auto &p, auto &f, auto &e) { return ExportDocx(p, f, e); }},
        {"odt", [](auto &p, auto &f, auto &e) { return ExportOdt(p, f, QString(), e); }},
        {"rtf", [](auto &p, auto &f, auto &e) { return ExportRtf(p, f, QString(), e); }},
        {"xlsx", [](auto &p, auto &f, auto &e) {
             return ExportWorkbook(p, f, TWorkbookFormat::Xlsx, {}, TGridOptions(), e);
         }}};
    TPreparedPages empty;
    for (const auto &[name, run] : exports) {
        SCOPED_TRACE(name);
        // Cleared before each call, so a message left by the previous one cannot pass for this
        // one's.
        error.clear();
        EXPECT_FALSE(run(pages, missing, error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(missing));
        error.clear();
        const QString file = dir.filePath(QStringLiteral("empty.") + QLatin1String(name));
        EXPECT_FALSE(run(empty, file, error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFile::exists(file));
    }
    EXPECT_FALSE(QDir(dir.path()).entryList(QDir::Files).contains(QStringLiteral("empty.pdf")));
}

// The workbook goes to the writer the program bound, a sheet per part,
// with the grid options applied.
TEST(ReportExport, WorkbookThroughTheBoundWriter)
{
    TReport report;
    PrepareThreePageReport(report);
    std::vector<TGridSheet> seen;
    QString seenFile;
    // Starts as Xlsx, so finding Ods at the end proves the format was handed over.
    TWorkbookFormat seenFormat = TWorkbookFormat::Xlsx;
    // The writer is shared by the whole program, so the bound one is kept and put back.
    const TWorkbookWriter saved = ReportWorkbookWriter();
    // This writer only records what it gets and creates no file. It refers to locals of this test,
    // so it must not stay bound after the test ends.
    ReportWorkbookWriter() = [&](const std::vector<TGridSheet> &sheets, const QString &file, TWorkbookFormat format,
                                 QString &) {
        seen = sheets;
        seenFile = file;
        seenFormat = format;
        return true;
    };
    TGridOptions options;
    options.NoPageBreaks = true;
    QString error;
    // Each part is a first page, counted from 0, a number of pages and a sheet name. "B" takes two
    // pages, so there is a place for a break between them that NoPageBreaks has to remove; "A",
    // with one page, would show nothing.
    EXPECT_TRUE(ExportWorkbook(report.PreparedPages(), QStringLiteral("out.ods"), TWorkbookFormat::Ods,
                               {{0, 1, QStringLiteral("A")}, {1, 2, QStringLiteral("B")}}, options, error));
    // Restored before the assertion below, which leaves the function when it fails.
    ReportWorkbookWriter() = saved;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].Name, "B");
    EXPECT_TRUE(seen[1].PageBreaks.empty());
    EXPECT_EQ(seenFile, "out.ods");
    EXPECT_EQ(seenFormat, TWorkbookFormat::Ods);
}
