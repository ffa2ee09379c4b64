// The real BorvinaSvc executable on a temporary data root, driven over
// loopback with the protocol client.
#include "ServiceProcessSupport.h"
#include "ServiceTestSupport.h"
#include "IBEnvironment.h"
#include "IBSQL.h"
#include "IniFile.h"
#include "TestDatabases.h"
#include "UMaintenanceMarker.h"
#include "Registry.h"
#include "UServerInfoBlock.h"
#include "UtilSaveStream.h"
#include "TestSupport.h"
#include "TestUsers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>
#include <vector>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The service started on a data root at a free port, and a client of it.
struct TServedRoot {
    explicit TServedRoot(const QString &root)
        : Port(FreePort()), Process(root, Port), Client(QStringLiteral("127.0.0.1"), Port)
    {
        Client.SetTimeout(2000);
    }
    // Waits until it has started work.
    ::testing::AssertionResult Serving()
    {
        if (Process.Started() && WaitUntilServing(Client))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "BorvinaSvc did not serve on port " << Port;
    }

    const uint16_t Port;
    TServiceProcess Process;
    TMyClient Client;
};

TEST(BorvinaSvcTest, ServesWorkstationsOverLoopbackAndStopsOnSigterm)
{
    QTemporaryDir root;
    const uint16_t port = FreePort();
    TServiceProcess svc(root.path(), port);
    ASSERT_TRUE(svc.Started());
    TMyClient client(QStringLiteral("127.0.0.1"), port);
    client.SetTimeout(2000);

    ASSERT_TRUE(WaitUntilServing(client)) << "BorvinaSvc did not serve on port " << port;
    EXPECT_EQ(SendOver(client, CallSig, cmdPing).Status, cmdPing);
    EXPECT_EQ(TIniFile(root.filePath(QStringLiteral("paramVEZ.ini")))
                  .ReadString(QStringLiteral("PROTOCOL"), QStringLiteral("FACTPORT")),
              QString::number(port));
    EXPECT_EQ(TRegistryStore(root.filePath(QStringLiteral("etc/registry.ini")))
                  .ReadInteger(ServiceRegistryKey, QStringLiteral("ServerPort")),
              port);

    TServerInfoBlock status = StatusOver(client);
    EXPECT_EQ(status.WorkMode, wmServing);
    ASSERT_EQ(status.Ports.size(), 1);
    EXPECT_EQ(status.Ports[0].Port, port);
    EXPECT_EQ(status.ConnectedCount, 0u);

    // Logon refused by stamp, then accepted.
    TFakeWorkstation a;
    TFakeWorkstation b;
    const QString nameA = a.Name(QStringLiteral("pc-a"));
    const QString nameB = b.Name(QStringLiteral("pc-b"));
    TServiceReply refused = SendOver(client, CallSig, cmdLogon, {},
                                 LogonRequestRecord(nameA, QStringLiteral("1 января 2000г."),
                                                    QStringLiteral("127.0.0.1"), a.Port())
                                     .Bytes());
    EXPECT_EQ(refused.Status, stLogonRefused);
    EXPECT_EQ(TLogonRecord::ReadFrom(refused.Body).Stamp(), ServiceStamp);
    for (const auto &[name, ws] : {std::pair{nameA, &a}, std::pair{nameB, &b}}) {
        TServiceReply r = SendOver(client, CallSig, cmdLogon, {},
                               LogonRequestRecord(name, ClientStamp, QStringLiteral("127.0.0.1"), ws->Port()).Bytes());
        ASSERT_EQ(r.Status, stLogonAccepted);
        const TLogonRecord rec = TLogonRecord::ReadFrom(r.Body);
        EXPECT_EQ(rec.DatabasePath(), QDir(root.path()).filePath(QStringLiteral("ServerInfo.gdb")));
        EXPECT_EQ(rec.UserName(), QStringLiteral("SYSDBA"));
        EXPECT_EQ(rec.FirebirdPort(), 3050);
        EXPECT_EQ(rec.IP(), QStringLiteral("127.0.0.1"));
    }
    EXPECT_EQ(SendOver(client, CallSig, cmdSetUser, {nameA, QStringLiteral("Олена")}).Status, cmdSetUser);
    status = StatusOver(client);
    EXPECT_EQ(status.ConnectedCount, 2u);

    // Pause and resume.
    EXPECT_EQ(SendOver(client, CallSig, cmdPause).Status, stPaused);
    EXPECT_EQ(StatusOver(client).WorkMode, wmPaused);
    EXPECT_EQ(SendOver(client, CallSig, cmdLogon, {},
                   LogonRequestRecord(nameA, ClientStamp, QStringLiteral("127.0.0.1"), a.Port()).Bytes())
                  .Status,
              stPaused);
    EXPECT_EQ(SendOver(client, CallSig, cmdResume).Status, cmdResume);
    status = StatusOver(client);
    EXPECT_EQ(status.WorkMode, wmServing);
    EXPECT_EQ(status.ConnectedCount, 2u);

    // The upgrade lock: granted, refused, released only by its holder.
    TServiceReply lock = SendOver(client, LockSig, cmdLock, {nameA, UpgradeLockId});
    EXPECT_EQ(lock.Signature, LockSig);
    EXPECT_EQ(lock.Status, stLockGranted);
    EXPECT_EQ(StrFromStream(lock.Body), nameA.toUpper());
    TServiceReply other = SendOver(client, LockSig, cmdLock, {nameB, UpgradeLockId});
    EXPECT_EQ(other.Status, stRefused);
    EXPECT_EQ(StrFromStream(other.Body), nameA.toUpper());
    EXPECT_EQ(SendOver(client, LockSig, cmdUnlock, {QStringLiteral("pc-b"), UpgradeLockId}).Status, stRefused);
    TServiceReply released = SendOver(client, LockSig, cmdUnlock, {QStringLiteral("pc-a"), UpgradeLockId});
    EXPECT_EQ(released.Status, stLockReleased);
    EXPECT_EQ(StrFromStream(released.Body), QStringLiteral("pc-a"));
    EXPECT_EQ(SendOver(client, LockSig, cmdLock, {nameB, UpgradeLockId}).Status, stLockGranted);

    // Logoff, and a dead workstation purged by the liveness check.
    EXPECT_EQ(SendOver(client, CallSig, cmdLogoff, {nameB}).Status, stRefused);
    a.Close();
    status = StatusOver(client);
    EXPECT_EQ(status.ConnectedCount, 0u);
    EXPECT_TRUE(status.Workstations.isEmpty());

    // SIGUSR1 dumps the block; SIGTERM ends the service cleanly.
    svc.Signal(SIGUSR1);
    QFile info(root.filePath(QStringLiteral("info.bin")));
    QElapsedTimer t;
    t.start();
    while (!info.exists() && t.elapsed() < 5000)
        QThread::msleep(20);
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_EQ(info.read(4), Hex("66 D7 C5 FE"));
    EXPECT_EQ(svc.Stop(10000), 0);
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("BorvinaSvc.pid"))));
    EXPECT_FALSE(client.TryConnect());
}

// Waits for a condition; whether it came within the bound (a bound that
// catches one never reached, not a slow one).
bool Until(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (done())
            return true;
        if (t.elapsed() >= ms)
            return false;
        QThread::msleep(10);
    }
}

// The service under a descriptor limit of 1024 with two ports, serving.
class TTwoPortService {
public:
    static constexpr int Limit = 1024;

    explicit TTwoPortService(const QList<QByteArray> &environment = {}) : Port(FreePort()), Second(FreePort())
    {
        RaiseDescriptorSoftLimit(); // the floods' own ends
        QFile param(Root.filePath(QStringLiteral("paramVEZ.ini")));
        if (param.open(QIODevice::WriteOnly))
            param.write("[PORTS]\n1=" + QByteArray::number(Second) + "\n");
        param.close();
        Svc = std::make_unique<TServiceProcess>(Root.path(), Port, Limit, environment);
    }
    // Waits until it serves on both ports.
    bool Serving()
    {
        if (!Svc->Started())
            return false;
        TMyClient client(QStringLiteral("127.0.0.1"), Port);
        client.SetTimeout(2000);
        return WaitUntilServing(client) && StatusOver(client).Ports.size() == 2;
    }
    int Descriptors() const
    {
        return QDir(QStringLiteral("/proc/%1/fd").arg(Svc->Pid()))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
            .size();
    }
    QByteArray Log() const
    {
        QFile log(Root.filePath(QStringLiteral("BorvinaSvc.log")));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
    // Whether the log has counted what went on with the connections of an
    // address (of those given) for an interval: ten seconds of a flood at
    // least, by the service's own clock.
    bool Counted(const QString &addresses = QStringLiteral("[0-9.]+")) const
    {
        static const QString counted = QStringLiteral("Connections from (%1)[ :][^\n]* in \\d+ s");
        return QString::fromUtf8(Log()).contains(QRegularExpression(counted.arg(addresses)));
    }

    QTemporaryDir Root;
    const uint16_t Port;
    const uint16_t Second;
    std::unique_ptr<TServiceProcess> Svc;
};

// The service under a descriptor limit of 1024 with two ports, both flooded
// by more connections than it has descriptors: the connections of every port
// share one budget that leaves the process a reserve, so that throughout
// the flood its files open (the information dump, the log) and a client's
// ping is answered.
TEST(BorvinaSvcTest, AFloodOnTwoPortsLeavesTheProcessDescriptorsForItsFiles)
{
    TTwoPortService s;
    ASSERT_TRUE(s.Serving()) << "BorvinaSvc did not serve on ports " << s.Port << " and " << s.Second;
    const QDir root(s.Root.path());
    TServiceProcess &svc = *s.Svc;
    const uint16_t port = s.Port;
    const uint16_t second = s.Second;
    constexpr int Limit = TTwoPortService::Limit;
    TMyClient client(QStringLiteral("127.0.0.1"), port);
    const int before = s.Descriptors();

    // 700 connections to each port from 40 addresses, none waited for.
    std::vector<TSocket> flood;
    for (int i = 0; i < 1400; ++i)
        flood.push_back(ConnectFromNoWait(QStringLiteral("127.0.7.%1").arg(i % 40 + 1), i % 2 ? second : port));
    // The service has taken what it may (or its descriptors have run out).
    ASSERT_TRUE(Until([&] { return s.Descriptors() - before >= TConnectionBudget::PlacesFor(Limit) - 64; }, 60000))
        << s.Descriptors() - before << " taken";
    client.SetTimeout(60000);
    for (int round = 0; round < 3; ++round) {
        EXPECT_LE(s.Descriptors(), Limit - 128) << "round " << round << ": a reserve left for files and the engine";
        QFile::remove(root.filePath(QStringLiteral("info.bin")));
        svc.Signal(SIGUSR1);
        EXPECT_TRUE(Until([&] { return QFileInfo(root.filePath(QStringLiteral("info.bin"))).size() > 0; }, 30000))
            << "round " << round << ": the information dump";
        EXPECT_EQ(SendOver(client, CallSig, cmdPing).Status, cmdPing) << "round " << round;
    }
    flood.clear();
    EXPECT_EQ(svc.Stop(30000), 0);
    EXPECT_TRUE(s.Log().contains("BorvinaSvc ended")) << "the log was written to the end";
}

// Connections to the service's ports from loopback addresses of the
// flood's own that send nothing, every one opened again the moment the
// service closes it, on a thread of its own that waits for the closings on
// an event set, as an attacker does.
class TFlood {
public:
    TFlood(const QStringList &sources, const std::vector<uint16_t> &ports, int perPort)
    {
        const size_t n = ports.size() * static_cast<size_t>(perPort);
        FEvents = ::epoll_create1(EPOLL_CLOEXEC);
        FThread = std::thread([this, sources, ports, n] {
            std::vector<TSocket> sockets(n);
            std::vector<size_t> closed(n);
            for (size_t i = 0; i < n; ++i)
                closed[i] = i;
            std::vector<epoll_event> ready(256);
            while (!FStop) {
                std::vector<size_t> failed;
                for (const size_t i : closed) {
                    try {
                        sockets[i] = ConnectFromNoWait(sources[static_cast<qsizetype>(i % sources.size())],
                                                       ports[i % ports.size()]);
                        epoll_event ev{};
                        ev.events = EPOLLRDHUP;
                        ev.data.u64 = i;
                        ::epoll_ctl(FEvents, EPOLL_CTL_ADD, sockets[i].Fd(), &ev);
                        ++FOpened;
                    } catch (const std::exception &) {
                        failed.push_back(i); // tried again in the next turn
                    }
                }
                closed = std::move(failed);
                const int r = ::epoll_wait(FEvents, ready.data(), static_cast<int>(ready.size()), 20);
                for (int k = 0; k < r; ++k) {
                    const size_t i = ready[static_cast<size_t>(k)].data.u64;
                    sockets[i].Close();
                    ++FClosed;
                    closed.push_back(i);
                }
            }
        });
    }
    ~TFlood()
    {
        FStop = true;
        FThread.join();
        ::close(FEvents);
    }
    TFlood(const TFlood &) = delete;
    TFlood &operator=(const TFlood &) = delete;

    // Connections begun, and of them closed by the service.
    uint64_t Opened() const { return FOpened; }
    uint64_t Closed() const { return FClosed; }

private:
    int FEvents = -1;
    std::atomic<bool> FStop{false};
    std::atomic<uint64_t> FOpened{0};
    std::atomic<uint64_t> FClosed{0};
    std::thread FThread;
};

// The most connections of a flood (of so many) that the service closes while
// it lasts, without a storm: what the two ports' listen queues held, done
// or half done, before its addresses were shut out (each closed at once
// when it is taken), and each of the flood's connections once more (its
// connections held back are closed one at a time, every 2 s an address).
static uint64_t Flooded(int connections)
{
    return 2u * 2u * TMyServer::ListenQueue + static_cast<uint64_t>(connections);
}

// Requests of a workstation and of the administrator program from an
// address of their own, one after another on both ports, each with the
// program's own time-out: pings, status requests and a logoff naming a
// workstation the service does not know (Run), or a workstation's work from
// its logon to its logoff (Session). The times of those answered, and what
// became of the others.
struct THonestClient {
    std::vector<qint64> Ms;
    QStringList Failures;

    void Run(uint16_t port, uint16_t second, int requests)
    {
        for (int i = 0; i < requests; ++i) {
            const int kind = i % 4;
            const uint8_t cmd = kind == 2 ? cmdStatus : kind == 3 ? cmdLogoff : cmdPing;
            Ask(i % 2 ? second : port, CallSig, cmd,
                kind == 3 ? QStringList{QStringLiteral("nobody[127.0.0.9:1]")} : QStringList{}, {},
                kind == 3 ? stRefused : cmd);
        }
    }
    // The workstation logs on, reports its user, takes the upgrade lock and
    // gives it back, asks for the status, logs off and pings, each request
    // on the other port than the one before.
    void Session(uint16_t port, uint16_t second, const TFakeWorkstation &workstation)
    {
        const QString name = workstation.Name(QStringLiteral("pc-honest"));
        const QByteArray logon =
            LogonRequestRecord(name, ClientStamp, QStringLiteral("127.0.0.1"), workstation.Port()).Bytes();
        const struct {
            uint16_t Sig;
            uint8_t Cmd;
            QStringList Strings;
            QByteArray Tail;
            uint8_t Answer;
        } steps[] = {
            {CallSig, cmdLogon, {}, logon, stLogonAccepted},
            {CallSig, cmdSetUser, {name, QStringLiteral("Олена")}, {}, cmdSetUser},
            {LockSig, cmdLock, {name, UpgradeLockId}, {}, stLockGranted},
            {LockSig, cmdUnlock, {name, UpgradeLockId}, {}, stLockReleased},
            {CallSig, cmdStatus, {}, {}, cmdStatus},
            {CallSig, cmdLogoff, {name}, {}, stRefused},
            {CallSig, cmdPing, {}, {}, cmdPing},
        };
        for (const auto &step : steps)
            Ask((Ms.size() + Failures.size()) % 2 ? second : port, step.Sig, step.Cmd, step.Strings, step.Tail,
                step.Answer);
    }
    QString Figures() const
    {
        std::vector<qint64> sorted = Ms;
        std::sort(sorted.begin(), sorted.end());
        QStringList all;
        for (const qint64 ms : Ms)
            all << QString::number(ms);
        return QStringLiteral("%1 answered (ms: %2; median %3, worst %4), %5 not")
            .arg(Ms.size())
            .arg(all.join(QLatin1Char(' ')))
            .arg(sorted.empty() ? 0 : sorted[sorted.size() / 2])
            .arg(sorted.empty() ? 0 : sorted.back())
            .arg(Failures.size());
    }

private:
    void Ask(uint16_t to, uint16_t sig, uint8_t cmd, const QStringList &strings, const QByteArray &tail, uint8_t answer)
    {
        TMyClient client(QStringLiteral("127.0.0.1"), to);
        EXPECT_EQ(client.Timeout(), 5000);
        QElapsedTimer t;
        t.start();
        try {
            const TServiceReply r = SendOver(client, sig, cmd, strings, tail);
            if (r.Status == answer)
                Ms.push_back(t.elapsed());
            else
                Failures << QStringLiteral("command %1: status %2").arg(cmd).arg(r.Status);
        } catch (const std::exception &e) {
            Failures << QStringLiteral("command %1 after %2 ms: %3").arg(cmd).arg(t.elapsed()).arg(QString::fromUtf8(e.what()));
        }
    }
};

// An address's share of the places: a quarter of them, at least twice what
// it may keep open on a port (as many again held back), and never more
// than the places there are.
TEST(ConnectionBudgetTest, TheShareOfAnAddressIsAQuarterOfThePlacesAndAtLeastTwiceItsPortLimit)
{
    const struct {
        int Places;
        int PerPeer;
        int Share;
    } cases[] = {
        {768, 8, 192},   // a quarter
        {768, 64, 192},  // a quarter, above twice the port limit
        {768, 100, 200}, // twice the port limit, above a quarter
        {1000, 125, 250},
        {40, 16, 32},    // twice the port limit
        {10, 16, 10},    // no more than the places
        {32, 0, 8},
        {3, 0, 1},       // at least one
    };
    for (const auto &c : cases)
        EXPECT_EQ(TConnectionBudget::ShareOf(c.Places, c.PerPeer), c.Share) << c.Places << " places, " << c.PerPeer
                                                                             << " per peer and port";
    // The places of a process: its descriptors less the reserve of 256, at
    // least 32.
    EXPECT_EQ(TConnectionBudget::PlacesFor(1024), 768);
    EXPECT_EQ(TConnectionBudget::PlacesFor(4096), 3840);
    EXPECT_EQ(TConnectionBudget::PlacesFor(200), 32);
}

// One address opens 1 600 connections to each port and opens again every
// one the service closes. Its connections, open and held back together,
// never take more than its share of the descriptor budget: once it has its
// share it is shut out (its connection attempts are dropped by the system
// until it is back under it), so that the other addresses always find
// places, and the log says so at once, with its count, and counts on while
// it lasts. Another address's pings, status requests and logoff are each
// answered within the program's time-out. And no storm: through ten
// seconds of the flood the service has closed no more of its connections
// than its listen queues held before it was shut out and as many again as
// it has (Flooded), where closing each newcomer at once would have it back
// at once, tens of thousands of times a second.
TEST(BorvinaSvcTest, OneAddressTakesNoMoreThanItsShareOfTheConnections)
{
    TTwoPortService s;
    ASSERT_TRUE(s.Serving()) << "BorvinaSvc did not serve on ports " << s.Port << " and " << s.Second;
    const int before = s.Descriptors();
    // A quarter of the 768 places that 1 024 descriptors leave beside the
    // reserve of 256: more than twice the 64 connections an address may
    // keep open on a port.
    const int share = 192;
    const QByteArray flooder = "127.0.9.1";
    constexpr int PerPort = 1600;
    TFlood flood({QString::fromLatin1(flooder)}, {s.Port, s.Second}, PerPort);
    // It has taken about what it may, and the service closes some of its
    // connections.
    ASSERT_TRUE(Until([&] { return s.Descriptors() - before >= share - 8 && flood.Closed() > 0; }, 120000))
        << s.Descriptors() - before << " connections, " << flood.Closed() << " closed";

    THonestClient honest;
    int most = 0;
    for (int round = 0; round < 3; ++round) {
        honest.Run(s.Port, s.Second, 4);
        most = std::max(most, s.Descriptors() - before);
    }
    std::fprintf(stderr, "one address: %s; the service's descriptors at most %d over its own; %llu connections "
                         "opened by the flood, %llu closed\n",
                 qPrintable(honest.Figures()), most, static_cast<unsigned long long>(flood.Opened()),
                 static_cast<unsigned long long>(flood.Closed()));
    EXPECT_EQ(honest.Failures, QStringList()) << honest.Figures().toStdString();
    // Its share, the honest connection and the newcomer being looked at.
    EXPECT_LE(most, share + 8) << "the flooding address took more than its share of " << share;
    // At once, with its count; and counted again before a minute is out.
    const QByteArray at = "Connections from " + flooder + " past its share";
    EXPECT_TRUE(s.Log().contains(at + " of " + QByteArray::number(share))) << s.Log().toStdString();
    EXPECT_TRUE(Until([&] { return s.Counted(QRegularExpression::escape(QString::fromLatin1(flooder))); }, 40000))
        << s.Log().toStdString();
    std::fprintf(stderr, "one address, after the log counted it: %llu connections opened by the flood, %llu closed\n",
                 static_cast<unsigned long long>(flood.Opened()), static_cast<unsigned long long>(flood.Closed()));
    EXPECT_LE(flood.Closed(), Flooded(2 * PerPort)) << "closed again as soon as it came back";
}

// Many addresses together spend the whole descriptor budget: 64 that open
// 1 600 connections to each port, or 40 that open 400 (800 connections in
// all, a few more than the budget), and open again every one the service
// closes.
// While every place is taken, the addresses with connections held back or
// with more places than a workstation needs are shut out (their connection
// attempts are dropped by the system) until places are free again, and a
// newcomer of any other takes the place of a held connection, so that the
// listen queues keep moving, and the honest address's pings, status
// requests and logoff are each answered within the program's time-out. And
// no storm: through ten seconds of the flood the service has closed no more
// of the flood's connections than Flooded allows, where closing the
// newcomers of the addresses with connections held at once would have them
// back at once, tens of thousands of times a second.
TEST(BorvinaSvcTest, AnHonestClientIsAnsweredWhileManyAddressesSpendTheBudget)
{
    const struct {
        const char *What;
        int Addresses;
        int PerPort;
    } floods[] = {
        {"64 addresses, 3 200 connections", 64, 1600},
        {"40 addresses, 800 connections", 40, 400},
    };
    for (const auto &f : floods) {
        SCOPED_TRACE(f.What);
        TTwoPortService s;
        ASSERT_TRUE(s.Serving()) << "BorvinaSvc did not serve on ports " << s.Port << " and " << s.Second;
        const int before = s.Descriptors();
        QStringList sources;
        for (int i = 1; i <= f.Addresses; ++i)
            sources << QStringLiteral("127.0.10.%1").arg(i);
        TFlood flood(sources, {s.Port, s.Second}, f.PerPort);
        // The budget spent, and the service closes some of the flood's
        // connections (the first to run out of time or of their hold).
        const int places = TConnectionBudget::PlacesFor(TTwoPortService::Limit);
        ASSERT_TRUE(Until([&] { return s.Descriptors() - before >= places - 64 && flood.Closed() >= 64; }, 120000))
            << s.Descriptors() - before << " connections, " << flood.Closed() << " closed";
        THonestClient honest;
        honest.Run(s.Port, s.Second, 12);
        std::fprintf(stderr, "%s: %s; %llu connections opened by the flood, %llu closed\n", f.What,
                     qPrintable(honest.Figures()), static_cast<unsigned long long>(flood.Opened()),
                     static_cast<unsigned long long>(flood.Closed()));
        EXPECT_EQ(honest.Failures, QStringList()) << honest.Figures().toStdString();
        ASSERT_TRUE(Until([&] { return s.Counted(QStringLiteral("127\\.0\\.10\\.[0-9]+|other addresses")); }, 40000))
            << s.Log().toStdString();
        std::fprintf(stderr, "%s, after the log counted it: %llu connections opened by the flood, %llu closed\n", f.What,
                     static_cast<unsigned long long>(flood.Opened()), static_cast<unsigned long long>(flood.Closed()));
        EXPECT_LE(flood.Closed(), Flooded(2 * f.PerPort)) << "closed again as soon as they came back";
    }
}

// The connection filters that the service attaches to its listening
// sockets or takes off them, counted by a library preloaded into it
// (FilterCountPreload.cpp) in a file that this object maps.
class TFilterCount {
public:
    TFilterCount()
    {
        if (FFile.open() && FFile.write(QByteArray(sizeof(uint64_t), '\0')) == sizeof(uint64_t) && FFile.flush())
            FCount = reinterpret_cast<std::atomic<uint64_t> *>(FFile.map(0, sizeof(uint64_t)));
    }
    bool Valid() const { return FCount != nullptr; }
    uint64_t Value() const { return FCount ? FCount->load() : 0; }
    // The service's environment that counts them (a sanitized service is
    // told that a library comes before its runtime on purpose).
    QList<QByteArray> Environment() const
    {
        QByteArray preload = qgetenv("LD_PRELOAD");
        preload += (preload.isEmpty() ? "" : " ") + QByteArray(FILTER_COUNT_PRELOAD);
        QByteArray asan = qgetenv("ASAN_OPTIONS");
        asan += (asan.isEmpty() ? "" : ":") + QByteArray("verify_asan_link_order=0");
        return {"LD_PRELOAD=" + preload, "ASAN_OPTIONS=" + asan, "FILTER_COUNT_FILE=" + FFile.fileName().toUtf8()};
    }

private:
    QTemporaryFile FFile;
    std::atomic<uint64_t> *FCount = nullptr;
};

// Far more addresses than the budget has places, under a descriptor limit
// of 1024 with two ports: 1 000 addresses of four connections each, or
// 4 000 of one, none sending anything and each opened again the moment the
// service closes it. The places are spent, and the addresses are shut out
// and let in again all the time. The filter that has the system drop their
// connection attempts is attached no more often than its share of the
// processor allows (TConnectionBudget::FilterShare, counting each
// attaching at FilterLeastMs at least, FilterBurstMs at once), where
// attaching it at every change cost the whole processor, thousands of
// times a second; and an honest workstation's logon, user report, upgrade
// lock and its release, status request, logoff and ping are each answered
// within the program's own time-out, on both ports, three times over and
// on while the service closes twenty thousand of the flood's connections.
// Once the flood has gone, its addresses are served again.
TEST(BorvinaSvcTest, AnHonestWorkstationIsServedAmongThousandsOfAddresses)
{
    const struct {
        const char *What;
        int Addresses;
        const char *Network; // the first two bytes of the addresses
    } floods[] = {
        {"1 000 addresses, four connections each", 1000, "127.1"},
        {"4 000 addresses, one connection each", 4000, "127.2"},
    };
    constexpr int PerPort = 2000;
    constexpr int Listeners = 4; // two ports, each a listener and its lane
    for (const auto &f : floods) {
        SCOPED_TRACE(f.What);
        TFilterCount count;
        ASSERT_TRUE(count.Valid());
        TTwoPortService s(count.Environment());
        ASSERT_TRUE(s.Serving()) << "BorvinaSvc did not serve on ports " << s.Port << " and " << s.Second;
        const int before = s.Descriptors();
        QStringList sources;
        for (int a = 0; a < f.Addresses; ++a)
            sources << QStringLiteral("%1.%2.%3").arg(QLatin1String(f.Network)).arg(a / 200).arg(a % 200 + 1);
        auto floodOf = std::make_unique<TFlood>(sources, std::vector<uint16_t>{s.Port, s.Second}, PerPort);
        TFlood &flood = *floodOf;
        // The budget spent, and the service closes the flood's connections.
        const int places = TConnectionBudget::PlacesFor(TTwoPortService::Limit);
        ASSERT_TRUE(Until([&] { return s.Descriptors() - before >= places - 64 && flood.Closed() >= 1000; }, 120000))
            << s.Descriptors() - before << " connections, " << flood.Closed() << " closed";

        TFakeWorkstation workstation;
        THonestClient honest;
        // Counted from before the count is read to after it is read again:
        // the time allowed is at least the time the attachings had.
        QElapsedTimer t;
        t.start();
        const uint64_t attachedBefore = count.Value();
        const uint64_t closedBefore = flood.Closed();
        for (int round = 0; round < 3 || (round < 5000 && flood.Closed() - closedBefore < 20000); ++round)
            honest.Session(s.Port, s.Second, workstation);
        const uint64_t attached = count.Value() - attachedBefore;
        const qint64 ms = t.elapsed();
        // Each attaching of all the listeners is allowed while the credit is
        // above nothing and takes FilterLeastMs of it at least; the credit
        // is FilterBurstMs at most, and grows by a FilterShare-th of the
        // time that passes.
        const double credit = TConnectionBudget::FilterBurstMs + static_cast<double>(ms) / TConnectionBudget::FilterShare;
        const uint64_t most = Listeners * static_cast<uint64_t>(credit / TConnectionBudget::FilterLeastMs + 1);
        std::fprintf(stderr, "%s: %s; the filter attached %llu times in %lld ms (at most %llu); %llu connections "
                             "opened by the flood, %llu closed\n",
                     f.What, qPrintable(honest.Figures()), static_cast<unsigned long long>(attached),
                     static_cast<long long>(ms), static_cast<unsigned long long>(most),
                     static_cast<unsigned long long>(flood.Opened()), static_cast<unsigned long long>(flood.Closed()));
        EXPECT_EQ(honest.Failures, QStringList()) << honest.Figures().toStdString();
        EXPECT_LE(attached, most);
        EXPECT_GT(count.Value(), 0u) << "the filter is counted";

        // The flood gone, its addresses are let in again: the last change
        // is attached with no other after it. (Their clients' systems try
        // again a second, three and seven seconds later.)
        floodOf.reset();
        for (const QString &address : {sources.front(), sources.back()})
            EXPECT_TRUE(Until(
                [&] {
                    try {
                        return SendFrom(address, s.Port, CallSig, cmdPing, {}, {}, 5000).Status == cmdPing;
                    } catch (const std::exception &) {
                        return false;
                    }
                },
                60000))
                << address.toStdString() << " is let in again";
    }
}

// A client known for whole requests (here the one that waited for the
// service to serve) comes through a listen queue of its own: its ping is
// taken and answered before a queue of strangers' connections that came
// first, as it is before the thousands of connections a flood keeps queued.
// The service is stopped (SIGSTOP) while the strangers connect and send
// their pings and the known client sends its own, so that all of them wait
// in the listen queues when it goes on (SIGCONT); the order in which the
// replies come tells which it took first. In one queue the known client's
// ping came last of all.
TEST(BorvinaSvcTest, AClientKnownForItsRequestsIsNotQueuedBehindStrangers)
{
    QTemporaryDir root;
    TServedRoot served(root.path());
    ASSERT_TRUE(served.Serving());
    const uint16_t port = served.Port;
    TServiceProcess &svc = served.Process;
    RaiseDescriptorSoftLimit();
    const auto state = [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(svc.Pid()));
        if (!stat.open(QIODevice::ReadOnly))
            return '?';
        const QByteArray text = stat.readAll();
        const qsizetype end = text.lastIndexOf(')');
        return end > 0 && end + 2 < text.size() ? text.at(end + 2) : '?';
    };
    svc.Signal(SIGSTOP);
    ASSERT_TRUE(Until([&] { return state() == 'T'; }, 30000)) << "the service stopped";

    // 40 strangers of 20 connections each (under an address's limits), then
    // the known client; each sends a ping as soon as it is connected.
    struct TPing {
        TSocket Socket;
        QString Id;
        QByteArray In;
    };
    const auto ping = [&](const QString &from) {
        TPing p{ConnectFrom(from, port), QString(), QByteArray()};
        TServiceRequest request(CallSig, cmdPing);
        p.Id = request.Id();
        TMemoryStream sealed(request.Stream().Bytes());
        SealRequest(sealed);
        const QByteArray frame = FrameBytes(sealed.Bytes());
        p.Socket.SendAll(frame.constData(), frame.size(), QDeadlineTimer(5000));
        return p;
    };
    constexpr int Strangers = 800;
    std::vector<TPing> pings;
    for (int i = 0; i < Strangers; ++i)
        pings.push_back(ping(QStringLiteral("127.0.9.%1").arg(i % 40 + 1)));
    pings.push_back(ping(QStringLiteral("127.0.0.1")));
    // The replies in the order the service sent them: the system stamps
    // each reply as it is queued to the client's socket (the order in which
    // a reader is told of ready sockets is not that order when many come at
    // once). A connection closed without a reply counts where it was seen
    // closed.
    for (const TPing &p : pings) {
        const int on = 1;
        ASSERT_EQ(::setsockopt(p.Socket.Fd(), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on), 0);
    }
    svc.Signal(SIGCONT);
    const int events = ::epoll_create1(EPOLL_CLOEXEC);
    ASSERT_GE(events, 0);
    for (size_t i = 0; i < pings.size(); ++i) {
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLRDHUP;
        ev.data.u64 = i;
        ASSERT_EQ(::epoll_ctl(events, EPOLL_CTL_ADD, pings[i].Socket.Fd(), &ev), 0);
    }
    std::vector<std::pair<timespec, size_t>> sent; // (stamp, ping)
    std::vector<bool> done(pings.size());
    std::vector<std::optional<timespec>> firstStamp(pings.size());
    bool knownAnswered = false;
    std::vector<epoll_event> ready(64);
    QElapsedTimer t;
    t.start();
    const auto stampedRecv = [](int fd, char *buf, size_t size, std::optional<timespec> &stamp) {
        iovec io{buf, size};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        msghdr msg{};
        msg.msg_iov = &io;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd, &msg, MSG_DONTWAIT);
        if (n > 0 && !stamp)
            for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS)
                    stamp = *reinterpret_cast<const timespec *>(CMSG_DATA(c));
        return n;
    };
    while (sent.size() < pings.size() && t.elapsed() < 120000) {
        const int r = ::epoll_wait(events, ready.data(), static_cast<int>(ready.size()), 1000);
        for (int k = 0; k < r; ++k) {
            const size_t i = ready[static_cast<size_t>(k)].data.u64;
            TPing &p = pings[i];
            bool closed = false;
            char buf[4096];
            for (;;) {
                const ssize_t n = stampedRecv(p.Socket.Fd(), buf, sizeof buf, firstStamp[i]);
                if (n > 0) {
                    p.In.append(buf, n);
                    continue;
                }
                closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
                break;
            }
            const bool whole = p.In.size() >= 4 && p.In.size() >= 4 + qFromBigEndian<int32_t>(p.In.constData());
            if (done[i] || !(whole || closed))
                continue;
            done[i] = true;
            timespec at{};
            if (whole && firstStamp[i])
                at = *firstStamp[i];
            else
                ::clock_gettime(CLOCK_REALTIME, &at);
            sent.emplace_back(at, i);
            ::epoll_ctl(events, EPOLL_CTL_DEL, p.Socket.Fd(), nullptr);
            if (i == pings.size() - 1 && whole) {
                TMemoryStream reply(p.In.mid(4));
                knownAnswered = OpenServiceReply(reply, p.Id).Status == cmdPing;
            }
        }
    }
    std::stable_sort(sent.begin(), sent.end(), [](const auto &a, const auto &b) {
        return std::pair(a.first.tv_sec, a.first.tv_nsec) < std::pair(b.first.tv_sec, b.first.tv_nsec);
    });
    std::vector<size_t> order;
    for (const auto &[at, i] : sent)
        order.push_back(i);
    ::close(events);
    const auto known = std::find(order.begin(), order.end(), pings.size() - 1);
    ASSERT_NE(known, order.end()) << order.size() << " of " << pings.size() << " answered or closed";
    EXPECT_TRUE(knownAnswered);
    // It is taken in the first turn of reading; the strangers taken in the
    // next turns (64 connections a turn) may be answered before it while the
    // thread that answers it waits for a processor, but not half of them
    // (in one queue it came after all of them).
    EXPECT_LT(known - order.begin(), Strangers / 2) << "the known client's reply came after " << (known - order.begin())
                                         << " of the strangers'";
    EXPECT_EQ(svc.Stop(30000), 0);
}

// The ports a test hands to the service it starts stay free for it however
// late it starts: a connection of another program on the machine, open or
// left in TIME_WAIT, from any loopback address, never gets one as its own
// end, and the service listens on every port of its list.
TEST(BorvinaSvcTest, ThePortsOfATestAreFreeWhenItsServiceStarts)
{
    const struct {
        const char *Name;
        bool TimeWait;
        const char *Address;
    } cases[] = {{"connections open on the ports", false, "127.0.0.1"},
                 {"the ports left in TIME_WAIT", true, "127.0.0.1"},
                 {"connections open on the ports of a second loopback address", false, "127.0.0.2"},
                 {"the ports of a second loopback address left in TIME_WAIT", true, "127.0.0.2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir root;
        const uint16_t port = FreePort();
        const uint16_t second = FreePort();
        EXPECT_NE(port, second);
        {
            QFile param(root.filePath(QStringLiteral("paramVEZ.ini")));
            ASSERT_TRUE(param.open(QIODevice::WriteOnly));
            param.write("[PORTS]\n1=" + QByteArray::number(second) + "\n");
        }
        const TConnectionFromPort onFirst(port, c.TimeWait, c.Address);
        const TConnectionFromPort onSecond(second, c.TimeWait, c.Address);
        EXPECT_FALSE(onFirst.Held());
        EXPECT_FALSE(onSecond.Held());
        TServiceProcess svc(root.path(), port);
        ASSERT_TRUE(svc.Started());
        TMyClient client(QStringLiteral("127.0.0.1"), port);
        ASSERT_TRUE(WaitUntilServing(client)) << "BorvinaSvc did not serve on port " << port;
        QList<uint32_t> listening;
        for (const TServerInfoPort &p : StatusOver(client).Ports)
            listening.append(p.Port);
        EXPECT_EQ(listening, QList<uint32_t>({port, second}));
        EXPECT_EQ(svc.Stop(30000), 0);
    }
}

TEST(BorvinaSvcTest, SecondInstanceOnOneDataRootRefusesToStart)
{
    QTemporaryDir root;
    const uint16_t port = FreePort();
    TServiceProcess first(root.path(), port);
    ASSERT_TRUE(first.Started());
    TMyClient client(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(WaitUntilListening(client));
    // It ends by itself with status 1.
    TServiceProcess second(root.path(), FreePort());
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.WaitExit(10000), 1);
    EXPECT_EQ(first.Stop(10000), 0);
}

// A repack killed (kill -9) in its backup and another in its restore leave
// their databases shut down and their files about; the next start of the
// service brings both back on line, removes what the runs left and says so
// in its log, which keeps the lines of the run before. The engine's lock
// folder is the data root's own.
TEST(BorvinaSvcTest, RestartAfterRepacksKilledInTheirBackupAndRestore)
{
    TTestDatabases dbs;
    const QString root = dbs.Root();
    const QString data = QDir(root).filePath(QStringLiteral("DATA"));
    QStringList paths;
    {
        TIBDatabase users;
        users.SetDatabaseName(dbs.Users());
        users.SetAccount(DefaultIBAccount());
        users.Open();
        TIBSQL q(users);
        for (const char *name : {"CUTB.GDB", "CUTR.GDB"}) {
            const QString path = QDir(data).filePath(QString::fromLatin1(name));
            ASSERT_TRUE(QFile::copy(dbs.Projects(), path));
            q.SetSQL(QStringLiteral("insert into DOMENF (NAMEU, NAMEW, VERSION, FILENAME, DMNTYPE, FLDELETED, FSCHED) "
                                    "values (:NAMEU, :NAMEW, 11, :FILENAME, 2, 'A', 'A')"));
            q.ParamByName(QStringLiteral("NAMEU")).SetString(QString::fromLatin1(name));
            q.ParamByName(QStringLiteral("NAMEW")).SetString(QString::fromLatin1(name));
            q.ParamByName(QStringLiteral("FILENAME")).SetString(path);
            q.ExecQuery();
            q.Close();
            paths << path;
        }
        users.DefaultTransaction().Commit();
        users.Close();
    }
    const auto opens = [](const QString &path) {
        try {
            TIBDatabase db;
            db.SetDatabaseName(path);
            db.SetAccount(DefaultIBAccount());
            db.Open();
            db.Close();
            return true;
        } catch (const EIBError &) {
            return false;
        }
    };
    const QString helper = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath()
                         + QStringLiteral("/repack_crash_helper");
    const QStringList steps = {QStringLiteral("BackingUp"), QStringLiteral("Restoring")};
    for (int i = 0; i < 2; ++i) {
        QProcess p;
        // A lock folder of its own: what a killed engine leaves locked must
        // lock up nobody else.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString lock = QDir(root).filePath(QStringLiteral("helper-lock-%1").arg(i));
        ASSERT_TRUE(QDir().mkpath(lock));
        env.insert(QStringLiteral("FIREBIRD_LOCK"), lock);
        p.setProcessEnvironment(env);
        p.start(helper, {paths[i], QDir(root).filePath(QStringLiteral("ARHIV")), QStringLiteral("8"), steps[i]});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit) << p.readAllStandardError().toStdString();
        EXPECT_FALSE(opens(paths[i])) << "shut down by the run that was killed";
        EXPECT_TRUE(QFileInfo::exists(TMaintenanceMarker::FileFor(paths[i])));
    }
    const auto leftovers = [&] {
        QStringList files = QDir(data).entryList(QDir::Files, QDir::Name);
        files = files.filter(QRegularExpression(QStringLiteral("^(?!NBPIR\\.GDB$|PROJ1\\.GDB$|CUT[BR]\\.GDB$)")));
        const QStringList parts = QDir(QDir(root).filePath(QStringLiteral("ARHIV/PROJECT")))
                                      .entryList(QDir::Files)
                                      .filter(QStringLiteral(".part"));
        return files + parts;
    };
    ASSERT_FALSE(leftovers().isEmpty());

    for (int run = 1; run <= 2; ++run) {
        TServedRoot svc(root);
        ASSERT_TRUE(svc.Serving());
        EXPECT_EQ(svc.Process.Stop(30000), 0);
    }
    for (const QString &path : paths) {
        EXPECT_TRUE(opens(path)) << path.toStdString();
        EXPECT_FALSE(QFileInfo::exists(TMaintenanceMarker::FileFor(path)));
    }
    EXPECT_EQ(leftovers(), QStringList());
    // The first run's lines are in the older log, which says what it did;
    // the empty state file of the database creation read as empty.
    QFile previous(QDir(root).filePath(QStringLiteral("BorvinaSvc.log.1")));
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(previous.readAll());
    for (const QString &path : paths)
        EXPECT_TRUE(log.contains(QStringLiteral("A maintenance of %1").arg(path))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("brought back on line")));
    EXPECT_FALSE(log.contains(QStringLiteral("cannot be read")));
    EXPECT_TRUE(QFile::exists(QDir(root).filePath(QStringLiteral("BorvinaSvc.log"))));
    const QDir lockFolder(QDir(root).filePath(QStringLiteral("firebird-lock")));
    EXPECT_FALSE(lockFolder.entryList(QDir::Files).isEmpty());
}

// The workstation's entry in the status block: its user name, or nothing
// when it is not listed.
std::optional<QString> ListedUser(TMyClient &client, const QString &name)
{
    for (const TServerInfoWorkstation &w : StatusOver(client).Workstations)
        if (w.Name == name.toUpper())
            return w.UserName;
    return std::nullopt;
}

// A workstation behind address translation: its record names 127.0.0.1
// (where its listener answers the probes), its connections come from
// 127.0.0.9. The service is stopped and started again with its list in the
// state file. Afterwards the workstation still acts under its name from
// where it connects (it takes the upgrade lock, reports its user, releases
// the lock and logs off), and the same sent from the address its record
// names are refused and change nothing.
TEST(BorvinaSvcTest, AfterARestartAWorkstationActsFromWhereItConnectsNotFromTheAddressItNames)
{
    QTemporaryDir root;
    {
        // The service keeps its list only in a state file that exists.
        QFile state(root.filePath(QStringLiteral("11")));
        ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    }
    const QString named = QStringLiteral("127.0.0.1");
    const QString connects = QStringLiteral("127.0.0.9");
    TFakeWorkstation a;
    TFakeWorkstation x;
    const QString name = a.Name(QStringLiteral("pc-nat"));
    const QString other = x.Name(QStringLiteral("pc-x"));
    {
        TServedRoot before(root.path());
        ASSERT_TRUE(before.Serving());
        const uint16_t port = before.Port;
        ASSERT_EQ(SendFrom(connects, port, CallSig, cmdLogon, {},
                           LogonRequestRecord(name, ClientStamp, named, a.Port()).Bytes())
                      .Status,
                  stLogonAccepted);
        ASSERT_EQ(SendFrom(connects, port, CallSig, cmdSetUser, {name, QStringLiteral("Олена")}).Status, cmdSetUser);
        ASSERT_EQ(before.Process.Stop(30000), 0);
    }

    TServedRoot svc(root.path());
    ASSERT_TRUE(svc.Serving());
    const uint16_t port = svc.Port;
    TMyClient &client = svc.Client;
    ASSERT_EQ(ListedUser(client, name), QStringLiteral("Олена")) << "restored, and answering its probes";
    ASSERT_EQ(SendFrom(named, port, CallSig, cmdLogon, {}, LogonRequestRecord(other, ClientStamp, named, x.Port()).Bytes())
                  .Status,
              stLogonAccepted);
    const auto lockHolder = [&] {
        TServiceReply r = SendFrom(named, port, LockSig, cmdLock, {other, UpgradeLockId});
        if (r.Status == stLockGranted) {
            EXPECT_EQ(SendFrom(named, port, LockSig, cmdUnlock, {other, UpgradeLockId}).Status, stLockReleased);
        }
        return ReadOptionalStr(r.Body, 1);
    };
    // The locks are not kept: it takes the upgrade lock afresh, under its
    // own name from where it connects.
    ASSERT_EQ(SendFrom(connects, port, LockSig, cmdLock, {name, UpgradeLockId}).Status, stLockGranted);
    ASSERT_EQ(lockHolder(), name.toUpper());

    const struct {
        const char *What;
        uint16_t Sig;
        uint8_t Cmd;
        QStringList Strings;
        uint8_t Done; // the answer from where the workstation connects
    } commands[] = {
        {"user report", CallSig, cmdSetUser, {name, QStringLiteral("Петро")}, cmdSetUser},
        {"release", LockSig, cmdUnlock, {name, UpgradeLockId}, stLockReleased},
        {"logoff", CallSig, cmdLogoff, {name}, stRefused},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(SendFrom(named, port, c.Sig, c.Cmd, c.Strings).Status, stFailed);
        EXPECT_EQ(ListedUser(client, name), QStringLiteral("Олена"));
        EXPECT_EQ(lockHolder(), name.toUpper());
    }
    for (const auto &c : commands) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(SendFrom(connects, port, c.Sig, c.Cmd, c.Strings).Status, c.Done);
    }
    EXPECT_EQ(ListedUser(client, name), std::nullopt);
    EXPECT_EQ(lockHolder(), other.toUpper());
    EXPECT_EQ(svc.Process.Stop(30000), 0);
}

// The upgrade lock's id written without its hyphens, with braces or
// parentheses, as the list of its fields, in lower case or with blanks
// around it is the same lock. Another address that releases it under its
// holder's name, or the holder's computer name, is refused and the lock
// stays; another workstation is refused it and cannot release it; its
// holder releases it in any of the forms. A lock id that is no GUID is
// refused (status 3), for a lock and a release alike, the lock free or
// held, and the log says why.
TEST(BorvinaSvcTest, TheUpgradeLockIsOneInEveryFormOfItsId)
{
    QTemporaryDir root;
    TServedRoot svc(root.path());
    ASSERT_TRUE(svc.Serving());
    const uint16_t port = svc.Port;
    const QString own = QStringLiteral("127.0.0.1");
    const QString elsewhere = QStringLiteral("127.0.0.9");
    TFakeWorkstation a;
    TFakeWorkstation b;
    const QString nameA = a.Name(QStringLiteral("pc-a"));
    const QString nameB = b.Name(QStringLiteral("pc-b"));
    ASSERT_EQ(SendFrom(own, port, CallSig, cmdLogon, {}, LogonRequestRecord(nameA, ClientStamp, own, a.Port()).Bytes())
                  .Status,
              stLogonAccepted);
    ASSERT_EQ(
        SendFrom(elsewhere, port, CallSig, cmdLogon, {}, LogonRequestRecord(nameB, ClientStamp, own, b.Port()).Bytes())
            .Status,
        stLogonAccepted);

    const QString digits = QString(UpgradeLockId).remove(QChar('-'));
    const QStringList forms = {QChar('{') + UpgradeLockId + QChar('}'), UpgradeLockId.toLower(),
                               QStringLiteral(" ") + UpgradeLockId + QStringLiteral("  "),
                               QStringLiteral(" {") + UpgradeLockId.toLower() + QStringLiteral("} "),
                               QChar('(') + UpgradeLockId + QChar(')'), digits, digits.toLower(),
                               QStringLiteral("{0x6476485d,0xfc3a,0x048f,{0xe8,0x2f,0x9b,0xc0,0x08,0x2e,0x97,0x54}}")};
    for (const QString &form : forms) {
        SCOPED_TRACE(form.toStdString());
        ASSERT_EQ(SendFrom(own, port, LockSig, cmdLock, {nameA, UpgradeLockId}).Status, stLockGranted);
        EXPECT_EQ(SendFrom(elsewhere, port, LockSig, cmdUnlock, {nameA, form}).Status, stFailed);
        EXPECT_EQ(SendFrom(elsewhere, port, LockSig, cmdUnlock, {QStringLiteral("PC-A"), form}).Status, stFailed);
        TServiceReply refused = SendFrom(elsewhere, port, LockSig, cmdLock, {nameB, form});
        EXPECT_EQ(refused.Status, stRefused);
        EXPECT_EQ(ReadOptionalStr(refused.Body, 1), nameA.toUpper());
        EXPECT_EQ(SendFrom(elsewhere, port, LockSig, cmdUnlock, {nameB, form}).Status, stRefused);
        EXPECT_EQ(SendFrom(own, port, LockSig, cmdLock, {nameA, form}).Status, stLockGranted) << "its own still";

        EXPECT_EQ(SendFrom(own, port, LockSig, cmdUnlock, {nameA, form}).Status, stLockReleased);
        EXPECT_EQ(SendFrom(elsewhere, port, LockSig, cmdLock, {nameB, UpgradeLockId}).Status, stLockGranted)
            << "released indeed";
        ASSERT_EQ(SendFrom(elsewhere, port, LockSig, cmdUnlock, {nameB, UpgradeLockId}).Status, stLockReleased);
    }

    const QStringList noGuids = {QStringLiteral("project-42"), QStringLiteral("Проект"),
                                 UpgradeLockId + QChar(u'\0'), QChar('{') + UpgradeLockId, UpgradeLockId + QChar('}'),
                                 QChar('(') + UpgradeLockId, QString()};
    for (const bool held : {false, true}) {
        if (held) {
            ASSERT_EQ(SendFrom(own, port, LockSig, cmdLock, {nameA, UpgradeLockId}).Status, stLockGranted);
        }
        for (const QString &text : noGuids) {
            SCOPED_TRACE((held ? "held: " : "free: ") + text.toStdString());
            EXPECT_EQ(SendFrom(own, port, LockSig, cmdLock, {nameA, text}).Status, stFailed);
            EXPECT_EQ(SendFrom(own, port, LockSig, cmdUnlock, {nameA, text}).Status, stFailed);
            EXPECT_EQ(SendFrom(elsewhere, port, LockSig, cmdLock, {nameB, text}).Status, stFailed);
        }
        // The lock as it was: held by A, or free for B.
        TServiceReply r = SendFrom(elsewhere, port, LockSig, cmdLock, {nameB, UpgradeLockId});
        EXPECT_EQ(r.Status, held ? stRefused : stLockGranted);
        EXPECT_EQ(ReadOptionalStr(r.Body, 1), held ? nameA.toUpper() : nameB.toUpper());
        ASSERT_EQ(SendFrom(held ? own : elsewhere, port, LockSig, cmdUnlock, {held ? nameA : nameB, UpgradeLockId})
                      .Status,
                  stLockReleased);
    }
    EXPECT_EQ(svc.Process.Stop(30000), 0);
    QFile log(QDir(root.path()).filePath(QStringLiteral("BorvinaSvc.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("The lock id is no GUID text"));
}

// The databases made by `BorvinaCreateDb FOLDER` without BORVINA_ROOT: the
// engine's lock folder is FOLDER's own, and the default data root (of the
// temporary home here) is not touched at all. The service then run on that
// folder, as the set-up runs it, takes the very same lock folder. Run as a
// user of its own when the test runs as root, whose default data root is
// the machine's.
TEST(BorvinaSvcTest, TheDatabasesOfAGivenFolderAndItsServiceShareTheFoldersLockFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString xdg = dir.filePath(QStringLiteral("xdg"));
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(xdg));
    std::optional<TTestUser> user;
    if (CanRunAsOtherUsers()) {
        const std::vector<unsigned> ids = UnusedIds(1);
        ASSERT_FALSE(ids.empty());
        user = TTestUser{uid_t(ids[0]), gid_t(ids[0]), {gid_t(ids[0])}, 022};
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFileDevice::ExeOther
                                                          | QFileDevice::ReadOther));
        ASSERT_TRUE(GiveToUser(dir.path(), user->Uid, user->Gid));
    }
    const QString program = QFileInfo(QStringLiteral(BORVINA_SVC_EXE)).absolutePath() + QStringLiteral("/BorvinaCreateDb");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : env.keys())
        if (name.startsWith(QLatin1String("BORVINA_")) || name == QLatin1String("FIREBIRD_LOCK"))
            env.remove(name);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), xdg);
    p.setProcessEnvironment(env);
    if (user)
        p.setChildProcessModifier([u = *user] {
            if (!BecomeTestUser(u))
                ::_exit(126);
        });
    p.start(program, {QStringLiteral("--no-sample"), folder});
    ASSERT_TRUE(p.waitForFinished(-1));
    const QString output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(QFileInfo::exists(DatabaseSetIn(folder).Users)) << output.toStdString();
    const QString lockFolder = IBLockFolder(folder);
    EXPECT_TRUE(QFileInfo(lockFolder).isDir());
    EXPECT_FALSE(QFileInfo::exists(QDir(xdg).filePath(QStringLiteral("borvina"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(home).filePath(QStringLiteral(".local"))));

    // The service of that folder, as the set-up runs it: with BORVINA_ROOT
    // set to it (and as this process's user).
    if (user) {
        ASSERT_TRUE(GiveToUser(dir.path(), ::geteuid(), ::getegid()));
    }
    TServedRoot svc(folder);
    ASSERT_TRUE(svc.Serving());
    EXPECT_EQ(svc.Process.Stop(30000), 0);
    QFile log(QDir(folder).filePath(QStringLiteral("BorvinaSvc.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("<Database engine lock folder ") + lockFolder + QChar('>')))
        << logged.toStdString();
}

} // namespace
