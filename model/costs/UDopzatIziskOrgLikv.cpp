// Organisation and liquidation of survey works (table 6): per survey group
// a percentage of the group's survey cost, plus a constant supplement above
// 100 000 roubles of base cost. The registry line ORGANIZ_LIQUIDAT1 (both
// together, in two versions) and the per-group lines ORG_IZSK and
// LIQUIDAT_IZSK.

#include "UDopzatIzisk.h"
#include "UDopzatIziskCommon.h"

#include "Calculator.h"
#include "Util.h"

using namespace IziskDetail;

namespace {

// One row of table 6 for a group: percentages and supplements (base
// roubles) of organisation and liquidation.
struct TOrgLikvRow {
    // Percentages are stored as percent, not as fractions: 2.2 goes into a formula that itself
    // divides by 100.
    double OrgPct;
    // Supplements are 0 in the lower rows. In the upper rows they are base roubles, so each result
    // formula multiplies them by an index coefficient before adding them to costs in hryvnias.
    double OrgSup;
    double LiqPct;
    double LiqSup;
};

// A group of table 6: its rows and their rate texts in the order
// organisation lower, organisation upper, liquidation lower, liquidation
// upper. The registry texts are templates ("%%" a percent sign, "%s" the
// currency word).
struct TOrgLikvGroup {
    // The index comes from the comparison with kThreshold, and the same 0 or 1 selects the band
    // label in kBandLabel. The order of the two rows and the order of the labels must therefore
    // stay alike.
    TOrgLikvRow Row[2]; // lower, upper
    QString RegistryText[4];
    QString GroupText[4];
};

// The table is indexed directly by TVidIzisk, so its entries must keep the order of that
// enumeration. Entry 0 is all zeros, which gives a group index of 0 neither percentages nor
// supplements. For geology the two rows meet at the threshold: 2.2% of 100 000 is 2200, and 1.1%
// plus 1100 is 2200 as well.
const TOrgLikvGroup kTable6[VidIziskCount] = {
    {{{0, 0, 0, 0}, {0, 0, 0, 0}}, {}, {}},
    {{{2.2, 0, 1.8, 0}, {1.1, 1100, 0.9, 900}},
     {QStringLiteral("2,2%%"), QStringLiteral("1,1%% + 1100 %s."), QStringLiteral("1,8%%"),
      QStringLiteral("0,9%% + 900 %s.")},
     {QStringLiteral("2,2%"), QStringLiteral("1,1% + 1100 руб."), QStringLiteral("1,8%"),
      QStringLiteral("0,9% + 900 руб.")}},
    {{{6, 0, 5, 0}, {3, 3000, 2.5, 2500}},
     {QStringLiteral("6%%"), QStringLiteral("3%% + 3000 %s."), QStringLiteral("5%%"),
      QStringLiteral("2,5%% + 2500 %s.")},
     {QStringLiteral("6%"), QStringLiteral("3% + 3000 руб."), QStringLiteral("5%"),
      QStringLiteral("2,5% + 2500 руб.")}},
    {{{3.3, 0, 2.7, 0}, {1.6, 1650, 1.3, 1350}},
     {QStringLiteral("3,3%%"), QStringLiteral("1,6%% + 1650 %s."), QStringLiteral("2,7%%"),
      QStringLiteral("1,3%% + 1350 %s.")},
     {QStringLiteral("3,3%"), QStringLiteral("1,6% + 1650 руб."), QStringLiteral("2,7%"),
      QStringLiteral("1,3% + 1350 руб")}},
};

// Band labels by row (lower, upper) and language.
const QString kBandLabel[2][2] = {
    {QStringLiteral("св. 10 до 100 тыс. руб."), QStringLiteral("понад 10 до 100 тис. крб.")},
    {QStringLiteral("св. 100 тыс. руб."), QStringLiteral("понад 100 тис. крб.")},
};
// The words carry no full stop because the rate templates already have one after "%s".
const QString kCurrency[2] = {QStringLiteral("руб"), QStringLiteral("крб")};

// The sum of a group above which the upper row applies.
constexpr double kThreshold = 100000;

const QString kOrgLikv1 = QStringLiteral("ORGANIZ_LIQUIDAT1");
const QString kOrgVar = QStringLiteral("ORG_IZSK");
const QString kLiqVar = QStringLiteral("LIQUIDAT_IZSK");
// These four names with a group suffix are the link between two steps: InitOrgLikvidIzisk writes
// them into the formulas of the line's parameters, and GetOrgLikvIziskParams defines them in the
// table. A name changed in only one of the two would leave the formulas without their values.
const QString kOrgPctVar = QStringLiteral("ОРГ_ПРОЦ");
const QString kOrgSupVar = QStringLiteral("ОРГ_ДОПСУМ");
const QString kLiqPctVar = QStringLiteral("ЛИКВ_ПРОЦ");
// The liquidation supplement has a variable of its own, so that each
// per-group line adds its own supplement of the table.
const QString kLiqSupVar = QStringLiteral("ЛИКВ_ДОПСУМ");
const QString kOrgLikvInTrPrm = QStringLiteral("ВН_ТР");
const QString kOrgLikvInTrName[2] = {QStringLiteral("Расходы по внутреннему транспорту, грн."),
                              QStringLiteral("Витрати по внутрішньому транспорту, грн.")};

// The group indexes dzNameSufIzsk without a check, so callers must pass an index from 0 to
// VidIziskCount - 1.
QString sfx(const QString &base, int group) { return base + dzNameSufIzsk[group]; }

// A registry rate template with "%%" as "%" and every "%s" as the currency.
QString formatRate(const QString &pattern, const QString &currency)
{
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // Only "%%" and "%s" are markers; a percent sign before another character, or at the end
        // of the text, is copied as it is. "1,1%% + 1100 %s." with "руб" becomes "1,1% + 1100
        // руб.".
        if (pattern[i] == u'%' && i + 1 < pattern.size()) {
            const QChar next = pattern[i + 1];
            if (next == u'%' || next == u's') {
                out += next == u'%' ? QString(QChar(u'%')) : currency;
                // Steps over the second character of the marker. Otherwise the second sign of "%%"
                // would be looked at again and could start a marker of its own.
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

// A number of a formula written with "#0.#####".
QString dtos(double value) { return FormatFlt(QStringLiteral("#0.#####"), value); }

// ---------------------------------------------------------------------------
// Registry line

// Input parameters of the registry line per group.
struct TRegGroupTexts {
    int Group;
    QString P1[2];
    // Kept per group because the flags differ: the geology entry is also left out of print, the
    // other two are not.
    unsigned P1Flags;
    QString P2[2];
    QString P3[2];
    QString InTr[2]; // "ВН_ТР" + suffix of version 1
};

// The position in this array matters as well as the Group field. kInTrOrder and the first index of
// kResultWork are positions here, not TVidIzisk values, so an entry moved in this array needs the
// same move there.
const TRegGroupTexts kRegGroups[3] = {
    {viEngGeol,
     {QStringLiteral("Стоимость изысканий по геологии (базис, без внутр.трансп.), руб"),
      QStringLiteral("Вартість вишукувань (базис, крім внутр.трансп.), крб")},
     pfNoEdit | pfNoShow | pfNoPrint,
     {QStringLiteral("Стоимость инженерно-геологических изысканий (базис), руб. (без учета индексных коэффициентов)"),
      QStringLiteral("Вартість інженерно-геологічних вишукувань (базис), крб. (без врахування індексних "
                     "коефіцієнтів)")},
     {QStringLiteral("Стоимость инженерно-геологических изысканий (кроме   геофизических и геологосъемочных), "
                     "выполняемых  в экспедиционных условиях, грн."),
      QStringLiteral("Вартість інженерно-геологічних вишукувань (крім геофізичних і геологознімальних), що "
                     "виконуються в експедиційних умовах, грн.")},
     {QStringLiteral("Стоимость расходов по внутреннему транспорту в текущих ценах (геология), грн."),
      QStringLiteral("Вартість витрат з внутрішнього транспорту в поточних цінах (геології), грн.")}},
    {viEngGeophiz,
     {QStringLiteral("Стоимость изысканий по геофизике (базис, без внутр.трансп.), руб"),
      QStringLiteral("Вартість вишукувань (базис, крім внутр.трансп.), руб")},
     pfNoEdit | pfNoShow,
     {QStringLiteral("Стоимость геофизических изысканий (базис), руб. (без учета индексных коэффициентов)"),
      QStringLiteral("Вартість геофізичних вишукувань (базис), крб. (без врахування індексних коефіцієнтів)")},
     {QStringLiteral("Стоимость геофизических изысканий, выполняемых  в экспедиционных условиях, грн."),
      QStringLiteral("Вартість геофізичних вишукувань, що виконуються в експедиційних умовах, грн.")},
     {QStringLiteral("Стоимость расходов по внутреннему транспорту в текущих ценах (геофизика), грн."),
      QStringLiteral("Вартість витрат з внутрішнього транспорту в поточних цінах (геофізика), грн.")}},
    {viEngGeodez,
     {QStringLiteral("Стоимость изысканий по геодезии (базис, без внутр.трансп.), руб"),
      QStringLiteral("Вартість вишукувань (базис, крім внутр.трансп.), крб")},
     pfNoEdit | pfNoShow,
     {QStringLiteral("Стоимость инженерно-геодезических, геологосъемочных, гидрометеорологических и других "
                     "изысканий (базис), руб. (без учета индексных коэффициентов)"),
      QStringLiteral("Вартість інженерно-геодезичних, геологознімальніх, гідрометеоролоічних та інших вишукувань "
                     "(базис), крб. (без врахування індексних коефіцієнтів)")},
     {QStringLiteral("Стоимость инженерно-геодезических, геологосъемочных, гидрометеорологических и других "
                     "изысканий, выполняемых  в экспедиционных условиях, грн."),
      QStringLiteral("Вартість інженерно-геодезичних, геологознімальних, гідрометеорологічних та інших вишукувань, "
                     "що виконуються в експедиційних умовах, грн.")},
     {QStringLiteral("Стоимость расходов по внутреннему транспорту в текущих ценах (геодезия), грн."),
      QStringLiteral("Вартість витрат з внутрішнього транспорту в поточних цінах (геодезія), грн.")}},
};
// Version 1 lists the internal transport of the groups in this order.
const int kInTrOrder[3] = {0, 2, 1};

// Names of the result parameters П4..П7 by group (geology, geophysics,
// geodesy), language.
const QString kResultWork[3][2] = {
    {QStringLiteral("инженерно-геологических изысканий"), QStringLiteral("інженерно-геологічних вишукувань")},
    {QStringLiteral("геофизических изысканий"), QStringLiteral("геофізичних вишукувань")},
    {QStringLiteral("инженерно-геодезических и других изысканий"),
     QStringLiteral("інженерно-геодезичних та інших вишукувань")},
};

// Builds the line in three stages: captions and basis, the inputs in v1, then the results in v2.
// The rates П4 to П7 and the result itself get no formula here, because they depend on the sums of
// a particular calculation; calcOrgLikv fills them in by name. The version changes only the
// internal transport inputs, one for the whole line in version 0 and one per group in version 1.
void initOrgLikv1(TDopZatrati &line, int ver)
{
    InitRegistryHead(line, {kOrgLikv1,
                            true,
                            180,
                            QStringLiteral("00И000R3000000000000"),
                            {QStringLiteral("Затраты связанные организацией и ликвидацией изысканий"),
                             QStringLiteral("Витрати пов'язані з організацією та ліквідацією вишукувань")},
                            {QStringLiteral("Расходы на организацию и ликвидацию изысканий"),
                             QStringLiteral("Витрати на організацію та ліквідацію вишукувань")},
                            {QStringLiteral("п.13, таблица 6"), QStringLiteral("п.13, таблиця 6")}});

    // П1 is the bare base cost of the group. calcOrgLikv uses it only to decide whether the group
    // takes part at all, while the row of the table is chosen by П2.
    for (const TRegGroupTexts &g : kRegGroups)
        AddPrm(line.v1, sfx(QStringLiteral("П1"), g.Group), g.P1[0], g.P1[1], sfx(QStringLiteral("СУМ_П_БАЗА"), g.Group),
               g.P1Flags);
    // П2 decides the row of the table, and internal transport in roubles counts towards it. The
    // transport variable has no group suffix, so the same amount is added for each group. With a
    // geology base of 95 000 and transport of 6000, П2 is 101 000 and the upper row applies
    // although the survey cost alone is below the threshold.
    for (const TRegGroupTexts &g : kRegGroups)
        AddPrm(line.v1, sfx(QStringLiteral("П2"), g.Group), g.P2[0], g.P2[1],
               sfx(QStringLiteral("СУМ_П_БАЗА"), g.Group) + QStringLiteral(" + ВНУТР_ТРАНСП_Р1"),
               pfNoEdit | pfNoShow | pfNoPrint);
    // П8 and П9 convert the supplements of the upper rows from base roubles to current prices.
    // groupTerm takes П9 for geodesy and П8 for geology and geophysics, which is why there are two
    // coefficients for three groups.
    AddPrm(line.v1, QStringLiteral("П8"),
           QStringLiteral("Индексный коэффициент пересчета в текущие цены (геология/геофизика)"),
           QStringLiteral("Індексний коефіціент перерахунку в поточні ціни (геологія/геофізика)"),
           QStringLiteral("КОЭФ") + dzNameSuf[vzIzisk], pfNoShow | pfNoEdit);
    AddPrm(line.v1, QStringLiteral("П9"), QStringLiteral("Индексный коэффициент пересчета в текущие цены (геодезия)"),
           QStringLiteral("Індексний коефіціент перерахунку в поточні ціни (геодезія)"),
           QStringLiteral("КОЭФ") + dzNameSuf[vzEngGeo], pfNoShow | pfNoEdit);
    // The names added here must match those groupTerm writes into the result: plain ВН_ТР in
    // version 0, ВН_ТР with the group suffix in version 1.
    if (ver == 0) {
        AddPrm(line.v1, kOrgLikvInTrPrm, kOrgLikvInTrName[0], kOrgLikvInTrName[1], QStringLiteral("INTERNAL_TRANSPORT1"), pfNoEdit);
    } else {
        for (int i : kInTrOrder) {
            const TRegGroupTexts &g = kRegGroups[i];
            AddPrm(line.v1, sfx(kOrgLikvInTrPrm, g.Group), g.InTr[0], g.InTr[1],
                   sfx(QStringLiteral("INTERNAL_TRANSPORT1"), g.Group), pfNoEdit);
        }
    }
    // П3 is the group's cost in current prices, the amount the percentages are applied to. П2 in
    // base roubles only selects the row.
    for (const TRegGroupTexts &g : kRegGroups)
        AddPrm(line.v1, sfx(QStringLiteral("П3"), g.Group), g.P3[0], g.P3[1], sfx(QStringLiteral("СУМ_П"), g.Group),
               pfNoEdit | pfNoShow);

    for (int i = 0; i < 3; ++i) {
        const int g = kRegGroups[i].Group;
        const QString(&work)[2] = kResultWork[i];
        auto add = [&](const char16_t *var, const QString &ru, const QString &ua) {
            // The empty formula is a placeholder and both flags keep the parameter out of sight.
            // calcOrgLikv sets the formula and shows the parameter once the group's row is known.
            AddPrm(line.v2, sfx(QString::fromUtf16(var), g), ru, ua, QString(), pfNoShow | pfNoEdit);
        };
        add(u"П4", QStringLiteral("Процент для расчета стоимости организации ") + work[0],
            QStringLiteral("Відсоток для разрахунку вартості організації ") + work[1]);
        add(u"П5", QStringLiteral("Постоянная составляющая расчета стоимости организации ") + work[0] + QStringLiteral(", руб."),
            QStringLiteral("Постійна складова розрахунку вартості організації ") + work[1] + QStringLiteral(", крб."));
        add(u"П6", QStringLiteral("Процент для расчета стоимости ликвидации ") + work[0],
            QStringLiteral("Відсоток для разрахунку вартості ліквідації ") + work[1]);
        add(u"П7", QStringLiteral("Постоянная составляющая расчета стоимости ликвидации ") + work[0] + QStringLiteral(", руб."),
            QStringLiteral("Постійна складова розрахунку вартості ліквідації ") + work[1] + QStringLiteral(", крб."));
    }
    // Stands ahead of the result, whose formula names П14 when the contract coefficient does not
    // count as 1.
    AddDogKoefPrm(line.v2, pfNoShowFormula | pfNoEdit);
    AddPrm(line.v2, kOrgLikv1, QStringLiteral("Стоимость организации и ликвидации изысканий в текущих ценах, грн."),
           QStringLiteral("Вартість організації та ліквідації вишукувань в поточних цінах, грн."), QString(),
           pfNoEdit | pfDigDoc);
    // Comes last because it adds the variable of this line to the running total, and that variable
    // is the result parameter appended just before.
    AddVsegoPrm(line, pfNoEdit | pfNoShow);
}

// HideVars: the group's parameters out of sight until its row is known;
// in version 1 its internal transport shows when there is some.
void hideVars(TDopZatrati &line, int group, int ver)
{
    // Hiding everything first keeps the display right when a sum changes between calculations. If
    // П2 falls from 120 000 to 80 000, the caller then shows only the parameters of the lower row,
    // and П5 and П7 do not remain visible from the run before.
    for (const char16_t *var : {u"П2", u"П3", u"П4", u"П6", u"П5", u"П7"})
        ShowPrm(line, sfx(QString::fromUtf16(var), group), false);
    // Only version 1 has a transport input per group. The single ВН_ТР of version 0 belongs to all
    // groups and keeps its visibility.
    if (ver == 1)
        ShowPrm(line, sfx(kOrgLikvInTrPrm, group), PrmValue(line, sfx(kOrgLikvInTrPrm, group)) > 0);
}

// The group's part of the registry result.
QString groupTerm(int group, bool upper, bool one, int ver)
{
    // Returns formula text, not a number; the evaluation of the results works it out later. Two
    // choices give four shapes: the upper row adds the supplements П5 and П7, and a contract
    // coefficient other than 1 splits transport from the survey cost so that П14 can be applied to
    // one without the other.
    const QString s = dzNameSufIzsk[group];
    const QString p3 = QStringLiteral("П3") + s, p4 = QStringLiteral("П4") + s, p5 = QStringLiteral("П5") + s,
                  p6 = QStringLiteral("П6") + s, p7 = QStringLiteral("П7") + s;
    // The coefficient that brings the supplements to current prices, so 1100 base roubles with a
    // coefficient of 10 count as 11 000.
    const QString k = group == viEngGeodez ? QStringLiteral("П9") : QStringLiteral("П8");
    const QString tr = ver == 0 ? kOrgLikvInTrPrm : kOrgLikvInTrPrm + s;
    // The transport share when П14 is in play. It stays outside the parentheses multiplied by П14,
    // so the contract coefficient does not touch it.
    const QString trPart =
        QStringLiteral(" + ") + QStringLiteral(" ( %1 * %2 / 100 + %1 * %3 / 100 )").arg(tr, p4, p6);
    if (!upper) {
        // With cost 50 000, transport 2000 and rates 2.2 and 1.8, this gives 52 000 * 2.2 / 100 +
        // 52 000 * 1.8 / 100 = 1144 + 936 = 2080.
        if (one)
            return QStringLiteral(" ( %1 + %2 )  * %3 / 100 +  ( %1 + %2 )  * %4 / 100").arg(p3, tr, p4, p6);
        // The same figures with П14 = 0.9 give (1100 + 900) * 0.9 = 1800 for the survey cost and
        // 2000 * 4 / 100 = 80 for transport, 1880 together.
        return QStringLiteral(" ( %1 * %2 / 100 + %1 * %3 / 100 ) * П14").arg(p3, p4, p6) + trPart;
    }
    if (one)
        return QStringLiteral(" ( %1 + %2 )  * %3 / 100 + %4 * %5 +  ( %1 + %2 )  * %6 / 100 + %7 * %5")
            .arg(p3, tr, p4, p5, k, p6, p7);
    // П14 multiplies the supplements together with the percentages of the survey cost; only the
    // transport share is added without it.
    return QStringLiteral(" ( %1 * %2 / 100 + %3 * %4 + %1 * %5 / 100 + %6 * %4 ) * П14").arg(p3, p4, p5, k, p6, p7) +
           trPart;
}

// Rewrites the line from the values of its evaluated inputs and leaves the arithmetic to the
// evaluation of the results that follows. It first adds parameters the line lacks, then for each
// group with a cost picks the row, writes the rates as formulas, shows what the row uses and
// collects a basis text and a term. The terms of all groups joined by plus signs become the
// formula of the result.
double calcOrgLikv(TDopZatrati &line, Parametr &prm, int ver)
{
    line.NameRaschObosnov[0].clear();
    line.NameRaschObosnov[1].clear();
    // A version 0 line without the transport input gets it in the place the builder gives it,
    // after П9. The inputs are already evaluated at this point, so the new one has to be evaluated
    // and defined separately, or the result would name a variable the table does not hold. Without
    // П9 there is no anchor and nothing is inserted.
    if (ver == 0 && line.GetV1ItemIndex(kOrgLikvInTrPrm) < 0) {
        const int p9 = line.GetV1ItemIndex(QStringLiteral("П9"));
        if (p9 >= 0)
            DefineRepairedInput(
                InsertPrm(line.v1, p9 + 1, kOrgLikvInTrPrm, kOrgLikvInTrName[0], kOrgLikvInTrName[1], QStringLiteral("INTERNAL_TRANSPORT1"),
                          pfNoEdit),
                prm);
    }
    for (int g : {viEngGeol, viEngGeophiz, viEngGeodez})
        SetPrmFormula(line, sfx(QStringLiteral("П3"), g), sfx(QStringLiteral("СУМ_П"), g));
    // The terms below may name П14, so a line that lacks it gets it before they are built. It is
    // placed ahead of the result parameter; a line without that parameter gets nothing.
    if (line.GetV2ItemIndex(kDogKoefPrm) < 0) {
        const int at = line.GetV2ItemIndex(kOrgLikv1);
        if (at >= 0)
            InsertDogKoefPrm(line.v2, at > 0 ? at - 1 : 0, pfNoShowFormula | pfNoEdit);
    }

    const bool one = DogKoefIsOne(prm);
    QString text[2];
    QStringList terms;
    // Runs over all group indices, including 0. The builder makes no П1 for index 0, so its base
    // cost reads as 0 and the group is passed over.
    for (int g = 0; g < VidIziskCount; ++g) {
        const double base = PrmValue(line, sfx(QStringLiteral("П1"), g));
        // Done before the tests below, so that a group without any cost loses its parameters from
        // view too.
        hideVars(line, g, ver);
        if (base == 0)
            continue;
        const double sum = PrmValue(line, sfx(QStringLiteral("П2"), g));
        // Reached only for a group with a base cost, so the visibility of П14 is left as it was
        // when no group has one.
        ShowDogKoef(line, one);
        if (sum <= 0)
            continue;
        // The comparison is strict: a sum of exactly 100 000 still belongs to the lower row, in
        // line with its label "up to 100 thousand".
        const bool upper = sum > kThreshold;
        const TOrgLikvGroup &t = kTable6[g];
        const TOrgLikvRow &row = t.Row[upper ? 1 : 0];
        // The rates are written as constant formulas, for example "2.2" for geology in the lower
        // row, so that the evaluation of the results gives П4 and П6 their values before the term
        // uses them.
        SetPrmFormula(line, sfx(QStringLiteral("П4"), g), dtos(row.OrgPct));
        SetPrmFormula(line, sfx(QStringLiteral("П6"), g), dtos(row.LiqPct));
        QStringList shown = {QStringLiteral("П3"), QStringLiteral("П4"), QStringLiteral("П6")};
        // The lower row leaves the formulas of П5 and П7 alone. That has no effect on the result,
        // because the lower terms do not name them and hideVars has taken them out of sight.
        if (upper) {
            SetPrmFormula(line, sfx(QStringLiteral("П5"), g), dtos(row.OrgSup));
            SetPrmFormula(line, sfx(QStringLiteral("П7"), g), dtos(row.LiqSup));
            shown << QStringLiteral("П5") << QStringLiteral("П7");
        }
        // The sum in base roubles is shown for the lower row in both versions, but for the upper
        // row only in version 0.
        if (!upper || ver == 0)
            shown << QStringLiteral("П2");
        for (const QString &var : shown)
            ShowPrm(line, sfx(var, g), true);
        const QString shortName = GetVidIziskNameShort(g, 0);
        for (int lang = 0; lang < 2; ++lang) {
            const QString rates =
                upper ? QStringLiteral(" орг: ") + t.RegistryText[1] + QStringLiteral("; ликв: ") + t.RegistryText[3]
                      : QStringLiteral("орг: ") + t.RegistryText[0] + QStringLiteral("; ликв: ") + t.RegistryText[2];
            text[lang] += (upper ? QString() : QStringLiteral(" ")) + shortName + u' ' + kBandLabel[upper ? 1 : 0][lang] +
                          QStringLiteral(", ") + formatRate(rates, kCurrency[lang]);
        }
        terms << groupTerm(g, upper, one, ver);
    }
    line.NameRaschObosnov[0] = QStringLiteral("Сб. цен на изыск. работы для кап. строит. 82г Табл 6 (") + text[0] + u')';
    line.NameRaschObosnov[1] = QStringLiteral("Зб. цін на вишук. роботи. для кап буд. 82р Табл 6 (") + text[1] + u')';
    if (!terms.isEmpty())
        SetPrmFormula(line, kOrgLikv1, terms.join(QStringLiteral(" + ")));
    // The result reaches the line through the formulas set above, so the returned value carries no
    // information.
    return 0;
}

// ---------------------------------------------------------------------------
// Per-group lines

struct TPerGroupLine {
    int Level;
    QString NameForPrint[2];
    QString Name[2];
};

// By kind (organisation, liquidation), then group (geology, geodesy).
const TPerGroupLine kPerGroupLines[2][2] = {
    {{180,
      {QStringLiteral("затраты связанные организацией изысканий (геология и геофизика)"),
       QStringLiteral("витрати пов'язані з організацією вишукувань (геологія та геофізика)")},
      {QStringLiteral("Организация изысканий (геология и геофизика)"),
       QStringLiteral("Організация вишукувань (геологія та геофізика)")}},
     {182,
      {QStringLiteral("затраты связанные организацией изысканий (геодезия)"),
       QStringLiteral("витрати пов'язані з організацією вишукувань (геодезія)")},
      {QStringLiteral("Организация изысканий (геодезия)"), QStringLiteral("Організация вишукувань (геодезія)")}}},
    {{184,
      {QStringLiteral("затраты связанные ликвидацией изысканий (геология и геофизика)"),
       QStringLiteral("витрати пов'язані з ліквідацією вишукувань (геологія та геофізика)")},
      {QStringLiteral("Ликвидация изысканий (геология и геофизика)"),
       QStringLiteral("Ліквідація вишукувань (геологія та геофізика)")}},
     {186,
      {QStringLiteral("затраты связанные ликвидацией изысканий (геодезия)"),
       QStringLiteral("витрати пов'язані з ліквідацією вишукувань (геодезія)")},
      {QStringLiteral("Ликвидация изысканий (геодезия)"), QStringLiteral("Ліквідація вишукувань (геодезія)")}}},
};

// The input parameters of the per-group lines.
struct TPerGroupInput {
    QString Var;
    QString Name[2];
    // Complete for most inputs, but for П7 and П8 only the stem of a variable name:
    // InitOrgLikvidIzisk appends the suffix of the line's group to those two.
    QString Formula;
};
// One numbering serves both lines, and each takes its own selection: geology uses П1, П2, П4 and
// П5, geodesy П3 and П6. The same names mean other things in the registry line, where П4 to П7 are
// rates and supplements, so formulas cannot be carried over between the two.
const TPerGroupInput kInputs[] = {
    {QStringLiteral("П1"), {QStringLiteral("Стоимость геологических изысканий, руб"), QStringLiteral("Вартість геологічних вишукувань, крб")},
     QStringLiteral("СМЕТА_РУБ.ГЛ")},
    {QStringLiteral("П2"), {QStringLiteral("Стоимость геофизических изысканий, руб"), QStringLiteral("Вартість геофізичних вишукувань, крб")},
     QStringLiteral("СМЕТА_РУБ.ГФ")},
    {QStringLiteral("П3"),
     {QStringLiteral("Стоимость инженерно-геодезических изысканий, руб"),
      QStringLiteral("Вартість інженерно-геодезичних вишукувань, крб")},
     QStringLiteral("СМЕТА_РУБ.ГД")},
    {QStringLiteral("П4"), {QStringLiteral("Стоимость геологических изысканий,грн"), QStringLiteral("Вартість геологічних вишукувань,грн")},
     QStringLiteral("SUM_ESTIMATE.ГЛ")},
    {QStringLiteral("П5"), {QStringLiteral("Стоимость геофизических изысканий,грн"), QStringLiteral("Вартість геофізичних вишукувань,грн")},
     QStringLiteral("SUM_ESTIMATE.ГФ")},
    {QStringLiteral("П6"),
     {QStringLiteral("Стоимость инженерно-геодезических изысканий,грн"),
      QStringLiteral("Вартість інженерно-геодезичних вишукувань,грн")},
     QStringLiteral("SUM_ESTIMATE.ГД")},
    {QStringLiteral("П7"),
     {QStringLiteral("Стоимость расходов по внутреннему транспорту, руб"),
      QStringLiteral("Вартість витрат по внутрішньому транспорту, крб")},
     QStringLiteral("ВНУТР_ТРАНСП_Р")},
    {QStringLiteral("П8"),
     {QStringLiteral("Стоимость расходов по внутреннему транспорту,грн"),
      QStringLiteral("Вартість витрат по внутрішньому транспорту,грн")},
     QStringLiteral("INTERNAL_TRANSPORT")},
    {QStringLiteral("К1"),
     {QStringLiteral("Коэффициент перевода в гривни, для изыскательских работ"),
      QStringLiteral("Коефіцієнт перерахунку в гривні, для вишукувальних робіт")},
     QStringLiteral("КОЭФ.ИП")},
    {QStringLiteral("К2"),
     {QStringLiteral("Коэффициент перевода в гривни, для инженерно-геодезических изысканий"),
      QStringLiteral("Коефіцієнт перерахунку в гривні, для інженерно-геодезичних вишукувань")},
     QStringLiteral("КОЭФ.ИГП")},
};

// Finds the description by name and returns a reference into the static table, which stays valid.
// A name that is not in the table yields the entry of П1, so a new input needs its entry in
// kInputs before InitOrgLikvidIzisk lists it.
const TPerGroupInput &input(const QString &var)
{
    for (const TPerGroupInput &i : kInputs)
        if (i.Var == var)
            return i;
    return kInputs[0];
}

// A survey group's term of a per-group line's result: the cost in
// hryvnias (costPrm) with the group's internal transport, by the
// percentage, plus the supplement converted by the coefficient.
QString perGroupTerm(const QString &costPrm, TOrgLikvKind kind, int group, const QString &coef)
{
    // For organisation of geology this gives "(П4 + П8) * ПО.ГЛ/ 100 + СО.ГЛ * К1". With П4 = 500
    // 000, П8 = 20 000, a rate of 1.1, a supplement of 1100 and К1 = 5 the value is 5720 + 5500 =
    // 11 220. In the lower row the supplement is 0 and the second part vanishes by itself.
    const QString s = dzNameSufIzsk[group];
    const QString pct = kind == olOrganiz ? QStringLiteral("ПО") : QStringLiteral("ПЛ");
    const QString sup = kind == olOrganiz ? QStringLiteral("СО") : QStringLiteral("СЛ");
    return QStringLiteral("(%1 + П8) * %2%3/ 100 + %4%3 * %5").arg(costPrm, pct, s, sup, coef);
}

QString supVar(TOrgLikvKind kind) { return kind == olOrganiz ? kOrgSupVar : kLiqSupVar; }

// MakeFormula: the display formula of a per-group line after the sums of
// the groups are known; the geology line's result takes it too.
void makeFormula(TDopZatrati &line, int group, TOrgLikvKind kind, const Parametr &prm)
{
    QString formula;
    if (group == viEngGeol) {
        // The geology line covers two groups, and a group whose estimate is 0 is left out. Without
        // this its term would still charge the percentage on the internal transport П8, since П8
        // stands in both terms.
        QStringList parts;
        if (VarValue(prm, QStringLiteral("СМЕТА_РУБ.ГЛ")) != 0)
            parts << perGroupTerm(QStringLiteral("П4"), kind, viEngGeol, QStringLiteral("К1"));
        if (VarValue(prm, QStringLiteral("СМЕТА_РУБ.ГФ")) != 0)
            parts << perGroupTerm(QStringLiteral("П5"), kind, viEngGeophiz, QStringLiteral("К1"));
        if (!parts.isEmpty())
            formula = u'(' + parts.join(QStringLiteral(" + ")) + u')';
    }
    for (int i = 0; i < line.v1.Count(); ++i) {
        const QString &var = line.v1.GetItemPrm(i)->VarName();
        // К1 and К2 already stand inside the terms as conversion coefficients, so they are
        // excluded here. Other inputs with К in their name are taken as factors on the whole
        // amount.
        if (var.contains(u'К') && !var.contains(QStringLiteral("К1")) && !var.contains(QStringLiteral("К2")))
            formula += QStringLiteral(" * ") + var;
    }
    line.SetFormula(formula);
    if (group == viEngGeol)
        if (TItemParam *own = line.v2.GetItemPrm(line.GetV2ItemIndex(line.NameVar())))
            own->SetFormula(formula);
}

// Liquidation lines built while both supplements shared one variable read
// the organisation supplement; they are pointed at their own.
void pointAtLiqSupplement(TDopZatrati &line)
{
    for (int i = 0; i < line.v2.Count(); ++i) {
        TItemParam *p = line.v2.GetItemPrm(i);
        // The formula is replaced only when it is exactly the organisation variable of the same
        // group, for example ОРГ_ДОПСУМ.ГЛ in СЛ.ГЛ, which becomes ЛИКВ_ДОПСУМ.ГЛ. A formula
        // edited in any other way is kept, and a second pass finds nothing to change.
        for (int g : {viEngGeol, viEngGeophiz, viEngGeodez})
            if (p->VarName() == sfx(QStringLiteral("СЛ"), g) && p->Formula().trimmed() == sfx(kOrgSupVar, g))
                p->SetFormula(sfx(kLiqSupVar, g));
    }
}

} // namespace

void InitIziskOrgLikv1(TDopZatrati &line) { initOrgLikv1(line, 0); }

void InitIziskOrgLikvVer2(TDopZatrati &line) { initOrgLikv1(line, 1); }

// The calculator must match the version the line was built in. Version 0 looks for one ВН_ТР,
// version 1 for one with each group suffix, and the wrong pairing would produce terms that name
// parameters the line does not have.
double CalcOrgLikv1(TDopZatrati &line, Parametr &prm) { return calcOrgLikv(line, prm, 0); }

double CalcOrgLikvVer2(TDopZatrati &line, Parametr &prm) { return calcOrgLikv(line, prm, 1); }

void InitOrgLikvidIzisk(TDopZatrati &line, TVidIzisk group, TOrgLikvKind kind)
{
    // Geophysics has no line of its own; it is the second group of the geology line. Asking for
    // it, or for no group, leaves the line untouched.
    if (group != viEngGeol && group != viEngGeodez)
        return;
    const bool geol = group == viEngGeol;
    const TPerGroupLine &shape = kPerGroupLines[kind == olOrganiz ? 0 : 1][geol ? 0 : 1];
    const QString &suffix = dzNameSufIzsk[group];
    const QString var = (kind == olOrganiz ? kOrgVar : kLiqVar) + suffix;

    InitIziskLine(line, var, true);
    line.Level = shape.Level;
    for (int lang = 0; lang < 2; ++lang) {
        line.NameForPrint[lang] = shape.NameForPrint[lang];
        line.Name[lang] = shape.Name[lang];
    }

    const QStringList inputs = geol ? QStringList{QStringLiteral("П1"), QStringLiteral("П2"), QStringLiteral("П4"),
                                                  QStringLiteral("П5"), QStringLiteral("П7"), QStringLiteral("П8"),
                                                  QStringLiteral("К1")}
                                    : QStringList{QStringLiteral("П3"), QStringLiteral("П6"), QStringLiteral("П7"),
                                                  QStringLiteral("П8"), QStringLiteral("К2")};
    for (const QString &v : inputs) {
        const TPerGroupInput &in = input(v);
        // Both transport inputs belong to the group of the line, so the geology line reads
        // ВНУТР_ТРАНСП_Р.ГЛ and INTERNAL_TRANSPORT.ГЛ. The remaining formulas name their variable
        // in full.
        const bool bySuffix = v == QStringLiteral("П7") || v == QStringLiteral("П8");
        AddPrm(line.v1, v, in.Name[0], in.Name[1], bySuffix ? in.Formula + suffix : in.Formula);
    }

    // The groups whose rates the line needs. They must be the groups named by the result formula
    // below, as each term reads a percentage and a supplement with its own suffix.
    const QList<int> groups = geol ? QList<int>{viEngGeol, viEngGeophiz} : QList<int>{viEngGeodez};
    const bool org = kind == olOrganiz;
    // The percentage takes its value from a table variable such as ОРГ_ПРОЦ.ГЛ.
    // GetOrgLikvIziskParams defines these variables, so it has to run before the results of the
    // line are evaluated.
    for (int g : groups) {
        const QString h[2] = {GroupHint(0, TVidIzisk(g), false), GroupHint(1, TVidIzisk(g), false)};
        AddPrm(line.v2, sfx(org ? QStringLiteral("ПО") : QStringLiteral("ПЛ"), g),
               (org ? QStringLiteral("Процент стоимости организации изысканий (")
                    : QStringLiteral("Процент стоимости ликвидации изысканий (")) + h[0] + u')',
               (org ? QStringLiteral("Відсоток вартості організації вишукувань (")
                    : QStringLiteral("Відсоток вартості ліквідації вишукувань (")) + h[1] + u')',
               sfx(org ? kOrgPctVar : kLiqPctVar, g));
    }
    for (int g : groups) {
        const QString h[2] = {GroupHint(0, TVidIzisk(g), false), GroupHint(1, TVidIzisk(g), false)};
        AddPrm(line.v2, sfx(org ? QStringLiteral("СО") : QStringLiteral("СЛ"), g),
               (org ? QStringLiteral("Дополение к стоимости организации изысканий (")
                    : QStringLiteral("Дополение к стоимости ликвидации изысканий (")) + h[0] + QStringLiteral("),руб"),
               (org ? QStringLiteral("Доповнення до вартості організації вишукувань (")
                    : QStringLiteral("Доповнення до вартості ліквідації вишукувань (")) + h[1] + QStringLiteral("),крб"),
               sfx(supVar(kind), g));
    }
    const QString h[2] = {GroupHint(0, group, false), GroupHint(1, group, false)};
    // A new geology line starts with the terms of both groups. During the calculation makeFormula
    // replaces this text by one with only the groups that have a cost; the geodesy line keeps its
    // single term.
    const QString formula = geol ? perGroupTerm(QStringLiteral("П4"), kind, viEngGeol, QStringLiteral("К1")) +
                                       QStringLiteral(" + ") +
                                       perGroupTerm(QStringLiteral("П5"), kind, viEngGeophiz, QStringLiteral("К1"))
                                 : perGroupTerm(QStringLiteral("П6"), kind, viEngGeodez, QStringLiteral("К2"));
    AddPrm(line.v2, var,
           (org ? QStringLiteral("Организация изысканий (") : QStringLiteral("Ликвидация изысканий (")) + h[0] +
               QStringLiteral("),грн"),
           (org ? QStringLiteral("Організація вишукувань (") : QStringLiteral("Ліквідація вишукувань (")) + h[1] +
               QStringLiteral("),грн"),
           formula);
    AddPrm(line.v2, dzTotalVar, line.Name[0], line.Name[1], dzTotalVar + QStringLiteral(" + ") + var, pfNoPrint);
}

// Prepares the per-group lines for the evaluation of their results. For each group it forms the
// sum that selects the row of table 6, defines the four rate variables, and then brings the basis
// texts and formulas of the organisation and liquidation lines up to date. The variables are
// defined even when the list holds none of these lines.
void GetOrgLikvIziskParams(TCollDopZatrati &list, Parametr &prm)
{
    // Starts with null pointers and is filled for geology and geodesy only. The entries of
    // geophysics stay null, so that group gets its variables but no texts or formulas of its own.
    TDopZatrati *lines[2][VidIziskCount] = {};
    for (int g : {viEngGeol, viEngGeodez}) {
        lines[olOrganiz][g] = list.GetItem(list.GetIndexByNameVar(sfx(kOrgVar, g)));
        lines[olLikvid][g] = list.GetItem(list.GetIndexByNameVar(sfx(kLiqVar, g)));
    }
    for (int g = 0; g < VidIziskCount; ++g)
        for (const QString &var : {kOrgPctVar, kOrgSupVar, kLiqPctVar, kLiqSupVar})
            prm.add(sfx(var, g), false, 0);

    for (int g = 0; g < VidIziskCount; ++g) {
        double sum = VarValue(prm, sfx(QStringLiteral("СМЕТА_РУБ"), g));
        // Geophysics shares the internal transport of the geology line, and each of the two groups
        // is measured against the threshold with the full amount. With geology at 70 000,
        // geophysics at 40 000 and transport at 35 000, the sums are 105 000 and 75 000, so
        // geology takes the upper row and geophysics the lower one.
        if (g == viEngGeol || g == viEngGeophiz)
            sum += VarValue(prm, sfx(QStringLiteral("ВНУТР_ТРАНСП_Р"), viEngGeol));
        else if (g == viEngGeodez)
            sum += VarValue(prm, sfx(QStringLiteral("ВНУТР_ТРАНСП_Р"), viEngGeodez));
        const int upper = sum > kThreshold ? 1 : 0;
        const TOrgLikvRow &row = kTable6[g].Row[upper];
        prm.add(sfx(kOrgPctVar, g), false, row.OrgPct);
        prm.add(sfx(kLiqPctVar, g), false, row.LiqPct);
        prm.add(sfx(kOrgSupVar, g), false, row.OrgSup);
        prm.add(sfx(kLiqSupVar, g), false, row.LiqSup);

        for (TOrgLikvKind kind : {olOrganiz, olLikvid}) {
            TDopZatrati *line = lines[kind][g];
            if (!line)
                continue;
            // GroupText holds organisation at 0 and 1 and liquidation at 2 and 3, the lower row
            // first in each pair.
            const int text = kind == olOrganiz ? upper : 2 + upper;
            const QString rates =
                g == viEngGeol ? QStringLiteral("геол: ") + kTable6[viEngGeol].GroupText[text] + QStringLiteral("; геоф: ") +
                                     kTable6[viEngGeophiz].GroupText[text]
                               : QStringLiteral("геод: ") + kTable6[viEngGeodez].GroupText[text];
            line->NameRaschObosnov[0] = QStringLiteral("Сб. цен на изыск. работы. Табл 6 (") + kBandLabel[upper][0] +
                                        QStringLiteral(", ") + rates + u')';
            line->NameRaschObosnov[1] = QStringLiteral("Зб. цін на вишук. роботи. Табл 6 (") + kBandLabel[upper][1] +
                                        QStringLiteral(", ") + rates + u')';
            // Only liquidation lines have the СЛ parameters this corrects. It has to happen before
            // the results are evaluated, so that the line adds the liquidation supplement in this
            // same calculation.
            if (kind == olLikvid)
                pointAtLiqSupplement(*line);
            makeFormula(*line, g, kind, prm);
        }
    }
}
