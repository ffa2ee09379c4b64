/*
 * Runs the MDI frame: it builds the window, carries commands to the document windows, manages
 * those windows and brings tabs and actions in line with them. A menu action or the autosave timer
 * goes through MenuClick to the active child, and RunCommand catches what the work throws. Before
 * the event loop waits, EvAppIdle takes a snapshot with IdleInput, has ComputeIdleStates turn it
 * into states and applies the differences from FApplied. Open windows are not kept in a list of
 * their own: Children and ActiveChild ask the MDI area each time, so a closed window drops out by
 * itself.
 */
#include "UMainForm.h"
#include "UMainFormPrivate.h"

#include "HostInfo.h"
#include "IniFile.h"
#include "Registry.h"
#include "StrUtilsQV.h"
#include "Translation.h"
#include "UClassLogFile.h"
#include "UClassSmeta.h"
#include "UClassUserParams.h"
#include "UHiEcoDanger.h"
#include "UReportTemplates.h"
#include "UConstStr.h"
#include "ULogin.h"
#include "UMDICommands.h"
#include "ShutdownSignals.h"
#include "UShutdown.h"
#include "UParamsDef.h"
#include "UServiceClient.h"
#include "UShellLinks.h"
#include "UStartScreen.h"
#include "UdmData.h"
#include "UdmIni.h"
#include "Util.h"
#include "fmQVMessageBoxU.h"
#include "ufmConnect.h"
#include "ufmGetPassword.h"
#include "uUserList.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// What the idle processing sets of an action or a widget.
template <class P>
void ApplyState(P *part, const TUiState &s)
{
    // An unset field means "leave as it is", not "false"; testing the optional itself keeps the
    // two apart.
    if (s.Enabled)
        part->setEnabled(*s.Enabled);
    if (s.Visible)
        part->setVisible(*s.Visible);
    if (s.ToolTip)
        part->setToolTip(*s.ToolTip);
}

} // namespace

TMainForm *MainForm = nullptr;

// The dialogs and the registry store get their defaults before the parts are created, and the
// texts are set by Retranslate once actions, menus and bars exist. The global pointers are set
// first, so code called from here on already finds the frame.
TMainForm::TMainForm(TMainFormLinks links, std::unique_ptr<TSharedMem> instanceMark, QWidget *parent)
    : QMainWindow(parent), FLinks(std::move(links)), FCore(std::move(instanceMark)),
      FArguments(QCoreApplication::arguments())
{
    setObjectName(QStringLiteral("MainForm"));
    MainForm = this;
    MDIFrame = this;
    if (!FLinks.ListUsersProc)
        FLinks.ListUsersProc = [](QWidget *owner, const QString &address, TIBDatabase &db, bool relogin,
                                  TPravaOfCurrentUser &rights) {
            return ::ListUsersProc(owner, address, db, relogin, rights);
        };
    if (!FLinks.ConnectDialog)
        FLinks.ConnectDialog = [](QWidget *owner, QString &name, QString &address, int &port) {
            return ShowConnectDialog(owner, name, address, port);
        };
    FRegistry = std::make_unique<TRegistryStore>(TRegistryScope::Machine);
    // The service's first port moves with the same setting as the
    // service's own (a second installation on this machine, tests).
    bool portSet = false;
    // portSet stays false when the variable is missing or is not a number, and the default first
    // port then remains. The upper limit is there because a whole run of ProbePortCount ports is
    // tried from this one, and the run must stay within the 16-bit port range.
    const int servicePort = qEnvironmentVariableIntValue("BORVINA_SVC_PORT", &portSet);
    if (portSet && servicePort > 0 && servicePort + ProbePortCount <= 65535)
        FProbeFirst = servicePort;
    CreateActions();
    CreateCentral();
    CreateMenus();
    CreateToolBars();
    CreateStatusBar();
    // A command that is off because its window is not part of the program
    // says why in its tooltip.
    for (QMenu *menu : findChildren<QMenu *>())
        menu->setToolTipsVisible(true);
    Retranslate();
    resize(1100, 720);
    FCore.OpenLastProject = ParamExist(FArguments, QStringLiteral("-lo"));
    // aboutToBlock comes each time the event loop is about to wait, that is, when the pending
    // events are done. The direct call below sets the first states without waiting for that.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { EvAppIdle(); });
    EvAppIdle();
}

TMainForm::~TMainForm()
{
    // The timer is stopped before the windows go, so no autosave can reach a window that is being
    // deleted. MDIFrame is cleared only after the loop, as a child being destroyed may still need
    // its frame. subWindowList() returns a list of its own, which the deletions do not disturb.
    StopAutoSave();
    // The children go first: they take their menu entries with them.
    if (FMdi)
        for (QMdiSubWindow *w : FMdi->subWindowList())
            delete w;
    if (MDIFrame == this)
        MDIFrame = nullptr;
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::SetProbeRange(int firstPort, int count)
{
    // Replaces the range set by the constructor, including a first port taken from
    // BORVINA_SVC_PORT.
    FProbeFirst = firstPort;
    FProbeCount = count;
}

void TMainForm::SetRegistry(std::unique_ptr<TRegistryStore> registry) { FRegistry = std::move(registry); }

// ---------------------------------------------------------------------------
// Commands.

void TMainForm::RunCommand(const std::function<void()> &work)
{
    // Commands start from Qt event handlers, and an exception must not travel through Qt's event
    // loop, so it ends here. The text is read as UTF-8 and logged before the box opens, since the
    // box holds the program until it is answered. Exceptions not derived from std::exception pass
    // on.
    try {
        work();
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        if (LogFile)
            LogFile->Write(QStringLiteral("Exception: ") + text);
        QVMessageBox(text.isEmpty() ? T("Ошибка при выполнении команды.") : text, ProgramName, MB_ICONERROR);
    }
}

void TMainForm::MenuClick(QAction *sender)
{
    TMDIChild *child = ActiveChild();
    if (!child || !sender)
        return;
    // Only the low 16 bits of the action's data are the command tag: data of 0x10005 gives tag 5.
    const int tag = sender->data().toInt() & 0xFFFF;
    RunCommand([&] { DispatchMDICommand(*child, tag); });
}

// Saves the active window only, by the same path as the menu command, so with no window open it
// does nothing and a failure is logged and shown.
void TMainForm::AutoSaveProjects() { MenuClick(ActionOf("actSmetaSave")); }

void TMainForm::StartAutoSave()
{
    const TUserParams &user = CurUser();
    // A running timer is left alone, so a changed interval takes effect only after StopAutoSave.
    // The interval is in minutes: 5 gives 5 * 60 * 1000 = 300000 ms.
    if (FAutoSaveTimer == 0 && user.AutoSaveInterval > 0 && user.AutoSaveEnabled) {
        FAutoSaveMs = user.AutoSaveInterval * 60 * 1000;
        FAutoSaveTimer = startTimer(FAutoSaveMs);
        // startTimer returns 0 on failure; SendChildReshow recognises the failure by this 0.
        if (FAutoSaveTimer == 0)
            FAutoSaveMs = 0;
    }
}

void TMainForm::StopAutoSave()
{
    if (FAutoSaveTimer != 0)
        killTimer(FAutoSaveTimer);
    FAutoSaveTimer = 0;
    FAutoSaveMs = 0;
}

void TMainForm::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == FAutoSaveTimer && FAutoSaveTimer != 0) {
        AutoSaveProjects();
        return;
    }
    QMainWindow::timerEvent(event);
}

void TMainForm::ManagerProj()
{
    QAction *manager = ActionOf("actManagerProj");
    // "chosen" carries the outcome to ToggleStartScreen, which triggers the action and gets no
    // return value from it. It is reset first so that an earlier choice is not read as this one.
    manager->setProperty("chosen", 0);
    if (!FLinks.ManagerProgDLG)
        return;
    // The dialog works on a copy, so FstGuid keeps the last chosen project when the user cancels.
    // The folder code is passed directly and keeps whatever the dialog leaves in it.
    QString guid = FstGuid;
    if (FLinks.ManagerProgDLG(this, guid, FSearchFolderCode)) {
        manager->setProperty("chosen", 1);
        FstGuid = guid;
        OpenProject(guid);
    }
}

void TMainForm::OpenDB()
{
    // An open normative base window is reused and moved to the current book; a new one is made
    // only when there is none. The link may return no window, and then nothing is added.
    for (TMDIChild *c : Children())
        if (c->Kind() == TMDIChildKind::NormBase) {
            c->SetShowSbornikHide(true);
            c->LocateObosnov(ParamDef().CurSbornik(), true);
            FMdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(c->parentWidget()));
            return;
        }
    if (FLinks.CreateNormBaseWindow)
        if (TMDIChild *w = FLinks.CreateNormBaseWindow(ParamDef().CurSbornik()))
            AddChild(w);
}

void TMainForm::OpenNormBaseByObosnov(const QString &code, bool useCurrent)
{
    // With useCurrent the given code is ignored and the current book is the target.
    const QString target = useCurrent ? ParamDef().CurSbornik() : code;
    for (TMDIChild *c : Children())
        if (c->Kind() == TMDIChildKind::NormBase) {
            c->LocateObosnov(target, useCurrent);
            FMdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(c->parentWidget()));
            return;
        }
    if (FLinks.CreateNormBaseWindow)
        if (TMDIChild *w = FLinks.CreateNormBaseWindow(target))
            AddChild(w);
}

void TMainForm::SendRascInProj(QAction *entry)
{
    TMDIChild *active = ActiveChild();
    if (!active || !entry)
        return;
    // The entry names its window by the object's address as decimal text. The text is only
    // compared with the windows open now and never turned back into a pointer, so an entry whose
    // window has closed matches nothing.
    const QString target = entry->property("window").toString();
    // The copy is taken before the target is looked for and activated, while the source is still
    // the active window.
    active->CopySMT(true);
    for (TMDIChild *c : Children())
        if (c->Kind() == TMDIChildKind::Project && QString::number(reinterpret_cast<quintptr>(c)) == target) {
            c->PasteSMT(true);
            FMdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(c->parentWidget()));
            return;
        }
}

void TMainForm::PasteRascInProj(QAction *entry)
{
    if (!entry)
        return;
    const QString target = entry->property("window").toString();
    for (TMDIChild *c : Children())
        if (c->Kind() == TMDIChildKind::Project && QString::number(reinterpret_cast<quintptr>(c)) == target) {
            RunCommand([c] { c->HandleMessage(WM_PASTEFROMBUFFER); });
            FMdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(c->parentWidget()));
            return;
        }
}

bool TMainForm::NewSmetaFromBuffer()
{
    // The windows are noted beforehand because the active one afterwards may be an old one, when
    // the wizard made nothing. Only a project window missing from this list gets the paste;
    // otherwise the clipboard would land in an estimate already open.
    const QList<TMDIChild *> before = Children();
    CreateNewSmeta2PProj();
    TMDIChild *opened = ActiveChild();
    if (!opened || opened->Kind() != TMDIChildKind::Project || before.contains(opened))
        return false;
    // Called without RunCommand, so an exception of the paste reaches the caller instead of being
    // shown here.
    opened->HandleMessage(WM_PASTEFROMBUFFER);
    return true;
}

void TMainForm::tc_mainChange(int index)
{
    // The tabs act on the first project window in the MDI area's list, which need not be the
    // active one.
    TMDIChild *project = nullptr;
    for (TMDIChild *c : Children())
        if (c->Kind() == TMDIChildKind::Project) {
            project = c;
            break;
        }
    switch (index) {
    case 0:
        if (project) {
            if (project->ActivePage() != pgStructure)
                project->SetActivePage(pgStructure);
            FMdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(project->parentWidget()));
        }
        break;
    case 1:
        if (project) {
            // Any page other than the structure already counts as a document and stays as it is;
            // only from the structure is the current document opened.
            if (project->ActivePage() == pgStructure)
                project->OpenCurrentDocument();
            FMdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(project->parentWidget()));
        }
        break;
    case 2:
        OpenDB();
        break;
    case 3:
        ManagerProj();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Document windows.

void TMainForm::AddChild(TMDIChild *child)
{
    // The sub-window becomes the child's parent, which is why the other methods activate a child
    // through parentWidget(). With WA_DeleteOnClose, closing the sub-window deletes the child too.
    // Attached() comes last, when the child is in its sub-window and shown.
    QMdiSubWindow *w = FMdi->addSubWindow(child);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->showMaximized();
    child->Attached();
}

QList<TMDIChild *> TMainForm::Children() const
{
    QList<TMDIChild *> list;
    if (!FMdi)
        return list;
    for (QMdiSubWindow *w : FMdi->subWindowList())
        if (auto *c = dynamic_cast<TMDIChild *>(w->widget()))
            list << c;
    return list;
}

TMDIChild *TMainForm::ActiveChild() const
{
    // currentSubWindow() still gives the window when the program is not the active application,
    // where activeSubWindow() would give none; commands and idle states therefore keep their
    // target.
    QMdiSubWindow *w = FMdi ? FMdi->currentSubWindow() : nullptr;
    return w ? dynamic_cast<TMDIChild *>(w->widget()) : nullptr;
}

bool TMainForm::WindowExistByKind(TMDIChildKind kind) const
{
    for (TMDIChild *c : Children())
        if (c->Kind() == kind)
            return true;
    return false;
}

TIdleInput TMainForm::IdleInput() const
{
    TIdleInput in;
    const QList<TMDIChild *> children = Children();
    in.ChildCount = static_cast<int>(children.size());
    for (TMDIChild *c : children) {
        if (c->Kind() == TMDIChildKind::Project) {
            in.ProjectWindowExists = true;
            // One project window on either page is enough, active or not, because rates can be
            // sent to a window in the background.
            if (c->ActivePage() == pgSmeta2P || c->ActivePage() == pgObserve)
                in.RatesTargetExists = true;
        }
        if (c->Kind() == TMDIChildKind::NormBase)
            in.NormBaseWindowExists = true;
    }
    if (TMDIChild *a = ActiveChild()) {
        in.HasActive = true;
        in.ActiveKind = a->Kind();
        in.ActivePage = a->ActivePage();
        in.Frame = a->FrameActions();
        in.ActiveTypeSmeta = a->ProjectTypeSmeta();
        in.ActiveLangPrn = a->ProjectLangPrn();
        in.NormBaseFavorite = a->FavoriteLine();
    }
    in.Favorites = CurUser().FavoriteSbornki;
    // Hidden entries are left out, so the snapshot holds the favourites menu as the user sees it.
    for (const QAction *e : FFavoriteEntries)
        if (e->isVisible())
            in.FavoriteMenu.insert(e->objectName(), {e->property("code").toString(), e->property("hint").toString()});
    return in;
}

void TMainForm::ApplyStates(const TIdleStates &states)
{
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        const QString &name = it.key();
        const TUiState &s = it.value();
        // A tab's state is named "tab" and one digit, the digit being its index: "tab2" is the tab
        // at index 2. Tabs are not objects that findChild could find.
        if (name.startsWith(QStringLiteral("tab")) && name.size() == 4) {
            const int i = name.at(3).digitValue();
            // Hiding or disabling the current tab moves the bar to another
            // one; that is not the user choosing its command.
            const bool suppressed = FSuppressTabChange;
            FSuppressTabChange = true;
            if (s.Visible)
                tc_main->setTabVisible(i, *s.Visible);
            if (s.Enabled)
                tc_main->setTabEnabled(i, *s.Enabled);
            // The former value is put back rather than false, so suppression begun by a caller
            // lasts beyond this step.
            FSuppressTabChange = suppressed;
            continue;
        }
        // Menus are tried before widgets because a QMenu is a QWidget as well, and setVisible on
        // it would pop it up. Its menuAction is what shows, hides or disables its entry in the
        // parent menu.
        if (QAction *a = findChild<QAction *>(name))
            ApplyState(a, s);
        else if (auto *m = findChild<QMenu *>(name))
            ApplyState(m->menuAction(), s);
        else if (auto *w = findChild<QWidget *>(name))
            ApplyState(w, s);
    }
}

void TMainForm::EvAppIdle()
{
    // Applying states can itself lead to another idle pass; FInIdle stops that from nesting.
    if (FInIdle || FClosing)
        return;
    FInIdle = true;
    const TIdleInput in = IdleInput();
    TIdleStates states = ComputeIdleStates(in);
    // Only what changed is applied, so the idle pass makes no new events.
    TIdleStates changed;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        // The comparison is with what was last applied, not with the widget itself, so a state set
        // directly elsewhere goes unnoticed here.
        const auto old = FApplied.constFind(it.key());
        if (old == FApplied.cend() || old->Enabled != it->Enabled || old->Visible != it->Visible
            || old->ToolTip != it->ToolTip)
            changed.insert(it.key(), it.value());
    }
    if (!changed.isEmpty()) {
        ApplyStates(changed);
        for (auto it = changed.cbegin(); it != changed.cend(); ++it)
            FApplied[it.key()] = it.value();
    }
    const int tab = TabForActiveChild(in);
    if (tc_main->currentIndex() != tab || (tab < 0 && tc_main->currentIndex() >= 0)) {
        // This change follows the active window, so it is marked as not being the user's;
        // otherwise selecting a tab could run its command, such as opening the project manager.
        FSuppressTabChange = true;
        tc_main->setCurrentIndex(tab);
        FSuppressTabChange = false;
    }
    UpdateLanguageIndicators();
    FInIdle = false;
}

void TMainForm::ChildCreated(TMDIChild *) { ToggleStartScreen(0); }

void TMainForm::ChildClosing(TMDIChild *)
{
    // Put off to a later pass of the event loop, so that the windows are not counted in the middle
    // of the child's own closing.
    QTimer::singleShot(0, this, [this] { ToggleStartScreen(1); });
}

QAction *TMainForm::InsertWindowEntry(TMDIChild *child, const QString &caption)
{
    auto *entry = new QAction(caption, mmWindows);
    entry->setCheckable(true);
    entry->setActionGroup(nullptr);
    // A guarded pointer turns null when the child is destroyed, so an entry that outlives its
    // window does nothing.
    QPointer<TMDIChild> target(child);
    connect(entry, &QAction::triggered, this, [this, target] {
        if (target)
            if (auto *w = qobject_cast<QMdiSubWindow *>(target->parentWidget())) {
                FMdi->setActiveSubWindow(w);
                w->show();
            }
    });
    // With just the three fixed entries there is no actions[3], and the null position appends;
    // with four or more the new entry goes in front of the fourth.
    const QList<QAction *> actions = mmWindows->actions();
    // After "Каскад", "Восстановить" and the separator: the newest first.
    mmWindows->insertAction(actions.size() > 3 ? actions[3] : nullptr, entry);
    return entry;
}

void TMainForm::RemoveWindowEntry(QAction *entry)
{
    if (mmWindows)
        mmWindows->removeAction(entry);
    delete entry;
}

void TMainForm::SetVidRabotIndicator(bool inClipboard)
{
    img_CB_VidRabot->setText(inClipboard ? T("Виды работ") : QString());
}

void TMainForm::SendChildReshow(int wParam)
{
    StartAutoSave();
    // These are the conditions under which StartAutoSave starts a timer, so having none now means
    // that starting failed. Setting the interval to 0 keeps later calls from trying again and
    // repeating the message.
    if (FAutoSaveTimer == 0 && CurUser().AutoSaveEnabled && CurUser().AutoSaveInterval > 0) {
        QVMessageBox(T("Не удалось запустить автосохранение проектов."), ProgramName, MB_ICONERROR);
        CurUser().AutoSaveInterval = 0;
    }
    if (wParam == 0 && Children().isEmpty())
        ShowStartScreen();
    LoadFavoritesSborniki(CurUser().FavoriteSbornki);
    for (TMDIChild *c : Children())
        c->ReshowView();
}

void TMainForm::ToggleStartScreen(int wParam)
{
    const qsizetype count = Children().size();
    // The start screen goes when wParam is 0 or more than one window is open; the code below is
    // reached only with a nonzero wParam and at most one window.
    if (wParam == 0 || count > 1) {
        HideStartScreen();
        FMdi->show();
        return;
    }
    if (count > 1)
        return;
    if (CurUser().OpenManagerProjAfterOpen && FLinks.ManagerProgDLG) {
        QAction *manager = ActionOf("actManagerProj");
        // trigger() returns after the handler has run, so "chosen" already holds the outcome of
        // the dialog. Without a chosen project the start screen appears after all.
        manager->trigger();
        if (manager->property("chosen").toInt() != 1)
            ShowStartScreen();
    } else {
        ShowStartScreen();
    }
}
