/*
 * Runs one project window: a stack of pages, with the structure frame and four estimate editors
 * working on the one project held in FProj. SetProjGuid loads the project, then SetSmetaGuid opens
 * an estimate on the page its type calls for and points FSmeta into the project, so FSmeta and the
 * editors must let go before the project is read anew. Commands come by name and end in an action
 * of a frame, while copy and paste go to the active page through the shared clipboard. Closing
 * asks about changes first, and a failed save keeps the window open.
 */
#include "UfmProject.h"

#include "UProjectSeam.h"
#include "URunShowingError.h"

#include "IBSQL.h"
#include "Streams.h"
#include "UClassLogFile.h"
#include "UClassProcent.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UShutdown.h"
#include "UEditorSeam.h"
#include "UInterfaceSmeta.h"
#include "UKoeffBase.h"
#include "UKoeffDef.h"
#include "UParamsDef.h"
#include "UPrintProject.h"
#include "UProjectCommands.h"
#include "UProjectTreeModel.h"
#include "UQVClipboard.h"
#include "USmetaBasePaste.h"
#include "USmetaClipboard.h"
#include "UdmData.h"
#include "UfmDopZatHint.h"
#include "UfmStadiiProjChoose.h"
#include "UfrProjectBase.h"
#include "UfrSmetaASUTP.h"
#include "UfrRascPages.h"
#include "UfrSmetaBase.h"
#include "UfrSmetaObserve.h"
#include "UfrSmetaManual.h"
#include "fmQVMessageBoxU.h"
#include "Translation.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QItemSelectionModel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

// Up to 30 characters stay whole; a text of 31 becomes its first 30 plus three dots, 33 in all.
QString ShortCaption(const QString &text)
{
    return text.size() <= 30 ? text : text.left(30) + QStringLiteral("...");
}

namespace {

// The open project windows, for the print steps of the structure frame's
// dialogs, which know only the estimate.
std::vector<TfmProject *> &OpenWindows()
{
    // Plain pointers without ownership: Build adds a window and its destructor takes it out, so an
    // entry never outlives its window.
    static std::vector<TfmProject *> windows;
    return windows;
}

// The status text and progress line of the main window, when it has them.
void Status(const QString &text)
{
    // The main window may not have set this function; the text is then dropped.
    if (EditorSeam().StatusText)
        EditorSeam().StatusText(text);
}

void ClearProgress()
{
    // An empty text with 0 of 0 takes the progress line away.
    if (EditorSeam().Progress)
        EditorSeam().Progress(QString(), 0, 0);
}

// What the labour frame reaches of the window.
class TManualHost : public ISmetaManualHost {
public:
    // Asks the window at each call and keeps no pointers to documents, so after a reload the frame
    // sees the current project and estimate, or null once they are released.
    explicit TManualHost(TfmProject &window) : FWindow(window) {}
    TCollSmetaDocument *ManualProject() override { return FWindow.Project(); }
    TSmetaDocument *ManualSmeta() override { return FWindow.Smeta(); }
    int ManualActivePage() const override { return FWindow.ActivePage(); }

private:
    TfmProject &FWindow;
};

} // namespace

TfmProject *ProjectWindowOf(const TSmetaDocument &smeta)
{
    for (TfmProject *w : OpenWindows()) {
        TCollSmetaDocument *proj = w->Project();
        const int index = proj ? proj->GetIndexByGuid(smeta.CodeSelf) : -1;
        // The address is compared as well as the GUID, because the same project can be open as
        // separate objects in two windows; only the window that holds this very estimate counts.
        if (index >= 0 && proj->GetItem(index) == &smeta)
            return w;
    }
    return nullptr;
}

// Shown when the project has at least one tdManual estimate and the focus is on the project itself
// or on such an estimate. The loop stops at the first one found.
bool IspolUpdateVisible(TCollSmetaDocument *project, ISmeta *focused)
{
    if (!project || !focused)
        return false;
    bool has3P = false;
    for (int i = 0; i < project->GetCount() && !has3P; ++i)
        has3P = project->GetItem(i)->TypeSmeta == tdManual;
    if (!has3P)
        return false;
    // The cast makes both sides pointers to the same base, so the comparison is between like
    // addresses.
    if (focused == static_cast<ISmeta *>(project))
        return true;
    return focused->get_TypeSmeta() == tdManual;
}

// Only remembers the GUIDs; the project is loaded when the window is first shown or SetProjGuid is
// called.
TfmProject::TfmProject(const QString &projGuid, const QString &smetaGuid, QWidget *parent)
    : TMDIChild(parent), FProjGuid(projGuid), FSmetaGuid(smetaGuid)
{
    Build();
}

// Takes over a project that already exists as objects. Its GUID is read in the initializer list,
// while the parameter still owns the object; the move follows in the body.
TfmProject::TfmProject(std::unique_ptr<TCollSmetaDocument> project, const QString &smetaGuid, QWidget *parent)
    : TMDIChild(parent), FProjGuid(project ? project->Guid : QString()), FSmetaGuid(smetaGuid)
{
    FProj = std::move(project);
    // Makes the first LoadProject work from these objects. SetProjGuid drops the flag after that
    // one load.
    FFromObjects = FProj != nullptr;
    Build();
}

TfmProject::~TfmProject()
{
    // Taken out first, so ProjectWindowOf can no longer find a window that is being destroyed.
    std::erase(OpenWindows(), this);
    // The frame refers to the project: it goes first.
    delete FPages;
    FPages = nullptr;
}

// Creates the pages and wires their callbacks; documents are loaded later.
void TfmProject::Build()
{
    setObjectName(QStringLiteral("fmProject"));
    setWindowTitle(Tr(QStringLiteral("Структура проекта")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FPages = new QStackedWidget(this);
    FPages->setObjectName(QStringLiteral("pcPages"));
    frProjectBase = new TfrProjectBase(*this, FPages);
    frProjectBase->setObjectName(QStringLiteral("frProjectBase"));
    frSmetaBase = new TfrSmetaBase(FPages);
    // Restores the height that WindowStateSave stored from an earlier window.
    frSmetaBase->SetPagesHeight(ParamDef().ProjectSmtBottom());
    frSmetaBase->OnCopySMT = [this] { CopySMT(false); };
    frSmetaBase->OnPasteSMT = [this] { PasteSMT(false); };
    frSmetaBase->OnCutSMT = [this] { CutSMT(); };
    frSmetaBase->OnCopyVidRabot = [this] { CopyVidRabot(); };
    frSmetaBase->OnPasteVidRabot = [this] { PasteVidRabot(); };
    frSmetaBase->OnGoProjStru = [this] {
        SetCanShowPopup(false);
        SetActivePage(pgStructure);
    };
    // The host must exist before the frame, which is given a reference to it.
    FManualHost = std::make_unique<TManualHost>(*this);
    frSmetaManual = new TfrSmetaManual(*FManualHost, FPages);
    frSmetaObserve = new TfrSmetaObserve(*this, FPages);
    frSmetaASUTP = new TfrSmetaASUTP(this, FPages);
    // The order in the stack carries no meaning, since SetActivePage picks a page by its widget
    // and not by its index.
    for (QWidget *w : std::initializer_list<QWidget *>{frProjectBase, frSmetaBase, frSmetaManual, frSmetaObserve,
                                                      frSmetaASUTP})
        FPages->addWidget(w);
    layout->addWidget(FPages);
    // The structure frame's paste action ends in the window's PasteVidRabot, which decides by the
    // active page what is pasted.
    if (QAction *pasteVid = frProjectBase->Action(QStringLiteral("actPasteVidRabot")))
        connect(pasteVid, &QAction::triggered, this, [this] { PasteVidRabot(); });
    // The tree's pop-up menu prints its focused document as the main
    // window's "Печать документа" does; the printing lives in this window.
    if (QMenu *docs = frProjectBase->DocMenu()) {
        auto *print = new QAction(Tr(QStringLiteral("Печать документа")), docs);
        print->setObjectName(QStringLiteral("actPrintDoc"));
        connect(print, &QAction::triggered, this, [this] { RunShowingError([this] { PrintDoc(); }); });
        docs->addSeparator();
        docs->addAction(print);
    }
    // The callback reads fmVarNameHint when it is called, by which time the pointer assigned in
    // this same statement is set.
    fmVarNameHint = new TfmDopZatHint(this, [this](int openType) { VarNameHintClosed(openType, fmVarNameHint->CurVar); });
    fmVarNameHint->setObjectName(QStringLiteral("fmVarNameHint"));
    OpenWindows().push_back(this);
    // Comes each time the event loop is about to wait, which keeps the menu entry in step with the
    // focused document.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { EvAppIdle(); });
}

// Null for a number outside the known pages; SetActivePage checks the range before it uses the
// result.
QWidget *TfmProject::PageWidget(int page) const
{
    switch (page) {
    case pgStructure: return frProjectBase;
    case pgSmeta2P: return frSmetaBase;
    case pgSmeta3P: return frSmetaManual;
    case pgObserve: return frSmetaObserve;
    case pgAsutp: return frSmetaASUTP;
    default: return nullptr;
    }
}

ISmetaBaseView *TfmProject::SmetaBaseView() const { return frSmetaBase; }

// Loads once. SetProjGuid sets FLoaded too, so a window given its project before it is shown does
// not load it a second time.
void TfmProject::showEvent(QShowEvent *event)
{
    TMDIChild::showEvent(event);
    if (FLoaded)
        return;
    FLoaded = true;
    if (!FProj)
        FProj = std::make_unique<TCollSmetaDocument>();
    FSmeta = nullptr;
    SetProjGuid(FProjGuid);
}

// Order matters: the pages release the old estimates, the structure page is shown, the project is
// loaded, and only then is the remembered estimate opened.
void TfmProject::SetProjGuid(const QString &guid)
{
    FLoaded = true;
    if (!FProj)
        FProj = std::make_unique<TCollSmetaDocument>();
    FProjGuid = guid;
    FProj->Guid = guid;
    // The estimates are read anew: the pages let go of the old ones.
    ReleaseDocuments();
    SetActivePage(pgStructure);
    // The frame closes the window when the project cannot be loaded.
    FClosing = false;
    frProjectBase->LoadProject(guid, 1, QString(), FFromObjects);
    // One use only; a later load by GUID reads the stored project.
    FFromObjects = false;
    if (FClosing)
        return;
    if (QAction *entry = MenuEntry())
        entry->setText(WindowMenuCaption(windowTitle()));
    if (!FSmetaGuid.isEmpty())
        SetSmetaGuid(FSmetaGuid);
    else
        SetActivePage(pgStructure);
}

// Focuses the estimate in the tree, then opens its editor. A GUID that the project does not have
// ends in an error box, with page and current estimate unchanged.
void TfmProject::SetSmetaGuid(const QString &guid)
{
    FSmetaGuid = guid;
    frProjectBase->SetFocusedDocument(guid);
    const int index = FProj ? FProj->GetIndexByGuid(guid) : -1;
    TSmetaDocument *smeta = index >= 0 ? FProj->GetItem(index) : nullptr;
    if (!smeta) {
        QVMessageBox(Tr(QStringLiteral("Ошибка при загрузке документа")), ProgramName, MB_OK | MB_ICONERROR);
        return;
    }
    // The editors of these kinds are pages of this window; the other kinds
    // are edited in dialogs of the structure frame.
    switch (smeta->TypeSmeta) {
    case tdBase:
        // Set before the page is switched, in this case and those below, because the window's
        // caption takes the estimate's name from FSmeta and the manual frame asks for it through
        // its host.
        FSmeta = smeta;
        SetActivePage(pgSmeta2P);
        frSmetaBase->SetDocument(FProj.get(), smeta);
        frSmetaBase->LoadSmeta(nullptr);
        break;
    case tdManual:
        FSmeta = smeta;
        SetActivePage(pgSmeta3P);
        frSmetaManual->LoadSmeta(guid);
        break;
    case tdObserve:
        FSmeta = smeta;
        frSmetaObserve->LoadRasc(0, nullptr);
        SetActivePage(pgObserve);
        break;
    case tdASUTP:
        FSmeta = smeta;
        frSmetaASUTP->LoadRasc(-1, -1);
        SetActivePage(pgAsutp);
        break;
    default:
        break;
    }
}

// The project's own GUID, and also one it does not know, leads to the project node on the
// structure page. For an estimate the page stays, and if an editor of form 2P or 3P is open, the
// open command switches it to the new choice.
void TfmProject::SelectDocument(const QString &guid)
{
    if (guid.isEmpty() || !FProj)
        return;
    const bool top = guid == FProj->Guid || FProj->GetIndexByGuid(guid) < 0;
    if (top)
        SetActivePage(pgStructure);
    // Otherwise nodes selected earlier would stay selected beside the new one.
    frProjectBase->Tree()->clearSelection();
    frProjectBase->SetFocusedDocument(top ? FProj->Guid : guid);
    if (FActivePage == pgSmeta2P || FActivePage == pgSmeta3P)
        RunFrameAction(frProjectBase->objectName(), QStringLiteral("actOpenDoc"));
}

void TfmProject::SetActivePage(int page)
{
    // Relies on the page numbers running without a gap from pgStructure to pgAsutp.
    if (page < pgStructure || page > pgAsutp)
        return;
    // Set before the caption is built at the end, as ProjectCaption depends on the active page.
    FActivePage = page;
    if (page == pgStructure) {
        // The right-hand panels follow the focused node again.
        if (ISmeta *doc = frProjectBase->getCurDoc())
            frProjectBase->SetFocusedDocument(doc->get_CodeSelf());
        frProjectBase->Tabs()->setCurrentIndex(TfrProjectBase::tabCommon);
    }
    FPages->setCurrentWidget(PageWidget(page));
    setWindowTitle(ProjectCaption());
}

QString TfmProject::ProjectCaption() const
{
    if (!FProj)
        return Tr(QStringLiteral("Структура проекта"));
    QString caption = QString::number(FProj->NumInBase) + QStringLiteral(" - ") + ShortCaption(FProj->Name);
    if (FActivePage != pgStructure && FSmeta)
        caption += QStringLiteral(" \\ ") + ShortCaption(FSmeta->NameStrojka);
    return caption;
}

void TfmProject::SetWindowCaption(const QString &caption)
{
    // The frame names the project after loading it or after its
    // properties changed; the window keeps its own form of the caption.
    (void)caption;
    setWindowTitle(ProjectCaption());
    if (QAction *entry = MenuEntry())
        entry->setText(WindowMenuCaption(windowTitle()));
}

// Saves the project with its progress shown. Without a connection it throws, and errors of the
// save itself also reach the caller, after the status line has been cleared.
void TfmProject::SaveProj1()
{
    if (!FProj)
        return;
    if (!dmData)
        throw EProjectSave(Tr(QStringLiteral("Нет соединения с базой проектов.")));
    // Not cut by the program's end, which the save's progress may bring.
    const TShutdownKeepingWrite keeping;
    // Locals are destroyed in reverse order: the status and progress go first, then the frame's
    // job ends, and the guard against the program's end is lifted last.
    const TfrProjectBase::TJob job(*frProjectBase);
    // The status and the progress go whatever the outcome.
    struct TClear {
        ~TClear()
        {
            ClearProgress();
            Status(QString());
        }
    } clear;
    Status(Tr(QStringLiteral("Сохранение проекта")));
    TStreamProgress progress;
    // Without a progress line in the main window the function object stays empty. Otherwise only
    // the text, the count and the position are passed on.
    if (EditorSeam().Progress)
        progress = [](const QString &text, int, int count, QString &, int position) {
            EditorSeam().Progress(text, count, position);
        };
    FProj->SaveToBase(dmData->DBProj, progress);
}

// Stores the project as a copy under the same guards as SaveProj1, but without progress for single
// steps.
void TfmProject::SaveProjCopy()
{
    if (!FProj)
        return;
    if (!dmData)
        throw EProjectSave(Tr(QStringLiteral("Нет соединения с базой проектов.")));
    // Not cut by the program's end, which the save's progress may bring.
    const TShutdownKeepingWrite keeping;
    const TfrProjectBase::TJob job(*frProjectBase);
    struct TClear {
        ~TClear()
        {
            ClearProgress();
            Status(QString());
        }
    } clear;
    Status(Tr(QStringLiteral("Сохранение проекта")));
    FProj->SaveToBaseAsCopy(dmData->DBProj);
}

// Changes may be known to the frame or to the project, so either is enough.
bool TfmProject::Modified() const
{
    return frProjectBase->Modified() || (FProj && FProj->IsModify());
}

// Without changes the frame is not asked at all, and the answer is false.
bool TfmProject::KeepSnapshotForRecovery() { return Modified() && frProjectBase->KeepSnapshotForRecovery(); }

int TfmProject::AskToSave()
{
    const QString name = FProj ? FProj->Name : QString();
    const int answer = QVMessageBox(Tr(QStringLiteral("Проект")) + QStringLiteral(" \n") + name + QLatin1Char('\n') +
                                        Tr(QStringLiteral("Был изменен. Сохранить изменения?")),
                                    ProgramName, MB_YESNOCANCEL | MB_ICONQUESTION | MB_KEEPYES);
    // A failed save is returned as a cancel, so the caller stops what it was about to do and the
    // changes stay in the window. A No goes back as it is.
    if (answer == IDYES && !frProjectBase->SaveProject())
        return IDCANCEL;
    return answer;
}

// Finds the frame and action that answer this operation on the active page; an operation with no
// entry for the page does nothing.
void TfmProject::RunCommand(const char *operation)
{
    if (const TProjectCommandTarget *t = ProjectCommandTarget(operation, FActivePage))
        RunFrameAction(QString::fromLatin1(t->Frame), QString::fromLatin1(t->Action));
}

// Triggers a frame's action by name. A missing or disabled action is passed over in silence, so
// callers need not test its state first.
void TfmProject::RunFrameAction(const QString &frame, const QString &action)
{
    QAction *a = nullptr;
    // The structure frame is asked through its own Action; the other frames are found by object
    // name below the page stack.
    if (frame == frProjectBase->objectName())
        a = frProjectBase->Action(action);
    else if (QWidget *w = FPages->findChild<QWidget *>(frame))
        a = w->findChild<QAction *>(action);
    if (a && a->isEnabled())
        a->trigger();
}

// Must run before the project's estimates are replaced, since FSmeta and the editors point into
// them.
void TfmProject::ReleaseDocuments()
{
    // Cleared first, so a frame that asks the window for its estimate while being emptied gets
    // null and not the old one.
    FSmeta = nullptr;
    frSmetaBase->SetDocument(nullptr, nullptr);
    frSmetaBase->LoadSmeta(nullptr);
    frSmetaManual->LoadSmeta(QString(), nullptr);
    frSmetaObserve->LoadRasc(0, nullptr);
    frSmetaASUTP->LoadRasc(-1, -1);
}

// The false at the end of LoadProject reads the stored project, so unsaved changes are lost;
// RefreshProjFromClass passes true and keeps the objects in memory.
void TfmProject::ReloadProject()
{
    ReleaseDocuments();
    if (FProj)
        frProjectBase->LoadProject(FProj->Guid, 1, QString(), false);
}

void TfmProject::CloseProjectWindow()
{
    // Makes closeEvent skip its question, and tells SetProjGuid, still waiting for the load, to
    // stop.
    FClosing = true;
    // The frame asks while loading; the window goes once that is over.
    QTimer::singleShot(0, this, [this] { close(); });
}

bool TfmProject::CloseQuery()
{
    if (!SaveBeforeClose())
        return false;
    // The user's coefficient library is kept beside the backups; the window
    // closes whatever becomes of it.
    const QString reserve = CurUser().FolderRezerv;
    // Failing to create the folder only skips this copy; it does not hold up the closing.
    if (!reserve.isEmpty() && QDir().mkpath(reserve))
        SaveKoeffUserToFile(QDir(reserve).filePath(QStringLiteral("KoeffUsers.tmpl")));
    ParamDef().SetCurSmeta(-1);
    return true;
}

// True means the window may go. Cancel and a failed save both keep it open, while No lets it close
// and drops the changes.
bool TfmProject::SaveBeforeClose()
{
    if (!Modified())
        return true;
    // While the system is being suspended nobody may be there to answer, so changes are saved
    // without a question.
    if (EditorSeam().IsSuspending && EditorSeam().IsSuspending())
        return frProjectBase->SaveProject();
    const QString name = FProj ? FProj->Name : QString();
    const int answer = QVMessageBox(Tr(QStringLiteral("Сохранить изменения в проекте")) + QStringLiteral(" \"") +
                                        ShortCaption(name) + QStringLiteral("\"?"),
                                    ProgramName, MB_YESNOCANCEL | MB_ICONQUESTION | MB_KEEPYES);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        return frProjectBase->SaveProject();
    return true;
}

void TfmProject::closeEvent(QCloseEvent *event)
{
    // A project that could not be loaded closes without a question.
    if (!FClosing && !CloseQuery()) {
        event->ignore();
        return;
    }
    // Repeated here because a window closing after a failed load never passes through CloseQuery.
    ParamDef().SetCurSmeta(-1);
    TMDIChild::closeEvent(event);
}

// Collects, for the main window's commands, whether the frames' actions are on, why some are off
// and which ones lack a window.
TProjectFrameActions TfmProject::FrameActions() const
{
    // An action the frame does not have counts as off.
    auto enabled = [this](const char *name) {
        const QAction *a = frProjectBase->Action(QString::fromLatin1(name));
        return a && a->isEnabled();
    };
    TProjectFrameActions f;
    // A mirrored command that is off says why as its frame's action does.
    const auto offWhy = [&f](const char *mainAction, const QAction *a) {
        if (a && !a->isEnabled())
            f.OffWhy.insert(QString::fromLatin1(mainAction), a->toolTip());
    };
    f.KoefSel = enabled("actKoefSel");
    offWhy("actDocKoefSel", frProjectBase->Action(QStringLiteral("actKoefSel")));
    // On an estimate by price collections the command opens the kinds of
    // works of the focused line, so it is on as that line's command is.
    const QAction *vidRabot = FActivePage == pgSmeta2P
                                  ? frSmetaBase->findChild<QAction *>(QStringLiteral("actVidRabot"))
                                  : frProjectBase->Action(QStringLiteral("actVidRabot"));
    f.VidRabot = vidRabot && vidRabot->isEnabled();
    offWhy("actVidRabot", vidRabot);
    f.SmetaDel = enabled("actSmetaDel");
    f.SmetaCancDel = enabled("actSmetaCancDel");
    f.DogovorCena = enabled("actDogovorCena");
    f.ProjectModify = enabled("actProjectModify");
    f.Raschet = enabled("actRaschet");
    f.Act = enabled("actAct");
    f.PasteVidRabot = enabled("actPasteVidRabot");
    f.PrintOpt = enabled("actPrintOpt");
    // Computed here rather than read off the frame's action: that one is
    // updated by an idle handler of its own, which may run after this one.
    f.IspolUpdateVisible = IspolUpdateVisible(FProj.get(), frProjectBase->getCurDoc());
    // Ties these commands to the page as well: the frame's action may be on while another page is
    // shown.
    auto enabled2P = [this](const char *name) {
        const QAction *a = frSmetaBase->Action(QString::fromLatin1(name));
        return FActivePage == pgSmeta2P && a && a->isEnabled();
    };
    f.RefreshFromDB = enabled2P("actRefreshFromDB");
    f.RefreshFromDBRasc = enabled2P("actrefreshFromDBRasc");
    f.RefreshFromDBProc = enabled2P("actRefreshFromDBProc");
    f.FindRascInDB = enabled2P("actFindRascInDB");
    const QAction *observeKoef = frSmetaObserve->Action(QStringLiteral("actKoeff"));
    // This command and the two of the manual frame below are not tied to the page here; only the
    // state of their actions counts.
    f.ObserveKoeff = observeKoef && observeKoef->isEnabled();
    const auto frameAction = [](QWidget *frame, const char *name) {
        const QAction *a = frame->findChild<QAction *>(QString::fromLatin1(name));
        return a && a->isEnabled();
    };
    f.ManualRascAdd = frameAction(frSmetaManual, "actRascAdd");
    f.ManualIspolAdd = frameAction(frSmetaManual, "actIspolChangeDB");
    // Goes through the commands that open a window and enters those for which a reason is given;
    // an empty reason means there is nothing to report.
    for (const TWindowCommand &c : WindowCommands) {
        const QString why = MissingWindowReason(QString::fromLatin1(c.FrameAction));
        if (!why.isEmpty())
            f.Missing.insert(QString::fromLatin1(c.MainAction), why);
    }
    return f;
}

// -1 stands for no project, here and in the two getters below.
int TfmProject::ProjectTypeSmeta() const { return FProj ? FProj->get_TypeSmeta() : -1; }

int TfmProject::ProjectLangPrn() const { return FProj ? FProj->LangPrn : -1; }

int TfmProject::DogCenaMode() const { return FProj ? FProj->GetTypeDC() : -1; }

// Uses the full names and does not look at the page, unlike ProjectCaption, so the estimate is
// named on the structure page too while FSmeta is set.
QString TfmProject::TargetCaption() const
{
    if (!FProj)
        return QString();
    return FSmeta ? FProj->Name + QStringLiteral(" - ") + FSmeta->NameStrojka : FProj->Name;
}

void TfmProject::OpenCurrentDocument() { frProjectBase->OpenDoc(); }

void TfmProject::IspolUpdate() { RunFrameAction(frProjectBase->objectName(), QStringLiteral("actIspolUpdate")); }

void TfmProject::PrintDoc() { PrintDocOn(frProjectBase->getCurDoc(), *this); }

// Works on the structure page only, where no estimate editor is in view.
void TfmProject::Refresh()
{
    if (FActivePage != pgStructure || !FProj)
        return;
    if (QVMessageBox(Tr(QStringLiteral("Вы действительно хотите обновить данные из базы?")), ProgramName,
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Changes not saved are dropped: the user asked for the stored state.
    ReloadProject();
}

void TfmProject::WindowStateSave()
{
    // Inside the main window the parent is the frame that is moved and sized, so its geometry is
    // stored; a window without a parent stores its own.
    QWidget *frame = parentWidget() ? parentWidget() : this;
    TParamsDef &p = ParamDef();
    p.SetProjectMaximaize(frame->isMaximized());
    p.SetProjectPos({frame->x(), frame->y(), frame->width(), frame->height()});
    p.SetProjectSmtBottom(frSmetaBase->PagesContainer()->height());
    p.SetProjectProjBottom(frProjectBase->Tabs()->height());
}

// Frames out of view are passed over, with the exception of the manual one, which is retranslated
// in any case.
void TfmProject::RetranslateLang()
{
    setWindowTitle(ProjectCaption());
    if (QAction *entry = MenuEntry())
        entry->setText(WindowMenuCaption(windowTitle()));
    if (frProjectBase->isVisible())
        frProjectBase->RetranslateLang();
    if (FActivePage == pgAsutp)
        frSmetaASUTP->RetranslateLang();
    if (FActivePage == pgSmeta2P)
        frSmetaBase->RetranslateLang();
    if (frSmetaObserve->isVisible())
        frSmetaObserve->RetranslateLang();
    frSmetaManual->RetranslateLang();
}

// On the structure page the tree is built again from the objects in memory with the focus on the
// current estimate; on the 2P page the estimate is reloaded. Other pages are left alone.
void TfmProject::ReshowView()
{
    if (FActivePage == pgStructure) {
        frProjectBase->ChangeView();
        RefreshProjFromClass(FSmeta ? FSmeta->CodeSelf : QString(), false);
    } else if (FActivePage == pgSmeta2P) {
        RefreshSmetaFromClass(-1);
    }
}

void TfmProject::CreateNewSmeta2PProj()
{
    if (EditorSeam().CreateNewSmeta2PProj)
        EditorSeam().CreateNewSmeta2PProj();
}

// Shows the project again from the objects in memory, so unsaved changes survive, and focuses the
// given estimate. Does nothing away from the structure page.
void TfmProject::RefreshProjFromClass(const QString &smetaGuid, bool showDeleted)
{
    if (FActivePage != pgStructure || !FProj)
        return;
    frProjectBase->LoadProject(FProj->Guid, showDeleted ? 0 : 1, smetaGuid, true);
}

void TfmProject::RefreshSmetaFromClass(int conversionCode)
{
    if (!FProj || !FSmeta)
        return;
    // The other estimate editors show the estimate again once they are
    // built; the coefficients go down to the estimates now.
    if (FActivePage == pgSmeta2P) {
        // Both kinds of coefficients go down before the frame loads, so the lines it shows already
        // include them.
        FProj->KoeffToSmet(conversionCode);
        FProj->KoefProcToSmet(conversionCode);
        frSmetaBase->SetDocument(FProj.get(), FSmeta);
        frSmetaBase->LoadSmeta(frSmetaBase->FocusedLine());
    }
    if (FActivePage == pgObserve)
        frSmetaObserve->LoadRasc(0, nullptr);
    if (FActivePage == pgSmeta3P)
        frSmetaManual->LoadSmeta(FSmeta->CodeSelf, frSmetaManual->FocusedLine());
}

// Inserts the picked variable into the formula. An empty choice, another open type or a page
// changed in the meantime is ignored.
void TfmProject::VarNameHintClosed(int openType, const QString &curVar)
{
    if (curVar.isEmpty() || openType != 0 || FActivePage != pgSmeta2P)
        return;
    SmetaBaseInsertVarName(curVar);
}

// Put off until the current event is finished, so the frame is not reloaded beneath the code that
// reports the change. With the window as context, a pending call dies with it.
void TfmProject::PostStadiiChanged()
{
    QTimer::singleShot(0, this, [this] { frProjectBase->ReloadSmetaSmrSumByStadii(); });
}

void TfmProject::PostVidRabotChanged()
{
    QTimer::singleShot(0, this, [this] {
        // Tested when the call runs, not when it was posted, as the page may have changed in
        // between.
        if (FActivePage == pgSmeta2P)
            SmetaBaseRecalcRasc(true);
    });
}

void TfmProject::SmetaBaseInsertVarName(const QString &name)
{
    frSmetaBase->RascPages()->InsertVarNameInFormula(name);
}

// Needs an open estimate on the 2P page; true recalculates with kind 1, false with kind 0.
void TfmProject::SmetaBaseRecalcRasc(bool all)
{
    if (FSmeta && FActivePage == pgSmeta2P)
        frSmetaBase->RecalcRascKind(all ? 1 : 0);
}

void TfmProject::EvAppIdle()
{
    // Uses the same test as FrameActions, so the frame's entry and the main window's agree
    // whichever of them is updated first.
    if (QAction *a = frProjectBase->Action(QStringLiteral("actIspolUpdate")))
        a->setVisible(IspolUpdateVisible(FProj.get(), frProjectBase->getCurDoc()));
}

// ---------------------------------------------------------------------------
// Copy, cut and paste

void TfmProject::CopySMT(bool /*send*/)
{
    // Emptied before anything is copied, so with nothing selected, or on a page without copying, a
    // later paste cannot bring back older content.
    ClipBoardSP().Clear();
    switch (FActivePage) {
    case pgStructure: CopySmets(); break;
    case pgSmeta2P:
        if (ISmetaBaseView *view = SmetaBaseView())
            CopySmetaBaseLines(*view, ClipBoardSP());
        break;
    case pgObserve: frSmetaObserve->CopySMT(); break;
    case pgSmeta3P: frSmetaManual->CopySMT(); break;
    default: break;
    }
}

// Copies first, because deleting removes the lines the copy is taken from. The structure page has
// no branch below, so a cut there only copies.
void TfmProject::CutSMT()
{
    CopySMT(false);
    switch (FActivePage) {
    case pgSmeta2P: RunFrameAction(frSmetaBase->objectName(), QStringLiteral("actRascDelete")); break;
    case pgObserve: frSmetaObserve->CutSMT(); break;
    case pgSmeta3P: frSmetaManual->CutSMT(); break;
    default: break;
    }
}

void TfmProject::PasteSMT(bool send)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors are stacked, so each one set must be restored. The destructor does this on
    // every way out, an exception included.
    struct TRestoreCursor {
        ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    switch (FActivePage) {
    case pgStructure: PasteSmets(); break;
    case pgSmeta2P: PasteSmeta2P(send); break;
    case pgSmeta3P: frSmetaManual->PasteSMT(); break;
    case pgObserve: frSmetaObserve->PasteFromClipboard(send); break;
    default: break;
    }
}

void TfmProject::CopySmets()
{
    QTreeView *tree = frProjectBase->Tree();
    if (!FProj || !tree->currentIndex().isValid())
        return;
    // The estimates among the selected nodes (not the project), in the
    // project's order.
    std::vector<TSmetaDocument *> smets;
    // A row that yields no estimate, such as the project's own, is left out.
    for (const QModelIndex &row : tree->selectionModel()->selectedRows())
        if (TSmetaDocument *smeta = frProjectBase->TreeModel()->SmetaAt(row))
            smets.push_back(smeta);
    if (smets.empty())
        return;
    // The selection comes in the order the rows were picked: picking the first, third and second
    // estimate still copies first, second, third.
    std::sort(smets.begin(), smets.end(),
              [this](TSmetaDocument *a, TSmetaDocument *b) { return FProj->IndexOf(a) < FProj->IndexOf(b); });
    TMemoryStream stream;
    WriteSmetsClip(stream, smets);
    ClipBoardSP().SetAsHandle(cbSmetaBase, stream, nullptr, nullptr);
}

void TfmProject::PasteSmets()
{
    TMemoryStream *held = ClipBoardSP().GetAsHandle(cbSmetaBase);
    if (!held || !FProj)
        return;
    // Reading moves the stream's position, so a copy is read and the clipboard's stream stays
    // ready for the next paste.
    TMemoryStream payload(held->Bytes());
    std::vector<std::unique_ptr<TSmetaDocument>> smets;
    try {
        // The whole clip is read before any estimate is inserted, so a damaged one ends in a
        // message with nothing pasted.
        smets = ReadSmetsClip(payload, *FProj);
    } catch (const std::exception &e) {
        ShowPasteError("PasteSMT", e);
        return;
    }
    // The focused estimate is passed as the place to paste at. The result is the last one pasted,
    // or null when there was none.
    TSmetaDocument *last = PasteSmetsIntoProject(*FProj, std::move(smets), frProjectBase->getCurSmeta());
    if (!last)
        return;
    // The pasted estimates count in the project's totals at once, as a
    // new estimate does.
    frProjectBase->ProjectCalc(false);
    // Shows the tree from memory, since the pasted estimates are not stored yet, and focuses the
    // last of them.
    RefreshProjFromClass(last->CodeSelf, false);
}

void TfmProject::PasteSmeta2P(bool send)
{
    // The paste code calls back for a line's default coefficients, because the project's type and
    // the database are known here.
    if (ISmetaBaseView *view = SmetaBaseView())
        PasteSmetaBase(*view, ClipBoardSP(), send, [this](TRascenkaParent &line) { SetKoeffDef(line); });
}

// Without a project or a database connection the line simply keeps its coefficients, and the paste
// goes on. The global function of the same name is called with :: because this method hides it.
void TfmProject::SetKoeffDef(TRascenkaParent &line)
{
    if (!FProj || !dmData || !dmData->DB.Connected())
        return;
    std::unique_ptr<TIBSQL> query = dmData->IBSQL_dbNdiCreate();
    ::SetKoeffDef(line, FProj->get_TypeSmeta(), *query);
}

void TfmProject::CopyVidRabot()
{
    if (FActivePage != pgSmeta2P)
        return;
    // The base class is told only when something was really copied.
    if (ISmetaBaseView *view = SmetaBaseView(); view && CopyLineVidRabot(*view, ClipBoardSP()))
        TMDIChild::CopyVidRabot();
}

void TfmProject::PasteVidRabot()
{
    if (!ClipBoardSP().HasFormat(cbCollProc))
        return;
    if (FActivePage == pgStructure) {
        PasteVidRabotSmr();
    } else if (FActivePage == pgSmeta2P) {
        if (ISmetaBaseView *view = SmetaBaseView(); view && PasteLineVidRabot(*view, ClipBoardSP()))
            TMDIChild::PasteVidRabot();
    }
}

// Replaces the kinds of works of the focused tdSMR estimate. The questions come first, so backing
// out at any of them leaves the estimate as it was.
void TfmProject::PasteVidRabotSmr()
{
    TSmetaDocument *smeta = frProjectBase->getCurSmeta();
    if (!smeta || smeta->get_TypeSmeta() != tdSMR) {
        QVMessageBox(Tr(QStringLiteral("Операции по копированию и вставке видов проектных работ можно производить "
                                       "только со сметами от стоимости СМР")),
                     ProgramName, MB_OK | MB_ICONWARNING);
        return;
    }
    if (smeta->Proc->GetCount() > 0 &&
        QVMessageBox(Tr(QStringLiteral("В выбранной уже есть список видов проектных работ.")) + QLatin1Char('\n') +
                         Tr(QStringLiteral("При вставке новых видов работ, старый список будет потерян!")) +
                         QLatin1Char('\n') + Tr(QStringLiteral("Вы действительно хотите произвести вставку?")),
                     ProgramName, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // 3 means that no stage is chosen: it is the starting value, and if the dialog is confirmed
    // with it, the paste is refused.
    int stage = 3;
    if (!ChoiseStadProj(stage, ::Language))
        return;
    if (stage == 3) {
        QVMessageBox(Tr(QStringLiteral("Стадия проектирования должна быть выбрана!")), ProgramName,
                     MB_OK | MB_ICONERROR);
        return;
    }
    try {
        if (!LoadProcFromClipboard(ClipBoardSP(), *smeta->Proc))
            return;
    } catch (const std::exception &e) {
        ShowPasteError("PasteVidRabot", e);
        return;
    }
    // Stage and change marks are set only after the list was loaded, so a clipboard that gives
    // nothing does not mark the estimate as changed.
    smeta->SetStadSmeta(stage);
    smeta->StateDoc = 2;
    smeta->ParamModify = true;
    // Calculated before the focus is set, so the panels that follow the focus show the new sums.
    frProjectBase->ProjectCalc(true);
    frProjectBase->SetFocusedDocument(smeta->CodeSelf);
    TMDIChild::PasteVidRabot();
}
