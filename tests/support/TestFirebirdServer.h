#pragma once
// A Firebird server of the test's own: the Debian server binary run as the
// test's user on a loopback port that the object holds from its start to
// its end (nothing else on the machine takes it while the server is
// stopped, so a restart listens there again), from a folder of its own (its
// firebird.conf, its lock folder, its security database with a SYSDBA
// password made for this run). It is stopped when the object ends, and dies
// with the test process should that end first; the machine's own server and
// its files are never touched.
//
// A machine without the server binary (package firebird3.0-server) cannot
// run these tests: Missing() says so, and the test skips.

#include "IBDatabase.h"
#include "TestSupport.h"
#include "TestUsers.h"

#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

#include <optional>

class TTestFirebirdServer {
public:
    // Makes the folder and the security database and starts the server;
    // Error() says what failed, Missing() whether the server is not
    // installed here at all.
    TTestFirebirdServer();
    // The server run as a user of its own, as an installation runs it: its
    // folder and files are that user's.
    explicit TTestFirebirdServer(const TTestUser &runAs);
    ~TTestFirebirdServer();
    TTestFirebirdServer(const TTestFirebirdServer &) = delete;
    TTestFirebirdServer &operator=(const TTestFirebirdServer &) = delete;

    bool Missing() const { return FMissing; }
    bool Running() const { return FPid > 0; }
    const QString &Error() const { return FError; }

    int Port() const { return FPort; }
    // "127.0.0.1/<port>", the server of a "host/port:path" name.
    QString ServerText() const;
    // The name under which the server opens a file of its folder.
    QString Connection(const QString &file) const;
    // The folder where the server keeps databases (inside its own folder).
    QString DataFolder() const;
    TIBAccount Account() const { return {QStringLiteral("SYSDBA"), FPassword}; }

    // Stops the server (SIGTERM, SIGKILL after 10 s) and waits for its end;
    // its connections are then broken.
    void Stop();
    // Starts it again on the same port, so that the names handed out before
    // reach it again; false (Error() says why) when it does not listen
    // within 15 s.
    bool Start();

    // Runs gfix (package firebird3.0-utils) as SYSDBA on a database of this
    // server, e.g. {"-shut", "full", "-force", "0"} to shut it down at once
    // for everybody, {"-online", "normal"} to bring it back; gfix's error
    // text, empty when it did.
    QString Gfix(const QString &file, const QStringList &args) const;

    // The server binary: $BORVINA_FIREBIRD_SERVER, else Debian's.
    static QString ServerBinary();

private:
    void Begin();
    bool Prepare();

    QTemporaryDir FDir;
    QString FPassword;
    // Ended after the server (the destructor stops it first).
    TPortHold FPortHold;
    int FPort = 0;
    pid_t FPid = -1;
    bool FMissing = false;
    std::optional<TTestUser> FRunAs;
    QString FError;
};
