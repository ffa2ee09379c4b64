// The service among hostile clients, over loopback.
//
// The pinged rows run the service program itself (BorvinaSvc, a process of
// its own, as it runs at a client's office) on a temporary data root, and
// attack it from this process: a legitimate client pings it from
// 127.0.0.1, one ping after another (each its own connection, as every
// client of the protocol connects), while hostile connections from other
// loopback addresses are kept open against it (idle ones, ones that send
// the start of a length and stall, ones that announce 16 MiB), each opened
// again as soon as the service closes it, without waiting (connections are
// begun and not waited for, so that one the service leaves in its listen
// queue holds none of the others up).
//
// The pings start with the attack and go on through it for 12 s: its first
// burst of connections, then the service's closings of idle connections
// (2 s after they opened), of held ones (2 s and more after they were
// dropped) and the reconnections each of them brings, several times over.
// The ping alone is the same service's, on the same processors: 1 000
// pings once it is warm and before the attack, 1 000 after it, once the
// service has closed the attack's connections, so that both meet the
// service and the machine as the pings among the attack do, less the
// attack. Goals, in every repetition (each a service of its own): every
// ping answered within the clients' time-out (TMyClient::DefaultTimeoutMs,
// 5 s; a ping that failed or took longer counts as unanswered, and counts
// the time-out in the percentile), and the ping's 99th percentile among the
// attack within 3 times its 99th percentile alone. The attacker's
// reconnections while the pings ran show that the attack was alive.
//
// BM_Hostile_PingP99/attackers:N: the service with the descriptors the
// system gives it (it raises its limit to the hard one), one port, among N
// connections: twice and four times the connections it keeps open (512),
// from fifty addresses of the attacker's own (four fifths: too many for the
// service's places, so it keeps dropping the least useful) and one more
// address (the rest: too many for one address).
//
// BM_Hostile_Budget/addresses:A: the service under a descriptor limit of
// 1 024 with two ports, as an office's server may run it: its connections'
// descriptor budget is 768 places (TConnectionBudget::PlacesFor), shared by
// both ports. The attack is four times the budget, 3 072 connections, half
// on each port, from one address (A = 1: 127.0.0.2) or from 64 (127.0.0.2
// to 127.0.0.65); the pings go to the two ports in turns.
//
// BM_Hostile_JunkMemory: junk frames (random lengths up to the longest
// request, random bytes) sent at full rate for a minute
// ($BORVINA_BENCH_JUNK_SECONDS seconds), the process's resident memory after
// it against the memory at the start. Goal: under 10 MB more. The service
// runs in this process and logs into a file, as the daemon does.
#include "UBorvinaService.h"
#include "UClassLogFile.h"
#include "UClient.h"
#include "UServerInfoBlock.h"
#include "UServiceLog.h"
#include "NetTestSupport.h"
#include "USocket.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <random>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Resident memory of the process in bytes.
double ResidentBytes()
{
    long pages = 0, resident = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// A connection from a loopback address of its own; -1 when it failed.
int ConnectFromFd(const char *source, uint16_t port)
{
    try {
        TSocket s = ConnectFrom(QString::fromLatin1(source), port);
        // The benchmark's own loops wait for it with blocking calls.
        const int fd = ::dup(s.Fd());
        if (fd >= 0)
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) & ~O_NONBLOCK);
        return fd;
    } catch (const std::exception &) {
        return -1;
    }
}

// The service in this process, whose memory the junk row measures.
struct TService {
    QTemporaryDir Dir;
    std::unique_ptr<TBorvinaServerServiceUA> Svc;
    uint16_t Port = 0;

    TService()
    {
        RaiseDescriptorSoftLimit();
        OpenServiceLog(Dir.filePath(QStringLiteral("BorvinaSvc.log")));
        TServiceOptions o;
        o.Folder = Dir.path();
        o.BasePort = FreePort();
        o.RegistryFile = Dir.filePath(QStringLiteral("registry.ini"));
        o.StateKey = QStringLiteral("bench");
        Svc = std::make_unique<TBorvinaServerServiceUA>(o);
        Svc->StartService();
        Svc->StartWork();
        Port = static_cast<uint16_t>(Svc->PublishedPort());
    }
    ~TService()
    {
        Svc.reset();
        FlushServiceLog();
    }
};

// The service program on a temporary data root of its own, its first port
// and, when asked, a second one; under the given limit of open descriptors
// (0: the system's). Stopped with SIGTERM.
class TServiceProcess {
public:
    TServiceProcess(rlim_t descriptorLimit, int ports)
    {
        Ports.push_back(FreePort());
        if (ports > 1) {
            Ports.push_back(FreePort());
            QFile param(FRoot.filePath(QStringLiteral("paramVEZ.ini")));
            if (param.open(QIODevice::WriteOnly))
                param.write("[PORTS]\n1=" + QByteArray::number(Ports[1]) + "\n");
        }
        const QByteArray exe(BORVINA_SVC_EXE);
        const QByteArray root = "BORVINA_ROOT=" + FRoot.path().toUtf8();
        const QByteArray etc = "BORVINA_ETC=" + FRoot.path().toUtf8() + "/etc";
        const QByteArray port = "BORVINA_SVC_PORT=" + QByteArray::number(Ports[0]);
        // Everything the child needs is made before the fork: the child
        // only sets its limit and calls execve. The service picks its data
        // root's engine lock folder itself.
        std::vector<char *> env;
        for (char **e = environ; *e; ++e)
            if (std::strncmp(*e, "BORVINA_", 8) != 0 && std::strncmp(*e, "FIREBIRD_LOCK=", 14) != 0)
                env.push_back(*e);
        for (const QByteArray *v : {&root, &etc, &port})
            env.push_back(const_cast<char *>(v->constData()));
        env.push_back(nullptr);
        char *argv[] = {const_cast<char *>(exe.constData()), nullptr};
        const rlimit limit{descriptorLimit, descriptorLimit};
        FPid = ::fork();
        if (FPid == 0) {
            // The daemon starts with the standard descriptors alone.
            ::close_range(3, ~0U, 0);
            if (descriptorLimit > 0 && ::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                ::_exit(126);
            ::execve(exe.constData(), argv, env.data());
            ::_exit(127);
        }
    }
    ~TServiceProcess()
    {
        if (FPid <= 0 || !FEnded.isEmpty())
            return;
        ::kill(FPid, SIGTERM);
        QElapsedTimer t;
        t.start();
        while (::waitpid(FPid, nullptr, WNOHANG) == 0) {
            if (t.elapsed() > 30000) {
                ::kill(FPid, SIGKILL);
                ::waitpid(FPid, nullptr, 0);
                break;
            }
            QThread::msleep(20);
        }
    }
    TServiceProcess(const TServiceProcess &) = delete;
    TServiceProcess &operator=(const TServiceProcess &) = delete;

    // Waits until the service has started work (between binding its ports
    // and that it answers in paused mode); false when it never did.
    bool WaitServing() const
    {
        if (FPid <= 0)
            return false;
        TMyClient client(QStringLiteral("127.0.0.1"), Ports[0]);
        client.SetTimeout(2000);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 120000) {
            try {
                TServiceReply r = TServiceRequest(CallSig, cmdStatus).Send(client);
                TServerInfoBlock b;
                if (r.Status == cmdStatus && b.ReadFrom(r.Body) && b.WorkMode == wmServing)
                    return b.Ports.size() == static_cast<qsizetype>(Ports.size());
            } catch (const std::exception &) {
            }
            QThread::msleep(20);
        }
        return false;
    }
    // How the process ended, when it has: its exit status or signal and
    // the last lines of its log; empty while it runs.
    QString Ended()
    {
        int status = 0;
        if (FEnded.isEmpty() && FPid > 0 && ::waitpid(FPid, &status, WNOHANG) == FPid) {
            FEnded = WIFSIGNALED(status) ? QStringLiteral("signal %1").arg(WTERMSIG(status))
                                         : QStringLiteral("exit status %1").arg(WEXITSTATUS(status));
            QFile log(FRoot.filePath(QStringLiteral("BorvinaSvc.log")));
            if (log.open(QIODevice::ReadOnly))
                FEnded += QStringLiteral("; its log ends:\n") + QString::fromUtf8(log.readAll().right(2000));
        }
        return FEnded;
    }
    // The process's open descriptors now.
    int Descriptors() const
    {
        return static_cast<int>(QDir(QStringLiteral("/proc/%1/fd").arg(FPid))
                                    .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                                    .size());
    }

    std::vector<uint16_t> Ports;

private:
    QTemporaryDir FRoot;
    pid_t FPid = -1;
    QString FEnded;
};

// Pings, one after another, to the ports in turns.
struct TPings {
    std::vector<double> Ms; // a ping unanswered in time counts the time-out
    int Unanswered = 0;

    void Add(const TPings &other)
    {
        Ms.insert(Ms.end(), other.Ms.begin(), other.Ms.end());
        Unanswered += other.Unanswered;
    }
};

// `count` pings, or as many as `until` allows when given.
TPings Ping(const std::vector<uint16_t> &ports, int count, const std::function<bool()> &until = {})
{
    TPings out;
    std::vector<TMyClient> clients;
    for (uint16_t port : ports)
        clients.emplace_back(QStringLiteral("127.0.0.1"), port);
    for (int i = 0; until ? !until() : i < count; ++i) {
        QElapsedTimer t;
        t.start();
        bool answered = false;
        try {
            TServiceRequest request(CallSig, cmdPing);
            TServiceReply reply = request.Send(clients[static_cast<size_t>(i) % clients.size()]);
            answered = reply.Status == cmdPing && reply.Id == request.Id();
        } catch (const std::exception &) {
        }
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        answered = answered && ms <= TMyClient::DefaultTimeoutMs;
        out.Ms.push_back(answered ? ms : std::max<double>(ms, TMyClient::DefaultTimeoutMs));
        out.Unanswered += !answered;
    }
    return out;
}

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// The hostile connections, kept open against the service's ports from a
// thread of their own until the object goes: whatever the service closes is
// opened again at once. Connections are begun and not waited for; each
// sends its bytes once the system has completed it.
class TAttacker {
public:
    TAttacker(const std::vector<uint16_t> &ports, int connections, std::function<QByteArray(int)> source)
        : FPorts(ports), FCount(connections), FSource(std::move(source))
    {
        FThread = std::thread([this] { Run(); });
    }
    ~TAttacker()
    {
        FStop = true;
        FThread.join();
    }
    TAttacker(const TAttacker &) = delete;
    TAttacker &operator=(const TAttacker &) = delete;

    // Connections closed by the service (or failed) and opened again.
    uint64_t Reconnections() const { return FReconnections; }
    // Connections that the system has completed (taken by the service or
    // waiting in its listen queue) and that are not closed yet.
    int Connected() const { return FConnected; }

private:
    void Run()
    {
        QByteArray oversized(4 + 512, 'x');
        qToBigEndian<int32_t>(16 * 1024 * 1024, oversized.data());
        std::vector<int> fds(static_cast<size_t>(FCount), -1);
        std::vector<char> completed(static_cast<size_t>(FCount), 0);
        // The attacker waits on an event set, as a server would: a wait that
        // looks at every connection each time would cost the shared
        // processors more than the service does.
        const int events = ::epoll_create1(EPOLL_CLOEXEC);
        int connected = 0;
        const auto open = [&](int i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return;
            sockaddr_in from{};
            from.sin_family = AF_INET;
            ::inet_pton(AF_INET, FSource(i).constData(), &from.sin_addr);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(FPorts[static_cast<size_t>(i) % FPorts.size()]);
            ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
            epoll_event ev{};
            ev.events = EPOLLOUT | EPOLLIN | EPOLLRDHUP;
            ev.data.u32 = static_cast<uint32_t>(i);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0
                || (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0 && errno != EINPROGRESS)
                || ::epoll_ctl(events, EPOLL_CTL_ADD, fd, &ev) != 0) {
                ::close(fd);
                return;
            }
            fds[static_cast<size_t>(i)] = fd;
        };
        const auto close = [&](int i) {
            ::close(fds[static_cast<size_t>(i)]);
            fds[static_cast<size_t>(i)] = -1;
            if (completed[static_cast<size_t>(i)])
                --connected;
            completed[static_cast<size_t>(i)] = 0;
            ++FReconnections;
        };
        std::vector<epoll_event> ready(512);
        while (!FStop) {
            // The ones that could not even begin (no port free a moment ago).
            for (int i = 0; i < FCount; ++i)
                if (fds[static_cast<size_t>(i)] < 0)
                    open(i);
            const int r = ::epoll_wait(events, ready.data(), static_cast<int>(ready.size()), 20);
            for (int k = 0; k < r && !FStop; ++k) {
                const uint32_t what = ready[static_cast<size_t>(k)].events;
                const int i = static_cast<int>(ready[static_cast<size_t>(k)].data.u32);
                const int fd = fds[static_cast<size_t>(i)];
                if (what & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
                    // Closed by the service, or refused: opened again.
                    close(i);
                    open(i);
                } else if ((what & EPOLLOUT) && !completed[static_cast<size_t>(i)]) {
                    completed[static_cast<size_t>(i)] = 1;
                    ++connected;
                    if (i % 10 == 0) // announces 16 MiB
                        [[maybe_unused]] ssize_t w = ::send(fd, oversized.constData(), oversized.size(), MSG_NOSIGNAL);
                    else if (i % 3 == 0) // the start of a length, then nothing
                        [[maybe_unused]] ssize_t w = ::send(fd, "\0", 1, MSG_NOSIGNAL);
                    epoll_event ev{};
                    ev.events = EPOLLIN | EPOLLRDHUP;
                    ev.data.u32 = static_cast<uint32_t>(i);
                    ::epoll_ctl(events, EPOLL_CTL_MOD, fd, &ev);
                }
            }
            FConnected = connected;
        }
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
        ::close(events);
    }

    const std::vector<uint16_t> FPorts;
    const int FCount;
    const std::function<QByteArray(int)> FSource;
    std::atomic<bool> FStop{false};
    std::atomic<uint64_t> FReconnections{0};
    std::atomic<int> FConnected{0};
    std::thread FThread;
};

// One round: a service of its own, pinged alone, among the attack, and
// alone again.
struct THostileRound {
    double Alone = 0;   // p99 alone, ms
    double Hostile = 0; // p99 among the attack, ms
    double P50 = 0;
    double Max = 0;
    int Pings = 0;
    int Unanswered = 0; // among the attack
    int UnansweredAlone = 0;
    uint64_t Reconnections = 0;
    int Connected = 0;   // the attacker's connections completed at the pings' end
    int Descriptors = 0; // the service's at the pings' end
    qint64 SettleMs = 0; // until the service had closed the attack's connections
    bool Started = false;
    QString Ended; // how the service ended during the round, if it did
};

struct TAttack {
    rlim_t DescriptorLimit = 0; // 0: the system's
    int Ports = 1;
    int Connections = 0;
    std::function<QByteArray(int)> Source; // the i-th connection's address
};

THostileRound HostileRound(const TAttack &attack)
{
    constexpr int WarmUp = 1000;
    constexpr int AlonePings = 1000;
    constexpr qint64 AttackPingMs = 12000;
    THostileRound r;
    TServiceProcess service(attack.DescriptorLimit, attack.Ports);
    if (!service.WaitServing())
        return r;
    r.Started = true;
    // A fresh service answers its first requests slower.
    Ping(service.Ports, WarmUp);
    TPings alone = Ping(service.Ports, AlonePings);
    const int descriptorsBefore = service.Descriptors();

    TPings among;
    {
        TAttacker attacker(service.Ports, attack.Connections, attack.Source);
        QElapsedTimer t;
        t.start();
        among = Ping(service.Ports, 0, [&] { return t.elapsed() >= AttackPingMs; });
        r.Reconnections = attacker.Reconnections();
        r.Connected = attacker.Connected();
        r.Descriptors = service.Descriptors();
    }
    // Alone again once the service has closed the attack's connections
    // (bounded: a service that keeps them is pinged with them).
    QElapsedTimer settle;
    settle.start();
    while (service.Descriptors() > descriptorsBefore + 16 && settle.elapsed() < 60000)
        QThread::msleep(50);
    r.SettleMs = settle.elapsed();
    alone.Add(Ping(service.Ports, AlonePings));
    r.Ended = service.Ended();

    r.Alone = Percentile(alone.Ms, 0.99);
    r.UnansweredAlone = alone.Unanswered;
    r.Hostile = Percentile(among.Ms, 0.99);
    r.P50 = Percentile(among.Ms, 0.5);
    r.Max = Percentile(among.Ms, 1.0);
    r.Pings = static_cast<int>(among.Ms.size());
    r.Unanswered = among.Unanswered;
    return r;
}

void RunHostile(benchmark::State &state, const TAttack &attack, const char *what)
{
    RaiseDescriptorSoftLimit(); // the attack's own ends
    for (auto _ : state) {
        const THostileRound r = HostileRound(attack);
        if (!r.Started) {
            state.SkipWithError("the service did not start");
            break;
        }
        if (!r.Ended.isEmpty()) {
            std::fprintf(stderr, "%s: the service ended during the round (%s)\n", what, qPrintable(r.Ended));
            state.SkipWithError("the service ended during the round");
            break;
        }
        const double ratio = r.Hostile / std::max(r.Alone, 1e-6);
        std::fprintf(stderr,
                     "%s: ping p99 alone %.3f ms, among the attack %.3f ms (%.2f times; p50 %.3f, max %.3f); "
                     "%d pings, %d unanswered in %d ms (%d alone); %llu reconnections, %d connections open on the attacker's side, "
                     "%d service descriptors at the end, closed %lld ms after the attack\n",
                     what, r.Alone, r.Hostile, ratio, r.P50, r.Max, r.Pings, r.Unanswered,
                     TMyClient::DefaultTimeoutMs, r.UnansweredAlone, static_cast<unsigned long long>(r.Reconnections),
                     r.Connected, r.Descriptors, static_cast<long long>(r.SettleMs));
        state.counters["p99_alone_ms"] = r.Alone;
        state.counters["p99_hostile_ms"] = r.Hostile;
        state.counters["ratio"] = ratio;
        state.counters["pings"] = r.Pings;
        state.counters["unanswered"] = r.Unanswered + r.UnansweredAlone;
        state.counters["reconnections"] = static_cast<double>(r.Reconnections);
        state.counters["service_fds"] = r.Descriptors;
    }
}

QByteArray Address(const char *format, int n)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, format, n);
    return QByteArray(buf);
}

void BM_Hostile_PingP99(benchmark::State &state)
{
    TAttack attack;
    attack.Connections = static_cast<int>(state.range(0));
    // Four fifths from fifty addresses, the rest from one more; the
    // legitimate client's address is none of them.
    attack.Source = [n = attack.Connections](int i) {
        return i < n * 4 / 5 ? Address("127.0.1.%d", i % 50 + 1) : Address("127.0.2.%d", 1);
    };
    RunHostile(state, attack, qPrintable(QStringLiteral("%1 attackers").arg(attack.Connections)));
}
// Twice and four times the connections the service keeps open.
BENCHMARK(BM_Hostile_PingP99)
    ->ArgName("attackers")
    ->Arg(2 * TServerLimits().MaxConnections)
    ->Arg(4 * TServerLimits().MaxConnections)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A descriptor limit that an office's server may well have.
constexpr rlim_t OfficeDescriptorLimit = 1024;

void BM_Hostile_Budget(benchmark::State &state)
{
    TAttack attack;
    attack.DescriptorLimit = OfficeDescriptorLimit;
    attack.Ports = 2;
    attack.Connections = 4 * TConnectionBudget::PlacesFor(OfficeDescriptorLimit);
    attack.Source = [addresses = static_cast<int>(state.range(0))](int i) {
        return Address("127.0.0.%d", 2 + i % addresses);
    };
    RunHostile(state, attack,
               qPrintable(QStringLiteral("%1 connections from %2 addresses, 2 ports, %3 descriptors")
                              .arg(attack.Connections)
                              .arg(state.range(0))
                              .arg(OfficeDescriptorLimit)));
}
BENCHMARK(BM_Hostile_Budget)
    ->ArgName("addresses")
    ->Arg(1)
    ->Arg(64)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Hostile_JunkMemory(benchmark::State &state)
{
    bool ok = false;
    int seconds = qEnvironmentVariableIntValue("BORVINA_BENCH_JUNK_SECONDS", &ok);
    if (!ok || seconds <= 0)
        seconds = 60;
    constexpr int Senders = 8;
    for (auto _ : state) {
        TService service;
        // Warm: a few requests of every kind made the threads and buffers.
        Ping({service.Port}, 200);
        const double before = ResidentBytes();

        std::atomic<bool> stop{false};
        std::atomic<uint64_t> sent{0};
        std::vector<std::thread> senders;
        for (int s = 0; s < Senders; ++s)
            senders.emplace_back([&, s] {
                std::mt19937 random(static_cast<unsigned>(s) * 7919u + 1u);
                char from[32];
                std::snprintf(from, sizeof from, "127.0.3.%d", s + 1);
                QByteArray junk;
                while (!stop) {
                    const int fd = ConnectFromFd(from, service.Port);
                    if (fd < 0)
                        continue;
                    const int len = static_cast<int>(random() % MaxRequestFrameSize) + 1;
                    junk.resize(len);
                    for (char &c : junk)
                        c = static_cast<char>(random());
                    const QByteArray frame = FrameBytes(junk);
                    if (::send(fd, frame.constData(), frame.size(), MSG_NOSIGNAL) == frame.size()) {
                        char reply[256];
                        while (::recv(fd, reply, sizeof reply, 0) > 0) {
                        }
                        ++sent;
                    }
                    ::close(fd);
                }
            });
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        stop = true;
        for (auto &t : senders)
            t.join();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double after = ResidentBytes();
        const double growth = (after - before) / (1024.0 * 1024.0);

        state.counters["junk_frames"] = static_cast<double>(sent.load());
        state.counters["junk_per_s"] = static_cast<double>(sent.load()) / seconds;
        state.counters["rss_start_mb"] = before / (1024.0 * 1024.0);
        state.counters["rss_after_mb"] = after / (1024.0 * 1024.0);
        state.counters["rss_growth_mb"] = growth;
        state.counters["log_lines_kept"] = static_cast<double>(LogFile->Lines().size());
        std::fprintf(stderr, "resident memory %.1f MB at the start, %.1f MB after %d s of junk frames (%.1f MB more)\n",
                     before / 1048576.0, after / 1048576.0, seconds, growth);
    }
}
BENCHMARK(BM_Hostile_JunkMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
