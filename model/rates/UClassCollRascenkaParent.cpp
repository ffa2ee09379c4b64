/*
 * Keeps the ordered lines of an estimate and owns them; a line may hold a list of the same type (a
 * section), so the tree is walked by recursion. Settings such as language, rounding and stage go
 * down from the list to its lines, while sums come up: CalcRascColl has each line calculate
 * itself, adds the results and rounds the totals. Lines enter through InsertAt, which points them
 * back to their list. Survey works can be regrouped under chapter sections, and the list is stored
 * as a count followed by a kind byte and a record for each line.
 */
#include "UClassCollRascenkaParent.h"

#include "StrUtilsQV.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassLogFile.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UClassRascenkaBase.h"
#include "UClassRascenkaNestandCHM.h"
#include "UClassRascenkaRazdel.h"
#include "UClassRascenkaObserveNew.h"
#include "URatesContext.h"
#include "URecordStreams.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <initializer_list>
#include <stdexcept>

namespace {
// A stored line takes at least its kind byte and the end mark of its record.
constexpr int64_t MinLineBytes = 3;

// Compares the stored kind and not the C++ class: a tpCalc line is built as a TRascenkaBase, yet
// it does not match tpBase.
bool KindIn(const TRascenkaParent *line, std::initializer_list<TRascenkaClassType> kinds)
{
    for (TRascenkaClassType k : kinds)
        if (line->ClassType == k)
            return true;
    return false;
}

// Kinds that take over the owner's coefficients and answer coefficient
// questions.
constexpr std::initializer_list<TRascenkaClassType> KoefKinds = {tpBase, tpTextPos, tpRazdel, tpN2,
                                                                tpCalc, tpObserveNew, tpBaseAx};

// Indexed by the survey type and then by language, so the rows must stay in the order of the
// TIziskType values. Row 0 has no heading.
const QString IziskChapterNames[IziskTypeCount][2] = {
    {QString(), QString()},
    {QStringLiteral("Полевые работы"), QStringLiteral("Польові роботи")},
    {QStringLiteral("Камеральные работы"), QStringLiteral("Камеральні роботи")},
    {QStringLiteral("Лабораторные работы"), QStringLiteral("Лабораторні роботи")},
};
} // namespace

QString IziskChapterName(TIziskType type, int lang)
{
    // Language 1 gives the Ukrainian name and any other number the Russian one. A type past the
    // end of the table gives an empty string.
    return type < IziskTypeCount ? IziskChapterNames[type][lang == 1 ? 1 : 0] : QString();
}

std::unique_ptr<TRascenkaParent> CreateRascenkaBuiltIn(uint8_t kind, IParent *Parent)
{
    // The line classes join this table as the program gets them; a stored
    // kind without a class is skipped by the list.
    switch (kind) {
    // Kind 0 is handled here as well, for callers that come to this function without passing
    // through CreateRascenka.
    case tpNone:
    case tpBase:
        return std::make_unique<TRascenkaBase>(tpBase);
    case tpTextPos:
    case tpCalc:
        return std::make_unique<TRascenkaBase>(static_cast<TRascenkaClassType>(kind));
    case tpBaseAx:
        return std::make_unique<TRascenkaBaseAx>(tpBaseAx);
    case tpNote:
        return std::make_unique<TRascenkaNote>();
    case tpN2:
        return std::make_unique<TRascenkaNestandCHM>();
    case tpRazdel:
        return std::make_unique<TRascenkaRazdel>(Parent);
    case tpObserveNew:
    case tpCalcObserveNew: {
        auto line = std::make_unique<TRascenkaObserveNew>(static_cast<TRascenkaClassType>(kind));
        // LoadFromStream reads a line's record before adding the line to the list, so Parent has
        // to be there already; InsertAt sets it again later.
        line->Parent = Parent;
        return line;
    }
    default:
        return nullptr;
    }
}

std::unique_ptr<TRascenkaParent> CreateRascenka(uint8_t kind, IParent *Parent)
{
    // A stored 0 is a standard rate, written back as such.
    if (kind == tpNone)
        kind = tpBase;
    // A factory in the context replaces the built-in table completely: when it returns null for a
    // kind, the built-in table is not tried.
    const TRascenkaFactory &factory = RatesContext().CreateLine;
    return factory ? factory(kind, Parent) : CreateRascenkaBuiltIn(kind, Parent);
}

// ---------------------------------------------------------------------------

TCollRascenkaParent::TCollRascenkaParent(IParent *Parent)
    : Proc(std::make_unique<TCollProcentRasc>()), Parent(Parent)
{
}

// The lines point back to this list, so they are destroyed here, while Proc and the other members
// still exist.
TCollRascenkaParent::~TCollRascenkaParent() { Clear(); }

// Counts the lines that hold no list of their own. A rate, a section with two rates and a note
// make 4 here, while Count() gives 3; an empty section adds nothing.
int TCollRascenkaParent::GetCountFull()
{
    int count = 0;
    for (const auto &line : FItem) {
        if (TCollRascenkaParent *sub = line->GetCollRasc())
            count += sub->GetCountFull();
        else
            ++count;
    }
    return count;
}

void TCollRascenkaParent::SetIsCalculateToDown(bool value)
{
    for (const auto &line : FItem)
        line->SetIsCalculateToDown(value);
}

// The list has no coefficients of its own; the question climbs to the owner, and a list without
// one answers null.
TCollKoefficent *TCollRascenkaParent::get_Koef() { return Parent ? Parent->get_Koef() : nullptr; }

TCollKoefficentDC *TCollRascenkaParent::GetKoeffDC() { return Parent ? Parent->GetKoeffDC() : nullptr; }

// A list without an owner counts as switched on, and SetIsCalculate has no effect on it.
bool TCollRascenkaParent::GetIsCalculate() { return Parent ? Parent->GetIsCalculate() : true; }

void TCollRascenkaParent::SetIsCalculate(bool value)
{
    if (Parent)
        Parent->SetIsCalculate(value);
}

int TCollRascenkaParent::Add(std::unique_ptr<IVarItem> item)
{
    // Tested while the item still owns the object, so that a refused item is destroyed on the
    // throw. A null item fails the cast and is refused too.
    auto *line = dynamic_cast<TRascenkaParent *>(item.get());
    if (!line)
        throw std::invalid_argument("a rate-line list holds rate lines only");
    // The cast pointer refers to the same object, so ownership is given up here and taken over at
    // once by the new pointer; without the release the line would be destroyed twice.
    item.release();
    return Add(std::unique_ptr<TRascenkaParent>(line));
}

// Asks the lines of this list in order, and the first one that knows the variable wins. Blanks
// around the name are dropped first.
IVarItem *TCollRascenkaParent::GetVarByName(const QString &name)
{
    const QString sought = name.trimmed();
    for (const auto &line : FItem)
        if (line->AVars->IsVarExists(sought))
            return line.get();
    return nullptr;
}

void TCollRascenkaParent::Clear()
{
    FItem.clear();
    FLength = 0;
}

TRascenkaParent *TCollRascenkaParent::GetItem(int index) const
{
    // A bad index gives null instead of failing, and callers such as GetSumsIziskRegion rely on
    // that.
    return index >= 0 && index < Count() ? FItem[size_t(index)].get() : nullptr;
}

// Expects an index from 0 to Count() and a line that is not null; neither is tested here.
int TCollRascenkaParent::InsertAt(int index, std::unique_ptr<TRascenkaParent> line)
{
    // FLength is the length asked for in advance, kept apart from the vector's own capacity. It
    // grows in steps of StepArr, so that a run of additions seldom moves the array.
    if (HighIndex() >= FLength - 1) {
        FLength = HighIndex() + StepArr;
        FItem.reserve(size_t(FLength));
    }
    // Taken before the move, which leaves the parameter empty.
    TRascenkaParent *added = line.get();
    FItem.insert(FItem.begin() + index, std::move(line));
    // The line takes the stage of the list. Language, digits and unit are not passed on here; they
    // reach the lines through their setters.
    added->set_StadSmet(FStadSmet);
    // Both back pointers are overwritten, so a line taken out of another list belongs to this one
    // from here on.
    added->ptrCollection = this;
    added->Parent = this;
    return index;
}

int TCollRascenkaParent::Add(std::unique_ptr<TRascenkaParent> line) { return InsertAt(Count(), std::move(line)); }

int TCollRascenkaParent::InsertAfter(std::unique_ptr<TRascenkaParent> line, const TRascenkaParent *After)
{
    // With After at place 2 the line goes to place 3. When After is null or stands in another
    // list, the line goes to the end.
    const int index = GetIndexByItem(After);
    return InsertAt(index >= 0 ? index + 1 : Count(), std::move(line));
}

// Destroys the line, so pointers to it become invalid; an index out of range is ignored.
void TCollRascenkaParent::Delete(int index)
{
    if (index >= 0 && index < Count())
        FItem.erase(FItem.begin() + index);
}

// Hands the line to the caller without destroying it. Its back pointers still name this list until
// InsertAt of the next list replaces them.
std::unique_ptr<TRascenkaParent> TCollRascenkaParent::Extract(int index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    // Moved out first, so that the erase below removes an empty pointer and not the line.
    std::unique_ptr<TRascenkaParent> line = std::move(FItem[size_t(index)]);
    FItem.erase(FItem.begin() + index);
    return line;
}

// Both lines must stand directly in this list; if one lies inside a section, nothing changes and
// the result is false. The owning pointers change places, so the addresses of the lines stay
// valid.
bool TCollRascenkaParent::SwapItems(const TRascenkaParent *Item1, const TRascenkaParent *Item2)
{
    const int i = GetIndexByItem(Item1);
    const int j = GetIndexByItem(Item2);
    if (i < 0 || j < 0)
        return false;
    std::swap(FItem[size_t(i)], FItem[size_t(j)]);
    return true;
}

int TCollRascenkaParent::GetIndexByItem(const TRascenkaParent *item) const
{
    // Compares addresses and not contents, so two equal lines remain distinct.
    for (int i = 0; i < Count(); ++i)
        if (FItem[size_t(i)].get() == item)
            return i;
    return -1;
}

namespace {
// The counter is shared by reference through the recursion and drops by one at each line without a
// list. With A, a section of B and C, then D, index 2 passes A (leaving 1) and B (leaving 0) and
// returns C.
TRascenkaParent *AbsoluteItem(TCollRascenkaParent &list, int &remaining)
{
    for (int i = 0; i < list.Count(); ++i) {
        TRascenkaParent *line = list.GetItem(i);
        if (TCollRascenkaParent *sub = line->GetCollRasc()) {
            if (TRascenkaParent *found = AbsoluteItem(*sub, remaining))
                return found;
        } else if (remaining-- == 0) {
            return line;
        }
    }
    return nullptr;
}
} // namespace

TRascenkaParent *TCollRascenkaParent::GetAbsoluteItem(int AbsoluteIdx)
{
    // Valid indexes run from 0 to GetCountFull() - 1. A negative one would find nothing after a
    // walk through the whole tree, so it is answered at once.
    if (AbsoluteIdx < 0)
        return nullptr;
    int remaining = AbsoluteIdx;
    return AbsoluteItem(*this, remaining);
}

// Goes by the survey type of the line and not by a code. A single rate can have the same type, so
// a line without a list is passed over.
TCollRascenkaParent *TCollRascenkaParent::GetRazdelByObosnov(TIziskType type)
{
    for (const auto &line : FItem)
        if (TCollRascenkaParent *sub = line->GetCollRasc(); sub && line->IziskType == type)
            return sub;
    return nullptr;
}

// True when every tpBase and tpBaseAx line in the tree has a kind of costs from the set. Other
// kinds of lines are not asked, so an empty list, or one of notes alone, gives true.
bool TCollRascenkaParent::IsVidZatrat(TVidZatratSet cvz)
{
    for (const auto &line : FItem) {
        if (TCollRascenkaParent *sub = line->GetCollRasc()) {
            if (!sub->IsVidZatrat(cvz))
                return false;
        } else if (KindIn(line.get(), {tpBase, tpBaseAx}) && !cvz.Contains(line->FVidZatrat)) {
            return false;
        }
    }
    return true;
}

TSumsRegion TCollRascenkaParent::GetSumsIziskRegionProp(int rk) const
{
    return rk >= 0 && rk < SumsRegionCount ? FSumsIziskRegion[rk] : TSumsRegion();
}

// In the rounding mode each kind of costs is rounded before it is added: at two digits 1.004 and
// 1.004 give 2.00, whereas the plain sum is 2.008.
double TCollRascenkaParent::getSummaRub() const
{
    double total = 0;
    for (double sum : FSumsRub)
        total += IsRoundBasis ? RoundF(FDigCount, sum) : sum;
    return total;
}

// Touches the one array FSums; CalcRascColl resets the other totals itself.
void TCollRascenkaParent::ClearSums() { ZeroSumArrays(FSums); }

void TCollRascenkaParent::SetDigCount(uint8_t n)
{
    FDigCount = n;
    for (const auto &line : FItem)
        line->SetDigCount(n);
}

void TCollRascenkaParent::SetUnitCalc(uint8_t u)
{
    FUnitCalc = u;
    for (const auto &line : FItem)
        line->SetUnitCalc(u);
}

void TCollRascenkaParent::setLang(int l)
{
    FLang = l;
    for (const auto &line : FItem)
        line->setLang(l);
}

// Kept in the list as well, because InsertAt gives it to lines that are added later.
void TCollRascenkaParent::SetStad(int stage)
{
    FStadSmet = stage;
    Proc->set_StadProekt(stage);
    for (const auto &line : FItem)
        line->set_StadSmet(stage);
}

// The list keeps no copy of this value; it reaches the lines present at the time of the call.
void TCollRascenkaParent::SetDigCountKoef(uint8_t n)
{
    for (const auto &line : FItem)
        line->SetDigCountKoef(n);
}

void TCollRascenkaParent::SetIsDigCountKoef(bool value)
{
    for (const auto &line : FItem)
        line->SetIsDigCountKoef(value);
}

void TCollRascenkaParent::SetSumZPOsnPokaz(double value)
{
    FSumZPOsnPokaz = value;
    // All three values are handed over together, since the size set in each observation line
    // decides which of them it uses.
    UpdateSumZPOsnPokaz(FSumZPOsnPokaz, FMinZP, FSumZPOsnPokazIzysk);
}

void TCollRascenkaParent::SetMinZP(double value)
{
    FMinZP = value;
    UpdateSumZPOsnPokaz(FSumZPOsnPokaz, FMinZP, FSumZPOsnPokazIzysk);
}

void TCollRascenkaParent::SetProcentState(int ID, bool State)
{
    TProcentRasc *item = Proc->GetItem(Proc->IndexOfID(ID));
    // An ID that this list's percentages do not contain ends the call before any line is touched.
    // CalcRascColl empties and refills Proc, so what can be found depends on the last calculation.
    if (!item)
        return;
    item->set_IsEnable(State);
    for (const auto &line : FItem)
        line->SetProcentState(ID, State);
}

bool TCollRascenkaParent::AssignKoefFromParent(const TCollKoefficent *CK, const TCollPopravka *Cp, int where)
{
    bool changed = false;
    // The kind is tested first, then the line takes the coefficients over. The loop does not stop
    // at the first change, because every fitting line has to receive them.
    for (const auto &line : FItem)
        if (KindIn(line.get(), KoefKinds) && line->AssignKoefFromParent(CK, Cp, where))
            changed = true;
    return changed;
}

bool TCollRascenkaParent::AssignKoefProcFromParent(const TCollKoefProc *CK, int where)
{
    bool changed = false;
    // A narrower set than KoefKinds: tpN2, tpCalc and tpObserveNew lines do not take these
    // coefficients.
    for (const auto &line : FItem)
        if (KindIn(line.get(), {tpBase, tpTextPos, tpRazdel, tpBaseAx}) && line->AssignKoefProcFromParent(CK, where))
            changed = true;
    return changed;
}

void TCollRascenkaParent::DeleteKoef(const QString &GuidKoef)
{
    for (const auto &line : FItem) {
        // Looks for one place in each line, so a single call removes at most one coefficient from
        // it by this route.
        const int index = line->Koeff->GetInedxByGuid(GuidKoef);
        if (index >= 0)
            line->KoefDel(index);
    }
}

void TCollRascenkaParent::DeleteKoefProc(int ID_Proc, const QString &GuidKoef)
{
    for (const auto &line : FItem)
        line->DeleteKoefProc(ID_Proc, GuidKoef);
}

QString TCollRascenkaParent::GetCommonKoef(int Lang, const TCollKoefficent *CK, const TCollPopravka *Cp)
{
    QString text;
    // The outer loop runs over the coefficients and the inner one stops at the first line that
    // answers, so a coefficient used by many lines is described once. A null CK skips the loop and
    // leaves the corrections.
    for (int i = 0; CK && i < CK->GetCount(); ++i) {
        const TKoefficent *koef = CK->GetItem(i);
        for (const auto &line : FItem) {
            QString lineText;
            if (KindIn(line.get(), KoefKinds) && line->GetCommonKoef(koef, nullptr, Lang, lineText)) {
                text += lineText;
                break;
            }
        }
    }
    if (Cp && Cp->GetCount() > 0)
        text += QChar('\n') + Cp->get_PoprList(Lang, true);
    return text;
}

QString TCollRascenkaParent::GetRascWEmptyKoeffsNames(int lang)
{
    QString text;
    for (const auto &line : FItem) {
        const QString lineText = line->IsRascWEmptyKoeffsNames(lang);
        if (!lineText.isEmpty())
            text += lineText + QChar('\n');
    }
    // Takes off the line feed after the last name.
    return text.trimmed();
}

void TCollRascenkaParent::ReNumRascAll(const QString &StRazdel, int &StartRazdel, int lang, int &StartPos)
{
    // Both counters are references that the lines move on, so each line continues from where the
    // one before it stopped.
    for (const auto &line : FItem)
        line->ReNumRascAll(StRazdel, StartRazdel, lang, StartPos);
    IziskChaptersRenameLang(lang);
}

// The order matters: totals are cleared, lines calculated and added, totals rounded, and
// percentages worked out last, from the finished total.
double TCollRascenkaParent::CalcRascColl(Parametr &cprm, TCollRascAnalytic *CVars, int prStadSmet)
{
    FSummaBezNds = 0;
    ZeroSumArrays(FSums, FSumsRub, FSumsIzsk, FSumsRubIzsk, FSumsIzsk_Avto, FSumsRubIzsk_Avto);
    for (TSumsRegion &region : FSumsIziskRegion)
        region = TSumsRegion();
    // AddColl below gathers the percentages of the lines, so those of an earlier run have to go
    // first.
    Proc->Clear();

    for (int i = 0; i < Count(); ++i) {
        TRascenkaParent *line = FItem[size_t(i)].get();
        // Has to precede CalcRasc, so that the line calculates in the same rounding mode as the
        // list.
        line->SetIsRoundBasis(IsRoundBasis);
        // Every line starts from zero sums, so that a line whose kind of
        // costs changed since its last calculation leaves nothing behind.
        line->ClearSums();
        line->CalcRasc(cprm, CVars, prStadSmet);
        for (int vz = 0; vz < VidZatratCount; ++vz) {
            FSums[vz] += line->FSums[vz];
            FSumsRub[vz] += line->FSumsRub[vz];
        }
        for (int t = 0; t < IziskTypeCount; ++t) {
            FSumsIzsk[t] += line->FSumsIzsk[t];
            FSumsRubIzsk[t] += line->FSumsRubIzsk[t];
            FSumsIzsk_Avto[t] += line->FSumsIzsk_Avto[t];
            FSumsRubIzsk_Avto[t] += line->FSumsRubIzsk_Avto[t];
        }
        // Notes and lines that are switched off bring no percentages and no regional sums into the
        // list.
        if (line->ClassType != tpNote && line->GetIsCalculate()) {
            Proc->AddColl(*line->Proc, line->FSumma);
            GetSumsIziskRegion(i);
        }
    }

    // Rounded after the adding, so the small remainders of the lines are summed before they are
    // cut. The second set of sums is rounded in the IsRoundBasis mode and otherwise keeps its full
    // value.
    for (int vz = 0; vz < VidZatratCount; ++vz) {
        FSums[vz] = RoundF(FDigCount, FSums[vz]);
        if (IsRoundBasis)
            FSumsRub[vz] = RoundF(FDigCount, FSumsRub[vz]);
    }
    for (int t = 0; t < IziskTypeCount; ++t) {
        FSumsIzsk[t] = RoundF(FDigCount, FSumsIzsk[t]);
        FSumsIzsk_Avto[t] = RoundF(FDigCount, FSumsIzsk_Avto[t]);
        if (IsRoundBasis) {
            FSumsRubIzsk[t] = RoundF(FDigCount, FSumsRubIzsk[t]);
            FSumsRubIzsk_Avto[t] = RoundF(FDigCount, FSumsRubIzsk_Avto[t]);
        }
    }
    // Built from the rounded parts, so that the total agrees with them: at two digits 10.004 and
    // 20.004 give 10.00 + 20.00 = 30.00, and not 30.01.
    for (double sum : FSums)
        FSummaBezNds += sum;
    Proc->CalcItemsProc(prStadSmet, true, FSummaBezNds);
    return FSummaBezNds;
}

namespace {
// The regional-allowance group of a survey rate by its book and table;
// -1 for none.
int RegionGroup(const QString &fullCode)
{
    // Most of the books named here decide the group alone; for И7 and И8 the table number is
    // needed as well.
    const QString book = TObosnovVEZ::GetBookS(fullCode);
    if (book == u"И1" || book == u"И2" || book == u"И3" || book == u"И9")
        return 0;
    if (book == u"И4")
        return 1;
    if (book == u"И5" || book == u"И6")
        return 2;
    const QString table = TObosnovVEZ::GetTableS(fullCode);
    if (book == u"И7") {
        if (table == u"403")
            return 0;
        if (table == u"404" || table == u"405")
            return 1;
        return -1;
    }
    // Table 410 of this book falls into group 0, table 407 into group 1, and table 421 into none.
    if (book == u"И8") {
        if (Beetween(table, QStringLiteral("409"), QStringLiteral("420")))
            return 0;
        if (Beetween(table, QStringLiteral("406"), QStringLiteral("408")))
            return 1;
        return -1;
    }
    return -1;
}
} // namespace

// Runs after line i has been calculated, because it reads the line's finished sum; for a section
// it reads the regional sums that the section's own list has gathered.
void TCollRascenkaParent::GetSumsIziskRegion(int i)
{
    TRascenkaParent *line = GetItem(i);
    if (!line || !line->GetCheckRegionKoef())
        return;
    if (TCollRascenkaParent *sub = line->GetCollRasc()) {
        // A section brings its groups over whole. Its lines are not examined again, so none is
        // counted twice.
        for (int g = 0; g < SumsRegionCount; ++g) {
            FSumsIziskRegion[g].Sum += sub->FSumsIziskRegion[g].Sum;
            FSumsIziskRegion[g].Positions += sub->FSumsIziskRegion[g].Positions;
        }
        return;
    }
    // Rates outside the survey kinds of costs take no part in the regional sums.
    if (!vzIziskGroup.Contains(line->FVidZatrat))
        return;
    const int group = RegionGroup(line->GetBasisKey());
    if (group < 0)
        return;
    FSumsIziskRegion[group].Sum += line->FSumma;
    FSumsIziskRegion[group].Positions += line->Num + QChar(';');
}

bool TCollRascenkaParent::UpdateSumZPOsnPokaz(double SumZPOsnPokaz, double MinZP, double SumZPOsnPokazIzysk)
{
    bool updated = false;
    for (const auto &line : FItem) {
        if (TCollRascenkaParent *sub = line->GetCollRasc()) {
            // The sublist gets the values as arguments, so its own stored copies of them stay as
            // they were.
            if (sub->UpdateSumZPOsnPokaz(SumZPOsnPokaz, MinZP, SumZPOsnPokazIzysk))
                updated = true;
            continue;
        }
        if (line->ClassType != tpObserveNew)
            continue;
        // The kind alone does not prove the interface, since a factory in the context may build
        // the line from another class; such a line is passed over.
        auto *observe = dynamic_cast<IRascenkaZP *>(line.get());
        if (!observe)
            continue;
        // Size 1 takes an eighth of both wages to three decimals: 1000.01 / 8 = 125.00125 becomes
        // 125.001. Size 2 takes the minimum wage and any other size the full wage; both leave the
        // survey wage unchanged.
        switch (observe->GetZPSize()) {
        case 1:
            observe->SetZPProj(RoundF(3, SumZPOsnPokaz / 8.0));
            observe->SetZPIzysk(RoundF(3, SumZPOsnPokazIzysk / 8.0));
            break;
        case 2:
            observe->SetZPProj(MinZP);
            break;
        default:
            observe->SetZPProj(SumZPOsnPokaz);
            break;
        }
        updated = true;
    }
    return updated;
}

// Takes the lines out of the tree depth first, so they keep the order in which they were read from
// top to bottom. The sections themselves are destroyed on return, and pointers to them become
// invalid.
void TCollRascenkaParent::ExtractLeaves(std::vector<std::unique_ptr<TRascenkaParent>> &leaves)
{
    std::vector<std::unique_ptr<TRascenkaParent>> own = std::move(FItem);
    // A vector that has been moved from is in no defined state, so it is emptied explicitly before
    // it is used again.
    FItem.clear();
    FLength = 0;
    for (auto &line : own) {
        if (TCollRascenkaParent *sub = line->GetCollRasc())
            sub->ExtractLeaves(leaves);
        else
            leaves.push_back(std::move(line));
    }
}

// Earlier sections, chapters included, are dissolved before the new ones are filled, so a second
// call regroups the lines instead of nesting them deeper.
void TCollRascenkaParent::IziskChaptersCreate(bool CreateEmpty)
{
    auto makeSection = [this](TIziskType type) {
        std::unique_ptr<TRascenkaParent> section = CreateRascenka(tpRazdel, this);
        // The line may come from a factory in the context, so it is checked that it really has a
        // list to put works into.
        if (!section || !section->GetCollRasc())
            throw std::logic_error("the program has no section line to group survey works");
        section->IziskType = type;
        // Headings start in Russian; IziskChaptersRenameLang changes them to the language in use.
        section->NameUser = IziskChapterName(type, 0);
        return section;
    };
    // Made before the lines are touched, so that a failure leaves them.
    std::unique_ptr<TRascenkaParent> holder = makeSection(tpIzskNone);
    // The place of tpIzskNone stays empty; lines without a survey type go to the holder, which is
    // not added to the list itself.
    std::unique_ptr<TRascenkaParent> headings[IziskTypeCount];
    for (TIziskType t : {tpIzskPolev, tpIzskKamer, tpIzskLab})
        headings[t] = makeSection(t);

    std::vector<std::unique_ptr<TRascenkaParent>> leaves;
    ExtractLeaves(leaves);
    for (auto &line : leaves) {
        const TIziskType t = line->IziskType;
        // A type out of range goes to the holder as well, so that no line is lost and no empty
        // heading is used.
        TRascenkaParent *target = t > tpIzskNone && t < IziskTypeCount ? headings[t].get() : holder.get();
        target->GetCollRasc()->Add(std::move(line));
    }
    // The order of the chapters in the estimate is field, laboratory, office, which is not the
    // order of the name table. Headings that are not moved into the list are destroyed at the end.
    for (TIziskType t : {tpIzskPolev, tpIzskLab, tpIzskKamer})
        if (CreateEmpty || headings[t]->GetCollRasc()->Count() > 0)
            Add(std::move(headings[t]));
    TCollRascenkaParent *held = holder->GetCollRasc();
    // Extract shortens the holder, so the first line is taken until none is left. These lines
    // follow the chapters in their former order, and Add points them back to this list.
    while (held->Count() > 0)
        Add(held->Extract(0));
}

void TCollRascenkaParent::IziskChaptersRenameLang(int lang)
{
    for (const auto &line : FItem) {
        const TIziskType t = line->IziskType;
        // Single works have a survey type too, so the test for a list keeps their names from being
        // touched.
        if (!line->GetCollRasc() || t == tpIzskNone || t >= IziskTypeCount)
            continue;
        // A heading is renamed while it still has one of the two standard names; a name typed by
        // the user stays.
        if (line->NameUser == IziskChapterName(t, 0) || line->NameUser == IziskChapterName(t, 1))
            line->NameUser = IziskChapterName(t, lang);
    }
}

void TCollRascenkaParent::SaveToStream(TStream &stream, const TStreamProgress &progress)
{
    CallStreamProgress(progress, 65535);
    stream.WriteInt32(Count());
    // While a line is written, the processor is asked for the bytes that
    // the next lines' writers read: those of the line two ahead, and the
    // list objects of the next one (whose pointers that brought in). The
    // lines of an estimate lie all over the heap, each of them some 1.4 KB
    // and a dozen list objects; read from memory only when their turn came,
    // they took as long again as the writing.
    constexpr int LineBytesAsked = 1536;
    const size_t count = FItem.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + 2 < count) {
            const char *ahead = reinterpret_cast<const char *>(FItem[i + 2].get());
            // Asks for 1536 / 64 = 24 pieces. A prefetch is a hint that raises no fault, so a line
            // object shorter than this does not matter.
            for (int at = 0; at < LineBytesAsked; at += 64)
                __builtin_prefetch(ahead + at);
        }
        if (i + 1 < count)
            FItem[i + 1]->PrefetchListsForSave();
        const auto &line = FItem[i];
        // Written in front of the record, because the reader needs the kind to choose a class
        // before it can read the rest.
        stream.WriteByte(line->ClassType);
        line->SaveToStream(stream, progress);
    }
}

void TCollRascenkaParent::LoadFromStream(TStream &stream, const TStreamProgress &progress)
{
    // The stored lines replace the present ones and are not added to them.
    Clear();
    const int32_t count = ReadListCount(stream, MinLineBytes);
    CallStreamProgress(progress, -count);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t kind = stream.ReadByte();
        std::unique_ptr<TRascenkaParent> line = CreateRascenka(kind, this);
        if (!line) {
            // The whole record has to be passed over, or the next kind byte would be read from the
            // middle of it. The list then ends up shorter than the stored count.
            SkipPropertyRecord(stream);
            LogFile->Write(QStringLiteral("Строка сметы неизвестного вида %1 (позиция %2) пропущена при чтении")
                               .arg(kind)
                               .arg(i + 1));
            continue;
        }
        // Read before it is added, so the stage of the list replaces one that the record brought
        // along. If the reading throws, the unfinished line is destroyed and the lines before it
        // stay in the list.
        line->LoadFromStream(stream, progress);
        Add(std::move(line));
    }
}
