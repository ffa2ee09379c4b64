/*
 * Implements a coefficient and the ordered list that owns such coefficients. A list is grouped by
 * level in the order 0, 500, 1000, 2000: Add finds the place through PlaceByLevel, while reading
 * and copying use AddInListOrder to keep the order within the index group. Insertions end in
 * InsertAt, which points the item's Parent at the list, and Extract clears it again. Corrections
 * share the list under TypeKoef 1 and are converted to and from their own class through the common
 * interface. The archive form wraps the ordinary stored form and adds what that one leaves out.
 */
#include "UClassKoefficent.h"

#include "IBSQL.h"
#include "UClassPopravka.h"
#include "UKoeffBase.h"
#include "UPIRExceptions.h"
#include "UdmData.h"
#include "Util.h"
#include "UtilSaveStream.h"

namespace {

// Departmental price lists: coefficients bound to them keep their price
// collection when read.
const QString VedomstPos[] = {
    QStringLiteral("0АСУ"),     QStringLiteral("00Н2"),     QStringLiteral("0П90"), QStringLiteral("00В2"),
    QStringLiteral("00В3"),     QStringLiteral("00В4"),     QStringLiteral("00В5"), QStringLiteral("00В8"),
    QStringLiteral("00В9"),     QStringLiteral("0В10"),     QStringLiteral("0В11"), QStringLiteral("0В13"),
    QStringLiteral("0В14"),     QStringLiteral("0В15"),     QStringLiteral("0В18"), QStringLiteral("00В2000П"),
    QStringLiteral("00В2000К"), QStringLiteral("00В3000П"), QStringLiteral("00В3000К"), QStringLiteral("0ТК1"),
    QStringLiteral("0ТК2"),     QStringLiteral("0ТК3"),     QStringLiteral("0ТК4"), QStringLiteral("0ТК5"),
    QStringLiteral("0ТК6"),     QStringLiteral("0ТК7"),
};

QString VidZatratDumpName(TVidZatrat vz)
{
    static const QString names[] = {QStringLiteral("vzNone"),       QStringLiteral("vzProj"),
                                    QStringLiteral("vzIzisk"),      QStringLiteral("vzIziskKamer"),
                                    QStringLiteral("vzEngGeo"),     QStringLiteral("vzProjPlan"),
                                    QStringLiteral("vzEngGeoKamer")};
    // The kind may come from an unchecked stored byte, hence the bound. The names must stand in
    // the order of the enum values.
    return vz <= vzEngGeoKamer ? names[vz] : QString();
}

QString LevelDumpName(int level)
{
    switch (level) {
    case 0: return QStringLiteral("0 -  пользовательские (настраеваемый)");
    case 500: return QStringLiteral("500 - складываемые (настраиваемый)");
    case 1000: return QStringLiteral("1000 - по сборнику (служебный)");
    case 2000: return QStringLiteral("2000 - индексный (служебный)");
    default: return QString();
    }
}

// Compares the first four characters: "00В2000П" and "00В2000К" both shorten to "00В2" and count
// as one book. Two empty codes are equal as well, so callers test for blanks first.
bool SameBook(const QString &a, const QString &b) { return a.left(4) == b.left(4); }

} // namespace

// 1 leaves a product unchanged, and as value and default are equal, a new coefficient counts as
// following its parent.
TKoefficent::TKoefficent()
{
    FValue = 1;
    FDefVal = 1;
    Formula = QStringLiteral("1");
}

// Returns to the constructor's value, default and formula. ListSb, Num, FormulaInit and
// TypeCalcValue keep what they hold.
void TKoefficent::Clear()
{
    TKoefPopr::Clear();
    flKoefIsPar = false;
    FValue = 1;
    FDefVal = 1;
    Code.clear();
    for (int l = 0; l < 2; ++l) {
        Name[l].clear();
        PrnName[l].clear();
    }
    Formula = QStringLiteral("1");
    Prim.clear();
    Level = 0;
    KindKoef = 0;
    TypeKoef = 0;
    Sbornik.clear();
    CodeParent.clear();
    BaseKind = 0;
    vzK = vzNone;
}

void TKoefficent::set_FormulaI(const QString &formula)
{
    Formula = formula;
    // A blank formula is not kept: FormulaInit takes its place or, when that is empty too, the
    // default value as text. FValue and TypeCalcValue are not adjusted to it.
    if (formula.trimmed().isEmpty())
        Formula = FormulaInit.isEmpty() ? FormatFloat(fmtEasyCent, get_DefVal()) : FormulaInit;
}

// Keeps KindKoef in step with the level: 500 goes with kind 1, another level with kind 0. The item
// is not moved in its list, so a changed level does not bring it into the matching group.
void TKoefficent::set_LevelI(int level)
{
    Level = level;
    KindKoef = level == 500 ? 1 : 0;
}

void TKoefficent::set_HardFaktI(bool on)
{
    if (on) {
        KindKoef = 1;
        Level = 500;
    } else {
        KindKoef = 0;
        // Level 500 alone falls back to 0; a coefficient of level 1000 or 2000 keeps its level
        // when the flag is switched off.
        if (Level == 500)
            Level = 0;
    }
}

void TKoefficent::set_TypeCalcValue(int value)
{
    if (value >= ktcNone && value <= ktcFormula)
        TypeCalcValue = static_cast<TKoeffTypeCalc>(value);
}

// Does not set TypeKoef, vzK, Sbornik, Num or Prim, so a caller that needs them sets them itself,
// as ConvertPoprInKoef does with TypeKoef.
void TKoefficent::AssignFromInterface(const IKoefPopr &item)
{
    if (&item == this)
        return;
    AssignBaseFromInterface(item);
    KindKoef = item.get_KindKoefI();
    Level = item.get_LevelI();
    // An item without a level (a correction).
    if (Level == -1)
        Level = KindKoef == 1 ? 500 : 0;
    BaseKind = item.get_BaseKindI();
    ListSb = item.get_ListSbI();
    CodeParent = item.get_CodeParI();
}

void TKoefficent::SaveToStream(TStream &stream) const
{
    // Written into every line of an estimate: in place.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    TMemoryStream &p = w.Payload();
    // These strings and the three numbers after them form one property without separate marks, so
    // LoadFromStream must read them in exactly this order.
    for (const QString *s : {&Code, &Name[0], &Name[1], &PrnName[0], &PrnName[1], &Prim, &Formula})
        StrToStream(p, *s);
    p.WriteDouble(FValue);
    p.WriteDouble(FDefVal);
    p.WriteInt32(TypeKoef);
    w.Put(1);
    w.PutByte(2, vzK);
    w.PutInt32(3, Level);
    w.PutInt32(4, KindKoef);
    w.PutStr(5, Sbornik);
    // The text carries no length of its own; it fills a whole property, which is why the two lists
    // cannot share one.
    TextLinesToStream(p, VarList);
    w.Put(6);
    TextLinesToStream(p, VarListNames);
    w.Put(7);
    w.PutBool(8, IsCalculate);
    w.PutByte(9, TypeCalcValue);
    p.WriteInt32(BaseKind);
    p.WriteInt32(DocVer);
    w.Put(10);
    w.PutStr(11, CodeParent);
    w.PutStr(12, FormulaInit);
    w.End();
}

void TKoefficent::LoadFromStream(TStream &stream)
{
    bool haveTypeCalcValue = false;
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            for (QString *s : {&Code, &Name[0], &Name[1], &PrnName[0], &PrnName[1], &Prim, &Formula})
                StrFromStream(p, *s);
            FValue = p.ReadDouble();
            FDefVal = p.ReadDouble();
            TypeKoef = p.ReadInt32();
            break;
        case 2:
            vzK = static_cast<TVidZatrat>(p.ReadByte());
            break;
        case 3:
            Level = p.ReadInt32();
            break;
        case 4:
            KindKoef = p.ReadInt32();
            break;
        case 5:
            StrFromStream(p, Sbornik);
            break;
        case 6:
            VarList = TextLinesFromBytes(p.Bytes());
            break;
        case 7:
            VarListNames = TextLinesFromBytes(p.Bytes());
            break;
        case 8:
            IsCalculate = p.ReadBool();
            break;
        case 9:
            TypeCalcValue = static_cast<TKoeffTypeCalc>(p.ReadByte());
            // A stored ktcNone counts as missing, so the kind is then derived from the formula
            // after the loop.
            haveTypeCalcValue = TypeCalcValue != ktcNone;
            break;
        case 10:
            BaseKind = p.ReadInt32();
            DocVer = p.ReadInt32();
            break;
        case 11:
            StrFromStream(p, CodeParent);
            break;
        case 12:
            StrFromStream(p, FormulaInit);
            break;
        default:
            break;
        }
    }
    // Only departmental price lists bind a coefficient to a price collection.
    if (!Sbornik.trimmed().isEmpty() && !IsKoefVedomstPos(Sbornik))
        Sbornik.clear();
    // Waits until the loop is over, when Formula has been read: "=a*b" gives ktcFormula, "1.2"
    // gives ktcValue.
    if (!haveTypeCalcValue)
        TypeCalcValue = TypeCalcFromFormula();
}

void TKoefficent::SaveToArchiv(TStream &stream) const
{
    TPropertyWriter w(stream);
    SaveToStream(w.Payload());
    w.Put(1);
    // BaseKind and CodeParent are in the nested form as well. LoadFromArchiv meets this property
    // after that form, so the values written here prevail.
    w.Payload().WriteInt32(BaseKind);
    StrToStream(w.Payload(), CodeParent);
    w.Put(2);
    w.PutStr(3, ListSb);
    w.PutInt32(4, Num);
    w.End();
}

void TKoefficent::LoadFromArchiv(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            LoadFromStream(p);
            break;
        case 2:
            BaseKind = p.ReadInt32();
            StrFromStream(p, CodeParent);
            break;
        case 3:
            StrFromStream(p, ListSb);
            break;
        case 4:
            Num = p.ReadInt32();
            break;
        default:
            break;
        }
    }
}

bool TKoefficent::IsKoefVedomstPos(const QString &basisCode)
{
    // A prefix test, so a longer code such as "0ТК1" with further characters also counts as
    // departmental.
    for (const QString &prefix : VedomstPos)
        if (basisCode.startsWith(prefix))
            return true;
    return false;
}

// A coefficient outside a list has no one to ask and passes.
bool TKoefficent::GetCheckKoeffDCInRasc() const { return Parent ? Parent->GetCheckKoeffDCInRasc() : true; }

bool TKoefficent::CanShowLoc(int, TVidZatrat vz, const QString &sbornik) const
{
    // Without a price collection, a coefficient free of a kind of costs shows everywhere, and one
    // bound to a kind shows for that kind as long as the caller names no collection. So one of
    // vzProj fits vzProj with an empty sbornik, but not vzProj with a collection given.
    if (Sbornik.trimmed().isEmpty())
        return vzK == vzNone || (vzK == vz && sbornik.isEmpty());
    // Once bound to a collection, the coefficient needs the same book and, if it has a kind of
    // costs, the same kind too.
    return SameBook(Sbornik, sbornik) && (vzK == vzNone || vzK == vz);
}

// Unlike CanShow, ignores IsCalculate and the list's switch, so an excluded coefficient still
// appears in the grid. Owner kind 0 shows all of them.
bool TKoefficent::CanShowInGrid(int ownerKind, TVidZatrat vz, const QString &sbornik) const
{
    return CanShowLoc(ownerKind, vz, sbornik) || ownerKind == 0;
}

bool TKoefficent::CanShow(int ownerKind, TVidZatrat vz, const QString &sbornik) const
{
    return GetCheckKoeffDCInRasc() && (CanShowLoc(ownerKind, vz, sbornik) || ownerKind == 0) && IsCalculate;
}

bool TKoefficent::IsKoefIndex(TVidZatrat vz, const QString &sbornik) const
{
    // A kind of costs decides alone; the price collection counts just for a coefficient without
    // one. The test for an empty sbornik is needed because SameBook would find two empty codes
    // equal.
    if (vzK != vzNone)
        return vzK == vz;
    return !sbornik.isEmpty() && SameBook(Sbornik, sbornik);
}

// The field list restricts just value, default and formula; the other fields copied here are taken
// over whatever it says. An empty list means all three. The names are searched as substrings, so
// "defvalue" selects both the value and the default. Parent is not copied, since InsertAt sets it
// for the list that receives the item.
void TKoefficent::AssignKoef(const TKoefficent &source, const QString &fields)
{
    bool value = true, defVal = true, formula = true;
    if (!fields.isEmpty()) {
        value = fields.contains(QStringLiteral("value"), Qt::CaseInsensitive);
        defVal = fields.contains(QStringLiteral("defval"), Qt::CaseInsensitive);
        formula = fields.contains(QStringLiteral("formula"), Qt::CaseInsensitive);
        // Thrown before the first assignment, so a list without a known field leaves the
        // coefficient unchanged.
        if (!value && !defVal && !formula)
            throw EPIRExceptions(QStringLiteral("Ошибка. Нет поля для обновления!. \nTKoefficent.AssignKoef"));
    }
    if (&source == this)
        return;
    Code = source.Code;
    for (int l = 0; l < 2; ++l) {
        Name[l] = source.Name[l];
        PrnName[l] = source.PrnName[l];
    }
    Prim = source.Prim;
    TypeKoef = source.TypeKoef;
    vzK = source.vzK;
    KindKoef = source.KindKoef;
    Sbornik = source.Sbornik;
    ListSb = source.ListSb;
    Num = source.Num;
    CodeParent = source.CodeParent;
    BaseKind = source.BaseKind;
    IsCalculate = source.IsCalculate;
    flKoefIsPar = source.flKoefIsPar;
    TypeCalcValue = source.TypeCalcValue;
    // The variable lists travel with the formula, because its names get their values from them.
    if (formula) {
        Formula = source.Formula;
        VarList = source.VarList;
        VarListNames = source.VarListNames;
    }
    if (value)
        FValue = source.get_Value();
    if (defVal)
        FDefVal = source.get_DefVal();
    // A coefficient bound to a kind of costs is an index coefficient.
    Level = vzK != vzNone ? 2000 : source.Level;
}

void TKoefficent::AssignKoefPar(const TKoefficent &parent)
{
    // A coefficient bound to a kind of costs takes nothing from a parent of another kind; an
    // unbound one accepts either.
    if (vzK != vzNone && vzK != parent.vzK)
        return;
    AssignKoef(parent);
    // The default becomes the value just taken, not the parent's default, so GetAnalogParent holds
    // and later parent changes are followed.
    FDefVal = get_Value();
}

QString TKoefficent::ToString() const
{
    static const QString KindNames[] = {QStringLiteral("звичайний"), QStringLiteral("складний")};
    static const QString TypeNames[] = {QStringLiteral("коефіцієнт"), QStringLiteral("поправка")};
    const auto yesNo = [](bool b) { return b ? QStringLiteral("Так") : QStringLiteral("Ні"); };
    QStringList lines;
    lines << QStringLiteral("TKoefficent============================================================: ");
    AppendBaseDump(lines);
    lines << QStringLiteral("flKoefIsPar: ") + (flKoefIsPar ? QStringLiteral("True") : QStringLiteral("False"))
          << QStringLiteral("Відношення до розрахунків: ") +
                 (IsCalculate ? QStringLiteral("Включений") : QStringLiteral("Виключений"))
          << QString() << QStringLiteral("Свої поля:") << QStringLiteral("CodeParent: ") + CodeParent
          << QStringLiteral("Номер групи: ") + QString::number(BaseKind)
          << QStringLiteral("Номер при сортуванні: ") + QString::number(Num)
          << QStringLiteral("State: ") + QString::number(State) << QStringLiteral("Prim: ") + Prim
          << QStringLiteral("Вид коефіцієнта: ") + (KindKoef == 0 || KindKoef == 1 ? KindNames[KindKoef] : QString())
          << QStringLiteral("Тип коефіцієнта: ") + (TypeKoef == 0 || TypeKoef == 1 ? TypeNames[TypeKoef] : QString())
          << QStringLiteral("Sbornik: ") + Sbornik << QStringLiteral("ListSb: ") + ListSb
          << QStringLiteral("Коефіцієнт є в предка (не видаляти): ") + yesNo(flKoefIsPar)
          << QStringLiteral("Вид витрат: ") + VidZatratDumpName(vzK)
          << QStringLiteral("Рівень: ") + LevelDumpName(Level);
    return lines.join(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------------------

TCollKoefficent::TCollKoefficent(const QString &prefix) : CollName(prefix) {}

TCollKoefficent::~TCollKoefficent() = default;

void TCollKoefficent::Clear() { FItem.clear(); }

// Null outside the range, so the -1 of a failed search can be passed in directly, as GetKoefByGuid
// does.
TKoefficent *TCollKoefficent::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? FItem[static_cast<size_t>(index)].get() : nullptr;
}

void TCollKoefficent::Delete(int index)
{
    if (index >= 0 && index < GetCount())
        FItem.erase(FItem.begin() + index);
}

// The code is looked up in this list, but the parent is searched by Sbornik alone, whatever the
// code there. The comparison is exact, not by the first four characters.
void TCollKoefficent::DeleteWhenParentHasSbornik(const QString &guid, const TCollKoefficent *parent,
                                                 const QString &sbornik)
{
    const int index = GetInedxByGuid(guid);
    if (index < 0 || !parent)
        return;
    for (const auto &k : parent->FItem)
        if (k->Sbornik == sbornik) {
            Delete(index);
            return;
        }
}

std::unique_ptr<TKoefficent> TCollKoefficent::Extract(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    std::unique_ptr<TKoefficent> item = std::move(FItem[static_cast<size_t>(index)]);
    // The slot is already empty after the move, so erasing it does not destroy the coefficient.
    FItem.erase(FItem.begin() + index);
    // Otherwise GetCheckKoeffDCInRasc would go on asking the list the coefficient has left.
    item->Parent = nullptr;
    return item;
}

// Takes any index and clamps it to 0..count, so the returned position may differ from the
// requested one. Levels are not checked here; callers choose a place that fits the groups.
int TCollKoefficent::InsertAt(int index, std::unique_ptr<TKoefficent> item)
{
    if (FItem.size() == FItem.capacity())
        FItem.reserve(FItem.size() + static_cast<size_t>(std::max(StepArr, 1)));
    index = std::clamp(index, 0, GetCount());
    item->Parent = this;
    FItem.insert(FItem.begin() + index, std::move(item));
    return index;
}

// Goes from the highest group not above the level downwards and returns the place after the last
// item found. With levels 0, 0, 500, 1000, 2000, a new 500 goes to index 3 and a new 0 to index 2.
// A new 2000 goes to index 4, behind the 1000. With no such group present the place is 0.
int TCollKoefficent::PlaceByLevel(int level) const
{
    // Level 2000 is never examined: a new index coefficient goes in front
    // of the ones already there.
    for (int examined : {1000, 500, 0}) {
        if (examined > level)
            continue;
        const int last = GetIndexLastByLevel(examined);
        if (last >= 0)
            return last + 1;
    }
    return 0;
}

int TCollKoefficent::Add(std::unique_ptr<TKoefficent> item)
{
    // Worked out in its own statement: inside the call, the move could take effect before
    // item->Level is read.
    const int index = PlaceByLevel(item->Level);
    return InsertAt(index, std::move(item));
}

int TCollKoefficent::AddInListOrder(std::unique_ptr<TKoefficent> item)
{
    // A level of no group (damaged data) would be placed first, and the
    // next read would put the items of level 0 in front of it again: it
    // stays at the end, so that a list reads back as it was saved.
    const int level = item->Level;
    if (level != 0 && level != 500 && level != 1000 && level != 2000)
        return InsertAt(GetCount(), std::move(item));
    // The first index coefficient has no predecessor of its level and goes through Add like the
    // other levels; later ones line up behind it.
    const int lastIndex = level == 2000 ? GetIndexLastByLevel(2000) : -1;
    return lastIndex >= 0 ? InsertAt(lastIndex + 1, std::move(item)) : Add(std::move(item));
}

// Puts the item first whatever its level, so the grouping is up to the caller.
int TCollKoefficent::AddFirst(std::unique_ptr<TKoefficent> item) { return InsertAt(0, std::move(item)); }

// An existing coefficient that is null or not in this list sends the new one to the end. The level
// plays no part.
int TCollKoefficent::InsertAfter(std::unique_ptr<TKoefficent> item, const TKoefficent *existing)
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItem[static_cast<size_t>(i)].get() == existing)
            return InsertAt(i + 1, std::move(item));
    return InsertAt(GetCount(), std::move(item));
}

int TCollKoefficent::AddCopy(const TKoefficent &source)
{
    auto k = std::make_unique<TKoefficent>();
    k->AssignKoef(source);
    return Add(std::move(k));
}

int TCollKoefficent::GetIndexLastByLevel(int level) const
{
    for (int i = GetCount() - 1; i >= 0; --i)
        if (FItem[static_cast<size_t>(i)]->Level == level)
            return i;
    return -1;
}

int TCollKoefficent::GetIndexFirstByLevel(int level) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItem[static_cast<size_t>(i)]->Level == level)
            return i;
    return -1;
}

// The first match wins; insertion does not check for equal codes, so a second one stays out of
// reach until the first is gone.
int TCollKoefficent::GetInedxByGuid(const QString &guid) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItem[static_cast<size_t>(i)]->Code == guid)
            return i;
    return -1;
}

TKoefficent *TCollKoefficent::GetKoefByGuid(const QString &guid) const { return GetItem(GetInedxByGuid(guid)); }

QString TCollKoefficent::GetGuidByIndex(int index) const
{
    const TKoefficent *k = GetItem(index);
    return k ? k->Code : QString();
}

// Type 1 takes the items with TypeKoef 0, type 2 those with TypeKoef 1, and another value takes
// all. The list's kind of costs and price collection come along, while its prefix CollName stays.
void TCollKoefficent::AssignCopy(const TCollKoefficent &source, uint8_t copyType)
{
    // Copies first, so that a list may be copied from itself.
    std::vector<std::unique_ptr<TKoefficent>> copies;
    for (const auto &k : source.FItem) {
        if ((copyType == 1 && k->TypeKoef != 0) || (copyType == 2 && k->TypeKoef != 1))
            continue;
        auto c = std::make_unique<TKoefficent>();
        c->AssignKoef(*k);
        copies.push_back(std::move(c));
    }
    const TVidZatrat vz = source.vzColl;
    const QString sbornik = source.Sbornik;
    Clear();
    vzColl = vz;
    Sbornik = sbornik;
    for (auto &c : copies)
        AddInListOrder(std::move(c));
}

// Replaces the index group and leaves other levels alone; a source without level 2000 therefore
// empties the group. The copies are made before the deletion, so the source may be this very list.
void TCollKoefficent::ChangeIndexKoefs(const TCollKoefficent &source)
{
    std::vector<std::unique_ptr<TKoefficent>> copies;
    for (const auto &k : source.FItem)
        if (k->Level == 2000) {
            auto c = std::make_unique<TKoefficent>();
            c->AssignKoef(*k);
            copies.push_back(std::move(c));
        }
    for (int i = GetCount() - 1; i >= 0; --i)
        if (FItem[static_cast<size_t>(i)]->Level == 2000)
            Delete(i);
    for (auto &c : copies)
        AddInListOrder(std::move(c));
}

// Adds to whatever the target already holds.
void TCollKoefficent::GetKoefBlock(TCollKoefficent &target) const
{
    // Inserting into the list being walked would invalidate the loop's iterators.
    if (&target == this)
        return;
    for (const auto &k : FItem)
        if (k->TypeKoef == 0) {
            auto c = std::make_unique<TKoefficent>();
            c->AssignKoef(*k);
            target.AddInListOrder(std::move(c));
        }
}

std::unique_ptr<TCollKoefficent> TCollKoefficent::GetKoefBlock() const
{
    auto list = std::make_unique<TCollKoefficent>(QStringLiteral("К"));
    GetKoefBlock(*list);
    return list;
}

// Appends the corrections of this list to the target, copying through the interface because they
// change class on the way.
void TCollKoefficent::GetPoprBlock(TCollPopravka *target) const
{
    if (!target)
        return;
    for (const auto &k : FItem)
        if (k->TypeKoef == 1) {
            auto p = std::make_unique<TPopravka>();
            p->AssignFromInterface(*k);
            target->Add(std::move(p));
        }
}

std::unique_ptr<TCollPopravka> TCollKoefficent::GetPoprBlock() const
{
    auto list = std::make_unique<TCollPopravka>();
    GetPoprBlock(list.get());
    return list;
}

void TCollKoefficent::ConvertPoprInKoef(const TCollPopravka *source)
{
    if (!source)
        return;
    for (int i = 0; i < source->GetCount(); ++i) {
        auto k = std::make_unique<TKoefficent>();
        k->AssignFromInterface(*source->GetItem(i));
        // AssignFromInterface leaves TypeKoef alone, and without the 1 the item would pass for a
        // coefficient in GetKoefBlock and be missed by GetPoprBlock.
        k->TypeKoef = 1;
        Add(std::move(k));
    }
}

void TCollKoefficent::SaveToStream(TStream &stream) const
{
    stream.WriteInt32(GetCount());
    for (const auto &k : FItem) {
        // An inherited coefficient still at its default gets 0, any other 1: with default 1.2, an
        // inherited value of 1.2 stores 0 and one of 1.5 stores 1.
        stream.WriteByte(k->flKoefIsPar && k->GetAnalogParent() ? 0 : 1);
        k->SaveToStream(stream);
    }
}

void TCollKoefficent::LoadFromStream(TStream &stream)
{
    Clear();
    // An empty stream is an empty list, not an error; reading the count would need data.
    if (stream.Remaining() == 0)
        return;
    // Row kinds are confirmed on a statement of our own, made on first need.
    std::unique_ptr<TIBSQL> query;
    const bool haveDatabase = dmData && dmData->DB.Connected();
    const int32_t count = stream.ReadInt32();
    for (int32_t i = 0; i < count; ++i) {
        // The value is not used, but the byte must be consumed, or the coefficient after it would
        // be read from the wrong position.
        stream.ReadByte();
        auto k = std::make_unique<TKoefficent>();
        k->LoadFromStream(stream);
        // DocVer 0 marks a coefficient whose BaseKind has not been confirmed yet. Without a
        // connection it stays 0, so a later load can still do the lookup.
        if (k->DocVer == 0 && haveDatabase) {
            if (!query)
                query = dmData->IBSQL_dbNdiCreate();
            // Just the missing row is tolerated. Another exception leaves the method, and the list
            // then holds the coefficients read before it.
            try {
                std::unique_ptr<TKoefficent> row;
                if (LoadKoeffFromBase(*query, k->Code, row))
                    k->BaseKind = row->BaseKind;
            } catch (const EKoeffNotExistInDB &) {
                // A coefficient that is not in the table keeps its kind.
            }
            // Set even when no row was found, so once the list is saved again the table is not
            // asked a second time.
            k->DocVer = 1;
        }
        // The stored order of the index group is kept: Add would put each
        // index coefficient in front of those read before it.
        AddInListOrder(std::move(k));
    }
}
