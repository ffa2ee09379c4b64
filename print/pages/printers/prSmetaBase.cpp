/*
 * Prints a design-work estimate or, with the contract option, a contract price: the title block, a
 * five-column table of lines and nested sections, the coefficient block and the additional costs.
 * Prepare sets masks and boundaries first; PrintBody then walks the list through PrintRascList,
 * which calls itself for sections and prints each line with PrintRascLine. Lay.StartY is the
 * shared vertical position in device units, while heights are computed in page units and converted
 * with Lay.Sym. When RoundDig is non-zero, amounts are divided by a thousand, and the mask and the
 * header text follow the same condition.
 */
#include "prSmetaBase.h"

#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassCollRascenkaParent.h"
#include "UClassConstructiv.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassKoefficientDC.h"
#include "UClassProcent.h"
#include "UClassRascenkaRazdel.h"
#include "Translation.h"
#include "Util.h"

#include <algorithm>

// The plain estimate uses print kind 1; a derived printer passes its own through the other
// constructor, as prSmetaASUTP does with 7.
prSmetaBase::prSmetaBase(TPrLayout &layout) : prSmetaBase(layout, 1) {}

prSmetaBase::prSmetaBase(TPrLayout &layout, int printKind) : TPrinterFrame(layout, printKind) {}

QString prSmetaBase::TitleCaption() const
{
    return Dogovor() ? Lang(QStringLiteral("Договорная цена №"), QStringLiteral("Договірна ціна №"))
                     : Lang(QStringLiteral("СМЕТА №"), QStringLiteral("КОШТОРИС №"));
}

QString prSmetaBase::KindCaption() const
{
    auto *base = dynamic_cast<TSmetaDocumentBase *>(SmDoc);
    // The subtitle is empty for a contract price and for a document of another class. Any non-zero
    // language index is reduced to 1 before the call.
    return Dogovor() || !base ? QString() : base->GetSmetaVidZatratPrint(LangIndex() != 0 ? 1 : 0);
}

// Only an FTypeSmeta of exactly 1 selects method 1. Any other value, and a missing project, counts
// as method 0, so callers can test for either number.
int prSmetaBase::Method() const
{
    return Proj && Proj->FTypeSmeta == 1 ? 1 : 0;
}

void prSmetaBase::SetTableColumns(int32_t W)
{
    NuppS = ColumnWidth(W, 0.06, 80, 100);
    NameS = ColumnWidth(W, 0.27, 400, 700);
    RaschetS = ColumnWidth(W, 0.3, 300, 500);
    MoneyS = ColumnWidth(W, 0.12, 200, 250);
    // The description column takes the remainder after the other four, so the table keeps the full
    // width W whatever limits apply to them.
    Hars = W - NuppS - NameS - RaschetS - MoneyS;
    SetColumns({NuppS, Hars, NameS, RaschetS, MoneyS});
}

void prSmetaBase::Prepare()
{
    // The mask must be chosen by the same RoundDig test as the division in Amount, PrintRascList
    // and PrintDopZatRow; if the two differed, figures would be shown with the wrong mask for
    // their scale.
    const bool thousands = PrintOpt && PrintOpt->RoundDig != 0;
    fmtPrn = AmountMask(thousands);
    fmtPrnDZ = fmtPrn;
    SetTableColumns(TableWidth());
    // Uses the boundaries just set, so it cannot be moved above SetTableColumns.
    Podpisi = TPodpisLayout::Parts(0, columns[2], columns[3], columns[5]);
}

void prSmetaBase::PrintBody()
{
    if (auto *base = dynamic_cast<TSmetaDocumentBase *>(SmDoc)) {
        // The list is given the print language before any of its lines is asked for text.
        base->Rasc->setLang(LangIndex());
        PrintRascList(*base->Rasc, true);
        // The coefficient applies to the whole estimate, so it follows the top-level total that
        // PrintRascList prints last.
        PrintKoeffDC();
        if (PrintOpt && PrintOpt->IsPrintVidRabotSmeta && base->get_Proc()) {
            PrintVidRabotSummary(*base->get_Proc());
            Line(columns.front(), 0, columns.back(), 0);
        }
    }
    // Outside the cast on purpose of the flow: additional costs come from the document and the
    // project, and are printed for any document class.
    PrintDopZat();
}

void prSmetaBase::PrintTitle()
{
    const int32_t right = RightEdge();
    if (!Dogovor()) {
        const int32_t h5 = TextHeight(5) + 20;
        SelectFont(5);
        Text(0, 0, right, h5, QStringLiteral("Форма № 2-П"), 38);
        Lay.StartY += RoundPx(h5 * Lay.Sym);
        const int32_t h1 = TextHeight(1) + 30;
        SelectFont(1);
        Text(0, 0, right, h1, Lang(QStringLiteral("Приложение к "), QStringLiteral("Додаток до")) + Proj->Prilog, 36);
        Lay.StartY += RoundPx(h1 * Lay.Sym);
        // A blank order number is replaced by seven underscores, leaving a line to fill in by
        // hand.
        const QString order = Proj->ZakazNum.trimmed().isEmpty() ? QString(7, QChar('_')) : Proj->ZakazNum;
        Text(0, 0, right, h1, Lang(QStringLiteral("Заказ № "), QStringLiteral("Замовлення № ")) + order, 34);
        Lay.StartY += RoundPx((h1 + 20) * Lay.Sym);
    } else {
        // A contract price has no form number, appendix or order lines; a blank strip of twice the
        // form line's height stands in for them.
        Lay.StartY += RoundPx(2 * (TextHeight(5) + 20) * Lay.Sym);
    }

    const int32_t h3 = TextHeight(3) + 20;
    SelectFont(3);
    // TitleCaption and KindCaption are virtual, so a derived printer can change both texts without
    // repeating the layout.
    Text(0, 0, right, h3, TitleCaption() + SmDoc->Num, 37);
    Lay.StartY += RoundPx(h3 * Lay.Sym);

    const int32_t hk = TextHeight(1) + 20;
    SelectFont(1);
    Text(0, 0, right, hk, KindCaption(), 33);
    Lay.StartY += RoundPx(hk * Lay.Sym);

    // Object: label on the left half, value on the right.
    const int32_t M = right / 2;
    const QString objLabel =
        Method() == 0
            ? Lang(QStringLiteral("Наименование предприятия, стройки, сооружения, стадии проектирования, этапа, "
                                  "вида проектных или изыскательских работ: "),
                   QStringLiteral("Найменування підприємства, будівництва, спорудження, стадії проектування, етапу, "
                                  "виду проектних або вишукувальних робіт: "))
            : Lang(QStringLiteral("Наименование объекта строительства, стадии проектирования, вида проектных или "
                                  "изыскательских работ"),
                   QStringLiteral("Найменування об'єкта будівництва, стадії проектування, виду проектних або "
                                  "вишукувальних робіт"));
    const int32_t row = TextHeight(1) + 10;
    // The value is drawn from M to right - 50 and wrapped to that same width. With right = 1900, M
    // is 950, the label wraps at 800 and the value occupies 950 to 1850, that is 900 units.
    const int n = LabelValue(objLabel, M - 150, OrLine(SmDoc->NameStrojka), M, right - 50, right - M - 50,
                             PrintOpt && PrintOpt->IsBoldNameDoc ? 5 : 1);
    // LabelValue returns the number of lines used; one more row is added as spacing. Three lines
    // at a row of 50 units move the position by 200.
    Lay.StartY += RoundPx((n + 1) * row * Lay.Sym);

    // Measured in font 5 with 10 units to spare, so that the value starts right after its label.
    auto labelWidth = [this](const QString &label) { return TextWidth(5, label) + 10; };
    const QString podrLabel =
        Method() == 0 ? Lang(QStringLiteral("Наименование проектной организации: "),
                             QStringLiteral("Найменування проектної організації: "))
                      : Lang(QStringLiteral("Наименование проектной (изыскательской) организации: "),
                             QStringLiteral("Найменування проектної (вишукувальної) організації: "));
    int32_t lw = labelWidth(podrLabel);
    int k = LabelValue(podrLabel, lw, OrLine(Proj->NamePodryad), lw, right - 100, right - lw - 100,
                       PrintOpt && PrintOpt->IsBoldPodryad ? 5 : 1);
    Lay.StartY += RoundPx(k * row * Lay.Sym);
    const QString zakLabel = Lang(QStringLiteral("Наименование организации-заказчика: "),
                                  QStringLiteral("Найменування організації-замовника: "));
    lw = labelWidth(zakLabel);
    k = LabelValue(zakLabel, lw, OrLine(Proj->NameZakaz), lw, right - 100, right - lw - 100,
                   PrintOpt && PrintOpt->IsBoldZakaz ? 5 : 1);
    // The blank row after the customer is optional: RowAfterCustomer lets a derived printer drop
    // it, as prSmetaASUTP does.
    Lay.StartY += RoundPx((RowAfterCustomer() ? k + 1 : k) * row * Lay.Sym);
}

QStringList prSmetaBase::HeaderTexts() const
{
    // Two independent choices shape the header: the method selects the wording of the first three
    // columns, and RoundDig selects the currency unit of the last one.
    const bool m1 = Method() == 1;
    const bool thousands = PrintOpt && PrintOpt->RoundDig != 0;
    return {
        m1 ? Lang(QStringLiteral("№   п/п"), QStringLiteral("Ч.ч.")) : QStringLiteral("№   п/п"),
        m1 ? Lang(QStringLiteral("Характеристика объекта строительства или вида работ"),
                  QStringLiteral("Характеристика об'єкта будівництва або виду робіт"))
           : Lang(QStringLiteral("Характеристика предприятия, здания сооружения или вида работ"),
                  QStringLiteral("Характеристика підприємства, будівлі, споруди або виду робіт")),
        m1 ? Lang(QStringLiteral("Наименование документа обоснования и №№ частей, глав, таблиц, пунктов"),
                  QStringLiteral("Назва документу обгрунтування та №№ частин, глав, таблиць, пунктів"))
           : Lang(QStringLiteral("№№ частей, глав, таблиц, §§ и пунктов, указаний к разделу или главе Сборника цен "
                                 "на проектные и изыскательские работы для строительства"),
                  QStringLiteral("№№ частин, глав, таблиць, §§ і пунктів, вказівок до розділу або глави Збірника "
                                 "цін на проектні й вишукувальні роботи для будівництва")),
        Lang(QStringLiteral("Расчет стоимости"), QStringLiteral("Розрахунок вартості")),
        thousands ? Lang(QStringLiteral("Стоимость, тыс.грн"), QStringLiteral("Вартість, тис.грн"))
                  : Lang(QStringLiteral("Стоимость, грн"), QStringLiteral("Вартість,грн")),
    };
}

void prSmetaBase::PrintTotal()
{
    // The two methods differ only in the Ukrainian wording; the Russian text is the same.
    const QString label =
        Dogovor() ? Lang(QStringLiteral("Всего по договорной цене: "), QStringLiteral("Разом за договірною ціною: "))
        : Method() == 0 ? Lang(QStringLiteral("Всего по смете: "), QStringLiteral("Всього по кошторису: "))
                        : Lang(QStringLiteral("Всего по смете: "), QStringLiteral("Всього за кошторисом: "));
    PrintTotalInWords(label, TextHeight(7) + 10, true, false);
}

// Expects the full amount and scales it itself, so a caller must not divide beforehand. With
// RoundDig set, 12500 reaches the mask as 12.5.
QString prSmetaBase::Amount(double value) const
{
    const bool thousands = PrintOpt && PrintOpt->RoundDig != 0;
    return FormatFloat(fmtPrn, thousands ? value / 1000.0 : value);
}

// Prints a block that continues a table row below the text of its third column, beside cells that
// may reach further down. contY is the device position where the block starts and is moved past
// it; StartY remains the lower edge of the whole row. Texts are wrapped with MeasureFont but drawn
// with Font, and the block is at least one row high even when every text is empty.
void prSmetaBase::ContBlock(const std::vector<TContCell> &cells, int32_t rowHeight, int32_t &contY)
{
    std::vector<QStringList> lines(cells.size());
    qsizetype most = 1;
    for (size_t i = 0; i < cells.size(); ++i) {
        MeasureWith(cells[i].MeasureFont);
        Wrap(lines[i], cells[i].WrapCx, cells[i].Text);
        most = std::max(most, lines[i].size());
    }
    RestoreFont();
    const int32_t H = rowHeight * int32_t(most);
    // The test uses contY, not StartY, because the block starts there. If it does not fit, the
    // table is ruled off on the old page and the block resumes 10 units below the new page's
    // StartY.
    if (int64_t(Lay.UnitsY(contY)) + H > Lay.Ht) {
        Line(columns.front(), 0, columns.back(), 0);
        NextPage(true);
        contY = Lay.StartY + RoundPx(10 * Lay.Sym);
    }
    // Drawing is relative to StartY, so it is borrowed for the block and the earlier lower edge is
    // kept here.
    const int32_t below = Lay.StartY;
    Lay.StartY = contY;
    for (size_t i = 0; i < cells.size(); ++i) {
        const TContCell &c = cells[i];
        if (lines[i].isEmpty())
            continue;
        SelectFont(c.Font);
        for (int j = 0; j < lines[i].size(); ++j)
            Text(columns[c.Col] + c.Left, j * rowHeight, columns[c.Col + 1] - c.Right, (j + 1) * rowHeight,
                 lines[i][j], c.Format);
    }
    for (int32_t x : columns)
        Line(x, 0, x, H);
    contY += RoundPx(H * Lay.Sym);
    // A block that ends beside a taller cell must not pull the row up. With below = 1000 and contY
    // = 700, a block of 100 leaves StartY at 1000, while one of 400 moves it to 1100.
    Lay.StartY = std::max(below, contY);
}

// Prints one line of the list: first the five-cell row, then optional blocks under the third
// column for the kinds of work and the structural elements. The row goes through PrintRow and the
// blocks through ContBlock, with contY carrying the position from one block to the next.
void prSmetaBase::PrintRascLine(TRascenkaParent &line)
{
    const int L = LangIndex();
    const bool formula = PrintOpt && PrintOpt->IsPrintFormulaSymb;
    const bool note = PrintOpt && PrintOpt->IsPrintNote;
    const bool osn = PrintOpt && PrintOpt->IsPrintOsnPokaz;
    const bool fullNames = PrintOpt && PrintOpt->IsPrintKoefsFullNames;
    QString table;
    // The third cell joins the name, the corrections and the coefficients with line breaks; its
    // line count decides where the blocks below begin.
    const QString name = line.get_NameForPrint(L, formula, table) + QChar('\n') + line.get_PoprList(L, fullNames) +
                         QChar('\n') + line.get_KoefList(L, fullNames, SmDoc->GetTypeDSTU());
    const QString raschet = formula ? line.GetRaschetFormula_() + QChar('\n') + line.GetRaschetString()
                                    : line.GetRaschetString();
    const bool thousands = PrintOpt && PrintOpt->RoundDig != 0;
    const int32_t r = TextHeight(1);
    std::vector<int> counts;
    // PrintRow returns the row height in page units and fills counts with the number of lines in
    // each cell; both are needed for contY.
    const int32_t R = PrintRow({{line.GetNumber(), 1, -1, 37, 5, 0, 0},
                                {line.get_HarakterForPrint(L, note, osn), 1, -1, 36, 5, 0, 5},
                                {name, 6, 1, 36, 5, 0, 5},
                                {raschet, 1, -1, 36, 5, 0, 5},
                                {line.get_SummaForPrint(thousands ? 1 : 0), 7, -1, 38, 0, 10, 10}},
                               r, 10, false, &counts);
    // Where column 3's text ends: the blocks below go on from there.
    int32_t contY = Lay.StartY - RoundPx(R * Lay.Sym) + RoundPx(r * counts.at(2) * Lay.Sym);

    // A section does not list its work kinds or structural elements here; PrintRascList can print
    // a work-kind summary after the section's own subtotal.
    const bool section = line.ClassType == tpRazdel;
    const int32_t col3 = columns[3] - columns[2] - 5;
    const int32_t r6 = TextHeight(6);
    const int32_t row = TextHeight(1) + 10;
    TCollProcentRasc *proc = line.get_Proc();
    // When the set of work kinds was changed, its summary is printed even if the detailed list is
    // switched off.
    if (proc && proc->get_ClassChange())
        ContBlock({{2, line.get_ProcItog(L, PrintOpt), 6, 6, 36, 5, 0, col3}}, r6, contY);

    if (PrintOpt && PrintOpt->IsPrintVidRabotRasc && !section && proc && proc->Count() > 0) {
        // After the summary line the list is introduced as a part of it; otherwise it needs a full
        // heading of its own.
        const QString heading = proc->get_ClassChange()
                                    ? QStringLiteral("в т.ч.:  ")
                                    : Lang(QStringLiteral("По видам проектных работ:"),
                                           QStringLiteral("По видам проектних робіт:"));
        ContBlock({{2, heading, 6, 6, 36, 5, 0, columns[3] - columns[1] - 5}}, r6, contY);
        const TCollKoefProc *koefs = line.get_KoefProc();
        for (int i = 0; i < proc->Count(); ++i) {
            const TProcentRasc *item = proc->GetItem(i);
            if (!item || !item->FIsEnable)
                continue;
            // Coefficients are matched to a work kind by its ID, not by position, and a kind may
            // have none.
            const TKoefProc *k = koefs ? koefs->ItemOfProc(item->ID) : nullptr;
            QString kind = item->GetNameValue(L);
            if (k)
                kind += QChar('\n') + k->GetKoefList(L);
            // The text grows from left to right as percentage, coefficients if there are any, and
            // amount: a share of 25 without coefficients gives "25% = " followed by the formatted
            // sum.
            QString calc = FormatFloat(QStringLiteral("#0.##"), item->Get_Value(item->FStadProekt)) + QChar('%');
            if (k && k->Koef.GetCount() > 0)
                calc += k->Koef.GetListMultForRascBase(line.get_VidZatratVal(), false, QString());
            calc += QStringLiteral(" = ") + Amount(item->FSummaStatic);
            ContBlock({{2, kind, 6, 1, 36, 5, 0, col3}, {3, calc, 1, 1, 36, 5, 0, columns[4] - columns[3] - 5}}, row,
                      contY);
        }
    }

    TCollConstructivVid *parts = line.ProjPart.get();
    // The structural elements follow the same pattern as the work kinds: a summary if the set was
    // changed, then the optional list with a heading that depends on it.
    if (parts && parts->GetChange())
        ContBlock({{2, parts->GetItogString(L), 6, 6, 36, 5, 0, col3}}, r6, contY);
    if (PrintOpt && PrintOpt->IsPrintProjPartRasc && !section && parts && parts->Count() > 0) {
        const QString heading = parts->GetChange()
                                    ? QStringLiteral("в т.ч.:  ")
                                    : Lang(QStringLiteral("По видам конструктивных элементов:"),
                                           QStringLiteral("За видами конструктивних елементів:"));
        ContBlock({{2, heading, 1, 1, 36, 5, 0, col3}}, r, contY);
        if (const TCollConstructiv *set = parts->GetCurrentConstructiv()) {
            for (int i = 0; i < set->Count(); ++i) {
                const TConstructivElement *e = set->Getitem(i);
                if (!e || !e->FIsEnable)
                    continue;
                // The amount of an element is computed from SummWOConstr of the whole set, whereas
                // the work kinds above print a stored sum.
                const QString calc = FormatFloat(QStringLiteral("#0.##"), e->FValue) + QStringLiteral("% = ") +
                                     Amount(e->Summ(parts->SummWOConstr));
                ContBlock({{2, e->GetNameValue(L), 6, 1, 36, 5, 0, col3},
                           {3, calc, 1, 1, 36, 5, 0, columns[4] - columns[3] - 5}},
                          row, contY);
            }
        }
    }

    // The line is closed: the rules reach one row below, the table is ruled
    // across where the line ends.
    for (int32_t x : columns)
        Line(x, -10, x, r);
    Line(columns.front(), 0, columns.back(), 0);
}

// Prints one row of the work-kind summary, with the name across the second and third columns. An
// empty percent or amount leaves its cell blank, which is how the heading row is made.
void prSmetaBase::VidRabotRow(const QString &name, const QString &percent, const QString &amount)
{
    const int32_t row = TextHeight(1) + 10;
    QStringList names;
    MeasureWith(1);
    Wrap(names, columns[3] - columns[1] - 5, name);
    RestoreFont();
    // At least one row is kept for an empty name, so that the rules still have a height.
    const int32_t R = row * int32_t(std::max<qsizetype>(names.size(), 1));
    // The whole row moves to the next page together, after the table has been ruled off on the
    // current one.
    if (!Fits(R)) {
        Line(columns.front(), 0, columns.back(), 0);
        NextPage(true);
    }
    SelectFont(1);
    for (int j = 0; j < names.size(); ++j)
        Text(columns[1] + 5, j * row, columns[3], (j + 1) * row, names[j], 36);
    if (!percent.isEmpty())
        Text(columns[3], 0, columns[4], row, percent, 37);
    if (!amount.isEmpty()) {
        SelectFont(7);
        Text(columns[4], 0, columns[5] - 10, row, amount, 38);
    }
    // Boundary 2 is skipped because the name runs across it.
    for (int b : {0, 1, 3, 4, 5})
        Line(columns[size_t(b)], 0, columns[size_t(b)], R);
    Lay.StartY += RoundPx(R * Lay.Sym);
}

// Lists the enabled work kinds with percentage and amount under a heading row. The heading is
// printed even when no kind is enabled. Callers draw the closing horizontal rule.
void prSmetaBase::PrintVidRabotSummary(const TCollProcentRasc &proc)
{
    VidRabotRow(Lang(QStringLiteral("По видам проектных работ:"), QStringLiteral("По видам проектних робіт:")),
                QString(), QString());
    for (int i = 0; i < proc.Count(); ++i) {
        const TProcentRasc *item = proc.GetItem(i);
        if (!item || !item->FIsEnable)
            continue;
        VidRabotRow(item->GetNameValue(LangIndex()),
                    FormatFloat(QStringLiteral("#0.##"), item->Get_Value(item->FStadProekt)) + QChar('%'),
                    Amount(item->FSummaStatic));
    }
}

void prSmetaBase::PrintKoeffDC()
{
    const TCollKoefficentDC *dc = SmDoc->GetKoeffDCList();
    // No coefficient list, or a coefficient of exactly 1, leaves the total unchanged, so neither
    // of the two rows is printed.
    if (!dc || dc->GetCalcByVidZatrat() == 1)
        return;
    const int32_t r = TextHeight(1) + 10;
    BreakIfNeeded(r, true);
    int32_t h = 0;
    int32_t most = 0;
    // most is carried through the cells of a row and then sets both the length of its rules and
    // the step of StartY, so it has to be cleared before the second row.
    MultiStrInRamka(columns[1], columns[3], r, dc->GetNameLang(LangIndex()), 1, 36, h, most, false);
    MultiStrInRamka(columns[3], columns[4] - 10, r, FormatFloat(QStringLiteral("##0.00##"), dc->GetCalcByVidZatrat()),
                    7, 38, h, most, false);
    PrintColumns({columns[0], columns[1], columns[3], columns[4], columns[5]}, most);
    Lay.StartY += RoundPx(most * Lay.Sym);

    most = 0;
    MultiStrInRamka(columns[1], columns[3], r,
                    Lang(QStringLiteral("Итого по смете с учетом коэффициента: "),
                         QStringLiteral("Всього за кошторисом з урахуванням коефіцієнта: ")),
                    1, 36, h, most, false);
    // Rounded to the project's decimals before Amount scales it. With two decimals, 1234.567
    // becomes 1234.57 and, in thousands, 1.23457 goes to the mask.
    MultiStrInRamka(columns[3], columns[5] - 10, r,
                    Amount(RoundF(Proj->FDigCount, SmDoc->GetSummaBezNDSWithKoeffDC())), 7, 38, h, most, false);
    PrintColumns({columns[0], columns[1], columns[3], columns[5]}, most);
    Lay.StartY += RoundPx(most * Lay.Sym);
}

// Prints the lines of a list and then its total, calling itself for the contents of each section.
// top marks the outermost list, which gets the document's total row; a nested list gets a section
// subtotal and, if the option is on, its own work-kind summary.
void prSmetaBase::PrintRascList(TCollRascenkaParent &list, bool top)
{
    const bool note = PrintOpt && PrintOpt->IsPrintNote;
    for (int i = 0; i < list.Count(); ++i) {
        TRascenkaParent *line = list.GetItem(i);
        if (!line)
            continue;
        // Notes depend on the print option alone, other lines on whether they are counted. A
        // skipped line never reaches the type check below.
        if (line->ClassType == tpNote ? !note : !line->get_IsCalculate())
            continue;
        // Accepts the known line types and stops printing with an exception for any other; a new
        // type has to be added here before it can be printed.
        switch (line->ClassType) {
        case tpBase:
        case tpNote:
        case tpTextPos:
        case tpRazdel:
        case tpN2:
        case tpCalc:
        case tpObserveNew:
            break;
        default:
            throw EPrintSmeta(Tr(QStringLiteral("Указанного типа расцеки нет!")));
        }
        PrintRascLine(*line);
        // The section's own row comes first, then its contents, so headings precede their lines at
        // every depth.
        if (line->ClassType == tpRazdel) {
            if (auto *section = dynamic_cast<TRascenkaRazdel *>(line); section && section->CollRasc)
                PrintRascList(*section->CollRasc, false);
        }
    }

    const bool thousands = PrintOpt && PrintOpt->RoundDig != 0;
    const double sum = thousands ? list.FSummaBezNds / 1000.0 : list.FSummaBezNds;
    const QString amount = FormatFloat(fmtPrn, sum);
    if (top) {
        const QString label = Dogovor()
                                  ? Lang(QStringLiteral("Итого по договорной цене"), QStringLiteral("Разом за договірною ціною"))
                              : Method() == 0 ? Lang(QStringLiteral("Итого по смете"), QStringLiteral("Всього по кошторису"))
                                              : Lang(QStringLiteral("Итого"), QStringLiteral("Разом"));
        PrintTotalRow(label, amount);
    } else {
        const int32_t r = TextHeight(1) + 10;
        BreakIfNeeded(r, true);
        SelectFont(1);
        // Unlike the top total, the subtotal keeps its amount inside the last column, so all
        // boundaries can be ruled through the row.
        Text(columns[1] + 10, 0, columns[2], r,
             Lang(QStringLiteral("Итого по разделу"), QStringLiteral("Разом по розділу")), 36);
        SelectFont(7);
        Text(columns[4], 0, columns[5] - 10, r, amount, 38);
        for (int32_t x : columns)
            Line(x, 0, x, r);
        Line(columns.front(), r, columns.back(), r);
        Lay.StartY += RoundPx(r * Lay.Sym);
    }
    // The outermost list is left out because PrintBody prints its summary itself, after the
    // coefficient block.
    if (!top && PrintOpt && PrintOpt->IsPrintVidRabotRazdel && list.Proc && list.Proc->Count() > 0)
        PrintVidRabotSummary(*list.Proc);
    // The list is closed.
    Line(columns.front(), 0, columns.back(), 0);
}

void prSmetaBase::PrintTotalRow(const QString &label, const QString &amount, bool allRules)
{
    const int32_t r = TextHeight(1) + 10;
    BreakIfNeeded(r, true);
    SelectFont(1);
    Text(columns[1] + 10, 0, columns[2], r, label, 36);
    SelectFont(7);
    Text(columns[3], 0, columns[5] - 10, r, amount, 38);
    // By default boundaries 2 and 4 are omitted, since the amount is drawn across the last two
    // columns; allRules draws them all the same.
    const std::vector<int32_t> rules =
        allRules ? columns : std::vector<int32_t>{columns[0], columns[1], columns[3], columns[5]};
    for (int32_t x : rules)
        Line(x, 0, x, r);
    Line(columns.front(), r, columns.back(), r);
    Lay.StartY += RoundPx(r * Lay.Sym);
}

// Prints one additional cost in one of two layouts, chosen by textShift. Zero hands the cells to
// PrintRow with the given gap; a positive shift lays the row out here, lowering the text but not
// the rules, and gap is then not used.
void prSmetaBase::PrintDopZatRow(const TDopZatrati &dz, const QString &name, const QString &basis, int32_t gap,
                                 int32_t textShift)
{
    const bool thousands = PrintOpt && PrintOpt->RoundDig != 0;
    const QString amount = FormatFloat(fmtPrnDZ, thousands ? dz.Value / 1000.0 : dz.Value);
    const int32_t row = TextHeight(7) + 10;
    const std::vector<TRowCell> cells = {
        {QString(), 1, 1, 36, 5, 0, 0},
        {name, dz.FormatBold ? 5 : 1, 1, uint16_t(dz.AlignRight ? 38 : 36), 5, 10, 5},
        {basis, 1, 1, 36, 5, 0, 5},
        {dz.IsPrint ? dz.FormulaDig : QString(), 7, textShift > 0 ? 7 : 1, 36, 5, 0, textShift > 0 ? 10 : 5},
        {amount, dz.FormatBold ? 8 : 7, 7, 38, 0, 10, 10},
    };
    if (textShift == 0) {
        PrintRow(cells, row, gap);
        return;
    }
    // The project's lines: every text 0.4 mm lower inside its row.
    std::vector<QStringList> lines;
    // The height must be known before the page check, so wrapping comes first; the wrapped lines
    // are then reused for drawing.
    const int32_t R = row * int32_t(WrapCells(columns, cells, lines));
    BreakIfNeeded(R, true);
    DrawCells(columns, cells, lines, row, textShift);
    for (int32_t x : columns)
        Line(x, 0, x, R);
    Line(columns.front(), R, columns.back(), R);
    Lay.StartY += RoundPx(R * Lay.Sym);
}

void prSmetaBase::PrintDopZat()
{
    const int L = LangIndex();
    // The estimate's costs join the name and its printable form with '#', the line break, and also
    // show their basis.
    for (const TDopZatrati *dz : EstimateDopZat(true))
        PrintDopZatRow(*dz, dz->Name[L] + QChar('#') + dz->getNamePrintable(L, false), dz->NameRaschObosnov[L], 10, 0);
    // The project's costs have no basis and no gap; the shift of 4 units selects the second layout
    // of PrintDopZatRow.
    for (const TDopZatrati *dz : ProjectDopZat())
        PrintDopZatRow(*dz, ProjectDopZatName(*dz, dz->Name[L]), QString(), 0, 4);
}
