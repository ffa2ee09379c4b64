#pragma once
// The service's log lines come from the connection threads and the main
// thread at once: they all go through here, one at a time, into LogFile.
// Failures that clients cause (junk, stalled or dropped connections) are
// throttled, so that a flood from however many addresses writes a bounded
// number of lines: within an interval the first failure of a kind from a
// peer is logged at once, while the interval has room for such lines; the
// same again, and any failure past that room, is only counted; once the
// interval is over, the kinds counted most are logged with their counts
// and all the others in one line.

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

void ServiceLog(const QString &text);
// A failure that a peer caused (see above).
void ServicePeerLog(const QString &peer, const QString &text);
// Logs the counts of an interval that is over (the service calls it now and
// then, so that they need not wait for the next failure).
void TickServiceLog();
// Logs the counts that the throttle still holds (at the end of the process).
void FlushServiceLog();

// Lines kept in memory by the service's log; the file holds them all.
inline constexpr int ServiceLogMemoryLines = 2000;
// Opens the service's log on the file under the programs' rule of size
// (ProgramLogRotation): the logs of the previous runs, and the files closed
// for their size, are kept as numbered older files ("BorvinaSvc.log.1" the
// newest); the file is never emptied.
void OpenServiceLog(const QString &fileName);

// Failures of peers, throttled per interval (see above).
class TLogThrottle {
public:
    using TSink = std::function<void(const QString &)>;
    using TClock = std::function<QDateTime()>;

    // The intervals are those of the clock (whole minutes by default).
    static constexpr int DefaultIntervalSeconds = 60;
    // Failures logged at once in an interval.
    static constexpr int ToldAtOnce = 20;
    // Kinds logged with their counts at the end of an interval.
    static constexpr int NamedAtEnd = 10;
    // The most lines an interval gives: those logged at once, the one that
    // says the rest is counted, the counts named and the one of the others.
    static constexpr int MostLinesPerInterval = ToldAtOnce + 1 + NamedAtEnd + 1;
    // Kinds followed one by one in an interval; the failures of any others
    // are counted together.
    static constexpr size_t MaxKinds = 1024;
    // Addresses of those counted together, and kinds of failure, told apart.
    static constexpr qsizetype MaxOtherPeers = 4096;
    static constexpr qsizetype MaxOtherClasses = 64;

    explicit TLogThrottle(TSink sink, int intervalSeconds = DefaultIntervalSeconds, TClock clock = {});

    void Log(const QString &peer, const QString &text);
    // The counts of the interval go out once it is over.
    void Tick();
    // Every count still held goes out.
    void Flush();
    size_t Kinds() const;

private:
    struct TKind {
        QString Peer;
        QString Text;
        QDateTime Since;
        bool Told = false;    // logged at once
        uint64_t Counted = 0; // beyond the one logged
    };
    // Failures alike but for their peers: how many, and one of them.
    struct TClass {
        uint64_t Count = 0;
        QString Sample;
    };
    QDateTime Now() const { return FClock ? FClock() : QDateTime::currentDateTimeUtc(); }
    qint64 IntervalOf(const QDateTime &at) const;
    // Under FLock: ends the interval when `now` lies past it (or `all`),
    // adding the count lines to `out`.
    void Roll(const QDateTime &now, QStringList &out, bool all);
    void Count(const QString &peer, const QString &text);
    void Send(const QStringList &lines) const;

    TSink FSink;
    int FInterval;
    TClock FClock;
    mutable std::mutex FLock;
    // The interval's state.
    qint64 FCurrent = 0;
    QDateTime FSince; // its first failure
    std::map<QString, TKind> FKinds;
    int FTold = 0;
    // Failures of kinds beyond MaxKinds: how many, from which addresses
    // (at most MaxOtherPeers of them, FOtherPeersPast whether there were
    // more), and of which classes.
    uint64_t FOthers = 0;
    QSet<QString> FOtherPeers;
    bool FOtherPeersPast = false;
    QHash<QString, TClass> FOtherClasses;
};
