#pragma once
// The printer of an estimate of design works from the cost of construction
// works: the title with the object, the design organisation and the
// customer, then the four-column table with the calculation of the cost of
// design works, the coefficients, the design stages, the kinds of design
// works, the additional costs and taxes, the grand total in words and the
// signatures.

#include "prSmetaFourCol.h"

class TSmetaDocumentSMR;

class prSmetaSMR : public TFourColumnPrinter {
public:
    explicit prSmetaSMR(TPrLayout &layout);

    // Lays the estimate out (see TPrinterFrame::StartLayout for the
    // arguments). False when the device reports no resolution; EPrintSmeta,
    // before anything is recorded, for a missing estimate or one of another
    // kind.
    bool Print(IPrintDC &CDC, TCollSmetaDocument &CProj, TSmetaDocument *CDoc, int32_t mFirstPage,
               int32_t mLastPage, int32_t mPageWidth, int32_t mPageHeight, int32_t mFromTop, int32_t mFromLeft);

    void PrintTitle() override;
    // The text of the calculation row: the category, the construction cost,
    // the indicator and the calculation of the cost of design works.
    QString CalcText();
    // The rows of the table, numbered from 1.
    void PrintBody() override;

private:
    // The active stage set's included stages and, when their percentages do
    // not make 100, the total with the stages; numbered N.
    void PrintStadii(int N);
    // The kinds of design works of the estimate, when asked and present;
    // false when nothing was printed.
    bool PrintVidRabot(int N);
    // One name under the title: its wrapped lines, the rule under them and
    // the caption.
    void TitleName(const QString &name, bool bold, const QString &caption, int32_t captionAdvance);

    TSmetaDocumentSMR *Smr = nullptr;
};
