// Fuzz target of update packages (libFuzzer; built and run by
// scripts/fuzz.sh): anybody who can write into the updates folder hands
// the program a package. The input is the header file; its full twin is
// the same bytes. With the first byte odd both are signed with a key put in
// force, so that the reading behind the signature is reached too. The
// folder is listed and the package read, its header alone and whole: a
// refusal is an EUpdateStructure, never a crash, a hang or a leak.
//
// Built with UPDATE_FUZZ_SEEDS it writes a seed corpus instead.

#include "FuzzSupport.h"
#include "UpdateTestSupport.h"

#include <QTemporaryDir>

#include <cstdlib>

namespace {

const TTestUpdateKey &Key()
{
    static const TTestUpdateKey key;
    return key;
}

} // namespace

#ifdef UPDATE_FUZZ_SEEDS

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    TBorvinaUpdate u;
    u.Guid = QStringLiteral("11111111-2222-3333-4444-555555555555");
    u.ver = QStringLiteral("5.8.5");
    u.Name = QStringLiteral("Оновлення");
    u.Discr = ListToCommaText({QStringLiteral("Перший рядок"), QStringLiteral("Другий")});
    u.dat = QDateTime(QDate(2026, 7, 1), QTime(0, 0));
    u.stlSQLBase = {QStringLiteral("update T set A = 1"), QStringLiteral("select 1 from rdb$database")};
    u.memData.SetBytes(QByteArray("\x00\x01 data \xff", 10).repeated(20));
    QTemporaryDir dir;
    const QString xml = WriteSignedPackage(u, dir.path(), QStringLiteral("p"), Key().Pem);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (const QString &from : {xml, UpgPathOf(xml)})
        if (!FuzzWriteFile(out.filePath(QStringLiteral("seed-") + QFileInfo(from).suffix()),
                           QByteArray(1, '\1') + ReadAllOf(from)))
            return 1;
    return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const TScopedUpdateKey inForce(Key().Public);
    if (size < 1)
        return 0;
    QTemporaryDir dir;
    const QString xml = QDir(dir.path()).filePath(QStringLiteral("p.xml"));
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    WriteAllTo(xml, bytes);
    WriteAllTo(UpgPathOf(xml), bytes);
    if (data[0] & 1)
        for (const QString &f : {xml, UpgPathOf(xml)})
            SignUpdateFile(f, Key().Pem);
    TCollBorvinaUpdate list;
    list.LoadUpdateFromFolder(dir.path());
    for (const bool headerOnly : {true, false}) {
        TBorvinaUpdate u;
        try {
            u.LoadHeader(xml, headerOnly);
        } catch (const EUpdateStructure &) {
        }
    }
    return 0;
}

#endif
