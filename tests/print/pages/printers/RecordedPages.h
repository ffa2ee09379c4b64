#pragma once
// Reading back what a printer recorded, beyond the page and text readers
// of FakeDC.h.

#include "FakeDC.h"
#include "uPrFrame.h"
#include "uPrPage.h"

#include <QStringList>

#include <vector>

#include <gtest/gtest.h>

// The index of the first text that contains `what`; -1 when none.
inline qsizetype IndexOf(const QStringList &texts, const QString &what)
{
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts[i].contains(what))
            return i;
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
