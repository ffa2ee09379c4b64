#include "ScenarioHarness.h"

#include "IBDatabase.h"
#include "IBEnvironment.h"
#include "TestSupport.h"
#include "UClient.h"
#include "UCreateDatabases.h"
#include "UStartup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <vector>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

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
        {"XDG_CACHE_HOME", dir.filePath(QStringLiteral(".cache"))},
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

TScenarioService::TScenarioService(const QProcessEnvironment &env, const QString &outputFile)
{
    // The service appends to its log: the line looked for below must be
    // this start's.
    const QString log = QDir(env.value(QStringLiteral("BORVINA_ROOT"))).filePath(QStringLiteral("BorvinaSvc.log"));
    QFile::remove(log);
    // Everything the child needs is made before the fork: the child only
    // redirects its output, asks to end with this process and calls execve.
    const QByteArray exe(BORVINA_SVC_EXE);
    const QByteArray out = QFile::encodeName(outputFile);
    char *argv[] = {const_cast<char *>(exe.constData()), nullptr};
    std::vector<QByteArray> variables;
    for (const QString &variable : env.toStringList())
        variables.push_back(QFile::encodeName(variable));
    std::vector<char *> envp;
    for (QByteArray &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();
    FPid = ::fork();
    if (FPid == 0) {
        // A scenario that is killed takes its service with it, and the
        // service holds none of the scenario's pipes.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(127);
        const int fd = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = ::open("/dev/null", O_RDONLY);
        if (fd < 0 || null < 0 || ::dup2(null, 0) < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0)
            ::_exit(127);
        ::execve(exe.constData(), argv, envp.data());
        ::_exit(127);
    }
    if (FPid < 0) {
        FError = QStringLiteral("BorvinaSvc cannot be started");
        return;
    }
    // The program looks for the service once, at its start, and gives up
    // after a few seconds: it is started only once the service answers its
    // probe, at the port this start of the service took.
    const int first = env.value(QStringLiteral("BORVINA_SVC_PORT")).toInt();
    const QRegularExpression listening(QStringLiteral("Listening on (\\d+)"));
    int port = -1;
    SetProtocolPassPhrase(ProtocolPassPhraseSetting());
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < TestWaitMs(30000)) {
        int status = 0;
        if (::waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = -1;
            FError = QStringLiteral("BorvinaSvc ended at its start");
            return;
        }
        QFile file(log);
        if (port < 0 && file.open(QIODevice::ReadOnly)) {
            const QRegularExpressionMatch m = listening.match(QString::fromUtf8(file.readAll()));
            if (m.hasMatch())
                port = m.captured(1).toInt();
        }
        if (port >= 0 && (port < first || port >= first + ProbePortCount)) {
            FError = QStringLiteral("BorvinaSvc listens on %1, where the program does not look for it (%2 to %3)")
                         .arg(port)
                         .arg(first)
                         .arg(first + ProbePortCount - 1);
            return;
        }
        if (port >= 0) {
            TMyClient client(QStringLiteral("127.0.0.1"), static_cast<uint16_t>(port));
            client.SetTimeout(TestWaitMs(TMyClient::DefaultTimeoutMs));
            if (TestOfConnectedServer(client, QStringLiteral("scenario")))
                return;
        }
        QThread::msleep(50);
    }
    FError = port < 0 ? QStringLiteral("BorvinaSvc does not listen") : QStringLiteral("BorvinaSvc does not answer");
}

TScenarioService::~TScenarioService() { Stop(); }

void TScenarioService::Stop()
{
    if (FPid <= 0)
        return;
    ::kill(FPid, SIGTERM);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < TestWaitMs(30000)) {
        if (::waitpid(FPid, nullptr, WNOHANG) == FPid) {
            FPid = -1;
            return;
        }
        QThread::msleep(20);
    }
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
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
    qputenv("BORVINA_SVC_PORT", QByteArray::number(HoldServicePort()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    UseWorkstationHome(dir.filePath(QStringLiteral("home1")));
}

TScenarioMachine::~TScenarioMachine() { FService.reset(); }

QString TScenarioMachine::Root() const { return QDir(FDir.path()).filePath(QStringLiteral("root")); }

QString TScenarioMachine::CreateDatabases()
{
    if (!FDir.isValid())
        return QStringLiteral("no temporary folder");
    try {
        FDatabases = CreateDatabaseSet(Root(), DefaultSqlDir(), DefaultIBAccount(), DefaultNormBaseDir());
    } catch (const std::exception &e) {
        return QStringLiteral("the databases: ") + QString::fromUtf8(e.what());
    }
    return QString();
}

QString TScenarioMachine::Install()
{
    const QString error = CreateDatabases();
    if (!error.isEmpty())
        return error;
    FService = StartService(QProcessEnvironment::systemEnvironment());
    return FService->Error();
}

std::unique_ptr<TScenarioService> TScenarioMachine::StartService(const QProcessEnvironment &env) const
{
    return std::make_unique<TScenarioService>(env, QDir(FDir.path()).filePath(QStringLiteral("BorvinaSvc.out")));
}

QProcessEnvironment TScenarioMachine::WorkstationEnvironment(const QString &name) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[variable, value] : HomeVariables(QDir(FDir.path()).filePath(name)))
        env.insert(QString::fromLatin1(variable), value);
    return env;
}

QProcessEnvironment TScenarioMachine::StartEnvironment(const QString &workstation)
{
    QProcessEnvironment env = WorkstationEnvironment(workstation);
    const QString lock = QDir(FDir.path()).filePath(QStringLiteral("lock-%1").arg(++FStarts));
    QDir().mkpath(lock);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), lock);
    env.insert(QStringLiteral("BORVINA_SVC_PORT"), QString::number(HoldServicePort()));
    return env;
}

int TScenarioMachine::HoldServicePort()
{
    FServicePorts.emplace_back();
    return FServicePorts.back().Port();
}
