#include "URequestQueue.h"

#include <algorithm>
#include <iterator>

using TClock = std::chrono::steady_clock;

// Each request waits on its predecessor's own signal, so that a request
// leaving wakes only the one behind it. The predecessor is the place before
// it in the queue until its turn begins: a place taken again ahead of it,
// or one given up before it, changes it (under the queue's lock), and the
// waiting one is woken to wait for the new one.
struct TRequestQueue::TEntry {
    std::shared_ptr<TEntry> Predecessor; // until the turn begins
    TClock::time_point Deadline;
    bool Begun = false;     // its turn has begun
    bool Returning = false; // a turn given up and taken again
    bool Done = false;      // has left
    std::condition_variable Changed;
};

TRequestQueue::TTicket &TRequestQueue::TTicket::operator=(TTicket &&other) noexcept
{
    if (this != &other) {
        if (FEntry)
            FQueue->Leave(FEntry);
        FQueue = other.FQueue;
        FEntry = std::move(other.FEntry);
    }
    return *this;
}

TRequestQueue::TTicket::~TTicket()
{
    if (FEntry)
        FQueue->Leave(FEntry);
}

std::chrono::steady_clock::time_point TRequestQueue::TTicket::Deadline() const
{
    return FEntry ? FEntry->Deadline : TClock::time_point::max();
}

TRequestQueue::TTurn::~TTurn() { Release(); }

void TRequestQueue::TTurn::Release()
{
    if (FEntry) {
        FQueue->Leave(FEntry);
        FEntry.reset();
    }
}

void TRequestQueue::TTurn::Retake()
{
    if (!FEntry) {
        FEntry = FQueue->Append(true);
        FQueue->WaitFor(FEntry);
    }
}

TRequestQueue::TTicket TRequestQueue::Join() { return TTicket(*this, Append()); }

TRequestQueue::TTurn TRequestQueue::Wait(TTicket ticket)
{
    std::shared_ptr<TEntry> entry = std::move(ticket.FEntry);
    if (!entry)
        entry = Append();
    WaitFor(entry);
    return TTurn(*this, std::move(entry));
}

// A turn given up is taken again ahead of every place whose turn has not
// begun, behind the turns under way and those taken again before it: so it
// waits only for requests that threads are at, never for one read but not
// yet taken by a thread, which may find none while this thread waits.
std::shared_ptr<TRequestQueue::TEntry> TRequestQueue::Append(bool returning)
{
    auto entry = std::make_shared<TEntry>();
    entry->Returning = returning;
    std::shared_ptr<TEntry> wakes; // the one whose successor now waits for the new place
    {
        std::lock_guard lock(FLock);
        auto at = FEntries.end();
        if (returning)
            at = std::find_if(FEntries.begin(), FEntries.end(), [](const auto &e) { return !e->Begun && !e->Returning; });
        if (at != FEntries.begin())
            entry->Predecessor = *std::prev(at);
        if (at != FEntries.end()) {
            wakes = (*at)->Predecessor;
            (*at)->Predecessor = entry;
        }
        const auto ahead = std::distance(FEntries.begin(), at);
        FEntries.insert(at, entry);
        entry->Deadline = TClock::now() + std::chrono::milliseconds(FWaitBoundMs * static_cast<int64_t>(ahead + 1));
    }
    if (wakes)
        wakes->Changed.notify_all();
    return entry;
}

void TRequestQueue::WaitFor(const std::shared_ptr<TEntry> &entry)
{
    std::unique_lock lock(FLock);
    for (;;) {
        const std::shared_ptr<TEntry> predecessor = entry->Predecessor;
        if (!predecessor || predecessor->Done)
            break;
        if (!predecessor->Changed.wait_until(lock, entry->Deadline,
                                             [&] { return predecessor->Done || entry->Predecessor != predecessor; })) {
            ++FLateStarts;
            break;
        }
    }
    entry->Predecessor.reset();
    entry->Begun = true;
}

void TRequestQueue::Leave(const std::shared_ptr<TEntry> &entry)
{
    {
        std::lock_guard lock(FLock);
        const auto it = std::find(FEntries.begin(), FEntries.end(), entry);
        if (it != FEntries.end()) {
            // A place given up before its turn: the one behind it waits for
            // the one before it instead.
            const auto next = std::next(it);
            if (next != FEntries.end() && (*next)->Predecessor == entry)
                (*next)->Predecessor = entry->Predecessor;
            FEntries.erase(it);
        }
        entry->Done = true;
        entry->Predecessor.reset();
    }
    entry->Changed.notify_all();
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
