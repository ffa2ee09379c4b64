#pragma once
// Constructive elements: the cost of a rate split over parts of the
// construction with shares in percent that the user may change. A set of
// shares belongs to one constructive variant of a rate; a rate offers
// several sets and uses the chosen one. Every rate line owns the sets it
// was given (ProjPart).

#include "Streams.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TConstructivElement {
public:
    TConstructivElement() { Clear(); }

    // Enabled, share 0, ID -1.
    void Clear();
    void SetValue(double value) { FValue = value; }
    void SetISEnable(bool value) { FIsEnable = value; }
    void SetId(int32_t id) { FID = id; }
    double Value() const { return FValue; }
    bool IsEnable() const { return FIsEnable; }
    int32_t Id() const { return FID; }
    // The element's name in the constructive-element table of the rates
    // context: Russian for 0, Ukrainian for 1; empty for another language
    // or an ID not in the table.
    QString GetNameValue(int lang) const;
    QString NameValue(int lang) const { return GetNameValue(lang); }
    // The share of x: FValue / 100 * x.
    double Summ(double x) const { return FValue / 100.0 * x; }

    // Property 1: ID (int32), share (double), enabled (byte).
    void SaveToStream(TStream &stream) const;
    // Clears the element first, so a record without property 1 leaves it
    // cleared.
    void LoadFromStream(TStream &stream);

    bool FIsEnable = true;
    double FValue = 0;
    int32_t FID = -1;
};

// One set of shares.
class TCollConstructiv {
public:
    TCollConstructiv() = default;
    TCollConstructiv(const TCollConstructiv &) = delete;
    TCollConstructiv &operator=(const TCollConstructiv &) = delete;

    void AddItem(std::unique_ptr<TConstructivElement> element) { FItem.push_back(std::move(element)); }
    int GetCount() const { return static_cast<int>(FItem.size()); }
    int Count() const { return GetCount(); }
    // None outside the range.
    TConstructivElement *Getitem(int index) const;
    void Clear();
    // The sum of the shares of the enabled elements.
    double Summ() const;

    // Property 1: the name, a 32-bit count and each element's record;
    // property 2: the basis of the shares.
    void SaveToStream(TStream &stream) const;
    // Empties the set; reads nothing from a stream with nothing left.
    void LoadFromStream(TStream &stream);

    QString NameColl;
    QString Obosnov;

private:
    std::vector<std::unique_ptr<TConstructivElement>> FItem;
};

// The sets offered for a rate and the chosen one.
class TCollConstructivVid {
public:
    TCollConstructivVid() = default;
    TCollConstructivVid(const TCollConstructivVid &) = delete;
    TCollConstructivVid &operator=(const TCollConstructivVid &) = delete;

    // No sets, none chosen.
    void Clear();
    int GetCount() const { return static_cast<int>(FItem.size()); }
    int Count() const { return GetCount(); }
    // None outside the range.
    TCollConstructiv *GetItem(int index) const;
    // The chosen set: none when there are no sets; the first when none was
    // chosen; none when the choice lies outside the sets.
    TCollConstructiv *GetCurrentConstructiv() const;
    TCollConstructiv *CurrentConstructiv() const { return GetCurrentConstructiv(); }
    int Current() const { return FCurrent; }
    // Taken only when not negative and different.
    void SetCurrent(int value);
    // Appends a copy of the set (made through its stream) and returns the
    // copy; the caller keeps the set it passed.
    TCollConstructiv *AddItem(const TCollConstructiv &set);
    void AssignFrom(const TCollConstructivVid &source);

    // Whether the chosen set alters the cost: a disabled element, or shares
    // that add up to neither 100 (within 0.001) nor 0.
    bool GetChange() const;
    bool Change() const { return GetChange(); }
    // The factor of the chosen set: the sum of its enabled shares / 100;
    // 1 when there is no chosen set.
    double GetSumm() const;
    double Summ() const { return GetSumm(); }
    // The factor as "#,##0.00###".
    QString GetRaschetString() const;
    // The printed total line (1 Ukrainian, else Russian); empty unless the
    // chosen set alters the cost.
    QString GetItogString(int lang) const;

    // A 32-bit count, each set's record, then the chosen index (32-bit).
    void SaveToStream(TStream &stream) const;
    // Empties the object first; reads nothing from a stream with nothing
    // left.
    void LoadFromStream(TStream &stream);

    // Kept with the object, not stored.
    double SummWOConstr = 0;

private:
    std::vector<std::unique_ptr<TCollConstructiv>> FItem;
    int32_t FCurrent = -1;
};
