#pragma once
// A normative base held in memory, ready to be written into a fresh
// normative database: families of price collections, books with their
// tables and rate records, corrections with their rate ranges,
// coefficients and their folders, technical parts, the kinds of design
// works, the constructive elements and the construction-cost tables.
//
// The program's own sample base is read into one from the text files of
// "normbase" beside the executable (UNormBaseText.h); benchmarks make a
// large synthetic one (UNormBaseSynthetic.h). WriteNormBase
// (UNormBaseWriter.h) stores either with the record writers of the rates
// and the cost model.
//
// Ownership: the base owns everything in it.

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TIBRascenkaParent;
class TKoefficent;
class TPopravka;

// A Russian and a Ukrainian text.
struct TNbNames {
    QString Ru;
    QString Ua;
};

// A family of price collections (LISTBOOK).
struct TNbFamily {
    int32_t TpBook = 0;
    TNbNames Name;
};

// A table of a book (TABLES); Code in full form.
struct TNbTable {
    QString Code;
    int32_t TpTable = 0;
    TNbNames Name;
    int32_t State = 0;
};

// A rate record with the state of its row (RASC.STATE).
struct TNbRate {
    std::unique_ptr<TIBRascenkaParent> Record;
    int32_t State = 0;
};

// A book (BOOK): Code is its book part (4 characters); its tables and
// rates in the order given. TechDoc is the older per-book technical part
// (BOOK.TCH) with its extension, empty when the book has none.
struct TNbBook {
    QString Code;
    int32_t TpBase = 0;
    int32_t TpBook = 0;
    TNbNames Name;
    int32_t State = 0;
    QString StateComment;
    QByteArray TechDoc;
    QString TechExt;
    std::vector<TNbTable> Tables;
    std::vector<TNbRate> Rates;
};

// A range of full basis codes, both ends included.
struct TNbRange {
    QString Low;
    QString High;
};

// A correction (POPR) with the rate ranges it applies to (POPRLINK).
struct TNbCorrection {
    std::unique_ptr<TPopravka> Popr;
    std::vector<TNbRange> Links;
};

// A technical part (TCH) of a section kind 10, 20, 30, 40 or 50, bound to
// rate ranges (TCHLINK).
struct TNbTechPart {
    int32_t Code = 0;
    int32_t Type = 10;
    QString Html;
    std::vector<TNbRange> Links;
};

// A row of a name table (VIDRAB, CONSTELEM, SMR_TABLESTYPE).
struct TNbNamedId {
    int32_t Id = 0;
    TNbNames Name;
};

// Construction-cost tables.
struct TNbSmrDate {
    int32_t Id = 0;
    int32_t TableType = 0;
    QDate Date;
    TNbNames Letter;
    QString Note;
};
struct TNbSmrCost {
    int32_t Id = 0;
    int32_t DateId = 0;
    int32_t Num = 0;
    TNbNames City;
    double Summa = 0;
    int32_t TableType = 0;
};
struct TNbSmrIndex {
    QString Year;
    int32_t Month = 1;
    int32_t TableType = 3;
    double Koeff = 1;
};

struct TNormBase {
    TNormBase();
    ~TNormBase();
    TNormBase(TNormBase &&) noexcept;
    TNormBase &operator=(TNormBase &&) noexcept;

    std::vector<TNbFamily> Families;
    std::vector<TNbBook> Books;
    std::vector<TNbCorrection> Corrections;
    // Coefficients and folders in the order they are written: a folder
    // before what it holds.
    std::vector<std::unique_ptr<TKoefficent>> Koeffs;
    // The index set that new projects take (its folder code); empty for
    // none.
    QString CurrentIndexSet;
    std::vector<TNbTechPart> TechParts;
    std::vector<TNbNamedId> WorkKinds;
    std::vector<TNbNamedId> ConstElements;
    std::vector<TNbNamedId> SmrTableTypes;
    std::vector<TNbSmrDate> SmrDates;
    std::vector<TNbSmrCost> SmrCosts;
    std::vector<TNbSmrIndex> SmrIndex;

    // The book of that book part, or none.
    TNbBook *FindBook(const QString &code);
    int RateCount() const;
};
