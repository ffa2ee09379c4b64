#pragma once
// The commands that change which lines a form-2-П estimate holds: empty
// lines of each kind, sections, survey sections, pasted lines, lines
// refreshed from the normative database and deleted lines; and the edit of
// a line's basis code. They work on the view and the estimate only, so the
// frame's actions call them and tests drive them without widgets. Questions
// and messages go through TSmetaAsk.

#include "URascRefresh.h"

#include <QString>

#include <functional>

class ISmetaBaseView;
class TRascenkaParent;
class TStream;

// Shows the message box of the text with those flags and returns the
// button (IDYES, IDNO, IDOK ...).
using TSmetaAsk = std::function<int(const QString &text, int flags)>;

// An empty line of the kind (standard rate or note) right after the focused
// line, in the list that holds it; at the end of the estimate's list without
// one. No recalculation: the user types the code next. Returns the line.
TRascenkaParent *InsertEmptyLine(ISmetaBaseView &view, int kind);

// A text position (4), note (3) or calculation line (7). A calculation line
// first takes its formula through chooseFormula; false leaves the estimate
// unchanged. On a focused section the user chooses between its own list
// (Yes) and the place after it (No). The estimate is recalculated and shown
// with the new line focused; none when nothing was added.
TRascenkaParent *AddTextLine(ISmetaBaseView &view, int kind, const TSmetaAsk &ask,
                             const std::function<bool(TRascenkaParent &line)> &chooseFormula);

// A new section after the focused line's top-level line (a section never
// goes into a section), else at the end. Returns the section.
TRascenkaParent *AddRazdel(ISmetaBaseView &view);

// After the question, the estimate's survey rates regrouped into survey
// sections; false when the user said No.
bool DistributeSurveyRates(ISmetaBaseView &view, const TSmetaAsk &ask);

// Lines copied in a project window (int32 count; per line its kind, int32
// length and record) placed at the focus. Every record is read before any
// line is placed: EClipboardRecord and nothing pasted on a bad one. Returns
// the last line pasted.
TRascenkaParent *PasteProjLines(ISmetaBaseView &view, TStream &stream, const TSmetaAsk &ask);

// The message for a basis code that cannot be in the normative base.
QString BadObosnovText(const QString &code);
// Refreshes the selected lines from the normative database after the
// question. The focused line decides whether it runs: a bad code is
// refused with BadObosnovText, kinds without records do nothing. Lines the
// variant does not cover are passed over; missing codes are reported; the
// estimate is always recalculated and marked. False when nothing ran.
bool RefreshFromBase(ISmetaBaseView &view, TRefreshVariant variant, const TRascLookup &lookup,
                     const TSmetaAsk &ask);

// The delete question for the focused line and the number selected.
QString DeleteQuestion(const TRascenkaParent &focused, int selected);
// Deletes the selected lines of the focused line's list after the
// question (a section with its lines); lines of other lists stay. Returns
// the number deleted.
int DeleteLines(ISmetaBaseView &view, const TSmetaAsk &ask);

// Whether the basis-code cell of the line opens an editor: the lines that
// allow it (text positions and calculation lines), and standard and Ax
// rates, which take the record of the typed code.
bool CanEditObosnovCell(TRascenkaParent &line);
// A basis code typed into the line's cell. A standard or Ax rate whose
// (full) code changes takes everything from the record of the new code,
// when the database has it; a code the database does not have leaves the
// line as it was and says so (oeNotFound), so that the caller tells the
// user. A text position or calculation line takes the text as its code.
enum TObosnovEdit { oeNone, oeChanged, oeNotFound };
TObosnovEdit EditObosnov(TRascenkaParent &line, const QString &text, const TRascLookup &lookup);
// The message for a code the normative base does not have.
QString ObosnovNotFoundText(const QString &typed);

// The estimate marked changed: StateDoc 2 and its lines modified.
void MarkRascModified(ISmetaBaseView &view);
// The project recalculated (with its coefficients pushed down to its
// estimates first when asked).
void CalcProjectOf(ISmetaBaseView &view, bool koeffToSmet);
// How many times CalcProjectOf has recalculated a project in this process:
// an edit must cost one recalculation, and this is how that is seen.
int ProjectRecalculations();

class TCollKoefficent;
class TCollPopravka;
// The outcome of the B=0 coefficient dialog for the line: when it was
// applied (1) with the switch on, parameter A moves into B, A becomes 0 and
// the corrections of calculation type 3 become type 12; in every case the
// line takes the two lists and chooses its interpolation again.
void ApplyKoefB0(TRascenkaParent &line, int dialogResult, bool checkKoeffOut, TCollKoefficent &koef,
                 TCollPopravka &popr);
