// The update check after login with the program's own bindings: the
// service module holds the upgrade lock for this workstation while the
// install window installs a signed package, and lets it go afterwards.

#include "UpgradeTestSupport.h"

#include "TestSupport.h"
#include "UBorvinaProgram.h"
#include "UBorvinaService.h"
#include "UClient.h"
#include "UMainForm.h"
#include "UProtocol.h"
#include "UServiceClient.h"
#include "UWorkstations.h"
#include "UfmUpgradeInstall.h"

#include <QPushButton>

#include <unistd.h>

namespace {

TEST(UpdateCheck, TheServiceLocksTheDatabasesWhileAPackageInstalls)
{
    // The success message is compared in Russian further down, so the language is set before any
    // window is built.
    ScopedLanguage ru(QStringLiteral("ru"));
    TTestUpdateKey key;
    // The package is signed with key.Pem, so the matching public key has to be in force while it
    // is checked.
    TScopedUpdateKey inForce(key.Public);
    TUpgradeTarget target;
    const QString guid = QStringLiteral("C0000000-0000-0000-0000-000000000001");
    WriteSignedPackage(*TestPackage(guid, QStringLiteral("5.8.0"), QDate(2024, 1, 1),
                                    {QStringLiteral("insert into LISTBOOK (TPBOOK, NAME) values (77, 'x')")}),
                       target.Folder(), QStringLiteral("p"), key.Pem);

    QTemporaryDir serviceDir;
    TServiceOptions o;
    o.Folder = serviceDir.path();
    o.BasePort = FreePort();
    o.ComputerName = QStringLiteral("localhost");
    o.RegistryFile = serviceDir.filePath(QStringLiteral("etc/registry.ini"));
    o.StateKey = QStringLiteral("test state key");
    // Both answers are fixed: any peer counts as local and as the user running the test, so the
    // client's calls don't hang on how the machine reports its connections.
    o.IsLocalPeer = [](const QString &) { return true; };
    o.PeerUid = [](const QString &) { return int64_t(::geteuid()); };
    TBorvinaServerServiceUA svc(o);
    svc.StartService();
    svc.StartWork();
    const QString workstation = QStringLiteral("WS-7[127.0.0.1:1]");
    svc.WithWorkstations([&](TWorkstations &w) { ASSERT_EQ(w.Logon(workstation, QStringLiteral("127.0.0.1"), 1), TLogonResult::Accepted); });
    // Asks the service itself who holds the lock, not the client, so the test sees what other
    // workstations would meet. An empty string stands for no holder.
    const auto holder = [&] {
        QString h;
        svc.WithWorkstations([&](TWorkstations &w) { h = w.Locks().HolderOf(UpgradeLockId); });
        return h;
    };

    TMyClient client;
    client.SetHost(QStringLiteral("127.0.0.1"));
    client.SetPort(svc.PublishedPort());
    // The client has to go by the name logged on above, or the lock would be asked for under
    // another one. The old name is put back at the end.
    const QString savedName = std::exchange(ComputerNameForServer, workstation);

    // The program's bindings, on the test's package folder.
    BorvinaProgramParts();
    TMainFormLinks links = BorvinaMainFormLinks();
    // The real bindings are kept before the links are overwritten: the wrappers below call them
    // with the test's folder in place of the one the form passes.
    const auto pending = links.HasPendingUpdates;
    const auto install = links.InstallUpdates;
    ASSERT_TRUE(pending && install);
    QString heldDuring;
    links.HasPendingUpdates = [&](const QString &) { return pending(target.Folder()); };
    links.InstallUpdates = [&](QWidget *owner, const QString &) {
        // Read before the install starts, so the form must have taken the lock before it calls
        // this binding.
        heldDuring = holder();
        bool end = true;
        WithModal([&] { end = install(owner, target.Folder()); },
                  [&](QWidget *w) {
                      auto *window = static_cast<TfmUpgradeInstall *>(w);
                      window->ErrorFolder = target.Docs();
                      window->LoadPauseMs = 0;
                      // Made before the click, so that it is in place when the success message
                      // comes up.
                      TUpgradeBoxes boxes;
                      FindByName<QPushButton>(window, QStringLiteral("btnInstall"))->click();
                      EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("Обновление установлено успешно")});
                      window->close();
                  });
        return end;
    };
    TMainForm form(links);
    // The main window makes a client of its own; the test's takes its place.
    TMyClient *savedClient = std::exchange(MYCli, &client);
    EXPECT_TRUE(form.CheckUpgrade()) << "the program goes on";
    // The holder is expected in upper case; this name has no small letters, so here it equals the
    // name logged on.
    EXPECT_EQ(heldDuring, workstation.toUpper());
    EXPECT_EQ(holder(), QString()) << "released afterwards";
    EXPECT_EQ(target.Installed(), QStringList{guid});
    EXPECT_TRUE(target.ErrorFiles().isEmpty());

    // The client is a local of this test, so the global must stop pointing to it before the test
    // ends.
    MYCli = savedClient;
    ComputerNameForServer = savedName;
}

} // namespace
