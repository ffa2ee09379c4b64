#pragma once
// The report model of an estimate from construction cost of a ДБН project
// (method 0) on form 2-П: the object's complexity category and the
// calculation of the cost of design works from the construction cost, the
// cost indicator, the coefficients, the design stages, the kinds of
// design works, the estimate's calculation lines, the project's additional
// costs and the signatures, each as a text the template places. It prints
// with the estimate's print options of kind 3.

#include "ClassPrint2PU.h"

#include <functional>

class TSmetaStadii;

class TClassPrint2PDBN : public TClassPrint2PU {
public:
    TClassPrint2PDBN(TCollSmetaDocument *project, TSmetaDocument *smeta);

    bool GetIsPrintVidRabotSmeta() override;

    // --- Title block.
    QString GetVarSmetaShifr() override;
    QString GetNameSmeta() override;
    QString GetProjPrilog() override;
    QString GetNameProjectWork() override;
    QString GetFactoryStr() override;
    QString GetProjectOrgStr() override;
    QString GetZakazchikOrgStr() override;
    QString GetNamePodryad() override;
    QString GetNameZakazchik() override;

    // --- Table headers.
    QString GetHaracterStr() override;
    QString GetRascStr() override;
    QString GetRashetStr() override;
    QString GetCostStr() override;
    QString GetNppStr() override;

    // --- Cost calculation.
    QString GetRascName() override;
    QString GetCostPokazStr() override;
    QString GetCostName() override;
    QString GetKoefStr() override;
    QString GetKoefListName() override;
    QString GetKoefRashetName() override;
    QString GetKoefCostName() override;
    QString K1_2Str() override;
    QString RashetSMRItog() override;

    // --- Design stages.
    QString GetStadiiStr() override;
    QString GetStadiiName() override;
    QString GetStadiiValue() override;
    QString GetStadiiCalc() override;
    QString GetStadiiTableName() override;
    QString GetStadiiAllName() override;
    QString GetStadiiAllValue() override;
    QString GetStadiiAllSum() override;

    // --- Kinds of design works.
    QString GetVidRabotStr() override;
    QString GetVidRabotName() override { return GetVidRabotName1(); }
    QString GetVidRabotValue() override;
    QString GetVidRabotSum() override;
    QString GetVidRabotAllName() override;
    QString GetVidRabotAllRashet() override;
    QString GetVidRabotAllSum() override;

    // --- The project's additional costs, every line in order.
    int GetDopZatratCount() override;
    QString GetDopZatratName() override;
    QString GetDopZatratRashet() override;
    QString GetDopZatratValue() override;
    QString GetSummAllName() override;

private:
    int ProjectType() const;
    // The marked stages of the active set, in order.
    QStringList StageTexts(const std::function<QString(const TSmetaStadii &)> &text) const;
    // For each enabled kind of works of an estimate from construction cost.
    QString KindTexts(const std::function<QString(TProcentRasc &)> &text) const;
};

// The model of the estimate, not bound to a report window.
std::unique_ptr<TClassPrint2PDBN> CreateClassPrint2PDBN(TSmetaDocument *smeta);
