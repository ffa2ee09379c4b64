#pragma once
// The rules of the consequence class (CC1-CC3) and the complexity category
// (I-V) of construction objects by both norms, keyed by the calculation
// variant: 0 ДСТУ-Н Б В.1.2-16:2013, 1 the same under the law of 17.01.2017
// №1817-VIII, 2 ДСТУ 8855:2019. The criterion rules, the class and category
// of the row being edited, the economic loss and its size in minimum wages,
// the depreciation coefficient, new objects and the complex object that
// aggregates the single ones, and the result of the document.
//
// The row (TBuildClassRow) is what a calculator window edits: one object's
// fields under the window's column names, each nullable; an empty field
// reads as 0. The calculators and the reports share one TBuildClassCalc.

#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>

class TBuildClassObject;
class TBuildClassParams;
class TCollBuildClass;

// The columns of a calculator's rows.
enum class TBcCol {
    Id,
    Objectname,
    ObjectType,
    ObjectTypeName,
    ObjectCount,
    Alwayspeople,
    Oncepeople,
    Outsidepeople,
    Lossculturetype,
    Suspendtransportlevel,
    Categorycomplexity,
    CategorycomplexityPrint,
    CategorycomplexityPrintName,
    CategorycomplexityName,
    RatioMainAmount,
    AgeUse,
    RatioAmortize,
    ObjectAmount,
    LossEconomicAmount,
    LossEconomicSize,
    MinimumWage,
    HiEcoDanger,
    EstimNumber,
    Classresult,
    ClassresultPrint,
    ClassresultPrintName,
    ClassresultName,
    ObjectGO,
    AlwayspeopleFormula,
    OncePeopleFormula,
    OutsidePeopleFormula,
    ObjectAmountFormula,
    RatioAmortizeFormula,
    ObjectHighDang,
    Remont,
    LossSocialAmount,
    LossItogResult,
    Count
};
inline constexpr int BcColCount = int(TBcCol::Count);

// The column's name as the windows and their tests know it.
QString BcColName(TBcCol col);
// Text columns (names, formulas); the others hold numbers.
bool BcColIsText(TBcCol col);
// Columns of whole numbers (people, kinds, flags, classes); the other
// numeric columns hold doubles.
bool BcColIsInteger(TBcCol col);

// The largest count of people or objects, age in years, and the largest
// amount or coefficient a calculation takes: far below where a whole
// number overflows or a product of them stops being a finite number.
inline constexpr double BcMaxWhole = 1e9;
inline constexpr double BcMaxAmount = 1e15;
// Why a value typed or calculated for a quantity column (people, count,
// age, coefficients, amounts, minimum wage) is refused: not a finite
// number, negative, a minimum wage of 0, or above the column's largest
// value. Empty when the value is taken, and for every other column. The
// text is the program's Russian source text, for Tr.
QString BcValueRefusal(TBcCol col, double value);
// The value of a text typed into the column's field, by the same rule: a
// text column takes the text as it is; a number column takes an empty text
// as no value (counted as 0) and any other text only when it is a number in
// the regional form, and a whole-number column (people, count, age) only a
// whole number. Gives why the text is refused (a text that is no number as
// a value that is no finite number, a fraction in a whole-number column,
// then BcValueRefusal's reasons), empty when `value` holds what the row
// takes.
QString BcTypedValue(TBcCol col, const QString &text, QVariant &value);

class TBuildClassRow {
public:
    bool IsNull(TBcCol col) const { return !FValues[size_t(col)].isValid() || FValues[size_t(col)].isNull(); }
    const QVariant &Value(TBcCol col) const { return FValues[size_t(col)]; }
    int32_t Int(TBcCol col) const;
    double Dbl(TBcCol col) const;
    QString Str(TBcCol col) const;
    // Stores the value as it is (no reaction runs; see TBuildClassCalc::Change).
    void Set(TBcCol col, const QVariant &value) { FValues[size_t(col)] = value; }
    void Clear(TBcCol col) { FValues[size_t(col)] = QVariant(); }
    bool operator==(const TBuildClassRow &other) const = default;

private:
    std::array<QVariant, BcColCount> FValues;
};

// "СС1" ... "СС3" (Cyrillic Es); empty for any other code.
QString DecodeClassResultId(int code);
// "I" ... "V"; empty for any other code.
QString DecodeCategoryComplexityId(int code);

// The code of an activity-kind list: its words separated by ",", each a
// kind's ID (a word that is not a whole number counts as -1), each giving a
// class (IDs 1-7 CC3, 8-10 CC2, others nothing) or category (1-7 V, 8-10
// III); the largest of them, 0 for an empty list.
int ClassOfHiEcoDangerList(const QString &list);
int CategoryOfHiEcoDangerList(const QString &list);

class TBuildClassCalc {
public:
    // The variant of the norm and the language of the report (0 Russian, 1
    // Ukrainian), which names the complex object of the 2019 norm.
    explicit TBuildClassCalc(int typeRascheta = 0, int langReport = 1);

    int TypeRascheta() const { return FTypeRascheta; }
    int LangReport() const { return FLangReport; }
    bool Is8855() const { return FTypeRascheta == 2; }

    // --- Criterion rules: a code, 0 when the value gives none.
    int GetClassResultByAlwaysPeople(int n) const;
    int GetCategoryComplexityByAlwaysPeople(int n) const;
    int GetClassResultByOncePeople(int n) const;
    int GetCategoryComplexityByOncePeople(int n) const;
    int GetClassResultByOutsidePeople(int n) const;
    int GetCategoryComplexityByOutsidePeople(int n) const;
    int GetClassResultByLossEconomicSize(double v) const;
    int GetCategoryComplexityByLossEconomicSize(double v) const;
    int GetClassResultByLossCultureType(int t) const;
    int GetCategoryComplexityByLossCultureType(int t) const;
    int GetClassResultBySuspendTransportLevel(int l) const;
    int GetCategoryComplexityBySuspendTransportLevel(int l) const;
    // The single high-danger kind of the 2013 norm.
    int GetClassResultByHiEcoDanger(int id) const;
    int GetCategoryComplexityByHiEcoDanger(int id) const;
    // The civil-defence flag and the high-danger-law flag alike.
    int GetClassResultByObjectGO(int v) const;
    int GetCategoryComplexityByObjectGO(int v) const;
    int GetClassResultByRemont(int r) const;
    int GetCategoryComplexityByRemont(int r) const;

    // The computed class and category of an object's own fields (the
    // activity-kind list of the 2019 norm, else the single kind).
    int ClassOfObject(const TBuildClassObject &o) const;
    int CategoryOfObject(const TBuildClassObject &o) const;

    // --- The row being edited.
    // Sets the column and runs what its change runs (the row's class and
    // category, the loss, the loss in minimum wages, the names).
    void Change(TBuildClassRow &row, TBcCol col, const QVariant &value, TCollBuildClass &list) const;
    // The class and category of the row from its criteria, then the repair
    // choice.
    void CalcCategoryComplexityAndClassResult(TBuildClassRow &row, TCollBuildClass &list) const;
    // The economic loss of a single object's row; after a change of the
    // minimum wage (either type) also the loss in minimum wages.
    void CalcLossEconomicAmount(TBuildClassRow &row, TBcCol changed, TCollBuildClass &list) const;
    // The loss in minimum wages (and, by the 2019 norm, the total loss).
    void LossEconomicAmountChange(TBuildClassRow &row, TCollBuildClass &list) const;
    // The depreciation coefficient from the service life ("(1/Tef)^3" when
    // the row has no formula); true when it was set.
    bool AgeUseExit(TBuildClassRow &row, TCollBuildClass &list) const;
    // The derived names of the type, the class and the category.
    void UpdateNames(TBuildClassRow &row) const;

    // --- Rows and objects.
    // The row of an object as the windows show it.
    TBuildClassRow RowFromObject(const TBuildClassObject &o) const;
    // Every column of the row into the matching field of the object.
    void RowToObject(const TBuildClassRow &row, TBuildClassObject &o) const;
    // The object of the row's Id; none when the list has none.
    TBuildClassObject *GetCurrentObject(const TBuildClassRow &row, const TCollBuildClass &list) const;

    // --- The list.
    // The first object of type 2; none without one.
    TBuildClassObject *FindComplexObject(const TCollBuildClass &list) const;
    int GetObjectCount(const TCollBuildClass &list, int type) const;
    // The largest Id of the list, 0 for an empty one.
    int32_t CalcDataIndex(const TCollBuildClass &list) const;
    // The sums of count × ObjectCount over the objects after a complex first
    // object; 0 when the first object is not complex.
    int32_t GetComplexAlwaysPeople(const TCollBuildClass &list) const;
    int32_t GetComplexOncePeople(const TCollBuildClass &list) const;
    int32_t GetComplexOutsidePeople(const TCollBuildClass &list) const;
    // The complex object's name: "Комплексный объект" in the interface
    // language (2013), by the report language (2019).
    QString ComplexObjectName() const;
    // A new object from the row of a new row; the complex object follows
    // when the list then holds two single objects and none. Returns the
    // object made for the row.
    TBuildClassObject *BuildClassObjectCreate(const TBuildClassRow &row, TCollBuildClass &list) const;
    TBuildClassObject *InsertComplexObject(TCollBuildClass &list, const QString &name, double minimumWage) const;
    // The complex object's values from the single objects.
    void CalcGroupObjectParams(TCollBuildClass &list) const;
    // The complex object's activity-kind list against one single object's:
    // the object's replaces it only when its class is strictly higher.
    void MaxCheckHiEcoDanger(TBuildClassObject &complex, const TBuildClassObject &object) const;
    // The document's result: the complex object's class and category, else
    // the largest over the objects (-1 for none); the construction name is
    // the first object's.
    void CalcBuildClassResult(const TCollBuildClass &list, TBuildClassParams &result) const;

private:
    int FTypeRascheta;
    int FLangReport;
};
