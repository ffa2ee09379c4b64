// Loading templates: what is read, what is refused (with file and line),
// and includes of fragments.
#include "ReportTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Feeds template XML, mostly held in memory, to TReport and checks either the loaded and prepared
// result or the text of the error. Good templates are followed through PrepareReport, because memo
// text, positions and fonts are checked on the prepared bands. Bad ones go through LoadError,
// which turns the expected exception into a message to search. The file name handed over with the
// bytes matters even when no such file exists: it is named in errors and is where the search for
// includes starts. WriteFile puts the fragments on disk, so it has to run before the load that
// includes them.
void WriteFile(const QString &path, const QString &text)
{
    // QFile::open creates the file but not its folders, so the missing parents are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A fatal assertion returns from this helper only; the calling test carries on. It also
    // requires the helper to return void.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

// The message of the load's error; empty (and a failure) when it loads.
QString LoadError(TReport &report, const QByteArray &xml, const QString &fileName = QStringLiteral("form.rep"))
{
    // Only TReportError counts as a refusal. Any other exception passes through and fails the test
    // that called.
    try {
        report.LoadFromBytes(xml, fileName);
    } catch (const TReportError &e) {
        return e.Message();
    }
    // This failure is not fatal, so the caller still gets the empty string and goes on to its own
    // checks.
    ADD_FAILURE() << "loaded: " << xml.toStdString();
    return QString();
}

} // namespace

// Page format and styles are checked straight after loading. Memo and line attributes are checked
// after a run, on the prepared band, where margins, styles and stretching have already been
// applied.
TEST(ReportLoad, ReadsPagesStylesAndObjects)
{
    TReport report;
    LoadTestReport(report, TemplateXml(R"(<?xml version="1.0" encoding="UTF-8"?>
<report>
  <!-- styles first -->
  <style name="Style10" font="Times New Roman" size="12" bold="true"/>
  <page name="Page1" paper="8" width="420" height="297" orientation="landscape" left="20" top="5" right="10" bottom="7.5" mirror="1">
    <reportTitle name="T" height="20">
      <memo name="m" left="1" top="2" width="30" height="4" tag="21" style="style10" frame="left bottom" frameWidth="0.5"
            align="right" valign="center" wrap="false" stretch="max" lineSpacing="0.3" gapX="1" gapY="0" visibility="preview print">Текст [Page]</memo>
      <line name="l" left="0" top="19" width="100" height="0" lineWidth="2" visibility="export"/>
    </reportTitle>
  </page>
</report>)"));
    ASSERT_EQ(report.PageCount(), 1);
    const TPageFormat &f = report.FirstPage()->Format;
    EXPECT_EQ(report.FirstPage()->Name, "Page1");
    EXPECT_EQ(f.PaperSize, 8);
    EXPECT_EQ(f.Width, 420);
    EXPECT_TRUE(f.Landscape);
    EXPECT_EQ(f.BottomMargin, 7.5);
    EXPECT_TRUE(f.MirrorMargins);
    // The style is declared as "Style10", asked for here in capitals and used by the memo as
    // "style10": names match whatever their case.
    ASSERT_NE(report.FindStyle(QStringLiteral("STYLE10")), nullptr);
    // The template sets name, size and bold; the last two flags are not given and must come out
    // false.
    EXPECT_EQ(report.FindStyle(QStringLiteral("Style10"))->Font, (TReportFont{"Times New Roman", 12, true, false, false}));
    EXPECT_EQ(report.FindStyle(QStringLiteral("Style20")), nullptr);

    // A style changed after loading is what memos print with.
    report.FindStyle(QStringLiteral("Style10"))->Font.Size = 8;
    ASSERT_TRUE(report.PrepareReport());
    const TPreparedBand &band = report.PreparedPages().Page(0).Bands.at(0);
    // The line is visible on export only, yet it is in the prepared band: visibility is carried
    // along as flags and does not drop the object during the run.
    ASSERT_EQ(band.Objects.size(), 2u);
    const TReportObject &m = band.Objects[0];
    EXPECT_EQ(m.Text, QStringLiteral("Текст 1"));
    EXPECT_EQ(m.Tag, 21);
    EXPECT_EQ(m.Font.Size, 8);
    EXPECT_EQ(m.Font.Name, "Times New Roman");
    // The sides listed in the frame attribute are switched on and the unlisted ones must stay off.
    EXPECT_TRUE(m.Frame.Left && m.Frame.Bottom && !m.Frame.Top && !m.Frame.Right);
    EXPECT_EQ(m.Frame.Width, 0.5);
    EXPECT_EQ(m.HAlign, THAlign::Right);
    EXPECT_EQ(m.VAlign, TVAlign::Center);
    EXPECT_FALSE(m.WordWrap);
    EXPECT_EQ(m.Stretch, TStretch::Max);
    EXPECT_EQ(m.Visibility, visPreview | visPrint);
    EXPECT_EQ(m.Left, 21) << "left margin added";
    // The memo's own top of 2 plus the page's top margin of 5, with the band first on the page.
    EXPECT_EQ(m.Top, 7);
    EXPECT_EQ(m.Height, 18) << "stretched to the band's 20 mm less its top";
    const TReportObject &l = band.Objects[1];
    EXPECT_TRUE(l.IsLine());
    EXPECT_EQ(l.LineWidth, 2);
    EXPECT_EQ(l.Visibility, visExport);
}

// A template that cannot be read is refused with its file and the line of
// the fault, and the report keeps the template it had.
TEST(ReportLoad, FaultsNameFileAndLine)
{
    struct TCase {
        const char *Xml;
        int Line;
        // Text the message must contain. An empty needle is found in every string, so such a case
        // checks the file and line alone.
        const char *Needle;
    };
    const TCase cases[] = {
        {"<report>\n<page>\n<masterData height=\"5\">\n<memmo/>\n</masterData></page></report>", 4, "memmo"},
        {"<report>\n<page>\n<reportTitle heigth=\"5\"/></page></report>", 3, "heigth"},
        {"<report>\n<page width=\"wide\"/></report>", 2, "wide"},
        {"<report>\n<page>\n<reportTitle height=\"5\">\n<memo>[a = ]</memo>\n</reportTitle></page></report>", 4, "a = "},
        {"<report>\n<page>\n<reportTitle height=\"5\">\n\n<memo>[unclosed</memo>\n</reportTitle></page></report>", 5,
         "["},
        {"<report>\n<page>\n<reportTitle height=\"5\">\n<memo>open\n</reportTitle></page></report>", 5, "XML"},
        {"<report>\n<page>\n<masterData height=\"5\"><groupHeader height=\"5\"/></masterData></page></report>", 3,
         "condition"},
        {"<report>\n<page width=\"100\" left=\"60\" right=\"50\"/></report>", 2, ""},
        {"<report>\n<page>\n<pageHeader/>\n<pageHeader/></page></report>", 4, "pageHeader"},
        {"<report>\n<page>\n<detailData/></page></report>", 3, "detailData"},
        {"<report>\n<page>\n<reportTitle>\n<memo visible=\"x y\"/></reportTitle></page></report>", 4, "x y"},
        {"<report>\n<page>\n<reportTitle>\n<memo frame=\"upper\"/></reportTitle></page></report>", 4, "upper"},
        {"<report/>", 1, "page"},
        {"<template/>", 1, "report"},
        // Bytes that are not UTF-8 in a template that declares no other
        // encoding: Windows-1251 text, an overlong form, a surrogate, a
        // sequence cut at the end.
        {"<report>\n<page>\n<reportTitle height=\"5\">\n<memo>\xD1\xEC\xE5\xF2\xE0</memo>\n</reportTitle></page></report>", 4,
         "UTF-8"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report>\n<page>\n<reportTitle height=\"5\">\n<memo>\xC0\xAF</memo>", 5,
         "windows-1251"},
        {"<report>\n<page>\n<reportTitle height=\"5\">\n\n<memo>\xED\xA0\x80</memo>\n</reportTitle></page></report>", 5,
         "UTF-8"},
        {"<report>\n<page/>\n</report>\n\n\n<!-- \xD0", 6, "UTF-8"},
    };
    TReport report;
    // One report serves all the cases, so a refused load that damaged the template would show at
    // once. Its name, kept.rep, differs from LoadError's default form.rep, which lets the FileName
    // check tell the two apart.
    LoadTestReport(report, TemplateXml(R"(<report><page name="kept"><reportTitle height="5"/></page></report>)"),
                   QStringLiteral("kept.rep"));
    for (const TCase &c : cases) {
        const QString message = LoadError(report, QByteArray(c.Xml));
        EXPECT_TRUE(message.startsWith(QStringLiteral("form.rep, ")) && message.contains(QString::number(c.Line)))
            << c.Xml << "\n" << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.Needle))) << message.toStdString();
        // Fatal, since the next line dereferences the page.
        ASSERT_NE(report.FirstPage(), nullptr);
        EXPECT_EQ(report.FirstPage()->Name, "kept");
        EXPECT_EQ(report.FileName, "kept.rep");
    }
}

// A template (and a fragment it includes) declared in Windows-1251 is read
// in it.
TEST(ReportLoad, DeclaredWindows1251IsHonoured)
{
    QTemporaryDir dir;
    // The same two bytes name the style here and in the memo below, so the memo finds its style
    // only if both files are decoded alike.
    const QByteArray fragment = "<?xml version='1.0' encoding='windows-1251'?>\n<fragment><style name=\"\xD1\xF2\"/></fragment>";
    QFile file(dir.filePath(QStringLiteral("part.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(fragment);
    // Closing flushes the buffered bytes to disk before the loader opens the fragment by its path.
    file.close();
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"Windows-1251\"?>\n<report><include file=\"part.xml\"/>"
                           "<page><reportTitle height=\"5\"><memo width=\"50\" height=\"5\" style=\"\xD1\xF2\">"
                           "\xD1\xEC\xE5\xF2\xE0 \xB3\xBF\xBA</memo></reportTitle></page></report>";
    TReport report;
    report.SetMeasurer(std::make_shared<TFixedMeasurer>());
    // form.rep is never written; its path only tells the loader in which folder to look for
    // part.xml.
    report.LoadFromBytes(xml, dir.filePath(QStringLiteral("form.rep")));
    EXPECT_NE(report.FindStyle(QStringLiteral("Ст")), nullptr);
    ASSERT_TRUE(report.PrepareReport());
    const TPreparedBand &band = report.PreparedPages().Page(0).Bands.at(0);
    ASSERT_EQ(band.Objects.size(), 1u);
    EXPECT_EQ(band.Objects[0].Text, QStringLiteral("Смета іїє"));
}

// Fragments come in where they are included, from beside the including
// file, never from outside the template's folder.
TEST(ReportLoad, IncludesFragmentsFromTheTemplateFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The template gets a subfolder of its own, so that the temporary folder above it can hold a
    // file that is out of bounds.
    const QString folder = dir.filePath(QStringLiteral("report"));
    WriteFile(folder + "/fragments/styles.xml",
              R"(<fragment><style name="Style20" size="9"/></fragment>)");
    // title.xml is named without a folder, so it is found only if a nested include is resolved
    // from fragments/, where this file lies, and not from the template's folder.
    WriteFile(folder + "/fragments/sign.xml", R"(<fragment>
  <masterData name="signs"><memo name="s" width="40" height="5">signed</memo></masterData>
  <include file="title.xml"/>
</fragment>)");
    WriteFile(folder + "/fragments/title.xml",
              R"(<fragment><reportTitle name="title" height="5"><memo width="40" height="5">title</memo></reportTitle></fragment>)");
    // Includes itself, so a loader that did not notice the cycle would never finish.
    WriteFile(folder + "/fragments/loop.xml", R"(<fragment><include file="loop.xml"/></fragment>)");
    WriteFile(folder + "/fragments/bad.xml", "<fragment>\n\n<masterData bogus=\"1\"/></fragment>");
    // This file exists and is a well-formed fragment, so including it can be refused only for
    // where it lies.
    WriteFile(dir.filePath(QStringLiteral("outside.xml")), R"(<fragment/>)");

    TReport report;
    report.SetMeasurer(std::make_shared<TFixedMeasurer>());
    report.LoadFromBytes(R"(<report>
  <include file="fragments/styles.xml"/>
  <page><include file="fragments/sign.xml"/></page>
</report>)",
                         folder + "/01.rep");
    ASSERT_NE(report.FindStyle(QStringLiteral("Style20")), nullptr);
    EXPECT_EQ(report.FindStyle(QStringLiteral("Style20"))->Font.Size, 9);
    ASSERT_TRUE(report.PrepareReport());
    // The title prints first although its include comes after the master band: the kind of band
    // sets the order, not its place in the file.
    EXPECT_EQ(PageTexts(report.PreparedPages().Page(0)), QStringList({"title", "signed"}));

    // Include is the path put into the template, File the name of the file the error must point
    // to, and Needle the detail it must mention.
    struct TCase {
        const char *Include;
        const char *File;
        const char *Needle;
    };
    // A path that is out of bounds or missing is the fault of the including template, hence
    // 01.rep. A cycle or a bad attribute is found while reading the fragment, so the fragment is
    // named instead.
    const TCase cases[] = {
        {"../outside.xml", "01.rep", "outside.xml"},
        {"/etc/passwd", "01.rep", "/etc/passwd"},
        {"fragments/none.xml", "01.rep", "none.xml"},
        {"fragments/loop.xml", "loop.xml", "loop"},
        {"fragments/bad.xml", "bad.xml, " , "bogus"},
    };
    for (const TCase &c : cases) {
        const QString xml = QStringLiteral("<report>\n<page>\n<include file=\"%1\"/></page></report>").arg(c.Include);
        const QString message = LoadError(report, xml.toUtf8(), folder + "/01.rep");
        EXPECT_TRUE(message.contains(QLatin1String(c.File))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.Needle))) << message.toStdString();
    }
    // The fault inside a fragment is reported at its own line.
    const QString inFragment =
        LoadError(report, "<report><page><include file=\"fragments/bad.xml\"/></page></report>", folder + "/01.rep");
    // The template here is a single line, so a 3 can only come from the fragment, where two line
    // breaks precede the bogus attribute.
    EXPECT_TRUE(inFragment.contains(QStringLiteral("bad.xml, ")) && inFragment.contains(QStringLiteral(" 3: ")))
        << inFragment.toStdString();
}

// The second check relies on the first: the failed load leaves the report without a template, and
// preparing it must then throw rather than return false or give an empty result.
TEST(ReportLoad, AMissingFileIsAnError)
{
    TReport report;
    EXPECT_THROW(report.LoadFromFile(QStringLiteral("/nonexistent/report/99.rep")), TReportError);
    EXPECT_THROW(report.PrepareReport(), TReportError) << "nothing loaded";
}
