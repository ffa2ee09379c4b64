#pragma once

// Reads the KOEFF rows of a coefficient tab in one statement and builds the
// tree: within a parent by NUM, then KIND descending, then OBOSNOV.

#include "UKoefficentTabs.h"

#include <memory>
#include <vector>

class TIBSQL;
class TKoefficent;

struct TKoefTabNode {
    std::unique_ptr<TKoefficent> Koef;
    std::vector<TKoefTabNode> Children;
};

// Deleted rows (STATE <> 0) only with showDeleted. A row whose INFO cannot
// be read raises EKoeffLoadDB; database errors pass to the caller.
std::vector<TKoefTabNode> LoadKoefTab(TIBSQL &query, const TKoefTabRows &rows, bool showDeleted);
