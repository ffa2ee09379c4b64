#pragma once
// Prepared pages as a grid of cells, for the exports that write tables
// (workbooks, word-processor documents). Column and row boundaries come from
// the edges of the objects on the pages, so that every memo covers a block of
// whole cells: edges closer than the tolerance are one boundary; a memo over
// several columns or rows becomes one merged cell; frames and lines become
// borders on the edges of the places they run along.

#include "RepPrepared.h"
#include "RepTypes.h"

#include <functional>
#include <vector>

// A memo as a cell of the grid: its first row and column and how many it
// covers, with what it shows.
struct TGridCell {
    int Row = 0;
    int Col = 0;
    int RowSpan = 1;
    int ColSpan = 1;
    QString Text;
    // The memo's name, for rules of the caller that look at particular memos.
    QString Name;
    TReportFont Font;
    THAlign HAlign = THAlign::Left;
    TVAlign VAlign = TVAlign::Top;
    bool WordWrap = true;
};

// One sheet: pages of a range one under the other.
struct TGridSheet {
    QString Name;
    // The sheet of the range's first page.
    TPageFormat Format;
    // Where the first column and the first row begin on the first page's
    // sheet, and the widths and heights, millimetres.
    double Left = 0;
    double Top = 0;
    std::vector<double> ColumnWidths;
    std::vector<double> RowHeights;
    std::vector<TGridCell> Cells;
    // The borders drawn on the edges of each place, row by row.
    std::vector<TReportFrame> Borders;
    // Rows that begin a page after the first one.
    std::vector<int> PageBreaks;
    // Page header texts of a workbook sheet, in the spreadsheet's header
    // codes; empty for none.
    QString HeaderLeft;
    QString HeaderCenter;
    QString HeaderRight;
    // The row (from 1) repeated at the top of every printed page; -1 none.
    int PrintTitlesRow = -1;

    int RowCount() const { return int(RowHeights.size()); }
    int ColCount() const { return int(ColumnWidths.size()); }
    TReportFrame &Border(int row, int col) { return Borders.at(size_t(row) * ColumnWidths.size() + size_t(col)); }
    const TReportFrame &Border(int row, int col) const
    {
        return Borders.at(size_t(row) * ColumnWidths.size() + size_t(col));
    }
    // The cell covering a place; none for an empty place.
    const TGridCell *CellAt(int row, int col) const;
};

// A range of prepared pages written as one sheet.
struct TGridPart {
    int FirstPage = 0;
    int PageCount = 0;
    QString Name;
};

struct TGridOptions {
    // Edges closer than this (mm) are one boundary.
    double Tolerance = 0.5;
    // Rows with no text and no border are left out.
    bool NoEmptyRows = false;
    // No page breaks between the pages of a sheet.
    bool NoPageBreaks = false;
    // Called with each page's index and a copy of it before the page enters
    // the grid, and again after it did, also when it failed; a hook may
    // change what the copy shows (hide objects from the export).
    std::function<void(int page, TPreparedPage &copy)> BeforePage;
    std::function<void(int page, TPreparedPage &copy)> AfterPage;
};

// The sheets of the parts (all pages as one sheet when no part is given).
// Only objects shown on exports are written; an object that is visible but
// hidden from exports still keeps its place as empty cells. An exception of
// a hook ends the grid (after AfterPage of that page).
std::vector<TGridSheet> BuildGrid(const TPreparedPages &pages, const std::vector<TGridPart> &parts,
                                  const TGridOptions &options);
