/*
 * Keeps percentage shares of a rate's cost in three levels: an element with its share and on/off
 * flag, a named set of elements, and a list of sets with a chosen index. The factor is worked out
 * on demand: the list finds its chosen set, the set adds up the enabled shares, and the list
 * divides by 100, so no cached total can go stale. Each level stores itself by calling the level
 * below. Copies of sets and whole lists go through the same stream methods, so a writer and its
 * reader must change together.
 */
#include "UClassConstructiv.h"

#include "URatesContext.h"
#include "UStreamAssign.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <cmath>

void TConstructivElement::Clear()
{
    FIsEnable = true;
    FValue = 0;
    FID = -1;
}

QString TConstructivElement::GetNameValue(int lang) const
{
    const TConstructivName *name = RatesContext().ConstElList.Find(QString::number(FID));
    if (!name)
        return QString();
    if (lang == 0)
        return name->NameRU;
    if (lang == 1)
        return name->NameUa;
    return QString();
}

void TConstructivElement::SaveToStream(TStream &stream) const
{
    // Written into every line of an estimate: in place.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    w.Payload().WriteInt32(FID);
    w.Payload().WriteDouble(FValue);
    w.Payload().WriteBool(FIsEnable);
    w.Put(1);
    w.End();
}

void TConstructivElement::LoadFromStream(TStream &stream)
{
    Clear();
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        if (code == 1) {
            // The three fields share one payload without marks of their own, so their order and
            // widths must match SaveToStream. Properties with other codes are ignored.
            FID = p.ReadInt32();
            FValue = p.ReadDouble();
            FIsEnable = p.ReadBool();
        }
    }
}

TConstructivElement *TCollConstructiv::Getitem(int index) const
{
    return index >= 0 && index < GetCount() ? FItem[size_t(index)].get() : nullptr;
}

void TCollConstructiv::Clear()
{
    FItem.clear();
    NameColl.clear();
    Obosnov.clear();
}

double TCollConstructiv::Summ() const
{
    // A disabled element keeps its share but is left out: shares 60 and 40 with the second
    // disabled give 60.
    double sum = 0;
    for (const auto &e : FItem)
        if (e->FIsEnable)
            sum += e->FValue;
    return sum;
}

void TCollConstructiv::SaveToStream(TStream &stream) const
{
    // Written into every line of an estimate: in place.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    StrToStream(w.Payload(), NameColl);
    w.Payload().WriteInt32(GetCount());
    for (const auto &e : FItem)
        e->SaveToStream(w.Payload());
    w.Put(1);
    w.PutStr(2, Obosnov);
    w.End();
}

void TCollConstructiv::LoadFromStream(TStream &stream)
{
    Clear();
    if (stream.Remaining() <= 0)
        return;
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        if (code == 1) {
            // The name comes before the count, as SaveToStream writes them; each element then
            // reads its own record up to its end mark.
            NameColl = StrFromStream(p);
            // An element record takes at least its end mark.
            const int32_t count = ReadListCount(p, 2);
            for (int32_t i = 0; i < count; ++i) {
                auto e = std::make_unique<TConstructivElement>();
                e->LoadFromStream(p);
                AddItem(std::move(e));
            }
        } else if (code == 2) {
            Obosnov = StrFromStream(p);
        }
    }
}

void TCollConstructivVid::Clear()
{
    FItem.clear();
    FCurrent = -1;
}

TCollConstructiv *TCollConstructivVid::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? FItem[size_t(index)].get() : nullptr;
}

TCollConstructiv *TCollConstructivVid::GetCurrentConstructiv() const
{
    if (FItem.empty())
        return nullptr;
    return FCurrent < 0 ? FItem.front().get() : GetItem(FCurrent);
}

void TCollConstructivVid::SetCurrent(int value)
{
    // The upper bound is not checked here: an index past the last set is stored, and
    // GetCurrentConstructiv then returns none. A choice once made can't be undone with a negative
    // value.
    if (value >= 0 && value != FCurrent)
        FCurrent = value;
}

TCollConstructiv *TCollConstructivVid::AddItem(const TCollConstructiv &set)
{
    // The copy holds only what the set's SaveToStream writes. The returned pointer stays valid
    // when more sets are added, since the array moves only the owning pointers; Clear and
    // LoadFromStream end its life.
    FItem.push_back(CopyThroughStream(set));
    return FItem.back().get();
}

// SummWOConstr is not in the stream, so it isn't carried over from the source.
void TCollConstructivVid::AssignFrom(const TCollConstructivVid &source) { AssignThroughStream(*this, source); }

bool TCollConstructivVid::GetChange() const
{
    const TCollConstructiv *set = GetCurrentConstructiv();
    if (!set)
        return false;
    // One disabled element is enough, whatever the remaining shares add up to.
    for (int i = 0; i < set->GetCount(); ++i)
        if (!set->Getitem(i)->FIsEnable)
            return true;
    if (set->GetCount() == 0)
        return false;
    const double sum = set->Summ();
    // The tolerance absorbs rounding in the added doubles: 99.9995 counts as 100, while three
    // shares of 33.33 give 99.99 and count as a change.
    return std::fabs(sum - 100.0) > 0.001 && sum != 0;
}

double TCollConstructivVid::GetSumm() const
{
    const TCollConstructiv *set = GetCurrentConstructiv();
    // Percent becomes a multiplier: enabled shares 60 and 30 give 0.9.
    return set ? set->Summ() / 100.0 : 1.0;
}

QString TCollConstructivVid::GetRaschetString() const { return FormatFloat(QStringLiteral("#,##0.00###"), GetSumm()); }

QString TCollConstructivVid::GetItogString(int lang) const
{
    if (!GetChange())
        return QString();
    const QString factor = FormatFloat(QStringLiteral("#0.00###"), GetSumm());
    if (lang == 1)
        return QStringLiteral("Коеф. по видам конструктивних елементів: ") + factor;
    QString text = QStringLiteral("Итоговый коэф. по видам конструктивных элементов ");
    // Not null here, because GetChange returns false when there is no chosen set.
    const TCollConstructiv *set = GetCurrentConstructiv();
    if (!set->Obosnov.isEmpty())
        text += QStringLiteral("( ") + set->Obosnov + QStringLiteral(" ) ");
    return text + QStringLiteral(": ") + factor;
}

void TCollConstructivVid::SaveToStream(TStream &stream) const
{
    // The count and the index are bare numbers outside any property, so LoadFromStream must read
    // them in exactly this order.
    stream.WriteInt32(GetCount());
    for (const auto &set : FItem)
        set->SaveToStream(stream);
    stream.WriteInt32(FCurrent);
}

void TCollConstructivVid::LoadFromStream(TStream &stream)
{
    Clear();
    if (stream.Remaining() <= 0)
        return;
    // A set record takes at least its end mark.
    const int32_t count = ReadListCount(stream, 2);
    for (int32_t i = 0; i < count; ++i) {
        auto set = std::make_unique<TCollConstructiv>();
        set->LoadFromStream(stream);
        FItem.push_back(std::move(set));
    }
    // Taken as stored; a negative index makes the first set the current one.
    FCurrent = stream.ReadInt32();
}
