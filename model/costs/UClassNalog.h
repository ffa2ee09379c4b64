#pragma once
// Taxes: the systems of taxation of a document.
//
// A tax variant (TNalog) is a named list of additional-cost lines that turns
// a sum without taxes into VAT, single-tax and military-levy amounts and the
// total with taxes. A project keeps a list of variants (TCollNalog), at most
// one of them active; its lines are appended to the document's additional
// costs (AssignNalogs) and evaluated there. The process-wide list NalogsGlob
// holds the built-in variants: the master copy from which projects take the
// lines of a chosen variant, and the names by which tax lines are
// recognised.
//
// Stored variants are brought to the current rules on load by named
// migrations (ChangeNDS, ChangeEN6, ChangeEN2_2022, ChangeVZ_2025).

#include "UClassDopzatrati.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TStream;

// Tax type codes (GetNalogTypeByName gives them from a name).
inline constexpr int NalogTypeCount = 10;
inline constexpr uint8_t NalogTypeUnknown = 255;

class TNalog {
public:
    TNalog() = default;
    TNalog(const TNalog &) = delete;
    TNalog &operator=(const TNalog &) = delete;

    // A copy of exactly what the source's stream carries; the lines take
    // the source list's count of decimals.
    void AssignFrom(const TNalog &source);
    void SaveToStream(TStream &stream) const;
    // The stored name, flag, type and lines; the retired single-tax
    // variants get their Ukrainian captions, and the tax formulas are
    // migrated (TCollDopZatrati::CheckNewVersion).
    void LoadFromStream(TStream &stream);

    bool active = false;
    QString Name;
    uint8_t TypeNalog = 0;
    TCollDopZatrati CollDZ;
};

class TCollNalog {
public:
    // The built-in variants (Init).
    TCollNalog();
    TCollNalog(const TCollNalog &) = delete;
    TCollNalog &operator=(const TCollNalog &) = delete;

    // Rebuilds the seven built-in variants; only "НДС 20%" is active.
    void Init();
    // Frees every variant; dzNameVarText stays.
    void Clear();
    // Takes ownership; returns the index.
    int Add(std::unique_ptr<TNalog> item);
    int GetCount() const { return static_cast<int>(FItem.size()); }
    int Count() const { return GetCount(); }
    // Nothing outside 0..Count-1.
    TNalog *GetItem(int index) const;
    TNalog *Item(int index) const { return GetItem(index); }
    int GetIndexByItem(const TNalog *item) const;
    // The first variant of the name's type; -1 when none.
    int GetIndexByName(const QString &name) const;
    // The first active variant; -1 when none.
    int GetActiveIndex() const;
    int GetCurrentIndex() const { return GetActiveIndex(); }
    // Makes the variant at the index the only active one (an index past the
    // end counts as 0; a negative one leaves none active).
    void SetCurrentIndex(int index);
    // The type of the first active variant; -1 when none.
    int GetActiveTypeNalog() const;
    // "Не установлена" when none is active, else the name of its type.
    QString GetActiveName(int lang) const;
    // The Name of the active variant; empty when none.
    QString GetCurrentName() const;
    // The Russian active name equals the text, Latin letters compared
    // without case.
    bool CheckActiveName(const QString &text) const;
    // The name of a tax type (0 Russian, 1 Ukrainian); empty above 9.
    static QString GetNameByType(int type, int lang);

    // Replaces the variants by a copy of exactly what the source's stream
    // carries.
    void AssignFrom(const TCollNalog &source);
    // Appends to the target a copy of every master variant whose type the
    // target lacks.
    static void AppendCollNalogs(TCollNalog *target, const TCollNalog *master);

    // The yearly migrations of stored documents, applied in this order.
    static void ChangeNDS(TCollNalog *target);
    static void ChangeEN6(TCollNalog *target);
    static void ChangeEN2_2022(TCollNalog *target);
    static void ChangeVZ_2025(TCollNalog *target);

    // New inactive variants "Единый налог 3% с ВС" and "Единый налог 5% с
    // ВС"; the caller adds them.
    static std::unique_ptr<TNalog> AddNewNalog3VZ();
    static std::unique_ptr<TNalog> AddNewNalog5VZ();

    // Rebuilds dzNameVarText from the variants' lines.
    void SetdzNameVarText();
    // The variable names of every line of the variants, each followed by a
    // blank, as Init made them.
    const QString &dzNameVarText() const { return FdzNameVarText; }

    // A 32-bit count and each variant's stream.
    void SaveToStream(TStream &stream) const;
    // Replaces the variants by the stored ones; each takes the type of its
    // name. A variant that cannot be read is kept with what was read and
    // the error is passed on.
    void LoadFromStream(TStream &stream);

    int StepArr = 100;

private:
    std::vector<std::unique_ptr<TNalog>> FItem;
    QString FdzNameVarText;
};

// The process-wide built-in variants (NalogsGlob), made at their first use
// and read-only afterwards.
const TCollNalog &NalogsGlobRef();
