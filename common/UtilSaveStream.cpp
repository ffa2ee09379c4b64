#include "UtilSaveStream.h"

#include "Win1251.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

namespace {

// A property's head: its code and the length of its payload.
constexpr int64_t HeadBytes = sizeof(uint16_t) + sizeof(int32_t);

void WriteHead(char *at, uint16_t code, int64_t size)
{
    qToLittleEndian<uint16_t>(code, at);
    qToLittleEndian<int32_t>(static_cast<int32_t>(size), at + sizeof(uint16_t));
}

} // namespace

void SetPropertyS(TMemoryStream &source, TStream &dest, uint16_t code)
{
    const int64_t size = source.Size();
    if (size > INT32_MAX)
        throw EWriteError();
    if (TMemoryStream *memory = dest.Memory()) {
        // Into memory the code, the length and the payload go in one piece:
        // written value by value, each grew the destination on its own, and
        // a line of an estimate puts some forty properties.
        char *at = memory->WriteInPlace(HeadBytes + size);
        WriteHead(at, code, size);
        if (size > 0)
            std::memcpy(at + HeadBytes, source.Bytes().constData(), size_t(size));
    } else {
        dest.WriteValue<uint16_t>(code);
        dest.WriteValue<int32_t>(static_cast<int32_t>(size));
        dest.WriteBuffer(source.Bytes().constData(), size);
    }
    source.Rewind();
}

void SetPropertyEnd(TStream &dest)
{
    dest.WriteValue<uint16_t>(END_OF_PROPERTY);
}

uint16_t GetPropertyS(TStream &source, TMemoryStream &dest)
{
    // Readers call this once for every property into the same stream: its
    // buffer is kept and refilled rather than freed and grown again, and
    // sized once for each property.
    QByteArray &bytes = dest.Bytes();
    dest.Rewind();
    try {
        const uint16_t code = source.ReadValue<uint16_t>();
        const int32_t len = code == END_OF_PROPERTY ? 0 : source.ReadValue<int32_t>();
        if (len > 0) {
            // Checked before anything is allocated: a damaged length cannot
            // make us reserve more than the stream holds.
            const TMemoryStream *memory = source.Memory();
            if (len > (memory ? memory->Size() - memory->Position() : source.Remaining()))
                throw EReadError();
            // The room grows in steps, as the properties of a record come
            // in sizes of every kind.
            if (len > bytes.capacity())
                bytes.reserve(std::max<qsizetype>({len, 2 * bytes.capacity(), 256}));
            bytes.resize(len);
            source.ReadBuffer(bytes.data(), len);
        } else if (!bytes.isEmpty()) {
            bytes.resize(0);
        }
        return code;
    } catch (...) {
        bytes.resize(0);
        throw;
    }
}

void StrToStream(TStream &stream, const QString &text)
{
    // Most texts of a line are empty: their count alone.
    if (text.isEmpty()) {
        stream.WriteValue<int16_t>(0);
        return;
    }
    // Appended to memory, the text is encoded where it goes, under its
    // count (a line of an estimate writes some thirty texts); a text that
    // cannot be encoded is taken back whole.
    TMemoryStream *memory = stream.Memory();
    if (memory && text.size() <= INT16_MAX && memory->Position() == memory->Size()) {
        const int64_t start = memory->Position();
        char *at = memory->WriteInPlace(int64_t(sizeof(int16_t)) + text.size());
        try {
            ToWin1251(text, at + sizeof(int16_t));
        } catch (...) {
            memory->SetSize(start);
            throw;
        }
        qToLittleEndian<int16_t>(static_cast<int16_t>(text.size()), at);
        return;
    }
    // Encoded on the stack: a record writes a dozen texts, most of them
    // short, and a heap block for each cost a tenth of writing it. Nothing
    // is written unless the whole text can be.
    QVarLengthArray<char, 256> bytes(text.size());
    ToWin1251(text, bytes.data());
    if (bytes.size() > INT16_MAX)
        throw EWriteError();
    stream.WriteValue<int16_t>(static_cast<int16_t>(bytes.size()));
    stream.WriteBuffer(bytes.constData(), bytes.size());
}

void StrFromStream(TStream &stream, QString &text)
{
    const int16_t len = stream.ReadValue<int16_t>();
    if (len < 0 || len > stream.Remaining())
        throw EReadError();
    // In memory the bytes are decoded where they lie.
    if (TMemoryStream *memory = stream.Memory()) {
        text = FromWin1251(memory->ReadView(len));
        return;
    }
    // Most texts are short: read them on the stack, not into a heap block
    // that lives only until they are decoded.
    QVarLengthArray<char, 256> bytes(len);
    stream.ReadBuffer(bytes.data(), len);
    text = FromWin1251(QByteArrayView(bytes.data(), len));
}

QString StrFromStream(TStream &stream)
{
    QString s;
    StrFromStream(stream, s);
    return s;
}

int32_t ReadListCount(TStream &stream, int64_t minItemBytes)
{
    const int32_t count = stream.ReadInt32();
    if (count < 0 || count > stream.Remaining() / minItemBytes)
        throw EReadError();
    return count;
}

void StringListToStream(TStream &stream, const QStringList &list)
{
    stream.WriteInt32(static_cast<int32_t>(list.size()));
    for (const QString &s : list)
        StrToStream(stream, s);
}

void StringListFromStream(TStream &stream, QStringList &list)
{
    list.clear();
    if (stream.Remaining() < 4)
        return;
    // Every string takes at least its two count bytes.
    const int32_t count = ReadListCount(stream, 2);
    list.reserve(count);
    for (int32_t i = 0; i < count; ++i)
        list.append(StrFromStream(stream));
}

void StreamToStringXML(TMemoryStream &stream, QString &text)
{
    stream.Rewind();
    const QByteArray &bytes = stream.Bytes();
    text.clear();
    text.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 32) {
            text += QChar(' ');
            text += QChar(b + 33);
        } else if (b == 32) {
            text += QStringLiteral("  ");
        } else {
            text += Win1251Char(b);
        }
    }
    stream.SetPosition(stream.Size());
}

void StreamFromStringXML(const QString &text, TMemoryStream &stream)
{
    stream.Clear();
    QByteArray out;
    out.reserve(text.size());
    bool escape = false;
    for (QChar ch : text) {
        if (!escape) {
            if (ch == QChar(' ')) {
                escape = true;
                continue;
            }
            unsigned char b;
            if (!Win1251Byte(ch, b))
                throw EReadError();
            out.append(static_cast<char>(b));
        } else {
            if (ch == QChar(' ')) {
                out.append(' ');
            } else {
                unsigned char b;
                if (!Win1251Byte(ch, b))
                    throw EReadError();
                out.append(static_cast<char>(static_cast<unsigned char>(b - 33)));
            }
            escape = false;
        }
    }
    stream.SetBytes(out);
    stream.SetPosition(stream.Size());
}

void TPropertyWriter::PutDirect(uint16_t code, const std::function<void(TStream &)> &write)
{
    if (FHead >= 0) {
        write(*FPayload);
        Put(code);
        return;
    }
    FDest.WriteValue<uint16_t>(code);
    const int64_t lengthAt = FDest.Position();
    FDest.WriteValue<int32_t>(0);
    write(FDest);
    const int64_t end = FDest.Position();
    const int64_t size = end - lengthAt - int64_t(sizeof(int32_t));
    if (size < 0 || size > INT32_MAX)
        throw EWriteError();
    FDest.SetPosition(lengthAt);
    FDest.WriteValue<int32_t>(static_cast<int32_t>(size));
    FDest.SetPosition(end);
}

namespace {

// The scratch rooms of the writers finished on a thread, for the next ones.
// Only rooms of a common size are kept, and a few of them: writers nest a
// few deep.
struct TScratchRooms {
    static constexpr int Kept = 16;
    static constexpr qsizetype LargestKept = 64 * 1024;
    QByteArray Room[Kept];
    int Count = 0;
};

// Trivially destroyed, so that a writer that runs after the thread's rooms
// are gone (in the destructor of a static object, say) finds none.
thread_local TScratchRooms *ScratchRooms = nullptr;
thread_local bool ScratchRoomsGone = false;

struct TScratchRoomsOwner {
    ~TScratchRoomsOwner()
    {
        delete ScratchRooms;
        ScratchRooms = nullptr;
        ScratchRoomsGone = true;
    }
};

TScratchRooms *ScratchRoomsOfThread()
{
    if (!ScratchRooms && !ScratchRoomsGone) {
        // Frees the rooms when the thread ends.
        thread_local TScratchRoomsOwner owner;
        ScratchRooms = new TScratchRooms;
    }
    return ScratchRooms;
}

} // namespace

TPropertyWriter::TPropertyWriter(TStream &dest, TPayloads payloads) : FDest(dest)
{
    TMemoryStream *memory = dest.Memory();
    if (payloads == TPayloads::InPlace && memory && memory->Position() == memory->Size()) {
        FPayload = memory;
        FHead = memory->Position();
        memory->WriteInPlace(HeadBytes);
        return;
    }
    TScratchRooms *rooms = ScratchRoomsOfThread();
    if (rooms && rooms->Count > 0)
        FScratch.SetBytes(std::move(rooms->Room[--rooms->Count]));
    else
        FScratch.Bytes().reserve(ScratchRoom);
}

TPropertyWriter::~TPropertyWriter()
{
    if (FPayload != &FScratch) {
        // In place: nothing of the scratch room's.
        if (FHead < 0)
            return;
        // Cut back to the properties put (never grown nor copied here: a
        // destructor must not allocate).
        if (!FPayload->Bytes().data_ptr().needsDetach() && FPayload->Size() >= FHead)
            FPayload->SetSize(FHead);
        return;
    }
    // Never made here, for the same reason.
    TScratchRooms *rooms = ScratchRooms;
    QByteArray &bytes = FScratch.Bytes();
    if (rooms && rooms->Count < TScratchRooms::Kept && !bytes.data_ptr().needsDetach() &&
        bytes.capacity() <= TScratchRooms::LargestKept) {
        FScratch.Empty();
        rooms->Room[rooms->Count++] = std::move(bytes);
    }
}

void TPropertyWriter::Put(uint16_t code)
{
    if (FHead < 0) {
        SetPropertyS(FScratch, FDest, code);
        // Emptied, not freed: the next property is written into the same
        // buffer.
        FScratch.Empty();
        return;
    }
    TMemoryStream &dest = *FPayload;
    const int64_t end = dest.Position();
    const int64_t size = end - FHead - HeadBytes;
    // The payload written on from its head to the end, as promised.
    if (size < 0 || size > INT32_MAX || end != dest.Size())
        throw EWriteError();
    // The room of the next head first: this head lies before the payload
    // in the same bytes, which that makes this stream's own and large
    // enough (a look at them apart cost as much again).
    char *next = dest.WriteInPlace(HeadBytes);
    WriteHead(next - (end - FHead), code, size);
    FHead = end;
}

void TPropertyWriter::End()
{
    if (FHead < 0) {
        SetPropertyEnd(FDest);
        return;
    }
    // The end mark where the next head would have gone, in its room; a
    // payload that no Put took goes, as it does apart.
    TMemoryStream &dest = *FPayload;
    const int64_t head = FHead;
    FHead = -1;
    if (char *end = dest.CutInPlace(head + int64_t(sizeof(uint16_t)))) {
        qToLittleEndian<uint16_t>(END_OF_PROPERTY, end - sizeof(uint16_t));
        return;
    }
    dest.SetSize(head);
    dest.SetPosition(head);
    SetPropertyEnd(dest);
}
