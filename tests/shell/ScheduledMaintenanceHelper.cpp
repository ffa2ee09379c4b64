// The service module on a data root, as BorvinaSvc runs it, with its timers
// ticked by hand at one moment instead of by the clock: the maintenance
// that the schedule of paramVEZ.ini has for that moment runs once, in this
// process, as the user the test starts it as.
//   scheduled_maintenance_helper <data root> <first port> <yyyy-MM-ddTHH:mm:ss> [<service log>]
// Prints "ran <cron texts>" and exits 0 once the run is over; exits 3 when
// nothing was scheduled for that moment. With a file named, the service's
// log is written there, as BorvinaSvc writes its own.

#include "BaseServicedU.h"
#include "IBEnvironment.h"
#include "TimerMan.h"
#include "UBorvinaService.h"
#include "UServiceLog.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 5)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QDateTime at = QDateTime::fromString(QString::fromLatin1(argv[3]), Qt::ISODate);
    if (!at.isValid())
        return 2;
    if (argc == 5)
        OpenServiceLog(QString::fromLocal8Bit(argv[4]));
    IBUseLockFolder(root);
    TTimerManager manager([at] { return at; }, false);
    auto maintenance = std::make_unique<TServiceMaintenance>(&manager);
    maintenance->Clock = [at] { return at; };
    const TServiceMaintenance *schedule = maintenance.get();
    TServiceOptions options;
    options.Folder = root;
    options.BasePort = static_cast<uint16_t>(QString::fromLatin1(argv[2]).toUInt());
    TBorvinaServerServiceUA service(options, std::move(maintenance));
    service.StartService();
    service.StartWork();
    if (!schedule->Schedule())
        return 3;
    const QStringList crons = schedule->Schedule()->CronTexts();
    const int fired = manager.Tick();
    service.StopWork();
    FlushServiceLog();
    std::printf("ran %d %s\n", fired, qPrintable(crons.join(QLatin1Char('|'))));
    return fired > 0 ? 0 : 3;
}
