// The closing rule over every window of the main program that edits
// stored data (ClosingWalk.h), on a fresh machine whose databases refuse
// every write of the program while the walk has an edit made: the windows
// that the commands open in the main window with no document window, in a
// project's window (its structure page with the project and with each
// estimate focused, each estimate's own page) and in the normative window,
// and the windows those windows' commands open, each opened again for each
// way out of it. The project window itself is walked too: an edited line,
// and its closing.
//
// The walk fails where a window closes or drops an edit without asking,
// where a question's Cancel or a refused Yes lose it, where a refused edit
// stays shown as stored, and where a refused write is not told with the
// database's reason. It prints what it walked.

#include "ClosingWalk.h"
#include "GuiTestSupport.h"
#include "ScenarioHarness.h"
#include "ScenarioProgram.h"
#include "ScenarioSteps.h"
#include "UClassRascenkaParent.h"
#include "UMainForm.h"
#include "USmetaBaseTreeModel.h"
#include "UfmEditDB.h"
#include "UfmProject.h"
#include "UfrProjectBase.h"
#include "UfrSmetaBase.h"
#include "fmQVMessageBoxU.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString FolderName = QStringLiteral("Закрытие окон");
const QString ProjectName = QStringLiteral("Проект обхода закрытия");

// The commands the walk leaves alone: they end the program or the session,
// start another program, or change the project or the base without a
// window to close (the every-command walks try them).
const TClosingWalk::TSkip Skips[] = {
    {QStringLiteral(".*/(actExit|actLogOff)"), QStringLiteral("ends the program or the session")},
    {QStringLiteral(".*/(actRussian|actUkrainian)"), QStringLiteral("switches the interface's language")},
    {QStringLiteral(".*/(actExplorer|actAskDeveloper|actSite|actUpdatesPage|actQuickStart|actHelp|mmHelpDoc\\d+)"),
     QStringLiteral("starts another program")},
    {QStringLiteral(".*/(actCut|actPaste|actPasteVidRabot|actSelectAll)"),
     QStringLiteral("changes the project through the clipboard, no window")},
    {QStringLiteral(".*/(N185)"), QStringLiteral("rewrites rates of the base in place, a repair")},
    {QStringLiteral(".*/(actOpenDB|actManagerProj|actWizardSmetaCreate|mmLastProj\\d+)"),
     QStringLiteral("opens a document window: walked as a state of its own")},
    {QStringLiteral(".*/(actSmetaClose|actClose|actCloseAll)"), QStringLiteral("closes the document window")},
};

// The estimates of the project, by their "Додати" command.
const struct {
    const char *Action;
    const char *Name;
} Kinds[] = {
    {"actSmetaAdd", "2-П проектные"},
    {"actSmetaAdd3P", "3-П"},
    {"actSmetaAddSMR", "От СМР"},
    {"actSmetaAddCategory8855", "КП 8855"},
    {"actSmetaAddObserve", "Обследование"},
};

// Answers the windows that come up while `work` runs: creation dialogs by
// AnswerCreation, questions with Yes, messages with OK, others cancelled.
void Answering(const std::function<void()> &work, TCreation *creation = nullptr)
{
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll.stop();
        if (auto *box = dynamic_cast<TfmQVMessageBox *>(modal)) {
            bool yes = false;
            for (QPushButton *b : box->findChildren<QPushButton *>())
                yes = yes || (b->isVisible() && b->property("tag").toInt() == IDYES);
            Answer(box, yes ? IDYES : IDOK);
        } else if (!creation || !AnswerCreation(modal, *creation)) {
            if (auto *d = qobject_cast<QDialog *>(modal))
                d->reject();
        }
        poll.start();
    });
    poll.start();
    work();
    Idle(20);
}

// The document windows besides the kept ones closed, their changes dropped.
void CloseOthers(TMainForm &main, const QList<QMdiSubWindow *> &kept)
{
    for (QMdiSubWindow *sub : main.MDIClient()->subWindowList())
        if (!kept.contains(sub))
            Answering([&] { sub->close(); });
}

QList<QMdiSubWindow *> Subs(TMainForm &main) { return main.MDIClient()->subWindowList(); }

void Road(TMainForm &main, const TDatabaseSet &databases)
{
    TWalkRefusal refusal({databases.Users, databases.Normative, databases.Projects});
    TClosingWalk walk(refusal);
    for (const auto &s : Skips)
        walk.Skips << s;

    // 0. An organisation, so that the organisations' list has a row to edit.
    WithModal([&] { main.Action(QStringLiteral("actCompany"))->trigger(); },
              [&](QWidget *list) {
                  FindByName<QAction>(list, QStringLiteral("actAdd"))->trigger();
                  ProcessEvents();
                  for (QLineEdit *e : list->findChildren<QLineEdit *>())
                      if (e->isVisible() && e->parentWidget() && qobject_cast<QAbstractItemView *>(e->parentWidget()->parentWidget()))
                          e->setText(QStringLiteral("ТОВ «Обхід»"));
                  FindByName<QAction>(list, QStringLiteral("actSave"))->trigger();
                  ProcessEvents();
                  FindByName<QAction>(list, QStringLiteral("actExit"))->trigger();
              });

    // 1. The main window with no document window.
    walk.WalkCommands(&main, QStringLiteral("main"), [&] {
        CloseOthers(main, {});
        return main.Children().isEmpty();
    });

    // 2. A project with estimates, saved.
    CreateFolderAndProject(main, FolderName, ProjectName);
    Idle(20);
    TfmProject *window = ProjectWindow(main);
    ASSERT_NE(window, nullptr) << "the project did not open";
    for (const auto &kind : Kinds) {
        ASSERT_TRUE(FocusNode(main, -1));
        QAction *add = main.Action(QString::fromLatin1(kind.Action));
        Idle(20);
        if (!add || !add->isEnabled() || !add->isVisible())
            continue;
        TCreation creation{QString::fromUtf8(kind.Name), {}};
        Answering([&] { add->trigger(); }, &creation);
        if (QString::fromLatin1(kind.Action) == QStringLiteral("actSmetaAdd")) {
            if (auto *tabs = main.findChild<QTabBar *>(QStringLiteral("tc_main")))
                tabs->setCurrentIndex(1);
            Idle(20);
            if (TfrSmetaBase *frame = ProjectWindow(main)->SmetaBaseFrame(); frame && ProjectWindow(main)->ActivePage() == 2)
                AddRate(*frame, QStringLiteral("П1-1-1"), QStringLiteral("300"));
        }
    }
    ShowStructure(main);
    Answering([&] { main.Action(QStringLiteral("actSmetaSave"))->trigger(); });
    window = ProjectWindow(main);
    ASSERT_NE(window, nullptr);
    const int estimates = EstimateNodes(*window).size();
    EXPECT_GE(estimates, 3) << "estimates made";
    QMdiSubWindow *projectSub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    const auto keepProject = [&] {
        CloseOthers(main, {projectSub});
        return ProjectWindow(main) != nullptr;
    };

    // 3. The project window's states.
    walk.WalkCommands(&main, QStringLiteral("project node"), [&] { return keepProject() && FocusNode(main, -1); });
    for (int i = 0; i < estimates; ++i)
        walk.WalkCommands(&main, QStringLiteral("estimate node %1").arg(i),
                          [&, i] { return keepProject() && FocusNode(main, i); });
    for (int i = 0; i < estimates; ++i) {
        const auto page = [&, i] {
            if (!keepProject() || !FocusNode(main, i))
                return false;
            // An estimate without a page of its own opens its dialog:
            // cancelled, it has no page to walk.
            if (auto *tabs = main.findChild<QTabBar *>(QStringLiteral("tc_main")); tabs && tabs->count() > 1)
                Answering([&] { tabs->setCurrentIndex(1); });
            TfmProject *w = ProjectWindow(main);
            if (!w || w->ActivePage() < 2)
                return false;
            if (QWidget *p = w->PageWidget(w->ActivePage()))
                for (QAbstractItemView *view : p->findChildren<QAbstractItemView *>())
                    if (view->isVisible() && view->model() && view->model()->rowCount() > 0) {
                        view->setFocus();
                        if (!view->currentIndex().isValid())
                            view->setCurrentIndex(view->model()->index(0, 0));
                        break;
                    }
            return true;
        };
        if (page())
            walk.WalkCommands(&main, QStringLiteral("estimate page %1").arg(i), page);
    }

    // 4. The normative window.
    ShowStructure(main);
    Answering([&] { main.Action(QStringLiteral("actOpenDB"))->trigger(); });
    QMdiSubWindow *normSub = nullptr;
    for (TMDIChild *c : main.Children())
        if (dynamic_cast<TfmEditDB *>(c))
            normSub = qobject_cast<QMdiSubWindow *>(c->parentWidget());
    EXPECT_NE(normSub, nullptr) << "the normative window did not open";
    if (normSub)
        walk.WalkCommands(&main, QStringLiteral("normative window"), [&] {
            CloseOthers(main, {projectSub, normSub});
            if (!Subs(main).contains(normSub))
                return false;
            main.MDIClient()->setActiveSubWindow(normSub);
            if (auto *rates = normSub->findChild<QTreeView *>(QStringLiteral("dxRasc")); rates && rates->model()) {
                rates->setFocus();
                if (!rates->currentIndex().isValid() && rates->model()->rowCount() > 0)
                    rates->setCurrentIndex(rates->model()->index(0, 0));
            }
            return true;
        });

    // 5. The project window itself: a line of its form-2-П page edited, and
    // the window closed.
    CloseOthers(main, {projectSub});
    if (FocusNode(main, 0)) {
        if (auto *tabs = main.findChild<QTabBar *>(QStringLiteral("tc_main")); tabs && tabs->count() > 1)
            Answering([&] { tabs->setCurrentIndex(1); });
        TfmProject *w = ProjectWindow(main);
        TfrSmetaBase *frame = w && w->ActivePage() == 2 ? w->SmetaBaseFrame() : nullptr;
        TRascenkaParent *line = nullptr;
        if (frame) {
            frame->Tree()->setFocus();
            frame->Tree()->setCurrentIndex(frame->Tree()->model()->index(0, 0));
            line = frame->FocusedLine();
        }
        if (line)
            walk.WalkDocument(w, QStringLiteral("project window"), [projectSub] { projectSub->close(); },
                              frame->Tree(), frame->TreeModel()->IndexOf(line, TSmetaBaseTreeModel::colObem));
        else
            ADD_FAILURE() << "the form-2-П page did not open with its line";
    }

    // What the walk met.
    walk.Print(true);
    for (const QString &f : walk.Faults)
        ADD_FAILURE() << f.toStdString();
    EXPECT_GT(walk.Windows.size(), 20) << "a walk that reaches the windows at all reaches this many";
    EXPECT_GT(walk.EditingWindows.size(), 3);
}

} // namespace

TEST(ClosingWalk, EveryWindowThatEditsStoredDataAsksBeforeItLosesAnEdit)
{
    TScenarioMachine machine;
    const QString error = machine.Install();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    const TDatabaseSet databases = machine.Databases();
    const QString refusal = TWalkRefusal::Install({databases.Users, databases.Normative, databases.Projects});
    ASSERT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    QByteArray program("scenario_closing_walk");
    char local[] = "/LOCAL";
    char *argv[] = {program.data(), local, nullptr};
    const int rc = RunProgram(2, argv, [&](TMainForm &main) {
        try {
            Road(main, databases);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the walk ended with: " << e.what();
        }
    });
    EXPECT_EQ(rc, 0);
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
