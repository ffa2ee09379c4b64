/*
 * Turns prepared grid sheets into an in-memory workbook and saves it through the .ods or .xlsx
 * writer. Each grid fills one new worksheet: sizes first, then the cells with their format and
 * outer edges, then the borders of places without a cell, then the page setup. The millimetres of
 * the grid become characters, points and inches on the way. The cell pass has to come before the
 * border pass, because it marks the places that the second one must leave alone.
 */
#include "UReportWorkbook.h"

#include "vteExcel.h"
#include "vteOdsWriter.h"
#include "vteXlsxWriter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double MmPerInch = 25.4;

// Column widths in characters of the default font's digit: 7 pixels of a
// 96 dpi screen each, plus 5 pixels of cell margin.
double WorkbookColumnChars(double mm)
{
    // 25.4 mm is 96 pixels, which gives (96 - 5) / 7 = 13 characters; below 5 pixels the result
    // would be negative and is held at 0.
    const double pixels = mm * 96 / MmPerInch;
    return std::max(0.0, (pixels - 5) / 7);
}

TvteXLSLineStyleType WorkbookLine(double points)
{
    if (points <= 1.0)
        return vtelsThin;
    return points <= 2.25 ? vtelsMedium : vtelsThick;
}

TvteXLSHorizontalAlignmentType WorkbookHAlign(THAlign align)
{
    switch (align) {
    case THAlign::Center:
        return vtexlHAlignCenter;
    case THAlign::Right:
        return vtexlHAlignRight;
    case THAlign::Justify:
        return vtexlHAlignJustify;
    default:
        return vtexlHAlignLeft;
    }
}

TvteXLSVerticalAlignmentType WorkbookVAlign(TVAlign align)
{
    switch (align) {
    case TVAlign::Center:
        return vtexlVAlignCenter;
    case TVAlign::Bottom:
        return vtexlVAlignBottom;
    default:
        return vtexlVAlignTop;
    }
}

// One width serves all four sides; a side whose flag is off keeps the border it already has.
void WorkbookBorders(TvteXLSRange &range, const TReportFrame &f)
{
    const TvteXLSLineStyleType line = WorkbookLine(f.Width);
    if (f.Left)
        range.Borders[vtexlEdgeLeft].LineStyle = line;
    if (f.Top)
        range.Borders[vtexlEdgeTop].LineStyle = line;
    if (f.Right)
        range.Borders[vtexlEdgeRight].LineStyle = line;
    if (f.Bottom)
        range.Borders[vtexlEdgeBottom].LineStyle = line;
}

void FillWorkbookSheet(const TGridSheet &grid, TvteXLSWorksheet &sheet)
{
    // Without a name the sheet keeps the title AddSheet gave it.
    if (!grid.Name.isEmpty())
        sheet.SetTitle(grid.Name);
    for (int c = 0; c < grid.ColCount(); ++c)
        sheet.GetCol(c)->SetExcelWidth(WorkbookColumnChars(grid.ColumnWidths[size_t(c)]));
    for (int r = 0; r < grid.RowCount(); ++r)
        sheet.GetRow(r)->SetExcelHeight(grid.RowHeights[size_t(r)] * 72 / MmPerInch);
    std::vector<bool> covered(size_t(grid.RowCount() * grid.ColCount()), false);
    for (const TGridCell &cell : grid.Cells) {
        // Spans are cut at the grid's edge: with 5 columns, a cell at column 3 spanning 4 ends at
        // min(5, 7) - 1 = 4. A span of 0 would put the end before the start, and GetRangeSp throws
        // on that.
        const int right = std::min(grid.ColCount(), cell.Col + cell.ColSpan) - 1;
        const int bottom = std::min(grid.RowCount(), cell.Row + cell.RowSpan) - 1;
        TvteXLSRange *range = sheet.GetRangeSp(cell.Col, cell.Row, right, bottom);
        range->SetValue(cell.Text);
        range->Font.Name = cell.Font.Name;
        range->Font.Size = std::max(1, int(std::lround(cell.Font.Size)));
        range->Font.Style = uint8_t((cell.Font.Bold ? vtefsBold : 0) | (cell.Font.Italic ? vtefsItalic : 0) |
                                    (cell.Font.Underline ? vtefsUnderline : 0));
        range->HorizontalAlignment = WorkbookHAlign(cell.HAlign);
        range->VerticalAlignment = WorkbookVAlign(cell.VAlign);
        range->WrapText = cell.WordWrap;
        // The outer edges of the places the cell covers.
        TReportFrame edges;
        edges.Width = 0;
        for (int r = cell.Row; r <= bottom; ++r)
            for (int c = cell.Col; c <= right; ++c) {
                const TReportFrame &b = grid.Border(r, c);
                covered[size_t(r * grid.ColCount() + c)] = true;
                // A side counts only on the matching outer edge, since a merged area shows no
                // inner lines; one bordered place is enough to draw the whole edge.
                edges.Left = edges.Left || (c == cell.Col && b.Left);
                edges.Right = edges.Right || (c == right && b.Right);
                edges.Top = edges.Top || (r == cell.Row && b.Top);
                edges.Bottom = edges.Bottom || (r == bottom && b.Bottom);
                // The widest bordered place sets the line for all edges: 0.5 and 1.5 give 1.5, a
                // medium line.
                if (b.Any())
                    edges.Width = std::max(edges.Width, b.Width);
            }
        WorkbookBorders(*range, edges);
    }
    // Places without a text of their own keep the borders drawn there.
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c) {
            const TReportFrame &b = grid.Border(r, c);
            // Requesting a single place inside a merged cell would make GetRangeSp remove that
            // cell with its text, so covered places are skipped.
            if (b.Any() && !covered[size_t(r * grid.ColCount() + c)])
                WorkbookBorders(*sheet.GetRangeSp(c, r, c, r), b);
        }

    TvteXLSPageSetup &setup = sheet.PageSetup();
    const TPageFormat &f = grid.Format;
    setup.LeftMargin = f.LeftMargin / MmPerInch;
    setup.RightMargin = f.RightMargin / MmPerInch;
    setup.TopMargin = f.TopMargin / MmPerInch;
    setup.BottomMargin = f.BottomMargin / MmPerInch;
    setup.Orientation = f.Width > f.Height ? vtexlLandscape : vtexlPortrait;
    setup.PaperSize = f.PaperSize >= 1 && f.PaperSize <= 66 ? TvteXLSPaperSizeType(f.PaperSize) : vtexlPaperA4;
    if (!grid.HeaderLeft.isEmpty() || !grid.HeaderCenter.isEmpty() || !grid.HeaderRight.isEmpty()) {
        setup.LeftHeader = grid.HeaderLeft;
        setup.CenterHeader = grid.HeaderCenter;
        setup.RightHeader = grid.HeaderRight;
        setup.HeaderMargin = 0.19;
        setup.FooterMargin = 0;
        // A 5 mm margin, 0.197 inch, is raised to 0.37 here, so this must follow the conversion
        // above.
        setup.TopMargin = std::max(setup.TopMargin, 0.37);
    }
    // The grid counts rows from 1, the workbook from 0.
    sheet.PrintTitlesRow = grid.PrintTitlesRow > 0 ? grid.PrintTitlesRow - 1 : -1;
}

} // namespace

void FillReportWorkbook(const std::vector<TGridSheet> &sheets, TvteXLSWorkbook &workbook)
{
    for (const TGridSheet &grid : sheets)
        FillWorkbookSheet(grid, *workbook.AddSheet());
}

bool WriteReportWorkbook(const std::vector<TGridSheet> &sheets, const QString &fileName, TWorkbookFormat format,
                         QString &error)
{
    try {
        TvteXLSWorkbook workbook;
        FillReportWorkbook(sheets, workbook);
        if (format == TWorkbookFormat::Ods)
            TvteOdsWriter().Save(workbook, fileName);
        else
            TvteXlsxWriter().Save(workbook, fileName);
        return true;
    } catch (const std::exception &e) {
        // EvteExcelError texts are stored through toStdString, which is UTF-8, so they are read
        // back the same way.
        error = QString::fromUtf8(e.what());
        return false;
    }
}
