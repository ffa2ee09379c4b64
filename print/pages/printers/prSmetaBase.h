#pragma once
// The printer of an estimate by price collections on form 2-П: the page
// header, the title block, the table header with its row of column numbers,
// the grand total in figures and words and the signatures, laid out through
// the printer frame into the page store.

#include "uPrFrame.h"

class TCollProcentRasc;
class TCollRascenkaParent;
class TDopZatrati;
class TRascenkaParent;
class TSmetaDocumentBase;

class prSmetaBase : public TPrinterFrame {
public:
    explicit prSmetaBase(TPrLayout &layout);

    // The amount masks (in thousands when the print options ask), the
    // columns and the signature layout.
    void Prepare() override;
    // The five columns of a table W page units wide.
    void SetTableColumns(int32_t W);
    // The column headings of the project's estimating method and the print
    // language.
    QStringList HeaderTexts() const override;

    void PrintTitle() override;
    // The rate lines with their total, the contract-price coefficient, the
    // kinds-of-works summary of the estimate, the additional costs.
    void PrintBody() override;
    // The rate lines of a list in order, a section's own list after it,
    // then the list's total: "Итого по разделу" for a section's list, the
    // estimate's total for the top one. A line of a kind that has no
    // printed form raises EPrintSmeta.
    void PrintRascList(TCollRascenkaParent &list, bool top);
    // One rate line: its row of five cells, then under column 3 its
    // percentage summary, its kinds of design works and its constructive
    // elements, closed by a rule.
    void PrintRascLine(TRascenkaParent &line);
    // The kinds-of-works summary of a percentage list: a heading, then one
    // row per enabled kind with its name, percentage and amount.
    void PrintVidRabotSummary(const TCollProcentRasc &proc);
    // The estimate's coefficient of the contract price and the estimate's
    // total with it, when the coefficient is not 1.
    void PrintKoeffDC();
    // The estimate's additional costs, then the project's lines that belong
    // in estimates.
    void PrintDopZat();
    // The grand total in figures and words.
    void PrintTotal() override;

    int32_t NuppS = 0;
    int32_t Hars = 0;
    int32_t NameS = 0;
    int32_t RaschetS = 0;
    int32_t MoneyS = 0;
    // The mask of the amounts of additional costs.
    QString fmtPrnDZ;

protected:
    // A printer of another printed kind on the same five columns.
    prSmetaBase(TPrLayout &layout, int printKind);

    // The title before the estimate's number, and the line under it naming
    // the kind of costs.
    virtual QString TitleCaption() const;
    virtual QString KindCaption() const;
    // A blank row under the customer closes the title block.
    virtual bool RowAfterCustomer() const { return true; }
    // A closing row of a list: the label in column 2, the amount across
    // columns 4 and 5, rules at C0, C1, C3 and C5 (at every boundary with
    // allRules) and under the row; the page broken first when it does not
    // fit.
    void PrintTotalRow(const QString &label, const QString &amount, bool allRules = false);

private:
    // A cell of a block printed under a rate line: the column (0-based), the
    // text wrapped to WrapCx in MeasureFont and drawn in Font from the
    // column's left boundary + Left to its right boundary - Right.
    struct TContCell {
        size_t Col;
        QString Text;
        int Font;
        int MeasureFont;
        uint16_t Format;
        int32_t Left;
        int32_t Right;
        int32_t WrapCx;
    };
    // A block of rows of rowHeight drawn from the continuation point contY
    // (device pixels), with rules at every boundary over it. When it does
    // not fit, the table is closed with a rule and the page broken first;
    // the block then starts 1 mm below the column numbers. contY moves
    // below the block, StartY at least there.
    void ContBlock(const std::vector<TContCell> &cells, int32_t rowHeight, int32_t &contY);
    // The amount in the mask of the lines, in thousands when asked.
    QString Amount(double value) const;
    // One row of the kinds-of-works summary: the text over columns 2 and 3,
    // the percentage in column 4, the amount in column 5.
    void VidRabotRow(const QString &name, const QString &percent, const QString &amount);
    // One additional-cost row: the name in column 2, the basis in column 3,
    // the formula in column 4 when printed, the amount in column 5.
    void PrintDopZatRow(const TDopZatrati &dz, const QString &name, const QString &basis, int32_t gap,
                        int32_t textShift);
    // The estimating method of the project: 0 or 1.
    int Method() const;
};
