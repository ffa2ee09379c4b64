#pragma once
// The upgrade locks: which workstation holds which lock id. Holder names are
// kept upper-cased; lock ids are compared exactly.

#include <QString>

#include <vector>

struct TitemBlockedProject {
    QString LockId;
    QString Holder;
};

class TBlockedPrg {
public:
    // Free lock id: taken for the requester (holder = the requester
    // upper-cased), true. Held by the requester: true. Held by another:
    // false, holder = that workstation.
    bool FindOrAdd(const QString &lockId, const QString &requester, QString &holder);
    // Removes every entry of the lock id.
    void RemoveLock(const QString &lockId);
    // Removes every entry held by the name (upper-cased).
    void RemoveComputer(const QString &name);
    // The holder of the lock id; empty when it is free.
    QString HolderOf(const QString &lockId) const;
    // How many locks the holder (upper-cased name) holds.
    int CountOf(const QString &holder) const;

    int Count() const { return static_cast<int>(FItems.size()); }
    const TitemBlockedProject &Item(int i) const { return FItems[static_cast<size_t>(i)]; }

private:
    template <typename Pred>
    void RemoveIf(Pred pred);

    std::vector<TitemBlockedProject> FItems;
};
