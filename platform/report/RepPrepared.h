#pragma once
// Prepared pages: the result of a report run, ready to be painted, printed
// or exported. A page keeps its sheet and the bands printed on it, in the
// order they were printed; each band keeps its kind and name (and the kind
// of the band that heads its chain of children), and its objects in
// absolute millimetres from the sheet's top-left corner. Texts of memos may
// be edited and pages moved; a page is not laid out again.

#include "RepTypes.h"

#include <memory>
#include <vector>

class ITextMeasurer;

// A sheet: its paper code (9 is A4; 0 for a size of its own), its size as
// printed (Width across, so a landscape sheet is wider than high), whether
// it is landscape, its margins and whether left and right margins swap on
// even pages.
struct TPageFormat {
    int PaperSize = 9;
    double Width = 210;
    double Height = 297;
    bool Landscape = false;
    double LeftMargin = 10;
    double TopMargin = 10;
    double RightMargin = 10;
    double BottomMargin = 10;
    bool MirrorMargins = false;
    bool operator==(const TPageFormat &) const = default;
};

struct TPreparedBand {
    TBandKind Kind = TBandKind::MasterData;
    // The kind of the first band of the chain a child belongs to (a child
    // of a column header answers ColumnHeader); the band's own kind for any
    // band that is not a child.
    TBandKind ChainKind = TBandKind::MasterData;
    QString Name;
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    std::vector<TReportObject> Objects;
    QRectF Rect() const { return QRectF(Left, Top, Width, Height); }
};

struct TPreparedPage {
    // The sheet, with the margins in force on this page (swapped on an even
    // page of a mirrored format).
    TPageFormat Format;
    std::vector<TPreparedBand> Bands;
    // The memo of that name in the page's bands; none when there is none.
    TReportObject *FindObject(const QString &name);
};

class TPreparedPages {
public:
    TPreparedPages();
    ~TPreparedPages();
    TPreparedPages(const TPreparedPages &) = delete;
    TPreparedPages &operator=(const TPreparedPages &) = delete;

    int Count() const { return int(FPages.size()); }
    TPreparedPage &Page(int index) { return FPages.at(size_t(index)); }
    const TPreparedPage &Page(int index) const { return FPages.at(size_t(index)); }
    std::vector<TPreparedPage> &Pages() { return FPages; }
    const std::vector<TPreparedPage> &Pages() const { return FPages; }
    void Clear() { FPages.clear(); }

    // Copies of the other report's pages after the last page.
    void AppendFrom(const TPreparedPages &other);
    // Moves `count` pages starting at `first` before the first page (pages
    // out of range are ignored).
    void MoveToFront(int first, int count);

    // The measurer the pages were laid out with; texts edited later are
    // broken into lines with it.
    std::shared_ptr<ITextMeasurer> Measurer() const { return FMeasurer; }
    void SetMeasurer(std::shared_ptr<ITextMeasurer> measurer) { FMeasurer = std::move(measurer); }
    // Gives a memo of these pages a new text, broken into lines for its
    // width; its box keeps its size.
    void SetMemoText(TReportObject &memo, const QString &text) const;

private:
    std::vector<TPreparedPage> FPages;
    std::shared_ptr<ITextMeasurer> FMeasurer;
};
