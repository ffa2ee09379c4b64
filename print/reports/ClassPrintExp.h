#pragma once
// The report model of the calculation of the cost of a state expertise:
// the legal basis, the contract, the initial data, the boundaries of the
// calculation base and of the expertise cost with the interpolated
// indicator, the cost formula with its coefficients, the cost-change index
// and, for one kind of expertise, a second calculation printed beside the
// main one. The estimate computes everything; the model only chooses which
// of the estimate's two calculations its getters report, and composes the
// texts. Template report\08.rep reads it.
//
// The choice of calculation is the estimate's TypeRaschetExpertiza: the
// getters of the main calculation select it, those of the additional one
// select that, so that a template prints each block right after the name
// that selects it. The model puts the estimate's choice back when it is
// freed, so that later prints and exports see the estimate as it was.

#include "UClassPrintFR.h"

#include <QString>

#include <memory>

class TSmetaDocumentExpertiza;

class TClassPrintExp : public TClassPrintFR {
public:
    TClassPrintExp(TCollSmetaDocument *project, TSmetaDocument *smeta, int typePrint = 8);
    ~TClassPrintExp() override;

    const TPublishedTable &Published() const override;

    // --- Overrides.
    QString GetFormaLong() override { return QStringLiteral("Экспертиза"); }
    QString GetFormaShort() override { return QStringLiteral("Экспертиза"); }
    QString SummaSMRGeneral() override;
    QString GetDopZatratName() override;
    QString GetRaschRashet() override;
    QString GetItogoStr() override;
    QString GetVarSmetaShifr() override;
    QString GetNameProjectWork() override;
    QString GetProjectNameTitle() override;
    QString GetNamePodryad() override;
    QString GetTHeadRasNameStr() override;
    QString GetTHeadRashetStr() override;
    QString GetTHeadCostStr() override;
    QString GetTHeadNppStr() override;
    // The main calculation's cost text.
    QString GetRaschetCost() override;
    QString GetCostName() override;
    QString GetKoefStr() override;
    QString GetKoefListName() override;
    QString GetKoefRashetName() override;
    QString GetSummAllName1() override;

    // --- Captions.
    QString DogStr();
    QString FromStr();
    QString ExpertizaWorkStr();
    QString IspStr();
    QString CostSMRStr();
    QString CostOborydStr();
    QString ProcentOborudStr();
    QString CostSMRTotalStr();
    QString BoundarySMRStr();
    QString BoundaryExpertizaStr();
    QString SmetaRashetStr();
    QString PoprKoefStr();
    QString TypeCalcStr();
    QString KoefStadiiStr();
    QString KoefKindStr();
    QString PrimStr();
    QString AllSmetaStr();
    QString IndexAllName();
    QString IndxObosnov();
    QString DBNStr();
    QString RaschetFormula();

    // --- Values of the estimate.
    QString DogNum();
    QString DogDate();
    QString Prim();
    QString CostSmetaStr();
    QString CostSmetaStrAdd();
    QString SmetaSostavStr();
    QString Koef08Str();
    QString Koef08ValueStr();
    QString KoeffPovtorStr();
    QString KoeffPovtorValueStr();
    QString KoefStadiiFullStr();
    QString SummaBezKoeff();
    QString CostNameAdd();
    QString CostItog();
    QString RaschetCostAdd();
    QString IsxodnieDannie();
    QString IsAddRashetPrint();
    QString IndxName();
    QString IndxValue();
    QString IndxRashet();
    QString IndexAllValue();
    QString IndexAllSum();
    QString IndxVarList();
    QString IsIndexPrint();

protected:
    static const TPublishedTable &ClassPrintExpTable();
    // The expertise estimate; none for another kind.
    TSmetaDocumentExpertiza *Expertiza() const;
    // Makes the main (0) or the additional (1) calculation the estimate's
    // current one.
    void Select(int calculation);
    // The cost text of the current calculation.
    QString CostText();

private:
    // The estimate's choice when the model was made.
    int FSavedTypeRaschet = 0;
};

// A new model of the expertise estimate; the caller owns it.
std::unique_ptr<TClassPrintExp> CreateClassPrintExp(TSmetaDocument *CDoc);
