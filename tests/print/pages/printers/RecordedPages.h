#pragma once
// Reading back what a printer recorded: the pages replayed onto the
// recording device of FakeDC.h.

#include "FakeDC.h"
#include "uPrFrame.h"
#include "uPrPage.h"

#include <QStringList>

#include <vector>

#include <gtest/gtest.h>

// Every call of one page.
inline QStringList PageCalls(const TPrLayout &lay, int page)
{
    TFakeDC out;
    lay.MyPages.Play(page, out, 1, 1, 0, 0);
    return out.Calls;
}

// The texts of one page, in order.
inline QStringList PageTexts(const TPrLayout &lay, int page)
{
    QStringList texts;
    for (const QString &call : PageCalls(lay, page))
        if (call.startsWith(QStringLiteral("text ")))
            texts << call.section(QChar(' '), 3);
    return texts;
}

// The texts every page draws, in order.
inline QStringList RecordedTexts(const TPrLayout &lay)
{
    QStringList texts;
    for (int page = 0; page <= lay.MyPages.CountPages; ++page)
        texts << PageTexts(lay, page);
    return texts;
}

// The index of the first text that contains `what`; -1 when none.
inline qsizetype IndexOf(const QStringList &texts, const QString &what)
{
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts[i].contains(what))
            return i;
    return -1;
}

// The first page (from 0) with a text that contains `what`; -1 when none.
inline int PageOf(const TPrLayout &lay, const QString &what)
{
    for (int page = 0; page <= lay.MyPages.CountPages; ++page)
        for (const QString &text : PageTexts(lay, page))
            if (text.contains(what))
                return page;
    return -1;
}

// The rectangle (left, top, right, bottom) of the first text call that
// contains `what`; empty when none.
inline std::vector<int> TextRect(const QStringList &calls, const QString &what)
{
    for (const QString &call : calls) {
        if (!call.startsWith(QStringLiteral("text ")) || !call.section(QChar(' '), 3).contains(what))
            continue;
        std::vector<int> r;
        for (const QString &v : call.section(QChar(' '), 1, 1).split(QChar(',')))
            r.push_back(v.toInt());
        return r;
    }
    return {};
}

// The print refuses its estimate with the printers' message before it
// records anything.
template <class TPrint>
void ExpectRefusedBeforeRecording(const TPrLayout &lay, TPrint print)
{
    try {
        print();
        ADD_FAILURE() << "printed";
    } catch (const EPrintSmeta &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ошибка при передаче класса сметы в процедуру печати!"));
    }
    EXPECT_EQ(lay.MyPages.CountPages, -1);
}
