#pragma once
// The contract price of a project.
//
// A project publishes the sums of its estimates into a variable table; the
// contract price applies the contract coefficient of each kind of works to
// the sums of the estimates by price collections (form 2-П) and by labour
// (form 3-П), adds the sums of the other kinds of documents, evaluates the
// tax lines of the project's tax variant over the result and keeps the
// totals with and without taxes. The contract coefficient of a kind of
// works comes from the cost structure of the chosen year's norm set
// (Norma2), computed against the base norm set of the project's estimating
// method (Norma); the contract price with an averaged indicator
// (UClassDCPokaz.h) computes it from indicator groups instead.
//
// A project owns exactly one contract price and creates it with
// CreateDogovorCena from its contract type.

#include "UClassDopzatrati.h"
#include "UClassNorms.h"
#include "UClassVidZatrat.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class Parametr;
class TNalog;
class TStream;

// The variables of the evaluator's table through which a project hands its
// sums to the contract price. A variable that the table lacks reads as 0.
struct TDogovorCenaVars {
    // Per kind of costs (suffixes of dzNameSuf).
    std::array<double, VidZatratCount> Sum2P{};      // "СУММА_2П": form-2-П sum
    std::array<double, VidZatratCount> Sum2PDop{};   // "СУММА_2П_ДОП": its additional costs
    std::array<double, VidZatratCount> Sum3P{};      // "СУММ_3П": form-3-П sum split by kind
    std::array<double, VidZatratCount> Sum3PDop{};   // "СУММА_3П_ДОП": its additional costs
    std::array<double, VidZatratCount> Sum2PFree{};  // "СУММА_2П_НЕБЛАГНДС": part not subject to VAT
    std::array<double, VidZatratCount> Sum3PFree{};  // "СУММА_3П_НЕБЛАГНДС": part not subject to VAT
    // Single variables.
    double Summ3P = 0;         // "СУММ_3П": form-3-П sum of estimates not split by kind
    double SummaSMR = 0;       // "СУММА_СМР": estimates from the cost of construction works
    double SummaExpert = 0;    // "СУММА_ЭКСПЕРТ": expertise estimates
    double SummaObsled = 0;    // "СУММА_ОБСЛЕД": inspection estimates
    double SummaObsledZP = 0;  // "СУММА_ОБСЛЕД_ЗП_ОСН": main wage of the inspection estimates
    double SummaObsledDop = 0; // "СУММА_ОБСЛЕД_ДОП": their additional costs
    double SummaAvto = 0;      // "СУММА_АВТО": road-safety audit estimates
    double Free3P = 0;         // "СУММА_3П_НЕБЛАГНДС"
    double FreeSMR = 0;        // "СУММА_СМР_НЕБЛАГНДС"
    double FreeObsled = 0;     // "СУММА_ОБСЛЕД_НЕБЛАГНДС"
    double FreeObsledZP = 0;   // "СУММА_ОБСЛЕД_ЗП_НЕБЛАГНДС"
    double FreeAvto = 0;       // "СУММА_АВТО_НЕБЛАГНДС"
    double ProjectType = 0;    // "ПРОЕКТ_ТИП": 0 the rules of ДБН, 100 those of ДСТУ
    double ExclusVat = 0;      // "EXCLUS_VAT": published by the project, not read back

    // The ДСТУ rules apply ("ПРОЕКТ_ТИП" above 10).
    bool IsDSTU() const { return ProjectType > 10; }
    // The value of the estimating method (0 the rules of ДБН, 1 to 5 those
    // of ДСТУ) under "ПРОЕКТ_ТИП".
    static double ProjectTypeOf(int typeSmeta) { return typeSmeta >= 1 && typeSmeta <= 5 ? 100 : 0; }

    // Every variable above but "EXCLUS_VAT"; absent ones read as 0.
    void Read(const Parametr &prm);
    // Defines every variable above in the table.
    void Publish(Parametr &prm) const;
};

// Stored default texts of the printed forms.
inline const QString DogovorCenaPrintYearDefault = QStringLiteral("20__");
inline const QString DogovorCenaPrintMadeDefault = QStringLiteral("\"____\" ______________ 20__");

class TDogovorCena {
public:
    // The defaults; both norm sets are created with method 5.
    TDogovorCena();
    virtual ~TDogovorCena();
    TDogovorCena(const TDogovorCena &) = delete;
    TDogovorCena &operator=(const TDogovorCena &) = delete;

    // The contract coefficient of a kind of costs: 1 while the coefficients
    // are not applied (IsPrintDCCalc off) and for the inspection kinds; the
    // empty kind counts as design works; otherwise the coefficient of the
    // kind in the cost structure of Norma2.
    virtual double GetKoeffByVidzat(TVidZatrat k) const;
    // Computes the base set against the wage, then the chosen year's set
    // against the base set. A wage of 0 (wage parameters not set, or
    // outside the grade table) leaves the base set's wage coefficient at 1.
    virtual void CalculateNorms(int projectVersion, const QString &taxName, double wage);
    // The coefficient of the kind is entered by the user (the flag of the
    // kind's table in the cost structure of Norma2; false without one).
    virtual bool GetCheckKoefByUser(TVidZatrat k) const;
    virtual void SetCheckKoefByUser(TVidZatrat k, bool on);
    // Takes what the source's stream carries, its method and count of
    // decimals, the lines of the tax variant (none: no lines), and computes
    // the norms. std::logic_error for a source of the other contract type,
    // whose stream this one cannot read.
    virtual void AssignFrom(const TDogovorCena &source, const TNalog *variant);
    // An empty stream changes nothing; properties the stream lacks keep
    // their fields.
    virtual void LoadFromStream(TStream &stream);
    // Tags 1 to 9, all written every time.
    virtual void SaveToStream(TStream &stream) const;

    // Wage parameters and VAT to 0, wage coefficient 1, both norm sets
    // cleared, no tax lines, coefficients applied.
    void Clear();
    int TypeDSTU() const { return FTypeDSTU; }
    // Stores the method and passes it to both norm sets.
    void SetTypeDSTU(int typeDSTU);
    int DigCount() const { return FDigCount; }
    // Stores the count and passes it to Norma and to the tax lines; Norma2
    // keeps its own.
    void set_DigCount(int digCount);
    bool GetIsPrintDCCalc() const { return FIsPrintDCCalc; }
    void SetIsPrintDCCalc(bool on) { FIsPrintDCCalc = on; }
    // The wage parameters of Norma2.
    void GetParamZpFromNorma();
    // ZPSmt := the monthly wage of the estimate grade (GetTarif with this
    // object's texts and method, times NormTime, to 2 decimals).
    double CalcZP(double razrSmt, double zpMid, double razrMid, double hours);

    // Computes the contract price from the project's published variables
    // in the table and evaluates the tax lines of the variant (none: no
    // lines) there; the table keeps every variable the lines define.
    // bKoeff: contract coefficients apply at all; CheckKoeffDCInRasc: they
    // are already applied inside the estimates' rates. Returns FSummaDC_full.
    double CalculateDC(Parametr &prm, const TNalog *variant, bool bKoeff, bool CheckKoeffDCInRasc);

    // The tax lines of the last calculation.
    const TCollDopZatrati &NalogDz() const { return FNalog; }
    TCollDopZatrati &NalogDz() { return FNalog; }

    TCollDopZatrati FNalog;
    double FSummaDC_wo_Nalogs = 0;   // contract price without taxes
    double FSummaDC_full = 0;        // with taxes: "TOTAL_ESTIMATE" after the lines
    double FSummaDC_NDS = 0;         // "VAT" after the lines
    double FSummaDC_Vsego_Pr = 0;    // printed total: "TOTAL_PR", else "RESULT_", else without taxes
    double FSummaDC_Vsego_woNDS = 0; // part not subject to VAT: "EXCLUS_VAT" after the lines
    double FSumma2P = 0;             // form-2-П estimates with coefficients
    double FSumma3P = 0;             // form-3-П estimates with coefficients
    double FSummaSMR = 0;            // estimates from the cost of construction works
    double FSummaObserve = 0;        // inspection wage with coefficient and its additional costs (ДСТУ)
    std::array<double, VidZatratCount> FSum2pvz{}; // form-2-П sum of kinds 1, 2 and 4 with coefficient

    double NormTime = 0; // working time of a month, hours
    double ZPMid = 0;    // average monthly wage
    double ZPSmt = 0;    // monthly wage of the estimate grade, computed
    double RazrMid = 0;  // grade of the average wage
    double RazrSmt = 0;  // grade of the estimates
    int32_t ProjectVersion = 0;
    QString FormulaZP;   // the wage computation with numbers
    QString FormulaKoef; // the grade-coefficient computation with numbers
    double ZPKoef = 1.0; // wage coefficient of the chosen year's set
    QString PrintYearDC = DogovorCenaPrintYearDefault;
    QString PrintMadeDC = DogovorCenaPrintMadeDefault;
    int32_t PrintTypeDC = 0; // 0 dynamic, 1 fixed
    TNorms Norma{5};         // base set of the project's estimating method
    TNorms Norma2{5};        // the chosen year's set
    bool CheckStructSt = false; // print the starting cost structure

protected:
    // The print texts and kind, as both contract types store them.
    void WritePrintFields(TStream &payload) const;
    void ReadPrintFields(TStream &payload);

    int32_t FDigCount = 0;
    int32_t FTypeDSTU = 0;
    bool FIsPrintDCCalc = true;
};

// A new contract price of the contract type: 1 the contract price with an
// averaged indicator, any other type the plain one.
std::unique_ptr<TDogovorCena> CreateDogovorCena(int type);
