#pragma once
// The service's log lines come from the connection threads and the main
// thread at once: they all go through here, one at a time, into LogFile.
// Failures that a client causes (junk, stalled or dropped connections) are
// throttled: the first of a kind from one peer is logged at once, the same
// again within the interval is only counted, and the count is logged once
// the interval is over.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

void ServiceLog(const QString &text);
// A failure that a peer caused (see above).
void ServicePeerLog(const QString &peer, const QString &text);
// Logs the counts that the throttle still holds (at the end of the process).
void FlushServiceLog();

// Lines kept in memory by the service's log; the file holds them all.
inline constexpr int ServiceLogMemoryLines = 2000;
// Older logs kept beside the current one: "BorvinaSvc.log.1" (the last
// run) to ".5".
inline constexpr int ServiceLogsKept = 5;
// Opens the service's log on the file, keeping the logs of the previous
// runs as numbered older files (the oldest beyond `kept` goes); the file is
// never emptied.
void OpenServiceLog(const QString &fileName, int kept = ServiceLogsKept);

// Identical lines from one peer within an interval come out once, then as
// one count line.
class TLogThrottle {
public:
    using TSink = std::function<void(const QString &)>;
    using TClock = std::function<QDateTime()>;

    static constexpr int DefaultIntervalSeconds = 60;
    // Kinds followed at once; beyond, the oldest are flushed to make room.
    static constexpr size_t MaxKinds = 1024;

    explicit TLogThrottle(TSink sink, int intervalSeconds = DefaultIntervalSeconds, TClock clock = {});

    void Log(const QString &peer, const QString &text);
    // Every count still held goes out.
    void Flush();
    size_t Kinds() const;

private:
    struct TKind {
        QString Text;
        QDateTime Since;
        uint64_t Repeats = 0;
    };
    QDateTime Now() const { return FClock ? FClock() : QDateTime::currentDateTimeUtc(); }
    // Under FLock; returns the count lines of the kinds whose interval is over.
    void Expire(const QDateTime &now, QStringList &out, bool all);

    TSink FSink;
    int FInterval;
    TClock FClock;
    mutable std::mutex FLock;
    std::map<QString, TKind> FKinds;
    QDateTime FLastSweep;
};
