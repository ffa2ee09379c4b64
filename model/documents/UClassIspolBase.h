#pragma once
// Executor positions: the reference list of the positions that labour
// estimates price (chief engineer, engineer of a category, ...), each paid
// a monthly wage or an index of the base wage, with the base wage and the
// main indicator of each kind of costs (the average monthly wage). One list
// holds the user's defaults, one each project. The list is stored as a
// plain binary record; each position as a tagged block.

#include "Streams.h"
#include "UClassVidZatrat.h"
#include "UOwnedList.h"

#include <QString>

#include <cstdint>
#include <memory>

// Where a position comes from; one byte in the stream.
enum TIspBaseKind : int8_t {
    kndispErr = -1,
    kndispBase = 0, // the reference base
    kndispUser = 1, // added by the user
};

class TIspolBase {
public:
    explicit TIspolBase(TIspBaseKind kind = kndispBase) : Kind(kind) {}

    // The wage: ZP when indx is 0, else ZP becomes RoundF(2, indx x base
    // wage) and is returned.
    double Calc(double baseWage);

    // Tag 1 Code, Kind, Dolgnost, indx, ZP; tag 2 DolgnostUa. A short
    // tag 1 is the stream's read error.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);

    QString Code;
    TIspBaseKind Kind = kndispBase;
    QString Dolgnost;
    QString DolgnostUa;
    // The index to the base wage; 0 for a fixed wage.
    double indx = 0;
    // The monthly wage.
    double ZP = 0;
};

class TCollIspolBase {
public:
    // A list for a project of the estimating method `type` (0-5): base wage
    // 0, version 0, the default main indicators of the type, no positions.
    explicit TCollIspolBase(int32_t type = 0);
    TCollIspolBase(const TCollIspolBase &) = delete;
    TCollIspolBase &operator=(const TCollIspolBase &) = delete;

    // Frees the positions; indicators, base wage and version stay.
    void Clear() { FItem.Clear(); }
    int Count() const { return FItem.Count(); }
    // None outside the range.
    TIspolBase *Item(int index) const { return FItem.Item(index); }
    int Add(std::unique_ptr<TIspolBase> item) { return FItem.Add(std::move(item)); }
    // Right after `after`; at the end when `after` is not in the list.
    int InsertAfter(std::unique_ptr<TIspolBase> item, const TIspolBase *after)
    {
        return FItem.InsertAfter(std::move(item), after);
    }
    // Nothing outside the range.
    void Delete(int index) { FItem.Delete(index); }
    int GetIndexByItem(const TIspolBase *item) const { return FItem.IndexOf(item); }
    // The first position of exactly that code; -1 when none.
    int GetIndexByCode(const QString &code) const;

    // The sum of every position's Calc with Stavka1, in list order (each
    // wage rounded, the sum not).
    double CalcIspolColl();

    // With an inspection kind of 1 or 2, that kind's main indicator
    // (VidInspectionArr); otherwise the list's indicator of the kind of
    // costs (0 outside the kinds).
    double OsnPokaz(int kind, int inspectionKind = 0) const;
    void SetOsnPokaz(int kind, double value);
    // The default indicators of FTypeDSTU (vzEngGeoDSTU keeps its value).
    void OsnPokazDefault();

    // Stavka1, the count, the positions, the ten indicators and Ver.
    void SaveToStream(TStream &stream) const;
    // Empties the list, then reads it; indicators and version missing at
    // the end keep their values. A store of version 0 takes the default
    // indicators of this list's type; one of version 1 takes them when its
    // design indicator is exactly 355 (the old flat default); both then
    // become version 2. A stream that ends before the count, or a short
    // position, is the stream's read error (what was read stays).
    void LoadFromStream(TStream &stream);

    // The estimating method the list was made for; not stored.
    int32_t FTypeDSTU = 0;
    // The base wage.
    double Stavka1 = 0;
    // The stored layout's version: 0 on creation, 2 after a load.
    int32_t Ver = 0;
    double FOsnPokaz[VidZatratCount] = {};

private:
    TOwnedList<TIspolBase> FItem;
};
