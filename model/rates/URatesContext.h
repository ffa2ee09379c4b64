#pragma once
// The process-wide state of the rate lines, in one object made on first
// use: the name tables of the kinds of design works and of the constructive
// elements, the table of constructive-element names that the normative
// records fill, the source of new identifiers, the clock, the factory that
// makes a rate line of a stored kind, and the dialogs of the window library
// that the lines open. Tests replace what they need and
// reset the whole with ResetRatesContext().
//
// Used on the GUI thread only.

#include "URatesNames.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class IParent;
class QObject;
class TFactorsObserve;
class TRascenkaParent;

// Entries per language of the constructive-element name table.
inline constexpr int ConstElList1Size = 1002;

// Makes a rate line of a stored kind byte with its owner; none for a kind
// that has no line class.
using TRascenkaFactory = std::function<std::unique_ptr<TRascenkaParent>(uint8_t kind, IParent *parent)>;

// The choice dialog of an inspection factor: shows the rows of the
// factor's set in the language (0 Russian, 1 Ukrainian) with the factor's
// row current; true and the row the user applied, false when the user
// cancelled.
using TChooseFactorObserve =
    std::function<bool(QObject *owner, const TFactorsObserve &factor, int lang, int32_t &fact)>;

class TRatesContext {
public:
    TRatesContext();
    TRatesContext(const TRatesContext &) = delete;
    TRatesContext &operator=(const TRatesContext &) = delete;

    // Kinds of design works, keyed by their ID as decimal text.
    TNamedObjects<TProcentName> VidRabName;
    // Constructive elements, keyed by their ID as decimal text.
    TNamedObjects<TConstructivName> ConstElList;
    // Constructive-element names by language (0 Russian, 1 Ukrainian), then
    // element number.
    std::array<std::array<QString, ConstElList1Size>, 2> ConstElList1;

    // A new identifier (GetNewId by default).
    std::function<QString()> NewId;
    // The current date and time (the system clock by default).
    std::function<QDateTime()> Now;
    // The line factory (CreateRascenkaBuiltIn by default).
    TRascenkaFactory CreateLine;
    // The factor choice dialog; bound by the window library at start-up
    // (none in a program without windows).
    TChooseFactorObserve ChooseFactorObserve;
};

// The context, made on first use.
TRatesContext &RatesContext();

// The constructive-element name table (ConstElList1) by language (0, 1) and
// element ID. The IDs come from stored records, so both are checked: outside
// the table the reader gets an empty name and the writer stores nothing
// (false); either is logged.
QString GetConstElName1(int lang, int id);
bool SetConstElName1(int lang, int id, const QString &name);
// Drops the context; the next use makes a fresh one with the defaults.
void ResetRatesContext();
