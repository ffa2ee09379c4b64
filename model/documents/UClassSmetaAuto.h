#pragma once
// The road-safety audit estimate (document kind 7).
//
// TSmetaDocumentAuto has no lines: the audit cost is a percentage of the
// cost of the design works (read from a table by the design cost with
// linear interpolation) held between a lower and an upper bound. The
// calculation is a small list of named formula variables run by the script
// calculator; the percentage comes from the script function "РАСЧЕТК",
// which the estimate registers with the interpreter for the time of its own
// run. The estimate's additional costs are evaluated on top.
//
// The texts of the percentage found (the bounds and percentages of the
// interval, the interpolation, the result's expression) belong to the
// estimate (its TRaschetAuto record): two audit estimates of a project keep
// and print their own, whichever was calculated last.

#include "PropJSONU.h"
#include "UClassSmetaDocument.h"
#include "VarItemDCU.h"

#include <QString>

#include <memory>

// The figures of the last percentage found for an audit estimate.
struct TRaschetAuto {
    double CostSmrTotal = 0; // the design cost given to РАСЧЕТК, UAH
    QString RaschetK;        // the interpolation written out
    QString BoundaryStr;     // the bounds of the table interval
    QString ValueStr;        // the percentages of the interval
    double Procent = 0;      // the percentage found
    QString RashetExpValue;  // the expression of the result with its values
};

// The audit percentage of the design cost x (UAH): filled into the record;
// the result is the percentage, 0 when the cost in thousands rounds to 0.
double RaschetKev(double x, TRaschetAuto &record);

// A variable of the audit calculation: a contract-price variable of type
// "Extended" unrounded (254) until the table says otherwise.
class TVarItemExpert : public TVarItemDC {
public:
    explicit TVarItemExpert(ICollCalculator *parent);
};
// The item factory of the audit list: a new TVarItemExpert.
std::unique_ptr<IVarItem> VarItemExpertCreate(ICollCalculator *parent, int key);

// The script function "РАСЧЕТК(x : Double) : Double" of the formula
// language. Registered only while an audit estimate runs its list; a call
// writes its figures into the record of that estimate.
class TFunctionsModuleAuto : public TfsRTTIModule {
public:
    explicit TFunctionsModuleAuto(TfsScript &script);
    // The module class, for the interpreter's list of modules.
    static std::unique_ptr<TfsRTTIModule> Create(TfsScript &script);
    // "РАСЧЕТК" (any case) answers RaschetKev; other names go unanswered.
    TfsValue CallMethod(const QString &name, TfsArgs args);
};

class TSmetaDocumentAuto : public TSmetaDocument {
public:
    // TypeSmeta 7, stage 3, the audit variables.
    explicit TSmetaDocumentAuto(TCollSmetaDocument *project);
    ~TSmetaDocumentAuto() override;

    void set_NameZakaz(const QString &value) override;
    QString get_NameZakaz() override { return NameZakaz; }
    // The audit counts under the kind of costs vzNone.
    double getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet excluded) override;
    bool GetIsCalculate() override;
    void SetIsCalculate(bool value) override;
    void SetIncludeIn1P(int value) override;
    int GetIncludeIn1P() override;
    TPrintDoc *getCurrentPrintOpt() override;

    bool GetCanShowByNum(int num) override;
    bool GetCanEditByNum(int num) override { return num == 22; }
    bool GetPropByNum(int num, QString &name, QString &value) override;
    // Marks the properties changed whatever the number.
    QString SetPropByNum(int num, const QString &value) override;

    // Runs the audit variables with "РАСЧЕТК" registered, then the
    // additional costs on the estimate's own table; the table given is not
    // used. Errors of the run leave the variables as they were.
    void CalcDocument(Parametr &prm) override;

    // Tag 1, the end mark.
    void SaveToStream(TStream &stream) const override;
    void LoadFromStream(TStream &stream) override;
    // Tag 1 the properties, 2 Koeff, 3 PrintOpt.
    void SaveToStreamArchiv(TStream &stream, const TStreamProgress &progress) override;
    void LoadFromStreamArchiv(TStream &stream, const TStreamProgress &progress = {}) override;

    // The keys of the property bag.
    QString GetSmetaSelectListGuid();
    void SetSmetaSelectListGuid(const QString &value);
    int GetIdPodryad();
    void SetIdPodryad(int id);
    // "Да"/"Нет" ("Так"/"Ні") in the print language.
    QString GetIncludeIn1PStr();
    void SetIncludeIn1PStr(const QString &text);

    // The figures of this estimate's last calculation.
    const TRaschetAuto &Raschet() const { return FRaschet; }
    QString GetBoundaryStr() const { return FRaschet.BoundaryStr; }
    QString GetValueStr() const { return FRaschet.ValueStr; }
    QString GetRaschetK() const { return FRaschet.RaschetK; }
    QString GetRashetExpValue() const { return FRaschet.RashetExpValue; }
    // Procent as "0.####".
    QString GetProcent() const;
    // The design cost as "0.####".
    QString get_SummaSMR() override;
    // The note on the bound applied, in the print language; empty when
    // none was or the list has no "НТ1".
    QString getMinSumm();

    // Fills the list with the audit variables.
    static void dzIziskLiveInit(TCollCalculatorDCPokaz &list);

    std::unique_ptr<TPropJSON> FPropJson;
    std::unique_ptr<TCollCalculatorDCPokaz> dzIziskLive;

private:
    TRaschetAuto FRaschet;
};
