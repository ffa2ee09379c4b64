#include "UServiceLog.h"

#include "UClassLogFile.h"

#include <QFile>
#include <QStringList>

namespace {

std::mutex &LogLock()
{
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
QString KindOf(const QString &peer, const QString &text)
{
    QString key = peer + QLatin1Char('\n');
    key.reserve(key.size() + text.size());
    bool inDigits = false;
    for (const QChar ch : text) {
        const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
        if (!digit)
            key += ch;
        else if (!inDigits)
            key += QLatin1Char('#');
        inDigits = digit;
    }
    return key;
}

} // namespace

void ServiceLog(const QString &text)
{
    std::lock_guard guard(LogLock());
    LogFile->Write(text);
}

void ServicePeerLog(const QString &peer, const QString &text) { PeerThrottle().Log(peer, text); }

void FlushServiceLog() { PeerThrottle().Flush(); }

void OpenServiceLog(const QString &fileName, int kept)
{
    // "name.4" -> "name.5", ..., "name" -> "name.1".
    const auto numbered = [&](int n) { return fileName + QLatin1Char('.') + QString::number(n); };
    if (kept > 0 && QFile::exists(fileName)) {
        QFile::remove(numbered(kept));
        for (int n = kept - 1; n >= 1; --n)
            if (QFile::exists(numbered(n)))
                QFile::rename(numbered(n), numbered(n + 1));
        QFile::rename(fileName, numbered(1));
    }
    std::lock_guard guard(LogLock());
    OpenLogFile(fileName);
    LogFile->SetMemoryLimit(ServiceLogMemoryLines);
}

TLogThrottle::TLogThrottle(TSink sink, int intervalSeconds, TClock clock)
    : FSink(std::move(sink)), FInterval(intervalSeconds), FClock(std::move(clock))
{
}

void TLogThrottle::Expire(const QDateTime &now, QStringList &out, bool all)
{
    for (auto it = FKinds.begin(); it != FKinds.end();) {
        if (!all && it->second.Since.secsTo(now) < FInterval) {
            ++it;
            continue;
        }
        if (it->second.Repeats > 0)
            out << QStringLiteral("%1 (%2 more times in %3 s)")
                       .arg(it->second.Text)
                       .arg(it->second.Repeats)
                       .arg(std::max<qint64>(it->second.Since.secsTo(now), 1));
        it = FKinds.erase(it);
    }
}

void TLogThrottle::Log(const QString &peer, const QString &text)
{
    QStringList out;
    {
        std::lock_guard guard(FLock);
        const QDateTime now = Now();
        // The intervals that are over are looked at about once a second.
        if (!FLastSweep.isValid() || FLastSweep.msecsTo(now) >= 1000 || FLastSweep > now) {
            Expire(now, out, false);
            FLastSweep = now;
        }
        const QString key = KindOf(peer, text);
        const auto it = FKinds.find(key);
        if (it != FKinds.end() && it->second.Since.secsTo(now) < FInterval) {
            ++it->second.Repeats;
        } else if (it != FKinds.end()) {
            // Its interval is over: the count, and the line again.
            if (it->second.Repeats > 0)
                out << QStringLiteral("%1 (%2 more times in %3 s)")
                           .arg(it->second.Text)
                           .arg(it->second.Repeats)
                           .arg(it->second.Since.secsTo(now));
            it->second = TKind{text, now, 0};
            out << text;
        } else {
            if (FKinds.size() >= MaxKinds)
                Expire(now, out, true);
            FKinds.emplace(key, TKind{text, now, 0});
            out << text;
        }
    }
    for (const QString &line : out)
        FSink(line);
}

void TLogThrottle::Flush()
{
    QStringList out;
    {
        std::lock_guard guard(FLock);
        Expire(Now(), out, true);
    }
    for (const QString &line : out)
        FSink(line);
}

size_t TLogThrottle::Kinds() const
{
    std::lock_guard guard(FLock);
    return FKinds.size();
}
