#pragma once
// What the editing mode of the normative base window writes, apart from its
// widgets: rate rows edited, added, moved to another code, deleted and with
// A and B swapped; corrections with their ranges added, edited and deleted;
// the edit log and the record of deleted corrections. Every statement runs
// on the caller's statement object with bound values and is committed
// retaining.
//
// The editing mode is off in every run of the program: flDevelMode and
// flEditorMode (UConstStr.h) are set by nothing but tests.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class TIBRascenkaParent;
class TIBRascenka;
class TIBSQL;
class TPopravka;

// The commands of the editing mode are offered: a mode is on and the user
// may edit the normative base.
bool NormBaseEditingOn();

// How an editor of a rate or of a correction was closed.
enum TEditClose {
    ecNone,     // not applied: nothing is written
    ecEdit,     // applied to the edited item
    ecNew,      // applied as a new item
    ecEditNext, // applied, and the next item is to be edited
};

// The kinds of rates, each with its own editor: ordinary rates, inspection
// rates (family 5) and non-standard equipment (family 6).
enum TRascKind { rkOrdinary, rkObserve, rkN2 };
TRascKind RascKindOfFamily(int tpBook);

// The editor forms the commands open, modal, on a copy of the focused item;
// each edits the item in place and tells how it was closed. The correction
// editor also edits the two lists of range starts and ends. Bound by the
// program to its editor forms; tests bind their own.
using TRascEditorRun = std::function<TEditClose(QWidget *owner, TIBRascenkaParent &record, TRascKind kind)>;
using TPoprEditorRun =
    std::function<TEditClose(QWidget *owner, TPopravka &popr, QStringList &firsts, QStringList &lasts)>;
extern TRascEditorRun RunRascEditor;
extern TPoprEditorRun RunPoprEditor;

// --- Files.
// The edit log: "borvinaua_editor.log" in the data root.
QString EditorLogFileName();
// Appends one entry (skipped when empty) to the edit log.
void WriteEditorLog(const QString &entry);
// The block written after A and B of a rate were swapped: a rule of 67 "-",
// "#editrasc=" and the short code, "#datetime=" and "dd.MM.yy - hh:mm", the
// rule; each block ended by LF CR.
QString SwapABLogBlock(const QString &shortCode, const QDateTime &at);
// The record of deleted corrections of the day, in the data root:
// "Удаление поправок_ua_<year>_<month>_<day>.txt", numbers without leading
// zeros.
QString PoprDeletionFileName(const QDate &day);

// --- Rates.
// A copy of the record as stored (its kind, code, book and V7 record).
std::unique_ptr<TIBRascenkaParent> CopyRasc(TIBRascenkaParent &record);

// What writing an edited rate did.
struct TRascWrite {
    bool Written = false; // a row was changed or added
    bool Added = false;   // a row was added
};

// The questions and messages of the writing of an edited rate: `ask` a
// Yes/No question (true for Yes), `tell` an information message.
struct TEditPrompts {
    std::function<bool(const QString &)> Ask;
    std::function<void(const QString &)> Tell;
};

// Writes the rate the editor closed with `close` on a copy of `old` (the
// record of the row of the old code): the old row updated when the new
// code is its own, refused (told) when it is another rate's, or added when it does not and the editor closed as new; an
// edit to a code that is not in the base asks (ordinary rates and
// non-standard equipment) whether to move the rate to the new code, and
// is refused for inspection rates. Ordinary rates log the differences (an
// update) or the new rate (an add). Database errors pass on.
TRascWrite WriteEditedRasc(TIBSQL &query, TIBRascenkaParent &old, TIBRascenkaParent &edited, TEditClose close,
                           TRascKind kind, const TEditPrompts &prompts);

// Exchanges A and B of the rate; when its row exists the row is updated and
// the swap logged. Returns whether the row was written.
bool SwapRascAB(TIBSQL &query, TIBRascenka &record, const QDateTime &at);

// --- Corrections.
// Writes the correction with its ranges (short or full codes; the ends'
// all-zero groups filled with code-255 characters). A new correction whose
// code is in POPR, and an edit of a code that is not, are refused with the
// message given to `refuse`; false then, and nothing is written.
bool WritePopr(TIBSQL &query, TPopravka &popr, const QStringList &firsts, const QStringList &lasts, TEditClose close,
               const std::function<void(const QString &)> &refuse);
// Deletes the correction and its links and appends the two statements that
// delete them to the day's record of deleted corrections.
void DeletePopr(TIBSQL &query, const QString &code, const QDate &day);
