#include "RepMeasure.h"

#include <QFontMetricsF>
#include <QPaintDevice>

#include <cmath>

QFont ReportQFont(const TReportFont &font)
{
    QFont qfont(font.Name);
    qfont.setPointSizeF(font.Size > 0 ? font.Size : 1);
    qfont.setBold(font.Bold);
    qfont.setItalic(font.Italic);
    qfont.setUnderline(font.Underline);
    // Widths measured for the layout must hold on every device: no hinting
    // that would make the screen's advances differ from the printer's.
    qfont.setHintingPreference(QFont::PreferNoHinting);
    return qfont;
}

struct TFontMetricsMeasurer::TEntry {
    TEntry(const TReportFont &font, QPaintDevice *device)
        : Font(font), Metrics(ReportQFont(font), device)
    {
    }
    TReportFont Font;
    QFontMetricsF Metrics;
};

TFontMetricsMeasurer::TFontMetricsMeasurer(QPaintDevice *device) : FDevice(device)
{
    FMmPerPixelX = 25.4 / device->logicalDpiX();
    FMmPerPixelY = 25.4 / device->logicalDpiY();
}

TFontMetricsMeasurer::~TFontMetricsMeasurer() = default;

TFontMetricsMeasurer::TEntry &TFontMetricsMeasurer::Entry(const TReportFont &font)
{
    if (FLast && FLast->Font == font)
        return *FLast;
    for (const auto &entry : FEntries)
        if (entry->Font == font)
            return *(FLast = entry.get());
    FEntries.push_back(std::make_unique<TEntry>(font, FDevice));
    return *(FLast = FEntries.back().get());
}

double TFontMetricsMeasurer::TextWidth(const TReportFont &font, const QString &text)
{
    return Entry(font).Metrics.horizontalAdvance(text) * FMmPerPixelX;
}

double TFontMetricsMeasurer::LineHeight(const TReportFont &font)
{
    return Entry(font).Metrics.height() * FMmPerPixelY;
}

namespace {

// Lengths compare with this slack, so that a text measured exactly as wide
// as its box stays on one line.
constexpr double RepWrapSlack = 1e-6;

// Whether the text is wider than the box. A long text is measured by
// prefixes of doubling length first: a prefix wider than the box settles it
// (a prefix is never wider than the whole), so a word far longer than a line
// costs about the line, not the word.
bool RepWiderThan(ITextMeasurer &m, const TReportFont &font, QStringView text, double width)
{
    constexpr qsizetype FirstProbe = 256;
    for (qsizetype probe = FirstProbe; probe < text.size(); probe *= 2)
        if (m.TextWidth(font, text.left(probe).toString()) > width + RepWrapSlack)
            return true;
    return m.TextWidth(font, text.toString()) > width + RepWrapSlack;
}

// The longest prefix of the word (at least one character) within the width.
// The bound is found by doubling first, so that a word far longer than a
// line costs about the line, not the word.
int RepFittingChars(ITextMeasurer &m, const TReportFont &font, QStringView word, double width)
{
    int lo = 1;
    int hi = int(word.size());
    for (int probe = 2; probe < hi; probe *= 2) {
        if (m.TextWidth(font, word.left(probe).toString()) > width + RepWrapSlack) {
            hi = probe - 1;
            break;
        }
        lo = probe;
    }
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (m.TextWidth(font, word.left(mid).toString()) <= width + RepWrapSlack)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

void RepWrapParagraph(ITextMeasurer &m, const TReportFont &font, const QString &para, double width,
                      QStringList &out)
{
    if (para.isEmpty() || !RepWiderThan(m, font, para, width)) {
        out.push_back(para);
        return;
    }
    const int n = int(para.size());
    // The end of the run of non-blanks last scanned: a word longer than a
    // line is scanned once, not once per line it fills.
    int runStart = 0;
    int runEnd = 0;
    auto nonBlankEnd = [&](int from) {
        if (from >= runStart && from < runEnd)
            return runEnd;
        int end = from;
        while (end < n && para[end] != QLatin1Char(' '))
            ++end;
        runStart = from;
        runEnd = end;
        return end;
    };
    int start = 0;
    while (start < n) {
        // The line grows word by word while it fits.
        int lineEnd = -1; // end of the last fitting candidate (exclusive)
        int pos = start;
        while (pos < n) {
            int wordEnd = pos;
            while (wordEnd < n && para[wordEnd] == QLatin1Char(' '))
                ++wordEnd;
            wordEnd = nonBlankEnd(wordEnd);
            if (RepWiderThan(m, font, QStringView(para).mid(start, wordEnd - start), width))
                break;
            lineEnd = wordEnd;
            pos = wordEnd;
        }
        if (lineEnd < 0) {
            // Not even the first word fits: as many of its characters as do.
            const int wordEnd = nonBlankEnd(start);
            lineEnd = start + RepFittingChars(m, font, QStringView(para).mid(start, wordEnd - start), width);
        }
        QString line = para.mid(start, lineEnd - start);
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out.push_back(line);
        start = lineEnd;
        while (start < n && para[start] == QLatin1Char(' '))
            ++start;
    }
}

} // namespace

QStringList WrapText(ITextMeasurer &measurer, const TReportFont &font, const QString &text, double width,
                     bool wordWrap)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    const int n = int(text.size());
    int start = 0;
    while (true) {
        int end = start;
        while (end < n && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r'))
            ++end;
        const QString para = text.mid(start, end - start);
        if (wordWrap)
            RepWrapParagraph(measurer, font, para, width, lines);
        else
            lines.push_back(para);
        if (end >= n)
            break;
        start = end + 1;
        if (text[end] == QLatin1Char('\r') && start < n && text[start] == QLatin1Char('\n'))
            ++start;
        if (start >= n)
            break;
    }
    return lines;
}
