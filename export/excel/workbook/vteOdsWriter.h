#pragma once
// The workbook model saved as an OpenDocument spreadsheet (.ods): one table
// per sheet with its cells, merged areas, fonts, borders, alignment, row
// heights, column widths, the page layout and page header of each sheet,
// and the print-titles row as the table's header rows.

#include "vteWriters.h"

class TvteOdsWriter : public TvteCustomWriter {
public:
    // Checks the limits (1 048 576 rows, 16 384 columns, 32 767 characters a
    // cell), then writes through a temporary file renamed into place; raises
    // EvteExcelError, leaving an earlier file as it was.
    void Save(TvteXLSWorkbook &workbook, const QString &fileName) override;
    QByteArray ToBytes(const TvteXLSWorkbook &workbook) const;
};

// The number style of a spreadsheet format code's first section, as the
// children of a number:number-style (for tests: "0.00" → decimals 2); empty
// when the code has no number part this writer can express.
struct TvteOdsNumberFormat {
    bool Valid = false;
    int Decimals = 0;
    int MinDecimals = 0;
    int MinIntegerDigits = 1;
    bool Grouping = false;
    QString Prefix, Suffix;
};
TvteOdsNumberFormat VteOdsNumberFormat(const QString &format);
