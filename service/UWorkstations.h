#pragma once
// The workstations and the upgrade lock: logon, logoff, the user report,
// the registration check, liveness probes with the purge of the dead, and
// taking and releasing the lock. Not thread-safe by itself: the service
// calls it only inside the request queue's turn or under its state lock.
// The probe may let that lock go while it waits for the workstations'
// answers, so every step after a probe looks the entries up again.

#include "UBlocked.h"
#include "UConnected.h"
#include "ULiveness.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

enum class TLogonResult {
    Accepted,
    ListFull,     // a new name, and the list is full
    FieldTooLong, // a field longer than its place in the logon record
    NameInUse,    // listed for another listener, which still answers
};

class TWorkstations {
public:
    // Asks the listeners of the workstations whether they are alive, one
    // result per target.
    using TProbe = std::function<std::vector<TProbeResult>(const std::vector<TProbeTarget> &)>;

    // Workstations listed at once; a logon beyond is refused.
    static constexpr int MaxWorkstations = 4096;
    // Upgrade locks one workstation holds at once.
    static constexpr int MaxLocksPerWorkstation = 8;
    // A workstation that does not answer this many probes in a row is
    // forgotten (one whose listener refuses the connection, at once).
    static constexpr int MaxFailedProbes = 3;

    TConnectedList &List() { return FList; }
    const TConnectedList &List() const { return FList; }
    TBlockedPrg &Locks() { return FLocks; }

    // No probe: every workstation counts as gone.
    void SetProbe(TProbe probe) { FProbe = std::move(probe); }
    // The server's computer name: a workstation of that name is alive
    // without a probe.
    void SetServerName(const QString &name) { FServerName = name; }

    // Accepted stamps ("15 апреля 2019г." and "20 марта 2014г.", compared
    // exactly).
    static bool IsStampAccepted(const QString &stamp);
    // Registers the name with its address and listener port. A name listed
    // (in any case) for the same listener, logging on from the address the
    // listed one logged on from (`peer`, the connection's real peer; empty:
    // the address claimed), is that workstation logging on again: its entry
    // is updated and the locks it held are freed. A name listed for another
    // listener, or claiming the listed listener from another address, is
    // taken only once the listed one is found gone (its entry and locks go
    // with it; the newcomer inherits nothing), else NameInUse. Nothing
    // changes unless Accepted.
    TLogonResult Logon(const QString &name, const QString &ip, int port, const QString &peer = QString());
    // Whether a request that names the workstation `name` comes from where
    // it logged on from: `peer` is the request's real peer. A workstation
    // restored from the state file logged on from where the file says (from
    // its own address when the file does not say). A name that is not
    // listed is nobody's: true.
    bool IsFrom(const QString &name, const QString &peer) const;
    // The workstation (its key, as the lock holds it) whose lock a
    // release by `name` would free (see Unlock); empty when the lock is free
    // or `name` does not answer for its holder.
    QString ReleasedFor(const QString &name, const QString &lockId) const;
    // Forgets the workstation and frees its locks; false when not listed.
    bool Logoff(const QString &name);
    // Stores the user name on a listed workstation; false when not listed.
    // ELengthError when the name is longer than a login name may be.
    bool SetUser(const QString &name, const QString &userName);
    // Probes the name and forgets it when it is gone; then 2 when not listed
    // or when a compare text other than "*" differs from the stored text,
    // else 36.
    uint8_t Registered(const QString &name, const QString &compareText);

    // With a name: probes that workstation. Without: probes every one at
    // once. Gone ones are removed with their locks, as are those that have
    // not answered MaxFailedProbes probes in a row. True when one was
    // removed.
    bool PurgeWorkstations(const std::optional<QString> &name = std::nullopt);
    // In serving mode the workstations are probed first.
    int ConnectedCount(bool serving);

    // The upgrade lock (16 granted, 2 refused); `holder` is the key of the
    // workstation that holds it, empty when the requester is not logged on.
    // Lock ids are GUIDs, taken in any of their written forms
    // (TBlockedPrg::LockKey). ELengthError for a lock id that is no GUID,
    // or when the requester holds MaxLocksPerWorkstation locks already.
    uint8_t Lock(const QString &requester, const QString &lockId, QString &holder);
    // Releases the lock when `name` holds it: the registered name or the
    // computer name part of it (the text before "["), without regard to
    // case. 32 released (or free already), 2 held by another workstation
    // (`holder` names it). ELengthError for a lock id that is no GUID.
    uint8_t Unlock(const QString &name, const QString &lockId, QString &holder);

private:
    // The address a listed workstation's requests come from: that of its
    // logon's connection, or its own address when that is not known.
    static const QString &LoggedOnFrom(const TConnectedInfo &info);
    // ELengthError ("The lock id is no GUID text") unless the lock id is a
    // GUID in one of its written forms.
    static void RequireGuid(const QString &lockId);
    void Remove(int index);
    // Applies one probe's result to the entry it was made for; true when
    // the entry was removed.
    bool Apply(const TProbeTarget &target, TProbeResult result);

    TConnectedList FList;
    TBlockedPrg FLocks;
    TProbe FProbe;
    QString FServerName;
};
