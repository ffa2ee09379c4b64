// Grid sheets of prepared pages written as .xlsx and .ods workbooks and
// read back by LibreOffice.
#include "ExcelReadBack.h"
#include "UReportWorkbook.h"
#include "vteExcel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Makes a framed text object; positions and sizes are in millimetres. Neighbours must share exact
// edges, as 20 + 50 = 70 does below, to fall into adjoining grid columns.
TReportObject Memo(double left, double top, double width, double height, const QString &text)
{
    TReportObject o;
    o.Left = left;
    o.Top = top;
    o.Width = width;
    o.Height = height;
    o.Text = text;
    // Set together with Text, so that both describe the same content.
    o.Lines = text.split(QLatin1Char('\n'));
    o.Frame.Left = o.Frame.Top = o.Frame.Right = o.Frame.Bottom = true;
    return o;
}

// Two pages: a title over three columns, then a row of three cells; the
// second page one row with a text of XML's own characters.
void FillTwoPages(TPreparedPages &pages)
{
    TPreparedPage first;
    // The title spans 20 to 170, exactly the outer edges of the three cells under it. The page
    // therefore gives three columns and two rows, with the title merged over the first row.
    TPreparedBand band;
    band.Objects = {Memo(20, 10, 150, 8, QStringLiteral("Кошторис № 7")), Memo(20, 18, 50, 6, QStringLiteral("1")),
                    Memo(70, 18, 50, 6, QStringLiteral("Рядок")), Memo(120, 18, 50, 6, QStringLiteral("1 234,56"))};
    band.Objects[0].Font.Bold = true;
    band.Objects[0].HAlign = THAlign::Center;
    // The page stores a copy, so band can be given new objects for the second page.
    first.Bands.push_back(band);
    pages.Pages().push_back(first);
    TPreparedPage second;
    // These characters have a meaning in XML and must come back unchanged from both file formats.
    band.Objects = {Memo(20, 10, 100, 6, QStringLiteral("<&\"'> знаки")), Memo(120, 10, 50, 6, QStringLiteral("2"))};
    second.Bands.push_back(band);
    pages.Pages().push_back(second);
}

} // namespace

// The grid in the workbook model: merged title, widths, heights, borders,
// page setup and header.
TEST(ReportWorkbook, SheetsInTheModel)
{
    TPreparedPages pages;
    FillTwoPages(pages);
    // Each entry puts one page on a sheet of its own and names that sheet.
    std::vector<TGridSheet> sheets = BuildGrid(pages, {{0, 1, QStringLiteral("2-П_3")}, {1, 1, QStringLiteral("Знаки")}},
                                               TGridOptions());
    // Set on the first sheet only, so the second can show what happens to the header margin
    // without a header.
    sheets[0].HeaderLeft = QStringLiteral("&8 Борвіна");
    sheets[0].PrintTitlesRow = 1;
    TvteXLSWorkbook workbook;
    FillReportWorkbook(sheets, workbook);
    ASSERT_EQ(workbook.SheetsCount(), 2);
    TvteXLSWorksheet &sheet = *workbook.Sheets(0);
    EXPECT_EQ(sheet.Title(), "2-П_3");
    EXPECT_EQ(workbook.Sheets(1)->Title(), "Знаки");
    // The arguments go column, row, column, row: columns 0 to 2 of row 0, the whole merged title.
    TvteXLSRange *title = sheet.GetRangeSp(0, 0, 2, 0);
    EXPECT_EQ(title->Value().toString(), "Кошторис № 7");
    EXPECT_TRUE(title->Font.Bold());
    EXPECT_EQ(title->HorizontalAlignment, vtexlHAlignCenter);
    EXPECT_EQ(title->Borders[vtexlEdgeTop].LineStyle, vtelsThin);
    EXPECT_EQ(title->Borders[vtexlEdgeLeft].LineStyle, vtelsThin);
    // Millimetres to points: 8 * 72 / 25.4 is about 22.68. The tolerance leaves room for rounding
    // of the stored height.
    EXPECT_NEAR(sheet.FindRow(0)->ExcelHeight(), 8 * 72 / 25.4, 0.05);
    EXPECT_GT(sheet.FindCol(0)->Width(), sheet.FindCol(0)->Width() / 2);
    // Both columns are 50 mm wide on the page.
    EXPECT_EQ(sheet.FindCol(0)->Width(), sheet.FindCol(1)->Width());
    EXPECT_EQ(sheet.PageSetup().LeftHeader, "&8 Борвіна");
    EXPECT_NEAR(sheet.PageSetup().HeaderMargin, 0.19, 1e-9);
    // 10 / 25.4 is 0.3937 inch, within the tolerance.
    EXPECT_NEAR(sheet.PageSetup().TopMargin, 0.394, 0.001) << "10 mm, above 0.37 inch";
    EXPECT_EQ(sheet.PageSetup().PaperSize, vtexlPaperA4);
    EXPECT_EQ(sheet.PrintTitlesRow, 0) << "the grid's first row is the workbook's row 0";
    EXPECT_EQ(workbook.Sheets(1)->PageSetup().HeaderMargin, 0) << "no header, no header margin";
}

// Both formats open in LibreOffice with every text in its cell.
TEST(ReportWorkbook, FilesOpenWithTheirCells)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TPreparedPages pages;
    FillTwoPages(pages);
    // The sheet names become part of the CSV file names that are read below, so they must match
    // "book-First.csv" and "book-Second.csv".
    const std::vector<TGridSheet> sheets =
        BuildGrid(pages, {{0, 1, QStringLiteral("First")}, {1, 1, QStringLiteral("Second")}}, TGridOptions());
    for (const QString &name : {QStringLiteral("book.xlsx"), QStringLiteral("book.ods")}) {
        const QString file = dir.filePath(name);
        QString error;
        ASSERT_TRUE(WriteReportWorkbook(sheets, file,
                                        name.endsWith(QLatin1String("ods")) ? TWorkbookFormat::Ods : TWorkbookFormat::Xlsx,
                                        error))
            << error.toStdString();
        // Both workbooks are called "book" and would give the same CSV names. A folder for each
        // keeps the second round from reading the results of the first.
        const QString out = dir.filePath(name + QStringLiteral("-csv"));
        QDir().mkpath(out);
        // Without the converted files the checks below would say nothing, so the test stops here.
        ASSERT_TRUE(SofficeConvert({file}, QStringLiteral("csv"), out));
        const QList<QStringList> first = ReadCsv(out + QStringLiteral("/book-First.csv"));
        ASSERT_GE(first.size(), 2) << name.toStdString();
        EXPECT_EQ(first[0].value(0), "Кошторис № 7");
        // Compares the whole row, so an extra column fails too. The amount contains a comma, which
        // also tests the quoting between the converter and ReadCsv().
        EXPECT_EQ(first[1], QStringList({"1", "Рядок", "1 234,56"}));
        const QList<QStringList> second = ReadCsv(out + QStringLiteral("/book-Second.csv"));
        ASSERT_GE(second.size(), 1) << name.toStdString();
        EXPECT_EQ(second[0].value(0), "<&\"'> знаки");
        // Looks at the last field, wherever the grid has put the second column.
        EXPECT_EQ(second[0].value(second[0].size() - 1), "2");
    }
    // A workbook that cannot be written leaves no file and says why.
    QString error;
    // The parent folders don't exist, so the file can't be created.
    EXPECT_FALSE(WriteReportWorkbook(sheets, dir.filePath(QStringLiteral("no/such/book.xlsx")), TWorkbookFormat::Xlsx, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no/such/book.xlsx"))));
}
