// The service's log: failures that clients cause are throttled per peer,
// and the logs of earlier runs are kept.
#include "UClassLogFile.h"
#include "UServiceLog.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(LogThrottleTest, IdenticalFailuresOfAPeerOncePerIntervalWithACount)
{
    QDateTime now(QDate(2024, 5, 10), QTime(12, 0, 0), Qt::UTC);
    QStringList out;
    TLogThrottle throttle([&](const QString &line) { out << line; }, 60, [&] { return now; });

    for (int i = 0; i < 345000 / 100; ++i) {
        throttle.Log(QStringLiteral("10.0.0.1"), QStringLiteral("Connection from 10.0.0.1: No request in time"));
        throttle.Log(QStringLiteral("10.0.0.1"),
                     QStringLiteral("Announced message length %1 is too long").arg(10000 + i));
    }
    throttle.Log(QStringLiteral("10.0.0.2"), QStringLiteral("Connection from 10.0.0.2: No request in time"));
    // Lengths differ, the failure is the same.
    EXPECT_EQ(out, (QStringList{QStringLiteral("Connection from 10.0.0.1: No request in time"),
                                QStringLiteral("Announced message length 10000 is too long"),
                                QStringLiteral("Connection from 10.0.0.2: No request in time")}));

    // Once the interval is over, the count; the next one is logged again.
    out.clear();
    now = now.addSecs(61);
    throttle.Log(QStringLiteral("10.0.0.1"), QStringLiteral("Connection from 10.0.0.1: No request in time"));
    ASSERT_EQ(out.size(), 3);
    const QStringList counts = out.mid(0, 2);
    EXPECT_EQ(QSet<QString>(counts.begin(), counts.end()),
              (QSet<QString>{QStringLiteral("Connection from 10.0.0.1: No request in time (3449 more times in 61 s)"),
                             QStringLiteral("Announced message length 10000 is too long (3449 more times in 61 s)")}));
    EXPECT_EQ(out[2], QStringLiteral("Connection from 10.0.0.1: No request in time"));

    // The end of the process flushes what is held.
    out.clear();
    throttle.Log(QStringLiteral("10.0.0.1"), QStringLiteral("Connection from 10.0.0.1: No request in time"));
    throttle.Flush();
    EXPECT_EQ(out, QStringList{QStringLiteral("Connection from 10.0.0.1: No request in time (1 more times in 1 s)")});
    EXPECT_EQ(throttle.Kinds(), 0u);

    // The kinds followed are bounded: many peers make room for each other.
    for (int i = 0; i < 3000; ++i)
        throttle.Log(QStringLiteral("peer %1").arg(QChar(0x400 + i % 256)) + QString::number(i / 256),
                     QStringLiteral("x"));
    EXPECT_LE(throttle.Kinds(), TLogThrottle::MaxKinds);
}

TEST(ServiceLogTest, EarlierRunsAreKeptAsNumberedFiles)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("BorvinaSvc.log"));
    const auto content = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    for (int run = 1; run <= 8; ++run) {
        OpenServiceLog(log, 5);
        ServiceLog(QStringLiteral("run %1").arg(run));
    }
    OpenLogFile(QString());
    EXPECT_TRUE(content(log).contains(QStringLiteral("<run 8>")));
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(content(log + QStringLiteral(".%1").arg(n)).contains(QStringLiteral("<run %1>").arg(8 - n))) << n;
    EXPECT_FALSE(QFile::exists(log + QStringLiteral(".6")));
}

} // namespace
