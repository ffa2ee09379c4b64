#include "UServiceProcess.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>

int64_t RaiseDescriptorLimit()
{
    rlimit rl = {};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0)
        return 1024;
    if (rl.rlim_cur < rl.rlim_max) {
        rlimit raised = rl;
        raised.rlim_cur = rl.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            rl = raised;
    }
    return rl.rlim_cur == RLIM_INFINITY ? INT32_MAX : static_cast<int64_t>(rl.rlim_cur);
}

int ConnectionsForDescriptors(int64_t descriptorLimit, int ports)
{
    // The engine, the log, the probes and the listeners keep a few hundred.
    const int64_t spare = std::max<int64_t>(descriptorLimit - 256, 32);
    return static_cast<int>(std::clamp<int64_t>(spare / std::max(ports, 1), 16, 512));
}
