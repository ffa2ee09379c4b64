/*
 * Sets up a window inside the test process or a separate program as its child. Either way the
 * settings, in a parameter file or in environment variables, are written before the start.
 */
#include "AdminWindowTestSupport.h"

#include "GuiTestSupport.h"
#include "IniFile.h"
#include "TestDatabases.h"
#include "UfmMain.h"

#include <QDir>

#include <csignal>

void StartAdminWindowServed(TfmMain &window, const TTestDatabases &dbs, const TEchoService &service)
{
    {
        TIniFile ini(QDir(dbs.Root()).filePath(QStringLiteral("paramVEZ.ini")));
        ini.WriteString(QStringLiteral("PROTOCOL"), QStringLiteral("FACTIP"), QStringLiteral("127.0.0.1"));
        ini.WriteInteger(QStringLiteral("PROTOCOL"), QStringLiteral("FACTPORT"), service.Port());
        ini.WriteString(QStringLiteral("LANGUAGE"), QStringLiteral("Interface"), QStringLiteral("ru"));
        // Written out here, so the file is on disk before the window starts on the same root.
        EXPECT_TRUE(ini.UpdateFile());
    }
    TAdminOptions options{dbs.Root(), QStringLiteral("localhost")};
    // A path that should not exist, so no real service program is named.
    options.ServiceProgram = QStringLiteral("/nonexistent/BorvinaSvc");
    options.RefreshPauseMs = 0;
    window.Start(options);
    window.show();
    ProcessEvents();
}

TAdminHelperProcess::TAdminHelperProcess(const QString &dataRoot, const QString &program, const QStringList &arguments)
{
    // Starts from the test's own environment; the inserts below replace just these variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), FRuntime.path());
    env.insert(QStringLiteral("BORVINA_ROOT"), dataRoot);
    env.insert(QStringLiteral("BORVINA_ETC"), FEtc.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Process.setProcessEnvironment(env);
    Process.setProcessChannelMode(QProcess::SeparateChannels);
    // Returns without waiting; a caller needing the running program must wait for it.
    Process.start(program, arguments);
}

bool EndsOnSignal(QProcess &process, int signal)
{
    ::kill(process.processId(), signal);
    const bool ended = process.waitForFinished(60000);
    // The kill is not waited for, so the process may briefly outlive a false result.
    if (!ended)
        process.kill();
    return ended;
}
