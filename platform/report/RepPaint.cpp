/*
 * Scales millimetre geometry to device pixels and draws one prepared page through QPainter.
 * PaintPreparedPage makes a TPagePainter for the page, which fixes its scale from the device's
 * logical resolution and the zoom, then walks the bands in three passes. Texts are drawn from the
 * Lines each memo already holds; nothing is measured or wrapped here, so the lines must be set
 * beforehand.
 */
#include "RepPaint.h"

#include "RepMeasure.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>

// TFontMetricsMeasurer converts with the same logical resolution, so a width it gave in
// millimetres scales back to the same pixels. A 600 dpi device gives about 23.6 pixels per
// millimetre; a painter without a device counts as 96 dpi.
QPointF PixelsPerMm(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    if (!device)
        return QPointF(96 / 25.4, 96 / 25.4);
    return QPointF(device->logicalDpiX() / 25.4, device->logicalDpiY() / 25.4);
}

namespace {

class TPagePainter {
public:
    TPagePainter(QPainter &painter, const TPaintOptions &options) : P(painter), O(options)
    {
        const QPointF ppm = PixelsPerMm(painter);
        Kx = ppm.x() * options.Zoom;
        Ky = ppm.y() * options.Zoom;
    }

    QPointF At(double x, double y) const { return QPointF(O.Origin.x() + x * Kx, O.Origin.y() + y * Ky); }
    QRectF Box(double x, double y, double w, double h) const
    {
        return QRectF(At(x, y), QSizeF(w * Kx, h * Ky));
    }
    // A pen of a width in points, at least one device pixel.
    QPen Pen(double points) const
    {
        QPen pen(Qt::black);
        // Points become millimetres, then pixels: at zoom 1 a 1 pt pen is 8.33 pixels at 600 dpi,
        // while 0.5 pt at 96 dpi comes to 0.67 and is raised to 1.
        pen.setWidthF(std::max(1.0, points * 25.4 / 72 * Kx));
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    }

    void Frame(const TReportObject &o) const
    {
        const TReportFrame &f = o.Frame;
        if (!f.Any())
            return;
        P.setPen(Pen(f.Width));
        const QPointF tl = At(o.Left, o.Top);
        const QPointF tr = At(o.Right(), o.Top);
        const QPointF bl = At(o.Left, o.Bottom());
        const QPointF br = At(o.Right(), o.Bottom());
        if (f.Left)
            P.drawLine(tl, bl);
        if (f.Top)
            P.drawLine(tl, tr);
        if (f.Right)
            P.drawLine(tr, br);
        if (f.Bottom)
            P.drawLine(bl, br);
    }

    void Text(const TReportObject &o) const
    {
        if (o.Lines.isEmpty())
            return;
        QFont font = ReportQFont(o.Font);
        // Points are of the device the painter draws on, times the zoom.
        font.setPointSizeF(std::max(0.5, o.Font.Size * O.Zoom));
        P.setFont(font);
        P.setPen(Qt::black);
        // Without a laid-out pitch the line height is estimated from the font size: 10 pt gives
        // about 4.06 mm.
        const double pitch = o.LinePitch > 0 ? o.LinePitch : o.Font.Size * 0.3528 * 1.15;
        const double textHeight = o.Lines.size() * pitch;
        const double inner = o.Height - 2 * o.GapY;
        double top = o.Top + o.GapY;
        // The shift is negative when the text is higher than the box: 12 mm of lines in 10 mm,
        // centred, start 1 mm higher and overrun both ends equally.
        if (o.VAlign == TVAlign::Center)
            top += (inner - textHeight) / 2;
        else if (o.VAlign == TVAlign::Bottom)
            top += inner - textHeight;
        // A single line keeps drawText from breaking the text again.
        int flags = Qt::TextSingleLine | Qt::AlignTop;
        switch (o.HAlign) {
        case THAlign::Center:
            flags |= Qt::AlignHCenter;
            break;
        case THAlign::Right:
            flags |= Qt::AlignRight;
            break;
        default:
            flags |= Qt::AlignLeft;
            break;
        }
        // Word-wrapped lines were laid out to the memo's width; only text
        // that may run past the memo (unwrapped lines, more lines than its
        // height) is clipped to it. A clip per memo would cost every page
        // a graphics state per cell, in the file and in the time.
        const bool clip = !o.WordWrap || textHeight > inner + 1e-6;
        if (clip) {
            P.save();
            // One pixel of margin on each side; intersecting keeps a clip the caller has set in
            // force.
            P.setClipRect(Box(o.Left, o.Top, o.Width, o.Height).adjusted(-1, -1, 1, 1), Qt::IntersectClip);
        }
        for (qsizetype i = 0; i < o.Lines.size(); ++i) {
            // Inset by GapX on both sides, which leaves the width SetMemoText wraps to.
            const QRectF line = Box(o.Left + o.GapX, top + double(i) * pitch, o.Width - 2 * o.GapX, pitch);
            P.drawText(line, flags, o.Lines.at(i));
        }
        if (clip)
            P.restore();
    }

    void Line(const TReportObject &o) const
    {
        P.setPen(Pen(o.LineWidth));
        P.drawLine(At(o.Left, o.Top), At(o.Left + o.Width, o.Top + o.Height));
    }

    QPainter &P;
    // Held by reference, so the options must outlive this object.
    const TPaintOptions &O;
    double Kx = 1;
    double Ky = 1;
};

} // namespace

void PaintPreparedPage(QPainter &painter, const TPreparedPage &page, const TPaintOptions &options)
{
    // Pens, fonts and hints changed below must not leak to the caller, as ExportPdf uses one
    // painter for all its pages.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const TPagePainter pp(painter, options);
    if (options.PaintPaper)
        painter.fillRect(pp.Box(0, 0, page.Format.Width, page.Format.Height), Qt::white);
    // Frames of the whole page come before any text, so a neighbouring memo's frame cannot cover
    // text already drawn.
    for (const TPreparedBand &band : page.Bands)
        for (const TReportObject &o : band.Objects)
            if (o.IsMemo() && o.ShownOn(options.Target))
                pp.Frame(o);
    for (const TPreparedBand &band : page.Bands)
        for (const TReportObject &o : band.Objects)
            if (o.IsMemo() && o.ShownOn(options.Target))
                pp.Text(o);
    for (const TPreparedBand &band : page.Bands)
        for (const TReportObject &o : band.Objects)
            if (o.IsLine() && o.ShownOn(options.Target))
                pp.Line(o);
    painter.restore();
}
