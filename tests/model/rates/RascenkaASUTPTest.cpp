// The automation-system rates: scoring of variants and quantity brackets,
// the cost of the three tables with their stages and coefficients, the
// printed name and calculation, the pick lists and the stored tables.

#include "TestSupport.h"
#include "UClassRascenkaASUTP.h"
#include "UKoeffInit.h"
#include "UKoeffTables.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

namespace {

// Prices the three ASUTP tables from typed texts and checks the points, sums and printed forms
// that come out. A test builds a table with Table(), finds its parts by factor number, feeds them
// variants or quantities through SetInVal() and runs Calc(); points, stage sums and texts are then
// read from the same table. Later steps in a test reuse that table, so a switched-off stage, a
// deselected sub-point or an added coefficient stays in force for the checks that follow. The last
// tests cover how coefficients are taken over from a parent and how a table survives being stored
// and loaded.
class ASUTPTest : public ::testing::Test {
protected:
    // A table with its parts and no decimals.
    static std::unique_ptr<TCollRascenkaASUTP> Table(uint8_t table)
    {
        // The constructor sets the table type but adds no parts; AddRaszdel() creates the factors
        // that Factor() looks up.
        auto t = std::make_unique<TCollRascenkaASUTP>(table);
        t->AddRaszdel();
        t->SetDigCount(0);
        return t;
    }
    // The part of factor n.
    static TRascenkaASUTP &Factor(TCollRascenkaASUTP &t, int n)
    {
        // The search goes by F_idx because position and factor number differ outside table 0: in
        // table 1, factor 10 sits at index 6.
        for (int i = 0; i < t.Count(); ++i)
            if (t.GetRasc(i)->F_idx == n)
                return *t.GetRasc(i);
        // Throwing makes a wrong factor number fail the test at once, since the function returns a
        // reference and has no null to give back.
        throw std::logic_error("no such factor");
    }
    static std::unique_ptr<TKoefficent> Koef(const QString &code, double value, int level = 0)
    {
        auto k = std::make_unique<TKoefficent>();
        k->Code = code;
        // Value and default are set alike, so a check gives the same result whichever of the two
        // the code under test reads.
        k->FValue = k->FDefVal = value;
        k->Level = level;
        return k;
    }

    // The expected strings depend on these separators: a point for decimals and a space between
    // thousands, as in 69 000. Typed quantities may still use a comma, as the 70,4 case shows.
    ScopedRegionalSettings FRegional{QChar('.'), QChar(' ')};
};

TEST_F(ASUTPTest, TablesHaveTheirPartsStagesAndCoefficientList)
{
    const int counts[] = {4, 7, 7};
    for (uint8_t table = 0; table < 3; ++table) {
        auto t = Table(table);
        EXPECT_EQ(t->Count(), counts[table]);
        EXPECT_EQ(t->HasStads, table != 0);
        EXPECT_EQ(t->Koef->Sbornik, QStringLiteral("0АСУ"));
        EXPECT_EQ(t->Koef->vzColl, vzProj);
        EXPECT_EQ(t->Vidzatrat(), vzNone);
    }
    auto t0 = Table(0);
    EXPECT_EQ(t0->Name2[1], QStringLiteral("Технічне завдання на створення АСУТП"));
    EXPECT_EQ(t0->GetRasc(3)->Name[0], QStringLiteral("Количество переменных, характеризующих ТОУ (Ф4)"));
    EXPECT_EQ(t0->GetRasc(3)->tpCalc, 1);
    // A table without stages still holds stage objects, with a share of 0, so HasStads has to be
    // consulted rather than the presence of Stads.
    EXPECT_EQ(t0->Stads[0]->ProcValue, 0);
    auto t1 = Table(1);
    EXPECT_EQ(t1->GetRasc(6)->F_idx, 10);
    EXPECT_EQ(t1->Stads[1]->Name[0], QStringLiteral("РД"));
    // Stage РД has one percentage for each of the five sub-parts, where table 2 has a single
    // ProcValue per stage.
    EXPECT_EQ(t1->Stads[1]->ProcValue5, (TArrayDouble5{20, 60, 50, 10, 80}));
    auto t2 = Table(2);
    EXPECT_EQ(t2->Stads[0]->Name[1], QStringLiteral("ТП (П)"));
    EXPECT_EQ(t2->Stads[0]->ProcValue, 40);
    // The shares of the two stages add up: 40 for ТП and 60 for РД.
    EXPECT_EQ(t2->GetStadProc(), 100);

    // A negative argument takes over the value before it, and a leading one becomes 0: -1, 2, -1,
    // -1, 5 gives 0, 2, 2, 2, 5.
    EXPECT_EQ(ArrayDouble5(-1, 2, -1, -1, 5), (TArrayDouble5{0, 2, 2, 2, 5}));
}

TEST_F(ASUTPTest, TableZeroExampleOfThePriceList)
{
    auto t = Table(0);
    Factor(*t, 1).SetInVal(0, QStringLiteral("II степень"));
    // The first argument is the language of the text: 0 Russian, 1 Ukrainian. This variant is
    // entered in Ukrainian and read back in Russian further down.
    Factor(*t, 2).SetInVal(1, QStringLiteral("Дискретний"));
    Factor(*t, 3).SetInVal(0, QStringLiteral("25"));
    // 2600 lies 600 above the top bound of 2000, which starts two steps of 500: 13 + 2 = 15
    // points.
    Factor(*t, 4).SetInVal(0, QStringLiteral("2600"));
    EXPECT_EQ(Factor(*t, 1).Bal(), 2);
    EXPECT_EQ(Factor(*t, 2).Bal(), 3);
    EXPECT_EQ(Factor(*t, 3).Bal(), 5);
    EXPECT_EQ(Factor(*t, 4).Bal(), 15);
    // 2 + 3 + 5 + 15 = 25 points at 2760 each give 69 000.
    EXPECT_EQ(t->Calc(), 69000);
    EXPECT_EQ(t->Bal(), 25);
    EXPECT_EQ(t->SummaSt(), QStringLiteral("69 000"));
    EXPECT_EQ(t->RaschetNumeric(), QStringLiteral("(2 + 3 + 5 + 15) * 2760 = 69 000"));
    EXPECT_EQ(Factor(*t, 2).GetInVal(0), QStringLiteral("Дискретный"));
    // A quantity is returned as typed in both languages, unlike a variant, which is translated.
    EXPECT_EQ(Factor(*t, 3).GetInVal(1), QStringLiteral("25"));
    EXPECT_EQ(t->GetHarakter(0), QStringLiteral("Техническое задание на создание АСУТП\nФ1: II степень\nФ2: "
                                                "Дискретный\nФ3: 25\nФ4: 2600"));
    // Factor 4 prints item 4.14 beside 15 points: the item number stops at the row for steps above
    // the top, while the points go on growing.
    EXPECT_EQ(t->GetNameForPrint(0, 1),
              QStringLiteral("Ценник на АСУТП\nТабл. 1.2\nп.1.2,  баллы Ф1=2\nп.2.6,  баллы Ф2=3\nп.3.4,  баллы Ф3=5\n"
                             "п.4.14,  баллы Ф4=15\nТабл. 1.3, цена 1-го балла 2760 руб."));

    // The table's coefficients multiply the rounded cost.
    t->Koef->Add(Koef(QStringLiteral("K-1"), 1.1));
    EXPECT_DOUBLE_EQ(t->Calc(), 75900);
    EXPECT_EQ(t->RaschetNumeric(), QStringLiteral("(2 + 3 + 5 + 15) * 2760 * 1.1 = 75 900"));
    // The name prints the coefficient with two decimals, 1.10, whereas the calculation string
    // shows 1.1.
    EXPECT_TRUE(t->GetNameForPrint(1, 1).contains(QStringLiteral("Коефіціенти: \nК1=1.10")));
}

TEST_F(ASUTPTest, QuantityBracketsAndStepsAboveTheTop)
{
    auto t = Table(0);
    TRascenkaASUTP &f3 = Factor(*t, 3);
    TRascenkaASUTP &f4 = Factor(*t, 4);
    // Upper bounds belong to their bracket: 20 scores 1 point and 20.5 scores 2. Above the top
    // bound the excess is first rounded to a whole n, then each started step adds a point. For
    // factor 3, 91 gives n = 21, two steps of 20 and 9 + 2 = 11 points.
    const struct {
        TRascenkaASUTP *Part;
        const char *Text;
        double Points;
        int Punkt;
    } cases[] = {
        {&f4, "2400", 14, 14}, // n = 400: one started step of 500
        {&f4, "2000", 13, 13}, // the top bracket itself
        {&f4, "2500", 14, 14}, // exactly one step
        {&f4, "20", 1, 1},     {&f4, "20.5", 2, 2}, {&f3, "70.4", 9, 7}, // n rounds to 0
        {&f3, "70,4", 9, 7},   {&f3, "70.5", 9, 7}, // half to even: 0
        {&f3, "71.5", 10, 7},                      // half to even: 2
        {&f3, "90", 10, 7},    {&f3, "91", 11, 7},  {&f3, "5", 1, 1},  {&f3, "0", 0, 0}, {&f3, "-3", 0, 0},
    };
    for (const auto &c : cases) {
        c.Part->SetInVal(0, QString::fromUtf8(c.Text));
        EXPECT_EQ(c.Part->Bal(), c.Points) << c.Text;
        // The item changes as soon as the quantity passes the top bound, even if no step is
        // counted: 70.4 still scores 9 points but already selects item 7. Zero and negative
        // quantities select item 0.
        EXPECT_EQ(c.Part->SelectedPunkt, c.Punkt) << c.Text;
        EXPECT_EQ(c.Part->GetInVal(0), QString::fromUtf8(c.Text));
    }
    // A text that is no number leaves points and input, not the bracket.
    f3.SetInVal(0, QStringLiteral("35"));
    // After a failed entry, points and selection disagree: the 5 points and the text 35 stay while
    // SelectedPunkt drops to 0. A zero selection therefore does not imply zero points.
    f3.SetInVal(0, QStringLiteral("много"));
    EXPECT_EQ(f3.Bal(), 5);
    EXPECT_EQ(f3.GetInVal(0), QStringLiteral("35"));
    EXPECT_EQ(f3.SelectedPunkt, 0);
}

TEST_F(ASUTPTest, VariantsMatchTheirExactTextsInEitherLanguage)
{
    // The stored variant has a space at both ends and the comparison does not trim, so the same
    // text without them is not found.
    EXPECT_EQ(GetASUTPVarIndexByName(0, 2, QStringLiteral(" Непрерывно-дискретный-II ")), 3);
    EXPECT_EQ(GetASUTPVarIndexByName(0, 2, QStringLiteral("Непрерывно-дискретный-II")), -1);
    // The result counts from 0, so variant VII is index 6; -1 means not found.
    EXPECT_EQ(GetASUTPVarIndexByName(2, 4, QStringLiteral("VII ступінь")), 6);
    EXPECT_EQ(GetASUTPVarIndexByName(0, 1, QStringLiteral("I степень")), 0);
    // An unknown table or factor number gives -1 as well, not an error.
    EXPECT_EQ(GetASUTPVarIndexByName(3, 1, QStringLiteral("I степень")), -1);
    EXPECT_EQ(GetASUTPVarIndexByName(0, 5, QStringLiteral("I степень")), -1);
    EXPECT_EQ(GetASUTPVarIndexByName(0, 1, QString()), -1);
    EXPECT_EQ(GetASUTPVarIndexByName(0, 3, QStringLiteral("до 5")), -1); // counted factors have no variants

    auto t = Table(2);
    TRascenkaASUTP &f7 = Factor(*t, 7);
    f7.SetInVal(0, QStringLiteral("V степень"));
    EXPECT_EQ(f7.Bal(), 9);
    f7.SetInVal(0, QStringLiteral("VIII степень"));
    EXPECT_EQ(f7.Bal(), 9);
    EXPECT_EQ(f7.SelectedPunkt, 0);
    // With no variant selected, the last accepted text comes back as it was entered, here Russian
    // although Ukrainian is asked for.
    EXPECT_EQ(f7.GetInVal(1), QStringLiteral("V степень"));
}

TEST_F(ASUTPTest, PickListsAndFullTexts)
{
    // The last argument counts parts from 0, so 1 is factor 2. The spaces inside the quotes must
    // stay, because a picked text is matched exactly.
    EXPECT_EQ(ASUTP_TableVariantsList(0, 0, 1),
              QStringLiteral("\"Непрерывный\",\"Полунепрерывный\",\"Непрерывно-дискретный-I\","
                             "\" Непрерывно-дискретный-II \",\"Циклический\",\"Дискретный\""));
    // Six commas separate seven variants.
    EXPECT_EQ(ASUTP_TableVariantsList(1, 1, 3).count(QChar(',')), 6);
    EXPECT_EQ(ASUTP_TableVariantsList(0, 0, 2), QString());
    EXPECT_EQ(ASUTP_TableVariantsListFULL(0, 0, 2), QString());
    EXPECT_TRUE(ASUTP_TableVariantsListFULL(0, 0, 0).startsWith(
        QStringLiteral("\"I степень - ТОУ имеет действующие аналоги в СССР и, возможно, за рубежом\",")));

    auto t = Table(0);
    EXPECT_EQ(t->GetASUTP_TableVariantsFULL(0, 3, 0), QStringLiteral("до 5"));
    EXPECT_EQ(t->GetASUTP_TableVariantsFULL(0, 3, 1), QStringLiteral("свыше 5 до 10"));
    EXPECT_EQ(t->GetASUTP_TableVariantsFULL(1, 3, 1), QStringLiteral("понад 5 до 10"));
    // Index 6 is the row for steps above the top bound, the same row that the bracket test reports
    // as item 7.
    EXPECT_EQ(t->GetASUTP_TableVariantsFULL(0, 3, 6), QStringLiteral("За каждые 20 свыше 70"));
    EXPECT_EQ(t->GetASUTP_TableVariantsFULL(1, 3, 6), QStringLiteral("за кожні 20 понад 70"));
    // An index past the last row, or a part number the table does not have, yields an empty text.
    EXPECT_EQ(t->GetASUTP_TableVariantsFULL(0, 3, 7), QString());
    EXPECT_EQ(t->GetASUTP_TableVariantsFULL(0, 9, 0), QString());
    auto t2 = Table(2);
    // The second argument is a part's position counted from 1, not its factor number: in table 2
    // position 2 is a counted part, while factor 2 takes variant texts.
    EXPECT_EQ(t2->GetASUTP_TableVariantsFULL(0, 2, 4), QStringLiteral("За каждые 30 свыше 70"));

    EXPECT_EQ(TCollRascenkaASUTP::GetNameASUTPPatrs(0, true, true, 2),
              QStringLiteral("Разработка информационного обеспечения (ИО)"));
    EXPECT_EQ(TCollRascenkaASUTP::GetNameASUTPPatrs(1, false, false, 4), QStringLiteral("Програмне забезп."));
    EXPECT_EQ(TCollRascenkaASUTP::GetNameASUTPPatrsShortSmall(1, 1), QStringLiteral("оз"));
    // Sub-parts count from 0, so 3 is the fourth price of table 1; 5 is past the end and gives an
    // empty text.
    EXPECT_EQ(TCollRascenkaASUTP::GetTable2MulStr(3), QStringLiteral("4920"));
    EXPECT_EQ(TCollRascenkaASUTP::GetTable2MulStr(5), QString());
}

TEST_F(ASUTPTest, TableOneScoresFiveSubPartsWithTheirPrices)
{
    auto t = Table(1);
    Factor(*t, 2).SetInVal(0, QStringLiteral("Непрерывный"));   // 1,1,1,1,1
    Factor(*t, 5).SetInVal(0, QStringLiteral("10"));            // 2,2,2,2,2
    Factor(*t, 6).SetInVal(0, QStringLiteral("II степень"));    // 3,2,3,3,3
    // The two steps above the bound are added to all five sub-points: 55 + 5 * 2 = 65, and
    // sub-point 1 becomes 7 + 2 = 9.
    Factor(*t, 9).SetInVal(0, QStringLiteral("2600"));          // 9,7,13,13,13 + 2
    EXPECT_EQ(Factor(*t, 6).Bal(), 14);
    EXPECT_EQ(Factor(*t, 9).Bals(1), 9);
    EXPECT_EQ(Factor(*t, 9).Bal(), 65);
    // A part whose sub-points are all deselected adds nothing anywhere.
    for (int j = 0; j < 5; ++j)
        Factor(*t, 9).InvertPunct(j);
    // An index outside the five sub-points is ignored.
    Factor(*t, 9).InvertPunct(7);
    // Refreshing must not bring deselected sub-points back; the sum stays 0.
    Factor(*t, 9).RefreshState();
    EXPECT_EQ(Factor(*t, 9).Bal(), 0);
    // Sub-point 1 of Ф6 deselected.
    Factor(*t, 6).InvertPunct(1);
    // Deselecting takes effect without a refresh: 14 less the 2 points of sub-point 1.
    EXPECT_EQ(Factor(*t, 6).Bal(), 12);

    // Points are summed per sub-part and multiplied by its own price. Sub-part 1 has 1 + 2 = 3
    // because its point of Ф6 is off; the others have 1 + 2 + 3 = 6.
    EXPECT_EQ(t->Calc(), 6 * 2040 + 3 * 1240 + 6 * 1830 + 6 * 4920 + 6 * 6000);
    EXPECT_EQ(t->Bal5(1), 3);
    EXPECT_EQ(t->Bal(), 27);
    EXPECT_EQ(t->Summa5(0), 12240);
    // Stage ТП takes the remaining 80 % of sub-part 0: 12 240 * 0.8 = 9792.
    EXPECT_EQ(t->Stads[0]->Summa5[0], 9792);
    EXPECT_EQ(t->Stads[1]->Summa5[4], 28800);
    // Both stages at the price list's shares: no stage factor anywhere.
    EXPECT_EQ(t->RaschetNumeric5(0), QStringLiteral("(1 + 2 + 3) * 2040 = 12 240"));
    EXPECT_EQ(t->RaschetNumeric5(1), QStringLiteral("(1 + 2) * 1240 = 3 720"));
    EXPECT_TRUE(t->RaschetNumeric().endsWith(
        QStringLiteral("12 240 + 3 720 + 10 980 + 29 520 + 36 000 = 92 460")));
    // This form shows the points already added up and separates its lines with a carriage return
    // and line feed.
    EXPECT_EQ(t->GetRaschetNumeric(false, 1).section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("6 * 2040"));
    const QString name = t->GetNameForPrint(0, 1);
    EXPECT_FALSE(name.contains(QStringLiteral("КС")));
    EXPECT_TRUE(name.contains(QStringLiteral("\"Организационное обесп.\"\nБаллы =3\n")));
    EXPECT_TRUE(name.endsWith(QStringLiteral("Табл. 2.3, цена 1-го балла, руб \nОбщесистемные реш.=2040 \n"
                                             "Организационное обесп.=1240 \nИнформационное обесп.=1830 \n"
                                             "Математическое обесп.=4920 \nПрограммное обесп.=6000")));

    // Only stage РД: its own percentages, and the stage lines.
    t->Stads[0]->IsCalc = false;
    // Each sub-part is reduced by its own РД share before summing: 20 % of 12 240, 60 % of 3720,
    // 50 % of 10 980, 10 % of 29 520 and 80 % of 36 000.
    EXPECT_EQ(t->Calc(), 2448 + 2232 + 5490 + 2952 + 28800);
    EXPECT_EQ(t->RaschetNumeric5(0), QStringLiteral("(1 + 2 + 3) * 2040 * 0.2 = 2 448"));
    EXPECT_TRUE(t->GetNameForPrint(1, 2).endsWith(
        QStringLiteral("Стадія РД\nКзр = 0.2\nКоз = 0.6\nКіз = 0.5\nКмз = 0.1\nКпз = 0.8")));
    // Both stages with shares that do not add up to 100.
    t->Stads[0]->IsCalc = true;
    // The shares of sub-part 2 now total 60 + 50 = 110 %, which prints as a factor of 1.1;
    // sub-parts still at 100 % get no factor line.
    t->Stads[0]->ProcValue5[2] = 60;
    t->Calc();
    EXPECT_TRUE(t->GetNameForPrint(0, 1).endsWith(QStringLiteral("Табл. 2.3, цена 1-го балла, руб \n"
                                                                 "Общесистемные реш.=2040 \n"
                                                                 "Организационное обесп.=1240 \n"
                                                                 "Информационное обесп.=1830 \n"
                                                                 "Математическое обесп.=4920 \n"
                                                                 "Программное обесп.=6000\n\nКСио = 1.1")));
}

TEST_F(ASUTPTest, TableTwoStagesAndTheCoefficientOfIdenticalSubObjects)
{
    auto t = Table(2);
    Factor(*t, 2).SetInVal(0, QStringLiteral("Непрерывный")); // 1
    // Table 2 has one price per point, 4380, split between the stages as 1752 and 2628.
    EXPECT_EQ(t->Calc(), 4380);
    EXPECT_EQ(t->Stads[1]->Summa, 2628);
    EXPECT_EQ(t->RaschetNumeric(), QStringLiteral("1 * 4380 = 4 380"));

    t->Stads[0]->IsCalc = false;
    EXPECT_EQ(t->Calc(), 2628); // RoundF(60 * 4380 / 100)
    EXPECT_EQ(t->RaschetNumeric(), QStringLiteral("1 * 4380 * 0.6 = 2 628"));
    EXPECT_TRUE(t->GetNameForPrint(0, 1).endsWith(QStringLiteral("\nСтадия РД; КС = 0.6")));
    t->Stads[0]->IsCalc = true;
    t->Stads[1]->IsCalc = false;
    t->Calc();
    // Ukrainian puts the stage factor on a line of its own, where the Russian text keeps it beside
    // the stage name.
    EXPECT_TRUE(t->GetNameForPrint(1, 1).endsWith(QStringLiteral("\nСтадія ТП\nКС = 0.4")));

    // Both stages off: no cost, the points still summed, the stage costs
    // as they were.
    t->Stads[0]->IsCalc = false;
    EXPECT_EQ(t->Calc(), 0);
    EXPECT_EQ(t->Bal(), 1);
    // These sums are left from earlier runs, so a stage's Summa is not proof of a current cost
    // once both stages are off.
    EXPECT_EQ(t->Stads[0]->Summa, 1752);
    EXPECT_EQ(t->Stads[1]->Summa, 2628);

    // The coefficient for several identical sub-objects multiplies the
    // points of the counted factors, not the cost.
    t->Stads[0]->IsCalc = t->Stads[1]->IsCalc = true;
    Factor(*t, 5).SetInVal(0, QStringLiteral("10")); // 2
    Factor(*t, 9).SetInVal(0, QStringLiteral("30")); // 2
    t->Koef->Add(Koef(KoeffPointCountCode, 2, 1000));
    // The counted factors score 2 + 2 = 4, doubled to 8; with the 1 point of factor 2 that makes 9
    // * 4380 = 39 420.
    EXPECT_EQ(t->Calc(), (1 + 2 * 4) * 4380);
    // Bal() leaves the counted factors out while this coefficient is present, so it returns 1
    // rather than 5 or 9.
    EXPECT_EQ(t->Bal(), 1);
    EXPECT_EQ(t->RaschetNumeric(), QStringLiteral("(1 +  ( 2 + 2 ) *2) * 4380 = 39 420"));
}

TEST_F(ASUTPTest, TableOneWithTheCoefficientOfIdenticalSubObjects)
{
    auto t = Table(1);
    Factor(*t, 2).SetInVal(0, QStringLiteral("Непрерывный")); // 1 each
    Factor(*t, 10).SetInVal(0, QStringLiteral("3"));          // 1 each
    t->Koef->Add(Koef(KoeffPointCountCode, 3, 1000));
    t->Calc();
    // The coefficient works within each sub-part: 1 + 3 * 1 = 4 points, and 4 * 2040 = 8160.
    EXPECT_EQ(t->Summa5(0), (1 + 3 * 1) * 2040);
    EXPECT_EQ(t->Bal5(0), 1);
    EXPECT_EQ(t->RaschetNumeric5(0), QStringLiteral("(1 + 1*3) * 2040 = 8 160"));
}

TEST_F(ASUTPTest, IndexCoefficientIsNotAppliedTwice)
{
    auto t = Table(2);
    InitASUTPSmetaKoef(*t->Koef);
    ASSERT_GE(t->Koef->GetInedxByGuid(KoeffASUTPSmetaCode), 0);
    TCollKoefficent parent(QStringLiteral("К"));
    auto other = Koef(QStringLiteral("K-1"), 1.2);
    parent.Add(std::move(other));
    t->CheckIndexAndAtutoKoeff(&parent);
    // The parent's coefficient does not belong to collection 0АСУ yet, so the table keeps its own
    // index.
    EXPECT_GE(t->Koef->GetInedxByGuid(KoeffASUTPSmetaCode), 0);
    // The pointer was moved into the parent, so the coefficient has to be reached through the
    // collection. Marking it 0АСУ is what makes the next call drop the table's own index.
    parent.GetItem(0)->Sbornik = QStringLiteral("0АСУ");
    t->AssignKoefFromParent(&parent, -1);
    EXPECT_EQ(t->Koef->GetInedxByGuid(KoeffASUTPSmetaCode), -1);
    t->Koef->Add(Koef(QStringLiteral("K-2"), 1.5));
    t->DeleteKoef(QStringLiteral("K-2"));
    // Deleting a code that is not in the list does nothing.
    t->DeleteKoef(QStringLiteral("K-9"));
    EXPECT_EQ(t->Koef->GetInedxByGuid(QStringLiteral("K-2")), -1);
}

TEST_F(ASUTPTest, StoredTablesRoundTripAndOldIndexCoefficientsMigrate)
{
    auto t = Table(1);
    t->IsCalc = false;
    t->Name1 = QStringLiteral("своя");
    // The values set here differ from what Table() and the constructor give, so a field lost in
    // storage shows up after loading.
    t->SetDigCount(2);
    Factor(*t, 6).SetInVal(0, QStringLiteral("III степень"));
    Factor(*t, 6).InvertPunct(2);
    Factor(*t, 6).Num = 3;
    t->Stads[1]->IsCalc = false;
    t->Stads[1]->ProcValue5[0] = 25;
    // The price index as documents of older versions stored it.
    t->Koef->Add(Koef(QString(), 6.87, 1000));
    t->Koef->Add(Koef(QStringLiteral("K-1"), 1.2));
    TMemoryStream s;
    QStringList progress;
    t->SaveToStream(s, [&](const QString &text, int, int, QString &, int) { progress << text; });
    EXPECT_EQ(progress.size(), 8); // the table and each of its seven parts
    // Writing leaves the position at the end; reading has to start from the beginning.
    s.Rewind();

    // The reader starts as table 0 on purpose: type, stages and names must come from the stream,
    // not from the constructor.
    TCollRascenkaASUTP read(0);
    read.Add(std::make_unique<TRascenkaASUTP>()); // the reader appends
    read.LoadFromStream(s);
    EXPECT_FALSE(read.IsCalc);
    EXPECT_EQ(read.tpTable(), 1);
    EXPECT_TRUE(read.HasStads);
    EXPECT_EQ(read.Name1, QStringLiteral("своя"));
    EXPECT_EQ(read.DigCount(), 2);
    EXPECT_EQ(read.Name2[0], t->Name2[0]);
    ASSERT_EQ(read.Count(), 8);
    // Factor 6 is the third part of table 1; the part added before loading shifts it to index 3.
    const TRascenkaASUTP &f6 = *read.GetRasc(3);
    EXPECT_EQ(f6.F_idx, 6);
    EXPECT_EQ(f6.Num, 3);
    EXPECT_EQ(f6.SelectedPunkt, 3);
    EXPECT_EQ(f6.Bals(0), 6);
    EXPECT_FALSE(f6.PunctSelected(2));
    EXPECT_TRUE(f6.PunctSelected(1));
    EXPECT_EQ(f6.GetInVal(0), QStringLiteral("III степень"));
    EXPECT_EQ(f6.Name[1], QStringLiteral("Ступінь розвиненості інформаційних функцій АСУТП (Ф6)"));
    EXPECT_FALSE(read.Stads[1]->IsCalc);
    EXPECT_EQ(read.Stads[1]->ProcValue5[0], 25);
    EXPECT_EQ(read.Stads[1]->Name[0], QStringLiteral("РД"));
    EXPECT_EQ(read.Koef->Sbornik, QStringLiteral("0АСУ"));
    const int index = read.Koef->GetInedxByGuid(KoeffASUTPSmetaCode);
    ASSERT_GE(index, 0);
    // Loading turns the old level 1000 entry into the coded index at level 2000 and keeps its
    // value of 6.87.
    EXPECT_EQ(read.Koef->GetItem(index)->Level, 2000);
    EXPECT_EQ(read.Koef->GetItem(index)->Sbornik, QStringLiteral("0АСУ"));
    EXPECT_EQ(read.Koef->GetItem(index)->get_Value(), 6.87);
    // The old entry is converted in place: still two coefficients, the index and K-1.
    EXPECT_EQ(read.Koef->GetCount(), 2);

    // A part stored without its sub-points keeps all of them.
    TMemoryStream part;
    {
        TPropertyWriter w(part);
        // The payload is written by hand in the order the loader reads it, so a change to that
        // order has to be repeated here.
        TMemoryStream &p = w.Payload();
        p.WriteByte(1);
        p.WriteByte(2);
        p.WriteInt32(0);
        for (int i = 0; i < 3; ++i)
            StrToStream(p, QString());
        for (int i = 0; i < 6; ++i)
            p.WriteDouble(1);
        for (int i = 0; i < 5; ++i)
            p.WriteByte(0);
        w.Put(1);
        w.End();
    }
    part.Rewind();
    TRascenkaASUTP old;
    // Clearing the flags first proves that loading sets them, rather than the part's initial
    // state.
    old.SelectedPunkts.fill(false);
    old.LoadFromStream(part);
    EXPECT_TRUE(old.PunctSelected(4));
    EXPECT_EQ(old.id, 2);
}

} // namespace
