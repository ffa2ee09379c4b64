// The workstation list, the upgrade lock and the state file.
#include "UWorkstations.h"
#include "UProtocol.h"
#include "Streams.h"
#include "TestSupport.h"
#include "Util3.h"
#include "UtilSaveStream.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

const QString LockId = UpgradeLockId;

class WorkstationsTest : public ::testing::Test {
protected:
    WorkstationsTest()
    {
        W.SetProbe([this](const std::vector<TProbeTarget> &targets) {
            std::vector<TProbeResult> results;
            for (const TProbeTarget &t : targets) {
                ++Probes;
                results.push_back(Silent.contains(t.Name.toUpper())  ? TProbeResult::NoAnswer
                                  : Alive.contains(t.Name.toUpper()) ? TProbeResult::Alive
                                                                     : TProbeResult::Gone);
            }
            return results;
        });
    }
    void LogOn(const QString &name, bool alive = true)
    {
        W.Logon(name, QStringLiteral("10.0.0.9"), 41001);
        if (alive)
            Alive.insert(name.toUpper());
    }
    TWorkstations W;
    QSet<QString> Alive;
    QSet<QString> Silent; // connect, but never answer in time
    int Probes = 0;
};

TEST_F(WorkstationsTest, LogonByNameWithoutRegardToCase)
{
    W.Logon(QStringLiteral("Pc-Ярослав[10.0.0.5:41001]"), QStringLiteral("10.0.0.5"), 41001);
    // From another listener, the first one gone: one entry, at the new place.
    W.Logon(QStringLiteral("PC-ЯРОСЛАВ[10.0.0.5:41001]"), QStringLiteral("10.0.0.6"), 41002);
    ASSERT_EQ(W.List().Count(), 1);
    EXPECT_EQ(W.List().Name(0), QStringLiteral("Pc-Ярослав[10.0.0.5:41001]"));
    EXPECT_EQ(W.List().Info(0).IP, QStringLiteral("10.0.0.6"));
    EXPECT_EQ(W.List().Info(0).Port, 41002);
    EXPECT_TRUE(W.SetUser(QStringLiteral("pc-ярослав[10.0.0.5:41001]"), QStringLiteral("Оксана")));
    EXPECT_EQ(W.List().Info(0).UserName, QStringLiteral("Оксана"));
    EXPECT_FALSE(W.SetUser(QStringLiteral("other"), QStringLiteral("x")));
    EXPECT_TRUE(W.Logoff(QStringLiteral("PC-ярослав[10.0.0.5:41001]")));
    EXPECT_FALSE(W.Logoff(QStringLiteral("PC-ярослав[10.0.0.5:41001]")));
    EXPECT_EQ(W.List().Count(), 0);
}

TEST_F(WorkstationsTest, StampsComparedExactly)
{
    EXPECT_TRUE(TWorkstations::IsStampAccepted(ClientStamp));
    EXPECT_TRUE(TWorkstations::IsStampAccepted(ClientStampPrevious));
    for (const QString &s : {ClientStamp + QChar(' '), ServiceStamp, ClientStamp.toUpper(), QString()})
        EXPECT_FALSE(TWorkstations::IsStampAccepted(s)) << s.toStdString();
}

TEST_F(WorkstationsTest, UpgradeLock)
{
    const QString a = QStringLiteral("pc-a[10.0.0.1:41001]");
    const QString b = QStringLiteral("pc-b[10.0.0.2:41001]");
    QString holder;
    // Not logged on: refused, no holder.
    EXPECT_EQ(W.Lock(a, LockId, holder), stRefused);
    EXPECT_EQ(holder, QString());

    LogOn(a);
    LogOn(b);
    EXPECT_EQ(W.Lock(a, LockId, holder), stLockGranted);
    EXPECT_EQ(holder, a.toUpper());
    EXPECT_EQ(W.Lock(a, LockId, holder), stLockGranted);
    EXPECT_EQ(W.Locks().Count(), 1);
    // A answers: B is refused and told who holds it.
    EXPECT_EQ(W.Lock(b, LockId, holder), stRefused);
    EXPECT_EQ(holder, a.toUpper());
    // Only the holder releases it: by its registered name or by its
    // computer name.
    EXPECT_EQ(W.Unlock(b, LockId, holder), stRefused);
    EXPECT_EQ(holder, a.toUpper());
    EXPECT_EQ(W.Unlock(QStringLiteral("pc-b"), LockId, holder), stRefused);
    EXPECT_EQ(W.Unlock(QStringLiteral("pc"), LockId, holder), stRefused);
    EXPECT_EQ(W.Unlock(QString(), LockId, holder), stRefused);
    EXPECT_EQ(W.Locks().Count(), 1);
    EXPECT_EQ(W.Unlock(QStringLiteral("PC-A"), LockId, holder), stLockReleased);
    EXPECT_EQ(W.Locks().Count(), 0);
    // Releasing a free lock is done already.
    EXPECT_EQ(W.Unlock(b, LockId, holder), stLockReleased);

    // The holder's logoff, and its next logon, free its locks.
    EXPECT_EQ(W.Lock(a, LockId, holder), stLockGranted);
    W.Logoff(a);
    EXPECT_EQ(W.Lock(b, LockId, holder), stLockGranted);
    EXPECT_EQ(holder, b.toUpper());
    LogOn(b);
    EXPECT_EQ(W.Locks().Count(), 0);
}

// A second workstation logging on under the name of one that is listed for
// another listener takes nothing of it while it answers; once it has gone,
// the newcomer gets an entry of its own, without the locks or the user of
// the one before.
TEST_F(WorkstationsTest, OneNameFromTwoListeners)
{
    const QString a = QStringLiteral("pc-a[10.0.0.9:41001]");
    LogOn(a); // at 10.0.0.9:41001
    QString holder;
    ASSERT_EQ(W.Lock(a, LockId, holder), stLockGranted);
    ASSERT_TRUE(W.SetUser(a, QStringLiteral("Оксана")));
    const auto unchanged = [&] {
        ASSERT_EQ(W.List().Count(), 1);
        EXPECT_EQ(W.List().Info(0).IP, QStringLiteral("10.0.0.9"));
        EXPECT_EQ(W.List().Info(0).Port, 41001);
        EXPECT_EQ(W.Locks().HolderOf(LockId), a.toUpper());
    };
    // Answering: refused, whichever address or port differs.
    EXPECT_EQ(W.Logon(a.toLower(), QStringLiteral("10.0.0.2"), 41001), TLogonResult::NameInUse);
    EXPECT_EQ(W.Logon(a, QStringLiteral("10.0.0.9"), 41002), TLogonResult::NameInUse);
    // Its very listener, claimed in a record that came from elsewhere.
    EXPECT_EQ(W.Logon(a, QStringLiteral("10.0.0.9"), 41001, QStringLiteral("10.0.0.66")), TLogonResult::NameInUse);
    unchanged();
    // Silent: it keeps its place for as many probes as a purge allows it.
    Alive.remove(a.toUpper());
    Silent.insert(a.toUpper());
    for (int round = 1; round < TWorkstations::MaxFailedProbes; ++round)
        EXPECT_EQ(W.Logon(a, QStringLiteral("10.0.0.2"), 41002), TLogonResult::NameInUse) << round;
    unchanged();
    EXPECT_EQ(W.Logon(a, QStringLiteral("10.0.0.2"), 41002), TLogonResult::Accepted);
    ASSERT_EQ(W.List().Count(), 1);
    EXPECT_EQ(W.List().Name(0), a);
    EXPECT_EQ(W.List().Info(0).IP, QStringLiteral("10.0.0.2"));
    EXPECT_EQ(W.List().Info(0).UserName, QString());
    EXPECT_EQ(W.Locks().Count(), 0);
    // From its own listener a workstation logs on again as ever: its entry
    // is updated and its own locks are freed.
    Silent.remove(a.toUpper());
    ASSERT_EQ(W.Lock(a, LockId, holder), stLockGranted);
    EXPECT_EQ(W.Logon(a, QStringLiteral("10.0.0.2"), 41002), TLogonResult::Accepted);
    EXPECT_EQ(W.Locks().Count(), 0);
}

TEST_F(WorkstationsTest, LockOfADeadHolderPassesAtOnce)
{
    const QString a = QStringLiteral("pc-a[10.0.0.1:41001]");
    const QString b = QStringLiteral("pc-b[10.0.0.2:41001]");
    LogOn(a);
    LogOn(b);
    QString holder;
    ASSERT_EQ(W.Lock(a, LockId, holder), stLockGranted);
    Alive.remove(a.toUpper());
    EXPECT_EQ(W.Lock(b, LockId, holder), stLockGranted);
    EXPECT_EQ(holder, b.toUpper());
    EXPECT_EQ(W.List().IndexOf(a), -1);
    EXPECT_EQ(W.Locks().HolderOf(LockId), b.toUpper());
}

TEST_F(WorkstationsTest, RegisteredAndPurge)
{
    const QString a = QStringLiteral("pc-a[10.0.0.1:41001]");
    const QString dead = QStringLiteral("pc-d[10.0.0.4:41001]");
    LogOn(a);
    LogOn(dead, false);
    W.List().Find(a)->StoredText = QStringLiteral("kept");
    EXPECT_EQ(W.Registered(a.toUpper(), QStringLiteral("*")), stRegistered);
    EXPECT_EQ(W.Registered(a.toUpper(), QStringLiteral("kept")), stRegistered);
    EXPECT_EQ(W.Registered(a.toUpper(), QStringLiteral("other")), stRefused);
    EXPECT_EQ(W.Registered(QStringLiteral("NOBODY"), QStringLiteral("*")), stRefused);
    // Listed but silent: removed, and not registered.
    EXPECT_EQ(W.Registered(dead.toUpper(), QStringLiteral("*")), stRefused);
    EXPECT_EQ(W.List().Count(), 1);

    LogOn(dead, false);
    LogOn(QStringLiteral("x[1:2]"), false);
    EXPECT_EQ(W.ConnectedCount(false), 3);
    EXPECT_EQ(W.ConnectedCount(true), 1);
    EXPECT_FALSE(W.PurgeWorkstations());

    // Without a probe every workstation is dead, except one named like the
    // server computer.
    W.SetProbe(nullptr);
    W.SetServerName(QStringLiteral("Srv"));
    LogOn(QStringLiteral("SRV"));
    EXPECT_TRUE(W.PurgeWorkstations());
    ASSERT_EQ(W.List().Count(), 1);
    EXPECT_EQ(W.List().Name(0), QStringLiteral("SRV"));
}

// A workstation that connects but does not answer in time keeps its place
// for a few rounds (it may be busy); one whose listener is gone, not at all.
TEST_F(WorkstationsTest, SilentWorkstationsGoAfterRepeatedProbes)
{
    const QString slow = QStringLiteral("pc-s[10.0.0.3:41001]");
    const QString gone = QStringLiteral("pc-g[10.0.0.4:41001]");
    LogOn(slow);
    LogOn(gone, false);
    Silent.insert(slow.toUpper());
    EXPECT_TRUE(W.PurgeWorkstations());
    EXPECT_EQ(W.List().IndexOf(gone), -1);
    for (int round = 2; round < TWorkstations::MaxFailedProbes; ++round)
        EXPECT_FALSE(W.PurgeWorkstations()) << round;
    ASSERT_EQ(W.List().Find(slow)->FailedProbes, TWorkstations::MaxFailedProbes - 1);
    // An answer starts the count again.
    Silent.remove(slow.toUpper());
    EXPECT_EQ(W.Registered(slow, QStringLiteral("*")), stRegistered);
    EXPECT_EQ(W.List().Find(slow)->FailedProbes, 0);
    // The check of 36 is a probe as well: the third silent one in a row goes.
    Silent.insert(slow.toUpper());
    W.PurgeWorkstations();
    W.PurgeWorkstations();
    EXPECT_EQ(W.Registered(slow, QStringLiteral("*")), stRefused);
    // A new logon starts the count again too.
    LogOn(slow);
    W.PurgeWorkstations();
    LogOn(slow);
    EXPECT_EQ(W.List().Find(slow)->FailedProbes, 0);
    for (int round = 1; round <= TWorkstations::MaxFailedProbes; ++round)
        W.PurgeWorkstations();
    EXPECT_EQ(W.List().Count(), 0);
}

// The answers come while the list may change (the service lets its lock
// go meanwhile): an entry that logged on again elsewhere is not judged by
// the probe of its old address.
TEST_F(WorkstationsTest, AProbeJudgesOnlyTheEntryItWasMadeFor)
{
    const QString a = QStringLiteral("pc-a[10.0.0.1:41001]");
    LogOn(a, false);
    W.SetProbe([&](const std::vector<TProbeTarget> &targets) {
        W.Logoff(a);
        W.Logon(a, QStringLiteral("10.0.0.77"), 41002);
        return std::vector<TProbeResult>(targets.size(), TProbeResult::Gone);
    });
    EXPECT_FALSE(W.PurgeWorkstations());
    ASSERT_NE(W.List().Find(a), nullptr);
    EXPECT_EQ(W.List().Find(a)->IP, QStringLiteral("10.0.0.77"));
}

TEST_F(WorkstationsTest, TextsAndListsHaveBounds)
{
    const QString name64(MaxWorkstationNameBytes, QChar(u'Я'));
    EXPECT_EQ(W.Logon(name64, QStringLiteral("255.255.255.255"), 1), TLogonResult::Accepted);
    EXPECT_EQ(W.Logon(name64 + QChar('x'), QStringLiteral("1.2.3.4"), 1), TLogonResult::FieldTooLong);
    EXPECT_EQ(W.Logon(QStringLiteral("pc"), QString(17, QChar('1')), 1), TLogonResult::FieldTooLong);
    EXPECT_TRUE(W.SetUser(name64, QString(MaxWorkstationUserBytes, QChar('u'))));
    EXPECT_THROW(W.SetUser(name64, QString(MaxWorkstationUserBytes + 1, QChar('u'))), ELengthError);
    EXPECT_EQ(W.List().Info(0).UserName.size(), MaxWorkstationUserBytes);

    QString holder;
    const auto lockId = [](int i) { return QStringLiteral("00000000-0000-0000-0000-%1").arg(i, 12, 10, QChar('0')); };
    for (int i = 0; i < TWorkstations::MaxLocksPerWorkstation; ++i)
        EXPECT_EQ(W.Lock(name64, lockId(i), holder), stLockGranted);
    EXPECT_THROW(W.Lock(name64, lockId(TWorkstations::MaxLocksPerWorkstation), holder), ELengthError);
    // A lock it holds already is still its own.
    EXPECT_EQ(W.Lock(name64, lockId(0), holder), stLockGranted);

    for (int i = W.List().Count(); i < TWorkstations::MaxWorkstations; ++i)
        ASSERT_EQ(W.Logon(QStringLiteral("pc%1").arg(i), QStringLiteral("1.2.3.4"), 1), TLogonResult::Accepted);
    EXPECT_EQ(W.Logon(QStringLiteral("newcomer"), QStringLiteral("1.2.3.4"), 1), TLogonResult::ListFull);
    EXPECT_EQ(W.Logon(QStringLiteral("PC7"), QStringLiteral("1.2.3.4"), 1), TLogonResult::Accepted)
        << "a listed one logs on again";
    EXPECT_EQ(W.List().Count(), TWorkstations::MaxWorkstations);
}

TEST(BlockedPrgTest, RemovalMovesTheLastEntry)
{
    const QString l1 = QStringLiteral("0000000A-0000-0000-0000-000000000001");
    const QString l2 = QStringLiteral("0000000A-0000-0000-0000-000000000002");
    const QString l3 = QStringLiteral("0000000A-0000-0000-0000-000000000003");
    const QString l4 = QStringLiteral("0000000A-0000-0000-0000-000000000004");
    TBlockedPrg locks;
    QString holder;
    locks.FindOrAdd(l1, QStringLiteral("a"), holder);
    locks.FindOrAdd(l2, QStringLiteral("b"), holder);
    locks.FindOrAdd(l3, QStringLiteral("a"), holder);
    locks.FindOrAdd(l4, QStringLiteral("c"), holder);
    EXPECT_FALSE(locks.FindOrAdd(l2, QStringLiteral("a"), holder));
    EXPECT_EQ(holder, QStringLiteral("B"));
    locks.RemoveComputer(QStringLiteral("A"));
    ASSERT_EQ(locks.Count(), 2);
    EXPECT_EQ(locks.Item(0).LockId, l4);
    EXPECT_EQ(locks.Item(1).LockId, l2);
    locks.RemoveLock(l2);
    EXPECT_EQ(locks.Count(), 1);
    // Written in lower case it is the same lock, held by C.
    EXPECT_FALSE(locks.FindOrAdd(l4.toLower(), QStringLiteral("a"), holder));
    EXPECT_EQ(holder, QStringLiteral("C"));
    EXPECT_EQ(locks.Count(), 1);
    // A text that is no GUID is no lock.
    EXPECT_FALSE(locks.FindOrAdd(QStringLiteral("L4"), QStringLiteral("a"), holder));
    EXPECT_EQ(holder, QString());
    EXPECT_EQ(locks.Count(), 1);
}

// The written forms of the upgrade lock's GUID, each the same lock.
QStringList FormsOfTheLockId()
{
    const QString n = QString(LockId).remove(QChar('-'));
    return {
        LockId,
        LockId.toLower(),
        QChar('{') + LockId + QChar('}'),
        QChar('(') + LockId.toLower() + QChar(')'),
        n,
        n.toLower(),
        QStringLiteral("{0x6476485d,0xfc3a,0x048f,{0xe8,0x2f,0x9b,0xc0,0x08,0x2e,0x97,0x54}}"),
        QStringLiteral("{0x6476485D,0xFC3A,0x48F,{0xE8,0x2F,0x9B,0xC0,0x8,0x2E,0x97,0x54}}"),
        QStringLiteral("  ") + LockId + QChar(' '),
        QStringLiteral(" {") + LockId.toLower() + QStringLiteral("} "),
        QStringLiteral("\t") + n + QStringLiteral("\r\n"),
    };
}

// Texts that are no GUID in any of its forms: refused as an empty id is.
QStringList NoGuids()
{
    const QString n = QString(LockId).remove(QChar('-'));
    return {
        QString(),
        QStringLiteral("   "),
        QStringLiteral("project-42"),
        QStringLiteral("Проект номер сорок два"),
        QStringLiteral("6476485D-FC3A-048F-E82F-9BC0082E975Ж"),
        LockId + QChar(u'\0'),
        LockId.left(18) + QChar(u'\0') + LockId.mid(19),
        QChar('{') + LockId,
        LockId + QChar('}'),
        QChar('(') + LockId,
        LockId + QChar(')'),
        QChar('{') + LockId + QChar(')'),
        QStringLiteral("{{") + LockId + QStringLiteral("}}"),
        QStringLiteral("{ ") + LockId + QStringLiteral(" }"),
        QChar('{') + n + QChar('}'),
        LockId.left(35),
        LockId + QChar('0'),
        n.left(31),
        n + QChar('0'),
        QString(LockId).replace(8, 1, QChar(':')),
        QStringLiteral("6476485D-FC3A0-48F-E82F-9BC0082E9754"),
        QStringLiteral("6476485D FC3A 048F E82F 9BC0082E9754"),
        QStringLiteral("+6476485-FC3A-048F-E82F-9BC0082E9754"),
        QStringLiteral("{0x6476485d,0xfc3a,0x048f,{0xe8,0x2f,0x9b,0xc0,0x08,0x2e,0x97}}"),
        QStringLiteral("{0x6476485d,0xfc3a,0x048f,{0xe8,0x2f,0x9b,0xc0,0x08,0x2e,0x97,0x154}}"),
        QStringLiteral("{6476485d,0xfc3a,0x048f,{0xe8,0x2f,0x9b,0xc0,0x08,0x2e,0x97,0x54}}"),
        QStringLiteral("{0x,0xfc3a,0x048f,{0xe8,0x2f,0x9b,0xc0,0x08,0x2e,0x97,0x54}}"),
        QStringLiteral("urn:uuid:") + LockId,
        QString(36, QChar('-')),
    };
}

// A lock id is one GUID however it is written: with or without its hyphens,
// in braces or in parentheses, as the list of its fields, in either case,
// with blanks around it. Every operation on the locks takes it so: a
// workstation that writes the id of a held lock otherwise is neither granted
// a second lock nor told that it released one it did not, and the holder
// releases its lock in any of the forms.
TEST_F(WorkstationsTest, OneLockIdInEveryForm)
{
    const QString a = QStringLiteral("pc-a[10.0.0.1:41001]");
    const QString b = QStringLiteral("pc-b[10.0.0.2:41001]");
    LogOn(a);
    LogOn(b);
    for (const QString &form : FormsOfTheLockId()) {
        SCOPED_TRACE(form.toStdString());
        EXPECT_EQ(TBlockedPrg::LockKey(form), LockId);
        QString holder;
        ASSERT_EQ(W.Lock(a, LockId, holder), stLockGranted);
        EXPECT_EQ(W.Lock(a, form, holder), stLockGranted);
        EXPECT_EQ(W.Lock(b, form, holder), stRefused);
        EXPECT_EQ(holder, a.toUpper());
        EXPECT_EQ(W.Unlock(b, form, holder), stRefused);
        EXPECT_EQ(holder, a.toUpper());
        EXPECT_EQ(W.ReleasedFor(b, form), QString());
        EXPECT_EQ(W.ReleasedFor(a, form), a.toUpper());
        EXPECT_EQ(W.Locks().Count(), 1);
        EXPECT_EQ(W.Locks().HolderOf(form), a.toUpper());
        EXPECT_EQ(W.Unlock(QStringLiteral("PC-a"), form, holder), stLockReleased);
        EXPECT_EQ(W.Locks().Count(), 0);
        // Taken in one form, it is held in all of them.
        ASSERT_EQ(W.Lock(b, form, holder), stLockGranted);
        EXPECT_EQ(W.Lock(a, LockId, holder), stRefused);
        EXPECT_EQ(holder, b.toUpper());
        W.Locks().RemoveLock(LockId);
        EXPECT_EQ(W.Locks().Count(), 0);
    }
}

// A lock id that is no GUID is refused, for a lock and for a release alike,
// whether the lock is free or held: nothing is taken and nothing released.
TEST_F(WorkstationsTest, ALockIdThatIsNoGuidIsRefused)
{
    const QString a = QStringLiteral("pc-a[10.0.0.1:41001]");
    LogOn(a);
    for (const bool held : {false, true}) {
        QString holder;
        if (held) {
            ASSERT_EQ(W.Lock(a, LockId, holder), stLockGranted);
        }
        for (const QString &text : NoGuids()) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_EQ(TBlockedPrg::LockKey(text), QString());
            EXPECT_THROW(W.Lock(a, text, holder), ELengthError);
            EXPECT_THROW(W.Unlock(a, text, holder), ELengthError);
            EXPECT_EQ(W.ReleasedFor(a, text), QString());
            EXPECT_EQ(W.Locks().Count(), held ? 1 : 0);
        }
    }
}

TEST(StateFileTest, RoundTripAndLayout)
{
    TStreamI key;
    key.Init(QStringLiteral("state key"));
    TConnectedList list;
    TConnectedInfo &a = list.Add(QStringLiteral("pc-а[10.0.0.1:41001]"));
    a.IP = QStringLiteral("10.0.0.1");
    a.Port = 41001;
    a.UserName = QStringLiteral("Петро");
    a.Peer = QStringLiteral("10.9.9.9");
    TConnectedInfo &b = list.Add(QStringLiteral("PC-B"));
    b.StoredText = QStringLiteral("t");
    const QByteArray bytes = list.SaveToBytes(key);

    TMemoryStream plain(bytes);
    key.LoadFromStream(plain);
    QString filler;
    for (uint32_t n = 1; n <= 24; ++n) {
        EXPECT_EQ(plain.ReadValue<uint32_t>(), n);
        const QString f = StrFromStream(plain);
        EXPECT_EQ(f.size(), 36);
        EXPECT_TRUE(filler.isEmpty() || f == filler);
        filler = f;
    }
    EXPECT_EQ(plain.ReadValue<uint32_t>(), 2u);
    EXPECT_EQ(StrFromStream(plain), QStringLiteral("PC-А[10.0.0.1:41001]"));

    TConnectedList back;
    back.LoadFromBytes(bytes, key);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Name(0), QStringLiteral("PC-А[10.0.0.1:41001]"));
    EXPECT_EQ(back.Info(0).IP, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(back.Info(0).Port, 41001);
    EXPECT_EQ(back.Info(0).UserName, QStringLiteral("Петро"));
    EXPECT_EQ(back.Info(0).Peer, QStringLiteral("10.9.9.9"));
    EXPECT_EQ(back.Info(1).StoredText, QStringLiteral("t"));
    EXPECT_EQ(back.Info(1).Peer, QString());

    // Damaged or foreign files leave the list as it was.
    TStreamI other;
    other.Init(QStringLiteral("another key"));
    EXPECT_ANY_THROW(back.LoadFromBytes(bytes, other));
    EXPECT_ANY_THROW(back.LoadFromBytes(bytes.left(bytes.size() - 8), key));
    EXPECT_ANY_THROW(back.LoadFromBytes(bytes.left(13), key));
    EXPECT_EQ(back.Count(), 2);
}

// The database creation leaves the state file empty: that is an empty
// list, not a damaged file. Entries that do not fit their widths, or that
// go beyond the list's length, are left out.
TEST(StateFileTest, EmptyFileAndEntriesBeyondBounds)
{
    TStreamI key;
    key.Init(QStringLiteral("state key"));
    TConnectedList list;
    list.Add(QStringLiteral("old"));
    list.LoadFromBytes(QByteArray(), key);
    EXPECT_EQ(list.Count(), 0);

    TConnectedList many;
    many.Add(QString(MaxWorkstationNameBytes + 1, QChar('n')));
    many.Add(QStringLiteral("a")).UserName = QString(MaxWorkstationUserBytes + 1, QChar('u'));
    for (int i = 0; i < 5; ++i)
        many.Add(QStringLiteral("pc%1").arg(i)).IP = QStringLiteral("10.0.0.%1").arg(i);
    list.LoadFromBytes(many.SaveToBytes(key), key, 3);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Name(0), QStringLiteral("PC0"));
    EXPECT_EQ(list.Name(2), QStringLiteral("PC2"));
}

TEST(StateFileTest, LaterBlocksAreOptional)
{
    TStreamI key;
    key.Init(QStringLiteral("state key"));
    TMemoryStream s;
    for (uint32_t n = 1; n <= 24; ++n) {
        s.WriteValue<uint32_t>(n);
        StrToStream(s, QStringLiteral("G"));
    }
    s.WriteValue<uint32_t>(1);
    StrToStream(s, QStringLiteral("pc"));
    StrToStream(s, QStringLiteral("1.2.3.4"));
    s.WriteValue<uint32_t>(5);
    key.SaveToStream(s);
    TConnectedList list;
    list.LoadFromBytes(s.Bytes(), key);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Name(0), QStringLiteral("PC"));
    EXPECT_EQ(list.Info(0).Port, 5);
    EXPECT_EQ(list.Info(0).UserName, QString());
    EXPECT_EQ(list.Info(0).Peer, QString());
}

// The address a workstation logged on from stays with it through the state
// file (a workstation behind address translation logs on from another
// address than the one its record names); a file of an older service,
// which does not keep it, lets its workstations act from their own
// addresses.
TEST(StateFileTest, ARestoredWorkstationActsFromWhereItLoggedOn)
{
    TStreamI key;
    key.Init(QStringLiteral("state key"));
    const QString name = QStringLiteral("pc-n[127.0.0.1:41001]");
    TWorkstations before;
    ASSERT_EQ(before.Logon(name, QStringLiteral("127.0.0.1"), 41001, QStringLiteral("127.0.0.9")),
              TLogonResult::Accepted);
    const QByteArray bytes = before.List().SaveToBytes(key);

    TWorkstations after;
    after.List().LoadFromBytes(bytes, key);
    EXPECT_TRUE(after.IsFrom(name, QStringLiteral("127.0.0.9")));
    EXPECT_FALSE(after.IsFrom(name, QStringLiteral("127.0.0.1")));
    // Logging on again from there is the same workstation, not a newcomer
    // that must wait for it to be found gone.
    EXPECT_EQ(after.Logon(name, QStringLiteral("127.0.0.1"), 41001, QStringLiteral("127.0.0.9")),
              TLogonResult::Accepted);

    // The file as an older service wrote it: the blocks up to the stored
    // texts.
    TMemoryStream old;
    for (uint32_t n = 1; n <= 24; ++n) {
        old.WriteValue<uint32_t>(n);
        StrToStream(old, QStringLiteral("G"));
    }
    old.WriteValue<uint32_t>(1);
    StrToStream(old, name.toUpper());
    StrToStream(old, QStringLiteral("127.0.0.1"));
    old.WriteValue<uint32_t>(41001);
    for (const QString &text : {QStringLiteral("Петро"), QStringLiteral("t")}) {
        old.WriteValue<uint32_t>(1);
        StrToStream(old, text);
    }
    key.SaveToStream(old);
    TWorkstations fromOld;
    fromOld.List().LoadFromBytes(old.Bytes(), key);
    ASSERT_EQ(fromOld.List().Count(), 1);
    EXPECT_EQ(fromOld.List().Info(0).StoredText, QStringLiteral("t"));
    EXPECT_TRUE(fromOld.IsFrom(name, QStringLiteral("127.0.0.1")));
    EXPECT_FALSE(fromOld.IsFrom(name, QStringLiteral("127.0.0.9")));
}

} // namespace
