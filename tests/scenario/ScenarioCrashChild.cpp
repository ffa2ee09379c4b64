// The main program as the crash test of the scenario's save runs it
// (ScenarioCrashTest.cpp): it starts, logs in and opens the project
// SCENARIO_CRASH_PROJECT in its project window, as the project manager does,
// and says what it opened. With SCENARIO_CRASH_SAVES = n it then, n times
// (a negative n: again and again, until it is killed), sets the volume of the first line of every estimate on the estimate's
// page (the cell edit of the form-2-П editor), recalculates the project
// with the user's command, says so just before it saves with the user's
// Save command, and says what the database holds once the save is over.
// Then it closes. Its lines on the standard output:
//   opened <estimates> <total>
//   saving <k> <volume> <total>
//   saved <k> <stored project (ScenarioCrashSupport.h)> <milliseconds>
//   closed
//   error <text>          a message box came up or a step failed (exit 1)
// With SCENARIO_CRASH_HOLD set it changes the volumes once (no save), says
//   changed <volume> <total>
// and then waits, its project changed, for whatever ends it. SCENARIO_CRASH_CASE
// then prepares what the end meets, before that line:
//   conflict        somebody else saves the project meanwhile (its EDITDATE)
//   unreachable     the projects database cannot be reached any more
// or, after that line, opens a modal window and says
//   boxed <class> <object name> <its texts>
// once it is up:
//   message         a question in the program's message box
//   upgrade         the update window with a mandatory package not installed
//   action:<a>,<b>  the main window's commands, the last one opening a window
//   menu:<a>,<w>    the main window's commands, then a right click on the
//                   widget named <w> (in whatever window it is), whose
//                   pop-up menu comes up (the line names the menu)
// or starts the long job of a window and says
//   running <class> <object name> <progress> <maximum>
// once the job's progress shows it under way:
//   run:<a>,<b>,<p> the main window's command <a>, whose window's button <b>
//                   starts the job; <p> is the window's progress bar
// or does what a user does to be asked a question whose Yes keeps the work,
// and says that line once the question is up:
//   ask:project     closes the project window
//   ask:main        closes the main window
//   ask:deleted     shows the deleted documents of the changed project
//   ask:copy        saves, somebody else having saved meanwhile (as conflict)
//   ask:upgrade     closes the update window of a mandatory package
//   ask:dopzat      chooses another tax system in the project's additional
//                   costs, closes them
//   ask:ispol       changes the base wage of the default executors, closes
//   ask:analog      adds an analogue object, leaves its window
// With SCENARIO_CRASH_ANSWER_YES set, a question while the program starts is
// answered "Да" (and said: "answered <text>").

#include "ScenarioCrashJobs.h"
#include "ScenarioCrashSupport.h"

#include "TestSupport.h"
#include "UBorvinaProgram.h"
#include "UClassBorvinaUpdate.h"
#include "UClassSmetaDocumentBase.h"
#include "UMDIChildState.h"
#include "UMainForm.h"
#include "USmetaBaseTreeModel.h"
#include "UdmData.h"
#include "UfmDopZatrati.h"
#include "UfmListIspol.h"
#include "UfmObjectAnalog.h"
#include "UfmProject.h"
#include "UfrSmetaBase.h"
#include "UfmUpgradeInstall.h"
#include "fmQVMessageBoxU.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeView>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

void Say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

[[noreturn]] void Fail(const QString &text)
{
    Say(QStringLiteral("error ") + text);
    std::_Exit(1);
}

// The texts a dialog shows, so that the test says which message came up.
QString TextsOf(QWidget *w)
{
    QStringList texts{w->windowTitle()};
    for (auto *label : w->findChildren<QLabel *>())
        texts << label->text();
    for (auto *edit : w->findChildren<QTextEdit *>())
        texts << edit->toPlainText();
    return texts.join(QLatin1Char(' ')).simplified();
}

QString Total(TfmProject &window) { return QString::number(window.Project()->get_SummaAllD(), 'f', 2); }

// The steps, one per tick of a timer, so that the main window idles (and
// brings its commands up to date) between them.
class TScript {
public:
    TScript(TMainForm &form, QString guid, int saves, bool hold)
        : FForm(form), FGuid(std::move(guid)), FSaves(saves), FHold(hold),
          FCase(qEnvironmentVariable("SCENARIO_CRASH_CASE")),
          FAnswerYes(qEnvironmentVariableIsSet("SCENARIO_CRASH_ANSWER_YES"))
    {
        FClock.start();
    }

    void Tick()
    {
        if (FStage == sJob) {
            FJobs->Tick();
            return;
        }
        if (FStage == sDone)
            return;
        if (FStage == sRunning) {
            // Ticks come from the job's own passes of the event loop too.
            if (QWidget *modal = QApplication::activeModalWidget())
                WatchJob(modal);
            return;
        }
        if (FStage == sBoxed) {
            QWidget *modal = QApplication::activePopupWidget();
            if (!modal)
                modal = QApplication::activeModalWidget();
            if (modal) {
                // A question is waited for: the window before it is first
                // changed and closed as the user does.
                if (FQuestion && !dynamic_cast<TfmQVMessageBox *>(modal)) {
                    if (!FActed) {
                        FActed = true;
                        QTimer::singleShot(0, modal, [this, modal] { ChangeAndClose(modal); });
                    }
                    return;
                }
                Say(QStringLiteral("boxed %1 %2 %3")
                        .arg(QString::fromLatin1(modal->metaObject()->className()), modal->objectName(),
                             TextsOf(modal)));
                FStage = sDone;
            }
            return;
        }
        if (QWidget *modal = QApplication::activeModalWidget()) {
            if (FAnswerYes && FStage == sLogin && AnswerYes(modal))
                return;
            Fail(QStringLiteral("a window came up: ") + TextsOf(modal));
        }
        if (FClock.elapsed() > TestWaitMs(120000))
            Fail(QStringLiteral("the steps took more than %1 s").arg(TestWaitMs(120000) / 1000));
        switch (FStage) {
        case sLogin: Login(); break;
        case sOpen: Open(); break;
        case sEdit: Edit(); break;
        case sSave: Save(); break;
        case sClose: Close(); break;
        case sDone: break;
        }
    }

private:
    enum { sLogin, sOpen, sEdit, sSave, sClose, sBoxed, sRunning, sJob, sDone };

    // The window of the job (run:): its start button pressed once, from
    // the event loop, as a click presses it; then its progress waited for.
    void WatchJob(QWidget *window)
    {
        if (!FJobStarted) {
            auto *start = window->findChild<QPushButton *>(FJobButton);
            if (!start || !start->isVisible() || !start->isEnabled())
                return;
            FJobStarted = true;
            QTimer::singleShot(0, start, [start] { start->click(); });
            return;
        }
        auto *bar = window->findChild<QProgressBar *>(FJobProgress);
        if (!bar || !bar->isVisible() || bar->value() <= 0)
            return;
        Say(QStringLiteral("running %1 %2 %3 %4")
                .arg(QString::fromLatin1(window->metaObject()->className()), window->objectName())
                .arg(bar->value())
                .arg(bar->maximum()));
        FStage = sDone;
    }

    bool AnswerYes(QWidget *modal)
    {
        if (!dynamic_cast<TfmQVMessageBox *>(modal))
            return false;
        for (QPushButton *button : modal->findChildren<QPushButton *>())
            if (button->isVisible() && button->property("tag").toInt() == IDYES) {
                Say(QStringLiteral("answered ") + TextsOf(modal));
                button->click();
                return true;
            }
        return false;
    }

    // What the end of the program meets (SCENARIO_CRASH_CASE), before the
    // line "changed".
    void Prepare()
    {
        if (FCase == QStringLiteral("conflict") || FCase == QStringLiteral("ask:copy")) {
            // Another workstation's save: a later EDITDATE.
            TIBSQL q(dmData->DBProj);
            q.SetSQL(QStringLiteral("update projects set editdate = :d where guid = :guid"));
            q.ParamByName(QStringLiteral("d")).SetDateTime(QDateTime::currentDateTime().addDays(1));
            q.ParamByName(QStringLiteral("guid")).SetString(FGuid);
            q.ExecQuery();
            q.Close();
            q.Transaction().CommitRetaining();
        } else if (FCase == QStringLiteral("unreachable")) {
            // Gone, and not to be found again.
            dmData->DBProj.ForceClose();
            dmData->DBProj.SetDatabaseName(QStringLiteral("/nonexistent/borvina/projects.fdb"));
        }
    }

    // A modal window, opened from the event loop once this step is over,
    // after the line "changed" (SCENARIO_CRASH_CASE).
    void OpenModal()
    {
        if (FCase == QStringLiteral("message")) {
            QTimer::singleShot(0, &FForm, [] {
                QVMessageBox(QStringLiteral("Вопрос?"), ProgramName, MB_YESNOCANCEL | MB_ICONQUESTION);
            });
        } else if (FCase == QStringLiteral("upgrade")) {
            QTimer::singleShot(0, &FForm, [this] { OpenUpgrade(); });
        } else if (FCase.startsWith(QStringLiteral("action:"))) {
            const QStringList names = FCase.mid(7).split(QLatin1Char(','));
            for (qsizetype i = 0; i + 1 < names.size(); ++i)
                Trigger(names[i].toLatin1().constData());
            TriggerWhenOffered(names.constLast().toLatin1(), 200);
        } else if (FCase.startsWith(QStringLiteral("menu:"))) {
            QStringList names = FCase.mid(5).split(QLatin1Char(','));
            const QString widget = names.takeLast();
            for (const QString &name : names)
                Trigger(name.toLatin1().constData());
            QTimer::singleShot(0, &FForm, [this, widget] { RightClick(widget); });
        } else if (FCase.startsWith(QStringLiteral("ask:"))) {
            FQuestion = true;
            const QString what = FCase.mid(4);
            QTimer::singleShot(0, &FForm, [this, what] { Ask(what); });
        } else if (FCase.startsWith(QStringLiteral("job:"))) {
            const QString job = FCase.mid(4);
            if (!TJobDriver::Knows(job))
                Fail(QStringLiteral("no such job: ") + job);
            FJobs = std::make_unique<TJobDriver>(FForm, job, Say, [](const QString &text) { Fail(text); });
            FStage = sJob;
            return;
        } else if (FCase.startsWith(QStringLiteral("run:"))) {
            const QStringList names = FCase.mid(4).split(QLatin1Char(','));
            if (names.size() != 3)
                Fail(QStringLiteral("run: wants a command, a button and a progress bar"));
            FJobButton = names[1];
            FJobProgress = names[2];
            TriggerWhenOffered(names[0].toLatin1(), 200);
            FStage = sRunning;
            return;
        } else {
            return;
        }
        FStage = sBoxed;
    }

    // A right click on the widget of that name, as the mouse gives it: the
    // event goes where the click lands (a view's viewport, a combo box's
    // line), and the widget's pop-up menu runs in its own loop.
    void RightClick(const QString &name)
    {
        QWidget *target = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets())
            for (QWidget *w : window->findChildren<QWidget *>(name))
                if (!target && w->isVisible())
                    target = w;
        if (!target)
            Fail(QStringLiteral("no widget %1 shown to click").arg(name));
        if (auto *combo = qobject_cast<QComboBox *>(target); combo && combo->lineEdit())
            target = combo->lineEdit();
        else if (auto *area = qobject_cast<QAbstractScrollArea *>(target))
            target = area->viewport();
        const QPoint at = target->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &click);
    }

    // What the user does to be asked (ask:<what>), from the event loop.
    void Ask(const QString &what)
    {
        if (what == QStringLiteral("project")) {
            if (auto *frame = qobject_cast<QMdiSubWindow *>(FWindow->parentWidget()))
                frame->close();
            else
                FWindow->close();
        } else if (what == QStringLiteral("main")) {
            FForm.close();
        } else if (what == QStringLiteral("deleted")) {
            WindowAction("actShowDelDocs");
        } else if (what == QStringLiteral("copy")) {
            Trigger("actSmetaSave");
        } else if (what == QStringLiteral("upgrade")) {
            OpenUpgrade();
        } else if (what == QStringLiteral("dopzat")) {
            // The project itself chosen in the structure, as a click on its
            // node chooses it: its additional costs, not an estimate's.
            auto *tree = FWindow->findChild<QTreeView *>(QStringLiteral("dxProject"));
            if (!tree || !tree->model() || tree->model()->rowCount() == 0)
                Fail(QStringLiteral("the project window shows no structure"));
            tree->setCurrentIndex(tree->model()->index(0, 0));
            WindowAction("actRaschet");
        } else if (what == QStringLiteral("ispol")) {
            Trigger("actIspolBase");
        } else if (what == QStringLiteral("analog")) {
            // As the program's binding opens it (no menu shows the window).
            QString id = QStringLiteral("-1");
            double smr = 0;
            double oborud = 0;
            ObjectAnalogDLG(&FForm, id, smr, oborud, false);
        } else {
            Fail(QStringLiteral("no such question: ") + what);
        }
    }

    // The window on the way to the question, changed as the user changes
    // it, then closed.
    void ChangeAndClose(QWidget *modal)
    {
        if (auto *costs = dynamic_cast<TfmDopZatrati *>(modal)) {
            // Another tax system chosen, as its list chooses it.
            auto *taxes = costs->findChild<QComboBox *>(QStringLiteral("cbNalog"));
            if (!taxes || taxes->count() < 2)
                Fail(QStringLiteral("the additional costs offer no other tax system"));
            const int other = (taxes->currentIndex() + 1) % taxes->count();
            taxes->setCurrentIndex(other);
            emit taxes->activated(other);
            if (!costs->Modify())
                Fail(QStringLiteral("the additional costs do not count as changed"));
            costs->close();
        } else if (auto *executors = dynamic_cast<TfmListIspol *>(modal)) {
            auto *wage = executors->findChild<QLineEdit *>(QStringLiteral("e_Stavka"));
            if (!wage)
                Fail(QStringLiteral("the executors window has no base wage"));
            wage->setText(QString::number(wage->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble() + 17));
            wage->setModified(true);
            executors->SetStavka();
            executors->close();
        } else if (dynamic_cast<TfmObjectAnalog *>(modal)) {
            for (const char *button : {"btnAdd", "btnExit"})
                if (auto *b = modal->findChild<QPushButton *>(QString::fromLatin1(button)))
                    b->click();
        } else if (dynamic_cast<TfmUpgradeInstall *>(modal)) {
            modal->close();
        } else {
            Fail(QStringLiteral("a window came up: ") + TextsOf(modal));
        }
    }

    // A command of the project window's structure frame.
    void WindowAction(const char *name)
    {
        auto *action = FWindow->findChild<QAction *>(QString::fromLatin1(name));
        if (!action || !action->isEnabled())
            Fail(QStringLiteral("the project window does not offer %1").arg(QString::fromLatin1(name)));
        action->trigger();
    }

    // The update window with a mandatory package not installed.
    void OpenUpgrade()
    {
        TCollBorvinaUpdate list;
        auto u = std::make_unique<TBorvinaUpdate>();
        u->Guid = QStringLiteral("{9D3A0C4E-0000-4000-8000-000000000001}");
        u->ver = QStringLiteral("9.9.9");
        u->Name = QStringLiteral("Пакет");
        u->dat = QDateTime::currentDateTime();
        u->Priority = 1;
        list.Add(std::move(u));
        TfmUpgradeInstall window(&FForm, 0, &list);
        window.exec();
    }

    void Login()
    {
        // Logged in, and what follows the login has had its moment.
        if (FForm.Core().TakiDa != 1) {
            if (FClock.elapsed() > TestWaitMs(60000))
                Fail(QStringLiteral("no login within %1 s").arg(TestWaitMs(60000) / 1000));
            return;
        }
        if (FLoggedAt < 0)
            FLoggedAt = FClock.elapsed();
        if (FClock.elapsed() - FLoggedAt > 300)
            FStage = sOpen;
    }

    void Open()
    {
        FForm.OpenProject(FGuid);
        for (TMDIChild *c : FForm.Children())
            if (c->Kind() == TMDIChildKind::Project && c->ProjectGuid() == FGuid)
                FWindow = dynamic_cast<TfmProject *>(c);
        if (!FWindow || !FWindow->Project() || FWindow->Project()->GetCount() == 0)
            Fail(QStringLiteral("the project window did not open the project"));
        Say(QStringLiteral("opened %1 %2").arg(FWindow->Project()->GetCount()).arg(Total(*FWindow)));
        FStage = FSaves != 0 || FHold ? sEdit : sClose;
    }

    static TRascenkaParent *FirstLine(TSmetaDocument &smeta)
    {
        auto *base = dynamic_cast<TSmetaDocumentBase *>(&smeta);
        return base && base->Rasc->GetCount() > 0 ? base->Rasc->GetItem(0) : nullptr;
    }

    // The volumes go round 2, 3, 4, whatever the project held before: the
    // stored project after a save depends on its volume alone.
    void Edit()
    {
        TCollSmetaDocument &p = *FWindow->Project();
        TRascenkaParent *first = FirstLine(*p.GetItem(0));
        if (!first)
            Fail(QStringLiteral("the first estimate has no lines"));
        const int now = static_cast<int>(first->GetObemD());
        FVolume = now >= 2 && now < 4 ? now + 1 : 2;
        std::vector<QString> estimates;
        for (int i = 0; i < p.GetCount(); ++i)
            estimates.push_back(p.GetItem(i)->CodeSelf);
        for (const QString &guid : estimates) {
            FWindow->SetSmetaGuid(guid);
            TSmetaDocument *smeta = FWindow->Smeta();
            TRascenkaParent *line = smeta ? FirstLine(*smeta) : nullptr;
            if (!line || FWindow->ActivePage() != pgSmeta2P)
                Fail(QStringLiteral("the estimate page did not open"));
            FWindow->SmetaBaseFrame()->CellEdited(line, TSmetaBaseTreeModel::colObem, QString::number(FVolume));
            if (static_cast<int>(line->GetObemD()) != FVolume)
                Fail(QStringLiteral("the volume was not taken"));
        }
        FWindow->SetActivePage(pgStructure);
        Trigger("actProjectCalc");
        if (FHold) {
            if (!FWindow->Modified())
                Fail(QStringLiteral("the project does not count as changed"));
            Prepare();
            Say(QStringLiteral("changed %1 %2").arg(FVolume).arg(Total(*FWindow)));
            FStage = sDone;
            OpenModal();
            return;
        }
        FStage = sSave;
    }

    void Save()
    {
        ++FSaved;
        Say(QStringLiteral("saving %1 %2 %3").arg(FSaved).arg(FVolume).arg(Total(*FWindow)));
        QElapsedTimer clock;
        clock.start();
        Trigger("actSmetaSave");
        const qint64 ms = clock.elapsed();
        if (FWindow->Modified())
            Fail(QStringLiteral("the project is still changed after its save"));
        Say(QStringLiteral("saved %1 %2 %3").arg(FSaved).arg(ReadStoredProject(dmData->DBProj, FGuid).Text()).arg(ms));
        FStage = FSaves < 0 || FSaved < FSaves ? sEdit : sClose;
    }

    void Close()
    {
        FStage = sDone;
        FForm.close();
        if (FForm.isVisible())
            Fail(QStringLiteral("the main window did not close"));
        Say(QStringLiteral("closed"));
    }

    // The command once the main window offers it (it sets its commands
    // while it idles), from the event loop.
    void TriggerWhenOffered(const QByteArray &name, int tries)
    {
        QTimer::singleShot(50, &FForm, [this, name, tries] {
            auto *action = FForm.findChild<QAction *>(QString::fromLatin1(name));
            if (action && !action->isEnabled() && tries > 0)
                return TriggerWhenOffered(name, tries - 1);
            Trigger(name.constData());
        });
    }

    // The main window's command, as its menu item or button runs it.
    void Trigger(const char *name)
    {
        auto *action = FForm.findChild<QAction *>(QString::fromLatin1(name));
        if (!action || !action->isEnabled())
            Fail(QStringLiteral("the command %1 is not offered").arg(QString::fromLatin1(name)));
        action->trigger();
    }

    TMainForm &FForm;
    const QString FGuid;
    const int FSaves;
    const bool FHold;
    const QString FCase;
    const bool FAnswerYes;
    QElapsedTimer FClock;
    qint64 FLoggedAt = -1;
    int FStage = sLogin;
    TfmProject *FWindow = nullptr;
    int FVolume = 0;
    int FSaved = 0;
    // A question is waited for (ask:), and the window before it was acted on.
    bool FQuestion = false;
    bool FActed = false;
    // The job of a window (run:): its start button and progress bar.
    QString FJobButton;
    QString FJobProgress;
    bool FJobStarted = false;
    // A job of the table of jobs at a signal (job:).
    std::unique_ptr<TJobDriver> FJobs;
};

} // namespace

int main(int argc, char **argv)
{
    const QString guid = qEnvironmentVariable("SCENARIO_CRASH_PROJECT");
    const int saves = qEnvironmentVariableIntValue("SCENARIO_CRASH_SAVES");
    const bool hold = qEnvironmentVariableIsSet("SCENARIO_CRASH_HOLD");
    if (guid.isEmpty()) {
        std::fprintf(stderr, "scenario_crash_child: SCENARIO_CRASH_PROJECT is not set\n");
        return 2;
    }
    TProgramParts parts = BorvinaProgramParts();
    const auto create = parts.CreateMainWindow;
    parts.CreateMainWindow = [create, guid, saves, hold](std::unique_ptr<TSharedMem> mark) {
        std::unique_ptr<QWidget> window = create(std::move(mark));
        auto *form = static_cast<TMainForm *>(window.get());
        auto *script = new TScript(*form, guid, saves, hold);
        auto *tick = new QTimer(form);
        QObject::connect(tick, &QTimer::timeout, form, [script] { script->Tick(); });
        QObject::connect(form, &QObject::destroyed, [script] { delete script; });
        tick->start(50);
        return window;
    };
    return ProgramEntry(argc, argv, parts);
}
