#pragma once
// The objects of a consequence-class calculation: one construction object
// with the inputs of every criterion and the results computed from them
// (TBuildClassObject), the defaults, result and report texts of the whole
// calculation (TBuildClassParams), and the list of objects with that record
// (TCollBuildClass). Both norms' calculators use the same objects; nothing
// here computes (UBuildClassCalc.h does).
//
// A list owns its objects. When a complex object exists it stands first and
// has Id 0; single objects are numbered 1, 2, ... The calculator windows
// work on a deep copy of a document's list and hand it back only when
// confirmed.

#include "Streams.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TCollCalculator;
class TKoeffRecClass;

// Object types.
inline constexpr int32_t BuildClassSingle = 1;
inline constexpr int32_t BuildClassComplex = 2;

class TBuildClassObject {
public:
    // Remont -1, the three formula sets (result variables "Ф", "Ф", "Р")
    // and the two index records; everything else zero or empty.
    TBuildClassObject();
    ~TBuildClassObject();
    TBuildClassObject(const TBuildClassObject &) = delete;
    TBuildClassObject &operator=(const TBuildClassObject &) = delete;

    // Records 1 to 9 and the end mark.
    void SaveToStream(TStream &stream) const;
    // Each record read fills its fields; unknown records are skipped and the
    // fields of a missing record keep their values.
    void LoadFromStream(TStream &stream);
    // A deep copy through the stream form.
    void Assign(const TBuildClassObject &source);
    std::unique_ptr<TBuildClassObject> Clone() const;

    bool IsComplex() const { return ObjectType == BuildClassComplex; }
    bool IsSingle() const { return ObjectType == BuildClassSingle; }

    int32_t Id = 0;
    QString ObjectName;
    int32_t ObjectType = 0;
    int32_t AlwaysPeople = 0;
    int32_t OncePeople = 0;
    int32_t OutsidePeople = 0;
    double LosseconomicAmount = 0;
    double Losseconomicsize = 0;
    int32_t Lossculturetype = 0;
    int32_t Suspendtransportlevel = 0;
    int32_t ObjectCount = 0;
    int32_t AgeUse = 0;
    double RatioMainAmount = 0;
    double RatioAmortize = 0;
    double ObjectAmount = 0;
    double MinimumWage = 0;
    int32_t HiEcoDanger = 0;
    int32_t ObjectGO = 0;
    int32_t ObjectHighDang = 0;
    int32_t Categorycomplexity = 0;
    int32_t Classresult = 0;
    int32_t ClassResultPrint = 0;
    int32_t CategoryComplexityPrint = 0;
    QString AlwaysPeopleFormula;
    QString OncePeopleFormula;
    QString OutsidePeopleFormula;
    QString RatioAmortizeFormula;
    std::unique_ptr<TCollCalculator> LossEconomicAmountFormula;
    double LossEconomicAmountFormulaResult = 0;
    std::unique_ptr<TCollCalculator> LossSocialAmountFormula;
    double LossSocialAmountFormulaResult = 0;
    std::unique_ptr<TCollCalculator> ObjectAmountFormula;
    std::unique_ptr<TKoeffRecClass> ObjectAmountFormulaIndxBeg;
    std::unique_ptr<TKoeffRecClass> ObjectAmountFormulaIndxEnd;
    double LossItogResult = 0;
    double SquareCost = 0;
    double Square = 0;
    QString DateLetter;
    QString LetterRU;
    QString LetterUA;
    QString CheckHiEcoDanger;
    // Stored as one signed byte each.
    int32_t TableSMRType = 0;
    int32_t EdIzmIndex = 0;
    int32_t Remont = -1;
};

class TBuildClassParams {
public:
    // Record 1: the result class and category and the construction name.
    // The defaults, the number and the header texts are not stored.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);

    double DefaultRatioMainAmount = 0.45;
    double DefaultRatioAmortize = 0.01;
    double DefaultObjectAmount = 0;
    double DefaultMinimumWage = 8647.0;
    int32_t DefaultAgeUse = 100;
    int32_t Categorycomplexity = 0;
    int32_t Classresult = 0;
    QString EstimNumber;
    QString ObjectName;
    QString LeftHeader;
    QString LeftHeaderUA;
    QString RightHeader;
    QString RightHeaderUa;
};

class TCollBuildClass {
public:
    TCollBuildClass();
    ~TCollBuildClass();
    TCollBuildClass(const TCollBuildClass &) = delete;
    TCollBuildClass &operator=(const TCollBuildClass &) = delete;

    int Count() const { return int(FList.size()); }
    bool IsEmpty() const { return FList.empty(); }
    // The object at the index; none outside the list.
    TBuildClassObject *GetItem(int index) const;
    TBuildClassObject *First() const { return GetItem(0); }
    // The object of that Id; none when there is none.
    TBuildClassObject *FindById(int32_t id) const;
    int IndexOf(const TBuildClassObject *object) const;
    TBuildClassObject *Add(std::unique_ptr<TBuildClassObject> object);
    TBuildClassObject *Insert(int index, std::unique_ptr<TBuildClassObject> object);
    // Takes the object out of the list and hands it over; none outside.
    std::unique_ptr<TBuildClassObject> Take(int index);
    // Frees every object; the result record stays.
    void Clear();

    // Deep copies of the source's objects and result record (defaults,
    // number and header texts included), replacing this list's.
    void Assign(const TCollBuildClass &source);
    // Exchanges the objects (not the result record) with the other list.
    void SwapObjects(TCollBuildClass &other) { FList.swap(other.FList); }

    // Record 1: the count, each object's stream and the result record's.
    void SaveToStream(TStream &stream) const;
    // Nothing for an empty stream. Otherwise appends the objects read (the
    // caller loads into an empty list) and reads the result record.
    void LoadFromStream(TStream &stream);

    std::unique_ptr<TBuildClassParams> BuildClassResult;

private:
    std::vector<std::unique_ptr<TBuildClassObject>> FList;
};
