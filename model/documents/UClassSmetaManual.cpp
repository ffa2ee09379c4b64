/*
 * Prices a labour estimate from its manual lines and the formula lines of its additional costs. A
 * calculation totals the lines, splits the wages by kind of contract, publishes them as variables
 * and runs the formulas in Rasch, whose total becomes the cost. The project's method, read through
 * GetTypeDSTU, decides how the wages are split and published and which default formulas apply.
 * Setting the kind of costs or the calculation type replaces those formulas, so loading assigns
 * the fields directly. The properties have to be loaded before the lines, which take their
 * calculation type from them.
 */
#include "UClassSmetaManual.h"
#include "UDocumentKeys.h"

#include "Calculator.h"
#include "UClassAct.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassLogFile.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassTypeAndConst.h"
#include "UKoeffBase.h"
#include "USmetaHead.h"
#include "Translation.h"
#include "UtilSaveStream.h"
#include "Util.h"

#include <algorithm>
#include <exception>
#include <iterator>

namespace {

const QString BasicSalaryVar = QStringLiteral("BASIC_SALARY");
const QString CivilSalaryVar = QStringLiteral("ЗП_ГРАЖД");
// The version steps of a stored estimate end here.
constexpr int32_t ManualDocVer = 2;
// The printed-document kind of a labour estimate.
constexpr int PrintKindManual = 2;

// The row number is the stored calculation type, so the rows must keep their order.
// TypeCalc3PByName compares whole texts, so every name has to stay distinct.
const QString TypeCalc3PNames[4][2] = {
    {QStringLiteral("От заработной платы"), QStringLiteral("За фактичними даними")},
    {QStringLiteral("От основного показателя сметной стоимости"),
     QStringLiteral("За усередненим показником кошторисної вартості")},
    {QStringLiteral("От заработной платы с учетом количества исполнителей"),
     QStringLiteral("За фактичними даними з урахуванням кількості виконавців")},
    {QStringLiteral("От основного показателя сметной стоимости с учетом количества исполнителей"),
     QStringLiteral("За усередненим показником кошторисної вартості з урахуванням кількості виконавців")},
};

// The caption of number 27: two interface texts joined by a blank.
const char Koef27Caption1[] = "Коэффициент к стоимости человеко-дня на обследование (до 1,4 по согласованию с "
                              "заказчиком), пункт 2.7";
const char Koef27Caption2[] = "\"КНУ \"Постановление по обследованию\" №67 от 30.04.2022";

constexpr int ManualPropsShown[] = {0, 4, 9, 16, 22, 23, 27};
// Numbers 9 and 16 are shown but not typed in, yet SetPropByNum still accepts them by name.
constexpr int ManualPropsTyped[] = {4, 22, 27};

// Under these methods the whole line total counts as the wage of one kind of contract; under the
// others the lines report labour and civil-law wages separately.
bool WagesByWholeTotal(int type) { return type >= 2 && type <= 5; }

} // namespace

QString TypeCalc3PName(int type, int lang)
{
    return type >= 0 && type < 4 ? TypeCalc3PNames[type][lang == 1 ? 1 : 0] : QString();
}

int TypeCalc3PByName(const QString &name)
{
    for (int t = 0; t < 4; ++t)
        if (name == TypeCalc3PNames[t][0] || name == TypeCalc3PNames[t][1])
            return t;
    return -1;
}

// The property bag and the lines are created before the body runs because set_TypeCalc3P passes
// the type to the lines, and SetIsCalculate uses both.
TSmetaDocumentManual::TSmetaDocumentManual(TCollSmetaDocument *project)
    : TSmetaDocumentHeaded(project),
      FPropJson(std::make_unique<TPropJSON>()),
      Rasc(std::make_unique<TCollRascenkaManual>(0, static_cast<IParent *>(this)))
{
    TypeSmeta = tdManual;
    set_TypeCalc3P(0);
    SetIsCalculate(true);
}

TSmetaDocumentManual::~TSmetaDocumentManual()
{
    // The lines go first: they ask the estimate for its coefficients.
    Rasc.reset();
}

void TSmetaDocumentManual::set_Vidzatrat(const QString &value) { SetVidZatrat(GetVidZatratVal(value)); }

QString TSmetaDocumentManual::get_Vidzatrat() { return GetVidZatratName(FVidzatrat, LangPrn); }

// ---------------------------------------------------------------------------
// Sums

double TSmetaDocumentManual::getSumBezNdsSmetaKind(TVidZatratSet kinds)
{
    return kinds.Contains(FVidzatrat) ? getSumZPForDbnDstu() : 0;
}

double TSmetaDocumentManual::getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet)
{
    return kinds.Contains(FVidzatrat) ? FSummaBezNds : 0;
}

double TSmetaDocumentManual::GetSummaDopzatratiWithoutVidZatrat() { return FSummaBezNds - GetSummaBezNDSWithKoeffDC(); }

// With a total of 1300, lines of 1000 after the contract-price coefficient and FSumZP of 1000,
// method 0 gives 300 + 1000 = 1300, while method 3 gives 1000.
double TSmetaDocumentManual::getSumZPForDbnDstu()
{
    const int type = GetTypeDSTU();
    if (type == 0)
        return GetSummaDopzatratiWithoutVidZatrat() + FSumZP;
    return type >= 1 && type <= 5 ? FSumZP : 0;
}

// ---------------------------------------------------------------------------
// Calculate flag, stage, digits

bool TSmetaDocumentManual::GetIsCalculate()
{
    // The value starts at 1, so an estimate whose bag lacks the key counts as calculated.
    int value = 1;
    FPropJson->ValueInt(IsCalculateKey, value, 1);
    return value != 0;
}

void TSmetaDocumentManual::SetIsCalculate(bool value)
{
    bool on = value;
    // Runs only when switching off: one line that is still calculated turns the flag back on. To
    // switch off the whole estimate, the lines go first through SetIsCalculateToDown.
    for (int i = 0; !on && i < Rasc->GetCount(); ++i)
        on = Rasc->GetItem(i)->GetIsCalculate();
    FPropJson->AddInt(IsCalculateKey, on ? 1 : 0);
}

// Reaches the lines only; the estimate's own flag stays as it was.
void TSmetaDocumentManual::SetIsCalculateToDown(bool value) { Rasc->SetIsCalculateToDown(value); }

void TSmetaDocumentManual::SetStadSmeta(int code)
{
    TSmetaDocument::SetStadSmeta(code);
    Rasc->SetStadSmeta(code);
}

void TSmetaDocumentManual::SetDigCount(uint8_t digits)
{
    TSmetaDocument::SetDigCount(digits);
    Rasc->SetDigCount(digits);
    Rasch->SetDigCount(digits);
}

TPrintDoc *TSmetaDocumentManual::getCurrentPrintOpt() { return PrintOpt->Item(PrintKindManual); }

// ---------------------------------------------------------------------------
// Kind of costs, calculation type, additional costs

void TSmetaDocumentManual::SetVidZatrat(TVidZatrat kind)
{
    // The kind is set before UpdateRasch because DefaultShablon3P builds its lines from it.
    // KoeffDC gets the kind later, in CalcDocument.
    FVidzatrat = kind;
    Koeff->vzColl = kind;
    UpdateRasch();
}

void TSmetaDocumentManual::set_TypeCalc3P(int32_t type)
{
    FTypeCalc3P = type;
    UpdateRasch();
    Rasc->SetTypeCalc3P(type);
}

// Types 0 and 2 choose the set by method, types 1 and 3 only ask whether the method is 5. Under
// method 3, type 2 gets DefaultRaschDSTU and type 1 gets DefaultShablon3P. A type outside 0-3, or
// an unknown method with type 0 or 2, leaves the present lines alone.
void TSmetaDocumentManual::UpdateRasch()
{
    const int method = GetTypeDSTU();
    if (FTypeCalc3P == 0 || FTypeCalc3P == 2) {
        if (method == 0)
            DefaultRasch(*Rasch);
        else if (method >= 1 && method <= 4)
            DefaultRaschDSTU(*Rasch);
        else if (method == 5)
            DefaultRaschMetod3P(*Rasch);
    } else if (FTypeCalc3P == 1 || FTypeCalc3P == 3) {
        if (method == 5)
            DefaultRaschMetod(*Rasch);
        else
            DefaultShablon3P(*Rasch, FVidzatrat);
    }
}

// ---------------------------------------------------------------------------
// The man-day coefficient of inspection

bool TSmetaDocumentManual::AddKoefAutomatic()
{
    // CalcDocument calls this on each run, so the search by code prevents a second copy and keeps
    // a value the user has typed.
    if (Koeff->GetInedxByGuid(KoeffManDayObserveCode) >= 0)
        return false;
    try {
        std::unique_ptr<TKoefficent> koef = GetKoefFromBase(KoeffManDayObserveCode);
        if (!koef)
            return false;
        Koeff->Add(std::move(koef));
        return true;
    } catch (const std::exception &e) {
        // The estimate is calculated without it.
        LogFile->Write(QStringLiteral("Коэффициент к стоимости человеко-дня на обследование не загружен: ") +
                       QString::fromUtf8(e.what()));
        return false;
    }
}

QString TSmetaDocumentManual::GetKoef27Str()
{
    const int index = Koeff->GetInedxByGuid(KoeffManDayObserveCode);
    if (index < 0)
        return QStringLiteral("1.00");
    return FormatFloat(QStringLiteral("#0.00###"), Koeff->GetItem(index)->FValue);
}

void TSmetaDocumentManual::SetKoef27Str(const QString &text)
{
    double value = 0;
    if (!ConvertFloatStr3(text, value))
        return;
    const int index = Koeff->GetInedxByGuid(KoeffManDayObserveCode);
    // Only changes a coefficient that Koeff already holds; adding it is left to AddKoefAutomatic.
    if (index >= 0)
        Koeff->GetItem(index)->FValue = value;
}

QString TSmetaDocumentManual::GetSumZPOsnPokazStr()
{
    const int kind = GetVidInspection();
    // The kind may come from a stream, where any value up to 127 passes the mask, so it is checked
    // before it indexes the table.
    if (kind < 0 || kind >= int(std::size(VidInspectionArr)))
        return QString();
    return VidInspectionArr[kind].Name[LangPrn == 1 ? 1 : 0];
}

// ---------------------------------------------------------------------------
// The property grid

bool TSmetaDocumentManual::GetCanShowByNum(int num) { return PropNumIn(ManualPropsShown, num); }

bool TSmetaDocumentManual::GetCanEditByNum(int num) { return PropNumIn(ManualPropsTyped, num); }

bool TSmetaDocumentManual::GetPropByNum(int num, QString &name, QString &value)
{
    name = num == 27 ? Tr(QString::fromUtf8(Koef27Caption1)) + QLatin1Char(' ') + Tr(QString::fromUtf8(Koef27Caption2))
                     : PropName(num);
    // The name is filled and the value emptied even for a number that is not shown and answers
    // false.
    value.clear();
    if (!GetCanShowByNum(num))
        return false;
    if (GetCommonPropValue(num, value))
        return true;
    switch (num) {
    case 9: value = get_Vidzatrat(); break;
    case 16: value = TypeCalc3PName(FTypeCalc3P, LangPrn); break;
    case 27: value = GetKoef27Str(); break;
    default: break;
    }
    return true;
}

QString TSmetaDocumentManual::SetPropByNum(int num, const QString &value)
{
    if (!SetCommonPropValue(num, value)) {
        switch (num) {
        case 2: NamePodryad = value; break;
        case 3: NameZakaz = value; break;
        case 5: DopNum = value; break;
        case 6: DopDate = value; break;
        case 7: ZakazNum = value; break;
        case 8: AdresObj = value; break;
        case 9: set_Vidzatrat(value); break;
        case 16:
            // An unknown name changes nothing. A known one, even the current type, rebuilds the
            // additional costs and drops the user's lines.
            if (const int type = TypeCalc3PByName(value); type >= 0)
                set_TypeCalc3P(type);
            break;
        case 27:
            SetKoef27Str(value);
            ModifyKoef = true;
            break;
        default: break;
        }
    }
    MarkParamModify();
    return QString();
}

// ---------------------------------------------------------------------------
// Calculation

void TSmetaDocumentManual::GetParamsFromDoc(Parametr &prm)
{
    TSmetaDocument::GetParamsFromDoc(prm);
    // Here both wage fields hold the whole total, so only the variable of the estimate's contract
    // is published; publishing both would offer the same wages twice. With a total of 1000 and
    // DogovorType 1, only the civil-law variable gets the 1000.
    if (WagesByWholeTotal(GetTypeDSTU())) {
        if (DogovorType == 1)
            prm.add(CivilSalaryVar, false, SUmZpCivilDog);
        else
            prm.add(BasicSalaryVar, false, SumZpTrudDog);
    } else {
        prm.add(BasicSalaryVar, false, SumZpTrudDog);
        prm.add(CivilSalaryVar, false, SUmZpCivilDog);
    }
}

void TSmetaDocumentManual::CalcDocument(Parametr &caller)
{
    // Cleared before the early return, so that a skipped estimate does not keep the cost of its
    // last calculation.
    FSummaNeoblagNDS = 0;
    FSummaBezNds = 0;
    std::fill(std::begin(FSums), std::end(FSums), 0.0);
    if (StateDoc == 1 || !GetIsCalculate())
        return;

    // SetVidZatrat gives the kind to Koeff only, so KoeffDC has to learn it here, before its
    // coefficient is asked for below.
    KoeffDC->vzColl = FVidzatrat;
    // Has to come before the lines are calculated, since their executors apply this coefficient.
    AddKoefAutomatic();

    FSummaBezNds = RoundF(FDigCount, Rasc->CalcRascColl());
    // Keeps the rounded line total, because FSummaBezNds is overwritten by the total with
    // additional costs further down.
    FSumZP = FSummaBezNds;

    if (WagesByWholeTotal(GetTypeDSTU())) {
        SumZpTrudDog = SUmZpCivilDog = FSummaBezNds;
    } else {
        SumZpTrudDog = Rasc->getSummaTrudDog();
        SUmZpCivilDog = Rasc->getSummaCivilDog();
    }
    // The coefficient changes the wages the formulas see, not FSumZP. Wages of 600 and 400 with a
    // coefficient of 1.1 are published as 660 and 440, while FSumZP stays 1000.
    const double dc = KoeffDC->GetCalcByVidZatrat();
    SumZpTrudDog *= dc;
    SUmZpCivilDog *= dc;

    Parametr prm;
    InitDopzatratiNull(prm);
    GetParamsFromDoc(prm);
    // The caller's variables are copied into the local table so that the formulas can use them;
    // the caller's own table is only read.
    for (int i = 0; i < caller.Count(); ++i)
        if (const TParamElement *el = caller.GetParamEl(i))
            prm.add(el->Name, false, el->Value);
    Rasch->Calc(prm, false, FDigCount);
    // From here on the cost is the total that the formula lines left under dzTotalVar, not the
    // line total.
    FSummaBezNds = ParamOrZero(prm, dzTotalVar);

    std::fill(std::begin(FSums), std::end(FSums), 0.0);
    // The kind is used as an index; one outside the array leaves all of FSums at zero.
    if (FVidzatrat < VidZatratCount)
        FSums[FVidzatrat] = FSummaBezNds;
    Proc->Clear();
    if (IsNotNDSObject)
        FSummaNeoblagNDS = FSummaBezNds;
}

// ---------------------------------------------------------------------------
// Storage

void TSmetaDocumentManual::SaveToStream(TStream &stream) const
{
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    // Each object is first written to the shared payload and then closed by Put with its tag, so
    // nothing else may be written between the two.
    SmetaHeadToStream(p, *this, &FVidzatrat);
    w.Put(1);
    Rasch->SaveToStream(p);
    w.Put(2);
    w.PutInt32(3, FTypeCalc3P);
    ActTotal->SaveToStream(p);
    w.Put(4);
    w.PutInt32(5, DocVer);
    w.PutBool(6, IsNotNDSObject);
    KoeffDC->SaveToStream(p);
    w.Put(7);
    w.PutInt32(8, DogovorType);
    w.PutInt32(9, Rasc->FVidInspection & 0x7F);
    FPropJson->SaveToStream(p);
    w.Put(11);
    w.End();
}

void TSmetaDocumentManual::LoadFromStream(TStream &stream)
{
    // A stream without tag 5 therefore counts as version 0 and goes through all the version steps.
    DocVer = 0;
    TMemoryStream p;
    for (uint16_t tag = GetPropertyS(stream, p); tag != END_OF_PROPERTY; tag = GetPropertyS(stream, p)) {
        switch (tag) {
        case 1:
            FStadSmetaRead = SmetaHeadFromStream(p, *this, &FVidzatrat);
            SetStadSmeta(FStadSmetaRead);
            // The stored additional costs stay: only the coefficients learn
            // the kind of costs.
            Koeff->vzColl = FVidzatrat;
            break;
        case 2: Rasch->LoadFromStream(p); break;
        // Assigned directly: set_TypeCalc3P would replace the additional costs just read under tag
        // 2 with the default set.
        case 3: FTypeCalc3P = p.ReadInt32(); break;
        case 4: ActTotal->LoadFromStream(p); break;
        case 5: DocVer = p.ReadInt32(); break;
        case 6: IsNotNDSObject = p.ReadBool(); break;
        case 7: KoeffDC->LoadFromStream(p); break;
        case 8: DogovorType = p.ReadInt32(); break;
        case 9: SetVidInspection(TVidInspection(p.ReadInt32() & 0x7F)); break;
        case 11: FPropJson->LoadFromStream(p); break;
        default: break;
        }
    }
    // The steps run after all tags are read, since they change loaded values. They chain: version
    // 0 takes its name from NameStrojka, becomes 1 and then passes the next step to reach 2.
    if (DocVer == 0) {
        Name = NameStrojka;
        DocVer = 1;
    }
    if (DocVer == 1) {
        KoeffDC->UpdateDocVer(2);
        DocVer = ManualDocVer;
    }
}

void TSmetaDocumentManual::SaveToStreamRasc(TStream &stream, const TStreamProgress &)
{
    WriteTaggedParts(stream, {[this](TStream &p) { Rasc->SaveToStream(p); }});
}

void TSmetaDocumentManual::LoadFromStreamRasc(TStream &stream, const TStreamProgress &)
{
    ReadTaggedParts(stream, {[this](TStream &p) {
                        Rasc->LoadFromStream(p);
                        // The loaded lines take the type from the estimate, so FTypeCalc3P must
                        // already have been read by LoadFromStream.
                        Rasc->SetTypeCalc3P(FTypeCalc3P);
                    }});
}

void TSmetaDocumentManual::SaveToStreamArchiv(TStream &stream, const TStreamProgress &progress)
{
    SaveSmetaArchiv(stream, *this, progress, false);
}

void TSmetaDocumentManual::LoadFromStreamArchiv(TStream &stream, const TStreamProgress &progress)
{
    LoadSmetaArchiv(stream, *this, false, progress);
}

void TSmetaDocumentManual::Clear()
{
    TSmetaDocument::Clear();
    Rasc->Clear();
}
