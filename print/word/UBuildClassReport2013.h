#pragma once
// The Word report of a consequence-class calculation by ДСТУ-Н Б
// В.1.2-16:2013 (variants 0 and 1): the templates of the variant and
// language, the per-object blocks, the document properties and the
// numbered lists the templates show.

#include "UHiEcoDanger.h"

#include <QString>
#include <QStringList>

#include <vector>

class TCollBuildClass;
class TCollPodpis;
class TWordDocument;

// The main template of the variant and language (the object block is the
// next number): variant 1 10 (Ukrainian) or 12 (Russian), else 6 or 8.
int BuildClassMainTemplate2013(int typeRascheta, int langReport);
// The report language of a stored copy made from that template: Russian
// for 8 and 12, else Ukrainian.
int BuildClassLangOfTemplate2013(int reportId);

struct TBuildClassReportData {
    TCollBuildClass *List = nullptr;
    const TCollPodpis *Signatures = nullptr;
    int TypeRascheta = 0;
    int LangReport = 1;
    // The high-danger kinds (2013) or activity kinds (2019) by id.
    std::vector<THiEcoDangerRow> Kinds;
};

// Fills the main document from the data, with blocks copied from the
// object-block template; the complex object is recomputed first.
void BuildReport2013(TWordDocument &main, const TWordDocument &block, const TBuildClassReportData &data);

// The names the builder writes: the document properties (which the main
// templates define), the per-object properties (fields of the block
// templates) and the numbered lists (bookmarks of the main templates).
QStringList BuildClassDocumentProperties2013();
QStringList BuildClassObjectProperties2013();
QStringList BuildClassLists2013();
