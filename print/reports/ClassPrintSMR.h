#pragma once
// The report model of an estimate from construction cost: the calculation
// base (construction and equipment cost, or an area times a cost per unit),
// the category, the cost indicator, the coefficients, the kinds of design
// works, the design stages (as multi-line columns and as the rows of its own
// dataset "udStadii"), the cost-change index and the additional costs.
// Templates report\03.rep and report\03_01.rep read it.

#include "UClassPrintFR.h"

#include <QString>

#include <memory>
#include <vector>

class TSmetaDocumentSMRCommon;
class TSmetaStadii;

class TClassPrintSMR : public TClassPrintFR {
public:
    // Fills the stage rows at once from the estimate's active stage set.
    TClassPrintSMR(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint = 3);
    ~TClassPrintSMR() override;

    const TPublishedTable &Published() const override;

    // --- Overrides.
    bool GetIsPrintVidRabotSmeta() override;
    // The base's datasets, then "udStadii" in the host's report.
    void SetReportForm(TReportHost *host) override;
    QString GetFormaLong() override { return QStringLiteral("СМР"); }
    QString GetFormaShort() override { return QStringLiteral("СМР"); }
    // Raises std::bad_cast for an estimate of another kind.
    bool GetbSMRKoef91() override;
    QString SMRFormula() override;
    QString SummaSMR() override;
    QString SummaSMRGeneral() override;
    QString SummaOborud() override;
    QString ProcentOborud() override;
    QString SummaSMRItog() override;
    QString RashetSMRItog() override;
    QString K1_2Str() override;
    QString GetDopZatratRashet() override;
    QString GetRaschName() override;
    QString GetRaschRashet() override;
    QString GetVidRabotAllKt100() override;
    QString GetRascName() override;
    QString GetRaschetCost() override;
    QString GetKoefListName() override;
    QString GetKoefRashetName() override;
    QString GetStadiiName() override;
    QString GetStadiiValue() override;
    QString GetStadiiCalc() override;
    QString GetStadiiAllName() override;
    QString GetStadiiAllValue() override;
    QString GetVidRabotName() override { return QString(); }
    QString GetVidRabotName1() override;
    QString GetVidRabotValue() override;
    QString GetVidRabotSum() override;
    QString GetVidRabotAllName() override;
    QString GetVidRabotAllRashet() override;
    QString GetVidRabotAllSum() override;
    QString GetSummAllName2() override;
    QString GetudVidRabotStr1(const QString &obosnov = QString()) override;

    // --- Captions of the table.
    virtual QString GetHaracterStr();
    virtual QString GetRascStr();
    virtual QString GetRashetStr();
    virtual QString GetCostStr();
    virtual QString GetNppStr();

    // --- Own values.
    QString GetProjectName();
    // The equipment-share piece of the calculation detail.
    QString RaschetOborudStrText();
    // The calculation detail with the line break given; empty for an
    // estimate of another kind.
    QString GetSMRDetail(const QString &lb);
    QString GetUdStadiiName();
    QString GetUdStadiiValue();
    QString GetUdStadiiCalc();
    QString GetUdStadiiCalcIndex();
    QString GetIndexAllName();
    QString GetIndxObosnov();

    // The stage rows and their cursor.
    int StadiiCount() const { return int(FStadiiList.size()); }
    int udStadiiRecNo = -1;
    TUserDataSet *StadiiDataSet() const { return FudStadii.get(); }

protected:
    static const TPublishedTable &ClassPrintSMRTable();
    // The estimate from construction cost; none for another kind.
    TSmetaDocumentSMR *Smr() const;
    // The included stages of the active set, in order.
    std::vector<TSmetaStadii *> CalcStages() const;

private:
    void FillStadii();
    void RemoveStadiiDataSet();
    TSmetaStadii *CurStadii() const;

    std::vector<TSmetaStadii *> FStadiiList;
    std::unique_ptr<TUserDataSet> FudStadii;
};

// A new model of the estimate (sub-type 1 under method 5); the caller owns
// it.
std::unique_ptr<TClassPrintSMR> CreateClassPrintSMR(TSmetaDocument *CDoc);

// What the construction-cost and the expertise models print alike of the
// cost-change index of an estimate (its variables KoefChangeCost, its index
// IndexKoef and its contract-price coefficients).
struct TReportIndexTexts {
    // The description of the result variable; empty without one.
    static QString IndxName(TSmetaDocumentSMRCommon &smeta, int lang);
    // The result variable's script, the script with the values put in and
    // its value.
    static QString IndxRashet(TSmetaDocumentSMRCommon &smeta);
    // "name=value (description);\r" for every other variable.
    static QString IndxVarList(TSmetaDocumentSMRCommon &smeta, int lang);
    // "*" under method 5 when the contract-price coefficients act.
    static QString IsIndexPrint(TSmetaDocumentSMRCommon &smeta, int method);
};
