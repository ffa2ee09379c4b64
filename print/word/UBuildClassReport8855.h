#pragma once
// The Word report of a consequence-class calculation by ДСТУ 8855:2019
// (variant 2): templates 14 and 15 (Ukrainian) or 16 and 17 (Russian), the
// per-object blocks with their lists of activity kinds, the document
// properties and the numbered lists.

#include "UBuildClassReport2013.h"

#include <QStringList>

class TWordDocument;

// Fills the main document from the data (the kinds are the activity kinds
// of HIECODANGER_4_15), with blocks copied from the block template; the
// complex object is recomputed first.
void BuildReport8855(TWordDocument &main, const TWordDocument &block, const TBuildClassReportData &data);

QStringList BuildClassDocumentProperties8855();
QStringList BuildClassObjectProperties8855();
QStringList BuildClassLists8855();
