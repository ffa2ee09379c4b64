#pragma once
// The expertise estimate (document kind 5, printed kind 8).
//
// TSmetaDocumentExpertiza prices the state expertise of a construction
// project. The calculation base is the construction cost with the counted
// part of the equipment (UAH); under methods 0 and 1 a table gives the
// expertise cost itself, under methods 2-5 a table gives a percentage of the
// base, with cells that are not foreseen, an upper bound of the method and a
// lower bound of two person-days. Three multipliers (one of them for a
// repeated expertise) and the estimate's coefficients apply; the result is
// spread over the percentages by kinds of works and carries the estimate's
// additional costs and, where the project asks for it, the estimate's own
// tax lines.

#include "UClassSmetaSMRCommon.h"

#include <QString>

#include <cstdint>
#include <memory>

class TCollDopZatrati;

// One table calculation of the expertise.
class TRaschetExpertiza {
public:
    int32_t NumberTable = 0;
    QString RaschetK;
    QString BoundaryStr;
    QString ValueStr;
    double Procent = 0;
    double FSummaBezNds = 0;
    double FSummaBezKoeff = 0;
    double FSummaBezStad = 0;
};

// The amendment of ДБН Д.1.1-7-2000 behind a table of method 0.
struct ZminaRec {
    int32_t Num;
    QString Date;
};

// One expertise table: boundaries (thousand UAH) and values (thousand UAH
// under methods 0 and 1, percentages under methods 2-5, -1 not foreseen).
struct TExpertizaTable {
    const double *Boundary;
    const double *Value;
    int High; // the highest index
};

// The table of the method and table number; false when the method has no
// table of that number.
bool ExpertizaTableOf(int method, int number, TExpertizaTable &table);
// The upper bound of the expertise cost of a method (UAH); 0 for methods 0
// and 1.
double ExpertizaUpperBound(int method);

class TSmetaDocumentExpertiza : public TSmetaDocumentSMRCommon {
public:
    explicit TSmetaDocumentExpertiza(TCollSmetaDocument *project);
    ~TSmetaDocumentExpertiza() override;

    // --- What differs from the other kinds.
    // The estimate's own tax lines.
    TCollDopZatrati *get_DopZat() override { return FDopZat.get(); }
    void set_Prilog(const QString &) override {}
    QString get_Prilog() override { return QString(); }
    // 9 for a repeated expertise; else by TypeCalc 0 -> 8, 1 -> 1, 2 -> 2.
    int get_StadSmetaID() override;
    QString get_SummaBezStadii() override;
    // SMR in thousand UAH.
    QString get_SummaSMR() override;
    // The cost when the set holds vzNone.
    double getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet) override;
    void SetIncludeIn1P(int value) override;
    int GetIncludeIn1P() override;
    void SetDigCount(uint8_t digits) override;
    TPrintDoc *getCurrentPrintOpt() override;
    // 513 becomes 1350 under method 4, 1350 becomes 1780 under 5.
    void UpdateSumZPOsnPokaz(int type) override;
    // Nothing; true, so that the project marks the estimate changed.
    bool AssignKoefFromPar(const TCollKoefficent *, int) override { return true; }

    // --- The property grid.
    bool GetCanShowByNum(int num) override;
    bool GetCanEditByNum(int num) override { return num == 22; }
    bool GetPropByNum(int num, QString &name, QString &value) override;

    // --- Calculation.
    void Calc(Parametr *prm) override;
    // The expertise cost after the table, the multipliers, the bounds and
    // the estimate's coefficients.
    double CalcSummaSmt();
    // The calculation base, UAH.
    double GetCostSmrTotal();
    double AddOborudToSummaSMR(double &Procent, double &Procent_SMR, double SMRCost, double Oborud,
                               double SMRCostGeneral, double &Procent_Oborud, QString &text, bool NoFindProcent);
    // The cost lookup of methods 0 and 1 (UAH).
    double GetExpertiza3(int R, const TExpertizaTable &table, QString &valueText, QString &boundaryText,
                         QString &formula, double base);
    // The percentage lookup of methods 2-5 for one calculation (UAH).
    double GetExpertizaIzm1(TRaschetExpertiza &calc, const TExpertizaTable &table, double upper, double base);

    // --- Storage: tags 1-24; the reader brings it up to DocVer 4.
    void SaveToStream(TStream &stream) const override;
    void LoadFromStream(TStream &stream) override;

    // --- Other operations.
    void SetTypeRascheta(int32_t value) override { FTypeRascheta = value; }
    // Table 5 under method 5 is tables 3 and 4 together.
    void SetNumberTable(int32_t value);
    TRaschetExpertiza &RaschetExpertiza();
    double GetSummaBezKoeff() { return RaschetExpertiza().FSummaBezKoeff; }
    QString GetProcent();
    QString GetBoundaryStr() { return RaschetExpertiza().BoundaryStr; }
    QString GetValueStr() { return RaschetExpertiza().ValueStr; }
    QString GetRaschetK() { return RaschetExpertiza().RaschetK; }
    int GetIdPodryad();
    void SetIdPodryad(int value);
    QString GetIncludeIn1PStr();
    void SetIncludeIn1PStr(const QString &text);
    bool IsProjNalog() const;
    QString get_Oborud() const;
    QString get_CostSmrTotal();
    QString GetSummaSMRGeneral() const;
    QString GetProcentOborud() const;
    QString CostSmrTotalRashet() const;
    int getExpertizaTableCount() const { return 1; }
    QString getExpertizaTableName(int index) const;
    QString getExpertizaTypeName(int table) const;
    // The amendment of the current table (tables 0-5 of method 0); 0 and
    // empty for other tables.
    int getZminaNumber() const;
    QString getZminaDate() const;
    QString getMaxSumm() const;
    QString getMinSumm();

    // --- Fields.
    double DontMoreThanValue = 0;
    int32_t Rounder = 0;
    int8_t FSummDiapOut = 0;
    int32_t FNumberTable = 0;
    std::unique_ptr<TRaschetExpertiza> FRaschetExpertiza;
    std::unique_ptr<TRaschetExpertiza> FRaschetExpertizaAdd;
    std::unique_ptr<TCollDopZatrati> FDopZat;
    double SMR = 0;
    double Oborud = 0;
    double IndexOborud = 1;
    double IndexSmr = 1;
    uint8_t TypeCalc = 1;
    int32_t TypeRaschetExpertiza = 0;
    double Val = 1;
    double Koeff08 = 1;
    double KoeffPovtor = 1;
    double SumZPOsnPokaz = 513;
    QString SumZPOsnPokazPrim[2];
    QString SMRFormula;
    QString OborudFormula;
    QString SummaSMRGeneralFormula;
    std::unique_ptr<TCollCalculator> SMRCollCalc;
    std::unique_ptr<TCollCalculator> OborudCollCalc;
    std::unique_ptr<TCollCalculator> SummaSMRGeneralCollCalc;
    int32_t CurNalogIdx = 0;
    double SumZPOsnPokazDef = 513;
    QString SumZPOsnPokazPrimDef[2];

protected:
    double OwnOborud() const override { return Oborud; }
    QString OborudShareText(double share) override;
    bool ClearsOborudText() const override { return true; }
    double &SMRField() override { return SMR; }
    // 16 the kind of calculation by its shown name, 32 the summary-estimate
    // switch.
    void SetOwnPropByNum(int num, const QString &value) override;

private:
    // The percentage lookup of one calculation under the method, with its
    // multipliers and lower bound; adds to the answer and to FSummaBezNds.
    void CalcPercentTable(TRaschetExpertiza &calc, int method, double base, double M, double K, bool lowerBound,
                          bool first, double &answer);
};
