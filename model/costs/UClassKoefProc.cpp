/*
 * Keeps separate coefficient lists per kind of works and carries them from a parent set to a child
 * set. Lookups by ProcID take the first match, so AddEx merges into an existing item, whereas Add
 * appends without looking. When a deletion by DeleteKoef or AssignKoefProcFromParent empties a
 * list, its item goes too. Storage is nested: the set writes its items, each item its list, and
 * AssignFrom uses that same form to copy a whole set.
 */
#include "UClassKoefProc.h"

#include "UDbnDstuCollKoeff.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <algorithm>

TKoefProc::TKoefProc() : Koef(QStringLiteral("К")) {}

// The number is the position in the list, so it shifts when a coefficient is inserted or removed
// before it.
QString TKoefProc::GetKoefList(int lang) const
{
    QString text;
    for (int i = 0; i < Koef.GetCount(); ++i) {
        const TKoefficent &k = *Koef.GetItem(i);
        text += QStringLiteral("К") + QString::number(i + 1) + u'=' + FormatFloat(fmtEasyCent, k.get_Value()) +
                QStringLiteral(" (") + k.get_NamePrnI(lang) + QStringLiteral("), ");
    }
    // Drops the last ", "; on the empty text of an empty list it does nothing.
    text.chop(2);
    return text;
}

void TKoefProc::SaveToStream(TStream &stream) const
{
    // Written into every line of an estimate: in place.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    w.PutInt32(1, ProcID);
    Koef.SaveToStream(w.Payload());
    w.Put(2);
    w.End();
}

// Properties with other numbers are skipped, and one that is absent leaves the item's present data
// as it was.
void TKoefProc::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            ProcID = p.ReadInt32();
            break;
        case 2:
            Koef.LoadFromStream(p);
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------

TCollKoefProc::~TCollKoefProc() = default;

void TCollKoefProc::Clear() { FItem.clear(); }

TKoefProc *TCollKoefProc::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? FItem[static_cast<size_t>(index)].get() : nullptr;
}

void TCollKoefProc::Add(std::unique_ptr<TKoefProc> item)
{
    // The lower bound of 1 matters: a negative StepArr cast to size_t would ask for an enormous
    // capacity.
    if (FItem.size() == FItem.capacity())
        FItem.reserve(FItem.size() + static_cast<size_t>(std::max(StepArr, 1)));
    FItem.push_back(std::move(item));
}

void TCollKoefProc::AddEx(std::unique_ptr<TKoefProc> item)
{
    TKoefProc *existing = ItemOfProc(item->ProcID);
    if (!existing) {
        Add(std::move(item));
        return;
    }
    // Taken from the front, so coefficients of levels 0, 500 and 1000 keep their order. Those of
    // level 2000 end up reversed, because Koef.Add puts each in front of the earlier ones. Equal
    // codes are not merged.
    while (item->Koef.GetCount() > 0)
        existing->Koef.Add(item->Koef.Extract(0));
}

void TCollKoefProc::Delete(int index)
{
    if (index >= 0 && index < GetCount())
        FItem.erase(FItem.begin() + index);
}

int TCollKoefProc::IndexOfProc(int procId) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItem[static_cast<size_t>(i)]->ProcID == procId)
            return i;
    return -1;
}

bool TCollKoefProc::DeleteKoef(int procId, const QString &guid)
{
    const int entry = IndexOfProc(procId);
    if (entry < 0)
        return false;
    TCollKoefficent &koefs = FItem[static_cast<size_t>(entry)]->Koef;
    const int index = koefs.GetInedxByGuid(guid);
    if (index < 0)
        return false;
    koefs.Delete(index);
    // Delete(entry) destroys the list that koefs refers to, so nothing may use koefs after it.
    if (koefs.GetCount() == 0)
        Delete(entry);
    return true;
}

double TCollKoefProc::GetMultKoefByProc(int procId) const
{
    const TKoefProc *item = ItemOfProc(procId);
    return item ? item->Koef.GetMultAllKoeff(vzNone, true, 1, false) : 1;
}

bool TCollKoefProc::AssignKoefProcFromParent(const TCollKoefProc *parent, int where)
{
    if (!parent)
        return false;
    // Comes before the comparisons by Code below, so that they work on the coefficients of the
    // requested variant.
    if (where >= 0)
        TDbnDstuCollKoeff::GetInstance().Update(*this, where, parent);

    bool changed = false;
    // Both loops run backwards, so a deletion does not shift the indexes still to be visited.
    for (int i = GetCount() - 1; i >= 0; --i) {
        TCollKoefficent &list = FItem[static_cast<size_t>(i)]->Koef;
        const TKoefProc *source = parent->ItemOfProc(FItem[static_cast<size_t>(i)]->ProcID);
        bool deleted = false;
        for (int n = list.GetCount() - 1; n >= 0; --n) {
            const TKoefficent &k = *list.GetItem(n);
            // Coefficients without the inherited mark stay, even when the parent lacks the whole
            // kind; with no source, all marked ones go.
            if (k.flKoefIsPar && (!source || source->Koef.GetInedxByGuid(k.Code) < 0)) {
                list.Delete(n);
                deleted = true;
            }
        }
        if (deleted) {
            changed = true;
            // Reached just when this pass deleted something, so an item that was already empty
            // remains. The reference list is dead after Delete.
            if (list.GetCount() == 0)
                Delete(i);
        }
    }

    for (int n = 0; n < parent->GetCount(); ++n) {
        const TKoefProc &source = *parent->GetItem(n);
        TKoefProc *item = ItemOfProc(source.ProcID);
        if (!item) {
            // The result of the inheritance is not needed here, since a new kind is a change in
            // itself.
            auto fresh = std::make_unique<TKoefProc>();
            fresh->ProcID = source.ProcID;
            fresh->Koef.AssignKoefFromParent(&source.Koef, where, true);
            Add(std::move(fresh));
            changed = true;
        } else if (item->Koef.AssignKoefFromParent(&source.Koef, where, true)) {
            changed = true;
        }
    }
    return changed;
}

void TCollKoefProc::AssignFrom(const TCollKoefProc &source)
{
    if (&source == this)
        return;
    TMemoryStream s;
    source.SaveToStream(s);
    s.SetPosition(0);
    LoadFromStream(s);
    // The stored form does not carry the inherited marks.
    for (int i = 0; i < std::min(GetCount(), source.GetCount()); ++i) {
        // Marks are matched by position, which relies on a list reading back in the order it was
        // saved.
        const TCollKoefficent &from = source.GetItem(i)->Koef;
        TCollKoefficent &to = GetItem(i)->Koef;
        for (int n = 0; n < std::min(to.GetCount(), from.GetCount()); ++n)
            to.GetItem(n)->flKoefIsPar = from.GetItem(n)->flKoefIsPar;
    }
}

void TCollKoefProc::SaveToStream(TStream &stream) const
{
    // Written into every line of an estimate: in place.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    TMemoryStream &p = w.Payload();
    // Three items are stored as 2 and an empty set as -1, for which the reading loop does not run.
    p.WriteInt32(GetCount() - 1);
    for (const auto &item : FItem)
        item->SaveToStream(p);
    w.Put(1);
    w.End();
}

void TCollKoefProc::LoadFromStream(TStream &stream)
{
    Clear();
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        if (code != 1)
            continue;
        const int32_t high = p.ReadInt32();
        // A 64-bit counter, because a 32-bit one would overflow after the largest possible stored
        // value.
        for (int64_t i = 0; i <= high; ++i) {
            auto item = std::make_unique<TKoefProc>();
            item->LoadFromStream(p);
            Add(std::move(item));
        }
    }
}
