#pragma once
// The automation estimate (design works for automation systems of
// technological processes, document kind 4).
//
// TSmetaASUTP holds the three price tables of the automation-system rates:
// 0 terms of reference, 1 system-wide solutions and the four kinds of
// support, 2 technical support. The user chooses the tables the estimate
// includes (IsCalc of a table) and scores their factors; the estimate sums
// the chosen tables, then applies its additional costs.

#include "PropJSONU.h"
#include "UClassRascenkaASUTP.h"
#include "UClassSmetaDocument.h"

#include <QString>

#include <cstdint>
#include <memory>

class TSmetaASUTP : public TSmetaDocument {
public:
    // TypeSmeta 4, design works (the tables keep vzNone until SetVidZatrat),
    // three empty tables, calculated.
    explicit TSmetaASUTP(TCollSmetaDocument *project);
    ~TSmetaASUTP() override;

    // The kind of costs of that Russian or Ukrainian name (vzNone for an
    // unknown name).
    void set_Vidzatrat(const QString &value) override;
    QString get_Vidzatrat() override;
    // The kind of costs of the estimate and of its tables.
    void SetVidZatrat(TVidZatrat kind);
    TVidZatrat GetVidzatratKind() const override { return FVidzatrat; }
    double GetBal() const { return FBal; }
    // FBal as "#0.######".
    QString GetBalSt() const;

    // The contract-price coefficient of design works times FSumZP.
    double GetSummaBezNDSWithKoeffDC() override;
    double getSumBezNdsSmetaKind(TVidZatratSet kinds) override;
    double getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet excluded) override;
    bool GetIsCalculate() override;
    void SetIsCalculate(bool value) override;
    void SetDigCount(uint8_t digits) override;
    TPrintDoc *getCurrentPrintOpt() override;

    bool GetCanShowByNum(int num) override;
    bool GetCanEditByNum(int num) override;
    bool GetPropByNum(int num, QString &name, QString &value) override;
    // Marks the properties changed whatever the number.
    QString SetPropByNum(int num, const QString &value) override;

    // The chosen tables, then the additional costs; the table given is not
    // used. A deleted or switched-off estimate calculates to zero.
    void CalcDocument(Parametr &prm) override;
    // Koeff follows the parent list (unless it is Koeff), then each table
    // follows Koeff; true when any step changed something.
    bool AssignKoefFromPar(const TCollKoefficent *list, int variant) override;
    // Only a coefficient of Koeff: from the tables, then from Koeff.
    void DeleteKoef(const QString &guid) override;

    // Tags 1-7, the end mark.
    void SaveToStream(TStream &stream) const override;
    // The tags as they come; a store without a version takes the
    // construction name as its name (DocVer 1).
    void LoadFromStream(TStream &stream) override;
    // Tags 1-3 the tables; the progress hears "@" and the count of parts.
    void SaveToStreamRasc(TStream &stream, const TStreamProgress &progress) override;
    // Appends the stored parts to the tables.
    void LoadFromStreamRasc(TStream &stream, const TStreamProgress &progress) override;
    // Tag 1 the properties, 2 the tables, 3 PrintOpt.
    void SaveToStreamArchiv(TStream &stream, const TStreamProgress &progress) override;
    void LoadFromStreamArchiv(TStream &stream, const TStreamProgress &progress = {}) override;
    // FSummaBezNds less the tables with the contract-price coefficient,
    // whatever the set.
    double GetSummaDopzatrati(TVidZatratSet) override { return GetSummaDopzatratiSmeta(); }
    double GetSummaDopzatratiSmeta() override;

    TVidZatrat FVidzatrat = vzProj;
    double FBal = 0;
    std::unique_ptr<TPropJSON> FPropJson;
    std::unique_ptr<TCollRascenkaASUTP> Table1;
    std::unique_ptr<TCollRascenkaASUTP> Table2;
    std::unique_ptr<TCollRascenkaASUTP> Table3;
    double SumZpWithKoeffDC = 0; // reset by every calculation; the printers' to use

private:
    TCollRascenkaASUTP *Tables(int i) const;
};
