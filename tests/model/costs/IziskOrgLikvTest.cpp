// Organisation and liquidation of survey works (table 6): the registry
// line in both versions, the rows around the 100 000 threshold, and the
// per-group lines with their own supplements.

#include "IziskTestSupport.h"

namespace {

// The expected strings here are compared exactly, including the doubled and leading spaces in
// formulas and justifications, so a change of spacing in the generator shows up as a failure.
class IziskOrgLikvTest : public IziskTest {
protected:
    // The reference points into the fixture's list and ends with it; after clearing the list a
    // test has to add a new line.
    TDopZatrati &Registry(int ver) { return AddIzisk(u"ORGANIZ_LIQUIDAT1"_s, ver); }

    // Wraps the text of the groups in the fixed Russian wording; an empty text leaves a pair of
    // empty brackets.
    static QString Frame(const QString &text)
    {
        return u"Сб. цен на изыск. работы для кап. строит. 82г Табл 6 ("_s + text + u')';
    }
};

TEST_F(IziskOrgLikvTest, UpperRowAboveTheThreshold)
{
    TDopZatrati &line = Registry(0);
    // 50 000 of geology with 60 000 of internal transport in base roubles.
    Run({{u"СУМ_П_БАЗА.ГЛ"_s, 50000},
         {u"ВНУТР_ТРАНСП_Р1"_s, 60000},
         {u"INTERNAL_TRANSPORT1"_s, 6000},
         {u"СУМ_П.ГЛ"_s, 500000},
         {u"КОЭФ.ИП"_s, 10},
         {u"ДОГ_КОЭФ"_s, 1}});
    // The row is chosen by the base cost including internal transport: 50 000 + 60 000 = 110 000
    // lies above 100 000, although geology alone would not.
    EXPECT_EQ(Prm(line, u"П2.ГЛ"_s).Summa, 110000);
    EXPECT_EQ(Prm(line, u"П4.ГЛ"_s).Formula(), u"1.1"_s);
    // The upper row has a fixed part besides the percentage. It is in base roubles, so the formula
    // multiplies it by "П8", here 10.
    EXPECT_EQ(Prm(line, u"П5.ГЛ"_s).Formula(), u"1100"_s);
    EXPECT_EQ(Prm(line, u"П6.ГЛ"_s).Formula(), u"0.9"_s);
    EXPECT_EQ(Prm(line, u"П7.ГЛ"_s).Formula(), u"900"_s);
    for (const char16_t *shown : {u"П2.ГЛ", u"П3.ГЛ", u"П4.ГЛ", u"П5.ГЛ", u"П6.ГЛ", u"П7.ГЛ"})
        EXPECT_TRUE(Prm(line, QString::fromUtf16(shown)).CanShow) << QString::fromUtf16(shown).toStdString();
    // Geodesy has no base in this run, so its parameters stay hidden.
    EXPECT_FALSE(Prm(line, u"П3.ГД"_s).CanShow);
    EXPECT_EQ(Prm(line, u"ORGANIZ_LIQUIDAT1"_s).Formula(),
              u" ( П3.ГЛ + ВН_ТР )  * П4.ГЛ / 100 + П5.ГЛ * П8 +  ( П3.ГЛ + ВН_ТР )  * П6.ГЛ / 100 + П7.ГЛ * П8"_s);
    // (500 000 + 6 000) × (1.1 + 0.9) % + (1 100 + 900) × 10
    EXPECT_EQ(line.Value, 30120);
    EXPECT_EQ(line.NameRaschObosnov[0], Frame(u"геол. св. 100 тыс. руб.,  орг: 1,1% + 1100 руб.; ликв: 0,9% + 900 руб."_s));
    EXPECT_EQ(line.NameRaschObosnov[1],
              u"Зб. цін на вишук. роботи. для кап буд. 82р Табл 6 (геол. понад 100 тис. крб.,  орг: 1,1% + 1100 крб.; "
              "ликв: 0,9% + 900 крб.)"_s);
}

TEST_F(IziskOrgLikvTest, LowerRowsUpToTheThresholdForEveryGroup)
{
    TDopZatrati &line = Registry(0);
    Run({{u"СУМ_П_БАЗА.ГЛ"_s, 20000},
         {u"СУМ_П_БАЗА.ГФ"_s, 30000},
         {u"СУМ_П_БАЗА.ГД"_s, 100000}, // exactly the threshold: lower row
         {u"СУМ_П.ГЛ"_s, 200000},
         {u"СУМ_П.ГФ"_s, 300000},
         {u"СУМ_П.ГД"_s, 1000000},
         {u"ДОГ_КОЭФ"_s, 1}});
    EXPECT_EQ(Prm(line, u"П4.ГД"_s).Formula(), u"3.3"_s);
    EXPECT_EQ(Prm(line, u"П6.ГД"_s).Formula(), u"2.7"_s);
    // The lower row has percentages only, so the fixed part is not shown.
    EXPECT_FALSE(Prm(line, u"П5.ГД"_s).CanShow);
    // The groups appear in the order geology, geophysics, geodesy, each with its own leading
    // space.
    EXPECT_EQ(line.NameRaschObosnov[0], Frame(u" геол. св. 10 до 100 тыс. руб., орг: 2,2%; ликв: 1,8%"
                                              " геофиз. св. 10 до 100 тыс. руб., орг: 6%; ликв: 5%"
                                              " геодез. св. 10 до 100 тыс. руб., орг: 3,3%; ликв: 2,7%"_s));
    EXPECT_TRUE(Prm(line, u"ORGANIZ_LIQUIDAT1"_s).Formula().contains(u"* П4.ГД / 100"_s));
    // 200 000 × 4 % + 300 000 × 11 % + 1 000 000 × 6 %
    EXPECT_EQ(line.Value, 101000);
}

TEST_F(IziskOrgLikvTest, GroupsWithoutBaseContributeNothing)
{
    TDopZatrati &line = Registry(0);
    // Geology has no base of its own; the internal transport alone makes
    // its "П2" positive.
    Run({{u"ВНУТР_ТРАНСП_Р1"_s, 5000}, {u"СУМ_П_БАЗА.ГД"_s, 10000}, {u"СУМ_П.ГД"_s, 100000}, {u"ДОГ_КОЭФ"_s, 1}});
    // The positive value alone does not select the group: it stays hidden and out of the formula.
    // Only geodesy counts, 100 000 × 6 % = 6000.
    EXPECT_EQ(Prm(line, u"П2.ГЛ"_s).Summa, 5000);
    EXPECT_FALSE(Prm(line, u"П2.ГЛ"_s).CanShow);
    EXPECT_FALSE(Prm(line, u"ORGANIZ_LIQUIDAT1"_s).Formula().contains(u".ГЛ"_s));
    EXPECT_EQ(line.Value, 6000);

    // No group at all: bare frames and the formula as it was.
    list.Clear();
    // Clearing the list ended the first line, so its reference is not used from here on.
    TDopZatrati &empty = Registry(0);
    Run({{u"ДОГ_КОЭФ"_s, 1}});
    EXPECT_EQ(empty.NameRaschObosnov[0], Frame(QString()));
    EXPECT_EQ(empty.NameRaschObosnov[1], u"Зб. цін на вишук. роботи. для кап буд. 82р Табл 6 ()"_s);
    EXPECT_EQ(Prm(empty, u"ORGANIZ_LIQUIDAT1"_s).Formula(), QString());
    EXPECT_EQ(empty.Value, 0);
}

TEST_F(IziskOrgLikvTest, ContractCoefficientLeavesTheInternalTransportOut)
{
    TDopZatrati &line = Registry(0);
    Run({{u"СУМ_П_БАЗА.ГЛ"_s, 20000}, {u"СУМ_П.ГЛ"_s, 200000}, {u"INTERNAL_TRANSPORT1"_s, 1000}, {u"ДОГ_КОЭФ"_s, 1.2}});
    EXPECT_TRUE(Prm(line, u"П14"_s).CanShow);
    // With a coefficient other than 1 the formula is split into two brackets, and only the one
    // without internal transport is multiplied. At 1 both amounts share one bracket, as in the
    // tests above.
    EXPECT_EQ(Prm(line, u"ORGANIZ_LIQUIDAT1"_s).Formula(),
              u" ( П3.ГЛ * П4.ГЛ / 100 + П3.ГЛ * П6.ГЛ / 100 ) * П14 +  ( ВН_ТР * П4.ГЛ / 100 + ВН_ТР * П6.ГЛ / 100 )"_s);
    // 200 000 × 4 % × 1.2 + 1 000 × 4 %
    EXPECT_EQ(line.Value, 9640);
}

TEST_F(IziskOrgLikvTest, StoredLineGetsInternalTransportAndContractCoefficient)
{
    TDopZatrati &line = Registry(0);
    // Removing the two parameters imitates a line stored without them; the run below has to put
    // them back before it calculates.
    DropPrm(line, u"ВН_ТР"_s);
    DropPrm(line, u"П14"_s);
    Run({{u"СУМ_П_БАЗА.ГЛ"_s, 20000}, {u"СУМ_П.ГЛ"_s, 200000}, {u"INTERNAL_TRANSPORT1"_s, 1000}, {u"ДОГ_КОЭФ"_s, 1}});
    const QStringList in = PrmNames(line.v1);
    EXPECT_EQ(in.indexOf(u"ВН_ТР"_s), in.indexOf(u"П9"_s) + 1);
    // "П14" lands one place ahead of the parameter preceding the result.
    EXPECT_EQ(PrmNames(line.v2).mid(11, 3), (QStringList{u"П14"_s, u"П7.ГД"_s, u"ORGANIZ_LIQUIDAT1"_s}));
    // The restored transport already counts in the same run: 200 000 × 4 % + 1000 × 4 % = 8040.
    // Without it the result would be 8000.
    EXPECT_EQ(line.Value, 8040);
}

TEST_F(IziskOrgLikvTest, VersionOneTakesEachGroupsInternalTransport)
{
    TDopZatrati &line = Registry(1);
    EXPECT_EQ(PrmNames(line.v1).filter(u"ВН_ТР"_s), (QStringList{u"ВН_ТР.ГЛ"_s, u"ВН_ТР.ГД"_s, u"ВН_ТР.ГФ"_s}));
    // Both the group's transport and the overall one are given, with different amounts. Version 1
    // must take the 3000 of geology; the overall 9000 would give 30 180.
    Run({{u"СУМ_П_БАЗА.ГЛ"_s, 50000},
         {u"ВНУТР_ТРАНСП_Р1"_s, 60000},
         {u"INTERNAL_TRANSPORT1.ГЛ"_s, 3000},
         {u"INTERNAL_TRANSPORT1"_s, 9000},
         {u"СУМ_П.ГЛ"_s, 500000},
         {u"КОЭФ.ИП"_s, 10},
         {u"ДОГ_КОЭФ"_s, 1}});
    EXPECT_TRUE(Prm(line, u"ВН_ТР.ГЛ"_s).CanShow);
    EXPECT_FALSE(Prm(line, u"ВН_ТР.ГД"_s).CanShow);
    // The upper row shows the base of version 0 only.
    EXPECT_FALSE(Prm(line, u"П2.ГЛ"_s).CanShow);
    EXPECT_TRUE(Prm(line, u"ORGANIZ_LIQUIDAT1"_s).Formula().startsWith(u" ( П3.ГЛ + ВН_ТР.ГЛ )  * П4.ГЛ / 100"_s));
    // (500 000 + 3 000) × 2 % + 2 000 × 10
    EXPECT_EQ(line.Value, 30060);
}

TEST_F(IziskOrgLikvTest, PerGroupLinesAddTheirOwnSupplements)
{
    // The three lines are calculated together because the organisation and liquidation lines for
    // geology read the same costs but need separate supplements.
    TDopZatrati &org = AddUnivers(u"ORG_IZSK.ГЛ"_s);
    TDopZatrati &liq = AddUnivers(u"LIQUIDAT_IZSK.ГЛ"_s);
    TDopZatrati &orgGd = AddUnivers(u"ORG_IZSK.ГД"_s);
    EXPECT_EQ(org.Level, 180);
    EXPECT_EQ(liq.Level, 184);
    EXPECT_EQ(orgGd.Level, 182);
    EXPECT_EQ(PrmNames(liq.v2), (QStringList{u"ПЛ.ГЛ"_s, u"ПЛ.ГФ"_s, u"СЛ.ГЛ"_s, u"СЛ.ГФ"_s, u"LIQUIDAT_IZSK.ГЛ"_s,
                                             u"TOTAL_ESTIMATE"_s}));
    EXPECT_EQ(PrmNames(orgGd.v1), (QStringList{u"П3"_s, u"П6"_s, u"П7"_s, u"П8"_s, u"К2"_s}));
    // The costs in "СМЕТА_РУБ" pick the row, while the percentages apply to the sums in
    // "SUM_ESTIMATE", here ten times as large.
    const QMap<QString, double> sums = {{u"СМЕТА_РУБ.ГЛ"_s, 150000},    // upper row
                                        {u"СМЕТА_РУБ.ГФ"_s, 20000},     // lower row
                                        {u"SUM_ESTIMATE.ГЛ"_s, 1500000}, {u"SUM_ESTIMATE.ГФ"_s, 200000},
                                        {u"КОЭФ.ИП"_s, 10},             {u"СМЕТА_РУБ.ГД"_s, 50000},
                                        {u"SUM_ESTIMATE.ГД"_s, 500000}, {u"КОЭФ.ИГП"_s, 10}};
    Run(sums);
    // Organisation: 1 500 000 × 1.1 % + 1 100 × 10 + 200 000 × 6 %;
    // liquidation: 1 500 000 × 0.9 % + 900 × 10 + 200 000 × 5 %.
    EXPECT_EQ(Var(u"ОРГ_ДОПСУМ.ГЛ"_s), 1100);
    EXPECT_EQ(Var(u"ЛИКВ_ДОПСУМ.ГЛ"_s), 900);
    EXPECT_EQ(org.Value, 39500);
    EXPECT_EQ(liq.Value, 32500);
    // The base of 50 000 falls into the lower row, so there is no fixed part: 500 000 × 3.3 % = 16
    // 500.
    EXPECT_EQ(orgGd.Value, 16500);
    // No total is among the sums, so it consists of just the three lines, 88 500.
    EXPECT_EQ(Var(u"TOTAL_ESTIMATE"_s), 39500 + 32500 + 16500);
    EXPECT_EQ(org.Formula(), u"((П4 + П8) * ПО.ГЛ/ 100 + СО.ГЛ * К1 + (П5 + П8) * ПО.ГФ/ 100 + СО.ГФ * К1)"_s);
    EXPECT_EQ(Prm(org, u"ORG_IZSK.ГЛ"_s).Formula(), org.Formula());
    EXPECT_EQ(org.NameRaschObosnov[0], u"Сб. цен на изыск. работы. Табл 6 (св. 100 тыс. руб., геол: 1,1% + 1100 руб.; "
                                       "геоф: 3% + 3000 руб.)"_s);
    EXPECT_EQ(liq.NameRaschObosnov[0], u"Сб. цен на изыск. работы. Табл 6 (св. 100 тыс. руб., геол: 0,9% + 900 руб.; "
                                       "геоф: 2,5% + 2500 руб.)"_s);
    // The geodesy line keeps its result formula; only its display formula
    // is emptied.
    EXPECT_EQ(orgGd.Formula(), QString());
    EXPECT_EQ(Prm(orgGd, u"ORG_IZSK.ГД"_s).Formula(), u"(П6 + П8) * ПО.ГД/ 100 + СО.ГД * К2"_s);

    // Only geology has a cost: one term.
    QMap<QString, double> geologyOnly = sums;
    // The geophysics sum of 200 000 remains set; the missing base cost alone removes the term.
    geologyOnly[u"СМЕТА_РУБ.ГФ"_s] = 0;
    Run(geologyOnly);
    EXPECT_EQ(org.Formula(), u"((П4 + П8) * ПО.ГЛ/ 100 + СО.ГЛ * К1)"_s);

    // A liquidation line built while both supplements shared the
    // organisation's variable adds its own supplement all the same.
    Prm(liq, u"СЛ.ГЛ"_s).SetFormula(u"ОРГ_ДОПСУМ.ГЛ"_s);
    Run(sums);
    // The run rewrites the stored formula. With the organisation's supplement the line would come
    // to 34 500, as 1100 × 10 would replace 900 × 10.
    EXPECT_EQ(Prm(liq, u"СЛ.ГЛ"_s).Formula(), u"ЛИКВ_ДОПСУМ.ГЛ"_s);
    EXPECT_EQ(liq.Value, 32500);
}

} // namespace
