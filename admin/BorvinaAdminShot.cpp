// BorvinaAdminShot: the administrator program's windows as pictures for the
// README, made on the data root of BORVINA_ROOT; then it closes.
//
//   BORVINA_SHOT_SCENE  "main" (default): the main window, into
//                       BORVINA_SHOT_FILE (default admin-main.png);
//                       "status": the service's status page as it looks
//                       with two workstations connected (admin-status.png);
//                       "scheduler": the maintenance schedule dialog
//                       (admin-scheduler.png).
//
// Exit code 0 when the picture was written, 1 otherwise.

#include "DataRoot.h"
#include "Foundation.h"
#include "IBEnvironment.h"
#include "SharedMem.h"
#include "Translation.h"
#include "UAdminGlobals.h"
#include "UAdminProgram.h"
#include "UProtocol.h"
#include "UfmMain.h"
#include "UfmScheduler.h"
#include "Util3.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>

#include <cstdio>

namespace {

void Settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool SaveShot(QWidget *widget, const QString &file)
{
    if (!widget->grab().save(file, "PNG")) {
        std::fprintf(stderr, "BorvinaAdminShot: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("written %s\n", qPrintable(file));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    UseLanguage(QStringLiteral("uk"));
    QApplication app(argc, argv);
    const QString root = QDir(DataRoot()).absolutePath();
    IBUseLockFolder(root);
    InitFoundation();
    SetProtocolPassPhrase(ProtocolPassPhraseSetting());
    const TAdminProgramParts parts = AdminProgramParts();
    parts.BindModel();
    const QString scene = qEnvironmentVariable("BORVINA_SHOT_SCENE", QStringLiteral("main"));
    std::unique_ptr<TfmMain> window = parts.CreateMainWindow(nullptr, root);
    window->resize(900, 560);
    window->show();
    Settle(500);
    bool ok = false;
    if (scene == QLatin1String("main")) {
        ok = SaveShot(window.get(), qEnvironmentVariable("BORVINA_SHOT_FILE", QStringLiteral("admin-main.png")));
    } else if (scene == QLatin1String("status")) {
        // The service of the picture has nobody logged on: two workstations
        // are added to what it answered.
        TServiceLink &link = window->Link();
        link.WorkstationList = {
            {QStringLiteral("BUH-1[192.168.0.21:41001]"),
             TAdminConnectedInfo{QStringLiteral("192.168.0.21"), 41001, QDateTime::currentDateTime(), QStringLiteral("Іванова")}},
            {QStringLiteral("KOSHTORYS-2[192.168.0.22:41001]"),
             TAdminConnectedInfo{QStringLiteral("192.168.0.22"), 41001, QDateTime::currentDateTime(), QStringLiteral("Петренко")}},
        };
        window->BuildStatusPage();
        Settle(200);
        ok = SaveShot(window.get(), qEnvironmentVariable("BORVINA_SHOT_FILE", QStringLiteral("admin-status.png")));
    } else if (scene == QLatin1String("scheduler")) {
        TAdminCore &core = window->Core();
        TfmScheduler dialog(core.G.SettingsFileName, ProgramTitle(), &core.ibNb, core.G.ArchiveFolder, window.get());
        dialog.show();
        Settle(300);
        ok = SaveShot(&dialog, qEnvironmentVariable("BORVINA_SHOT_FILE", QStringLiteral("admin-scheduler.png")));
    } else {
        std::fprintf(stderr, "BorvinaAdminShot: no scene %s\n", qPrintable(scene));
    }
    window.reset();
    return ok ? 0 : 1;
}
