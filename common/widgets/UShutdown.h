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
// watchdog thread, which needs no event loop, ends the process with exit
// code 0 at the deadline whatever still runs: once the writes that keep
// the user's work are over (TShutdownKeepingWrite), at the latest at the
// hard limit.

// Whether the shut-down has begun.
bool ShutdownBegun();

// Begins it; later calls do nothing. The deadline and the hard limit count
// from now. Must be called on the GUI thread of a running application.
void BeginShutdown(int deadlineMs = 4000, int hardLimitMs = 30000);

// While one lives, the deadline waits for it (up to the hard limit): a write
// that keeps the user's work is not cut in half at the deadline.
class TShutdownKeepingWrite {
public:
    TShutdownKeepingWrite();
    ~TShutdownKeepingWrite();
    TShutdownKeepingWrite(const TShutdownKeepingWrite &) = delete;
    TShutdownKeepingWrite &operator=(const TShutdownKeepingWrite &) = delete;
};
