#pragma once
// The coefficient grids of the estimate editors (a rate's or a table's
// coefficients and corrections): what a row's cells show and how a typed
// value, name or print note is taken over. Both kinds of row are seen
// through IKoefPopr.

#include <QString>

class IKoefPopr;

// The value cell: the fact value ("#0.00###") while it differs from the
// default value, else nothing.
QString KoefRowValueText(const IKoefPopr &item);
// The default value and the fact value as the grid shows them.
QString KoefRowNumberText(double value);

// A value typed into the row. The trimmed text equal to the current
// formula changes nothing (false, no error). Otherwise the text (an empty
// one: the default value) becomes the formula and is evaluated: an error
// restores the old formula and comes back in `error` (the evaluator's
// text, untranslated), false; a value becomes the fact value, true.
bool SetKoefRowValue(IKoefPopr &item, const QString &text, QString &error);
// The name and print note of the language from the row's two cells; true
// when either changed.
bool SetKoefRowNames(IKoefPopr &item, int lang, const QString &name, const QString &namePrn);
