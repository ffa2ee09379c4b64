/*
 * Manages a Firebird connection and its transactions, also across a broken link. Each transaction
 * enters itself in the database's list, and the database walks its lists of statements and
 * transactions to end them before it detaches. Engine exceptions become EIBError; one that means a
 * lost connection drops the attachment and marks it as lost, so that a later operation can attach
 * again. Where uncommitted writes or unread rows went with the connection, the error is raised
 * instead of being passed over. TIBWholeChange holds back retaining commits so that several steps
 * are committed or taken back together.
 */
#include "IBDatabase.h"
#include "IBServerName.h"

#include "IBInternal.h"
#include "IBLog.h"
#include "IBSQL.h"

#include <ibase.h>

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

using namespace IBInternal;

EIBError::EIBError(const QString &message, int sqlCode, long ibErrorCode)
    : std::runtime_error(message.toStdString()), FMessage(message), FSQLCode(sqlCode),
      FIBErrorCode(ibErrorCode)
{
    if (ibErrorCode != 0)
        FIBErrorCodes.push_back(ibErrorCode);
}

// front() must be read before the list is moved from, so FIBErrorCode has to stay declared ahead
// of FIBErrorCodes: members are initialised in order of declaration.
EIBError::EIBError(const QString &message, int sqlCode, std::vector<long> ibErrorCodes, int osErrorCode)
    : std::runtime_error(message.toStdString()), FMessage(message), FSQLCode(sqlCode),
      FIBErrorCode(ibErrorCodes.empty() ? 0 : ibErrorCodes.front()), FIBErrorCodes(std::move(ibErrorCodes)),
      FOSErrorCode(osErrorCode)
{
}

// "srv:/data/a.fdb" gives "srv", and a path without a colon gives "localhost". A host name of one
// letter is taken for a drive.
QString ServerNameFromPath(const QString &connection, const QString &computerName)
{
    const qsizetype colon = connection.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return QStringLiteral("localhost");
    // A drive letter names a file of this computer.
    if (colon == 1 && connection[0].isLetter())
        return computerName;
    return connection.left(colon);
}

// The first test that matches decides, so an error with both a shutdown and a network code counts
// as Shut. Codes are looked for in the whole list, because the telling one need not come first.
TIBFailure IBFailureOf(const EIBError &error)
{
    const std::vector<long> &codes = error.IBErrorCodes();
    const auto has = [&codes](long code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); };
    if (has(isc_shutdown))
        return TIBFailure::Shut;
    if (TIBDatabase::IsConnectionLost(error) || has(isc_network_error) || has(isc_net_connect_err)
        || has(isc_conn_lost) || has(isc_lost_db_connection))
        return TIBFailure::Unreachable;
    if (has(isc_login))
        return TIBFailure::LoginRefused;
    if (has(isc_lock_dir_access))
        return TIBFailure::NoAccess;
    const bool fileOperation = has(isc_io_error)
        || std::any_of(codes.begin(), codes.end(),
                       [](long code) { return code >= isc_io_create_err && code <= isc_io_access_err; });
    if (fileOperation) {
        switch (error.OSErrorCode()) {
        case ENOENT:
        case ENOTDIR:
        case EISDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return TIBFailure::NoFile;
        case EACCES:
        case EPERM:
        case EROFS:
            return TIBFailure::NoAccess;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return TIBFailure::NoSpace;
        case 0:
            // The file opened, but its pages do not read as a database
            // (shorter than a database's header).
            if (!has(isc_io_open_err) && !has(isc_io_create_err) && !has(isc_io_access_err))
                return TIBFailure::NotADatabase;
            return TIBFailure::Other;
        default:
            return TIBFailure::Other;
        }
    }
    // A file that opens for reading only is refused for writing at the
    // opening; at work the same code refuses a statement its privilege.
    if (has(isc_no_priv) && error.AtOpening())
        return TIBFailure::NoAccess;
    if (has(isc_bad_db_format) || has(isc_wrong_ods) || has(isc_badodsver) || has(isc_db_corrupt))
        return TIBFailure::NotADatabase;
    return TIBFailure::Other;
}

TIBAccount DefaultIBAccount() { return {DefaultIBUserName, DefaultIBPassword}; }

// ---------------------------------------------------------------- transaction

TIBTransaction::TIBTransaction(TIBDatabase &database) : FDatabase(database)
{
    // The destructor and Ended reach back into the database, so a transaction must not outlive it.
    FDatabase.FTransactions.push_back(this);
}

TIBTransaction::~TIBTransaction()
{
    // Freeing an active transaction commits it; a caller who wants the work undone must roll back
    // first. A failed commit is logged and the transaction dropped, since the error must not leave
    // a destructor.
    if (InTransaction()) {
        try {
            Commit();
        } catch (const EIBError &e) {
            IBLog(QStringLiteral("Commit of a transaction being freed failed: ") + e.Message());
            Drop();
        }
    }
    auto &list = FDatabase.FTransactions;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TIBTransaction::CheckActive(const char *operation) const
{
    if (!InTransaction())
        throw EIBError(QStringLiteral("%1: the transaction is not active").arg(QLatin1String(operation)));
}

void TIBTransaction::StartTransaction()
{
    if (InTransaction())
        throw EIBError(QStringLiteral("StartTransaction: the transaction is active already"));
    FDatabase.RunReconnecting(nullptr, [this] { StartOnce(); });
}

void TIBTransaction::StartOnce()
{
    FDatabase.EnsureConnected();
    FWrote = false;
    try {
        TStatus st(FDatabase);
        TXpb tpb(st, Firebird::IXpbBuilder::TPB);
        tpb->insertTag(st.get(), FReadOnly ? isc_tpb_read : isc_tpb_write);
        // Reads see the latest committed version of a row, and a lock conflict is reported at once
        // instead of being waited out.
        tpb->insertTag(st.get(), isc_tpb_read_committed);
        tpb->insertTag(st.get(), isc_tpb_rec_version);
        tpb->insertTag(st.get(), isc_tpb_nowait);
        FHandle = FDatabase.FAttachment->startTransaction(st.get(), tpb.Length(), tpb.Buffer());
    } catch (const Firebird::FbException &e) {
        throw ErrorFrom(e, FDatabase);
    }
}

void TIBTransaction::Ended()
{
    // Cursors do not survive the end of their transaction.
    for (TIBSQL *q : FDatabase.FStatements)
        if (&q->Transaction() == this)
            q->CloseCursor();
}

void TIBTransaction::Commit()
{
    CheckActive("Commit");
    Ended();
    try {
        TStatus st(FDatabase);
        FHandle->commit(st.get()); // releases the handle on success
        // Cleared only on success: after a refused commit the handle stays, so the transaction is
        // still active and can be rolled back.
        FHandle = nullptr;
    } catch (const Firebird::FbException &e) {
        EndFailed(ErrorFrom(e, FDatabase));
    }
}

// Never returns normally. For a lost connection DropLost has cleared the handles of all listed
// transactions, this one included, before the error is thrown; another error leaves the
// transaction as it is.
void TIBTransaction::EndFailed(const EIBError &error)
{
    if (TIBDatabase::IsConnectionLost(error)) {
        FDatabase.DropLost();
        throw FDatabase.WhyLost(error);
    }
    throw error;
}

void TIBTransaction::CommitRetaining()
{
    CheckActive("CommitRetaining");
    // Inside a TIBWholeChange the commit is put off without an error; Done commits once the count
    // is back to zero.
    if (FWholeChanges > 0)
        return;
    try {
        TStatus st(FDatabase);
        FHandle->commitRetaining(st.get());
        FWrote = false;
    } catch (const Firebird::FbException &e) {
        EndFailed(ErrorFrom(e, FDatabase));
    }
}

void TIBTransaction::Rollback()
{
    CheckActive("Rollback");
    Ended();
    try {
        TStatus st(FDatabase);
        FHandle->rollback(st.get());
        FHandle = nullptr;
    } catch (const Firebird::FbException &e) {
        EndFailed(ErrorFrom(e, FDatabase));
    }
}

void TIBTransaction::RollbackRetaining()
{
    CheckActive("RollbackRetaining");
    try {
        TStatus st(FDatabase);
        FHandle->rollbackRetaining(st.get());
        FWrote = false;
    } catch (const Firebird::FbException &e) {
        EndFailed(ErrorFrom(e, FDatabase));
    }
}

TIBWholeChange::TIBWholeChange(TIBTransaction &transaction) : FTransaction(transaction)
{
    // Changes may nest: the count says how many are open, and only the outermost commits or rolls
    // back.
    ++FTransaction.FWholeChanges;
}

TIBWholeChange::~TIBWholeChange()
{
    --FTransaction.FWholeChanges;
    // An unfinished inner change leaves the outcome to the outer one. The rollback below covers
    // everything since the last commit, including writes made before this object came into being.
    if (FDone || FTransaction.FWholeChanges > 0 || !FTransaction.InTransaction())
        return;
    try {
        FTransaction.RollbackRetaining();
    } catch (const EIBError &e) {
        IBLog(QStringLiteral("Rolling back an unfinished change: ") + e.Message());
    }
}

void TIBWholeChange::Done()
{
    if (FDone)
        return;
    FDone = true;
    // This change's own count is taken off for the commit, since CommitRetaining does nothing
    // while the count is above zero, and is put back afterwards for the destructor to take off.
    // With two nested changes the inner Done goes from 2 to 1 and commits nothing, the outer one
    // from 1 to 0 and commits.
    --FTransaction.FWholeChanges;
    try {
        if (FTransaction.FWholeChanges == 0)
            FTransaction.CommitRetaining();
    } catch (...) {
        // Not done after all: the destructor will then roll back if the transaction is still
        // active.
        ++FTransaction.FWholeChanges;
        FDone = false;
        throw;
    }
    ++FTransaction.FWholeChanges;
}

void TIBTransaction::Drop() noexcept
{
    if (!FHandle)
        return;
    Ended();
    try {
        TStatus st(FDatabase);
        FHandle->rollback(st.get());
    } catch (const Firebird::FbException &) {
        // A failed rollback leaves the handle with us, so it is released here; a successful one
        // has released it already.
        FHandle->release();
    }
    FHandle = nullptr;
}

// ------------------------------------------------------------------- database

TIBDatabase::TIBDatabase() : FDefaultTransaction(std::make_unique<TIBTransaction>(*this)) {}

TIBDatabase::~TIBDatabase()
{
    if (Connected()) {
        try {
            Close();
        } catch (const EIBError &e) {
            IBLog(QStringLiteral("Closing the database %1 failed: %2").arg(FDatabaseName, e.Message()));
        }
    }
    // Freed by hand while FTransactions still exists, as the transaction's destructor removes
    // itself from that list.
    FDefaultTransaction.reset();
}

void TIBDatabase::SetDatabaseName(const QString &name)
{
    if (FAttachment)
        throw EIBError(QStringLiteral("The database name cannot change while connected"));
    FDatabaseName = name;
}

void TIBDatabase::SetAccount(const TIBAccount &account) { FAccount = account; }

void TIBDatabase::SetSQLDialect(int dialect)
{
    if (dialect != 1 && dialect != 3)
        throw EIBError(QStringLiteral("SQL dialect %1 is not supported").arg(dialect));
    FSQLDialect = dialect;
}

void TIBDatabase::CheckConnected() const
{
    if (!FAttachment)
        throw EIBError(QStringLiteral("The database is not connected"));
}

void TIBDatabase::EnsureConnected()
{
    // Reopens only a connection that was lost; a database never opened, or closed on purpose,
    // still gets the error of CheckConnected.
    if (FLost && !FAttachment) {
        IBLog(QStringLiteral("Reopening the connection to %1").arg(FDatabaseName));
        Attach(false, 0);
    }
    CheckConnected();
}

void TIBDatabase::Attach(bool create, int pageSize)
{
    if (FAttachment)
        throw EIBError(QStringLiteral("The database is connected already"));
    // NewAttachment throws on failure, which leaves FLost set, so a later EnsureConnected tries
    // again.
    FAttachment = NewAttachment(create, pageSize);
    FLost = false;
}

Firebird::IAttachment *TIBDatabase::NewAttachment(bool create, int pageSize) const
{
    if (FDatabaseName.trimmed().isEmpty())
        throw EIBError(QStringLiteral("No database name"));
    try {
        TStatus st;
        TXpb dpb(st, Firebird::IXpbBuilder::DPB);
        if (!FAccount.UserName.isEmpty())
            dpb->insertString(st.get(), isc_dpb_user_name, FAccount.UserName.toUtf8().constData());
        if (!FAccount.Password.isEmpty())
            dpb->insertString(st.get(), isc_dpb_password, FAccount.Password.toUtf8().constData());
        dpb->insertString(st.get(), isc_dpb_lc_ctype, IBCharSet.toLatin1().constData());
        if (create) {
            dpb->insertInt(st.get(), isc_dpb_page_size, pageSize);
            dpb->insertInt(st.get(), isc_dpb_sql_dialect, FSQLDialect);
            dpb->insertString(st.get(), isc_dpb_set_db_charset, IBCharSet.toLatin1().constData());
            dpb->insertInt(st.get(), isc_dpb_force_write, FForcedWrites ? 1 : 0);
        }
        TRef<Firebird::IProvider> provider(Master()->getDispatcher());
        const QByteArray file = QFile::encodeName(FDatabaseName);
        return create ? provider->createDatabase(st.get(), file.constData(), dpb.Length(), dpb.Buffer())
                      : provider->attachDatabase(st.get(), file.constData(), dpb.Length(), dpb.Buffer());
    } catch (const Firebird::FbException &e) {
        EIBError error = ErrorFrom(e, *this);
        error.SetAtOpening(true);
        throw error;
    }
}

void TIBDatabase::Open() { Attach(false, 0); }

void TIBDatabase::CreateDatabase(int pageSize) { Attach(true, pageSize); }

// Ends every active transaction even if one fails to commit: that one is dropped, and the first
// error is kept and thrown at the end.
void TIBDatabase::EndAll(bool commit)
{
    for (TIBSQL *q : FStatements)
        q->Unprepare();
    std::optional<EIBError> failure;
    for (TIBTransaction *t : FTransactions) {
        if (!t->InTransaction())
            continue;
        if (commit) {
            try {
                t->Commit();
                continue;
            } catch (const EIBError &e) {
                if (!failure)
                    failure = e;
            }
        }
        t->Drop();
    }
    if (failure)
        throw *failure;
}

void TIBDatabase::Close()
{
    // Cleared even without an attachment, so that EnsureConnected does not reopen a lost database
    // after it was closed on purpose.
    FLost = false;
    if (!FAttachment)
        return;
    std::optional<EIBError> failure;
    try {
        EndAll(true);
    } catch (const EIBError &e) {
        failure = e;
    }
    // A commit that met a broken connection has dropped it already.
    if (FAttachment) {
        try {
            TStatus st(*this);
            FAttachment->detach(st.get()); // releases the handle on success
            FAttachment = nullptr;
        } catch (const Firebird::FbException &e) {
            if (!failure)
                failure = ErrorFrom(e, *this);
            FAttachment->release();
            FAttachment = nullptr;
        }
    }
    // Cleared again because a commit in EndAll may have met a broken connection, and DropLost then
    // set the flag.
    FLost = false;
    if (failure)
        throw *failure;
}

void TIBDatabase::ForceClose() noexcept
{
    FLost = false;
    if (!FAttachment)
        return;
    try {
        EndAll(false);
    } catch (const EIBError &) {
    }
    try {
        TStatus st(*this);
        FAttachment->detach(st.get());
    } catch (const Firebird::FbException &) {
        FAttachment->release();
    }
    FAttachment = nullptr;
}

bool TIBDatabase::IsConnectionLost(const EIBError &error) { return IsConnectionLostCode(error.IBErrorCode()); }

bool TIBDatabase::IsDatabaseShut(const EIBError &error) { return IsDatabaseShutCode(error.IBErrorCode()); }

void TIBDatabase::DropLost() noexcept
{
    // Noted before ForceClose, which ends the transactions and their cursors: afterwards nothing
    // would tell which statements were in the middle of reading.
    std::vector<TIBSQL *> reading;
    for (TIBSQL *q : FStatements)
        if (q->HasCursor())
            reading.push_back(q);
    ForceClose();
    for (TIBSQL *q : reading)
        q->LoseCursor();
    // Set last, since ForceClose clears the flag.
    FLost = true;
}

// Returns true when a new connection stands and the failed operation may run again, false when the
// error is not a lost connection or no attachment is left to drop; throws when work went with the
// old connection. The cursor of except does not count as a loss.
bool TIBDatabase::Reconnected(const EIBError &error, const TIBSQL *except)
{
    // Without a connection the error came from opening it again: the
    // server is still away.
    if (!IsConnectionLost(error) || !FAttachment)
        return false;
    // Work of the broken connection that running again would not bring
    // back: writes not yet committed, rows not yet read.
    const bool wouldLose =
        std::any_of(FTransactions.begin(), FTransactions.end(), [](const TIBTransaction *t) { return t->HasWrites(); })
        || std::any_of(FStatements.begin(), FStatements.end(),
                       [except](const TIBSQL *q) { return q != except && q->HasCursor(); });
    IBLog(QStringLiteral("The connection to %1 is broken: %2").arg(FDatabaseName, error.Message()));
    // wouldLose had to be worked out before this call, which ends the transactions and cursors it
    // looks at. FLost stays set when the error is thrown, so the next operation can still reopen.
    DropLost();
    if (wouldLose)
        throw WhyLost(error);
    EnsureConnected();
    return true;
}

EIBError TIBDatabase::WhyLost(const EIBError &error) const
{
    // The engine says no more than "connection shutdown" to a connection
    // in use when the database's administrator shuts it down: a new
    // connection is told that the database is shut.
    if (error.IBErrorCode() != isc_att_shutdown)
        return error;
    try {
        // Opened only to see how the server answers; if that succeeds or fails for another reason,
        // the original error stands.
        Firebird::IAttachment *probe = NewAttachment(false, 0);
        try {
            TStatus st;
            probe->detach(st.get()); // releases the handle on success
        } catch (const Firebird::FbException &) {
            probe->release();
        }
    } catch (const EIBError &e) {
        if (IsDatabaseShut(e))
            return e;
    }
    return error;
}

void TIBDatabase::DropDatabase()
{
    CheckConnected();
    EndAll(false);
    try {
        TStatus st(*this);
        FAttachment->dropDatabase(st.get()); // releases the handle on success
        FAttachment = nullptr;
    } catch (const Firebird::FbException &e) {
        throw ErrorFrom(e, *this);
    }
}

void TIBDatabase::ExecuteImmediate(const QString &sql)
{
    const QByteArray text = SqlBytes(sql);
    TIBTransaction &tr = DefaultTransaction();
    // The step checks connection and transaction each time it runs, because a reconnect leaves the
    // transactions inactive.
    const auto once = [&] {
        EnsureConnected();
        if (!tr.InTransaction())
            tr.StartTransaction();
        try {
            TStatus st(*this);
            FAttachment->execute(st.get(), tr.Handle(), unsigned(text.size()), text.constData(),
                                 unsigned(FSQLDialect), nullptr, nullptr, nullptr, nullptr);
        } catch (const Firebird::FbException &e) {
            throw ErrorFrom(e, *this);
        }
    };
    RunReconnecting(nullptr, once);
    // Matters while a TIBWholeChange holds the commit back: the flag then makes Reconnected count
    // the statement as work that would be lost.
    tr.FWrote = true;
    tr.CommitRetaining();
}

qint64 TIBDatabase::GenId(const QString &generator, qint64 step)
{
    // A generator name cannot be a statement parameter, so it goes into the text and must match
    // this pattern first. As "%" is refused, the second arg can only fill %2.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    if (!identifier.match(generator).hasMatch())
        throw EIBError(QStringLiteral("Not a generator name: %1").arg(generator));
    TIBSQL q(*this);
    // RDB$DATABASE holds a single row, so the query yields one value. Generators stand outside
    // transactions: a rollback does not take the step back, and a step of 0 just reads the value.
    q.SetSQL(QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(generator).arg(step));
    q.ExecQuery();
    const qint64 value = q.Fields(0).AsInt64();
    q.Close();
    return value;
}
