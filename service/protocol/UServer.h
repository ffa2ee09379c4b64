#pragma once
// The server end of the protocol: `TMyServer` listens on one port and serves
// each connection on a thread of its own (one request per connection), and
// every request of every port that shares a `TRequestQueue` is handled in
// arrival order, one at a time.

#include "Streams.h"
#include "USocket.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// First-in-first-out turns: a request joins when its message has been read
// and runs once every earlier request has left, or after the wait bound
// times the queue's length has passed (then it runs beside the late one).
// A turn is left when its object is destroyed, on every path.
class TRequestQueue {
public:
    static constexpr int64_t DefaultWaitBoundMs = 3600000;

    explicit TRequestQueue(int64_t waitBoundMs = DefaultWaitBoundMs) : FWaitBoundMs(waitBoundMs) {}
    TRequestQueue(const TRequestQueue &) = delete;
    TRequestQueue &operator=(const TRequestQueue &) = delete;

    struct TEntry;
    class TTurn {
    public:
        TTurn(TRequestQueue &queue, std::shared_ptr<TEntry> entry) : FQueue(&queue), FEntry(std::move(entry)) {}
        TTurn(TTurn &&other) noexcept : FQueue(other.FQueue), FEntry(std::move(other.FEntry)) {}
        TTurn(const TTurn &) = delete;
        TTurn &operator=(const TTurn &) = delete;
        TTurn &operator=(TTurn &&) = delete;
        ~TTurn();

    private:
        TRequestQueue *FQueue;
        std::shared_ptr<TEntry> FEntry;
    };

    // Joins the queue and waits for the turn.
    TTurn Enter();

    size_t Length() const;
    // How many turns began before their predecessor had left (the wait
    // bound ran out): 0 while the order held.
    uint64_t LateStarts() const;
    void SetWaitBound(int64_t ms);

private:
    void Leave(const std::shared_ptr<TEntry> &entry);

    mutable std::mutex FLock;
    std::list<std::shared_ptr<TEntry>> FEntries;
    int64_t FWaitBoundMs;
    uint64_t FLateStarts = 0;
};

// Handles one request: `stream` holds the request as it came and is replaced
// by the reply (left empty: an empty reply). `localIP` is the server address
// that the client reached, `peerIP` the client's address.
using TDispatcher = std::function<void(TMemoryStream &stream, const QString &localIP, const QString &peerIP)>;

class TMyServer {
public:
    // Connections the system holds until they are accepted. A burst of
    // clients larger than this would have its surplus connections dropped
    // and retried by the clients a second later.
    static constexpr int ListenQueue = 128;
    // Connections served at once; further ones wait in the listen queue.
    static constexpr int MaxConnections = 256;

    // `address` is a label only: the server listens on every IPv4 address.
    TMyServer(const QString &address, uint16_t port, TRequestQueue &queue, TDispatcher dispatcher);
    // Stops (see Stop).
    ~TMyServer();
    TMyServer(const TMyServer &) = delete;
    TMyServer &operator=(const TMyServer &) = delete;

    // Binds and starts accepting; false (Listening() false, LastError()
    // says why) when the port cannot be bound.
    bool Start();
    // Stops accepting and waits until the connections in progress have
    // ended (each is bounded by its time-outs and its handling).
    void Stop();

    bool Listening() const { return FListening; }
    const QString &Address() const { return FAddress; }
    uint16_t Port() const { return FPort; }
    const QString &LastError() const { return FLastError; }
    // Time allowed for reading a request and again for writing its reply.
    void SetTimeout(int ms);
    // A request whose handling leaves the stream empty gets an empty frame
    // (on, the default) or no frame at all: the connection is closed.
    void SetAnswerEmpty(bool on);
    // A request leaves the queue after its reply is written (off, the
    // default) or as soon as it has been handled (on), so that a client slow
    // to take its reply does not hold up the requests behind it.
    void SetLeaveBeforeReply(bool on);
    // Receives a line for every connection that failed (read, write).
    void SetErrorSink(std::function<void(const QString &)> sink);

    struct TShared;

private:
    void AcceptLoop();

    QString FAddress;
    uint16_t FPort;
    bool FListening = false;
    QString FLastError;
    std::shared_ptr<TShared> FShared;
    std::thread FAcceptThread;
    TSocket FListener;
    int FWakeFd = -1;
};
