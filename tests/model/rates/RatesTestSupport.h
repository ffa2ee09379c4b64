#pragma once
// Line kinds for the tests of the rate-line machinery: a priced line (its
// cost is A * X, put under its kind of costs and survey type) and an
// inspection line with a labour unit, beside the program's own notes and
// sections. They follow the rules every kind of the program follows
// (numbering, counted state, a tagged record), and the fixture makes the
// list's factory use them.

#include "UClassCollRascenkaParent.h"
#include "UClassRascenkaParent.h"
#include "URatesContext.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

// A priced line of any kind byte; its cost is A * X (0 when switched off).
class TTestLine : public TRascenkaParent {
public:
    explicit TTestLine(TRascenkaClassType kind = tpBase) : TRascenkaParent(kind) { FIsCalculate = true; }

    double CalcRasc(Parametr &, TCollRascAnalytic *, int) override;
    void SaveToStream(TStream &stream, const TStreamProgress &progress = {}) override;
    void LoadFromStream(TStream &stream, const TStreamProgress &progress = {}) override;
    bool GetCheckRegionKoef() override { return CheckRegion; }

    bool CheckRegion = true;
    int Calculations = 0;
    // The second set of survey sums is the first times this (1: the same,
    // as the priced kinds leave it), so that the two can be told apart.
    double SecondSurveySet = 1;
};

// An inspection line with a labour unit and two wages.
class TTestObserve : public TRascenkaParent, public IRascenkaZP {
public:
    TTestObserve() : TRascenkaParent(tpObserveNew) { FIsCalculate = true; }
    int GetZPSize() override { return Unit; }
    void SetZPProj(double value) override { ZPProj = value; }
    void SetZPIzysk(double value) override { ZPIzysk = value; }
    void SaveToStream(TStream &stream, const TStreamProgress &progress = {}) override;
    void LoadFromStream(TStream &stream, const TStreamProgress &progress = {}) override;

    int Unit = 0;
    double ZPProj = 355;
    double ZPIzysk = 2080;
};

// The factory of the test kinds: 1, 4, 7, 10 priced lines, 3 notes and
// 5 sections of the program, 8 inspection lines; none for the others.
std::unique_ptr<TRascenkaParent> CreateTestLine(uint8_t kind, IParent *parent);

// A priced line with its basis, kind of costs and cost parameters.
std::unique_ptr<TTestLine> MakeLine(double a, double x, TVidZatrat vz = vzProj, const QString &obosnov = QString());

// An owner above a list: a coefficient list, contract-price coefficients
// (none unless set), the counted state and the calls it received.
class TTestOwner : public IParent {
public:
    TTestOwner();
    ~TTestOwner() override;
    TCollKoefficent *get_Koef() override { return Koef.get(); }
    TCollKoefficentDC *GetKoeffDC() override { return KoefDC; }
    bool GetIsCalculate() override { return IsCalculate; }
    void SetIsCalculate(bool value) override { SetCalls.append(value); }
    void SetIsCalculateToDown(bool) override {}

    std::unique_ptr<TCollKoefficent> Koef;
    TCollKoefficentDC *KoefDC = nullptr; // not owned
    bool IsCalculate = true;
    QList<bool> SetCalls;
};

// A fresh rates context whose factory makes the test kinds.
class RatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRatesContext();
        RatesContext().CreateLine = CreateTestLine;
    }
    void TearDown() override { ResetRatesContext(); }
};
