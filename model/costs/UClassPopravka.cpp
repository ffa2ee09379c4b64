/*
 * Saves, loads, copies and looks up rate corrections, one at a time or as an ordered list that
 * owns them. The tagged record written by TPopravka::SaveToStream is the common core: copying,
 * archives, the normative base and whole lists all pass through it, so a field absent from it is
 * lost on those paths unless it is carried separately, as archives do with the ranges. Loading
 * overwrites fields instead of starting from a cleared object. The list finds corrections by code,
 * and a parent list can push its corrections into it.
 */
#include "UClassPopravka.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UPIRExceptions.h"
#include "Util.h"
#include "Util3.h"
#include "UtilSaveStream.h"

namespace {

// Global kind of each kind of calculation; kinds not listed answer 0.
int GlobalKindOf(uint8_t typeCalc)
{
    // Kinds 8, 10 and 14 fold into 8 because the list evaluates them together as one group, while
    // 12 and 13 get the separate numbers 6 and 7. The default also takes in 0, 1, 2, 11, 20 and
    // 255, so an answer of 0 does not identify a single kind.
    switch (typeCalc) {
    case 3:
    case 4:
    case 5:
    case 9:
    case 15:
        return typeCalc;
    case 8:
    case 10:
    case 14:
        return 8;
    case 12:
        return 6;
    case 13:
        return 7;
    default:
        return 0;
    }
}

QString TypeCalcDescription(uint8_t typeCalc)
{
    switch (typeCalc) {
    case 0: return QStringLiteral("0 - обычный коэф (умнажаемый)");
    case 1: return QStringLiteral("1 - коэф вычитаемый из стоимости расценки (k = 1 - k)");
    case 2: return QStringLiteral("2 - накапливаемый (складываемый) задается кол-во раз применения данной поправки");
    case 3: return QStringLiteral("3 - значение прибавляется к параметру А в расценке");
    case 4: return QStringLiteral("4 - Усложняющий фактор");
    case 5: return QStringLiteral("5 - для обследова``ния (0,85) умножается на дополнительный объем");
    case 8: return QStringLiteral("8 - коэффициенты этого типа складываются между собой, а потом умножаются на все остальные");
    case 9: return QStringLiteral("9 - коэффициент к объему (для СОУ)");
    case 10: return QStringLiteral("10 - коэффицинты в виде процентов, составные части расценок (как доп процентовка)");
    case 11: return QStringLiteral("11 - Поправка для типовых или последующих объектов ( для В=0: (А*1)+ (А*(к-1)*П) )");
    case 12: return QStringLiteral("12 - Поправка прибавляется к В (А+(В+К)*Х)");
    case 13: return QStringLiteral("13- Поправка умнажается на В (А+В*К*Х)");
    case 20: return QStringLiteral("20 - к видам работ  - не используется");
    case 255: return QStringLiteral("255 - подтип - присутствует формула");
    // Kinds without a text, such as 14 and 15, leave the type line of the dump with its label
    // alone.
    default: return QString();
    }
}

} // namespace

TPopravka::TPopravka() { TypeCalcValue = ktcNone; }

void TPopravka::Clear()
{
    // The base goes first so that the assignments below have the last word on any inherited field.
    TKoefPopr::Clear();
    TypeCalcValue = ktcValue;
    Code.clear();
    Obosnov1.clear();
    Obosnov2.clear();
    for (int l = 0; l < 2; ++l) {
        Name[l].clear();
        PrnName[l].clear();
    }
    Formula.clear();
    FValue = 0;
    FDefVal = 0;
    MaxIncr = 0;
    TypeCalc = 0;
    PoprToProc = false;
    ProcArr.clear();
}

void TPopravka::AssignFrom(const TPopravka &source)
{
    TMemoryStream s;
    source.SaveToStream(s);
    // Writing leaves the position at the end of the buffer, so without the rewind the load would
    // find no properties.
    s.Rewind();
    LoadFromStream(s);
}

void TPopravka::AssignFromInterface(const IKoefPopr &item)
{
    AssignBaseFromInterface(item);
    // A complicating factor is forced to kind 4; for any other item the kind already held here
    // stays as it was.
    if (item.get_HardFaktI())
        TypeCalc = 4;
}

// Text and numbers gathered in the payload are filed under a number by the next Put, and the
// reader picks them up by that number. Property 1 is a fixed sequence without inner tags, so its
// order and types must match case 1 of LoadFromStream exactly. A new field belongs in a property
// with a new number, which readers that don't know it skip.
void TPopravka::SaveToStream(TStream &stream) const
{
    // Written into every line of an estimate: in place.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    TMemoryStream &p = w.Payload();
    StrToStream(p, Code);
    StrToStream(p, Name[0]);
    StrToStream(p, Name[1]);
    StrToStream(p, PrnName[0]);
    StrToStream(p, PrnName[1]);
    StrToStream(p, Formula);
    p.WriteDouble(FValue);
    p.WriteByte(TypeCalc);
    p.WriteInt32(CountUse);
    p.WriteDouble(MaxIncr);
    w.Put(1);
    w.PutDouble(2, FDefVal);
    TextLinesToStream(p, VarList);
    w.Put(3);
    TextLinesToStream(p, VarListNames);
    w.Put(4);
    w.PutBool(5, IsCalculate);
    w.PutBool(6, PoprToProc);
    TextLinesToStream(p, ProcArr);
    w.Put(7);
    w.PutByte(8, TypeCalcValue);
    // Ends the record. The reader stops at this end mark, which is what lets a list store its
    // records back to back without lengths.
    w.End();
}

void TPopravka::LoadFromStream(TStream &stream)
{
    // -1 marks "no default read yet" and is resolved after the loop: a record with value 1.15 and
    // no property 2 ends with default 1.15. A stored default of -1 is treated the same way.
    FDefVal = -1;
    bool haveTypeCalcValue = false;
    TMemoryStream p;
    // Properties may come in any order or be absent. An absent one leaves its field at the value
    // held before the load, except the default and TypeCalcValue, which are worked out below.
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            StrFromStream(p, Code);
            StrFromStream(p, Name[0]);
            StrFromStream(p, Name[1]);
            StrFromStream(p, PrnName[0]);
            StrFromStream(p, PrnName[1]);
            StrFromStream(p, Formula);
            FValue = p.ReadDouble();
            TypeCalc = p.ReadByte();
            CountUse = p.ReadInt32();
            MaxIncr = p.ReadDouble();
            break;
        case 2:
            FDefVal = p.ReadDouble();
            break;
        case 3:
            VarList = TextLinesFromBytes(p.Bytes());
            break;
        case 4:
            VarListNames = TextLinesFromBytes(p.Bytes());
            break;
        case 5:
            IsCalculate = p.ReadBool();
            break;
        case 6:
            PoprToProc = p.ReadBool();
            break;
        case 7:
            ProcArr = TextLinesFromBytes(p.Bytes());
            break;
        case 8:
            TypeCalcValue = static_cast<TKoeffTypeCalc>(p.ReadByte());
            haveTypeCalcValue = true;
            break;
        // An unknown property has already been taken off the stream into p, so ignoring it keeps
        // the reading in step.
        default:
            break;
        }
    }
    // No default stored: the value is the default.
    if (FDefVal == -1)
        FDefVal = FValue;
    // Must wait until the loop is over, because the formula is filled in by property 1.
    if (!haveTypeCalcValue)
        TypeCalcValue = TypeCalcFromFormula();
}

void TPopravka::SaveToArchive(TStream &stream) const
{
    TPropertyWriter w(stream);
    StrToStream(w.Payload(), Obosnov1);
    StrToStream(w.Payload(), Obosnov2);
    w.Put(1);
    // The whole record, with its own end mark, is nested inside property 2. The ranges need
    // property 1 because the record does not hold them.
    SaveToStream(w.Payload());
    w.Put(2);
    w.End();
}

void TPopravka::LoadFromArchive(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        if (code == 1) {
            StrFromStream(p, Obosnov1);
            StrFromStream(p, Obosnov2);
        } else if (code == 2) {
            // The nested load stops at the inner end mark and leaves the ranges alone, so the two
            // properties do not depend on each other's order.
            LoadFromStream(p);
        }
    }
}

void TPopravka::LoadFromStreamBase(TMemoryStream &stream)
{
    // The code is the key, so it has to be right before deciphering; the load below then replaces
    // Code with the one stored in the record.
    RCBF.Init(Code);
    RCBF.LoadFromStream(stream);
    stream.Rewind();
    LoadFromStream(stream);
}

void TPopravka::LoadFromStreamBase(TIBSQL &query, const QString &code)
{
    // The ranges are rebuilt by appending, so leftovers from an earlier load must go first. When
    // no row is found they stay empty, while the other fields keep their old values.
    Obosnov1.clear();
    Obosnov2.clear();
    query.Close();
    {
        TCloseQuery closer{query};
        query.SetSQL(QStringLiteral("select p.CODE, p.PR, l.OBOSNOV1, l.OBOSNOV2 from POPR p "
                                    "join POPRLINK l on l.CODEPOPR = p.CODE where p.CODE = :CODE"));
        query.ParamByName(QStringLiteral("CODE")).SetString(code);
        query.ExecQuery();
        bool first = true;
        // The join gives one row per rate range and repeats the correction in each, so the record
        // is deciphered from the first row alone. Rows (1-1, 1-5) and (2-1, 2-3) give "1-1;2-1"
        // and "1-5;2-3". An empty bound still adds its ";", which keeps the starts and ends paired
        // by position.
        while (!query.Eof()) {
            if (first) {
                TMemoryStream pr(query.FieldByName(QStringLiteral("PR")).AsBytes());
                Code = query.FieldByName(QStringLiteral("CODE")).AsString().trimmed();
                LoadFromStreamBase(pr);
                first = false;
            }
            Obosnov1 += query.FieldByName(QStringLiteral("OBOSNOV1")).AsString().trimmed() + u';';
            Obosnov2 += query.FieldByName(QStringLiteral("OBOSNOV2")).AsString().trimmed() + u';';
            query.Next();
        }
    }
    // Drops the trailing ";" left by the loop; on an empty string chop does nothing.
    Obosnov1.chop(1);
    Obosnov2.chop(1);
}

void TPopravka::SaveToStreamBase(TMemoryStream &stream) const
{
    // The code is the key: a record written without one could never be read.
    if (Code.isEmpty())
        throw EPIRExceptions(Tr(QStringLiteral("Поправка без кода не может быть записана в нормативную базу")));
    SaveToStream(stream);
    RCBF.Init(Code);
    RCBF.SaveToStream(stream);
}

int TPopravka::GetGlobalTypeCalc() const { return GlobalKindOf(TypeCalc); }

void TPopravka::set_TypeCalcValue(int value)
{
    TypeCalcValue = value == ktcValue || value == ktcFormula ? static_cast<TKoeffTypeCalc>(value) : ktcNone;
}

QString TPopravka::ToString() const
{
    QStringList lines;
    lines << QStringLiteral("TPopravka") + QString(62, u'=') + QStringLiteral(": ");
    AppendBaseDump(lines);
    lines << QStringLiteral("Відношення до розрахунків: ") +
                 (IsCalculate ? QStringLiteral("Включений") : QStringLiteral("Виключений"))
          << QString() << QStringLiteral("Свої поля:")
          << QStringLiteral("Тип поправки: ") + TypeCalcDescription(TypeCalc)
          << QStringLiteral("Obosnov1: ") + Obosnov1 << QStringLiteral("Obosnov2: ") + Obosnov2
          << QStringLiteral("CountUse: ") + QString::number(CountUse) + QStringLiteral("MaxIncr: ") + FloatToStr(MaxIncr)
          << QStringLiteral("Чи є поправкою до видів робіт: ") + (PoprToProc ? QStringLiteral("Так") : QStringLiteral("Ні"))
          << QStringLiteral("ProcArr: ");
    // Each entry of ProcArr becomes a line of its own in the dump.
    lines << ProcArr;
    return lines.join(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------------------

TCollPopravka::TCollPopravka() = default;
TCollPopravka::~TCollPopravka() = default;

void TCollPopravka::Clear() { FItem.clear(); }

TPopravka *TCollPopravka::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? FItem[static_cast<size_t>(index)].get() : nullptr;
}

void TCollPopravka::Grow()
{
    // Room is added in steps of StepArr: an empty list reserves 100 places by default, a full one
    // of 100 goes to 200. The minimum of 1 covers a StepArr of zero or less. Reallocation moves
    // the owning pointers, not the corrections, so pointers obtained from GetItem stay valid.
    if (FItem.size() == FItem.capacity())
        FItem.reserve(FItem.size() + static_cast<size_t>(std::max(StepArr, 1)));
}

void TCollPopravka::Add(std::unique_ptr<TPopravka> item)
{
    Grow();
    FItem.push_back(std::move(item));
}

void TCollPopravka::InsertAfter(std::unique_ptr<TPopravka> item, const TPopravka *anchor)
{
    Grow();
    for (size_t i = 0; i < FItem.size(); ++i)
        if (FItem[i].get() == anchor) {
            FItem.insert(FItem.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(item));
            // The item has been moved into the list, so the search must end here. An anchor that
            // isn't found, null included, leads to the append below.
            return;
        }
    FItem.push_back(std::move(item));
}

void TCollPopravka::Delete(int index)
{
    if (index >= 0 && index < GetCount())
        FItem.erase(FItem.begin() + index);
}

int TCollPopravka::GetIndexByCode(const QString &code) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItem[static_cast<size_t>(i)]->Code == code)
            return i;
    return -1;
}

// An unknown code gives index -1, which GetItem turns into null.
TPopravka *TCollPopravka::GetObjectByGuid(const QString &code) const { return GetItem(GetIndexByCode(code)); }

void TCollPopravka::SaveToStream(TStream &stream) const
{
    stream.WriteInt32(GetCount());
    for (const auto &p : FItem)
        p->SaveToStream(stream);
}

void TCollPopravka::LoadFromStream(TStream &stream)
{
    Clear();
    // A stream with nothing left counts as an empty list, and no count is read from it.
    if (stream.Remaining() == 0)
        return;
    // The count is trusted only as far as the records go: each one is read
    // before it is kept.
    const int32_t count = stream.ReadInt32();
    for (int32_t i = 0; i < count; ++i) {
        auto p = std::make_unique<TPopravka>();
        p->LoadFromStream(stream);
        Add(std::move(p));
    }
}

void TCollPopravka::AssignFrom(const TCollPopravka &source)
{
    // Reloading would replace every correction object, which would break pointers held elsewhere
    // and lose the fields that are not stored, such as the ranges and the take-over marks.
    if (&source == this)
        return;
    TMemoryStream s;
    source.SaveToStream(s);
    s.Rewind();
    LoadFromStream(s);
}

bool TCollPopravka::AssignKoefFromParent(const TCollPopravka *parent)
{
    if (!parent)
        return false;
    bool changed = false;
    // First pass: drops inherited corrections whose code the parent no longer has. The index
    // advances only when nothing was deleted, since deletion brings the next correction to the
    // same position. Corrections of the list's own are kept.
    for (int i = 0; i < GetCount();) {
        const TPopravka *p = FItem[static_cast<size_t>(i)].get();
        if (p->flKoefIsPar && parent->GetIndexByCode(p->Code) < 0) {
            Delete(i);
            changed = true;
        } else {
            ++i;
        }
    }
    // Second pass: matches by code. Missing corrections are appended in the parent's order;
    // existing ones, own ones included, keep their position and follow the parent.
    for (int n = 0; n < parent->GetCount(); ++n) {
        const TPopravka *q = parent->GetItem(n);
        const double value = q->get_Value();
        TPopravka *k = GetObjectByGuid(q->Code);
        if (!k) {
            auto fresh = std::make_unique<TPopravka>();
            fresh->AssignFrom(*q);
            // Has to come after AssignFrom, which loads the default from the parent's record.
            fresh->FDefVal = value;
            // Taken before the move, because fresh is empty afterwards and k is still needed for
            // the marking.
            k = fresh.get();
            Add(std::move(fresh));
            changed = true;
        } else {
            k->FollowParent(*q);
        }
        // Passes on the label the correction has in the parent, such as "П3" for its third one, so
        // it is renewed on each call even when the position here differs. A mere update does not
        // count as a change in the result.
        MarkInherited(*k, *q, parent->CollName + QString::number(n + 1));
    }
    return changed;
}

// Excluded corrections are changed too. Two kinds can't be swapped with two calls: 1 to 2 and then
// 2 to 1 leaves them all at 1.
void TCollPopravka::ChangeTypeCalc(uint8_t from, uint8_t to)
{
    for (const auto &p : FItem)
        if (p->TypeCalc == from)
            p->TypeCalc = to;
}

bool TCollPopravka::IsExistEmptyNamesByLang(int lang) const
{
    // Only 0 and 1 index the name arrays; any other language reports nothing empty.
    if (lang != 0 && lang != 1)
        return false;
    for (const auto &p : FItem)
        if ((p->Name[lang] + p->PrnName[lang]).trimmed().isEmpty())
            return true;
    return false;
}
