#pragma once
// What the contract price and the contract-price coefficients need of the
// documents. A project owns its contract price, knows its contract type and
// whether its contract coefficients act inside the estimates' rates, and
// publishes the sums of its estimates for the calculation; the coefficient
// lists of an estimate tell estimates by price collections and by labour
// apart. The documents implement these interfaces, so that the cost model
// never depends on the documents themselves; the functions below are the
// steps every project takes with its contract price.

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class Parametr;
class TCollDopZatrati;
class TCollNalog;
class TCollNorms;
class TDogovorCena;

// The class of an estimate as the contract-price coefficients tell them
// apart.
enum class TDCSmetaClass : uint8_t {
    Other = 0,  // any other estimate
    Base = 1,   // an estimate by price collections (form 2-П)
    Manual = 2, // an estimate by labour (form 3-П)
};

// An estimate as its contract-price coefficients see it.
class IDogovorCenaSmeta {
public:
    virtual ~IDogovorCenaSmeta() = default;
    virtual TDCSmetaClass GetDCSmetaClass() const = 0;
    // The survey kind of an estimate by price collections: 0 design, 1
    // survey, 2 geodesy; read only for such estimates.
    virtual int32_t GetSmetaKind() const = 0;
};

// A project as its contract price and the contract-price coefficients of
// its estimates see it.
class IDogovorCenaProject {
public:
    virtual ~IDogovorCenaProject() = default;

    // FTypeDC: 0 plain contract price, 1 with an averaged indicator.
    virtual int32_t GetTypeDC() const = 0;
    // The project's own contract price (the kind of its contract type).
    virtual TDogovorCena &GetDogovorCena() = 0;
    // True for contract type 1, else the project's setting that applies
    // the contract coefficients to the indices and indicators of cost.
    virtual bool GetCheckKoeffDCInRasc() const = 0;
    // A changed type replaces the contract price by a new one of the type
    // (CreateDogovorCena), sets its parameters and rebuilds the
    // contract-price coefficient lists of the estimates.
    virtual void SetTypeDC(int32_t type) = 0;
    // Gives the contract price the project's method, decimals, version and
    // norm sets (SetProjectParamDogovorCena).
    virtual void SetParamDogovorCena() = 0;
    // Computes the project (or the one estimate) and publishes the variables
    // the contract price reads (TDogovorCenaVars::Publish).
    virtual void GetParametrsForDC(Parametr &prm, IDogovorCenaSmeta *smeta, bool print) = 0;
    // The contract price of the selection (none: every estimate) or of the
    // one estimate, in the table (none: a table of its own); see
    // CalcProjectDogovorCena.
    virtual double CalculateDogovorCena(const std::vector<IDogovorCenaSmeta *> *onList, Parametr *prm, bool print,
                                        bool bKoeff, IDogovorCenaSmeta *smeta) = 0;
    // The project's additional costs and tax variants.
    virtual TCollDopZatrati &GetDopZat() = 0;
    virtual TCollNalog &GetNalogs() = 0;
};

// The norm sets a project hands its contract price.
struct TDogovorCenaProjectParams {
    int TypeSmeta = 0;                   // estimating method 0-5
    int DigCount = 0;                    // decimals of the project's amounts
    int Version = 0;                     // version of the project
    const TCollNorms *NormsProj = nullptr; // the project's choice of years
    int NormsIndex = -1;                 // the chosen year in it
};

// The contract price takes the project's method, decimals and version;
// its base norm set becomes a copy of the built-in set of the method (set
// 0 of CollNORMS for methods 0 and 1; for methods 2 to 5 the calculation is
// no longer printed and the base set is set 7, 10 or 13 of CollNORMSDSTU),
// the chosen year's set a copy of the project's chosen set, and the wage
// parameters follow the chosen year's set. Both copies then take the
// project's method, as after a reload of the contract price. A chosen index
// outside the project's list keeps the chosen year's set as it was.
void SetProjectParamDogovorCena(TDogovorCena &dc, const TDogovorCenaProjectParams &params);

// The steps of the project's CalculateDogovorCena once the selection is
// set: the project publishes its variables into the table (a table of its
// own when none is given), the current tax variant takes a copy of the
// project's additional costs, and the contract price computes itself over
// them with the project's answer whether the coefficients act inside the
// rates. Without a current tax variant no tax lines are evaluated. Returns
// the contract price with taxes.
double CalcProjectDogovorCena(IDogovorCenaProject &project, Parametr *prm, bool print, bool bKoeff,
                              IDogovorCenaSmeta *smeta);

// The project and the estimate that a contract-price coefficient or list
// given none asks: an empty project of contract type 0 that does not apply
// the coefficients inside the rates, with a new plain contract price; an
// estimate of no particular class.
std::unique_ptr<IDogovorCenaProject> CreateEmptyDogovorCenaProject();
std::unique_ptr<IDogovorCenaSmeta> CreateEmptyDogovorCenaSmeta();
