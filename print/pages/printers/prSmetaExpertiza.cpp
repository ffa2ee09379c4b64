/*
 * Lays out the cost calculation of a state expertise by filling the hooks of the shared
 * four-column printer with its own title, rows and note. Print checks the estimate and creates the
 * phrase provider, then hands control to the frame, and the title and body read both through the
 * members Exp and Ph, so they depend on Print having set them. Vertical position is carried in
 * Lay.StartY: each block is drawn relative to it and then moves it down by its height, converted
 * from page units to device pixels with Lay.Sym.
 */
#include "prSmetaExpertiza.h"

#include "UClassPrint.h"
#include "UClassPrintExpertiza.h"
#include "UClassSmeta.h"
#include "UClassSmetaExpertiza.h"
#include "Util.h"

namespace {

// The printed-document kind of the expertise calculation.
constexpr int ExpertizaPrintKind = 8;

} // namespace

prSmetaExpertiza::prSmetaExpertiza(TPrLayout &layout) : TFourColumnPrinter(layout, ExpertizaPrintKind)
{
    // Page breaks after the table's rows start with the page header alone.
    BreakNums = false;
}

prSmetaExpertiza::~prSmetaExpertiza() = default;

bool prSmetaExpertiza::Print(IPrintDC &CDC, TCollSmetaDocument &CProj, TSmetaDocument *CDoc, int32_t mFirstPage,
                             int32_t mLastPage, int32_t mPageWidth, int32_t mPageHeight, int32_t mFromTop,
                             int32_t mFromLeft)
{
    // The estimate is checked before the provider is created, so a missing or foreign document is
    // refused with nothing allocated and nothing laid out.
    Exp = CheckedSmeta<TSmetaDocumentExpertiza>(CDoc);
    // The phrases live for this call only.
    Ph = CreateClassPrintExpertiza(&CProj, CDoc, QStringLiteral("#"));
    // The guard resets Ph on every way out of the call, an exception thrown during the layout
    // included.
    struct TRelease {
        std::unique_ptr<TClassPrintExpertiza> &ph;
        ~TRelease() { ph.reset(); }
    } release{Ph};
    // Having no provider is reported like having no estimate, before PrintTitle or PrintBody could
    // dereference Ph.
    if (!Ph)
        CheckPrintSmeta(nullptr, PrintKind);
    return TPrinterFrame::Print(CDC, CProj, CDoc, mFirstPage, mLastPage, mPageWidth, mPageHeight, mFromTop, mFromLeft);
}

// Draws at the current StartY without moving it; the caller adds the returned height. The row
// height is that of font 1 even when the text is in another font. An empty wrap gives height 0
// unframed, but a framed block keeps at least one row, so its box does not collapse.
int32_t prSmetaExpertiza::CentredBlock(const QString &text, int font, bool framed)
{
    const int32_t right = RightEdge();
    const int32_t row = RowHeight(1);
    QStringList lines;
    MeasureWith(font);
    Wrap(lines, right, text);
    RestoreFont();
    const int32_t H = row * int32_t(lines.size());
    SelectFont(font);
    for (int j = 0; j < lines.size(); ++j)
        Text(0, j * row, right, (j + 1) * row, lines[j], 37);
    if (framed)
        GRec(0, 0, right, std::max(H, row));
    return framed ? std::max(H, row) : H;
}

void prSmetaExpertiza::PrintTitle()
{
    const TClassPrintExpertiza &p = *Ph;
    const int32_t right = RightEdge();
    const int32_t c2 = columns[2];
    Lay.StartY += RoundPx(30 * Lay.Sym);

    const int32_t h3 = TextHeight(3) + 20;
    SelectFont(3);
    Text(0, 0, right, h3, p.NameSmeta(), 37);
    Lay.StartY += RoundPx((h3 + 70) * Lay.Sym);

    // The contract: its phrase centred left of the calculation column, the
    // number from there, two "№" widths apart from the date.
    const int32_t R1 = TextHeight(1) + 20;
    SelectFont(1);
    Text(0, 0, c2, R1, p.DogStr(), 37);
    const QString num = p.DogNum();
    Text(c2, 0, right, R1, num, 36);
    // Measures in the font selected at the moment, so font 1 must stay selected until the date is
    // placed.
    const auto width = [this](const QString &text) { return Lay.UnitsX(Dc->TextExtent(text).width()); };
    int32_t x = c2 + width(num) + 2 * width(QStringLiteral("№"));
    Text(x, 0, right, R1, p.FromStr(), 36);
    x += width(p.FromStr());
    Text(x, 0, right, R1, p.DogDate(), 36);
    Lay.StartY += RoundPx(1.5 * R1 * Lay.Sym);

    Text(0, 0, right, R1, p.ExpertizaWorkStr(), 37);
    Lay.StartY += RoundPx(R1 * Lay.Sym);
    int32_t H = CentredBlock(p.ProjectName(), PrintOpt && PrintOpt->IsBoldNameDoc ? 5 : 1, true);
    // The step covers the block and a gap of one and a half rows: with R1 = 60 and H = 80 it is
    // 170 units.
    Lay.StartY += RoundPx((1.5 * R1 + H) * Lay.Sym);

    // CentredBlock leaves its own font selected, possibly the bold one, so font 1 is chosen again.
    SelectFont(1);
    Text(0, 0, right, R1, p.IspStr(), 37);
    Lay.StartY += RoundPx(R1 * Lay.Sym);
    H = CentredBlock(p.NamePodryad(), 1, true);
    Lay.StartY += RoundPx((1.5 * R1 + H) * Lay.Sym);

    H = CentredBlock(p.DBNStr(), 1, false);
    Lay.StartY += RoundPx((2 * R1 + H) * Lay.Sym);
    H = CentredBlock(p.SmetaSostavStr(), 1, false);
    Lay.StartY += RoundPx((2 * R1 + H) * Lay.Sym);
}

// Joins the entries with '#', the separator the provider is also created with. There are six
// entries, or nine when GetRaschetK returns a text.
QString prSmetaExpertiza::CostCalcText(const TClassPrintExpertiza &p, TSmetaDocumentExpertiza &e)
{
    QStringList lines;
    lines << p.CostSMRStr() + e.get_SummaSMR();
    lines << p.CostOborydStr() + e.get_Oborud();
    lines << p.CostSMRTotalStr();
    lines << e.CostSmrTotalRashet() + QChar('=') + e.get_CostSmrTotal();
    lines << p.BoundarySMRStr() + e.GetBoundaryStr();
    lines << p.BoundaryExpertizaStr() + e.GetValueStr();
    const QString k = e.GetRaschetK();
    if (!k.isEmpty()) {
        lines << p.SmetaRashetStr() << p.RaschetFormula();
        lines << QStringLiteral(" (") + k + QStringLiteral(") * ") + FormatFloat(QStringLiteral("0.00"), e.Val) +
                     p.Koef08ValueStr();
    }
    return lines.join(QChar('#'));
}

QString prSmetaExpertiza::KoefCalcText(const TClassPrintExpertiza &p, const TSmetaDocumentExpertiza &e)
{
    QStringList lines;
    lines << p.KoefStadiiStr();
    lines << p.TypeCalcStr() + QStringLiteral(" = ") + FormatFloat(QStringLiteral("0.00"), e.Val);
    // A letter coefficient of 1 leaves its line out.
    if (const QString letter = p.Koef08Str(); !letter.isEmpty())
        lines << letter;
    return lines.join(QChar('#'));
}

void prSmetaExpertiza::PrintBody()
{
    FourRow(Cells(QStringLiteral("1"), Ph->CostSmetaStr(), CostCalcText(*Ph, *Exp), Amount(Exp->FSummaBezKoeff), 8),
            TRules::Framed, TBreak::None);
    // Row 2 explains the coefficients and leaves its cost cell empty; the amount with coefficients
    // comes in row 3, which is absent when the estimate has no coefficient text.
    FourRow(Cells(QStringLiteral("2"), Ph->KoefStr(), KoefCalcText(*Ph, *Exp), QString()), TRules::Framed, TBreak::None);
    PrintKoefRow(*Exp, 3);
    PrintDopZat();
    PrintGrandTotal(Ph->AllSmetaStr());
    PrintNote();
}

// The lines are measured and drawn in font 1 but spaced by the row height of font 6. The height
// must be known before the page test, and StartY ends two rows below the text.
void prSmetaExpertiza::PrintNote()
{
    const int32_t R6 = RowHeight(6);
    Lay.StartY += RoundPx(R6 * Lay.Sym);
    QStringList lines;
    MeasureWith(1);
    Wrap(lines, RightEdge(), Ph->PrimStr() + QStringLiteral(" #") + Exp->Prim);
    RestoreFont();
    const int32_t H = R6 * int32_t(lines.size());
    // A note that does not fit goes on the next page rather than past the
    // foot of this one.
    BreakIfNeeded(H, false);
    SelectFont(1);
    for (int j = 0; j < lines.size(); ++j)
        Text(0, j * R6, RightEdge(), (j + 1) * R6, lines[j], 36);
    Lay.StartY += RoundPx((2 * R6 + H) * Lay.Sym);
}
