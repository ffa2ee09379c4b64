/*
 * Prints a contract price: the list of estimates grouped by form and kind of work, the tax lines,
 * the totals and the captions in Russian or Ukrainian. GetudSmetCount rebuilds the list by running
 * the Fill_ methods in print order; each appends a heading, the estimates' rows and the totals to
 * FRows, and the GetudSmet getters then read the row at FSmetRecNo. The Fill_ methods also raise
 * the flags that decide whether the coefficient calculation is printed, so the list has to be
 * built before those flags are read. SetReportForm connects the seven calculation tables to a
 * report, and the published table at the end maps template names to the getters.
 */
#include "ClassPrintDogCena.h"

#include "ClassPrintDCPokaz.h"
#include "RepReport.h"
#include "StrUtilsQV.h"
#include "UClassDogovorCena.h"
#include "UClassDopzatrati.h"
#include "UClassKoefficientDC.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassTypeAndConst.h"
#include "Util.h"

#include <algorithm>

namespace {

struct TDogCenaHeading {
    TGroupType Type;
    const char *Ru;
    const char *Ua;
};

// Searched by type, so the order here is free. gt_Kt has no entry, and coefficient rows therefore
// carry an empty group name.
const TDogCenaHeading DogCenaHeadings[] = {
    {gt2PPr, "Сметы по форме 2-П (проектные)", "Кошториси за формою 2-П (проєктні)"},
    {gt2PGl, "Сметы по форме 2-П (изыскательские)", "Кошториси за формою 2-П (вишукувальні)"},
    {gt2PGd, "Сметы по форме 2-П (геодезические)", "Кошториси за формою 2-П (геодезичні)"},
    {gt3PSSPr, "Сметы по форме 3-П (показатель сметной стоимости, проектный)",
     "Кошториси за формою 3-П (показник кошторисної вартості, проєктний)"},
    {gt3PSSGl, "Сметы по форме 3-П (показатель сметной стоимости, изыскательский)",
     "Кошториси за формою 3-П (показник кошторисної вартості, вишукувальний)"},
    {gt3PSSGd, "Сметы по форме 3-П (показатель сметной стоимости, геодезический)",
     "Кошториси за формою 3-П (показник кошторисної вартості, геодезичний)"},
    {gt3PZP, "Сметы по форме 3-П (заработная плата)", "Кошториси за формою 3-П (заробітня плата)"},
    {gtSMR, "Сметы от СМР", "Кошториси від БМР"},
    {gtEXP, "Расчет стоимости государственной экспертизы", "Розрахунок вартості державної експертизи"},
    {gtOBS,
     "Смета на обследование, оценку технического состояния и паспортизацию зданий и сооружений (по фактическим "
     "данным)",
     "Кошториси на обстеження, оцінку технічного стану і паспортизацію будівель і споруд (за фактичними даними)"},
    {gtOBS_OsnPokaz,
     "Смета на обследование, оценку технического состояния и паспортизацию зданий и сооружений (по усредненому "
     "показателю)",
     "Кошториси на обстеження, оцінку технічного стану і паспортизацію будівель і споруд (за усередненим "
     "показником)"},
    {gt3P_OBS, "Сметы по форме 3-П (показатель сметной стоимости, обследование)",
     "Кошториси за формою 3-П (показник кошторисної вартості, обстеження)"},
    {gt3PSSPrPlan, "Сметы по форме 3-П (показатель сметной стоимости, проектно-планировочный)",
     "Кошториси за формою 3-П (показник кошторисної вартості, проєктно-планувальний)"},
    {gt3PSSGlKamer, "Сметы по форме 3-П (показатель сметной стоимости, изыскательский (камеральный))",
     "Кошториси за формою 3-П (показник кошторисної вартості, вишукувальний (камеральний))"},
    {gtAUTO, "Расчет стоимости аудита безопасности автомобильных дорог",
     "Розрахунок вартості аудиту безпеки автомобільних доріг :"},
};

// The kinds of contract price by [kind][language].
const char *const DogCenaPrintType[2][2] = {{"динамичная", "динамічна"}, {"твердая", "тверда"}};

// An amount taken back to its value before the estimate's contract
// coefficients (a product of 0 divides nothing).
double DogCenaWithoutKoeffDC(const TSmetaDocument &smeta, double amount)
{
    // An estimate without a coefficient list counts as 1. An amount of 1200 under a product of 1.2
    // comes back as 1000.
    const TCollKoefficentDC *list = smeta.GetKoeffDCList();
    const double k = list ? list->GetCalcByVidZatrat() : 1;
    return k != 0 ? amount / k : amount;
}

} // namespace

QString GroupTypeHeading(int lang, TGroupType type)
{
    // Any other language gives an empty heading rather than falling back to Russian.
    if (lang != 0 && lang != 1)
        return QString();
    for (const TDogCenaHeading &h : DogCenaHeadings)
        if (h.Type == type)
            return QString::fromUtf8(lang == 1 ? h.Ua : h.Ru);
    return QString();
}

TDogCenaGag::TDogCenaGag(int lang, TGroupType type) : FGroupType(type), FGroupName(GroupTypeHeading(lang, type)), FLang(lang) {}

// --- Creation.

TClassPrintDogCena::TClassPrintDogCena(TCollSmetaDocument *project)
    : TClassPrintFR(project, nullptr, 4),
      FTables{{{QStringLiteral("R1_ZarPlat"), QStringLiteral("R1_ZarPlat_"), 4},
               {QStringLiteral("R2_EVSocStr"), QStringLiteral("R2_EVSocStr_"), 3},
               {QStringLiteral("R3_KtStPr"), QStringLiteral("R3_KtStPr_"), 6},
               {QStringLiteral("R4_KtStGl"), QStringLiteral("R4_KtStGl_"), 6},
               {QStringLiteral("R5_KtStGd"), QStringLiteral("R5_KtStGd_"), 6},
               {QStringLiteral("R6_KtStPr"), QStringLiteral("R6_KtStPr_"), 6},
               {QStringLiteral("R7_KtStGl"), QStringLiteral("R7_KtStGl_"), 6}}}
{
    // Borrowed from the project, which must outlive the model. It stays null without a project,
    // hence the checks of FDCena throughout.
    if (project)
        FDCena = project->DogovorCena.get();
}

TClassPrintDogCena::~TClassPrintDogCena()
{
    // SetReportForm gave the tables a reference to this model and a callback that captures it, so
    // they are taken down before the members go.
    for (auto &table : FTables)
        table.Remove();
}

std::unique_ptr<TClassPrintDogCena> CreateClassPrintDogCena(TCollSmetaDocument *project,
                                                            const std::vector<TSmetaDocument *> *onSmtList)
{
    std::unique_ptr<TClassPrintDogCena> model;
    // Contract type 1 gets the model by averaged indicators; any other type, or no project, gets
    // the base model.
    if (project && project->FTypeDC == 1)
        model = std::make_unique<TClassPrintDCPokaz>(project);
    else
        model = std::make_unique<TClassPrintDogCena>(project);
    if (project) {
        const int method = project->get_TypeSmeta();
        if (method >= 2 && method <= 5)
            model->SetSubTypePrint(1);
    }
    // An empty selection is treated like none: FOnSmtList stays empty and Takes then lets the
    // whole project through.
    if (onSmtList && !onSmtList->empty())
        model->SetOnSmtList(*onSmtList);
    return model;
}

void TClassPrintDogCena::SetReportForm(TReportHost *host)
{
    // The tables of the previous report go first, because this method may be called again with
    // another host or with none.
    for (auto &table : FTables)
        table.Remove();
    TClassPrintFR::SetReportForm(host);
    if (!host || !host->Report)
        return;
    // The check keeps the field from being added twice when the same dataset is connected again.
    if (TUserDataSet *smet = DataSet(rdsSmet); smet && !smet->Fields.contains(QStringLiteral("udSmetSmet")))
        smet->Fields << QStringLiteral("udSmetSmet");
    for (int i = 0; i < dcTableCount; ++i) {
        const auto table = TDogCenaTable(i);
        // The callback captures the table's own number by value, since the loop variable is gone
        // by the time the report moves the cursor.
        FTables[i].Create(*this, *host->Report, [this, table](int row) { SetTableRecNo(table, row); });
        // Counting also fills the rows, so the dataset's range and the model's rows are set
        // together.
        FTables[i].Recount(TableCount(table));
    }
}

// Remembers the setting before the dialog opens; NeedModifyPrintOpt compares against it
// afterwards.
void TClassPrintDogCena::ParamsDialogBefore() { FBeforeIsPrintDCCalc = FDCena && FDCena->GetIsPrintDCCalc(); }

bool TClassPrintDogCena::NeedModifyPrintOpt()
{
    const bool result = TClassPrintFR::NeedModifyPrintOpt();
    const bool now = FDCena && FDCena->GetIsPrintDCCalc();
    // The lists are rebuilt only when the base reports a change and this setting really differs,
    // as it selects both the source of the tax lines and the presence of the coefficient rows. The
    // remembered value then moves on, so a second call does not rebuild again.
    if (result && now != FBeforeIsPrintDCCalc) {
        ReFillReport();
        FBeforeIsPrintDCCalc = now;
    }
    return result;
}

void TClassPrintDogCena::ReFillReport()
{
    // The count methods rebuild their lists as they count, so assigning the range also refreshes
    // the data behind it.
    if (TUserDataSet *ds = DataSet(rdsDopZatrat))
        ds->RangeEndCount = GetDopZatratCount();
    if (TUserDataSet *ds = DataSet(rdsSmet))
        ds->RangeEndCount = GetudSmetCount();
}

// --- Helpers of the rows.

TDogCenaGag &TClassPrintDogCena::NewGag(int lang, TGroupType type)
{
    auto gag = std::make_unique<TDogCenaGag>(lang, type);
    TDogCenaGag &ref = *gag;
    // FGagList owns the row, and FRows and the tables hold plain pointers. The row lives on the
    // heap, so the returned reference stays valid while the vector grows; the Fill_ methods rely
    // on this when they keep a total row and add others after it.
    FGagList.push_back(std::move(gag));
    return ref;
}

TDogCenaGag &TClassPrintDogCena::AddRow(TGroupType type)
{
    TDogCenaGag &row = NewGag(FLang, type);
    FRows.push_back(&row);
    return row;
}

TDogCenaGag &TClassPrintDogCena::AddSmetaRow(TGroupType type, TSmetaDocument &smeta)
{
    TDogCenaGag &row = AddRow(type);
    // A set FSmt marks the row as an estimate: GetudSmetName adds the stage to its name and
    // GetudSmetSmet prints an asterisk.
    row.FSmt = &smeta;
    row.FObosnStr = smeta.get_Num();
    row.FSmetName = smeta.get_NameStrojka();
    return row;
}

TDogCenaGag &TClassPrintDogCena::AddTextRow(TGroupType type, const char *ru, const char *ua)
{
    // FSmt is left unset here, so the text prints as it stands, without a stage.
    TDogCenaGag &row = AddRow(type);
    row.FSmetName = Lang2(ru, ua);
    return row;
}


std::vector<TSmetaDocument *> TClassPrintDogCena::ProjectSmetas() const
{
    std::vector<TSmetaDocument *> list;
    if (FProj)
        for (int i = 0; i < FProj->GetCount(); ++i)
            list.push_back(FProj->GetItem(i));
    return list;
}

bool TClassPrintDogCena::Takes(const TSmetaDocument *smeta) const
{
    // Estimates in state 1 are left out even when they are selected.
    if (!smeta || smeta->StateDoc == 1)
        return false;
    // An empty selection means no filter. Otherwise the estimate is matched by address, so the
    // selection must hold the project's own objects.
    return FOnSmtList.empty() || std::find(FOnSmtList.begin(), FOnSmtList.end(), smeta) != FOnSmtList.end();
}

double TClassPrintDogCena::R(double value) const { return RoundF(uint8_t(FDigCount), value); }

// Without a contract price the factor is 1, which changes no sum.
double TClassPrintDogCena::K(TVidZatrat kind) const { return FDCena ? FDCena->GetKoeffByVidzat(kind) : 1; }

bool TClassPrintDogCena::NeedKoef() const
{
    // One decision for the three kinds together: with factors 1, 1.1 and 1 the design block also
    // gets its coefficient row, showing 1.
    return FDCena && FDCena->GetIsPrintDCCalc() && K(vzProj) * K(vzIzisk) * K(vzEngGeo) != 1;
}

// True when the coefficient already acts inside the estimates' rates. The totals must not be
// multiplied again then, and the row's caption says that it is taken into account.
bool TClassPrintDogCena::InRasc() const { return FProj && FProj->GetCheckKoeffDCInRasc(); }

TDogCenaGag &TClassPrintDogCena::AddKoefRow(bool inRasc)
{
    // The gt_Kt type makes ColText print the value as a factor, not as money.
    TDogCenaGag &row = AddRow(gt_Kt);
    row.FObosnStr = Lang2("Расчет №1", "Розрахунок №1");
    row.FSmetName = inRasc ? Lang2("Коэффициент изменения стоимости учтен", "Враховано коефіцієнт зміни вартості")
                           : Lang2("Коэффициент изменения стоимости", "Коефіцієнт зміни вартості");
    return row;
}

// --- The estimate list.

int TClassPrintDogCena::GetudSmetCount()
{
    // FRows only points at the rows, so clearing it drops the list and not the objects. With the
    // cursor at -1 the getters return empty strings until the report moves to a row.
    FSmetList.clear();
    FRows.clear();
    FSmetRecNo = -1;
    if (!FProj)
        return 0;
    // The project's sums follow the selection while the list is built.
    struct TSelection {
        // The destructor lifts the selection on whatever path the function is left, including an
        // exception from a Fill_ method. Otherwise later sums of the project would still be
        // limited to the selected estimates.
        TCollSmetaDocument &Proj;
        ~TSelection() { Proj.SetOnSmtList({}); }
    } selection{*FProj};
    FProj->SetOnSmtList(FOnSmtList);
    // The order of these calls is the print order. They use FProj without a check, relying on the
    // test above.
    Fill_2P(0);
    Fill_2P(1);
    Fill_2P(2);
    Fill_3P();
    Fill_3PObS();
    Fill_3PZP();
    Fill_SMR();
    Fill_EXP();
    Fill_OBS(0);
    Fill_OBS(1);
    Fill_AUTO();
    for (TDogCenaGag *row : FRows)
        FSmetList.push_back(row);
    return int(FRows.size());
}

void TClassPrintDogCena::Fill_2P(int kind)
{
    if (!FProj->ExistSmeta2P())
        return;
    // Kind 0 is design work and also takes tdASUTP estimates whatever their own kind; 1 is survey
    // and 2 is geodesy, from tdBase alone.
    const auto list = Qualifying([kind](TSmetaDocument &s) {
        if (kind == 0)
            return (s.TypeSmeta == tdBase && s.GetSmetaKind() == 0) || s.TypeSmeta == tdASUTP;
        return s.TypeSmeta == tdBase && s.GetSmetaKind() == kind;
    });
    if (list.empty())
        return;
    static const TGroupType heads[3] = {gt2PPr, gt2PGl, gt2PGd};
    const TVidZatratSet group = kind == 0 ? vzProektGroup : kind == 1 ? vzIziskOnlyGroup : vzGeodezGroup;
    // The family's column: design works print in FV5, survey and geodesy
    // in FV4.
    double TDogCenaGag::*column = kind == 0 ? &TDogCenaGag::FV5 : &TDogCenaGag::FV4;
    AddRow(heads[kind]);
    for (TSmetaDocument *s : list) {
        TDogCenaGag &row = AddSmetaRow(gt2PPr, *s);
        // For survey and geodesy the extra costs are first freed of the estimate's own contract
        // coefficients and then added. Extras of 120 under a factor of 1.2 and a sum of 1000 give
        // 1100.
        if (kind == 0)
            row.FV5 = R(s->getSumBezNdsSmetaKind(group));
        else
            row.FV4 = R(DogCenaWithoutKoeffDC(*s, s->getSummaIziskDopzatrati(group)) + s->getSumBezNdsSmetaKind(group));
    }
    double T = 0;
    // The design total needs both estimate types, matching the filter above.
    if (kind == 0)
        T = R(FProj->GetSumZP2pByVidzatrat(group, tdBase, false) + FProj->GetSumZP2pByVidzatrat(group, tdASUTP, false));
    else
        T = R(FProj->GetSumZP2pByVidzatrat(group, tdBase, false));
    TDogCenaGag &total = AddTextRow(gt2PPr, "Итого по сметам формы 2-П", "Всього за кошторисами форми 2-П");
    total.*column = T;
    total.FV7 = T;

    const double k = K(kind == 0 ? vzProj : kind == 1 ? vzIzisk : vzEngGeo);
    const bool inRasc = InRasc();
    const bool need = NeedKoef();
    // Raises the flag of this kind of work, which makes GetNeedPrintRaschet ask for the
    // calculation pages.
    if (need) {
        (kind == 0 ? FNeedRaschetPr : kind == 1 ? FNeedRaschetIz : FNeedRaschetGe) = true;
        AddKoefRow(inRasc).*column = k;
        // The factor is rounded to four decimals before use, so that the result agrees with the
        // printed factor: 1000 at 1.23456 gives 1234.6, not 1234.56. With the factor already in
        // the rates the total passes through as it is.
        const double x = inRasc ? T : T * RoundF(4, k);
        TDogCenaGag &with = AddTextRow(gt2PPr, "Всего по сметам 2-П с учетом коэффициента",
                                "Всього за кошторисами 2-П з урахуванням коефіцієнта");
        // The column holds the rounded amount, while FV7 keeps the product before rounding.
        with.*column = R(x);
        with.FV7 = x;
    }
    double a = 0;
    if (kind == 0)
        a = R(FProj->GetSummaDopzatratiSmetaKind(group, tdBase, false) +
              FProj->GetSummaDopzatratiSmetaKind(group, tdASUTP, false));
    else
        a = R(FProj->GetSummaDopzatratiSmetaKind(group, tdBase, false));
    // A block without accruals ends here, as a closing total would only repeat the row above.
    if (a != 0) {
        TDogCenaGag &accr = AddTextRow(gt2PPr, "Начисления по сметам", "Нарахування за кошторисами");
        accr.*column = a;
        accr.FV7 = a;
        // The factor applies to the works but not to the accruals: T = 1000, k = 1.2 and a = 50
        // give 1000 * 1.2 + 50 = 1250. It is 1 when no coefficient is printed or when the rates
        // already include it.
        const double kk = need && !inRasc ? RoundF(4, k) : 1;
        TDogCenaGag &all = AddTextRow(gt2PPr, "Всего по сметам 2-П с начислениями", "Всього за кошторисами 2-П з нарахуваннями");
        all.*column = R(a + T * kk);
        all.FV7 = all.*column;
    }
}

void TClassPrintDogCena::Fill_3P()
{
    // The order of the calls is the print order. The model by averaged indicators overrides this
    // with five families.
    Fill_3PSS(gt3PSSPr);
    Fill_3PSS(gt3PSSGl);
    Fill_3PSS(gt3PSSGd);
}

void TClassPrintDogCena::Fill_3PSS(TGroupType family)
{
    if (!FProj->ExistSmeta3P_OsnPokaz())
        return;
    const bool design = family == gt3PSSPr;
    // A family that is neither gt3PSSPr nor gt3PSSGl is handled as geodesy.
    const TVidZatratSet group = design ? vzProektGroup : family == gt3PSSGl ? vzIziskOnlyGroup : vzGeodezGroup;
    // Estimates of no kind have no block of their own and are listed with the design works, where
    // FV6 takes their sums.
    const TVidZatratSet taken = design ? (vzProektGroup | vzEmpty) : group;
    const auto list = Qualifying([taken](TSmetaDocument &s) {
        // Types 1 and 3 are also the ones Z3 and A3 add up, so the rows and the totals must change
        // together. The wage-based types 0 and 2 go to Fill_3PZP.
        const int calc = s.GetTypeCalc3P();
        return s.TypeSmeta == tdManual && (calc == 1 || calc == 3) && taken.Contains(s.GetVidzatratKind());
    });
    if (list.empty())
        return;
    AddRow(family);
    for (TSmetaDocument *s : list) {
        TDogCenaGag &row = AddSmetaRow(gt3PSSPr, *s);
        const TVidZatrat kind = s->GetVidzatratKind();
        if (design) {
            // The estimate's main sum goes to the column of its own kind, and the other column
            // gets only the part of that other kind. A design kind other than vzProj takes both
            // columns from the sums by kind.
            row.FV5 = R(kind == vzProj ? s->FSumZP : s->getSumBezNdsSmetaKind(vzProektGroup));
            row.FV6 = R(kind == vzNone ? s->FSumZP : s->getSumBezNdsSmetaKind(vzEmpty));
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
    double TDogCenaGag::*column = design ? &TDogCenaGag::FV5 : &TDogCenaGag::FV4;
    TDogCenaGag &total = AddTextRow(gt2PPr, "Итого по сметам формы 3-П", "Всього за кошторисами форми 3-П");
    total.*column = R(Z3(group));
    if (design)
        total.FV6 = R(Z3(vzEmpty));
    // Adds the columns after rounding, so the printed total equals the sum of the printed figures.
    total.FV7 = total.*column + total.FV6;

    const double k = K(design ? vzProj : family == gt3PSSGl ? vzIzisk : vzEngGeo);
    const bool inRasc = InRasc();
    const bool need = NeedKoef();
    if (need) {
        (design ? FNeedRaschetPr : family == gt3PSSGl ? FNeedRaschetIz : FNeedRaschetGe) = true;
        TDogCenaGag &koef = AddKoefRow(inRasc);
        if (design) {
            // The factor appears only over a column that has a sum.
            if (total.FV5 != 0)
                koef.FV5 = k;
            if (total.FV6 != 0)
                koef.FV6 = k;
        } else {
            koef.FV4 = k;
        }
        // Design sums of 1000 and 200 at a factor of 1.1 become 1100 and 220, with 1320 in FV7. If
        // the rates already include the factor, the multiplier is 1 and the sums repeat.
        const double mult = inRasc ? 1 : RoundF(4, k);
        const double pCol = total.*column * mult;
        const double p6 = total.FV6 * mult;
        TDogCenaGag &with = AddTextRow(gt2PPr, "Всего по сметам 3-П с учетом коэффициента",
                                "Всього за кошторисами 3-П з урахуванням коефіцієнта");
        with.*column = R(pCol);
        if (design)
            with.FV6 = R(p6);
        // Adds the products before rounding, unlike the total row above, which adds rounded
        // columns.
        with.FV7 = pCol + (design ? p6 : 0);
    }
    const double ad = R(A3(group));
    const double a0 = design ? R(A3(vzEmpty)) : 0;
    if (ad + a0 != 0) {
        TDogCenaGag &accr = AddTextRow(gt2PPr, "Начисления по сметам", "Нарахування за кошторисами");
        accr.*column = ad;
        if (design)
            accr.FV6 = a0;
        accr.FV7 = ad + a0;
        const double kk = need && !inRasc ? RoundF(4, k) : 1;
        TDogCenaGag &all = AddTextRow(gt2PPr, "Всего по сметам 3-П с начислениями", "Всього за кошторисами 3-П з нарахуваннями");
        // Accruals stay outside the factor. Continuing with 1000 and 200 at 1.1, accruals of 50
        // and 10 give 1150 and 230, and 1380 in FV7.
        all.*column = R(ad + R(Z3(group)) * kk);
        if (design)
            all.FV6 = R(a0 + R(Z3(vzEmpty)) * kk);
        all.FV7 = all.*column + all.FV6;
    }
}

void TClassPrintDogCena::Fill_3PObS()
{
    // Inspection estimates of form 3-П are picked by their kind of costs. This block prints no
    // coefficient or accrual rows.
    const auto list = Qualifying([](TSmetaDocument &s) {
        const int calc = s.GetTypeCalc3P();
        return s.TypeSmeta == tdManual && (calc == 1 || calc == 3) && vzInspOnlyGroup.Contains(s.GetVidzatratKind());
    });
    if (list.empty())
        return;
    AddRow(gt3P_OBS);
    // Rows show the estimate's FSummaBezNds, where the other blocks for calculation types 1 and 3
    // start from FSumZP.
    for (TSmetaDocument *s : list)
        AddSmetaRow(gt3P_OBS, *s).FV4 = R(s->FSummaBezNds);
    TDogCenaGag &total = AddTextRow(gt3P_OBS, "Всего по сметам формы 3-П", "Всього за кошторисами форми 3-П");
    total.FV4 = R(FProj->GetSum3pByVidzatrat(vzInspOnlyGroup, 1, false) +
                  FProj->GetSum3pByVidzatrat(vzInspOnlyGroup, 3, false));
    total.FV7 = total.FV4;
}

void TClassPrintDogCena::Fill_3PZP()
{
    if (!FProj->ExistSmeta3P_ZP())
        return;
    const auto list = Qualifying([](TSmetaDocument &s) {
        const int calc = s.GetTypeCalc3P();
        // Types 0 and 2 complement the 1 and 3 of the other 3-П blocks, so an estimate cannot land
        // in both.
        return s.TypeSmeta == tdManual && (calc == 0 || calc == 2);
    });
    if (list.empty())
        return;
    AddRow(gt3PZP);
    for (TSmetaDocument *s : list) {
        TDogCenaGag &row = AddSmetaRow(gt3PZP, *s);
        const TVidZatrat kind = s->GetVidzatratKind();
        // The kind chooses the column: design in FV5, survey in FV4, no kind in FV6. A kind
        // outside these leaves the row without an amount.
        if (vzProektGroup.Contains(kind))
            row.FV5 = R(s->FSummaBezNds);
        if (vzIziskGroup.Contains(kind))
            row.FV4 = R(s->FSummaBezNds);
        if (kind == vzNone)
            row.FV6 = R(s->FSummaBezNds);
    }
    auto S3 = [this](TVidZatratSet g) {
        return FProj->GetSum3pByVidzatrat(g, 0, false) + FProj->GetSum3pByVidzatrat(g, 2, false);
    };
    TDogCenaGag &total = AddTextRow(gt3PZP, "Всего по сметам формы 3-П", "Всього за кошторисами форми 3-П");
    total.FV5 = R(S3(vzProektGroup));
    total.FV4 = R(S3(vzIziskGroup));
    total.FV6 = R(S3(vzEmpty));
    // Taken from the project over both calculation types without a split by kind, and not rounded
    // here, so it is not computed from the three columns.
    total.FV7 = FProj->GetSum3p(0, false) + FProj->GetSum3p(2, false);
}

void TClassPrintDogCena::Fill_SMR()
{
    // With a zero project sum the block is skipped altogether, even if such estimates exist.
    if (FProj->GetSumSMR(false) == 0)
        return;
    const auto list = Qualifying([](TSmetaDocument &s) { return s.TypeSmeta == tdSMR; });
    if (list.empty())
        return;
    AddRow(gtSMR);
    for (TSmetaDocument *s : list) {
        TDogCenaGag &row = AddSmetaRow(gtSMR, *s);
        const TVidZatrat kind = s->GetVidzatratKind();
        if (vzProektGroup.Contains(kind))
            row.FV5 = R(s->FSummaBezNds);
        if (vzIziskGroup.Contains(kind))
            row.FV4 = R(s->FSummaBezNds);
    }
    TDogCenaGag &total = AddTextRow(gtSMR, "Всего по сметам от СМР", "Всього за кошторисами від БМР");
    total.FV5 = R(FProj->GetSumSMRByVidzatrat(vzProektGroup));
    total.FV4 = R(FProj->GetSumSMRByVidzatrat(vzIziskGroup));
    // The sum of the two rounded columns; FV6 plays no part in this block.
    total.FV7 = total.FV5 + total.FV4;
}

void TClassPrintDogCena::Fill_EXP()
{
    if (FProj->GetSumExpertiza(false) == 0)
        return;
    const auto list = Qualifying([](TSmetaDocument &s) {
        // Only estimates that are calculated and included in form 1-П are listed.
        return s.TypeSmeta == tdExpertiza && s.GetIsCalculate() && s.GetIncludeIn1P() != 0;
    });
    if (list.empty())
        return;
    AddRow(gtEXP);
    for (TSmetaDocument *s : list)
        AddSmetaRow(gtEXP, *s).FV6 = R(s->FSummaBezNds);
    TDogCenaGag &total = AddTextRow(gtEXP, "Всего по расчетам", "Всього за розрахунками");
    // Expertise is neither design nor survey work in this table, so its amounts stand in FV6, the
    // column of additional works. The total is stored without rounding.
    total.FV6 = FProj->GetSumExpertizaByVidzatrat(vzProektGroup | vzIziskGroup);
    total.FV7 = total.FV6;
}

void TClassPrintDogCena::Fill_AUTO()
{
    if (FProj->GetSumAuto(false) == 0)
        return;
    const auto list = Qualifying([](TSmetaDocument &s) {
        // The same conditions as for expertise; the amounts again go to FV6.
        return s.TypeSmeta == tdAuto && s.GetIsCalculate() && s.GetIncludeIn1P() != 0;
    });
    if (list.empty())
        return;
    AddRow(gtAUTO);
    for (TSmetaDocument *s : list)
        AddSmetaRow(gtAUTO, *s).FV6 = R(s->FSummaBezNds);
    TDogCenaGag &total = AddTextRow(gtAUTO, "Всего по расчетам", "Всього за розрахунками");
    // The total comes from the project's own sum, not from adding up the rows above.
    total.FV6 = FProj->GetSumAuto(false);
    total.FV7 = total.FV6;
}

void TClassPrintDogCena::Fill_OBS(int kind)
{
    // The test looks at inspections as a whole, so one kind may pass it and still have no
    // estimates; the list check below covers that case.
    if (FProj->GetSumObserve(false, -1) == 0)
        return;
    const auto list = Qualifying(
        [kind](TSmetaDocument &s) { return s.TypeSmeta == tdObserve && int(s.GetIsPokazStoimost()) == kind; });
    if (list.empty())
        return;
    const TGroupType type = kind == 0 ? gtOBS : gtOBS_OsnPokaz;
    AddRow(type);
    for (TSmetaDocument *s : list)
        AddSmetaRow(type, *s).FV5 = R(s->FSumZP);
    TDogCenaGag &total = AddTextRow(type, "Всего по сметам на обследование", "Всього за кошторисами на обстеження");
    total.FV5 = FProj->GetSumZPObserve(false, kind);
    total.FV7 = total.FV5;
    // The block by actual data ends with its total. The one by averaged indicator goes on only
    // when a coefficient is due, and its accruals are printed only after that.
    if (kind != 1 || !NeedKoef())
        return;
    // Inspection has no factor of its own here and uses the one for design work.
    const double k1 = K(vzProj);
    // Passing false keeps the plain caption whatever InRasc says, because the factor is really
    // applied below.
    AddKoefRow(false).FV5 = k1;
    // The coefficient acts on the inspection even when the others act
    // inside the rates.
    const double p = FProj->GetSumZPObserve(false, 1) * RoundF(4, k1);
    TDogCenaGag &with = AddTextRow(type, "Всего по сметам на обследование с учетом коэффициента",
                            "Всього за кошторисами на обстеження з урахуванням коефіцієнта");
    with.FV5 = R(p);
    with.FV7 = p;
    const double accruals = FProj->GetSummaDopzatratiObserve(1, false);
    // Accruals that round to zero print no rows.
    const double a = R(accruals);
    if (a == 0)
        return;
    TDogCenaGag &accr = AddTextRow(type, "Начисления по сметам", "Нарахування за кошторисами");
    accr.FV5 = accr.FV7 = a;
    TDogCenaGag &all = AddTextRow(type, "Всего по сметам на обследование с начислениями",
                           "Всього за кошторисами на обстеження з нарахуваннями");
    // Rounds once, after adding the exact values. To whole units, accruals of 10.4 and works of
    // 100.4 print as 10 and 100, and the closing row as 111.
    all.FV5 = all.FV7 = R(accruals + p);
}

// --- Rows of udSmet.

TDogCenaGag *TClassPrintDogCena::CurRow() const
{
    // Null both before the first record (-1) and past the end, so the getters need only one test.
    return FSmetRecNo >= 0 && FSmetRecNo < int(FRows.size()) ? FRows[size_t(FSmetRecNo)] : nullptr;
}

QString TClassPrintDogCena::GetudSmetNN()
{
    const TDogCenaGag *row = CurRow();
    return row ? row->FGroupName : QString();
}

QString TClassPrintDogCena::GetudSmetStadii()
{
    const TDogCenaGag *row = CurRow();
    // The estimate's number on its own row, or the reference to calculation 1 on a coefficient
    // row; headings and totals leave it empty.
    return row ? row->FObosnStr : QString();
}

QString TClassPrintDogCena::GetudSmetName()
{
    const TDogCenaGag *row = CurRow();
    if (!row)
        return QString();
    if (!row->FSmt)
        return row->FSmetName;
    TSmetaDocument &smeta = *row->FSmt;
    QString stage;
    // Chooses what follows the name: expertise gets a prefix before its stage, tdSMR uses the
    // estimate's own stage text, and inspection has no stage. For the rest, stage 3 is not named.
    switch (smeta.TypeSmeta) {
    case tdExpertiza: stage = Lang2("Экспертиза. ", "Експертиза. ") + GetStadiyaName(smeta.get_StadSmetaID(), FLang); break;
    case tdSMR: stage = smeta.get_StadSmeta(FLang); break;
    case tdObserve: break;
    default:
        if (smeta.get_StadSmetaID() != 3)
            stage = GetStadiyaName(smeta.get_StadSmetaID(), FLang);
        break;
    }
    return row->FSmetName + QStringLiteral(". ") + stage;
}

QString TClassPrintDogCena::ColText(double TDogCenaGag::*value)
{
    // A zero prints as a blank cell here, whereas SumText prints zeros through its own format.
    const TDogCenaGag *row = CurRow();
    if (!row || row->*value == 0)
        return QString();
    // A factor is not money: it shows two to four decimals and is never scaled to thousands.
    if (row->FGroupType == gt_Kt)
        return FormatFloat(QStringLiteral("##0.00##"), row->*value);
    return FormatFloat(GetfmtPrn(), row->*value * GetThousMult());
}

QString TClassPrintDogCena::SumText(double value) { return FormatFloat(GetfmtPrnZero(), value * GetThousMult()); }

QString TClassPrintDogCena::GetudSmetPrSum()
{
    const TDogCenaGag *row = CurRow();
    return row ? SumText(row->FV4) : QString();
}

QString TClassPrintDogCena::GetudSmetIzSum()
{
    const TDogCenaGag *row = CurRow();
    return row ? SumText(row->FV5) : QString();
}

QString TClassPrintDogCena::GetudSmetSum()
{
    const TDogCenaGag *row = CurRow();
    return row ? SumText(row->FV7) : QString();
}

QString TClassPrintDogCena::GetudSmetSmet()
{
    const TDogCenaGag *row = CurRow();
    return row && row->FSmt ? QStringLiteral("*") : QString();
}

// --- Tax lines.

int TClassPrintDogCena::GetDopZatratCount()
{
    FDopZatratList.clear();
    TCollDopZatrati *list = nullptr;
    // When the contract price's calculation is printed, the tax lines come from it; otherwise the
    // project's own lines are used.
    if (FDCena && FDCena->GetIsPrintDCCalc())
        list = &FDCena->FNalog;
    else if (FProj)
        list = FProj->DopZat.get();
    if (list)
        for (int i = 0; i < list->GetCount(); ++i)
            if (TDopZatrati *line = list->GetItem(i); line && line->IsCalc)
                FDopZatratList.push_back(line);
    return int(FDopZatratList.size());
}

QString TClassPrintDogCena::GetDopZatratName()
{
    const TDopZatrati *line = CurDopZatrat();
    if (!line)
        return QString();
    // The line of kind 1 is the contract price's total and gets a fixed caption in place of its
    // own name.
    const QString name =
        line->KindDZ == 1 ? Lang2("Всего по договорной цене", "Всього за договірною ціною") : line->Name[LangIndex()];
    // A line with an empty name yields one space, which tells it apart from no current line at
    // all.
    return name.isEmpty() ? QStringLiteral(" ") : name;
}

QString TClassPrintDogCena::GetudVidRabotValue()
{
    const TProcentRasc *item = CurVidRabot();
    if (!item || GetPrintSmetZero())
        return QString();
    return FormatFloat(QStringLiteral("#0.##"), item->Get_Value(item->FStadProekt)) + QLatin1Char('%');
}

// --- Texts of the document.

void TClassPrintDogCena::TakeThousMult()
{
    // Sets the multiplier and the unit text together, so that a heading in thousands cannot stand
    // over unscaled sums. 1234567 becomes 1234.567 before formatting.
    const bool thousands = FPrintOpt && FPrintOpt->RoundDig != 0;
    FThousMult = thousands ? 0.001 : 1;
    FstHeaderMoney = thousands ? Lang2("тыс.", "тис.") : QString();
    FThousMultSet = true;
}

QString TClassPrintDogCena::GetTHead10() { return Caption("№\rп/п", "Ч.ч."); }

QString TClassPrintDogCena::GetTHead20()
{
    return Caption("Перечень выполняемых работ и стадия проектирования", "Перелік виконуваних робіт і стадія проєктування");
}

QString TClassPrintDogCena::GetTHead30() { return Caption("Обосно-\rвание", "Обгрунту-\rвання"); }
QString TClassPrintDogCena::GetTHead40() { return Caption("изыска-\rтельских", "вишуку-\rвальних"); }

QString TClassPrintDogCena::GetTHead50()
{
    return Caption("проект-\rных\r(научно- проектных)", "проєкт-\rних\r(науково- проєктних)");
}

QString TClassPrintDogCena::GetTHead60() { return Caption("дополни-\rтельных", "додат-\rкових"); }
QString TClassPrintDogCena::GetTHead70() { return Caption("всего", "всього"); }

QString TClassPrintDogCena::GetTHead5070()
{
    // Must run before the heading is put together, since it sets FstHeaderMoney. It also refreshes
    // the scale on each call, so changed print options take effect.
    TakeThousMult();
    return Lang2("Полная стоимость работ, ", "Повна вартість робіт, ") + FstHeaderMoney + QStringLiteral("грн") +
           QStringLiteral(".");
}

QString TClassPrintDogCena::GetIsPrintDCCalc()
{
    // Flags reach the template as text: an asterisk for yes, an empty string for no.
    return FDCena && FDCena->GetIsPrintDCCalc() ? QStringLiteral("*") : QString();
}

QString TClassPrintDogCena::GetCheckStructSt()
{
    return FDCena && FDCena->CheckStructSt ? QStringLiteral("*") : QString();
}

QString TClassPrintDogCena::GetTypeDCSt() { return FProj ? QString::number(FProj->FTypeDC) : QString(); }

QString TClassPrintDogCena::GetVarSmetaShifrR()
{
    return QStringLiteral("Р1_") + (FProj ? FProj->get_Num() : QString());
}

QString TClassPrintDogCena::GetNameSmetaR() { return Lang2("РАСЧЕТ № %1", "РОЗРАХУНОК № %1").arg(QStringLiteral("1")); }

QString TClassPrintDogCena::GetNameProjectWorkR()
{
    return Lang2("к договорной цене № %1", "до договірної ціни № %1").arg(FProj ? FProj->get_Num() : QString());
}

QString TClassPrintDogCena::GetNeedPrintRaschet()
{
    // The flags are raised by the Fill_ methods, so the answer is meaningful only after
    // GetudSmetCount has run.
    return FNeedRaschetPr || FNeedRaschetIz || FNeedRaschetGe ? QStringLiteral("*") : QString();
}

QString TClassPrintDogCena::GetPrintYearDC() { return FDCena ? FDCena->PrintYearDC : QString(); }
QString TClassPrintDogCena::GetPrintMadeDC() { return FDCena ? FDCena->PrintMadeDC : QString(); }

QString TClassPrintDogCena::GetPrintTypeDC()
{
    // The language is checked because it indexes the text table directly; the kind is checked the
    // same way below.
    if (!FDCena || (FLang != 0 && FLang != 1))
        return QString();
    const int kind = FDCena->PrintTypeDC;
    return kind == 0 || kind == 1 ? QString::fromUtf8(DogCenaPrintType[kind][FLang]) : QString();
}

QString TClassPrintDogCena::GetPrintTypeDSTU()
{
    const int method = FProj ? FProj->get_TypeSmeta() : 0;
    // Methods 2 to 4 share one standard and method 5 has its own; any other value, or no project,
    // prints nothing.
    if (method >= 2 && method <= 4)
        return QStringLiteral("ДСТУ Б Д.1.1-7:2013");
    if (method == 5)
        return Lang2("КНУ Руководство по определению стоимости ПИР (приказ №281) ",
                     "КНУ Настанова з визначення вартості ПВР (наказ №281) ");
    return QString();
}

QString TClassPrintDogCena::GetHeaderRaschStr()
{
    return Lang2("в том числе по составляющим стоимости:", "у тому числі по складових вартості:");
}

QString TClassPrintDogCena::GetFactoryStr()
{
    return Lang2("наименование объекта строительства", "найменування об'єкта будівництва");
}

QString TClassPrintDogCena::GetProjectOrgStr()
{
    const int method = FProj ? FProj->get_TypeSmeta() : 0;
    if (method >= 2 && method <= 4)
        return GetLangString(FLang, QStringLiteral("Наименование проектной организации\u00A0- генерального проектировщика"),
                             QStringLiteral("Найменування проєктної ") + OrganizationUa() +
                                 QStringLiteral("\u00A0- генерального проєктувальника"));
    if (method == 5)
        return Lang2("Наименование проектной (научно-проектной, изыскательской) организации",
                     "Найменування проєктної (науково-проєктної, вишукувальної) організації");
    return GetLangString(FLang, QStringLiteral("наименование проектной организации"),
                         QStringLiteral("найменування проєктної ") + OrganizationUa());
}

QString TClassPrintDogCena::GetZakazchikOrgStr()
{
    return Lang2("наименование организации-заказчика", "найменування організації-замовника");
}

QString TClassPrintDogCena::GetItogoStr() { return Lang2("Итого по договорной цене", "Разом за договірною ціною"); }

QString TClassPrintDogCena::GetItogoSum()
{
    if (GetPrintSmetZero())
        return QString();
    // The heading may not have been asked for yet, so the scale is taken here if it has not been
    // set.
    if (!FThousMultSet)
        TakeThousMult();
    double sum = 0;
    // The same switch as for the tax lines, so the total before taxes and the lines that follow it
    // come from one source.
    if (FDCena && FDCena->GetIsPrintDCCalc())
        sum = FDCena->FSummaDC_wo_Nalogs;
    else if (FProj)
        sum = FProj->FSummaBezNDS;
    return FormatFloat(GetfmtPrn(), sum * FThousMult);
}

QString TClassPrintDogCena::GetSummAllName()
{
    // The amount including taxes, in figures and then in words. It is not scaled to thousands, so
    // both forms show the full sum.
    double sum = 0;
    if (FDCena && FDCena->GetIsPrintDCCalc())
        sum = FDCena->FSummaDC_full;
    else if (FProj)
        sum = FProj->FSummaAll;
    return FormatFloat(fmtMillonCent, sum) + QStringLiteral(" (") + MoneyAsString(true, FLang, sum).toLower() +
           QLatin1Char(')');
}

QString TClassPrintDogCena::GetSummAllName1()
{
    return Lang2("Всего по договорной цене ", "Всього за договірною ціною ");
}

// --- Published names.

const TPublishedTable &TClassPrintDogCena::ClassPrintDogCenaTable()
{
    using C = TClassPrintDogCena;
    // Built once, on first use, and shared by the models; the entries therefore take the model as
    // a parameter and capture none.
    static const TPublishedTable table = [] {
        // Chained to the base's table, so names not listed here are left to it.
        TPublishedTable t(&TClassPrintFR::ClassPrintFRTable());
        const struct {
            const char *Name;
            QString (C::*Get)();
        } names[] = {
            {"THead10", &C::GetTHead10},
            {"THead20", &C::GetTHead20},
            {"THead30", &C::GetTHead30},
            {"THead40", &C::GetTHead40},
            {"THead50", &C::GetTHead50},
            {"THead60", &C::GetTHead60},
            {"THead70", &C::GetTHead70},
            {"THead5070", &C::GetTHead5070},
            {"IsPrintDCCalc", &C::GetIsPrintDCCalc},
            {"CheckStructSt", &C::GetCheckStructSt},
            {"TypeDCSt", &C::GetTypeDCSt},
            {"VarSmetaShifrR", &C::GetVarSmetaShifrR},
            {"NameSmetaR", &C::GetNameSmetaR},
            {"NameProjectWorkR", &C::GetNameProjectWorkR},
            {"NeedPrintRaschet", &C::GetNeedPrintRaschet},
            {"PrintYearDC", &C::GetPrintYearDC},
            {"PrintMadeDC", &C::GetPrintMadeDC},
            {"PrintTypeDC", &C::GetPrintTypeDC},
            {"PrintTypeDSTU", &C::GetPrintTypeDSTU},
            {"udSmetSmet", &C::GetudSmetSmet},
            {"R1_Footer", &C::GetR1_Footer},
            {"R3_Head5", &C::GetR3_Head5},
            {"R3_Head6", &C::GetR3_Head6},
        };
        for (const auto &n : names)
            t.Str(n.Name, n.Get);
        // Always empty on this form.
        for (const char *name : {"ItogoIzSum", "ItogoPrSum"})
            t.Add(name, TPublishedKind::String, [](TReportParam &) { return QVariant(QString()); });
        // The column heads of the structure tables are virtual.
        const struct {
            const char *Name;
            QString (C::*Get)();
        } heads[] = {
            {"R3_Head1", &C::GetR3_Head1},
            {"R3_Head2", &C::GetR3_Head2},
            {"R3_Head3", &C::GetR3_Head3},
            {"R3_Head4", &C::GetR3_Head4},
        };
        for (const auto &h : heads) {
            const auto get = h.Get;
            // Calling through the member pointer still dispatches virtually, so a derived model
            // supplies its own heads under the same names.
            t.Add(h.Name, TPublishedKind::String, [get](TReportParam &m) { return QVariant((static_cast<C &>(m).*get)()); });
        }
        static const char *const r1Heads[5] = {"R1_Head0", "R1_Head1", "R1_Head2", "R1_Head3", "R1_Head4"};
        // The index is captured by value, because the entries outlive the loop.
        for (int i = 0; i < 5; ++i)
            t.Add(r1Heads[i], TPublishedKind::String, [i](TReportParam &m) {
                auto &model = static_cast<C &>(m);
                const char *const ru[5] = {"Расчет коэффициента изменения уровня заработной платы", "№ п/п",
                                           "Наименование параметров", "Норма", "Договорная цена"};
                const char *const ua[5] = {"Розрахунок коефіцієнта зміни рівня заробітної плати", "№ п/п",
                                           "Найменування параметрів", "Норма", "Договірна ціна"};
                // Language 1 selects Ukrainian; any other value falls back to Russian.
                return QVariant(model.GetLang() == 1 ? QString::fromUtf8(ua[i]) : QString::fromUtf8(ru[i]));
            });
        // The name's buffer is a temporary that ends with the statement, so the table must not
        // keep the pointer. The same holds for the composed names below.
        for (int i = 0; i < 4; ++i)
            t.Add(QStringLiteral("R2_Head%1").arg(i).toLatin1().constData(), TPublishedKind::String,
                  [i](TReportParam &m) { return QVariant(static_cast<C &>(m).GetR2_Head(i)); });
        // The datasets: heading, count, record and fields.
        static const char *const names7[dcTableCount] = {"R1_ZarPlat", "R2_EVSocStr", "R3_KtStPr", "R4_KtStGl",
                                                         "R5_KtStGd",  "R6_KtStPr",   "R7_KtStGl"};
        // The names and field counts repeat those given to FTables in the constructor and must be
        // kept in step with them, in the order of TDogCenaTable.
        static const int fields7[dcTableCount] = {4, 3, 6, 6, 6, 6, 6};
        for (int i = 0; i < dcTableCount; ++i) {
            const auto table = TDogCenaTable(i);
            const QString name = QString::fromLatin1(names7[i]);
            // The earlier tables already have their Head0 from the two loops above, with fixed
            // texts; from dcR3 on the heading is asked of the model.
            if (i >= dcR3)
                t.Add(QStringLiteral("R%1_Head0").arg(i + 1).toLatin1().constData(), TPublishedKind::String,
                      [table](TReportParam &m) { return QVariant(static_cast<C &>(m).GetR_Head0(table)); });
            t.Add((name + QStringLiteral("_Count")).toLatin1().constData(), TPublishedKind::Integer,
                  [table](TReportParam &m) { return QVariant(static_cast<C &>(m).TableCount(table)); });
            // The only entries here with a setter: writing the record number moves the table's
            // cursor, and the cells below are read from that row.
            t.Add(
                (name + QStringLiteral("_RecNo")).toLatin1().constData(), TPublishedKind::Integer,
                [table](TReportParam &m) { return QVariant(static_cast<C &>(m).TableRecNo(table)); },
                [table](TReportParam &m, const QVariant &v) { static_cast<C &>(m).SetTableRecNo(table, v.toInt()); });
            // Field numbers start at 1, as in the template names: R1_ZarPlat_N1 to R1_ZarPlat_N4
            // for the first table.
            for (int n = 1; n <= fields7[i]; ++n)
                t.Add((name + QStringLiteral("_N%1").arg(n)).toLatin1().constData(), TPublishedKind::String,
                      [table, n](TReportParam &m) { return QVariant(static_cast<C &>(m).TableCell(table, n)); });
        }
        return t;
    }();
    return table;
}

const TPublishedTable &TClassPrintDogCena::Published() const { return ClassPrintDogCenaTable(); }
