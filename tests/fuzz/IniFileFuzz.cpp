// Fuzz target of ini files (libFuzzer; built and run by scripts/fuzz.sh):
// the parameter files of the service and the programs are edited by hand.
// The first byte picks the codec; the rest is the file. Whatever it holds,
// what one save writes reads back to the same text: a value never changes
// by being saved again.

#include "FuzzSupport.h"
#include "IniFile.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

QByteArray SavedForm(const QString &file, TIniCodec codec) { return TIniFile(file, codec).ToText(); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (size < 1)
        return 0;
    const TIniCodec codec = data[0] & 1 ? TIniCodec::Win1251 : TIniCodec::Utf8;
    const QString file = dir.filePath(QStringLiteral("in.ini"));
    if (!FuzzWriteFile(file, QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1))))
        return 0;
    const QByteArray once = SavedForm(file, codec);
    if (!FuzzWriteFile(file, once))
        return 0;
    const QByteArray twice = SavedForm(file, codec);
    if (once != twice) {
        std::fprintf(stderr, "ONCE  %s\nTWICE %s\n", once.toHex(' ').constData(), twice.toHex(' ').constData());
        std::abort();
    }
    return 0;
}
