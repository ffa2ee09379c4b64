// Restores a backup through the embedded engine's services in a process of
// its own, so that a test can give it a terminal.
//   db_restore_helper <backup> <database>
// Exit code 0: the restore ended (its report on stdout); 1: it failed.

#include "IBServices.h"

#include <QString>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    try {
        TIBServices svc(QString(), DefaultIBAccount());
        const QStringList lines =
            svc.Restore(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), false, true);
        for (const QString &line : lines)
            std::printf("%s\n", qPrintable(line));
    } catch (const EIBError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
