/*
 * Plays workstations that accept connections and stay mute. The constructor opens the listeners
 * and then starts one thread, which polls the stop event, the listeners and the open connections
 * together. The listener list is complete before the thread starts and does not change afterwards,
 * so it needs no lock, and the round counts are atomic because tests read them meanwhile.
 */
#include "SilentWorkstations.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

TSilentWorkstations::TSilentWorkstations(int count)
{
    for (int i = 0; i < count; ++i)
        FListeners.push_back(ListenTcp(0, 64));
    FStop = ::eventfd(0, EFD_CLOEXEC);
    FThread = std::thread([this] { Serve(); });
}

TSilentWorkstations::~TSilentWorkstations()
{
    // An eventfd takes exactly eight bytes. The write ends a poll that otherwise waits without
    // limit, and the join must come before the close so that the thread never polls a closed
    // descriptor.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(FStop, &one, sizeof one);
    FThread.join();
    ::close(FStop);
}

void TSilentWorkstations::Serve()
{
    std::vector<TSocket> open;
    std::vector<pollfd> fds;
    char sink[4096];
    for (;;) {
        fds.clear();
        // The order fixes the indexes used below: stop event, listeners, connections. With three
        // listeners the first connection is fds[4].
        fds.push_back({FStop, POLLIN, 0});
        for (const TSocket &l : FListeners)
            fds.push_back({l.Fd(), POLLIN, 0});
        for (const TSocket &c : open)
            fds.push_back({c.Fd(), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents)
            return;
        // The closings first: the service closes a round's connections
        // before it opens those of the next, so a round has ended before
        // the next one's connections are taken.
        const size_t wasOpen = open.size();
        // Backwards, so that an erase shifts only connections already handled and i still matches
        // its entry in fds.
        for (size_t i = open.size(); i-- > 0;) {
            if (!fds[1 + FListeners.size() + i].revents)
                continue;
            // The probe, never answered, read to its end or to the close.
            ssize_t n;
            while ((n = ::recv(open[i].Fd(), sink, sizeof sink, 0)) > 0) {
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue;
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (wasOpen > 0 && open.empty())
            ++FEnded;
        for (size_t l = 0; l < FListeners.size(); ++l) {
            if (!fds[1 + l].revents)
                continue;
            for (;;) {
                const int fd = ::accept4(FListeners[l].Fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0)
                    break;
                if (open.empty())
                    ++FBegun;
                open.emplace_back(fd, TSocket::TNonBlocking{});
                ++FConnections;
            }
        }
    }
}
