/*
 * Prices an inspection estimate: the labour summed over its lines is fed into a list of
 * additional-cost formulas, and their results become the estimate's sums. The list Rasch is filled
 * from a template chosen by FIsPokazStoimost, so changing that flag means building the list again.
 * CalcDocument sets the input lines of Rasch first and evaluates it afterwards. Lines are found by
 * variable name, which ties the constants here, the template and the stored formulas together.
 * Loading reads tagged blocks and then runs Migrate, which needs the pricing flag and DocVer
 * already read.
 */
#include "UClassSmetaObserve.h"
#include "UDocumentKeys.h"

#include "Calculator.h"
#include "UClassAct.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassPrint.h"
#include "UClassTypeAndConst.h"
#include "USmetaHead.h"
#include "UtilSaveStream.h"
#include "Util.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace {

// These names are keys into Rasch and into the table its formulas fill. They also stand inside the
// formula texts in Migrate, so a change here must be made there and in the template as well.
const QString TrudVar = QStringLiteral("ПБ_ТРУД");
const QString ManHourVar = QStringLiteral("ПБ_ЗП");
const QString SumZPVar = QStringLiteral("ПБ_СУМ_ЗП");
const QString CostVar = QStringLiteral("ПБ_ДЦ");
// The version of the template lines this version writes.
constexpr int32_t ObserveDocVer = 8;
// The printed-document kind of an inspection estimate.
constexpr int PrintKindObserve = 6;
constexpr int32_t StageObserve = 10;
// The count of decimals the additional costs are evaluated with.
constexpr uint8_t ObserveCalcDigits = 4;

// Numbers 0 and 23 are shown but not typed into; the typed numbers are a subset of the shown ones.
constexpr int ObservePropsShown[] = {0, 4, 22, 23, 28};
constexpr int ObservePropsTyped[] = {4, 22, 28};

// The first of the names the table holds; 0 when none.
double FirstOf(const Parametr &prm, std::initializer_list<QString> names)
{
    // The order of the names is their priority. A name that is held with the value 0 still ends
    // the search, so a result of 0 does not tell whether a name was found.
    for (const QString &name : names)
        if (double value = 0; prm.get(name, value))
            return value;
    return 0;
}

int IndexOf(TCollDopZatrati &list, const QString &name)
{
    // A missing line gives -1, which PlaceSummary relies on: it loses against any real index in
    // std::max.
    TDopZatrati *line = MigratedLine(list, name);
    return line ? list.GetIndexByObject(line) : -1;
}

// A formula line of the template kind: wizard type 2, level 100.
void MakeSummaryLine(TDopZatrati &line, const QString &formula)
{
    line.SetFormula(formula);
    line.TypeWizard = 2;
    line.Level = 100;
}

// A summary line that stands before one of its parts is moved right
// behind the last of them and given its formula; one already behind them
// is left as it is.
void PlaceSummary(TCollDopZatrati &list, const QString &name, std::initializer_list<QString> parts,
                  const QString &formula)
{
    // A missing part counts as -1 and has no say. If the summary itself is missing, or no part
    // stands behind it, nothing is moved and its formula is left alone.
    const int at = IndexOf(list, name);
    int last = -1;
    for (const QString &part : parts)
        last = std::max(last, IndexOf(list, part));
    if (at < 0 || last < at)
        return;
    // With the summary at 1 and its parts at 2 and 3, last is 3. Taking the summary out shifts the
    // parts to 1 and 2, so inserting at 3 puts it directly behind them without correcting the
    // index.
    std::unique_ptr<TDopZatrati> line = list.Remove(at);
    // The parts behind it moved up by one.
    list.Insert(last, std::move(line));
    MakeSummaryLine(*list.GetItem(last), formula);
}

// The total line "ПБ_СУМ_ЗП" of older stores.
std::unique_ptr<TDopZatrati> NewSumZPLine(const QString &formula, uint8_t digits)
{
    // Level and TypeWizard are left to the caller, since the two migration steps that use this
    // line give it different values. The line takes part in the calculation but is marked as not
    // printed.
    auto line = std::make_unique<TDopZatrati>();
    line->SetNameVar(SumZPVar);
    line->Name[0] = QStringLiteral("Итого по смете , грн.");
    line->Name[1] = QStringLiteral("Разом по кошторису, грн.");
    line->IsPrint = false;
    line->SetFormula(formula);
    line->SetDigCount(digits);
    return line;
}

} // namespace

TSmetaDocumentObserve::TSmetaDocumentObserve(TCollSmetaDocument *project)
    : TSmetaDocument(project),
      FPropJson(std::make_unique<TPropJSON>()),
      Rasc(std::make_unique<TCollRascenkaObserve>(static_cast<IParent *>(this)))
{
    // FIsPokazStoimost still has its initial false here, so a new estimate starts with the
    // template for actual data.
    TypeSmeta = tdObserve;
    InitShablonObserve(*Rasch, FIsPokazStoimost, GetTypeDSTU());
    FVidZatrat = vzProj;
    FStadSmeta = StageObserve;
}

TSmetaDocumentObserve::~TSmetaDocumentObserve()
{
    // The lines go first: they ask the estimate for its coefficients.
    Rasc.reset();
}

void TSmetaDocumentObserve::set_Num(const QString &value) { SetParamText(Num, value); }

double TSmetaDocumentObserve::getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet)
{
    // The estimate has a single kind of costs, so its sum counts in full or not at all.
    return kinds.Contains(FVidZatrat) ? FSummaBezNds : 0;
}

bool TSmetaDocumentObserve::GetIsCalculate()
{
    // The flag lives in the JSON properties, not in a field. The default of 1 makes an estimate
    // without the key a calculated one.
    int value = 1;
    FPropJson->ValueInt(IsCalculateKey, value, 1);
    return value != 0;
}

void TSmetaDocumentObserve::SetIsCalculate(bool value)
{
    // The loop stops at the first line that is switched on. To switch the estimate off, the lines
    // have to be switched off before, for instance with SetIsCalculateToDown(false).
    bool on = value;
    for (int i = 0; !on && i < Rasc->GetCount(); ++i)
        on = Rasc->GetRasc(i)->GetIsCalculate();
    FPropJson->AddInt(IsCalculateKey, on ? 1 : 0);
}

void TSmetaDocumentObserve::SetIsCalculateToDown(bool value) { Rasc->SetIsCalculateToDown(value); }

void TSmetaDocumentObserve::SetDigCount(uint8_t digits)
{
    // The additional costs keep their own digit count, so it has to be set along with the
    // estimate's.
    TSmetaDocument::SetDigCount(digits);
    Rasch->SetDigCount(digits);
}

TPrintDoc *TSmetaDocumentObserve::getCurrentPrintOpt() { return PrintOpt->Item(PrintKindObserve); }

// ---------------------------------------------------------------------------
// The property grid

bool TSmetaDocumentObserve::GetCanShowByNum(int num) { return PropNumIn(ObservePropsShown, num); }

bool TSmetaDocumentObserve::GetCanEditByNum(int num) { return PropNumIn(ObservePropsTyped, num); }

bool TSmetaDocumentObserve::GetPropByNum(int num, QString &name, QString &value)
{
    // The name is filled in before the check, so a caller gets it even when the result is false
    // and the value stays empty.
    name = PropName(num);
    value.clear();
    if (!GetCanShowByNum(num))
        return false;
    if (num == 28)
        value = GetTextRuByBooleanIsPokazStoimost(FIsPokazStoimost, LangPrn);
    else
        GetCommonPropValue(num, value);
    return true;
}

QString TSmetaDocumentObserve::SetPropByNum(int num, const QString &value)
{
    // Number 28 goes through SetIsPokazStoimost and therefore throws away the current additional
    // costs and builds new ones.
    if (num == 28)
        SetIsPokazStoimost(GetBooleanByTextRuIsPokazStoimost(value));
    else
        SetCommonPropValue(num, value);
    MarkParamModify();
    return QString();
}

// ---------------------------------------------------------------------------
// Calculation

void TSmetaDocumentObserve::UpdateSumZPOsnPokaz(int variant)
{
    // By actual data the line of this name is not a cost taken from the method's variant, so it is
    // left alone. An unknown variant also leaves the present value.
    if (!FIsPokazStoimost)
        return;
    double cost = 0;
    switch (variant) {
    case 3: cost = 64.125; break;
    case 4: cost = 168.75; break;
    case 5: cost = 222.5; break;
    default: return;
    }
    if (TDopZatrati *line = MigratedLine(*Rasch, ManHourVar))
        line->SetDefVal(cost);
}

void TSmetaDocumentObserve::GetParamsFromDoc(Parametr &prm)
{
    TSmetaDocument::GetParamsFromDoc(prm);
    prm.add(DogKoefVar, false, KoeffDC->GetCalcByVidZatrat());
}

void TSmetaDocumentObserve::CalcDocument(Parametr &)
{
    // The sums are zeroed before the early return, so an estimate that is switched off or has
    // StateDoc 1 adds nothing to totals taken from it.
    FSummaBezNds = FSumZP = FSumDopZatrati = 0;
    if (StateDoc == 1 || !GetIsCalculate())
        return;
    // Labour and the contract coefficient must be in their lines before Rasch->Calc, because the
    // formulas read them from there. A list without one of these lines is calculated without it.
    FTrud = Rasc->Calculate();
    if (TDopZatrati *line = MigratedLine(*Rasch, TrudVar))
        line->SetDefVal(FTrud);
    // The coefficient is asked for vzProj, whatever FVidZatrat holds.
    if (TDopZatrati *line = MigratedLine(*Rasch, DogKoefVar))
        line->SetDefVal(KoeffDC->GetKoeffCalculate(vzProj));

    // A new table keeps results of an earlier run, or of another document, from being picked up by
    // FirstOf as if they were current.
    Parametr prm;
    Rasch->Calc(prm, false, ObserveCalcDigits);
    // The total variable is preferred; the cost line serves lists whose formulas do not set a
    // total.
    FSummaBezNds = FirstOf(prm, {dzTotalVar, CostVar});
    // The names differ between the templates and stored lists, so they are tried in turn.
    FSumDopZatrati = FirstOf(prm, {QStringLiteral("BUSINESS_TRIP"), QStringLiteral("КОМ"), QStringLiteral("ПБ_КОМАНД")});
    FSumZP = RoundF(FDigCount, ParamOrZero(prm, SumZPVar));
    FSummaNeoblagNDS = IsNotNDSObject ? FSummaBezNds : 0;
}

void TSmetaDocumentObserve::SetIsPokazStoimost(bool value)
{
    FIsPokazStoimost = value;
    // The two ways of pricing use different lines, so nothing is carried over: values and formulas
    // edited by the user are lost, even when the flag is set to the value it already had.
    Rasch->Clear();
    InitShablonObserve(*Rasch, value, GetTypeDSTU());
}

void TSmetaDocumentObserve::AddRaschName(TCollDopZatrati &list)
{
    // A scratch template is built only to look names up in. Lines it does not know are skipped,
    // and a name already present in either language is kept.
    TCollDopZatrati shablon;
    InitShablonObserve(shablon, FIsPokazStoimost, GetTypeDSTU());
    for (int i = 0; i < list.GetCount(); ++i) {
        TDopZatrati *line = list.GetItem(i);
        const int at = shablon.GetIndexByNameVar(line->NameVar());
        if (at < 0)
            continue;
        for (int lang = 0; lang < 2; ++lang)
            if (line->Name[lang].isEmpty())
                line->Name[lang] = shablon.GetItem(at)->Name[lang];
    }
}

// ---------------------------------------------------------------------------
// Storage

void TSmetaDocumentObserve::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    // Values are collected in the shared payload and Put closes them under a tag, so each write
    // must come before its Put. Tag 7 holds two values, the flag and the coefficients, which are
    // read back in the same order.
    TMemoryStream &p = w.Payload();
    SmetaHeadToStream(p, *this, nullptr);
    w.Put(1);
    Rasch->SaveToStream(p);
    w.Put(2);
    ActTotal->SaveToStream(p);
    w.Put(3);
    w.PutInt32(4, DocVer);
    w.PutBool(5, IsNotNDSObject);
    w.PutByte(6, FDigCount);
    p.WriteBool(FIsPokazStoimost);
    KoeffDC->SaveToStream(p);
    w.Put(7);
    FPropJson->SaveToStream(p);
    w.Put(8);
    w.End();
}

void TSmetaDocumentObserve::LoadFromStream(TStream &stream)
{
    // A store without tag 4 leaves DocVer at 0 and so passes through all the steps of Migrate.
    DocVer = 0;
    TMemoryStream p;
    for (uint16_t tag = GetPropertyS(stream, p); tag != END_OF_PROPERTY; tag = GetPropertyS(stream, p)) {
        switch (tag) {
        case 1: SetStadSmeta(SmetaHeadFromStream(p, *this, nullptr)); break;
        case 2: Rasch->LoadFromStream(p); break;
        case 3: ActTotal->LoadFromStream(p); break;
        case 4: DocVer = p.ReadInt32(); break;
        case 5: IsNotNDSObject = p.ReadBool(); break;
        case 6:
            FDigCount = p.ReadByte();
            // The digit count is handed on to the additional costs, as in SetDigCount, without
            // calling the base method during reading.
            Rasch->SetDigCount(FDigCount);
            break;
        case 7:
            FIsPokazStoimost = p.ReadBool();
            KoeffDC->LoadFromStream(p);
            break;
        case 8: FPropJson->LoadFromStream(p); break;
        default: break;
        }
    }
    // Migration waits for the end mark because its steps depend on tags 2, 4 and 7 together.
    Migrate();
}

void TSmetaDocumentObserve::Migrate()
{
    // The steps run in rising order and each leaves DocVer at the next number, so an old store
    // falls through the later ones in the same call. Their order must be kept: later steps rework
    // lines that earlier ones add.
    if (DocVer == 0) {
        Name = NameStrojka;
        DocVer = 1;
    }
    if (DocVer < 2) {
        AddRaschName(*Rasch);
        DocVer = 2;
    }
    if (DocVer < 3) {
        // The line is added only when missing, so a list that already has it keeps a single one.
        // Level 10 is provisional by actual data, where the next step raises it to 100.
        if (!MigratedLine(*Rasch, SumZPVar)) {
            auto line = NewSumZPLine(FIsPokazStoimost ? QStringLiteral("ПБ_СУМ_ЗП = (ПБ_ТРУД * ПБ_ЗП ) ")
                                                      : QStringLiteral("ПБ_СУМ_ЗП = ПБ_ДЦ "),
                                     2);
            line->Level = 10;
            Rasch->Add(std::move(line));
        }
        DocVer = 3;
    }
    if (DocVer < 4) {
        // Only the list by actual data has these subtotals. Each must stand behind its parts.
        if (!FIsPokazStoimost) {
            PlaceSummary(*Rasch, QStringLiteral("ПБ_ФОТ"), {QStringLiteral("ПБ_ПФ"), QStringLiteral("ПБ_СОЦ")},
                         QStringLiteral("ПБ_ФОТ = ПБ_ПФ + ПБ_СОЦ"));
            PlaceSummary(*Rasch, QStringLiteral("ПБ_ПРОЧФОТ"), {QStringLiteral("ПБ_БАНК"), QStringLiteral("ПБ_НАКЛ")},
                         QStringLiteral("ПБ_ПРОЧФОТ = ПБ_НАКЛ + ПБ_БАНК"));
            PlaceSummary(*Rasch, QStringLiteral("ПБ_МТ"),
                         {QStringLiteral("ПБ_КОМАНД"), QStringLiteral("ПБ_АМОРТ"), QStringLiteral("ПБ_ПРОЧ")},
                         QStringLiteral("ПБ_МТ = ПБ_КОМАНД + ПБ_АМОРТ + ПБ_ПРОЧ"));
            PlaceSummary(*Rasch, QStringLiteral("ПБ_РАСХ"), {QStringLiteral("ПБ_ДОР"), QStringLiteral("ПБ_ГОС")},
                         QStringLiteral("ПБ_РАСХ = ПБ_ДОР + ПБ_ГОС"));
            // The cost line becomes a template line but keeps its stored formula, unlike the sum
            // line below, whose formula is replaced.
            if (TDopZatrati *cost = MigratedLine(*Rasch, CostVar)) {
                cost->TypeWizard = 2;
                cost->Level = 100;
            }
            if (TDopZatrati *sum = MigratedLine(*Rasch, SumZPVar))
                MakeSummaryLine(*sum, QStringLiteral("ПБ_СУМ_ЗП = ПБ_ДЦ; ВСЕГО = ПБ_СУМ_ЗП "));
        }
        DocVer = 4;
    }
    // Versions 4 to 7 share the one step below; a store of version 8 or higher is left untouched.
    if (DocVer > 7)
        return;
    if (TDopZatrati *sum = MigratedLine(*Rasch, SumZPVar)) {
        if (FIsPokazStoimost) {
            // One line may set several variables. With 10 man-hours at 168.75, ПБ_СУМ_ЗП and
            // ПБ_СУМ become 1687.5; with КОМ at 200 the cost line then gives ПБ_ДЦ = 1887.5.
            sum->SetFormula(QStringLiteral("ПБ_СУМ_ЗП = (ПБ_ТРУД * ПБ_ЗП ); ПБ_СУМ = ПБ_СУМ_ЗП; ВСЕГО = ПБ_СУМ_ЗП "));
            if (TDopZatrati *cost = MigratedLine(*Rasch, CostVar))
                cost->SetFormula(QStringLiteral("ПБ_ДЦ = ПБ_СУМ + КОМ; ВСЕГО = ПБ_ДЦ "));
        } else {
            sum->SetFormula(QStringLiteral("ПБ_СУМ_ЗП = ПБ_ДЦ; ВСЕГО = ПБ_СУМ_ЗП "));
        }
    } else if (!FIsPokazStoimost) {
        // A missing sum line is restored by actual data only, already with the final level and
        // wizard type.
        auto line = NewSumZPLine(QStringLiteral("ПБ_СУМ_ЗП = ПБ_ДЦ; ВСЕГО = ПБ_СУМ_ЗП "), DigCountOfList);
        line->Level = 100;
        line->TypeWizard = 2;
        Rasch->Add(std::move(line));
    }
    DocVer = ObserveDocVer;
}

void TSmetaDocumentObserve::SaveToStreamRasc(TStream &stream, const TStreamProgress &)
{
    WriteTaggedParts(stream, {[this](TStream &p) { Rasc->SaveToStream(p); }});
}

void TSmetaDocumentObserve::LoadFromStreamRasc(TStream &stream, const TStreamProgress &)
{
    // The reader's list of parts must match the one in SaveToStreamRasc.
    ReadTaggedParts(stream, {[this](TStream &p) { Rasc->LoadFromStream(p); }});
}

void TSmetaDocumentObserve::SaveToStreamArchiv(TStream &stream, const TStreamProgress &progress)
{
    SaveSmetaArchiv(stream, *this, progress, true);
}

void TSmetaDocumentObserve::LoadFromStreamArchiv(TStream &stream, const TStreamProgress &progress)
{
    LoadSmetaArchiv(stream, *this, true, progress);
}

void TSmetaDocumentObserve::Clear()
{
    // The base class does not know Rasc, so the lines are emptied here.
    TSmetaDocument::Clear();
    Rasc->Clear();
}
