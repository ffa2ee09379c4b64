/*
 * Runs a private Firebird server process for a test. Begin() checks that the binary is there,
 * Prepare() fills the temporary folder with the configuration and a security database made through
 * isql-fb, and Start() forks the server and polls until its port answers. Stop() ends the process
 * and collects it; Start() can then run again, because folder, port and password stay the same.
 * FPid above zero means a started process not yet collected, and FError holds the text of the step
 * that failed until a start succeeds.
 */
#include "TestFirebirdServer.h"

#include "IBEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Letters and digits only, so the password can stand between single quotes in the SQL of Prepare()
// without escaping. The array's size counts the closing zero: 57 bytes, hence bounded(56), which
// gives 0 to 55.
QString RandomPassword()
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString text;
    for (int i = 0; i < 16; ++i)
        text += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]);
    return text;
}

// The held socket of FPortHold is bound but does not listen, so it cannot be what accepts this
// connection.
bool Listens(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    return socket.waitForConnected(200);
}

} // namespace

QString TTestFirebirdServer::ServerBinary()
{
    const QByteArray env = qgetenv("BORVINA_FIREBIRD_SERVER");
    return env.isEmpty() ? QStringLiteral("/usr/sbin/firebird") : QString::fromLocal8Bit(env);
}

TTestFirebirdServer::TTestFirebirdServer() { Begin(); }

TTestFirebirdServer::TTestFirebirdServer(const TTestUser &runAs) : FRunAs(runAs) { Begin(); }

void TTestFirebirdServer::Begin()
{
    // FMissing is set apart from FError so that a test can skip on a machine without the server
    // but fail on other errors.
    if (!QFileInfo(ServerBinary()).isExecutable()) {
        FMissing = true;
        FError = QStringLiteral("no Firebird server at %1 (package firebird3.0-server)").arg(ServerBinary());
        return;
    }
    if (Prepare())
        Start();
}

// Runs before the members are destroyed, so the folder is not removed under a running server.
TTestFirebirdServer::~TTestFirebirdServer() { Stop(); }

QString TTestFirebirdServer::ServerText() const { return QStringLiteral("127.0.0.1/%1").arg(FPort); }

QString TTestFirebirdServer::Connection(const QString &file) const { return ServerText() + QLatin1Char(':') + file; }

QString TTestFirebirdServer::DataFolder() const { return FDir.filePath(QStringLiteral("data")); }

bool TTestFirebirdServer::Prepare()
{
    if (!FDir.isValid()) {
        FError = QStringLiteral("no temporary folder");
        return false;
    }
    FPort = FPortHold.Port();
    FPassword = RandomPassword();
    const QDir dir(FDir.path());
    dir.mkpath(QStringLiteral("lock"));
    dir.mkpath(QStringLiteral("data"));
    const QString security = dir.filePath(QStringLiteral("security3.fdb"));
    QFile conf(dir.filePath(QStringLiteral("firebird.conf")));
    if (FPort == 0 || !conf.open(QIODevice::WriteOnly)) {
        FError = QStringLiteral("no port or no firebird.conf");
        return false;
    }
    // SecurityDatabase points at the file made below, and Srp is both the login method and the
    // user manager, matching the "using plugin Srp" that creates SYSDBA.
    conf.write(QStringLiteral("ServerMode = Super\n"
                              "RemoteServicePort = %1\n"
                              "RemoteBindAddress = 127.0.0.1\n"
                              "SecurityDatabase = %2\n"
                              "AuthServer = Srp\n"
                              "UserManager = Srp\n"
                              "UdfAccess = None\n")
                   .arg(FPort)
                   .arg(security)
                   .toUtf8());
    // Closed now so that the text is on disk before isql-fb reads it.
    conf.close();
    // The message file and the character-set module of the programs' own
    // configuration: the server finds both beside its firebird.conf, the
    // module only as a real file there.
    const QDir shipped(IBDefaultConfigDir());
    dir.mkpath(QStringLiteral("intl"));
    QFile::copy(shipped.filePath(QStringLiteral("firebird.msg")), dir.filePath(QStringLiteral("firebird.msg")));
    QFile::copy(shipped.filePath(QStringLiteral("intl/fbintl")), dir.filePath(QStringLiteral("intl/fbintl")));

    // The security database, made and given its SYSDBA by the embedded
    // engine under this configuration.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // FIREBIRD makes the engine take its firebird.conf from this folder.
    env.insert(QStringLiteral("FIREBIRD"), FDir.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), dir.filePath(QStringLiteral("lock")));
    // Gives an empty text on success. Anything on standard error counts as failure, even with exit
    // code 0.
    const auto isql = [&](const QStringList &args, const QString &input) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("isql-fb"), QStringList{QStringLiteral("-q")} + args);
        if (!p.waitForStarted(10000))
            return QStringLiteral("isql-fb does not start (package firebird3.0-utils)");
        p.write(input.toUtf8());
        // The end of input is what makes isql-fb finish; otherwise it would wait for more
        // statements until the time limit.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        const QString errors = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return p.exitCode() == 0 && errors.isEmpty() ? QString() : QStringLiteral("isql-fb: ") + errors;
    };
    FError = isql({}, QStringLiteral("create database '%1';\n").arg(security));
    if (FError.isEmpty())
        FError = isql({QStringLiteral("-user"), QStringLiteral("SYSDBA"), security},
                      QStringLiteral("create user SYSDBA password '%1' using plugin Srp;\ncommit;\n").arg(FPassword));
    // Comes last because the files made above belong to the user running the test; one made after
    // this step would not be handed over.
    if (FError.isEmpty() && FRunAs && !GiveToUser(FDir.path(), FRunAs->Uid, FRunAs->Gid))
        FError = QStringLiteral("the server's folder cannot be given to its user");
    return FError.isEmpty();
}

bool TTestFirebirdServer::Start()
{
    if (FPid > 0)
        return true;
    const QByteArray binary = QFile::encodeName(ServerBinary());
    // The environment is built before the fork, so the child need not allocate memory for it.
    // Inherited FIREBIRD entries are left out, as a name listed twice would make it unclear which
    // one counts.
    std::vector<QByteArray> envText;
    for (const QString &entry : QProcess::systemEnvironment())
        if (!entry.startsWith(QLatin1String("FIREBIRD=")) && !entry.startsWith(QLatin1String("FIREBIRD_LOCK=")))
            envText.push_back(entry.toLocal8Bit());
    envText.push_back("FIREBIRD=" + QFile::encodeName(FDir.path()));
    envText.push_back("FIREBIRD_LOCK=" + QFile::encodeName(FDir.filePath(QStringLiteral("lock"))));
    // These pointers lead into envText, which must not change from here until execve.
    std::vector<char *> envp;
    for (QByteArray &e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray out = QFile::encodeName(FDir.filePath(QStringLiteral("server.out")));
    // Taken before the fork: if the test ends before the child has asked for its death signal,
    // that signal does not come, but getppid() then differs from this value and the child leaves.
    const pid_t parent = ::getpid();

    const pid_t pid = ::fork();
    if (pid < 0) {
        FError = QStringLiteral("fork failed");
        return false;
    }
    if (pid == 0) {
        // The server must not outlive the test.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent || (FRunAs && !BecomeTestUser(*FRunAs)))
            ::_exit(127);
        // Appends, so the output of earlier starts is kept, and also shows up in the error text
        // below.
        if (FILE *f = std::freopen(out.constData(), "a", stdout))
            (void)f;
        ::dup2(STDOUT_FILENO, STDERR_FILENO);
        char *argv[] = {const_cast<char *>(binary.constData()), nullptr};
        ::execve(binary.constData(), argv, envp.data());
        ::_exit(127);
    }
    FPid = pid;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 15000) {
        int status = 0;
        // Also catches a child that left with 127 because it could not become the user or execute
        // the binary. waitpid has collected it, so FPid is reset at once.
        if (::waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = -1;
            QFile f(QString::fromLocal8Bit(out));
            f.open(QIODevice::ReadOnly);
            FError = QStringLiteral("the server ended at start: ") + QString::fromLocal8Bit(f.readAll());
            return false;
        }
        if (Listens(FPort)) {
            FError.clear();
            return true;
        }
        QThread::msleep(50);
    }
    // A process that runs without listening is ended too, so Running() is false after a failed
    // start.
    Stop();
    FError = QStringLiteral("the server does not listen on port %1").arg(FPort);
    return false;
}

QString TTestFirebirdServer::Gfix(const QString &file, const QStringList &args) const
{
    QProcess p;
    // The account through the environment, not on a command line.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), Account().UserName);
    env.insert(QStringLiteral("ISC_PASSWORD"), Account().Password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("gfix"), args + QStringList{Connection(file)});
    if (!p.waitForStarted(10000))
        return QStringLiteral("gfix does not start (package firebird3.0-utils)");
    if (!p.waitForFinished(60000))
        return QStringLiteral("gfix did not end");
    // Both streams are read, and any output counts as an error even when gfix exits with 0.
    const QString errors = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput()).trimmed();
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && errors.isEmpty()
               ? QString()
               : QStringLiteral("gfix: ") + (errors.isEmpty() ? QStringLiteral("failed") : errors);
}

// Does nothing when no process is held, so the destructor may call it after a test already has.
void TTestFirebirdServer::Stop()
{
    if (FPid <= 0)
        return;
    ::kill(FPid, SIGTERM);
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    // Zero means the child is still running; another result ends the wait.
    while (::waitpid(FPid, &status, WNOHANG) == 0) {
        if (timer.elapsed() > 10000) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, &status, 0);
            break;
        }
        QThread::msleep(20);
    }
    // Once collected, the number may be given to another process, which a later kill would hit.
    FPid = -1;
}
