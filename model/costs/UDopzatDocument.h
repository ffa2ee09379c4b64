#pragma once
// What the additional costs and the taxes need of the documents. A project
// and each of its estimates publish their sums into a variable table and
// own an additional-cost list; a project owns its tax variants. The
// documents implement these interfaces, so that the cost model never depends
// on the documents themselves; the functions below are the steps every
// document takes with them.

#include <QString>

#include <cstdint>

class Parametr;
class TCollDopZatrati;
class TCollNalog;
class TStream;

// An estimate or a project as its additional costs see it.
class IDopzatDocument {
public:
    virtual ~IDopzatDocument() = default;

    // Defines in the table the document's sums before its additional costs
    // are calculated: "TOTAL_ESTIMATE", "SUM_ESTIMATE", "EXCLUS_VAT" (the
    // part exempt from VAT) and the other published variables with their
    // per-kind forms. Missing sums are 0; raises nothing.
    virtual void GetParamsFromDoc(Parametr &prm) = 0;
    // The document's own additional-cost list.
    virtual TCollDopZatrati &GetDopZat() = 0;
    // The count of decimals of the document's amounts.
    virtual uint8_t GetDigCount() const = 0;
};

// A project as its taxes see it.
class INalogProject : public IDopzatDocument {
public:
    // The project's tax variants.
    virtual TCollNalog &GetNalogs() = 0;
};

// The results a document takes from its additional costs.
struct TDopzatResult {
    double Total = 0; // "TOTAL_ESTIMATE" after the last line
    double VAT = 0;   // "VAT", rounded to the document's decimals
};

// Calculates the document's additional costs in the table: the predefined
// variables and the list's own variables at 0, then the document's sums;
// the line "EXCLUS_VAT_" is present exactly when a VAT-exempt sum is
// published; the list takes the document's count of decimals and is
// evaluated with it (in estimate mode only its lines marked IsLocSmt). The table stays the
// caller's, with every variable the lines defined.
TDopzatResult CalcDocumentDopZat(IDopzatDocument &doc, Parametr &prm, bool estimateMode);

// Reads a project's stored tax variants and brings them to the current
// rules (ChangeNDS, ChangeEN6, ChangeEN2_2022, ChangeVZ_2025 in this order).
void LoadProjectNalogs(TCollNalog &nalogs, TStream &stream);

// The message of a tax system that cannot be set (a source text of the
// translation layer).
inline const QString NalogSetErrorText = QStringLiteral("Ошибка при установке системы налогообложения");

// Makes the variant of the name's type the project's current one, taking
// it from the built-in variants when the project lacks it, and replaces the
// tax lines of the project's additional costs by its lines. False, and
// nothing changed, when no variant has that type (the caller reports
// NalogSetErrorText).
bool SetProjectNalogByName(INalogProject &project, const QString &name);

// The tax variants back to the built-in set; the additional costs become
// the lines of the current variant.
void ResetProjectNalogs(INalogProject &project);
