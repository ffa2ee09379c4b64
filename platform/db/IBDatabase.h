#pragma once
// Our access layer over the Firebird client library (the OO API of
// firebird/Interface.h): database connections and read-committed
// transactions. Statements are in IBSQL.h, the services interface in
// IBServices.h, DDL scripts in IBScript.h, system-table checks in IBMeta.h.
//
// A database name is either a local file path, opened in-process by the
// embedded engine, or "host:path" / "host/port:path", sent to a Firebird
// server. Texts travel as Windows-1251 (the connection's lc_ctype) and
// reach the program as QString through the one codec of common/Win1251.h.
//
// Every failure raises EIBError with Firebird's own message text and SQL
// code. The password of a connection is never part of a message or a log
// line. Objects of this layer are used from one thread at a time; statements
// and transactions must not outlive their database.
//
// A connection that the server breaks (it restarted, the network failed) is
// opened again by the layer itself: the statement or the start of a
// transaction that met the broken connection reopens it once and runs again
// when nothing can be lost by that: no transaction of the database holds
// writes that were not committed, and no other statement is in the middle
// of its rows. Otherwise the error goes to the caller and the next statement
// reopens the connection. A commit that fails so is never repeated: whether
// it reached the database cannot be known.

#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

class TIBDatabase;
class TIBTransaction;
class TIBSQL;

// A database error: Firebird's message text (all its lines), the SQL code and
// the first Firebird error code (isc_...); errors of the layer itself carry
// codes 0. Beside them, every Firebird error code of the engine's answer in
// its order and the system's error number (errno) that it gave for a file or
// the network, so that the cause can be told by code, not by the English of
// the text.
class EIBError : public std::runtime_error {
public:
    explicit EIBError(const QString &message, int sqlCode = 0, long ibErrorCode = 0);
    EIBError(const QString &message, int sqlCode, std::vector<long> ibErrorCodes, int osErrorCode);
    QString Message() const { return FMessage; }
    int SQLCode() const { return FSQLCode; }
    long IBErrorCode() const { return FIBErrorCode; }
    // Every Firebird error code of the answer, the first one first; empty
    // for an error of the layer itself.
    const std::vector<long> &IBErrorCodes() const { return FIBErrorCodes; }
    // The system's error number behind a failure to reach a file or the
    // network (ENOENT, EACCES, ENOSPC...), 0 when the answer gave none. A
    // server passes it on as the system's text; the layer takes the number
    // back from that text.
    int OSErrorCode() const { return FOSErrorCode; }
    // Whether the engine gave the error when asked to open (or create) the
    // database, be it by Open or by a connection opened again on the way of
    // a statement.
    bool AtOpening() const { return FAtOpening; }
    void SetAtOpening(bool on) { FAtOpening = on; }
    // The name (local path or [host[/port]:]path) of the database whose
    // connection raised the error; empty for errors of no connection.
    const QString &DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &name) { FDatabaseName = name; }

private:
    QString FMessage;
    int FSQLCode;
    long FIBErrorCode;
    std::vector<long> FIBErrorCodes;
    int FOSErrorCode = 0;
    bool FAtOpening = false;
    QString FDatabaseName;
};

// What an error of the engine says of the database, told by its codes and
// the system's error number behind them.
enum class TIBFailure {
    Other,        // none of those below
    Unreachable,  // the server does not answer, or the connection is broken
    Shut,         // shut down by its administrator
    NoFile,       // no database file at the path (or a folder there)
    NoAccess,     // the system refused the file or its folder, or the file
                  // opens for reading only
    LoginRefused, // the server refused the account
    NotADatabase, // the file is no database of this engine, or damaged
    NoSpace,      // the disk (or the user's quota) is full
};
TIBFailure IBFailureOf(const EIBError &error);

// A database account. The embedded engine does not check the password, a
// server does.
struct TIBAccount {
    QString UserName;
    QString Password;
};

// The database administrator account as shipped; installations change it in
// their settings, and programs take it from there.
inline const QString DefaultIBUserName = QStringLiteral("SYSDBA");
inline const QString DefaultIBPassword = QStringLiteral("quillbank");
TIBAccount DefaultIBAccount();

// The character set of every connection and of the databases we create.
inline const QString IBCharSet = QStringLiteral("WIN1251");

// Read-committed transaction ("read_committed", "rec_version", "nowait"),
// read-write unless made read-only.
class TIBTransaction {
public:
    explicit TIBTransaction(TIBDatabase &database);
    // An active transaction is committed (nothing written is dropped
    // silently); a failure is logged.
    ~TIBTransaction();
    TIBTransaction(const TIBTransaction &) = delete;
    TIBTransaction &operator=(const TIBTransaction &) = delete;

    TIBDatabase &Database() const { return FDatabase; }
    bool InTransaction() const { return FHandle != nullptr; }
    // A read-only transaction writes nothing; a read-only read-committed
    // one does not hold back the garbage collection of the database while
    // it stays open. Takes effect at the next StartTransaction.
    void SetReadOnly(bool on) { FReadOnly = on; }
    bool ReadOnly() const { return FReadOnly; }

    // Raise EIBError when the database is not connected or the transaction
    // is (for StartTransaction) or is not (for the others) active.
    void StartTransaction();
    void Commit();
    // Inside a TIBWholeChange of this transaction it keeps the work pending.
    void CommitRetaining();
    void Rollback();
    // Inside a TIBWholeChange it drops the whole change so far.
    void RollbackRetaining();
    // Ends the transaction without committing, whatever happens: rolls it
    // back, or lets the handle go when the server refuses (the engine then
    // drops its work). Nothing when not active; never raises. For a writer
    // whose work must never be committed once it failed.
    void Drop() noexcept;

    // For the layer: the handle, nullptr when not active.
    Firebird::ITransaction *Handle() const { return FHandle; }
    // Whether a statement wrote in the transaction since it began or was
    // last committed or rolled back retaining.
    bool HasWrites() const { return FHandle != nullptr && FWrote; }

private:
    friend class TIBDatabase;
    friend class TIBSQL;
    void CheckActive(const char *operation) const;
    void Ended();
    void StartOnce();
    // A commit or rollback that failed: a broken connection is dropped.
    [[noreturn]] void EndFailed(const EIBError &error);

    friend class TIBWholeChange;
    TIBDatabase &FDatabase;
    Firebird::ITransaction *FHandle = nullptr;
    bool FReadOnly = false;
    bool FWrote = false;
    int FWholeChanges = 0;
};

// A change made of steps that each commit retaining (they are also used on
// their own) but must be stored whole or not at all: while the object
// lives, CommitRetaining of the transaction keeps the work pending. Done()
// commits it; an object destroyed without Done() (a step raised) rolls it
// back, logging a failure of the rollback. Nested ones join the outermost.
class TIBWholeChange {
public:
    explicit TIBWholeChange(TIBTransaction &transaction);
    ~TIBWholeChange();
    TIBWholeChange(const TIBWholeChange &) = delete;
    TIBWholeChange &operator=(const TIBWholeChange &) = delete;
    void Done();

private:
    TIBTransaction &FTransaction;
    bool FDone = false;
};

class TIBDatabase {
public:
    TIBDatabase();
    // Close() when connected; a failure is logged.
    ~TIBDatabase();
    TIBDatabase(const TIBDatabase &) = delete;
    TIBDatabase &operator=(const TIBDatabase &) = delete;

    // Local path or [host[/port]:]path; only while disconnected.
    void SetDatabaseName(const QString &name);
    const QString &DatabaseName() const { return FDatabaseName; }
    // The account of the next Open or CreateDatabase.
    void SetAccount(const TIBAccount &account);
    const QString &UserName() const { return FAccount.UserName; }
    // SQL dialect of the statements (1 unless set); also the dialect of the
    // databases created.
    void SetSQLDialect(int dialect);
    int SQLDialect() const { return FSQLDialect; }
    // Whether a database made by CreateDatabase writes its pages to disk at
    // once (on unless set); off only for throw-away databases such as those
    // of tests.
    void SetForcedWrites(bool on) { FForcedWrites = on; }

    // Connects; EIBError when the database cannot be opened.
    void Open();
    // Creates the database file (page size, the dialect, default character
    // set WIN1251) and stays connected to it.
    void CreateDatabase(int pageSize = 8192);
    // Whether the program holds the connection: open, or broken by the
    // server and to be opened again by the next statement (Lost()).
    bool Connected() const { return FAttachment != nullptr || FLost; }
    // Closes the statements' cursors, commits the active transactions and
    // disconnects. EIBError when the server refuses (the connection is then
    // dropped all the same).
    void Close();
    // Drops the connection and its transactions without committing; never
    // raises.
    void ForceClose() noexcept;
    // Whether the error says that the connection itself is gone (the server
    // stopped or shut the database down, the network failed): nothing more
    // can be done on it.
    static bool IsConnectionLost(const EIBError &error);
    // Whether it says that the database is shut by its administrator (a
    // lost connection as well): the server answers, but the database takes
    // no connection until it is brought online again.
    static bool IsDatabaseShut(const EIBError &error);
    // Whether the connection was found broken and has not been opened
    // again yet (the server is still away).
    bool Lost() const { return FLost; }
    // Deletes the connected database file.
    void DropDatabase();

    // The transaction that statements use unless given another one.
    TIBTransaction &DefaultTransaction() { return *FDefaultTransaction; }

    // Runs one statement without parameters in the default transaction
    // (started when needed) and commits it retaining.
    void ExecuteImmediate(const QString &sql);
    // GEN_ID(generator, step): the generator's name must be a plain SQL
    // identifier; EIBError otherwise.
    qint64 GenId(const QString &generator, qint64 step = 1);

    // For the layer.
    Firebird::IAttachment *Attachment() const { return FAttachment; }
    void CheckConnected() const;

private:
    friend class TIBTransaction;
    friend class TIBSQL;
    void Attach(bool create, int pageSize);
    // A new attachment under the name and the account; EIBError when the
    // database cannot be opened.
    Firebird::IAttachment *NewAttachment(bool create, int pageSize) const;
    void EndAll(bool commit);
    // Opens a connection found broken before; then as CheckConnected.
    void EnsureConnected();
    // Drops a broken connection: its transactions end without commit, the
    // cursors of its statements fail at their next row; the next statement
    // opens it again.
    void DropLost() noexcept;
    // After `error` of an operation: a broken connection is dropped and,
    // when running the operation again loses nothing, opened again at once
    // (true: the caller runs it once more); when it would lose work, the
    // error is raised as WhyLost tells it. EIBError when it cannot be
    // opened again. `except` is the statement that met the error.
    bool Reconnected(const EIBError &error, const TIBSQL *except);
    // The error to raise for a connection found broken: the error itself,
    // or, for a connection shut down under its work without a reason, the
    // database shut when a new connection finds it so.
    EIBError WhyLost(const EIBError &error) const;
    // Runs `once`, and once more when it met a broken connection that
    // Reconnected opened again.
    template <typename TOnce>
    void RunReconnecting(const TIBSQL *except, TOnce &&once)
    {
        try {
            once();
        } catch (const EIBError &e) {
            if (!Reconnected(e, except))
                throw;
            once();
        }
    }

    QString FDatabaseName;
    TIBAccount FAccount;
    int FSQLDialect = 1;
    bool FForcedWrites = true;
    bool FLost = false;
    Firebird::IAttachment *FAttachment = nullptr;
    std::vector<TIBTransaction *> FTransactions;
    std::vector<TIBSQL *> FStatements;
    std::unique_ptr<TIBTransaction> FDefaultTransaction;
};
