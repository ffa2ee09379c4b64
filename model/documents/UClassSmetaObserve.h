#pragma once
// The inspection estimate (document kind 3).
//
// TSmetaDocumentObserve owns inspection lines, whose results are labour in
// man-hours, and turns the total labour into money with additional-cost
// lines built from a fixed template: by the averaged cost indicator (labour
// times the cost of a man-hour, the contract coefficient, business trips)
// or by actual data (labour times the hourly wage with charges, material
// costs, planned accumulations and deductions). Changing the way of pricing
// rebuilds the additional costs. A stored estimate is brought up to the
// current version of its template lines (DocVer 8) when it is read.

#include "PropJSONU.h"
#include "UClassRascenkaObserve.h"
#include "UClassSmetaDocument.h"

#include <QString>

#include <cstdint>
#include <memory>

class TCollDopZatrati;

class TSmetaDocumentObserve : public TSmetaDocument {
public:
    // TypeSmeta 3, stage 10, design works, by actual data with the
    // template's additional costs for the project's method, calculated.
    explicit TSmetaDocumentObserve(TCollSmetaDocument *project);
    ~TSmetaDocumentObserve() override;

    void set_Num(const QString &value) override;

    double get_SummaBezNds() override { return FSummaBezNds; }
    double getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet excluded) override;
    // The business-trip costs of the last calculation, whatever the set.
    double GetSummaDopzatrati(TVidZatratSet) override { return FSumDopZatrati; }
    TVidZatrat GetVidzatratKind() const override { return FVidZatrat; }
    bool GetIsPokazStoimost() const override { return FIsPokazStoimost; }
    double GetTrud() const override { return FTrud; }

    bool GetIsCalculate() override;
    // Switching off stores 1 all the same while a line is on.
    void SetIsCalculate(bool value) override;
    // Every line takes the flag; the estimate's own stays.
    void SetIsCalculateToDown(bool value) override;
    void SetDigCount(uint8_t digits) override;
    TPrintDoc *getCurrentPrintOpt() override;

    bool GetCanShowByNum(int num) override;
    bool GetCanEditByNum(int num) override;
    bool GetPropByNum(int num, QString &name, QString &value) override;
    // Marks the properties changed whatever the number.
    QString SetPropByNum(int num, const QString &value) override;

    // The cost of a man-hour of the method's variant (3, 4, 5), by the
    // averaged indicator only.
    void UpdateSumZPOsnPokaz(int variant) override;
    // The base variables and "ДОГ_КОЭФ".
    void GetParamsFromDoc(Parametr &prm) override;
    // The lines' labour, then the additional-cost lines on a fresh table;
    // the table given is not used.
    void CalcDocument(Parametr &prm) override;

    // Rebuilds the additional costs for the way of pricing.
    void SetIsPokazStoimost(bool value);
    // Empty names of the lines are taken from the template lines of the
    // same variable.
    void AddRaschName(TCollDopZatrati &list);

    // Tags 1-8, the end mark.
    void SaveToStream(TStream &stream) const override;
    // The tags as they come, then the version steps up to DocVer 8.
    void LoadFromStream(TStream &stream) override;
    void SaveToStreamRasc(TStream &stream, const TStreamProgress &progress) override;
    void LoadFromStreamRasc(TStream &stream, const TStreamProgress &progress) override;
    // Tag 1 the properties, 2 the lines, 3 Koeff, 4 PrintOpt.
    void SaveToStreamArchiv(TStream &stream, const TStreamProgress &progress) override;
    void LoadFromStreamArchiv(TStream &stream, const TStreamProgress &progress = {}) override;
    void Clear() override;

    double FTrud = 0;
    TVidZatrat FVidZatrat = vzProj;
    bool FIsPokazStoimost = false;
    double FSumDopZatrati = 0;
    std::unique_ptr<TPropJSON> FPropJson;
    std::unique_ptr<TCollRascenkaObserve> Rasc;

private:
    // The steps that bring a stored estimate's lines up to DocVer 8.
    void Migrate();
};
