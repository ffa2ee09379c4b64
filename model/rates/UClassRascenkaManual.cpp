/*
 * Prices hand-entered estimate lines and keeps the list that owns them. CalcRascColl has each line
 * take its executors' total, file it under one kind of costs and spread it by percentages; the
 * list then adds, rounds and merges the results. Decimals, stage and calculation type are pushed
 * down from list to lines, while a change of the calculate flag travels up from a line through the
 * list to the list's own owner. Loading does not run CalcRasc, so the sums have to be calculated
 * afterwards.
 */
#include "UClassRascenkaManual.h"

#include "Translation.h"
#include "UClassKoefProc.h"
#include "UClassLogFile.h"
#include "UClassRascenkaParent.h"
#include "UPIRExceptions.h"
#include "URecordStreams.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <stdexcept>

namespace {

// A line record takes at least its kind byte and its end mark.
constexpr int64_t ManualMinLineBytes = 3;

// Reads one part of a line's record; a failure becomes the error of that
// code (the cause goes to the log).
template <class Read>
void ReadPart(Read read, const QString &message)
{
    try {
        read();
    } catch (const std::exception &e) {
        // The cause is logged before the throw because the new exception carries only the message.
        // Exceptions not derived from std::exception pass through unchanged.
        LogFile->Write(message + QStringLiteral(": ") + QString::fromStdString(e.what()));
        throw EPIRExceptions(message);
    }
}

} // namespace

TRascenkaManual::TRascenkaManual(int32_t typeCalc3P, TRascenkaClassType kind)
    : FTypeCalc3P(typeCalc3P),
      ClassType(kind),
      CollIsp(std::make_unique<TCollIspol>(typeCalc3P)),
      Proc(std::make_unique<TCollProcentRasc>()),
      KoefsProc(std::make_unique<TCollKoefProc>())
{
    // The owner is still null from its member initializer, so this stores the flag and notifies
    // nobody.
    SetIsCalculate(true);
    SetPtrCollection(nullptr);
}

// Defined where TCollKoefProc is complete; the header only declares that class, and unique_ptr
// needs the full type to delete it.
TRascenkaManual::~TRascenkaManual() = default;

QString TRascenkaManual::get_Summa() { return FormatFloat(GetRoundString(FDigCount, true), FSumma); }

void TRascenkaManual::SetPtrCollection(IParent *owner)
{
    FptrCollection = owner;
    CollIsp->Parent = owner;
}

void TRascenkaManual::SetIsCalculate(bool value)
{
    FIsCalculate = value;
    // The list hands the flag on to its own owner and leaves the sibling lines as they are. No sum
    // is recalculated.
    if (FptrCollection)
        FptrCollection->SetIsCalculate(value);
}

void TRascenkaManual::SetDigCount(uint8_t digits)
{
    FDigCount = digits;
    CollIsp->SetDigCount(digits);
}

void TRascenkaManual::SetStadSmeta(int32_t stage)
{
    FStadSmeta = stage;
    Proc->set_StadProekt(stage);
}

void TRascenkaManual::SetTypeCalc3P(int32_t type)
{
    FTypeCalc3P = type;
    // The type must be in place before the reload below, because the reload is what makes the
    // executors. Rewind is needed since the stream has just been written to its end.
    CollIsp->FTypeCalc3P = type;
    // Read back through the list's own stream, every executor is made as
    // the variant of the new type with its data.
    TMemoryStream s;
    CollIsp->SaveToStream(s);
    s.Rewind();
    CollIsp->LoadFromStream(s);
    CalcRasc();
}

double TRascenkaManual::CalcRasc()
{
    // A kind of costs outside its table (a damaged record) prices nothing:
    // the totals by kind could not hold the cost that the shares by kinds
    // of works would take in.
    FSumma = FIsCalculate && FVidZatrat < VidZatratCount ? CollIsp->CalcIspolColl() : 0.0;
    FSummaSt = FormatFloat(GetFormatString(FDigCount, false, false, true), FSumma);
    // The whole array is cleared, not one slot: after a line of 500 moves from one kind of costs
    // to another, the old slot would otherwise still hold 500.
    ZeroSumArrays(FSums);
    FSummaWOProc = FSumma;
    if (FVidZatrat < VidZatratCount)
        FSums[FVidZatrat] = FSumma;
    // The coefficients have to reach the percentages before CalcItemsSums spreads the cost.
    Proc->KoefToProc(KoefsProc.get());
    Proc->CalcItemsSums(Proc->StadProekt(), FSumma, FSummaWOProc);
    return 0;
}

void TRascenkaManual::ReNumRascAll(const QString &, int &, int &StartPos)
{
    if (FIsCalculate) {
        // The counter holds the last number given, so it is raised before use. From 0, lines that
        // are on, off and on get "1", an empty number and "2", and the counter ends at 2.
        ++StartPos;
        Num = QString::number(StartPos);
    } else {
        Num.clear();
    }
}

void TRascenkaManual::DeleteKoefProc(int ID_Proc, const QString &GuidKoef) { KoefsProc->DeleteKoef(ID_Proc, GuidKoef); }

void TRascenkaManual::SaveToStream(TStream &stream) const
{
    // A line of an estimate: in place, as TRascenkaBase.
    TPropertyWriter w(stream, TPropertyWriter::TPayloads::InPlace);
    // One buffer serves all the properties: what is written to it goes out under the tag of the
    // next Put. The strings of tag 1 carry no labels, so LoadFromStream must read them in this
    // same order.
    TMemoryStream &p = w.Payload();
    StrToStream(p, Num);
    StrToStream(p, Name);
    StrToStream(p, Prim);
    w.Put(1);
    CollIsp->SaveToStream(p);
    w.Put(2);
    Proc->SaveToStream(p);
    w.Put(3);
    KoefsProc->SaveToStream(p);
    w.Put(4);
    w.PutBool(5, FIsCalculate);
    w.End();
}

void TRascenkaManual::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            Num = StrFromStream(p);
            Name = StrFromStream(p);
            Prim = StrFromStream(p);
            break;
        case 2:
            CollIsp->LoadFromStream(p);
            break;
        case 3:
            // The two codes tell which part failed, percentages (3001) or coefficients (3002). An
            // exception from the executors is not translated.
            ReadPart([&] { Proc->LoadFromStream(p); }, Tr(QStringLiteral("Ошибка при чтении расценки. Код 3001")));
            break;
        case 4:
            ReadPart([&] { KoefsProc->LoadFromStream(p); },
                     Tr(QStringLiteral("Ошибка при чтении расценки. Код 3002")));
            break;
        case 5:
            // Set directly rather than through SetIsCalculate, so that reading a line never sends
            // its flag to an owner.
            FIsCalculate = p.ReadBool();
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------

TCollRascenkaManual::TCollRascenkaManual(int32_t typeCalc3P, IParent *Parent)
    : Proc(std::make_unique<TCollProcentRasc>()), Parent(Parent)
{
    SetTypeCalc3P(typeCalc3P);
}

TCollRascenkaManual::~TCollRascenkaManual() { Clear(); }

void TCollRascenkaManual::Clear() { FItem.clear(); }

TRascenkaManual *TCollRascenkaManual::GetItem(int index) const
{
    return index >= 0 && index < GetCount() ? FItem[size_t(index)].get() : nullptr;
}

int TCollRascenkaManual::GetIndexByItem(const TRascenkaManual *line) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (FItem[size_t(i)].get() == line)
            return i;
    return -1;
}

int TCollRascenkaManual::Add(std::unique_ptr<TRascenkaManual> line) { return InsertAfter(std::move(line), nullptr); }

int TCollRascenkaManual::InsertAfter(std::unique_ptr<TRascenkaManual> line, const TRascenkaManual *After)
{
    // A null After is never found, as the list holds no null lines, and so means the end. With
    // After at index 1 of 4 lines, the new line gets index 2.
    const int after = GetIndexByItem(After);
    const int place = After && after >= 0 ? after + 1 : GetCount();
    // Capacity grows by StepArr at a time, from 100 to 200 by default. This comes before begin()
    // is taken below, because reserve invalidates iterators.
    if (FItem.size() == FItem.capacity())
        FItem.reserve(FItem.size() + size_t(StepArr));
    line->SetPtrCollection(this);
    // A line joins in the list's decimals and stage, as its executors join
    // in their list's: one made by a load or by the editor would otherwise
    // round to whole units and spread its cost at another stage.
    line->SetDigCount(FDigCount);
    line->SetStadSmeta(FStadSmeta);
    FItem.insert(FItem.begin() + place, std::move(line));
    return place;
}

void TCollRascenkaManual::Delete(int index)
{
    if (index >= 0 && index < GetCount())
        FItem.erase(FItem.begin() + index);
}

bool TCollRascenkaManual::SwapItems(const TRascenkaManual *line1, const TRascenkaManual *line2)
{
    const int i1 = GetIndexByItem(line1);
    const int i2 = GetIndexByItem(line2);
    if (i1 < 0 || i2 < 0)
        return false;
    // Only the owning pointers change places, so pointers to the lines stay valid. The lines keep
    // their old numbers until ReNumRascAll runs.
    std::swap(FItem[size_t(i1)], FItem[size_t(i2)]);
    return true;
}

void TCollRascenkaManual::SetDigCount(uint8_t digits)
{
    FDigCount = digits;
    for (const auto &line : FItem)
        line->SetDigCount(digits);
}

void TCollRascenkaManual::SetStadSmeta(int32_t stage)
{
    FStadSmeta = stage;
    Proc->set_StadProekt(stage);
    for (const auto &line : FItem)
        line->SetStadSmeta(stage);
}

void TCollRascenkaManual::SetTypeCalc3P(int32_t type)
{
    FTypeCalc3P = type;
    // Each line recalculates itself here, but the list's own totals are refreshed only by
    // CalcRascColl.
    for (const auto &line : FItem)
        line->SetTypeCalc3P(type);
}

void TCollRascenkaManual::ReNumRascAll(const QString &StRazdel, int &StartRazdel, int &StartPos)
{
    for (const auto &line : FItem)
        line->ReNumRascAll(StRazdel, StartRazdel, StartPos);
}

double TCollRascenkaManual::getSummaTrudDog() const
{
    double sum = 0;
    for (const auto &line : FItem)
        sum += line->CollIsp->FSummaTrudDog;
    return RoundF(FDigCount, sum);
}

double TCollRascenkaManual::getSummaCivilDog() const
{
    double sum = 0;
    for (const auto &line : FItem)
        sum += line->CollIsp->FSummaCivilDog;
    return RoundF(FDigCount, sum);
}

double TCollRascenkaManual::CalcRascColl()
{
    FSumma = 0;
    ZeroSumArrays(FSums);
    // Without this, a second calculation would add the lines' percentages to those merged by the
    // first.
    Proc->Clear();
    for (const auto &line : FItem) {
        line->CalcRasc();
        for (int vz = 0; vz < VidZatratCount; ++vz)
            FSums[vz] += line->FSums[vz];
        // Must follow the line's CalcRasc, since the merge takes the line's fresh cost along with
        // its percentages.
        Proc->AddColl(*line->Proc, line->FSumma);
    }
    for (double &sum : FSums) {
        sum = RoundF(FDigCount, sum);
        // The total is built from the rounded sums so that it always equals its parts: with no
        // decimals, 1.4 and 1.4 give 1 + 1 = 2, not 3.
        FSumma += sum;
    }
    Proc->CalcItemsProc(FStadSmeta, true, FSumma);
    return FSumma;
}

TCollKoefficent *TCollRascenkaManual::get_Koef() { return Parent ? Parent->get_Koef() : nullptr; }

TCollKoefficentDC *TCollRascenkaManual::GetKoeffDC() { return Parent ? Parent->GetKoeffDC() : nullptr; }

bool TCollRascenkaManual::GetIsCalculate() { return Parent ? Parent->GetIsCalculate() : true; }

void TCollRascenkaManual::SetIsCalculate(bool value)
{
    if (Parent)
        Parent->SetIsCalculate(value);
}

void TCollRascenkaManual::SetIsCalculateToDown(bool value)
{
    for (const auto &line : FItem)
        line->SetIsCalculate(value);
}

void TCollRascenkaManual::SaveToStream(TStream &stream) const
{
    stream.WriteInt32(GetCount());
    for (const auto &line : FItem) {
        // The kind stands outside the line's record, so the loader can decide to skip a record
        // before parsing it.
        stream.WriteByte(line->ClassType);
        line->SaveToStream(stream);
    }
}

void TCollRascenkaManual::LoadFromStream(TStream &stream)
{
    Clear();
    const int32_t count = ReadListCount(stream, ManualMinLineBytes);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t kind = stream.ReadByte();
        if (kind != tpManual) {
            // The record must be consumed whole, or the next kind byte would be read from its
            // middle. The logged position counts stored records: if the second of three is
            // skipped, the third gets index 1.
            SkipPropertyRecord(stream);
            LogFile->Write(QStringLiteral("Строка сметы неизвестного вида %1 (позиция %2) пропущена при чтении")
                               .arg(kind)
                               .arg(i + 1));
            continue;
        }
        auto line = std::make_unique<TRascenkaManual>(FTypeCalc3P, tpManual);
        line->LoadFromStream(stream);
        // Added only once fully read: if reading throws, the unfinished line is freed and the
        // lines before it stay in the list.
        Add(std::move(line));
    }
}
