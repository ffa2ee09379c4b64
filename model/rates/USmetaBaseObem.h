#pragma once
// The main indicator of a line of an estimate by price collections typed by
// the user, and what the line does after it changes.

#include <QString>

class ISmetaBasePosition;

// After a new main indicator: 0 without a line; for a line that needs the
// coefficients of typical projects 2 when the indicator is above 1 (the
// B=0 coefficient dialog is offered) and 1 otherwise; any other line
// chooses its interpolation mode, hands back its note in `note`, and 3.
int AfterSetObem(ISmetaBasePosition *line, QString *note = nullptr);

enum TObemChange {
    ocNone,      // the line refuses the edit, or the text is unchanged
    ocBadNumber, // the text is no number: the old text is back
    ocNegative,  // a volume below 0: the old text is back
    ocChanged,
};
struct TObemResult {
    TObemChange Change = ocNone;
    int After = 0; // AfterSetObem's answer when changed
    QString Note;  // the line's interpolation note
    QString Old;   // the text before (when changed)
};
// The typed text becomes the line's main indicator ("," or "." as the
// decimal point; an empty text is 0). A negative volume is refused.
TObemResult ChangeObem(ISmetaBasePosition *line, const QString &text);
// Puts the text the line had before back (after a change whose cost was
// refused), with what follows a change of the indicator.
void RestoreObem(ISmetaBasePosition *line, const QString &old);
// The message for a text that is no number.
QString ObemErrorText();
// The message for a negative main indicator.
QString ObemNegativeText();
// The message for a main indicator whose cost would pass the largest amount
// an estimate holds (MaxMoneyAmount).
QString ObemTooLargeText(const QString &typed);
