#include "UJobStop.h"

#include "Translation.h"

#include <atomic>

namespace {

// Set once, from the signal's handling on the GUI thread; read by jobs on
// any thread.
std::atomic<bool> AllStopped{false};

} // namespace

bool TJobStop::Requested()
{
    if (FAsked && !FRequested && !ProgramEnding()) {
        FAsked = false;
        FRequested = !Confirm || Confirm();
    }
    // The program may have begun to end while the question was open (its
    // box then says No): the job ends all the same.
    return FRequested || ProgramEnding();
}

void TJobStop::Check()
{
    if (Requested())
        throw EJobStopped(Reason());
}

QString TJobStop::Reason() const
{
    return ProgramEnding() ? Tr(QStringLiteral("Операция прервана: программа завершает работу."))
                           : Tr(QStringLiteral("Операция прервана пользователем."));
}

void TJobStop::StopAll() { AllStopped = true; }

bool TJobStop::ProgramEnding() { return AllStopped.load(); }
