/*
 * Carries the main window's state through creation, logon, change of user, close and destruction
 * without touching a widget. The core owns the client and the listener, while the globals MYCli
 * and MySrv only point at them, so a step that replaces or frees one must also move its pointer.
 * LoggedOn sets TakiDa to 1, and FormClose acts on that value only. Steps that need the window
 * come in as callbacks, each tested before use, so a caller may leave some empty.
 */
#include "UMainFormCore.h"

#include "UClassLogFile.h"
#include "UDbnDstuCollKoeff.h"

#include <QStringList>

bool CanSlepp() { return true; }

// CanSlepp returns true, so the result is false for every parameter; PBT_APMSUSPEND matters only
// once CanSlepp can return false.
bool WMPoweringCloses(int param) { return param == PBT_APMSUSPEND && !CanSlepp(); }

TMainFormCore::TMainFormCore(std::unique_ptr<TSharedMem> instanceMark)
    : FSharedMem(instanceMark ? std::move(instanceMark) : std::make_unique<TSharedMem>(InstanceMarkName)),
      FClient(std::make_unique<TMyClient>())
{
    MySrv = nullptr;
    MYCli = FClient.get();
}

TMainFormCore::~TMainFormCore()
{
    TDbnDstuCollKoeff::ReleaseInstance();
    try {
        // The global is cleared only while it still points at this object's own client, and before
        // that client is freed, so no dangling pointer remains and a client set by someone else
        // stays in place.
        if (MYCli == FClient.get())
            MYCli = nullptr;
        FClient.reset();
    } catch (...) {
        // Errors while freeing the client are of no concern at the end.
    }
    if (MySrv == FListener.get())
        MySrv = nullptr;
    FListener.reset();
    FSharedMemIsRun.reset();
    FSharedMem.reset();
}

void TMainFormCore::FormClose(const std::function<void()> &stopAutosave)
{
    if (TakiDa != 1)
        return;
    if (stopAutosave)
        stopAutosave();
    CloseApplication();
}

void TMainFormCore::SetListener(std::unique_ptr<TLivenessListener> listener)
{
    FListener = std::move(listener);
    MySrv = FListener.get();
}

void TMainFormCore::LoggedOn()
{
    // A repeated logon keeps the mark already held.
    if (!FSharedMemIsRun)
        FSharedMemIsRun = std::make_unique<TSharedMem>(NormalRunMarkName);
    FirstZapusk = false;
    TakiDa = 1;
}

bool TMainFormCore::ChangeUser(const TChangeUserSteps &steps)
{
    if (steps.CloseDocumentWindows)
        steps.CloseDocumentWindows();
    if (steps.SetBusyCursor)
        steps.SetBusyCursor(true);
    QStringList errors;
    const auto failed = [&](const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        LogFile->Write(QStringLiteral("Exception: ") + text);
        errors << text;
    };
    bool loggedIn = false;
    if (steps.SaveSession)
        steps.SaveSession();
    try {
        // If AccessUser throws, the assignment never happens and loggedIn stays false, which also
        // skips PostLoginUser below. An empty callback counts as a login that did not take place.
        loggedIn = steps.AccessUser && steps.AccessUser();
    } catch (const std::exception &e) {
        // The login stopped half-way: the user before comes back whole, so
        // that no window works with one user's settings over another's
        // databases.
        failed(e);
        if (steps.RestoreSession) {
            try {
                steps.RestoreSession();
            } catch (const std::exception &again) {
                failed(again);
            }
        }
    }
    // An error after the login leaves the new user logged in; the rest of
    // what follows the login is skipped.
    if (loggedIn && steps.PostLoginUser) {
        try {
            steps.PostLoginUser();
        } catch (const std::exception &e) {
            failed(e);
        }
    }
    if (steps.SetBusyCursor)
        steps.SetBusyCursor(false);
    if (steps.ShowError)
        for (const QString &text : errors)
            steps.ShowError(text);
    return loggedIn;
}

void WriteStartupLog(TLogProgram &log, const QString &commandLine)
{
    for (int i = 0; i < 3; ++i)
        log.WriteLine(QLatin1Char(' '));
    log.WriteLine(QLatin1Char('='));
    log.WriteLine(QLatin1Char(' '));
    log.Write(QStringLiteral("Запуск приложения"));
    log.Write(QStringLiteral("Строка запуска: ") + commandLine);
}
