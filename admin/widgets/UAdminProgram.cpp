#include "UAdminProgram.h"

#include "DataRoot.h"
#include "Foundation.h"
#include "IBEnvironment.h"
#include "IBLog.h"
#include "SharedMem.h"
#include "Translation.h"
#include "UAdminDialogs.h"
#include "UAdminGlobals.h"
#include "UClassLogFile.h"
#include "UProtocol.h"
#include "UfmMain.h"
#include "UfmPassword.h"
#include "Util3.h"
#include "UCreateDatabases.h"
#include "UDomains.h"
#include "UFProgressForm.h"
#include "UShutdown.h"
#include "UUsersDatabase.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// SIGTERM, SIGINT and SIGHUP (the end of the session) are blocked in every
// thread and read from a descriptor in the event loop: they begin the
// program's shut-down and close the main window as its close box does.
int BlockAdminSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return -1;
    return ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

std::optional<unsigned> OwnerOf(const QString &folder)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return std::nullopt;
    return static_cast<unsigned>(st.st_uid);
}

// Becomes the user `uid` for good; false when the system refuses.
bool SwitchToUser(unsigned uid, const QString &dataRoot)
{
    const passwd *pw = ::getpwuid(uid);
    if (!pw)
        return false;
    const gid_t gid = pw->pw_gid;
    if (::initgroups(pw->pw_name, gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
        return false;
    if (::getuid() != uid || ::geteuid() != uid || ::setuid(0) == 0)
        return false;
    // The user's own folders from here on; the data root stays the one
    // chosen.
    qputenv("HOME", pw->pw_dir);
    qputenv("USER", pw->pw_name);
    qputenv("LOGNAME", pw->pw_name);
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    qputenv("BORVINA_ROOT", QFile::encodeName(dataRoot));
    return true;
}

void ShowStartError(const QString &text)
{
    QVMessageBox(text, ProgramTitle(), MB_ICONERROR);
}

} // namespace

TAdminUserChoice ChooseAdminUser(unsigned effectiveUid, std::optional<unsigned> dataRootOwner)
{
    if (!dataRootOwner || *dataRootOwner == effectiveUid)
        return TAdminUserChoice::Stay;
    if (effectiveUid == 0)
        return TAdminUserChoice::Switch;
    return TAdminUserChoice::Refuse;
}

QString TAdminInstanceChannel::ServerName() { return TSharedMem::FileName(AdminInstanceMarkName) + QStringLiteral(".sock"); }

bool TAdminInstanceChannel::Listen(std::function<void()> raise)
{
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    // Only the holder of the mark listens: a socket left by a crash is stale.
    QLocalServer::removeServer(ServerName());
    if (!FServer->listen(ServerName()))
        return false;
    connect(FServer, &QLocalServer::newConnection, this, [this, raise] {
        while (QLocalSocket *s = FServer->nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, s, [s, raise] {
                if (s->readAll().contains("raise") && raise)
                    raise();
                s->write("ok");
                s->flush();
                s->disconnectFromServer();
            });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    return true;
}

bool TAdminInstanceChannel::RaiseRunning(int timeoutMs)
{
    QLocalSocket s;
    s.connectToServer(ServerName());
    if (!s.waitForConnected(timeoutMs))
        return false;
    s.write("raise");
    if (!s.waitForBytesWritten(timeoutMs))
        return false;
    return s.waitForReadyRead(timeoutMs) && s.readAll() == "ok";
}

TAdminProgramParts AdminProgramParts()
{
    TAdminProgramParts parts;
    parts.BindModel = [] {
        AdminDialogs().MessageBox = [](const QString &text, int flags) {
            return QVMessageBox(text, ProgramTitle(), flags);
        };
        AdminDialogs().CaptionedMessageBox = [](const QString &text, const QString &caption, int flags) {
            return QVMessageBox(text, caption, flags);
        };
        AdminDialogs().AdministratorLogin = [](TIBDatabase &db) { return ShowAdministratorLogin(AdminMainWindow(), db); };
        AdminDialogs().DatabaseTool = [](TDbToolJob &job) { ShowDbToolWindow(job, AdminMainWindow()); };
        // New projects databases as the installation makes them, against
        // the data root's normative database.
        ProjectsDatabaseCreator() = [](const QString &path, const TIBAccount &account) {
            CreateProjectsDatabase(path, DefaultSqlDir(), account, AdminGlobals().ProgramFolder + NormativeDomainFile);
        };
        AdminDialogs().Busy = [](bool on) {
            if (on)
                QApplication::setOverrideCursor(Qt::WaitCursor);
            else
                QApplication::restoreOverrideCursor();
        };
    };
    parts.CreateMainWindow = [](std::unique_ptr<TSharedMem> mark, const QString &dataRoot) {
        auto window = std::make_unique<TfmMain>(std::move(mark));
        window->Start(TAdminOptions{dataRoot, QString()});
        return window;
    };
    return parts;
}

int AdminProgramEntry(int argc, char **argv, const TAdminProgramParts &parts)
{
    const int signalFd = BlockAdminSignals();
    // The interface starts in Ukrainian; the settings file may switch it.
    UseLanguage(QStringLiteral("uk"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("BorvinaAdmin"));
    // No display name: a desktop's platform appends it to every window title
    // that is not that name; each window shows its own title alone.
    // The end signals are read from here on, while the start-up may still
    // show a box: they begin the shut-down (no box waits for an answer) and
    // close the main window once there is one.
    QPointer<TfmMain> mainWindow;
    std::unique_ptr<QSocketNotifier> notifier;
    if (signalFd >= 0) {
        notifier = std::make_unique<QSocketNotifier>(signalFd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, &app, [&mainWindow, signalFd] {
            signalfd_siginfo info = {};
            while (::read(signalFd, &info, sizeof info) == ssize_t(sizeof info))
                ;
            BeginShutdown();
            if (mainWindow)
                mainWindow->close();
        });
    }

    // On the display now: the program goes on as the data root's owner,
    // before it touches any file or database.
    QString root = QDir(DataRoot()).absolutePath();
    switch (ChooseAdminUser(::geteuid(), OwnerOf(root))) {
    case TAdminUserChoice::Stay:
        break;
    case TAdminUserChoice::Switch:
        if (!SwitchToUser(*OwnerOf(root), root)) {
            ShowStartError(Tr(QStringLiteral("Не удалось перейти к пользователю папки данных %1.")).arg(root));
            return 1;
        }
        break;
    case TAdminUserChoice::Refuse:
        ShowStartError(
            Tr(QStringLiteral("Программу администрирования запускает владелец папки данных %1 или root.")).arg(root));
        return 1;
    }

    // One instance per user: a second start brings the first to the front.
    auto mark = std::make_unique<TSharedMem>(AdminInstanceMarkName);
    if (!mark->Created()) {
        TAdminInstanceChannel::RaiseRunning();
        return 0;
    }

    if (!QDir().mkpath(root)) {
        ShowStartError(Tr(QStringLiteral("Не удалось создать папку данных %1.")).arg(root));
        return 1;
    }
    OpenLogFile(QDir(root).filePath(AdminLogFileName));
    LogFile->SetMemoryLimit(1000);
    SetIBLogSink([](const QString &line) { LogFile->Write(line); });
    // Before the first database call: the engine's lock folder of the data
    // root, which the service uses as well.
    IBUseLockFolder(root);
    InitFoundation();
    SetProtocolPassPhrase(ProtocolPassPhraseSetting());
    if (parts.BindModel)
        parts.BindModel();

    int rc = 0;
    {
        std::unique_ptr<TfmMain> window = parts.CreateMainWindow(std::move(mark), root);
        TAdminInstanceChannel channel;
        TfmMain *w = window.get();
        mainWindow = w;
        if (!channel.Listen([w] { w->BringToFront(); }))
            LogFile->Write(QStringLiteral("The instance channel cannot listen"));
        // A signal that came during the start-up.
        if (ShutdownBegun())
            QTimer::singleShot(0, w, [w] { w->close(); });
        // The session asks whether it may end: it may.
        QObject::connect(&app, &QGuiApplication::commitDataRequest, w, [](QSessionManager &) {});
        window->show();
        rc = QApplication::exec();
        window.reset();
    }
    notifier.reset();
    SetIBLogSink(nullptr);
    return rc;
}
