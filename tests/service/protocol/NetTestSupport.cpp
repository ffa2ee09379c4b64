/*
 * Opens loopback TCP connections for the network tests and reads the kernel's own view of sockets
 * and processes. Both public connect functions run through one helper that binds the client's
 * source address before it connects, and both state questions run through one TCP_INFO query. The
 * queue length and the thread count are parsed from text under /proc, which ties the code to
 * Linux. The calls share no state, and a failed connection is reported as ENetError.
 */
#include "NetTestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QList>

#include <algorithm>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TSocket Connect(const QString &source, uint16_t port, bool wait)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (wait ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0)
        throw ENetError(QStringLiteral("socket failed"));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.toLatin1().constData(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    // The source port stays zero, so the system picks a free one. EINPROGRESS is the normal result
    // of a non-blocking connect and counts as an error only when the caller waits.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof(from)) != 0
        || (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof(to)) != 0 && (wait || errno != EINPROGRESS))) {
        // Kept before close, which may overwrite errno.
        const int err = errno;
        ::close(fd);
        throw ENetError(QStringLiteral("connect from %1 failed: %2").arg(source).arg(err));
    }
    return wait ? TSocket(fd) : TSocket(fd, TSocket::TNonBlocking{});
}

} // namespace

TSocket ConnectFrom(const QString &source, uint16_t port) { return Connect(source, port, true); }

TSocket ConnectFromNoWait(const QString &source, uint16_t port) { return Connect(source, port, false); }

int ListenQueueLength(uint16_t port)
{
    // For a listening socket the system's table shows the queue's length
    // where other sockets show the bytes received and not yet read.
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    // The table prints ports as four upper-case hex digits: 80 is 0050, 41000 is A028.
    const QByteArray ownPort = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    // A port may have several listening sockets (a server's lane beside its
    // listener): their queues together.
    table.readLine();
    int queued = -1;
    for (QByteArray line = table.readLine(); !line.isEmpty(); line = table.readLine()) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // sl local_address rem_address st tx_queue:rx_queue ...
        if (f.size() < 5 || f[3] != "0A" || !f[1].endsWith(":" + ownPort))
            continue;
        bool ok = false;
        const int n = f[4].mid(f[4].indexOf(':') + 1).toInt(&ok, 16);
        if (!ok)
            return -1;
        // The first match lifts -1 to 0 before adding, so two listeners with 2 and 3 waiting give
        // 5.
        queued = std::max(queued, 0) + n;
    }
    return queued;
}

int ThreadsOf(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return 0;
}

void RaiseDescriptorSoftLimit()
{
    rlimit rl = {};
    if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &rl);
    }
}

bool ClosedByPeer(TSocket &socket, int timeoutMs)
{
    char buf[256];
    const QDeadlineTimer deadline(timeoutMs);
    try {
        // Only an exception ends the loop. The one deadline covers all the reads, so a peer that
        // keeps sending cannot extend the wait.
        for (;;)
            socket.RecvAll(buf, sizeof(buf), deadline);
    } catch (const ENetError &e) {
        return !QString::fromUtf8(e.what()).contains(QStringLiteral("time-out"));
    }
}

namespace {

int TcpState(const TSocket &socket)
{
    tcp_info info{};
    socklen_t size = sizeof info;
    // A failed query gives -1, which equals no TCP state, so both questions below answer false.
    return ::getsockopt(socket.Fd(), IPPROTO_TCP, TCP_INFO, &info, &size) == 0 ? info.tcpi_state : -1;
}

} // namespace

bool Attempting(const TSocket &socket) { return TcpState(socket) == TCP_SYN_SENT; }

bool Completed(const TSocket &socket) { return TcpState(socket) == TCP_ESTABLISHED; }
