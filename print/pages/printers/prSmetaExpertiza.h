#pragma once
// The printer of the calculation of the cost of a state expertise: the
// title naming the contract, the expertised object, the executor and the
// normative basis, the four-column table with the calculation, the
// coefficients, the additional costs and taxes and the grand total, then
// the note and the signatures. Every fixed phrase comes from the phrase
// provider of the document, which the printer holds for the call.

#include "prSmetaFourCol.h"

#include <memory>

class TClassPrintExpertiza;
class TSmetaDocumentExpertiza;

class prSmetaExpertiza : public TFourColumnPrinter {
public:
    explicit prSmetaExpertiza(TPrLayout &layout);
    ~prSmetaExpertiza() override;

    // Lays the estimate out (see TPrinterFrame::StartLayout for the
    // arguments). False when the device reports no resolution; EPrintSmeta,
    // before anything is recorded, for a missing estimate or one of another
    // kind.
    bool Print(IPrintDC &CDC, TCollSmetaDocument &CProj, TSmetaDocument *CDoc, int32_t mFirstPage,
               int32_t mLastPage, int32_t mPageWidth, int32_t mPageHeight, int32_t mFromTop, int32_t mFromLeft);

    void PrintTitle() override;
    // Rows 1 and 2 (never moved to a new page), the coefficients, the
    // additional costs, the grand total and the note.
    void PrintBody() override;
    void PrintNote();
    // The calculation texts of rows 1 and 2 in the provider's phrases.
    static QString CostCalcText(const TClassPrintExpertiza &p, TSmetaDocumentExpertiza &e);
    static QString KoefCalcText(const TClassPrintExpertiza &p, const TSmetaDocumentExpertiza &e);

private:
    // A text wrapped across the table in font 1, its lines centred in rows
    // of the font-1 row height and, when asked, framed; returns its height.
    int32_t CentredBlock(const QString &text, int font, bool framed);

    TSmetaDocumentExpertiza *Exp = nullptr;
    std::unique_ptr<TClassPrintExpertiza> Ph;
};
