/*
 * Stores four fields of a coefficient record as one tagged property and reads them back in the
 * same order; the year, month, child count and edit flag are not stored.
 */
#include "UClassKoeffRecClass.h"

#include "UtilSaveStream.h"

void TKoeffRecClass::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    w.Payload().WriteInt32(Indx);
    w.Payload().WriteDouble(Value);
    w.Payload().WriteByte(Check);
    StrToStream(w.Payload(), Discript);
    w.Put(1);
    w.End();
}

void TKoeffRecClass::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        if (code == 1) {
            Indx = p.ReadInt32();
            Value = p.ReadDouble();
            Check = p.ReadByte();
            Discript = StrFromStream(p);
        }
    }
}
