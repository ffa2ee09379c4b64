// The cost of a standard rate line: stage multipliers, the base price of
// every interpolation mode by book, the corrections by calculation type,
// coefficients, the order of rounding and the unit divisor, the sums it
// leaves, and what it does with a cost the method cannot compute.

#include "RascenkaBaseTestSupport.h"

#include "UClassRascAnalytic.h"
#include "Util.h"

#include <functional>

namespace {

class RascenkaBaseCalcTest : public StandardLineTest {};

// Stage coefficients all different from 1 and from each other.
void SetStageCoefficients(TRascenkaBase &line)
{
    line.k1 = 1.2;
    line.k2 = 0.9;
    line.k3 = 0.5;
    line.k4 = 0.8;
    line.k5 = 0.6;
    line.k6 = 0.45;
    line.k7 = 0.5;
    line.kPredP = 0.7;
}

TEST_F(RascenkaBaseCalcTest, StageMultiplierByStageCode)
{
    struct Case {
        int stage;
        double s;
    };
    const Case cases[] = {{0, 0.8},  {1, 0.9}, {2, 1.2}, {3, 1},  {4, 0.6}, {5, 0.72},
                          {6, 0.54}, {7, 1.4}, {8, 1},   {9, 1}, {10, 0.7}, {11, 1}};
    for (const Case &c : cases) {
        auto line = MakeRate(100, 2, 10);
        SetStageCoefficients(*line);
        EXPECT_DOUBLE_EQ(line->MulKoeff(c.stage), c.s) << "stage " << c.stage;
        EXPECT_DOUBLE_EQ(Calc(*line, c.stage), RoundF(2, 120 * c.s)) << "stage " << c.stage;
    }
    // Survey works take no multiplier for working documentation without a
    // design stage.
    auto survey = MakeRate(100, 2, 10, QStringLiteral("И1-1-1"));
    SetStageCoefficients(*survey);
    survey->SetVidZatrat(vzIzisk);
    EXPECT_DOUBLE_EQ(survey->MulKoeff(7), 1);
}

// One case of the base price: the line's setup and the cost expected.
struct PriceCase {
    const char *name;
    std::function<void(TRascenkaBase &)> setup;
    double expected;
    TRascCalcFault fault = rcfNone;
};

TEST_F(RascenkaBaseCalcTest, BasePriceByModeAndBook)
{
    // A 100, B 2, X 10 in book П1 unless the case says otherwise; an
    // additive correction of 5 where the mode adds it.
    const auto book = [](const char *code) { return [code](TRascenkaBase &l) { l.FObosnov = QString::fromUtf8(code); }; };
    const auto padd = [](TRascenkaBase &l) { AddPopr(l, 3, 5); };
    const PriceCase cases[] = {
        {"mode 0", [](TRascenkaBase &) {}, 120},
        {"mode 0 with additions", padd, 125},
        {"mode 1", [](TRascenkaBase &l) { Mode(l, 1, 40); }, 144},
        {"mode 1 with additions", [&](TRascenkaBase &l) { Mode(l, 1, 40); padd(l); }, 149},
        {"mode 1 П9 below half the bound", [&](TRascenkaBase &l) { book("П9-1-1")(l); Mode(l, 1, 40); }, 156},
        {"mode 1 П5 below half the bound", [&](TRascenkaBase &l) { book("П5-1-1")(l); Mode(l, 1, 40); }, 122.4},
        {"mode 1 П5 at half the bound",
         [&](TRascenkaBase &l) { book("П5-1-1")(l); Mode(l, 1, 40); l.FObem = 20; }, 156},
        {"mode 2", [](TRascenkaBase &l) { Mode(l, 2, 0, 5); }, 116},
        {"mode 2 with additions", [&](TRascenkaBase &l) { Mode(l, 2, 0, 5); padd(l); }, 121},
        {"mode 3 never adds", [&](TRascenkaBase &l) { Mode(l, 3); padd(l); }, 120},
        {"mode 4 inside", [](TRascenkaBase &l) { SecondRate(l, 150, 10, 20); l.FObem = 15; }, 125},
        {"mode 4 below", [](TRascenkaBase &l) { SecondRate(l, 150, 10, 20); l.FObem = 5; }, 75},
        {"mode 4 above", [](TRascenkaBase &l) { SecondRate(l, 150, 10, 20); l.FObem = 25; }, 175},
        {"mode 4 П6 below", [&](TRascenkaBase &l) { book("П6-1-1")(l); SecondRate(l, 150, 10, 20); l.FObem = 5; }, 65},
        {"mode 4 П6 above", [&](TRascenkaBase &l) { book("П6-1-1")(l); SecondRate(l, 150, 10, 20); l.FObem = 25; }, 165},
        {"mode 4 with additions", [&](TRascenkaBase &l) { SecondRate(l, 150, 10, 20); l.FObem = 15; padd(l); }, 130},
        {"П46 mode 0 without additions", [&](TRascenkaBase &l) { book("П46-1-1")(l); padd(l); }, 120},
        {"П46 mode 1", [&](TRascenkaBase &l) { book("П46-1-1")(l); Mode(l, 1, 20); padd(l); }, 70},
        {"П46 mode 2", [&](TRascenkaBase &l) { book("П46-1-1")(l); Mode(l, 2, 0, 5); padd(l); }, 160},
        {"П46 mode 3", [&](TRascenkaBase &l) { book("П46-1-1")(l); Mode(l, 3); }, 120},
    };
    for (const PriceCase &c : cases) {
        auto line = MakeRate(100, 2, 10);
        c.setup(*line);
        EXPECT_DOUBLE_EQ(Calc(*line), c.expected) << c.name;
        EXPECT_EQ(line->CalcFault(), rcfNone) << c.name;
    }
    auto ax = MakeRate(12, 0, 10, QStringLiteral("П1-1-1"), tpBaseAx);
    AddPopr(*ax, 3, 3);
    EXPECT_DOUBLE_EQ(Calc(*ax), 150); // (A + Padd) * X
}

TEST_F(RascenkaBaseCalcTest, CostTheMethodCannotComputeIsZeroWithAWarningAndDoesNotCompound)
{
    const auto p46 = [](TRascenkaBase &l) { l.FObosnov = QStringLiteral("П46-1-1"); };
    const PriceCase cases[] = {
        {"П46 mode 1 without a lower bound", [&](TRascenkaBase &l) { p46(l); Mode(l, 1, 0); }, 0, rcfNoLowerBound},
        {"П46 mode 2 without an upper bound", [&](TRascenkaBase &l) { p46(l); Mode(l, 2, 0, -1); }, 0, rcfNoUpperBound},
        {"П46 mode 4", [&](TRascenkaBase &l) { p46(l); SecondRate(l, 150, 10, 20); }, 0, rcfModeNotInBook},
        {"second rate with the same bound", [](TRascenkaBase &l) { SecondRate(l, 150, 10, 10); }, 0,
         rcfSameUpperBounds},
        {"unknown mode", [](TRascenkaBase &l) { l.Interpol = 7; }, 0, rcfUnknownMode},
    };
    for (const PriceCase &c : cases) {
        auto line = MakeRate(100, 2, 10);
        AddPopr(*line, 3, 5); // additions would be added after the base price
        AddPopr(*line, 11, 0.3);
        line->FSumma = 999; // a previous calculation
        line->FSummaWOProcents = 999;
        c.setup(*line);
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(Calc(*line), 0) << c.name << " run " << run;
            EXPECT_EQ(line->FSumma, 0) << c.name;
            EXPECT_EQ(line->FSummaWOProcents, 0) << c.name;
            EXPECT_EQ(line->FSums[vzProj], 0) << c.name;
            EXPECT_EQ(line->FSumsRub[vzProj], 0) << c.name;
            EXPECT_EQ(line->CalcFault(), c.fault) << c.name;
        }
        EXPECT_TRUE(
            line->GetProbleList(0).startsWith(QStringLiteral("<html><body>Стоимость расценки не может быть рассчитана: ")))
            << c.name;
        EXPECT_TRUE(line->GetProbleList(1).contains(QStringLiteral("Вартість прийнята рівною 0."))) << c.name;
        // Mended data prices the line again, and the warning goes.
        line->Interpol = tpInterpolNone;
        line->FObosnov = QStringLiteral("П1-1-1");
        line->FB = 2;
        EXPECT_GT(Calc(*line), 0) << c.name;
        EXPECT_EQ(line->CalcFault(), rcfNone) << c.name;
        EXPECT_FALSE(line->GetProbleList(0).contains(QStringLiteral("не может быть рассчитана"))) << c.name;
    }
}

TEST_F(RascenkaBaseCalcTest, CorrectionsByCalculationType)
{
    // A 100, B 2, X 10: base price 120.
    const PriceCase cases[] = {
        {"0 multiplies C", [](TRascenkaBase &l) { AddPopr(l, 0, 1.1); }, 132},
        {"1, 2, 9 and 20 multiply C",
         [](TRascenkaBase &l) {
             for (int type : {1, 2, 9, 20})
                 AddPopr(l, type, 1.1);
         },
         RoundF(2, 120 * 1.1 * 1.1 * 1.1 * 1.1)},
        {"3 adds to the base price", [](TRascenkaBase &l) { AddPopr(l, 3, 5); }, 125},
        {"4 below 1 multiplies C", [](TRascenkaBase &l) { AddPopr(l, 4, 0.9); }, 108},
        {"4 above 1 adds its excess to dPlus", [](TRascenkaBase &l) { AddPopr(l, 4, 1.2); AddPopr(l, 4, 1.3); }, 180},
        {"4 of book СОУ3 always adds", [](TRascenkaBase &l) { AddPopr(l, 4, 0.9, QStringLiteral("СОУ3-1-1")); }, 108},
        {"8 adds to 1", [](TRascenkaBase &l) { AddPopr(l, 8, 0.1); AddPopr(l, 8, 0.2); }, 156},
        {"10 is a factor by its sum", [](TRascenkaBase &l) { AddPopr(l, 10, 0.7); AddPopr(l, 10, 0.8); }, 180},
        {"12 adds to B", [](TRascenkaBase &l) { AddPopr(l, 12, 1); }, 130},
        {"13 multiplies B", [](TRascenkaBase &l) { AddPopr(l, 13, 1.5); }, 130},
        {"12 and 13 together", [](TRascenkaBase &l) { AddPopr(l, 12, 1); AddPopr(l, 13, 1.5); }, 145},
        {"14 adds half", [](TRascenkaBase &l) { AddPopr(l, 14, 0.4); }, 144},
        {"5 and 15 leave a standard line", [](TRascenkaBase &l) { AddPopr(l, 5, 2); AddPopr(l, 15, 3); }, 120},
        {"a switched-off correction", [](TRascenkaBase &l) { AddPopr(l, 0, 2).IsCalculate = false; }, 120},
        {"C rounded to the correction decimals",
         [](TRascenkaBase &l) {
             AddPopr(l, 0, 1.1234);
             l.SetDigCountKoef(2);
         },
         134.4},
    };
    for (const PriceCase &c : cases) {
        auto line = MakeRate(100, 2, 10);
        c.setup(*line);
        EXPECT_DOUBLE_EQ(Calc(*line), c.expected) << c.name;
    }
}

TEST_F(RascenkaBaseCalcTest, B0FormPricesRepeatedUseOfARate)
{
    // Type-11 corrections make KB0; with B 0 and X above 1 the base price
    // is (A + Padd) * ((X - 1) * KB0 + 1).
    auto line = MakeRate(100, 0, 5);
    AddPopr(*line, 11, 0.1);
    AddPopr(*line, 11, 0.2);
    AddPopr(*line, 3, 10);
    EXPECT_TRUE(line->GetIsB0());
    EXPECT_DOUBLE_EQ(line->GetKoefB0(), 0.3);
    EXPECT_DOUBLE_EQ(Calc(*line), 110 * 2.2);

    // One item: not the B0 form; the base price times KB0, plus Padd.
    line->FObem = 1;
    EXPECT_FALSE(line->GetIsB0());
    EXPECT_DOUBLE_EQ(Calc(*line), RoundF(2, 0.3 * 110 + 10));

    // The enabled typical-project coefficient joins KB0 with its value.
    auto typical = MakeRate(100, 0, 5);
    AddKoef(*typical, 0.25, 0, QStringLiteral("21F18B7C-8F3C-4632-B0E2-F8937C37DF7F"));
    EXPECT_DOUBLE_EQ(typical->GetKoefB0(), 0.25);
    EXPECT_DOUBLE_EQ(Calc(*typical), 100 * 2);
}

TEST_F(RascenkaBaseCalcTest, CoefficientsIndexLevelAndBasePrices)
{
    auto line = MakeRate(100, 2, 10);
    AddKoef(*line, 1.5);
    AddKoef(*line, 2, 2000);
    EXPECT_DOUBLE_EQ(Calc(*line), 360);
    EXPECT_DOUBLE_EQ(line->KoefMultAll, 3);
    // In base prices the index coefficient is left out.
    EXPECT_DOUBLE_EQ(line->FSumsRub[vzProj], 180);
    EXPECT_DOUBLE_EQ(line->FSums[vzProj], 360);
    EXPECT_DOUBLE_EQ(line->FSummaWOProcents, 360);

    // A complicating coefficient above 1 adds its excess to the surplus of
    // the type-4 corrections.
    auto hard = MakeRate(100, 2, 10);
    AddPopr(*hard, 4, 1.2);
    AddKoef(*hard, 1.3, 500).KindKoef = 1;
    EXPECT_DOUBLE_EQ(Calc(*hard), 120 * 1.5);
}

TEST_F(RascenkaBaseCalcTest, RoundingOrderCountPercentagesAndConstructiveShare)
{
    struct Case {
        const char *name;
        double a;
        int n;
        double share; // constructive elements, percent; 0: none
        double split; // percentage total; 0: none
        uint8_t unit;
        double f, y, r;
    };
    const Case cases[] = {
        {"plain", 10.009, 1, 0, 0, 0, 10.01, 10.009, 10.01},
        {"constructive share rounds F after it, R before", 10.009, 1, 50, 0, 0, 5.0, 5.0045, 5.01},
        {"count N", 10.009, 2, 0, 0, 0, 20.02, 20.018, 20.02},
        {"percentages change F, not R", 100, 1, 0, 80, 0, 80, 80, 100},
        {"thousands", 1234.567, 1, 0, 0, 1, 1.23457, 1.234567, 1.23},
        {"thousands with N", 1234.567, 3, 0, 0, 1, 3.7037, 3.703701, 3.7},
    };
    for (const Case &c : cases) {
        auto line = MakeRate(c.a, 0, 1);
        line->RascN = c.n;
        line->SetUnitCalc(c.unit);
        if (c.split > 0)
            SetSplit(*line, c.split / 2, c.split / 2);
        if (c.share > 0) {
            TCollConstructiv set;
            auto element = std::make_unique<TConstructivElement>();
            element->SetValue(c.share);
            set.AddItem(std::move(element));
            line->ProjPart->AddItem(set);
        }
        EXPECT_DOUBLE_EQ(Calc(*line), c.f) << c.name;
        EXPECT_NEAR(line->FSumsRub[vzProj], c.y, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(line->FSummaWOProcents, c.r) << c.name;
    }
}

TEST_F(RascenkaBaseCalcTest, SwitchedOffLineZeroesOnlyItsOwnSums)
{
    auto line = MakeRate(100, 2, 10, QStringLiteral("И1-1-1"));
    line->SetVidZatrat(vzIzisk);
    line->SetVidIzisk(viEngGeol);
    EXPECT_DOUBLE_EQ(Calc(*line), 120);
    EXPECT_DOUBLE_EQ(line->FSumsIzsk[viEngGeol], 120);
    line->FSums[vzProj] = 7; // not the line's kind: left alone
    line->FStRaschet = QStringLiteral("kept");
    line->SetIsCalculateToDown(false);
    EXPECT_EQ(Calc(*line), 0);
    EXPECT_EQ(line->FSumma, 0);
    EXPECT_EQ(line->FSums[vzIzisk], 0);
    EXPECT_EQ(line->FSumsIzsk[viEngGeol], 0);
    EXPECT_EQ(line->FSums[vzProj], 7);
    EXPECT_EQ(line->FStRaschet, QStringLiteral("kept"));
}

TEST_F(RascenkaBaseCalcTest, SurveySumsByKindOfSurvey)
{
    struct Case {
        TVidZatrat vz;
        bool expedition;
        bool filled;
    };
    for (const Case &c : {Case{vzIzisk, false, true}, Case{vzEngGeo, false, true}, Case{vzIziskKamer, false, false},
                          Case{vzIziskKamer, true, true}, Case{vzEngGeoKamer, true, true}, Case{vzProj, true, false}}) {
        auto line = MakeRate(100, 2, 10, QStringLiteral("И1-1-1"));
        line->SetVidZatrat(c.vz);
        line->SetVidIzisk(viEngGeodez);
        line->InExpedition = c.expedition;
        Calc(*line);
        EXPECT_DOUBLE_EQ(line->FSumsIzsk[viEngGeodez], c.filled ? 120 : 0) << int(c.vz) << c.expedition;
        EXPECT_DOUBLE_EQ(line->FSumsRubIzsk_Avto[viEngGeodez], c.filled ? 120 : 0) << int(c.vz) << c.expedition;
    }
}

TEST_F(RascenkaBaseCalcTest, BookLIgnoresCountSharesAndPercentFactor)
{
    // Book Л: B is the entered sum of the split, F0 = B * X.
    auto line = MakeRate(0, 0, 2, QStringLiteral("Л1-1-1"));
    SetSplit(*line, 30, 30);
    line->Proc->GetItem(0)->FEnterSum = 40;
    line->Proc->GetItem(1)->FEnterSum = 10;
    line->RascN = 5;
    AddKoef(*line, 1.5);
    AddKoef(*line, 2, 2000);
    line->k4 = 0.8;
    EXPECT_DOUBLE_EQ(Calc(*line, 0), 50 * 2 * 0.8 * 3);
    EXPECT_DOUBLE_EQ(line->FB, 50);
    EXPECT_DOUBLE_EQ(line->FSumsRub[vzProj], 50 * 2 * 0.8 * 1.5);
    EXPECT_DOUBLE_EQ(line->FSummaWOProcents, 50 * 2 * 0.8 * 3);
}

// Book "Л" with corrections: the additive corrections join the base price
// B * X before the stage multiplier and the correction factor.
TEST_F(RascenkaBaseCalcTest, BookLTakesItsCorrections)
{
    auto line = MakeRate(0, 0, 2, QStringLiteral("Л1-1-1"));
    SetSplit(*line, 30, 30);
    line->Proc->GetItem(0)->FEnterSum = 40;
    line->Proc->GetItem(1)->FEnterSum = 10;
    AddPopr(*line, 3, 10);  // additive
    AddPopr(*line, 0, 1.2); // a factor
    line->k4 = 0.8;
    EXPECT_DOUBLE_EQ(Calc(*line, 0), RoundF(2, (10 + 50 * 2) * 0.8 * 1.2));
    EXPECT_DOUBLE_EQ(line->FSumsRub[vzProj], RoundF(2, (10 + 50 * 2) * 0.8 * 1.2));
    EXPECT_DOUBLE_EQ(line->FSummaWOProcents, RoundF(2, (10 + 50 * 2) * 0.8 * 1.2));
}

// Book "ОВОС": B is the entered sum of the split, the percentage factor
// does not apply (the split here adds up to 60 %), and the shares follow
// the entered sums.
TEST_F(RascenkaBaseCalcTest, BookOVOSPricesTheEnteredSumsAndSharesByThem)
{
    auto line = MakeRate(0, 0, 2, QStringLiteral("ОВОС-1-1"));
    SetSplit(*line, 30, 30);
    line->Proc->GetItem(0)->FEnterSum = 300;
    line->Proc->GetItem(1)->FEnterSum = 200;
    EXPECT_DOUBLE_EQ(Calc(*line), 1000);
    EXPECT_DOUBLE_EQ(line->FB, 500);
    EXPECT_DOUBLE_EQ(line->Proc->GetItem(0)->FSummaStatic, 600);
    EXPECT_DOUBLE_EQ(line->Proc->GetItem(1)->FSummaStatic, 400);
}

// The shares by kinds of works are the percentages of the cost before the
// percentage factor: a split of 30 % and 30 % of a base price of 100 gives
// a cost of 60 and shares of 30 each.
TEST_F(RascenkaBaseCalcTest, SharesAreTakenOnTheCostBeforePercentages)
{
    auto line = MakeRate(100, 0, 1);
    SetSplit(*line, 30, 30);
    EXPECT_DOUBLE_EQ(Calc(*line), 60);
    EXPECT_DOUBLE_EQ(line->FSummaWOProcents, 100);
    EXPECT_DOUBLE_EQ(line->Proc->GetItem(0)->FSummaStatic, 30);
    EXPECT_DOUBLE_EQ(line->Proc->GetItem(1)->FSummaStatic, 30);
}

TEST_F(RascenkaBaseCalcTest, AnalyticVariablesCollectTheLines)
{
    auto first = MakeRate(100, 2, 10);
    first->AVars->AddVar(QStringLiteral("СУМ_П"));
    first->AVars->AddVar(QStringLiteral("СУМ_П.Б"));
    first->Num = QStringLiteral("1");
    AddKoef(*first, 2, 2000);
    auto second = MakeRate(10, 0, 1);
    second->AVars->AddVar(QStringLiteral("СУМ_П"));
    second->Num = QStringLiteral("2");

    TCollRascAnalytic vars;
    vars.AddA(std::make_unique<TRascAnalytic>(QStringLiteral("СУМ_П")));
    vars.AddA(std::make_unique<TRascAnalytic>(QStringLiteral("ДРУГОЕ")));
    Parametr cprm;
    first->CalcRasc(cprm, &vars, 0);
    second->CalcRasc(cprm, &vars, 0);
    double market = 0, basis = 0;
    ASSERT_TRUE(cprm.get(QStringLiteral("СУМ_П"), market));
    ASSERT_TRUE(cprm.get(QStringLiteral("СУМ_П.Б"), basis));
    EXPECT_DOUBLE_EQ(market, 250);
    EXPECT_DOUBLE_EQ(basis, 120);
    EXPECT_EQ(vars.GetItemA(0)->FListPositions, QStringList({QStringLiteral("п.1"), QStringLiteral("п.2")}));
    EXPECT_TRUE(vars.GetItemA(1)->FListPositions.isEmpty());
    // The running value reaches the line's own formula variables.
    EXPECT_DOUBLE_EQ(second->CollRaschet1->GetVarByName(QStringLiteral("СУМ_П"))->GetValue(), 250);
}

TEST_F(RascenkaBaseCalcTest, FormulaRateRunsItsScriptAndTakesTheContractFactor)
{
    auto line = MakeRate(3, 0, 4, QStringLiteral("П1-1-1"), tpCalc);
    EXPECT_EQ(line->FFormulaCalc, QStringLiteral("А * Х"));
    AddKoef(*line, 1.5);
    EXPECT_DOUBLE_EQ(Calc(*line), 18);
    EXPECT_EQ(line->FFormulaCalc, QStringLiteral("(А * Х)"));
    // A design rate takes the contract-price coefficient through Кі.
    ASSERT_NE(line->CollRaschet1->GetVarByName(QStringLiteral("Кі")), nullptr);
    EXPECT_EQ(line->CollRaschet1->GetVarByName(QStringLiteral("Кі"))->GetScript(), QStringLiteral("Кі = Кд"));
    // Recalculation does not stack anything.
    EXPECT_DOUBLE_EQ(Calc(*line), 18);

    // A line of no kind of costs goes without it.
    auto plain = MakeRate(3, 0, 4, QStringLiteral("П1-1-1"), tpCalc);
    plain->SetVidZatrat(vzNone);
    EXPECT_DOUBLE_EQ(Calc(*plain), 12);
    EXPECT_EQ(plain->CollRaschet1->GetVarByName(QStringLiteral("Кі")), nullptr);
}

} // namespace
