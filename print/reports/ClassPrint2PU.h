#pragma once
// The base of the form 2-П model by ДБН rules: five table-header captions
// of its own on top of the data provider, and the calculation lines of the
// estimate one row per line. Never made by itself.

#include "UClassPrintFR.h"

class TClassPrint2PU : public TClassPrintFR {
public:
    using TClassPrintFR::TClassPrintFR;

    const TPublishedTable &Published() const override;

    virtual QString GetHaracterStr() { return QString(); }
    virtual QString GetRascStr() { return QString(); }
    virtual QString GetRashetStr() { return QString(); }
    virtual QString GetCostStr() { return QString(); }
    virtual QString GetNppStr() { return QString(); }

    // Every calculation line of the estimate, in order.
    int GetRaschCount() override;
    QString GetRaschName() override;
    QString GetRaschRashet() override;
    QString GetRaschValue() override;
    QString GetVidRabotAllKt100() override;
    QString GetVidRabotName1() override;
    QString GetProjectNameTitle() override;

protected:
    static const TPublishedTable &ClassPrint2PUTable();
    // The amount mask of the project's decimals, zero printed as 0.
    QString FixedMask() const;
};
