// The written files read back by other programs: python3-xlrd for the
// Excel 97-2003 file, LibreOffice for all three formats.

#include "ExcelReadBack.h"

#include "vteExcel.h"
#include "vteOdsWriter.h"
#include "vteXlsxWriter.h"
#include "vteZip.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An estimate-like sheet: a merged bold title, a framed header row that is
// also the print-titles row, texts with line breaks, numbers with a format,
// a merged total; and a second sheet.
void BuildFixture(TvteXLSWorkbook &wb)
{
    TvteXLSWorksheet *sheet = wb.AddSheet();
    sheet->SetTitle(QStringLiteral("Кошторис"));
    sheet->PageSetup().LeftHeader = QStringLiteral("Borvina 5.8.5");
    sheet->PageSetup().HeaderMargin = 0.19;
    // Counted from 0, so this is the third row, which the .xlsx file names as $3:$3.
    sheet->PrintTitlesRow = 2;
    sheet->GetCol(0)->SetExcelWidth(5);
    sheet->GetCol(1)->SetExcelWidth(40);
    sheet->GetCol(2)->SetExcelWidth(12);
    sheet->GetRow(0)->SetExcelHeight(24);

    // Columns 0 to 2 of row 0. Only the first cell has the text; the other two read back as
    // blanks.
    TvteXLSRange *title = sheet->GetRangeSp(0, 0, 2, 0);
    title->SetValue(QStringLiteral("Локальний кошторис №1"));
    title->Font.Name = QStringLiteral("Times New Roman");
    title->Font.Size = 14;
    title->Font.Style = vtefsBold;
    title->HorizontalAlignment = vtexlHAlignCenter;

    const QString heads[] = {QStringLiteral("№"), QStringLiteral("Найменування"), QStringLiteral("Вартість")};
    for (int c = 0; c < 3; ++c) {
        TvteXLSRange *h = sheet->GetRangeSp(c, 2, c, 2);
        h->SetValue(heads[c]);
        h->WrapText = true;
        h->VerticalAlignment = vtexlVAlignCenter;
        for (TvteXLSBorderType edge : {vtexlEdgeLeft, vtexlEdgeRight, vtexlEdgeTop, vtexlEdgeBottom})
            h->Borders[edge].LineStyle = vtelsThin;
    }
    for (int i = 0; i < 3; ++i) {
        sheet->GetRangeSp(0, 3 + i, 0, 3 + i)->SetValue(QString::number(i + 1));
        // The line break goes in as two characters and is expected back as a single \n by both
        // reading programs.
        sheet->GetRangeSp(1, 3 + i, 1, 3 + i)->SetValue(QStringLiteral("Роботи\r\nетапу %1").arg(i + 1));
        TvteXLSRange *sum = sheet->GetRangeSp(2, 3 + i, 2, 3 + i);
        // The sums are 1234.5, 2469 and 3703.5. The total of 7407 is entered below as a plain
        // number, so it has to be changed along with them.
        sum->SetValue(1234.5 * (i + 1));
        sum->Format = QStringLiteral("#,##0.00");
        sum->HorizontalAlignment = vtexlHAlignRight;
    }
    TvteXLSRange *label = sheet->GetRangeSp(0, 6, 1, 6);
    label->SetValue(QStringLiteral("Разом"));
    label->HorizontalAlignment = vtexlHAlignRight;
    TvteXLSRange *total = sheet->GetRangeSp(2, 6, 2, 6);
    total->SetValue(7407.0);
    total->Font.Style = vtefsBold;

    TvteXLSWorksheet *second = wb.AddSheet();
    second->SetTitle(QStringLiteral("Друга"));
    // The only cell is in the second row and column, so a reader that drops leading empty rows or
    // columns is noticed.
    second->GetRangeSp(1, 1, 1, 1)->SetValue(QStringLiteral("x"));
}

// The workbook saved as base.xls, basex.xlsx and baseo.ods in the folder.
struct TSavedThree {
    QString Xls, Xlsx, Ods;
};
// The three base names differ on purpose. Converted files are named after the base alone, so with
// one common name the results of the three formats would overwrite each other in the output
// folder.
TSavedThree SaveInAllThree(TvteXLSWorkbook &wb, const QTemporaryDir &dir, const QString &base)
{
    TSavedThree files{dir.filePath(base + QStringLiteral(".xls")), dir.filePath(base + QStringLiteral("x.xlsx")),
                      dir.filePath(base + QStringLiteral("o.ods"))};
    wb.SaveAsXLSToFile(files.Xls);
    TvteXlsxWriter().Save(wb, files.Xlsx);
    TvteOdsWriter().Save(wb, files.Ods);
    return files;
}

// A cell holds only an index into the workbook's font list. The result refers into the book, which
// must outlive it.
const nlohmann::json &Font(const nlohmann::json &book, const nlohmann::json &cell)
{
    return book["fonts"][cell["font"].get<int>()];
}

} // namespace

TEST(WorkbookReadBack, XlrdReadsValuesMergesAndFormatting)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.xls"));
    TvteXLSWorkbook wb;
    BuildFixture(wb);
    wb.SaveAsXLSToFile(file);

    const nlohmann::json book = ReadXls(file);
    // Stops here when reading failed, because looking up keys in a null value below is not allowed
    // on a constant JSON object.
    ASSERT_TRUE(book.is_object());
    // The fixture sets no user name, so this is the one a new workbook starts with.
    EXPECT_EQ(book["user"], "Morvela");
    ASSERT_EQ(book["sheets"].size(), 2u);
    const nlohmann::json &sheet = book["sheets"][0];
    EXPECT_EQ(sheet["name"], "Кошторис");
    EXPECT_EQ(book["sheets"][1]["name"], "Друга");

    // Rows and columns count from 0. The list takes the first cell and the covered cells of both
    // merged areas, a text with a line break, and numbers with and without a format of their own.
    const struct {
        int row, col;
        const char *type;
        nlohmann::json value;
    } cells[] = {
        {0, 0, "text", "Локальний кошторис №1"},
        {0, 1, "blank", ""},
        {0, 2, "blank", ""},
        {2, 1, "text", "Найменування"},
        {3, 1, "text", "Роботи\nетапу 1"},
        {4, 2, "number", 2469.0},
        {6, 0, "text", "Разом"},
        {6, 1, "blank", ""},
        {6, 2, "number", 7407.0},
    };
    for (const auto &c : cells) {
        const nlohmann::json *cell = XlsCell(sheet, c.row, c.col);
        // A missing cell ends the test here, before the pointer is used.
        ASSERT_TRUE(cell) << c.row << "," << c.col;
        EXPECT_EQ((*cell)["type"], c.type) << c.row << "," << c.col;
        EXPECT_EQ((*cell)["value"], c.value) << c.row << "," << c.col;
    }
    // The upper bounds are exclusive: the title covers row 0 and columns 0 to 2, giving 0,1,0,3,
    // and the total's label covers row 6 and columns 0 to 1, giving 6,7,0,2.
    EXPECT_EQ(sheet["merges"], nlohmann::json::parse("[[0,1,0,3],[6,7,0,2]]"));

    const nlohmann::json &a1 = *XlsCell(sheet, 0, 0);
    EXPECT_EQ(Font(book, a1)["name"], "Times New Roman");
    // Twentieths of a point, 14 * 20.
    EXPECT_EQ(Font(book, a1)["height"], 280);
    EXPECT_EQ(Font(book, a1)["weight"], 1000);
    EXPECT_EQ(a1["h"], 2);
    EXPECT_EQ((*XlsCell(sheet, 0, 2))["xf"], a1["xf"]) << "the merged area's blanks carry its format";
    const nlohmann::json &head = *XlsCell(sheet, 2, 2);
    // All four edges are thin, the line style with code 1.
    EXPECT_EQ(head["borders"], nlohmann::json::parse("[1,1,1,1]"));
    EXPECT_EQ(head["wrap"], 1);
    EXPECT_EQ(head["v"], 1);
    EXPECT_EQ(Font(book, head)["name"], "Arial");
    EXPECT_EQ(Font(book, head)["weight"], 100);
    // The row right below the header has no frame, so the header's borders have not spread to its
    // neighbours.
    EXPECT_EQ((*XlsCell(sheet, 3, 0))["borders"], nlohmann::json::parse("[0,0,0,0]"));
    EXPECT_EQ((*XlsCell(sheet, 5, 2))["format"], "#,##0.00");
    EXPECT_EQ(Font(book, *XlsCell(sheet, 6, 2))["weight"], 1000);

    // 24 points in twentieths. The row number is a string because it is a JSON object key.
    EXPECT_EQ(sheet["heights"]["0"], 480);
    // Widths are in 1/256 of a character with the same 182 added to each: 5 characters give 1462,
    // 40 give 10422 and 12 give 3254.
    EXPECT_EQ(sheet["widths"]["0"], 5 * 256 + 182);
    EXPECT_EQ(sheet["widths"]["1"], 40 * 256 + 182);
    EXPECT_EQ(sheet["widths"]["2"], 12 * 256 + 182);
}

// The same workbook as .xls, .xlsx and .ods, converted to CSV by
// LibreOffice in one run: every sheet under its name with its cells.
TEST(WorkbookReadBack, LibreOfficeReadsAllThreeFormats)
{
    QTemporaryDir dir;
    TvteXLSWorkbook wb;
    BuildFixture(wb);
    const TSavedThree files = SaveInAllThree(wb, dir, QStringLiteral("book"));
    const QString out = dir.filePath(QStringLiteral("csv"));
    ASSERT_TRUE(SofficeConvert({files.Xls, files.Xlsx, files.Ods}, QStringLiteral("csv"), out));

    for (const QString &base : {QStringLiteral("book"), QStringLiteral("bookx"), QStringLiteral("booko")}) {
        SCOPED_TRACE(base.toStdString());
        const QList<QStringList> rows = ReadCsv(out + QStringLiteral("/%1-Кошторис.csv").arg(base));
        // The untouched row 1 still counts, so an index into the CSV rows is also the row index in
        // the sheet.
        ASSERT_EQ(rows.size(), 7);
        // The cells covered by the merged title come out as empty fields, which keeps the columns
        // in place.
        EXPECT_EQ(rows[0], (QStringList{QStringLiteral("Локальний кошторис №1"), QString(), QString()}));
        EXPECT_EQ(rows[2], (QStringList{QStringLiteral("№"), QStringLiteral("Найменування"), QStringLiteral("Вартість")}));
        // The number appears as 1234.5 although its format has two decimals and grouping, so the
        // conversion is expected to give plain values. A grouped number would also bring a comma
        // into the field.
        EXPECT_EQ(rows[3], (QStringList{QStringLiteral("1"), QStringLiteral("Роботи\nетапу 1"), QStringLiteral("1234.5")}));
        EXPECT_EQ(rows[5][2], QStringLiteral("3703.5"));
        EXPECT_EQ(rows[6], (QStringList{QStringLiteral("Разом"), QString(), QStringLiteral("7407")}));
        const QList<QStringList> second = ReadCsv(out + QStringLiteral("/%1-Друга.csv").arg(base));
        ASSERT_EQ(second.size(), 2);
        // The sheet's first row is empty, and the text follows an empty first field.
        EXPECT_EQ(second[1], (QStringList{QString(), QStringLiteral("x")}));
    }
}

// The print-titles row and the page header of the .xlsx and .ods files as
// LibreOffice reads them: both converted to Excel 97-2003 and read with
// xlrd, which shows the sheet's "Print_Titles" name.
TEST(WorkbookReadBack, PrintTitlesOfXlsxAndOds)
{
    QTemporaryDir dir;
    TvteXLSWorkbook wb;
    BuildFixture(wb);
    const QString xlsx = dir.filePath(QStringLiteral("bookx.xlsx"));
    const QString ods = dir.filePath(QStringLiteral("booko.ods"));
    TvteXlsxWriter().Save(wb, xlsx);
    TvteOdsWriter().Save(wb, ods);

    // The packages are first checked as text, so that a fault of the writer can be told from a
    // difference in how LibreOffice reads the file.
    const QString workbookXml = ZipMember(xlsx, QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(workbookXml.contains(
        QStringLiteral("<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">'Кошторис'!$3:$3</definedName>")))
        << workbookXml.toStdString();
    const QString sheetXml = ZipMember(xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("<oddHeader>&amp;LBorvina 5.8.5</oddHeader>"))) << sheetXml.toStdString();
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("header=\"0.19\"")));

    const QString out = dir.filePath(QStringLiteral("xls"));
    ASSERT_TRUE(SofficeConvert({xlsx, ods}, QStringLiteral("xls"), out));
    for (const QString &base : {QStringLiteral("bookx"), QStringLiteral("booko")}) {
        SCOPED_TRACE(base.toStdString());
        const nlohmann::json book = ReadXls(out + QStringLiteral("/%1.xls").arg(base));
        ASSERT_TRUE(book.is_object());
        ASSERT_EQ(book["sheets"].size(), 2u);
        EXPECT_EQ(book["sheets"][0]["name"], "Кошторис");
        EXPECT_EQ(book["sheets"][1]["name"], "Друга");
        // Counted because the loop on its own would also pass when the name is missing altogether.
        int titles = 0;
        for (const auto &name : book["names"]) {
            if (name["name"] != "Print_Titles")
                continue;
            ++titles;
            // The name belongs to the first sheet and not to the whole workbook.
            EXPECT_EQ(name["scope"], 0);
            ASSERT_EQ(name["areas"].size(), 1u);
            // Elements 1 and 2 are the first row and the row after the last, so 2 and 3 mean just
            // the third row.
            EXPECT_EQ(name["areas"][0][1], 2);
            EXPECT_EQ(name["areas"][0][2], 3);
        }
        EXPECT_EQ(titles, 1);
        EXPECT_EQ(book["sheets"][0]["merges"], nlohmann::json::parse("[[0,1,0,3],[6,7,0,2]]"));
        EXPECT_EQ(book["sheets"][0]["heights"]["0"], 480);
    }
}

// Sheet names a spreadsheet program refuses, a header past 255 characters,
// a row past 409.5 points and 3000 texts (more than 128 index buckets of 8
// strings) in all three formats: the names mended alike, the limits kept,
// every text read back by xlrd and by LibreOffice.
TEST(WorkbookReadBack, NamesLimitsAndManyTextsInAllThreeFormats)
{
    // With 3000 strings the index of the .xls file needs (3000 + 127) / 128 = 24 strings a bucket,
    // which makes 125 buckets.
    constexpr int Texts = 3000;
    TvteXLSWorkbook wb;
    TvteXLSWorksheet *first = wb.AddSheet();
    first->SetTitle(QStringLiteral("Лист[1]:*?/\\"));
    first->PageSetup().CenterHeader = QString(300, QChar(u'ж'));
    first->GetRow(0)->SetExcelHeight(500);
    for (int i = 0; i < Texts; ++i)
        first->GetRangeSp(0, i, 0, i)->SetValue(QStringLiteral("текст %1").arg(i));
    wb.AddSheet()->SetTitle(QStringLiteral("лист_1______"));
    wb.AddSheet()->SetTitle(QStringLiteral("  "));
    // The other two sheets get one cell each, so that their CSV files have a row to find.
    for (int s = 1; s < 3; ++s)
        wb.Sheets(s)->GetRangeSp(0, 0, 0, 0)->SetValue(QStringLiteral("x"));

    QTemporaryDir dir;
    const TSavedThree files = SaveInAllThree(wb, dir, QStringLiteral("many"));
    const std::vector<QString> names = VteSheetNames(wb);
    // Each of the seven refused characters becomes an underscore. The second title then equals the
    // first apart from letter case and is numbered, and the third, only spaces, is replaced by a
    // name made from the sheet's place.
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("Лист_1______"), QStringLiteral("лист_1______ (2)"),
                                           QStringLiteral("Sheet3")}));

    const nlohmann::json book = ReadXls(files.Xls);
    ASSERT_TRUE(book.is_object());
    ASSERT_EQ(book["sheets"].size(), 3u);
    for (size_t s = 0; s < 3; ++s)
        EXPECT_EQ(book["sheets"][s]["name"], names[s].toStdString());
    const nlohmann::json &sheet = book["sheets"][0];
    // The height of 500 points is held at 409.5, which is 8190 twentieths.
    EXPECT_EQ(sheet["heights"]["0"], 8190);
    // The first and last text and those around row 1024, where the bucket size starts to grow past
    // 8.
    for (int i : {0, 1023, 1024, 1025, 2047, Texts - 1}) {
        const nlohmann::json *cell = XlsCell(sheet, i, 0);
        ASSERT_TRUE(cell) << i;
        EXPECT_EQ((*cell)["value"], QStringLiteral("текст %1").arg(i).toStdString());
    }
    const QString sheetXml = ZipMember(files.Xlsx, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The two characters of the section code count towards the 255, which leaves 253 for the text.
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("<oddHeader>&amp;C") + QString(253, QChar(u'ж')) +
                                  QStringLiteral("</oddHeader>")));
    EXPECT_TRUE(sheetXml.contains(QStringLiteral("ht=\"409.5\"")));

    const QString out = dir.filePath(QStringLiteral("csv"));
    ASSERT_TRUE(SofficeConvert({files.Xls, files.Xlsx, files.Ods}, QStringLiteral("csv"), out));
    for (const QString &base : {QStringLiteral("many"), QStringLiteral("manyx"), QStringLiteral("manyo")}) {
        SCOPED_TRACE(base.toStdString());
        // The converted files carry the mended names, so they are looked up by the result of
        // VteSheetNames and not by the titles set above.
        const QList<QStringList> rows = ReadCsv(out + QStringLiteral("/%1-%2.csv").arg(base, names[0]));
        ASSERT_EQ(rows.size(), Texts);
        // An assertion, so that one shifted row ends the test instead of reporting thousands of
        // mismatches.
        for (int i = 0; i < Texts; ++i)
            ASSERT_EQ(rows[i], QStringList{QStringLiteral("текст %1").arg(i)}) << i;
        for (size_t s = 1; s < 3; ++s)
            EXPECT_EQ(ReadCsv(out + QStringLiteral("/%1-%2.csv").arg(base, names[s])),
                      QList<QStringList>{QStringList{QStringLiteral("x")}});
    }
}

TEST(WorkbookReadBack, PackageWritersCheckTheirLimitsAndNames)
{
    TvteXLSWorkbook wb;
    // One character more than a cell may hold.
    wb.AddSheet()->GetRangeSp(0, 0, 0, 0)->SetValue(QString(32768, 'x'));
    QTemporaryDir dir;
    EXPECT_THROW(TvteXlsxWriter().Save(wb, dir.filePath(QStringLiteral("a.xlsx"))), EvteExcelError);
    EXPECT_THROW(TvteOdsWriter().Save(wb, dir.filePath(QStringLiteral("a.ods"))), EvteExcelError);
    // A workbook without sheets is no workbook in any format.
    TvteXLSWorkbook none;
    EXPECT_THROW(TvteXlsxWriter().Save(none, dir.filePath(QStringLiteral("b.xlsx"))), EvteExcelError);
    EXPECT_THROW(TvteOdsWriter().Save(none, dir.filePath(QStringLiteral("b.ods"))), EvteExcelError);
    EXPECT_THROW(none.SaveAsXLSToFile(dir.filePath(QStringLiteral("b.xls"))), EvteExcelError);
    // None of the five refused saves may leave a file behind, not even an empty one.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // Names a spreadsheet program refuses are mended, duplicates numbered.
    TvteXLSWorkbook named;
    named.AddSheet()->SetTitle(QStringLiteral("A[1]:B"));
    named.AddSheet()->SetTitle(QStringLiteral("a_1__b"));
    named.AddSheet()->SetTitle(QStringLiteral("'"));
    const std::vector<QString> names = VteSheetNames(named);
    // The brackets and the colon turn into underscores, which makes the second title a duplicate
    // of the first when case is ignored. A lone apostrophe leaves no usable name, so the third
    // sheet is called after its number.
    EXPECT_EQ(names, (std::vector<QString>{QStringLiteral("A_1__B"), QStringLiteral("a_1__b (2)"), QStringLiteral("Sheet3")}));

    // Decimals are the digits after the point, grouping comes from the comma, and the suffix is
    // the quoted text behind the digits. The last format has a second section for negative
    // numbers, whose suffix is not added again.
    const struct {
        const char *format;
        int decimals;
        bool grouping;
        const char *suffix;
    } formats[] = {{"0.00", 2, false, ""}, {"#,##0.000", 3, true, ""}, {"#,##0\"р.\";\\-#,##0\"р.\"", 0, true, "р."}};
    for (const auto &f : formats) {
        const TvteOdsNumberFormat nf = VteOdsNumberFormat(QString::fromUtf8(f.format));
        EXPECT_TRUE(nf.Valid) << f.format;
        EXPECT_EQ(nf.Decimals, f.decimals) << f.format;
        EXPECT_EQ(nf.Grouping, f.grouping) << f.format;
        EXPECT_EQ(nf.Suffix, QString::fromUtf8(f.suffix)) << f.format;
    }
    // The text format has no digits to describe, so it is reported as no number format.
    EXPECT_FALSE(VteOdsNumberFormat(QStringLiteral("@")).Valid);
}
