#pragma once
// Private helpers of the database layer: the client library's master and
// utility interfaces, status objects and the conversion of Firebird errors.

#include "IBDatabase.h"

#include <firebird/Interface.h>

#include <QByteArray>

namespace IBInternal {

// The client library's master interface; at its first use the environment
// of the client is set (IBEnsureEnvironment) and SIGINT and SIGTERM are left
// with the handling the program gave them, not the client's own.
Firebird::IMaster *Master();
Firebird::IUtil *Util();

// One status object for a sequence of calls; calls raise FbException.
//
// Calls on a connection take the status of that connection. The client
// library keeps the last answer of a server connection and, when the next
// call finds the server gone, raises that answer again: an earlier failure
// would stand for the lost connection, and the connection would not be
// opened again. So when a call of a connection's status failed for any
// reason but a lost connection, the connection is asked once more (a ping)
// before the failure goes on: its last answer is then no failure. A ping
// that fails is left to the next call, which meets the lost connection.
class TStatus {
public:
    TStatus();
    explicit TStatus(const TIBDatabase &connection);
    ~TStatus();
    TStatus(const TStatus &) = delete;
    TStatus &operator=(const TStatus &) = delete;
    Firebird::ThrowStatusWrapper *operator->() { return &FWrapper; }
    Firebird::ThrowStatusWrapper *get() { return &FWrapper; }

private:
    const TIBDatabase *FConnection = nullptr;
    Firebird::IStatus *FStatus;
    Firebird::ThrowStatusWrapper FWrapper;
};

// Whether a Firebird error code says that the connection itself is gone:
// the server away, the connection broken, the database shut.
bool IsConnectionLostCode(long code);
// Whether it says that the database is shut by its administrator (the
// server answers; the database takes no connection until it is online).
bool IsDatabaseShutCode(long code);

// EIBError with Firebird's text of the status.
EIBError ErrorFromStatus(const Firebird::IStatus *status);
inline EIBError ErrorFrom(const Firebird::FbException &e) { return ErrorFromStatus(e.getStatus()); }
// The same, named after the database whose connection raised it.
inline EIBError ErrorFrom(const Firebird::FbException &e, const TIBDatabase &database)
{
    EIBError error = ErrorFromStatus(e.getStatus());
    error.SetDatabaseName(database.DatabaseName());
    return error;
}

// Releases a reference-counted interface at the end of a scope.
template <typename T>
class TRef {
public:
    explicit TRef(T *p = nullptr) : FPtr(p) {}
    ~TRef() { reset(); }
    TRef(const TRef &) = delete;
    TRef &operator=(const TRef &) = delete;
    T *get() const { return FPtr; }
    T *operator->() const { return FPtr; }
    T *release() { T *p = FPtr; FPtr = nullptr; return p; }
    void reset(T *p = nullptr)
    {
        if (FPtr)
            FPtr->release();
        FPtr = p;
    }

private:
    T *FPtr;
};

// Disposes an XpbBuilder at the end of a scope.
class TXpb {
public:
    TXpb(TStatus &status, unsigned kind);
    ~TXpb();
    TXpb(const TXpb &) = delete;
    TXpb &operator=(const TXpb &) = delete;
    Firebird::IXpbBuilder *operator->() const { return FBuilder; }
    unsigned Length();
    const unsigned char *Buffer();

private:
    TStatus &FStatus;
    Firebird::IXpbBuilder *FBuilder;
};

// The Windows-1251 form of a statement text; EIBError when a character has
// none.
QByteArray SqlBytes(const QString &sql);

} // namespace IBInternal
