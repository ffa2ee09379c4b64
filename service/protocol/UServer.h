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
//
// The port has two listen queues: the system gives the connection attempts
// of the addresses that delivered whole requests lately (the last 1 024
// of them) to a lane of their own, and all others to the common queue, and
// the read loop takes the lane's newcomers first (it looks at the lane
// between every few of the common queue's). A listen queue is taken in the
// order it filled, each newcomer at a cost of the processor, so that in one
// queue an honest client's request waited behind the thousand connections
// that a flood had queued before it; a client that misuses a connection
// (refused past its share, too long a message, no request in time) goes
// back to the common queue.

#include "Streams.h"
#include "UConnectionBudget.h"
#include "UProtocol.h"
#include "URequestQueue.h"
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
    // A connection opened less than this is dropped for a newcomer only
    // when every other that could go is as fresh (its request may be on its
    // way yet).
    int FreshMs = 20;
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
    // Beside the listener, on the same port: the listen queue of the
    // addresses that have delivered whole requests lately, read first.
    TSocket FLane;
    int FWakeFd = -1;
};
