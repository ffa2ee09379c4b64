/*
 * Keeps construction objects and their result record in memory and turns them into streams of
 * numbered records and back. The list's single record nests the rest: a count, then the objects'
 * own record sequences, then the result's. Inside a record the values stand bare, so saving and
 * loading have to name the fields in the same order. Objects are also copied through this stream
 * form, and the list's Assign relies on it through Clone. The list owns its objects; the pointers
 * it hands out are borrowed and last only as long as the object does.
 */
#include "UClassBuildClass.h"

#include "ClassCalculatorU.h"
#include "UClassKoeffRecClass.h"
#include "UtilSaveStream.h"

#include <algorithm>

namespace {

// A one-byte field: the low byte written, read back as a signed value so
// that -1 survives.
void WriteSignedByte(TStream &stream, int32_t value) { stream.WriteByte(uint8_t(value & 0xFF)); }
// The cast to int8_t restores the sign: -1 is written as 0xFF and comes back as -1. Only -128 to
// 127 survive the trip; 200 would return as -56.
int32_t ReadSignedByte(TStream &stream) { return int32_t(int8_t(stream.ReadByte())); }

} // namespace

// ---------------------------------------------------------------------------
// TBuildClassObject

TBuildClassObject::TBuildClassObject()
    : LossEconomicAmountFormula(std::make_unique<TCollCalculator>(QStringLiteral("Ф"))),
      LossSocialAmountFormula(std::make_unique<TCollCalculator>(QStringLiteral("Ф"))),
      ObjectAmountFormula(std::make_unique<TCollCalculator>(QStringLiteral("Р"))),
      ObjectAmountFormulaIndxBeg(std::make_unique<TKoeffRecClass>()),
      ObjectAmountFormulaIndxEnd(std::make_unique<TKoeffRecClass>())
{
}

// Defined here because the header only forward-declares the formula and index classes, and
// unique_ptr needs the complete types to delete them.
TBuildClassObject::~TBuildClassObject() = default;

// Values gather in the writer's payload until Put closes them under a record number. A new field
// belongs in a new record with its own case in LoadFromStream; put in the middle of an existing
// one, it would shift the values after it in streams already saved.
void TBuildClassObject::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    p.WriteInt32(Id);
    StrToStream(p, ObjectName);
    p.WriteInt32(ObjectType);
    p.WriteInt32(ObjectCount);
    p.WriteInt32(AlwaysPeople);
    p.WriteInt32(OncePeople);
    p.WriteInt32(OutsidePeople);
    p.WriteDouble(Losseconomicsize);
    p.WriteInt32(Lossculturetype);
    p.WriteInt32(Suspendtransportlevel);
    p.WriteInt32(Categorycomplexity);
    p.WriteInt32(Classresult);
    p.WriteDouble(LosseconomicAmount);
    // Second copy of the count, which the loader expects here; without it AgeUse and the values
    // after it would be read from the wrong place.
    p.WriteInt32(ObjectCount);
    p.WriteInt32(AgeUse);
    p.WriteDouble(RatioMainAmount);
    p.WriteDouble(RatioAmortize);
    p.WriteDouble(ObjectAmount);
    p.WriteDouble(MinimumWage);
    p.WriteInt32(HiEcoDanger);
    w.Put(1);
    w.PutInt32(2, ObjectGO);
    StrToStream(p, AlwaysPeopleFormula);
    StrToStream(p, OncePeopleFormula);
    StrToStream(p, OutsidePeopleFormula);
    // Fourth string of the record, tied to no field; the loader reads it and drops it.
    StrToStream(p, QString());
    w.Put(3);
    w.PutStr(4, RatioAmortizeFormula);
    w.PutInt32(5, ObjectHighDang);
    p.WriteDouble(SquareCost);
    p.WriteDouble(Square);
    StrToStream(p, DateLetter);
    StrToStream(p, LetterRU);
    StrToStream(p, LetterUA);
    // EdIzmIndex goes before TableSMRType, the reverse of their declaration order, and the loader
    // reads them in this same order.
    WriteSignedByte(p, EdIzmIndex);
    WriteSignedByte(p, TableSMRType);
    w.Put(6);
    p.WriteInt32(Remont);
    p.WriteInt32(ClassResultPrint);
    p.WriteInt32(CategoryComplexityPrint);
    // The formula set writes itself straight into this record, so the result after it is found
    // only if the set's own loading consumes exactly what its saving wrote.
    LossEconomicAmountFormula->SaveToStream(p);
    p.WriteDouble(LossEconomicAmountFormulaResult);
    w.Put(7);
    StrToStream(p, CheckHiEcoDanger);
    LossSocialAmountFormula->SaveToStream(p);
    p.WriteDouble(LossSocialAmountFormulaResult);
    p.WriteDouble(LossItogResult);
    w.Put(8);
    ObjectAmountFormula->SaveToStream(p);
    ObjectAmountFormulaIndxBeg->SaveToStream(p);
    ObjectAmountFormulaIndxEnd->SaveToStream(p);
    w.Put(9);
    w.End();
}

// GetPropertyS brings one record at a time into p, and the loop ends at the object's own end mark.
// That lets objects stand back to back in the list's record without a stored length.
void TBuildClassObject::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            Id = p.ReadInt32();
            ObjectName = StrFromStream(p);
            ObjectType = p.ReadInt32();
            ObjectCount = p.ReadInt32();
            AlwaysPeople = p.ReadInt32();
            OncePeople = p.ReadInt32();
            OutsidePeople = p.ReadInt32();
            Losseconomicsize = p.ReadDouble();
            Lossculturetype = p.ReadInt32();
            Suspendtransportlevel = p.ReadInt32();
            Categorycomplexity = p.ReadInt32();
            Classresult = p.ReadInt32();
            LosseconomicAmount = p.ReadDouble();
            // The count stands twice; the second one wins.
            ObjectCount = p.ReadInt32();
            AgeUse = p.ReadInt32();
            RatioMainAmount = p.ReadDouble();
            RatioAmortize = p.ReadDouble();
            ObjectAmount = p.ReadDouble();
            MinimumWage = p.ReadDouble();
            HiEcoDanger = p.ReadInt32();
            break;
        case 2: ObjectGO = p.ReadInt32(); break;
        case 3:
            AlwaysPeopleFormula = StrFromStream(p);
            OncePeopleFormula = StrFromStream(p);
            OutsidePeopleFormula = StrFromStream(p);
            StrFromStream(p);
            break;
        case 4: RatioAmortizeFormula = StrFromStream(p); break;
        case 5: ObjectHighDang = p.ReadInt32(); break;
        case 6:
            SquareCost = p.ReadDouble();
            Square = p.ReadDouble();
            DateLetter = StrFromStream(p);
            LetterRU = StrFromStream(p);
            LetterUA = StrFromStream(p);
            EdIzmIndex = ReadSignedByte(p);
            TableSMRType = ReadSignedByte(p);
            break;
        case 7:
            Remont = p.ReadInt32();
            ClassResultPrint = p.ReadInt32();
            CategoryComplexityPrint = p.ReadInt32();
            LossEconomicAmountFormula->LoadFromStream(p);
            LossEconomicAmountFormulaResult = p.ReadDouble();
            break;
        case 8:
            CheckHiEcoDanger = StrFromStream(p);
            LossSocialAmountFormula->LoadFromStream(p);
            LossSocialAmountFormulaResult = p.ReadDouble();
            LossItogResult = p.ReadDouble();
            break;
        case 9:
            ObjectAmountFormula->LoadFromStream(p);
            ObjectAmountFormulaIndxBeg->LoadFromStream(p);
            ObjectAmountFormulaIndxEnd->LoadFromStream(p);
            break;
        // An unknown record needs no reading here, as its content is already in p and the next
        // GetPropertyS moves on to the following one.
        default: break;
        }
    }
}

// A field missing from SaveToStream or LoadFromStream is silently not copied here, nor by Clone,
// and the one-byte fields are cut to their stored range in the copy too.
void TBuildClassObject::Assign(const TBuildClassObject &source)
{
    if (&source == this)
        return;
    // The stream holds every record, so every stored field is taken.
    TMemoryStream s;
    source.SaveToStream(s);
    // Writing leaves the position at the end, so it goes back to the start before the records are
    // read.
    s.SetPosition(0);
    LoadFromStream(s);
}

std::unique_ptr<TBuildClassObject> TBuildClassObject::Clone() const
{
    // The constructor gives the copy its own formula sets and index records, which the loader then
    // fills; nothing is shared with the source.
    auto copy = std::make_unique<TBuildClassObject>();
    TMemoryStream s;
    SaveToStream(s);
    s.SetPosition(0);
    copy->LoadFromStream(s);
    return copy;
}

// ---------------------------------------------------------------------------
// TBuildClassParams

void TBuildClassParams::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    w.Payload().WriteInt32(Categorycomplexity);
    w.Payload().WriteInt32(Classresult);
    StrToStream(w.Payload(), ObjectName);
    w.Put(1);
    w.End();
}

void TBuildClassParams::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        if (code == 1) {
            Categorycomplexity = p.ReadInt32();
            Classresult = p.ReadInt32();
            ObjectName = StrFromStream(p);
        }
    }
}

// ---------------------------------------------------------------------------
// TCollBuildClass

TCollBuildClass::TCollBuildClass() : BuildClassResult(std::make_unique<TBuildClassParams>()) {}

TCollBuildClass::~TCollBuildClass() = default;

TBuildClassObject *TCollBuildClass::GetItem(int index) const
{
    return index >= 0 && index < Count() ? FList[size_t(index)].get() : nullptr;
}

// Ids are not checked for duplicates when objects are added, so the first match in list order
// wins.
TBuildClassObject *TCollBuildClass::FindById(int32_t id) const
{
    for (const auto &o : FList)
        if (o->Id == id)
            return o.get();
    return nullptr;
}

// Compares addresses, not contents: a clone with the same Id is not found and gives -1.
int TCollBuildClass::IndexOf(const TBuildClassObject *object) const
{
    for (int i = 0; i < Count(); ++i)
        if (FList[size_t(i)].get() == object)
            return i;
    return -1;
}

// The list holds pointers, so the returned address stays valid when the vector grows or its items
// shift.
TBuildClassObject *TCollBuildClass::Add(std::unique_ptr<TBuildClassObject> object)
{
    FList.push_back(std::move(object));
    return FList.back().get();
}

TBuildClassObject *TCollBuildClass::Insert(int index, std::unique_ptr<TBuildClassObject> object)
{
    // An index out of range is pulled to the nearest end: in a list of three, -1 inserts at the
    // front and 9 appends.
    index = std::clamp(index, 0, Count());
    // The address is taken before the move, which leaves `object` empty.
    TBuildClassObject *placed = object.get();
    FList.insert(FList.begin() + index, std::move(object));
    return placed;
}

std::unique_ptr<TBuildClassObject> TCollBuildClass::Take(int index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    // Ownership moves out first; erase then removes only an empty slot, and later objects move
    // down one index.
    std::unique_ptr<TBuildClassObject> taken = std::move(FList[size_t(index)]);
    FList.erase(FList.begin() + index);
    return taken;
}

void TCollBuildClass::Clear() { FList.clear(); }

// Replaces the objects, so pointers taken from this list earlier are no longer valid afterwards.
void TCollBuildClass::Assign(const TCollBuildClass &source)
{
    if (&source == this)
        return;
    // The clones are built aside and swapped in when complete, so an exception while cloning
    // leaves the current objects in place. The old ones are freed with `copies` on return. The
    // result record is copied field by field instead, because its stream form leaves out the
    // defaults, the number and the header texts.
    std::vector<std::unique_ptr<TBuildClassObject>> copies;
    copies.reserve(source.FList.size());
    for (const auto &o : source.FList)
        copies.push_back(o->Clone());
    FList.swap(copies);
    *BuildClassResult = *source.BuildClassResult;
}

void TCollBuildClass::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    p.WriteInt32(Count());
    for (const auto &o : FList)
        o->SaveToStream(p);
    BuildClassResult->SaveToStream(p);
    w.Put(1);
    w.End();
}

void TCollBuildClass::LoadFromStream(TStream &stream)
{
    if (stream.Remaining() <= 0)
        return;
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        if (code != 1)
            continue;
        // An object takes at least its end mark.
        const int32_t count = ReadListCount(p, 2);
        for (int32_t i = 0; i < count; ++i) {
            // A fresh object per entry means that records absent from the stream leave the
            // constructor's values, such as Remont -1.
            auto object = std::make_unique<TBuildClassObject>();
            object->LoadFromStream(p);
            Add(std::move(object));
        }
        // Stands right after the last object, so it is read correctly only once the loop has
        // consumed all the counted objects.
        BuildClassResult->LoadFromStream(p);
    }
}
