// Preloaded into a process (LD_PRELOAD), counts the connection filters it
// attaches to its sockets or takes off them, so that a test can watch what
// the service's defence costs the system from outside the service. The
// count is kept in the file named by FILTER_COUNT_FILE (eight bytes, which
// the test maps too); without it nothing is counted. Every call goes on to
// the system's setsockopt unchanged.

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::atomic<uint64_t> *Count()
{
    static std::atomic<uint64_t> *const count = []() -> std::atomic<uint64_t> * {
        const char *path = std::getenv("FILTER_COUNT_FILE");
        if (!path)
            return nullptr;
        const int fd = ::open(path, O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        void *shared = ::mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ::close(fd);
        return shared == MAP_FAILED ? nullptr : static_cast<std::atomic<uint64_t> *>(shared);
    }();
    return count;
}

} // namespace

extern "C" int setsockopt(int fd, int level, int name, const void *value, socklen_t length)
{
    using TSetSockOpt = int (*)(int, int, int, const void *, socklen_t);
    static const auto system = reinterpret_cast<TSetSockOpt>(::dlsym(RTLD_NEXT, "setsockopt"));
    if (level == SOL_SOCKET && (name == SO_ATTACH_FILTER || name == SO_DETACH_FILTER))
        if (std::atomic<uint64_t> *count = Count())
            count->fetch_add(1);
    return system(fd, level, name, value, length);
}
