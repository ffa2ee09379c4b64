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
#include "UShutdown.h"
#include "UParamsDef.h"
#include "UProgramEntry.h"
#include "UServiceClient.h"
#include "UShellLinks.h"
#include "UStartScreen.h"
#include "UdmData.h"
#include "UdmIni.h"
#include "UFailureText.h"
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

#include <exception>

// ---------------------------------------------------------------------------
// Start-up and login.

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (FCore.FirstZapusk && FRunInitOnShow) {
        FRunInitOnShow = false;
        QTimer::singleShot(0, this, [this] {
            InitWindow(false);
            setWindowTitle(Tr(ProgramName));
        });
    }
}

void TMainForm::EndApplication()
{
    FCore.FirstZapusk = false;
    QTimer::singleShot(0, this, [this] { close(); });
}

bool TMainForm::ServiceSearch(QString &ownAddress)
{
    TStartupSettings settings;
    const QString mainFile = MainIniFileName();
    const QString userFile = GetNameFileIni();
    settings = ReadStartupSettings(mainFile, userFile);
    LogFile->Write(QStringLiteral("Определение сетевых настроек - успешно"));
    FLoadRss = settings.LoadRss;
    if (!settings.LangInterface.isEmpty())
        SetLangInterface(settings.LangInterface);
    LogFile->Write(QStringLiteral("Чтение данных из файла настроек - успешно"));

    // The service executable named in the settings, not waited for.
    const QString executable = ServiceExecutable(settings.Process);
    if (!executable.isEmpty() && QFileInfo(executable).isFile())
        QProcess::startDetached(executable, {});

    TServiceFinder finder(*MYCli, settings);
    finder.Arguments = FArguments;
    finder.Registry = FRegistry.get();
    finder.LocalServiceRunning = CheckStatusServer();
    finder.FirstProbePort = FProbeFirst;
    finder.ProbeCount = FProbeCount;
    finder.WorkstationName = ComputerNameForServer;
    finder.OwnAddress = &ownAddress;
    finder.Log = [](const QString &line) { LogFile->Write(line); };
    finder.ConnectDialog = [this](QString &name, QString &address, int &port) {
        return FLinks.ConnectDialog(this, name, address, port);
    };
    finder.AskRetry = [](const QString &address) {
        return QVMessageBox(T("Не удалось соединиться со службой сервера.") + QLatin1Char(' ') + address, ProgramName,
                            MB_RETRYCANCEL | MB_ICONWARNING)
            == IDRETRY;
    };
    const TServiceSearch search = finder.Run();
    if (ParamExist(FArguments, QStringLiteral("UNASDESIGNER")))
        UnasDisigner = true;
    ActionOf("actUpdateCreate")->setVisible(UnasDisigner);
    if (search.Cancelled)
        return false;
    if (search.LoopRan) {
        // The address found is searched for again at the next start when
        // it cannot be kept: noted in the log, no reason to stop.
        for (const QString &file : userFile != mainFile ? QStringList{userFile, mainFile} : QStringList{userFile}) {
            QString error;
            if (!WriteHostSettings(file, settings, &error))
                LogFile->Write(error);
        }
    }
    return true;
}

bool TMainForm::Logon()
{
    LogFile->Write(QStringLiteral("1000"));
    ComputerNameForServer = WorkstationNameForServer(ComputerNameForServer, TCPIPAddr, SuperPort);
    TServiceRequest request(CallSig, cmdLogon);
    BuildLogonRequest(request.Stream(), request.Id(), ComputerNameForServer, SuperPort, TCPIPAddr);
    LogFile->Write(QStringLiteral("1001"));
    LogFile->Write(QStringLiteral("1002"));
    TServiceReply reply;
    TMemoryStream stream(request.Stream().Bytes());
    SealRequest(stream);
    LogFile->Write(QStringLiteral("1003"));
    SendStreamToServer(stream);
    LogFile->Write(QStringLiteral("1004"));
    LogFile->Write(QStringLiteral("1005"));
    try {
        reply = OpenServiceReply(stream, request.Id());
    } catch (const ECipherError &) {
        QVMessageBox(T("Ответ службы сервера не удалось прочитать."), ProgramName, MB_ICONERROR);
        close();
        return false;
    }
    LogFile->Write(QStringLiteral("1006 "));
    LogFile->Write(QStringLiteral("1007"));
    LogFile->Write(QStringLiteral("1008"));
    const TLogonAnswer answer = ReadLogonAnswer(reply, FCore.CurrentUser);
    if (answer.Status == stPaused) {
        QVMessageBox(answer.Message, ProgramName, MB_ICONWARNING);
        close();
        return false;
    }
    if (answer.Status != stLogonAccepted) {
        QVMessageBox(T("Служба сервера отказала в подключении: версия программы не поддерживается."), ProgramName,
                     MB_ICONWARNING);
        close();
        return false;
    }
    LogFile->Write(QStringLiteral("1012"));
    QString error;
    if (!AccessUser(false, FCore.CurrentUser, error)) {
        if (!error.isEmpty())
            QVMessageBox(Tr(error), ProgramName, MB_ICONERROR);
        FCore.LoggedOff();
        CloseApplication();
        EndApplication();
        return false;
    }
    LogFile->Write(QStringLiteral("1014"));
    return true;
}

void TMainForm::InitWindow(bool bChangeSesion)
{
    Q_UNUSED(bChangeSesion);
    LogFile->Write(QStringLiteral("Определение подключения к интернету"));
    LogFile->Write(QStringLiteral("Инициализация приложения"));
    QString computer = ::ComputerName().trimmed();
    if (computer.isEmpty())
        computer = QStringLiteral("localhost");
    ComputerNameForServer = computer;
    TCPIPAddr = QStringLiteral("127.0.0.1");
    const QString resolved = ResolveHostIPv4(computer);
    if (!resolved.isEmpty())
        TCPIPAddr = resolved;
    SetStatusString(QString());

    QString ownAddress = TCPIPAddr;
    if (!ServiceSearch(ownAddress)) {
        FCore.FirstZapusk = false;
        close();
        return;
    }
    TCPIPAddr = ownAddress;

    // The listener on the first free port above the service's.
    auto listener = StartLivenessListener(TCPIPAddr, MYCli->Port() + 1);
    if (!listener) {
        FCore.FirstZapusk = false;
        close();
        return;
    }
    SuperPort = listener->Port();
    FCore.SetListener(std::move(listener));

    bool loggedIn = false;
    try {
        loggedIn = Logon();
    } catch (const std::exception &e) {
        LogFile->Write(QStringLiteral("Exception: ") + QString::fromUtf8(e.what()));
        // A database that did not open is told as the failure rule words it
        // (the path, the cause, the engine's reason); only a failure of the
        // logon exchange itself stays the server's error.
        QVMessageBox(FromDatabase(e) ? ShownFailureText(e) : QStringLiteral("Error from server"), ProgramName,
                     FromDatabase(e) ? MB_ICONERROR : MB_OK);
        FCore.FirstZapusk = false;
        close();
        return;
    }
    if (!loggedIn) {
        FCore.FirstZapusk = false;
        return;
    }

    // The normal run.
    QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
    FCore.LoggedOn();
    // The reference lists of the consequence-class calculations; a failure
    // is shown and the session goes on without them.
    RunCommand([] {
        if (dmData && dmData->DBProj.Connected())
            UpdateHIECODANGER(dmData->sqProj);
        if (dmData && dmData->DB.Connected()) {
            UpdateHIECODANGER415(dmData->sqNdi);
            // The Word report templates of a normative database that lacks them.
            InstallReportTemplates(dmData->DB, DefaultReportTemplateDir(), true);
        }
    });
    RunCommand([this] { PostLoginUser(); });
}

bool TMainForm::AccessUser(bool bChangeSesion, TPravaOfCurrentUser &rights, QString &ErrorStr)
{
    ErrorStr = dmIni->IniDB_Connect(rights.SrvName, rights.SrvIp, rights.IniDBPath, rights.username,
                                    rights.password, rights.PortIB, rights.ServerMess);
    if (!ErrorStr.isEmpty())
        return false;
    const auto yes = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    LogFile->Write(QStringLiteral("Login_CanEasyLogin: ") + yes(dmIni->Login_CanEasyLogin()));
    LogFile->Write(QStringLiteral("CurUser.fl_EasyLogin: ") + yes(CurUser().fl_EasyLogin));
    bool result = FLinks.ListUsersProc(this, rights.SrvIp, dmIni->DBINI, bChangeSesion, rights);
    if (result || bChangeSesion) {
        // The projects database takes the account the service handed at
        // logon, as the normative one does: a Firebird server of the office
        // knows its own administrator password, not the shipped default.
        if (!rights.username.trimmed().isEmpty())
            dmData->SetProjectsAccount({rights.username, rights.password});
        QString error;
        try {
            error = dmData->TryConnect(rights);
        } catch (const EIBError &e) {
            // The projects database did not open: told in the program's
            // words with the path tried, the engine's reason after.
            if (dmData->DBProj.Connected())
                throw;
            std::throw_with_nested(EInvalid(
                DatabaseOpenFailureText(TDatabaseRole::Projects, e, dmData->DBProj.DatabaseName()).toStdString()));
        }
        // At a change of user the failure goes to the caller, which brings
        // the session before back.
        if (!error.isEmpty() && bChangeSesion)
            throw EInvalid(error.toStdString());
        if (!error.isEmpty()) {
            QVMessageBox(error, ProgramName, MB_ICONERROR);
            result = false;
        }
    }
    if (result || bChangeSesion) {
        LoginUser();
        SaveLastUserToIni(rights.CurUserGui);
        ReportUserName(ComputerNameForServer, rights.CurUName);
        // Named beside every project this workstation saves.
        SetProjectSaver(rights.CurUName + QStringLiteral(" (") + ComputerNameForServer + QLatin1Char(')'));
    }
    return result;
}

bool TMainForm::LoginUser()
{
    TUserParams &user = CurUser();
    const TPravaOfCurrentUser &rights = FCore.CurrentUser;
    LoadLoggedInUser(*dmIni, rights.CurUName, rights.CurUserGui, user);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (user.SetApplicationPath1(ProgramFolder(), documents, user.FolderExport, user.FolderArhiv, user.FolderRezerv,
                                 user.FolderShabloniDopZat))
        user.SaveToBase(dmIni->DBINI);
    StartAutoSave();
    SetLangNormBase(user.LangNormBase);
    LogFile->Write(QStringLiteral("Попытка создания папок по пользователю"));
    if (dmData->DBProj.Connected()) {
        LogFile->Write(QStringLiteral("Создание общей папки"));
        try {
            dmData->CreateCommonFolder();
        } catch (const std::exception &) {
            throw EInvalid(T("Ошибка при создании общей папки!").toStdString());
        }
        LogFile->Write(QStringLiteral("Создание приватной папки"));
        int rc = 0;
        try {
            rc = dmData->CreateUserFolder(user.UCode, user.Name);
        } catch (const std::exception &) {
            throw EInvalid(T("Ошибка при создании папок пользователя").toStdString());
        }
        if (rc == 10)
            QVMessageBox(T("Не удалось создать личную папку проектов пользователя."), ProgramName, MB_ICONERROR);
    }
    LoadFavoritesSborniki(user.FavoriteSbornki);
    if (dmData->DBProj.Connected())
        user.LoadFromBaseLastProj(dmIni->DBINI, dmData->sqProj);
    ActionOf("actLogOff")->setText(T("Завершение сеанса ") + user.Name);
    if (FLinks.LoginUserLists)
        FLinks.LoginUserLists();
    LogFile->Write(QStringLiteral("UpdateReportTemplate"));
    if (dmData->DBProj.Connected())
        UpdateHIECODANGER(dmData->sqProj);
    LogFile->Write(QStringLiteral("end LoginUser"));
    return true;
}

void TMainForm::PostLoginUser()
{
    if (!CheckUpgrade()) {
        FCore.LoggedOff();
        CloseApplication();
        EndApplication();
        return;
    }
    LoadHelpFolder();
    // The news check runs on a thread of its own and reports back here.
    TestXMLConnection(DefaultRssUrl, this, [this](bool opened) { RunCommand([&] { OnExistRssNews(opened); }); });
    if (FLinks.ShowWhatsNew)
        FLinks.ShowWhatsNew(this, false);
    // Changes that the last shut-down could not store wait in recovery
    // files.
    if (FLinks.OfferRecoveredProjects)
        FLinks.OfferRecoveredProjects(this);
    const TUserParams &user = CurUser();
    if (user.LastProj.Count() > 0 && FCore.OpenLastProject) {
        FCore.OpenLastProject = false;
        OpenProject(user.LastProj.Item(0)->Guid);
    } else if (user.OpenManagerProjAfterOpen && FLinks.ManagerProgDLG) {
        QAction *manager = ActionOf("actManagerProj");
        manager->trigger();
        if (manager->property("chosen").toInt() != 1)
            ShowStartScreen();
    } else {
        ShowStartScreen();
    }
    if (dmData && dmData->DBProj.Connected() && !dmData->IsProjectBuildCorrect())
        QVMessageBox(T("База проектов повреждена: в ней нет служебной записи.") + QLatin1Char('\n')
                         + T("Работа с проектами может быть нарушена.") + QLatin1Char('\n')
                         + T("Обратитесь к администратору."),
                     ProgramName, MB_ICONERROR);
}

bool TMainForm::CheckUpgrade()
{
    if (!FLinks.HasPendingUpdates || !FLinks.InstallUpdates)
        return true;
    const QString folder = QDir(ProgramFolder()).filePath(QStringLiteral("upgrade"));
    if (!FLinks.HasPendingUpdates(folder))
        return true;
    const QString error = BlockServerForUpgrade(ComputerNameForServer);
    if (!error.isEmpty()) {
        QVMessageBox(error, ProgramName, MB_ICONERROR);
        return true;
    }
    if (FLinks.InstallUpdates(this, folder))
        return false;
    QThread::msleep(UpgradeUnlockDelayMs);
    const QString unlockError = UnBlockServerForUpgrade(ComputerNameForServer);
    if (!unlockError.isEmpty())
        QVMessageBox(unlockError, ProgramName, MB_ICONERROR);
    return true;
}

void TMainForm::CreateNewSmeta2PProj()
{
    QString projectGuid, smetaGuid;
    // Mode 1: silently, the default project with one design estimate.
    if (FLinks.ShowWizardSmetaCreate && FLinks.ShowWizardSmetaCreate(1, projectGuid, smetaGuid))
        OpenProject(projectGuid, smetaGuid);
}

void TMainForm::OpenProject(const QString &projectGuid, const QString &smetaGuid)
{
    if (projectGuid.isEmpty())
        return;
    for (TMDIChild *c : Children())
        if (c->Kind() == TMDIChildKind::Project && c->ProjectGuid() == projectGuid) {
            FMdi->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(c->parentWidget()));
            c->show();
            return;
        }
    if (!FLinks.CreateProjectWindow)
        return;
    // The hourglass stays up until the project is open, its backup written
    // and the recent list stored: the window shows while it loads, but the
    // program is not ready for the next command before.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    TMDIChild *window = FLinks.CreateProjectWindow(projectGuid, smetaGuid);
    if (!window)
        return;
    AddChild(window);
    QCoreApplication::processEvents();

    // The number and the name of the project as its row holds them.
    QString num, name;
    QDateTime editDate = QDateTime::currentDateTime();
    if (dmData && dmData->DBProj.Connected()) {
        auto q = dmData->IBSQL_dbProjCreate();
        q->SetSQL(QStringLiteral("SELECT NUM, NAME, EDITDATE FROM PROJECTS WHERE GUID = :guid"));
        q->ParamByName(QStringLiteral("guid")).SetString(projectGuid);
        q->ExecQuery();
        if (!q->Eof()) {
            num = QString::number(q->Fields(0).AsInteger());
            name = q->Fields(1).AsString();
            editDate = q->Fields(2).AsDateTime();
        }
        q->Close();
    }
    const QString reserve = CurUser().FolderRezerv;
    if (!reserve.isEmpty() && QFileInfo(reserve).isDir() && FLinks.SaveProjectToArhive) {
        const QString file = ProjectBackupFileName(reserve, num, name, projectGuid);
        if (!file.isEmpty() && QDir().mkpath(QFileInfo(file).path())) {
            RotateProjectBackup(file);
            FLinks.SaveProjectToArhive(projectGuid, file);
        }
    }
    CurUser().LastProj.AddLastProj(projectGuid, num, name, editDate);
    if (dmIni && dmIni->DBINI.Connected())
        CurUser().SaveToBaseLastProj(dmIni->DBINI);
    SetStatusString(QString());
    SetProgressRz(0);
}

void TMainForm::actLogOffExecute()
{
    TChangeUserSteps steps;
    steps.CloseDocumentWindows = [this] {
        for (TMDIChild *c : Children())
            if (c->Kind() == TMDIChildKind::Project || c->Kind() == TMDIChildKind::ProjectManager
                || c->Kind() == TMDIChildKind::NormBase)
                if (auto *w = qobject_cast<QMdiSubWindow *>(c->parentWidget()))
                    w->close();
    };
    steps.AccessUser = [this] {
        QString error;
        return AccessUser(true, FCore.CurrentUser, error);
    };
    steps.PostLoginUser = [this] { PostLoginUser(); };
    steps.SetBusyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    TPravaOfCurrentUser before;
    TPravaOfCurrentUser beforeRights;
    steps.SaveSession = [&] {
        before = FCore.CurrentUser;
        beforeRights = PravaOfCurrentUser;
    };
    steps.RestoreSession = [&] {
        FCore.CurrentUser = before;
        PravaOfCurrentUser = beforeRights;
        const QString error = dmData->TryConnect(before);
        if (!error.isEmpty())
            throw EInvalid(error.toStdString());
        LoginUser();
        SaveLastUserToIni(before.CurUserGui);
        ReportUserName(ComputerNameForServer, before.CurUName);
    };
    steps.ShowError = [](const QString &text) { QVMessageBox(Tr(text), ProgramName, MB_ICONERROR); };
    FCore.ChangeUser(steps);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (FMdi) {
        FMdi->closeAllSubWindows();
        // Asked to end by the system, the program ends even when a window
        // cannot save: its project stays as it was stored before.
        if (!FMdi->subWindowList().isEmpty() && !FForcedClose) {
            event->ignore();
            return;
        }
        if (!FMdi->subWindowList().isEmpty())
            LogFile->Write(QStringLiteral("Завершение по сигналу: окно проекта не сохранено"));
    }
    HelpFolderDownload.clear();
    FCore.FormClose([this] { StopAutoSave(); });
    FClosing = true;
    event->accept();
}

void TMainForm::ShutdownBySignal(int signo)
{
    LogFile->Write(QStringLiteral("Получен сигнал %1: завершение работы").arg(signo));
    if (FShutdownTimer)
        return;
    FForcedClose = true;
    FCore.isPowerBroadcast = true; // changed projects are saved without a question
    // From here no window waits for an answer, and the deadline holds
    // whatever this thread is doing.
    BeginShutdown();
    FShutdownTimer = new QTimer(this);
    connect(FShutdownTimer, &QTimer::timeout, this, [this] {
        // Once every modal loop has ended (the shut-down closes their
        // windows) and so has the work that ran it, the main window closes,
        // saving what is open. A question answered by the shut-down lets
        // its caller go on (a save, a save as a copy, a reload): closing
        // from inside its modal loop, or from the event pass of its
        // progress display, would close and save the project under it.
        if (QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1 ||
            EventDeliveryDepth() > 1)
            return;
        if (!FClosing) {
            // The saves and the logoff of the close are not cut short by
            // the deadline (the hard limit still holds).
            const TShutdownKeepingWrite closing;
            close();
        }
        if (FClosing || !isVisible())
            QCoreApplication::exit(0);
    });
    FShutdownTimer->start(20);
}
