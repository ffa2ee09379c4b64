// The compilation of engineering-geological reports (table 311: a
// percentage of the office works' cost, degressive by cost) and of
// programmes and reports of engineering-geodetic surveys (table 86: a fixed
// price per programme and per report by the cost of geodetic works).

#include "UDopzatIzisk.h"
#include "UDopzatIziskCommon.h"

#include "Calculator.h"

using namespace IziskDetail;

namespace {

// Each of these strings is at once the line's variable, the name of its result parameter in v2 and
// the key by which findLine finds the line again. The Init and Get functions must therefore keep
// sharing one constant.
const QString kGeolVar = QStringLiteral("ГЕОЛОТЧЕТ");
const QString kGeodezVar = QStringLiteral("ГЕОДЕЗОТЧЕТ");

// Table 311 by the office works' cost: up to 10 000, up to 50 000, above.
struct TGeolRow {
    // Inclusive upper bound in roubles. The last row's 0 is a filler: GetGeolOtchet compares only
    // the first two limits and falls through to row 2.
    double Limit;
    double P1;
    double P2;
    // The negative mark is replaced in GetGeolOtchet before the value reaches a formula, so the
    // first row charges its percentage on the whole cost.
    double C1; // < 0: the cost itself
    // The part of the cost already covered by C1; only the excess over it is charged at P2. In the
    // first row it is 0, which does no harm because P2 is 0 there too.
    double CX;
    // Both text arrays are indexed by language, 0 Russian and 1 Ukrainian, and must say the same
    // as the numbers beside them, since they are printed as the basis of the price.
    QString Label[2];
    QString Rate[2];
};
const TGeolRow kGeolRows[3] = {
    {10000, 15, 0, -1, 0,
     {QStringLiteral("до 10 тыс. руб."), QStringLiteral("до 10 тис. руб.")},
     {QStringLiteral("15 %"), QStringLiteral("15 %")}},
    {50000, 15, 5, 10000, 10000,
     {QStringLiteral("св. 10 до 50 тыс. руб."), QStringLiteral("понад 10 до 50 тис. руб.")},
     {QStringLiteral("15 % суммы 10 тыс. руб. + 5 % суммы, превышающей 10 тыс. руб."),
      QStringLiteral("15 % суми 10 тис. руб. + 5 % суми, перевищуючої 10 тис. руб.")}},
    {0, 8, 4, 50000, 50000,
     {QStringLiteral("св. 50 тыс. руб."), QStringLiteral("понад. 50 тис. руб.")},
     {QStringLiteral("8 % суммы 50 тыс. руб. + 4 % суммы, превышающей 50 тыс. руб."),
      QStringLiteral("8 % суми 50 тис. руб. + 4 % суми, перевищуючої 50 тис. руб.")}},
};

// Table 86: prices per programme and per report (base roubles) for costs
// up to the limit; the last row takes every cost above 200 000.
struct TGeodezRow {
    double Limit;
    double C1;
    double C2;
};
// Rows must stay in ascending order of Limit, because the search in GetGeodezOtchet stops at the
// first row that is not exceeded. The row's position also gives the item number printed by
// geodezBasis.
const TGeodezRow kGeodezRows[8] = {
    {2000, 100, 150},     {5000, 200, 300},      {10000, 400, 500},     {20000, 500, 700},
    {50000, 600, 800},    {100000, 800, 1100},   {200000, 1000, 1400},  {0, 1200, 1600},
};

QString geodezBasis(int lang, int row)
{
    // The brackets around the choice are needed: + binds tighter than ?:, so without them the
    // number would be added to the Ukrainian text only. Rows count from 0 and the table's items
    // from 1, so row 2 prints as item 3.
    return (lang == 0 ? QStringLiteral("Сб. цен на изыск. работы табл. 86 п.")
                      : QStringLiteral("Зб. цін на вишук. роботи табл. 86 п.")) +
           QString::number(row + 1);
}

TDopZatrati *findLine(const TCollDopZatrati &list, const QString &var)
{
    // Callers must test the result for null before they write to the line.
    return list.GetItem(list.GetIndexByNameVar(var));
}

} // namespace

// Builds the line with formulas only. The ГЛ_ names they refer to are put into prm by
// GetGeolOtchet, so the two functions must agree on these names.
void InitGeologOtchet(TDopZatrati &line)
{
    InitIziskLine(line, kGeolVar, true);
    line.Level = 200;
    line.NameForPrint[0] =
        QStringLiteral("затраты связанные cоставлением инженерно-геологических и гидрогеологических отчетов");
    line.NameForPrint[1] =
        QStringLiteral("витрати пов'язані з складанням інженерно-геологічного й гідрогеологічного звітів");
    line.Name[0] = QStringLiteral("Составление инженерно-геологического и гидрогеологического отчетов");
    line.Name[1] = QStringLiteral("Складання інженерно-геологічного й гідрогеологічного звітів");

    AddPrm(line.v1, QStringLiteral("П1"), QStringLiteral("Количество отчетов, шт"), QStringLiteral("Кількість звітів, шт"),
           QString());
    // This is the same variable that GetGeolOtchet reads to choose the row. If one is changed
    // without the other, the excess П2 - СХ would be counted from a different cost than the row
    // was chosen for.
    AddPrm(line.v1, QStringLiteral("П2"), QStringLiteral("Стоимость геологических изысканий (камеральные работы), руб"),
           QStringLiteral("Вартість геологічних вишукувань (камеральні роботи), крб"),
           QStringLiteral("СМЕТА_РУБ") + dzNameSuf[vzIziskKamer]);
    AddPrm(line.v1, QStringLiteral("П3"), QStringLiteral("Стоимость геологических изысканий (камеральные работы),грн"),
           QStringLiteral("Вартість геологічних вишукувань (камеральні роботи),грн"),
           QStringLiteral("SUM_ESTIMATE") + dzNameSuf[vzIziskKamer]);
    AddPrm(line.v1, QStringLiteral("К1"),
           QStringLiteral("Коэффициент пересчета в гривни, для изыскательских работ (камеральных)"),
           QStringLiteral("Коефіцієнт перерахунку в гривні, для вишукувальних робіт (камеральних)"),
           QStringLiteral("КОЭФ") + dzNameSuf[vzIziskKamer]);
    const QString pct[2] = {QStringLiteral("Процент к стоимости камеральных работ"),
                            QStringLiteral("Відсоток до вартості камеральних робіт")};
    const QString cost[2] = {QStringLiteral("Расчетная стоимость камеральных работ (табл 311)"),
                             QStringLiteral("Розрахункова вартість камеральних робіт (табл 311)")};
    AddPrm(line.v2, QStringLiteral("Р1"), pct[0], pct[1], QStringLiteral("ГЛ_П1"));
    AddPrm(line.v2, QStringLiteral("Р2"), pct[0], pct[1], QStringLiteral("ГЛ_П2"));
    AddPrm(line.v2, QStringLiteral("С1"), cost[0], cost[1], QStringLiteral("ГЛ_С1"));
    AddPrm(line.v2, QStringLiteral("СХ"), cost[0], cost[1], QStringLiteral("ГЛ_СХ"));
    // With one report and К1 = 1, a cost of 30 000 gives 10 000 * 15 % + 20 000 * 5 % = 2 500, and
    // 80 000 gives 50 000 * 8 % + 30 000 * 4 % = 5 200.
    AddPrm(line.v2, kGeolVar, line.Name[0], line.Name[1],
           QStringLiteral("(С1 * Р1 / 100 + (П2 - СХ) * Р2 / 100) * П1 * К1"));
    AddVsegoPrm(line, 0);
}

void InitGeodezOtchet(TDopZatrati &line)
{
    InitIziskLine(line, kGeodezVar, true);
    line.Level = 220;
    line.NameForPrint[0] = QStringLiteral("затраты связанные c cоставлением программы (проекта производства) "
                                          "инженерно-геодезических и гидрографических изысканий, технического отчета");
    line.NameForPrint[1] = QStringLiteral("витрати пов'язані зі складанням програми (проєкту виробництва) "
                                          "інженерно-геодезичних і гідрографічних вишукувань, технічного звіту");
    line.Name[0] = QStringLiteral("Составление программы (проекта производства) инженерно-геодезических и "
                                  "гидрографических изысканий, технического отчета");
    line.Name[1] = QStringLiteral("Складання програми (проєкту виробництва) інженерно-геодезичних і гідрографічних "
                                  "вишукувань, технічного звіту");

    AddPrm(line.v1, QStringLiteral("П1"), QStringLiteral("Количество программ изысканий, шт"),
           QStringLiteral("Кількість програм вишукувань, шт"), QString());
    AddPrm(line.v1, QStringLiteral("П2"), QStringLiteral("Количество отчетов, шт"), QStringLiteral("Кількість звітів, шт"),
           QString());
    // П3 shows the cost by which the table row is chosen and does not enter the price itself. It
    // must add the same two variables as GetGeodezOtchet does.
    AddPrm(line.v1, QStringLiteral("П3"), QStringLiteral("Стоимость геодезических изысканий , руб"),
           QStringLiteral("Вартість геодезичних вишукувань , крб"),
           QStringLiteral("СМЕТА_РУБ") + dzNameSuf[vzEngGeoKamer] + u'+' + QStringLiteral("СМЕТА_РУБ") +
               dzNameSuf[vzEngGeo]);
    AddPrm(line.v1, QStringLiteral("П6"), QStringLiteral("Поправочный коэффициент (ДБН 1.1-7-2000 прил.2)"),
           QStringLiteral("Поправочний коефіцієнт (ДБН 1.1-7-2000 прил.2)"), QStringLiteral("1.21"));
    AddPrm(line.v1, QStringLiteral("П5"), QStringLiteral("Коэффициент пересчета в гривни"),
           QStringLiteral("Коефіцієнт перерахунку в гривни"), QStringLiteral("КОЭФ") + dzNameSuf[vzEngGeoKamer]);
    // ГД_С1 and ГД_С2 are the prices of one programme and one report, published by
    // GetGeodezOtchet. For a cost of 5 000, П5 = 1, two programmes and one report: 200 * 1.21 * 2
    // = 484 and 300 * 1.21 = 363, together 847.
    AddPrm(line.v2, QStringLiteral("С1"), QStringLiteral("Стоимость програм изысканий,грн"),
           QStringLiteral("Вартість програм вишукувань,грн"), QStringLiteral("ГД_С1 * П6 * П5 * П1"));
    AddPrm(line.v2, QStringLiteral("С2"), QStringLiteral("Стоимость технических отчетов,грн"),
           QStringLiteral("Вартість технічних звітів,грн"), QStringLiteral("ГД_С2 * П6 * П5 * П2"));
    AddPrm(line.v2, kGeodezVar,
           QStringLiteral("Составление программы (проекта производства) инженерно-геодезических и гидрографических "
                          "изысканий, технического отчета,грн"),
           QStringLiteral("Складання програми (проєкту виробництва) інженерно-геодезичних і гідрографічних "
                          "вишукувань, технічного звіту,грн"),
           QStringLiteral("С1 + С2"));
    AddVsegoPrm(line, 0);
}

// Chooses the row of table 311 and publishes its numbers for the formulas of InitGeologOtchet, so
// it has to run before those formulas are evaluated.
void GetGeolOtchet(TCollDopZatrati &list, Parametr &prm)
{
    TDopZatrati *line = findLine(list, kGeolVar);
    const double cost = VarValue(prm, QStringLiteral("СМЕТА_РУБ") + dzNameSuf[vzIziskKamer]);
    // Both bounds are inclusive: exactly 10 000 is still row 0 and exactly 50 000 still row 1. A
    // cost of 0 also takes row 0 and yields 0, as С1 is then the cost itself.
    const int r = cost <= kGeolRows[0].Limit ? 0 : cost <= kGeolRows[1].Limit ? 1 : 2;
    const TGeolRow &row = kGeolRows[r];
    prm.add(QStringLiteral("ГЛ_П1"), false, row.P1);
    prm.add(QStringLiteral("ГЛ_П2"), false, row.P2);
    prm.add(QStringLiteral("ГЛ_С1"), false, row.C1 < 0 ? cost : row.C1);
    prm.add(QStringLiteral("ГЛ_СХ"), false, row.CX);
    // The values above are published even when the list has no such line; only the basis text
    // needs the line.
    if (!line)
        return;
    line->NameRaschObosnov[0] =
        QStringLiteral("Сб. цен на изыск. работы табл. 311 (") + row.Label[0] + QStringLiteral(", ") + row.Rate[0] + u')';
    line->NameRaschObosnov[1] =
        QStringLiteral("Зб. цін на вишук. роботи табл. 311 (") + row.Label[1] + QStringLiteral(", ") + row.Rate[1] + u')';
}

// The fixed-price counterpart of GetGeolOtchet: it publishes prices instead of percentages, and
// the counts and coefficients are applied later by the line's formulas.
void GetGeodezOtchet(TCollDopZatrati &list, Parametr &prm)
{
    TDopZatrati *line = findLine(list, kGeodezVar);
    const double cost = VarValue(prm, QStringLiteral("СМЕТА_РУБ") + dzNameSuf[vzEngGeoKamer]) +
                        VarValue(prm, QStringLiteral("СМЕТА_РУБ") + dzNameSuf[vzEngGeo]);
    int r = 0;
    // Stopping at 7 keeps r inside the table and makes the last row the catch-all, so its Limit of
    // 0 is never compared. A cost of 5 000 stops at row 1, 5 001 at row 2 and 250 000 at row 7.
    while (r < 7 && cost > kGeodezRows[r].Limit)
        ++r;
    prm.add(QStringLiteral("ГД_С1"), false, kGeodezRows[r].C1);
    prm.add(QStringLiteral("ГД_С2"), false, kGeodezRows[r].C2);
    if (!line)
        return;
    line->NameRaschObosnov[0] = geodezBasis(0, r);
    line->NameRaschObosnov[1] = geodezBasis(1, r);
}
