/*
 * Builds the printed rows of the 3-П estimates for a contract price by averaged indicators and
 * fills the calculation tables from the variables of that price. Fill_3P walks five families, and
 * Fill_3PSS looks each one up in a table that says which estimates it takes, which sums it totals
 * and which column it prints in. FillData3DSTU turns the variables of one calculator into table
 * rows, and GetR7_KtStGl_Count picks it or FillData3 by the ДСТУ view. The rows go into the base
 * class's containers, so the base's cursor reads them.
 */
#include "ClassPrintDCPokaz.h"

#include "UClassDCPokaz.h"
#include "UClassSmeta.h"
#include "UClassStructSmtCost.h"
#include "VarItemDCU.h"

namespace {

// Indexed by [language][column], with the language coming from LangIndex.
const char *const DCPokazR3Head[2][4] = {
    {"№ п/п", "Наименование и формула расчета", "Имя переменной", "Значение"},
    {"№ п/п", "Найменування та формула розрахунку", "Ім`я змінної", "Значення"},
};

// A family of the 3-П estimates by the cost indicator.
struct TDCPokazFamily {
    TGroupType Type;
    TVidZatratSet Taken;  // the estimates' kinds of costs
    TVidZatratSet Sums;   // the kinds of the totals
    TVidZatrat KoefKind;  // whose coefficient the family shows
    bool Design;          // FV5 (and FV6 for the design family), else FV4
};

// The first family also takes vzNone estimates, yet its Sums leave that kind out: Fill_3PSS totals
// it apart, through vzEmpty, into FV6.
const TDCPokazFamily DCPokazFamilies[] = {
    {gt3PSSPr, {vzNone, vzProj}, {vzProj}, vzProj, true},
    {gt3PSSPrPlan, {vzProjPlan}, {vzProjPlan}, vzProjPlan, true},
    {gt3PSSGl, {vzIzisk}, {vzIzisk}, vzIzisk, false},
    {gt3PSSGlKamer, {vzIziskKamer}, {vzIziskKamer}, vzIziskKamer, false},
    {gt3PSSGd, vzGeodezGroup, vzGeodezGroup, vzEngGeo, false},
};

} // namespace

QString TClassPrintDCPokaz::PokazHead(int index) const
{
    return QString::fromUtf8(DCPokazR3Head[LangIndex()][index]);
}

QString TClassPrintDCPokaz::GetR3_Head1() { return PokazHead(0); }
QString TClassPrintDCPokaz::GetR3_Head2() { return PokazHead(1); }
QString TClassPrintDCPokaz::GetR3_Head3() { return PokazHead(2); }
QString TClassPrintDCPokaz::GetR3_Head4() { return PokazHead(3); }

void TClassPrintDCPokaz::Fill_3P()
{
    // The order of this list is the order of the blocks in the printed estimate list.
    for (const TGroupType family : {gt3PSSPr, gt3PSSPrPlan, gt3PSSGl, gt3PSSGlKamer, gt3PSSGd})
        Fill_3PSS(family);
}

void TClassPrintDCPokaz::Fill_3PSS(TGroupType family)
{
    if (!FProj->ExistSmeta3P_OsnPokaz())
        return;
    const TDCPokazFamily *f = nullptr;
    for (const TDCPokazFamily &candidate : DCPokazFamilies)
        if (candidate.Type == family)
            f = &candidate;
    // A family missing from the table adds no rows, not even a heading.
    if (!f)
        return;
    const TVidZatratSet taken = f->Taken;
    // Calculation types 1 and 3 are the same pair that Z3 and A3 add up below. Change them
    // together, or the rows and the totals will cover different estimates.
    const auto list = Qualifying([taken](TSmetaDocument &s) {
        const int calc = s.GetTypeCalc3P();
        return s.TypeSmeta == tdManual && (calc == 1 || calc == 3) && taken.Contains(s.GetVidzatratKind());
    });
    if (list.empty())
        return;
    const bool first = family == gt3PSSPr; // the design family also has the column of vzNone
    // A pointer to member lets the total, coefficient and accrual rows share one code path
    // whichever column the family prints in.
    double TDogCenaGag::*column = f->Design ? &TDogCenaGag::FV5 : &TDogCenaGag::FV4;
    AddRow(family);
    for (TSmetaDocument *s : list) {
        TDogCenaGag &row = AddSmetaRow(gt3PSSPr, *s);
        const TVidZatrat kind = s->GetVidzatratKind();
        if (first) {
            // An estimate of vzProj puts its whole FSumZP into FV5 and only its vzEmpty part into
            // FV6; one of vzNone does the reverse.
            row.FV5 = R(kind == vzProj ? s->FSumZP : s->getSumBezNdsSmetaKind(vzProektGroup));
            row.FV6 = R(kind == vzNone ? s->FSumZP : s->getSumBezNdsSmetaKind(vzEmpty));
        } else if (family == gt3PSSPrPlan) {
            row.FV5 = R(s->FSumZP);
            row.FV6 = R(s->getSumBezNdsSmetaKind(vzEmpty));
        } else {
            row.FV4 = R(s->FSumZP);
        }
    }
    auto Z3 = [this](TVidZatratSet g) {
        return FProj->GetSumZP3pByVidzatrat(g, 1, false) + FProj->GetSumZP3pByVidzatrat(g, 3, false);
    };
    auto A3 = [this](TVidZatratSet g) {
        return FProj->GetSummaDopzatrati3PSmetaKind(g, 1, false) + FProj->GetSummaDopzatrati3PSmetaKind(g, 3, false);
    };
    TDogCenaGag &total = AddTextRow(gt2PPr, "Итого по сметам формы 3-П", "Всього за кошторисами форми 3-П");
    total.*column = R(Z3(f->Sums));
    if (first)
        total.FV6 = R(Z3(vzEmpty));
    total.FV7 = total.*column + total.FV6;

    if (NeedKoef()) {
        (f->Design ? FNeedRaschetPr : family == gt3PSSGd ? FNeedRaschetGe : FNeedRaschetIz) = true;
        const double k = K(f->KoefKind);
        TDogCenaGag &koef = AddKoefRow(InRasc());
        if (first) {
            // A coefficient is shown only over a column that has a sum, so an empty column does
            // not get a lone factor.
            if (total.FV5 != 0)
                koef.FV5 = k;
            if (total.FV6 != 0)
                koef.FV6 = k;
        } else {
            koef.*column = k;
        }
        // The coefficient already acts inside the estimates' rates.
        TDogCenaGag &with = AddTextRow(gt2PPr, "Всего по сметам 3-П с учетом коэффициента",
                                "Всього за кошторисами 3-П з урахуванням коефіцієнта");
        with.*column = total.*column;
        with.FV6 = total.FV6;
        with.FV7 = with.*column + with.FV6;
    }
    const double a = R(A3(f->Sums));
    const double a0 = first ? R(A3(vzEmpty)) : 0;
    // Without accruals the block ends at the rows above. With a = 50 and a column total of 1000
    // the last row prints 1050, with no coefficient applied.
    if (a + a0 != 0) {
        TDogCenaGag &accr = AddTextRow(gt2PPr, "Начисления по сметам", "Нарахування за кошторисами");
        accr.*column = a;
        if (first)
            accr.FV6 = a0;
        accr.FV7 = a + a0;
        TDogCenaGag &all = AddTextRow(gt2PPr, "Всего по сметам 3-П с начислениями", "Всього за кошторисами 3-П з нарахуваннями");
        all.*column = R(a + R(Z3(f->Sums)));
        if (first)
            all.FV6 = R(a0 + R(Z3(vzEmpty)));
        all.FV7 = all.*column + all.FV6;
    }
}

void TClassPrintDCPokaz::FillData3DSTU(TVidZatrat kind, std::vector<TDogCenaGag *> &rows)
{
    // Set before the lookup, so the flag holds even when no calculator is found and no row is
    // added.
    FDSTU = true;
    auto *pokaz = dynamic_cast<TDCPokaz *>(FDCena);
    TCollCalculatorDCPokaz *set = pokaz ? pokaz->GetDCPokaz(kind) : nullptr;
    if (!set)
        return;
    auto addRow = [&](TVarItemDC &var) {
        // The formula, when there is one, goes on a second line of the same cell.
        QString text = var.GetDiscript(FLang);
        if (const QString script = var.GetScript(); !script.isEmpty())
            text += QLatin1Char('\n') + script;
        TDogCenaGag &row = TableRow(rows, text);
        row.FNumStr = var.GetNumStr();
        // A variable of the string kind leaves the name column blank.
        if (var.GetKind() != KvString)
            row.FV3Str = var.GetVarName();
        row.FV4 = var.GetValue();
    };
    for (int i = 0; i < set->GetCount(); ++i) {
        auto *var = dynamic_cast<TVarItemDC *>(set->GetItemVar(i));
        if (!var)
            continue;
        addRow(*var);
        // A list variable prints its own row first and then its members, one level deep: a list
        // inside a list gets a row, but its members do not.
        if (auto *list = dynamic_cast<TCollVarItemDC *>(var))
            for (int j = 0; j < list->GetCount(); ++j)
                if (auto *member = dynamic_cast<TVarItemDC *>(list->GetItemVar(j)))
                    addRow(*member);
    }
}

int TClassPrintDCPokaz::GetR7_KtStGl_Count()
{
    // The rows are rebuilt on each call and the cursor goes back before the first row, so an old
    // record number cannot point into the new table.
    auto &rows = FTables[dcR7].Rows;
    rows.clear();
    FTables[dcR7].RecNo = -1;
    if (!FProj || !FDCena || !(FProj->getSums(vzIziskKamer) > 0))
        return 0;
    if (DSTUView()) {
        // A coefficient set by the user has no calculation to show, so the table stays empty. The
        // two views check different kinds: vzIziskKamer here, vzIzisk in the other branch.
        if (!FDCena->GetCheckKoefByUser(vzIziskKamer))
            FillData3DSTU(vzIziskKamer, rows);
    } else if (!FDCena->GetCheckKoefByUser(vzIzisk)) {
        FillData3(vzIzisk, rows);
    }
    return int(rows.size());
}
