// The maintenance schedule from its action in the main window: the entry
// editor, the copies field, the file written on "Применить" and the service
// asked to reload its schedule.
#include "AdminTestSupport.h"
#include "AdminWindowTestSupport.h"
#include "GuiTestSupport.h"
#include "IniFile.h"
#include "NetTestSupport.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UProtocol.h"
#include "UServer.h"
#include "UServerInfoBlock.h"
#include "UfmMain.h"
#include "UfmScheduler.h"
#include "UtilSaveStream.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <mutex>


TEST(AdminScheduleWindow, WeeklyMaintenanceWrittenAndTheServiceAsked)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    TTestDatabases dbs;
    TEchoService service;
    const QString param = QDir(dbs.Root()).filePath(QStringLiteral("paramVEZ.ini"));
    {
        // The block closes the file object before the window starts. The address and port in it
        // lead the window to the echo service, and the 5 copies are the value the dialog must fall
        // back to.
        TIniFile ini(param);
        ini.WriteString(QStringLiteral("PROTOCOL"), QStringLiteral("FACTIP"), QStringLiteral("127.0.0.1"));
        ini.WriteInteger(QStringLiteral("PROTOCOL"), QStringLiteral("FACTPORT"), service.Port());
        ini.WriteString(QStringLiteral("LANGUAGE"), QStringLiteral("Interface"), QStringLiteral("ru"));
        ini.WriteInteger(QStringLiteral("ARCHIV"), QStringLiteral("CopyArchiv"), 5);
        ASSERT_TRUE(ini.UpdateFile());
    }
    TfmMain window;
    TAdminOptions options{dbs.Root(), QStringLiteral("localhost")};
    // No program exists at this path, so the enabled schedule action below can only come from the
    // echo service answering.
    options.ServiceProgram = QStringLiteral("/nonexistent/BorvinaSvc");
    options.RefreshPauseMs = 0;
    window.Start(options);
    window.show();
    ProcessEvents();
    QAction *scheduler = window.Action(QStringLiteral("actScheduler"));
    ASSERT_TRUE(scheduler->isEnabled()) << "a service serving clients";

    WithModal([&] { scheduler->trigger(); },
              [&](QWidget *dialog) {
                  auto *copies = FindByName<QLineEdit>(dialog, QStringLiteral("edCopies"));
                  EXPECT_EQ(copies->text(), QStringLiteral("5"));
                  copies->setText(QStringLiteral("1x"));
                  // setText does not emit editingFinished, which Qt sends when a user leaves the
                  // field or presses Enter, so the check is set off by hand.
                  emit copies->editingFinished();
                  EXPECT_EQ(copies->text(), QStringLiteral("5")) << "the old value back";
                  EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("1x не является целым числом")}));
                  auto *serviceText = FindByName<QLineEdit>(dialog, QStringLiteral("edService"));
                  EXPECT_TRUE(serviceText->text().isEmpty());
                  // The entry editor opens on top of the schedule dialog, so it needs the helper
                  // that is told which modal window lies beneath it.
                  WithModalOver(
                      dialog, [&] { FindByName<QToolButton>(dialog, QStringLiteral("btnService"))->click(); },
                      [&](QWidget *editor) {
                          // Index 2 is the weekly period, as the text checked after the editor
                          // closes shows; this period needs at least one day.
                          FindByName<QComboBox>(editor, QStringLiteral("cbPeriod"))->setCurrentIndex(2);
                          FindByName<QTimeEdit>(editor, QStringLiteral("edTime"))->setTime(QTime(9, 5));
                          // No day: refused with its warning.
                          FindByName<QPushButton>(editor, QStringLiteral("btnOk"))->click();
                          // The refusal leaves the editor open for correction; its message is the
                          // second one recorded and is checked after both dialogs have closed.
                          EXPECT_TRUE(editor->isVisible());
                          auto *days = FindByName<QListWidget>(editor, QStringLiteral("clbDays"));
                          days->item(0)->setCheckState(Qt::Checked); // Monday
                          days->item(6)->setCheckState(Qt::Checked); // Sunday
                          FindByName<QPushButton>(editor, QStringLiteral("btnOk"))->click();
                      });
                  // The list starts on Monday, but the text puts Sunday first: rows 0 and 6 give
                  // "Вс,Пн".
                  EXPECT_EQ(serviceText->text(), QStringLiteral("Еженедельно : Вс,Пн в 09:05"));
                  FindByName<QPushButton>(dialog, QStringLiteral("btnOk"))->click();
              });
    // Exactly two messages are expected in order: the bad copies value, then the missing day.
    ASSERT_EQ(boxes.Texts().size(), 2);
    EXPECT_EQ(boxes.Texts()[1], QStringLiteral("Выберите дни недели, когда следует выполнять обслуживание баз данных"));
    const TIniFile ini(param);
    // Days are stored as numbers with Sunday as 0, in the order of the list: row 0 (Monday) gives
    // 1 and row 6 (Sunday) gives 0, hence "1,0".
    EXPECT_EQ(ini.ReadString(QStringLiteral("BaseTaskService"), QStringLiteral("WeekDays")), QStringLiteral("1,0"));
    // The default of -1 is no valid hour, so a missing key cannot pass for a stored one.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("BaseTaskService"), QStringLiteral("Hour"), -1), 9);
    // The rejected "1x" left no trace: the file still holds 5, and a lost key would read as 0.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("ARCHIV"), QStringLiteral("CopyArchiv"), 0), 5);
    EXPECT_TRUE(service.Commands().contains(cmdMaintenance)) << "the service reloads its schedule";
}

// The service keeps no archives in a folder that others may write to: the
// editor says so when such a folder is chosen, and takes a sound one
// without a word.
TEST(AdminScheduleWindow, AnArchiveFolderTheServiceWouldRefuseIsSaidAtOnce)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TRecordedBoxes boxes;
    QTemporaryDir dir;
    const QString param = dir.filePath(QStringLiteral("paramVEZ.ini"));
    TfmScheduler dialog(param, QStringLiteral("Расписание"), nullptr, dir.path());
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const QFileDevice::Permissions group = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup;
    const QFileDevice::Permissions other = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // The modes add up step by step: 0700, 0770 and 0777. Write access for the group is accepted;
    // only the last, open to all others, brings the warning.
    const struct {
        const char *name;
        QFileDevice::Permissions mode;
        bool warned;
    } cases[] = {
        {"own", owner, false},
        {"group", owner | group, false},
        {"everybody", owner | group | other, true},
    };
    for (const auto &c : cases) {
        const QString folder = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        // Set explicitly because the mode of a newly made folder depends on the umask of the
        // process.
        ASSERT_TRUE(QFile::setPermissions(folder, c.mode));
        // Takes the place of the folder picker. It refers to this round's folder, so it is set
        // anew in each round before the button is clicked.
        dialog.ChooseFolder = [&](const QString &) { return folder; };
        // Cleared so that each round counts only its own messages.
        boxes.Boxes.clear();
        FindByName<QToolButton>(&dialog, QStringLiteral("btnArchive"))->click();
        // The folder is entered in all three cases: the warning informs and does not refuse the
        // choice.
        EXPECT_EQ(FindByName<QLineEdit>(&dialog, QStringLiteral("edArchive"))->text(), folder) << c.name;
        if (c.warned) {
            ASSERT_EQ(boxes.Boxes.size(), 1) << c.name;
            EXPECT_EQ(boxes.Boxes[0].Text, QStringLiteral("Папка %1 не принадлежит пользователю службы или открыта для "
                                                          "записи всем: служба не будет сохранять в неё архивы.")
                                               .arg(folder));
            // The mask keeps bits 4 to 7, so other flags of the box do not affect the comparison
            // with the warning icon.
            EXPECT_EQ(boxes.Boxes[0].Flags & 0xF0, amIconWarning);
        } else {
            EXPECT_TRUE(boxes.Boxes.isEmpty()) << c.name;
        }
    }
}

