// The databases of an office on one Firebird server: created through the
// server, reached by the server's name and by its address as workstations
// reach them, two workstations saving one project, and a server that stops
// in the middle of a save. Each test starts a server of its own.

#include "BaseServicedU.h"
#include "IBSQL.h"
#include "ProjectStorageSupport.h"
#include "TestFirebirdServer.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "TestUsers.h"
#include "Translation.h"
#include "UCreateDatabases.h"
#include "UFailureText.h"
#include "UUsersDatabase.h"
#include "UdmIni.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

class ServedDatabases : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Server.Missing())
            GTEST_SKIP() << Server.Error().toStdString();
        ASSERT_TRUE(Server.Running()) << Server.Error().toStdString();
        Root = QDir(Server.DataFolder()).filePath(QStringLiteral("root"));
        Set = CreateDatabaseSet(Root, DefaultSqlDir(), Server.Account(), QString(), Server.ServerText());
        PrepareProjectKinds();
    }
    void TearDown() override
    {
        DefaultProjectType = nullptr;
        ResetSmetaKinds();
    }

    // A workstation's connection to the projects database through the
    // server, by the name that the users database gives it.
    void OpenProjects(TIBDatabase &db, const QString &how = QStringLiteral("localhost"))
    {
        db.SetDatabaseName(how + QStringLiteral("/%1:").arg(Server.Port()) + Set.Projects);
        db.SetAccount(Server.Account());
        db.Open();
    }

    TTestFirebirdServer Server;
    QString Root;
    TDatabaseSet Set;
};


// The installation step creates the three databases through the server;
// a workstation reaches the users database by the server's name, or by its
// address with "/USEIP", and from there the projects database the same way.
TEST_F(ServedDatabases, CreatedThroughTheServerAndReachedByNameAndByAddress)
{
    for (const QString &file : {Set.Users, Set.Normative, Set.Projects})
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    const QString port = QString::number(Server.Port());
    const struct {
        QStringList Args;
        int Type;
        QString Prefix;
    } cases[] = {
        {{QStringLiteral("Borvina")}, ctByName, QStringLiteral("localhost/")},
        {{QStringLiteral("Borvina"), QStringLiteral("/USEIP")}, ctByAddress, QStringLiteral("127.0.0.1/")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Args.join(u' ').toStdString());
        TdmIni ini;
        ini.SetCommandLine(c.Args);
        ASSERT_EQ(ini.IniDB_Connect(QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), Set.Users,
                                    Server.Account().UserName, Server.Account().Password, port),
                  QString());
        EXPECT_EQ(ini.FConnectionType, c.Type);
        const QString projects =
            ini.IniDB_GetPathToProj(QStringLiteral("localhost"), QStringLiteral("127.0.0.1"), MainDomainKey, port);
        const QString normative = ini.IniDB_GetPathToNdi(QStringLiteral("localhost"), QStringLiteral("127.0.0.1"),
                                                         NormativeDomainKey, port);
        EXPECT_EQ(projects, c.Prefix + port + QLatin1Char(':') + Set.Projects);
        EXPECT_EQ(normative, c.Prefix + port + QLatin1Char(':') + Set.Normative);
        for (const QString &name : {projects, normative}) {
            TIBDatabase db;
            db.SetDatabaseName(name);
            db.SetAccount(Server.Account());
            EXPECT_NO_THROW(db.Open()) << name.toStdString();
        }
    }
    // A wrong password is refused by the server, as it must be.
    TdmIni ini;
    ini.SetCommandLine({QStringLiteral("Borvina")});
    EXPECT_NE(ini.IniDB_Connect(QStringLiteral("localhost"), QString(), Set.Users, Server.Account().UserName,
                                QStringLiteral("wrong"), port),
              QString());

    // With the server down, the message says why after its wording.
    Server.Stop();
    const QString down = ini.IniDB_Connect(QStringLiteral("localhost"), QString(), Set.Users,
                                           Server.Account().UserName, Server.Account().Password, port);
    EXPECT_TRUE(down.contains(Tr(QStringLiteral("Нет связи с сервером базы данных.")))) << down.toStdString();
    EXPECT_TRUE(down.contains(QStringLiteral("Unable to complete network request"))) << down.toStdString();
}

// A workstation's start: a server that does not answer is told as such,
// a path that the answering server does not find as a wrong path, each in
// the interface's words (the users database with the connection tried)
// before the server's own reason, never the one for the other. By the
// server's name and by its address alike.
TEST_F(ServedDatabases, AServerThatDoesNotAnswerIsToldFromAPathThatDoesNotExist)
{
    ScopedLanguage language(QStringLiteral("uk"));
    const QString port = QString::number(Server.Port());
    const QString start = QStringLiteral("Помилка під час підключення до бази налаштувань ");
    const QString away = QStringLiteral("Немає зв'язку з сервером бази даних.");
    const QString wrongPath = QStringLiteral("Файл бази даних за цим шляхом не знайдено");
    const QString missing = QDir(Root).filePath(QStringLiteral("NONE.GDB"));
    const struct {
        const char *How;
        QStringList Args;
        QString Name, Address;
    } ways[] = {
        {"by name", {QStringLiteral("Borvina")}, QStringLiteral("localhost"), QString()},
        {"by address", {QStringLiteral("Borvina"), QStringLiteral("/USEIP")}, QString(), QStringLiteral("127.0.0.1")},
    };
    const auto connect = [&](const auto &way, const QString &path) {
        TdmIni ini;
        ini.SetCommandLine(way.Args);
        return ini.IniDB_Connect(way.Name, way.Address, path, Server.Account().UserName, Server.Account().Password,
                                 port);
    };
    const auto connection = [&](const auto &way, const QString &path) {
        return (way.Name.isEmpty() ? way.Address : way.Name) + QLatin1Char('/') + port + QLatin1Char(':') + path;
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.How);
        const QString text = connect(way, missing);
        const QString heading = start + connection(way, missing) + QLatin1Char('\n');
        EXPECT_TRUE(text.startsWith(heading + wrongPath)) << text.toStdString();
        EXPECT_GT(text.indexOf(QStringLiteral("No such file or directory")), heading.size())
            << "the server's reason after" << text.toStdString();
        EXPECT_FALSE(text.contains(away)) << text.toStdString();
    }
    Server.Stop();
    for (const auto &way : ways) {
        SCOPED_TRACE(way.How);
        const QString text = connect(way, Set.Users);
        const QString heading = start + connection(way, Set.Users) + QLatin1Char('\n');
        EXPECT_TRUE(text.startsWith(heading + away)) << text.toStdString();
        EXPECT_GT(text.indexOf(QStringLiteral("Unable to complete network request")), heading.size() + away.size())
            << text.toStdString();
        EXPECT_FALSE(text.contains(wrongPath)) << text.toStdString();
    }
}

// The installation step takes the server's password from a file or from
// its standard input, never from its command line; the password read is
// the one the server is asked with (a wrong one creates nothing).
TEST(ServedDatabasesCreation, ThePasswordComesFromAFileOrTheStandardInput)
{
    TTestFirebirdServer server;
    if (server.Missing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Running()) << server.Error().toStdString();
    const QString program = QFileInfo(QStringLiteral(BORVINA_SVC_EXE)).absolutePath() + QStringLiteral("/BorvinaCreateDb");
    const QString passwordFile = QDir(server.DataFolder()).filePath(QStringLiteral("password"));
    const QString wrongFile = QDir(server.DataFolder()).filePath(QStringLiteral("wrong"));
    for (const auto &[file, text] : {std::pair{passwordFile, server.Account().Password}, {wrongFile, QStringLiteral("wrong")}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8() + "\n");
    }
    const struct {
        const char *How;
        QString File;
        QByteArray Input;
        bool Created;
    } cases[] = {
        {"standard input", QStringLiteral("-"), server.Account().Password.toUtf8() + "\n", true},
        {"file", passwordFile, QByteArray(), true},
        {"wrong password in a file", wrongFile, QByteArray(), false},
        {"nothing on the standard input", QStringLiteral("-"), QByteArray(), false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.How);
        const QString root = QDir(server.DataFolder()).filePath(QStringLiteral("root%1").arg(++n));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("BORVINA_DB_PASSWORD"));
        p.setProcessEnvironment(env);
        p.start(program, {QStringLiteral("--no-sample"), QStringLiteral("--server"), server.ServerText(),
                          QStringLiteral("--password-file"), c.File, root});
        ASSERT_TRUE(p.waitForStarted());
        p.write(c.Input);
        p.closeWriteChannel();
        ASSERT_TRUE(p.waitForFinished(-1));
        const QString output = QString::fromLocal8Bit(p.readAll() + p.readAllStandardError());
        EXPECT_EQ(p.exitCode() == 0, c.Created) << output.toStdString();
        EXPECT_EQ(QFileInfo::exists(DatabaseSetIn(root).Projects), c.Created) << output.toStdString();
        EXPECT_FALSE(output.contains(server.Account().Password)) << output.toStdString();
    }
}

// A password file that cannot be read is told so, with the system's
// reason, never taken for a file without a password: one its user may not
// read (the program run as a user of its own) and a folder given as the
// file. Nothing is read, so no server is needed.
TEST(ServedDatabasesCreation, APasswordFileThatCannotBeReadIsToldSoAndWhy)
{
    const QString program = QFileInfo(QStringLiteral(BORVINA_SVC_EXE)).absolutePath() + QStringLiteral("/BorvinaCreateDb");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder open to everybody, the file its owner's only.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                      | QFileDevice::ReadOther | QFileDevice::ExeOther
                                                      | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
    const QString passwordFile = dir.filePath(QStringLiteral("password"));
    {
        QFile f(passwordFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("secret\n");
        ASSERT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    const std::vector<unsigned> ids = UnusedIds(1);
    const struct {
        const char *How;
        QString File;
        bool OtherUser;
        QString Reason;
    } cases[] = {
        {"a file of another user", passwordFile, true, QStringLiteral("Permission denied")},
        {"a folder", dir.path(), false, QStringLiteral("Is a directory")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.How);
        if (c.OtherUser && (!CanRunAsOtherUsers() || ids.empty())) {
            std::printf("not run (%s): needs root to run the program as another user\n", c.How);
            continue;
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        env.remove(QStringLiteral("BORVINA_DB_PASSWORD"));
        p.setProcessEnvironment(env);
        const TTestUser user{uid_t(c.OtherUser ? ids[0] : 0), gid_t(c.OtherUser ? ids[0] : 0),
                             {gid_t(c.OtherUser ? ids[0] : 0)}, 022};
        if (c.OtherUser)
            p.setChildProcessModifier([user] {
                if (!BecomeTestUser(user))
                    ::_exit(126);
            });
        p.start(program, {QStringLiteral("--no-sample"), QStringLiteral("--server"), QStringLiteral("127.0.0.1/1"),
                          QStringLiteral("--password-file"), c.File, dir.filePath(QStringLiteral("root"))});
        ASSERT_TRUE(p.waitForFinished(-1));
        const QString output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 2) << output.toStdString();
        EXPECT_EQ(output, QStringLiteral("BorvinaCreateDb: the password file ") + c.File
                              + QStringLiteral(" cannot be read\n") + c.Reason + QLatin1Char('\n'));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("root"))));
    }
}

// While the server is away, what a workstation is told of a command that
// reads a database (listing projects on an open connection, opening the
// normative base) or of its start says first what happened in the
// interface's words, then the server's own reason. Other failures are told
// as they are.
TEST_F(ServedDatabases, AServerThatIsAwayIsToldInOurWordsBeforeItsOwn)
{
    const QString asItIs = [&] {
        TIBDatabase other;
        OpenProjects(other);
        try {
            QueryRows(other, QStringLiteral("select nothing from projects"));
        } catch (const std::exception &e) {
            return CommandFailureText(e);
        }
        return QString();
    }();
    EXPECT_TRUE(asItIs.startsWith(QStringLiteral("Dynamic SQL Error"))) << asItIs.toStdString();
    TIBDatabase projects;
    OpenProjects(projects);
    QueryRows(projects, QStringLiteral("select guid from projects"));

    Server.Stop();
    const QString lost = Tr(QStringLiteral("Нет связи с сервером базы данных."));
    const QString reason = QStringLiteral("Unable to complete network request");
    const QString port = QString::number(Server.Port());
    const struct {
        const char *Step;
        std::function<void()> Run;
        QString Wording;
    } steps[] = {
        {"listing projects",
         [&] { QueryRows(projects, QStringLiteral("select guid from projects order by num")); }, lost},
        {"opening the normative base",
         [&] {
             TIBDatabase normative;
             normative.SetDatabaseName(QStringLiteral("localhost/") + port + QLatin1Char(':') + Set.Normative);
             normative.SetAccount(Server.Account());
             normative.Open();
         },
         lost},
        {"the start",
         [&] {
             TdmIni ini;
             ini.SetCommandLine({QStringLiteral("Borvina")});
             const QString error = ini.IniDB_Connect(QStringLiteral("localhost"), QString(), Set.Users,
                                                     Server.Account().UserName, Server.Account().Password, port);
             if (!error.isEmpty())
                 throw std::runtime_error(error.toStdString());
         },
         Tr(QStringLiteral("Ошибка при подключении к базе настроек")) + QStringLiteral(" localhost/") + port
             + QLatin1Char(':') + Set.Users + QLatin1Char('\n') + lost},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.Step);
        QString text;
        try {
            step.Run();
        } catch (const std::exception &e) {
            text = CommandFailureText(e);
        }
        // The wording, what to do on the same line, the reason on the next.
        EXPECT_TRUE(text.startsWith(step.Wording + QLatin1Char(' '))) << text.toStdString();
        EXPECT_GT(text.indexOf(QLatin1Char('\n') + reason), step.Wording.size()) << text.toStdString();
    }
}

// A database that its administrator shuts down (gfix -shut full -force 0)
// while the server answers is told as shut, for maintenance, never as a
// server that does not answer: at a workstation's start (the users
// database, by the server's name and by its address), at a command on a
// connection held (listing projects) and at a save, shut before it or in
// its middle, which keeps the project open and changed. Online again, the
// connection held saves it.
TEST_F(ServedDatabases, ADatabaseShutByItsAdministratorIsToldAsShut)
{
    ScopedLanguage language(QStringLiteral("uk"));
    const QString port = QString::number(Server.Port());
    const QString shut = QStringLiteral("База даних закрита адміністратором для обслуговування. Повторіть спробу пізніше.");
    const QString away = QStringLiteral("Немає зв'язку з сервером бази даних.");
    const QString reason = QStringLiteral("shutdown");
    TIBDatabase projects;
    OpenProjects(projects);
    const QString guid = GetNewId();
    InsertProjectsRow(projects, guid);
    MakeProject(guid, 2, 6)->SaveToBase(projects);
    auto opened = LoadProject(projects, guid);
    ASSERT_TRUE(opened);
    AppendEstimate(*opened, 3, 4);
    opened->StateDoc = 2;

    const auto gfix = [&](const QString &file, const QStringList &args) {
        const QString error = Server.Gfix(file, args);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    };
    const QStringList shutNow = {QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"),
                                 QStringLiteral("0")};
    const QStringList online = {QStringLiteral("-online"), QStringLiteral("normal")};
    for (const QString &file : {Set.Users, Set.Projects})
        gfix(file, shutNow);
    const auto start = [&](const QStringList &args, const QString &name, const QString &address) {
        TdmIni ini;
        ini.SetCommandLine(args);
        const QString error =
            ini.IniDB_Connect(name, address, Set.Users, Server.Account().UserName, Server.Account().Password, port);
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
    };
    const auto startWording = [&](const QString &server) {
        return QStringLiteral("Помилка під час підключення до бази налаштувань ") + server + QLatin1Char('/') + port
             + QLatin1Char(':') + Set.Users + QLatin1Char('\n') + shut;
    };
    const struct {
        const char *Step;
        std::function<void()> Run;
        QString Wording;
    } steps[] = {
        {"the start by the server's name",
         [&] { start({QStringLiteral("Borvina")}, QStringLiteral("localhost"), QString()); },
         startWording(QStringLiteral("localhost"))},
        {"the start by the server's address",
         [&] { start({QStringLiteral("Borvina"), QStringLiteral("/USEIP")}, QString(), QStringLiteral("127.0.0.1")); },
         startWording(QStringLiteral("127.0.0.1"))},
        {"listing projects", [&] { QueryRows(projects, QStringLiteral("select guid from projects order by num")); },
         shut},
        {"a save", [&] { opened->SaveToBase(projects); },
         QStringLiteral("Проєкт не збережено: у базі даних залишився проєкт у тому вигляді, в якому він був до "
                        "збереження.\nБаза даних: localhost/")
             + port + QLatin1Char(':') + Set.Projects + QLatin1Char('\n') + shut},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.Step);
        QString text;
        try {
            step.Run();
            ADD_FAILURE() << "ran on the shut database";
        } catch (const EProjectSave &e) {
            text = e.Message();
        } catch (const std::exception &e) {
            text = CommandFailureText(e);
        }
        EXPECT_TRUE(text.startsWith(step.Wording)) << text.toStdString();
        EXPECT_GT(text.indexOf(reason), step.Wording.size()) << "the engine's reason after" << text.toStdString();
        EXPECT_FALSE(text.contains(away)) << text.toStdString();
    }
    EXPECT_TRUE(opened->IsModify());
    for (const QString &file : {Set.Users, Set.Projects})
        gfix(file, online);

    // Shut in the middle of the save, its writes under way.
    bool shutMidway = false;
    const TStreamProgress shutDown = [&](const QString &, int, int, QString &, int) {
        if (!shutMidway) {
            shutMidway = true;
            gfix(Set.Projects, shutNow);
        }
    };
    try {
        opened->SaveToBase(projects, shutDown);
        ADD_FAILURE() << "saved on the shut database";
    } catch (const EProjectSave &e) {
        EXPECT_TRUE(e.Message().contains(shut)) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(away)) << e.Message().toStdString();
    }
    ASSERT_TRUE(shutMidway);
    EXPECT_TRUE(opened->IsModify());
    gfix(Set.Projects, online);

    opened->SaveToBase(projects);
    EXPECT_FALSE(opened->IsModify());
    EXPECT_EQ(LoadProject(projects, guid)->GetCount(), 3);
}

// Two workstations open one project on the server: the first save wins, the
// second is refused with the name of the first and goes into a copy; both
// read back what they wrote.
TEST_F(ServedDatabases, TwoWorkstationsSaveOneProject)
{
    TIBDatabase a, b;
    OpenProjects(a, QStringLiteral("localhost"));
    OpenProjects(b, QStringLiteral("127.0.0.1"));
    const QString guid = GetNewId();
    InsertProjectsRow(a, guid);
    MakeProject(guid, 2, 6)->SaveToBase(a);
    auto mine = LoadProject(a, guid);
    auto theirs = LoadProject(b, guid);
    ASSERT_TRUE(mine && theirs);

    struct TSaverReset {
        ~TSaverReset() { SetProjectSaver(QString()); }
    } reset;
    SetProjectSaver(QStringLiteral("Петро (WS-B)"));
    AppendEstimate(*theirs, 3, 4);
    theirs->StateDoc = 2;
    theirs->SaveToBase(b);

    SetProjectSaver(QStringLiteral("Ганна (WS-A)"));
    AppendEstimate(*mine, 4, 5);
    mine->StateDoc = 2;
    try {
        mine->SaveToBase(a);
        FAIL() << "saved over the other workstation's save";
    } catch (const EProjectSaveConflict &e) {
        EXPECT_EQ(e.SavedBy, QStringLiteral("Петро (WS-B)"));
    }
    mine->SaveToBaseAsCopy(a);

    auto original = LoadProject(b, guid);
    auto copy = LoadProject(b, mine->Guid);
    ASSERT_TRUE(original && copy);
    EXPECT_EQ(original->GetCount(), 3);
    EXPECT_EQ(copy->GetCount(), 3);
    EXPECT_EQ(StoredDigest(b, mine->Guid, false), StoredDigest(a, mine->Guid, false));
    EXPECT_EQ(QueryRows(b, QStringLiteral("select compname from projects where guid = '%1'").arg(guid)),
              QStringList{QStringLiteral("Петро (WS-B)")});
}

// The server stops in the middle of a save: the save fails with a clear
// message, the stored project is as before, the project stays changed; once
// the server is back the same connection object saves it.
TEST_F(ServedDatabases, AServerStoppedInTheMiddleOfASave)
{
    TIBDatabase db;
    OpenProjects(db);
    const QString guid = GetNewId();
    InsertProjectsRow(db, guid);
    MakeProject(guid, 3, 300)->SaveToBase(db);
    auto p = LoadProject(db, guid);
    ASSERT_TRUE(p);
    const QByteArray before = StoredDigest(db, guid);
    for (int i = 0; i < 3; ++i) {
        auto &smeta = static_cast<TSmetaDocumentBase &>(*p->GetItem(i));
        AppendRate(*smeta.Rasc, 1, 2, 3);
        smeta.StateDoc = 2;
        smeta.RascModify = true;
    }
    p->CalcDocument(nullptr, nullptr, false);

    bool stopped = false;
    const TStreamProgress stopServer = [&](const QString &, int, int, QString &, int) {
        if (!stopped) {
            stopped = true;
            Server.Stop();
        }
    };
    try {
        p->SaveToBase(db, stopServer);
        FAIL() << "saved with the server stopped";
    } catch (const EProjectSave &e) {
        EXPECT_TRUE(e.Message().contains(Tr(QStringLiteral("Нет связи с сервером базы данных. Проект остается "
                                                           "открытым: сохраните его, когда связь восстановится."))))
            << e.Message().toStdString();
    }
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(p->IsModify());
    // While the server is away every attempt fails the same way.
    EXPECT_THROW(p->SaveToBase(db), EProjectSave);
    EXPECT_TRUE(p->IsModify());

    ASSERT_TRUE(Server.Start()) << Server.Error().toStdString();
    TIBDatabase reader;
    OpenProjects(reader);
    EXPECT_EQ(StoredDigest(reader, guid), before);
    p->SaveToBase(db);
    EXPECT_FALSE(p->IsModify());
    auto back = LoadProject(reader, guid);
    ASSERT_TRUE(back);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<TSmetaDocumentBase &>(*back->GetItem(i)).Rasc->Count(), 101);
}

// The server restarts while a workstation idles with its three connections
// open (users, normative base, projects): every next step works at its
// first try, on the connection the workstation already holds.
TEST_F(ServedDatabases, EveryConnectionComesBackWhenTheServerRestarts)
{
    TIBDatabase users, normative, projects;
    for (const auto &[db, file] : {std::pair{&users, Set.Users}, {&normative, Set.Normative}, {&projects, Set.Projects}}) {
        db->SetDatabaseName(Server.Connection(file));
        db->SetAccount(Server.Account());
        db->Open();
    }
    const QString guid = GetNewId();
    InsertProjectsRow(projects, guid);
    MakeProject(guid, 2, 6)->SaveToBase(projects);
    // Read in the default transactions, which then stay open as the
    // program's do.
    const QStringList usersBefore = QueryRows(users, QStringLiteral("select nameu from users order by nameu"));
    const QStringList relationsBefore =
        QueryRows(normative, QStringLiteral("select count(*) from rdb$relations where rdb$system_flag = 0"));
    std::unique_ptr<TCollSmetaDocument> opened;
    QString created;
    const struct {
        const char *Step;
        std::function<void()> Run;
    } steps[] = {
        {"list", [&] { EXPECT_EQ(QueryRows(projects, QStringLiteral("select guid from projects where guid = '%1'").arg(guid)),
                                 QStringList{guid}); }},
        {"open", [&] {
             opened = LoadProject(projects, guid);
             ASSERT_TRUE(opened);
             EXPECT_EQ(opened->GetCount(), 2);
         }},
        {"create", [&] {
             created = GetNewId();
             InsertProjectsRow(projects, created);
             MakeProject(created, 1, 3)->SaveToBase(projects);
         }},
        {"save", [&] {
             AppendEstimate(*opened, 3, 4);
             opened->StateDoc = 2;
             opened->SaveToBase(projects);
             EXPECT_FALSE(opened->IsModify());
         }},
        {"users", [&] { EXPECT_EQ(QueryRows(users, QStringLiteral("select nameu from users order by nameu")), usersBefore); }},
        {"normative base", [&] {
             EXPECT_EQ(QueryRows(normative, QStringLiteral("select count(*) from rdb$relations where rdb$system_flag = 0")),
                       relationsBefore);
         }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.Step);
        Server.Stop();
        ASSERT_TRUE(Server.Start()) << Server.Error().toStdString();
        ASSERT_NO_THROW(step.Run());
    }
    TIBDatabase reader;
    OpenProjects(reader);
    EXPECT_EQ(LoadProject(reader, guid)->GetCount(), 3);
    EXPECT_EQ(LoadProject(reader, created)->GetCount(), 1);

    // Away for good: a clear failure each time, the connection still held
    // and the project still changed; once back, the same objects go on.
    Server.Stop();
    AppendEstimate(*opened, 4, 2);
    opened->StateDoc = 2;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            QueryRows(projects, QStringLiteral("select guid from projects"));
            FAIL() << "read with the server away";
        } catch (const EIBError &e) {
            EXPECT_TRUE(TIBDatabase::IsConnectionLost(e)) << e.Message().toStdString();
        }
        EXPECT_TRUE(projects.Connected());
        EXPECT_TRUE(projects.Lost());
        try {
            opened->SaveToBase(projects);
            FAIL() << "saved with the server away";
        } catch (const EProjectSave &e) {
            EXPECT_TRUE(e.Message().contains(Tr(QStringLiteral("Нет связи с сервером базы данных. Проект остается "
                                                               "открытым: сохраните его, когда связь восстановится."))))
                << e.Message().toStdString();
        }
        EXPECT_TRUE(opened->IsModify());
    }
    ASSERT_TRUE(Server.Start()) << Server.Error().toStdString();
    opened->SaveToBase(projects);
    EXPECT_FALSE(projects.Lost());
    EXPECT_EQ(LoadProject(reader, guid)->GetCount(), 4);
}

// A connection that breaks under work that running again would not bring
// back is not run again: a transaction's earlier write is not committed
// behind its owner's back, and rows not yet read fail instead of ending
// early. The statement after that works on the connection opened anew.
TEST_F(ServedDatabases, ABrokenConnectionIsNotRunAgainOverWorkItWouldLose)
{
    TIBDatabase db;
    OpenProjects(db);
    const QString first = GetNewId();
    const QString second = GetNewId();
    const auto insert = [](TIBSQL &q, const QString &guid) {
        q.SetSQL(QStringLiteral("insert into projects (guid, num, name) values (:guid, 1, 'x')"));
        q.ParamByName(QStringLiteral("guid")).SetString(guid);
        q.ExecQuery();
        q.Close();
    };
    const auto restart = [&] {
        Server.Stop();
        ASSERT_TRUE(Server.Start()) << Server.Error().toStdString();
    };
    {
        TIBTransaction tr(db);
        tr.StartTransaction();
        TIBSQL q(db, tr);
        insert(q, first);
        restart();
        try {
            insert(q, second);
            FAIL() << "the second write ran without the first";
        } catch (const EIBError &e) {
            EXPECT_TRUE(TIBDatabase::IsConnectionLost(e)) << e.Message().toStdString();
        }
        EXPECT_FALSE(tr.InTransaction());
    }
    const QString both = QStringLiteral("select guid from projects where guid in ('%1', '%2')").arg(first, second);
    EXPECT_EQ(QueryRows(db, both), QStringList());

    InsertProjectsRow(db, first);
    InsertProjectsRow(db, second);
    TIBSQL rows(db);
    rows.SetSQL(both);
    rows.ExecQuery();
    ASSERT_FALSE(rows.Eof());
    restart();
    TIBSQL other(db);
    other.SetSQL(QStringLiteral("select count(*) from projects"));
    EXPECT_THROW(other.ExecQuery(), EIBError);
    EXPECT_THROW(rows.Next(), EIBError);
    rows.Close();
    EXPECT_EQ(QueryRows(db, both).size(), 2);
}

// The service's maintenance of a database that the server serves: the
// archive copy and the repack go through the server's services, and the
// database opens afterwards with its project as it was.
TEST_F(ServedDatabases, ArchiveCopyAndRepackThroughTheServer)
{
    TIBDatabase db;
    OpenProjects(db);
    const QString guid = GetNewId();
    InsertProjectsRow(db, guid);
    MakeProject(guid, 2, 40)->SaveToBase(db);
    const QByteArray stored = StoredDigest(db, guid);
    db.Close();

    TMaintenanceSettings settings;
    settings.ServiceFolder = Root + QLatin1Char('/');
    settings.UsersDatabasePath = Set.Users;
    settings.ComputerName = QStringLiteral("localhost");
    settings.FirebirdPort = QString::number(Server.Port());
    settings.LocalServer = Server.ServerText();
    settings.Account = Server.Account();
    settings.Config = TNumberCD(ServiceConfigCode);
    settings.Config.WorkMode = 3;
    settings.ArchiveRoot = QDir(Root).filePath(QStringLiteral("ARHIV"));
    TBaseServicedThread(settings, MaskFromList(QStringLiteral("1,2"))).Execute();

    QStringList archives;
    for (QDirIterator it(settings.ArchiveRoot, {QStringLiteral("*.gbx")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        archives << QFileInfo(it.next()).fileName();
    EXPECT_EQ(archives.size(), 1) << archives.join(u' ').toStdString();
    QString log;
    for (QDirIterator it(QDir(settings.ArchiveRoot).filePath(QStringLiteral("BASE_LOG")), QDir::Files); it.hasNext();) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            log += QString::fromUtf8(f.readAll());
    }
    EXPECT_TRUE(log.contains(QStringLiteral("База данных восстановлена"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Ошибка"))) << log.toStdString();

    TIBDatabase after;
    OpenProjects(after);
    EXPECT_EQ(StoredDigest(after, guid), stored);
}

} // namespace
