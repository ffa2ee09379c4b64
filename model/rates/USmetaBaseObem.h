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
    ocChanged,
};
struct TObemResult {
    TObemChange Change = ocNone;
    int After = 0; // AfterSetObem's answer when changed
    QString Note;  // the line's interpolation note
};
// The typed text becomes the line's main indicator ("," or "." as the
// decimal point; an empty text is 0).
TObemResult ChangeObem(ISmetaBasePosition *line, const QString &text);
// The message for a text that is no number.
QString ObemErrorText();
