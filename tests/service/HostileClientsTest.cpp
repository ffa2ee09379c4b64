// The service on loopback among clients that mean it harm or are merely
// slow: connections that send nothing, too little or too much, workstations
// that never answer their probes, texts longer than their places, local
// users who may not control the service.
#include "ServiceProcessSupport.h"
#include "ServiceTestSupport.h"
#include "SilentWorkstations.h"
#include "TestSupport.h"
#include "IniFile.h"
#include "UClassLogFile.h"
#include "UBorvinaService.h"
#include "UControlAccess.h"
#include "UServerInfoBlock.h"
#include "Util.h"
#include "UtilSaveStream.h"
#include "UServiceLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <atomic>
#include <future>
#include <mutex>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class HostileClientsTest : public ::testing::Test {
protected:
    HostileClientsTest() { RaiseDescriptorSoftLimit(); }

    std::unique_ptr<TBorvinaServerServiceUA> Serving()
    {
        TServiceOptions o;
        o.Folder = Dir.path();
        o.BasePort = FreePort();
        o.ComputerName = QStringLiteral("localhost");
        o.RegistryFile = Dir.filePath(QStringLiteral("etc/registry.ini"));
        o.StateKey = QStringLiteral("test state key");
        o.ProbeTimeoutMs = ProbeTimeoutMs;
        o.PeerUid = PeerUid;
        auto svc = std::make_unique<TBorvinaServerServiceUA>(o);
        svc->StartService();
        svc->StartWork();
        return svc;
    }
    // One request over the network, answered with its id.
    static TServiceReply Send(uint16_t port, uint16_t sig, uint8_t cmd, const QStringList &strings = {},
                              const QByteArray &tail = QByteArray())
    {
        TMyClient client(QStringLiteral("127.0.0.1"), port);
        return SendOver(client, sig, cmd, strings, tail);
    }
    static TServerInfoBlock Status(uint16_t port)
    {
        TMyClient client(QStringLiteral("127.0.0.1"), port);
        return StatusOver(client);
    }
    static uint8_t Logon(uint16_t port, const QString &name, int listenerPort)
    {
        return Send(port, CallSig, cmdLogon, {},
                    LogonRequestRecord(name, ClientStamp, QStringLiteral("127.0.0.1"), listenerPort).Bytes())
            .Status;
    }

    QTemporaryDir Dir;
    int ProbeTimeoutMs = 3000;
    std::function<int64_t(const QString &)> PeerUid;
};

TEST_F(HostileClientsTest, APingIsAnsweredWhileAThousandIdleConnectionsAndOversizedFramesAreOpen)
{
    auto svc = Serving();
    const uint16_t port = static_cast<uint16_t>(svc->PublishedPort());

    // Half of the idle ones from the address of the legitimate client, the
    // others from twenty addresses of their own; a hundred announce 16 MiB.
    QElapsedTimer t;
    t.start();
    std::vector<TSocket> hostile;
    hostile.reserve(1100);
    for (int i = 0; i < 1000; ++i) {
        const QString from = i % 2 == 0 ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.1.%1").arg(i % 40 + 1);
        hostile.push_back(ConnectFrom(from, port));
        if (i % 3 == 0) // some send the start of a length and stall
            hostile.back().SendAll("\0", 1, QDeadlineTimer(1000));
    }
    QByteArray oversized(4 + 1024, 'x');
    qToBigEndian<int32_t>(16 * 1024 * 1024, oversized.data());
    for (int i = 0; i < 100; ++i) {
        hostile.push_back(ConnectFrom(QStringLiteral("127.0.2.%1").arg(i % 10 + 1), port));
        hostile.back().SendAll(oversized.constData(), oversized.size(), QDeadlineTimer(1000));
    }
    // A stall, not a speed figure: a service that stopped accepting would
    // leave each connect waiting for its full timeout.
    EXPECT_LT(t.elapsed(), 30000);

    qint64 slowest = 0;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer one;
        one.start();
        EXPECT_EQ(Send(port, CallSig, cmdPing).Status, cmdPing);
        slowest = std::max(slowest, one.elapsed());
    }
    EXPECT_LT(slowest, 1000) << "a ping waited behind the hostile connections";
    const TServerStats stats = svc->ServerStats();
    EXPECT_EQ(stats.TooLong, 100u);
    EXPECT_GT(stats.Evicted, 0u);
    EXPECT_LE(stats.Open, TServerLimits().MaxConnections);
    EXPECT_EQ(svc->Queue().LateStarts(), 0u);
}

// Five workstations that accept the probe's connection and never answer:
// the status request waits one probe time, not five, and other clients
// are served meanwhile. They go after three such rounds; one whose
// listener is gone goes at once.
TEST_F(HostileClientsTest, SilentWorkstationsCostOneProbeTimeAndNobodyElsesTurn)
{
    ProbeTimeoutMs = 600;
    auto svc = Serving();
    const uint16_t port = static_cast<uint16_t>(svc->PublishedPort());
    // Listening sockets that are never accepted from: connections complete
    // in the system's queue and nothing ever answers.
    std::vector<TSocket> silent;
    for (int i = 0; i < 5; ++i) {
        silent.push_back(ListenTcp(0, 8));
        ASSERT_EQ(Logon(port, QStringLiteral("silent-%1").arg(i), silent.back().LocalPort()), stLogonAccepted);
    }
    TFakeWorkstation alive;
    TFakeWorkstation gone;
    ASSERT_EQ(Logon(port, alive.Name(QStringLiteral("alive")), alive.Port()), stLogonAccepted);
    ASSERT_EQ(Logon(port, gone.Name(QStringLiteral("gone")), gone.Port()), stLogonAccepted);
    gone.Close();

    QElapsedTimer t;
    t.start();
    auto status = std::async(std::launch::async, [&] { return Status(port); });
    std::this_thread::sleep_for(150ms);
    QElapsedTimer ping;
    ping.start();
    EXPECT_EQ(Send(port, CallSig, cmdPing).Status, cmdPing);
    EXPECT_LT(ping.elapsed(), 300) << "the ping waited for the probes";
    TServerInfoBlock b = status.get();
    EXPECT_LT(t.elapsed(), 1500);
    EXPECT_EQ(b.ConnectedCount, 6u) << "the gone one at once, the silent ones not yet";

    for (int round = 2; round <= 3; ++round)
        b = Status(port);
    EXPECT_EQ(b.ConnectedCount, 1u);
    ASSERT_EQ(b.Workstations.size(), 1);
    EXPECT_EQ(b.Workstations[0].Name, alive.Name(QStringLiteral("alive")).toUpper());
}

// Every text a workstation leaves with the service has a width, and the
// lists a length: the status reply always fits its frame.
TEST_F(HostileClientsTest, TextsAndListsAreBounded)
{
    // The status request's probes of a full list end within this bound.
    ProbeTimeoutMs = 300;
    auto svc = Serving();
    const uint16_t port = static_cast<uint16_t>(svc->PublishedPort());
    TFakeWorkstation ws;
    const QString name = ws.Name(QStringLiteral("pc"));
    ASSERT_EQ(Logon(port, name, ws.Port()), stLogonAccepted);

    // The user name of 113: at most a login name's 300 characters.
    EXPECT_EQ(Send(port, CallSig, cmdSetUser, {name, QString(301, QChar(u'Ж'))}).Status, stFailed);
    EXPECT_EQ(Send(port, CallSig, cmdSetUser, {name, QString(300, QChar(u'Ж'))}).Status, cmdSetUser);
    EXPECT_EQ(Status(port).Workstations.value(0).UserName, QString(300, QChar(u'Ж')));

    // Lock ids are GUID texts, and one workstation holds a few locks.
    EXPECT_EQ(Send(port, LockSig, cmdLock, {name, QString(39, QChar('L'))}).Status, stFailed);
    for (int i = 0; i < TWorkstations::MaxLocksPerWorkstation; ++i)
        EXPECT_EQ(Send(port, LockSig, cmdLock, {name, GetNewId()}).Status, stLockGranted) << i;
    EXPECT_EQ(Send(port, LockSig, cmdLock, {name, GetNewId()}).Status, stFailed);
    EXPECT_EQ(Send(port, LockSig, cmdLock, {name, UpgradeLockId}).Status, stFailed);
    svc->WithWorkstations(
        [](TWorkstations &w) { EXPECT_EQ(w.Locks().Count(), TWorkstations::MaxLocksPerWorkstation); });

    // A full list takes no newcomer; the status of a full list of the
    // longest entries still fits its frame and answers.
    // Their listener takes connections and never answers: the probes do
    // not empty the list.
    TSocket silent = ListenTcp(0, 1);
    svc->WithWorkstations([&](TWorkstations &w) {
        for (int i = w.List().Count(); i < TWorkstations::MaxWorkstations; ++i) {
            const QString n = QStringLiteral("%1[127.0.0.1:%2]").arg(QString(40, QChar(u'Щ'))).arg(i);
            ASSERT_EQ(w.Logon(n, QStringLiteral("127.0.0.1"), silent.LocalPort()), TLogonResult::Accepted);
            ASSERT_TRUE(w.SetUser(n, QString(300, QChar(u'Ю'))));
        }
    });
    EXPECT_EQ(Logon(port, QStringLiteral("one more"), ws.Port()), stFailed);
    ASSERT_EQ(Logon(port, name, ws.Port()), stLogonAccepted) << "a listed one logs on again";
    TServiceRequest request(CallSig, cmdStatus);
    TMemoryStream sealed(request.Stream().Bytes());
    SealRequest(sealed);
    svc->Dispatch(sealed, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"));
    EXPECT_LT(sealed.Size(), MaxFrameSize);
    TServiceReply r = OpenServiceReply(sealed, request.Id());
    TServerInfoBlock b;
    ASSERT_TRUE(b.ReadFrom(r.Body));
    EXPECT_EQ(b.Workstations.size(), TWorkstations::MaxWorkstations);
}

// Control commands from this machine come only from the service's own
// user, root, or the members of the group the parameter file names.
TEST_F(HostileClientsTest, ControlCommandsOnlyFromPermittedLocalUsers)
{
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "no user nobody";
    const int64_t nobodyUid = nobody->pw_uid;
    int64_t uid = nobodyUid;
    PeerUid = [&](const QString &) { return uid; };
    auto svc = Serving();
    const uint16_t port = static_cast<uint16_t>(svc->PublishedPort());
    const QString param = Dir.filePath(ServiceParamFileName);
    const QByteArray before = TIniFile(param).ToText();

    EXPECT_EQ(Send(port, CallSig, cmdPause).Status, stFailed);
    EXPECT_EQ(Send(port, CallSig, cmdForgetPort, {QString::number(port)}).Status, stFailed);
    EXPECT_EQ(Send(port, CallSig, cmdMaintenance, {QStringLiteral("1")}).Status, stFailed);
    EXPECT_TRUE(svc->Serving());
    EXPECT_EQ(TIniFile(param).ToText(), before);
    // The workstations' own commands and the status stay open.
    EXPECT_EQ(Send(port, CallSig, cmdPing).Status, cmdPing);
    EXPECT_EQ(Status(port).Ports.size(), 1);
    // An unknown user is refused too.
    uid = -1;
    EXPECT_EQ(Send(port, CallSig, cmdPause).Status, stFailed);

    // A member of the group that the parameter file names may.
    const group *g = ::getgrgid(nobody->pw_gid);
    ASSERT_NE(g, nullptr);
    TIniFile ini(param);
    ini.WriteString(QStringLiteral("PROTOCOL"), ControlGroupKey, QString::fromLocal8Bit(g->gr_name));
    ASSERT_TRUE(ini.UpdateFile());
    uid = 0; // root may, and reads the group in again on resume
    EXPECT_EQ(Send(port, CallSig, cmdPause).Status, stPaused);
    EXPECT_EQ(Send(port, CallSig, cmdResume).Status, cmdResume);
    uid = nobodyUid;
    EXPECT_EQ(Send(port, CallSig, cmdPause).Status, stPaused);
    EXPECT_FALSE(svc->Serving());
}

// Pairs of loopback connections held open, as on a busy server: the
// kernel's socket table lists both ends of each.
class TBusyLoopback {
public:
    explicit TBusyLoopback(int pairs)
    {
        FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
            || ::listen(FListener, 64) != 0 || ::getsockname(FListener, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        for (int i = 0; i < pairs; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (c < 0 || ::connect(c, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
                if (c >= 0)
                    ::close(c);
                return;
            }
            const int s = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
            FFds.push_back(c);
            if (s < 0)
                return;
            FFds.push_back(s);
            FAccepted.push_back(s);
        }
    }
    ~TBusyLoopback()
    {
        for (int fd : FFds)
            ::close(fd);
        if (FListener >= 0)
            ::close(FListener);
    }
    TBusyLoopback(const TBusyLoopback &) = delete;
    TBusyLoopback &operator=(const TBusyLoopback &) = delete;

    int Pairs() const { return static_cast<int>(FAccepted.size()); }
    // The connection's ends as the server side of pair i sees them.
    TConnectionEnds Ends(int i) const
    {
        sockaddr_in local{}, peer{};
        socklen_t l = sizeof local, p = sizeof peer;
        ::getsockname(FAccepted[static_cast<size_t>(i)], reinterpret_cast<sockaddr *>(&local), &l);
        ::getpeername(FAccepted[static_cast<size_t>(i)], reinterpret_cast<sockaddr *>(&peer), &p);
        char lt[INET_ADDRSTRLEN] = {}, pt[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &local.sin_addr, lt, sizeof lt);
        ::inet_ntop(AF_INET, &peer.sin_addr, pt, sizeof pt);
        return {QString::fromLatin1(lt), ntohs(local.sin_port), QString::fromLatin1(pt), ntohs(peer.sin_port)};
    }

private:
    int FListener = -1;
    std::vector<int> FFds;
    std::vector<int> FAccepted;
};

// Without a stand-in the user comes from the kernel for the request's own
// connection: this test's process, so the service's user.
TEST_F(HostileClientsTest, TheUserOfALocalConnectionIsKnown)
{
    auto svc = Serving();
    const uint16_t port = static_cast<uint16_t>(svc->PublishedPort());
    EXPECT_EQ(Send(port, CallSig, cmdPause).Status, stPaused);
    EXPECT_EQ(Send(port, CallSig, cmdResume).Status, cmdResume);

    TSocket listener = ListenTcp(0, 4);
    TSocket client = ConnectFrom(QStringLiteral("127.0.0.7"), listener.LocalPort());
    TSocket accepted;
    for (int i = 0; i < 100 && !accepted.Valid(); ++i) {
        accepted = AcceptTcp(listener);
        if (!accepted.Valid())
            std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(accepted.Valid());
    TConnectionEnds ends{accepted.LocalAddress(), accepted.LocalPort(), accepted.PeerAddress(), accepted.PeerPort()};
    EXPECT_EQ(ends.PeerIP, QStringLiteral("127.0.0.7"));
    EXPECT_EQ(LocalPeerUid(ends), int64_t(::geteuid()));
    ends.PeerPort = static_cast<uint16_t>(ends.PeerPort + 1);
    EXPECT_EQ(LocalPeerUid(ends), -1);
    EXPECT_EQ(ProcNetPeerUid(ends), -1);

    // On a machine with more than 8 200 connections: the kernel's socket
    // table runs to twice as many lines, and a connection anywhere in it is
    // known, asked of the kernel or read from the table.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    constexpr int Pairs = 4600;
    if (files.rlim_cur < 2 * Pairs + 200)
        GTEST_SKIP() << "too few descriptors for a busy socket table";
    const TBusyLoopback busy(Pairs);
    ASSERT_EQ(busy.Pairs(), Pairs);
    const int64_t me = ::geteuid();
    for (int i = 0; i < Pairs; i += 97) {
        const TConnectionEnds e = busy.Ends(i);
        ASSERT_EQ(LocalPeerUid(e), me) << i;
        ASSERT_EQ(ProcNetPeerUid(e), me) << i;
    }
}

// The kernel's socket tables give no size and come a piece per read. A
// table of 20 000 connections that comes the same way, a piece at a time
// through a pipe, is read to its end: root's connection on its last lines
// is known, and root may control the service.
TEST(ControlAccessTest, ALongSocketTableIsReadToItsEnd)
{
    ::signal(SIGPIPE, SIG_IGN); // a reader that stopped early must not end the test
    QTemporaryDir net;
    const QByteArray tcp = net.filePath(QStringLiteral("tcp")).toLocal8Bit();
    ASSERT_EQ(::mkfifo(tcp.constData(), 0600), 0);
    constexpr int Lines = 20000;
    constexpr int RootLine = 19990;
    QByteArray table = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";
    for (int i = 0; i < Lines; ++i)
        table += QStringLiteral("%1: 0200007F:%2 0100007F:A028 01 00000000:00000000 00:00000000 00000000 %3 0 %4 1\n")
                     .arg(i, 5)
                     .arg(10000 + i, 4, 16, QLatin1Char('0'))
                     .arg(i == RootLine ? 0 : 1000 + i % 50, 5)
                     .arg(100000 + i)
                     .toUpper()
                     .toLatin1();
    std::thread writer([&] {
        int fd = -1;
        for (int i = 0; i < 1000 && fd < 0; ++i) { // until the reader has opened it
            fd = ::open(tcp.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                std::this_thread::sleep_for(5ms);
        }
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, 0);
        for (qsizetype at = 0; at < table.size(); at += 4096) {
            if (::write(fd, table.constData() + at, static_cast<size_t>(std::min<qsizetype>(4096, table.size() - at))) < 0)
                break;
            std::this_thread::sleep_for(200us);
        }
        ::close(fd);
    });
    const TConnectionEnds root{QStringLiteral("127.0.0.1"), 0xA028, QStringLiteral("127.0.0.2"),
                               static_cast<uint16_t>(10000 + RootLine)};
    const int64_t uid = ProcNetPeerUid(root, net.path());
    writer.join();
    EXPECT_EQ(uid, 0);
    EXPECT_TRUE(IsControlUser(uid, 1234, QString()));
}

// One name from two listeners: while the first answers its probes, a logon
// of the second is refused and the lock stays with the first; so is a logon
// that writes the first one's own address and listener into its record but
// comes from another address. Once the first has gone, the second is
// registered and holds nothing of it.
TEST_F(HostileClientsTest, ALogonUnderAnotherWorkstationsNameTakesNoneOfItsLocks)
{
    auto svc = Serving();
    const uint16_t port = static_cast<uint16_t>(svc->PublishedPort());
    TFakeWorkstation a;
    TFakeWorkstation b;
    const QString name = a.Name(QStringLiteral("pc-a"));
    ASSERT_EQ(Logon(port, name, a.Port()), stLogonAccepted);
    ASSERT_EQ(Send(port, LockSig, cmdLock, {name, UpgradeLockId}).Status, stLockGranted);
    const auto unchanged = [&] {
        svc->WithWorkstations([&](TWorkstations &w) {
            ASSERT_EQ(w.List().Count(), 1);
            EXPECT_EQ(w.List().Info(0).Port, a.Port());
            EXPECT_EQ(w.Locks().HolderOf(UpgradeLockId), name.toUpper());
        });
    };

    EXPECT_EQ(Logon(port, name.toLower(), b.Port()), stFailed);
    unchanged();

    const QString id = GetNewId();
    TMemoryStream claim = SealedRequest(
        CallSig, cmdLogon, id, {}, LogonRequestRecord(name, ClientStamp, QStringLiteral("127.0.0.1"), a.Port()).Bytes());
    TSocket elsewhere = ConnectFrom(QStringLiteral("127.0.0.9"), port);
    WriteFrame(elsewhere, claim.Bytes(), 10000);
    TMemoryStream reply(ReadFrame(elsewhere, 10000));
    EXPECT_EQ(OpenServiceReply(reply, id).Status, stFailed);
    unchanged();

    a.Close();
    EXPECT_EQ(Logon(port, name, b.Port()), stLogonAccepted);
    svc->WithWorkstations([&](TWorkstations &w) {
        ASSERT_EQ(w.List().Count(), 1);
        EXPECT_EQ(w.List().Info(0).Port, b.Port());
        EXPECT_EQ(w.Locks().Count(), 0);
    });
}

// A request that names a workstation acts for it only from the address it
// logged on from, also once restored from the state file at the start of
// work. From another address its user report,
// the release of its lock (under its name or its computer name), a lock
// request and its logoff under its name are each refused and logged; it
// keeps its entry, its user and its lock while it answers, and the other
// address cannot take the lock. From its own address each still works.
TEST_F(HostileClientsTest, OnlyAWorkstationsOwnAddressActsUnderItsName)
{
    // The failures of the tests before are told: this one's own begin a
    // new interval of the throttle, with its room for lines told at once.
    FlushServiceLog();
    OpenLogFile(Dir.filePath(QStringLiteral("svc.log")));
    const auto closeLog = qScopeGuard([] { OpenLogFile(QString()); });
    auto svc = Serving();
    const uint16_t port = static_cast<uint16_t>(svc->PublishedPort());
    const QString own = QStringLiteral("127.0.0.1");
    const QString intruder = QStringLiteral("127.0.0.9");

    for (const bool restored : {false, true}) {
        SCOPED_TRACE(restored ? "restored from the state file" : "logged on");
        TFakeWorkstation a;
        const QString name = a.Name(restored ? QStringLiteral("pc-b") : QStringLiteral("pc-a"));
        const QString computer = name.left(name.indexOf(QChar('[')));
        ASSERT_EQ(SendFrom(own, port, CallSig, cmdLogon, {},
                           LogonRequestRecord(name, ClientStamp, own, a.Port()).Bytes())
                      .Status,
                  stLogonAccepted);
        ASSERT_EQ(SendFrom(own, port, CallSig, cmdSetUser, {name, QStringLiteral("Олена")}).Status, cmdSetUser);
        ASSERT_EQ(SendFrom(own, port, LockSig, cmdLock, {name, UpgradeLockId}).Status, stLockGranted);
        if (restored) {
            QFile state(svc->StateFile());
            ASSERT_TRUE(state.open(QIODevice::WriteOnly));
            state.close();
            ASSERT_EQ(SendFrom(own, port, CallSig, cmdPause).Status, stPaused);
            ASSERT_EQ(SendFrom(own, port, CallSig, cmdResume).Status, cmdResume);
            svc->WithWorkstations([&](TWorkstations &w) {
                const TConnectedInfo *info = w.List().Find(name);
                ASSERT_NE(info, nullptr);
                EXPECT_EQ(info->Peer, own);
            });
        }

        const struct {
            const char *What;
            uint16_t Sig;
            uint8_t Cmd;
            QStringList Strings;
            uint8_t Done; // the answer from the workstation's own address
        } commands[] = {
            {"user report", CallSig, cmdSetUser, {name.toLower(), QStringLiteral("Злодій")}, cmdSetUser},
            {"release", LockSig, cmdUnlock, {name, UpgradeLockId}, stLockReleased},
            {"lock", LockSig, cmdLock, {name, UpgradeLockId}, stLockGranted},
            {"release by computer name", LockSig, cmdUnlock, {computer.toUpper(), UpgradeLockId}, stLockReleased},
            {"logoff", CallSig, cmdLogoff, {name}, stRefused},
        };
        for (const auto &c : commands) {
            SCOPED_TRACE(c.What);
            EXPECT_EQ(SendFrom(intruder, port, c.Sig, c.Cmd, c.Strings).Status, stFailed);
            svc->WithWorkstations([&](TWorkstations &w) {
                const TConnectedInfo *info = w.List().Find(name);
                ASSERT_NE(info, nullptr);
                EXPECT_EQ(info->Port, a.Port());
                EXPECT_EQ(info->UserName, QStringLiteral("Олена"));
                EXPECT_EQ(w.Locks().HolderOf(UpgradeLockId), name.toUpper());
                EXPECT_EQ(w.Locks().Count(), 1);
            });
        }
        // Logged as the other refusals of a client are (repeats are counted).
        EXPECT_FALSE(
            LogFile->Lines().filter(intruder).filter(QStringLiteral("refused")).filter(name, Qt::CaseInsensitive).isEmpty())
            << LogFile->Lines().join(QChar('\n')).toStdString();

        // The other address, logged on as itself, finds the lock held.
        TFakeWorkstation x;
        const QString other = x.Name(restored ? QStringLiteral("pc-y") : QStringLiteral("pc-x"));
        ASSERT_EQ(SendFrom(intruder, port, CallSig, cmdLogon, {},
                           LogonRequestRecord(other, ClientStamp, own, x.Port()).Bytes())
                      .Status,
                  stLogonAccepted);
        TServiceReply taken = SendFrom(intruder, port, LockSig, cmdLock, {other, UpgradeLockId});
        EXPECT_EQ(taken.Status, stRefused);
        EXPECT_EQ(ReadOptionalStr(taken.Body, 1), name.toUpper());

        // From the workstation's own address, in order: the user, the
        // release, the lock again, the release by computer name, the logoff.
        for (const auto &c : commands) {
            SCOPED_TRACE(c.What);
            EXPECT_EQ(SendFrom(own, port, c.Sig, c.Cmd, c.Strings).Status, c.Done);
            svc->WithWorkstations([&](TWorkstations &w) {
                if (c.Cmd == cmdSetUser && c.Sig == CallSig) {
                    const TConnectedInfo *info = w.List().Find(name);
                    ASSERT_NE(info, nullptr);
                    EXPECT_EQ(info->UserName, QStringLiteral("Злодій"));
                }
                if (c.Sig == LockSig) {
                    EXPECT_EQ(w.Locks().HolderOf(UpgradeLockId), c.Cmd == cmdLock ? name.toUpper() : QString());
                }
            });
        }
        svc->WithWorkstations([&](TWorkstations &w) {
            EXPECT_EQ(w.List().Find(name), nullptr);
            EXPECT_NE(w.List().Find(other), nullptr);
        });
    }
}

// A crowd of workstations logged on to the real service process, each from
// one of 30 loopback addresses: most with a listener that refuses the
// probe's connection (a port bound and never listening), some with one
// that takes it and never answers (listening, never accepted from).
class WorkstationCrowdTest : public HostileClientsTest {
protected:
    struct TMember {
        QString Source;
        QString Name;
        TSocket Listener;
    };

    // The service's own process on the fixture's folder, serving.
    void SetUp() override
    {
        Port = FreePort();
        Svc = std::make_unique<TServiceProcess>(Dir.path(), Port);
        ASSERT_TRUE(Svc->Started());
        TMyClient client(QStringLiteral("127.0.0.1"), Port);
        client.SetTimeout(10000);
        ASSERT_TRUE(WaitUntilServing(client)) << "BorvinaSvc did not serve on port " << Port;
    }

    // `refusing` and `stalling` workstations, logged on (the first `refusing`
    // of the list refuse).
    void LogOn(int refusing, int stalling)
    {
        for (int i = 0; i < refusing + stalling; ++i) {
            TMember m;
            m.Source = QStringLiteral("127.0.3.%1").arg(i % 30 + 1);
            if (i < refusing) {
                m.Listener = TSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
                sockaddr_in a{};
                a.sin_family = AF_INET;
                a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                ASSERT_EQ(::bind(m.Listener.Fd(), reinterpret_cast<const sockaddr *>(&a), sizeof a), 0);
            } else {
                m.Listener = ListenTcp(0, 8);
            }
            const int listener = m.Listener.LocalPort();
            m.Name = QStringLiteral("ws-%1[127.0.0.1:%2]").arg(i).arg(listener);
            ASSERT_EQ(SendFrom(m.Source, Port, CallSig, cmdLogon, {},
                               LogonRequestRecord(m.Name, ClientStamp, QStringLiteral("127.0.0.1"), listener).Bytes())
                          .Status,
                      stLogonAccepted)
                << i;
            Crowd.push_back(std::move(m));
        }
    }

    // Every member of the crowd runs `requests` on a thread of its own,
    // all let go at once; a member stops at its first request that is not
    // answered (within the bound of a reply). The requests answered.
    int Flood(const std::function<int(const TMember &)> &requests)
    {
        std::promise<void> go;
        const std::shared_future<void> started = go.get_future().share();
        std::vector<std::future<int>> members;
        for (const TMember &m : Crowd)
            members.push_back(std::async(std::launch::async, [&, started] {
                started.wait();
                return requests(m);
            }));
        go.set_value();
        int answered = 0;
        for (auto &m : members)
            answered += m.get();
        return answered;
    }

    // A request of the flood: answered with its id within ReplyBoundMs.
    bool Answered(const TMember &m, uint16_t sig, uint8_t cmd, const QStringList &strings = {},
                  const QByteArray &tail = QByteArray())
    {
        QElapsedTimer clock;
        clock.start();
        try {
            SendFrom(m.Source, Port, sig, cmd, strings, tail, ReplyBoundMs);
            return true;
        } catch (const std::exception &e) {
            std::lock_guard lock(FirstLock);
            if (FirstUnanswered.isEmpty())
                FirstUnanswered = QStringLiteral("command %1 of %2 after %3 ms: %4")
                                      .arg(cmd)
                                      .arg(m.Source)
                                      .arg(clock.elapsed())
                                      .arg(QString::fromUtf8(e.what()));
            return false;
        }
    }

    // A ping after a flood.
    void ExpectPingAnswered()
    {
        TMyClient client(QStringLiteral("127.0.0.1"), Port);
        client.SetTimeout(ReplyBoundMs);
        int status = -1;
        QString error;
        try {
            status = SendOver(client, CallSig, cmdPing).Status;
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(status, cmdPing) << "the ping after the flood: " << error.toStdString();
    }

    // A bound for one reply, ten times what the slowest takes here (one
    // that waits for a probe round of the stalling listeners, 3 s, on two
    // busy processors), and short enough that a test which meets a service
    // that answers nobody ends well within its time.
    const int ReplyBoundMs = TestWaitMs(30000);
    uint16_t Port = 0;
    std::unique_ptr<TServiceProcess> Svc;
    std::vector<TMember> Crowd;
    // What the first request left unanswered met.
    std::mutex FirstLock;
    QString FirstUnanswered;
};

// Two hundred workstations whose listeners refuse ask for the status at
// once, three times each; then as many again with twenty whose listeners
// never answer among them. Every status request goes out of its turn to
// probe the workstations, and the threads come back while the requests
// read meanwhile wait for one: each request must still get its turn and
// its answer, and a ping after them too.
TEST_F(WorkstationCrowdTest, StatusRequestsOfTwoHundredWorkstationsAtOnceAreAllAnswered)
{
    constexpr int Rounds = 3;
    for (const auto &[refusing, stalling] : {std::pair{200, 0}, std::pair{200, 20}}) {
        SCOPED_TRACE(QStringLiteral("%1 refusing, %2 stalling").arg(refusing).arg(stalling).toStdString());
        Crowd.clear();
        ASSERT_NO_FATAL_FAILURE(LogOn(refusing, stalling));
        const int answered = Flood([&](const TMember &m) {
            int n = 0;
            while (n < Rounds && Answered(m, CallSig, cmdStatus))
                ++n;
            return n;
        });
        EXPECT_EQ(answered, Rounds * static_cast<int>(Crowd.size())) << FirstUnanswered.toStdString();
        ExpectPingAnswered();
        if (HasFailure())
            return; // a service that answers nobody: the next crowd would only wait as long again
    }
    EXPECT_EQ(Svc->Stop(30000), 0);
}

// The same crowd with every command that acts for a workstation mixed in,
// twice over: the lock's holder, the registered one and the whole list are
// probed by turns.
TEST_F(WorkstationCrowdTest, AMixedFloodOfTwoHundredWorkstationsIsAllAnswered)
{
    ASSERT_NO_FATAL_FAILURE(LogOn(200, 10));
    constexpr int Rounds = 2;
    constexpr int PerRound = 8;
    const int answered = Flood([&](const TMember &m) {
        const int listener = m.Listener.LocalPort();
        const QByteArray record =
            LogonRequestRecord(m.Name, ClientStamp, QStringLiteral("127.0.0.1"), listener).Bytes();
        const std::function<bool()> steps[PerRound] = {
            [&] { return Answered(m, CallSig, cmdLogon, {}, record); },
            [&] { return Answered(m, CallSig, cmdSetUser, {m.Name, QStringLiteral("Олена")}); },
            [&] { return Answered(m, LockSig, cmdLock, {m.Name, UpgradeLockId}); },
            [&] { return Answered(m, CallSig, cmdRegistered, {m.Name}); },
            [&] { return Answered(m, LockSig, cmdUnlock, {m.Name, UpgradeLockId}); },
            [&] { return Answered(m, CallSig, cmdStatus); },
            [&] { return Answered(m, CallSig, cmdLogoff, {m.Name}); },
            [&] { return Answered(m, CallSig, cmdPing); },
        };
        int n = 0;
        for (int round = 0; round < Rounds; ++round)
            for (const auto &step : steps) {
                if (!step())
                    return n;
                ++n;
            }
        return n;
    });
    EXPECT_EQ(answered, Rounds * PerRound * static_cast<int>(Crowd.size())) << FirstUnanswered.toStdString();
    ExpectPingAnswered();
    EXPECT_EQ(Svc->Stop(30000), 0);
}

// Two hundred workstations that dropped off the network without logging
// off (their listeners take the probe's connection and never answer) and
// two hundred clients asking for the status over and over, each from an
// address of its own, until the service has forgotten the silent ones.
// A probe round answers every request that asked before it began, and
// those that come while it runs: no request waits through more than one
// whole round (one that began after it was sent and ended before its
// answer), so that on a machine of ordinary speed each is answered within
// the client's own time-out; and the threads that wait for the rounds are no more than the requests.
TEST_F(WorkstationCrowdTest, NoStatusRequestWaitsForMoreThanOneRoundOfSilentWorkstations)
{
    constexpr int Asking = 200;
    // A bound that ends the test when the silent ones are never forgotten.
    constexpr int MostAsks = 50;
    TSilentWorkstations silent(200);
    for (int i = 0; i < silent.Count(); ++i) {
        const QString name = QStringLiteral("gone-%1[127.0.0.1:%2]").arg(i).arg(silent.Port(i));
        ASSERT_EQ(SendFrom(QStringLiteral("127.0.3.%1").arg(i % 30 + 1), Port, CallSig, cmdLogon, {},
                           LogonRequestRecord(name, ClientStamp, QStringLiteral("127.0.0.1"), silent.Port(i)).Bytes())
                      .Status,
                  stLogonAccepted)
            << i;
    }
    const int threadsBefore = ThreadsOf(Svc->Pid());

    std::atomic<bool> asking{true};
    std::atomic<int> mostThreads{threadsBefore};
    std::thread sampler([&] {
        while (asking) {
            mostThreads = std::max(mostThreads.load(), ThreadsOf(Svc->Pid()));
            std::this_thread::sleep_for(10ms);
        }
    });
    std::promise<void> go;
    const std::shared_future<void> started = go.get_future().share();
    struct TAsker {
        int Answered = 0;
        int Late = 0; // answered after the client's own time-out
        int MostWholeRounds = 0;
        QString Unanswered;
    };
    std::vector<TAsker> askers(Asking);
    std::vector<std::thread> threads;
    for (int a = 0; a < Asking; ++a)
        threads.emplace_back([&, a] {
            started.wait();
            TAsker &me = askers[static_cast<size_t>(a)];
            const QString from = QStringLiteral("127.0.5.%1").arg(a + 1);
            for (int n = 0; n < MostAsks; ++n) {
                const int begun = silent.RoundsBegun();
                // The client's own time-out as a deadline only: the answer
                // is waited for on, so that the rounds it waited for are
                // counted.
                const QDeadlineTimer timeOut(TMyClient::DefaultTimeoutMs);
                TServerInfoBlock block;
                try {
                    TServiceReply r = SendFrom(from, Port, CallSig, cmdStatus, {}, QByteArray(), ReplyBoundMs);
                    if (r.Status != cmdStatus || !block.ReadFrom(r.Body))
                        throw std::runtime_error("no status block");
                } catch (const std::exception &e) {
                    me.Unanswered = QStringLiteral("request %1 from %2: %3").arg(n).arg(from, QString::fromUtf8(e.what()));
                    return; // the service is still at that one
                }
                ++me.Answered;
                me.Late += timeOut.hasExpired() ? 1 : 0;
                me.MostWholeRounds = std::max(me.MostWholeRounds, silent.RoundsEnded() - begun);
                if (block.ConnectedCount == 0)
                    return;
            }
            me.Unanswered = QStringLiteral("%1 still listed after %2 requests").arg(from).arg(MostAsks);
        });
    go.set_value();
    for (std::thread &t : threads)
        t.join();
    asking = false;
    sampler.join();

    int answered = 0;
    int late = 0;
    int mostWholeRounds = 0;
    int overOneRound = 0;
    int unanswered = 0;
    QString firstUnanswered;
    for (const TAsker &a : askers) {
        answered += a.Answered;
        late += a.Late;
        mostWholeRounds = std::max(mostWholeRounds, a.MostWholeRounds);
        overOneRound += a.MostWholeRounds > 1 ? 1 : 0;
        if (firstUnanswered.isEmpty())
            firstUnanswered = a.Unanswered;
        unanswered += a.Unanswered.isEmpty() ? 0 : 1;
    }
    std::printf("silent workstations: %d rounds, %d answers, %d after the client's time-out of %d ms, most whole "
                "rounds waited %d (%d askers through more than one), threads %d before, %d at most\n",
                silent.RoundsEnded(), answered, late, TMyClient::DefaultTimeoutMs, mostWholeRounds, overOneRound,
                threadsBefore, mostThreads.load());
    EXPECT_GT(silent.RoundsEnded(), 0) << "the silent workstations were never probed";
    EXPECT_EQ(unanswered, 0) << firstUnanswered.toStdString();
    // The rounds waited, not the clock, hold the rule: on slow or busy
    // processors one round can itself pass the client's time-out, which the
    // service benchmark's row of silent workstations measures.
    EXPECT_LE(mostWholeRounds, 1) << overOneRound << " askers waited through more than one whole round";
    // A thread for each request that waits outside its turn, and one or
    // two more to read on meanwhile, besides those the service had already.
    EXPECT_LE(mostThreads.load(), threadsBefore + Asking + 2);
    ExpectPingAnswered();
    EXPECT_EQ(Svc->Stop(30000), 0);
}

TEST(ControlAccessTest, SocketTablesAndWhoMayControl)
{
    // Both tables as the kernel writes them: an IPv4 socket of uid 1001, an
    // IPv4-mapped IPv6 socket of uid 1002, a listening one.
    QTemporaryDir net;
    const auto write = [&](const char *name, const QByteArray &text) {
        QFile f(net.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("tcp", "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
                 "   0: 00000000:A028 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 1 1\n"
                 "   1: 0200007F:D431 0100007F:A028 01 00000000:00000000 00:00000000 00000000  1001        0 2 1\n");
    write("tcp6", "  sl  local_address                         remote_address                        st tx_queue "
                  "rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
                  "   0: 0000000000000000FFFF00000300007F:D432 0000000000000000FFFF00000100007F:A028 01 "
                  "00000000:00000000 00:00000000 00000000  1002        0 3 1\n");
    const TConnectionEnds v4{QStringLiteral("127.0.0.1"), 0xA028, QStringLiteral("127.0.0.2"), 0xD431};
    const TConnectionEnds v6{QStringLiteral("127.0.0.1"), 0xA028, QStringLiteral("127.0.0.3"), 0xD432};
    EXPECT_EQ(ProcNetPeerUid(v4, net.path()), 1001);
    EXPECT_EQ(ProcNetPeerUid(v6, net.path()), 1002);
    EXPECT_EQ(ProcNetPeerUid(TConnectionEnds{QStringLiteral("127.0.0.1"), 0xA028, QStringLiteral("127.0.0.2"), 1},
                             net.path()),
              -1);

    EXPECT_TRUE(IsControlUser(0, 1234, QString()));
    EXPECT_TRUE(IsControlUser(1234, 1234, QString()));
    EXPECT_FALSE(IsControlUser(-1, 1234, QStringLiteral("root")));
    if (const passwd *nobody = ::getpwnam("nobody")) {
        const group *g = ::getgrgid(nobody->pw_gid);
        ASSERT_NE(g, nullptr);
        EXPECT_FALSE(IsControlUser(nobody->pw_uid, 1234, QString()));
        EXPECT_FALSE(IsControlUser(nobody->pw_uid, 1234, QStringLiteral("no such group here")));
        EXPECT_TRUE(IsControlUser(nobody->pw_uid, 1234, QString::fromLocal8Bit(g->gr_name)));
        EXPECT_FALSE(IsControlUser(nobody->pw_uid, 1234, QStringLiteral("root")));
    }
}

} // namespace
