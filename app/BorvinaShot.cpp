// BorvinaShot: the main program as it starts, logs in and shows its
// windows, which are written as pictures (for the README); then it closes.
//
//   BORVINA_SHOT_SCENE  "main" (default): the main window after the login,
//                       into BORVINA_SHOT_FILE (default main-window.png).
//                       "road": a new user's first estimate - a folder and a
//                       project in the project manager, the project opened
//                       from it, rates of the sample normative base picked
//                       by code in the normative window and sent to its
//                       form-2-П estimate, the estimate saved and previewed,
//                       the manager again - into estimate-editor.png,
//                       print-preview.png and project-manager.png of
//                       BORVINA_SHOT_DIR (default the current folder).
//                       "buildclass": consequence-class calculations of a
//                       new project in their calculator windows, by
//                       ДСТУ-Н Б В.1.2-16:2013 and by ДСТУ 8855:2019 - the
//                       edit page of the first object and the objects with
//                       their complex object - into buildclass-edit.png,
//                       buildclass-grid.png, buildclass-8855-edit.png and
//                       buildclass-8855-grid.png of BORVINA_SHOT_DIR.
//
// Exit code 0 when every picture was written; 1 when a step did not finish
// in its time, a window asked something unexpected or a file could not be
// written.

#include "UBorvinaProgram.h"
#include "UClassBuildClass.h"
#include "UProjectSeam.h"
#include "USmetaDocumentCategory.h"
#include "UfmBuildClassCalc.h"
#include "UfmDCPokaz.h"
#include "UfmDogovorPrice.h"
#include "UClassRascenkaBase.h"
#include "UClassRascenkaParent.h"
#include "UClassIBRascenkaParent.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassUserParams.h"
#include "UManagerProgData.h"
#include "UMainForm.h"
#include "USmetaBaseTreeModel.h"
#include "UdmData.h"
#include "UfmManagerProg.h"
#include "UfmEditDB.h"
#include "UfmProject.h"
#include "UfmWizardSmetaCreate.h"
#include "UfrRascPages.h"
#include "UfrSmetaBase.h"
#include "UserFile.h"
#include "Util.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSize>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

int ExitCode = 1;

QString ShotPath(const QString &name)
{
    const QString dir = qEnvironmentVariable("BORVINA_SHOT_DIR", QStringLiteral("."));
    return QDir(dir).filePath(name);
}

bool Save(QWidget *widget, const QString &file)
{
    QByteArray png;
    QBuffer buffer(&png);
    QString error;
    if (!buffer.open(QIODevice::WriteOnly) || !widget->grab().save(&buffer, "PNG") || !SaveUserFile(file, png, error)) {
        std::fprintf(stderr, "BorvinaShot: cannot write %s %s\n", qPrintable(file), qPrintable(error));
        return false;
    }
    std::printf("written %s\n", qPrintable(file));
    std::fflush(stdout);
    return true;
}

// A step that is done once the modal window of type W shows: it is given
// its size and opened at a page.
template <class W>
std::function<bool()> ModalShownAt(QSize size, int page)
{
    return [size, page] {
        auto *w = dynamic_cast<W *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return false;
        w->resize(size);
        w->Pages()->setCurrentIndex(page);
        return true;
    };
}

// A step that cannot go on: what happened, and the program ends at once
// (its data root is a scratch one).
[[noreturn]] void Fail(const QString &what)
{
    std::fprintf(stderr, "BorvinaShot: %s\n", qPrintable(what));
    std::fflush(stderr);
    std::_Exit(1);
}

// The texts of a window, to tell what it asked.
QString TextsOf(QWidget *window)
{
    QStringList texts;
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts << label->text();
    return window->objectName() + QStringLiteral(" \"") + window->windowTitle() + QStringLiteral("\": ")
         + texts.join(QStringLiteral(" | "));
}

void PressEnter(QWidget *widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Types the text into the cell as a user does: the cell's editor opened,
// the text put in, Enter pressed.
void TypeIntoCell(QTreeView *tree, const QModelIndex &cell, const QString &text)
{
    tree->setCurrentIndex(cell);
    tree->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(tree->indexWidget(cell));
    if (!editor)
        Fail(QStringLiteral("no editor for the cell %1:%2").arg(cell.row()).arg(cell.column()));
    editor->setText(text);
    PressEnter(editor);
}

// The steps of a scene, run one after the other from a timer. A step
// returns true when it is done; until then it is called again, for at most
// its time. The window a command opens modally runs its own loop: the step
// that starts such a command starts it from the event loop and is done at
// once, so that the next steps run inside the window's loop.
struct TStep {
    QString Name;
    std::function<bool()> Run;
    int TimeoutMs = 30000;
    // The modal window the step expects to be open (objectName), or none.
    QString Modal;
};

class TScene : public QObject {
public:
    explicit TScene(QObject *owner) : QObject(owner)
    {
        connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
    }
    void Add(const QString &name, std::function<bool()> run, int timeoutMs = 30000, const QString &modal = {})
    {
        FSteps.push_back({name, std::move(run), timeoutMs, modal});
    }
    // Waits the time, letting the windows settle.
    void Wait(int ms, const QString &modal = {})
    {
        Add(QStringLiteral("wait"), [this, ms] { return FClock.elapsed() >= ms; }, ms + 1000, modal);
    }
    void Start()
    {
        FClock.start();
        FTimer.start(100);
    }

private:
    void Tick()
    {
        if (FNext >= FSteps.size()) {
            FTimer.stop();
            return;
        }
        const TStep &step = FSteps[FNext];
        // Checked also while a step (or a command it started) runs a loop of
        // its own: a window nobody expects, or a step that does not end,
        // ends the run with its name instead of leaving it waiting.
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->objectName() != step.Modal)
            Fail(QStringLiteral("step \"%1\": a window asks: %2").arg(step.Name, TextsOf(modal)));
        if (FClock.elapsed() > step.TimeoutMs)
            Fail(QStringLiteral("step \"%1\" did not finish in %2 s").arg(step.Name).arg(step.TimeoutMs / 1000));
        // The program is at work (a command of it shows the hourglass, for
        // instance while a project loads): the next step waits for it.
        if (FBusy || QApplication::overrideCursor())
            return;
        FBusy = true;
        bool done = false;
        // A step that fails says why and ends the run: left to the
        // program's own error box, it would wait for an answer nobody gives.
        try {
            done = step.Run();
        } catch (const std::exception &e) {
            Fail(QStringLiteral("step \"%1\" failed: %2").arg(step.Name, QString::fromUtf8(e.what())));
        }
        FBusy = false;
        if (done) {
            std::printf("step \"%s\" done after %lld ms\n", qPrintable(step.Name), static_cast<long long>(FClock.elapsed()));
            std::fflush(stdout);
            ++FNext;
            FClock.restart();
        }
    }

    QTimer FTimer;
    QElapsedTimer FClock;
    std::vector<TStep> FSteps;
    size_t FNext = 0;
    bool FBusy = false;
};

// Runs the command from the event loop: a modal window it opens does not
// hold the step up.
void Later(const std::function<void()> &command) { QTimer::singleShot(0, qApp, command); }

bool LoggedIn(TMainForm *form) { return form->Core().TakiDa == 1; }

// The main window after the first login.
void MainScene(TMainForm *form, TScene &scene)
{
    scene.Add(QStringLiteral("login"), [form] { return LoggedIn(form); }, 60000);
    scene.Wait(1500);
    scene.Add(QStringLiteral("picture"), [form] {
        const QString file = qEnvironmentVariable("BORVINA_SHOT_FILE", QStringLiteral("main-window.png"));
        if (Save(form, file))
            ExitCode = 0;
        form->close();
        return true;
    });
}

// The rates of the sample normative base a new user types in, with their
// main indicators (inside each rate's range).
struct TShotRate {
    const char16_t *Code;
    const char16_t *Obem;
};
const TShotRate ShotRates[] = {
    {u"П1-1-2", u"1200"}, {u"П1-2-1", u"400"}, {u"П1-2-2", u"120"}, {u"П1-3-1", u"6"}, {u"П2-1-1", u"800"},
};

// What the road scene keeps between its steps.
struct TRoad {
    int FolderCode = 0;
    QString ProjectGuid;
    QString SmetaGuid;
    TfmManagerProg *Manager = nullptr;
    TfmProject *Window = nullptr;
    TfmEditDB *NormBase = nullptr;
    size_t Rate = 0;
    int Lines = 0;
    TRascenkaParent *Line = nullptr;
};

// The folder and the project a new user makes in the project manager: the
// folder below the user's private one, the project by the program's own
// creation of a new form-2-П estimate, moved into the folder and named.
// Folder names are unique among their siblings, so each scene on the same
// data root makes a folder of its own.
void StoreFolderAndProject(TRoad &road, const QString &folder)
{
    TUserParams &user = CurUser();
    TManagerUser who;
    who.UCode = user.UCode;
    who.DisplayName = user.Name;
    who.IsAdmin = user.IsAdmin();
    TManagerProgData data(dmData->DBProj, who);
    // The program's own preview prints form 2-П of projects by ДБН: the
    // user takes that method for new projects ("Методика расчета" of the
    // settings' defaults).
    CurUser().TypeSmetaDefault = 0;
    const int privateCode = dmData->GetPrivateFolderCodeByUser(user.UCode);
    TFolderNode *privateRoot = nullptr;
    std::vector<std::unique_ptr<TFolderNode>> roots = data.LoadFolderRoots();
    for (const auto &root : roots)
        if (!privateRoot)
            privateRoot = root->Find(privateCode);
    if (!privateRoot)
        Fail(QStringLiteral("the user has no private folder"));
    road.FolderCode = data.CreateFolder(privateRoot->Data, folder);
    if (ShowWizardSmetaCreate(MainForm, true, road.ProjectGuid, road.SmetaGuid) != 1)
        Fail(QStringLiteral("the new estimate was not created"));
    data.MoveProjects({road.ProjectGuid}, road.FolderCode);
    data.RenameProject(road.ProjectGuid, QStringLiteral("Житловий будинок, школа і дитячий садок"));
}

TfmProject *OpenProjectWindow(TMainForm *form, const QString &guid)
{
    for (TMDIChild *child : form->Children())
        if (auto *window = dynamic_cast<TfmProject *>(child); window && window->ProjectGuid() == guid)
            return window;
    return nullptr;
}

// The columns of a grid widened to their captions, as a user drags them.
void WidenToCaptions(QHeaderView *header)
{
    QFont font = header->font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    for (int c = 0; c < header->count(); ++c) {
        if (header->sectionResizeMode(c) != QHeaderView::Interactive)
            continue;
        const QString caption = header->model()->headerData(c, Qt::Horizontal).toString();
        header->resizeSection(c, qMax(header->sectionSize(c), metrics.horizontalAdvance(caption) + 16));
    }
}

// The project manager from the main window's command, on the folder with
// its project selected; then `after` runs with the window still open.
void VisitManager(TMainForm *form, TScene &scene, TRoad &road, const std::function<void()> &after)
{
    const QString manager = QStringLiteral("fmManagerProg");
    scene.Add(QStringLiteral("project manager"), [form] {
        Later([form] { form->Action(QStringLiteral("actManagerProj"))->trigger(); });
        return true;
    });
    scene.Add(
        QStringLiteral("manager shown"),
        [&road] {
            auto *window = dynamic_cast<TfmManagerProg *>(QApplication::activeModalWidget());
            if (!window || !window->isVisible())
                return false;
            road.Manager = window;
            window->resize(1400, 720);
            if (!window->SelectedFolder(road.FolderCode))
                Fail(QStringLiteral("the manager has no node of the new folder"));
            return true;
        },
        30000, manager);
    scene.Add(
        QStringLiteral("project selected"),
        [&road] {
            auto *grid = road.Manager->findChild<QTableView *>(QStringLiteral("dxManager"));
            if (!grid || !grid->model() || grid->model()->rowCount() < 1)
                return false;
            grid->setCurrentIndex(grid->model()->index(0, 0));
            grid->setFocus();
            WidenToCaptions(grid->horizontalHeader());
            const CDataProject *project = road.Manager->CurrentProject();
            return project && project->Guid == road.ProjectGuid;
        },
        30000, manager);
    scene.Wait(700, manager);
    scene.Add(
        QStringLiteral("manager done"),
        [after] {
            after();
            return true;
        },
        5000, manager);
}

TfmEditDB *NormBaseWindow(TMainForm *form)
{
    for (TMDIChild *child : form->Children())
        if (auto *window = dynamic_cast<TfmEditDB *>(child))
            return window;
    return nullptr;
}

// The lines of the estimate the project window shows.
int LineCount(TfmProject *window)
{
    auto *smeta = dynamic_cast<TSmetaDocumentBase *>(window->Smeta());
    return smeta && smeta->Rasc ? smeta->Rasc->GetCount() : 0;
}

void RoadScene(TMainForm *form, TScene &scene)
{
    static TRoad road;
    scene.Add(QStringLiteral("login"), [form] { return LoggedIn(form); }, 60000);
    scene.Wait(1000);
    scene.Add(QStringLiteral("folder and project"), [] {
        StoreFolderAndProject(road, QStringLiteral("Житловий квартал (зразок)"));
        return true;
    });

    // Opened from the manager, as its command does: the window closes and
    // the main window opens the project.
    VisitManager(form, scene, road, [] {
        Later([] { road.Manager->Action(QStringLiteral("actProjectOpen"))->trigger(); });
    });

    // The project window, on its estimate's page; the cipher of the project
    // and the estimate's number and name typed in.
    scene.Add(QStringLiteral("project window"), [form] {
        road.Window = OpenProjectWindow(form, road.ProjectGuid);
        if (!road.Window || !road.Window->Project())
            return false;
        if (auto *frame = qobject_cast<QMdiSubWindow *>(road.Window->parentWidget()))
            frame->showMaximized();
        road.Window->SetSmetaGuid(road.SmetaGuid);
        return true;
    });
    scene.Add(QStringLiteral("estimate page"), [] {
        TfrSmetaBase *frame = road.Window->SmetaBaseFrame();
        if (!frame || !frame->isVisible() || !frame->Smeta())
            return false;
        TCollSmetaDocument *project = road.Window->Project();
        project->set_Num(QStringLiteral("ЖК-01"));
        project->ModifyProp = true;
        project->StateDoc = 2;
        TSmetaDocument *smeta = frame->Smeta();
        smeta->Num = QStringLiteral("1");
        smeta->set_NameStrojka(QStringLiteral("Житловий квартал (зразок): проєктні роботи"));
        smeta->ParamModify = true;
        smeta->StateDoc = 2;
        WidenToCaptions(frame->Tree()->header());
        return true;
    });

    // The rates, picked in the normative window ("Смета" -> "Добавить" ->
    // "Расценку"): each found by its code in the quick search and sent to
    // the estimate from the rate's pop-up menu; its main indicator typed in.
    for (size_t i = 0; i < std::size(ShotRates); ++i) {
        scene.Add(QStringLiteral("normative window"), [form] {
            if (!road.NormBase) {
                form->Action(QStringLiteral("actRascAdd"))->trigger();
                road.NormBase = NormBaseWindow(form);
                if (!road.NormBase)
                    return false;
            }
            if (auto *frame = qobject_cast<QMdiSubWindow *>(road.NormBase->parentWidget()))
                form->MDIClient()->setActiveSubWindow(frame);
            auto *search = road.NormBase->findChild<QComboBox *>(QStringLiteral("cbox_fastsearch"));
            if (!search || !search->lineEdit())
                Fail(QStringLiteral("the normative window has no quick search"));
            search->setFocus();
            search->setCurrentText(QString::fromUtf16(ShotRates[road.Rate].Code));
            PressEnter(search->lineEdit());
            return true;
        });
        scene.Add(QStringLiteral("rate found"), [] {
            const TIBRascenkaParent *rate = road.NormBase->FocusedRate();
            if (!rate || rate->getObosnov() != QString::fromUtf16(ShotRates[road.Rate].Code))
                return false;
            road.Lines = LineCount(road.Window);
            // The rate's pop-up menu lists the open estimates.
            auto *menu = road.NormBase->findChild<QMenu *>(QStringLiteral("pmRasc"));
            if (!menu)
                Fail(QStringLiteral("the normative window has no rate menu"));
            menu->popup(road.NormBase->mapToGlobal(road.NormBase->rect().center()));
            QAction *send = nullptr;
            for (QAction *entry : menu->actions())
                if (entry->objectName() == QLatin1String("mmRascToSmeta0") && entry->isVisible() && entry->isEnabled())
                    send = entry;
            menu->close();
            if (!send)
                Fail(QStringLiteral("the rate's menu offers no open estimate"));
            send->trigger();
            return true;
        }, 10000);
        scene.Add(QStringLiteral("rate sent"), [] {
            TfrSmetaBase *frame = road.Window->SmetaBaseFrame();
            if (LineCount(road.Window) != road.Lines + 1 || !frame->isVisible())
                return false;
            road.Line = frame->FocusedLine();
            if (!road.Line || !road.Line->GetObosnov().contains(QString::fromUtf16(ShotRates[road.Rate].Code)))
                Fail(QStringLiteral("the sent rate is not the focused line"));
            TypeIntoCell(frame->Tree(), frame->TreeModel()->IndexOf(road.Line, TSmetaBaseTreeModel::colObem),
                         QString::fromUtf16(ShotRates[road.Rate].Obem));
            return true;
        }, 10000);
        scene.Add(QStringLiteral("indicator taken"), [] {
            if (road.Line->GetObem() != QString::fromUtf16(ShotRates[road.Rate].Obem))
                return false;
            ++road.Rate;
            return true;
        }, 5000);
    }

    // The first line focused, and the page of its calculation below.
    scene.Add(QStringLiteral("first line"), [] {
        TfrSmetaBase *frame = road.Window->SmetaBaseFrame();
        TSmetaBaseTreeModel *model = frame->TreeModel();
        frame->Tree()->setCurrentIndex(model->index(0, TSmetaBaseTreeModel::colHaracter));
        frame->Tree()->setFocus();
        auto *pages = frame->RascPages()->findChild<QTabWidget *>(QStringLiteral("pc"));
        if (!pages)
            Fail(QStringLiteral("the line has no pages"));
        pages->setCurrentIndex(TfrRascPages::pgRaschet);
        return true;
    });
    scene.Wait(1000);
    scene.Add(QStringLiteral("editor picture"), [form] {
        if (!Save(form, ShotPath(QStringLiteral("estimate-editor.png"))))
            Fail(QStringLiteral("no picture of the estimate"));
        form->Action(QStringLiteral("actSmetaSave"))->trigger();
        return true;
    });
    scene.Add(QStringLiteral("saved"), [] { return !road.Window->Project()->IsModify(); }, 10000);

    // The print command of the window: the preview of form 2-П.
    const QString preview = QStringLiteral("fmPreview");
    scene.Add(QStringLiteral("print"), [form] {
        Later([form] { form->Action(QStringLiteral("actPrint"))->trigger(); });
        return true;
    });
    // An estimate asks for its printed form first: the document itself.
    const QString chooser = QStringLiteral("fmSelectPrintDocument");
    scene.Add(
        QStringLiteral("form chosen"),
        [chooser] {
            QWidget *window = QApplication::activeModalWidget();
            if (!window || window->objectName() != chooser)
                return false;
            auto *ok = window->findChild<QPushButton *>(QStringLiteral("btOk"));
            if (!ok)
                Fail(QStringLiteral("the printed-form chooser has no OK button"));
            Later([ok] { ok->click(); });
            return true;
        },
        30000, chooser);
    scene.Add(
        QStringLiteral("preview shown"),
        [] {
            QWidget *window = QApplication::activeModalWidget();
            if (!window || !window->isVisible())
                return false;
            window->resize(1100, 900);
            return true;
        },
        30000, preview);
    scene.Wait(1500, preview);
    scene.Add(
        QStringLiteral("preview picture"),
        [] {
            QWidget *window = QApplication::activeModalWidget();
            if (!Save(window, ShotPath(QStringLiteral("print-preview.png"))))
                Fail(QStringLiteral("no picture of the preview"));
            window->close();
            return true;
        },
        5000, preview);

    // Back in the manager, the saved project with its sums.
    VisitManager(form, scene, road, [form] {
        if (!Save(road.Manager, ShotPath(QStringLiteral("project-manager.png"))))
            Fail(QStringLiteral("no picture of the manager"));
        road.Manager->reject();
        ExitCode = 0;
        Later([form] { form->close(); });
    });
}

// The calculation of a variant opened in its window as the structure page
// opens it; the edit page of its first object, then its objects with the
// complex object; the window confirmed.
void CalculatorPictures(TScene &scene, TRoad &road, int variant, const QString &prefix)
{
    const QString window = variant == 2 ? QStringLiteral("fmBuildClassCalc8855") : QStringLiteral("fmBuildClassCalc");
    static TSmetaDocument *calc = nullptr;
    scene.Add(QStringLiteral("calculation ") + prefix, [&road, variant] {
        TCollSmetaDocument *project = road.Window->Project();
        auto made = project->CreateSmeta(tdCategory);
        auto *doc = dynamic_cast<TSmetaDocumentCategory *>(made.get());
        if (!doc)
            Fail(QStringLiteral("no consequence-class calculation is made"));
        doc->CodeSelf = GetNewId();
        doc->Num = variant == 2 ? QStringLiteral("КН-2") : QStringLiteral("КН-1");
        doc->Name = doc->Num;
        doc->NameStrojka = QStringLiteral("Житловий квартал (зразок)");
        doc->TypeRascheta = variant;
        doc->LangPrn = 1;
        doc->StateDoc = 2;
        calc = project->Add(std::move(made));
        Later([&road] { ProjectSeam().BuildClassParams(road.Window, *road.Window->Project(), *calc); });
        return true;
    });
    scene.Add(
        QStringLiteral("calculator shown"),
        [] {
            auto *w = dynamic_cast<TfmBuildClassCalc *>(QApplication::activeModalWidget());
            if (!w || !w->isVisible() || w->State() != fsInsert)
                return false;
            w->resize(1040, 820);
            const int row = w->CurrentRow();
            w->edObjectName->setText(QStringLiteral("Житловий будинок на 9 поверхів"));
            w->qMain->SetValue(row, TBcCol::Objectname, w->edObjectName->text(), true);
            w->qMain->SetValue(row, TBcCol::Alwayspeople, 260, true);
            w->qMain->SetValue(row, TBcCol::Oncepeople, 40, true);
            w->qMain->SetValue(row, TBcCol::Outsidepeople, 150, true);
            w->qMain->SetValue(row, TBcCol::ObjectAmount, 48500000.0, true);
            if (w->tvHiEcoDanger415 && w->tvHiEcoDanger415->topLevelItemCount() >= 9)
                w->tvHiEcoDanger415->topLevelItem(8)->setCheckState(0, Qt::Checked);
            return true;
        },
        30000, window);
    scene.Wait(800, window);
    scene.Add(
        QStringLiteral("edit picture"),
        [prefix] {
            QWidget *w = QApplication::activeModalWidget();
            if (!Save(w, ShotPath(prefix + QStringLiteral("-edit.png"))))
                Fail(QStringLiteral("no picture of the edit page"));
            return true;
        },
        5000, window);
    scene.Add(
        QStringLiteral("second object"),
        [] {
            auto *w = dynamic_cast<TfmBuildClassCalc *>(QApplication::activeModalWidget());
            w->acSave->trigger();
            w->acInsert->trigger();
            const int row = w->CurrentRow();
            w->qMain->SetValue(row, TBcCol::Objectname, QStringLiteral("Дитячий садок на 120 місць"), true);
            w->qMain->SetValue(row, TBcCol::Alwayspeople, 150, true);
            w->qMain->SetValue(row, TBcCol::ObjectAmount, 21300000.0, true);
            w->acSave->trigger();
            w->SetCurrentRow(1);
            return w->State() == fsBrowse;
        },
        5000, window);
    scene.Wait(800, window);
    scene.Add(
        QStringLiteral("grid picture"),
        [prefix] {
            auto *w = dynamic_cast<TfmBuildClassCalc *>(QApplication::activeModalWidget());
            if (!Save(w, ShotPath(prefix + QStringLiteral("-grid.png"))))
                Fail(QStringLiteral("no picture of the objects"));
            // Confirmed: the calculation takes its objects.
            w->acSave->trigger();
            return true;
        },
        5000, window);
}

// A sample project stored in a folder of its own and opened in a maximised
// window; the pictures' steps; then the project saved and the program
// closed.
void SampleProjectScene(TMainForm *form, TScene &scene, const QString &title,
                        const std::function<void(TScene &, TRoad &)> &pictures)
{
    static TRoad road;
    scene.Add(QStringLiteral("login"), [form] { return LoggedIn(form); }, 60000);
    scene.Wait(1000);
    scene.Add(QStringLiteral("folder and project"), [form, title] {
        StoreFolderAndProject(road, title);
        Later([form] { form->OpenProject(road.ProjectGuid); });
        return true;
    });
    scene.Add(QStringLiteral("project window"), [form] {
        road.Window = OpenProjectWindow(form, road.ProjectGuid);
        if (!road.Window || !road.Window->Project())
            return false;
        if (auto *frame = qobject_cast<QMdiSubWindow *>(road.Window->parentWidget()))
            frame->showMaximized();
        return true;
    });
    pictures(scene, road);
    scene.Add(QStringLiteral("done"), [form] {
        ExitCode = 0;
        road.Window->SaveProj1();
        Later([form] { form->close(); });
        return true;
    });
}

void BuildClassScene(TMainForm *form, TScene &scene)
{
    SampleProjectScene(form, scene, QStringLiteral("Класи наслідків (зразок)"), [](TScene &steps, TRoad &road) {
        CalculatorPictures(steps, road, 0, QStringLiteral("buildclass"));
        CalculatorPictures(steps, road, 2, QStringLiteral("buildclass-8855"));
    });
}

// The project's estimates by price collections of the three kinds of works,
// a few rate lines each, and both contract-price windows on them as the
// structure page opens them: the plain one on its totals and cost
// structure, the one by averaged indicators on its design group.
void ContractPictures(TScene &scene, TRoad &road)
{
    scene.Add(QStringLiteral("estimates"), [&road] {
        TCollSmetaDocument *project = road.Window->Project();
        const TVidZatrat kinds[] = {vzProj, vzIzisk, vzEngGeo};
        for (int kind = 0; kind < 3; ++kind) {
            auto made = project->CreateSmeta(tdBase);
            auto *smeta = dynamic_cast<TSmetaDocumentBase *>(made.get());
            if (!smeta)
                Fail(QStringLiteral("no estimate by price collections is made"));
            smeta->CodeSelf = GetNewId();
            smeta->Num = QStringLiteral("2П-%1").arg(kind + 1);
            smeta->Name = smeta->Num;
            smeta->SetSmetaKind(kind);
            for (int i = 0; i < 4; ++i) {
                auto line = std::make_unique<TRascenkaBase>(tpBase);
                line->FObosnov = QStringLiteral("П1-1-1");
                line->FA = 12000 + 3500 * i + 2000 * kind;
                line->FB = 35;
                line->FObem = 40 + 15 * i;
                line->SetVidZatrat(kinds[kind]);
                line->SetDigCount(2);
                line->FIsCalculate = true;
                smeta->Rasc->Add(std::move(line));
            }
            smeta->StateDoc = 2;
            project->Add(std::move(made));
        }
        project->CalcDocument(nullptr, nullptr, false);
        Later([&road] { ProjectSeam().DogovorPriceChange(road.Window, *road.Window->Project(), 0, 1); });
        return true;
    });
    scene.Add(
        QStringLiteral("contract price shown"),
        ModalShownAt<TfmDogovorPrice>(QSize(1000, 740), 3), 30000, QStringLiteral("fmDogovorPrice"));
    scene.Wait(800, QStringLiteral("fmDogovorPrice"));
    scene.Add(
        QStringLiteral("contract price pictures"),
        [] {
            auto *w = dynamic_cast<TfmDogovorPrice *>(QApplication::activeModalWidget());
            if (!Save(w, ShotPath(QStringLiteral("contract-price.png"))))
                Fail(QStringLiteral("no picture of the contract price"));
            w->Pages()->setCurrentIndex(2);
            QApplication::processEvents();
            if (!Save(w, ShotPath(QStringLiteral("contract-price-structure.png"))))
                Fail(QStringLiteral("no picture of the cost structure"));
            w->reject();
            return true;
        },
        5000, QStringLiteral("fmDogovorPrice"));
    scene.Add(QStringLiteral("averaged indicators"), [&road] {
        Later([&road] { ProjectSeam().DCPokaz(road.Window, *road.Window->Project(), 0, 1); });
        return true;
    });
    scene.Add(
        QStringLiteral("averaged indicators shown"),
        ModalShownAt<TfmDCPokaz>(QSize(1180, 760), 1), 30000, QStringLiteral("fmDCPokaz"));
    scene.Wait(800, QStringLiteral("fmDCPokaz"));
    scene.Add(
        QStringLiteral("averaged indicators picture"),
        [] {
            auto *w = dynamic_cast<TfmDCPokaz *>(QApplication::activeModalWidget());
            if (!Save(w, ShotPath(QStringLiteral("contract-price-pokaz.png"))))
                Fail(QStringLiteral("no picture of the averaged indicators"));
            w->reject();
            return true;
        },
        5000, QStringLiteral("fmDCPokaz"));
}

void ContractScene(TMainForm *form, TScene &scene)
{
    SampleProjectScene(form, scene, QStringLiteral("Договірна ціна (зразок)"),
                       [](TScene &steps, TRoad &road) { ContractPictures(steps, road); });
}

} // namespace

int main(int argc, char **argv)
{
    TProgramParts parts = BorvinaProgramParts();
    const auto create = parts.CreateMainWindow;
    parts.CreateMainWindow = [create](std::unique_ptr<TSharedMem> mark) {
        std::unique_ptr<QWidget> window = create(std::move(mark));
        auto *form = static_cast<TMainForm *>(window.get());
        auto *scene = new TScene(form);
        const QString name = qEnvironmentVariable("BORVINA_SHOT_SCENE", QStringLiteral("main"));
        if (name == QLatin1String("main")) {
            MainScene(form, *scene);
        } else if (name == QLatin1String("road")) {
            form->resize(1280, 800);
            RoadScene(form, *scene);
        } else if (name == QLatin1String("buildclass")) {
            form->resize(1280, 800);
            BuildClassScene(form, *scene);
        } else if (name == QLatin1String("contract")) {
            form->resize(1280, 800);
            ContractScene(form, *scene);
        } else {
            Fail(QStringLiteral("unknown scene %1").arg(name));
        }
        scene->Start();
        return window;
    };
    const int exitCode = ProgramEntry(argc, argv, parts);
    return exitCode != 0 ? exitCode : ExitCode;
}
