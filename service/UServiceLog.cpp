/*
 * Gives the service two ways into one log: plain lines are written at once under a lock, while
 * failures caused by clients pass through a throttle that hands its lines to ServiceLog. Logging,
 * ticking and flushing the throttle all go through Roll, which turns a finished interval's counts
 * into lines and clears its state. The lines are gathered under the throttle's lock and sent after
 * it is released.
 */
#include "UServiceLog.h"

#include "UClassLogFile.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

std::mutex &LogLock()
{
    // Built at the first call, which the language makes thread-safe, so it is ready however early
    // a line is logged.
    static std::mutex lock;
    return lock;
}

TLogThrottle &PeerThrottle()
{
    static TLogThrottle throttle(ServiceLog);
    return throttle;
}

// Numbers (lengths, ports) vary between otherwise identical failures: each
// run of digits counts as one "#".
void AddCollapsed(QString &key, const QString &text)
{
    key.reserve(key.size() + text.size());
    // Remembers whether the previous character was a digit, so "port 50123, 12 bytes" becomes
    // "port #, # bytes".
    bool inDigits = false;
    for (const QChar ch : text) {
        const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        if (!digit)
            key += ch;
        else if (!inDigits)
            key += QLatin1Char('#');
        inDigits = digit;
    }
}

// One peer's failures of one kind.
QString KindOf(const QString &peer, const QString &text)
{
    QString key = peer + QLatin1Char('\n');
    AddCollapsed(key, text);
    return key;
}

// Failures of one kind, whichever peer's.
QString ClassOf(const QString &peer, const QString &text)
{
    QString key;
    // The address must be replaced before digits are collapsed, or it would no longer be found. An
    // empty peer is left out because replacing an empty string would insert the line break between
    // all characters.
    AddCollapsed(key, peer.isEmpty() ? text : QString(text).replace(peer, QStringLiteral("\n")));
    return key;
}

} // namespace

void ServiceLog(const QString &text)
{
    // The mutex is not recursive: code already holding it must not call this.
    std::lock_guard guard(LogLock());
    LogFile->Write(text);
}

void ServicePeerLog(const QString &peer, const QString &text) { PeerThrottle().Log(peer, text); }

void TickServiceLog() { PeerThrottle().Tick(); }

void FlushServiceLog() { PeerThrottle().Flush(); }

void OpenServiceLog(const QString &fileName)
{
    std::lock_guard guard(LogLock());
    OpenLogFile(fileName, TLogStart::AfterEarlierRuns);
    LogFile->SetMemoryLimit(ServiceLogMemoryLines);
}

// The interval is at least one second because IntervalOf divides by it.
TLogThrottle::TLogThrottle(TSink sink, int intervalSeconds, TClock clock)
    : FSink(std::move(sink)), FInterval(std::max(intervalSeconds, 1)), FClock(std::move(clock))
{
}

qint64 TLogThrottle::IntervalOf(const QDateTime &at) const
{
    const qint64 seconds = at.toSecsSinceEpoch();
    // Division truncates towards zero, so times before 1970 are shifted to round down: with 60 s,
    // 125 gives 2, -1 and -60 give -1, and -61 gives -2.
    return seconds >= 0 ? seconds / FInterval : (seconds + 1) / FInterval - 1;
}

void TLogThrottle::Roll(const QDateTime &now, QStringList &out, bool all)
{
    const qint64 index = IntervalOf(now);
    // Any change of index ends the interval, also one caused by the clock being set back.
    if (!all && index == FCurrent)
        return;
    FCurrent = index;
    if (FKinds.empty() && FOthers == 0)
        return;

    // The kinds counted, the most first; those past NamedAtEnd are told
    // together with the failures beyond the kinds followed.
    std::vector<const TKind *> counted;
    // A kind with no count was logged once and never repeated, so nothing remains to tell. The
    // pointers stay valid until FKinds is cleared below.
    for (const auto &[key, kind] : FKinds)
        if (kind.Counted > 0)
            counted.push_back(&kind);
    const size_t named = std::min(counted.size(), static_cast<size_t>(NamedAtEnd));
    // Only the named ones need to be in order; the rest are summed.
    std::partial_sort(counted.begin(), counted.begin() + static_cast<std::ptrdiff_t>(named), counted.end(),
                      [](const TKind *a, const TKind *b) { return a->Counted > b->Counted; });
    for (size_t i = 0; i < named; ++i) {
        const TKind &k = *counted[i];
        // Five failures of a kind logged at once give "4 more times", since the first is already
        // in the log; a kind not logged gives "5 times".
        out << (k.Told ? QStringLiteral("%1 (%2 more times in %3 s)") : QStringLiteral("%1 (%2 times in %3 s)"))
                   .arg(k.Text)
                   .arg(k.Counted)
                   .arg(std::max<qint64>(k.Since.secsTo(now), 1));
    }
    // The kinds that were followed but not named are merged into these copies, which may therefore
    // outgrow the limits that Count keeps.
    uint64_t others = FOthers;
    QSet<QString> peers = FOtherPeers;
    QHash<QString, TClass> classes = FOtherClasses;
    for (size_t i = named; i < counted.size(); ++i) {
        const TKind &k = *counted[i];
        others += k.Counted;
        peers.insert(k.Peer);
        TClass &c = classes[ClassOf(k.Peer, k.Text)];
        c.Count += k.Counted;
        if (c.Sample.isEmpty())
            c.Sample = k.Text;
    }
    if (others > 0) {
        const TClass *most = nullptr;
        for (const TClass &c : std::as_const(classes))
            if (!most || c.Count > most->Count)
                most = &c;
        const QString from = FOtherPeersPast ? QStringLiteral("more than %1").arg(peers.size())
                                             : QString::number(peers.size());
        out << QStringLiteral("Failures caused by clients, not named above: %1 in %2 s from %3 addresses%4")
                   .arg(others)
                   .arg(std::max<qint64>(FSince.secsTo(now), 1))
                   .arg(from, most ? QStringLiteral(", %1 of them like this one: %2").arg(most->Count).arg(most->Sample)
                                   : QString());
    }
    FKinds.clear();
    FTold = 0;
    // An invalid time marks an interval without failures; the next one logged sets its start.
    FSince = QDateTime();
    FOthers = 0;
    FOtherPeers.clear();
    FOtherPeersPast = false;
    FOtherClasses.clear();
}

void TLogThrottle::Count(const QString &peer, const QString &text)
{
    // The total takes in every failure passed here, while the sets below stop growing at their
    // limits, which bounds memory during a flood.
    ++FOthers;
    if (FOtherPeers.size() < MaxOtherPeers)
        FOtherPeers.insert(peer);
    else if (!FOtherPeers.contains(peer))
        FOtherPeersPast = true;
    const QString key = ClassOf(peer, text);
    auto c = FOtherClasses.find(key);
    // Once 64 classes are held, a failure of a new one adds only to the total, so the class counts
    // may sum to less than it.
    if (c == FOtherClasses.end() && FOtherClasses.size() < MaxOtherClasses)
        c = FOtherClasses.insert(key, TClass{0, text});
    if (c != FOtherClasses.end())
        ++c->Count;
}

void TLogThrottle::Log(const QString &peer, const QString &text)
{
    QStringList out;
    {
        std::lock_guard guard(FLock);
        const QDateTime now = Now();
        // Done before the failure is recorded, so that it counts towards the new interval and not
        // the one just ended.
        Roll(now, out, false);
        if (!FSince.isValid())
            FSince = now;
        const QString key = KindOf(peer, text);
        const auto it = FKinds.find(key);
        if (it != FKinds.end()) {
            ++it->second.Counted;
        } else if (FKinds.size() >= MaxKinds) {
            Count(peer, text);
        } else {
            TKind kind{peer, text, now};
            // The first 20 new kinds are logged; the 21st is counted and brings the single notice;
            // from the 22nd on they are counted silently.
            if (FTold < ToldAtOnce) {
                kind.Told = true;
                out << text;
            } else {
                kind.Counted = 1;
                if (FTold == ToldAtOnce)
                    out << QStringLiteral("Failures caused by clients: more than %1 in this interval of %2 s; the "
                                          "others are counted, and the addresses with the most named, when it ends")
                               .arg(ToldAtOnce)
                               .arg(FInterval);
            }
            // Stops at 21, one past the limit, so the notice's test for exactly 20 cannot hold
            // twice in an interval.
            FTold = std::min(FTold + 1, ToldAtOnce + 1);
            FKinds.emplace(key, std::move(kind));
        }
    }
    // Outside the lock, so a slow write does not hold up other threads that only need to count.
    Send(out);
}

void TLogThrottle::Tick()
{
    QStringList out;
    {
        std::lock_guard guard(FLock);
        Roll(Now(), out, false);
    }
    Send(out);
}

void TLogThrottle::Flush()
{
    QStringList out;
    {
        std::lock_guard guard(FLock);
        // Ends the interval even while it still runs, so a kind already told is logged at once
        // again if it recurs.
        Roll(Now(), out, true);
    }
    Send(out);
}

void TLogThrottle::Send(const QStringList &lines) const
{
    for (const QString &line : lines)
        FSink(line);
}

size_t TLogThrottle::Kinds() const
{
    std::lock_guard guard(FLock);
    // Counts kinds followed in the present interval, not failures beyond MaxKinds.
    return FKinds.size();
}
