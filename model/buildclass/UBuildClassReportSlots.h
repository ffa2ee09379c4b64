#pragma once
// What the calculator windows ask of the Word report library, which sits
// beside them: start-up fills each entry; an empty entry leaves the
// windows' report commands disabled. Tests fill them with fakes.

#include <QString>

#include <functional>

class QWidget;
class TCollBuildClass;
class TCollPodpis;

// One calculation whose report is built or opened: its objects and result
// record (with the number and the header texts), the signature lines of
// its print options, the variant of the norm, the report language (0
// Russian, 1 Ukrainian), and the keys of its stored copy.
struct TBuildClassReportRequest {
    TCollBuildClass *List = nullptr;
    const TCollPodpis *Signatures = nullptr;
    int TypeRascheta = 0;
    int LangReport = 1;
    QString ProjectGuid;
    QString EstimId;
};

struct TBuildClassReportSlots {
    // The document has a stored copy of its report.
    std::function<bool(const QString &projectGuid, const QString &estimId)> HasReport;
    // Builds the report into the document's copy and opens it: from a fresh
    // copy of the default template of the variant and language, or (not
    // fresh) refilling the stored copy, whose template gives the language.
    // False when no document could be made; the reason has been shown.
    std::function<bool(QWidget *owner, const TBuildClassReportRequest &request, bool freshCopy)> ShowReport;
};

TBuildClassReportSlots &BuildClassReportSlots();
