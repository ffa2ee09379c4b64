/*
 * Tests the ECL container, which packs a stream into separately compressed blocks behind a
 * 128-byte file header and 16-byte block headers. The helpers make repeatable data, pack it with
 * Blob, unpack it with ReadBlob, and read or patch single header fields at fixed offsets. Most
 * tests pack a text, then alter the bytes or the stream, and compare the content, the layout or
 * the exact error text. The sizes are chosen around the block length, 1048576 bytes at zlibNormal,
 * so that block boundaries are crossed on purpose. The last tests cover ECLUnpackBlob, which
 * unpacks a blob in one call under a size limit.
 */
#include "EasyCompression.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QTemporaryDir>

#include <random>

namespace {

// Repeats a few words and numbers picked by a seeded generator, so the result packs well and the
// same size and seed give the same bytes again. The final cut is by bytes and may split a Cyrillic
// letter, which does not matter to the container.
QByteArray Text(qsizetype size, uint32_t seed = 1)
{
    static const char *const words[] = {"<tr><td>", "</td></tr>", "Таблица ", "работы ", "1.08 ", "\r\n", "сборник "};
    std::mt19937 rng(seed);
    QByteArray out;
    while (out.size() < size)
        out += QByteArray(words[rng() % std::size(words)]) + QByteArray::number(int(rng() % 1000));
    out.truncate(size);
    return out;
}

// Random bytes hardly compress, so a block that takes them in grows. Tests use this to force later
// blocks to move.
QByteArray Noise(qsizetype size, uint32_t seed)
{
    std::mt19937 rng(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char &c : out)
        c = char(rng());
    return out;
}

uint32_t LE32(const QByteArray &b, qsizetype at)
{
    // Each byte goes through uint8_t first: where char is signed, a byte such as 0x80 would
    // otherwise extend its sign over the higher bits. The caller must make sure that four bytes
    // exist at the offset.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

void PutLE32(QByteArray &b, qsizetype at, uint32_t v)
{
    // Writing through the non-const index detaches a shared QByteArray, so patching a copy of a
    // blob leaves the blob it came from unchanged.
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i));
}

// The container bytes of data written in one Write, as the system stores a
// technical part.
QByteArray Blob(const QByteArray &data, uint8_t level = zlibNormal)
{
    // The first argument is the size of the custom header between the file header and the first
    // block; with 0 the first block header is at 128.
    TECLMemoryStream s(0, level);
    s.WriteBuffer(data.constData(), data.size());
    TMemoryStream out;
    s.GetCompressedDataStream()->SaveToStream(out);
    return out.Bytes();
}

// Reads a blob as the system reads it: an eclNone stream, the blob loaded
// into its data stream, then the whole content copied out.
QByteArray ReadBlob(const QByteArray &blob)
{
    // eclNone is only the starting level. A loaded blob brings its own level in its header, so
    // this one reader serves blobs of each level.
    TECLMemoryStream s(0, eclNone);
    TMemoryStream in(blob);
    s.GetCompressedDataStream()->LoadFromStream(in);
    TMemoryStream out;
    s.SaveToStream(out);
    return out.Bytes();
}

// Returns the error text, or "no error" when the read succeeds, so that a missing error shows up
// as a plain string mismatch in the caller.
std::string ReadBlobError(const QByteArray &blob)
{
    try {
        ReadBlob(blob);
    } catch (const std::exception &e) {
        return e.what();
    }
    return "no error";
}

// Positions of the block headers, found by following nextHeaderNo.
std::vector<qsizetype> HeaderPositions(const QByteArray &blob)
{
    std::vector<qsizetype> pos;
    // The first block header follows the 128-byte file header and the custom header, whose size is
    // at offset 23. The block count is at 12, and each block header holds the position of the next
    // at its own offset 12. Nothing is checked against the blob's length, so pass only intact
    // blobs.
    qsizetype p = 128 + qsizetype(LE32(blob, 23));
    for (uint32_t i = 0; i < LE32(blob, 12); ++i) {
        pos.push_back(p);
        p = qsizetype(LE32(blob, p + 12));
    }
    return pos;
}

} // namespace

TEST(ECLContainer, LayoutOfASmallText)
{
    const QByteArray text = Text(100);
    const QByteArray blob = Blob(text);

    // compressBound gives the worst-case size for the buffer, and compress2 then sets len to the
    // real one, hence the truncate below. Level 5 has to match what zlibNormal uses, because the
    // packed bytes are compared exactly.
    uLongf len = compressBound(100);
    QByteArray zlib(qsizetype(len), '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(zlib.data()), &len,
                        reinterpret_cast<const Bytef *>(text.constData()), 100, 5), Z_OK);
    zlib.truncate(qsizetype(len));

    ASSERT_EQ(blob.size(), 128 + 16 + zlib.size());
    // By offset: the block size is at 4 (00 00 10 00 is 1048576), the block count at 12, the level
    // at 20, the encryption flag at 22 and the custom header size at 23. Other tests patch these
    // same places.
    EXPECT_EQ(blob.left(28), QByteArray("AACS") + Hex("00001000 00000000 01000000 66666640 02 00 00 00000000 00"));
    EXPECT_EQ(blob.mid(28, 100), QByteArray(100, '\0'));
    EXPECT_EQ(LE32(blob, 128), uint32_t(zlib.size()));     // packedSize
    EXPECT_EQ(LE32(blob, 132), 100u);                      // trueSize
    EXPECT_EQ(LE32(blob, 136), ECLCrc32(text.constData(), 100)); // the container's CRC, not zlib's
    EXPECT_EQ(LE32(blob, 140), uint32_t(blob.size()));     // nextHeaderNo
    EXPECT_EQ(blob.mid(144), zlib);
    EXPECT_EQ(ReadBlob(blob), text);
}

TEST(ECLContainer, MultiBlockBlob)
{
    const QByteArray text = Text(2 * 1048576 + 524288, 2);
    const QByteArray blob = Blob(text);
    EXPECT_EQ(LE32(blob, 12), 3u);
    const auto pos = HeaderPositions(blob);
    ASSERT_EQ(pos.size(), 3u);
    EXPECT_EQ(LE32(blob, pos[0] + 4), 1048576u);
    EXPECT_EQ(LE32(blob, pos[1] + 4), 1048576u);
    EXPECT_EQ(LE32(blob, pos[2] + 4), 524288u);
    // The last block has no successor, so its nextHeaderNo is the end of the blob.
    EXPECT_EQ(LE32(blob, pos[2] + 12), uint32_t(blob.size()));
    EXPECT_EQ(ReadBlob(blob), text);

    // Random access across a block boundary.
    TECLMemoryStream s;
    TMemoryStream in(blob);
    s.GetCompressedDataStream()->LoadFromStream(in);
    EXPECT_EQ(s.Size(), text.size());
    EXPECT_EQ(s.GetCompressionLevel(), zlibNormal);
    // Ten bytes from 1048571 take five from the first block and five from the second.
    s.Seek(1048576 - 5, 0);
    QByteArray part(10, '\0');
    EXPECT_EQ(s.Read(part.data(), 10), 10);
    EXPECT_EQ(part, text.mid(1048576 - 5, 10));
    // Reading more than remains delivers the rest.
    s.Seek(-7, 2);
    QByteArray tail(100, '\0');
    EXPECT_EQ(s.Read(tail.data(), 100), 7);
    EXPECT_EQ(tail.left(7), text.right(7));
    EXPECT_EQ(s.Read(tail.data(), 100), 0);
}

// Reads of any size and start, across block boundaries, deliver the text.
TEST(ECLContainer, ReadsOfAnySizeDeliverTheSameBytes)
{
    const QByteArray text = Text(2 * 524288 + 1000, 21);
    // This test counts on blocks of 524288 bytes at zlibFastest, half of those at zlibNormal, so
    // the text fills two blocks and puts 1000 bytes in a third.
    const QByteArray blob = Blob(text, zlibFastest);
    // The sizes include one exact block, one byte more, two blocks and more than the whole text.
    // Seven does not divide 524288, so small reads also straddle a boundary.
    for (const qsizetype chunk : {qsizetype(7), qsizetype(65536), qsizetype(524288), qsizetype(524289),
                                  qsizetype(1048576), text.size() + 10}) {
        TECLMemoryStream s;
        TMemoryStream in(blob);
        s.GetCompressedDataStream()->LoadFromStream(in);
        QByteArray got;
        QByteArray buf(chunk, '\0');
        for (int64_t n; (n = s.Read(buf.data(), chunk)) > 0;)
            got += buf.left(n);
        EXPECT_EQ(got, text) << chunk;
    }
    // A read from inside one block through the whole of the next.
    TECLMemoryStream s;
    TMemoryStream in(blob);
    s.GetCompressedDataStream()->LoadFromStream(in);
    QByteArray part(524288 + 20, '\0');
    s.Seek(524288 - 10, 0);
    EXPECT_EQ(s.Read(part.data(), 10), 10);
    // The first read ended exactly at the boundary. This one takes the second block whole and ten
    // bytes of the third in a single call.
    EXPECT_EQ(s.Read(part.data() + 10, 524288 + 10), 524288 + 10);
    EXPECT_EQ(part, text.mid(524288 - 10, 524288 + 20));
}

// The bytes copied in and out are the streams' own: changing one later
// changes nothing of the other.
TEST(ECLContainer, CopiesInAndOutStayIndependent)
{
    const QByteArray text = Text(1048576 + 3000, 22);
    const QByteArray blob = Blob(text);
    TMemoryStream source(blob);
    TECLMemoryStream s;
    s.GetCompressedDataStream()->LoadFromStream(source);
    // Position 300 is inside the packed bytes of the first block, which begin at 144. If the load
    // shared its buffer with the source, the saved copy would show the change.
    source.SetPosition(300);
    source.WriteBuffer("XXXX", 4); // the source's first block is damaged now
    TMemoryStream before;
    s.GetCompressedDataStream()->SaveToStream(before);
    EXPECT_EQ(before.Bytes(), blob);
    s.Seek(10, 0);
    s.WriteBuffer("abc", 3);
    // The write at position 10 repacked the first block inside s, yet the copy saved before it
    // must still unpack to the old text.
    EXPECT_EQ(ReadBlob(before.Bytes()), text);
    TMemoryStream out;
    s.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), QByteArray(text).replace(10, 3, "abc"));
    out.SetPosition(0);
    out.WriteBuffer("Z", 1);
    TMemoryStream again;
    s.SaveToStream(again);
    EXPECT_EQ(again.Bytes().left(3), text.left(3));
}

// Copied out into a stream that holds bytes already: at its position, the
// position kept, as any write would do.
TEST(ECLContainer, CopyOutGoesToTheTargetsPosition)
{
    const QByteArray text = Text(600000, 23);
    const QByteArray blob = Blob(text);
    TMemoryStream in(blob);
    TECLMemoryStream s;
    s.GetCompressedDataStream()->LoadFromStream(in);

    TMemoryStream atEnd(QByteArray("head:"));
    atEnd.SetPosition(5);
    s.SaveToStream(atEnd);
    EXPECT_EQ(atEnd.Bytes(), "head:" + text);
    EXPECT_EQ(atEnd.Position(), 5);

    TMemoryStream inside(QByteArray(700000, 'x'));
    inside.SetPosition(3);
    s.SaveToStream(inside);
    // The copy overwrites and does not insert: 3 + 600000 bytes are passed, and the remaining
    // 99997 old bytes stay behind them.
    EXPECT_EQ(inside.Bytes(), "xxx" + text + QByteArray(700000 - 3 - text.size(), 'x'));
    EXPECT_EQ(inside.Position(), 3);

    TMemoryStream packed(QByteArray("pre"));
    packed.SetPosition(3);
    s.GetCompressedDataStream()->SaveToStream(packed);
    EXPECT_EQ(packed.Bytes(), "pre" + blob);
    EXPECT_EQ(packed.Position(), 3);
}

TEST(ECLContainer, EveryLevelRoundTrips)
{
    const QByteArray text = Text(600000, 3);
    for (uint8_t level = 0; level <= 9; ++level) {
        const QByteArray blob = Blob(text, level);
        // Level 0 stores the bytes as they are, without a header, so the signature is expected
        // from level 1 upwards.
        EXPECT_EQ(blob.startsWith("AACS"), level != eclNone) << int(level);
        EXPECT_EQ(ReadBlob(blob), text) << int(level);
        EXPECT_EQ(ReadBlob(Blob(QByteArray(), level)), QByteArray()) << int(level);
    }
}

TEST(ECLContainer, RawPassThrough)
{
    // The signature alone does not make a container. With 4 + 123 = 127 bytes the data is one byte
    // short of a file header, so it is passed through raw.
    const QByteArray cases[] = {
        Text(5000, 4),                          // a plain text
        QByteArray("AACS short"),               // shorter than a header
        QByteArray("AACS") + QByteArray(123, 'x'), // 127 bytes
        QByteArray(),
    };
    for (const QByteArray &raw : cases) {
        TECLMemoryStream s;
        TMemoryStream in(raw);
        s.GetCompressedDataStream()->LoadFromStream(in);
        EXPECT_EQ(s.Size(), raw.size());
        EXPECT_EQ(s.GetCompressionLevel(), eclNone);
        TMemoryStream out;
        s.SaveToStream(out);
        EXPECT_EQ(out.Bytes(), raw);
    }
    // Written with eclNone, the data stream is the data itself.
    EXPECT_EQ(Blob("plain", eclNone), QByteArray("plain"));
}

TEST(ECLContainer, CutShortHeaderKeepsTheCompleteBlocks)
{
    const QByteArray text = Text(2 * 1048576 + 1000, 5);
    const QByteArray blob = Blob(text);
    const auto pos = HeaderPositions(blob);
    // Ten of the 16 header bytes remain, so the third block cannot be described and its 1000 bytes
    // are given up.
    const QByteArray cut = blob.left(pos[2] + 10); // the third header cut off

    TMemoryStream in(cut);
    TECLMemoryStream s;
    TECLBaseStream *data = s.GetCompressedDataStream();
    data->LoadFromStream(in);
    EXPECT_EQ(s.Size(), 2 * 1048576);
    TMemoryStream out;
    s.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), text.left(2 * 1048576));
    // Repaired: the file header counts two blocks, the torn header is gone.
    TMemoryStream repaired;
    // The repair is made in the loaded data stream, not in the source. Saving after the reads
    // above shows the mended form, which ends where the torn header began.
    data->SaveToStream(repaired);
    EXPECT_EQ(LE32(repaired.Bytes(), 12), 2u);
    EXPECT_EQ(repaired.Size(), pos[2]);
}

TEST(ECLContainer, CutShortPackedBytesStopTheRead)
{
    const QByteArray text = Text(1048576 + 5000, 6);
    const QByteArray blob = Blob(text);
    TMemoryStream in(blob.left(blob.size() - 3));
    TECLMemoryStream s;
    s.GetCompressedDataStream()->LoadFromStream(in);
    QByteArray all(text.size(), '\0');
    // Read reports a short count when a block cannot be completed: the first block arrives whole
    // and nothing of the second is delivered.
    EXPECT_EQ(s.Read(all.data(), all.size()), 1048576);
    EXPECT_EQ(all.left(1048576), text.left(1048576));
    // An exact copy fails with the stream read error.
    TMemoryStream out;
    EXPECT_THROW(s.SaveToStream(out), EReadError);
}

TEST(ECLContainer, DamagedHeadersAndBlocksRaiseClearErrors)
{
    const QByteArray text = Text(3000, 7);
    const QByteArray blob = Blob(text);
    struct Case {
        const char *What;
        qsizetype At;
        uint32_t Value;
        const char *Error;
    };
    // Each row overwrites four bytes of a one-block blob, whose block header starts at 128 with
    // packedSize, trueSize at 132, CRC at 136 and nextHeaderNo at 140. The value 0x00010002 at 20
    // keeps level 2 and sets only the flag byte at 22. A nextHeaderNo of 128 points at the block
    // itself, so following it would not advance.
    const Case cases[] = {
        {"block CRC", 136, 0x12345678, "TECLStream.LoadBlock - decompression crc error."},
        {"trueSize above the block size", 132, 1048577, "TECLStream.LoadBlock - decompression error."},
        {"trueSize differs", 132, 2999, "TECLStream.LoadBlock - decompression error, invalid size."},
        {"packed bytes", 150, 0xFFFFFFFF, "TECLStream.LoadBlock - decompression error."},
        {"encrypted", 20, 0x00010002, "TECLStream.LoadHeaders - no password specified."},
        {"level 10", 20, 10, "TECLStream.LoadBlock - decompression error."},
        {"block size 0", 4, 0, "TECLStream.LoadHeaders - invalid block size."},
        {"block size huge", 4, 0x7FFFFFFF, "TECLStream.LoadHeaders - invalid block size."},
        {"header pointing back", 140, 128, "TECLStream.LoadHeaders - invalid block header."},
        {"packed size past next header", 128, 0x7FFFFFF0, "TECLStream.LoadHeaders - invalid block header."},
    };
    for (const Case &c : cases) {
        QByteArray bad = blob;
        PutLE32(bad, c.At, c.Value);
        EXPECT_EQ(ReadBlobError(bad), c.Error) << c.What;
    }
}

TEST(ECLContainer, BlockCountBeyondTheDataIsRepairedNotAllocated)
{
    QByteArray bad = Blob(Text(3000, 8));
    // The count claims 4294967295 blocks while one is stored. Reading has to go by the headers
    // really present and not reserve room for the claim.
    PutLE32(bad, 12, 0xFFFFFFFF);
    EXPECT_EQ(ReadBlob(bad), Text(3000, 8));
}

TEST(ECLContainer, EncryptedFlagIsReported)
{
    QByteArray bad = Blob(Text(300, 9));
    bad[22] = 1;
    TECLMemoryStream s;
    TMemoryStream in(bad);
    // Loading an encrypted blob does not throw, so the flag can be queried first. The error comes
    // once the content is asked for, here by Size.
    s.GetCompressedDataStream()->LoadFromStream(in);
    EXPECT_TRUE(s.GetEncrypted());
    EXPECT_THROW(s.Size(), EECLError);
}

TEST(ECLContainer, PPMBlockOfAnotherVariantIsRefused)
{
    QByteArray blob = Blob(Text(3000, 10), ppmNormal);
    // Pins the first packed bytes so that the next line is known to change the variant byte, from
    // 0x61 to 0x71.
    ASSERT_EQ(blob.mid(144, 4), Hex("84 61 00 00"));
    blob[145] = char(0x71); // variant 'H'
    EXPECT_EQ(ReadBlobError(blob), "TECLStream.LoadBlock - decompression error.");
}

// Every method: damage anywhere in the packed bytes ends in one of the
// container's errors (or a short read), never in wrong data.
TEST(ECLContainer, DamagedBlocksOfEveryMethodFailCleanly)
{
    const QByteArray text = Text(20000, 11);
    for (uint8_t level = 1; level <= 9; ++level) {
        const QByteArray blob = Blob(text, level);
        // Seeding with the level makes a failure repeatable: the same level damages the same
        // places on each run.
        std::mt19937 rng(level);
        for (int round = 0; round < 20; ++round) {
            QByteArray bad = blob;
            // 20000 bytes fit in one block, so offsets from 144 to the last byte hit packed data
            // and not a header. Flipping one bit guarantees that the byte really changes.
            const qsizetype at = 144 + qsizetype(rng() % uint32_t(blob.size() - 144));
            bad[at] = char(bad[at] ^ (1 << (rng() % 8)));
            try {
                const QByteArray out = ReadBlob(bad);
                // Getting here is a failure whatever was read, since damaged data must raise. An
                // exception outside EStreamError is not caught and fails the test too.
                ADD_FAILURE() << "level " << int(level) << " damage at " << at << " read " << out.size() << " bytes";
            } catch (const EStreamError &) {
            }
        }
    }
}

TEST(ECLContainer, OverwritingTheMiddleMovesTheNextBlock)
{
    const QByteArray text = Text(1048576 + 200000, 12);
    TECLMemoryStream s(0, zlibNormal);
    s.WriteBuffer(text.constData(), text.size());
    // The range from 600000 to 900000 lies wholly inside the first block. Noise makes that block
    // pack larger than before, so the second block has to move while the count stays at two.
    const QByteArray noise = Noise(300000, 13);
    s.Seek(600000, 0);
    s.WriteBuffer(noise.constData(), noise.size());
    QByteArray expected = text;
    expected.replace(600000, noise.size(), noise);

    TMemoryStream blob;
    s.GetCompressedDataStream()->SaveToStream(blob);
    EXPECT_EQ(LE32(blob.Bytes(), 12), 2u);
    EXPECT_EQ(ReadBlob(blob.Bytes()), expected);
    EXPECT_EQ(s.Size(), expected.size());

    // Writing something that packs smaller rewrites in place and leaves a gap.
    const qsizetype before = blob.Size();
    const QByteArray zeros(300000, '\0');
    s.Seek(600000, 0);
    s.WriteBuffer(zeros.constData(), zeros.size());
    expected.replace(600000, zeros.size(), zeros);
    TMemoryStream blob2;
    s.GetCompressedDataStream()->SaveToStream(blob2);
    // The next block is not pulled back when the first one shrinks, so the data stream keeps its
    // length and the spare bytes stay between the two.
    EXPECT_EQ(blob2.Size(), before);
    EXPECT_EQ(ReadBlob(blob2.Bytes()), expected);
}

TEST(ECLContainer, MovingADamagedBlockFailsBeforeAllocating)
{
    QByteArray blob = Blob(Text(2 * 1048576 + 5000, 14));
    const std::vector<qsizetype> headers = HeaderPositions(blob);
    ASSERT_EQ(headers.size(), 3u);
    // The two values agree with each other: 0xC0000000 packed bytes still end before a next header
    // at 0xFFFFFFFF. The size check between headers therefore passes, and it is the move that must
    // notice that the bytes do not exist.
    PutLE32(blob, headers[2], 0xC0000000);      // packedSize
    PutLE32(blob, headers[2] + 12, 0xFFFFFFFF); // nextHeaderNo
    TECLMemoryStream s(0, eclNone);
    TMemoryStream in(blob);
    s.GetCompressedDataStream()->LoadFromStream(in);
    // Noise packs larger than the text, so the blocks after it must move.
    const QByteArray noise = Noise(100000, 15);
    // The stream stands at 0 after loading, so the noise goes into the first block. The expected
    // type is EECLError; an allocation failure would not satisfy the check.
    EXPECT_THROW(s.WriteBuffer(noise.constData(), noise.size()), EECLError);
}

TEST(ECLContainer, WritingPastTheEndFillsWithZeros)
{
    TECLMemoryStream s(0, zlibFastest);
    s.WriteBuffer("ab", 2);
    // A seek before the start stops at 0 and returns 0.
    EXPECT_EQ(s.Seek(-10, 0), 0);
    s.Seek(600000, 0);
    s.WriteBuffer("cd", 2);
    // The gap runs from 2 to 600000, which is 599998 zeros, and reaches beyond a single block at
    // this level.
    QByteArray expected = QByteArray("ab") + QByteArray(600000 - 2, '\0') + QByteArray("cd");
    TMemoryStream out;
    s.SaveToStream(out);
    EXPECT_EQ(out.Bytes(), expected);
    EXPECT_EQ(s.Position(), 600002);
}

TEST(ECLContainer, RawStreamGrowsWithZeros)
{
    TECLMemoryStream s(0, eclNone);
    s.WriteBuffer("ab", 2);
    s.Seek(5, 0);
    s.WriteBuffer("c", 1);
    s.SetSize(8);
    TMemoryStream out;
    s.GetCompressedDataStream()->SaveToStream(out);
    // The length 8 is passed because the literal contains zero bytes and would otherwise end at
    // the first. Three zeros fill the gap from 2 to 5, and SetSize(8) adds two after the "c".
    EXPECT_EQ(out.Bytes(), QByteArray("ab\0\0\0c\0\0", 8));
}

TEST(ECLContainer, Shrinking)
{
    const QByteArray text = Text(1048576 + 100000, 14);
    {
        TECLMemoryStream s(0, zlibNormal);
        s.WriteBuffer(text.constData(), text.size());
        const int64_t length = s.PackedSize();
        // The cut falls exactly on a block boundary, so the first block needs no repacking;
        // dropping the second from the count is enough.
        s.SetSize(1048576);
        EXPECT_EQ(s.PackedSize(), length); // the data stream keeps its length
        EXPECT_EQ(s.Size(), 1048576);
        TMemoryStream blob;
        s.GetCompressedDataStream()->SaveToStream(blob);
        EXPECT_EQ(LE32(blob.Bytes(), 12), 1u);
        EXPECT_EQ(ReadBlob(blob.Bytes()), text.left(1048576));
    }
    {
        TECLMemoryStream s(0, zlibNormal);
        s.WriteBuffer(text.constData(), text.size());
        s.Seek(0, 2);
        s.SetSize(1000);
        // The position stood at the old end and is pulled back to the new one.
        EXPECT_EQ(s.Position(), 1000);
        TMemoryStream blob;
        s.GetCompressedDataStream()->SaveToStream(blob);
        // Truncated right after the new block 0.
        EXPECT_EQ(blob.Size(), qsizetype(LE32(blob.Bytes(), 140)));
        EXPECT_EQ(ReadBlob(blob.Bytes()), text.left(1000));
        s.SetSize(0);
        EXPECT_EQ(s.Size(), 0);
        // Growing again after a cut to 0 must give zeros, not bytes left over from the former
        // text.
        s.SetSize(5);
        EXPECT_EQ(ReadBlob(blob.Bytes()), text.left(1000)); // the copy taken before is unchanged
        TMemoryStream out;
        s.SaveToStream(out);
        EXPECT_EQ(out.Bytes(), QByteArray(5, '\0'));
    }
}

TEST(ECLContainer, ReadOnlySwitch)
{
    TECLMemoryStream s(0, zlibNormal);
    s.WriteBuffer("abc", 3);
    s.ReadOnly = true;
    TMemoryStream in(QByteArray("x"));
    // Each call must be refused before it touches anything: the size is still 3 after the three
    // attempts, so a refused load has not emptied the stream either.
    const struct {
        std::function<void()> Call;
        const char *Error;
    } cases[] = {
        {[&] { s.Write("x", 1); }, "TECLAdvCompressedStream.Write - file is in read only mode."},
        {[&] { s.SetSize(1); }, "TECLAdvCompressedStream.SetSize - file is in read only mode."},
        {[&] { s.LoadFromStream(in); }, "TECLAdvCompressedStream.LoadFromStream - file is in read only mode."},
    };
    for (const auto &c : cases) {
        try {
            c.Call();
            ADD_FAILURE() << c.Error;
        } catch (const EECLError &e) {
            EXPECT_STREQ(e.what(), c.Error);
        }
    }
    EXPECT_EQ(s.Size(), 3);
}

TEST(ECLContainer, CompressionLevelChangeRepacks)
{
    const QByteArray text = Text(700000, 15);
    TECLMemoryStream s(0, zlibNormal);
    s.WriteBuffer(text.constData(), text.size());
    EXPECT_GT(s.CompressionRate(), 50.0);
    s.SetCompressionLevel(bzipMax);
    EXPECT_EQ(s.GetCompressionLevel(), bzipMax);
    EXPECT_EQ(s.Position(), text.size());
    TMemoryStream blob;
    s.GetCompressedDataStream()->SaveToStream(blob);
    EXPECT_EQ(blob.Bytes()[20], char(bzipMax));
    // A bzip2 stream starts with "BZh" and its block size digit. Finding it here shows that the
    // data was really repacked and that not just the level byte changed.
    EXPECT_EQ(blob.Bytes().mid(128 + 16, 4), QByteArray("BZh9"));
    EXPECT_EQ(ReadBlob(blob.Bytes()), text);
}

TEST(ECLContainer, LoadFromStreamReplacesTheContent)
{
    TECLMemoryStream s(0, zlibNormal);
    // The first content is far larger when packed than the second, so leftovers of it would show
    // in the blob's length.
    const QByteArray first = Noise(300000, 16), second = Text(1000, 17);
    TMemoryStream a(first), b(second);
    s.LoadFromStream(a);
    s.LoadFromStream(b);
    EXPECT_EQ(s.Size(), second.size());
    TMemoryStream blob;
    s.GetCompressedDataStream()->SaveToStream(blob);
    EXPECT_EQ(blob.Size(), 128 + 16 + LE32(blob.Bytes(), 128)); // nothing of the first content left
    EXPECT_EQ(ReadBlob(blob.Bytes()), second);
}

TEST(ECLContainer, FilesAndCustomHeader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath("tch.html"), packed = dir.filePath("tch.ecl");
    const QByteArray text = Text(50000, 18);
    TMemoryStream(text).SaveToFile(plain);

    // A custom header of 7 bytes moves the first block header from 128 to 135. The bytes
    // themselves are left at zero when nobody fills them.
    TECLMemoryStream s(7, zlibMax);
    s.LoadFromFile(plain);
    s.GetCompressedDataStream()->SaveToFile(packed);
    TMemoryStream blob;
    blob.LoadFromFile(packed);
    EXPECT_EQ(LE32(blob.Bytes(), 23), 7u);
    EXPECT_EQ(blob.Bytes().mid(128, 7), QByteArray(7, '\0'));
    EXPECT_EQ(ReadBlob(blob.Bytes()), text);

    // The reading stream is built without the 7, so it has to take the custom header's size from
    // the file to find the first block.
    TECLMemoryStream r;
    r.GetCompressedDataStream()->LoadFromFile(packed);
    r.SaveToFile(dir.filePath("back.html"));
    TMemoryStream back;
    back.LoadFromFile(dir.filePath("back.html"));
    EXPECT_EQ(back.Bytes(), text);
}

TEST(ECLContainer, NoDataStreamIsAnError)
{
    try {
        TECLStream s(nullptr, 0, zlibNormal, true);
        ADD_FAILURE();
    } catch (const EECLError &e) {
        EXPECT_STREQ(e.what(), "TECLStream.Create - data stream = nil.");
    }
    try {
        TECLBaseStream s(nullptr);
        ADD_FAILURE();
    } catch (const EECLError &e) {
        EXPECT_STREQ(e.what(), "TECLBaseStream.Create - Stream = nil.");
    }
}

TEST(ECLUnpackBlob, UnpacksEveryLevelAndHandsRawBytesOnUncopied)
{
    const QByteArray text = Text(2 * 1048576 + 524288, 12);
    for (uint8_t level : {zlibNormal, zlibMax, bzipFastest, ppmFastest})
        EXPECT_EQ(ECLUnpackBlob(Blob(text, level), text.size()), text) << int(level);
    EXPECT_EQ(ECLUnpackBlob(Blob(QByteArray()), 0), QByteArray());
    const QByteArray raw = Text(5000, 13);
    const QByteArray out = ECLUnpackBlob(raw, raw.size());
    EXPECT_EQ(out, raw);
    // Equal pointers prove that raw input comes back sharing its buffer. constData is needed on
    // both sides, since data() on a non-const array would detach and copy.
    EXPECT_EQ(out.constData(), raw.constData());
}

TEST(ECLUnpackBlob, FailsAsAReadDoesAndLeavesTheBlobAsItWas)
{
    const QByteArray text = Text(1048576 + 5000, 14);
    const QByteArray blob = Blob(text);
    QByteArray badCrc = blob;
    PutLE32(badCrc, 136, 0x12345678);
    try {
        ECLUnpackBlob(badCrc, text.size());
        ADD_FAILURE() << "no error";
    } catch (const EECLError &e) {
        EXPECT_STREQ(e.what(), "TECLStream.LoadBlock - decompression crc error.");
    }
    // Three missing packed bytes raise an error here, as with SaveToStream; no short result is
    // returned.
    EXPECT_THROW(ECLUnpackBlob(blob.left(blob.size() - 3), text.size()), EReadError);
    // A torn last header is left out of what is read, not mended in the blob.
    const auto pos = HeaderPositions(blob);
    const QByteArray torn = blob.left(pos[1] + 10);
    const QByteArray before = torn;
    // The limit passed is the full text size, yet getting less is no error: the complete first
    // block is returned.
    EXPECT_EQ(ECLUnpackBlob(torn, text.size()), text.left(1048576));
    EXPECT_EQ(torn, before);
}

// The limit is the caller's: a blob that claims more is refused on the claim
// of its file header before its block headers are walked or its content is
// allocated, then on the sizes of its blocks.
TEST(ECLUnpackBlob, RefusesABlobThatClaimsMoreThanTheLimit)
{
    const qsizetype size = 2 * 1048576 + 524288;
    const QByteArray text = Text(size, 15);
    const QByteArray blob = Blob(text);
    QByteArray claimsMore = blob; // three blocks stored, a hundred claimed
    PutLE32(claimsMore, 12, 100);
    QByteArray claimsAll = Blob(Text(3000, 16)); // 4 G blocks of 1 MiB claimed
    PutLE32(claimsAll, 12, 0xFFFFFFFF);
    // The claim of a file header counts its blocks but the last as full, plus one byte: 3 blocks
    // give 2 * 1048576 + 1 = 2097153, and 100 give 99 * 1048576 + 1 = 103809025. With a limit of
    // 2621439 that claim passes for three blocks, and the sum of the block sizes, 2621440, is what
    // fails. 0xFFFFFFFF blocks need 64-bit arithmetic. A limit of -1 counts as 0 and does not mean
    // unlimited.
    const struct {
        const char *What;
        QByteArray Blob;
        int64_t Limit;
        const char *Error; // none: read whole
    } cases[] = {
        {"at the limit", blob, size, nullptr},
        {"blocks above the limit", blob, size - 1, "The blob holds 2621440 bytes or more, above the 2621439 allowed."},
        {"file header above the limit", blob, 2 * 1048576,
         "The blob holds 2097153 bytes or more, above the 2097152 allowed."},
        {"more blocks claimed than stored", claimsMore, 10 * 1048576,
         "The blob holds 103809025 bytes or more, above the 10485760 allowed."},
        {"a claim beyond any memory", claimsAll, 64 * 1048576,
         "The blob holds 4503599625273345 bytes or more, above the 67108864 allowed."},
        {"raw bytes above the limit", text, size - 1, "The blob holds 2621440 bytes or more, above the 2621439 allowed."},
        {"no limit", blob, -1, "The blob holds 2097153 bytes or more, above the 0 allowed."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        const QByteArray before = c.Blob;
        try {
            const QByteArray out = ECLUnpackBlob(c.Blob, c.Limit);
            // Reaching this line is right only for a row without an error text. In the opposite
            // case, the handler compares with "no error", so an unexpected exception fails with
            // its message shown.
            EXPECT_EQ(c.Error, nullptr);
            EXPECT_EQ(out, text);
        } catch (const EECLError &e) {
            EXPECT_STREQ(e.what(), c.Error ? c.Error : "no error");
        }
        EXPECT_EQ(c.Blob, before);
    }
}
