// Prepared pages as a grid of cells: boundaries, merged cells, borders,
// what the export does not show, the page hooks.
#include "RepGrid.h"
#include "ReportTestSupport.h"

#include <stdexcept>

namespace {

TReportObject GridMemo(double left, double top, double width, double height, const QString &text)
{
    TReportObject o;
    o.Name = text;
    o.Left = left;
    o.Top = top;
    o.Width = width;
    o.Height = height;
    o.Text = text;
    o.Lines = QStringList{text};
    return o;
}

TReportObject GridLine(double left, double top, double width, double height)
{
    TReportObject o;
    o.Kind = TObjectKind::Line;
    o.Left = left;
    o.Top = top;
    o.Width = width;
    o.Height = height;
    o.LineWidth = 2;
    return o;
}

void GridAddPage(TPreparedPages &pages, std::vector<TReportObject> objects)
{
    TPreparedPage page;
    TPreparedBand band;
    band.Objects = std::move(objects);
    page.Bands.push_back(band);
    pages.Pages().push_back(page);
}

std::vector<TGridSheet> GridOf(const TPreparedPages &pages, const TGridOptions &options = TGridOptions())
{
    return BuildGrid(pages, {}, options);
}

} // namespace

// Edges within the tolerance are one boundary; a memo over three columns
// becomes one merged cell.
TEST(ReportGrid, BoundariesAndMergedCells)
{
    struct Case {
        double secondLeft; // where the second memo of the row begins (the first ends at 30)
        int columns;
    };
    for (const Case &c : {Case{30.0, 3}, Case{30.4, 3}, Case{29.6, 3}, Case{30.7, 4}}) {
        TPreparedPages pages;
        GridAddPage(pages, {GridMemo(10, 10, 80, 6, QStringLiteral("Title")), GridMemo(10, 16, 20, 5, QStringLiteral("a")),
                            GridMemo(c.secondLeft, 16, 40 - (c.secondLeft - 30), 5, QStringLiteral("b")),
                            GridMemo(70, 16, 20, 5, QStringLiteral("c"))});
        const TGridSheet g = GridOf(pages).at(0);
        SCOPED_TRACE(c.secondLeft);
        EXPECT_EQ(g.ColCount(), c.columns);
        ASSERT_EQ(g.RowCount(), 2);
        EXPECT_DOUBLE_EQ(g.RowHeights[0], 6);
        EXPECT_DOUBLE_EQ(g.Left, 10);
        EXPECT_DOUBLE_EQ(g.Top, 10);
        const TGridCell *title = g.CellAt(0, 0);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->Text, "Title");
        EXPECT_EQ(title->ColSpan, c.columns);
        EXPECT_EQ(g.CellAt(0, c.columns - 1), title);
        EXPECT_EQ(g.CellAt(1, 0)->Text, "a");
        EXPECT_EQ(g.CellAt(1, c.columns - 1)->Text, "c");
        EXPECT_EQ(g.Cells.size(), 4u);
    }
}

// Frames become borders on the edges of the places they run along; a line
// becomes the bottom border of the row above and the top border of the row
// below it.
TEST(ReportGrid, FramesAndLinesAsBorders)
{
    TPreparedPages pages;
    TReportObject wide = GridMemo(0, 0, 40, 5, QStringLiteral("wide"));
    wide.Frame.Left = wide.Frame.Bottom = true;
    wide.Frame.Width = 0.5;
    GridAddPage(pages, {wide, GridMemo(0, 5, 20, 5, QStringLiteral("x")), GridMemo(20, 5, 20, 5, QStringLiteral("y")),
                        GridLine(0, 10, 40, 0), GridMemo(0, 10, 40, 5, QStringLiteral("z"))});
    const TGridSheet g = GridOf(pages).at(0);
    ASSERT_EQ(g.ColCount(), 2);
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_TRUE(g.Border(0, 0).Left);
    EXPECT_FALSE(g.Border(0, 1).Left) << "the left edge only where the memo begins";
    EXPECT_TRUE(g.Border(0, 0).Bottom && g.Border(0, 1).Bottom);
    EXPECT_FALSE(g.Border(0, 0).Top || g.Border(0, 1).Right);
    EXPECT_DOUBLE_EQ(g.Border(0, 0).Width, 0.5);
    for (int c = 0; c < 2; ++c) {
        EXPECT_TRUE(g.Border(1, c).Bottom) << c;
        EXPECT_TRUE(g.Border(2, c).Top) << c;
        EXPECT_DOUBLE_EQ(g.Border(2, c).Width, 2);
        EXPECT_FALSE(g.Border(1, c).Top) << c;
    }
}

// A memo visible on paper but hidden from exports keeps its place: the
// columns stay, its cells stay empty and borderless.
TEST(ReportGrid, HiddenFromExportLeavesEmptyCells)
{
    TPreparedPages pages;
    TReportObject hidden = GridMemo(30, 0, 20, 5, QStringLiteral("print only"));
    hidden.Visibility = visPreview | visPrint;
    hidden.Frame.Left = hidden.Frame.Top = hidden.Frame.Right = hidden.Frame.Bottom = true;
    TReportObject invisible = GridMemo(50, 0, 20, 5, QStringLiteral("gone"));
    invisible.Visible = false;
    GridAddPage(pages, {GridMemo(0, 0, 30, 5, QStringLiteral("shown")), hidden, invisible});
    const TGridSheet g = GridOf(pages).at(0);
    EXPECT_EQ(g.ColCount(), 2) << "an invisible object takes no place";
    ASSERT_EQ(g.Cells.size(), 1u);
    EXPECT_EQ(g.CellAt(0, 1), nullptr);
    EXPECT_FALSE(g.Border(0, 1).Any());
}

// Pages of a sheet one under the other with a break before each, or
// without breaks; rows with nothing in them dropped on request; a sheet per
// part.
TEST(ReportGrid, PagesRowsAndParts)
{
    TReport report;
    PrepareThreePageReport(report);
    const TPreparedPages &pages = report.PreparedPages();
    ASSERT_EQ(pages.Count(), 3);
    TGridOptions options;
    TGridSheet all = GridOf(pages, options).at(0);
    // Header, eight rows and footer on the first two pages, four rows on the
    // last one: the footer stands apart from the rows there.
    EXPECT_EQ(all.PageBreaks, (std::vector<int>{10, 20}));
    EXPECT_EQ(all.RowCount(), 10 + 10 + 7);
    EXPECT_EQ(all.CellAt(0, 0)->Text, "Кошторис, сторінка 1");
    EXPECT_EQ(all.CellAt(11, 1)->Text, "Рядок 9");
    EXPECT_EQ(all.CellAt(21, 1)->Text, "Знаки <&\"'>");
    EXPECT_EQ(all.CellAt(26, 0)->Text, "- 3 -");

    options.NoPageBreaks = true;
    options.NoEmptyRows = true;
    all = GridOf(pages, options).at(0);
    EXPECT_TRUE(all.PageBreaks.empty());
    EXPECT_EQ(all.RowCount(), 26) << "the gap above the last footer is dropped";
    EXPECT_EQ(all.CellAt(25, 0)->Text, "- 3 -");

    const std::vector<TGridSheet> parts =
        BuildGrid(pages, {{0, 2, QStringLiteral("One")}, {2, 1, QStringLiteral("Two")}}, TGridOptions());
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].Name, "One");
    EXPECT_EQ(parts[0].RowCount(), 20);
    EXPECT_EQ(parts[1].RowCount(), 7);
    EXPECT_EQ(parts[1].CellAt(0, 0)->Text, "Кошторис, сторінка 3");
    EXPECT_DOUBLE_EQ(parts[1].Format.Width, 120);
}

// The hooks see a copy of every page once before and once after it entered
// the grid, also when a page fails; what they hide is not exported and the
// pages themselves stay as they were.
TEST(ReportGrid, PageHooks)
{
    TReport report;
    PrepareThreePageReport(report);
    const TPreparedPages &pages = report.PreparedPages();
    QStringList calls;
    TGridOptions options;
    options.BeforePage = [&](int page, TPreparedPage &copy) {
        calls << QStringLiteral("before %1").arg(page);
        for (TPreparedBand &band : copy.Bands)
            if (band.Kind == TBandKind::PageHeader)
                for (TReportObject &o : band.Objects)
                    o.Visibility = visPreview | visPrint;
    };
    options.AfterPage = [&](int page, TPreparedPage &) { calls << QStringLiteral("after %1").arg(page); };
    const TGridSheet g = GridOf(pages, options).at(0);
    EXPECT_EQ(calls, QStringList({"before 0", "before 1", "before 2", "after 0", "after 1", "after 2"}));
    EXPECT_EQ(g.CellAt(0, 0), nullptr) << "the page header is hidden from the export";
    EXPECT_EQ(pages.Page(0).Bands.front().Objects.front().Visibility, visAll);

    calls.clear();
    auto before = options.BeforePage;
    options.BeforePage = [&](int page, TPreparedPage &copy) {
        before(page, copy);
        if (page == 1)
            throw std::runtime_error("page 2 cannot be exported");
    };
    EXPECT_THROW(GridOf(pages, options), std::runtime_error);
    EXPECT_EQ(calls, QStringList({"before 0", "before 1", "after 0", "after 1"}));
}
