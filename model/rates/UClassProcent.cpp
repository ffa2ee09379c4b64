/*
 * Splits the price of a work among kinds of work by percentage, and turns percentages into amounts
 * and back. The data is a tree: a TProcentRasc owns a list of sub-kinds, and that list points back
 * to it through Parent. A change of stage runs down the tree, while Get_Value and CalcItems bring
 * totals up from the leaves. KoefToProc sets the coefficients that CalcItemsSums then applies when
 * it makes amounts; CalcItemsProc goes from amounts to percentages. AddColl merges lists by
 * amount, and copies pass through streams, which carry only part of the fields.
 */
#include "UClassProcent.h"

#include "Calculator.h"
#include "ClassCalculatorU.h"
#include "IBSQL.h"
#include "UClassKoefProc.h"
#include "URatesContext.h"
#include "UStreamAssign.h"
#include "Util.h"
#include "UtilSaveStream.h"
#include "Win1251.h"

#include <algorithm>

namespace {
// Every list or item record takes at least its end mark.
constexpr int64_t MinRecordBytes = 2;

const QString VarProcSum = QStringLiteral("ВР_ПРОЦ_СУМ");
const QString VarProc100 = QStringLiteral("ВР_ПРОЦ_100");
} // namespace

// ---------------------------------------------------------------------------
// TProcentRasc

TProcentRasc::TProcentRasc() : items(std::make_unique<TCollProcentRasc>()) { items->Parent = this; }

TProcentRasc::~TProcentRasc() = default;

void TProcentRasc::Clear()
{
    FIsNew = false;
    FIsDel = false;
    FStadProekt = 0;
    std::fill(std::begin(FValue), std::end(FValue), 0.0);
    FSummaStatic = 0;
    FEnterSum = 0;
    FKoefVal = 1.0;
    FIsEnable = true;
    // -1 marks an item of no kind: HaveEnableItems passes over it and AddVidElse gathers amounts
    // in it.
    ID = -1;
    Ispol.clear();
    Prim.clear();
    KoefValSt = QStringLiteral("1");
    KoefFormula = QStringLiteral("1");
    FInversProcCalc = false;
    items->Clear();
}

int TProcentRasc::ConvertIndexToStad(int stage) const
{
    // 0, 1 and 2 map to themselves, so a slot number handed on as a stage gives the same slot
    // again.
    switch (stage) {
    case 1:
        return 1;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 10:
        return 2;
    default:
        return 0;
    }
}

void TProcentRasc::Set_Value(int stage, double value) { FValue[Slot(stage)] = value; }

// Sub-kinds win over the item's own number: 30 and 20 below give 50 even if the item holds 40. A
// total that is 0 at 5 decimals counts as not filled in, and 40 is returned.
double TProcentRasc::SubKindsTotalOr(int slot, double own) const
{
    if (items->GetCount() > 0) {
        const double total = items->CalcItems(slot);
        if (RoundF(5, total) != 0)
            return total;
    }
    return own;
}

double TProcentRasc::Get_Value(int stage) const { return SubKindsTotalOr(Slot(stage), FValue[Slot(stage)]); }

void TProcentRasc::Set_ValueSum(int stage, double value) { FValueSum[Slot(stage)] = value; }

double TProcentRasc::Get_ValueSum(int stage) const { return SubKindsTotalOr(Slot(stage), FValueSum[Slot(stage)]); }

void TProcentRasc::Set_ValueSt(int stage, const QString &text) { FValueSt[Slot(stage)] = text; }

QString TProcentRasc::Get_ValueSt(int stage) const { return FValueSt[Slot(stage)]; }

// Uses the item's own stored percentage, not the total of the sub-kinds that Get_Value prefers.
double TProcentRasc::get_ResultP(int stage) const { return FKoefVal * FValue[Slot(stage)]; }

double TProcentRasc::get_ResultEnterSum() const { return RoundF(3, FKoefVal * FEnterSum); }

double TProcentRasc::GetSumma(int stage, double rateSum) const { return RoundF(3, get_ResultP(stage) / 100.0 * rateSum); }

// At 25 percent, factor 1.2 and a rate sum of 2000 the amount is 600. With FInversProcCalc the
// percentage is then taken back from the amount and becomes 30, so it now contains the factor;
// AddColl gives such items factor 1, with which a repeated call does not apply it again.
void TProcentRasc::CalcVid(int stage, double rateSum)
{
    FSummaStatic = GetSumma(stage, rateSum);
    if (FInversProcCalc)
        FValue[Slot(stage)] = rateSum != 0 ? RoundF(3, FSummaStatic / rateSum * 100.0) : 0.0;
}

void TProcentRasc::set_StadProekt(int stage)
{
    FStadProekt = stage;
    items->set_StadProekt(stage);
}

void TProcentRasc::set_IsEnable(bool value)
{
    FIsEnable = value;
    for (int i = 0; i < items->GetCount(); ++i)
        items->GetItem(i)->set_IsEnable(value);
}

// Marks the item and its direct sub-kinds only, unlike set_IsEnable, which goes down the whole
// branch.
void TProcentRasc::Set_IsNew(bool value)
{
    FIsNew = value;
    for (int i = 0; i < items->GetCount(); ++i)
        items->GetItem(i)->FIsNew = value;
}

void TProcentRasc::Set_Isdel(bool value)
{
    FIsDel = value;
    for (int i = 0; i < items->GetCount(); ++i)
        items->GetItem(i)->FIsDel = value;
}

int TProcentRasc::GetItemCount() const { return items ? items->GetCount() : 0; }

// The name is looked up by ID in the shared directory at each call; an unknown ID or a language
// other than 0 and 1 gives an empty text.
QString TProcentRasc::GetNameValue(int lang) const
{
    const TProcentName *name = RatesContext().VidRabName.Find(QString::number(ID));
    if (!name)
        return QString();
    if (lang == 0)
        return name->NameRU;
    if (lang == 1)
        return name->NameUa;
    return QString();
}

void TProcentRasc::AssignFrom(const TProcentRasc &source) { AssignThroughStream(*this, source); }

// FIsNew, FIsDel, FInversProcCalc and FValueSum are not written. LoadFromStream leaves the first
// three false, so whoever needs them after a copy sets them again, as AddColl does.
void TProcentRasc::SaveToStream(TStream &stream) const
{
    // Written into every line of an estimate: in place.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    TMemoryStream &p = w.Payload();
    p.WriteInt32(ID);
    p.WriteBool(FIsEnable);
    p.WriteInt32(FStadProekt);
    for (int slot = 0; slot < 3; ++slot)
        p.WriteDouble(FValue[slot]);
    w.Put(1);
    items->SaveToStream(p);
    w.Put(2);
    w.PutStr(3, Ispol);
    for (int slot = 0; slot < 3; ++slot)
        StrToStream(p, FValueSt[slot]);
    w.Put(4);
    w.PutStr(5, Prim);
    p.WriteDouble(FKoefVal);
    StrToStream(p, KoefFormula);
    w.Put(6);
    w.PutDouble(7, FSummaStatic);
    w.PutDouble(8, FEnterSum);
    w.PutInt32(9, ParentID);
    w.End();
}

void TProcentRasc::LoadFromStream(TStream &stream)
{
    // Back to the defaults first: a record without tag 6 leaves the coefficient at 1, one without
    // tags 7 and 8 the sums at 0.
    Clear();
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            ID = p.ReadInt32();
            FIsEnable = p.ReadBool();
            FStadProekt = p.ReadInt32();
            for (int slot = 0; slot < 3; ++slot)
                FValue[slot] = p.ReadDouble();
            break;
        case 2:
            items->LoadFromStream(p);
            break;
        case 3:
            Ispol = StrFromStream(p);
            break;
        case 4:
            for (int slot = 0; slot < 3; ++slot)
                FValueSt[slot] = StrFromStream(p);
            break;
        case 5:
            Prim = StrFromStream(p);
            break;
        case 6:
            FKoefVal = p.ReadDouble();
            KoefFormula = StrFromStream(p);
            break;
        case 7:
            FSummaStatic = p.ReadDouble();
            break;
        case 8:
            FEnterSum = p.ReadDouble();
            break;
        case 9:
            ParentID = p.ReadInt32();
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// TCollProcentRasc

TCollProcentRasc::TCollProcentRasc() = default;

TCollProcentRasc::~TCollProcentRasc() = default;

// Parent, IdSmeta and FStadProekt stay, so a list emptied before a load keeps its place in the
// tree.
void TCollProcentRasc::Clear()
{
    Name.clear();
    Obosnov.clear();
    FItem.clear();
}

TProcentRasc *TCollProcentRasc::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? FItem[size_t(index)].get() : nullptr;
}

// Takes ownership and links the item up to this list, a link GetParentCollOfObject depends on. The
// item's stage is not changed to the list's.
int TCollProcentRasc::Add(std::unique_ptr<TProcentRasc> item)
{
    item->Parent = this;
    FItem.push_back(std::move(item));
    return HighIndex();
}

void TCollProcentRasc::Delete(int index)
{
    if (index >= 0 && index < GetCount())
        FItem.erase(FItem.begin() + index);
}

void TCollProcentRasc::set_StadProekt(int stage)
{
    FStadProekt = stage;
    for (auto &item : FItem)
        item->set_StadProekt(stage);
}

int TCollProcentRasc::IndexOfID(int id) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItem[size_t(i)]->ID == id)
            return i;
    return -1;
}

int TCollProcentRasc::GetIndexByItem(const TProcentRasc *item) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItem[size_t(i)].get() == item)
            return i;
    return -1;
}

bool TCollProcentRasc::SwapItems(const TProcentRasc *a, const TProcentRasc *b)
{
    const int i = GetIndexByItem(a);
    const int j = GetIndexByItem(b);
    if (i < 0 || j < 0)
        return false;
    std::swap(FItem[size_t(i)], FItem[size_t(j)]);
    return true;
}

bool TCollProcentRasc::HaveEnableItems() const
{
    return std::any_of(FItem.begin(), FItem.end(), [](const auto &item) { return item->ID != -1 && item->FIsEnable; });
}

void TCollProcentRasc::AssignFrom(const TCollProcentRasc &source)
{
    // The source may be a level of this very tree, gone once it is read.
    const int stage = source.FStadProekt;
    AssignThroughStream(*this, source);
    // The list's own record has no stage in it, so it is set here, for the levels below too.
    set_StadProekt(stage);
}

// Searches the branch below an entry before the entry itself, and returns right after the erase,
// which shifts the indexes. The whole branch under the item is freed, and the pointer passed in is
// no longer valid.
bool TCollProcentRasc::DeleteObject(const TProcentRasc *item)
{
    for (int i = 0; i < GetCount(); ++i) {
        if (FItem[size_t(i)]->items->DeleteObject(item))
            return true;
        if (FItem[size_t(i)].get() == item) {
            Delete(i);
            return true;
        }
    }
    return false;
}

namespace {
// The list of the tree that holds the item itself.
TCollProcentRasc *HolderOf(TCollProcentRasc &list, const TProcentRasc *item)
{
    if (list.GetIndexByItem(item) >= 0)
        return &list;
    for (int i = 0; i < list.GetCount(); ++i)
        if (TCollProcentRasc *found = HolderOf(*list.GetItem(i)->items, item))
            return found;
    return nullptr;
}
} // namespace

// Gives the list one level above the one that holds the item. For C under B under A the holder is
// B's list, and the answer is the list that contains B. For an item in a list without a Parent the
// result is false and list is null.
bool TCollProcentRasc::GetParentCollOfObject(const TProcentRasc *item, TCollProcentRasc *&list)
{
    list = nullptr;
    const TCollProcentRasc *holder = HolderOf(*this, item);
    if (!holder || !holder->Parent || !holder->Parent->Parent)
        return false;
    list = holder->Parent->Parent;
    return true;
}

// Collects the Russian names of the kinds above the item, each followed by a backslash: for C
// under B under A the path is "A\B\", without C. Names are only put in front, so the caller starts
// with an empty path.
bool TCollProcentRasc::GetPathToItem(const TProcentRasc *item, QString &path) const
{
    for (const auto &own : FItem) {
        if (own.get() == item)
            return true;
        if (own->items->GetPathToItem(item, path)) {
            path = own->GetNameValue(0) + QStringLiteral("\\") + path;
            return true;
        }
    }
    return false;
}

// The sort is stable, so equal names keep their order; the lists of sub-kinds are not sorted.
void TCollProcentRasc::SortByName(int lang)
{
    std::stable_sort(FItem.begin(), FItem.end(), [lang](const auto &a, const auto &b) {
        return CompareWin1251(a->GetNameValue(lang), b->GetNameValue(lang)) < 0;
    });
}

void TCollProcentRasc::SortByVal()
{
    if (FStadProekt < 0)
        return;
    const int stage = FStadProekt;
    // Largest first. Get_Value counts sub-kinds, so a kind is placed by the total of its branch.
    std::stable_sort(FItem.begin(), FItem.end(),
                     [stage](const auto &a, const auto &b) { return a->Get_Value(stage) > b->Get_Value(stage); });
}

// Takes the first kind of this level whose Russian name contains the fragment in either letter
// case. None gives -2, since -1 can be the ID of an item.
int TCollProcentRasc::GetIdsmeta() const
{
    for (const auto &item : FItem)
        if (UpperWin1251(item->GetNameValue(0)).contains(QStringLiteral("СМЕТ")))
            return item->ID;
    return -2;
}

namespace {
// Over the enabled items of the tree: the leaf value of a leaf, the sum of
// its sub-kinds for a kind; unrounded.
double SumOfLeaves(const TCollProcentRasc &list, int stage, double (TProcentRasc::*leaf)(int) const)
{
    double total = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        const TProcentRasc *item = list.GetItem(i);
        // A disabled kind takes its whole branch out. A leaf of 40 and a kind with sub-kinds of 30
        // (enabled) and 20 (disabled) make 70; the kind's own number is not looked at.
        if (item->FIsEnable)
            total += item->items->GetCount() > 0 ? SumOfLeaves(*item->items, stage, leaf) : (item->*leaf)(stage);
    }
    return total;
}
} // namespace

// Get_Value calls CalcItems in turn, but here it is asked of leaves only, which return their own
// number, so the recursion ends.
double TCollProcentRasc::CalcItems(int stage) const { return SumOfLeaves(*this, stage, &TProcentRasc::Get_Value); }

// Only the coefficients of the leaves count; one set on a kind that has sub-kinds takes no part.
double TCollProcentRasc::CalcItemsResult(int stage) const
{
    return SumOfLeaves(*this, stage, &TProcentRasc::get_ResultP);
}

double TCollProcentRasc::get_SumProcent() const
{
    if (FStadProekt < 0 || (FStadProekt > 7 && FStadProekt != 10))
        return 0;
    // Rounding after each addition keeps binary residue out, so that get_ClassChange can compare
    // with exactly 100: 33.333, 33.333 and 33.334 pass.
    double total = 0;
    for (const auto &item : FItem)
        if (item->FIsEnable)
            total = RoundF(3, total + item->get_ResultP(FStadProekt));
    return total;
}

double TCollProcentRasc::get_SumStatic() const
{
    // Adds the amounts as stored; after a change of a percentage or coefficient CalcItemsSums has
    // to run first.
    double total = 0;
    for (const auto &item : FItem)
        if (item->FIsEnable)
            total += item->FSummaStatic;
    return total;
}

double TCollProcentRasc::get_SumEnter() const
{
    double total = 0;
    for (const auto &item : FItem)
        if (item->FIsEnable)
            total = RoundF(3, total + item->get_ResultEnterSum());
    return total;
}

// One disabled kind is enough for true. Otherwise the sum decides: 99.999 is a change, 100 is not,
// and 0 counts as nothing entered.
bool TCollProcentRasc::get_ClassChange() const
{
    if (std::any_of(FItem.begin(), FItem.end(), [](const auto &item) { return !item->FIsEnable; }))
        return true;
    if (FItem.empty())
        return false;
    const double sum = get_SumProcent();
    return sum != 100.0 && sum != 0.0;
}

// Three kinds of 33.333 percent of 100 make 99.999 together; with an expected total of 100 the
// missing 0.001 goes to the first, since only a strictly larger amount replaces the largest. Its
// percentage is not changed with it.
void TCollProcentRasc::CalcItemsSums(int stage, double expectedTotal, double rateSum)
{
    double total = 0;
    TProcentRasc *largest = nullptr;
    double largestShare = 0;
    for (auto &item : FItem) {
        if (!item->FIsEnable)
            continue;
        item->CalcVid(stage, rateSum);
        total += item->FSummaStatic;
        if (item->FSummaStatic > largestShare) {
            largestShare = item->FSummaStatic;
            largest = item.get();
        }
    }
    // An expected total of 0 asks for no compensation.
    if (expectedTotal == 0)
        return;
    if (expectedTotal != total && !FItem.empty() && total != 0 && largest)
        largest->FSummaStatic += expectedTotal - total;
}

namespace {
// Percentages from a money amount of every enabled top item (its share or
// its entered sum); the kind with the largest amount takes the difference to
// 100, rounded to 3 decimals when `roundCompensation`.
void ProcFromAmounts(const std::vector<TProcentRasc *> &enabled, int stage, bool compensate, double rateSum,
                     double TProcentRasc::*amount, bool roundCompensation)
{
    double total = 0;
    TProcentRasc *largest = nullptr;
    double largestAmount = 0;
    for (TProcentRasc *item : enabled) {
        const double a = item->*amount;
        if (a > largestAmount) {
            largestAmount = a;
            largest = item;
        }
        // 600 of 2000 becomes 30 percent; a rate sum of 0 gives 0 instead of a division by zero.
        item->Set_Value(stage, rateSum != 0 ? RoundF(3, a / rateSum * 100.0) : 0.0);
        total += item->Get_Value(stage);
    }
    // Amounts of 1, 1 and 1 out of 3 give 99.999, and the first kind is raised to 33.334. A total
    // of 0 means there were no amounts, and nothing is made up to 100.
    if (compensate && total != 100.0 && total != 0 && !enabled.empty() && largest) {
        const double value = largest->Get_Value(stage) + (100.0 - total);
        largest->Set_Value(stage, roundCompensation ? RoundF(3, value) : value);
    }
}
} // namespace

// The reverse of CalcItemsSums: percentages follow the stored amounts, which stay as they are.
// Disabled kinds keep their percentage and are not counted.
void TCollProcentRasc::CalcItemsProc(int stage, bool compensate, double rateSum)
{
    std::vector<TProcentRasc *> enabled;
    for (auto &item : FItem)
        if (item->FIsEnable)
            enabled.push_back(item.get());
    if (FItem.empty())
        return;
    ProcFromAmounts(enabled, stage, compensate, rateSum, &TProcentRasc::FSummaStatic, false);
}

// Works from FEnterSum without its coefficient. The compensated percentage is rounded again here,
// which drops the binary residue of the subtraction.
void TCollProcentRasc::CalcItemsProcByEnterSum(int stage, bool compensate, double rateSum)
{
    std::vector<TProcentRasc *> enabled;
    for (auto &item : FItem)
        if (item->FIsEnable)
            enabled.push_back(item.get());
    if (FItem.empty())
        return;
    ProcFromAmounts(enabled, stage, compensate, rateSum, &TProcentRasc::FEnterSum, true);
}

void TCollProcentRasc::AddVidElse(double amount)
{
    const int index = IndexOfID(-1);
    if (index >= 0) {
        GetItem(index)->FSummaStatic += amount;
        return;
    }
    auto item = std::make_unique<TProcentRasc>();
    item->ID = -1;
    item->set_StadProekt(FStadProekt);
    // Only a starting value: CalcItemsProc works the percentage out from the amount.
    item->Set_Value(FStadProekt, 100.0);
    item->FSummaStatic = amount;
    item->FIsEnable = true;
    item->FInversProcCalc = true;
    Add(std::move(item));
}

// Kinds meet by ID and their amounts add up: 100 and 50 for one ID give 150. The percentages do
// not follow, so CalcItemsProc has to run before CalcItemsSums, which would overwrite the amounts
// from the percentages. The default sum counts for an empty list, not for one whose kinds are all
// disabled.
void TCollProcentRasc::AddColl(const TCollProcentRasc &other, double defaultSum)
{
    if (other.GetCount() == 0) {
        AddVidElse(defaultSum);
        return;
    }
    for (const auto &source : other.FItem) {
        if (!source->FIsEnable)
            continue;
        const int index = IndexOfID(source->ID);
        if (index >= 0) {
            GetItem(index)->FSummaStatic += source->FSummaStatic;
            continue;
        }
        auto copy = std::make_unique<TProcentRasc>();
        copy->AssignFrom(*source);
        // These settings must follow AssignFrom, which clears FInversProcCalc and brings the
        // source's coefficient. The factor becomes 1 because the copied amount already contains
        // it.
        copy->FIsEnable = true;
        copy->FInversProcCalc = true;
        copy->SetKoefVal(1.0);
        Add(std::move(copy));
    }
}

// Null leaves the coefficients as they are, while an empty set of lists resets them to 1.
void TCollProcentRasc::KoefToProc(const TCollKoefProc *lists)
{
    if (!lists)
        return;
    if (lists->GetCount() == 0) {
        // No kind has coefficients of its own: every coefficient is 1.
        for (auto &item : FItem) {
            if (item->items->GetCount() > 0)
                item->items->KoefToProc(lists);
            item->SetKoefVal(1.0);
        }
        return;
    }
    Parametr table;
    // Both variables stand at 1 until the loop meets the kind IdSmeta, so the order of the items
    // matters: kinds before it are calculated with 1. Each level of the tree has its own table.
    table.add(VarProcSum, false, 1);
    table.add(VarProc100, false, 1);
    for (auto &item : FItem) {
        // With 10 percent here and 90 in all, the variables become 80 (the other kinds) and 90
        // (the rest to 100).
        if (item->ID == IdSmeta) {
            const double own = item->Get_Value(FStadProekt);
            table.add(VarProcSum, false, CalcItems(FStadProekt) - own);
            table.add(VarProc100, false, 100.0 - own);
        }
        if (item->items->GetCount() > 0)
            item->items->KoefToProc(lists);
        if (TKoefProc *kind = lists->ItemOfProc(item->ID)) {
            TCollKoefficent &koef = kind->Koef;
            // The variables have to reach the coefficients before these are multiplied.
            koef.UpdateVar(table);
            item->SetKoefVal(koef.GetMultAllKoeff(vzNone, true, 1.0, false));
        } else {
            item->SetKoefVal(1.0);
        }
    }
}

// Compares Russian names only and reads the ID from the directory's key; toInt gives 0 for a key
// that is no number.
int TCollProcentRasc::FindProcent(const QString &text)
{
    const QString sought = text.trimmed();
    const TNamedObjects<TProcentName> &names = RatesContext().VidRabName;
    for (int i = 0; i < names.Count(); ++i)
        if (IsSameVarName(names.Objects(i)->NameRU.trimmed(), sought))
            return names.Strings(i).toInt();
    return -1;
}

int TCollProcentRasc::FindMaxIdProcent(TIBSQL &query)
{
    query.Close();
    // An aggregate without grouping returns one row even for an empty table, so the field is read
    // without a test for rows.
    query.SetSQL(QStringLiteral("select max(id) as m from vidrab"));
    query.ExecQuery();
    const int result = query.FieldByName(QStringLiteral("M")).AsInteger();
    query.Close();
    return result;
}

void TCollProcentRasc::SaveToStream(TStream &stream) const
{
    // Written into every line of an estimate: in place.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    w.PutStr(1, Name);
    w.Payload().WriteInt32(GetCount());
    for (const auto &item : FItem)
        item->SaveToStream(w.Payload());
    w.Put(2);
    w.PutInt32(3, IdSmeta);
    w.PutStr(4, Obosnov);
    w.End();
}

void TCollProcentRasc::LoadFromStream(TStream &stream)
{
    Clear();
    // A stream with nothing left is a valid empty list, so no tag is read from it.
    if (stream.Remaining() <= 0)
        return;
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            Name = StrFromStream(p);
            break;
        case 2: {
            const int32_t count = ReadListCount(p, MinRecordBytes);
            for (int32_t i = 0; i < count; ++i) {
                auto item = std::make_unique<TProcentRasc>();
                item->LoadFromStream(p);
                Add(std::move(item));
            }
            break;
        }
        case 3:
            IdSmeta = p.ReadInt32();
            break;
        case 4:
            Obosnov = StrFromStream(p);
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// TCollProcents

TCollProcentRasc *TCollProcents::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? FItem[size_t(index)].get() : nullptr;
}

void TCollProcents::Delete(int index)
{
    if (index >= 0 && index < GetCount())
        FItem.erase(FItem.begin() + index);
}

// Stores a copy of its own. The returned pointer belongs to this collection and stays valid while
// the vector grows, until that list is deleted or the collection emptied.
TCollProcentRasc *TCollProcents::Add(const TCollProcentRasc &list)
{
    FItem.push_back(CopyThroughStream(list));
    return FItem.back().get();
}

void TCollProcents::AssignFrom(const TCollProcents &source) { AssignThroughStream(*this, source); }

void TCollProcents::SaveToStream(TStream &stream) const
{
    // No tags here: a bare count, then the lists one after another, as LoadFromStream expects
    // them.
    stream.WriteInt32(GetCount());
    for (const auto &list : FItem)
        list->SaveToStream(stream);
}

void TCollProcents::LoadFromStream(TStream &stream)
{
    Clear();
    if (stream.Remaining() <= 0)
        return;
    const int32_t count = ReadListCount(stream, MinRecordBytes);
    for (int32_t i = 0; i < count; ++i) {
        auto list = std::make_unique<TCollProcentRasc>();
        list->LoadFromStream(stream);
        FItem.push_back(std::move(list));
    }
}
