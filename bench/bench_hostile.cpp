// The service among hostile clients, over loopback.
//
// BM_Hostile_PingP99/attackers:N: a legitimate client's ping, its 99th
// percentile alone and while N hostile connections from other addresses are
// kept open (idle ones, ones that send the start of a length and stall, ones
// that announce 16 MiB), each opened again as soon as the service closes it.
// N is twice and four times the connections the service keeps open (512),
// so that most of the attacker's connections are dropped and held back
// (within the process's descriptors here: the bench raises its limit); the
// pings start once the attack has run past the time an idle connection
// has, so that the service closes some meanwhile. Each repetition is a
// round with a service of its own, and its ping alone is another service of
// the round that nobody attacks, pinged in turns with the attacked one (100
// pings each) once both are warm: a fresh service answers its first
// requests slower, and pings timed seconds apart meet the shared machine in
// other states, which made the ratio come out under 1 as often as over 3.
// Goal: within 3 times, in each round.
//
// BM_Hostile_JunkMemory: junk frames (random lengths up to the longest
// request, random bytes) sent at full rate for a minute
// ($BORVINA_BENCH_JUNK_SECONDS seconds), the process's resident memory after
// it against the memory at the start. Goal: under 10 MB more. The service
// logs into a file, as the daemon does.
#include "UBorvinaService.h"
#include "UClassLogFile.h"
#include "UClient.h"
#include "UServiceLog.h"
#include "NetTestSupport.h"
#include "USocket.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/epoll.h>
#include <random>
#include <sys/resource.h>
#include <sys/socket.h>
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
        o.BasePort = ListenTcp(0, 1).LocalPort();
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

// Ping times in milliseconds, one after another.
std::vector<double> PingTimes(uint16_t port, int count)
{
    std::vector<double> ms;
    TMyClient client(QStringLiteral("127.0.0.1"), port);
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        try {
            TServiceRequest request(CallSig, cmdPing);
            TServiceReply reply = request.Send(client);
            if (reply.Status != cmdPing || reply.Id != request.Id())
                ms.push_back(1e9);
            else
                ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        } catch (const std::exception &) {
            ms.push_back(1e9);
        }
    }
    return ms;
}

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// One round: the ping's times alone and among the hostile connections.
struct THostileRound {
    double Alone = 0;
    double Hostile = 0;
    double P50 = 0;
    double Max = 0;
    uint64_t Dropped = 0;
    uint64_t Reopened = 0;
    uint64_t TooLong = 0;
    TServerStats Stats; // at the end of the pings
};

THostileRound HostileRound(int attackers)
{
    constexpr int Pings = 2000;
    constexpr int WarmUp = 1000;
    constexpr int PingsPerTurn = 100;
    const int Hostile = attackers;
    // The same service, the same code, left alone: its pings and the
    // attacked one's are timed in turns, both warm, so that both meet the
    // machine in the same states.
    TService quiet;
    TService service;
    PingTimes(quiet.Port, WarmUp);
    PingTimes(service.Port, WarmUp);

    // The attacker keeps its connections open: whatever the service closes
    // is opened again at once.
    std::atomic<bool> stop{false};
    std::atomic<int> open{0};
    std::atomic<uint64_t> reopened{0};
    std::thread attacker([&] {
        std::vector<int> fds(Hostile, -1);
        QByteArray oversized(4 + 512, 'x');
        qToBigEndian<int32_t>(16 * 1024 * 1024, oversized.data());
        // Fifty addresses of the attacker's own hold four fifths of the
        // connections (too many for the service's slots, so it keeps
        // dropping the least useful), one more address the rest (too many
        // for one address); the legitimate client's address is none of them.
        const auto source = [&](int i) {
            static thread_local char buf[32];
            if (i < Hostile * 4 / 5)
                std::snprintf(buf, sizeof buf, "127.0.1.%d", i % 50 + 1);
            else
                std::snprintf(buf, sizeof buf, "127.0.2.1");
            return buf;
        };
        // The attacker waits for the service's closings on an event set, as
        // a server would: a wait that looks at every connection each time
        // would cost the shared processors more than the service does.
        const int events = ::epoll_create1(EPOLL_CLOEXEC);
        const auto connect = [&](int i) {
            fds[i] = ConnectFromFd(source(i), service.Port);
            if (fds[i] < 0)
                return;
            if (i % 10 == 0) // announces 16 MiB
                [[maybe_unused]] ssize_t w = ::send(fds[i], oversized.constData(), oversized.size(), MSG_NOSIGNAL);
            else if (i % 3 == 0) // the start of a length, then nothing
                [[maybe_unused]] ssize_t w = ::send(fds[i], "\0", 1, MSG_NOSIGNAL);
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLRDHUP;
            ev.data.u32 = static_cast<uint32_t>(i);
            ::epoll_ctl(events, EPOLL_CTL_ADD, fds[i], &ev);
        };
        std::vector<epoll_event> ready(256);
        while (!stop) {
            int n = 0;
            for (int i = 0; i < Hostile && !stop; ++i) {
                if (fds[i] < 0)
                    connect(i);
                n += fds[i] >= 0;
            }
            open = n;
            // Whatever the service closes is opened again.
            const int r = ::epoll_wait(events, ready.data(), static_cast<int>(ready.size()), 20);
            for (int k = 0; k < r && !stop; ++k) {
                const int i = static_cast<int>(ready[static_cast<size_t>(k)].data.u32);
                ::close(fds[i]);
                ++reopened;
                connect(i);
            }
        }
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
        ::close(events);
    });
    while (open < Hostile)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Past the first burst of connections and past the time the idle ones
    // have for their requests, and the first held ones', so that the
    // service closes some meanwhile: the attacker's steady state.
    std::this_thread::sleep_for(std::chrono::milliseconds(TServerLimits().HeaderTimeoutMs + 1000));
    const uint64_t evictedBefore = service.Svc->ServerStats().Evicted;
    std::vector<double> aloneTimes, times;
    for (int turn = 0; turn < Pings / PingsPerTurn; ++turn) {
        for (double ms : PingTimes(quiet.Port, PingsPerTurn))
            aloneTimes.push_back(ms);
        for (double ms : PingTimes(service.Port, PingsPerTurn))
            times.push_back(ms);
    }
    const double alone = Percentile(aloneTimes, 0.99);
    const double hostile = Percentile(times, 0.99);
    const TServerStats stats = service.Svc->ServerStats();
    stop = true;
    attacker.join();

    THostileRound r;
    r.Alone = alone;
    r.Hostile = hostile;
    r.P50 = Percentile(times, 0.5);
    r.Max = Percentile(times, 1.0);
    r.Dropped = stats.Evicted - evictedBefore;
    r.Reopened = reopened.load();
    r.TooLong = stats.TooLong;
    r.Stats = stats;
    return r;
}

void BM_Hostile_PingP99(benchmark::State &state)
{
    const int attackers = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const THostileRound r = HostileRound(attackers);
        const double ratio = r.Hostile / std::max(r.Alone, 1e-6);
        std::fprintf(stderr,
                     "%d attackers: ping p99 alone %.3f ms, among them %.3f ms (%.2f times; p50 %.3f, max %.3f; "
                     "%llu dropped meanwhile, %llu reconnections; open %d, held %d, timed out %llu, refused %llu)\n",
                     attackers, r.Alone, r.Hostile, ratio, r.P50, r.Max, static_cast<unsigned long long>(r.Dropped),
                     static_cast<unsigned long long>(r.Reopened), r.Stats.Open, r.Stats.Held,
                     static_cast<unsigned long long>(r.Stats.TimedOut), static_cast<unsigned long long>(r.Stats.Refused));
        state.counters["p99_alone_ms"] = r.Alone;
        state.counters["p99_hostile_ms"] = r.Hostile;
        state.counters["ratio"] = ratio;
        state.counters["hostile_reopened"] = static_cast<double>(r.Reopened);
        state.counters["evicted_while_pinging"] = static_cast<double>(r.Dropped);
        state.counters["too_long"] = static_cast<double>(r.TooLong);
        if (r.Hostile >= 1e8)
            state.SkipWithError("a ping went unanswered among the hostile connections");
        else if (ratio > 3)
            state.SkipWithError("the ping's p99 among hostile connections is more than 3 times its p99 alone");
    }
}
// Twice and four times the connections the service keeps open.
BENCHMARK(BM_Hostile_PingP99)
    ->ArgName("attackers")
    ->Arg(2 * TServerLimits().MaxConnections)
    ->Arg(4 * TServerLimits().MaxConnections)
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
        PingTimes(service.Port, 200);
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
        if (growth >= 10)
            state.SkipWithError("the process grew by 10 MB or more under junk frames");
    }
}
BENCHMARK(BM_Hostile_JunkMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
