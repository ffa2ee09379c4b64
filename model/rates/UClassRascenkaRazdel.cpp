/*
 * Keeps a group of estimate lines and its own settings, coefficients and sums in step, and
 * provides a plain text line that can stand among them. Settings go down: a setter such as
 * SetDigCount stores the value through the base class, then passes it to CollRasc. Sums come up:
 * CalcRasc lets the list calculate, then copies its arrays into the section. Both classes are
 * stored as tagged properties closed by an end mark. The section's number text is not among them,
 * so ReNumRascAll has to run after loading to rebuild it.
 */
#include "UClassRascenkaRazdel.h"

#include "UClassKoefficent.h"
#include "UClassPopravka.h"
#include "Util.h"
#include "UtilSaveStream.h"

namespace {

// The total as the section shows it: the line's count of decimals, no
// thousands, zero printed.
QString SectionTotal(uint8_t digits, double value)
{
    return FormatFloat(GetFormatString(digits, false, false, true), value);
}

} // namespace

// The list receives this section as its owner before Parent is set, so an owner question arriving
// that early finds no Parent and gets null. FIsCalculate is set directly because SetIsCalculate
// would also notify the owner.
TRascenkaRazdel::TRascenkaRazdel(IParent *Parent)
    : TRascenkaParent(tpRazdel), CollRasc(std::make_unique<TCollRascenkaParent>(this))
{
    Koeff->CollName = QStringLiteral("КР");
    this->Parent = Parent;
    FIsCalculate = true;
}

// reset() empties the pointer before it deletes the list, so GetCollRasc() returns null to a line
// that asks during its own destruction.
TRascenkaRazdel::~TRascenkaRazdel()
{
    // The lines go first: they may still ask their owner.
    CollRasc.reset();
}

QString TRascenkaRazdel::get_KoefList(int Lang, bool flFullNames, int)
{
    const QString list =
        Koeff->GetListKoef(Koeff->vzColl, Lang, true, true, flFullNames, true, 1, false, KoeffListOwnerKind);
    // Without coefficients the heading is dropped too, so a caller can test the result for
    // emptiness.
    if (list.isEmpty())
        return QString();
    return (Lang == 1 ? QStringLiteral("Коефіцієнти: ") : QStringLiteral("Коэффициенты: ")) + QChar('\n') + list;
}

QString TRascenkaRazdel::get_SummaBasis()
{
    const double total = CollRasc->getSummaRub();
    // With rounding on, the total has the section's own count of decimals; otherwise 9 is passed
    // as the count, and the flag that prints a zero is off.
    if (FIsRoundBasis)
        return SectionTotal(FDigCount, total);
    return FormatFloat(GetFormatString(9, false, false, false), total);
}

QString TRascenkaRazdel::get_HarakterForPrint(int, bool, bool) { return FObosnov + QStringLiteral(" - ") + NameUser; }

void TRascenkaRazdel::set_StadSmet(int stage)
{
    TRascenkaParent::set_StadSmet(stage);
    CollRasc->SetStad(stage);
}

void TRascenkaRazdel::SetDigCount(uint8_t count)
{
    TRascenkaParent::SetDigCount(count);
    CollRasc->SetDigCount(count);
}

void TRascenkaRazdel::SetUnitCalc(uint8_t value)
{
    TRascenkaParent::SetUnitCalc(value);
    CollRasc->SetUnitCalc(value);
}

void TRascenkaRazdel::SetIsRoundBasis(bool value)
{
    TRascenkaParent::SetIsRoundBasis(value);
    CollRasc->IsRoundBasis = value;
}

void TRascenkaRazdel::setLang(int lang)
{
    TRascenkaParent::setLang(lang);
    // The lines get FLang, the value the section holds after the base call, rather than the raw
    // argument.
    CollRasc->setLang(FLang);
}

QString TRascenkaRazdel::CalcRasc_(Parametr &cprm, TCollRascAnalytic *CVars, QString &text, int prStadSmet)
{
    // The total comes straight from the list's return value; FSumma and the section's arrays keep
    // what the last CalcRasc left in them.
    text = SectionTotal(FDigCount, CollRasc->CalcRascColl(cprm, CVars, prStadSmet));
    return text;
}

double TRascenkaRazdel::CalcRasc(Parametr &cprm, TCollRascAnalytic *CVars, int prStadSmet)
{
    FSumma = 0;
    ZeroSumArrays(FSums);
    // A tpRazdelCalc section does not recalculate its lines: InitParamsDefault is empty in this
    // class, so the copies below take whatever sums the list already holds.
    if (ClassType == tpRazdelCalc)
        InitParamsDefault(cprm);
    else
        CollRasc->CalcRascColl(cprm, CVars, prStadSmet);
    const TCollRascenkaParent &lines = *CollRasc;
    std::copy(std::begin(lines.FSums), std::end(lines.FSums), std::begin(FSums));
    std::copy(std::begin(lines.FSumsRub), std::end(lines.FSumsRub), std::begin(FSumsRub));
    std::copy(std::begin(lines.FSumsIzsk), std::end(lines.FSumsIzsk), std::begin(FSumsIzsk));
    std::copy(std::begin(lines.FSumsRubIzsk), std::end(lines.FSumsRubIzsk), std::begin(FSumsRubIzsk));
    std::copy(std::begin(lines.FSumsIzsk_Avto), std::end(lines.FSumsIzsk_Avto), std::begin(FSumsIzsk_Avto));
    std::copy(std::begin(lines.FSumsRubIzsk_Avto), std::end(lines.FSumsRubIzsk_Avto), std::begin(FSumsRubIzsk_Avto));
    // FSumma is built from FSums alone; the other arrays are only carried over. Entries of 100, 50
    // and 25 give 175.
    for (double sum : FSums)
        FSumma += sum;
    // Clearing first keeps the percentages of an earlier run from piling up. CalcItemsProc takes
    // FSumma as an argument, so it must follow the loop above.
    Proc->Clear();
    Proc->AddColl(*lines.Proc, 0);
    Proc->CalcItemsProc(FStadSmet, true, FSumma);
    return FSumma;
}

void TRascenkaRazdel::SaveToStream(TStream &stream, const TStreamProgress &progress)
{
    // A line of an estimate: in place, as TRascenkaBase.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    TMemoryStream &p = w.Payload();
    StrToStream(p, NameUser);
    p.WriteDouble(FSumma);
    // Put files what has been written to the payload under the given tag, so each write must
    // precede its Put. The order inside a tag is fixed as well: LoadFromStream reads the name,
    // then the sum.
    w.Put(1);
    Koeff->SaveToStream(p);
    w.Put(2);
    Poprav->SaveToStream(p);
    w.Put(4);
    CollRasc->SaveToStream(p, progress);
    w.Put(5);
    KoefsProc->SaveToStream(p);
    w.Put(6);
    w.PutByte(7, IziskType);
    w.PutBool(8, FIsCalculate);
    w.End();
    CallStreamProgress(progress);
}

void TRascenkaRazdel::LoadFromStream(TStream &stream, const TStreamProgress &progress)
{
    CallStreamProgress(progress);
    TMemoryStream p;
    // Tags are matched by number, not position. A tag absent from the stream leaves its field as
    // it was, and an unknown one is skipped because its payload has already been taken out whole.
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            NameUser = StrFromStream(p);
            FSumma = p.ReadDouble();
            break;
        case 2:
            Koeff->LoadFromStream(p);
            break;
        case 4:
            Poprav->LoadFromStream(p);
            break;
        case 5:
            CollRasc->LoadFromStream(p, progress);
            break;
        case 6:
            KoefsProc->LoadFromStream(p);
            break;
        case 7:
            IziskType = static_cast<TIziskType>(p.ReadByte());
            break;
        case 8:
            FIsCalculate = p.ReadBool();
            break;
        default:
            break;
        }
    }
}

bool TRascenkaRazdel::AssignKoefFromParent(const TCollKoefficent *Ck, const TCollPopravka *Cp, int where)
{
    const bool koefChanged = Koeff->AssignKoefFromParent(Ck, where, true);
    const bool poprChanged = Poprav->AssignKoefFromParent(Cp);
    // The lines receive the section's own lists, not Ck and Cp, so the section must be updated
    // first or they would be given its old state.
    if (CollRasc->AssignKoefFromParent(Koeff.get(), Poprav.get(), where))
        return true;
    return koefChanged && poprChanged;
}

bool TRascenkaRazdel::AssignKoefProcFromParent(const TCollKoefProc *CK, int where)
{
    // Same order as for the coefficients: the section's list first, then the lines from that list.
    // A change at either level makes the result true.
    const bool own = KoefsProc->AssignKoefProcFromParent(CK, where);
    if (CollRasc->AssignKoefProcFromParent(KoefsProc.get(), where))
        return true;
    return own;
}

bool TRascenkaRazdel::GetCommonKoef(const TKoefficent *KoefPar, const TPopravka *Popr, int Lang, QString &text)
{
    // The list compares against collections, so each argument is wrapped in a temporary one
    // holding a copy; the caller keeps its objects. A null argument leaves its collection empty.
    TCollKoefficent koefs(QStringLiteral("К"));
    if (KoefPar)
        koefs.AddCopy(*KoefPar);
    TCollPopravka poprs;
    if (Popr) {
        auto copy = std::make_unique<TPopravka>();
        copy->AssignFrom(*Popr);
        poprs.Add(std::move(copy));
    }
    text = CollRasc->GetCommonKoef(Lang, &koefs, &poprs);
    return !text.isEmpty();
}

void TRascenkaRazdel::KoeffAdd(std::unique_ptr<TKoefficent> K)
{
    TRascenkaParent::KoeffAdd(std::move(K));
    CollRasc->AssignKoefFromParent(Koeff.get(), nullptr, -1);
}

void TRascenkaRazdel::KoefDel(int idx)
{
    // The index is valid only in the section's list, so the lines are searched by identifier. It
    // must be read before Delete removes the entry; an empty one ends the call with nothing
    // deleted.
    const QString guid = Koeff->GetGuidByIndex(idx);
    if (guid.isEmpty())
        return;
    CollRasc->DeleteKoef(guid);
    Koeff->Delete(idx);
}

void TRascenkaRazdel::ReNumRascAll(const QString &StRazdel, int &StartRazdel, int lang, int &StartPos)
{
    // The counter is the caller's, so the next section continues from it. With prefix "1." and a
    // counter of 1, it becomes 2, the text ends in "1.2" and the lines get the prefix "1.2.".
    ++StartRazdel;
    const QString number = StRazdel + QString::number(StartRazdel);
    FObosnov = (lang == 1 ? QStringLiteral("Розділ №") : QStringLiteral("Раздел №")) + number;
    CollRasc->ReNumRascAll(number + QChar('.'), StartRazdel, lang, StartPos);
}

void TRascenkaRazdel::SetProcentState(int ID, bool State)
{
    TRascenkaParent::SetProcentState(ID, State);
    CollRasc->SetProcentState(ID, State);
}

QString TRascenkaRazdel::IsRascWEmptyKoeffsNames(int lang)
{
    const QString text = CollRasc->GetRascWEmptyKoeffsNames(lang);
    if (text.trimmed().isEmpty())
        return QString();
    return QStringLiteral("Расценки раздела № ") + Num + QChar('\n') + QChar('<') + QChar('\n') + text + QChar('\n') +
           QChar('>');
}

void TRascenkaRazdel::SetIsCalculate(bool value)
{
    FIsCalculate = value;
    // Switching off holds only if no line is still on; the first such line turns the section back
    // on.
    if (!value) {
        for (int i = 0; i < CollRasc->Count(); ++i)
            if (CollRasc->GetItem(i)->GetIsCalculate()) {
                FIsCalculate = true;
                break;
            }
    }
    // FIsCalculate must be settled by now: an owner that is itself a section scans its lines on
    // false and reads this one through GetIsCalculate.
    if (Parent)
        Parent->SetIsCalculate(value);
}

void TRascenkaRazdel::SetIsCalculateToDown(bool value)
{
    // No scan is needed, as the lines get the same value next. The owner is not told.
    FIsCalculate = value;
    CollRasc->SetIsCalculateToDown(value);
}

// ---------------------------------------------------------------------------

TRascenkaNote::TRascenkaNote() : TRascenkaParent(tpNote)
{
    NameUser.clear();
    SetIsCalculate(true);
}

void TRascenkaNote::SetHaracter(const QString &value)
{
    TRascenkaParent::SetHaracter(value);
    // NameUser is the copy that GetHaracter, printing and SaveToStream use, so it has to follow
    // the base class's value.
    NameUser = value;
}

QString TRascenkaNote::get_NameForPrint(int, bool, QString &TableStr)
{
    // The output argument is emptied so that text from a previously printed line does not remain
    // in the caller's string.
    TableStr.clear();
    return QString();
}

void TRascenkaNote::SaveToStream(TStream &stream, const TStreamProgress &)
{
    // A line of an estimate: in place, as TRascenkaBase.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    w.PutStr(1, NameUser);
    w.End();
}

void TRascenkaNote::LoadFromStream(TStream &stream, const TStreamProgress &)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p))
        if (code == 1)
            NameUser = StrFromStream(p);
}
