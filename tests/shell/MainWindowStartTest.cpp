// The steps of the main window's start-up that need no window: settings
// files, finding the service, the logon record, the upgrade lock; and the
// start screen's texts and the backup name of an opened project.

#include "IniFile.h"
#include "NetTestSupport.h"
#include "Registry.h"
#include "Translation.h"
#include "TestSupport.h"
#include "ULogonRecord.h"
#include "UMainFormIdle.h"
#include "UServiceClient.h"
#include "UStartScreen.h"
#include "UStartup.h"
#include "UClassUserParams.h"
#include "Util.h"
#include "UtilSaveStream.h"
#include "Win1251.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

// --- Settings files.

void WriteIni(const QString &file, const QList<std::tuple<QString, QString, QString>> &values)
{
    // An empty list of values still goes through UpdateFile, which is how a caller gets a settings
    // file that exists but holds no keys.
    TIniFile ini(file);
    for (const auto &[section, key, value] : values)
        ini.WriteString(section, key, value);
    // A fatal assertion leaves just this helper. The calling test goes on after a failed write, so
    // a write error is followed by failures in the checks that depend on the file.
    ASSERT_TRUE(ini.UpdateFile());
}

// Runs the same pair of paths through three states of the per-user file and compares the whole
// settings record each time. HOST/NAME is set only in the main file, so it also shows that a key
// missing from the per-user file falls back to the main one.
TEST(StartupSettings, PerUserFileOverridesHostAndProcessButNotTheFeed)
{
    QTemporaryDir dir;
    const QString main = dir.filePath(QStringLiteral("Borvina.INI"));
    const QString user = dir.filePath(QStringLiteral("user/Borvina.INI"));
    QDir().mkpath(dir.filePath(QStringLiteral("user")));
    WriteIni(main, {{"HOST", "IP", "10.0.0.1"},
                    {"HOST", "NAME", "mainhost"},
                    {"HOST", "PORT", "41005"},
                    {"SERVER", "PROCESS", "/opt/main.exe"},
                    {"INTERNET", "RSS", "YES"}});

    // UserExists is separate from User because a missing file and an empty one give different
    // results: the language stays empty in the first case and becomes "uk" in the second.
    struct TCase {
        const char *What;
        QList<std::tuple<QString, QString, QString>> User; // none: no per-user file
        bool UserExists;
        QString IP, Name, Process, Lang;
        int Port;
        bool Rss;
    };
    const TCase cases[] = {
        {"no per-user file: the main file, and the per-user file is created", {}, false, "10.0.0.1", "mainhost",
         "/opt/main.exe", "", 41005, true},
        {"an empty per-user file keeps the main values; the language defaults to uk", {}, true, "10.0.0.1",
         "mainhost", "/opt/main.exe", "uk", 41005, true},
        {"per-user values win; RSS there is not read",
         {{"HOST", "IP", "192.168.1.9"},
          {"HOST", "PORT", "41100"},
          {"SERVER", "PROCESS", "/opt/user.exe"},
          {"INTERNET", "RSS", "no"},
          {"LANGUAGE", "Interface", "ru"}},
         true, "192.168.1.9", "mainhost", "/opt/user.exe", "ru", 41100, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        // Each read is expected to leave a per-user file behind, so the one from the previous case
        // has to go first. Otherwise the result of a case would depend on its place in the table.
        QFile::remove(user);
        if (c.UserExists)
            WriteIni(user, c.User);
        const TStartupSettings s = ReadStartupSettings(main, user);
        EXPECT_EQ(s.HostIP, c.IP);
        EXPECT_EQ(s.HostName, c.Name);
        EXPECT_EQ(s.HostPort, c.Port);
        EXPECT_EQ(s.Process, c.Process);
        EXPECT_EQ(s.LangInterface, c.Lang);
        EXPECT_EQ(s.LoadRss, c.Rss);
        // In the first case nobody wrote this file, so its presence shows that the read itself
        // created it.
        EXPECT_TRUE(QFileInfo::exists(user));
    }

    // The per-user file of the last case is still there with its own RSS value. The loop has shown
    // that value to be ignored, so the result here comes from the main file.
    WriteIni(main, {{"INTERNET", "RSS", "off"}});
    EXPECT_FALSE(ReadStartupSettings(main, user).LoadRss);
}

TEST(StartupSettings, MissingFilesAreCreatedEmptyWithTheDefaults)
{
    QTemporaryDir dir;
    const QString main = dir.filePath(QStringLiteral("Borvina.INI"));
    // The same path serves as main and per-user file, and it does not exist yet. The read must
    // cope with both roles falling on one file, create it, and return port 41000 and a loaded feed
    // as defaults.
    const TStartupSettings s = ReadStartupSettings(main, main);
    EXPECT_TRUE(QFileInfo::exists(main));
    EXPECT_EQ(s.HostIP, QString());
    EXPECT_EQ(s.HostPort, 41000);
    EXPECT_TRUE(s.LoadRss);
}

TEST(StartupSettings, TheServiceExecutableLosesItsArguments)
{
    // The command line is cut right after ".exe", whatever the letter case, so " -a /b" is
    // dropped. A path without that ending only loses its outer blanks, and an empty string stays
    // empty.
    EXPECT_EQ(ServiceExecutable(QStringLiteral("/opt/b/BorvinaSvc.exe -a /b")), QStringLiteral("/opt/b/BorvinaSvc.exe"));
    EXPECT_EQ(ServiceExecutable(QStringLiteral("/opt/b/svc.EXE")), QStringLiteral("/opt/b/svc.EXE"));
    EXPECT_EQ(ServiceExecutable(QStringLiteral("  /opt/b/BorvinaSvc  ")), QStringLiteral("/opt/b/BorvinaSvc"));
    EXPECT_EQ(ServiceExecutable(QString()), QString());
}

// --- A service that answers: the probe with its id, the lock requests
// with the status (and text) the test sets.

class TAnsweringService {
public:
    // The server is listening once the constructor returns, so a test can connect at once. A
    // failed start is reported with EXPECT_TRUE because the fatal ASSERT macros contain a return
    // and cannot be used in a constructor.
    explicit TAnsweringService(uint16_t port = FreePort()) : FPort(port)
    {
        // The handler captures this, so the object must stay at its address for as long as the
        // server runs.
        FServer = std::make_unique<TMyServer>(QStringLiteral("127.0.0.1"), FPort, FQueue,
                                              [this](TMemoryStream &s, const QString &, const QString &) {
                                                  Answer(s);
                                              });
        EXPECT_TRUE(FServer->Start());
    }
    uint16_t Port() const { return FPort; }
    int Probes() const { return FProbes; }

    // The answer to lock requests: signature, status and a trailing text.
    uint16_t LockSignature = LockSig;
    // Tests change these public fields between requests. The handler reads them anew for each
    // request, so one running service can give a series of different answers.
    uint8_t LockStatus = stLockGranted;
    QString LockText;
    // The answer to the probe carries another id.
    bool WrongId = false;

private:
    // The stream carries the request in and the reply out. Signature, command and id are read in
    // the order the client wrote them, the reply is built in a separate stream, and the request is
    // replaced only at the end, since its id is needed until then.
    void Answer(TMemoryStream &s)
    {
        OpenRequest(s);
        const uint16_t sig = s.ReadValue<uint16_t>();
        const uint8_t cmd = s.ReadByte();
        const QString id = StrFromStream(s);
        TMemoryStream out;
        if (sig == CallSig && cmd == cmdPing) {
            ++FProbes;
            // A genuine answer repeats the id of the request. WrongId swaps only the id in this
            // header; the sealing below still uses the request's own id, so the client can open
            // the reply and must notice the difference by comparing ids.
            WriteMessageHeader(out, CallSig, cmdPing, WrongId ? QStringLiteral("OTHER") : id);
        } else if (sig == LockSig) {
            // The command byte is not looked at here: taking the lock and releasing it get the
            // same prepared status, and the test decides which one fits.
            WriteMessageHeader(out, LockSignature, LockStatus, id);
            // With no text set, nothing at all follows the header, not even an empty string, so
            // the client's handling of a reply that ends there is exercised too.
            if (!LockText.isEmpty())
                StrToStream(out, LockText);
        } else {
            // An unknown request gets an empty stream back, with no header and no seal.
            s.Clear();
            return;
        }
        SealReply(out, id);
        s.Clear();
        s.WriteBuffer(out.Bytes().constData(), out.Size());
        s.SetPosition(0);
    }

    uint16_t FPort;
    // Atomic, so that the handler can raise the count while the test reads it without a lock.
    std::atomic<int> FProbes{0};
    TRequestQueue FQueue;
    // Declared last and therefore destroyed first: the server goes away while the queue, the
    // counter and the answer fields its handler uses still exist.
    std::unique_ptr<TMyServer> FServer;
};

// A first probe port such that the service's port is the fourth of the
// range.
struct TProbeSetup {
    // The order of the members matters. Finder is built from Client and Settings, so both must be
    // declared before it, and the constructor body needs the port of a Service that is already
    // running.
    TAnsweringService Service;
    TMyClient Client;
    TStartupSettings Settings;
    // A recognisable address that no connection in these tests produces. If it is still there
    // after a run, the finder has not written the own address.
    QString OwnAddress = QStringLiteral("10.1.1.1");
    int DialogShown = 0;
    TServiceFinder Finder{Client, Settings};

    TProbeSetup()
    {
        Client.SetTimeout(1000);
        // With the service on port 50003, for example, the search starts at 50000 and reaches it
        // on the fourth attempt, after 50000, 50001 and 50002. ProbePortCount has to be at least 4
        // for that.
        Finder.FirstProbePort = Service.Port() - 3;
        Finder.ProbeCount = ProbePortCount;
        Finder.WorkstationName = QStringLiteral("ws");
        // Handed over as a pointer: the finder writes its result into this object, where the tests
        // read it.
        Finder.OwnAddress = &OwnAddress;
        // By default the dialog only counts its calls and declines, so a test that reaches it
        // unexpectedly ends as cancelled instead of waiting for input. The lambda captures this,
        // so a TProbeSetup must not be copied or moved.
        Finder.ConnectDialog = [this](QString &, QString &, int &) {
            ++DialogShown;
            return false;
        };
        Finder.AskRetry = [](const QString &) { return false; };
    }
};

// The plain case: a local service is known to run and no switch is given. The probe alone settles
// the port, writes it into both the client and the settings, and neither the loop nor the dialog
// is needed.
TEST(ServiceSearch, TheProbeFindsTheLocalServiceOnTheFourthPort)
{
    if (FreePort() < 3)
        GTEST_SKIP();
    TProbeSetup t;
    t.Finder.LocalServiceRunning = true;
    const TServiceSearch r = t.Finder.Run();
    EXPECT_TRUE(r.Found);
    EXPECT_FALSE(r.LoopRan);
    EXPECT_FALSE(r.Cancelled);
    EXPECT_EQ(t.DialogShown, 0);
    EXPECT_EQ(t.Client.Port(), t.Service.Port());
    EXPECT_EQ(t.Client.Host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(t.Settings.HostPort, t.Service.Port());
    // The service is contacted once: the search stops at the first port that answers and does not
    // check it a second time.
    EXPECT_EQ(t.Service.Probes(), 1);
    EXPECT_EQ(t.OwnAddress, QStringLiteral("10.1.1.1")) << "the probe does not change the own address";
}

TEST(ServiceSearch, TheConfiguredLocalAddressAlsoStartsTheProbe)
{
    TProbeSetup t;
    // LocalServiceRunning is left alone here, so the loopback address in the settings is the only
    // reason for the probe to start.
    t.Settings.HostIP = QStringLiteral("127.0.0.1");
    EXPECT_TRUE(t.Finder.Run().Found);
    EXPECT_EQ(t.Client.Port(), t.Service.Port());
}

TEST(ServiceSearch, NetOnRunsTheConnectionLoopAfterTheProbe)
{
    TProbeSetup t;
    t.Finder.LocalServiceRunning = true;
    // The switch is written in lower case here and in capitals in the next test, and it stands at
    // index 1 here and at index 0 there. Neither the letter case nor the position may matter.
    t.Finder.Arguments = {QStringLiteral("Borvina"), QStringLiteral("/net=on")};
    const TServiceSearch r = t.Finder.Run();
    EXPECT_TRUE(r.Found);
    EXPECT_TRUE(r.LoopRan) << "the found host and port are written back";
    EXPECT_EQ(t.DialogShown, 0) << "the probe gave the address: no dialog";
    // One contact comes from the port probe and the second from the loop, which checks the address
    // it was given again before accepting it.
    EXPECT_EQ(t.Service.Probes(), 2);
    EXPECT_EQ(t.Settings.HostIP, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(t.OwnAddress, QStringLiteral("127.0.0.1")) << "the loop takes the local end of its connection";
}

// Covers the switch both with a service found by the probe and with none. Each block has its own
// setup, so the counters and the finder start afresh.
TEST(ServiceSearch, NetOffSkipsTheLoopWhateverTheProbeFound)
{
    {
        TProbeSetup t;
        t.Finder.LocalServiceRunning = true;
        t.Finder.Arguments = {QStringLiteral("/NET=OFF")};
        const TServiceSearch r = t.Finder.Run();
        EXPECT_TRUE(r.Found);
        EXPECT_FALSE(r.LoopRan);
    }
    {
        // Nothing found and no address: without the switch the dialog
        // would be shown; with it the start goes on with what the client
        // was last given.
        TProbeSetup t;
        t.Finder.Arguments = {QStringLiteral("/NET=OFF")};
        const TServiceSearch r = t.Finder.Run();
        EXPECT_FALSE(r.Found);
        EXPECT_FALSE(r.LoopRan);
        EXPECT_FALSE(r.Cancelled);
        EXPECT_EQ(t.DialogShown, 0);
        // The service does listen inside the probe range, but without a running local service or a
        // loopback address in the settings the probe never starts, so it receives nothing.
        EXPECT_EQ(t.Service.Probes(), 0);
    }
}

TEST(ServiceSearch, WithoutAnAddressTheDialogAsksAndCancelEndsTheStart)
{
    TProbeSetup t;
    const TServiceSearch r = t.Finder.Run();
    EXPECT_TRUE(r.Cancelled);
    // LoopRan tells that the loop was entered, not that it succeeded: it is true together with
    // Cancelled.
    EXPECT_TRUE(r.LoopRan);
    EXPECT_EQ(t.DialogShown, 1);
    EXPECT_EQ(t.Service.Probes(), 0);
}

TEST(ServiceSearch, TheLoopTriesTheNamedAddressAndAsksAgainAfterAFailure)
{
    TProbeSetup t;
    t.Settings.HostIP = QStringLiteral("127.0.0.2");
    // The address must be one where nothing answers. The next port serves for that, except that
    // 65535 + 1 = 65536 is no valid port, in which case port 1 is taken.
    t.Settings.HostPort = t.Service.Port() == 65535 ? 1 : t.Service.Port() + 1; // nothing there
    QStringList asked;
    // Agreeing to a retry leads to the dialog and not to another attempt at the same address, so
    // the failed address is asked about just once.
    t.Finder.AskRetry = [&](const QString &address) {
        asked << address;
        return true;
    };
    // Replaces the declining dialog of the setup and so has to count its calls itself. The new
    // address and port go back through the reference parameters, and true tells the loop to try
    // them.
    t.Finder.ConnectDialog = [&](QString &, QString &address, int &port) {
        ++t.DialogShown;
        address = QStringLiteral("127.0.0.1");
        port = t.Service.Port();
        return true;
    };
    const TServiceSearch r = t.Finder.Run();
    EXPECT_TRUE(r.Found);
    EXPECT_TRUE(r.LoopRan);
    EXPECT_EQ(asked, QStringList{QStringLiteral("127.0.0.2")});
    EXPECT_EQ(t.DialogShown, 1);
    EXPECT_EQ(t.Settings.HostIP, QStringLiteral("127.0.0.1"));
    // What was entered in the dialog ends up in the settings once the connection works; the failed
    // address and port are gone.
    EXPECT_EQ(t.Settings.HostPort, t.Service.Port());
}

// The same client and service are used throughout and only the id in the answer changes, so the
// first two results differ for no other reason. A wrong id counts as no service, even though
// something did answer.
TEST(ServiceSearch, AProbeAnswerWithAnotherIdIsNoService)
{
    TAnsweringService service;
    service.WrongId = true;
    TMyClient client(QStringLiteral("127.0.0.1"), service.Port());
    EXPECT_FALSE(TestOfConnectedServer(client, QStringLiteral("ws")));
    service.WrongId = false;
    EXPECT_TRUE(TestOfConnectedServer(client, QStringLiteral("ws")));
    client.SetPort(FreePort());
    EXPECT_FALSE(TestOfConnectedServer(client, QStringLiteral("ws"))) << "no service: false, no error";
}

// --- The logon.

TEST(Logon, TheRecordCarriesNameStampPortAndAddressAtTheirOffsets)
{
    // The name sent to the server joins computer, address and port as computer[address:port]. Its
    // Cyrillic letters also check that the record holds Windows-1251 bytes.
    const QString name = WorkstationNameForServer(QStringLiteral("ПК-7"), QStringLiteral("192.168.0.15"), 41001);
    EXPECT_EQ(name, QStringLiteral("ПК-7[192.168.0.15:41001]"));
    TMemoryStream stream;
    BuildLogonRequest(stream, QStringLiteral("ID1"), name, 41001, QStringLiteral("192.168.0.15"));
    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadValue<uint16_t>(), CallSig);
    EXPECT_EQ(stream.ReadByte(), cmdLogon);
    EXPECT_EQ(StrFromStream(stream), QStringLiteral("ID1"));
    // The three reads above have moved the position past the header, so the rest of the stream is
    // exactly the record.
    const QByteArray record = stream.Bytes().mid(stream.Position());
    ASSERT_EQ(record.size(), 1271);

    // The expected record starts as zeros and gets only the four known fields. Comparing the whole
    // of it also demands that every byte outside those fields is zero.
    QByteArray expected(1271, '\0');
    // Replaces as many bytes as it inserts, so the buffer keeps its 1271 bytes and later offsets
    // do not shift.
    const auto put = [&](int offset, const QByteArray &bytes) { expected.replace(offset, bytes.size(), bytes); };
    put(8, ToWin1251(name));
    // Name field and stamp are 73 - 8 = 65 bytes apart: room for the longest name of 64 bytes and
    // one zero. The stamp is a fixed text and does not follow the clock.
    put(73, ToWin1251(QStringLiteral("15 апреля 2019г.")));
    // 41001 is 0xA029, so the low byte 29 comes first. The explicit length 4 is needed because the
    // string would otherwise end at its first zero byte.
    put(1246, QByteArray("\x29\xA0\x00\x00", 4)); // 41001, little-endian
    put(1250, QByteArray("192.168.0.15"));
    EXPECT_EQ(record.toHex(), expected.toHex());
}

TEST(Logon, TheWorkstationNameIsCutToTheRecordsSixtyFourBytesOnce)
{
    // Seventy letters already exceed the limit, so the cut removes six of them and the whole
    // "[address:port]" part. Windows-1251 stores this letter in one byte, hence 64 bytes are 64
    // letters here.
    const QString computer = QString(70, QChar(u'Ж'));
    const QString name = WorkstationNameForServer(computer, QStringLiteral("10.0.0.2"), 41001);
    EXPECT_EQ(ToWin1251(name).size(), WorkstationNameMax);
    EXPECT_EQ(name, QString(64, QChar(u'Ж')));
    // The cut name goes into the record as it is, and a second cut changes
    // nothing: every later request names the workstation the same way.
    TMemoryStream stream;
    EXPECT_NO_THROW(BuildLogonRequest(stream, QStringLiteral("ID"), name, 41001, QStringLiteral("10.0.0.2")));
    TLogonRecord record;
    record.SetText(TLogonRecord::fName, name);
    EXPECT_EQ(record.Name(), name);
}

TEST(Logon, AnAcceptedReplyFillsTheConnectionOfTheUsersDatabase)
{
    // Builds the reply from the service's side with the same record class that the client reads it
    // with, then checks where each field ends up in the user's rights.
    TLogonRecord record;
    record.SetText(TLogonRecord::fName, QStringLiteral("server1"));
    record.SetText(TLogonRecord::fIP, QStringLiteral("10.0.0.9"));
    record.SetText(TLogonRecord::fDatabasePath, QStringLiteral("/var/lib/borvina/users.fdb"));
    record.SetText(TLogonRecord::fUserName, QStringLiteral("SYSDBA"));
    record.SetText(TLogonRecord::fPassword, QStringLiteral("secret"));
    record.SetInt32(TLogonRecord::oFirebirdPort, 3050);

    TServiceReply reply;
    reply.Status = stLogonAccepted;
    record.WriteTo(reply.Body);
    reply.Body.SetPosition(0);
    TPravaOfCurrentUser rights;
    // Set to true beforehand so that the change to false by an accepted logon can be seen.
    rights.flLocalInstall = true;
    EXPECT_EQ(ReadLogonAnswer(reply, rights).Status, stLogonAccepted);
    EXPECT_FALSE(rights.flLocalInstall);
    EXPECT_EQ(rights.SrvName, QStringLiteral("server1"));
    EXPECT_EQ(rights.SrvIp, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(rights.IniDBPath, QStringLiteral("/var/lib/borvina/users.fdb"));
    EXPECT_EQ(rights.username, QStringLiteral("SYSDBA"));
    EXPECT_EQ(rights.password, QStringLiteral("secret"));
    // The port travels as a 32-bit number in the record and is kept as text in the rights.
    EXPECT_EQ(rights.PortIB, QStringLiteral("3050"));

    TServiceReply paused;
    paused.Status = stPaused;
    StrToStream(paused.Body, QStringLiteral("Служба приостановлена"));
    // Writing left the position at the end of the text. Without the rewind the reader would find
    // nothing there.
    paused.Body.SetPosition(0);
    // A fresh object, so a database path in it could only come from this reply. With any status
    // other than acceptance the body is a message, not a record.
    TPravaOfCurrentUser untouched;
    const TLogonAnswer answer = ReadLogonAnswer(paused, untouched);
    EXPECT_EQ(answer.Message, QStringLiteral("Служба приостановлена"));
    EXPECT_TRUE(untouched.IniDBPath.isEmpty());
}

// --- The upgrade lock, through MYCli.

class UpgradeLock : public ::testing::Test {
protected:
    // The lock functions take no client as a parameter and use the global MYCli, so it has to
    // point to this fixture's client before a test body runs.
    void SetUp() override
    {
        Client.SetHost(QStringLiteral("127.0.0.1"));
        Client.SetPort(Service.Port());
        MYCli = &Client;
    }
    // Client is destroyed with the fixture; clearing the global keeps it from pointing to a dead
    // object.
    void TearDown() override { MYCli = nullptr; }
    TAnsweringService Service;
    TMyClient Client;
};

// An empty string means the lock is held; any text is the reason why it is not. The last case
// carries the granting status under a wrong signature and must still fail, so the status may count
// only after the signature is checked.
TEST_F(UpgradeLock, OnlyStatusSixteenGrantsIt)
{
    struct TCase {
        uint16_t Sig;
        uint8_t Status;
        QString Text;
        bool Granted;
        QString Contains;
    };
    const TCase cases[] = {
        {LockSig, stLockGranted, QString(), true, QString()},
        {LockSig, stRefused, QStringLiteral("PC-12[10.0.0.12:41001]"), false, QStringLiteral("PC-12[10.0.0.12:41001]")},
        {LockSig, stFailed, QString(), false, QString()}, // a paused service
        {LockSig, 0, QString(), false, QString()},
        {LockSig, stLockReleased, QString(), false, QString()},
        {CallSig, stLockGranted, QString(), false, Tr(QStringLiteral("Ошибка в ответе сервера"))},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Status);
        Service.LockSignature = c.Sig;
        Service.LockStatus = c.Status;
        Service.LockText = c.Text;
        const QString error = BlockServerForUpgrade(QStringLiteral("ws"));
        EXPECT_EQ(error.isEmpty(), c.Granted) << error.toStdString();
        // Where no text is expected, it is enough that the error is not empty. Where one is given,
        // the service's own text must appear within the message.
        if (!c.Contains.isEmpty()) {
            EXPECT_TRUE(error.contains(c.Contains)) << error.toStdString();
        }
    }
}

TEST_F(UpgradeLock, TheReleaseWantsStatusThirtyTwo)
{
    // The same rule as for taking the lock: an empty result is success. The status that confirms a
    // release is the one that counts as a failure when the lock is being requested.
    Service.LockStatus = stLockReleased;
    EXPECT_EQ(UnBlockServerForUpgrade(QStringLiteral("ws")), QString());
    Service.LockStatus = stFailed;
    EXPECT_FALSE(UnBlockServerForUpgrade(QStringLiteral("ws")).isEmpty());
}

TEST_F(UpgradeLock, AFailedExchangeRaises)
{
    // MYCli points to this very client, so the new port takes effect in the call below. A lost
    // connection arrives as an exception and not as the returned text, so a caller has to handle
    // both.
    Client.SetPort(FreePort());
    Client.SetTimeout(500);
    EXPECT_THROW(BlockServerForUpgrade(QStringLiteral("ws")), EInvalid);
}

// --- The backup copy of an opened project.

TEST(ProjectBackup, TheFileStaysInsideTheReserveFolder)
{
    QTemporaryDir dir;
    const QString reserve = dir.filePath(QStringLiteral("Rezerv"));
    const QString guid = QStringLiteral("0A1B2C3D-0000-1111-2222-333344445555");
    // The closing slash matters: without it a sibling folder such as "Rezerv2" would also pass the
    // prefix check below.
    const QString root = QDir::cleanPath(reserve) + QLatin1Char('/');
    struct TCase {
        QString Num, Name;
    };
    // Number and name are free text of a project. The pairs try parent folders in either part, an
    // absolute path, a network path with backslashes and the characters Windows does not allow in
    // file names.
    const TCase cases[] = {
        {QStringLiteral("12"), QStringLiteral("Школа №3")},
        {QStringLiteral(".."), QStringLiteral("..")},
        {QStringLiteral("../../etc"), QStringLiteral("x")},
        {QStringLiteral("7"), QStringLiteral("../../../../tmp/evil")},
        {QStringLiteral("/abs"), QStringLiteral("\\\\server\\share\\x")},
        {QStringLiteral("5"), QStringLiteral("a:b*c?\"d<e>f|g")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Num.toStdString() + " / " + c.Name.toStdString());
        const QString file = ProjectBackupFileName(reserve, c.Num, c.Name, guid);
        ASSERT_FALSE(file.isEmpty());
        EXPECT_TRUE(file.startsWith(root)) << file.toStdString();
        // The prefix alone proves little, since "root/../x" starts with the root too. A path that
        // cleaning leaves unchanged has no such steps in it.
        EXPECT_EQ(QDir::cleanPath(file), file);
        EXPECT_TRUE(file.endsWith(QLatin1Char('(') + guid + QStringLiteral(").spr")));
        // The number is one folder level, the file is directly in it.
        EXPECT_EQ(file.mid(root.size()).count(QLatin1Char('/')), 1) << file.toStdString();
    }
    // The ordinary form: the number names the folder and is repeated before the name in the file,
    // with the guid in brackets at the end.
    EXPECT_EQ(ProjectBackupFileName(reserve, QStringLiteral("12"), QStringLiteral("Школа"), guid),
              root + QStringLiteral("12/12-Школа(") + guid + QStringLiteral(").spr"));
}

TEST(ProjectBackup, ALongNameIsCutToAPathOf259Characters)
{
    const QString reserve = QStringLiteral("/tmp/rezerv");
    const QString guid = QStringLiteral("0A1B2C3D-0000-1111-2222-333344445555");
    // The part before the name, "/tmp/rezerv/123/123-", has 20 characters and the ending
    // "(guid).spr" has 42. That leaves 259 - 62 = 197 of the 240 letters: only the name is
    // shortened, while number and guid stay whole.
    const QString file = ProjectBackupFileName(reserve, QStringLiteral("123"), QString(240, QLatin1Char('n')), guid);
    EXPECT_EQ(file.size(), 259);
    EXPECT_TRUE(file.endsWith(QLatin1Char('(') + guid + QStringLiteral(").spr")));
    EXPECT_TRUE(file.startsWith(QStringLiteral("/tmp/rezerv/123/123-nnn")));
}

TEST(ProjectBackup, ThePreviousCopyBecomesTheBak)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p(1).spr"));
    const QString bak = dir.filePath(QStringLiteral("p(1).bak"));
    // The file is closed when the lambda returns, so the next step sees the full contents. Opening
    // for writing empties an existing file first.
    const auto write = [](const QString &name, const QByteArray &data) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    };
    // The marker text tells a missing file from an empty one.
    const auto read = [](const QString &name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    RotateProjectBackup(file); // nothing yet: nothing happens
    EXPECT_FALSE(QFileInfo::exists(bak));
    write(file, "first");
    // After this call "first" is in the .bak; the next rotation overwrites it with "second". Only
    // one older copy is kept.
    RotateProjectBackup(file);
    write(file, "second");
    RotateProjectBackup(file);
    EXPECT_EQ(read(bak), QByteArray("second"));
    // Until the new backup replaces it, the previous one keeps its name: a
    // new one that cannot be written leaves it there.
    EXPECT_EQ(read(file), QByteArray("second"));
    // Lists hidden files as well, so a leftover temporary file would also be noticed. Exactly the
    // backup and its .bak may remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("p(1).bak"), QStringLiteral("p(1).spr")}));
}

// --- The start screen's menus.

TEST(StartScreen, FavouritesAreNamedInTheLanguageOfTheNormativeBase)
{
    // An entry is "code : Russian name@Ukrainian name". The list also has an empty entry, one with
    // nothing after "@", and one that is too long for a menu.
    const QStringList favorites = {
        QStringLiteral("1-2 : Изыскания@Вишукування"),
        QString(),
        QStringLiteral("3 : Только русское@"),
        QStringLiteral("4 : ") + QString(60, QLatin1Char('x')) + QStringLiteral("@"),
    };
    // The second argument picks the language, 1 for Ukrainian and 0 for Russian. The empty entry
    // is left out, but Tag stays the index in the original list, so the second result has Tag 2
    // and not 1.
    const QList<TFavoriteEntry> ua = FavoriteEntries(favorites, 1);
    ASSERT_EQ(ua.size(), 3);
    // The blanks around ":" stay where the entry has them: the one after it
    // belongs to the Russian name.
    EXPECT_EQ(ua[0].Caption, QStringLiteral("1-2 :Вишукування"));
    EXPECT_EQ(ua[0].Code, QStringLiteral("1-2"));
    EXPECT_EQ(ua[0].Tag, 0);
    // Without a Ukrainian name the Russian one is used, so the menu never shows a bare code.
    EXPECT_EQ(ua[1].Caption, QStringLiteral("3 : Только русское"));
    EXPECT_EQ(ua[1].Tag, 2);
    // The full text has 4 + 60 = 64 characters. The caption keeps 50 of them and adds three dots,
    // which makes 53; the hint holds the uncut text.
    EXPECT_EQ(ua[2].Caption.size(), 53);
    EXPECT_TRUE(ua[2].Caption.endsWith(QStringLiteral("...")));
    EXPECT_EQ(ua[2].Hint, QStringLiteral("4 : ") + QString(60, QLatin1Char('x')));
    const QList<TFavoriteEntry> ru = FavoriteEntries(favorites, 0);
    EXPECT_EQ(ru[0].Caption, QStringLiteral("1-2 : Изыскания"));
    EXPECT_EQ(ru[1].Caption, QStringLiteral("3 : Только русское"));
}

TEST(StartScreen, HelpDocumentsAreFilesOfThreeKinds)
{
    QTemporaryDir dir;
    for (const char *name : {"a.pdf", "b.docx", "c.doc", "d.txt", "~e.pdf", "f.PDF"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // A folder with a matching name, to show that the extension alone is not enough.
    QDir().mkpath(dir.filePath(QStringLiteral("folder.pdf")));
    QStringList names;
    for (const QString &f : HelpDocuments(dir.path()))
        names << QFileInfo(f).fileName();
    // Left out are the .txt file, the name that starts with "~", the extension in capitals and the
    // folder. The order of the result is checked as well.
    EXPECT_EQ(names, (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.docx"), QStringLiteral("c.doc")}));
}

TEST(StartScreen, RatesTargetsAreCutAndQuoted)
{
    const QString text = QStringLiteral("Проект - ") + QString(40, QLatin1Char('c'));
    const QString plain = RatesTargetCaption(text, false);
    // The text has 9 + 40 = 49 characters and is cut to 30 before the dots are added. The quotes
    // are put around the finished short form, so the dots stand inside them; a text within the
    // limit stays whole.
    EXPECT_EQ(plain, text.left(30) + QStringLiteral("..."));
    EXPECT_EQ(RatesTargetCaption(text, true), Tr(QStringLiteral("Добавить в ")) + QLatin1Char('"') + plain + QLatin1Char('"'));
    EXPECT_EQ(RatesTargetCaption(QStringLiteral("short"), true), Tr(QStringLiteral("Добавить в ")) + QStringLiteral("\"short\""));
}

TEST(StartScreen, RecentProjectsAreGroupedByDayAndEscaped)
{
    TCollLastProj projects;
    // The current day is passed in, so the grouping does not depend on when the test runs.
    const QDate today(2024, 5, 20);
    projects.AddLastProj(QStringLiteral("G1"), QStringLiteral("1"), QStringLiteral("<b>Школа</b>"),
                         QDateTime(today, QTime(9, 0)));
    projects.AddLastProj(QStringLiteral("G2"), QStringLiteral("2"), QStringLiteral("Мост"),
                         QDateTime(today.addDays(-1), QTime(9, 0)));
    const QString body = LastProjectsBody(projects, today);
    EXPECT_TRUE(body.startsWith(QStringLiteral("<div class=\"header\">") + Tr(QStringLiteral("Недавно открытые проекты"))
                                + QStringLiteral("</div>")));
    EXPECT_LT(body.indexOf(LastProjGroupTitle(0)), body.indexOf(LastProjGroupTitle(1)));
    // Needed beside the comparison above: a missing first title would give index -1, which is less
    // than any position found. Together the two lines prove that both titles are present and in
    // order.
    EXPECT_GE(body.indexOf(LastProjGroupTitle(0)), 0);
    EXPECT_TRUE(body.contains(QStringLiteral("href=\"G1\"")));
    // A project name is text and may contain tags; it has to be shown literally and must not
    // become part of the page.
    EXPECT_TRUE(body.contains(QStringLiteral("&lt;b&gt;Школа&lt;/b&gt;")));
    EXPECT_TRUE(body.contains(QStringLiteral("<div class=\"tumb_date\">19.05.2024</div>")));
    // With no projects the result is empty, without even the header.
    EXPECT_EQ(LastProjectsBody(TCollLastProj(), today), QString());
}

// --- Actions by the active child.

TEST(IdleStates, ActionsFollowTheActiveWindow)
{
    // An action that is not in the map, or has no Enabled value, counts as on. So a false result
    // proves that the action was switched off explicitly, while a true one may only mean that
    // nothing was said about it.
    const auto on = [](const TIdleStates &s, const char *name) {
        const TUiState st = s.value(QString::fromLatin1(name));
        return st.Enabled.value_or(true);
    };
    const auto shown = [](const TIdleStates &s, const char *name) {
        return s.value(QString::fromLatin1(name)).Visible.value_or(true);
    };

    TIdleInput none;
    TIdleStates s = ComputeIdleStates(none);
    EXPECT_FALSE(on(s, "actPaste")) << "paste with no window to paste into";
    EXPECT_FALSE(on(s, "actCut"));
    EXPECT_FALSE(on(s, "actSelectAll"));
    EXPECT_FALSE(on(s, "actSmetaSave"));
    EXPECT_FALSE(on(s, "actSearchInDB"));
    EXPECT_FALSE(shown(s, "pan_toolbarNew"));
    EXPECT_FALSE(shown(s, "tab0"));
    EXPECT_EQ(TabForActiveChild(none), -1);

    // The second situation: the normative base is the only child window and is active. No project
    // window exists, which is why saving is off and the structure tab is visible but cannot be
    // chosen.
    TIdleInput base;
    base.ChildCount = 1;
    base.HasActive = true;
    base.ActiveKind = TMDIChildKind::NormBase;
    base.NormBaseWindowExists = true;
    s = ComputeIdleStates(base);
    EXPECT_FALSE(on(s, "actPaste"));
    EXPECT_TRUE(on(s, "actSearchInDB"));
    EXPECT_TRUE(shown(s, "tb_Base"));
    EXPECT_TRUE(on(s, "actFavoritesAdd"));
    EXPECT_TRUE(on(s, "actTechPart"));
    EXPECT_FALSE(on(s, "actSmetaSave"));
    EXPECT_FALSE(on(s, "tab0")) << "no project window: the structure tab cannot be chosen";
    EXPECT_TRUE(shown(s, "tab0"));
    EXPECT_TRUE(on(s, "btnLangBase"));
    EXPECT_EQ(TabForActiveChild(base), 2);

    TIdleInput project;
    project.ChildCount = 1;
    project.HasActive = true;
    project.ActiveKind = TMDIChildKind::Project;
    project.ProjectWindowExists = true;
    project.ActivePage = pgStructure;
    project.ActiveTypeSmeta = 0;
    // The flags in Frame are what the project window's own frames allow. This one stays set for
    // the rest of the test, so later differences in actSmetaDel come from the page.
    project.Frame.SmetaDel = true;
    s = ComputeIdleStates(project);
    EXPECT_FALSE(on(s, "actProjectProp")) << "the node's print properties cannot be opened";
    project.Frame.PrintOpt = true;
    s = ComputeIdleStates(project);
    EXPECT_TRUE(on(s, "actProjectProp"));
    EXPECT_FALSE(on(s, "actCut")) << "structure page";
    for (const char *lines : {"actSelectAll", "actRazdelIziskAdd"}) {
        EXPECT_FALSE(on(s, lines)) << lines << ": only a 2-П estimate's lines";
    }
    EXPECT_TRUE(on(s, "actPaste"));
    EXPECT_TRUE(on(s, "actSmetaSave"));
    EXPECT_TRUE(on(s, "actSmetaDel"));
    EXPECT_FALSE(on(s, "actPacketPrint")) << "not the DSTU method";
    EXPECT_TRUE(shown(s, "tb_ProjStru"));
    EXPECT_FALSE(shown(s, "tb_Smeta2P"));
    EXPECT_FALSE(on(s, "actSearchInDB"));
    EXPECT_FALSE(on(s, "btnLangBase"));
    EXPECT_EQ(TabForActiveChild(project), 0);

    // Continues with the same input, so the frame flags set above still apply. Only the page and
    // the estimate type change, and type 3 instead of 0 is what turns packet printing on.
    project.ActivePage = pgSmeta2P;
    project.ActiveTypeSmeta = 3;
    s = ComputeIdleStates(project);
    EXPECT_TRUE(on(s, "actCut"));
    EXPECT_FALSE(on(s, "actSmetaDel")) << "deleting documents belongs to the structure page";
    EXPECT_TRUE(on(s, "actPacketPrint"));
    EXPECT_TRUE(shown(s, "tb_Smeta2P"));
    EXPECT_TRUE(shown(s, "actRascAdd"));
    EXPECT_TRUE(on(s, "actPasteVidRabot"));
    EXPECT_TRUE(on(s, "actSelectAll"));
    EXPECT_TRUE(on(s, "actRazdelIziskAdd"));
    EXPECT_FALSE(on(s, "actTechPart"));
    EXPECT_EQ(TabForActiveChild(project), 1);

    // Type 3 stays in place; only the page differs. The estimate's own commands disappear again
    // and those of the inspection page take over.
    project.ActivePage = pgObserve;
    s = ComputeIdleStates(project);
    EXPECT_TRUE(shown(s, "actObsRascUpdateFromDB"));
    EXPECT_TRUE(on(s, "actTechPart"));
    EXPECT_TRUE(on(s, "actRascFindInDB"));
    EXPECT_FALSE(shown(s, "actRascAdd"));
    EXPECT_FALSE(on(s, "actSelectAll"));
}

// The commands mirrored from the project window's frames that are off say
// why, as the frame's command does; on, or with no project window, they
// keep their own tip.
TEST(IdleStates, MirroredCommandsThatAreOffSayWhy)
{
    TIdleInput project;
    project.ChildCount = 1;
    project.HasActive = true;
    project.ActiveKind = TMDIChildKind::Project;
    project.ProjectWindowExists = true;
    project.ActivePage = pgStructure;
    // Maps a command's name to the reason it is off. The reasons stay in the input for the second
    // call below, where they must not show up.
    project.Frame.OffWhy = {{QStringLiteral("actDocKoefSel"), QStringLiteral("нет коэффициентов")},
                            {QStringLiteral("actVidRabot"), QStringLiteral("нет видов работ")}};
    // Neither of the frame flags that enable these two commands is set, so both are off and must
    // carry the reason as their tip.
    TIdleStates s = ComputeIdleStates(project);
    EXPECT_FALSE(s[QStringLiteral("actDocKoefSel")].Enabled.value_or(true));
    EXPECT_EQ(s[QStringLiteral("actDocKoefSel")].ToolTip, QStringLiteral("нет коэффициентов"));
    EXPECT_FALSE(s[QStringLiteral("actVidRabot")].Enabled.value_or(true));
    EXPECT_EQ(s[QStringLiteral("actVidRabot")].ToolTip, QStringLiteral("нет видов работ"));

    // The inspection page's own coefficients turn the command on.
    project.ActivePage = pgObserve;
    project.Frame.ObserveKoeff = true;
    project.Frame.VidRabot = true;
    s = ComputeIdleStates(project);
    // The fallback here is false, so a missing value fails the check: the command must be switched
    // on explicitly.
    EXPECT_TRUE(s[QStringLiteral("actDocKoefSel")].Enabled.value_or(false));
    // ToolTip is optional, and an unset one is not equal to an empty string. The tip therefore has
    // to be set to empty, which clears a reason shown earlier.
    EXPECT_EQ(s[QStringLiteral("actDocKoefSel")].ToolTip, QString());
    EXPECT_TRUE(s[QStringLiteral("actVidRabot")].Enabled.value_or(false));
    EXPECT_EQ(s[QStringLiteral("actVidRabot")].ToolTip, QString());

    // With no window at all the commands are off as well, but there is no frame to give a reason,
    // so the tip stays empty.
    s = ComputeIdleStates(TIdleInput());
    EXPECT_FALSE(s[QStringLiteral("actDocKoefSel")].Enabled.value_or(true));
    EXPECT_EQ(s[QStringLiteral("actDocKoefSel")].ToolTip, QString());
    EXPECT_EQ(s[QStringLiteral("actVidRabot")].ToolTip, QString());
}

// Adding the focused row of the normative base to the favourites is off
// when it is among them already; a favourite is off while the normative
// base window stands on it (opening it would change nothing); each says
// why, and an entry that is on shows its whole text.
TEST(IdleStates, FavouritesAreOffWhereTheyWouldChangeNothing)
{
    // The table's code "ПБ1-1" is the beginning of the rate's code "ПБ1-1-2". With the rate
    // focused, the table's entry must stay on, so codes have to be compared whole.
    const QString table = QStringLiteral("ПБ1-1 : Обследование@Обстеження");
    const QString rate = QStringLiteral("ПБ1-1-2 : Осмотр@Огляд");
    const QString kept = Tr(QStringLiteral("Эта позиция уже есть в избранном"));
    const QString here = Tr(QStringLiteral("Нормативная база уже стоит на этой позиции"));
    const struct {
        TMDIChildKind active;
        const QString *focused; // the favourites line of the focused row
        bool tableIsFavourite;
        bool add;               // "Добавить в избранное" on
        // One character for each menu entry: "01" means that the table's entry is off and the
        // rate's is on.
        const char *entries;    // the table's and the rate's entries on (1) or off (0)
    } cases[] = {
        {TMDIChildKind::NormBase, &table, false, true, "01"},
        {TMDIChildKind::NormBase, &table, true, false, "01"},
        {TMDIChildKind::NormBase, &rate, false, false, "10"},
        {TMDIChildKind::NormBase, nullptr, true, true, "11"}, // a row that cannot be added says so itself
        {TMDIChildKind::Project, nullptr, true, false, "11"},  // opening brings the normative base to the front
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.active) << ' ' << (c.focused ? c.focused->toStdString() : "-")
                                        << ' ' << c.tableIsFavourite);
        TIdleInput in;
        in.ChildCount = 1;
        in.HasActive = true;
        in.ActiveKind = c.active;
        in.NormBaseWindowExists = true;
        if (c.focused)
            in.NormBaseFavorite = *c.focused;
        if (c.tableIsFavourite)
            in.Favorites << table;
        // The rate is a favourite in every case, so adding it is always off when it has the focus.
        // The table is one only where the case says so.
        in.Favorites << rate;
        // Both menu entries are present in every case, even when the table is not in Favorites. An
        // entry's state thus follows from its code and the focused row, not from the list of
        // favourites.
        in.FavoriteMenu.insert(QStringLiteral("mmFavorite0"), {QStringLiteral("ПБ1-1"), QStringLiteral("ПБ1-1 :Обстеження")});
        in.FavoriteMenu.insert(QStringLiteral("mmFavorite1"), {QStringLiteral("ПБ1-1-2"), QStringLiteral("ПБ1-1-2 :Огляд")});
        const TIdleStates s = ComputeIdleStates(in);
        const TUiState add = s.value(QStringLiteral("actFavoritesAdd"));
        EXPECT_EQ(add.Enabled.value_or(true), c.add);
        // With a project window active the add command is off for another reason, so its tip is
        // not compared here.
        if (c.active == TMDIChildKind::NormBase) {
            EXPECT_EQ(add.ToolTip.value_or(QString()), c.add ? QString() : kept);
        }
        for (int i = 0; i < 2; ++i) {
            const QString name = QStringLiteral("mmFavorite%1").arg(i);
            const TUiState entry = s.value(name);
            const bool on = c.entries[i] == '1';
            EXPECT_EQ(entry.Enabled.value_or(true), on) << name.toStdString();
            // An entry that is on shows its hint; one that is off shows why. The tip is therefore
            // expected to change with the focused row.
            EXPECT_EQ(entry.ToolTip.value_or(QString()), on ? in.FavoriteMenu[name].Hint : here) << name.toStdString();
        }
    }
}

} // namespace
