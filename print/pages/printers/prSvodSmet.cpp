/*
 * Lays out the summary estimate of a whole project, so it works from Proj alone and takes no
 * single document. Prepare fixes the money unit, the column edges and the signature layout, and
 * the later steps rely on them: each amount goes through the same divisor and mask, and the rows
 * are placed by the shared edges. The estimates are listed one per row, but the totals under them
 * are read from the project and not added up from the rows. The calculation method changes only
 * the wording here.
 */
#include "prSvodSmet.h"

#include "UClassDopzatrati.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassSmeta.h"
#include "UClassSmetaSMRCommon.h"
#include "UClassTypeAndConst.h"
#include "Util.h"

#include <algorithm>

prSvodSmet::prSvodSmet(TPrLayout &layout) : TPrinterFrame(layout, 0) {}

int prSvodSmet::Method() const { return Proj && Proj->FTypeSmeta == 1 ? 1 : 0; }

// Depends on SetMoney having run. With a ThousDiv of 1000 a value of 1234567 reaches the mask as
// 1234.567.
QString prSvodSmet::Amount(double value) const { return FormatFloat(fmtPrn, value / ThousDiv); }

void prSvodSmet::SetTableColumns(int32_t W)
{
    const int32_t stNum = ColumnWidth(W, 0.06, 80, 100);
    const int32_t stStad = ColumnWidth(W, 0.26, 350, 600);
    const int32_t stSmetaNum = ColumnWidth(W, 0.09, 150, 250);
    const int32_t stIzisk = ColumnWidth(W, 0.1, 200, 250);
    const int32_t stProj = ColumnWidth(W, 0.1, 200, 250);
    const int32_t stVsego = ColumnWidth(W, 0.12, 200, 300);
    // The description column takes what the other six leave, so the seven widths add up to W
    // exactly: if those six take 1440 of 2000, it gets 560.
    const int32_t stHar = W - stNum - stStad - stSmetaNum - stIzisk - stProj - stVsego;
    SetColumns({stNum, stStad, stHar, stSmetaNum, stIzisk, stProj, stVsego});
    // Must follow SetColumns, as it reads the new edges. In the rows by kind of work the name
    // spans table columns 2-3, the percentage 4-5 and the amount 6-7, so their rules continue
    // those of the table.
    columnsVid = {0, columns[1], columns[3], columns[5], columns[7]};
}

// Divisor, header word and mask change together, because the amounts must match the unit named in
// the table head. An FDigCount of 0 means thousands; any other count prints undivided amounts with
// a mask built from it.
void prSvodSmet::SetMoney()
{
    if (Proj->FDigCount == 0) {
        ThousDiv = 1000;
        stHeaderMoney = Lang(QStringLiteral("тыс."), QStringLiteral("тис."));
        fmtPrn = GetFormatString(0, true, false, true);
    } else {
        ThousDiv = 1;
        stHeaderMoney.clear();
        fmtPrn = GetFormatString(Proj->FDigCount, false, false, true);
    }
}

bool prSvodSmet::Print(IPrintDC &CDC, TCollSmetaDocument &CProj, TSmetaDocument *, int32_t mFirstPage,
                       int32_t mLastPage, int32_t mPageWidth, int32_t mPageHeight, int32_t mFromTop,
                       int32_t mFromLeft)
{
    // The document argument is ignored and null goes on instead, so nothing in this printer may
    // count on a current document.
    return TPrinterFrame::Print(CDC, CProj, nullptr, mFirstPage, mLastPage, mPageWidth, mPageHeight, mFromTop,
                                mFromLeft);
}

void prSvodSmet::Prepare()
{
    SetMoney();
    // The signature layout below is cut at the table's edges, so the columns have to be set before
    // it; the seal starts at the left edge of the second column.
    SetTableColumns(TableWidth());
    Podpisi = TPodpisLayout::Parts(0, columns[3], columns[5], columns[7]);
    Podpisi.SealLeft = columns[1];
}

void prSvodSmet::PrintBody()
{
    PrintSmetaRows();
    PrintTotalRow();
    if (PrintOpt && PrintOpt->IsPrintVidRabotSmeta)
        PrintVidRabot();
    PrintDopZat();
}

// ---------------------------------------------------------------------------
// Title block.

void prSvodSmet::Caption(const QString &text, int bands)
{
    // bands counts caption heights to move down: 1 ends right under the text, 2 leaves one empty
    // band below it.
    const int32_t band = TextHeight(0);
    SelectFont(0);
    Text(0, 0, RightEdge(), band, text, 37);
    Lay.StartY += RoundPx(bands * band * Lay.Sym);
}

// Moves down by row plus the height MultiStrInRamka gives back: with a row of 40, a name 80 high
// moves StartY by 120. A blank name draws nothing and moves it by 40, but the rule is still drawn.
// gapAfterRule counts from the new StartY, 10 above the rule, so a gap of 15 leaves 5 under it.
void prSvodSmet::NameBlock(const QString &name, bool bold, int32_t gapAfterRule)
{
    const int32_t row = TextHeight(0) + 10;
    int32_t height = 0;
    if (!name.trimmed().isEmpty()) {
        int32_t most = 0;
        MultiStrInRamka(0, RightEdge(), row, name, bold ? 5 : 1, 37, height, most, false);
    }
    Lay.StartY += RoundPx((row + height) * Lay.Sym);
    Line(0, 10, RightEdge(), 10);
    Lay.StartY += RoundPx(gapAfterRule * Lay.Sym);
}

void prSvodSmet::PrintTitle()
{
    const int32_t right = RightEdge();
    const bool m1 = Method() == 1;

    const int32_t h5 = TextHeight(5) + 20;
    SelectFont(5);
    Text(0, 0, right, h5, QStringLiteral("Форма № 1-П"), 38);
    Lay.StartY += RoundPx(h5 * Lay.Sym);

    const int32_t h3 = TextHeight(3) + 20;
    SelectFont(3);
    const QString num = Proj->Num.trimmed().isEmpty() ? QString() : QStringLiteral("№") + Proj->Num;
    Text(0, 0, right, h3, Lang(QStringLiteral("СВОДНАЯ СМЕТА "), QStringLiteral("ЗВЕДЕНИЙ КОШТОРИС ")) + num, 37);
    Lay.StartY += RoundPx(h3 * Lay.Sym);

    const int32_t h1 = TextHeight(1) + 20;
    SelectFont(1);
    Text(0, 0, right, h1,
         Lang(QStringLiteral("на проектные и изыскательские работы"),
              m1 ? QStringLiteral("на проектні і вишукувальні роботи")
                 : QStringLiteral("на проектні та вишукувальні роботи")),
         33);
    Lay.StartY += RoundPx(2 * h1 * Lay.Sym);

    // The construction, centred over the table and ruled under.
    const int nameFont = PrintOpt && PrintOpt->IsBoldNameDoc ? 5 : 1;
    QStringList lines;
    // Wrapping must measure in the font the lines are drawn in, or they could overrun the width.
    // RestoreFont ends the measuring, so the drawing font is selected separately afterwards.
    MeasureWith(nameFont);
    Wrap(lines, right, Proj->NameStrojka);
    RestoreFont();
    const int32_t lh = TextHeight(nameFont);
    SelectFont(nameFont);
    for (int i = 0; i < lines.size(); ++i)
        Text(0, 10 + i * lh, right, 10 + (i + 1) * lh, lines[i], 37);
    Lay.StartY += RoundPx((int32_t(lines.size()) * lh + 10) * Lay.Sym);
    Line(0, 10, right, 10);
    Lay.StartY += RoundPx(15 * Lay.Sym);
    Caption(m1 ? Lang(QStringLiteral("(наименование объекта строительства)"),
                      QStringLiteral("(найменування об'єкта будівництва)"))
               : Lang(QStringLiteral("(наименование строительства)"), QStringLiteral("(найменування будівництва)")),
            2);

    NameBlock(Proj->NamePodryad, PrintOpt && PrintOpt->IsBoldPodryad, 15);
    Caption(m1 ? Lang(QStringLiteral("(наименование проектной и изыскательской организации)"),
                      QStringLiteral("(найменування проектної та вишукувальної організації)"))
               : Lang(QStringLiteral("(наименование проектной организации)"),
                      QStringLiteral("(найменування проектної організації)")),
            2);

    NameBlock(Proj->NameZakaz, PrintOpt && PrintOpt->IsBoldZakaz, 19);
    Caption(Lang(QStringLiteral("(наименование организации-заказчика)"),
                 QStringLiteral("(найменування організації-замовника)")),
            1);
    Lay.StartY += RoundPx(20 * Lay.Sym);
}

// ---------------------------------------------------------------------------
// Table.

void prSvodSmet::PrintTableHead()
{
    Lay.StartY += RoundPx(50 * Lay.Sym);
    const bool m1 = Method() == 1;
    const int32_t g = RowHeight(6);
    SelectFont(6);
    // A cell over the columns from..to and the rows (1-based) from..to: its
    // text wrapped to the cell, lines centred from the top, framed.
    auto cell = [&](int from, int to, int rowFrom, int rowTo, const QString &text) {
        // Column numbers count from 1 and the edges from 0: cell(5, 7, 1, 3) runs from columns[4]
        // to columns[7] and from 0 to 3 * g. StartY stays put until all cells are drawn.
        const int32_t x0 = columns[size_t(from - 1)];
        const int32_t x1 = columns[size_t(to)];
        const int32_t y0 = (rowFrom - 1) * g;
        QStringList lines;
        Wrap(lines, x1 - x0, text);
        for (int j = 0; j < lines.size(); ++j)
            Text(x0, y0 + j * g, x1, y0 + (j + 1) * g, lines[j], 37);
        GRec(x0, y0, x1, rowTo * g);
    };
    cell(1, 1, 1, 5, Lang(QStringLiteral("№#п/п"), m1 ? QStringLiteral("Ч.ч.") : QStringLiteral("№#п/п")));
    cell(2, 2, 1, 5,
         Lang(QStringLiteral("Стадия проектирования и перечень выполняемых работ"),
              m1 ? QStringLiteral("Стадія проектування і перелік виконуваних робіт")
                 : QStringLiteral("Стадія проектування та перелік робіт, що виконуються")));
    cell(3, 3, 1, 5,
         m1 ? Lang(QStringLiteral("Наименование объекта строительства или вида работ"),
                   QStringLiteral("Найменування об'єкта будівництва або виду робіт"))
            : Lang(QStringLiteral("Характеристика проектируемого объекта"),
                   QStringLiteral("Характеристика об'єкта, що проектується")));
    cell(4, 4, 1, 5,
         m1 ? Lang(QStringLiteral("№№ смет"), QStringLiteral("№№ коштори-#сів"))
            : Lang(QStringLiteral("Ссылка на № смет по формам 2-П, 3-П"),
                   QStringLiteral("Посилання на № кошторисів по формах 2-П, 3-П")));
    // The cost heading has rows 1-3 over three columns and its parts have rows 4-5, so changed
    // wording must wrap to at most three and two lines to stay inside the frames.
    cell(5, 7, 1, 3,
         Lang(QStringLiteral("Полная стоимость работ,#"), QStringLiteral("Повна вартість робіт,#")) + stHeaderMoney +
             QStringLiteral("грн."));
    cell(5, 5, 4, 5, Lang(QStringLiteral("изыска-#тельских"), QStringLiteral("вишуку-#вальних")));
    cell(6, 6, 4, 5, Lang(QStringLiteral("проект-#ных"), QStringLiteral("проект-#них")));
    cell(7, 7, 4, 5, Lang(QStringLiteral("всего"), QStringLiteral("всього")));
    Lay.StartY += RoundPx(5 * g * Lay.Sym);
}

// The source of the stage depends on the kind of estimate: one from construction cost gives the
// name from its active stage set, the others look up their stage ID. The text is empty for
// tdObserve and when the stage set is missing.
QString prSvodSmet::StageOf(TSmetaDocument &smeta, int lang)
{
    switch (smeta.TypeSmeta) {
    case tdSMR:
        if (auto *smr = dynamic_cast<TSmetaDocumentSMRCommon *>(&smeta); smr && smr->Stadii)
            return smr->Stadii->GetNameActiveStad(lang);
        return QString();
    case tdObserve:
        return QString();
    default:
        return GetStadiyaName(smeta.get_StadSmetaID(), lang);
    }
}

// Gives the whole sum or 0, not a share of it. Base estimates are told apart by their kind, above
// 0 here and exactly 0 in DesignPart, so one cannot count in both; the other listed types go by
// the group of their GetVidzatratKind. A type not listed gives 0, though its sum still appears in
// the last column.
double prSvodSmet::SurveyPart(TSmetaDocument &smeta)
{
    bool counts = false;
    switch (smeta.TypeSmeta) {
    case tdBase: counts = smeta.GetSmetaKind() > 0; break;
    case tdManual:
    case tdSMR:
    case tdASUTP: counts = vzIziskGroup.Contains(smeta.GetVidzatratKind()); break;
    default: break;
    }
    return counts ? smeta.get_SummaBezNds() : 0;
}

// Works like SurveyPart but also takes tdExpertiza, which can therefore count only as design. A
// base estimate of kind 0 worth 5000 gives 0 for surveys, 5000 here and 5000 in the last column.
double prSvodSmet::DesignPart(TSmetaDocument &smeta)
{
    bool counts = false;
    switch (smeta.TypeSmeta) {
    case tdBase: counts = smeta.GetSmetaKind() == 0; break;
    case tdManual:
    case tdSMR:
    case tdExpertiza:
    case tdASUTP: counts = vzProektGroup.Contains(smeta.GetVidzatratKind()); break;
    default: break;
    }
    return counts ? smeta.get_SummaBezNds() : 0;
}

void prSvodSmet::PrintSmetaRows()
{
    const int L = LangIndex();
    const int32_t r = RowHeight(1);
    for (int i = 0; i < Proj->Count(); ++i) {
        TSmetaDocument *smeta = Proj->Item(i);
        // Consequence-class calculations are no estimates of works, and a
        // deleted estimate waits only for the save; both keep their
        // positions, so the numbers of the others do not move.
        if (!smeta || smeta->TypeSmeta == tdCategory || smeta->StateDoc == 1)
            continue;
        PrintRow({{QString::number(i + 1), 1, 1, 37, 0, 10, 0},
                  {StageOf(*smeta, L), 1, 1, 36, 0, 10, 0},
                  {smeta->get_Name(), 1, 1, 36, 0, 10, 0},
                  {smeta->get_Num(), 7, 1, 37, 0, 10, 0},
                  {Amount(SurveyPart(*smeta)), 7, 1, 38, 0, 10, 0},
                  {Amount(DesignPart(*smeta)), 7, 1, 38, 0, 10, 0},
                  {Amount(smeta->get_SummaBezNds()), 7, 1, 38, 0, 10, 0}},
                 r);
    }
}

// Both group sums are rounded to the project's digits before Amount scales them: with FDigCount 0
// a sum of 1234567.4 becomes 1234567 and only then 1234.567.
void prSvodSmet::PrintTotalRow()
{
    const QString label = Lang(QStringLiteral("Итого"), Method() == 1 ? QStringLiteral("Разом") : QStringLiteral("Всього"));
    const double survey = RoundF(Proj->FDigCount, Proj->getSumSmetaKind(vzIziskGroup, TTypeDocSet()));
    const double design = RoundF(Proj->FDigCount, Proj->getSumSmetaKind(vzProektGroup, TTypeDocSet()));
    PrintRow({{},
              {label, 1, 1, 38, 10, 10, 0},
              {},
              {},
              {Amount(survey), 7, 1, 38, 0, 10, 0},
              {Amount(design), 7, 1, 38, 0, 10, 0},
              {Amount(Proj->FSummaBezNDS), 7, 1, 38, 0, 10, 0}},
             RowHeight(1));
}

void prSvodSmet::VidRabotRow(const QString &name, int nameFont, const QString &percent, const QString &amount)
{
    const int32_t row = RowHeight(1);
    QStringList names;
    MeasureWith(nameFont);
    Wrap(names, columns[3] - columns[1], name);
    RestoreFont();
    // The wrapped name sets the height, with at least one row for an empty name; the percentage
    // and the amount stay on the first line.
    const int32_t R = row * int32_t(std::max<qsizetype>(names.size(), 1));
    // A row is not split between pages. These rows have only vertical rules, so the table is
    // closed with a line before the new page starts.
    if (!Fits(R)) {
        Line(columns.front(), 0, columns.back(), 0);
        NextPage(true);
    }
    SelectFont(nameFont);
    for (int j = 0; j < names.size(); ++j)
        Text(columns[1], j * row, columns[3] - 10, (j + 1) * row, names[j], 36);
    if (!percent.isEmpty()) {
        SelectFont(1);
        Text(columns[3], 0, columns[5], row, percent, 37);
    }
    if (!amount.isEmpty()) {
        SelectFont(7);
        Text(columns[5], 0, columns[7] - 10, row, amount, 38);
    }
    for (int32_t x : columnsVid)
        Line(x, 0, x, R);
    Lay.StartY += RoundPx(R * Lay.Sym);
}

void prSvodSmet::PrintVidRabot()
{
    const TCollProcentRasc *proc = Proj->get_Proc();
    VidRabotRow(Lang(QStringLiteral("По видам проектных работ:"), QStringLiteral("По видам проектних робіт:")), 1,
                QString(), QString());
    // The heading above is printed even when the list is missing or has nothing enabled. Each
    // percentage is read for the item's own FStadProekt.
    for (int i = 0; proc && i < proc->Count(); ++i) {
        const TProcentRasc *item = proc->GetItem(i);
        if (!item || !item->FIsEnable)
            continue;
        VidRabotRow(item->GetNameValue(LangIndex()), 6,
                    FormatFloat(QStringLiteral("#0.##"), item->Get_Value(item->FStadProekt)) + QChar('%'),
                    Amount(item->FSummaStatic));
    }
    Line(columns.front(), 0, columns.back(), 0);
}

void prSvodSmet::PrintDopZat()
{
    if (!Proj->DopZat)
        return;
    const int L = LangIndex();
    const TCollDopZatrati &list = *Proj->DopZat;
    for (int i = 0; i < list.Count(); ++i) {
        const TDopZatrati *dz = list.Item(i);
        // IsCalc decides whether the cost gets a row, IsPrint only whether its formula is shown in
        // the third column; without it that cell stays empty and the amount is still printed.
        if (!dz || !dz->IsCalc)
            continue;
        PrintRow({{},
                  {dz->Name[L], dz->FormatBold ? 5 : 1, 1, uint16_t(dz->AlignRight ? 38 : 36), 0, 10, 0},
                  {dz->IsPrint ? dz->FormulaDig : QString(), 7, 1, 36, 0, 10, 0},
                  {},
                  {},
                  {},
                  {Amount(dz->Value), dz->FormatBold ? 8 : 7, 1, 38, 0, 10, 0}},
                 RowHeight(1));
    }
}

void prSvodSmet::PrintTotal()
{
    const QString label =
        Lang(QStringLiteral("Всего по сводной смете: "), Method() == 1 ? QStringLiteral("Всього за зведеним кошторисом: ")
                                                                        : QStringLiteral("Всього по зведеному кошторису: "));
    // The total is passed as text already scaled by Amount, so it is in the same unit as the
    // table.
    PrintTotalInWords(label, RowHeight(1), false, false, Amount(Proj->FSummaAll), RightEdge());
}
