/*
 * Works out what each executor of a work line is paid and adds the payments up by kind of
 * contract. TCollIspol::CalcIspolColl asks the executors for their wages; an executor multiplies
 * its own figures by a factor that KoefVal fetches back through the list and the list's Parent. So
 * an executor has to be in a list, and the list needs its Parent, before the estimate's
 * coefficients count. Results stay in FZPVsego and in the list's totals, while the streams carry
 * only the input, so a loaded list must be calculated again.
 */
#include "UClassIspol.h"

#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UStreamAssign.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <stdexcept>

namespace {

// A typed number into the value; an empty text is 0, a text that is no
// number leaves the value.
void IspolSetIfNumber(const QString &text, double &value)
{
    double v = 0;
    if (ConvertFloatStr2(text, v))
        value = v;
}

QString IspolShort(double value) { return FormatFloat(QStringLiteral("#0.##"), value); }

// Every executor takes at least the end mark of its record.
constexpr int64_t MinIspolBytes = 2;

} // namespace

TIspol::~TIspol() = default;

QString TIspol::get_Name(int lang) const { return (lang == 1 ? DolgnostUa : Dolgnost).trimmed(); }

void TIspol::set_Kol(const QString &text) { IspolSetIfNumber(text, Kol); }
void TIspol::set_ZP1(const QString &text) { IspolSetIfNumber(text, ZP1); }
void TIspol::set_KolDays(const QString &text) { IspolSetIfNumber(text, KolDays); }
QString TIspol::get_Kol() const { return IspolShort(Kol); }
QString TIspol::get_ZP1() const { return IspolShort(ZP1); }
QString TIspol::get_KolDays() const { return IspolShort(KolDays); }

// Shows the total stored by the last CalcIspol and calculates nothing, so a changed rate or number
// of days is not seen here until then.
QString TIspol::get_ZPVsego() const { return FormatFloat(GetRoundString(FDigCount, true), FZPVsego); }

double TIspol::RoundedWage(long double product)
{
    FZPVsego = RoundF(FDigCount, static_cast<double>(product));
    return FZPVsego;
}

double TIspol::CalcIspol()
{
    // The cast on the first operand makes the whole chain multiply in long double. A rate of 350.5
    // for 3 days with factor 1.15 gives 1209.225, stored as 1209 at 0 decimals; Kol takes no part.
    return RoundedWage(static_cast<long double>(ZP1) * KolDays * GetKoefVal());
}

double TIspolAndDays::CalcIspol()
{
    return RoundedWage(static_cast<long double>(ZP1) * KolDays * Kol * GetKoefVal());
}

// Number and text come from one pass, so the factors shown are the ones paid. The factor changes
// only after a lookup has returned: if the second lookup throws, the first coefficient still
// counts.
double TIspol::KoefVal(QString *text) const
{
    double factor = 1;
    if (text)
        text->clear();
    if (!ptrCollection)
        return factor;
    try {
        if (const TCollKoefficent *koefs = ptrCollection->get_Koef()) {
            const TKoefficent *manDay = koefs->GetKoefByGuid(KoeffManDayObserveCode);
            // Other kinds of costs ignore the coefficient even when the list holds it. A value of
            // 0 is taken as it is and makes the wage 0.
            if (manDay && (koefs->vzColl == vzinspVisual || koefs->vzColl == vzinspTool)) {
                factor = manDay->get_Value();
                if (text && factor != 1)
                    *text = FormatFloat(fmtKoef, factor);
            }
        }
        const int32_t type = ptrCollection->FTypeCalc3P;
        // Type 2 multiplies by the count of executors but takes no contract coefficient; type 3
        // does both.
        if (type == 1 || type == 3) {
            const TCollKoefficentDC *dc = ptrCollection->GetKoeffDC();
            if (dc && dc->GetCheckKoeffDCInRasc()) {
                const double contract = dc->GetCalcByVidZatratInRasc(dc->vzColl);
                factor *= contract;
                // Coefficients 1.2 and 0.9 show as "1.20 * 0.90" with factor 1.08; if the first is
                // 1, the second stands alone without the sign.
                if (text && contract != 1)
                    *text += (text->isEmpty() ? QString() : QStringLiteral(" * ")) + FormatFloat(fmtKoef, contract);
            }
        }
    } catch (const std::exception &) {
        // The executor is paid with the factor reached.
    }
    return factor;
}

double TIspol::GetKoefVal() const { return KoefVal(nullptr); }

QString TIspol::GetKoefValStr() const
{
    QString text;
    KoefVal(&text);
    return text;
}

void TIspol::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    // LoadFromStream must read these seven values in the same order, as nothing between them marks
    // a field.
    StrToStream(p, Code);
    StrToStream(p, Dolgnost);
    p.WriteDouble(Kol);
    p.WriteDouble(ZP1);
    p.WriteDouble(KolDays);
    StrToStream(p, Prim);
    p.WriteBool(IsFromBase);
    w.Put(1);
    w.PutInt32(2, DogovorType);
    w.PutStr(3, DolgnostUa);
    w.End();
}

void TIspol::LoadFromStream(TStream &stream)
{
    // Nothing is reset first: fields whose tag does not come keep their present values.
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            Code = StrFromStream(p);
            Dolgnost = StrFromStream(p);
            Kol = p.ReadDouble();
            ZP1 = p.ReadDouble();
            KolDays = p.ReadDouble();
            Prim = StrFromStream(p);
            IsFromBase = p.ReadBool();
            break;
        case 2:
            DogovorType = p.ReadInt32();
            break;
        case 3:
            DolgnostUa = StrFromStream(p);
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------

TCollIspol::TCollIspol(int32_t typeCalc3P) : FTypeCalc3P(typeCalc3P) {}

TCollIspol::~TCollIspol() { Clear(); }

void TCollIspol::Clear()
{
    FItem.clear();
    FSummaTrudDog = 0;
    FSummaCivilDog = 0;
}

TIspol *TCollIspol::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? FItem[size_t(index)].get() : nullptr;
}

int TCollIspol::GetIndexByItem(const TIspol *item) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItem[size_t(i)].get() == item)
            return i;
    return -1;
}

int TCollIspol::GetIndexByCode(const QString &code) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItem[size_t(i)]->Code == code)
            return i;
    return -1;
}

std::unique_ptr<TIspol> TCollIspol::CreateIspol(int) const
{
    // The variant is fixed here. A later change of FTypeCalc3P does not convert executors already
    // in the list; they have to be made anew.
    if (FTypeCalc3P == 2 || FTypeCalc3P == 3)
        return std::make_unique<TIspolAndDays>();
    return std::make_unique<TIspol>();
}

int TCollIspol::Add(std::unique_ptr<TIspol> item)
{
    // Room grows by StepArr places. Only the owning pointers move then, so TIspol addresses held
    // elsewhere stay valid.
    if (FItem.size() == FItem.capacity())
        FItem.reserve(FItem.size() + size_t(StepArr));
    item->ptrCollection = this;
    // An executor pays in the list's decimals: one made anew (a load, a
    // change of the calculation type) would otherwise round to whole units.
    item->SetDigCount(FDigCount);
    FItem.push_back(std::move(item));
    return HighIndex();
}

void TCollIspol::Delete(int index)
{
    if (index >= 0 && index < GetCount())
        FItem.erase(FItem.begin() + index);
}

bool TCollIspol::SwapItems(const TIspol *item1, const TIspol *item2)
{
    const int i1 = GetIndexByItem(item1);
    const int i2 = GetIndexByItem(item2);
    if (i1 < 0 || i2 < 0)
        return false;
    std::swap(FItem[size_t(i1)], FItem[size_t(i2)]);
    return true;
}

void TCollIspol::SetDigCount(uint8_t digits)
{
    FDigCount = digits;
    for (const auto &item : FItem)
        item->SetDigCount(digits);
}

// Adds wages that are already rounded, so the total agrees with the lines: 100.4 and 200.4 at 0
// decimals give 300, not 301.
double TCollIspol::CalcIspolColl()
{
    FSumma = 0;
    FSummaCivilDog = 0;
    FSummaTrudDog = 0;
    for (const auto &item : FItem) {
        const double wage = item->CalcIspol();
        FSumma += wage;
        if (item->DogovorType == 1)
            FSummaCivilDog += wage;
        else
            FSummaTrudDog += wage;
    }
    FSumma = RoundF(FDigCount, FSumma);
    FSummaTrudDog = RoundF(FDigCount, FSummaTrudDog);
    FSummaCivilDog = RoundF(FDigCount, FSummaCivilDog);
    return FSumma;
}

// The stream holds neither the calculation type, the decimals nor Parent: this list keeps its own,
// and the copies become executors of its variant.
void TCollIspol::AssignFrom(const TCollIspol &source) { AssignThroughStream(*this, source); }

void TCollIspol::SaveToStream(TStream &stream) const
{
    stream.WriteInt32(GetCount());
    for (const auto &item : FItem)
        item->SaveToStream(stream);
}

void TCollIspol::LoadFromStream(TStream &stream)
{
    Clear();
    const int32_t count = ReadListCount(stream, MinIspolBytes);
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<TIspol> item = CreateIspol();
        item->LoadFromStream(stream);
        Add(std::move(item));
    }
}

// Without a Parent the answer is null, which KoefVal takes as no coefficient.
TCollKoefficent *TCollIspol::get_Koef() { return Parent ? Parent->get_Koef() : nullptr; }

TCollKoefficentDC *TCollIspol::GetKoeffDC() { return Parent ? Parent->GetKoeffDC() : nullptr; }
