/*
 * Packs bytes into a container of separately compressed blocks over a data stream and serves them
 * back as a random-access stream. TECLStream does the container work: it keeps the block headers
 * in memory, turns its own position into a block and an offset, and unpacks, checks and repacks
 * blocks as needed. It reaches the data through TECLBaseStream, whose Modified flag says that the
 * headers in memory may no longer match, so its operations call CheckModified before they rely on
 * them. Data without the container signature are passed through unpacked. The adapter and memory
 * streams at the end delegate to this engine.
 */
#include "EasyCompression.h"

#include "PPMCoder.h"

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace {

// Built from single bytes, so neither the byte order of the machine nor the alignment of p
// matters: 01 02 00 00 gives 513. Each byte is widened before the shift, which keeps a high top
// byte out of the sign bit of an int.
uint32_t GetLE32(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void PutLE32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Stored is a real method that copies the bytes; None stands for a level that has no method, and
// both packing and unpacking refuse it.
enum class TMethod { Stored, Zlib, Bzip2, PPM, None };

struct TLevelMethod {
    TMethod Method;
    int Parameter; // zlib level, bzip2 block size, PPM order
    int Memory;    // PPM model memory in MiB
};

// The one place where a level is decoded, for packing and unpacking alike. A container records
// just its level, so giving an existing level another method would make containers already written
// with it unreadable.
TLevelMethod MethodOf(uint8_t level)
{
    switch (level) {
    case eclNone: return {TMethod::Stored, 0, 0};
    case zlibFastest: return {TMethod::Zlib, 1, 0};
    case zlibNormal: return {TMethod::Zlib, 5, 0};
    case zlibMax: return {TMethod::Zlib, 9, 0};
    case ppmNormal: return {TMethod::PPM, PPM_NORMAL_MO, PPM_NORMAL_SA};
    case ppmMax: return {TMethod::PPM, PPM_MAX_MO, PPM_MAX_SA};
    case ppmFastest: return {TMethod::PPM, PPM_FASTEST_MO, PPM_FASTEST_SA};
    case bzipFastest: return {TMethod::Bzip2, 2, 0};
    case bzipNormal: return {TMethod::Bzip2, 6, 0};
    case bzipMax: return {TMethod::Bzip2, 9, 0};
    // A level read from a damaged header can end up here and is then refused instead of being run
    // through a wrong method.
    default: return {TMethod::None, 0, 0};
    }
}

// Unpacking into a buffer of cap bytes: the bytes produced, cap + 1 when the
// stream goes on beyond cap, -1 on damaged or cut-short data.
int64_t InflateBounded(const uint8_t *in, int64_t count, uint8_t *out, int64_t cap)
{
    // Zeroed fields give zlib its own default allocator and an empty input, which inflateInit
    // expects to find set.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return -1;
    zs.next_in = const_cast<Bytef *>(in);
    // The narrowing loses nothing: DecompressInto has already limited count to UINT_MAX and cap to
    // INT_MAX / 2.
    zs.avail_in = uInt(count);
    zs.next_out = out;
    zs.avail_out = uInt(cap);
    // One spare byte beyond cap tells a stream that ends exactly at cap from one that goes on.
    uint8_t extra = 0;
    bool overflow = false;
    int64_t result;
    for (;;) {
        // With cap 10, a stream of 10 bytes fills the buffer, gets the spare byte and can then
        // report its end with total_out 10. A stream of 12 bytes fills the spare byte too, comes
        // back here with overflow set and gives 11.
        if (zs.avail_out == 0) {
            if (overflow) {
                result = cap + 1;
                break;
            }
            overflow = true;
            zs.next_out = &extra;
            zs.avail_out = 1;
        }
        // Z_OK means that some input or output was used, so the loop moves on in each pass; a call
        // that can do nothing returns Z_BUF_ERROR and ends it.
        const int ret = inflate(&zs, Z_NO_FLUSH);
        if (ret == Z_STREAM_END) {
            result = int64_t(zs.total_out);
            break;
        }
        if (ret != Z_OK) { // Z_BUF_ERROR here: the input ran out before the end
            result = -1;
            break;
        }
    }
    inflateEnd(&zs);
    return result;
}

// Same contract and same spare-byte probe as InflateBounded. The difference is the end of the
// input: bzip2 still answers BZ_OK when it runs dry, so that case needs a test of its own.
int64_t Bunzip2Bounded(const uint8_t *in, int64_t count, uint8_t *out, int64_t cap)
{
    bz_stream bs{};
    if (BZ2_bzDecompressInit(&bs, 0, 0) != BZ_OK)
        return -1;
    bs.next_in = const_cast<char *>(reinterpret_cast<const char *>(in));
    bs.avail_in = unsigned(count);
    bs.next_out = reinterpret_cast<char *>(out);
    bs.avail_out = unsigned(cap);
    char extra = 0;
    bool overflow = false;
    int64_t result;
    for (;;) {
        if (bs.avail_out == 0) {
            if (overflow) {
                result = cap + 1;
                break;
            }
            overflow = true;
            bs.next_out = &extra;
            bs.avail_out = 1;
        }
        // The input may be used up while the library still holds unpacked bytes. No input with a
        // full buffer therefore goes round again for more room, and only no input with room left
        // counts as cut short.
        const int ret = BZ2_bzDecompress(&bs);
        if (ret == BZ_STREAM_END) {
            // The library counts its output in two 32-bit halves.
            result = int64_t(bs.total_out_lo32) | int64_t(bs.total_out_hi32) << 32;
            break;
        }
        // Room left and no input: the stream was cut short.
        if (ret != BZ_OK || (bs.avail_in == 0 && bs.avail_out > 0)) {
            result = -1;
            break;
        }
    }
    BZ2_bzDecompressEnd(&bs);
    return result;
}

// Copies total bytes in chunks from read() to dest, reporting progress.
// Returns the bytes copied; fewer only when read() delivers short. A memory
// stream written at its end gets the bytes read straight into it.
int64_t CopyInChunks(const std::function<int64_t(void *, int64_t)> &read, TStream &dest, int64_t total,
                     int64_t chunk, const TECLProgressEvent &progress)
{
    // A chunk of 0 would ask for nothing, get nothing and never count as a short read, so the loop
    // would not end.
    chunk = std::max<int64_t>(1, chunk);
    auto *memory = dynamic_cast<TMemoryStream *>(&dest);
    const int64_t start = dest.Position();
    // Only at the end of the memory stream: trim() cuts the stream to what was copied, and
    // anywhere else that would cut off bytes that lie behind the copy.
    const bool direct = memory && start == memory->Size() && total > 0;
    QByteArray buf;
    if (direct)
        memory->SetSize(start + total);
    else
        buf.resize(qsizetype(std::min(std::max<int64_t>(total, 1), chunk)));
    int64_t done = 0;
    // What a failing read leaves: the bytes copied so far.
    const auto trim = [&] {
        // The direct path grows the stream to its full length beforehand and reads past its
        // position, so size and position are set right here, after success as well. With start
        // 100, total 50 and 30 bytes read, both become 130.
        if (direct) {
            memory->SetSize(start + done);
            memory->SetPosition(start + done);
        }
    };
    try {
        if (progress)
            progress(0);
        while (done < total) {
            const int64_t want = std::min<int64_t>(chunk, total - done);
            int64_t got;
            if (direct) {
                got = read(memory->Bytes().data() + start + done, want);
            } else {
                got = read(buf.data(), want);
                if (got > 0)
                    dest.WriteBuffer(buf.constData(), got);
            }
            // A negative result counts as nothing read; the test below then ends the copy as a
            // short one.
            done += std::max<int64_t>(got, 0);
            // The loop runs only with total above 0, so the division is defined: 30 of 50 bytes
            // reports 60.
            if (progress)
                progress(int(done * 100 / total));
            if (got < want)
                break;
        }
        // An empty copy skips the loop, whose last pass otherwise reports 100.
        if (progress && total == 0)
            progress(100);
    } catch (...) {
        // An exception from the read, the write or the progress handler leaves the destination
        // with the bytes copied so far and then goes on to the caller.
        trim();
        throw;
    }
    trim();
    return done;
}

// Files are written whole or not at all: the content goes to memory first.
void SaveViaMemory(const QString &fileName, const std::function<void(TStream &)> &save)
{
    TMemoryStream tmp;
    // If this throws, SaveToFile is not reached and a file already there stays as it was.
    save(tmp);
    tmp.SaveToFile(fileName);
}

void LoadFromFileWith(const QString &fileName, const std::function<void(TStream &)> &load)
{
    TFileStream f(fileName, TFileStream::fmOpenRead);
    load(f);
}

} // namespace

// ---------------------------------------------------------------- headers

void TECLHeader::ToBytes(uint8_t *out) const
{
    // Written field by field at fixed offsets, so the stored form depends on neither struct
    // padding nor byte order. FromBytes must read the same offsets.
    PutLE32(out, packedSize);
    PutLE32(out + 4, trueSize);
    PutLE32(out + 8, Crc32);
    PutLE32(out + 12, nextHeaderNo);
}

TECLHeader TECLHeader::FromBytes(const uint8_t *in)
{
    TECLHeader h;
    h.packedSize = GetLE32(in);
    h.trueSize = GetLE32(in + 4);
    h.Crc32 = GetLE32(in + 8);
    h.nextHeaderNo = GetLE32(in + 12);
    return h;
}

void TECLStreamHeader::ToBytes(uint8_t *out) const
{
    std::memcpy(out, signature, 4);
    PutLE32(out + 4, BlockSize);
    PutLE32(out + 8, Crc32);
    PutLE32(out + 12, NumBlocks);
    // The four bytes of version are carried over bit for bit, without converting its value, and
    // FromBytes reverses this the same way.
    uint32_t v;
    std::memcpy(&v, &version, 4);
    PutLE32(out + 16, v);
    out[20] = compressionLevel;
    out[21] = CrcMode;
    out[22] = EncMethod;
    // Three single bytes come before it, so this field starts at the odd offset 23; PutLE32 writes
    // byte by byte and needs no alignment.
    PutLE32(out + 23, CustomHeaderSize);
    out[27] = reserved;
    std::memcpy(out + 28, controlBlock, sizeof controlBlock);
}

// Takes the fields as they stand and checks none of them. The caller makes sure that a full header
// is there, and LoadHeaders judges the values.
TECLStreamHeader TECLStreamHeader::FromBytes(const uint8_t *in)
{
    TECLStreamHeader h;
    std::memcpy(h.signature, in, 4);
    h.BlockSize = GetLE32(in + 4);
    h.Crc32 = GetLE32(in + 8);
    h.NumBlocks = GetLE32(in + 12);
    const uint32_t v = GetLE32(in + 16);
    std::memcpy(&h.version, &v, 4);
    h.compressionLevel = in[20];
    h.CrcMode = in[21];
    h.EncMethod = in[22];
    h.CustomHeaderSize = GetLE32(in + 23);
    h.reserved = in[27];
    std::memcpy(h.controlBlock, in + 28, sizeof h.controlBlock);
    return h;
}

// ---------------------------------------------------------------- methods

int32_t ECLInternalGetBlockSize(uint8_t level)
{
    // The constructor writes the size into the header and existing containers keep the one they
    // have, so a change here affects new containers only. No size may exceed BlockSizeForMax,
    // because LoadHeaders refuses a larger one.
    switch (level) {
    case zlibFastest:
    case ppmFastest:
    case bzipFastest: return BlockSizeForFastest;
    case zlibNormal:
    case ppmNormal:
    case bzipNormal: return BlockSizeForNormal;
    case ppmMax:
    case zlibMax:
    case bzipMax: return BlockSizeForMax;
    default: return DefaultMaxBlockSize;
    }
}

// Sets only packedSize in the header; size, checksum and the next position are the business of the
// callers. False means nothing usable was packed, which includes an empty input.
bool ECLInternalCompressBuffer(const uint8_t *input, int64_t count, uint8_t level, TECLHeader &header,
                               QByteArray &out)
{
    header.packedSize = 0;
    out.clear();
    const TLevelMethod m = MethodOf(level);
    // The limit keeps the size sums below within 32 bits and matches the one in CanDecompress, so
    // a block too large to unpack is not packed either.
    if (count <= 0 || count > INT_MAX / 2 || m.Method == TMethod::None)
        return false;
    switch (m.Method) {
    case TMethod::Stored:
        out = QByteArray(reinterpret_cast<const char *>(input), qsizetype(count));
        break;
    case TMethod::Zlib: {
        // The worst-case size for this count, so compress2 has room enough; len comes back as the
        // length really used and the buffer is cut to it.
        uLongf len = compressBound(uLong(count));
        out.resize(qsizetype(len));
        if (compress2(reinterpret_cast<Bytef *>(out.data()), &len, input, uLong(count), m.Parameter) != Z_OK)
            len = 0;
        // After a failure len is 0, which empties the buffer and so turns into the false result at
        // the end.
        out.resize(qsizetype(len));
        break;
    }
    case TMethod::Bzip2: {
        // Bytes that do not compress come out slightly larger, hence the margin: 1000 bytes get a
        // buffer of 1000 + 10 + 600 = 1610.
        unsigned len = unsigned(count + count / 100 + 600);
        out.resize(qsizetype(len));
        // The last two zeros ask for no messages and the library's default work factor.
        if (BZ2_bzBuffToBuffCompress(out.data(), &len, const_cast<char *>(reinterpret_cast<const char *>(input)),
                                     unsigned(count), m.Parameter, 0, 0) != BZ_OK)
            len = 0;
        out.resize(qsizetype(len));
        break;
    }
    case TMethod::PPM:
        PPMCompressBuffer(input, count, out, m.Memory, m.Parameter);
        break;
    case TMethod::None: break;
    }
    // Every method ends here, and the size of the output alone decides on success.
    header.packedSize = uint32_t(out.size());
    return header.packedSize > 0;
}

namespace {

bool CanDecompress(int64_t count, uint8_t level, int64_t expected)
{
    // The expected size is used to allocate the buffer, so it must be at least 1 and is capped. A
    // count of 0 passes; the methods themselves then report failure or nothing produced.
    return expected >= 1 && expected <= INT_MAX / 2 && count >= 0 && count <= UINT_MAX &&
           MethodOf(level).Method != TMethod::None;
}

// Unpacks into dst, which has room for expected bytes: the bytes produced,
// expected + 1 when the packed data go on beyond it, 0 or less on failure.
int64_t DecompressInto(const uint8_t *input, int64_t count, uint8_t level, uint8_t *dst, int64_t expected)
{
    if (!CanDecompress(count, level, expected))
        return 0;
    switch (MethodOf(level).Method) {
    case TMethod::Stored:
        // With no bytes the input pointer may be null, which memcpy does not allow.
        if (count > 0)
            std::memcpy(dst, input, size_t(std::min(count, expected)));
        // Follows the same convention as the real methods: 12 stored bytes with 10 expected copy
        // 10 and return 11, while 7 stored bytes return 7.
        return std::min(count, expected + 1);
    case TMethod::Zlib: return InflateBounded(input, count, dst, expected);
    case TMethod::Bzip2: return Bunzip2Bounded(input, count, dst, expected);
    case TMethod::PPM: return PPMDecompressBuffer(input, count, dst, expected);
    default: return 0;
    }
}

} // namespace

// On entry size is the number of bytes expected, on return the number produced. When the packed
// data go on beyond the expected size, size is one more than that while out holds just the
// expected bytes, so the caller can tell by comparing. Failure leaves size 0 and out empty.
bool ECLInternalDecompressBuffer(const uint8_t *input, int64_t count, uint8_t level, int64_t &size,
                                 QByteArray &out)
{
    const int64_t expected = size;
    size = 0;
    out.clear();
    if (!CanDecompress(count, level, expected))
        return false;
    // Allocated only after the check, so an absurd expected size is refused before it costs
    // memory.
    out.resize(qsizetype(expected));
    const int64_t produced = DecompressInto(input, count, level, reinterpret_cast<uint8_t *>(out.data()), expected);
    if (produced <= 0) {
        out.clear();
        return false;
    }
    out.resize(qsizetype(std::min(produced, expected)));
    size = produced;
    return true;
}

// ---------------------------------------------------------------- TECLBaseStream

TECLBaseStream::TECLBaseStream(TStream *stream) : FStream(stream), FMemory(dynamic_cast<TMemoryStream *>(stream))
{
    // The check can wait until the body because dynamic_cast of a null pointer simply gives null.
    if (!stream)
        throw EECLError("TECLBaseStream.Create - Stream = nil.");
}

// Gives null when the data are not in memory or the position lies outside them; the end itself is
// allowed. The pointer holds only until the data stream changes.
const uint8_t *TECLBaseStream::MemoryAt(int64_t pos) const
{
    if (!FMemory || pos < 0 || pos > FMemory->Size())
        return nullptr;
    // Accessed as const, so that a byte array shared with another stream is not copied for a mere
    // read.
    return reinterpret_cast<const uint8_t *>(std::as_const(*FMemory).Bytes().constData()) + pos;
}

int64_t TECLBaseStream::Read(void *buffer, int64_t count) { return FStream->Read(buffer, count); }

int64_t TECLBaseStream::Write(const void *buffer, int64_t count)
{
    const int64_t n = FStream->Write(buffer, count);
    // Set for a short write too, since some bytes may have changed. TECLStream clears the flag
    // after its own writes, once its headers match again.
    if (count > 0)
        Modified = true;
    return n;
}

int64_t TECLBaseStream::Position() const { return FStream->Position(); }
void TECLBaseStream::SetPosition(int64_t pos) { FStream->SetPosition(pos); }
int64_t TECLBaseStream::Size() const { return FStream->Size(); }

void TECLBaseStream::SetSize(int64_t size)
{
    // Setting the same size is no change. The flag goes up before the resize, so one that fails
    // halfway is still noticed.
    if (size != FStream->Size())
        Modified = true;
    FStream->SetSize(size);
}

void TECLBaseStream::SaveToStream(TStream &dest)
{
    // Memory into an empty memory stream: the bytes are shared, not copied.
    auto *memoryDest = dynamic_cast<TMemoryStream *>(&dest);
    // Sharing replaces the whole content of the destination, so it is allowed only when that is
    // empty and at its start; otherwise the bytes have to be written at its position.
    if (FMemory && memoryDest && memoryDest != FMemory && memoryDest->Size() == 0 && memoryDest->Position() == 0) {
        if (OnProgress)
            OnProgress(0);
        memoryDest->SetBytes(std::as_const(*FMemory).Bytes());
        if (OnProgress)
            OnProgress(100);
        return;
    }
    // Both positions are put back, so the destination stands where the copy began, not behind it.
    const int64_t saved = Position(), destSaved = dest.Position();
    SetPosition(0);
    const int64_t total = Size();
    const int64_t done = CopyInChunks([this](void *b, int64_t n) { return Read(b, n); }, dest, total, ChunkSize,
                                      OnProgress);
    SetPosition(saved);
    dest.SetPosition(destSaved);
    if (done != total)
        throw EReadError();
}

void TECLBaseStream::LoadFromStream(TStream &source)
{
    // Memory from memory: the bytes are shared, not copied.
    auto *memorySource = dynamic_cast<TMemoryStream *>(&source);
    // The source is taken whole, whatever its position, just as the chunked path below rewinds it
    // first.
    if (FMemory && memorySource && memorySource != FMemory) {
        if (OnProgress)
            OnProgress(0);
        FMemory->SetBytes(std::as_const(*memorySource).Bytes());
        // SetBytes on the memory stream bypasses Write, so the flag must be set by hand or
        // TECLStream would go on using stale headers.
        Modified = true;
        if (OnProgress)
            OnProgress(100);
        return;
    }
    const int64_t sourceSaved = source.Position();
    Modified = true;
    SetSize(0);
    SetPosition(0);
    source.SetPosition(0);
    const int64_t total = source.Size();
    const int64_t done = CopyInChunks([&source](void *b, int64_t n) { return source.Read(b, n); }, *this, total,
                                      ChunkSize, OnProgress);
    source.SetPosition(sourceSaved);
    SetPosition(0);
    Modified = true;
    if (done != total)
        throw EReadError();
}

void TECLBaseStream::SaveToFile(const QString &fileName)
{
    SaveViaMemory(fileName, [this](TStream &s) { SaveToStream(s); });
}

void TECLBaseStream::LoadFromFile(const QString &fileName)
{
    LoadFromFileWith(fileName, [this](TStream &s) { LoadFromStream(s); });
}

// ---------------------------------------------------------------- TECLHeadersArray

void TECLHeadersArray::Clear()
{
    // Entry k of both lists describes the same block, so Clear, Add and Resize change the two
    // together.
    FHeaders.clear();
    FPositions.clear();
}

void TECLHeadersArray::Add(const TECLHeader &header, int64_t position)
{
    FHeaders.push_back(header);
    FPositions.push_back(position);
}

void TECLHeadersArray::Resize(int count)
{
    // Growing adds empty headers at position 0, which the caller must fill in; TECLStream::Write
    // does so for each block it appends.
    FHeaders.resize(size_t(count));
    FPositions.resize(size_t(count));
}

// ---------------------------------------------------------------- TECLStream

TECLStream::TECLStream(TStream *dataStream, uint32_t customHeaderSize, uint8_t level, bool creating)
{
    if (!dataStream)
        throw EECLError("TECLStream.Create - data stream = nil.");
    FData = std::make_unique<TECLBaseStream>(dataStream);
    FCompressionLevel = level;
    if (creating) {
        // Creating throws away whatever the data stream held.
        FData->SetSize(0);
        // Level eclNone gets no header at all; the empty data are then read as raw.
        if (level != eclNone) {
            FHeader = TECLStreamHeader();
            FHeader.BlockSize = uint32_t(ECLInternalGetBlockSize(level));
            FHeader.compressionLevel = level;
            FHeader.CustomHeaderSize = customHeaderSize;
            uint8_t raw[ECL_FILE_HEADER_SIZE];
            FHeader.ToBytes(raw);
            FData->SetPosition(0);
            if (FData->Write(raw, sizeof raw) != int64_t(sizeof raw))
                throw EECLError("TECLStream.Create - error writing to data stream. May be data stream in read only mode.");
            // The custom header is the caller's; it starts out as zeros.
            const QByteArray custom(qsizetype(customHeaderSize), '\0');
            FData->WriteBuffer(custom.constData(), custom.size());
        }
    }
    // New and existing containers both take their state from the stored bytes. For an existing one
    // the level and custom header size passed in are not used: the header decides.
    LoadHeaders();
    FPosition = 0;
    FCurrentBlock = 0;
}

TECLStream::~TECLStream() = default;

// A stream's size is a const query, but a data stream changed from outside
// must be read again first.
int64_t TECLStream::Size() const
{
    const_cast<TECLStream *>(this)->CheckModified();
    return FSize;
}

void TECLStream::CheckModified()
{
    // A set flag means that the data were changed from elsewhere or that a write of this class
    // broke off halfway; in both cases the headers in memory cannot be relied on.
    if (FData->Modified)
        LoadHeaders();
}

void TECLStream::Invalidate()
{
    // No block has index -1, so the next LoadBlock has to unpack.
    FCachedBlock = -1;
    FCache.clear();
}

void TECLStream::LoadHeaders()
{
    TECLBaseStream &d = *FData;
    d.Modified = false;
    Invalidate();
    const int64_t saved = d.Position();
    FHeaders.Clear();
    FPackedSize = 0;
    FCurrentBlock = 0;
    const int64_t total = d.Size();
    uint8_t raw[ECL_FILE_HEADER_SIZE];
    bool container = false;
    // Data shorter than a file header cannot be a container and count as raw, which covers an
    // empty stream.
    if (total >= ECL_FILE_HEADER_SIZE) {
        d.SetPosition(0);
        d.ReadBuffer(raw, sizeof raw);
        container = std::memcmp(raw, "AACS", 4) == 0;
    }
    if (!container) {
        FRaw = true;
        FSize = total;
        FCompressionLevel = eclNone;
        FHeader = TECLStreamHeader();
        d.SetPosition(saved);
        CalculateRate();
        return;
    }
    FRaw = false;
    // Stored before the checks below, so the header remains known when they fail; GetEncrypted
    // depends on that.
    FHeader = TECLStreamHeader::FromBytes(raw);
    FCompressionLevel = FHeader.compressionLevel;
    FSize = 0;
    auto fail = [&](const char *message) {
        // Every later access fails the same way until the data change.
        FHeaders.Clear();
        d.SetPosition(saved);
        d.Modified = true;
        throw EECLError(message);
    };
    if (FHeader.EncMethod != 0)
        fail("TECLStream.LoadHeaders - no password specified.");
    // A block size of 0 would later divide by zero, and the upper limit bounds the buffers
    // allocated for a block.
    if (FHeader.BlockSize < 1 || FHeader.BlockSize > uint32_t(BlockSizeForMax))
        fail("TECLStream.LoadHeaders - invalid block size.");
    int64_t pos = FirstBlockPosition();
    // The count comes from the data, but each pass moves at least one block header forward, so the
    // length of the data also bounds the loop.
    for (uint32_t k = 0; k < FHeader.NumBlocks; ++k) {
        if (total - pos < ECL_BLOCK_HEADER_SIZE) {
            // Cut short inside the block headers: keep the complete blocks.
            if (pos < total)
                d.SetSize(pos);
            // The repair is written back, so merely opening such data changes them. If 5 blocks
            // are claimed and the data end inside the third header, the count becomes 2. A last
            // block whose packed bytes are cut short stays in the list and fails when it is read.
            FHeader.NumBlocks = k;
            SaveHeader();
            break;
        }
        uint8_t hb[ECL_BLOCK_HEADER_SIZE];
        d.SetPosition(pos);
        d.ReadBuffer(hb, sizeof hb);
        // nextHeaderNo may lie further on than the packed bytes reach: a block rewritten to a
        // smaller size keeps its place and leaves a gap behind it.
        const TECLHeader h = TECLHeader::FromBytes(hb);
        // Headers only go forward, past their own packed bytes.
        if (int64_t(h.nextHeaderNo) < pos + ECL_BLOCK_HEADER_SIZE + int64_t(h.packedSize))
            fail("TECLStream.LoadHeaders - invalid block header.");
        // A damaged trueSize counts no more than a block can hold, so the
        // size promised stays within what the headers can describe.
        FSize += std::min(h.trueSize, FHeader.BlockSize);
        FPackedSize += h.packedSize;
        FHeaders.Add(h, pos);
        pos = h.nextHeaderNo;
    }
    // The packed size counts the file header and the packed bytes, but not the block headers or
    // the gaps.
    FPackedSize += ECL_FILE_HEADER_SIZE;
    d.SetPosition(saved);
    // Cleared again because the repair above writes through FData, which sets the flag.
    d.Modified = false;
    CalculateRate();
}

void TECLStream::SaveHeader()
{
    // Moves the position of the data stream and sets Modified; the callers clear the flag when
    // they are done.
    uint8_t raw[ECL_FILE_HEADER_SIZE];
    FHeader.ToBytes(raw);
    FData->SetPosition(0);
    FData->WriteBuffer(raw, sizeof raw);
}

void TECLStream::CalculateRate()
{
    // The share saved, in percent: 25 packed bytes for 100 give 75. It is negative when packing
    // made the data larger, and 0 for raw or empty data.
    FCompressionRate = (FRaw || FSize <= 0) ? 0.0 : (1.0 - double(FPackedSize) / double(FSize)) * 100.0;
}

bool TECLStream::LoadBlock(int index, QByteArray &block, bool ignoreErrors)
{
    // One block is kept, the last one loaded, so a run of small reads within a block unpacks it
    // once.
    if (index == FCachedBlock) {
        block = FCache;
        return true;
    }
    // Room for what a block may hold; the header's size is checked first.
    block.resize(qsizetype(std::min(FHeaders.Header(index).trueSize, FHeader.BlockSize)));
    if (!UnpackBlock(index, reinterpret_cast<uint8_t *>(block.data()), ignoreErrors)) {
        block.clear();
        return false;
    }
    // Cached only after UnpackBlock has accepted size and checksum, so the cache does not hold a
    // bad block.
    FCachedBlock = index;
    FCache = block;
    return true;
}

// The caller provides room for trueSize bytes. ignoreErrors turns a bad size or failed unpacking
// into false, but a wrong length or checksum throws in either case. Packed bytes cut short give
// false even without ignoreErrors, which ReadData passes on as a short read.
bool TECLStream::UnpackBlock(int index, uint8_t *out, bool ignoreErrors)
{
    const TECLHeader h = FHeaders.Header(index);
    const int64_t pos = FHeaders.Position(index);
    const bool last = index == FHeaders.Count() - 1;
    // Every block holds BlockSize bytes, the last one 1 to BlockSize.
    const bool sizeOk = h.trueSize >= 1 && h.trueSize <= FHeader.BlockSize && (last || h.trueSize == FHeader.BlockSize);
    if (!sizeOk) {
        if (ignoreErrors)
            return false;
        throw EECLError("TECLStream.LoadBlock - decompression error.");
    }
    TECLBaseStream &d = *FData;
    const int64_t at = pos + ECL_BLOCK_HEADER_SIZE;
    if (at + int64_t(h.packedSize) > d.Size())
        return false; // packed bytes cut short
    // The packed bytes are unpacked where they lie when the data are in memory.
    const uint8_t *packed = d.MemoryAt(at);
    QByteArray copy;
    if (!packed) {
        copy.resize(qsizetype(h.packedSize));
        d.SetPosition(at);
        if (d.Read(copy.data(), copy.size()) != copy.size())
            return false;
        packed = reinterpret_cast<const uint8_t *>(copy.constData());
    }
    const int64_t produced = DecompressInto(packed, h.packedSize, FHeader.compressionLevel, out, h.trueSize);
    if (produced <= 0) {
        if (ignoreErrors)
            return false;
        throw EECLError("TECLStream.LoadBlock - decompression error.");
    }
    // The unpacking was limited to trueSize, so a block with too much in it arrives here as
    // trueSize + 1 and one with too little as a smaller number.
    if (produced != int64_t(h.trueSize))
        throw EECLError("TECLStream.LoadBlock - decompression error, invalid size.");
    // The checksum covers the unpacked bytes, so it catches damage to the stored data that the
    // method itself does not notice.
    if (ECLCrc32(out, h.trueSize) != h.Crc32)
        throw EECLError("TECLStream.LoadBlock - decompression crc error.");
    return true;
}

// Fills in size, checksum and packed size. nextHeaderNo is left to the caller, because it depends
// on where the block will lie. The count must be at least 1, as an empty block cannot be packed.
void TECLStream::PrepareBufferForWriting(const uint8_t *data, int64_t count, TECLHeader &header, QByteArray &packed)
{
    header.trueSize = uint32_t(count);
    header.Crc32 = ECLCrc32(data, count);
    if (!ECLInternalCompressBuffer(data, count, FHeader.compressionLevel, header, packed))
        throw EECLError("TECLStream.PrepareBufferForWriting - compression error in PrepareBuffer.");
}

int64_t TECLStream::ReadData(void *buffer, int64_t count, bool ignoreErrors)
{
    CheckModified();
    if (count <= 0)
        return 0;
    TECLBaseStream &d = *FData;
    if (FRaw) {
        if (FPosition >= d.Size())
            return 0;
        // The position belongs to this class, so the data stream is placed anew before each raw
        // read.
        d.SetPosition(FPosition);
        const int64_t n = std::max<int64_t>(0, d.Read(buffer, count));
        FPosition += n;
        return n;
    }
    if (FPosition >= FSize)
        return 0;
    auto *out = static_cast<char *>(buffer);
    int64_t done = 0;
    // With blocks of 1000 bytes, position 2500 is block 2, offset 500. A read of 1700 bytes from
    // there takes 500 from block 2, the whole of block 3 and 200 from block 4.
    FCurrentBlock = int(FPosition / BlockSize());
    QByteArray block;
    while (FPosition < FSize && done < count && FCurrentBlock < FHeaders.Count()) {
        const int64_t offset = FPosition % BlockSize();
        const int64_t trueSize = FHeaders.Header(FCurrentBlock).trueSize;
        int64_t n;
        // A block already in the cache is copied from there instead, which is cheaper than
        // unpacking it again.
        if (offset == 0 && count - done >= trueSize && FCurrentBlock != FCachedBlock) {
            // A whole block asked for: unpacked straight into the caller's buffer.
            if (!UnpackBlock(FCurrentBlock, reinterpret_cast<uint8_t *>(out + done), ignoreErrors))
                break;
            n = trueSize;
        } else {
            if (!LoadBlock(FCurrentBlock, block, ignoreErrors))
                break;
            n = std::min<int64_t>(count - done, block.size() - offset);
            if (n <= 0)
                break;
            std::memcpy(out + done, block.constData() + offset, size_t(n));
        }
        // A block that fails with ignoreErrors ends the read; what came before it has been counted
        // and is returned, and the position stays at the start of the failed part.
        done += n;
        FPosition += n;
        if (offset + n >= trueSize)
            ++FCurrentBlock;
    }
    return done;
}

int64_t TECLStream::Read(void *buffer, int64_t count) { return ReadData(buffer, count, false); }

int64_t TECLStream::Write(const void *buffer, int64_t count)
{
    CheckModified();
    if (count <= 0)
        return 0;
    TECLBaseStream &d = *FData;
    if (FRaw) {
        // Writing beyond the end first fills the gap with zeros.
        if (FPosition > d.Size())
            SetSize(FPosition);
        d.SetPosition(FPosition);
        const int64_t n = std::max<int64_t>(0, d.Write(buffer, count));
        FPosition += n;
        FSize = d.Size();
        d.Modified = false;
        return n;
    }
    // SetSize fills the gap by calling Write at the very end of the content, so that inner call
    // does not come through here again. It also puts FPosition back.
    if (FPosition > FSize)
        SetSize(FPosition);
    const int64_t p = FPosition;
    const int64_t bs = BlockSize();
    const int oldCount = FHeaders.Count();
    // With blocks of 1000 bytes, 1700 bytes written at 2500 end at byte 4199 and touch blocks 2 to
    // 4.
    const int64_t first = p / bs, last = (p + count - 1) / bs;
    const int64_t newSize = std::max(FSize, p + count);
    if (last >= INT_MAX)
        throw EECLError("TECLStream.Write - the data are too large for the container.");
    const int newCount = std::max<int>(oldCount, int(last) + 1);
    const auto *src = static_cast<const uint8_t *>(buffer);

    struct TPending {
        int Index;
        int64_t Position;
        TECLHeader Header;
        QByteArray Packed;
    };
    // Everything is read, packed and checked before the first byte is written. An error up to then
    // leaves the stored blocks untouched, and blocks that have to move are read before anything
    // can overwrite them.
    std::vector<TPending> pending;
    // Says that the following blocks need new places. While it is false, blocks behind the written
    // range are not touched; appended blocks need the chain laid out from the start.
    bool moved = last >= oldCount;
    // Any gap has been filled above, so first is at most oldCount and the block before it exists.
    int64_t next = first == 0 ? FirstBlockPosition() : int64_t(FHeaders.Header(int(first) - 1).nextHeaderNo);
    // Blocks are written one after another; one that would start beyond the
    // end of the data (a damaged custom header size or last nextHeaderNo)
    // is refused rather than leaving a huge gap.
    int64_t dataEnd = d.Size();
    for (int i = int(first); i < newCount && (moved || i <= last); ++i) {
        const bool existed = i < oldCount;
        const bool isLast = i == newCount - 1;
        const int64_t start = int64_t(i) * bs;
        // Only the last block may be short: a new size of 4200 gives it 200 bytes, and 4000 gives
        // a remainder of 0 and so a full 1000.
        const int64_t trueSize = (isLast && newSize % bs) ? newSize % bs : bs;
        const TECLHeader old = existed ? FHeaders.Header(i) : TECLHeader();
        // Starts from the old header, so a block that stays in place keeps its nextHeaderNo.
        TPending b{i, next, old, {}};
        if (b.Position > dataEnd)
            throw EECLError("TECLStream.Write - damaged container: a block would start beyond the end of the data.");
        if (existed && i > last) {
            // Only moving: the content and so the packed bytes stay as they are.
            // A damaged packedSize must not size the buffer past the data.
            const int64_t at = FHeaders.Position(i) + ECL_BLOCK_HEADER_SIZE;
            if (int64_t(old.packedSize) > d.Size() - at)
                throw EECLError("TECLStream.Write - damaged container: a block's packed bytes run past the end of the data.");
            b.Packed.resize(qsizetype(old.packedSize));
            d.SetPosition(at);
            d.ReadBuffer(b.Packed.data(), b.Packed.size());
        } else if (!existed && p <= start && p + count >= start + trueSize) {
            // A new block made of the caller's bytes alone: packed where they lie.
            PrepareBufferForWriting(src + (start - p), trueSize, b.Header, b.Packed);
        } else {
            // Zeroed to full block size, because an old last block can be shorter than what is now
            // packed.
            QByteArray content(qsizetype(bs), '\0');
            // The old content is needed for the bytes the caller does not overwrite.
            if (existed) {
                QByteArray current;
                if (!LoadBlock(i, current, false))
                    throw EECLError("TECLStream.LoadBlock - decompression error.");
                std::memcpy(content.data(), current.constData(), size_t(current.size()));
            }
            if (i <= last) {
                // For block 2 (start 2000) and a write from 2500 to 4200 the range is 2500 to
                // 3000, copied to offset 500 of the block.
                const int64_t from = std::max(p, start), to = std::min(p + count, start + bs);
                std::memcpy(content.data() + (from - start), src + (from - p), size_t(to - from));
            }
            PrepareBufferForWriting(reinterpret_cast<const uint8_t *>(content.constData()), trueSize, b.Header,
                                    b.Packed);
            // A block that grew from 300 to 310 packed bytes no longer fits its place, so the rest
            // moves. At 300 or fewer it stays, and the blocks behind it need not be rewritten.
            if (existed && b.Header.packedSize > old.packedSize)
                moved = true;
        }
        const int64_t end = b.Position + ECL_BLOCK_HEADER_SIZE + b.Packed.size();
        // Positions are stored in 32 bits, which limits the whole container.
        if (end > int64_t(UINT32_MAX))
            throw EECLError("TECLStream.Write - the data are too large for the container.");
        dataEnd = std::max(dataEnd, end);
        // Otherwise the old link stays, so the chain still leads to the next block across any gap.
        if (isLast || moved)
            b.Header.nextHeaderNo = uint32_t(end);
        next = b.Header.nextHeaderNo;
        pending.push_back(std::move(b));
    }

    FHeaders.Resize(newCount);
    for (const TPending &b : pending) {
        uint8_t hb[ECL_BLOCK_HEADER_SIZE];
        b.Header.ToBytes(hb);
        d.SetPosition(b.Position);
        d.WriteBuffer(hb, sizeof hb);
        d.WriteBuffer(b.Packed.constData(), b.Packed.size());
        FHeaders.Header(b.Index) = b.Header;
        FHeaders.Position(b.Index) = b.Position;
    }
    // The cached block may be one of those just rewritten.
    Invalidate();
    // The file header with the new count goes out after the blocks it counts.
    FHeader.NumBlocks = uint32_t(newCount);
    SaveHeader();
    FSize = newSize;
    FPosition = p + count;
    FPackedSize = ECL_FILE_HEADER_SIZE;
    for (int i = 0; i < FHeaders.Count(); ++i)
        FPackedSize += FHeaders.Header(i).packedSize;
    CalculateRate();
    // Cleared last: if a write above throws, the flag stays set and the next access reads the
    // headers again.
    d.Modified = false;
    return count;
}

void TECLStream::SetSize(int64_t newSize)
{
    CheckModified();
    newSize = std::max<int64_t>(0, newSize);
    TECLBaseStream &d = *FData;
    if (FRaw) {
        const int64_t oldSize = d.Size();
        d.SetSize(newSize);
        if (newSize > oldSize) { // the new bytes are zeros, as in a container
            // The zeros go out in pieces of at most DefaultMaxBlockSize, so a large extension
            // needs no buffer of its own size.
            const QByteArray zeros(qsizetype(std::min<int64_t>(newSize - oldSize, DefaultMaxBlockSize)), '\0');
            d.SetPosition(oldSize);
            for (int64_t left = newSize - oldSize; left > 0; left -= zeros.size())
                d.WriteBuffer(zeros.constData(), std::min<int64_t>(left, zeros.size()));
        }
        FSize = newSize;
        d.Modified = false;
        return;
    }
    if (newSize == FSize)
        return;
    const int64_t bs = BlockSize();
    if (newSize > FSize) {
        // Zeros up to each block boundary, so each block is packed once.
        const int64_t saved = FPosition;
        const int64_t extension = newSize - FSize;
        FPosition = FSize;
        while (FPosition < newSize) {
            // From 2500 to 4200 with blocks of 1000 this writes 500, 1000 and 200 zeros.
            const int64_t n = std::min(newSize - FPosition, bs - FPosition % bs);
            const QByteArray zeros(qsizetype(n), '\0');
            if (Write(zeros.constData(), n) != n)
                throw EECLError(QStringLiteral("TECLStream.SetSize - error extending file. NewSize = %1, extSize = %2")
                                    .arg(newSize)
                                    .arg(extension)
                                    .toStdString());
        }
        FPosition = saved;
    } else {
        // k blocks stay whole and r bytes of block k are kept: a new size of 2500 with blocks of
        // 1000 gives k 2 and r 500.
        const int k = int(newSize / bs);
        const int64_t r = newSize % bs;
        TECLHeader h;
        QByteArray packed;
        // The shortened block is unpacked and repacked before anything is changed, so a failure
        // here leaves the container as it was.
        if (r > 0) {
            QByteArray block;
            if (!LoadBlock(k, block, false))
                throw EECLError("TECLStream.LoadBlock - decompression error.");
            PrepareBufferForWriting(reinterpret_cast<const uint8_t *>(block.constData()), r, h, packed);
        }
        const int64_t pos = r > 0 ? FHeaders.Position(k) : 0;
        FHeaders.Resize(k + (r > 0 ? 1 : 0));
        FHeader.NumBlocks = uint32_t(FHeaders.Count());
        SaveHeader();
        // With no remainder the kept blocks are already right, and only the count in the file
        // header had to change.
        if (r > 0) {
            // Cuts off block k and all behind it; its shorter form is then written as the new end.
            d.SetSize(pos);
            h.nextHeaderNo = uint32_t(pos + ECL_BLOCK_HEADER_SIZE + packed.size());
            uint8_t hb[ECL_BLOCK_HEADER_SIZE];
            h.ToBytes(hb);
            d.SetPosition(pos);
            d.WriteBuffer(hb, sizeof hb);
            d.WriteBuffer(packed.constData(), packed.size());
            FHeaders.Header(k) = h;
        }
        FSize = newSize;
        // Shrinking pulls the position back to the new end, while growing leaves it where it was.
        if (FPosition > FSize)
            FPosition = FSize;
        Invalidate();
    }
    FPackedSize = ECL_FILE_HEADER_SIZE;
    for (int i = 0; i < FHeaders.Count(); ++i)
        FPackedSize += FHeaders.Header(i).packedSize;
    CalculateRate();
    d.Modified = false;
}

int64_t TECLStream::Seek(int64_t offset, int origin)
{
    CheckModified();
    // Origin 0 counts from the start, 1 from the current position, and other values from the end.
    // A position beyond the end is accepted: reads there return 0 and a write fills the gap. One
    // before the start becomes 0.
    int64_t pos = origin == 0 ? offset : origin == 1 ? FPosition + offset : FSize + offset;
    FPosition = std::max<int64_t>(0, pos);
    return FPosition;
}

void TECLStream::SaveToStream(TStream &dest, bool ignoreErrors)
{
    CheckModified();
    const int64_t saved = FPosition, destSaved = dest.Position();
    FPosition = 0;
    const int64_t total = FSize;
    // Chunks of one block from position 0 let ReadData unpack each whole block straight into the
    // buffer, past the cache.
    const int64_t chunk = FRaw ? DefaultMaxBlockSize : BlockSize();
    const int64_t done = CopyInChunks([this, ignoreErrors](void *b, int64_t n) { return ReadData(b, n, ignoreErrors); },
                                      dest, total, chunk, OnProgress);
    FPosition = saved;
    dest.SetPosition(destSaved);
    // With ignoreErrors a short copy is accepted, and the destination then holds the content up to
    // the first block that could not be read.
    if (done != total && !ignoreErrors)
        throw EReadError();
}

void TECLStream::LoadFromStream(TStream &source)
{
    CheckModified();
    const int64_t sourceSaved = source.Position();
    // Emptied, with nothing left of the old blocks behind the header.
    SetSize(0);
    if (!FRaw) {
        // Shrinking to 0 only changes the count, so the bytes of the old blocks are cut off here.
        // The flag is cleared after it because the headers in memory already describe an empty
        // container.
        FData->SetSize(FirstBlockPosition());
        FData->Modified = false;
    }
    FPosition = 0;
    source.SetPosition(0);
    const int64_t total = source.Size();
    // Chunks of one block from position 0 make each Write a whole new block, packed once from the
    // bytes given.
    const int64_t chunk = FRaw ? DefaultMaxBlockSize : BlockSize();
    const int64_t done = CopyInChunks([&source](void *b, int64_t n) { return source.Read(b, n); }, *this, total,
                                      chunk, OnProgress);
    source.SetPosition(sourceSaved);
    FPosition = 0;
    if (done != total)
        throw EReadError();
}

void TECLStream::SaveToFile(const QString &fileName)
{
    SaveViaMemory(fileName, [this](TStream &s) { SaveToStream(s); });
}

void TECLStream::LoadFromFile(const QString &fileName)
{
    LoadFromFileWith(fileName, [this](TStream &s) { LoadFromStream(s); });
}

int64_t TECLStream::GetPackedSize()
{
    CheckModified();
    return FPackedSize;
}

double TECLStream::GetCompressionRate()
{
    CheckModified();
    return FCompressionRate;
}

uint8_t TECLStream::GetCompressionLevel()
{
    CheckModified();
    return FCompressionLevel;
}

bool TECLStream::GetEncrypted()
{
    try {
        CheckModified();
    } catch (const EECLError &) {
        // A protected container fails to load; its header is known all the same.
    }
    // LoadHeaders refuses such a container but has kept its header, so the answer comes from
    // there.
    return !FRaw && FHeader.compressionLevel != eclNone && FHeader.EncMethod != 0;
}

bool TECLStream::IsRaw()
{
    CheckModified();
    return FRaw;
}

// ---------------------------------------------------------------- TECLAdvCompressedStream

TECLStream &TECLAdvCompressedStream::Engine()
{
    // Handed over just before each operation that reports progress, so a handler set or replaced
    // later is still used.
    FStream->OnProgress = OnProgress;
    return *FStream;
}

int64_t TECLAdvCompressedStream::Read(void *buffer, int64_t count) { return FStream->Read(buffer, count); }

int64_t TECLAdvCompressedStream::Write(const void *buffer, int64_t count)
{
    // Checked before the engine is touched, as in SetSize and LoadFromStream.
    if (ReadOnly)
        throw EECLError("TECLAdvCompressedStream.Write - file is in read only mode.");
    return FStream->Write(buffer, count);
}

void TECLAdvCompressedStream::SetSize(int64_t size)
{
    if (ReadOnly)
        throw EECLError("TECLAdvCompressedStream.SetSize - file is in read only mode.");
    FStream->SetSize(size);
}

void TECLAdvCompressedStream::SaveToStream(TStream &dest) { Engine().SaveToStream(dest); }

void TECLAdvCompressedStream::LoadFromStream(TStream &source)
{
    if (ReadOnly)
        throw EECLError("TECLAdvCompressedStream.LoadFromStream - file is in read only mode.");
    Engine().LoadFromStream(source);
}

void TECLAdvCompressedStream::SaveToFile(const QString &fileName) { Engine().SaveToFile(fileName); }

void TECLAdvCompressedStream::LoadFromFile(const QString &fileName)
{
    // Goes through this class's own LoadFromStream, not the engine's LoadFromFile, so that the
    // ReadOnly check applies.
    LoadFromFileWith(fileName, [this](TStream &s) { LoadFromStream(s); });
}

// ---------------------------------------------------------------- one-shot unpacking

namespace {

// Returns the error for the caller to throw. The claimed size may be only a lower bound, hence the
// wording "or more".
EECLError EclBlobTooLarge(int64_t claimed, int64_t maxSize)
{
    return EECLError(QStringLiteral("The blob holds %1 bytes or more, above the %2 allowed.")
                         .arg(claimed)
                         .arg(maxSize)
                         .toStdString());
}

} // namespace

QByteArray ECLUnpackBlob(const QByteArray &blob, int64_t maxSize)
{
    maxSize = std::max<int64_t>(0, maxSize);
    // The same test as in LoadHeaders; a blob that is no container is returned as it is, within
    // the limit.
    const bool container = blob.size() >= ECL_FILE_HEADER_SIZE && std::memcmp(blob.constData(), "AACS", 4) == 0;
    if (!container) {
        if (blob.size() > maxSize)
            throw EclBlobTooLarge(blob.size(), maxSize);
        return blob;
    }
    // What the file header claims, before the block headers are walked:
    // every block but the last is full, the last holds a byte at least.
    const TECLStreamHeader header =
        TECLStreamHeader::FromBytes(reinterpret_cast<const uint8_t *>(blob.constData()));
    // With 5 blocks of 1000 bytes the content has at least 4001, so an excessive claim is refused
    // early. A count of 0 is left out because subtracting 1 would wrap around, and a bad block
    // size is left for LoadHeaders to report.
    if (header.BlockSize >= 1 && header.BlockSize <= uint32_t(BlockSizeForMax) && header.NumBlocks > 0) {
        const int64_t least = int64_t(header.NumBlocks - 1) * header.BlockSize + 1;
        if (least > maxSize)
            throw EclBlobTooLarge(least, maxSize);
    }
    TMemoryStream data(blob); // shared: a repair while reading detaches it
    TECLStream engine(&data, 0, eclNone, false);
    const int64_t size = engine.Size();
    // The estimate above was only a lower bound; this size comes from the block headers and is
    // checked before the buffer is allocated.
    if (size > maxSize)
        throw EclBlobTooLarge(size, maxSize);
    // Left unfilled because Read either fills it completely or the function throws.
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (engine.Read(out.data(), size) != size)
        throw EReadError();
    return out;
}

// ---------------------------------------------------------------- TECLMemoryStream

TECLMemoryStream::TECLMemoryStream(uint32_t customHeaderSize, uint8_t level)
    : FCustomHeaderSize(customHeaderSize), FData(std::make_unique<TMemoryStream>())
{
    // Created in the body because the engine needs the finished data stream and writes its header
    // into it at once.
    FStream = std::make_unique<TECLStream>(FData.get(), customHeaderSize, level, true);
}

// The engine goes first: it refers to the data stream.
TECLMemoryStream::~TECLMemoryStream() { FStream.reset(); }

void TECLMemoryStream::SetCompressionLevel(uint8_t level)
{
    if (level == GetCompressionLevel())
        return;
    // The content is repacked into a second pair of streams, and the old pair is replaced only
    // when that is complete, so a failure keeps the old content.
    auto data = std::make_unique<TMemoryStream>();
    auto engine = std::make_unique<TECLStream>(data.get(), FCustomHeaderSize, level, true);
    const int64_t pos = FStream->Position();
    FStream->SaveToStream(*engine);
    // SaveToStream puts the position of its destination back to where it was, so the caller's
    // position is carried over by hand.
    engine->SetPosition(pos);
    // The engine is replaced first: the old one refers to the old data stream, which must outlive
    // it.
    FStream = std::move(engine);
    FData = std::move(data);
}
