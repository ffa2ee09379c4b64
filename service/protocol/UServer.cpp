#include "UServer.h"

#include "USocket.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <optional>

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

// Each request waits on its predecessor's own signal, so that a request
// leaving wakes only the one behind it.
struct TRequestQueue::TEntry {
    bool Done = false;
    std::condition_variable Left;
};

TRequestQueue::TTurn::~TTurn()
{
    if (FEntry)
        FQueue->Leave(FEntry);
}

TRequestQueue::TTurn TRequestQueue::Enter()
{
    auto entry = std::make_shared<TEntry>();
    std::unique_lock lock(FLock);
    std::shared_ptr<TEntry> predecessor = FEntries.empty() ? nullptr : FEntries.back();
    FEntries.push_back(entry);
    if (predecessor) {
        const auto bound = std::chrono::milliseconds(FWaitBoundMs * static_cast<int64_t>(FEntries.size()));
        if (!predecessor->Left.wait_for(lock, bound, [&] { return predecessor->Done; }))
            ++FLateStarts;
    }
    return TTurn(*this, std::move(entry));
}

void TRequestQueue::Leave(const std::shared_ptr<TEntry> &entry)
{
    {
        std::lock_guard lock(FLock);
        FEntries.remove(entry);
        entry->Done = true;
    }
    entry->Left.notify_all();
}

size_t TRequestQueue::Length() const
{
    std::lock_guard lock(FLock);
    return FEntries.size();
}

uint64_t TRequestQueue::LateStarts() const
{
    std::lock_guard lock(FLock);
    return FLateStarts;
}

void TRequestQueue::SetWaitBound(int64_t ms)
{
    std::lock_guard lock(FLock);
    FWaitBoundMs = ms;
}

// What the connection threads share with the server; it outlives the
// server object only until the last of them ends. A connection thread that
// has served its connection waits a while for the next one before it ends,
// so that a burst of clients does not pay for a new thread each.
struct TMyServer::TShared {
    TShared(TRequestQueue &queue, TDispatcher dispatcher) : Queue(queue), Dispatcher(std::move(dispatcher)) {}

    TRequestQueue &Queue;
    TDispatcher Dispatcher;
    std::atomic<int> TimeoutMs{5000};
    std::atomic<bool> AnswerEmpty{true};
    std::atomic<bool> LeaveBeforeReply{false};
    std::function<void(const QString &)> ErrorSink;
    std::mutex Lock;
    std::condition_variable Changed;
    std::deque<TSocket> Pending;  // accepted, not yet taken by a thread
    int Threads = 0;              // connection threads alive
    int Idle = 0;                 // of them, waiting for a connection
    bool Stopping = false;

    void Error(const QString &text)
    {
        if (ErrorSink)
            ErrorSink(text);
    }
    int Busy() const { return Threads - Idle; }
};

namespace {

constexpr auto IdleThreadLife = std::chrono::seconds(10);

// One connection: read the request, take the turn, handle, write the reply.
void RecvSend(TMyServer::TShared &shared, TSocket socket)
{
    const QString peer = socket.PeerAddress();
    try {
        const int timeout = shared.TimeoutMs;
        // A client that drops or stalls before its request is complete never
        // joins the queue.
        TMemoryStream stream(ReadFrame(socket, timeout));
        std::optional<TRequestQueue::TTurn> turn(shared.Queue.Enter());
        if (shared.Dispatcher) {
            try {
                shared.Dispatcher(stream, socket.LocalAddress(), peer);
            } catch (const std::exception &e) {
                shared.Error(QStringLiteral("Request from %1 failed: %2").arg(peer, QString::fromUtf8(e.what())));
                stream.Clear();
            }
        }
        if (shared.LeaveBeforeReply)
            turn.reset();
        if (stream.Size() > 0 || shared.AnswerEmpty)
            WriteFrame(socket, stream.Bytes(), timeout);
    } catch (const std::exception &e) {
        shared.Error(QStringLiteral("Connection from %1: %2").arg(peer, QString::fromUtf8(e.what())));
    }
}

void ConnectionThread(std::shared_ptr<TMyServer::TShared> shared)
{
    for (;;) {
        TSocket socket;
        {
            std::unique_lock lock(shared->Lock);
            ++shared->Idle;
            shared->Changed.wait_for(lock, IdleThreadLife,
                                     [&] { return !shared->Pending.empty() || shared->Stopping; });
            --shared->Idle;
            if (shared->Pending.empty()) {
                --shared->Threads;
                shared->Changed.notify_all();
                return;
            }
            socket = std::move(shared->Pending.front());
            shared->Pending.pop_front();
        }
        RecvSend(*shared, std::move(socket));
        shared->Changed.notify_all();
    }
}

} // namespace

TMyServer::TMyServer(const QString &address, uint16_t port, TRequestQueue &queue, TDispatcher dispatcher)
    : FAddress(address), FPort(port), FShared(std::make_shared<TShared>(queue, std::move(dispatcher)))
{
}

TMyServer::~TMyServer() { Stop(); }

void TMyServer::SetTimeout(int ms) { FShared->TimeoutMs = ms; }

void TMyServer::SetAnswerEmpty(bool on) { FShared->AnswerEmpty = on; }

void TMyServer::SetLeaveBeforeReply(bool on) { FShared->LeaveBeforeReply = on; }

void TMyServer::SetErrorSink(std::function<void(const QString &)> sink) { FShared->ErrorSink = std::move(sink); }

bool TMyServer::Start()
{
    if (FListening)
        return true;
    try {
        FListener = ListenTcp(FPort, ListenQueue);
        FWakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (FWakeFd < 0) {
            FListener.Close();
            throw ENetError(QStringLiteral("eventfd failed"));
        }
        FAcceptThread = std::thread([this] { AcceptLoop(); });
        FListening = true;
        FLastError.clear();
    } catch (const std::exception &e) {
        FLastError = QString::fromUtf8(e.what());
        FListening = false;
    }
    return FListening;
}

void TMyServer::AcceptLoop()
{
    for (;;) {
        {
            // At the limit, let further connections wait in the listen queue.
            std::unique_lock lock(FShared->Lock);
            FShared->Changed.wait_for(lock, std::chrono::milliseconds(100),
                                      [&] { return FShared->Busy() < MaxConnections; });
            if (FShared->Busy() >= MaxConnections) {
                pollfd wake{FWakeFd, POLLIN, 0};
                if (::poll(&wake, 1, 0) > 0)
                    return;
                continue;
            }
        }
        pollfd fds[2] = {{FListener.Fd(), POLLIN, 0}, {FWakeFd, POLLIN, 0}};
        const int r = ::poll(fds, 2, -1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || (fds[1].revents & POLLIN))
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        TSocket s = AcceptTcp(FListener);
        if (!s.Valid())
            continue;
        std::lock_guard lock(FShared->Lock);
        FShared->Pending.push_back(std::move(s));
        if (FShared->Idle < static_cast<int>(FShared->Pending.size())) {
            ++FShared->Threads;
            std::thread(ConnectionThread, FShared).detach();
        }
        FShared->Changed.notify_all();
    }
}

void TMyServer::Stop()
{
    if (FAcceptThread.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(FWakeFd, &one, sizeof(one));
        FAcceptThread.join();
    }
    if (FWakeFd >= 0) {
        ::close(FWakeFd);
        FWakeFd = -1;
    }
    FListener.Close();
    FListening = false;
    // The connections accepted so far are still served; then the threads end.
    std::unique_lock lock(FShared->Lock);
    FShared->Stopping = true;
    FShared->Changed.notify_all();
    FShared->Changed.wait(lock, [&] { return FShared->Threads == 0; });
    FShared->Stopping = false;
}
