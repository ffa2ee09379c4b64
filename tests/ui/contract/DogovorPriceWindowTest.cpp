// The plain contract-price window on projects in memory: opening, the page
// of the caller's kind of costs, the recalculation at every edit, the
// switches, the wage fields and the grade, the norm choice, applying,
// cancelling and printing, and the templates.

#include "ContractTestSupport.h"
#include "UClassNorms.h"
#include "UClassPayPF.h"
#include "UDogovorPriceTemplate.h"
#include "UStreamAssign.h"
#include "UfmChooseNorm.h"
#include "UfmDogovorPrice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// The window takes the project by reference, so each test declares the project before the window
// and locals are destroyed in the reverse order. Keep that order in new tests.
class DogovorPriceWindow : public ContractTest {
protected:
    // The window shown on the project.
    std::unique_ptr<TfmDogovorPrice> Open(TCollSmetaDocument &p, TVidZatrat vzK = vzNone)
    {
        // The window is shown without a modal loop, so a test can go on to drive its widgets
        // directly. EXPECT is used because the ASSERT macros return without a value and would not
        // compile in a function that returns one.
        auto w = std::make_unique<TfmDogovorPrice>(nullptr, 0, vzK, p);
        EXPECT_TRUE(w->Ready());
        w->show();
        return w;
    }
    static QLineEdit *Field(const TfmDogovorPrice &w, const char *name)
    {
        return FindByName<QLineEdit>(&w, QLatin1String(name));
    }
    // Totals are compared as displayed text, so the expected sums in the tests go through Money()
    // to get the same formatting.
    static QString Total(const TfmDogovorPrice &w, const char *name) { return w.TotalsPage()->Total(name); }
};

TEST_F(DogovorPriceWindow, WithoutAnActiveTaxVariantNothingOpens)
{
    // The kind starts at 1 so that its switch to 0 can be seen, and index -1 leaves the project
    // with no active tax variant. The result starts as true, so a false can come only from the
    // call itself.
    auto p = MakeProject();
    p->SetTypeDC(1);
    p->Nalogs->SetCurrentIndex(-1);
    bool result = true;
    QString text;
    // The refusal is a modal box that blocks the call, so the second function has to read and
    // answer it before the first can return.
    WithModal([&] { result = fmDogovorPriceDLG(nullptr, *p, vzNone, 0); },
              [&](QWidget *box) {
                  text = BoxText(box);
                  Answer(box, IDOK);
              });
    EXPECT_FALSE(result);
    EXPECT_TRUE(text.contains(QStringLiteral("Некорректно установленна система налогообложения"))) << text.toStdString();
    EXPECT_EQ(p->GetTypeDC(), 0) << "the kind is switched before the window opens";

    // A plain project keeps its contract price as it was.
    p->ModifyDCena = false;
    // The kind is already 0 after the first call, so the second one has nothing to switch and the
    // price must come back byte for byte the same.
    const QByteArray before = Bytes(p->GetDogovorCena());
    WithModal([&] { result = fmDogovorPriceDLG(nullptr, *p, vzNone, 0); }, [&](QWidget *box) { Answer(box, IDOK); });
    EXPECT_FALSE(result);
    EXPECT_EQ(Bytes(p->GetDogovorCena()), before);
    EXPECT_FALSE(p->ModifyDCena);
}

TEST_F(DogovorPriceWindow, OpensOnThePageOfTheCallersKindOfCosts)
{
    // Design kinds lead to tab 0 of page 2, survey kinds to tab 1 and geology kinds to tab 2.
    // Without a kind, or with visual inspection, the window stays on page 0 and the inner tabs
    // stay on the first.
    const struct {
        TVidZatrat kind;
        int page;
        int tab;
    } cases[] = {
        {vzNone, 0, 0},       {vzinspVisual, 0, 0}, {vzProj, 2, 0},        {vzProjPlan, 2, 0},
        {vzIzisk, 2, 1},      {vzIziskKamer, 2, 1}, {vzEngGeoDSTU, 2, 1}, {vzEngGeo, 2, 2},
        {vzEngGeoKamer, 2, 2},
    };
    auto p = MakeProject();
    for (const auto &c : cases) {
        // The project is shared by all cases while the window is rebuilt for each one, so the page
        // must follow from the kind passed in and not from the previous window.
        auto w = Open(*p, c.kind);
        EXPECT_EQ(w->Pages()->currentIndex(), c.page) << int(c.kind);
        EXPECT_EQ(w->StructPages()->currentIndex(), c.tab) << int(c.kind);
    }
}

TEST_F(DogovorPriceWindow, YearDateAndKindOnlyForTheDSTUMethods)
{
    // Methods 0 and 1 hide the three controls, 2 to 5 show them. Qt reports a widget as visible
    // only while all its parents are shown, so the check needs the window shown and opened on its
    // first page.
    for (int method = 0; method <= 5; ++method) {
        auto p = MakeProject(method);
        auto w = Open(*p);
        EXPECT_EQ(w->ParamsPage()->edYearDC->isVisible(), method >= 2) << method;
        EXPECT_EQ(w->ParamsPage()->cbTypeDC->isVisible(), method >= 2) << method;
        EXPECT_EQ(w->ParamsPage()->lbMadeDC->isVisible(), method >= 2) << method;
    }
}

// With the coefficients applied the sums of form 2-П carry them; clearing
// "Печатать применение..." takes every coefficient out.
TEST_F(DogovorPriceWindow, ClearingThePrintedCalculationTakesTheCoefficientsOut)
{
    // The base sums are 1000, 500 and 300. With the coefficients they become 1000 x 1.2 = 1200,
    // 500 x 1.1 = 550 and 300 x 1.3 = 390, together 2140, and with 20% VAT 2140 x 1.2 = 2568.
    auto p = MakeProject();
    SetManualKoef(p->GetDogovorCena(), vzProj, 1.2);
    SetManualKoef(p->GetDogovorCena(), vzIzisk, 1.1);
    SetManualKoef(p->GetDogovorCena(), vzEngGeo, 1.3);
    auto w = Open(*p);
    // A fatal check, because clearing a box that is already clear emits no signal and the rest of
    // the test would then prove nothing.
    ASSERT_TRUE(w->ParamsPage()->chboxPrintCalc->isChecked());
    EXPECT_EQ(Field(*w, "st_ProjKoef")->text(), QStringLiteral("1,20"));
    EXPECT_EQ(Total(*w, "st_itog_2pproj"), Money(1200));
    EXPECT_EQ(Total(*w, "st_itog_2pizisk"), Money(550));
    EXPECT_EQ(Total(*w, "st_itog_2pgeo"), Money(390));
    EXPECT_EQ(Total(*w, "st_itog_DC"), Money(2140));
    EXPECT_EQ(Total(*w, "st_itog_Itog"), Money(2568)) << "with VAT";

    w->ParamsPage()->chboxPrintCalc->setChecked(false);
    for (const char *field : {"st_ProjKoef", "st_IziskKoef", "st_GeoKoef"}) {
        EXPECT_EQ(Field(*w, field)->text(), QStringLiteral("1,00")) << field;
    }
    // With every coefficient back at 1.00 the base sums show again: 1000 for design and 1000 + 500
    // + 300 = 1800 for all of form 2-П.
    EXPECT_EQ(Total(*w, "st_itog_2pproj"), Money(1000));
    EXPECT_EQ(Total(*w, "st_itog_2p"), Money(1800));
    // The window edits its own copy of the contract price. The project's price must keep the flag
    // until the copy is applied.
    EXPECT_FALSE(w->Dc().GetIsPrintDCCalc());
    EXPECT_TRUE(p->GetDogovorCena().GetIsPrintDCCalc()) << "only the copy";
}

// The switch acts on the project at once and survives "Отмена"; the
// inspection part of a ДСТУ project keeps the design coefficient.
TEST_F(DogovorPriceWindow, CoefficientsInsideTheEstimatesLeaveTheDSTUInspectionPart)
{
    auto p = MakeProject(2);
    // The inspection estimate of 100 belongs to the design kind of costs, so it first shows as 100
    // x 1.2 = 120, next to the design sum of 1000 x 1.2 = 1200.
    TStubSmeta &inspection = Estimate(*p, tdObserve, vzProj, -1, 100);
    inspection.PokazStoimost = true;
    // The flag has to be on before the window opens, since with it off the coefficients count as
    // 1.00 and there would be no 1200 to start from.
    p->GetDogovorCena().SetIsPrintDCCalc(true);
    SetManualKoef(p->GetDogovorCena(), vzProj, 1.2);
    bool result = true;
    WithModal([&] { result = fmDogovorPriceDLG(nullptr, *p, vzNone, 0); },
              [&](QWidget *dialog) {
                  // The cast holds only if the first modal widget to appear is the price window
                  // itself. A message box shown before it would make the cast invalid.
                  auto *w = static_cast<TfmDogovorPrice *>(dialog);
                  EXPECT_EQ(Total(*w, "st_itog_2pproj"), Money(1200));
                  EXPECT_EQ(Total(*w, "st_itog_observe_osnpokaz"), Money(120));
                  w->ParamsPage()->chKoeffDC->setChecked(true);
                  EXPECT_TRUE(p->GetCheckKoeffDCInRasc());
                  EXPECT_TRUE(p->ModifyProp);
                  // The design sum drops to its bare 1000 while the inspection part stays at 120,
                  // which shows that the switch does not reach both in the same way.
                  EXPECT_EQ(Total(*w, "st_itog_2pproj"), Money(1000));
                  EXPECT_EQ(Total(*w, "st_itog_observe_osnpokaz"), Money(120));
                  // Closing by reject gives up the copy, yet the switch was written to the project
                  // directly, so the check after the dialog still finds it on.
                  w->reject();
              });
    EXPECT_FALSE(result);
    EXPECT_TRUE(p->GetCheckKoeffDCInRasc()) << "not undone by Отмена";
}

TEST_F(DogovorPriceWindow, TheDesignGradeWrapsRoundAtEitherEnd)
{
    // The range is 6.0 to 7.0 with a step of 0.1. One step up from 7.0 lands on 6.0 and one step
    // down from 6.0 on 7.0, while 6.5 moves plainly to 6.6 or 6.4.
    const struct {
        double start;
        bool up;
        double result;
    } cases[] = {{7.0, true, 6.0}, {6.0, false, 7.0}, {6.5, true, 6.6}, {6.5, false, 6.4}};
    for (const auto &c : cases) {
        auto p = MakeProject();
        // The grade is set on the project before the window opens, because the window takes its
        // copy of the price at that moment.
        p->GetDogovorCena().Norma.RazrSmt = c.start;
        auto w = Open(*p);
        auto *spin = FindByName<QDoubleSpinBox>(w.get(), QStringLiteral("e_RazrSmt"));
        ASSERT_DOUBLE_EQ(spin->value(), c.start);
        // Qt routes the arrows and the keys through stepBy, so calling it takes the same path as a
        // user's step. Setting the value directly would bypass the wrapping.
        spin->stepBy(c.up ? 1 : -1);
        EXPECT_DOUBLE_EQ(spin->value(), c.result) << c.start << (c.up ? " up" : " down");
        // One step must reach three places: the base norm, the contract norm and the price's own
        // field. If one lagged behind, the two columns would disagree.
        EXPECT_DOUBLE_EQ(w->Dc().Norma.RazrSmt, c.result);
        EXPECT_DOUBLE_EQ(w->Dc().Norma2.RazrSmt, c.result);
        EXPECT_DOUBLE_EQ(w->Dc().RazrSmt, c.result);
    }
}

TEST_F(DogovorPriceWindow, WageFieldsTakeNumbersAndRefuseTheRest)
{
    auto p = MakeProject();
    auto w = Open(*p);
    // The value is remembered before the bad input, to prove that a refused text leaves the norm
    // as it was.
    const double time = w->Dc().Norma.NormTime;
    QLineEdit *normTime = Field(*w, "e_NormTime");
    normTime->setText(QStringLiteral("abc"));
    QString text;
    // Setting text from code does not emit editingFinished, so the leaving of the field is called
    // by hand. For a bad number it opens a modal box, which has to be answered or the test would
    // hang.
    WithModal([&] { w->NormFieldLeft(normTime); },
              [&](QWidget *box) {
                  text = BoxText(box);
                  Answer(box, IDOK);
              });
    EXPECT_EQ(text, QStringLiteral("Ошибка при вводе!"));
    EXPECT_DOUBLE_EQ(w->Dc().Norma.NormTime, time);
    EXPECT_EQ(normTime->text(), FormatFloat(QStringLiteral("#0.00###"), time)) << "the value in use shown again";

    // A comma is the decimal separator here, so the text is read as 170.5, and this time no box
    // may appear.
    normTime->setText(QStringLiteral("170,5"));
    w->NormFieldLeft(normTime);
    EXPECT_DOUBLE_EQ(w->Dc().Norma.NormTime, 170.5);

    // The contract column reaches the copy and its norm; its grade gives
    // way to the base norm's at the recalculation.
    QLineEdit *wage2 = Field(*w, "e_ZPMid2");
    // The space between the thousands is accepted together with the decimal comma, giving 25000.5.
    // The wage reaches both the copy and its contract norm, unlike the grade below.
    wage2->setText(QStringLiteral("25 000,5"));
    w->NormFieldLeft(wage2);
    EXPECT_DOUBLE_EQ(w->Dc().ZPMid, 25000.5);
    EXPECT_DOUBLE_EQ(w->Dc().Norma2.ZPMid, 25000.5);
    QLineEdit *grade2 = Field(*w, "e_RazrSmt2");
    grade2->setText(QStringLiteral("6,25"));
    w->NormFieldLeft(grade2);
    // The typed 6.25 stays in the contract norm only. The price's own grade is taken again from
    // the base norm, so the two may differ after this edit.
    EXPECT_DOUBLE_EQ(w->Dc().Norma2.RazrSmt, 6.25);
    EXPECT_DOUBLE_EQ(w->Dc().RazrSmt, w->Dc().Norma.RazrSmt);
}

TEST_F(DogovorPriceWindow, TheChosenNormBringsItsWageParameters)
{
    auto p = MakeProject();
    auto w = Open(*p);
    const TNorms *source = CollNORMS()->GetItem(2);
    ASSERT_NE(source, nullptr);
    // This function takes the place of the choice dialog: it gets the contract norm in use, fills
    // in the chosen one and returns true for an accepted choice.
    w->ChooseNorm = [&](const TNorms &inUse, TNorms &chosen) {
        EXPECT_EQ(inUse.GUID, w->Dc().Norma2.GUID);
        chosen.AssignFrom(*source);
        // The four wage values are changed after the assignment, so finding them in the window
        // proves that they came from the returned norm and were not looked up again by GUID.
        chosen.NormTime = 150;
        chosen.ZPMid = 9000;
        chosen.RazrMid = 3.5;
        chosen.RazrSmt = 6.5;
        return true;
    };
    w->e_NormaButtonClick();
    EXPECT_EQ(w->Dc().Norma2.GUID, source->GUID);
    // The accepted norm must carry the same ДСТУ type as the price it is put into, whatever type
    // it had in the list.
    EXPECT_EQ(w->Dc().Norma2.TypeDSTU(), w->Dc().TypeDSTU());
    EXPECT_DOUBLE_EQ(w->Dc().NormTime, 150);
    EXPECT_DOUBLE_EQ(w->Dc().ZPMid, 9000);
    EXPECT_DOUBLE_EQ(w->Dc().RazrMid, 3.5);
    EXPECT_EQ(Field(*w, "e_Norma")->text(), source->Name[0]);
    // A cancelled choice changes nothing.
    const QByteArray before = Bytes(w->Dc());
    // Returning false is a cancelled choice. The byte comparison covers the entire price, so even
    // a partial assignment would show.
    w->ChooseNorm = [](const TNorms &, TNorms &) { return false; };
    w->e_NormaButtonClick();
    EXPECT_EQ(Bytes(w->Dc()), before);
}

TEST_F(DogovorPriceWindow, CancelKeepsTheProjectsContractPriceApplyHandsTheCopyOver)
{
    // Both runs make the same edits and differ only in the closing command, so any difference in
    // the project comes from that command.
    for (const bool apply : {false, true}) {
        auto p = MakeProject();
        // The two flags and the document state are cleared first. After applying, both flags must
        // be set and the state must be 2, and after cancelling all three must still be as set
        // here.
        p->ModifyDCena = false;
        p->ModifyProp = false;
        p->StateDoc = 0;
        const QByteArray before = Bytes(p->GetDogovorCena());
        // The result starts as the opposite of the expected one, so the check fails if the call
        // does not set it.
        bool result = !apply;
        WithModal([&] { result = fmDogovorPriceDLG(nullptr, *p, vzNone, 0); },
                  [&](QWidget *dialog) {
                      auto *w = static_cast<TfmDogovorPrice *>(dialog);
                      w->ParamsPage()->chboxPrintCalc->setChecked(false);
                      w->ParamsPage()->edYearDC->setText(QStringLiteral("2026"));
                      // Text set from code emits no editingFinished, so the leaving of the print
                      // fields is called directly to bring the year into the copy.
                      w->PrintFieldsLeft();
                      w->Action(apply ? "actApply" : "actCancel")->trigger();
                  });
        EXPECT_EQ(result, apply);
        EXPECT_EQ(p->ModifyDCena, apply);
        EXPECT_EQ(p->ModifyProp, apply);
        EXPECT_EQ(p->StateDoc == 2, apply);
        if (!apply) {
            EXPECT_EQ(Bytes(p->GetDogovorCena()), before);
        } else {
            EXPECT_FALSE(p->GetDogovorCena().GetIsPrintDCCalc());
            EXPECT_EQ(p->GetDogovorCena().PrintYearDC, QStringLiteral("2026"));
        }
    }
}

TEST_F(DogovorPriceWindow, PrintingShowsTheEditsAndLeavesTheProjectsPrice)
{
    auto p = MakeProject();
    SetManualKoef(p->GetDogovorCena(), vzProj, 1.2);
    const QByteArray before = Bytes(p->GetDogovorCena());
    double printed = 0;
    TCollSmetaDocument *printedProject = nullptr;
    // The slot is filled before the window opens, and the print command must then be enabled. The
    // function only records what it is handed: the project itself and the price to print.
    ContractSlots().PrintDogovorPrice = [&](QWidget *, TCollSmetaDocument &project, const TNalog *,
                                            const TDogovorCena &dc) {
        printedProject = &project;
        printed = dc.FSummaDC_wo_Nalogs;
    };
    auto w = Open(*p);
    EXPECT_TRUE(w->Action("actPrint")->isEnabled());
    w->ParamsPage()->chboxPrintCalc->setChecked(false);
    w->Action("actPrint")->trigger();
    EXPECT_EQ(printedProject, p.get());
    // Without coefficients the sum is 1000 + 500 + 300 = 1800. Had the project's price been
    // printed instead, its design coefficient of 1.2 would have given 2000.
    EXPECT_DOUBLE_EQ(printed, 1800) << "the unapplied edit is printed";
    EXPECT_EQ(Bytes(p->GetDogovorCena()), before);

    // Without the report window the command is off and says why.
    ContractSlots() = TContractSlots();
    // The slots were replaced by empty ones, so a window opened now has nothing to print with. The
    // fresh set also drops the function that refers to this test's local variables.
    auto off = Open(*p);
    EXPECT_FALSE(off->Action("actPrint")->isEnabled());
    EXPECT_FALSE(off->Action("actPrint")->toolTip().isEmpty());
}

// The manual coefficient of each kind: its switch opens the field, a typed
// number is taken on leaving and anything else refused; switched off, the
// field closes on the calculated coefficient.
TEST_F(DogovorPriceWindow, TheManualCoefficientOfEachKind)
{
    auto p = MakeProject();
    auto w = Open(*p);
    const struct {
        TVidZatrat Kind;
        const char *Field, *Switch;
    } kinds[] = {
        {vzProj, "st_ProjKoef", "chKoefByUserProj"},
        {vzIzisk, "st_IziskKoef", "chKoefByUserIzisk"},
        {vzEngGeo, "st_GeoKoef", "chKoefByUserGeo"},
    };
    // The three kinds run one after another in the same window. Each pass ends with its switch
    // off, which leaves the window ready for the next.
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.Field);
        QLineEdit *field = Field(*w, k.Field);
        auto *manual = FindByName<QCheckBox>(w.get(), QLatin1String(k.Switch));
        ASSERT_NE(field, nullptr);
        ASSERT_NE(manual, nullptr);
        // The calculated coefficient is read before the switch is touched, because the field must
        // return to exactly this value at the end of the pass.
        const double calculated = w->Dc().GetKoeffByVidzat(k.Kind);
        EXPECT_TRUE(field->isReadOnly());
        manual->setChecked(true);
        EXPECT_TRUE(w->Dc().GetCheckKoefByUser(k.Kind));
        EXPECT_FALSE(field->isReadOnly());
        // The typed coefficient is stored in the contract norm's cost structure, in the entry for
        // this kind of costs. The pointer is used across both edits, so the entry has to stay in
        // place while the window recalculates.
        TCollStructSmtCost *table = w->Dc().Norma2.NaborStru.GetItemVidZatrat(k.Kind);
        ASSERT_NE(table, nullptr);
        field->setText(QStringLiteral("abc"));
        w->KoefFieldLeft(k.Kind);
        // This only rules out that 1.25 was there already, so the equality below must come from
        // the second edit. The call is not wrapped for a modal box, so unlike the wage fields the
        // refusal has to come without one.
        EXPECT_NE(table->KoefByUser, 1.25);
        field->setText(QStringLiteral("1,25"));
        w->KoefFieldLeft(k.Kind);
        EXPECT_DOUBLE_EQ(table->KoefByUser, 1.25);

        manual->setChecked(false);
        EXPECT_FALSE(w->Dc().GetCheckKoefByUser(k.Kind));
        EXPECT_TRUE(field->isReadOnly());
        // The field shows at least two and at most five decimals, so the remembered number is
        // formatted the same way before comparing.
        EXPECT_EQ(field->text(), FormatFloat(QStringLiteral("##0.00###"), calculated));
    }
}

TEST(DogovorNalogFits, TheTaxTypeFitsUnlessTheSingleContributionIsThere)
{
    TCollNalog nalogs;
    // The two norms differ only in their set of contributions: the first gets one with the single
    // contribution, the second one without it. The fatal checks below confirm this, since the
    // whole table rests on it.
    TNorms single(5), older(5);
    single.PayPF.Init(10);
    older.PayPF.Init(1);
    ASSERT_GE(single.PayPF.GetIndexByGuid(SingleContributionGuid), 0);
    ASSERT_LT(older.PayPF.GetIndexByGuid(SingleContributionGuid), 0);
    const int active = nalogs.GetActiveIndex();
    ASSERT_GE(active, 0);
    // With the single contribution every type from 0 to 9 fits. Without it only 1, 4, 5, 6, 8 and
    // 9 do, so 0, 2, 3 and 7 are refused.
    for (int type = 0; type <= 9; ++type) {
        nalogs.GetItem(active)->TypeNalog = uint8_t(type);
        const bool fits = type == 1 || type == 4 || type == 5 || type == 6 || type == 8 || type == 9;
        EXPECT_TRUE(DogovorNalogFits(nalogs, single)) << type;
        EXPECT_EQ(DogovorNalogFits(nalogs, older), fits) << type;
    }
    // With no active tax system the older norm cannot fit, but the one with the single
    // contribution still does, so its answer does not depend on the tax system at all.
    nalogs.SetCurrentIndex(-1);
    EXPECT_FALSE(DogovorNalogFits(nalogs, older)) << "no tax system";
    EXPECT_TRUE(DogovorNalogFits(nalogs, single));
}

TEST_F(DogovorPriceWindow, TheWarningFollowsTheTaxSystem)
{
    auto p = MakeProject();
    // Both halves of the conflict are needed for the warning: contributions without the single
    // one, and tax type 2, which does not fit them.
    p->GetDogovorCena().Norma2.PayPF.Init(1);
    p->Nalogs->GetItem(p->Nalogs->GetActiveIndex())->TypeNalog = 2;
    auto w = Open(*p);
    EXPECT_TRUE(w->ParamsPage()->lbNalogWarning->isVisible());
    EXPECT_EQ(w->ParamsPage()->lbNalogWarning->text(), QStringLiteral("Выбрана некорректная система налогооблажения"));
    p->Nalogs->GetItem(p->Nalogs->GetActiveIndex())->TypeNalog = 1;
    // The tax type was changed on the project behind the window's back, so the norms are loaded
    // again to make the warning follow.
    w->LoadNorms();
    EXPECT_FALSE(w->ParamsPage()->lbNalogWarning->isVisible());
}

// ---------------------------------------------------------------------------
// Templates

class DogovorTemplates : public ContractTest {
protected:
    QString Path(const QString &name) const { return Dir.filePath(name); }

    // A file of the mask with the template header and the body.
    QString Write(const QString &name, uint16_t mask, const QByteArray &body)
    {
        // The mask and the body are written as given, without checking that they belong together,
        // so tests can build files that the window itself would not save.
        SaveTemplateFile(Path(name), mask, QStringLiteral("шаблон"), body);
        return Path(name);
    }

    // A plain contract price with the project's norms and some values of
    // its own.
    static std::unique_ptr<TDogovorCena> Sample(double normTime, const QString &year)
    {
        // The norms come from the shared collection and the two values are set last, on top of the
        // project parameters. Two samples made with the same arguments must have equal bytes, as
        // the structure case below compares a loaded copy with a fresh one.
        auto dc = std::make_unique<TDogovorCena>();
        TDogovorCenaProjectParams params;
        params.DigCount = 2;
        params.NormsProj = CollNORMS();
        params.NormsIndex = 5;
        SetProjectParamDogovorCena(*dc, params);
        dc->NormTime = normTime;
        dc->PrintYearDC = year;
        return dc;
    }

    // The directory and its files are removed with the fixture, so every test starts with an empty
    // one.
    QTemporaryDir Dir;
};

TEST_F(DogovorTemplates, NamesGetTheExtensionUnlessTheyHoldItAnywhere)
{
    // The search for the extension is case sensitive and not bound to the end: "b.tmpl.x" is kept
    // as it is, while "d.TMPL" does not count and becomes "d.TMPL.tmpl".
    const struct {
        const char *chosen;
        const char *written;
    } cases[] = {{"a", "a.tmpl"}, {"b.tmpl.x", "b.tmpl.x"}, {"c.tmpl", "c.tmpl"}, {"d.TMPL", "d.TMPL.tmpl"}};
    auto dc = Sample(160, QStringLiteral("2025"));
    for (const auto &c : cases) {
        const QString written = SaveDogovorTemplate(Path(QLatin1String(c.chosen)), true, *dc);
        EXPECT_EQ(written, Path(QLatin1String(c.written))) << c.chosen;
        EXPECT_TRUE(QFile::exists(written)) << c.chosen;
    }
}

// The bit tests choose what a file replaces; whatever else a file holds,
// the working copy stays exactly as it was.
TEST_F(DogovorTemplates, TheMaskChoosesWhatIsReplacedAndABrokenFileChangesNothing)
{
    // The source differs from the target in working time, year and the design coefficient 1.77, so
    // the bytes tell which parts were replaced.
    auto source = Sample(150, QStringLiteral("2031"));
    TCollStructSmtCost *table = source->Norma2.NaborStru.GetItemVidZatrat(vzProj);
    ASSERT_NE(table, nullptr);
    table->CheckKoefByUser = true;
    table->KoefByUser = 1.77;
    TMemoryStream whole, structure;
    source->SaveToStream(whole);
    source->Norma2.NaborStru.SaveToStream(structure);

    struct TCase {
        const char *name;
        uint16_t mask;
        QByteArray body;
        TDogovorTemplateKind kind;
        const char *message;
    };
    // Both accepted masks contain 0x0300, and 0x0101 and 0x0201, which hold just one of its bits,
    // are refused. The low bits then choose: 1 for the whole price, 2 for the structure, and with
    // both set (0x0303) the whole price wins.
    const TCase cases[] = {
        {"whole", 0x0301, whole.Bytes(), TDogovorTemplateKind::DogovorCena, nullptr},
        {"both bits", 0x0303, whole.Bytes(), TDogovorTemplateKind::DogovorCena, nullptr},
        {"structure", 0x0302, structure.Bytes(), TDogovorTemplateKind::Structure, nullptr},
        {"taxes", 0x0101, whole.Bytes(), TDogovorTemplateKind::None, "не является шаблоном"},
        {"estimate", 0x0201, whole.Bytes(), TDogovorTemplateKind::None, "не является шаблоном"},
        {"cut", 0x0301, whole.Bytes().left(whole.Bytes().size() / 2), TDogovorTemplateKind::None, "поврежден"},
        {"cut structure", 0x0302, structure.Bytes().left(40), TDogovorTemplateKind::None, "поврежден"},
        {"no body", 0x0301, QByteArray(), TDogovorTemplateKind::None, "поврежден"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto dc = Sample(170, QStringLiteral("2020"));
        const QByteArray before = Bytes(*dc);
        const QString file = Write(QLatin1String(c.name), c.mask, c.body);
        if (c.message) {
            // The exception is caught by hand because its message is checked too: a wrong kind of
            // file and a damaged one must be told apart.
            try {
                LoadDogovorTemplate(file, *dc);
                ADD_FAILURE() << "loaded";
            } catch (const ETemplateFile &e) {
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
            }
            // A body cut in half fails in the middle of reading, so this holds only if nothing is
            // left half written in the copy after a failure.
            EXPECT_EQ(Bytes(*dc), before);
            continue;
        }
        EXPECT_EQ(LoadDogovorTemplate(file, *dc), c.kind);
        if (c.kind == TDogovorTemplateKind::DogovorCena) {
            EXPECT_EQ(Bytes(*dc), whole.Bytes());
        } else {
            // Only the cost structure of the contract's norm.
            auto expected = Sample(170, QStringLiteral("2020"));
            // The expected price is a fresh sample that receives just the structure through a
            // stream, as the file does. The year 2020 and the time 170 of the target must
            // therefore survive.
            AssignThroughStream(expected->Norma2.NaborStru, source->Norma2.NaborStru);
            EXPECT_EQ(Bytes(*dc), Bytes(*expected));
            EXPECT_DOUBLE_EQ(dc->Norma2.NaborStru.GetItemVidZatrat(vzProj)->KoefByUser, 1.77);
        }
    }
    // A file shorter than its header.
    QFile tiny(Path(QStringLiteral("tiny.tmpl")));
    ASSERT_TRUE(tiny.open(QIODevice::WriteOnly));
    tiny.write("\x01", 1);
    // Closing writes the single byte out to disk before the loader opens the same file by name.
    tiny.close();
    auto dc = Sample(170, QStringLiteral("2020"));
    EXPECT_THROW(LoadDogovorTemplate(tiny.fileName(), *dc), ETemplateFile);
}

// The window asks which template to write, writes it and reads it back.
TEST_F(DogovorTemplates, TheWindowSavesEitherKindAndLoadsItBack)
{
    auto p = MakeProject();
    TfmDogovorPrice w(nullptr, 0, vzNone, *p);
    w.show();
    int asked = 0;
    // The function replaces the file dialog and records the filter: 1 for the price, 2 for the
    // structure, -1 for loading. Saving returns names without an extension, so the files read
    // below also prove that it was added.
    w.AskTemplateFile = [&](bool save, int filter) {
        asked = save ? filter : -1;
        return Path(save ? (filter == 1 ? QStringLiteral("price") : QStringLiteral("structure"))
                         : QStringLiteral("price.tmpl"));
    };
    for (const int answer : {IDYES, IDNO}) {
        QStringList texts;
        WithModal([&] { w.SaveTemplateClick(); },
                  [&](QWidget *box) {
                      texts << BoxText(box);
                      // The handler for the success message must be in place before the question
                      // is answered, because the answer lets the save go on and open that second
                      // box.
                      WhenNextModalShows(box, [&](QWidget *info) {
                          texts << BoxText(info);
                          Answer(info, IDOK);
                      });
                      Answer(box, answer);
                  });
        EXPECT_EQ(asked, answer == IDYES ? 1 : 2);
        // A fatal check, since the next line reads the second text and would run past the end if
        // the success message had not appeared.
        ASSERT_EQ(texts.size(), 2);
        EXPECT_TRUE(texts[1].contains(answer == IDYES ? QStringLiteral("Шаблон договорной цены успешно сохранен.")
                                                      : QStringLiteral("Шаблон структуры договорной цены")));
    }
    TTemplateFile price, structure;
    LoadTemplateFile(Path(QStringLiteral("price.tmpl")), price);
    LoadTemplateFile(Path(QStringLiteral("structure.tmpl")), structure);
    EXPECT_EQ(price.Mask, 0x0301);
    EXPECT_EQ(structure.Mask, 0x0302);

    // Read back after an edit: the edit is gone, the copy recalculated.
    const QByteArray saved = Bytes(w.Dc());
    w.ParamsPage()->edYearDC->setText(QStringLiteral("1999"));
    w.PrintFieldsLeft();
    w.LoadTemplateClick();
    // The year typed after saving was 1999, so seeing the default again shows that the file
    // replaced the edit. The line after it compares only the length of the bytes, not their
    // content.
    EXPECT_EQ(w.Dc().PrintYearDC, DogovorCenaPrintYearDefault);
    EXPECT_EQ(Bytes(w.Dc()).size(), saved.size());

    // A file of another kind: the message, the copy as it was.
    w.AskTemplateFile = [&](bool, int) { return Write(QStringLiteral("other.tmpl"), 0x0101, QByteArray("x")); };
    const QByteArray kept = Bytes(w.Dc());
    QString text;
    // The loader reports a wrong kind of file by an exception, as the test above shows. In the
    // window it must end as a message, with the copy unchanged.
    WithModal([&] { w.LoadTemplateClick(); },
              [&](QWidget *box) {
                  text = BoxText(box);
                  Answer(box, IDOK);
              });
    EXPECT_EQ(text, QStringLiteral("Данный файл не является шаблоном договорной цены!"));
    EXPECT_EQ(Bytes(w.Dc()), kept);
}

// ---------------------------------------------------------------------------
// The norm choice

class ChooseNorm : public ContractTest {
protected:
    // Three norms, the first and the last of the same GUID.
    void SetUp() override
    {
        ContractTest::SetUp();
        // The list holds norms 1, 2 and 1 of the shared collection, so positions 0 and 2 have the
        // same GUID and a search by GUID has two candidates.
        for (int i : {1, 2, 1}) {
            auto n = std::make_unique<TNorms>(0);
            n->AssignFrom(*CollNORMS()->GetItem(i));
            // The count is read before the norm is added, so the bases are numbered 0, 1 and 2 and
            // tell even the two equal norms apart.
            n->DiscrZP[0] = QStringLiteral("основание %1").arg(List.Count());
            n->DiscrZP[1] = n->DiscrZP[0];
            List.Add(std::move(n));
        }
        // The norm in use matches by GUID but has its own working time, 123, and no basis. This
        // shows which fields the dialog keeps from it and which it fills from the list.
        InUse.AssignFrom(*List.GetItem(0));
        InUse.NormTime = 123;
        InUse.DiscrZP[0].clear();
        InUse.DiscrZP[1].clear();
    }

    TCollNorms List;
    TNorms InUse{0};
};

TEST_F(ChooseNorm, TheLastMatchIsFocusedWithTheValuesInUse)
{
    TfmChooseNorm dlg(nullptr);
    dlg.LoadNorms(InUse, List, 0);
    ASSERT_EQ(dlg.Norms()->topLevelItemCount(), 3);
    // Positions 0 and 2 both match, and the later one must win.
    EXPECT_EQ(dlg.Norms()->indexOfTopLevelItem(dlg.Norms()->currentItem()), 2);
    dlg.ApplyClick();
    ASSERT_NE(dlg.FNorma, nullptr);
    EXPECT_DOUBLE_EQ(dlg.FNorma->NormTime, 123) << "the values in use";
    EXPECT_EQ(dlg.FNorma->DiscrZP[0], QStringLiteral("основание 2")) << "the list's basis where the copy has none";
    EXPECT_EQ(dlg.FNorma->DiscrZP[1], QStringLiteral("основание 2"));
    // The dialog gave back 123 for this norm, yet the list entry must keep its original time, so
    // the values in use may not be written into the caller's list.
    EXPECT_DOUBLE_EQ(List.GetItem(2)->NormTime, CollNORMS()->GetItem(1)->NormTime) << "the caller's list untouched";

    // The basis of the focused norm in its four groups.
    const QListWidget *info = dlg.Info();
    QStringList lines;
    for (int i = 0; i < info->count(); ++i)
        lines << info->item(i)->text();
    EXPECT_TRUE(lines.contains(QStringLiteral("Параметры ЗП")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Норма продолжительности рабочего времени")));
    EXPECT_EQ(lines.last(), QStringLiteral("основание 2"));
}

TEST_F(ChooseNorm, WithoutAMatchTheLastIsFocusedAndAChildGivesItsParentsNorm)
{
    TfmChooseNorm dlg(nullptr);
    TNorms other(0);
    // No norm in the list has this GUID, so the focus must fall back to the last position instead
    // of staying empty.
    other.GUID = QStringLiteral("NONE");
    dlg.LoadNorms(other, List, 0);
    EXPECT_EQ(dlg.Norms()->indexOfTopLevelItem(dlg.Norms()->currentItem()), 2);

    // The new node is owned by its parent in the tree and carries no norm of its own. Applying
    // must climb to position 1, which was made from norm 2 of the shared collection.
    auto *child = new QTreeWidgetItem(dlg.Norms()->topLevelItem(1), {QStringLiteral("строка")});
    dlg.Norms()->setCurrentItem(child);
    dlg.ApplyClick();
    ASSERT_NE(dlg.FNorma, nullptr);
    EXPECT_EQ(dlg.FNorma->GUID, CollNORMS()->GetItem(2)->GUID);

    // A node that carries no norm gives none.
    auto *bare = new QTreeWidgetItem(dlg.Norms(), {QStringLiteral("пусто")});
    dlg.Norms()->setCurrentItem(bare);
    dlg.ApplyClick();
    // The norm from the previous apply must be cleared, not kept. The apply flag is still set in
    // this case, so a caller has to check the norm pointer as well as the flag.
    EXPECT_EQ(dlg.FNorma, nullptr);
    EXPECT_TRUE(dlg.apply);
}

} // namespace
