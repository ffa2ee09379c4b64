// What the administrator program sets up holds in the main program: on one
// Firebird server (a private one of the test) with the service, the
// administrator program's users window makes a group denied the normative
// base ('n' on it) and a user of that group with a password of 20
// characters; the main program, started as that workstation's user starts
// it, asks for the password in its login dialog, takes it whole, and offers
// the user none of the commands that change the normative base.

#include "ScenarioHarness.h"
#include "ScenarioProgram.h"
#include "TestFirebirdServer.h"

#include "IniFile.h"
#include "UConstStr.h"
#include "UCreateDatabases.h"
#include "UMainForm.h"
#include "UPravaOfCurrentUser.h"
#include "UUsersDatabase.h"
#include "UfmEditDB.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString Login = QStringLiteral("Оксана");
// Twenty characters, Cyrillic among them: more than the engine account's
// twelve.
const QString Password = QStringLiteral("Кошторис-2026/Оксана");
QString ProgramPath;

} // namespace

TEST(AdminToMain, AGroupWithoutTheNormativeBaseAndALongPassword)
{
    ASSERT_EQ(Password.size(), 20);
    TTestFirebirdServer server;
    if (server.Missing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Running()) << server.Error().toStdString();
    TScenarioMachine machine;
    const TDatabaseSet set =
        CreateDatabaseSet(machine.Root(), DefaultSqlDir(), server.Account(), DefaultNormBaseDir(), server.ServerText());
    {
        TIniFile ini(QDir(machine.Root()).filePath(QStringLiteral("paramVEZ.ini")));
        ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("USERNAME"), server.Account().UserName);
        ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("PASSWORD"), server.Account().Password);
        ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("PORT"), QString::number(server.Port()));
        ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("SERVER"), QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(ini.UpdateFile());
    }

    // The administrator program.
    QProcess admin;
    admin.start(QStringLiteral(SCENARIO_ADMIN_STEPS),
                {server.Connection(set.Users), machine.Root(), server.Account().UserName, server.Account().Password,
                 QStringLiteral("Без нормативної бази"), Login, Password});
    ASSERT_TRUE(admin.waitForFinished(120000));
    const QString adminOutput = QString::fromUtf8(admin.readAll()).trimmed();
    ASSERT_TRUE(adminOutput.startsWith(QStringLiteral("done "))) << adminOutput.toStdString();
    const QString userKey = adminOutput.mid(5);

    const auto service = machine.StartService(QProcessEnvironment::systemEnvironment());
    ASSERT_TRUE(service->Listening()) << service->Error().toStdString();
    // The workstation remembers the user: its login dialog asks for the
    // password. (The program's settings file is named after the program.)
    {
        const QString file = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                 .filePath(QStringLiteral("Qvg/BRESKUA/") + QFileInfo(ProgramPath).completeBaseName()
                                           + QStringLiteral(".INI"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        TIniFile ini(file);
        ini.WriteString(QStringLiteral("LAST"), QStringLiteral("USER"), userKey);
        ini.WriteString(QStringLiteral("HOST"), QStringLiteral("IP"), QStringLiteral("127.0.0.1"));
        ini.WriteString(QStringLiteral("HOST"), QStringLiteral("NAME"), QStringLiteral("localhost"));
        ini.WriteInteger(QStringLiteral("HOST"), QStringLiteral("PORT"), qEnvironmentVariableIntValue("BORVINA_SVC_PORT"));
        ASSERT_TRUE(ini.UpdateFile());
    }

    // The main program: the password typed into its login dialog, first
    // cut to twelve characters (refused), then whole.
    QStringList typed;
    bool refused = false;
    const auto answer = [&typed, &refused] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        if (dialog->objectName() != QLatin1String("fmGetPassword")) {
            // The refusal of the cut password: acknowledged.
            if (typed.size() == 1 && !refused)
                for (QPushButton *button : dialog->findChildren<QPushButton *>())
                    if (button->isVisible()) {
                        refused = true;
                        button->click();
                        return;
                    }
            return;
        }
        auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("edPassword"));
        auto *apply = dialog->findChild<QPushButton *>(QStringLiteral("btnApply"));
        if (!password || !apply || typed.size() >= 2 || (typed.size() == 1 && !refused))
            return;
        typed << (typed.isEmpty() ? Password.left(12) : Password);
        password->setText(typed.last());
        // Pressed once this poll has returned: a refusal's box runs a loop
        // of its own, in which the poll must answer it.
        QMetaObject::invokeMethod(apply, &QPushButton::click, Qt::QueuedConnection);
    };
    const auto started = [&answer] {
        auto *poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, answer);
        poll->start(50);
    };
    // The commands that change the normative base show in the editor's mode.
    flEditorMode = true;
    bool roadRun = false;
    char program[] = "Borvina";
    char useIp[] = "/USEIP";
    char *argv[] = {program, useIp, nullptr};
    const auto road = [&](TMainForm &main) {
        roadRun = true;
        EXPECT_EQ(main.Core().CurrentUser.CurUserGui, userKey);
        EXPECT_EQ(main.Core().CurrentUser.CurUName, Login);
        EXPECT_FALSE(PravaOfCurrentUser.CanEditNb);
        EXPECT_FALSE(PravaOfCurrentUser.CanEditUserNb);
        main.Action(QStringLiteral("actOpenDB"))->trigger();
        Idle(200);
        TfmEditDB *base = nullptr;
        for (TMDIChild *c : main.Children())
            if ((base = dynamic_cast<TfmEditDB *>(c)))
                break;
        ASSERT_NE(base, nullptr) << "no normative window";
        for (const char *name : {"actEditRasc", "actNewTable", "actEditTable", "actNewSection", "actEditSection",
                                 "actNewBook", "actEditBook"}) {
            QAction *action = base->findChild<QAction *>(QString::fromLatin1(name));
            ASSERT_NE(action, nullptr) << name;
            EXPECT_FALSE(action->isVisible()) << name;
        }
    };
    const int rc = RunProgram(2, argv, road, started);
    flEditorMode = false;
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(roadRun);
    EXPECT_EQ(typed, QStringList({Password.left(12), Password}));
}

int main(int argc, char **argv)
{
    ProgramPath = QString::fromLocal8Bit(argv[0]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
