// The titles a real desktop shows (an X server of the test's own, the
// program on Qt's xcb platform rather than the offscreen one): every window
// of the main program and of the administrator program shows its own title
// and nothing more: a maximised document window's name inside the main
// window's title, a dialog's caption, the administrator's windows. The
// platform appends the application's display name to every title that is
// not that name, which repeated the program's name after a title that
// already holds it.
//
// The administrator's part runs in a process of its own (the two programs
// keep classes of the same name): scenario_admin_titles prints a line
// "<own title>|<title the desktop shows>" for each of its windows.

#include "GuiTestSupport.h"
#include "ScenarioHarness.h"
#include "ScenarioProgram.h"
#include "TestDesktop.h"
#include "TestSupport.h"
#include "UMainForm.h"
#include "UMDIChild.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QByteArray ProgramPath;

void ExpectShownAsItself(QWidget &window)
{
    QString error;
    const QString shown = DesktopTitle(window.winId(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(shown.toStdString(), window.windowTitle().toStdString());
}

void Road(TMainForm &main)
{
    ExpectShownAsItself(main);
    auto *open = FindByName<QAction>(&main, QStringLiteral("actOpenDB"));
    ASSERT_TRUE(open && open->isEnabled());
    open->trigger();
    Idle();
    TMDIChild *base = main.ActiveChild();
    ASSERT_NE(base, nullptr) << "the normative window did not open";
    auto *frame = qobject_cast<QMdiSubWindow *>(base->parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->showMaximized();
    Idle(100);
    // The main window's title holds the document window's name now.
    ASSERT_TRUE(main.windowTitle().contains(base->windowTitle())) << main.windowTitle().toStdString();
    ExpectShownAsItself(main);
    // A dialog of the program over it.
    WithModal([&] { FindByName<QAction>(&main, QStringLiteral("actAbout2"))->trigger(); },
              [](QWidget *dialog) {
                  Idle();
                  ExpectShownAsItself(*dialog);
                  dialog->close();
              });
}

} // namespace

TEST(DesktopTitles, EveryWindowShowsItsOwnTitleOnce)
{
    TTestDesktop desktop;
    ASSERT_TRUE(desktop.Ready()) << desktop.Error().toStdString();
    qputenv("QT_QPA_PLATFORM", "xcb");
    TScenarioMachine machine;
    const QString error = machine.Install();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    char local[] = "/LOCAL";
    char *argv[] = {ProgramPath.data(), local, nullptr};
    EXPECT_EQ(RunProgram(2, argv, [](TMainForm &main) { Road(main); }), 0);

    QProcess admin;
    admin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    admin.start(QStringLiteral(SCENARIO_ADMIN_TITLES), {});
    ASSERT_TRUE(admin.waitForFinished(TestWaitMs(120000)));
    const QStringList lines = QString::fromUtf8(admin.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(admin.exitCode(), 0) << lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_GE(lines.size(), 2) << "the administrator program showed too few windows: "
                               << lines.join(QLatin1Char('\n')).toStdString();
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char('|'));
        ASSERT_EQ(parts.size(), 2) << line.toStdString();
        EXPECT_EQ(parts[1].toStdString(), parts[0].toStdString());
    }
}

int main(int argc, char **argv)
{
    ProgramPath = argv[0];
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
