/*
 * Converts between the logon record's raw bytes and its texts and integers; reading and writing
 * move the whole buffer, while the accessors touch only their own field.
 */
#include "ULogonRecord.h"

#include "Streams.h"
#include "Win1251.h"

#include <QtEndian>

#include <algorithm>

TLogonRecord TLogonRecord::ReadFrom(TStream &stream)
{
    TLogonRecord r;
    stream.ReadBuffer(r.FBytes.data(), Size);
    return r;
}

void TLogonRecord::WriteTo(TStream &stream) const { stream.WriteBytes(FBytes); }

QString TLogonRecord::Text(TField field) const
{
    const QByteArray bytes = FBytes.mid(field.Offset, field.Size);
    const qsizetype end = bytes.indexOf('\0');
    return FromWin1251(end < 0 ? bytes : bytes.left(end));
}

void TLogonRecord::SetText(TField field, const QString &text)
{
    // Checked before the buffer is touched, so a refused text leaves the old value. The spare byte
    // keeps a terminator: a 65-byte field takes 64 characters.
    CheckWin1251(text, field.Size - 1);
    const QByteArray bytes = ToWin1251(text);
    char *p = FBytes.data() + field.Offset;
    std::fill(p, p + field.Size, '\0');
    std::copy(bytes.cbegin(), bytes.cend(), p);
}

int32_t TLogonRecord::Int32(int offset) const { return qFromLittleEndian<int32_t>(FBytes.constData() + offset); }

void TLogonRecord::SetInt32(int offset, int32_t value) { qToLittleEndian(value, FBytes.data() + offset); }
