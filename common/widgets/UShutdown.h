#pragma once
// The program's end when the system asks for it (SIGTERM, a logout): from
// its beginning on nobody is there to answer, so no window waits for a
// person. A question asked from then on is answered without being shown
// (the message box asks ShutdownBegun and gives the answer that keeps the
// user's work); every nested event loop that waits for a person ends, as
// it is open or as it begins: a modal window is closed as its Cancel
// closes it, a pop-up menu as Escape closes it, a drag is cancelled; a long
// job that a window runs stops at its next safe point (TJobStop), so that
// its window can close; and a
// watchdog thread, which needs no event loop, ends the process at the
// deadline whatever still runs: once the writes that keep the user's work
// are over (TShutdownKeepingWrite), at the latest at the hard limit. A
// process that the deadline ends exits with ShutdownCutExitCode, logs the
// recovery files it leaves (ShutdownLeftToRecovery) and removes the
// program's marks (the pid files it holds).

#include <QString>

// Whether the shut-down has begun.
bool ShutdownBegun();

// Begins it; later calls do nothing. The deadline and the hard limit count
// from now, unless the arrival of the signal started them already
// (ArmShutdownDeadline). Must be called on the GUI thread of a running
// application.
void BeginShutdown(int deadlineMs = 4000, int hardLimitMs = 30000);

// Starts the watchdog's deadline and hard limit from now without beginning
// the shut-down: the arrival of an end signal starts them on the thread
// that sees it, so that the program's promise holds from the moment the
// signal came, whatever keeps the GUI thread from taking it. Any thread;
// later calls, and BeginShutdown's, do not move them.
void ArmShutdownDeadline(int deadlineMs = 4000, int hardLimitMs = 30000);

// The exit status of a process that the deadline ended before its close was
// over (0 when the close ended it, or when only the release of resources
// after a close whose work is stored was left: ShutdownWorkKept).
inline constexpr int ShutdownCutExitCode = 3;

// The close is over and what it keeps is stored: a deadline that comes now
// cuts only the release of resources, and the process ends with 0.
void ShutdownWorkKept();

// While one lives, the deadline waits for it (up to the hard limit): a write
// that keeps the user's work is not cut in half at the deadline.
class TShutdownKeepingWrite {
public:
    TShutdownKeepingWrite();
    ~TShutdownKeepingWrite();
    TShutdownKeepingWrite(const TShutdownKeepingWrite &) = delete;
    TShutdownKeepingWrite &operator=(const TShutdownKeepingWrite &) = delete;
};

// Whether such a write is under way.
bool ShutdownKeepingWriteUnderWay();

// A stop point of the program's progress displays that let events through
// (the status line's progress, a job's progress window): a job that reports
// its progress there ends there once the program ends, as its user's stop
// ends it, by EJobStopped with the job stop's reason. A write that keeps
// the user's work (a save reports through the same displays) is never
// stopped here.
void JobStopPoint();

// The recovery files that hold work not yet stored, for the watchdog to
// name if the deadline ends the process: `what` (a project's name and its
// file) under a key of its owner, until the owner has stored the work
// (ShutdownStored), or replaced with a newer file under the same key.
void ShutdownLeftToRecovery(const void *owner, const QString &what);
void ShutdownStored(const void *owner);
