// The calculation tables of the printed contract price: the wage level,
// the single social contribution and the cost structure behind each
// coefficient of change of cost.

#include "ClassPrintDogCena.h"

#include "UClassDogovorCena.h"
#include "UClassPayPF.h"
#include "UClassSmeta.h"
#include "UClassStructSmtCost.h"
#include "Util.h"

namespace {

// The first index is LangIndex(); the second is the one GetR2_Head takes, with 0 the table caption
// and 1 to 3 the column heads. The bound of 4 in GetR2_Head must follow any change of length here.
const char *const DogCenaR2Head[2][4] = {
    {"Единый взнос на общеобязательное государственное социальное страхование", "№ п/п", "Наименование параметров",
     "Процент, %"},
    {"Єдиний внесок на загальнообов`язкове державне соціальне страхування", "№ п/п", "Найменування параметрів",
     "Відсоток, %"},
};

// Entries 0 and 4 are the two caption beginnings, the others are endings that GetR_Head0 joins to
// one of them. The trailing space of a beginning separates the two parts, and the positions are
// fixed by the index list in GetR_Head0.
const char *const DogCenaR35Head0[2][7] = {
    {"Расчет коэффициента изменения стоимости ", "проектных работ", "изыскательских работ", "геодезических работ",
     "Структура стоимости ", "проектно-планировочных работ", "изыскательских (камеральных) работ"},
    {"Розрахунок коефіцієнта зміни вартості ", "проєктних робіт", "вишукувальних робіт", "геодезичних робіт",
     "Структура вартості ", "проєктно-планувальних робіт", "вишукувальних (камеральних) робіт"},
};

const char *const DogCenaR3Head[2][6] = {
    {"№ п/п", "Элемент затрат", "Усредненная структура сметной стоимости", "Величина отчисления в ФСС",
     "Коэффициент изменения уровня составляющих стоимости", "Расчет коэффициента увеличения стоимости работ"},
    {"№ п/п", "Елемент витрат", "Усереднена структура кошторисної вартості", "Величина відрахування у ФСС",
     "Коефіцієнт зміни рівня складових вартості", "Розрахунок коефіцієнта збільшення вартості робіт"},
};

// The contribution items whose coefficient prints in the contribution
// column in the ДСТУ view.
bool DogCenaFSSColumnGuid(const QString &guid)
{
    return guid == StructGuidFSSProd || guid == StructGuidFSSAdmin || guid == StructGuidFSSProduce;
}

// Which table of the cost structure fills which dataset.
struct TDogCenaStruct {
    // The sums are added together before the test, so one positive kind is enough to have the
    // table filled.
    TVidZatratSet Sums;      // the project's sums that must be > 0
    TVidZatratSet ManualDSTU; // skipped in the ДСТУ view when all of these are hand-set
    TVidZatrat KindDSTU;
    TVidZatrat ManualOther; // skipped in the other view when hand-set
    TVidZatrat KindOther;
};

// Indexed by table - dcR3, so the rows must stay in the order dcR3, dcR4, dcR5, dcR6. The last row
// differs between the views: the ДСТУ view prints the structure of vzProjPlan, the other view
// prints that of vzProj and obeys its hand-set mark.
const TDogCenaStruct DogCenaStructs[4] = {
    {{vzProj, vzNone}, {vzProj}, vzProj, vzProj, vzProj},
    {{vzIzisk, vzIziskKamer}, {vzIzisk, vzIziskKamer}, vzIzisk, vzIzisk, vzIzisk},
    {{vzEngGeo, vzEngGeoKamer}, {vzEngGeo, vzEngGeoKamer}, vzEngGeo, vzEngGeo, vzEngGeo},
    {{vzProjPlan}, {vzProjPlan}, vzProjPlan, vzProj, vzProj},
};

} // namespace

TDogCenaGag &TClassPrintDogCena::TableRow(std::vector<TDogCenaGag *> &rows, const QString &text)
{
    // Language 3 has no headings, so the row starts without a text of its own. The vector receives
    // only a pointer; NewGag keeps the row itself.
    TDogCenaGag &row = NewGag(3, gtNo);
    row.FGroupName = text;
    rows.push_back(&row);
    return row;
}

bool TClassPrintDogCena::DSTUView() const
{
    // Without a contract price the view is -1, which falls outside 1 to 5 and so selects the other
    // view.
    const int view = FDCena ? FDCena->Norma2.NaborStru.TypeDSTUView() : -1;
    return view >= 1 && view <= 5;
}

// Entry point for filling a table: it drops the old rows, picks the builder and returns the new
// count. TableCell then reads the rows through RecNo, so the count has to be taken before any cell
// is asked for. Clearing removes pointers only; rows handed out earlier live on until the model is
// freed.
int TClassPrintDogCena::TableCount(TDogCenaTable table)
{
    auto &ds = FTables[table];
    ds.Rows.clear();
    // No row is current after a rebuild; the cells stay empty until a record number is set.
    ds.RecNo = -1;
    // The builders below use FDCena and FProj without a check of their own, so this test is their
    // precondition.
    if (!FDCena || !FProj)
        return 0;
    switch (table) {
    case dcR1: BuildR1(ds.Rows); break;
    case dcR2: BuildR2(ds.Rows); break;
    // The seventh table bypasses the common count: the virtual method both fills the rows and
    // answers their number, so a replacement must keep the two in agreement.
    case dcR7: return GetR7_KtStGl_Count();
    default: BuildStruct(table, ds.Rows); break;
    }
    return ds.Count();
}

// In this model the table has no rows. The state is reset here too, so the method gives the same
// result when it is called without TableCount.
int TClassPrintDogCena::GetR7_KtStGl_Count()
{
    FTables[dcR7].Rows.clear();
    FTables[dcR7].RecNo = -1;
    return 0;
}

// Column 3 takes the base norm and column 4 the contract price. The four plain lines must come
// first and the wage row fifth, because TableCell recognises the wage row by record number 4.
void TClassPrintDogCena::BuildR1(std::vector<TDogCenaGag *> &rows)
{
    const TDogovorCena &dc = *FDCena;
    const TNorms &base = dc.Norma;
    const struct {
        const char *Ru;
        const char *Ua;
        double Norm;
        double Contract;
    } lines[4] = {
        {"Норма продолжительности рабочего времени, час", "Норма тривалості робочого часу, година", base.NormTime,
         dc.NormTime},
        {"Средний разряд работ", "Середній розряд робіт", base.RazrMid, dc.RazrMid},
        {"Среднемесячная заработная плата, грн.", "Середньомісячна заробітна плата, грн.", base.ZPMid, dc.ZPMid},
        {"Разряд для проектно-изыскательских работ", "Розряд для проєктно-вишукувальних робіт", base.RazrSmt,
         dc.RazrSmt},
    };
    for (const auto &l : lines) {
        TDogCenaGag &row = TableRow(rows, Lang2(l.Ru, l.Ua));
        row.FV3 = l.Norm;
        row.FV4 = l.Contract;
    }
    const QChar cr(QLatin1Char('\r'));
    const QString text =
        Lang2("Зарплата для работников проектных организаций, грн. *",
              "Зарплата для робітників проєктних організацій, грн. *") +
        cr + dc.Norma2.FormulaKoef + cr + dc.Norma2.FormulaZP + cr + dc.FormulaZP + cr + QStringLiteral("_________") +
        cr + QStringLiteral("*)- ") +
        Lang2("Расчет зарплаты выполняется с округлением после каждого действия до 2 знаков (до копеек)",
              "Розрахунок зарплати виконуеться із заокругленням післе кожної дії до 2 знаків (до копійок)");
    TDogCenaGag &wage = TableRow(rows, text);
    wage.FV3 = base.ZPSmt;
    wage.FV4 = dc.ZPSmt;
}

void TClassPrintDogCena::BuildR2(std::vector<TDogCenaGag *> &rows)
{
    const TNorms &norm = FDCena->Norma2;
    for (int i = 0; i < norm.PayPF.Count(); ++i) {
        // Empty items and those not marked for the contract price are left out, and TableCell
        // numbers the remaining rows without gaps.
        const TPayPF *item = norm.PayPF.GetItem(i);
        if (!item || !item->getIsInDC())
            continue;
        TableRow(rows, item->Name[LangIndex()]).FV3 = item->Value;
    }
    // The closing percentage comes from the norm, as does the formula in the caption; it is not
    // added up from the rows above.
    TableRow(rows, Lang2("Итого единый взнос: ", "Всього єдиний внесок: ") + norm.get_FSSFormula()).FV3 =
        norm.get_FSSProcent();
}

void TClassPrintDogCena::BuildStruct(TDogCenaTable table, std::vector<TDogCenaGag *> &rows)
{
    const TDogCenaStruct &s = DogCenaStructs[table - dcR3];
    double sums = 0;
    for (int k = 0; k < VidZatratCount; ++k)
        if (s.Sums.Contains(TVidZatrat(k)))
            sums += FProj->getSums(TVidZatrat(k));
    // The design table also counts this sum, so it can be filled even when the sums of its own
    // kinds are zero.
    if (table == dcR3)
        sums += FProj->GetSumASUTP(false);
    // Written as a negation so that a sum that is not a number also leaves the table empty.
    if (!(sums > 0))
        return;
    if (DSTUView()) {
        // One kind that is not hand-set is enough to keep the table. For dcR4, with vzIzisk
        // hand-set and vzIziskKamer not, the ДСТУ view still prints it, while the other view looks
        // at vzIzisk alone and skips it.
        bool allManual = true;
        for (int k = 0; k < VidZatratCount; ++k)
            if (s.ManualDSTU.Contains(TVidZatrat(k)) && !FDCena->GetCheckKoefByUser(TVidZatrat(k)))
                allManual = false;
        if (!allManual)
            FillData3DSTU(s.KindDSTU, rows);
    } else if (!FDCena->GetCheckKoefByUser(s.ManualOther)) {
        FillData3(s.KindOther, rows);
    }
}

void TClassPrintDogCena::FillData3(TVidZatrat kind, std::vector<TDogCenaGag *> &rows)
{
    // TableCell reads this flag to decide on row numbering. It is shared by the structure tables
    // and holds the view of the last one filled.
    FDSTU = false;
    const TNaborCollStructSmtCost &set = FDCena->Norma2.NaborStru;
    // The three maxima split one running numbering into cost, profit and administrative elements,
    // in that order. With 5, 6 and 9 the sections are 0 to 5, 6 to 6 and 7 to 9; when two
    // neighbouring maxima are equal, the later section is empty.
    const int m0 = set.GetMaxNumByGroup(kgSebest, kind);
    const int m1 = set.GetMaxNumByGroup(kgPribil, kind);
    const int m2 = set.GetMaxNumByGroup(kgAdminRash, kind);
    // The elements numbered first … last; fssGuid's coefficient goes into
    // the contribution column, the others' into the coefficient column
    // unless onlyFss.
    auto elements = [&](int first, int last, TKindGroupStructSmtCost group, const QString &fssGuid, bool onlyFss) {
        for (int num = first; num <= last; ++num) {
            // Numbers without a name for this kind are gaps in the numbering and give no row.
            const QString name = set.GetNameByNum(num, kind, LangIndex()).trimmed();
            if (name.isEmpty())
                continue;
            // A new copy for each number, so every element starts from the group of its section
            // whatever the calls taking g do to it.
            TKindGroupStructSmtCost g = group;
            TDogCenaGag &row = TableRow(rows, name);
            row.FV3 = set.GetValByParam(kind, num, g);
            const double koef = set.GetKoefByParam(kind, num, g);
            if (set.GetGuidByNum(num) == fssGuid)
                row.FV4 = koef;
            else if (!onlyFss)
                row.FV5 = koef;
            row.FV6 = set.GetCalcByParam(kind, num, g);
        }
    };
    elements(0, m0, kgSebest, StructGuidFSSProd, false);
    // The cost subtotal follows its elements and takes the group figures from the structure set
    // instead of summing the rows.
    TDogCenaGag &cost = TableRow(rows, Lang2("Всего себестоимость", "Всього собівартість"));
    cost.FV3 = set.CalcGroupVal(kind, kgSebest);
    cost.FV6 = set.CalcGroupCalc(kind, kgSebest);
    elements(m0 + 1, m1, kgPribil, StructGuidFSSProd, true);
    // Here the subtotal goes before its elements, since the caption ends with "including:". The
    // profit section therefore has to be written before this row.
    TDogCenaGag &admin = TableRow(rows, Lang2("Административные расходы\rв том числе:", "Адміністративні витрати\rу тому числі:"));
    admin.FV3 = set.CalcGroupVal(kind, kgAdminRash);
    admin.FV6 = set.CalcGroupCalc(kind, kgAdminRash);
    elements(m1 + 1, m2, kgAdminRash, StructGuidFSSAdmin, false);
    AddStructTotal(kind, rows, true);
}

// Rows follow the order of the structure's own items, with their own numbers, so no subtotals are
// inserted as FillData3 does. A kind without a structure gives an empty table, without even a
// total.
void TClassPrintDogCena::FillData3DSTU(TVidZatrat kind, std::vector<TDogCenaGag *> &rows)
{
    FDSTU = true;
    const TNaborCollStructSmtCost &set = FDCena->Norma2.NaborStru;
    const TCollStructSmtCost *items = set.GetItemVidZatrat(kind);
    if (!items)
        return;
    for (int i = 0; i < items->Count(); ++i) {
        const TStructSmtCost *item = items->GetItem(i);
        // A missing item yields an empty name, so the test below also protects the uses of item
        // that follow.
        const QString name = item ? item->Name[LangIndex()].trimmed() : QString();
        if (name.isEmpty())
            continue;
        TDogCenaGag &row = TableRow(rows, name);
        row.FNumStr = item->NumStr;
        // Profit is tested first, so it prints its own value and coefficient even if it carries a
        // child group.
        if (item->Guid == StructGuidProfit) {
            row.FV3 = item->GetValue();
            row.FV5 = item->Koef;
            row.FV6 = item->GetCalculated();
        } else if (item->KindGroupChild == kgChildNone) {
            row.FV3 = item->GetValue();
            row.FV6 = item->GetCalculated();
            (DogCenaFSSColumnGuid(item->Guid) ? row.FV4 : row.FV5) = item->Koef;
        } else {
            // An item that heads a child group shows the totals of that group. It gets no
            // coefficient, because the group's elements may each have a different one.
            row.FV3 = set.CalcGroupVal(kind, item->KindGroupChild);
            row.FV6 = set.CalcGroupCalc(kind, item->KindGroupChild);
        }
    }
    // When the starting structure is printed, the table ends with the total; FillData3 adds the
    // coefficient line in either case.
    AddStructTotal(kind, rows, !FDCena->CheckStructSt);
}

void TClassPrintDogCena::AddStructTotal(TVidZatrat kind, std::vector<TDogCenaGag *> &rows, bool koefLine)
{
    const TNaborCollStructSmtCost &set = FDCena->Norma2.NaborStru;
    const double val = set.GetValByVidzat(kind);
    const double calc = set.GetCalcByVidzat(kind);
    TDogCenaGag &total = TableRow(rows, Lang2("Всего", "Усього"));
    total.FV3 = val;
    total.FV6 = calc;
    if (!koefLine)
        return;
    // The first matching group decides the wording; a kind in none of the three leaves the name of
    // the works empty.
    QString works;
    if (vzProektGroup.Contains(kind))
        works = Lang2("проектных работ", "проєктних робіт");
    else if (vzIziskOnlyGroup.Contains(kind))
        works = Lang2("изыскательских работ", "вишукувальних робіт");
    else if (vzGeodezGroup.Contains(kind))
        works = Lang2("геодезических работ", "геодезичних робіт");
    // The caption shows the two operands and column 6 the quotient: a calculated total of 125 over
    // a share total of 100 gives 1.25.
    TDogCenaGag &koef = TableRow(rows, Lang2("Коэффициент изменения стоимости ", "Коефіцієнт зміни вартості ") + works +
                                    QStringLiteral(": ") + FormatFloat(fmtKoef0, calc) + QStringLiteral(" / ") +
                                    FormatFloat(fmtKoef0, val));
    // A structure whose total share is 0 has no coefficient: the line
    // prints it empty.
    koef.FV6 = val != 0 ? calc / val : 0;
}

// --- Cells and headings.

QString TClassPrintDogCena::GetPIGStrN3(const TDogCenaGag &row) { return FormatFloat(fmtKoef0, row.FV3); }

QString TClassPrintDogCena::TableCell(TDogCenaTable table, int n)
{
    const auto &ds = FTables[table];
    const TDogCenaGag *row = ds.Current();
    if (!row)
        return QString();
    // Record numbers count from 0, printed numbers from 1.
    const QString number = QString::number(ds.RecNo + 1);
    if (table == dcR1) {
        const bool fifth = ds.RecNo == 4;
        switch (n) {
        case 1: return number;
        case 2: return row->FGroupName;
        case 3: return (fifth ? QStringLiteral("\r\r") : QString()) + FormatFloat(QStringLiteral("#,##0.00"), row->FV3);
        case 4: return (fifth ? QStringLiteral("\r\r\r") : QString()) + FormatFloat(QStringLiteral("#,##0.00"), row->FV4);
        default: return QString();
        }
    }
    if (table == dcR2) {
        switch (n) {
        case 1: return number;
        case 2: return row->FGroupName;
        case 3: return FormatFloat(QStringLiteral("#0.####"), row->FV3);
        default: return QString();
        }
    }
    switch (n) {
    // An item's own number wins. Without one, the third row prints 3 in the other view but stays
    // blank in the ДСТУ view, where unnumbered items are left as they are.
    case 1: return row->FNumStr.isEmpty() && !FDSTU ? number : row->FNumStr;
    case 2: return row->FGroupName;
    // Column 3 goes through a virtual method so that another model can change its text without
    // replacing the whole cell logic.
    case 3: return GetPIGStrN3(*row);
    case 4: return FormatFloat(fmtKoef0, row->FV4);
    case 5: return FormatFloat(fmtKoef0, row->FV5);
    case 6: return FormatFloat(fmtKoef0, row->FV6);
    default: return QString();
    }
}

QString TClassPrintDogCena::GetR1_Footer()
{
    if (!FDCena)
        return QString();
    // The text reads as a division, but the result printed is the stored ZPKoef; nothing is
    // divided here.
    return Lang2("Коэффициент изменения уровня заработной платы: ", "Коефіцієнт зміни рівня заробітної плати: ") +
           FormatFloat(GetfmtPrn(), FDCena->ZPSmt) + QStringLiteral(" / ") +
           FormatFloat(GetfmtPrn(), FDCena->Norma.ZPSmt) + QStringLiteral(" = ") +
           FormatFloat(QStringLiteral("#0.####"), FDCena->ZPKoef);
}

QString TClassPrintDogCena::GetR2_Head(int index)
{
    return index >= 0 && index < 4 ? QString::fromUtf8(DogCenaR2Head[LangIndex()][index]) : QString();
}

QString TClassPrintDogCena::GetR_Head0(TDogCenaTable table)
{
    // Maps each table to its ending in DogCenaR35Head0 and passes over 4, which is a beginning.
    // For dcR6 with CheckStructSt set, entries 4 and 5 are joined. The zeros of dcR1 and dcR2 are
    // fillers without an ending, so the heading has meaning from dcR3 on.
    static const int position[dcTableCount] = {0, 0, 1, 2, 3, 5, 6};
    const auto &texts = DogCenaR35Head0[LangIndex()];
    const bool structure = FDCena && FDCena->CheckStructSt;
    return QString::fromUtf8(structure ? texts[4] : texts[0]) + QString::fromUtf8(texts[position[table]]);
}

// The heads of columns 1 to 6 are entries 0 to 5 of DogCenaR3Head. The first four can be replaced
// by another model; the last two are fixed.
QString TClassPrintDogCena::GetR3_Head1() { return QString::fromUtf8(DogCenaR3Head[LangIndex()][0]); }
QString TClassPrintDogCena::GetR3_Head2() { return QString::fromUtf8(DogCenaR3Head[LangIndex()][1]); }
QString TClassPrintDogCena::GetR3_Head3() { return QString::fromUtf8(DogCenaR3Head[LangIndex()][2]); }
QString TClassPrintDogCena::GetR3_Head4() { return QString::fromUtf8(DogCenaR3Head[LangIndex()][3]); }
QString TClassPrintDogCena::GetR3_Head5() { return QString::fromUtf8(DogCenaR3Head[LangIndex()][4]); }
QString TClassPrintDogCena::GetR3_Head6() { return QString::fromUtf8(DogCenaR3Head[LangIndex()][5]); }
