// The administrator program on a machine whose databases a Firebird server
// serves ([FIREBIRD] SERVER of the service's parameter file): the users
// database, the domains of this machine and the account check all go
// through that server. A server of the test's own.
#include "AdminTestSupport.h"
#include "IBSQL.h"
#include "IniFile.h"
#include "TestDatabases.h"
#include "TestFirebirdServer.h"
#include "TestSupport.h"
#include "UAdminCore.h"
#include "UAdminGlobals.h"
#include "UCreateDatabases.h"
#include "UDomains.h"
#include "UUsersDatabase.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The service's parameter file of the data root: the server's account and
// port, and the interface language.
void WriteServerSettings(const QString &root, const TTestFirebirdServer &server, const QString &language)
{
    TIniFile ini(QDir(root).filePath(QStringLiteral("paramVEZ.ini")));
    ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("USERNAME"), server.Account().UserName);
    ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("PASSWORD"), server.Account().Password);
    ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("PORT"), QString::number(server.Port()));
    ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("SERVER"), QStringLiteral("127.0.0.1"));
    ini.WriteString(QStringLiteral("LANGUAGE"), QStringLiteral("Interface"), language);
    ASSERT_TRUE(ini.UpdateFile());
}

TEST(AdminServed, UsersDatabaseAndDomainsThroughTheServer)
{
    TTestFirebirdServer server;
    if (server.Missing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Running()) << server.Error().toStdString();
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    const QString root = QDir(server.DataFolder()).filePath(QStringLiteral("root"));
    const TDatabaseSet set = CreateDatabaseSet(root, DefaultSqlDir(), server.Account(), QString(), server.ServerText());
    const QString port = QString::number(server.Port());
    WriteServerSettings(root, server, QStringLiteral("ru"));

    TAdminGlobals g;
    TAdminCore core(g);
    core.Create({root, QStringLiteral("localhost")});
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(core.ibNb.Connected());
    EXPECT_EQ(core.ibNb.DatabaseName(), QStringLiteral("127.0.0.1/") + port + QLatin1Char(':') + set.Users);
    EXPECT_EQ(QueryRows(core.ibNb, QStringLiteral("SELECT NAMEU FROM USERS WHERE NAMEU = '%1'").arg(BuiltInAdminUser)),
              QStringList{BuiltInAdminUser});

    // The built-in projects domain (a blank server: a file of this machine)
    // is reached through the server as well.
    const QString connection = DomainConnection(QString(), QString(), set.Projects, g);
    EXPECT_EQ(connection, QStringLiteral("127.0.0.1/") + port + QLatin1Char(':') + set.Projects);
    QString error;
    EXPECT_TRUE(CheckDatabaseVersion(connection, server.Account(), DomainFileKind(0, g).MarkerTable, error))
        << error.toStdString();
    EXPECT_EQ(CountAttachments(connection, server.Account()), 0);

    // A new account is tried on the server, which checks the password.
    EXPECT_FALSE(core.ApplyConnectionSettings(server.Account().UserName, QStringLiteral("wrong"), port, core.Proxy, {}));
    // Told as the start tells it: the users database with the connection
    // tried, the account refused, the server's reason.
    const QString refused = QStringLiteral("Ошибка при подключении к базе настроек 127.0.0.1/") + port + QLatin1Char(':')
                          + set.Users + QStringLiteral("\nСервер базы данных отказал во входе");
    EXPECT_TRUE(boxes.Texts().value(0).startsWith(refused)) << boxes.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(boxes.Texts().value(0).contains(QStringLiteral("\nYour user name and password are not defined")))
        << boxes.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(g.DbPassword, server.Account().Password) << "nothing taken";
    boxes.Boxes.clear();
    EXPECT_TRUE(core.ApplyConnectionSettings(server.Account().UserName, server.Account().Password, port, core.Proxy, {}));
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(core.ibNb.Connected());
}

// Started while the server is away, the program says so in its interface
// language first, the server's own reason after; the users database stays
// closed and the program goes on.
TEST(AdminServed, AServerThatIsAwayAtTheStartIsToldInOurWordsFirst)
{
    TTestFirebirdServer server;
    if (server.Missing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Running()) << server.Error().toStdString();
    ScopedLanguage language(QStringLiteral("ru"));
    const QString root = QDir(server.DataFolder()).filePath(QStringLiteral("root"));
    const TDatabaseSet set = CreateDatabaseSet(root, DefaultSqlDir(), server.Account(), QString(), server.ServerText());
    const QString connection = QStringLiteral("127.0.0.1/%1:").arg(server.Port()) + set.Users;
    server.Stop();
    const struct {
        QString Language;
        QString Wording;
    } cases[] = {
        {QStringLiteral("uk"), QStringLiteral("Помилка під час підключення до бази налаштувань ") + connection
                                   + QStringLiteral("\nНемає зв'язку з сервером бази даних.")},
        {QStringLiteral("ru"), QStringLiteral("Ошибка при подключении к базе настроек ") + connection
                                   + QStringLiteral("\nНет связи с сервером базы данных.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Language.toStdString());
        WriteServerSettings(root, server, c.Language);
        TRecordedBoxes boxes;
        TAdminGlobals g;
        TAdminCore core(g);
        core.Create({root, QStringLiteral("localhost")});
        EXPECT_FALSE(core.ibNb.Connected());
        ASSERT_EQ(boxes.Boxes.size(), 1) << boxes.Texts().join(QLatin1Char('|')).toStdString();
        const QString text = boxes.Texts().value(0);
        EXPECT_EQ(boxes.Boxes.value(0).Flags, amIconError);
        EXPECT_TRUE(text.startsWith(c.Wording + QLatin1Char(' '))) << text.toStdString();
        EXPECT_GT(text.indexOf(QStringLiteral("Unable to complete network request")), c.Wording.size())
            << text.toStdString();
    }
}

// Started with its users database out of reach while the server answers,
// the program says why in its interface language first, the engine's
// reason after: a wrong path names the path it tried (through the server,
// or the file itself when no server is named), a database shut by its
// administrator is told as shut for maintenance, never as a server away.
// The users database stays closed and the program goes on.
TEST(AdminServed, AUsersDatabaseOutOfReachIsToldInOurWordsFirst)
{
    TTestFirebirdServer server;
    if (server.Missing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Running()) << server.Error().toStdString();
    const QString root = QDir(server.DataFolder()).filePath(QStringLiteral("root"));
    const TDatabaseSet set = CreateDatabaseSet(root, DefaultSqlDir(), server.Account(), QString(), server.ServerText());
    // A data root of its own without the users database: a wrong path.
    const QString empty = QDir(server.DataFolder()).filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    const QString missing = QDir(empty).filePath(QStringLiteral("ServerInfo2.gdb"));
    const QString port = QString::number(server.Port());
    enum TWay { WrongPathServed, WrongPathLocal, Shut };
    const QString served = QStringLiteral("127.0.0.1/") + port + QLatin1Char(':');
    const QString uk = QStringLiteral("Помилка під час підключення до бази налаштувань ");
    const QString ru = QStringLiteral("Ошибка при подключении к базе настроек ");
    const QString wrongUk = QStringLiteral("\nФайл бази даних за цим шляхом не знайдено");
    const QString wrongRu = QStringLiteral("\nФайл базы данных по этому пути не найден");
    const struct {
        const char *Name;
        TWay Way;
        QString Language;
        QString Wording;
        QString Reason;
    } cases[] = {
        {"a wrong path through the server", WrongPathServed, QStringLiteral("uk"), uk + served + missing + wrongUk,
         QStringLiteral("No such file or directory")},
        {"a wrong path through the server", WrongPathServed, QStringLiteral("ru"), ru + served + missing + wrongRu,
         QStringLiteral("No such file or directory")},
        {"a wrong path of the file itself", WrongPathLocal, QStringLiteral("uk"), uk + missing + wrongUk,
         QStringLiteral("No such file or directory")},
        {"a wrong path of the file itself", WrongPathLocal, QStringLiteral("ru"), ru + missing + wrongRu,
         QStringLiteral("No such file or directory")},
        {"the database shut", Shut, QStringLiteral("uk"),
         uk + served + set.Users
             + QStringLiteral("\nБаза даних закрита адміністратором для обслуговування. Повторіть спробу пізніше."),
         QStringLiteral("shutdown")},
        {"the database shut", Shut, QStringLiteral("ru"),
         ru + served + set.Users
             + QStringLiteral("\nБаза данных закрыта администратором для обслуживания. Повторите попытку позже."),
         QStringLiteral("shutdown")},
    };
    const QStringList away = {QStringLiteral("Немає зв'язку з сервером бази даних."),
                              QStringLiteral("Нет связи с сервером базы данных.")};
    const QString shut = server.Gfix(set.Users, {QStringLiteral("-shut"), QStringLiteral("full"),
                                                 QStringLiteral("-force"), QStringLiteral("0")});
    ASSERT_TRUE(shut.isEmpty()) << shut.toStdString();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Name << ", " << c.Language.toStdString());
        const QString at = c.Way == Shut ? root : empty;
        WriteServerSettings(at, server, c.Language);
        if (c.Way == WrongPathLocal) {
            TIniFile ini(QDir(at).filePath(QStringLiteral("paramVEZ.ini")));
            ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("SERVER"), QString());
            ASSERT_TRUE(ini.UpdateFile());
        }
        TRecordedBoxes boxes;
        TAdminGlobals g;
        TAdminCore core(g);
        core.Create({at, QStringLiteral("localhost")});
        EXPECT_FALSE(core.ibNb.Connected());
        ASSERT_EQ(boxes.Boxes.size(), 1) << boxes.Texts().join(QLatin1Char('|')).toStdString();
        const QString text = boxes.Texts().value(0);
        EXPECT_EQ(boxes.Boxes.value(0).Flags, amIconError);
        EXPECT_TRUE(text.startsWith(c.Wording)) << text.toStdString();
        EXPECT_GT(text.indexOf(c.Reason), c.Wording.size()) << text.toStdString();
        for (const QString &a : away)
            EXPECT_FALSE(text.contains(a)) << text.toStdString();
    }
}

} // namespace
