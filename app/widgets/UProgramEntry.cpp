#include "UProgramEntry.h"

#include "Foundation.h"
#include "IBLog.h"
#include "Translation.h"
#include "UClassLogFile.h"
#include "UConstStr.h"
#include "UFailureText.h"
#include "UMainFormCore.h"
#include "UMainForm.h"
#include "ShutdownSignals.h"
#include "UProtocol.h"
#include "UdmData.h"
#include "URatesNames.h"
#include "UWakeUpDB.h"
#include "UShutdown.h"
#include "UXMLNews.h"
#include "UdmIni.h"
#include "Util3.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>

namespace {

// How many deliveries of events are under way on this thread, one inside
// the other (EventDeliveryDepth).
thread_local int DeliveryDepth = 0;

// An exception that ends the handling of an event (a command, a click) is
// written to the log and shown; the program goes on. Every delivery is
// counted while it runs.
class TBorvinaApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        struct TDepth {
            TDepth() { ++DeliveryDepth; }
            ~TDepth() { --DeliveryDepth; }
        } depth;
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &e) {
            ReportException(CommandFailureText(e));
        } catch (...) {
            ReportException(QString());
        }
        return false;
    }

private:
    static void ReportException(const QString &text)
    {
        if (LogFile)
            LogFile->Write(QStringLiteral("Exception: ") + text);
        QVMessageBox(text.isEmpty() ? Tr(QStringLiteral("Ошибка при выполнении команды.")) : text, ProgramName,
                     MB_ICONERROR);
    }
};

// Binds what the main data module needs of the users-database module.
void LinkDataModules(TdmData &data, TdmIni &ini)
{
    data.Links.GetPathToNdi = [&ini](const QString &name, const QString &ip, const QString &key, const QString &port) {
        return ini.IniDB_GetPathToNdi(name, ip, key, port);
    };
    data.Links.GetPathToProj = [&ini](const QString &name, const QString &ip, const QString &key, const QString &port) {
        return ini.IniDB_GetPathToProj(name, ip, key, port);
    };
    data.Links.LoadProcentNames = [&data] { LoadProcentNames(data.sqNdi); };
    data.Links.LoadConstElNames = [&data] { LoadConstElNames(data.sqNdi); };
    data.Links.RestartKeepAlive = RestartWakeUpDB;
    data.Links.UsersDatabase = [&ini] { return &ini.DBINI; };
}

} // namespace

int EventDeliveryDepth() { return DeliveryDepth; }

int ProgramEntry(int argc, char **argv, const TProgramParts &parts)
{
    // 1. A main program of this user runs already: end without a word.
    auto instanceMark = std::make_unique<TSharedMem>(InstanceMarkName);
    if (!instanceMark->Created())
        return 0;
    // 2. The interface starts in Ukrainian; the per-user settings may
    // switch it later.
    UseLanguage(QStringLiteral("uk"));
    // 3.
    TBorvinaApplication app(argc, argv);
    // No display name: a desktop's platform appends it to every window title
    // that is not that name, and the program's titles name it already.
    // Qt's own dialogs (printing, files) speak the interface language too.
    InstallQtTranslations();
    InitFoundation();
    SetProtocolPassPhrase(ProtocolPassPhraseSetting());
    // 4.
    OpenLogFile(LogFileNameFor(QCoreApplication::applicationFilePath()));
    SetIBLogSink([](const QString &line) { LogFile->Write(line); });
    QStringList commandLine = QCoreApplication::arguments();
    WriteStartupLog(*LogFile, commandLine.join(QLatin1Char(' ')));
    if (parts.BindModel)
        parts.BindModel();

    // 5. The data modules, then the main window; freed in reverse order.
    int rc = 0;
    {
        auto data = std::make_unique<TdmData>();
        dmData = data.get();
        auto ini = std::make_unique<TdmIni>();
        dmIni = ini.get();
        LinkDataModules(*data, *ini);
        std::unique_ptr<QWidget> mainWindow =
            parts.CreateMainWindow ? parts.CreateMainWindow(std::move(instanceMark)) : nullptr;
        // SIGTERM, SIGINT and SIGHUP end the program through its own
        // shut-down, never with its database connections cut under it. Its
        // deadline counts from the signal's arrival, whatever keeps the
        // main window from taking the signal meanwhile.
        TShutdownSignals endSignals(
            [](int signo) {
                if (MainForm)
                    MainForm->ShutdownBySignal(signo);
                else
                    QCoreApplication::exit(0);
            },
            nullptr, [] { ArmShutdownDeadline(); });
        if (!endSignals.Active())
            LogFile->Write(QStringLiteral("Сигналы завершения не перехвачены"));
        if (mainWindow) {
            mainWindow->show();
            rc = QApplication::exec();
            // A news check still running would report to the main window
            // and use the network layer while the process tears it down.
            if (!StopNewsChecks())
                LogFile->Write(QStringLiteral("Проверка новостей не завершилась"));
            mainWindow.reset();
        } else {
            LogFile->Write(QStringLiteral("Главное окно не создано"));
        }
        // The keep-alive connection ends before the database layer goes.
        StopWakeUpDB();
        dmIni = nullptr;
        ini.reset();
        dmData = nullptr;
        data.reset();
    }
    SetIBLogSink(nullptr);
    return rc;
}
