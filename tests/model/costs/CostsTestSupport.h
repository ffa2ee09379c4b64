#pragma once
// Helpers shared by the tests of the cost model.

#include "UClassKoefficent.h"
#include "UtilSaveStream.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>

#include <cstdint>
#include <memory>

// The properties of a tagged stream in order, up to the end marker.
inline QList<QPair<uint16_t, QByteArray>> Properties(const QByteArray &bytes, int64_t *consumed = nullptr)
{
    QList<QPair<uint16_t, QByteArray>> list;
    TMemoryStream s(bytes);
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(s, p); code != END_OF_PROPERTY; code = GetPropertyS(s, p))
        list.append({code, p.Bytes()});
    if (consumed)
        *consumed = s.Position();
    return list;
}

// The codes of those properties.
inline QList<uint16_t> PropertyCodes(const QByteArray &bytes)
{
    QList<uint16_t> codes;
    for (const auto &p : Properties(bytes))
        codes << p.first;
    return codes;
}

// The same stream with one more property of an unknown code after the
// first property.
inline QByteArray WithUnknownProperty(const QByteArray &bytes, uint16_t code = 999)
{
    const auto props = Properties(bytes);
    TMemoryStream out;
    for (int i = 0; i < props.size(); ++i) {
        TMemoryStream p(props[i].second);
        SetPropertyS(p, out, props[i].first);
        if (i == 0) {
            TMemoryStream extra(QByteArray("\x01\x02\x03", 3));
            SetPropertyS(extra, out, code);
        }
    }
    SetPropertyEnd(out);
    return out.Bytes();
}

// The stream form of an object.
template <class T>
QByteArray Saved(const T &object)
{
    TMemoryStream s;
    object.SaveToStream(s);
    return s.Bytes();
}

// The codes of a list's items in order.
template <class List>
QStringList Codes(const List &list)
{
    QStringList codes;
    for (int i = 0; i < list.GetCount(); ++i)
        codes << list.GetItem(i)->Code;
    return codes;
}

// A coefficient with that code, value (and default value), kind, level and
// kind of costs.
inline std::unique_ptr<TKoefficent> NewKoef(const QString &code, double value, int kind = 0, int level = 0,
                                            TVidZatrat vz = vzNone)
{
    auto k = std::make_unique<TKoefficent>();
    k->Code = code;
    k->FValue = k->FDefVal = value;
    k->KindKoef = kind;
    k->Level = level;
    k->vzK = vz;
    return k;
}
