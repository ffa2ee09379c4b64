#include "UServer.h"

#include "USocket.h"

#include <atomic>
#include <chrono>

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

struct TRequestQueue::TEntry {
    bool Done = false;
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
        if (!FLeft.wait_for(lock, bound, [&] { return predecessor->Done; }))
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
    FLeft.notify_all();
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
// server object only until the last of them ends.
struct TMyServer::TShared {
    TShared(TRequestQueue &queue, TDispatcher dispatcher) : Queue(queue), Dispatcher(std::move(dispatcher)) {}

    TRequestQueue &Queue;
    TDispatcher Dispatcher;
    std::atomic<int> TimeoutMs{5000};
    std::function<void(const QString &)> ErrorSink;
    std::mutex Lock;
    std::condition_variable Changed;
    int Active = 0;

    void Error(const QString &text)
    {
        if (ErrorSink)
            ErrorSink(text);
    }
};

namespace {

// One connection: read the request, take the turn, handle, write the reply.
void RecvSend(std::shared_ptr<TMyServer::TShared> shared, TSocket socket)
{
    const QString peer = socket.PeerAddress();
    try {
        const int timeout = shared->TimeoutMs;
        // A client that drops or stalls before its request is complete never
        // joins the queue.
        TMemoryStream stream(ReadFrame(socket, timeout));
        TRequestQueue::TTurn turn = shared->Queue.Enter();
        if (shared->Dispatcher) {
            try {
                shared->Dispatcher(stream, socket.LocalAddress(), peer);
            } catch (const std::exception &e) {
                shared->Error(QStringLiteral("Request from %1 failed: %2").arg(peer, QString::fromUtf8(e.what())));
                stream.Clear();
            }
        }
        WriteFrame(socket, stream.Bytes(), timeout);
    } catch (const std::exception &e) {
        shared->Error(QStringLiteral("Connection from %1: %2").arg(peer, QString::fromUtf8(e.what())));
    }
    socket.Close();
    {
        std::lock_guard lock(shared->Lock);
        --shared->Active;
    }
    shared->Changed.notify_all();
}

} // namespace

TMyServer::TMyServer(const QString &address, uint16_t port, TRequestQueue &queue, TDispatcher dispatcher)
    : FAddress(address), FPort(port), FShared(std::make_shared<TShared>(queue, std::move(dispatcher)))
{
}

TMyServer::~TMyServer() { Stop(); }

void TMyServer::SetTimeout(int ms) { FShared->TimeoutMs = ms; }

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
                                      [&] { return FShared->Active < MaxConnections; });
            if (FShared->Active >= MaxConnections) {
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
        {
            std::lock_guard lock(FShared->Lock);
            ++FShared->Active;
        }
        std::thread(RecvSend, FShared, std::move(s)).detach();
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
    std::unique_lock lock(FShared->Lock);
    FShared->Changed.wait(lock, [&] { return FShared->Active == 0; });
}
