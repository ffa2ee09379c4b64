/*
 * Supplies streams over memory and files, with exact-count transfers built on Read and Write,
 * which may handle fewer bytes than asked. TMemoryStream holds its bytes and a position in one
 * array. TFileStream either reads straight from an open file or works on a TMemoryStream, and in
 * the second case the file changes only when Commit is called.
 */
#include "Streams.h"

#include "UserFile.h"

#include <QFile>

void TStream::ReadBufferOf(void *buffer, int64_t count)
{
    // A short read raises only after Read has run, so the position may already have moved. A count
    // of 0 does not call Read at all.
    if (count < 0 || (count > 0 && Read(buffer, count) != count))
        throw EReadError();
}

void TStream::WriteBufferOf(const void *buffer, int64_t count)
{
    if (count < 0 || (count > 0 && Write(buffer, count) != count))
        throw EWriteError();
}

int64_t TStream::CopyFrom(TStream &source, int64_t count)
{
    if (count <= 0)
        return 0;
    // Checked before the loop, so a source that is too short raises before anything is written.
    if (count > source.Remaining())
        throw EReadError();
    char buf[64 * 1024];
    int64_t left = count;
    while (left > 0) {
        const int64_t n = std::min<int64_t>(left, sizeof buf);
        source.ReadBuffer(buf, n);
        WriteBuffer(buf, n);
        left -= n;
    }
    return count;
}

QByteArray TStream::ReadAll()
{
    const int64_t n = std::max<int64_t>(0, Remaining());
    // The bytes need no initial value: ReadBuffer fills them all or raises.
    QByteArray out(n, Qt::Uninitialized);
    ReadBuffer(out.data(), n);
    return out;
}

int64_t TMemoryStream::Read(void *buffer, int64_t count)
{
    // A position beyond the end makes the difference negative; it then counts as nothing to read.
    const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, FData.size() - FPos));
    if (n > 0) {
        std::memcpy(buffer, FData.constData() + FPos, n);
        FPos += n;
    }
    return n;
}

int64_t TMemoryStream::Write(const void *buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    const int64_t end = FPos + count;
    // Growing comes first because it may move the array; data() is asked for only afterwards.
    if (end > FData.size())
        Extend(end);
    std::memcpy(FData.data() + FPos, buffer, count);
    FPos = end;
    return count;
}

void TMemoryStream::SetSize(int64_t size)
{
    if (size < 0)
        throw EStreamError("Stream size error");
    // A size set is the size wanted: room for exactly that, not the next
    // step of a growing array (writes past the end still grow in steps).
    if (size > FData.capacity())
        FData.reserve(size);
    FData.resize(size);
    // Shrinking pulls the position back to the new end.
    if (FPos > size)
        FPos = size;
}

void TMemoryStream::LoadFromStream(TStream &source)
{
    // The whole source is read, wherever its position was, and it is left at its end.
    source.Rewind();
    FData = source.ReadAll();
    FPos = 0;
}

void TMemoryStream::LoadFromFile(const QString &fileName)
{
    QFile f(fileName);
    // Raises before FData is touched, so the old contents survive a file that cannot be opened.
    if (!f.open(QIODevice::ReadOnly))
        throw EStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()).toStdString());
    FData = f.readAll();
    FPos = 0;
}

void TMemoryStream::SaveToFile(const QString &fileName) const
{
    QString error;
    if (!SaveUserFile(fileName, FData, error))
        throw EStreamError(error.toStdString());
}

// Sets exactly one of FBytes and FFile, and the other methods choose their path by FBytes. Only
// fmOpenReadWrite loads the existing contents; the other buffered modes start empty.
TFileStream::TFileStream(const QString &fileName, Mode mode) : FFileName(fileName)
{
    if (mode != fmOpenRead) {
        FBytes = std::make_unique<TMemoryStream>();
        if (mode == fmOpenReadWrite)
            FBytes->LoadFromFile(fileName);
        return;
    }
    FFile = std::make_unique<QFile>(fileName);
    if (!FFile->open(QIODevice::ReadOnly))
        throw EStreamError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, FFile->errorString()).toStdString());
}

// Does not commit: changes made since the last Commit are lost.
TFileStream::~TFileStream() = default;

void TFileStream::Commit()
{
    if (!FBytes)
        throw EStreamError(QStringLiteral("The file \"%1\" is open for reading").arg(FFileName).toStdString());
    FBytes->SaveToFile(FFileName);
}

int64_t TFileStream::Read(void *buffer, int64_t count)
{
    if (FBytes)
        return FBytes->Read(buffer, count);
    const int64_t n = FFile->read(static_cast<char *>(buffer), count);
    // QFile reports an error as -1; as 0 it becomes a short read, for which ReadBufferOf raises.
    return n < 0 ? 0 : n;
}

int64_t TFileStream::Write(const void *buffer, int64_t count)
{
    // A file open for reading takes nothing.
    return FBytes ? FBytes->Write(buffer, count) : 0;
}

int64_t TFileStream::Position() const { return FBytes ? FBytes->Position() : FFile->pos(); }

void TFileStream::SetPosition(int64_t pos)
{
    if (FBytes) {
        FBytes->SetPosition(pos);
        return;
    }
    if (!FFile->seek(pos))
        throw EStreamError("Stream seek error");
}

int64_t TFileStream::Size() const { return FBytes ? FBytes->Size() : FFile->size(); }

void TFileStream::SetSize(int64_t size)
{
    if (!FBytes)
        throw EStreamError("Stream size error");
    FBytes->SetSize(size);
}
