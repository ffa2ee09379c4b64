/*
 * Prints an estimate of works priced by their performers' labour, with one of two table layouts
 * chosen by the project: seven columns or six. Print checks the estimate and hands over to the
 * frame's Print, for which Prepare fixes the layout flags, columns and signature positions that
 * the title, table head, body and totals then read. Rows are drawn in page units from Lay.StartY,
 * and a routine that finishes a row moves StartY below it, so drawing order is page order. Heights
 * are measured by the same wrapping that draws, which lets page breaks be decided before a row is
 * put down.
 */
#include "prSmetaManual.h"

#include "UClassDopzatrati.h"
#include "UClassIspol.h"
#include "UClassKoefficientDC.h"
#include "UClassPrint.h"
#include "UClassRascenkaManual.h"
#include "UClassSmeta.h"
#include "UClassSmetaManual.h"
#include "Util.h"

#include <algorithm>

namespace {

// Marks of a header line: a rule across the cell, or a fraction bar, above
// the line.
const QString FullLine = QStringLiteral("fullline");
const QString Fraction = QStringLiteral("fraction");

// The variable names the breakdown of the additional costs knows.
const QString ZpDop = QStringLiteral("ЗП_ДОП");
const QString ZpGrazhd = QStringLiteral("ЗП_ГРАЖД");

} // namespace

prSmetaManual::prSmetaManual(TPrLayout &layout) : TPrinterFrame(layout, 2) {}

// The order number when this document's own print options have PrintTitle 1. With no options, no
// entry for this PrintKind or another PrintTitle value it falls back to the project number.
QString prSmetaManual::HeaderKey() const
{
    const TPrintDoc *own = Proj->PrintOpt ? Proj->PrintOpt->Item(PrintKind) : nullptr;
    if (own && own->PrintTitle == 1)
        return Proj->ZakazNum;
    return QString::number(Proj->ProjNum);
}

// Boundary i of the current columns, with an index past the end held at the last one. The
// six-column table therefore accepts C(7) and gets its right edge, C(6), which the performer rules
// rely on. The columns must be set first: on an empty list the index would be -1.
int32_t prSmetaManual::C(int i) const { return columns[size_t(std::min<int>(i, int(columns.size()) - 1))]; }

// Dstu must already be set, since it picks the set of columns. In both sets the work's or post's
// name takes what the other columns leave, so the widths add up to d.
void prSmetaManual::SetTableColumns(int32_t d)
{
    if (!Dstu) {
        const int32_t num = ColumnWidth(d, 0.04, 70, 100);
        const int32_t kol = ColumnWidth(d, 0.09, 150, 170);
        const int32_t dolg = ColumnWidth(d, 0.20, 350, 400);
        const int32_t days = ColumnWidth(d, 0.08, 170, 200);
        const int32_t day = ColumnWidth(d, 0.10, 200, 240);
        const int32_t all = ColumnWidth(d, 0.12, 200, 240);
        SetColumns({num, d - num - kol - dolg - days - day - all, kol, dolg, days, day, all});
        // The totals reuse the table's last column for their amounts: C(6) to C(7) here, C(5) to
        // C(6) in the six-column table. Labels may run up to LabelEnd, across the columns in
        // between.
        LabelEnd = C(6);
    } else {
        const int32_t num = 130;
        const int32_t kol = ColumnWidth(d, 0.09, 150, 170);
        const int32_t days = 200;
        const int32_t day = ColumnWidth(d, 0.08, 180, 200);
        const int32_t all = ColumnWidth(d, 0.10, 200, 240);
        SetColumns({num, d - num - kol - days - day - all, kol, days, day, all});
        LabelEnd = C(5);
    }
    ValueLeft = LabelEnd;
    ValueRight = RightEdge();
}

// Manual has to be set and checked before the frame's Print runs, because Prepare and the body
// read it without testing for null. The cast gives null both for no estimate and for one of
// another kind, so the check below covers the two cases alike.
bool prSmetaManual::Print(IPrintDC &CDC, TCollSmetaDocument &CProj, TSmetaDocument *CDoc, int32_t mFirstPage,
                          int32_t mLastPage, int32_t mPageWidth, int32_t mPageHeight, int32_t mFromTop,
                          int32_t mFromLeft)
{
    Manual = dynamic_cast<TSmetaDocumentManual *>(CDoc);
    // Only an estimate by labour has works and performers to print.
    CheckPrintSmeta(Manual, PrintKind);
    return TPrinterFrame::Print(CDC, CProj, CDoc, mFirstPage, mLastPage, mPageWidth, mPageHeight, mFromTop,
                                mFromLeft);
}

// The order matters: Dstu selects the columns, and the signature block is placed on the boundaries
// those columns give.
void prSmetaManual::Prepare()
{
    Dstu = Proj->FTypeSmeta != 0;
    // Calculation types 0 and 2 print the performers' wages, with labour contracts and civil
    // contracts shown apart in the table. Other types print the cost per day and in total, without
    // that split.
    Wage = Manual->FTypeCalc3P == 0 || Manual->FTypeCalc3P == 2;
    fmtDZ = fmtPrn;
    SetTableColumns(TableWidth());
    // The signature block follows the table's rules: post on the left, signature line in the
    // middle, name up to 10 short of the right edge. The two layouts need their own indices
    // because the same index means a different column in each.
    if (!Dstu) {
        Podpisi.DolgLeft = C(0);
        Podpisi.DolgRight = C(3);
        Podpisi.DolgWrap = C(3) - C(0);
        Podpisi.LineLeft = C(3) + 20;
        Podpisi.LineRight = C(5) - 20;
        Podpisi.NameLeft = C(5);
        Podpisi.NameRight = C(7) - 10;
        Podpisi.NameWrap = C(7) - C(5);
    } else {
        Podpisi.DolgLeft = C(0);
        Podpisi.DolgRight = C(2) - 10;
        Podpisi.DolgWrap = C(2) - C(0);
        Podpisi.LineLeft = C(3) - 20;
        Podpisi.LineRight = C(4) - 20;
        Podpisi.NameLeft = C(4);
        Podpisi.NameRight = C(6) - 10;
        Podpisi.NameWrap = C(6) - C(4);
    }
    Podpisi.Underscores = 20;
    Podpisi.Gap = 40;
    Podpisi.AdvanceByLastSignature = true;
}

// The head must match the columns set in Prepare, so it branches on the same Dstu flag as the body
// does.
void prSmetaManual::PrintTableHead()
{
    if (Dstu)
        PrintTableHeadDSTU();
    else
        PrintTableHeadDBN();
}

void prSmetaManual::PrintBody()
{
    if (Dstu)
        PrintBodyDSTU();
    else
        PrintBodyDBN();
}

// ---------------------------------------------------------------------------
// Title.

void prSmetaManual::PrintTitle()
{
    // Coordinates passed to Text count from StartY in page units, while StartY itself is kept
    // scaled by Lay.Sym. That is why each block is drawn from 0 and then followed by a rounded,
    // scaled step.
    const int32_t right = RightEdge();
    if (!Dogovor()) {
        const int32_t h5 = TextHeight(5) + 20;
        SelectFont(5);
        Text(0, 0, right, h5, QStringLiteral("Форма № 3-П"), 38);
        Lay.StartY += RoundPx(h5 * Lay.Sym);
        const int32_t t1 = TextHeight(1);
        SelectFont(1);
        Text(0, 0, right, t1 + 20, Lang(QStringLiteral("Приложение к "), QStringLiteral("Додаток до")) + Proj->Prilog,
             36);
        Lay.StartY += RoundPx((t1 + 20) * Lay.Sym);
        // An order number that is empty or only blanks is replaced by seven underscores, leaving
        // room to write it in by hand.
        const QString order = Proj->get_NumZak().trimmed();
        Text(0, 0, right, t1 + 20,
             Lang(QStringLiteral("Заказ № "), QStringLiteral("Замовлення № ")) +
                 (order.isEmpty() ? QString(7, QChar('_')) : order),
             38);
        Lay.StartY += RoundPx((t1 + 40) * Lay.Sym);
    } else {
        // A contract price has no form number, appendix or order lines. It leaves blank the height
        // of two form-number rows instead, so its title does not start at the very top.
        Lay.StartY += RoundPx((2 * TextHeight(5) + 40) * Lay.Sym);
    }

    const int32_t h3 = TextHeight(3) + 20;
    SelectFont(3);
    const QString title = Dogovor() ? Lang(QStringLiteral("Договорная цена № "), QStringLiteral("Договірна ціна № "))
                                    : Lang(QStringLiteral("СМЕТА №"), QStringLiteral("КОШТОРИС №"));
    Text(0, 0, right, h3, title + SmDoc->Num, 37);
    Lay.StartY += RoundPx(h3 * Lay.Sym);

    const int32_t h1 = TextHeight(1) + 20;
    SelectFont(1);
    // Only the text is conditional: the row's height is added below in either case, so a contract
    // price has an empty row here.
    if (!Dogovor())
        Text(0, 0, right, h1, Lang(QStringLiteral("на выполнение работ"), QStringLiteral("на виконання робіт")), 37);
    Lay.StartY += RoundPx(h1 * Lay.Sym);

    const int32_t row = RowHeight(1);
    const QString objLabel =
        !Dstu ? Lang(QStringLiteral("Наименование предприятия, стройки, сооружения, стадии проектирования, этапа, "
                                    "вида проектных или изыскательских работ: "),
                     QStringLiteral("Найменування підприємства, будівництва, спорудження, стадії проектування, "
                                    "етапу, виду проектних або вишукувальних робіт: "))
              : Lang(QStringLiteral("Наименование объекта строительства, стадии проектирования, вида проектных или "
                                    "изыскательских работ"),
                     QStringLiteral("Найменування об'єкта будівництва, стадії проектування, виду проектних або "
                                    "вишукувальних робіт"));
    // The object's name starts at the middle of the page, and its label stops 150 before that. The
    // block takes the rows LabelValue reports plus one spare: 3 rows move StartY by 4 row heights.
    const int32_t h = right / 2;
    const int n = LabelValue(objLabel, h - 150, OrLine(SmDoc->NameStrojka.trimmed()), h, right - 50, right - h - 50,
                             PrintOpt && PrintOpt->IsBoldNameDoc ? 5 : 1);
    Lay.StartY += RoundPx((n + 1) * row * Lay.Sym);

    const QString podrLabel =
        Lang(QStringLiteral("Наименование проектной организации: "), QStringLiteral("Найменування проектної організації: "));
    // The value starts 10 past the label's width as measured in font 5 and may run to 100 before
    // the right edge. A longer label thus narrows the value instead of running into it.
    int32_t w = TextWidth(5, podrLabel) + 10;
    int k = LabelValue(podrLabel, w, OrLine(Proj->NamePodryad.trimmed()), w, right - 100, right - w - 100,
                       PrintOpt && PrintOpt->IsBoldPodryad ? 5 : 1);
    Lay.StartY += RoundPx(k * row * Lay.Sym);
    const QString zakLabel = Lang(QStringLiteral("Наименование организации-заказчика: "),
                                  QStringLiteral("Найменування організації-замовника: "));
    w = TextWidth(5, zakLabel) + 10;
    k = LabelValue(zakLabel, w, OrLine(Proj->NameZakaz.trimmed()), w, right - 100, right - w - 100,
                   PrintOpt && PrintOpt->IsBoldZakaz ? 5 : 1);
    Lay.StartY += RoundPx(k * row * Lay.Sym);
}

// ---------------------------------------------------------------------------
// Table headers.

int32_t prSmetaManual::HeaderCell(int32_t x0, int32_t x1, int32_t y0, const QString &text)
{
    const int32_t g = RowHeight(6);
    SelectFont(6);
    QStringList lines;
    Wrap(lines, x1 - x0, text);
    int32_t y = y0;
    for (QString line : lines) {
        // The mark travels inside the text so that it stays with its line through wrapping; it is
        // removed before the line is drawn. A full rule meets both column boundaries, a fraction
        // bar stops 15 short of each.
        if (line.contains(FullLine)) {
            line.remove(FullLine);
            Line(x0, y + 3, x1, y + 3);
            y += 4;
        } else if (line.contains(Fraction)) {
            line.remove(Fraction);
            Line(x0 + 15, y + 3, x1 - 15, y + 3);
            y += 4;
        }
        Text(x0, y, x1, y + g, line, 37);
        y += g;
    }
    return y - y0;
}

// Works in two passes: the cells are wrapped first to find the common height H, then drawn, since
// the frames of all seven cells need H. Both passes use font 6 and the same widths, so the line
// counts agree.
void prSmetaManual::PrintTableHeadDBN()
{
    const QStringList texts =
        Wage ? QStringList{QStringLiteral("№#п/п"),
                           Lang(QStringLiteral("Перечень выполняемых работ"), QStringLiteral("Перелік виконуваних робіт")),
                           Lang(QStringLiteral("количество"), QStringLiteral("кількість")),
                           Lang(QStringLiteral("должность"), QStringLiteral("посада")),
                           Lang(QStringLiteral("Количество чел.-дней#fulllineпо трудовым договорам#fraction по "
                                               "гражданско-правовым договорам"),
                                QStringLiteral("Кількість люд.-днів#fullline за трудовими договорами#fraction за "
                                               "цивільнго-правовими договорами")),
                           Lang(QStringLiteral("Основная заработная плата за 1 день,грн#fulllineВознаграждение по ГПД "
                                               "за 1 день,грн"),
                                QStringLiteral("Основна заробітна плата за 1 день,грн#fulllineВинагорода за ЦПД за 1 "
                                               "день,грн")),
                           Lang(QStringLiteral("Всего заработная плата исполнителей работ,грн"),
                                QStringLiteral("Всього заробітна плата виконавців робіт,грн"))}
             : QStringList{QStringLiteral("№#п/п"),
                           Lang(QStringLiteral("Перечень выполняемых работ"), QStringLiteral("Перелік виконуваних робіт")),
                           Lang(QStringLiteral("количество"), QStringLiteral("кількість")),
                           Lang(QStringLiteral("должность"), QStringLiteral("посада")),
                           Lang(QStringLiteral("Количество чел.-дней"), QStringLiteral("Кількість люд.-днів")),
                           Lang(QStringLiteral("Показатель сметной стоимости в расчете на 1 чел-день,грн"),
                                QStringLiteral("Показник кошторисної вартості розраховуючи на 1 люд-день,грн")),
                           Lang(QStringLiteral("Всего,грн"), QStringLiteral("Всього,грн"))};
    const int32_t g = RowHeight(6);
    // The header is as many rows high as its fullest cell; a header whose
    // first fullest cell is the work's takes two rows.
    MeasureWith(6);
    int most = 0;
    int first = 0;
    // The rules above marked lines take 0.4 mm each.
    int32_t marks = 0;
    for (int i = 0; i < 7; ++i) {
        QStringList lines;
        Wrap(lines, C(i + 1) - C(i), texts[i]);
        // The strict comparison keeps the leftmost of several equally full cells in first, and the
        // test after the loop depends on that.
        if (int(lines.size()) > most) {
            most = int(lines.size());
            first = i;
        }
        // Mirrors the 4 units HeaderCell adds per marked line. The days heading of the wage form
        // has one full rule and one fraction bar, so it asks for 8.
        const int32_t cellMarks = 4 * int32_t(lines.filter(FullLine).size() + lines.filter(Fraction).size());
        marks = std::max(marks, cellMarks);
    }
    RestoreFont();
    if (first == 1)
        most = 2;
    // Never shorter than the fullest cell with its rules.
    const int32_t H = most * g + marks;

    SelectFont(6);
    // The heading over the quantity and post columns takes the first row. Those two cells, i of 2
    // and 3, therefore start at g, while the others start at the top.
    Text(C(2), 0, C(4), g, Lang(QStringLiteral("Исполнители"), QStringLiteral("Виконавці")), 37);
    GRec(C(2), 0, C(4), H);
    for (int i = 0; i < 7; ++i) {
        const int32_t top = i == 2 || i == 3 ? g : 0;
        HeaderCell(C(i), C(i + 1), top, texts[i]);
        GRec(C(i), top, C(i + 1), H);
    }
    Lay.StartY += RoundPx(H * Lay.Sym);
}

// Draws the headings first and collects their greatest height in H; the vertical rules and the
// bottom rule come last because only then is H known.
void prSmetaManual::PrintTableHeadDSTU()
{
    Line(C(0), 0, C(6), 0);
    int32_t H = 0;
    H = std::max(H, HeaderCell(C(0), C(1), 0, QStringLiteral("№#п/п")));
    H = std::max(H, HeaderCell(C(1), C(2), 0,
                               Lang(QStringLiteral("Наименование должностей исполнителей (производственный персонал)"),
                                    QStringLiteral("Найменування посад виконавців (виробничий персонал)"))));
    H = std::max(H, HeaderCell(C(2), C(3), 0, Lang(QStringLiteral("Коли-#чество людей"), QStringLiteral("Кількість осіб"))));
    // Kept apart from H because in the wage form this column is split below its heading, and the
    // split has to start under it.
    const int32_t labour =
        HeaderCell(C(3), C(4), 0, Lang(QStringLiteral("Затраты труда,# чел.-дней"), QStringLiteral("Витрати труда,# люд.-днів")));
    H = std::max(H, labour);
    if (!Wage) {
        const int32_t group = HeaderCell(C(4), C(6), 0,
                                         Lang(QStringLiteral("Показатель сметной стоимости, грн."),
                                              QStringLiteral("Показник кошторисної вартості, грн.")));
        const int32_t ruleY = group + 3;
        Line(C(4), ruleY, C(6), ruleY);
        const int32_t sub = std::max(HeaderCell(C(4), C(5), ruleY, QStringLiteral("за 1 день")),
                                     HeaderCell(C(5), C(6), ruleY, Lang(QStringLiteral("всего"), QStringLiteral("всього"))));
        // The boundary between the two sub-columns begins below the group heading, which spans
        // both. For the same reason the loop at the end leaves out index 5.
        Line(C(5), group, C(5), ruleY + sub);
        H = std::max(H, ruleY + sub);
    } else {
        const int32_t group = HeaderCell(C(4), C(6), 0,
                                         Lang(QStringLiteral("Заработная плата исполнителей, грн."),
                                              QStringLiteral("Заробітна плата виконавців, грн.")));
        // The rule runs under both the labour and the wage headings, so it is set by the taller
        // one: heights of 80 and 120 put it at 123.
        const int32_t ruleY = std::max(group, labour) + 3;
        Line(C(3), ruleY, C(6), ruleY);
        int32_t sub1 = HeaderCell(C(3), C(4), ruleY,
                                  Lang(QStringLiteral("по трудовым договорам"), QStringLiteral("за трудовими договорами")));
        sub1 = std::max(sub1, HeaderCell(C(4), C(5), ruleY,
                                         Lang(QStringLiteral("за 1 день:# по трудовым договорам"),
                                              QStringLiteral("за 1 день:# за трудовими договорами"))));
        const int32_t all = HeaderCell(C(5), C(6), ruleY, Lang(QStringLiteral("всего"), QStringLiteral("всього")));
        sub1 = std::max(sub1, all);
        // Below this second rule the civil-contract headings repeat the split for days and daily
        // pay. It stops at C(5), as the total is not divided by kind of contract.
        const int32_t rule2 = ruleY + sub1 + 3;
        Line(C(3), rule2, C(5), rule2);
        const QString civil =
            Lang(QStringLiteral("по гражданско-правовым договорам"), QStringLiteral(" за цивільно-правовими договорами"));
        const int32_t sub2 = std::max(HeaderCell(C(3), C(4), rule2, civil), HeaderCell(C(4), C(5), rule2, civil));
        Line(C(5), ruleY, C(5), rule2 + sub2);
        H = std::max({H, rule2 + sub2, ruleY + all});
    }
    // The outer boundaries go the full height, whichever heading turned out tallest.
    for (int i : {0, 1, 2, 3, 4, 6})
        Line(C(i), 0, C(i), H);
    Line(C(0), H, C(6), H);
    Lay.StartY += RoundPx(H * Lay.Sym);
}

// ---------------------------------------------------------------------------
// Works and performers.

int32_t prSmetaManual::PerformerRow(const TIspol &isp, int32_t y0, bool draw)
{
    // A cell of column col: texts from its left rule + left to its right
    // rule - right.
    struct TCell {
        int col;
        int32_t left;
        int32_t right;
        QString text;
        int font;
        uint16_t format;
        // Marks the days and daily pay cells, which in the wage form hold two values, one above
        // the other. In the other form they are wrapped like ordinary text.
        bool fraction;
    };
    const int L = LangIndex();
    std::vector<TCell> cells;
    if (!Dstu)
        cells = {{2, 5, 0, isp.get_Kol(), 1, 37, false},
                 {3, 5, 0, isp.get_Name(L), 1, 36, false},
                 {4, 5, 0, isp.get_KolDays(), 1, 37, true},
                 {5, 0, 10, isp.get_ZP1(), 7, 37, true},
                 {6, 0, 10, isp.get_ZPVsego(), 7, 38, false}};
    else
        cells = {{1, 5, 0, isp.get_Name(L), 1, 36, false},
                 {2, 5, 0, isp.get_Kol(), 1, 37, false},
                 {3, 5, 0, isp.get_KolDays(), 7, 37, true},
                 {4, 0, 10, isp.get_ZP1(), 7, 37, true},
                 {5, 0, 10, isp.get_ZPVsego(), 7, 38, false}};
    const bool civil = isp.DogovorType != 0;
    const int32_t row = RowHeight(7);
    int most = 1;
    std::vector<QStringList> lines(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const TCell &c = cells[i];
        // The upper line stands for labour contracts and the lower for civil ones, in the order of
        // the table head. A dash fills the line that does not apply: 20 days under a civil
        // contract print as "-" over "20". The row is then at least two lines high.
        if (c.fraction && Wage) {
            lines[i] = civil ? QStringList{QStringLiteral("-"), c.text} : QStringList{c.text, QStringLiteral("-")};
        } else {
            MeasureWith(c.font);
            Wrap(lines[i], C(c.col + 1) - C(c.col) - c.left - c.right, c.text);
        }
        most = std::max(most, int(lines[i].size()));
    }
    RestoreFont();
    const int32_t R = most * row;
    if (!draw)
        return R;
    for (size_t i = 0; i < cells.size(); ++i) {
        const TCell &c = cells[i];
        const int32_t x0 = C(c.col);
        const int32_t x1 = C(c.col + 1);
        SelectFont(c.font);
        // Each cell starts again at the row's top, so a cell with fewer lines than the tallest
        // leaves its space empty below.
        int32_t y = y0;
        for (int j = 0; j < lines[i].size(); ++j) {
            if (j == 1 && c.fraction && Wage) {
                Line(x0 + 20, y + 3, x1 - 20, y + 3);
                y += 4;
            }
            Text(x0 + c.left, y, x1 - c.right, y + row, lines[i][j], c.format);
            y += row;
        }
    }
    return R;
}

// Wraps the work's number and name for DrawWork and returns the height they need. It is at least
// one row, so a work with neither text still gets a visible row. The 5 taken off the name's width
// is the indent DrawWork gives it.
int32_t prSmetaManual::WrapWork(TRascenkaManual &work, QStringList &num, QStringList &name)
{
    MeasureWith(1);
    Wrap(num, C(1) - C(0), work.get_Num());
    Wrap(name, C(2) - C(1) - 5, work.get_Name());
    RestoreFont();
    return RowHeight(1) * int32_t(std::max<qsizetype>({num.size(), name.size(), 1}));
}

// Moves to a new page first when block does not fit, then draws the wrapped texts. The caller
// passes in block whatever must stay with the work. StartY is left at the top of the work, because
// the caller still draws performers and rules from there and moves it afterwards.
void prSmetaManual::DrawWork(const QStringList &num, const QStringList &name, int32_t block)
{
    if (!Fits(block)) {
        NextPage(false);
        PrintTableHeaderNums();
    }
    const int32_t r1 = RowHeight(1);
    SelectFont(1);
    for (int j = 0; j < num.size(); ++j)
        Text(C(0), j * r1, C(1), (j + 1) * r1, num[j], 37);
    for (int j = 0; j < name.size(); ++j)
        Text(C(1) + 5, j * r1, C(2), (j + 1) * r1, name[j], 36);
}

// A work, its performers and its total row are kept as one block that is not split between pages.
// Empty entries in either list are passed over.
void prSmetaManual::PrintBodyDBN()
{
    const int32_t r1 = RowHeight(1);
    TCollRascenkaManual &list = *Manual->Rasc;
    for (int i = 0; i < list.GetCount(); ++i) {
        TRascenkaManual *work = list.GetItem(i);
        if (!work)
            continue;
        QStringList num;
        QStringList name;
        const int32_t textH = WrapWork(*work, num, name);
        // The performers are measured before anything is drawn. With the text 120 high and two
        // performers of 50 each, block is 120; with three it is 150. The total row's r1 is added
        // on top for the page test.
        int32_t performers = 0;
        const TCollIspol *isp = work->CollIsp.get();
        for (int j = 0; isp && j < isp->GetCount(); ++j)
            if (const TIspol *one = isp->GetItem(j))
                performers += PerformerRow(*one, 0, false);
        const int32_t block = std::max(textH, performers);
        // The work's total row stays with its block.
        DrawWork(num, name, block + r1);
        // The performers are stacked by the offset y while StartY stays put, since the number and
        // name beside them are drawn from the same origin.
        int32_t y = 0;
        for (int j = 0; isp && j < isp->GetCount(); ++j) {
            const TIspol *one = isp->GetItem(j);
            if (!one)
                continue;
            const int32_t h = PerformerRow(*one, y, true);
            y += h;
            Line(C(2), y - 2, C(7), y - 2);
        }
        for (int32_t x : columns)
            Line(x, 0, x, block);
        Lay.StartY += RoundPx(block * Lay.Sym);

        SelectFont(1);
        Text(C(1) + 10, 0, C(4), r1, Lang(QStringLiteral("Итого по расценке"), QStringLiteral("Всього за розцінкою")), 36);
        SelectFont(7);
        Text(C(6), 0, C(7) - 10, r1, work->get_Summa(), 38);
        for (int32_t x : columns)
            Line(x, 0, x, r1);
        Lay.StartY += RoundPx(r1 * Lay.Sym);
        // Drawn after StartY has moved, so offset 0 is the bottom of the total row.
        Line(C(0), 0, C(7), 0);
    }
}

// Here performers are rows of their own below the work's name, and a work may continue on the next
// page. StartY therefore moves after each row and the vertical rules are drawn row by row.
void prSmetaManual::PrintBodyDSTU()
{
    const int32_t r1 = RowHeight(1);
    TCollRascenkaManual &list = *Manual->Rasc;
    for (int i = 0; i < list.GetCount(); ++i) {
        TRascenkaManual *work = list.GetItem(i);
        if (!work)
            continue;
        const QString workName = work->get_Name();
        QStringList num;
        QStringList name;
        const int32_t headH = WrapWork(*work, num, name);
        const TCollIspol *isp = work->CollIsp.get();
        const TIspol *first = isp && isp->GetCount() > 0 ? isp->GetItem(0) : nullptr;
        // Asking for room for the first performer as well keeps the work's name from being left
        // alone at the foot of a page.
        DrawWork(num, name, headH + (first ? PerformerRow(*first, 0, false) : 0));
        for (int32_t x : columns)
            Line(x, 0, x, headH);
        if (!workName.isEmpty())
            Line(C(1), headH, C(2), headH);
        Lay.StartY += RoundPx(headH * Lay.Sym);

        for (int j = 0; isp && j < isp->GetCount(); ++j) {
            const TIspol *one = isp->GetItem(j);
            if (!one)
                continue;
            const int32_t h = PerformerRow(*one, 0, false);
            // A work that reaches the foot of the page goes on under the
            // next page's header, without the column numbers.
            BreakIfNeeded(h, false);
            PerformerRow(*one, 0, true);
            for (int32_t x : columns)
                Line(x, 0, x, h);
            Line(C(1), h, C(7), h);
            Lay.StartY += RoundPx(h * Lay.Sym);
        }
        Line(C(0), 0, RightEdge(), 0);
    }
    // The wage total closes the works in the wage form only; the other form gets its total from
    // PrintTotal.
    if (Wage) {
        BreakIfNeeded(r1, false);
        SelectFont(1);
        Text(C(1) + 10, 0, C(4), r1,
             Lang(QStringLiteral("Итого основная заработная плата"), QStringLiteral("Разом основна заробітна плата")), 36);
        SelectFont(7);
        Text(C(5), 0, C(6) - 10, r1, FormatFloat(GetFormatString(Manual->FDigCount, false, false, true), Manual->FSumZP),
             38);
        for (int32_t x : columns)
            Line(x, 0, x, r1);
        Line(C(0), r1, RightEdge(), r1);
        Lay.StartY += RoundPx(r1 * Lay.Sym);
    }
}

// ---------------------------------------------------------------------------
// Totals.

int32_t prSmetaManual::TotalRow(const QString &num, const QString &label, int labelFont, uint16_t labelFormat,
                                int32_t labelLeft, const QString &value, int valueFont, int measureValueFont,
                                int32_t rowHeight, int pageTest, bool bottomRule)
{
    QStringList labels;
    QStringList values;
    MeasureWith(labelFont);
    Wrap(labels, LabelEnd - labelLeft, label);
    // A negative measureValueFont means the amount is wrapped in the font it is drawn in.
    // Otherwise the line breaks come from the given font, whatever font draws them.
    MeasureWith(measureValueFont >= 0 ? measureValueFont : valueFont);
    Wrap(values, ValueRight - ValueLeft - 10, value);
    RestoreFont();
    const int32_t R = rowHeight * int32_t(std::max<qsizetype>({labels.size(), values.size(), 1}));
    // Mode 1 asks for room for a single line, mode 2 for the whole wrapped row, and other values
    // test nothing. For a label of three lines at 40, mode 1 tests 40 and mode 2 tests 120.
    if (pageTest == 1)
        BreakIfNeeded(rowHeight, false);
    else if (pageTest == 2)
        BreakIfNeeded(R, false);
    if (!num.isEmpty()) {
        SelectFont(1);
        Text(C(0), 0, C(1), rowHeight, num, 37);
    }
    SelectFont(labelFont);
    for (int j = 0; j < labels.size(); ++j)
        Text(labelLeft, j * rowHeight, LabelEnd, (j + 1) * rowHeight, labels[j], labelFormat);
    SelectFont(valueFont);
    for (int j = 0; j < values.size(); ++j)
        Text(ValueLeft, j * rowHeight, ValueRight - 10, (j + 1) * rowHeight, values[j], 38);
    // Only these four boundaries are ruled, which leaves the label's span across the table's inner
    // columns open.
    for (int32_t x : {C(0), C(1), ValueLeft, ValueRight})
        Line(x, 0, x, R);
    if (bottomRule)
        Line(C(0), R, RightEdge(), R);
    Lay.StartY += RoundPx(R * Lay.Sym);
    return R;
}

// Prints what follows the works in a fixed order: the coefficient, the estimate's total, its
// breakdown, the project's costs and the grand total. Each part starts where the one before left
// StartY.
void prSmetaManual::PrintTotal()
{
    const int L = LangIndex();
    const int digits = Manual->FDigCount;
    const int32_t r1 = RowHeight(1);
    const bool works = Manual->Rasc->GetCount() > 0;

    // The contract-price coefficient of the estimate.
    const TCollKoefficentDC *dc = Manual->GetKoeffDCList();
    // A coefficient of 1 would leave the sum unchanged, so its three rows are printed only for
    // other values: the sum before it, the coefficient, the sum after it.
    if (dc && dc->GetCalcByVidZatrat() != 1) {
        const int32_t row = works ? RowHeight(7) : r1;
        TotalRow(QString(),
                 Dogovor() ? Lang(QStringLiteral("Итого#"), QStringLiteral("Разом#"))
                           : Lang(QStringLiteral("Итого# "), QStringLiteral("Разом# ")),
                 1, 36, C(1), FormatFloat(GetRoundString(digits, true), Manual->FSumZP), 7, -1, row, 1, true);
        TotalRow(QString(), dc->GetNameLang(L), 1, 36, C(1),
                 FormatFloat(QStringLiteral("##0.00##"), dc->GetCalcByVidZatrat()), 7, -1, row, 1, true);
        TotalRow(QString(),
                 Lang(QStringLiteral("Итого с учетом коэффициента "), QStringLiteral("Разом з урахуванням коефіцієнта ")),
                 1, 36, C(1), FormatFloat(fmtPrn, Manual->GetSummaBezNDSWithKoeffDC()), 7, -1, row, 0, true);
    }

    // An empty row separates the last work from the totals. It carries only the boundaries the
    // total rows use, so the inner columns end above it.
    if (!Dstu && works) {
        BreakIfNeeded(r1, false);
        for (int32_t x : {C(0), C(1), C(6), C(7)})
            Line(x, 0, x, r1);
        Lay.StartY += RoundPx(r1 * Lay.Sym);
    }

    const bool details = PrintOpt && PrintOpt->IsPrint3P_Details;
    if (!Wage) {
        const QString label = Dogovor() ? Lang(QStringLiteral("Итого по договорной цене#"), QStringLiteral("Разом за договірною ціною#"))
                                        : Lang(QStringLiteral("Итого по смете# "), QStringLiteral("Всього за кошторисом# "));
        TotalRow(QString(), label, 1, 36, C(1) + 10, FormatFloat(GetRoundString(digits, true), Manual->FSummaBezNds),
                 Dstu ? 7 : 1, 7, RowHeight(7));
        // The line introducing the breakdown appears only when the list has entries, and only in
        // this form. The breakdown itself is printed in the wage form too.
        if (details && Manual->Rasch && Manual->Rasch->Count() > 0)
            TotalRow(QString(),
                     Lang(QStringLiteral("в том числе по составляющим стоимости:"),
                          QStringLiteral("у тому числі по складових вартості: ")),
                     1, 36, C(1) + 10, QString(), 7, -1, r1);
    }
    if (details)
        PrintDetails();
    PrintProjectDopZat();
    PrintGrandTotal();
}

// Lists the parts of the estimate's cost. Does nothing when the estimate has no such list.
void prSmetaManual::PrintDetails()
{
    if (!Manual->Rasch)
        return;
    const int L = LangIndex();
    const int digits = Manual->FDigCount;
    const int32_t r1 = RowHeight(1);
    const TCollDopZatrati &list = *Manual->Rasch;
    if (Dstu) {
        // The additional wage leads, unnumbered.
        for (int i = 0; i < list.Count(); ++i) {
            const TDopZatrati *dz = list.Item(i);
            if (!dz || dz->NameVar() != ZpDop)
                continue;
            if (Lay.UnitsY(Lay.StartY) > Lay.Ht)
                NextPage(false);
            SelectFont(1);
            Text(C(1) + 10, 5, C(3), r1 + 5, dz->Name[L], 36);
            SelectFont(7);
            Text(ValueLeft, 5, ValueRight - 10, r1 + 5, FormatFloat(GetRoundString(digits, false), dz->Value), 38);
            for (int32_t x : {C(0), C(1), ValueLeft, ValueRight})
                Line(x, 0, x, r1);
            Line(C(0), r1, RightEdge(), r1);
            Lay.StartY += RoundPx(r1 * Lay.Sym);
            break;
        }
    }
    // The number counts printed, numbered lines rather than list positions: a line that is skipped
    // is passed over before the counter moves, so it leaves no gap.
    int number = 1;
    for (int i = 0; i < list.Count(); ++i) {
        const TDopZatrati *dz = list.Item(i);
        if (!dz)
            continue;
        const QString var = dz->NameVar();
        if (Dstu && var == ZpDop)
            continue;
        // A variable name with '$' marks a line without a number, currency suffix or formula. Such
        // a line is kept even at value 0, as is one whose variable name is blank; other zero lines
        // are dropped.
        const bool dollar = var.contains(QChar('$'));
        if (dz->Value == 0 && !var.trimmed().isEmpty() && !dollar)
            continue;
        QString num;
        if (!dollar) {
            if (var == ZpGrazhd) {
                num = QStringLiteral("1а.");
                number = 1;
            } else {
                num = QString::number(number) + QChar('.');
            }
            ++number;
        }
        QString label = dz->Name[L];
        if (!dollar) {
            label += QStringLiteral(",") + QStringLiteral("грн") + QStringLiteral(". ");
            // The formula is shown without its first character and followed by its result:
            // "=500*2" with value 1000 gives "(500*2 = " and the formatted 1000.
            if (!dz->FormulaDig.isEmpty() && dz->IsPrint)
                label += QChar('(') + dz->FormulaDig.mid(1) + QStringLiteral(" = ") +
                         FormatFloat(GetRoundString(digits, true), dz->Value) + QChar(')');
        }
        TotalRow(num, label, 1, 36, C(1) + 10, FormatFloat(GetRoundString(digits, false), dz->Value), 7, -1, r1);
    }
}

// Adds the project's own lines, unnumbered, after the estimate's. Bold lines switch both fonts, 5
// for the label and 8 for the amount, and TotalRow wraps in those fonts, so the row height suits
// them.
void prSmetaManual::PrintProjectDopZat()
{
    Line(C(0), 0, RightEdge(), 0);
    const int L = LangIndex();
    for (const TDopZatrati *dz : ProjectDopZat()) {
        QString label = ProjectDopZatName(*dz, dz->Name[L]);
        if (dz->IsPrint && !dz->FormulaDig.isEmpty())
            label += QStringLiteral(" (") + dz->FormulaDig + QChar(')');
        // In labels '#' forces a line break when the text is wrapped; removing it lets the name
        // and its formula flow as one text.
        label.remove(QChar('#'));
        TotalRow(QString(), label, dz->FormatBold ? 5 : 1, uint16_t(dz->AlignRight ? 38 : 36), C(1),
                 FormatFloat(fmtDZ, dz->Value), dz->FormatBold ? 8 : 7, -1, RowHeight(1));
    }
}

// Runs last, when StartY is below the final row, so the rule at 0 closes the table even if the
// project had no lines of its own.
void prSmetaManual::PrintGrandTotal()
{
    Line(C(0), 0, RightEdge(), 0);
    const QString label = Dogovor() ? Lang(QStringLiteral("Всего по договорной цене: "), QStringLiteral("Разом за договірною ціною: "))
                                    : Lang(QStringLiteral("Всего по смете: "), QStringLiteral("Всього по кошторису: "));
    PrintTotalInWords(label, RowHeight(1), false);
}
