/*
 * Builds the contract-price coefficients of an estimate and turns them into one multiplier. A list
 * is filled from the built-in tables or from a stream, then its inclusion flags are set by the
 * survey kind or the kind of costs. Values are asked at each use, from the project's contract
 * price or, in a list of type 1, from a calculator. The contract products run through Product,
 * which also remembers the name of the last factor for GetNameLang. List type and calculator must
 * be known before items are made, since a new coefficient takes its class and calculator from
 * them.
 */
#include "UClassKoefficientDC.h"

#include "ClassCalculatorU.h"
#include "UClassDogovorCena.h"

#include <cmath>

namespace {

// One built-in contract-price coefficient.
struct TKoeffDCRow {
    const char16_t *Code;
    const char16_t *NameRu;
    const char16_t *NameUa;
    TVidZatrat Vz;
};

// Contract type 0.
const TKoeffDCRow KoeffDCRows[] = {
    {u"278C5489-ECBA-4AB7-9A28-00BE86EB552D", u"Договорной коэффициент изменения стоимости проектных работ",
     u"Договірний коефіцієнт зміни вартості проєктних робіт", vzProj},
    {u"DD3761B8-A5CE-49C9-9387-38706A099692", u"Договорной коэффициент изменения стоимости изыскательских работ",
     u"Договірний коефіцієнт зміни вартості вишукувальних робіт", vzIzisk},
    {u"84933FDA-8999-46A1-BE84-8383709B27CE", u"Договорной коэффициент изменения стоимости геодезических работ",
     u"Договірний коефіцієнт зміни вартості геодезичних робіт", vzEngGeo},
};

// Contract type 1.
const TKoeffDCRow KoeffDCPokazRows[] = {
    {u"278C5489-ECBA-4AB7-9A28-00BE86EB552D", u"Договорной коэффициент изменения стоимости проектных работ",
     u"Договірний коефіцієнт зміни вартості проєктних робіт", vzProj},
    {u"CEBF5264-CDEB-4A81-9A00-969A372D8A1A",
     u"Договорной коэффициент изменения стоимости проектно-планировочных работ",
     u"Договірний коефіцієнт зміни вартості проєктно-планувальних робіт", vzProjPlan},
    {u"DD3761B8-A5CE-49C9-9387-38706A099692",
     u"Договорной коэффициент изменения стоимости изыскательских (полевых) работ",
     u"Договірний коефіцієнт зміни вартості вишукувальних (польових) робіт", vzIzisk},
    {u"D2525CE2-C000-4ED5-8712-09C0D3D9412B",
     u"Договорной коэффициент изменения стоимости изыскательских (камеральных) работ",
     u"Договірний коефіцієнт зміни вартості вишукувальних (камеральних) робіт", vzIziskKamer},
    {u"84933FDA-8999-46A1-BE84-8383709B27CE", u"Договорной коэффициент изменения стоимости геодезических работ",
     u"Договірний коефіцієнт зміни вартості геодезичних робіт", vzEngGeo},
};

// The normative reference printed with the coefficients: estimates by
// labour, any other estimate.
const QString PrnManual[2] = {
    QStringLiteral("КНУ \"Руководство по определению стоимости ПИР\" (приказ №281), п.4.6"),
    QStringLiteral("КНУ \"Настанова з визначення вартості ПВР\" (наказ №281), п.4.6"),
};
const QString PrnOther[2] = {
    QStringLiteral("КНУ \"Руководство по определению стоимости ПИР\" (приказ №281), п.3.3"),
    QStringLiteral("КНУ \"Настанова з визначення вартості ПВР\" (наказ №281), п.3.3"),
};

// The same code as the design row of both tables above, so the code alone does not tell a
// coefficient of change of cost from a contract one; the class does.
const QString KoeffSMRCode = QStringLiteral("278C5489-ECBA-4AB7-9A28-00BE86EB552D");

// A coefficient of the built-in sets: its folder, index kind and number,
// formula and value 1.
void SetBuiltIn(TKoefficent &k, const QString &code, const QString &nameRu, const QString &nameUa, TVidZatrat vz)
{
    k.Code = code;
    k.CodeParent = KoeffDCFolderCode;
    k.BaseKind = 200;
    k.Num = 1;
    k.Name[0] = nameRu;
    k.Name[1] = nameUa;
    k.Formula = QStringLiteral("1");
    // Only the stored fields: get_Value and get_DefVal of these classes answer through get_DefValI
    // and never read them.
    k.FValue = 1;
    k.FDefVal = 1;
    k.vzK = vz;
    // Marks the coefficient as the list's own, which keeps the removal pass of
    // AssignKoefFromParent away from it.
    k.flKoefIsPar = false;
}

} // namespace

// ---------------------------------------------------------------------------
// TKoefficientDC

TKoefficientDC::TKoefficientDC(IDogovorCenaProject *proj) : FProj(proj) { IsCalculate = false; }

TKoefficientDC::~TKoefficientDC() = default;

// The empty project is kept after the first need, so later calls return the same object and the
// reference stays valid as long as the coefficient lives.
IDogovorCenaProject &TKoefficientDC::Proj() const
{
    if (FProj)
        return *FProj;
    if (!FOwnProj)
        FOwnProj = CreateEmptyDogovorCenaProject();
    return *FOwnProj;
}

void TKoefficientDC::Clear()
{
    // The flag is reset after the inherited clear, so the coefficient ends up excluded whatever
    // that clear leaves in it.
    TKoefficent::Clear();
    IsCalculate = false;
}

// The one place a value comes from: get_Value and get_DefVal both call it, so a derived class
// changes its source by overriding this alone. The result follows vzK at once.
double TKoefficientDC::get_DefValI() const { return Proj().GetDogovorCena().GetKoeffByVidzat(vzK); }

bool TKoefficientDC::GetCheckKoeffDCInRasc() const
{
    // A coefficient of 1.000005 counts as 1 and is hidden; one of 1.001 goes on to the inherited
    // test. The call is virtual, so TKoefficientSMR is judged by its calculator's value.
    if (std::fabs(get_DefValI() - 1) <= 0.00001)
        return false;
    return TKoefficent::GetCheckKoeffDCInRasc();
}

// The kind asked for is first translated by the holding list; outside a TCollKoefficentDC it is
// used as given. Owner kind 0 passes whatever the kind of costs, but still needs the coefficient
// to act inside the rates.
bool TKoefficientDC::CanShow(int ownerKind, TVidZatrat vz, const QString &sbornik) const
{
    const auto *list = dynamic_cast<const TCollKoefficentDC *>(Parent);
    const TVidZatrat w = list ? list->GetVidZatratSmetaKindBySmeta(vz) : vz;
    return GetCheckKoeffDCInRasc() && (CanShowLoc(ownerKind, w, sbornik) || ownerKind == 0);
}

// Unlike CanShow, compares the kind as given, without the holding list's translation.
bool TKoefficientDC::CanShowInGrid(int ownerKind, TVidZatrat vz, const QString &sbornik) const
{
    return GetCheckKoeffDCInRasc() && (CanShowLoc(ownerKind, vz, sbornik) || ownerKind == 0);
}

// ---------------------------------------------------------------------------
// TKoefficientSMR

TKoefficientSMR::TKoefficientSMR(IDogovorCenaProject *proj, ICollCalculator *calculator)
    : TKoefficientDC(proj), FCollCalculator(calculator)
{
}

// Without a calculator or without the variable the answer is 1, which leaves a product unchanged.
// The calculator is the one handed over at construction: SetCollCalculator changes only the list,
// so it has to come before InitSMR or loading.
double TKoefficientSMR::get_DefValI() const
{
    const IVarItem *v = FCollCalculator ? FCollCalculator->GetVarByName(KoeffSMRVar) : nullptr;
    return v ? v->GetValue() : 1.0;
}

// ---------------------------------------------------------------------------
// TCollKoefficentDC

TCollKoefficentDC::TCollKoefficentDC(IDogovorCenaProject *proj, IDogovorCenaSmeta *smeta)
    : TCollKoefficent(QStringLiteral("КД")), FGivenProj(proj), FProj(proj), FSmeta(smeta)
{
    // From here on FProj and FSmeta are never null, and the other methods use them without a test.
    // FGivenProj keeps the original pointer, possibly null, and is what new coefficients receive;
    // they then make an empty project of their own.
    if (!FProj) {
        FOwnProj = CreateEmptyDogovorCenaProject();
        FProj = FOwnProj.get();
    }
    if (!FSmeta) {
        FOwnSmeta = CreateEmptyDogovorCenaSmeta();
        FSmeta = FOwnSmeta.get();
    }
}

TCollKoefficentDC::~TCollKoefficentDC() = default;

bool TCollKoefficentDC::GetCheckKoeffDCInRasc() const { return FProj->GetCheckKoeffDCInRasc(); }

// Called by the inherited products such as GetMultAllKoeff, so the translated kind of costs takes
// effect there as well.
bool TCollKoefficentDC::CanApplyKoef(const TKoefficent &koef, TVidZatrat v, bool IsB0) const
{
    const TVidZatrat w = GetVidZatratSmetaKindBySmeta(v);
    if (!koef.CanShow(KoeffListOwnerKind, w, Sbornik))
        return false;
    return !(IsKoeffTypicalProj(koef.Code) >= 0 && IsKoeffForTypicalProjectsEnable() != 1 && IsB0);
}

void TCollKoefficentDC::SetTypeKoefDC(int typeKoefDC, int typeDC)
{
    // Stored before the set is built, because Createkoef reads it to choose the class. For type 1
    // the contract type plays no part; otherwise any contract type but 1 takes the set of type 0.
    FTypeKoefDC = typeKoefDC;
    if (typeKoefDC == 1) {
        InitSMR();
        return;
    }
    if (typeDC == -1)
        typeDC = FProj->GetTypeDC();
    if (typeDC == 1)
        InitDCPokaz();
    else
        Init();
}

namespace {

template <size_t N>
void InitKoeffDCSet(TCollKoefficentDC &list, const TKoeffDCRow (&rows)[N], const QString (&prn)[2])
{
    list.Clear();
    for (const TKoeffDCRow &row : rows) {
        auto k = list.Createkoef();
        SetBuiltIn(*k, QString::fromUtf16(row.Code), QString::fromUtf16(row.NameRu), QString::fromUtf16(row.NameUa),
                   row.Vz);
        k->PrnName[0] = prn[0];
        k->PrnName[1] = prn[1];
        k->Level = 2000;
        // Items start excluded, so rebuilding the set loses the earlier inclusion; SetSmetakind or
        // SetVidZatratSet has to follow to bring it back.
        k->IsCalculate = false;
        list.Add(std::move(k));
    }
}

} // namespace

void TCollKoefficentDC::Init()
{
    InitKoeffDCSet(*this, KoeffDCRows, FSmeta->GetDCSmetaClass() == TDCSmetaClass::Manual ? PrnManual : PrnOther);
}

void TCollKoefficentDC::InitDCPokaz()
{
    InitKoeffDCSet(*this, KoeffDCPokazRows,
                   FSmeta->GetDCSmetaClass() == TDCSmetaClass::Manual ? PrnManual : PrnOther);
}

// Makes its coefficient directly instead of through Createkoef, so the class is right whatever
// list type is stored. It is included at once, as no choice by kind follows.
void TCollKoefficentDC::InitSMR()
{
    Clear();
    auto k = std::make_unique<TKoefficientSMR>(FGivenProj, FCollCalculator);
    SetBuiltIn(*k, KoeffSMRCode, QStringLiteral("Коэффициент увеличения стоимости проектных работ"),
               QStringLiteral("Kоефіцієнт збільшення вартості проєктних робіт"), vzProj);
    k->IsCalculate = true;
    Add(std::move(k));
}

std::unique_ptr<TKoefficent> TCollKoefficentDC::Createkoef() const
{
    if (FTypeKoefDC == 1)
        return std::make_unique<TKoefficientSMR>(FGivenProj, FCollCalculator);
    return std::make_unique<TKoefficientDC>(FGivenProj);
}

TVidZatratSet TCollKoefficentDC::GetVidZatratSmetaKind() const
{
    switch (FSmetaKind) {
    case 0: return vzProektGroup;
    case 1: return vzIziskOnlyGroup;
    case 2: return vzGeodezGroup;
    default: return vzEmpty;
    }
}

// Overwrites every inclusion flag, as SetVidZatratSet does too: the later of the two calls
// decides. Only items already in the list are reached.
void TCollKoefficentDC::SetSmetakind(int32_t kind)
{
    FSmetaKind = kind;
    const TVidZatratSet set = GetVidZatratSmetaKind();
    for (int i = 0; i < GetCount(); ++i)
        GetItem(i)->IsCalculate = set.Contains(GetItem(i)->vzK);
}

void TCollKoefficentDC::SetVidZatratSet(TVidZatrat kind)
{
    FSetOfVidZatrat = GetVidZatratSet(kind);
    for (int i = 0; i < GetCount(); ++i)
        GetItem(i)->IsCalculate = FSetOfVidZatrat.Contains(GetItem(i)->vzK);
}

// Contract type 1 has finer kinds: a kind covers itself, except that none counts as design and
// geodesy stays a group. Other types know just three groups, and a kind outside them gives
// vzEmpty.
TVidZatratSet TCollKoefficentDC::GetVidZatratSet(TVidZatrat kind) const
{
    if (FProj->GetTypeDC() == 1) {
        if (kind == vzNone || kind == vzProj)
            return {vzProj};
        if (vzGeodezGroup.Contains(kind))
            return vzGeodezGroup;
        return {kind};
    }
    if ((vzEmpty | vzProektGroup).Contains(kind))
        return vzProektGroup;
    if (vzIziskOnlyGroup.Contains(kind))
        return vzIziskOnlyGroup;
    if (vzGeodezGroup.Contains(kind))
        return vzGeodezGroup;
    return vzEmpty;
}

// Changes nothing despite its name. It follows the same branches as GetVidZatratSet but returns
// one kind to stand for the group, so a change to one method needs the same change in the other.
TVidZatrat TCollKoefficentDC::SetVidZatrat(TVidZatrat kind) const
{
    if (FProj->GetTypeDC() == 1) {
        if (kind == vzNone || kind == vzProj)
            return vzProj;
        if (vzGeodezGroup.Contains(kind))
            return vzEngGeo;
        return kind;
    }
    if ((vzEmpty | vzProektGroup).Contains(kind))
        return vzProj;
    if (vzIziskOnlyGroup.Contains(kind))
        return vzIzisk;
    if (vzGeodezGroup.Contains(kind))
        return vzEngGeo;
    return vzNone;
}

// In the first case the argument is ignored: an estimate of survey kind 1 answers vzIzisk for
// whatever is asked. That survey kind comes from the estimate itself, not from FSmetaKind.
TVidZatrat TCollKoefficentDC::GetVidZatratSmetaKindBySmeta(TVidZatrat kind) const
{
    if (FSmeta->GetDCSmetaClass() == TDCSmetaClass::Base && FProj->GetTypeDC() == 0) {
        switch (FSmeta->GetSmetaKind()) {
        case 0: return vzProj;
        case 1: return vzIzisk;
        case 2: return vzEngGeo;
        default: return vzNone;
        }
    }
    return SetVidZatrat(kind);
}

// Two passing values 1.1 and 1.2 give 1.32, and the second one's name becomes the active one. If
// nothing passes, the result is 1 and the names of an earlier call remain.
template <class Pred>
double TCollKoefficentDC::Product(Pred pass) const
{
    double p = 1;
    const TKoefficent *last = nullptr;
    for (int i = 0; i < GetCount(); ++i) {
        const TKoefficent *k = GetItem(i);
        if (!pass(*k))
            continue;
        p *= k->get_DefValI();
        last = k;
    }
    if (last) {
        FNameActive[0] = last->get_NameLangI(0);
        FNameActive[1] = last->get_NameLangI(1);
    }
    return p;
}

double TCollKoefficentDC::MultDefVal() const
{
    return Product([](const TKoefficent &k) { return k.IsCalculate; });
}

double TCollKoefficentDC::GetCalcByVidZatrat() const
{
    // The condition covers both tests joined by "or". The 1 keeps a coefficient already applied
    // inside the rates from being applied again to the sum.
    return FTypeKoefDC == 1 || !GetCheckKoeffDCInRasc() ? MultDefVal() : 1.0;
}

double TCollKoefficentDC::GetCalcByVidZatratInRasc(TVidZatrat kind) const
{
    if (!GetCheckKoeffDCInRasc())
        return 1.0;
    const TVidZatratSet set = GetVidZatratSet(kind);
    return Product([&set](const TKoefficent &k) { return set.Contains(k.vzK); });
}

// Gives the coefficient itself wherever it acts, while GetCalcByVidZatrat turns to 1 once a
// contract list acts inside the rates.
double TCollKoefficentDC::GetKoeffCalculate(TVidZatrat kind) const
{
    return GetCheckKoeffDCInRasc() ? GetCalcByVidZatratInRasc(kind) : MultDefVal();
}

// Empty until a product has run with a passing coefficient, and afterwards the name left by the
// latest such product; any language but 1 gives the Russian one.
QString TCollKoefficentDC::GetNameLang(int lang) const { return FNameActive[lang == 1 ? 1 : 0]; }

// Compares exactly, without the tolerance of GetCheckKoeffDCInRasc: an included 1.000005 is active
// here.
bool TCollKoefficentDC::GetIsActive() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->IsCalculate && GetItem(i)->get_DefValI() != 1)
            return true;
    return false;
}

// An empty stream leaves an empty list, not the built-in set. The list type has to be set
// beforehand, as SetTypeKoefDC would replace the loaded items.
void TCollKoefficentDC::LoadFromStream(TStream &stream)
{
    Clear();
    if (stream.Remaining() == 0)
        return;
    const int32_t count = stream.ReadInt32();
    for (int32_t i = 0; i < count; ++i) {
        // The value is not used, but the byte must be consumed or the fields of the item would be
        // read one byte off.
        stream.ReadByte(); // the inheritance mark of the list form
        std::unique_ptr<TKoefficent> k = Createkoef();
        k->LoadFromStream(stream);
        // The stored order is kept.
        InsertAt(GetCount(), std::move(k));
    }
}

void TCollKoefficentDC::UpdateDocVer(int docVer)
{
    if (docVer != 2 || FTypeKoefDC != 0)
        return;
    const QString(&prn)[2] = FSmeta->GetDCSmetaClass() == TDCSmetaClass::Manual ? PrnManual : PrnOther;
    for (int i = 0; i < GetCount(); ++i) {
        TKoefficent *k = GetItem(i);
        // Items already at version 2 keep their texts, and the version set below makes a repeated
        // call harmless to later edits.
        if (k->DocVer >= 2)
            continue;
        k->PrnName[0] = prn[0];
        k->PrnName[1] = prn[1];
        k->Level = 2000;
        k->DocVer = 2;
    }
}
