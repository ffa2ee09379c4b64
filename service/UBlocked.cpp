#include "UBlocked.h"

#include "Win1251.h"

bool TBlockedPrg::FindOrAdd(const QString &lockId, const QString &requester, QString &holder)
{
    const QString me = UpperWin1251(requester);
    for (const TitemBlockedProject &item : FItems)
        if (item.LockId == lockId) {
            holder = item.Holder;
            return item.Holder == me;
        }
    FItems.push_back({lockId, me});
    holder = me;
    return true;
}

template <typename Pred>
void TBlockedPrg::RemoveIf(Pred pred)
{
    // The last entry moves into the freed place: order is not kept.
    for (size_t i = 0; i < FItems.size();) {
        if (pred(FItems[i])) {
            FItems[i] = std::move(FItems.back());
            FItems.pop_back();
        } else {
            ++i;
        }
    }
}

void TBlockedPrg::RemoveLock(const QString &lockId)
{
    RemoveIf([&](const TitemBlockedProject &item) { return item.LockId == lockId; });
}

void TBlockedPrg::RemoveComputer(const QString &name)
{
    const QString upper = UpperWin1251(name);
    RemoveIf([&](const TitemBlockedProject &item) { return item.Holder == upper; });
}

QString TBlockedPrg::HolderOf(const QString &lockId) const
{
    for (const TitemBlockedProject &item : FItems)
        if (item.LockId == lockId)
            return item.Holder;
    return QString();
}

int TBlockedPrg::CountOf(const QString &holder) const
{
    int n = 0;
    for (const TitemBlockedProject &item : FItems)
        n += item.Holder == holder ? 1 : 0;
    return n;
}
