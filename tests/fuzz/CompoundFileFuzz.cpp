// Fuzz target of the compound-file reader (libFuzzer; built and run by
// scripts/fuzz.sh): workbooks of Excel 97-2003 and other structured
// storage files come from outside. Every stream the directory names is
// read; any failure must be an ECompoundFileError, never a crash, a hang,
// a leak or a stream larger than the file could hold.
//
// Built with CFB_FUZZ_SEEDS it writes a seed corpus instead.

#include "CompoundFile.h"
#include "FuzzSupport.h"

#include <QDir>

#include <cstdlib>

#ifdef CFB_FUZZ_SEEDS

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    int n = 0;
    for (const int big : {100, 5000}) {
        TCompoundFileWriter w;
        w.AddStream(QStringLiteral("Workbook"), QByteArray(big, 'w'));
        w.AddStream(QStringLiteral("SummaryInformation"), QByteArray(70, 's'));
        if (!FuzzWriteFile(dir.filePath(QStringLiteral("seed-%1").arg(n++)), w.ToBytes()))
            return 1;
    }
    return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const TCompoundFileReader reader(bytes);
        for (const QString &name : reader.StreamNames()) {
            try {
                if (reader.Stream(name).size() > bytes.size())
                    std::abort();
            } catch (const ECompoundFileError &) {
            }
        }
    } catch (const ECompoundFileError &) {
    }
    return 0;
}

#endif
