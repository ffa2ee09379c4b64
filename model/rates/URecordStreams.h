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
