#include "UServiceProcess.h"

#include "UServer.h"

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
    // Half the budget for the connections open on every port together; the
    // other half for the ones held back and for the newcomers that take the
    // place of the least useful open ones.
    const int64_t places = TConnectionBudget::PlacesFor(descriptorLimit);
    return static_cast<int>(std::clamp<int64_t>(places / (2 * std::max(ports, 1)), 16, 512));
}
