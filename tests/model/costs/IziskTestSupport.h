#pragma once
// Helpers of the tests of the survey accruals: a list evaluated over
// published sums as an estimate evaluates its additional costs.

#include "Calculator.h"
#include "Foundation.h"
#include "TestSupport.h"
#include "UClassDopzatrati.h"
#include "UDopzatIzisk.h"

#include <QMap>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

// The process-wide objects, the survey calculators and a pinned regional
// setting (decimal comma).
class IziskTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        InitFoundation();
    }

    // Appends a registry accrual built by InitIzisk.
    TDopZatrati &AddIzisk(const QString &var, int ver, QStringList *messages = nullptr)
    {
        auto line = std::make_unique<TDopZatrati>();
        InitIzisk(var, line.get(), ver, messages);
        return *list.GetItem(list.Add(std::move(line)));
    }
    // Appends a per-group accrual built by InitUNIVERS.
    TDopZatrati &AddUnivers(const QString &var)
    {
        auto line = std::make_unique<TDopZatrati>();
        InitUNIVERS(var, line.get());
        return *list.GetItem(list.Add(std::move(line)));
    }

    // Evaluates the list with 2 decimals over the predefined variables, the
    // list's own ones and the sums.
    void Run(const QMap<QString, double> &sums)
    {
        prm.Clear();
        InitDopzatratiNull(prm);
        list.IniVariablesZero(prm);
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            prm.add(it.key(), false, it.value());
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            prm.addStr(it.key(), it.value());
        list.SetDigCount(2);
        list.Calc(prm, false, 2);
    }

    double Var(const QString &name) const
    {
        double v = 0;
        prm.get(name, v);
        return v;
    }

    ScopedRegionalSettings FRegional{QChar(','), QChar(' ')};
    TCollDopZatrati list;
    Parametr prm;
    QMap<QString, QString> texts; // text variables of the run
};

// The parameter of a line (inputs first); fails the test when missing.
inline TItemParam &Prm(const TDopZatrati &line, const QString &var)
{
    const int i = line.GetV1ItemIndex(var);
    TItemParam *p = i >= 0 ? line.v1.GetItemPrm(i) : line.v2.GetItemPrm(line.GetV2ItemIndex(var));
    if (!p)
        throw std::runtime_error("no parameter " + var.toStdString() + " in " + line.NameVar().toStdString());
    return *p;
}

// Sets the expression of an input parameter (as the user types a value).
inline void SetInput(TDopZatrati &line, const QString &var, const QString &formula)
{
    Prm(line, var).SetFormula(formula);
}

// The variable names of a parameter list in order.
inline QStringList PrmNames(const TParamList &list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.GetItemPrm(i)->VarName();
    return names;
}

// Removes a parameter, as a line stored by an older version lacks it.
inline void DropPrm(TDopZatrati &line, const QString &var)
{
    if (const int i = line.GetV1ItemIndex(var); i >= 0)
        line.v1.Delete(i);
    if (const int i = line.GetV2ItemIndex(var); i >= 0)
        line.v2.Delete(i);
}
