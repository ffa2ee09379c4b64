#pragma once
// The workbook model saved as an Office Open XML workbook (.xlsx): one
// worksheet per sheet with its cells, merged areas, fonts, borders,
// alignment, number formats, row heights, column widths, page setup and
// page header, and the print-titles row as the sheet's "_xlnm.Print_Titles".

#include "vteWriters.h"

class TvteXlsxWriter : public TvteCustomWriter {
public:
    // Checks the limits (1 048 576 rows, 16 384 columns, 32 767 characters a
    // cell), then writes through a temporary file renamed into place; raises
    // EvteExcelError, leaving an earlier file as it was.
    void Save(TvteXLSWorkbook &workbook, const QString &fileName) override;
    QByteArray ToBytes(const TvteXLSWorkbook &workbook) const;
};
