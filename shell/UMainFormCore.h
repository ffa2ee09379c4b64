#pragma once
// What the main window keeps from its creation to its destruction beyond
// its widgets: the instance mark, the client and the listener of the
// service, the logon state and the current user's record; and the steps of
// its life that need no window (creation, close, destruction, change of
// user, suspend). The main window holds one and calls it from its event
// handlers.

#include "SharedMem.h"
#include "UPravaOfCurrentUser.h"
#include "UServiceClient.h"

#include <QString>

#include <functional>
#include <memory>

// Power broadcast parameter: the computer is about to suspend.
inline constexpr int PBT_APMSUSPEND = 4;

// Whether the program may stay open over a suspend. Every system this
// program runs on resumes its connections, so it may.
bool CanSlepp();
// Whether a power notice with that parameter closes the main window.
bool WMPoweringCloses(int param);

// The steps of a change of user that belong to the window.
struct TChangeUserSteps {
    // Closes the project, project manager and normative base windows (each
    // project window may ask to save).
    std::function<void()> CloseDocumentWindows;
    // The login with the change-of-user flag (AccessUser); true when a user
    // is logged in.
    std::function<bool()> AccessUser;
    // What follows a login (PostLoginUser).
    std::function<void()> PostLoginUser;
    // Hourglass on (true) and off (false).
    std::function<void(bool busy)> SetBusyCursor;
    // Remembers who is logged in before the login runs, and brings that
    // session back (its databases and settings) after a login that failed
    // half-way; the restore may raise an error of its own.
    std::function<void()> SaveSession;
    std::function<void()> RestoreSession;
    // Shows an error to the user (after the hourglass is off).
    std::function<void(const QString &text)> ShowError;
};

class TMainFormCore {
public:
    // FormCreate: takes over the instance mark that the program entry took
    // (or takes it now when none is given), creates the client (MYCli);
    // no listener yet, not logged on, the start-up still to run.
    explicit TMainFormCore(std::unique_ptr<TSharedMem> instanceMark = nullptr);
    // FormDestroy: releases the process-wide DBN/DSTU coefficient map, frees
    // the client (errors ignored), the listener and both marks.
    ~TMainFormCore();
    TMainFormCore(const TMainFormCore &) = delete;
    TMainFormCore &operator=(const TMainFormCore &) = delete;

    // FormClose: only after a successful logon (TakiDa = 1) the autosave
    // stops and the logoff goes to the service (failures ignored).
    void FormClose(const std::function<void()> &stopAutosave);

    // The listener the start-up started (MySrv from then on).
    void SetListener(std::unique_ptr<TLivenessListener> listener);
    // After the successful logon and login: the normal-run mark is taken,
    // the start-up is over and a logoff is due at the close.
    void LoggedOn();
    // The login failed after the logon: no logoff at the close.
    void LoggedOff() { TakiDa = 0; }

    // actLogOffExecute without the window: closes the document windows,
    // then the login again and, when it succeeds, what follows it. An error
    // of the login ends the change and brings the session before it back;
    // every error is logged and shown once the cursor is restored, which it
    // is on every path. True when a new login took place.
    bool ChangeUser(const TChangeUserSteps &steps);

    const TSharedMem *InstanceMark() const { return FSharedMem.get(); }
    const TSharedMem *NormalRunMark() const { return FSharedMemIsRun.get(); }

    // 0 not logged on, 1 logged on at the service.
    int TakiDa = 0;
    bool FirstZapusk = true;
    bool isPowerBroadcast = false;
    bool OpenLastProject = false;
    TPravaOfCurrentUser CurrentUser;

private:
    std::unique_ptr<TSharedMem> FSharedMem;
    std::unique_ptr<TSharedMem> FSharedMemIsRun;
    std::unique_ptr<TMyClient> FClient;
    std::unique_ptr<TLivenessListener> FListener;
};

// The opening lines of the program log: three lines of 100 blanks, one of
// 100 "=", one of 100 blanks, "Запуск приложения" and "Строка запуска: "
// with the command line.
class TLogProgram;
void WriteStartupLog(TLogProgram &log, const QString &commandLine);
