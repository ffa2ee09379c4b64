#include "EasyCompression.h"
#include "PPMCoder.h"
#include "TestSupport.h"
#include "Win1251.h"

#include <QFile>

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace {

// Text with the repetitions and the Cyrillic bytes of a technical part.
QByteArray SampleText(qsizetype size, uint32_t seed = 1)
{
    static const char *const words[] = {
        "Таблица", "изыскания", "категория", "сложности", "работ", "стоимость", "<td>", "</td>", "<p>", "1.32",
        "Примечание", "геодезические", "інженерно-геологічні", "обмерные", "объект", "коэффициент", "\r\n", "п.",
    };
    std::mt19937 rng(seed);
    QByteArray out;
    out.reserve(size + 64);
    while (out.size() < size) {
        out += ToWin1251(QString::fromUtf8(words[rng() % std::size(words)]));
        out += rng() % 7 ? ' ' : '\n';
        if (rng() % 13 == 0)
            out += QByteArray::number(int(rng() % 100000));
    }
    out.truncate(size);
    return out;
}

QByteArray RandomBytes(qsizetype size, uint32_t seed)
{
    std::mt19937 rng(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char &c : out)
        c = char(rng());
    return out;
}

const uint8_t *U8(const QByteArray &b) { return reinterpret_cast<const uint8_t *>(b.constData()); }

QByteArray Pack(const QByteArray &data, uint8_t level)
{
    TECLHeader h;
    QByteArray packed;
    EXPECT_TRUE(ECLInternalCompressBuffer(U8(data), data.size(), level, h, packed)) << int(level);
    EXPECT_EQ(h.packedSize, uint32_t(packed.size()));
    return packed;
}

// Unpacks expecting `expected` bytes; the size produced goes to `size`.
bool Unpack(const QByteArray &packed, uint8_t level, int64_t expected, QByteArray &out, int64_t &size)
{
    size = expected;
    return ECLInternalDecompressBuffer(U8(packed), packed.size(), level, size, out);
}

const uint8_t AllLevels[] = {eclNone, zlibFastest, zlibNormal, ppmNormal, ppmMax,
                             zlibMax, ppmFastest, bzipFastest, bzipNormal, bzipMax};

QByteArray ReadVector(const QString &name)
{
    QFile f(QStringLiteral(PPM_VECTORS_DIR "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

} // namespace

TEST(ECLCrc32, StartsAtZeroWithoutFinalInversion)
{
    EXPECT_EQ(ECLCrc32("abc", 3), 0xCA6598D0u);
    EXPECT_EQ(ECLCrc32("", 0), 0u);
    EXPECT_EQ(ECLCrc32(nullptr, 0, 0x12345678u), 0x12345678u);
    // A CRC carried on over more bytes equals the CRC of all of them.
    EXPECT_EQ(ECLCrc32("c", 1, ECLCrc32("ab", 2)), 0xCA6598D0u);
}

namespace {

// The CRC of the polynomial worked out bit by bit.
uint32_t BitwiseCrc(const uint8_t *p, size_t n, uint32_t crc)
{
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc;
}

} // namespace

TEST(ECLCrc32, AgreesWithTheBitwiseDefinitionAtAnyLengthAndStart)
{
    std::mt19937 rng(7);
    std::vector<uint8_t> data(70000);
    for (uint8_t &b : data)
        b = uint8_t(rng());
    // Short and long runs from unaligned starts, with several start values;
    // lengths about the 16- and 64-byte steps in which long runs are folded.
    for (uint32_t start : {0u, 0xFFFFFFFFu, 0x1EDC6F41u}) {
        for (size_t offset = 0; offset < 8; ++offset) {
            for (size_t n : {1, 3, 31, 63, 64, 65, 79, 80, 127, 128, 143, 191, 257, 4099, 69000})
                ASSERT_EQ(ECLCrc32(data.data() + offset, int64_t(n), start), BitwiseCrc(data.data() + offset, n, start))
                    << start << " " << offset << " " << n;
        }
    }
}

TEST(ECLInternalGetBlockSize, ByLevel)
{
    const int32_t expected[] = {1048576, 524288, 1048576, 1048576, 1572864, 1572864, 524288, 524288, 1048576, 1572864};
    for (uint8_t level = 0; level <= 9; ++level)
        EXPECT_EQ(ECLInternalGetBlockSize(level), expected[level]) << int(level);
    EXPECT_EQ(ECLInternalGetBlockSize(10), DefaultMaxBlockSize);
    EXPECT_EQ(ECLInternalGetBlockSize(255), DefaultMaxBlockSize);
}

class EveryLevel : public ::testing::TestWithParam<uint8_t> {};

TEST_P(EveryLevel, RoundTripsBlocksOfOneByteAndOneMiB)
{
    const uint8_t level = GetParam();
    for (const QByteArray &data : {QByteArray("\xC1", 1), SampleText(1048576, level)}) {
        const QByteArray packed = Pack(data, level);
        QByteArray out;
        int64_t size = 0;
        ASSERT_TRUE(Unpack(packed, level, data.size(), out, size)) << data.size();
        EXPECT_EQ(size, data.size());
        EXPECT_TRUE(out == data) << data.size();
    }
}

TEST_P(EveryLevel, EmptyBlockIsRefused)
{
    TECLHeader h;
    QByteArray packed;
    EXPECT_FALSE(ECLInternalCompressBuffer(nullptr, 0, GetParam(), h, packed));
    EXPECT_EQ(h.packedSize, 0u);
    QByteArray out;
    int64_t size = 0;
    EXPECT_FALSE(Unpack(QByteArray("x"), GetParam(), 0, out, size));
}

// The output never holds more than the expected size; a stream that goes on
// says so with one more than expected.
TEST_P(EveryLevel, OutputStopsAtTheExpectedSize)
{
    const uint8_t level = GetParam();
    const QByteArray data = SampleText(5000, 7);
    QByteArray out;
    int64_t size = 0;
    ASSERT_TRUE(Unpack(Pack(data, level), level, 4000, out, size));
    EXPECT_EQ(size, 4001);
    EXPECT_EQ(out.size(), 4000);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::ValuesIn(AllLevels),
                         [](const auto &info) { return "Level" + std::to_string(int(info.param)); });

TEST(CompressionMethods, LevelAboveNineHasNoMethod)
{
    TECLHeader h;
    QByteArray packed, out;
    EXPECT_FALSE(ECLInternalCompressBuffer(U8(QByteArray("abc")), 3, 10, h, packed));
    int64_t size = 0;
    EXPECT_FALSE(Unpack(QByteArray("abc"), 10, 3, out, size));
}

TEST(CompressionMethods, PackedFormOfEachMethod)
{
    const QByteArray data = SampleText(20000, 3);
    EXPECT_EQ(Pack(data, eclNone), data);
    // zlib: one RFC 1950 stream made in one call, as the library makes it.
    const struct { uint8_t Level; int ZLevel; } zlib[] = {{zlibFastest, 1}, {zlibNormal, 5}, {zlibMax, 9}};
    for (const auto &z : zlib) {
        uLongf len = compressBound(uLong(data.size()));
        QByteArray ref(qsizetype(len), '\0');
        ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(ref.data()), &len, U8(data), uLong(data.size()), z.ZLevel), Z_OK);
        ref.truncate(qsizetype(len));
        EXPECT_EQ(Pack(data, z.Level), ref) << int(z.Level);
    }
    // bzip2: the stream header names the block size 200 k, 600 k, 900 k.
    EXPECT_TRUE(Pack(data, bzipFastest).startsWith("BZh2"));
    EXPECT_TRUE(Pack(data, bzipNormal).startsWith("BZh6"));
    EXPECT_TRUE(Pack(data, bzipMax).startsWith("BZh9"));
    // PPM: the information word (order - 1, memory - 1, variant 'G').
    EXPECT_TRUE(Pack(data, ppmNormal).startsWith(Hex("84 61 00 00")));  // order 5, 25 MiB
    EXPECT_TRUE(Pack(data, ppmMax).startsWith(Hex("3C 66 00 00")));     // order 13, 100 MiB
    EXPECT_TRUE(Pack(data, ppmFastest).startsWith(Hex("91 60 00 00"))); // order 2, 10 MiB
}

TEST(PPMCoder, ParametersTravelInTheInformationWord)
{
    const QByteArray data = SampleText(30000, 5);
    const QByteArray packed = Pack(data, ppmMax);
    QByteArray out;
    int64_t size = 0;
    // Read as if the container were of another PPM level.
    ASSERT_TRUE(Unpack(packed, ppmFastest, data.size(), out, size));
    EXPECT_TRUE(out == data);
}

TEST(PPMCoder, RefusesOtherVariantsAndParameters)
{
    const QByteArray data = SampleText(1000, 9);
    const QByteArray packed = Pack(data, ppmNormal);
    const struct { uint32_t Word; const char *What; } cases[] = {
        {0x7184, "variant H"},
        {0x5184, "variant F"},
        {0x16184, "bits above the letter"},
        {0x6180, "order 1"},
    };
    for (const auto &c : cases) {
        QByteArray bad = packed;
        for (int i = 0; i < 4; ++i)
            bad[i] = char(c.Word >> (8 * i));
        QByteArray out(data.size(), '\0');
        EXPECT_EQ(PPMDecompressBuffer(U8(bad), bad.size(), reinterpret_cast<uint8_t *>(out.data()), out.size()), 0)
            << c.What;
    }
    QByteArray out;
    EXPECT_EQ(PPMCompressBuffer(U8(data), data.size(), out, 0, 5), 0);
    EXPECT_EQ(PPMCompressBuffer(U8(data), data.size(), out, 257, 5), 0);
    EXPECT_EQ(PPMCompressBuffer(U8(data), data.size(), out, 10, 17), 0);
}

// Blocks packed by the published variant G coder: ours packs the same input
// to the same bytes and unpacks them, from the first block of a model to the
// end symbol; through the container's PPM levels as well.
TEST(PPMCoder, PacksAndUnpacksLikeThePublishedVariantG)
{
    const struct { int Order; int MemoryMiB; uint8_t Level; } models[] = {
        {2, 10, ppmFastest}, {5, 25, ppmNormal}, {13, 100, ppmMax}};
    for (const char *name : {"empty", "one", "abra", "bytes", "text4k"}) {
        const QByteArray input = ReadVector(QStringLiteral("%1.bin").arg(name));
        for (const auto &m : models) {
            const QByteArray block = ReadVector(QStringLiteral("%1.o%2.ppm").arg(name).arg(m.Order));
            ASSERT_GE(block.size(), 9) << name << " " << m.Order;
            QByteArray packed;
            EXPECT_EQ(PPMCompressBuffer(U8(input), input.size(), packed, m.MemoryMiB, m.Order), block.size())
                << name << " " << m.Order;
            EXPECT_EQ(packed.toHex(' '), block.toHex(' ')) << name << " " << m.Order;

            QByteArray out(input.size() + 1, '\0');
            EXPECT_EQ(PPMDecompressBuffer(U8(block), block.size(), reinterpret_cast<uint8_t *>(out.data()),
                                          input.size()),
                      input.size())
                << name << " " << m.Order;
            EXPECT_TRUE(out.left(input.size()) == input) << name << " " << m.Order;

            if (input.isEmpty())
                continue; // the container keeps no empty blocks
            EXPECT_EQ(Pack(input, m.Level), block) << name << " " << m.Order;
            int64_t size = 0;
            ASSERT_TRUE(Unpack(block, m.Level, input.size(), out, size)) << name << " " << m.Order;
            EXPECT_EQ(size, input.size());
            EXPECT_TRUE(out == input) << name << " " << m.Order;
        }
    }
}

// When the model memory runs out the model starts again, the same way on
// both sides. Every byte the model has not seen in its context leaves a
// 12-byte pending context behind, so a MiB of random bytes overflows 10 MiB;
// text, random bytes and text again overflow it at order 13; 1 MiB of memory
// overflows many times and also has its held-back reserve handed out.
TEST(PPMCoder, RoundTripsThroughModelRestarts)
{
    const QByteArray random = RandomBytes(1048576, 17);
    QByteArray mixed = SampleText(600000, 11);
    mixed += RandomBytes(300000, 12);
    mixed += SampleText(600000, 13);
    const struct { const QByteArray &Data; int MemoryMiB; int Order; } cases[] = {
        {random, 10, 2}, {mixed, 10, 13}, {mixed, 1, 2}, {mixed, 1, 6}, {mixed, 1, 16},
    };
    for (const auto &c : cases) {
        QByteArray packed;
        ASSERT_GT(PPMCompressBuffer(U8(c.Data), c.Data.size(), packed, c.MemoryMiB, c.Order), 0)
            << c.MemoryMiB << " " << c.Order;
        QByteArray out(c.Data.size(), '\0');
        EXPECT_EQ(PPMDecompressBuffer(U8(packed), packed.size(), reinterpret_cast<uint8_t *>(out.data()), out.size()),
                  c.Data.size())
            << c.MemoryMiB << " " << c.Order;
        EXPECT_TRUE(out == c.Data) << c.MemoryMiB << " " << c.Order;
    }
}

TEST(PPMCoder, RoundTripsIncompressibleAndUniformData)
{
    const QByteArray cases[] = {RandomBytes(200000, 21), QByteArray(300000, 'a'), QByteArray(1, '\0'),
                                QByteArray("abababababababababab")};
    for (const QByteArray &data : cases) {
        for (const uint8_t level : {ppmFastest, ppmNormal, ppmMax}) {
            QByteArray out;
            int64_t size = 0;
            ASSERT_TRUE(Unpack(Pack(data, level), level, data.size(), out, size)) << data.size() << int(level);
            EXPECT_TRUE(out == data) << data.size() << int(level);
        }
    }
}

// Damage to the packed bytes makes the method fail, or the bytes produced
// differ (which the container's CRC then catches); nothing is written beyond
// the expected size and nothing crashes.
TEST(CompressionMethods, DamagedPackedBytesFailCleanly)
{
    const QByteArray data = SampleText(100000, 31);
    for (const uint8_t level : AllLevels) {
        if (level == eclNone)
            continue;
        const QByteArray packed = Pack(data, level);
        const QByteArray damaged[] = {
            packed.left(packed.size() / 2),
            packed.left(packed.size() - 1),
            packed.left(3),
            QByteArray(packed).replace(packed.size() / 2, 8, QByteArray(8, '\xFF')),
            QByteArray(packed).replace(10, 1, QByteArray(1, char(packed[10] ^ 0x40))),
        };
        for (const QByteArray &bad : damaged) {
            QByteArray out;
            int64_t size = 0;
            const bool ok = Unpack(bad, level, data.size(), out, size);
            EXPECT_LE(out.size(), data.size());
            EXPECT_TRUE(!ok || size != data.size() || out != data) << int(level) << " " << bad.size();
        }
        // A stream cut short always fails.
        QByteArray out;
        int64_t size = 0;
        EXPECT_FALSE(Unpack(packed.left(packed.size() / 2), level, data.size(), out, size)) << int(level);
    }
}
