#pragma once
// Byte streams of the persistence layer: an abstract stream with a position,
// a growable memory stream, and a file stream. Reads and writes that cannot be
// completed raise EReadError / EWriteError, so that a damaged or cut-short
// stream never loads half-silently.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>

class QFile;

class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
};

class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
};

class TMemoryStream;

class TStream {
public:
    virtual ~TStream() = default;

    // Reads up to count bytes; returns how many were read.
    virtual int64_t Read(void *buffer, int64_t count) = 0;
    // Writes up to count bytes; returns how many were written.
    virtual int64_t Write(const void *buffer, int64_t count) = 0;
    virtual int64_t Position() const = 0;
    virtual void SetPosition(int64_t pos) = 0;
    virtual int64_t Size() const = 0;
    virtual void SetSize(int64_t size) = 0;

    int64_t Remaining() const { return Size() - Position(); }
    void Rewind() { SetPosition(0); }

    // Exactly count bytes or EReadError / EWriteError.
    inline void ReadBuffer(void *buffer, int64_t count);
    inline void WriteBuffer(const void *buffer, int64_t count);
    // Copies count bytes from source (count <= 0 copies nothing); returns count.
    int64_t CopyFrom(TStream &source, int64_t count);

    // Little-endian fixed-width values.
    template <typename T>
    T ReadValue()
    {
        static_assert(std::is_trivially_copyable_v<T>);
        T v;
        ReadBuffer(&v, sizeof(T));
        return FromLE(v);
    }
    template <typename T>
    inline void WriteValue(T v);

    uint8_t ReadByte() { return ReadValue<uint8_t>(); }
    bool ReadBool() { return ReadValue<uint8_t>() != 0; }
    int32_t ReadInt32() { return ReadValue<int32_t>(); }
    int64_t ReadInt64() { return ReadValue<int64_t>(); }
    double ReadDouble() { return ReadValue<double>(); }
    void WriteByte(uint8_t v) { WriteValue(v); }
    void WriteBool(bool v) { WriteValue<uint8_t>(v ? 1 : 0); }
    void WriteInt32(int32_t v) { WriteValue(v); }
    void WriteInt64(int64_t v) { WriteValue(v); }
    void WriteDouble(double v) { WriteValue(v); }

    // This stream as a memory stream, or none.
    inline TMemoryStream *Memory();

    // Reads everything from the current position to the end.
    QByteArray ReadAll();
    void WriteBytes(const QByteArray &bytes) { WriteBuffer(bytes.constData(), bytes.size()); }

protected:
    // Set by the memory stream: most reads and writes of the program are a
    // few bytes each into or out of memory, and are done in place there
    // rather than through the virtual calls.
    bool FInMemory = false;
    // ReadBuffer and WriteBuffer through Read and Write.
    void ReadBufferOf(void *buffer, int64_t count);
    void WriteBufferOf(const void *buffer, int64_t count);

private:
    template <typename T>
    static T FromLE(T v)
    {
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN || sizeof(T) == 1) {
            return v;
        } else {
            unsigned char b[sizeof(T)];
            std::memcpy(b, &v, sizeof(T));
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(b[i], b[sizeof(T) - 1 - i]);
            std::memcpy(&v, b, sizeof(T));
            return v;
        }
    }
};

// A stream over a growable byte array. Writing past the end grows it.
class TMemoryStream final : public TStream {
public:
    TMemoryStream() { FInMemory = true; }
    explicit TMemoryStream(QByteArray bytes) : FData(std::move(bytes)) { FInMemory = true; }

    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *buffer, int64_t count) override;
    int64_t Position() const override { return FPos; }
    void SetPosition(int64_t pos) override
    {
        if (pos < 0)
            throw EStreamError("Stream seek error");
        FPos = pos;
    }
    int64_t Size() const override { return FData.size(); }
    void SetSize(int64_t size) override;

    void Clear() { FData.clear(); FPos = 0; }
    // The next count bytes where they lie, valid until the stream changes;
    // the position moves past them. EReadError when fewer remain.
    QByteArrayView ReadView(int64_t count)
    {
        if (count < 0 || count > FData.size() - FPos)
            throw EReadError();
        const QByteArrayView view(FData.constData() + FPos, static_cast<qsizetype>(count));
        FPos += count;
        return view;
    }
    // The next count bytes (count >= 0) to be written in place, valid until
    // the stream changes otherwise; the position moves past them and the
    // stream grows to hold them. One call for a record that would otherwise
    // be written in pieces, each growing the stream on its own.
    Q_ALWAYS_INLINE char *WriteInPlace(int64_t count)
    {
        if (count < 0)
            throw EWriteError();
        const int64_t end = FPos + count;
        char *data;
        if (end > FData.size()) {
            Extend(end);
            data = FData.data_ptr().data(); // grown, it is this stream's own
        } else {
            data = FData.data();
        }
        char *at = data + FPos;
        FPos = end;
        return at;
    }
    // Cuts the stream to `size` bytes, no more than it holds, its room kept,
    // and puts the position there: the end of the bytes (valid until the
    // stream changes otherwise), or none, and nothing done, when the bytes
    // are shared with a copy or `size` is not within them.
    char *CutInPlace(int64_t size)
    {
        QByteArray::DataPointer &d = FData.data_ptr();
        if (size < 0 || size > d.size || d.needsDetach())
            return nullptr;
        d.size = static_cast<qsizetype>(size);
        char *end = d.data() + size;
        *end = '\0';
        FPos = size;
        return end;
    }
    // Size 0 and rewound, its room kept for what is written next (a stream
    // whose bytes are shared with a copy lets them go instead).
    void Empty()
    {
        QByteArray::DataPointer &d = FData.data_ptr();
        if (d.needsDetach()) {
            FData.clear();
        } else if (d.size != 0) {
            d.size = 0;
            d.data()[0] = '\0';
        }
        FPos = 0;
    }
    const QByteArray &Bytes() const { return FData; }
    QByteArray &Bytes() { return FData; }
    // Replaces the contents and rewinds.
    void SetBytes(QByteArray bytes) { FData = std::move(bytes); FPos = 0; }
    void LoadFromStream(TStream &source);
    void SaveToStream(TStream &dest) const { dest.WriteBuffer(FData.constData(), FData.size()); }
    void LoadFromFile(const QString &fileName);
    // Written whole or not at all (SaveUserFile); raises EStreamError with
    // the file and the reason.
    void SaveToFile(const QString &fileName) const;

private:
    friend class TStream;
    // ReadBuffer and WriteBuffer in place: what Read and Write do, for the
    // counts that they take whole.
    void ReadExactly(void *buffer, int64_t count)
    {
        if (count > 0 && count <= FData.size() - FPos) {
            std::memcpy(buffer, FData.constData() + FPos, static_cast<size_t>(count));
            FPos += count;
        } else {
            ReadBufferOf(buffer, count);
        }
    }
    void WriteExactly(const void *buffer, int64_t count)
    {
        if (count > 0 && FPos <= FData.size()) {
            const int64_t end = FPos + count;
            if (end > FData.size())
                Extend(end);
            std::memcpy(FData.data() + FPos, buffer, static_cast<size_t>(count));
            FPos = end;
        } else {
            WriteBufferOf(buffer, count);
        }
    }

    // The array grown to `end` bytes, as QByteArray::resize grows it. With
    // room at its end and no other owner, that is its size and terminating
    // zero, set here: the library's resize is a call of its own, and most
    // writes are of a few bytes (a fifth of writing a record went there).
    void Extend(int64_t end)
    {
        QByteArray::DataPointer &d = FData.data_ptr();
        if (!d.needsDetach() && end <= d.constAllocatedCapacity() - d.freeSpaceAtBegin()) {
            d.size = static_cast<qsizetype>(end);
            d.data()[end] = '\0';
        } else {
            FData.resize(static_cast<qsizetype>(end));
        }
    }

    QByteArray FData;
    int64_t FPos = 0;
};

inline TMemoryStream *TStream::Memory() { return FInMemory ? static_cast<TMemoryStream *>(this) : nullptr; }

inline void TStream::ReadBuffer(void *buffer, int64_t count)
{
    if (FInMemory)
        static_cast<TMemoryStream *>(this)->ReadExactly(buffer, count);
    else
        ReadBufferOf(buffer, count);
}

inline void TStream::WriteBuffer(const void *buffer, int64_t count)
{
    if (FInMemory)
        static_cast<TMemoryStream *>(this)->WriteExactly(buffer, count);
    else
        WriteBufferOf(buffer, count);
}

template <typename T>
inline void TStream::WriteValue(T v)
{
    static_assert(std::is_trivially_copyable_v<T>);
    v = FromLE(v);
    // Into memory with its size known here, so that the copy is a move of
    // a register: a record is mostly numbers written one by one.
    if (FInMemory)
        std::memcpy(static_cast<TMemoryStream *>(this)->WriteInPlace(sizeof(T)), &v, sizeof(T));
    else
        WriteBufferOf(&v, sizeof(T));
}

// A stream over a file on disk. fmOpenRead reads the file as it is. The
// writing modes work on the file's bytes in memory (fmCreate: none yet;
// fmOpenReadWrite: those the file holds), and Commit replaces the file with
// them whole, through the user-file rule: a stream dropped without Commit,
// or one whose Commit fails, leaves the file as it was.
class TFileStream : public TStream {
public:
    enum Mode { fmOpenRead, fmCreate, fmOpenReadWrite };
    TFileStream(const QString &fileName, Mode mode);
    ~TFileStream() override;

    // Writes the stream's bytes into the file; raises EStreamError naming
    // the file and the system's reason when it cannot. Only for the
    // writing modes.
    void Commit();

    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *buffer, int64_t count) override;
    int64_t Position() const override;
    void SetPosition(int64_t pos) override;
    int64_t Size() const override;
    void SetSize(int64_t size) override;

private:
    QString FFileName;
    // The file being read, or the bytes being written.
    std::unique_ptr<QFile> FFile;
    std::unique_ptr<TMemoryStream> FBytes;
};
