#pragma once
// The printer of an estimate of design works for automation systems of
// technological processes: the title block of form 2-П, a five-column
// table with one row per price table that has parts, the subtotal, the
// contract-price coefficient, the additional costs, the total in figures
// and words and the signatures. With the contract-price print option the
// same sheet is the contract price.

#include "prSmetaBase.h"

class TCollRascenkaASUTP;

class prSmetaASUTP : public prSmetaBase {
public:
    explicit prSmetaASUTP(TPrLayout &layout);

    // Both masks with the project's decimals, the columns and the
    // signature layout.
    void Prepare() override;
    // The five columns of a table D page units wide, unclamped; C5 = D.
    void SetTableColumns(int32_t D);
    QStringList HeaderTexts() const override;

    // The price tables, the coefficient block, the additional costs.
    void PrintBody() override;
    // One row per price table with parts, then the subtotal.
    void PrintData();
    // The contract-price coefficient and the total with it, when the
    // coefficient is not 1.
    void PrintKoeffDC();
    void PrintDopZat();
    void PrintTotal() override;

protected:
    QString TitleCaption() const override;
    QString KindCaption() const override;
    bool RowAfterCustomer() const override { return false; }

private:
    void PrintTableRow(int num, TCollRascenkaASUTP &table);
};
