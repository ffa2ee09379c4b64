/*
 * Holds one project: an owned list of estimates together with the settings they share, such as
 * coefficients, taxes, additional costs, print options, the contract price and the companies.
 * Setters change the project's own value first and, for settings the estimates also hold, then
 * walk the list and push it down. Changes are recorded by setting StateDoc to 2 along with a
 * Modify flag for the group of data touched; IsModify looks at StateDoc alone. The contract price
 * is a replaceable object that must be given the project's type, digits, version and norms again
 * after it is recreated. The property grid reaches the same setters through numbered properties.
 */
#include "UClassSmeta.h"

#include "Calculator.h"
#include "StrUtilsQV.h"
#include "Translation.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassDogovorCena.h"
#include "UClassDopzatrati.h"
#include "UClassIspolBase.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassKoefficientDC.h"
#include "UClassNalog.h"
#include "UClassNorms.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassSmetaStadii.h"
#include "UClassTypeAndConst.h"
#include "UDbnDstuCollKoeff.h"
#include "UDocumentsModel.h"
#include "USmetaKinds.h"
#include "Util.h"
#include "Win1251.h"

#include <algorithm>
#include <iterator>

const QString ProjectPrilogDefault = QStringLiteral(" к _________________ № ______ \"____\" ______________ ");
const QString ProjectDopNumDefault = QStringLiteral(" _____ ");
const QString ProjectDopDateDefault = QStringLiteral(" \"____\" _________________ ");

namespace {

// The printed-document kind of the contract price.
constexpr int PrintKindDogovorCena = 4;
// The numbers of the property grid the project shows.
constexpr int ProjectPropsShown[] = {0, 1, 2, 3, 4, 7, 8, 10, 11, 12, 25};

// Guards the index into ListSmetaProp, so a number outside the table yields the "###" name instead
// of a read past the end.
bool ValidProp(int num) { return num >= 0 && num < SmetaPropCount; }

// Maps any code but 1 to Russian, which keeps the index inside the two-language arrays even for an
// unexpected LangPrn.
int SmetaLangIndex(int lang) { return lang == 1 ? 1 : 0; }

} // namespace

TCollSmetaDocument::TCollSmetaDocument()
    : Stadii(std::make_unique<TCollSmetaStadii>()),
      Koeff(std::make_unique<TCollKoefficent>(QStringLiteral("К"))),
      DopZat(std::make_unique<TCollDopZatrati>()),
      PrintOpt(std::make_unique<TCollPrintDoc>()),
      Nalogs(std::make_unique<TCollNalog>()),
      KoefVZ(std::make_unique<TCollKoefficent>(QStringLiteral("К"))),
      DogovorCena(CreateDogovorCena(0)),
      PodryadComp(std::make_unique<TCompany>()),
      ZakazComp(std::make_unique<TCompany>()),
      ExpertComp(std::make_unique<TCompany>()),
      ActTotal(std::make_unique<TActTotal>()),
      Proc(std::make_unique<TCollProcentRasc>()),
      KoefProc(std::make_unique<TCollKoefProc>())
{
    // The type has to be known first: the base collections, the norms and the contract price
    // parameters below are all chosen from it.
    FTypeSmeta = GetDefaultProjectType();
    CollIspBase = std::make_unique<TCollIspolBase>(FTypeSmeta);
    TCollSmetaStadii::InitFromListStadiiView(*Stadii);
    // Type 0 works with CollNORMS and the fixed norm index 5; another default type takes
    // CollNORMSDSTU and its last entry, so with 8 entries the index would be 7.
    if (FTypeSmeta == 0) {
        CollNORMSProjIndex = 0;
        CollNORMSProj = CollNORMS();
        FDogovorCenaIndx = 5;
    } else {
        CollNORMSProjIndex = 1;
        CollNORMSProj = CollNORMSDSTU();
        FDogovorCenaIndx = CollNORMSProj->Count() - 1;
    }
    // Needs the norms and index chosen above, because it copies them into the contract price.
    SetParamDogovorCena();
    SetVer(0);
    // A new project has nothing to save until something is set.
    ModifyProp = ModifyKoef = ModifyDopZat = ModifyPrnOpt = ModifyDCena = false;
    // SetParamDogovorCena has left StateDoc at 2, so this reset must stay after it or a new
    // project would report itself as modified.
    StateDoc = 0;
}

TCollSmetaDocument::~TCollSmetaDocument()
{
    // The estimates go first: their lists refer to the project's contract
    // price and coefficients.
    FItem.Clear();
}

// For data stored with the properties. Setters that compare old and new values must call this
// before they assign, while the difference can still be seen.
void TCollSmetaDocument::MarkProp()
{
    StateDoc = 2;
    ModifyProp = true;
}

// ---------------------------------------------------------------------------
// The list of estimates

void TCollSmetaDocument::Clear()
{
    FSummaBezNDS = 0;
    FSummaAll = 0;
    // Destroys the estimates, so pointers obtained from Add, InsertAfter or GetSmetaCetegoryList
    // are dead after this.
    FItem.Clear();
    DopZat->Clear();
    Koeff->Clear();
    PrintOpt->Clear();
    StateDoc = 0;
    ModifyProp = ModifyKoef = ModifyDopZat = ModifyPrnOpt = false;
    stKoefIndexDiscr.clear();
    PodryadComp->Clear();
    ZakazComp->Clear();
    ExpertComp->Clear();
    ActTotal->Clear();
}

// The list takes ownership and the returned pointer is only borrowed. The estimate is bound to
// this project by pointer and by Guid, and takes over the project's digit count. StateDoc of the
// project is left to the caller.
TSmetaDocument *TCollSmetaDocument::Add(std::unique_ptr<TSmetaDocument> smeta)
{
    TSmetaDocument *added = FItem.Item(FItem.Add(std::move(smeta)));
    added->Project = this;
    added->Parent = Guid;
    added->SetDigCount(FDigCount);
    return added;
}

// Binds the estimate to the project exactly as Add does; only the position differs.
TSmetaDocument *TCollSmetaDocument::InsertAfter(std::unique_ptr<TSmetaDocument> smeta, const TSmetaDocument *after)
{
    TSmetaDocument *added = FItem.Item(FItem.InsertAfter(std::move(smeta), after));
    added->Project = this;
    added->Parent = Guid;
    added->SetDigCount(FDigCount);
    return added;
}

int TCollSmetaDocument::GetIndexByGuid(const QString &guid) const
{
    return FItem.FindIndex([&guid](const TSmetaDocument &s) { return s.CodeSelf == guid; });
}

void TCollSmetaDocument::SortByNumber()
{
    FItem.Sort([](const TSmetaDocument &a, const TSmetaDocument &b) { return CompareWin1251(a.Num, b.Num) < 0; });
}

// Turns the loaded data into a separate project with new identities. The project's Guid is renewed
// first because the estimates copy it into Parent. Each estimate also gets a new CodeSelf, so
// guids remembered from before no longer match in GetIndexByGuid.
void TCollSmetaDocument::SetNewProject()
{
    Guid = GetNewId();
    FEditStampKnown = false;
    FEditStamp = QDateTime();
    for (const auto &smeta : FItem) {
        smeta->Parent = Guid;
        smeta->Project = this;
        smeta->CodeSelf = GetNewId();
        smeta->StateDoc = 2;
    }
}

std::unique_ptr<TSmetaDocument> TCollSmetaDocument::CreateSmeta(int typedoc)
{
    return CreateSmetaOfKind(typedoc, *this);
}

// Collects category estimates that have a class result above zero, leaving out those whose
// StateDoc is 1. The pointers are borrowed from the list.
std::vector<TSmetaDocument *> TCollSmetaDocument::GetSmetaCetegoryList() const
{
    std::vector<TSmetaDocument *> list;
    for (const auto &smeta : FItem)
        if (smeta->TypeSmeta == tdCategory && smeta->StateDoc != 1 && smeta->GetClassResult() > 0)
            list.push_back(smeta.get());
    return list;
}

// The Modify flags are not consulted, so code that raises one must set StateDoc as well, on the
// project or on an estimate, for the change to be noticed.
bool TCollSmetaDocument::IsModify() const
{
    return StateDoc != 0 || FItem.FindIndex([](const TSmetaDocument &s) { return s.StateDoc != 0; }) >= 0;
}

// ---------------------------------------------------------------------------
// Settings pushed down into the estimates

void TCollSmetaDocument::SetDigCount(uint8_t digits)
{
    // Compared before the assignment; only a real change marks the project. The push below runs
    // regardless, which brings estimates and totals in line even when the project already had this
    // value.
    if (FDigCount != digits)
        MarkProp();
    FDigCount = digits;
    for (const auto &smeta : FItem)
        smeta->SetDigCount(digits);
    ActTotal->SetDigCount(digits);
    DopZat->SetDigCount(digits);
    DogovorCena->set_DigCount(digits);
}

void TCollSmetaDocument::SetUnitCalc(uint8_t unit)
{
    FUnitCalc = unit;
    for (const auto &smeta : FItem)
        smeta->SetUnitCalc(unit);
}

void TCollSmetaDocument::set_DigCountKoef(uint8_t value)
{
    // The project keeps the value for all, but only tdBase estimates receive it.
    if (FDigCountKoef != value)
        MarkProp();
    FDigCountKoef = value;
    for (const auto &smeta : FItem)
        if (smeta->TypeSmeta == tdBase)
            smeta->set_DigCountKoef(value);
}

void TCollSmetaDocument::set_IsDigCountKoef(bool value)
{
    if (FisDigCountKoef != value)
        MarkProp();
    FisDigCountKoef = value;
    for (const auto &smeta : FItem)
        if (smeta->TypeSmeta == tdBase)
            smeta->set_IsDigCountKoef(value);
}

// Changes the stage for the project and pushes it into the estimates, unlike the overload by name,
// which works on the project's own values.
void TCollSmetaDocument::set_StadSmetaID(int id)
{
    StadSmeta = id;
    Proc->set_StadProekt(id);
    const TSmetaStadii *share = Stadii->ItemByIdStadii(id);
    for (const auto &smeta : FItem) {
        // The project's share for this stage replaces the estimate's own. When the project has no
        // such stage, or the estimate has no stage list or lacks the stage, the estimate keeps its
        // share, but its stage is still switched.
        if (share)
            if (TCollSmetaStadii *own = smeta->get_Stadii())
                if (TSmetaStadii *stage = own->ItemByIdStadii(id))
                    stage->Value = share->Value;
        smeta->SetStadSmeta(id);
    }
    MarkProp();
}

// The name is turned into an id by GetStadiyaVal; the language argument is not used.
void TCollSmetaDocument::set_StadSmeta(int, const QString &name)
{
    StadSmeta = GetStadiyaVal(name);
    Proc->set_StadProekt(StadSmeta);
    MarkProp();
}

QString TCollSmetaDocument::get_StadSmeta(int lang) { return GetStadiyaName(StadSmeta, lang); }

// The coefficient tables number the first two methods the other way round: type 0 gives variant 1,
// type 1 gives variant 0, and type 2 stays 2.
int TCollSmetaDocument::KoefVariantOf(int type)
{
    switch (type) {
    case 0: return 1;
    case 1: return 0;
    default: return type;
    }
}

// Gives -1 for a type outside 0-5. KoeffToSmet and KoefProcToSmet take a negative variant as "pass
// down what the project has, without refreshing it".
int TCollSmetaDocument::KoefVariantOfMethod() const
{
    return FTypeSmeta >= 0 && FTypeSmeta <= 5 ? KoefVariantOf(FTypeSmeta) : -1;
}

// Changes the type and everything derived from it. An invalid type throws before anything is
// touched. Switching to 2, for example, reinitialises the taxes, reloads the additional costs,
// turns on the contract price calculation in print, and refreshes both coefficient sets with
// variant 2. Switching to 0 skips the tax and print steps and uses variant 1.
void TCollSmetaDocument::set_TypeSmeta(int type)
{
    if (type < 0 || type >= TypeSmetaCount)
        throw ESmetaDocument(Tr(QStringLiteral("Нет такого типа проекта")));
    FTypeSmeta = type;
    MarkProp();
    if (type >= 1) {
        // The position of the current tax is remembered across Init and selected again, and only
        // then are its additional costs taken.
        const int current = Nalogs->GetCurrentIndex();
        Nalogs->Init();
        Nalogs->SetCurrentIndex(current);
        TakeNalogDopZat();
        ModifyDopZat = true;
    }
    if (type >= 2) {
        // Switched on here and not switched off again by a later change to type 0 or 1.
        PrintOpt->Item(PrintKindDogovorCena)->IsPrintDCCalc = true;
        ModifyPrnOpt = true;
    }
    // Runs after FTypeSmeta is assigned, since it hands that value to the contract price.
    SetParamDogovorCena();
    KoeffToSmet(KoefVariantOf(type));
    KoefProcToSmet(KoefVariantOf(type));
}

QString TCollSmetaDocument::get_TypeSmetaName()
{
    return FTypeSmeta >= 0 && FTypeSmeta < TypeSmetaCount ? TypeSmetaNameArr[SmetaLangIndex(LangPrn)][FTypeSmeta]
                                                          : QString();
}

// Only the names in the current print language are compared. An unknown name leaves the type as it
// is, without an error.
void TCollSmetaDocument::set_TypeSmetaName(const QString &name)
{
    for (int type = 0; type < TypeSmetaCount; ++type)
        if (CompareTextLatin(TypeSmetaNameArr[SmetaLangIndex(LangPrn)][type], name) == 0) {
            set_TypeSmeta(type);
            return;
        }
}

// Replaces the project's additional costs with those of the current tax, or empties them when
// there is none. The digit count is applied again afterwards, whichever branch ran. Raising
// ModifyDopZat is left to the caller.
void TCollSmetaDocument::TakeNalogDopZat()
{
    if (const TNalog *current = Nalogs->GetItem(Nalogs->GetCurrentIndex()))
        DopZat->Assign(current->CollDZ);
    else
        DopZat->Clear();
    DopZat->SetDigCount(FDigCount);
}

// ---------------------------------------------------------------------------
// Contract price

void TCollSmetaDocument::SetTypeDC(int32_t type)
{
    // The same type must return here: going on would replace the contract price and lose what was
    // entered in it.
    if (type == FTypeDC)
        return;
    FTypeDC = type;
    // The old object goes away, so a pointer from GetPayPF must not be kept across this call. The
    // new one knows nothing of the project until SetParamDogovorCena runs.
    DogovorCena = CreateDogovorCena(type);
    SetParamDogovorCena();
    UpdateKoeffDCinSmet();
    MarkProp();
}

void TCollSmetaDocument::UpdateKoeffDCinSmet()
{
    for (const auto &smeta : FItem) {
        TCollKoefficentDC *list = smeta->GetKoeffDCList();
        // Each list keeps its type; the current one is simply set again. The lists refer to the
        // project's contract price, so this has to follow its replacement.
        list->SetTypeKoefDC(list->TypeKoefDC(), -1);
        smeta->MarkParamModify();
    }
}

// Hands the contract price the project values it depends on. Call it after changing any of them or
// after recreating the object. It marks the project as changed unconditionally.
void TCollSmetaDocument::SetParamDogovorCena()
{
    TDogovorCenaProjectParams params;
    params.TypeSmeta = FTypeSmeta;
    params.DigCount = FDigCount;
    params.Version = FVer;
    params.NormsProj = CollNORMSProj;
    params.NormsIndex = FDogovorCenaIndx;
    SetProjectParamDogovorCena(*DogovorCena, params);
    StateDoc = 2;
    ModifyDCena = true;
}

void TCollSmetaDocument::SetVer(int32_t version)
{
    if (FVer != version) {
        MarkProp();
        ModifyDCena = true;
    }
    FVer = version;
    // Written even when the number is unchanged, so the contract price cannot drift from the
    // project's version.
    DogovorCena->ProjectVersion = version;
}

void TCollSmetaDocument::SetCheckKoeffDCInRasc(bool value)
{
    if (FCheckKoeffDCInRasc != value)
        MarkProp();
    FCheckKoeffDCInRasc = value;
    // Turning the check off ends here: coefficients switched off earlier are not switched on
    // again.
    if (!value)
        return;
    for (const auto &smeta : FItem) {
        if (smeta->TypeSmeta != tdBase && smeta->TypeSmeta != tdManual && smeta->TypeSmeta != tdASUTP)
            continue;
        // Only lists of type 0 that hold something are affected. Their entries stay in the list
        // but stop being calculated; the other estimates are neither changed nor marked.
        TCollKoefficentDC *list = smeta->GetKoeffDCList();
        if (list->TypeKoefDC() != 0 || list->GetCount() == 0)
            continue;
        for (int i = 0; i < list->GetCount(); ++i)
            list->GetItem(i)->IsCalculate = false;
        smeta->MarkParamModify();
    }
}

// Points into the current contract price object and is valid until SetTypeDC replaces it.
TCollPayPF *TCollSmetaDocument::GetPayPF() const { return &DogovorCena->Norma2.PayPF; }

void TCollSmetaDocument::set_FSS(const TCollPayPF *value)
{
    if (!value)
        return;
    GetPayPF()->AssignFrom(*value);
    StateDoc = 2;
    ModifyDCena = true;
}

// ---------------------------------------------------------------------------
// Coefficients

void TCollSmetaDocument::KoeffToSmet(int variant)
{
    // A variant of 0 or more first refreshes the project's own list, since the estimates take
    // their coefficients from it below. With -1 the list is passed down as it stands.
    if (variant >= 0) {
        TDbnDstuCollKoeff::GetInstance().Update(*Koeff, variant, true, nullptr);
        StateDoc = 2;
        ModifyKoef = true;
    }
    for (const auto &smeta : FItem) {
        smeta->UpdateSumZPOsnPokaz(variant);
        // The assignment stands left of the || on purpose of order: swapped, a variant of 0 or
        // more would short-circuit and the estimates would be marked without receiving the
        // coefficients. With -1 only estimates that report a change are marked.
        if (smeta->AssignKoefFromPar(Koeff.get(), variant) || variant >= 0) {
            smeta->StateDoc = 2;
            smeta->ModifyKoef = true;
            smeta->RascModify = true;
        }
    }
}

void TCollSmetaDocument::KoefProcToSmet(int variant)
{
    if (variant >= 0) {
        TDbnDstuCollKoeff::GetInstance().Update(*KoefProc, variant, nullptr);
        // The coefficients of the kinds of works are stored with the
        // properties.
        MarkProp();
        ModifyKoef = true;
    }
    // As in KoeffToSmet, the assigning call must stay on the left so that it runs for every
    // estimate.
    for (const auto &smeta : FItem)
        if (smeta->AssignKoefProcFromPar(KoefProc.get(), variant) || variant >= 0)
            smeta->MarkParamModify();
}

void TCollSmetaDocument::DeleteKoef(const QString &guid)
{
    // A coefficient the project does not have ends the call, even if some estimate holds one with
    // this guid.
    const int index = Koeff->GetInedxByGuid(guid);
    if (index < 0)
        return;
    for (const auto &smeta : FItem) {
        smeta->DeleteKoef(guid);
        smeta->StateDoc = 2;
        smeta->ModifyKoef = true;
    }
    // The project's entry goes last: guid is a reference and may belong to that very entry, while
    // the estimates still need it in the loop above.
    Koeff->Delete(index);
    StateDoc = 2;
    ModifyKoef = true;
}

// Two lookups, the kind of works and then the coefficient within it, must both succeed before any
// estimate is touched.
void TCollSmetaDocument::DeleteKoefProc(int procId, const QString &guid)
{
    const int kind = KoefProc->IndexOfProc(procId);
    if (kind < 0)
        return;
    TCollKoefficent &list = KoefProc->GetItem(kind)->Koef;
    const int index = list.GetInedxByGuid(guid);
    if (index < 0)
        return;
    for (const auto &smeta : FItem) {
        smeta->DeleteKoefProc(procId, guid);
        smeta->MarkParamModify();
    }
    list.Delete(index);
    MarkProp();
}

// Overwrites the signature lines of each estimate's current print options with the project's. An
// estimate without print options gets no copy but is marked all the same.
void TCollSmetaDocument::SingsFillDown()
{
    const TPrintDoc *own = getCurrentPrintOpt();
    for (const auto &smeta : FItem) {
        if (TPrintDoc *opt = smeta->getCurrentPrintOpt())
            opt->Podpis->Assign(*own->Podpis);
        smeta->MarkParamModify();
    }
}

// ---------------------------------------------------------------------------
// IProjSettings

void TCollSmetaDocument::set_LangPrn(int value)
{
    if (LangPrn != value)
        MarkProp();
    LangPrn = value;
}

// Copies the content, and the caller keeps its object. Null is ignored, as in the neighbouring
// setters, which lets AssignFromIps pass on a setting its source does not have.
void TCollSmetaDocument::set_PrnOpt(const TCollPrintDoc *value)
{
    if (!value)
        return;
    PrintOpt->Assign(*value);
    StateDoc = 2;
    ModifyPrnOpt = true;
}

void TCollSmetaDocument::set_Nalog(const TCollNalog *value)
{
    if (!value)
        return;
    Nalogs->AssignFrom(*value);
    MarkProp();
}

void TCollSmetaDocument::set_DopZat(const TCollDopZatrati *value)
{
    if (!value)
        return;
    DopZat->Assign(*value);
    StateDoc = 2;
    ModifyDopZat = true;
}

void TCollSmetaDocument::set_KoefVZ(const TCollKoefficent *value)
{
    if (!value)
        return;
    KoefVZ->AssignKoefFromParent(value, -1, true);
    // The coefficients by kind of costs are stored with the properties.
    MarkProp();
    ModifyKoef = true;
}

void TCollSmetaDocument::set_KoefIndexDiscr(const QString &value) { SetText(stKoefIndexDiscr, value); }

void TCollSmetaDocument::set_PodryadComp(const TCompany *value)
{
    if (!value)
        return;
    PodryadComp->Assign(value);
    MarkProp();
}

void TCollSmetaDocument::set_ZakazComp(const TCompany *value)
{
    if (!value)
        return;
    ZakazComp->Assign(value);
    MarkProp();
}

// Takes over the settings through the setters, so the stage and the digit count also reach the
// estimates. Null or the project itself as the source does nothing.
void TCollSmetaDocument::AssignFromIps(IProjSettings *source)
{
    if (!source || source == this)
        return;
    set_Prilog(source->get_Prilog());
    set_StadSmetaID(source->get_StadSmetaID());
    set_LangPrn(source->get_LangPrn());
    SetDigCount(source->get_DigCount());
    set_PrnOpt(source->get_PrnOpt());
    set_Nalog(source->get_Nalog());
    set_DopZat(source->get_DopZat());
    set_KoefVZ(source->get_KoefVZ());
    // Filled from the project's KoefVZ, so it must follow set_KoefVZ. If the source gave none, the
    // project's existing KoefVZ is used.
    Koeff->AssignKoefFromParent(KoefVZ.get(), -1, true);
    ModifyKoef = true;
    MarkProp();
}

void TCollSmetaDocument::DefaultReset()
{
    set_LangPrn(0);
    SetDigCount(0);
    // Clears the set directly instead of going through set_PrnOpt, which is why ModifyPrnOpt is
    // raised by hand below.
    PrintOpt->Clear();
    ResetProjectNalogs(*this);
    MarkProp();
    ModifyPrnOpt = true;
    ModifyDopZat = true;
}

// ---------------------------------------------------------------------------
// Header texts

void TCollSmetaDocument::SetText(QString &field, const QString &value)
{
    if (field == value)
        return;
    field = value;
    MarkProp();
}

void TCollSmetaDocument::set_Name(const QString &value) { SetText(Name, value); }
void TCollSmetaDocument::set_Num(const QString &value) { SetText(Num, value); }
void TCollSmetaDocument::set_DopNum(const QString &value) { SetText(DopNum, value); }
void TCollSmetaDocument::set_DopDate(const QString &value) { SetText(DopDate, value); }
void TCollSmetaDocument::set_AdresObj(const QString &value) { SetText(AdresObj, value); }
void TCollSmetaDocument::set_Prilog(const QString &value) { SetText(Prilog, value); }
void TCollSmetaDocument::set_NumZak(const QString &value) { SetText(ZakazNum, value); }
void TCollSmetaDocument::set_NameStrojka(const QString &value) { SetText(NameStrojka, value); }

namespace {

// The organisation takes the name as its full name; a blank name clears it.
void NameToCompany(TCompany &company, const QString &name)
{
    if (name.trimmed().isEmpty())
        company.Clear();
    else
        company.FullName = name;
}

} // namespace

// The name is kept twice, as header text and in the company. The company is updated even when the
// text is unchanged; a non-blank name replaces only its FullName.
void TCollSmetaDocument::set_NamePodryad(const QString &value)
{
    SetText(NamePodryad, value);
    NameToCompany(*PodryadComp, value);
}

void TCollSmetaDocument::set_NameZakaz(const QString &value)
{
    SetText(NameZakaz, value);
    NameToCompany(*ZakazComp, value);
}

void TCollSmetaDocument::set_NameExpert(const QString &value)
{
    // The expert's name has no header field of its own, so it is compared with the company before
    // NameToCompany overwrites it.
    if (ExpertComp->FullName != value)
        MarkProp();
    NameToCompany(*ExpertComp, value);
}

QString TCollSmetaDocument::get_NameExpert() const { return ExpertComp->FullName; }

// Entry 0 is the project's kind and lies within the fixed set, so the callers here use the result
// without a null check.
TPrintDoc *TCollSmetaDocument::getCurrentPrintOpt() { return PrintOpt->Item(0); }

double TCollSmetaDocument::getSums(TVidZatrat kind)
{
    // A kind past the end of the sums reads as 0.
    return kind < VidZatratCount ? FSums[size_t(kind)] : 0;
}

// ---------------------------------------------------------------------------
// Printed form of the project

int TCollSmetaDocument::getPrintCurFormInt()
{
    // Reading has a side effect: an unset choice (-1) becomes form 0 when forms exist, without
    // marking the project. Names come in language pairs, so 4 names make 2 forms; a stored number
    // of 2 is then out of range and gives -1.
    TPrintDoc *opt = getCurrentPrintOpt();
    const int count = int(opt->PrintFormList.size() / 2);
    if (count == 0)
        return -1;
    if (opt->PrintFormNum == -1)
        opt->PrintFormNum = 0;
    return opt->PrintFormNum >= 0 && opt->PrintFormNum < count ? opt->PrintFormNum : -1;
}

QString TCollSmetaDocument::getPrintCurFormStr()
{
    const int current = getPrintCurFormInt();
    return current < 0 ? QString() : getPrintFormStr(current, LangPrn);
}

QString TCollSmetaDocument::getPrintFormStr(int index, int lang)
{
    const QStringList &list = getCurrentPrintOpt()->PrintFormList;
    // Form 1 in Ukrainian is at 2 * 1 + 1 = 3. The position is checked against the list, and a
    // missing name comes back empty.
    const qsizetype at = 2 * qsizetype(index) + lang;
    return index >= 0 && at >= 0 && at < list.size() ? list.at(at) : QString();
}

void TCollSmetaDocument::setPrintCurFormInt(int n)
{
    TPrintDoc *opt = getCurrentPrintOpt();
    // A form the list does not have is ignored and the previous choice stays.
    if (n < 0 || n >= int(opt->PrintFormList.size() / 2))
        return;
    opt->PrintFormNum = n;
    StateDoc = 2;
    ModifyPrnOpt = true;
}

// ---------------------------------------------------------------------------
// The property grid

bool TCollSmetaDocument::GetCanShowByNum(int num)
{
    return std::find(std::begin(ProjectPropsShown), std::end(ProjectPropsShown), num) != std::end(ProjectPropsShown);
}

// Covers the free-text properties. The stage, digits, language, tax and type (0, 10, 11, 12, 25)
// give false here, although SetPropByNum accepts them.
bool TCollSmetaDocument::GetCanEditByNum(int num) { return num >= 1 && num <= 8; }

bool TCollSmetaDocument::GetPropByNum(int num, QString &name, QString &value)
{
    // The name is filled in even when the result is false: number 5 gets its name, an empty value
    // and false, while a number outside the table gets "###".
    name = ValidProp(num) ? ListSmetaProp[0][size_t(num)] : QStringLiteral("###");
    value.clear();
    if (!GetCanShowByNum(num))
        return false;
    switch (num) {
    case 0: value = GetStadiyaName(StadSmeta, LangPrn); break;
    case 1: value = NameStrojka; break;
    case 2: value = NamePodryad; break;
    case 3: value = NameZakaz; break;
    case 4: value = Prilog; break;
    case 7: value = ZakazNum; break;
    case 8: value = AdresObj; break;
    case 10: value = QString::number(FDigCount); break;
    // The first index is the language the name is written in, the second the language it names.
    case 11: value = LangArr[GetLanguageCodeForLangInterface()][SmetaLangIndex(LangPrn)]; break;
    case 12: value = Nalogs->GetActiveName(LangPrn); break;
    case 25: value = get_TypeSmetaName(); break;
    default: break;
    }
    return true;
}

// Applies a text typed for a numbered property. A tax that cannot be set comes back as an error
// text, a bad digit count throws, and an unrecognised language or type name is passed over
// silently.
QString TCollSmetaDocument::SetPropByNum(int num, const QString &value)
{
    QString error;
    switch (num) {
    case 0: set_StadSmeta(LangPrn, value); break;
    case 1: set_NameStrojka(value); break;
    case 2: set_NamePodryad(value); break;
    case 3: set_NameZakaz(value); break;
    case 4: set_Prilog(value); break;
    case 5: set_DopNum(value); break;
    case 6: set_DopDate(value); break;
    case 7: set_NumZak(value); break;
    case 8: set_AdresObj(value); break;
    case 10: {
        int digits = 0;
        // Bounded by the uint8_t that stores it: " 2 " is accepted as 2, while "-1" and "256"
        // throw before anything changes.
        if (!Str_is_int(value.trimmed(), digits) || digits < 0 || digits > 255)
            throw EInvalid((Tr(QStringLiteral("Значение не является целым числом: ")) + value).toStdString());
        SetDigCount(uint8_t(digits));
        break;
    }
    case 11:
        if (const int lang = GetLangPrnFromString(value); lang >= 0)
            set_LangPrn(lang);
        break;
    case 12:
        if (SetProjectNalogByName(*this, value))
            ModifyDopZat = true;
        else
            error = Tr(NalogSetErrorText);
        break;
    case 25: set_TypeSmetaName(value); break;
    default: break;
    }
    // Every property of the grid is stored with the properties.
    MarkProp();
    return error;
}

// Accepts the name as written in any interface language, ignoring case and outer spaces, so the
// text need not match the current interface. Returns the print language index, or -1 when nothing
// matches.
int TCollSmetaDocument::GetLangPrnFromString(const QString &text)
{
    const QString upper = UpperWin1251(text.trimmed());
    for (int lang = 0; lang < 2; ++lang)
        for (const auto &names : LangArr)
            if (upper == UpperWin1251(names[lang]))
                return lang;
    return -1;
}
