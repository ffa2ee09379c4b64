// Internal and external transport of survey works: the bands of tables 4
// and 5, the registry lines in both versions and the per-group lines.

#include "IziskTestSupport.h"

namespace {

using IziskTransportTest = IziskTest;

// Table 4 is picked by distance and cost, and an upper edge belongs to its own band: 5 km at 5000
// gives 7 %, while 5.01 km at 5000.01 is in the next band of both and gives 8 %. Above 25 km or at
// a cost of zero or less the table is missed. The top cost band is open, so 1e9 still gives 3 %.
TEST_F(IziskTransportTest, InternalTransportTableBands)
{
    struct Case {
        double distance;
        double cost;
        double percent;
    } cases[] = {
        {5, 5000, 7},         {5.01, 5000.01, 8},  {0, 100, 7},      {-0.5, 100, 7},   {-1, 100, 0},
        {25, 60000, 11},      {25.5, 1000, 0},     {12, 60000, 7},   {10, 10000.5, 7}, {20.0001, 50000, 12},
        {15, 20000, 9},      {3, 0, 0},           {3, -5, 0},       {3, 1e9, 3},
    };
    for (const Case &c : cases) {
        QString texts[2] = {u"keep"_s, u"keep"_s};
        const double pct = CalcTranspIn(texts, c.cost, c.distance);
        EXPECT_EQ(pct, c.percent) << c.distance << " km, " << c.cost;
        // A miss leaves the basis texts as they were.
        EXPECT_EQ(texts[0] == u"keep"_s, c.percent == 0) << c.distance << " km, " << c.cost;
    }

    QString texts[2];
    EXPECT_EQ(CalcTranspIn(texts, 60000, 12), 7);
    EXPECT_EQ(texts[0], u"Сб. цен на изыск. работы табл.4 (св. 10 до 15 км, св. 50 тыс.руб.)\nПроц. расх. = 7"_s);
    EXPECT_EQ(texts[1], u"Зб. цін на вишук. роботи табл.4 (понад 10 до 15 км, понад 50 тис.крб.)\nВідсот. витрат = 7"_s);
    // The per-group lines print roubles differently in Ukrainian.
    CalcTranspIn(texts, 60000, 12, true);
    EXPECT_EQ(texts[1], u"Зб. цін на вишук. роботи табл.4 (понад 10 до 15 км, понад 50 тис.руб.)\nВідсот. витрат = 7"_s);
}

// Table 5 holds 0 % as a real entry, for example 3000 km within 1 month, so the percentage cannot
// signal a miss and the cases carry a separate flag. A distance of 25 km and zero or negative
// months are outside the table.
TEST_F(IziskTransportTest, ExternalTransportTableBands)
{
    struct Case {
        double distance;
        double months;
        double percent;
        bool found;
    } cases[] = {
        {100, 1, 10, true},    {100.5, 1, 14, true},   {26, 0.5, 10, true}, {3000, 1, 0, true},
        {3000, 2, 28, true},   {4000.5, 2, 0, true},   {4000.5, 2.5, 30, true}, {500, 20, 2.2, true},
        {1000.1, 15.1, 3.2, true}, {25, 5, 0, false},  {26, 0, 0, false},   {26, -1, 0, false},
    };
    for (const Case &c : cases) {
        QString texts[2] = {u"keep"_s, u"keep"_s};
        // The duration goes before the distance, although the cases list the distance first; both
        // are doubles, so the compiler would accept them swapped.
        EXPECT_EQ(CalcTranspOut(texts, c.months, c.distance), c.percent) << c.distance << " km, " << c.months;
        EXPECT_EQ(texts[0] != u"keep"_s, c.found) << c.distance << " km, " << c.months;
    }

    QString texts[2];
    EXPECT_EQ(CalcTranspOut(texts, 20, 150), 1.6);
    EXPECT_EQ(texts[0], u"Сб. цен на изыск. работы табл.5 (св. 100 до 300 км, св. 18 мес.)\nПроц. расхода = 1,6"_s);
    EXPECT_EQ(texts[1], u"Зб. цін на вишук. роботи табл.5 (понад 100 до 300 км, понад 18 міс.)\nВідсот. витрат = 1,6"_s);
}

// Two sums play different parts: СУМ_П_БАЗА_АВТО = 8000 selects the cost band and СУМ_П = 80000 is
// what the percentage is charged on. With 12 km that gives 10 %, so the base amount is 8000 * 10 /
// 100 = 800, the line is 80000 * 10 / 100 = 8000 and the running total goes from 100000 to 108000.
TEST_F(IziskTransportTest, RegistryInternalTransport)
{
    TDopZatrati &line = AddIzisk(u"INTERNAL_TRANSPORT1"_s, 0);
    SetInput(line, u"П1"_s, u"12"_s);
    QMap<QString, double> sums = {{u"СУМ_П_БАЗА_АВТО"_s, 8000}, {u"СУМ_П"_s, 80000}, {u"ДОГ_КОЭФ"_s, 1},
                                  {u"TOTAL_ESTIMATE"_s, 100000}};
    Run(sums);
    EXPECT_EQ(Prm(line, u"П4"_s).Formula(), u"10"_s);
    EXPECT_EQ(Var(u"ВНУТР_ТРАНСП_Р1"_s), 800);
    EXPECT_EQ(line.Value, 8000);
    EXPECT_EQ(Var(u"TOTAL_ESTIMATE"_s), 108000);
    EXPECT_EQ(Prm(line, u"INTERNAL_TRANSPORT1"_s).Formula(), u"П3 * П4 / 100"_s);
    EXPECT_FALSE(Prm(line, u"П14"_s).CanShow);
    EXPECT_TRUE(Prm(line, u"ВНУТР_ТРАНСП_Р1"_s).CanShow);
    EXPECT_EQ(line.NameRaschObosnov[0],
              u"Сб. цен на изыск. работы табл.4 (св. 10 до 15 км, св. 5 до 10 тыс.руб.)\nПроц. расх. = 10"_s);

    // The contract coefficient counts as 1 within 0.00001.
    sums[u"ДОГ_КОЭФ"_s] = 1.000005;
    Run(sums);
    // Multiplying by 1.000005 would have given 8000.04, so the unchanged 8000 shows that the
    // coefficient was left out.
    EXPECT_EQ(line.Value, 8000);
    EXPECT_FALSE(Prm(line, u"П14"_s).CanShow);
    sums[u"ДОГ_КОЭФ"_s] = 1.00002;
    Run(sums);
    EXPECT_EQ(line.Value, 8000.16);
    EXPECT_TRUE(Prm(line, u"П14"_s).CanShow);
    sums[u"ДОГ_КОЭФ"_s] = 1.2;
    Run(sums);
    EXPECT_EQ(line.Value, 9600);
    EXPECT_EQ(Prm(line, u"INTERNAL_TRANSPORT1"_s).Formula(), u" ( П3 * П4 / 100 ) * П14"_s);

    // Out of the table: 0 %, and the basis text of the last hit stays.
    const QString basis = line.NameRaschObosnov[0];
    SetInput(line, u"П1"_s, u"25.5"_s);
    Run(sums);
    EXPECT_EQ(Prm(line, u"П4"_s).Formula(), u"0"_s);
    EXPECT_EQ(line.Value, 0);
    EXPECT_EQ(line.NameRaschObosnov[0], basis);
}

// The calculation itself repairs an old line: Run puts П14 back. Its place counts too, right after
// П4 and ahead of the result whose formula may multiply by it.
TEST_F(IziskTransportTest, RegistryLineStoredWithoutContractCoefficientGetsIt)
{
    TDopZatrati &line = AddIzisk(u"INTERNAL_TRANSPORT1"_s, 0);
    DropPrm(line, u"П14"_s);
    Run({{u"ДОГ_КОЭФ"_s, 1}});
    EXPECT_EQ(PrmNames(line.v2),
              (QStringList{u"П4"_s, u"П14"_s, u"ВНУТР_ТРАНСП_Р1"_s, u"INTERNAL_TRANSPORT1"_s, u"TOTAL_ESTIMATE"_s}));
    EXPECT_EQ(Prm(line, u"П14"_s).Formula(), u"ДОГ_КОЭФ"_s);
    EXPECT_FALSE(Prm(line, u"П14"_s).CanCalcOdin);
}

// Version 1 picks a percentage for each group from that group's own base, with one distance for
// them all. At 3 km geology (3000) gets 7 % of 30000 = 2100 and geodesy (60000) gets 3 % of 600000
// = 18000, together 20100. ГФ has no published sums and gets 0.
TEST_F(IziskTransportTest, RegistryInternalTransportByGroups)
{
    TDopZatrati &line = AddIzisk(u"INTERNAL_TRANSPORT1"_s, 1);
    EXPECT_EQ(line.DzVer, 1);
    SetInput(line, u"П1"_s, u"3"_s);
    QMap<QString, double> sums = {{u"СУМ_П_БАЗА_АВТО"_s, 63000}, {u"СУМ_П_БАЗА.ГЛ"_s, 3000},
                                  {u"СУМ_П_БАЗА.ГД"_s, 60000},   {u"СУМ_П.ГЛ"_s, 30000},
                                  {u"СУМ_П.ГД"_s, 600000},       {u"СУМ_П"_s, 630000},
                                  {u"ДОГ_КОЭФ"_s, 1}};
    Run(sums);
    EXPECT_EQ(Prm(line, u"П4"_s).Formula(), u"3"_s);
    EXPECT_EQ(Prm(line, u"П4.ГЛ"_s).Formula(), u"7"_s);
    EXPECT_EQ(Prm(line, u"П4.ГД"_s).Formula(), u"3"_s);
    EXPECT_EQ(Prm(line, u"П4.ГФ"_s).Formula(), u"0"_s);
    EXPECT_EQ(Var(u"INTERNAL_TRANSPORT1.ГЛ"_s), 2100);
    EXPECT_EQ(Var(u"INTERNAL_TRANSPORT1.ГД"_s), 18000);
    EXPECT_EQ(line.Value, 20100);
    // The base amount comes from the common base and its own percentage, 63000 * 3 / 100 = 1890,
    // and not from adding up the groups, which would give 210 + 1800 = 2010.
    EXPECT_EQ(Var(u"ВНУТР_ТРАНСП_Р1"_s), 1890);
    EXPECT_EQ(Prm(line, u"INTERNAL_TRANSPORT1.ГЛ"_s).Formula(), u" П3.ГЛ * П4.ГЛ / 100 "_s);
    EXPECT_TRUE(line.NameRaschObosnov[0].endsWith(u"(до 5 км, св. 50 тыс.руб.)\nПроц. расх. = 3"_s));

    sums[u"ДОГ_КОЭФ"_s] = 1.2;
    Run(sums);
    EXPECT_EQ(Prm(line, u"INTERNAL_TRANSPORT1.ГЛ"_s).Formula(), u" ( П3.ГЛ * П4.ГЛ / 100 ) * П14 "_s);
    // This is 20100 * 1.2. The coefficient sits in the group formulas, so putting it in the total
    // as well would count it twice.
    EXPECT_EQ(line.Value, 24120);
    // The total keeps its sum of the groups.
    EXPECT_EQ(Prm(line, u"INTERNAL_TRANSPORT1"_s).Formula(),
              u"INTERNAL_TRANSPORT1.ГЛ + INTERNAL_TRANSPORT1.ГД + INTERNAL_TRANSPORT1.ГФ"_s);
}

// The external line builds on the results of the internal one. П3 adds up the base amounts, 8000 +
// 800 = 8800, and the charge is (80000 + 8000) * 11 / 100 = 9680.
TEST_F(IziskTransportTest, RegistryExternalTransportAddsTheInternalOne)
{
    TDopZatrati &in = AddIzisk(u"INTERNAL_TRANSPORT1"_s, 0);
    SetInput(in, u"П1"_s, u"12"_s);
    TDopZatrati &out = AddIzisk(u"EXTERNAL_TRANSPORT1"_s, 0);
    SetInput(out, u"П1"_s, u"150"_s);
    SetInput(out, u"П2"_s, u"2"_s);
    QMap<QString, double> sums = {{u"СУМ_П_БАЗА_АВТО"_s, 8000}, {u"СУМ_П"_s, 80000}, {u"ДОГ_КОЭФ"_s, 1}};
    Run(sums);
    EXPECT_EQ(Prm(out, u"П5"_s).Formula(), u"11"_s);
    EXPECT_EQ(Prm(out, u"П3"_s).Summa, 8800);
    EXPECT_EQ(Prm(out, u"EXTERNAL_TRANSPORT1"_s).Formula(), u" ( П4 + ВН_ТР )  * П5 / 100 "_s);
    EXPECT_FALSE(Prm(out, u"П14"_s).CanShow);
    EXPECT_EQ(out.Value, 9680);
    EXPECT_EQ(out.NameRaschObosnov[0],
              u"Сб. цен на изыск. работы табл.5 (св. 100 до 300 км, св. 1 до 2 мес.)\nПроц. расхода = 11"_s);

    // The contract coefficient raises the survey cost, never the internal
    // transport part (which carries its own).
    sums[u"ДОГ_КОЭФ"_s] = 1.2;
    Run(sums);
    EXPECT_EQ(in.Value, 9600);
    // (80000 * 1.2 + 9600) * 11 / 100 = 11616. Applying 1.2 to the whole bracket would raise the
    // internal 9600 a second time and give 11827.2.
    EXPECT_DOUBLE_EQ(out.Value, 11616);
    EXPECT_TRUE(Prm(out, u"П14"_s).CanShow);

    // A line stored before "ВН_ТР" and "П14" existed gets both, and the
    // same run already counts them.
    DropPrm(out, u"ВН_ТР"_s);
    DropPrm(out, u"П14"_s);
    sums[u"ДОГ_КОЭФ"_s] = 1;
    Run(sums);
    EXPECT_EQ(PrmNames(out.v1), (QStringList{u"П1"_s, u"П2"_s, u"П3"_s, u"П4"_s, u"ВН_ТР"_s}));
    EXPECT_EQ(PrmNames(out.v2), (QStringList{u"П5"_s, u"П14"_s, u"EXTERNAL_TRANSPORT1"_s, u"TOTAL_ESTIMATE"_s}));
    EXPECT_EQ(Prm(out, u"П14"_s).Name[0], u"Договорной коэффициент  изменения стоимости "_s);
    // Had the repair come after the evaluation, the internal part would be missing and the value
    // would be 80000 * 11 / 100 = 8800.
    EXPECT_EQ(out.Value, 9680);
}

TEST_F(IziskTransportTest, WithoutNormativeDatabaseTheCorrectionIsReportedMissing)
{
    QStringList messages;
    TDopZatrati &line = AddIzisk(u"INTERNAL_TRANSPORT1"_s, 0, &messages);
    // The next line indexes messages[0], so a missing message must end the test here. The accrual
    // itself is still built; it just carries no coefficient.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(u"00И00143000000000000"_s));
    EXPECT_EQ(line.Koeff.GetCount(), 0);
}

TEST_F(IziskTransportTest, PerGroupTransportLines)
{
    TDopZatrati &in = AddUnivers(u"INTERNAL_TRANSPORT.ГЛ"_s);
    TDopZatrati &out = AddUnivers(u"EXTERNAL_TRANSPORT.ГЛ"_s);
    TDopZatrati &outGd = AddUnivers(u"EXTERNAL_TRANSPORT.ГД"_s);
    EXPECT_EQ(in.Level, 120);
    EXPECT_EQ(out.Level, 140);
    EXPECT_EQ(outGd.Level, 160);
    EXPECT_EQ(in.Name[0], u"Расходы по внутреннему транспорту  (геологические работы)"_s);
    SetInput(in, u"П1"_s, u"12"_s);
    for (TDopZatrati *d : {&out, &outGd}) {
        SetInput(*d, u"П1"_s, u"150"_s);
        SetInput(*d, u"П2"_s, u"2"_s);
    }
    Run({{u"СМЕТА_РУБ.ИП"_s, 60000},
         {u"SUM_ESTIMATE.ИП"_s, 600000},
         {u"SUM_ESTIMATE.ГЛ"_s, 700000},
         {u"SUM_ESTIMATE.ГФ"_s, 100000},
         {u"SUM_ESTIMATE.ГД"_s, 100000}});
    EXPECT_EQ(Var(u"ВНУТР_ТРАНСП_Р.ГЛ"_s), 4200);
    // 600000 * 7 / 100 is 42000, and 42000 * 1.21 = 50820: the per-group result carries a factor
    // beyond the table percentage, which the 4200 above (60000 * 7 / 100) does not.
    EXPECT_EQ(in.Value, 50820);
    EXPECT_EQ(in.NameRaschObosnov[1],
              u"Зб. цін на вишук. роботи табл.4 (понад 10 до 15 км, понад 50 тис.руб.)\nВідсот. витрат = 7"_s);
    // The internal result is part of the charged sum: (800000 + 50820) * 11 / 100 * 1.21 =
    // 113244.14 after rounding to 2 decimals.
    EXPECT_EQ(out.Value, 113244.14);
    // No internal transport of geodesy: its part counts 0.
    EXPECT_EQ(outGd.Value, 13310);
    EXPECT_DOUBLE_EQ(Var(u"TOTAL_ESTIMATE"_s), 50820 + 113244.14 + 13310);
}

} // namespace
