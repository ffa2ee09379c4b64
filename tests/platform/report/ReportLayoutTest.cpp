// How bands fill sheets: breaks, repeated headers, stretching, keeping
// together, splitting, new sheets asked for by an event, mirrored margins.
// The fixed measurer makes a 10-point line 4 mm high and a character 2 mm
// wide; memos here have no inner margins.
#include "ReportTestSupport.h"
#include "Translation.h"

namespace {

// A dataset of `count` rows answering "row N" (from 1) for any field; the
// field "Text" of row `longRow` (from 1) answers `longText`.
struct TRowsDataSet {
    TUserDataSet Set;
    int LongRow = -1;
    QString LongText;

    TRowsDataSet(const QString &name, int count)
    {
        Set.Name = name;
        Set.Fields = {QStringLiteral("Name"), QStringLiteral("Text")};
        Set.RangeEndCount = count;
        Set.OnGetValue = [this](TUserDataSet &ds, const QString &field) -> QVariant {
            if (field == QLatin1String("Text"))
                return ds.RecNo + 1 == LongRow ? LongText : QString();
            return QStringLiteral("row %1").arg(ds.RecNo + 1);
        };
    }
};

// The names of the bands of each page, "|" between pages.
QString BandNames(const TPreparedPages &pages)
{
    QStringList out;
    for (const TPreparedPage &page : pages.Pages()) {
        QStringList names;
        for (const TPreparedBand &band : page.Bands)
            names << band.Name;
        out << names.join(QLatin1Char(' '));
    }
    return out.join(QStringLiteral(" | "));
}

// The data area is 50 mm: a sheet 70 mm high with 10 mm margins, page
// header and footer of 5 mm each, a column header of 5 mm on every sheet.
const char *const PagedTemplate = R"(<report><page height="70" top="10" bottom="10">
  <pageHeader name="ph" height="5"><memo name="p" width="40" height="5" gapX="0" gapY="0">page [Page]</memo></pageHeader>
  <pageFooter name="pf" height="5"/>
  <columnHeader name="ch" height="5"/>
  <masterData name="row" dataset="udRows" height="10">
    <dataHeader name="dh" height="5" reprint="true"/>
    <memo name="m" width="40" height="10" gapX="0" gapY="0">[udRows.Name]</memo>
  </masterData>
</page></report>)";

} // namespace

// Headers come again on every sheet; the page footer stands at the foot;
// the page number counts sheets.
TEST(ReportLayout, HeadersRepeatAfterABreak)
{
    TReport report;
    TRowsDataSet rows(QStringLiteral("udRows"), 7);
    report.AddDataSet(&rows.Set);
    LoadTestReport(report, TemplateXml(PagedTemplate));
    ASSERT_TRUE(report.PrepareReport());
    // 50 mm less the page header and footer, the column header and the data
    // header leaves room for 3 rows.
    EXPECT_EQ(BandNames(report.PreparedPages()),
              "ph ch dh row row row pf | ph ch dh row row row pf | ph ch dh row pf");
    const TPreparedPage &second = report.PreparedPages().Page(1);
    EXPECT_EQ(second.Bands.back().Top, 55) << "70 - 10 margin - 5 footer";
    EXPECT_EQ(second.Bands[3].Top, 25) << "under 10 margin and three 5 mm headers";
    EXPECT_EQ(PageTexts(second).front(), "page 2");
}

TEST(ReportLayout, PageHeaderAndFooterMaySkipTheFirstSheet)
{
    TReport report;
    TRowsDataSet rows(QStringLiteral("udRows"), 7);
    report.AddDataSet(&rows.Set);
    QString xml = TemplateXml(PagedTemplate);
    xml.replace(QLatin1String(R"(<pageHeader name="ph" height="5">)"),
                QLatin1String(R"(<pageHeader name="ph" height="5" firstPage="false">)"));
    xml.replace(QLatin1String(R"(<pageFooter name="pf" height="5"/>)"),
                QLatin1String(R"(<pageFooter name="pf" height="5" firstPage="false"/>)"));
    LoadTestReport(report, xml);
    ASSERT_TRUE(report.PrepareReport());
    // Without them the first sheet holds 4 rows.
    EXPECT_EQ(BandNames(report.PreparedPages()), "ch dh row row row row | ph ch dh row row row pf");
}

// A band stretched by its text that no longer fits goes whole to the next
// sheet.
TEST(ReportLayout, AStretchedBandThatNoLongerFitsMovesWhole)
{
    TReport report;
    TRowsDataSet rows(QStringLiteral("udRows"), 3);
    rows.LongRow = 3;
    rows.LongText = QStringLiteral("1\n2\n3\n4\n5");
    report.AddDataSet(&rows.Set);
    LoadTestReport(report, TemplateXml(R"(<report><page height="70" top="10" bottom="10">
      <masterData name="row" dataset="udRows" height="10">
        <memo name="m" width="40" height="10" gapX="0" gapY="0" stretch="actual" frame="all">[udRows.Text]</memo>
      </masterData></page></report>)"));
    ASSERT_TRUE(report.PrepareReport());
    // Rows 1 and 2 take 20 of 50 mm; 5 lines stretch row 3 to 20 mm, which
    // fit; 8 lines (32 mm) do not.
    const TPreparedPages &pages = report.PreparedPages();
    ASSERT_EQ(pages.Count(), 1);
    EXPECT_EQ(pages.Page(0).Bands[2].Height, 20);

    rows.LongText = QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8");
    ASSERT_TRUE(report.PrepareReport());
    ASSERT_EQ(pages.Count(), 2);
    EXPECT_EQ(BandNames(pages), "row row | row");
    const TReportObject &moved = pages.Page(1).Bands[0].Objects[0];
    EXPECT_EQ(moved.Lines.size(), 8) << "not split";
    EXPECT_EQ(moved.Height, 32);
    EXPECT_TRUE(moved.Frame.Top && moved.Frame.Bottom);
}

// A band at the top of a sheet that runs past its data area would lose its
// rest: the run is refused, the band named by its name or its element.
TEST(ReportLayout, AHeaderTallerThanASheetIsRefusedNamed)
{
    const struct {
        const char *bands;
        const char *named;
    } cases[] = {
        {R"(<reportTitle name="title" height="5"><memo width="40" height="5" gapX="0" gapY="0" stretch="actual">[udRows.Text]</memo></reportTitle>)",
         "\"title\""},
        {R"(<pageHeader height="45"/><reportTitle height="10"/>)", "<reportTitle>"},
        {R"(<pageHeader height="60"/>)", "<pageHeader>"},
        {R"(<columnHeader height="5"><child height="51"/></columnHeader>)", "<columnHeader>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.named);
        TReport report;
        TRowsDataSet rows(QStringLiteral("udRows"), 1);
        rows.LongRow = 1;
        rows.LongText = QStringLiteral("line\n").repeated(20);
        report.AddDataSet(&rows.Set);
        // 50 mm of data area.
        LoadTestReport(report, QStringLiteral(R"(<report><page height="70" top="10" bottom="10">%1
          <masterData name="row" dataset="udRows" height="10"/></page></report>)")
                                   .arg(QString::fromUtf8(c.bands)),
                       QStringLiteral("tall.rep"));
        try {
            report.PrepareReport();
            ADD_FAILURE() << "built " << report.PreparedPages().Count() << " pages";
        } catch (const TReportError &e) {
            EXPECT_EQ(e.Message(), Tr(QStringLiteral("%1: полоса %2 не помещается на странице"))
                                       .arg(QStringLiteral("tall.rep"), QString::fromUtf8(c.named)));
        }
    }
}

// A band taller than a sheet's data area is split at line boundaries; every
// line is printed once, in order; only the first piece has the top frame
// and only the last the bottom one.
TEST(ReportLayout, ABandTallerThanASheetIsSplitNeverLost)
{
    TReport report;
    TRowsDataSet rows(QStringLiteral("udRows"), 2);
    rows.LongRow = 2;
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines << QStringLiteral("line %1").arg(i);
    rows.LongText = lines.join(QLatin1Char('\n'));
    report.AddDataSet(&rows.Set);
    LoadTestReport(report, TemplateXml(R"(<report><page height="70" top="10" bottom="10">
      <pageFooter name="pf" height="5"><memo width="20" height="5">[Page]</memo></pageFooter>
      <masterData name="row" dataset="udRows" height="10">
        <memo name="m" width="40" height="10" gapX="0" gapY="0" stretch="actual" frame="all">[udRows.Text]</memo>
        <memo name="side" left="40" width="20" height="10" gapX="0" gapY="0" stretch="max" frame="all">side</memo>
      </masterData></page></report>)"));
    ASSERT_TRUE(report.PrepareReport());
    const TPreparedPages &pages = report.PreparedPages();
    QStringList printed;
    int pieces = 0;
    for (int p = 0; p < pages.Count(); ++p) {
        for (const TPreparedBand &band : pages.Page(p).Bands) {
            if (band.Name != QLatin1String("row"))
                continue;
            EXPECT_LE(band.Top + band.Height, 70 - 10 - 5 + 1e-9) << "page " << p + 1;
            for (const TReportObject &o : band.Objects) {
                if (o.Name != QLatin1String("m") || o.Lines.isEmpty())
                    continue;
                if (o.Lines.front().startsWith(QLatin1String("line")))
                    ++pieces;
                printed << o.Lines;
            }
        }
    }
    EXPECT_EQ(printed, lines);
    // 45 mm of data area: 10 for row 1, then 8 lines in the 35 mm left, 11
    // lines on the next sheet (45 mm = 11 × 4 + 1), the last 11 on the third.
    EXPECT_EQ(pages.Count(), 3);
    EXPECT_EQ(pieces, 3);
    const TReportObject *first = nullptr;
    const TReportObject *last = nullptr;
    for (int p = 0; p < pages.Count(); ++p)
        for (const TPreparedBand &band : pages.Page(p).Bands)
            for (const TReportObject &o : band.Objects)
                if (o.Name == QLatin1String("m") && !o.Lines.isEmpty() && o.Lines.front().startsWith(QLatin1String("line"))) {
                    if (!first)
                        first = &o;
                    last = &o;
                }
    ASSERT_TRUE(first && last && first != last);
    EXPECT_TRUE(first->Frame.Top);
    EXPECT_FALSE(first->Frame.Bottom);
    EXPECT_FALSE(last->Frame.Top);
    EXPECT_TRUE(last->Frame.Bottom);
}

// keepTogether moves a row with its details to the next sheet when they do
// not fit the rest of this one; without it the details run on.
TEST(ReportLayout, KeepTogetherMovesTheRowWithItsDetails)
{
    for (const bool keep : {true, false}) {
        TReport report;
        TRowsDataSet master(QStringLiteral("udMaster"), 2);
        TRowsDataSet detail(QStringLiteral("udDetail"), 2);
        report.AddDataSet(&master.Set);
        report.AddDataSet(&detail.Set);
        QString xml = TemplateXml(R"(<report><page height="70" top="10" bottom="10">
          <pageHeader name="ph" height="5"/>
          <masterData name="M" dataset="udMaster" height="12" KEEP>
            <detailData name="D" dataset="udDetail" height="10"/>
          </masterData></page></report>)");
        xml.replace(QLatin1String("KEEP"), keep ? QLatin1String(R"(keepTogether="true")") : QLatin1String(""));
        LoadTestReport(report, xml);
        ASSERT_TRUE(report.PrepareReport());
        // 45 mm: the first row group takes 32, the second needs 32 more.
        EXPECT_EQ(BandNames(report.PreparedPages()), keep ? "ph M D D | ph M D D" : "ph M D D M | ph D D");
        if (keep) {
            EXPECT_EQ(report.PreparedPages().Page(1).Bands[1].Top, 15) << "right under the page header";
        }
    }
}

// A data header never stays alone at the foot of a sheet: it moves with the
// first row under it.
TEST(ReportLayout, AHeaderMovesWithItsFirstRow)
{
    TReport report;
    TRowsDataSet first(QStringLiteral("udFirst"), 4);
    TRowsDataSet second(QStringLiteral("udSecond"), 2);
    report.AddDataSet(&first.Set);
    report.AddDataSet(&second.Set);
    LoadTestReport(report, TemplateXml(R"(<report><page height="70" top="10" bottom="10">
      <masterData name="A" dataset="udFirst" height="10"/>
      <masterData name="B" dataset="udSecond" height="10"><dataHeader name="hB" height="5"/></masterData>
    </page></report>)"));
    ASSERT_TRUE(report.PrepareReport());
    // 40 of 50 mm taken: the header would fit, the row under it not.
    EXPECT_EQ(BandNames(report.PreparedPages()), "A A A A | hB B B");
}

// NewPage from the after-print event ends the sheet after that band; at the
// end of the report it leaves an empty sheet with its headers.
TEST(ReportLayout, NewPageFromAfterPrintStartsASheet)
{
    TReport report;
    TRowsDataSet rows(QStringLiteral("udRows"), 3);
    report.AddDataSet(&rows.Set);
    report.OnAfterPrintBand = [&](const TPrintBand &band) {
        if (band.Name == QLatin1String("row") && band.DataSet->RecNo == 0)
            report.NewPage();
        if (band.Name.startsWith(QLatin1String("mdEndReport")) && report.PreparedPages().Count() % 2 == 0)
            report.NewPage();
    };
    LoadTestReport(report, TemplateXml(R"(<report><page>
      <pageHeader name="ph" height="5"/>
      <masterData name="row" dataset="udRows" height="10"/>
      <masterData name="mdEndReport" height="1"/>
    </page></report>)"));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(BandNames(report.PreparedPages()), "ph row | ph row row mdEndReport | ph");
    EXPECT_EQ(report.CurrentPageIndex(), -1);
}

// Mirrored margins swap on even sheets; objects and bands follow.
TEST(ReportLayout, MirroredMarginsSwapOnEvenSheets)
{
    TReport report;
    TRowsDataSet rows(QStringLiteral("udRows"), 8);
    report.AddDataSet(&rows.Set);
    LoadTestReport(report, TemplateXml(R"(<report><page height="70" top="10" bottom="10" left="25" right="5" mirror="true">
      <masterData name="row" dataset="udRows" height="10"><memo name="m" left="3" width="40" height="10">x</memo></masterData>
    </page></report>)"));
    ASSERT_TRUE(report.PrepareReport());
    const TPreparedPages &pages = report.PreparedPages();
    ASSERT_EQ(pages.Count(), 2);
    EXPECT_EQ(pages.Page(0).Format.LeftMargin, 25);
    EXPECT_EQ(pages.Page(1).Format.LeftMargin, 5);
    EXPECT_EQ(pages.Page(1).Format.RightMargin, 25);
    EXPECT_EQ(pages.Page(0).Bands[0].Objects[0].Left, 28);
    EXPECT_EQ(pages.Page(1).Bands[0].Objects[0].Left, 8);
    EXPECT_EQ(pages.Page(1).Bands[0].Width, 180);
}

// Each page of a template begins a sheet; a summary follows the last row;
// a column footer follows the last band of every sheet.
TEST(ReportLayout, PagesSummaryAndColumnFooter)
{
    TReport report;
    TRowsDataSet rows(QStringLiteral("udRows"), 6);
    report.AddDataSet(&rows.Set);
    LoadTestReport(report, TemplateXml(R"(<report>
      <page height="70" top="10" bottom="10">
        <reportTitle name="title" height="5"/>
        <columnFooter name="cf" height="5"/>
        <masterData name="row" dataset="udRows" height="10"/>
        <reportSummary name="sum" height="5"/>
      </page>
      <page name="second" width="297" height="210" orientation="landscape"><reportTitle name="t2" height="5"/></page>
    </report>)"));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(BandNames(report.PreparedPages()), "title row row row row cf | row row sum cf | t2");
    const TPreparedPages &pages = report.PreparedPages();
    EXPECT_EQ(pages.Page(0).Bands[5].Top, 55) << "right after the last row";
    EXPECT_TRUE(pages.Page(2).Format.Landscape);
    EXPECT_EQ(pages.Page(2).Format.Width, 297);
}

// The sheet of a page may change after loading.
TEST(ReportLayout, PageFormatSetAfterLoading)
{
    TReport report;
    TRowsDataSet rows(QStringLiteral("udRows"), 10);
    report.AddDataSet(&rows.Set);
    LoadTestReport(report, TemplateXml(R"(<report><page height="70" top="10" bottom="10">
      <masterData name="row" dataset="udRows" height="10"/></page></report>)"));
    ASSERT_NE(report.FirstPage(), nullptr);
    report.FirstPage()->Format.Height = 110;
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(BandNames(report.PreparedPages()), "row row row row row row row row row | row");
}

// A row kept together that is taller than a sheet moves once, with what
// it is kept with, and then runs on: a row of a detail kept together inside
// it never moves again away from its master.
TEST(ReportLayout, AKeptRowTallerThanASheetMovesOnce)
{
    TReport report;
    TRowsDataSet first(QStringLiteral("udFirst"), 4);
    TRowsDataSet master(QStringLiteral("udMaster"), 1);
    TRowsDataSet detail(QStringLiteral("udDetail"), 1);
    TRowsDataSet sub(QStringLiteral("udSub"), 8);
    for (TRowsDataSet *ds : {&first, &master, &detail, &sub})
        report.AddDataSet(&ds->Set);
    LoadTestReport(report, TemplateXml(R"(<report><page height="70" top="10" bottom="10">
      <masterData name="A" dataset="udFirst" height="10"/>
      <masterData name="B" dataset="udMaster" height="5" keepTogether="true">
        <detailData name="D" dataset="udDetail" height="5" keepTogether="true">
          <subdetailData name="S" dataset="udSub" height="10"/>
        </detailData>
      </masterData>
    </page></report>)"));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(BandNames(report.PreparedPages()), "A A A A | B D S S S S | S S S S");
}


// Splitting a long memo across sheets is linear in its length: a text four
// times longer costs about four times the characters measured, whether it
// is made of short lines or of one word running over thousands of lines;
// every line is printed once, in order.
TEST(ReportLayout, ALongMemoCostsItsLengthOnce)
{
    class TCountingMeasurer : public TFixedMeasurer {
    public:
        double TextWidth(const TReportFont &font, const QString &text) override
        {
            Chars += text.size();
            return TFixedMeasurer::TextWidth(font, text);
        }
        qint64 Chars = 0;
    };
    const struct {
        const char *kind;
        QString unit;
    } texts[] = {
        {"lines", QStringLiteral("рядок тексту кошторису\n")},
        {"one word", QStringLiteral("_")},
    };
    for (const auto &t : texts) {
        SCOPED_TRACE(t.kind);
        qint64 measured[2] = {};
        for (int run = 0; run < 2; ++run) {
            const int chars = run == 0 ? 100000 : 400000;
            TReport report;
            auto measurer = std::make_shared<TCountingMeasurer>();
            report.SetMeasurer(measurer);
            TRowsDataSet rows(QStringLiteral("udRows"), 1);
            rows.LongRow = 1;
            rows.LongText = t.unit.repeated(chars / t.unit.size());
            report.AddDataSet(&rows.Set);
            LoadTestReport(report, TemplateXml(R"(<report><page height="297" top="10" bottom="10">
              <masterData name="row" dataset="udRows" height="10">
                <memo name="m" width="180" height="10" gapX="0" gapY="0" stretch="actual">[udRows.Text]</memo>
              </masterData></page></report>)"));
            ASSERT_TRUE(report.PrepareReport());
            measured[run] = measurer->Chars;
            QString printed;
            for (const TPreparedPage &page : report.PreparedPages().Pages())
                for (const TPreparedBand &band : page.Bands)
                    for (const TReportObject &o : band.Objects)
                        printed += o.Lines.join(QString());
            QString expected = rows.LongText;
            expected.remove(QLatin1Char('\n'));
            EXPECT_EQ(printed, expected);
        }
        EXPECT_LT(measured[1], 5 * measured[0]) << measured[0] << " then " << measured[1];
    }
}
