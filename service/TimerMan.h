#pragma once
// The timer manager: one thread that wakes every 10 ms and, whenever the
// second of the local time has changed since its previous pass, fires every
// enabled timer that is due. A timer fires on the manager's thread while the
// list lock is held, so a long handler (a maintenance run) delays the other
// timers, and adding or removing a timer waits until it has ended. A clock
// that jumps over a matching second misses that firing.

#include "Timers.h"

#include <QDateTime>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TTimerManager {
public:
    using TClock = std::function<QDateTime()>;

    // clock: the local time (none: the system's). With `runThread` false no
    // thread is started and the owner calls Tick itself (tests).
    explicit TTimerManager(TClock clock = {}, bool runThread = true);
    // Stops the thread (a handler that is running ends first) and frees the
    // timers it still holds.
    ~TTimerManager();
    TTimerManager(const TTimerManager &) = delete;
    TTimerManager &operator=(const TTimerManager &) = delete;

    // A cron timer calling `handler` (timer, value1, value2); registered
    // disabled. The manager owns it until RemoveTimer.
    TFixedTimer *AddCronTimer(const QString &cronText, TCallEventNotify::THandler handler, int value1 = 0,
                              int value2 = 0);
    void SetEnabled(TTimer *timer, bool enabled);
    // Unregisters and frees the timer (waiting for a handler that runs).
    void RemoveTimer(TTimer *timer);
    int Count() const;

    // One pass of the thread: reads the clock and, when its second differs
    // from that of the previous pass, fires the due timers. Returns how many
    // fired.
    int Tick();

    // The process-wide manager (system clock, thread started on first use).
    static TTimerManager &Instance();

private:
    void Run();

    TClock FClock;
    mutable std::mutex FListLock;
    std::vector<std::unique_ptr<TTimer>> FTimers;
    qint64 FLastSecond = -1;

    std::mutex FWakeLock;
    std::condition_variable FWake;
    bool FTerminated = false;
    std::thread FThread;
};
