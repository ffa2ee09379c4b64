// The service among hostile clients, over loopback.
//
// BM_Hostile_PingP99: a legitimate client's ping, its 99th percentile alone
// and while 1 000 hostile connections are kept open (idle ones, ones that
// send the start of a length and stall, ones that announce 16 MiB), each
// opened again as soon as the service drops it. Goal: within 3 times.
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
#include "USocket.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void RaiseDescriptorLimit()
{
    rlimit rl = {};
    if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &rl);
    }
}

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
int ConnectFrom(const char *source, uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof(from)) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof(to)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct TService {
    QTemporaryDir Dir;
    std::unique_ptr<TBorvinaServerServiceUA> Svc;
    uint16_t Port = 0;

    TService()
    {
        RaiseDescriptorLimit();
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

void BM_Hostile_PingP99(benchmark::State &state)
{
    constexpr int Pings = 2000;
    constexpr int Hostile = 1000;
    for (auto _ : state) {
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
            const auto source = [](int i) {
                static thread_local char buf[32];
                if (i % 2 == 0)
                    std::snprintf(buf, sizeof buf, "127.0.0.1");
                else
                    std::snprintf(buf, sizeof buf, "127.0.1.%d", i % 50 + 1);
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
                    fds[i] = ConnectFrom(source(i), service.Port);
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
        const double hostile = Percentile(PingTimes(service.Port, Pings), 0.99);
        const TServerStats stats = service.Svc->ServerStats();
        stop = true;
        attacker.join();

        state.counters["p99_alone_ms"] = alone;
        state.counters["p99_hostile_ms"] = hostile;
        state.counters["ratio"] = hostile / std::max(alone, 1e-6);
        state.counters["hostile_reopened"] = static_cast<double>(reopened.load());
        state.counters["evicted"] = static_cast<double>(stats.Evicted);
        state.counters["too_long"] = static_cast<double>(stats.TooLong);
        std::fprintf(stderr, "ping p99 alone %.3f ms, among hostile connections %.3f ms (%.2f times)\n", alone, hostile,
                     hostile / std::max(alone, 1e-6));
        if (hostile >= 1e8)
            state.SkipWithError("a ping went unanswered among the hostile connections");
        else if (hostile > 3 * alone)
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
                    const int fd = ConnectFrom(from, service.Port);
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
