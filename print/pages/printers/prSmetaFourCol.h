#pragma once
// What the printers of the estimate from construction cost and of the
// expertise calculation share: a table of four columns (number, name,
// calculation, cost) sized from the page, its headings, framed rows, the
// row of the estimate's coefficients, the estimate's and the project's
// additional costs, the grand total in figures and words and the signature
// block. The two documents differ in which page breaks repeat the row of
// column numbers: the printer says so through BreakNums.

#include "uPrFrame.h"

#include <vector>

class TDopZatrati;
class TSmetaDocumentSMRCommon;

class TFourColumnPrinter : public TPrinterFrame {
public:
    TFourColumnPrinter(TPrLayout &layout, int printKind);

    // The columns of a table W page units wide: number 6 % (80-100),
    // calculation 38 % (650-750), cost 30 % (200-250), the name the rest.
    void SetTableColumns(int32_t W);
    // The four headings in the print language.
    QStringList HeaderTexts() const override;
    // The amount masks, the columns and the signature layout; the frame's
    // Print then lays out the header, the printer's title and body (which
    // ends with the additional costs and the grand total) and the
    // signatures.
    void Prepare() override;
    // The document's own parts.
    void PrintTitle() override = 0;
    void PrintBody() override = 0;

    // One cell of a row: its text drawn in font with format from the
    // column's left boundary + left to its right boundary - right, wrapped
    // to the column's width less right.
    static TRowCell Cell(const QString &text = QString(), int font = 1, uint16_t format = 36, int32_t left = 0,
                         int32_t right = 0);
    using TRow = std::vector<TRowCell>;
    // How a row is ruled: every cell framed, rules at the five boundaries
    // with one under the row, or the boundaries alone.
    enum class TRules { Framed, ColumnsAndBottom, Columns };
    // How a row that does not fit is handled: not at all, a new page with
    // the row of column numbers, or the same after a rule across the table
    // closes the page.
    enum class TBreak { None, Nums, ClosedNums };
    // The four cells are wrapped in their fonts; the row is as high as its
    // tallest cell in rows of the font-1 row height. StartY moves below it;
    // returns its height.
    int32_t FourRow(const TRow &cells, TRules rules, TBreak pageTest);
    // The usual row: the number centred, the name and the calculation left,
    // the cost right-aligned 10 before the right edge in costFont.
    static TRow Cells(const QString &num, const QString &name, const QString &calc, const QString &cost,
                      int costFont = 7);

    // The row of the estimate's coefficients numbered `number`, when they
    // give a text; false, with nothing drawn, when they give none.
    bool PrintKoefRow(const TSmetaDocumentSMRCommon &smeta, int number);
    // The estimate's own additional costs (a line of value 0 with a
    // variable is left out), then the project's lines that belong in
    // estimates; every row framed and moved to a new page with the row of
    // column numbers when it does not fit.
    void PrintDopZat();
    // The grand total: the label, the project's total and the total in
    // words, kept with the signatures when the options ask for it. Its page
    // breaks repeat the column numbers when BreakNums is set.
    void PrintGrandTotal(const QString &label);

    // The estimate when it is one of the kind T, else EPrintSmeta with the
    // printers' message; nothing is recorded either way.
    template <class T>
    T *CheckedSmeta(TSmetaDocument *doc) const
    {
        CheckPrintSmeta(doc, PrintKind);
        T *smeta = dynamic_cast<T *>(doc);
        if (!smeta)
            CheckPrintSmeta(nullptr, PrintKind);
        return smeta;
    }

    // The text without the line breaks it ends with (coefficient lists end
    // each line with one).
    static QString WithoutLineEnds(QString text);

    // An amount in the amount mask.
    QString Amount(double value) const;

    // The mask of the additional costs.
    QString fmtPrnDZ;
    // Page breaks of the grand total and of the seal block repeat the row
    // of column numbers.
    bool BreakNums = false;

private:
    void DopZatRow(const TDopZatrati &dz, const QString &name);
};
