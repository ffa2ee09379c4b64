#pragma once
// The descriptors that the request servers of a process spend on their
// connections, and the addresses shut out of them.

#include "USocket.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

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
// that get in. Of the first few held connections due, the first whose
// address the system drops already (see below) goes, when there is one:
// its client comes back a second later, where one of an address not yet
// dropped would be back at once, to push out another, and so on.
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
//
// A flood's addresses misuse their places again the moment they are let
// in. So an address shut out for misusing them a second time within
// ForgetMs stays out BackOffMs at least, whatever becomes of the budget
// meanwhile, twice that the third time and so on (BackOffMostMs at most):
// the first time costs an honest office nothing, and a flood's addresses
// come back ever more seldom, where each coming back had cost the service
// their reconnections and the filter a change. And the addresses let in
// again are let through the filter a few at a time, every LetInMs as many
// as the free places would give a workstation's places each (one at
// least): let through all at once, thousands of them came back together,
// filled the listen queues and pushed out the others, an honest client's
// connection among them.
//
// The system compiles the filter that drops them anew each time it is
// attached, at a cost that grows with the addresses in it (a millisecond of
// a processor or so for a thousand, on every listening socket, and a tenth
// of that for a few): attached at every change, a flood from thousands of
// addresses that are shut out and let in all the time kept a processor busy
// with that alone, and the honest requests waited. So attaching filters
// takes no more than a FilterShare-th of a processor: a change is attached
// at once while the processor time they have taken lately allows it
// (FilterBurstMs at most at once, each attaching of the listeners counted
// at FilterLeastMs at least), else the changes wait together for it, and
// what is attached then is the state of that moment (an address shut out
// and let in again meanwhile costs nothing). It is attached outside the
// budget's lock, so that the read loops never wait for its compiling. A
// filter takes some 4 000 addresses apart (DroppableSources): past that,
// those past their share go in first, then those shut out most often
// lately; the newcomers of an address that the filter attached does not
// drop are taken and closed at once.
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
    // The processor time that attaching the filter may take (see above):
    // a FilterShare-th of the time that passes, up to FilterBurstMs at once,
    // at least FilterLeastMs counted for each attaching to the listeners;
    // and how often the addresses let in again are let through the filter.
    static constexpr int FilterShare = 20;
    static constexpr int FilterBurstMs = 20;
    static constexpr int FilterLeastMs = 1;
    static constexpr int LetInMs = 250;
    // How long an address shut out again for misusing its places stays out
    // at least (see the class): BackOffMs the second time, doubled each
    // time after, BackOffMostMs at most; its past shut-outs are forgotten
    // ForgetMs after the last. Followed for BackOffFollowed addresses at
    // most.
    static constexpr int BackOffMs = 1000;
    static constexpr int BackOffMostMs = 32000;
    static constexpr int ForgetMs = 120000;
    static constexpr int BackOffFollowed = 65536;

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
    // The addresses let in again that the filter still drops: it lets them
    // through a few at a time.
    int LettingIn() const;
    // Lines about the addresses whose newcomers are closed at once, and
    // about those shut out and let in again.
    void SetLog(std::function<void(const QString &)> sink);
    // A listening socket of a server that shares the budget: it drops the
    // connection attempts of the addresses shut out from now on, until it
    // is let go (before it closes). `wakeFd`, when given, is an eventfd of
    // the server's read loop, written to when a change waits to be
    // attached: the loop's next Tick attaches it once its time has come.
    void Listen(int listenFd, int wakeFd = -1);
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
    // Closes the held connections whose time is up, attaches the filter of
    // the addresses shut out once its time has come, logs the counts due;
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
