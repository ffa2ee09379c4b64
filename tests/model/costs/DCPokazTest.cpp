/*
 * Checks how a contract price turns groups of named variables and scripts into one coefficient per
 * kind of costs. The tests create a price with CreateDogovorCena, reach its groups through DCMap
 * or GetDCPokaz, change inputs by name with VarOf and read the outcome with GetKoeffByVidzat. A
 * changed input or script takes effect when CalculateNorms runs, so the order is edit, calculate,
 * read; skipping the middle step shows the old result. The same groups are then taken through a
 * stream, a copy and the calculation of the price itself.
 */
#include "CostsTestSupport.h"
#include "DogovorTestSupport.h"

namespace {

class DCPokazTest : public DopzatTest {};

// Lists one level only: a heading appears under its own name and its children do not, which is why
// group 1 gives three names.
QStringList NamesOf(ICollCalculator &list)
{
    QStringList names;
    for (int i = 0; i < list.GetCount(); ++i)
        names << list.GetItemVar(i)->GetVarName();
    return names;
}

// The variable of a group, looked up among the children of its headings.
IVarItem *VarOf(TCollCalculatorDCPokaz &group, const QString &name)
{
    // The group itself is searched first, then one level down in its headings. Callers use the
    // result without a check, so the name must exist in the group, spelled with the same letters.
    if (IVarItem *v = group.GetVarByName(name))
        return v;
    for (int i = 0; i < group.GetCount(); ++i)
        if (auto *heading = dynamic_cast<TCollVarItemDC *>(group.GetItemVar(i)))
            if (IVarItem *v = heading->GetVarByName(name))
                return v;
    return nullptr;
}

// A cast to a reference throws std::bad_cast if the price is of another type, so the test fails at
// once.
TDCPokaz &AsPokaz(TDogovorCena &dc) { return dynamic_cast<TDCPokaz &>(dc); }


TEST_F(DCPokazTest, BuiltInGroupsAndTheirComputedCoefficients)
{
    auto dc = CreateDogovorCena(1);
    TDCPokaz &p = AsPokaz(*dc);
    // The keys are numbers of groups, not of kinds of costs: 6 and 7 are absent and several kinds
    // share a group.
    QList<int> keys;
    for (const auto &entry : p.DCMap)
        keys << entry.first;
    EXPECT_EQ(keys, (QList<int>{1, 2, 3, 4, 5, 8}));

    // Group 1: the two headings with their children, then the result.
    TCollCalculatorDCPokaz &g1 = *p.DCMap.at(1);
    EXPECT_EQ(g1.ResultVar, QStringLiteral("К_проєкт"));
    EXPECT_EQ(NamesOf(g1), (QStringList{"Г1", "Г2", "К_проєкт"}));
    auto *h1 = dynamic_cast<TCollVarItemDC *>(g1.GetItemVar(0));
    auto *h2 = dynamic_cast<TCollVarItemDC *>(g1.GetItemVar(1));
    // The headings are dereferenced from here on, so a failed cast has to end the test.
    ASSERT_TRUE(h1 && h2);
    EXPECT_EQ(NamesOf(*h1), (QStringList{"П_2021", "ЗП_2021", "Д_2021", "Д_м_2021", "ЗП_3_2021", "К_7", "ЗП_7_2021",
                                         "ЕСВ_2021", "ЗП_ЕСВ_2021", "ВИТР_пост"}));
    EXPECT_EQ(NamesOf(*h2), (QStringList{"ЗП_зам", "Д_pik", "Д_міс", "ЗП_3", "ЗП_7", "ЕСВ", "ЗП_ЕСВ", "К_сп",
                                         "П_поточ"}));
    EXPECT_EQ(h1->GetKind(), KvString);
    EXPECT_EQ(h1->GetDiscript(0), QStringLiteral("I. Распределение стоимости человеко-дня по Руководству"));
    EXPECT_EQ(h2->GetDiscript(1), QStringLiteral("ІІ. Розрахунок вартості людино-дня за договором"));
    // Index 5 is the sixth child of the first heading, hence the number "1.6" below.
    auto *k7 = dynamic_cast<TVarItemDC *>(h1->GetItemVar(5));
    ASSERT_NE(k7, nullptr);
    EXPECT_EQ(k7->GetNumStr(), QStringLiteral("1.6"));
    EXPECT_EQ(k7->GetKind(), kvConst);
    EXPECT_EQ(k7->GetDigCount(), 4);
    EXPECT_EQ(k7->GetValue(), 1.5864);
    auto *index = dynamic_cast<TVarItemDC *>(h2->GetItemVar(7));
    EXPECT_EQ(index->GetKind(), kvKoef);
    EXPECT_EQ(index->GetDiscript(1), QStringLiteral("Iндекс споживчих цін"));
    EXPECT_EQ(h1->GetItemVar(6)->GetScript(), QStringLiteral("ЗП_7_2021 = ЗП_3_2021 * К_7 "));
    auto *result = dynamic_cast<TVarItemDC *>(g1.GetItemVar(2));
    // With the values checked below this is 2919.701 / 1780 = 1.6403, which is held as 1.64.
    EXPECT_EQ(result->GetScript(), QStringLiteral("К_проєкт = П_поточ / П_2021"));
    EXPECT_EQ(result->GetDiscript(0), QStringLiteral("Коэффициент изменения стоимости проектных работ"));
    EXPECT_EQ(dynamic_cast<TVarItemDC *>(h1->GetItemVar(0))->GetDiscript(1),
              QStringLiteral("Усереднений показник вартості в розрахунку на 1 людино - день (КНУ «Настанова з "
                             "визначення вартості ПВР» (наказ №281), додаток 7 таблиця 3) на проєктні роботи"));
    EXPECT_EQ(dynamic_cast<TVarItemDC *>(h2->GetItemVar(8))->GetDiscript(1),
              QStringLiteral("Усереднений показник вартості в розрахунку на 1 людино - день для проєктних робіт  на "
                             "поточний рік"));

    // A new contract price already holds the computed values: the base
    // cost of a man-day splits into wage and constant costs, the customer's
    // wage gives the current cost.
    EXPECT_EQ(VarOf(g1, QStringLiteral("Д_м_2021"))->GetValue(), 20.833);
    EXPECT_EQ(VarOf(g1, QStringLiteral("ЗП_3_2021"))->GetValue(), 510.1627);
    // The constant costs are what the wage leaves of the base: 510.1627 * 1.5864 * 1.22 = 987.373,
    // and 1780 - 987.373 = 792.627.
    EXPECT_EQ(VarOf(g1, QStringLiteral("ВИТР_пост"))->GetValue(), 792.627);
    EXPECT_EQ(VarOf(g1, QStringLiteral("П_поточ"))->GetValue(), 2919.701);
    struct Expected {
        int key;
        const char16_t *result;
        double base, koef;
    };
    // The groups differ in their base П_2021. The current wage part, 2919.701 - 792.627 =
    // 2127.074, is common to them, so a larger base gives a smaller coefficient. For 2080 the
    // constant part is 2080 - 987.373 = 1092.627, and (2127.074 + 1092.627) / 2080 = 1.548.
    for (const Expected &e : {Expected{1, u"К_проєкт", 1780, 1.64}, Expected{5, u"К_план", 1973, 1.578},
                              Expected{2, u"К_пол", 2080, 1.548}, Expected{3, u"К_кам", 1780, 1.64},
                              Expected{4, u"К_гео", 2068, 1.551}}) {
        TCollCalculatorDCPokaz &g = *p.DCMap.at(e.key);
        EXPECT_EQ(g.ResultVar, QString::fromUtf16(e.result));
        EXPECT_EQ(VarOf(g, QStringLiteral("П_2021"))->GetValue(), e.base) << e.key;
        EXPECT_EQ(g.GetVsego(), e.koef) << e.key;
    }
    TCollCalculatorDCPokaz &g8 = *p.DCMap.at(8);
    EXPECT_EQ(NamesOf(g8), QStringList{"К_инс"});
    EXPECT_EQ(g8.GetVsego(), 1);

    // Kinds 0 and 1 use group 1; 4, 6 and 7 group 4; 5 group 5; 8 and 9
    // give 1 without asking group 8.
    g8.GetItemVar(0)->SetValue(2);
    const std::pair<TVidZatrat, double> kinds[] = {
        {vzNone, 1.64},       {vzProj, 1.64},         {vzIzisk, 1.548}, {vzIziskKamer, 1.64}, {vzEngGeo, 1.551},
        {vzProjPlan, 1.578},  {vzEngGeoKamer, 1.551}, {vzEngGeoDSTU, 1.551}, {vzinspVisual, 1}, {vzinspTool, 1},
    };
    for (auto [k, koef] : kinds)
        EXPECT_EQ(dc->GetKoeffByVidzat(k), koef) << int(k);
    // With the flag off the getter answers 1 for each kind, whatever the groups hold; the computed
    // values are not consulted.
    dc->SetIsPrintDCCalc(false);
    for (auto [k, koef] : kinds)
        EXPECT_EQ(dc->GetKoeffByVidzat(k), 1) << int(k);
}

TEST_F(DCPokazTest, EditedValuesUserCoefficientsAndFailedScripts)
{
    auto dc = CreateDogovorCena(1);
    TDCPokaz &p = AsPokaz(*dc);
    TCollCalculatorDCPokaz &g2 = *p.GetDCPokaz(vzIzisk);

    // The customer's wage of group 2 changes only group 2.
    VarOf(g2, QStringLiteral("ЗП_зам"))->SetValue(30000);
    // Setting a value does not recompute anything by itself, so this call is needed before the
    // coefficient is read.
    dc->CalculateNorms(0, QString(), 0);
    // 30000 / 21.6667 * 1.5864 * 1.22 + 1092.627, over 2080.
    EXPECT_EQ(dc->GetKoeffByVidzat(vzIzisk), 1.814);
    // Groups 1 and 2 each have a variable named ЗП_зам, so the edit in one is not seen by the
    // other.
    EXPECT_EQ(dc->GetKoeffByVidzat(vzProj), 1.64);

    // The user's coefficient wins, also after a calculation.
    dc->SetCheckKoefByUser(vzIzisk, true);
    g2.KoefByUser = 1.25;
    // Run again to show that the calculation, which would give 1.814, does not replace the 1.25
    // while the user's mark is set.
    dc->CalculateNorms(0, QString(), 0);
    EXPECT_TRUE(dc->GetCheckKoefByUser(vzIzisk));
    EXPECT_FALSE(dc->GetCheckKoefByUser(vzIziskKamer));
    EXPECT_EQ(dc->GetKoeffByVidzat(vzIzisk), 1.25);

    // A script that fails keeps what the run has not reached; the other
    // groups still compute.
    TCollCalculatorDCPokaz &g1 = *p.GetDCPokaz(vzProj);
    // The expression ends after the division sign, so the script of group 1 cannot be run.
    VarOf(g1, QStringLiteral("ЗП_3"))->SetScript(QStringLiteral("ЗП_3 = ЗП_зам / "));
    VarOf(g1, QStringLiteral("Д_pik"))->SetValue(240);
    // A higher index in group 4 makes its coefficient rise, which shows that this group was
    // computed although group 1 failed.
    VarOf(*p.GetDCPokaz(vzEngGeo), QStringLiteral("К_сп"))->SetValue(1.1);
    dc->CalculateNorms(0, QString(), 0);
    // Д_міс stands before ЗП_3 in the heading and still keeps its old value, so a broken script
    // holds back earlier variables too.
    EXPECT_EQ(VarOf(g1, QStringLiteral("Д_міс"))->GetValue(), 21.667);
    EXPECT_EQ(dc->GetKoeffByVidzat(vzProj), 1.64);
    EXPECT_GT(dc->GetKoeffByVidzat(vzEngGeo), 1.551);

    // A kind whose group is absent from the map.
    p.DCMap.erase(TDCPokaz::KeyProjPlan);
    // Without a group the getter falls back to 1 and the user's mark reads as false.
    EXPECT_EQ(dc->GetKoeffByVidzat(vzProjPlan), 1);
    EXPECT_FALSE(dc->GetCheckKoefByUser(vzProjPlan));
    // Setting the mark on a missing group is ignored; it must not create the group, as the null
    // pointer below confirms.
    dc->SetCheckKoefByUser(vzProjPlan, true);
    EXPECT_EQ(p.GetDCPokaz(vzProjPlan), nullptr);
}

TEST_F(DCPokazTest, StreamRoundTripAndCopy)
{
    auto dc = CreateDogovorCena(1);
    TDCPokaz &p = AsPokaz(*dc);
    VarOf(*p.GetDCPokaz(vzEngGeo), QStringLiteral("ЗП_зам"))->SetValue(25000);
    dc->SetCheckKoefByUser(vzIziskKamer, true);
    p.GetDCPokaz(vzIziskKamer)->KoefByUser = 1.333;
    dc->CalculateNorms(0, QString(), 0);
    dc->PrintYearDC = QStringLiteral("2026");
    dc->PrintMadeDC = QStringLiteral("\"5\" травня 2026");
    dc->PrintTypeDC = 1;
    // The flag is stored switched off here, so the copy can be seen to load it.
    dc->SetIsPrintDCCalc(false);
    dc->CheckStructSt = true;
    // Neither the wage parameters nor the norms are stored.
    dc->NormTime = 170;
    const QByteArray bytes = Saved(*dc);
    EXPECT_EQ(PropertyCodes(bytes), (QList<uint16_t>{1, 2, 3}));

    auto copy = CreateDogovorCena(1);
    // The extra property sits between known ones, so the reader has to skip it by its length and
    // go on with the next.
    TMemoryStream s(WithUnknownProperty(bytes));
    copy->LoadFromStream(s);
    // Saving again gives the original bytes: the known data is complete and the unknown property
    // is not carried along.
    EXPECT_EQ(Saved(*copy), bytes);
    EXPECT_EQ(copy->NormTime, 0);
    EXPECT_FALSE(copy->GetIsPrintDCCalc());
    EXPECT_TRUE(copy->CheckStructSt);
    EXPECT_EQ(copy->PrintMadeDC, dc->PrintMadeDC);
    // Loading into a price that already has its six built-in groups leaves six, not twelve.
    EXPECT_EQ(AsPokaz(*copy).DCMap.size(), 6u);
    // Both flags are switched on for the comparison; with them off each kind would give 1 on both
    // sides and the loop would prove nothing.
    copy->SetIsPrintDCCalc(true);
    dc->SetIsPrintDCCalc(true);
    for (int k = 0; k < VidZatratCount; ++k)
        EXPECT_EQ(copy->GetKoeffByVidzat(static_cast<TVidZatrat>(k)), dc->GetKoeffByVidzat(static_cast<TVidZatrat>(k)))
            << k;
    EXPECT_EQ(copy->GetKoeffByVidzat(vzIziskKamer), 1.333);

    // The loaded groups run as the built-in ones do.
    copy->CalculateNorms(0, QString(), 0);
    EXPECT_EQ(copy->GetKoeffByVidzat(vzEngGeo), dc->GetKoeffByVidzat(vzEngGeo));

    // An empty stream changes nothing.
    TMemoryStream empty;
    copy->LoadFromStream(empty);
    EXPECT_EQ(AsPokaz(*copy).DCMap.size(), 6u);

    // A copy takes the stream, method and decimals; nothing is computed.
    dc->SetTypeDSTU(5);
    dc->set_DigCount(2);
    // The wage is changed but not calculated, so the source still holds the earlier result and the
    // copy takes that over as 1.64.
    VarOf(*p.GetDCPokaz(vzProj), QStringLiteral("ЗП_зам"))->SetValue(1);
    auto other = CreateDogovorCena(1);
    other->AssignFrom(*dc, nullptr);
    EXPECT_EQ(other->TypeDSTU(), 5);
    EXPECT_EQ(other->DigCount(), 2);
    EXPECT_EQ(other->GetKoeffByVidzat(vzProj), 1.64);
    other->CalculateNorms(0, QString(), 0);
    // Now the wage of 1 counts. Almost nothing but the constant part is left, 792.627 / 1780, or
    // about 0.45.
    EXPECT_LT(other->GetKoeffByVidzat(vzProj), 1);
}

TEST_F(DCPokazTest, ContractPriceTakesTheSumsWithCoefficientOneInsideTheRates)
{
    auto dc = CreateDogovorCena(1);
    dc->set_DigCount(2);
    Parametr prm;
    TDogovorCenaVars v;
    v.Sum2P[vzProj] = 1000;
    v.Sum3P[vzIzisk] = 500;
    v.SummaObsledZP = 100;
    v.ProjectType = 100;
    // CalculateDC takes its sums from the parameters, so they have to be published before the
    // call.
    v.Publish(prm);
    // The project of contract type 1 applies the coefficients inside the
    // rates; the inspection wage still takes the design coefficient.
    dc->CalculateDC(prm, nullptr, true, true);
    // The sums stay 1000 and 500; multiplied here, they would become 1640 and 774 and the
    // coefficient would count twice.
    EXPECT_EQ(dc->FSum2pvz[vzProj], 1000);
    EXPECT_EQ(dc->FSumma3P, 500);
    // The inspection wage is 100 * 1.64 = 164, and the total below is 1000 + 500 + 164 = 1664. The
    // comparison allows for rounding because 1.64 has no exact binary form.
    EXPECT_NEAR(dc->FSummaObserve, 164, 1e-9);
    EXPECT_NEAR(dc->FSummaDC_wo_Nalogs, 1664, 1e-9);
}

} // namespace
