// Fuzz target of the normative-base archives (libFuzzer; built and run by
// scripts/fuzz.sh). The first byte picks what the rest is read as: a whole
// archive, a plain body (as if deciphered), or the data of one section. A
// read may only fail with the archive's own errors, and never allocates
// more than the data and one item's limit.

#include "ArchivTestSupport.h"

#include "UArchivBase.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

void ReadEverything(TArchivBase &a)
{
    try {
        TArchivSample::ReadAll(a);
    } catch (const EArchivBaseDamaged &) {
    }
}

} // namespace

#ifdef ARCHIV_FUZZ_SEEDS

namespace {

void WriteSeed(const QString &folder, const char *name, int kind, const QByteArray &bytes)
{
    QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
    if (!f.open(QIODevice::WriteOnly))
        std::exit(1);
    f.write(QByteArray(1, char(kind)) + bytes);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    TArchivSample sample;
    TArchivBase a;
    sample.WriteTo(a);
    TMemoryStream whole;
    a.WriteArchive(whole);
    WriteSeed(folder, "seed-archive", 0, whole.Bytes());
    WriteSeed(folder, "seed-body", 1, a.MakePlainBody());
    WriteSeed(folder, "seed-rates", 2, QByteArray(1, char(2)) + a.ARascs->FData.Bytes());
    WriteSeed(folder, "seed-books", 2, QByteArray(1, char(0)) + a.ABooks->FData.Bytes());
    return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    TArchivBase a;
    switch (data[0] % 3) {
    case 0: {
        TMemoryStream s(bytes);
        QString error;
        try {
            if (a.ReadArchive(s, error))
                ReadEverything(a);
        } catch (const EArchivBaseDamaged &) {
        }
        break;
    }
    case 1: {
        TMemoryStream body(bytes);
        try {
            a.ReadPlainBody(body);
        } catch (const EArchivBaseDamaged &) {
            break;
        }
        ReadEverything(a);
        break;
    }
    default: {
        // The section picked by the next byte gets the rest as its data.
        TCollArchivSection *sections[] = {a.ABooks.get(), a.ATables.get(), a.ARascs.get(),
                                          a.AKoeffs.get(), a.APoprs.get(), a.AListBooks.get(),
                                          a.ARascsObs.get(), a.ARascsN2.get(), a.ATchHtmls.get()};
        sections[static_cast<unsigned char>(bytes[0]) % 9]->FData.SetBytes(bytes.mid(1));
        ReadEverything(a);
        break;
    }
    }
    return 0;
}

#endif
