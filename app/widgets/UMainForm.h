#pragma once
// The main window of the program: an MDI frame whose document windows are
// the normative base windows and the project windows (TMDIChild). It finds
// the service and logs the user in at its first activation (InitWindow),
// owns the menus, tool bars and actions, hands every tagged command to the
// active document window (MenuClick), keeps its tabs, tool bars and actions
// in step with the active window while the program idles, saves the active
// project on a timer, and shows the start screen while no document window
// is open.
//
// The windows and dialogs of the later parts of the program (the
// normative base window, the project window, the project manager, the
// settings, update packages ...) are reached through TMainFormLinks, which
// the program's start-up binds; a command whose link is not bound is
// disabled.

#include "UMDIChild.h"
#include "UMainFormCore.h"
#include "UMainFormIdle.h"
#include "UStartup.h"
#include "UXMLNews.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <span>

class QAction;
class QCheckBox;
class QLabel;
class QMdiArea;
class QTimer;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabBar;
class QTextBrowser;
class QToolBar;
class QToolButton;
class TIBDatabase;
class TRegistryStore;
class QUrl;

struct TMainFormLinks {
    // The project window of a project, selecting the estimate when given;
    // none when the project cannot be opened.
    std::function<TMDIChild *(const QString &projectGuid, const QString &smetaGuid)> CreateProjectWindow;
    // A new normative base window at a basis code.
    std::function<TMDIChild *(const QString &code)> CreateNormBaseWindow;
    // The project manager: true when the user chose a project (its GUID
    // then in projectGuid); the folder code is kept between calls.
    std::function<bool(QWidget *owner, QString &projectGuid, int &folderCode)> ManagerProgDLG;
    // Writes the project as a project archive (plain backup) to the file.
    std::function<void(const QString &projectGuid, const QString &fileName)> SaveProjectToArhive;
    // Offers to restore the projects whose changes a shut-down kept in
    // recovery files (as new projects, found in the project manager).
    std::function<void(QWidget *owner)> OfferRecoveredProjects;
    // The estimate creation wizard in a mode: true when it created an
    // estimate, whose project and estimate GUIDs are then set.
    std::function<bool(int mode, QString &projectGuid, QString &smetaGuid)> ShowWizardSmetaCreate;
    // Windows and dialogs of the menus, each with the language it shows.
    std::function<void(QWidget *owner, int lang)> ShowKoefWindow;
    std::function<void(QWidget *owner, int lang)> ShowSettings;
    std::function<void(QWidget *owner, int lang)> ShowIspolBase;
    std::function<void(QWidget *owner)> ShowCompanies;
    // The analogue objects, to keep their list (an entry kept out of sight).
    std::function<void(QWidget *owner)> ShowObjectAnalog;
    std::function<void(QWidget *owner, int lang)> EditFavorites;
    std::function<void(QWidget *owner, bool force)> ShowWhatsNew;
    std::function<void(QWidget *owner)> ShowAbout;
    // The archive dialog: mode 0 archives books of the normative base into
    // a file, mode 1 restores archive files.
    std::function<void(QWidget *owner, int mode)> ShowBaseArchive;
    // Update packages: whether some package of the folder is not installed
    // yet; the installation (true when the program must end afterwards);
    // the list of installed packages.
    std::function<bool(const QString &folder)> HasPendingUpdates;
    std::function<bool(QWidget *owner, const QString &folder)> InstallUpdates;
    std::function<void(QWidget *owner, const QString &folder)> ShowInstalledUpdates;
    // "Создание обновления": the package builder (developer mode).
    std::function<void(QWidget *owner)> ShowUpdateMake;
    // "Индексация базы данных": the rebuild of the rates' search names.
    std::function<void(QWidget *owner)> ShowDBIndex;
    // The e-document service: a file the user picks sent for signing (with
    // the interface language), and the documents window "Просмотр
    // документов".
    std::function<void(QWidget *owner, int lang)> SendDocForSign;
    std::function<void(QWidget *owner)> ShowVchasnoDocs;
    // "Исправить ЭС1": the repair of the rates of book 0ЭС1.
    std::function<void()> CorrectES1;
    // What the end of every login puts right beside the high-danger kinds:
    // the style sheet of the technical parts and the built-in executors'
    // titles. Errors pass to the login flow.
    std::function<void()> LoginUserLists;
    // The login over the users database (ListUsersProc); the login dialog
    // of the shell when not bound.
    std::function<bool(QWidget *owner, const QString &address, TIBDatabase &db, bool relogin,
                       TPravaOfCurrentUser &rights)>
        ListUsersProc;
    // The connect dialog; the shell's TfmConnect when not bound.
    std::function<bool(QWidget *owner, QString &hostName, QString &address, int &port)> ConnectDialog;
};

// The actions of the main window: object name, command tag (0 none),
// caption and shortcut.
struct TMainAction {
    const char *Name;
    int Tag;
    const char *Caption;
    const char *Shortcut;
};

class TMainForm : public QMainWindow, public IMDIFrame {
public:
    // FormCreate: the instance mark taken by the program entry (or now).
    explicit TMainForm(TMainFormLinks links = {}, std::unique_ptr<TSharedMem> instanceMark = nullptr,
                       QWidget *parent = nullptr);
    ~TMainForm() override;

    TMainFormCore &Core() { return FCore; }
    const TMainFormLinks &Links() const { return FLinks; }
    // The command line (QCoreApplication's arguments unless set).
    void SetArguments(const QStringList &arguments) { FArguments = arguments; }
    const QStringList &Arguments() const { return FArguments; }
    // Where the service is looked for by the port probe (tests).
    void SetProbeRange(int firstPort, int count);
    // The machine registry store the service publishes its address in
    // (tests give a file of their own).
    void SetRegistry(std::unique_ptr<TRegistryStore> registry);
    // Whether the start-up runs at the first showing (tests run it
    // themselves).
    void SetRunInitOnShow(bool run) { FRunInitOnShow = run; }

    // --- Start-up and login.
    virtual void InitWindow(bool bChangeSesion);
    virtual void InitWindowLocal(bool) {}
    bool AccessUser(bool bChangeSesion, TPravaOfCurrentUser &rights, QString &ErrorStr);
    bool LoginUser();
    void PostLoginUser();
    bool CheckUpgrade();
    // Opens (or focuses) the project window and leaves the backup copy.
    void OpenProject(const QString &projectGuid, const QString &smetaGuid = QString());
    // A new form-2-П estimate in a project of its own, made by the creation
    // wizard without questions, opens in its window.
    void CreateNewSmeta2PProj();
    // The system asks the program to end (SIGTERM, SIGINT, SIGHUP): the
    // program's shut-down begins (every question gets the answer that keeps
    // the work without being shown, every dialog is closed as by Cancel),
    // changed projects are saved without a question (into a copy when
    // somebody else saved the project meanwhile, into a recovery file when
    // the database cannot take them), and the main window closes through
    // its own shut-down (the logoff at the service, the marks released);
    // after 4 s, or once a save under way is over, the program ends all the
    // same.
    void ShutdownBySignal(int signo);
    // The first thing the signal does, on whatever pass of events takes it:
    // every window's changed work that no job works on goes to its recovery
    // file (TMDIChild::KeepSnapshotForRecovery), so that whatever holds the
    // program up past its deadline, the next start offers it.
    void KeepChangedWorkForRecovery();
    // The change of user (actLogOff).
    void actLogOffExecute();

    // --- Commands.
    // The handler of every tagged action: the tag's operation of the
    // active child. An exception that ends it is logged and shown.
    void MenuClick(QAction *sender);
    // The autosave timer's work: MenuClick with actSmetaSave.
    void AutoSaveProjects();
    // Starts the autosave timer when the user's options ask for it and
    // none runs; its interval in ms, 0 when it does not run.
    void StartAutoSave();
    void StopAutoSave();
    int AutoSaveIntervalMs() const { return FAutoSaveMs; }
    // Runs a piece of work of a command: an exception is logged and shown.
    void RunCommand(const std::function<void()> &work);

    // --- Document windows.
    // Puts a window into the MDI area, maximised and shown.
    void AddChild(TMDIChild *child);
    QMdiArea *MDIClient() const { return FMdi; }
    QList<TMDIChild *> Children() const;
    TMDIChild *ActiveChild() const;
    bool WindowExistByKind(TMDIChildKind kind) const;
    // Idle processing: tabs, tool bars and actions after the active child.
    void EvAppIdle();
    TIdleInput IdleInput() const;
    // Messages 1224 and 1228.
    void SendChildReshow(int wParam);
    void ToggleStartScreen(int wParam);
    // The entries of "Добавить в смету": rates go from the active window
    // to the project window of the entry.
    void SendRascInProj(QAction *entry);
    // The clipboard page of the normative base window: pastes into the
    // project window an entry names (message 1229) and brings it to the
    // front.
    void PasteRascInProj(QAction *entry);
    // A new project with a form-2-П estimate (the silent wizard) and the
    // clipboard pasted into its window; false when no new project window
    // came up.
    bool NewSmetaFromBuffer();

    // --- Start screen, menus, languages, status.
    void ShowStartScreen();
    void HideStartScreen();
    bool StartScreenShowing() const;
    void LoadStartTabs();
    void LoadListLastUsedProjectsHtml();
    // The outcome of the news check (message 3034): with `opened`, reads
    // the news, shows the notice of a newer version and adds the news to
    // the start screen.
    void OnExistRssNews(bool opened);
    const TNewsShown &News() const { return FNews; }
    void LoadFavoritesSborniki(const QStringList &favorites);
    void LoadHelpFolder();
    void LoadUsersProjects();
    void LoadProjectsForCopy(QMenu *menu, bool withPrefix);
    void OpenNormBaseByObosnov(const QString &code, bool useCurrent) override;
    void SetLangInterface(const QString &code);
    void SetLangNormBase(int n) override;
    void SetStatusString(const QString &text);
    void SetProgressRz(int maximum);
    void MakeProgressStepRZ();
    void func_progress(const QString &text, int count, int position);

    QAction *Action(const QString &name) const override;

    // IMDIFrame.
    void ChildCreated(TMDIChild *child) override;
    void ChildClosing(TMDIChild *child) override;
    QAction *InsertWindowEntry(TMDIChild *child, const QString &caption) override;
    void RemoveWindowEntry(QAction *entry) override;
    void SetVidRabotIndicator(bool inClipboard) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateCentral();
    void CreateStatusBar();
    QAction *AddAction(const TMainAction &a);
    QAction *ActionOf(const char *name) const;
    void Bind(const char *name, const std::function<void()> &work);
    void ApplyStates(const TIdleStates &states);
    void Retranslate();
    void EndApplication();
    void tc_mainChange(int index);
    void OpenDB();
    void ManagerProj();
    bool ServiceSearch(QString &ownAddress);
    bool Logon();
    void StartTab(int index);
    void OnStartLink(const QUrl &url);
    void UpdateLanguageIndicators();

    TMainFormLinks FLinks;
    TMainFormCore FCore;
    QStringList FArguments;
    std::unique_ptr<TRegistryStore> FRegistry;
    int FProbeFirst = ProbeFirstPort;
    int FProbeCount = ProbePortCount;
    bool FRunInitOnShow = true;
    bool FLoadRss = true;
    QString FstGuid;
    int FSearchFolderCode = 0;
    int FAutoSaveTimer = 0;
    int FAutoSaveMs = 0;
    bool FInIdle = false;
    bool FClosing = false;
    // Closing because the system asked the program to end (a signal).
    bool FForcedClose = false;
    QTimer *FShutdownTimer = nullptr;
    bool FSuppressTabChange = false;
    QStringList HelpFolderDownload;
    TIdleStates FApplied;
    TNewsShown FNews;

    QMdiArea *FMdi = nullptr;
    QTabBar *tc_main = nullptr;
    QWidget *panNewVersionLink = nullptr;
    QLabel *lbNewVersion = nullptr;
    QPushButton *btnNewVersionGo = nullptr;
    QWidget *pan_toolbarNew = nullptr;
    QPushButton *btnActivePan1 = nullptr;
    QPushButton *btnActivePan3 = nullptr;
    QWidget *panStartTop = nullptr;
    QCheckBox *chkNeverShow = nullptr;
    QPushButton *btnHideStart = nullptr;
    QWidget *panStart = nullptr;
    QTabBar *tc_StartWeb = nullptr;
    QTextBrowser *wbProjList = nullptr;
    QLabel *state_text = nullptr;
    QProgressBar *State_Progress = nullptr;
    QLabel *img_CB_VidRabot = nullptr;
    QLabel *img_LangProj = nullptr;
    QLabel *img_LangBase = nullptr;
    QToolButton *btnLangBase = nullptr;
    QMenu *menu_Lang = nullptr;
    QMenu *mmWindows = nullptr;
    QMenu *mmProj = nullptr;
    QMenu *mmHelp = nullptr;
    QMenu *pmFavorits = nullptr;
    QMenu *pmRascToSmeta = nullptr;
    QAction *mmProj_sep1 = nullptr;
    QAction *mmProj_sep2 = nullptr;
    QAction *mmSepar_first = nullptr;
    QAction *sep_pmFavorites = nullptr;
    QList<QAction *> AddRunTimeEntries(QMenu *menu, const char *namePrefix, int count,
                                       const std::function<void(QAction *)> &command);
    QList<QAction *> FRecentEntries;
    QList<QAction *> FFavoriteEntries;
    QList<QAction *> FHelpEntries;
    QList<QAction *> FTargetEntries;
    QAction *actRussian = nullptr;
    QAction *actUkrainian = nullptr;
    QAction *actLangRu = nullptr;
    QAction *actLangUa = nullptr;
};

// The main window; nullptr outside its life.
extern TMainForm *MainForm;
// The table of the main window's actions.
std::span<const TMainAction> MainActions();
