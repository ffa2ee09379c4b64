// The service among hostile clients, over loopback.
//
// BM_Hostile_PingP99: a legitimate client's ping, its 99th percentile alone
// and while 1 000 hostile connections from other addresses are kept open
// (idle ones, ones that send the start of a length and stall, ones that
// announce 16 MiB), each opened again as soon as the service drops it.
// Five rounds, each with a service of its own; the ratio is the median of
// the rounds' ratios. Goal: within 3 times.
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
#include <poll.h>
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

// One round: the ping's times alone, then among the hostile connections.
struct THostileRound {
    double Alone = 0;
    double Hostile = 0;
    double P50 = 0;
    double Max = 0;
    uint64_t Dropped = 0;
    uint64_t Reopened = 0;
    uint64_t TooLong = 0;
};

THostileRound HostileRound()
{
    constexpr int Pings = 2000;
    constexpr int Hostile = 1000;
    TService service;
    const double alone = Percentile(PingTimes(service.Port, Pings), 0.99);

    // The attacker keeps its thousand connections open: whatever the
    // service drops is opened again at once.
    std::atomic<bool> stop{false};
    std::atomic<int> open{0};
    std::atomic<uint64_t> reopened{0};
    std::thread attacker([&] {
        std::vector<int> fds(Hostile, -1);
        QByteArray oversized(4 + 512, 'x');
        qToBigEndian<int32_t>(16 * 1024 * 1024, oversized.data());
        // Fifty addresses of the attacker's own hold 800 connections
        // (too many for the service's slots, so it keeps dropping the
        // least useful), one more address 200 (too many for one
        // address); the legitimate client's address is none of them.
        const auto source = [](int i) {
            static thread_local char buf[32];
            if (i < 800)
                std::snprintf(buf, sizeof buf, "127.0.1.%d", i % 50 + 1);
            else
                std::snprintf(buf, sizeof buf, "127.0.2.1");
            return buf;
        };
        std::vector<pollfd> watch(Hostile);
        while (!stop) {
            int n = 0;
            for (int i = 0; i < Hostile && !stop; ++i) {
                if (fds[i] >= 0 && !(watch[i].revents & (POLLIN | POLLHUP | POLLERR | POLLRDHUP))) {
                    ++n;
                    continue;
                }
                if (fds[i] >= 0) {
                    ::close(fds[i]);
                    ++reopened;
                }
                fds[i] = ConnectFromFd(source(i), service.Port);
                if (fds[i] < 0)
                    continue;
                ++n;
                if (i % 10 == 0) // announces 16 MiB
                    [[maybe_unused]] ssize_t w = ::send(fds[i], oversized.constData(), oversized.size(), MSG_NOSIGNAL);
                else if (i % 3 == 0) // the start of a length, then nothing
                    [[maybe_unused]] ssize_t w = ::send(fds[i], "\0", 1, MSG_NOSIGNAL);
            }
            open = n;
            // Wait until the service drops some.
            for (int i = 0; i < Hostile; ++i)
                watch[i] = {fds[i], POLLIN | POLLRDHUP, 0};
            ::poll(watch.data(), watch.size(), 20);
        }
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    });
    while (open < Hostile)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Past the first burst of connections: the attacker's steady state.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const uint64_t evictedBefore = service.Svc->ServerStats().Evicted;
    const std::vector<double> times = PingTimes(service.Port, Pings);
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
    return r;
}

// The ratio is the median of the rounds': one round's tail depends on
// whether the attacker's reconnections happen to fall in its 300 ms of pings
// (1 to 11 times alone, run after run, on the same code).
void BM_Hostile_PingP99(benchmark::State &state)
{
    constexpr int Rounds = 5;
    for (auto _ : state) {
        std::vector<double> alone, hostile, ratios;
        uint64_t dropped = 0, reopened = 0, tooLong = 0;
        bool unanswered = false;
        for (int i = 0; i < Rounds; ++i) {
            const THostileRound r = HostileRound();
            alone.push_back(r.Alone);
            hostile.push_back(r.Hostile);
            ratios.push_back(r.Hostile / std::max(r.Alone, 1e-6));
            dropped += r.Dropped;
            reopened += r.Reopened;
            tooLong += r.TooLong;
            unanswered = unanswered || r.Hostile >= 1e8;
            std::fprintf(stderr,
                         "ping p99 alone %.3f ms, among hostile connections %.3f ms (%.2f times; p50 %.3f, max %.3f; "
                         "%llu dropped meanwhile)\n",
                         r.Alone, r.Hostile, ratios.back(), r.P50, r.Max, static_cast<unsigned long long>(r.Dropped));
        }
        const double ratio = Percentile(ratios, 0.5);
        state.counters["p99_alone_ms"] = Percentile(alone, 0.5);
        state.counters["p99_hostile_ms"] = Percentile(hostile, 0.5);
        state.counters["ratio"] = ratio;
        state.counters["hostile_reopened"] = static_cast<double>(reopened);
        state.counters["evicted_while_pinging"] = static_cast<double>(dropped);
        state.counters["too_long"] = static_cast<double>(tooLong);
        if (unanswered)
            state.SkipWithError("a ping went unanswered among the hostile connections");
        else if (ratio > 3)
            state.SkipWithError("the ping's p99 among hostile connections is more than 3 times its p99 alone");
    }
}
BENCHMARK(BM_Hostile_PingP99)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
