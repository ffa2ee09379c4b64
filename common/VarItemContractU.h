#pragma once
// The contract-document variable: a plain formula variable with an
// identity, a place in a table and an index period; the variables of the
// cost-change indices of the expertise and construction-cost estimates.

#include "ClassCalculatorU.h"
#include "VarItemDCU.h"

class TVarItemContract : public TVarItem {
public:
    // A plain variable whose type follows its name.
    explicit TVarItemContract(ICollCalculator *parent = nullptr);

    QString GetFormulaForPrint() const { return GetScript(); }

    // Property 1: the plain variable's record; property 2: identity and
    // layout (ChildCount is written, not read back); property 3: the index
    // period; property 4: IsFact.
    void SaveToStream(TStream &stream) const override;
    void LoadFromStream(TStream &stream) override;

    int FIndx = 0;
    QString Guid;
    QString GuidParent;
    int ChildCount = 0;
    TKindVarItem Kind = kvConst;
    QString Size;
    bool Visible = true;
    bool IsFact = false;
    QString IndxBegYear;
    int IndxBegMonth = 0;
    QString IndxEndYear;
    int IndxEndMonth = 0;
};

// The item factory of the cost-change-index lists.
std::unique_ptr<IVarItem> VarItemContractCreate(ICollCalculator *parent, int key);
