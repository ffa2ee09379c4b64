#pragma once
// Coefficients of kinds of design works: per kind of works (identified by
// the percentage item's ProcID) a coefficient list that applies to that kind
// only. Estimates, projects and rate lines own such sets and pass them down
// from parent to child.

#include "Streams.h"
#include "UClassKoefficent.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TKoefProc {
public:
    TKoefProc();
    TKoefProc(const TKoefProc &) = delete;
    TKoefProc &operator=(const TKoefProc &) = delete;

    // "К<n>=<value> (<print name>)" for each coefficient, joined by ", ";
    // the print name of that language only.
    QString GetKoefList(int lang) const;

    // Property 1: ProcID; property 2: the coefficient list.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);

    TCollKoefficent Koef;
    int32_t ProcID = 0;
};

class TCollKoefProc {
public:
    TCollKoefProc() = default;
    virtual ~TCollKoefProc();
    TCollKoefProc(const TCollKoefProc &) = delete;
    TCollKoefProc &operator=(const TCollKoefProc &) = delete;

    void Clear();
    int GetCount() const { return static_cast<int>(FItem.size()); }
    int Count() const { return GetCount(); }
    // Nothing outside 0..Count-1.
    TKoefProc *GetItem(int index) const;
    TKoefProc *Item(int index) const { return GetItem(index); }
    // Appends; the set owns the item from then on.
    void Add(std::unique_ptr<TKoefProc> item);
    // Appends the item, or, when the set has one of the same ProcID, moves
    // its coefficients into that item's list (by level) and drops it.
    void AddEx(std::unique_ptr<TKoefProc> item);
    void Delete(int index);
    // The first item of that kind of works; -1 when none.
    int IndexOfProc(int procId) const;
    // The first item of that kind of works; none when the set lacks it.
    TKoefProc *ItemOfProc(int procId) const { return GetItem(IndexOfProc(procId)); }
    // Deletes the coefficient of that code from the kind of works, and the
    // kind's item when that leaves it empty; false when the set does not
    // hold it.
    bool DeleteKoef(int procId, const QString &guid);

    // The product of that kind's coefficients (every kind of costs, index
    // coefficients included, base 1); 1 when the set lacks the kind.
    double GetMultKoefByProc(int procId) const;

    // Brings the set in step with the parent set: with where >= 0 the
    // coefficients first become their twins of that normative variant;
    // inherited coefficients the parent's kind lacks go (and kinds left
    // empty by that); every kind of the parent is added or inherited
    // (index coefficients included). True when something changed; false
    // and nothing changed without a parent.
    virtual bool AssignKoefProcFromParent(const TCollKoefProc *parent, int where);
    // An exact copy of the source, inherited marks included.
    void AssignFrom(const TCollKoefProc &source);

    // Property 1: the count minus 1 (32-bit), then the items.
    void SaveToStream(TStream &stream) const;
    // Empties the set and reads the stored form.
    void LoadFromStream(TStream &stream);

    int StepArr = 100;

private:
    std::vector<std::unique_ptr<TKoefProc>> FItem;
};
