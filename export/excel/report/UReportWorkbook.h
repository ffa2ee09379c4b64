#pragma once
// The report engine's workbooks: the grid sheets of prepared pages as a
// workbook of the Excel export's model, saved by its .xlsx or .ods writer.
// The program's start-up makes it the engine's workbook writer.

#include "RepExport.h"

class TvteXLSWorkbook;

// The sheets into the workbook, one worksheet each: column widths and row
// heights, every cell a text (merged over its span) with its font,
// alignment and wrapping, the borders of every place, the sheet's paper,
// orientation and margins; a sheet with header texts gets them in its page
// header as they stand (spreadsheet header codes), 0.19 inch from the edge,
// with a top margin of at least 0.37 inch; the print-titles row. Page
// breaks are not written: the workbook model has no place for them.
void FillReportWorkbook(const std::vector<TGridSheet> &sheets, TvteXLSWorkbook &workbook);

// The engine's workbook writer: false with the reason when the workbook
// cannot be written (no file is left then).
bool WriteReportWorkbook(const std::vector<TGridSheet> &sheets, const QString &fileName, TWorkbookFormat format,
                         QString &error);
