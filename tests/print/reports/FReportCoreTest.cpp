// The report window's work without widgets: templates found and
// deciphered, values and fonts from the model, aligned columns, the bottom
// frame function, batches of parts with their page numbers, and the
// workbook of the parts.
#include "ExcelReadBack.h"
#include "ReportTestSupport.h"
#include "RepExport.h"
#include "RepGrid.h"
#include "UClassPrint.h"
#include "UFReportCore.h"
#include "UReportWorkbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A model of the tests: print options of its own, a value for every name
// that is no published property, and the runs it saw.
class TFakeReportModel : public TReportParam {
public:
    // With withPrintOpt false the model owns no print options and does not set FPrintOpt, which is
    // how the tests reach the path without options.
    explicit TFakeReportModel(bool withPrintOpt = true)
    {
        if (withPrintOpt) {
            FOwnPrintOpt = std::make_unique<TPrintDoc>();
            // The three faces differ, so a test can tell by the name alone which font was applied:
            // 0 for headers, 1 for text, 2 for digits.
            FOwnPrintOpt->Fonts[0] = {QStringLiteral("Header Face"), 14};
            FOwnPrintOpt->Fonts[1] = {QStringLiteral("Text Face"), 11};
            FOwnPrintOpt->Fonts[2] = {QStringLiteral("Digits Face"), 9};
            // Paper and margins are in tenths of a millimetre: 2970 by 2100 becomes a landscape
            // page 297 wide, and a left margin of 250 becomes 25.
            FOwnPrintOpt->PaperWidth = 2970;
            FOwnPrintOpt->PaperHeight = 2100;
            FOwnPrintOpt->MarginLeft = 250;
            FOwnPrintOpt->MarginTop = 100;
            FOwnPrintOpt->MarginRight = 100;
            FOwnPrintOpt->MarginBottom = 100;
            // FPrintOpt only borrows the object; FOwnPrintOpt keeps it alive as long as the model.
            FPrintOpt = FOwnPrintOpt.get();
        }
    }
    void BeforePrint(TReport &) override { ++BeforePrints; }
    void AfterPrint(TReport &) override {}
    // The answer repeats the name asked for, so a prepared text shows which names reached the
    // model instead of being found among the published properties.
    QVariant GetValue(const QString &name) override { return QStringLiteral("value of ") + name; }
    QString GetRightText() override { return RightText; }
    // AddPagesFrom takes the name of a part from here, so a test sets SheetName before each batch.
    QString GetSheetNomerXLSX() override { return SheetName; }
    QString GetFormaLong() override { return QStringLiteral("long form"); }
    bool GetIsPrintVidRabotSmeta() override { return VidRabot; }
    // Only for a model created with print options; without them there is nothing to refer to.
    TPrintDoc &Print() { return *FOwnPrintOpt; }

    int BeforePrints = 0;
    QString RightText = QStringLiteral("2-П");
    QString SheetName = QStringLiteral("2-П_1");
    bool VidRabot = false;

private:
    std::unique_ptr<TPrintDoc> FOwnPrintOpt;
};

// A program folder with report/ holding the files (name, text).
struct TTemplateFolder {
    // The folder and its files are removed together with this object.
    QTemporaryDir Dir;
    TTemplateFolder() { QDir(Dir.path()).mkpath(QStringLiteral("report")); }
    QString Path() const { return Dir.path(); }
    // The bytes are taken by value because enciphering changes them in place. ASSERT_TRUE needs a
    // function returning void, and on failure it leaves Put, not the calling test.
    void Put(const QString &name, QByteArray bytes, bool enciphered = true) const
    {
        if (enciphered)
            ShifrReport(bytes);
        QFile f(Dir.filePath(QStringLiteral("report/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TFakeReportModel *BindFake(TFReportCore &core, bool withPrintOpt = true)
{
    auto model = std::make_unique<TFakeReportModel>(withPrintOpt);
    // The core takes over the model; the raw pointer stays usable as long as the core keeps that
    // model.
    TFakeReportModel *raw = model.get();
    core.SetClassPrintFR(std::move(model));
    // Both reports get the fixed measurer before a test prepares any pages on them.
    core.Report1().SetMeasurer(std::make_shared<TFixedMeasurer>());
    core.Report2().SetMeasurer(std::make_shared<TFixedMeasurer>());
    return raw;
}

// Positions are relative to the band. The visibility, tag, font and frame stay at their defaults,
// which some tests then change or check.
TReportObject BandMemo(const QString &name, double left, double width, double top = 0, double height = 5)
{
    TReportObject o;
    o.Name = name;
    o.Left = left;
    o.Top = top;
    o.Width = width;
    o.Height = height;
    return o;
}

// One page exercising all the substitutions: page numbers, a published text, a published integer
// and a name known only to the model. The tags 11 and 32 give two memos a font role. The page is
// upright, so a change to the model's landscape page is easy to see.
const char *const OnePageTemplate = R"(<report>
  <page width="210" height="297" left="10" top="10" right="10" bottom="10">
    <pageHeader name="PageHeader1" height="6"><memo name="mPageN" width="100" height="6">- [PageN] -</memo></pageHeader>
    <reportTitle height="20">
      <memo name="mForm" width="100" height="5">[FormaLong]|[Lang]|[Unknown]|[StartPageN]</memo>
      <memo name="mHeader" top="5" width="100" height="5" tag="11">head</memo>
      <memo name="mDigits" top="10" width="100" height="5" tag="32">1,00</memo>
    </reportTitle>
  </page>
</report>)";

} // namespace

// The file of a document number, sub-type and variant; a missing file
// fails the load with the file named.
TEST(FReportTemplates, NamesBySubTypeAndVariant)
{
    // Numbers are padded to two digits, a negative sub-type adds nothing while 0 adds _00, and
    // variant 1 adds _DBN at the end: 91, 5, 1 gives 91_05_DBN.rep.
    struct {
        int doc, sub, variant;
        const char *name;
    } cases[] = {
        {1, -1, 0, "report/01.rep"},   {1, 0, 0, "report/01_00.rep"}, {2, 1, 0, "report/02_01.rep"},
        {3, -1, 1, "report/03_DBN.rep"}, {91, 5, 1, "report/91_05_DBN.rep"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReportTemplateFileName(QStringLiteral("/opt/b"), c.doc, c.sub, c.variant),
                  QStringLiteral("/opt/b/") + QString::fromLatin1(c.name));

    TTemplateFolder folder;
    TFReportCore core;
    core.ProgramFolder = folder.Path();
    TFakeReportModel *model = BindFake(core);
    // The core takes the sub-type from its model, so document 1 now asks for 01_00.rep.
    model->SetSubTypePrint(0);
    EXPECT_EQ(core.TemplateFileFor(1, 0), folder.Path() + QStringLiteral("/report/01_00.rep"));
    QString error;
    // The report folder exists but is empty, so the load fails at the file itself.
    EXPECT_FALSE(core.LoadReport(core.Report1(), 1, 0, false, true, error));
    EXPECT_TRUE(error.contains(QStringLiteral("01_00.rep"))) << error.toStdString();
}

// An enciphered template and a plain one both load; a damaged one fails.
TEST(FReportTemplates, EncipheredPlainAndDamaged)
{
    TTemplateFolder folder;
    folder.Put(QStringLiteral("01.rep"), OnePageTemplate);
    folder.Put(QStringLiteral("02.rep"), OnePageTemplate, false);
    // Three bytes written as they are: they do not begin with "<" and are too short to be a cipher
    // text.
    folder.Put(QStringLiteral("03.rep"), QByteArray("\x01\x02\x03", 3), false);
    TFReportCore core;
    core.ProgramFolder = folder.Path();
    BindFake(core);
    QString error;
    EXPECT_TRUE(core.LoadReport(core.Report1(), 1, 0, false, true, error)) << error.toStdString();
    // LoadReport does not stop at reading the template here: the pages are already prepared when
    // it returns.
    EXPECT_EQ(core.Report1().PreparedPages().Count(), 1);
    EXPECT_TRUE(core.LoadReport(core.Report1(), 2, 0, false, true, error)) << error.toStdString();
    EXPECT_FALSE(core.LoadReport(core.Report1(), 3, 0, false, true, error));
    // Neither text nor whole cipher blocks: the file named, in the
    // interface language.
    EXPECT_EQ(error, Tr(QStringLiteral("Файл \"%1\" не является шаблоном отчета: он не начинается с \"<\" и не "
                                       "является зашифрованным шаблоном"))
                         .arg(QDir::toNativeSeparators(folder.Path() + QStringLiteral("/report/03.rep"))));

    // Another key does not open a file enciphered under the shipped one.
    const QString saved = ReportKey;
    ReportKey = QStringLiteral("другой ключ");
    EXPECT_FALSE(core.LoadReport(core.Report1(), 1, 0, false, true, error));
    ReportKey = saved;
}

// Page numbers, the model's names, the fonts by role, the model's page and
// the run's first band calling BeforePrint once; the designer neither
// applies the page nor builds.
TEST(FReportTemplates, ValuesFontsAndPage)
{
    TTemplateFolder folder;
    folder.Put(QStringLiteral("01.rep"), OnePageTemplate);
    TFReportCore core;
    core.ProgramFolder = folder.Path();
    TFakeReportModel *model = BindFake(core);
    // The flag behind tag 11. The memo with tag 32 is bold without any flag.
    model->Print().IsBoldNameDoc = true;
    // Both [PageN] on the first page and [StartPageN] begin from this number.
    core.FStartPageNumb = 5;
    QString error;
    ASSERT_TRUE(core.LoadReport(core.Report1(), 1, 0, false, true, error)) << error.toStdString();
    // The template has two bands on its page, yet the model is told of the run once.
    EXPECT_EQ(model->BeforePrints, 1);
    TPreparedPage &page = core.Report1().PreparedPages().Page(0);
    EXPECT_EQ(page.FindObject(QStringLiteral("mPageN"))->Text, "- 5 -");
    // A published integer comes out as nothing between the bars, while an unknown name is passed
    // on to GetValue.
    EXPECT_EQ(page.FindObject(QStringLiteral("mForm"))->Text, "long form||value of Unknown|5")
        << "a published text, a published integer (empty), the model's value";
    const TReportObject *header = page.FindObject(QStringLiteral("mHeader"));
    EXPECT_EQ(header->Font.Name, "Header Face");
    EXPECT_EQ(header->Font.Size, 14);
    EXPECT_TRUE(header->Font.Bold);
    EXPECT_EQ(page.FindObject(QStringLiteral("mDigits"))->Font.Name, "Digits Face");
    EXPECT_TRUE(page.FindObject(QStringLiteral("mDigits"))->Font.Bold);
    // The template declares 210 by 297; these values come from the model's print options.
    EXPECT_TRUE(page.Format.Landscape);
    EXPECT_DOUBLE_EQ(page.Format.Width, 297);
    EXPECT_DOUBLE_EQ(page.Format.LeftMargin, 25);

    // Without page numbers the names answer 0.
    core.FPrintPageNumb = false;
    ASSERT_TRUE(core.LoadReport(core.Report1(), 1, 0, false, true, error));
    EXPECT_EQ(core.Report1().PreparedPages().Page(0).FindObject(QStringLiteral("mPageN"))->Text, "- 0 -");

    // The fourth argument opens the template for the designer, so no pages are prepared and the
    // model's paper is not applied.
    ASSERT_TRUE(core.LoadReport(core.Report1(), 1, 0, true, true, error));
    EXPECT_TRUE(core.DesignerShow());
    EXPECT_EQ(core.Report1().PreparedPages().Count(), 0);
    EXPECT_EQ(core.Report1().Page(0).Format.Width, 210) << "the template's page stays";
}

// Every font role: face and size of its font, bold by its flag.
TEST(FReportTemplates, FontRoles)
{
    TFReportCore core;
    // ApplyFontRole needs only the print options, so no template is loaded.
    TFakeReportModel *model = BindFake(core);
    TPrintDoc &p = model->Print();
    // The tens of the tag choose the font and the units the weight. Units 0 leave the memo's own
    // weight, 12 and 32 force bold, and 11, 21, 22, 23 and 31 follow a flag in both directions.
    // Tag 40 is ARIAL, and a tag outside the roles, such as 5, changes nothing. The weight before
    // the call is often the opposite of the expected one, so a call that did nothing would be
    // noticed.
    struct {
        int tag;
        const char *face;
        bool boldBefore;
        std::function<void(bool)> flag;
        bool bold;
    } cases[] = {
        {10, "Header Face", true, {}, true},
        {11, "Header Face", true, [&p](bool b) { p.IsBoldNameDoc = b; }, false},
        {12, "Header Face", false, {}, true},
        {20, "Text Face", false, {}, false},
        {21, "Text Face", false, [&p](bool b) { p.IsBoldNameDoc = b; }, true},
        {22, "Text Face", false, [&p](bool b) { p.IsBoldPodryad = b; }, true},
        {23, "Text Face", false, [&p](bool b) { p.IsBoldZakaz = b; }, true},
        {30, "Digits Face", true, {}, true},
        {31, "Digits Face", true, [&p](bool b) { p.IsBoldSDigits = b; }, false},
        {32, "Digits Face", false, {}, true},
        {40, "ARIAL", false, {}, false},
        {5, "Own", false, {}, false},
    };
    for (const auto &c : cases) {
        TReportObject memo = BandMemo(QStringLiteral("m"), 0, 10);
        memo.Tag = c.tag;
        // A face that no role uses, so an untouched memo can be recognised.
        memo.Font.Name = QStringLiteral("Own");
        memo.Font.Bold = c.boldBefore;
        // An empty function tests as false: these roles have no flag. The flags stay set in the
        // shared options from case to case, so each case with a flag sets its own.
        if (c.flag)
            c.flag(c.bold);
        core.ApplyFontRole(memo);
        EXPECT_EQ(memo.Font.Name, c.face) << c.tag;
        EXPECT_EQ(memo.Font.Bold, c.bold) << c.tag;
    }
    // Without print options nothing changes.
    TFReportCore bare;
    BindFake(bare, false);
    TReportObject memo = BandMemo(QStringLiteral("m"), 0, 10);
    // This tag would force bold and the header face if there were options.
    memo.Tag = 12;
    bare.ApplyFontRole(memo);
    EXPECT_EQ(memo.Font.Name, "Arial");
    EXPECT_FALSE(memo.Font.Bold);
}

// "_" bands: stretchable columns share what the row lacks.
TEST(FReportColumns, StretchableColumnsFillTheBand)
{
    struct TCase {
        const char *what;
        std::vector<TReportObject> objects;
        double width;
        std::vector<std::pair<double, double>> expected; // left, width per object
    };
    TReportObject maxWidth;
    // The limit is a line object found by its name; its width of 55 replaces the band's 60.
    maxWidth.Kind = TObjectKind::Line;
    maxWidth.Name = QStringLiteral("MaxWidth1");
    maxWidth.Width = 55;
    // Were it counted as a column, its 90 would overfill the row and the others would shrink.
    TReportObject hidden = BandMemo(QStringLiteral("_xx_hidden"), 0, 90);
    hidden.Visible = false;
    // What is missing is shared in proportion to width: 20 and 30 in 60 lack 10, giving 4 and 6
    // more, so 24 and 36. In the third case 50 must fit into 10, so 40 is taken away. The column
    // of 2 would drop to 2 - 1.6 = 0.4 and stays at 2, while the other becomes 48 - 38.4 = 9.6.
    // With the limit of 55 only 5 is shared, 2 and 3.
    std::vector<TCase> cases = {
        {"20 and 30 in 60", {BandMemo("_a", 0, 20), BandMemo("_b", 20, 30)}, 60, {{0, 24}, {24, 36}}},
        {"a fixed column keeps its width",
         {BandMemo("fix", 0, 10), BandMemo("_a", 10, 20), BandMemo("_b", 30, 30)},
         70,
         {{0, 10}, {10, 24}, {34, 36}}},
        {"a column that would be 1 or less keeps its width (its share still counts)",
         {BandMemo("_a", 0, 2), BandMemo("_b", 2, 48)},
         10,
         {{0, 2}, {2, 9.6}}},
        {"the MaxWidth line limits the row", {BandMemo("_a", 0, 20), BandMemo("_b", 20, 30), maxWidth}, 60,
         {{0, 22}, {22, 33}}},
        {"an invisible _xx_ memo is no column", {BandMemo("_a", 0, 20), BandMemo("_b", 20, 30), hidden}, 60,
         {{0, 24}, {24, 36}, {0, 90}}},
        {"a memo over two columns ends where they end",
         {BandMemo("_a", 0, 20), BandMemo("_b", 20, 30), BandMemo("head", 0, 50, 5)},
         60,
         {{0, 24}, {24, 36}, {0, 60}}},
        {"no stretchable memo: nothing moves", {BandMemo("a", 0, 20), BandMemo("b", 20, 30)}, 60, {{0, 20}, {20, 30}}},
    };
    for (TCase &c : cases) {
        TPrintBand band;
        band.Name = QStringLiteral("_Row");
        band.Width = c.width;
        // A copy, so the table of cases keeps the positions it started with.
        band.Objects = c.objects;
        AlignBandColumns(band);
        // The loop runs over the expected pairs, not the objects: in the case with the MaxWidth
        // line, that line comes last and its own position is not compared.
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(band.Objects[i].Left, c.expected[i].first, 1e-9) << c.what << " #" << i;
            EXPECT_NEAR(band.Objects[i].Width, c.expected[i].second, 1e-9) << c.what << " #" << i;
        }
    }
}

// DoBandDelimiter frames the lowest visible memos, never one named "1".
TEST(FReportColumns, BandDelimiterFramesTheLowestMemos)
{
    TPrintBand band;
    // The lower edges are 5, 8, 8, 8 and 9. The last memo is hidden, so 8 is the lowest edge that
    // counts: b reaches it by height and c by its offset of 3 plus 5.
    band.Objects = {BandMemo("a", 0, 10, 0, 5), BandMemo("b", 10, 10, 0, 8), BandMemo("c", 20, 10, 3, 5),
                    BandMemo("1", 30, 10, 0, 8), BandMemo("d", 40, 10, 0, 9)};
    band.Objects[4].Visible = false;
    DoBandDelimiter(band);
    std::vector<bool> framed;
    for (const TReportObject &o : band.Objects)
        framed.push_back(o.Frame.Bottom);
    EXPECT_EQ(framed, (std::vector<bool>{false, true, true, false, false}));

    // Called from a template's band.
    TFReportCore core;
    BindFake(core);
    // The template names the function in onBeforePrint, and the core makes it known to its
    // reports. The memo ends at 5 in a band 10 high, so the frame follows the lowest memo and not
    // the band's edge.
    LoadTestReport(core.Report1(), TemplateXml(R"(<report><page width="120" height="80">
      <reportTitle height="10" onBeforePrint="DoBandDelimiter"><memo name="m" width="10" height="5">x</memo></reportTitle>
    </page></report>)"));
    core.Report1().PrepareReport();
    EXPECT_TRUE(core.Report1().PreparedPages().Page(0).FindObject(QStringLiteral("m"))->Frame.Bottom);
}

// The kinds-of-works bands follow the model; a batch printed on both
// sides starts the next document on an odd page.
TEST(FReportTemplates, VidRabotBandsAndNewSheetRule)
{
    TFReportCore core;
    TFakeReportModel *model = BindFake(core);
    const QString xml = TemplateXml(R"(<report><page width="120" height="80" left="10" top="10" right="10" bottom="10">
      <masterData name="mdVidRabot" height="5"><memo name="mVid" width="10" height="5">vid</memo></masterData>
      <masterData name="mdEndReport" height="5"><memo name="mEnd" width="10" height="5">end</memo></masterData>
    </page></report>)");
    LoadTestReport(core.Report1(), xml);
    core.Report1().PrepareReport();
    // The band is left out when the pages are prepared, so its memo cannot be found at all.
    EXPECT_EQ(core.Report1().PreparedPages().Page(0).FindObject(QStringLiteral("mVid")), nullptr);
    EXPECT_EQ(core.Report1().PreparedPages().Count(), 1);
    // Both switches are read during the next preparation; the template does not have to be loaded
    // again.
    model->VidRabot = true;
    core.FPrintFromNewSheet = true;
    core.Report1().PrepareReport();
    EXPECT_NE(core.Report1().PreparedPages().Page(0).FindObject(QStringLiteral("mVid")), nullptr);
    EXPECT_EQ(core.Report1().PreparedPages().Count(), 2) << "one page made even";
}

// Export choices and names.
TEST(FReportExports, DefaultExportAndNames)
{
    // The stored name is matched without regard to case. An empty one gives PDF and _O gives ODT,
    // while csv and A_EXPORT, which name no kind of their own, end up as XLSX.
    struct {
        const char *stored;
        TReportExportKind kind;
    } defaults[] = {{"", reExportPDF},     {"PDF", reExportPDF},   {"html", reExportHTML5}, {"HTML", reExportHTML5},
                    {"RTF", reExportRTF},  {"ods", reExportODS},   {"ODT", reExportODT},    {"docx", reExportDOCX},
                    {"xlsx", reExportXLSX}, {"csv", reExportXLSX}, {"A_EXPORT", reExportXLSX}, {"_O", reExportODT}};
    for (const auto &d : defaults)
        EXPECT_EQ(DefaultReportExportKind(QString::fromLatin1(d.stored)), d.kind) << d.stored;

    // Each character that a file name may not hold becomes one underscore, so the length stays the
    // same: the four at the end come from < > | and the backslash.
    EXPECT_EQ(ReportExportName(QStringLiteral("12/5:3*2?\"П<>|\\"), QStringLiteral("/home/u")), "12_5_3_2__П____");
    // The folder and the name share 250 characters: the two of /f leave 248. A folder that takes
    // all 250 leaves no name, and the result is empty.
    EXPECT_EQ(ReportExportName(QString(300, QLatin1Char('x')), QStringLiteral("/f")).size(), 248);
    EXPECT_EQ(ReportExportName(QStringLiteral("x"), QString(250, QLatin1Char('f'))), QString());
    EXPECT_EQ(ReportMailFileName(QStringLiteral("/home/u/Експорт"), QStringLiteral("12 5 3 2 П"), QStringLiteral("PDF")),
              "/home/u/Експорт/12 5 3 2 П_E-mail.PDF");
}

// Parts: the last part a page ends, names of sheets and header texts.
TEST(FReportParts, LastPartPageAndSheetNames)
{
    TRepPartParamList list;
    list.AddReport(QStringLiteral("A"), QStringLiteral("a"), 1, 1, 3);
    list.AddReport(QStringLiteral("B"), QStringLiteral("b"), 4, 4, 1);
    // Pages are counted from 0 here while the parts start from 1. Part A covers indexes 0 to 2, so
    // only index 2 ends it, and index 3 both starts and ends part B.
    EXPECT_EQ(list.LastPartPage(0), -1);
    EXPECT_EQ(list.LastPartPage(1), -1);
    EXPECT_EQ(list.LastPartPage(2), 0);
    EXPECT_EQ(list.LastPartPage(3), 1);
    // Indexes outside the list are answered with -1 or an empty text, and setting a page count
    // there changes nothing.
    EXPECT_EQ(list.GetStartPageNumber(5), -1);
    EXPECT_EQ(list.GetListName(-1), QString());
    list.SetPageCount(7, 3);
    EXPECT_EQ(list.Part(1).PageCount, 1);

    // Characters that a sheet name may not hold are dropped, not replaced. With false as the last
    // argument the number does not appear.
    EXPECT_EQ(ReportSheetName(QStringLiteral("2-П_1/2:3"), 1, false), "2-П_123");
    // The literal is split after \x02 because a hex escape would otherwise take the following c as
    // another digit. The control character in the middle turns into a space, and those at the end
    // disappear with the trimming.
    EXPECT_EQ(ReportSheetName(QStringLiteral("'[a]*?\\b\x02" "c\x04\x1f'"), 2, false), "ab c");
    // The number is put in front first, so the opening quote is no longer at an end and survives.
    EXPECT_EQ(ReportSheetName(QStringLiteral("'quoted'"), 2, true), "(2)'quoted") << "only the ends lose quotes";
    // Excel allows 31 characters in a sheet name, and the number in brackets counts towards them.
    EXPECT_EQ(ReportSheetName(QString(40, QLatin1Char('x')), 3, true).size(), 31);
    // An ampersand starts a code in a header of a sheet, so a literal one has to be doubled.
    EXPECT_EQ(ReportHeaderText(QStringLiteral("R&D & Co")), "R&&D && Co");
}

namespace {

TPreparedBand PageBand(TBandKind kind, const QString &name, double top, double height,
                       std::vector<TReportObject> objects)
{
    TPreparedBand band;
    // ChainKind is set by hand as well, because these bands do not come from a prepared template.
    band.Kind = band.ChainKind = kind;
    band.Name = name;
    band.Left = 10;
    band.Top = top;
    band.Width = 100;
    band.Height = height;
    // The objects arrive with positions inside the band and are moved to positions on the page.
    // Lines is filled from the text, since no layout has run. The side borders are set and the
    // upper and lower ones are not, so a test can see which borders the export adds.
    for (TReportObject &o : objects) {
        o.Left += 10;
        o.Top += top;
        o.Lines = o.Text.isEmpty() ? QStringList() : QStringList{o.Text};
        o.Frame.Left = o.Frame.Right = true;
    }
    band.Objects = std::move(objects);
    return band;
}

TReportObject Cell(const QString &name, double left, double width, const QString &text)
{
    TReportObject o = BandMemo(name, left, width, 0, 5);
    o.Text = text;
    return o;
}

// A page of a document: a page header, a column-number row, two rows with
// a thin separator band under the first.
TPreparedPage DocumentPage(const QString &title, bool numberRow = true)
{
    // With the number row the bands are 0 page header, 1 title, 2 column numbers, 3 first row, 4
    // separator and 5 second row. Without it the later ones move up by one.
    TPreparedPage page;
    page.Bands.push_back(PageBand(TBandKind::PageHeader, QStringLiteral("PageHeader1"), 10, 5,
                                  {Cell(QStringLiteral("mPageN"), 0, 100, QStringLiteral("- 1 -"))}));
    page.Bands.push_back(PageBand(TBandKind::ReportTitle, QString(), 15, 5, {Cell(QString(), 0, 100, title)}));
    if (numberRow)
        page.Bands.push_back(PageBand(TBandKind::DataHeader, QString(), 20, 5,
                                      {Cell(QStringLiteral("h1"), 0, 50, QStringLiteral("1")),
                                       Cell(QStringLiteral("h2"), 50, 50, QStringLiteral("2"))}));
    page.Bands.push_back(PageBand(TBandKind::MasterData, QStringLiteral("mdRows"), 25, 5,
                                  {Cell(QStringLiteral("r1"), 0, 50, QStringLiteral("1")),
                                   Cell(QStringLiteral("r2"), 50, 50, QStringLiteral("Рядок 1"))}));
    // The separator is a line in a band only 0.5 high, and the next row starts right under it at
    // 30.5.
    TReportObject line;
    line.Kind = TObjectKind::Line;
    line.Name = QStringLiteral("lSep");
    line.Width = 100;
    page.Bands.push_back(PageBand(TBandKind::Child, QStringLiteral("chSep"), 30, 0.5, {line}));
    page.Bands.push_back(PageBand(TBandKind::MasterData, QStringLiteral("mdRows"), 30.5, 5,
                                  {Cell(QStringLiteral("r1"), 0, 50, QStringLiteral("2")),
                                   Cell(QStringLiteral("r2"), 50, 50, QStringLiteral("Рядок 2"))}));
    return page;
}

} // namespace

// Before a page is exported its headers leave the export and a separator
// band becomes borders of the rows around it; afterwards they show again.
TEST(FReportParts, SeparatorBandBecomesBorders)
{
    TPreparedPage page = DocumentPage(QStringLiteral("Кошторис"));
    BeforeExportPageExel(page);
    const TReportObject &pageN = page.Bands[0].Objects[0];
    // The object is hidden and also loses its export flag, while preview and print stay allowed.
    EXPECT_FALSE(pageN.Visible);
    EXPECT_EQ(pageN.Visibility, visPreview | visPrint);
    // Only the edges that touch the separator get a border: the lower one of the row above and the
    // upper one of the row below.
    EXPECT_TRUE(page.Bands[3].Objects[0].Frame.Bottom) << "the row above the separator";
    EXPECT_FALSE(page.Bands[3].Objects[0].Frame.Top);
    EXPECT_TRUE(page.Bands[5].Objects[1].Frame.Top) << "the row below it";
    EXPECT_FALSE(page.Bands[5].Objects[1].Frame.Bottom);
    // Undoes the hiding on the same page, so the call belongs after each BeforeExportPageExel.
    AfterExportPageExel(page);
    EXPECT_TRUE(page.Bands[0].Objects[0].Visible);
    EXPECT_EQ(page.Bands[0].Objects[0].Visibility, visAll);
}

// Three documents give three sheets (1)-(3) with their headers and print
// titles; LibreOffice opens the workbook with the texts in their sheets.
TEST(FReportParts, ThreePartWorkbook)
{
    std::vector<TGridSheet> written;
    TWorkbookWriter saved = ReportWorkbookWriter();
    // ReportWorkbookWriter gives a reference to the writer in use. The replacement keeps a copy of
    // the sheets for the checks and still writes the real file, which LibreOffice opens further
    // down. It refers to the local variable written, so it may only be used inside this test.
    ReportWorkbookWriter() = [&written](const std::vector<TGridSheet> &sheets, const QString &file,
                                        TWorkbookFormat format, QString &error) {
        written = sheets;
        return WriteReportWorkbook(sheets, file, format, error);
    };
    TPreparedPages pages;
    // The second document has no column-number row; its first data row begins with 1 and could be
    // mistaken for one.
    pages.Pages() = {DocumentPage(QStringLiteral("Перший")), DocumentPage(QStringLiteral("Другий"), false),
                     DocumentPage(QStringLiteral("Третій"))};
    TRepPartParamList parts;
    parts.AddReport(QStringLiteral("Шифр & 1"), QStringLiteral("2-П_1"), 1, 1, 1);
    // The slash is not allowed in a sheet name; the expected result is (2)3-П2.
    parts.AddReport(QStringLiteral("Шифр 2"), QStringLiteral("3-П/2"), 2, 2, 1);
    parts.AddReport(QStringLiteral("Шифр 3"), QStringLiteral("1-П_3"), 3, 3, 1);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("batch.xlsx"));
    QString error;
    ASSERT_TRUE(ExportReportWorkbook(pages, &parts, QStringLiteral("Борвіна 5.8.5"), file, TWorkbookFormat::Xlsx,
                                     error))
        << error.toStdString();
    ReportWorkbookWriter() = saved;
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].Name, "(1)2-П_1");
    EXPECT_EQ(written[1].Name, "(2)3-П2");
    EXPECT_EQ(written[2].Name, "(3)1-П_3");
    // The code &8 sets the font size, and the space after it keeps a text that begins with digits
    // from being read as part of the size. &P is the page number.
    EXPECT_EQ(written[0].HeaderLeft, "&8 Борвіна 5.8.5");
    EXPECT_EQ(written[0].HeaderCenter, "&8&P");
    EXPECT_EQ(written[0].HeaderRight, "&8 Шифр && 1");
    // The row found for the sheet is also stored in the part it belongs to.
    EXPECT_EQ(parts.GetPrintTitlesLine(0), written[0].PrintTitlesRow);
    EXPECT_GT(written[0].PrintTitlesRow, 0) << "the column-number row";
    EXPECT_EQ(written[1].PrintTitlesRow, -1) << "a row 1 | Рядок 1 is no column-number row";
    // The export walks through the parts and leaves none of them current when it is done.
    EXPECT_EQ(parts.CurentPart, -1);

    const QString out = dir.filePath(QStringLiteral("csv"));
    QDir().mkpath(out);
    ASSERT_TRUE(SofficeConvert({file}, QStringLiteral("csv"), out));
    // The conversion gives one file per sheet with the sheet's name in the file name, so sorting
    // by name puts the sheet marked (1) first.
    const QStringList csv = QDir(out).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    ASSERT_EQ(csv.size(), 3) << csv.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(csv[0].contains(QStringLiteral("(1)2-П_1")));
    const QList<QStringList> first = ReadCsv(QDir(out).filePath(csv[0]));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first[0].value(0), "Перший") << "the page header left the export";
}

// Batches: parts registered as pages are added, contents put in front,
// pages numbered across the parts or from 1 in each.
TEST(FReportParts, AddPagesAndRenumber)
{
    auto pageWithNumber = [] {
        // The memo holds 0 as its number, so any other number found later was written by the
        // renumbering.
        TPreparedPage page;
        page.Bands.push_back(PageBand(TBandKind::PageHeader, QStringLiteral("PageHeader1"), 10, 5,
                                      {Cell(QStringLiteral("mPageN"), 0, 100, QStringLiteral("- 0 -"))}));
        return page;
    };
    for (bool advance : {true, false}) {
        // A new core for each mode, so the list of parts and the starting number begin afresh.
        TFReportCore core;
        TFakeReportModel *model = BindFake(core);
        // These pages are assigned directly and never prepared, so their collection is given a
        // measurer here.
        core.Report1().PreparedPages().SetMeasurer(std::make_shared<TFixedMeasurer>());
        for (int pagesOf : {2, 3}) {
            core.Report2().PreparedPages().Pages().assign(size_t(pagesOf), pageWithNumber());
            // Set before the call, because AddPagesFrom asks the model for the name when it
            // registers the part.
            model->SheetName = QStringLiteral("doc%1").arg(pagesOf);
            core.AddPagesFrom(core.Report2(), advance, false, true);
        }
        ASSERT_EQ(core.RepPartParamList.Count(), 2);
        // The first part takes pages 1 and 2, so the second one starts on page 3 in both modes.
        // Its printed number is 3 only when the numbering runs on.
        EXPECT_EQ(core.RepPartParamList.Part(1).StartPageNumber, 3);
        EXPECT_EQ(core.RepPartParamList.Part(1).FirstPageNumber, advance ? 3 : 1);
        // The next free number after 2 + 3 pages is 6; without running numbers it stays at 1.
        EXPECT_EQ(core.FStartPageNumb, advance ? 6 : 1);
        // The contents page goes in front.
        core.FStartPageNumb = 1;
        core.Report2().PreparedPages().Pages().assign(1, pageWithNumber());
        model->SheetName = QStringLiteral("contents");
        // With the third argument true the page goes in front and its part becomes the first one;
        // the parts already there move down by one page and one index.
        core.AddPagesFrom(core.Report2(), advance, true, true);
        EXPECT_EQ(core.RepPartParamList.GetListName(0), "contents");
        EXPECT_EQ(core.RepPartParamList.Part(1).StartPageNumber, 2);
        QStringList numbers;
        // The texts are read after all the calls, because putting a page in front also renumbers
        // the pages added before. The six pages give 1 to 6, or 1, then 1 and 2, then 1 to 3 when
        // each part counts for itself.
        for (TPreparedPage &p : core.Report1().PreparedPages().Pages())
            numbers << p.FindObject(QStringLiteral("mPageN"))->Text;
        EXPECT_EQ(numbers.join(QLatin1Char(',')),
                  advance ? "- 1 -,- 2 -,- 3 -,- 4 -,- 5 -,- 6 -" : "- 1 -,- 1 -,- 2 -,- 1 -,- 2 -,- 3 -")
            << advance;
    }
}
