#pragma once
// The workstations and the upgrade lock: logon, logoff, the user report,
// the registration check, liveness probes with the purge of the dead, and
// taking and releasing the lock. Not thread-safe by itself: the service
// calls it only inside the request queue's turn or under its state lock.

#include "UBlocked.h"
#include "UConnected.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class TWorkstations {
public:
    // Asks a workstation's listener whether it is alive.
    using TProbe = std::function<bool(int port, const QString &ip, const QString &name)>;

    TConnectedList &List() { return FList; }
    const TConnectedList &List() const { return FList; }
    TBlockedPrg &Locks() { return FLocks; }

    // No probe: every workstation counts as dead.
    void SetProbe(TProbe probe) { FProbe = std::move(probe); }
    // The server's computer name: a workstation of that name is alive
    // without a probe.
    void SetServerName(const QString &name) { FServerName = name; }

    // Accepted stamps ("15 апреля 2019г." and "20 марта 2014г.", compared
    // exactly).
    static bool IsStampAccepted(const QString &stamp);
    // Registers the name (updating an entry of the same name in any case)
    // with its address and listener port and frees the locks it held.
    void Logon(const QString &name, const QString &ip, int port);
    // Forgets the workstation and frees its locks; false when not listed.
    bool Logoff(const QString &name);
    // Stores the user name on a listed workstation; false when not listed.
    bool SetUser(const QString &name, const QString &userName);
    // Purges the name when it does not answer; then 2 when not listed or
    // when a compare text other than "*" differs from the stored text, else
    // 36.
    uint8_t Registered(const QString &name, const QString &compareText);

    bool ProbeWorkstation(int port, const QString &ip, const QString &name) const;
    // With a name: probes that workstation and removes it when dead. Without:
    // probes every workstation and removes the dead ones. True when one was
    // removed.
    bool PurgeWorkstations(const std::optional<QString> &name = std::nullopt);
    // In serving mode the dead are purged first.
    int ConnectedCount(bool serving);

    // The upgrade lock (16 granted, 2 refused); `holder` is the upper-cased
    // name of the workstation that holds it, empty when the requester is not
    // logged on.
    uint8_t Lock(const QString &requester, const QString &lockId, QString &holder);
    // Releases the lock when `name` holds it: the registered name or the
    // computer name part of it (the text before "["), without regard to
    // case. 32 released (or free already), 2 held by another workstation
    // (`holder` names it).
    uint8_t Unlock(const QString &name, const QString &lockId, QString &holder);

private:
    void Remove(int index);

    TConnectedList FList;
    TBlockedPrg FLocks;
    TProbe FProbe;
    QString FServerName;
};
