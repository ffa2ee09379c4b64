#pragma once
// The compressed blob container ("AACS"): a stream that keeps its data
// compressed block by block inside another byte stream, with random access
// for reading and writing. Technical parts of the normative base are stored
// this way; a blob that is not a container is read as the data themselves.
//
// Layout (little-endian): a 128-byte file header, an optional custom header,
// then per block a 16-byte block header and the packed bytes. Blocks are
// found by following each header's nextHeaderNo.
//
// Sizes read from a blob are checked before anything is allocated: the block
// size against the largest the levels use, each block's sizes against the
// block size and the bytes that remain; so Size() of a damaged blob may
// promise more than a read delivers. Copy the content out with SaveToStream
// (or Read in chunks) rather than allocating Size() bytes up front.

#include "Streams.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The level of a container: one byte, stored in its header.
enum TECLCompressionLevel : uint8_t {
    eclNone = 0,
    zlibFastest = 1,
    zlibNormal = 2,
    ppmNormal = 3,
    ppmMax = 4,
    zlibMax = 5,
    ppmFastest = 6,
    bzipFastest = 7,
    bzipNormal = 8,
    bzipMax = 9,
};

constexpr int32_t BlockSizeForFastest = 524288;
constexpr int32_t BlockSizeForNormal = 1048576;
constexpr int32_t BlockSizeForMax = 1572864;
constexpr int32_t DefaultMaxBlockSize = 1048576;

// PPM model order and memory (MiB) of the PPM levels.
constexpr int PPM_NORMAL_MO = 5;
constexpr int PPM_NORMAL_SA = 25;
constexpr int PPM_MAX_MO = 13;
constexpr int PPM_MAX_SA = 100;
constexpr int PPM_FASTEST_MO = 2;
constexpr int PPM_FASTEST_SA = 10;

constexpr int ECL_FILE_HEADER_SIZE = 128;
constexpr int ECL_BLOCK_HEADER_SIZE = 16;

// Every failure of the container.
class EECLError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// Header of one block.
struct TECLHeader {
    uint32_t packedSize = 0;
    uint32_t trueSize = 0;
    uint32_t Crc32 = 0;
    uint32_t nextHeaderNo = 0;

    void ToBytes(uint8_t *out) const;
    static TECLHeader FromBytes(const uint8_t *in);
};

// The 128-byte file header.
struct TECLStreamHeader {
    char signature[4] = {'A', 'A', 'C', 'S'};
    uint32_t BlockSize = 0;
    uint32_t Crc32 = 0;
    uint32_t NumBlocks = 0;
    float version = 3.6f;
    uint8_t compressionLevel = 0;
    uint8_t CrcMode = 0;
    uint8_t EncMethod = 0;
    uint32_t CustomHeaderSize = 0;
    uint8_t reserved = 0;
    uint8_t controlBlock[100] = {};

    void ToBytes(uint8_t *out) const;
    static TECLStreamHeader FromBytes(const uint8_t *in);
};

// CRC-32 of the reflected polynomial 0xEDB88320, started at crc (0 for a new
// value) and without the final inversion of the usual CRC-32.
uint32_t ECLCrc32(const void *data, int64_t count, uint32_t crc = 0);

// Uncompressed bytes per block of a level.
int32_t ECLInternalGetBlockSize(uint8_t level);

// Packs count bytes with the method of the level into out and sets
// header.packedSize. False for a count of 0, a level above 9 or a failing
// method.
bool ECLInternalCompressBuffer(const uint8_t *input, int64_t count, uint8_t level, TECLHeader &header,
                               QByteArray &out);

// Unpacks with the method of the level. size is the expected size on entry
// (at least 1) and the size produced on return; out never holds more than the
// expected size: when the packed data go on beyond it, size is expected + 1.
// False when the expected size is below 1, the level is above 9 or the method
// fails (damaged or cut-short data).
bool ECLInternalDecompressBuffer(const uint8_t *input, int64_t count, uint8_t level, int64_t &size,
                                 QByteArray &out);

// The content of a blob as the data module keeps it: a container of any
// level is unpacked block by block straight into one buffer of its size;
// bytes that are no container come back as they are (shared, not copied).
// A blob that claims more than maxSize bytes is refused with EECLError
// before anything is allocated for it: first on what its file header
// claims, then on the sizes of its block headers. A block that fails to
// unpack fails as a read does (EECLError; EReadError when its packed bytes
// are cut short). The blob itself is never changed.
QByteArray ECLUnpackBlob(const QByteArray &blob, int64_t maxSize);

// Percent, 0 to 100.
using TECLProgressEvent = std::function<void(int percent)>;

// A stream over another stream (not owned) that passes reads and writes
// through and notes changes in Modified.
class TECLBaseStream : public TStream {
public:
    explicit TECLBaseStream(TStream *stream);

    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *buffer, int64_t count) override;
    int64_t Position() const override;
    void SetPosition(int64_t pos) override;
    int64_t Size() const override;
    void SetSize(int64_t size) override;

    // Copy the whole content out to dest (at its position) or in from the
    // start of source; both streams keep their positions.
    void SaveToStream(TStream &dest);
    void LoadFromStream(TStream &source);
    void SaveToFile(const QString &fileName);
    void LoadFromFile(const QString &fileName);

    // The bytes from pos on when the wrapped stream is in memory (and pos
    // inside it), else none: the container unpacks them where they lie.
    const uint8_t *MemoryAt(int64_t pos) const;

    bool Modified = false;
    int64_t ChunkSize = DefaultMaxBlockSize;
    TECLProgressEvent OnProgress;

private:
    TStream *FStream;
    TMemoryStream *FMemory; // FStream, when it is a memory stream
};

// Common base of the compressed streams.
class TECLBaseCompressedStream : public TStream {
public:
    virtual int64_t GetPackedSize() { return FPackedSize; }
    virtual double GetCompressionRate() { return FCompressionRate; }
    virtual uint8_t GetCompressionLevel() { return FCompressionLevel; }
    virtual bool GetEncrypted() { return false; }
    virtual TECLBaseStream *GetCompressedDataStream() { return nullptr; }

protected:
    int64_t FPackedSize = 0;
    double FCompressionRate = 0;
    uint8_t FCompressionLevel = eclNone;
};

// The table of block headers with each block's position in the data stream.
class TECLHeadersArray {
public:
    int Count() const { return int(FHeaders.size()); }
    void Clear();
    void Add(const TECLHeader &header, int64_t position);
    void Resize(int count);
    TECLHeader &Header(int i) { return FHeaders[size_t(i)]; }
    int64_t &Position(int i) { return FPositions[size_t(i)]; }

private:
    std::vector<TECLHeader> FHeaders;
    std::vector<int64_t> FPositions;
};

// The container engine over a data stream (not owned). Positions and sizes
// are those of the uncompressed data. Password-protected containers are
// refused.
class TECLStream : public TECLBaseCompressedStream {
public:
    TECLStream(TStream *dataStream, uint32_t customHeaderSize, uint8_t level, bool creating);
    ~TECLStream() override;

    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *buffer, int64_t count) override;
    int64_t Position() const override { return FPosition; }
    void SetPosition(int64_t pos) override { Seek(pos, 0); }
    int64_t Size() const override;
    void SetSize(int64_t size) override;
    // origin: 0 beginning, 1 current, 2 end; positions below 0 become 0.
    int64_t Seek(int64_t offset, int origin);

    // Copy the uncompressed content out or in, as TECLBaseStream does. With
    // ignoreErrors a block that fails to unpack ends the copy quietly.
    void SaveToStream(TStream &dest, bool ignoreErrors = false);
    void LoadFromStream(TStream &source);
    void SaveToFile(const QString &fileName);
    void LoadFromFile(const QString &fileName);

    int64_t GetPackedSize() override;
    double GetCompressionRate() override;
    uint8_t GetCompressionLevel() override;
    bool GetEncrypted() override;
    TECLBaseStream *GetCompressedDataStream() override { return FData.get(); }
    // True while the data stream is not a container.
    bool IsRaw();

    TECLProgressEvent OnProgress;

private:
    void CheckModified();
    void LoadHeaders();
    void SaveHeader();
    bool LoadBlock(int index, QByteArray &block, bool ignoreErrors);
    // Unpacks a block into out (room for the size its header gives, which
    // is checked against the block size first), checking the size and the
    // CRC of what comes out; false (or EECLError) as LoadBlock.
    bool UnpackBlock(int index, uint8_t *out, bool ignoreErrors);
    void PrepareBufferForWriting(const uint8_t *data, int64_t count, TECLHeader &header, QByteArray &packed);
    void CalculateRate();
    void Invalidate();
    int64_t ReadData(void *buffer, int64_t count, bool ignoreErrors);
    int64_t BlockSize() const { return FHeader.BlockSize; }
    int64_t FirstBlockPosition() const { return ECL_FILE_HEADER_SIZE + int64_t(FHeader.CustomHeaderSize); }

    std::unique_ptr<TECLBaseStream> FData;
    TECLHeadersArray FHeaders;
    TECLStreamHeader FHeader;
    bool FRaw = true;
    int64_t FSize = 0;
    int64_t FPosition = 0;
    int FCurrentBlock = 0;
    // The last block unpacked, so that small reads unpack it once.
    int FCachedBlock = -1;
    QByteArray FCache;
};

// A wrapper around a TECLStream with a read-only switch.
class TECLAdvCompressedStream : public TECLBaseCompressedStream {
public:
    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *buffer, int64_t count) override;
    int64_t Position() const override { return FStream->Position(); }
    void SetPosition(int64_t pos) override { FStream->SetPosition(pos); }
    int64_t Size() const override { return FStream->Size(); }
    void SetSize(int64_t size) override;
    int64_t Seek(int64_t offset, int origin) { return FStream->Seek(offset, origin); }

    void SaveToStream(TStream &dest);
    void LoadFromStream(TStream &source);
    void SaveToFile(const QString &fileName);
    void LoadFromFile(const QString &fileName);

    int64_t GetPackedSize() override { return FStream->GetPackedSize(); }
    double GetCompressionRate() override { return FStream->GetCompressionRate(); }
    uint8_t GetCompressionLevel() override { return FStream->GetCompressionLevel(); }
    bool GetEncrypted() override { return FStream->GetEncrypted(); }
    TECLBaseStream *GetCompressedDataStream() override { return FStream->GetCompressedDataStream(); }

    bool ReadOnly = false;
    TECLProgressEvent OnProgress;

protected:
    TECLStream &Engine();
    std::unique_ptr<TECLStream> FStream;
};

// The container over an owned in-memory data stream: the system's entry
// point. Write the text and save GetCompressedDataStream() to get the blob;
// load a blob into GetCompressedDataStream() and read to get the text.
class TECLMemoryStream : public TECLAdvCompressedStream {
public:
    explicit TECLMemoryStream(uint32_t customHeaderSize = 0, uint8_t level = eclNone);
    ~TECLMemoryStream() override;

    // A different level repacks the content into a new container.
    void SetCompressionLevel(uint8_t level);
    // Size of the data stream.
    int64_t PackedSize() const { return FData->Size(); }
    double CompressionRate() { return GetCompressionRate(); }

private:
    uint32_t FCustomHeaderSize;
    std::unique_ptr<TMemoryStream> FData;
};
