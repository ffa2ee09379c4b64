// Batch printing without widgets: the table of a project's documents, the
// ticks and their recount, the printed-form choice, the model and template
// of each document, and the run into one report with its parts, page
// numbers, blank pages and contents page, on templates of the test.

#include "ClassPrintContents.h"
#include "RepGrid.h"
#include "ReportTestSupport.h"
#include "SmetaTestSupport.h"
#include "UClassDogovorCena.h"
#include "UClassDopzatrati.h"
#include "UClassPrint.h"
#include "UFReportCore.h"
#include "UFolderSummary.h"
#include "UReportPack.h"
#include "UReportWorkbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test gets a fresh project, fills it through Est, and hands a raw pointer to it to a local
// TReportPack. Column and Ticks turn the pack's rows into values that compare in one line. The
// packs are gone before TearDown destroys the project, so a pack must not be kept in the fixture
// without being dropped first.
class ReportPackTest : public SmetaTest {
protected:
    void SetUp() override
    {
        SmetaTest::SetUp();
        Proj = std::make_unique<TCollSmetaDocument>();
        Proj->SetDigCount(2);
        Proj->Num = QStringLiteral("П-7");
        Proj->Guid = GetNewId();
        // The expected totals are plain sums of the estimates, such as 100 + 250.5 = 350.5, so the
        // list has to be empty before a pack reads the project.
        Proj->DopZat->Clear();
    }
    void TearDown() override
    {
        // The order mirrors SetUp: the project goes first, while whatever the base fixture set up
        // still exists.
        Proj.reset();
        // The seams are one shared object reached by reference. Without this reset the FakeDogCena
        // bound by one test would still be bound in the next.
        ReportPackSeams() = TReportPackSeams();
        SmetaTest::TearDown();
    }
    // The amount goes both to Amount and to the vzProj entry of Sums, and Vidzatrat is set to the
    // same vzProj, so the places that hold the sum agree. The returned reference lets a test
    // change the estimate further, which has to happen before SetProject builds the rows.
    TStubSmeta &Est(int kind, double amount, const QString &num)
    {
        TStubSmeta &s = AddSmeta(*Proj, kind, num);
        s.Amount = amount;
        s.Sums[vzProj] = amount;
        s.Vidzatrat = vzProj;
        s.NameStrojka = QStringLiteral("Кошторис ") + num;
        return s;
    }
    // One entry per row, in table order, so the position in the result is the row index.
    static QStringList Column(const TReportPack &pack, const std::function<QString(const TReportPackRow &)> &of)
    {
        QStringList out;
        for (const TReportPackRow &r : pack.Table.Rows)
            out << of(r);
        return out;
    }
    // One character per row, x for ticked: ".xx.x" means rows 0 and 3 are unticked out of five.
    static QString Ticks(const TReportPack &pack)
    {
        QString out;
        for (const TReportPackRow &r : pack.Table.Rows)
            out += r.mtePrint ? QLatin1Char('x') : QLatin1Char('.');
        return out;
    }

    // The fixture owns the project through a pointer so that TearDown can end its life before the
    // base fixture's teardown.
    std::unique_ptr<TCollSmetaDocument> Proj;
};

// The rows: the contract price, the summary, the printable estimates (no
// consequence-class calculation, nothing deleted); the rows with a sum are
// ticked, never the contract price; an all-zero project ticks nothing.
TEST_F(ReportPackTest, TableAndFirstTicks)
{
    Est(tdBase, 100, QStringLiteral("1"));
    Est(tdManual, 0, QStringLiteral("2"));
    Est(tdCategory, 5, QStringLiteral("3"));
    // A StateDoc of 1 is what makes this estimate count as deleted; it has a sum of 40 and still
    // must get no row.
    Est(tdObserve, 40, QStringLiteral("4")).StateDoc = 1;
    Est(tdObserve, 60, QStringLiteral("5"));
    TReportPack pack;
    pack.SetProject(Proj.get());
    // Two project rows plus five estimates, less the consequence-class one and the deleted one,
    // make 5.
    EXPECT_EQ(Column(pack, [](const TReportPackRow &r) { return r.mteType; }).size(), 5);
    EXPECT_EQ(Column(pack, [](const TReportPackRow &r) { return r.mteNum; }),
              (QStringList{"П-7", "П-7", "1", "2", "5"}));
    EXPECT_EQ(pack.Table.Row(0).mteID, "*");
    EXPECT_EQ(pack.Table.Row(0).mteType, "ДЦ");
    EXPECT_EQ(pack.Table.Row(1).mteID, Proj->Guid);
    EXPECT_EQ(pack.Table.Row(1).mteType, "1-П");
    EXPECT_EQ(pack.Table.Row(2).mteParrentID, Proj->Guid);
    // Row and item numbers agree here only by chance: the two leading project rows shift the
    // estimates down by two, and the two skipped estimates shift them back. For estimate "2" they
    // differ, row 3 against item 1.
    EXPECT_EQ(pack.SmetaOf(pack.Table.Row(4)), Proj->GetItem(4)) << "found by its key";
    EXPECT_EQ(Ticks(pack), ".xx.x") << "the contract price stays unticked, the zero estimate too";
    EXPECT_TRUE(pack.PrintEnabled);
    // The title picture sums up the ticks: 2 for some rows, 1 for all, 0 for none, as the checks
    // below show in turn.
    EXPECT_EQ(pack.TitlePicture, 2);
    EXPECT_EQ(pack.PrintFooter, "3 з 5");
    pack.TickAll();
    EXPECT_EQ(Ticks(pack), "xxxxx") << "tick all takes the contract price";
    EXPECT_EQ(pack.TitlePicture, 1);
    // The title click depends on the present state: with all rows ticked it clears them, with none
    // ticked it ticks all, including the contract price.
    pack.TitleClick();
    EXPECT_EQ(Ticks(pack), ".....");
    EXPECT_FALSE(pack.PrintEnabled);
    EXPECT_EQ(pack.TitlePicture, 0);
    pack.TitleClick();
    EXPECT_EQ(Ticks(pack), "xxxxx");
    pack.TogglePrint(3);
    EXPECT_EQ(Ticks(pack), "xxx.x");

    // A project without estimates still has its contract-price and summary rows, hence two dots.
    // It is declared before the pack so that it outlives it.
    TCollSmetaDocument zero;
    zero.DopZat->Clear();
    TReportPack empty;
    empty.SetProject(&zero);
    EXPECT_EQ(Ticks(empty), "..");
    EXPECT_FALSE(empty.PrintEnabled);
}

// Ticking one estimate makes the summary row and the footer that estimate's
// summary; the project's totals come back over all estimates afterwards.
TEST_F(ReportPackTest, RecountOverTheTickedEstimates)
{
    Est(tdBase, 100, QStringLiteral("1"));
    Est(tdObserve, 250.5, QStringLiteral("2"));
    TReportPack pack;
    pack.SetProject(Proj.get());
    // Both estimates have a sum and so start ticked, which makes the first summary total 100 +
    // 250.5.
    EXPECT_DOUBLE_EQ(pack.Table.Row(1).mteSumm, 350.5);
    pack.UntickAll();
    // Row 3 is the second estimate, because rows 0 and 1 belong to the project; in the project's
    // own list it is item 1.
    pack.SetPrint(3, true);
    EXPECT_DOUBLE_EQ(pack.Table.Row(1).mteSumm, 250.5);
    EXPECT_EQ(pack.NameFooter, "Разом за 1-П: 250,50");
    EXPECT_EQ(pack.FOnSmtList, (std::vector<TSmetaDocument *>{Proj->GetItem(1)}));
    // The recount writes into the project itself, not only into the table. Until
    // RestoreProjectTotals runs, other readers of the project see the total of the ticked
    // estimates alone.
    EXPECT_DOUBLE_EQ(Proj->FSummaAll, 250.5);
    pack.RestoreProjectTotals();
    EXPECT_DOUBLE_EQ(Proj->FSummaAll, 350.5);
}

// Without a contract-price row the summary is the first row: the recount
// writes the summary's total there, never the contract price.
TEST_F(ReportPackTest, RecountWritesOnlyIntoRowsOfTheirKind)
{
    Est(tdBase, 100, QStringLiteral("1"));
    Est(tdBase, 50, QStringLiteral("2"));
    TReportPack pack;
    pack.SetProject(Proj.get());
    // The next line erases row 0 blindly, so the test stops here if that row is not the contract
    // price.
    ASSERT_EQ(pack.Table.Row(0).mteTypeSmeta, PackRowDogCena);
    pack.Table.Rows.erase(pack.Table.Rows.begin());
    // 999 matches no sum of the estimates, so it would stand out if the contract price were
    // written into the summary's row.
    Proj->DogovorCena->FSummaDC_full = 999;
    pack.UntickAll();
    // With the first row erased the indexes move up by one: the summary is row 0 and the estimates
    // are rows 1 and 2. Only the estimate of 100 is ticked, so the summary must show 100, not 150.
    pack.SetPrint(1, true);
    EXPECT_EQ(pack.Table.Row(0).mteTypeSmeta, PackRowSummary);
    EXPECT_DOUBLE_EQ(pack.Table.Row(0).mteSumm, 100);
    EXPECT_DOUBLE_EQ(pack.Table.Row(1).mteSumm, 100) << "an estimate row keeps its own sum";
    EXPECT_DOUBLE_EQ(pack.Table.Row(2).mteSumm, 50);
}

// The model and template of a document by its row, its estimate's class,
// its printed form and the project's method.
TEST(ReportPackChoice, ByClassFormAndMethod)
{
    // The kind is -1 for rows that have no estimate. Method 0 sets the DBN flag for estimates
    // only, not for the summary, and for tdSMR it changes the model as well, from PrintSMR to
    // Print2PDBN, while the document number stays 3.
    struct {
        int row, kind, form, method;
        TReportModel model;
        int sub, doc;
        bool dbn;
    } cases[] = {
        {PackRowSmeta, tdBase, 0, 2, TReportModel::Print2P, 0, 1, false},
        {PackRowSmeta, tdBase, 1, 2, TReportModel::Print2P, 0, 1, false},
        {PackRowSmeta, tdBase, 2, 2, TReportModel::Print2PP, 0, 90, false},
        {PackRowSmeta, tdBase, 3, 2, TReportModel::Print2P3Na, 0, 91, false},
        {PackRowSmeta, tdBase, 4, 2, TReportModel::Print2P3Na, 6, 91, false},
        {PackRowSmeta, tdBase, 5, 2, TReportModel::Print2P3Na, 5, 91, false},
        {PackRowSmeta, tdBase, 0, 0, TReportModel::Print2P, 0, 1, true},
        {PackRowSmeta, tdASUTP, 3, 2, TReportModel::PrintASUTP, 0, 7, false},
        {PackRowSmeta, tdManual, 2, 2, TReportModel::Print3P, 1, 2, false},
        {PackRowSmeta, tdManual, 3, 2, TReportModel::Print3P, 6, 2, false},
        {PackRowSmeta, tdManual, 1, 2, TReportModel::Print3P, 0, 2, false},
        {PackRowSmeta, tdSMR, 0, 2, TReportModel::PrintSMR, 0, 3, false},
        {PackRowSmeta, tdSMR, 0, 0, TReportModel::Print2PDBN, 0, 3, true},
        {PackRowSmeta, tdExpertiza, 0, 1, TReportModel::PrintExp, 0, 8, false},
        {PackRowSmeta, tdAuto, 0, 1, TReportModel::PrintAuto, 0, 12, false},
        {PackRowSmeta, tdObserve, 0, 1, TReportModel::PrintObserve, 0, 6, false},
        {PackRowSummary, -1, 0, 0, TReportModel::Print1P, 0, 0, false},
        {PackRowSummary, -1, 1, 5, TReportModel::Print1P, 6, 0, false},
    };
    for (const auto &c : cases) {
        const std::optional<TReportPackChoice> got = ReportPackChoice(c.row, c.kind, c.form, c.method);
        // An empty result has to stop the test here, since the lines below dereference it.
        ASSERT_TRUE(got) << c.kind << "/" << c.form;
        EXPECT_FALSE(got->DogCena);
        EXPECT_EQ(got->Model, c.model) << c.kind << "/" << c.form << "/" << c.method;
        EXPECT_EQ(got->SubType, c.sub) << c.kind << "/" << c.form;
        // The document number agrees with the template file name used further down: 0 for the
        // summary goes with 00.rep, 6 with 06.rep and 8 with 08.rep.
        EXPECT_EQ(got->DocNumber, c.doc) << c.kind << "/" << c.form;
        EXPECT_EQ(got->Dbn, c.dbn) << c.kind << "/" << c.method;
    }
    // The contract price is flagged by DogCena, and its model is made through the
    // CreateClassPrintDogCena seam, so the Model field is not checked here.
    const std::optional<TReportPackChoice> dc = ReportPackChoice(PackRowDogCena, -1, 0, 0);
    ASSERT_TRUE(dc);
    EXPECT_TRUE(dc->DogCena);
    EXPECT_EQ(dc->DocNumber, 4);
    EXPECT_FALSE(dc->Dbn);
    EXPECT_FALSE(ReportPackChoice(PackRowSmeta, tdCategory, 0, 2)) << "a consequence-class calculation";
}

// The printed-form menu of a form 2-П estimate by its kind and the print
// language; a choice is stored with the estimate and checked next time.
TEST_F(ReportPackTest, PrintedFormMenu)
{
    // The two form 2-П estimates differ only in number and SmetaKind, and that alone gives them
    // different menus: kind 0 offers tags 3, 4 and 5, kind 1 offers tag 2 instead.
    TStubSmeta &design = Est(tdBase, 10, QStringLiteral("1"));
    design.PrintKind = 1;
    design.SmetaKind = 0;
    TStubSmeta &survey = Est(tdBase, 10, QStringLiteral("2"));
    survey.PrintKind = 1;
    survey.SmetaKind = 1;
    Est(tdObserve, 10, QStringLiteral("3"));
    // The estimates are shared by both rounds, so each round must leave them as it found them. The
    // language is set before the pack reads the project.
    for (int lang : {0, 1}) {
        Proj->LangPrn = lang;
        TReportPack pack;
        pack.SetProject(Proj.get());
        // Each form becomes its tag and caption, with a star in front of the checked one, joined
        // by bars; a whole menu then compares as one string, order included.
        auto captions = [&pack](int row) {
            QStringList out;
            for (const TReportPackForm &f : pack.FormMenu(row))
                out << QStringLiteral("%1%2:%3").arg(f.Checked ? QStringLiteral("*") : QString()).arg(f.Tag).arg(f.Caption);
            return out.join(QLatin1Char('|'));
        };
        if (lang == 0) {
            EXPECT_EQ(captions(1), "*0:Форма 1-П|1:Форма 1-П (Постановление №67)");
            // Tags are not positions: this menu has 0, 1, 3, 4, 5 and no 2, so its third entry
            // carries tag 3.
            EXPECT_EQ(captions(2), "*0:Смета 2-П|1:Договорная цена|3:Форма № 3-На (ДСТУ-Н Б Д.1.1-8:2008)|"
                                   "4:Смета 2-П (Постановление №67)|5:Смета 2-П (Постановление №67. Прил. 4)");
            EXPECT_EQ(captions(3), "*0:Смета 2-П|1:Договорная цена|2:Смета 2-П (проверочная)");
        } else {
            EXPECT_EQ(captions(3), "*0:Кошторис 2-П|1:Договірна ціна|2:Кошторис 2-П (перевірочна)");
        }
        EXPECT_TRUE(pack.FormMenu(0).empty()) << "the contract price has no forms";
        EXPECT_TRUE(pack.FormMenu(4).empty()) << "an estimate without forms";
        pack.ChooseForm(3, 2);
        EXPECT_EQ(pack.Table.Row(3).mteForm, 2);
        EXPECT_EQ(pack.Table.Row(3).mteFormName,
                  lang == 0 ? QStringLiteral("Смета 2-П (проверочная)") : QStringLiteral("Кошторис 2-П (перевірочна)"));
        // The choice lands in the estimate itself, beyond the life of this pack.
        EXPECT_EQ(survey.getPrintCurFormInt(), 2);
        TReportPack again;
        again.SetProject(Proj.get());
        EXPECT_TRUE(captions(3).contains(QStringLiteral("*2:"))) << "the check mark follows the stored form";
        // Back to form 0, or the second language would start with the star on tag 2 and its first
        // caption check would fail.
        survey.setPrintCurFormInt(0);
    }
}

// A program folder of test templates: the contract price on three pages,
// the summary on two, the inspection estimate on one, and the contents.
struct TPackTemplates {
    // The folder and its files are deleted with this object, so it has to outlive each core whose
    // ProgramFolder points to it.
    QTemporaryDir Dir;
    TPackTemplates()
    {
        // The subfolder must exist before Put is called, because opening a QFile for writing does
        // not create directories.
        QDir(Dir.path()).mkpath(QStringLiteral("report"));
        Put(QStringLiteral("04.rep"), Pages(3));
        Put(QStringLiteral("00.rep"), Pages(2));
        Put(QStringLiteral("06.rep"), Pages(1));
        // Each contents line is printed as name=page, so one string checks both the document's
        // title and the page number given for it.
        Put(QStringLiteral("99.rep"), R"(<report><page width="210" height="297" left="10" top="10" right="10" bottom="10">
  <reportTitle height="8"><memo name="mTitle" width="100" height="6">[NameSmeta]</memo></reportTitle>
  <masterData name="mdSmet" dataset="udSmet" height="6">
    <memo name="mRow" width="150" height="6">[udSmet.udSmetName]=[udSmet.udSmetPrSum]</memo>
  </masterData>
</page></report>)");
    }
    // Each page prints the short form name and its page number in mPage, which is how the tests
    // read the numbering back. With a count of 3 the result has three page elements, and only the
    // last one holds mdEndReport.
    static QByteArray Pages(int count)
    {
        QByteArray xml = "<report>";
        for (int i = 0; i < count; ++i) {
            xml += R"(<page width="210" height="297" left="10" top="10" right="10" bottom="10">
  <reportTitle height="8"><memo name="mPage" width="100" height="6">[FormaShort] [PageN]</memo></reportTitle>)";
            if (i == count - 1)
                xml += R"(<masterData name="mdEndReport" height="2"/>)";
            xml += "</page>";
        }
        return xml + "</report>";
    }
    // ASSERT_TRUE may only be used in a function returning void. A failure leaves Put alone, and
    // the constructor goes on with the next file.
    void Put(const QString &name, const QByteArray &bytes) const
    {
        QFile f(Dir.filePath(QStringLiteral("report/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// A contract-price model of the tests: the base model of document type 4.
std::unique_ptr<TReportParam> FakeDogCena(TCollSmetaDocument &project, const std::vector<TSmetaDocument *> &)
{
    // The estimate is null because the contract price belongs to the whole project, and the list
    // of ticked estimates is ignored.
    return std::make_unique<TClassPrintFR>(&project, nullptr, 4);
}

// A progress window that records what it was told and can abort once the
// document of an index is named.
class TRecordingProgress : public IFolderProgress {
public:
    void SetDocCount(int count) override { Count = count; }
    // The index is recorded before the abort flag is raised, so the document that triggers the
    // cancel is itself in Told. Once raised, the flag stays up.
    void setCurrentDoc(int index) override
    {
        Told.push_back(index);
        if (index == AbortAt)
            FAborted = true;
    }
    void ShowProgress() override { Shown = true; }
    void ProcessMessages() override {}
    bool Aborted() const override { return FAborted; }

    int Count = -1;
    // Document indexes start at 0, so -1 matches none of them and the run is not cancelled.
    int AbortAt = -1;
    bool Shown = false;
    std::vector<int> Told;

private:
    bool FAborted = false;
};

// A page without the memo, such as a blank or contents page, gives "-" rather than being skipped,
// so list positions stay equal to page positions.
QStringList PageTexts(TReport &report, const QString &memo)
{
    QStringList out;
    for (TPreparedPage &page : report.PreparedPages().Pages()) {
        const TReportObject *o = page.FindObject(memo);
        out << (o ? o->Lines.join(QLatin1Char('|')) : QStringLiteral("-"));
    }
    return out;
}

// Two documents of 3 and 2 pages numbered through from 5, then the
// contents: the parts, the page numbers and the pages the contents names;
// with page numbers off the contents leaves lines to write on; with the
// new-sheet option a document of odd length gets a blank page.
TEST_F(ReportPackTest, BatchPartsNumbersAndContents)
{
    TPackTemplates templates;
    // This estimate only gives the project a total of 100 to restore. It is not ticked below, so
    // it needs no template in the test folder.
    Est(tdBase, 100, QStringLiteral("1"));
    ReportPackSeams().CreateClassPrintDogCena = FakeDogCena;
    // Numbered from 5, the contract price takes 5 to 7 and the summary 8 and 9, and with the
    // contents there are 3 + 2 + 1 = 6 pages. With the new-sheet option a blank page follows the
    // third page, so the summary starts at pack page 5, is numbered 9, and the total is 7.
    struct {
        const char *what;
        bool pageN, sequential, newSheet;
        QStringList contents;
        int pages;
        int secondStart; // the second part's first page in the pack, from 1
    } cases[] = {
        {"through from 5", true, true, false, {"ДЦ - П-7 - Договорная цена=5", "1-П - П-7 - Сводный сметный расчет=8"}, 6, 4},
        {"numbers off", false, true, false, {"ДЦ - П-7 - Договорная цена=____", "1-П - П-7 - Сводный сметный расчет=____"}, 6, 4},
        {"each from 1", true, false, false, {"ДЦ - П-7 - Договорная цена=____", "1-П - П-7 - Сводный сметный расчет=____"}, 6, 4},
        {"new sheet", true, true, true, {"ДЦ - П-7 - Договорная цена=5", "1-П - П-7 - Сводный сметный расчет=9"}, 7, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TReportPack pack;
        pack.SetProject(Proj.get());
        pack.UntickAll();
        pack.SetPrint(0, true);
        pack.SetPrint(1, true);
        pack.Options.PrintPageN = c.pageN;
        pack.Options.SequentiallyNP = c.sequential;
        pack.Options.StartNPage = 5;
        pack.Options.PrintContents = true;
        pack.Options.PrintFromNewSheet = c.newSheet;
        // A new core for each case, so parts and prepared pages of the previous run cannot be
        // counted again.
        TFReportCore core;
        core.ProgramFolder = templates.Dir.path();
        core.Report1().SetMeasurer(std::make_shared<TFixedMeasurer>());
        core.Report2().SetMeasurer(std::make_shared<TFixedMeasurer>());
        TRecordingProgress progress;
        ASSERT_TRUE(pack.PrintSelected(core, &progress));
        EXPECT_EQ(progress.Count, 2);
        EXPECT_TRUE(progress.Shown);
        // Index 0 is reported twice, and the contents page is not reported at all, in line with
        // the count of 2.
        EXPECT_EQ(progress.Told, (std::vector<int>{0, 0, 1}));
        TRepPartParamList &parts = core.RepPartParamList;
        ASSERT_EQ(parts.Count(), 3) << "two documents and the contents";
        EXPECT_EQ(core.Report1().PreparedPages().Count(), c.pages);
        // This is the position in the pack and not the printed number: in the first case the
        // summary starts at position 4 but prints 8.
        EXPECT_EQ(parts.Part(1).StartPageNumber, c.secondStart);
        if (c.newSheet) {
            EXPECT_EQ(parts.Part(1).StartPageNumber % 2, 1) << "every document starts on a front page";
        }
        EXPECT_EQ(parts.Part(2).PageCount, 1);
        QStringList listed;
        // The contents comes last, so its lines are read from the final page.
        for (TPreparedBand &band : core.Report1().PreparedPages().Page(c.pages - 1).Bands)
            for (TReportObject &o : band.Objects)
                if (o.Name == QLatin1String("mRow"))
                    listed << o.Lines.join(QString());
        EXPECT_EQ(listed, c.contents);
        const QStringList numbers = PageTexts(core.Report1(), QStringLiteral("mPage"));
        // Indexes 3 and 4 are the summary's pages only when no blank page is inserted, so the
        // new-sheet case is left out.
        if (c.pageN && c.sequential && !c.newSheet) {
            EXPECT_TRUE(numbers[3].endsWith(QStringLiteral(" 8")) && numbers[4].endsWith(QStringLiteral(" 9")))
                << numbers.join(QLatin1Char(',')).toStdString();
        }
        if (!c.pageN) {
            EXPECT_TRUE(numbers[0].endsWith(QStringLiteral(" 0")));
        }
        if (!c.sequential) {
            EXPECT_TRUE(numbers[3].endsWith(QStringLiteral(" 1"))) << "each document starts at 1";
        }
        // No estimate was ticked for this run, yet the total is 100 again, so PrintSelected puts
        // the totals back itself.
        EXPECT_DOUBLE_EQ(Proj->FSummaAll, 100) << "the project's totals over all estimates again";
    }
}

// The Excel 2007 export of a batch writes one sheet per document and one
// for the contents.
TEST_F(ReportPackTest, BatchWorkbookHasASheetPerDocument)
{
    TPackTemplates templates;
    Est(tdObserve, 100, QStringLiteral("1"));
    ReportPackSeams().CreateClassPrintDogCena = FakeDogCena;
    TReportPack pack;
    pack.SetProject(Proj.get());
    // The contract price is not ticked by default, so TickAll is needed to get all three
    // documents, which with the contents make four sheets.
    pack.TickAll();
    pack.Options.PrintContents = true;
    TFReportCore core;
    core.ProgramFolder = templates.Dir.path();
    core.Report1().SetMeasurer(std::make_shared<TFixedMeasurer>());
    core.Report2().SetMeasurer(std::make_shared<TFixedMeasurer>());
    ASSERT_TRUE(pack.PrintSelected(core, nullptr));
    std::vector<TGridSheet> written;
    TWorkbookWriter saved = ReportWorkbookWriter();
    ReportWorkbookWriter() = [&written](const std::vector<TGridSheet> &sheets, const QString &, TWorkbookFormat,
                                        QString &) {
        written = sheets;
        return true;
    };
    QString error;
    const bool ok = ExportReportWorkbook(core.Report1().PreparedPages(), &core.RepPartParamList, QStringLiteral("x"),
                                         QStringLiteral("/nonexistent/batch.xlsx"), TWorkbookFormat::Xlsx, error);
    // The writer is restored before the assertion. Otherwise a failure would leave the shared
    // writer holding a reference to the local vector after the test ends.
    ReportWorkbookWriter() = saved;
    ASSERT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(written.size(), 4u) << "contract price, summary, estimate, contents";
}

// Cancel while the second of five documents is made: nothing more is made,
// no contents, nothing to show. A template that is missing and a contract
// price without its model add no pages and the run goes on.
TEST_F(ReportPackTest, CancelMissingTemplatesAndUnboundContractPrice)
{
    TPackTemplates templates;
    Est(tdObserve, 10, QStringLiteral("1"));
    Est(tdObserve, 20, QStringLiteral("2"));
    Est(tdExpertiza, 30, QStringLiteral("3"));
    {
        ReportPackSeams().CreateClassPrintDogCena = FakeDogCena;
        TReportPack pack;
        pack.SetProject(Proj.get());
        pack.TickAll();
        ASSERT_EQ(pack.FPrintCnt, 5);
        pack.Options.PrintContents = true;
        TFReportCore core;
        core.ProgramFolder = templates.Dir.path();
        core.Report1().SetMeasurer(std::make_shared<TFixedMeasurer>());
        core.Report2().SetMeasurer(std::make_shared<TFixedMeasurer>());
        TRecordingProgress progress;
        // Index 1 is the summary. The cancel takes effect after that document is finished, so two
        // parts remain and the three estimates are not started.
        progress.AbortAt = 1;
        EXPECT_FALSE(pack.PrintSelected(core, &progress));
        EXPECT_EQ(progress.Told, (std::vector<int>{0, 0, 1}));
        EXPECT_EQ(core.RepPartParamList.Count(), 2) << "the first two documents, no contents";
        EXPECT_FALSE(pack.FPrinting);
    }
    // Without a bound factory the contract price is passed over without a load error, which is why
    // only one error is expected below.
    ReportPackSeams().CreateClassPrintDogCena = nullptr;
    TReportPack pack;
    pack.SetProject(Proj.get());
    pack.TickAll();
    QStringList errors;
    pack.OnLoadError = [&errors](const QString &reason) { errors << reason; };
    TFReportCore core;
    core.ProgramFolder = templates.Dir.path();
    core.Report1().SetMeasurer(std::make_shared<TFixedMeasurer>());
    core.Report2().SetMeasurer(std::make_shared<TFixedMeasurer>());
    EXPECT_TRUE(pack.PrintSelected(core, nullptr));
    ASSERT_EQ(errors.size(), 1) << "the expertise template is missing";
    EXPECT_TRUE(errors[0].contains(QStringLiteral("08.rep"))) << errors[0].toStdString();
    // Five rows are ticked; the contract price and the expertise estimate add nothing, which
    // leaves three parts.
    EXPECT_EQ(core.RepPartParamList.Count(), 3) << "the summary and the two inspection estimates";
    // Two pages of the summary and one for each inspection estimate.
    EXPECT_EQ(core.Report1().PreparedPages().Count(), 4);
}

} // namespace
