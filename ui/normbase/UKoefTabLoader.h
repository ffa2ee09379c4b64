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
    QString Obosnov; // the row's OBOSNOV, which orders rows of one NUM and KIND
};

// Deleted rows (STATE <> 0) only with showDeleted. A row whose INFO cannot
// be read raises EKoeffLoadDB; database errors pass to the caller.
std::vector<TKoefTabNode> LoadKoefTab(TIBSQL &query, const TKoefTabRows &rows, bool showDeleted);

class TCollKoefficent;

// The index set that holds the list's index coefficients: from the first
// coefficient of level 2000, parents are followed up to the user root and
// the last code before the root is the set. A missing row ends the walk at
// the code reached; no such coefficient gives an empty text.
QString KoefIndexSetOfList(TIBSQL &query, const TCollKoefficent &list);
