// The calculation and name pages of a form-2-П line: the parameter grid by
// line kind, kind of costs and stage; parameter edits; the formula; the
// switches of interpolation; the kind of costs; the empty states.

#include "CellEditTestSupport.h"
#include "RascPagesTestSupport.h"
#include "Translation.h"
#include "UClassTypeAndConst.h"
#include "UConstStr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

using Codes = std::vector<int>;

// One expected grid: codes lists the node codes from top to bottom, headers included as negative
// numbers. The name is printed on failure to identify the case.
struct GridCase {
    const char *name;
    TRascenkaClassType kind;
    TVidZatrat vz;
    int stage;
    Codes codes;
};

// The stage decides which coefficients stand between the header -2 and the closing 18. Stage 3
// adds none, stage 7 adds 3, 4 and 9, and stage 10 adds 14 alone. The kind of line and the kind of
// costs decide the part above: an Ax line drops node 2, a survey rate drops node 1, and a line
// without a kind of costs loses the header -1.
TEST_F(RascPagesTest, ParameterGridByKindKindOfCostsAndStage)
{
    const GridCase cases[] = {
        {"design rate, stage 3: no stage coefficient", tpBase, vzProj, 3, {-1, 1, 2, -2, 18}},
        {"design rate, stage 7: K4, K1, K7", tpBase, vzProj, 7, {-1, 1, 2, -2, 3, 4, 9, 18}},
        {"design rate, stage 0: K4", tpBase, vzProj, 0, {-1, 1, 2, -2, 3, 18}},
        {"design rate, stage 1: K2", tpBase, vzProj, 1, {-1, 1, 2, -2, 5, 18}},
        {"design rate, stage 4: K1, K3", tpBase, vzProj, 4, {-1, 1, 2, -2, 4, 6, 18}},
        {"design rate, stage 5: K1, K5", tpBase, vzProj, 5, {-1, 1, 2, -2, 4, 7, 18}},
        {"design rate, stage 6: K1, K6", tpBase, vzProj, 6, {-1, 1, 2, -2, 4, 8, 18}},
        {"design rate, stage 10: the pre-design coefficient", tpBase, vzProj, 10, {-1, 1, 2, -2, 14, 18}},
        {"Ax design rate: no parameter B", tpBaseAx, vzProj, 2, {-1, 1, -2, 4, 18}},
        {"survey rate: the cost of works", tpBase, vzIzisk, 2, {-1, 2, -2, 4, 18}},
        {"no kind of costs: no header", tpBase, vzNone, 2, {2, -2, 4, 18}},
        {"text position", tpTextPos, vzProjPlan, 1, {-1, 1, 2, -2, 5, 18}},
        {"formula rate: variables, then the stage", tpCalc, vzProj, 2, {-1, -2, 4, 18}},
        {"inspection rate", tpObserveNew, vzinspVisual, 2, {-1, 1, 2, 4, 18}},
        {"inspection formula line", tpCalcObserveNew, vzinspVisual, 7, {-1, 4, 18}},
        {"non-standard equipment: the novelty grid", tpN2, vzProj, 2, {}},
    };
    for (const GridCase &c : cases) {
        // Each case starts with an empty estimate, so the line just added is its only one. The
        // stage is set before the pages are filled because the grid depends on it.
        Smeta->Rasc->Clear();
        Smeta->FStadSmeta = c.stage;
        TRascenkaParent &line = AddLine(c.kind, c.vz);
        line.Set_A(100);
        // B is not 0 and no interpolation bounds are set here, so the group under header -3 stays
        // out of the expected codes.
        line.Set_B(5);
        Pages->UpdateRasc(Smeta, &line);
        EXPECT_EQ(GridCodes(), c.codes) << c.name;
        auto *n2 = FindByName<QWidget>(Pages.get(), QStringLiteral("dxParamN2"));
        // The grid sits on a page and the page in the stack, hence two steps up. The stack must
        // show that page for the tpN2 line and for no other case, so both directions are compared
        // at once.
        auto *stack = qobject_cast<QStackedWidget *>(n2->parentWidget()->parentWidget());
        ASSERT_NE(stack, nullptr);
        EXPECT_EQ(stack->currentWidget() == n2->parentWidget(), c.kind == tpN2) << c.name;
    }
}

// Nodes 4 to 6 follow the four leading nodes -1, 1, 2 and -2, which is why the checks start at
// index 4. K4 takes its name from stage 0, K1 from stage 2 and K7 from stage 7.
TEST_F(RascPagesTest, StageNodesAreNamedByTheirStagesAndStageTenIsShownOnly)
{
    Smeta->FStadSmeta = 7;
    auto &line = AddLine<TRascenkaBase>(tpBase);
    line.k4 = 0.3;
    line.k1 = 0.8;
    line.k7 = 0.5;
    const std::vector<TParamNode> nodes = RascParamNodes(line, 7, 0);
    ASSERT_EQ(nodes.size(), 8u);
    EXPECT_EQ(nodes[4].Name, GetStadiyaName(0, 0));
    EXPECT_EQ(nodes[5].Name, GetStadiyaName(2, 0));
    EXPECT_EQ(nodes[6].Name, GetStadiyaName(7, 0));
    // Values are displayed with two decimals and a comma.
    EXPECT_EQ(nodes[5].Value, QStringLiteral("0,80"));

    // Stage 10 shows the pre-design coefficient; an edit never reaches K1.
    line.kPredP = 0.4;
    const std::vector<TParamNode> pre = RascParamNodes(line, 10, 0);
    const TParamNode &kpred = pre[4];
    EXPECT_EQ(kpred.Code, pcKPred);
    EXPECT_EQ(kpred.Name, GetStadiyaName(10, 0));
    EXPECT_EQ(kpred.Value, QStringLiteral("0,40"));
    EXPECT_FALSE(RascParamEditable(line, kpred));
    // The refusal also holds when the edit function is called directly, without asking
    // RascParamEditable first. It reports peUnchanged, so nothing is recalculated for it.
    EXPECT_EQ(RascParamEdit(line, pcKPred, QStringLiteral("0,9")), peUnchanged);
    EXPECT_DOUBLE_EQ(line.k1, 0.8);
    EXPECT_DOUBLE_EQ(line.kPredP, 0.4);
}

// The prefix of the code selects the wage base: ОБ counts person-days, ГНЧ person-hours, and Э
// multiplies the minimum wage by a coefficient. Both parameter names change with it, while their
// position in the list stays the same.
TEST_F(RascPagesTest, InspectionWageBasesNameTheParameters)
{
    struct Case {
        QString code;
        QString nameA;
        QString nameB;
    } cases[] = {
        {QStringLiteral("ОБ1-1-1"), Tr(QStringLiteral("Стоимость 1 чел.-дня, грн")), Tr(QStringLiteral("Трудозатраты, ")) + QStringLiteral("чел.-день")},
        {QStringLiteral("ГНЧ1-1-1"), Tr(QStringLiteral("Стоимость 1 чел.-часа, грн")), Tr(QStringLiteral("Трудозатраты, ")) + QStringLiteral("чел.-час")},
        {QStringLiteral("Э1-1-1"), Tr(QStringLiteral("Минимальная заработная плата, грн")),
         Tr(QStringLiteral("Коэффициент к мин. зар.плате (К м.з.п)"))},
    };
    for (const Case &c : cases) {
        TRascenkaObserveNew line;
        line.FObosnov = c.code;
        const std::vector<TParamNode> nodes = RascParamNodes(line, 2, 0);
        // The size is asserted first because the checks below index into the list. It matches the
        // inspection grid -1, 1, 2, 4, 18, so index 3 is the stage node, which here bears the name
        // of the indexation coefficient.
        ASSERT_EQ(nodes.size(), 5u) << c.code.toStdString();
        EXPECT_EQ(nodes[1].Name, c.nameA) << c.code.toStdString();
        EXPECT_EQ(nodes[2].Name, c.nameB) << c.code.toStdString();
        EXPECT_EQ(nodes[3].Name, Tr(QStringLiteral("Коэффициент индексации")));
    }
}

// The interpolation group stands between the parameters and the header -2. With B set and both
// bounds given it holds 10 and 11; with B at 0 and the mode tpInterpolA it holds 11, 12 and 13.
TEST_F(RascPagesTest, InterpolationNodesFollowTheLine)
{
    auto &line = AddLine<TRascenkaBase>(tpBase);
    line.FA = 100;
    line.FB = 5;
    line.Interpol_max = 20;
    line.Interpol_min = 10;
    Codes byB;
    for (const TParamNode &n : RascParamNodes(line, 3, 0))
        byB.push_back(n.Code);
    EXPECT_EQ(byB, (Codes{-1, 1, 2, -3, 10, 11, -2, 18}));

    // The same line is switched over, with its bounds left in place, so the different nodes come
    // from B and the mode alone.
    line.FB = 0;
    line.Interpol = tpInterpolA;
    Codes byA;
    for (const TParamNode &n : RascParamNodes(line, 3, 0))
        byA.push_back(n.Code);
    EXPECT_EQ(byA, (Codes{-1, 1, 2, -3, 11, 12, 13, -2, 18}));
}

TEST_F(RascPagesTest, SurveyKindOfCostsLocksParameterA)
{
    auto &line = AddLine<TRascenkaBase>(tpBase, vzIzisk);
    // The nodes are given only a code; the answer depends on that and on the line, not on the
    // displayed name or value. Parameter A is also absent from the survey grid, so the lock agrees
    // with what is displayed.
    EXPECT_FALSE(RascParamEditable(line, TParamNode{pcA, {}, {}}));
    EXPECT_TRUE(RascParamEditable(line, TParamNode{pcB, {}, {}}));
    EXPECT_FALSE(RascParamEditable(line, TParamNode{pcHeaderConst, {}, {}}));
}

// One typed text and the outcome expected for it on a fresh line with A 1, B 2 and X 10.
struct EditCase {
    const char *name;
    int code;
    const char *typed;
    TParamEdit expected;
};

// The grid shows 1 as "1,00", so comparing texts would take an untouched cell for an edit. Both a
// comma and a point are read as decimal separator, and a text that is no number gives peBadNumber.
// An edit of a header is ignored.
TEST_F(RascPagesTest, ParameterEditsCompareNumbersNotTexts)
{
    const EditCase cases[] = {
        {"1 over 1,00", pcA, "1", peUnchanged},
        {"1.00 over 1,00", pcA, "1.00", peUnchanged},
        {"2,5 over 1,00", pcA, "2,5", peChanged},
        {"not a number", pcA, "abc", peBadNumber},
        {"the count as text", pcRascN, "1", peUnchanged},
        {"a new count", pcRascN, "3", peChanged},
        {"an upper bound typed with a comma", pcInterpolMax, "12,5", peChanged},
        {"a header", pcHeaderConst, "1", peUnchanged},
    };
    for (const EditCase &c : cases) {
        // A new line for every case keeps one edit from becoming the starting value of the next.
        auto line = MakeRate(1, 2, 10);
        EXPECT_EQ(RascParamEdit(*line, c.code, QString::fromUtf8(c.typed)), c.expected) << c.name;
    }
    auto line = MakeRate(1, 2, 10);
    // The cases above check only the returned outcome; here the stored numbers are checked too,
    // fractions included.
    RascParamEdit(*line, pcInterpolMax, QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(line->Interpol_max, 12.5);
    RascParamEdit(*line, pcA, QStringLiteral("2,5"));
    EXPECT_DOUBLE_EQ(line->FA, 2.5);
}

// An edit goes from the cell to the line, then to the recalculation counter, and back into a
// refilled grid. Typing 1 over "1,00" stops before the line is touched, so the counter stays at 0;
// typing 4 raises it to 1.
TEST_F(RascPagesTest, EditingAParameterRecalculatesOnlyOnAChange)
{
    auto &line = AddRate(*Smeta, 1, 2, 10);
    Pages->show();
    Pages->Pages()->setCurrentIndex(TfrRascPages::pgRaschet);
    Pages->UpdateRasc(Smeta, &line);
    auto *grid = FindByName<QTreeWidget>(Pages.get(), QStringLiteral("dxParamCalc"));
    // Row 0 is the header, so parameter A is row 1. The check stops the test if the layout
    // changes, before a wrong cell is edited.
    ASSERT_EQ(grid->topLevelItem(1)->data(0, Qt::UserRole).toInt(), pcA);
    EXPECT_EQ(grid->topLevelItem(1)->text(1), QStringLiteral("1,00"));

    TypeIntoCell(grid, grid->topLevelItem(1), 1, QStringLiteral("1"));
    EXPECT_EQ(Recalcs, 0);
    TypeIntoCell(grid, grid->topLevelItem(1), 1, QStringLiteral("4"));
    EXPECT_EQ(Recalcs, 1);
    EXPECT_DOUBLE_EQ(line.FA, 4);
    EXPECT_EQ(Smeta->StateDoc, 2);
    EXPECT_TRUE(Smeta->RascModify);
    // The grid is refilled with the edited node focused.
    EXPECT_EQ(grid->currentItem()->data(0, Qt::UserRole).toInt(), pcA);
    // The node is fetched from the grid again, since refilling it may have replaced the earlier
    // items.
    EXPECT_EQ(grid->currentItem()->text(1), QStringLiteral("4,00"));

    // A bad number is refused with a message under the program's caption;
    // the line stays.
    WithModal([&] { Pages->ParamEdited(pcA, QStringLiteral("x1")); },
              [](QWidget *box) {
                  EXPECT_EQ(BoxText(box), Tr(QStringLiteral("Ошибка при вводе значения")));
                  EXPECT_EQ(box->windowTitle(), ProgramName);
                  Answer(box, IDOK);
              });
    // The line still holds the last valid value, and the counter shows that the refused text
    // caused no recalculation.
    EXPECT_DOUBLE_EQ(line.FA, 4);
    EXPECT_EQ(Recalcs, 1);
}

TEST_F(RascPagesTest, CalculatorVariablesOfAFormulaLine)
{
    auto &line = AddLine<TRascenkaBase>(tpCalc);
    // Ц gets no node in the list but keeps its place in the collection. A variable's code is
    // pcVarFirst plus its index there, so Д has pcVarFirst + 1 although it is the first variable
    // displayed. Numbering the visible nodes instead would send the edit to the wrong variable.
    line.CollRaschet1->AddVar(QStringLiteral("Ц"), QString());
    line.CollRaschet1->AddVar(QStringLiteral("Д"), QString());
    line.CollRaschet1->GetVarByName(QStringLiteral("Д"))->SetValue(2.5);
    const std::vector<TParamNode> nodes = RascParamNodes(line, 3, 0);
    // The four nodes are the header -1, the variable Д, the header -2 and the closing 18; stage 3
    // adds no coefficient.
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[1].Name, QStringLiteral("Д"));
    EXPECT_EQ(nodes[1].Code, pcVarFirst + 1);
    EXPECT_EQ(nodes[1].Value, QStringLiteral("2,50"));
    EXPECT_EQ(RascParamEdit(line, pcVarFirst + 1, QStringLiteral("7")), peChanged);
    EXPECT_DOUBLE_EQ(line.CollRaschet1->GetVarByName(QStringLiteral("Д"))->GetValue(), 7);
    // An empty text changes no variable but still recalculates.
    EXPECT_EQ(RascParamEdit(line, pcVarFirst + 1, QString()), peChanged);
    EXPECT_DOUBLE_EQ(line.CollRaschet1->GetVarByName(QStringLiteral("Д"))->GetValue(), 7);
}

// SaveFormula either accepts the text, converts its letters, stores it and recalculates, or
// reports an error and leaves the line alone. The two halves use one line, so the second can prove
// that the first formula survives.
TEST_F(RascPagesTest, FormulaIsStoredCyrillicAndAnErrorKeepsTheMemo)
{
    auto &line = AddLine<TRascenkaBase>(tpCalc);
    line.FA = 10;
    line.FObem = 3;
    Pages->UpdateRasc(Smeta, &line);
    auto *memo = FindByName<QPlainTextEdit>(Pages.get(), QStringLiteral("memFormula"));
    // Latin A and X.
    memo->setPlainText(QStringLiteral("A * X + 1"));
    Pages->SaveFormula();
    // The stored form has a part up to the equals sign that was not typed, so only its ending is
    // compared.
    const QString stored = line.GetFormulaCalc();
    EXPECT_TRUE(stored.endsWith(QStringLiteral("= А * Х + 1"))) << stored.toStdString();
    // Latin and Cyrillic letters look the same on screen, so their absence is checked by
    // character.
    EXPECT_FALSE(stored.contains(QChar('A')) || stored.contains(QChar('X')));
    EXPECT_EQ(Recalcs, 1);
    // The memo shows the stored form.
    EXPECT_EQ(memo->toPlainText(), stored);

    memo->setPlainText(QStringLiteral("А + * )"));
    QString error;
    WithModal([&] { Pages->SaveFormula(); },
              [&](QWidget *box) {
                  error = BoxText(box);
                  Answer(box, IDOK);
              });
    // Only the presence of a message is required, not its wording.
    EXPECT_FALSE(error.isEmpty());
    // The faulty text stays in the memo for the user to correct, while the line keeps its last
    // accepted formula and no second recalculation takes place.
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("А + * )"));
    EXPECT_EQ(line.GetFormulaCalc(), stored);
    EXPECT_EQ(Recalcs, 1);
}

TEST_F(RascPagesTest, ChosenFormulaReplacesTheMemoAndIsSaved)
{
    auto &line = AddLine<TRascenkaBase>(tpCalc);
    QString offered;
    // The hook stands in for the modal dialog. It records the formula handed to it and returns the
    // second ready formula; the result true means that the choice was confirmed.
    TfrRascPages::SelectFormulaDialog = [&](QWidget *, const QString &current, QString &selected) {
        offered = current;
        selected = QString::fromUtf16(RateFormulas[1].Formula);
        return true;
    };
    Pages->UpdateRasc(Smeta, &line);
    Pages->SelectFormulaClick();
    // A new formula line starts with А * Х in Cyrillic letters, and this is what the dialog is
    // offered.
    EXPECT_EQ(offered, QStringLiteral("А * Х"));
    // SaveFormula is not called by the test: the click handler stores the chosen text itself, and
    // the letters arrive in Cyrillic as with typed text.
    EXPECT_TRUE(line.GetFormulaCalc().endsWith(QStringLiteral("= (А + В * Х)"))) << line.GetFormulaCalc().toStdString();
}

TEST_F(RascPagesTest, InterpolationByAWithoutSecondRateOpensTheDialogAndCancelClearsIt)
{
    Smeta->FStadSmeta = 3;
    // B is 0, so the page for interpolation by A is the one in front.
    auto &line = AddRate(*Smeta, 100, 0, 15);
    Pages->UpdateRasc(Smeta, &line);
    auto *sub = FindByName<QStackedWidget>(Pages.get(), QStringLiteral("pc_Raschet"));
    EXPECT_EQ(sub->currentWidget()->objectName(), QStringLiteral("TabInterpolA"));

    int opened = 0;
    // The mode is already tpInterpolA when the dialog opens, so the dialog works on a line in its
    // future state. That is why a cancel must set the mode back and clear the check box, as the
    // checks after the click require.
    TfrRascPages::InterpolADialog = [&](QWidget *, TRascenkaParent *l, int stage, int) {
        ++opened;
        EXPECT_EQ(l, &line);
        EXPECT_EQ(stage, 3);
        EXPECT_EQ(l->GetInterpol(), tpInterpolA);
        return false;
    };
    auto *box = FindByName<QCheckBox>(Pages.get(), QStringLiteral("chbox_InterpolA"));
    // A real click is used, so the check box changes and its handler runs as they do for a user.
    box->click();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(line.GetInterpol(), tpInterpolNone);

    // Confirmed: the mode stays 4 and the button is enabled.
    TfrRascPages::InterpolADialog = [&](QWidget *, TRascenkaParent *l, int, int) {
        l->InterpolA_A2 = 150;
        l->InterpolA_Max2 = 20;
        return true;
    };
    box->click();
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(line.GetInterpol(), tpInterpolA);
    EXPECT_TRUE(FindByName<QPushButton>(Pages.get(), QStringLiteral("btnInterpolA_Choose"))->isEnabled());
}

// Choosing an office (Kamer) kind sets tpIzskKamer, and going from it back to the survey kind sets
// tpIzskPolev. A change from design costs to survey costs leaves the type alone, so tpIzskLab
// remains.
TEST_F(RascPagesTest, KindOfCostsChangesTheSurveyType)
{
    struct Case {
        TVidZatrat from, to;
        TIziskType type;
    } cases[] = {
        {vzIzisk, vzIziskKamer, tpIzskKamer},
        {vzEngGeo, vzEngGeoKamer, tpIzskKamer},
        {vzIziskKamer, vzIzisk, tpIzskPolev},
        {vzProj, vzIzisk, tpIzskLab},
    };
    for (const Case &c : cases) {
        auto line = MakeRate(1, 2, 3);
        line->SetVidZatrat(c.from);
        // Starting from tpIzskLab makes a type that was set distinguishable from one that was
        // kept.
        line->IziskType = tpIzskLab;
        RascChangeVidZatrat(*line, c.to);
        EXPECT_EQ(line->IziskType, c.type);
        EXPECT_EQ(line->get_VidZatratVal(), c.to);
    }
    // Through the list of the page.
    auto &line = AddRate(*Smeta, 1, 2, 3, vzIzisk);
    line.IziskType = tpIzskPolev;
    Pages->UpdateRasc(Smeta, &line);
    auto *list = FindByName<QComboBox>(Pages.get(), QStringLiteral("cbox_vidzatrat"));
    // The entry is found by its stored value, not by its position in the list. Changing the index
    // runs the page's handler, which also recalculates.
    list->setCurrentIndex(list->findData(static_cast<int>(vzIziskKamer)));
    EXPECT_EQ(line.IziskType, tpIzskKamer);
    EXPECT_EQ(line.get_VidZatratVal(), vzIziskKamer);
    // The direct calls in the loop above did not raise this counter; the one recalculation comes
    // from the page.
    EXPECT_EQ(Recalcs, 1);
}

// Setting widgets while filling the pages can fire the same signals as a user's edit. Going to
// another line and back would then copy the values of one line into the other, so the first line
// is given settings worth losing and is checked after the round trip.
TEST_F(RascPagesTest, FillingThePagesNeverWritesIntoTheLine)
{
    auto &line = AddRate(*Smeta, 1, 2, 3, vzIziskKamer);
    line.InExpedition = true;
    line.FCheckRegionKoef = false;
    line.FVidIzisk = viEngGeol;
    auto &other = AddRate(*Smeta, 1, 2, 3, vzProj);
    Pages->UpdateRasc(Smeta, &line);
    Pages->UpdateRasc(Smeta, &other);
    Pages->UpdateRasc(Smeta, &line);
    EXPECT_EQ(Recalcs, 0);
    EXPECT_EQ(Smeta->StateDoc, 2); // as the fixture made it
    EXPECT_TRUE(line.InExpedition);
    EXPECT_FALSE(line.FCheckRegionKoef);
    EXPECT_EQ(line.FVidIzisk, viEngGeol);
    EXPECT_EQ(line.get_VidZatratVal(), vzIziskKamer);
    // The line could also stay intact if the widgets were not filled, so their state is checked as
    // well.
    EXPECT_TRUE(FindByName<QCheckBox>(Pages.get(), QStringLiteral("chbox_expedition"))->isChecked());
    EXPECT_FALSE(FindByName<QCheckBox>(Pages.get(), QStringLiteral("chbox_region"))->isChecked());
}

// The kind of line is decisive for formula lines; a survey kind of costs gives the survey page.
// For a design rate the value of B decides: 1 leads to interpolation by B, 0 to interpolation by
// A.
TEST_F(RascPagesTest, SubPageByLine)
{
    struct Case {
        const char *name;
        TRascenkaClassType kind;
        TVidZatrat vz;
        double b;
        TRascSubPage page;
    } cases[] = {
        {"formula rate", tpCalc, vzProj, 1, spCalc},
        {"inspection formula line", tpCalcObserveNew, vzinspVisual, 1, spCalc},
        {"survey rate", tpBase, vzIzisk, 1, spIzisk},
        {"design rate with B", tpBase, vzProj, 1, spInterpolB},
        {"design rate priced by A", tpBase, vzProj, 0, spInterpolA},
        {"inspection rate", tpObserveNew, vzinspVisual, 1, spEmpty},
    };
    for (const Case &c : cases) {
        Smeta->Rasc->Clear();
        TRascenkaParent &line = AddLine(c.kind, c.vz);
        line.Set_A(100);
        line.Set_B(c.b);
        EXPECT_EQ(RascSubPage(line), c.page) << c.name;
    }
}

// The returned value tells whether the switch applied to the line: an inspection line refuses it,
// while a standard rate accepts it and stores the new state.
TEST_F(RascPagesTest, RegionalSwitchOnlyForStandardRateFamily)
{
    auto &line = AddLine<TRascenkaObserveNew>(tpObserveNew, vzIzisk);
    EXPECT_FALSE(RascSetRegional(line, false));
    auto rate = MakeRate(1, 2, 3);
    EXPECT_TRUE(RascSetRegional(*rate, false));
    EXPECT_FALSE(rate->FCheckRegionKoef);
}

TEST_F(RascPagesTest, EmptyStatesAndRemarks)
{
    // No line, then an additional-cost row.
    Pages->UpdateRasc(Smeta, nullptr);
    EXPECT_EQ(Pages->CurRasc(), nullptr);
    EXPECT_TRUE(GridCodes().empty());
    Pages->UpdateRascDopzat(Smeta);
    auto *sub = FindByName<QStackedWidget>(Pages.get(), QStringLiteral("pc_Raschet"));
    EXPECT_EQ(sub->currentWidget()->objectName(), QStringLiteral("TabDopzat"));
    // isVisibleTo asks whether the widget would be visible if the pages were shown, so the check
    // works without showing them.
    EXPECT_FALSE(FindByName<QWidget>(Pages.get(), QStringLiteral("panVidZatrat"))->isVisibleTo(Pages.get()));
    // The technical part shows its empty page, not a line's.
    Pages->Pages()->setCurrentIndex(TfrRascPages::pgTech);
    EXPECT_EQ(FindByName<QWidget>(Pages.get(), QStringLiteral("frTech"))->isVisibleTo(Pages.get()), false);

    // A line with remarks shows the remarks page; one without hides it.
    auto &bad = AddRate(*Smeta, 0, 0, 0);
    // A line with zero values and no name serves as the one that produces remarks.
    bad.NameUser.clear();
    auto &good = AddRate(*Smeta, 1, 2, 3);
    // The document is calculated first, so both lines are in their calculated state when the pages
    // look for remarks.
    Project->CalcDocument(nullptr, nullptr, false);
    Pages->UpdateRasc(Smeta, &bad);
    EXPECT_FALSE(bad.GetProbleList(0).isEmpty());
    EXPECT_TRUE(Pages->Pages()->isTabVisible(TfrRascPages::pgProblems));
    Pages->UpdateRasc(Smeta, &good);
    // The tab must follow the list whatever the calculation says about this line, so the two are
    // compared with each other and not with a fixed answer.
    EXPECT_EQ(good.GetProbleList(0).isEmpty(), !Pages->Pages()->isTabVisible(TfrRascPages::pgProblems));
}

TEST_F(RascPagesTest, NameAndNoteAreWrittenWithoutARecalculation)
{
    auto &line = AddRate(*Smeta, 1, 2, 3);
    Pages->UpdateRasc(Smeta, &line);
    // The fixture leaves the state at 2, so it is reset after filling; otherwise the check below
    // could not tell that these edits marked the document.
    Smeta->StateDoc = 0;
    // The name is written into the line as soon as the text changes, whereas the note waits for
    // PrimSave.
    FindByName<QPlainTextEdit>(Pages.get(), QStringLiteral("memNameRasc"))->setPlainText(QStringLiteral("Новое"));
    EXPECT_EQ(line.NameUser, QStringLiteral("Новое"));
    auto *note = FindByName<QLineEdit>(Pages.get(), QStringLiteral("e_prim"));
    note->setText(QStringLiteral("прим"));
    Pages->PrimSave();
    EXPECT_EQ(line.Prim, QStringLiteral("прим"));
    EXPECT_EQ(Smeta->StateDoc, 2);
    EXPECT_EQ(Recalcs, 0);
    // Each of the two edits marks the document at least once; the exact number of marks is left
    // open.
    EXPECT_GE(Marks, 2);
}

// The row gives the group directly, while the column is one ahead of the category: cell (2, 4)
// selects group 2 and category 3, the pair for which the cost was set.
TEST_F(RascPagesTest, NoveltyGridDoubleClickChoosesGroupAndCategory)
{
    auto &line = AddLine<TRascenkaNestandCHM>(tpN2);
    line.SetCost(2, 3, 12.5);
    Pages->UpdateRasc(Smeta, &line);
    Pages->NoveltyDoubleClick(2, 4);
    EXPECT_EQ(line.GrNovizni, 2);
    EXPECT_EQ(line.GrHard, 3);
    EXPECT_EQ(Recalcs, 1);
}

} // namespace

namespace {

// On this kind of line the node pcB displays and edits FA, while FB stays 0. Code that takes the
// node's code for the field's name would write to the wrong one.
TEST_F(RascPagesTest, CostOfWorksOfAnAxSurveyLineIsItsA)
{
    auto &line = AddLine<TRascenkaBaseAx>(tpBaseAx, vzIzisk);
    line.FA = 40;
    const std::vector<TParamNode> nodes = RascParamNodes(line, 2, 0);
    ASSERT_EQ(nodes[1].Code, pcB);
    EXPECT_EQ(nodes[1].Value, QStringLiteral("40,00"));
    // The comparison also runs against FA: 40 equals the displayed 40,00 and changes nothing.
    EXPECT_EQ(RascParamEdit(line, pcB, QStringLiteral("40")), peUnchanged);
    EXPECT_EQ(RascParamEdit(line, pcB, QStringLiteral("45")), peChanged);
    EXPECT_DOUBLE_EQ(line.FA, 45);
    EXPECT_DOUBLE_EQ(line.FB, 0);
}

TEST_F(RascPagesTest, TechnicalPartFollowsTheFocusedLineWhileItsPageIsActive)
{
    QStringList loaded;
    // The hook only records the key of each load, so the list shows both how often and for which
    // line the technical part was requested.
    TfrRascPages::LoadTech = [&](TfrTech *, const QString &key, TVidIzisk) { loaded << key; };
    auto &line = AddRate(*Smeta, 1, 2, 3);
    Pages->UpdateRasc(Smeta, &line);
    // While another page is in front nothing is loaded; switching to the technical page triggers
    // the load.
    EXPECT_TRUE(loaded.isEmpty());
    Pages->Pages()->setCurrentIndex(TfrRascPages::pgTech);
    EXPECT_EQ(loaded, QStringList{line.GetBasisKey()});
    Pages->UpdateRasc(Smeta, &line);
    // Refilling loads again even for the same line, as nothing is skipped for an equal key. An
    // additional-cost row has no technical part of its own, so the count then stays at 2.
    EXPECT_EQ(loaded.size(), 2);
    Pages->UpdateRascDopzat(Smeta);
    EXPECT_EQ(loaded.size(), 2);
}

} // namespace

namespace {

TEST_F(RascPagesTest, VariableNameGoesInAtTheCaret)
{
    auto &line = AddLine<TRascenkaBase>(tpCalc);
    Pages->UpdateRasc(Smeta, &line);
    auto *memo = FindByName<QPlainTextEdit>(Pages.get(), QStringLiteral("memFormula"));
    memo->setPlainText(QStringLiteral("А * "));
    // Replacing the text puts the caret at the start, so it is moved to the end before the
    // insertion. The four characters already there plus the inserted one give position 5.
    memo->moveCursor(QTextCursor::End);
    Pages->InsertVarNameInFormula(QStringLiteral("Х"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("А * Х"));
    EXPECT_EQ(memo->textCursor().position(), 5);
}

TEST_F(RascPagesTest, MainIndicatorByFormulaTakesTheCalculatorsValue)
{
    auto &line = AddRate(*Smeta, 10, 2, 3);
    // The starting text differs from an empty one, so the check below proves that the calculator
    // was really called and received an empty formula.
    QString started = QStringLiteral("unset");
    TfrRascPages::Calculator = [&](QWidget *, TCollCalculator *calc, QString &formula, double &value, int) {
        started = formula;
        // The variable goes into the collection passed in and is later found in the line's
        // ObemFormula, so the derivation is kept together with the value 7.
        calc->AddVar(QStringLiteral("Х"), QStringLiteral("Х = 2 * 3.5"));
        value = 7;
        return true;
    };
    Pages->UpdateRasc(Smeta, &line);
    Pages->MainIndicatorByFormula();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_DOUBLE_EQ(line.FObem, 7);
    EXPECT_NE(line.ObemFormula->GetVarByName(QStringLiteral("Х")), nullptr);
    EXPECT_EQ(Recalcs, 1);

    // Cancelled: nothing changes.
    TfrRascPages::Calculator = [](QWidget *, TCollCalculator *, QString &, double &, int) { return false; };
    Pages->MainIndicatorByFormula();
    // The counter is still 1 from the confirmed run, as a cancelled calculator triggers no
    // recalculation.
    EXPECT_EQ(Recalcs, 1);
}

} // namespace

// The pages of an empty estimate are disabled, which moves the tab bar to
// the next enabled page; once the estimate has lines, the page that was
// chosen (at first the coefficients, later the user's choice) is shown again.
TEST_F(RascPagesTest, TheChosenPageComesBackOnceTheEstimateHasLines)
{
    auto *pc = FindByName<QTabWidget>(Pages.get(), QStringLiteral("pc"));
    Pages->show();
    // A null line with an empty estimate disables the coefficients page, and the tab widget then
    // moves to another page by itself. That move must not be remembered as the user's choice, or
    // the wrong page would return later.
    Pages->UpdateRasc(Smeta, nullptr);
    EXPECT_FALSE(pc->isTabEnabled(TfrRascPages::pgKoeff));
    EXPECT_NE(pc->currentIndex(), TfrRascPages::pgKoeff);

    auto &line = AddLine<TRascenkaBase>(tpBase);
    Pages->UpdateRasc(Smeta, &line);
    EXPECT_EQ(pc->currentIndex(), TfrRascPages::pgKoeff);

    // This change happens while the pages are enabled, so it counts as a choice and replaces the
    // initial one.
    pc->setCurrentIndex(TfrRascPages::pgRaschet);
    // Clearing removes the first line, so the pages are given a null line next and a new one is
    // added after that.
    Smeta->Rasc->Clear();
    Pages->UpdateRasc(Smeta, nullptr);
    auto &again = AddLine<TRascenkaBase>(tpBase);
    Pages->UpdateRasc(Smeta, &again);
    EXPECT_EQ(pc->currentIndex(), TfrRascPages::pgRaschet);
}
