#pragma once
// Texts of the characteristic cell of a line of an estimate by price
// collections: what the rate tree draws, and what it measures for the
// row's height.

#include <QString>

class TRascenkaParent;

// The characteristic, then the note ("Прим.: "), the calculation text with
// its cost, the main indicator and the quantity when it is not 1, each on
// a line of its own, and the main indicator's formula in parentheses.
QString HaracterCellText(TRascenkaParent &line, int lang);
// The same built on the user name and without the formula: the text whose
// height the row takes.
QString HaracterMeasureText(TRascenkaParent &line);
