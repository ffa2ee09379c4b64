#pragma once
// Measuring text for the layout of a report. The engine breaks memo texts
// into lines and stretches bands with the measurer of the device the pages
// are meant for (the printer or the PDF writer), so that what is laid out is
// what is printed; tests measure with a fixed advance per character.

#include "RepTypes.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QFontMetricsF;
class QPaintDevice;

class ITextMeasurer {
public:
    virtual ~ITextMeasurer() = default;
    // The advance of the text on one line, mm.
    virtual double TextWidth(const TReportFont &font, const QString &text) = 0;
    // The height of one line of the font (ascent and descent), mm.
    virtual double LineHeight(const TReportFont &font) = 0;
};

// The Qt font of a report font, its size in points.
QFont ReportQFont(const TReportFont &font);

// Measures with the fonts of a paint device at its logical resolution (a
// QPdfWriter or QPrinter of 600 dpi, a widget on the screen); the device
// must outlive the measurer. Metrics of each font are made once.
class TFontMetricsMeasurer : public ITextMeasurer {
public:
    explicit TFontMetricsMeasurer(QPaintDevice *device);
    ~TFontMetricsMeasurer() override;
    double TextWidth(const TReportFont &font, const QString &text) override;
    double LineHeight(const TReportFont &font) override;

private:
    struct TEntry;
    TEntry &Entry(const TReportFont &font);
    QPaintDevice *FDevice;
    double FMmPerPixelX = 0;
    double FMmPerPixelY = 0;
    std::vector<std::unique_ptr<TEntry>> FEntries;
    TEntry *FLast = nullptr;
};

// The lines of a text in a box `width` mm wide: the text breaks at every
// line feed, carriage return or CR LF; with word wrap a paragraph wider than
// the box breaks after the last blank that keeps the line within it, a word
// wider than the box by characters. Blanks at a break are dropped. An empty
// text has no lines.
QStringList WrapText(ITextMeasurer &measurer, const TReportFont &font, const QString &text, double width,
                     bool wordWrap);
