/*
 * Works out the wage and payroll coefficients of yearly contract-price parameter sets and supplies
 * the built-in sets. A grade is turned into a coefficient from an interpolated table, GetTarif
 * makes an hourly wage and its formula text from it, and TNorms::Calculate scales that by the
 * working time, derives the contribution and wage coefficients and passes both to the cost
 * structure NaborStru. TCollNorms fills its list from a static table of rows or from a stream. Two
 * such lists, differing in the DSTU type of their later sets, are built at first use and shared
 * read-only.
 */
#include "UClassNorms.h"

#include "UStreamAssign.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <array>
#include <cmath>

namespace {

// ---------------------------------------------------------------------------
// Grade coefficients: entries 0 to 80 by tenths of a grade; entries 0 to 9
// are 0, each tenth between two whole grades is the straight line between
// them rounded half up to three decimals.

using TTarifTable = std::array<double, 81>;

// Works in whole thousandths so that the rounding is exact. Grade 3.8 lies between 1186 and 1339:
// 11860 + 153 * 8 = 13084 ten-thousandths, which becomes 1308 and is stored at index 38 as 1.308.
TTarifTable MakeTarifTable()
{
    // Whole grades 1 to 8, in thousandths.
    constexpr std::array<int, 8> whole = {1000, 1080, 1186, 1339, 1542, 1797, 2075, 2394};
    // The empty braces zero the table, which gives entries 0 to 9 their value; the loops start at
    // entry 10.
    TTarifTable table{};
    for (int g = 1; g <= 8; ++g) {
        // The second condition ends the table at grade 8.0. Without it grade 8 would write entries
        // 81 to 89, past the end of the array.
        for (int t = 0; t <= 9 && 10 * g + t <= 80; ++t) {
            const int low = whole[static_cast<size_t>(g - 1)];
            // Grade 8 has no next grade; using its own value avoids reading behind the array and
            // makes the slope zero.
            const int high = g < 8 ? whole[static_cast<size_t>(g)] : low;
            // Ten-thousandths, rounded half up to thousandths.
            const int x = low * 10 + (high - low) * t;
            // The integer division does the rounding: 13084 gives 1308 and 13085 gives 1309.
            // Dividing by 1000.0 must come last, in floating point.
            table[static_cast<size_t>(10 * g + t)] = ((x + 5) / 10) / 1000.0;
        }
    }
    return table;
}

// The table entry of ten times the grade (rounded, ties to even); -1 when
// the grade lies outside the table.
int TarifIndex(double grade)
{
    // Grade 2.25 gives 22.5 and so index 22 in the default rounding mode. A NaN fails both
    // comparisons below and yields -1.
    const double j = std::nearbyint(grade * 10);
    return j >= 0 && j <= 80 ? static_cast<int>(j) : -1;
}

// Maps the -1 of TarifIndex to 0. There is no upper check, so pass only indexes that TarifIndex
// returned, which end at 80.
double TarifKoef(int index)
{
    static const TTarifTable table = MakeTarifTable();
    return index >= 0 ? table[static_cast<size_t>(index)] : 0;
}

// ---------------------------------------------------------------------------
// Built-in sets.

struct TTextPair {
    // Both pointers refer to string literals, which live as long as the program, so pairs can be
    // copied and shared freely.
    const char16_t *Ru;
    const char16_t *Ua;
};

// One built-in set as static data, copied into a TNorms by TCollNorms::Init. The grades are not
// here because all rows share them. The two caption pointers are dereferenced without a test, so a
// new row must give both.
struct TNormsRow {
    const char16_t *Guid;
    TTextPair Name;
    int Ver;      // stored version of the payroll contributions
    int InitVer;  // version that loads contributions and cost structure
    // Hours that go with the wage ZPMid: GetTarif divides the wage by them, and Calculate
    // multiplies the hourly result by them again.
    double NormTime;
    // Wage that belongs to the middle grade RazrMid; the wage for grade RazrSmt is derived from
    // it.
    double ZPMid;
    // Points to a shared caption, as several years use the same text: changing W281 changes the
    // sets of all rows that refer to it.
    const TTextPair *NameZP;
    const TTextPair *DiscrZP;
};

// Wage captions.
const TTextPair W2008 = {u"Уровень заработной платы на 2008 год - 2300 грн.",
    u"Рівень заробітної плати на 2008 рік - 2300 грн."};
const TTextPair W2009 = {u"Уровень заработной платы на 2009 год - 2300 грн.",
    u"Рівень заробітної плати на 2009 рік - 2300 грн."};
const TTextPair W2010 = {u"Уровень заработной платы на 2010 год - 2300 грн.",
    u"Рівень заробітної плати на 2010 рік - 2300 грн."};
const TTextPair W2011 = {u"Уровень заработной платы на 2011 год - 2300 грн.",
    u"Рівень заробітної плати на 2011 рік - 2300 грн."};
const TTextPair W2012 = {u"Уровень заработной платы на 2012 год - 3400 грн.",
    u"Рівень заробітної плати на 2012 рік - 3400 грн."};
const TTextPair W2013 = {u"Уровень заработной платы на 2013 год - 3400 грн.",
    u"Рівень заробітної плати на 2013 рік - 3400 грн."};
const TTextPair W2015 = {u"Уровень заработной платы на 2015 год - 3400 грн.",
    u"Рівень заробітної плати на 2015 рік - 3400 грн."};
const TTextPair W2016 = {u"Уровень заработной платы на 2016 год - 3400 грн.",
    u"Рівень заробітної плати на 2016 рік - 3400 грн."};
const TTextPair W2017 = {u"Уровень заработной платы на 2017 год - 3400 грн.",
    u"Рівень заробітної плати на 2017 рік - 3400 грн."};
const TTextPair W5500 = {u"Уровень ЗП, учтенный индексами и показателями - 3400 грн. ;\nОриентировочный размер ЗП - 5500 грн. (Письмо Минрегиона от 22.02.2018 №7/15-1904)  ",
    u"Рівень заробітної плати на 2017 рік - 3400 грн.;\nОрієнтовний розмір ЗП - 5500 грн. (Лист Мінрегіону від 22.02.2018 №7 / 15-1904) "};
const TTextPair W7800a = {u"Уровень ЗП, учтенный индексами и показателями - 7800 грн.;\n(Приказ ГП \"УкрНДНЦ\" от 24 сентября 2018 г. № 334) ;",
    u"Рівень ЗП, врахованих індексами і показниками - 7800 грн.; \n(Наказ ДП \"УкрНДНЦ\" від 24 вересня 2018 р № 334);"};
const TTextPair W7800b = {u"Уровень ЗП, учтеный индексами и показателями - 7800 грн.;\n(Приказ ГП \"УкрНДНЦ\" от 24 сентября 2018 г. № 334) ;",
    u"Рівень ЗП, врахованих індексами і показниками - 7800 грн.; \n(Наказ ДП \"УкрНДНЦ\" від 24 вересня 2018 р № 334);"};
const TTextPair W281 = {u"Уровень ЗП, учтеный индексами и показателями - 10628,39 грн.;\n(КНУ Руководство по определению стоимости ПИР (приказ от 01.11.2021г. №281);",
    u"Рівень ЗП, врахованих індексами і показниками - 10628,39 грн.; \n(КНУ Настанова з визначення вартості ПВР (наказ від 01.11.2021г. №281);"};
// Legal bases of the wage levels.
const TTextPair L1 = {u"Письмо Министерства труда и социальной политики Украины от 18.09.2007 №6884/0/14-07/13",
    u"Лист Міністерства праці та соціальної політики України від 18.09.2007 №6884/0/14-07/13"};
const TTextPair L2 = {u"Письмо Министерства труда и социальной политики Украины от 30.09.2008 №10338/0/14-08/13",
    u"Лист Міністерства праці та соціальної політики України від 30.09.2008 №10338/0/14-08/13"};
const TTextPair L3 = {u"Письмо Министерства труда и социальной политики Украины от 25.08.2009 №9681/0/14-07/13",
    u"Лист Міністерства праці та соціальної політики України від 25.08.2009 №9681/0/14-07/13"};
const TTextPair L4 = {u"Письмо Министерства труда и социальной политики Украины от 25.08.2010 №9111/0/14-10/13",
    u"Лист Міністерства праці та соціальної політики України від 25.08.2010 №9111/0/14-10/13"};
const TTextPair L5 = {u"Письмо Министерства социальной политики Украины от 23.08.2011 №8515/0/14-11/13",
    u"Лист Міністерства соціальної політики України від 23.08.2011 №8515/0/14-11/13"};
const TTextPair L6 = {u"Письмо Министерства социальной политики Украины от 21.08.2012 №9050/0/14-12/13",
    u"Лист Міністерства соціальної політики України від 21.08.2012 №9050/0/14-12/13"};
const TTextPair L7 = {u"Письмо Министерства социальной политики Украины от 09.09.2014 №10196/0/14-13/13",
    u"Лист Міністерства соціальної політики України від 09.09.2014 №10196/0/14-13/13"};
const TTextPair L8 = {u"Письмо Министерства социальной политики Украины от 20.07.2015 №10846/0/14-15/13",
    u"Лист Міністерства соціальної політики України від 20.07.2015 №10846/0/14-15/13"};
const TTextPair L9 = {u"Письмо Министерства социальной политики Украины от 05.08.2016 №11535/0/14-16/13",
    u"Лист Міністерства соціальної політики України від 05.08.2016 №11535/0/14-16/13"};
const TTextPair L10 = {u"Письмо Министерства социальной политики Украины от 19.10.2017г. №224/0/103-17/214\nс учетом Закона Украины от 16.11.17 №2211-VII",
    u"Лист Міністерства соціальної політики України від 19.10.2017р. №224/0/103-17/214\nз урахуванням Закону України від 16.11.17 №2211-VII"};
const TTextPair L11 = {u"Письмо Министерства социальной политики Украины от 29.07.2019г. №1133/0/206-19\nс учетом Закона Украины от 16.11.17 №2211-VII",
    u"Лист Міністерства соціальної політики України від 29.07.2019р. №1133/0/206-19\nз урахуванням Закону України від 16.11.17 №2211-VII"};
const TTextPair L12 = {u"Письмо Министерства развития экономики, торговли и сельского хозяйства Украины\nот 12.08.2020 №3501-06/219с учетом Закона Украины от 16.11.17 №2211-VII",
    u"Лист Міністерства розвитку економіки, торгівлі та сільського господарства України\nвід 12.08.2020 №3501-06/219 з урахуванням Закону України від 16.11.17 №2211-VII"};
const TTextPair L13 = {u"Информация на официальном сайте Министерства развития экономики, торговли и сельского хозяйства Украины\nот 19.08.2021 c учетом Закона Украины от 16.11.17 №2211-VII",
    u"Інформація на офиційному сайті Міністерства розвитку економіки, торгівлі та сільського господарства України\nвід 19.08.2021 з урахуванням Закону України від 16.11.17 №2211-VII"};
const TTextPair L14 = {u"Кодекс законов о труде Украины; Закон Украины №2136 \"Об организации трудових отношений в условиях военного положения\"",
    u"Кодекс законів про працю України; Закон України №2136 \"Про організацію трудових відносин в умовах воєнного стану\""};

// The sets in list order. The sets from 2023 on store version 13, the one
// they are initialised with: no later version has a table of contributions,
// so a set re-initialised with 14 to 16 would lose its contributions.
const TNormsRow NormsRows[] = {
    {u"85E5059F-CEA2-4D3B-8D10-683B435561A7", {u"Параметры договорной цены на 2008 год", u"Параметри договірної ціни на 2008 рік"}, 3, 3, 167.58, 2300, &W2008, &L1},
    {u"35ECE476-C9BE-4842-932B-7986B8A5ABF4", {u"Параметры договорной цены на 2009 год", u"Параметри договірної ціни на 2009 рік"}, 4, 4, 167.0, 2300, &W2009, &L2},
    {u"D9B26AA7-190A-4441-9887-64922F36E6AF", {u"Параметры договорной цены на 2010 год", u"Параметри договірної ціни на 2010 рік"}, 7, 7, 167.0, 2300, &W2010, &L3},
    {u"589ABAAB-5DB9-442F-810D-901CEB32BF0A", {u"Параметры договорной цены на 2011 год", u"Параметри договірної ціни на 2011 рік"}, 5, 5, 166.33, 2300, &W2011, &L4},
    {u"D9A67921-2D91-4BF9-AC92-B5FF57F8F26F", {u"Параметры договорной цены на 2012 год", u"Параметри договірної ціни на 2012 рік"}, 6, 6, 166.75, 3400, &W2012, &L5},
    {u"AF970669-9044-4637-A984-E7C596680C4C", {u"Параметры договорной цены на 2013 год", u"Параметри договірної ціни на 2013 рік"}, 7, 7, 166.83, 3400, &W2013, &L6},
    {u"F5738C2B-7644-4683-9F65-046FA61724E8", {u"Параметры договорной цены на 2015 год", u"Параметри договірної ціни на 2015 рік"}, 8, 8, 167.0, 3400, &W2015, &L7},
    {u"2630863C-867E-45B0-9A01-9A8F1F68894C", {u"Параметры договорной цены на 2016 год", u"Параметри договірної ціни на 2016 рік"}, 9, 9, 166.92, 3400, &W2016, &L8},
    {u"73B5FB6A-3E57-49C6-B111-01980A3232AA", {u"Параметры договорной цены на 2017 год", u"Параметри договірної ціни на 2017 рік"}, 10, 11, 165.5, 3400, &W2017, &L9},
    {u"A0AA7479-F59D-49FD-9F29-037DDC2D647E", {u"Параметры договорной цены на 2018 год", u"Параметри договірної ціни на 2018 рік"}, 10, 11, 166.08, 5500, &W5500, &L10},
    {u"6F3C1B55-EF79-47CE-9D8D-2F73891B3FA9", {u"Параметры ДЦ на 2018 год согласно Изменению №3 к ДСТУ Б Д.1.1.7:2013", u"Параметри ДЦ на 2018 рік згідно Зміні №3 до ДСТУ Б Д.1.1.7:2013"}, 10, 12, 166.08, 7800, &W7800a, &L10},
    {u"4AF35F49-74A1-44FF-8F03-0CA27E7D8DDD", {u"Параметры ДЦ на 2020 год согласно Изменению №3 к ДСТУ Б Д.1.1.7:2013", u"Параметри ДЦ на 2020 рік згідно Зміні №3 до ДСТУ Б Д.1.1.7:2013"}, 10, 12, 166.83, 7800, &W7800b, &L11},
    {u"04E3DA21-5FAF-4601-BD17-2BC3A9067954", {u"Параметры ДЦ на 2021 год согласно Изменению №3 к ДСТУ Б Д.1.1.7:2013", u"Параметри ДЦ на 2021 рік згідно Зміні №3 до ДСТУ Б Д.1.1.7:2013"}, 10, 12, 166.167, 7800, &W7800b, &L12},
    {u"755A0D1E-FBF9-4489-AF39-D92FE82001D4", {u"Параметры ДЦ на 2021 год согласно КНУ Руководство по определению стоимости ПИР (приказ №281)", u"Параметри ДЦ на 2021 рік згідно КНУ Настанова з визначення вартості ПВР (наказ №281)"}, 13, 13, 166.17, 10628.39, &W281, &L12},
    {u"07D615F5-612F-46A3-B585-41FA1C79DC07", {u"Параметры ДЦ на 2022 год согласно КНУ Руководство по определению стоимости ПИР (приказ №281)", u"Параметри ДЦ на 2022 рік згідно КНУ Настанова з визначення вартості ПВР (наказ №281)"}, 13, 13, 165.58, 10628.39, &W281, &L13},
    {u"B43361A6-21E1-440B-8D99-35D08AC54C55", {u"Параметры ДЦ на 2023 год согласно КНУ Руководство по определению стоимости ПИР (приказ №281)", u"Параметри ДЦ на 2023 рік згідно КНУ Настанова з визначення вартості ПВР (наказ №281)"}, 13, 13, 173.33, 10628.39, &W281, &L14},
    {u"BC912EB7-9182-4742-BDB1-3BACCCC6BC8B", {u"Параметры ДЦ на 2024 год согласно КНУ Руководство по определению стоимости ПИР (приказ №281)", u"Параметри ДЦ на 2024 рік згідно КНУ Настанова з визначення вартості ПВР (наказ №281)"}, 13, 13, 173.92, 13707.89, &W281, &L14},
    {u"FD82B417-B595-46B7-B871-9463FD02BEC1", {u"Параметры ДЦ на 2025 год согласно КНУ Руководство по определению стоимости ПИР (приказ №281)", u"Параметри ДЦ на 2025 рік згідно КНУ Настанова з визначення вартості ПВР (наказ №281)"}, 13, 13, 174.0, 18570.02, &W281, &L14},
    {u"34A4C2BD-3984-459C-8AD7-03FDF009F740", {u"Параметры ДЦ на 2026 год согласно КНУ Руководство по определению стоимости ПИР (приказ №281)", u"Параметри ДЦ на 2026 рік згідно КНУ Настанова з визначення вартості ПВР (наказ №281)"}, 13, 13, 173.17, 23812.34, &W281, &L14},
};

} // namespace

// Returns the wage per hour for grade Razriad, given wage nZp for grade nTrud over nChas hours.
// The formula texts end with a multiplication by the hours, which the result leaves to the caller.
// On an early return of 0 both texts keep their previous content, so they must not be read as
// describing that result.
double GetTarif(QString &Formula, QString &FormulaKoef, int TypeDSTU, double Razriad, double nZp, double nTrud,
                double nChas)
{
    const int j = TarifIndex(nTrud);
    // Catches both a grade outside the table (-1) and one below 1, where the coefficients are 0.
    if (j < 10)
        return 0;
    const double kMid = TarifKoef(j);
    // Both values are divisors below.
    if (kMid == 0 || nChas == 0)
        return 0;
    // A Razriad outside the table is not refused: its coefficient is 0, and so is the resulting
    // wage.
    const double kSmt = TarifKoef(TarifIndex(Razriad));
    // Rounded to two decimals before the grades are applied; the results depend on this step. For
    // 23812.34 over 173.17 hours it gives 137.51.
    const double d = RoundF(2, nZp / nChas);
    // Type 5 rounds the ratio of the coefficients, other types round the wage of grade 1, and the
    // results can differ. With d = 137.51 and grades 7 and 3.8, type 5 gives 2.075 / 1.308 =
    // 1.5864 and then 218.15. The other branch gives 137.51 / 1.308 = 105.13 and then 218.14. Do
    // not merge the two.
    if (TypeDSTU == 5) {
        const double k = RoundF(4, kSmt / kMid);
        const auto f = [](double x) { return FormatFloat(QStringLiteral("#,##0.00##"), RoundF(4, x)); };
        const auto g = [](double x) { return FormatFloat(QStringLiteral("#,##0.00##"), RoundF(2, x)); };
        FormulaKoef = f(k) + QStringLiteral(" = ") + f(kSmt) + QStringLiteral("/ ") + f(kMid);
        Formula = g(nZp) + QStringLiteral("/ ") + g(nChas) + QStringLiteral("* ") + f(k) + QStringLiteral("* ") + g(nChas);
        return RoundF(2, d * k);
    }
    const auto h = [](double x) { return FormatFloat(QStringLiteral("#,##0.00"), RoundF(2, x)); };
    const auto k = [](double x) { return FormatFloat(QStringLiteral("#,##0.00#"), RoundF(4, x)); };
    // This branch has no separate ratio, so a text left from an earlier type 5 calculation has to
    // go.
    FormulaKoef.clear();
    Formula = h(nZp) + QStringLiteral("/ ") + h(nChas) + QStringLiteral("/ ") + k(kMid) + QStringLiteral("* ") + k(kSmt) +
              QStringLiteral("* ") + h(nChas);
    // The inner rounding is the wage of grade 1, the outer one the wage of the wanted grade.
    return RoundF(2, RoundF(2, d / kMid) * kSmt);
}

// ---------------------------------------------------------------------------
// TNorms

TNorms::TNorms(int typeDSTU) : FTypeDSTU(typeDSTU) { Clear(); }

TNorms::~TNorms() = default;

void TNorms::Set_DigCount(int digCount)
{
    // The count is kept here and in the cost structure; change it through this method so that both
    // agree.
    FDigCount = digCount;
    NaborStru.Set_digcount(digCount);
}

// GetTarif and GetZPKoef read FTypeDSTU while the cost structure has its own setting. Writing the
// field alone would leave the two out of step, which is why the load uses this method as well.
void TNorms::SetTypeDSTU(int typeDSTU)
{
    FTypeDSTU = typeDSTU;
    NaborStru.SetTypeDSTU(typeDSTU);
}

// Resets the names, version, hours, wage coefficient and indices. GUID, wages, grades,
// contributions and cost structure keep their values, so this is not a full reset. The neutral
// coefficient is 1, not 0.
void TNorms::Clear()
{
    Name[0].clear();
    Name[1].clear();
    ver = 0;
    NormTime = 0;
    FZPKoef = 1.0;
    KoefInd.Clear();
}

// Loads contributions and cost structure for a version without touching ver, so the two numbers
// may differ. The structure depends on FTypeDSTU, which must be set beforehand. A version of 0 or
// less changes nothing.
void TNorms::Init(int version)
{
    if (version <= 0)
        return;
    PayPF.Init(version);
    NaborStru.Init(version, FTypeDSTU);
}

// The copy goes through the stored form, so the coefficients FFSSkoef and FZPKoef, which
// SaveToStream does not write itself, need a new Calculate.
void TNorms::AssignFrom(const TNorms &source) { AssignThroughStream(*this, source); }

// Besides returning the hourly wage it rewrites FormulaZP and FormulaKoef, so the texts belong to
// the latest successful call.
double TNorms::CalcZP(double razrSmt, double zpMid, double razrMid, double hours)
{
    return GetTarif(FormulaZP, FormulaKoef, FTypeDSTU, razrSmt, zpMid, razrMid, hours);
}

double TNorms::GetZPKoef(double wage) const
{
    // A set whose working time or grades lie outside the table has no
    // estimate wage: its wage level then changes nothing.
    if (ZPSmt == 0)
        return 1.0;
    // Relates a wage to the estimate wage: 30000 against a ZPSmt of 24000 gives 1.25. Type 5 keeps
    // four decimals, other types five.
    return RoundF(FTypeDSTU == 5 ? 4 : 5, wage / ZPSmt);
}

// The order matters: GetZPKoef divides by the ZPSmt set first, and NaborStru.Calc takes the two
// finished coefficients last.
void TNorms::Calculate(int projectVersion, const QString &taxName, double wage)
{
    // Hourly wage times hours, rounded again. The 2026 set with type 0 or 1 gives 218.14 * 173.17
    // = 37775.30.
    ZPSmt = RoundF(2, CalcZP(RazrSmt, ZPMid, RazrMid, NormTime) * NormTime);
    // Turns a percentage into a share: 22 becomes 0.22.
    FFSSkoef = RoundF(5, PayPF.Calc(taxName) / 100);
    FZPKoef = GetZPKoef(wage);
    NaborStru.Calc(projectVersion, FFSSkoef, FZPKoef);
}

// Compares this set with a base set instead of a given wage: the coefficient is this set's wage
// divided by the base's. Contributions, DSTU type and cost structure are still this set's own.
void TNorms::Calculate(int projectVersion, const TNorms &base, const QString &taxName)
{
    // Kept in a local because ZPSmt must hold the base wage when GetZPKoef runs. Equal wages give
    // a coefficient of 1.
    const double own = RoundF(2, CalcZP(RazrSmt, ZPMid, RazrMid, NormTime) * NormTime);
    // Being the second CalcZP call, it leaves the formula texts of the base set, not of this one,
    // unless it returns early.
    ZPSmt = RoundF(2, CalcZP(base.RazrSmt, base.ZPMid, base.RazrMid, base.NormTime) * base.NormTime);
    FFSSkoef = RoundF(5, PayPF.Calc(taxName) / 100);
    FZPKoef = GetZPKoef(own);
    NaborStru.Calc(projectVersion, FFSSkoef, FZPKoef);
}

void TNorms::SaveToStream(TStream &stream) const
{
    // Fields are first written to the payload, then Put stores them under a code. The codes and
    // the field order inside property 1 are the stored format, shared with LoadFromStream: give
    // new data a new code instead of inserting it.
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    for (const QString *s : {&GUID, &Name[0], &Name[1], &NameZP[0], &NameZP[1], &DiscrZP[0], &DiscrZP[1]})
        StrToStream(p, *s);
    p.WriteInt32(ver);
    for (double v : {NormTime, ZPMid, ZPSmt, RazrMid, RazrSmt})
        p.WriteDouble(v);
    w.Put(1);
    NaborStru.SaveToStream(p);
    w.Put(2);
    KoefInd.SaveToStream(p);
    w.Put(3);
    PayPF.SaveToStream(p);
    w.Put(4);
    w.PutStr(5, FormulaZP);
    w.PutInt32(6, FTypeDSTU);
    w.End();
}

void TNorms::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    // A property absent from the stream leaves its fields as they were, so load into a fresh
    // object when old values must not show through. Unknown codes are skipped.
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            // The same strings in the same order as in SaveToStream; a swap here would load
            // without error but mix up the texts.
            for (QString *s : {&GUID, &Name[0], &Name[1], &NameZP[0], &NameZP[1], &DiscrZP[0], &DiscrZP[1]})
                StrFromStream(p, *s);
            ver = p.ReadInt32();
            for (double *v : {&NormTime, &ZPMid, &ZPSmt, &RazrMid, &RazrSmt})
                *v = p.ReadDouble();
            break;
        case 2:
            NaborStru.LoadFromStream(p);
            break;
        case 3:
            KoefInd.LoadFromStream(p);
            break;
        case 4:
            PayPF.LoadFromStream(p);
            break;
        case 5:
            StrFromStream(p, FormulaZP);
            break;
        case 6:
            // Goes through the setter so that the structure loaded under code 2 gets the type too.
            // SaveToStream writes this property after the structure.
            SetTypeDSTU(p.ReadInt32());
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// TCollNorms

TCollNorms::~TCollNorms() = default;

// An index outside the list gives null; the list keeps ownership of the returned set.
TNorms *TCollNorms::GetItem(int index) const
{
    return index >= 0 && index < Count() ? FItem[static_cast<size_t>(index)].get() : nullptr;
}

void TCollNorms::Add(std::unique_ptr<TNorms> set) { FItem.push_back(std::move(set)); }

void TCollNorms::Clear() { FItem.clear(); }

// Replaces the whole list by the built-in sets, in table order. That order has a meaning, since
// the DSTU type depends on the position.
void TCollNorms::Init(int typeDSTU)
{
    Clear();
    int index = 0;
    for (const TNormsRow &row : NormsRows) {
        // The first five rows, 2008 to 2012, get type 0 whatever is passed; the type applies from
        // 2013 on. A row inserted among the first five would move this border.
        auto set = std::make_unique<TNorms>(index++ < 5 ? 0 : typeDSTU);
        set->GUID = QString::fromUtf16(row.Guid);
        set->Name[0] = QString::fromUtf16(row.Name.Ru);
        set->Name[1] = QString::fromUtf16(row.Name.Ua);
        set->NameZP[0] = QString::fromUtf16(row.NameZP->Ru);
        set->NameZP[1] = QString::fromUtf16(row.NameZP->Ua);
        set->DiscrZP[0] = QString::fromUtf16(row.DiscrZP->Ru);
        set->DiscrZP[1] = QString::fromUtf16(row.DiscrZP->Ua);
        set->ver = row.Ver;
        set->NormTime = row.NormTime;
        set->ZPMid = row.ZPMid;
        // Grades common to the built-in sets; their coefficients are 1.308 for 3.8 and 2.075 for
        // 7.0.
        set->RazrMid = 3.8;
        set->RazrSmt = 7.0;
        // Uses InitVer, while ver keeps the row's stored version: the 2017 set stores 10 but is
        // filled with the tables of 11.
        set->Init(row.InitVer);
        Add(std::move(set));
    }
}

void TCollNorms::AssignFrom(const TCollNorms &source) { AssignThroughStream(*this, source); }

void TCollNorms::SaveToStream(TStream &stream) const
{
    stream.WriteInt32(Count());
    for (const auto &set : FItem)
        set->SaveToStream(stream);
}

void TCollNorms::LoadFromStream(TStream &stream)
{
    // An empty stream means no stored list, and the present sets stay. A stored count of 0 is
    // different: it passes this test and empties the list.
    if (stream.Remaining() == 0)
        return;
    Clear();
    // Each set's stream holds at least its end marker.
    const int32_t count = ReadListCount(stream, 2);
    for (int32_t i = 0; i < count; ++i) {
        // Type 0 holds only until property 6 is read, so a stream without that property yields a
        // set of type 0.
        auto set = std::make_unique<TNorms>(0);
        set->LoadFromStream(stream);
        // Added after a complete load: if reading throws, the set in progress is dropped, those
        // before it stay and the previous list is already gone.
        Add(std::move(set));
    }
}

// ---------------------------------------------------------------------------
// The built-in lists

namespace {

// Builds both lists together. Their first five sets have type 0 in both; the later ones have type
// 0 in Dbn and 1 in Dstu.
struct TBuiltInNorms {
    TCollNorms Dbn, Dstu;
    TBuiltInNorms()
    {
        Dbn.Init(0);
        Dstu.Init(1);
    }
};

const TBuiltInNorms &builtInNorms()
{
    // Constructed once on the first call and kept until the program ends, so pointers handed out
    // below stay valid through normal running.
    static const TBuiltInNorms lists;
    return lists;
}

} // namespace

// The caller gets a shared, constant list and must not delete it. To change a set, copy it first
// with AssignFrom.
const TCollNorms *CollNORMS() { return &builtInNorms().Dbn; }
const TCollNorms *CollNORMSDSTU() { return &builtInNorms().Dstu; }
