#include "DataRoot.h"

#include <QDir>

#include <unistd.h>

QString DataRoot()
{
    const QString env = qEnvironmentVariable("BORVINA_ROOT");
    if (!env.isEmpty())
        return env;
    if (geteuid() == 0)
        return QStringLiteral("/var/lib/borvina");
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (xdg.isEmpty())
        xdg = QDir::homePath() + QStringLiteral("/.local/share");
    return xdg + QStringLiteral("/borvina");
}
