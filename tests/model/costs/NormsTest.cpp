/*
 * Checks the wage calculation and the built-in yearly parameter sets from the bottom up. It starts
 * with GetTarif, which turns a minimum wage and a grade into an hourly wage, goes on to the
 * contents of the two parallel lists of sets, and then to Calculate, which combines both into wage
 * and contribution coefficients. The last tests cover storing and copying a set and a list. Tests
 * that change a set work on a copy, because the built-in lists are shared by the whole process.
 */
#include "CostsTestSupport.h"
#include "TestSupport.h"
#include "UClassNorms.h"
#include "UCostModel.h"
#include "Util.h"

#include <gtest/gtest.h>

namespace {

// The expected texts contain numbers such as "10 628,39", so the fixture fixes a decimal comma and
// a space between thousands for each test. Without that the strings would depend on the machine's
// settings.
class NormsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitCostModel(); }
    ScopedRegionalSettings FSettings{QChar(','), QChar(' ')};
};

// A copy of a built-in set.
std::unique_ptr<TNorms> Copy(const TCollNorms *list, int index)
{
    // The 0 is only a starting method; AssignFrom brings over the source's own, along with its
    // contributions and structure.
    auto set = std::make_unique<TNorms>(0);
    set->AssignFrom(*list->GetItem(index));
    return set;
}


// The result is hourly: 10628.39 / 166.17 / 1.308 * 2.075 = 101.467, rounded to 101.47. The
// formula text goes on to multiply by the monthly hours, a factor that is not in the returned
// number. The text arguments start as "old" to show that they are overwritten, even when the
// coefficient text ends up empty.
TEST_F(NormsTest, WageOfAGradeByMethod)
{
    QString formula = QStringLiteral("old");
    QString koef = QStringLiteral("old");
    EXPECT_DOUBLE_EQ(GetTarif(formula, koef, 1, 7.0, 10628.39, 3.8, 166.17), 101.47);
    EXPECT_EQ(koef, QString());
    EXPECT_EQ(formula, QStringLiteral("10 628,39/ 166,17/ 1,308* 2,075* 166,17"));

    // Method 5 first rounds the ratio of the two grade coefficients to four decimals, 2.075 /
    // 1.308 = 1.5864, and explains it in the second text. For these inputs the wage is the same as
    // by method 1.
    EXPECT_DOUBLE_EQ(GetTarif(formula, koef, 5, 7.0, 10628.39, 3.8, 166.17), 101.47);
    EXPECT_EQ(koef, QStringLiteral("1,5864 = 2,075/ 1,308"));
    EXPECT_EQ(formula, QStringLiteral("10 628,39/ 166,17* 1,5864* 166,17"));

    // Method 0 as method 1; an older year.
    EXPECT_DOUBLE_EQ(GetTarif(formula, koef, 0, 7.0, 2300, 3.8, 167.58), 21.77);
    EXPECT_EQ(formula, QStringLiteral("2 300,00/ 167,58/ 1,308* 2,075* 167,58"));
}

// The wage 16600 over 166 hours gives exactly 100 per hour, and the average grade 1.0 divides by
// 1. Tenths between whole grades are interpolated: 7.5 lies halfway between 2.075 and 2.394, at
// 2.2345, and the expected coefficient is 2.235.
TEST_F(NormsTest, GradeCoefficientsBetweenWholeGrades)
{
    // With an average grade of 1.0 and an hourly wage of 100 the result is
    // 100 times the grade's coefficient. Grade 2.25 is an exact half: it
    // rounds to the even tenth, 2.2.
    const std::pair<double, double> grades[] = {{1.0, 1.0},   {2.0, 1.08},  {2.1, 1.091}, {3.8, 1.308},
                                                {7.0, 2.075}, {7.5, 2.235}, {8.0, 2.394}, {2.25, 1.101}};
    for (const auto &[grade, coefficient] : grades) {
        QString formula, koef;
        EXPECT_DOUBLE_EQ(GetTarif(formula, koef, 1, grade, 16600, 1.0, 166), RoundF(2, 100 * coefficient)) << grade;
    }
}

// Both kinds of bad input return 0, but they differ in the texts. An average grade outside 1 to 8,
// or zero hours, returns before anything is written; a bad worker's grade still replaces the
// formula. So a changed text is no sign of a valid wage. The average grade is rounded to tenths
// before the check: 0.94 becomes 0.9 and fails.
TEST_F(NormsTest, GradesOutsideTheTable)
{
    struct Case {
        double Razriad, nTrud, nChas;
        bool TextsWritten;
    };
    const Case cases[] = {
        {7.0, 0.9, 166, false}, {7.0, 8.1, 166, false}, {7.0, 0.94, 166, false}, {7.0, 3.8, 0, false},
        {7.0, -3, 166, false},  {0.5, 3.8, 166, true},  {8.5, 3.8, 166, true},   {-1, 3.8, 166, true},
    };
    for (const Case &c : cases) {
        QString formula = QStringLiteral("old");
        QString koef = QStringLiteral("old");
        EXPECT_EQ(GetTarif(formula, koef, 5, c.Razriad, 10000, c.nTrud, c.nChas), 0) << c.Razriad << " " << c.nTrud;
        EXPECT_EQ(formula != QStringLiteral("old"), c.TextsWritten) << c.Razriad << " " << c.nTrud;
    }
    // 7.96 rounds to grade 8.0, inside the table.
    QString formula, koef;
    EXPECT_GT(GetTarif(formula, koef, 1, 7.0, 10000, 7.96, 166), 0);
}

TEST_F(NormsTest, BuiltInListsOfBothMethods)
{
    // These are ASSERTs because the code below dereferences the lists and their items; a missing
    // one would crash instead of failing.
    ASSERT_NE(CollNORMS(), nullptr);
    ASSERT_NE(CollNORMSDSTU(), nullptr);
    ASSERT_EQ(CollNORMS()->Count(), 19);
    ASSERT_EQ(CollNORMSDSTU()->Count(), 19);
    EXPECT_EQ(CollNORMS()->GetItem(19), nullptr);
    EXPECT_EQ(CollNORMS()->GetItem(-1), nullptr);
    // The year at each index. 2018 and 2021 occur twice, since the rules changed within those
    // years, and 2014 and 2019 have no set, so an index cannot be computed from a year.
    const int years[] = {2008, 2009, 2010, 2011, 2012, 2013, 2015, 2016, 2017, 2018,
                         2018, 2020, 2021, 2021, 2022, 2023, 2024, 2025, 2026};
    for (int i = 0; i < 19; ++i) {
        const TNorms &dbn = *CollNORMS()->GetItem(i);
        const TNorms &dstu = *CollNORMSDSTU()->GetItem(i);
        EXPECT_EQ(dbn.TypeDSTU(), 0) << i;
        // In this list too, the first five sets, 2008 to 2012, use method 0; method 1 starts with
        // 2013 at index 5.
        EXPECT_EQ(dstu.TypeDSTU(), i < 5 ? 0 : 1) << i;
        EXPECT_EQ(dbn.NaborStru.TypeDSTUView(), dbn.TypeDSTU()) << i;
        EXPECT_EQ(dstu.NaborStru.TypeDSTUView(), dstu.TypeDSTU()) << i;
        // The same year has the same GUID in both lists, so a GUID identifies a set only together
        // with its method.
        EXPECT_EQ(dbn.GUID, dstu.GUID);
        EXPECT_TRUE(dbn.Name[0].contains(QString::number(years[i]))) << i;
        EXPECT_TRUE(dbn.Name[1].contains(QString::number(years[i]))) << i;
        EXPECT_DOUBLE_EQ(dbn.RazrMid, 3.8);
        EXPECT_DOUBLE_EQ(dbn.RazrSmt, 7.0);
        EXPECT_GT(dbn.NormTime, 160);
        EXPECT_FALSE(dbn.NameZP[0].isEmpty());
        EXPECT_FALSE(dbn.DiscrZP[1].isEmpty());
        EXPECT_EQ(dbn.NaborStru.Count(), 3);
        EXPECT_GT(dbn.PayPF.Count(), 0) << i;
        // The stored version re-initialises a table of contributions, the
        // set's own except for 2017 to 2021 (stored 10, loaded 11 or 12).
        for (const TNorms *set : {&dbn, &dstu}) {
            TCollPayPF again;
            again.Init(set->ver);
            EXPECT_GT(again.Count(), 0) << "set " << i << " version " << set->ver;
            // Sets 8 to 12 must differ here: their stored version 10 has nonzero rates for the
            // second and third contributions, while the tables they were loaded with have zeros.
            EXPECT_EQ(again.IsEqul(set->PayPF), i < 8 || i > 12) << "set " << i << " version " << set->ver;
        }
        EXPECT_DOUBLE_EQ(dbn.ZPKoef(), 1.0);
    }
    const TNorms &first = *CollNORMS()->GetItem(0);
    EXPECT_EQ(first.GUID, QStringLiteral("85E5059F-CEA2-4D3B-8D10-683B435561A7"));
    EXPECT_EQ(first.NameZP[0], QStringLiteral("Уровень заработной платы на 2008 год - 2300 грн."));
    EXPECT_EQ(first.ver, 3);
    EXPECT_DOUBLE_EQ(first.NormTime, 167.58);
    const TNorms &last = *CollNORMSDSTU()->GetItem(18);
    EXPECT_EQ(last.GUID, QStringLiteral("34A4C2BD-3984-459C-8AD7-03FDF009F740"));
    EXPECT_EQ(last.Name[0],
              QStringLiteral("Параметры ДЦ на 2026 год согласно КНУ Руководство по определению стоимости ПИР (приказ №281)"));
    EXPECT_DOUBLE_EQ(last.ZPMid, 23812.34);
    EXPECT_TRUE(last.NameZP[1].contains(QStringLiteral("10628,39 грн.; \n(КНУ")));
    EXPECT_EQ(last.DiscrZP[0], QStringLiteral("Кодекс законов о труде Украины; Закон Украины №2136 \"Об организации "
                                              "трудових отношений в условиях военного положения\""));
    // The Latin and Cyrillic letters look alike, so the Latin one is joined in separately.
    // Retyping the built-in text with the Cyrillic letter breaks this check.
    EXPECT_TRUE(CollNORMS()->GetItem(14)->DiscrZP[0].contains(QStringLiteral("от 19.08.2021 ") + QChar('c') +
                                                               QStringLiteral(" учетом")))
        << "a Latin c";
    // The two trailing spaces belong to the expected text.
    EXPECT_TRUE(CollNORMS()->GetItem(9)->NameZP[0].endsWith(QStringLiteral("№7/15-1904)  ")));
}

TEST_F(NormsTest, ContributionsAndStructureOfEachYear)
{
    // 2017 to 2021 (before order №281) store version 10 and are initialised
    // with the later version of their structure.
    const int stored[] = {10, 10, 10, 10, 10};
    const int loaded[] = {11, 11, 12, 12, 12};
    for (int i = 8; i <= 12; ++i) {
        const TNorms &set = *CollNORMSDSTU()->GetItem(i);
        EXPECT_EQ(set.ver, stored[i - 8]) << i;
        TCollPayPF pay;
        pay.Init(loaded[i - 8]);
        EXPECT_TRUE(set.PayPF.IsEqul(pay)) << i;
        // IsEqul ignores names, so the name of the legal basis is compared separately.
        EXPECT_EQ(set.PayPF.Name[0], pay.Name[0]) << i;
    }

    // 2013: version 7 stored and loaded, the structure of version 7 (ДБН
    // table by the ДБН method, ДСТУ table by the ДСТУ one).
    const TNorms &dbn2013 = *CollNORMS()->GetItem(5);
    const TNorms &dstu2013 = *CollNORMSDSTU()->GetItem(5);
    EXPECT_EQ(dbn2013.ver, 7);
    for (const TNorms *set : {&dbn2013, &dstu2013}) {
        TCollPayPF v7;
        v7.Init(7);
        EXPECT_TRUE(set->PayPF.IsEqul(v7));
        EXPECT_EQ(set->NaborStru.Name[0], QStringLiteral("ДСТУ Б Д.1.1-7:2013, приложение Л, таблица Л.1"));
    }
    // The same structure version has a different number of rows for each method, so version and
    // method together select the table.
    EXPECT_EQ(dbn2013.NaborStru.Item(0)->Count(), 14);
    EXPECT_EQ(dstu2013.NaborStru.Item(0)->Count(), 20);

    // 2023 to 2026 store the version 13 they load: a set re-initialised
    // with its stored version must keep its contributions.
    for (int i = 15; i < 19; ++i) {
        const TNorms &set = *CollNORMSDSTU()->GetItem(i);
        EXPECT_EQ(set.ver, 13) << i;
        TCollPayPF again;
        again.Init(set.ver);
        EXPECT_GT(again.Count(), 0) << i;
        EXPECT_TRUE(set.PayPF.IsEqul(again)) << i;
    }
    // 2021 by order №281: the averaged structure.
    EXPECT_DOUBLE_EQ(CollNORMSDSTU()->GetItem(13)->NaborStru.Item(0)->Item(15)->Proc, 0.1);
    // A year without a structure of its version and method: empty tables.
    EXPECT_EQ(CollNORMS()->GetItem(8)->NaborStru.Item(0)->Count(), 0);
}

// Traces a full calculation. The hourly wage 7800 / 166.08 / 1.308 * 2.075 = 74.505 is rounded to
// 74.51 first and only then multiplied by 166.08, giving 12374.62; without the intermediate
// rounding it would be 12373.85. The wage coefficient is the given wage divided by this one, here
// 1.2 by construction.
TEST_F(NormsTest, BaseSetCalculation)
{
    auto set = Copy(CollNORMSDSTU(), 10); // 2018 by change №3: ДСТУ table, 22 %
    set->Calculate(1, QStringLiteral("НДС 20%"), 12374.62 * 1.2);
    EXPECT_DOUBLE_EQ(set->ZPSmt, 12374.62);
    EXPECT_EQ(set->FormulaZP, QStringLiteral("7 800,00/ 166,08/ 1,308* 2,075* 166,08"));
    EXPECT_DOUBLE_EQ(set->FSSKoef(), 0.22);
    EXPECT_DOUBLE_EQ(set->get_FSSProcent(), 22);
    EXPECT_EQ(set->get_FSSFormula(), QStringLiteral("22% + 0% + 0%"));
    EXPECT_DOUBLE_EQ(set->ZPKoef(), 1.2);
    EXPECT_DOUBLE_EQ(set->NaborStru.GetKoeffByVidzat(vzProj), 1.0485);
}

// With a base set, the coefficient compares two wages, each built from its rounded hourly figure:
// 74.51 * 166.08 = 12374.62 for the chosen year and 21.77 * 167.58 = 3648.22 for the base. Their
// ratio is 3.39196 to five decimals.
TEST_F(NormsTest, ChosenYearAgainstTheBaseSet)
{
    auto base = Copy(CollNORMS(), 0);
    auto year = Copy(CollNORMSDSTU(), 10);
    year->Calculate(1, *base, QStringLiteral("НДС 20%"));
    // The base's wage, computed with this set's method; its formula stays.
    EXPECT_DOUBLE_EQ(year->ZPSmt, 3648.22);
    EXPECT_EQ(year->FormulaZP, QStringLiteral("2 300,00/ 167,58/ 1,308* 2,075* 167,58"));
    EXPECT_DOUBLE_EQ(year->ZPKoef(), RoundF(5, 12374.62 / 3648.22));
    EXPECT_DOUBLE_EQ(year->FSSKoef(), 0.22);

    // Method 5 keeps 4 decimals of the wage coefficient.
    year->SetTypeDSTU(5);
    year->Calculate(1, *base, QStringLiteral("НДС 20%"));
    // Compares the coefficient with its own rounding, which tests its precision and not its value:
    // the earlier 3.39196 would fail, as it rounds to 3.392.
    EXPECT_DOUBLE_EQ(year->ZPKoef(), RoundF(4, year->ZPKoef()));
    EXPECT_FALSE(year->FormulaKoef.isEmpty());
}

// An average grade of 9 makes the computed wage 0. The coefficient then has to stay 1 instead of
// dividing by that zero, both in Calculate and in a direct GetZPKoef call.
TEST_F(NormsTest, SetOutsideTheGradeTableChangesNoWage)
{
    auto set = Copy(CollNORMSDSTU(), 10);
    set->RazrMid = 9; // no coefficient
    set->Calculate(1, QStringLiteral("НДС 20%"), 20000);
    EXPECT_EQ(set->ZPSmt, 0);
    EXPECT_DOUBLE_EQ(set->ZPKoef(), 1);
    EXPECT_DOUBLE_EQ(set->GetZPKoef(5000), 1);
}

TEST_F(NormsTest, StreamAndCopy)
{
    auto set = Copy(CollNORMSDSTU(), 13);
    set->FormulaZP = QStringLiteral("формула");
    set->ZPSmt = 123.45;
    auto koef = std::make_unique<TKoefficent>();
    koef->Code = QStringLiteral("0E6C2F7A-1C1D-4C43-9A4B-1D2E3F405162");
    set->KoefInd.Add(std::move(koef));
    set->Set_DigCount(2);
    // Gives the coefficients and the digit count values other than their defaults, so the checks
    // after loading can tell that they were not stored.
    set->Calculate(1, QStringLiteral("НДС 20%"), 20000);

    const QByteArray bytes = Saved(*set);
    EXPECT_EQ(PropertyCodes(bytes), QList<uint16_t>({1, 2, 3, 4, 5, 6}));
    // Created with method 0 and loaded from a set with method 1, so the method checks below pass
    // only if the stream carries it.
    TNorms copy(0);
    // The added property must be skipped on loading; the next comparison shows that it also
    // disappears on saving.
    TMemoryStream s(WithUnknownProperty(bytes));
    copy.LoadFromStream(s);
    EXPECT_EQ(Saved(copy), bytes);
    EXPECT_EQ(copy.TypeDSTU(), 1);
    EXPECT_EQ(copy.NaborStru.TypeDSTU(), 1) << "the method reaches the structure";
    EXPECT_EQ(copy.KoefInd.Count(), 1);
    EXPECT_EQ(copy.PayPF.FormulaFSS(), QStringLiteral("22% + 0% + 0%"));
    // Not stored: the coefficients, the digit count and the grade formula.
    EXPECT_DOUBLE_EQ(copy.ZPKoef(), 1);
    EXPECT_DOUBLE_EQ(copy.FSSKoef(), 0);
    EXPECT_EQ(copy.DigCount(), 0);
    EXPECT_EQ(copy.FormulaKoef, QString());

    // Clear is partial: a cleared set keeps its GUID and average wage, so it must not be taken for
    // a new one.
    copy.Clear();
    EXPECT_EQ(copy.Name[0], QString());
    EXPECT_EQ(copy.ver, 0);
    EXPECT_EQ(copy.NormTime, 0);
    EXPECT_EQ(copy.KoefInd.Count(), 0);
    EXPECT_EQ(copy.GUID, set->GUID) << "the rest stays";
    EXPECT_DOUBLE_EQ(copy.ZPMid, set->ZPMid);
}

// Round trip of a whole list, then the limits of its leading count. Comparing saved bytes covers
// every stored property of all sets at once, and the remaining size of 0 shows that the reader
// stops exactly at the end.
TEST_F(NormsTest, ListStream)
{
    TCollNorms list;
    list.AssignFrom(*CollNORMSDSTU());
    EXPECT_EQ(list.Count(), 19);
    TCollNorms again;
    TMemoryStream stored(Saved(list));
    again.LoadFromStream(stored);
    EXPECT_EQ(Saved(again), Saved(list));
    EXPECT_EQ(stored.Remaining(), 0);
    EXPECT_EQ(list.GetItem(7)->TypeDSTU(), 1);

    // An empty stream keeps the sets; a count of 0 empties the list.
    TMemoryStream empty;
    list.LoadFromStream(empty);
    EXPECT_EQ(list.Count(), 19);
    TMemoryStream zero;
    zero.WriteInt32(0);
    // Writing leaves the position at the end. Without the rewind the list would find nothing to
    // read and keep its sets, as in the case above.
    zero.Rewind();
    list.LoadFromStream(zero);
    EXPECT_EQ(list.Count(), 0);

    // A negative count is refused, and so is a count of 3 with no sets behind it.
    for (int32_t count : {-1, 3}) {
        TMemoryStream bad;
        bad.WriteInt32(count);
        bad.Rewind();
        EXPECT_THROW(list.LoadFromStream(bad), EReadError) << count;
    }
}

} // namespace
