#pragma once
// Manual lines of a labour estimate (form 3-П): each line is a named piece
// of work whose cost is the wage total of its executors (UClassIspol.h),
// put under the line's kind of costs and split over the kinds of design
// works by its percentages. The list owns the lines, numbers them,
// calculates them, sums them by kind of costs and by kind of contract,
// merges their percentages, and stands between the lines (and their
// executors) and the estimate as their owner (IParent).
//
// Manual lines are not rate lines of an estimate by price collections,
// although their kind code (2, tpManual) comes from the same enumeration.
//
// Invariant: every line of the list has the list as its owner, and so do
// the line's executors.

#include "Streams.h"
#include "UClassIspol.h"
#include "UClassProcent.h"
#include "UClassVidZatrat.h"
#include "UInterfaceParent.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TCollKoefProc;

// A manual line as the labour estimate's editor sees it.
class IRascenkaMan {
public:
    virtual ~IRascenkaMan() = default;
    virtual void set_Num(const QString &value) = 0;
    virtual QString get_Num() = 0;
    virtual void set_Name(const QString &value) = 0;
    virtual QString get_Name() = 0;
    // The cost is calculated, never typed: does nothing.
    virtual void set_Summa(const QString &value) = 0;
    // The cost with the line's count of decimals.
    virtual QString get_Summa() = 0;
};

class TRascenkaManual : public IRascenkaMan {
public:
    // A counted line of the kind code with an empty executor list of that
    // calculation type; kind of costs vzNone; no owner yet.
    TRascenkaManual(int32_t typeCalc3P, TRascenkaClassType kind = tpManual);
    virtual ~TRascenkaManual();
    TRascenkaManual(const TRascenkaManual &) = delete;
    TRascenkaManual &operator=(const TRascenkaManual &) = delete;

    // --- IRascenkaMan.
    void set_Num(const QString &value) override { Num = value; }
    QString get_Num() override { return Num; }
    void set_Name(const QString &value) override { Name = value; }
    QString get_Name() override { return Name; }
    void set_Summa(const QString &) override {}
    QString get_Summa() override;

    virtual void SetVidZatrat(TVidZatrat vz) { FVidZatrat = vz; }
    // The owner of the line and of its executors.
    void SetPtrCollection(IParent *owner);
    bool GetIsCalculate() const { return FIsCalculate; }
    // Stores the flag and tells the owner.
    void SetIsCalculate(bool value);
    // The line's and its executors' count of decimals.
    void SetDigCount(uint8_t digits);
    // The line's and its percentages' stage.
    void SetStadSmeta(int32_t stage);
    // The executors are made again as the variant of the type (their data
    // kept), then the line is calculated.
    void SetTypeCalc3P(int32_t type);
    // 0 for a kind outside vzVidzatrat.
    double GetSums(TVidZatrat vz) const { return vz < VidZatratCount ? FSums[vz] : 0.0; }
    // The executors' wage total (0 when switched off) under the line's kind
    // of costs, spread over the kinds of works; answers 0 (the caller reads
    // the sums).
    double CalcRasc();
    // A counted line takes the next value of the line counter, another an
    // empty number. The prefix and the section counter take no part.
    void ReNumRascAll(const QString &StRazdel, int &StartRazdel, int &StartPos);
    // Deletes the coefficient from that kind of works (and the kind's entry
    // when it empties).
    void DeleteKoefProc(int ID_Proc, const QString &GuidKoef);

    // Tags 1 number, name, note; 2 executors; 3 percentages; 4 coefficients
    // of the kinds of works; 5 the calculate flag.
    void SaveToStream(TStream &stream) const;
    // Reads the tags as they come, unknown tags skipped; percentages or
    // their coefficients that cannot be read raise EPIRExceptions
    // "Ошибка при чтении расценки. Код 3001" or "... Код 3002".
    void LoadFromStream(TStream &stream);

    uint8_t FDigCount = 0;
    double FSumma = 0;
    QString FSummaSt;
    QString FStRaschet; // not filled by the line
    double FSums[VidZatratCount] = {};
    double FSummaWOProc = 0;
    TVidZatrat FVidZatrat = vzNone;
    int32_t FStadSmeta = 0;
    int32_t FTypeCalc3P = 0;
    IParent *FptrCollection = nullptr; // the owning list, not owned
    bool FIsCalculate = true;
    TRascenkaClassType ClassType = tpManual;
    QString Num;
    QString Name;
    QString Prim;
    std::unique_ptr<TCollIspol> CollIsp;
    std::unique_ptr<TCollProcentRasc> Proc;
    std::unique_ptr<TCollKoefProc> KoefsProc;
};

class TCollRascenkaManual : public IParent {
public:
    // An empty list of that calculation type under its owner (the estimate).
    explicit TCollRascenkaManual(int32_t typeCalc3P = 0, IParent *Parent = nullptr);
    ~TCollRascenkaManual() override;
    TCollRascenkaManual(const TCollRascenkaManual &) = delete;
    TCollRascenkaManual &operator=(const TCollRascenkaManual &) = delete;

    // Frees every line.
    void Clear();
    int GetCount() const { return static_cast<int>(FItem.size()); }
    int HighIndex() const { return GetCount() - 1; }
    // None outside the range.
    TRascenkaManual *GetItem(int index) const;
    // -1 when absent.
    int GetIndexByItem(const TRascenkaManual *line) const;
    // Appends; the list becomes the line's owner and gives it its decimals
    // and stage. Returns the index.
    int Add(std::unique_ptr<TRascenkaManual> line);
    // Right behind After; at the end when After is none or not in the list.
    int InsertAfter(std::unique_ptr<TRascenkaManual> line, const TRascenkaManual *After);
    // Frees the line; nothing outside the range.
    void Delete(int index);
    // False (and nothing) when either is not in the list.
    bool SwapItems(const TRascenkaManual *line1, const TRascenkaManual *line2);

    // Stored, and passed to every line.
    void SetDigCount(uint8_t digits);
    void SetStadSmeta(int32_t stage);
    void SetTypeCalc3P(int32_t type);
    // Every line in order with the same counters.
    void ReNumRascAll(const QString &StRazdel, int &StartRazdel, int &StartPos);
    double GetSums(TVidZatrat vz) const { return vz < VidZatratCount ? FSums[vz] : 0.0; }
    // The lines' executor totals by kind of contract, as last calculated,
    // rounded to FDigCount decimals.
    double getSummaTrudDog() const;
    double getSummaCivilDog() const;
    // Calculates every line and sums them by kind of costs, each sum
    // rounded once after the last line; merges and spreads the lines'
    // percentages. Returns the total.
    double CalcRascColl();
    // Nothing: manual lines take no wage of a main indicator.
    void SetSumZPOsnPokaz(double) {}

    // --- IParent: coefficient questions and the calculate flag go to the
    // owner; switching down switches every line.
    TCollKoefficent *get_Koef() override;
    TCollKoefficentDC *GetKoeffDC() override;
    // The owner's answer; true without an owner.
    bool GetIsCalculate() override;
    void SetIsCalculate(bool value) override;
    void SetIsCalculateToDown(bool value) override;

    // A 32-bit count, then per line its kind byte (2) and its record.
    void SaveToStream(TStream &stream) const;
    // Frees the lines, then reads them; a record of another kind is passed
    // over and logged.
    void LoadFromStream(TStream &stream);

    int StepArr = 100;
    double FSumma = 0;
    double FSums[VidZatratCount] = {};
    uint8_t FDigCount = 0;
    int32_t FStadSmeta = 0;
    int32_t FTypeCalc3P = 0;
    TVidInspection FVidInspection = vinspProj;
    std::unique_ptr<TCollProcentRasc> Proc;
    IParent *Parent = nullptr; // the estimate, not owned

private:
    std::vector<std::unique_ptr<TRascenkaManual>> FItem;
};
