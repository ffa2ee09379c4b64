#include "NetTestSupport.h"

#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

TSocket ConnectFrom(const QString &source, uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw ENetError(QStringLiteral("socket failed"));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.toLatin1().constData(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof(from)) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof(to)) != 0) {
        const int err = errno;
        ::close(fd);
        throw ENetError(QStringLiteral("connect from %1 failed: %2").arg(source).arg(err));
    }
    return TSocket(fd);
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
        for (;;)
            socket.RecvAll(buf, sizeof(buf), deadline);
    } catch (const ENetError &e) {
        return !QString::fromUtf8(e.what()).contains(QStringLiteral("time-out"));
    }
}
