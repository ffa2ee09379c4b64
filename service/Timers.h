#pragma once
// Timers checked by the timer manager (TimerMan.h) once a second: a timer
// owns its notification and fires it when the manager finds it due. A new
// timer is disabled.

#include "Cron.h"
#include "Notify.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>

class TTimer {
public:
    explicit TTimer(std::unique_ptr<TNotify> notify) : FNotify(std::move(notify)) {}
    virtual ~TTimer() = default;
    TTimer(const TTimer &) = delete;
    TTimer &operator=(const TTimer &) = delete;

    // Whether the timer fires at this local time.
    virtual bool Due(const QDateTime &localTime) const = 0;
    // Calls the notification and remembers the time.
    void Fire(const QDateTime &localTime);

    // Changed by the manager under its list lock.
    bool Enabled = false;
    // 0: fire on an exact match only (the only mode of this system).
    uint8_t Mode = 0;
    const QDateTime &LastFired() const { return FLastFired; }

private:
    std::unique_ptr<TNotify> FNotify;
    QDateTime FLastFired;
};

// A timer due whenever its cron text matches.
class TFixedTimer : public TTimer {
public:
    TFixedTimer(const QString &cronText, std::unique_ptr<TNotify> notify);

    bool Due(const QDateTime &localTime) const override { return FCron.Matches(localTime); }
    // Parses the text and marks the timer as freshly set.
    void SetCronText(const QString &text);
    const QString &CronText() const { return FCronText; }
    const TCron &Cron() const { return FCron; }
    bool Fresh() const { return FFresh; }

private:
    QString FCronText;
    TCron FCron;
    bool FFresh = false;
};
