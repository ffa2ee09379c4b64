#include "ScenarioCrashJobs.h"

#include "IBSQL.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassUserParams.h"
#include "UMDIChildState.h"
#include "UMainForm.h"
#include "UFolderSummary.h"
#include "UfmFReport.h"
#include "UManagerProgClip.h"
#include "UManagerProjectModel.h"
#include "UProjectSeam.h"
#include "UShutdown.h"
#include "UdmData.h"
#include "UfmManagerProg.h"
#include "UfmProject.h"
#include "UfmProjectMove.h"
#include "UfmReportPackProgress.h"
#include "UfrProjectBase.h"
#include "fmQVMessageBoxU.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QTextEdit>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <map>
#include <set>
#include <vector>

#include <unistd.h>

namespace {

// The name of the folder the big project goes into.
const QString JobFolderName = QStringLiteral("Сигнал");
// Words that the name of every rate added to the normative base holds.
const QString SearchWords = QStringLiteral("проектной документации");

} // namespace

// Tells each window as it shows.
class TShowWatch : public QObject {
public:
    explicit TShowWatch(std::function<void(QObject *)> shown) : FShown(std::move(shown))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            FShown(watched);
        return false;
    }

private:
    std::function<void(QObject *)> FShown;
};

class TJobDriver::TImpl {
public:
    TImpl(TMainForm &form, const QString &job, std::function<void(const QString &)> say,
          std::function<void(const QString &)> fail)
        : FForm(form), FJob(job), FSay(std::move(say)), FFail(std::move(fail)),
          FBig(qEnvironmentVariable("SCENARIO_CRASH_BIG")), FFiles(qEnvironmentVariable("SCENARIO_CRASH_FILES")),
          FArchive(qEnvironmentVariable("SCENARIO_CRASH_ARCHIVE")),
          FSignal(qEnvironmentVariableIntValue("SCENARIO_CRASH_SIGNAL"))
    {
        if (FBig.isEmpty())
            FFail(QStringLiteral("SCENARIO_CRASH_BIG is not set"));
        // The file a job writes or reads, as the user would choose it.
        ProjectSeam().ArchiveFileDialog = [this](QWidget *, bool save, const QString &, const QString &,
                                                 const QString &) {
            return save ? QDir(FFiles).filePath(QStringLiteral("job-%1.spr").arg(FJob)) : FArchive;
        };
        // The rows a folder's summary gathered, as its printing gets them.
        ProjectSeam().PrintFolder = [this, print = ProjectSeam().PrintFolder](QWidget *owner, TFolder &folder) {
            FSummaryRows = folder.Count();
            if (print)
                print(owner, folder);
        };
        // Batch printing shows its report once every document is made.
        FReportWatch = std::make_unique<TShowWatch>([this](QObject *o) {
            if (dynamic_cast<TfmFReport *>(o))
                FReportShown = true;
        });
        Build();
    }

    static const std::map<QString, int> &Jobs()
    {
        static const std::map<QString, int> jobs = {
            {QStringLiteral("open"), 0},           {QStringLiteral("copy"), 0},
            {QStringLiteral("cut"), 0},            {QStringLiteral("paste"), 0},
            {QStringLiteral("archive-project"), 0}, {QStringLiteral("archive-folder"), 0},
            {QStringLiteral("restore"), 0},        {QStringLiteral("summary"), 0},
            {QStringLiteral("packet-print"), 0},   {QStringLiteral("save"), 0},
            {QStringLiteral("search-in-db"), 0},
            {QStringLiteral("index"), 0},          {QStringLiteral("hold"), 0},
        };
        return jobs;
    }

    void Tick()
    {
        // The longest stretch the job let no events through while its
        // progress showed (before and after), for the "returned" line.
        const bool shows = FBegun && ProgressShows();
        if (FBegun && !FReturned) {
            if (FSincePass.isValid() && FShowed && shows)
                FLongestMs = std::max(FLongestMs, FSincePass.elapsed());
            FSincePass.start();
            FShowed = shows;
        }
        if (shows && !FRunningSaid) {
            FRunningSaid = true;
            FSay(QStringLiteral("running %1 %2").arg(FJob, FShows));
            // The signal comes now, while the job is under way, however
            // long the test that reads the line above takes to react: a job
            // over in a few hundred milliseconds would otherwise end before
            // it on a busy machine.
            if (FSignal > 0)
                ::kill(::getpid(), FSignal);
        }
        // A message or a window the job ends with (before any signal) is
        // read and closed as its user closes it. The window the job runs in
        // (the search's, the indexing's, batch printing's) is not one: closing
        // it would stop the job before the signal comes.
        if (FBegun && !ShutdownBegun() && FStep >= FSteps.size())
            if (QWidget *modal = QApplication::activeModalWidget();
                modal && !FSaid.count(modal) && modal != FJobWindow) {
                FSaid.insert(modal);
                QStringList texts{modal->windowTitle()};
                for (auto *label : modal->findChildren<QLabel *>())
                    texts << label->text();
                for (auto *edit : modal->findChildren<QTextEdit *>())
                    texts << edit->toPlainText();
                FSay(QStringLiteral("said %1 %2")
                         .arg(QString::fromLatin1(modal->metaObject()->className()),
                              texts.join(QLatin1Char(' ')).simplified()));
                QTimer::singleShot(0, modal, [modal = QPointer<QWidget>(modal)] {
                    if (auto *dialog = qobject_cast<QDialog *>(modal.data()))
                        dialog->reject();
                    else if (modal)
                        modal->close();
                });
            }
        // Once the program ends, or the job runs, nothing more is done.
        if (ShutdownBegun() || FStep >= FSteps.size() || FBusy)
            return;
        FBusy = true;
        const bool done = FSteps[FStep]();
        FBusy = false;
        if (done)
            ++FStep;
    }

private:
    using TStep = std::function<bool()>;

    // The steps of each job.
    void Build()
    {
        FSteps.push_back([this] { return MoveBigIntoFolder(); });
        if (FJob == QStringLiteral("open")) {
            // "Список проектов", the big project chosen, "Открыть": the
            // manager closes and the project window loads it.
            FSteps.push_back([this] { return Run([this] { Trigger(FForm, "actManagerProj"); }); });
            FSteps.push_back([this] { return InManager([this](TfmManagerProg &m) {
                                          return ChooseBig(m) && Begin([this, &m] { Trigger(m, "actProjectOpen"); }, false);
                                      }); });
        } else if (FJob == QStringLiteral("copy") || FJob == QStringLiteral("cut") ||
                   FJob == QStringLiteral("archive-project")) {
            const char *action = FJob == QStringLiteral("copy")  ? "actCopy"
                                 : FJob == QStringLiteral("cut") ? "actCut"
                                                                 : "actProjectSaveTo35";
            FSteps.push_back([this] { return OpenManager(); });
            FSteps.push_back([this, action] {
                return InManager([this, action](TfmManagerProg &m) {
                    return ChooseBig(m) && Begin([this, &m, action] { Trigger(m, action); });
                });
            });
            if (FJob == QStringLiteral("cut"))
                FSteps.push_back([this] { return AnswerYes(); });
        } else if (FJob == QStringLiteral("paste")) {
            // The big project copied first (not yet the job), then pasted
            // into its folder.
            FSteps.push_back([this] { return OpenManager(); });
            FSteps.push_back([this] {
                return InManager([this](TfmManagerProg &m) {
                    if (!ChooseBig(m))
                        return false;
                    Trigger(m, "actCopy");
                    return true;
                });
            });
            FSteps.push_back([this] {
                return InManager([this](TfmManagerProg &m) {
                    return m.SelectedFolder(FFolder) && Begin([this, &m] { Trigger(m, "actPaste"); });
                });
            });
        } else if (FJob == QStringLiteral("archive-folder") || FJob == QStringLiteral("summary")) {
            const char *action = FJob == QStringLiteral("summary") ? "actFolderPrintSummary" : "actFolderSaveArhiv";
            FSteps.push_back([this] { return OpenManager(); });
            FSteps.push_back([this, action] {
                return InManager([this, action](TfmManagerProg &m) {
                    return m.SelectedFolder(FFolder) && Begin([this, &m, action] { Trigger(m, action); });
                });
            });
        } else if (FJob == QStringLiteral("restore")) {
            FSteps.push_back([this] { return OpenManager(); });
            FSteps.push_back([this] {
                return InManager([this](TfmManagerProg &m) {
                    return m.SelectedFolder(FFolder) && Begin([this, &m] { Trigger(m, "actProjectLoadArhiv"); });
                });
            });
            // Into the folder chosen.
            FSteps.push_back([this] {
                auto *move = dynamic_cast<TfmProjectMove *>(QApplication::activeModalWidget());
                if (!move)
                    return false;
                move->FFolderDestCode = FFolder;
                Click(*move, "btnOk");
                return true;
            });
        } else if (FJob == QStringLiteral("packet-print") || FJob == QStringLiteral("save")) {
            // The big project in a window of its own (its load is not the
            // job), then the job on it.
            FSteps.push_back([this] {
                FForm.OpenProject(FBig);
                FBigWindow = ProjectWindow(FBig);
                if (!FBigWindow)
                    FFail(QStringLiteral("the big project's window did not open"));
                return true;
            });
            if (FJob == QStringLiteral("save")) {
                // Every estimate changed (as a recalculation with other
                // coefficients changes them), then "Зберегти".
                FSteps.push_back([this] {
                    TCollSmetaDocument &project = *FBigWindow->Project();
                    for (int i = 0; i < project.GetCount(); ++i) {
                        project.GetItem(i)->RascModify = true;
                        project.GetItem(i)->StateDoc = 2;
                    }
                    FBigWindow->Frame()->SetParamModify();
                    return Begin([this] { FrameAction(*FBigWindow, "actProjectSave"); });
                });
            } else {
                FSteps.push_back([this] { return Run([this] { FrameAction(*FBigWindow, "actPacketPrint"); }); });
                FSteps.push_back([this] {
                    QWidget *dialog = QApplication::activeModalWidget();
                    if (!dialog || dialog->objectName() != QStringLiteral("fmReportPackDlg"))
                        return false;
                    return Begin([dialog] { Click(*dialog, "bbPrint"); });
                });
            }
        } else if (FJob == QStringLiteral("search-in-db")) {
            // The normative base window, and a search by name in the whole
            // base of words that every added rate's name holds.
            FSteps.push_back([this] {
                Trigger(FForm, "actOpenDB");
                return true;
            });
            FSteps.push_back([this] { return Run([this] { Trigger(FForm, "actSearchInDB"); }); });
            FSteps.push_back([this] {
                QWidget *dialog = QApplication::activeModalWidget();
                if (!dialog || dialog->objectName() != QStringLiteral("fmSearchInDB"))
                    return false;
                for (const char *check : {"rg_search1", "chbox_allbase"})
                    if (auto *b = dialog->findChild<QAbstractButton *>(QString::fromLatin1(check)))
                        b->setChecked(true);
                if (auto *box = dialog->findChild<QComboBox *>(QStringLiteral("cbox_search")))
                    box->setCurrentText(SearchWords);
                return Begin([dialog] { Click(*dialog, "btnGo"); }, false);
            });
        } else if (FJob == QStringLiteral("index")) {
            // "Індексація бази даних", "Старт".
            FSteps.push_back([this] { return Run([this] { Trigger(FForm, "N3"); }); });
            FSteps.push_back([this] {
                QWidget *dialog = QApplication::activeModalWidget();
                auto *start = dialog ? dialog->findChild<QPushButton *>(QStringLiteral("btnStart")) : nullptr;
                if (!dialog || dialog->objectName() != QStringLiteral("fmDBIndex") || !start || !start->isEnabled())
                    return false;
                return Begin([start] { start->click(); }, false);
            });
        } else if (FJob == QStringLiteral("hold")) {
            // Not a job of the program: one that forgets the rule, letting
            // events through and asking no stop, so that it holds the close
            // for as long as it runs.
            FSteps.push_back([this] {
                return Begin([this] {
                    FForm.func_progress(QStringLiteral("Работа"), 100, 1);
                    for (;;)
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                });
            });
        } else {
            FFail(QStringLiteral("no such job: ") + FJob);
        }
    }

    // Whether the job did its whole work: what it makes is there.
    bool Completed()
    {
        if (FJob == QStringLiteral("open")) {
            TfmProject *window = ProjectWindow(FBig);
            return window && window->Project() && window->Project()->GetCount() > 0;
        }
        if (FJob == QStringLiteral("copy") || FJob == QStringLiteral("cut")) {
            TProjectClipRecord record;
            return ProjectSeam().GetProjectClip && ProjectClipFromBytes(ProjectSeam().GetProjectClip(), record) &&
                   record.Guid == FBig;
        }
        if (FJob == QStringLiteral("paste") || FJob == QStringLiteral("restore")) {
            TIBSQL q(dmData->DBProj);
            q.SetSQL(QStringLiteral("select count(*) from PROJECTS where CODEPAR = :codepar"));
            q.ParamByName(QStringLiteral("codepar")).SetInteger(FFolder);
            q.ExecQuery();
            const int count = q.Eof() ? 0 : q.Fields(0).AsInteger();
            q.Close();
            q.Transaction().CommitRetaining();
            return count > 1;
        }
        if (FJob == QStringLiteral("archive-project") || FJob == QStringLiteral("archive-folder"))
            return QFileInfo::exists(QDir(FFiles).filePath(QStringLiteral("job-%1.spr").arg(FJob)));
        if (FJob == QStringLiteral("summary"))
            return FSummaryRows == 1;
        if (FJob == QStringLiteral("packet-print"))
            return FReportShown;
        if (FJob == QStringLiteral("save"))
            return FBigWindow && !FBigWindow->Modified();
        // Else: its progress was seen at its end.
        return FProgressFull;
    }

    QWidget *NormBaseWindow()
    {
        for (TMDIChild *c : FForm.Children())
            if (c->Kind() == TMDIChildKind::NormBase)
                return c;
        return nullptr;
    }

    // Whatever progress display shows the job under way: a bar that moved,
    // or a print preparation's progress window.
    bool ProgressShows()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *pack = dynamic_cast<TfmReportPackProgress *>(window); pack && pack->isVisible()) {
                FShows = QStringLiteral("the progress window");
                return true;
            }
            // The status line's bar moves also while it is not shown.
            for (QProgressBar *bar : window->findChildren<QProgressBar *>())
                if ((bar->isVisible() || bar->objectName() == QStringLiteral("State_Progress")) &&
                    bar->maximum() > 0 && bar->value() > 0) {
                    FProgressFull = FProgressFull || bar->value() >= bar->maximum();
                    FShows = bar->objectName() + QLatin1Char('=') + QString::number(bar->value()) +
                             QLatin1Char('/') + QString::number(bar->maximum());
                    return true;
                }
        }
        return false;
    }

    // The big project in a folder of the user's own.
    bool MoveBigIntoFolder()
    {
        if (!dmData || !dmData->DBProj.Connected())
            FFail(QStringLiteral("no projects database"));
        const int root = dmData->GetPrivateFolderCodeByUser(CurUser().UCode);
        FFolder = int(dmData->Generate(QStringLiteral("Select GEN_ID(GEN_FOLDERS, 1) FROM RDB$DATABASE")));
        TIBSQL q(dmData->DBProj);
        q.SetSQL(QStringLiteral("insert into FOLDERS (CODEPAR, CODESELF, NAME, MODE, OWNER, OWNERCODE) "
                                "values (:codepar, :codeself, :name, 0, :owner, :ownercode)"));
        q.ParamByName(QStringLiteral("codepar")).SetInteger(root);
        q.ParamByName(QStringLiteral("codeself")).SetInteger(FFolder);
        q.ParamByName(QStringLiteral("name")).SetString(JobFolderName);
        q.ParamByName(QStringLiteral("owner")).SetString(CurUser().Name);
        q.ParamByName(QStringLiteral("ownercode")).SetInteger(CurUser().UCode);
        q.ExecQuery();
        q.Close();
        q.SetSQL(QStringLiteral("update PROJECTS set CODEPAR = :codepar where GUID = :guid"));
        q.ParamByName(QStringLiteral("codepar")).SetInteger(FFolder);
        q.ParamByName(QStringLiteral("guid")).SetString(FBig);
        q.ExecQuery();
        q.Close();
        q.Transaction().CommitRetaining();
        return true;
    }

    // Runs `work` from the event loop, as a click runs it, and says when it
    // returned.
    bool Run(std::function<void()> work)
    {
        QTimer::singleShot(0, &FForm, [this, work = std::move(work)] {
            work();
            FReturned = true;
            FSay(QStringLiteral("returned %1 %2 %3 %4")
                     .arg(FJob)
                     .arg(ShutdownBegun() ? 1 : 0)
                     .arg(Completed() ? QStringLiteral("completed") : QStringLiteral("stopped"))
                     .arg(FLongestMs));
        });
        return true;
    }
    // The job itself begins: its progress is looked for from now on.
    // `returns`: the command returns when the job ends (else an outer Run
    // says it).
    bool Begin(std::function<void()> work, bool returns = true)
    {
        FBegun = true;
        FJobWindow = QApplication::activeModalWidget();
        if (returns)
            return Run(std::move(work));
        QTimer::singleShot(0, &FForm, std::move(work));
        return true;
    }

    bool OpenManager()
    {
        return Run([this] { Trigger(FForm, "actManagerProj"); });
    }
    bool InManager(const std::function<bool(TfmManagerProg &)> &step)
    {
        auto *manager = dynamic_cast<TfmManagerProg *>(QApplication::activeModalWidget());
        return manager && manager->isVisible() && step(*manager);
    }
    // The big project's folder and the project itself chosen in the grid.
    bool ChooseBig(TfmManagerProg &manager)
    {
        if (!manager.CurrentFolder() || manager.CurrentFolder()->CodeSelf != FFolder) {
            if (!manager.SelectedFolder(FFolder))
                FFail(QStringLiteral("the manager shows no folder %1").arg(JobFolderName));
            return false;
        }
        auto *grid = manager.findChild<QTableView *>(QStringLiteral("dxManager"));
        auto *model = grid ? dynamic_cast<TManagerProjectModel *>(grid->model()) : nullptr;
        if (!model)
            FFail(QStringLiteral("the manager has no project grid"));
        for (int row = 0; row < model->rowCount(); ++row)
            if (const CDataProject *p = model->Project(row); p && p->Guid == FBig) {
                grid->setCurrentIndex(model->index(row, 0));
                grid->selectRow(row);
                return manager.CurrentProject() && manager.CurrentProject()->Guid == FBig;
            }
        FFail(QStringLiteral("the manager does not list the big project"));
        return false;
    }
    bool AnswerYes()
    {
        auto *box = dynamic_cast<TfmQVMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return false;
        for (QPushButton *button : box->findChildren<QPushButton *>())
            if (button->isVisible() && button->property("tag").toInt() == IDYES) {
                QTimer::singleShot(0, button, [button] { button->click(); });
                return true;
            }
        FFail(QStringLiteral("the question has no Yes"));
        return false;
    }

    TfmProject *ProjectWindow(const QString &guid)
    {
        for (TMDIChild *c : FForm.Children())
            if (c->Kind() == TMDIChildKind::Project && c->ProjectGuid() == guid)
                return dynamic_cast<TfmProject *>(c);
        return nullptr;
    }
    void FrameAction(TfmProject &window, const char *name)
    {
        QAction *action = window.Frame()->Action(QString::fromLatin1(name));
        if (!action || !action->isEnabled())
            FFail(QStringLiteral("the project window does not offer %1").arg(QString::fromLatin1(name)));
        action->trigger();
    }
    template <class W>
    void Trigger(W &window, const char *name)
    {
        QAction *action = window.template findChild<QAction *>(QString::fromLatin1(name));
        if (!action || !action->isEnabled())
            FFail(QStringLiteral("the command %1 is not offered").arg(QString::fromLatin1(name)));
        action->trigger();
    }
    static void Click(QWidget &window, const char *name)
    {
        if (auto *button = window.findChild<QAbstractButton *>(QString::fromLatin1(name)))
            button->click();
    }

    TMainForm &FForm;
    const QString FJob;
    const std::function<void(const QString &)> FSay;
    const std::function<void(const QString &)> FFail;
    const QString FBig;
    const QString FFiles;
    const QString FArchive;
    std::vector<TStep> FSteps;
    size_t FStep = 0;
    bool FBusy = false;
    bool FBegun = false;
    bool FRunningSaid = false;
    bool FReturned = false;
    std::set<QWidget *> FSaid;
    // The modal window the job was started from.
    QPointer<QWidget> FJobWindow;
    // The signal the program sends itself once the job's progress shows
    // (0: the test sends one).
    const int FSignal;
    QElapsedTimer FSincePass;
    bool FShowed = false;
    qint64 FLongestMs = 0;
    QString FShows;
    int FFolder = 0;
    TfmProject *FBigWindow = nullptr;
    int FSummaryRows = -1;
    bool FReportShown = false;
    bool FProgressFull = false;
    std::unique_ptr<TShowWatch> FReportWatch;
};

TJobDriver::TJobDriver(TMainForm &form, const QString &job, std::function<void(const QString &)> say,
                       std::function<void(const QString &)> fail)
    : F(std::make_unique<TImpl>(form, job, std::move(say), std::move(fail)))
{
}

TJobDriver::~TJobDriver() = default;

bool TJobDriver::Knows(const QString &job) { return TImpl::Jobs().count(job) > 0; }

void TJobDriver::Tick() { F->Tick(); }
