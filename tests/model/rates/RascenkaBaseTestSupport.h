#pragma once
// Standard rate lines for the tests of their cost, texts and record: the
// program's own line classes (the rates context with its built-in
// factory), the regional settings pinned to a decimal comma and a blank
// between thousands.

#include "Calculator.h"
#include "TestSupport.h"
#include "UClassKoefficent.h"
#include "UClassPopravka.h"
#include "UClassRascenkaBase.h"
#include "URatesContext.h"
#include "UtilSaveStream.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <optional>

// A rate of book П1 (family 1, design works): A + B * X, two decimals.
inline std::unique_ptr<TRascenkaBase> MakeRate(double a, double b, double x,
                                               const QString &obosnov = QStringLiteral("П1-1-1"),
                                               TRascenkaClassType kind = tpBase)
{
    auto line = kind == tpBaseAx ? std::make_unique<TRascenkaBaseAx>() : std::make_unique<TRascenkaBase>(kind);
    line->FObosnov = obosnov;
    line->FA = a;
    line->FB = b;
    line->FObem = x;
    line->SetVidZatrat(vzProj);
    line->SetDigCount(2);
    return line;
}

// Appends an enabled correction of that calculation type.
inline TPopravka &AddPopr(TRascenkaParent &line, int typeCalc, double value, const QString &code = QString())
{
    auto popr = std::make_unique<TPopravka>();
    popr->TypeCalc = static_cast<uint8_t>(typeCalc);
    popr->FValue = popr->FDefVal = value;
    popr->Code = code;
    popr->Formula = FormatFlt(QStringLiteral("#0.#####"), value);
    popr->PrnName[0] = popr->PrnName[1] = QStringLiteral("П-") + QString::number(typeCalc);
    TPopravka &added = *popr;
    line.Poprav->Add(std::move(popr));
    return added;
}

// Adds an included coefficient of that level to the line's list.
inline TKoefficent &AddKoef(TRascenkaParent &line, double value, int level = 0, const QString &code = QString())
{
    auto koef = std::make_unique<TKoefficent>();
    koef->FValue = koef->FDefVal = value;
    koef->Formula = FormatFlt(QStringLiteral("#0.#####"), value);
    koef->Level = level;
    koef->Code = code.isEmpty() ? QStringLiteral("K-%1-%2").arg(level).arg(value) : code;
    koef->PrnName[0] = koef->PrnName[1] = QStringLiteral("коэф. ") + koef->Code;
    TKoefficent &added = *koef;
    line.Koeff->Add(std::move(koef));
    return added;
}

// The split of the line's cost into two kinds of works whose percentages
// at every stage add up to `first` + `second`.
inline void SetSplit(TRascenkaParent &line, double first, double second)
{
    line.Proc->Clear();
    for (auto [id, percent] : {std::pair{1, first}, std::pair{2, second}}) {
        auto item = std::make_unique<TProcentRasc>();
        item->ID = id;
        for (int stage : {0, 1, 2})
            item->Set_Value(stage, percent);
        line.Proc->Add(std::move(item));
    }
}

// The interpolation mode and bounds.
inline void Mode(TRascenkaBase &line, int mode, double xmin = 0, double xmax = -1)
{
    line.Interpol = static_cast<uint8_t>(mode);
    line.Interpol_min = xmin;
    line.Interpol_max = xmax;
}

// Interpolation by a second rate: B 0, the rate's upper bound and the
// second rate's A and upper bound.
inline void SecondRate(TRascenkaBase &line, double a2, double xmax, double xmax2)
{
    line.FB = 0;
    Mode(line, tpInterpolA, 0, xmax);
    line.InterpolA_A2 = a2;
    line.InterpolA_Max2 = xmax2;
}

// The codes of a tagged record in the order written; the stream is rewound.
inline QList<uint16_t> RecordTags(TMemoryStream &stream)
{
    QList<uint16_t> tags;
    stream.Rewind();
    TMemoryStream payload;
    for (uint16_t code = GetPropertyS(stream, payload); code != END_OF_PROPERTY; code = GetPropertyS(stream, payload))
        tags.append(code);
    stream.Rewind();
    return tags;
}

// The program's own line classes and pinned number texts.
class StandardLineTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRatesContext(); }
    void TearDown() override { ResetRatesContext(); }

    // Calculates the line at the stage with a fresh variable table.
    double Calc(TRascenkaParent &line, int stage = 0)
    {
        Parametr cprm;
        return line.CalcRasc(cprm, nullptr, stage);
    }

    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
};
