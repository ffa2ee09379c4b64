#pragma once
// The start-up of the administrator program: the user it runs as (the data
// root's owner), one instance per user (a second start brings the running
// window to the front and ends), the interface language, the log, the
// slots of the model bound to the windows, the main window and the message
// loop. A logout (SIGTERM, SIGHUP) closes the main window.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class TSharedMem;
class TfmMain;

struct TAdminProgramParts {
    // Binds the slots of the model to the program's windows (AdminDialogs).
    std::function<void()> BindModel;
    // The main window, started on the data root; it keeps the mark.
    std::function<std::unique_ptr<TfmMain>(std::unique_ptr<TSharedMem> mark, const QString &dataRoot)>
        CreateMainWindow;
};

TAdminProgramParts AdminProgramParts();

// Runs the program; the process's exit code.
int AdminProgramEntry(int argc, char **argv, const TAdminProgramParts &parts);

// Who the program runs as, by the effective user and the data root's owner
// (none when the data root does not exist yet): its owner stays; root
// becomes the owner; anybody else is refused.
enum class TAdminUserChoice { Stay, Switch, Refuse };
TAdminUserChoice ChooseAdminUser(unsigned effectiveUid, std::optional<unsigned> dataRootOwner);

// The channel on which a second start reaches the running instance.
class TAdminInstanceChannel : public QObject {
public:
    // The local socket of the user's running instance.
    static QString ServerName();
    // Listens; `raise` runs for every start that reaches it. False when the
    // socket cannot be made.
    bool Listen(std::function<void()> raise);
    // Asks the running instance to come to the front; whether it answered.
    static bool RaiseRunning(int timeoutMs = 3000);

private:
    QLocalServer *FServer = nullptr;
};
