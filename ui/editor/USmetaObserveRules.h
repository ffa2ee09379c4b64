#pragma once
// What the inspection estimate frame decides without its widgets: which
// cells a rate lets the user edit, how a typed volume or coefficient value
// is taken over, which coefficient rows a rate shows, where pasted rates go,
// the clipboard layout of inspection rates copied in a project window, the
// rates made of normative inspection records, and the refresh of a rate
// from its normative record.

#include "URascClipboard.h"
#include "URascRefresh.h"

#include <QString>

#include <memory>
#include <vector>

class IKoefPopr;
class TCollRascenkaObserve;
class TRascenkaObserve;
class TStream;

// The information message of a rate whose cells cannot be edited.
QString ObserveVolumeInCompositionText();
// A rate computed from its composition (base size 0) takes its volumes in
// the composition: its own cells are not edited.
bool ObserveRascCellsEditable(const TRascenkaObserve &rasc);

// What became of a typed text.
enum class TObserveEdit {
    Unchanged, // the text equals the stored one
    Stored,    // the value and the text were stored
    Failed,    // the evaluator refused the text; nothing changed
};

// A typed volume (of a rate or of a composition line): the same text as
// stored changes nothing; otherwise the text is evaluated as a number or an
// arithmetic expression, and the value is stored together with the text as
// typed. A failure leaves both and gives the evaluator's message,
// translated.
TObserveEdit EditObserveVolume(const QString &typed, QString &text, double &value, QString &error);

// The text the value cell of a coefficient row shows: the value ("#0.00###")
// only when it differs from the default value, else nothing.
QString ObserveKoefValueText(const IKoefPopr &item);
// A typed value of a coefficient row: the trimmed text equal to the formula
// changes nothing; otherwise the text (the default value as "#0.00###" when
// it is empty) becomes the formula and is evaluated into the value. A
// failure restores the old formula and gives the evaluator's message,
// translated.
TObserveEdit EditObserveKoefValue(IKoefPopr &item, const QString &typed, QString &error);
// The rows of the coefficient grid of a rate: every correction, then the
// coefficients a rate line shows (owner kind 50); the ones switched off
// stay, so their counting can be switched on again in the grid.
std::vector<IKoefPopr *> ObserveKoefRows(TRascenkaObserve &rasc);

// Inspection rates copied in a project window: int32 count; per rate int32
// byte length and the rate's stream.
void WriteObserveLines(TStream &stream, const std::vector<TRascenkaObserve *> &lines);
// Every rate read; EClipboardRecord, and no rate at all, when a count, a
// length or a record is bad.
std::vector<std::unique_ptr<TRascenkaObserve>> ReadObserveLines(TStream &stream);
// A rate per normative inspection record sent by the normative base window;
// EClipboardRecord, and no rate at all, when a record does not load.
std::vector<std::unique_ptr<TRascenkaObserve>> ObserveLinesFromRecords(const std::vector<TClipRascRecord> &records);
// The first rate goes right after `focused` (at the end when there is none
// or the list does not hold it), each further one right after the one
// before it. Returns the last rate placed; none for no rates.
TRascenkaObserve *PlaceObserveLines(TCollRascenkaObserve &list, const TRascenkaObserve *focused,
                                    std::vector<std::unique_ptr<TRascenkaObserve>> lines);

// The rate takes short code, names, units, base size, composition, state
// and its comment from the inspection record of its full code; false, and
// the rate unchanged, when the base has no inspection record of that code.
bool RefreshObserveFromBase(TRascenkaObserve &rasc, const TRascLookup &lookup);
