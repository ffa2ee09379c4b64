#pragma once
// The Word report of a consequence-class calculation made and shown: the
// calculator windows' report commands, the printing of a calculation from
// the project window, and the deletion of a project's copies, bound at
// start-up to the storage of the program's databases.

#include <QString>

class QWidget;
class TCollSmetaDocument;
class TSmetaDocument;
class TdmReport;
struct TBuildClassReportRequest;
struct TCategoryReportHeaders;

// The program's report storage over its databases (as they are connected
// now).
TdmReport &ProgramReports();

// Builds the report of the calculation into its copy and opens it: from a
// fresh copy of the default template of the variant and language, or
// refilling the stored copy (whose template gives the language; a copy is
// made from the template when there is none). False when no document could
// be made, the reason shown.
bool ShowBuildClassReport(QWidget *owner, TdmReport &reports, const TBuildClassReportRequest &request, bool freshCopy);

// The printing of a calculation from its project: its stored report
// opened, or one made from a fresh copy; false when it has no objects.
bool CategoryReport(QWidget *owner, TdmReport &reports, TCollSmetaDocument &project, TSmetaDocument &calc,
                    const TCategoryReportHeaders &headers);

// The main template of a calculation's variant and language (the object
// block is the next number), and the language of a stored copy's template.
int BuildClassMainTemplate(int typeRascheta, int langReport);
int BuildClassLangOfTemplate(int typeRascheta, int reportId);

// Binds the report slots of the calculator windows, the project window's
// printing of calculations and the project manager's deletion of copies.
void BindWordReports();
