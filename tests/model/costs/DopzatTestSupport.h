#pragma once
// Helpers of the tests of additional costs and taxes.

#include "Calculator.h"
#include "Foundation.h"
#include "TestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassNalog.h"
#include "UCostModel.h"
#include "UDopzatDocument.h"

#include <QMap>

#include <gtest/gtest.h>

#include <memory>

// The process-wide objects and a pinned regional setting (decimal comma).
class DopzatTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitFoundation();
        InitCostModel();
    }

    ScopedRegionalSettings FRegional{QChar(','), QChar(' ')};
};

// A formula line.
inline std::unique_ptr<TDopZatrati> Line(const QString &var, const QString &formula, int level = 10)
{
    auto d = std::make_unique<TDopZatrati>();
    d->SetNameVar(var);
    d->SetFormula(formula);
    d->Level = level;
    return d;
}

// The value of a variable of the table (0 when undefined).
inline double Var(const Parametr &prm, const QString &name)
{
    double v = 0;
    prm.get(name, v);
    return v;
}

// The variable names of a list in order.
inline QStringList VarNames(const TCollDopZatrati &list)
{
    QStringList names;
    for (int i = 0; i < list.GetCount(); ++i)
        names << list.GetItem(i)->NameVar();
    return names;
}

inline TDopZatrati &LineOf(const TCollDopZatrati &list, const QString &var)
{
    TDopZatrati *d = list.GetItem(list.GetIndexByNameVar(var));
    if (!d)
        throw std::runtime_error("no line " + var.toStdString());
    return *d;
}

// A project of the tests: fixed published sums, its own list and taxes.
class TTestProject : public INalogProject {
public:
    void GetParamsFromDoc(Parametr &prm) override
    {
        for (auto it = Sums.cbegin(); it != Sums.cend(); ++it)
            prm.add(it.key(), false, it.value());
    }
    TCollDopZatrati &GetDopZat() override { return DopZat; }
    uint8_t GetDigCount() const override { return Digits; }
    TCollNalog &GetNalogs() override { return Nalogs; }

    QMap<QString, double> Sums;
    TCollDopZatrati DopZat;
    TCollNalog Nalogs;
    uint8_t Digits = 2;
};

// The sums of the golden runs: a document of 10 000 of which 1 000 is
// exempt from VAT, with salary figures for the salary-based templates.
inline QMap<QString, double> GoldenSums()
{
    return {
        {QStringLiteral("TOTAL_ESTIMATE"), 10000},
        {QStringLiteral("TOTAL_ESTIMATE.ПР"), 6000},
        {QStringLiteral("TOTAL_ESTIMATE.ИП"), 4000},
        {QStringLiteral("EXCLUS_VAT"), 1000},
        {QStringLiteral("BASIC_SALARY"), 5000},
        {QStringLiteral("ЗП_ГРАЖД"), 1000},
        {QStringLiteral("М_ФАКТ_Н5"), 300},
        {QStringLiteral("М_ФАКТ_ВН"), 600},
        {QStringLiteral("ЗП_ФАКТ_ПП"), 20000},
        {QStringLiteral("К_ТД_ЕВ"), 0.22},
        {QStringLiteral("К_ГПД_ЕВ"), 0.22},
        {QStringLiteral("К_ВН_ЕВ"), 0.22},
    };
}
