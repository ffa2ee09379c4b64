#pragma once
// The keep-alive connection: while the program runs, a background thread
// keeps a connection of its own to the projects database in use, running
// one small counting query (chosen at random from four) at once and then
// every three minutes. It does no work for the user and reports nothing; it
// writes two lines per cycle to the program log.
//
// Each query runs in a read-only read-committed transaction that is
// committed right after it, so the connection never holds a transaction
// open between cycles: an open transaction of a connection that lives as
// long as the program would hold back the garbage collection of the shared
// projects database for everyone.
//
// The thread shares no database object with the GUI thread: it makes its
// connection, transaction and statement itself. The first failing cycle
// (server gone, connection lost, query refused) drops the connection and
// ends the thread for good. A thread frees itself when it ends.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class TWakeUpDB : public std::enable_shared_from_this<TWakeUpDB> {
public:
    static constexpr int WakeUpIntervalMs = 180000;
    // The four queries, by index.
    static const QString Queries[4];

    // Builds the thread for the database and account and starts it at once.
    // `intervalMs` is the pause after each cycle.
    static std::shared_ptr<TWakeUpDB> Create(const QString &databaseName, const QString &userName,
                                             const QString &password, int intervalMs = WakeUpIntervalMs);
    TWakeUpDB(const TWakeUpDB &) = delete;
    TWakeUpDB &operator=(const TWakeUpDB &) = delete;

    // The terminate request: the thread ends after its current step (a
    // pause ends at once).
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Whether the thread has ended; WaitFor waits at most that long for it.
    bool Finished() const { return FFinished; }
    bool WaitFor(int ms);
    // Cycles whose query ran.
    int Cycles() const { return FCycles; }

private:
    struct TConnection;
    TWakeUpDB(const QString &databaseName, const QString &userName, const QString &password, int intervalMs);
    void Execute();
    // One cycle; false (connection dropped, terminate requested) on failure.
    bool WakeUp(TConnection &connection);

    const QString FDatabaseName;
    const QString FUserName;
    const QString FPassword;
    const int FIntervalMs;
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<int> FCycles{0};
    std::mutex FLock;
    std::condition_variable FWake;
};

// The keep-alive started last (WakeUpDBThread); none at start.
std::shared_ptr<TWakeUpDB> WakeUpDBThread();
// What the data module does each time its projects connection connects:
// asks the previous keep-alive to end and starts a new one.
void RestartWakeUpDB(const QString &databaseName, const QString &userName, const QString &password);
// Ends the last keep-alive and waits for it (at the end of the program,
// before the database layer goes).
void StopWakeUpDB();
