// The service as the administrator program sees it: where it is found, the
// probe, the control commands and their statuses, the status block, and the
// status page built from it.
#include "IniFile.h"
#include "Registry.h"
#include "ServiceTestSupport.h"
#include "Streams.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UBorvinaService.h"
#include "UServerInfoBlock.h"
#include "UServiceRequests.h"
#include "UStatusPage.h"
#include "UtilSaveStream.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>
#include <unistd.h>

namespace {

// A service that answers every request with the given status, recording
// the commands and ids it got.
class TStatusAnsweringService {
public:
    explicit TStatusAnsweringService(uint8_t status) : FPort(FreePort()), FStatus(status)
    {
        FServer = std::make_unique<TMyServer>(QStringLiteral("127.0.0.1"), FPort, FQueue,
                                              [this](TMemoryStream &s, const QString &, const QString &) {
                                                  OpenRequest(s);
                                                  s.ReadValue<uint16_t>();
                                                  const uint8_t cmd = s.ReadByte();
                                                  const QString id = StrFromStream(s);
                                                  {
                                                      std::lock_guard lock(FLock);
                                                      FSeen.append({cmd, id});
                                                  }
                                                  s.Clear();
                                                  WriteMessageHeader(s, CallSig, FStatus, id);
                                                  SealReply(s, id);
                                              });
        EXPECT_TRUE(FServer->Start());
    }
    uint16_t Port() const { return FPort; }
    QList<std::pair<uint8_t, QString>> Seen()
    {
        std::lock_guard lock(FLock);
        return FSeen;
    }

private:
    uint16_t FPort;
    uint8_t FStatus;
    TRequestQueue FQueue;
    std::unique_ptr<TMyServer> FServer;
    std::mutex FLock;
    QList<std::pair<uint8_t, QString>> FSeen;
};

TAdminGlobals GlobalsOn(const QString &root)
{
    TAdminGlobals g;
    SetProgramFolder(g, root);
    g.ServiceHost = QStringLiteral("127.0.0.1");
    g.ServicePort = 41000;
    return g;
}

// A server-information block as the service writes it.
QByteArray BlockBytes(const TServerInfoBlock &block)
{
    TMemoryStream s;
    block.WriteTo(s);
    return s.Bytes();
}

} // namespace

TEST(AdminServiceLink, FindsTheServiceFromTheParameterFileOrThePublishedAddress)
{
    const QString olderKey = QStringLiteral("SOFTWARE\\Tarvimo\\ORSEL2016");
    const struct {
        const char *what;
        const char *startHost;
        std::function<void(TRegistryStore &, const QString &param)> prepare;
        const char *host;
        int port;
    } cases[] = {
        {"nothing anywhere", "127.0.0.1", [](TRegistryStore &, const QString &) {}, "127.0.0.1", 41000},
        {"no key keeps the host", "127.0.0.5", [](TRegistryStore &, const QString &) {}, "127.0.0.5", 41000},
        {"the address the service publishes", "127.0.0.1",
         [](TRegistryStore &r, const QString &) {
             r.WriteString(ServiceRegistryKey, ServiceIPValue, QStringLiteral("127.0.0.2"));
             r.WriteInteger(ServiceRegistryKey, ServicePortValue, 41007);
         },
         "127.0.0.2", 41007},
        {"the older values", "127.0.0.1",
         [&](TRegistryStore &r, const QString &) {
             r.WriteString(olderKey, QStringLiteral("ServerIPVeskUa"), QStringLiteral("127.0.0.3"));
             r.WriteInteger(olderKey, QStringLiteral("ServerPortVeskRU"), 41009);
         },
         "127.0.0.3", 41009},
        {"an older key without its port", "127.0.0.5",
         [&](TRegistryStore &r, const QString &) {
             r.WriteString(olderKey, QStringLiteral("ServerIPVeskUa"), QStringLiteral("127.0.0.3"));
         },
         "127.0.0.1", 41000},
        {"the parameter file before the registry", "127.0.0.1",
         [](TRegistryStore &r, const QString &param) {
             r.WriteString(ServiceRegistryKey, ServiceIPValue, QStringLiteral("127.0.0.2"));
             TIniFile ini(param);
             ini.WriteString(QStringLiteral("PROTOCOL"), QStringLiteral("FACTIP"), QStringLiteral(" 127.0.0.4 "));
             ini.WriteInteger(QStringLiteral("PROTOCOL"), QStringLiteral("FACTPORT"), 41011);
             ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("USERNAME"), QStringLiteral("OWNER"));
             ini.UpdateFile();
         },
         "127.0.0.4", 41011},
    };
    for (const auto &c : cases) {
        QTemporaryDir root;
        TAdminGlobals g = GlobalsOn(root.path());
        g.ServiceHost = QString::fromLatin1(c.startHost);
        TServiceLink link(g);
        link.RegistryFile = root.filePath(QStringLiteral("registry.ini"));
        link.Client.SetTimeout(500);
        TRegistryStore registry(link.RegistryFile);
        c.prepare(registry, g.SettingsFileName);
        link.LoadConnectionSettings();
        EXPECT_EQ(g.ServiceHost, QString::fromLatin1(c.host)) << c.what;
        EXPECT_EQ(g.ServicePort, c.port) << c.what;
        EXPECT_EQ(link.Client.Host(), QString::fromLatin1(c.host)) << c.what;
        EXPECT_FALSE(link.ServiceLinked) << c.what;
        if (QFile::exists(g.SettingsFileName)) {
            EXPECT_EQ(g.DbUser, QStringLiteral("OWNER")) << "the account comes with the address";
        }
    }
}

// Statuses are the command's own, every command goes under a new id, and a
// ping answered with anything else links nothing.
TEST(AdminServiceLink, AnswersCountOnlyWithTheCommandsOwnStatus)
{
    QTemporaryDir root;
    TAdminGlobals g = GlobalsOn(root.path());
    TStatusAnsweringService refusing(stFailed);
    g.ServicePort = refusing.Port();
    TServiceLink link(g);
    link.RegistryFile = root.filePath(QStringLiteral("registry.ini"));
    TRegistryStore(link.RegistryFile).WriteString(ServiceRegistryKey, ServiceIPValue, QStringLiteral("127.0.0.1"));
    TRegistryStore(link.RegistryFile).WriteInteger(ServiceRegistryKey, ServicePortValue, refusing.Port());
    link.LoadConnectionSettings();
    EXPECT_FALSE(link.ServiceLinked) << "a ping answered with status 3";
    EXPECT_EQ(link.SendServiceCommand(cmdMaintenance), TCommandResult::Refused);
    EXPECT_EQ(link.SendServiceCommand(cmdMaintenance), TCommandResult::Refused);
    EXPECT_FALSE(link.RequestServerStatus());
    const auto seen = refusing.Seen();
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0].first, cmdPing);
    EXPECT_EQ(seen[1].first, cmdMaintenance);
    EXPECT_NE(seen[1].second, seen[2].second) << "a fresh id for every command";

    // Every command with the statuses a service may answer it with.
    const struct {
        uint8_t command;
        uint8_t status;
        TCommandResult result;
    } statuses[] = {
        {cmdPause, stPaused, TCommandResult::Done},        {cmdPause, cmdPause, TCommandResult::Done},
        {cmdPause, stFailed, TCommandResult::Refused},     {cmdResume, cmdResume, TCommandResult::Done},
        {cmdResume, stPaused, TCommandResult::Refused},    {cmdForgetPort, cmdForgetPort, TCommandResult::Done},
        {cmdMaintenance, cmdMaintenance, TCommandResult::Done}, {cmdMaintenance, stFailed, TCommandResult::Refused},
    };
    for (const auto &s : statuses) {
        TStatusAnsweringService service(s.status);
        link.Client.SetPort(service.Port());
        EXPECT_EQ(link.SendServiceCommand(s.command, {QStringLiteral("41001")}), s.result)
            << int(s.command) << " answered " << int(s.status);
    }
    link.Client.SetPort(FreePort());
    EXPECT_EQ(link.SendServiceCommand(cmdResume), TCommandResult::NoAnswer);
}

TEST(AdminServiceLink, ReadsTheStatusBlock)
{
    QTemporaryDir root;
    TAdminGlobals g = GlobalsOn(root.path());
    TServiceLink link(g);

    TServerInfoBlock full;
    full.WorkMode = 3;
    full.ConnectedCount = 7;
    full.Ports = {{41000, QStringLiteral("10.0.0.5;127.0.0.1;")}, {41001, QStringLiteral("10.0.0.5;")}};
    full.ServerName = QStringLiteral("SERVER-1");
    full.Note = QStringLiteral("примітка");
    full.Version = ScrambleText(QStringLiteral("7.0.1"));
    full.Workstations = {{QStringLiteral("BUH[10.0.0.7:41001]"), QStringLiteral("10.0.0.7"), 41001, QStringLiteral("Іванова")},
                         {QStringLiteral("KASA"), QStringLiteral("10.0.0.8"), 41002, QString()}};
    TMemoryStream s(BlockBytes(full));
    link.ReadServerStatus(s);
    EXPECT_TRUE(link.StatusReceived);
    EXPECT_EQ(link.WorkMode, 3);
    ASSERT_EQ(link.PortList.size(), 2);
    EXPECT_EQ(link.PortList[1].Port, 41001);
    EXPECT_TRUE(link.IsServiceAddress(QStringLiteral("10.0.0.5")));
    EXPECT_FALSE(link.IsServiceAddress(QStringLiteral("10.0.0.9")));
    EXPECT_EQ(link.ServerName, QStringLiteral("SERVER-1"));
    EXPECT_EQ(link.Version, QStringLiteral("7.0.1"));
    ASSERT_EQ(link.WorkstationList.size(), 2);
    EXPECT_EQ(link.WorkstationList[0].first, QStringLiteral("BUH[10.0.0.7:41001]"));
    EXPECT_EQ(link.WorkstationList[0].second.UserName, QStringLiteral("Іванова"));
    EXPECT_EQ(link.ConnectedCount, 2) << "the count is that of the workstations read";
    EXPECT_EQ(link.CountUsers(), 1);

    // A wrong magic empties the ports only.
    TServerInfoBlock wrong = full;
    wrong.Magic = 0x12345678;
    TMemoryStream w(BlockBytes(wrong));
    link.ReadServerStatus(w);
    EXPECT_TRUE(link.PortList.isEmpty());
    EXPECT_EQ(link.WorkstationList.size(), 2);

    // Nothing listening, nobody connected; then a negative count.
    TServerInfoBlock empty;
    empty.WorkMode = 0;
    TMemoryStream e(BlockBytes(empty));
    link.ReadServerStatus(e);
    EXPECT_TRUE(link.PortList.isEmpty());
    EXPECT_TRUE(link.WorkstationList.isEmpty());
    EXPECT_EQ(link.ConnectedCount, 0);
    EXPECT_EQ(link.WorkMode, 0);

    QByteArray negative = BlockBytes(empty);
    const int32_t minusTwo = -2;
    negative.replace(negative.size() - 4, 4, reinterpret_cast<const char *>(&minusTwo), 4);
    TMemoryStream n(negative);
    link.ReadServerStatus(n);
    EXPECT_TRUE(link.WorkstationList.isEmpty());
    EXPECT_EQ(link.ConnectedCount, 0);

    // A block cut inside the ports keeps the ports read and the mode.
    QByteArray cut = BlockBytes(full);
    TMemoryStream c(cut.left(60)); // inside the second port
    link.ReadServerStatus(c);
    EXPECT_EQ(link.WorkMode, 3);
    EXPECT_EQ(link.PortList.size(), 1);
}

// At the service module on free loopback ports: two ports, one forgotten;
// the schedule reloaded; client service paused and resumed; the schedule
// refused while paused.
TEST(AdminServiceLink, CommandsReachTheServiceModule)
{
    QTemporaryDir dir;
    TServiceOptions o;
    o.Folder = dir.path();
    o.BasePort = FreePort();
    const uint16_t second = FreePort();
    o.ComputerName = QStringLiteral("localhost");
    o.RegistryFile = dir.filePath(QStringLiteral("etc/registry.ini"));
    o.StateKey = QStringLiteral("test state key");
    o.IsLocalPeer = [](const QString &) { return true; };
    o.PeerUid = [](const QString &) { return int64_t(::geteuid()); };
    {
        TIniFile ini(dir.filePath(QStringLiteral("paramVEZ.ini")));
        ini.WriteInteger(QStringLiteral("PORTS"), QStringLiteral("1"), second);
        ini.UpdateFile();
    }
    TBorvinaServerServiceUA svc(o);
    svc.StartService();
    svc.StartWork();

    TAdminGlobals g = GlobalsOn(dir.path());
    TServiceLink link(g);
    link.RegistryFile = o.RegistryFile;
    link.LoadConnectionSettings();
    ASSERT_TRUE(link.ServiceLinked) << g.ServiceHost.toStdString() << ":" << g.ServicePort;
    EXPECT_EQ(g.ServicePort, o.BasePort);
    ASSERT_TRUE(link.RequestServerStatus());
    EXPECT_EQ(link.WorkMode, 3);
    ASSERT_EQ(link.PortList.size(), 2);

    EXPECT_EQ(link.SendServiceCommand(cmdForgetPort, {QString::number(second)}), TCommandResult::Done);
    ASSERT_TRUE(link.RequestServerStatus());
    ASSERT_EQ(link.PortList.size(), 1);
    EXPECT_EQ(link.PortList[0].Port, o.BasePort);

    EXPECT_EQ(link.SendServiceCommand(cmdMaintenance), TCommandResult::Done);
    EXPECT_EQ(link.SendServiceCommand(cmdPause), TCommandResult::Done);
    ASSERT_TRUE(link.RequestServerStatus());
    EXPECT_EQ(link.WorkMode, 0);
    EXPECT_EQ(link.SendServiceCommand(cmdPause), TCommandResult::Done) << "already paused";
    EXPECT_EQ(link.SendServiceCommand(cmdMaintenance), TCommandResult::Refused) << "no schedule while paused";
    EXPECT_EQ(link.SendServiceCommand(cmdResume), TCommandResult::Done);
    ASSERT_TRUE(link.RequestServerStatus());
    EXPECT_EQ(link.WorkMode, 3);
}

namespace {

bool On(const TStatusPage &page, const char *action) { return page.Enabled.at(QString::fromLatin1(action)); }

} // namespace

TEST(AdminStatusPage, ModesTextsAndActions)
{
    ScopedLanguage language(QStringLiteral("ru"));
    QTemporaryDir root;
    TAdminGlobals g = GlobalsOn(root.path());
    TServiceLink link(g);
    link.StatusReceived = true;
    link.PortList = {TAdminConnectedInfo{QStringLiteral("10.0.0.5;"), 41000}};
    const struct {
        int mode;
        int state;
        const char *text;
        const char *enabled;  // the client and service actions enabled
    } cases[] = {
        {-1, ssUnknown, "Служба не найдена.", ""},
        {-2, ssStopped, "Служба остановлена.", "actStartService actResetService"},
        {0, ssRunning, "Служба остановлена.",
         "actServerStart actSqlMonitor actServerRefresh actStopService actResetService"},
        {1, ssRunning, "Обслуживание клиентов.", "actServerStop actSqlMonitor actServerRefresh actStopService actResetService"},
        {3, ssRunning, "Обслуживание клиентов.",
         "actServerStop actListUser actScheduler actSqlMonitor actServerRefresh actStopService actResetService"},
        {100, ssRunning, "не найден файл инициализации.",
         "actServerStart actSqlMonitor actServerRefresh actStopService actResetService"},
        {101, ssRunning, "Служба остановлена.",
         "actServerStart actSqlMonitor actServerRefresh actStopService actResetService"},
    };
    const QStringList decided = {QStringLiteral("actServerStart"),   QStringLiteral("actServerStop"),
                                 QStringLiteral("actListUser"),      QStringLiteral("actScheduler"),
                                 QStringLiteral("actSqlMonitor"),    QStringLiteral("actServerRefresh"),
                                 QStringLiteral("actStartService"),  QStringLiteral("actStopService"),
                                 QStringLiteral("actResetService")};
    for (const auto &c : cases) {
        link.WorkMode = c.mode;
        const TStatusPage page = BuildStatusPage(link, {c.state, false, false});
        EXPECT_TRUE(page.Html.contains(QString::fromUtf8(c.text))) << c.mode;
        const QStringList expected = QString::fromLatin1(c.enabled).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &action : decided) {
            EXPECT_EQ(page.Enabled.at(action), expected.contains(action)) << c.mode << " " << action.toStdString();
        }
        EXPECT_TRUE(On(page, "actHelp") && On(page, "actClose"));
    }
    link.StatusReceived = false;
    link.WorkMode = 0;
    EXPECT_FALSE(On(BuildStatusPage(link, {ssRunning, false, false}), "actServerStart"))
        << "no client action before the service has answered once";
}

TEST(AdminStatusPage, PortsWorkstationsNoteAndEscaping)
{
    ScopedLanguage language(QStringLiteral("uk"));
    QTemporaryDir root;
    TAdminGlobals g = GlobalsOn(root.path());
    TServiceLink link(g);
    link.StatusReceived = true;
    link.WorkMode = 3;
    link.ServerName = QStringLiteral("SRV<1>");
    link.Note = QStringLiteral("Тільки <i>локальні</i>");
    link.Version = QStringLiteral("7 & 8");
    link.PortList = {TAdminConnectedInfo{QStringLiteral("10.0.0.5;<x>"), 41000}};
    link.WorkstationList = {{QStringLiteral("BUH[10.0.0.7:41001]"), TAdminConnectedInfo{QStringLiteral("10.0.0.7"), 41001, {}, QStringLiteral("<b>x</b>")}},
                            {QStringLiteral("KASA"), TAdminConnectedInfo{QStringLiteral("10.0.0.8"), 41002, {}, QString()}}};

    // The only port: ticked, and no link to forget it.
    QString html = BuildStatusPage(link, {ssRunning, true, false}).Html;
    EXPECT_TRUE(html.contains(QStringLiteral("&#9745;")));
    EXPECT_FALSE(html.contains(QStringLiteral("href=\"ap:")));
    EXPECT_TRUE(html.contains(QStringLiteral("BUH<BR>[10.0.0.7:41001]")));
    EXPECT_TRUE(html.contains(QStringLiteral(">KASA<")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>x</b>")));
    for (const char *escaped : {"SRV&lt;1&gt;", "7 &amp; 8", "10.0.0.5;&lt;x&gt;", "Тільки &lt;i&gt;локальні&lt;/i&gt;"}) {
        EXPECT_TRUE(html.contains(QString::fromUtf8(escaped))) << escaped;
    }
    EXPECT_TRUE(html.contains(QStringLiteral("Список підключених комп'ютерів 2")));

    // Two ports: both may be forgotten.
    link.PortList.append(TAdminConnectedInfo{QStringLiteral("10.0.0.5;"), 41001});
    html = BuildStatusPage(link, {ssRunning, true, false}).Html;
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"ap:41000\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"ap:41001\"")));
    EXPECT_EQ(PortOfPageLink(QStringLiteral("ap:41001")), 41001);
    EXPECT_EQ(PortOfPageLink(QStringLiteral("ap:x")), 0);
    EXPECT_EQ(PortOfPageLink(QStringLiteral("SVCSTRT")), 0);

    // The note: the service's only in Ukrainian; mode 100's in both.
    EXPECT_FALSE(BuildStatusPage(link, {ssRunning, false, false}).Html.contains(QStringLiteral("локальні")));
    link.WorkMode = 100;
    EXPECT_TRUE(BuildStatusPage(link, {ssRunning, true, false}).Html.contains(QStringLiteral("не знайдено файл ініціалізації.")));
    {
        ScopedLanguage ru(QStringLiteral("ru"));
        EXPECT_TRUE(BuildStatusPage(link, {ssRunning, false, false}).Html.contains(QStringLiteral("не найден файл инициализации.")));
    }
    // Workstations only while serving clients; the missing password noted.
    link.WorkMode = 0;
    html = BuildStatusPage(link, {ssRunning, true, true}).Html;
    EXPECT_FALSE(html.contains(QStringLiteral("KASA")));
    EXPECT_TRUE(html.contains(QStringLiteral("Адміністратор не має пароля")));
}
