/*
 * Keeps a projects connection in use from a detached thread that alternates between a short query
 * and an interruptible pause. Create starts Execute, which calls WakeUp until a cycle fails or
 * Terminate is called. FLock and FWake carry both signals, the request to end and the news that
 * the thread has ended. gLast, guarded by gLastLock, holds the newest keep-alive for
 * RestartWakeUpDB and StopWakeUpDB.
 */
#include "UWakeUpDB.h"

#include "IBSQL.h"
#include "UClassLogFile.h"

#include <chrono>
#include <random>
#include <thread>

namespace {

std::mutex gLastLock;
std::shared_ptr<TWakeUpDB> gLast;

// How long the end of the program waits for the keep-alive's current query.
constexpr int StopWaitMs = 10000;

} // namespace

const QString TWakeUpDB::Queries[4] = {
    QStringLiteral("select count(num) from projects"),
    QStringLiteral("select count(*) from banks"),
    QStringLiteral("select count(*) from company"),
    QStringLiteral("select count(guid) from documents"),
};

// The thread's own connection, made and freed on the thread.
struct TWakeUpDB::TConnection {
    // db must stay declared before sq: sq is built on it and is destroyed first.
    TIBDatabase db;
    TIBSQL sq{db};
};

TWakeUpDB::TWakeUpDB(const QString &databaseName, const QString &userName, const QString &password, int intervalMs)
    : FDatabaseName(databaseName), FUserName(userName), FPassword(password), FIntervalMs(intervalMs)
{
}

std::shared_ptr<TWakeUpDB> TWakeUpDB::Create(const QString &databaseName, const QString &userName,
                                             const QString &password, int intervalMs)
{
    std::shared_ptr<TWakeUpDB> thread(new TWakeUpDB(databaseName, userName, password, intervalMs));
    // The running thread keeps its object alive: it frees itself when it
    // ends and nobody else holds it.
    std::thread([self = thread] { self->Execute(); }).detach();
    return thread;
}

void TWakeUpDB::Terminate()
{
    {
        // The flag changes under the lock so that a thread between testing it and falling asleep
        // cannot miss the notification and sleep out its whole pause.
        const std::lock_guard<std::mutex> guard(FLock);
        FTerminated = true;
    }
    FWake.notify_all();
}

bool TWakeUpDB::WaitFor(int ms)
{
    // Returns true at once if the thread has already ended, false when the time runs out first.
    std::unique_lock<std::mutex> lock(FLock);
    return FWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return FFinished.load(); });
}

void TWakeUpDB::Execute()
{
    {
        // The inner block destroys the connection before FFinished is set, so a successful WaitFor
        // means the connection is gone too.
        TConnection connection;
        connection.db.SetDatabaseName(FDatabaseName);
        connection.db.SetAccount({FUserName, FPassword});
        connection.db.DefaultTransaction().SetReadOnly(true);
        while (!FTerminated) {
            LogFile->Write(QStringLiteral("TWakeUpDB.Execute"));
            if (!FTerminated && !WakeUp(connection))
                break;
            std::unique_lock<std::mutex> lock(FLock);
            FWake.wait_for(lock, std::chrono::milliseconds(FIntervalMs), [this] { return FTerminated.load(); });
        }
        // The connection goes here, on its own thread.
    }
    {
        const std::lock_guard<std::mutex> guard(FLock);
        FFinished = true;
    }
    FWake.notify_all();
}

bool TWakeUpDB::WakeUp(TConnection &connection)
{
    LogFile->Write(QStringLiteral("wakeup function"));
    try {
        if (!connection.db.Connected())
            connection.db.Open();
        TIBTransaction &tran = connection.db.DefaultTransaction();
        if (!tran.InTransaction())
            tran.StartTransaction();
        static thread_local std::mt19937 random(std::random_device{}());
        const int index = std::uniform_int_distribution<int>(0, 3)(random);
        connection.sq.Close();
        connection.sq.SetSQL(Queries[index]);
        connection.sq.ExecQuery();
        connection.sq.Close();
        tran.Commit();
        ++FCycles;
        return true;
    } catch (const std::exception &) {
        connection.db.ForceClose();
        // Takes FLock, which is not recursive, so WakeUp must be called without holding it.
        Terminate();
        return false;
    }
}

std::shared_ptr<TWakeUpDB> WakeUpDBThread()
{
    const std::lock_guard<std::mutex> guard(gLastLock);
    return gLast;
}

void RestartWakeUpDB(const QString &databaseName, const QString &userName, const QString &password)
{
    // Held across the whole exchange, so two restarts cannot both replace the same thread. The old
    // thread is not waited for and may briefly overlap the new one.
    const std::lock_guard<std::mutex> guard(gLastLock);
    if (gLast)
        gLast->Terminate();
    gLast.reset();
    gLast = TWakeUpDB::Create(databaseName, userName, password);
}

void StopWakeUpDB()
{
    // The pointer is taken out under the lock but waited on outside it, so WakeUpDBThread is not
    // blocked for up to ten seconds. A second call finds nothing to stop.
    std::shared_ptr<TWakeUpDB> last;
    {
        const std::lock_guard<std::mutex> guard(gLastLock);
        last.swap(gLast);
    }
    if (last) {
        last->Terminate();
        last->WaitFor(StopWaitMs);
    }
}
