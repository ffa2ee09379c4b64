// The service among hostile clients, over loopback.
//
// The pinged rows run the service program itself (BorvinaSvc, a process of
// its own, as it runs at a client's office) on a temporary data root, and
// attack it from this process: legitimate clients ping it, each ping its
// own connection as every client of the protocol connects, while hostile
// connections from other loopback addresses are kept open against it (idle
// ones, ones that send the start of a length and stall, ones that announce
// 16 MiB), each opened again as soon as the service closes it, without
// waiting (connections are begun and not waited for, so that one the
// service leaves in its listen queue holds none of the others up).
//
// The pings go out at a fixed rate, one every PingPeriodMs, whatever became
// of the earlier ones (an open loop, as the requests of an office's many
// workstations come), from PingAddresses loopback addresses of their own in
// turns (127.3.0.1 on: none of the attack's), so that however long the
// service keeps them, no address has more under way than a workstation
// may (TConnectionBudget::WorkstationPlaces). Each ping's time runs from
// the moment it was due: a stall of the service counts for every ping due
// during it, as each of those users waits through it. A ping is answered
// when its reply comes within the clients' time-out
// (TMyClient::DefaultTimeoutMs, 5 s) of when it was due; one that failed
// or came later counts as unanswered, and counts the time-out in the
// percentile.
//
// Each round is a service of its own: warmed by 1 000 pings one after
// another (a fresh service answers its first requests slower), pinged
// alone for AloneMs, then through 12 s of the attack from its start: its
// first burst of connections, then the service's closings of idle
// connections (2 s after they opened), of held ones (2 s and more after
// they were dropped) and the reconnections each of them brings, several
// times over. "Alone" is the same service on the same processors just
// before the attack, less the attack. Goals, in every repetition: every
// ping answered within the time-out, and the ping's 99th percentile among
// the attack within 3 times its 99th percentile alone. The attacker's
// reconnections while the pings ran show that the attack was alive.
// Counters of every row: the service's processor time (user and system,
// all its threads) per second of the attack (service_cpu_per_s), its
// busiest thread's, the attacker's own (its one thread's), and the
// service's against the attacker's (defence_per_attack); and where the
// pings' time went: their own lateness (this thread's turn to send them,
// ping_lag_p99_ms), the time until their connections were made
// (connect_p99_ms, from when each was due), those whose connection took a
// second or more (slow_connects: the first attempt dropped, by a full
// listen queue or a filter), and those the service closed unanswered
// (closed_unanswered).
//
// The attack comes from other computers: its thread runs on a processor
// that the benchmark was not given (taskset), when the system has one, and
// else at the lowest priority on the benchmark's (attack_apart says
// which). On the benchmark's processors it took them from the service
// exactly when the service had most to do: opening 4 000 connections at
// once is a tenth of a second or more of this thread's processor, and
// while it ran the service's threads waited for theirs (each connection
// taken cost the service 55 us of processor and 150 us of waiting), and
// the honest pings waited up to 0.1-0.15 s in the listen queues, where
// with the attack on a processor of its own they waited no more than 35
// ms. The service's own work is all still measured on the benchmark's
// processors: every connection it takes, reads, holds and closes, the
// filter it attaches, the processor time of all its threads. What moves
// with the attack is the system's handling of the attack's side of each
// connection and, over loopback, of the first packets at the listening
// socket, which on a server come in on the network card's interrupts,
// wherever they land.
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
// BM_Hostile_Addresses/addresses:A/per_address:N/idle:I: the same service
// (1 024 descriptors, two ports) among far more addresses than places, each
// under its share (127.1.0.1 on), so that the budget is spent and addresses
// are shut out and let in again all the time: 1 000 addresses of four
// connections each, of the same mix (I = 0), and 4 000 of one idle
// connection each, sending nothing (I = 1); every connection opened again
// when the service closes it. At these numbers the service once spent its
// whole core attaching the connection filter anew at every change (85 % of
// it in the system compiling the filter, over 2 000 times a second) and the
// honest requests waited past their time-out: so these rows have a third
// goal, the service's processor time per second of the attack within 0.6
// of a processor, all its threads together, so that its core has room
// left. It measured 0.39-0.40 once the filter was paced (on a machine busy
// with other builds; the old service 0.65-0.70 there, starved of the rest),
// spent on taking, looking at and closing some thousands of the attack's
// connections a second and on logging them; 0.04-0.08 once the addresses
// shut out again stayed out longer each time and those let in again came
// back a few at a time (some 200-600 reconnections a second where there
// had been 5 000-13 000). The attack's first burst was left: the pings
// slower than 8 ms all fell in its first 0.4 s, answered 40-140 ms after
// they were due, since each waited in its port's listen queue behind the
// thousand connections queued before it (both queues full, 1 025 each,
// 0.07 s into the attack, and empty again 0.3-0.4 s later), which the
// service takes one by one at 60-100 us of its processor each and the
// service's threads had only half of their two processors then (on a
// machine busy with other work): ratios of 3.5 and 47 in some repetitions.
// The pings come from addresses that the service has answered before
// (through the warming and "alone"), as a workstation's do, and those
// come through a listen queue of their own that the service takes first
// (TMyServer): within the burst a ping now waits 30 ms at most, and no
// more than a few dozen wait over 5 ms (ratios 1.3-2.8 on two quiet
// processors, 1.3-4.0 on busy ones, where it was 1.0-3.5 and 1.7-47).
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
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <random>
#include <sys/epoll.h>
#include <sched.h>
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
    // The processor time (user and system) that the process has had so far,
    // in seconds: all of it, and each thread's by its id.
    double CpuSeconds() const { return StatSeconds(QStringLiteral("/proc/%1/stat").arg(FPid)); }
    std::map<QString, double> ThreadCpuSeconds() const
    {
        std::map<QString, double> out;
        const QString tasks = QStringLiteral("/proc/%1/task").arg(FPid);
        for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            out[tid] = StatSeconds(tasks + QLatin1Char('/') + tid + QStringLiteral("/stat"));
        return out;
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
    static double StatSeconds(const QString &path)
    {
        QFile stat(path);
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        // After the command's name in parentheses (which may hold spaces):
        // state is the third field, utime and stime the 14th and 15th.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (f.size() < 13)
            return 0;
        return (f[11].toDouble() + f[12].toDouble()) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

    QTemporaryDir FRoot;
    pid_t FPid = -1;
    QString FEnded;
};

// Pings, one after another, to the ports in turns.
struct TPings {
    std::vector<double> Ms; // a ping unanswered in time counts the time-out
    int Unanswered = 0;
    // Where the open loop's pings spent their time, from when each was due:
    // until this thread began it (its own lateness), until the connection
    // was made; those whose connection took a second or more (its first
    // attempt dropped: the system tried again a second later), and those
    // closed by the service unanswered.
    std::vector<double> LagMs, ConnectMs;
    int SlowConnects = 0;
    int Closed = 0;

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

// The open loop's rate and its addresses (see the head of the file): each
// address pings every 0.64 s, at most eight under way while they wait for
// the time-out.
constexpr int PingPeriodMs = 10;
constexpr int PingAddresses = 64;

// Pings due every PingPeriodMs for `durationMs`, to the ports in turns, all
// from one thread that waits on an event set; each ping's time runs from
// when it was due.
TPings PingAtRate(const std::vector<uint16_t> &ports, qint64 durationMs)
{
    using TClock = std::chrono::steady_clock;
    struct TFlight {
        int Fd = -1;
        TClock::time_point Due;
        TClock::time_point Begun;
        TClock::time_point Connected{}; // none yet: epoch
        QString Id;
        QByteArray Out;
        qsizetype Sent = 0;
        QByteArray In;
    };
    TPings out;
    const int events = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<std::unique_ptr<TFlight>> flights; // under way
    const TClock::time_point start = TClock::now();
    const TClock::time_point end = start + std::chrono::milliseconds(durationMs);
    const auto period = std::chrono::milliseconds(PingPeriodMs);
    const auto timeout = std::chrono::milliseconds(TMyClient::DefaultTimeoutMs);
    TClock::time_point next = start; // the next ping due
    int sent = 0;
    const auto since = [](TClock::time_point due, TClock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - due).count();
    };
    const auto done = [&](size_t i, bool answered, bool closed = false) {
        const TFlight &f = *flights[i];
        const double ms = since(f.Due, TClock::now());
        const double connect = f.Connected == TClock::time_point{} ? ms : since(f.Due, f.Connected);
        out.LagMs.push_back(since(f.Due, f.Begun));
        out.ConnectMs.push_back(connect);
        out.SlowConnects += since(f.Begun, f.Connected == TClock::time_point{} ? TClock::now() : f.Connected) >= 1000;
        out.Closed += closed && !answered;
        answered = answered && ms <= TMyClient::DefaultTimeoutMs;
        out.Ms.push_back(answered ? ms : std::max<double>(ms, TMyClient::DefaultTimeoutMs));
        out.Unanswered += !answered;
        ::close(flights[i]->Fd);
        flights[i] = std::move(flights.back());
        flights.pop_back();
    };
    const auto begin = [&](TClock::time_point due) {
        auto f = std::make_unique<TFlight>();
        f->Due = due;
        f->Begun = TClock::now();
        TServiceRequest request(CallSig, cmdPing);
        f->Id = request.Id();
        TMemoryStream sealed(request.Stream().Bytes());
        SealRequest(sealed);
        f->Out = FrameBytes(sealed.Bytes());
        f->Fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl((127u << 24) | (3u << 16) | static_cast<uint32_t>(sent % PingAddresses + 1));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(ports[static_cast<size_t>(sent++) % ports.size()]);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        epoll_event ev{};
        ev.events = EPOLLOUT | EPOLLIN | EPOLLRDHUP;
        ev.data.ptr = f.get();
        flights.push_back(std::move(f));
        TFlight &g = *flights.back();
        if (g.Fd < 0 || ::bind(g.Fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0
            || (::connect(g.Fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0 && errno != EINPROGRESS)
            || ::epoll_ctl(events, EPOLL_CTL_ADD, g.Fd, &ev) != 0) {
            done(flights.size() - 1, false);
            return;
        }
        // As a client does, the request goes out the moment the connection
        // is made (over loopback mostly within the connect call), not once
        // this thread has had its turn to look at it again.
        const ssize_t n = ::send(g.Fd, g.Out.constData(), static_cast<size_t>(g.Out.size()), MSG_NOSIGNAL);
        if (n > 0) {
            g.Sent = n;
            g.Connected = TClock::now();
        }
        if (g.Sent == g.Out.size()) {
            ev.events = EPOLLIN | EPOLLRDHUP;
            ::epoll_ctl(events, EPOLL_CTL_MOD, g.Fd, &ev);
        }
    };
    // Moves the ping on; true when it has ended.
    const auto step = [&](TFlight &f, uint32_t what) {
        if (what & EPOLLERR)
            return true;
        if (f.Sent < f.Out.size() && (what & EPOLLOUT)) {
            const ssize_t n = ::send(f.Fd, f.Out.constData() + f.Sent, static_cast<size_t>(f.Out.size() - f.Sent),
                                     MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN)
                return true;
            f.Sent += std::max<ssize_t>(n, 0);
            if (n > 0 && f.Connected == TClock::time_point{})
                f.Connected = TClock::now();
            if (f.Sent == f.Out.size()) {
                epoll_event ev{};
                ev.events = EPOLLIN | EPOLLRDHUP;
                ev.data.ptr = &f;
                ::epoll_ctl(events, EPOLL_CTL_MOD, f.Fd, &ev);
            }
        }
        if (what & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) {
            char buf[4096];
            for (;;) {
                const ssize_t n = ::recv(f.Fd, buf, sizeof buf, 0);
                if (n > 0) {
                    f.In.append(buf, n);
                    continue;
                }
                if (n == 0 || errno != EAGAIN)
                    return true; // closed: the reply is whole or never comes
                break;
            }
        }
        return f.In.size() >= 4 && f.In.size() >= 4 + qFromBigEndian<int32_t>(f.In.constData());
    };
    const auto answered = [](TFlight &f) {
        try {
            if (f.In.size() < 4 || f.In.size() < 4 + qFromBigEndian<int32_t>(f.In.constData()))
                return false;
            TMemoryStream reply(f.In.mid(4, qFromBigEndian<int32_t>(f.In.constData())));
            const TServiceReply r = OpenServiceReply(reply, f.Id);
            return r.Status == cmdPing && r.Id == f.Id;
        } catch (const std::exception &) {
            return false;
        }
    };
    std::vector<epoll_event> ready(256);
    for (;;) {
        TClock::time_point now = TClock::now();
        // Those out of time end unanswered.
        for (size_t i = flights.size(); i-- > 0;)
            if (now >= flights[i]->Due + timeout)
                done(i, false);
        // The pings due go out.
        while (next < end && next <= now) {
            begin(next);
            next += period;
        }
        if (next >= end && flights.empty())
            break;
        TClock::time_point wake = next < end ? next : TClock::time_point::max();
        for (const auto &f : flights)
            wake = std::min(wake, f->Due + timeout);
        const int ms = static_cast<int>(std::clamp<int64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1, 0, 1000));
        const int r = ::epoll_wait(events, ready.data(), static_cast<int>(ready.size()), ms);
        for (int k = 0; k < r; ++k) {
            auto *f = static_cast<TFlight *>(ready[static_cast<size_t>(k)].data.ptr);
            const auto at = std::find_if(flights.begin(), flights.end(), [f](const auto &g) { return g.get() == f; });
            if (at != flights.end() && step(*f, ready[static_cast<size_t>(k)].events))
                done(static_cast<size_t>(at - flights.begin()), answered(*f), true);
        }
    }
    ::close(events);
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
    // `idle`: every connection sends nothing; else one in ten announces
    // 16 MiB and one in three of the others sends the start of a length.
    TAttacker(const std::vector<uint16_t> &ports, int connections, std::function<QByteArray(int)> source,
              bool idle = false)
        : FPorts(ports), FCount(connections), FSource(std::move(source)), FIdle(idle)
    {
        FThread = std::thread([this] {
            FApart = MoveApart();
            Run();
        });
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
    // The processor time (user and system) that the attack has taken so far.
    double CpuSeconds() const { return FCpuSeconds; }
    // The attack's thread runs on a processor of its own (else at the
    // lowest priority on the benchmark's): see the head of the file.
    bool Apart() const { return FApart; }

private:
    // Onto a processor that the benchmark was not given, when the system
    // has one; else the lowest priority. Whether it is apart.
    static bool MoveApart()
    {
        cpu_set_t given;
        CPU_ZERO(&given);
        if (::sched_getaffinity(0, sizeof given, &given) == 0) {
            const long processors = ::sysconf(_SC_NPROCESSORS_CONF);
            // The last one first: the first ones are the likeliest to be
            // given to benchmarks.
            for (long cpu = std::min<long>(processors, CPU_SETSIZE) - 1; cpu >= 0; --cpu) {
                if (CPU_ISSET(static_cast<int>(cpu), &given))
                    continue;
                cpu_set_t own;
                CPU_ZERO(&own);
                CPU_SET(static_cast<int>(cpu), &own);
                if (::sched_setaffinity(0, sizeof own, &own) == 0)
                    return true;
            }
        }
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
        return false;
    }
    static double ThreadCpuSeconds()
    {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    }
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
                    if (!FIdle && i % 10 == 0) // announces 16 MiB
                        [[maybe_unused]] ssize_t w = ::send(fd, oversized.constData(), oversized.size(), MSG_NOSIGNAL);
                    else if (!FIdle && i % 3 == 0) // the start of a length, then nothing
                        [[maybe_unused]] ssize_t w = ::send(fd, "\0", 1, MSG_NOSIGNAL);
                    epoll_event ev{};
                    ev.events = EPOLLIN | EPOLLRDHUP;
                    ev.data.u32 = static_cast<uint32_t>(i);
                    ::epoll_ctl(events, EPOLL_CTL_MOD, fd, &ev);
                }
            }
            FConnected = connected;
            FCpuSeconds = ThreadCpuSeconds();
        }
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
        ::close(events);
    }

    const std::vector<uint16_t> FPorts;
    const int FCount;
    const std::function<QByteArray(int)> FSource;
    const bool FIdle;
    std::atomic<bool> FStop{false};
    std::atomic<uint64_t> FReconnections{0};
    std::atomic<int> FConnected{0};
    std::atomic<double> FCpuSeconds{0};
    std::atomic<bool> FApart{false};
    std::thread FThread;
};

// One round: a service of its own, pinged alone and then among the attack.
struct THostileRound {
    double Alone = 0;   // p99 alone, ms
    double Hostile = 0; // p99 among the attack, ms
    double P50 = 0;
    double Max = 0;
    int Pings = 0;
    int Unanswered = 0; // among the attack
    double LagP99 = 0, ConnectP99 = 0; // the pings' own lateness and their connections' time, ms
    int SlowConnects = 0, Closed = 0;  // among the attack
    int UnansweredAlone = 0;
    uint64_t Reconnections = 0;
    int Connected = 0;   // the attacker's connections completed at the pings' end
    int Descriptors = 0; // the service's at the pings' end
    double CpuPerSecond = 0; // the service's processor seconds per second of the attack
    double BusiestThread = 0; // of its busiest thread
    double AttackCpuPerSecond = 0; // the attacker's
    bool AttackApart = false;      // on a processor of its own
    bool Started = false;
    QString Ended; // how the service ended during the round, if it did
};

struct TAttack {
    rlim_t DescriptorLimit = 0; // 0: the system's
    int Ports = 1;
    int Connections = 0;
    std::function<QByteArray(int)> Source; // the i-th connection's address
    bool Idle = false;                     // its connections send nothing
};

THostileRound HostileRound(const TAttack &attack)
{
    constexpr int WarmUp = 1000;
    constexpr qint64 AloneMs = 6000;
    constexpr qint64 AttackPingMs = 12000;
    THostileRound r;
    TServiceProcess service(attack.DescriptorLimit, attack.Ports);
    if (!service.WaitServing())
        return r;
    r.Started = true;
    // A fresh service answers its first requests slower.
    Ping(service.Ports, WarmUp);
    const TPings alone = PingAtRate(service.Ports, AloneMs);

    TPings among;
    {
        const double cpuBefore = service.CpuSeconds();
        const std::map<QString, double> threadsBefore = service.ThreadCpuSeconds();
        QElapsedTimer t;
        t.start();
        TAttacker attacker(service.Ports, attack.Connections, attack.Source, attack.Idle);
        among = PingAtRate(service.Ports, AttackPingMs);
        const double seconds = static_cast<double>(t.elapsed()) / 1000.0;
        r.CpuPerSecond = (service.CpuSeconds() - cpuBefore) / seconds;
        r.AttackCpuPerSecond = attacker.CpuSeconds() / seconds;
        for (const auto &[tid, cpu] : service.ThreadCpuSeconds()) {
            const auto before = threadsBefore.find(tid);
            r.BusiestThread =
                std::max(r.BusiestThread, (cpu - (before == threadsBefore.end() ? 0.0 : before->second)) / seconds);
        }
        r.Reconnections = attacker.Reconnections();
        r.AttackApart = attacker.Apart();
        r.Connected = attacker.Connected();
        r.Descriptors = service.Descriptors();
    }
    r.Ended = service.Ended();

    r.Alone = Percentile(alone.Ms, 0.99);
    r.UnansweredAlone = alone.Unanswered;
    r.Hostile = Percentile(among.Ms, 0.99);
    r.P50 = Percentile(among.Ms, 0.5);
    r.Max = Percentile(among.Ms, 1.0);
    r.Pings = static_cast<int>(among.Ms.size());
    r.Unanswered = among.Unanswered;
    r.LagP99 = Percentile(among.LagMs, 0.99);
    r.ConnectP99 = Percentile(among.ConnectMs, 0.99);
    r.SlowConnects = among.SlowConnects;
    r.Closed = among.Closed;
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
                     "%d pings, %d unanswered in %d ms (%d alone); %llu reconnections, %d connections open on the "
                     "attacker's side, %d service descriptors at the end; the service's processor %.3f s a second, its "
                     "busiest thread's %.3f, the attacker's %.3f (%s); the pings' own lateness p99 %.3f ms, their "
                     "connections made p99 %.3f ms after due, %d of them after a second or more, %d closed unanswered\n",
                     what, r.Alone, r.Hostile, ratio, r.P50, r.Max, r.Pings, r.Unanswered,
                     TMyClient::DefaultTimeoutMs, r.UnansweredAlone, static_cast<unsigned long long>(r.Reconnections),
                     r.Connected, r.Descriptors, r.CpuPerSecond, r.BusiestThread, r.AttackCpuPerSecond,
                     r.AttackApart ? "on a processor of its own" : "at the lowest priority on the same processors", r.LagP99,
                     r.ConnectP99, r.SlowConnects, r.Closed);
        state.counters["p99_alone_ms"] = r.Alone;
        state.counters["p99_hostile_ms"] = r.Hostile;
        state.counters["ratio"] = ratio;
        state.counters["pings"] = r.Pings;
        state.counters["unanswered"] = r.Unanswered + r.UnansweredAlone;
        state.counters["reconnections"] = static_cast<double>(r.Reconnections);
        state.counters["service_fds"] = r.Descriptors;
        state.counters["service_cpu_per_s"] = r.CpuPerSecond;
        state.counters["busiest_thread_cpu_per_s"] = r.BusiestThread;
        state.counters["attack_cpu_per_s"] = r.AttackCpuPerSecond;
        state.counters["attack_apart"] = r.AttackApart ? 1 : 0;
        state.counters["ping_lag_p99_ms"] = r.LagP99;
        state.counters["connect_p99_ms"] = r.ConnectP99;
        state.counters["slow_connects"] = r.SlowConnects;
        state.counters["closed_unanswered"] = r.Closed;
        state.counters["defence_per_attack"] = r.CpuPerSecond / std::max(r.AttackCpuPerSecond, 1e-6);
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

// Far more addresses than places, at the office's descriptor limit: A
// addresses of N connections each, of the mix or (idle:1) all idle.
void BM_Hostile_Addresses(benchmark::State &state)
{
    TAttack attack;
    attack.DescriptorLimit = OfficeDescriptorLimit;
    attack.Ports = 2;
    const int addresses = static_cast<int>(state.range(0));
    attack.Connections = addresses * static_cast<int>(state.range(1));
    attack.Idle = state.range(2) != 0;
    attack.Source = [addresses](int i) {
        const int a = i % addresses;
        return QByteArray("127.1.") + QByteArray::number(a / 200) + '.' + QByteArray::number(a % 200 + 1);
    };
    RunHostile(state, attack,
               qPrintable(QStringLiteral("%1 addresses x %2 %3connections, 2 ports, %4 descriptors")
                              .arg(addresses)
                              .arg(state.range(1))
                              .arg(attack.Idle ? QStringLiteral("idle ") : QString())
                              .arg(OfficeDescriptorLimit)));
}
BENCHMARK(BM_Hostile_Addresses)
    ->ArgNames({"addresses", "per_address", "idle"})
    ->Args({1000, 4, 0})
    ->Args({4000, 1, 1})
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
