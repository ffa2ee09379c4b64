// The service's log: failures that clients cause are throttled per
// interval, whatever the number of addresses, and the log keeps its size
// while the logs of earlier runs are kept.
#include "ServiceProcessSupport.h"
#include "ServiceTestSupport.h"
#include "UClassLogFile.h"
#include "UServiceLog.h"
#include "Util.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

QByteArray BytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waits for a condition; whether it came within the bound (a bound that
// catches one never reached, not a slow one).
bool Within(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (done())
            return true;
        if (t.elapsed() >= ms)
            return false;
        QThread::msleep(20);
    }
}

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

    // An interval over is told without waiting for the next failure.
    throttle.Log(QStringLiteral("10.0.0.3"), QStringLiteral("Connection from 10.0.0.3: No request in time"));
    throttle.Log(QStringLiteral("10.0.0.3"), QStringLiteral("Connection from 10.0.0.3: No request in time"));
    out.clear();
    throttle.Tick();
    EXPECT_EQ(out, QStringList()) << "the interval goes on";
    now = now.addSecs(60);
    throttle.Tick();
    EXPECT_EQ(out, QStringList{QStringLiteral("Connection from 10.0.0.3: No request in time (1 more times in 60 s)")});

    // The kinds followed are bounded: past them, peers are counted together.
    for (int i = 0; i < 3000; ++i)
        throttle.Log(QStringLiteral("peer %1").arg(QChar(0x400 + i % 256)) + QString::number(i / 256),
                     QStringLiteral("x"));
    EXPECT_LE(throttle.Kinds(), TLogThrottle::MaxKinds);
}

// A flood of failures from many addresses over an hour of a clock of the
// test's, told through the throttle into the service's log: every address
// fails each minute in a second of its own, (i % 5) + 1 times with a
// stalled connection, every third one also with a frame too long, and the
// first three 500 times more. Whatever the number of addresses, a minute
// of the log holds at most MostLinesPerInterval lines of it, the files
// stay within their size and number, and the attack is still told: the
// lines account for every failure, each minute's summary names the three
// heaviest addresses and counts the others with their number of addresses,
// and the newest file holds the last summary.
TEST(ServiceLogTest, AnHourOfFloodFromManyAddressesKeepsTheLogWithinItsBoundAndTellsTheAttack)
{
    const struct {
        const char *What;
        int Addresses;
        TLogRotation Rule;
    } cases[] = {
        {"25 addresses, the programs' rule", 25, ProgramLogRotation},
        {"1 000 addresses, files of 32 KB, 3 kept", 1000, TLogRotation{32 * 1024, 3}},
        {"4 000 addresses, the programs' rule", 4000, ProgramLogRotation},
    };
    constexpr int Minutes = 60;
    constexpr int Heavy = 3;
    constexpr int HeavyMore = 500;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("BorvinaSvc.log"));
        QDateTime now(QDate(2024, 5, 10), QTime(12, 0, 0), Qt::UTC);
        OpenServiceLog(file);
        const auto closeLog = qScopeGuard([] { OpenLogFile(QString()); });
        LogFile->SetClock([&] { return now; });
        LogFile->SetRotation(c.Rule);
        TLogThrottle throttle(ServiceLog, 60, [&] { return now; });

        QStringList peers, stalled, tooLong;
        for (int i = 0; i < c.Addresses; ++i) {
            peers << QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256 + 1);
            stalled << QStringLiteral("Connection from %1: No request in time").arg(peers.last());
            tooLong << QStringLiteral("Connection from %1: Announced message length %2 is too long")
                           .arg(peers.last())
                           .arg(8193 + i);
        }
        uint64_t failures = 0;
        for (int minute = 0; minute < Minutes; ++minute) {
            for (int second = 0; second < 60; ++second, now = now.addSecs(1)) {
                for (int i = second; i < c.Addresses; i += 60) {
                    const int times = i % 5 + 1 + (i < Heavy ? HeavyMore : 0);
                    for (int k = 0; k < times; ++k)
                        throttle.Log(peers[i], stalled[i]);
                    if (i % 3 == 0)
                        throttle.Log(peers[i], tooLong[i]);
                    failures += static_cast<uint64_t>(times) + (i % 3 == 0 ? 1 : 0);
                }
            }
        }
        throttle.Flush();

        // The log's files, oldest first.
        QStringList files;
        for (int n = c.Rule.Kept + 1; n >= 1; --n)
            if (QFile::exists(file + QStringLiteral(".%1").arg(n)))
                files << file + QStringLiteral(".%1").arg(n);
        files << file;
        EXPECT_FALSE(QFile::exists(file + QStringLiteral(".%1").arg(c.Rule.Kept + 1)));
        qint64 bytes = 0;
        QStringList lines;
        for (const QString &f : files) {
            const QByteArray content = BytesOf(f);
            EXPECT_LE(content.size(), c.Rule.FileBytes) << f.toStdString();
            EXPECT_TRUE(content.endsWith("\r\n")) << f.toStdString() << ": whole lines only";
            bytes += content.size();
            for (const QByteArray &line : content.split('\n'))
                if (!line.isEmpty())
                    lines << QString::fromUtf8(line.chopped(1));
        }
        EXPECT_LE(bytes, c.Rule.FileBytes * (c.Rule.Kept + 1));

        // Lines by the minute of their time stamp, and what they count.
        static const QRegularExpression dated(
            QStringLiteral("^(\\[\\d\\d-\\d\\d-\\d\\d\\]\\d\\d.\\d\\d).\\d\\d <(.*)>$"));
        static const QRegularExpression counted(QStringLiteral(" \\((\\d+) (more )?times in \\d+ s\\)$"));
        static const QRegularExpression others(
            QStringLiteral("^Failures caused by clients, not named above: (\\d+) in \\d+ s from (\\d+) addresses, "
                           "\\d+ of them like this one: Connection from "));
        QMap<QString, int> perMinute;
        uint64_t told = 0;
        int summaries = 0;
        int heavyNamed = 0;
        for (const QString &line : std::as_const(lines)) {
            const QRegularExpressionMatch m = dated.match(line);
            ASSERT_TRUE(m.hasMatch()) << line.toStdString();
            ++perMinute[m.captured(1)];
            const QString text = m.captured(2);
            if (const QRegularExpressionMatch n = counted.match(text); n.hasMatch()) {
                told += n.captured(1).toULongLong();
                for (int i = 0; i < std::min(Heavy, c.Addresses); ++i)
                    if (text.startsWith(stalled[i] + QStringLiteral(" (")))
                        ++heavyNamed;
            } else if (const QRegularExpressionMatch o = others.match(text); o.hasMatch()) {
                told += o.captured(1).toULongLong();
                ++summaries;
                EXPECT_GE(o.captured(2).toInt(), c.Addresses - TLogThrottle::ToldAtOnce - TLogThrottle::NamedAtEnd)
                    << text.toStdString();
                EXPECT_LE(o.captured(2).toInt(), c.Addresses) << text.toStdString();
            } else if (text.startsWith(QStringLiteral("Connection from "))) {
                ++told;
            } else {
                EXPECT_TRUE(text.startsWith(QStringLiteral("Failures caused by clients: more than ")))
                    << text.toStdString();
            }
        }
        int most = 0;
        for (const int n : std::as_const(perMinute))
            most = std::max(most, n);
        std::fprintf(stderr,
                     "%s: %llu failures in %d minutes told in %lld lines (at most %d in a minute), %lld bytes in %lld "
                     "files\n",
                     c.What, static_cast<unsigned long long>(failures), Minutes, static_cast<long long>(lines.size()),
                     most, static_cast<long long>(bytes), static_cast<long long>(files.size()));
        EXPECT_LE(most, TLogThrottle::MostLinesPerInterval);
        if (c.Rule.FileBytes == ProgramLogRotation.FileBytes) {
            // Nothing closed in an hour: every line is there to count.
            EXPECT_EQ(files.size(), 1);
            EXPECT_EQ(told, failures) << "every failure is told or counted";
            EXPECT_EQ(summaries, Minutes);
            EXPECT_EQ(heavyNamed, Minutes * Heavy) << "the heaviest addresses are named every minute";
        } else {
            EXPECT_EQ(files.size(), c.Rule.Kept + 1) << "closed for their size while the flood went on";
            EXPECT_TRUE(others.match(dated.match(lines.last()).captured(2)).hasMatch())
                << "the newest file tells the last minute: " << lines.last().toStdString();
        }
    }
}

// The runs before are kept as numbered files, and so are the files the log
// closes for its size: one numbering, the newest ".1", the oldest past the
// five kept deleted.
TEST(ServiceLogTest, EarlierRunsAndFullFilesAreKeptAsNumberedFiles)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("BorvinaSvc.log"));
    const auto content = [](const QString &file) { return QString::fromUtf8(BytesOf(file)); };
    ASSERT_EQ(ProgramLogRotation.Kept, 5);
    for (int run = 1; run <= 8; ++run) {
        OpenServiceLog(log);
        ServiceLog(QStringLiteral("run %1").arg(run));
    }
    EXPECT_TRUE(content(log).contains(QStringLiteral("<run 8>")));
    for (int n = 1; n <= 5; ++n)
        EXPECT_TRUE(content(log + QStringLiteral(".%1").arg(n)).contains(QStringLiteral("<run %1>").arg(8 - n))) << n;
    EXPECT_FALSE(QFile::exists(log + QStringLiteral(".6")));

    // Run 8 fills its file: it is closed as the newest, and run 3 goes.
    const QString line(1000, QChar('x'));
    for (qint64 written = 0; written <= ProgramLogRotation.FileBytes; written += line.size())
        ServiceLog(line);
    ServiceLog(QStringLiteral("after the file filled"));
    OpenLogFile(QString());
    EXPECT_LE(QFileInfo(log + QStringLiteral(".1")).size(), ProgramLogRotation.FileBytes);
    EXPECT_TRUE(content(log + QStringLiteral(".1")).contains(QStringLiteral("<run 8>")));
    EXPECT_TRUE(content(log).contains(QStringLiteral("<after the file filled>")));
    for (int n = 2; n <= 5; ++n)
        EXPECT_TRUE(content(log + QStringLiteral(".%1").arg(n)).contains(QStringLiteral("<run %1>").arg(9 - n))) << n;
    EXPECT_FALSE(QFile::exists(log + QStringLiteral(".6")));
}

// The real service on a data root of its own, serving, and a client of it.
class ServiceLogProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Svc.Started());
        Client.SetTimeout(10000);
        ASSERT_TRUE(WaitUntilServing(Client)) << "BorvinaSvc did not serve on port " << Port;
    }

    QTemporaryDir Root;
    const uint16_t Port = FreePort();
    TServiceProcess Svc{Root.path(), Port};
    TMyClient Client{QStringLiteral("127.0.0.1"), Port};
    const QString File = Root.filePath(QStringLiteral("BorvinaSvc.log"));
};

// The real service under a flood from many addresses: 300 loopback
// addresses each send two frames under a signature that is not the
// protocol's, each refused and logged as a failure of that address. The
// log holds no more of them in a minute than the throttle's lines per
// interval, however many addresses, and once the interval is over (the
// service ends it without waiting for another failure) it has counted
// every one of them, the rest of the addresses counted together.
TEST_F(ServiceLogProcessTest, AFloodFromManyAddressesKeepsTheLogWithinItsCapPerInterval)
{

    constexpr int Addresses = 300;
    constexpr int Rounds = 2;
    for (int round = 0; round < Rounds; ++round) {
        for (int i = 0; i < Addresses; ++i) {
            const QString source = QStringLiteral("127.0.%1.%2").arg(14 + i / 200).arg(i % 200 + 1);
            TSocket socket = ConnectFrom(source, Port);
            WriteFrame(socket, SealedRequest(0x55AA, cmdPing, GetNewId()).Bytes(), 10000);
            ASSERT_FALSE(ReadFrame(socket, 10000).isEmpty()) << "refused with a reply: " << source.toStdString();
        }
    }

    // The flood's lines, by the minute of their time stamp, and how many
    // of its failures they tell.
    static const QRegularExpression dated(QStringLiteral("^(\\[\\d\\d-\\d\\d-\\d\\d\\]\\d\\d.\\d\\d).\\d\\d <(.*)>$"));
    static const QRegularExpression flood(
        QStringLiteral("^Request from 127\\.0\\.1[45]\\.\\d+ refused: its signature is not the protocol's"
                       "( \\((\\d+) (more )?times in \\d+ s\\))?$"));
    static const QRegularExpression others(
        QStringLiteral("^Failures caused by clients, not named above: (\\d+) in \\d+ s from (\\d+) addresses"));
    QMap<QString, int> perMinute;
    uint64_t told = 0;
    int otherAddresses = 0;
    int lines = 0;
    const auto read = [&] {
        perMinute.clear();
        told = 0;
        otherAddresses = 0;
        lines = 0;
        for (const QByteArray &bytes : BytesOf(File).split('\n')) {
            const QRegularExpressionMatch m = dated.match(QString::fromUtf8(bytes).trimmed());
            const QString text = m.captured(2);
            if (const QRegularExpressionMatch f = flood.match(text); f.hasMatch()) {
                told += f.captured(2).isEmpty() ? 1 : f.captured(2).toULongLong();
            } else if (const QRegularExpressionMatch o = others.match(text); o.hasMatch()) {
                told += o.captured(1).toULongLong();
                otherAddresses += o.captured(2).toInt();
            } else if (!text.startsWith(QStringLiteral("Failures caused by clients: more than "))) {
                continue;
            }
            ++perMinute[m.captured(1)];
            ++lines;
        }
    };
    read();
    for (auto it = perMinute.cbegin(); it != perMinute.cend(); ++it)
        EXPECT_LE(it.value(), TLogThrottle::MostLinesPerInterval) << it.key().toStdString();
    EXPECT_TRUE(Within(
        [&] {
            read();
            return told >= Addresses * Rounds;
        },
        180000))
        << told << " of the " << Addresses * Rounds << " failures told:\n"
        << BytesOf(File).toStdString();
    for (auto it = perMinute.cbegin(); it != perMinute.cend(); ++it)
        EXPECT_LE(it.value(), TLogThrottle::MostLinesPerInterval) << it.key().toStdString();
    EXPECT_GE(otherAddresses, Addresses - 2 * (TLogThrottle::ToldAtOnce + TLogThrottle::NamedAtEnd));
    std::fprintf(stderr, "%d failures of %d addresses: %d lines of the log\n", Addresses * Rounds, Addresses, lines);
    EXPECT_EQ(Svc.Stop(30000), 0);
}

// The real service closes its log for its size while it runs: logoff
// requests of names that were never logged on, each logged with the name
// of some 7 000 characters, take the log past the programs' size; it is
// closed as "BorvinaSvc.log.1", whole lines within the size, and the
// service goes on writing the new one and answering.
TEST_F(ServiceLogProcessTest, TheLogIsClosedForItsSizeWhileTheServiceRuns)
{
    const QString closed = File + QStringLiteral(".1");
    const QString name(7000, QChar('n'));
    // Three times the requests that fill a file, at most.
    const qint64 most = ProgramLogRotation.FileBytes * 3 / name.size();
    qint64 sent = 0;
    for (; sent < most && !QFile::exists(closed); ++sent)
        ASSERT_EQ(SendOver(Client, CallSig, cmdLogoff, {name + QString::number(sent)}).Status, stRefused);
    ASSERT_TRUE(QFile::exists(closed)) << sent << " requests, the log " << QFileInfo(File).size() << " bytes";
    const QByteArray closedBytes = BytesOf(closed);
    EXPECT_LE(closedBytes.size(), ProgramLogRotation.FileBytes);
    EXPECT_GT(closedBytes.size(), ProgramLogRotation.FileBytes - 2 * (name.size() + 100));
    EXPECT_TRUE(closedBytes.startsWith('[') && closedBytes.endsWith("\r\n"));
    EXPECT_TRUE(closedBytes.contains("<BorvinaSvc ")) << "the run's first lines";

    EXPECT_EQ(SendOver(Client, CallSig, cmdPing).Status, cmdPing);
    ASSERT_EQ(SendOver(Client, CallSig, cmdLogoff, {QStringLiteral("after")}).Status, stRefused);
    const QByteArray current = BytesOf(File);
    EXPECT_TRUE(current.startsWith('['));
    EXPECT_LE(current.size(), ProgramLogRotation.FileBytes);
    EXPECT_TRUE(current.contains("<Logoff of after, which was not logged on>")) << current.right(300).toStdString();
    std::fprintf(stderr, "the log closed after %lld requests: %lld bytes closed, %lld in the new file\n",
                 static_cast<long long>(sent), static_cast<long long>(closedBytes.size()),
                 static_cast<long long>(current.size()));
    EXPECT_EQ(Svc.Stop(30000), 0);
    EXPECT_TRUE(BytesOf(File).contains("BorvinaSvc ended"));
}

} // namespace

