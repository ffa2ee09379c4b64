/*
 * Exercises the traffic between a workstation and its service over loopback sockets, then the main
 * form core that owns both ends on the workstation. The listener tests act as the service: they
 * send a probe and look for the answer in the same stream. The client tests put a recording server
 * in the service's place and decode what reached it. MYCli and MySrv are globals tied to the life
 * of a TMainFormCore, so a test creates the core first, points MYCli at its port, and finds the
 * pointer null once the core is gone.
 */
#include "NetTestSupport.h"
#include "DataRoot.h"
#include "PidFile.h"
#include "UMainFormCore.h"
#include "UProtocol.h"
#include "UServiceClient.h"
#include "Util.h"
#include "UtilSaveStream.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// A service that records the requests it gets (opened) and answers none.
class TFakeService {
public:
    TFakeService() : FPort(FreePort())
    {
        FServer = std::make_unique<TMyServer>(QStringLiteral("127.0.0.1"), FPort, FQueue,
                                              [this](TMemoryStream &s, const QString &, const QString &) {
                                                  // Opening comes before the copy, so FRequests holds
                                                  // the plain header and strings that Read() can
                                                  // parse.
                                                  OpenRequest(s);
                                                  std::lock_guard lock(FLock);
                                                  FRequests.append(s.Bytes());
                                                  // The stream also carries the reply back, so
                                                  // emptying it is what leaves the request unanswered.
                                                  s.Clear();
                                              });
        // EXPECT rather than ASSERT, because the ASSERT macros return from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(FServer->Start());
    }
    uint16_t Port() const { return FPort; }
    // Returns a copy taken under the lock, so the caller can go through it while the handler
    // appends further requests.
    QList<QByteArray> Requests()
    {
        std::lock_guard lock(FLock);
        return FRequests;
    }
    void Stop() { FServer.reset(); }

private:
    uint16_t FPort;
    TRequestQueue FQueue;
    std::unique_ptr<TMyServer> FServer;
    std::mutex FLock;
    QList<QByteArray> FRequests;
};

// Command and strings of an opened request.
struct TSeen {
    uint16_t Sig;
    uint8_t Cmd;
    QString Id;
    QString Text;
};
// The reads must keep the order of the message: two bytes of signature, one of command, then the
// id and the text. Each read moves the stream on, so swapping two of them would garble the rest.
TSeen Read(const QByteArray &bytes)
{
    TMemoryStream s(bytes);
    TSeen seen;
    seen.Sig = s.ReadValue<uint16_t>();
    seen.Cmd = s.ReadByte();
    seen.Id = StrFromStream(s);
    seen.Text = StrFromStream(s);
    return seen;
}

// Sends raw bytes as one frame and gives what came back: the reply's
// payload, or nothing when the connection was closed without a frame.
std::optional<QByteArray> RawExchange(uint16_t port, const QByteArray &payload)
{
    TSocket s = ConnectTcp(QStringLiteral("127.0.0.1"), port, 2000);
    WriteFrame(s, payload, 2000);
    // Only the read is guarded. A failure to connect or to send leaves as an exception and cannot
    // pass for a refused request, while an ENetError from ReadFrame counts as no reply whatever
    // its cause.
    try {
        return ReadFrame(s, 2000);
    } catch (const ENetError &) {
        return std::nullopt;
    }
}

// Sealing comes last because it works on the finished message. The header is the whole message
// here; no text follows the id.
QByteArray Sealed(uint16_t sig, uint8_t cmd, const QString &id)
{
    TMemoryStream s;
    WriteMessageHeader(s, sig, cmd, id);
    SealRequest(s);
    return s.Bytes();
}

} // namespace

TEST(LivenessListener, AnswersAProbeFromTheServiceWithItsId)
{
    auto listener = StartLivenessListener(QStringLiteral("127.0.0.1"), FreePort());
    ASSERT_TRUE(listener);
    ASSERT_TRUE(listener->Status());
    // The service's side, as it checks a workstation.
    TMyClient service(QStringLiteral("127.0.0.1"), listener->Port());
    // A new id in each round keeps an answer to an earlier probe from passing for the current one.
    for (int i = 0; i < 3; ++i) {
        const QString id = GetNewId();
        TMemoryStream probe;
        BuildProbe(probe, id);
        ASSERT_TRUE(service.Send(probe));
        EXPECT_TRUE(IsProbeAnswer(probe, id));
    }
}

// The first four cases each spoil one property of a valid probe: the signature, the command, the
// id or the sealing. A listener that skipped one of these checks would therefore fail on exactly
// that case.
TEST(LivenessListener, ClosesEveryOtherRequestUnanswered)
{
    auto listener = StartLivenessListener(QStringLiteral("127.0.0.1"), FreePort());
    ASSERT_TRUE(listener);
    const QString id = GetNewId();
    const struct {
        const char *What;
        QByteArray Payload;
    } cases[] = {
        {"lock signature", Sealed(LockSig, cmdProbe, id)},
        {"logon command", Sealed(CallSig, cmdLogon, id)},
        {"probe without id", Sealed(CallSig, cmdProbe, QString())},
        {"not enciphered", [&] {
             TMemoryStream s;
             WriteMessageHeader(s, CallSig, cmdProbe, id);
             return s.Bytes();
         }()},
        {"length not of whole blocks", QByteArray("\x01\x02\x03", 3)},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases) {
        const std::optional<QByteArray> reply = RawExchange(listener->Port(), c.Payload);
        // The streamed part is evaluated only when the expectation fails, which is when reply
        // holds a value, so the dereference never meets an empty optional.
        EXPECT_FALSE(reply.has_value()) << c.What << ": " << reply->toHex().toStdString();
    }
    // And it goes on answering probes.
    TMemoryStream probe;
    // This reuses the id that refused requests carried, so a refusal must not bar the id either.
    BuildProbe(probe, id);
    TMyClient service(QStringLiteral("127.0.0.1"), listener->Port());
    ASSERT_TRUE(service.Send(probe));
    EXPECT_TRUE(IsProbeAnswer(probe, id));
}

TEST(LivenessListener, ProbesAtOnceAreAllAnswered)
{
    auto listener = StartLivenessListener(QStringLiteral("127.0.0.1"), FreePort());
    ASSERT_TRUE(listener);
    // Atomic because eight threads count into it. They capture it and the listener by reference,
    // so they must be joined before the test reads the count or returns.
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            const QString id = GetNewId();
            TMemoryStream probe;
            BuildProbe(probe, id);
            TMyClient service(QStringLiteral("127.0.0.1"), listener->Port());
            // The stream is examined only after a successful send, and against the thread's own
            // id. An answer delivered to the wrong client is not counted, so 8 means eight
            // matching pairs.
            if (service.Send(probe) && IsProbeAnswer(probe, id))
                ++answered;
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(answered, 8);
    EXPECT_EQ(listener->Queue().LateStarts(), 0u);
}

TEST(LivenessListener, TakesTheNextPortWhenOneIsTaken)
{
    const uint16_t first = FreePort();
    // The socket has to stay alive to the end of the test, or the port would be free again when
    // the listener tries it.
    TSocket taken = ListenTcp(first, 1);
    if (first >= 64999)
        GTEST_SKIP() << "no port above " << first;
    auto listener = StartLivenessListener(QStringLiteral("127.0.0.1"), first);
    ASSERT_TRUE(listener);
    // Only a higher port is required, not first + 1, since that one may be in use by another
    // program.
    EXPECT_GT(listener->Port(), first);
    EXPECT_EQ(listener->Adr(), QStringLiteral("127.0.0.1"));
}

TEST(ServiceClient, LogoffGoesOnceWithTheRegisteredNameAndOnlyAfterALogon)
{
    TFakeService service;
    ComputerNameForServer = QStringLiteral("WS-1[127.0.0.1:41001]");
    {
        TMainFormCore core;
        // The core must exist by now, as MYCli is reached through it.
        MYCli->SetHost(QStringLiteral("127.0.0.1"));
        MYCli->SetPort(service.Port());
        int autosaveStops = 0;
        // The start ended before the logon: nothing goes to the service.
        core.FormClose([&] { ++autosaveStops; });
        EXPECT_EQ(autosaveStops, 0);
        EXPECT_TRUE(service.Requests().isEmpty());

        core.LoggedOn();
        EXPECT_EQ(core.TakiDa, 1);
        EXPECT_FALSE(core.FirstZapusk);
        // The same call on the same core now has an effect, because LoggedOn() came between: the
        // callback runs and a logoff is sent.
        core.FormClose([&] { ++autosaveStops; });
        EXPECT_EQ(autosaveStops, 1);
    }
    EXPECT_EQ(MYCli, nullptr);
    const QList<QByteArray> requests = service.Requests();
    // One request covers both FormClose calls and the core's destruction, so neither the early
    // close nor the destructor may send one of its own.
    ASSERT_EQ(requests.size(), 1);
    const TSeen seen = Read(requests[0]);
    EXPECT_EQ(seen.Sig, CallSig);
    EXPECT_EQ(seen.Cmd, cmdLogoff);
    EXPECT_FALSE(seen.Id.isEmpty());
    EXPECT_EQ(seen.Text, ComputerNameForServer);
}

TEST(ServiceClient, ALogoffToAServiceThatIsGoneIsNoError)
{
    TFakeService service;
    const uint16_t port = service.Port();
    // The port number was read first and now has no listener behind it, so the logoff fails to
    // connect.
    service.Stop();
    TMainFormCore core;
    MYCli->SetHost(QStringLiteral("127.0.0.1"));
    MYCli->SetPort(port);
    MYCli->SetTimeout(500);
    core.LoggedOn();
    // The logon makes FormClose attempt the logoff. The empty braces pass no autosave callback,
    // which has to be accepted as well.
    EXPECT_NO_THROW(core.FormClose({}));
    EXPECT_NO_THROW(CloseApplication());
    TMemoryStream s;
    // A direct send does report its failure, so the silence above belongs to the two closing
    // calls.
    EXPECT_THROW(SendStreamToServer(s), EInvalid);
}

TEST(ServiceClient, NoClientNoExchange)
{
    // Holds only if the tests before have destroyed their cores.
    ASSERT_EQ(MYCli, nullptr);
    TMemoryStream s(QByteArray("x"));
    // A plain try is used instead of EXPECT_THROW because the message has to be compared too.
    try {
        SendStreamToServer(s);
        FAIL() << "no error";
    } catch (const EInvalid &e) {
        EXPECT_STREQ(e.what(), "");
    }
    EXPECT_NO_THROW(CloseApplication());
}

TEST(ServiceClient, TheLocalServiceRunsWhileItHoldsItsPidFile)
{
    QTemporaryDir root;
    const QByteArray old = qgetenv("BORVINA_ROOT");
    qputenv("BORVINA_ROOT", root.path().toUtf8());
    // The result without the pid file is measured, not assumed to be false, and the check after
    // the block compares with it.
    const bool before = CheckStatusServer();
    {
        TPidFile pid(QDir(root.path()).filePath(ServicePidFileName));
        ASSERT_TRUE(pid.Acquire());
        EXPECT_TRUE(CheckStatusServer());
    }
    EXPECT_EQ(CheckStatusServer(), before);
    qputenv("BORVINA_ROOT", old);
}

TEST(MainFormCore, MarksOfTheRunAndTheListenerLiveWithIt)
{
    QTemporaryDir runtime;
    const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
    // Set before the core is built, since its constructor already creates the instance mark in
    // this folder.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qint64 handle = 0;
    {
        TMainFormCore core;
        EXPECT_TRUE(core.InstanceMark()->Created());
        EXPECT_TRUE(IsMonitorRunning(handle));
        // The mark of a normal run has no holder until LoggedOn(), unlike the instance mark, which
        // exists from construction.
        EXPECT_EQ(TSharedMem::Holder(NormalRunMarkName), 0);
        core.SetListener(StartLivenessListener(QStringLiteral("127.0.0.1"), FreePort()));
        ASSERT_NE(MySrv, nullptr);
        core.LoggedOn();
        EXPECT_NE(TSharedMem::Holder(NormalRunMarkName), 0);
    }
    EXPECT_EQ(MySrv, nullptr);
    EXPECT_FALSE(IsMonitorRunning(handle));
    EXPECT_EQ(TSharedMem::Holder(NormalRunMarkName), 0);
    qputenv("XDG_RUNTIME_DIR", old);
}

// A change of user ends either with the new user logged in or with the
// user before brought back; every error is shown once the hourglass is off.
TEST(MainFormCore, ChangeOfUserEndsFullySwitchedOrAsItWasAndShowsItsErrors)
{
    TMainFormCore core;
    struct TCase {
        const char *What;
        std::function<bool()> Access;
        bool PostThrows;
        bool RestoreThrows;
        bool Expected;
        // PostLoginUser is counted apart from Steps, so its place among the other steps is not
        // checked.
        int Posts;
        QStringList Steps;
        QStringList Shown;
    };
    const QString close = QStringLiteral("close"), busy = QStringLiteral("busy"), save = QStringLiteral("save"),
                  login = QStringLiteral("login"), restore = QStringLiteral("restore"), idle = QStringLiteral("idle");
    // Restoring follows only a login that throws; a cancelled one returns false and leaves the
    // session alone. An error after the login is shown but the result stays true. In the fourth
    // case the login throws "db" and the restore throws "again": the result is false, posts stay
    // 0, and both texts are shown in that order.
    const TCase cases[] = {
        {"logged in", [] { return true; }, false, false, true, 1, {close, busy, save, login, idle}, {}},
        {"cancelled", [] { return false; }, false, false, false, 0, {close, busy, save, login, idle}, {}},
        {"login error", []() -> bool { throw EInvalid("db"); }, false, false, false, 0,
         {close, busy, save, login, restore, idle}, {QStringLiteral("db")}},
        {"login error, and the session before cannot come back", []() -> bool { throw EInvalid("db"); }, false,
         true, false, 0, {close, busy, save, login, restore, idle}, {QStringLiteral("db"), QStringLiteral("again")}},
        {"error after the login", [] { return true; }, true, false, true, 1, {close, busy, save, login, idle},
         {QStringLiteral("lock")}},
    };
    for (const TCase &c : cases) {
        QStringList steps;
        QStringList shown;
        int posts = 0;
        TChangeUserSteps s;
        s.CloseDocumentWindows = [&] { steps << close; };
        s.SaveSession = [&] { steps << save; };
        s.AccessUser = [&] {
            steps << login;
            return c.Access();
        };
        s.RestoreSession = [&] {
            steps << restore;
            if (c.RestoreThrows)
                throw EInvalid("again");
        };
        s.PostLoginUser = [&] {
            // Counted before the throw, so the last case still expects one post.
            ++posts;
            if (c.PostThrows)
                throw EInvalid("lock");
        };
        s.SetBusyCursor = [&](bool on) { steps << (on ? busy : idle); };
        s.ShowError = [&](const QString &text) {
            EXPECT_EQ(steps.last(), idle) << "shown after the hourglass";
            shown << text;
        };
        EXPECT_EQ(core.ChangeUser(s), c.Expected) << c.What;
        EXPECT_EQ(steps, c.Steps) << c.What;
        EXPECT_EQ(shown, c.Shown) << c.What;
        EXPECT_EQ(posts, c.Posts) << c.What;
    }
}

TEST(MainFormCore, ASuspendNeverClosesTheProgram)
{
    EXPECT_TRUE(CanSlepp());
    // The suspend code is tried among other values because the answer must not depend on the
    // parameter.
    for (int param : {0, PBT_APMSUSPEND, 7, 18})
        EXPECT_FALSE(WMPoweringCloses(param)) << param;
}
