#pragma once
// Helpers of the tests of the contract price and its coefficients.

#include "DopzatTestSupport.h"
#include "UClassDCPokaz.h"
#include "UClassDogovorCena.h"
#include "UClassKoefficientDC.h"
#include "UDogovorCenaDocument.h"

#include <map>

// A contract price whose coefficients are fixed by kind (1 when not given).
class TFixedDogovorCena : public TDogovorCena {
public:
    double GetKoeffByVidzat(TVidZatrat k) const override
    {
        const auto it = K.find(k);
        return it != K.end() ? it->second : 1.0;
    }
    std::map<int, double> K;
};

// A project of the tests: its contract type, its setting for coefficients
// inside the rates, its contract price and fixed published sums.
class TTestDCProject : public IDogovorCenaProject {
public:
    int32_t GetTypeDC() const override { return TypeDC; }
    TDogovorCena &GetDogovorCena() override { return *DC; }
    bool GetCheckKoeffDCInRasc() const override { return TypeDC == 1 || InRasc; }
    void SetTypeDC(int32_t type) override
    {
        if (type == TypeDC)
            return;
        TypeDC = type;
        DC = CreateDogovorCena(type);
    }
    void SetParamDogovorCena() override {}
    void GetParametrsForDC(Parametr &prm, IDogovorCenaSmeta *, bool) override { Vars.Publish(prm); }
    double CalculateDogovorCena(const std::vector<IDogovorCenaSmeta *> *, Parametr *prm, bool print, bool bKoeff,
                                IDogovorCenaSmeta *smeta) override
    {
        return CalcProjectDogovorCena(*this, prm, print, bKoeff, smeta);
    }
    TCollDopZatrati &GetDopZat() override { return DopZat; }
    TCollNalog &GetNalogs() override { return Nalogs; }

    // The fixed coefficients of a plain contract price.
    TFixedDogovorCena &Fixed() { return dynamic_cast<TFixedDogovorCena &>(*DC); }

    int32_t TypeDC = 0;
    bool InRasc = false;
    std::unique_ptr<TDogovorCena> DC = std::make_unique<TFixedDogovorCena>();
    TDogovorCenaVars Vars;
    TCollDopZatrati DopZat;
    TCollNalog Nalogs;
};

// An estimate of the tests.
class TTestDCSmeta : public IDogovorCenaSmeta {
public:
    TTestDCSmeta(TDCSmetaClass cls, int32_t kind = 0) : Class(cls), Kind(kind) {}
    TDCSmetaClass GetDCSmetaClass() const override { return Class; }
    int32_t GetSmetaKind() const override { return Kind; }

    TDCSmetaClass Class;
    int32_t Kind;
};

// A tax variant of the tests: VAT of 20% on the part subject to VAT, added
// to the total; amounts to 2 decimals.
inline std::unique_ptr<TNalog> TestVatVariant()
{
    auto v = std::make_unique<TNalog>();
    v->Name = QStringLiteral("НДС 20%");
    v->active = true;
    v->CollDZ.Add(Line(QStringLiteral("VAT"), QStringLiteral("VAT = (TOTAL_ESTIMATE - EXCLUS_VAT) * 0.2")));
    v->CollDZ.Add(Line(QStringLiteral("TOTAL_ESTIMATE_"),
                       QStringLiteral("TOTAL_ESTIMATE = TOTAL_ESTIMATE + VAT;TOTAL_ESTIMATE_ = TOTAL_ESTIMATE")));
    v->CollDZ.SetDigCount(2);
    return v;
}
