/*
 * Runs the administrator's main window: a bar of grouped actions on the left and an HTML status
 * page of the service on the right. The constructor builds actions and widgets from one table, and
 * Start must follow to create the core, the service control and the first page. Handlers ask for
 * the administrator login where needed, act through FCore, FLink or FControl, and then redraw the
 * page. RefreshServerStatus sets FLink.WorkMode from the service state, and BuildStatusPage turns
 * the link's data into HTML and into the enabled state of the actions. FLink.ServiceLinked is
 * cleared wherever the connection to the service must be established anew.
 */
#include "UfmMain.h"

#include "SharedMem.h"
#include "Translation.h"
#include "UAdminDialogs.h"
#include "UfmListDilers.h"
#include "UStatusPage.h"
#include "UfmLoginFirebird.h"
#include "UfmScheduler.h"
#include "UfmListUsers.h"
#include "UfmSqlMonitor.h"
#include "UProtocol.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Set by the constructor and cleared by the destructor, so it is null while no main window exists.
TfmMain *gAdminMainWindow = nullptr;

// The groups of the group bar, top down.
const char *const AdminGroupCaptions[] = {"Базы данных", "Подключение клиентов", "Управление службой",
                                          "Язык интерфейса", "Сервис"};

// Name is the key that Action looks up, and Group is an index into AdminGroupCaptions.
// SP_CustomBase as the picture means that the table gives no icon, and an empty Hint makes the
// caption serve as the tool tip.
struct TAdminActionText {
    const char *Name;
    int Group;
    const char *Caption;
    const char *Hint;
    QStyle::StandardPixmap Picture;
};

// The order of rows is the order of buttons within a group. A renamed or removed row must be
// followed in the constructor's lookups by name, which use the result of Action without a null
// check.
const TAdminActionText AdminActionTexts[] = {
    {"actListUser", 0, "Администрирование", "Пользователи, группы, права доступа", QStyle::SP_DirHomeIcon},
    {"actSqlMonitor", 0, "SQL монитор", "SQL монитор", QStyle::SP_FileDialogContentsView},
    {"actScheduler", 0, "Обслуживание баз данных", "Настройка расписания обслуживания баз данных", QStyle::SP_FileDialogInfoView},
    {"actServerStart", 1, "Разрешить подключение", "Запуск сервер - обслуживание подключения клиентских мест", QStyle::SP_DialogYesButton},
    {"actServerStop", 1, "Запретить подключение",
     "Остановить работу сервера. Подключение рабочих мест будет приостановлено.", QStyle::SP_DialogNoButton},
    {"actServerRefresh", 1, "Обновить информацию",
     "Обновить информацию. Перезагрузка сервера для получения обновленной информации о состоянии.", QStyle::SP_BrowserReload},
    {"actStartService", 2, "Старт", "Запустить службу", QStyle::SP_MediaPlay},
    {"actStopService", 2, "Стоп", "Остановить службу", QStyle::SP_MediaStop},
    {"actResetService", 2, "Перезапустить", "", QStyle::SP_MediaSkipForward},
    {"actLangRU", 3, "Русский", "", QStyle::SP_CustomBase},
    {"actLangUA", 3, "Украинский", "", QStyle::SP_CustomBase},
    {"actFirebird", 4, "Настройки", "Параметры подключения к базам данных Fireberd и прокси-серверу", QStyle::SP_ComputerIcon},
    {"actHelp", 4, "О программе", "О программе", QStyle::SP_MessageBoxInformation},
    {"actClose", 4, "Выход", "", QStyle::SP_DialogCloseButton},
};

} // namespace

TfmMain *AdminMainWindow() { return gAdminMainWindow; }

// The window owns the instance mark and holds it until it is destroyed. Nothing here contacts the
// service; that waits for Start.
TfmMain::TfmMain(std::unique_ptr<TSharedMem> instanceMark, QWidget *parent)
    : QMainWindow(parent), FInstanceMark(std::move(instanceMark))
{
    gAdminMainWindow = this;
    setObjectName(QStringLiteral("fmMain"));
    resize(900, 600);
    for (const TAdminActionText &a : AdminActionTexts) {
        QAction *action = AddAction(a.Name, a.Group);
        if (a.Picture != QStyle::SP_CustomBase)
            action->setIcon(style()->standardIcon(a.Picture));
    }

    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *scroll = new QScrollArea(central);
    scroll->setObjectName(QStringLiteral("GroupBar"));
    scroll->setWidgetResizable(true);
    scroll->setFixedWidth(230);
    auto *bar = new QWidget(scroll);
    auto *barLayout = new QVBoxLayout(bar);
    barLayout->setSpacing(2);
    for (int group = 0; group < int(std::size(AdminGroupCaptions)); ++group) {
        auto *label = new QLabel(bar);
        label->setObjectName(QStringLiteral("Group%1").arg(group));
        label->setStyleSheet(QStringLiteral("font-weight: bold; padding-top: 6px;"));
        FGroupLabels.push_back(label);
        barLayout->addWidget(label);
        // The full action list is scanned for each group, so every button lands under its own
        // label in table order.
        for (const auto &[action, g] : FActionGroups) {
            if (g != group)
                continue;
            auto *button = new QToolButton(bar);
            button->setObjectName(action->objectName());
            // The button takes text, icon and enabled state from the action, so later changes to
            // the action alone are enough.
            button->setDefaultAction(action);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            button->setAutoRaise(true);
            barLayout->addWidget(button, 0, Qt::AlignLeft);
        }
    }
    barLayout->addStretch();
    scroll->setWidget(bar);
    layout->addWidget(scroll);

    viewer = new QTextBrowser(central);
    viewer->setObjectName(QStringLiteral("viewer"));
    // With link opening off, a click doesn't navigate away from the status page; it only emits
    // anchorClicked, which OnViewerLink interprets.
    viewer->setOpenLinks(false);
    viewer->document()->setDefaultFont(QFont(QStringLiteral("Verdana"), 10));
    connect(viewer, &QTextBrowser::anchorClicked, this, &TfmMain::OnViewerLink);
    layout->addWidget(viewer, 1);
    setCentralWidget(central);

    connect(Action(QStringLiteral("actLangRU")), &QAction::triggered, this,
            [this] { FCore.ChooseLanguage(QStringLiteral("ru")); });
    connect(Action(QStringLiteral("actLangUA")), &QAction::triggered, this,
            [this] { FCore.ChooseLanguage(QStringLiteral("uk")); });
    connect(Action(QStringLiteral("actFirebird")), &QAction::triggered, this, &TfmMain::ShowConnectionSettings);
    connect(Action(QStringLiteral("actHelp")), &QAction::triggered, this, [this] { ShowAboutWindow(this); });
    connect(Action(QStringLiteral("actClose")), &QAction::triggered, this, &QWidget::close);
    connect(Action(QStringLiteral("actServerRefresh")), &QAction::triggered, this, [this] {
        TAdminBusy busy;
        // Clearing the flag makes the load below link to the service again instead of relying on
        // the earlier connection.
        FLink.ServiceLinked = false;
        LoadConnectionSettings();
    });
    connect(Action(QStringLiteral("actServerStart")), &QAction::triggered, this, [this] { AllowClientConnections(true); });
    connect(Action(QStringLiteral("actServerStop")), &QAction::triggered, this, [this] { ForbidClientConnections(true); });
    connect(Action(QStringLiteral("actStartService")), &QAction::triggered, this, &TfmMain::StartServerService);
    connect(Action(QStringLiteral("actStopService")), &QAction::triggered, this, &TfmMain::StopServerService);
    connect(Action(QStringLiteral("actResetService")), &QAction::triggered, this, &TfmMain::RestartServerService);
    connect(Action(QStringLiteral("actScheduler")), &QAction::triggered, this, [this] {
        if (!FCore.EnsureAdministratorLogin())
            return;
        // The service gets the maintenance command only when the scheduler window returns true.
        if (ShowScheduler(this, FCore.G.SettingsFileName, ProgramTitle(), &FCore.ibNb, FCore.G.ArchiveFolder))
            FLink.SendServiceCommand(cmdMaintenance);
    });
    connect(Action(QStringLiteral("actSqlMonitor")), &QAction::triggered, this, [this] {
        if (!FCore.EnsureAdministratorLogin())
            return;
        ShowSqlMonitor(this, {FCore.G.DbUser, FCore.G.DbPassword}, FCore.ibNb.SQLDialect());
    });
    connect(Action(QStringLiteral("actListUser")), &QAction::triggered, this, [this] {
        if (!FCore.EnsureAdministratorLogin())
            return;
        ShowUsersAdministration(this, FCore.ibNb, [this](const QString &address) { return FLink.IsServiceAddress(address); });
    });
    // A name in this set stays disabled whatever the status page allows; the set is empty, so at
    // present it holds nothing back.
    FUnbuiltActions = {};
    // Until the service was asked, only a refresh.
    for (const char *name : {"actListUser", "actSqlMonitor", "actScheduler", "actServerStart", "actServerStop",
                             "actStartService", "actStopService", "actResetService"})
        Action(QString::fromLatin1(name))->setEnabled(false);

    // FControl exists only after Start has created it, so a language applied earlier changes the
    // texts but doesn't draw a status page.
    FCore.LanguageApplied = [this] {
        Retranslate();
        if (FControl)
            RefreshServerStatus();
    };
    Retranslate();
}

// The comparison matters if a second window was created later: destroying the first must not clear
// the pointer to the second.
TfmMain::~TfmMain()
{
    if (gAdminMainWindow == this)
        gAdminMainWindow = nullptr;
}

// Each action is recorded twice: in the map for lookup by name, and in the list that keeps the
// creation order for the group bar. The window is its parent and deletes it.
QAction *TfmMain::AddAction(const char *name, int group)
{
    auto *action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    FActions[action->objectName()] = action;
    FActionGroups.emplace_back(action, group);
    return action;
}

// Returns null for an unknown name. BuildStatusPage relies on this to skip names from the page
// that have no action here.
QAction *TfmMain::Action(const QString &name) const
{
    const auto it = FActions.find(name);
    return it == FActions.end() ? nullptr : it->second;
}

// FCore.Create comes first because the paths below are built from FCore.G. The texts are then set
// again, as the constructor set them before the core was created.
void TfmMain::Start(const TAdminOptions &options)
{
    FCore.Create(options);
    Retranslate();
    FLink.RegistryFile = options.RegistryFile;
    FRefreshPauseMs = options.RefreshPauseMs;
    TServiceControlOptions control;
    control.PidFile = FCore.G.ProgramFolder + ServicePidFileName;
    control.Program = options.ServiceProgram.isEmpty()
                        ? QCoreApplication::applicationDirPath() + QStringLiteral("/BorvinaSvc")
                        : options.ServiceProgram;
    control.DataRoot = QDir(FCore.G.ProgramFolder).absolutePath();
    control.WaitSeconds = options.ServiceWaitSeconds;
    FControl = std::make_unique<TServiceControl>(control);
    // Without the users database the service is not probed now (the page
    // shows what the service manager knows); "Обновить информацию" probes
    // it later.
    if (FCore.ibNb.Connected())
        LoadConnectionSettings();
    else
        RefreshServerStatus();
}

// The result is also kept in FServiceState, which BuildStatusPage and the start and stop handlers
// read afterwards. Without a service control the state is ssUnknown.
int TfmMain::QueryServiceState()
{
    FServiceState = FControl ? FControl->StatusServerText() : ssUnknown;
    return FServiceState;
}

void TfmMain::LoadConnectionSettings()
{
    FLink.LoadConnectionSettings();
    RefreshServerStatus();
    setWindowTitle(ProgramTitle());
}

// WorkMode starts at -1, which remains when the state is neither stopped nor active; a stopped
// service gives -2 and an active one 0. Only then is a linked service asked for its own status, so
// the request starts from a value that fits the state just read.
void TfmMain::RefreshServerStatus()
{
    FLink.WorkMode = -1;
    viewer->setHtml(WaitingPage());
    // The sleep blocks the window, so pending events are processed first to let the waiting page
    // be painted. User input is held back during this, so a click can't start another action in
    // the middle of the refresh. A pause of 0 skips the whole step.
    if (FRefreshPauseMs > 0) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(static_cast<unsigned long>(FRefreshPauseMs));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    const int state = QueryServiceState();
    if (IsStoppedState(state))
        FLink.WorkMode = -2;
    else if (IsActiveState(state))
        FLink.WorkMode = 0;
    if (FLink.ServiceLinked)
        FLink.RequestServerStatus();
    BuildStatusPage();
}

void TfmMain::BuildStatusPage()
{
    TStatusPageContext context;
    context.ServiceState = FServiceState;
    context.Ukrainian = IsUkrainianUI();
    context.AdminWithoutPassword = FCore.AdminWithoutPassword();
    // The leading colons select the free function; without them the name would resolve to this
    // method, which takes no arguments.
    const TStatusPage page = ::BuildStatusPage(FLink, context);
    // Actions that the page doesn't mention keep their present state.
    for (const auto &[name, enabled] : page.Enabled)
        if (QAction *action = Action(name))
            action->setEnabled(enabled && FUnbuiltActions.count(name) == 0);
    // Loading the page is no click on its boxes: links only follow clicks.
    viewer->setHtml(page.Html);
}

// Only a refusal by the service is reported here; for other results the redrawn page is the only
// feedback.
void TfmMain::ShowRefusal(TCommandResult result)
{
    if (result == TCommandResult::Refused)
        AdminMessage(Tr(QStringLiteral("Служба отклонила команду.")), amIconWarning);
}

// Links anew, sends the resume command and reloads the status before showing a refusal, so the
// page behind the message is already current. withGuard is false when the caller has already asked
// for the administrator login, as ShowConnectionSettings does.
bool TfmMain::AllowClientConnections(bool withGuard)
{
    if (withGuard && !FCore.EnsureAdministratorLogin())
        return false;
    TAdminBusy busy;
    FLink.ServiceLinked = false;
    FLink.LoadConnectionSettings();
    const TCommandResult result = FLink.SendServiceCommand(cmdResume);
    LoadConnectionSettings();
    ShowRefusal(result);
    return result == TCommandResult::Done;
}

bool TfmMain::ForbidClientConnections(bool withGuard)
{
    if (withGuard && !FCore.EnsureAdministratorLogin())
        return false;
    // The status is refreshed first so that the user count, and with it the question, rests on
    // current data. With a count of 0 the command goes out without asking.
    RefreshServerStatus();
    if (FLink.CountUsers() != 0
        && AdminMessage(Tr(QStringLiteral("Подключены пользователи.")) + QLatin1Char('\n')
                            + Tr(QStringLiteral("Запретить подключение клиентских рабочих мест?")),
                        amYesNo | amIconQuestion)
               != amResultYes)
        return false;
    // The busy mark starts only after the question has been answered.
    TAdminBusy busy;
    const TCommandResult result = FLink.SendServiceCommand(cmdPause);
    if (result == TCommandResult::Done)
        RefreshServerStatus();
    ShowRefusal(result);
    return result == TCommandResult::Done;
}

void TfmMain::StartServerService()
{
    if (!FCore.EnsureAdministratorLogin())
        return;
    TAdminBusy busy;
    // A missing FControl also gives ssUnknown, so this branch keeps the code below from using a
    // null pointer.
    if (QueryServiceState() == ssUnknown) {
        FLink.WorkMode = -1;
    } else if (IsStoppedState(FServiceState)) {
        FControl->StartServer();
        // A service that has just started needs a moment before it listens.
        QElapsedTimer clock;
        clock.start();
        FLink.ServiceLinked = false;
        // Tries to link about every 200 ms until it succeeds, the time is up or the service is no
        // longer active, as after a failed start. With WaitSeconds of 10 the limit is 10000 ms, so
        // at most about 50 tries, fewer when each load takes time; with 0 the loop body doesn't
        // run.
        while (clock.elapsed() < FControl->Options().WaitSeconds * 1000 && IsActiveState(QueryServiceState())) {
            FLink.LoadConnectionSettings();
            if (FLink.ServiceLinked)
                break;
            QThread::msleep(200);
        }
    }
    // Done in every branch, so a service that was already running is not started again but is
    // linked and shown afresh.
    FLink.ServiceLinked = false;
    LoadConnectionSettings();
}

// Acts only on an active service; in other states it just reloads the page. The link flag is
// cleared after the stop, since that connection ended with the service.
void TfmMain::StopServerService()
{
    if (!FCore.EnsureAdministratorLogin())
        return;
    TAdminBusy busy;
    if (QueryServiceState() == ssUnknown) {
        FLink.WorkMode = -1;
    } else if (IsActiveState(FServiceState)) {
        FControl->StopServer();
        FLink.ServiceLinked = false;
    }
    LoadConnectionSettings();
}

// The login is checked here first so that a refusal prevents both halves. A service that is
// already stopped passes through the stop unchanged and is then started. The start reads the state
// again and acts only if the service reports itself stopped by then.
void TfmMain::RestartServerService()
{
    if (!FCore.EnsureAdministratorLogin())
        return;
    StopServerService();
    QThread::msleep(200);
    StartServerService();
}

// Texts are translated from the table's captions and not from what the widgets show, so the method
// can be repeated after each change of language.
void TfmMain::Retranslate()
{
    setWindowTitle(ProgramTitle());
    for (const TAdminActionText &a : AdminActionTexts) {
        QAction *action = Action(QString::fromLatin1(a.Name));
        action->setText(Tr(QString::fromUtf8(a.Caption)));
        // The text must be set first, because an action without a hint takes its tool tip from it.
        action->setToolTip(*a.Hint ? Tr(QString::fromUtf8(a.Hint)) : action->text());
    }
    // Labels were added in the order of AdminGroupCaptions, so the same index fits both.
    for (size_t i = 0; i < FGroupLabels.size(); ++i)
        FGroupLabels[i]->setText(Tr(QString::fromUtf8(AdminGroupCaptions[i])));
    UpdateLanguageActions();
}

void TfmMain::UpdateLanguageActions()
{
    QAction *ru = Action(QStringLiteral("actLangRU"));
    QAction *ua = Action(QStringLiteral("actLangUA"));
    // Only two choices exist here, so a language other than "ru" ticks the Ukrainian action.
    const bool isRu = CurrentLanguage() == QLatin1String("ru");
    // The chosen language shows a tick, the other an empty place of its size.
    const QIcon on = style()->standardIcon(QStyle::SP_DialogApplyButton);
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    const QIcon off(blank);
    ru->setCheckable(true);
    ua->setCheckable(true);
    // A click on a checkable action flips its tick by itself, so both are set again from the
    // actual language. setChecked doesn't emit triggered, so this can't call ChooseLanguage again.
    ru->setChecked(isRu);
    ua->setChecked(!isRu);
    ru->setIcon(isRu ? on : off);
    ua->setIcon(isRu ? off : on);
}

void TfmMain::showEvent(QShowEvent *event)
{
    setWindowTitle(ProgramTitle());
    QMainWindow::showEvent(event);
}

// showNormal is limited to the minimized case because it would also undo a maximized window. show
// covers a hidden window, raise puts it above the others and activateWindow asks for the keyboard
// focus.
void TfmMain::BringToFront()
{
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TfmMain::ShowConnectionSettings()
{
    // It writes the account of the engine and pauses client service: an
    // administrative action like the others, and the only question about
    // the administrator comes before anything changes.
    if (!FCore.EnsureAdministratorLogin())
        return;
    // The dialog works on copies, so cancelling leaves the settings in FCore unchanged.
    QString user = FCore.G.DbUser;
    QString password = FCore.G.DbPassword;
    QString port = FCore.G.DbPort;
    TProxyParams proxy = FCore.Proxy;
    if (!EditConnectionSettings(this, user, password, proxy, port))
        return;
    TAdminBusy busy;
    // Client service is paused only once the new account was accepted and
    // written, and resumed when the users database took it, or when it did
    // not: a failed apply leaves the workstations served as before.
    bool paused = false;
    // The callback records whether the pause really happened: it stays false if the administrator
    // declines while users are connected or if the service doesn't carry out the command.
    const bool applied =
        FCore.ApplyConnectionSettings(user, password, port, proxy, [this, &paused] { paused = ForbidClientConnections(false); });
    // After a successful apply the resume is sent even if nothing was paused, which also links
    // anew and redraws the page. After a failed apply it is sent only to undo a pause made here.
    if (applied || paused)
        AllowClientConnections(false);
}

// A link that carries a port gives a positive number and is handled as a port box; of the others
// only "SVCSTRT" does something, and the rest are ignored.
void TfmMain::OnViewerLink(const QUrl &url)
{
    const int port = PortOfPageLink(url.toString());
    if (port > 0) {
        // The box was ticked: the click forgets the port, which changes the
        // service as the guarded actions do.
        if (!FCore.EnsureAdministratorLogin())
            return;
        if (FLink.SendServiceCommand(cmdForgetPort, {QString::number(port)}) == TCommandResult::Refused)
            ShowRefusal(TCommandResult::Refused);
        // The page is redrawn even after a refusal, so the boxes show the service's state and not
        // the click.
        RefreshServerStatus();
        return;
    }
    if (url.toString() == QLatin1String("SVCSTRT"))
        StartServerService();
}
