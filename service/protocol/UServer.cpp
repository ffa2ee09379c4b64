#include "UServer.h"

#include "USocket.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <iterator>
#include <list>
#include <map>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <arpa/inet.h>

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

using TClock = std::chrono::steady_clock;

namespace {

// The request the calling thread handles: its turn and its connection.
thread_local TRequestQueue::TTurn *tTurn = nullptr;
thread_local const TConnectionEnds *tConnection = nullptr;
// Told when the calling thread gives its turn up for a while and takes it
// again (a request server keeps the requests behind moving meanwhile).
thread_local std::function<void(bool away)> tAway;

} // namespace

void RunOutsideTurn(const std::function<void()> &work)
{
    TRequestQueue::TTurn *turn = tTurn;
    if (!turn) {
        work();
        return;
    }
    turn->Release();
    if (tAway)
        tAway(true);
    // The thread is away until its turn has come again: while it waits for
    // it, it runs nothing else, so the requests read meanwhile need another.
    const auto back = [&] {
        turn->Retake();
        if (tAway)
            tAway(false);
    };
    try {
        work();
    } catch (...) {
        back();
        throw;
    }
    back();
}

const TConnectionEnds *CurrentConnection() { return tConnection; }

namespace ServerQueue {

// A connection's place in the descriptor budget, given back when the
// connection closes. It is declared before the connection's socket, so
// that the descriptor is closed before its place is given back.
class TPlace {
public:
    TPlace() = default;
    TPlace(std::shared_ptr<TConnectionBudget> budget, bool lent) : FBudget(std::move(budget)), FLent(lent) {}
    TPlace(TPlace &&) noexcept = default;
    TPlace &operator=(TPlace &&other) noexcept
    {
        if (this != &other) {
            Free();
            FBudget = std::move(other.FBudget);
            FPeer = std::move(other.FPeer);
            FLent = other.FLent;
        }
        return *this;
    }
    ~TPlace() { Free(); }

    // The place becomes the address's, unless it has had its share: the
    // connection is then closed at once, and the place given back.
    TConnectionBudget::TClaim Claim(const QString &peer)
    {
        const TConnectionBudget::TClaim claim = FBudget->Claim(peer, FLent);
        FLent = false;
        if (claim == TConnectionBudget::TClaim::Placed || claim == TConnectionBudget::TClaim::Yield)
            FPeer = peer;
        return claim;
    }
    // The connection is held back, with its place.
    void HoldBack(TSocket socket, int holdMs, const void *owner, int events)
    {
        if (const std::shared_ptr<TConnectionBudget> budget = std::move(FBudget))
            budget->Hold(std::move(socket), FPeer, holdMs, owner, events);
    }

private:
    void Free()
    {
        if (FBudget) {
            FBudget->Give(FPeer);
            FBudget.reset();
        }
    }
    std::shared_ptr<TConnectionBudget> FBudget;
    QString FPeer;
    bool FLent = false;
};

// A request read completely, with its place in the queue, waiting for a
// thread to handle it.
struct TCompleteRequest {
    TPlace Place;
    TSocket Socket;
    QString Peer;
    uint16_t PeerPort = 0;
    QByteArray Payload;
    TRequestQueue::TTicket Ticket;
};

// A handling thread waiting for requests.
struct TIdleWorker {
    std::condition_variable Wake;
    bool Woken = false;
    bool Watch = false; // woken to watch answers (TMyServer::TShared)
};

} // namespace ServerQueue

using ServerQueue::TCompleteRequest;
using ServerQueue::TIdleWorker;
using ServerQueue::TPlace;

static void HandlingThread(std::shared_ptr<TMyServer::TShared> shared, bool watch = false);

// What the threads of a server share; it outlives the server object only
// until the last of them ends. The requests read wait in Pending, in the
// order they joined the queue. A handling thread that has answered one
// takes the next itself, so that while requests keep coming one thread
// runs them all and none is woken for any. Another thread is woken (or
// started) only when no thread is about to take the next request: all of
// them wait for requests, or the one at work has given its turn up for a
// while, or the next request's wait bound has run out. A thread left idle
// ends after a while; the thread that became idle last is woken first, so
// that the ones a burst left behind are never woken and end.
//
// The thread that read requests while no other thread was at them answers
// them and then reads on: the reading waits for it meanwhile (Answering),
// and no other thread is woken, since on a processor shared with other
// programs every thread woken waits its turn behind them. An idle thread
// watches such answers (Watcher) and takes the reading up when one has
// held it for a whole period (TServerLimits::ReadWaitMs), so that the
// requests behind a long answer are still read; an answer that gives its
// turn up passes the reading on at once. The watcher looks once a period
// while answers come, and stops watching after a period without one.
struct TMyServer::TShared : std::enable_shared_from_this<TMyServer::TShared> {
    TShared(TRequestQueue &queue, TDispatcher dispatcher) : Queue(queue), Dispatcher(std::move(dispatcher)) {}
    ~TShared();

    TRequestQueue &Queue;
    TDispatcher Dispatcher;
    TServerLimits Limits;
    std::atomic<bool> AnswerEmpty{true};
    std::atomic<bool> LeaveBeforeReply{false};
    std::function<void(const QString &, const QString &)> ErrorSink;
    mutable std::mutex Lock;
    std::condition_variable Changed;
    std::deque<TCompleteRequest> Pending; // read, not yet taken by a thread
    int Threads = 0;                      // handling threads alive
    int Awake = 0;                        // of them, at a request or about to take one
    std::vector<TIdleWorker *> Idle;      // of them, waiting for requests; the last idle last
    bool Stopping = false;
    // The deadline of the request for which a thread was last started past
    // its wait bound.
    TClock::time_point LateFor{};
    // The read loop's state, carried by one thread at a time (Reading).
    std::unique_ptr<TMyServer::TReadState> Read;
    bool Reading = false;
    // The reading waits for this thread's answer to the request it read.
    bool Answering = false;
    std::thread::id Answerer;
    uint64_t Answers = 0;             // answers begun so, as the watcher counts them
    bool WatchWanted = false;         // a thread is on its way to watch
    TIdleWorker *Watcher = nullptr;   // the thread that watches
    bool ReadStop = false;
    bool ReadBroken = false; // its event set failed
    std::shared_ptr<TConnectionBudget> Budget; // shared with the process's other servers
    // Open connections, in every state, all and by peer address.
    int Open = 0;
    std::map<QString, int> OpenByPeer;
    TServerStats Stats;

    void Error(const QString &peer, const QString &text)
    {
        if (ErrorSink)
            ErrorSink(peer, text);
    }
    // Under Lock.
    void Opened(const QString &peer)
    {
        ++Open;
        ++OpenByPeer[peer];
        ++Stats.Accepted;
    }
    void Closed(const QString &peer)
    {
        --Open;
        const auto it = OpenByPeer.find(peer);
        if (it != OpenByPeer.end() && --it->second <= 0)
            OpenByPeer.erase(it);
    }
    int OpenOf(const QString &peer) const
    {
        const auto it = OpenByPeer.find(peer);
        return it == OpenByPeer.end() ? 0 : it->second;
    }
    // Under Lock: a thread for the requests read, when none is about to
    // take them (or, `another`, even then).
    void KeepMoving(bool another = false)
    {
        if (Pending.empty() || (Awake > 0 && !another))
            return;
        AnotherThread();
    }
    // Under Lock: a thread to read, when none does.
    void PassRead()
    {
        if (!Reading && !ReadStop && Read && !ReadBroken)
            AnotherThread();
    }
    // Under Lock, by the thread that has just read requests no other thread
    // is at: true when it keeps the reading while it answers them (a thread
    // watches), false when the reading is to go to another thread now.
    bool HoldReadWhileAnswering()
    {
        if (ReadStop)
            return false;
        if (!Watcher && !WatchWanted) {
            if (!AnotherThread(true))
                return false;
            WatchWanted = true;
        }
        Answering = true;
        Answerer = std::this_thread::get_id();
        ++Answers;
        return true;
    }
    // Under Lock: the reading let go by the thread that answered (or by the
    // watcher for it); true when the calling thread held it.
    bool EndAnswer(bool watcher = false)
    {
        if (!Answering || (!watcher && Answerer != std::this_thread::get_id()))
            return false;
        Answering = false;
        Reading = false;
        Changed.notify_all();
        return true;
    }
    // Under Lock: the thread that became idle last woken, else a new one;
    // counted awake: it reads if nobody does, else takes the requests read.
    // Or, `watch`, set to watch the answers, not counted awake. False when
    // no thread is to be had.
    bool AnotherThread(bool watch = false)
    {
        if (!Idle.empty()) {
            // Woken under the lock: the thread cannot have gone meanwhile.
            TIdleWorker *worker = Idle.back();
            Idle.pop_back();
            (watch ? worker->Watch : worker->Woken) = true;
            Awake += watch ? 0 : 1;
            worker->Wake.notify_one();
            return true;
        }
        if (Threads >= Limits.MaxWorkers)
            return false;
        try {
            std::thread(HandlingThread, shared_from_this(), watch).detach();
            ++Threads; // it cannot look before the lock is let go
            Awake += watch ? 0 : 1;
            return true;
        } catch (const std::system_error &) {
            // No thread to be had: the requests wait for one that is free.
            return false;
        }
    }
};

namespace {

constexpr auto IdleThreadLife = std::chrono::seconds(10);
// Connections taken from the listen queue per turn of the read loop, so
// that the requests already open are read in between.
constexpr int AcceptsPerTurn = 64;
// How often the read loop looks for connections whose time is up, and how
// many of them it closes per turn, so that the requests that arrive while
// a crowd opened at once runs out of time are read in between.
constexpr auto SweepInterval = std::chrono::milliseconds(50);
constexpr int ClosesPerTurn = 32;
// Connections given a last look for a request before one is dropped to make
// room for a newcomer.
constexpr int LastLooks = 4;
// How long the read loop leaves new connections in the listen queue when
// the process has no descriptor left and none can be freed.
constexpr auto DescriptorsOutPause = std::chrono::milliseconds(100);
// The addresses whose connections come through the listener's lane (see
// TMyServer): those that delivered a whole request last, KnownMost at
// most; a change is told to the system at once, and then no more often
// than every SteerInterval.
constexpr int KnownMost = 1024;
// How many newcomers of the common queue are taken between looks at the
// lane.
constexpr int LaneLookEvery = 4;
constexpr auto SteerInterval = std::chrono::milliseconds(250);

// The IPv4 address of a dotted text, in host order; 0 when it is none.
uint32_t AddressOf(const QString &text)
{
    in_addr a{};
    return ::inet_pton(AF_INET, text.toLatin1().constData(), &a) == 1 ? ntohl(a.s_addr) : 0;
}

} // namespace

namespace ServerQueue {

// A connection whose request is being read.
struct TReading {
    size_t Index = 0; // its place in the read loop's list
    TPlace Place;
    TSocket Socket;
    QString Peer;
    uint16_t PeerPort = 0;
    // Armed in the read loop's event set, for one event: a request that
    // comes whole in one needs no call to take it out again.
    bool Watched = false;
    // While nothing has come: its places in the read loop's orders of such
    // connections, all and of its peer.
    bool Idle = false;
    std::list<TReading *>::iterator IdleAt, PeerIdleAt;
    TClock::time_point Opened;
    int64_t Received = 0;
    char Head[4] = {};
    int HeadGot = 0;
    QByteArray Payload;
    int32_t PayloadGot = 0;
    bool HeadComplete() const { return HeadGot == 4; }
};

} // namespace ServerQueue

using ServerQueue::TReading;

// The state of the read loop, carried from one thread that reads to the next.
struct TMyServer::TReadState {
    int Events = -1;
    const TSocket *Listener = nullptr; // the server's; it outlives the threads that read
    int ListenFd = -1;
    const TSocket *Lane = nullptr; // its lane, when the system gave one
    // The addresses given the lane (with when they last delivered a
    // request), and those the system was told of last.
    std::unordered_map<uint32_t, uint64_t> Known;
    uint64_t KnownCount = 0;
    bool KnownChanged = false;
    std::vector<uint32_t> Steered;
    bool CommonDue = false; // the last turn took the lane's newcomers and left the common queue's
    TClock::time_point NextSteer{};
    int WakeFd = -1;
    std::shared_ptr<TConnectionBudget> Budget;
    TServerLimits Limits;
    bool Accepting = true;
    TClock::time_point AcceptPausedUntil{};
    TClock::time_point NextSweep{};
    std::vector<std::unique_ptr<TReading>> Reading;
    // The connections that have sent nothing yet, in the order they were
    // opened, all and by peer: the least useful connection is the first of
    // them, found without a look at the others.
    std::list<TReading *> Idle;
    QHash<QString, std::list<TReading *>> IdleOf;
    // Newcomers read but not yet placed (a thread stopped reading to serve a
    // request before it placed them, or a newcomer came in the lane); placed
    // first by the next turn.
    std::deque<std::pair<std::unique_ptr<TReading>, bool>> Unplaced; // with: read whole
    std::vector<epoll_event> Ready = std::vector<epoll_event>(256);
};

TMyServer::TShared::~TShared() = default;

// Event data: the wake descriptor, the listener, else the connection: one
// being read (its address), or one held back (its id in the budget, marked
// with HeldEvent: TConnectionBudget::HeldData).
constexpr uint64_t WakeEvent = 0;
constexpr uint64_t ListenEvent = 1;
constexpr uint64_t HeldEvent = 2;
constexpr uint64_t LaneEvent = 3; // the listener's lane: no held id ends so
// A connection's events: one at a time, armed again while its request is
// incomplete; one that is complete or closed leaves the set with its
// descriptor's closing.
constexpr uint32_t ReadEvents = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;

namespace {

enum class TReadState { More, Complete, TooLong, Failed };

// What the first read of a connection takes at most.
constexpr qsizetype FirstReadSize = 512;

// Reads what has arrived. Failed: the connection is to be closed (the
// reason is in `error`).
TReadState ReadSome(TReading &c, int32_t maxSize, QString &error)
{
    try {
        while (!c.HeadComplete()) {
            // The length with the start of the message in one call: a short
            // request comes whole. Nothing is allocated before the length is
            // known, and what a client sends after its request is dropped.
            char first[FirstReadSize];
            const qsizetype n = c.Socket.RecvSome(first, FirstReadSize);
            if (n == 0)
                return TReadState::More;
            c.Received += n;
            const int head = static_cast<int>(std::min<qsizetype>(4 - c.HeadGot, n));
            std::memcpy(c.Head + c.HeadGot, first, static_cast<size_t>(head));
            c.HeadGot += head;
            if (!c.HeadComplete())
                continue;
            const int32_t len = qFromBigEndian<int32_t>(c.Head);
            if (len <= 0)
                return TReadState::Complete;
            if (len > maxSize) {
                error = QStringLiteral("Announced message length %1 is too long").arg(len);
                return TReadState::TooLong;
            }
            c.Payload = QByteArray(len, Qt::Uninitialized);
            c.PayloadGot = static_cast<int32_t>(std::min<qsizetype>(n - head, len));
            std::memcpy(c.Payload.data(), first + head, static_cast<size_t>(c.PayloadGot));
        }
        while (c.PayloadGot < c.Payload.size()) {
            const qsizetype n = c.Socket.RecvSome(c.Payload.data() + c.PayloadGot, c.Payload.size() - c.PayloadGot);
            if (n == 0)
                return TReadState::More;
            c.PayloadGot += static_cast<int32_t>(n);
            c.Received += n;
        }
        return TReadState::Complete;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        return TReadState::Failed;
    }
}

// One request: take the turn, handle, write the reply. `done` runs once
// the request has been handled, before its reply is written.
void Serve(TMyServer::TShared &shared, TCompleteRequest &request, const std::function<void()> &done)
{
    const QString &peer = request.Peer;
    try {
        TMemoryStream stream(std::move(request.Payload));
        TConnectionEnds ends{QString(), 0, peer, request.PeerPort};
        request.Socket.LocalEnd(ends.LocalIP, ends.LocalPort);
        std::optional<TRequestQueue::TTurn> turn(shared.Queue.Wait(std::move(request.Ticket)));
        if (shared.Dispatcher) {
            tTurn = &*turn;
            tConnection = &ends;
            try {
                shared.Dispatcher(stream, ends.LocalIP, peer);
            } catch (const std::exception &e) {
                shared.Error(peer, QStringLiteral("Request from %1 failed: %2").arg(peer, QString::fromUtf8(e.what())));
                stream.Clear();
            }
            tTurn = nullptr;
            tConnection = nullptr;
        }
        if (shared.LeaveBeforeReply)
            turn.reset();
        done();
        if (stream.Size() > 0 || shared.AnswerEmpty)
            WriteFrame(request.Socket, stream.Bytes(), shared.Limits.TimeoutMs);
    } catch (const std::exception &e) {
        shared.Error(peer, QStringLiteral("Connection from %1: %2").arg(peer, QString::fromUtf8(e.what())));
    }
}

} // namespace

static bool ReadTurn(TMyServer::TShared &shared);
static void FinishReading(TMyServer::TShared &shared);

// Under the lock, by an idle thread: watches the answers during which the
// reading waits, until one outlasts a period (the reading is then let go,
// for the calling thread to take up), a period passes without one, or the
// server stops.
static void WatchAnswers(TMyServer::TShared &shared, std::unique_lock<std::mutex> &lock)
{
    TIdleWorker me;
    shared.Watcher = &me;
    shared.WatchWanted = false;
    uint64_t seen = shared.Answers;
    while (!shared.Stopping) {
        me.Wake.wait_for(lock, std::chrono::milliseconds(shared.Limits.ReadWaitMs), [&] { return shared.Stopping; });
        if (shared.Answers == seen) {
            // None begun since the last look: the one under way, if any, is
            // a period old.
            shared.EndAnswer(true);
            break;
        }
        seen = shared.Answers;
    }
    shared.Watcher = nullptr;
}

// Reads the connections while no other thread does, and serves the requests
// read, one after another, until none has come for IdleThreadLife. Its
// starter or waker has counted it awake, unless it was started to watch
// the answers first.
static void HandlingThread(std::shared_ptr<TMyServer::TShared> shared, bool watch)
{
    // While this thread's request waits outside its turn, the requests
    // behind it need another thread.
    tAway = [weak = std::weak_ptr<TMyServer::TShared>(shared)](bool away) {
        if (const auto s = weak.lock()) {
            std::lock_guard lock(s->Lock);
            if (away) {
                --s->Awake;
                if (s->EndAnswer())
                    s->PassRead(); // the reading waited for this answer
                s->KeepMoving();
            } else {
                ++s->Awake;
            }
        }
    };
    const auto serve = [&](TCompleteRequest &request) {
        const QString peer = request.Peer;
        // The connection stops counting against its peer's limit before the
        // reply is written: a client that has its answer and connects anew
        // at once must not find its old connection still counted.
        bool counted = true;
        const auto uncount = [&] {
            if (!counted)
                return;
            counted = false;
            std::lock_guard released(shared->Lock);
            shared->Closed(peer);
        };
        Serve(*shared, request, uncount);
        request = TCompleteRequest(); // the connection closes here
        uncount();
    };
    std::unique_lock lock(shared->Lock);
    if (watch) {
        WatchAnswers(*shared, lock);
        ++shared->Awake;
    }
    for (;;) {
        // The requests this thread read are answered: it reads on.
        if (shared->Pending.empty())
            shared->EndAnswer();
        if (!shared->Reading && !shared->ReadStop && shared->Read && !shared->ReadBroken) {
            // Nobody reads: this thread does, until it has read requests
            // that no other thread is about to take; it answers them then,
            // and reads on, unless the reading went to another thread
            // meanwhile.
            shared->Reading = true;
            --shared->Awake;
            shared->KeepMoving();
            lock.unlock();
            const bool own = ReadTurn(*shared);
            lock.lock();
            ++shared->Awake;
            if (!own || !shared->HoldReadWhileAnswering()) {
                shared->Reading = false;
                shared->Changed.notify_all();
                if (own)
                    shared->PassRead();
            }
            continue;
        }
        if (shared->Pending.empty()) {
            --shared->Awake;
            if (!shared->Stopping) {
                TIdleWorker me;
                shared->Idle.push_back(&me);
                me.Wake.wait_for(lock, IdleThreadLife, [&] { return me.Woken || me.Watch || shared->Stopping; });
                if (me.Woken)
                    continue; // counted awake by the waker
                if (me.Watch) {
                    // Then reads, when an answer outlasted its period, or
                    // waits again.
                    WatchAnswers(*shared, lock);
                    ++shared->Awake;
                    continue;
                }
                std::erase(shared->Idle, &me);
            }
            if (shared->Stopping && !shared->Pending.empty()) {
                // The requests read so far are answered.
                ++shared->Awake;
                continue;
            }
            --shared->Threads;
            shared->Changed.notify_all();
            tAway = nullptr;
            return;
        }
        TCompleteRequest request = std::move(shared->Pending.front());
        shared->Pending.pop_front();
        ++shared->Stats.Served;
        lock.unlock();
        serve(request);
        lock.lock();
    }
}

TMyServer::TMyServer(const QString &address, uint16_t port, TRequestQueue &queue, TDispatcher dispatcher)
    : FAddress(address), FPort(port), FShared(std::make_shared<TShared>(queue, std::move(dispatcher)))
{
}

TMyServer::~TMyServer()
{
    Stop();
    // The shared budget goes with the last server of the process, on the
    // thread that destroys it: a handling thread still about to end must
    // not be the one to close its held connections and log its counts.
    std::lock_guard lock(FShared->Lock);
    FShared->Budget.reset();
}

void TMyServer::SetLimits(const TServerLimits &limits)
{
    std::lock_guard lock(FShared->Lock);
    FShared->Limits = limits;
}

const TServerLimits &TMyServer::Limits() const { return FShared->Limits; }

void TMyServer::SetBudget(std::shared_ptr<TConnectionBudget> budget)
{
    std::lock_guard lock(FShared->Lock);
    FShared->Budget = std::move(budget);
}

void TMyServer::SetAnswerEmpty(bool on) { FShared->AnswerEmpty = on; }

void TMyServer::SetLeaveBeforeReply(bool on) { FShared->LeaveBeforeReply = on; }

void TMyServer::SetTimeout(int ms)
{
    std::lock_guard lock(FShared->Lock);
    FShared->Limits.TimeoutMs = ms;
}

void TMyServer::SetErrorSink(std::function<void(const QString &, const QString &)> sink)
{
    std::lock_guard lock(FShared->Lock);
    FShared->ErrorSink = std::move(sink);
}

TServerStats TMyServer::Stats() const
{
    std::lock_guard lock(FShared->Lock);
    TServerStats s = FShared->Stats;
    s.Open = FShared->Open;
    s.Held = FShared->Read ? FShared->Read->Budget->HeldBy(FShared.get()) : 0;
    return s;
}

bool TMyServer::Start()
{
    if (FListening)
        return true;
    try {
        FListener = ListenTcpWithLane(FPort, ListenQueue, FLane);
        FWakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        auto state = std::make_unique<TReadState>();
        state->Events = ::epoll_create1(EPOLL_CLOEXEC);
        if (FWakeFd < 0 || state->Events < 0) {
            if (state->Events >= 0)
                ::close(state->Events);
            FListener.Close();
            FLane.Close();
            throw ENetError(QStringLiteral("eventfd or epoll failed"));
        }
        state->Listener = &FListener;
        state->ListenFd = FListener.Fd();
        // Nobody comes through the lane until a client is known: the
        // others keep the order they came in, in one queue.
        if (FLane.Valid() && !SteerConnectAttempts(FListener.Fd(), {}))
            FLane.Close();
        state->Lane = FLane.Valid() ? &FLane : nullptr;
        state->NextSweep = TClock::now() + SweepInterval;
        for (const auto &[fd, data] : {std::pair{FWakeFd, WakeEvent}, std::pair{FListener.Fd(), ListenEvent},
                                       std::pair{FLane.Fd(), LaneEvent}}) {
            if (fd < 0)
                continue;
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = data;
            ::epoll_ctl(state->Events, EPOLL_CTL_ADD, fd, &ev);
        }
        state->WakeFd = FWakeFd;
        std::lock_guard lock(FShared->Lock);
        state->Limits = FShared->Limits;
        const int places = std::min(2 * FShared->Limits.MaxConnections,
                                    TConnectionBudget::PlacesFor(TConnectionBudget::DescriptorLimit()));
        state->Budget = FShared->Budget ? FShared->Budget
                                        : std::make_shared<TConnectionBudget>(
                                              places, TConnectionBudget::ShareOf(places, FShared->Limits.MaxConnectionsPerPeer));
        // Before the first connection is taken: the addresses shut out
        // already find this port shut too.
        state->Budget->Listen(FListener.Fd(), FWakeFd);
        if (FLane.Valid())
            state->Budget->Listen(FLane.Fd());
        FShared->Read = std::move(state);
        FShared->ReadStop = false;
        FShared->ReadBroken = false;
        FShared->PassRead();
        FListening = true;
        FLastError.clear();
    } catch (const std::exception &e) {
        FLastError = QString::fromUtf8(e.what());
        FListening = false;
    }
    return FListening;
}

// The connections whose requests are being read, all on one thread at a
// time and one event set: a client that connects and sends nothing costs a
// descriptor and a few bytes, never a thread, and is closed when its time
// is up or when a newcomer needs its place.
// Reads the connections until the server stops (false) or until it has
// read requests, at the end of the turn of the read loop that read them,
// while no other thread is about to take them (true): the calling thread
// then answers them itself, so that they cost no hand-over.
static bool ReadTurn(TMyServer::TShared &shared)
{
    TMyServer::TReadState &L = *shared.Read;
    const TServerLimits &limits = L.Limits;
    const int events = L.Events;
    const auto watch = [&](int op, int fd, uint32_t what, uint64_t data) {
        epoll_event ev{};
        ev.events = what;
        ev.data.u64 = data;
        return ::epoll_ctl(events, op, fd, &ev) == 0;
    };
    bool &accepting = L.Accepting;
    // Newcomers looked for on the listener and its lane, or left waiting.
    const auto listening = [&](bool on) {
        watch(EPOLL_CTL_MOD, L.ListenFd, on ? uint32_t(EPOLLIN) : 0u, ListenEvent);
        if (L.Lane)
            watch(EPOLL_CTL_MOD, L.Lane->Fd(), on ? uint32_t(EPOLLIN) : 0u, LaneEvent);
    };
    // The addresses that deliver whole requests come through the lane, in
    // a listen queue of their own, while those that misuse a connection of
    // theirs (or their share) go back to the common one: the requests of
    // the clients known for honest work are taken first, not after the
    // thousands of connections that a flood keeps queued.
    const auto know = [&](const QString &peer, bool honest) {
        if (!L.Lane)
            return;
        const uint32_t a = AddressOf(peer);
        if (a == 0)
            return;
        if (!honest) {
            L.KnownChanged |= L.Known.erase(a) > 0;
            return;
        }
        const auto [at, added] = L.Known.try_emplace(a, 0);
        at->second = ++L.KnownCount;
        if (!added)
            return;
        L.KnownChanged = true;
        if (L.Known.size() > static_cast<size_t>(KnownMost))
            L.Known.erase(std::min_element(L.Known.begin(), L.Known.end(), [](const auto &x, const auto &y) {
                return x.second < y.second;
            }));
    };
    // Tells the system of a change of them, once its time has come.
    const auto steer = [&](TClock::time_point now) {
        if (!L.Lane || !L.KnownChanged || now < L.NextSteer)
            return;
        L.KnownChanged = false;
        std::vector<std::pair<uint64_t, uint32_t>> byLast;
        byLast.reserve(L.Known.size());
        for (const auto &[address, last] : L.Known)
            byLast.emplace_back(last, address);
        std::sort(byLast.begin(), byLast.end(), std::greater<>());
        std::vector<uint32_t> addresses;
        addresses.reserve(byLast.size());
        for (const auto &[last, address] : byLast)
            addresses.push_back(address);
        std::vector<uint32_t> sources = DroppableSources(addresses);
        if (sources == L.Steered)
            return;
        SteerConnectAttempts(L.ListenFd, sources);
        L.Steered = std::move(sources);
        L.NextSteer = now + SteerInterval;
    };
    TClock::time_point &acceptPausedUntil = L.AcceptPausedUntil;
    std::vector<std::unique_ptr<TReading>> &reading = L.Reading;
    std::list<TReading *> &idle = L.Idle;
    QHash<QString, std::list<TReading *>> &idleOf = L.IdleOf;
    const auto unmarkIdle = [&](TReading &c) {
        if (!c.Idle)
            return;
        c.Idle = false;
        idle.erase(c.IdleAt);
        const auto of = idleOf.find(c.Peer);
        of->erase(c.PeerIdleAt);
        if (of->empty())
            idleOf.erase(of);
    };
    const auto markIdle = [&](TReading &c) {
        if (c.Idle || c.Received > 0)
            return;
        c.Idle = true;
        c.IdleAt = idle.insert(idle.end(), &c);
        std::list<TReading *> &of = idleOf[c.Peer];
        c.PeerIdleAt = of.insert(of.end(), &c);
    };
    // Removes the entry from the list (the last one takes its place); a
    // connection about to be closed, or not armed, leaves the event set
    // with its closing.
    const auto take = [&](size_t i, bool closing = false) {
        std::unique_ptr<TReading> c = std::move(reading[i]);
        if (i + 1 < reading.size()) {
            reading[i] = std::move(reading.back());
            reading[i]->Index = i;
        }
        reading.pop_back();
        unmarkIdle(*c);
        if (c->Watched && !closing)
            ::epoll_ctl(events, EPOLL_CTL_DEL, c->Socket.Fd(), nullptr);
        return c;
    };
    // A connection refused or dropped is read no more and takes no place
    // among the connections, only its descriptor's in the budget, which
    // holds it until its time is up (TServerLimits::HoldBackMs) or until a
    // newcomer needs its place; its time is the longer the more connections
    // of its address are held already: however many an address keeps, it
    // sees one of them closed per hold time, and reconnects no faster.
    const auto holdBack = [&](TPlace place, TSocket socket) {
        if (limits.HoldBackMs <= 0) {
            socket.Close(); // before its place is given back
            return;
        }
        place.HoldBack(std::move(socket), limits.HoldBackMs, &shared, events);
    };
    const auto close = [&](size_t i, const QString &why, uint64_t TServerStats::*counter, bool hold = false) {
        std::unique_ptr<TReading> gone = take(i, !hold);
        const QString peer = gone->Peer;
        {
            std::lock_guard lock(shared.Lock);
            shared.Closed(peer);
            if (counter)
                ++(shared.Stats.*counter);
        }
        // Counted before the client can see it closed.
        if (hold)
            holdBack(std::move(gone->Place), std::move(gone->Socket));
        gone.reset();
        if (!why.isEmpty())
            shared.Error(peer, QStringLiteral("Connection from %1: %2").arg(peer, why));
    };
    // A request read whole joins the queue here, in the order the requests
    // of every port that shares it arrive. While no thread is at the
    // requests, the calling thread answers those of this turn itself.
    bool answer = false;
    const auto handOverRead = [&](std::unique_ptr<TReading> c) {
        know(c->Peer, true);
        TCompleteRequest request{std::move(c->Place), std::move(c->Socket), c->Peer, c->PeerPort,
                                 std::move(c->Payload), shared.Queue.Join()};
        std::lock_guard lock(shared.Lock);
        shared.Pending.push_back(std::move(request));
        if (answer || (shared.Awake == 0 && !shared.Stopping))
            answer = true; // the calling thread answers it after this turn
        else
            shared.KeepMoving();
    };
    const auto handOver = [&](size_t i) { handOverRead(take(i)); };
    // Reads what the connection has; true when it is gone from the list.
    const auto progress = [&](size_t i) {
        QString error;
        switch (ReadSome(*reading[i], limits.MaxRequestSize, error)) {
        case TReadState::More:
            if (reading[i]->Received > 0)
                unmarkIdle(*reading[i]);
            if (!reading[i]->Watched)
                reading[i]->Watched = watch(EPOLL_CTL_MOD, reading[i]->Socket.Fd(), ReadEvents,
                                            reinterpret_cast<uintptr_t>(reading[i].get()));
            return false;
        case TReadState::Complete:
            handOver(i);
            return true;
        case TReadState::TooLong:
            know(reading[i]->Peer, false);
            close(i, error, &TServerStats::TooLong, true);
            return true;
        case TReadState::Failed:
            close(i, error, nullptr);
            return true;
        }
        return false;
    };
    // The connection that has sent least for longest, of one peer or of
    // all; -1 when none is being read. One opened less than FreshMs ago
    // goes only when every other is as fresh: its client's request may be
    // on its way yet (a client on a busy computer may be held up between
    // its connecting and its writing), while one that has had that time
    // and sent nothing, or a little, has had its chance.
    const auto victim = [&](const QString *peer) {
        const std::list<TReading *> *idleOnes = nullptr;
        if (!peer && !idle.empty()) {
            idleOnes = &idle;
        } else if (peer) {
            const auto of = idleOf.constFind(*peer);
            if (of != idleOf.constEnd())
                idleOnes = &*of;
        }
        const TClock::time_point fresh = TClock::now() - std::chrono::milliseconds(limits.FreshMs);
        // In the order they were opened: the first is the oldest.
        if (idleOnes && idleOnes->front()->Opened <= fresh)
            return static_cast<int>(idleOnes->front()->Index);
        const auto leastUseful = [&](bool freshToo) {
            int best = -1;
            for (size_t i = 0; i < reading.size(); ++i) {
                const TReading &c = *reading[i];
                if ((peer && c.Peer != *peer) || (!freshToo && c.Opened > fresh))
                    continue;
                if (best < 0 || c.Received < reading[best]->Received
                    || (c.Received == reading[best]->Received && c.Opened < reading[best]->Opened))
                    best = static_cast<int>(i);
            }
            return best;
        };
        if (const int older = leastUseful(false); older >= 0)
            return older;
        return idleOnes ? static_cast<int>(idleOnes->front()->Index) : leastUseful(true);
    };
    const auto deadlineOf = [&](const TReading &c) {
        return c.Opened + std::chrono::milliseconds(c.HeadComplete() ? limits.TimeoutMs : limits.HeaderTimeoutMs);
    };
    TClock::time_point &nextSweep = L.NextSweep;

    // Every LaneLookEvery-th step `n` of a run of newcomers: whether one
    // waits in the lane, which then ends the run.
    const auto laneCalls = [&](int n) {
        if (!L.Lane || n == 0 || n % LaneLookEvery != 0)
            return false;
        pollfd lane{L.Lane->Fd(), POLLIN, 0};
        return ::poll(&lane, 1, 0) > 0;
    };
    // Takes the connections waiting in the listen queue (a turn's worth),
    // reading what each has sent already. A connection refused for the
    // length it announces takes nobody's place; the clients that have
    // delivered their whole request by then are placed and served before
    // the others are placed.
    const auto acceptSome = [&](const TSocket &listener) {
        std::vector<std::pair<std::unique_ptr<TReading>, bool>> arrived;
        for (int n = 0; n < AcceptsPerTurn; ++n) {
            // A newcomer in the lane ends the common queue's turn: it is
            // taken, and its request answered, before the next few of
            // those.
            if (&listener != L.Lane && laneCalls(n))
                break;
            // Every place taken and none held: a newcomer takes the place of
            // the connection of this port that has sent nothing for longest.
            const TConnectionBudget::TTake take = L.Budget->Take(L.WakeFd, !idle.empty());
            if (take == TConnectionBudget::TTake::Waiting) {
                // The newcomers of this turn are placed first: one of them
                // may be the one to give its place in the next. Without one
                // the newcomers wait in the listen queue until a connection
                // of any port sharing the budget has closed.
                if (!arrived.empty())
                    break;
                acceptPausedUntil = TClock::time_point::max();
                accepting = false;
                listening(false);
                std::lock_guard lock(shared.Lock);
                shared.Stats.WaitingForPlace = true;
                break;
            }
            TPlace place(L.Budget, take == TConnectionBudget::TTake::Lent);
            int error = 0;
            QString peer;
            uint16_t peerPort = 0;
            TSocket s = AcceptTcp(listener, &error, &peer, &peerPort);
            if (!s.Valid()) {
                if (error == EMFILE || error == ENFILE) {
                    // A descriptor is freed: one held back, else the least
                    // useful connection's; without one, new connections
                    // wait a moment in the listen queue.
                    if (L.Budget->ReleaseFirst())
                        break;
                    if (const int v = victim(nullptr); v >= 0) {
                        close(static_cast<size_t>(v), QStringLiteral("Dropped: no descriptor left"),
                              &TServerStats::Evicted);
                    } else {
                        acceptPausedUntil = TClock::now() + DescriptorsOutPause;
                        accepting = false;
                        listening(false);
                    }
                }
                break;
            }
            // A newcomer of an address that has had its share is closed
            // before anything is read: reset at once, so that it costs
            // neither end a closing state, and not held.
            const TConnectionBudget::TClaim claim = place.Claim(peer);
            if (claim == TConnectionBudget::TClaim::Yield && !idle.empty()) {
                close(static_cast<size_t>(victim(nullptr)), QStringLiteral("Dropped: no place left"),
                      &TServerStats::Evicted);
            } else if (claim == TConnectionBudget::TClaim::PastShare
                       || claim == TConnectionBudget::TClaim::OthersHeld) {
                know(peer, false);
                {
                    std::lock_guard lock(shared.Lock);
                    ++shared.Stats.Accepted;
                    ++shared.Stats.Refused;
                }
                const linger reset{1, 0};
                ::setsockopt(s.Fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                s.Close(); // before its place is given back
                continue;
            }
            auto c = std::make_unique<TReading>();
            c->Peer = peer;
            c->PeerPort = peerPort;
            c->Place = std::move(place);
            c->Socket = std::move(s);
            c->Opened = TClock::now();
            // A client writes its request as soon as it has connected: it is
            // often there already.
            QString why;
            const TReadState state = ReadSome(*c, limits.MaxRequestSize, why);
            if (state == TReadState::TooLong || state == TReadState::Failed) {
                {
                    std::lock_guard lock(shared.Lock);
                    ++shared.Stats.Accepted;
                    if (state == TReadState::TooLong)
                        ++shared.Stats.TooLong;
                }
                const QString from = c->Peer;
                if (state == TReadState::TooLong) {
                    know(from, false);
                    holdBack(std::move(c->Place), std::move(c->Socket));
                }
                c.reset(); // counted before the client can see it closed
                shared.Error(from, QStringLiteral("Connection from %1: %2").arg(from, why));
                continue;
            }
            arrived.emplace_back(std::move(c), state == TReadState::Complete);
        }
        std::stable_partition(arrived.begin(), arrived.end(), [](const auto &a) { return a.second; });
        // The lane's newcomers are placed before those of the common queue
        // still waiting for their places.
        if (&listener == L.Lane)
            L.Unplaced.insert(L.Unplaced.begin(), std::make_move_iterator(arrived.begin()),
                              std::make_move_iterator(arrived.end()));
        else
            for (auto &a : arrived)
                L.Unplaced.push_back(std::move(a));
    };
    // At a limit a newcomer takes the place of the connection that has sent
    // least for longest: one of its own peer's first. That one gets a last
    // look: a request that has come meanwhile is taken, not dropped.
    const auto place = [&](std::unique_ptr<TReading> c, bool complete) {
        for (int look = 0;; ++look) {
            int peerOpen = 0;
            int open = 0;
            {
                std::lock_guard lock(shared.Lock);
                peerOpen = shared.OpenOf(c->Peer);
                open = shared.Open;
            }
            const bool perPeer = peerOpen >= limits.MaxConnectionsPerPeer;
            if (!perPeer && open < limits.MaxConnections)
                break;
            const int v = victim(perPeer ? &c->Peer : nullptr);
            if (v < 0) {
                {
                    std::lock_guard lock(shared.Lock);
                    ++shared.Stats.Refused;
                }
                shared.Error(c->Peer, QStringLiteral("Connection from %1 refused: too many connections%2")
                                          .arg(c->Peer, perPeer ? QStringLiteral(" from it") : QString()));
                return;
            }
            if (look < LastLooks) {
                const int64_t received = reading[static_cast<size_t>(v)]->Received;
                if (progress(static_cast<size_t>(v)) || reading[static_cast<size_t>(v)]->Received != received)
                    continue;
            }
            close(static_cast<size_t>(v),
                  perPeer ? QStringLiteral("Dropped: too many connections from it")
                          : QStringLiteral("Dropped: too many connections"),
                  &TServerStats::Evicted, true);
        }
        {
            std::lock_guard lock(shared.Lock);
            shared.Opened(c->Peer);
        }
        if (complete) {
            handOverRead(std::move(c));
            return;
        }
        c->Index = reading.size();
        TReading *raw = c.get();
        reading.push_back(std::move(c));
        markIdle(*raw);
        raw->Watched = watch(EPOLL_CTL_ADD, raw->Socket.Fd(), ReadEvents, reinterpret_cast<uintptr_t>(raw));
    };
    // Places the newcomers read so far. Placing one may cost closing
    // another: a newcomer in the lane ends the placing, as it ends the
    // common queue's turn, and so does a request read whole that this
    // thread is to answer (every port's requests after it wait for it); the
    // rest wait for the next turn.
    const auto placeUnplaced = [&] {
        for (int n = 0; !L.Unplaced.empty() && !answer; ++n) {
            if (laneCalls(n))
                break;
            auto [c, complete] = std::move(L.Unplaced.front());
            L.Unplaced.pop_front();
            place(std::move(c), complete);
        }
    };

    std::vector<epoll_event> &ready = L.Ready;
    for (;;) {
        placeUnplaced();
        TClock::time_point now = TClock::now();
        if (!accepting && now >= acceptPausedUntil) {
            accepting = true;
            listening(true);
        }
        steer(now);
        TClock::time_point wake = reading.empty() ? TClock::time_point::max() : nextSweep;
        if (L.KnownChanged)
            wake = std::min(wake, L.NextSteer);
        // The held connections whose time is up are closed at every turn.
        wake = std::min(wake, L.Budget->Tick());
        if (!accepting)
            wake = std::min(wake, acceptPausedUntil);
        {
            // A request read but not yet taken whose wait bound has run out
            // gets a thread of its own, to run beside the late one.
            std::lock_guard lock(shared.Lock);
            if (!shared.Pending.empty()) {
                const TClock::time_point late = shared.Pending.front().Ticket.Deadline();
                if (late != shared.LateFor) {
                    if (now >= late) {
                        shared.LateFor = late;
                        shared.KeepMoving(true);
                    } else {
                        wake = std::min(wake, late);
                    }
                }
            }
        }
        int timeout = -1;
        if (answer)
            timeout = 0; // a look only: the requests read wait
        else if (wake != TClock::time_point::max())
            timeout = static_cast<int>(std::clamp<int64_t>(
                std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1, 0, 60000));
        const int r = ::epoll_wait(events, ready.data(), static_cast<int>(ready.size()), timeout);
        if (r < 0 && errno != EINTR) {
            std::lock_guard lock(shared.Lock);
            shared.ReadBroken = true;
            break;
        }
        bool stop = false;
        bool incoming = false;
        bool laneIncoming = false;
        // Each connection has one event at most in a batch, and nothing but
        // its own event removes it before the newcomers are taken; the held
        // ones whose clients have closed them go first.
        std::vector<TReading *> live;
        for (int k = 0; k < r; ++k) {
            const uint64_t data = ready[static_cast<size_t>(k)].data.u64;
            if (data == WakeEvent) {
                // Stopping, or a place freed while the newcomers waited.
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t n = ::read(L.WakeFd, &count, sizeof count);
                {
                    std::lock_guard lock(shared.Lock);
                    stop = shared.ReadStop;
                }
                if (!accepting && acceptPausedUntil == TClock::time_point::max()) {
                    accepting = true;
                    listening(true);
                    std::lock_guard lock(shared.Lock);
                    shared.Stats.WaitingForPlace = false;
                }
            } else if (data == ListenEvent) {
                incoming = true;
            } else if (data == LaneEvent) {
                laneIncoming = true;
            } else if (data & HeldEvent) {
                L.Budget->HeldClosed(data >> 2);
            } else {
                live.push_back(reinterpret_cast<TReading *>(static_cast<uintptr_t>(data)));
            }
        }
        if (stop)
            break;
        for (TReading *c : live) {
            c->Watched = false;
            progress(c->Index);
        }
        // The lane's newcomers first, and their requests answered before
        // the common queue is looked at again; but while both have
        // newcomers, the common queue has every other turn.
        bool laneTaken = false;
        if (laneIncoming && !(L.CommonDue && incoming)) {
            const size_t waiting = L.Unplaced.size();
            acceptSome(*L.Lane);
            laneTaken = L.Unplaced.size() > waiting;
        }
        // The common queue's newcomers wait in the listen queue while those
        // taken before still wait for their places.
        if (incoming && accepting && !laneTaken && L.Unplaced.empty())
            acceptSome(*L.Listener);
        L.CommonDue = laneTaken && incoming;
        placeUnplaced();

        // Time up, looked at every sweep interval; the requests read this
        // turn are answered first, unless the look is a whole interval late.
        now = TClock::now();
        if (now >= nextSweep && !(answer && now < nextSweep + SweepInterval)) {
            nextSweep = now + SweepInterval;
            int closed = 0;
            for (size_t i = reading.size(); i-- > 0;)
                if (now >= deadlineOf(*reading[i])) {
                    if (closed++ == ClosesPerTurn) {
                        nextSweep = now; // the others after a look at what has come
                        break;
                    }
                    // One of an address that has others held already is
                    // held in turn: closed at once, it would come back at
                    // once.
                    const bool head = reading[i]->HeadComplete();
                    if (head)
                        know(reading[i]->Peer, false);
                    close(i, head ? QStringLiteral("Read time-out") : QStringLiteral("No request in time"),
                          &TServerStats::TimedOut, L.Budget->HeldOf(reading[i]->Peer) > 0);
                }
        }
        // A change of the lane is told before the requests that made it
        // are answered.
        steer(now);
        if (answer)
            return true;
    }
    FinishReading(shared);
    return false;
}

// Closes the connections being read and the event set, once no thread
// reads any more.
static void FinishReading(TMyServer::TShared &shared)
{
    TMyServer::TReadState &L = *shared.Read;
    L.Unplaced.clear();
    L.Budget->ReleaseOf(&shared);
    L.Idle.clear();
    L.IdleOf.clear();
    while (!L.Reading.empty()) {
        std::unique_ptr<TReading> c = std::move(L.Reading.back());
        L.Reading.pop_back();
        const QString peer = c->Peer;
        std::lock_guard lock(shared.Lock);
        shared.Closed(peer);
    }
    if (L.Events >= 0) {
        ::close(L.Events);
        L.Events = -1;
    }
}

void TMyServer::Stop()
{
    if (FShared->Read) {
        // The addresses shut out are no longer this listener's business; the
        // places its connections give back as they close let addresses in
        // on the other ports only.
        FShared->Read->Budget->Unlisten(FListener.Fd());
        if (FLane.Valid())
            FShared->Read->Budget->Unlisten(FLane.Fd());
        {
            std::lock_guard lock(FShared->Lock);
            FShared->ReadStop = true;
        }
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(FWakeFd, &one, sizeof(one));
        std::unique_lock lock(FShared->Lock);
        FShared->Changed.wait(lock, [&] { return !FShared->Reading; });
        lock.unlock();
        // Nobody reads any more; the connections still being read close.
        FinishReading(*FShared);
        // No place freed later is told to the wake descriptor, about to close.
        FShared->Read->Budget->Forget(FWakeFd);
        lock.lock();
        FShared->Read.reset();
    }
    if (FWakeFd >= 0) {
        ::close(FWakeFd);
        FWakeFd = -1;
    }
    FListener.Close();
    FLane.Close();
    FListening = false;
    // The requests read so far are still answered; then the threads end.
    std::unique_lock lock(FShared->Lock);
    FShared->Stopping = true;
    FShared->KeepMoving();
    for (TIdleWorker *worker : FShared->Idle)
        worker->Wake.notify_one();
    if (FShared->Watcher)
        FShared->Watcher->Wake.notify_one();
    FShared->Changed.wait(lock, [&] { return FShared->Threads == 0; });
    FShared->Stopping = false;
}
