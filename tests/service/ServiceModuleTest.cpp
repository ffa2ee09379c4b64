// The service module in-process: its files, ports and both command tables,
// with requests handed to its dispatcher as the request server does.
#include "ServiceTestSupport.h"
#include "UBorvinaService.h"
#include "IniFile.h"
#include "Registry.h"
#include "UServerInfoBlock.h"
#include "UtilSaveStream.h"
#include "TestSupport.h"
#include "Util.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// What the service asked of its maintenance.
struct TMaintenanceCalls {
    // One entry per call, in order of arrival, so a test compares the whole list at once and
    // catches a missing, extra or reordered call.
    QStringList Calls;
    // Context of the latest call that carried one. A stop has none and leaves this as it was.
    TServiceContext Last;
};

// The service owns its maintenance object through a unique_ptr, so this class keeps nothing itself
// and writes to a TMaintenanceCalls held by reference. That record must outlive the service, and
// can still be read once the service has gone.
class TRecordingMaintenance : public IServiceMaintenance {
public:
    explicit TRecordingMaintenance(TMaintenanceCalls &calls) : FCalls(calls) {}
    void WorkStarted(const TServiceContext &c) override { Record(QStringLiteral("started"), c); }
    void RebuildSchedule(const TServiceContext &c) override { Record(QStringLiteral("rebuild"), c); }
    void RunMaintenance(const TServiceContext &c, const QString &kinds) override
    {
        // The kinds go in unchanged: "1,2" is recorded as "run 1,2". A run with empty kinds would
        // read "run " and so could not be mistaken for "rebuild".
        Record(QStringLiteral("run ") + kinds, c);
    }
    void StopSchedule() override { FCalls.Calls << QStringLiteral("stop"); }
    void RecoverInterrupted(const TServiceContext &c) override { Record(QStringLiteral("recover"), c); }

private:
    void Record(const QString &what, const TServiceContext &c)
    {
        FCalls.Calls << what;
        FCalls.Last = c;
    }
    TMaintenanceCalls &FCalls;
};

// The one peer for which the fixture's IsLocalPeer answers false. It lies in a range reserved for
// documentation, so it stands for no real host.
const QString Foreign = QStringLiteral("198.51.100.77");
// Where the workstations of these tests log on from.
const QString WorkstationPeer = QStringLiteral("10.9.9.9");

// Google Test builds a new fixture for each test, so folder, port and call record start fresh. A
// service held in a test body is destroyed before these members, which keeps the captured this and
// the Maintenance reference valid for as long as the service lives.
class ServiceModuleTest : public ::testing::Test {
protected:
    // Builds the service without starting it. Tests can then write the parameter file or occupy
    // the port first, or look at the state between StartService and StartWork.
    std::unique_ptr<TBorvinaServerServiceUA> Make()
    {
        TServiceOptions o;
        o.Folder = Dir.path();
        o.BasePort = BasePort;
        // A name the resolver answers from the hosts file, without a name server.
        o.ComputerName = QStringLiteral("localhost");
        // The fixture makes no "etc" folder. The registry values read back after a start show that
        // the file can be written even so.
        o.RegistryFile = Dir.filePath(QStringLiteral("etc/registry.ini"));
        o.StateKey = QStringLiteral("test state key");
        o.ProbeTimeoutMs = 1000;
        // The dispatcher's peer address decides; anything but the foreign
        // test address counts as this computer.
        o.IsLocalPeer = [](const QString &peer) { return peer != Foreign; };
        // The user at the other end of a local connection.
        o.PeerUid = [this](const QString &) {
            // The count lets a test prove that no lookup took place, which the reply's status
            // alone would not show. PeerUid is read at the time of the call, so changing it after
            // Make still takes effect.
            ++PeerUidAsked;
            return PeerUid;
        };
        return std::make_unique<TBorvinaServerServiceUA>(o, std::make_unique<TRecordingMaintenance>(Maintenance));
    }
    // A started service, serving.
    std::unique_ptr<TBorvinaServerServiceUA> Serving()
    {
        // StartService must come before StartWork: the first creates the files and binds the
        // ports, the second lets commands through. A test that wants its own parameter file has to
        // write it before calling this.
        auto svc = Make();
        svc->StartService();
        svc->StartWork();
        return svc;
    }
    QString Param() const { return Dir.filePath(ServiceParamFileName); }
    // Opens the file anew for each value, so a test compares what is on disk at that moment.
    QString Ini(const char *section, const char *key) const
    {
        return TIniFile(Param()).ReadString(QString::fromLatin1(section), QString::fromLatin1(key));
    }
    // Replaces the whole file, since WriteOnly truncates. The QFile closes and flushes when the
    // function returns, so a service started next reads the full text. A failed ASSERT leaves this
    // function, not the calling test.
    void WriteIni(const QByteArray &text)
    {
        QFile f(Param());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Asks through the dispatcher, as a client would, and is used both serving and paused. The
    // checks are EXPECT because an ASSERT needs a function that returns void.
    static TServerInfoBlock Status(TBorvinaServerServiceUA &svc)
    {
        const QString id = GetNewId();
        TServiceReply r = Call(svc, CallSig, cmdStatus, id);
        EXPECT_EQ(r.Status, cmdStatus);
        TServerInfoBlock b;
        EXPECT_TRUE(b.ReadFrom(r.Body));
        return b;
    }
    // Dispatch puts the reply into the stream that held the request, so the same stream is opened
    // afterwards. The first address passed differs from both the peer and the addresses in the
    // test records, so the IP in an accepted record shows which of them the service used.
    static TServiceReply Logon(TBorvinaServerServiceUA &svc, const TLogonRecord &record, const QString &id)
    {
        TMemoryStream s = SealedRequest(CallSig, cmdLogon, id, {}, record.Bytes());
        svc.Dispatch(s, QStringLiteral("10.1.2.3"), WorkstationPeer);
        return OpenServiceReply(s, id);
    }

    // Removed with all its contents when the fixture goes.
    QTemporaryDir Dir;
    // Chosen when the fixture is built, so a test knows the expected port beforehand. The number
    // is not held open: TakenPortGivesTheNextFreeOne binds it itself.
    uint16_t BasePort = FreePort();
    TMaintenanceCalls Maintenance;
    // The test process's own effective user, with which the control commands sent from this
    // computer are accepted.
    int64_t PeerUid = ::geteuid();
    int PeerUidAsked = 0;
};

// Starts in an empty folder and checks three stages: what StartService creates, what StartWork
// adds, and what a stop leaves behind.
TEST_F(ServiceModuleTest, FirstStartCreatesAndPublishes)
{
    auto svc = Make();
    svc->StartService();
    EXPECT_EQ(Ini("FIREBIRD", "USERNAME"), QStringLiteral("SYSDBA"));
    EXPECT_EQ(Ini("FIREBIRD", "PASSWORD"), QStringLiteral("quillbank"));
    EXPECT_EQ(Ini("FIREBIRD", "PORT"), QStringLiteral("3050"));
    EXPECT_EQ(Ini("PROTOCOL", "NT_SERVER"), QStringLiteral("1"));
    // The same port has to appear in the PORTS section, in FACTPORT, in the registry and in
    // PublishedPort.
    EXPECT_EQ(Ini("PORTS", "1"), QString::number(BasePort));
    EXPECT_EQ(Ini("PROTOCOL", "FACTPORT"), QString::number(BasePort));
    EXPECT_EQ(Ini("PROTOCOL", "FACTIP"), QStringLiteral("127.0.0.1"));
    // The file holds the database password, so neither the group nor others may read it. The mask
    // keeps those two bits and both must be clear.
    EXPECT_EQ(QFile::permissions(Param()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    const TRegistryStore reg(Dir.filePath(QStringLiteral("etc/registry.ini")));
    EXPECT_EQ(reg.ReadString(ServiceRegistryKey, QStringLiteral("ServerIP")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(reg.ReadInteger(ServiceRegistryKey, QStringLiteral("ServerPort")), BasePort);
    EXPECT_EQ(svc->PublishedPort(), BasePort);

    // Created just now: no configuration record until work starts, so even
    // the probe gets status 3 in paused mode.
    const QString id = GetNewId();
    EXPECT_EQ(Call(*svc, CallSig, cmdPing, id).Status, stFailed);
    EXPECT_EQ(Call(*svc, CallSig, cmdStatus, id).Status, stFailed);
    svc->StartWork();
    EXPECT_TRUE(svc->Serving());
    EXPECT_EQ(svc->WorkMode(), wmServing);
    EXPECT_EQ(Call(*svc, CallSig, cmdPing, id).Status, cmdPing);
    // The order counts: recovery is asked for before the start of work is announced.
    ASSERT_EQ(Maintenance.Calls, (QStringList{QStringLiteral("recover"), QStringLiteral("started")}));
    // "started" was the latest call, so these checks look at the context handed to WorkStarted.
    EXPECT_EQ(Maintenance.Last.Config.Code, ServiceConfigCode);
    EXPECT_EQ(Maintenance.Last.Config.WorkMode, 3);
    EXPECT_EQ(Maintenance.Last.DbUser, QStringLiteral("SYSDBA"));
    EXPECT_EQ(Maintenance.Last.ParamFile, Param());
    // No database file exists here, so the path falls back to the name without the 2.
    EXPECT_EQ(Maintenance.Last.UsersDatabasePath, QDir(Dir.path()).filePath(QStringLiteral("ServerInfo.gdb")));

    svc->HandleServiceControl(ControlDumpInfo);
    QFile info(Dir.filePath(ServiceInfoFileName));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    // Just the first four bytes are compared; the rest of the dump is left unchecked.
    EXPECT_EQ(info.read(4), Hex("66 D7 C5 FE"));
    svc->StopWork();
    EXPECT_EQ(Maintenance.Calls.last(), QStringLiteral("stop"));
    EXPECT_EQ(svc->WorkMode(), wmPaused);
}

TEST_F(ServiceModuleTest, PortsFromTheParameterFile)
{
    const uint16_t p1 = FreePort();
    const uint16_t p2 = FreePort();
    // Both %1 markers take p1, so key 11 repeats key 7. Key 8 is no number and key 9 is zero. Of
    // the five entries p1 and p2 remain, after the base port, which is put first.
    WriteIni(QStringLiteral("[PORTS]\n7=%1\n8=abc\n9=0\n10=%2\n11=%1\n").arg(p1).arg(p2).toUtf8());
    auto svc = Make();
    svc->StartService();
    EXPECT_EQ(svc->ListeningPorts(), (QList<int>{BasePort, p1, p2}));
    // The section is rewritten with keys counted from 1. Comparing all its values also catches an
    // old key, such as 7 or 11, that was left behind.
    EXPECT_EQ(TIniFile(Param()).ReadSectionValues(QStringLiteral("PORTS")),
              (QList<std::pair<QString, QString>>{{QStringLiteral("1"), QString::number(BasePort)},
                                                  {QStringLiteral("2"), QString::number(p1)},
                                                  {QStringLiteral("3"), QString::number(p2)}}));
    // The published port stays the base port even when the file names others.
    EXPECT_EQ(Ini("PROTOCOL", "FACTPORT"), QString::number(BasePort));
}

TEST_F(ServiceModuleTest, TakenPortGivesTheNextFreeOne)
{
    // Must be listening before StartService and stay alive to the end of the test, because closing
    // it would free the port.
    TSocket other = ListenTcp(BasePort, 1);
    auto svc = Make();
    svc->StartService();
    ASSERT_EQ(svc->ListeningPorts().size(), 1);
    const int port = svc->ListeningPorts()[0];
    // Not compared with BasePort + 1, since another process may hold that port as well.
    EXPECT_GT(port, BasePort);
    EXPECT_EQ(svc->PublishedPort(), port);
    // The places clients read must name the port really bound, not the one configured.
    EXPECT_EQ(Ini("PROTOCOL", "FACTPORT"), QString::number(port));
    EXPECT_EQ(TRegistryStore(Dir.filePath(QStringLiteral("etc/registry.ini")))
                  .ReadInteger(ServiceRegistryKey, QStringLiteral("ServerPort")),
              port);
}

TEST_F(ServiceModuleTest, ServingCommandTable)
{
    auto svc = Serving();
    const QString id = GetNewId();
    // 144 under the lock signature answers under 0x45BB.
    TServiceReply ping = Call(*svc, LockSig, cmdPing, id);
    EXPECT_EQ(ping.Signature, CallSig);
    EXPECT_EQ(ping.Status, cmdPing);
    EXPECT_EQ(ping.Id, id);
    // 109 under the lock signature keeps it.
    TServiceReply status = Call(*svc, LockSig, cmdStatus, id);
    EXPECT_EQ(status.Signature, LockSig);
    EXPECT_EQ(status.Status, cmdStatus);

    // Unknown commands, and the commands that used to come back unsealed,
    // are status 3 with the id, sealed.
    for (const auto &[sig, cmd] : {std::pair<uint16_t, uint8_t>{CallSig, 77}, {CallSig, 4}, {CallSig, 5},
                                   {CallSig, 11}, {LockSig, 7}}) {
        TServiceReply r = Call(*svc, sig, cmd, id);
        // The refusal keeps the request's own signature, also for the lock signature. The cast
        // prints the command as a number; a uint8_t would be printed as a character.
        EXPECT_EQ(r.Signature, sig) << int(cmd);
        EXPECT_EQ(r.Status, stFailed) << int(cmd);
        EXPECT_EQ(r.Id, id) << int(cmd);
    }

    // 36 and 149 carry no id: the reply's id is "56SB".
    TServiceReply reg = Call(*svc, CallSig, cmdRegistered, QString(), {QStringLiteral("NOBODY")});
    // An unlisted name is a valid question with a negative answer, hence stRefused and not the
    // stFailed of an unknown command.
    EXPECT_EQ(reg.Status, stRefused);
    EXPECT_EQ(reg.Id, NoRequestId);
    TServiceReply ini = Call(*svc, CallSig, cmdWriteIni, QString(),
                             {QStringLiteral("ARCHIV"), QStringLiteral("CopyArchiv"), QStringLiteral("5")});
    EXPECT_EQ(ini.Status, cmdWriteIni);
    EXPECT_EQ(ini.Id, NoRequestId);
    // Read straight after the reply, so the value has to be in the file by the time the command is
    // answered.
    EXPECT_EQ(Ini("ARCHIV", "CopyArchiv"), QStringLiteral("5"));
    // Any part missing: nothing is written.
    Call(*svc, CallSig, cmdWriteIni, QString(), {QStringLiteral("ARCHIV"), QStringLiteral("PathArchiv")});
    EXPECT_FALSE(TIniFile(Param()).ValueExists(QStringLiteral("ARCHIV"), QStringLiteral("PathArchiv")));

    // A user report for an unknown name changes nothing and is answered.
    EXPECT_EQ(Call(*svc, CallSig, cmdSetUser, id, {QStringLiteral("nobody"), QStringLiteral("x")}).Status, cmdSetUser);
}

TEST_F(ServiceModuleTest, MalformedRequestsGetSealedStatus3OrNothing)
{
    auto svc = Serving();
    // Empty in, empty out.
    TMemoryStream empty;
    svc->Dispatch(empty, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(empty.Size(), 0);

    // Not a multiple of the block size, or too short for a header: status 3
    // under "56SB", never the deciphered bytes.
    for (const QByteArray &bad : {QByteArray("abc"), QByteArray(8, '\0')}) {
        TMemoryStream s(bad);
        svc->Dispatch(s, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"));
        const TServiceReply r = OpenServiceReply(s, NoRequestId);
        EXPECT_EQ(r.Status, stFailed);
    }
    TMemoryStream headOnly;
    // Properly sealed, but it ends after signature and command. With no id to read, the reply can
    // be opened only under NoRequestId.
    headOnly.WriteValue<uint16_t>(CallSig);
    headOnly.WriteByte(cmdStatus);
    SealRequest(headOnly);
    svc->Dispatch(headOnly, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(OpenServiceReply(headOnly, NoRequestId).Status, stFailed);

    // A logon record cut short fails with its id.
    const QString id = GetNewId();
    // The id in front of the short record is whole, so the failure can still be reported under it.
    TMemoryStream cut = SealedRequest(CallSig, cmdLogon, id, {}, QByteArray(500, '\0'));
    svc->Dispatch(cut, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(OpenServiceReply(cut, id).Status, stFailed);

    // Missing trailing fields inside the padding read as empty.
    TServiceReply r = Call(*svc, CallSig, cmdLogoff, id);
    // The absent name reads as empty and matches no workstation, so the logoff is refused, not
    // failed.
    EXPECT_EQ(r.Status, stRefused);
}

// Only the protocol's two signatures make a request. A frame under any
// other, whatever command follows, is refused as a malformed one (sealed
// status 3 under "56SB") before its command is looked at: its id is not
// read, no user is looked up for a control command, and nothing changes,
// serving or paused.
TEST_F(ServiceModuleTest, FramesWithAWrongSignatureAreRefusedBeforeDispatch)
{
    auto svc = Serving();
    // Comparing the whole text covers both commands below that would change this file, cmdWriteIni
    // and cmdForgetPort.
    const QByteArray paramBefore = TIniFile(Param()).ToText();
    const QByteArray logon =
        LogonRequestRecord(QStringLiteral("pc[10.0.0.5:41001]"), ClientStamp, QStringLiteral("10.0.0.5"), 41001)
            .Bytes();
    // Some are near misses of 0x45BB: 0x45BA and 0x45BC are one off, 0xBB45 has its bytes swapped
    // and 0xC5BB has its top bit set. A comparison of one byte, or one that ignored the top bit,
    // would let some of them through.
    const uint16_t wrong[] = {0x0000, 0x0001, 0x45BA, 0x45BC, 0xBB45, 0x55AA, 0xAA54, 0xC5BB, 0x8000, 0xFFFF};
    const struct {
        // Each command gets the arguments it would normally carry, so a refusal cannot be put down
        // to missing fields.
        uint8_t Cmd;
        QStringList Strings;
        QByteArray Tail;
    } requests[] = {
        {cmdPause, {}, {}},
        {cmdResume, {}, {}},
        {cmdPing, {}, {}},
        {cmdStatus, {}, {}},
        {cmdForgetPort, {QString::number(BasePort)}, {}},
        {cmdMaintenance, {QStringLiteral("1")}, {}},
        {cmdWriteIni, {QStringLiteral("ARCHIV"), QStringLiteral("CopyArchiv"), QStringLiteral("9")}, {}},
        {cmdLogon, {}, logon},
        {cmdUnlock, {QStringLiteral("pc"), UpgradeLockId}, {}},
    };
    // Serving comes first because the pause is made on the same service and the last lines of the
    // test need it still paused.
    for (const bool serving : {true, false}) {
        if (!serving) {
            ASSERT_EQ(Call(*svc, CallSig, cmdPause, GetNewId()).Status, stPaused);
        }
        // Reset after the genuine pause above, which is a control command and may have raised the
        // count itself.
        PeerUidAsked = 0;
        const QStringList maintenanceBefore = Maintenance.Calls;
        for (const uint16_t sig : wrong) {
            for (const auto &q : requests) {
                SCOPED_TRACE(testing::Message() << (serving ? "serving" : "paused") << " sig " << sig << " cmd "
                                                << int(q.Cmd));
                // A fresh id is sent, but the reply is opened under NoRequestId, the last
                // argument.
                const TServiceReply r =
                    Call(*svc, sig, q.Cmd, GetNewId(), q.Strings, QStringLiteral("127.0.0.1"), q.Tail, NoRequestId);
                EXPECT_EQ(r.Status, stFailed);
                EXPECT_EQ(r.Id, NoRequestId);
                // Checked after each frame, not at the end: cmdResume follows cmdPause in the
                // table and would hide a pause that had taken effect.
                EXPECT_EQ(svc->Serving(), serving);
            }
        }
        EXPECT_EQ(PeerUidAsked, 0);
        EXPECT_EQ(TIniFile(Param()).ToText(), paramBefore);
        EXPECT_EQ(svc->ListeningPorts(), QList<int>{BasePort});
        // A forgotten port stays bound, so ListeningPorts alone would not show that cmdForgetPort
        // had worked; the status block would.
        EXPECT_EQ(Status(*svc).Ports.size(), 1);
        EXPECT_EQ(Maintenance.Calls, maintenanceBefore);
        svc->WithWorkstations([](TWorkstations &w) { EXPECT_EQ(w.List().Count(), 0); });
    }
    // The same commands under the protocol's signature still reach it.
    EXPECT_EQ(Call(*svc, CallSig, cmdResume, GetNewId()).Status, cmdResume);
    EXPECT_TRUE(svc->Serving());
    // The count was zeroed in the paused round, so this one lookup belongs to the resume just
    // sent.
    EXPECT_EQ(PeerUidAsked, 1);
}

TEST_F(ServiceModuleTest, Logon)
{
    // An empty file will do, because the path is chosen by which file exists. It is made before
    // the service starts.
    QFile users(Dir.filePath(QStringLiteral("ServerInfo2.gdb")));
    ASSERT_TRUE(users.open(QIODevice::WriteOnly));
    users.close();
    // Padded values and a port that is no number: the accepted record must carry the names trimmed
    // and the port as 3050.
    WriteIni("[FIREBIRD]\nUSERNAME= dbuser \nPASSWORD= dbpass \nPORT=abc\n");
    auto svc = Serving();
    const QString id = GetNewId();

    for (const QString &stamp : {ClientStamp, ClientStampPrevious}) {
        const TLogonRecord req = LogonRequestRecord(QStringLiteral("pc-1[10.0.0.5:41001]"), stamp,
                                                    QStringLiteral("10.0.0.5"), 41001);
        TServiceReply r = Logon(*svc, req, id);
        EXPECT_EQ(r.Signature, CallSig);
        ASSERT_EQ(r.Status, stLogonAccepted);
        EXPECT_EQ(r.Id, id);
        const TLogonRecord rec = TLogonRecord::ReadFrom(r.Body);
        EXPECT_EQ(rec.Name(), QStringLiteral("localhost"));
        EXPECT_EQ(rec.Stamp(), ServiceStamp);
        EXPECT_EQ(rec.DatabasePath(), QDir(Dir.path()).filePath(QStringLiteral("ServerInfo2.gdb")));
        EXPECT_EQ(rec.UserName(), QStringLiteral("dbuser"));
        EXPECT_EQ(rec.Password(), QStringLiteral("dbpass"));
        EXPECT_EQ(rec.FirebirdPort(), 3050);
        EXPECT_EQ(rec.IP(), QStringLiteral("10.1.2.3"));
        EXPECT_EQ(rec.ListenerPort(), 41001);
    }
    svc->WithWorkstations([](TWorkstations &w) {
        // Both logons above came from the same workstation, so the second adds no entry. The list
        // keeps the IP from the record, while the reply carried the address given to Dispatch.
        ASSERT_EQ(w.List().Count(), 1);
        EXPECT_EQ(w.List().Info(0).IP, QStringLiteral("10.0.0.5"));
    });

    // An unknown stamp: 10, the record as received but for the service's
    // stamp and the zeroed field at 138; nothing registered.
    TLogonRecord req = LogonRequestRecord(QStringLiteral("pc-2[10.0.0.6:41001]"), ClientStamp + QChar(' '),
                                          QStringLiteral("10.0.0.6"), 41001);
    // The stamp above differs from an accepted one by a single trailing space, so stamps are
    // compared without trimming. The two reserved fields get distinct marks: the one at 138 must
    // come back zero, the one at 144 untouched.
    req.SetInt32(TLogonRecord::oReserved138, 0x11223344);
    req.SetInt32(TLogonRecord::oReserved144, 0x55667788);
    TServiceReply r = Logon(*svc, req, id);
    EXPECT_EQ(r.Status, stLogonRefused);
    QByteArray expected = req.Bytes();
    // A fresh record lays out the service's stamp with no remains of the client's. The stamp field
    // is 65 bytes from 73, so it ends just before the reserved field at 138.
    TLogonRecord stamped;
    stamped.SetText(TLogonRecord::fStamp, ServiceStamp);
    expected.replace(73, 65, stamped.Bytes().mid(73, 65));
    expected.replace(138, 4, QByteArray(4, '\0'));
    // The body may carry padding after the record, so it is cut to the record's size. Hex strings
    // make a mismatch readable.
    EXPECT_EQ(r.Body.ReadAll().left(TLogonRecord::Size).toHex().toStdString(), expected.toHex().toStdString());
    svc->WithWorkstations([](TWorkstations &w) { EXPECT_EQ(w.List().Count(), 1); });
}

TEST_F(ServiceModuleTest, PauseAndResume)
{
    auto svc = Serving();
    const QString id = GetNewId();
    // The pause that changes the state answers stPaused. Repeated while paused, the same command
    // answers with its own number.
    EXPECT_EQ(Call(*svc, CallSig, cmdPause, id).Status, stPaused);
    EXPECT_FALSE(svc->Serving());
    EXPECT_EQ(Status(*svc).WorkMode, wmPaused);
    EXPECT_FALSE(Status(*svc).Note.isEmpty());

    // Paused: 144, 109, 110 and 111 under either signature; a logon gets 52
    // and a message; 149 carries the id; everything else is 3.
    EXPECT_EQ(Call(*svc, LockSig, cmdPing, id).Signature, CallSig);
    EXPECT_EQ(Call(*svc, CallSig, cmdPause, id).Status, cmdPause);
    TMemoryStream logon = SealedRequest(CallSig, cmdLogon, id, {},
                                        LogonRequestRecord(QStringLiteral("pc"), ClientStamp,
                                                           QStringLiteral("10.0.0.5"), 41001)
                                            .Bytes());
    svc->Dispatch(logon, QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.1"));
    TServiceReply paused = OpenServiceReply(logon, id);
    EXPECT_EQ(paused.Status, stPaused);
    EXPECT_FALSE(StrFromStream(paused.Body).isEmpty());
    TServiceReply ini = Call(*svc, CallSig, cmdWriteIni, id,
                             {QStringLiteral("ARCHIV"), QStringLiteral("CopyArchiv"), QStringLiteral("4")});
    EXPECT_EQ(ini.Status, cmdWriteIni);
    EXPECT_EQ(ini.Id, id);
    EXPECT_EQ(Ini("ARCHIV", "CopyArchiv"), QStringLiteral("4"));
    for (uint8_t cmd : {cmdLogoff, cmdSetUser, cmdMaintenance, cmdForgetPort}) {
        EXPECT_EQ(Call(*svc, CallSig, cmd, id, {QStringLiteral("x")}).Status, stFailed) << int(cmd);
    }
    EXPECT_EQ(Call(*svc, LockSig, cmdLock, id, {QStringLiteral("x")}).Status, stFailed);
    // The cmdMaintenance refused above left no trace, and pausing did not stop the schedule
    // either: no "stop" was recorded.
    EXPECT_EQ(Maintenance.Calls, (QStringList{QStringLiteral("recover"), QStringLiteral("started")}));

    EXPECT_EQ(Call(*svc, LockSig, cmdResume, id).Status, cmdResume);
    EXPECT_TRUE(svc->Serving());
    EXPECT_EQ(Status(*svc).Note, QString());
}

TEST_F(ServiceModuleTest, ControlCommandsOnlyFromThisComputer)
{
    auto svc = Serving();
    const QString id = GetNewId();
    const QByteArray iniBefore = TIniFile(Param()).ToText();
    // A port really in use, so that cmdForgetPort would have an effect if it were let through.
    const int port = svc->ListeningPorts()[0];
    for (uint8_t cmd : {cmdPause, cmdResume, cmdForgetPort, cmdMaintenance}) {
        TServiceReply r = Call(*svc, CallSig, cmd, id, {QString::number(port)}, Foreign);
        EXPECT_EQ(r.Status, stFailed) << int(cmd);
        // These frames are well formed, so the refusal carries their id, unlike one for a wrong
        // signature.
        EXPECT_EQ(r.Id, id) << int(cmd);
    }
    // Without kinds the command asks for a rebuild instead of a run, so this form is tried as
    // well.
    EXPECT_EQ(Call(*svc, CallSig, cmdMaintenance, id, {}, Foreign).Status, stFailed);
    EXPECT_EQ(Call(*svc, CallSig, cmdWriteIni, QString(),
                   {QStringLiteral("FIREBIRD"), QStringLiteral("PASSWORD"), QStringLiteral("x")}, Foreign)
                  .Status,
              stFailed);
    EXPECT_TRUE(svc->Serving());
    EXPECT_EQ(TIniFile(Param()).ToText(), iniBefore);
    EXPECT_EQ(Status(*svc).Ports.size(), 1);
    EXPECT_EQ(Maintenance.Calls, (QStringList{QStringLiteral("recover"), QStringLiteral("started")}));
    // Status, ping and the workstations' own commands stay open to all.
    EXPECT_EQ(Call(*svc, CallSig, cmdStatus, id, {}, Foreign).Status, cmdStatus);
    // Refused because "x" is not logged on: the command was reached, where a barred peer would get
    // stFailed.
    EXPECT_EQ(Call(*svc, CallSig, cmdLogoff, id, {QStringLiteral("x")}, Foreign).Status, stRefused);

    // Paused, resuming from elsewhere is refused too.
    ASSERT_EQ(Call(*svc, CallSig, cmdPause, id).Status, stPaused);
    // Paused requests go by a command table of their own, so the peer check has to hold there too.
    EXPECT_EQ(Call(*svc, CallSig, cmdResume, id, {}, Foreign).Status, stFailed);
    EXPECT_EQ(Call(*svc, CallSig, cmdPause, id, {}, Foreign).Status, stFailed);
    EXPECT_EQ(Call(*svc, CallSig, cmdWriteIni, id,
                   {QStringLiteral("FIREBIRD"), QStringLiteral("PASSWORD"), QStringLiteral("x")}, Foreign)
                  .Status,
              stFailed);
    EXPECT_EQ(TIniFile(Param()).ToText(), iniBefore);
    EXPECT_FALSE(svc->Serving());
    // The same request from this computer succeeds, so the peer was the reason for the refusals.
    EXPECT_EQ(Call(*svc, CallSig, cmdResume, id).Status, cmdResume);
    EXPECT_TRUE(svc->Serving());
}

TEST_F(ServiceModuleTest, ForgetPortAndMaintenance)
{
    const uint16_t second = FreePort();
    // The file gives key 1 to the second port, but the base port comes first, so the service
    // listens on both.
    WriteIni(QStringLiteral("[PORTS]\n1=%1\n").arg(second).toUtf8());
    auto svc = Serving();
    const QString id = GetNewId();
    ASSERT_EQ(Status(*svc).Ports.size(), 2);
    EXPECT_EQ(Call(*svc, CallSig, cmdForgetPort, id, {QString::number(second), QStringLiteral("ignored")}).Status,
              cmdForgetPort);
    const TServerInfoBlock b = Status(*svc);
    ASSERT_EQ(b.Ports.size(), 1);
    EXPECT_EQ(b.Ports[0].Port, BasePort);
    EXPECT_TRUE(b.Ports[0].Addresses.endsWith(QStringLiteral("127.0.0.1;")));
    EXPECT_EQ(TIniFile(Param()).ReadSection(QStringLiteral("PORTS")), QStringList{QStringLiteral("1")});
    // The port stays bound until the service restarts.
    EXPECT_EQ(svc->ListeningPorts().size(), 2);
    // A port that is not bound: keys with that value still go.
    TIniFile ini(Param());
    // Put into the file while the service runs. It can be removed only if the command works on the
    // file as it stands now.
    ini.WriteString(QStringLiteral("PORTS"), QStringLiteral("9"), QStringLiteral("12345"));
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Call(*svc, CallSig, cmdForgetPort, id, {QStringLiteral("12345")}).Status, cmdForgetPort);
    EXPECT_FALSE(TIniFile(Param()).ValueExists(QStringLiteral("PORTS"), QStringLiteral("9")));
    EXPECT_EQ(Status(*svc).Ports.size(), 1);

    // Empty or absent kinds ask for a rebuild, and "1,2" asks for a run. A further string is
    // ignored.
    EXPECT_EQ(Call(*svc, CallSig, cmdMaintenance, id, {QString()}).Status, cmdMaintenance);
    EXPECT_EQ(Call(*svc, CallSig, cmdMaintenance, id).Status, cmdMaintenance);
    EXPECT_EQ(Call(*svc, CallSig, cmdMaintenance, id, {QStringLiteral("1,2"), QStringLiteral("x")}).Status,
              cmdMaintenance);
    EXPECT_EQ(Maintenance.Calls, (QStringList{QStringLiteral("recover"), QStringLiteral("started"), QStringLiteral("rebuild"),
                                              QStringLiteral("rebuild"), QStringLiteral("run 1,2")}));
}

TEST_F(ServiceModuleTest, WorkstationsLiveAcrossPauseInTheStateFile)
{
    TFakeWorkstation alive;
    TFakeWorkstation dead;
    const QString aliveName = alive.Name(QStringLiteral("pc-a"));
    const QString deadName = dead.Name(QStringLiteral("pc-d"));
    // Closed before it logs on, and still accepted below: a logon does not depend on the
    // workstation answering.
    dead.Close();
    // The administrator program made the state file; the service fills it.
    QFile state(Dir.filePath(QStringLiteral("11")));
    ASSERT_TRUE(state.open(QIODevice::WriteOnly));
    state.close();

    auto svc = Serving();
    const QString id = GetNewId();
    for (const auto &[name, port] : {std::pair{aliveName, alive.Port()}, std::pair{deadName, dead.Port()}}) {
        TServiceReply r = Logon(*svc, LogonRequestRecord(name, ClientStamp, QStringLiteral("127.0.0.1"), port), id);
        ASSERT_EQ(r.Status, stLogonAccepted);
    }
    // Lower case here must find the entry logged on in another case. The Cyrillic user name also
    // has to survive the trip through the state file.
    EXPECT_EQ(Call(*svc, CallSig, cmdSetUser, id, {aliveName.toLower(), QStringLiteral("Марія")}, WorkstationPeer).Status,
              cmdSetUser);
    ASSERT_EQ(Call(*svc, CallSig, cmdPause, id).Status, stPaused);
    // Paused: the count is not purged.
    EXPECT_EQ(Status(*svc).ConnectedCount, 2u);
    EXPECT_GT(QFileInfo(state.fileName()).size(), 0);
    // Closed as the users database would be, never wider than 0640: without
    // one, to the service alone.
    EXPECT_EQ(QFile::permissions(state.fileName()) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile users(Dir.filePath(QStringLiteral("ServerInfo.gdb")));
    ASSERT_TRUE(users.open(QIODevice::WriteOnly));
    users.close();
    // Rights 0664 on the users database give 0640 on the state file: the group's write and the
    // others' read are cut off.
    users.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                         | QFileDevice::WriteGroup | QFileDevice::ReadOther);
    // The service is already paused, yet another pause sets the state file's rights anew.
    svc->PauseWork();
    EXPECT_EQ(QFile::permissions(state.fileName()) & 0x7077,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    ASSERT_TRUE(users.remove());

    // The state file replaces the list at the start of work; the dead one
    // is purged.
    svc->WithWorkstations([](TWorkstations &w) { w.List().Clear(); });
    ASSERT_EQ(Call(*svc, CallSig, cmdResume, id).Status, cmdResume);
    const TServerInfoBlock b = Status(*svc);
    EXPECT_EQ(b.ConnectedCount, 1u);
    ASSERT_EQ(b.Workstations.size(), 1);
    EXPECT_EQ(b.Workstations[0].Name, aliveName.toUpper());
    EXPECT_EQ(b.Workstations[0].UserName, QStringLiteral("Марія"));
    EXPECT_EQ(b.Workstations[0].ListenerPort, alive.Port());
    EXPECT_EQ(b.ServerName, QStringLiteral("localhost"));
    EXPECT_EQ(b.StatusText, QStringLiteral("%1, 127.0.0.1, localhost").arg(BasePort));
    EXPECT_EQ(UnscrambleText(b.Version), ServiceVersionText());

    // 36: listed and answering.
    EXPECT_EQ(Call(*svc, CallSig, cmdRegistered, QString(), {aliveName.toLower()}).Status, stRegistered);
    alive.Close();
    // The name was listed a moment ago but its listener is closed, so the answer follows from
    // asking the workstation, not from the list alone.
    EXPECT_EQ(Call(*svc, CallSig, cmdRegistered, QString(), {aliveName}).Status, stRefused);
    EXPECT_EQ(Status(*svc).ConnectedCount, 0u);
}

TEST_F(ServiceModuleTest, StateFileIsNeverCreated)
{
    {
        // The inner scope destroys the service before the check, so a file written by its
        // destructor would be noticed too.
        auto svc = Serving();
        svc->WithWorkstations(
            [](TWorkstations &w) { ASSERT_EQ(w.Logon(QStringLiteral("pc"), QStringLiteral("1.2.3.4"), 1), TLogonResult::Accepted); });
        svc->PauseWork();
        svc->StopWork();
    }
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("11"))));
}

TEST_F(ServiceModuleTest, MissingParameterFileAtStartOfWork)
{
    auto svc = Make();
    svc->StartService();
    // Removed between the two starts, because StartService would create the file again.
    ASSERT_TRUE(QFile::remove(Param()));
    svc->StartWork();
    EXPECT_EQ(svc->WorkMode(), wmNoParamFile);
    EXPECT_FALSE(svc->Serving());
    // Recovery is asked for even when work cannot start, but WorkStarted is not called.
    EXPECT_EQ(Maintenance.Calls, QStringList{QStringLiteral("recover")});
    EXPECT_EQ(Call(*svc, CallSig, cmdStatus, GetNewId()).Status, stFailed);
}

TEST(ServerDatabasePathTest, SecondEditionFirst)
{
    QTemporaryDir dir;
    // With neither file present the name without the 2 is still returned, so a result does not
    // mean that the file exists.
    EXPECT_EQ(ServerDatabasePath(dir.path()), QDir(dir.path()).filePath(QStringLiteral("ServerInfo.gdb")));
    for (const char *name : {"ServerInfo.gdb", "ServerInfo2.gdb"}) {
        QFile f(QDir(dir.path()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(ServerDatabasePath(dir.path()), QDir(dir.path()).filePath(QStringLiteral("ServerInfo2.gdb")));
}

} // namespace
