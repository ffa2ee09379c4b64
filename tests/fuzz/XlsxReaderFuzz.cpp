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
    TvteXlsxWriter().Save(book, QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("seed-xlsx")));
    return 0;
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
