// Load on the service over loopback: 50 clients at once send 2 000 status
// requests in all. Reports requests per second and the slowest reply; every
// request must be answered (matching id, status 109) and the request queue
// must never have let one request overtake another (late starts 0).
#include "NetTestSupport.h"
#include "UBorvinaService.h"
#include "UClient.h"
#include "ULogonRecord.h"
#include "UServerInfoBlock.h"
#include "USocket.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Clients = 50;
constexpr int Requests = 2000;

void BM_Service_StatusRequests(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        TServiceOptions o;
        o.Folder = dir.path();
        o.BasePort = FreePort();
        o.RegistryFile = dir.filePath(QStringLiteral("registry.ini"));
        o.StateKey = QStringLiteral("bench");
        TBorvinaServerServiceUA svc(o);
        svc.StartService();
        svc.StartWork();
        const uint16_t port = static_cast<uint16_t>(svc.PublishedPort());
        std::atomic<int> answered{0};
        std::atomic<int> failed{0};
        std::vector<qint64> slowest(Clients, 0);
        state.ResumeTiming();

        QElapsedTimer total;
        total.start();
        std::vector<std::thread> threads;
        for (int c = 0; c < Clients; ++c)
            threads.emplace_back([&, c] {
                TMyClient client(QStringLiteral("127.0.0.1"), port);
                for (int i = c; i < Requests; i += Clients) {
                    QElapsedTimer t;
                    t.start();
                    try {
                        TServiceRequest request(CallSig, cmdStatus);
                        TServiceReply reply = request.Send(client);
                        TServerInfoBlock block;
                        if (reply.Id == request.Id() && reply.Status == cmdStatus && block.ReadFrom(reply.Body))
                            ++answered;
                        else
                            ++failed;
                    } catch (const std::exception &) {
                        ++failed;
                    }
                    slowest[static_cast<size_t>(c)] = std::max(slowest[static_cast<size_t>(c)], t.nsecsElapsed());
                }
            });
        for (auto &t : threads)
            t.join();
        const double seconds = static_cast<double>(total.nsecsElapsed()) / 1e9;

        state.PauseTiming();
        state.counters["requests_per_s"] = Requests / seconds;
        state.counters["slowest_reply_ms"] = static_cast<double>(*std::max_element(slowest.begin(), slowest.end())) / 1e6;
        state.counters["answered"] = answered.load();
        state.counters["late_starts"] = static_cast<double>(svc.Queue().LateStarts());
        if (answered != Requests || failed != 0 || svc.Queue().LateStarts() != 0)
            state.SkipWithError("requests lost, failed or served out of order");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Service_StatusRequests)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---------------------------------------------------------------- pings
//
// BM_Service_PingVsEcho/clients:N: ping requests (144) per second with 1,
// 10 and 50 clients, each request a connection of its own as the protocol
// has it, beside the plainest server that keeps the protocol's order, in
// the same run: one thread that takes each connection in turn, reads its
// request and writes the answer (the same bytes back) before it takes the
// next. A request runs only once the one before it has written its reply,
// which is the order the service must keep; a server that answered in
// parallel would measure the order rather than our code. The two servers
// take turns, round by round (PingRounds rounds of PingRoundSeconds each).
// Counters: service_per_s and echo_per_s (medians of the rounds), ratio
// (median of the rounds' echo rate / service rate), load1 (the machine's
// load average at the end). Goal: within 1.5 times at 1, 10 and 50 clients,
// on quiet processors and on processors that a program of lower priority
// keeps busy (bench/goals.py --busy), as an office server runs its database
// server beside ours: there every thread woken on a request's way must
// first take its processor back from that program, and the plain server
// wakes only its one.
//
// BM_Service_PingAfterBurst: one client pings for 10 s, then 50 clients for
// 5 s, then the one client again for 90 s ($BORVINA_BENCH_AFTER_BURST_SECONDS),
// its rate taken in windows of 10 s. Goal: every window after the burst
// within 1.5 times of the rate before (slowdown = rate before / slowest
// window). threads_* count the process's threads before and after.

// The plain ordered server over loopback: one thread, one connection at a
// time.
class TPlainOrderedServer {
public:
    TPlainOrderedServer()
    {
        FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(FListener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(FListener, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(FListener, TMyServer::ListenQueue);
        ::getsockname(FListener, reinterpret_cast<sockaddr *>(&a), &len);
        FPort = ntohs(a.sin_port);
        FThread = std::thread([this] { Serve(); });
    }
    ~TPlainOrderedServer()
    {
        FStop = true;
        ::shutdown(FListener, SHUT_RDWR);
        FThread.join();
        ::close(FListener);
    }
    uint16_t Port() const { return FPort; }

private:
    static bool All(int fd, char *p, size_t n, bool write)
    {
        while (n > 0) {
            const ssize_t k = write ? ::send(fd, p, n, MSG_NOSIGNAL) : ::recv(fd, p, n, 0);
            if (k <= 0)
                return false;
            p += k;
            n -= static_cast<size_t>(k);
        }
        return true;
    }
    void Serve()
    {
        QByteArray frame;
        while (!FStop) {
            const int fd = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            char head[4];
            if (All(fd, head, 4, false)) {
                const int32_t n = qFromBigEndian<int32_t>(head);
                if (n >= 0 && n <= MaxRequestFrameSize) {
                    frame.resize(4 + n);
                    std::memcpy(frame.data(), head, 4);
                    if (All(fd, frame.data() + 4, static_cast<size_t>(n), false))
                        All(fd, frame.data(), static_cast<size_t>(frame.size()), true);
                }
            }
            ::close(fd);
        }
    }

    int FListener = -1;
    uint16_t FPort = 0;
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// The service as the daemon runs it, on a free port.
struct TPingService {
    QTemporaryDir Dir;
    std::unique_ptr<TBorvinaServerServiceUA> Svc;
    uint16_t Port = 0;

    TPingService()
    {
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
};

// The first failure of a run, told on stderr so that a failed run says why.
void NoteFailure(const QString &what)
{
    static std::atomic<int> told{0};
    if (told.fetch_add(1) < 3)
        std::fprintf(stderr, "request failed: %s\n", qPrintable(what));
}

// One ping; false when it failed or the reply was not the ping's.
bool PingService(TMyClient &client)
{
    try {
        TServiceRequest request(CallSig, cmdPing);
        const TServiceReply reply = request.Send(client);
        if (reply.Status == cmdPing && reply.Id == request.Id())
            return true;
        NoteFailure(QStringLiteral("reply status %1").arg(reply.Status));
        return false;
    } catch (const std::exception &e) {
        NoteFailure(QString::fromUtf8(e.what()));
        return false;
    }
}

// The same client work against the echo server: a ping sealed, sent, and
// the same bytes back.
bool PingEcho(TMyClient &client)
{
    try {
        TServiceRequest request(CallSig, cmdPing);
        TMemoryStream sealed(request.Stream().Bytes());
        SealRequest(sealed);
        const QByteArray sent = sealed.Bytes();
        client.Exchange(sealed);
        return sealed.Bytes() == sent;
    } catch (const std::exception &e) {
        NoteFailure(QStringLiteral("echo: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

struct TPingCount {
    uint64_t Done = 0;
    uint64_t Failed = 0;
};

// `clients` threads pinging for `seconds`; requests per second.
double PingRate(uint16_t port, bool service, int clients, double seconds, TPingCount *count = nullptr)
{
    std::atomic<uint64_t> done{0}, failed{0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    QElapsedTimer t;
    t.start();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            TMyClient client(QStringLiteral("127.0.0.1"), port);
            while (std::chrono::steady_clock::now() < end)
                ++((service ? PingService(client) : PingEcho(client)) ? done : failed);
        });
    for (std::thread &th : threads)
        th.join();
    if (count) {
        count->Done += done;
        count->Failed += failed;
    }
    return static_cast<double>(done) / (static_cast<double>(t.nsecsElapsed()) / 1e9);
}

double MedianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Load1()
{
    double load = 0;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    return load;
}

int ProcessThreads()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return 0;
}

constexpr int PingRounds = 5;
constexpr double PingRoundSeconds = 2.0;

void BM_Service_PingVsEcho(benchmark::State &state)
{
    const int clients = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TPingService service;
        TPlainOrderedServer echo;
        std::vector<double> ours, plain, ratios;
        TPingCount count;
        for (int round = 0; round < PingRounds; ++round) {
            double r[2];
            for (int k = 0; k < 2; ++k) {
                const bool svc = (k == 0) == (round % 2 == 0);
                r[svc ? 0 : 1] = PingRate(svc ? service.Port : echo.Port(), svc, clients, PingRoundSeconds, &count);
            }
            ours.push_back(r[0]);
            plain.push_back(r[1]);
            ratios.push_back(r[1] / std::max(r[0], 1e-9));
        }
        state.counters["service_per_s"] = MedianOf(ours);
        state.counters["echo_per_s"] = MedianOf(plain);
        state.counters["ratio"] = MedianOf(ratios);
        state.counters["failed"] = static_cast<double>(count.Failed);
        state.counters["load1"] = Load1();
        if (count.Failed != 0)
            state.SkipWithError("pings failed");
    }
}
BENCHMARK(BM_Service_PingVsEcho)
    ->ArgName("clients")
    ->Arg(1)
    ->Arg(10)
    ->Arg(50)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_Service_PingAfterBurst(benchmark::State &state)
{
    const QByteArray env = qgetenv("BORVINA_BENCH_AFTER_BURST_SECONDS");
    const int afterSeconds = env.isEmpty() ? 90 : std::max(10, env.toInt());
    constexpr int Window = 10;
    for (auto _ : state) {
        TPingService service;
        TPingCount count;
        PingRate(service.Port, true, 1, 1.0, &count); // warmed up
        const int threadsBefore = ProcessThreads();
        const double before = PingRate(service.Port, true, 1, Window, &count);
        const double burst = PingRate(service.Port, true, 50, 5.0, &count);
        const int threadsAfterBurst = ProcessThreads();
        std::vector<double> after;
        for (int s = 0; s < afterSeconds; s += Window)
            after.push_back(PingRate(service.Port, true, 1, Window, &count));
        const double worst = *std::min_element(after.begin(), after.end());
        state.counters["before_per_s"] = before;
        state.counters["burst_per_s"] = burst;
        state.counters["after_first_per_s"] = after.front();
        state.counters["after_median_per_s"] = MedianOf(after);
        state.counters["after_worst_per_s"] = worst;
        state.counters["slowdown"] = before / std::max(worst, 1e-9);
        state.counters["threads_before"] = threadsBefore;
        state.counters["threads_after_burst"] = threadsAfterBurst;
        state.counters["threads_at_end"] = ProcessThreads();
        state.counters["failed"] = static_cast<double>(count.Failed);
        state.counters["load1"] = Load1();
        if (count.Failed != 0)
            state.SkipWithError("pings failed");
    }
}
BENCHMARK(BM_Service_PingAfterBurst)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---------------------------------------------------------------- a crowd
//
// BM_Service_StatusFromCrowd/asking:N: 200 workstations logged on from 30
// loopback addresses, each with a listener that answers the liveness probe
// (one thread of the benchmark answers them all, one connection at a time);
// N of them ask for the status at once and over and over, 2 000 requests in
// all, each a connection of its own. Every status request probes the 200
// listed workstations with its turn given up (one round of probes at a
// time, shared by the requests that wait for it) and takes its turn again
// to build its reply. Counters: unanswered (requests without their reply
// within 10 s; a workstation stops at its first), p50_ms and p99_ms of a
// status request, requests_per_s, late_starts.
//
// Goals: none unanswered, with 20 asking and with all 200; p99 with 200
// asking within 10 times p99 with 20, in each repetition. The workstations
// ask as fast as they are answered and the service answers one request at
// a time, so a request waits for the turns of the other askers and for at
// most one round of probes: ten times the askers is at most ten times the
// wait, and less, since a round is shared by more of them. The bound
// catches a wait that grows faster than the askers (a request that waits
// for more than the others' turns and one round); a turn that waits for
// requests no thread takes shows as unanswered ones. Measured (8 processors shared with
// other builds, load 9, Release): p99 59-78 ms with 20 asking, 300-360 ms
// with 200, 3.8 to 6.2 times. On two processors kept busy (goals.py
// --busy) the p99 with 200 is about 1.3 s: of 200 connections opened at
// once some are dropped from the full listen queue (128) and sent again
// by the client's system a second later; that is the listen queue's, not
// the turns'.

constexpr int CrowdLoggedOn = 200;
constexpr int CrowdRequests = 2000;
constexpr int CrowdAddresses = 30;
constexpr int CrowdReplyBoundMs = 10000;

// Listeners that answer the liveness probe, one per workstation, all on
// one thread.
class TProbeAnswerers {
public:
    explicit TProbeAnswerers(int count)
    {
        for (int i = 0; i < count; ++i)
            FListeners.push_back(ListenTcp(0, TMyServer::ListenQueue));
        FStop = ::eventfd(0, EFD_CLOEXEC);
        FThread = std::thread([this] { Serve(); });
    }
    ~TProbeAnswerers()
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(FStop, &one, sizeof one);
        FThread.join();
        ::close(FStop);
    }
    uint16_t Port(int i) const { return FListeners[static_cast<size_t>(i)].LocalPort(); }

private:
    void Serve()
    {
        std::vector<pollfd> fds;
        for (const TSocket &l : FListeners)
            fds.push_back({l.Fd(), POLLIN, 0});
        fds.push_back({FStop, POLLIN, 0});
        for (;;) {
            if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
                return;
            if (fds.back().revents)
                return;
            for (size_t i = 0; i + 1 < fds.size(); ++i) {
                if (!fds[i].revents)
                    continue;
                try {
                    TSocket c = AcceptTcp(FListeners[i]);
                    if (!c.Valid())
                        continue;
                    TMemoryStream s(ReadFrame(c, 1000));
                    AnswerProbe(s);
                    WriteFrame(c, s.Bytes(), 1000);
                } catch (const std::exception &) {
                    // The service gave up on it: the next.
                }
            }
        }
    }

    std::vector<TSocket> FListeners;
    int FStop = -1;
    std::thread FThread;
};

// One request from the source address; the reply opened with its id.
TServiceReply SendFrom(const QString &source, uint16_t port, TServiceRequest &request)
{
    TMemoryStream sealed(request.Stream().Bytes());
    SealRequest(sealed);
    TSocket socket = ConnectFrom(source, port);
    WriteFrame(socket, sealed.Bytes(), CrowdReplyBoundMs);
    TMemoryStream reply(ReadFrame(socket, CrowdReplyBoundMs));
    return OpenServiceReply(reply, request.Id());
}

double PercentileMs(std::vector<qint64> ns, double p)
{
    if (ns.empty())
        return 0;
    std::sort(ns.begin(), ns.end());
    const size_t at = std::min(ns.size() - 1, static_cast<size_t>(std::ceil(p * static_cast<double>(ns.size()))) - 1);
    return static_cast<double>(ns[at]) / 1e6;
}

void BM_Service_StatusFromCrowd(benchmark::State &state)
{
    const int asking = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        TPingService service;
        TProbeAnswerers answerers(CrowdLoggedOn);
        std::vector<QString> sources;
        bool loggedOn = true;
        for (int w = 0; w < CrowdLoggedOn && loggedOn; ++w) {
            sources.push_back(QStringLiteral("127.0.4.%1").arg(w % CrowdAddresses + 1));
            TLogonRecord record;
            record.SetText(TLogonRecord::fName,
                           QStringLiteral("ws-%1[127.0.0.1:%2]").arg(w).arg(answerers.Port(w)));
            record.SetText(TLogonRecord::fStamp, ClientStamp);
            record.SetText(TLogonRecord::fIP, QStringLiteral("127.0.0.1"));
            record.SetInt32(TLogonRecord::oListenerPort, answerers.Port(w));
            TServiceRequest logon(CallSig, cmdLogon);
            logon.Stream().WriteBytes(record.Bytes());
            try {
                loggedOn = SendFrom(sources.back(), service.Port, logon).Status == stLogonAccepted;
            } catch (const std::exception &) {
                loggedOn = false;
            }
        }
        if (!loggedOn) {
            state.SkipWithError("a workstation could not log on");
            break;
        }
        std::atomic<int> unanswered{0};
        std::vector<std::vector<qint64>> times(static_cast<size_t>(asking));
        state.ResumeTiming();

        QElapsedTimer total;
        total.start();
        std::vector<std::thread> threads;
        for (int w = 0; w < asking; ++w)
            threads.emplace_back([&, w] {
                std::vector<qint64> &mine = times[static_cast<size_t>(w)];
                for (int i = w; i < CrowdRequests; i += asking) {
                    QElapsedTimer t;
                    t.start();
                    bool answered = false;
                    try {
                        TServiceRequest request(CallSig, cmdStatus);
                        TServiceReply reply = SendFrom(sources[static_cast<size_t>(w)], service.Port, request);
                        TServerInfoBlock block;
                        answered = reply.Id == request.Id() && reply.Status == cmdStatus && block.ReadFrom(reply.Body);
                    } catch (const std::exception &e) {
                        NoteFailure(QStringLiteral("status: ") + QString::fromUtf8(e.what()));
                    }
                    mine.push_back(t.nsecsElapsed());
                    if (!answered) {
                        unanswered += (CrowdRequests - 1 - i) / asking + 1;
                        break;
                    }
                }
            });
        for (auto &t : threads)
            t.join();
        const double seconds = static_cast<double>(total.nsecsElapsed()) / 1e9;

        state.PauseTiming();
        std::vector<qint64> all;
        for (const auto &mine : times)
            all.insert(all.end(), mine.begin(), mine.end());
        state.counters["unanswered"] = unanswered.load();
        state.counters["p50_ms"] = PercentileMs(all, 0.50);
        state.counters["p99_ms"] = PercentileMs(all, 0.99);
        state.counters["requests_per_s"] = (CrowdRequests - unanswered.load()) / seconds;
        state.counters["late_starts"] = static_cast<double>(service.Svc->Queue().LateStarts());
        state.counters["load1"] = Load1();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Service_StatusFromCrowd)
    ->ArgName("asking")
    ->Arg(20)
    ->Arg(CrowdLoggedOn)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
