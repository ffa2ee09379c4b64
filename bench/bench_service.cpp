// Load on the service over loopback: 50 clients at once send 2 000 status
// requests in all. Reports requests per second and the slowest reply; every
// request must be answered (matching id, status 109) and the request queue
// must never have let one request overtake another (late starts 0).
#include "UBorvinaService.h"
#include "UClient.h"
#include "UServerInfoBlock.h"
#include "USocket.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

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
        o.BasePort = ListenTcp(0, 1).LocalPort();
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

} // namespace
