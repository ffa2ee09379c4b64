#pragma once
// The server end of the protocol: `TMyServer` listens on one port, reads
// the requests of all its connections on one thread (one request per
// connection) and joins each complete request to the `TRequestQueue` as it
// arrives; every request of every port that shares the queue is handled in
// that order, one at a time. The thread that read requests while no other
// was at them answers them itself and then reads on, and a thread that has
// answered a request goes on with the next one read meanwhile, so that
// neither a lone request nor a stream of them costs a hand-over between
// threads.

#include "Streams.h"
#include "UProtocol.h"
#include "USocket.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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

// Runs `work` with the calling thread's request turn given up (a request
// that waits for something slow outside, such as a workstation's answer,
// lets the requests behind it run) and takes the turn again before it
// returns (TTurn::Retake). The thread counts as away from the requests of
// its server until its turn has come again, so that the requests read
// meanwhile get another thread. Outside a request it simply runs `work`.
void RunOutsideTurn(const std::function<void()> &work);

// The two ends of the connection whose request the calling thread handles;
// none outside a request.
struct TConnectionEnds {
    QString LocalIP;
    uint16_t LocalPort = 0;
    QString PeerIP;
    uint16_t PeerPort = 0;
};
const TConnectionEnds *CurrentConnection();

// Handles one request: `stream` holds the request as it came and is replaced
// by the reply (left empty: an empty reply). `localIP` is the server address
// that the client reached, `peerIP` the client's address.
using TDispatcher = std::function<void(TMemoryStream &stream, const QString &localIP, const QString &peerIP)>;

// The descriptors that the request servers of a process spend on their
// connections, open and held back together, every port's: the rest of the
// process's descriptors stay free for its files, its database engine, its
// own outgoing connections and its log.
//
// One address's connections, open and held together, take no more than its
// share of the places: past its share its newcomers are closed at once, not
// held, so that places always remain for the other addresses. The log is
// told at once, with the counts, and then every SummarySeconds while it
// lasts, with the number of newcomers closed meanwhile.
//
// The connections held back (TServerLimits::HoldBackMs) of every port are
// kept here, so that they are one order across the ports: each held one of
// an address is held the longer, the more of its connections are held
// already. While the places are spent a newcomer is still taken (it costs a
// descriptor of the reserve for a moment) and looked at: one of an address
// that has connections held back is closed at once, since its address has
// had its share of the places while none is free; any other takes the place
// of the held connection due to be closed first (with none held, of the
// connection of its own port that has sent nothing for longest). So the
// listen queues keep moving, whoever floods them, while the connections
// that a flood has held stay held their whole time (the flood's newcomers
// go instead) and its reconnections are not hastened by the honest clients
// that get in.
//
// A newcomer closed at once comes back at once: a flood turned away so
// would keep the listen queues full and the processors busy with its
// reconnections. So the addresses that have their share, and, while every
// place is taken, those that misuse theirs (connections of theirs are held
// back, or they have far more places than a workstation needs), are shut
// out: the system drops their connection attempts before they reach the
// listen queues (DropConnectAttempts on every listening socket that shares
// the budget), and their clients' systems try again only a second later,
// then three, seven... An address is let in again once it is back under its
// share, or once the budget has room again (RoomOf its places free). The
// log is told of both at once, and counted while they go on. Only the
// newcomers already in the listen queues when their address was shut out
// are still taken, and closed at once.
class TConnectionBudget {
public:
    using TClock = std::chrono::steady_clock;
    // Descriptors left for everything but the connections of clients.
    static constexpr int64_t Reserve = 256;
    // How often the log counts the newcomers closed at once.
    static constexpr int SummarySeconds = 10;
    // The budget for a process's descriptor limit: all of it but the reserve.
    static int PlacesFor(int64_t descriptorLimit);
    // The process's limit of open descriptors in force.
    static int64_t DescriptorLimit();
    // One address's share of the places: a quarter of them, and at least
    // what it may keep open on a port and as many again held back.
    static int ShareOf(int places, int maxConnectionsPerPeer);
    // Free places that give a spent budget room again: a sixteenth of them,
    // at least one; so that the addresses shut out while it was spent are
    // let in now and then, not at each place given back (an honest client's
    // connection gives its place back at once).
    static int RoomOf(int places);
    // The most places a workstation needs at once: its requests go one at a
    // time, each on a connection of its own, beside those of an
    // administrator program on the same computer. An address with more,
    // while every place is taken, misuses them.
    static constexpr int WorkstationPlaces = 16;

    TConnectionBudget(int places, int share);
    // Closes the connections still held and logs the counts still due.
    ~TConnectionBudget();
    TConnectionBudget(const TConnectionBudget &) = delete;
    TConnectionBudget &operator=(const TConnectionBudget &) = delete;

    int Places() const { return FPlaces; }
    int Share() const { return FShare; }
    int Used() const;
    // The places of the address's connections, open and held.
    int UsedBy(const QString &peer) const;
    // Connections held back, all or of one address.
    int Held() const;
    int HeldOf(const QString &peer) const;
    // Every place is taken, and the budget has not had room again since.
    bool Spent() const;
    // The addresses shut out now.
    QStringList ShutOut() const;
    // Lines about the addresses whose newcomers are closed at once, and
    // about those shut out and let in again.
    void SetLog(std::function<void(const QString &)> sink);
    // A listening socket of a server that shares the budget: it drops the
    // connection attempts of the addresses shut out from now on, until it
    // is let go (before it closes).
    void Listen(int listenFd);
    void Unlisten(int listenFd);

    // What the request servers do with it.
    enum class TTake {
        Free,   // a place
        Lent,   // none free, but a held connection (or, `yielding`, one of
                // the caller's) can give its place: the newcomer is taken on
                // the reserve and placed by Claim
        Waiting // none: `wakeFd` (an eventfd) is written to once one is given back
    };
    TTake Take(int wakeFd, bool yielding = false);
    enum class TClaim {
        Placed,
        Yield,     // placed on a lent place that no held connection made
                   // good: the caller closes one of its own
        // To be closed at once, its place given back unclaimed: the address
        // has its share, or has connections held while none is free.
        PastShare,
        OthersHeld
    };
    // The place taken for a newcomer becomes the address's; or the address
    // has had its share, and the newcomer is to be closed at once. A lent
    // place is made good by closing the held connection due first.
    TClaim Claim(const QString &peer, bool lent);
    // A place given back when its connection has closed (the peer it was
    // claimed for, empty when none).
    void Give(const QString &peer);
    // The descriptor is written to no more (its server stops).
    void Forget(int wakeFd);

    // Takes over a connection, with its claimed place, to hold it until
    // `holdMs` times one more than the connections of its address held
    // already has passed, or until its client closes it: it is watched for
    // that in `events` (an epoll set) with the data HeldData(id). The id, or
    // 0 when the descriptor could not be watched (it is closed at once).
    static uint64_t HeldData(uint64_t id) { return (id << 2) | 2; }
    uint64_t Hold(TSocket socket, const QString &peer, int holdMs, const void *owner, int events);
    // The held connection's client has closed it (it may have gone already).
    void HeldClosed(uint64_t id);
    // Closes the held connection due first, to give its place; false when
    // none is held.
    bool ReleaseFirst();
    // Closes the held connections whose time is up, logs the counts due;
    // when to look again.
    TClock::time_point Tick();
    // Closes the connections that the owner (a server that stops) holds.
    void ReleaseOf(const void *owner);
    int HeldBy(const void *owner) const;

    struct TState;

private:
    const int FPlaces;
    const int FShare;
    std::unique_ptr<TState> F;
};

// What a request server allows its clients. A connection that has not
// delivered its request in time is closed; when the connections are at
// their limit (all of them, or those of one peer address), a newcomer takes
// the place of the connection that has sent least for longest, so that
// clients which connect and send nothing never shut the others out.
struct TServerLimits {
    // Time for the first bytes of a request (its length) after connecting.
    int HeaderTimeoutMs = 2000;
    // Time for the whole request, and again for writing its reply.
    int TimeoutMs = 5000;
    // The longest request taken; a longer announced length is refused at
    // once, before anything is read or allocated.
    int32_t MaxRequestSize = MaxRequestFrameSize;
    // How long a connection refused for its length or dropped at a limit is
    // held, unread and in no one's place, before it is closed: a client
    // closed at once comes back at once, and a few hundred that do so keep
    // the processors busy with their reconnections alone. Each connection
    // of an address that has others held already (on any port sharing the
    // budget) is held that much longer again, and one of such an address
    // that runs out of time is held too, so that an address brings about no
    // more than one closing (and reconnection) per this time however many
    // connections it keeps; one whose client closes it goes at once, and
    // one whose place a newcomer needs goes early (TConnectionBudget).
    int HoldBackMs = 2000;
    // Connections open at once, and of them from one peer address.
    int MaxConnections = 512;
    int MaxConnectionsPerPeer = 64;
    // Threads that handle requests: one reads and runs them in turn while
    // they come; others start only while a request waits outside its turn,
    // runs past the wait bound or holds the reading up for long, and one
    // idle thread watches for that.
    int MaxWorkers = 256;
    // How long the reading waits for the thread that answers the requests
    // it read, before an idle thread takes the reading up (checked once
    // every so long: at most about twice this): the requests behind a long
    // answer are read, and their time-outs and wait bounds kept, about as
    // soon as the read loop would look at its time-outs anyway.
    int ReadWaitMs = 50;
};

// Counts of a request server (tests, benchmarks).
struct TServerStats {
    uint64_t Accepted = 0;
    uint64_t Served = 0;      // requests handed to the dispatcher
    uint64_t Evicted = 0;     // closed to make room for a newcomer
    uint64_t Refused = 0;     // newcomers closed at once: no room, or their address past its share
    uint64_t TooLong = 0;     // announced lengths above the limit
    uint64_t TimedOut = 0;    // requests not delivered in time
    int Open = 0;             // connections open now
    int Held = 0;             // connections held back now
    bool WaitingForPlace = false; // newcomers left in the listen queue until a place is free
};

class TMyServer {
public:
    // Connections the system holds until they are accepted. Once it is full
    // the system drops every newcomer, an honest client's with the flood's,
    // and the client tries again only a second later (then two more): deep
    // enough that a flood turned away as fast as it comes seldom fills it.
    static constexpr int ListenQueue = 1024;

    // `address` is a label only: the server listens on every IPv4 address.
    TMyServer(const QString &address, uint16_t port, TRequestQueue &queue, TDispatcher dispatcher);
    // Stops (see Stop).
    ~TMyServer();
    TMyServer(const TMyServer &) = delete;
    TMyServer &operator=(const TMyServer &) = delete;

    // Binds and starts accepting; false (Listening() false, LastError()
    // says why) when the port cannot be bound.
    bool Start();
    // Stops accepting, closes the connections whose requests are not yet
    // read, and waits until the requests in progress have been answered
    // (each is bounded by its time-outs and its handling).
    void Stop();

    bool Listening() const { return FListening; }
    const QString &Address() const { return FAddress; }
    uint16_t Port() const { return FPort; }
    const QString &LastError() const { return FLastError; }
    // Before Start.
    void SetLimits(const TServerLimits &limits);
    // The descriptor budget this server shares with the other servers of the
    // process; without one the server has a budget of its own, made when it
    // starts: twice its connections (as many held as open), within the
    // process's descriptors less the reserve, with the share of an address
    // that TConnectionBudget::ShareOf gives.
    void SetBudget(std::shared_ptr<TConnectionBudget> budget);
    const TServerLimits &Limits() const;
    // Time allowed for reading a request and again for writing its reply.
    void SetTimeout(int ms);
    // A request whose handling leaves the stream empty gets an empty frame
    // (on, the default) or no frame at all: the connection is closed.
    void SetAnswerEmpty(bool on);
    // A request leaves the queue after its reply is written (off, the
    // default) or as soon as it has been handled (on), so that a client slow
    // to take its reply does not hold up the requests behind it.
    void SetLeaveBeforeReply(bool on);
    // Receives a line, with the peer's address, for every connection that
    // failed (refused, dropped, timed out, read or write failed).
    void SetErrorSink(std::function<void(const QString &peer, const QString &text)> sink);
    TServerStats Stats() const;

    struct TShared;
    struct TReadState;

private:

    QString FAddress;
    uint16_t FPort;
    bool FListening = false;
    QString FLastError;
    std::shared_ptr<TShared> FShared;
    TSocket FListener;
    int FWakeFd = -1;
};
