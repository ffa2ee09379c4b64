#include "UConnectionBudget.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include <arpa/inet.h>
#include <climits>
#include <ctime>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using TClock = std::chrono::steady_clock;

int TConnectionBudget::PlacesFor(int64_t descriptorLimit)
{
    return static_cast<int>(std::clamp<int64_t>(descriptorLimit - Reserve, 32, INT32_MAX));
}

int64_t TConnectionBudget::DescriptorLimit()
{
    rlimit rl = {};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0)
        return 1024;
    return rl.rlim_cur == RLIM_INFINITY ? INT32_MAX : static_cast<int64_t>(rl.rlim_cur);
}

int TConnectionBudget::ShareOf(int places, int maxConnectionsPerPeer)
{
    return std::clamp(std::max(places / 4, 2 * maxConnectionsPerPeer), 1, std::max(places, 1));
}

int TConnectionBudget::RoomOf(int places) { return std::max(1, places / 16); }

namespace {

// Addresses whose newcomers closed at once, or that are shut out, are
// counted for the log one by one; the closings and shut-outs of any others
// are counted together, so that a flood from many addresses costs the log
// a line per interval, not one for each.
constexpr int RefusalsFollowed = 64;
// Held connections closed per tick, at most: each is a reset sent under the
// lock that both ports' read loops take for every newcomer.
constexpr int DropsPerTick = 16;

} // namespace

struct TConnectionBudget::TState {
    TState(int places, int share) : Places(places), Share(share), Room(RoomOf(places)) {}

    struct THeld {
        TSocket Socket;
        QString Peer;
        uint32_t Address = 0; // the peer's, in host order (0: none)
        const void *Owner = nullptr;
        std::multimap<TClock::time_point, uint64_t>::iterator Due;
    };
    // What the log is told of an address: the first of each kind of event
    // at once, the others counted until the next line about it. Kinds:
    // newcomers closed at once past its share, or while every place is
    // taken; shut out; let in again (not counted: each follows a shut-out).
    enum TEvent { evPastShare, evOthersHeld, evShutOut, evLetIn, evKinds };
    struct TRefusals {
        TClock::time_point Since;
        std::array<uint64_t, evKinds> Count{};
        std::array<bool, evKinds> Told{};
        uint64_t Counted() const { return Count[evPastShare] + Count[evOthersHeld] + Count[evShutOut]; }
    };

    const int Places;
    const int Share;
    const int Room;
    mutable std::mutex Lock;
    int Used = 0;
    std::vector<int> Waiting;
    QHash<QString, int> Of; // places claimed, by address
    std::unordered_map<uint64_t, THeld> Held;
    std::multimap<TClock::time_point, uint64_t> Due; // the held, in the order they are due
    QHash<QString, int> HeldOf;
    std::map<const void *, int> HeldBy;
    std::atomic<uint64_t> NextId{1};
    // Every place taken, until the budget has room again.
    bool Spent = false;
    // The addresses shut out (their IPv4 addresses in host order), the
    // listening sockets that drop their connection attempts (with the wake
    // descriptors of their read loops), and whether those are to be told of
    // a change.
    std::map<QString, uint32_t> ShutOut;
    struct TListener {
        int Fd;
        int WakeFd;
    };
    std::vector<TListener> Listeners;
    bool ShutOutChanged = false;
    bool DropRefusedTold = false;
    // The addresses that the listeners' filter drops now (sorted); the
    // processor time that attaching filters may still take at once, as
    // counted when; and when the change waiting is attached (a read loop
    // has been told to look then).
    std::vector<uint32_t> Attached;
    // The filter decided on (Attached), and the last one attached to the
    // listeners: it is attached outside the lock (AttachWanted), so that
    // the read loops do not wait for its compiling.
    uint64_t WantedVersion = 0;
    uint64_t DoneVersion = 0;
    std::mutex AttachLock; // before Lock, when both are taken
    TClock::duration Credit = std::chrono::milliseconds(FilterBurstMs);
    TClock::time_point CreditAt = TClock::now();
    TClock::time_point SettleAt = TClock::time_point::max();
    // The addresses shut out that the filter attached does not drop.
    size_t ShutOutAnew = 0;
    // The addresses let in again that the filter still drops (see the
    // class), and the order they were let in (an address shut out again
    // meanwhile is passed over); when the next of them are let through.
    QHash<QString, uint32_t> Leaving;
    std::deque<QString> LeavingOrder;
    TClock::time_point LetInAt = TClock::time_point::max();
    // The addresses shut out for misusing their places lately: how often,
    // the last time, and until when they stay out whatever the budget (see
    // the class); and the ends of those times, in order (an entry whose
    // time has moved on since is passed over).
    struct TBackOff {
        int Strikes = 0;
        TClock::time_point Last{};
        TClock::time_point Until{};
    };
    QHash<QString, TBackOff> BackOff;
    std::multimap<TClock::time_point, QString> BackOffEnds;
    TClock::time_point NextForget = TClock::time_point::max();
    QHash<QString, TRefusals> Refused;
    std::optional<TRefusals> Others; // beyond the addresses followed
    TClock::time_point NextSummary = TClock::time_point::max();
    std::function<void(const QString &)> Log;
    QStringList Lines; // told once the lock is let go (Flush)

    // Under Lock.
    void Give(const QString &peer)
    {
        --Used;
        if (!peer.isEmpty()) {
            const auto of = Of.find(peer);
            if (of != Of.end() && --*of <= 0)
                Of.erase(of);
        }
        const uint64_t one = 1;
        for (const int fd : Waiting)
            [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
        Waiting.clear();
        Review(peer);
    }
    // Under Lock, with connections held: the one that gives its place to a
    // newcomer (see the class).
    std::unordered_map<uint64_t, THeld>::iterator GivesWay()
    {
        constexpr int Looked = 64;
        int n = 0;
        for (auto due = Due.begin(); due != Due.end() && n < Looked; ++due, ++n) {
            const auto it = Held.find(due->second);
            if (std::binary_search(Attached.begin(), Attached.end(), it->second.Address))
                return it;
        }
        return Held.find(Due.begin()->second);
    }
    // Under Lock: closes a held connection and gives its place back.
    void Drop(std::unordered_map<uint64_t, THeld>::iterator it)
    {
        const QString peer = it->second.Peer;
        Due.erase(it->second.Due);
        const auto of = HeldOf.find(peer);
        if (of != HeldOf.end() && --*of <= 0)
            HeldOf.erase(of);
        const auto by = HeldBy.find(it->second.Owner);
        if (by != HeldBy.end() && --by->second <= 0)
            HeldBy.erase(by);
        // Reset: neither end keeps a closing state for a connection refused.
        const linger reset{1, 0};
        ::setsockopt(it->second.Socket.Fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        Held.erase(it); // the descriptor closes before its place is given back
        Give(peer);
    }

    // Under Lock, whenever the places or held connections of an address
    // have changed: whether it is to be shut out. The one rule: an address
    // that has its share (its newcomers would be past it) is shut out until
    // it is back under it; while every place is taken, an address that
    // misuses its places (connections of it are held back, or it has far
    // more places than a workstation needs) is shut out until the budget
    // has room again. The budget is spent once every place is taken, and
    // has room again once RoomOf its places are free: an honest client's
    // connection, given back at once, does not let the addresses shut out
    // in at each request.
    void Review(const QString &peer)
    {
        const bool was = Spent;
        if (Used >= Places)
            Spent = true;
        else if (Places - Used >= Room)
            Spent = false;
        if (Spent != was) {
            // Spent: the addresses that misuse their places are shut out;
            // room again: those shut out for it may be let in.
            QStringList changed;
            if (Spent) {
                changed = HeldOf.keys();
                for (auto it = Of.cbegin(); it != Of.cend(); ++it)
                    if (it.value() > WorkstationPlaces && !HeldOf.contains(it.key()))
                        changed << it.key();
            } else {
                for (const auto &[out, address] : ShutOut)
                    changed << out;
            }
            for (const QString &one : changed)
                ReviewOne(one);
        }
        if (!peer.isEmpty())
            ReviewOne(peer);
    }
    void ReviewOne(const QString &peer)
    {
        const int of = Of.value(peer);
        const int held = HeldOf.value(peer);
        const bool pastShare = of >= Share;
        const bool misusing = Spent && (held > 0 || of > WorkstationPlaces);
        const TClock::time_point now = TClock::now();
        const auto backOff = BackOff.constFind(peer);
        const bool backedOff = backOff != BackOff.constEnd() && now < backOff->Until;
        const bool out = pastShare || misusing || backedOff;
        const auto it = ShutOut.find(peer);
        if (out == (it != ShutOut.end()))
            return;
        TClock::duration kept = TClock::duration::zero();
        if (out && misusing && !pastShare)
            kept = Strike(peer, now);
        if (out) {
            in_addr a{};
            if (::inet_pton(AF_INET, peer.toLatin1().constData(), &a) != 1)
                return;
            const uint32_t address = ntohl(a.s_addr);
            ShutOut.emplace(peer, address);
            if (Leaving.remove(peer) == 0) {
                ShutOutAnew += !std::binary_search(Attached.begin(), Attached.end(), address);
                ShutOutChanged = true;
            }
        } else {
            const uint32_t address = it->second;
            ShutOut.erase(it);
            if (std::binary_search(Attached.begin(), Attached.end(), address)) {
                // Let through with the next few (see Settle).
                if (Leaving.isEmpty())
                    LetInAt = now + std::chrono::milliseconds(LetInMs);
                Leaving.insert(peer, address);
                LeavingOrder.push_back(peer);
            } else {
                --ShutOutAnew;
            }
        }
        if (Listeners.empty())
            return; // nobody to shut out of anything
        if (out && !Tell(peer, evShutOut))
            return;
        if (out && pastShare)
            Lines << QStringLiteral("Connections from %1 past its share of %2 of the %3 places (%4 open or held): its "
                                    "connection attempts are dropped until it is back under its share")
                         .arg(peer)
                         .arg(Share)
                         .arg(Places)
                         .arg(of);
        else if (out && kept > TClock::duration::zero())
            Lines << QStringLiteral("Connections from %1 while every place is taken (%2 of them its own, %3 held back), "
                                    "again: its connection attempts are dropped for %4 s, and on until %5 places are free")
                         .arg(peer)
                         .arg(of)
                         .arg(held)
                         .arg(std::chrono::duration_cast<std::chrono::seconds>(kept).count())
                         .arg(Room);
        else if (out)
            Lines << QStringLiteral("Connections from %1 while every place is taken (%2 of them its own, %3 held back): "
                                    "its connection attempts are dropped until %4 places are free")
                         .arg(peer)
                         .arg(of)
                         .arg(held)
                         .arg(Room);
        else if (Tell(peer, evLetIn))
            Lines << QStringLiteral("Connections from %1 let in again (%2 places its own, %3 free)")
                         .arg(peer)
                         .arg(of)
                         .arg(std::max(Places - Used, 0));
    }
    // Under Lock: the address is shut out for misusing its places; how long
    // it stays out at least, whatever becomes of the budget meanwhile: not
    // at all the first time, BackOffMs the second time within ForgetMs of
    // the one before, twice that the third time and so on, BackOffMostMs
    // at most.
    TClock::duration Strike(const QString &peer, TClock::time_point now)
    {
        auto known = BackOff.find(peer);
        if (known == BackOff.end()) {
            if (BackOff.size() >= BackOffFollowed)
                return TClock::duration::zero(); // its next shut-outs are as its first
            known = BackOff.insert(peer, TBackOff{});
            NextForget = std::min(NextForget, now + std::chrono::milliseconds(ForgetMs));
        }
        TBackOff &b = *known;
        if (now - b.Last > std::chrono::milliseconds(ForgetMs))
            b.Strikes = 0;
        b.Strikes = std::min(b.Strikes + 1, 31);
        b.Last = now;
        if (b.Strikes < 2)
            return TClock::duration::zero();
        const int64_t ms = std::min<int64_t>(int64_t(BackOffMs) << std::min(b.Strikes - 2, 20), BackOffMostMs);
        b.Until = now + std::chrono::milliseconds(ms);
        BackOffEnds.emplace(b.Until, peer);
        return std::chrono::milliseconds(ms);
    }
    // Under Lock: the addresses whose back-off has ended are looked at again
    // (let in, unless something else keeps them out); the addresses not
    // shut out for ForgetMs are forgotten.
    void BackOffsDue(TClock::time_point now)
    {
        while (!BackOffEnds.empty() && BackOffEnds.begin()->first <= now) {
            const QString peer = BackOffEnds.begin()->second;
            BackOffEnds.erase(BackOffEnds.begin());
            ReviewOne(peer);
        }
        if (now < NextForget)
            return;
        NextForget = TClock::time_point::max();
        const auto forget = std::chrono::milliseconds(ForgetMs);
        for (auto it = BackOff.begin(); it != BackOff.end();) {
            if (now - it->Last > forget && now >= it->Until) {
                it = BackOff.erase(it);
            } else {
                NextForget = std::min(NextForget, std::max(it->Last + forget, it->Until));
                ++it;
            }
        }
    }
    // Under Lock: whether the address's event is told at once; else it is
    // counted. Addresses are followed one by one while fewer than
    // RefusalsFollowed are; the events of any others are counted together.
    bool Tell(const QString &peer, TEvent event)
    {
        const TClock::time_point now = TClock::now();
        const auto interval = std::chrono::seconds(SummarySeconds);
        auto known = Refused.find(peer);
        if (known == Refused.end() && Refused.size() < RefusalsFollowed) {
            known = Refused.insert(peer, TRefusals{now});
            NextSummary = std::min(NextSummary, now + interval);
        }
        if (known == Refused.end()) {
            if (!Others) {
                Others = TRefusals{now};
                NextSummary = std::min(NextSummary, now + interval);
                Lines << QStringLiteral("Connections from more than %1 addresses are closed at once or shut out: the "
                                        "others are counted together")
                             .arg(RefusalsFollowed);
            }
            ++Others->Count[event];
            return false;
        }
        if (!known->Told[event]) {
            known->Told[event] = true;
            return true;
        }
        ++known->Count[event];
        return false;
    }
    // Under Lock, at the end of every change: the listening sockets drop
    // the connection attempts of the addresses shut out now (of as many as
    // they take; the newcomers of any others are closed at once when they
    // are taken), once the filter's time has come (see the class); till
    // then the change waits, and a read loop is told to look when it comes.
    // The addresses let in again are let through a few at a time, every
    // LetInMs: as many as the free places would give a workstation's
    // places each, one at least.
    void Settle()
    {
        const TClock::time_point now = TClock::now();
        if (now >= SettleAt)
            SettleAt = TClock::time_point::max(); // the read loop has looked
        if (!Leaving.isEmpty() && now >= LetInAt) {
            int through = std::max(1, (Places - std::min(Used, Places)) / WorkstationPlaces);
            while (through > 0 && !LeavingOrder.empty()) {
                const QString peer = std::move(LeavingOrder.front());
                LeavingOrder.pop_front();
                if (Leaving.remove(peer) > 0) {
                    --through;
                    ShutOutChanged = true;
                }
            }
            if (Leaving.isEmpty())
                LeavingOrder.clear();
            LetInAt = Leaving.isEmpty() ? TClock::time_point::max() : now + std::chrono::milliseconds(LetInMs);
        }
        TClock::time_point at = TClock::time_point::max();
        if (ShutOutChanged) {
            Credit = std::min<TClock::duration>(Credit + (now - CreditAt) / FilterShare,
                                                std::chrono::milliseconds(FilterBurstMs));
            CreditAt = now;
            at = Credit > TClock::duration::zero() ? now : now - Credit * FilterShare;
            if (now >= at)
                Rebuild();
        }
        if (!ShutOutChanged)
            at = TClock::time_point::max();
        if (!Leaving.isEmpty())
            at = std::min(at, LetInAt);
        if (at != TClock::time_point::max() && at > now && at < SettleAt) {
            // Sooner than the read loop was told to look.
            SettleAt = at;
            const auto looks = std::find_if(Listeners.begin(), Listeners.end(),
                                            [](const TListener &l) { return l.WakeFd >= 0; });
            const uint64_t one = 1;
            if (looks != Listeners.end())
                [[maybe_unused]] const ssize_t n = ::write(looks->WakeFd, &one, sizeof one);
        }
    }
    // When Settle is to be called again: a change waits, or addresses wait
    // to be let through.
    TClock::time_point NextSettle() const
    {
        TClock::time_point at = Leaving.isEmpty() ? TClock::time_point::max() : LetInAt;
        if (ShutOutChanged)
            at = std::min(at, CreditAt + (Credit > TClock::duration::zero() ? TClock::duration::zero()
                                                                              : -Credit * FilterShare));
        return at;
    }
    // Under Lock: the filter of the addresses shut out and of those still
    // to be let through, attached when it differs, at the cost of the
    // credit that its making and attaching took.
    void Rebuild()
    {
        ShutOutChanged = false;
        const auto cpu = [] {
            timespec t{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
        };
        const auto before = cpu();
        // When they do not all fit, those past their share go first, then
        // those shut out most often lately; the ones still to be let
        // through last.
        // (Ranked only when the filter cannot take them all: ranking costs
        // most of a rebuild, which holds both ports' read loops.)
        std::vector<uint32_t> byRank;
        byRank.reserve(ShutOut.size() + static_cast<size_t>(Leaving.size()));
        const bool all = DropTakesAny(ShutOut.size() + static_cast<size_t>(Leaving.size()));
        if (all) {
            for (const auto &[peer, address] : ShutOut)
                byRank.push_back(address);
            for (auto it = Leaving.cbegin(); it != Leaving.cend(); ++it)
                byRank.push_back(it.value());
        } else {
            std::vector<std::pair<int, uint32_t>> ranked;
            ranked.reserve(byRank.capacity());
            for (const auto &[peer, address] : ShutOut) {
                const auto backOff = BackOff.constFind(peer);
                ranked.emplace_back(Of.value(peer) >= Share         ? INT_MAX
                                    : backOff == BackOff.constEnd() ? 0
                                                                    : backOff->Strikes,
                                    address);
            }
            for (auto it = Leaving.cbegin(); it != Leaving.cend(); ++it)
                ranked.emplace_back(-1, it.value());
            std::stable_sort(ranked.begin(), ranked.end(),
                             [](const auto &a, const auto &b) { return a.first > b.first; });
            for (const auto &[rank, address] : ranked)
                byRank.push_back(address);
        }
        std::vector<uint32_t> sources = DroppableSources(byRank);
        TClock::duration least = TClock::duration::zero();
        if (sources != Attached) {
            Attached = std::move(sources);
            ++WantedVersion; // attached once the lock is let go
            least = std::chrono::milliseconds(FilterLeastMs);
        }
        ShutOutAnew = 0;
        // Those still to be let through that the filter no longer takes are
        // through. (With all of them taken, none is left out.)
        if (!all) {
            for (const auto &[peer, address] : ShutOut)
                ShutOutAnew += !std::binary_search(Attached.begin(), Attached.end(), address);
            for (auto it = Leaving.begin(); it != Leaving.end();)
                it = std::binary_search(Attached.begin(), Attached.end(), it.value()) ? std::next(it)
                                                                                      : Leaving.erase(it);
        }
        if (Leaving.isEmpty()) {
            LeavingOrder.clear();
            LetInAt = TClock::time_point::max();
        }
        Credit -= std::max<TClock::duration>(std::chrono::duration_cast<TClock::duration>(cpu() - before), least);
    }
    // Under AttachLock, not Lock: the filter decided on last attached to
    // every listener, at the cost of the credit that it took; one decided
    // on meanwhile is attached next, by the same thread.
    void AttachWanted()
    {
        for (;;) {
            std::vector<uint32_t> sources;
            std::vector<int> fds;
            uint64_t version = 0;
            {
                std::lock_guard lock(Lock);
                if (DoneVersion == WantedVersion)
                    return;
                version = WantedVersion;
                sources = Attached;
                for (const TListener &l : Listeners)
                    fds.push_back(l.Fd);
            }
            const auto before = ThreadCpu();
            bool refused = false;
            for (const int fd : fds)
                refused |= !DropConnectAttempts(fd, sources);
            const auto took = ThreadCpu() - before;
            std::lock_guard lock(Lock);
            DoneVersion = version;
            Credit -= std::chrono::duration_cast<TClock::duration>(took);
            if (refused && !DropRefusedTold) {
                DropRefusedTold = true;
                Lines << QStringLiteral("The system does not drop the connection attempts of the addresses shut out: "
                                        "their newcomers are closed at once");
            }
        }
    }
    static std::chrono::nanoseconds ThreadCpu()
    {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
    // Under Lock: the lines of the counts due (all of them: `all`).
    void Summaries(TClock::time_point now, bool all)
    {
        NextSummary = TClock::time_point::max();
        const auto interval = std::chrono::seconds(SummarySeconds);
        // Whether the record is kept for another interval.
        const auto summary = [&](TRefusals &r, const QString *peer) {
            if (!all && now - r.Since < interval) {
                NextSummary = std::min(NextSummary, r.Since + interval);
                return true;
            }
            const qint64 seconds =
                std::max<qint64>(std::chrono::duration_cast<std::chrono::seconds>(now - r.Since).count(), 1);
            const uint64_t closed = r.Count[evPastShare] + r.Count[evOthersHeld];
            if (!peer && closed > 0)
                Lines << QStringLiteral("Connections from other addresses: %1 newcomers closed at once in %2 s")
                             .arg(closed)
                             .arg(seconds);
            if (!peer && r.Count[evShutOut] > 0)
                Lines << QStringLiteral("Connections from other addresses shut out %1 times in %2 s")
                             .arg(r.Count[evShutOut])
                             .arg(seconds);
            if (peer && r.Count[evPastShare] > 0)
                Lines << QStringLiteral("Connections from %1 past its share of %2 places: %3 more of its newcomers closed at "
                                        "once in %4 s")
                             .arg(*peer)
                             .arg(Share)
                             .arg(r.Count[evPastShare])
                             .arg(seconds);
            if (peer && r.Count[evOthersHeld] > 0)
                Lines << QStringLiteral("Connections from %1 while every place is taken: %2 more of its newcomers closed at "
                                        "once in %3 s")
                             .arg(*peer)
                             .arg(r.Count[evOthersHeld])
                             .arg(seconds);
            if (peer && r.Count[evShutOut] > 0)
                Lines << QStringLiteral("Connections from %1 shut out again %2 times in %3 s, %4 now")
                             .arg(*peer)
                             .arg(r.Count[evShutOut])
                             .arg(seconds)
                             .arg(ShutOut.count(*peer) ? QStringLiteral("shut out") : QStringLiteral("let in"));
            // Quiet for a whole interval: the next event is told at once.
            if (all || r.Counted() == 0)
                return false;
            r.Since = now;
            r.Count = {};
            NextSummary = std::min(NextSummary, now + interval);
            return true;
        };
        for (auto it = Refused.begin(); it != Refused.end();)
            it = summary(*it, &it.key()) ? std::next(it) : Refused.erase(it);
        if (Others && !summary(*Others, nullptr))
            Others.reset();
    }
    // Attaches the filter decided on, and writes the lines due, outside
    // the lock.
    void Flush()
    {
        // A read loop that finds another attaching goes on: that one looks
        // for a newer filter once it has let go, and attaches it too.
        // Waiting for it would hold both ports' newcomers and requests
        // while the system compiles the filter.
        for (;;) {
            {
                std::lock_guard lock(Lock);
                if (DoneVersion == WantedVersion)
                    break;
            }
            std::unique_lock attach(AttachLock, std::try_to_lock);
            if (!attach.owns_lock())
                break;
            AttachWanted();
        }
        QStringList lines;
        std::function<void(const QString &)> sink;
        {
            std::lock_guard lock(Lock);
            lines.swap(Lines);
            sink = Log;
        }
        if (sink)
            for (const QString &line : lines)
                sink(line);
    }
};

TConnectionBudget::TConnectionBudget(int places, int share)
    : FPlaces(places), FShare(share), F(std::make_unique<TState>(places, share))
{
}

TConnectionBudget::~TConnectionBudget()
{
    {
        std::lock_guard lock(F->Lock);
        F->Summaries(TClock::now(), true);
    }
    F->Flush();
}

int TConnectionBudget::Used() const
{
    std::lock_guard lock(F->Lock);
    return F->Used;
}

int TConnectionBudget::UsedBy(const QString &peer) const
{
    std::lock_guard lock(F->Lock);
    return F->Of.value(peer);
}

int TConnectionBudget::Held() const
{
    std::lock_guard lock(F->Lock);
    return static_cast<int>(F->Held.size());
}

int TConnectionBudget::HeldOf(const QString &peer) const
{
    std::lock_guard lock(F->Lock);
    return F->HeldOf.value(peer);
}

int TConnectionBudget::HeldBy(const void *owner) const
{
    std::lock_guard lock(F->Lock);
    const auto by = F->HeldBy.find(owner);
    return by == F->HeldBy.end() ? 0 : by->second;
}

bool TConnectionBudget::Spent() const
{
    std::lock_guard lock(F->Lock);
    return F->Spent;
}

QStringList TConnectionBudget::ShutOut() const
{
    std::lock_guard lock(F->Lock);
    QStringList out;
    for (const auto &[peer, address] : F->ShutOut)
        out << peer;
    return out;
}

int TConnectionBudget::LettingIn() const
{
    std::lock_guard lock(F->Lock);
    return static_cast<int>(F->Leaving.size());
}

void TConnectionBudget::SetLog(std::function<void(const QString &)> sink)
{
    std::lock_guard lock(F->Lock);
    F->Log = std::move(sink);
}

void TConnectionBudget::Listen(int listenFd, int wakeFd)
{
    {
        std::lock_guard attach(F->AttachLock);
        std::vector<uint32_t> sources;
        {
            std::lock_guard lock(F->Lock);
            F->Listeners.push_back({listenFd, wakeFd});
            // The addresses shut out already find this port shut too, at
            // once; a change that waits follows on every port.
            if (F->DoneVersion == F->WantedVersion)
                sources = F->Attached;
        }
        if (!sources.empty() && !DropConnectAttempts(listenFd, sources)) {
            std::lock_guard lock(F->Lock);
            if (!F->DropRefusedTold) {
                F->DropRefusedTold = true;
                F->Lines << QStringLiteral("The system does not drop the connection attempts of the addresses shut "
                                           "out: their newcomers are closed at once");
            }
        }
    }
    F->Flush();
}

void TConnectionBudget::Unlisten(int listenFd)
{
    {
        // Not while a filter is attached to it.
        std::lock_guard attach(F->AttachLock);
        std::lock_guard lock(F->Lock);
        std::erase_if(F->Listeners, [listenFd](const TState::TListener &l) { return l.Fd == listenFd; });
    }
    // A filter decided on meanwhile, which a read loop left to this thread.
    F->Flush();
}

TConnectionBudget::TTake TConnectionBudget::Take(int wakeFd, bool yielding)
{
    std::lock_guard lock(F->Lock);
    if (F->Used < FPlaces) {
        ++F->Used;
        return TTake::Free;
    }
    if (!F->Held.empty() || yielding) {
        ++F->Used;
        return TTake::Lent;
    }
    if (std::find(F->Waiting.begin(), F->Waiting.end(), wakeFd) == F->Waiting.end())
        F->Waiting.push_back(wakeFd);
    return TTake::Waiting;
}

TConnectionBudget::TClaim TConnectionBudget::Claim(const QString &peer, bool lent)
{
    TClaim result = TClaim::Placed;
    {
        std::lock_guard lock(F->Lock);
        const int of = F->Of.value(peer);
        if (of >= FShare)
            result = TClaim::PastShare;
        else if (lent && F->HeldOf.contains(peer))
            result = TClaim::OthersHeld;
        if (result == TClaim::Placed) {
            ++F->Of[peer];
            if (lent && F->Due.empty())
                result = TClaim::Yield;
            else if (lent)
                F->Drop(F->GivesWay());
            F->Review(peer);
            F->Settle();
        } else {
            // Told at once, then counted.
            const bool pastShare = result == TClaim::PastShare;
            if (!F->Tell(peer, pastShare ? TState::evPastShare : TState::evOthersHeld)) {
                // counted
            } else if (pastShare) {
                F->Lines << QStringLiteral("Connections from %1 past its share of %2 of the %3 places (%4 open or held): "
                                           "its newcomers are closed at once")
                                .arg(peer)
                                .arg(FShare)
                                .arg(FPlaces)
                                .arg(of);
            } else {
                F->Lines << QStringLiteral("Connections from %1 while every place is taken and %2 of them are held back: "
                                           "its newcomers are closed at once")
                                .arg(peer)
                                .arg(F->HeldOf.value(peer));
            }
        }
    }
    F->Flush();
    return result;
}

void TConnectionBudget::Give(const QString &peer)
{
    {
        std::lock_guard lock(F->Lock);
        F->Give(peer);
        F->Settle();
    }
    F->Flush();
}

void TConnectionBudget::Forget(int wakeFd)
{
    std::lock_guard lock(F->Lock);
    std::erase(F->Waiting, wakeFd);
}

uint64_t TConnectionBudget::Hold(TSocket socket, const QString &peer, int holdMs, const void *owner, int events)
{
    const uint64_t id = F->NextId++;
    int smallest = 1; // the system's least: what it still sends waits in little room
    ::setsockopt(socket.Fd(), SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
    // Its client's closing, only: what it sends is not looked at. A
    // connection whose one event was taken is still in the set, unarmed.
    // Only the thread that reads the owner's set holds its connections, so
    // none of their events is looked at before the connection is kept here.
    epoll_event ev{};
    ev.events = EPOLLRDHUP;
    ev.data.u64 = HeldData(id);
    const bool watched = ::epoll_ctl(events, EPOLL_CTL_MOD, socket.Fd(), &ev) == 0
                      || ::epoll_ctl(events, EPOLL_CTL_ADD, socket.Fd(), &ev) == 0;
    {
        std::lock_guard lock(F->Lock);
        if (watched) {
            int &already = F->HeldOf[peer];
            const TClock::time_point due = TClock::now() + std::chrono::milliseconds(int64_t(holdMs) * (1 + already));
            ++already;
            ++F->HeldBy[owner];
            TState::THeld &held = F->Held[id];
            held.Socket = std::move(socket);
            held.Peer = peer;
            in_addr a{};
            if (::inet_pton(AF_INET, peer.toLatin1().constData(), &a) == 1)
                held.Address = ntohl(a.s_addr);
            held.Owner = owner;
            held.Due = F->Due.emplace(due, id);
            F->Review(peer);
        } else {
            socket.Close();
            F->Give(peer);
        }
        F->Settle();
    }
    F->Flush();
    return watched ? id : 0;
}

void TConnectionBudget::HeldClosed(uint64_t id)
{
    {
        std::lock_guard lock(F->Lock);
        const auto it = F->Held.find(id);
        if (it != F->Held.end())
            F->Drop(it);
        F->Settle();
    }
    F->Flush();
}

bool TConnectionBudget::ReleaseFirst()
{
    {
        std::lock_guard lock(F->Lock);
        if (F->Due.empty())
            return false;
        F->Drop(F->Held.find(F->Due.begin()->second));
        F->Settle();
    }
    F->Flush();
    return true;
}

TConnectionBudget::TClock::time_point TConnectionBudget::Tick()
{
    TClock::time_point next;
    {
        std::lock_guard lock(F->Lock);
        const TClock::time_point now = TClock::now();
        // A few at a time: the read loops wait for the lock meanwhile, and
        // the next tick comes at once while more are due.
        for (int dropped = 0; dropped < DropsPerTick && !F->Due.empty() && F->Due.begin()->first <= now; ++dropped)
            F->Drop(F->Held.find(F->Due.begin()->second));
        F->BackOffsDue(now);
        if (now >= F->NextSummary)
            F->Summaries(now, false);
        F->Settle();
        next = std::min({F->NextSummary, F->Due.empty() ? TClock::time_point::max() : F->Due.begin()->first,
                         F->NextSettle(),
                         F->BackOffEnds.empty() ? TClock::time_point::max() : F->BackOffEnds.begin()->first,
                         F->NextForget});
    }
    F->Flush();
    return next;
}

void TConnectionBudget::ReleaseOf(const void *owner)
{
    {
        std::lock_guard lock(F->Lock);
        for (auto it = F->Held.begin(); it != F->Held.end();) {
            const auto next = std::next(it);
            if (it->second.Owner == owner)
                F->Drop(it);
            it = next;
        }
        F->Settle();
    }
    F->Flush();
}
