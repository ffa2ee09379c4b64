#pragma once
// The business-trip calculation of the additional costs, apart from its
// dialog: a copy of the caller's lines with the business-trip line in it,
// the seven inputs written into its parameters and the copy evaluated with
// the wage sum standing for TOTAL_ESTIMATE.

#include "UClassDopzatrati.h"

#include <QString>

#include <array>

enum TKomandirMode : uint8_t {
    kmAdd = 1,
    kmEdit = 2,
};

// Inputs П1..П7: workers, days of the trip, days on the road, daily
// allowance, lodging per day, trips, one-way fare.
inline constexpr int KomandirInputCount = 7;
using TKomandirInputs = std::array<double, KomandirInputCount>;

class TKomandirCalc {
public:
    // index: the business-trip line in edit mode; in add mode in an estimate
    // the place to insert at (-1: before the total line, else appended).
    // typeSmeta -1: the project's lines. Edit mode on a missing index raises
    // EPIRExceptions.
    TKomandirCalc(const TCollDopZatrati &source, double sumDoc, TKomandirMode mode, int index, int typeSmeta);

    TCollDopZatrati &List() { return FList; }
    TDopZatrati &Line() { return *FLine; }
    // The line's index in the copy.
    int CurNumber() const { return FList.GetIndexByObject(FLine); }

    // The inputs as the line holds them.
    TKomandirInputs Inputs() const;
    // Writes the inputs in order; on a parameter that refuses its value the
    // message (translated) names its caption and the rest stay unwritten.
    QString SetInputs(const TKomandirInputs &values);
    // Evaluates the copy with the predefined variables at 0 and
    // TOTAL_ESTIMATE at the wage sum.
    void Recalc();

    // Results after Recalc: daily allowances, lodging, travel, the total.
    double DailyAllowances() const { return Result(QStringLiteral("СУТОЧ")); }
    double Lodging() const { return Result(QStringLiteral("ЖИЛЬЕ")); }
    double Travel() const { return Result(QStringLiteral("ПРОЕЗД")); }
    double Total() const;
    // The road takes longer than the whole trip (the dialog shows a hint).
    bool RoadLongerThanTrip() const;

private:
    double Result(const QString &var) const;

    TCollDopZatrati FList;
    TDopZatrati *FLine = nullptr;
    double FSumDoc;
};
