#pragma once
// Shared fixtures of the unit tests.

#include "RegionalSettings.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <ostream>
#include <vector>

// Pins the regional settings for the lifetime of the object.
class ScopedRegionalSettings {
public:
    explicit ScopedRegionalSettings(QChar decimal = QChar(','), QChar thousand = QChar(' '));
    ~ScopedRegionalSettings();

private:
    TRegionalSettings FSaved;
};

// Pins the interface language for the lifetime of the object.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const QString &language);
    ~ScopedLanguage();

private:
    QString FSaved;
};

// Sets an environment variable (a null text: removes it) for the lifetime
// of the object.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QString &value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *FName;
    bool FHad;
    QByteArray FOld;
};

// How long a test waits for work of the programs it drives (a service to
// answer, a program to log in): `ms`, what a Release build needs on a busy
// machine, times the slowness of this build (its BORVINA_TEST_TIMEOUT_SCALE,
// which scales every test's time limit too: six for a sanitized build).
int TestWaitMs(int ms);

// A port held for the life of the object, for a server of the test to
// listen on: a socket bound to it on every address with SO_REUSEADDR that
// never listens. The server binds it with SO_REUSEADDR too and listens
// beside it, as often as it starts again; a connection of any other program
// on the machine, from any address, which the kernel could otherwise give
// the port as its own end while the server does not listen there (not yet,
// or no more) and which would keep it (open, or for a minute in TIME_WAIT),
// never gets it: the kernel gives connections only ports that nobody bound.
class TPortHold {
public:
    // A port of the kernel's choice; Port() is 0 when none could be held.
    TPortHold();
    ~TPortHold();
    TPortHold(const TPortHold &) = delete;
    TPortHold &operator=(const TPortHold &) = delete;
    int Port() const { return FPort; }

private:
    int FFd = -1;
    int FPort = 0;
};

// A port for a server of the test, of the program's or of one it starts:
// held (TPortHold) until the program ends, so that no connection or other
// program takes it between this choice and the server's start, however late
// that comes on a busy machine; never the same port twice. A port that
// nobody listens on stays closed. Thread-safe.
uint16_t FreePort();

// A connection of another program whose own end is the given port of a
// loopback address (127.0.0.1, or a second one such as 127.0.0.2), as any
// outgoing connection on the machine may be given a port that nobody holds
// (a plain socket, without SO_REUSEADDR). `timeWait`: closed again by that
// end first, so that the port stays in TIME_WAIT; else left open until the
// object ends. Held() is false when the port could not be taken.
class TConnectionFromPort {
public:
    TConnectionFromPort(int port, bool timeWait, const char *address = "127.0.0.1");
    ~TConnectionFromPort();
    TConnectionFromPort(const TConnectionFromPort &) = delete;
    TConnectionFromPort &operator=(const TConnectionFromPort &) = delete;
    bool Held() const { return FHeld; }

private:
    int Keep(int fd);
    void Drop(int fd);

    std::vector<int> FFds;
    bool FHeld = false;
};

// "01 ff 20" -> bytes; blanks are ignored.
QByteArray Hex(const char *text);

// Readable QString values in test failure messages.
void PrintTo(const QString &text, std::ostream *os);
