#pragma once
// The printer of a project's summary estimate on form 1-П: one row per
// estimate with its design stage, name, number and its cost split into
// survey works, design works and the total; the project's total row, its
// kinds of design works, its additional costs, the grand total in figures
// and words and the signatures, laid out through the printer frame.

#include "uPrFrame.h"

#include <vector>

class TSmetaDocument;

class prSvodSmet : public TPrinterFrame {
public:
    explicit prSvodSmet(TPrLayout &layout);

    // Lays the project out from the page FirstPage to LastPage of a page of
    // PageWidth × PageHeight device pixels with the printer's unprintable
    // offsets; the estimate argument takes no part. False when the device
    // reports no resolution.
    bool Print(IPrintDC &CDC, TCollSmetaDocument &CProj, TSmetaDocument *CDoc, int32_t mFirstPage,
               int32_t mLastPage, int32_t mPageWidth, int32_t mPageHeight, int32_t mFromTop, int32_t mFromLeft);

    // The seven columns of a table W page units wide and the boundaries of
    // the kinds-of-works rows.
    void SetTableColumns(int32_t W);
    // In thousands when the project counts no decimals: the divisor, the
    // thousands word of the cost heading and the amount mask.
    void SetMoney();

    // The money, the columns and the signature layout.
    void Prepare() override;
    void PrintTitle() override;
    void PrintTableHead() override;
    // The estimates' rows, their total, the kinds of works when the options
    // ask for them and the project's additional costs.
    void PrintBody() override;
    // One row per estimate but the consequence-class calculations, numbered
    // by the estimate's position in the project.
    void PrintSmetaRows();
    void PrintTotalRow();
    void PrintVidRabot();
    void PrintDopZat();
    void PrintTotal() override;

    // What of an estimate's total counts as survey and as design works.
    static double SurveyPart(TSmetaDocument &smeta);
    static double DesignPart(TSmetaDocument &smeta);
    // The design stage printed for the estimate in the language.
    static QString StageOf(TSmetaDocument &smeta, int lang);

    std::vector<int32_t> columnsVid;
    double ThousDiv = 1;
    QString stHeaderMoney;

private:
    // The estimating method whose texts are printed: 1 or 0.
    int Method() const;
    // The amount of the table: divided by ThousDiv, in fmtPrn.
    QString Amount(double value) const;
    // A caption under a rule: font 0, centred, one band high; StartY moves
    // down by `bands` bands.
    void Caption(const QString &text, int bands);
    // A name of the title in a borderless centred cell over the table, one
    // row of font 0 below; then the rule.
    void NameBlock(const QString &name, bool bold, int32_t gapAfterRule);
    // One row of the kinds-of-works breakdown: name over columns 2 and 3,
    // percentage over 4 and 5, amount over 6 and 7.
    void VidRabotRow(const QString &name, int nameFont, const QString &percent, const QString &amount);
};
