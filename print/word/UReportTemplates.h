#pragma once
// The Word report templates the program ships (ids 6-17, report/word/<id>.docx
// beside the executable) in REPORT of the normative database, in their
// stored form.

#include <QString>

class TIBDatabase;

// The templates' folder: "report/word" beside the executable.
QString DefaultReportTemplateDir();
// The title a template row carries: the main documents (even ids) and the
// object blocks (odd ids).
QString ReportTemplateName(int reportId);
// Writes the template files of the folder into REPORT: every one, or only
// those whose row is missing or empty. The count written; a missing folder
// writes none. Database errors pass on.
int InstallReportTemplates(TIBDatabase &normative, const QString &folder, bool missingOnly);
