#pragma once

// The rules of the kinds-of-design-works window that work on the per-kind
// coefficient lists alone, apart from its widgets.

#include "UClassKoefProc.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

// The coefficients every selected kind holds: a copy of the first kind's
// list, less every code a further kind lacks (empty when one has no list).
std::unique_ptr<TCollKoefficent> CommonKoefOfKinds(const TCollKoefProc &lists, const std::vector<int> &ids);

// Hands the coefficient window's result R to the selected kinds: a kind
// without a list gets one holding R; a single kind takes R (its list dropped
// when R is empty); several kinds gain the codes of R they lack, or, when R
// is empty, lose the common ordinary coefficients `common` (lists left
// empty dropped).
void ApplyKoefToKinds(TCollKoefProc &lists, const std::vector<int> &ids, const TCollKoefficent &result,
                      const TCollKoefficent &common);

// The coefficients marked for deletion (StateVid 1): code and kind id.
std::vector<std::pair<QString, int>> KoefDelListOf(const TCollKoefProc &lists);
