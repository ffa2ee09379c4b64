/*
 * Calculates the cost of a road safety audit as a percentage of the design cost, held between a
 * minimum and a maximum. The formulas are scripts in dzIziskLive, filled from AutoVars;
 * CalcDocument runs them and then applies the additional costs through Rasch. The percentage comes
 * from RaschetKev, which the scripts reach as РАСЧЕТК through TFunctionsModuleAuto. A script
 * function can return only a number, so RaschetKev leaves its explaining texts in FRaschet, which
 * TAutoRunScope makes reachable for the length of a run. Flags and ids of the document live in
 * FPropJson and are stored with it.
 */
#include "UClassSmetaAuto.h"
#include "UDocumentKeys.h"

#include "Calculator.h"
#include "UClassAct.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassTypeAndConst.h"
#include "USmetaHead.h"
#include "UtilSaveStream.h"
#include "Util.h"

#include <array>

namespace {

// These two keys name values inside the stored FPropJson; with another spelling, values already
// saved would no longer be found.
const QString SelectListKey = QStringLiteral("SmetaSelectListGuid");
const QString PodryadKey = QStringLiteral("PodryadOrgId");
// Must equal the last name in AutoVars: the list is told its result by this name and CalcDocument
// looks it up.
const QString ResultVar = QStringLiteral("В_а");
// Holds 0 when the cost lies within the limits, 1 when it was raised to the minimum and 2 when it
// was cut to the maximum.
const QString BoundFlagVar = QStringLiteral("НТ1");
// The printed-document kind of an audit estimate.
constexpr int PrintKindAuto = 12;
constexpr int32_t StageAuto = 3;

// The percentage table: the design cost in thousands of UAH at each bound
// and the percentage there.
constexpr std::array<double, 7> Bounds = {0, 500, 1500, 3000, 5000, 10000, 20000};
// Paired with Bounds by index, so both arrays change together. The equal first two entries keep
// the percentage at 10 up to 500 thousand; from there it falls in straight lines between the
// bounds.
constexpr std::array<double, 7> Percents = {10, 10, 7, 6, 5, 3, 2};
// The unit of the texts: the calculation always asks for the Ukrainian one.
const QString UnitText = QStringLiteral(" тис.грн.");

// F writes the outermost bounds for costs outside the table; G writes the figures of an
// interpolated case.
QString F(double v) { return FormatFloat(QStringLiteral("#,##0.0##"), v); }
QString G(double v) { return FormatFloat(GetRoundString3(0, true), v); }

// One variable of the audit list.
struct TAutoVar {
    // The texts are UTF-16 literals, which dzIziskLiveInit turns into QString.
    const char16_t *Name;
    const char16_t *DescrRu;
    const char16_t *DescrUa;
    const char16_t *Script;
    double Value;
    uint8_t Digits;
    int Level;
    TKindVarItem Kind;
    bool Visible;
};

// В takes its percentage from ВП, В_р applies it, and the script of НТ1 sets both the flag and
// В_а, which has no script of its own. For ВП 2000000 the percentage is 6.667 and В_р 133340,
// within the limits, so В_а is the same and НТ1 is 0. For ВП 100000, 10 % gives 10000, so В_а
// becomes 15000 and НТ1 1. For ВП 60000000, 2 % gives 1200000, so В_а becomes 1000000 and НТ1 2.
const TAutoVar AutoVars[] = {
    {u"ВП", u"Стоимость проектных работ, грн.", u"Вартість проєктних робіт, грн.", u"", 0, 254, 1, kvVar, true},
    {u"В_min", u"Минимальное значение стоимости аудита безопасности автомобильных дорог, грн.",
     u"Мінімальне значення вартості аудиту безпеки автомобільних доріг, грн.", u"", 15000, 254, 1, kvConst, true},
    {u"В_max", u"Максимальное значение стоимости аудита безопасности автомобильных дорог, грн.",
     u"Максимальне значення вартості аудиту безпеки автомобільних доріг, грн.", u"", 1000000, 254, 1, kvConst, true},
    {u"В", u"Процент от стоимости проектных работ, %", u"Відсоток від вартості проєктних робіт, %",
     u" В = РАСЧЕТК(ВП)", 0, 254, 1, kvFormula, true},
    {u"В_р", u"Расчет стоимости аудита безопасности автомобильных дорог, грн.",
     u"Розрахунок вартості аудиту безпеки автомобільних доріг, грн.", u"В_р =  ВП * (В / 100) ", 0, 255, 1,
     kvFormula, true},
    {u"НТ1", u"", u"",
     u" НТ1 = 0; В_а = В_р; if В_р < В_min then begin В_а = В_min; НТ1 = 1; end else begin if В_р > В_max then "
     u"begin В_а = В_max; НТ1 = 2; end end",
     0, 254, 1, kvConst, false},
    {u"В_а", u"Стоимость аудита безопасности автомобильных дорог, грн.",
     u"Вартість аудиту безпеки автомобільних доріг, грн.", u"", 0, 255, 0, kvFormula, true},
};

// Index 0 is Russian, 1 Ukrainian. The amounts are written out here and in MaxNote, so a change of
// В_min or В_max in AutoVars has to be repeated in the texts.
const QString MinNote[2] = {
    QStringLiteral("( минимальное значение стоимости аудита безопасности автомобильных дорог 15000 грн. )"),
    QStringLiteral("( мінімальне значення вартості аудиту безпеки автомобільних доріг 15000 грн. )"),
};
const QString MaxNote[2] = {
    QStringLiteral("( максимальное значение стоимости аудита безопасности автомобильных дорог 1000000 грн. )"),
    QStringLiteral("( максимальне значення вартості аудиту безпеки автомобільних доріг 1000000 грн. )"),
};

// The record of the audit estimate whose list runs; none outside a run.
// Calculations run on the GUI thread, one at a time.
TRaschetAuto *RunningRecord = nullptr;

// The module is on the interpreter's list, and the record the function
// writes to is set, for one run; both are undone also when the run
// raises.
class TAutoRunScope {
public:
    // FPrevious is taken before the pointer is overwritten, so a scope opened inside another gives
    // the outer record back when it ends.
    explicit TAutoRunScope(TRaschetAuto &record) : FPrevious(RunningRecord)
    {
        RunningRecord = &record;
        TCalculator::AddModule(TFunctionsModuleAuto::Create);
    }
    ~TAutoRunScope()
    {
        TCalculator::RemoveModule(TFunctionsModuleAuto::Create);
        RunningRecord = FPrevious;
    }
    // A copy would remove the module and restore the pointer a second time.
    TAutoRunScope(const TAutoRunScope &) = delete;
    TAutoRunScope &operator=(const TAutoRunScope &) = delete;

private:
    TRaschetAuto *FPrevious;
};

} // namespace

// Returns the percentage for a cost of x UAH and writes the steps to the record: the cost, the
// percentage, the bounds, the percentages at them and the formula as text. Outside the table the
// end percentages apply, inside it the value is interpolated.
double RaschetKev(double x, TRaschetAuto &record)
{
    record.CostSmrTotal = x;
    // The table counts in thousands; three decimals keep the cost to the whole hryvnia.
    const double p = RoundF(3, x / 1000);
    // Has to be emptied: the test below takes a filled RaschetK to mean that one of the outer
    // cases applied, and text from an earlier run would suppress the interpolation.
    record.RaschetK.clear();
    record.BoundaryStr.clear();
    const size_t last = Bounds.size() - 1;
    double v = 0;
    // Only a negative cost gets here, as the first bound is 0.
    if (p < Bounds[0]) {
        v = Percents[0];
        record.RaschetK = QStringLiteral("< ") + F(Bounds[0]) + UnitText;
        record.BoundaryStr = QStringLiteral("< ") + F(Bounds[0]);
    } else if (p == Bounds[last]) {
        v = Percents[last];
        record.RaschetK = QStringLiteral("= ") + F(Bounds[last]) + UnitText;
        record.BoundaryStr = record.RaschetK;
    } else if (p > Bounds[last]) {
        v = Percents[last];
        record.RaschetK = QStringLiteral("> ") + F(Bounds[last]) + UnitText;
        record.BoundaryStr = record.RaschetK;
    }
    if (!record.RaschetK.isEmpty()) {
        record.ValueStr = FormatFloat(GetRoundString3(0, false), v);
    } else {
        size_t i = 0;
        // Stops at the last segment, so i + 1 stays inside the arrays. A cost equal to a bound
        // opens the next segment: 1500 ends with i = 2, the segment 1500 to 3000, and gives
        // exactly 7.
        while (i + 1 < last && Bounds[i + 1] <= p)
            ++i;
        const double b1 = Bounds[i], b2 = Bounds[i + 1], v1 = Percents[i], v2 = Percents[i + 1];
        // For 2000 the segment is 1500 to 3000 with 7 and 6 percent: 7 + 500 * (6 - 7) / 1500 =
        // 6.667.
        v = RoundF(3, v1 + (p - b1) * (v2 - v1) / (b2 - b1));
        record.BoundaryStr = G(b1) + QLatin1Char('-') + G(b2);
        record.ValueStr = G(v1) + QLatin1Char('-') + G(v2);
        // Repeats the calculation above as text with its figures filled in; a change of the
        // formula has to be made in both places.
        record.RaschetK = QStringLiteral("ОКРУГЛ((") + G(v1) + QStringLiteral("+ (") + G(p) + QStringLiteral("- ") +
                          G(b1) + QStringLiteral(" ) * (") + G(v2) + QStringLiteral("- ") + G(v1) +
                          QStringLiteral(" ) / (") + G(b2) + QStringLiteral("- ") + G(b1) + QStringLiteral(" )),3)");
    }
    record.Procent = v;
    // A cost that rounds to zero returns 0 to the script, while Procent and the texts keep the 10
    // found in the first segment.
    return p == 0 ? 0 : v;
}

// ---------------------------------------------------------------------------

TVarItemExpert::TVarItemExpert(ICollCalculator *parent) : TVarItemDC(parent, DigCountNotSet, QStringLiteral("Extended"))
{
}

// Handed to dzIziskLive in the constructor of the document, so that the list makes items of this
// type; the int is not used.
std::unique_ptr<IVarItem> VarItemExpertCreate(ICollCalculator *parent, int)
{
    return std::make_unique<TVarItemExpert>(parent);
}

TFunctionsModuleAuto::TFunctionsModuleAuto(TfsScript &script) : TfsRTTIModule(script)
{
    // The name must stay the one called in the script of В and compared in CallMethod. The handler
    // captures this, so the module has to live as long as the script may call it.
    script.AddMethod(QStringLiteral("function РАСЧЕТК(x : Double) : Double"),
                     [this](const QString &name, TfsArgs args) { return CallMethod(name, args); });
}

std::unique_ptr<TfsRTTIModule> TFunctionsModuleAuto::Create(TfsScript &script)
{
    return std::make_unique<TFunctionsModuleAuto>(script);
}

// Both names pass through fsUpperName, so the case of the letters does not matter. Another name or
// a call without arguments gives an empty value. The percentage is returned to the script, the
// remaining figures go to the record.
TfsValue TFunctionsModuleAuto::CallMethod(const QString &name, TfsArgs args)
{
    if (fsUpperName(name) != fsUpperName(QStringLiteral("РАСЧЕТК")) || args.empty())
        return TfsValue();
    // A call outside an audit run has no estimate to keep its figures.
    TRaschetAuto scratch;
    return RaschetKev(args[0].ToDouble(), RunningRecord ? *RunningRecord : scratch);
}

// ---------------------------------------------------------------------------

TSmetaDocumentAuto::TSmetaDocumentAuto(TCollSmetaDocument *project)
    : TSmetaDocument(project),
      FPropJson(std::make_unique<TPropJSON>()),
      dzIziskLive(std::make_unique<TCollCalculatorDCPokaz>(ResultVar, VarItemExpertCreate))
{
    // Type and stage are fixed for this document; the list is filled last, when dzIziskLive
    // exists.
    TypeSmeta = tdAuto;
    FStadSmeta = StageAuto;
    dzIziskLiveInit(*dzIziskLive);
}

TSmetaDocumentAuto::~TSmetaDocumentAuto() = default;

void TSmetaDocumentAuto::dzIziskLiveInit(TCollCalculatorDCPokaz &list)
{
    // Clearing first lets the list be set up again without doubling its variables; values entered
    // before are lost.
    list.ClearAll();
    for (const TAutoVar &def : AutoVars) {
        // The item gets its list as parent when it is made and passes into the ownership of the
        // list at the Add below.
        auto v = std::make_unique<TVarItemExpert>(&list);
        v->SetVarName(QString::fromUtf16(def.Name));
        v->SetDiscript(0, QString::fromUtf16(def.DescrRu));
        v->SetDiscript(1, QString::fromUtf16(def.DescrUa));
        v->SetScript(QString::fromUtf16(def.Script));
        v->SetValue(def.Value);
        v->SetDigCount(def.Digits);
        v->SetLevel(def.Level);
        v->SetKind(def.Kind);
        if (!def.Visible)
            v->SetVisible(false);
        list.Add(std::move(v));
    }
    // Set here too, so that a list made with another result name also ends up right.
    list.ResultVar = ResultVar;
}

void TSmetaDocumentAuto::set_NameZakaz(const QString &value) { SetParamText(NameZakaz, value); }

// This document counts under vzNone only: its sum is given when the set contains that kind,
// otherwise 0.
double TSmetaDocumentAuto::getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet)
{
    return kinds.Contains(vzNone) ? get_SummaBezNds() : 0;
}

// A document without the key is calculated, as 1 is the fallback.
bool TSmetaDocumentAuto::GetIsCalculate()
{
    int value = 1;
    FPropJson->ValueInt(IsCalculateKey, value, 1);
    return value != 0;
}

void TSmetaDocumentAuto::SetIsCalculate(bool value) { FPropJson->AddInt(IsCalculateKey, value ? 1 : 0); }

void TSmetaDocumentAuto::SetIncludeIn1P(int value) { FPropJson->AddInt(IncludeIn1PKey, value); }

// Unlike the calculation flag this one is off, 0, while the key is missing.
int TSmetaDocumentAuto::GetIncludeIn1P()
{
    int value = 0;
    FPropJson->ValueInt(IncludeIn1PKey, value, 0);
    return value;
}

QString TSmetaDocumentAuto::GetSmetaSelectListGuid() { return FPropJson->ValueStr(SelectListKey); }

void TSmetaDocumentAuto::SetSmetaSelectListGuid(const QString &value) { FPropJson->Add(SelectListKey, value); }

// Gives -1 when no id has been stored.
int TSmetaDocumentAuto::GetIdPodryad()
{
    int value = -1;
    FPropJson->ValueInt(PodryadKey, value, -1);
    return value;
}

void TSmetaDocumentAuto::SetIdPodryad(int id) { FPropJson->AddInt(PodryadKey, id); }

QString TSmetaDocumentAuto::GetIncludeIn1PStr() { return GetTextRuByBoolean(GetIncludeIn1P() != 0, LangPrn); }

// The grid works with yes/no text; it is reduced to 1 or 0 here, and GetIncludeIn1PStr turns any
// number but 0 back into the text for yes.
void TSmetaDocumentAuto::SetIncludeIn1PStr(const QString &text) { SetIncludeIn1P(GetBooleanByTextRu(text) ? 1 : 0); }

TPrintDoc *TSmetaDocumentAuto::getCurrentPrintOpt() { return PrintOpt->Item(PrintKindAuto); }

// Shows what the last run left in FRaschet. The record is not written by SaveToStream, so after
// loading it needs a calculation first.
QString TSmetaDocumentAuto::GetProcent() const { return FormatFloat(QStringLiteral("0.####"), FRaschet.Procent); }

QString TSmetaDocumentAuto::get_SummaSMR() { return FormatFloat(QStringLiteral("0.####"), FRaschet.CostSmrTotal); }

// Explains a cost that was moved to a limit. The flag is read from the list, which is stored with
// the document. A flag of 0 or a missing variable gives an empty text, and a language other than 1
// gives the Russian one.
QString TSmetaDocumentAuto::getMinSumm()
{
    IVarItem *flag = dzIziskLive->GetVarByName(BoundFlagVar);
    if (!flag)
        return QString();
    const int lang = LangPrn == 1 ? 1 : 0;
    const double value = flag->GetValue();
    if (value == 1)
        return MinNote[lang];
    if (value == 2)
        return MaxNote[lang];
    return QString();
}

// ---------------------------------------------------------------------------
// The property grid

bool TSmetaDocumentAuto::GetCanShowByNum(int num) { return num == 22 || num == 23 || num == 32; }

bool TSmetaDocumentAuto::GetPropByNum(int num, QString &name, QString &value)
{
    // Filled in even for a row that is not shown; such a row returns false with an empty value.
    name = PropName(num);
    value.clear();
    if (!GetCanShowByNum(num))
        return false;
    if (num == 32)
        value = GetIncludeIn1PStr();
    else
        GetCommonPropValue(num, value);
    return true;
}

QString TSmetaDocumentAuto::SetPropByNum(int num, const QString &value)
{
    // Row 32 is the only one kept by this class; 22 and 23 go to the base, and other numbers
    // change no value.
    if (num == 32)
        SetIncludeIn1PStr(value);
    else if (num == 22 || num == 23)
        SetCommonPropValue(num, value);
    MarkParamModify();
    return QString();
}

// ---------------------------------------------------------------------------
// Calculation

void TSmetaDocumentAuto::CalcDocument(Parametr &)
{
    FSummaBezNds = 0;
    if (StateDoc == 1 || !GetIsCalculate())
        return;
    // The list has a digit count of its own and must take that of the document before it runs.
    dzIziskLive->FDigCount = FDigCount;
    {
        // The inner block ends the scope right after the run, so the module and the record are
        // withdrawn before the rest of the calculation.
        TAutoRunScope scope(FRaschet);
        QString error, errorPos;
        TCalculator::Run(dzIziskLive.get(), error, errorPos);
    }
    // Without the result variable the sum stays at the 0 set above.
    if (IVarItem *result = dzIziskLive->GetVarByName(ResultVar)) {
        FSummaBezNds = result->GetValue();
        bool anyValues = false;
        QString error;
        FRaschet.RashetExpValue =
            TCalculator::GetExpression(result->GetScript(), ResultVar, false, false, anyValues, error, dzIziskLive.get())
                .trimmed();
    }
    // Keeps the audit cost before additional costs; below, FSummaBezNds may be replaced by the
    // total.
    FSumZP = FSummaBezNds;

    // This is the shared parameter set, not a local one, so values of an earlier calculation must
    // be cleared first. The parameter passed to the method is not used.
    Parametr &prm = *gprm;
    prm.Clear();
    InitDopzatratiNull(prm);
    GetParamsFromDoc(prm);
    Rasch->Calc(prm, false, FDigCount);
    // The audit cost stands if Rasch leaves no total in prm.
    if (double total = 0; prm.get(dzTotalVar, total))
        FSummaBezNds = total;
    FSummaNeoblagNDS = IsNotNDSObject ? FSummaBezNds : 0;
}

// ---------------------------------------------------------------------------
// Storage

void TSmetaDocumentAuto::SaveToStream(TStream &stream) const
{
    // All fields go into one payload under tag 1 with no marks between them, so their order is the
    // format and LoadFromStream must read them in the same order. A new field belongs at the end.
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    StrToStream(p, Num);
    StrToStream(p, NameStrojka);
    p.WriteInt32(TypeSmeta);
    dzIziskLive->SaveToStream(p);
    FPropJson->SaveToStream(p);
    StrToStream(p, NamePodryad);
    StrToStream(p, NameZakaz);
    w.Put(1);
    w.End();
}

void TSmetaDocumentAuto::LoadFromStream(TStream &stream)
{
    TMemoryStream p;
    for (uint16_t tag = GetPropertyS(stream, p); tag != END_OF_PROPERTY; tag = GetPropertyS(stream, p)) {
        // Other tags are skipped whole, as each payload has already been read into p.
        if (tag != 1)
            continue;
        StrFromStream(p, Num);
        StrFromStream(p, NameStrojka);
        TypeSmeta = p.ReadInt32();
        dzIziskLive->LoadFromStream(p);
        FPropJson->LoadFromStream(p);
        StrFromStream(p, NamePodryad);
        // This field is last and may be absent from a payload. Clearing it first keeps the
        // customer name of an earlier load from remaining.
        NameZakaz.clear();
        if (p.Remaining() > 0)
            StrFromStream(p, NameZakaz);
    }
}

void TSmetaDocumentAuto::SaveToStreamArchiv(TStream &stream, const TStreamProgress &)
{
    // The three writers and the readers in LoadFromStreamArchiv must stand in the same order:
    // properties, coefficients, print options. Progress is not reported.
    WriteTaggedParts(stream, {[this](TStream &p) { SaveToStream(p); }, [this](TStream &p) { Koeff->SaveToStream(p); },
                              [this](TStream &p) { PrintOpt->SaveToStream(p); }});
}

void TSmetaDocumentAuto::LoadFromStreamArchiv(TStream &stream, const TStreamProgress &)
{
    ReadTaggedParts(stream, {[this](TStream &p) {
                                 LoadFromStream(p);
                                 ForgetActCompanies(*ActTotal);
                             },
                             [this](TStream &p) { Koeff->LoadFromStream(p); },
                             [this](TStream &p) { PrintOpt->LoadFromStream(p); }});
}
