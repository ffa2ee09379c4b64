// Runs the maintenance of one database of this machine and kills its own
// process (SIGKILL, as kill -9 does) at the named step: the tests of the
// recovery need a maintenance cut short.
//   repack_crash_helper <database> <archive root> <mask> <step>
// step: Copied, BackingUp, BackedUp, Restoring, Restored or Swapped.
// Exits 3 when the step never came. FIREBIRD_LOCK must name a lock folder
// of this process alone: a process killed inside the embedded engine may
// leave the engine's shared memory locked for every other process of that
// folder.

#include "BaseServicedU.h"
#include "UUsersDatabase.h"

#include <QDir>
#include <QFileInfo>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const QString database = QString::fromLocal8Bit(argv[1]);
    const QString step = QString::fromLatin1(argv[4]);
    const QStringList steps = {QStringLiteral("Copied"),    QStringLiteral("BackingUp"), QStringLiteral("BackedUp"),
                               QStringLiteral("Restoring"), QStringLiteral("Restored"),  QStringLiteral("Swapped")};
    const int at = steps.indexOf(step);
    if (at < 0)
        return 2;
    const QByteArray lock = qgetenv("FIREBIRD_LOCK");
    if (lock.isEmpty() || lock.startsWith("/tmp/firebird")) {
        std::fprintf(stderr, "repack_crash_helper: FIREBIRD_LOCK must name a folder of its own\n");
        return 2;
    }
    TMaintenanceSettings s;
    s.ServiceFolder = QFileInfo(database).absolutePath() + QLatin1Char('/');
    s.ComputerName = QStringLiteral("localhost");
    s.FirebirdPort = QStringLiteral("3050");
    s.Account = DefaultIBAccount();
    s.Config = TNumberCD(ServiceConfigCode);
    s.ArchiveRoot = QString::fromLocal8Bit(argv[2]);
    s.RepackProbe = [&](TRepackStep reached, const QString &) {
        if (static_cast<int>(reached) == at) {
            std::fflush(nullptr);
            ::kill(::getpid(), SIGKILL);
        }
    };
    TDomainRow row;
    row.NameW = QStringLiteral("cut short");
    row.FileName = database;
    row.DmnType = 2;
    TClassBaseServiced serviced(s, row, static_cast<uint16_t>(QString::fromLatin1(argv[3]).toUInt()),
                                QDateTime::currentDateTime());
    serviced.Service();
    std::fprintf(stderr, "%s\n%s\n", qPrintable(serviced.Errors.Archive), qPrintable(serviced.Errors.Repack));
    return 3;
}
