#pragma once
// Edits of selected lines of an estimate by price collections that keep
// every line in its list: moving and excluding from the calculation.

#include <vector>

class TRascenkaParent;

// Swaps the line with its previous (up) or next sibling in the list that
// holds it; a line never leaves its section. False when there is no such
// sibling.
bool MoveLine(TRascenkaParent &line, bool up);
// Every selected line takes the opposite of the focused line's counted
// state; returns the state they took.
bool ToggleExcludeCalc(const std::vector<TRascenkaParent *> &selected, TRascenkaParent &focused);
