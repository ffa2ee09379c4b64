#pragma once
// The frame every printer of the own print path lays its document out in:
// the entry's page set-up (the printer's page turned into page units, the
// margins and the mirrored-margin rule), the page header, the table header
// and its row of column numbers, the page-break rule, table rows built from
// wrapped cells and ruled, framed cells, the signature block, the print
// language and the amount masks. A printer derives from TPrinterFrame, sets
// its columns and draws its own title, rows and totals through the frame;
// everything is recorded into the page store of the layout.
//
// Units: page units of 0.1 mm for every x, y, width and height given to the
// frame (relative to the page origin StartCol / StartY of the layout);
// StartY itself and the recorded commands are device pixels. A row height
// is a font's line height in page units plus 1 mm.
//
// Printers select fonts through the frame (SelectFont), so that a page
// break, which draws the next page's header in its own font, gives the text
// after it the font it had before.

#include "UPIRExceptions.h"
#include "uPrPage.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

class TCollSmetaDocument;
class TDopZatrati;
class TPrintDoc;
class TSmetaDocument;

// The version printed in the page header of every document.
inline const QString PrintedVersion = QStringLiteral("5.8.5");

// An estimate that a printer cannot print: none, or one of another kind.
class EPrintSmeta : public EPIRExceptions {
public:
    using EPIRExceptions::EPIRExceptions;
};

// Refuses, before anything is recorded, an estimate that the printer of the
// printed-document kind `printKind` (1 form 2-П, 2 form 3-П, 3 from
// construction cost, 6 inspection, 7 automation, 8 expertise, ...) cannot
// print: a missing one or one whose printed kind differs. Raises
// EPrintSmeta with the translated message.
void CheckPrintSmeta(const TSmetaDocument *smDoc, int printKind);

// Where the parts of a signature line go (page units): the position text
// wrapped to DolgWrap and drawn from DolgLeft to DolgRight, the line of
// underscores from LineLeft to LineRight in the first row, the name wrapped
// to NameWrap and drawn from NameLeft to NameRight.
struct TPodpisLayout {
    int32_t DolgLeft = 0;
    int32_t DolgRight = 0;
    int32_t DolgWrap = 0;
    int32_t LineLeft = 0;
    int32_t LineRight = 0;
    int32_t NameLeft = 0;
    int32_t NameRight = 0;
    int32_t NameWrap = 0;
    // Underscores of the signature line.
    int Underscores = 17;
    // Where the seal place and the date line on the left start.
    int32_t SealLeft = 0;
    // The gap above the block.
    int32_t Gap = 80;
    // After the list the block moves down by the height of the last printed
    // signature instead of two and a half bare line heights.
    bool AdvanceByLastSignature = false;
    // The seal block that does not fit starts a page with the row of column
    // numbers, not the page header alone.
    bool SealTableNums = false;

    // The usual parts from four boundaries: the position from x0 to x1
    // (drawn to x1 - 10), the underscores from x1 (to x2 - 20), the name
    // from x2 (to x3 - 10).
    static TPodpisLayout Parts(int32_t x0, int32_t x1, int32_t x2, int32_t x3);
};

// One cell of a table row: the text of its column, wrapped to the column's
// width less WrapLess in MeasureFont (-1: the font it is drawn with), its
// lines drawn in Font with Format from the column's left boundary + Left to
// its right boundary - Right.
struct TRowCell {
    QString Text;
    int Font = 1;
    int MeasureFont = -1;
    // 36 texts, 38 amounts, 37 centred.
    uint16_t Format = 36;
    int32_t Left = 0;
    int32_t Right = 10;
    int32_t WrapLess = 0;
};

class TPrinterFrame {
public:
    // A printer of the printed-document kind `printKind` (0 the summary
    // estimate; the other kinds print one estimate) recording into the
    // layout.
    TPrinterFrame(TPrLayout &layout, int printKind);
    virtual ~TPrinterFrame() = default;
    TPrinterFrame(const TPrinterFrame &) = delete;
    TPrinterFrame &operator=(const TPrinterFrame &) = delete;

    // The entry's set-up: refuses a missing or wrong-kind estimate
    // (EPrintSmeta, nothing recorded), stores the arguments, takes the print
    // language and the print options of the kind (the estimate's, the
    // project's for the summary), converts the printer's page into page
    // units (page width and height less the right and bottom margins, the
    // unprintable top and left offsets; device pixels), applies the
    // document's margins and starts the first page by the mirror rule.
    // False, with no page started, when the device reports no resolution.
    bool StartLayout(IPrintDC &CDC, TCollSmetaDocument &CProj, TSmetaDocument *CDoc, int32_t mFirstPage,
                     int32_t mLastPage, int32_t mPageWidth, int32_t mPageHeight, int32_t mFromTop,
                     int32_t mFromLeft);

    // Lays the whole document out: the entry's set-up (StartLayout), the
    // printer's preparations, then the page header, the title, the table
    // header with its row of column numbers, the body, the total and the
    // signature block. False, with nothing recorded, when the device
    // reports no resolution; EPrintSmeta, with nothing recorded, for an
    // estimate the printer cannot print.
    bool Print(IPrintDC &CDC, TCollSmetaDocument &CProj, TSmetaDocument *CDoc, int32_t mFirstPage, int32_t mLastPage,
               int32_t mPageWidth, int32_t mPageHeight, int32_t mFromTop, int32_t mFromLeft);

    // --- The parts of a document, in the order Print lays them out.
    // Masks, columns and the signature layout, once the page is set up.
    virtual void Prepare() {}
    virtual void PrintTitle() {}
    // The column headings.
    virtual QStringList HeaderTexts() const { return {}; }
    // The table header above the row of column numbers: the headings in
    // equal bands unless the printer draws a header of its own.
    virtual void PrintTableHead() { PrintTableHeader(HeaderTexts()); }
    // Everything between the column numbers and the total.
    virtual void PrintBody() {}
    virtual void PrintTotal() {}

    // --- Columns.
    // The width the table may take: Wd - StartColW.
    int32_t TableWidth() const;
    // round(share × W) held within lo..hi.
    static int32_t ColumnWidth(int32_t W, double share, int32_t lo, int32_t hi);
    // The boundaries from the widths, left to right: 0 and the running sums.
    void SetColumns(const std::vector<int32_t> &widths);
    int ColumnCount() const { return columns.empty() ? 0 : static_cast<int>(columns.size()) - 1; }
    // The table's right edge: the last boundary, the table width before the
    // columns are set.
    int32_t RightEdge() const { return columns.empty() ? TableWidth() : columns.back(); }

    // --- Pages.
    // The origin of the page PageNum: StartColW, FromTop and the full height
    // unless the margins are mirrored and the page is even; then 0, 0 and
    // the height less the top offset.
    void MirrorOrigin();
    // Ends the page and starts the next: the page header and, when asked,
    // the row of column numbers. Nothing is drawn at the foot of the page
    // that ends.
    void NextPage(bool DrawTableNums);
    // A block of R page units fits below what is used of the page.
    bool Fits(int32_t R) const;
    // The next page first when the block does not fit; true when it broke.
    bool BreakIfNeeded(int32_t R, bool DrawTableNums);
    // Before a closing block of R page units (a grand total): with the
    // option of keeping the signatures with it, a new page first when the
    // block and the signature block do not fit on this page but would on an
    // empty one (with the row of column numbers when asked). True when it
    // broke.
    bool KeepWithSignatures(int32_t R, bool DrawTableNums = false);

    // --- Fixed parts.
    // The header band, 7 mm: the program and version, "-page-" and the
    // header key with the kind and the document number.
    void PrintHeader();
    // One framed cell per column numbered from 1.
    void PrintTableHeaderNums();
    // The column headings (one per column) wrapped in font 6, their lines
    // centred and every cell framed over the tallest; nothing when no
    // heading yields a line.
    void PrintTableHeader(const QStringList &texts);
    // One wrapped cell from bX to eX in the font, each line in its row with
    // styleText; HeaderHeight becomes its height (one row for an empty
    // text), MaxHeaderHeight the larger of it and the height; framed with
    // WithRamka. StartY stays.
    void MultiStrInRamka(int32_t bX, int32_t eX, int32_t RowHeight, const QString &str, int FontType,
                         uint16_t styleText, int32_t &HeaderHeight, int32_t &MaxHeaderHeight, bool WithRamka);
    // A label wrapped to labelCx from the left edge in font 1, the value
    // wrapped to valueCx (measured in font 1) from valueLeft to valueRight in
    // valueFont; rows of font 1's line height + 1 mm. StartY stays. The
    // largest line count.
    int LabelValue(const QString &label, int32_t labelCx, const QString &value, int32_t valueLeft,
                   int32_t valueRight, int32_t valueCx, int valueFont);
    // The text, or 34 underscores when it is empty after trimming.
    static QString OrLine(const QString &text);
    // Vertical rules at the boundaries from 0 to RascHt and one horizontal
    // rule at RascHt from the first to the last.
    void PrintColumns(const std::vector<int32_t> &bounds, int32_t RascHt);
    // A table row: the cells (one per column, missing ones empty) wrapped,
    // the page broken first (with the column numbers) when the row does not
    // fit, StartY moved down by Gap, the lines drawn in rows of rowHeight,
    // rules at every boundary from -Gap to Tail below the lines and, with
    // BottomRule, under the row; StartY below it and the tail. Lines, when
    // given, receives each cell's line count. Returns the height of the
    // lines (at least one row).
    int32_t PrintRow(const std::vector<TRowCell> &cells, int32_t rowHeight, int32_t Gap = 0,
                     bool BottomRule = true, std::vector<int> *Lines = nullptr, int32_t Tail = 0);
    // The same row on boundaries of its own (a row whose cells span
    // several columns); the page break still repeats the column numbers.
    int32_t PrintRowOn(const std::vector<int32_t> &bounds, const std::vector<TRowCell> &cells, int32_t rowHeight,
                       int32_t Gap = 0, bool BottomRule = true, std::vector<int> *Lines = nullptr,
                       int32_t Tail = 0);
    // The grand total: a new page when a row of firstRow does not fit
    // (with the row of column numbers when breakNums), 4 mm down, then the
    // label, the amount (the project's total in the amount mask when
    // empty) and, in brackets, the full sum in words (with kopecks, lower
    // case), wrapped to the table's width in font 1 and drawn from the left
    // edge to textRight (the right edge less 10 when -1); kept with the
    // signatures (KeepWithSignatures with keepNums). StartY below it.
    void PrintTotalInWords(const QString &label, int32_t firstRow, bool breakNums, bool keepNums = false,
                           const QString &amount = QString(), int32_t textRight = -1);
    // The cells' texts (one per column, those past the last column left
    // out) wrapped to their column's width (between bounds) less WrapLess in MeasureFont, or
    // in Font when that is -1. Returns the largest line count, at least 1.
    qsizetype WrapCells(const std::vector<int32_t> &bounds, const std::vector<TRowCell> &cells,
                        std::vector<QStringList> &lines);
    // Each cell's lines in its font and format from its column's left
    // boundary + Left to its right boundary - Right, in rows of rowHeight
    // moved dy down.
    void DrawCells(const std::vector<int32_t> &bounds, const std::vector<TRowCell> &cells,
                   const std::vector<QStringList> &lines, int32_t rowHeight, int32_t dy = 0);
    // The signature block of the print options, laid out by Podpisi. With
    // fl_OnlyCalc it records nothing, breaks no page, leaves StartY where it
    // was and returns the block's height in device pixels; otherwise it
    // draws the block and returns 0.
    int32_t PrintPodpisi(bool fl_OnlyCalc);

    // The print options ask for the contract price in place of the
    // estimate.
    bool Dogovor() const;

    // --- Additional costs.
    // The estimate's lines a printer lists, in order: a zero line with a
    // variable is left out and, with onlyCalculated, every line that is not
    // calculated.
    std::vector<const TDopZatrati *> EstimateDopZat(bool onlyCalculated) const;
    // The project's lines that a single estimate prints (calculated and
    // marked for estimates), in order.
    std::vector<const TDopZatrati *> ProjectDopZat() const;
    // The printed name of a line of the project: under the contract-price
    // print the line carrying the document's sum is the contract-price
    // total; any other line prints `name`.
    QString ProjectDopZatName(const TDopZatrati &dz, const QString &name) const;

    // --- Fonts and language.
    // Selects and records the font.
    void SelectFont(int index);
    // The font's line height in page units, and plus 1 mm; measured without
    // recording anything.
    int32_t TextHeight(int font);
    int32_t RowHeight(int font) { return TextHeight(font) + 10; }
    // The text's width in the font, page units; measured without recording.
    int32_t TextWidth(int font, const QString &text);
    // The font's line height in device pixels (cy).
    double LineHeightPx(int font);
    // The print language's index of texts kept per language: 0 Russian,
    // any other language 1.
    int LangIndex() const { return ProjLang == 0 ? 0 : 1; }
    QString Lang(const QString &ru, const QString &ua) const { return LangIndex() == 0 ? ru : ua; }
    // The amount mask of the project's count of decimals (three more in
    // thousands): no thousands flag, zero printed.
    QString AmountMask(bool inThousands) const;

    // --- Drawing in page units (through the layout).
    void Text(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, const QString &str, uint16_t format);
    void Line(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    void GRec(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
    // The text's lines in the font selected on the device.
    void Wrap(QStringList &list, int32_t Cx, const QString &text);

    // --- State of the layout.
    TPrLayout &Lay;
    int PrintKind;
    IPrintDC *Dc = nullptr;
    int32_t FirstPage = 0;
    int32_t LastPage = 0;
    // Device pixels as passed.
    int32_t PageWidth = 0;
    int32_t PageHeight = 0;
    // The printer's unprintable left offset, page units.
    int32_t FromLeft = 0;
    // The document's remaining top offset: device pixels (FromTop) and page
    // units (FromTopW); the remaining left offset, page units.
    int32_t FromTop = 0;
    int32_t FromTopW = 0;
    int32_t StartColW = 0;
    // Column boundaries relative to StartCol; columns[0] is 0.
    std::vector<int32_t> columns;
    int32_t ProjLang = 0;
    TPrintDoc *PrintOpt = nullptr;
    TSmetaDocument *SmDoc = nullptr;
    TCollSmetaDocument *Proj = nullptr;
    QString fmtPrn;
    TPodpisLayout Podpisi;
    // The text whose height on the device is a font's line height.
    QString SampleText;

protected:
    // The start of the header's right text: the order number when the
    // print options ask for it, else the project number.
    virtual QString HeaderKey() const;
    // The number of the document printed: the project's for the summary,
    // else the estimate's.
    virtual QString HeaderNum() const;

    // Selects the font on the device only, for measuring; RestoreFont puts
    // back the font the recording has.
    void MeasureWith(int font);
    void RestoreFont();

private:

    // The font last selected through the frame; -1 before any.
    int FFont = -1;
};
