#include "UWorkstations.h"

#include "UProtocol.h"
#include "Win1251.h"

bool TWorkstations::IsStampAccepted(const QString &stamp)
{
    return stamp == ClientStamp || stamp == ClientStampPrevious;
}

void TWorkstations::Logon(const QString &name, const QString &ip, int port)
{
    TConnectedInfo *info = FList.Find(name);
    if (!info)
        info = &FList.Add(name);
    info->IP = ip;
    info->Port = port;
    FLocks.RemoveComputer(name);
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

bool TWorkstations::ProbeWorkstation(int port, const QString &ip, const QString &name) const
{
    if (!FServerName.isEmpty() && UpperWin1251(name) == UpperWin1251(FServerName))
        return true;
    return FProbe && FProbe(port, ip, name);
}

bool TWorkstations::PurgeWorkstations(const std::optional<QString> &name)
{
    if (name) {
        const int i = FList.IndexOf(*name);
        if (i < 0)
            return false;
        const TConnectedInfo &info = FList.Info(i);
        if (ProbeWorkstation(info.Port, info.IP, FList.Name(i)))
            return false;
        Remove(i);
        return true;
    }
    bool removed = false;
    for (int i = 0; i < FList.Count();) {
        const TConnectedInfo &info = FList.Info(i);
        if (ProbeWorkstation(info.Port, info.IP, FList.Name(i))) {
            ++i;
        } else {
            Remove(i);
            removed = true;
        }
    }
    return removed;
}

int TWorkstations::ConnectedCount(bool serving)
{
    if (serving)
        PurgeWorkstations();
    return FList.Count();
}

uint8_t TWorkstations::Lock(const QString &requester, const QString &lockId, QString &holder)
{
    holder.clear();
    if (FList.IndexOf(requester) < 0)
        return stRefused;
    if (FLocks.FindOrAdd(lockId, requester, holder))
        return stLockGranted;
    // Held by another workstation: it keeps the lock only while it answers.
    PurgeWorkstations(holder);
    if (FList.IndexOf(holder) >= 0)
        return stRefused;
    FLocks.RemoveLock(lockId);
    FLocks.FindOrAdd(lockId, requester, holder);
    return stLockGranted;
}

uint8_t TWorkstations::Unlock(const QString &name, const QString &lockId, QString &holder)
{
    holder = FLocks.HolderOf(lockId);
    if (holder.isEmpty())
        return stLockReleased;
    const QString me = UpperWin1251(name);
    const qsizetype bracket = holder.indexOf(QChar('['));
    if (me.isEmpty() || (holder != me && (bracket <= 0 || holder.left(bracket) != me)))
        return stRefused;
    FLocks.RemoveLock(lockId);
    return stLockReleased;
}
