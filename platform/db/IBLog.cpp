/*
 * Keeps one process-wide sink behind a non-recursive mutex that stays held while the sink runs, so
 * a sink must not log through here itself.
 */
#include "IBLog.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex &SinkLock()
{
    static QMutex lock;
    return lock;
}
TIBLogSink &Sink()
{
    static TIBLogSink sink;
    return sink;
}
} // namespace

void SetIBLogSink(TIBLogSink sink)
{
    QMutexLocker guard(&SinkLock());
    Sink() = std::move(sink);
}

void IBLog(const QString &line)
{
    QMutexLocker guard(&SinkLock());
    if (Sink())
        Sink()(line);
}
