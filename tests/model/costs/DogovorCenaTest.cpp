#include "CostsTestSupport.h"
#include "DogovorTestSupport.h"
#include "UCostModel.h"

namespace {

class DogovorCenaTest : public DopzatTest {};

// The published sums of the calculation tests: form-2-П sums of kinds 3
// and 5 that must not reach the price, rounding at the third decimal, and
// a part not subject to VAT of kind 3.
TDogovorCenaVars FixedVars(bool dstu)
{
    TDogovorCenaVars v;
    v.Sum2P[vzProj] = 1000.555;
    v.Sum2P[vzIzisk] = 2000.004;
    v.Sum2P[vzEngGeo] = 500.5;
    v.Sum2P[vzIziskKamer] = 7777;
    v.Sum2P[vzProjPlan] = 333;
    v.Sum2PDop[vzProj] = 100;
    v.Sum2PDop[vzIzisk] = 50;
    v.Sum2PDop[vzEngGeo] = 10;
    v.Sum3P[vzProj] = 300;
    v.Sum3P[vzIziskKamer] = 200.005;
    v.Sum3P[vzinspVisual] = 50;
    v.Sum3PDop[vzProj] = 30;
    v.Sum3PDop[vzIziskKamer] = 3;
    v.Sum2PFree[vzProj] = 100;
    v.Sum2PFree[vzIziskKamer] = 40;
    v.Sum3PFree[vzProj] = 10;
    v.Summ3P = 400;
    v.SummaSMR = 5000;
    v.SummaExpert = 600;
    v.SummaObsled = 700;
    v.SummaObsledZP = 200;
    v.SummaObsledDop = 20;
    v.SummaAvto = 80;
    v.Free3P = 5;
    v.FreeSMR = 6;
    v.FreeObsled = 7;
    v.FreeObsledZP = 8;
    v.FreeAvto = 9;
    v.ProjectType = TDogovorCenaVars::ProjectTypeOf(dstu ? 5 : 0);
    return v;
}

// A plain contract price whose structure coefficients are entered by the
// user: design works 1.2, survey 1.1, geodesy 1.3; amounts to 2 decimals.
std::unique_ptr<TDogovorCena> UserKoeffDC()
{
    auto dc = std::make_unique<TDogovorCena>();
    dc->SetTypeDSTU(0);
    dc->Norma2.NaborStru.Init(13, 0);
    for (auto [kind, k] : std::initializer_list<std::pair<TVidZatrat, double>>{{vzProj, 1.2}, {vzIzisk, 1.1}, {vzEngGeo, 1.3}}) {
        dc->SetCheckKoefByUser(kind, true);
        dc->Norma2.NaborStru.GetItemVidZatrat(kind)->KoefByUser = k;
    }
    dc->set_DigCount(2);
    return dc;
}


TEST_F(DogovorCenaTest, CalculationOverEveryCombinationOfCoefficientsAndMethod)
{
    struct Case {
        bool bKoeff, inRasc, dstu;
        double f2[3]; // FSum2pvz of kinds 1, 2, 4
        double sum3P, observe, woNalogs, exclusVat, vat;
    };
    // Coefficients apply only with bKoeff and not inside the rates; under
    // the ДСТУ rules the additional costs join after rounding and the
    // inspection wage takes the design coefficient whenever bKoeff holds.
    const Case cases[] = {
        {false, false, false, {1000.56, 2000.0, 500.5}, 550.01, 0, 10831.07, 185, 2129.21},
        {false, false, true, {1100.56, 2050.0, 510.5}, 583.01, 220, 11244.07, 185, 2211.81},
        {false, true, false, {1000.56, 2000.0, 500.5}, 550.01, 0, 10831.07, 185, 2129.21},
        {false, true, true, {1100.56, 2050.0, 510.5}, 583.01, 220, 11244.07, 185, 2211.81},
        {true, false, false, {1200.67, 2200.0, 650.65}, 630.01, 0, 11461.33, 211, 2250.07},
        {true, false, true, {1300.67, 2250.0, 660.65}, 663.01, 260, 11914.33, 211, 2340.67},
        {true, true, false, {1000.56, 2000.0, 500.5}, 550.01, 0, 10831.07, 185, 2129.21},
        {true, true, true, {1100.56, 2050.0, 510.5}, 583.01, 260, 11284.07, 185, 2219.81},
    };
    const auto variant = TestVatVariant();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "bKoeff " << c.bKoeff << " inRasc " << c.inRasc << " dstu " << c.dstu);
        auto dc = UserKoeffDC();
        Parametr prm;
        FixedVars(c.dstu).Publish(prm);
        const double full = dc->CalculateDC(prm, variant.get(), c.bKoeff, c.inRasc);

        EXPECT_NEAR(dc->FSum2pvz[vzProj], c.f2[0], 1e-9);
        EXPECT_NEAR(dc->FSum2pvz[vzIzisk], c.f2[1], 1e-9);
        EXPECT_NEAR(dc->FSum2pvz[vzEngGeo], c.f2[2], 1e-9);
        for (TVidZatrat k : {vzNone, vzIziskKamer, vzProjPlan, vzEngGeoKamer, vzinspTool})
            EXPECT_EQ(dc->FSum2pvz[k], 0) << int(k);
        EXPECT_NEAR(dc->FSumma2P, c.f2[0] + c.f2[1] + c.f2[2], 1e-9);
        EXPECT_NEAR(dc->FSumma3P, c.sum3P, 1e-9);
        EXPECT_EQ(dc->FSummaSMR, 5000);
        EXPECT_NEAR(dc->FSummaObserve, c.observe, 1e-9);
        EXPECT_NEAR(dc->FSummaDC_wo_Nalogs, c.woNalogs, 1e-9);
        EXPECT_NEAR(dc->FSummaDC_Vsego_woNDS, c.exclusVat, 1e-9);
        EXPECT_NEAR(dc->FSummaDC_NDS, c.vat, 1e-9);
        EXPECT_NEAR(dc->FSummaDC_full, c.woNalogs + c.vat, 1e-9);
        EXPECT_EQ(full, dc->FSummaDC_full);
        // Without TOTAL_PR and RESULT_ the printed total is the price
        // without taxes.
        EXPECT_EQ(dc->FSummaDC_Vsego_Pr, dc->FSummaDC_wo_Nalogs);
        // The tax lines of the last calculation are a copy of the variant's.
        EXPECT_EQ(VarNames(dc->NalogDz()), VarNames(variant->CollDZ));
        EXPECT_NEAR(Var(prm, QStringLiteral("EXCLUS_VAT")), c.exclusVat, 1e-9);
    }
}

TEST_F(DogovorCenaTest, PrintedTotalFallsBackFromTotalPrToResultToThePriceWithoutTaxes)
{
    struct Case {
        double result, totalPr; // values the lines give RESULT_ and TOTAL_PR; -1: no such line
        double expected;        // -1: the price without taxes
    };
    const Case cases[] = {
        {-1, -1, -1},
        {777, -1, 777},
        {777, 555, 555},
        {0, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "RESULT_ " << c.result << " TOTAL_PR " << c.totalPr);
        TNalog variant;
        for (auto [name, value] : {std::pair{"RESULT_", c.result}, std::pair{"TOTAL_PR", c.totalPr}})
            if (value >= 0)
                variant.CollDZ.Add(Line(QString::fromUtf8(name), QString::fromUtf8(name) + QStringLiteral(" = ") +
                                                                     QString::number(value)));
        TDogovorCena dc;
        dc.set_DigCount(2);
        Parametr prm;
        FixedVars(false).Publish(prm);
        dc.CalculateDC(prm, &variant, true, false);
        EXPECT_EQ(dc.FSummaDC_Vsego_Pr, c.expected < 0 ? dc.FSummaDC_wo_Nalogs : c.expected);
        // Without coefficients of its own the plain price is 1 for every kind.
        EXPECT_NEAR(dc.FSummaDC_wo_Nalogs, 10831.07, 1e-9);
    }

    // Without a variant no lines are evaluated.
    TDogovorCena dc;
    dc.FNalog.Add(Line(QStringLiteral("X"), QStringLiteral("X = 1")));
    Parametr prm;
    prm.add(QStringLiteral("СУММА_СМР"), false, 100);
    EXPECT_EQ(dc.CalculateDC(prm, nullptr, true, false), 100);
    EXPECT_EQ(dc.NalogDz().GetCount(), 0);
}

TEST_F(DogovorCenaTest, CoefficientOfAKindComesFromTheStructureOfTheChosenYear)
{
    auto dc = UserKoeffDC();
    EXPECT_EQ(dc->GetKoeffByVidzat(vzNone), dc->GetKoeffByVidzat(vzProj));
    EXPECT_EQ(dc->GetKoeffByVidzat(vzProj), 1.2);
    EXPECT_EQ(dc->GetKoeffByVidzat(vzIziskKamer), 1.1);
    EXPECT_EQ(dc->GetKoeffByVidzat(vzEngGeoKamer), 1.3);
    EXPECT_EQ(dc->GetKoeffByVidzat(vzinspVisual), 1);
    EXPECT_EQ(dc->GetKoeffByVidzat(vzinspTool), 1);
    EXPECT_TRUE(dc->GetCheckKoefByUser(vzProjPlan));
    EXPECT_FALSE(dc->GetCheckKoefByUser(vzNone)); // no table serves the empty kind

    // The user's coefficient wins over the computation.
    dc->CalculateNorms(0, QString(), 0);
    EXPECT_EQ(dc->GetKoeffByVidzat(vzIzisk), 1.1);
    dc->SetCheckKoefByUser(vzIzisk, false);
    EXPECT_FALSE(dc->GetCheckKoefByUser(vzIziskKamer));
    EXPECT_NE(dc->GetKoeffByVidzat(vzIzisk), 1.1);

    dc->SetIsPrintDCCalc(false);
    for (int k = 0; k < VidZatratCount; ++k)
        EXPECT_EQ(dc->GetKoeffByVidzat(static_cast<TVidZatrat>(k)), 1) << k;
}

TEST_F(DogovorCenaTest, WageOfTheContractAndTheNormsOfTheProject)
{
    TTestDCProject project;
    project.DC = std::make_unique<TDogovorCena>();
    TDogovorCena &dc = project.GetDogovorCena();
    TDogovorCenaProjectParams params;
    params.DigCount = 2;
    params.Version = 7;
    params.NormsProj = CollNORMS();
    params.NormsIndex = 13;
    SetProjectParamDogovorCena(dc, params);
    EXPECT_EQ(dc.Norma.GUID, CollNORMS()->GetItem(0)->GUID);
    EXPECT_EQ(dc.Norma2.GUID, CollNORMS()->GetItem(13)->GUID);
    EXPECT_EQ(dc.ProjectVersion, 7);
    EXPECT_EQ(dc.DigCount(), 2);
    EXPECT_TRUE(dc.GetIsPrintDCCalc());
    EXPECT_EQ(dc.NormTime, 166.17);
    EXPECT_EQ(dc.ZPMid, 10628.39);
    EXPECT_EQ(dc.RazrMid, 3.8);
    EXPECT_EQ(dc.RazrSmt, 7.0);

    // The wage of the estimate grade: 101.47 an hour, 166.17 hours.
    Parametr prm;
    dc.CalculateDC(prm, nullptr, true, false);
    EXPECT_EQ(dc.ZPSmt, RoundF(2, 101.47 * 166.17));
    EXPECT_FALSE(dc.FormulaZP.isEmpty());
    EXPECT_EQ(dc.ZPKoef, dc.Norma2.ZPKoef());

    // The ДСТУ methods take their own base set and do not print the
    // calculation; the sets take the project's method.
    for (auto [method, base] : std::initializer_list<std::pair<int, int>>{{2, 7}, {3, 7}, {4, 10}, {5, 13}}) {
        TDogovorCena d;
        params.TypeSmeta = method;
        params.NormsProj = CollNORMSDSTU();
        params.NormsIndex = CollNORMSDSTU()->Count() - 1;
        SetProjectParamDogovorCena(d, params);
        EXPECT_EQ(d.Norma.GUID, CollNORMSDSTU()->GetItem(base)->GUID) << method;
        EXPECT_EQ(d.Norma2.GUID, CollNORMSDSTU()->GetItem(CollNORMSDSTU()->Count() - 1)->GUID);
        EXPECT_FALSE(d.GetIsPrintDCCalc());
        EXPECT_EQ(d.TypeDSTU(), method);
        EXPECT_EQ(d.Norma.TypeDSTU(), method);
        EXPECT_EQ(d.Norma2.TypeDSTU(), method);
    }
    // A chosen index outside the list keeps the chosen year's set.
    params.TypeSmeta = 0;
    params.NormsProj = CollNORMS();
    params.NormsIndex = 99;
    SetProjectParamDogovorCena(dc, params);
    EXPECT_EQ(dc.Norma2.GUID, CollNORMS()->GetItem(13)->GUID);
}

TEST_F(DogovorCenaTest, ContractWageOfZeroKeepsTheWageLevelOfTheBaseSet)
{
    TDogovorCena dc;
    dc.Norma.AssignFrom(*CollNORMS()->GetItem(0));
    dc.Norma2.AssignFrom(*CollNORMS()->GetItem(5));
    // No wage parameters of the contract: its wage is 0.
    Parametr prm;
    dc.CalculateDC(prm, nullptr, true, false);
    EXPECT_EQ(dc.ZPSmt, 0);
    EXPECT_GT(dc.Norma.ZPSmt, 0);
    EXPECT_EQ(dc.Norma.ZPKoef(), 1);
}

TEST_F(DogovorCenaTest, ProjectCalculationUsesTheCurrentTaxVariantWithTheProjectsLines)
{
    TTestDCProject project;
    project.Vars = FixedVars(false);
    project.Fixed().K = {{vzProj, 2.0}};
    project.Fixed().set_DigCount(2);
    project.DopZat.Add(Line(QStringLiteral("ЭКСП"), QStringLiteral("ЭКСП = 100;TOTAL_ESTIMATE = TOTAL_ESTIMATE + ЭКСП")));
    project.DopZat.SetDigCount(2);

    const double full = project.CalculateDogovorCena(nullptr, nullptr, false, true, nullptr);
    const TNalog *current = project.Nalogs.GetItem(project.Nalogs.GetCurrentIndex());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(VarNames(current->CollDZ), QStringList{"ЭКСП"});
    EXPECT_EQ(VarNames(project.DC->NalogDz()), QStringList{"ЭКСП"});
    // Design sums doubled: 2001.11 + 2000 + 500.5 + 600 (form 3-П) + others.
    EXPECT_NEAR(project.DC->FSummaDC_wo_Nalogs, 10831.07 + 1000.55 + 300, 1e-9);
    EXPECT_NEAR(full, project.DC->FSummaDC_wo_Nalogs + 100, 1e-9);

    // Coefficients inside the rates: the project says so, the sums stay.
    project.InRasc = true;
    Parametr prm;
    project.CalculateDogovorCena(nullptr, &prm, false, true, nullptr);
    EXPECT_NEAR(project.DC->FSummaDC_wo_Nalogs, 10831.07, 1e-9);
    EXPECT_NEAR(Var(prm, QStringLiteral("TOTAL_ESTIMATE")), 10931.07, 1e-9);
}

TEST_F(DogovorCenaTest, StreamRoundTripAndPartialStreams)
{
    auto dc = UserKoeffDC();
    dc->NormTime = 166.5;
    dc->ZPMid = 1234.5;
    dc->ZPSmt = 2222.25;
    dc->RazrMid = 3.8;
    dc->RazrSmt = 7;
    dc->FormulaZP = QStringLiteral("1 / 2");
    dc->SetTypeDSTU(4);
    dc->ProjectVersion = 3;
    dc->PrintYearDC = QStringLiteral("2025");
    dc->PrintMadeDC = QStringLiteral("\"01\" січня 2025");
    dc->PrintTypeDC = 1;
    dc->SetIsPrintDCCalc(false);
    dc->CheckStructSt = true;
    const QByteArray bytes = Saved(*dc);
    EXPECT_EQ(PropertyCodes(bytes), (QList<uint16_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    auto copy = CreateDogovorCena(0);
    TMemoryStream s(WithUnknownProperty(bytes));
    copy->LoadFromStream(s);
    // The cost structures of the norm sets, read, take their method as the
    // type of their view; everything else comes back as it was stored.
    const auto stored = Properties(bytes);
    const auto read = Properties(Saved(*copy));
    ASSERT_EQ(read.size(), stored.size());
    for (int i = 0; i < read.size(); ++i) {
        if (stored[i].first != 2 && stored[i].first != 4) {
            EXPECT_EQ(read[i], stored[i]) << stored[i].first;
        }
    }
    const QByteArray again = Saved(*copy);
    {
        TDogovorCena third;
        TMemoryStream s3(again);
        third.LoadFromStream(s3);
        EXPECT_EQ(Saved(third), again);
    }
    EXPECT_EQ(copy->TypeDSTU(), 4);
    EXPECT_EQ(copy->Norma.TypeDSTU(), 4);
    EXPECT_EQ(copy->Norma2.TypeDSTU(), 4);
    EXPECT_EQ(copy->PrintMadeDC, dc->PrintMadeDC);
    EXPECT_FALSE(copy->GetIsPrintDCCalc());
    EXPECT_TRUE(copy->GetCheckKoefByUser(vzEngGeo));

    // Defaults of a new contract price.
    TDogovorCena fresh;
    EXPECT_EQ(fresh.PrintYearDC, QStringLiteral("20__"));
    EXPECT_EQ(fresh.PrintMadeDC, QStringLiteral("\"____\" ______________ 20__"));
    EXPECT_TRUE(fresh.GetIsPrintDCCalc());
    EXPECT_EQ(fresh.ZPKoef, 1.0);

    // An empty stream changes nothing; one holding only property 8 changes
    // only the print flag.
    TMemoryStream empty;
    copy->LoadFromStream(empty);
    EXPECT_EQ(Saved(*copy), again);
    TMemoryStream only8;
    {
        TMemoryStream p;
        p.WriteBool(true);
        SetPropertyS(p, only8, 8);
        SetPropertyEnd(only8);
        only8.Rewind();
    }
    copy->LoadFromStream(only8);
    EXPECT_TRUE(copy->GetIsPrintDCCalc());
    copy->SetIsPrintDCCalc(false);
    EXPECT_EQ(Saved(*copy), again);

    // A stream cut short fails with the stream's read error.
    TMemoryStream cut(bytes.left(bytes.size() - 1));
    TDogovorCena target;
    EXPECT_THROW(target.LoadFromStream(cut), EReadError);
}

TEST_F(DogovorCenaTest, CopyTakesTheSourceAndComputesItsNorms)
{
    auto source = UserKoeffDC();
    source->SetTypeDSTU(1);
    source->set_DigCount(3);
    source->ProjectVersion = 2;
    const auto variant = TestVatVariant();

    auto copy = CreateDogovorCena(0);
    copy->AssignFrom(*source, variant.get());
    EXPECT_EQ(copy->TypeDSTU(), 1);
    EXPECT_EQ(copy->DigCount(), 3);
    EXPECT_EQ(copy->ProjectVersion, 2);
    EXPECT_EQ(VarNames(copy->NalogDz()), VarNames(variant->CollDZ));
    EXPECT_EQ(copy->GetKoeffByVidzat(vzIzisk), 1.1);

    // A contract price of the other type carries another stream.
    auto pokaz = CreateDogovorCena(1);
    EXPECT_THROW(copy->AssignFrom(*pokaz, variant.get()), std::logic_error);
    EXPECT_THROW(pokaz->AssignFrom(*copy, variant.get()), std::logic_error);
}

// No start-up call is needed: the built-in tax variants and norm sets are
// made at their first use, once (ctest runs this in a process of its own).
TEST(CostModel, ProcessWideObjectsAreMadeAtTheirFirstUse)
{
    const TCollNorms *norms = CollNORMS();
    ASSERT_EQ(norms->Count(), 19);
    ASSERT_EQ(CollNORMSDSTU()->Count(), 19);
    EXPECT_EQ(NalogsGlobRef().GetCount(), 7);
    TDogovorCena dc;
    TDogovorCenaProjectParams params;
    params.TypeSmeta = 4;
    SetProjectParamDogovorCena(dc, params);
    EXPECT_EQ(dc.Norma.GUID, CollNORMSDSTU()->GetItem(10)->GUID);

    const TCollNalog *nalogs = &NalogsGlobRef();
    InitCostModel(); // changes nothing
    EXPECT_EQ(&NalogsGlobRef(), nalogs);
    EXPECT_EQ(CollNORMS(), norms);
}

} // namespace
