#pragma once
// The rules of the one-line dialog and the calculation frame of the
// additional costs, apart from their widgets: what a variable name may be,
// the formula of a percentage, how a renamed line is written back, and how an
// edited parameter is checked and rolled back.

#include "UClassDopzatrati.h"

#include <QChar>
#include <QString>

// Typing into the variable field: a blank becomes "_"; in an empty field only
// letters (Latin, Cyrillic), "_" and backspace are taken, afterwards digits
// too. The character to insert, upper-cased; a null character when refused.
QChar DzVarNameTypedChar(QChar typed, bool fieldEmpty);

enum TDzVarNameCheck : uint8_t {
    dvnUnchanged = 0, // empty, or the line's own name in edit mode: nothing to do
    dvnDuplicate = 1, // another line of the list has it
    dvnNumber = 2,    // the name is a number
    dvnAccepted = 3,
};
// Checks the trimmed, upper-cased name for the line of the dialog's list. In
// add mode the new line itself (already in the list) does not count as a
// duplicate.
TDzVarNameCheck CheckDzVarName(const TCollDopZatrati &list, const TDopZatrati &line, const QString &name,
                               bool addMode);
// The error text of a refused check (translated); empty otherwise.
QString DzVarNameMessage(TDzVarNameCheck check);

// Gives the line the accepted name: in add mode only its own formula
// follows; in edit mode every formula of the list does.
void RenameDzLine(TCollDopZatrati &list, TDopZatrati &line, const QString &name, bool addMode);

// "VAR = OTHER * 7,5 / 100": the percentage as "#0.#####" with the regional
// decimal separator.
QString DzPercentFormula(const QString &var, const QString &other, double percent);
// "VAR = 12,5": the absolute value with the regional separator.
QString DzAbsoluteFormula(const QString &var, double value);

// Writes the dialog's line back over the list's line that carried origVar:
// when the dialog changed the name, every formula of the list is renamed
// first. False when the list has no such line.
bool WriteBackDzLine(TCollDopZatrati &list, const QString &origVar, const TDopZatrati &edited);

// A new formula for a parameter of a calculation line: stored, then checked
// against the list (when given) and as an input value of the survey
// calculations. On a message the old formula is restored and the message is
// returned; empty when the new formula stays.
QString SetDzParamFormula(TDopZatrati &line, const TCollDopZatrati *list, TItemParam &param,
                          const QString &formula);
