#pragma once
// The lines of an estimate for the inspection of buildings: each line is a
// work taken from a normative inspection record (UClassIBRascenkaObserve.h)
// with its resources, the volume the user enters, up to three factors for
// the conditions of the inspection (complexity of the building, its
// technical state, the working conditions; fixed tables), corrections of
// the normative base and coefficients. A line computes the labour of its
// work in man-hours; the estimate turns the total labour into money through
// its additional costs.
//
// These lines are no rate lines of the TRascenkaParent family; the
// inspection line of an estimate by price collections is
// TRascenkaObserveNew (UClassRascenkaObserveNew.h).
//
// Ownership: a line owns its three factor sets, its resources, corrections
// and coefficients; the list owns its lines. Parents are not owned.

#include "UClassKoefficent.h"
#include "UClassPopravka.h"
#include "UClassResObserve.h"
#include "UClassSbornikInfo.h"
#include "UInterfaceParent.h"
#include "Streams.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class QObject;
class TIBRascenkaObserve;
class TIBSQL;

// One row of a factor table: its number (from 1), its names, its print
// names (Russian, Ukrainian) and its value.
struct TFactorObserveRow {
    int32_t Num;
    QString Name[2];
    QString NamePrn[2];
    double Value;
};

// The rows of factor set 1 (complexity of the building), 2 (technical
// state) or 3 (working conditions); none for another set.
std::span<const TFactorObserveRow> FactorsObserveRows(int32_t id);

// One chosen factor of a line.
class TFactorsObserve {
public:
    explicit TFactorsObserve(int32_t id = 0);

    // Row 1 of the set (Fact 1); for id 0 no texts and the value 0; another
    // id changes nothing but Fact.
    void Clear();
    // The row of the set as the chosen factor. For a set other than 1-3 the
    // factor becomes none (id 0, no texts, value 0); a number that is no
    // row of the set changes nothing.
    void SetFactValue(int32_t fact);
    // "-" for the value 1, else the value as "0.##".
    QString GetValSt() const;
    // Lets the user choose the row in the choice dialog that the window
    // library binds (TRatesContext::ChooseFactorObserve), in the language;
    // true when a row was applied. Nothing in a program without windows.
    bool LoadWindow(QObject *owner, int Lang);

    // Property 1: id, Fact, the names and print names (Russian, Ukrainian)
    // and Value; the end mark. The reader takes them as stored.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);

    int32_t id = 0;
    int32_t Fact = 1;
    double Value = 0;
    QString Name[2];
    QString NamePrn[2];
};

class TRascenkaObserve {
public:
    TRascenkaObserve();
    ~TRascenkaObserve();
    TRascenkaObserve(const TRascenkaObserve &) = delete;
    TRascenkaObserve &operator=(const TRascenkaObserve &) = delete;

    // Counted, names, units and volume empty, size value, volume and result
    // 0, no resources, corrections or coefficients, the factors at row 1.
    // The basis code, the number and the state stay.
    void Clear();
    // The full basis code.
    QString GetBasisKey() const;
    // The basis code in short form with "-".
    void SetShortObosnov(const QString &code);
    QString GetObosnov() const { return FObosnov; }
    // The work of the record: basis code, names, units, size value, a copy
    // of its resources, state and its comment. The volume stays the user's.
    void AssignFromBase(const TIBRascenkaObserve &Src);

    bool IsNameExist(int Lang) const;
    bool IsSizeExist(int Lang) const;
    // The text of the language, else the other language's.
    QString GetNameByLang(int Lang) const;
    QString GetSizeByLang(int Lang) const;
    // The unit text the resources share in the language, without "люд.-год.
    // на" and "люд.-год. до"; empty when two resources differ.
    QString GetSizePrn(int Lang) const;

    // 1 + the excess over 1 of each of the three factors.
    double GetKoefFactors() const;
    // " * (1 + (v - 1)+ (w - 1))" for the factors above 1; empty when none.
    QString GetKoefFactorsFormula() const;

    // The labour of the line (man-hours), with its calculation text; 0 for
    // a line that is switched off. A volume above the size value first
    // takes the inspection corrections of the normative base in
    // (LoadPopravki).
    double Calculate();
    // Adds the switched-on inspection corrections (kind 5) of the normative
    // base that cover the line's basis code and that the line lacks. Without
    // a connected normative database nothing is added; errors of the
    // database pass to the caller.
    void LoadPopravki();
    // The same on a statement of the normative database.
    void LoadPopravki(TIBSQL &query);

    bool GetIsCalculate() const { return FIsCalculate; }
    // Stores the flag and switches the owner on.
    void SetIsCalculate(bool value);
    // Stores the flag only.
    void SetIsCalculateToDown(bool value) { FIsCalculate = value; }

    double Summa() const { return FSumma; }
    double Trud() const { return FTrud; }
    QString RaschetSt() const { return FStRaschet; }
    uint8_t DigCount() const { return FDigCount; }

    // Property 1 basis code, names, units, result, size value, volume;
    // 2-4 the factors; 5 resources; 6 corrections; 7 coefficients; 8 the
    // counted flag; 9 state comment and state; the end mark.
    void SaveToStream(TStream &stream) const;
    // Clears the line, then reads the record; unknown properties are
    // skipped.
    void LoadFromStream(TStream &stream);

    uint8_t FDigCount = 0;
    bool FIsCalculate = true;
    QString FObosnov;
    double FSumma = 0;
    double FTrud = 0;
    QString FStRaschet;
    int32_t Num = 0;
    QString Name[2];
    QString Size[2];
    int32_t SizeVal = 0;
    QString Obem;
    double ObemVal = 0;
    TSbornikState State = ssEnable;
    QString State_Comment;
    std::unique_ptr<TFactorsObserve> k1;
    std::unique_ptr<TFactorsObserve> k2;
    std::unique_ptr<TFactorsObserve> k3;
    IParent *Parent = nullptr; // the owning list, not owned
    std::unique_ptr<TCollResObserve> Res;
    std::unique_ptr<TCollPopravka> Popr;
    std::unique_ptr<TCollKoefficent> Koef;
};

// The lines of an inspection estimate, in order. To its lines it is the
// owner: coefficient questions go to its own owner (the estimate).
class TCollRascenkaObserve : public IParent {
public:
    explicit TCollRascenkaObserve(IParent *Parent = nullptr);
    ~TCollRascenkaObserve() override;
    TCollRascenkaObserve(const TCollRascenkaObserve &) = delete;
    TCollRascenkaObserve &operator=(const TCollRascenkaObserve &) = delete;

    // Frees the lines.
    void Clear();
    int GetCount() const { return static_cast<int>(FItem.size()); }
    int Count() const { return GetCount(); }
    // None outside 0..Count-1.
    TRascenkaObserve *GetRasc(int idx) const;
    int GetIndexByItem(const TRascenkaObserve *line) const;
    // Appends and makes the list the line's owner; returns the index.
    int Add(std::unique_ptr<TRascenkaObserve> line);
    // Right behind After, or at the end when After is not in the list.
    int InsertAfter(std::unique_ptr<TRascenkaObserve> line, const TRascenkaObserve *After);
    // False when either is not in the list.
    bool SwapItems(const TRascenkaObserve *a, const TRascenkaObserve *b);
    // Frees the line; nothing outside the range.
    void Delete(int idx);
    // The counted lines get the numbers 1, 2, 3 ... in order, the others 0.
    void ReNum();
    // Numbers the lines and sums their labours, rounded to 3 decimals after
    // every addition.
    double Calculate();
    double Summa() const { return FSumma; }

    // --- IParent.
    TCollKoefficent *get_Koef() override { return Parent ? Parent->get_Koef() : nullptr; }
    TCollKoefficentDC *GetKoeffDC() override { return Parent ? Parent->GetKoeffDC() : nullptr; }
    // The owner's answer; true without an owner.
    bool GetIsCalculate() override { return Parent ? Parent->GetIsCalculate() : true; }
    void SetIsCalculate(bool value) override;
    // Every line's flag.
    void SetIsCalculateToDown(bool value) override;

    // Property 1: a 32-bit count and the line records; the end mark.
    void SaveToStream(TStream &stream) const;
    // Appends the lines of every property 1 (a count the stream cannot hold
    // is a read error before any line is made); other properties are
    // skipped.
    void LoadFromStream(TStream &stream);

    int StepArr = 100;
    double FSumma = 0;
    IParent *Parent = nullptr; // the estimate, not owned

private:
    int InsertAt(int index, std::unique_ptr<TRascenkaObserve> line);

    std::vector<std::unique_ptr<TRascenkaObserve>> FItem;
};
