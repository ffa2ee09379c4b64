/*
 * Checks the in-memory workbook model: how a sheet finds, replaces and orders its cell ranges, and
 * how sizes, titles and values are turned into their stored form. Each test builds its own
 * workbook and reaches everything through the sheet, so no state passes between tests. GetRangeSp
 * both looks up and creates, so the order of the calls is part of what is tested: a later
 * rectangle can remove earlier ones. Rectangles are given as left, top, right, bottom, counted
 * from zero.
 */
#include "vteExcel.h"

#include <QDate>

#include <gtest/gtest.h>

namespace {

// Lists the rectangles in the order the sheet holds them, so one comparison covers the number of
// ranges, their places and their order.
std::vector<TvteRect> Places(const TvteXLSWorksheet &sheet)
{
    std::vector<TvteRect> places;
    for (int i = 0; i < sheet.RangesCount(); ++i)
        places.push_back(sheet.RangeByIndex(i)->Place());
    return places;
}

} // namespace

TEST(WorkbookModel, SameRectangleGivesTheSameRange)
{
    TvteXLSWorkbook wb;
    TvteXLSWorksheet *sheet = wb.AddSheet();
    TvteXLSRange *a = sheet->GetRangeSp(1, 2, 3, 4);
    a->SetValue(QStringLiteral("first"));
    a->Font.Style = vtefsBold;
    // Asking again for the identical rectangle must not count as an overlap, which would drop the
    // value and the font set above.
    TvteXLSRange *b = sheet->GetRangeSp(1, 2, 3, 4);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->Value().toString(), QStringLiteral("first"));
    EXPECT_TRUE(b->Font.Bold());
    EXPECT_EQ(sheet->RangesCount(), 1);
    EXPECT_EQ(sheet->Dimensions(), (TvteRect{1, 2, 3, 4}));
}

// A rectangle that shares a cell with an earlier range replaces it whole:
// a one-cell range inside a merged area leaves the rest of the area empty.
TEST(WorkbookModel, PartialOverlapRemovesTheEarlierRangeWhole)
{
    TvteXLSWorkbook wb;
    TvteXLSWorksheet *sheet = wb.AddSheet();
    sheet->GetRangeSp(0, 0, 2, 2)->SetValue(QStringLiteral("merged"));
    sheet->GetRangeSp(3, 0, 3, 0)->SetValue(QStringLiteral("beside"));
    TvteXLSRange *inner = sheet->GetRangeSp(1, 1, 1, 1);
    EXPECT_FALSE(inner->Value().isValid());
    EXPECT_EQ(Places(*sheet), (std::vector<TvteRect>{{3, 0, 3, 0}, {1, 1, 1, 1}}));
    // The length is counted in rows: the three-row merged area is gone, and both ranges left are
    // one row high.
    EXPECT_EQ(sheet->MaxRangeLength(), 1);
}

// Removing two ranges recomputes the tallest height from those that remain,
// so a later search for a low row still reaches a tall range that starts
// far above it (and replaces it, instead of overlapping it).
TEST(WorkbookModel, TallRangeIsStillFoundAfterRemovals)
{
    TvteXLSWorkbook wb;
    TvteXLSWorksheet *sheet = wb.AddSheet();
    TvteXLSRange *tall = sheet->GetRangeSp(5, 0, 5, 9);
    tall->SetValue(QStringLiteral("tall"));
    sheet->GetRangeSp(0, 3, 1, 3);
    sheet->GetRangeSp(0, 4, 1, 4);
    // Covers rows 3 and 4 of columns 0 and 1, so both strips go, while the tall range in column 5
    // stays. Its height, 9 - 0 + 1 = 10, must survive the recomputing.
    sheet->GetRangeSp(0, 3, 1, 4); // overlaps both rows
    EXPECT_EQ(Places(*sheet), (std::vector<TvteRect>{{5, 0, 5, 9}, {0, 3, 1, 4}}));
    EXPECT_EQ(sheet->MaxRangeLength(), 10);
    EXPECT_EQ(sheet->GetRangeSp(5, 0, 5, 9), tall);

    // Touches only the last cell of the tall range, nine rows below its top. A search that looked
    // back fewer rows would miss it and leave two ranges sharing a cell. The tallest left is then
    // rows 3 to 4, so 2.
    sheet->GetRangeSp(5, 9, 5, 9);
    EXPECT_EQ(Places(*sheet), (std::vector<TvteRect>{{0, 3, 1, 4}, {5, 9, 5, 9}}));
    EXPECT_EQ(sheet->MaxRangeLength(), 2);

    std::vector<TvteXLSRange *> row4;
    sheet->RangesOfRow(4, row4);
    ASSERT_EQ(row4.size(), 1u);
    EXPECT_EQ(row4[0]->Place(), (TvteRect{0, 3, 1, 4}));
}

// Ranges stay sorted by top row; equal tops keep the order they came in.
TEST(WorkbookModel, EqualTopsKeepTheirOrder)
{
    TvteXLSWorkbook wb;
    TvteXLSWorksheet *sheet = wb.AddSheet();
    sheet->GetRangeSp(3, 2, 3, 2);
    sheet->GetRangeSp(1, 2, 1, 2);
    sheet->GetRangeSp(0, 5, 0, 5);
    sheet->GetRangeSp(2, 2, 2, 3);
    sheet->GetRangeSp(0, 1, 0, 1);
    EXPECT_EQ(Places(*sheet), (std::vector<TvteRect>{{0, 1, 0, 1}, {3, 2, 3, 2}, {1, 2, 1, 2}, {2, 2, 2, 3}, {0, 5, 0, 5}}));

    // Within a row the ranges come by left column, 1, 2, 3, unlike the sheet's own order of 3, 1,
    // 2 for the same top.
    std::vector<TvteXLSRange *> row2;
    sheet->RangesOfRow(2, row2);
    ASSERT_EQ(row2.size(), 3u);
    EXPECT_EQ(row2[0]->Place().Left, 1);
    EXPECT_EQ(row2[1]->Place().Left, 2);
    EXPECT_EQ(row2[2]->Place().Left, 3);
}

TEST(WorkbookModel, InvertedOrNegativeRectangleIsRefused)
{
    TvteXLSWorkbook wb;
    TvteXLSWorksheet *sheet = wb.AddSheet();
    EXPECT_THROW(sheet->GetRangeSp(2, 0, 1, 0), EvteExcelError);
    EXPECT_THROW(sheet->GetRangeSp(0, -1, 0, 0), EvteExcelError);
    EXPECT_EQ(sheet->RangesCount(), 0);
}

TEST(WorkbookModel, WidthsAndHeightsInTheFileUnits)
{
    // The expected widths agree with (characters * 7 + 5) / 7 * 256, cut to a whole number: 10
    // gives 2742.86, stored as 2742. Below one character the width shrinks in proportion, so 0.5
    // is half of 438.86, stored as 219. The ceiling is 255 * 256 = 65280, which 300 also gets.
    const struct {
        double characters;
        int stored;
    } widths[] = {{0.5, 219}, {10, 2742}, {1, 438}, {8.43, 2340}, {255, 65280}, {300, 65280}};
    TvteXLSWorkbook wb;
    TvteXLSWorksheet *sheet = wb.AddSheet();
    for (const auto &w : widths) {
        TvteXLSCol *col = sheet->GetCol(0);
        col->SetExcelWidth(w.characters);
        EXPECT_EQ(col->Width(), w.stored) << w.characters;
    }
    sheet->GetCol(0)->SetExcelWidth(10);
    // Undoing that formula on 2742 gives about 9.997, too far off for this comparison, so the
    // exact 10 has to come back.
    EXPECT_DOUBLE_EQ(sheet->GetCol(0)->ExcelWidth(), 10);
    sheet->GetCol(0)->SetExcelWidth(0.5);
    EXPECT_DOUBLE_EQ(sheet->GetCol(0)->ExcelWidth(), 0.5);

    TvteXLSRow *row = sheet->GetRow(7);
    EXPECT_EQ(row->FHeight, 255);
    row->SetExcelHeight(24);
    // Heights are kept in twips, 20 to a point: 24 * 20 = 480.
    EXPECT_EQ(row->FHeight, 480);
    EXPECT_DOUBLE_EQ(row->ExcelHeight(), 24);
    // Half twips go to the even neighbour.
    row->SetExcelHeight(0.125);
    EXPECT_EQ(row->FHeight, 2);
    row->SetExcelHeight(0.375);
    EXPECT_EQ(row->FHeight, 8);
    // No row is taller than the 409.5 points the spreadsheet programs keep.
    row->SetExcelHeight(500);
    EXPECT_EQ(row->FHeight, 8190);
    row->SetExcelHeight(409.5);
    EXPECT_EQ(row->FHeight, 8190);
    EXPECT_EQ(sheet->GetRow(7), row);
    // No range was made here; column 0 and row 7 alone give the sheet its extent.
    EXPECT_EQ(sheet->Dimensions(), (TvteRect{0, 7, 0, 7}));
}

TEST(WorkbookModel, TitlesAndUserName)
{
    TvteXLSWorkbook wb;
    EXPECT_EQ(wb.UserNameOfExcel(), QStringLiteral("Morvela"));
    // The limit is 66 characters: the cut leaves 65 letters and a space, and the space is then
    // trimmed.
    wb.SetUserNameOfExcel(QString(65, QChar('u')) + QStringLiteral(" tail of fifteen"));
    EXPECT_EQ(wb.UserNameOfExcel(), QString(65, QChar('u')));
    wb.SetUserNameOfExcel(QString(80, QChar('n')));
    EXPECT_EQ(wb.UserNameOfExcel().size(), 66);

    TvteXLSWorksheet *first = wb.AddSheet();
    EXPECT_EQ(first->Title(), QStringLiteral("Sheet1"));
    first->SetTitle(QString(30, QChar('t')) + QStringLiteral(" and more"));
    EXPECT_EQ(first->Title(), QString(30, QChar('t')));
    // Shows that the cut to 31 characters comes before the trimming: two spaces and 29 letters
    // remain, then the letters alone. Trimming first would leave 31.
    first->SetTitle(QStringLiteral("  ") + QString(40, QChar('x')));
    EXPECT_EQ(first->Title(), QString(29, QChar('x')));

    // The number starts at the count of sheets plus one and skips titles
    // taken in any letter case.
    TvteXLSWorkbook other;
    other.AddSheet()->SetTitle(QStringLiteral("sheet2"));
    other.AddSheet()->SetTitle(QStringLiteral("Sheet3"));
    // Two sheets exist, so the number starts at 3; that title is taken, which gives 4.
    EXPECT_EQ(other.AddSheet()->Title(), QStringLiteral("Sheet4"));
    EXPECT_EQ(other.Sheets(2)->IndexInWorkBook(), 2);
}

// The kind follows the type of the value: int and double are numbers, while a bool, a 64-bit
// integer, a date and an empty value become text. In strings a CR LF pair becomes a single LF, but
// a lone CR stays.
TEST(WorkbookModel, ValuesKeepTheirKind)
{
    TvteXLSWorkbook wb;
    TvteXLSWorksheet *sheet = wb.AddSheet();
    const struct {
        QVariant value;
        TvteCellDataType kind;
        QString text;
    } cases[] = {
        {QStringLiteral("a\r\nb\r\nc\rd"), vtecdtString, QStringLiteral("a\nb\nc\rd")},
        {QVariant(2.5), vtecdtNumber, QString()},
        {QVariant(int(7)), vtecdtNumber, QString()},
        {QVariant(true), vtecdtString, QStringLiteral("True")},
        {QVariant(qint64(12345678901)), vtecdtString, QStringLiteral("12345678901")},
        {QVariant(QDate(2024, 3, 9)), vtecdtString, QStringLiteral("09.03.2024")},
        {QVariant(), vtecdtString, QString()},
    };
    int row = 0;
    for (const auto &c : cases) {
        // A row of its own gives each case a fresh range, with nothing left from the case before.
        TvteXLSRange *range = sheet->GetRangeSp(0, row, 0, row);
        ++row;
        range->SetValue(c.value);
        EXPECT_EQ(range->CellDataType(), c.kind) << c.value.toString().toStdString();
        if (c.kind == vtecdtString)
            EXPECT_EQ(range->ValueText(), c.text);
        else
            EXPECT_EQ(range->Value(), c.value);
    }
}
