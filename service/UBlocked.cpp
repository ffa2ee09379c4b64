/*
 * Keeps the upgrade locks as a flat list of lock id and holder pairs, searched from the front. Ids
 * and names are brought to their key form on entry, so plain string comparison finds them in
 * whatever form the caller wrote them. The parsers in the unnamed namespace collect 32 upper-case
 * digits from a written GUID, and LockKey groups them. A text that is no GUID gives an empty key,
 * which is never stored.
 */
#include "UBlocked.h"

#include "UConnected.h"

namespace {

bool IsHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// Appends the hexadecimal digits text[from, from + count) to `digits`;
// false when one of them is no such digit.
bool TakeHex(QStringView text, qsizetype from, qsizetype count, QString &digits)
{
    // Checked before the loop, since text[i] must not be read past the end.
    if (from + count > text.size())
        return false;
    for (qsizetype i = from; i < from + count; ++i) {
        if (!IsHexDigit(text[i]))
            return false;
        digits += text[i].toUpper();
    }
    return true;
}

// The 32 digits of a GUID written as its 32 digits, bare or grouped
// 8-4-4-4-12 by hyphens.
bool PlainDigits(QStringView text, QString &digits)
{
    if (text.size() == 32)
        return TakeHex(text, 0, 32, digits);
    if (text.size() != 36)
        return false;
    qsizetype at = 0;
    for (const int group : {8, 4, 4, 4, 12}) {
        // The hyphen is skipped before each group but the first, so the groups start at 0, 9, 14,
        // 19 and 24 and the last ends at 36, the length checked above.
        if (at > 0 && text[at++] != QChar('-'))
            return false;
        if (!TakeHex(text, at, group, digits))
            return false;
        at += group;
    }
    return true;
}

// The 32 digits of a GUID written as the list of its fields, each a
// hexadecimal number of at most its width:
// {0xXXXXXXXX,0xXXXX,0xXXXX,{0xXX,0xXX,0xXX,0xXX,0xXX,0xXX,0xXX,0xXX}}.
bool FieldDigits(QStringView text, QString &digits)
{
    static constexpr int Widths[] = {8, 4, 4, 2, 2, 2, 2, 2, 2, 2, 2};
    qsizetype at = 0;
    const auto expect = [&](QChar c) {
        if (at >= text.size() || text[at] != c)
            return false;
        ++at;
        return true;
    };
    if (!expect(QChar('{')))
        return false;
    for (int f = 0; f < 11; ++f) {
        // Field 3 is the first of the eight byte fields, which have a brace of their own.
        if (f == 3 && !expect(QChar('{')))
            return false;
        if (!expect(QChar('0')) || (!expect(QChar('x')) && !expect(QChar('X'))))
            return false;
        qsizetype n = 0;
        while (at + n < text.size() && IsHexDigit(text[at + n]))
            ++n;
        if (n == 0 || n > Widths[f])
            return false;
        // A field may be written without its leading zeros: 0x48f in a field of width 4 adds one
        // zero and then 48F, giving 048F, so the total stays at 32 digits.
        digits += QString(Widths[f] - n, QChar('0'));
        TakeHex(text, at, n, digits);
        at += n;
        if (f < 10 && !expect(QChar(',')))
            return false;
    }
    // Both lists must close and nothing may follow them.
    return expect(QChar('}')) && expect(QChar('}')) && at == text.size();
}

} // namespace

QString TBlockedPrg::LockKey(const QString &lockId)
{
    const QStringView text = QStringView(lockId).trimmed();
    QString digits;
    bool ok = false;
    if (text.startsWith(QLatin1String("{0x"), Qt::CaseInsensitive))
        ok = FieldDigits(text, digits);
    else if (text.size() == 38 && ((text.front() == QChar('{') && text.back() == QChar('}'))
                                   || (text.front() == QChar('(') && text.back() == QChar(')'))))
        ok = PlainDigits(text.mid(1, 36), digits);
    else
        ok = PlainDigits(text, digits);
    if (!ok)
        return QString();
    return digits.left(8) + QChar('-') + digits.mid(8, 4) + QChar('-') + digits.mid(12, 4) + QChar('-')
         + digits.mid(16, 4) + QChar('-') + digits.mid(20);
}

bool TBlockedPrg::FindOrAdd(const QString &lockId, const QString &requester, QString &holder)
{
    const QString key = LockKey(lockId);
    holder.clear();
    if (key.isEmpty())
        return false;
    // Both sides are compared as keys, so a workstation asking again for its own lock gets true
    // and no second entry is added.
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
            // The index stays where it is, because the entry moved here has not been tested yet.
            // When the last entry itself matches, it is simply popped.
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
    // An empty key matches nothing here, since FindOrAdd stores no entry without one.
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

// The holder is compared as given, so it must already be a WorkstationKey.
int TBlockedPrg::CountOf(const QString &holder) const
{
    int n = 0;
    for (const TitemBlockedProject &item : FItems)
        n += item.Holder == holder ? 1 : 0;
    return n;
}
