#pragma once
// The labour estimate (form 3-П, document kind 1).
//
// TSmetaDocumentManual holds manual lines (each a piece of work priced by
// the wages of its executors) in place of rates. The whole estimate belongs
// to one kind of costs; its cost is the executors' wage total, and its
// additional costs are formula lines over the wages it publishes
// ("BASIC_SALARY" under labour contracts, "ЗП_ГРАЖД" under civil-law
// contracts). The calculation type of form 3-П (FTypeCalc3P) chooses how
// an executor's wage is formed and which default additional costs the
// estimate gets. The same estimate serves the inspection of buildings by
// labour: under the inspection kinds of costs the executors apply the
// man-day coefficient of inspection, which the estimate adds to its
// coefficients from the normative database.

#include "PropJSONU.h"
#include "UClassRascenkaManual.h"
#include "UClassSmetaDocument.h"

#include <QString>

#include <cstdint>
#include <memory>

// The names of the calculation types of form 3-П (0-3) in the language (1
// Ukrainian, else Russian); empty outside 0-3.
QString TypeCalc3PName(int type, int lang);
// The type of that Russian or Ukrainian name; -1 for another text.
int TypeCalc3PByName(const QString &name);

class TSmetaDocumentManual : public TSmetaDocumentHeaded {
public:
    // TypeSmeta 1, calculation type 0 with its default additional costs for
    // the project's method, calculated.
    explicit TSmetaDocumentManual(TCollSmetaDocument *project);
    ~TSmetaDocumentManual() override;

    // The kind of costs of that name (SetVidZatrat).
    void set_Vidzatrat(const QString &value) override;
    QString get_Vidzatrat() override;

    // --- Sums.
    double getSumBezNdsSmetaKind(TVidZatratSet kinds) override;
    double getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet excluded) override;
    double GetSums(TVidZatrat kind) override { return kind < VidZatratCount ? FSums[kind] : 0; }
    // The additional costs, whatever the set.
    double GetSummaDopzatrati(TVidZatratSet) override { return GetSummaDopzatratiWithoutVidZatrat(); }
    // FSummaBezNds less the lines with the contract-price coefficient.
    double GetSummaDopzatratiWithoutVidZatrat();
    // Under ДБН the wage with the additional costs, under the other methods
    // the wage alone; 0 for an unknown method.
    double getSumZPForDbnDstu() override;
    TVidZatrat GetVidzatratKind() const override { return FVidzatrat; }
    int GetTypeCalc3P() const override { return FTypeCalc3P; }

    // --- Calculate flag ("IsCalculate" of the property bag).
    bool GetIsCalculate() override;
    // Switched off only while no manual line is itself calculated.
    void SetIsCalculate(bool value) override;
    void SetIsCalculateToDown(bool value) override;

    void SetStadSmeta(int code) override;
    void SetDigCount(uint8_t digits) override;
    TPrintDoc *getCurrentPrintOpt() override;

    // --- The property grid.
    bool GetCanShowByNum(int num) override;
    bool GetCanEditByNum(int num) override;
    bool GetPropByNum(int num, QString &name, QString &value) override;
    // Marks the properties changed whatever the number.
    QString SetPropByNum(int num, const QString &value) override;

    // --- Calculation.
    // The base variables and the wages by kind of contract.
    void GetParamsFromDoc(Parametr &prm) override;
    // The lines, the wages by contract and the additional costs over a
    // fresh table that also holds the caller's variables. A deleted or
    // switched-off estimate calculates to zero.
    void CalcDocument(Parametr &prm) override;

    // --- Kind of costs, calculation type, additional costs.
    void SetVidZatrat(TVidZatrat kind);
    // Replaces the additional costs by the default set of the type.
    void set_TypeCalc3P(int32_t type);
    // The default additional costs of the calculation type and the
    // project's method; the user's lines are lost.
    void UpdateRasch();

    // --- The man-day coefficient of inspection.
    // Adds it from the normative database when Koeff lacks it; true when
    // added. A coefficient the database cannot give is left out (logged).
    bool AddKoefAutomatic();
    // "1.00" without it, else its value as "#0.00###".
    QString GetKoef27Str();
    // Its value, when the text is a number and Koeff holds it.
    void SetKoef27Str(const QString &text);

    // --- Inspection figures (the kind of inspection lives in the lines).
    TVidInspection GetVidInspection() const { return Rasc->FVidInspection; }
    void SetVidInspection(TVidInspection kind) { Rasc->FVidInspection = kind; }
    // The name of the kind of inspection in the print language; empty for
    // the survey kind, which has no entry in the table of kinds.
    QString GetSumZPOsnPokazStr();
    // Manual lines take no man-day cost: nothing.
    void SetSumZPOsnPokaz(double) {}
    void SetSumZPOsnPokazStr(const QString &) {}

    // --- Storage.
    // Tags 1-9 and 11 (no 10), the end mark.
    void SaveToStream(TStream &stream) const override;
    // The tags as they come, then the version steps up to DocVer 2; the
    // additional costs stay as stored.
    void LoadFromStream(TStream &stream) override;
    // Tag 1: the lines' list stream.
    void SaveToStreamRasc(TStream &stream, const TStreamProgress &progress) override;
    void LoadFromStreamRasc(TStream &stream, const TStreamProgress &progress) override;
    // Tag 1 the properties, 2 the lines, 3 PrintOpt.
    void SaveToStreamArchiv(TStream &stream, const TStreamProgress &progress) override;
    void LoadFromStreamArchiv(TStream &stream, const TStreamProgress &progress = {}) override;
    void Clear() override;

    // --- Fields.
    double FSums[VidZatratCount] = {};
    TVidZatrat FVidzatrat = vzNone;
    int32_t FTypeCalc3P = 0;
    int32_t FStadSmetaRead = 0; // the stage as read, before SetStadSmeta
    std::unique_ptr<TPropJSON> FPropJson;
    double SumZpTrudDog = 0;
    double SUmZpCivilDog = 0;
    int32_t DogovorType = 0; // 1 a civil-law contract, else a labour contract
    std::unique_ptr<TCollRascenkaManual> Rasc;
};
