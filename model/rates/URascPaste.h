#pragma once
// Rate lines of an estimate by price collections made from normative
// records sent by the normative base window. Every record is decoded and
// every line made before the first one is placed, so a damaged record
// pastes nothing.

#include "URascClipboard.h"

#include <vector>

class TRascenkaParent;

struct TNormPasteResult {
    // The last line placed; none when nothing was.
    TRascenkaParent *Last = nullptr;
    // The lines placed, in order, and those that take the default
    // coefficients of the normative base (SetKoeffDef) next.
    std::vector<TRascenkaParent *> Placed;
    std::vector<TRascenkaParent *> NeedKoeffDef;
};

// Standard records (kinds 7, 1, -1 and the rest). Kind 7 makes an Ax rate;
// any other kind goes by the book type of its code: 0, 5, 6 and above 17
// are skipped, 9 and 17 make an inspection line with the list's wages, the
// rest a standard rate. A line with a survey type goes to the estimate's
// section of that type when there is one; the others follow the anchor in
// the insertion list and become the anchor. EClipboardRecord when a record
// does not load; nothing is placed then.
TNormPasteResult PasteNormRecords(const std::vector<TClipRascRecord> &records, TCollRascenkaParent &estimate,
                                  const TLinePlace &place, int lang);
// Non-standard equipment records: one line each, following the anchor.
TNormPasteResult PasteNestandRecords(const std::vector<TClipRascRecord> &records, const TLinePlace &place, int lang);
