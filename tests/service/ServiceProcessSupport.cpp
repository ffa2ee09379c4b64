/*
 * Runs the service executable as a child process for a test and polls it over the network until it
 * is ready. `FPid` is the state the methods share: the constructor sets it from `fork`, a
 * successful `WaitExit` puts it back to -1, and the others act only while it is positive. The two
 * wait functions see just the client, so a child that died early shows up there as a time-out.
 */
#include "ServiceProcessSupport.h"

#include "UServerInfoBlock.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <cstring>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

TServiceProcess::TServiceProcess(const QString &root, uint16_t port, rlim_t descriptorLimit,
                                 const QList<QByteArray> &environment)
{
    const QByteArray exe(BORVINA_SVC_EXE);
    const QByteArray envRoot = "BORVINA_ROOT=" + root.toUtf8();
    const QByteArray envEtc = "BORVINA_ETC=" + root.toUtf8() + "/etc";
    const QByteArray envPort = "BORVINA_SVC_PORT=" + QByteArray::number(port);
    // Everything the child needs is made before the fork: the child
    // only calls execve.
    // The service picks its data root's engine lock folder itself.
    std::vector<char *> env;
    // The entries given take the place of the test's own of their names.
    const auto given = [&](const char *entry) {
        // The '=' is compared too: for "HOME=/tmp" the five bytes "HOME=" must match, so
        // "HOMEPAGE=x" is still inherited.
        for (const QByteArray &e : environment)
            if (const qsizetype name = e.indexOf('='); name > 0 && strncmp(entry, e.constData(), size_t(name) + 1) == 0)
                return true;
        return false;
    };
    for (char **e = environ; *e; ++e)
        if (strncmp(*e, "BORVINA_", 8) != 0 && strncmp(*e, "FIREBIRD_LOCK=", 14) != 0 && !given(*e))
            env.push_back(*e);
    // The vector holds bare pointers, so the byte arrays behind them must stay alive and unchanged
    // until `execve`.
    env.push_back(const_cast<char *>(envRoot.constData()));
    env.push_back(const_cast<char *>(envEtc.constData()));
    env.push_back(const_cast<char *>(envPort.constData()));
    for (const QByteArray &entry : environment)
        env.push_back(const_cast<char *>(entry.constData()));
    env.push_back(nullptr);
    char *argv[] = {const_cast<char *>(exe.constData()), nullptr};
    const rlimit limit{descriptorLimit, descriptorLimit};
    FPid = fork();
    if (FPid == 0) {
        // A limit of 0 keeps the inherited one. `_exit` skips the exit handlers and stdio buffers
        // copied from the test; 126 means the limit failed, 127 that the program did not start.
        if (descriptorLimit > 0 && setrlimit(RLIMIT_NOFILE, &limit) != 0)
            _exit(126);
        execve(exe.constData(), argv, env.data());
        _exit(127);
    }
}

TServiceProcess::~TServiceProcess()
{
    if (FPid > 0) {
        kill(FPid, SIGKILL);
        waitpid(FPid, nullptr, 0);
    }
}

void TServiceProcess::Signal(int sig)
{
    if (FPid > 0)
        kill(FPid, sig);
}

int TServiceProcess::Stop(int timeoutMs)
{
    if (FPid <= 0)
        return -1;
    Signal(SIGTERM);
    return WaitExit(timeoutMs);
}

int TServiceProcess::WaitExit(int timeoutMs)
{
    if (FPid <= 0)
        return -1;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        int status = 0;
        if (waitpid(FPid, &status, WNOHANG) == FPid) {
            // Once reaped, the number may be given to another process, so it must not be signalled
            // again.
            FPid = -1;
            // Death by a signal is told apart from an exit: SIGKILL (9) gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        QThread::msleep(20);
    }
    // `FPid` is kept here, so the destructor still kills and reaps the child.
    return -1;
}

bool WaitUntilListening(TMyClient &client)
{
    QElapsedTimer t;
    t.start();
    while (!client.TryConnect()) {
        if (t.elapsed() > StartBoundMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

bool WaitUntilServing(TMyClient &client)
{
    if (!WaitUntilListening(client))
        return false;
    // The clock starts anew, so both waits together may take about twice `StartBoundMs`.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < StartBoundMs) {
        // A failed request counts as not ready yet and is tried again.
        try {
            TServiceReply r = TServiceRequest(CallSig, cmdStatus).Send(client);
            TServerInfoBlock b;
            if (r.Status == cmdStatus && b.ReadFrom(r.Body) && b.WorkMode == wmServing)
                return true;
        } catch (const std::exception &) {
        }
        QThread::msleep(20);
    }
    return false;
}
