#pragma once
// Stored records holding records of their own.

#include "UtilSaveStream.h"

#include <memory>

// Passes over one tagged property record, payloads unread; a length that
// the stream cannot hold is a read error.
inline void SkipPropertyRecord(TStream &stream)
{
    for (;;) {
        const uint16_t code = stream.ReadValue<uint16_t>();
        if (code == END_OF_PROPERTY)
            return;
        const int32_t len = stream.ReadValue<int32_t>();
        if (len > 0) {
            if (len > stream.Remaining())
                throw EReadError();
            stream.SetPosition(stream.Position() + len);
        }
    }
}

// Overwrites the 32-bit value at pos (a count written as a placeholder
// before its items, so that a writer failing halfway leaves no count that
// lies) and returns to where the stream was.
inline void PatchInt32(TStream &stream, int64_t pos, int32_t value)
{
    const int64_t end = stream.Position();
    stream.SetPosition(pos);
    stream.WriteInt32(value);
    stream.SetPosition(end);
}

// A block: its 32-bit byte length and the bytes. The reader fails with the
// read error when the length is negative or longer than what is left.
inline void WriteSizedBytes(TStream &stream, const QByteArray &bytes)
{
    stream.WriteInt32(static_cast<int32_t>(bytes.size()));
    stream.WriteBytes(bytes);
}

inline QByteArray ReadSizedBytes(TStream &stream)
{
    const int32_t size = stream.ReadInt32();
    if (size < 0 || size > stream.Remaining())
        throw EReadError();
    QByteArray bytes(size, Qt::Uninitialized);
    stream.ReadBuffer(bytes.data(), size);
    return bytes;
}

// A property whose payload is one nested record (one that writes itself
// with SaveToStream).
template <class T>
void PutRecord(TPropertyWriter &w, uint16_t code, T &record)
{
    record.SaveToStream(w.Payload());
    w.Put(code);
}

// The stored form of an owning list whose items write records of their own:
// property 1 holds a 32-bit count and the items' records one after another,
// then the end mark.

template <class Items>
void SaveItemsRecord(TStream &stream, const Items &items)
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    p.WriteInt32(static_cast<int32_t>(items.size()));
    for (const auto &item : items)
        item->SaveToStream(p);
    w.Put(1);
    w.End();
}

// Reads every property 1: its count (one the record cannot hold, each item
// taking at least its end mark, is a read error before any item is made)
// and as many new items, each read and handed to `add`. Other properties
// are skipped.
template <class T, class Add>
void LoadItemsRecord(TStream &stream, Add add)
{
    constexpr int64_t MinItemBytes = 2;
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        if (code != 1)
            continue;
        const int32_t count = ReadListCount(p, MinItemBytes);
        for (int32_t i = 0; i < count; ++i) {
            auto item = std::make_unique<T>();
            item->LoadFromStream(p);
            add(std::move(item));
        }
    }
}
