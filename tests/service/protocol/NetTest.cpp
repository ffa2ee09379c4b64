// The client and server ends on loopback: time-outs, the queue's order and
// the queue's turn freed on every path.
#include "NetTestSupport.h"
#include "UClient.h"
#include "UServer.h"
#include "USocket.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/resource.h>

namespace {

using namespace std::chrono_literals;

QByteArray Reversed(const QByteArray &b)
{
    QByteArray r(b);
    std::reverse(r.begin(), r.end());
    return r;
}

// The lines a connection budget logs; they may come from the last thread
// of a server after the test has let the budget go.
class TBudgetLog {
public:
    static std::shared_ptr<TBudgetLog> Of(TConnectionBudget &budget)
    {
        const auto log = std::make_shared<TBudgetLog>();
        budget.SetLog([log](const QString &line) {
            std::lock_guard g(log->FLock);
            log->FLines << line;
        });
        return log;
    }
    QStringList Lines() const
    {
        std::lock_guard g(FLock);
        return FLines;
    }

private:
    mutable std::mutex FLock;
    QStringList FLines;
};

// Waits for a state of the server (a bound that catches one never reached,
// not a slow one).
bool Until(const std::function<bool()> &done, int ms = 10000)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

TEST(MyServerTest, OneExchangePerConnection)
{
    TRequestQueue queue;
    QString seenLocal, seenPeer;
    TMyServer server(QStringLiteral("127.0.0.1"), FreePort(), queue,
                     [&](TMemoryStream &s, const QString &local, const QString &peer) {
                         seenLocal = local;
                         seenPeer = peer;
                         s.SetBytes(Reversed(s.Bytes()));
                     });
    ASSERT_TRUE(server.Start()) << server.LastError().toStdString();
    EXPECT_TRUE(server.Listening());

    TMyClient client(QStringLiteral("127.0.0.1"), server.Port());
    TMemoryStream s(QByteArray("hello"));
    client.Exchange(s);
    EXPECT_EQ(s.Bytes(), QByteArray("olleh"));
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(seenLocal, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(seenPeer, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(client.PeerAddress(), QStringLiteral("127.0.0.1"));

    // A request of length 0 yields a reply of length 0: no reply for Send.
    TMemoryStream empty;
    client.Exchange(empty);
    EXPECT_EQ(empty.Size(), 0);
    EXPECT_FALSE(client.Send(empty));

    // A second server cannot take the port.
    TMyServer rival(QStringLiteral("127.0.0.1"), server.Port(), queue, nullptr);
    EXPECT_FALSE(rival.Start());
    EXPECT_FALSE(rival.LastError().isEmpty());
    server.Stop();
    EXPECT_FALSE(server.Listening());
    EXPECT_FALSE(client.Send(s));
}

TEST(MyServerTest, ClientTimeOuts)
{
    TMyClient nobody(QStringLiteral("127.0.0.1"), FreePort());
    TMemoryStream s(QByteArray("x"));
    EXPECT_THROW(nobody.Exchange(s), ENetError);
    EXPECT_FALSE(nobody.TryConnect());

    TRequestQueue queue;
    TMyServer slow(QStringLiteral("127.0.0.1"), FreePort(), queue,
                   [](TMemoryStream &, const QString &, const QString &) { std::this_thread::sleep_for(700ms); });
    ASSERT_TRUE(slow.Start());
    TMyClient client(QStringLiteral("127.0.0.1"), slow.Port());
    client.SetTimeout(200);
    EXPECT_TRUE(client.TryConnect());
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(client.Exchange(s), ENetError);
    EXPECT_LT(t.elapsed(), 600);
}

TEST(MyServerTest, StalledOrBrokenClientsDoNotHoldOthers)
{
    TRequestQueue queue(60000);
    std::atomic<int> handled{0};
    TMyServer server(QStringLiteral("127.0.0.1"), FreePort(), queue,
                     [&](TMemoryStream &s, const QString &, const QString &) {
                         ++handled;
                         if (s.Bytes() == "throw")
                             throw std::runtime_error("handler failed");
                     });
    server.SetTimeout(300);
    ASSERT_TRUE(server.Start());

    // Half a frame, then silence: it never joins the queue.
    TSocket half = ConnectTcp(QStringLiteral("127.0.0.1"), server.Port(), 1000);
    half.SendAll("\0\0\0\x10" "abc", 7, QDeadlineTimer(1000));
    // A length beyond what the server accepts: refused before reading on.
    TSocket huge = ConnectTcp(QStringLiteral("127.0.0.1"), server.Port(), 1000);
    huge.SendAll("\x7f\xff\xff\xff", 4, QDeadlineTimer(1000));
    // A full request whose reply is never read.
    {
        TSocket gone = ConnectTcp(QStringLiteral("127.0.0.1"), server.Port(), 1000);
        const QByteArray f = FrameBytes("gone");
        gone.SendAll(f.constData(), f.size(), QDeadlineTimer(1000));
    }
    TMyClient client(QStringLiteral("127.0.0.1"), server.Port());
    TMemoryStream failing(QByteArray("throw"));
    QElapsedTimer t;
    t.start();
    client.Exchange(failing);
    EXPECT_EQ(failing.Size(), 0);
    TMemoryStream ok(QByteArray("ok"));
    EXPECT_TRUE(client.Send(ok));
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_THROW(ReadFrame(huge, 1000), ENetError);
    EXPECT_THROW(ReadFrame(half, 1000), ENetError);
    EXPECT_EQ(queue.Length(), 0u);
    EXPECT_EQ(queue.LateStarts(), 0u);
    EXPECT_EQ(handled, 3);
}

// Connections that send nothing, too little or too much: each is closed
// by its own limit, and the newcomer always gets a place.
TEST(MyServerTest, ConnectionLimitsAndTheirOrder)
{
    TRequestQueue queue;
    TServerLimits limits;
    limits.HeaderTimeoutMs = 400;
    limits.TimeoutMs = 800;
    limits.MaxConnections = 6;
    limits.MaxConnectionsPerPeer = 3;
    limits.HoldBackMs = 0; // dropped ones closed at once, so that the order shows
    TMyServer server(QStringLiteral("127.0.0.1"), FreePort(), queue,
                     [](TMemoryStream &s, const QString &, const QString &) { s.SetBytes("ok"); });
    server.SetLimits(limits);
    ASSERT_TRUE(server.Start());
    const auto wait = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };

    // From one address: the one that has sent least for longest goes first.
    TSocket older = ConnectFrom(QStringLiteral("127.0.0.2"), server.Port());
    wait(30);
    TSocket sent = ConnectFrom(QStringLiteral("127.0.0.2"), server.Port());
    sent.SendAll("\0\0", 2, QDeadlineTimer(1000));
    wait(30);
    TSocket newer = ConnectFrom(QStringLiteral("127.0.0.2"), server.Port());
    wait(30);
    TSocket fourth = ConnectFrom(QStringLiteral("127.0.0.2"), server.Port());
    EXPECT_TRUE(ClosedByPeer(older, 300));
    wait(30);
    TSocket fifth = ConnectFrom(QStringLiteral("127.0.0.2"), server.Port());
    EXPECT_TRUE(ClosedByPeer(newer, 300));
    EXPECT_EQ(server.Stats().Evicted, 2u);

    // Another address fills the rest; at the overall limit the least
    // useful connection of any address goes.
    std::vector<TSocket> others;
    for (int i = 0; i < 3; ++i) {
        others.push_back(ConnectFrom(QStringLiteral("127.0.0.3"), server.Port()));
        wait(20);
    }
    EXPECT_EQ(server.Stats().Open, 6);
    TMyClient client(QStringLiteral("127.0.0.1"), server.Port());
    TMemoryStream s(QByteArray("ping"));
    EXPECT_TRUE(client.Send(s));
    EXPECT_EQ(s.Bytes(), QByteArray("ok"));
    EXPECT_TRUE(ClosedByPeer(fourth, 300)) << "the oldest of those that sent nothing";
    EXPECT_EQ(server.Stats().Evicted, 3u);

    // Time limits: nothing at all within the header time, a request begun
    // but not ended within the request time.
    QElapsedTimer t;
    t.start();
    TSocket silent = ConnectFrom(QStringLiteral("127.0.0.4"), server.Port());
    TSocket half = ConnectFrom(QStringLiteral("127.0.0.5"), server.Port());
    half.SendAll("\0\0\0\x10" "abc", 7, QDeadlineTimer(1000));
    EXPECT_TRUE(ClosedByPeer(silent, 2000));
    EXPECT_GE(t.elapsed(), 350);
    EXPECT_LT(t.elapsed(), 750);
    EXPECT_TRUE(ClosedByPeer(half, 2000));
    EXPECT_GE(t.elapsed(), 750);
    EXPECT_EQ(queue.Length(), 0u);
}

// A client that connects anew the moment it has its answer finds its last
// connection no longer counted, even at a limit of one connection per
// address: its requests are never refused.
TEST(MyServerTest, AnAnsweredConnectionNoLongerCountsAgainstItsPeer)
{
    TRequestQueue queue;
    TServerLimits limits;
    limits.MaxConnectionsPerPeer = 1;
    TMyServer server(QStringLiteral("127.0.0.1"), FreePort(), queue,
                     [](TMemoryStream &s, const QString &, const QString &) { s.SetBytes("ok"); });
    server.SetLimits(limits);
    ASSERT_TRUE(server.Start());
    TMyClient client(QStringLiteral("127.0.0.1"), server.Port());
    int answered = 0;
    for (int i = 0; i < 300; ++i) {
        TMemoryStream s(QByteArray("ping"));
        try {
            if (client.Send(s) && s.Bytes() == QByteArray("ok"))
                ++answered;
        } catch (const std::exception &) {
        }
    }
    EXPECT_EQ(answered, 300);
    EXPECT_EQ(server.Stats().Refused, 0u);
    EXPECT_EQ(server.Stats().Evicted, 0u);
}

// A frame longer than the longest request is refused from its length:
// nothing of it is read or kept.
TEST(MyServerTest, TooLongRequestRefusedFromItsLength)
{
    TRequestQueue queue;
    std::atomic<int> handled{0};
    TMyServer server(QStringLiteral("127.0.0.1"), FreePort(), queue,
                     [&](TMemoryStream &, const QString &, const QString &) { ++handled; });
    ASSERT_TRUE(server.Start());
    EXPECT_EQ(server.Limits().MaxRequestSize, MaxRequestFrameSize);
    EXPECT_GE(MaxRequestFrameSize, 4 * 1320) << "room for a few logon requests";

    TSocket huge = ConnectTcp(QStringLiteral("127.0.0.1"), server.Port(), 1000);
    const char head[4] = {0, 0, 0x20, 0x01}; // 8193
    huge.SendAll(head, 4, QDeadlineTimer(1000));
    EXPECT_TRUE(ClosedByPeer(huge, 10000)) << "closed once held back";
    EXPECT_EQ(server.Stats().TooLong, 1u);

    // The longest one allowed is read and handled.
    TMyClient client(QStringLiteral("127.0.0.1"), server.Port());
    TMemoryStream longest(QByteArray(MaxRequestFrameSize, 'x'));
    client.Exchange(longest);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(server.Stats().TooLong, 1u);
}

// A connection refused for its length or dropped at a limit is held, unread
// and in nobody's place, before it is closed, so that a client that comes
// back the moment it is closed cannot keep the server busy. Open and held
// connections together spend the server's descriptors (here a budget of
// four places, as its own would be: twice its connections). Past them a
// newcomer is still taken and looked at, so that the listen queue keeps
// moving whatever waits in it: an address that has connections held is
// shut out (its connection attempts are dropped by the system) and nothing
// else changes; a newcomer of another address takes the place of the held
// connection due first. A held connection that its client closes gives its
// place back; the held ones go with the server.
TEST(MyServerTest, PastItsDescriptorsANewcomerTakesTheFirstHeldPlaceUnlessItsAddressHasOthersHeld)
{
    TRequestQueue queue;
    TServerLimits limits;
    limits.HeaderTimeoutMs = 60000;
    limits.TimeoutMs = 60000;
    limits.HoldBackMs = 60000;
    limits.MaxConnections = 2;
    limits.MaxConnectionsPerPeer = 2;
    const auto budget = std::make_shared<TConnectionBudget>(4, 4);
    const auto log = TBudgetLog::Of(*budget);
    auto server = std::make_unique<TMyServer>(QStringLiteral("127.0.0.1"), FreePort(), queue,
                                              [](TMemoryStream &s, const QString &, const QString &) { s.SetBytes("ok"); });
    server->SetLimits(limits);
    server->SetBudget(budget);
    ASSERT_TRUE(server->Start());
    const uint16_t port = server->Port();

    TSocket first = ConnectFrom(QStringLiteral("127.0.0.2"), port);
    ASSERT_TRUE(Until([&] { return server->Stats().Open == 1; }));
    TSocket second = ConnectFrom(QStringLiteral("127.0.0.2"), port);
    ASSERT_TRUE(Until([&] { return server->Stats().Open == 2; }));
    TSocket third = ConnectFrom(QStringLiteral("127.0.0.2"), port);
    // The victim is counted gone before the newcomer is counted in: wait
    // for both.
    ASSERT_TRUE(Until([&] { return server->Stats().Evicted == 1 && server->Stats().Open == 2; }))
        << server->Stats().Open << " open: the dropped one takes no place";

    // A whole request on a held connection is not read.
    const QByteArray request = FrameBytes("ping");
    first.SendAll(request.constData(), request.size(), QDeadlineTimer(1000));

    const char head[4] = {0x01, 0, 0, 0}; // 16 MiB
    TSocket huge = ConnectFrom(QStringLiteral("127.0.0.3"), port);
    huge.SendAll(head, 4, QDeadlineTimer(1000));
    ASSERT_TRUE(Until([&] { return server->Stats().TooLong == 1; }));
    // The server may take the connection before its length has come: it is
    // then placed first, in the place of an idle one that is held in turn,
    // and refused when its length comes. Either way two descriptors are
    // held and two open ones are left, or three held and one open.
    const int open = server->Stats().Open;
    ASSERT_EQ(open + static_cast<int>(server->Stats().Evicted), 3) << open << " open";
    EXPECT_EQ(budget->Used(), 4) << "the descriptors are spent";
    EXPECT_EQ(server->Stats().Held, 4 - open);
    std::vector<TSocket *> kept{&second, &third, &huge};
    const auto noneClosed = [&] {
        std::vector<pollfd> all;
        for (TSocket *s : kept)
            all.push_back({s->Fd(), POLLIN | POLLRDHUP, 0});
        return ::poll(all.data(), all.size(), 0) == 0;
    };

    // Both addresses have connections held while every place is taken:
    // they are shut out, and the log says so at once. A newcomer of either
    // is dropped by the system, never taken (a connection begun after it
    // elsewhere is completed), and nothing is closed to make room for it.
    EXPECT_EQ(budget->ShutOut(), (QStringList{QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}));
    const QStringList told = log->Lines();
    ASSERT_EQ(told.size(), 2) << told.join(QChar('\n')).toStdString();
    for (const QString &from : {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")})
        EXPECT_EQ(told.filter(QRegularExpression(QStringLiteral("^Connections from %1 while every place is taken \\(\\d of "
                                                                "them its own, \\d held back\\): its connection attempts "
                                                                "are dropped until 1 places are free$")
                                                     .arg(QRegularExpression::escape(from))))
                      .size(),
                  1)
            << told.join(QChar('\n')).toStdString();
    TSocket huger = ConnectFromNoWait(QStringLiteral("127.0.0.3"), port);
    TSocket elsewhere = ListenTcp(0, 1);
    TSocket later = ConnectFrom(QStringLiteral("127.0.0.4"), elsewhere.LocalPort());
    EXPECT_TRUE(Attempting(huger));
    EXPECT_EQ(server->Stats().Refused, 0u);
    EXPECT_TRUE(noneClosed());
    EXPECT_FALSE(ClosedByPeer(first, 0));
    EXPECT_EQ(budget->Used(), 4);
    // Given up before its address is let in again.
    huger.Close();

    // Another address's newcomer takes the place of the connection held
    // first (its request is never read), and is answered.
    TMyClient client(QStringLiteral("127.0.0.1"), port);
    TMemoryStream ping(QByteArray("ping"));
    EXPECT_TRUE(client.Send(ping));
    EXPECT_EQ(ping.Bytes(), QByteArray("ok"));
    EXPECT_TRUE(ClosedByPeer(first, 10000));
    EXPECT_TRUE(noneClosed()) << "the others are held on, or open";
    EXPECT_EQ(server->Stats().Served, 1u);

    // Three places left once the answered connection has closed; the client
    // of a held connection closes it: its place is given back.
    ASSERT_TRUE(Until([&] { return budget->Used() == 3; })) << budget->Used() << " places used";
    kept.pop_back();
    huge.Close();
    ASSERT_TRUE(Until([&] { return budget->Used() == 2; })) << budget->Used() << " places used";

    server.reset();
    EXPECT_TRUE(ClosedByPeer(second, 10000));
    EXPECT_TRUE(ClosedByPeer(third, 10000));
    EXPECT_EQ(budget->Used(), 0);
}

// Two ports that share a budget of places, with times long enough that no
// connection runs out of them meanwhile, each answering "ok".
struct TTwoPorts {
    TTwoPorts(int places, int share, int maxConnectionsPerPeer)
        : Budget(std::make_shared<TConnectionBudget>(places, share)), Log(TBudgetLog::Of(*Budget))
    {
        TServerLimits limits;
        limits.HeaderTimeoutMs = 60000;
        limits.TimeoutMs = 60000;
        limits.HoldBackMs = 60000;
        limits.MaxConnections = 4;
        limits.MaxConnectionsPerPeer = maxConnectionsPerPeer;
        const auto serve = [](TMemoryStream &s, const QString &, const QString &) { s.SetBytes("ok"); };
        const uint16_t portA = FreePort();
        A = std::make_unique<TMyServer>(QStringLiteral("127.0.0.1"), portA, Queue, serve);
        B = std::make_unique<TMyServer>(QStringLiteral("127.0.0.1"), FreePort(), Queue, serve);
        for (TMyServer *server : {A.get(), B.get()}) {
            server->SetLimits(limits);
            server->SetBudget(Budget);
        }
    }
    bool Start() { return A->Start() && B->Start(); }
    QStringList Logged() const { return Log->Lines(); }

    TRequestQueue Queue;
    std::shared_ptr<TConnectionBudget> Budget;
    std::shared_ptr<TBudgetLog> Log;
    std::unique_ptr<TMyServer> A, B;
};

// Two ports share a budget of eight places, of which an address may take
// three, open and held together, whichever port its connections come to.
// Once it has them it is shut out on both ports: its connection attempts
// are dropped by the system, never taken, and the log says so at once with
// the counts; its connections already taken stay as they are, and another
// address is served meanwhile. Once one of its connections has closed it is
// let in again, and its attempt is taken when its system sends it again.
TEST(MyServerTest, AnAddressTakesNoMoreThanItsShareOfTheBudgetOnAnyPort)
{
    TTwoPorts two(8, 3, 2);
    ASSERT_TRUE(two.Start());
    const std::unique_ptr<TMyServer> &a = two.A, &b = two.B;
    std::shared_ptr<TConnectionBudget> &budget = two.Budget;
    const auto logged = [&two] { return two.Logged(); };
    const QString flooder = QStringLiteral("127.0.0.2");

    // Two open on the first port, the older dropped (held) for a third.
    TSocket held = ConnectFrom(flooder, a->Port());
    ASSERT_TRUE(Until([&] { return a->Stats().Open == 1; }));
    TSocket open = ConnectFrom(flooder, a->Port());
    ASSERT_TRUE(Until([&] { return a->Stats().Open == 2; }));
    EXPECT_TRUE(logged().isEmpty());
    EXPECT_TRUE(budget->ShutOut().isEmpty());
    TSocket third = ConnectFrom(flooder, a->Port());
    ASSERT_TRUE(Until([&] { return a->Stats().Held == 1 && a->Stats().Open == 2; }));
    EXPECT_EQ(budget->UsedBy(flooder), 3);

    // Its share is spent: shut out on both ports, told at once.
    EXPECT_EQ(budget->ShutOut(), QStringList{flooder});
    EXPECT_EQ(logged(), QStringList{QStringLiteral("Connections from 127.0.0.2 past its share of 3 of the 8 places (3 open "
                                                   "or held): its connection attempts are dropped until it is back under "
                                                   "its share")});
    TSocket past = ConnectFromNoWait(flooder, b->Port());
    TSocket further = ConnectFromNoWait(flooder, a->Port());
    // Another address is served on either port, after them.
    for (TMyServer *server : {a.get(), b.get()}) {
        TMyClient client(QStringLiteral("127.0.0.1"), server->Port());
        TMemoryStream ping(QByteArray("ping"));
        EXPECT_TRUE(client.Send(ping));
    }
    EXPECT_TRUE(Attempting(past));
    EXPECT_TRUE(Attempting(further));
    EXPECT_EQ(a->Stats().Accepted, 4u);
    EXPECT_EQ(b->Stats().Accepted, 1u);
    EXPECT_EQ(a->Stats().Refused + b->Stats().Refused, 0u);
    EXPECT_EQ(budget->UsedBy(flooder), 3);
    EXPECT_EQ(a->Stats().Held, 1);
    for (TSocket *s : {&held, &open, &third})
        EXPECT_FALSE(ClosedByPeer(*s, 0));

    // One of its connections closed by its client: let in again, told at
    // once; its attempt (the one left) is taken when its system sends it
    // again, and it is shut out again.
    further.Close();
    open.Close();
    ASSERT_TRUE(Until([&] { return budget->ShutOut().isEmpty(); }));
    EXPECT_EQ(budget->UsedBy(flooder), 2);
    ASSERT_EQ(logged().size(), 2);
    EXPECT_TRUE(logged()[1].startsWith(QStringLiteral("Connections from 127.0.0.2 let in again (2 places its own, ")))
        << logged()[1].toStdString();
    ASSERT_TRUE(Until([&] { return b->Stats().Open == 1; }, 60000)) << "the attempt sent again is taken";
    EXPECT_TRUE(Completed(past));
    EXPECT_EQ(budget->UsedBy(flooder), 3);
    EXPECT_EQ(budget->ShutOut(), QStringList{flooder});

    // Shut out again: counted, and told when the budget goes with its
    // servers.
    two.A.reset();
    two.B.reset();
    budget.reset();
    ASSERT_TRUE(Until([&] { return logged().size() == 3; })) << logged().join(QChar('\n')).toStdString();
    EXPECT_TRUE(logged()[2].startsWith(QStringLiteral("Connections from 127.0.0.2 shut out again 1 times in ")))
        << logged()[2].toStdString();
}

// Connections begun before their address was shut out are completed by the
// system and taken: past its share, or while every place is taken and a
// connection of its address is held back, such a newcomer is closed at
// once, not held (held, it would wait a minute), and the log says so at
// once. The address's attempts begun after it are dropped by the system
// until it is let in again: back under its share, or once the budget has
// room again; then an attempt is taken when its system sends it again.
// Here two ports share four places, three an address's. The address has
// its connections open on the first port, other addresses the rest; its
// two newcomers wait in the second port's listen queue while no place is
// free, and a place is freed.
TEST(MyServerTest, ANewcomerTakenAfterItsAddressWasShutOutIsClosedAtOnce)
{
    const struct {
        const char *What;
        int Own;       // the address's connections open first
        bool HeldBack; // one of them then announces too long a message
        QStringList Told;
    } cases[] = {
        {"past its share", 2, false,
         {QStringLiteral("Connections from 127.0.0.2 past its share of 3 of the 4 places (3 open or held): its connection "
                         "attempts are dropped until it is back under its share"),
          QStringLiteral("Connections from 127.0.0.2 past its share of 3 of the 4 places (3 open or held): its newcomers "
                         "are closed at once"),
          QStringLiteral("Connections from 127.0.0.2 let in again (2 places its own, 1 free)")}},
        {"while every place is taken, one of its connections held back", 1, true,
         {QStringLiteral("Connections from 127.0.0.2 while every place is taken (1 of them its own, 1 held back): its "
                         "connection attempts are dropped until 1 places are free"),
          QStringLiteral("Connections from 127.0.0.2 let in again (1 places its own, 1 free)"),
          QStringLiteral("Connections from 127.0.0.2 while every place is taken and 1 of them are held back: its newcomers "
                         "are closed at once")}},
    };
    const QString flooder = QStringLiteral("127.0.0.2");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        TTwoPorts two(4, 3, 4);
        ASSERT_TRUE(two.Start());
        const std::unique_ptr<TMyServer> &a = two.A, &b = two.B;
        const std::shared_ptr<TConnectionBudget> &budget = two.Budget;
        std::vector<TSocket> own, others;
        for (int i = 0; i < 4; ++i)
            (i < c.Own ? own : others).push_back(ConnectFrom(i < c.Own ? flooder : QStringLiteral("127.0.0.%1").arg(10 + i), a->Port()));
        ASSERT_TRUE(Until([&] { return a->Stats().Open == 4 && budget->Used() == 4; }));
        EXPECT_TRUE(budget->ShutOut().isEmpty());

        // No place free and none held: the second port leaves them waiting
        // (once it has looked: taken while one of its address's is held
        // back, either would be closed at once).
        TSocket first = ConnectFrom(flooder, b->Port());
        TSocket second = ConnectFrom(flooder, b->Port());
        ASSERT_TRUE(Until([&] { return ListenQueueLength(b->Port()) == 2 && b->Stats().WaitingForPlace; }));
        if (c.HeldBack) {
            const char head[4] = {0x01, 0, 0, 0}; // 16 MiB
            own[0].SendAll(head, 4, QDeadlineTimer(1000));
            ASSERT_TRUE(Until([&] { return budget->HeldOf(flooder) == 1; }));
            EXPECT_EQ(budget->ShutOut(), QStringList{flooder});
        }
        // A place freed: the first is taken and shuts its address out (if
        // it was not), the second is closed at once.
        others.pop_back();
        EXPECT_TRUE(ClosedByPeer(second, 10000)) << "held it would wait a minute";
        ASSERT_TRUE(Until([&] { return b->Stats().Open == 1; }))
            << "open " << b->Stats().Open << ", accepted " << b->Stats().Accepted << ", refused "
            << b->Stats().Refused << ", places used " << budget->Used() << ", first closed "
            << ClosedByPeer(first, 0) << "; " << two.Logged().join(QChar('|')).toStdString();
        EXPECT_FALSE(ClosedByPeer(first, 0));
        EXPECT_EQ(b->Stats().Accepted, 2u);
        EXPECT_EQ(b->Stats().Refused, 1u);
        EXPECT_EQ(budget->ShutOut(), QStringList{flooder});

        // Its next attempt never reaches the server (while one begun after
        // it elsewhere is completed).
        TSocket third = ConnectFromNoWait(flooder, b->Port());
        TSocket elsewhere = ListenTcp(0, 1);
        TSocket later = ConnectFrom(QStringLiteral("127.0.0.6"), elsewhere.LocalPort());
        EXPECT_TRUE(Attempting(third));
        EXPECT_EQ(ListenQueueLength(b->Port()), 0);
        EXPECT_EQ(b->Stats().Accepted, 2u);

        // Let in again once a connection of its own closes (back under its
        // share), or once a place is free: its attempt is taken when its
        // system sends it again, and it is shut out again.
        first.Close();
        ASSERT_TRUE(Until([&] { return budget->ShutOut().isEmpty(); }));
        ASSERT_TRUE(Until([&] { return Completed(third) && b->Stats().Accepted == 3; }, 60000));
        EXPECT_EQ(budget->ShutOut(), QStringList{flooder});
        EXPECT_EQ(two.Logged(), c.Told);
    }
}

// A listening socket's filter takes some 4 000 addresses apart, and a run
// of consecutive addresses at the cost of two: the attempts from any of
// them are dropped, those from the addresses beside them completed. Of
// more than it takes, DroppableSources keeps the first ones in the order
// given (those that matter most), and DropConnectAttempts refuses them
// all.
TEST(MyServerTest, TheFilterDropsTheAttemptsOfThousandsOfAddresses)
{
    const auto address = [](const char *dotted) {
        in_addr a{};
        ::inet_pton(AF_INET, dotted, &a);
        return ntohl(a.s_addr);
    };
    // Every other address of 127.8.0.0/16 from 127.8.0.2 (to 127.8.31.64),
    // and all of 127.9.0.0/16, listed last.
    std::vector<uint32_t> sources;
    for (uint32_t i = 0; i < 4000; ++i)
        sources.push_back(address("127.8.0.2") + 2 * i);
    for (uint32_t i = 0; i < 65536; ++i)
        sources.push_back(address("127.9.0.0") + i);
    std::vector<uint32_t> sorted(sources);
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(DroppableSources(sources), sorted);
    // As many apart as fit, in any order, with one listed twice: all of
    // them, once each.
    std::vector<uint32_t> apart(sources.rbegin() + 65536, sources.rend());
    apart.push_back(apart.front());
    ASSERT_EQ(DroppableSources(apart),
              std::vector<uint32_t>(sorted.begin(), sorted.begin() + 4000));
    TSocket listener = ListenTcp(0, 64);
    ASSERT_TRUE(DropConnectAttempts(listener.Fd(), sources));

    std::vector<TSocket> dropped, beside;
    for (const char *from : {"127.8.0.2", "127.8.15.232", "127.8.31.64", "127.9.0.1", "127.9.200.7", "127.9.255.254"})
        dropped.push_back(ConnectFromNoWait(QString::fromLatin1(from), listener.LocalPort()));
    for (const char *from : {"127.8.0.3", "127.8.31.65", "127.8.31.66", "127.10.0.1", "127.0.0.1"})
        beside.push_back(ConnectFromNoWait(QString::fromLatin1(from), listener.LocalPort()));
    for (const TSocket &s : beside)
        EXPECT_TRUE(Until([&] { return Completed(s); }));
    for (const TSocket &s : dropped)
        EXPECT_TRUE(Attempting(s));

    // Ten thousand apart: as many of the first as fit.
    std::vector<uint32_t> many;
    for (uint32_t i = 0; i < 10000; ++i)
        many.push_back(address("127.11.0.2") + 2 * (9999 - i));
    const std::vector<uint32_t> taken = DroppableSources(many);
    ASSERT_GT(taken.size(), 4000u);
    ASSERT_LT(taken.size(), 4096u);
    std::vector<uint32_t> first(many.begin(), many.begin() + static_cast<std::ptrdiff_t>(taken.size()));
    std::sort(first.begin(), first.end());
    EXPECT_EQ(taken, first);
    EXPECT_TRUE(DropConnectAttempts(listener.Fd(), taken));
    EXPECT_FALSE(DropConnectAttempts(listener.Fd(), many));
}

// Which addresses are shut out, as the places and held connections of a
// budget of forty places change (an address's share twenty): one at its
// share until it is back under it; while every place is taken, one with a
// connection held back or with more than a workstation's places, until
// the budget has room again. Shut out so a second time (within ForgetMs of
// the first), it stays out BackOffMs at least whatever becomes of its
// connections and of the budget, and twice that the third time: an
// attacker's addresses are not let in again at every place freed, only to
// push out others.
TEST(MyServerTest, TheAddressesShutOutAreThoseAtTheirShareOrMisusingTheirPlacesAndTheRepeatedOnesStayOutLonger)
{
    ASSERT_EQ(TConnectionBudget::WorkstationPlaces, 16);
    ASSERT_EQ(TConnectionBudget::RoomOf(40), 2);
    ASSERT_EQ(TConnectionBudget::BackOffMs, 1000);
    TConnectionBudget budget(40, 20);
    const int events = ::epoll_create1(EPOLL_CLOEXEC);
    ASSERT_GE(events, 0);
    uint64_t held = 0;
    const auto take = [&](const QString &peer, int n) {
        for (int i = 0; i < n; ++i) {
            const TConnectionBudget::TTake t = budget.Take(-1);
            ASSERT_NE(t, TConnectionBudget::TTake::Waiting);
            budget.Claim(peer, t == TConnectionBudget::TTake::Lent);
        }
    };
    const auto give = [&](const QString &peer, int n) {
        for (int i = 0; i < n; ++i)
            budget.Give(peer);
    };
    // The back-off of those shut out again, from when they were: they are
    // let in once it is over (the server's read loop looks then), not
    // before.
    QElapsedTimer again;
    qint64 backOffMs = 0;
    const auto backOffOver = [&] {
        ASSERT_TRUE(Until([&] {
            budget.Tick();
            return budget.ShutOut().isEmpty();
        })) << budget.ShutOut().join(QChar(' ')).toStdString();
        EXPECT_GE(again.elapsed(), backOffMs);
    };
    const QString a = QStringLiteral("127.0.0.2"), b = QStringLiteral("127.0.0.3"), c = QStringLiteral("127.0.0.4"),
                  e = QStringLiteral("127.0.0.5");
    const struct {
        const char *What;
        std::function<void()> Change;
        bool Spent;
        QStringList ShutOut;
    } steps[] = {
        {"an address one place under its share", [&] { take(a, 19); }, false, {}},
        {"at its share", [&] { take(a, 1); }, false, {a}},
        {"back under it", [&] { give(a, 1); }, false, {}},
        {"eighteen places, with places to spare", [&] { take(b, 18); }, false, {}},
        {"every place taken: more than a workstation's places", [&] { take(c, 3); }, true, {a, b}},
        {"a connection held back",
         [&] {
             int fds[2];
             ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
             ::close(fds[1]);
             held = budget.Hold(TSocket(fds[0]), c, 60000, &budget, events);
             ASSERT_NE(held, 0u);
         },
         true, {a, b, c}},
        {"one place free: not yet room", [&] { give(b, 1); }, true, {a, b, c}},
        {"two places free: room again (a workstation's places left)", [&] { give(b, 1); }, false, {}},
        {"every place taken again: the second time for two of them",
         [&] {
             again.start();
             backOffMs = TConnectionBudget::BackOffMs;
             take(e, 2);
         },
         true, {a, c}},
        {"its held connection gone: in its back-off", [&] { budget.HeldClosed(held); }, true, {a, c}},
        {"places given back, room: in their back-off", [&] { give(a, 2); }, false, {a, c}},
        {"their back-off over", backOffOver, false, {}},
        {"every place taken a third time for one of them",
         [&] {
             again.start();
             backOffMs = 2 * TConnectionBudget::BackOffMs;
             take(e, 3);
         },
         true, {a}},
        {"room, in its back-off", [&] { give(e, 3); }, false, {a}},
        {"its back-off, twice as long, over", backOffOver, false, {}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.What);
        step.Change();
        EXPECT_EQ(budget.Spent(), step.Spent);
        EXPECT_EQ(budget.ShutOut(), step.ShutOut);
    }
    ::close(events);
}

// Addresses let in again all at once (here 32, once the budget has room)
// are let through the filter a few at a time: as many every LetInMs as the
// free places would give a workstation's places each, here two, so that a
// flood's addresses do not all come back at once to push out others (and
// fill the listen queues with an honest client's connection behind them).
TEST(MyServerTest, AddressesLetInAgainAreLetThroughAFewAtATime)
{
    constexpr int Places = 64;
    constexpr int Addresses = 32;
    TConnectionBudget budget(Places, Places);
    const int events = ::epoll_create1(EPOLL_CLOEXEC);
    ASSERT_GE(events, 0);
    // Each address with a place and a connection held back: once every
    // place is taken, all of them are shut out.
    std::vector<uint64_t> held;
    for (int i = 0; i < Addresses; ++i) {
        const QString peer = QStringLiteral("127.0.7.%1").arg(i + 1);
        ASSERT_EQ(budget.Take(-1), TConnectionBudget::TTake::Free);
        ASSERT_EQ(budget.Claim(peer, false), TConnectionBudget::TClaim::Placed);
        ASSERT_EQ(budget.Take(-1), TConnectionBudget::TTake::Free);
        ASSERT_EQ(budget.Claim(peer, false), TConnectionBudget::TClaim::Placed);
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        ::close(fds[1]);
        held.push_back(budget.Hold(TSocket(fds[0]), peer, 60000, &budget, events));
        ASSERT_NE(held.back(), 0u);
    }
    ASSERT_TRUE(budget.Spent());
    ASSERT_EQ(budget.ShutOut().size(), Addresses);
    EXPECT_EQ(budget.LettingIn(), 0);

    // Their held connections gone: room again, all let in at once, none
    // through yet.
    for (const uint64_t id : held)
        budget.HeldClosed(id);
    EXPECT_FALSE(budget.Spent());
    EXPECT_TRUE(budget.ShutOut().isEmpty());
    EXPECT_EQ(budget.LettingIn(), Addresses);
    const int perStep = (Places - Addresses) / TConnectionBudget::WorkstationPlaces;
    ASSERT_EQ(perStep, 2);
    QElapsedTimer t;
    t.start();
    // Through a few at a time: never more than a step's worth per LetInMs.
    int most = 0;
    ASSERT_TRUE(Until(
        [&] {
            budget.Tick();
            const int through = Addresses - budget.LettingIn();
            const int steps = static_cast<int>(t.elapsed() / TConnectionBudget::LetInMs) + 1;
            most = std::max(most, through - perStep * steps);
            return through == Addresses;
        },
        60000));
    EXPECT_LE(most, 0) << "let through faster than " << perStep << " every " << TConnectionBudget::LetInMs << " ms";
    ::close(events);
}

// Addresses shut out (or whose newcomers are closed at once) are told
// address by address for 64 addresses; those of any further address are
// counted together, so that a flood from many addresses costs the log a
// line an interval, not one for each.
TEST(MyServerTest, TheLogTellsOfSixtyFourAddressesAndCountsTheOthersTogether)
{
    TRequestQueue queue;
    TServerLimits limits;
    limits.HeaderTimeoutMs = 60000;
    auto budget = std::make_shared<TConnectionBudget>(200, 1);
    const auto log = TBudgetLog::Of(*budget);
    auto server = std::make_unique<TMyServer>(QStringLiteral("127.0.0.1"), FreePort(), queue, nullptr);
    server->SetLimits(limits);
    server->SetBudget(budget);
    ASSERT_TRUE(server->Start());
    std::vector<TSocket> kept;
    for (int i = 1; i <= 66; ++i) {
        const QString from = QStringLiteral("127.0.1.%1").arg(i);
        kept.push_back(ConnectFrom(from, server->Port()));
        ASSERT_TRUE(Until([&] { return budget->ShutOut().contains(from); })) << i;
    }
    const QStringList lines = log->Lines();
    ASSERT_EQ(lines.size(), 65);
    EXPECT_EQ(lines.filter(QStringLiteral("past its share of 1 of the 200 places (1 open or held): its connection "
                                          "attempts are dropped"))
                  .size(),
              64);
    EXPECT_EQ(lines.last(), QStringLiteral("Connections from more than 64 addresses are closed at once or shut out: the "
                                           "others are counted together"));
    server.reset();
    budget.reset();
    ASSERT_TRUE(Until([&] { return log->Lines().size() == 66; }));
    EXPECT_TRUE(log->Lines().last().startsWith(QStringLiteral("Connections from other addresses shut out 2 times in ")))
        << log->Lines().last().toStdString();
}

// A server with a budget of its own (the main program's listener) keeps to
// the process's descriptors too: started under a limit of 300 its
// connections take no more than the 44 descriptors left above the reserve,
// however many clients connect and whatever its own connection limit; past
// them a newcomer takes the place of the connection that has sent nothing
// for longest, so that a client with a request is still answered. (Ten
// addresses, none with more places than a workstation may need: none is
// shut out.)
TEST(MyServerTest, AServerWithABudgetOfItsOwnLeavesTheProcessItsReserve)
{
    RaiseDescriptorSoftLimit();
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
    TRequestQueue queue;
    TMyServer server(QStringLiteral("127.0.0.1"), FreePort(), queue,
                     [](TMemoryStream &s, const QString &, const QString &) { s.SetBytes("ok"); });
    TServerLimits limits;
    limits.HeaderTimeoutMs = 60000;
    server.SetLimits(limits);
    // Its budget is made as it starts; the test's own ends need the limit
    // back afterwards.
    rlimit low = was;
    low.rlim_cur = TConnectionBudget::Reserve + 44;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const bool started = server.Start();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &was), 0);
    ASSERT_TRUE(started);
    ASSERT_GT(limits.MaxConnections, 100);

    std::vector<TSocket> idle;
    for (int i = 0; i < 100; ++i)
        idle.push_back(ConnectFrom(QStringLiteral("127.0.0.%1").arg(2 + i % 10), server.Port()));
    ASSERT_TRUE(Until([&] { return server.Stats().Accepted == 100u; })) << server.Stats().Accepted << " taken";
    EXPECT_EQ(server.Stats().Open, 44);
    EXPECT_EQ(server.Stats().Evicted, 56u);
    TMyClient client(QStringLiteral("127.0.0.1"), server.Port());
    TMemoryStream ping(QByteArray("ping"));
    EXPECT_TRUE(client.Send(ping));
    EXPECT_EQ(ping.Bytes(), QByteArray("ok"));
}

// At its limit a newcomer takes the place of the connection that has sent
// least for longest, but not of one opened less than FreshMs ago while an
// older one can go: a client held up between its connecting and its
// writing (a busy computer) is still answered. Here the limit is two
// connections: one that has sent a byte and is older than FreshMs, a
// client connected a moment ago that has not written yet, and a newcomer.
TEST(MyServerTest, ANewcomerPushesOutAnOlderConnectionBeforeOneJustOpened)
{
    TRequestQueue queue;
    TServerLimits limits;
    limits.HeaderTimeoutMs = 60000;
    limits.TimeoutMs = 60000;
    limits.HoldBackMs = 0; // the one dropped is closed at once
    limits.MaxConnections = 2;
    limits.FreshMs = 2000;
    TMyServer server(QStringLiteral("127.0.0.1"), FreePort(), queue,
                     [](TMemoryStream &s, const QString &, const QString &) { s.SetBytes("ok"); });
    server.SetLimits(limits);
    ASSERT_TRUE(server.Start());

    TSocket older = ConnectFrom(QStringLiteral("127.0.0.2"), server.Port());
    older.SendAll("\0", 1, QDeadlineTimer(1000));
    ASSERT_TRUE(Until([&] { return server.Stats().Open == 1; }));
    // No longer fresh.
    std::this_thread::sleep_for(std::chrono::milliseconds(limits.FreshMs + 100));
    TSocket client = ConnectFrom(QStringLiteral("127.0.0.3"), server.Port());
    ASSERT_TRUE(Until([&] { return server.Stats().Open == 2; }));
    TSocket newcomer = ConnectFrom(QStringLiteral("127.0.0.4"), server.Port());
    ASSERT_TRUE(Until([&] { return server.Stats().Evicted == 1; }));
    EXPECT_TRUE(ClosedByPeer(older, 10000)) << "the older one goes, though it has sent a byte";

    const QByteArray request = FrameBytes("ping");
    client.SendAll(request.constData(), request.size(), QDeadlineTimer(1000));
    try {
        EXPECT_EQ(ReadFrame(client, 10000), QByteArray("ok"));
    } catch (const std::exception &e) {
        ADD_FAILURE() << "the client just connected was dropped: " << e.what();
    }
    EXPECT_EQ(server.Stats().Evicted, 1u);
}

// A connection that sends nothing in time is closed at once, unless its
// address has connections held already: then it is held in turn, so that
// an attacker whose idle connections run out of time does not get them
// back at once.
TEST(MyServerTest, AConnectionOutOfTimeIsHeldWhenItsAddressHasOthersHeld)
{
    TRequestQueue queue;
    TServerLimits limits;
    limits.HeaderTimeoutMs = 300;
    limits.HoldBackMs = 60000;
    limits.MaxConnections = 3;
    limits.MaxConnectionsPerPeer = 1;
    TMyServer server(QStringLiteral("127.0.0.1"), FreePort(), queue, nullptr);
    server.SetLimits(limits);
    ASSERT_TRUE(server.Start());

    TSocket dropped = ConnectFrom(QStringLiteral("127.0.0.2"), server.Port());
    ASSERT_TRUE(Until([&] { return server.Stats().Open == 1; }));
    TSocket flooder = ConnectFrom(QStringLiteral("127.0.0.2"), server.Port());
    ASSERT_TRUE(Until([&] { return server.Stats().Evicted == 1; }));
    TSocket slow = ConnectFrom(QStringLiteral("127.0.0.3"), server.Port());
    ASSERT_TRUE(Until([&] { return server.Stats().TimedOut == 2; }));
    EXPECT_TRUE(ClosedByPeer(slow, 10000)) << "an address with nothing held: closed at once";
    EXPECT_FALSE(ClosedByPeer(flooder, 0)) << "held";
    EXPECT_FALSE(ClosedByPeer(dropped, 0)) << "held";
    EXPECT_EQ(server.Stats().Open, 0);
}

TEST(MyServerTest, RequestsOfTwoPortsRunInArrivalOrder)
{
    TRequestQueue queue;
    std::mutex lock;
    QStringList events;
    const auto dispatcher = [&](TMemoryStream &s, const QString &, const QString &) {
        const QString name = QString::fromLatin1(s.Bytes());
        {
            std::lock_guard g(lock);
            events << QStringLiteral("start ") + name;
        }
        if (name == QStringLiteral("first"))
            std::this_thread::sleep_for(300ms);
        std::lock_guard g(lock);
        events << QStringLiteral("end ") + name;
    };
    const uint16_t portA = FreePort();
    TMyServer a(QStringLiteral("127.0.0.1"), portA, queue, dispatcher);
    TMyServer b(QStringLiteral("127.0.0.1"), FreePort(), queue, dispatcher);
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    auto first = std::async(std::launch::async, [&] {
        TMyClient c(QStringLiteral("127.0.0.1"), a.Port());
        TMemoryStream s(QByteArray("first"));
        return c.Send(s);
    });
    std::this_thread::sleep_for(100ms);
    TMyClient c(QStringLiteral("127.0.0.1"), b.Port());
    TMemoryStream s(QByteArray("second"));
    EXPECT_TRUE(c.Send(s));
    EXPECT_TRUE(first.get());
    EXPECT_EQ(events, (QStringList{QStringLiteral("start first"), QStringLiteral("end first"),
                                   QStringLiteral("start second"), QStringLiteral("end second")}));
}

// A request read while no thread is at the requests is answered by the
// thread that read it, which then reads on: requests one after another are
// all answered by one thread, none handed to another. (The reading is never
// taken up by the watch here, whatever the machine's pace.)
TEST(MyServerTest, TheThreadThatReadARequestAnswersItAndReadsOn)
{
    TRequestQueue queue;
    std::mutex lock;
    std::set<std::thread::id> threads;
    TMyServer server(QStringLiteral("127.0.0.1"), FreePort(), queue, [&](TMemoryStream &, const QString &, const QString &) {
        std::lock_guard g(lock);
        threads.insert(std::this_thread::get_id());
    });
    TServerLimits limits;
    limits.ReadWaitMs = 3600000;
    server.SetLimits(limits);
    ASSERT_TRUE(server.Start());
    TMyClient c(QStringLiteral("127.0.0.1"), server.Port());
    for (int i = 0; i < 20; ++i) {
        TMemoryStream s(QByteArray("ping"));
        EXPECT_TRUE(c.Send(s));
        EXPECT_EQ(s.Bytes(), QByteArray("ping"));
    }
    server.Stop();
    EXPECT_EQ(threads.size(), 1u);
}

// One thread runs the requests while they come; the request behind one
// that gives its turn up for a while (waiting for a workstation's answer)
// must get a thread of its own and run meanwhile, and so must one whose
// wait bound runs out behind a request that overruns it.
TEST(MyServerTest, TheNextRequestRunsWhileOneIsOutsideItsTurnOrPastItsBound)
{
    for (const bool outside : {true, false}) {
        TRequestQueue queue(outside ? TRequestQueue::DefaultWaitBoundMs : 100);
        std::mutex lock;
        std::condition_variable changed;
        QStringList events;
        bool secondDone = false;
        const auto note = [&](const QString &event) {
            std::lock_guard g(lock);
            events << event;
            changed.notify_all();
        };
        TMyServer server(QStringLiteral("127.0.0.1"), FreePort(), queue,
                         [&](TMemoryStream &s, const QString &, const QString &) {
                             const QString name = QString::fromLatin1(s.Bytes());
                             note(QStringLiteral("start ") + name);
                             if (name == QStringLiteral("first")) {
                                 const auto waitForSecond = [&] {
                                     std::unique_lock g(lock);
                                     changed.wait_for(g, 20s, [&] { return secondDone; });
                                 };
                                 if (outside)
                                     RunOutsideTurn(waitForSecond);
                                 else
                                     waitForSecond();
                             } else {
                                 std::lock_guard g(lock);
                                 secondDone = true;
                             }
                             note(QStringLiteral("end ") + name);
                         });
        ASSERT_TRUE(server.Start());
        auto first = std::async(std::launch::async, [&] {
            TMyClient c(QStringLiteral("127.0.0.1"), server.Port());
            c.SetTimeout(30000);
            TMemoryStream s(QByteArray("first"));
            return c.Send(s);
        });
        {
            std::unique_lock g(lock);
            ASSERT_TRUE(changed.wait_for(g, 20s, [&] { return events.contains(QStringLiteral("start first")); }));
        }
        TMyClient c(QStringLiteral("127.0.0.1"), server.Port());
        c.SetTimeout(30000);
        TMemoryStream s(QByteArray("second"));
        EXPECT_TRUE(c.Send(s));
        EXPECT_TRUE(first.get());
        EXPECT_EQ(events, (QStringList{QStringLiteral("start first"), QStringLiteral("start second"),
                                       QStringLiteral("end second"), QStringLiteral("end first")}))
            << (outside ? "outside its turn" : "past its bound");
        EXPECT_EQ(queue.LateStarts(), outside ? 0u : 1u);
    }
}

// At the thread limit: the one thread that answers has a request give its
// turn up for a moment while the other thread reads, and the requests it
// read wait for a thread. The turn taken again must not wait for them,
// which no thread would ever run: it comes first, and then the same thread
// answers the others.
TEST(MyServerTest, ATurnTakenAgainAtTheThreadLimitDoesNotWaitForTheRequestsReadMeanwhile)
{
    constexpr int Requests = 4;
    // A bound that ends the wait of a turn put behind them (then late).
    TRequestQueue queue(2000);
    TMyServer server(QStringLiteral("127.0.0.1"), FreePort(), queue,
                     [&](TMemoryStream &s, const QString &, const QString &) {
                         if (s.Bytes() == "first") {
                             // The others read and queued meanwhile.
                             Until([&] { return queue.Length() == static_cast<size_t>(Requests); });
                             RunOutsideTurn([] {});
                         }
                         s.SetBytes(Reversed(s.Bytes()));
                     });
    TServerLimits limits;
    limits.MaxWorkers = 2;
    server.SetLimits(limits);
    ASSERT_TRUE(server.Start());
    const auto send = [&](const QByteArray &text) {
        TMyClient c(QStringLiteral("127.0.0.1"), server.Port());
        c.SetTimeout(60000);
        TMemoryStream s(text);
        return c.Send(s) && s.Bytes() == Reversed(text);
    };
    auto first = std::async(std::launch::async, send, QByteArray("first"));
    ASSERT_TRUE(Until([&] { return server.Stats().Served == 1; }));
    std::vector<std::future<bool>> others;
    for (int i = 1; i < Requests; ++i)
        others.push_back(std::async(std::launch::async, send, QByteArray("other ") + QByteArray::number(i)));
    EXPECT_TRUE(first.get());
    for (auto &o : others)
        EXPECT_TRUE(o.get());
    EXPECT_EQ(queue.LateStarts(), 0u);
    server.Stop();
}

TEST(RequestQueueTest, TurnsInOrderOfJoining)
{
    TRequestQueue queue;
    std::mutex lock;
    std::vector<int> order;
    std::vector<std::thread> threads;
    {
        TRequestQueue::TTurn head = queue.Enter();
        for (int i = 1; i <= 6; ++i) {
            threads.emplace_back([&, i] {
                TRequestQueue::TTurn turn = queue.Enter();
                std::lock_guard g(lock);
                order.push_back(i);
            });
            while (queue.Length() < static_cast<size_t>(i + 1))
                std::this_thread::yield();
        }
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(queue.Length(), 0u);
    EXPECT_EQ(queue.LateStarts(), 0u);
}

// A turn given up and taken again goes ahead of every place whose turn has
// not begun (a request read while no thread is free for it), behind the
// turns taken again before it; so it never waits for a place that no
// thread holds.
TEST(RequestQueueTest, ATurnTakenAgainGoesAheadOfThePlacesNotYetBegun)
{
    // A bound that ends the test on a queue that puts the turn behind them.
    TRequestQueue queue(2000);
    std::mutex lock;
    QStringList order;
    const auto note = [&](const char *who) {
        std::lock_guard g(lock);
        order << QString::fromLatin1(who);
    };
    std::optional<TRequestQueue::TTurn> a(queue.Enter());
    a->Release();
    std::promise<void> bAway, bBack;
    std::thread b([&] {
        TRequestQueue::TTurn turn = queue.Enter(); // runs while the first is away
        turn.Release();
        bAway.set_value();
        bBack.get_future().wait();
        turn.Retake();
        note("b");
    });
    bAway.get_future().wait();
    // Read while both were away; no thread is at it yet.
    TRequestQueue::TTicket fresh = queue.Join();
    a->Retake(); // at once: nothing ahead of it runs
    EXPECT_EQ(queue.LateStarts(), 0u);
    bBack.set_value();
    ASSERT_TRUE(Until([&] { return queue.Length() == 3; }));
    std::thread f([&] {
        TRequestQueue::TTurn turn = queue.Wait(std::move(fresh));
        note("fresh");
    });
    note("a");
    a.reset();
    b.join();
    f.join();
    EXPECT_EQ(order, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("fresh")}));
    EXPECT_EQ(queue.LateStarts(), 0u);
    EXPECT_EQ(queue.Length(), 0u);
}

// Many short turns with a few long ones among them: no two turns ever
// overlap and none starts late.
TEST(RequestQueueTest, ShortAndLongTurnsNeverOverlap)
{
    TRequestQueue queue;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> turns{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                TRequestQueue::TTurn turn = queue.Enter();
                if (inside.fetch_add(1) != 0)
                    ++overlaps;
                if ((i + t) % 50 == 0)
                    std::this_thread::sleep_for(1ms);
                inside.fetch_sub(1);
                ++turns;
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(turns, 8 * 200);
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(queue.Length(), 0u);
    EXPECT_EQ(queue.LateStarts(), 0u);
}

TEST(RequestQueueTest, WaitBoundLetsTheNextRunBesideALateOne)
{
    TRequestQueue queue(50);
    TRequestQueue::TTurn late = queue.Enter();
    QElapsedTimer t;
    t.start();
    std::thread([&] { TRequestQueue::TTurn next = queue.Enter(); }).join();
    // Two in the queue: the bound is twice 50 ms.
    EXPECT_GE(t.elapsed(), 90);
    EXPECT_EQ(queue.LateStarts(), 1u);
    EXPECT_EQ(queue.Length(), 1u);
}

} // namespace
