#include "UServiceProcess.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>

QString FirebirdLockFolder(const QString &dataRoot) { return QDir(dataRoot).absoluteFilePath(QStringLiteral("firebird-lock")); }

QString UseFirebirdLockFolder(const QString &dataRoot)
{
    const QByteArray set = qgetenv("FIREBIRD_LOCK");
    if (!set.isEmpty())
        return QFile::decodeName(set);
    const QString folder = FirebirdLockFolder(dataRoot);
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU | S_IRWXG);
    ::setenv("FIREBIRD_LOCK", QFile::encodeName(folder).constData(), 1);
    return folder;
}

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
