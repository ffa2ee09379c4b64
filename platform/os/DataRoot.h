#pragma once
// The one folder of machine-wide writable files: the service's parameter,
// state and log files, the users database, the domains' databases, archives
// and the machine registry store's fallback.

#include <QString>

// $BORVINA_ROOT when set; else /var/lib/borvina for root and
// $XDG_DATA_HOME/borvina (default ~/.local/share/borvina) for other users.
// The folder is not created here.
QString DataRoot();
