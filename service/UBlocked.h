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
    // The one form of a lock id, a GUID's: its 32 hexadecimal digits in
    // upper case, grouped 8-4-4-4-12 by hyphens. A GUID is the same lock in
    // any of its written forms: the 32 digits bare or grouped by hyphens,
    // the grouped ones in braces or in parentheses, or the braced list of
    // its fields ({0x6476485d,0xfc3a,0x048f,{0xe8,0x2f,...}}), in either
    // case, with blanks around it or not. Empty for a text that is no GUID
    // in any of them: no lock.
    static QString LockKey(const QString &lockId);

    // Free lock id: taken for the requester (holder = the requester's
    // key), true. Held by the requester: true. Held by another:
    // false, holder = that workstation. No GUID: false, holder empty.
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
