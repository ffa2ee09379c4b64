#pragma once
// A reader of the cell texts of Office Open XML workbooks (.xlsx): the
// maintenance tools of the package builder read their source tables from
// such workbooks. Values only: shared strings, inline strings, formula
// results and numbers as their stored text; no styles, no formulas.

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

class EXlsxRead : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One worksheet: its rows from the first (row 1 at index 0), each the texts
// of its columns from A (column A at index 0); missing cells are empty.
struct TXlsxSheet {
    QString Name;
    std::vector<QStringList> Rows;
    // The text of a cell by its zero-based row and column; empty outside.
    QString Cell(int row, int column) const;
};

// The workbook's sheets in their order. EXlsxRead when the file is no
// readable workbook.
std::vector<TXlsxSheet> ReadXlsxWorkbook(const QString &fileName);
