#include "UBlocked.h"

#include "UConnected.h"
#include "Win1251.h"

QString TBlockedPrg::LockKey(const QString &lockId)
{
    QString key = lockId.trimmed();
    if (key.size() >= 2 && key.front() == QChar('{') && key.back() == QChar('}'))
        key = key.mid(1, key.size() - 2).trimmed();
    return UpperWin1251(key);
}

bool TBlockedPrg::FindOrAdd(const QString &lockId, const QString &requester, QString &holder)
{
    const QString key = LockKey(lockId);
    const QString me = WorkstationKey(requester);
    for (const TitemBlockedProject &item : FItems)
        if (item.LockId == key) {
            holder = item.Holder;
            return item.Holder == me;
        }
    FItems.push_back({key, me});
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
    const QString key = LockKey(lockId);
    RemoveIf([&](const TitemBlockedProject &item) { return item.LockId == key; });
}

void TBlockedPrg::RemoveComputer(const QString &name)
{
    const QString key = WorkstationKey(name);
    RemoveIf([&](const TitemBlockedProject &item) { return item.Holder == key; });
}

QString TBlockedPrg::HolderOf(const QString &lockId) const
{
    const QString key = LockKey(lockId);
    for (const TitemBlockedProject &item : FItems)
        if (item.LockId == key)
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
