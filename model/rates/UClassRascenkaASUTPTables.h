#pragma once
// The price list of the design of automation systems of technological
// processes (АСУТП), as data: its three tables with their parts (one per
// factor Ф1 … Ф10 of the controlled object and the system), the variants
// and quantity brackets of every factor with their points, the prices of a
// point and the names of the five sub-parts of table 1. Everything the
// automation-system rates (UClassRascenkaASUTP.h) know of the price list
// is here, in UClassRascenkaASUTPTables.cpp.
//
// Tables are 0, 1, 2; factor positions count from 0 (the part's id - 1);
// variants and brackets count from 0; languages 0 Russian, 1 Ukrainian.

#include <QString>

#include <cstdint>

inline constexpr int ASUTP_TableCount = 3;
inline constexpr int ASUTP_FactorMax = 7;
inline constexpr int ASUTP_VariantMax = 14;
inline constexpr int ASUTP_SubPartCount = 5;

// Parts per table.
inline constexpr int ASUTP_RascCount[ASUTP_TableCount] = {4, 7, 7};

// One part of a table: its id (from 1; 0 ends the table), whether its input
// is a quantity (tpCalc 1) or a variant (0), its names and its factor
// number.
struct TASUTPRascDef {
    uint8_t id;
    uint8_t tpCalc;
    const char16_t *Name[2];
    int32_t F_idx;
};
extern const TASUTPRascDef ASUTP_Rasc[ASUTP_TableCount][ASUTP_FactorMax];

// The points of one factor of a table: per variant (chosen-variant factors)
// or per bracket (counted factors; bracket k covers (Upper[k-1], Upper[k]],
// the first from 0), one value per sub-part of table 1, the first value
// only for tables 0 and 2. Above the last bracket every started Step units
// add one point to each value.
struct TASUTPFactorPoints {
    int Count;
    double Upper[ASUTP_VariantMax];
    double Points[ASUTP_VariantMax][ASUTP_SubPartCount];
    double Step;
};
// The points of a factor; none for a table or position outside the lists.
const TASUTPFactorPoints *ASUTP_Points(int table, int position);

// The price of a point of table 0 and of table 2, and of the five sub-parts
// of table 1.
inline constexpr double ASUTP_Table0Mul = 2760;
inline constexpr double ASUTP_Table3Mul = 4380;
inline constexpr double ASUTP_Table2Mul[ASUTP_SubPartCount] = {2040, 1240, 1830, 4920, 6000};

// The names of the tables.
QString ASUTP_TableName(int lang, int table);

// The short variant text of a chosen-variant factor (empty for counted
// factors and outside the lists) and the full text of a variant or bracket
// ("до 5", "свыше 5 до 10", …, "За каждые 20 свыше 70").
QString ASUTP_TableVariants(int lang, int table, int position, int variant);
QString ASUTP_TableVariantsFULL(int lang, int table, int position, int variant);
// The pick lists of the editor: every variant with a non-blank short text
// as '"' + text + '"', joined by ","; the second list with the full texts.
// Empty for counted factors.
QString ASUTP_TableVariantsList(int lang, int table, int position);
QString ASUTP_TableVariantsListFULL(int lang, int table, int position);

// Names of the sub-parts of table 1: full, middle-short, short, smallest.
QString NameASUTPPatrsFull(int lang, int index);
QString NameASUTPPatrsMidShort(int lang, int index);
QString NameASUTPPatrsShort(int lang, int index);
QString NameASUTPPatrsShortSmall(int lang, int index);
