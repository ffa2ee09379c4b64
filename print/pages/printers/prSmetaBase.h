#pragma once
// The printer of an estimate by price collections on form 2-П: the page
// header, the title block, the table header with its row of column numbers,
// the grand total in figures and words and the signatures, laid out through
// the printer frame into the page store.

#include "uPrFrame.h"

class TCollRascenkaParent;
class TDopZatrati;
class TRascenkaParent;
class TSmetaDocumentBase;

class prSmetaBase : public TPrinterFrame {
public:
    explicit prSmetaBase(TPrLayout &layout);

    // Lays the estimate out from the page FirstPage to LastPage of a page of
    // PageWidth × PageHeight device pixels with the printer's unprintable
    // offsets. False when the device reports no resolution; EPrintSmeta
    // for an estimate that is not one by price collections.
    bool Print(IPrintDC &CDC, TCollSmetaDocument &CProj, TSmetaDocument *CDoc, int32_t mFirstPage,
               int32_t mLastPage, int32_t mPageWidth, int32_t mPageHeight, int32_t mFromTop, int32_t mFromLeft);

    // The five columns of a table W page units wide.
    void SetTableColumns(int32_t W);
    // The column headings of the project's estimating method and the print
    // language.
    QStringList HeaderTexts() const;

    void PrintTitle();
    // The rate lines of a list in order, a section's own list after it,
    // then the list's total: "Итого по разделу" for a section's list, the
    // estimate's total for the top one. A line of a kind that has no
    // printed form raises EPrintSmeta.
    void PrintRascList(TCollRascenkaParent &list, bool top);
    // One rate line's row of five cells.
    void PrintRascLine(TRascenkaParent &line);
    // The estimate's additional costs, then the project's lines that belong
    // in estimates.
    void PrintDopZat();
    void PrintGrandTotal();

    int32_t NuppS = 0;
    int32_t Hars = 0;
    int32_t NameS = 0;
    int32_t RaschetS = 0;
    int32_t MoneyS = 0;
    // The mask of the amounts of additional costs.
    QString fmtPrnDZ;

private:
    // One additional-cost row: the name in column 2, the basis in column 3,
    // the formula in column 4 when printed, the amount in column 5.
    void PrintDopZatRow(const TDopZatrati &dz, const QString &name, const QString &basis, int32_t gap,
                        int32_t textShift);
    // The estimating method of the project: 0 or 1.
    int Method() const;
    bool Dogovor() const;
    // The text, or 34 underscores when it is empty after trimming.
    static QString OrLine(const QString &text);
    // A label wrapped to labelCx from the left edge in font 1, the value
    // wrapped to valueCx (measured in font 1) from valueLeft to valueRight in
    // valueFont; rows of font 1's line height + 1 mm. The largest line count.
    int LabelValue(const QString &label, int32_t labelCx, const QString &value, int32_t valueLeft,
                   int32_t valueRight, int32_t valueCx, int valueFont);
};
