#pragma once
// Contract-price coefficients.
//
// Every estimate owns a list of contract-price coefficients (its KoeffDC):
// the contract coefficient of each group of works as an index coefficient
// of level 2000, so that it can act inside the estimate's rates and appear
// in its printed forms instead of being applied to the finished sums by the
// contract price. A contract-price coefficient holds no value of its own:
// its value is always the coefficient that the project's contract price
// gives for the coefficient's kind of costs, read at every use. Estimates
// from the cost of construction works and expertise estimates use a list of
// the second type, whose single coefficient takes its value from the
// estimate's calculator of the coefficient of change of cost ("І_п").

#include "UClassKoefficent.h"
#include "UDogovorCenaDocument.h"

#include <QString>

#include <cstdint>
#include <memory>

class ICollCalculator;
class TCollKoefficentDC;

// The folder code of the built-in contract-price coefficients.
inline const QString KoeffDCFolderCode = QStringLiteral("68CD2623-2E1F-49B6-B897-B8E7ADCFEAFE");
// The result variable of the calculator of the coefficient of change of cost.
inline const QString KoeffSMRVar = QStringLiteral("\u0406_п");

class TKoefficientDC : public TKoefficent {
public:
    // Not included. Without a project the coefficient asks an empty one of
    // its own (CreateEmptyDogovorCenaProject), made on first need.
    explicit TKoefficientDC(IDogovorCenaProject *proj = nullptr);
    ~TKoefficientDC() override;

    // The value and the default value are the contract coefficient.
    double get_Value() const override { return get_DefValI(); }
    double get_DefVal() const override { return get_DefValI(); }
    // The inherited clear; not included.
    void Clear() override;
    // The value is not the coefficient's own: nothing to set.
    void set_DefValI(double) override {}
    // The coefficient of the project's contract price for vzK.
    double get_DefValI() const override;
    // False when the coefficient is 1 within 0.00001 (it changes nothing),
    // else the holding list's answer.
    bool GetCheckKoeffDCInRasc() const override;
    // Shows when it acts inside the rates and the kind of costs of the
    // holding estimate (GetVidZatratSmetaKindBySmeta) is its own; the
    // inclusion is not tested.
    bool CanShow(int ownerKind, TVidZatrat vz, const QString &sbornik) const override;
    bool CanShowInGrid(int ownerKind, TVidZatrat vz, const QString &sbornik) const override;
    QString GetClassName() const override { return QStringLiteral("TKoefficientDC"); }

    // The project asked (the given one or the empty one).
    IDogovorCenaProject &Proj() const;

private:
    IDogovorCenaProject *FProj;
    mutable std::unique_ptr<IDogovorCenaProject> FOwnProj;
};

// The coefficient of change of cost of an estimate from the cost of
// construction works or of an expertise estimate.
class TKoefficientSMR : public TKoefficientDC {
public:
    // The calculator is not owned and may be none.
    TKoefficientSMR(IDogovorCenaProject *proj, ICollCalculator *calculator);

    // The value of "І_п" in the calculator, else 1.
    double get_DefValI() const override;
    QString GetClassName() const override { return QStringLiteral("TKoefficientSMR"); }

    ICollCalculator *FCollCalculator;
};

class TCollKoefficentDC : public TCollKoefficent {
public:
    // Without a project or estimate the list asks empty ones of its own
    // (CreateEmptyDogovorCenaProject, CreateEmptyDogovorCenaSmeta). Neither
    // is owned when given. No coefficients yet.
    explicit TCollKoefficentDC(IDogovorCenaProject *proj = nullptr, IDogovorCenaSmeta *smeta = nullptr);
    ~TCollKoefficentDC() override;

    // Shows for the kind of costs of the holding estimate and is not a
    // typical-project coefficient switched off while IsB0 holds; the
    // inclusion is not tested.
    bool CanApplyKoef(const TKoefficent &koef, TVidZatrat v, bool IsB0) const override;
    // The project's answer.
    bool GetCheckKoeffDCInRasc() const override;

    // Stores the list type; type 1 is the coefficient of change of cost,
    // any other type the contract-price set of the contract type (-1: the
    // project's).
    void SetTypeKoefDC(int typeKoefDC, int typeDC);
    int TypeKoefDC() const { return FTypeKoefDC; }
    // Empty the list, then add the built-in set: of contract type 0, of
    // contract type 1, of the coefficient of change of cost.
    void Init();
    void InitDCPokaz();
    void InitSMR();
    // A new coefficient of the list's type (not added).
    std::unique_ptr<TKoefficent> Createkoef() const;

    void SetCollCalculator(ICollCalculator *calculator) { FCollCalculator = calculator; }
    ICollCalculator *CollCalculator() const { return FCollCalculator; }
    // The survey kind of the estimate (0 design, 1 survey, 2 geodesy);
    // includes exactly the coefficients of that group.
    void SetSmetakind(int32_t kind);
    int32_t SmetaKind() const { return FSmetaKind; }
    TVidZatratSet GetVidZatratSmetaKind() const;
    // Includes exactly the coefficients that cover the kind of costs.
    void SetVidZatratSet(TVidZatrat kind);
    TVidZatratSet SetOfVidZatrat() const { return FSetOfVidZatrat; }
    // The kinds of costs whose coefficients cover a kind.
    TVidZatratSet GetVidZatratSet(TVidZatrat kind) const;
    // The contract kind of a kind of costs.
    TVidZatrat SetVidZatrat(TVidZatrat kind) const;
    // The kind of costs under which the holding estimate shows its
    // coefficients: an estimate by price collections of a plain contract
    // price decides by its survey kind.
    TVidZatrat GetVidZatratSmetaKindBySmeta(TVidZatrat kind) const;

    // Product of the included coefficients (1 without); their last one
    // names the active coefficient.
    double MultDefVal() const;
    // MultDefVal for the list of type 1 or while the coefficients do not
    // act inside the rates; else 1.
    double GetCalcByVidZatrat() const;
    // While they act inside the rates: the product of the coefficients that
    // cover the kind, included or not, the last naming the active one;
    // else 1.
    double GetCalcByVidZatratInRasc(TVidZatrat kind) const;
    double GetKoeffCalculate(TVidZatrat kind) const;
    // Names of the active coefficient (0 Russian, 1 Ukrainian).
    QString GetNameLang(int lang) const;
    // Some included coefficient is not exactly 1.
    bool GetIsActive() const;

    // The list form of coefficients; each item is made by Createkoef, so
    // the list type decides its class. Replaces the items.
    void LoadFromStream(TStream &stream);
    // Brings coefficients of documents before version 2 to the normative
    // reference and level of the built-in sets (list type 0 only).
    void UpdateDocVer(int docVer);

    IDogovorCenaProject &Proj() const { return *FProj; }
    IDogovorCenaSmeta &Smeta() const { return *FSmeta; }

private:
    // The product of the values of the coefficients that pass, naming the
    // active coefficient after the last one.
    template <class Pred>
    double Product(Pred pass) const;

    mutable QString FNameActive[2];
    TVidZatratSet FSetOfVidZatrat;
    int32_t FTypeKoefDC = 0;
    IDogovorCenaProject *FGivenProj;
    IDogovorCenaProject *FProj;
    IDogovorCenaSmeta *FSmeta;
    std::unique_ptr<IDogovorCenaProject> FOwnProj;
    std::unique_ptr<IDogovorCenaSmeta> FOwnSmeta;
    int32_t FSmetaKind = -1;
    ICollCalculator *FCollCalculator = nullptr;
};
