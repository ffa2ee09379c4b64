#pragma once
// The order in which the requests of every port of a process are handled.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

// First-in-first-out turns: a request joins when its message has been read
// and runs once every earlier request has left, or after the wait bound
// times the queue's length at its joining has passed (then it runs beside
// the late one). A turn is left when its object is destroyed, on every path.
class TRequestQueue {
public:
    static constexpr int64_t DefaultWaitBoundMs = 3600000;

    explicit TRequestQueue(int64_t waitBoundMs = DefaultWaitBoundMs) : FWaitBoundMs(waitBoundMs) {}
    TRequestQueue(const TRequestQueue &) = delete;
    TRequestQueue &operator=(const TRequestQueue &) = delete;

    struct TEntry;
    // A place in the queue, taken as the request arrives; its turn comes
    // with Wait. A place given up without its turn leaves the queue.
    class TTicket {
    public:
        TTicket() = default;
        TTicket(TRequestQueue &queue, std::shared_ptr<TEntry> entry) : FQueue(&queue), FEntry(std::move(entry)) {}
        TTicket(TTicket &&other) noexcept : FQueue(other.FQueue), FEntry(std::move(other.FEntry)) {}
        TTicket &operator=(TTicket &&other) noexcept;
        TTicket(const TTicket &) = delete;
        TTicket &operator=(const TTicket &) = delete;
        ~TTicket();
        // When the place may take its turn whatever runs before it.
        std::chrono::steady_clock::time_point Deadline() const;

    private:
        friend class TRequestQueue;
        TRequestQueue *FQueue = nullptr;
        std::shared_ptr<TEntry> FEntry;
    };

    class TTurn {
    public:
        TTurn(TRequestQueue &queue, std::shared_ptr<TEntry> entry) : FQueue(&queue), FEntry(std::move(entry)) {}
        TTurn(TTurn &&other) noexcept : FQueue(other.FQueue), FEntry(std::move(other.FEntry)) {}
        TTurn(const TTurn &) = delete;
        TTurn &operator=(const TTurn &) = delete;
        TTurn &operator=(TTurn &&) = delete;
        ~TTurn();

        // Gives the turn up for a while (the requests behind run meanwhile)
        // and takes it again, waiting for the new turn: ahead of every
        // request whose turn has not yet begun, behind the ones under way
        // and those taken again earlier. So a request that comes back waits
        // only for requests that threads are at, never for one that no
        // thread has taken yet (which, with every thread waiting so, would
        // never get one).
        void Release();
        void Retake();

    private:
        TRequestQueue *FQueue;
        std::shared_ptr<TEntry> FEntry;
    };

    // Takes a place at the end of the queue at once.
    TTicket Join();
    // Waits for the place's turn.
    TTurn Wait(TTicket ticket);
    // Joins the queue and waits for the turn.
    TTurn Enter() { return Wait(Join()); }

    size_t Length() const;
    // How many turns began before their predecessor had left (the wait
    // bound ran out): 0 while the order held.
    uint64_t LateStarts() const;
    void SetWaitBound(int64_t ms);

private:
    // At the end, or (`returning`) ahead of every place whose turn has not begun.
    std::shared_ptr<TEntry> Append(bool returning = false);
    void WaitFor(const std::shared_ptr<TEntry> &entry);
    void Leave(const std::shared_ptr<TEntry> &entry);

    mutable std::mutex FLock;
    std::list<std::shared_ptr<TEntry>> FEntries;
    int64_t FWaitBoundMs;
    uint64_t FLateStarts = 0;
};
