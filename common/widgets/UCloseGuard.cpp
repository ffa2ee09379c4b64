/*
 * Decides whether an edited window may close, asking first when something was modified. Yes lets
 * it close only after a successful save, No drops the changes, and any other answer keeps it open.
 * TGuardedDialog routes its closing through this decision.
 */
#include "UCloseGuard.h"

#include "Translation.h"
#include "UClassLogFile.h"
#include "UConstStr.h"
#include "UShutdown.h"
#include "fmQVMessageBoxU.h"

#include <exception>

namespace {

void Log(const QString &text)
{
    if (LogFile)
        LogFile->Write(text);
}

// Clears the mark when the question is over, however it ends.
struct TAsking {
    bool &Flag;
    explicit TAsking(bool &flag) : Flag(flag) { Flag = true; }
    ~TAsking() { Flag = false; }
};

} // namespace

bool TCloseGuard::MayLeave()
{
    // A second call while the question is still open is refused, so no other box is stacked on it.
    if (FAsking)
        return false;
    if (!Modified())
        return true;
    // After a save that failed during shutdown, the changes are kept and the question is not
    // repeated.
    if (FKeptAtShutdown && ShutdownBegun())
        return false;
    TAsking asking(FAsking);
    const QString question = FRules.Question.isEmpty() ? Tr(QStringLiteral("Сохранить изменения?")) : FRules.Question;
    const QString caption = FRules.Caption.isEmpty() ? ProgramName : FRules.Caption;
    switch (QVMessageBox(question, caption, MB_YESNOCANCEL | MB_ICONQUESTION | MB_KEEPYES)) {
    case IDYES: {
        bool saved = false;
        try {
            // Without a Save function the result is false, so the window stays open.
            saved = FRules.Save && FRules.Save();
        } catch (const std::exception &e) {
            // A store that raised instead of telling: told here.
            const QString text = QString::fromUtf8(e.what());
            Log(text);
            QVMessageBox(text, caption, MB_OK | MB_ICONERROR);
        }
        if (!saved && ShutdownBegun()) {
            FKeptAtShutdown = true;
            Log(QStringLiteral("Завершение работы: изменения окна \"%1\" не сохранены, окно оставлено открытым с ними")
                    .arg(FWindow ? FWindow->windowTitle() : QString()));
        }
        return saved;
    }
    case IDNO:
        if (FRules.Drop)
            FRules.Drop();
        return true;
    default:
        return false;
    }
}

TGuardedDialog::TGuardedDialog(QWidget *owner, Qt::WindowFlags flags) : QDialog(owner, flags)
{
    FGuard.SetWindow(this);
}

void TGuardedDialog::done(int result)
{
    // QDialog's accept and reject both end in done, so this one test covers them.
    if (!FGuard.MayLeave())
        return;
    QDialog::done(result);
}

bool EditUntilStored(const std::function<bool()> &edit, const std::function<bool()> &store)
{
    // A refused store opens the edit again; only an edit that returns false ends the loop without
    // storing.
    while (edit())
        if (store())
            return true;
    return false;
}
