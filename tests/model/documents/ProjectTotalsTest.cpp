// The project's totals: recalculation of the estimates with rounding after
// every addition, the additional costs and taxes over them, the variables
// of the contract price and the sum queries.

#include "SmetaTestSupport.h"
#include "UClassDogovorCena.h"
#include "UClassDopzatrati.h"
#include "UClassNalog.h"
#include "UClassPayPF.h"
#include "UClassProcent.h"

namespace {

class ProjectTotalsTest : public SmetaTest {
protected:
    // The project under the tax system "Не определена" or "НДС 20%" with
    // its lines as the additional costs.
    void UseTaxes(TCollSmetaDocument &p, const QString &name)
    {
        ASSERT_TRUE(SetProjectNalogByName(p, name));
        p.DopZat->Assign(p.Nalogs->GetItem(p.Nalogs->GetCurrentIndex())->CollDZ);
    }

    TStubSmeta &Estimate(TCollSmetaDocument &p, int typedoc, double amount)
    {
        TStubSmeta &s = AddSmeta(p, typedoc, QString::number(p.GetCount() + 1));
        s.Amount = amount;
        return s;
    }

    static double Var(const Parametr &prm, const QString &name)
    {
        double v = 0;
        prm.get(name, v);
        return v;
    }
};


TEST_F(ProjectTotalsTest, EmptyProject)
{
    TCollSmetaDocument p;
    UseTaxes(p, QStringLiteral("НДС 20%"));
    Dopzat_NeoblagNDS_Add(*p.DopZat);
    EXPECT_EQ(p.CalcDocument(nullptr, nullptr, false), QString());
    EXPECT_EQ(p.FSummaBezNDS, 0);
    EXPECT_EQ(p.FSummaAll, 0);
    EXPECT_EQ(p.FSummaNDS, 0);
    EXPECT_LT(p.DopZat->GetIndexByNameVar(dzExclusVatLineVar), 0);
}

TEST_F(ProjectTotalsTest, SumsRoundedAfterEveryAddition)
{
    TCollSmetaDocument p;
    p.SetDigCount(2);
    UseTaxes(p, QStringLiteral("НДС 20%"));
    for (int i = 0; i < 2; ++i) {
        TStubSmeta &s = Estimate(p, tdBase, 0.004);
        s.Sums[vzProj] = 0.004;
    }
    p.CalcDocument(nullptr, nullptr, false);
    EXPECT_EQ(p.FSummaBezNDS, 0); // 0.00 + 0.004 -> 0.00, twice
    EXPECT_EQ(p.getSums(vzProj), 0);

    // Design and survey sums, VAT over the total.
    TCollSmetaDocument q;
    q.SetDigCount(2);
    UseTaxes(q, QStringLiteral("НДС 20%"));
    TStubSmeta &design = Estimate(q, tdBase, 1000.005);
    design.Sums[vzProj] = 1000.005;
    TStubSmeta &labour = Estimate(q, tdManual, 500);
    labour.Sums[vzProj] = 500;
    TStubSmeta &excluded = Estimate(q, tdSMR, 700);
    excluded.IncludeIn1P = 0;
    q.CalcDocument(nullptr, nullptr, false);
    EXPECT_EQ(excluded.Calculated, 1); // calculated, but adds to no total
    EXPECT_DOUBLE_EQ(q.FSummaBezNDS, 1500.01);
    EXPECT_DOUBLE_EQ(q.getSums(vzProj), 1500.01);
    EXPECT_DOUBLE_EQ(q.FSummaNDS, 300);
    EXPECT_DOUBLE_EQ(q.FSummaAll, 1800.01);
    EXPECT_EQ(design.LangPrn, q.LangPrn);
}

TEST_F(ProjectTotalsTest, ExemptPartAndTheTaxSystem)
{
    for (const char16_t *system : {u"НДС 20%", u"Не определена"}) {
        TCollSmetaDocument p;
        p.SetDigCount(2);
        UseTaxes(p, QString::fromUtf16(system));
        Estimate(p, tdBase, 1000);
        TStubSmeta &exempt = Estimate(p, tdManual, 400);
        exempt.IsNotNDSObject = true;
        p.CalcDocument(nullptr, nullptr, false);
        const bool vat = QString::fromUtf16(system) == QStringLiteral("НДС 20%");
        EXPECT_EQ(p.FSummaNeoblagNDS, 400);
        // Without a tax system the exempt line goes even with an exempt
        // estimate.
        EXPECT_EQ(p.DopZat->GetIndexByNameVar(dzExclusVatLineVar) >= 0, vat);
        EXPECT_DOUBLE_EQ(p.FSummaNDS, vat ? 200 : 0);
        EXPECT_DOUBLE_EQ(p.FSummaAll, vat ? 1600 : 1400);
    }
}

TEST_F(ProjectTotalsTest, OneEstimateOrASelection)
{
    TCollSmetaDocument p;
    p.SetDigCount(2);
    UseTaxes(p, QStringLiteral("НДС 20%"));
    // Lines that also count for one estimate alone.
    for (int i = 0; i < p.DopZat->GetCount(); ++i)
        p.DopZat->GetItem(i)->IsLocSmt = true;
    TStubSmeta &a = Estimate(p, tdBase, 100);
    a.Sums[vzProj] = 100;
    TStubSmeta &b = Estimate(p, tdBase, 200);
    b.Sums[vzProj] = 200;
    TStubSmeta &c = Estimate(p, tdBase, 400);
    c.Sums[vzProj] = 400;

    // One estimate alone: only it is calculated; its own additional costs
    // (the project's lines in the base) give its total and VAT.
    p.CalcDocument(&b, nullptr, false);
    EXPECT_EQ(a.Calculated, 0);
    EXPECT_EQ(b.Calculated, 1);
    EXPECT_EQ(p.FSummaBezNDS, 200);
    EXPECT_DOUBLE_EQ(b.FSummaAll, 240);
    EXPECT_DOUBLE_EQ(b.FSummaNDS, 40);

    // A selection: all of it is calculated; "TOTAL_ESTIMATE" is the one
    // estimate's own sum while the sums by kind cover the selection.
    const std::vector<TSmetaDocument *> selection{&a, &b};
    p.CalcDocument(&b, &selection, false);
    EXPECT_EQ(a.Calculated, 1);
    EXPECT_EQ(c.Calculated, 0);
    EXPECT_EQ(p.FSummaBezNDS, 300);
    EXPECT_EQ(p.getSums(vzProj), 300);
    EXPECT_DOUBLE_EQ(p.FSummaAll, 240);
    EXPECT_TRUE(p.InSelection(&a));
    EXPECT_FALSE(p.InSelection(&c));

    // The contract price drops the selection when it is done.
    p.CalculateDogovorCena(&selection, nullptr, nullptr, true, false);
    EXPECT_TRUE(p.OnSmtList().empty());
    EXPECT_TRUE(p.InSelection(&c));
}

TEST_F(ProjectTotalsTest, PercentagesOfTheProject)
{
    TCollSmetaDocument p;
    p.SetDigCount(2);
    Estimate(p, tdBase, 1000);
    TStubSmeta &deleted = Estimate(p, tdBase, 500);
    deleted.StateDoc = 1;
    p.CalcDocument(nullptr, nullptr, false);
    // Each estimate's empty split is the item of other kinds at its sum;
    // the deleted estimate adds to the totals but not to the split.
    ASSERT_EQ(p.Proc->GetCount(), 1);
    EXPECT_EQ(p.Proc->GetItem(0)->ID, -1);
    EXPECT_EQ(p.FSummaBezNDS, 1500);
}

// What an estimate by price collections holds beyond its lines (its
// additional costs) counts in the project's percentages as other kinds of
// works; an estimate of another kind adds its split alone.
TEST_F(ProjectTotalsTest, TheRemainderOfAnEstimateIsOtherKindsInTheProjectsPercentages)
{
    TCollSmetaDocument p;
    p.SetDigCount(2);
    for (int type : {tdBase, tdManual}) {
        TStubSmeta &s = Estimate(p, type, 1200);
        s.Lines = 1000;
        auto kind = std::make_unique<TProcentRasc>();
        kind->ID = 5 + type;
        kind->FSummaStatic = 1000;
        for (int stage : {0, 1, 2})
            kind->Set_Value(stage, 100);
        s.Proc->Add(std::move(kind));
    }
    p.CalcDocument(nullptr, nullptr, false);
    const int other = p.Proc->IndexOfID(-1);
    ASSERT_GE(other, 0) << "the additional costs of the form-2-П estimate are other kinds of works";
    EXPECT_DOUBLE_EQ(p.Proc->GetItem(other)->FSummaStatic, 200);
    EXPECT_DOUBLE_EQ(p.Proc->GetItem(p.Proc->IndexOfID(5 + tdBase))->FSummaStatic, 1000);
    EXPECT_DOUBLE_EQ(p.Proc->GetItem(p.Proc->IndexOfID(5 + tdManual))->FSummaStatic, 1000);
}

// The expertise estimates count in "СУММА_СМР" of the project's additional
// costs beside the estimates from the cost of construction works.
TEST_F(ProjectTotalsTest, ExpertiseEstimatesCountInTheConstructionSum)
{
    TCollSmetaDocument p;
    p.SetDigCount(2);
    UseTaxes(p, QStringLiteral("Не определена"));
    p.DopZat->Clear();
    auto line = std::make_unique<TDopZatrati>();
    line->SetNameVar(dzTotalVar);
    line->SetFormula(dzTotalVar + QStringLiteral(" = ") + dzTotalVar + QStringLiteral(" + СУММА_СМР"));
    p.DopZat->Add(std::move(line));
    Estimate(p, tdBase, 1000);
    Estimate(p, tdSMR, 70);
    Estimate(p, tdExpertiza, 60);
    p.CalcDocument(nullptr, nullptr, false);
    EXPECT_DOUBLE_EQ(p.FSummaBezNDS, 1130);
    EXPECT_DOUBLE_EQ(p.FSummaAll, 1130 + 70 + 60);
}

TEST_F(ProjectTotalsTest, ContractPriceVariables)
{
    for (int type : {0, 2}) {
        ProjectType = type;
        TCollSmetaDocument p;
        p.SetDigCount(2);
        TStubSmeta &design = Estimate(p, tdBase, 1000);
        design.SmetaKind = 0;
        design.Vidzatrat = vzProj;
        TStubSmeta &survey = Estimate(p, tdBase, 300);
        survey.SmetaKind = 1;
        survey.Vidzatrat = vzIzisk;
        survey.IziskDopzatrati = 30;
        TStubSmeta &labour = Estimate(p, tdManual, 200);
        labour.TypeCalc3P = 0;
        TStubSmeta &labourByIndicator = Estimate(p, tdManual, 150);
        labourByIndicator.TypeCalc3P = 1;
        labourByIndicator.Vidzatrat = vzProj;
        labourByIndicator.IsNotNDSObject = true;
        Estimate(p, tdSMR, 70);
        Estimate(p, tdExpertiza, 60);
        TStubSmeta &auditOut = Estimate(p, tdAuto, 50);
        auditOut.IncludeIn1P = 0;
        TStubSmeta &inspection = Estimate(p, tdObserve, 40);
        inspection.PokazStoimost = false;

        Parametr prm;
        p.GetParametrsForDC(prm, static_cast<IDogovorCenaSmeta *>(nullptr), false);
        EXPECT_EQ(Var(prm, QStringLiteral("ПРОЕКТ_ТИП")), type == 0 ? 0 : 100);
        EXPECT_EQ(Var(prm, QStringLiteral("СУММА_2П.ПР")), 1000);
        EXPECT_EQ(Var(prm, QStringLiteral("СУММА_2П.ИП")), 330);
        EXPECT_EQ(Var(prm, QStringLiteral("СУММА_2П")), 0);
        EXPECT_EQ(Var(prm, QStringLiteral("СУММ_3П")), 200);
        EXPECT_EQ(Var(prm, QStringLiteral("СУММ_3П.ПР")), 150);
        EXPECT_EQ(Var(prm, QStringLiteral("СУММА_3П_НЕБЛАГНДС.ПР")), 150);
        EXPECT_EQ(Var(prm, QStringLiteral("СУММА_СМР")), 70);
        EXPECT_EQ(Var(prm, QStringLiteral("СУММА_ЭКСПЕРТ")), 60);
        EXPECT_EQ(Var(prm, QStringLiteral("СУММА_АВТО")), 0);
        EXPECT_EQ(Var(prm, QStringLiteral("СУММА_ОБСЛЕД")), 40);
        EXPECT_EQ(Var(prm, QStringLiteral("EXCLUS_VAT")), 150);
    }

    // One estimate: only its own figure.
    TCollSmetaDocument p;
    TStubSmeta &a = Estimate(p, tdBase, 1000);
    a.SmetaKind = 2;
    a.IsNotNDSObject = true;
    Estimate(p, tdSMR, 70);
    Parametr prm;
    p.GetParametrsForDC(prm, &a, false);
    EXPECT_EQ(Var(prm, QStringLiteral("СУММА_2П.ИГП")), 1000);
    EXPECT_EQ(Var(prm, QStringLiteral("СУММА_2П_НЕБЛАГНДС.ИГП")), 1000);
    EXPECT_EQ(Var(prm, QStringLiteral("СУММА_СМР")), 0);

    // The payroll-contribution rates of the chosen year, in fractions.
    Parametr rates;
    p.GetParametrsFor3pZP(rates);
    const TCollPayPF &table = *p.GetPayPF();
    const int single = table.GetIndexByGuid(PayPFGuidSingle);
    ASSERT_GE(single, 0);
    EXPECT_DOUBLE_EQ(Var(rates, QStringLiteral("К_ТД_ЕВ")), table.GetItem(single)->Value / 100);
}

TEST_F(ProjectTotalsTest, SumsByGroupOfKindsOfCosts)
{
    TCollSmetaDocument p;
    p.SetDigCount(2);
    TStubSmeta &design = Estimate(p, tdBase, 0);
    design.SmetaKind = 0;
    design.FSummaBezNds = 100.004;
    TStubSmeta &geodesy = Estimate(p, tdBase, 0);
    geodesy.SmetaKind = 2;
    geodesy.FSummaBezNds = 50;
    TStubSmeta &labour = Estimate(p, tdManual, 0);
    labour.Vidzatrat = vzIzisk;
    labour.FSummaBezNds = 30;
    TStubSmeta &smr = Estimate(p, tdSMR, 0);
    smr.FSummaBezNds = 20;
    TStubSmeta &expert = Estimate(p, tdExpertiza, 0);
    expert.FSummaBezNds = 10;

    EXPECT_DOUBLE_EQ(p.getSumSmetaKind(vzProektGroup, TTypeDocSet()), 120); // design + construction
    EXPECT_DOUBLE_EQ(p.getSumSmetaKind(vzProektGroup, TTypeDocSet{tdSMR}), 100);
    // An inspection set counts the design estimates by price collections.
    EXPECT_DOUBLE_EQ(p.getSumSmetaKind(TVidZatratSet{vzinspVisual}, TTypeDocSet()), 100);
    EXPECT_DOUBLE_EQ(p.getSumSmetaKind(vzIziskGroup, TTypeDocSet()), 80);
    EXPECT_DOUBLE_EQ(p.getSumSmetaKind(vzEmpty, TTypeDocSet()), 10);
    EXPECT_THROW(p.getSumSmetaKind(TVidZatratSet{vzProj, vzIzisk}, TTypeDocSet()), ESmetaDocument);
    EXPECT_THROW(p.getSumBezNdsSmetaKind(TVidZatratSet{vzinspVisual}), ESmetaDocument);
    EXPECT_DOUBLE_EQ(p.getSumBezNdsSmetaKind(vzGeodezGroup), 50);

    EXPECT_TRUE(p.ExistSmeta2P());
    EXPECT_FALSE(p.ExistSmeta3P_ZP());
    labour.TypeCalc3P = 3;
    EXPECT_TRUE(p.ExistSmeta3P_OsnPokaz());
    EXPECT_DOUBLE_EQ(p.GetSum3p(-1, false), 30);
    EXPECT_DOUBLE_EQ(p.GetSum3p(0, false), 0);
    EXPECT_DOUBLE_EQ(p.GetSumSMR(false), 20);
    expert.IsNotNDSObject = true;
    expert.FSummaNeoblagNDS = 10;
    EXPECT_DOUBLE_EQ(p.GetSumExpertiza(true), 10);
    expert.IncludeIn1P = 0;
    EXPECT_DOUBLE_EQ(p.GetSumExpertiza(false), 0);
}

} // namespace
