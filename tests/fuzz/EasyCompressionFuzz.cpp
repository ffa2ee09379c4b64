// Fuzz target of the compressed blob container and its block methods
// (libFuzzer; built and run by scripts/fuzz.sh). The first byte picks what
// the rest of the input is:
//   0: a blob read the way the program reads a technical part, and through
//      the container's streams;
//   1: a blob opened and then written to, shrunk and grown;
//   2: the packed bytes of one block of the level in the second byte, with
//      the expected size in the next three bytes;
//   3: data packed with the level in the second byte and unpacked again,
//      which must give the same bytes (the models of both sides stay alike).
// Any failure must be an exception of the stream family, never a crash, a
// leak or an output beyond the promised size.
//
// Built with ECL_FUZZ_SEEDS it is instead a program that writes a seed corpus
// into the folder named by its argument.

#include "EasyCompression.h"

#include <cstdlib>
#include <cstring>
#include <random>

namespace {

QByteArray SeedText(qsizetype size, uint32_t seed)
{
    static const char *const words[] = {"<tr><td>", "</td>", "\xD2\xE0\xE1\xEB\xE8\xF6\xE0 ", "\xF0\xE0\xE1\xEE\xF2 ",
                                        "1.32 ", "\r\n", "<p class=\"t\">", "\xB3\xED\xE6."};
    std::mt19937 rng(seed);
    QByteArray out;
    while (out.size() < size)
        out += QByteArray(words[rng() % std::size(words)]) + QByteArray::number(int(rng() % 100));
    out.truncate(size);
    return out;
}

QByteArray Container(const QByteArray &text, uint8_t level)
{
    TECLMemoryStream s(0, level);
    s.WriteBuffer(text.constData(), text.size());
    TMemoryStream out;
    s.GetCompressedDataStream()->SaveToStream(out);
    return out.Bytes();
}

TECLMemoryStream *Open(TECLMemoryStream &s, const uint8_t *data, size_t size)
{
    TMemoryStream in(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    s.GetCompressedDataStream()->LoadFromStream(in);
    return &s;
}

void ReadBlob(const uint8_t *data, size_t size)
{
    // The one-shot read keeps to its limit, and where both reads succeed
    // they agree.
    const QByteArray blob(reinterpret_cast<const char *>(data), qsizetype(size));
    constexpr int64_t limit = 64 * 1048576;
    QByteArray once;
    bool onceRead = false;
    try {
        once = ECLUnpackBlob(blob, limit);
        onceRead = true;
    } catch (const EStreamError &) {
    }
    if (once.size() > limit)
        std::abort();
    TECLMemoryStream s;
    Open(s, data, size);
    TMemoryStream out;
    s.SaveToStream(out);
    if (out.Size() != s.Size() || (onceRead && out.Bytes() != once))
        std::abort();
}

void WriteBlob(const uint8_t *data, size_t size)
{
    TECLMemoryStream s;
    Open(s, data, size);
    const int64_t n = s.Size();
    const QByteArray text = SeedText(3000, uint32_t(size));
    s.Seek(n / 2, 0);
    s.WriteBuffer(text.constData(), text.size());
    s.SetSize(n / 3);
    s.SetSize(n / 3 + 5000);
    TMemoryStream out;
    s.SaveToStream(out);
    if (out.Size() != n / 3 + 5000)
        std::abort();
}

void UnpackBlock(const uint8_t *data, size_t size)
{
    if (size < 5)
        return;
    const uint8_t level = data[1] % 10;
    const int64_t expected = 1 + (int64_t(data[2]) | int64_t(data[3]) << 8 | int64_t(data[4] & 0x0F) << 16);
    int64_t produced = expected;
    QByteArray out;
    const bool ok = ECLInternalDecompressBuffer(data + 5, int64_t(size - 5), level, produced, out);
    if (out.size() > expected || (ok && produced > expected + 1) || (!ok && !out.isEmpty()))
        std::abort();
}

void RoundTrip(const uint8_t *data, size_t size)
{
    if (size < 3)
        return;
    const uint8_t level = data[1] % 10;
    TECLHeader header;
    QByteArray packed, out;
    if (!ECLInternalCompressBuffer(data + 2, int64_t(size - 2), level, header, packed))
        std::abort();
    int64_t produced = int64_t(size - 2);
    if (!ECLInternalDecompressBuffer(reinterpret_cast<const uint8_t *>(packed.constData()), packed.size(), level,
                                     produced, out) ||
        produced != int64_t(size - 2) || std::memcmp(out.constData(), data + 2, size - 2) != 0)
        std::abort();
}

} // namespace

#ifndef ECL_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    try {
        switch (data[0] % 4) {
        case 0: ReadBlob(data + 1, size - 1); break;
        case 1: WriteBlob(data + 1, size - 1); break;
        case 2: UnpackBlock(data, size); break;
        default: RoundTrip(data, size); break;
        }
    } catch (const EStreamError &) {
    }
    return 0;
}

#else

#include <QDir>
#include <QFile>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath("."))
        return 1;
    auto save = [&dir](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    bool ok = true;
    for (uint8_t level = 0; level <= 9; ++level) {
        const QByteArray text = SeedText(level % 3 ? 700 : 5000, level);
        const QByteArray blob = Container(text, level);
        ok &= save(QStringLiteral("read-%1").arg(level), QByteArray(1, '\0') + blob);
        ok &= save(QStringLiteral("write-%1").arg(level), QByteArray(1, '\1') + blob);
        if (level != eclNone) {
            // The packed bytes of the only block, behind the block header.
            const QByteArray packed = blob.mid(ECL_FILE_HEADER_SIZE + ECL_BLOCK_HEADER_SIZE);
            const int64_t n = text.size() - 1;
            QByteArray head(5, '\2');
            head[1] = char(level);
            head[2] = char(n);
            head[3] = char(n >> 8);
            head[4] = char(n >> 16);
            ok &= save(QStringLiteral("block-%1").arg(level), head + packed);
        }
        ok &= save(QStringLiteral("roundtrip-%1").arg(level), QByteArray(1, '\3') + char(level) + text.left(2000));
    }
    return ok ? 0 : 1;
}

#endif
