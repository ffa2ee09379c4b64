#include "UConnectionBudget.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <atomic>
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
    TClock::duration Credit = std::chrono::milliseconds(FilterBurstMs);
    TClock::time_point CreditAt = TClock::now();
    TClock::time_point SettleAt = TClock::time_point::max();
    TClock::time_point LetInSince = TClock::time_point::max();
    // The addresses shut out that the filter attached does not drop.
    size_t ShutOutAnew = 0;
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
        if (Spent == was) {
            if (!peer.isEmpty())
                ReviewOne(peer);
            return;
        }
        QStringList all = Of.keys();
        for (const auto &[out, address] : ShutOut)
            if (!Of.contains(out))
                all << out;
        for (const QString &one : all)
            ReviewOne(one);
    }
    void ReviewOne(const QString &peer)
    {
        const int of = Of.value(peer);
        const int held = HeldOf.value(peer);
        const bool pastShare = of >= Share;
        const bool out = pastShare || (Spent && (held > 0 || of > WorkstationPlaces));
        const auto it = ShutOut.find(peer);
        if (out == (it != ShutOut.end()))
            return;
        if (out) {
            in_addr a{};
            if (::inet_pton(AF_INET, peer.toLatin1().constData(), &a) != 1)
                return;
            const uint32_t address = ntohl(a.s_addr);
            ShutOut.emplace(peer, address);
            ShutOutAnew += !std::binary_search(Attached.begin(), Attached.end(), address);
        } else {
            ShutOutAnew -= !std::binary_search(Attached.begin(), Attached.end(), it->second);
            ShutOut.erase(it);
        }
        ShutOutChanged = true;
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
    void Settle()
    {
        if (!ShutOutChanged)
            return;
        const TClock::time_point now = TClock::now();
        Credit = std::min<TClock::duration>(Credit + (now - CreditAt) / FilterShare,
                                            std::chrono::milliseconds(FilterBurstMs));
        CreditAt = now;
        // The change waits for the credit, and one that lets addresses in
        // only, with none shut out anew, waits LetInMs besides.
        TClock::time_point at = Credit > TClock::duration::zero() ? now : now - Credit * FilterShare;
        if (ShutOutAnew == 0) {
            LetInSince = std::min(LetInSince, now);
            at = std::max(at, LetInSince + std::chrono::milliseconds(LetInMs));
        }
        if (now < at) {
            const bool sooner = at < SettleAt;
            SettleAt = at;
            const auto looks = std::find_if(Listeners.begin(), Listeners.end(),
                                            [](const TListener &l) { return l.WakeFd >= 0; });
            const uint64_t one = 1;
            if (sooner && looks != Listeners.end())
                [[maybe_unused]] const ssize_t n = ::write(looks->WakeFd, &one, sizeof one);
            return;
        }
        ShutOutChanged = false;
        SettleAt = LetInSince = TClock::time_point::max();
        // The filter's list made, and attached when it differs, count
        // against the credit as they took.
        const auto cpu = [] {
            timespec t{};
            ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
        };
        const auto before = cpu();
        std::vector<uint32_t> sources;
        sources.reserve(std::min(ShutOut.size(), static_cast<size_t>(DropConnectAttemptsMost)));
        for (const auto &[peer, address] : ShutOut) {
            if (sources.size() == static_cast<size_t>(DropConnectAttemptsMost))
                break;
            sources.push_back(address);
        }
        std::sort(sources.begin(), sources.end());
        TClock::duration least = TClock::duration::zero();
        if (sources != Attached) {
            for (const TListener &l : Listeners)
                Attach(l.Fd, sources);
            Attached = std::move(sources);
            least = std::chrono::milliseconds(FilterLeastMs);
        }
        ShutOutAnew = ShutOut.size() - Attached.size();
        Credit -= std::max<TClock::duration>(std::chrono::duration_cast<TClock::duration>(cpu() - before), least);
    }
    // Under Lock.
    void Attach(int listenFd, const std::vector<uint32_t> &sources)
    {
        if (!DropConnectAttempts(listenFd, sources) && !DropRefusedTold) {
            DropRefusedTold = true;
            Lines << QStringLiteral("The system does not drop the connection attempts of the addresses shut out: "
                                    "their newcomers are closed at once");
        }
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
    // Writes the lines due, outside the lock.
    void Flush()
    {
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

void TConnectionBudget::SetLog(std::function<void(const QString &)> sink)
{
    std::lock_guard lock(F->Lock);
    F->Log = std::move(sink);
}

void TConnectionBudget::Listen(int listenFd, int wakeFd)
{
    {
        std::lock_guard lock(F->Lock);
        F->Listeners.push_back({listenFd, wakeFd});
        // The addresses shut out already find this port shut too, at once; a
        // change that waits follows on every port.
        if (!F->Attached.empty())
            F->Attach(listenFd, F->Attached);
    }
    F->Flush();
}

void TConnectionBudget::Unlisten(int listenFd)
{
    std::lock_guard lock(F->Lock);
    std::erase_if(F->Listeners, [listenFd](const TState::TListener &l) { return l.Fd == listenFd; });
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
        while (!F->Due.empty() && F->Due.begin()->first <= now)
            F->Drop(F->Held.find(F->Due.begin()->second));
        if (now >= F->NextSummary)
            F->Summaries(now, false);
        F->Settle();
        next = std::min({F->NextSummary, F->Due.empty() ? TClock::time_point::max() : F->Due.begin()->first,
                         F->ShutOutChanged ? F->SettleAt : TClock::time_point::max()});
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
