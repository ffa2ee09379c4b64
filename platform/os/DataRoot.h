#pragma once
// The one folder of machine-wide writable files: the service's parameter,
// state and log files, the users database, the domains' databases, archives
// and the machine registry store's fallback.

#include <QString>

#include <functional>

// $BORVINA_ROOT when set; else /var/lib/borvina for root and
// $XDG_DATA_HOME/borvina (default ~/.local/share/borvina) for other users.
// The folder is not created here.
QString DataRoot();

// The same rule for a process of the given effective user whose
// environment variables `variable` gives (the home folder from HOME).
QString DataRootOf(const std::function<QString(const char *)> &variable, bool superUser);
