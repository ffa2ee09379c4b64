#pragma once
// The estimate by price collections (form 2-П, document kind 0).
//
// TSmetaDocumentBase owns the rate lines of the estimate (Rasc), its
// corrections and kinds of works, and calculates the lines with the
// estimate's coefficients and analytic variables, then its additional
// costs. It answers the project's questions about sums per kind of costs,
// per type of survey and per kind of estimate (design, geological or
// geodetic works: FSmetaKind), and keeps the wages its inspection lines use:
// the cost of one man-day of the main indicator, the minimum wage and the
// survey man-day cost.
//
// Its properties are one tagged stream (SaveToStream), its lines another
// (SaveToStreamRasc, which the project stores enciphered), and the archive
// form holds both with the coefficients and the print options. A stored
// estimate is brought up to the current format version (DocVer 3) when it
// is read.

#include "PropJSONU.h"
#include "UClassCollRascenkaParent.h"
#include "UClassSmetaDocument.h"
#include "UInterfaceCollRasc.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class TCollPopravka;
class TCollVidRabotList;

// The survey kinds (FSmetaKind) of the estimates by price collections that
// a set of kinds of costs names: tested in order, a set within the design
// group (designGroup: the design kinds, with or without the inspection
// kinds) names kind 0, within survey only 1, within geodetic 2, within all
// survey 1 and 2. False when the set lies within none of them.
struct TSmetaKindPair {
    int k1 = -1;
    int k2 = -1;
    bool Holds(int kind) const { return kind >= 0 && (kind == k1 || kind == k2); }
};
bool SmetaKindsOfSet(TVidZatratSet kinds, TVidZatratSet designGroup, TSmetaKindPair &pair);

// The kinds of an estimate by price collections.
enum TSmetaKind : int32_t {
    skProj = 0,   // design works ("Проектные")
    skGeol = 1,   // geological survey ("Геологические")
    skGeodez = 2, // geodetic survey ("Геодезические")
};

class TSmetaDocumentBase : public TSmetaDocumentHeaded, public ICollRasc {
public:
    // The estimate's construction, kind 0 of design works, the lines, the
    // corrections, the kinds of works and the property bag; the man-day
    // cost of the project's method (515 for method 2, 513 for 3, 1350 for
    // 4, 1780 for 5, 355 otherwise), the minimum wage 8647 and the survey
    // man-day cost 2080.
    explicit TSmetaDocumentBase(TCollSmetaDocument *project);
    ~TSmetaDocumentBase() override;

    // --- Kind of estimate.
    virtual void SetSmetaKind(int32_t kind) { FSmetaKind = kind; }
    int32_t GetSmetaKind() const override { return FSmetaKind; }
    TDCSmetaClass GetDCSmetaClass() const override { return TDCSmetaClass::Base; }
    // A top-level line from a price collection of family 9 or 17.
    bool GetHaveRascSOU() override;
    // The heading text of the kind of works in the language (0 Russian, 1
    // Ukrainian; empty for another): design, survey, or both when the
    // top-level lines hold design and survey kinds of costs.
    QString GetSmetaVidZatratPrint(int lang);

    // --- Settings passed to the lines.
    void set_DigCountKoef(uint8_t value) override;
    void set_IsDigCountKoef(bool value) override;
    void SetStadSmeta(int code) override;
    void SetDigCount(uint8_t digits) override;
    void SetUnitCalc(uint8_t unit) override;
    TPrintDoc *getCurrentPrintOpt() override;

    // --- Sums.
    double GetSums(TVidZatrat kind) override { return Rasc->GetSums(kind); }
    double GetSumsRub(TVidZatrat kind) override { return Rasc->GetSumsRub(kind); }
    double GetSumsIzsk(int type) override;
    double GetSumsRubIzsk(int type) override;
    double GetSumsIzsk_Avto(int type) override;
    double GetSumsRubIzsk_Avto(int type) override;
    double getSummaRub() override { return Rasc->getSummaRub(); }
    // The lines of the estimate's own coefficients, each as the first line
    // that carries it lists it.
    QString GetCommonKoef(int lang) override;
    // The sum without VAT when the set names this estimate's kind.
    double getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet excluded) override;
    // The lines before the additional costs (with the additional costs
    // under ДБН) when the set names this estimate's kind.
    double getSumBezNdsSmetaKind(TVidZatratSet kinds) override;
    // The survey accruals of the last calculation under the ДСТУ methods.
    double getSummaIziskDopzatrati(TVidZatratSet kinds) override;
    double GetSummaDopzatrati(TVidZatratSet kinds) override;
    // The additional costs: the sum without VAT less the lines with the
    // contract-price coefficient (and, under the ДСТУ methods, less the
    // survey accruals).
    double GetSummaDopzatratiSmeta() override;
    // A copy of one regional-allowance group of the last calculation.
    TSumsRegion GetSumsIziskRegion(int k) const;

    // --- Calculate flag (kept in the property bag as "IsCalculate").
    bool GetIsCalculate() override;
    // Switched off only while no top-level line is itself calculated.
    void SetIsCalculate(bool value) override;
    // Every top-level line; the estimate's own flag stays.
    void SetIsCalculateToDown(bool value) override;

    // --- Wages of the inspection lines.
    double GetSumZPOsnPokaz() const { return Rasc->FSumZPOsnPokaz; }
    void SetSumZPOsnPokaz(double value) { Rasc->SetSumZPOsnPokaz(value); }
    // "#,##0.00#" and the kind of inspection in the print language in
    // parentheses (the number alone for the survey kind, which has no
    // name).
    QString GetSumZPOsnPokazStr();
    // Stored only when the text is a number.
    void SetSumZPOsnPokazStr(const QString &text);
    double GetSumZPOsnPokazIzysk() const { return Rasc->FSumZPOsnPokazIzysk; }
    // Into the lines and the property bag ("SumZPOsnPokazIzysk").
    void SetSumZPOsnPokazIzysk(double value);
    double GetMinZP() const { return Rasc->FMinZP; }
    void SetMinZP(double value) { Rasc->SetMinZP(value); }
    QString GetMinZPStr() const;
    void SetMinZPStr(const QString &text);
    TVidInspection GetVidInspection() const { return Rasc->FVidInspection; }
    void SetVidInspection(TVidInspection value) { Rasc->FVidInspection = value; }
    // The man-day cost of the method the project changes to: 1350 becomes
    // 513 for variant 3, 513 becomes 1350 for 4, 1350 becomes 1780 for 5.
    void UpdateSumZPOsnPokaz(int variant) override;

    // --- The property grid.
    bool GetCanShowByNum(int num) override;
    bool GetCanEditByNum(int num) override;
    bool GetPropByNum(int num, QString &name, QString &value) override;
    // Marks the properties changed whatever the number.
    QString SetPropByNum(int num, const QString &value) override;

    // --- Calculation.
    // The base variables, "ДОГ_КОЭФ" and the three regional sums.
    void GetParamsFromDoc(Parametr &prm) override;
    // Calculates the lines and the additional costs on the estimate's own
    // table (gprm); the table given is not used. A deleted or switched-off
    // estimate calculates to zero.
    void CalcDocument(Parametr &prm) override;

    // --- Coefficients.
    bool AssignKoefFromPar(const TCollKoefficent *list, int variant) override;
    void DeleteKoef(const QString &guid) override;
    bool AssignKoefProcFromPar(const TCollKoefProc *list, int variant) override;
    void DeleteKoefProc(int procId, const QString &guid) override;
    void SetProcentState(int id, int state) override;

    // --- Storage.
    // The properties: tags 1-15 and the end mark.
    void SaveToStream(TStream &stream) const override;
    // The tags as they come (unknown ones skipped), then the version steps
    // up to DocVer 3.
    void LoadFromStream(TStream &stream) override;
    // Tag 1: the lines' list stream.
    void SaveToStreamRasc(TStream &stream, const TStreamProgress &progress) override;
    void LoadFromStreamRasc(TStream &stream, const TStreamProgress &progress) override;
    // Tag 1 the properties, 2 the lines, 3 Koeff, 4 PrintOpt.
    void SaveToStreamArchiv(TStream &stream, const TStreamProgress &progress) override;
    // The act's organisations belong to another database: ids -1.
    void LoadFromStreamArchiv(TStream &stream, const TStreamProgress &progress = {}) override;
    void Clear() override;

    // --- ICollRasc.
    int Count_() override { return Rasc->Count(); }
    ISmetaBasePosition *get_rasc(int index) override;

    // --- Fields.
    int32_t FSmetaKind = skProj;
    std::array<TSumsRegion, SumsRegionCount> FSumsIziskRegion;
    std::unique_ptr<TPropJSON> FPropJson;
    std::unique_ptr<TCollRascenkaParent> Rasc;
    std::unique_ptr<TCollPopravka> Poprav;
    std::unique_ptr<TCollVidRabotList> VidRab;
    double SummaIziskDopzatrati = 0;
    bool IsRoundBasis = true;

private:
    // The estimate answers for the kinds of estimate of the pair.
    bool KindFits(const TSmetaKindPair &pair) const { return pair.Holds(FSmetaKind); }
};
