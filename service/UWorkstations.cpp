#include "UWorkstations.h"

#include "UProtocol.h"

bool TWorkstations::IsStampAccepted(const QString &stamp)
{
    return stamp == ClientStamp || stamp == ClientStampPrevious;
}

TLogonResult TWorkstations::Logon(const QString &name, const QString &ip, int port, const QString &peer)
{
    if (!FitsConnectedFields(name, ip, QString()))
        return TLogonResult::FieldTooLong;
    const QString from = peer.isEmpty() ? ip : peer;
    // The listed workstation's own listener is claimed only from where that
    // workstation logged on from: the addresses in a record are the
    // sender's word.
    const auto other = [&](const TConnectedInfo *listed) {
        return listed->IP != ip || listed->Port != port || LoggedOnFrom(*listed) != from;
    };
    TConnectedInfo *info = FList.Find(name);
    if (info && other(info)) {
        // The same name from another listener: the one listed keeps its
        // entry and its locks while it answers. The probe may let the
        // state lock go: the list is looked at afresh after it.
        const QString listedAs = FList.Name(FList.IndexOf(name));
        PurgeWorkstations(name);
        info = FList.Find(name);
        if (info && other(info))
            return TLogonResult::NameInUse;
        if (!info) {
            // Gone, with its locks: a new entry under the name as it was listed.
            if (FList.Count() >= MaxWorkstations)
                return TLogonResult::ListFull;
            info = &FList.Add(listedAs);
        }
    } else if (!info) {
        if (FList.Count() >= MaxWorkstations)
            return TLogonResult::ListFull;
        info = &FList.Add(name);
    }
    info->IP = ip;
    info->Port = port;
    info->Peer = from;
    info->FailedProbes = 0;
    FLocks.RemoveComputer(name);
    return TLogonResult::Accepted;
}

const QString &TWorkstations::LoggedOnFrom(const TConnectedInfo &info)
{
    return info.Peer.isEmpty() ? info.IP : info.Peer;
}

bool TWorkstations::IsFrom(const QString &name, const QString &peer) const
{
    const TConnectedInfo *info = FList.Find(name);
    return !info || LoggedOnFrom(*info) == peer;
}

void TWorkstations::Remove(int index)
{
    FLocks.RemoveComputer(FList.Name(index));
    FList.Delete(index);
}

bool TWorkstations::Logoff(const QString &name)
{
    const int i = FList.IndexOf(name);
    if (i < 0)
        return false;
    Remove(i);
    return true;
}

bool TWorkstations::SetUser(const QString &name, const QString &userName)
{
    TConnectedInfo *info = FList.Find(name);
    if (!info)
        return false;
    if (!FitsConnectedFields(QString(), QString(), userName))
        throw ELengthError("The user name is longer than a login name may be");
    info->UserName = userName;
    return true;
}

uint8_t TWorkstations::Registered(const QString &name, const QString &compareText)
{
    PurgeWorkstations(name);
    const TConnectedInfo *info = FList.Find(name);
    if (!info)
        return stRefused;
    if (compareText != QStringLiteral("*") && compareText != info->StoredText)
        return stRefused;
    return stRegistered;
}

bool TWorkstations::Apply(const TProbeTarget &target, TProbeResult result)
{
    // The list may have changed while the answers were awaited: only the
    // entry that was probed, at the address probed, is judged.
    const int i = FList.IndexOf(target.Name);
    if (i < 0)
        return false;
    TConnectedInfo &info = FList.Info(i);
    if (info.IP != target.IP || info.Port != target.Port)
        return false;
    switch (result) {
    case TProbeResult::Alive:
        info.FailedProbes = 0;
        return false;
    case TProbeResult::NotProbed:
        return false;
    case TProbeResult::NoAnswer:
        if (++info.FailedProbes < MaxFailedProbes)
            return false;
        break;
    case TProbeResult::Gone:
        break;
    }
    Remove(i);
    return true;
}

bool TWorkstations::PurgeWorkstations(const std::optional<QString> &name)
{
    std::vector<TProbeTarget> targets;
    const auto add = [&](int i) {
        // The server computer itself answers for itself.
        if (!FServerName.isEmpty() && WorkstationKey(FList.Name(i)) == WorkstationKey(FServerName))
            return;
        const TConnectedInfo &info = FList.Info(i);
        targets.push_back({FList.Name(i), info.IP, info.Port});
    };
    if (name) {
        const int i = FList.IndexOf(*name);
        if (i < 0)
            return false;
        add(i);
    } else {
        for (int i = 0; i < FList.Count(); ++i)
            add(i);
    }
    if (targets.empty())
        return false;
    std::vector<TProbeResult> results;
    if (FProbe)
        results = FProbe(targets);
    results.resize(targets.size(), FProbe ? TProbeResult::NotProbed : TProbeResult::Gone);
    bool removed = false;
    for (size_t k = 0; k < targets.size(); ++k)
        removed = Apply(targets[k], results[k]) || removed;
    return removed;
}

int TWorkstations::ConnectedCount(bool serving)
{
    if (serving)
        PurgeWorkstations();
    return FList.Count();
}

void TWorkstations::RequireGuid(const QString &lockId)
{
    if (TBlockedPrg::LockKey(lockId).isEmpty())
        throw ELengthError("The lock id is no GUID text");
}

uint8_t TWorkstations::Lock(const QString &requester, const QString &lockId, QString &holder)
{
    holder.clear();
    if (FList.IndexOf(requester) < 0)
        return stRefused;
    RequireGuid(lockId);
    const QString me = WorkstationKey(requester);
    if (FLocks.HolderOf(lockId).isEmpty() && FLocks.CountOf(me) >= MaxLocksPerWorkstation)
        throw ELengthError("The workstation holds too many upgrade locks");
    if (FLocks.FindOrAdd(lockId, requester, holder))
        return stLockGranted;
    // Held by another workstation: it keeps the lock only while it answers.
    const QString other = holder;
    PurgeWorkstations(other);
    if (FList.IndexOf(other) >= 0)
        return stRefused;
    // The requester may have gone while the holder was probed.
    if (FList.IndexOf(requester) < 0) {
        holder.clear();
        return stRefused;
    }
    if (FLocks.HolderOf(lockId) == other)
        FLocks.RemoveLock(lockId);
    return FLocks.FindOrAdd(lockId, requester, holder) ? stLockGranted : stRefused;
}

QString TWorkstations::ReleasedFor(const QString &name, const QString &lockId) const
{
    const QString holder = FLocks.HolderOf(lockId);
    const QString me = WorkstationKey(name);
    const qsizetype bracket = holder.indexOf(QChar('['));
    if (holder.isEmpty() || me.isEmpty() || (holder != me && (bracket <= 0 || holder.left(bracket) != me)))
        return QString();
    return holder;
}

uint8_t TWorkstations::Unlock(const QString &name, const QString &lockId, QString &holder)
{
    RequireGuid(lockId);
    holder = FLocks.HolderOf(lockId);
    if (holder.isEmpty())
        return stLockReleased;
    if (ReleasedFor(name, lockId).isEmpty())
        return stRefused;
    FLocks.RemoveLock(lockId);
    return stLockReleased;
}
