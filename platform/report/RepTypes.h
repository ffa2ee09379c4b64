#pragma once
// Building blocks of the band report engine shared by templates, the events
// that may change a band before it is printed, and prepared pages: the kinds
// of bands, fonts, frames and the two kinds of objects a band holds (text
// memos and lines). Every length is in millimetres, font sizes in points.

#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstdint>

// The kinds of bands. Page header and footer repeat on every page, column
// header and footer on every page under the page header and after the last
// band of the page; master, detail and sub-detail bands print once per row
// of their dataset (once when they have none); data header and footer
// surround the rows of a data band, group header and footer the runs of rows
// whose group condition has one value; a child prints right after the band
// it belongs to.
enum class TBandKind : uint8_t {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    ColumnHeader,
    ColumnFooter,
    MasterData,
    DetailData,
    SubdetailData,
    DataHeader,
    DataFooter,
    GroupHeader,
    GroupFooter,
    Child,
};

// The element name of the kind in a template ("masterData", "child", ...).
QString BandKindName(TBandKind kind);

struct TReportFont {
    QString Name = QStringLiteral("Arial");
    double Size = 10;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool operator==(const TReportFont &) const = default;
};

// The edges of a memo drawn as lines of Width points.
struct TReportFrame {
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
    double Width = 1;
    bool Any() const { return Left || Top || Right || Bottom; }
    bool operator==(const TReportFrame &) const = default;
};

enum class THAlign : uint8_t { Left, Center, Right, Justify };
enum class TVAlign : uint8_t { Top, Center, Bottom };
// How a memo's height follows its text: not at all, growing to the text
// (never shrinking below the design height), or growing and then taking the
// whole height of its band as printed (the cells of a table row).
enum class TStretch : uint8_t { None, Actual, Max };

// Where an object shows: flags of TReportObject::Visibility.
enum TVisibilityFlag : uint8_t {
    visPreview = 1,
    visPrint = 2,
    visExport = 4,
    visAll = visPreview | visPrint | visExport,
};

enum class TObjectKind : uint8_t { Memo, Line };

// A memo or a line. In a template and in the band handed to the events its
// place is relative to the band's top-left corner; on a prepared page it is
// absolute, from the sheet's top-left corner.
struct TReportObject {
    TObjectKind Kind = TObjectKind::Memo;
    QString Name;
    double Left = 0;
    double Top = 0;
    // A line runs from (Left, Top) to (Left + Width, Top + Height): a
    // horizontal line has Height 0, a vertical one Width 0.
    double Width = 0;
    double Height = 0;
    // An invisible object is not printed (and leaves no trace on the
    // prepared page); a visible one shows on the targets of Visibility.
    bool Visible = true;
    uint8_t Visibility = visAll;
    int Tag = 0;

    // Memo. In a template (and in the events) Text is the source: literal
    // text with expressions in square brackets, "[[" standing for "[". On a
    // prepared page it is the printed text and Lines its lines as broken for
    // the memo's width, LinePitch (mm) the distance between their tops.
    QString Text;
    // The display pattern of the numbers the memo's expressions give (the
    // report's FormatNumber writes them); empty: numbers as they are.
    QString Format;
    // A named style of the report; its font replaces Font when the band is
    // printed, before the events see the memo.
    QString Style;
    TReportFont Font;
    TReportFrame Frame;
    THAlign HAlign = THAlign::Left;
    TVAlign VAlign = TVAlign::Top;
    bool WordWrap = true;
    // The memo's data may wrap its whole text in <u>, <b> or <i> (nested
    // too): the memo then prints in that style. With it set these tags are
    // never printed, wherever they stand.
    bool StyleTags = false;
    TStretch Stretch = TStretch::None;
    // Space added below every line, and the inner margins of the text.
    double LineSpacing = 0;
    double GapX = 0.5;
    double GapY = 0.25;
    QStringList Lines;
    double LinePitch = 0;

    // Line: its width in points.
    double LineWidth = 1;

    QRectF Rect() const { return QRectF(Left, Top, Width, Height); }
    double Right() const { return Left + Width; }
    double Bottom() const { return Top + Height; }
    bool IsMemo() const { return Kind == TObjectKind::Memo; }
    bool IsLine() const { return Kind == TObjectKind::Line; }
    // Shown on a target (one of the visibility flags).
    bool ShownOn(TVisibilityFlag target) const { return Visible && (Visibility & target) != 0; }
};
