#pragma once
// The title lines of a consequence-class calculation's Word report: its
// number, the program's title and version in Russian and Ukrainian, and
// the project's number (or order number) with the document's name. One
// rule for the calculator windows and the report.

#include <QString>

class TCollSmetaDocument;
class TSmetaDocument;

struct TCategoryReportHeaders {
    QString EstimNumber;
    QString LeftHeader;
    QString LeftHeaderUA;
    QString RightHeader;
    QString RightHeaderUa;
    bool operator==(const TCategoryReportHeaders &) const = default;
};

// The program's version the report titles name.
extern const QString ReportProgramVersion;

// The lines of the calculation of the project: the project's order number
// when the calculation's print options ask for it, else its number; "_",
// the printed kind's name, "_" and the first 26 characters of the
// calculation's number.
TCategoryReportHeaders CategoryReportHeaders(TCollSmetaDocument &project, TSmetaDocument &calc);
