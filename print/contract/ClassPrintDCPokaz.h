#pragma once
// The report model of a contract price by averaged indicators (contract
// type 1): the 3-П families by the cost indicator split into five groups
// of works with their sums per single kind of costs, the calculation
// tables of the ДСТУ view showing the variables of each group's
// calculation (number, description and formula, name, value) under their
// own column heads, and the table of cameral survey works filled.

#include "ClassPrintDogCena.h"

class TClassPrintDCPokaz : public TClassPrintDogCena {
public:
    using TClassPrintDogCena::TClassPrintDogCena;

    int GetR7_KtStGl_Count() override;
    // The variable's name instead of a share.
    QString GetPIGStrN3(const TDogCenaGag &row) override { return row.FV3Str; }
    void FillData3DSTU(TVidZatrat kind, std::vector<TDogCenaGag *> &rows) override;
    QString GetR3_Head1() override;
    QString GetR3_Head2() override;
    QString GetR3_Head3() override;
    QString GetR3_Head4() override;
    void Fill_3P() override;
    void Fill_3PSS(TGroupType family) override;

private:
    QString PokazHead(int index) const;
};
