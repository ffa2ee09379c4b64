// Fuzz target of the .xlsx cell reader (libFuzzer; built and run by
// scripts/fuzz.sh): the package builder's tools read their source tables
// from workbooks. Any failure must be an EXlsxRead, never a crash, a hang,
// a leak or memory out of proportion to the file.
//
// Built with XLSX_FUZZ_SEEDS it writes a seed corpus instead.

#include "FuzzSupport.h"
#include "UXlsxReader.h"

#include <QDir>
#include <QTemporaryDir>

#ifdef XLSX_FUZZ_SEEDS

#include "vteExcel.h"
#include "vteXlsxWriter.h"
#include "vteZip.h"

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    TvteXLSWorkbook book;
    for (int s = 0; s < 2; ++s) {
        TvteXLSWorksheet *sheet = book.AddSheet();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                if ((r + c + s) % 3)
                    sheet->GetRangeSp(c, r, c, r)->SetValue(QStringLiteral("П%1-%2").arg(r).arg(c));
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    TvteXlsxWriter().Save(book, dir.filePath(QStringLiteral("seed-xlsx")));
    // The same kind of parts not compressed, so that changed bytes change
    // the XML.
    TvteZipPackage stored;
    stored.Add(QStringLiteral("xl/workbook.xml"),
               R"(<workbook xmlns:r="r"><sheets><sheet name="a" r:id="rId1"/><sheet name="b" r:id="rId2"/></sheets></workbook>)",
               true);
    stored.Add(QStringLiteral("xl/_rels/workbook.xml.rels"),
               R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)"
               R"(<Relationship Id="rId2" Target="/xl/worksheets/sheet2.xml"/></Relationships>)",
               true);
    stored.Add(QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>one</t></si><si><r><t>t</t></r><r><t>wo</t></r></si></sst>", true);
    for (const char *sheet : {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"})
        stored.Add(QString::fromLatin1(sheet),
                   R"(<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c></row>)"
                   R"(<row><c t="inlineStr"><is><t>x</t></is></c><c><v>2.5</v></c></row></sheetData></worksheet>)",
                   true);
    return FuzzWriteFile(dir.filePath(QStringLiteral("seed-stored")), stored.Bytes()) ? 0 : 1;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("in.xlsx"));
    if (!FuzzWriteFile(file, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        return 0;
    try {
        for (const TXlsxSheet &sheet : ReadXlsxWorkbook(file))
            sheet.Cell(0, 0);
    } catch (const EXlsxRead &) {
    }
    return 0;
}

#endif
