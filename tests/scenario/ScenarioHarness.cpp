#include "ScenarioHarness.h"

#include "IBDatabase.h"
#include "IBEnvironment.h"
#include "NetTestSupport.h"
#include "UCreateDatabases.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char **environ;

namespace {

void Put(const char *name, const QString &value) { qputenv(name, QFile::encodeName(value)); }

// The variables of a workstation's home folder, the folders made.
QList<std::pair<const char *, QString>> HomeVariables(const QString &home)
{
    const QDir dir(home);
    const QString runtime = dir.filePath(QStringLiteral(".runtime"));
    const QList<std::pair<const char *, QString>> variables = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", dir.filePath(QStringLiteral(".config"))},
        {"XDG_DATA_HOME", dir.filePath(QStringLiteral(".local/share"))},
        {"XDG_RUNTIME_DIR", runtime},
        // The program's defaults file lives beside the program unless named
        // elsewhere: each workstation keeps its own.
        {"BORVINA_DEFAULTS_DIR", home},
    };
    for (const auto &[name, folder] : variables)
        QDir().mkpath(folder);
    ::chmod(QFile::encodeName(runtime).constData(), S_IRWXU);
    return variables;
}

} // namespace

void UseWorkstationHome(const QString &home)
{
    for (const auto &[name, value] : HomeVariables(home))
        Put(name, value);
}

TScenarioMachine::TScenarioMachine()
{
    const QDir dir(FDir.path());
    QDir().mkpath(Root());
    QDir().mkpath(dir.filePath(QStringLiteral("etc")));
    Put("BORVINA_ROOT", Root());
    Put("BORVINA_ETC", dir.filePath(QStringLiteral("etc")));
    // Every program on this data root shares the engine's lock folder.
    Put("FIREBIRD_LOCK", IBLockFolder(Root()));
    QDir().mkpath(IBLockFolder(Root()));
    // The program probes ten ports from the service's first one, and its
    // own listener takes the first free port above the service's.
    qputenv("BORVINA_SVC_PORT", QByteArray::number(FreePort()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UseWorkstationHome(dir.filePath(QStringLiteral("home1")));
}

TScenarioMachine::~TScenarioMachine() { StopService(); }

QString TScenarioMachine::Root() const { return QDir(FDir.path()).filePath(QStringLiteral("root")); }

QString TScenarioMachine::Install()
{
    if (!FDir.isValid())
        return QStringLiteral("no temporary folder");
    try {
        CreateDatabaseSet(Root(), DefaultSqlDir(), DefaultIBAccount(), DefaultNormBaseDir());
    } catch (const std::exception &e) {
        return QStringLiteral("the databases: ") + QString::fromUtf8(e.what());
    }
    return StartService();
}

QString TScenarioMachine::StartService()
{
    // Everything the child needs is made before the fork: the child only
    // redirects its output, asks to end with this process and calls execve.
    const QByteArray exe(BORVINA_SVC_EXE);
    const QByteArray out = QFile::encodeName(QDir(FDir.path()).filePath(QStringLiteral("BorvinaSvc.out")));
    char *argv[] = {const_cast<char *>(exe.constData()), nullptr};
    const pid_t parent = ::getpid();
    FService = ::fork();
    if (FService == 0) {
        // A scenario that is killed takes its service with it, and the
        // service holds none of the scenario's pipes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = ::open("/dev/null", O_RDONLY);
        if (fd < 0 || null < 0 || ::dup2(null, 0) < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0)
            ::_exit(127);
        ::execve(exe.constData(), argv, environ);
        ::_exit(127);
    }
    if (FService < 0)
        return QStringLiteral("BorvinaSvc cannot be started");
    // The program looks for the service once, at its start.
    const QString log = QDir(Root()).filePath(QStringLiteral("BorvinaSvc.log"));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000) {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("Listening on"))
            return QString();
        int status = 0;
        if (::waitpid(FService, &status, WNOHANG) == FService) {
            FService = -1;
            return QStringLiteral("BorvinaSvc ended at its start");
        }
        QThread::msleep(50);
    }
    return QStringLiteral("BorvinaSvc does not listen");
}

void TScenarioMachine::StopService()
{
    if (FService <= 0)
        return;
    ::kill(FService, SIGTERM);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000) {
        if (::waitpid(FService, nullptr, WNOHANG) == FService) {
            FService = -1;
            return;
        }
        QThread::msleep(50);
    }
    ::kill(FService, SIGKILL);
    ::waitpid(FService, nullptr, 0);
    FService = -1;
}

QProcessEnvironment TScenarioMachine::WorkstationEnvironment(const QString &name) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[variable, value] : HomeVariables(QDir(FDir.path()).filePath(name)))
        env.insert(QString::fromLatin1(variable), value);
    return env;
}
