/*
 * Composes the report's title lines afresh from the project and the calculation on each call and
 * keeps no state; both languages share one number and one tail, so they differ only in program
 * title and document name.
 */
#include "UCategoryReportHeaders.h"

#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UConstStr.h"

const QString ReportProgramVersion = QStringLiteral("5.8.5");

namespace {

// The printed-document kind of the calculation.
constexpr int PrintedKindCategory = 9;

} // namespace

TCategoryReportHeaders CategoryReportHeaders(TCollSmetaDocument &project, TSmetaDocument &calc)
{
    TCategoryReportHeaders h;
    h.EstimNumber = calc.Num;
    h.LeftHeader = (ProgramName + QStringLiteral(" версия ") + ReportProgramVersion).trimmed();
    h.LeftHeaderUA = (QStringLiteral("Ольвента - БОРВІНА версія ") + ReportProgramVersion).trimmed();
    TPrintDoc *print = calc.getCurrentPrintOpt();
    // A calculation without print options falls back to the project's own number, as does a
    // PrintTitle of 0.
    const QString number = print && print->PrintTitle != 0 ? project.get_NumZak() : project.Num;
    const QString tail = QStringLiteral("_") + calc.Num.left(26);
    h.RightHeader = (number + QStringLiteral("_") + GetTipDocuments(0, PrintedKindCategory) + tail).trimmed();
    h.RightHeaderUa = (number + QStringLiteral("_") + GetTipDocuments(1, PrintedKindCategory) + tail).trimmed();
    return h;
}
