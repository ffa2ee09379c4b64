// The cost summary of a project folder: a row's figures from a project's
// sums (with and without contract coefficients), its designation, the tax
// totals by type, the gathering of a folder with its stops, the progress
// window and the project manager's command.

#include "GuiTestSupport.h"
#include "ShutdownSignals.h"
#include "ManagerProgFixture.h"
#include "UClassDogovorCena.h"
#include "UClassDopzatrati.h"
#include "UClassNalog.h"
#include "UClassUserParams.h"
#include "UFolderSummary.h"
#include "UProjectSeam.h"
#include "UShutdown.h"
#include "UfmManagerProg.h"
#include "UfmReportPackProgress.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include <csignal>
#include <map>
#include <tuple>

namespace {

// Distinct sums per function, set of kinds and calculation type; what is
// not listed is 0.
class FakeSums : public IGagSums {
public:
    enum TFn { A, B, C, D, E, S, X, O, P };
    std::map<std::tuple<int, uint16_t, int>, double> Values;

    void Set(TFn fn, TVidZatratSet kinds, int type, double value) { Values[{fn, kinds.Bits(), type}] = value; }

    double SumZP2p(TVidZatratSet k, int t) override { return Get(A, k, t); }
    double DopZat2p(TVidZatratSet k, int t) override { return Get(B, k, t); }
    double SumZP3p(TVidZatratSet k, int t) override { return Get(C, k, t); }
    double DopZat3p(TVidZatratSet k, int t) override { return Get(D, k, t); }
    double Sum3p(TVidZatratSet k, int t) override { return Get(E, k, t); }
    double SumSMR(TVidZatratSet k) override { return Get(S, k, 0); }
    double SumExpertiza(TVidZatratSet k) override { return Get(X, k, 0); }
    double SumZPObserve(int showCost) override { return Get(O, {}, showCost); }
    double DopZatObserve(int showCost) override { return Get(P, {}, showCost); }

private:
    double Get(TFn fn, TVidZatratSet kinds, int type) const
    {
        const auto it = Values.find({fn, kinds.Bits(), type});
        return it == Values.end() ? 0 : it->second;
    }
};

// Contract coefficients chosen per kind of costs.
class FixedKoefDC : public TDogovorCena {
public:
    double GetKoeffByVidzat(TVidZatrat k) const override
    {
        switch (k) {
        case vzIzisk: return 1.23456; // 1.2346 at four decimals
        case vzEngGeo: return 0.5;
        case vzProj: return 2;
        default: return 100; // a kind the row must not ask for
        }
    }
};

// Every term of the row once, with values that show the rounding, and
// distractors on the sets and types the row must not read.
FakeSums RowSums()
{
    FakeSums s;
    using F = FakeSums;
    s.Set(F::A, vzIziskOnlyGroup, 0, 100.004);
    s.Set(F::B, vzIziskOnlyGroup, 0, 1.006);
    s.Set(F::A, vzGeodezGroup, 0, 200);
    s.Set(F::B, vzGeodezGroup, 0, 2);
    s.Set(F::C, vzIziskOnlyGroup, 1, 10);
    s.Set(F::C, vzIziskOnlyGroup, 3, 0.004);
    s.Set(F::D, vzIziskOnlyGroup, 1, 0.5);
    s.Set(F::D, vzIziskOnlyGroup, 3, 0.5);
    s.Set(F::C, vzGeodezGroup, 1, 20);
    s.Set(F::D, vzGeodezGroup, 3, 3);
    s.Set(F::E, vzIziskGroup, 0, 30);
    s.Set(F::E, vzIziskGroup, 2, 0.006);
    s.Set(F::S, vzIziskGroup, 0, 40);
    s.Set(F::A, vzProektGroup, 0, 50);
    s.Set(F::A, vzProektGroup, 4, 0.001);
    s.Set(F::B, vzProektGroup, 0, 5);
    s.Set(F::B, vzProektGroup, 4, 0.25);
    s.Set(F::C, vzProektGroup, 1, 7.777);
    s.Set(F::D, vzProektGroup, 3, 1);
    s.Set(F::E, vzProektGroup, 0, 60);
    s.Set(F::S, vzProektGroup, 0, 70);
    s.Set(F::O, {}, 0, 8);
    s.Set(F::O, {}, 1, 3.333);
    s.Set(F::P, {}, 1, 0.126);
    s.Set(F::C, vzEmpty, 1, 4.444);
    s.Set(F::D, vzEmpty, 1, 0.6);
    s.Set(F::X, vzIziskGroup | vzProektGroup, 0, 9.999);
    // Distractors.
    for (int t : {2, 4})
        s.Set(F::C, vzIziskOnlyGroup, t, 1e6);
    s.Set(F::A, vzIziskGroup, 0, 1e6);
    s.Set(F::E, vzIziskGroup, 1, 1e6);
    s.Set(F::P, {}, 0, 1e6);
    s.Set(F::X, vzIziskGroup, 0, 1e6);
    s.Set(F::S, vzVidzatrat, 0, 1e6);
    return s;
}

std::unique_ptr<TCollSmetaDocument> EmptyProject()
{
    auto p = std::make_unique<TCollSmetaDocument>();
    p->SetDigCount(2);
    return p;
}

std::unique_ptr<TDopZatrati> TaxLine(const QString &ru, const QString &ua, double value)
{
    auto line = std::make_unique<TDopZatrati>();
    line->Name[0] = ru;
    line->Name[1] = ua;
    line->Value = value;
    return line;
}

} // namespace

TEST(FolderSummaryRow, FiguresWithAndWithoutContractCoefficients)
{
    struct Case {
        const char *name;
        bool coefficients;
        double v4, v5, v6;
    };
    // Without the printed contract-price calculation every K is 1, so V4
    // and V5 are sums of rounded sums; with it the products stay unrounded
    // (12.346 = 10.00 x 1.2346), except the inspection's R(O(1) x K).
    const Case cases[] = {
        {"K = 1", false, 407.02, 205.49, 15.039},
        {"K per kind", true, 322.826, 266.61, 19.479},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto project = EmptyProject();
        if (c.coefficients)
            project->DogovorCena = std::make_unique<FixedKoefDC>();
        project->DogovorCena->SetIsPrintDCCalc(c.coefficients);
        project->DogovorCena->FSummaDC_Vsego_Pr = 1234.5;
        project->DogovorCena->FSummaDC_NDS = 246.9;
        project->DogovorCena->FSummaDC_Vsego_woNDS = 12;
        FakeSums sums = RowSums();
        TNDSList totals;
        TGag row(1, &totals);
        row.SetProj(*project, sums);
        EXPECT_NEAR(row.V4(), c.v4, 1e-9);
        EXPECT_NEAR(row.V5(), c.v5, 1e-9);
        EXPECT_NEAR(row.V6(), c.v6, 1e-9);
        EXPECT_EQ(row.V7(), 1234.5);
        EXPECT_EQ(row.SumNDS(), 246.9);
        EXPECT_EQ(row.SumDCNeoblagNDS(), 12);
        EXPECT_EQ(row.V3(), 0);
        EXPECT_TRUE(row.GroupName().isEmpty());
        EXPECT_TRUE(row.NumStr().isEmpty());
    }
}

TEST(FolderSummaryRow, DesignationAndNameFallBackInTurn)
{
    struct Case {
        const char *num, *numZak, *strojka;
        const char *obosn, *smetName;
    };
    const Case cases[] = {
        {"ШФ-1", "З-7", "Міст", "ШФ-1", "Міст"},
        {"", "З-7", "Міст", "З-7", "Міст"},
        {"", "", "", "112", "Проєкт у менеджері"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.obosn);
        auto project = EmptyProject();
        project->Num = QString::fromUtf8(c.num);
        project->ZakazNum = QString::fromUtf8(c.numZak);
        project->NameStrojka = QString::fromUtf8(c.strojka);
        project->ProjName = QStringLiteral("Проєкт у менеджері");
        project->ProjNum = 112;
        FakeSums none;
        TNDSList totals;
        TGag row(1, &totals);
        row.SetProj(*project, none);
        EXPECT_EQ(row.ObosnStr(), QString::fromUtf8(c.obosn));
        EXPECT_EQ(row.SmetName(), QString::fromUtf8(c.smetName));
    }
}

TEST(FolderSummaryRow, TaxesAddUpByTypeInOrderOfFirstSight)
{
    // Two projects of VAT and one of a single tax; a line that names no tax
    // type adds nothing. The first takes its lines from the project's
    // additional costs, the second from the printed contract price.
    TNDSList totals;
    FakeSums none;
    // The first and the third print no calculated contract price: their
    // tax lines are their additional costs (whatever method new projects
    // take).
    auto first = EmptyProject();
    first->DogovorCena->SetIsPrintDCCalc(false);
    first->DopZat->Add(TaxLine("Прибыль", "Прибуток", 100));
    first->DopZat->Add(TaxLine("Единый налог 5%", "Єдиний податок 5%", 5));
    first->DopZat->Add(TaxLine("НДС 20%", "ПДВ 20%", 20));
    TGag a(1, &totals);
    a.SetProj(*first, none);
    EXPECT_EQ(a.NalogIndex(), 1) << "the type of the last tax line";

    auto second = EmptyProject();
    second->DopZat->Add(TaxLine("НДС 20%", "ПДВ 20%", 999)); // not printed: the contract price's lines count
    second->DogovorCena->SetIsPrintDCCalc(true);
    second->DogovorCena->FNalog.Add(TaxLine("НДС 20%", "ПДВ 20%", 30.5));
    TGag b(1, &totals);
    b.SetProj(*second, none);

    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0]->NalogIndex, 5);
    EXPECT_EQ(totals[0]->SumNDS, 5);
    EXPECT_EQ(totals[0]->NameNDS, TCollNalog::GetNameByType(5, 1));
    EXPECT_EQ(totals[1]->NalogIndex, 1);
    EXPECT_EQ(totals[1]->SumNDS, 50.5);
    EXPECT_EQ(totals[1]->NameNDS, TCollNalog::GetNameByType(1, 1));
    EXPECT_EQ(totals[1]->SumDCNeoblagNDS, 0);

    // Without tax lines the row names the project's current tax variant.
    auto third = EmptyProject();
    third->DogovorCena->SetIsPrintDCCalc(false);
    third->Nalogs->SetCurrentIndex(2);
    TGag c(1, &totals);
    c.SetProj(*third, none);
    EXPECT_EQ(c.NalogIndex(), 2);
    EXPECT_EQ(totals.size(), 2u);
}

// --- The gathering of a folder from the projects database.

namespace {

// Records what the gathering shows; presses "Прервать" while the given
// project (1-based) is in work.
class FakeProgress : public IFolderProgress {
public:
    int AbortAt = 0;
    int Count = -1;
    int Current = -1;
    bool Shown = false;
    int Loops = 0;

    void SetDocCount(int count) override { Count = count; }
    void setCurrentDoc(int index) override { Current = index; }
    void ShowProgress() override { Shown = true; }
    void ProcessMessages() override { ++Loops; }
    bool Aborted() const override { return AbortAt > 0 && Loops >= AbortAt; }
};

class FolderSummaryDbTest : public ManagerProgFixture {
protected:
    // Five whole projects in folder 41 ("Мосты"), numbers 5 to 1 by GUID.
    void FiveProjects()
    {
        Exec("delete from DOCUMENTS where PARENT = 'A2'");
        Exec("delete from PROJECTS where GUID = 'A2'");
        for (int i = 1; i <= 5; ++i)
            StoredProject(QStringLiteral("F%1").arg(i), 41, 6 - i, QStringLiteral("Проект %1").arg(i));
    }
    std::unique_ptr<TFolder> Folder(int code)
    {
        sq = dm.IBSQL_dbProjCreate();
        sqlBase = dm.IBSQL_dbProjCreate();
        return std::make_unique<TFolder>(code, *sq, *sqlBase, 1, CurUser().ps.get());
    }
    static QStringList Designations(const TFolder &f)
    {
        QStringList out;
        for (int i = 0; i < f.Count(); ++i)
            out << f.Item(i)->SmetName();
        return out;
    }

    std::unique_ptr<TIBSQL> sq, sqlBase;
    ScopedLanguage FLanguage{QStringLiteral("ru")};
};


TEST_F(FolderSummaryDbTest, RowsFollowProjectNumbersAndTotalsAreTheirSums)
{
    FiveProjects();
    auto folder = Folder(41);
    FakeProgress progress;
    QString error = QStringLiteral("old");
    EXPECT_FALSE(folder->LoadFolder(&progress, error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_TRUE(progress.Shown);
    EXPECT_EQ(progress.Count, 5);
    EXPECT_EQ(progress.Current, 5);
    EXPECT_EQ(Designations(*folder),
              (QStringList{"Проект 5", "Проект 4", "Проект 3", "Проект 2", "Проект 1"}));
    double v5 = 0, v7 = 0;
    for (int i = 0; i < folder->Count(); ++i) {
        v5 += folder->Item(i)->V5();
        v7 += folder->Item(i)->V7();
        EXPECT_EQ(folder->Item(i)->ObosnStr(), "ШИФР-1");
    }
    EXPECT_GT(folder->Item(0)->V5(), 0) << "the stored estimates are design works";
    EXPECT_EQ(folder->ItogoSumPr(), v5);
    EXPECT_EQ(folder->ItogoSum(), v7);
    EXPECT_EQ(folder->ItogoSumIz(), 0);
    double taxes = 0;
    for (const auto &t : folder->DopZatratList())
        taxes += t->SumNDS;
    EXPECT_EQ(folder->ItogoSumNDS(), taxes + v7);
    EXPECT_EQ(folder->PrintOpt(), CurUser().ps->get_PrnOpt());
    EXPECT_EQ(folder->Item(6), nullptr);
}

TEST_F(FolderSummaryDbTest, StopsKeepTheRowsGatheredSoFar)
{
    FiveProjects();
    {
        SCOPED_TRACE("abort while the second of five is in work");
        auto folder = Folder(41);
        FakeProgress progress;
        progress.AbortAt = 2;
        QString error;
        EXPECT_TRUE(folder->LoadFolder(&progress, error));
        EXPECT_EQ(error, "Прервано пользователем");
        EXPECT_EQ(folder->Count(), 2);
        EXPECT_EQ(Designations(*folder), (QStringList{"Проект 5", "Проект 4"}));
    }
    {
        SCOPED_TRACE("a project that raises while loading");
        // Number 3 gets an estimate whose lines cannot be read.
        Exec("update DOCUMENTS set SMETS = 'garbage', RASC = 'garbage' where PARENT = 'F3' and TYPEDOC <> -1");
        auto folder = Folder(41);
        QString error;
        EXPECT_TRUE(folder->LoadFolder(nullptr, error));
        EXPECT_EQ(error, "Ошибка открытия проекта № 3");
        EXPECT_EQ(Designations(*folder), (QStringList{"Проект 5", "Проект 4"}));
    }
}

// A summary stopped half-way by "Прервать" leaves nothing that the next
// summary of the folder reads: it gives the figures of a first one, row by
// row and tax by tax.
TEST_F(FolderSummaryDbTest, ASummaryAfterAStoppedOneHasTheFiguresOfAFirstOne)
{
    FiveProjects();
    const auto figures = [this] {
        auto folder = Folder(41);
        QString error;
        EXPECT_FALSE(folder->LoadFolder(nullptr, error)) << error.toStdString();
        QStringList out;
        for (int i = 0; i < folder->Count(); ++i) {
            const TGag &row = *folder->Item(i);
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(row.SmetName())
                       .arg(row.V4())
                       .arg(row.V5())
                       .arg(row.V6())
                       .arg(row.V7())
                       .arg(row.SumNDS())
                       .arg(row.NalogIndex());
        }
        for (const auto &tax : folder->DopZatratList())
            out << QStringLiteral("%1 %2 %3").arg(tax->NameNDS).arg(tax->NalogIndex).arg(tax->SumNDS);
        out << QString::number(folder->ItogoSumNDS(), 'f', 2);
        return out;
    };
    const QStringList first = figures();
    ASSERT_GE(first.size(), 6);
    {
        auto folder = Folder(41);
        FakeProgress progress;
        progress.AbortAt = 2;
        QString error;
        ASSERT_TRUE(folder->LoadFolder(&progress, error));
    }
    EXPECT_EQ(figures(), first);
}

// The fault this guards against: the gathering of a folder's summary (as
// the batch printing, in the same progress window) under way when the
// program was asked to end went on through every project, past the
// program's deadline, since only "Прервать" stopped it. The signal goes
// through the program's handler while the real progress window shows the
// work under way: the work stops at its next project as "Прервать" stops
// it, and says why: the program's end, not its user (it said "Прервано
// пользователем"). A shut-down cannot be undone in a process: the run is in
// a child.
using FolderSummaryDbDeathTest = FolderSummaryDbTest;

TEST_F(FolderSummaryDbDeathTest, ASignalStopsTheGatheringAsAbortDoes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FiveProjects();
    EXPECT_EXIT(
        {
            int failures = 0;
            TShutdownSignals handler([](int) { BeginShutdown(600000, 600000); });
            auto folder = Folder(41);
            const auto progress = fmReportPackProgressDlg(nullptr, QStringLiteral("Подготовка отчета"), QString(), 0, 0);
            TSignalWhileRunning signal(SIGTERM, QStringLiteral("ProgressBar"));
            QString error;
            const bool stopped = folder->LoadFolder(progress.get(), error);
            failures += ChildCheck(signal.Raised, "the signal came while the projects were gathered");
            failures += ChildCheck(stopped, "stopped as by abort");
            failures += ChildCheck(error == QStringLiteral("Операция прервана: программа завершает работу."),
                                   "the reason is the program's end, not its user");
            failures += ChildCheck(folder->Count() < 5, "the projects after the stop not gathered");
            ChildEndWith(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FolderSummaryDbTest, EmptyFolderAndUnreadableProjects)
{
    // Folder 42 holds the fixture's project "A3" without a readable
    // property blob: it is skipped, not an error.
    Exec("update DOCUMENTS set SMETS = 'garbage' where GUID = 'A3'");
    auto folder = Folder(42);
    FakeProgress progress;
    QString error;
    EXPECT_FALSE(folder->LoadFolder(&progress, error));
    EXPECT_EQ(progress.Count, 1);
    EXPECT_EQ(folder->Count(), 0);

    folder = Folder(50 + 1000);
    EXPECT_FALSE(folder->LoadFolder(&progress, error));
    EXPECT_EQ(progress.Count, 0);
    EXPECT_EQ(folder->Count(), 0);
    EXPECT_EQ(folder->ItogoSum(), 0);
    EXPECT_EQ(folder->ItogoSumNDS(), 0);
    EXPECT_TRUE(folder->DopZatratList().empty());
}

// --- The progress window.

TEST(ReportPackProgress, CountsFromOneAndAbortIsPressed)
{
    ScopedLanguage russian(QStringLiteral("ru"));
    auto form = fmReportPackProgressDlg(nullptr, QStringLiteral("Подготовка отчета"), QString(), 2, 5);
    EXPECT_EQ(form->windowTitle(), "Подготовка отчета");
    EXPECT_EQ(form->FCaption, "Подготовка отчета");
    EXPECT_FALSE(form->isVisible());
    auto *label = FindByName<QLabel>(form.get(), "lbDoc");
    EXPECT_EQ(label->text(), "Обрабатывается 3-й документ из 5.");
    auto *bar = FindByName<QProgressBar>(form.get(), "ProgressBar");
    EXPECT_EQ(bar->maximum(), 5);
    EXPECT_EQ(bar->value(), 2);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
    form->ShowProgress();
    EXPECT_TRUE(form->isVisible());
    form->grab().save(QStringLiteral("/tmp/fmReportPackProgress.png"));
    EXPECT_FALSE(form->Aborted());
    FindByName<QPushButton>(form.get(), "btnAbort")->click();
    EXPECT_TRUE(form->Aborted());

    // Centred on the main window, also when a dialog over it owns it.
    QWidget main;
    main.setGeometry(40, 30, 900, 700);
    main.show();
    QDialog manager(&main);
    manager.setGeometry(60, 50, 300, 200);
    manager.show();
    auto over = fmReportPackProgressDlg(&manager, QStringLiteral("x"), QString(), 0, 3);
    over->ShowProgress();
    // (The frame's margins are known only once it shows.)
    EXPECT_LE((over->frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 6);

    auto own = fmReportPackProgressDlg(nullptr, QStringLiteral("x"), QStringLiteral("%d / %d"), 0, 0);
    EXPECT_EQ(FindByName<QLabel>(own.get(), "lbDoc")->text(), "1 / 0");

    // The default text is looked up in the interface language.
    ScopedLanguage ukrainian(QStringLiteral("uk"));
    auto uk = fmReportPackProgressDlg(nullptr, QStringLiteral("x"), QString(), 0, 2);
    EXPECT_EQ(FindByName<QLabel>(uk.get(), "lbDoc")->text(), "Обробляється 1-й документ з 2.");
    uk->ShowProgress();
    uk->grab().save(QStringLiteral("/tmp/fmReportPackProgress-uk.png"));
}

// --- The project manager's command.

TEST_F(FolderSummaryDbTest, FolderMenuCommandPrintsTheGatheredRows)
{
    FiveProjects();
    CurUser().UCode = 10;
    // The summary's printing is bound before the manager opens: its command
    // is on only while there is somewhere to print.
    QStringList printed;
    QWidget *manager = nullptr;
    ProjectSeam().PrintFolder = [&](QWidget *owner, TFolder &folder) {
        EXPECT_EQ(owner, manager);
        EXPECT_EQ(folder.CodeSelf(), 41);
        EXPECT_EQ(folder.Name(), "Мосты") << "the export name is made of it";
        printed << Designations(folder);
    };
    TManagerProgData data(dm.DBProj, User(10));
    TfmManagerProg w(nullptr, data, nullptr, 41);
    manager = &w;
    w.LoadFolders();
    auto *menu = w.findChild<QMenu *>("pmFolders");
    ASSERT_NE(menu, nullptr);
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().back()->objectName(), "actFolderPrintSummary");
    EXPECT_EQ(menu->actions().back()->text(), "Печать сводки затрат");
    EXPECT_TRUE(menu->actions()[menu->actions().size() - 2]->isSeparator());

    w.Action("actFolderPrintSummary")->trigger();
    EXPECT_EQ(printed.size(), 5);

    // A project that cannot be opened: the message, then the rows before it.
    Exec("update DOCUMENTS set SMETS = 'garbage', RASC = 'garbage' where PARENT = 'F2' and TYPEDOC <> -1");
    printed.clear();
    QString shown;
    WithModal([&] { w.Action("actFolderPrintSummary")->trigger(); },
              [&](QWidget *box) {
                  shown = BoxText(box);
                  Answer(box, IDOK);
              });
    ProjectSeam().PrintFolder = nullptr;
    EXPECT_EQ(shown, "Ошибка открытия проекта № 4");
    EXPECT_EQ(printed, (QStringList{"Проект 5", "Проект 4", "Проект 3"}));
}

} // namespace
