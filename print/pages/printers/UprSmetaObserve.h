#pragma once
// The printer of an estimate for the inspection, assessment of the
// technical condition and certification of buildings: an eleven-column
// table of the rate lines with their resource lines, factors, corrections
// and coefficients, then the additional costs, the total in figures and
// words and the signatures. Its captions are Ukrainian whatever the
// project's print language.

#include "uPrFrame.h"

class TRascenkaObserve;
class TSmetaDocumentObserve;

// The line whose height on the device is a font's line height in the
// printers of the inspection and automation estimates: every Russian
// letter, the digits and punctuation.
extern const QString PrnSampleLine;

class prSmetaObserve : public TPrinterFrame {
public:
    explicit prSmetaObserve(TPrLayout &layout);

    // The Ukrainian captions, the masks, the columns and the signature
    // layout.
    void Prepare() override;
    // The eleven columns of a table D page units wide; C11 = D.
    void SetTableColumns(int32_t D);
    QStringList HeaderTexts() const override;

    void PrintTitle() override;
    // The rate lines, then the additional costs.
    void PrintBody() override;
    // The counted rate lines, each with its resource lines when it has no
    // size value of its own.
    void PrintData();
    // The estimate's additional costs, then the project's that belong in
    // estimates, on the boundaries columns2.
    void PrintDopZat();
    void PrintTotal() override;

    int32_t stNum = 0;
    int32_t stName = 0;
    int32_t stVi = 0;
    int32_t stTi = 0;
    int32_t stV = 0;
    int32_t stV2 = 0;
    int32_t stKi = 0;
    int32_t stK1 = 0;
    int32_t stK2 = 0;
    int32_t stK3 = 0;
    int32_t stVsego = 0;
    // The boundaries of the additional-cost rows: C0, C1, C8, C11.
    std::vector<int32_t> columns2;
    // Amounts of the estimate's additional costs: two decimals.
    QString fmtPrnDZ;

private:
    // A row of the table: the page broken first (with the column numbers)
    // when it does not fit, 1 mm down, the cells, rules at every boundary
    // reaching 1 mm above and below the lines.
    void PrintLineRow(const std::vector<TRowCell> &cells);
    void PrintRes(const TRascenkaObserve &line, const QString &popravki);
    // One additional-cost row on columns2.
    void PrintDopZatRow(const QString &num, const QString &name, const QString &value, bool bold, bool right);
};
