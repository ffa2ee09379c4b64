#pragma once
// TCP sockets of the protocol over the system's socket calls, IPv4 only.
// Every connect, read and write has a deadline, so that a peer that stalls
// or vanishes costs at most that long; nothing here ever blocks without one.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include "UProtocol.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

// A connection that could not be made, a read or write that failed or ran
// out of time, a frame that announced too much.
class ENetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit ENetError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

class TSocket {
public:
    TSocket() = default;
    // Takes over the descriptor (made non-blocking).
    explicit TSocket(int fd);
    // Takes over a descriptor that is non-blocking already.
    struct TNonBlocking {};
    TSocket(int fd, TNonBlocking) : FFd(fd) {}
    ~TSocket() { Close(); }
    TSocket(TSocket &&other) noexcept : FFd(other.FFd) { other.FFd = -1; }
    TSocket &operator=(TSocket &&other) noexcept;
    TSocket(const TSocket &) = delete;
    TSocket &operator=(const TSocket &) = delete;

    bool Valid() const { return FFd >= 0; }
    int Fd() const { return FFd; }
    void Close();

    // Dotted IPv4 texts of the two ends; empty when unknown.
    QString LocalAddress() const;
    QString PeerAddress() const;
    uint16_t LocalPort() const;
    uint16_t PeerPort() const;
    // The local address and port at once; false when unknown.
    bool LocalEnd(QString &address, uint16_t &port) const;

    void SendAll(const char *data, qsizetype size, const QDeadlineTimer &deadline);
    void RecvAll(char *data, qsizetype size, const QDeadlineTimer &deadline);
    // Reads what has arrived, up to size bytes, without waiting: 0 when
    // nothing is there yet. ENetError when the peer has closed or the read
    // fails.
    qsizetype RecvSome(char *data, qsizetype size);

private:
    int FFd = -1;
};

// Connects to host (a dotted IPv4 address or a name) and port within the
// time-out.
TSocket ConnectTcp(const QString &host, uint16_t port, int timeoutMs);
// A socket listening on every IPv4 address of the computer at the port;
// ENetError when the port cannot be bound.
TSocket ListenTcp(uint16_t port, int backlog);
// A socket listening on the port as ListenTcp's, and beside it, in `lane`,
// a second one on the same port, of the same group: the system gives each
// connection attempt to one of the two, by default evenly, or as
// SteerConnectAttempts says. The port is taken by nobody else meanwhile, a
// second such pair included. `lane` is invalid when the system has no such
// groups (the first socket is then all there is).
TSocket ListenTcpWithLane(uint16_t port, int backlog, TSocket &lane);
// Has the system give the connection attempts from the given IPv4 addresses
// (in host order) to the second socket of the group of ListenTcpWithLane,
// and all others to the first: the clients known for honest work wait in
// a listen queue of their own, never behind a flood's. It takes as many
// addresses as DropConnectAttempts does (DroppableSources); false when the
// system refused it or they are too many.
bool SteerConnectAttempts(int listenFd, const std::vector<uint32_t> &sources);
// Takes one pending connection of a listening socket; an invalid socket
// when none is pending or it failed (`error` gets errno, EMFILE when the
// process has no descriptor left). `peer` gets the client's dotted IPv4
// address, `peerPort` its port.
TSocket AcceptTcp(const TSocket &listener, int *error = nullptr, QString *peer = nullptr,
                  uint16_t *peerPort = nullptr);
// Has the system drop, before they reach the listen queue, the connection
// attempts that come to a listening socket from the given IPv4 addresses
// (in host order; none: nothing is dropped): a dropped attempt costs the
// process nothing, and its client's system sends it again a second later,
// then three, seven... Only an attempt's first packet is dropped, so that
// connections begun before are completed and accepted, and the ones
// accepted (which take over the listener's filter of the moment) receive
// everything. A run of consecutive addresses costs the filter as much as
// two addresses apart: it takes about 4 000 addresses apart, and any
// number in a few long runs (DroppableSources). False when the system
// refused it or they are too many.
bool DropConnectAttempts(int listenFd, const std::vector<uint32_t> &sources);
// Of the addresses given, those that one such filter takes, sorted: each in
// the order given (the ones that matter most first) as long as it still
// fits.
std::vector<uint32_t> DroppableSources(const std::vector<uint32_t> &byPriority);
// Whether one such filter takes any that many addresses, however they lie:
// their order need not be weighed then.
bool DropTakesAny(size_t addresses);

// A frame: the payload's length as a 32-bit big-endian integer, then the
// payload.
QByteArray FrameBytes(const QByteArray &payload);
// Writes one frame (as one buffered write) within the time-out.
void WriteFrame(TSocket &socket, const QByteArray &payload, int timeoutMs);
// Reads one frame within the time-out. A length of zero or less gives an
// empty payload; a length above maxSize is refused (ENetError) before
// anything is allocated.
QByteArray ReadFrame(TSocket &socket, int timeoutMs, int32_t maxSize = MaxFrameSize);
