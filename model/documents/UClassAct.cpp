/*
 * Holds acts of completed work and recalculates their sums as a chain. A TActTotal owns one
 * TCollActExecution, which owns the acts and points to the tax lines; each act reaches those lines
 * through its back pointer to turn net sums into VAT, total and other taxes. RecalcVip sorts the
 * acts by date and hands running totals from act to act, so an act's earlier-work figures depend
 * on those before it. All three classes are stored as tagged properties, and loading tolerates
 * records that end early.
 */
#include "UClassAct.h"

#include "Calculator.h"
#include "UClassCompany.h"
#include "UClassDopzatrati.h"
#include "UClassTypeAndConst.h"
#include "UStreamAssign.h"
#include "Util.h"
#include "UtilSaveStream.h"
#include "Win1251.h"

#include <algorithm>
#include <cmath>

namespace {

// An act record takes at least its end mark.
constexpr int64_t MinActBytes = 2;

const QString MilitaryLevyVar = QStringLiteral("ВЗ");

// The fields of a payload in order. Older stores end a payload early: a
// number, date or flag for which the payload holds no more bytes is absent
// and keeps its value; a text cut short is the stream's read error.
class TFieldReader {
public:
    explicit TFieldReader(TStream &payload) : p(payload) {}
    void Num(double &value)
    {
        if (has(8))
            value = p.ReadDouble();
    }
    void Date(QDateTime &value)
    {
        if (has(8))
            value = DelphiToDateTime(p.ReadDouble());
    }
    void Flag(bool &value)
    {
        if (has(1))
            value = p.ReadBool();
    }
    void Text(QString &value)
    {
        if (p.Remaining() > 0)
            StrFromStream(p, value);
    }

private:
    bool has(int64_t bytes)
    {
        if (p.Remaining() >= bytes)
            return true;
        // Moving to the end makes the later fields absent too, instead of reading them from
        // leftover bytes: with 5 bytes left, a number keeps its value and so does whatever is read
        // after it.
        p.SetPosition(p.Size()); // a part of a number is no number
        return false;
    }
    TStream &p;
};

void WriteDate(TStream &p, const QDateTime &value) { p.WriteDouble(DateTimeToDelphi(value)); }

// The value of a tax variable: under its "dz" name, else under the name
// itself; a variable the table lacks is 0.
double TaxVar(const Parametr &prm, const QString &name)
{
    // The name is empty when GetNalogVarCurrent has no variable for the current tax; such a tax
    // adds nothing.
    if (name.isEmpty())
        return 0;
    double value = 0;
    prm.get(DzName(name), value);
    // Zero counts as not found, so a "dz" entry that really is 0 also gives way to the plain name.
    if (value == 0)
        prm.get(name, value);
    return value;
}

// The exempt part used for an amount: the stored part capped at the amount
// when there is one.
double ExemptPart(double neoblag, double amount) { return neoblag > 0 ? std::min(neoblag, amount) : 0; }

} // namespace

QString ActDefaultText(int lang)
{
    // Language 0 is Russian and 1 is Ukrainian; another number gives an empty text.
    switch (lang) {
    case 0: return QStringLiteral(" выполненные работы отвечают условиям договора, в надлежащем порядке оформлены и приняты Заказчиком ");
    case 1: return QStringLiteral(" виконані роботи відповідають умовам договору, в належному порядку оформлені та прийняті Замовником ");
    default: return QString();
    }
}

QString ActDefaultDopText(int lang)
{
    switch (lang) {
    case 0: return QStringLiteral("Стороны претензий не имеют. ");
    case 1: return QStringLiteral("Сторони претензій одна до одної не мають. ");
    default: return QString();
    }
}

// ---------------------------------------------------------------------------
// TActExecution

TActExecution::TActExecution(uint8_t digCount, int lang, const TActExecution *prev) : FDigCount(digCount)
{
    // Only the descriptive fields come from the previous act; its sums and invoice fields are not
    // taken over, and the number is copied unchanged. The language matters only when there is no
    // previous act to copy the texts from.
    if (prev) {
        ExecNum = prev->ExecNum;
        ExecName = prev->ExecName;
        ExecRegion = prev->ExecRegion;
        ExecText = prev->ExecText;
        ExecDopText = prev->ExecDopText;
        ExecDiscr = prev->ExecDiscr;
        ExecDate = QDateTime::currentDateTime();
    } else {
        ExecText = ActDefaultText(lang);
        ExecDopText = ActDefaultDopText(lang);
    }
}

// An act has no tax lines of its own: before AddExec sets its collection this is null.
TCollDopZatrati *TActExecution::NalogDz() const { return ptrCollection ? &ptrCollection->NalogDz() : nullptr; }

QString TActExecution::NalogVarCurrent() const
{
    return ptrCollection ? ptrCollection->GetNalogVarCurrent() : QString();
}

// Runs the net amount W with its exempt part E through the tax lines. Both enter a fresh variable
// table, Calc works on that table, and the results are read back from it. dzTotalVar serves twice:
// it holds the net amount before Calc and is read as the total after it.
void TActExecution::CalcNalogDZ(double E, double W, double &vat, double &total, double &en) const
{
    // Cleared before the check, so an act outside a collection gets zeros and not its former sums.
    vat = total = en = 0;
    TCollDopZatrati *lines = NalogDz();
    if (!lines)
        return;
    Parametr prm;
    prm.add(dzExclusVatVar, false, E);
    prm.add(dzTotalVar, false, W);
    lines->Calc(prm, false, FDigCount);
    prm.get(dzVatVar, vat);
    prm.get(dzTotalVar, total);
    // The tax of the current system and the levy are reported as one figure.
    en = TaxVar(prm, NalogVarCurrent()) + TaxVar(prm, MilitaryLevyVar);
}

void TActExecution::GetSumCurEtap()
{
    // A stage of 1000 with 300 exempt goes in as E = 300, W = 1000; an exempt part of 1500 would
    // be cut to 1000.
    CalcNalogDZ(ExemptPart(FSumCurEtapNeoblagNDC, FSumCurEtapWoNDS), FSumCurEtapWoNDS, SumCurEtapNDS, SumCurEtap,
                SumCurEtapEN);
}

void TActExecution::GetSumAvans()
{
    // The exempt part is the stage's, so the cap matters here: 300 exempt against an advance of
    // 200 gives E = 200.
    CalcNalogDZ(ExemptPart(FSumCurEtapNeoblagNDC, FSumAvansWoNDC), FSumAvansWoNDC, SumAvansNDC, SumAvans, SumAvansEN);
}

void TActExecution::GetSumToPay()
{
    // Taxes are worked out anew on the net difference, not by subtracting the taxed sums: a stage
    // of 1000 less an advance of 400 is taxed as 600. Only the two net fields have to be set
    // beforehand.
    FSumToPayWoNDC = FSumCurEtapWoNDS - FSumAvansWoNDC;
    CalcNalogDZ(ExemptPart(FSumCurEtapNeoblagNDC, FSumToPayWoNDC), FSumToPayWoNDC, SumToPayNDC, SumToPay, SumToPayEN);
}

void TActExecution::GetSumLastVipZero()
{
    // For the first act only, whose earlier work is given and not summed from other acts. The
    // exempt part stays out of the tax lines and is added to the paid sum: a total of 1200 with
    // 100 exempt makes SumLastOpl 1300.
    CalcNalogDZ(0, FSumLastVipWoNDC, SumLastVipNDC, SumLastVip, SumLastVipEN);
    SumLastOpl = SumLastVip + FSumLastVipNeoblagNDC;
}

double TActExecution::GetSumEN() const
{
    if (!ptrCollection || !ptrCollection->Owner())
        return 0;
    double vat = 0, total = 0, en = 0;
    // Taxes the sums of the owning TActTotal, not those of this act; VAT and total are discarded.
    CalcNalogDZ(SumDCNeoblagNDS(), SumDCwoNalogs(), vat, total, en);
    return en;
}

double TActExecution::SumDCwoNalogs() const { return ptrCollection ? ptrCollection->SumDCwoNalogs() : 0; }
double TActExecution::SumDC() const { return ptrCollection ? ptrCollection->SumDC() : 0; }
double TActExecution::SumDCNeoblagNDS() const { return ptrCollection ? ptrCollection->SumDCNeoblagNDS() : 0; }

void TActExecution::SaveToStream(TStream &stream) const
{
    // Fields are gathered in groups, each stored under its tag by Put. Loading reads a group by
    // position, so the order here is the format: a new field can go only at the end of a group or
    // under a new tag.
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    StrToStream(p, ExecNum);
    WriteDate(p, ExecDate);
    StrToStream(p, ExecName);
    StrToStream(p, ExecText);
    StrToStream(p, ExecDiscr);
    for (double v : {FProcVip, SumLastVip, SumLastOpl, SumOstatokVip, SumOstatokOpl, SumCurEtap, SumToPay})
        p.WriteDouble(v);
    w.Put(1);
    StrToStream(p, ExecNakNum);
    WriteDate(p, ExecNakDate);
    StrToStream(p, ExecDopText);
    StrToStream(p, ExecRegion);
    for (double v : {FSumLastVipWoNDC, SumLastVipNDC, FSumCurEtapWoNDS, SumCurEtapNDS, FSumAvansWoNDC, SumAvansNDC,
                     SumAvans, FSumToPayWoNDC, SumToPayNDC})
        p.WriteDouble(v);
    w.Put(2);
    p.WriteDouble(FSumCurEtapNeoblagNDC);
    p.WriteDouble(FSumLastVipNeoblagNDC);
    w.Put(3);
    for (double v : {SumLastVipEN, SumCurEtapEN, SumAvansEN, SumToPayEN})
        p.WriteDouble(v);
    w.Put(4);
    w.End();
}

void TActExecution::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        TFieldReader r(p);
        switch (code) {
        case 1:
            r.Text(ExecNum);
            r.Date(ExecDate);
            r.Text(ExecName);
            r.Text(ExecText);
            r.Text(ExecDiscr);
            for (double *v : {&FProcVip, &SumLastVip, &SumLastOpl, &SumOstatokVip, &SumOstatokOpl, &SumCurEtap,
                              &SumToPay})
                r.Num(*v);
            // Stores of this tag alone held the totals with a VAT of 20 %.
            FSumLastVipWoNDC = SumLastVip - SumLastVip / 6;
            // A total with 20 % VAT contains one sixth of VAT: 1200 gives 1000 net. Where tag 2
            // follows, its stored net sums replace these two.
            FSumCurEtapWoNDS = SumCurEtap - SumCurEtap / 6;
            break;
        case 2:
            r.Text(ExecNakNum);
            r.Date(ExecNakDate);
            r.Text(ExecDopText);
            r.Text(ExecRegion);
            for (double *v : {&FSumLastVipWoNDC, &SumLastVipNDC, &FSumCurEtapWoNDS, &SumCurEtapNDS, &FSumAvansWoNDC,
                              &SumAvansNDC, &SumAvans, &FSumToPayWoNDC, &SumToPayNDC})
                r.Num(*v);
            break;
        case 3:
            r.Num(FSumCurEtapNeoblagNDC);
            r.Num(FSumLastVipNeoblagNDC);
            break;
        case 4:
            for (double *v : {&SumLastVipEN, &SumCurEtapEN, &SumAvansEN, &SumToPayEN})
                r.Num(*v);
            break;
        // An unknown tag is skipped with its payload, so records with additional tags can still be
        // read.
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// TCollActExecution

TCollActExecution::TCollActExecution(uint8_t digCount, TActTotal *owner)
    : FDigCount(digCount),
      ptrCollection(owner),
      FOwnNalogDz(std::make_unique<TCollDopZatrati>()),
      FNalogDz(FOwnNalogDz.get())
{
    // The own lines serve until SetNalogDz puts others in their place. FNalogDz is initialised
    // from FOwnNalogDz and so must be declared after it in the class.
    FOwnNalogDz->SetDigCount(digCount);
}

TCollActExecution::~TCollActExecution() = default;

int TCollActExecution::AddExec(std::unique_ptr<TActExecution> act)
{
    // The back pointer gives the act its tax lines and the owner's sums, without which its
    // calculations yield zeros. The act's digit count is left as constructed, so build it with the
    // collection's.
    act->ptrCollection = this;
    return FItem.Add(std::move(act));
}

void TCollActExecution::SortByDate()
{
    FItem.Sort([](const TActExecution &a, const TActExecution &b) {
        // The time of day is ignored: acts of one day are ordered by number.
        const QDate da = a.ExecDate.date(), db = b.ExecDate.date();
        if (da != db)
            return da < db;
        return CompareWin1251(a.ExecNum, b.ExecNum) < 0;
    });
}

TActExecution *TCollActExecution::GetPrevExec(const QString &number, const QDateTime &date)
{
    // Looking up an act reorders the list, so indexes taken earlier may no longer fit. The last
    // match in this order wins; an act with the same date and number counts as well. The result
    // stays owned by the collection and is null when nothing matches.
    SortByDate();
    TActExecution *prev = nullptr;
    for (const auto &act : FItem)
        if (act->ExecDate < date || (act->ExecDate == date && CompareWin1251(act->ExecNum, number) <= 0))
            prev = act.get();
    return prev;
}

bool TCollActExecution::CheckUniqueExec(const QString &number, const QDateTime &date) const
{
    return FItem.FindIndex([&](const TActExecution &a) { return a.ExecDate == date && a.ExecNum == number; }) < 0;
}

void TCollActExecution::RecalcVip()
{
    // The chain below relies on this order, since each act's earlier work is the sum of those
    // before it.
    SortByDate();
    for (int i = 0; i < Count(); ++i) {
        TActExecution &act = *Execu(i);
        act.GetSumCurEtap();
        act.GetSumAvans();
        act.GetSumToPay();
        // Must come before the hand-over, because GetSumLastVip starts from the first act's
        // earlier-work sums. In later acts these fields are overwritten from the chain, whatever
        // they held.
        if (i == 0)
            act.GetSumLastVipZero();
        if (TActExecution *next = Execu(i + 1)) {
            GetSumLastVip(i, next->FSumLastVipWoNDC, next->SumLastVipNDC, next->SumLastVip,
                          next->FSumLastVipNeoblagNDC, next->SumLastVipEN);
            next->SumLastOpl = GetSumLasopl(i);
        }
    }
}

void TCollActExecution::GetSumLastVip(int L, double &woNDS, double &nds, double &total, double &neoblag,
                                      double &en) const
{
    // An index outside the list leaves all five sums at zero.
    woNDS = nds = total = neoblag = en = 0;
    if (L < 0 || L >= Count())
        return;
    // Adds up the work through act L, always starting from the first act and using only the stage
    // sums of the later ones. With 1000 earlier and a stage of 200 in the first act and a stage of
    // 300 in the second, L = 1 gives 1500.
    const TActExecution &first = *Execu(0);
    woNDS = RoundF(FDigCount, first.FSumLastVipWoNDC + first.FSumCurEtapWoNDS);
    nds = RoundF(FDigCount, first.SumLastVipNDC + first.SumCurEtapNDS);
    total = RoundF(FDigCount, first.SumLastVip + first.SumCurEtap);
    neoblag = RoundF(FDigCount, first.FSumLastVipNeoblagNDC + first.FSumCurEtapNeoblagNDC);
    en = RoundF(FDigCount, first.SumLastVipEN + first.SumCurEtapEN);
    for (int j = 1; j <= L; ++j) {
        const TActExecution &act = *Execu(j);
        // Each stage is rounded before it is added: to whole units, two stages of 10.4 add 20, not
        // 21.
        woNDS += RoundF(FDigCount, act.FSumCurEtapWoNDS);
        nds += RoundF(FDigCount, act.SumCurEtapNDS);
        total += RoundF(FDigCount, act.SumCurEtap);
        neoblag += RoundF(FDigCount, act.FSumCurEtapNeoblagNDC);
        en += RoundF(FDigCount, act.SumCurEtapEN);
    }
}

double TCollActExecution::GetSumLasopl(int L) const
{
    if (L < 0 || L >= Count())
        return 0;
    // Same scheme as GetSumLastVip, but starting from SumLastOpl, which includes the first act's
    // exempt part: 1300 paid and a stage of 1200 give 2500 for L = 0.
    double sum = RoundF(FDigCount, Execu(0)->SumCurEtap + Execu(0)->SumLastOpl);
    for (int j = 1; j <= L; ++j)
        sum += RoundF(FDigCount, Execu(j)->SumCurEtap);
    return sum;
}

void TCollActExecution::SetDigCount(uint8_t digits)
{
    FDigCount = digits;
    // The collection, the tax lines and the acts each keep their own digit count; setting one
    // alone would make them round differently.
    FNalogDz->SetDigCount(digits);
    for (const auto &act : FItem)
        act->FDigCount = digits;
}

void TCollActExecution::SetNalogDz(TCollDopZatrati *lines)
{
    // Given lines are borrowed, not owned: they must stay alive while in use here, and they take
    // on this collection's digit count. Null returns to the own lines.
    FNalogDz = lines ? lines : FOwnNalogDz.get();
    FNalogDz->SetDigCount(FDigCount);
}

QString TCollActExecution::GetNalogVarCurrent() const
{
    // Types 4 and 8 share a variable, as do 5 and 9. A type not listed gives an empty name, which
    // TaxVar counts as 0.
    switch (GetNalogTypeByName(NalogNameCurrent)) {
    case 1: return dzVatVar;
    case 4:
    case 8: return QStringLiteral("ЕН3");
    case 5:
    case 9: return QStringLiteral("ЕН5");
    case 6: return QStringLiteral("ЕН2");
    default: return QString();
    }
}

double TCollActExecution::SumDC() const { return ptrCollection ? ptrCollection->SumDC : 0; }
double TCollActExecution::SumDCwoNalogs() const { return ptrCollection ? ptrCollection->SumDCwoNalogs : 0; }
double TCollActExecution::SumDCNeoblagNDS() const { return ptrCollection ? ptrCollection->SumDCNeoblagNDS : 0; }

void TCollActExecution::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    // Stored first, because loading constructs the acts of tag 2 with this digit count.
    w.PutByte(1, FDigCount);
    FItem.SaveItems(w.Payload());
    w.Put(2);
    // Writes the lines in use, own or borrowed.
    FNalogDz->SaveToStream(w.Payload());
    StrToStream(w.Payload(), NalogNameCurrent);
    w.Put(3);
    w.End();
}

void TCollActExecution::LoadFromStream(TStream &stream)
{
    FItem.Clear();
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            if (p.Remaining() >= 1)
                FDigCount = p.ReadByte();
            break;
        case 2:
            if (p.Remaining() >= 4)
                FItem.LoadItems(p, MinActBytes, [this] {
                    auto act = std::make_unique<TActExecution>(FDigCount, 0, nullptr);
                    // Loaded acts do not pass through AddExec, so the back pointer is set here.
                    act->ptrCollection = this;
                    return act;
                });
            break;
        case 3:
            // Loading fills the own lines and leaves borrowed ones untouched; to go on using
            // borrowed lines, call SetNalogDz again afterwards.
            FNalogDz = FOwnNalogDz.get();
            FOwnNalogDz->LoadFromStream(p);
            TFieldReader(p).Text(NalogNameCurrent);
            break;
        default:
            break;
        }
    }
    // Brings acts and tax lines to one digit count, even if tag 1 was absent or came after the
    // others.
    SetDigCount(FDigCount);
    SortByDate();
}

// ---------------------------------------------------------------------------
// TActTotal

TActTotal::TActTotal()
    : PodryadComp(std::make_unique<TCompany>()),
      ZakazComp(std::make_unique<TCompany>()),
      Executions(std::make_unique<TCollActExecution>(0, this))
{
    // Clear uses both companies and the collection, so they have to exist by now.
    Clear();
}

TActTotal::~TActTotal() = default;

void TActTotal::Clear()
{
    ActNum.clear();
    ActName.clear();
    ActText.clear();
    ActDiscr.clear();
    ActDate = QDateTime();
    SumDCwoNalogs = SumDC = SumNDS = SumDCNeoblagNDS = 0;
    SumLastVip = SumLastOpl = SumCurEtap = SumToPay = 0;
    PodryadComp->Clear();
    ZakazComp->Clear();
    Executions->Clear();
    fl_Exist = false;
}

void TActTotal::Assign(const TActTotal &source)
{
    // Only what SaveToStream writes is copied. The copied acts are built anew and point to this
    // object's collection, not to the source's.
    AssignThroughStream(*this, source);
    // The total's own digit count is not part of the stored record, so it is passed on separately.
    SetDigCount(source.DigCount());
}

bool TActTotal::IsEquel(const TActTotal &other) const
{
    // Equality means equal stored bytes: the order of the acts and the tax lines count, the
    // total's own digit count does not.
    TMemoryStream a, b;
    SaveToStream(a);
    other.SaveToStream(b);
    return a.Bytes() == b.Bytes();
}

void TActTotal::SetDigCount(uint8_t digits)
{
    FDigCount = digits;
    Executions->SetDigCount(digits);
}

void TActTotal::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    p.WriteBool(fl_Exist);
    StrToStream(p, ActNum);
    WriteDate(p, ActDate);
    StrToStream(p, ActName);
    StrToStream(p, ActText);
    StrToStream(p, ActDiscr);
    StrToStream(p, ActDogNum);
    WriteDate(p, ActDogDate);
    for (double v : {SumDC, SumNDS, SumLastVip, SumLastOpl, SumCurEtap, SumToPay})
        p.WriteDouble(v);
    w.Put(1);
    PodryadComp->SaveToStream(p);
    w.Put(2);
    ZakazComp->SaveToStream(p);
    w.Put(3);
    Executions->SaveToStream(p);
    w.Put(4);
    w.PutDouble(5, SumDCwoNalogs);
    w.PutDouble(6, SumDCNeoblagNDS);
    w.End();
}

void TActTotal::LoadFromStream(TStream &stream)
{
    // Absent fields keep their value while reading, so former data must go first.
    Clear();
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        TFieldReader r(p);
        switch (code) {
        case 1:
            r.Flag(fl_Exist);
            r.Text(ActNum);
            r.Date(ActDate);
            r.Text(ActName);
            r.Text(ActText);
            r.Text(ActDiscr);
            r.Text(ActDogNum);
            r.Date(ActDogDate);
            for (double *v : {&SumDC, &SumNDS, &SumLastVip, &SumLastOpl, &SumCurEtap, &SumToPay})
                r.Num(*v);
            break;
        case 2: PodryadComp->LoadFromStream(p); break;
        case 3: ZakazComp->LoadFromStream(p); break;
        case 4: Executions->LoadFromStream(p); break;
        // Stores without tags 5 and 6 leave these two sums at the 0 set by Clear.
        case 5: r.Num(SumDCwoNalogs); break;
        case 6: r.Num(SumDCNeoblagNDS); break;
        default: break;
        }
    }
    // A store that has an act but no list of executions gets one made from the total's own fields.
    // The check waits until the whole record is read, since tag 4 may bring the list.
    if (fl_Exist && Executions->Count() == 0) {
        auto act = std::make_unique<TActExecution>(FDigCount, 0, nullptr);
        act->ExecNum = ActNum;
        act->ExecDate = ActDate;
        act->ExecName = ActName;
        act->ExecText = ActText;
        act->ExecDiscr = ActDiscr;
        act->SumLastVip = SumLastVip;
        act->SumLastOpl = SumLastOpl;
        act->SumCurEtap = SumCurEtap;
        act->SumToPay = SumToPay;
        Executions->AddExec(std::move(act));
    }
}
