/*
 * Lays a printed document out into the page store of the layout, from the page set-up to the
 * signature block, and gives derived printers wrapped cells, ruled rows, page breaks and
 * measuring. StartLayout must come first, since it sets the device, project, options, resolution
 * and origin that the other steps read; Print then runs the overridable parts in order. Widths and
 * heights are passed in page units, while the shared cursor Lay.StartY is in device pixels, so a
 * drawn band is followed by a move of StartY by its height times Lay.Sym. FFont keeps the recorded
 * font apart from a font selected just to measure, which lets text be wrapped and heights known
 * before anything is drawn.
 */
#include "uPrFrame.h"

#include "Translation.h"
#include "UClassDopzatrati.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UConstStr.h"
#include "Util.h"

#include <algorithm>

namespace {

// Any line of the font: the device reports the font's full line height.
const QString DefaultSample = QStringLiteral("Йр");

// Text colours around the page header (0x00BBGGRR); nothing records them.
constexpr uint32_t Navy = 0x800000;
constexpr uint32_t Black = 0;

// The seal places and the date line under the signatures; the same in both
// languages.
const QString SealContractor = QStringLiteral("М. П. подрядчика");
const QString SealCustomer = QStringLiteral("М. П. заказчика");
const QString SealOnly = QStringLiteral("М. П. ");
const QString DateLine = QStringLiteral("\"______\" _____________________ 20   ");

} // namespace

void CheckPrintSmeta(const TSmetaDocument *smDoc, int printKind)
{
    // The null test comes first, so the printed kind is asked only of an existing estimate.
    if (!smDoc || TypePrintIntOf(smDoc) != printKind)
        throw EPrintSmeta(Tr(QStringLiteral("Ошибка при передаче класса сметы в процедуру печати!")));
}

TPodpisLayout TPodpisLayout::Parts(int32_t x0, int32_t x1, int32_t x2, int32_t x3)
{
    // Fields not set here keep their defaults, such as the gap of 80 and the 17 underscores.
    // Parts(0, 600, 1200, 1900) draws the position from 0 to 590, the underscores from 600 to 1180
    // and the name from 1200 to 1890.
    TPodpisLayout p;
    p.DolgLeft = x0;
    p.DolgRight = x1 - 10;
    p.DolgWrap = x1 - x0;
    p.LineLeft = x1;
    p.LineRight = x2 - 20;
    p.NameLeft = x2;
    p.NameRight = x3 - 10;
    p.NameWrap = x3 - x2;
    return p;
}

// ---------------------------------------------------------------------------

TPrinterFrame::TPrinterFrame(TPrLayout &layout, int printKind)
    : Lay(layout), PrintKind(printKind), SampleText(DefaultSample)
{
}

bool TPrinterFrame::StartLayout(IPrintDC &CDC, TCollSmetaDocument &CProj, TSmetaDocument *CDoc, int32_t mFirstPage,
                                int32_t mLastPage, int32_t mPageWidth, int32_t mPageHeight, int32_t mFromTop,
                                int32_t mFromLeft)
{
    // The summary prints the project; every other kind one estimate of its
    // own kind, checked before anything is recorded.
    if (PrintKind != 0)
        CheckPrintSmeta(CDoc, PrintKind);

    // The device, project and estimate are borrowed, not owned: they must live for as long as the
    // frame lays out or measures.
    Dc = &CDC;
    Proj = &CProj;
    SmDoc = CDoc;
    FirstPage = mFirstPage;
    LastPage = mLastPage;
    PageWidth = mPageWidth;
    PageHeight = mPageHeight;
    ProjLang = CProj.LangPrn;
    // The check above guarantees CDoc for a non-zero kind; for the summary it may be null, so the
    // options come from the project there.
    PrintOpt = PrintKind == 0 ? CProj.PrintOpt->Item(0) : CDoc->PrintOpt->Item(PrintKind);
    // AmountMask reads the count of decimals from Proj, so this has to follow the assignment of
    // Proj.
    fmtPrn = AmountMask(false);
    // A printer object may be used for another run: the font and columns of the previous one must
    // not leak into it. With the columns empty, RightEdge falls back to the table width until
    // SetColumns is called.
    FFont = -1;
    columns.clear();

    Lay.SetResolution(CDC);
    // Written as a negated comparison so that a NaN resolution is refused along with zero and
    // negative ones. The conversions below depend on both values.
    if (!(Lay.Sxm > 0) || !(Lay.Sym > 0))
        return false;
    Lay.Wd = Lay.UnitsX(mPageWidth);
    Lay.Ht = Lay.UnitsY(mPageHeight);
    const int32_t t0 = Lay.UnitsY(mFromTop);
    const int32_t l0 = Lay.UnitsX(mFromLeft);
    FromLeft = l0;
    // The device already keeps its unprintable strip clear, so only the rest of the margin is
    // added: a margin of 200 with 50 unprintable leaves 150, and a margin smaller than the strip
    // leaves 0. The top offset below follows the same rule.
    StartColW = std::max(0, Lay.OtstupLeft - l0);
    Lay.StartCol = StartColW;
    FromTopW = std::max(0, Lay.OtstupTop - t0);
    FromTop = RoundPx(FromTopW * Lay.Sym);
    Lay.StartY = FromTop;
    Lay.PageNum = Lay.FStartPage + 1;
    // The full height is kept apart because MirrorOrigin derives Ht from it on each page; it must
    // be set before that call, and so must PageNum, whose parity picks the side.
    Lay.PgHt = Lay.Ht;
    MirrorOrigin();
    Lay.MyPages.NewPage();
    return true;
}

bool TPrinterFrame::Print(IPrintDC &CDC, TCollSmetaDocument &CProj, TSmetaDocument *CDoc, int32_t mFirstPage,
                          int32_t mLastPage, int32_t mPageWidth, int32_t mPageHeight, int32_t mFromTop,
                          int32_t mFromLeft)
{
    if (!StartLayout(CDC, CProj, CDoc, mFirstPage, mLastPage, mPageWidth, mPageHeight, mFromTop, mFromLeft))
        return false;
    // Prepare runs before the header because the header's texts span RightEdge, which depends on
    // the columns a printer sets there.
    Prepare();
    PrintHeader();
    PrintTitle();
    PrintTableHead();
    PrintTableHeaderNums();
    PrintBody();
    PrintTotal();
    PrintPodpisi(false);
    return true;
}

// ---------------------------------------------------------------------------
// Columns.

int32_t TPrinterFrame::TableWidth() const { return Lay.Wd - StartColW; }

int32_t TPrinterFrame::ColumnWidth(int32_t W, double share, int32_t lo, int32_t hi)
{
    // std::clamp requires its lower bound not to exceed the upper, hence the max: with hi below lo
    // the result is lo. A share of 0.1 of 1900 gives 190, held to 150 when hi is 150.
    return std::clamp(RoundPx(share * W), lo, std::max(lo, hi));
}

void TPrinterFrame::SetColumns(const std::vector<int32_t> &widths)
{
    // There is one boundary more than there are columns: widths 100, 300, 200 give 0, 100, 400,
    // 600.
    columns.assign(1, 0);
    for (int32_t w : widths)
        columns.push_back(columns.back() + w);
}

// ---------------------------------------------------------------------------
// Pages.

void TPrinterFrame::MirrorOrigin()
{
    // Both branches set all three values from the stored offsets and PgHt, so nothing carries over
    // from the page before. Without mirrored margins, and on odd pages, the usual offsets apply.
    if (!Lay.Mirror || Lay.PageNum % 2 != 0) {
        Lay.StartCol = StartColW;
        Lay.StartY = FromTop;
        Lay.Ht = Lay.PgHt;
    } else {
        // An even page of mirrored margins: no left offset, and the top
        // offset moves to the foot of the page.
        Lay.StartCol = 0;
        Lay.StartY = 0;
        Lay.Ht = Lay.PgHt - FromTopW;
    }
}

void TPrinterFrame::NextPage(bool DrawTableNums)
{
    // Remembered before the header and the column numbers select fonts of their own.
    const int font = FFont;
    // The number goes up before MirrorOrigin, which tests its parity, and before PrintHeader,
    // which prints it.
    ++Lay.PageNum;
    MirrorOrigin();
    Lay.MyPages.NewPage();
    PrintHeader();
    if (DrawTableNums)
        PrintTableHeaderNums();
    // The text that goes on after the break keeps its font.
    if (font >= 0 && font != FFont)
        SelectFont(font);
}

// StartY is turned from pixels into page units before R is added, and the sum is taken in 64 bits
// so a huge R cannot overflow. A block that ends exactly at Ht fits: at 2700 of 2870, 170 fits and
// 171 does not.
bool TPrinterFrame::Fits(int32_t R) const { return int64_t(Lay.UnitsY(Lay.StartY)) + R <= Lay.Ht; }

bool TPrinterFrame::BreakIfNeeded(int32_t R, bool DrawTableNums)
{
    if (Fits(R))
        return false;
    NextPage(DrawTableNums);
    return true;
}

bool TPrinterFrame::KeepWithSignatures(int32_t R, bool DrawTableNums)
{
    // The dry run returns device pixels, while R is in page units, hence the conversion. Without
    // the option the signatures count as 0.
    const int32_t S = PrintOpt && PrintOpt->IsSolidPodp ? Lay.UnitsY(PrintPodpisi(true)) : 0;
    // The second condition avoids a break that would not help. With Ht 2870, R 60 and S 500, a
    // cursor at 2400 would reach 2960, so the page breaks; with S 2850 the pair exceeds a whole
    // page and the total stays where it is.
    if (!Fits(R + S) && R + S < Lay.Ht) {
        NextPage(DrawTableNums);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Fixed parts.

QString TPrinterFrame::HeaderKey() const
{
    if (PrintOpt && PrintOpt->PrintTitle == 1)
        return Proj->ZakazNum;
    return QString::number(Proj->ProjNum);
}

QString TPrinterFrame::HeaderNum() const
{
    if (PrintKind == 0 || !SmDoc)
        return Proj->Num;
    return SmDoc->Num;
}

void TPrinterFrame::PrintHeader()
{
    Lay.SetTextColorMQV(*Dc, Navy);
    SelectFont(0);
    const int32_t right = RightEdge();
    // The three texts share one band and are told apart by alignment alone, so StartY moves once,
    // after the last of them.
    Text(0, 0, right, 70, ProgramName + QStringLiteral(" версия ") + PrintedVersion, DT_LEFT);
    Text(0, 0, right, 70, QStringLiteral("-%1-").arg(Lay.PageNum), DT_CENTER);
    // The document number is cut to 26 characters to limit how far this text reaches towards the
    // page number in the centre.
    Text(0, 0, right, 70,
         HeaderKey() + QChar('_') + GetTipDocuments(LangIndex(), PrintKind) + QChar('_') + HeaderNum().left(26),
         DT_RIGHT);
    Lay.StartY += RoundPx(70 * Lay.Sym);
    Lay.SetTextColorMQV(*Dc, Black);
}

void TPrinterFrame::PrintTableHeaderNums()
{
    SelectFont(6);
    const int32_t h = RowHeight(6);
    for (int i = 1; i <= ColumnCount(); ++i) {
        Text(columns[size_t(i - 1)], 0, columns[size_t(i)], h, QString::number(i), 37);
        GRec(columns[size_t(i - 1)], 0, columns[size_t(i)], h);
    }
    Lay.StartY += RoundPx(h * Lay.Sym);
}

void TPrinterFrame::PrintTableHeader(const QStringList &texts)
{
    const int n = ColumnCount();
    SelectFont(6);
    // All headings are wrapped before any is drawn, because the frames need the height of the
    // tallest one. A column without a heading counts as an empty text.
    std::vector<QStringList> lines(size_t(std::max(n, 0)));
    qsizetype most = 0;
    for (int i = 0; i < n; ++i) {
        Wrap(lines[size_t(i)], columns[size_t(i + 1)] - columns[size_t(i)], i < texts.size() ? texts[i] : QString());
        most = std::max(most, lines[size_t(i)].size());
    }
    if (most == 0)
        return;
    const int32_t h = RowHeight(6);
    // With h 40 and a tallest heading of 3 lines, each frame is 120 high; a one-line heading still
    // sits in the first band, 0 to 40.
    const int32_t H = h * int32_t(most);
    for (int i = 0; i < n; ++i) {
        const int32_t l = columns[size_t(i)];
        const int32_t r = columns[size_t(i + 1)];
        const QStringList &cell = lines[size_t(i)];
        for (int j = 0; j < cell.size(); ++j)
            Text(l, j * h, r, (j + 1) * h, cell[j], 37);
        GRec(l, 0, r, H);
    }
    Lay.StartY += RoundPx(H * Lay.Sym);
}

void TPrinterFrame::MultiStrInRamka(int32_t bX, int32_t eX, int32_t RowHeight, const QString &str, int FontType,
                                    uint16_t styleText, int32_t &HeaderHeight, int32_t &MaxHeaderHeight,
                                    bool WithRamka)
{
    // Selected before wrapping, since Wrap measures with the device's current font. In this method
    // RowHeight is the parameter, which hides the method of that name.
    SelectFont(FontType);
    QStringList lines;
    Wrap(lines, eX - bX, str);
    HeaderHeight = lines.isEmpty() ? RowHeight : RowHeight * int32_t(lines.size());
    // The maximum builds up over successive calls, so the caller sets its starting value before
    // the first cell of a row. The frame below uses this cell's own height, not the maximum.
    MaxHeaderHeight = std::max(MaxHeaderHeight, HeaderHeight);
    for (int j = 0; j < lines.size(); ++j)
        Text(bX, j * RowHeight, eX, (j + 1) * RowHeight, lines[j], styleText);
    if (WithRamka)
        GRec(bX, 0, eX, HeaderHeight);
}

int TPrinterFrame::LabelValue(const QString &label, int32_t labelCx, const QString &value, int32_t valueLeft,
                              int32_t valueRight, int32_t valueCx, int valueFont)
{
    const int32_t row = RowHeight(1);
    QStringList labels;
    QStringList values;
    // Both texts are measured in font 1 whatever valueFont is, so the line breaks and the returned
    // count do not depend on it.
    MeasureWith(1);
    Wrap(labels, labelCx, label);
    Wrap(values, valueCx, value);
    RestoreFont();
    SelectFont(1);
    for (int i = 0; i < labels.size(); ++i)
        Text(0, i * row, labelCx, (i + 1) * row, labels[i], 36);
    // This font stays selected after the return; a caller that draws on in another font selects it
    // itself.
    SelectFont(valueFont);
    for (int i = 0; i < values.size(); ++i)
        Text(valueLeft, i * row, valueRight, (i + 1) * row, values[i], 36);
    return int(std::max(labels.size(), values.size()));
}

QString TPrinterFrame::OrLine(const QString &text)
{
    // The trimming serves the test alone: a text that has content is returned with its spaces.
    return text.trimmed().isEmpty() ? QString(34, QChar('_')) : text;
}

void TPrinterFrame::PrintColumns(const std::vector<int32_t> &bounds, int32_t RascHt)
{
    if (bounds.empty())
        return;
    for (int32_t x : bounds)
        Line(x, 0, x, RascHt);
    Line(bounds.front(), RascHt, bounds.back(), RascHt);
}

qsizetype TPrinterFrame::WrapCells(const std::vector<int32_t> &bounds, const std::vector<TRowCell> &cells,
                                  std::vector<QStringList> &lines)
{
    const int n = bounds.empty() ? 0 : int(bounds.size()) - 1;
    // Cells beyond the last column are dropped, and missing ones get no entry in lines, so lines
    // may be shorter than the number of columns.
    const size_t used = std::min(cells.size(), size_t(n));
    lines.assign(used, QStringList());
    // Starting from 1 gives a row of empty cells the height of one line.
    qsizetype most = 1;
    for (size_t i = 0; i < used; ++i) {
        const TRowCell &c = cells[i];
        MeasureWith(c.MeasureFont >= 0 ? c.MeasureFont : c.Font);
        Wrap(lines[i], bounds[i + 1] - bounds[i] - c.WrapLess, c.Text);
        most = std::max(most, lines[i].size());
    }
    // Measuring changed the font on the device but not FFont; this brings the two back into step
    // before anything is drawn.
    RestoreFont();
    return most;
}

void TPrinterFrame::DrawCells(const std::vector<int32_t> &bounds, const std::vector<TRowCell> &cells,
                              const std::vector<QStringList> &lines, int32_t rowHeight, int32_t dy)
{
    for (size_t i = 0; i < lines.size() && i < cells.size() && i + 1 < bounds.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const TRowCell &c = cells[i];
        SelectFont(c.Font);
        for (int j = 0; j < lines[i].size(); ++j)
            Text(bounds[i] + c.Left, j * rowHeight + dy, bounds[i + 1] - c.Right, (j + 1) * rowHeight + dy,
                 lines[i][j], c.Format);
    }
}

int32_t TPrinterFrame::PrintRow(const std::vector<TRowCell> &cells, int32_t rowHeight, int32_t Gap, bool BottomRule,
                                std::vector<int> *Lines, int32_t Tail)
{
    return PrintRowOn(columns, cells, rowHeight, Gap, BottomRule, Lines, Tail);
}

int32_t TPrinterFrame::PrintRowOn(const std::vector<int32_t> &bounds, const std::vector<TRowCell> &cells,
                                  int32_t rowHeight, int32_t Gap, bool BottomRule, std::vector<int> *Lines,
                                  int32_t Tail)
{
    std::vector<QStringList> lines;
    // The height has to be known before the page break is decided. Cells of 1, 3 and 2 lines with
    // rowHeight 45 make R 135.
    const int32_t R = rowHeight * int32_t(WrapCells(bounds, cells, lines));
    BreakIfNeeded(R, true);
    Lay.StartY += RoundPx(Gap * Lay.Sym);
    DrawCells(bounds, cells, lines, rowHeight);
    // StartY is already below the gap, so the rules start at -Gap to join the row above. With Gap
    // 10, Tail 5 and R 135 they run from -10 to 140, and StartY then moves on by 140.
    for (int32_t x : bounds)
        Line(x, -Gap, x, R + Tail);
    if (BottomRule && !bounds.empty())
        Line(bounds.front(), R + Tail, bounds.back(), R + Tail);
    Lay.StartY += RoundPx((R + Tail) * Lay.Sym);
    if (Lines) {
        Lines->clear();
        for (const QStringList &l : lines)
            Lines->push_back(int(l.size()));
    }
    return R;
}

void TPrinterFrame::PrintTotalInWords(const QString &label, int32_t firstRow, bool breakNums, bool keepNums,
                                      const QString &amount, int32_t textRight)
{
    BreakIfNeeded(firstRow, breakNums);
    Lay.StartY += RoundPx(40 * Lay.Sym);
    // The words always come from the project's full sum, even when the caller passes an amount of
    // its own, for instance one shown in thousands.
    const double sum = Proj->FSummaAll;
    const QString text = label + (amount.isEmpty() ? FormatFloat(AmountMask(false), sum) : amount) +
                         QStringLiteral(" (") + MoneyAsString(true, LangIndex(), sum).toLower() + QStringLiteral(")");
    const int32_t row = RowHeight(1);
    const int32_t right = RightEdge();
    QStringList lines;
    MeasureWith(1);
    Wrap(lines, right, text);
    RestoreFont();
    const int32_t R = row * int32_t(std::max<qsizetype>(lines.size(), 1));
    // Tested after the 40-unit gap was added, so the gap counts towards the space used. If the
    // page breaks here, the text starts right under the new page's header, without the gap.
    KeepWithSignatures(R, keepNums);
    SelectFont(1);
    for (int i = 0; i < lines.size(); ++i)
        Text(0, i * row, textRight < 0 ? right - 10 : textRight, (i + 1) * row, lines[i], 36);
    Lay.StartY += RoundPx(R * Lay.Sym);
}

int32_t TPrinterFrame::PrintPodpisi(bool fl_OnlyCalc)
{
    // Both modes run the same moves of StartY, so the height measured matches the block drawn when
    // no page break falls inside it. Any change to a step has to apply to both modes.
    const int32_t remembered = Lay.StartY;
    const TCollPodpis *list = PrintOpt ? PrintOpt->Podpis.get() : nullptr;
    const TPodpisLayout &p = Podpisi;
    const int lang = LangIndex();

    Lay.StartY += RoundPx(p.Gap * Lay.Sym);
    // The dry run selects font 1 on the device alone, so that nothing gets recorded.
    if (fl_OnlyCalc)
        MeasureWith(1);
    else
        SelectFont(1);
    const double cy = Dc->TextExtent(SampleText).height();
    // A line of 40 page units gives r 50 and B 125, the fixed height kept for one signature.
    const int32_t r = Lay.UnitsY(cy) + 10;
    const int32_t B = RoundPx(2.5 * r);
    int32_t last = 0;
    // The signature line never runs into the name beside it.
    const double underscore = Dc->TextExtent(QStringLiteral("_")).width();
    const double room = (p.LineRight - p.LineLeft) * Lay.Sxm;
    // A room of 300 pixels and an underscore 20 wide give 15; a room of 500 would give 25 and is
    // held to the default 17. A negative room gives none, and a device that reports no width gets
    // the full count.
    const int underscores =
        underscore > 0 ? std::clamp(int(room / underscore), 0, p.Underscores) : p.Underscores;
    QStringList dolg;
    QStringList name;
    for (int i = 0; list && i < list->Count(); ++i) {
        const TPodpis *podpis = list->Item(i);
        // Signatures not marked for printing take no space either, in both modes.
        if (!podpis || !podpis->IsPrint)
            continue;
        Wrap(dolg, p.DolgWrap, podpis->Dolg[lang]);
        Wrap(name, p.NameWrap, podpis->Name[lang]);
        if (!fl_OnlyCalc) {
            // Tested per signature, so a long list may run over pages while each signature's block
            // starts where its height fits. The new page gets no column numbers.
            BreakIfNeeded(B, false);
            for (int j = 0; j < dolg.size(); ++j)
                Text(p.DolgLeft, j * r, p.DolgRight, (j + 1) * r, dolg[j], 36);
            Text(p.LineLeft, 0, p.LineRight, r, QString(underscores, QChar('_')), 36);
            for (int j = 0; j < name.size(); ++j)
                Text(p.NameLeft, j * r, p.NameRight, (j + 1) * r, name[j], 36);
        }
        // The block keeps its height however many lines the texts take.
        Lay.StartY += RoundPx(B * Lay.Sym);
        last = B;
    }
    // Both choices are in page units: with a line of 40, the last signature gives 125 and the bare
    // lines give 100. When no signature was printed, the first choice adds nothing.
    const int32_t after = p.AdvanceByLastSignature ? last : Lay.UnitsY(2.5 * cy);
    Lay.StartY += RoundPx(after * Lay.Sym);

    // The seal places and the date lines.
    const int32_t r2 = Lay.UnitsY(2 * cy) + 50;
    const bool both = PrintOpt && PrintOpt->IsPrintMPZakazchik;
    const int32_t right = RightEdge();
    const int32_t half = right / 2;
    if (!fl_OnlyCalc) {
        // Both rows are tested together, so a seal place is not parted from its date line by a
        // page break.
        BreakIfNeeded(2 * r2, p.SealTableNums);
        SelectFont(1);
        if (both) {
            Text(p.SealLeft, 0, half, 0, SealContractor, DT_LEFT);
            Text(half + 1, 0, right, 0, SealCustomer, DT_LEFT);
        } else {
            Text(p.SealLeft, 0, half, 0, SealOnly, DT_LEFT);
        }
    }
    Lay.StartY += RoundPx(r2 * Lay.Sym);
    if (!fl_OnlyCalc) {
        Text(p.SealLeft, 0, half, 0, DateLine, DT_LEFT);
        if (both)
            Text(half + 1, 0, right, 0, DateLine, DT_LEFT);
    }
    Lay.StartY += RoundPx(r2 * Lay.Sym);

    if (!fl_OnlyCalc)
        return 0;
    // In device pixels, gap included. Restoring StartY and the device font lets a caller measure
    // in the middle of a page and go on drawing as before.
    const int32_t height = Lay.StartY - remembered;
    Lay.StartY = remembered;
    RestoreFont();
    return height;
}

// ---------------------------------------------------------------------------
// Additional costs.

bool TPrinterFrame::Dogovor() const { return PrintOpt && PrintOpt->IsDogovorPrice; }

std::vector<const TDopZatrati *> TPrinterFrame::EstimateDopZat(bool onlyCalculated) const
{
    // The returned pointers belong to the estimate's collection and are valid only while its lines
    // exist. Without an estimate or a collection the list is empty.
    std::vector<const TDopZatrati *> lines;
    if (!SmDoc || !SmDoc->Rasch)
        return lines;
    const TCollDopZatrati &list = *SmDoc->Rasch;
    for (int i = 0; i < list.Count(); ++i) {
        const TDopZatrati *dz = list.Item(i);
        // A zero line is dropped only when it names a variable; a zero line whose variable is
        // blank or just spaces stays in the list.
        if (!dz || (onlyCalculated && !dz->IsCalc) || (dz->Value == 0 && !dz->NameVar().trimmed().isEmpty()))
            continue;
        lines.push_back(dz);
    }
    return lines;
}

std::vector<const TDopZatrati *> TPrinterFrame::ProjectDopZat() const
{
    std::vector<const TDopZatrati *> lines;
    if (!Proj || !Proj->DopZat)
        return lines;
    const TCollDopZatrati &list = *Proj->DopZat;
    for (int i = 0; i < list.Count(); ++i) {
        const TDopZatrati *dz = list.Item(i);
        // Unlike the estimate's own lines, zero values are not filtered out here. The pointers are
        // borrowed from the project.
        if (dz && dz->IsCalc && dz->IsLocSmt)
            lines.push_back(dz);
    }
    return lines;
}

QString TPrinterFrame::ProjectDopZatName(const TDopZatrati &dz, const QString &name) const
{
    if (Dogovor() && dz.KindDZ == 1)
        return Lang(QStringLiteral("Всего по договорной цене"), QStringLiteral("Всього за договірною ціною"));
    return name;
}

// ---------------------------------------------------------------------------
// Fonts, language, amounts.

void TPrinterFrame::SelectFont(int index)
{
    // Text meant for the page has to select its font here: a selection made directly on the device
    // would leave FFont behind, and NextPage and RestoreFont would bring back the wrong font.
    Lay.SelectObjectMQV(*Dc, index);
    FFont = index;
}

void TPrinterFrame::MeasureWith(int font) { Dc->SelectFont(font); }

void TPrinterFrame::RestoreFont()
{
    // Before the first recorded selection there is no font to go back to, so the device keeps the
    // measuring one.
    if (FFont >= 0)
        Dc->SelectFont(FFont);
}

double TPrinterFrame::LineHeightPx(int font)
{
    MeasureWith(font);
    const double cy = Dc->TextExtent(SampleText).height();
    RestoreFont();
    return cy;
}

int32_t TPrinterFrame::TextWidth(int font, const QString &text)
{
    MeasureWith(font);
    const int32_t w = Lay.UnitsX(Dc->TextExtent(text).width());
    RestoreFont();
    return w;
}

int32_t TPrinterFrame::TextHeight(int font) { return Lay.UnitsY(LineHeightPx(font)); }

QString TPrinterFrame::AmountMask(bool inThousands) const
{
    // Dividing by a thousand moves the decimal point three places, so three more digits keep the
    // same precision: with 2 decimals, 1234.56 becomes 1.23456 and needs 5. Without a project the
    // count starts at 0.
    const int digits = (Proj ? Proj->FDigCount : 0) + (inThousands ? 3 : 0);
    return GetFormatString(uint8_t(digits), false, false, true);
}

// ---------------------------------------------------------------------------
// Drawing.

void TPrinterFrame::Text(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, const QString &str, uint16_t format)
{
    Lay.Text(X1, Y1, X2, Y2, str, format);
}

void TPrinterFrame::Line(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) { Lay.Line(X1, Y1, X2, Y2); }

void TPrinterFrame::GRec(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) { Lay.GRec(X1, Y1, X2, Y2); }

// The result depends on the device's font at the time of the call, so SelectFont or MeasureWith
// has to come first.
void TPrinterFrame::Wrap(QStringList &list, int32_t Cx, const QString &text) { Lay.HeightRws(list, Cx, text, *Dc); }
