#pragma once
// Helpers of the documents-model tests: stored forms written by hand, field
// by field, as older or damaged stores hold them.

#include "Streams.h"
#include "UtilSaveStream.h"
#include "Win1251.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <utility>

inline QByteArray I16(int16_t v)
{
    TMemoryStream s;
    s.WriteValue<int16_t>(v);
    return s.Bytes();
}

inline QByteArray I32(int32_t v)
{
    TMemoryStream s;
    s.WriteInt32(v);
    return s.Bytes();
}

inline QByteArray Dbl(double v)
{
    TMemoryStream s;
    s.WriteDouble(v);
    return s.Bytes();
}

inline QByteArray Byte(uint8_t v) { return QByteArray(1, char(v)); }

// A text as the tagged stream stores it.
inline QByteArray Str(const QString &text)
{
    const QByteArray bytes = ToWin1251(text);
    return I16(int16_t(bytes.size())) + bytes;
}

// One property: code, payload length, payload.
inline QByteArray Prop(uint16_t code, const QByteArray &payload)
{
    TMemoryStream s;
    s.WriteValue<uint16_t>(code);
    s.WriteInt32(int32_t(payload.size()));
    return s.Bytes() + payload;
}

inline QByteArray EndMark() { return QByteArray("\xFF\xFF", 2); }

// A tagged block of the properties in order, with its end mark.
inline QByteArray Block(std::initializer_list<std::pair<uint16_t, QByteArray>> props)
{
    QByteArray out;
    for (const auto &[code, payload] : props)
        out += Prop(code, payload);
    return out + EndMark();
}

template <class T>
QByteArray Saved(const T &object)
{
    TMemoryStream s;
    object.SaveToStream(s);
    return s.Bytes();
}

// Reads the bytes into the object; returns how many were consumed.
template <class T>
int64_t LoadBytes(T &object, const QByteArray &bytes)
{
    TMemoryStream s(bytes);
    object.LoadFromStream(s);
    return s.Position();
}
