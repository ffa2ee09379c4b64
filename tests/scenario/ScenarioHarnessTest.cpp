// The service of a scenario machine is found by the program where the
// program looks for it (the ten ports from the start's first one), start
// after start, whatever a connection of another program on the machine took
// meanwhile: a scenario that meets the program's connect dialog instead
// fails for the machine, not for the program.

#include "ScenarioHarness.h"
#include "TestSupport.h"
#include "UClient.h"
#include "UStartup.h"

#include <gtest/gtest.h>

namespace {

TEST(ScenarioMachine, EachStartOfTheServiceIsFoundWhereTheProgramLooksForIt)
{
    TScenarioMachine machine;
    const QString error = machine.CreateDatabases();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // Each start on a port of its own, as the starts of the crash scenario:
    // the service also listens on the ports it had before, where it can.
    const struct {
        const char *Name;
        bool TimeWait;
        const char *Address;
    } cases[] = {{"a connection open on the start's port", false, "127.0.0.1"},
                 {"the start's port left in TIME_WAIT", true, "127.0.0.1"},
                 {"the start's port of a second loopback address left in TIME_WAIT", true, "127.0.0.2"},
                 {"a connection open on the start's port of a second loopback address", false, "127.0.0.2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QProcessEnvironment env = machine.StartEnvironment(QStringLiteral("home"));
        const int first = env.value(QStringLiteral("BORVINA_SVC_PORT")).toInt();
        const TConnectionFromPort other(first, c.TimeWait, c.Address);
        const auto service = machine.StartService(env);
        ASSERT_TRUE(service->Listening()) << service->Error().toStdString()
                                          << (other.Held() ? " (a connection held the port)" : "");
        // The program's own search at its start.
        TMyClient client;
        client.SetTimeout(TestWaitMs(TMyClient::DefaultTimeoutMs));
        TStartupSettings settings;
        TServiceFinder finder(client, settings);
        finder.FirstProbePort = first;
        finder.WorkstationName = QStringLiteral("scenario");
        EXPECT_TRUE(finder.ProbeLocal()) << (other.Held() ? "a connection held the port" : "");
        service->Stop();
    }
}

} // namespace
