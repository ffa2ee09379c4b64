// The project's totals: the recalculation of its estimates, the variables
// of the contract price and the sum queries of the printed forms, the
// exports and the contract-price documents.

#include "UClassSmeta.h"
#include "UProjectDogovorCena.h"
#include "UDocumentKeys.h"

#include "Calculator.h"
#include "Translation.h"
#include "UClassDogovorCena.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficientDC.h"
#include "UClassNalog.h"
#include "UClassPayPF.h"
#include "UClassProcent.h"
#include "UClassSmetaDocumentBase.h"
#include "Util.h"

#include <algorithm>

namespace {

// Names under which the sums are handed to the formula interpreter; the formulas find them by this
// exact text. Per-kind sums take the same name with a suffix from dzNameSuf added.
const QString Summa2PVar = QStringLiteral("СУММА_2П");
const QString Summ3PVar = QStringLiteral("СУММ_3П");
const QString SummaSMRVar = QStringLiteral("СУММА_СМР");
const QString SummaExpertVar = QStringLiteral("СУММА_ЭКСПЕРТ");
const QString SummaObsledVar = QStringLiteral("СУММА_ОБСЛЕД");
const QString ProjectTypeVar = QStringLiteral("ПРОЕКТ_ТИП");
const QString Summa2PFreeVar = QStringLiteral("СУММА_2П_НЕБЛАГНДС");
const QString SummaExpertFreeVar = QStringLiteral("СУММА_ЭКСПЕРТ_НЕБЛАГНДС");
const QString SummaObsledDopFreeVar = QStringLiteral("СУММА_ОБСЛЕД_ДОП_НЕБЛАГНДС");
// Name of the tax entry that, while active, keeps the line for the VAT-exempt amount out of the
// project's additional costs even when there is an exempt sum.
const QString NalogNotDefined = QStringLiteral("Не определена");

// The payroll contributions published for labour estimates.
const std::pair<const QString *, QString> PayPF3pVars[3] = {
    {&PayPFGuidSingle, QStringLiteral("К_ТД_ЕВ")},
    {&PayPFGuidSingleCivil, QStringLiteral("К_ГПД_ЕВ")},
    {&PayPFGuidSingleOnDisability, QStringLiteral("К_ВН_ЕВ")},
};

// An amount taken back to its value before the estimate's contract-price
// coefficient.
double WithoutKoeffDC(const TSmetaDocument &smeta, double amount)
{
    // A coefficient of 0 leaves the amount as it is, which avoids the division. With k = 1.1 an
    // amount of 110 comes back as 100.
    const double k = smeta.GetKoeffDCList()->GetCalcByVidZatrat();
    return k != 0 ? amount / k : amount;
}

// The part exempt from VAT of an estimate marked so; 0 otherwise.
double ExemptOf(const TSmetaDocument &smeta) { return smeta.IsNotNDSObject ? smeta.FSummaNeoblagNDS : 0; }

// The sum or the exempt part.
double AmountOf(const TSmetaDocument &smeta, bool exemptPart)
{
    // The IsNotNDSObject mark is not looked at here, unlike in ExemptOf: the exempt field is taken
    // as the estimate's last calculation left it.
    return exemptPart ? smeta.FSummaNeoblagNDS : smeta.FSummaBezNds;
}

// The labour estimates of a calculation type (-1: all).
bool CalcTypeFits(const TSmetaDocument &smeta, int calcType)
{
    return calcType == -1 || smeta.GetTypeCalc3P() == calcType;
}

// A showCost of -1 lets both states of the flag through; 0 and 1 are compared with the flag taken
// as an int.
bool ShowCostFits(const TSmetaDocument &smeta, int showCost)
{
    return showCost == -1 || int(smeta.GetIsPokazStoimost()) == showCost;
}

} // namespace

// An empty selection means no restriction, so every estimate passes. Membership goes by pointer,
// so the list must hold the project's own objects and not copies.
bool TCollSmetaDocument::InSelection(const TSmetaDocument *smeta) const
{
    return FOnSmtList.empty() || std::find(FOnSmtList.begin(), FOnSmtList.end(), smeta) != FOnSmtList.end();
}

// Publishes the contribution rates as fractions: a table value of 22 becomes 0.22. A rate whose
// guid is not in the table is not added at all, rather than added as 0.
void TCollSmetaDocument::GetParametrsFor3pZP(Parametr &prm) const
{
    const TCollPayPF *table = GetPayPF();
    for (const auto &[guid, name] : PayPF3pVars) {
        const int index = table->GetIndexByGuid(*guid);
        if (index >= 0)
            prm.add(name, false, table->GetItem(index)->Value / 100);
    }
}

// Recalculates the chosen estimates, gathers their sums into the project's fields, then runs one
// list of additional costs over them to get the total and the VAT. With smDoc the list and the
// starting total are that estimate's, otherwise the project's. The selection set here stays in
// FOnSmtList after the return, and the sum queries below depend on it. The returned string is
// always empty.
QString TCollSmetaDocument::CalcDocument(TSmetaDocument *smDoc, const std::vector<TSmetaDocument *> *onList,
                                         bool flPrintDoc)
{
    const uint8_t d = FDigCount;
    auto R = [d](double x) { return RoundF(d, x); };
    SetDigCount(d);
    SetUnitCalc(FUnitCalc);

    double s2P = 0, s3P = 0, sSMR = 0, sExp = 0, sObs = 0;
    std::array<double, VidZatratCount> s2PKind{};
    // The totals are built up by addition in the loop, so they must start from zero on each run;
    // otherwise a second calculation would add to the first.
    FSummaBezNDS = FSummaBezNDSWthKoeffDC = FSummaAll = FSummaNeoblagNDS = 0;
    FSums.fill(0);

    Parametr prm;
    GetParametrsFor3pZP(prm);
    Proc->Clear();
    // The list may be the project's own selection.
    std::vector<TSmetaDocument *> selection = onList ? *onList : std::vector<TSmetaDocument *>();
    FOnSmtList = std::move(selection);
    // Printing takes precedence and gives "2"; a whole-project run without printing gives "1". For
    // a single estimate without printing the variable is not set here.
    if (flPrintDoc)
        prm.addStr(SummaBezNdsWithDopzatVar, QStringLiteral("2"));
    else if (!smDoc)
        prm.addStr(SummaBezNdsWithDopzatVar, QStringLiteral("1"));

    double smDocSum = 0;
    for (const auto &item : FItem) {
        TSmetaDocument &smeta = *item;
        // A non-empty selection decides alone and smDoc is then not consulted; smDoc narrows the
        // run to one estimate only when the selection is empty. If smDoc is outside a non-empty
        // selection it is not recalculated and smDocSum stays 0.
        const bool chosen = FOnSmtList.empty() ? (!smDoc || &smeta == smDoc) : InSelection(&smeta);
        if (!chosen)
            continue;
        smeta.LangPrn = LangPrn;
        smeta.CalcDocument(prm);
        // Taken before the check below, so an estimate left out of the project's totals still has
        // its own sum as the starting total.
        if (&smeta == smDoc)
            smDocSum = smeta.FSummaBezNds;
        // Such an estimate has been recalculated by now, but adds nothing to the project's sums,
        // the exempt amount or the percentages.
        if (smeta.GetIncludeIn1P() <= 0)
            continue;
        for (int k = 0; k < VidZatratCount; ++k) {
            const double sum = smeta.GetSums(TVidZatrat(k));
            // The running sum is rounded after each addition, not once at the end. Moving the
            // rounding out of the loop can change the last digit of the totals.
            FSums[size_t(k)] = R(sum + FSums[size_t(k)]);
            if (smeta.TypeSmeta == tdBase)
                s2PKind[size_t(k)] = R(sum + s2PKind[size_t(k)]);
        }
        // Expertise goes into two sums: with works of 100 and an expertise of 40, sSMR is 140 and
        // sExp is 40, while the project's total below takes each once and is 140. Kinds without a
        // case, such as tdAuto and tdASUTP, still enter the total below.
        switch (smeta.TypeSmeta) {
        case tdBase: s2P = R(smeta.FSummaBezNds + s2P); break;
        case tdManual: s3P = R(smeta.FSummaBezNds + s3P); break;
        case tdSMR: sSMR = R(smeta.FSummaBezNds + sSMR); break;
        case tdExpertiza:
            sSMR = R(smeta.FSummaBezNds + sSMR);
            sExp = R(smeta.FSummaBezNds + sExp);
            break;
        case tdObserve: sObs = R(smeta.FSummaBezNds + sObs); break;
        default: break;
        }
        FSummaBezNDS = R(smeta.FSummaBezNds + FSummaBezNDS);
        FSummaBezNDSWthKoeffDC = R(smeta.GetSummaBezNDSWithKoeffDC() + FSummaBezNDSWthKoeffDC);
        if (smeta.IsNotNDSObject)
            FSummaNeoblagNDS = R(smeta.FSummaNeoblagNDS + FSummaNeoblagNDS);
        if (smeta.StateDoc != 1 && smeta.GetIsCalculate()) {
            // For a base estimate the part of the sum not covered by FSumZP is registered
            // separately: a sum of 120 with an FSumZP of 100 gives 20. A zero difference adds no
            // entry.
            if (smeta.TypeSmeta == tdBase)
                if (const double rest = smeta.FSummaBezNds - smeta.FSumZP; rest != 0)
                    Proc->AddVidElse(rest);
            Proc->AddColl(*smeta.Proc, smeta.FSummaBezNds);
        }
    }

    // The same variable table went through every estimate's calculation, so it is emptied before
    // the project's figures go in. The zeros come first and the real figures after them; in the
    // reverse order the zeros would be the last values written.
    prm.Clear();
    InitDopzatratiNull(prm);
    DopZat->IniVariablesZero(prm);
    // The percentages are worked out against the project's sum, so a sum of zero or less skips the
    // step.
    if (FSummaBezNDS > 0)
        Proc->CalcItemsProc(StadSmeta, true, FSummaBezNDS);

    prm.add(dzExclusVatVar, false, FSummaNeoblagNDS);
    // This variable is both input and output: it enters as the sum before additional costs, and
    // after the list has run it is read back as the full total.
    prm.add(dzTotalVar, false, smDoc ? smDocSum : FSummaBezNDS);
    for (int k = 0; k < VidZatratCount; ++k)
        prm.add(dzTotalVar + dzNameSuf[k], false, FSums[size_t(k)]);
    prm.add(Summa2PVar, false, s2P);
    for (int k = 0; k < VidZatratCount; ++k)
        prm.add(Summa2PVar + dzNameSuf[k], false, s2PKind[size_t(k)]);
    prm.add(Summ3PVar, false, s3P);
    prm.add(SummaSMRVar, false, sSMR);
    prm.add(SummaExpertVar, false, sExp);
    prm.add(SummaObsledVar, false, sObs);

    // The line is added to or removed from the project's own list, even when the list run below is
    // that of smDoc.
    if (FSummaNeoblagNDS == 0 || Nalogs->CheckActiveName(NalogNotDefined))
        Dopzat_NeoblagNDS_Del(*DopZat);
    else
        Dopzat_NeoblagNDS_Add(*DopZat);

    // An estimate may have no list of additional costs. Nothing is run then, and the total read
    // back below is the sum put in above.
    if (TCollDopZatrati *list = smDoc ? smDoc->get_DopZat() : DopZat.get())
        list->Calc(prm, smDoc != nullptr, d);

    prm.get(dzTotalVar, FSummaAll);
    double vat = 0;
    prm.get(dzVatVar, vat);
    FSummaNDS = R(vat);
    // After a run for one estimate the project's FSummaAll and FSummaNDS hold that estimate's
    // figures as well. A caller who needs the project's total must run the calculation again
    // without smDoc.
    if (smDoc) {
        smDoc->FSummaAll = FSummaAll;
        smDoc->FSummaNDS = FSummaNDS;
    }
    return QString();
}

// Recalculates first, then fills the contract-price variables: from the sum queries for a whole
// project, or straight from the fields of the one estimate. The recalculation has to come first,
// because both branches read what it leaves in the estimates. A smeta that is null or not a
// TSmetaDocument leads to the whole-project branch.
void TCollSmetaDocument::GetParametrsForDC(Parametr &prm, IDogovorCenaSmeta *smeta, bool print)
{
    TSmetaDocument *smDoc = dynamic_cast<TSmetaDocument *>(smeta);
    // CalcDocument replaces the project's selection with the list it is given, and a null list
    // would empty it. Passing the current selection keeps it in force for the queries that follow.
    const std::vector<TSmetaDocument *> selection = FOnSmtList;
    CalcDocument(smDoc, &selection, print);

    TDogovorCenaVars v;
    double nExp = 0, nObsD = 0;
    auto S2 = [this](TVidZatratSet kinds, bool exemptOnly, TTypeDocSet typedocs) {
        return GetSumBezNDS2pByVidzatrat(kinds, exemptOnly, typedocs);
    };
    if (!smDoc) {
        // Design sums join the base estimates with the tdASUTP ones. The two survey sums below use
        // base estimates alone and add the survey additional costs, taken without the
        // contract-price coefficient.
        v.Sum2P[vzProj] = S2(vzProektGroup, false, {tdBase, tdASUTP});
        v.Sum2P[vzIzisk] = S2(vzIziskOnlyGroup, false, {tdBase}) + getSummaIziskDopzatrati(vzIziskOnlyGroup);
        v.Sum2P[vzEngGeo] = S2(vzGeodezGroup, false, {tdBase}) + getSummaIziskDopzatrati(vzGeodezGroup);
        v.Sum2PDop[vzProj] = GetSummaDopzatratiSmetaKind(vzProektGroup, tdBase, false) +
                             GetSummaDopzatratiSmetaKind(vzProektGroup, tdASUTP, false);
        v.Sum2PDop[vzIzisk] = GetSummaDopzatratiSmetaKind(vzIziskOnlyGroup, tdBase, false);
        v.Sum2PDop[vzEngGeo] = GetSummaDopzatratiSmetaKind(vzGeodezGroup, tdBase, false);
        // Calculation types 0 and 2 go into one common sum, while types 1 and 3 are spread over
        // the kinds of costs in the loop below. The single-estimate branch splits the types the
        // same way.
        v.Summ3P = GetSum3p(0, false) + GetSum3p(2, false);
        for (int k = 0; k < VidZatratCount; ++k) {
            // A set of one kind, so that each labour estimate lands in the slot of its own kind.
            const TVidZatratSet kind{TVidZatrat(k)};
            v.Sum3P[size_t(k)] = GetSumZP3pByVidzatrat(kind, 1, false) + GetSumZP3pByVidzatrat(kind, 3, false);
            v.Sum3PDop[size_t(k)] =
                GetSummaDopzatrati3PSmetaKind(kind, 1, false) + GetSummaDopzatrati3PSmetaKind(kind, 3, false);
            v.Sum3PFree[size_t(k)] = GetSumZP3pByVidzatrat(kind, 1, true) + GetSumZP3pByVidzatrat(kind, 3, true);
        }
        v.SummaSMR = GetSumSMR(false);
        v.SummaExpert = GetSumExpertiza(false);
        v.SummaAvto = GetSumAuto(false);
        // Observation estimates are split by the show-cost flag: those with 0 give their whole
        // sum, those with 1 give FSumZP here and their additional costs in a variable of their
        // own.
        v.SummaObsled = GetSumObserve(false, 0);
        v.SummaObsledZP = GetSumZPObserve(false, 1);
        v.SummaObsledDop = GetSummaDopzatratiObserve(1, false);
        v.FreeObsled = GetSumObserve(true, 0);
        v.FreeObsledZP = GetSumZPObserve(true, 1);
        nObsD = GetSummaDopzatratiObserve(1, true);
        // Two meanings of exempt meet here: S2 sums the amounts of estimates marked exempt, while
        // GetSumASUTP(true) sums the exempt part of each estimate, whatever its mark.
        v.Sum2PFree[vzProj] = S2(vzProektGroup, true, {tdBase}) + GetSumASUTP(true);
        v.Sum2PFree[vzIzisk] = S2(vzIziskOnlyGroup, true, {tdBase});
        v.Sum2PFree[vzEngGeo] = S2(vzGeodezGroup, true, {tdBase});
        v.Free3P = GetSum3p(0, true);
        v.FreeSMR = GetSumSMR(true);
        nExp = GetSumExpertiza(true);
        v.FreeAvto = GetSumAuto(true);
    } else {
        const double sum = smDoc->FSummaBezNds;
        const double exempt = ExemptOf(*smDoc);
        switch (smDoc->TypeSmeta) {
        case tdBase: {
            static const TVidZatrat byKind[3] = {vzProj, vzIzisk, vzEngGeo};
            // The kind is an index into byKind, so it is checked first; an estimate of another
            // kind publishes no sum here.
            const int kind = smDoc->GetSmetaKind();
            if (kind >= 0 && kind < 3) {
                v.Sum2P[byKind[kind]] = sum;
                // A marked base estimate counts as exempt with its whole sum, not with
                // FSummaNeoblagNDS as the kinds using exempt below do.
                v.Sum2PFree[byKind[kind]] = smDoc->IsNotNDSObject ? sum : 0;
            }
            break;
        }
        case tdASUTP:
            // This kind enters with FSumZP instead of the full sum, and its exempt value follows
            // the same base.
            v.Sum2P[vzProj] = smDoc->FSumZP;
            v.Sum2PFree[vzProj] = smDoc->IsNotNDSObject ? smDoc->FSumZP : 0;
            break;
        case tdManual: {
            const int type = smDoc->GetTypeCalc3P();
            if (type == 0 || type == 2) {
                v.Summ3P = sum;
                v.Free3P = exempt;
            } else if (type == 1 || type == 3) {
                const TVidZatrat kind = smDoc->GetVidzatratKind();
                // A kind past the end of the array is booked under index 0, which keeps the write
                // inside the array.
                v.Sum3P[kind < VidZatratCount ? kind : 0] = sum;
                v.Sum3PFree[kind < VidZatratCount ? kind : 0] = exempt;
            }
            break;
        }
        case tdSMR:
            v.SummaSMR = sum;
            v.FreeSMR = exempt;
            break;
        case tdExpertiza:
            v.SummaExpert = sum;
            nExp = exempt;
            break;
        case tdAuto:
            v.SummaAvto = sum;
            v.FreeAvto = exempt;
            break;
        case tdObserve:
            v.SummaObsled = sum;
            v.FreeObsled = exempt;
            break;
        default: break;
        }
    }
    v.ProjectType = TDogovorCenaVars::ProjectTypeOf(FTypeSmeta);
    v.ExclusVat = FSummaNeoblagNDS;
    v.Publish(prm);
    // The whole-project form-2-П sums are published as 0: the contract price
    // reads their per-kind forms.
    prm.add(Summa2PVar, false, 0);
    prm.add(Summa2PFreeVar, false, 0);
    // This value and the next one are kept in locals rather than in v, and added after Publish so
    // that they are the last values written under their names.
    prm.add(SummaExpertFreeVar, false, nExp);
    prm.add(SummaObsledDopFreeVar, false, nObsD);
}

// Sets the selection for the length of one contract-price calculation. The calculation reaches it
// through the project, since the list itself is not passed on.
double TCollSmetaDocument::CalculateDogovorCena(const std::vector<TSmetaDocument *> *onList, Parametr *prm,
                                                TSmetaDocument *smDoc, bool bKoeff, bool flPrintDoc)
{
    FOnSmtList = onList ? *onList : std::vector<TSmetaDocument *>();
    // The destructor empties the selection on return and also when the calculation throws. Without
    // it later sum queries would go on counting only the estimates of this call.
    struct TDropSelection {
        std::vector<TSmetaDocument *> &list;
        ~TDropSelection() { list.clear(); }
    } drop{FOnSmtList};
    return CalcProjectDogovorCena(*this, prm, flPrintDoc, bKoeff, smDoc);
}

double CalcDogovorCenaByRule(TCollSmetaDocument &project, const std::vector<TSmetaDocument *> *onList, Parametr *prm,
                             TSmetaDocument *smDoc, bool flPrintDoc)
{
    // The coefficient flag is on for the whole project and off for a single estimate.
    return project.CalculateDogovorCena(onList, prm, smDoc, smDoc == nullptr, flPrintDoc);
}

// Adapter for callers that know estimates only through the interface. The two flags stand in the
// opposite order to the other overload (print, then bKoeff), and the compiler will not notice a
// swap.
double TCollSmetaDocument::CalculateDogovorCena(const std::vector<IDogovorCenaSmeta *> *onList, Parametr *prm,
                                                bool print, bool bKoeff, IDogovorCenaSmeta *smeta)
{
    std::vector<TSmetaDocument *> list;
    if (onList)
        for (IDogovorCenaSmeta *item : *onList)
            if (auto *smetaDoc = dynamic_cast<TSmetaDocument *>(item))
                list.push_back(smetaDoc);
    // A null list stays null. Entries of another type have been dropped above, and a list left
    // empty by that counts as no selection.
    return CalculateDogovorCena(onList ? &list : nullptr, prm, dynamic_cast<TSmetaDocument *>(smeta), bKoeff, print);
}

// Hands over the totals as the last CalcDocument left them and recalculates nothing, so that call
// must have been made before.
void TCollSmetaDocument::GetParamsFromDoc(Parametr &prm)
{
    prm.add(dzExclusVatVar, false, FSummaNeoblagNDS);
    prm.add(dzTotalVar, false, FSummaBezNDS);
    for (int k = 0; k < VidZatratCount; ++k)
        prm.add(dzTotalVar + dzNameSuf[k], false, FSums[size_t(k)]);
}

// Runs one list of additional costs alone: in mode 1 on the project's totals, in other modes on
// the current estimate's figures together with the contribution rates. A missing project or
// estimate leaves its variables at their initial values. The variable table is local, so what
// outlasts the call is what Calc leaves in the list.
void CalcDopZatrati(int FMode, TCollSmetaDocument *FCurProj, TSmetaDocument *FCurSmt, TCollDopZatrati *FCollDopZat)
{
    if (!FCollDopZat)
        return;
    Parametr prm;
    InitDopzatratiNull(prm);
    if (FMode == 1) {
        if (FCurProj)
            FCurProj->GetParamsFromDoc(prm);
    } else {
        // The labour figure must be set as the line's default before Calc runs below, or the line
        // would be calculated with its earlier value. If the list has no such line, nothing is
        // set.
        if (FCurSmt && FCurSmt->TypeSmeta == tdObserve)
            if (TDopZatrati *line = FCollDopZat->GetItem(FCollDopZat->GetIndexByNameVar(QStringLiteral("ПБ_ТРУД"))))
                line->SetDefVal(FCurSmt->GetTrud());
        if (FCurProj)
            FCurProj->GetParametrsFor3pZP(prm);
        if (FCurSmt)
            FCurSmt->GetParamsFromDoc(prm);
    }
    // The digit count is fixed at 2 here, whereas the project's calculation passes its own
    // FDigCount.
    FCollDopZat->Calc(prm, false, 2);
}

// ---------------------------------------------------------------------------
// Sum queries

template <class Counts, class Amount>
double TCollSmetaDocument::SumOf(Counts counts, Amount amount) const
{
    // One pass over all the estimates: the first callable picks, the second gives the amount. The
    // selection is not applied here, so each query that needs it must test InSelection itself. The
    // sum is not rounded.
    double sum = 0;
    for (const auto &s : FItem)
        if (counts(*s))
            sum += amount(*s);
    return sum;
}

namespace {

// The amounts summed: the sum, or the exempt part.
auto Amount(bool exemptPart)
{
    // The flag is captured by value because the returned lambda outlives this call.
    return [exemptPart](TSmetaDocument &s) { return AmountOf(s, exemptPart); };
}

// Every estimate, or with exemptOnly those marked not subject to VAT.
bool ExemptFits(const TSmetaDocument &s, bool exemptOnly) { return !exemptOnly || s.IsNotNDSObject; }

} // namespace

// Goes over the whole project, whatever the selection. The empty set passed on means that no
// document kind is excluded.
double TCollSmetaDocument::GetSum2pByVidzatrat(TVidZatratSet kinds, int typedoc, bool exemptOnly)
{
    return SumOf([&](const TSmetaDocument &s) { return s.TypeSmeta == typedoc && ExemptFits(s, exemptOnly); },
                 [&](TSmetaDocument &s) { return s.getSumSmetaKind(kinds, TTypeDocSet()); });
}

double TCollSmetaDocument::GetSumBezNDS2pByVidzatrat(TVidZatratSet kinds, bool exemptOnly, TTypeDocSet typedocs)
{
    return SumOf(
        [&](const TSmetaDocument &s) {
            return typedocs.Contains(s.TypeSmeta) && InSelection(&s) && ExemptFits(s, exemptOnly);
        },
        [&](TSmetaDocument &s) { return s.getSumBezNdsSmetaKind(kinds); });
}

// exemptPart changes which amount is summed, not which estimates count. In the queries with
// exemptOnly it is the reverse: estimates without the mark drop out and the amount stays the same.
double TCollSmetaDocument::GetSum3p(int calcType, bool exemptPart)
{
    return SumOf(
        [&](const TSmetaDocument &s) {
            return s.TypeSmeta == tdManual && InSelection(&s) && CalcTypeFits(s, calcType);
        },
        Amount(exemptPart));
}

// The labour estimates of the selection, of a kind of costs in the set and
// of the calculation type.
bool TCollSmetaDocument::Labour3pFits(const TSmetaDocument &s, TVidZatratSet kinds, int calcType) const
{
    return s.TypeSmeta == tdManual && InSelection(&s) && kinds.Contains(s.GetVidzatratKind()) &&
           CalcTypeFits(s, calcType);
}

double TCollSmetaDocument::GetSum3pByVidzatrat(TVidZatratSet kinds, int calcType, bool exemptPart)
{
    return SumOf([&](const TSmetaDocument &s) { return Labour3pFits(s, kinds, calcType); }, Amount(exemptPart));
}

double TCollSmetaDocument::GetSumZP3pByVidzatrat(TVidZatratSet kinds, int calcType, bool exemptOnly)
{
    return SumOf(
        [&](const TSmetaDocument &s) { return Labour3pFits(s, kinds, calcType) && ExemptFits(s, exemptOnly); },
        [&](TSmetaDocument &s) { return s.getSumBezNdsSmetaKind(kinds); });
}

double TCollSmetaDocument::GetSummaDopzatrati3PSmetaKind(TVidZatratSet kinds, int calcType, bool exemptOnly)
{
    return SumOf(
        [&](const TSmetaDocument &s) { return Labour3pFits(s, kinds, calcType) && ExemptFits(s, exemptOnly); },
        [&](TSmetaDocument &s) { return s.GetSummaDopzatrati(kinds); });
}

// Does not look at the selection, unlike the labour queries above.
double TCollSmetaDocument::GetSumZp3p(int calcType, bool exemptOnly)
{
    return SumOf(
        [&](const TSmetaDocument &s) {
            return s.TypeSmeta == tdManual && CalcTypeFits(s, calcType) && ExemptFits(s, exemptOnly);
        },
        [](TSmetaDocument &s) { return s.getSumZPForDbnDstu(); });
}

// Common base of the queries by document kind. With includedOnly, estimates whose GetIncludeIn1P
// is 0 are left out.
double TCollSmetaDocument::GetSumOfKind(int typedoc, bool exemptPart, bool includedOnly)
{
    return SumOf(
        [&](TSmetaDocument &s) {
            return s.TypeSmeta == typedoc && InSelection(&s) && (!includedOnly || s.GetIncludeIn1P() != 0);
        },
        Amount(exemptPart));
}

double TCollSmetaDocument::GetSumOfKindByVidzatrat(int typedoc, TVidZatratSet kinds)
{
    return SumOf(
        [&](const TSmetaDocument &s) {
            return s.TypeSmeta == typedoc && InSelection(&s) && kinds.Contains(s.GetVidzatratKind());
        },
        [](TSmetaDocument &s) { return s.FSummaBezNds; });
}

double TCollSmetaDocument::GetSumSMR(bool exemptPart) { return GetSumOfKind(tdSMR, exemptPart, false); }
double TCollSmetaDocument::GetSumSMRByVidzatrat(TVidZatratSet kinds) { return GetSumOfKindByVidzatrat(tdSMR, kinds); }
double TCollSmetaDocument::GetSumASUTP(bool exemptPart) { return GetSumOfKind(tdASUTP, exemptPart, false); }
// Expertise and audit estimates count only when included in the summary; works and tdASUTP
// estimates count regardless.
double TCollSmetaDocument::GetSumExpertiza(bool exemptPart) { return GetSumOfKind(tdExpertiza, exemptPart, true); }
double TCollSmetaDocument::GetSumExpertizaByVidzatrat(TVidZatratSet kinds)
{
    return GetSumOfKindByVidzatrat(tdExpertiza, kinds);
}
double TCollSmetaDocument::GetSumAuto(bool exemptPart) { return GetSumOfKind(tdAuto, exemptPart, true); }

bool TCollSmetaDocument::ObserveFits(const TSmetaDocument &s, int showCost) const
{
    return s.TypeSmeta == tdObserve && InSelection(&s) && ShowCostFits(s, showCost);
}

double TCollSmetaDocument::GetSumObserve(bool exemptPart, int showCost)
{
    return SumOf([&](const TSmetaDocument &s) { return ObserveFits(s, showCost); }, Amount(exemptPart));
}

double TCollSmetaDocument::GetSumZPObserve(bool exemptPart, int showCost)
{
    return SumOf([&](const TSmetaDocument &s) { return ObserveFits(s, showCost); },
                 [&](TSmetaDocument &s) { return exemptPart ? s.FSummaNeoblagNDS : s.FSumZP; });
}

double TCollSmetaDocument::GetSummaDopzatratiObserve(int showCost, bool exemptOnly)
{
    // The additional costs are asked for the design group in every case, without regard to the
    // estimate's own kind of costs.
    return SumOf([&](const TSmetaDocument &s) { return ObserveFits(s, showCost) && ExemptFits(s, exemptOnly); },
                 [](TSmetaDocument &s) { return s.GetSummaDopzatrati(vzProektGroup); });
}

// The last parameter is unnamed and has no effect. The survey additional costs are brought back to
// their value before the contract-price coefficient and then added to the sum for the kinds.
double TCollSmetaDocument::GetSumZP2pByVidzatrat(TVidZatratSet kinds, int typedoc, bool)
{
    return SumOf([&](const TSmetaDocument &s) { return s.TypeSmeta == typedoc && InSelection(&s); },
                 [&](TSmetaDocument &s) {
                     return s.getSumBezNdsSmetaKind(kinds) + WithoutKoeffDC(s, s.getSummaIziskDopzatrati(kinds));
                 });
}

double TCollSmetaDocument::GetSummaDopzatratiSmetaKind(TVidZatratSet kinds, int typedoc, bool exemptOnly)
{
    return SumOf(
        [&](const TSmetaDocument &s) {
            return s.TypeSmeta == typedoc && InSelection(&s) && ExemptFits(s, exemptOnly);
        },
        [&](TSmetaDocument &s) { return s.GetSummaDopzatrati(kinds); });
}

// Takes the estimate's additional costs as a whole, without a split by kinds, and ignores the
// selection, unlike GetSummaDopzatratiSmetaKind.
double TCollSmetaDocument::GetSummaDopzatratiSmeta(int typedoc, bool exemptOnly)
{
    return SumOf([&](const TSmetaDocument &s) { return s.TypeSmeta == typedoc && ExemptFits(s, exemptOnly); },
                 [](TSmetaDocument &s) { return s.GetSummaDopzatratiSmeta(); });
}

double TCollSmetaDocument::getSummaIziskDopzatrati(TVidZatratSet kinds)
{
    return SumOf([&](const TSmetaDocument &s) { return s.TypeSmeta == tdBase && InSelection(&s); },
                 [&](TSmetaDocument &s) { return WithoutKoeffDC(s, s.getSummaIziskDopzatrati(kinds)); });
}

namespace {

// The survey kinds of the estimates by price collections that count for a
// group of kinds of costs; none for the empty kind, an error for a set that
// fits no group.
TSmetaKindPair SmetaKindsOf(TVidZatratSet kinds, TVidZatratSet designGroup)
{
    TSmetaKindPair pair;
    // The empty kind is accepted with whatever pair results, so it does not end in the error
    // below.
    if (SmetaKindsOfSet(kinds, designGroup, pair) || kinds == vzEmpty)
        return pair;
    throw ESmetaDocument(Tr(QStringLiteral("Ошибка при выборе типа сметы!")));
}

bool SmetaKindFits(const TSmetaDocument &s, TSmetaKindPair k) { return k.Holds(s.GetSmetaKind()); }

} // namespace

double TCollSmetaDocument::getSumSmetaKind(TVidZatratSet kinds, TTypeDocSet excluded)
{
    // The kinds are checked before the loop, so an unsuitable set throws even for a project
    // without estimates.
    const TSmetaKindPair k = SmetaKindsOf(kinds, vzProektGroup | vzInspOnlyGroup);
    double sum = 0;
    for (const auto &s : FItem) {
        if (excluded.Contains(s->TypeSmeta) || s->GetIncludeIn1P() == 0 || !InSelection(s.get()))
            continue;
        bool counts = false;
        // Each document kind has its own test: base estimates go by survey kind, labour,
        // observation and tdASUTP ones by their kind of costs. Works count only under vzProj, and
        // expertise and audit only under vzNone, so a query for design costs leaves those two out.
        switch (s->TypeSmeta) {
        case tdBase: counts = SmetaKindFits(*s, k); break;
        case tdManual:
        case tdObserve:
        case tdASUTP: counts = kinds.Contains(s->GetVidzatratKind()); break;
        case tdSMR: counts = kinds.Contains(vzProj); break;
        case tdExpertiza:
        case tdAuto: counts = kinds.Contains(vzNone); break;
        default: break;
        }
        if (counts)
            sum = RoundF(FDigCount, sum + s->get_SummaBezNds());
    }
    return sum;
}

// Differs from getSumSmetaKind in what it counts: neither the selection nor the inclusion in the
// summary is tested, works and expertise go by their own kind of costs, and audit estimates are
// not counted.
double TCollSmetaDocument::getSumBezNdsSmetaKind(TVidZatratSet kinds)
{
    const TSmetaKindPair k = SmetaKindsOf(kinds, vzProektGroup);
    double sum = 0;
    for (const auto &s : FItem) {
        bool counts = false;
        switch (s->TypeSmeta) {
        case tdBase: counts = SmetaKindFits(*s, k); break;
        case tdManual:
        case tdObserve:
        case tdASUTP:
        case tdSMR:
        case tdExpertiza: counts = kinds.Contains(s->GetVidzatratKind()); break;
        default: break;
        }
        if (counts)
            sum = RoundF(FDigCount, sum + s->get_SummaBezNds());
    }
    return sum;
}

// Like the two checks below, this looks at the whole project and not at the selection; an empty
// project gives false.
bool TCollSmetaDocument::ExistSmeta2P() const
{
    return FItem.FindIndex([](const TSmetaDocument &s) { return s.TypeSmeta == tdBase || s.TypeSmeta == tdASUTP; }) >=
           0;
}

bool TCollSmetaDocument::ExistSmeta3P_ZP() const
{
    return FItem.FindIndex([](const TSmetaDocument &s) {
               // Types 0 and 2 are the ones that GetParametrsForDC gathers into the common labour
               // sum; types 1 and 3, tested in the next method, are those it publishes by kind of
               // costs.
               return s.TypeSmeta == tdManual && (s.GetTypeCalc3P() == 0 || s.GetTypeCalc3P() == 2);
           }) >= 0;
}

bool TCollSmetaDocument::ExistSmeta3P_OsnPokaz() const
{
    return FItem.FindIndex([](const TSmetaDocument &s) {
               return s.TypeSmeta == tdManual && (s.GetTypeCalc3P() == 1 || s.GetTypeCalc3P() == 3);
           }) >= 0;
}
