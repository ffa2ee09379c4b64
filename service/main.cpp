// BorvinaSvc: the server service as a daemon in the foreground. It binds its
// ports, serves clients until SIGTERM (or SIGINT), then stops work, saves
// its state and ends. SIGUSR1 dumps the server-information block to
// "info.bin". The files of the service live in the data root; the process
// holds "BorvinaSvc.pid" there while it runs, so a second one on the same
// data root refuses to start. Its log is "BorvinaSvc.log" there; the logs
// of the runs before, and the files of this run's log closed for their
// size, are kept as "BorvinaSvc.log.1" and on. The files it makes are
// closed to other users (umask 027).

#include "BaseServicedU.h"
#include "DataRoot.h"
#include "IBEnvironment.h"
#include "IBLog.h"
#include "PidFile.h"
#include "UBorvinaService.h"
#include "UClassLogFile.h"
#include "UProtocol.h"
#include "UServiceLog.h"
#include "UServiceProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// SIGTERM, SIGINT and SIGUSR1 are blocked in every thread (threads inherit
// the mask) and read from a descriptor in the event loop instead. The
// database client library installs handlers of its own that shut its engine
// down from another thread when such a signal arrives, racing the orderly
// end of the service; blocked signals never reach a handler.
int BlockSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR1);
    if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return -1;
    ::signal(SIGPIPE, SIG_IGN);
    return ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

} // namespace

int main(int argc, char *argv[])
{
    // Before any thread exists.
    const int signalFd = BlockSignals();
    ::umask(027);
    const int64_t descriptors = RaiseDescriptorLimit();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("BorvinaSvc"));

    const QString root = DataRoot();
    if (!QDir().mkpath(root)) {
        std::fprintf(stderr, "BorvinaSvc: the data root %s cannot be created\n", qPrintable(root));
        return 1;
    }
    TPidFile pidFile(QDir(root).filePath(ServicePidFileName));
    if (!pidFile.Acquire()) {
        std::fprintf(stderr, "BorvinaSvc: already running on %s (process %lld)\n", qPrintable(root),
                     static_cast<long long>(TPidFile::RunningPid(pidFile.FileName())));
        return 1;
    }
    OpenServiceLog(root + QStringLiteral("/BorvinaSvc.log"));
    SetIBLogSink(ServiceLog);
    ServiceLog(QStringLiteral("BorvinaSvc %1, data root %2").arg(ServiceVersionText(), root));
    // Before the first database call: the engine's lock folder of this data
    // root, so that services of other data roots or users never share one.
    ServiceLog(QStringLiteral("Database engine lock folder %1").arg(IBUseLockFolder(root)));
    SetProtocolPassPhrase(ProtocolPassPhraseSetting());

    if (signalFd < 0) {
        std::fprintf(stderr, "BorvinaSvc: the signals cannot be received\n");
        return 1;
    }
    // Nothing is read from the standard input; the database engine would
    // wait there for "the next volume" of a damaged backup being restored.
    const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        ::close(devNull);
    }
    TServiceOptions options;
    options.Folder = root;
    options.DescriptorLimit = descriptors;
    // The first port may be moved for tests and for a second installation.
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("BORVINA_SVC_PORT", &ok);
    if (ok && port > 0 && port < 65536)
        options.BasePort = static_cast<uint16_t>(port);

    int rc = 0;
    {
        TBorvinaServerServiceUA service(options, std::make_unique<TServiceMaintenance>());
        service.StartService();
        service.StartWork();
        ServiceLog(QStringLiteral("Listening on %1").arg(service.PublishedPort()));

        QSocketNotifier notifier(signalFd, QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            signalfd_siginfo info = {};
            while (::read(signalFd, &info, sizeof info) == ssize_t(sizeof info)) {
                if (info.ssi_signo == SIGUSR1)
                    service.HandleServiceControl(ControlDumpInfo);
                else
                    QCoreApplication::quit();
            }
        });
        // The counts of the failures that clients caused in an interval are
        // logged soon after it ends, not only with the next failure.
        QTimer logTick;
        QObject::connect(&logTick, &QTimer::timeout, [] { TickServiceLog(); });
        logTick.start(5000);
        rc = app.exec();
        service.StopWork();
    }
    FlushServiceLog();
    ServiceLog(QStringLiteral("BorvinaSvc ended"));
    return rc;
}
