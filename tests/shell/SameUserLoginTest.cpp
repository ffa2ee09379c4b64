// One user logged in on several computers at the same moment (an office
// where one person starts the program on two machines, a terminal server
// with several sessions of one user): every login succeeds, and what the
// logins store of the user (its folders, its recent projects, the database
// it works in) is whole, the value of one of them. Each computer is a
// process of its own (same_user_login_helper) with a connection of its own
// and a home of its own, on the embedded engine and on a Firebird server of
// the test's own. In each round the test holds the user's row as another
// computer's login does while it stores it, lets every computer log in,
// waits until each is held up at that row (or has answered: a login that
// does not wait fails at once), then lets the row go: the logins meet that
// change and each other's by construction, not by chance. The first round
// is the user's first login, which adds rows as well.

#include "IBSQL.h"
#include "TestDatabases.h"
#include "TestFirebirdServer.h"
#include "TestSupport.h"
#include "UClassUserParams.h"
#include "UUsersDatabase.h"
#include "Util.h"
#include "uUserList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

const QString UserKey = QStringLiteral("Тарас");
constexpr int Computers = 4;
constexpr int Rounds = 5;

class TComputer {
public:
    TComputer(const QString &database, const QString &project, const TIBAccount &account, const QStringList &server)
        : FProject(project)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), FHome.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), FHome.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), FHome.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("BORVINA_TEST_DB_USER"), account.UserName);
        env.insert(QStringLiteral("BORVINA_TEST_DB_PASSWORD"), account.Password);
        FProc.setProcessEnvironment(env);
        const QString helper = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath()
                             + QStringLiteral("/same_user_login_helper");
        FProc.start(helper, QStringList{database, UserKey, project} + server);
    }
    ~TComputer()
    {
        FProc.closeWriteChannel();
        if (!FProc.waitForFinished(TestWaitMs(30000))) {
            FProc.kill();
            FProc.waitForFinished();
        }
    }
    // The next answer; empty when the process ended first or stays silent
    // far longer than a login takes.
    QString Next()
    {
        QElapsedTimer clock;
        clock.start();
        while (!FProc.canReadLine()) {
            if (FProc.state() == QProcess::NotRunning || clock.elapsed() > TestWaitMs(60000))
                return QString();
            FProc.waitForReadyRead(100);
        }
        return QString::fromUtf8(FProc.readLine()).trimmed();
    }
    void Go() { FProc.write("go\n"); }
    // Whether an answer is there or the process ended; waits a little for
    // one, so that a loop of these paces itself.
    bool Answered()
    {
        if (FProc.canReadLine() || FProc.state() == QProcess::NotRunning)
            return true;
        FProc.waitForReadyRead(10);
        return FProc.canReadLine() || FProc.state() == QProcess::NotRunning;
    }
    QString Home() const { return FHome.path(); }
    const QString &Project() const { return FProject; }
    std::string Stderr() { return FProc.readAllStandardError().toStdString(); }

private:
    QTemporaryDir FHome;
    QString FProject;
    QProcess FProc;
};

// The user as an administrator makes it: a member of the administrators
// without a password (settled without a dialog), nothing stored yet.
void MakeUser(TIBDatabase &users)
{
    TIBSQL q(users);
    q.SetSQL(QStringLiteral("INSERT INTO USERS (NAMEU, ATTR1, ATTR2, PSW, OPT, NAMEV, PARENTID, FLDELETED, UCODE) "
                            "VALUES (:NAMEU, 65535, 65535, ' ', NULL, :NAMEU, :PARENTID, 'A', 301)"));
    q.ParamByName(QStringLiteral("NAMEU")).SetString(UserKey);
    q.ParamByName(QStringLiteral("PARENTID")).SetString(AdminsGroupKey);
    q.ExecQuery();
    q.Close();
    q.Transaction().CommitRetaining();
}

// Back to a user that never logged in: no settings, no recent projects, no
// database remembered.
void ForgetLogins(TIBDatabase &users)
{
    TIBSQL q(users);
    q.SetSQL(QStringLiteral("UPDATE USERS SET OPT = NULL, LASTPROJ = NULL WHERE NAMEU = :K"));
    q.ParamByName(QStringLiteral("K")).SetString(UserKey);
    q.ExecQuery();
    q.SetSQL(QStringLiteral("DELETE FROM USERSF WHERE NAMEU = :K"));
    q.ParamByName(QStringLiteral("K")).SetString(QStringLiteral("*10*") + UserKey);
    q.ExecQuery();
    q.Close();
    q.Transaction().CommitRetaining();
}

// The statements of other connections under way: a login held up at a row
// this connection holds stays under way until the row is let go.
int StatementsUnderWay(TIBDatabase &users)
{
    TIBTransaction look(users);
    look.SetReadOnly(true);
    look.StartTransaction();
    TIBSQL q(users, look);
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                            "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    q.ExecQuery();
    const int n = q.Fields(0).AsInteger();
    q.Close();
    look.Commit();
    return n;
}

// `Computers` logins of the user at once, `Rounds` times, on the users
// database `database` reached as `server` says (nothing: the file itself).
void LogInAtOnce(TIBDatabase &users, const QString &database, const TIBAccount &account, const QStringList &server)
{
    MakeUser(users);
    std::vector<std::unique_ptr<TComputer>> computers;
    for (int i = 0; i < Computers; ++i)
        computers.push_back(std::make_unique<TComputer>(database, GetNewId(), account, server));
    for (auto &c : computers)
        ASSERT_EQ(c->Next(), QStringLiteral("ready")) << c->Stderr();

    for (int round = 0; round < Rounds; ++round) {
        ForgetLogins(users);
        // Another computer's first login of the user under way, not
        // committed yet: the user's row held, the row of the database the
        // user works in added (its value still to come).
        TIBTransaction other(users);
        other.StartTransaction();
        TIBSQL hold(users, other);
        hold.SetSQL(QStringLiteral("UPDATE USERS SET LASTPROJ = LASTPROJ WHERE NAMEU = :K"));
        hold.ParamByName(QStringLiteral("K")).SetString(UserKey);
        hold.ExecQuery();
        hold.SetSQL(QStringLiteral("INSERT INTO USERSF (NAMEU, VERSION) VALUES (:K, 10)"));
        hold.ParamByName(QStringLiteral("K")).SetString(QStringLiteral("*10*") + UserKey);
        hold.ExecQuery();
        hold.Close();

        for (auto &c : computers)
            c->Go();
        QElapsedTimer clock;
        clock.start();
        while (StatementsUnderWay(users) < Computers
               && std::none_of(computers.begin(), computers.end(), [](auto &c) { return c->Answered(); }))
            ASSERT_LT(clock.elapsed(), TestWaitMs(60000)) << "round " << round << ": the logins neither wait nor answer";
        other.Commit();

        bool failed = false;
        for (int i = 0; i < Computers; ++i) {
            const QString answer = computers[i]->Next();
            if (answer != QStringLiteral("ok")) {
                failed = true;
                ADD_FAILURE() << "round " << round << ", computer " << i << ": " << answer.toStdString() << "\n"
                              << computers[i]->Stderr();
            }
        }
        if (failed)
            break;

        // What the last logins stored: the folders and the recent project
        // of one computer, whole, and the database the user works in.
        TUserParams stored;
        stored.UserGui = UserKey;
        stored.LoadFromBase(users);
        const auto owner = std::find_if(computers.begin(), computers.end(), [&](const auto &c) {
            return stored.FolderRezerv.startsWith(c->Home() + QLatin1Char('/'));
        });
        ASSERT_NE(owner, computers.end()) << "round " << round << ": " << stored.FolderRezerv.toStdString();
        EXPECT_TRUE(stored.FolderArhiv.startsWith((*owner)->Home() + QLatin1Char('/')));
        EXPECT_TRUE(stored.FolderExport.startsWith((*owner)->Home() + QLatin1Char('/')));
        EXPECT_EQ(QueryRows(users, QStringLiteral("SELECT COUNT(*) FROM USERSF WHERE NAMEU = '*10*") + UserKey
                                       + QStringLiteral("'")),
                  QStringList{QStringLiteral("1")})
            << "round " << round;
        EXPECT_EQ(LoadLastComp(users, UserKey).first, MainDomainKey);
        TIBSQL q(users);
        q.SetSQL(QStringLiteral("SELECT LASTPROJ FROM USERS WHERE NAMEU = :K"));
        q.ParamByName(QStringLiteral("K")).SetString(UserKey);
        q.ExecQuery();
        const QByteArray lastProj = q.Fields(0).AsBytes();
        q.Close();
        EXPECT_TRUE(std::any_of(computers.begin(), computers.end(),
                                [&](const auto &c) { return lastProj.contains(c->Project().toLatin1()); }))
            << "round " << round;
    }
}

TEST(SameUserLogin, OnSeveralComputersAtOnceEmbedded)
{
    TTestDatabases db;
    TIBDatabase users;
    users.SetDatabaseName(db.Users());
    users.SetAccount(DefaultIBAccount());
    users.Open();
    LogInAtOnce(users, db.Users(), DefaultIBAccount(), {});
}

TEST(SameUserLogin, OnSeveralComputersAtOnceServed)
{
    TTestFirebirdServer server;
    if (server.Missing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Running()) << server.Error().toStdString();
    const TDatabaseSet set = CreateDatabaseSet(QDir(server.DataFolder()).filePath(QStringLiteral("root")),
                                               DefaultSqlDir(), server.Account(), QString(), server.ServerText());
    TIBDatabase users;
    users.SetDatabaseName(server.Connection(set.Users));
    users.SetAccount(server.Account());
    users.Open();
    LogInAtOnce(users, set.Users, server.Account(), {QStringLiteral("localhost"), QString::number(server.Port())});
}

} // namespace
