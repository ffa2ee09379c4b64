/*
 * Turns font tables, recorded text formats and page dimensions into their Qt equivalents and draws
 * or measures with them. A context is built from a device and its font table; a font must be
 * selected before text can be measured, and a painter is needed only for drawing. Text extents
 * come from cached per-character advances, and the fast path for drawing a line uses the same
 * widths, so that measured and drawn positions agree. The page measurements and the choice of
 * printer at the end supply the device side of a layout.
 */
#include "uPrDevice.h"

#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <limits>

namespace {

// Characters whose advances are kept in a table: Latin and Cyrillic.
constexpr char16_t AdvanceTableSize = 0x500;

// A text whose width is the sum of its characters' advances: no surrogate
// pairs and no marks that combine with the character before them.
bool MeasurableByCharacters(const QString &text)
{
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        // Below U+0500 the marks are the combining diacritics and the
        // Cyrillic combining signs.
        if (u < AdvanceTableSize) {
            if ((u >= 0x300 && u <= 0x36F) || (u >= 0x483 && u <= 0x489))
                return false;
            // Skips the category lookup below, which the common Latin and Cyrillic characters do
            // not need.
            continue;
        }
        // Half of a surrogate pair has no meaningful advance of its own.
        if (ch.isSurrogate())
            return false;
        const QChar::Category c = ch.category();
        if (c == QChar::Mark_NonSpacing || c == QChar::Mark_SpacingCombining || c == QChar::Mark_Enclosing)
            return false;
    }
    return true;
}

} // namespace

// Right wins over centre and bottom over vertical centre when both bits are set. For example
// 0x0025 (centre, vertical centre, single line) becomes AlignHCenter, TextSingleLine and
// AlignVCenter, with clipping left on.
int DrawTextFlags(uint16_t format)
{
    int flags = 0;
    if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    return flags;
}

// Trimmed twice: "Arial CYR" loses its suffix and then the blank before it, while "Times New
// RomanCyr" has no blank to lose. The suffix matches in any letter case.
QString FontFaceName(const QString &face)
{
    QString name = face.trimmed();
    if (name.endsWith(QStringLiteral("cyr"), Qt::CaseInsensitive))
        name.chop(3);
    return name.trimmed();
}

QFont MakePrnFont(const QString &face, int points, double dpi, int weight)
{
    QFont font(FontFaceName(face));
    // Roman family: the fallback when the face is missing.
    font.setStyleHint(QFont::Serif);
    // 10 points at 600 dpi are 83.33, so 83 pixels. At least 1 is kept because Qt rejects a pixel
    // size of zero or less, which a small zoom or point size could produce.
    font.setPixelSize(std::max(1, static_cast<int>(std::nearbyint(points * dpi / 72.0))));
    font.setWeight(weight >= Boldec ? QFont::Bold : QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    // Widths must scale with the device and the zoom, as on paper.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

// Entries 4 and 10 are left unset, so selecting them keeps the font already in use. The callers'
// array order is header, text, number, which differs from the order of the table.
TFontec LoadFonts(double dpi, const std::array<TPrnFont, 3> &fonts)
{
    const TPrnFont &header = fonts[0];
    const TPrnFont &text = fonts[1];
    const TPrnFont &number = fonts[2];
    TFontec table;
    table[0] = MakePrnFont(QStringLiteral("Arial CYR"), 8, dpi, Normalec);
    table[1] = MakePrnFont(text.Name, text.sz, dpi, Normalec);
    table[2] = MakePrnFont(header.Name, header.sz, dpi, Normalec);
    table[3] = MakePrnFont(header.Name, header.sz, dpi, Boldec);
    table[5] = MakePrnFont(text.Name, text.sz, dpi, Boldec);
    table[6] = MakePrnFont(text.Name, text.sz - 1, dpi, Normalec);
    table[7] = MakePrnFont(number.Name, number.sz, dpi, Normalec);
    table[8] = MakePrnFont(number.Name, number.sz, dpi, Boldec);
    table[9] = MakePrnFont(text.Name, text.sz + 1, dpi, Normalec);
    return table;
}

// ---------------------------------------------------------------------------

TPainterDC::TPainterDC(QPaintDevice *device, TFontec fonts, QPainter *painter)
    : FDevice(device), FPainter(painter), FFonts(std::move(fonts))
{
    FDpiX = device ? device->logicalDpiX() : 0;
    FDpiY = device ? device->logicalDpiY() : 0;
    // Width 0 makes a cosmetic pen: one device pixel whatever scale the painter has.
    FLinePen = QPen(Qt::black, 0, Qt::SolidLine);
    FTextPen = QPen(Qt::black);
    FDotPen = QPen(Qt::black, 0, Qt::DotLine);
}

TPainterDC::~TPainterDC() = default;

// The index is remembered even without a painter, since measuring depends on it alone.
void TPainterDC::SelectFont(int index)
{
    if (index < 0 || index >= FontecCount || !FFonts[static_cast<size_t>(index)])
        return;
    FSelected = index;
    if (FPainter)
        FPainter->setFont(*FFonts[static_cast<size_t>(index)]);
}

// Metrics are built on the first use of each font and kept for the life of the context, so
// switching back and forth costs nothing. They are made for FDevice, which gives widths in that
// device's pixels. Returns null until a font is selected or when there is no device.
TPainterDC::TFontMetrics *TPainterDC::Selected()
{
    if (FSelected < 0 || !FDevice)
        return nullptr;
    std::unique_ptr<TFontMetrics> &m = FMetrics[static_cast<size_t>(FSelected)];
    if (!m) {
        // NaN marks an advance not measured yet; zero could not, being a possible width.
        m = std::make_unique<TFontMetrics>(
            TFontMetrics{QFontMetricsF(*FFonts[static_cast<size_t>(FSelected)], FDevice),
                         std::vector<double>(AdvanceTableSize, std::numeric_limits<double>::quiet_NaN())});
    }
    return m.get();
}

QSizeF TPainterDC::TextExtent(const QString &text)
{
    TFontMetrics *m = Selected();
    if (!m)
        return QSizeF();
    // As the other platform measures: the sum of the characters' advances,
    // without kerning or ligatures. Word wrap measures a growing line after
    // every character, so the advances are kept.
    if (!MeasurableByCharacters(text))
        return QSizeF(m->Metrics.horizontalAdvance(text), m->Metrics.height());
    double width = 0;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < AdvanceTableSize) {
            // A reference into the table, so the measured value is stored for the next text.
            double &a = m->Advances[u];
            if (std::isnan(a))
                a = m->Metrics.horizontalAdvance(ch);
            width += a;
        } else {
            width += m->Metrics.horizontalAdvance(ch);
        }
    }
    return QSizeF(width, m->Metrics.height());
}

// Compares addresses, not contents. Whoever alters a pen that may be in use must clear FPen, and
// the painter's pen must not be changed elsewhere while this context draws.
void TPainterDC::UsePen(const QPen &pen)
{
    if (FPen != &pen) {
        FPainter->setPen(pen);
        FPen = &pen;
    }
}

void TPainterDC::DrawText(const QRect &rect, const QString &text, uint16_t format)
{
    // DT_CALCRECT asks for a measurement only, so nothing is drawn.
    if (!FPainter || text.isEmpty() || (format & DT_CALCRECT))
        return;
    UsePen(FTextPen);
    // Most texts are one unclipped line: placed here from the metrics, they
    // skip the general layout of a text box, which costs several times more.
    if (TFontMetrics *m = Selected(); m && (format & DT_NOCLIP) && !(format & DT_EXPANDTABS)) {
        const bool single = format & DT_SINGLELINE;
        // Control characters such as line breaks and tabs need the general text layout.
        bool plain = true;
        for (QChar ch : text)
            if (ch.unicode() < 32) {
                plain = false;
                break;
            }
        const double width = TextExtent(text).width();
        // A text not marked single-line also qualifies when it fits the width, as it would not
        // wrap.
        if (plain && (single || width <= rect.width())) {
            // With left 100, width 200 and a text 50 wide, right alignment starts at 250 and
            // centring at 175. The sums use left plus width because QRect::right() is one less.
            double x = rect.left();
            if (format & DT_RIGHT)
                x = rect.left() + rect.width() - width;
            else if (format & DT_CENTER)
                x = rect.left() + (rect.width() - width) / 2;
            const double ascent = m->Metrics.ascent();
            const double height = ascent + m->Metrics.descent();
            double y = rect.top();
            if (single && (format & DT_BOTTOM))
                y = rect.top() + rect.height() - height;
            else if (single && (format & DT_VCENTER))
                y = rect.top() + (rect.height() - height) / 2;
            // drawText at a point takes the baseline, hence the ascent added to the top of the
            // line.
            FPainter->drawText(QPointF(x, y + ascent), text);
            return;
        }
    }
    FPainter->drawText(QRectF(rect), DrawTextFlags(format), text);
}

void TPainterDC::DrawLine(int x1, int y1, int x2, int y2)
{
    if (!FPainter)
        return;
    UsePen(FLinePen);
    FPainter->drawLine(x1, y1, x2, y2);
}

void TPainterDC::DrawDottedLine(int x1, int y1, int x2, int y2)
{
    if (!FPainter)
        return;
    UsePen(FDotPen);
    FPainter->drawLine(x1, y1, x2, y2);
}

void TPainterDC::SetTextColor(uint32_t colorref)
{
    // Red is the lowest byte: 0x000000FF is pure red, 0x00FF0000 pure blue.
    FTextPen.setColor(QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF));
    // The pen's address is unchanged, so without this reset UsePen would skip it and the next text
    // would keep the old colour.
    if (FPen == &FTextPen)
        FPen = nullptr;
}

// ---------------------------------------------------------------------------

TDeviceCaps DeviceCapsOf(const QPagedPaintDevice &device)
{
    TDeviceCaps caps;
    caps.LogPixelsX = device.logicalDpiX();
    caps.LogPixelsY = device.logicalDpiY();
    // In millimetres, the unit paper sizes are defined in, so that A4 is
    // 210 × 297 mm to the pixel.
    const QPageLayout layout = device.pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    // A4 at 600 dpi: 210 mm are 4960.63, so 4961 pixels, and 297 mm are 7015.75, so 7016.
    const auto px = [](double mm, int dpi) { return static_cast<int>(std::nearbyint(mm * dpi / 25.4)); };
    caps.PhysicalOffsetX = px(margins.left(), caps.LogPixelsX);
    caps.PhysicalOffsetY = px(margins.top(), caps.LogPixelsY);
    caps.PhysicalWidth = px(full.width(), caps.LogPixelsX);
    caps.PhysicalHeight = px(full.height(), caps.LogPixelsY);
    // Subtracted in millimetres and rounded once. With 5 mm margins, 200 mm give 4724 pixels,
    // whereas 4961 less two rounded margins of 118 would give 4725.
    caps.HorzRes = px(full.width() - margins.left() - margins.right(), caps.LogPixelsX);
    caps.VertRes = px(full.height() - margins.top() - margins.bottom(), caps.LogPixelsY);
    return caps;
}

std::unique_ptr<QPrinter> LayoutPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull())
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setResolution(600);
    // Without margins, DeviceCapsOf reports zero offsets and a printable area equal to the whole
    // sheet.
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    return printer;
}
