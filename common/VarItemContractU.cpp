/*
 * Stores a contract variable as a tagged property stream and reads it back. The base class's whole
 * record travels as the payload of property 1, so its codes cannot collide with the codes used
 * here. Fields inside one property carry no tags of their own, so the save and the load must
 * handle them in the same order.
 */
#include "VarItemContractU.h"

#include "UtilSaveStream.h"

TVarItemContract::TVarItemContract(ICollCalculator *parent) : TVarItem(parent) {}

void TVarItemContract::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    TVarItem::SaveToStream(p);
    w.Put(1);
    StrToStream(p, Guid);
    StrToStream(p, GuidParent);
    p.WriteByte(Kind);
    p.WriteBool(Visible);
    StrToStream(p, Size);
    // Stands last in the property, so the load can stop after Size; the next GetPropertyS empties
    // the unread bytes away.
    p.WriteInt32(ChildCount);
    w.Put(2);
    StrToStream(p, IndxBegYear);
    StrToStream(p, IndxEndYear);
    p.WriteInt32(IndxBegMonth);
    p.WriteInt32(IndxEndMonth);
    w.Put(3);
    w.PutBool(4, IsFact);
    w.End();
}

void TVarItemContract::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code; (code = GetPropertyS(stream, p)) != END_OF_PROPERTY;) {
        switch (code) {
        case 1: TVarItem::LoadFromStream(p); break;
        case 2:
            Guid = StrFromStream(p);
            GuidParent = StrFromStream(p);
            Kind = static_cast<TKindVarItem>(p.ReadByte());
            Visible = p.ReadBool();
            Size = StrFromStream(p);
            break;
        case 3:
            IndxBegYear = StrFromStream(p);
            IndxEndYear = StrFromStream(p);
            IndxBegMonth = p.ReadInt32();
            IndxEndMonth = p.ReadInt32();
            break;
        case 4: IsFact = p.ReadBool(); break;
        default: break;
        }
    }
}

std::unique_ptr<IVarItem> VarItemContractCreate(ICollCalculator *parent, int)
{
    return std::make_unique<TVarItemContract>(parent);
}
