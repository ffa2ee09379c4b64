/*
 * Keeps tables of cost items and computes their shares: loading fills a set, Calc passes the
 * version, the contribution rate and the wage coefficient to each table's CalcItems, and the
 * totals and the structure coefficient are read from the results. Group totals are built on demand
 * from KindGroup and KindGroupChild, so those two fields are the tree that the calculation, the
 * renumbering checks and the editor share. The recalculated shares are not stored, so Calc has to
 * run after a load before they mean anything. FTypeDSTUView selects both the rule for the totals
 * and the editor layout.
 */
#include "UClassStructSmtCost.h"

#include "StrUtilsQV.h"
#include "Translation.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <QStringList>

#include <algorithm>

namespace {

// Smallest stream of an item or a table: the end marker alone.
constexpr int64_t MinObjectStreamSize = 2;

// The wage item whose contributions an item computes; empty for others.
QString WageOfFSS(const QString &guid)
{
    if (guid == StructGuidFSSProd)
        return StructGuidWageProd;
    if (guid == StructGuidFSSAdmin)
        return StructGuidWageAdmin;
    if (guid == StructGuidFSSProduce)
        return StructGuidWageProduce;
    return QString();
}

int32_t ReadCount(TStream &p)
{
    // Passing the minimum size lets a damaged count be checked against the payload before the
    // reading loops start to allocate objects for it.
    return ReadListCount(p, MinObjectStreamSize);
}

// Type 5 is left out on purpose of this test: LoadWindow lays it out like types 1 to 4, but its
// totals count every item and MigrateGrouping leaves its profit item where it is.
bool IsDSTUView(int type) { return type >= 1 && type <= 4; }

} // namespace

bool IsStructWageGuid(const QString &guid)
{
    return guid == StructGuidWageProd || guid == StructGuidWageProduce || guid == StructGuidWageAdmin;
}

// The contribution items are exactly those for which WageOfFSS knows a wage. A pair added there
// therefore takes effect here, in CalcItems and in the editor rows, but its wage must also be
// added to IsStructWageGuid.
bool IsStructFSSGuid(const QString &guid) { return !WageOfFSS(guid).isEmpty(); }

// ---------------------------------------------------------------------------
// TStructSmtCost

bool TStructSmtCost::CanDelKoef() const
{
    return !IsHead() && KindGroup != kgPribil && !IsStructWageGuid(Guid) && !IsStructFSSGuid(Guid) &&
           Guid != StructGuidProfit;
}

void TStructSmtCost::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    // LoadFromStream reads these nine fields back by position, without names or lengths of its
    // own, so the order and the types here must match it. Something new needs a tag of its own.
    p.WriteInt32(Num);
    StrToStream(p, Guid);
    p.WriteByte(KindGroup);
    StrToStream(p, Name[0]);
    StrToStream(p, Name[1]);
    p.WriteDouble(FValue);
    p.WriteDouble(Koef);
    StrToStream(p, FormulaVal);
    StrToStream(p, FormulaKoef);
    // Everything written to the payload so far goes out as tag 1. The recalculated share and the
    // digit count are not among it.
    w.Put(1);
    w.PutByte(2, KindGroupChild);
    w.PutStr(3, NumStr);
    w.PutDouble(4, Proc);
    w.End();
}

void TStructSmtCost::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            Num = p.ReadInt32();
            StrFromStream(p, Guid);
            // The byte is not checked against the named groups. Any value from 0 to 255 can come
            // in, which is why TGroupSet has 256 bits: each stored group is a valid index.
            KindGroup = static_cast<TKindGroupStructSmtCost>(p.ReadByte());
            StrFromStream(p, Name[0]);
            StrFromStream(p, Name[1]);
            FValue = p.ReadDouble();
            Koef = p.ReadDouble();
            StrFromStream(p, FormulaVal);
            StrFromStream(p, FormulaKoef);
            break;
        case 2:
            KindGroupChild = static_cast<TKindGroupStructSmtCost>(p.ReadByte());
            break;
        case 3:
            StrFromStream(p, NumStr);
            break;
        case 4:
            Proc = p.ReadDouble();
            break;
        // An unknown tag is passed over, since its payload has already been taken from the stream
        // by GetPropertyS.
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// TCollStructSmtCost

TCollStructSmtCost::TCollStructSmtCost(TVidZatratSet vidZat) : VidZat(vidZat) {}

TCollStructSmtCost::~TCollStructSmtCost() = default;

TStructSmtCost *TCollStructSmtCost::GetItem(int index) const
{
    // Returning null for -1 lets the callers feed the result of a GetIndexBy search straight in
    // and test just the pointer.
    return index >= 0 && index < Count() ? FItem[static_cast<size_t>(index)].get() : nullptr;
}

int TCollStructSmtCost::Add(std::unique_ptr<TStructSmtCost> item)
{
    FItem.push_back(std::move(item));
    return Count() - 1;
}

int TCollStructSmtCost::InsertAfter(std::unique_ptr<TStructSmtCost> item, const TStructSmtCost *after)
{
    const int found = IndexOf(after);
    // An item found at position 2 gives position 3. A null `after` is not found and so appends.
    const int pos = found >= 0 ? found + 1 : Count();
    FItem.insert(FItem.begin() + pos, std::move(item));
    return pos;
}

void TCollStructSmtCost::Delete(int index)
{
    // The item is destroyed with its place in the list: pointers to it become invalid, and the
    // positions behind it move down by one.
    if (index >= 0 && index < Count())
        FItem.erase(FItem.begin() + index);
}

void TCollStructSmtCost::Clear() { FItem.clear(); }

int TCollStructSmtCost::GetIndexByGuid(const QString &guid) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItem[static_cast<size_t>(i)]->Guid == guid)
            return i;
    return -1;
}

int TCollStructSmtCost::GetIndexByNum(int num) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItem[static_cast<size_t>(i)]->Num == num)
            return i;
    return -1;
}

int TCollStructSmtCost::IndexOf(const TStructSmtCost *item) const
{
    // Compares addresses, not contents, so two items with equal numbers or GUIDs stay distinct.
    for (int i = 0; i < Count(); ++i)
        if (FItem[static_cast<size_t>(i)].get() == item)
            return i;
    return -1;
}

TStructSmtCost *TCollStructSmtCost::ParentOfNumber(const QString &numStr, const TStructSmtCost *renamed) const
{
    // Empty parts are dropped, so "2." has one part, like "2", and its parent is the item with the
    // empty number. "2.10" gives the parts 2 and 10 and looks for the item numbered "2".
    const QStringList parts = numStr.split(QChar('.'), Qt::SkipEmptyParts);
    const QString parent = parts.size() >= 2 ? parts[parts.size() - 2] : QString();
    // The renamed item is compared by its future number. When item "2" is to become "2.1", it no
    // longer counts as the "2" that would be its parent. The first match in table order wins.
    for (const auto &item : FItem)
        if ((item.get() == renamed ? numStr : item->NumStr) == parent)
            return item.get();
    return nullptr;
}

TStructSmtCost *TCollStructSmtCost::GetGroupByNum(const QString &numStr) const { return ParentOfNumber(numStr, nullptr); }

bool TCollStructSmtCost::CanSetItemNumStr(const TStructSmtCost &item, const QString &numStr) const
{
    const TStructSmtCost *parent = ParentOfNumber(numStr, &item);
    // No parent means no change of group, so such a number is accepted. Otherwise the group tested
    // is the one the parent heads, not the one the parent belongs to.
    return !parent || !WouldHeadItself(item, parent->KindGroupChild);
}

bool TCollStructSmtCost::SetItemNumStr(TStructSmtCost &item, const QString &numStr)
{
    if (!CanSetItemNumStr(item, numStr))
        return false;
    // The number is stored before the parent is looked up, so GetGroupByNum sees the same numbers
    // that CanSetItemNumStr assumed. Looking up first could find the item itself under its old
    // number.
    item.NumStr = numStr;
    if (const TStructSmtCost *parent = GetGroupByNum(numStr))
        item.KindGroup = parent->KindGroupChild;
    return true;
}

double TCollStructSmtCost::GroupTotal(TKindGroupStructSmtCost group, bool calculated, const TGroupSet &open) const
{
    // `open` holds the groups on the path from the requested one down to this call. Meeting one of
    // them again means a loop, and the branch ends with 0.
    if (open.test(group))
        return 0;
    // A copy is extended, not the caller's set, so only the groups above are blocked. Two heads
    // side by side that head the same group both add its total.
    TGroupSet inner = open;
    inner.set(group);
    double total = 0;
    for (const auto &item : FItem) {
        if (item->KindGroup != group)
            continue;
        // A head's own stored share is ignored and its group is summed anew. For leaves of 10 and
        // 5 beside a head over leaves of 20 and 7, the total is 42 whatever the head holds.
        if (item->IsHead())
            total += GroupTotal(item->KindGroupChild, calculated, inner);
        else
            total += calculated ? item->GetCalculated() : item->GetValue();
    }
    return total;
}

double TCollStructSmtCost::CalcGroupVal(TKindGroupStructSmtCost group) const { return GroupTotal(group, false, {}); }

double TCollStructSmtCost::CalcGroupCalc(TKindGroupStructSmtCost group) const { return GroupTotal(group, true, {}); }

bool TCollStructSmtCost::WouldHeadItself(const TStructSmtCost &item, TKindGroupStructSmtCost group) const
{
    // A leaf heads nothing and can go into any group.
    if (!item.IsHead())
        return false;
    // The item would head its group from inside `group`: a loop exists when
    // its group leads down to `group` through the other heads.
    TGroupSet seen;
    // Example: the item heads group 3, and another head inside group 3 heads group 4. The search
    // visits 3, then 4, so moving the item into group 4 is reported as a loop.
    std::vector<TKindGroupStructSmtCost> todo{item.KindGroupChild};
    while (!todo.empty()) {
        const TKindGroupStructSmtCost g = todo.back();
        todo.pop_back();
        if (g == group)
            return true;
        // Expanding each group once makes the search end even when the existing grouping already
        // contains a loop.
        if (seen.test(g))
            continue;
        seen.set(g);
        // The item itself is skipped, because its present place is the one it is about to leave.
        for (const auto &other : FItem)
            if (other.get() != &item && other->KindGroup == g && other->IsHead())
                todo.push_back(other->KindGroupChild);
    }
    return false;
}

void TCollStructSmtCost::CalcItems(int ProjectVersion, double FSS, double ZPkoef)
{
    // Items are handled in table order, and the contributions and the profit read results of other
    // items. A wage must stand before its contributions, and the leaves of the cost price before
    // the profit, for this pass's values to be used.
    for (const auto &itemPtr : FItem) {
        TStructSmtCost &item = *itemPtr;
        const QString wage = WageOfFSS(item.Guid);
        if (IsStructWageGuid(item.Guid)) {
            // The wage coefficient replaces whatever Koef the item had. With a share of 40 and a
            // coefficient of 1.25 the recalculated wage is 50.
            item.Koef = RoundF(5, ZPkoef);
            item.SetCalculated(RoundF(2, item.GetValue() * item.Koef));
        } else if (!wage.isEmpty()) {
            // Koef carries the contribution rate here, and the base is the recalculated wage, not
            // the item's own share: a wage of 50 at a rate of 0.22 gives 11. Without the wage item
            // in the table the recalculated share stays as it was.
            item.Koef = FSS;
            if (const TStructSmtCost *w = GetItem(GetIndexByGuid(wage)))
                item.SetCalculated(RoundF(2, w->GetCalculated() * item.Koef));
        } else if (item.Guid == StructGuidProfit) {
            // The profit is tested before the heads because it may itself head an empty group. As
            // a plain head it would get that group's total, 0.
            if (ProjectVersion <= 0) {
                // Older projects keep the share as it stands.
                item.SetCalculated(RoundF(2, item.GetValue() * item.Koef));
                continue;
            }
            // The profit follows the cost price: the share of the normative
            // cost price it makes, applied to the recalculated one.
            const double base = CalcGroupVal(kgSebest);
            const double profit = RoundF(3, base * item.Proc);
            item.SetValue(RoundF(2, profit));
            // A cost price of 0 (every share set to 0 by hand) leaves no
            // ratio to apply: no profit then.
            item.SetCalculated(base != 0 ? RoundF(2, CalcGroupCalc(kgSebest) * (profit / base) * item.Koef) : 0);
        } else if (item.IsHead()) {
            item.SetCalculated(CalcGroupCalc(item.KindGroupChild));
        } else {
            item.SetCalculated(RoundF(2, item.GetValue() * item.Koef));
        }
    }
}

void TCollStructSmtCost::SortByNumStr()
{
    // The sort is stable, so items whose numbers compare equal keep their relative order.
    std::stable_sort(FItem.begin(), FItem.end(), [](const auto &a, const auto &b) {
        return CompareByLetterNumber(a->NumStr, b->NumStr) < 0;
    });
    // Leaves that stand before the first head keep their group, and heads keep the group they
    // belong to. Only leaves after a head are reassigned, so the sort has to come first.
    bool haveGroup = false;
    TKindGroupStructSmtCost current = kgSebest;
    for (const auto &item : FItem) {
        if (item->IsHead()) {
            current = item->KindGroupChild;
            haveGroup = true;
        } else if (haveGroup) {
            item->KindGroup = current;
        }
    }
}

void TCollStructSmtCost::set_DigCount(int digCount)
{
    FDigCount = digCount;
    // Reaches only the items now in the table; one added later keeps its own digit count. The item
    // holds the count in one byte.
    for (const auto &item : FItem)
        item->SetDigCount(static_cast<uint8_t>(digCount));
}

void TCollStructSmtCost::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    w.PutByte(1, static_cast<uint8_t>(VidZat.Bits() & 0xFF));
    TMemoryStream &p = w.Payload();
    // The count goes before the items, as LoadFromStream needs it to know how many to read from
    // the same payload.
    p.WriteInt32(Count());
    for (const auto &item : FItem)
        item->SaveToStream(p);
    w.Put(2);
    p.WriteDouble(KoefByUser);
    p.WriteBool(CheckKoefByUser);
    w.Put(3);
    w.PutInt32(4, Ver);
    w.End();
}

void TCollStructSmtCost::LoadFromStream(TStream &stream)
{
    // The items go even if the stream has no tag 2. The other fields keep their values when their
    // tags are absent; in a new table Ver then stays 0, which makes MigrateGrouping handle it.
    Clear();
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            VidZat = TVidZatratSet::FromBits(p.ReadByte());
            break;
        case 2: {
            // A repeated tag 2 replaces the items read before instead of adding to them.
            Clear();
            const int32_t count = ReadCount(p);
            for (int32_t i = 0; i < count; ++i) {
                // The item joins the table only once it is read completely. If the reading throws,
                // the unfinished item is freed and the earlier ones stay.
                auto item = std::make_unique<TStructSmtCost>();
                item->LoadFromStream(p);
                Add(std::move(item));
            }
            break;
        }
        case 3:
            KoefByUser = p.ReadDouble();
            CheckKoefByUser = p.ReadBool();
            break;
        case 4:
            Ver = p.ReadInt32();
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// TNaborCollStructSmtCost

TNaborCollStructSmtCost::~TNaborCollStructSmtCost() = default;

TCollStructSmtCost *TNaborCollStructSmtCost::GetItem(int index) const
{
    return index >= 0 && index < Count() ? FItem[static_cast<size_t>(index)].get() : nullptr;
}

void TNaborCollStructSmtCost::Set_digcount(int digCount)
{
    FDigCount = digCount;
    for (const auto &table : FItem)
        table->set_DigCount(digCount);
}

void TNaborCollStructSmtCost::Add(std::unique_ptr<TCollStructSmtCost> table) { FItem.push_back(std::move(table)); }

void TNaborCollStructSmtCost::Clear() { FItem.clear(); }

int TNaborCollStructSmtCost::GetIndexByVidzat(TVidZatrat kind) const
{
    // Only the first table that serves a kind is found. The totals, the coefficient and the
    // look-ups ending in ByParam all go through here and ignore a later table for the same kind.
    for (int i = 0; i < Count(); ++i)
        if (FItem[static_cast<size_t>(i)]->VidZat.Contains(kind))
            return i;
    return -1;
}

TCollStructSmtCost *TNaborCollStructSmtCost::GetItemVidZatrat(TVidZatrat kind) const
{
    return GetItem(GetIndexByVidzat(kind));
}

int TNaborCollStructSmtCost::GetIndexByVidzatNum(TVidZatrat kind, int num) const
{
    const TCollStructSmtCost *table = GetItemVidZatrat(kind);
    return table ? table->GetIndexByNum(num) : -1;
}

double TNaborCollStructSmtCost::CalcGroupVal(TVidZatrat kind, TKindGroupStructSmtCost group) const
{
    const TCollStructSmtCost *table = GetItemVidZatrat(kind);
    return table ? table->CalcGroupVal(group) : 0;
}

double TNaborCollStructSmtCost::CalcGroupCalc(TVidZatrat kind, TKindGroupStructSmtCost group) const
{
    const TCollStructSmtCost *table = GetItemVidZatrat(kind);
    return table ? table->CalcGroupCalc(group) : 0;
}

double TNaborCollStructSmtCost::TotalByVidzat(TVidZatrat kind, bool calculated, bool dstuRule) const
{
    const TCollStructSmtCost *table = GetItemVidZatrat(kind);
    if (!table)
        return 0;
    // Under the rule, a head over leaves of 60 and 40 together with a profit item of 8 gives 108:
    // the head is skipped because its leaves are already counted.
    double total = 0;
    for (int i = 0; i < table->Count(); ++i) {
        const TStructSmtCost *item = table->Item(i);
        // Under the ДСТУ rule the heads are derived copies, except the
        // profit item, which heads an empty group.
        if (dstuRule && item->IsHead() && item->Guid != StructGuidProfit)
            continue;
        total += calculated ? item->GetCalculated() : item->GetValue();
    }
    return total;
}

double TNaborCollStructSmtCost::GetValByVidzat(TVidZatrat kind) const
{
    return TotalByVidzat(kind, false, IsDSTUView(FTypeDSTUView));
}

double TNaborCollStructSmtCost::GetCalcByVidzat(TVidZatrat kind) const
{
    return TotalByVidzat(kind, true, IsDSTUView(FTypeDSTUView));
}

double TNaborCollStructSmtCost::GetValByVidzatDSTU(TVidZatrat kind) const { return TotalByVidzat(kind, false, true); }

double TNaborCollStructSmtCost::GetCalcByVidzatDSTU(TVidZatrat kind) const { return TotalByVidzat(kind, true, true); }

double TNaborCollStructSmtCost::GetKoeffByVidzat(TVidZatrat kind) const
{
    const TCollStructSmtCost *table = GetItemVidZatrat(kind);
    // The user's coefficient is returned as entered, without rounding and without turning 0 into
    // 1.
    if (table && table->CheckKoefByUser)
        return table->KoefByUser;
    const double calculated = GetCalcByVidzat(kind);
    const double normative = GetValByVidzat(kind);
    // Shares of 120 recalculated and 100 normative give 1.2. With a normative total of 0 there is
    // nothing to divide by, so the recalculated percent is read as a fraction: 50 gives 0.5.
    const double k = normative != 0 ? RoundF(4, calculated / normative) : calculated / 100;
    // A 0, for instance from a missing table or before any calculation, becomes the neutral factor
    // 1.
    return k == 0 ? 1.0 : k;
}

void TNaborCollStructSmtCost::Calc(int ProjectVersion, double FSS, double ZPkoef)
{
    for (const auto &table : FItem)
        table->CalcItems(ProjectVersion, FSS, ZPkoef);
}

const TStructSmtCost *TNaborCollStructSmtCost::FindByNum(int num, TVidZatrat kind) const
{
    for (const auto &table : FItem) {
        // Unlike GetItemVidZatrat, the search goes on to further tables of the kind when the first
        // one lacks the number.
        if (kind != vzNone && !table->VidZat.Contains(kind))
            continue;
        if (const TStructSmtCost *item = table->GetItem(table->GetIndexByNum(num)))
            return item;
    }
    return nullptr;
}

int TNaborCollStructSmtCost::GetMaxNumByGroup(TKindGroupStructSmtCost group, TVidZatrat kind) const
{
    // A group without items yields -1, which makes an inclusive range that starts at 1 empty.
    int result = -1;
    for (const auto &table : FItem) {
        if (kind != vzNone && !table->VidZat.Contains(kind))
            continue;
        for (int i = 0; i < table->Count(); ++i)
            if (table->Item(i)->KindGroup == group)
                result = std::max(result, static_cast<int>(table->Item(i)->Num));
    }
    return result;
}

QString TNaborCollStructSmtCost::GetNameByNum(int num, TVidZatrat kind, int lang) const
{
    const TStructSmtCost *item = FindByNum(num, kind);
    return item ? item->Name[lang == 1 ? 1 : 0] : QString();
}

QString TNaborCollStructSmtCost::GetNumStrByNum(int num, TVidZatrat kind) const
{
    const TStructSmtCost *item = FindByNum(num, kind);
    return item ? item->NumStr : QString();
}

const TStructSmtCost *TNaborCollStructSmtCost::ItemByParam(TVidZatrat kind, int num,
                                                           TKindGroupStructSmtCost &group) const
{
    const TCollStructSmtCost *table = GetItemVidZatrat(kind);
    const TStructSmtCost *item = table ? table->GetItem(table->GetIndexByNum(num)) : nullptr;
    // The group is set even when nothing is found, so callers may pass an uninitialized variable,
    // as AddDBNRows does.
    group = item ? item->KindGroup : kgSebest;
    return item;
}

double TNaborCollStructSmtCost::GetValByParam(TVidZatrat kind, int num, TKindGroupStructSmtCost &group) const
{
    const TStructSmtCost *item = ItemByParam(kind, num, group);
    return item ? item->GetValue() : 0;
}

double TNaborCollStructSmtCost::GetCalcByParam(TVidZatrat kind, int num, TKindGroupStructSmtCost &group) const
{
    const TStructSmtCost *item = ItemByParam(kind, num, group);
    return item ? item->GetCalculated() : 0;
}

double TNaborCollStructSmtCost::GetKoefByParam(TVidZatrat kind, int num, TKindGroupStructSmtCost &group) const
{
    const TStructSmtCost *item = ItemByParam(kind, num, group);
    return item ? item->Koef : 0;
}

QString TNaborCollStructSmtCost::GetGuidByNum(int num) const
{
    QString guid;
    // The loop does not stop at a hit, so a later table overrides an earlier one.
    for (const auto &table : FItem)
        if (const TStructSmtCost *item = table->GetItem(table->GetIndexByNum(num)))
            guid = item->Guid;
    return guid;
}

void TNaborCollStructSmtCost::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    // The five texts have no tags of their own; LoadFromStream walks the same list in the same
    // order.
    for (const QString *s : {&Name[0], &Name[1], &Discr[0], &Discr[1], &DocNum})
        StrToStream(p, *s);
    w.Put(1);
    p.WriteInt32(Count());
    for (const auto &table : FItem)
        table->SaveToStream(p);
    w.Put(2);
    w.PutInt32(3, FTypeDSTU);
    w.PutInt32(4, FTypeDSTUView);
    w.End();
}

void TNaborCollStructSmtCost::LoadFromStream(TStream &stream)
{
    try {
        TMemoryStream p;
        for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
            // These are plain tests rather than a switch so that the break below leaves the
            // reading loop itself. After an empty tag 2, the types in tags 3 and 4 are not read
            // and keep their values.
            if (code == 1) {
                for (QString *s : {&Name[0], &Name[1], &Discr[0], &Discr[1], &DocNum})
                    StrFromStream(p, *s);
            } else if (code == 2) {
                // An empty table list ends the stored set.
                if (p.Size() == 0)
                    break;
                // The old tables go only when a filled tag 2 arrives; a stream without one leaves
                // them in place.
                Clear();
                const int32_t count = ReadCount(p);
                for (int32_t i = 0; i < count; ++i) {
                    auto table = std::make_unique<TCollStructSmtCost>(vzEmpty);
                    table->LoadFromStream(p);
                    Add(std::move(table));
                }
            } else if (code == 3) {
                FTypeDSTU = p.ReadInt32();
            } else if (code == 4) {
                FTypeDSTUView = p.ReadInt32();
            }
        }
    } catch (...) {
        // The tables read before the failure stay in the set, so they are brought to the current
        // grouping too before the error goes on to the caller.
        MigrateGrouping();
        throw;
    }
    MigrateGrouping();
}

void TNaborCollStructSmtCost::MigrateGrouping()
{
    // This has to come before the loop, which decides by the view type whether the profit item
    // moves.
    if (FTypeDSTUView == -1)
        FTypeDSTUView = FTypeDSTU;
    for (const auto &table : FItem) {
        if (table->Ver != 0)
            continue;
        // Older sets kept the profit among the leaves; it now heads the
        // (empty) profit group at the top level.
        if (IsDSTUView(FTypeDSTUView)) {
            if (TStructSmtCost *profit = table->GetItem(table->GetIndexByGuid(StructGuidProfit))) {
                // At the top level the profit no longer counts in the group it stood in. Its new
                // group has to be one without leaves, since it is a head from now on and
                // GroupTotal would sum that group in its place.
                profit->KindGroup = kgChildNone;
                profit->KindGroupChild = kgPribil;
            }
        }
        // The mark is set even where nothing was moved, so a table is handled once and a later
        // load of the saved set leaves it alone.
        table->Ver = 1;
    }
}

// ---------------------------------------------------------------------------
// Filling the editor

void TNaborCollStructSmtCost::LoadWindow(IStructSmtCostView &form, TVidZatrat kind, int lang)
{
    const int l = lang == 1 ? 1 : 0;
    // The source is set first because the view reads its footer from the set when the update ends.
    form.SetSource(this, kind, l);
    form.ClearRows();
    form.BeginUpdate();
    try {
        if (FTypeDSTUView >= 1 && FTypeDSTUView <= 5)
            LoadWindowDSTU(form, kind, l);
        else
            LoadWindowDBN(form, kind);
    } catch (...) {
        // BeginUpdate needs its EndUpdate on the failure path as well, or the view would stay in
        // its updating state.
        form.EndUpdate();
        throw;
    }
    form.EndUpdate();
    form.ExpandAll();
}

void TNaborCollStructSmtCost::LoadWindowDSTU(IStructSmtCostView &form, TVidZatrat kind, int lang)
{
    TCollStructSmtCost *table = GetItemVidZatrat(kind);
    if (!table)
        return;
    for (int i = 0; i < table->Count(); ++i) {
        TStructSmtCost *item = table->Item(i);
        // Items of other groups are not rows here; AddChild places them under the head of their
        // group.
        if (item->KindGroup != kgChildNone && item->KindGroup != kgPribil)
            continue;
        // An item without a name in this language is left out together with everything below it,
        // because its children are added only after its own row.
        if (item->Name[lang].isEmpty())
            continue;
        TStructSmtCostRow row;
        row.NumStr = item->NumStr;
        row.Name = item->Name[lang];
        if (item->KindGroup == kgChildNone) {
            row.Item = item;
            if (item->IsHead()) {
                row.Value = table->CalcGroupVal(item->KindGroupChild);
                row.Calculated = table->CalcGroupCalc(item->KindGroupChild);
            } else {
                // A leaf at the top level shows its own share (as a head
                // it would show the group's).
                row.Value = item->GetValue();
                row.Calculated = item->GetCalculated();
            }
        }
        // These values replace the group totals set above, which would be 0 for a profit item
        // heading an empty group. The rate is shown as a percent: Proc 0.08 is formatted as 8.
        // Other items of the profit group get a row with number and name only.
        if (item->Guid == StructGuidProfit) {
            row.Item = item;
            row.Name = item->Name[lang] + QStringLiteral(" ( ") + FormatFloat(fmtKoef0, item->Proc * 100) +
                       QStringLiteral(" %) ");
            row.Value = item->GetValue();
            row.Koef = item->Koef;
            row.Calculated = item->GetCalculated();
        }
        const int id = form.AddRow(-1, row);
        if (item->IsHead()) {
            // The set starts with the item's own group, so a head further down that leads back to
            // it cannot show the same rows again.
            TGroupSet open;
            open.set(item->KindGroup);
            AddChild(form, id, *table, kind, item->KindGroupChild, lang, open);
        }
    }
}

void TNaborCollStructSmtCost::AddChild(IStructSmtCostView &form, int parent, TCollStructSmtCost &table,
                                       TVidZatrat kind, TKindGroupStructSmtCost group, int lang, TGroupSet open)
{
    // A group already shown above this one would repeat itself forever.
    if (open.test(group))
        return;
    // `open` is passed by value, so the mark holds for this branch only and a head beside this one
    // can still show the same group.
    open.set(group);
    for (int i = 0; i < table.Count(); ++i) {
        TStructSmtCost *item = table.Item(i);
        if (item->KindGroup != group || item->Name[lang].isEmpty())
            continue;
        TStructSmtCostRow row;
        row.Item = item;
        row.NumStr = item->NumStr;
        row.Name = item->Name[lang];
        if (item->IsHead()) {
            // Filling the editor also writes to the table: a nested head takes the current totals
            // of its group, so its stored shares agree with the row shown.
            item->SetValue(CalcGroupVal(kind, item->KindGroupChild));
            item->SetCalculated(CalcGroupCalc(kind, item->KindGroupChild));
        } else if (IsStructFSSGuid(item->Guid)) {
            // For a contribution item Koef is a rate, so it goes to the rate column and the
            // coefficient column stays empty.
            row.FSS = item->Koef;
        } else {
            row.Koef = item->Koef;
        }
        row.Value = item->GetValue();
        row.Calculated = item->GetCalculated();
        const int id = form.AddRow(parent, row);
        if (item->IsHead())
            AddChild(form, id, table, kind, item->KindGroupChild, lang, open);
    }
}

void TNaborCollStructSmtCost::AddDBNRows(IStructSmtCostView &form, int parent, TVidZatrat kind, int first, int last,
                                         const QString &fssGuid)
{
    const TCollStructSmtCost *table = GetItemVidZatrat(kind);
    // The range is inclusive, and a `last` below `first` adds no rows. Numbers without a named
    // item are skipped, so gaps are allowed.
    for (int num = first; num <= last; ++num) {
        TStructSmtCostRow row;
        // The ДБН tables name their items in Russian only.
        row.Name = GetNameByNum(num, kind, 0);
        if (row.Name.isEmpty())
            continue;
        row.NumStr = GetNumStrByNum(num, kind);
        row.Item = table ? table->GetItem(GetIndexByVidzatNum(kind, num)) : nullptr;
        TKindGroupStructSmtCost group;
        row.Value = GetValByParam(kind, num, group);
        const double koef = GetKoefByParam(kind, num, group);
        // An empty fssGuid means that no row of this range has a contribution rate, and every
        // coefficient goes to the ordinary column.
        if (row.Item && !fssGuid.isEmpty() && row.Item->Guid == fssGuid)
            row.FSS = koef;
        else
            row.Koef = koef;
        row.Calculated = GetCalcByParam(kind, num, group);
        form.AddRow(parent, row);
    }
}

void TNaborCollStructSmtCost::LoadWindowDBN(IStructSmtCostView &form, TVidZatrat kind)
{
    // The layout relies on item numbers running on from group to group: cost price, profit,
    // administrative costs. With highest numbers of 12, 13 and 16 the ranges are 1 to 12, 13
    // alone, and 14 to 16.
    const int n0 = GetMaxNumByGroup(kgSebest, kind);
    TStructSmtCostRow total;
    total.Name = Tr(QStringLiteral("Всего себестоимость"));
    total.Value = CalcGroupVal(kind, kgSebest);
    total.Calculated = CalcGroupCalc(kind, kgSebest);
    // The header row is added first, as the argument of the call, and its id becomes the parent of
    // the rows in the range.
    AddDBNRows(form, form.AddRow(-1, total), kind, 1, n0, StructGuidFSSProd);

    const int n1 = GetMaxNumByGroup(kgPribil, kind);
    // The profit has no header row, so its items stand at the top level.
    AddDBNRows(form, -1, kind, n0 + 1, n1, QString());

    const int n2 = GetMaxNumByGroup(kgAdminRash, kind);
    TStructSmtCostRow admin;
    admin.Name = Tr(QStringLiteral("Административные расходы"));
    admin.Value = CalcGroupVal(kind, kgAdminRash);
    admin.Calculated = CalcGroupCalc(kind, kgAdminRash);
    AddDBNRows(form, form.AddRow(-1, admin), kind, n1 + 1, n2, StructGuidFSSAdmin);
}
