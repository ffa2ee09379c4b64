// The project-level commands of the project structure frame on the fixture
// project (in memory): coefficients and the coefficient grid, the contract
// price, the act of completed work, the performers, the print settings and
// the signatures; the dialogs of other libraries are fakes on the seam.

#include "Calculator.h"
#include "ProjectFrameFixture.h"
#include "ProjectsTestSupport.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassDogovorCena.h"
#include "UClassDopzatrati.h"
#include "UClassIspol.h"
#include "UClassIspolBase.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassNalog.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassRascenkaManual.h"
#include "UClassSmetaManual.h"
#include "UProjectLevel.h"
#include "UProjectSeam.h"
#include "UfrProjectBase.h"
#include "Util.h"

#include <QAction>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Checks the project-level commands from two sides: plain helper functions such as ToggleKoefDC,
// EditKoefValue and PrepareActTotal are called directly on small objects, while the commands run
// through the frame on an in-memory project. A frame test puts fake windows into ProjectSeam(),
// focuses a document, triggers an action and then reads the modification flags, StateDoc and
// whatever the fake recorded. Focus comes before the trigger because the command works on the
// focused document. AnswerEach supplies the replies to the message boxes a step should raise. The
// seam is shared state, so a fake stays bound until it is replaced or the seam is reset.
class ProjectCommands : public TProjectFrameFixture {
protected:
    void Trigger(const char *name) { Frame->Action(QString::fromLatin1(name))->trigger(); }
    // The code doubles as the name, so a test can find the coefficient by code in the collection
    // and by name in the grid. Formula and value are set together: Koef("K1", 1.2) holds the
    // formula "1.2" and the value 1.2, with 1 as its default.
    static std::unique_ptr<TKoefficent> Koef(const QString &code, double value)
    {
        auto k = std::make_unique<TKoefficent>();
        k->set_CodeI(code);
        k->set_NameI(0, code);
        k->set_DefValI(1);
        k->set_FormulaI(QString::number(value));
        k->set_FaktI(value);
        return k;
    }
};

TEST_F(ProjectCommands, ACoefficientTheDocumentHoldsIsRefused)
{
    Proj().Koeff->Add(Koef(QStringLiteral("K1"), 1.2));
    Frame->SetFocusedDocument(Proj().Guid);
    // The fake captures this variable by reference, so changing it to K2 later makes the same fake
    // return another coefficient.
    QString picked = QStringLiteral("K1");
    ProjectSeam().KoefficentPick = [&](QWidget *, int, int, TKoefficent &chosen) {
        // The temporary dies at the end of this statement, so its content has to be copied into
        // the caller's object. The value 1.5 differs from the stored 1.2, which shows that K1 is
        // refused for its code and not for an equal value.
        chosen.AssignKoef(*Koef(picked, 1.5));
        return true;
    };
    const int before = Proj().Koeff->Count();
    // The refusal raises one box, answered with OK. Neither the count nor ModifyKoef may change,
    // even though the window itself returned true.
    AnswerEach({IDOK}, [&] { Trigger("actKoeffAdd"); });
    EXPECT_EQ(Proj().Koeff->Count(), before);
    EXPECT_FALSE(Proj().ModifyKoef);

    picked = QStringLiteral("K2");
    Trigger("actKoeffAdd");
    EXPECT_EQ(Proj().Koeff->Count(), before + 1);
    EXPECT_GE(Proj().Koeff->GetInedxByGuid(QStringLiteral("K2")), 0);
    EXPECT_TRUE(Proj().ModifyKoef);
    EXPECT_EQ(Proj().StateDoc, 2);
    EXPECT_EQ(Frame->Tabs()->currentIndex(), int(TfrProjectBase::tabKoef));
}

// A labour estimate whose calculation fails while told to.
class TFailingEstimate : public TSmetaDocumentManual {
public:
    using TSmetaDocumentManual::TSmetaDocumentManual;
    // The flag is read on every call, so a test can switch the failure on and off after the
    // project has taken the estimate over. While it is set, the exception leaves before the base
    // calculation starts.
    void CalcDocument(Parametr &prm) override
    {
        if (Fail)
            throw EInvalid("Ошибка в формуле коэффициента");
        TSmetaDocumentManual::CalcDocument(prm);
    }
    bool Fail = false;
};

// The silent recalculation behind every edit shows a failure instead of
// only logging it: once per failure (the same failure after the next edit
// is not repeated), again once it is new; asked for, it is always shown.
TEST_F(ProjectCommands, ACalculationFailureIsShownOncePerFailure)
{
    auto owned = std::make_unique<TFailingEstimate>(&Proj());
    // The project owns the estimate after Add, and the moved unique_ptr is empty. This raw pointer
    // is the way left to reach Fail, and it is valid only while the project holds the estimate.
    TFailingEstimate *failing = owned.get();
    Proj().Add(std::move(owned));
    failing->Fail = true;
    AnswerEach({IDOK}, [&] { EXPECT_FALSE(Frame->ProjectCalc(false).isEmpty()); });
    // The empty list means that no box is expected. The error text is still returned, so a caller
    // learns of the failure even when it is not shown again.
    AnswerEach({}, [&] { EXPECT_FALSE(Frame->ProjectCalc(false).isEmpty()); });
    failing->Fail = false;
    // A successful calculation in between makes the next failure count as new, which is why the
    // identical error text is shown again afterwards.
    AnswerEach({}, [&] { EXPECT_TRUE(Frame->ProjectCalc(false).isEmpty()); });
    failing->Fail = true;
    AnswerEach({IDOK}, [&] { Frame->ProjectCalc(false); });
    AnswerEach({IDOK}, [&] { Frame->ProjectCalc(true); });
}

// "Коэффициенты" opens the coefficients of the project and of the estimates
// by price collections, from construction cost and of state expertise; the
// other kinds have none to choose there (the consequence class and the
// audit used to leave it on, doing nothing). "Виды проектных работ" is off
// for the kinds edited on pages of their own.
TEST(ProjectLevel, CoefficientsAndKindsOfWorksByDocumentKind)
{
    // An ownerKind of -1 means there is nothing to choose. The project's 0 is a real kind, so
    // tests for availability must use >= 0 and not compare with zero.
    const struct {
        int kind;
        int ownerKind;
        bool vidRabot;
    } cases[] = {
        {tdProject, 0, true}, {tdBase, 10, true},     {tdManual, -1, false},   {tdSMR, 10, true},
        {tdObserve, -1, false}, {tdASUTP, -1, false}, {tdExpertiza, 70, true}, {tdCategory, -1, true},
        {tdAuto, -1, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(KoefSelOwnerKind(c.kind), c.ownerKind) << c.kind;
        // The two functions have to agree: the reason is empty exactly when an owner kind exists.
        // For tdManual the kind is -1, so a reason must be given; for tdSMR it is 10, so there
        // must be none.
        EXPECT_EQ(KoefSelOffReason(c.kind).isEmpty(), c.ownerKind >= 0) << c.kind;
        EXPECT_EQ(VidRabotOffReason(c.kind).isEmpty(), c.vidRabot) << c.kind;
    }
}

TEST(ProjectLevel, AtMostOneContractPriceCoefficientIsOn)
{
    TCollKoefficentDC list;
    for (int i = 0; i < 3; ++i) {
        auto k = std::make_unique<TKoefficientDC>();
        k->set_CodeI(QString::number(i));
        list.Add(std::move(k));
    }
    // Gives one character per coefficient in list order, so "010" means that only the second is
    // on. Comparing the whole string also catches a neighbour that was left on.
    auto states = [&] {
        QString s;
        for (int i = 0; i < list.Count(); ++i)
            s += list.Item(i)->get_IsCalculate() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    };
    const struct {
        int toggle;
        const char *after;
    } steps[] = {{0, "100"}, {1, "010"}, {2, "001"}, {2, "000"}, {2, "001"}, {0, "100"}, {0, "000"}};
    for (const auto &step : steps) {
        // Switching one on switches the others off, and toggling the one that is on leaves none.
        // From "001", toggling 2 gives "000", toggling 2 again gives "001", and toggling 0 then
        // gives "100".
        ToggleKoefDC(list, step.toggle);
        EXPECT_EQ(states(), QString::fromLatin1(step.after)) << "toggle " << step.toggle;
    }
}

TEST(ProjectLevel, AValueThatDoesNotEvaluateKeepsTheOldOneAndAnEmptyOneIsTheDefault)
{
    const struct {
        const char *typed;
        bool error;
        bool changed;
        const char *formula;
        double value;
    } cases[] = {
        {"1.2", false, false, "1.2", 1.2}, // the formula as it stands
        {"2*", true, false, "1.2", 1.2},   // no number: the old stays
        {"1.5*2", false, true, "1.5*2", 3.0},
        {"", false, true, "1.00", 1.0},    // the default value
        {"  ", false, true, "1.00", 1.0},
    };
    for (const auto &c : cases) {
        // Each case starts from a new coefficient with formula "1.2" and value 1.2, so a result
        // cannot carry over from the case before.
        auto k = std::make_unique<TKoefficent>();
        k->set_FormulaI(QStringLiteral("1.2"));
        k->set_FaktI(1.2);
        // Starts as true so that the cases expecting false pass only if EditKoefValue writes the
        // flag itself, on the error path as well.
        bool changed = true;
        // The 1.0 passed here is the default that empty or blank input falls back to, stored as
        // the formula "1.00". For "1.5*2" the typed text stays as the formula and 3.0 becomes the
        // value.
        const QString error = EditKoefValue(*k, 1.0, QString::fromUtf8(c.typed), changed);
        EXPECT_EQ(!error.isEmpty(), c.error) << c.typed;
        EXPECT_EQ(changed, c.changed) << c.typed;
        EXPECT_EQ(k->get_FormulaI(), QString::fromUtf8(c.formula)) << c.typed;
        EXPECT_DOUBLE_EQ(k->get_FaktI(), c.value) << c.typed;
    }
}

TEST_F(ProjectCommands, TheGridReportsAFormulaThatDoesNotEvaluate)
{
    Proj().Koeff->Add(Koef(QStringLiteral("K1"), 1.2));
    Frame->SetFocusedDocument(Proj().Guid);
    QTreeWidget *grid = Frame->KoefGrid();
    int row = -1;
    // The row is looked up by its shown name because its position in the grid is not fixed here.
    // If nothing matches, row stays -1 and the assertion below stops the test before that index is
    // used.
    for (int i = 0; i < grid->topLevelItemCount(); ++i)
        if (grid->topLevelItem(i)->text(TfrProjectBase::kcName) == QStringLiteral("K1"))
            row = i;
    ASSERT_GE(row, 0);
    // The bracket is never closed, so the text gives no number. One box reports it, the value
    // stays 1.2 and the project is not marked as changed.
    AnswerEach({IDOK}, [&] { Frame->KoefValueEdited(row, QStringLiteral("(2")); });
    TKoefficent *k = Proj().Koeff->Item(Proj().Koeff->GetInedxByGuid(QStringLiteral("K1")));
    EXPECT_DOUBLE_EQ(k->get_FaktI(), 1.2);
    EXPECT_FALSE(Proj().ModifyKoef);
    Frame->KoefValueEdited(row, QStringLiteral("2"));
    // This is the pointer taken before the second edit, so the check also requires the edit to
    // change the stored coefficient in place and not to replace the object.
    EXPECT_DOUBLE_EQ(k->get_FaktI(), 2.0);
    EXPECT_TRUE(Proj().ModifyKoef);
}

TEST_F(ProjectCommands, TheCoefficientsWindowOpensByTheDocumentType)
{
    struct TCall {
        int docType, ownerKind;
    };
    std::vector<TCall> calls;
    // Stands in for the coefficients window: it records what it was opened with, adds one
    // coefficient to the list it was handed and reports success.
    ProjectSeam().KoefficentDlg = [&](QWidget *, int docType, int, int, int ownerKind, TCollKoefficent &koef,
                                      TCollPopravka *, int) {
        calls.push_back({docType, ownerKind});
        koef.Add(Koef(QStringLiteral("NEW"), 1.1));
        return true;
    };
    Frame->SetFocusedDocument(Proj().Guid);
    Trigger("actKoefSel");
    Frame->SetFocusedDocument(Smeta(0).CodeSelf);
    Trigger("actKoefSel");
    Frame->SetFocusedDocument(Smeta(7).CodeSelf);
    Trigger("actKoefSel");
    Frame->SetFocusedDocument(Smeta(5).CodeSelf); // inspection: nothing
    // Calls the handler itself and not the action, so the check covers the handler's own refusal
    // and not just a disabled action. The count of three calls below proves that no window was
    // opened.
    Frame->KoefSelClick();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].docType, -1);
    EXPECT_EQ(calls[0].ownerKind, 0);
    EXPECT_EQ(calls[1].ownerKind, 10);
    EXPECT_EQ(calls[2].ownerKind, 70);
    EXPECT_GE(Proj().Koeff->GetInedxByGuid(QStringLiteral("NEW")), 0);
    EXPECT_TRUE(Smeta(0).ModifyKoef);
    // The fake never touches the corrections it receives; its returning true is enough to mark the
    // parameters as changed.
    EXPECT_TRUE(Smeta(0).ParamModify) << "a form-2-П estimate takes the window's corrections too";
}

// The switch of the contract-price calculation asks first and marks the
// estimates changed only when its window applied the new calculation;
// without the window the commands are off, say why and change nothing.
TEST_F(ProjectCommands, SwitchingTheContractPriceTypeChangesOnlyWhatItsWindowApplied)
{
    const auto anyModified = [&] {
        for (int i = 0; i < Proj().GetCount(); ++i)
            if (Smeta(i).ParamModify)
                return true;
        return false;
    };
    // No window: off, with the reason, and nothing changes.
    ProjectSeam().DogovorPrice = {};
    ProjectSeam().DCPokaz = {};
    // The enabled states are read after a document is focused, so every change of the seam in this
    // test is followed by focusing the project again.
    Frame->SetFocusedDocument(Proj().Guid);
    for (const char *name : {"actDogCena", "actDogovorCenaPokaz", "actDogovorCena"}) {
        QAction *a = Frame->Action(QString::fromLatin1(name));
        EXPECT_FALSE(a->isEnabled()) << name;
        EXPECT_EQ(a->toolTip(), QStringLiteral("Окно договорной цены еще не входит в программу")) << name;
    }
    // Goes past the disabled action to the handler, which must also leave the estimates alone when
    // no window is bound.
    Frame->DogCenaClick(1);
    EXPECT_FALSE(anyModified());

    int byCalc = 0, byPokaz = 0;
    bool apply = false;
    // The comma expression counts the call and then returns apply. Since apply is captured by
    // reference, the same fakes act as a cancelled window first and as an applied one later.
    ProjectSeam().DogovorPrice = [&](QWidget *, TCollSmetaDocument &, int, int) { return ++byCalc, apply; };
    ProjectSeam().DCPokaz = [&](QWidget *, TCollSmetaDocument &, int, int) { return ++byPokaz, apply; };
    Frame->SetFocusedDocument(Proj().Guid);
    EXPECT_TRUE(Frame->Action(QStringLiteral("actDogCena"))->isEnabled()) << "on once its window is bound";
    // The steps below depend on this starting type: with 0, actDogCena is the current type and
    // asks nothing, while actDogovorCenaPokaz is a switch and asks first.
    ASSERT_EQ(Proj().GetTypeDC(), 0);
    // The same type: no question.
    Trigger("actDogCena");
    EXPECT_EQ(byCalc, 1);
    // The other type: No keeps everything.
    AnswerEach({IDNO}, [&] { Trigger("actDogovorCenaPokaz"); });
    EXPECT_EQ(byPokaz, 0);
    EXPECT_FALSE(anyModified());
    // Yes opens the window; cancelled there, nothing is marked.
    AnswerEach({IDYES}, [&] { Trigger("actDogovorCenaPokaz"); });
    EXPECT_EQ(byPokaz, 1);
    EXPECT_FALSE(anyModified());
    // Applied: every estimate is to be saved.
    apply = true;
    AnswerEach({IDYES}, [&] { Trigger("actDogovorCenaPokaz"); });
    EXPECT_EQ(byPokaz, 2);
    for (int i = 0; i < Proj().GetCount(); ++i) {
        EXPECT_TRUE(Smeta(i).ParamModify) << i;
        EXPECT_EQ(Smeta(i).StateDoc, 2) << i;
    }
}

// A double click on a contract coefficient opens the window of the
// project's own kind at the coefficient's kind of costs, never the plain
// one, which would replace a price by averaged indicators unasked.
TEST_F(ProjectCommands, AContractCoefficientOpensTheWindowOfTheProjectsKind)
{
    int switching = 0, change = 0, changeKind = -1;
    // Both switching windows share one counter, which must still be 0 at the end. All three fakes
    // return false, so the double clicks are cancelled and the grid can be walked further.
    ProjectSeam().DogovorPrice = [&](QWidget *, TCollSmetaDocument &, int, int) { return ++switching, false; };
    ProjectSeam().DCPokaz = [&](QWidget *, TCollSmetaDocument &, int, int) { return ++switching, false; };
    ProjectSeam().DogovorPriceChange = [&](QWidget *, TCollSmetaDocument &, int vzK, int) {
        changeKind = vzK;
        return ++change, false;
    };
    TSmetaDocument *base = nullptr;
    for (int i = 0; i < Proj().GetCount() && !base; ++i)
        if (Smeta(i).get_TypeSmeta() == tdBase)
            base = &Smeta(i);
    ASSERT_NE(base, nullptr);
    Frame->SetFocusedDocument(base->CodeSelf);
    QTreeWidget *grid = Frame->KoefGrid();
    for (int row = 0; row < grid->topLevelItemCount(); ++row) {
        // Only rows with 0 in this role are taken as contract coefficients. The next role holds
        // the code by which the coefficient is found in KoeffDC, and its kind of costs is what the
        // window must receive.
        if (grid->topLevelItem(row)->data(TfrProjectBase::kcName, Qt::UserRole).toInt() != 0)
            continue;
        const QString code = grid->topLevelItem(row)->data(TfrProjectBase::kcName, Qt::UserRole + 1).toString();
        const int at = base->KoeffDC->GetInedxByGuid(code);
        ASSERT_GE(at, 0);
        const int before = change;
        Frame->KoefDoubleClicked(row);
        EXPECT_EQ(change, before + 1);
        EXPECT_EQ(changeKind, int(base->KoeffDC->Item(at)->get_vzK()));
    }
    // Without this check the test would pass with no contract row in the grid, because the loop
    // would have skipped everything.
    EXPECT_GT(change, 0) << "no contract coefficient in the grid";
    EXPECT_EQ(switching, 0);
}

TEST_F(ProjectCommands, TheActTakesItsSumsByTheTaxSystem)
{
    TDogovorCena &dc = Proj().GetDogovorCena();
    struct TCase {
        const char *tax;
        double woNalogs;
    };
    Parametr table;
    // The value 777 matches none of the sums set below, so finding it in an act proves that it was
    // read from this table.
    table.add(QStringLiteral("ВСЕГОЕН3"), false, 777);
    for (const TCase &c : {TCase{"НДС 20%", 900}, TCase{"Единый налог 3%", 900}, TCase{"Единый налог 5%", 1000},
                           TCase{"Единый налог 3% с ВС", 900}, TCase{"Единый налог 5% с ВС", 1000}}) {
        const int at = Proj().Nalogs->GetIndexByName(QString::fromUtf8(c.tax));
        // A missing tax variant is recorded as a failure, but the loop goes on, so the remaining
        // variants are still checked.
        if (at < 0) {
            ADD_FAILURE() << "no tax variant " << c.tax;
            continue;
        }
        Proj().Nalogs->SetCurrentIndex(at);
        // The sums all differ, so each field of the act shows which source it was filled from. The
        // sum without taxes is 1000 for both 5 % variants and 900 for the others.
        dc.FSummaDC_full = 1000;
        dc.FSummaDC_Vsego_Pr = 900;
        dc.FSummaDC_NDS = 200;
        dc.FSummaDC_Vsego_woNDS = 50;
        Proj().NamePodryad = QStringLiteral("Подрядчик");
        Proj().NameZakaz = QStringLiteral("Заказчик");
        TActTotal act;
        PrepareActTotal(Proj(), Smeta(0), act, table);
        EXPECT_DOUBLE_EQ(act.SumDCwoNalogs, c.woNalogs) << c.tax;
        EXPECT_DOUBLE_EQ(act.SumDC, 1000);
        EXPECT_DOUBLE_EQ(act.SumNDS, 200);
        EXPECT_DOUBLE_EQ(act.SumDCNeoblagNDS, 50);
        EXPECT_EQ(act.ActName, Smeta(0).NameStrojka);
        EXPECT_EQ(act.ActDate.date(), QDate::currentDate());
        EXPECT_EQ(act.PodryadComp->FullName, QStringLiteral("Подрядчик"));
        EXPECT_EQ(act.ZakazComp->FullName, QStringLiteral("Заказчик"));
        EXPECT_EQ(act.GetNalogNameCurrent(), Proj().Nalogs->GetCurrentName());

        // An act with executions keeps everything but the single-tax-3 %
        // sum.
        TActTotal done;
        // A single execution is enough for PrepareActTotal to keep the act's name and sums, so
        // SumDC stays 5 and does not become 1000.
        done.Executions->AddExec(std::make_unique<TActExecution>(2, 0, nullptr));
        done.ActName = QStringLiteral("Старый акт");
        done.SumDC = 5;
        done.SumDCwoNalogs = 4;
        PrepareActTotal(Proj(), Smeta(0), done, table);
        EXPECT_EQ(done.ActName, QStringLiteral("Старый акт"));
        EXPECT_DOUBLE_EQ(done.SumDC, 5);
        // The name must match exactly: "Единый налог 3%" takes 777 from the table, while "Единый
        // налог 3% с ВС" keeps the old 4 like the rest.
        EXPECT_DOUBLE_EQ(done.SumDCwoNalogs, QString::fromUtf8(c.tax) == QStringLiteral("Единый налог 3%") ? 777 : 4)
            << c.tax;
    }
}

TEST_F(ProjectCommands, TheActWindowGetsACopyAndItsActIsKeptWhenApplied)
{
    // Without its window the command is off and the act stays untouched.
    ProjectSeam().Act1 = {};
    Frame->SetFocusedDocument(Smeta(0).CodeSelf);
    EXPECT_FALSE(Frame->Action(QStringLiteral("actAct"))->isEnabled());
    EXPECT_EQ(Frame->Action(QStringLiteral("actAct"))->toolTip(),
              QStringLiteral("Окно акта выполненных работ еще не входит в программу"));
    Smeta(0).ActTotal->ActNum = QStringLiteral("0");
    Frame->ActClick();
    EXPECT_EQ(Smeta(0).ActTotal->ActNum, QStringLiteral("0"));
    EXPECT_FALSE(Smeta(0).ParamModify);
    // Starts at -1 so that a value of 0 or more proves the window was opened, even if the list of
    // tax lines it received was empty.
    int taxLines = -1;
    ProjectSeam().Act1 = [&](QWidget *, TActTotal &act, int, TCollSmetaDocument &, ISmeta &doc, TCollDopZatrati &lines,
                             const QString &) {
        EXPECT_EQ(&doc, static_cast<ISmeta *>(&Smeta(0)));
        // The window must work on a separate object. If it edited the document's own act, a cancel
        // could not take the edit back.
        EXPECT_NE(&act, Smeta(0).ActTotal.get());
        taxLines = lines.Count();
        act.ActNum = QStringLiteral("7");
        return true;
    };
    Frame->SetFocusedDocument(Smeta(0).CodeSelf);
    Trigger("actAct");
    EXPECT_GE(taxLines, 0);
    EXPECT_EQ(Smeta(0).ActTotal->ActNum, QStringLiteral("7"));
    EXPECT_TRUE(Smeta(0).ParamModify);
    EXPECT_EQ(Smeta(0).StateDoc, 2);
    // Cancelled: the document's act stays.
    ProjectSeam().Act1 = [&](QWidget *, TActTotal &act, int, TCollSmetaDocument &, ISmeta &, TCollDopZatrati &,
                             const QString &) {
        // The change goes into the copy only. Because the window returns false, the copy is
        // dropped and the number stays "7" from the applied run.
        act.ActNum = QStringLiteral("8");
        return false;
    };
    Trigger("actAct");
    EXPECT_EQ(Smeta(0).ActTotal->ActNum, QStringLiteral("7"));
}

// --- Performers ---------------------------------------------------------

TEST(ProjectLevel, PerformersAreRepricedByTheCalculationType)
{
    TCollSmetaDocument project;
    TCollIspolBase list(2);
    auto position = std::make_unique<TIspolBase>();
    position->Code = QStringLiteral("A");
    position->Dolgnost = QStringLiteral("Инженер");
    position->DolgnostUa = QStringLiteral("Інженер");
    position->ZP = 812.5;
    list.Add(std::move(position));
    // This indicator is the wage that types 1 and 3 take, while 0 and 2 use the position's own
    // 812.5. The two numbers differ so that the source of a wage can be told from the result.
    list.SetOsnPokaz(vzProj, 1350);
    for (int type : {0, 1, 2, 3}) {
        TSmetaDocumentManual smeta(&project);
        smeta.set_TypeCalc3P(type);
        smeta.SetVidZatrat(vzProj);
        auto line = std::make_unique<TRascenkaManual>(type);
        // Only A is in the list. B keeps 100 for types 1 and 3 too, so a performer needs a
        // matching code even when the wage comes from the indicator and not from the position.
        for (const char *code : {"A", "B"}) {
            std::unique_ptr<TIspol> ispol = line->CollIsp->CreateIspol();
            ispol->Code = QString::fromLatin1(code);
            ispol->Dolgnost = QStringLiteral("старое");
            ispol->ZP1 = 100;
            line->CollIsp->Add(std::move(ispol));
        }
        smeta.Rasc->Add(std::move(line));
        EXPECT_EQ(UpdateRascSmetaManual(smeta, list), 1) << "type " << type;
        TIspol *a = smeta.Rasc->GetItem(0)->CollIsp->GetItem(0);
        TIspol *b = smeta.Rasc->GetItem(0)->CollIsp->GetItem(1);
        // Types 0 and 2 take the name along with the wage; types 1 and 3 change the wage alone and
        // leave the old name.
        if (type == 0 || type == 2) {
            EXPECT_DOUBLE_EQ(a->ZP1, 812.5) << type;
            EXPECT_EQ(a->Dolgnost, QStringLiteral("Инженер")) << type;
        } else {
            EXPECT_DOUBLE_EQ(a->ZP1, 1350) << type;
            EXPECT_EQ(a->Dolgnost, QStringLiteral("старое")) << type;
        }
        EXPECT_DOUBLE_EQ(b->ZP1, 100) << "a performer the list lacks stays";
    }
}

// Holds a project of two labour estimates, each with one line and one performer A, and a fake
// performers window whose reply is set through Answer and Applied. Host is declared before Frame
// because the frame is built on it and has to be destroyed first.
class PerformersCommand : public ::testing::Test {
protected:
    PerformersCommand()
    {
        PrepareProjectKinds(1);
        Host.Proj->Guid = GetNewId();
        // This order fixes the indices the tests use: estimate 0 has type 3 and vzIzisk, estimate
        // 1 has type 0 and vzProj.
        for (int type : {3, 0}) {
            auto smeta = std::make_unique<TSmetaDocumentManual>(Host.Proj.get());
            smeta->set_TypeCalc3P(type);
            smeta->SetVidZatrat(type == 3 ? vzIzisk : vzProj);
            smeta->CodeSelf = GetNewId();
            smeta->StateDoc = 0;
            auto line = std::make_unique<TRascenkaManual>(type);
            std::unique_ptr<TIspol> ispol = line->CollIsp->CreateIspol();
            ispol->Code = QStringLiteral("A");
            line->CollIsp->Add(std::move(ispol));
            smeta->Rasc->Add(std::move(line));
            Host.Proj->Add(std::move(smeta));
        }
        Frame = std::make_unique<TfrProjectBase>(Host);
        Frame->LoadProject(Host.Proj->Guid, 1, QString(), true);
        ProjectSeam().IspolList = [this](QWidget *, TCollSmetaDocument &, int calcType, int vidzatrat, int,
                                         int &question, TCollIspolBase &list) {
            // The question is recorded before it is overwritten, because the parameter carries a
            // value in both directions: what the command asks and what the window answers.
            Calls.push_back({calcType, vidzatrat, question});
            question = Answer;
            auto position = std::make_unique<TIspolBase>();
            position->Code = QStringLiteral("A");
            position->ZP = 500;
            list.Add(std::move(position));
            // With both prices in the list, estimate 0 of type 3 ends at 1625 and estimate 1 of
            // type 0 at 500, so the wage shows which rule was applied.
            list.SetOsnPokaz(vzIzisk, 1625);
            return Applied;
        };
    }
    ~PerformersCommand() override
    {
        // The frame goes first, while the seam is still bound. The seam must then be reset because
        // its fake captures this fixture and would otherwise outlive it.
        Frame.reset();
        ProjectSeam() = TProjectSeam();
        DefaultProjectType = nullptr;
    }
    // The cast is to a reference, so an estimate of another class throws std::bad_cast and no null
    // pointer is ever used.
    TSmetaDocumentManual &Manual(int i) { return dynamic_cast<TSmetaDocumentManual &>(*Host.Proj->GetItem(i)); }
    double Wage(int i) { return Manual(i).Rasc->GetItem(0)->CollIsp->GetItem(0)->ZP1; }

    struct TCall {
        int calcType, vidzatrat, question;
    };
    std::vector<TCall> Calls;
    int Answer = 0;
    bool Applied = true;
    TFakeHost Host;
    std::unique_ptr<TfrProjectBase> Frame;
};

TEST_F(PerformersCommand, OnTheProjectTheFirstLabourEstimateGivesTheKindAndEveryOneIsUpdated)
{
    Frame->SetFocusedDocument(Host.Proj->Guid);
    Frame->Action(QStringLiteral("actIspolUpdate"))->trigger();
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].calcType, 3);
    EXPECT_EQ(Calls[0].vidzatrat, int(vzIzisk));
    // On the project the window receives 255, on an estimate 0. Answer is 0 in this test and both
    // estimates are still updated, so the answer narrows nothing here.
    EXPECT_EQ(Calls[0].question, 255);
    EXPECT_DOUBLE_EQ(Wage(0), 1625);
    // The window was opened with type 3 from the first estimate, yet this one is priced by its own
    // type 0 and gets 500, not 1625.
    EXPECT_DOUBLE_EQ(Wage(1), 500);
    EXPECT_TRUE(Manual(0).RascModify);
    EXPECT_TRUE(Manual(1).RascModify);
}

TEST_F(PerformersCommand, OnAnEstimateTheAnswerChoosesThisOneOrAll)
{
    Frame->SetFocusedDocument(Manual(1).CodeSelf);
    Answer = 0;
    Frame->Action(QStringLiteral("actIspolUpdate"))->trigger();
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].calcType, 0);
    EXPECT_EQ(Calls[0].question, 0);
    EXPECT_DOUBLE_EQ(Wage(1), 500);
    EXPECT_FALSE(Manual(0).RascModify);
    // With 0 only the focused estimate was updated; with 1 the same command also reaches estimate
    // 0, which has another type and kind of costs.
    Answer = 1;
    Frame->Action(QStringLiteral("actIspolUpdate"))->trigger();
    EXPECT_TRUE(Manual(0).RascModify);
    EXPECT_DOUBLE_EQ(Wage(0), 1625);
    // Declined: nothing changes.
    Manual(0).RascModify = false;
    Applied = false;
    Frame->Action(QStringLiteral("actIspolUpdate"))->trigger();
    EXPECT_FALSE(Manual(0).RascModify);
}

// --- Print settings and signatures ---------------------------------------

TEST_F(ProjectCommands, PrintSettingsOpenByTheDocumentKindAndOrTheFlags)
{
    std::vector<int> kinds;
    ProjectSeam().PrintSettings = [&](QWidget *, IProjSettings &, int, int kind, TPrintSettingsResult &result) {
        // Records one entry per opened window. Six triggers follow but only five kinds are
        // expected, because one of the documents opens none.
        kinds.push_back(kind);
        result.StateDoc = 2;
        result.ModifyPrintOpt = true;
        return true;
    };
    Frame->SetFocusedDocument(Proj().Guid);
    Trigger("actPrintOpt");
    // The project keeps a flag of its own for print settings, while an estimate is marked through
    // ParamModify, as checked at the end.
    EXPECT_TRUE(Proj().ModifyPrnOpt);
    EXPECT_EQ(Proj().StateDoc, 2);
    for (int i : {0, 3, 4, 7, 9}) {
        Frame->SetFocusedDocument(Smeta(i).CodeSelf);
        Trigger("actPrintOpt");
    }
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 2, 3, 8})) << "the audit has no print settings here";
    EXPECT_TRUE(Smeta(7).ParamModify);
}

TEST_F(ProjectCommands, SignaturesCopyPasteAndSpreadDown)
{
    // Serves as the clipboard for both fakes. It starts empty, which the first paste relies on,
    // and is filled by the copy command.
    QByteArray clip;
    ProjectSeam().PutSignsClip = [&](const QByteArray &bytes) { clip = bytes; };
    ProjectSeam().GetSignsClip = [&] { return clip; };
    // An empty clipboard pastes nothing and asks nothing.
    Frame->SetFocusedDocument(Smeta(0).CodeSelf);
    Trigger("actSignsPaste");
    EXPECT_FALSE(Smeta(0).ParamModify);

    Frame->SetFocusedDocument(Proj().Guid);
    Proj().getCurrentPrintOpt()->Podpis->Item(0)->Name[0] = QStringLiteral("Петров");
    Trigger("actSignsCopy");
    // Stops here if nothing was copied, since the paste below would otherwise repeat the empty
    // case and ask no question.
    ASSERT_FALSE(clip.isEmpty());
    Frame->SetFocusedDocument(Smeta(0).CodeSelf);
    AnswerEach({IDYES}, [&] { Trigger("actSignsPaste"); });
    EXPECT_EQ(Smeta(0).getCurrentPrintOpt()->Podpis->Item(0)->Name[0], QStringLiteral("Петров"));
    EXPECT_TRUE(Smeta(0).ParamModify);

    EXPECT_FALSE(Frame->Action(QStringLiteral("actSignsDown"))->isEnabled()) << "not on an estimate";
    Frame->SetFocusedDocument(Proj().Guid);
    EXPECT_TRUE(Frame->Action(QStringLiteral("actSignsDown"))->isEnabled());
    // A second name is used so that finding it in an estimate can only come from spreading down
    // and not from the earlier paste.
    Proj().getCurrentPrintOpt()->Podpis->Item(0)->Name[0] = QStringLiteral("Сидоров");
    AnswerEach({IDYES}, [&] { Trigger("actSignsDown"); });
    EXPECT_EQ(Smeta(4).getCurrentPrintOpt()->Podpis->Item(0)->Name[0], QStringLiteral("Сидоров"));
}

} // namespace
