#pragma once
// The fixture of the shell's tests: a users database of a fresh
// installation connected locally.

#include "TestDatabases.h"
#include "TestSupport.h"
#include "UdmIni.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>


class UsersDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        Ini.SetCommandLine({});
        ASSERT_EQ(Ini.IniDB_Connect(QString(), QString(), Db.Users(), DefaultIBUserName, DefaultIBPassword,
                                    QStringLiteral("3050")),
                  QString());
        ASSERT_EQ(Ini.FConnectionType, ctLocal);
    }
    void Exec(const QString &sql) { Ini.DBINI.ExecuteImmediate(sql); }

    TTestDatabases Db;
    TdmIni Ini;
    // The per-user settings file goes to a documents folder of the test.
    QTemporaryDir Home;
    ScopedEnv HomeEnv{"HOME", Home.path()};
    ScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.filePath(QStringLiteral(".config"))};
};
