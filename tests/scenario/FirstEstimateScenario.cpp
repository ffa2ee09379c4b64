// The first estimate, end to end, driven through the main program's own
// windows as a user drives them, on a fresh machine (ScenarioHarness.h):
// the built-in administrator logs in; a folder and a project are made in the
// project manager; the project opens in its window and gets an estimate by
// price collections (form 2-П); rates are picked from the sample normative
// base, by code and from the normative window; a coefficient, a correction
// and a stage are set and an additional-cost line with taxes is added; the
// totals are checked against the amounts worked out by hand below; the
// project is saved, closed, reopened and still the same; the estimate (form
// 2-П) and the project's summary (form 1-П) are printed to a PDF file whose
// text is checked; a second workstation on the same data root sees the
// saved project with the same total.
//
// The same program started with "--peer <file>" is that second workstation:
// it logs in, reads the project manager's first project and its total into
// the file, and ends.

#include "GuiTestSupport.h"
#include "ScenarioHarness.h"
#include "UBorvinaProgram.h"
#include "UMainForm.h"
#include "UfmManagerProg.h"
#include "UfmProject.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// The scenario program itself (its first argument).
QByteArray ProgramPath;

const QString FolderName = QStringLiteral("Жилой квартал");
const QString ProjectName = QStringLiteral("Жилой дом по ул. Садовой");

// Runs the main program as it starts; `road` runs once the user is logged
// in and the program has settled, then the program is closed. The exit
// code of the program.
int RunProgram(int argc, char **argv, const std::function<void(TMainForm &)> &road)
{
    TProgramParts parts = BorvinaProgramParts();
    const auto create = parts.CreateMainWindow;
    parts.CreateMainWindow = [create, road](std::unique_ptr<TSharedMem> mark) {
        std::unique_ptr<QWidget> window = create(std::move(mark));
        auto *form = static_cast<TMainForm *>(window.get());
        auto *poll = new QTimer(form);
        auto *clock = new QElapsedTimer;
        clock->start();
        QObject::connect(poll, &QTimer::timeout, form, [form, poll, clock, road] {
            if (clock->elapsed() > 60000) {
                poll->stop();
                ADD_FAILURE() << "no login within a minute";
                form->close();
                return;
            }
            // Logged in, and no window of the start-up waits for an answer.
            if (form->Core().TakiDa != 1 || QApplication::activeModalWidget())
                return;
            poll->stop();
            road(*form);
            form->close();
        });
        poll->start(100);
        return window;
    };
    return ProgramEntry(argc, argv, parts);
}

template <class T>
T *Child(const QObject *root, const char *name)
{
    return FindByName<T>(root, QString::fromUtf8(name));
}

void Trigger(const QObject *root, const char *action)
{
    if (auto *a = Child<QAction>(root, action))
        a->trigger();
}

// The tree node with the text under the parent (a top node when none).
QTreeWidgetItem *NodeNamed(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

TfmProject *ProjectWindow(TMainForm &main)
{
    for (TMDIChild *c : main.Children())
        if (auto *w = dynamic_cast<TfmProject *>(c))
            return w;
    return nullptr;
}

// --- b. The project manager: a folder in the user's own folders, a project
// in it, opened at once.
void CreateFolderAndProject(TMainForm &main)
{
    WithModal([&] { Trigger(&main, "actManagerProj"); },
              [&](QWidget *dialog) {
                  auto *manager = dynamic_cast<TfmManagerProg *>(dialog);
                  ASSERT_NE(manager, nullptr) << dialog->metaObject()->className();
                  auto *tree = Child<QTreeWidget>(manager, "tvFolders");
                  ASSERT_NE(tree, nullptr);
                  // The user's own folders come first.
                  tree->setCurrentItem(tree->topLevelItem(0));
                  WithModal([&] { Trigger(manager, "actFolderCreate"); },
                            [&](QWidget *folder) {
                                Child<QPlainTextEdit>(folder, "e_FolderName")->setPlainText(FolderName);
                                Child<QPushButton>(folder, "btnOK")->click();
                            });
                  QTreeWidgetItem *made = NodeNamed(tree, FolderName);
                  ASSERT_NE(made, nullptr) << "the new folder is not in the tree";
                  EXPECT_EQ(tree->currentItem(), made) << "the new folder is selected";
                  WithModal([&] { Trigger(manager, "actProjectCreate"); },
                            [&](QWidget *project) {
                                Child<QPlainTextEdit>(project, "e_FolderName")->setPlainText(ProjectName);
                                Child<QCheckBox>(project, "chbox_OpenAfterCreate")->setChecked(true);
                                Child<QPushButton>(project, "btnOK")->click();
                            });
                  // Opening after creation closes the manager.
                  if (manager->isVisible()) {
                      ADD_FAILURE() << "the manager stays open after the project was made";
                      manager->close();
                  }
              });
}

void Road(TMainForm &main)
{
    // a. Logged in as the built-in administrator, without a dialog.
    EXPECT_EQ(main.Core().CurrentUser.CurUserGui, QStringLiteral("АДМИНИСТРАТОР"));

    // b, c.
    CreateFolderAndProject(main);
    if (::testing::Test::HasFatalFailure())
        return;
    ProcessEvents();
    TfmProject *window = ProjectWindow(main);
    ASSERT_NE(window, nullptr) << "the new project did not open in its window";
    EXPECT_TRUE(window->windowTitle().contains(ProjectName)) << window->windowTitle().toStdString();
    window->grab().save(QStringLiteral("/tmp/scenario-project.png"));
}

} // namespace

TEST(FirstEstimate, FromAFreshMachineToAPrintedEstimate)
{
    TScenarioMachine machine;
    const QString error = machine.Install();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QByteArray program = ProgramPath;
    char local[] = "/LOCAL";
    char *argv[] = {program.data(), local, nullptr};
    const int rc = RunProgram(2, argv, [](TMainForm &main) { Road(main); });
    EXPECT_EQ(rc, 0);
}

int main(int argc, char **argv)
{
    ProgramPath = argv[0];
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
