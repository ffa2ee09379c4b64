/*
 * Computes the labour of inspection work items and adds it up over a list. An item is loaded or
 * filled in, CalcTrud derives its labour and the formula text, and the list's Calculate calls it
 * for the items that take part and keeps the totals. Copies go through the same stream records as
 * storage, so derived values are not carried along and must be calculated again.
 */
#include "UClassResObserve.h"

#include "URecordStreams.h"
#include "ULangTexts.h"
#include "UStreamAssign.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <cmath>

QString ObserveNum(double v) { return FormatFloat(QStringLiteral("0.###"), v); }

QString RemoveFirstOf(QString text, const QString &part)
{
    const qsizetype at = text.indexOf(part);
    if (at >= 0)
        text.remove(at, part.size());
    return text;
}

void TResObserve::Clear()
{
    for (int l = 0; l < 2; ++l) {
        Name[l].clear();
        Size[l].clear();
    }
    Value = 0;
    Trud = 0;
    IsCalc = true;
    id = 0;
    stRaschet.clear();
}

double TResObserve::CalcTrud()
{
    Trud = 0;
    stRaschet.clear();
    // Value 5 for a size of 100 and a volume of 150 gives 5 + 50 / 100 * 5 = 7.5; a volume of 50
    // gives 2.5. A zero size becomes NAN, so it shares the failure exit with an overflowing
    // result, where stRaschet stays empty.
    const double trud = SizeVal == 0 ? NAN : Value + (ObemVal - SizeVal) / SizeVal * Value;
    if (!std::isfinite(trud)) {
        Trud = -1;
        return Trud;
    }
    Trud = trud;
    const QString s = QString::number(SizeVal);
    stRaschet = QStringLiteral("(") + ObserveNum(Value) + QStringLiteral(" + (") + ObserveNum(ObemVal) +
                QStringLiteral(" - ") + s + QStringLiteral(") / ") + s + QStringLiteral(" * ") + ObserveNum(Value) +
                QStringLiteral(")");
    return Trud;
}

QString TResObserve::GetSizePrn(int Lang) const
{
    if (Lang != 0 && Lang != 1)
        return QString();
    // The longer text must be cut first, since it contains the shorter one: "люд.-год., 100 м2"
    // becomes "м2", whereas the reverse order would leave "100 м2".
    QString text = RemoveFirstOf(Size[Lang], QStringLiteral("люд.-год., 100"));
    return RemoveFirstOf(text, QStringLiteral("люд.-год.,")).trimmed();
}

bool TResObserve::IsNameExist(int Lang) const { return LangTextExists(Name, Lang); }
bool TResObserve::IsSizeExist(int Lang) const { return LangTextExists(Size, Lang); }
QString TResObserve::GetNameByLang(int Lang) const { return LangTextOrOther(Name, Lang); }
QString TResObserve::GetSizeByLang(int Lang) const { return LangTextOrOther(Size, Lang); }

// Trud and stRaschet are not in the record, so CalcTrud has to be run on the copy.
void TResObserve::Assign(const TResObserve &src) { AssignThroughStream(*this, src); }

void TResObserve::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    p.WriteInt32(id);
    for (const QString *text : {&Name[0], &Name[1], &Size[0], &Size[1]})
        StrToStream(p, *text);
    p.WriteDouble(Value);
    p.WriteBool(IsCalc);
    p.WriteInt32(SizeVal);
    w.Put(1);
    StrToStream(p, Obem);
    p.WriteDouble(ObemVal);
    w.Put(2);
    w.End();
}

void TResObserve::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t code = GetPropertyS(stream, p); code != END_OF_PROPERTY; code = GetPropertyS(stream, p)) {
        switch (code) {
        case 1:
            id = p.ReadInt32();
            // The order must match SaveToStream, as the fields inside a property carry no marks of
            // their own.
            for (QString *text : {&Name[0], &Name[1], &Size[0], &Size[1]})
                *text = StrFromStream(p);
            Value = p.ReadDouble();
            IsCalc = p.ReadBool();
            SizeVal = p.ReadInt32();
            break;
        case 2:
            Obem = StrFromStream(p);
            ObemVal = p.ReadDouble();
            break;
        default:
            break;
        }
    }
}

// ---------------------------------------------------------------------------

void TCollResObserve::Clear()
{
    FItem.clear();
    FSummaTrud = 0;
    FSummaValue = 0;
}

TResObserve *TCollResObserve::GetItem(int idx) const
{
    return idx >= 0 && idx < GetCount() ? FItem[size_t(idx)].get() : nullptr;
}

void TCollResObserve::Add(std::unique_ptr<TResObserve> res)
{
    // Room is reserved StepArr places at a time: with the default, a full list of 100 asks for
    // 200.
    if (GetCount() == static_cast<int>(FItem.capacity()))
        FItem.reserve(FItem.size() + size_t(StepArr));
    FItem.push_back(std::move(res));
}

void TCollResObserve::Assign(const TCollResObserve &src) { AssignThroughStream(*this, src); }

double TCollResObserve::Calculate()
{
    FSummaTrud = 0;
    FSummaValue = 0;
    for (const auto &res : FItem) {
        if (!res->IsCalc)
            continue;
        // Rounding at each step affects the total: 0.004 added twice stays 0, while the plain sum
        // 0.008 would round to 0.01.
        FSummaValue = RoundF(2, FSummaValue + res->Value);
        // An item without a size still counts in the norms, but its -1 from CalcTrud must not
        // reduce the labour total.
        if (res->SizeVal != 0)
            FSummaTrud = RoundF(2, FSummaTrud + res->CalcTrud());
    }
    return 0;
}

void TCollResObserve::SaveToStream(TStream &stream) const { SaveItemsRecord(stream, FItem); }

void TCollResObserve::LoadFromStream(TStream &stream)
{
    // Add appends, so old items must go first. The totals stay 0 until Calculate is called.
    Clear();
    LoadItemsRecord<TResObserve>(stream, [this](std::unique_ptr<TResObserve> res) { Add(std::move(res)); });
}
