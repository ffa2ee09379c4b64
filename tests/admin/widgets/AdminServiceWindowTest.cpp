// The service from the main window of the administrator program: the login
// guard and its dialog, the port boxes of the status page, and the start
// and stop of the service through systemd or through its pid file.
#include "AdminTestSupport.h"
#include "AdminWindowTestSupport.h"
#include "GuiTestSupport.h"
#include "IBSQL.h"
#include "IniFile.h"
#include "NetTestSupport.h"
#include "PasswordHash.h"
#include "PidFile.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UProtocol.h"
#include "UStatusPage.h"
#include "UfmMain.h"
#include "UfmPassword.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

void SetAdminPassword(TIBDatabase &db, const QString &password)
{
    TIBSQL q(db);
    q.SetSQL(QStringLiteral("UPDATE USERS SET PSW = :PSW WHERE NAMEU = :NAMEU"));
    q.ParamByName(QStringLiteral("PSW"))
        .SetString(password.isEmpty() ? QString() : QString::fromStdString(HashPassword(password.toStdString(), 1000)));
    q.ParamByName(QStringLiteral("NAMEU")).SetString(QStringLiteral("АДМИНИСТРАТОР"));
    q.ExecQuery();
    q.Close();
    q.Transaction().CommitRetaining();
}

// Types the password into the login dialog and presses "Применить".
void TryPassword(QWidget *dialog, const QString &password)
{
    FindByName<QLineEdit>(dialog, QStringLiteral("edPassword"))->setText(password);
    FindByName<QPushButton>(dialog, QStringLiteral("btnOk"))->click();
}

// A `systemctl` of the test's own, first on PATH: it records its arguments
// in "calls", knows the unit while the file "unit" exists and keeps its
// state in "state".
class TFakeSystemctl {
public:
    TFakeSystemctl() : FPath("PATH", FDir.path() + QLatin1Char(':') + qEnvironmentVariable("PATH"))
    {
        QFile script(FDir.filePath(QStringLiteral("systemctl")));
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "dir=\"$(dirname \"$0\")\"\n"
                     "echo \"$*\" >> \"$dir/calls\"\n"
                     "case \"$*\" in\n"
                     "  *LoadState*) if [ -f \"$dir/unit\" ]; then echo loaded; else echo not-found; fi ;;\n"
                     "  *ActiveState*) cat \"$dir/state\" 2>/dev/null || echo inactive ;;\n"
                     "  *' start '*) echo active > \"$dir/state\" ;;\n"
                     "  *' stop '*) echo inactive > \"$dir/state\" ;;\n"
                     "esac\n"
                     "exit 0\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void KnowUnit()
    {
        QFile unit(FDir.filePath(QStringLiteral("unit")));
        EXPECT_TRUE(unit.open(QIODevice::WriteOnly));
    }
    // The calls that changed the unit.
    QStringList Changes() const
    {
        QFile calls(FDir.filePath(QStringLiteral("calls")));
        QStringList changes;
        if (calls.open(QIODevice::ReadOnly))
            for (const QString &line : QString::fromUtf8(calls.readAll()).split(QLatin1Char('\n')))
                if (!line.startsWith(QLatin1String("show")) && !line.isEmpty())
                    changes.append(line);
        return changes;
    }

private:
    QTemporaryDir FDir;
    ScopedEnv FPath;
};

class AdminServiceWindow : public ::testing::Test {
protected:
    void Open(const QString &root, const QString &serviceProgram)
    {
        Window = std::make_unique<TfmMain>();
        TAdminOptions options{root, QStringLiteral("localhost")};
        options.RegistryFile = QDir(root).filePath(QStringLiteral("etc/registry.ini"));
        options.ServiceProgram = serviceProgram;
        options.RefreshPauseMs = 0;
        options.ServiceWaitSeconds = 3;
        Window->Start(options);
        Window->show();
        ProcessEvents();
    }
    bool Enabled(const char *action) const { return Window->Action(QString::fromLatin1(action))->isEnabled(); }
    QString Page() const { return Window->Viewer()->toPlainText(); }

    ScopedLanguage Language{QStringLiteral("ru")};
    TRecordedBoxes Boxes;
    std::unique_ptr<TfmMain> Window;
};


TEST_F(AdminServiceWindow, LoginOncePerRunWithTheAdministratorsPassword)
{
    TTestDatabases dbs;
    Open(dbs.Root(), QStringLiteral("/nonexistent/BorvinaSvc"));
    int dialogs = 0;
    const TAdminDialogs saved = AdminDialogs();
    AdminDialogs().AdministratorLogin = [&](TIBDatabase &db) {
        ++dialogs;
        return ShowAdministratorLogin(Window.get(), db);
    };
    TAdminCore &core = Window->Core();

    EXPECT_TRUE(core.EnsureAdministratorLogin()) << "no password: no dialog";
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(Page().contains(QStringLiteral("У администратора нет пароля")));

    SetAdminPassword(core.ibNb, QStringLiteral("secret"));
    core.AdminLoginPassed = false;
    // Wrong, then "No": refused, and asked again next time.
    Boxes.Answers = {amResultNo};
    bool passed = true;
    WithModal([&] { passed = core.EnsureAdministratorLogin(); },
              [&](QWidget *dialog) {
                  auto *users = FindByName<QComboBox>(dialog, QStringLiteral("cbUsers"));
                  EXPECT_EQ(users->count(), 1);
                  EXPECT_EQ(users->currentText(), QStringLiteral("АДМИНИСТРАТОР"));
                  TryPassword(dialog, QStringLiteral("wrong"));
              });
    EXPECT_FALSE(passed);
    EXPECT_FALSE(core.AdminLoginPassed);
    ASSERT_EQ(Boxes.Texts().size(), 1);
    EXPECT_EQ(Boxes.Texts().first(), QStringLiteral("Пароль введен неверно!\nПовторить?"));

    // Wrong, "Yes", then right with blanks around it: passed for the run.
    Boxes.Answers = {amResultYes};
    WithModal([&] { passed = core.EnsureAdministratorLogin(); },
              [&](QWidget *dialog) {
                  TryPassword(dialog, QStringLiteral("wrong"));
                  EXPECT_TRUE(dialog->isVisible()) << "Yes keeps the dialog";
                  TryPassword(dialog, QStringLiteral(" secret "));
              });
    EXPECT_TRUE(passed);
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(core.EnsureAdministratorLogin());
    EXPECT_EQ(dialogs, 2) << "once per run";
    AdminDialogs() = saved;
}

// With neither a unit nor the service's program the service is not found
// and nothing can be controlled; with the unit, systemctl starts and stops
// it, and a restart of a stopped service only starts it.
TEST_F(AdminServiceWindow, ControlThroughSystemd)
{
    TFakeSystemctl systemctl;
    QTemporaryDir root;
    Open(root.path(), QStringLiteral("/nonexistent/BorvinaSvc"));
    EXPECT_TRUE(Page().contains(QStringLiteral("Служба не найдена.")));
    for (const char *action : {"actStartService", "actStopService", "actResetService", "actServerStart",
                               "actServerStop", "actListUser", "actScheduler"})
        EXPECT_FALSE(Enabled(action)) << action;

    systemctl.KnowUnit();
    Window->RefreshServerStatus();
    EXPECT_TRUE(Page().contains(QStringLiteral("Служба остановлена.")));
    EXPECT_TRUE(Enabled("actStartService"));
    EXPECT_FALSE(Enabled("actStopService"));
    Window->Core().AdminLoginPassed = true;

    Window->Action(QStringLiteral("actResetService"))->trigger();
    EXPECT_EQ(Window->ServiceState(), ssRunning);
    EXPECT_TRUE(Enabled("actStopService"));
    Window->Action(QStringLiteral("actStopService"))->trigger();
    EXPECT_EQ(Window->ServiceState(), ssStopped);
    EXPECT_EQ(systemctl.Changes(),
              QStringList({QStringLiteral("--no-block --no-ask-password start borvinasvc.service"),
                           QStringLiteral("--no-block --no-ask-password stop borvinasvc.service")}));
}

// Without a unit the service is our program on the data root, started in
// the background and stopped through its pid file; the page follows it, and
// a click on one of two port boxes forgets that port.
TEST_F(AdminServiceWindow, ControlThroughThePidFileAndThePortBoxes)
{
    TFakeSystemctl systemctl;
    TTestDatabases dbs;
    const uint16_t port = FreePort();
    const uint16_t second = FreePort();
    ScopedEnv svcPort("BORVINA_SVC_PORT", QString::number(port));
    ScopedEnv etc("BORVINA_ETC", QDir(dbs.Root()).filePath(QStringLiteral("etc")));
    const QString param = QDir(dbs.Root()).filePath(QStringLiteral("paramVEZ.ini"));
    {
        TIniFile ini(param);
        ini.WriteInteger(QStringLiteral("PORTS"), QStringLiteral("1"), second);
        ini.WriteString(QStringLiteral("LANGUAGE"), QStringLiteral("Interface"), QStringLiteral("ru"));
        ASSERT_TRUE(ini.UpdateFile(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    const QString pidFile = QDir(dbs.Root()).filePath(ServicePidFileName);
    struct TStopAtEnd {
        QString File;
        ~TStopAtEnd() { TPidFile::Stop(File, 30000); }
    } stopAtEnd{pidFile};

    Open(dbs.Root(), QStringLiteral(BORVINA_SVC_EXE));
    EXPECT_TRUE(Page().contains(QStringLiteral("Служба остановлена.")));
    ASSERT_TRUE(Enabled("actStartService"));
    Window->Action(QStringLiteral("actResetService"))->trigger();
    ASSERT_NE(TPidFile::RunningPid(pidFile), 0);
    ASSERT_TRUE(Window->Link().ServiceLinked);
    EXPECT_TRUE(Page().contains(QStringLiteral("Обслуживание клиентов."))) << Page().toStdString();
    EXPECT_TRUE(Enabled("actServerStop"));
    ASSERT_EQ(Window->Link().PortList.size(), 2);

    emit Window->Viewer()->anchorClicked(QUrl(QStringLiteral("ap:%1").arg(second)));
    ASSERT_EQ(Window->Link().PortList.size(), 1);
    EXPECT_EQ(Window->Link().PortList[0].Port, port);
    EXPECT_FALSE(Window->Viewer()->toHtml().contains(QStringLiteral("ap:"))) << "the last port stays";

    Window->Action(QStringLiteral("actServerStop"))->trigger();
    EXPECT_EQ(Window->Link().WorkMode, 0);
    EXPECT_TRUE(Enabled("actServerStart"));
    EXPECT_FALSE(Enabled("actListUser"));
    Window->Action(QStringLiteral("actServerStart"))->trigger();
    EXPECT_EQ(Window->Link().WorkMode, 3);

    Window->Action(QStringLiteral("actStopService"))->trigger();
    EXPECT_EQ(TPidFile::RunningPid(pidFile), 0);
    EXPECT_TRUE(Page().contains(QStringLiteral("Служба остановлена.")));
    EXPECT_TRUE(Enabled("actStartService"));
    EXPECT_TRUE(systemctl.Changes().isEmpty()) << "no unit: systemd is only asked";
    EXPECT_TRUE(Boxes.Texts().isEmpty()) << Boxes.Texts().join(QLatin1Char('|')).toStdString();
}

} // namespace

// "Налаштування" writes the engine's account and pauses client service:
// it asks for the administrator first like the other administrative
// actions, and a refused login changes nothing; once in, the service is
// paused and resumed without a second question.
TEST(AdminSettingsApply, GuardedAndNeverLeavesTheServicePaused)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    TTestDatabases dbs;
    TEchoService service;
    TfmMain window;
    StartAdminWindowServed(window, dbs, service);
    TAdminCore &core = window.Core();
    SetAdminPassword(core.ibNb, QStringLiteral("secret"));
    core.AdminLoginPassed = false;
    const TAdminDialogs saved = AdminDialogs();
    int asked = 0;
    bool pass = false;
    AdminDialogs().AdministratorLogin = [&](TIBDatabase &) {
        ++asked;
        return pass;
    };
    const auto settingsFile = [&] {
        QFile f(core.G.SettingsFileName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = settingsFile();
    const auto pauses = [&] { return service.Commands().count(cmdPause); };
    const auto resumes = [&] { return service.Commands().count(cmdResume); };

    // The login refused: no settings dialog, nothing written or paused.
    // (Were the dialog shown, it is confirmed as it stands.)
    bool settingsShown = false;
    QTimer confirm;
    confirm.setInterval(10);
    QObject::connect(&confirm, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == QLatin1String("fmLoginFirebird")) {
            settingsShown = true;
            static_cast<QDialog *>(modal)->accept();
        }
    });
    confirm.start();
    window.Action(QStringLiteral("actFirebird"))->trigger();
    confirm.stop();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(settingsShown);
    EXPECT_EQ(settingsFile(), before);
    EXPECT_EQ(pauses(), 0);

    // Logged in: applied, paused and resumed, without another question.
    pass = true;
    WithModal([&] { window.Action(QStringLiteral("actFirebird"))->trigger(); },
              [&](QWidget *dialog) {
                  EXPECT_EQ(dialog->objectName(), QStringLiteral("fmLoginFirebird"));
                  static_cast<QDialog *>(dialog)->accept();
              });
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(pauses(), 1);
    EXPECT_EQ(resumes(), 1);
    const QList<uint8_t> commands = service.Commands();
    EXPECT_GT(commands.lastIndexOf(cmdResume), commands.lastIndexOf(cmdPause));
    AdminDialogs() = saved;
}

