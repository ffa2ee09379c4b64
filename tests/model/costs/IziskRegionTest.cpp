// The regional wage coefficients, the metrology accruals and the geology
// and geodesy report accruals.

#include "IziskTestSupport.h"

namespace {

using IziskRegionTest = IziskTest;

TEST_F(IziskRegionTest, RegionalCoefficientsRaiseTheirSums)
{
    // The three lines differ in their default coefficient: on 10 000 each they give 32 %, 8 % and
    // 17 %.
    TDopZatrati &l132 = AddIzisk(u"SUPPL_TABLE3_1"_s, 0);
    TDopZatrati &l108 = AddIzisk(u"SUPPL_TABLE3_2"_s, 0);
    TDopZatrati &l117 = AddIzisk(u"SUPPL_TABLE3_3"_s, 0);
    EXPECT_EQ(l132.Level, 10);
    EXPECT_EQ(Prm(l108, u"П2"_s).Formula(), u"СУММА_РАЙОН_НАДБАВ2"_s);
    // Only the first line has position numbers, so the others must return an empty description.
    texts[u"REGION_KOEFF_POS_1_32"_s] = u"1, 5, 7"_s;
    QMap<QString, double> sums = {{u"СУММА_РАЙОН_НАДБАВ1"_s, 10000},
                                  {u"СУММА_РАЙОН_НАДБАВ2"_s, 10000},
                                  {u"СУММА_РАЙОН_НАДБАВ3"_s, 10000},
                                  {u"TOTAL_ESTIMATE"_s, 50000},
                                  {u"ДОГ_КОЭФ"_s, 1}};
    Run(sums);
    EXPECT_EQ(l132.Value, 3200);
    EXPECT_EQ(l108.Value, 800);
    EXPECT_EQ(l117.Value, 1700);
    // The lines add themselves to the total: 50 000 + 3200 + 800 + 1700 = 55 700.
    EXPECT_EQ(Var(u"TOTAL_ESTIMATE"_s), 55700);
    EXPECT_EQ(l132.GetDescrPrintable(0), u" Номера расценок: 1, 5, 7"_s);
    EXPECT_EQ(l132.GetDescrPrintable(1), u" Номери розцінок: 1, 5, 7"_s);
    EXPECT_EQ(l108.GetDescrPrintable(0), QString());
    EXPECT_FALSE(Prm(l132, u"П14"_s).CanShow);

    // The user's coefficient.
    SetInput(l132, u"П3"_s, u"1.4"_s);
    sums[u"ДОГ_КОЭФ"_s] = 1.2;
    // The texts belong to the fixture and last between runs; clearing them shows that the old
    // position numbers do not stay in the description.
    texts.clear();
    Run(sums);
    EXPECT_EQ(l132.Value, 4800);
    EXPECT_EQ(Prm(l132, u"SUPPL_TABLE3_1"_s).Formula(), u"П2 * (П3 -1 ) * П14"_s);
    EXPECT_TRUE(Prm(l132, u"П14"_s).CanShow);
    EXPECT_EQ(l132.GetDescrPrintable(0), QString());
}

TEST_F(IziskRegionTest, StoredRegionalLineGetsTheContractCoefficientAheadOfItsResult)
{
    TDopZatrati &line = AddIzisk(u"SUPPL_TABLE3_1"_s, 0);
    DropPrm(line, u"П14"_s);
    // The result carries a different variable name here, and the missing parameter must still be
    // placed directly before it.
    Prm(line, u"SUPPL_TABLE3_1"_s).SetVarName(u"РАЙОН_НАДБАВ1"_s);
    Run({{u"ДОГ_КОЭФ"_s, 1}});
    EXPECT_EQ(PrmNames(line.v2), (QStringList{u"П14"_s, u"РАЙОН_НАДБАВ1"_s, u"TOTAL_ESTIMATE"_s}));

    TDopZatrati &other = AddIzisk(u"SUPPL_TABLE3_2"_s, 0);
    DropPrm(other, u"П14"_s);
    Prm(other, u"SUPPL_TABLE3_2"_s).SetVarName(u"РАЙОН_НАДБАВ2"_s);
    Run({{u"ДОГ_КОЭФ"_s, 1}});
    // The second regional line, renamed in the same way, does not get the parameter. The test
    // fixes this difference between the two.
    EXPECT_EQ(other.GetV2ItemIndex(u"П14"_s), -1);
}

TEST_F(IziskRegionTest, Metrology)
{
    TDopZatrati &line = AddIzisk(u"METROLOG1"_s, 0);
    QMap<QString, double> sums = {{u"SUM_ESTIMATE"_s, 100000}, {u"INTERNAL_TRANSPORT1"_s, 5000},
                                  {u"SUPPL_TABLE3_1"_s, 2000}, {u"SUPPL_TABLE3_2"_s, 600},
                                  {u"SUPPL_TABLE3_3"_s, 400},  {u"ДОГ_КОЭФ"_s, 1}};
    Run(sums);
    // 5 % of the survey cost, the internal transport and the three regional supplements: 100 000 +
    // 5000 + 3000 = 108 000.
    EXPECT_EQ(line.Value, 5400);
    EXPECT_TRUE(Prm(line, u"П3"_s).CanShow);
    EXPECT_FALSE(Prm(line, u"П2"_s).CanShow);
    EXPECT_FALSE(Prm(line, u"П14"_s).CanShow);

    // The contract coefficient raises the survey cost only.
    sums[u"ДОГ_КОЭФ"_s] = 1.2;
    Run(sums);
    // (100 000 × 1.2 + 8000) × 5 % = 6400; raising the whole base would give 6480.
    EXPECT_DOUBLE_EQ(line.Value, 6400);

    // A line stored before the internal transport, the regional supplements
    // and the contract coefficient took part gets them in place, and the
    // same run already counts them.
    for (const char16_t *var : {u"ВН_ТР", u"П15", u"П14"})
        DropPrm(line, QString::fromUtf16(var));
    sums[u"ДОГ_КОЭФ"_s] = 1;
    Run(sums);
    // The order matters: the restored inputs follow "П3", and the coefficient below stands ahead
    // of the result that uses it.
    EXPECT_EQ(PrmNames(line.v1), (QStringList{u"П13"_s, u"П2"_s, u"П3"_s, u"ВН_ТР"_s, u"П15"_s}));
    EXPECT_EQ(PrmNames(line.v2), (QStringList{u"П14"_s, u"METROLOG1"_s, u"TOTAL_ESTIMATE"_s}));
    EXPECT_EQ(line.Value, 5400);
}

TEST_F(IziskRegionTest, PerGroupMetrology)
{
    TDopZatrati &geol = AddUnivers(u"METROLOG.ГЛ"_s);
    TDopZatrati &geod = AddUnivers(u"METROLOG.ГД"_s);
    EXPECT_EQ(geol.NameForPrint[1], u"витрати по метрологічному забезпеченню єдності й точності засобів вимірів і "
                                    "додаткових амортизаційних відрахувань (геологічні роботи)"_s);
    EXPECT_EQ(Prm(geol, u"METROLOG.ГЛ"_s).Name[1], u"Вартість витрат по метрологічному забезпеченню (геологічні роботи),грн"_s);
    Run({{u"SUM_ESTIMATE.ИП"_s, 80000},
         {u"SUM_ESTIMATE.ИК"_s, 20000},
         {u"INTERNAL_TRANSPORT.ГЛ"_s, 4000},
         {u"SUM_ESTIMATE.ИГП"_s, 10000},
         {u"SUM_ESTIMATE.ИГК"_s, 10000}});
    // Geology takes 5 % of both its sums and its transport, 104 000 in all; geodesy has no
    // transport here, so 5 % of 20 000.
    EXPECT_EQ(geol.Value, 5200);
    EXPECT_EQ(geod.Value, 1000);
}

TEST_F(IziskRegionTest, GeologyReports)
{
    TDopZatrati &line = AddUnivers(u"ГЕОЛОТЧЕТ"_s);
    EXPECT_EQ(line.Level, 200);
    struct Case {
        double cost;
        double reports;
        double value;
    } cases[] = {
        {10000, 1, 1500},  // 15 % of the whole cost
        {30000, 1, 2500},  // 1 500 + 5 % of 20 000
        {80000, 2, 10400}, // 4 000 + 4 % of 30 000, two reports
        {30000, 0, 0},
        {0, 1, 0},
    };
    for (const Case &c : cases) {
        // The number of reports is a user input on the line, not a published sum, so it has to be
        // set before each run.
        SetInput(line, u"П1"_s, QString::number(c.reports));
        Run({{u"СМЕТА_РУБ.ИК"_s, c.cost}, {u"КОЭФ.ИК"_s, 1}});
        EXPECT_EQ(line.Value, c.value) << c.cost;
    }
    // The coefficient of 10 does not move the row: the cost of 30 000 still falls between 10 000
    // and 50 000.
    Run({{u"СМЕТА_РУБ.ИК"_s, 30000}, {u"КОЭФ.ИК"_s, 10}});
    EXPECT_EQ(Var(u"ГЛ_С1"_s), 10000);
    EXPECT_EQ(Var(u"ГЛ_СХ"_s), 10000);
    EXPECT_EQ(line.NameRaschObosnov[0], u"Сб. цен на изыск. работы табл. 311 (св. 10 до 50 тыс. руб., 15 % суммы 10 "
                                        "тыс. руб. + 5 % суммы, превышающей 10 тыс. руб.)"_s);
    // The reports are entered by the user; an empty count yields nothing.
    SetInput(line, u"П1"_s, QString());
    Run({{u"СМЕТА_РУБ.ИК"_s, 30000}, {u"КОЭФ.ИК"_s, 10}});
    EXPECT_EQ(line.Value, 0);
}

TEST_F(IziskRegionTest, GeodesyReports)
{
    struct Case {
        double cost;
        double c1;
        int row;
    } cases[] = {
        {2000, 100, 1}, {5000, 200, 2}, {5000.01, 400, 3}, {200000, 1000, 7}, {250000, 1200, 8}, {-10, 100, 1},
    };
    TDopZatrati &line = AddUnivers(u"ГЕОДЕЗОТЧЕТ"_s);
    for (const Case &c : cases) {
        Run({{u"СМЕТА_РУБ.ИГК"_s, c.cost}});
        EXPECT_EQ(Var(u"ГД_С1"_s), c.c1) << c.cost;
        EXPECT_EQ(line.NameRaschObosnov[0], u"Сб. цен на изыск. работы табл. 86 п."_s + QString::number(c.row));
        EXPECT_EQ(line.NameRaschObosnov[1], u"Зб. цін на вишук. роботи табл. 86 п."_s + QString::number(c.row));
    }

    // 3 000 of geodesy, two programmes and one report at 1.21 and 10.
    SetInput(line, u"П1"_s, u"2"_s);
    SetInput(line, u"П2"_s, u"1"_s);
    Run({{u"СМЕТА_РУБ.ИГК"_s, 1000}, {u"СМЕТА_РУБ.ИГП"_s, 2000}, {u"КОЭФ.ИГК"_s, 10}});
    // The cost is 1000 + 2000 = 3000, which lies in row 2 with a price of 200: 2 × 200 × 1.21 × 10
    // = 4840. The report comes to 1 × 300 × 1.21 × 10 = 3630.
    EXPECT_EQ(Prm(line, u"С1"_s).Summa, 4840);
    EXPECT_EQ(Prm(line, u"С2"_s).Summa, 3630);
    EXPECT_EQ(line.Value, 8470);

    // Without the line the table variables are set all the same.
    list.Clear();
    Run({{u"СМЕТА_РУБ.ИГП"_s, 12000}});
    // Called directly on the empty list, since the table variables must not depend on a line being
    // there.
    GetGeodezOtchet(list, prm);
    EXPECT_EQ(Var(u"ГД_С2"_s), 700);
}

} // namespace
