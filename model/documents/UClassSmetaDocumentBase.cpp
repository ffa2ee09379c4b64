/*
 * Holds an estimate made of rate lines and calculates it: the lines (Rasc) give the first sum, the
 * additional costs (Rasch) turn it into the total without VAT, and the getters split the results
 * by kind of costs, survey type and kind of estimate. Settings and coefficients are kept by the
 * estimate and handed down to the lines. The sum getters read what the last CalcDocument left
 * behind, so a change of settings shows in them after the next calculation. SaveToStream and
 * LoadFromStream share one set of tags, the lines travel in a separate stream, and loading ends by
 * raising older records to the current version.
 */
#include "UClassSmetaDocumentBase.h"
#include "UDocumentKeys.h"

#include "Calculator.h"
#include "UClassAct.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassRascAnalytic.h"
#include "UClassTypeAndConst.h"
#include "USmetaHead.h"
#include "UtilSaveStream.h"
#include "Util.h"

#include <algorithm>
#include <iterator>

namespace {

// Key of the survey man-day cost in the property bag. The cost has no tag of its own in
// SaveToStream, so renaming the key would make stored estimates fall back to the default.
const QString SumZPOsnPokazIzyskKey = QStringLiteral("SumZPOsnPokazIzysk");

constexpr double MinZPDefault = 8647.0;
// Used twice: for a new estimate, and in LoadFromStream for a record whose property bag lacks the
// key.
constexpr double SumZPOsnPokazIzyskDefault = 2080.0;
// The format version of the properties stream this version writes after a
// stored estimate has been read once.
constexpr int32_t BaseDocVer = 3;
// The printed-document kind of an estimate by price collections.
constexpr int PrintKindBase = 1;

// The survey accruals the additional costs leave in the table, added in
// this order: internal and external transport, organisation and
// liquidation, metrology, the three regional supplements.
const QString IziskAccrualVars[] = {
    QStringLiteral("INTERNAL_TRANSPORT1"), QStringLiteral("EXTERNAL_TRANSPORT1"), QStringLiteral("ORGANIZ_LIQUIDAT1"),
    QStringLiteral("METROLOG1"),           QStringLiteral("SUPPL_TABLE3_1"),      QStringLiteral("SUPPL_TABLE3_2"),
    QStringLiteral("SUPPL_TABLE3_3"),
};

// The numbers of the property grid the estimate shows; 30 only for a
// survey estimate.
constexpr int BasePropsShown[] = {0, 4, 21, 22, 23, 29, 31};
// The numbers 0, 21, 23 and 30 can be shown but are absent here, so GetCanEditByNum answers false
// for them although SetPropByNum has cases for 0, 21 and 30.
constexpr int BasePropsTyped[] = {4, 22, 29, 31};

// The man-day cost of the main indicator under an estimating method.
double SumZPOsnPokazOf(int type)
{
    // UpdateSumZPOsnPokaz repeats 513, 1350 and 1780 as literals and recognises a default by its
    // exact value, so the two places have to change together.
    switch (type) {
    case 2: return 515;
    case 3: return 513;
    case 4: return 1350;
    case 5: return 1780;
    default: return 355;
    }
}

// A variable of the table; 0 when it is missing.
double VarOf(const Parametr &prm, const QString &name)
{
    double value = 0;
    prm.get(name, value);
    return value;
}

// The texts of the heading of the kind of works, by language.
const QString VidZatratPrintProj[2] = {QStringLiteral("на проектные работы"), QStringLiteral("на проєктні роботи")};
const QString VidZatratPrintIzisk[2] = {QStringLiteral("на изыскательские работы"),
                                         QStringLiteral("на вишукувальні роботи")};
const QString VidZatratPrintBoth[2] = {QStringLiteral("на проектные (изыскательские) работы"),
                                        QStringLiteral("на проєктні (вишукувальні) роботи")};

} // namespace

bool SmetaKindsOfSet(TVidZatratSet kinds, TVidZatratSet designGroup, TSmetaKindPair &pair)
{
    // Tests for a subset, not for an overlap. An empty set is a subset of every group, so it
    // passes the first test and names kind 0. The narrower survey groups are tried before
    // vzIziskGroup, which would otherwise take their sets and answer with the pair 1 and 2.
    auto within = [kinds](TVidZatratSet group) { return (kinds & group) == kinds; };
    if (within(designGroup))
        pair = {0, 0};
    else if (within(vzIziskOnlyGroup))
        pair = {1, 1};
    else if (within(vzGeodezGroup))
        pair = {2, 2};
    else if (within(vzIziskGroup))
        pair = {1, 2};
    else {
        // Resets the pair to -1 and -1, for which Holds is false whatever the kind; a caller that
        // ignores the result still gets no match.
        pair = {};
        return false;
    }
    return true;
}

// The property bag and the lines are created in the initialiser list because the setters at the
// end of the body write into them: the wages live in Rasc, and the survey cost goes to both.
TSmetaDocumentBase::TSmetaDocumentBase(TCollSmetaDocument *project)
    : TSmetaDocumentHeaded(project),
      FPropJson(std::make_unique<TPropJSON>()),
      Rasc(std::make_unique<TCollRascenkaParent>(static_cast<IParent *>(this))),
      Poprav(std::make_unique<TCollPopravka>()),
      VidRab(std::make_unique<TCollVidRabotList>())
{
    SetSmetaKind(skProj);
    TypeSmeta = tdBase;
    // A new estimate is of the current format: the steps that bring an old
    // record up to it (such as rounding the base prices, which older records
    // did not know) are for stored records only, never for choices the user
    // made before the first save.
    DocVer = BaseDocVer;
    SetSumZPOsnPokaz(SumZPOsnPokazOf(GetTypeDSTU()));
    SetMinZP(MinZPDefault);
    SetSumZPOsnPokazIzysk(SumZPOsnPokazIzyskDefault);
}

TSmetaDocumentBase::~TSmetaDocumentBase()
{
    // The lines go first: they ask the estimate for its coefficients.
    Rasc.reset();
}

// ---------------------------------------------------------------------------
// Kind of estimate and settings

bool TSmetaDocumentBase::GetHaveRascSOU()
{
    // Looks at the top-level lines alone and stops at the first match; lines nested inside another
    // line are not searched.
    for (int i = 0; i < Rasc->Count(); ++i) {
        const int family = TObosnovVEZ::GetTPBook(Rasc->GetItem(i)->GetBasisKey());
        if (family == 9 || family == 17)
            return true;
    }
    return false;
}

QString TSmetaDocumentBase::GetSmetaVidZatratPrint(int lang)
{
    // The language indexes the two-element text arrays below, so any other value has to leave
    // here.
    if (lang != 0 && lang != 1)
        return QString();
    // The estimate's own kind is just the starting text, kept when no line has a design or survey
    // kind of costs. A line of either group replaces it: an estimate of kind 1 whose lines are all
    // design works gets the design heading.
    QString text;
    if (FSmetaKind == skProj)
        text = VidZatratPrintProj[lang];
    else if (FSmetaKind == skGeol || FSmetaKind == skGeodez)
        text = VidZatratPrintIzisk[lang];
    bool design = false;
    bool survey = false;
    for (int i = 0; i < Rasc->Count(); ++i) {
        const TVidZatrat vz = Rasc->GetItem(i)->FVidZatrat;
        if (vzProektGroup.Contains(vz)) {
            text = VidZatratPrintProj[lang];
            design = true;
        } else if (vzIziskGroup.Contains(vz)) {
            text = VidZatratPrintIzisk[lang];
            survey = true;
        }
        // Leaves as soon as both groups have been seen, since further lines cannot change the
        // combined text.
        if (design && survey)
            return VidZatratPrintBoth[lang];
    }
    return text;
}

// Sets the value on the main collection and on the nested collection of each top-level line.
// GetCollRasc gives null for a line without one, hence the test inside the loop.
void TSmetaDocumentBase::set_DigCountKoef(uint8_t value)
{
    Rasc->SetDigCountKoef(value);
    for (int i = 0; i < Rasc->Count(); ++i)
        if (TCollRascenkaParent *own = Rasc->GetItem(i)->GetCollRasc())
            own->SetDigCountKoef(value);
}

void TSmetaDocumentBase::set_IsDigCountKoef(bool value)
{
    Rasc->SetIsDigCountKoef(value);
    for (int i = 0; i < Rasc->Count(); ++i)
        if (TCollRascenkaParent *own = Rasc->GetItem(i)->GetCollRasc())
            own->SetIsDigCountKoef(value);
}

void TSmetaDocumentBase::SetStadSmeta(int code)
{
    TSmetaDocument::SetStadSmeta(code);
    Rasc->SetStad(code);
}

// The lines and the additional costs round separately, so both collections need the new digit
// count besides the estimate itself.
void TSmetaDocumentBase::SetDigCount(uint8_t digits)
{
    TSmetaDocument::SetDigCount(digits);
    Rasc->SetDigCount(digits);
    Rasch->SetDigCount(digits);
}

void TSmetaDocumentBase::SetUnitCalc(uint8_t unit)
{
    FUnitCalc = unit;
    Rasc->SetUnitCalc(unit);
}

TPrintDoc *TSmetaDocumentBase::getCurrentPrintOpt() { return PrintOpt->Item(PrintKindBase); }

// ---------------------------------------------------------------------------
// Sums

QString TSmetaDocumentBase::GetCommonKoef(int lang) { return Rasc->GetCommonKoef(lang, Koeff.get(), nullptr); }

// The range is checked before the cast because the number comes from outside as a plain int; a
// type outside 0 to IziskTypeCount - 1 gives 0. The three getters below follow the same rule.
double TSmetaDocumentBase::GetSumsIzsk(int type)
{
    return type >= 0 && type < IziskTypeCount ? Rasc->GetSumsIzsk(TIziskType(type)) : 0;
}

double TSmetaDocumentBase::GetSumsRubIzsk(int type)
{
    return type >= 0 && type < IziskTypeCount ? Rasc->GetSumsRubIzsk(TIziskType(type)) : 0;
}

double TSmetaDocumentBase::GetSumsIzsk_Avto(int type)
{
    return type >= 0 && type < IziskTypeCount ? Rasc->GetSumsIzsk_Avto(TIziskType(type)) : 0;
}

double TSmetaDocumentBase::GetSumsRubIzsk_Avto(int type)
{
    return type >= 0 && type < IziskTypeCount ? Rasc->GetSumsRubIzsk_Avto(TIziskType(type)) : 0;
}

// Here a set outside the known groups gives 0, whereas the questions that go through KindsForSums
// treat such a set as design works. The inspection kinds also count as design in this method.
double TSmetaDocumentBase::getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet)
{
    TSmetaKindPair pair;
    SmetaKindsOfSet(kinds, vzProektGroup | vzInspOnlyGroup, pair);
    return KindFits(pair) ? get_SummaBezNds() : 0;
}

namespace {

// The kinds of estimate the other sum questions name: a set outside the
// groups names the design works.
TSmetaKindPair KindsForSums(TVidZatratSet kinds)
{
    TSmetaKindPair pair;
    if (!SmetaKindsOfSet(kinds, vzProektGroup, pair))
        pair = {0, 0};
    return pair;
}

// Method 0 is handled apart by the callers, and a method outside 0 to 5 makes their sums 0.
bool DstuMethod(int type) { return type >= 1 && type <= 5; }

} // namespace

double TSmetaDocumentBase::getSumBezNdsSmetaKind(TVidZatratSet kinds)
{
    if (!KindFits(KindsForSums(kinds)))
        return 0;
    // FSumZP is the sum of the lines taken in CalcDocument before the additional costs were added.
    // Method 0 adds those costs back, methods 1 to 5 leave them out.
    const int type = GetTypeDSTU();
    if (type == 0)
        return GetSummaDopzatratiSmeta() + FSumZP;
    return DstuMethod(type) ? FSumZP : 0;
}

double TSmetaDocumentBase::getSummaIziskDopzatrati(TVidZatratSet kinds)
{
    if (!KindFits(KindsForSums(kinds)))
        return 0;
    return DstuMethod(GetTypeDSTU()) ? SummaIziskDopzatrati : 0;
}

double TSmetaDocumentBase::GetSummaDopzatrati(TVidZatratSet kinds)
{
    return KindFits(KindsForSums(kinds)) ? GetSummaDopzatratiSmeta() : 0;
}

// Works backwards from the total instead of adding up the costs. With a total of 1200, lines with
// the contract coefficient of 1000 and survey accruals of 50, method 0 gives 200 and methods 1 to
// 5 give 150, because the accruals are reported apart by getSummaIziskDopzatrati.
double TSmetaDocumentBase::GetSummaDopzatratiSmeta()
{
    const int type = GetTypeDSTU();
    if (type == 0)
        return FSummaBezNds - GetSummaBezNDSWithKoeffDC();
    if (DstuMethod(type))
        return FSummaBezNds - GetSummaBezNDSWithKoeffDC() - SummaIziskDopzatrati;
    return 0;
}

TSumsRegion TSmetaDocumentBase::GetSumsIziskRegion(int k) const
{
    return k >= 0 && k < SumsRegionCount ? FSumsIziskRegion[size_t(k)] : TSumsRegion();
}

// ---------------------------------------------------------------------------
// Calculate flag

bool TSmetaDocumentBase::GetIsCalculate()
{
    // An estimate without the key in its bag counts as calculated; both the starting value and the
    // default are 1.
    int value = 1;
    FPropJson->ValueInt(IsCalculateKey, value, 1);
    return value != 0;
}

void TSmetaDocumentBase::SetIsCalculate(bool value)
{
    // A request to switch off is overruled by the first top-level line that is itself calculated,
    // and 1 is stored. To switch off the whole estimate, deal with the lines first and call this
    // afterwards.
    bool on = value;
    for (int i = 0; !on && i < Rasc->Count(); ++i)
        on = Rasc->GetItem(i)->GetIsCalculate();
    FPropJson->AddInt(IsCalculateKey, on ? 1 : 0);
}

void TSmetaDocumentBase::SetIsCalculateToDown(bool value)
{
    for (int i = 0; i < Rasc->Count(); ++i)
        Rasc->GetItem(i)->SetIsCalculateToDown(value);
}

// ---------------------------------------------------------------------------
// Wages of the inspection lines

QString TSmetaDocumentBase::GetSumZPOsnPokazStr()
{
    QString text = FormatFloat(fmtThousCent, GetSumZPOsnPokaz());
    // The kind of inspection indexes VidInspectionArr, so a kind beyond its end adds no name and
    // leaves the bare number.
    const int kind = GetVidInspection();
    if (kind >= 0 && kind < int(std::size(VidInspectionArr)))
        text += QStringLiteral(" (") + VidInspectionArr[kind].Name[LangPrn == 1 ? 1 : 0] + QLatin1Char(')');
    return text;
}

void TSmetaDocumentBase::SetSumZPOsnPokazStr(const QString &text)
{
    // Text that ConvertFloatStr3 cannot read is dropped without a message and the old cost stays;
    // SetMinZPStr does the same.
    double value = 0;
    if (ConvertFloatStr3(text, value))
        SetSumZPOsnPokaz(value);
}

// The lines need the value for calculating and the bag needs it for storing. Writing to one of
// them alone would make the stored and the calculated cost differ after the next load.
void TSmetaDocumentBase::SetSumZPOsnPokazIzysk(double value)
{
    Rasc->SetSumZPOsnPokazIzysk(value);
    FPropJson->Add(SumZPOsnPokazIzyskKey, value);
}

QString TSmetaDocumentBase::GetMinZPStr() const { return FormatFloat(fmtThousCent, GetMinZP()); }

void TSmetaDocumentBase::SetMinZPStr(const QString &text)
{
    double value = 0;
    if (ConvertFloatStr3(text, value))
        SetMinZP(value);
}

void TSmetaDocumentBase::UpdateSumZPOsnPokaz(int variant)
{
    // Replaces the cost when it equals a former default exactly, so a figure typed by the user
    // survives: 1400 stays 1400 for variant 5, while 1350 becomes 1780.
    const double cost = GetSumZPOsnPokaz();
    if (variant == 3 && cost == 1350)
        SetSumZPOsnPokaz(513);
    else if (variant == 4 && cost == 513)
        SetSumZPOsnPokaz(1350);
    else if (variant == 5 && cost == 1350)
        SetSumZPOsnPokaz(1780);
}

// ---------------------------------------------------------------------------
// The property grid

bool TSmetaDocumentBase::GetCanShowByNum(int num) { return PropNumIn(BasePropsShown, num) || (num == 30 && FSmetaKind > 0); }

bool TSmetaDocumentBase::GetCanEditByNum(int num) { return PropNumIn(BasePropsTyped, num); }

bool TSmetaDocumentBase::GetPropByNum(int num, QString &name, QString &value)
{
    // The name is filled before the visibility test, so a caller gets it even when the answer is
    // false.
    name = PropName(num);
    value.clear();
    if (!GetCanShowByNum(num))
        return false;
    if (GetCommonPropValue(num, value))
        return true;
    switch (num) {
    case 21: value = GetTypeZatrat2PName(FSmetaKind, LangPrn); break;
    case 29: value = GetSumZPOsnPokazStr(); break;
    case 30: value = GetTextRuByBoolean(IsRoundBasis, LangPrn); break;
    case 31: value = GetMinZPStr(); break;
    default: break;
    }
    return true;
}

QString TSmetaDocumentBase::SetPropByNum(int num, const QString &value)
{
    // The heading properties are tried first; a number they accept does not reach the switch
    // below. Both paths mark the properties as changed and return an empty string.
    if (SetHeaderPropByNum(num, value)) {
        MarkParamModify();
        return QString();
    }
    switch (num) {
    case 0: set_StadSmeta(LangPrn, value); break;
    case 21:
        // A name that does not translate to a kind from 0 to 2 is ignored and the current kind
        // stays.
        if (const int kind = GetTypeZatrat2PVal(value); kind >= skProj && kind <= skGeodez)
            SetSmetaKind(kind);
        break;
    case 29: SetSumZPOsnPokazStr(value); break;
    case 30: IsRoundBasis = GetBooleanByTextRu(value); break;
    case 31: SetMinZPStr(value); break;
    default: break;
    }
    MarkParamModify();
    return QString();
}

// ---------------------------------------------------------------------------
// Calculation

void TSmetaDocumentBase::GetParamsFromDoc(Parametr &prm)
{
    // CalcDocument calls this after filling the regional sums and before Rasch->Calc, since the
    // formulas of the additional costs look these names up in the table.
    TSmetaDocument::GetParamsFromDoc(prm);
    prm.add(DogKoefVar, false, KoeffDC->GetCalcByVidZatrat());
    for (int k = 0; k < SumsRegionCount; ++k)
        prm.add(ArrIziskRegionVars[k], false, FSumsIziskRegion[size_t(k)].Sum);
}

void TSmetaDocumentBase::CalcDocument(Parametr &)
{
    FSummaBezNds = 0;
    Rasc->SetStad(FStadSmeta);
    // Clearing comes before the early return below, so a deleted or switched-off estimate does not
    // keep the line sums of its previous calculation.
    Rasc->ClearSums();
    if (StateDoc == 1 || !GetIsCalculate()) {
        Proc->Clear();
        FSummaBezNds = FSumZP = FSummaAll = FSummaNeoblagNDS = 0;
        return;
    }

    int section = 0;
    int position = 0;
    // The lines are numbered before they are calculated, and the position texts of the regional
    // groups are read after both steps.
    Rasc->ReNumRascAll(QString(), section, LangPrn, position);

    Parametr &prm = *gprm;
    prm.Clear();
    // Each analytic variable enters the fresh table with 0 before the lines run, and its value is
    // read back into FValue after them. Its position list is emptied so that repeated calculations
    // do not pile up positions.
    for (int i = 0; i < AVars->Count(); ++i) {
        TRascAnalytic *var = AVars->GetItemA(i);
        prm.add(var->FVarName, false, 0);
        var->FListPositions.clear();
    }
    FSumsIziskRegion.fill(TSumsRegion());

    Rasc->IsRoundBasis = IsRoundBasis;
    // RoundF takes the number of digits first and the value second.
    FSummaBezNds = RoundF(FDigCount, Rasc->CalcRascColl(prm, AVars.get(), FStadSmeta));

    for (int k = 0; k < SumsRegionCount; ++k) {
        const TSumsRegion lines = Rasc->GetSumsIziskRegionProp(k);
        TSumsRegion &region = FSumsIziskRegion[size_t(k)];
        region.Sum += lines.Sum;
        region.Positions += lines.Positions;
        prm.add(ArrIziskRegionVars[k], false, region.Sum);
        prm.addStr(ArrIziskRegionPos[k], region.Positions);
    }
    for (int i = 0; i < AVars->Count(); ++i) {
        TRascAnalytic *var = AVars->GetItemA(i);
        if (double value = 0; prm.get(var->FVarName, value))
            var->FValue = value;
    }

    // Has to be saved here: once the additional costs are calculated, FSummaBezNds is replaced by
    // the full total, and the sum of the lines could not be told from it.
    FSumZP = FSummaBezNds;
    SummaIziskDopzatrati = 0;
    InitDopzatratiNull(prm);
    GetParamsFromDoc(prm);
    Rasch->Calc(prm, false, FDigCount);

    FSummaBezNds = VarOf(prm, dzTotalVar);
    FSummaIziskPolevBase = VarOf(prm, QStringLiteral("СУМ_ПОЛЕВ.Б"));
    FSummaIziskKamerBase = VarOf(prm, QStringLiteral("СУМ_КАМЕР.Б"));
    FSummaIziskLabBase = VarOf(prm, QStringLiteral("СУМ_ЛАБ.Б"));
    FSummaIziskPolevRinok = VarOf(prm, QStringLiteral("СУМ_ПОЛЕВ.Р"));
    FSummaIziskKamerRinok = VarOf(prm, QStringLiteral("СУМ_КАМЕР.Р"));
    FSummaIziskLabRinok = VarOf(prm, QStringLiteral("СУМ_ЛАБ.Р"));
    // These accruals stay part of the total as well; they are summed apart so that
    // GetSummaDopzatratiSmeta can take them off.
    for (const QString &name : IziskAccrualVars)
        SummaIziskDopzatrati += VarOf(prm, name);

    // The percentages are rebuilt from those of the lines on each run, and after the additional
    // costs, because CalcItemsProc receives the final sum without VAT.
    Proc->Clear();
    Proc->AddColl(*Rasc->Proc, 0);
    Proc->CalcItemsProc(FStadSmeta, true, FSummaBezNds);
    // A part exempt from VAT left from the time the estimate was exempt
    // would still be counted by the project's sums.
    FSummaNeoblagNDS = IsNotNDSObject ? FSummaBezNds : 0;
}

// ---------------------------------------------------------------------------
// Coefficients

bool TSmetaDocumentBase::AssignKoefFromPar(const TCollKoefficent *list, int variant)
{
    bool changed = false;
    // Skips a null list and the estimate's own one, which would be copied onto itself. The lines
    // are then updated from Koeff in either case, so they see what the estimate has just taken
    // over.
    if (list && list != Koeff.get())
        changed = Koeff->AssignKoefFromParent(list, variant, true);
    const bool lines = Rasc->AssignKoefFromParent(Koeff.get(), Poprav.get(), variant);
    return changed || lines;
}

void TSmetaDocumentBase::DeleteKoef(const QString &guid)
{
    const int index = Koeff->GetInedxByGuid(guid);
    if (index < 0)
        return;
    Rasc->DeleteKoef(guid);
    Koeff->Delete(index);
}

bool TSmetaDocumentBase::AssignKoefProcFromPar(const TCollKoefProc *list, int variant)
{
    // The two results are kept in separate variables so that the lines are updated even when the
    // estimate's own list has already reported a change.
    const bool own = KoefProc->AssignKoefProcFromParent(list, variant);
    const bool lines = Rasc->AssignKoefProcFromParent(KoefProc.get(), variant);
    return own || lines;
}

void TSmetaDocumentBase::DeleteKoefProc(int procId, const QString &guid)
{
    const int kind = KoefProc->IndexOfProc(procId);
    if (kind < 0)
        return;
    TCollKoefficent &list = KoefProc->GetItem(kind)->Koef;
    const int index = list.GetInedxByGuid(guid);
    if (index < 0)
        return;
    Rasc->DeleteKoefProc(procId, guid);
    // The reference "list" points into the kind that the last statement may delete, so nothing may
    // use it after that. A kind goes once its last coefficient is gone.
    list.Delete(index);
    if (list.GetCount() == 0)
        KoefProc->Delete(kind);
}

void TSmetaDocumentBase::SetProcentState(int id, int state)
{
    const int index = Proc->IndexOfID(id);
    if (index < 0)
        return;
    Proc->GetItem(index)->set_IsEnable(state != 0);
    // The state is written to the lines too because CalcDocument rebuilds Proc from their
    // percentages; set on Proc alone it would be lost at the next calculation.
    Rasc->SetProcentState(id, state != 0);
}

// ---------------------------------------------------------------------------
// Storage

void TSmetaDocumentBase::SaveToStream(TStream &stream) const
{
    // Payload is a shared buffer: a part is written into it and the following Put(n) closes it
    // under tag n. A part therefore has to stand directly before its own Put, and a tag number has
    // to keep its meaning for LoadFromStream.
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    SaveCommonHead(p, nullptr);
    w.Put(1);
    Rasch->SaveToStream(p);
    w.Put(2);
    KoefProc->SaveToStream(p);
    w.Put(3);
    w.PutInt32(4, FSmetaKind);
    ActTotal->SaveToStream(p);
    w.Put(5);
    w.PutInt32(6, DocVer);
    AVars->SaveToStream(p);
    w.Put(7);
    w.PutBool(8, IsNotNDSObject);
    KoeffDC->SaveToStream(p);
    w.Put(9);
    Poprav->SaveToStream(p);
    w.Put(10);
    w.PutDouble(11, Rasc->FSumZPOsnPokaz);
    w.PutBool(12, IsRoundBasis);
    w.PutDouble(13, Rasc->FMinZP);
    w.PutInt32(14, Rasc->FVidInspection & 0x7F);
    FPropJson->SaveToStream(p);
    w.Put(15);
    w.End();
}

void TSmetaDocumentBase::LoadFromStream(TStream &stream)
{
    // Zero marks a record without tag 6, the oldest form, so the version steps after the loop can
    // recognise it.
    DocVer = 0;
    TMemoryStream p;
    for (uint16_t tag = GetPropertyS(stream, p); tag != END_OF_PROPERTY; tag = GetPropertyS(stream, p)) {
        switch (tag) {
        case 1: LoadCommonHead(p, nullptr); break;
        case 2: Rasch->LoadFromStream(p); break;
        case 3: KoefProc->LoadFromStream(p); break;
        case 4: FSmetaKind = p.ReadInt32(); break;
        case 5: ActTotal->LoadFromStream(p); break;
        case 6: DocVer = p.ReadInt32(); break;
        case 7:
            // The stored variables replace those held.
            AVars->Clear();
            AVars->LoadFromStream(p);
            break;
        case 8: IsNotNDSObject = p.ReadBool(); break;
        case 9: KoeffDC->LoadFromStream(p); break;
        case 10: Poprav->LoadFromStream(p); break;
        case 11: SetSumZPOsnPokaz(p.ReadDouble()); break;
        case 12: IsRoundBasis = p.ReadBool(); break;
        case 13: SetMinZP(p.ReadDouble()); break;
        case 14: SetVidInspection(TVidInspection(p.ReadInt32() & 0x7F)); break;
        case 15: FPropJson->LoadFromStream(p); break;
        default: break;
        }
    }
    // The steps run in sequence, each raising the version for the next. A record without a version
    // takes its name from NameStrojka, gets base price rounding switched on and has KoeffDC
    // updated, ending at 3; a record of version 2 goes through the last step alone.
    if (DocVer == 0) {
        Name = NameStrojka;
        DocVer = 1;
    }
    if (DocVer < 2) {
        IsRoundBasis = true;
        DocVer = 2;
    }
    if (DocVer == 2) {
        KoeffDC->UpdateDocVer(2);
        DocVer = BaseDocVer;
    }
    // Has to wait until the loop is over, because the bag arrives with tag 15. The setter then
    // brings the value to the lines, and a bag without the key receives 2080.
    double izysk = SumZPOsnPokazIzyskDefault;
    FPropJson->ValueDouble(SumZPOsnPokazIzyskKey, izysk, SumZPOsnPokazIzyskDefault);
    SetSumZPOsnPokazIzysk(izysk);
}

void TSmetaDocumentBase::SaveToStreamRasc(TStream &stream, const TStreamProgress &progress)
{
    if (progress) {
        // The "@" call announces the number of lines before the work starts; when loading, the
        // number is not known yet and 0 is sent.
        QString out;
        progress(QStringLiteral("@"), 0, Rasc->GetCountFull(), out, 0);
    }
    // Room for the lines at about what a line of the program's own takes
    // (550 bytes), taken once: grown from nothing, thousands of lines were
    // copied a dozen times into ever larger blocks.
    if (TMemoryStream *memory = stream.Memory())
        memory->Bytes().reserve(qsizetype(memory->Size()) + qsizetype(Rasc->GetCountFull()) * 560 + 64);
    TPropertyWriter w(stream);
    w.PutDirect(1, [&](TStream &p) { Rasc->SaveToStream(p, progress); });
    w.End();
}

void TSmetaDocumentBase::LoadFromStreamRasc(TStream &stream, const TStreamProgress &progress)
{
    if (progress) {
        QString out;
        progress(QStringLiteral("@"), 0, 0, out, 0);
    }
    TMemoryStream p;
    for (uint16_t tag = GetPropertyS(stream, p); tag != END_OF_PROPERTY; tag = GetPropertyS(stream, p))
        if (tag == 1)
            Rasc->LoadFromStream(p, progress);
}

void TSmetaDocumentBase::SaveToStreamArchiv(TStream &stream, const TStreamProgress &progress)
{
    SaveSmetaArchiv(stream, *this, progress, true);
}

void TSmetaDocumentBase::LoadFromStreamArchiv(TStream &stream, const TStreamProgress &progress)
{
    LoadSmetaArchiv(stream, *this, true, progress);
}

void TSmetaDocumentBase::Clear()
{
    TSmetaDocument::Clear();
    Rasc->Clear();
    Poprav->Clear();
}

// No range check is made here; valid indexes run from 0 to Count_() - 1.
ISmetaBasePosition *TSmetaDocumentBase::get_rasc(int index) { return Rasc->GetItem(index); }
