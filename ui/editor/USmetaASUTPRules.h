#pragma once
// The rules of the automation (АСУТП) estimate's editors, apart from their
// widgets: which tables the composition dialog fills or empties, the
// warning it shows, the values typed or picked for a factor, and the rows
// of the design-stage grid. The composition dialog (UfmSmetaASUTCreate.h)
// and the editor frame (UfrSmetaASUTP.h) only show and forward.
//
// Tables are 0, 1, 2 (the estimate's Table1, Table2, Table3); languages 0
// Russian, 1 Ukrainian.

#include "UClassRascenkaASUTP.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class TCollSmetaDocument;
class TSmetaASUTP;

using TASUTPTableFlags = std::array<bool, ASUTP_TableCount>;
using TASUTPTableCounts = std::array<int, ASUTP_TableCount>;

// The estimate's table of that number; none outside 0-2.
TCollRascenkaASUTP *ASUTPTable(const TSmetaASUTP &smeta, int table);
// Whether each table holds at least one part.
TASUTPTableFlags ASUTPTablesFilled(const TSmetaASUTP &smeta);
TASUTPTableCounts ASUTPTableCounts(const TSmetaASUTP &smeta);

// The warning of the composition dialog for the estimating method of the
// project (translated); empty when the price list may be used.
QString ASUTPWarningText(int projectType);

// What the composition dialog hands over on "Применить".
struct TASUTPComposition {
    TASUTPTableFlags Tables{};
    QString Num;
    QString Name;
    bool IsNotNDSObject = false;
    bool KoeffDC = false;
};

// Applies the choice: a table ticked now but not before is filled anew
// from the price list, one unticked now is emptied with its coefficients;
// a table whose tick did not change is left alone. Creating (kind 0) also
// takes the number and the name (as name and construction name); the
// contract-price coefficients follow the estimate's kind of costs when
// asked; the VAT flag is taken over.
void ApplyASUTPComposition(TSmetaASUTP &smeta, int kind, const TASUTPTableFlags &before,
                           const TASUTPComposition &choice);
// Every table that held no part before and holds parts now gets the price
// list's default coefficient.
void InitNewASUTPTablesKoef(TSmetaASUTP &smeta, const TASUTPTableCounts &before);

// The project's coefficients go down to its estimates (unless pushKoef is
// false), the whole project is recalculated, and the estimate is marked
// with its lines to be saved. Returns the calculation's error text (empty
// when it went through); the estimate is marked all the same.
QString RecalcAndMarkASUTP(TCollSmetaDocument *project, TSmetaASUTP &smeta, bool pushKoef = true);

// Whether the part's value is one of the variants of its table (a closed
// list) rather than a typed quantity.
bool ASUTPIsVariantPart(const TRascenkaASUTP &part);
// Stores a typed value: a variant text of a variant part, a number of a
// counted one. False when a counted part's text is no number (the part is
// left as it was).
bool SetASUTPPartValue(TRascenkaASUTP &part, int lang, const QString &text);

// The variants of a variant part in the language, as the editor offers
// them: the short texts of the cell's list and, at the same positions, the
// full texts of the choice dialog.
struct TASUTPVariantList {
    QStringList Short;
    QStringList Full;
};
TASUTPVariantList ASUTPPartVariants(const TRascenkaASUTP &part, int lang);
// The position of the part's current value among the short texts; -1 when
// none is chosen.
int ASUTPCurrentVariant(const TRascenkaASUTP &part, int lang);
// The short text at the position of the chosen full text; false when the
// full text is not among the variants.
bool ASUTPShortOfFull(const TASUTPVariantList &variants, const QString &full, QString &shortText);

// The design-stage grid of table 1 or 2.
struct TASUTPStadRow {
    QString Name;
    std::array<double, 2> Proc{};
    std::array<double, 2> Summa{};
    // Over the stages that count; the sum rounded to the table's decimals.
    double ProcAll = 0;
    double SummaAll = 0;
};
struct TASUTPStadGrid {
    // Whether each stage counts (its band is shown).
    std::array<bool, 2> Counts{};
    // Table 1: one row per sub-part; table 2: one row "Стоимость работ".
    std::vector<TASUTPStadRow> Rows;
    // The footer: each stage's sum and the table's sum.
    std::array<double, 2> FooterSumma{};
    double FooterAll = 0;
};
// Rows for tables 1 and 2 (none for another table); names in the
// language, from the table's last calculation.
TASUTPStadGrid ASUTPStadGrid(const TCollRascenkaASUTP &table, int lang);
// A typed percentage of the stage (0, 1) for the row (the sub-part of
// table 1, 0 for table 2); false when the text is no number or the cell is
// not one of the grid (nothing is changed then).
bool SetASUTPStadProc(TCollRascenkaASUTP &table, int stage, int row, const QString &text);
// The stored percentage of that cell.
double ASUTPStadProc(const TCollRascenkaASUTP &table, int stage, int row);
