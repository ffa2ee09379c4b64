#pragma once
// The upgrade locks: which workstation holds which lock id. Holders are
// kept by their WorkstationKey, lock ids by their LockKey: every operation
// takes them in any form and compares them in that one.

#include <QString>

#include <vector>

struct TitemBlockedProject {
    QString LockId;
    QString Holder;
};

class TBlockedPrg {
public:
    // The one form of a lock id: a GUID text is the same lock with or
    // without its braces, in either case, with blanks around it or not.
    static QString LockKey(const QString &lockId);

    // Free lock id: taken for the requester (holder = the requester's
    // key), true. Held by the requester: true. Held by another:
    // false, holder = that workstation.
    bool FindOrAdd(const QString &lockId, const QString &requester, QString &holder);
    // Removes every entry of the lock id.
    void RemoveLock(const QString &lockId);
    // Removes every entry held by the name.
    void RemoveComputer(const QString &name);
    // The holder of the lock id; empty when it is free.
    QString HolderOf(const QString &lockId) const;
    // How many locks the holder (its key) holds.
    int CountOf(const QString &holder) const;

    int Count() const { return static_cast<int>(FItems.size()); }
    const TitemBlockedProject &Item(int i) const { return FItems[static_cast<size_t>(i)]; }

private:
    template <typename Pred>
    void RemoveIf(Pred pred);

    std::vector<TitemBlockedProject> FItems;
};
