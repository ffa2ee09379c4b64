// Internal transport (table 4: percent of the field works by distance and
// cost) and external transport (table 5: percent by distance and duration
// of the expedition) of survey works: the registry lines, the per-group
// lines and their table look-ups.

#include "UDopzatIzisk.h"
#include "UDopzatIziskCommon.h"

#include "Calculator.h"
#include "IBSQL.h"
#include "Translation.h"
#include "UClassLogFile.h"
#include "UClassPopravka.h"
#include "UdmData.h"
#include "Util.h"

using namespace IziskDetail;

namespace {

// A band of a table: a value belongs to it when it is above Lo and not
// above Hi.
struct TBand {
    // The lower border is exclusive and the upper one inclusive, so neighbouring bands can share a
    // border value without overlapping: 10 km belongs to the band 5 to 10, not to 10 to 15.
    double Lo;
    double Hi;
    // Index 0 holds the Russian label and index 1 the Ukrainian one, the same order as in every
    // other two-element text array here, including the texts that the look-ups fill.
    QString Label[2];
    bool Contains(double v) const { return v > Lo && v <= Hi; }
};

// Finds the position of the band that holds the value. N is deduced from the array, so tables of
// 5, 7 and 8 bands share one function. The position is used directly as a row or column of a
// percent table, so the bands must stay in the order of its rows and columns.
template <std::size_t N>
int bandOf(const TBand (&bands)[N], double v)
{
    for (std::size_t i = 0; i < N; ++i)
        if (bands[i].Contains(v))
            return static_cast<int>(i);
    // No band matched. Callers must test for this before they index a percent table with the
    // result.
    return -1;
}

// ---------------------------------------------------------------------------
// Table 4

const TBand kInDistance[5] = {
    {-1, 5, {QStringLiteral("до 5 км"), QStringLiteral("до 5 км")}},
    {5, 10, {QStringLiteral("св. 5 до 10 км"), QStringLiteral("понад 5 до 10 км")}},
    {10, 15, {QStringLiteral("св. 10 до 15 км"), QStringLiteral("понад 10 до 15 км")}},
    {15, 20, {QStringLiteral("св. 15 до 20 км"), QStringLiteral("понад 15 до 20 км")}},
    {20, 25, {QStringLiteral("св. 20 до 25 км"), QStringLiteral("понад 20 до 25 км")}},
};

// Label[1] is the Ukrainian label of the registry lines.
const TBand kInCost[5] = {
    {0, 5000, {QStringLiteral("до 5 тыс.руб."), QStringLiteral("до 5 тис.крб.")}},
    {5000, 10000, {QStringLiteral("св. 5 до 10 тыс.руб."), QStringLiteral("понад 5 до 10 тис.крб.")}},
    {10000, 20000, {QStringLiteral("св. 10 до 20 тыс.руб."), QStringLiteral("понад. 10 до 20 тис.крб.")}},
    {20000, 50000, {QStringLiteral("св. 20 до 50 тыс.руб."), QStringLiteral("понад 20 до 50 тис.крб.")}},
    {50000, 2147483647, {QStringLiteral("св. 50 тыс.руб."), QStringLiteral("понад 50 тис.крб.")}},
};
// The Ukrainian cost labels of the per-group lines.
const QString kInCostUaGroup[5] = {
    QStringLiteral("до 5 тис.крб."),
    QStringLiteral("понад 5 до 10 тис.руб."),
    QStringLiteral("понад. 10 до 20 тис.руб."),
    QStringLiteral("понад 20 до 50 тис.руб."),
    QStringLiteral("понад 50 тис.руб."),
};

// Rows follow kInDistance and columns follow kInCost. For 12 km and a cost of 15000 the row is 2
// and the column 2, which gives 9 percent. The percent grows with distance and falls as the cost
// rises.
const double kInPercent[5][5] = {
    {7, 6, 5, 4, 3}, {9, 8, 7, 6, 5}, {11, 10, 9, 8, 7}, {13, 12, 11, 10, 9}, {15, 14, 13, 12, 11},
};

// ---------------------------------------------------------------------------
// Table 5

const TBand kOutDistance[7] = {
    {25, 100, {QStringLiteral("св. 25 до 100 км"), QStringLiteral("понад 25 до 100 км")}},
    {100, 300, {QStringLiteral("св. 100 до 300 км"), QStringLiteral("понад 100 до 300 км")}},
    {300, 500, {QStringLiteral("св. 300 до 500 км"), QStringLiteral("понад 300 до 500 км")}},
    {500, 1000, {QStringLiteral("св. 500 до 1000 км"), QStringLiteral("понад 500 до 1000 км")}},
    {1000, 2000, {QStringLiteral("св. 1000 до 2000 км"), QStringLiteral("понад 1000 до 2000 км")}},
    {2000, 4000, {QStringLiteral("св. 2000 до 4000 км"), QStringLiteral("понад 2000 до 4000 км")}},
    {4000, 2147483647, {QStringLiteral("св. 4000 км"), QStringLiteral("понад 4000 км")}},
};

// The last band starts above 15 months; its label names 18, as the price
// collection prints it.
const TBand kOutMonths[8] = {
    {0, 1, {QStringLiteral("до 1 мес."), QStringLiteral("до 1 міс.")}},
    {1, 2, {QStringLiteral("св. 1 до 2 мес."), QStringLiteral("понад 1 до 2 міс.")}},
    {2, 3, {QStringLiteral("св. 2 до 3 мес."), QStringLiteral("понад 2 до 3 міс.")}},
    {3, 6, {QStringLiteral("св. 3 до 6 мес."), QStringLiteral("понад 3 до 6 міс.")}},
    {6, 9, {QStringLiteral("св. 6 до 9 мес."), QStringLiteral("понад 6 до 9 міс.")}},
    {9, 12, {QStringLiteral("св. 9 до 12 мес."), QStringLiteral("понад 9 до 12 міс.")}},
    {12, 15, {QStringLiteral("св. 12 до 15 мес."), QStringLiteral("понад 12 до 15 міс.")}},
    {15, 2147483647, {QStringLiteral("св. 18 мес."), QStringLiteral("понад 18 міс.")}},
};

// The zeros are entries of the table (no service so far out for so short).
const double kOutPercent[7][8] = {
    {10, 8.2, 6.5, 3, 2.3, 1.8, 1.3, 1.1},  {14, 11, 9.1, 4.4, 3.4, 2.6, 1.8, 1.6},
    {18, 15, 12, 5.8, 4.5, 3.4, 2.5, 2.2},  {22, 18, 14, 6.9, 5.2, 3.9, 2.6, 2.3},
    {26, 23, 20, 9.4, 7, 5.2, 3.5, 3.2},    {0, 28, 26, 20, 16, 12, 8.2, 7.3},
    {0, 0, 30, 28, 25, 19, 13, 11},
};

// ---------------------------------------------------------------------------
// Texts shared by the lines

const QString kInternalVar = QStringLiteral("INTERNAL_TRANSPORT");
// Like kInternalVar, this is only a stem: the per-group lines append the suffix of their group,
// and the percent getters search the list for the same composed name.
const QString kExternalVar = QStringLiteral("EXTERNAL_TRANSPORT");
// Names both the registry line and its result parameter. The external registry line reads it as
// the formula of its internal transport input, and version 2 adds group suffixes to it for the
// partial results.
const QString kTransportInternal1 = QStringLiteral("INTERNAL_TRANSPORT1");
const QString kTransportExternal1 = QStringLiteral("EXTERNAL_TRANSPORT1");
// The external registry line spells this name out inside its formula for "П3", so a change here
// has to be made there too.
const QString kInSumBase1 = QStringLiteral("ВНУТР_ТРАНСП_Р1");
// The result formulas of the external registry line contain this name as literal text, so the
// constant and those formulas must change together.
const QString kInTrPrm = QStringLiteral("ВН_ТР");

// Code under which the correction is loaded; the message about a missing correction shows it to
// the user as well.
const QString kCorrectionIn = QStringLiteral("00И00143000000000000");
const QString kCorrectionOut = QStringLiteral("00И00144000000000000");

// Shared by the registry lines and the per-group lines, so a change of wording shows in both.
const QString kInDistanceName[2] = {
    QStringLiteral("Расстояние от базы изыскательской экспедиции, партии или отряда до участка изысканий, км"),
    QStringLiteral("Відстань від бази вишукувальної експедиції, партії або загону до ділянки вишукувань, км")};
// Caption of the cost in base prices. This cost only selects the column of table 4 and feeds the
// base-price sum; the result in current prices is taken from the cost named next.
const QString kInBaseName[2] = {
    QStringLiteral("Сметная стоимость полевых изысканий (базис), руб. (без учета индексных коэффициентов)"),
    QStringLiteral("Кошторисна вартість польових вишукувань (базис), крб. (без врахування індексних коефіцієнтів)")};
const QString kInCurName[2] = {QStringLiteral("Сметная стоимость полевых изысканий, грн."),
                               QStringLiteral("Кошторисна вартість польових вишукувань, грн.")};
const QString kInPercentName[2] = {
    QStringLiteral("Процент от сметной стоимости полевых изысканий по базису (СЦИР, общие указания, таблица 4) "),
    QStringLiteral("Відсоток від кошторисної вартості польових вишукувань за базисом (ЗЦВР, загальні вказівки, "
                   "таблиця 4)")};
const QString kInSumBase1Name[2] = {
    QStringLiteral("Стоимость расходов по внутреннему транспорту (базис), руб."),
    QStringLiteral("Вартість витрат по внутрішньому транспорту (базис), крб.")};
// Used both when the external line is built and when the input is added to an older stored line,
// so both carry the same caption.
const QString kInTrName[2] = {QStringLiteral("Расходы по внутреннему транспорту, грн."),
                              QStringLiteral("Витрати по внутрішньому транспорту, грн.")};
// Caption of a fixed factor of the per-group lines: it is "П6" in the internal line and "П8" in
// the external one.
const QString kPoprName[2] = {QStringLiteral("Поправочный коэффициент (ДБН 1.1-7-2000 прил.2)"),
                              QStringLiteral("Поправочний коефіцієнт (ДБН 1.1-7-2000 прил.2)")};

// The groups of internal transport by components: suffix and its caption
// in the parameter names.
struct TInGroup {
    // Key of the entry. Entries are found by this value and not by position, because the table
    // order differs from the order of the results.
    TVidIzisk Group;
    QString Base[2]; // "П2" + suffix
    QString Cur[2];  // "П3" + suffix
    // Caption of the partial result, whose parameter name is kTransportInternal1 plus the group
    // suffix.
    QString Result[2];
};
// The order here is geology, geophysics, geodesy, and it sets the order in which version 2 adds
// its input parameters. The results follow kInResultOrder instead.
const TInGroup kInGroups[3] = {
    {viEngGeol,
     {QStringLiteral("Сметная стоимость полевых изысканий по геологии (базис), руб. (без учета индексных "
                     "коэффициентов)"),
      QStringLiteral("Кошторисна вартість польових вишукувань по геології (базис), крб. (без врахування індексних "
                     "коефіцієнтів)")},
     {QStringLiteral("Сметная стоимость полевых изысканий по геологии, грн."),
      QStringLiteral("Кошторисна вартість польових вишукувань по геології, грн.")},
     {QStringLiteral("Стоимость расходов по внутреннему транспорту в текущих ценах (геология), грн."),
      QStringLiteral("Вартість витрат з внутрішнього транспорту в поточних цінах (геологія), грн.")}},
    {viEngGeophiz,
     {QStringLiteral("Сметная стоимость полевых изысканий по геофизике (базис), руб. (без учета индексных "
                     "коэффициентов)"),
      QStringLiteral("Кошторисна вартість польових вишукувань з геофізики (базис), крб. (без врахування "
                     "індексних коефіцієнтів)")},
     {QStringLiteral("Сметная стоимость полевых изысканий по геофизике, грн."),
      QStringLiteral("Кошторисна вартість польових вишукувань з геофізики, грн.")},
     {QStringLiteral("Стоимость расходов по внутреннему транспорту в текущих ценах (геофизика), грн."),
      QStringLiteral("Вартість витрат з внутрішнього транспорту в поточних цінах (геофізика), грн.")}},
    {viEngGeodez,
     {QStringLiteral("Сметная стоимость полевых изысканий по геодезии (базис), руб. (без учета индексных "
                     "коэффициентов)"),
      QStringLiteral("Кошторисна вартість польових вишукувань по геодезії (базис), крб. (без врахування "
                     "індексних коефіцієнтів)")},
     {QStringLiteral("Сметная стоимость полевых изысканий по геодезии, грн."),
      QStringLiteral("Кошторисна вартість польових вишукувань по геодезії, грн.")},
     {QStringLiteral("Стоимость расходов по внутреннему транспорту в текущих ценах (геодезия), грн."),
      QStringLiteral("Вартість витрат з внутрішнього транспорту в поточних цінах (геодезія), грн.")}},
};
// The order of the results of the groups: geology, geodesy, geophysics.
const TVidIzisk kInResultOrder[3] = {viEngGeol, viEngGeodez, viEngGeophiz};

// Composes the parameter and variable names of a group. The Init functions create parameters under
// these names and the Calc functions look them up again, so both sides have to build them through
// the same suffix.
QString sfx(const QString &base, TVidIzisk group) { return base + GroupSuffix(group); }

// Returns a reference into the constant table, so nothing is copied and the reference stays valid
// for the whole run.
const TInGroup &inGroupOf(TVidIzisk group)
{
    for (const TInGroup &g : kInGroups)
        if (g.Group == group)
            return g;
    // Fallback for a group without an entry. Callers pass groups from kInResultOrder, and each of
    // those has one.
    return kInGroups[0];
}

// The result formula of a group of internal transport by components.
QString inGroupFormula(TVidIzisk group, bool dogKoefOne)
{
    // The formula multiplies the current cost of the group by the percent of the same group. With
    // a cost of 20000 and 9 percent it yields 1800; a contract coefficient of 1.1 raises that to
    // 1980.
    const QString cur = sfx(QStringLiteral("П3"), group);
    const QString pct = sfx(QStringLiteral("П4"), group);
    // A coefficient of 1 is left out of the text, so the formula does not show a factor that
    // changes nothing. The numeric result is the same either way.
    if (dogKoefOne)
        return QStringLiteral(" %1 * %2 / 100 ").arg(cur, pct);
    return QStringLiteral(" ( %1 * %2 / 100 ) * %3 ").arg(cur, pct, kDogKoefPrm);
}

// ---------------------------------------------------------------------------
// The transport correction of the normative database

// The correction of that code with its rate ranges; none when the
// normative database lacks it or no normative database is connected.
std::unique_ptr<TPopravka> loadCorrection(const QString &code)
{
    // The data module pointer is tested first, as the connection check dereferences it.
    if (!dmData || !dmData->DB.Connected())
        return nullptr;
    std::unique_ptr<TIBSQL> q = dmData->IBSQL_dbNdiCreate();
    auto popr = std::make_unique<TPopravka>();
    popr->LoadFromStreamBase(*q, code);
    // An empty code after loading is taken as "not found". Returning null here lets the caller
    // tell a missing correction from one that really holds a value.
    if (popr->Code.isEmpty())
        return nullptr;
    return popr;
}

// Adds the correction as a coefficient of the line. Without it the line
// is built without that correction (a factor of 1): an empty correction
// would carry the value 0 and silently turn the accrual into 0. The user is
// told which correction is missing.
void attachCorrection(TDopZatrati &line, std::unique_ptr<TPopravka> popr, const QString &code,
                      QStringList *messages)
{
    // A null pointer means the correction could not be loaded. The line keeps its other data and
    // the function only reports, so a missing correction does not stop the line from being built.
    if (!popr) {
        // The message quotes the name of the line, so the head of the line must be filled before
        // this function is called. Both placeholders are replaced in one call, so a percent sign
        // inside the name is not taken for a placeholder.
        const QString message =
            Tr(QStringLiteral("В нормативной базе нет поправки %1: начисление \"%2\" рассчитывается без нее "
                              "(коэффициент 1)"))
                .arg(code, line.GetNameByLang(GetLanguageCodeForLangInterface()));
        // The log gets the message even when the caller passed no list, since messages may be
        // null.
        LogFile->Write(message);
        if (messages)
            messages->append(message);
        return;
    }
    // The block is owned by this function and freed on return. The correction moves into it first,
    // and the conversion then has to run while the block still exists.
    std::unique_ptr<TCollPopravka> block = line.Koeff.GetPoprBlock();
    block->Add(std::move(popr));
    line.Koeff.ConvertPoprInKoef(block.get());
}

// The fields that both versions of the registry internal transport share.
void initTransportIn1Head(TDopZatrati &line)
{
    // Clearing comes first so that a line which already holds parameters can be initialised again
    // without collecting them twice.
    line.Clear();
    InitRegistryHead(line, {kTransportInternal1,
                            false,
                            120,
                            QStringLiteral("00И000R1000000000000"),
                            {QStringLiteral("Затраты по внутреннему транспорту"),
                             QStringLiteral("Витрати по внутрішньому транспорту ")},
                            {QStringLiteral("Расходы по внутреннему транспорту"),
                             QStringLiteral("Витрати по внутрішньому транспорту")},
                            {QStringLiteral("п.8, таблица 4"), QStringLiteral("п.8, таблиця 4")}});
}

// Lines stored before the contract coefficient existed get it after "П4".
void repairDogKoefAfter(TDopZatrati &line, const QString &anchor, unsigned flags)
{
    // Makes the repair repeatable: a line that already has the coefficient is left as it is, so
    // the Calc functions can call this on every run.
    if (line.GetV2ItemIndex(kDogKoefPrm) >= 0)
        return;
    // The position is looked up at the moment of insertion, and the coefficient goes directly
    // behind the anchor. Without the anchor nothing is inserted.
    const int at = line.GetV2ItemIndex(anchor);
    if (at >= 0)
        InsertDogKoefPrm(line.v2, at + 1, flags);
}

// Used when a line is built and when a stored one is repaired, so the coefficient has the same
// flags in old and new internal lines.
const unsigned kInDogKoefFlags = pfNoShowFormula | pfNoEdit | pfNoCalcOdin;
// Flags for the total of the registry lines. The per-group lines pass 0 instead.
const unsigned kRegistryVsego = pfNoEdit | pfNoShow;

} // namespace

// ---------------------------------------------------------------------------
// Internal transport

double CalcTranspIn(QString (&texts)[2], double cost, double distance, bool perGroup)
{
    // The distance selects the row. Its first band starts at -1, so a distance of 0 still counts
    // as "up to 5 km", while more than 25 km has no band and gives 0 percent.
    const int d = bandOf(kInDistance, distance);
    if (d < 0)
        return 0;
    // The cost selects the column. The first band starts above 0, so a zero cost yields 0 percent.
    // On each of these early returns the texts stay untouched; a caller that must not keep earlier
    // texts has to clear them first.
    const int c = bandOf(kInCost, cost);
    if (c < 0)
        return 0;
    const double pct = kInPercent[d][c];
    // The flag switches only the Ukrainian cost label. The percent and the Russian text are the
    // same for both kinds of lines.
    const QString uaCost = perGroup ? kInCostUaGroup[c] : kInCost[c].Label[1];
    texts[0] = QStringLiteral("Сб. цен на изыск. работы табл.4 (") + kInDistance[d].Label[0] + QStringLiteral(", ") +
               kInCost[c].Label[0] + QStringLiteral(")") + kLF + QStringLiteral("Проц. расх. = ") + PercentText(pct);
    texts[1] = QStringLiteral("Зб. цін на вишук. роботи табл.4 (") + kInDistance[d].Label[1] + QStringLiteral(", ") +
               uaCost + QStringLiteral(")") + kLF + QStringLiteral("Відсот. витрат = ") + PercentText(pct);
    return pct;
}

// Builds the registry line with one common percent for all field works. The inputs go to v1 and
// the computed values to v2; the percent itself is filled in later by CalcTranspIn1.
void InitIziskTransportIn1(TDopZatrati &line, QStringList *messages)
{
    // Loading touches only the database and not the line, so it can precede the reset of the line.
    // The result is attached after the head and the inputs are in place.
    std::unique_ptr<TPopravka> popr = loadCorrection(kCorrectionIn);
    initTransportIn1Head(line);
    AddPrm(line.v1, QStringLiteral("П1"), kInDistanceName[0], kInDistanceName[1], QStringLiteral("0"));
    // "П2" in base prices selects the cost band, while "П3" in current prices is the amount the
    // percent is applied to. Both are read-only and come from variables; only the distance "П1" is
    // left open for entry.
    AddPrm(line.v1, QStringLiteral("П2"), kInBaseName[0], kInBaseName[1], QStringLiteral("СУМ_П_БАЗА_АВТО"), pfNoEdit);
    AddPrm(line.v1, QStringLiteral("П3"), kInCurName[0], kInCurName[1], QStringLiteral("СУМ_П"), pfNoEdit);
    attachCorrection(line, std::move(popr), kCorrectionIn, messages);

    // The 0 is a starting value that CalcTranspIn1 replaces with the percent found in table 4.
    AddPrm(line.v2, QStringLiteral("П4"), kInPercentName[0], kInPercentName[1], QStringLiteral("0"), pfNoEdit);
    AddDogKoefPrm(line.v2, kInDogKoefFlags);
    // The sum in base prices also serves the external registry line, which adds it to the cost of
    // the field works.
    AddPrm(line.v2, kInSumBase1, kInSumBase1Name[0], kInSumBase1Name[1], QStringLiteral("П2 * П4 / 100"),
           pfAddKoef | pfNoEdit | pfDigDoc);
    // This is the long form with the contract coefficient. CalcTranspIn1 swaps it for the short
    // one when the coefficient is 1.
    AddPrm(line.v2, kTransportInternal1, QStringLiteral("Стоимость расходов по внутреннему транспорту в текущих ценах, грн."),
           QStringLiteral("Вартість витрат по внутрішньому транспорту в поточних цінах, грн."),
           QStringLiteral(" ( П3 * П4 / 100 ) * П14"), pfNoEdit | pfDigDoc);
    AddVsegoPrm(line, kRegistryVsego);
}

// Builds the variant that splits internal transport into geology, geodesy and geophysics. Each
// group has its own costs, percent and result, and the line total is the sum of the three results.
void InitIziskTransportInVer2(TDopZatrati &line, QStringList *messages)
{
    std::unique_ptr<TPopravka> popr = loadCorrection(kCorrectionIn);
    initTransportIn1Head(line);
    AddPrm(line.v1, QStringLiteral("П1"), kInDistanceName[0], kInDistanceName[1], QStringLiteral("0"));
    AddPrm(line.v1, QStringLiteral("П2"), kInBaseName[0], kInBaseName[1], QStringLiteral("СУМ_П_БАЗА_АВТО"), pfNoEdit);
    // Each group gets its own base cost, as the percent of table 4 depends on the size of the
    // cost.
    for (const TInGroup &g : kInGroups)
        AddPrm(line.v1, sfx(QStringLiteral("П2"), g.Group), g.Base[0], g.Base[1],
               sfx(QStringLiteral("СУМ_П_БАЗА"), g.Group), pfNoEdit);
    for (const TInGroup &g : kInGroups)
        AddPrm(line.v1, sfx(QStringLiteral("П3"), g.Group), g.Cur[0], g.Cur[1], sfx(QStringLiteral("СУМ_П"), g.Group),
               pfNoEdit);
    AddPrm(line.v1, QStringLiteral("П3"), kInCurName[0], kInCurName[1], QStringLiteral("СУМ_П"), pfNoEdit);
    attachCorrection(line, std::move(popr), kCorrectionIn, messages);

    AddPrm(line.v2, QStringLiteral("П4"), kInPercentName[0], kInPercentName[1], QStringLiteral("0"), pfNoEdit);
    // The group percents can differ from the common "П4". At 12 km a total of 20000 gives 9
    // percent; split into 12000, 4000 and 4000 it gives 9, 11 and 11.
    for (TVidIzisk g : kInResultOrder)
        AddPrm(line.v2, sfx(QStringLiteral("П4"), g), kInPercentName[0], kInPercentName[1], QStringLiteral("0"),
               pfNoEdit);
    AddDogKoefPrm(line.v2, kInDogKoefFlags);
    AddPrm(line.v2, kInSumBase1, kInSumBase1Name[0], kInSumBase1Name[1], QStringLiteral("П2 * П4 / 100"),
           pfAddKoef | pfNoEdit);
    // Collects the sum of the group results as formula text. The plus sign is added only from the
    // second group on, so the formula does not begin with an operator.
    QString total;
    for (TVidIzisk g : kInResultOrder) {
        const TInGroup &group = inGroupOf(g);
        // The short formula is only a start: CalcTranspInVer2 rewrites it according to the
        // contract coefficient. The flag for coefficients sits on the group results, because the
        // total merely adds them up.
        AddPrm(line.v2, sfx(kTransportInternal1, g), group.Result[0], group.Result[1], inGroupFormula(g, true),
               pfNoEdit | pfAddKoef | pfDigDoc);
        total += (total.isEmpty() ? QString() : QStringLiteral(" + ")) + sfx(kTransportInternal1, g);
    }
    AddPrm(line.v2, kTransportInternal1, QStringLiteral("Стоимость расходов по внутреннему транспорту в текущих ценах, грн."),
           QStringLiteral("Вартість витрат з внутрішнього транспорту в поточних цінах, грн."), total,
           pfNoEdit | pfNoAddKoefDz | pfDigDoc);
    AddVsegoPrm(line, kRegistryVsego);
}

// Finds the percent of the version 1 line, writes it and the matching result formula into the
// line, and returns it. The amounts are not computed here; only formulas are set, so the line has
// to be calculated afterwards. "П1" and "П2" must already have their values.
double CalcTranspIn1(TDopZatrati &line, Parametr &prm)
{
    const double cost = PrmValue(line, QStringLiteral("П2"));
    const double distance = PrmValue(line, QStringLiteral("П1"));
    // Has to precede the steps below, which put the coefficient into the formula and set how it is
    // shown.
    repairDogKoefAfter(line, QStringLiteral("П4"), kInDogKoefFlags);
    const double pct = CalcTranspIn(line.NameRaschObosnov, cost, distance);
    // Brings the base sum of stored lines to the present display and coefficient settings. A line
    // without that parameter is accepted and skipped.
    if (TItemParam *p = FindPrm(line, kInSumBase1)) {
        p->CanShow = true;
        p->IsAddKoef = true;
    }
    const bool one = DogKoefIsOne(prm);
    SetPrmFormula(line, kTransportInternal1, one ? QStringLiteral("П3 * П4 / 100") : QStringLiteral(" ( П3 * П4 / 100 ) * П14"));
    ShowDogKoef(line, one);
    SetPrmFormula(line, QStringLiteral("П4"), PercentFormula(pct));
    return pct;
}

// Version 2 counterpart of CalcTranspIn1. It fills one common and three group percents; as there
// is no single percent to hand back, it returns 0 and the values are found in the "П4" parameters.
double CalcTranspInVer2(TDopZatrati &line, Parametr &prm)
{
    const double distance = PrmValue(line, QStringLiteral("П1"));
    repairDogKoefAfter(line, QStringLiteral("П4"), kInDogKoefFlags);
    // The look-up leaves the texts alone when no band matches, so without this a line would keep
    // the justification of an earlier calculation.
    line.NameRaschObosnov[0].clear();
    line.NameRaschObosnov[1].clear();
    const double pct = CalcTranspIn(line.NameRaschObosnov, PrmValue(line, QStringLiteral("П2")), distance);
    // Takes the texts of the group look-ups and is then dropped, so the justification of the line
    // keeps describing the common percent only.
    QString scratch[2];
    // Indexed by the group value itself, hence sized for all kinds of survey and not just for the
    // three used here.
    double groupPct[VidIziskCount] = {};
    for (TVidIzisk g : kInResultOrder)
        groupPct[g] = CalcTranspIn(scratch, PrmValue(line, sfx(QStringLiteral("П2"), g)), distance);

    // The same decision drives the group formulas and the display of the coefficient, so that both
    // agree.
    const bool one = DogKoefIsOne(prm);
    for (TVidIzisk g : kInResultOrder)
        SetPrmFormula(line, sfx(kTransportInternal1, g), inGroupFormula(g, one));
    ShowDogKoef(line, one);
    SetPrmFormula(line, kInSumBase1, QStringLiteral("П2 * П4 / 100"));
    SetPrmFormula(line, QStringLiteral("П4"), PercentFormula(pct));
    for (TVidIzisk g : kInResultOrder)
        SetPrmFormula(line, sfx(QStringLiteral("П4"), g), PercentFormula(groupPct[g]));
    return 0;
}

// Builds the per-group line. Unlike the registry lines it takes its percent from a variable and
// carries the correction as an ordinary parameter instead of loading it from the normative
// database.
void InitTransportInRaschetDefault(TDopZatrati &line, TVidIzisk group)
{
    const QString &suffix = GroupSuffix(group);
    const QString h[2] = {GroupHint(0, group, true), GroupHint(1, group, true)};
    // Geodesy has cost variables of its own; every other group uses the common survey suffix.
    const QString kind = group == viEngGeodez ? dzNameSuf[vzEngGeo] : dzNameSuf[vzIzisk];
    // Used as the name of the line and of its result. GetTranspInProcent finds the line by this
    // name.
    const QString var = kInternalVar + suffix;

    InitIziskLine(line, var, false);
    line.Level = group == viEngGeodez ? 130 : 120;
    line.NameForPrint[0] = QStringLiteral("затраты связанные с расходами по внутреннему транспорту  (") + h[0] + u')';
    line.NameForPrint[1] = QStringLiteral("витрати пов'язані з витратами по внутрішньому транспорту  (") + h[1] + u')';
    line.Name[0] = QStringLiteral("Расходы по внутреннему транспорту  (") + h[0] + u')';
    line.Name[1] = QStringLiteral("Витрати по внутрішньому транспорту  (") + h[1] + u')';

    AddPrm(line.v1, QStringLiteral("П1"), kInDistanceName[0], kInDistanceName[1], QStringLiteral("0"));
    AddPrm(line.v1, QStringLiteral("П2"), QStringLiteral("Сметная стоимость полевых работ изысканий, руб  (") + h[0] + u')',
           QStringLiteral("Кошторисна вартість польових робіт вишукувань, крб  (") + h[1] + u')',
           QStringLiteral("СМЕТА_РУБ") + kind);
    AddPrm(line.v1, QStringLiteral("П3"), QStringLiteral("Сметная стоимость полевых работ изысканий,грн (") + h[0] + u')',
           QStringLiteral("Кошторисна вартість польових робіт вишукувань,грн (") + h[1] + u')',
           QStringLiteral("SUM_ESTIMATE") + kind);
    // The formula names a variable and not a number, so that variable must be defined when the
    // line is calculated.
    AddPrm(line.v2, QStringLiteral("П4"), QStringLiteral("Процент от сметной стоимости полевых работ изысканий "),
           QStringLiteral("Відсоток від кошторисної вартості польових робіт вишукувань"), QStringLiteral("ПРОЦ_ВНТ_ТР"));
    AddPrm(line.v2, QStringLiteral("ВНУТР_ТРАНСП_Р") + suffix,
           QStringLiteral("Стоимость расходов по внутреннему транспорту, руб (") + h[0] + u')',
           QStringLiteral("Вартість витрат по внутрішньому транспорту, крб (") + h[1] + u')',
           QStringLiteral("П2 * П4 / 100"), pfNoPrint);
    // This goes to v1 although v2 already has entries. The lists are separate, so only the order
    // of calls within one list matters.
    AddPrm(line.v1, QStringLiteral("П6"), kPoprName[0], kPoprName[1], QStringLiteral("1.21"));
    // With a cost of 100000, 9 percent and the factor 1.21 the result is 10890.
    AddPrm(line.v2, var, QStringLiteral("Стоимость расходов по внутреннему транспорту,грн (") + h[0] + u')',
           QStringLiteral("Вартість витрат по внутрішньому транспорту,грн (") + h[1] + u')',
           QStringLiteral("П3 * П4 * П6 / 100"));
    AddVsegoPrm(line, 0);
}

// Looks up the percent for the per-group line in the list. The list is constant, but the line
// found in it is not: its justification texts are rewritten as a side effect.
double GetTranspInProcent(const TCollDopZatrati &list, TVidIzisk group)
{
    TDopZatrati *line = list.GetItem(list.GetIndexByNameVar(kInternalVar + GroupSuffix(group)));
    // A missing line or a line without the distance parameter counts as no internal transport and
    // gives 0.
    if (!line || !FindPrm(*line, QStringLiteral("П1")))
        return 0;
    return CalcTranspIn(line->NameRaschObosnov, PrmValue(*line, QStringLiteral("П2")),
                        PrmValue(*line, QStringLiteral("П1")), true);
}

// ---------------------------------------------------------------------------
// External transport

double CalcTranspOut(QString (&texts)[2], double months, double distance)
{
    // Months come before distance in the parameters, the reverse of the table's row and column
    // order. A distance up to and including 25 km or a duration of 0 gives no external transport,
    // and the texts are not changed.
    if (distance <= 25 || months <= 0)
        return 0;
    const int d = bandOf(kOutDistance, distance);
    const int m = bandOf(kOutMonths, months);
    if (d < 0 || m < 0)
        return 0;
    // For 350 km and 4 months the row is 2 and the column 3, which gives 5.8 percent. A zero
    // entry, such as 3000 km for one month, is returned as 0 too, but here the texts are still
    // written.
    const double pct = kOutPercent[d][m];
    texts[0] = QStringLiteral("Сб. цен на изыск. работы табл.5 (") + kOutDistance[d].Label[0] + QStringLiteral(", ") +
               kOutMonths[m].Label[0] + QStringLiteral(")") + kLF + QStringLiteral("Проц. расхода = ") +
               PercentText(pct);
    texts[1] = QStringLiteral("Зб. цін на вишук. роботи табл.5 (") + kOutDistance[d].Label[1] + QStringLiteral(", ") +
               kOutMonths[m].Label[1] + QStringLiteral(")") + kLF + QStringLiteral("Відсот. витрат = ") +
               PercentText(pct);
    return pct;
}

// Builds the registry line of external transport. Its base is the cost of the field works plus the
// internal transport, and CalcTranspOut1 later supplies the percent of table 5.
void InitIziskTransportOut1(TDopZatrati &line, QStringList *messages)
{
    std::unique_ptr<TPopravka> popr = loadCorrection(kCorrectionOut);
    InitRegistryHead(line, {kTransportExternal1,
                            true,
                            140,
                            QStringLiteral("00И000R2000000000000"),
                            {QStringLiteral("Затраты по внешнему транспорту"),
                             QStringLiteral("Витрати по зовнішньому транспорту")},
                            {QStringLiteral("Расходы по внешнему транспорту"),
                             QStringLiteral("Витрати по зовнішньому транспорту")},
                            {QStringLiteral("п.9, таблица 5"), QStringLiteral("п.9, таблиця 5")}});

    AddPrm(line.v1, QStringLiteral("П1"),
           QStringLiteral("Расстояние проезда и перевозки от постоянного местонахождения изыскательской "
                          "(проектно-изыскательской) организации до базы изыскательской экспедиции, партии или отряда "
                          "(или до участка изысканий) в одном направлении, км"),
           QStringLiteral("Відстань проїзду і перевезення від постійного місцезнаходження вишукувальної "
                          "(проєктно-вишукувальної) організації до бази вишукувальної експедиції, партії чи загону "
                          "(або до ділянки вишукувань) в одному напрямку, км"),
           QStringLiteral("0"));
    AddPrm(line.v1, QStringLiteral("П2"), QStringLiteral("Продолжительность изысканий в экспедиционных условиях, мес."),
           QStringLiteral("Тривалість вишукувань в експедиційних умовах, міс."), QStringLiteral("0"));
    // Shows the cost in base prices including internal transport. The result formula does not use
    // it; that works with "П4" and "ВН_ТР" in current prices.
    AddPrm(line.v1, QStringLiteral("П3"),
           QStringLiteral("Сметная стоимость изысканий, выполняемых  в экспедиционных условиях (базис), руб. (без "
                          "учета индексных коэффициентов)"),
           QStringLiteral("Кошторисна вартість вишукувань, що виконуються в експедиційних умовах (базис), крб. (без "
                          "врахування індексних коефіцієнтів)"),
           QStringLiteral("СУМ_П_БАЗА_АВТО + ВНУТР_ТРАНСП_Р1"), pfNoEdit);
    AddPrm(line.v1, QStringLiteral("П4"),
           QStringLiteral("Сметная стоимость изысканий, выполняемых  в экспедиционных условиях, грн."),
           QStringLiteral("Кошторисна вартість вишукувань, що виконуються в експедиційних умовах, грн."),
           QStringLiteral("СУМ_П"), pfNoEdit);
    // Takes the result of the internal registry line, so that variable must have its value before
    // this line is calculated.
    AddPrm(line.v1, kInTrPrm, kInTrName[0], kInTrName[1], kTransportInternal1, pfNoEdit);
    attachCorrection(line, std::move(popr), kCorrectionOut, messages);

    AddPrm(line.v2, QStringLiteral("П5"),
           QStringLiteral("Процент от сметной стоимости изысканий, выполняемых в экспедиционных условиях, по базису  "
                          "(СЦИР, общие указания, таблица 5) "),
           QStringLiteral("Відсоток від кошторисної вартості вишукувань, що виконуються в експедиційних умовах, за "
                          "базисом (ЗЦВР, загальні вказівки, таблиця 5)"),
           QStringLiteral("0"), pfNoEdit);
    AddDogKoefPrm(line.v2, pfNoShowFormula | pfNoEdit | pfNoPrint);
    // The coefficient multiplies only the field works. With 100000, internal transport of 9000,
    // 5.8 percent and a coefficient of 1.1 the parts are 6380 and 522, together 6902.
    AddPrm(line.v2, kTransportExternal1, QStringLiteral("Стоимость расходов по внешнему транспорту в текущих ценах, грн."),
           QStringLiteral("Вартість витрат по зовнішньому транспорту в поточних цінах, грн."),
           QStringLiteral(" ( П4 * П5 / 100 ) * П14 + ВН_ТР * П5 / 100 "), pfNoEdit | pfDigDoc);
    AddVsegoPrm(line, kRegistryVsego);
}

// Repairs a stored line where needed, then finds the percent and sets the formulas. The repairs
// come first because the result formula refers to parameters that an older line may lack.
double CalcTranspOut1(TDopZatrati &line, Parametr &prm)
{
    const double distance = PrmValue(line, QStringLiteral("П1"));
    const double months = PrmValue(line, QStringLiteral("П2"));
    // One position serves two steps: the reset of the "П4" formula and the place where the
    // internal transport input is inserted.
    const int p4 = line.GetV1ItemIndex(QStringLiteral("П4"));
    if (TItemParam *p = line.v1.GetItemPrm(p4))
        p->SetFormula(QStringLiteral("СУМ_П"));
    // Older lines have no separate internal transport input. It is added behind "П4" and handed
    // over together with prm, as the new formula needs it in this same calculation.
    if (p4 >= 0 && line.GetV1ItemIndex(kInTrPrm) < 0)
        DefineRepairedInput(InsertPrm(line.v1, p4 + 1, kInTrPrm, kInTrName[0], kInTrName[1], kTransportInternal1, pfNoEdit),
                            prm);
    // The anchor is "П5" here, because in this line "П4" is an input in v1 and the percent stands
    // in v2 under "П5".
    if (line.GetV2ItemIndex(kDogKoefPrm) < 0) {
        const int p5 = line.GetV2ItemIndex(QStringLiteral("П5"));
        if (p5 >= 0)
            InsertPrm(line.v2, p5 + 1, kDogKoefPrm, kDogKoefName[0] + u' ', kDogKoefName[1], kDogKoefVar,
                      pfNoShowFormula | pfNoEdit);
    }
    const double pct = CalcTranspOut(line.NameRaschObosnov, months, distance);
    // With a coefficient of 1 both parts share the percent and can be added first: (100000 + 9000)
    // * 5.8 / 100 is 6322, the same as 5800 + 522.
    const bool one = DogKoefIsOne(prm);
    // The contract coefficient never applies to the internal transport part.
    SetPrmFormula(line, kTransportExternal1,
                  one ? QStringLiteral(" ( П4 + ВН_ТР )  * П5 / 100 ")
                      : QStringLiteral(" ( П4 * П5 / 100 ) * П14 + ВН_ТР * П5 / 100 "));
    ShowDogKoef(line, one);
    SetPrmFormula(line, QStringLiteral("П5"), PercentFormula(pct));
    return pct;
}

// Builds the per-group external line: cost plus internal transport, times the percent, times the
// fixed factor. Geodesy is treated on its own, and any other group gets the combined line for
// geology and geophysics.
void InitTransportOutRaschetDefault(TDopZatrati &line, TVidIzisk group)
{
    const QString &suffix = GroupSuffix(group);
    const QString h[2] = {GroupHint(0, group, true), GroupHint(1, group, true)};
    const bool geodez = group == viEngGeodez;
    const QString var = kExternalVar + suffix;
    // The non-geodesy line sums two cost variables, so both must be defined when it is calculated.
    const QString cost = geodez ? QStringLiteral("SUM_ESTIMATE") + dzNameSufIzsk[viEngGeodez]
                                : QStringLiteral("SUM_ESTIMATE") + dzNameSufIzsk[viEngGeol] + QStringLiteral(" + ") +
                                      QStringLiteral("SUM_ESTIMATE") + dzNameSufIzsk[viEngGeophiz];
    // The combined line reads the internal transport under the geology suffix alone; no separate
    // geophysics amount is added.
    const QString internal = kInternalVar + dzNameSufIzsk[geodez ? viEngGeodez : viEngGeol];

    InitIziskLine(line, var, true);
    line.Level = geodez ? 160 : 140;
    line.NameForPrint[0] = QStringLiteral("затраты связанные с расходами по внешнему транспорту (") + h[0] + u')';
    line.NameForPrint[1] = QStringLiteral("витрати пов'язані з витратами по зовнішньому транспорту (") + h[1] + u')';
    line.Name[0] = QStringLiteral("Расходы по внешнему транспорту");
    line.Name[1] = QStringLiteral("Витрати по зовнішньому транспорту");

    AddPrm(line.v1, QStringLiteral("П1"), QStringLiteral("Расстояние проезда и перевозки в одном направлении, км"),
           QStringLiteral("Відстань проїзду й перевезення в одному напрямку, км"), QStringLiteral("0"));
    AddPrm(line.v1, QStringLiteral("П2"), QStringLiteral("Продолжительность экспедиции изысканий, мес"),
           QStringLiteral("Тривалість експедиції вишукувань, міс"), QStringLiteral("0"));
    AddPrm(line.v1, QStringLiteral("П4"), QStringLiteral("Сметная стоимость (") + h[0] + QStringLiteral("),грн"),
           QStringLiteral("Кошторисна вартість (") + h[1] + QStringLiteral("),грн"), cost);
    AddPrm(line.v1, QStringLiteral("П5"), QStringLiteral("Стоимость внутренного транспорта(") + h[0] + QStringLiteral("),грн"),
           QStringLiteral("Вартість внутрішньго транспорту(") + h[1] + QStringLiteral("),грн"), internal);
    AddPrm(line.v1, QStringLiteral("П8"), kPoprName[0], kPoprName[1], QStringLiteral("1.21"));
    AddPrm(line.v2, QStringLiteral("П6"), QStringLiteral("Процент от сметной стоимости выполняемых изысканий "),
           QStringLiteral("Відсоток від кошторисної вартості виконуваних вишукувань"), QStringLiteral("ПРОЦ_ВНШ_ТР"));
    // With a cost of 100000, internal transport of 10890, 5.8 percent and the factor 1.21 the
    // result is about 7782.26. Here the factor covers the internal transport part as well.
    AddPrm(line.v2, var, QStringLiteral("Стоимость расходов по внешнему транспорту (") + h[0] + QStringLiteral("),грн"),
           QStringLiteral("Вартість витрат по зовнішньому транспорту (") + h[1] + QStringLiteral("),грн"),
           QStringLiteral("(П4 + П5) * П6 / 100 * П8"));
    AddVsegoPrm(line, 0);
}

// Finds the per-group external line by its composed name and reads months from "П2" and distance
// from "П1". A missing line gives 0; otherwise the justification texts of the line are updated
// whenever a table entry is found.
double GetTranspOutProcent(const TCollDopZatrati &list, TVidIzisk group)
{
    TDopZatrati *line = list.GetItem(list.GetIndexByNameVar(kExternalVar + GroupSuffix(group)));
    if (!line)
        return 0;
    return CalcTranspOut(line->NameRaschObosnov, PrmValue(*line, QStringLiteral("П2")),
                         PrmValue(*line, QStringLiteral("П1")));
}
