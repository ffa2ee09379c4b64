#pragma once
// Contract-price norms. The contract price of a project compares the wage on
// which the estimates were built with the wage of the year for which the
// contract is priced. A norms set (TNorms) holds one year's parameters of
// that comparison: the working time of a month, the average wage and the
// labour grades, the payroll contributions and the structure of estimated
// cost of the year, and index coefficients. From them it computes the
// monthly wage of the estimate grade, the wage coefficient between two
// years and the contribution rate, and hands both to its cost structure.
//
// Two lists are built in: CollNORMS for projects estimated by the rules of
// ДБН Д.1.1-7-2000 and CollNORMSDSTU for those estimated by ДСТУ Б
// Д.1.1-7:2013. They are made at their first use; afterwards they are
// read-only: projects and dialogs copy sets out of them.

#include "Streams.h"
#include "UClassKoefficent.h"
#include "UClassPayPF.h"
#include "UClassStructSmtCost.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The hourly wage of the labour grade `Razriad` from the average monthly
// wage `nZp` of the grade `nTrud` and the working time of a month `nChas`,
// by the built-in table of grade coefficients; writes the computation into
// Formula (and, for method 5, FormulaKoef). 0, with both texts unchanged,
// for an average grade outside 1.0 to 8.0 or a working time of 0; a grade
// outside the table (below 1.0 or above 8.0) has coefficient 0.
double GetTarif(QString &Formula, QString &FormulaKoef, int TypeDSTU, double Razriad, double nZp, double nTrud,
                double nChas);

// One year's contract-price norms.
class TNorms {
public:
    // The estimating method: 0 the rules of ДБН, 1 to 5 the ДСТУ variants.
    explicit TNorms(int typeDSTU);
    ~TNorms();
    TNorms(const TNorms &) = delete;
    TNorms &operator=(const TNorms &) = delete;

    QString Name[2];    // name of the set, Russian and Ukrainian
    QString NameZP[2];  // caption of the wage level of the year
    QString DiscrZP[2]; // legal basis of the wage level
    QString GUID;       // identity of the set
    int32_t ver = 0;    // version of the year's payroll contributions
    double NormTime = 0; // working time of a month, hours
    double ZPMid = 0;    // average monthly wage
    double ZPSmt = 0;    // monthly wage of the estimate grade (Calculate)
    double RazrMid = 0;  // grade of the average wage
    double RazrSmt = 0;  // grade of the estimates
    QString FormulaZP;   // the wage computation written with numbers
    QString FormulaKoef; // the grade-coefficient computation (method 5)
    TCollKoefficent KoefInd{QStringLiteral("К")}; // index coefficients
    TCollPayPF PayPF;                            // payroll contributions
    TNaborCollStructSmtCost NaborStru;           // structure of estimated cost

    double ZPKoef() const { return FZPKoef; }
    double FSSKoef() const { return FFSSkoef; }
    double get_FSSProcent() const { return FFSSkoef * 100; }
    const QString &get_FSSFormula() const { return PayPF.FormulaFSS(); }
    int DigCount() const { return FDigCount; }
    void Set_DigCount(int digCount);
    int TypeDSTU() const { return FTypeDSTU; }
    void SetTypeDSTU(int typeDSTU);

    // Empties the names, version, working time and index coefficients and
    // resets the wage coefficient to 1; the rest stays.
    void Clear();
    // The payroll contributions and the cost structure of a version (above 0).
    void Init(int version);
    // Copies the source through its stream form.
    void AssignFrom(const TNorms &source);

    // GetTarif with this set's texts and method.
    double CalcZP(double razrSmt, double zpMid, double razrMid, double hours);
    // The wage over ZPSmt, to 4 decimals for method 5, else 5; 1 while
    // ZPSmt is 0.
    double GetZPKoef(double wage) const;
    // The base set: its estimate wage, contribution rate and wage
    // coefficient against the wage `wage`, then its cost structure.
    void Calculate(int projectVersion, const QString &taxName, double wage);
    // The chosen year's set against the base set: the base's wage computed
    // with this set's method, and this set's own wage over it.
    void Calculate(int projectVersion, const TNorms &base, const QString &taxName);

    // Tags 1 to 6, all written every time.
    void SaveToStream(TStream &stream) const;
    void LoadFromStream(TStream &stream);

private:
    double FZPKoef = 1.0;
    double FFSSkoef = 0;
    int32_t FDigCount = 0;
    int32_t FTypeDSTU = 0;
};

// A list of norms sets.
class TCollNorms {
public:
    TCollNorms() = default;
    ~TCollNorms();
    TCollNorms(const TCollNorms &) = delete;
    TCollNorms &operator=(const TCollNorms &) = delete;

    int Count() const { return static_cast<int>(FItem.size()); }
    // None outside 0..Count-1.
    TNorms *GetItem(int index) const;
    TNorms *Item(int index) const { return GetItem(index); }

    void Add(std::unique_ptr<TNorms> set);
    void Clear();
    // Clear, then the nineteen built-in sets: 0 to 4 with the ДБН method,
    // the others with the one given.
    void Init(int typeDSTU);
    void AssignFrom(const TCollNorms &source);

    // The count, then each set.
    void SaveToStream(TStream &stream) const;
    // An empty stream changes nothing; otherwise the stored sets replace
    // the list. A count that the stream cannot hold raises EReadError.
    void LoadFromStream(TStream &stream);

private:
    std::vector<std::unique_ptr<TNorms>> FItem;
};

// The built-in lists of the two estimating methods, made at their first use
// (both at once, CollNORMS first) and read-only afterwards.
const TCollNorms *CollNORMS();
const TCollNorms *CollNORMSDSTU();
