/*
 * Spreads a sum over the design stages of one chosen set, and builds, stores and copies such sets.
 * The list of sets passes FSummaSmt to the set at ActiveIndex, which writes a share into the Calc
 * of its included stages and returns their total. FSummaSmt, ActiveIndex and the percentages must
 * therefore be in place before Calculate, and a later change to them shows only after another
 * call. Storage is nested in tagged blocks, stages within sets within the list; computed amounts
 * are left out of it.
 */
#include "UClassSmetaStadii.h"

#include "UClassTypeAndConst.h"
#include "UStreamAssign.h"
#include "UtilSaveStream.h"

#include <cmath>

namespace {
struct TDefStadii : TNaborCollSmetaStadii {
    TDefStadii() { Init(); }
};
} // namespace

TNaborCollSmetaStadii &DefStadiiRef()
{
    // Built on the first call: a plain global here would run Init before StandardSets, defined
    // further down and filled at start-up, has its stages.
    static TDefStadii sets;
    return sets;
}

std::function<void(TNaborCollSmetaStadii &stadii, int lang)> ShowSmetaStadiiDialog;

namespace {

// Every stage and every set takes at least the end mark of its block.
constexpr int64_t StadiiMinBlockBytes = 2;

// Percentages are typed with a few decimals; their binary sums must still
// count as the 100 % they were meant to make.
constexpr double ProcentTolerance = 1e-9;

struct TStandardStage {
    const char16_t *Name[2];
    double Value;
    const char16_t *ValSt;
};

struct TStandardSet {
    const char16_t *Name[2];
    std::vector<TStandardStage> Stages;
};

const TStandardStage StageTEO = {{u"ТЭО (ЭП)", u"ТЕО (ЕП)"}, 20, u"20-25%"};

// The values of each set add up to 100, which Calculate requires before it places a remainder. Of
// a recommended range the first figure is the one used: 20 + 30 + 50 = 100, while the other ends,
// 25 + 35 + 40, make 100 as well.
const TStandardSet StandardSets[] = {
    {{u"3-х стадийное проектирование (ТЭО, П, Р)", u"3-х стадійне проєктування (ТЕО, П, Р)"},
     {StageTEO,
      {{u"Проект (П)", u"Проєкт (П)"}, 30, u"30-35%"},
      {{u"Рабочая документация (Р)", u"Робоча документація (Р)"}, 50, u"50-40%"}}},
    {{u"2-х стадийное проектирования (П, Р)", u"2-х стадійне проєктування (П, Р)"},
     {{{u"Проект (П)", u"Проєкт (П)"}, 40, u"40%"},
      {{u"Рабочая документация (Р)", u"Робоча документація (Р)"}, 60, u"60%"}}},
    {{u"2-х стадийное проектирования (ТЭО, РП)", u"2-х стадійне проєктування (ТЕО, РП)"},
     {StageTEO, {{u"Рабочий проект (РП)", u"Робочий проєкт (РП)"}, 80, u"80-75%"}}},
    {{u"1 стадийное проектирования (РП)", u"1 стадійне проєктування (РП)"},
     {{{u"Рабочий проект (РП)", u"Робочий проєкт (РП)"}, 100, u"100%"}}},
};

} // namespace

// ---------------------------------------------------------------------------
// TSmetaStadii

void TSmetaStadii::SaveToStream(TStream &stream) const
{
    // The fields go into tag 1 without marks between them, so their order must stay that of
    // LoadFromStream.
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    StrToStream(p, Name[0]);
    StrToStream(p, Name[1]);
    p.WriteDouble(Value);
    StrToStream(p, ValSt);
    w.Put(1);
    w.PutBool(2, IsCalc);
    w.PutInt32(3, idStadii);
    w.End();
}

void TSmetaStadii::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            StrFromStream(p, Name[0]);
            StrFromStream(p, Name[1]);
            Value = p.ReadDouble();
            StrFromStream(p, ValSt);
            break;
        case 2:
            if (p.Remaining() >= 1)
                IsCalc = p.ReadBool();
            break;
        case 3:
            if (p.Remaining() >= 4)
                idStadii = p.ReadInt32();
            break;
        // An unknown tag is passed over whole, since its payload has already been taken from the
        // stream into p.
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// TCollSmetaStadii

TSmetaStadii *TCollSmetaStadii::ItemByIdStadii(int id) const
{
    // Stages of the standard sets all have code 0, so there a search for 0 gives just the first
    // stage.
    return Item(FItem.FindIndex([id](const TSmetaStadii &stage) { return stage.idStadii == id; }));
}

void TCollSmetaStadii::InitFromListStadiiView(TCollSmetaStadii &list)
{
    list.Clear();
    for (int i = 0; i < StadiiViewCount; ++i) {
        auto stage = std::make_unique<TSmetaStadii>();
        stage->idStadii = ListStadiiView[0][i].id;
        stage->Name[0] = ListStadiiView[0][i].Name;
        stage->Name[1] = ListStadiiView[1][i].Name;
        // A starting value only: nine stages at 1 % make 9 %, so Calculate spreads 9 % of the sum
        // until the percentages are edited.
        stage->Value = 1.0;
        stage->IsCalc = true;
        list.Add(std::move(stage));
    }
}

double TCollSmetaStadii::GetProcentSum() const
{
    double sum = 0;
    for (const auto &stage : FItem)
        if (stage->IsCalc)
            sum += stage->Value;
    return sum;
}

double TCollSmetaStadii::Calculate(double sum)
{
    double total = 0;
    // Close to the largest double, so that any ordinary share is smaller; on equal shares the
    // earlier stage stays the candidate.
    double smallest = 1.7e308;
    int candidate = -1;
    for (int i = 0; i < Count(); ++i) {
        TSmetaStadii &stage = *Item(i);
        if (!stage.IsCalc)
            continue;
        stage.Calc = sum * (stage.Value / 100);
        total += stage.Calc;
        // The remainder goes to the smallest share whose kopecks, rounded
        // half to even, make 50; without one, to the first stage.
        const double exact = sum * stage.Value / 100;
        // With 1001 spread at 20, 30 and 50 % the shares are 200.2, 300.3 and 500.5; only the last
        // gives 50 here, so it becomes the candidate.
        const double halfTest = std::nearbyint((exact - std::trunc(exact)) * 100);
        if (stage.Calc < smallest && halfTest == 50) {
            smallest = stage.Calc;
            candidate = i;
        }
    }
    if (candidate < 0)
        candidate = 0;
    // At 100 % the difference is mere binary rounding and may be moved to one stage. At 40 + 50 %
    // of 1000 the missing 100 is meant to stay unspread, so nothing is added.
    if (Count() > 0 && std::abs(GetProcentSum() - 100) < ProcentTolerance && total != sum)
        Item(candidate)->Calc += sum - total;
    // Summed afresh, because the correction above changed a share after total was made.
    FSumma = 0;
    for (const auto &stage : FItem)
        if (stage->IsCalc)
            FSumma += stage->Calc;
    return FSumma;
}

void TCollSmetaStadii::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    StrToStream(p, Name[0]);
    StrToStream(p, Name[1]);
    w.Put(1);
    FItem.SaveItems(p);
    w.Put(2);
    w.End();
}

void TCollSmetaStadii::LoadFromStream(TStream &stream)
{
    // Clear empties only the stages; the names stay as they were if the stream has no tag 1.
    Clear();
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            StrFromStream(p, Name[0]);
            StrFromStream(p, Name[1]);
            break;
        case 2:
            FItem.LoadItems(p, StadiiMinBlockBytes);
            break;
        default:
            break;
        }
    }
}

// The stream carries neither the shares, the total nor the count of decimals, so the copy needs
// its own Calculate and SetDigCount.
void TCollSmetaStadii::AssignFrom(const TCollSmetaStadii &source) { AssignThroughStream(*this, source); }

// ---------------------------------------------------------------------------
// TNaborCollSmetaStadii

void TNaborCollSmetaStadii::SetDigCount(int32_t digits)
{
    // Reaches only the sets present now; sets added later keep their own count until this is
    // called again.
    FDigCount = digits;
    for (const auto &list : FItem)
        list->SetDigCount(digits);
}

// A second call appends the same sets again, giving eight.
void TNaborCollSmetaStadii::Init()
{
    for (const TStandardSet &set : StandardSets) {
        auto list = std::make_unique<TCollSmetaStadii>();
        list->Name[0] = QString::fromUtf16(set.Name[0]);
        list->Name[1] = QString::fromUtf16(set.Name[1]);
        for (const TStandardStage &def : set.Stages) {
            auto stage = std::make_unique<TSmetaStadii>();
            stage->idStadii = 0;
            stage->Name[0] = QString::fromUtf16(def.Name[0]);
            stage->Name[1] = QString::fromUtf16(def.Name[1]);
            stage->Value = def.Value;
            stage->ValSt = QString::fromUtf16(def.ValSt);
            stage->IsCalc = true;
            list->Add(std::move(stage));
        }
        Add(std::move(list));
    }
}

QString TNaborCollSmetaStadii::GetNameActiveStad(int Lang) const
{
    const TCollSmetaStadii *active = Item(ActiveIndex);
    // Any language other than 1 gets the Russian name.
    return active ? active->Name[Lang == 1 ? 1 : 0] : QString();
}

double TNaborCollSmetaStadii::Calculate()
{
    // Reset first, so that an ActiveIndex outside the list gives 0 and not the previous total.
    FSumma = 0;
    if (TCollSmetaStadii *active = Item(ActiveIndex))
        FSumma = active->Calculate(FSummaSmt);
    return FSumma;
}

void TNaborCollSmetaStadii::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    w.PutInt32(1, ActiveIndex);
    FItem.SaveItems(w.Payload());
    w.Put(2);
    w.End();
}

void TNaborCollSmetaStadii::LoadFromStream(TStream &stream)
{
    Clear();
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            // The index is taken without a check against the sets; its users here go through Item,
            // which gives none outside the range.
            if (p.Remaining() >= 4)
                ActiveIndex = p.ReadInt32();
            break;
        case 2:
            FItem.LoadItems(p, StadiiMinBlockBytes);
            break;
        default:
            break;
        }
    }
}

void TNaborCollSmetaStadii::AssignFrom(const TNaborCollSmetaStadii &source) { AssignThroughStream(*this, source); }

// A given form takes precedence over the dialog. Calling an empty std::function would throw, so
// without a form and a bound dialog nothing happens.
void TNaborCollSmetaStadii::LoadWindow(ISmetaStadiiView *form, int Lang)
{
    if (form)
        form->LoadStadii(*this, Lang);
    else if (ShowSmetaStadiiDialog)
        ShowSmetaStadiiDialog(*this, Lang);
}
