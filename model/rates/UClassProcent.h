#pragma once
// Percentages by kinds of design works.
//
// The cost of a design rate is split among the kinds of design works that
// make it up, each with a percentage per design stage. A split is a tree:
// a kind may hold sub-kinds, and a parent kind's percentage is then the sum
// of its enabled sub-kinds'. Rate lines, estimates, inspection and manual
// lines, normative records and the project own such splits.
//
// An item keeps its values in four stage slots; the stage code of a
// document is mapped to a slot (ConvertIndexToStad): 1 working project
// (slot 1); 2, 3, 4, 5, 6 and 10 project (slot 2); every other code working
// documentation (slot 0). Slot 3 exists but no stage maps to it and it is
// not stored. Every operation that takes a stage converts it first.
//
// The item with ID -1 is the item of other kinds: money that belongs to no
// listed kind, carried at 100 % with inverse calculation.

#include "Streams.h"
#include "URatesNames.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TCollKoefProc;
class TCollProcentRasc;
class TIBSQL;

inline constexpr int ProcStadSlots = 4;

class TProcentRasc {
public:
    TProcentRasc();
    virtual ~TProcentRasc();
    TProcentRasc(const TProcentRasc &) = delete;
    TProcentRasc &operator=(const TProcentRasc &) = delete;

    // Resets the item as a new one, but ParentID and the typed texts and
    // sums of the slots stay; the sub-kinds are freed.
    void Clear();

    virtual void Set_Value(int stage, double value);
    // The enabled sub-kinds' total when it is not 0 (at 5 decimals), else
    // the item's own slot value.
    virtual double Get_Value(int stage) const;
    virtual void Set_ValueSum(int stage, double value);
    // The enabled sub-kinds' total of percentages when it is not 0, else
    // the item's own slot sum.
    virtual double Get_ValueSum(int stage) const;
    virtual void Set_ValueSt(int stage, const QString &text);
    virtual QString Get_ValueSt(int stage) const;
    // The coefficient times the item's own slot value.
    virtual double get_ResultP(int stage) const;
    virtual int ConvertIndexToStad(int stage) const;
    virtual int GetStadRealCount() const { return ProcStadSlots; }

    // The coefficient times the entered sum, at 3 decimals.
    double get_ResultEnterSum() const;
    // get_ResultP / 100 * rateSum at 3 decimals.
    double GetSumma(int stage, double rateSum) const;
    // Takes the item's share of the rate's cost; with inverse calculation
    // the slot's percentage follows from it (0 for a zero rate sum).
    void CalcVid(int stage, double rateSum);

    // On the item and every sub-kind at any depth.
    void set_StadProekt(int stage);
    void set_IsEnable(bool value);
    // On the item and its direct sub-kinds.
    void Set_IsNew(bool value);
    void Set_Isdel(bool value);

    double GetKoefVal() const { return FKoefVal; }
    void SetKoefVal(double value) { FKoefVal = value; }
    int GetItemCount() const;
    // The full name of the kind from the kinds of design works of the rates
    // context: Russian for 0, Ukrainian for 1, empty for another language
    // or an unknown ID.
    QString GetNameValue(int lang) const;
    // Copies the source through the item stream.
    void AssignFrom(const TProcentRasc &source);

    void SaveToStream(TStream &stream) const;
    // Clears the item first; unknown properties are skipped.
    void LoadFromStream(TStream &stream);

    bool FIsNew = false;
    bool FIsDel = false;
    int32_t FStadProekt = 0;
    double FValue[ProcStadSlots] = {};
    QString FValueSt[ProcStadSlots];
    double FValueSum[ProcStadSlots] = {}; // memory only
    double FSummaStatic = 0;
    double FEnterSum = 0;
    double FKoefVal = 1.0;
    bool FIsEnable = true;
    TCollProcentRasc *Parent = nullptr; // the list that holds the item
    int32_t ID = -1;
    int32_t ParentID = -1;
    QString Ispol;
    std::unique_ptr<TCollProcentRasc> items; // sub-kinds
    QString Prim;
    QString KoefValSt = QStringLiteral("1");
    QString KoefFormula = QStringLiteral("1");
    bool FInversProcCalc = false;

private:
    int Slot(int stage) const { return ConvertIndexToStad(stage); }
    // The enabled sub-kinds' total when it is not 0 at 5 decimals, else own.
    double SubKindsTotalOr(int slot, double own) const;
};

class TCollProcentRasc {
public:
    TCollProcentRasc();
    virtual ~TCollProcentRasc();
    TCollProcentRasc(const TCollProcentRasc &) = delete;
    TCollProcentRasc &operator=(const TCollProcentRasc &) = delete;

    // The sum over the enabled top items of get_ResultP at the list's
    // stage, at 3 decimals after every addition; 0 for a stage code below 0
    // or above 7 other than 10.
    virtual double get_SumProcent() const;
    double SumProcent() const { return get_SumProcent(); }
    // Empties the name and the basis and frees every item; the stage, the
    // estimate-documentation ID and the owning kind stay.
    virtual void Clear();
    // True when the item is in the tree; the path becomes, for each
    // ancestor kind from the innermost outwards, its Russian name, "\" and
    // the path so far.
    virtual bool GetPathToItem(const TProcentRasc *item, QString &path) const;
    virtual void SortByName() {}
    // The ID of the first item whose upper-cased Russian name holds "СМЕТ";
    // -2 when none.
    virtual int GetIdsmeta() const;
    // Empties the list first; reads nothing from a stream with nothing
    // left; unknown properties are skipped.
    virtual void LoadFromStream(TStream &stream);
    // Merges another split: each enabled item of an ID not yet here is
    // added as a copy (enabled, inverse calculation, coefficient 1), the
    // share of an ID present is added to that item's. An empty split adds
    // defaultSum as the item of other kinds.
    virtual void AddColl(const TCollProcentRasc &other, double defaultSum);
    // The coefficient of every kind from its coefficient list in `lists`
    // (1 without an entry); nothing without lists.
    virtual void KoefToProc(const TCollKoefProc *lists);
    // Percentages from the shares, the largest share's kind absorbing the
    // difference to 100 when `compensate`.
    virtual void CalcItemsProc(int stage, bool compensate, double rateSum);
    // The same from the entered sums.
    virtual void CalcItemsProcByEnterSum(int stage, bool compensate, double rateSum);

    int GetCount() const { return static_cast<int>(FItem.size()); }
    int Count() const { return GetCount(); }
    int HighIndex() const { return GetCount() - 1; }
    // None outside the range.
    TProcentRasc *GetItem(int index) const;
    // Appends and makes the list the item's holder; returns the index.
    int Add(std::unique_ptr<TProcentRasc> item);
    // Frees the item; nothing outside the range.
    void Delete(int index);
    // The list's stage and every item's, at any depth.
    void set_StadProekt(int stage);
    int StadProekt() const { return FStadProekt; }
    int IndexOfID(int id) const;
    int GetIndexByItem(const TProcentRasc *item) const;
    // False when either is not in this list.
    bool SwapItems(const TProcentRasc *a, const TProcentRasc *b);
    // Some top item other than the item of other kinds is enabled.
    bool HaveEnableItems() const;
    // Copies the source through the list stream, then its stage.
    void AssignFrom(const TCollProcentRasc &source);
    // Frees the first match in the tree (depth first, sub-kinds before
    // their kind); whether it was found.
    bool DeleteObject(const TProcentRasc *item);
    // The list that holds the kind whose sub-list holds the item; false for
    // an item at the top or not in the tree.
    bool GetParentCollOfObject(const TProcentRasc *item, TCollProcentRasc *&list);
    // The top items ascending by their full names in the language,
    // compared by their Windows-1251 forms.
    void SortByName(int lang);
    // The top items by their value at the list's stage, largest first;
    // nothing for a negative stage.
    void SortByVal();

    // Over the enabled items: a leaf's value, a kind's sub-total; unrounded.
    double CalcItems(int stage) const;
    // The same with the leaves' get_ResultP.
    double CalcItemsResult(int stage) const;
    // The shares of the enabled top items, unrounded.
    double get_SumStatic() const;
    // The entered sums of the enabled top items, at 3 decimals after every
    // addition.
    double get_SumEnter() const;
    // The split was changed: a top item is disabled, or the list is not
    // empty and its total percentage is neither 100 nor 0.
    bool get_ClassChange() const;
    bool ClassChagne() const { return get_ClassChange(); }
    // Money shares that add up to expectedTotal, taken on rateSum; the kind
    // with the largest share (the first on ties) absorbs the difference.
    void CalcItemsSums(int stage, double expectedTotal, double rateSum);
    // Adds the amount to the item of other kinds, made when missing.
    void AddVidElse(double amount);

    // The ID of the first kind of design works of the rates context whose
    // trimmed Russian name equals the trimmed text (Latin letters without
    // regard to case, every other character exactly); -1 when none.
    static int FindProcent(const QString &text);
    // The largest ID of table VIDRAB; errors of the database layer pass to
    // the caller.
    static int FindMaxIdProcent(TIBSQL &query);

    // Property 1 name, 2 count and items, 3 IdSmeta, 4 basis.
    void SaveToStream(TStream &stream) const;

    int StepArr = 100;
    TProcentRasc *Parent = nullptr; // the kind whose sub-kinds these are
    QString Name;
    int32_t IdSmeta = -2;
    QString Obosnov;

protected:
    int32_t FStadProekt = 0;

private:
    std::vector<std::unique_ptr<TProcentRasc>> FItem;
};

// One split per construction part of a rate.
class TCollProcents {
public:
    TCollProcents() = default;
    TCollProcents(const TCollProcents &) = delete;
    TCollProcents &operator=(const TCollProcents &) = delete;

    void Clear() { FItem.clear(); }
    int GetCount() const { return static_cast<int>(FItem.size()); }
    int Count() const { return GetCount(); }
    TCollProcentRasc *GetItem(int index) const;
    void Delete(int index);
    // Appends a copy of the list (made through its stream) and returns the
    // copy; the argument stays the caller's.
    TCollProcentRasc *Add(const TCollProcentRasc &list);
    void AssignFrom(const TCollProcents &source);

    // A 32-bit count, then each list's stream.
    void SaveToStream(TStream &stream) const;
    // Empties the set; reads nothing from a stream with nothing left.
    void LoadFromStream(TStream &stream);

    int StepArr = 100;

private:
    std::vector<std::unique_ptr<TCollProcentRasc>> FItem;
};

// A kind of works of an estimate by rates with its coefficient.
class TVidRabotList {
public:
    int32_t Code = 0;
    double KoefVal = 0;
    QString KoefFormula;
    QString Prim[2];
};

class TCollVidRabotList {
public:
    int GetCount() const { return static_cast<int>(FItem.size()); }

    int StepArr = 100;
    std::vector<std::unique_ptr<TVidRabotList>> FItem;
};
