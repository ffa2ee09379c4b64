/*
 * Supplies the row counts, cursor moves and cell texts with which a report prints the lines of an
 * estimate, the lines nested in its sections, and the kinds of works and constructive elements
 * under both. Counting the top-level rows collects the lines to print; moving the top-level cursor
 * then rebuilds the lists below it, and moving the nested cursor rebuilds the second-level ones.
 * The getters hold no row of their own: each looks up the current row through the list and its
 * cursor, so the cursors must be moved from the outer level inwards before values are read. The
 * captions also depend on the two total strings that TakeItogs stores for a line, shared by both
 * levels.
 */
#include "UClassPrintRascRows.h"

#include "RepReport.h"
#include "Translation.h"
#include "UClassCollRascenkaParent.h"
#include "UClassConstructiv.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassRascenkaParent.h"
#include "UClassSmetaDocumentBase.h"
#include "Util.h"

namespace {

// The cast from void* is unchecked, so T must be exactly the pointer type that the Fill method
// pushed into this list. A cursor of -1 or one past the end yields nullptr, which is how the
// getters learn that there is no current row.
template <class T>
T *RascRowsAt(const std::vector<void *> &list, int index)
{
    return index >= 0 && index < int(list.size()) ? static_cast<T *>(list[size_t(index)]) : nullptr;
}

QString RascRowsStar(bool on) { return on ? QStringLiteral("*") : QString(); }

} // namespace

// --- Lines.

TRascenkaParent *TClassPrintRascRows::CurLine() const
{
    return RascRowsAt<TRascenkaParent>(FRascenkiList, FRascenkiRecNo);
}

TRascenkaParent *TClassPrintRascRows::CurLineD() const
{
    return RascRowsAt<TRascenkaParent>(FRascenkiDList, FRascenkiDRecNo);
}

TProcentRasc *TClassPrintRascRows::CurKind1() const { return RascRowsAt<TProcentRasc>(FVidRabot1List, FVidRabot1RecNo); }
TProcentRasc *TClassPrintRascRows::CurKind2() const { return RascRowsAt<TProcentRasc>(FVidRabot2List, FVidRabot2RecNo); }

TConstructivElement *TClassPrintRascRows::CurElement1() const
{
    return RascRowsAt<TConstructivElement>(FConstructiv1List, FConstructiv1RecNo);
}

TConstructivElement *TClassPrintRascRows::CurElement2() const
{
    return RascRowsAt<TConstructivElement>(FConstructiv2List, FConstructiv2RecNo);
}

// Acts as a gate before a line is used through its position interface: a null line or a type not
// listed raises TReportError instead of printing an empty cell. LineStr, LineSum and LineCalc all
// pass through here, so reading them with the cursor off the list throws, while the null-tolerant
// getters return an empty string.
ISmetaBasePosition &TClassPrintRascRows::Position(TRascenkaParent *line) const
{
    bool known = false;
    if (line)
        switch (line->ClassType) {
        case tpBase:
        case tpNote:
        case tpTextPos:
        case tpRazdel:
        case tpN2:
        case tpCalc:
        case tpObserveNew:
        case tpCalcObserveNew:
            known = true;
            break;
        // This type is accepted only while FRefuseBaseAx is off; with the flag set it ends in the
        // same error as an unknown type.
        case tpBaseAx:
            known = !FRefuseBaseAx;
            break;
        default:
            break;
        }
    if (!known)
        throw TReportError(Tr(QStringLiteral("Указанного типа расцеки нет!")));
    return *line;
}

// Notes follow the print option alone and are dropped when there are no options; every other type
// is taken according to its own calculation flag.
bool TClassPrintRascRows::LineTaken(TRascenkaParent &line) const
{
    if (line.ClassType == tpNote)
        return FPrintOpt && FPrintOpt->IsPrintNote;
    return line.GetIsCalculate();
}

// Appends in collection order without clearing, so the caller has to empty the list first. The
// list keeps plain pointers to the collection's items and must be rebuilt if those items are
// removed.
void TClassPrintRascRows::FillLines(TCollRascenkaParent *lines, std::vector<void *> &list) const
{
    if (!lines)
        return;
    for (int i = 0; i < lines->GetCount(); ++i)
        if (TRascenkaParent *line = lines->GetItem(i); line && LineTaken(*line))
            list.push_back(line);
}

void TClassPrintRascRows::FillKinds(TRascenkaParent &line, std::vector<void *> &list) const
{
    TCollProcentRasc *kinds = line.get_Proc();
    if (!kinds || kinds->GetCount() == 0)
        return;
    // Two passes put the enabled kinds first and keep the collection order within each group. For
    // A off, B on, C on the list becomes B, C, A; with FOnlyEnabledKinds the second pass is
    // skipped and it is B, C.
    for (const bool enabled : {true, false}) {
        if (!enabled && FOnlyEnabledKinds)
            break;
        for (int i = 0; i < kinds->GetCount(); ++i)
            if (TProcentRasc *kind = kinds->GetItem(i); kind && kind->FIsEnable == enabled)
                list.push_back(kind);
    }
}

// Only the currently chosen set of the project part is listed, and from it only the enabled
// elements. Like the other Fill methods it appends, so the list must arrive empty.
void TClassPrintRascRows::FillConstructiv(TRascenkaParent &line, std::vector<void *> &list) const
{
    if (!line.ProjPart || line.ProjPart->GetCount() == 0)
        return;
    if (TCollConstructiv *set = line.ProjPart->GetCurrentConstructiv())
        for (int i = 0; i < set->GetCount(); ++i)
            if (TConstructivElement *element = set->Getitem(i); element && element->IsEnable())
                list.push_back(element);
}

// Tells the report's data set how many rows to walk. It has to be called again after each change
// of the list, since the count is copied and does not follow the vector; an absent data set is
// skipped.
void TClassPrintRascRows::SetRows(TReportDataSetIndex index, const std::vector<void *> &list)
{
    if (TUserDataSet *ds = DataSet(index))
        ds->RangeEndCount = int(list.size());
}

bool TClassPrintRascRows::LineIsRazdel(const TRascenkaParent *line) const
{
    return line && line->ClassType == tpRazdel;
}

bool TClassPrintRascRows::ProcChanged(TRascenkaParent *line) const
{
    TCollProcentRasc *kinds = line ? line->get_Proc() : nullptr;
    return kinds && kinds->get_ClassChange();
}

bool TClassPrintRascRows::ConsChanged(TRascenkaParent *line) const
{
    return line && line->ProjPart && line->ProjPart->GetChange();
}

// Both strings are overwritten on each call, so a line without changes clears what the previous
// line left. An empty string is the signal for the caption getters to fall back to the base class
// caption.
void TClassPrintRascRows::TakeItogs(TRascenkaParent &line)
{
    FProcItogStr = ProcChanged(&line) ? line.get_ProcItog(FLang, FPrintOpt) : QString();
    FConsItogStr = ConsChanged(&line) ? line.ProjPart->GetItogString(FLang) : QString();
}

// The leading carriage return puts the words on a new line below the total to which they are
// appended.
QString TClassPrintRascRows::InWhich() const
{
    return QLatin1Char('\r') + Lang2(" в т.ч.:", " у т.ч.:");
}

// --- Rows and cursors.

int TClassPrintRascRows::GetudRascenkiCount()
{
    // The formula flag is copied from the options here, so LineCalc goes by the value at the last
    // count; without options the earlier value stays.
    if (FPrintOpt)
        fl_PrintFormulaSymb = FPrintOpt->IsPrintFormulaSymb;
    FRascenkiList.clear();
    // A document of another type fails the cast and leaves the list empty, which gives a count of
    // 0.
    if (auto *smeta = dynamic_cast<TSmetaDocumentBase *>(FSmDoc))
        FillLines(smeta->Rasc.get(), FRascenkiList);
    return int(FRascenkiList.size());
}

// Moves the top-level cursor and rebuilds everything that hangs on it. Setting the current index
// again returns at once, so it does not refresh the details.
void TClassPrintRascRows::SetudRascenkiRecNo(int value)
{
    if (value == FRascenkiRecNo)
        return;
    // With range checking on, an index outside the list is ignored and the previous line stays
    // current along with its details.
    if (FCheckCursorRange && (value < 0 || value >= int(FRascenkiList.size())))
        return;
    TClassPrintFR::SetudRascenkiRecNo(value);
    FRascenkiDList.clear();
    FVidRabot1List.clear();
    FVidRabot2List.clear();
    FConstructiv1List.clear();
    FConstructiv2List.clear();
    // The detail cursors must go back to -1, not stay where they were. If the nested cursor stayed
    // at 0, the next request for row 0 would look like no move to SetudRascenkiDRecNo, and the new
    // section's first line would get no details.
    FRascenkiDRecNo = FVidRabot1RecNo = FVidRabot2RecNo = FConstructiv1RecNo = FConstructiv2RecNo = -1;
    if (!Bound())
        return;
    // The zero counts are published before the line is looked up, so leaving early for a missing
    // line does not keep the previous line's row counts in the data sets.
    SetRows(rdsRascenkiD, FRascenkiDList);
    SetRows(rdsVidRabot1, FVidRabot1List);
    SetRows(rdsVidRabot2, FVidRabot2List);
    SetRows(rdsConstructiv1, FConstructiv1List);
    SetRows(rdsConstructiv2, FConstructiv2List);
    TRascenkaParent *line = CurLine();
    if (!line)
        return;
    // Only a section has nested lines. Kinds of works and elements are filled below for sections
    // and ordinary lines alike.
    if (LineIsRazdel(line)) {
        FillLines(line->GetCollRasc(), FRascenkiDList);
        SetRows(rdsRascenkiD, FRascenkiDList);
    }
    if (line->get_Proc() && line->get_Proc()->GetCount() > 0) {
        FillKinds(*line, FVidRabot1List);
        SetRows(rdsVidRabot1, FVidRabot1List);
    }
    if (line->ProjPart && line->ProjPart->GetCount() > 0) {
        FillConstructiv(*line, FConstructiv1List);
        SetRows(rdsConstructiv1, FConstructiv1List);
    }
}

// Does for a nested line what the top-level setter does for its own details, but fills only the
// second-level lists. An index beyond the list is stored, yet CurLineD then returns nullptr and
// both lists stay empty with a count of 0.
void TClassPrintRascRows::SetudRascenkiDRecNo(int value)
{
    if (value == FRascenkiDRecNo)
        return;
    // With checking on, a move is refused only when the section has no lines, so the cursor keeps
    // its old value.
    if (FCheckCursorRange && FRascenkiDList.empty())
        return;
    FRascenkiDRecNo = value;
    FVidRabot2List.clear();
    FConstructiv2List.clear();
    if (!Bound())
        return;
    SetRows(rdsVidRabot2, FVidRabot2List);
    SetRows(rdsConstructiv2, FConstructiv2List);
    TRascenkaParent *line = CurLineD();
    if (!line)
        return;
    FillKinds(*line, FVidRabot2List);
    SetRows(rdsVidRabot2, FVidRabot2List);
    FillConstructiv(*line, FConstructiv2List);
    SetRows(rdsConstructiv2, FConstructiv2List);
}

// --- Row values of a line.

QString TClassPrintRascRows::LineStr(TRascenkaParent *line)
{
    ISmetaBasePosition &p = Position(line);
    // The indicator is asked for only when the form has no separate volume column and the option
    // is on.
    const bool indicator = !FVolumeColumn && FPrintOpt && FPrintOpt->IsPrintOsnPokaz;
    return p.get_HarakterForPrint(FLang, FPrintOpt && FPrintOpt->IsPrintNote, indicator);
}

QString TClassPrintRascRows::LineSum(TRascenkaParent *line)
{
    // The type check comes before the blank-sums check, so an unsupported line raises the error
    // even when sums are not printed.
    ISmetaBasePosition &p = Position(line);
    if (GetPrintSmetZero())
        return QString();
    return p.get_SummaForPrint(FPrintOpt ? FPrintOpt->RoundDig : 0);
}

QString TClassPrintRascRows::LineCalc(TRascenkaParent *line, bool basis)
{
    ISmetaBasePosition &p = Position(line);
    if (GetPrintSmetZero())
        return QString();
    const QString calc = basis ? p.GetRaschetStringBasis() : p.GetRaschetString();
    if (!fl_PrintFormulaSymb)
        return DoVKPS(calc);
    // The symbolic formula goes above the calculation with its numbers, and DoVKPS is applied to
    // the joined text, not to each part.
    return DoVKPS((basis ? p.GetRaschetFormulaBasis_() : p.GetRaschetFormula_()) + QLatin1Char('\r') + calc);
}

QString TClassPrintRascRows::LineSostav(TRascenkaParent *line)
{
    if (!line)
        return QString();
    // The heading is added only to a non-empty text, so a line without a description leaves no
    // lone heading in the report.
    const QString text = line->GetSostavByLang(FLang);
    return text.isEmpty() ? QString() : QStringLiteral("Состав работ:\n") + text;
}

QString TClassPrintRascRows::LineCategor(TRascenkaParent *line)
{
    if (!line || line->Category[0].isEmpty())
        return QString();
    return QStringLiteral("Категория сложности:\n") + line->Category[0];
}

QString TClassPrintRascRows::GetudRascenkiStr() { return LineStr(CurLine()); }
QString TClassPrintRascRows::GetudRascenkiDStr() { return LineStr(CurLineD()); }
QString TClassPrintRascRows::GetudRascenkiSum() { return LineSum(CurLine()); }
QString TClassPrintRascRows::GetudRascenkiDSum() { return LineSum(CurLineD()); }

QString TClassPrintRascRows::GetudRascenkiIsRazdel()
{
    return LineIsRazdel(CurLine()) ? QStringLiteral("Раздел") : QString();
}

QString TClassPrintRascRows::GetudRascenkiIsNote()
{
    const TRascenkaParent *line = CurLine();
    return line && line->ClassType == tpNote ? QStringLiteral("Прим") : QString();
}

QString TClassPrintRascRows::GetudRascenkiDIsNote()
{
    const TRascenkaParent *line = CurLineD();
    return line && line->ClassType == tpNote ? QStringLiteral("Прим") : QString();
}

// These four marks test changes at the line itself, sections included, whereas
// GetudVidRabotRascCorrect leaves sections out.
QString TClassPrintRascRows::GetudRascenkiVRno100() { return RascRowsStar(ProcChanged(CurLine())); }
QString TClassPrintRascRows::GetudRascenkiDVRno100() { return RascRowsStar(ProcChanged(CurLineD())); }
QString TClassPrintRascRows::GetudRascenkiCno100() { return RascRowsStar(ConsChanged(CurLine())); }
QString TClassPrintRascRows::GetudRascenkiDCno100() { return RascRowsStar(ConsChanged(CurLineD())); }

QString TClassPrintRascRows::GetudRascenkiRazdelSum()
{
    if (GetPrintSmetZero())
        return QString();
    // A line that is not a section keeps the sum at 0 and prints a formatted zero; the result is
    // empty only when sums are suppressed.
    double sum = 0;
    TRascenkaParent *line = CurLine();
    if (LineIsRazdel(line) && line->GetCollRasc()) {
        sum = line->GetCollRasc()->FSummaBezNds;
        // Any non-zero RoundDig switches the total to thousands: 1234500 becomes 1234.5 before
        // formatting.
        if (FPrintOpt && FPrintOpt->RoundDig != 0)
            sum /= 1000;
    }
    return FormatFloat(GetfmtPrn(), sum);
}

QString TClassPrintRascRows::GetRazdelItogoStr() { return Lang2("Итого по разделу", "Разом по розділу"); }
QString TClassPrintRascRows::GetudRascenkiSostavRabot() { return LineSostav(CurLine()); }
QString TClassPrintRascRows::GetudRascenkiDSostavRabot() { return LineSostav(CurLineD()); }
QString TClassPrintRascRows::GetudRascenkiCategorSlogn() { return LineCategor(CurLine()); }
QString TClassPrintRascRows::GetudRascenkiDCategorSlogn() { return LineCategor(CurLineD()); }

// The flag is returned as "1" or an empty string, not as the asterisk used by the other text
// flags.
QString TClassPrintRascRows::GetisPrintSostavRabot()
{
    return FPrintOpt && FPrintOpt->IsPrintSostavRabot ? QStringLiteral("1") : QString();
}

// --- Kinds of works and constructive elements.

TKoefProc *TClassPrintRascRows::KoefProcOf(TProcentRasc *kind, TRascenkaParent *owner) const
{
    // Coefficients belong to the line and are matched to a kind by its ID. A null owner therefore
    // means no coefficients, which the callers use on purpose for sections.
    if (!kind || !owner || !owner->KoefsProc)
        return nullptr;
    return owner->KoefsProc->ItemOfProc(kind->ID);
}

QString TClassPrintRascRows::KindStr(TProcentRasc *kind, TRascenkaParent *owner)
{
    if (!kind)
        return QString();
    QString text = kind->GetNameValue(FLang);
    if (const TKoefProc *list = KoefProcOf(kind, owner))
        text += QLatin1Char('\r') + list->GetKoefList(FLang);
    return text;
}

QString TClassPrintRascRows::KindValue(TProcentRasc *kind, TRascenkaParent *owner)
{
    // Percentages are blanked only when FPrintSmetZeroInt is exactly 1, while sums ask
    // GetPrintSmetZero(), so the two columns are governed by separate tests.
    if (!kind || FPrintSmetZeroInt == 1)
        return QString();
    QString text = FormatFloat(QStringLiteral("#0.##"), kind->Get_Value(kind->FStadProekt)) + QLatin1Char('%');
    // The multipliers are appended after the percent sign, and only if the list holds at least one
    // coefficient.
    if (const TKoefProc *list = KoefProcOf(kind, owner); list && list->Koef.GetCount() > 0)
        text += list->Koef.GetListMultForRascBase(list->Koef.vzColl, true, QString());
    return text;
}

QString TClassPrintRascRows::KindSum(TProcentRasc *kind)
{
    if (!kind || GetPrintSmetZero())
        return QString();
    // FKindSumProc changes only the number format; the stored sum is scaled by GetThousMult() in
    // either case.
    return FormatFloat(FKindSumProc ? GetfmtPrnProc() : GetfmtPrn(), kind->FSummaStatic * GetThousMult());
}

QString TClassPrintRascRows::ElementStr(TConstructivElement *element)
{
    return element ? element->GetNameValue(FLang) : QString();
}

QString TClassPrintRascRows::ElementValue(TConstructivElement *element)
{
    if (!element || FPrintSmetZeroInt == 1)
        return QString();
    return FormatFloat(QStringLiteral("#0.##"), element->Value()) + QLatin1Char('%');
}

QString TClassPrintRascRows::ElementSum(TConstructivElement *element, TRascenkaParent *owner)
{
    if (!element || GetPrintSmetZero())
        return QString();
    // The element's amount is worked out from its line's sum without constructive elements, so the
    // owner must be the line whose list the element came from. Without an owner or project part
    // the base is 0.
    const double base = owner && owner->ProjPart ? owner->ProjPart->SummWOConstr : 0;
    return FormatFloat(GetfmtPrn(), element->Summ(base) * GetThousMult());
}

namespace {
// The current top-level line unless it is a section: a section carries no
// coefficients of kinds of works of its own.
TRascenkaParent *RascRowsKindOwner(TRascenkaParent *line)
{
    return line && line->ClassType != tpRazdel ? line : nullptr;
}
} // namespace

// For a section row the owner becomes null, so its kinds print a name without a coefficient list
// and a bare percentage. The second level passes the nested line as it is.
QString TClassPrintRascRows::GetudVidRabot1Str() { return KindStr(CurKind1(), RascRowsKindOwner(CurLine())); }
QString TClassPrintRascRows::GetudVidRabot2Str() { return KindStr(CurKind2(), CurLineD()); }
QString TClassPrintRascRows::GetudVidRabot1Value() { return KindValue(CurKind1(), RascRowsKindOwner(CurLine())); }
QString TClassPrintRascRows::GetudVidRabot2Value() { return KindValue(CurKind2(), CurLineD()); }
QString TClassPrintRascRows::GetudVidRabot1Sum() { return KindSum(CurKind1()); }
QString TClassPrintRascRows::GetudVidRabot2Sum() { return KindSum(CurKind2()); }

QString TClassPrintRascRows::GetudVidRabot1IsEnable()
{
    const TProcentRasc *kind = CurKind1();
    return RascRowsStar(kind && kind->FIsEnable);
}

QString TClassPrintRascRows::GetudVidRabot2IsEnable()
{
    const TProcentRasc *kind = CurKind2();
    return RascRowsStar(kind && kind->FIsEnable);
}

QString TClassPrintRascRows::GetudConstructiv1Str() { return ElementStr(CurElement1()); }
QString TClassPrintRascRows::GetudConstructiv2Str() { return ElementStr(CurElement2()); }
QString TClassPrintRascRows::GetudConstructiv1Value() { return ElementValue(CurElement1()); }
QString TClassPrintRascRows::GetudConstructiv2Value() { return ElementValue(CurElement2()); }
// Unlike the kinds of works, a section is passed here unfiltered, because its own project part
// supplies the base for its elements.
QString TClassPrintRascRows::GetudConstructiv1Sum() { return ElementSum(CurElement1(), CurLine()); }
QString TClassPrintRascRows::GetudConstructiv2Sum() { return ElementSum(CurElement2(), CurLineD()); }

// --- Block captions.

QString TClassPrintRascRows::GetudVidRabot1Header()
{
    TRascenkaParent *line = CurLine();
    // With no stored total the caption comes from the base class and carries the line's
    // justification text, or an empty one when there is no line or no kinds.
    if (FProcItogStr.isEmpty())
        return TClassPrintFR::GetudVidRabotStr1(line && line->get_Proc() ? line->get_Proc()->Obosnov : QString());
    const TPrintDoc *o = FPrintOpt;
    // The "of which" ending is added only if a breakdown is due to follow. A section looks at its
    // own option; a line needs either the general option or the corrected-only option together
    // with a real change. With the general option off, the corrected-only option on and an
    // unchanged line, the total stands alone.
    bool mark = false;
    if (o && line) {
        if (LineIsRazdel(line))
            mark = o->IsPrintVidRabotRazdel;
        else
            mark = o->IsPrintVidRabotRasc || (o->IsPrintVidRabotRascCorrect && ProcChanged(line));
    }
    return mark ? FProcItogStr + InWhich() : FProcItogStr;
}

QString TClassPrintRascRows::GetudVidRabot2Header()
{
    TRascenkaParent *line = CurLineD();
    if (FProcItogStr.isEmpty())
        return TClassPrintFR::GetudVidRabotStr1(line && line->get_Proc() ? line->get_Proc()->Obosnov : QString());
    const TPrintDoc *o = FPrintOpt;
    // The section option is not consulted at this level. ProcChanged accepts a null line, so no
    // separate check is needed.
    const bool mark = o && (o->IsPrintVidRabotRasc || (o->IsPrintVidRabotRascCorrect && ProcChanged(line)));
    return mark ? FProcItogStr + InWhich() : FProcItogStr;
}

QString TClassPrintRascRows::GetudConstructiv1Header()
{
    if (FConsItogStr.isEmpty())
        return TClassPrintFR::GetudConstructivStr1();
    // Sections and ordinary lines are switched by different options, so one may show the breakdown
    // while the other prints just the total.
    const bool mark =
        FPrintOpt && (LineIsRazdel(CurLine()) ? FPrintOpt->IsPrintProjPartRazdel : FPrintOpt->IsPrintProjPartRasc);
    return mark ? FConsItogStr + InWhich() : FConsItogStr;
}

QString TClassPrintRascRows::GetudConstructiv2Header()
{
    if (FConsItogStr.isEmpty())
        return TClassPrintFR::GetudConstructivStr1();
    const bool mark = FPrintOpt && FPrintOpt->IsPrintProjPartRasc;
    return mark ? FConsItogStr + InWhich() : FConsItogStr;
}

QString TClassPrintRascRows::GetudVidRabotStr1(const QString &obosnov)
{
    if (FProcItogStr.isEmpty())
        return TClassPrintFR::GetudVidRabotStr1(obosnov);
    // The ending is added here whatever the options say, unlike in the two header getters and in
    // GetudConstructivStr1.
    return FProcItogStr + InWhich();
}

QString TClassPrintRascRows::GetudConstructivStr1(const QString &obosnov)
{
    if (FConsItogStr.isEmpty())
        return TClassPrintFR::GetudConstructivStr1(obosnov);
    return FPrintOpt && FPrintOpt->IsPrintProjPartRasc ? FConsItogStr + InWhich() : FConsItogStr;
}

QString TClassPrintRascRows::GetudVidRabotRascCorrect()
{
    // A section is turned into a null line first, so it never gets the correction mark even when
    // its kinds were changed.
    return RascRowsStar(ProcChanged(RascRowsKindOwner(CurLine())));
}

QString TClassPrintRascRows::GetudVidRabotDRascCorrect() { return RascRowsStar(ProcChanged(CurLineD())); }

QString TClassPrintRascRows::GetIsPrintVidRabotRascCorrect()
{
    return RascRowsStar(FPrintOpt && FPrintOpt->IsPrintVidRabotRascCorrect);
}

QString TClassPrintRascRows::GetIsPrintVidRabotRascExcept()
{
    return RascRowsStar(FPrintOpt && FPrintOpt->IsPrintVidRabotRascExcept);
}

// --- The whole document.

QString TClassPrintRascRows::GetItogoSum()
{
    auto *smeta = dynamic_cast<TSmetaDocumentBase *>(FSmDoc);
    // A document of the wrong type or without lines gives an empty cell, not a formatted zero as
    // in the section total.
    if (!smeta || !smeta->Rasc || GetPrintSmetZero())
        return QString();
    double sum = smeta->Rasc->FSummaBezNds;
    // The same switch to thousands as in GetudRascenkiRazdelSum; the two must stay alike or the
    // section totals and the document total would be in different units.
    if (FPrintOpt && FPrintOpt->RoundDig != 0)
        sum /= 1000;
    return FormatFloat(GetfmtPrn(), sum);
}

QString TClassPrintRascRows::GetDopZatratName()
{
    const TDopZatrati *line = CurDopZatrat();
    if (!line)
        return QString();
    // Under a contract price the row with KindDZ equal to 1 gets a fixed caption in place of its
    // own name; other rows keep the name stored for the report language.
    if (line->KindDZ == 1 && FPrintOpt && FPrintOpt->IsDogovorPrice)
        return Lang2("Всего по договорной цене", "Всього за договірною ціною");
    return line->Name[LangIndex()];
}

// In this group of flags absent print options count as switched off, so the report leaves those
// blocks out.
bool TClassPrintRascRows::GetIsPrintVidRabotSmeta() { return FPrintOpt && FPrintOpt->IsPrintVidRabotSmeta; }
bool TClassPrintRascRows::GetIsPrintVidRabotRasc() { return FPrintOpt && FPrintOpt->IsPrintVidRabotRasc; }
bool TClassPrintRascRows::GetIsPrintVidRabotRazdel() { return FPrintOpt && FPrintOpt->IsPrintVidRabotRazdel; }
bool TClassPrintRascRows::GetIsPrintProjPartRasc() { return FPrintOpt && FPrintOpt->IsPrintProjPartRasc; }
bool TClassPrintRascRows::GetIsPrintProjPartRazdel() { return FPrintOpt && FPrintOpt->IsPrintProjPartRazdel; }
bool TClassPrintRascRows::GetIsPrintProjPartSmeta() { return FPrintOpt && FPrintOpt->IsPrintProjPartSmeta; }
