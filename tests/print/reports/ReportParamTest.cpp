// The report model base: page and font fallbacks, margins clamped to the
// printer, paper taken from a template while it loads, titles, export names,
// version texts and the merge of the print-settings dialog's marks.

#include "ReportTestSupport.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UReportParam.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The model base with the document, kind and form names a test gives.
class TTestReportModel : public TReportParam {
public:
    // The base fields are set directly, with no factory involved. Both pointers may be null, and
    // the kind defaults to 1, an estimate-level document in the dialog test below.
    TTestReportModel(TCollSmetaDocument *project = nullptr, TSmetaDocument *smeta = nullptr, int kind = 1)
    {
        FProj = project;
        FSmDoc = smeta;
        FTypePrint = kind;
    }
    void SetLang(int lang) { FLang = lang; }
    void BeforePrint(TReport &) override {}
    void AfterPrint(TReport &) override {}
    QString GetFormaShort() override { return FormaShort; }
    QString GetFormaLong() override { return FormaLong; }
    QString FormaShort;
    QString FormaLong;
};

// Printer caps at 254 dots per inch, where one pixel is one tenth of a
// millimetre: the unprintable margins are the pixel counts.
TPrinterPageCaps CapsWithMargins(int left, int top, int right, int bottom)
{
    // The printable size is the physical size less both margins, so the right and bottom margins
    // can be worked back: with 42 left and 100 right HorzRes is 1958, and 2100 - 42 - 1958 gives
    // 100 again.
    TPrinterPageCaps c;
    c.LogPixelsX = c.LogPixelsY = 254;
    c.PhysicalWidth = 2100;
    c.PhysicalHeight = 2970;
    c.PhysicalOffsetX = left;
    c.PhysicalOffsetY = top;
    c.HorzRes = 2100 - left - right;
    c.VertRes = 2970 - top - bottom;
    return c;
}

// Binds the report seams for a test and restores them after.
class ReportSeamsTest : public ::testing::Test {
protected:
    // Some tests bind lambdas that refer to their own local variables, so a binding left in place
    // would point to dead objects in the next test.
    void TearDown() override { ReportSeams() = TReportSeams(); }
};

// The sizes here are in millimetres while the model answers in tenths. The top of 15.04 is chosen
// to be uneven: it comes to 150.4 tenths and is expected as 150.
const char *const A3LandscapeTemplate = R"(<report>
  <page name="Page1" paper="8" width="420" height="297" orientation="landscape"
        left="25" top="15.04" right="12.5" bottom="7" mirror="true">
    <reportTitle height="10"><memo left="0" top="0" width="50" height="5">T</memo></reportTitle>
  </page>
</report>)";


TEST(ReportParam, WithoutPrintOptionsOrTemplateTheDefaultsApply)
{
    TTestReportModel m;
    // A code of 0 means no paper was chosen, yet the width and height still fall back to 210 by
    // 297 mm.
    EXPECT_EQ(m.GetPaperSize(), 0);
    EXPECT_EQ(m.GetOrientation(), 0);
    EXPECT_EQ(m.GetPaperWidth(), 2100);
    EXPECT_EQ(m.GetPaperHeight(), 2970);
    // Margins are in tenths of a millimetre: 20 mm on the left and 10 mm on the other sides.
    EXPECT_EQ(m.GetMarginLeft(), 200);
    EXPECT_EQ(m.GetMarginTop(), 100);
    EXPECT_EQ(m.GetMarginRight(), 100);
    EXPECT_EQ(m.GetMarginBottom(), 100);
    EXPECT_FALSE(m.GetMirrorField());
    EXPECT_EQ(m.GetHeaderFontName(), "ARIAL");
    EXPECT_EQ(m.GetHeaderFontSize(), 10);
    EXPECT_EQ(m.GetTextFontName(), "ARIAL");
    EXPECT_EQ(m.GetTextFontSize(), 10);
    EXPECT_EQ(m.GetDigitsFontName(), "ARIAL");
    EXPECT_EQ(m.GetDigitsFontSize(), 9);
    EXPECT_EQ(m.GetExplainerFontName(), "ARIAL");
    EXPECT_EQ(m.GetExplainerFontSize(), 8);
    EXPECT_FALSE(m.GetTextIsBoldNameDoc() || m.GetDigitsIsBoldItog());
    EXPECT_TRUE(m.GetOpenExportFile()) << "without a project exports open at once";
    EXPECT_EQ(m.GetProgName(), "Ольвента - БОРВИНА");
    // Setters without print options change nothing.
    m.SetMarginLeft(300);
    // With no options object there is nowhere to keep the 300, so the getter still gives the
    // default.
    EXPECT_EQ(m.GetMarginLeft(), 200);
}

TEST_F(ReportSeamsTest, MarginsAreRaisedToThePrinterThenBelowSevenMillimetresBecomeFiveAndAtMostFifty)
{
    ReportSeams().PrinterPageCaps = [] { return std::optional(CapsWithMargins(42, 30, 100, 0)); };
    // The limits are tested on both sides: a bottom of 70 is kept while 69 becomes 50, and a top
    // of 500 is kept while a right of 501 is cut to 500. A right of 80 is raised to the printer's
    // 100 and stays there.
    const struct {
        int left, top, right, bottom;
        int wantLeft, wantTop, wantRight, wantBottom;
    } cases[] = {
        // 60 is above the printer's 42 but below 70: 50, not 70.
        {60, 120, 650, 70, 50, 120, 500, 70},
        // 30 is raised to 42, which is below 70: 50.
        {30, 10, 80, 0, 50, 50, 100, 50},
        {120, 500, 501, 69, 120, 500, 500, 50},
    };
    for (const auto &c : cases) {
        TPrintDoc opt;
        opt.MarginLeft = c.left;
        opt.MarginTop = c.top;
        opt.MarginRight = c.right;
        opt.MarginBottom = c.bottom;
        TTestReportModel m;
        // SetPrintOpt corrects the caller's structure in place, so the margins have to be filled
        // in before the call.
        m.SetPrintOpt(&opt);
        EXPECT_EQ(opt.MarginLeft, c.wantLeft) << c.left;
        EXPECT_EQ(opt.MarginTop, c.wantTop) << c.top;
        EXPECT_EQ(opt.MarginRight, c.wantRight) << c.right;
        EXPECT_EQ(opt.MarginBottom, c.wantBottom) << c.bottom;
        EXPECT_EQ(m.GetMarginLeft(), c.wantLeft);
    }
}

TEST_F(ReportSeamsTest, WithoutAPrinterTheUnprintableMarginsAreFiveMillimetres)
{
    // The first round leaves the seam unbound and the second binds one that returns no caps; both
    // must end the same way.
    for (bool bound : {false, true}) {
        if (bound)
            ReportSeams().PrinterPageCaps = [] { return std::optional<TPrinterPageCaps>(); };
        TPrintDoc opt;
        // 20 lies below the limit of 70 and ends as 50, while 71 lies just above it and is left
        // alone.
        opt.MarginLeft = 20;
        opt.MarginTop = 71;
        opt.PaperWidth = 0;
        opt.PaperHeight = 0;
        TTestReportModel m;
        m.SetPrintOpt(&opt);
        EXPECT_EQ(opt.MarginLeft, 50);
        EXPECT_EQ(opt.MarginTop, 71);
        EXPECT_EQ(opt.PaperWidth, 2100) << "a sheet without a size is A4";
        EXPECT_EQ(opt.PaperHeight, 2970);
    }
}

TEST(ReportParam, PrinterMarginsComeFromTheDeviceInTenthsOfAMillimetre)
{
    // 600 dpi: 100 px = 4.2333 mm -> 423 hundredths... -> 42 tenths.
    TPrinterPageCaps c;
    // Tenths of a millimetre are pixels * 254 / dpi. At 600 dpi, 50 px give 21.17 and so 21; the
    // right margin, 4960 - 100 - 4740 = 120 px, gives 50.8 and is expected as 50, so the fraction
    // is dropped, not rounded.
    c.LogPixelsX = c.LogPixelsY = 600;
    c.PhysicalOffsetX = 100;
    c.PhysicalOffsetY = 50;
    c.PhysicalWidth = 4960;
    c.PhysicalHeight = 7016;
    c.HorzRes = 4960 - 100 - 120;
    c.VertRes = 7016 - 50 - 0;
    EXPECT_EQ(PrinterPageFieldMM(c), (TPageField{42, 21, 50, 0}));
    EXPECT_EQ(PrinterPageFieldMM(CapsWithMargins(42, 30, 100, 7)), (TPageField{42, 30, 100, 7}));
}

TEST_F(ReportSeamsTest, PaperComesFromTheTemplateOnlyWhileItLoads)
{
    TReport report;
    LoadTestReport(report, TemplateXml(A3LandscapeTemplate));
    TReportHost host{&report, nullptr};

    // Assigned before the model is bound (as the factories do): A4 size,
    // no paper code.
    TPrintDoc early;
    // The same model serves every step below; only the bound options and the state of the host
    // change between them.
    TTestReportModel m;
    m.SetPrintOpt(&early);
    EXPECT_EQ(early.PaperSize, 0);
    EXPECT_EQ(early.PaperWidth, 2100);
    EXPECT_EQ(early.PaperHeight, 2970);

    // Bound but no template loading: still nothing of the template.
    m.SetReportForm(&host);
    // Binding the host is not enough: its report already has a page, but the model sees it only
    // through PrepareReport.
    EXPECT_EQ(m.GetReportFirstPage(), nullptr);
    TPrintDoc idle;
    m.SetPrintOpt(&idle);
    EXPECT_EQ(idle.PaperSize, 0);

    // While the template loads: its sheet, orientation and margins.
    host.PrepareReport = &report;
    // This is the very page object of the report, not a copy, and the values below are read from
    // it.
    ASSERT_EQ(m.GetReportFirstPage(), report.FirstPage());
    TPrintDoc loading;
    m.SetPrintOpt(&loading);
    EXPECT_EQ(loading.PaperSize, 8);
    EXPECT_EQ(loading.Orientation, 1);
    EXPECT_EQ(loading.PaperWidth, 4200);
    EXPECT_EQ(loading.PaperHeight, 2970);
    EXPECT_EQ(loading.MarginLeft, 250);
    EXPECT_EQ(loading.MarginTop, 150);
    EXPECT_EQ(loading.MarginRight, 125) << "12.5 mm is 125 tenths";
    EXPECT_EQ(loading.MarginBottom, 70);
    EXPECT_TRUE(loading.MirrorField);

    // A chosen paper is kept.
    TPrintDoc chosen;
    // A paper code other than 0 marks the sheet as chosen, so the template's 420 mm width must not
    // replace the 210 mm already there.
    chosen.PaperSize = 9;
    m.SetPrintOpt(&chosen);
    EXPECT_EQ(chosen.PaperSize, 9);
    EXPECT_EQ(chosen.PaperWidth, 2100);

    // Without print options the page getters read the loading template.
    m.SetPrintOpt(nullptr);
    EXPECT_EQ(m.GetPaperWidth(), 4200);
    EXPECT_EQ(m.GetOrientation(), 1);
    EXPECT_EQ(m.GetMarginTop(), 150);
    EXPECT_EQ(m.GetPaperSize(), 0) << "the paper code has no template fallback";
    // The template is looked up at each call, so the defaults return as soon as loading ends, with
    // no need to bind the model again.
    host.PrepareReport = nullptr;
    EXPECT_EQ(m.GetPaperWidth(), 2100);
    EXPECT_EQ(m.GetMarginLeft(), 200);
}

TEST(ReportParam, ExportNamesAndTitlesKeepLettersAndDigitsOnly)
{
    TCollSmetaDocument project;
    project.Num = QStringLiteral("12/5");
    TSmetaDocument smeta(&project);
    smeta.Num = QStringLiteral("3");
    // The export name takes the short form name and turns "/" and "-" into spaces, while the title
    // keeps them and takes the long form name. The packet flag replaces the estimate number and
    // form in the export name only.
    const struct {
        TSmetaDocument *smeta;
        bool packet;
        const char *name;
        const char *title;
    } cases[] = {
        {&smeta, false, "12 5 3 2 П", "12/5_3_(Форма 2-П)"},
        {&smeta, true, "12 5 Пакет", "12/5_3_(Форма 2-П)"},
        {nullptr, false, "12 5 2 П", "12/5_(Форма 2-П)"},
    };
    for (const auto &c : cases) {
        TTestReportModel m(&project, c.smeta);
        m.FormaShort = QStringLiteral("2-П");
        m.FormaLong = QStringLiteral("Форма 2-П");
        EXPECT_EQ(m.GetFileExpName(c.packet), QString::fromUtf8(c.name));
        EXPECT_EQ(m.GetDocTitle(c.packet), QString::fromUtf8(c.title));
    }
    // Without a project the title is the model's own.
    TTestReportModel bare;
    bare.SetDocTitle(QStringLiteral("Свод"));
    // An empty form name still leaves its parentheses in the title.
    EXPECT_EQ(bare.GetDocTitle(), "Свод_()");
    // A long name is cut to 210 characters before it is cleaned.
    project.Num = QString(300, QLatin1Char('A'));
    // The number alone is longer than the limit, so the cut falls inside it and nothing that
    // follows can show in the result.
    TTestReportModel longName(&project);
    EXPECT_EQ(longName.GetFileExpName(), QString(210, QLatin1Char('A')));
}

TEST(ReportParam, VersionTextFollowsTheLanguage)
{
    // Languages 0 and 1 put a space and a word before the number; another value, here 2, gives the
    // bare number.
    const struct {
        int lang;
        const char *text;
    } cases[] = {{0, " версия 5.8.5"}, {1, " версія 5.8.5"}, {2, "5.8.5"}};
    for (const auto &c : cases) {
        TTestReportModel m;
        m.SetLang(c.lang);
        EXPECT_EQ(m.GetVarVersion(), QString::fromUtf8(c.text)) << c.lang;
        EXPECT_EQ(m.GetLangStr(), QString::number(c.lang));
    }
}

TEST_F(ReportSeamsTest, TheDialogsMarksGoToTheProjectOrToTheEstimateByKind)
{
    // The first value of the answer ends up as StateDoc of the marked document, and the second
    // tells whether a print option changed and the report must be rebuilt.
    TPrintSettingsRequest asked;
    TPrintSettingsAnswer answer{2, true};
    // The answer is captured by reference, so assigning a new one later in the test changes what
    // the same bound dialog returns.
    ReportSeams().ShowPrintSettings = [&](const TPrintSettingsRequest &r, TPrintSettingsAnswer &a) {
        asked = r;
        a = answer;
        return true;
    };
    // Kinds 0 and 10 mark the project even when an estimate is present; kind 1 marks the estimate
    // and does not fall back to the project when there is none.
    const struct {
        int kind;
        bool withSmeta;
        bool projectMarked;
        bool smetaMarked;
    } cases[] = {
        {0, true, true, false},   // a project-level document never touches the estimate
        {0, false, true, false},
        {1, true, false, true},
        {1, false, false, false}, // nothing to mark, the answer still counts
        {10, true, true, false},
    };
    for (const auto &c : cases) {
        TCollSmetaDocument project;
        project.LangPrn = 1;
        TSmetaDocument smeta(&project);
        TTestReportModel m(&project, c.withSmeta ? &smeta : nullptr, c.kind);
        m.SetLang(1);
        ASSERT_TRUE(m.ParamsDialogShowModal());
        EXPECT_EQ(asked.Mode, 2);
        EXPECT_EQ(asked.DocType, c.kind);
        EXPECT_EQ(asked.Lang, 1);
        if (c.withSmeta) {
            // The dialog is given the estimate whenever there is one, even for kinds 0 and 10,
            // whose marks then go to the project. What is edited and what is marked are decided
            // separately.
            EXPECT_EQ(asked.Settings, static_cast<IProjSettings *>(&smeta));
            EXPECT_EQ(smeta.LangPrn, 1) << "the estimate prints in the project's language";
        } else {
            EXPECT_EQ(asked.Settings, static_cast<IProjSettings *>(&project));
        }
        EXPECT_TRUE(m.NeedModifyPrintOpt()) << c.kind;
        // The project and the estimate have different change flags, ModifyPrnOpt and ParamModify,
        // but both take the new state in StateDoc.
        EXPECT_EQ(project.ModifyPrnOpt, c.projectMarked) << c.kind;
        EXPECT_EQ(project.StateDoc, c.projectMarked ? 2 : 0) << c.kind;
        EXPECT_EQ(smeta.ParamModify, c.smetaMarked) << c.kind;
        EXPECT_EQ(smeta.StateDoc, c.smetaMarked ? 2 : 0) << c.kind;
    }

    // Properties changed but no print option: nothing to rebuild.
    answer = {2, false};
    TCollSmetaDocument project;
    TTestReportModel m(&project, nullptr, 0);
    m.ParamsDialogShowModal();
    EXPECT_FALSE(m.NeedModifyPrintOpt());
    // The project still counts as changed even though the report needs no rebuilding.
    EXPECT_EQ(project.StateDoc, 2);
    // Neither project nor estimate: no dialog.
    TTestReportModel bare;
    // The dialog seam is still bound and would answer true, so the false result comes from the
    // model itself.
    EXPECT_FALSE(bare.ParamsDialogShowModal());
    EXPECT_EQ(bare.GetParamsDialog(), nullptr);
}

TEST(ReportParam, OpenExportFileIsTheProjectsOptionAndMarksItChanged)
{
    TCollSmetaDocument project;
    TTestReportModel m(&project);
    // The option is written directly to the project here, so the change marks checked below can
    // only come from the setter.
    project.PrintOpt->OpenExportFile = false;
    EXPECT_FALSE(m.GetOpenExportFile());
    m.SetOpenExportFile(true);
    EXPECT_TRUE(project.PrintOpt->OpenExportFile);
    EXPECT_TRUE(project.ModifyPrnOpt);
    EXPECT_EQ(project.StateDoc, 2);
}

} // namespace
