// The keep-alive connection on the projects database.

#include "IBSQL.h"
#include "TestDatabases.h"
#include "UClassLogFile.h"
#include "UWakeUpDB.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

namespace {

// Gives each test its own log file and set of databases. The thread is observed from outside,
// through its cycle counter, its log lines and the server's monitoring tables.
class WakeUpDBTest : public ::testing::Test {
protected:
    WakeUpDBTest() { OpenLogFile(LogDir.filePath(QStringLiteral("test.log"))); }
    // The destructor body runs before the members are destroyed, so the log is switched away from
    // its file before LogDir removes the directory.
    ~WakeUpDBTest() override { OpenLogFile(QString()); }

    // Polls every 5 ms until the condition holds or the time is up. The condition is tested before
    // the clock, so one that already holds succeeds at once.
    static bool WaitUntil(const std::function<bool()> &done, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QThread::msleep(5);
        }
        return true;
    }
    // Counts the lines that end with the text in angle brackets; each comparison adds 0 or 1.
    int LogCount(const QString &text) const
    {
        int n = 0;
        for (const QString &line : LogFile->Lines())
            n += line.endsWith(QLatin1Char('<') + text + QLatin1Char('>'));
        return n;
    }
    // Expects a query that returns a row. The commit matters for the monitoring tables: their
    // snapshot is kept until the transaction ends, so each call sees the current state.
    int Scalar(TIBDatabase &db, const QString &sql)
    {
        TIBSQL q(db);
        q.SetSQL(sql);
        q.ExecQuery();
        const int v = q.Fields(0).AsInteger();
        q.Close();
        q.Transaction().Commit();
        return v;
    }

    QTemporaryDir LogDir;
    TTestDatabases Dbs;
};

TEST_F(WakeUpDBTest, QueriesEveryIntervalUntilAskedToEnd)
{
    std::shared_ptr<TWakeUpDB> t = TWakeUpDB::Create(Dbs.Projects(), DefaultIBUserName, DefaultIBPassword, 20);
    ASSERT_TRUE(WaitUntil([&] { return t->Cycles() >= 3; }));
    t->Terminate();
    EXPECT_TRUE(t->WaitFor(5000));
    EXPECT_TRUE(t->Finished());
    // Read only after the thread has finished; earlier, another cycle could slip in between this
    // value and the log counts.
    const int cycles = t->Cycles();
    EXPECT_EQ(LogCount(QStringLiteral("wakeup function")), cycles);
    EXPECT_EQ(LogCount(QStringLiteral("TWakeUpDB.Execute")), cycles);
    // The default pause is 180 seconds, or three minutes; the tests pass their own interval and
    // check this only as a constant.
    EXPECT_EQ(TWakeUpDB::WakeUpIntervalMs, 180000);
}

TEST_F(WakeUpDBTest, HoldsNoTransactionBetweenCycles)
{
    // With a pause of one hour the thread is certain to be sleeping after its first cycle while
    // the watcher looks.
    std::shared_ptr<TWakeUpDB> t = TWakeUpDB::Create(Dbs.Projects(), DefaultIBUserName, DefaultIBPassword, 3600000);
    ASSERT_TRUE(WaitUntil([&] { return t->Cycles() == 1; }));

    // A second connection does the looking. It excludes itself from both counts, since its own
    // query needs an attachment and a transaction; the system flag leaves out the server's
    // internal attachments.
    TIBDatabase watcher;
    watcher.SetDatabaseName(Dbs.Projects());
    watcher.SetAccount(DefaultIBAccount());
    watcher.Open();
    // The keep-alive stays connected ...
    EXPECT_EQ(Scalar(watcher, QStringLiteral("select count(*) from mon$attachments where mon$system_flag = 0 and "
                                             "mon$attachment_id <> current_connection")),
              1);
    // ... but pins no transaction while it sleeps.
    EXPECT_EQ(Scalar(watcher, QStringLiteral("select count(*) from mon$transactions where mon$attachment_id <> "
                                             "current_connection")),
              0);

    // A long pause ends as soon as the thread is asked to end.
    QElapsedTimer clock;
    clock.start();
    t->Terminate();
    EXPECT_TRUE(t->WaitFor(5000));
    EXPECT_LT(clock.elapsed(), 5000);
    // Waking up to end must not run one more query.
    EXPECT_EQ(t->Cycles(), 1);
}

TEST_F(WakeUpDBTest, AFailingCycleEndsTheThreadForGood)
{
    std::shared_ptr<TWakeUpDB> t =
        TWakeUpDB::Create(Dbs.Root() + QStringLiteral("/DATA/NONE.GDB"), DefaultIBUserName, DefaultIBPassword, 20);
    // The test never calls Terminate here, so the thread has to end by itself.
    EXPECT_TRUE(t->WaitFor(10000));
    EXPECT_TRUE(t->Terminated());
    EXPECT_EQ(t->Cycles(), 0);
    // The line is written before the failure. At an interval of 20 ms a retry would have written
    // it again.
    EXPECT_EQ(LogCount(QStringLiteral("wakeup function")), 1);
    // Nothing else is logged of it: neither the account nor the error.
    for (const QString &line : LogFile->Lines())
        EXPECT_FALSE(line.contains(DefaultIBPassword)) << line.toStdString();
}

TEST_F(WakeUpDBTest, ARestartAsksThePreviousThreadToEnd)
{
    RestartWakeUpDB(Dbs.Projects(), DefaultIBUserName, DefaultIBPassword);
    // Holding the pointer keeps the first thread object alive after the restart has replaced it,
    // so its state can still be checked.
    std::shared_ptr<TWakeUpDB> first = WakeUpDBThread();
    ASSERT_TRUE(first);
    RestartWakeUpDB(Dbs.Projects(), DefaultIBUserName, DefaultIBPassword);
    std::shared_ptr<TWakeUpDB> second = WakeUpDBThread();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->Terminated());
    EXPECT_TRUE(first->WaitFor(10000));
    EXPECT_FALSE(second->Terminated());
    StopWakeUpDB();
    // Checked without a wait, so StopWakeUpDB may return only once the thread has ended.
    EXPECT_TRUE(second->Finished());
    EXPECT_FALSE(WakeUpDBThread());
}

} // namespace
