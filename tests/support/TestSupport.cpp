/*
 * Gives tests objects that change a process-wide setting and put it back, and sockets that occupy
 * ports. The scoped objects read the old value before setting the new one, so nested ones must end
 * in reverse order, as local variables do. TPortHold keeps a port bound without listening,
 * FreePort() stores such holds for the life of the program, and TConnectionFromPort occupies a
 * port with a real loopback connection.
 */
#include "TestSupport.h"
#include "Translation.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

ScopedRegionalSettings::ScopedRegionalSettings(QChar decimal, QChar thousand)
    : FSaved(TRegionalSettings::Current())
{
    // Starts from a default-constructed object, not from the current settings; only the separators
    // are chosen here.
    TRegionalSettings s;
    s.DecimalSeparator = decimal;
    s.ThousandSeparator = thousand;
    TRegionalSettings::Set(s);
}

ScopedRegionalSettings::~ScopedRegionalSettings() { TRegionalSettings::Set(FSaved); }

int TestWaitMs(int ms) { return ms * BORVINA_TEST_TIMEOUT_SCALE; }

ScopedLanguage::ScopedLanguage(const QString &language) : FSaved(CurrentLanguage())
{
    UseLanguage(language);
}

ScopedLanguage::~ScopedLanguage() { UseLanguage(FSaved); }

// Only the pointer `name` is kept, so the text must outlive the object, as a literal does. FHad is
// needed because qgetenv returns an empty value both for an unset variable and for an empty one.
ScopedEnv::ScopedEnv(const char *name, const QString &value)
    : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name))
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value.toUtf8());
}

ScopedEnv::~ScopedEnv()
{
    if (FHad)
        qputenv(FName, FOld);
    else
        qunsetenv(FName);
}

TPortHold::TPortHold()
{
    // Not inherited by the programs the test starts.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port in the zeroed address is 0, which asks the kernel to choose; getsockname then reads
    // the choice.
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t length = sizeof address;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0
        || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        return;
    }
    FFd = fd;
    FPort = ntohs(address.sin_port);
}

TPortHold::~TPortHold()
{
    if (FFd >= 0)
        ::close(FFd);
}

uint16_t FreePort()
{
    static std::mutex lock;
    // A TPortHold cannot be copied or moved; the list builds it in place and leaves it there.
    static std::list<TPortHold> held;
    const std::lock_guard guard(lock);
    if (held.emplace_back().Port() == 0)
        throw std::runtime_error("no port could be held");
    return static_cast<uint16_t>(held.back().Port());
}

namespace {

sockaddr_in Loopback(int port, const char *address = "127.0.0.1")
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

} // namespace

TConnectionFromPort::TConnectionFromPort(int port, bool timeWait, const char *address)
{
    const int listener = Keep(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in peer = Loopback(0);
    socklen_t length = sizeof peer;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&peer), sizeof peer) != 0 || ::listen(listener, 1) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&peer), &length) != 0)
        return;
    // Without SO_REUSEADDR the bind fails on a port that a TPortHold has. Until Keep() is called,
    // the socket must be closed by hand.
    const int own = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in at = Loopback(port, address);
    if (::bind(own, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0) {
        ::close(own);
        return;
    }
    Keep(own);
    if (::connect(own, reinterpret_cast<sockaddr *>(&peer), sizeof peer) != 0)
        return;
    // The kernel completes the connect through the listener's backlog, so one thread can do both
    // ends in turn.
    const int accepted = Keep(::accept(listener, nullptr, nullptr));
    FHeld = true;
    if (timeWait) {
        // The end that closes first is the one left in TIME_WAIT. The read returns once that close
        // has arrived, and only then is the other end closed.
        Drop(own);
        char byte = 0;
        (void)::read(accepted, &byte, 1);
        Drop(accepted);
    }
}

TConnectionFromPort::~TConnectionFromPort()
{
    for (int fd : FFds)
        ::close(fd);
}

int TConnectionFromPort::Keep(int fd)
{
    if (fd >= 0)
        FFds.push_back(fd);
    return fd;
}

void TConnectionFromPort::Drop(int fd)
{
    ::close(fd);
    // Forgotten here so that the destructor does not close the number again, when it may belong to
    // another file. `fd` must be one that Keep() stored.
    FFds.erase(std::find(FFds.begin(), FFds.end(), fd));
}

QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
