#pragma once
// The stop of a long job that a window runs: a loop that shows its progress
// and lets the window's events through while it works (the rebuild of the
// rates' search names, an archive written or restored, the installation of
// updates, a backup, restore or validation of a database, a request to the
// e-document service). The window cannot close while its job runs, so the
// job asks its stop at each of its safe points and, once the stop is
// asked, ends there as its user's confirmed stop ends it; what was begun is
// then left as such a stop leaves it.
//
// Two things ask it: the user, through the window's stop button once the
// question is answered Yes (Request), and the program's end (SIGTERM,
// SIGINT, SIGHUP, a logout: StopAll), which asks every job at once and for
// good, without a question. Nobody is there to answer one then, and the
// program keeps the user's work only once the job's window has closed.

#include <QString>

#include <functional>
#include <stdexcept>

class TJobStop {
public:
    // The user's stop button, where the job puts the question at its next
    // safe point: Confirm (when set) asks it there, Yes ends the job there,
    // No lets it go on. Without Confirm the job ends there.
    void Ask() { FAsked = true; }
    std::function<bool()> Confirm;
    // The user's stop, confirmed already.
    void Request() { FRequested = true; }
    // A new run: the user's stop of the last one is forgotten.
    void Reset() { FAsked = FRequested = false; }
    // Asked at each safe point of the job: whether it ends there (a stop
    // the user asked for is confirmed here first).
    bool Requested();
    // Raises EJobStopped when the stop is asked: for a job that unwinds to
    // its start from where it stands (what it began is then undone as
    // after an error).
    void Check();
    // Why the job ended early, as its window tells it.
    QString Reason() const;

    // The program's end: from now on every job's stop is asked. Later
    // calls do nothing.
    static void StopAll();
    static bool ProgramEnding();

private:
    bool FAsked = false;
    bool FRequested = false;
};

// A job ended at a safe point because its stop was asked; what() is the
// reason (TJobStop::Reason, in UTF-8).
class EJobStopped : public std::runtime_error {
public:
    explicit EJobStopped(const QString &reason) : std::runtime_error(reason.toStdString()), Reason(reason) {}
    QString Reason;
};
