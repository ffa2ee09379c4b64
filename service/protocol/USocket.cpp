#include "USocket.h"

#include "UProtocol.h"

#include <QtEndian>

#include <algorithm>
#include <set>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/filter.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString ErrnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

void SetNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Waits for the event on the socket until the deadline; false on time-out.
bool WaitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, left < 0 ? -1 : static_cast<int>(std::min<qint64>(left, INT32_MAX)));
        if (r > 0)
            return true;
        if (r == 0)
            return false;
        if (errno != EINTR)
            throw ENetError(QStringLiteral("poll: ") + ErrnoText(errno));
    }
}

QString AddressText(const sockaddr_in &a)
{
    char buf[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &a.sin_addr, buf, sizeof(buf)))
        return QString();
    return QString::fromLatin1(buf);
}

// The IPv4 address of a dotted text or of a name.
bool ResolveIPv4(const QString &host, in_addr &out)
{
    const QByteArray h = host.trimmed().toUtf8();
    if (::inet_pton(AF_INET, h.constData(), &out) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    if (::getaddrinfo(h.constData(), nullptr, &hints, &res) != 0 || !res)
        return false;
    out = reinterpret_cast<const sockaddr_in *>(res->ai_addr)->sin_addr;
    ::freeaddrinfo(res);
    return true;
}

} // namespace

TSocket::TSocket(int fd) : FFd(fd)
{
    if (FFd >= 0)
        SetNonBlocking(FFd);
}

TSocket &TSocket::operator=(TSocket &&other) noexcept
{
    if (this != &other) {
        Close();
        FFd = other.FFd;
        other.FFd = -1;
    }
    return *this;
}

void TSocket::Close()
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
}

QString TSocket::LocalAddress() const
{
    sockaddr_in a{};
    socklen_t len = sizeof(a);
    if (FFd < 0 || ::getsockname(FFd, reinterpret_cast<sockaddr *>(&a), &len) != 0 || a.sin_family != AF_INET)
        return QString();
    return AddressText(a);
}

QString TSocket::PeerAddress() const
{
    sockaddr_in a{};
    socklen_t len = sizeof(a);
    if (FFd < 0 || ::getpeername(FFd, reinterpret_cast<sockaddr *>(&a), &len) != 0 || a.sin_family != AF_INET)
        return QString();
    return AddressText(a);
}

uint16_t TSocket::LocalPort() const
{
    sockaddr_in a{};
    socklen_t len = sizeof(a);
    if (FFd < 0 || ::getsockname(FFd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return 0;
    return ntohs(a.sin_port);
}

bool TSocket::LocalEnd(QString &address, uint16_t &port) const
{
    sockaddr_in a{};
    socklen_t len = sizeof(a);
    if (FFd < 0 || ::getsockname(FFd, reinterpret_cast<sockaddr *>(&a), &len) != 0 || a.sin_family != AF_INET)
        return false;
    address = AddressText(a);
    port = ntohs(a.sin_port);
    return true;
}

uint16_t TSocket::PeerPort() const
{
    sockaddr_in a{};
    socklen_t len = sizeof(a);
    if (FFd < 0 || ::getpeername(FFd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
        return 0;
    return ntohs(a.sin_port);
}

qsizetype TSocket::RecvSome(char *data, qsizetype size)
{
    for (;;) {
        const ssize_t n = ::recv(FFd, data, static_cast<size_t>(size), 0);
        if (n > 0)
            return n;
        if (n == 0)
            throw ENetError(QStringLiteral("Connection closed by the peer"));
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        throw ENetError(QStringLiteral("Read failed: ") + ErrnoText(errno));
    }
}

void TSocket::SendAll(const char *data, qsizetype size, const QDeadlineTimer &deadline)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::send(FFd, data + done, static_cast<size_t>(size - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitFor(FFd, POLLOUT, deadline))
                throw ENetError(QStringLiteral("Write time-out"));
            continue;
        }
        throw ENetError(QStringLiteral("Write failed: ") + ErrnoText(errno));
    }
}

void TSocket::RecvAll(char *data, qsizetype size, const QDeadlineTimer &deadline)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::recv(FFd, data + done, static_cast<size_t>(size - done), 0);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n == 0)
            throw ENetError(QStringLiteral("Connection closed by the peer"));
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!WaitFor(FFd, POLLIN, deadline))
                throw ENetError(QStringLiteral("Read time-out"));
            continue;
        }
        throw ENetError(QStringLiteral("Read failed: ") + ErrnoText(errno));
    }
}

TSocket ConnectTcp(const QString &host, uint16_t port, int timeoutMs)
{
    const QString where = host + QChar(':') + QString::number(port);
    in_addr addr{};
    if (!ResolveIPv4(host, addr))
        throw ENetError(QStringLiteral("Unknown host ") + host);
    TSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.Valid())
        throw ENetError(QStringLiteral("socket: ") + ErrnoText(errno));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr = addr;
    if (::connect(s.Fd(), reinterpret_cast<const sockaddr *>(&sa), sizeof(sa)) != 0) {
        if (errno != EINPROGRESS && errno != EINTR)
            throw ENetError(QStringLiteral("Cannot connect to %1: %2").arg(where, ErrnoText(errno)));
        if (!WaitFor(s.Fd(), POLLOUT, QDeadlineTimer(timeoutMs)))
            throw ENetError(QStringLiteral("Cannot connect to %1: time-out").arg(where));
        int err = 0;
        socklen_t len = sizeof(err);
        if (::getsockopt(s.Fd(), SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            err = errno;
        if (err != 0)
            throw ENetError(QStringLiteral("Cannot connect to %1: %2").arg(where, ErrnoText(err)));
    }
    return s;
}

TSocket ListenTcp(uint16_t port, int backlog)
{
    TSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s.Valid())
        throw ENetError(QStringLiteral("socket: ") + ErrnoText(errno));
    // Lets a restarted service bind again while old connections linger;
    // a port held by a listening program stays refused.
    const int on = 1;
    ::setsockopt(s.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(s.Fd(), reinterpret_cast<const sockaddr *>(&sa), sizeof(sa)) != 0
        || ::listen(s.Fd(), backlog) != 0)
        throw ENetError(QStringLiteral("Cannot listen on port %1: %2").arg(port).arg(ErrnoText(errno)));
    return s;
}

TSocket AcceptTcp(const TSocket &listener, int *error, QString *peer, uint16_t *peerPort)
{
    for (;;) {
        sockaddr_in a{};
        socklen_t len = sizeof(a);
        const int fd = ::accept4(listener.Fd(), reinterpret_cast<sockaddr *>(&a), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            if (peer)
                *peer = a.sin_family == AF_INET ? AddressText(a) : QString();
            if (peerPort)
                *peerPort = a.sin_family == AF_INET ? ntohs(a.sin_port) : 0;
            return TSocket(fd, TSocket::TNonBlocking{});
        }
        if (errno != EINTR) {
            if (error)
                *error = errno;
            return TSocket();
        }
    }
}

namespace {

// The filter's shape (see DropConnectAttempts): a head of five instructions
// and a last one; each run of consecutive addresses shut out takes one
// instruction when it is one address, two when more; and after at most
// DropBlock of those a jump over the "drop" that they jump to (a
// conditional jump reaches no further than 255 instructions on).
constexpr int DropHead = 6;
constexpr int DropBlock = 254;

bool DropFits(int64_t runInstructions)
{
    const int64_t blocks = (runInstructions + DropBlock - 1) / DropBlock;
    return DropHead + runInstructions + 2 * blocks <= BPF_MAXINSNS;
}

} // namespace

bool DropTakesAny(size_t addresses) { return DropFits(static_cast<int64_t>(addresses)); }

std::vector<uint32_t> DroppableSources(const std::vector<uint32_t> &byPriority)
{
    // Each address adds one instruction at most (a run of its own, a run
    // lengthened, or two runs joined): when they would all fit apart, they
    // all fit, whatever their order, and none need be weighed.
    std::vector<uint32_t> all(byPriority);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    if (DropTakesAny(all.size()))
        return all;
    // The instructions a run takes: its first and last address known, a
    // new address costs one more (a run of its own), nothing or one more
    // (it lengthens a run: one address becomes a range), or one or two
    // fewer (it joins two runs).
    std::set<uint32_t> taken;
    int64_t instructions = 0;
    const auto has = [&](uint32_t a, int step) {
        const int64_t b = int64_t(a) + step;
        return b >= 0 && b <= int64_t(UINT32_MAX) && taken.count(static_cast<uint32_t>(b)) > 0;
    };
    for (const uint32_t a : byPriority) {
        if (taken.count(a))
            continue;
        const bool left = has(a, -1), right = has(a, 1);
        const int leftCost = left ? (has(a, -2) ? 2 : 1) : 0;
        const int rightCost = right ? (has(a, 2) ? 2 : 1) : 0;
        const int64_t next = instructions - leftCost - rightCost + ((left || right) ? 2 : 1);
        if (!DropFits(next))
            continue;
        taken.insert(a);
        instructions = next;
    }
    return std::vector<uint32_t>(taken.begin(), taken.end());
}

namespace {

// The program of a filter that tells the given addresses from the others
// (see DropConnectAttempts): `attemptsOnly`, a packet that begins no
// connection is let through first. A packet from an address of a run
// returns `match`, any other `other`. Empty when they are too many.
std::vector<sock_filter> AddressProgram(const std::vector<uint32_t> &sources, bool attemptsOnly, uint32_t match,
                                        uint32_t other)
{
    std::vector<uint32_t> sorted(sources);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // The runs of consecutive addresses, and their instructions.
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    int64_t runInstructions = 0;
    for (const uint32_t a : sorted) {
        if (!runs.empty() && runs.back().second + 1 == a) {
            runInstructions += runs.back().first == runs.back().second;
            runs.back().second = a;
        } else {
            runs.emplace_back(a, a);
            ++runInstructions;
        }
    }
    if (!DropFits(runInstructions))
        return {};
    // The filter of a TCP socket sees each packet from its TCP header on
    // (a listener's group choosing one of its sockets, from its payload
    // on); SKF_NET_OFF reaches back into its IP header. A packet from an
    // address of a run jumps to the "match" at the end of its block; the
    // others go on to the next block, and past the last one (after a run's
    // last address, its first is not looked at).
    std::vector<sock_filter> code;
    code.reserve(static_cast<size_t>(runInstructions) + 2 * runs.size() / DropBlock + DropHead + 2);
    if (attemptsOnly) {
        code.push_back(BPF_STMT(BPF_LD | BPF_B | BPF_ABS, 13)); // the flags
        code.push_back(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, 0x12));
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0x02, 1, 0)); // SYN without ACK: an attempt
        code.push_back(BPF_STMT(BPF_RET | BPF_K, other));
    }
    code.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<uint32_t>(SKF_NET_OFF) + 12)); // the source
    size_t block = code.size();       // where the block of runs begins
    std::vector<size_t> toMatch;      // its jumps to its "match"
    const auto endBlock = [&] {
        code.push_back(BPF_JUMP(BPF_JMP | BPF_JA, 1, 0, 0));
        const size_t at = code.size();
        for (const size_t j : toMatch)
            code[j].jt = static_cast<uint8_t>(at - j - 1);
        code.push_back(BPF_STMT(BPF_RET | BPF_K, match));
        toMatch.clear();
        block = code.size();
    };
    for (const auto &[first, last] : runs) {
        const size_t size = first == last ? 1 : 2;
        if (code.size() + size - block > DropBlock)
            endBlock();
        if (first == last) {
            toMatch.push_back(code.size());
            code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, first, 0, 0));
        } else {
            code.push_back(BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, last, 1, 0)); // past it: the next run
            toMatch.push_back(code.size());
            code.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, first, 0, 0));
        }
    }
    endBlock();
    code.push_back(BPF_STMT(BPF_RET | BPF_K, other));
    if (code.size() > BPF_MAXINSNS)
        return {};
    return code;
}

} // namespace

bool DropConnectAttempts(int listenFd, const std::vector<uint32_t> &sources)
{
    if (sources.empty()) {
        // ENOENT when none was attached: nothing to drop either way.
        const int unused = 0;
        return ::setsockopt(listenFd, SOL_SOCKET, SO_DETACH_FILTER, &unused, sizeof unused) == 0 || errno == ENOENT;
    }
    std::vector<sock_filter> code = AddressProgram(sources, true, 0, 0xFFFFFFFFu);
    if (code.empty())
        return false;
    const sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
    return ::setsockopt(listenFd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
}

TSocket ListenTcpWithLane(uint16_t port, int backlog, TSocket &lane)
{
    lane = TSocket();
    // The port is bound plainly first, and let go: a program that listens
    // on it already keeps it, whether it shares its port with others or
    // not, and a second service started on it fails as it always did,
    // where joining the group below would share the port with the first.
    const auto bound = [](uint16_t at, bool group) {
        TSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const int on = 1;
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(at);
        sa.sin_addr.s_addr = htonl(INADDR_ANY);
        if (!s.Valid() || ::setsockopt(s.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0
            || (group && ::setsockopt(s.Fd(), SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0)
            || ::bind(s.Fd(), reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0)
            s.Close();
        return s;
    };
    if (port != 0 && !bound(port, false).Valid())
        return ListenTcp(port, backlog); // refused, with the reason
    TSocket main = bound(port, true);
    if (!main.Valid() || ::listen(main.Fd(), backlog) != 0)
        return ListenTcp(port, backlog);
    TSocket second = bound(main.LocalPort(), true);
    if (second.Valid() && ::listen(second.Fd(), backlog) == 0)
        lane = std::move(second);
    return main;
}

bool SteerConnectAttempts(int listenFd, const std::vector<uint32_t> &sources)
{
    std::vector<sock_filter> code = AddressProgram(sources, false, 1, 0);
    if (code.empty())
        return false;
    const sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
    return ::setsockopt(listenFd, SOL_SOCKET, SO_ATTACH_REUSEPORT_CBPF, &program, sizeof program) == 0;
}

QByteArray FrameBytes(const QByteArray &payload)
{
    QByteArray out(4, '\0');
    qToBigEndian<int32_t>(static_cast<int32_t>(payload.size()), out.data());
    out.append(payload);
    return out;
}

void WriteFrame(TSocket &socket, const QByteArray &payload, int timeoutMs)
{
    if (payload.size() > MaxFrameSize)
        throw ENetError(QStringLiteral("Message too long"));
    const QByteArray frame = FrameBytes(payload);
    socket.SendAll(frame.constData(), frame.size(), QDeadlineTimer(timeoutMs));
}

QByteArray ReadFrame(TSocket &socket, int timeoutMs, int32_t maxSize)
{
    const QDeadlineTimer deadline(timeoutMs);
    char head[4];
    socket.RecvAll(head, 4, deadline);
    const int32_t len = qFromBigEndian<int32_t>(head);
    if (len <= 0)
        return QByteArray();
    if (len > maxSize)
        throw ENetError(QStringLiteral("Announced message length %1 is too long").arg(len));
    QByteArray payload(len, Qt::Uninitialized);
    socket.RecvAll(payload.data(), len, deadline);
    return payload;
}
