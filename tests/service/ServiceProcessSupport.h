#pragma once
// The real BorvinaSvc executable, started by a test on a data root of its
// own and driven over loopback.

#include "UClient.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <sys/resource.h>
#include <sys/types.h>

// The service process: started with the data root, the registry root and
// the first port in its environment (and, when given, a limit of open
// descriptors and further "NAME=value" entries of its environment); stopped
// with SIGTERM, killed when still running at the end.
class TServiceProcess {
public:
    TServiceProcess(const QString &root, uint16_t port, rlim_t descriptorLimit = 0,
                    const QList<QByteArray> &environment = {});
    ~TServiceProcess();
    TServiceProcess(const TServiceProcess &) = delete;
    TServiceProcess &operator=(const TServiceProcess &) = delete;

    bool Started() const { return FPid > 0; }
    pid_t Pid() const { return FPid; }
    // Only ever the child itself: never a pid of 0 or below.
    void Signal(int sig);
    // Waits for the end after SIGTERM; the exit status, or -1 on time-out
    // (or when it has ended already).
    int Stop(int timeoutMs);
    // Waits for the end; the exit status, or -1 on time-out.
    int WaitExit(int timeoutMs);

private:
    pid_t FPid = -1;
};

// How long a start may take before a test gives up on it: a bound that
// catches a service that never comes, not a slow one (a start that mends
// killed maintenance restores databases first, and a busy machine is slow).
inline constexpr qint64 StartBoundMs = 120000;

// Waits until the service's port takes connections.
bool WaitUntilListening(TMyClient &client);
// Waits until the service has started work: between binding its ports and
// the start of work it answers in paused mode.
bool WaitUntilServing(TMyClient &client);
