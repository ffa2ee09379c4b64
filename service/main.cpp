// BorvinaSvc: the server service as a daemon in the foreground. It binds its
// ports, serves clients until SIGTERM (or SIGINT), then stops work, saves
// its state and ends. SIGUSR1 dumps the server-information block to
// "info.bin". The files of the service live in the data root; the process
// holds "BorvinaSvc.pid" there while it runs, so a second one on the same
// data root refuses to start.

#include "DataRoot.h"
#include "IBLog.h"
#include "PidFile.h"
#include "UBorvinaService.h"
#include "UClassLogFile.h"
#include "UProtocol.h"
#include "UServiceLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

int SignalPipe[2] = {-1, -1};

void OnSignal(int sig)
{
    const char c = sig == SIGUSR1 ? 'U' : 'T';
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[1], &c, 1);
}

void InstallSignals()
{
    if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGUSR1, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("BorvinaSvc"));

    const QString root = DataRoot();
    if (!QDir().mkpath(root)) {
        std::fprintf(stderr, "BorvinaSvc: the data root %s cannot be created\n", qPrintable(root));
        return 1;
    }
    TPidFile pidFile(root + QStringLiteral("/BorvinaSvc.pid"));
    if (!pidFile.Acquire()) {
        std::fprintf(stderr, "BorvinaSvc: already running on %s (process %lld)\n", qPrintable(root),
                     static_cast<long long>(TPidFile::RunningPid(pidFile.FileName())));
        return 1;
    }
    OpenLogFile(root + QStringLiteral("/BorvinaSvc.log"));
    SetIBLogSink(ServiceLog);
    ServiceLog(QStringLiteral("BorvinaSvc %1, data root %2").arg(ServiceVersionText(), root));
    SetProtocolPassPhrase(ProtocolPassPhraseSetting());

    InstallSignals();
    TServiceOptions options;
    options.Folder = root;
    // The first port may be moved for tests and for a second installation.
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("BORVINA_SVC_PORT", &ok);
    if (ok && port > 0 && port < 65536)
        options.BasePort = static_cast<uint16_t>(port);

    int rc = 0;
    {
        TBorvinaServerServiceUA service(options);
        service.StartService();
        service.StartWork();
        ServiceLog(QStringLiteral("Listening on %1").arg(service.PublishedPort()));

        QSocketNotifier notifier(SignalPipe[0], QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            char c = 0;
            while (::read(SignalPipe[0], &c, 1) == 1) {
                if (c == 'U')
                    service.HandleServiceControl(ControlDumpInfo);
                else
                    QCoreApplication::quit();
            }
        });
        rc = app.exec();
        service.StopWork();
    }
    ServiceLog(QStringLiteral("BorvinaSvc ended"));
    return rc;
}
