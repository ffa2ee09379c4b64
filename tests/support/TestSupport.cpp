#include "TestSupport.h"
#include "Translation.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

ScopedRegionalSettings::ScopedRegionalSettings(QChar decimal, QChar thousand)
    : FSaved(TRegionalSettings::Current())
{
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

TLoopbackPortHold::TLoopbackPortHold()
{
    // Not inherited by the programs the test starts.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    const int on = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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

TLoopbackPortHold::~TLoopbackPortHold()
{
    if (FFd >= 0)
        ::close(FFd);
}

QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
