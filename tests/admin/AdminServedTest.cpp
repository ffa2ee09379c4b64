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
    {
        TIniFile ini(QDir(root).filePath(QStringLiteral("paramVEZ.ini")));
        ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("USERNAME"), server.Account().UserName);
        ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("PASSWORD"), server.Account().Password);
        ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("PORT"), port);
        ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("SERVER"), QStringLiteral("127.0.0.1"));
        ini.WriteString(QStringLiteral("LANGUAGE"), QStringLiteral("Interface"), QStringLiteral("ru"));
        ASSERT_TRUE(ini.UpdateFile());
    }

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
    EXPECT_TRUE(boxes.Texts().value(0).startsWith(QStringLiteral("Ошибка подключения к базе данных.\n")))
        << boxes.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(g.DbPassword, server.Account().Password) << "nothing taken";
    boxes.Boxes.clear();
    EXPECT_TRUE(core.ApplyConnectionSettings(server.Account().UserName, server.Account().Password, port, core.Proxy, {}));
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(core.ibNb.Connected());
}

} // namespace
