#include "UBuildClassCalc.h"

#include "Calculator.h"
#include "Translation.h"
#include "UClassBuildClass.h"
#include "Util.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

struct TBcColInfo {
    const char *Name;
    char Kind; // 't' text, 'i' whole number, 'd' double
};

// Indexed by the numeric value of TBcCol, so the entries must stand in the order of that enum. An
// extra entry does not compile, but two swapped ones do, and would give columns the wrong name and
// kind.
constexpr TBcColInfo BcColInfo[BcColCount] = {
    {"Id", 'i'},
    {"Objectname", 't'},
    {"ObjectType", 'i'},
    {"ObjectTypeName", 't'},
    {"ObjectCount", 'i'},
    {"Alwayspeople", 'i'},
    {"Oncepeople", 'i'},
    {"Outsidepeople", 'i'},
    {"Lossculturetype", 'i'},
    {"Suspendtransportlevel", 'i'},
    {"Categorycomplexity", 'i'},
    {"CategorycomplexityPrint", 'i'},
    {"CategorycomplexityPrintName", 't'},
    {"CategorycomplexityName", 't'},
    {"RatioMainAmount", 'd'},
    {"AgeUse", 'i'},
    {"RatioAmortize", 'd'},
    {"ObjectAmount", 'd'},
    {"LossEconomicAmount", 'd'},
    {"LossEconomicSize", 'd'},
    {"MinimumWage", 'd'},
    {"HiEcoDanger", 'i'},
    {"EstimNumber", 't'},
    {"Classresult", 'i'},
    {"ClassresultPrint", 'i'},
    {"ClassresultPrintName", 't'},
    {"ClassresultName", 't'},
    {"ObjectGO", 'i'},
    {"AlwayspeopleFormula", 't'},
    {"OncePeopleFormula", 't'},
    {"OutsidePeopleFormula", 't'},
    {"ObjectAmountFormula", 't'},
    {"RatioAmortizeFormula", 't'},
    {"ObjectHighDang", 'i'},
    {"Remont", 'i'},
    {"LossSocialAmount", 'd'},
    {"LossItogResult", 'd'},
};

QString BcNotNumberText() { return QStringLiteral("Значение не является числом."); }

// The list must not be empty, because std::max has no result for an empty one.
int BcMax(std::initializer_list<int> codes) { return std::max(codes); }

// The default depreciation formula: the reciprocal of the service life
// rounded to 3 decimals by the evaluator's "^".
const QString DefaultRatioAmortizeFormula = QStringLiteral("(1/Tef)^3");

// The class and category of one activity-kind ID.
int ClassOfHiEcoDangerId(int id) { return id >= 1 && id <= 7 ? 3 : id >= 8 && id <= 10 ? 2 : 0; }
int CategoryOfHiEcoDangerId(int id) { return id >= 1 && id <= 7 ? 5 : id >= 8 && id <= 10 ? 3 : 0; }

// Takes the highest code among the comma-separated IDs. "3, 9" gives class max(3, 2) = 3 and
// category max(5, 3) = 5. A word that is not a number becomes -1, which both rules map to 0, so it
// does not affect the maximum; an empty list gives 0.
template <typename Rule>
int OfHiEcoDangerList(const QString &list, Rule rule)
{
    int code = 0;
    for (const QString &word : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        int id = word.trimmed().toInt(&ok);
        if (!ok)
            id = -1;
        code = std::max(code, rule(id));
    }
    return code;
}

} // namespace

QString BcColName(TBcCol col) { return QString::fromLatin1(BcColInfo[size_t(col)].Name); }
bool BcColIsText(TBcCol col) { return BcColInfo[size_t(col)].Kind == 't'; }
bool BcColIsInteger(TBcCol col) { return BcColInfo[size_t(col)].Kind == 'i'; }

// Returns the reason a number is refused, or an empty string when it is accepted. Columns not
// named in the switch are accepted without a check, so a new numeric column with limits has to be
// added there.
QString BcValueRefusal(TBcCol col, double value)
{
    switch (col) {
    case TBcCol::ObjectCount:
    case TBcCol::Alwayspeople:
    case TBcCol::Oncepeople:
    case TBcCol::Outsidepeople:
    case TBcCol::AgeUse:
    case TBcCol::RatioMainAmount:
    case TBcCol::RatioAmortize:
    case TBcCol::ObjectAmount:
    case TBcCol::LossEconomicAmount:
    case TBcCol::MinimumWage:
    case TBcCol::LossSocialAmount: break;
    default: return QString();
    }
    // This test comes first because comparisons with NaN are false, so NaN would pass the checks
    // below.
    if (!std::isfinite(value))
        return BcNotNumberText();
    if (value < 0)
        return QStringLiteral("Значение не может быть отрицательным.");
    if (col == TBcCol::MinimumWage && value == 0)
        return QStringLiteral("Минимальный размер заработной платы должен быть больше нуля.");
    if (value > (BcColIsInteger(col) ? BcMaxWhole : BcMaxAmount))
        return QStringLiteral("Значение слишком велико.");
    return QString();
}

// Turns typed text into a cell value and returns the refusal text, empty on success. The value is
// reset first, so after a refusal the caller holds a null value and not the previous one. Blank
// text in a numeric column is checked as 0 and, if accepted, stays null; a blank MinimumWage is
// therefore refused, as its limit excludes zero.
QString BcTypedValue(TBcCol col, const QString &text, QVariant &value)
{
    value = QVariant();
    if (BcColIsText(col)) {
        value = text;
        return QString();
    }
    double number = 0;
    const bool empty = text.trimmed().isEmpty();
    if (!empty && !ConvertFloatStr2(text, number))
        return BcNotNumberText();
    // A count or an age is a whole number: "1,5" people are refused as text
    // that is no number is, not taken as 1.
    if (BcColIsInteger(col) && !ConvertWholeStr2(text, number))
        return QStringLiteral("Значение должно быть целым числом.");
    // The limits are checked while the number is still a double, before it is narrowed to int
    // below.
    const QString why = BcValueRefusal(col, number);
    if (!why.isEmpty())
        return why;
    if (!empty)
        value = BcColIsInteger(col) ? QVariant(int(std::trunc(number))) : QVariant(number);
    return QString();
}

// A null cell reads as 0, so a caller for whom 0 and "not set" differ, as with Remont or Id, must
// ask IsNull() first. A double is cut towards zero: 1.9 gives 1.
int32_t TBuildClassRow::Int(TBcCol col) const
{
    const QVariant &v = FValues[size_t(col)];
    if (!v.isValid() || v.isNull())
        return 0;
    return v.typeId() == QMetaType::Double ? int32_t(v.toDouble()) : v.toInt();
}

double TBuildClassRow::Dbl(TBcCol col) const
{
    const QVariant &v = FValues[size_t(col)];
    return !v.isValid() || v.isNull() ? 0.0 : v.toDouble();
}

QString TBuildClassRow::Str(TBcCol col) const
{
    const QVariant &v = FValues[size_t(col)];
    return !v.isValid() || v.isNull() ? QString() : v.toString();
}

// Codes outside 1 to 3, including the 0 and -1 used for "no result", give an empty name.
QString DecodeClassResultId(int code)
{
    switch (code) {
    case 1: return QStringLiteral("СС1");
    case 2: return QStringLiteral("СС2");
    case 3: return QStringLiteral("СС3");
    default: return QString();
    }
}

QString DecodeCategoryComplexityId(int code)
{
    static const char *const names[] = {"I", "II", "III", "IV", "V"};
    return code >= 1 && code <= 5 ? QString::fromLatin1(names[code - 1]) : QString();
}

int ClassOfHiEcoDangerList(const QString &list) { return OfHiEcoDangerList(list, ClassOfHiEcoDangerId); }
int CategoryOfHiEcoDangerList(const QString &list) { return OfHiEcoDangerList(list, CategoryOfHiEcoDangerId); }

TBuildClassCalc::TBuildClassCalc(int typeRascheta, int langReport)
    : FTypeRascheta(typeRascheta), FLangReport(langReport)
{
}

// ---------------------------------------------------------------------------
// Criterion rules. Ranges are inclusive; what falls outside them (negative
// people counts included) takes the last column.

int TBuildClassCalc::GetClassResultByAlwaysPeople(int n) const { return n >= 0 && n <= 50 ? 1 : n >= 51 && n <= 400 ? 2 : 3; }

int TBuildClassCalc::GetCategoryComplexityByAlwaysPeople(int n) const
{
    if (n == 0)
        return 1;
    if (n >= 1 && n <= 50)
        return 2;
    if (n >= 51 && n <= 300)
        return 3;
    if (n >= 301 && n <= 400)
        return 4;
    return 5;
}

int TBuildClassCalc::GetClassResultByOncePeople(int n) const { return n >= 0 && n <= 100 ? 1 : n >= 101 && n <= 1000 ? 2 : 3; }

// The upper limits 100 and 1000 match those of GetClassResultByOncePeople, so a change to one
// table usually concerns the other.
int TBuildClassCalc::GetCategoryComplexityByOncePeople(int n) const
{
    if (n >= 0 && n <= 50)
        return 1;
    if (n >= 51 && n <= 100)
        return 2;
    if (n >= 101 && n <= 500)
        return 3;
    if (n >= 501 && n <= 1000)
        return 4;
    return 5;
}

int TBuildClassCalc::GetClassResultByOutsidePeople(int n) const
{
    return n >= 0 && n <= 100 ? 1 : n >= 101 && n <= 50000 ? 2 : 3;
}

int TBuildClassCalc::GetCategoryComplexityByOutsidePeople(int n) const
{
    // Category II never comes from this criterion.
    if (n >= 0 && n <= 100)
        return 1;
    if (n >= 101 && n <= 10000)
        return 3;
    if (n >= 10001 && n <= 50000)
        return 4;
    return 5;
}

// The argument is the loss divided by the minimum wage, not a sum of money. A size of 2300 is
// class 1 for calculation types 1 and 2 but class 2 for the others. A negative size gives 0, which
// cannot win the maximum.
int TBuildClassCalc::GetClassResultByLossEconomicSize(double v) const
{
    const double first = FTypeRascheta == 1 || FTypeRascheta == 2 ? 2500.0 : 2000.0;
    if (v < 0)
        return 0;
    if (v <= first)
        return 1;
    if (v <= 50000.0)
        return 2;
    return 3;
}

// These limits do not depend on the calculation type and differ from the class limits: a size of
// 60000 is class 3 but category IV.
int TBuildClassCalc::GetCategoryComplexityByLossEconomicSize(double v) const
{
    if (v < 0)
        return 0;
    if (v <= 2000.0)
        return 1;
    if (v <= 15000.0)
        return 3;
    if (v <= 150000.0)
        return 4;
    return 5;
}

// Value 1 gives class 3 for calculation type 1 and class 2 for the others. Unset values such as 0
// or -1 fall to class 1, the lowest.
int TBuildClassCalc::GetClassResultByLossCultureType(int t) const
{
    if (FTypeRascheta == 1)
        return t == 1 || t == 2 ? 3 : 1;
    return t == 1 ? 2 : t == 2 ? 3 : 1;
}

int TBuildClassCalc::GetCategoryComplexityByLossCultureType(int t) const { return t == 1 ? 4 : t == 2 ? 5 : 1; }

// The meaning of a level code depends on Is8855(): there the codes that raise the class start at
// 2, otherwise at 1. Level 3 is class 2 in the first case and class 3 in the second, so a stored
// code cannot be carried from one to the other unchanged.
int TBuildClassCalc::GetClassResultBySuspendTransportLevel(int l) const
{
    if (Is8855())
        return l == 2 || l == 3 ? 2 : l == 4 ? 3 : 1;
    return l == 1 || l == 2 ? 2 : l == 3 ? 3 : 1;
}

int TBuildClassCalc::GetCategoryComplexityBySuspendTransportLevel(int l) const
{
    if (Is8855())
        return l == 2 ? 3 : l == 3 ? 4 : l == 4 ? 5 : 1;
    return l == 1 ? 3 : l == 2 ? 4 : l == 3 ? 5 : 1;
}

// The size of the ID does not matter, only whether one is set; IDs below 1 count as none.
int TBuildClassCalc::GetClassResultByHiEcoDanger(int id) const { return id >= 1 ? 2 : 1; }
int TBuildClassCalc::GetCategoryComplexityByHiEcoDanger(int id) const { return id >= 1 ? 4 : 1; }
// Also applied to ObjectHighDang, which is the same kind of 0/1 flag.
int TBuildClassCalc::GetClassResultByObjectGO(int v) const { return v == 1 ? 3 : 1; }
int TBuildClassCalc::GetCategoryComplexityByObjectGO(int v) const { return v == 1 ? 5 : 1; }
// Remont 0, 1, 2 gives class 1, 2, 3 and, in the next method, category 3, 4, 5. Other values give
// 0, so callers test for a negative Remont before using these.
int TBuildClassCalc::GetClassResultByRemont(int r) const { return r >= 0 && r <= 2 ? r + 1 : 0; }
int TBuildClassCalc::GetCategoryComplexityByRemont(int r) const { return r >= 0 && r <= 2 ? r + 3 : 0; }

// The worst criterion decides. Every criterion except the loss size and the activity kinds gives
// at least 1, so the result is never 0. CalcCategoryComplexityAndClassResult applies the same
// criteria to a row; a criterion added here has to be added there too, or the row and the object
// would disagree.
int TBuildClassCalc::ClassOfObject(const TBuildClassObject &o) const
{
    const int kinds = Is8855() ? ClassOfHiEcoDangerList(o.CheckHiEcoDanger) : GetClassResultByHiEcoDanger(o.HiEcoDanger);
    return BcMax({kinds, GetClassResultByLossEconomicSize(o.Losseconomicsize), GetClassResultByOncePeople(o.OncePeople),
                  GetClassResultByOutsidePeople(o.OutsidePeople), GetClassResultByAlwaysPeople(o.AlwaysPeople),
                  GetClassResultByLossCultureType(o.Lossculturetype),
                  GetClassResultBySuspendTransportLevel(o.Suspendtransportlevel), GetClassResultByObjectGO(o.ObjectGO),
                  GetClassResultByObjectGO(o.ObjectHighDang)});
}

int TBuildClassCalc::CategoryOfObject(const TBuildClassObject &o) const
{
    const int kinds = Is8855() ? CategoryOfHiEcoDangerList(o.CheckHiEcoDanger)
                               : GetCategoryComplexityByHiEcoDanger(o.HiEcoDanger);
    return BcMax({kinds, GetCategoryComplexityByLossEconomicSize(o.Losseconomicsize),
                  GetCategoryComplexityByOncePeople(o.OncePeople), GetCategoryComplexityByOutsidePeople(o.OutsidePeople),
                  GetCategoryComplexityByAlwaysPeople(o.AlwaysPeople),
                  GetCategoryComplexityByLossCultureType(o.Lossculturetype),
                  GetCategoryComplexityBySuspendTransportLevel(o.Suspendtransportlevel),
                  GetCategoryComplexityByObjectGO(o.ObjectGO), GetCategoryComplexityByObjectGO(o.ObjectHighDang)});
}

// ---------------------------------------------------------------------------
// The row

void TBuildClassCalc::Change(TBuildClassRow &row, TBcCol col, const QVariant &value, TCollBuildClass &list) const
{
    // The value is stored before the switch because the recalculations read it back from the row.
    // They call Change again for what they compute: a new ObjectAmount leads to
    // LossEconomicAmount, then LossEconomicSize, then both codes, then their names. The chain ends
    // because each step changes only columns further along it, and UpdateNames uses Set.
    row.Set(col, value);
    switch (col) {
    case TBcCol::Alwayspeople:
    case TBcCol::Oncepeople:
    case TBcCol::Outsidepeople:
    case TBcCol::Lossculturetype:
    case TBcCol::Suspendtransportlevel:
    case TBcCol::LossEconomicSize:
    case TBcCol::HiEcoDanger:
    case TBcCol::ObjectGO:
    case TBcCol::ObjectHighDang:
    case TBcCol::Remont: CalcCategoryComplexityAndClassResult(row, list); break;
    case TBcCol::ObjectCount:
    case TBcCol::RatioMainAmount:
    case TBcCol::AgeUse:
    case TBcCol::RatioAmortize:
    case TBcCol::ObjectAmount:
    case TBcCol::MinimumWage: CalcLossEconomicAmount(row, col, list); break;
    case TBcCol::LossEconomicAmount: LossEconomicAmountChange(row, list); break;
    // The social loss is part of the total only under Is8855(); otherwise it is stored and nothing
    // is recalculated.
    case TBcCol::LossSocialAmount:
        if (Is8855())
            LossEconomicAmountChange(row, list);
        break;
    case TBcCol::ObjectType:
    case TBcCol::Classresult:
    case TBcCol::Categorycomplexity: UpdateNames(row); break;
    default: break;
    }
}

void TBuildClassCalc::CalcCategoryComplexityAndClassResult(TBuildClassRow &row, TCollBuildClass &list) const
{
    const int always = row.Int(TBcCol::Alwayspeople);
    const int once = row.Int(TBcCol::Oncepeople);
    const int outside = row.Int(TBcCol::Outsidepeople);
    const double size = row.Dbl(TBcCol::LossEconomicSize);
    const int culture = row.Int(TBcCol::Lossculturetype);
    const int level = row.Int(TBcCol::Suspendtransportlevel);
    const int go = row.Int(TBcCol::ObjectGO);
    const int highDang = row.Int(TBcCol::ObjectHighDang);
    // The single kind (2013), or the activity-kind list of the row's object
    // (2019).
    int kindsClass = GetClassResultByHiEcoDanger(row.Int(TBcCol::HiEcoDanger));
    int kindsCategory = GetCategoryComplexityByHiEcoDanger(row.Int(TBcCol::HiEcoDanger));
    if (Is8855()) {
        // The list of kinds is kept in the object and not in the row, so it must be in the object
        // before this runs. A row whose object is not found gets an empty list, whose codes of 0
        // leave the decision to the other criteria.
        const TBuildClassObject *o = GetCurrentObject(row, list);
        const QString kinds = o ? o->CheckHiEcoDanger : QString();
        kindsClass = ClassOfHiEcoDangerList(kinds);
        kindsCategory = CategoryOfHiEcoDangerList(kinds);
    }
    // A single object under a complex one has no category of its own.
    if (row.Int(TBcCol::ObjectType) == BuildClassSingle && FindComplexObject(list)) {
        row.Clear(TBcCol::Categorycomplexity);
    } else {
        row.Set(TBcCol::CategorycomplexityPrint,
                BcMax({kindsCategory, GetCategoryComplexityByLossEconomicSize(size),
                       GetCategoryComplexityByOncePeople(once), GetCategoryComplexityByOutsidePeople(outside),
                       GetCategoryComplexityByAlwaysPeople(always), GetCategoryComplexityByLossCultureType(culture),
                       GetCategoryComplexityBySuspendTransportLevel(level), GetCategoryComplexityByObjectGO(go),
                       GetCategoryComplexityByObjectGO(highDang)}));
    }
    // The Print column keeps the result of the criteria, even when Remont replaces the class in
    // effect below.
    row.Set(TBcCol::ClassresultPrint,
            BcMax({GetClassResultByLossEconomicSize(size), GetClassResultByOncePeople(once),
                   GetClassResultByOutsidePeople(outside), GetClassResultByAlwaysPeople(always),
                   GetClassResultByLossCultureType(culture), GetClassResultBySuspendTransportLevel(level), kindsClass,
                   GetClassResultByObjectGO(go), GetClassResultByObjectGO(highDang)}));
    const int remont = row.Int(TBcCol::Remont);
    // Null has to be tested apart from the number, since Int() reads null as 0 and 0 is a valid
    // Remont value. With Remont 1 the row gets category 4 and class 2 whatever the criteria gave.
    if (row.IsNull(TBcCol::Remont) || remont < 0) {
        Change(row, TBcCol::Categorycomplexity, row.Value(TBcCol::CategorycomplexityPrint), list);
        Change(row, TBcCol::Classresult, row.Value(TBcCol::ClassresultPrint), list);
    } else {
        Change(row, TBcCol::Categorycomplexity, GetCategoryComplexityByRemont(remont), list);
        Change(row, TBcCol::Classresult, GetClassResultByRemont(remont), list);
    }
}

// Recalculates the loss of a single object; a complex row gets its amounts from
// CalcGroupObjectParams, so only a changed wage matters for it here.
void TBuildClassCalc::CalcLossEconomicAmount(TBuildClassRow &row, TBcCol changed, TCollBuildClass &list) const
{
    if (row.Int(TBcCol::ObjectType) == BuildClassSingle) {
        const double amount = row.Dbl(TBcCol::ObjectAmount);
        if (amount != 0) {
            // Count x share x cost x (1 - age x 0.5 x depreciation). With count 2, share 0.5, cost
            // 1000, age 20 and depreciation 0.05 this is 1000 x (1 - 0.5) = 500. With age 50 the
            // last factor is -0.25, and the negative loss is raised to 0 below.
            const long double loss = (long double)row.Int(TBcCol::ObjectCount) * row.Dbl(TBcCol::RatioMainAmount)
                                     * amount
                                     * (1.0L - (long double)row.Int(TBcCol::AgeUse) * 0.5L * row.Dbl(TBcCol::RatioAmortize));
            Change(row, TBcCol::LossEconomicAmount, double(std::max(loss, 0.0L)), list);
        } else if (const TBuildClassObject *o = GetCurrentObject(row, list)) {
            // Without a cost in the row, the loss is the formula result kept in the object.
            Change(row, TBcCol::LossEconomicAmount, o->LossEconomicAmountFormulaResult, list);
        }
        // Needed although LossEconomicAmountChange also sets the total: that method returns early
        // when the wage is 0 and would leave an old total in the row.
        if (Is8855())
            row.Set(TBcCol::LossItogResult, row.Dbl(TBcCol::LossEconomicAmount) + row.Dbl(TBcCol::LossSocialAmount));
    }
    // A complex row skips the block above, so without this call a new wage would not reach
    // LossEconomicSize and the codes that depend on it.
    if (changed == TBcCol::MinimumWage)
        LossEconomicAmountChange(row, list);
}

// Expresses the loss in minimum wages and passes it on through Change, so class and category
// follow. A loss of 600000 with a wage of 8000 gives 75; under Is8855() a social loss of 200000 is
// added first and gives 100.
void TBuildClassCalc::LossEconomicAmountChange(TBuildClassRow &row, TCollBuildClass &list) const
{
    const double wage = row.Dbl(TBcCol::MinimumWage);
    // No wage means no division: the size becomes 0, which counts as the lowest class and
    // category.
    if (wage == 0) {
        Change(row, TBcCol::LossEconomicSize, 0.0, list);
        return;
    }
    double total = row.Dbl(TBcCol::LossEconomicAmount);
    if (Is8855()) {
        total += row.Dbl(TBcCol::LossSocialAmount);
        row.Set(TBcCol::LossItogResult, total);
    }
    Change(row, TBcCol::LossEconomicSize, std::max(total / wage, 0.0), list);
}

// Recalculates the depreciation from the service life, which Change does not do when AgeUse is
// stored. Returns true only when RatioAmortize was replaced; with an age of 0 or less, or a
// formula that fails, the old coefficient stays.
bool TBuildClassCalc::AgeUseExit(TBuildClassRow &row, TCollBuildClass &list) const
{
    const int age = row.Int(TBcCol::AgeUse);
    if (age <= 0)
        return false;
    QString formula = row.Str(TBcCol::RatioAmortizeFormula);
    if (formula.trimmed().isEmpty()) {
        formula = DefaultRatioAmortizeFormula;
        // The default is written into the row so that RowToObject saves the formula the
        // coefficient came from. It stays there even if the calculation below fails.
        row.Set(TBcCol::RatioAmortizeFormula, formula);
    }
    Parametr table;
    // Tef is the only parameter the formula is given. For an age of 40 the default formula yields
    // 0.025.
    table.add(QStringLiteral("Tef"), false, age);
    double value = 0;
    QString error;
    CalculateString(formula, value, &table, error, true);
    if (!error.isEmpty())
        return false;
    // Change, and not Set, so that the loss and all that follows from it are recalculated with the
    // new coefficient.
    Change(row, TBcCol::RatioAmortize, value, list);
    return true;
}

// Fills all the name columns from their codes at once, whichever code changed. It writes with Set,
// so it starts no further recalculation and may be called from Change.
void TBuildClassCalc::UpdateNames(TBuildClassRow &row) const
{
    switch (row.Int(TBcCol::ObjectType)) {
    case BuildClassSingle: row.Set(TBcCol::ObjectTypeName, Tr(QStringLiteral("Одиночный"))); break;
    case BuildClassComplex: row.Set(TBcCol::ObjectTypeName, Tr(QStringLiteral("Комплексный"))); break;
    default: row.Clear(TBcCol::ObjectTypeName); break;
    }
    row.Set(TBcCol::ClassresultName, DecodeClassResultId(row.Int(TBcCol::Classresult)));
    row.Set(TBcCol::ClassresultPrintName, DecodeClassResultId(row.Int(TBcCol::ClassresultPrint)));
    row.Set(TBcCol::CategorycomplexityName, DecodeCategoryComplexityId(row.Int(TBcCol::Categorycomplexity)));
    row.Set(TBcCol::CategorycomplexityPrintName, DecodeCategoryComplexityId(row.Int(TBcCol::CategorycomplexityPrint)));
}

// ---------------------------------------------------------------------------
// Rows and objects

TBuildClassRow TBuildClassCalc::RowFromObject(const TBuildClassObject &o) const
{
    // Values are put in with Set, so the stored results are shown as they were saved, with no
    // recalculation while the row is half filled.
    TBuildClassRow row;
    row.Set(TBcCol::Id, o.Id);
    row.Set(TBcCol::Objectname, o.ObjectName);
    row.Set(TBcCol::ObjectType, o.ObjectType);
    row.Set(TBcCol::Alwayspeople, o.AlwaysPeople);
    row.Set(TBcCol::AlwayspeopleFormula, o.AlwaysPeopleFormula);
    row.Set(TBcCol::Oncepeople, o.OncePeople);
    row.Set(TBcCol::OncePeopleFormula, o.OncePeopleFormula);
    row.Set(TBcCol::Outsidepeople, o.OutsidePeople);
    row.Set(TBcCol::OutsidePeopleFormula, o.OutsidePeopleFormula);
    row.Set(TBcCol::Lossculturetype, o.Lossculturetype);
    row.Set(TBcCol::Suspendtransportlevel, o.Suspendtransportlevel);
    row.Set(TBcCol::MinimumWage, o.MinimumWage);
    // The complex object has no count, share, life, coefficient or cost
    // of its own.
    if (o.IsComplex()) {
        for (TBcCol c : {TBcCol::ObjectCount, TBcCol::RatioMainAmount, TBcCol::AgeUse, TBcCol::RatioAmortize,
                         TBcCol::ObjectAmount, TBcCol::ObjectAmountFormula})
            row.Clear(c);
    } else {
        row.Set(TBcCol::ObjectCount, o.ObjectCount);
        row.Set(TBcCol::RatioMainAmount, o.RatioMainAmount);
        row.Set(TBcCol::AgeUse, o.AgeUse);
        row.Set(TBcCol::RatioAmortize, o.RatioAmortize);
        row.Set(TBcCol::ObjectAmount, o.ObjectAmount);
    }
    row.Set(TBcCol::RatioAmortizeFormula, o.RatioAmortizeFormula);
    row.Set(TBcCol::LossEconomicAmount, o.LosseconomicAmount);
    row.Set(TBcCol::LossEconomicSize, o.Losseconomicsize);
    row.Set(TBcCol::HiEcoDanger, o.HiEcoDanger);
    row.Set(TBcCol::ObjectGO, o.ObjectGO);
    row.Set(TBcCol::ObjectHighDang, o.ObjectHighDang);
    row.Set(TBcCol::Remont, o.Remont);
    if (Is8855()) {
        row.Set(TBcCol::LossSocialAmount, o.LossSocialAmountFormulaResult);
        // The total is added up again from its two parts and not taken from the object's
        // LossItogResult.
        row.Set(TBcCol::LossItogResult, o.LosseconomicAmount + o.LossSocialAmountFormulaResult);
    }
    row.Set(TBcCol::Classresult, o.Classresult);
    row.Set(TBcCol::ClassresultPrint, o.ClassResultPrint);
    row.Set(TBcCol::Categorycomplexity, o.Categorycomplexity);
    row.Set(TBcCol::CategorycomplexityPrint, o.CategoryComplexityPrint);
    // Must come last, since the names are derived from the codes set above and are not kept in the
    // object.
    UpdateNames(row);
    return row;
}

// Copies the row into an existing object. The Id is not copied, and neither is CheckHiEcoDanger,
// which has no column, so the object keeps its own. Null numbers become 0.
void TBuildClassCalc::RowToObject(const TBuildClassRow &row, TBuildClassObject &o) const
{
    o.ObjectName = row.Str(TBcCol::Objectname);
    o.ObjectType = row.Int(TBcCol::ObjectType);
    o.AlwaysPeople = row.Int(TBcCol::Alwayspeople);
    o.OncePeople = row.Int(TBcCol::Oncepeople);
    o.OutsidePeople = row.Int(TBcCol::Outsidepeople);
    o.AlwaysPeopleFormula = row.Str(TBcCol::AlwayspeopleFormula);
    o.OncePeopleFormula = row.Str(TBcCol::OncePeopleFormula);
    o.OutsidePeopleFormula = row.Str(TBcCol::OutsidePeopleFormula);
    o.Lossculturetype = row.Int(TBcCol::Lossculturetype);
    o.Suspendtransportlevel = row.Int(TBcCol::Suspendtransportlevel);
    o.ObjectCount = row.Int(TBcCol::ObjectCount);
    o.RatioMainAmount = row.Dbl(TBcCol::RatioMainAmount);
    o.AgeUse = row.Int(TBcCol::AgeUse);
    o.RatioAmortize = row.Dbl(TBcCol::RatioAmortize);
    o.RatioAmortizeFormula = row.Str(TBcCol::RatioAmortizeFormula);
    o.ObjectAmount = row.Dbl(TBcCol::ObjectAmount);
    o.MinimumWage = row.Dbl(TBcCol::MinimumWage);
    o.LosseconomicAmount = row.Dbl(TBcCol::LossEconomicAmount);
    o.Losseconomicsize = row.Dbl(TBcCol::LossEconomicSize);
    o.Categorycomplexity = row.Int(TBcCol::Categorycomplexity);
    o.CategoryComplexityPrint = row.Int(TBcCol::CategorycomplexityPrint);
    o.Classresult = row.Int(TBcCol::Classresult);
    o.ClassResultPrint = row.Int(TBcCol::ClassresultPrint);
    o.HiEcoDanger = row.Int(TBcCol::HiEcoDanger);
    o.ObjectGO = row.Int(TBcCol::ObjectGO);
    o.ObjectHighDang = row.Int(TBcCol::ObjectHighDang);
    // Null becomes -1, not the 0 that Int() would give, because 0 would set class 1 and category 3
    // directly.
    o.Remont = row.IsNull(TBcCol::Remont) ? -1 : row.Int(TBcCol::Remont);
    if (Is8855()) {
        o.LossSocialAmountFormulaResult = row.Dbl(TBcCol::LossSocialAmount);
        o.LossItogResult = row.Dbl(TBcCol::LossItogResult);
    }
}

TBuildClassObject *TBuildClassCalc::GetCurrentObject(const TBuildClassRow &row, const TCollBuildClass &list) const
{
    // Without this test a null Id would be read as 0, which is the Id of the complex object made
    // by InsertComplexObject.
    if (row.IsNull(TBcCol::Id))
        return nullptr;
    return list.FindById(row.Int(TBcCol::Id));
}

// ---------------------------------------------------------------------------
// The list

TBuildClassObject *TBuildClassCalc::FindComplexObject(const TCollBuildClass &list) const
{
    // Finds the complex object at any position, while ComplexSum counts only when it stands first.
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetItem(i)->IsComplex())
            return list.GetItem(i);
    return nullptr;
}

int TBuildClassCalc::GetObjectCount(const TCollBuildClass &list, int type) const
{
    int n = 0;
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetItem(i)->ObjectType == type)
            ++n;
    return n;
}

// Returns the highest Id in use, not the next free one, and 0 for an empty list. The complex
// object, with Id 0, does not affect it.
int32_t TBuildClassCalc::CalcDataIndex(const TCollBuildClass &list) const
{
    int32_t index = 0;
    for (int i = 0; i < list.Count(); ++i)
        index = std::max(index, list.GetItem(i)->Id);
    return index;
}

namespace {

// Sums a people count over the objects after the first, each multiplied by its ObjectCount: 120
// people in 3 objects and 40 in 1 give 400. The result is 0 unless the list starts with the
// complex object.
template <typename Field>
int32_t ComplexSum(const TCollBuildClass &list, Field field)
{
    const TBuildClassObject *first = list.First();
    if (!first || !first->IsComplex())
        return 0;
    // Added up in 64 bits, because a product of two 32-bit numbers may not fit in 32; the sum is
    // then limited to the 32-bit range instead of wrapping round.
    int64_t sum = 0;
    for (int i = 1; i < list.Count(); ++i) {
        const TBuildClassObject *o = list.GetItem(i);
        sum += int64_t(field(*o)) * o->ObjectCount;
    }
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

} // namespace

int32_t TBuildClassCalc::GetComplexAlwaysPeople(const TCollBuildClass &list) const
{
    return ComplexSum(list, [](const TBuildClassObject &o) { return o.AlwaysPeople; });
}

int32_t TBuildClassCalc::GetComplexOncePeople(const TCollBuildClass &list) const
{
    return ComplexSum(list, [](const TBuildClassObject &o) { return o.OncePeople; });
}

int32_t TBuildClassCalc::GetComplexOutsidePeople(const TCollBuildClass &list) const
{
    return ComplexSum(list, [](const TBuildClassObject &o) { return o.OutsidePeople; });
}

// Under Is8855() the name follows the report language given to the constructor, otherwise it goes
// through Tr().
QString TBuildClassCalc::ComplexObjectName() const
{
    if (Is8855())
        return GetLangString(FLangReport, QStringLiteral("По совокупным показателям для комплексного объекта"),
                             QStringLiteral("За сукупними показниками для комплексного об’єкта"));
    return Tr(QStringLiteral("Комплексный объект"));
}

// Adds the object described by a row and returns it. A complex row passes on only its name and
// wage. The complex object's totals are not calculated here; that is left to
// CalcGroupObjectParams.
TBuildClassObject *TBuildClassCalc::BuildClassObjectCreate(const TBuildClassRow &row, TCollBuildClass &list) const
{
    if (row.Int(TBcCol::ObjectType) == BuildClassComplex)
        return InsertComplexObject(list, row.Str(TBcCol::Objectname), row.Dbl(TBcCol::MinimumWage));
    auto object = std::make_unique<TBuildClassObject>();
    // Set here because RowToObject leaves the Id alone.
    object->Id = row.Int(TBcCol::Id);
    RowToObject(row, *object);
    TBuildClassObject *made = list.Add(std::move(object));
    // Counted after the new object is in the list, so the second single object is the one that
    // brings in the complex object. That one goes to the front and moves the others up by one
    // index, but the single object is still what is returned.
    if (GetObjectCount(list, BuildClassSingle) > 1 && !FindComplexObject(list))
        InsertComplexObject(list, ComplexObjectName(), row.Dbl(TBcCol::MinimumWage));
    return made;
}

TBuildClassObject *TBuildClassCalc::InsertComplexObject(TCollBuildClass &list, const QString &name,
                                                        double minimumWage) const
{
    auto complex = std::make_unique<TBuildClassObject>();
    complex->Id = 0;
    complex->ObjectType = BuildClassComplex;
    complex->ObjectName = name;
    complex->MinimumWage = minimumWage;
    complex->ObjectCount = 1;
    // The front position is relied on: ComplexSum expects the complex object at index 0, and
    // CalcBuildClassResult takes the name from the first object.
    return list.Insert(0, std::move(complex));
}

// Replaces the whole list when the object's class is higher, and does not merge the two. With "8"
// (class 2) in the complex object, "3" (class 3) takes its place, while on a tie the earlier list
// stays. Comparing the class is enough, as the IDs with the higher class also have the higher
// category.
void TBuildClassCalc::MaxCheckHiEcoDanger(TBuildClassObject &complex, const TBuildClassObject &object) const
{
    if (ClassOfHiEcoDangerList(object.CheckHiEcoDanger) > ClassOfHiEcoDangerList(complex.CheckHiEcoDanger))
        complex.CheckHiEcoDanger = object.CheckHiEcoDanger;
}

// Rebuilds the complex object's totals from the single ones in one pass, then its codes; without a
// complex object it does nothing. Its people counts, wage and Remont are read as they stand, so
// they must be set before the call.
void TBuildClassCalc::CalcGroupObjectParams(TCollBuildClass &list) const
{
    TBuildClassObject *g = FindComplexObject(list);
    if (!g)
        return;
    g->ObjectCount = 1;
    g->LosseconomicAmount = 0;
    g->Losseconomicsize = 0;
    // Starting at -1 lets the first single object's value win the maximum, even when it is 0.
    g->Lossculturetype = -1;
    g->Suspendtransportlevel = -1;
    g->Categorycomplexity = -1;
    g->Classresult = -1;
    g->HiEcoDanger = 0;
    g->ObjectGO = 0;
    g->ObjectHighDang = 0;
    if (Is8855()) {
        g->LossSocialAmountFormulaResult = 0;
        g->LossItogResult = 0;
    }
    int singles = 0;
    for (int i = 0; i < list.Count(); ++i) {
        TBuildClassObject &s = *list.GetItem(i);
        if (s.IsComplex())
            continue;
        ++singles;
        // Not multiplied by ObjectCount, unlike the people counts in ComplexSum: the loss formula
        // in CalcLossEconomicAmount already includes the count.
        g->LosseconomicAmount += s.LosseconomicAmount;
        if (Is8855()) {
            g->LossSocialAmountFormulaResult += s.LossSocialAmountFormulaResult;
            // Refreshed before it is used, both for the complex total on the next line and for the
            // object's own size at the end of the loop.
            s.LossItogResult = s.LosseconomicAmount + s.LossSocialAmountFormulaResult;
            g->LossItogResult += s.LossItogResult;
            g->Losseconomicsize = g->MinimumWage != 0 ? g->LossItogResult / g->MinimumWage : 0;
        } else {
            g->Losseconomicsize = g->MinimumWage != 0 ? g->LosseconomicAmount / g->MinimumWage : 0;
        }
        g->Lossculturetype = std::max(g->Lossculturetype, s.Lossculturetype);
        g->Suspendtransportlevel = std::max(g->Suspendtransportlevel, s.Suspendtransportlevel);
        // The complex object's wage overrides that of every single one, and has to be set before
        // the division below. With a wage of 8000, losses of 400000 and 800000 give sizes 50 and
        // 100, and the complex object gets 150.
        s.MinimumWage = g->MinimumWage;
        // The last matching object wins, not the highest ID. The codes do not depend on which one
        // it is, because any ID from 1 up gives the same class and category.
        if (s.HiEcoDanger >= 1 && s.HiEcoDanger <= 59)
            g->HiEcoDanger = s.HiEcoDanger;
        if (Is8855())
            MaxCheckHiEcoDanger(*g, s);
        if (s.ObjectGO == 1)
            g->ObjectGO = 1;
        if (s.ObjectHighDang == 1)
            g->ObjectHighDang = 1;
        if (s.MinimumWage != 0)
            s.Losseconomicsize = (Is8855() ? s.LossItogResult : s.LosseconomicAmount) / s.MinimumWage;
    }
    g->ClassResultPrint = ClassOfObject(*g);
    // Remont takes precedence when it is not negative, while ClassResultPrint keeps what the
    // criteria gave.
    g->Classresult = g->Remont >= 0 ? GetClassResultByRemont(g->Remont) : g->ClassResultPrint;
    // With no single objects the category is 0 and CategoryComplexityPrint stays as it was; the
    // class has already been set above.
    if (singles == 0) {
        g->Categorycomplexity = 0;
        return;
    }
    g->CategoryComplexityPrint = CategoryOfObject(*g);
    g->Categorycomplexity = g->Remont >= 0 ? GetCategoryComplexityByRemont(g->Remont) : g->CategoryComplexityPrint;
}

// A complex object alone decides the result, so CalcGroupObjectParams must have run before.
// Without one, the highest category and the highest class are taken separately and may come from
// different objects. An empty list leaves both at -1 and the name unchanged.
void TBuildClassCalc::CalcBuildClassResult(const TCollBuildClass &list, TBuildClassParams &result) const
{
    result.Categorycomplexity = -1;
    result.Classresult = -1;
    if (const TBuildClassObject *g = FindComplexObject(list)) {
        result.Classresult = g->Classresult;
        result.Categorycomplexity = g->Categorycomplexity;
    } else {
        for (int i = 0; i < list.Count(); ++i) {
            result.Categorycomplexity = std::max(result.Categorycomplexity, list.GetItem(i)->Categorycomplexity);
            result.Classresult = std::max(result.Classresult, list.GetItem(i)->Classresult);
        }
    }
    if (const TBuildClassObject *first = list.First())
        result.ObjectName = first->ObjectName;
}
