#pragma once
// The printer of an estimate by labour on form 3-П. A project of the ДБН
// method prints seven columns, each work one block with its performers
// beside the work's name and the work's total under it; the ДСТУ methods
// print six columns, each work a heading followed by one row per performer.
// With the wage methods of calculation the man-days and the day's pay are
// split by the performer's kind of contract. Then the contract-price
// coefficient, the breakdown of the estimate's additional costs, the
// project's lines for estimates, the grand total in words and the
// signatures.

#include "uPrFrame.h"

class TDopZatrati;
class TIspol;
class TRascenkaManual;
class TSmetaDocumentManual;

class prSmetaManual : public TPrinterFrame {
public:
    explicit prSmetaManual(TPrLayout &layout);

    // Lays the estimate out from the page FirstPage to LastPage of a page of
    // PageWidth × PageHeight device pixels with the printer's unprintable
    // offsets. False when the device reports no resolution; EPrintSmeta,
    // with nothing recorded, for a missing estimate or one not by labour.
    bool Print(IPrintDC &CDC, TCollSmetaDocument &CProj, TSmetaDocument *CDoc, int32_t mFirstPage,
               int32_t mLastPage, int32_t mPageWidth, int32_t mPageHeight, int32_t mFromTop, int32_t mFromLeft);

    // The columns of a table W page units wide for the layout.
    void SetTableColumns(int32_t W);

    // The layout, the amount masks, the columns and the signature layout.
    void Prepare() override;
    void PrintTitle() override;
    // The header and the body of the layout.
    void PrintTableHead() override;
    void PrintBody() override;
    void PrintTableHeadDBN();
    void PrintTableHeadDSTU();
    void PrintBodyDBN();
    void PrintBodyDSTU();
    void PrintTotal() override;

    // The rule position i (0-7); c7 is c6 in the ДСТУ layout.
    int32_t C(int i) const;
    // The ДСТУ layout: any method but ДБН.
    bool Dstu = false;
    // The wage methods (calculation types 0 and 2).
    bool Wage = true;

protected:
    // The order number when the project's options of form 3-П ask for it.
    QString HeaderKey() const override;

private:
    // The work's number and name wrapped in font 1 to their columns; the
    // height they take.
    int32_t WrapWork(TRascenkaManual &work, QStringList &num, QStringList &name);
    // Draws them, on a new page with the column numbers first when a block
    // of that height does not fit.
    void DrawWork(const QStringList &num, const QStringList &name, int32_t block);
    // The text wrapped to the cell from y0 down, lines centred in font 6
    // rows; the height it takes.
    int32_t HeaderCell(int32_t x0, int32_t x1, int32_t y0, const QString &text);
    // A performer's row from y0 of the block (page units): its cells in the
    // columns of the layout, man-days and the day's pay as fractions by
    // kind of contract with the wage methods. Records nothing unless draw.
    // The row's height.
    int32_t PerformerRow(const TIspol &isp, int32_t y0, bool draw);
    // A row of the totals: an optional number in the first column, the
    // label from labelLeft to the end of the label area, the value in the
    // value area; page broken first (header only) when it does not fit.
    // pageTest: 0 none, 1 one row, 2 the whole row. The row's height.
    int32_t TotalRow(const QString &num, const QString &label, int labelFont, uint16_t labelFormat, int32_t labelLeft,
                     const QString &value, int valueFont, int measureValueFont, int32_t rowHeight, int pageTest = 2,
                     bool bottomRule = false);
    // The breakdown of the estimate's additional costs.
    void PrintDetails();
    // The project's lines that belong in estimates.
    void PrintProjectDopZat();
    void PrintGrandTotal();

    TSmetaDocumentManual *Manual = nullptr;
    // The amounts of the estimate and of the additional costs.
    QString fmtDZ;
    // The label and value areas of the totals.
    int32_t LabelEnd = 0;
    int32_t ValueLeft = 0;
    int32_t ValueRight = 0;
};
