// Load on the service over loopback: 50 clients at once send 2 000 status
// requests in all. Reports requests per second and the slowest reply; every
// request must be answered (matching id, status 109) and the request queue
// must never have let one request overtake another (late starts 0).
#include "NetTestSupport.h"
#include "SilentWorkstations.h"
#include "UBorvinaService.h"
#include "UClient.h"
#include "ULogonRecord.h"
#include "UServerInfoBlock.h"
#include "USocket.h"
#include "Util.h"
#include "UtilSaveStream.h"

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
#include <list>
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

int ProcessThreads() { return ThreadsOf(::getpid()); }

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
// N of them ask for the status at once and over and over, each request a
// connection of its own, 2 000 requests in a turn (three turns, below).
// Every status request probes the 200 listed workstations with its turn
// given up (a request that comes while a round of probes is under way
// takes that round's results) and takes its turn again to build its
// reply. Beside it, in the same run and with the
// same askers and listeners, the plainest server of the same work (TPlain-
// StatusServer): one thread that takes the connections, reads each request
// whole, probes the same listeners, all at once by one deadline, and
// answers every request read before the round ended with the same block
// (the service's own, read from it before), sealed with the request's id,
// in the order the requests came; as the service, it probes once for all
// the requests that come while a round is under way. The two take turns,
// three times (CrowdRounds), the one that goes first changing with each
// turn and each repetition. Counters: unanswered (requests without their
// reply within 10 s; a workstation stops at its first), p50_ms and p99_ms
// of a status request (all three turns'), requests_per_s (the median
// turn's), late_starts; plain_p99_ms and plain_per_s of the plain server,
// and ratio (the median of the turns' plain_per_s / requests_per_s).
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
//
// And against the plain server, in each repetition: its rate within 1.5
// times the service's with 20 asking, and within 3 times with 200. Both
// wait for the same listeners, which answer one probe at a time, so
// workstations slow to answer slow both alike (answering 1 ms late: 76
// against 76 requests/s with 20 asking, 453 against 512 with 200), and
// the ratio is the price of the service's own path: the request server,
// the turns, the dispatch, the round of probes shared by the requests, the
// block built for each. With 20 asking that path may cost what the plain
// one does and half as much again, as a ping's may (BM_Service_PingVsEcho).
// With 200 each request that waited for a round keeps a thread of its own
// (the service's threads wait for what is slow outside, so that the
// requests behind run meanwhile), and when the round ends the 200 threads
// take their turns again one after another, where the plain server writes
// the 200 answers from its one thread: about twice the plain path, hence
// 3. Measured (8 processors shared with other builds, Release), single
// turns at load 21: 0.85-1.51 with 20 asking, 1.86-2.59 with 200; the
// medians of three turns at load 33-52: 0.80-1.24 and 0.81-1.48; on two
// processors kept busy (load 35-40 besides): 1.26-1.37 and 1.67-2.13. A
// request that probed for itself, the rounds not shared, gave 16 and 33
// (the rows before the plain server held with 20 asking).
//
// BM_Service_StatusFromSilentCrowd: 200 workstations logged on that have
// dropped off the network without a logoff: their listeners take the
// probe's connection and never answer (TSilentWorkstations). 200 clients,
// each from an address of its own, ask for the status at once and over and
// over, each until the service has forgotten them all (after
// TWorkstations::MaxFailedProbes rounds without an answer; rounds of the
// 128 probes at once, MaxParallelProbes). Every round lasts the probe's
// whole time (probe_ms, 3 s). Counters: over_timeout (requests answered
// after the client's own time-out of 5 s, TMyClient::DefaultTimeoutMs, or
// not at all), p50_ms, p99_ms, requests, rounds, probe_ms.
//
// Goals: none over the time-out; and the p99 less the p99 of the same 200
// askers with answering workstations (BM_Service_StatusFromCrowd/asking:200)
// within 1.25 probe times, in each repetition: a request waits for one
// round at most, the one under way when it came or the one it began, so
// the silent workstations cost a request at most the probe's time more
// than answering ones; a request that waited through a round begun after
// it (as the service did before, when a newcomer could start a round ahead
// of the requests that waited for the last one) costs two or more.
// Measured (as above): p99 3.16-3.54 s against 0.22-0.64 s, 0.94-0.99
// probe times, none over the time-out; on two busy processors 3.11-3.17 s
// against 0.32-0.43 s, 0.91-0.95.
// The service as it was before: 393 of 614 requests over the time-out,
// p99 9.1 s (2.9 probe times).

constexpr int CrowdLoggedOn = 200;
constexpr int CrowdRequests = 2000;
constexpr int CrowdRounds = 3;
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
    int Count() const { return static_cast<int>(FListeners.size()); }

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

// The plainest server of the status work: one thread, one poll over the
// listening socket, the connections being read and the probes of the
// round under way. A request read whole waits for the round under way, or
// begins one; when the round has ended (every listener answered, refused
// or failed, or the deadline passed) every request read so far gets the
// block, in the order the connections came.
class TPlainStatusServer {
public:
    TPlainStatusServer(std::vector<uint16_t> listeners, QByteArray block, int probeMs)
        : FListenerPorts(std::move(listeners)), FBlock(std::move(block)), FProbeMs(probeMs)
    {
        FListener = ListenTcp(0, TMyServer::ListenQueue);
        FStop = ::eventfd(0, EFD_CLOEXEC);
        FThread = std::thread([this] { Serve(); });
    }
    ~TPlainStatusServer()
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(FStop, &one, sizeof one);
        FThread.join();
        ::close(FStop);
    }
    uint16_t Port() const { return FListener.LocalPort(); }

private:
    struct TConnection {
        TSocket Socket;
        QByteArray In; // the length, then the request
        qsizetype Wanted = 4;
        bool Whole = false;
    };
    struct TProbe {
        TSocket Socket;
        QString Id;
        QByteArray Out;
        qsizetype Sent = 0;
        QByteArray In;
        qsizetype Wanted = 4;
        bool Connected = false;
        bool Done = false;
    };

    // Reads what has come; false when the connection failed or closed.
    static bool ReadOn(TSocket &s, QByteArray &in, qsizetype &wanted, int32_t most)
    {
        for (;;) {
            const qsizetype have = in.size();
            in.resize(wanted);
            const ssize_t n = ::recv(s.Fd(), in.data() + have, static_cast<size_t>(wanted - have), 0);
            if (n <= 0) {
                in.resize(have);
                return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
            }
            in.resize(have + n);
            if (in.size() < wanted)
                continue;
            if (wanted > 4)
                return true;
            const int32_t length = qFromBigEndian<int32_t>(in.constData());
            if (length <= 0 || length > most)
                return false;
            wanted = 4 + length;
        }
    }

    void BeginRound()
    {
        FProbes.clear();
        for (const uint16_t port : FListenerPorts) {
            TProbe p;
            p.Socket = TSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(port);
            if (::connect(p.Socket.Fd(), reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0
                && errno != EINPROGRESS)
                p.Done = true;
            p.Id = GetNewId();
            TMemoryStream probe;
            BuildProbe(probe, p.Id);
            p.Out = FrameBytes(probe.Bytes());
            FProbes.push_back(std::move(p));
        }
        FRoundEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(FProbeMs);
        FRound = true;
    }

    void ProbeOn(TProbe &p, short revents)
    {
        if (!p.Connected) {
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(p.Socket.Fd(), SOL_SOCKET, SO_ERROR, &err, &len);
            if (err != 0 || (revents & (POLLERR | POLLHUP))) {
                p.Done = true;
                return;
            }
            p.Connected = true;
        }
        if (p.Sent < p.Out.size()) {
            const ssize_t n = ::send(p.Socket.Fd(), p.Out.constData() + p.Sent, static_cast<size_t>(p.Out.size() - p.Sent),
                                     MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                p.Done = true;
            if (n > 0)
                p.Sent += n;
            return;
        }
        if (!ReadOn(p.Socket, p.In, p.Wanted, 1024)) {
            p.Done = true;
            return;
        }
        if (p.Wanted > 4 && p.In.size() == p.Wanted) {
            TMemoryStream answer(p.In.mid(4));
            IsProbeAnswer(answer, p.Id);
            p.Done = true;
        }
    }

    // Every request read whole gets the block, in the order they came.
    void EndRound()
    {
        for (auto it = FConnections.begin(); it != FConnections.end();) {
            if (!it->Whole) {
                ++it;
                continue;
            }
            try {
                TMemoryStream request(it->In.mid(4));
                OpenRequest(request);
                const uint16_t sig = request.ReadValue<uint16_t>();
                request.ReadByte();
                const QString id = StrFromStream(request);
                TMemoryStream reply;
                WriteMessageHeader(reply, sig, cmdStatus, id);
                reply.WriteBytes(FBlock);
                SealReply(reply, id);
                WriteFrame(it->Socket, reply.Bytes(), CrowdReplyBoundMs);
            } catch (const std::exception &) {
                // Its client has gone: the next.
            }
            it = FConnections.erase(it);
        }
        FProbes.clear();
        FRound = false;
    }

    void Serve()
    {
        std::vector<pollfd> fds;
        for (;;) {
            fds.clear();
            fds.push_back({FStop, POLLIN, 0});
            fds.push_back({FListener.Fd(), POLLIN, 0});
            for (const TConnection &c : FConnections)
                fds.push_back({c.Socket.Fd(), static_cast<short>(c.Whole ? 0 : POLLIN), 0});
            for (const TProbe &p : FProbes)
                fds.push_back({p.Socket.Fd(),
                               static_cast<short>(p.Done ? 0 : p.Connected && p.Sent == p.Out.size() ? POLLIN : POLLOUT),
                               0});
            int timeout = -1;
            if (FRound)
                timeout = static_cast<int>(std::max<int64_t>(
                    0, std::chrono::duration_cast<std::chrono::milliseconds>(FRoundEnd - std::chrono::steady_clock::now())
                               .count()));
            if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
                return;
            if (fds[0].revents)
                return;
            size_t at = 2;
            for (auto it = FConnections.begin(); it != FConnections.end(); ++at) {
                const short revents = fds[at].revents;
                if (!it->Whole && revents) {
                    if (!ReadOn(it->Socket, it->In, it->Wanted, MaxRequestFrameSize)) {
                        it = FConnections.erase(it);
                        continue;
                    }
                    it->Whole = it->Wanted > 4 && it->In.size() == it->Wanted;
                    if (it->Whole && !FRound)
                        BeginRound();
                }
                ++it;
            }
            for (size_t i = 0; i < FProbes.size() && at + i < fds.size(); ++i)
                if (!FProbes[i].Done && fds[at + i].revents)
                    ProbeOn(FProbes[i], fds[at + i].revents);
            if (fds[1].revents)
                for (;;) {
                    TSocket c = AcceptTcp(FListener);
                    if (!c.Valid())
                        break;
                    FConnections.emplace_back();
                    FConnections.back().Socket = std::move(c);
                }
            if (FRound
                && (std::all_of(FProbes.begin(), FProbes.end(), [](const TProbe &p) { return p.Done; })
                    || std::chrono::steady_clock::now() >= FRoundEnd))
                EndRound();
        }
    }

    std::vector<uint16_t> FListenerPorts;
    QByteArray FBlock;
    int FProbeMs;
    TSocket FListener;
    int FStop = -1;
    std::list<TConnection> FConnections;
    std::vector<TProbe> FProbes;
    bool FRound = false;
    std::chrono::steady_clock::time_point FRoundEnd;
    std::thread FThread;
};

// One request from the source address; the reply opened with its id.
TServiceReply SendFrom(const QString &source, uint16_t port, TServiceRequest &request, int boundMs = CrowdReplyBoundMs)
{
    TMemoryStream sealed(request.Stream().Bytes());
    SealRequest(sealed);
    TSocket socket = ConnectFrom(source, port);
    WriteFrame(socket, sealed.Bytes(), boundMs);
    TMemoryStream reply(ReadFrame(socket, boundMs));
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

// Logs the workstations on from the crowd's addresses, each with the
// listener at its port; false when one was refused.
bool LogOnCrowd(uint16_t port, const std::vector<uint16_t> &listeners)
{
    for (size_t w = 0; w < listeners.size(); ++w) {
        TLogonRecord record;
        record.SetText(TLogonRecord::fName, QStringLiteral("ws-%1[127.0.0.1:%2]").arg(w).arg(listeners[w]));
        record.SetText(TLogonRecord::fStamp, ClientStamp);
        record.SetText(TLogonRecord::fIP, QStringLiteral("127.0.0.1"));
        record.SetInt32(TLogonRecord::oListenerPort, listeners[w]);
        TServiceRequest logon(CallSig, cmdLogon);
        logon.Stream().WriteBytes(record.Bytes());
        try {
            if (SendFrom(QStringLiteral("127.0.4.%1").arg(w % CrowdAddresses + 1), port, logon).Status
                != stLogonAccepted)
                return false;
        } catch (const std::exception &) {
            return false;
        }
    }
    return true;
}

// What a crowd of askers met.
struct TCrowdRun {
    int Requests = 0;
    int Unanswered = 0;  // never answered (a client stops at its first)
    int OverTimeout = 0; // answered after the client's own time-out, or never
    std::vector<qint64> Ns;
    double Seconds = 0;

    double PerSecond() const { return Seconds > 0 ? (Requests - Unanswered) / Seconds : 0; }
};

// `asking` clients, each from an address of its own, ask for the status at
// once and over and over: `requests` in all, or each until the block lists
// none (`untilNone`, at most `requests` each).
TCrowdRun AskCrowd(uint16_t port, int asking, int requests, bool untilNone = false)
{
    TCrowdRun run;
    std::vector<std::vector<qint64>> times(static_cast<size_t>(asking));
    std::atomic<int> sent{0}, unanswered{0}, over{0};
    QElapsedTimer total;
    total.start();
    std::vector<std::thread> threads;
    for (int w = 0; w < asking; ++w)
        threads.emplace_back([&, w] {
            std::vector<qint64> &mine = times[static_cast<size_t>(w)];
            const QString from = QStringLiteral("127.0.%1.%2").arg(5 + w / 250).arg(w % 250 + 1);
            const int mineToAsk = untilNone ? requests : (requests - w + asking - 1) / asking;
            for (int i = 0; i < mineToAsk; ++i) {
                QElapsedTimer t;
                t.start();
                bool answered = false;
                TServerInfoBlock block;
                try {
                    TServiceRequest request(CallSig, cmdStatus);
                    TServiceReply reply = SendFrom(from, port, request);
                    answered = reply.Id == request.Id() && reply.Status == cmdStatus && block.ReadFrom(reply.Body);
                } catch (const std::exception &e) {
                    NoteFailure(QStringLiteral("status: ") + QString::fromUtf8(e.what()));
                }
                ++sent;
                mine.push_back(t.nsecsElapsed());
                if (!answered || t.elapsed() > TMyClient::DefaultTimeoutMs)
                    ++over;
                if (!answered) {
                    unanswered += untilNone ? 1 : mineToAsk - i;
                    break;
                }
                if (untilNone && block.ConnectedCount == 0)
                    break;
            }
        });
    for (auto &t : threads)
        t.join();
    run.Seconds = static_cast<double>(total.nsecsElapsed()) / 1e9;
    run.Requests = untilNone ? sent.load() : requests;
    run.Unanswered = unanswered;
    run.OverTimeout = over;
    for (const auto &mine : times)
        run.Ns.insert(run.Ns.end(), mine.begin(), mine.end());
    return run;
}

void BM_Service_StatusFromCrowd(benchmark::State &state)
{
    const int asking = static_cast<int>(state.range(0));
    static int repetition = 0;
    const bool plainFirst = repetition++ % 2 == 1;
    for (auto _ : state) {
        state.PauseTiming();
        TPingService service;
        TProbeAnswerers answerers(CrowdLoggedOn);
        std::vector<uint16_t> listeners;
        for (int w = 0; w < answerers.Count(); ++w)
            listeners.push_back(answerers.Port(w));
        if (!LogOnCrowd(service.Port, listeners)) {
            state.SkipWithError("a workstation could not log on");
            break;
        }
        // The service's own block, for the plain server to write.
        QByteArray block;
        try {
            TServiceRequest status(CallSig, cmdStatus);
            TServiceReply reply = SendFrom(QStringLiteral("127.0.0.1"), service.Port, status);
            block = reply.Body.Bytes().mid(static_cast<qsizetype>(reply.Body.Position()));
        } catch (const std::exception &e) {
            NoteFailure(QString::fromUtf8(e.what()));
        }
        if (block.isEmpty()) {
            state.SkipWithError("no status block");
            break;
        }
        TPlainStatusServer plain(listeners, block, TServiceOptions().ProbeTimeoutMs);
        state.ResumeTiming();

        std::vector<qint64> ours, theirs;
        std::vector<double> ourRates, theirRates, ratios;
        int unanswered = 0, plainUnanswered = 0;
        for (int round = 0; round < CrowdRounds; ++round) {
            TCrowdRun run[2]; // the service's, the plain server's
            for (int k = 0; k < 2; ++k) {
                const bool svc = (k == 0) != ((round % 2 == 1) != plainFirst);
                run[svc ? 0 : 1] = AskCrowd(svc ? service.Port : plain.Port(), asking, CrowdRequests);
            }
            ours.insert(ours.end(), run[0].Ns.begin(), run[0].Ns.end());
            theirs.insert(theirs.end(), run[1].Ns.begin(), run[1].Ns.end());
            unanswered += run[0].Unanswered;
            plainUnanswered += run[1].Unanswered;
            ourRates.push_back(run[0].PerSecond());
            theirRates.push_back(run[1].PerSecond());
            ratios.push_back(run[1].PerSecond() / std::max(run[0].PerSecond(), 1e-9));
        }

        state.PauseTiming();
        state.counters["unanswered"] = unanswered;
        state.counters["p50_ms"] = PercentileMs(ours, 0.50);
        state.counters["p99_ms"] = PercentileMs(ours, 0.99);
        state.counters["requests_per_s"] = MedianOf(ourRates);
        state.counters["late_starts"] = static_cast<double>(service.Svc->Queue().LateStarts());
        state.counters["plain_unanswered"] = plainUnanswered;
        state.counters["plain_p99_ms"] = PercentileMs(theirs, 0.99);
        state.counters["plain_per_s"] = MedianOf(theirRates);
        state.counters["ratio"] = MedianOf(ratios);
        state.counters["load1"] = Load1();
        if (plainUnanswered != 0)
            state.SkipWithError("the plain server left requests unanswered");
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

void BM_Service_StatusFromSilentCrowd(benchmark::State &state)
{
    constexpr int MostAsks = 50;
    for (auto _ : state) {
        state.PauseTiming();
        TPingService service;
        TSilentWorkstations silent(CrowdLoggedOn);
        std::vector<uint16_t> listeners;
        for (int w = 0; w < silent.Count(); ++w)
            listeners.push_back(silent.Port(w));
        if (!LogOnCrowd(service.Port, listeners)) {
            state.SkipWithError("a workstation could not log on");
            break;
        }
        state.ResumeTiming();

        const TCrowdRun run = AskCrowd(service.Port, CrowdLoggedOn, MostAsks, true);

        state.PauseTiming();
        state.counters["over_timeout"] = run.OverTimeout;
        state.counters["unanswered"] = run.Unanswered;
        state.counters["p50_ms"] = PercentileMs(run.Ns, 0.50);
        state.counters["p99_ms"] = PercentileMs(run.Ns, 0.99);
        state.counters["requests"] = run.Requests;
        state.counters["rounds"] = silent.RoundsEnded();
        state.counters["probe_ms"] = TServiceOptions().ProbeTimeoutMs;
        state.counters["load1"] = Load1();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Service_StatusFromSilentCrowd)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
