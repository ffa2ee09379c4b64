/*
 * Prices a list of executor positions and keeps the main indicator of each kind of costs, with
 * binary storage for both. A recalculation passes Stavka1 to the positions, and each one rewrites
 * its own ZP from its index or leaves a fixed wage alone. The default indicators come from the two
 * tables below, picked by FTypeDSTU, so that field must be set before defaults are applied.
 * Loading reads the record and then raises an old version to 2, which may replace the indicators
 * just read.
 */
#include "UClassIspolBase.h"

#include "Util.h"
#include "UtilSaveStream.h"

namespace {

// Every position takes at least the end mark of its block.
constexpr int64_t MinPositionBytes = 2;

// The old flat default of the design indicator: a list of version 1 that
// still holds it never had its indicators chosen.
constexpr double OldDefaultProj = 355;

// Default main indicators by kind of costs (entry 7 is not set): the
// estimating methods 2-5, then every other method.
struct TOsnPokazRow {
    double Value[VidZatratCount];
};
const TOsnPokazRow OsnPokazOther = {{355, 355, 467, 355, 434, 393, 434, 0, 1996, 2315}};
const TOsnPokazRow OsnPokazByType[4] = {
    {{515, 515, 678, 515, 634, 570, 634, 0, 1996, 2315}},
    {{513, 513, 674, 513, 616, 568, 616, 0, 1996, 2315}},
    {{1350, 1350, 1625, 1350, 1605, 1497, 1605, 0, 1996, 2315}},
    {{1780, 1780, 2080, 1780, 2068, 1973, 2068, 0, 1996, 2315}},
};

} // namespace

double TIspolBase::Calc(double baseWage)
{
    if (indx == 0)
        return ZP;
    ZP = RoundF(2, indx * baseWage);
    return ZP;
}

void TIspolBase::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    StrToStream(p, Code);
    p.WriteByte(static_cast<uint8_t>(Kind));
    StrToStream(p, Dolgnost);
    p.WriteDouble(indx);
    p.WriteDouble(ZP);
    w.Put(1);
    w.PutStr(2, DolgnostUa);
    w.End();
}

void TIspolBase::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            StrFromStream(p, Code);
            // Goes through int8_t so that a stored byte 255 comes back as -1 (kndispErr) and not
            // as 255.
            Kind = static_cast<TIspBaseKind>(static_cast<int8_t>(p.ReadByte()));
            StrFromStream(p, Dolgnost);
            indx = p.ReadDouble();
            ZP = p.ReadDouble();
            break;
        case 2:
            StrFromStream(p, DolgnostUa);
            break;
        default:
            break;
        }
    }
}

TCollIspolBase::TCollIspolBase(int32_t type) : FTypeDSTU(type) { OsnPokazDefault(); }

int TCollIspolBase::GetIndexByCode(const QString &code) const
{
    return FItem.FindIndex([&code](const TIspolBase &item) { return item.Code == code; });
}

double TCollIspolBase::CalcIspolColl()
{
    // Each Calc also stores the new ZP in its position, so this call changes the list as well as
    // giving the total.
    double sum = 0;
    for (const auto &item : FItem)
        sum += item->Calc(Stavka1);
    return sum;
}

double TCollIspolBase::OsnPokaz(int kind, int inspectionKind) const
{
    if (inspectionKind == vinspVisual || inspectionKind == vinspTool)
        return VidInspectionArr[inspectionKind].SumZP;
    return kind >= 0 && kind < VidZatratCount ? FOsnPokaz[kind] : 0.0;
}

void TCollIspolBase::SetOsnPokaz(int kind, double value)
{
    if (kind >= 0 && kind < VidZatratCount)
        FOsnPokaz[kind] = value;
}

void TCollIspolBase::OsnPokazDefault()
{
    // Types 2-5 map to rows 0-3: type 4 takes row 2, which starts with 1350. Types 0 and 1, and
    // numbers outside the range, take the common row.
    const TOsnPokazRow &row = FTypeDSTU >= 2 && FTypeDSTU <= 5 ? OsnPokazByType[FTypeDSTU - 2] : OsnPokazOther;
    for (int k = 0; k < VidZatratCount; ++k)
        if (k != vzEngGeoDSTU)
            FOsnPokaz[k] = row.Value[k];
}

void TCollIspolBase::SaveToStream(TStream &stream) const
{
    stream.WriteDouble(Stavka1);
    FItem.SaveItems(stream);
    for (double v : FOsnPokaz)
        stream.WriteDouble(v);
    stream.WriteInt32(Ver);
}

void TCollIspolBase::LoadFromStream(TStream &stream)
{
    Clear();
    if (stream.Remaining() == 0)
        return;
    Stavka1 = stream.ReadDouble();
    FItem.LoadItems(stream, MinPositionBytes, [] { return std::make_unique<TIspolBase>(kndispUser); });
    // The check comes before each value, so a record that ends after six indicators leaves the
    // last four as they were.
    for (double &v : FOsnPokaz)
        if (stream.Remaining() >= 8)
            v = stream.ReadDouble();
    if (stream.Remaining() >= 4)
        Ver = stream.ReadInt32();
    // The order matters: version 0 becomes 1 here and then passes the next step too. If that step
    // applies the defaults again, the values stay the same.
    if (Ver == 0) {
        OsnPokazDefault();
        Ver = 1;
    }
    if (Ver == 1) {
        if (FOsnPokaz[vzProj] == OldDefaultProj)
            OsnPokazDefault();
        Ver = 2;
    }
}
