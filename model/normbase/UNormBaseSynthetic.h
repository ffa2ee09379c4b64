#pragma once
// A large synthetic normative base for benchmarks and performance runs of
// the scenario test: many books of design and survey rates with
// percentages by kinds of works, corrections, coefficient folders and
// technical parts, all made up from counters. It is never installed for
// users; its texts say that they are synthetic.

#include "UNormBase.h"

struct TSyntheticSize {
    int Books = 40;          // design and survey books, alternating
    int TablesPerBook = 10;
    int Rates = 20000;       // spread evenly over the tables
    int Koeffs = 2000;       // coefficients, 20 to a folder (folders come on top)
};

// The same size always gives the same base (codes, GUIDs and values).
TNormBase MakeSyntheticNormBase(const TSyntheticSize &size = {});
