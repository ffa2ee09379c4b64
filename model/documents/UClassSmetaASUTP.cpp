/*
 * Calculates, shows and stores an estimate built from three price tables. CalcDocument adds up the
 * tables switched on, passes that sum through Rasch, the additional costs, and leaves the plain
 * sum in FSumZP and the final one in FSummaBezNds. The sum getters only combine these two fields
 * with KoeffDC, so they are right only after a calculation. Kind of costs, digit count and
 * coefficients are held by the document and pushed down to the tables. The properties and the
 * tables are stored by separate pairs of methods, and the archive methods hand the whole document
 * to shared helpers.
 */
#include "UClassSmetaASUTP.h"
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
#include <iterator>

namespace {

// The printed-document kind of an automation estimate.
constexpr int PrintKindASUTP = 7;
// Bounds the loops over Tables(i); a further table needs a case in Tables as well as a higher
// count.
constexpr int TableCount = 3;

// Row numbers of the property grid. Row 9, the kind of costs, is answered by this class, the
// others by the common functions of the base.
constexpr int AsutpPropsShown[] = {0, 4, 9, 22, 23};
// A subset of the shown rows. Row 9 is left out although SetPropByNum accepts it.
constexpr int AsutpPropsTyped[] = {4, 22};

} // namespace

TSmetaASUTP::TSmetaASUTP(TCollSmetaDocument *project)
    : TSmetaDocument(project),
      FPropJson(std::make_unique<TPropJSON>()),
      Table1(std::make_unique<TCollRascenkaASUTP>(0, FDigCount)),
      Table2(std::make_unique<TCollRascenkaASUTP>(1, FDigCount)),
      Table3(std::make_unique<TCollRascenkaASUTP>(2, FDigCount))
{
    // The setter below writes into FPropJson, so it can run only in the body, once the members
    // exist.
    TypeSmeta = tdASUTP;
    SetIsCalculate(true);
}

TSmetaASUTP::~TSmetaASUTP() = default;

// There is no range check: an index other than 0 or 1 gives Table3, so callers must stay below
// TableCount. The tables remain owned by the document.
TCollRascenkaASUTP *TSmetaASUTP::Tables(int i) const
{
    switch (i) {
    case 0: return Table1.get();
    case 1: return Table2.get();
    default: return Table3.get();
    }
}

// Sets the document and its tables together. Writing FVidzatrat directly would leave the tables on
// the former kind.
void TSmetaASUTP::SetVidZatrat(TVidZatrat kind)
{
    FVidzatrat = kind;
    for (int i = 0; i < TableCount; ++i)
        Tables(i)->SetVidzatrat(kind);
}

void TSmetaASUTP::set_Vidzatrat(const QString &value) { SetVidZatrat(GetVidZatratVal(value)); }

QString TSmetaASUTP::get_Vidzatrat() { return GetVidZatratName(FVidzatrat, LangPrn); }

QString TSmetaASUTP::GetBalSt() const { return FormatFloat(QStringLiteral("#0.######"), FBal); }

// The coefficient is looked up for vzProj whatever FVidzatrat holds.
double TSmetaASUTP::GetSummaBezNDSWithKoeffDC() { return KoeffDC->GetKoeffCalculate(vzProj) * FSumZP; }

// The additional costs are found as a remainder, not summed. With FSumZP 1000, a coefficient of
// 1.2 and FSummaBezNds 1300 the result is 1300 - 1200 = 100.
double TSmetaASUTP::GetSummaDopzatratiSmeta() { return FSummaBezNds - GetSummaBezNDSWithKoeffDC(); }

// An estimate has one kind of costs, so its whole sum counts or none of it; the set of excluded
// documents is ignored.
double TSmetaASUTP::getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet)
{
    return kinds.Contains(FVidzatrat) ? FSummaBezNds : 0;
}

double TSmetaASUTP::getSumBezNdsSmetaKind(TVidZatratSet kinds)
{
    if (!kinds.Contains(FVidzatrat))
        return 0;
    // With the coefficient checked, 1000 at 1.2 starts from 1200, and the remainder of 100 brings
    // it back to FSummaBezNds, 1300. Unchecked it starts from 1000 and ends at 1100. The remainder
    // is added only when GetTypeDSTU is 0.
    double sum = KoeffDC->GetCheckKoeffDCInRasc() ? GetSummaBezNDSWithKoeffDC() : FSumZP;
    if (GetTypeDSTU() == 0)
        sum += GetSummaDopzatratiSmeta();
    return sum;
}

// The flag lives in FPropJson and is therefore stored with tag 7. A missing key counts as 1, so an
// estimate without the flag is calculated.
bool TSmetaASUTP::GetIsCalculate()
{
    int value = 1;
    FPropJson->ValueInt(IsCalculateKey, value, 1);
    return value != 0;
}

void TSmetaASUTP::SetIsCalculate(bool value) { FPropJson->AddInt(IsCalculateKey, value ? 1 : 0); }

// Each table keeps its own digit count, so a change has to reach all three besides the base.
void TSmetaASUTP::SetDigCount(uint8_t digits)
{
    TSmetaDocument::SetDigCount(digits);
    for (int i = 0; i < TableCount; ++i)
        Tables(i)->SetDigCount(digits);
}

TPrintDoc *TSmetaASUTP::getCurrentPrintOpt() { return PrintOpt->Item(PrintKindASUTP); }

// ---------------------------------------------------------------------------
// The property grid

bool TSmetaASUTP::GetCanShowByNum(int num) { return PropNumIn(AsutpPropsShown, num); }

bool TSmetaASUTP::GetCanEditByNum(int num) { return PropNumIn(AsutpPropsTyped, num); }

bool TSmetaASUTP::GetPropByNum(int num, QString &name, QString &value)
{
    // The name is filled in before the test, so a row that is not shown still returns its name,
    // with an empty value and false.
    name = PropName(num);
    value.clear();
    if (!GetCanShowByNum(num))
        return false;
    if (num == 9)
        value = get_Vidzatrat();
    else
        GetCommonPropValue(num, value);
    return true;
}

QString TSmetaASUTP::SetPropByNum(int num, const QString &value)
{
    if (num == 9)
        set_Vidzatrat(value);
    else
        SetCommonPropValue(num, value);
    MarkParamModify();
    return QString();
}

// ---------------------------------------------------------------------------
// Calculation and coefficients

void TSmetaASUTP::CalcDocument(Parametr &)
{
    FSummaBezNds = FSumZP = FSummaAll = FBal = SumZpWithKoeffDC = 0;
    if (StateDoc == 1 || !GetIsCalculate())
        return;
    // FBal of a table is read in a second pass, after Calc has run for it. Tables switched off add
    // to neither sum.
    for (int i = 0; i < TableCount; ++i)
        if (Tables(i)->IsCalc)
            FSumZP += Tables(i)->Calc();
    for (int i = 0; i < TableCount; ++i)
        if (Tables(i)->IsCalc)
            FBal += Tables(i)->FBal;
    // Set before GetParamsFromDoc, so that whatever it takes from the document sees the new sum
    // and not the zero from above.
    FSummaBezNds = FSumZP;

    Parametr prm;
    InitDopzatratiNull(prm);
    GetParamsFromDoc(prm);
    Rasch->Calc(prm, false, FDigCount);
    // Replaces the plain sum by the total that Rasch left in prm; FSumZP keeps the sum without
    // additional costs.
    FSummaBezNds = ParamOrZero(prm, dzTotalVar);
    FSummaNeoblagNDS = IsNotNDSObject ? FSummaBezNds : 0;
}

bool TSmetaASUTP::AssignKoefFromPar(const TCollKoefficent *list, int variant)
{
    bool changed = false;
    if (list && list != Koeff.get())
        changed = Koeff->AssignKoefFromParent(list, variant, true);
    // Koeff is brought up to date first because the tables copy from it, not from the given list.
    // The call stands left of the || so that it runs for each table even when changed is already
    // true.
    for (int i = 0; i < TableCount; ++i)
        changed = Tables(i)->AssignKoefFromParent(Koeff.get(), variant) || changed;
    return changed;
}

void TSmetaASUTP::DeleteKoef(const QString &guid)
{
    // Looked up first: a guid that Koeff does not hold returns before the tables are touched.
    const int index = Koeff->GetInedxByGuid(guid);
    if (index < 0)
        return;
    for (int i = 0; i < TableCount; ++i)
        Tables(i)->DeleteKoef(guid);
    Koeff->Delete(index);
}

// ---------------------------------------------------------------------------
// Storage

void TSmetaASUTP::SaveToStream(TStream &stream) const
{
    // Each part is written to the payload first and then closed by Put with its tag. The tag
    // numbers must match the cases of LoadFromStream.
    TPropertyWriter w(stream);
    TMemoryStream &p = w.Payload();
    SmetaHeadToStream(p, *this, &FVidzatrat);
    w.Put(1);
    ActTotal->SaveToStream(p);
    w.Put(2);
    w.PutInt32(3, DocVer);
    Rasch->SaveToStream(p);
    w.Put(4);
    w.PutBool(5, IsNotNDSObject);
    KoeffDC->SaveToStream(p);
    w.Put(6);
    FPropJson->SaveToStream(p);
    w.Put(7);
    w.End();
}

void TSmetaASUTP::LoadFromStream(TStream &stream)
{
    // Zero marks "no version read": if tag 3 never comes, the check after the loop still finds 0.
    DocVer = 0;
    TMemoryStream p;
    for (uint16_t tag = GetPropertyS(stream, p); tag != END_OF_PROPERTY; tag = GetPropertyS(stream, p)) {
        switch (tag) {
        case 1: {
            TVidZatrat kind = vzNone;
            // The head fills kind while it is read, so SetVidZatrat has to follow; it also carries
            // the kind to the tables. The qualified call runs the base setter without virtual
            // dispatch.
            TSmetaDocument::SetStadSmeta(SmetaHeadFromStream(p, *this, &kind));
            SetVidZatrat(kind);
            break;
        }
        case 2: ActTotal->LoadFromStream(p); break;
        case 3: DocVer = p.ReadInt32(); break;
        case 4: Rasch->LoadFromStream(p); break;
        case 5: IsNotNDSObject = p.ReadBool(); break;
        case 6: KoeffDC->LoadFromStream(p); break;
        case 7: FPropJson->LoadFromStream(p); break;
        default: break;
        }
    }
    // Waits for the end of the loop, since NameStrojka comes with the head and the version may
    // follow it.
    if (DocVer == 0) {
        Name = NameStrojka;
        DocVer = 1;
    }
}

void TSmetaASUTP::SaveToStreamRasc(TStream &stream, const TStreamProgress &progress)
{
    // The callback may be empty, hence the test. The count goes out before writing starts; the
    // text returned in out is not used.
    if (progress) {
        QString out;
        progress(QStringLiteral("@"), 0, Table1->Count() + Table2->Count() + Table3->Count(), out, 0);
    }
    // The order of the writers decides which table gets which tag, and LoadFromStreamRasc lists
    // its readers in the same order.
    WriteTaggedParts(stream, {[this](TStream &p) { Table1->SaveToStream(p); },
                              [this](TStream &p) { Table2->SaveToStream(p); },
                              [this](TStream &p) { Table3->SaveToStream(p); }});
}

void TSmetaASUTP::LoadFromStreamRasc(TStream &stream, const TStreamProgress &)
{
    ReadTaggedParts(stream, {[this](TStream &p) { Table1->LoadFromStream(p); },
                             [this](TStream &p) { Table2->LoadFromStream(p); },
                             [this](TStream &p) { Table3->LoadFromStream(p); }});
}

void TSmetaASUTP::SaveToStreamArchiv(TStream &stream, const TStreamProgress &progress)
{
    SaveSmetaArchiv(stream, *this, progress, false);
}

void TSmetaASUTP::LoadFromStreamArchiv(TStream &stream, const TStreamProgress &progress)
{
    // The flag and the progress stand in the opposite order to the call of SaveSmetaArchiv.
    LoadSmetaArchiv(stream, *this, false, progress);
}
