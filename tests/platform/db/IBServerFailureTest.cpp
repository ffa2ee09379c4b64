// Connections to a database on a Firebird server of the test's own that
// stops or restarts after a statement failed for a reason of its own: what
// fails next is told with its own reason, never the earlier one.

#include "IBSQL.h"
#include "TestFirebirdServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>

#include <functional>
#include <memory>

namespace {

class IBServerFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Server.Missing())
            GTEST_SKIP() << Server.Error().toStdString();
        ASSERT_TRUE(Server.Running()) << Server.Error().toStdString();
        Name = Server.Connection(QDir(Server.DataFolder()).filePath(QStringLiteral("failures.fdb")));
        TIBDatabase db;
        db.SetDatabaseName(Name);
        db.SetAccount(Server.Account());
        db.SetForcedWrites(false);
        db.CreateDatabase();
        db.ExecuteImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY)"));
        db.ExecuteImmediate(QStringLiteral("CREATE EXCEPTION E_REFUSED 'The commit is refused'"));
        // Refuses the commit of a transaction that asked for it.
        db.ExecuteImmediate(QStringLiteral(
            "CREATE TRIGGER REFUSE_COMMIT ON TRANSACTION COMMIT AS BEGIN "
            "IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'REFUSE') IS NOT NULL) THEN EXCEPTION E_REFUSED; END"));
        db.ExecuteImmediate(QStringLiteral("INSERT INTO T (ID) VALUES (1)"));
        db.ExecuteImmediate(QStringLiteral("INSERT INTO T (ID) VALUES (2)"));
        db.ExecuteImmediate(QStringLiteral("INSERT INTO T (ID) VALUES (3)"));
        db.Close();
    }

    void Open(TIBDatabase &db)
    {
        db.SetDatabaseName(Name);
        db.SetAccount(Server.Account());
        db.Open();
    }

    static void Run(TIBSQL &q, const QString &sql)
    {
        q.SetSQL(sql);
        q.ExecQuery();
        while (!q.Eof())
            q.Next();
        q.Close();
    }

    TTestFirebirdServer Server;
    QString Name;
};

// What one connection keeps between the failed step and the next one.
struct TSession {
    std::unique_ptr<TIBTransaction> Transaction;
    std::unique_ptr<TIBSQL> Prepared;
};

bool IsNetworkFailure(const QString &text)
{
    static const QRegularExpression network(QStringLiteral(
        "Unable to complete network request|Error (reading|writing) data (from|to) the connection"));
    return network.match(text).hasMatch();
}

// A statement fails for a reason of its own (a key violated, a statement
// that does not prepare, a commit the database refuses, a row that cannot
// be computed); then the server stops. The next step fails with the lost
// connection's reason and never with the earlier one, whether the layer
// opens the connection again or (writes of the transaction would be lost)
// hands the error on. Once the server is back, the same connection works.
// A server that restarts between the two steps goes unnoticed, but for
// writes that the restart lost.
TEST_F(IBServerFailure, ANextFailureIsToldWithItsOwnReasonNeverAnEarlierOne)
{
    using TStep = std::function<void(TIBDatabase &, TSession &)>;
    const struct {
        const char *Name;
        TStep Fail;
        QString Reason;
        TStep Next;
        bool LosesWrites;
    } cases[] = {
        {"a key violated, then a new statement",
         [](TIBDatabase &db, TSession &) {
             TIBSQL q(db);
             Run(q, QStringLiteral("insert into t (id) values (1)"));
         },
         QStringLiteral("violation of PRIMARY or UNIQUE KEY"),
         [](TIBDatabase &db, TSession &) {
             TIBSQL q(db);
             Run(q, QStringLiteral("select count(*) from t"));
         },
         false},
        {"a statement that does not prepare, then one prepared before it",
         [](TIBDatabase &db, TSession &s) {
             s.Prepared = std::make_unique<TIBSQL>(db);
             s.Prepared->SetSQL(QStringLiteral("update t set id = id where id < 0"));
             s.Prepared->Prepare();
             TIBSQL q(db);
             q.SetSQL(QStringLiteral("select from where t"));
             q.Prepare();
         },
         QStringLiteral("Token unknown"),
         [](TIBDatabase &, TSession &s) { Run(*s.Prepared, s.Prepared->SQL()); },
         false},
        {"a commit refused, then a statement of the same transaction",
         [](TIBDatabase &db, TSession &) {
             TIBSQL q(db);
             Run(q, QStringLiteral("select rdb$set_context('USER_TRANSACTION', 'REFUSE', 1) from rdb$database"));
             db.DefaultTransaction().Commit();
         },
         QStringLiteral("The commit is refused"),
         [](TIBDatabase &db, TSession &) {
             TIBSQL q(db);
             Run(q, QStringLiteral("select id from t"));
         },
         false},
        {"a row that cannot be computed, then a statement without parameters",
         [](TIBDatabase &db, TSession &) {
             TIBSQL q(db);
             Run(q, QStringLiteral("select 1 / (id - 2) from t order by id"));
         },
         QStringLiteral("divide by zero"),
         [](TIBDatabase &db, TSession &) { db.ExecuteImmediate(QStringLiteral("UPDATE T SET ID = ID WHERE ID < 0")); },
         false},
        {"a write, then a key violated in the same transaction",
         [](TIBDatabase &db, TSession &s) {
             s.Transaction = std::make_unique<TIBTransaction>(db);
             s.Transaction->StartTransaction();
             TIBSQL q(db, *s.Transaction);
             Run(q, QStringLiteral("insert into t (id) values (100)"));
             Run(q, QStringLiteral("insert into t (id) values (2)"));
         },
         QStringLiteral("violation of PRIMARY or UNIQUE KEY"),
         [](TIBDatabase &db, TSession &s) {
             TIBSQL q(db, *s.Transaction);
             if (!s.Transaction->InTransaction())
                 s.Transaction->StartTransaction();
             Run(q, QStringLiteral("select count(*) from t"));
         },
         true},
    };
    const auto failsForItsOwnReason = [](const auto &c, TIBDatabase &db, TSession &s) {
        try {
            c.Fail(db, s);
            ADD_FAILURE() << "the failing step ran";
        } catch (const EIBError &e) {
            EXPECT_TRUE(e.Message().contains(c.Reason)) << e.Message().toStdString();
        }
    };
    const auto failsForTheLostConnection = [](const auto &c, TIBDatabase &db, TSession &s) {
        try {
            c.Next(db, s);
            ADD_FAILURE() << "the next step ran";
        } catch (const EIBError &e) {
            EXPECT_FALSE(e.Message().contains(c.Reason)) << e.Message().toStdString();
            EXPECT_TRUE(IsNetworkFailure(e.Message())) << e.Message().toStdString();
            EXPECT_TRUE(TIBDatabase::IsConnectionLost(e)) << e.Message().toStdString();
        }
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        {
            SCOPED_TRACE("the server away");
            TIBDatabase db;
            TSession s;
            Open(db);
            failsForItsOwnReason(c, db, s);
            Server.Stop();
            failsForTheLostConnection(c, db, s);
            EXPECT_TRUE(db.Lost());
            ASSERT_TRUE(Server.Start()) << Server.Error().toStdString();
            EXPECT_NO_THROW(c.Next(db, s));
            EXPECT_FALSE(db.Lost());
        }
        {
            SCOPED_TRACE("the server restarted");
            TIBDatabase db;
            TSession s;
            Open(db);
            failsForItsOwnReason(c, db, s);
            Server.Stop();
            ASSERT_TRUE(Server.Start()) << Server.Error().toStdString();
            if (c.LosesWrites)
                failsForTheLostConnection(c, db, s);
            EXPECT_NO_THROW(c.Next(db, s));
        }
    }
}

// A database that its administrator shuts down (gfix -shut full -force 0)
// while the server goes on: a connection open on it meets the shut at its
// next statement (its transaction's write pending or not, a commit of that
// write), a new one at its opening; each is told as a shut database, which
// is also a connection out of reach. A server that does not answer is no
// shut database. Online again, the connections held work.
TEST_F(IBServerFailure, AShutDatabaseIsToldFromAServerAway)
{
    const QString file = QDir(Server.DataFolder()).filePath(QStringLiteral("failures.fdb"));
    const auto count = [](TIBDatabase &db) {
        TIBSQL q(db);
        Run(q, QStringLiteral("select count(*) from t"));
    };
    // Connections held, each with a write of its own transaction pending.
    TIBDatabase idle, writing, committing;
    TSession pending[2];
    int id = 10;
    for (auto [db, s] : {std::pair{&writing, &pending[0]}, {&committing, &pending[1]}}) {
        Open(*db);
        s->Transaction = std::make_unique<TIBTransaction>(*db);
        s->Transaction->StartTransaction();
        TIBSQL q(*db, *s->Transaction);
        Run(q, QStringLiteral("insert into t (id) values (%1)").arg(++id));
    }
    Open(idle);
    count(idle);
    const QString shut = Server.Gfix(file, {QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"),
                                            QStringLiteral("0")});
    ASSERT_TRUE(shut.isEmpty()) << shut.toStdString();
    const struct {
        const char *Name;
        std::function<void()> Run;
    } steps[] = {
        {"a statement on a connection held", [&] { count(idle); }},
        {"a statement after a write pending",
         [&] {
             TIBSQL q(writing, *pending[0].Transaction);
             Run(q, QStringLiteral("insert into t (id) values (20)"));
         }},
        {"the commit of a write pending", [&] { pending[1].Transaction->Commit(); }},
        {"a new connection",
         [&] {
             TIBDatabase db;
             Open(db);
         }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.Name);
        try {
            step.Run();
            ADD_FAILURE() << "ran on the shut database";
        } catch (const EIBError &e) {
            EXPECT_TRUE(TIBDatabase::IsDatabaseShut(e)) << e.IBErrorCode() << ' ' << e.Message().toStdString();
            EXPECT_TRUE(TIBDatabase::IsConnectionLost(e)) << e.Message().toStdString();
        }
    }
    const QString online = Server.Gfix(file, {QStringLiteral("-online"), QStringLiteral("normal")});
    ASSERT_TRUE(online.isEmpty()) << online.toStdString();
    for (TIBDatabase *db : {&idle, &writing, &committing})
        EXPECT_NO_THROW(count(*db));

    Server.Stop();
    try {
        TIBDatabase db;
        Open(db);
        ADD_FAILURE() << "opened with the server stopped";
    } catch (const EIBError &e) {
        EXPECT_FALSE(TIBDatabase::IsDatabaseShut(e)) << e.Message().toStdString();
        EXPECT_TRUE(TIBDatabase::IsConnectionLost(e)) << e.Message().toStdString();
    }
}

// The server restarts on its port, so that every name handed out before
// still reaches it, whatever took that port while it was stopped: a
// connection of another program left open on it, or closed and left in
// TIME_WAIT.
TEST_F(IBServerFailure, ARestartListensWhateverTookItsPortMeanwhile)
{
    for (const bool timeWait : {false, true}) {
        SCOPED_TRACE(timeWait ? "the port left in TIME_WAIT" : "a connection open on the port");
        Server.Stop();
        // Another program's connection on the port, where it can take it.
        const TConnectionFromPort other(Server.Port(), timeWait);
        ASSERT_TRUE(Server.Start()) << Server.Error().toStdString()
                                    << (other.Held() ? " (a connection held the port)" : "");
        TIBDatabase db;
        Open(db);
        TIBSQL q(db);
        q.SetSQL(QStringLiteral("select count(*) from t"));
        q.ExecQuery();
        EXPECT_EQ(q.Fields(0).AsInteger(), 3);
        q.Close();
        db.Close();
    }
}

} // namespace
