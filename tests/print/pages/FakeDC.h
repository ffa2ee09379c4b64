#pragma once
// A device context of fixed resolution whose every character is `advance`
// pixels wide and `height` pixels high; it writes each call as a line of
// text, so tests compare what a replay drew.

#include "uPrDevice.h"
#include "uPrPage.h"
#include "uPrintSink.h"

#include <QStringList>

#include <stdexcept>
#include <vector>

class TFakeDC : public IPrintDC {
public:
    explicit TFakeDC(int dpi = 254, double advance = 10, double height = 40)
        : FDpi(dpi), FAdvance(advance), FHeight(height)
    {
    }

    QStringList Calls;
    // The font each call of TextExtent measured with.
    QList<int> MeasuredWith;
    // Draw calls raise, as a failing device would.
    bool FailDrawing = false;
    int Selected = -1;

    int LogPixelsX() const override { return FDpi; }
    int LogPixelsY() const override { return FDpi; }
    void SelectFont(int index) override
    {
        Selected = index;
        Calls << QStringLiteral("font %1").arg(index);
    }
    QSizeF TextExtent(const QString &text) override
    {
        MeasuredWith << Selected;
        return QSizeF(text.size() * FAdvance, FHeight);
    }
    void DrawText(const QRect &r, const QString &text, uint16_t format) override
    {
        Fail();
        Calls << QStringLiteral("text %1,%2,%3,%4 %5 %6")
                     .arg(r.left())
                     .arg(r.top())
                     .arg(r.left() + r.width())
                     .arg(r.top() + r.height())
                     .arg(format)
                     .arg(text);
    }
    void DrawLine(int x1, int y1, int x2, int y2) override
    {
        Fail();
        Calls << QStringLiteral("line %1,%2,%3,%4").arg(x1).arg(y1).arg(x2).arg(y2);
    }
    void DrawDottedLine(int x1, int y1, int x2, int y2) override
    {
        Fail();
        Calls << QStringLiteral("dots %1,%2,%3,%4").arg(x1).arg(y1).arg(x2).arg(y2);
    }
    void SetTextColor(uint32_t colorref) override { Calls << QStringLiteral("color %1").arg(colorref, 6, 16, QChar('0')); }

private:
    void Fail() const
    {
        if (FailDrawing)
            throw std::runtime_error("device lost");
    }

    int FDpi;
    double FAdvance;
    double FHeight;
};

// A print sink that records every job as the page numbers (from 1) it
// received, read from the last word of each text a page draws.
class TRecordingSink : public IPrintSink {
public:
    std::vector<std::vector<int>> Jobs;
    TFakeDC Dc;

    void BeginJob() override { Jobs.emplace_back(); }
    IPrintDC &BeginPage() override
    {
        Dc.Calls.clear();
        return Dc;
    }
    void EndPage() override
    {
        for (const QString &call : Dc.Calls)
            if (call.startsWith(QStringLiteral("text ")))
                Jobs.back().push_back(call.section(QChar(' '), -1).toInt());
    }
    void EndJob() override {}
};

// Every call a recorded page replays at scale 1 (0-based page).
inline QStringList PageCalls(const TMyMetaPage &pages, int page)
{
    TFakeDC out;
    pages.Play(page, out, 1, 1, 0, 0);
    return out.Calls;
}

// The texts of a page, or of every page when page is -1, in order.
inline QStringList RecordedTexts(const TMyMetaPage &pages, int page = -1)
{
    QStringList texts;
    for (int p = page < 0 ? 0 : page; p <= (page < 0 ? pages.CountPages : page); ++p)
        for (const QString &call : PageCalls(pages, p))
            if (call.startsWith(QStringLiteral("text ")))
                texts << call.section(QChar(' '), 3);
    return texts;
}

// The page (0-based) of the first text containing `what`; -1 when none.
inline int PageOfText(const TMyMetaPage &pages, const QString &what)
{
    for (int p = 0; p <= pages.CountPages; ++p)
        if (RecordedTexts(pages, p).join(QChar('|')).contains(what))
            return p;
    return -1;
}
