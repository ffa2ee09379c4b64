// The administrator program's start-up and main window on the offscreen
// platform: the slots the start-up binds, one instance per user, the
// language actions, the settings dialog and the about window.
#include "AdminTestSupport.h"
#include "AdminWindowTestSupport.h"
#include "GuiTestSupport.h"
#include "IniFile.h"
#include "SharedMem.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UAdminProgram.h"
#include "UDomains.h"
#include "UfmListDilers.h"
#include "UfmLoginFirebird.h"
#include "UfmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>

// Runs the administrator program's start-up and main window, partly in this process and partly as
// a real child process. The two child-process tests give the program its own runtime directory and
// data root through the environment, then wait for it in bounded loops, so a hang becomes a
// failure. The window tests share a fixture that starts a window on fresh test databases, and they
// reach its parts by object name. Dialogs are modal: one callback triggers the action and blocks
// until the dialog closes, while a second one acts inside it. Message boxes are recorded instead
// of waiting for an answer.
TEST(AdminProgramParts, StartUpBindsTheSlotsOfTheModel)
{
    // The slots are shared by the whole process, so they are copied here and put back on the last
    // line for the tests that follow.
    const TAdminDialogs saved = AdminDialogs();
    // Emptied first, so that a slot found filled below can only have been filled by BindModel.
    AdminDialogs() = TAdminDialogs();
    const TAdminProgramParts parts = AdminProgramParts();
    ASSERT_TRUE(parts.BindModel);
    ASSERT_TRUE(parts.CreateMainWindow);
    parts.BindModel();
    EXPECT_TRUE(AdminDialogs().MessageBox) << "the model's messages reach the program's message box";
    EXPECT_TRUE(AdminDialogs().Busy);
    EXPECT_TRUE(AdminDialogs().AdministratorLogin) << "the login guard reaches the login dialog";
    EXPECT_TRUE(AdminDialogs().DatabaseTool) << "backup, restore and validation show their progress window";
    EXPECT_TRUE(AdminDialogs().CaptionedMessageBox);
    EXPECT_TRUE(ProjectsDatabaseCreator()) << "the domain dialog makes missing projects databases";
    AdminDialogs() = saved;
}

TEST(AdminProgram, WhoTheProgramRunsAs)
{
    // An equal pair stays, and so does an empty second value. With a difference the first number
    // decides: 0 against 998 switches, while 1001 against 998 is refused.
    EXPECT_EQ(ChooseAdminUser(1000, 1000u), TAdminUserChoice::Stay);
    EXPECT_EQ(ChooseAdminUser(1000, std::nullopt), TAdminUserChoice::Stay) << "a data root yet to be made";
    EXPECT_EQ(ChooseAdminUser(0, 0u), TAdminUserChoice::Stay);
    EXPECT_EQ(ChooseAdminUser(0, 998u), TAdminUserChoice::Switch);
    EXPECT_EQ(ChooseAdminUser(1001, 998u), TAdminUserChoice::Refuse);
}

// A second start, while this process holds the mark and listens, brings
// the running window to the front and ends with 0.
TEST(AdminProgram, ASecondStartRaisesTheFirstAndEnds)
{
    QTemporaryDir runtime;
    QTemporaryDir root;
    // Set before the mark and the channel are made, and handed to the child below with the same
    // path, so both processes work in one runtime directory that no other run uses.
    ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.path());
    TSharedMem mark(AdminInstanceMarkName);
    // This process has to be the first holder of the mark; otherwise the child would not be the
    // second start the test is about.
    ASSERT_TRUE(mark.Created());
    int raised = 0;
    TAdminInstanceChannel channel;
    ASSERT_TRUE(channel.Listen([&] { ++raised; }));

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("BORVINA_ROOT"), root.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(BORVINA_ADMIN_EXE), {});
    QElapsedTimer clock;
    clock.start();
    // One long waitForFinished would block this process's event loop, which has to run for the
    // channel to hear the child. Short waits of 20 ms alternate with event processing instead, for
    // 30 seconds at the most.
    while (second.state() != QProcess::NotRunning && clock.elapsed() < 30000) {
        ProcessEvents();
        second.waitForFinished(20);
    }
    // The exit status and code mean something only once the process has ended, so the test stops
    // here if it has not.
    ASSERT_EQ(second.state(), QProcess::NotRunning) << "the second start did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The child may be gone before its request has been handled here, so up to 20 more rounds of
    // events are allowed, ending at the first call.
    for (int i = 0; i < 20 && raised == 0; ++i)
        ProcessEvents();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(QDir(root.path()).entryList(QDir::Files).isEmpty()) << "the second start touched no file";
}

// A start refused with a box (here: the data root cannot be made) ends on
// SIGTERM as every other state of the program does: the box does not wait
// for an answer nobody can give.
TEST(AdminProgram, ARefusedStartEndsOnSigterm)
{
    QTemporaryDir runtime;
    QProcess admin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // /dev/null is a device and not a directory, so nothing can be created below it, whichever
    // user runs the test.
    env.insert(QStringLiteral("BORVINA_ROOT"), QStringLiteral("/dev/null/borvina"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    admin.setProcessEnvironment(env);
    admin.start(QStringLiteral(BORVINA_ADMIN_EXE), {});
    ASSERT_TRUE(admin.waitForStarted(30000));
    // The program takes the end signals over as its first step; from then
    // on a SIGTERM waits for it, whenever it comes.
    const auto blocked = [&] {
        // Linux shows a process's blocked signals on the SigBlk line as a hexadecimal mask in
        // which signal n is bit n - 1. SIGTERM is 15, so a mask of 0000000000004000 shifted right
        // by 14 gives 1.
        QFile status(QStringLiteral("/proc/%1/status").arg(admin.processId()));
        // The entry is gone once the process has been reaped; that counts as not blocked, and the
        // loop below then ends on the process state.
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("SigBlk:"))
                return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
        return false;
    };
    QElapsedTimer clock;
    clock.start();
    // Sending SIGTERM before the program blocks it would end it by the default action and prove
    // nothing. The loop stops when the signal is blocked, the program has ended or 60 seconds are
    // over, and the two asserts after it tell these apart.
    while (!blocked() && admin.state() == QProcess::Running && clock.elapsed() < 60000)
        admin.waitForFinished(20);
    ASSERT_EQ(admin.state(), QProcess::Running) << admin.readAllStandardError().toStdString();
    ASSERT_TRUE(blocked());
    ASSERT_TRUE(EndsOnSignal(admin, SIGTERM)) << "the refused start did not end on SIGTERM";
    // Qt reports a process killed by a signal as CrashExit, so NormalExit shows that the program
    // handled SIGTERM and left by itself.
    EXPECT_EQ(admin.exitStatus(), QProcess::NormalExit);
}

// Members are built before SetUp runs and destroyed in reverse order. Window is declared last, so
// it goes first, while the language, the databases and the box recorder it uses still exist.
class AdminWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window = std::make_unique<TfmMain>();
        Window->Start({Dbs.Root(), QStringLiteral("localhost")});
        Window->show();
        ProcessEvents();
    }
    // No test database setup here writes this file: the language test relies on its absence, and
    // the settings test reads what the dialog stored in it.
    QString Param() const { return QDir(Dbs.Root()).filePath(QStringLiteral("paramVEZ.ini")); }

    ScopedLanguage Language{QStringLiteral("uk")};
    TTestDatabases Dbs;
    TRecordedBoxes Boxes;
    std::unique_ptr<TfmMain> Window;
};

TEST_F(AdminWindow, GroupBarActionsAndLanguage)
{
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Ольвента - Адміністратор Борвіна"));
    for (const char *name : {"actListUser", "actSqlMonitor", "actScheduler", "actServerStart", "actServerStop",
                             "actServerRefresh", "actStartService", "actStopService", "actResetService", "actLangRU",
                             "actLangUA", "actFirebird", "actHelp", "actClose"}) {
        // Each button carries the object name of its action, so one name finds both, and the
        // button must hold that very action and not a copy.
        auto *button = FindByName<QToolButton>(Window.get(), QString::fromLatin1(name));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->defaultAction(), Window->Action(QString::fromLatin1(name)));
    }
    QAction *ru = Window->Action(QStringLiteral("actLangRU"));
    QAction *ua = Window->Action(QStringLiteral("actLangUA"));
    EXPECT_TRUE(ua->isChecked());
    EXPECT_FALSE(ru->isChecked());
    EXPECT_EQ(Window->Action(QStringLiteral("actFirebird"))->text(), QStringLiteral("Налаштування"));

    // The same action objects are examined before and after, so the texts have to change in place,
    // without a new window.
    ru->trigger();
    EXPECT_EQ(CurrentLanguage(), QStringLiteral("ru"));
    EXPECT_TRUE(ru->isChecked());
    EXPECT_FALSE(ua->isChecked());
    EXPECT_EQ(Window->Action(QStringLiteral("actFirebird"))->text(), QStringLiteral("Настройки"));
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("Ольвента - Администратор Борвина"));
    EXPECT_FALSE(QFile::exists(Param())) << "no parameter file: nothing written";
}

TEST_F(AdminWindow, SettingsDialogChecksTheProxyPortAndStoresTheAccount)
{
    // trigger() returns only after the dialog has closed, so the second callback must end by
    // closing it; here that is the second press of btnApply.
    WithModal([&] { Window->Action(QStringLiteral("actFirebird"))->trigger(); },
              [&](QWidget *dialog) {
                  auto *port = FindByName<QLineEdit>(dialog, QStringLiteral("edProxyPort"));
                  port->setText(QStringLiteral("12a"));
                  FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click();
                  EXPECT_TRUE(dialog->isVisible()) << "a port with letters keeps the dialog";
                  ASSERT_EQ(Boxes.Boxes.size(), 1);
                  EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("Порт проксі-сервера вказано некоректно"));
                  port->setText(QString());
                  // The blanks around the password are deliberate: " new " has to be stored as
                  // "new", both in the file and in the running core.
                  FindByName<QLineEdit>(dialog, QStringLiteral("edPassword"))->setText(QStringLiteral(" new "));
                  FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click();
              });
    // Opened only after the dialog has closed, so it reads what Apply wrote.
    const TIniFile ini(Param());
    EXPECT_EQ(ini.ReadString(QStringLiteral("FIREBIRD"), QStringLiteral("PASSWORD")), QStringLiteral("new"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("PROXY"), QStringLiteral("ProxyPort")), QStringLiteral("0"))
        << "a blank proxy port is 0";
    EXPECT_EQ(Window->Core().G.DbPassword, QStringLiteral("new"));
    // The new account is taken over with the database connection still open.
    EXPECT_TRUE(Window->Core().ibNb.Connected());

    // Cancelled: nothing changes.
    WithModal([&] { Window->Action(QStringLiteral("actFirebird"))->trigger(); },
              [&](QWidget *dialog) {
                  FindByName<QLineEdit>(dialog, QStringLiteral("edPassword"))->setText(QStringLiteral("other"));
                  FindByName<QPushButton>(dialog, QStringLiteral("btnCancel"))->click();
              });
    EXPECT_EQ(Window->Core().G.DbPassword, QStringLiteral("new"));
}

TEST_F(AdminWindow, AboutWindowPagesAndOutsideLinks)
{
    QList<QUrl> opened;
    // The opener is set on the class, not on one window, and replaces the real one, so the test
    // starts no outside program.
    TfmListDilers::SetLinkOpener([&](const QUrl &url) { opened << url; });
    WithModal([&] { Window->Action(QStringLiteral("actHelp"))->trigger(); },
              [&](QWidget *dialog) {
                  auto *viewer = FindByName<QTextBrowser>(dialog, QStringLiteral("viewer"));
                  EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Партнери")));
                  // The signal is emitted by hand in place of a mouse click. This relative link
                  // changes the page inside the viewer and must not reach the opener.
                  emit viewer->anchorClicked(QUrl(QStringLiteral("partners")));
                  EXPECT_TRUE(viewer->toPlainText().contains(QStringLiteral("Служба підтримки Борвіна")));
                  emit viewer->anchorClicked(QUrl(QStringLiteral("mailto:support@borvina.example")));
                  // A file link must be dropped: of the three links clicked, only the mailto one
                  // may appear in the list compared at the end.
                  emit viewer->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
                  EXPECT_FALSE(FindByName<QLabel>(dialog, QStringLiteral("lbMaker"))->text().isEmpty());
                  FindByName<QPushButton>(dialog, QStringLiteral("btnExit"))->click();
              });
    // The opener holds a reference to the local list, so it is removed before that list goes out
    // of scope.
    TfmListDilers::SetLinkOpener({});
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("mailto:support@borvina.example"))});
}
