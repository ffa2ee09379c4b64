/*
 * Records a timer's firing time before its notification runs, so a handler already sees the new
 * time, and parses cron text.
 */
#include "Timers.h"

void TTimer::Fire(const QDateTime &localTime)
{
    FLastFired = localTime;
    if (FNotify)
        FNotify->Notify(*this);
}

TFixedTimer::TFixedTimer(const QString &cronText, std::unique_ptr<TNotify> notify) : TTimer(std::move(notify))
{
    SetCronText(cronText);
}

void TFixedTimer::SetCronText(const QString &text)
{
    FCronText = text;
    FCron.Parse(text);
    FFresh = true;
}
