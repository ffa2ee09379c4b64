#include "AdminWindowTestSupport.h"

#include "GuiTestSupport.h"
#include "IniFile.h"
#include "TestDatabases.h"
#include "UfmMain.h"

#include <QDir>

void StartAdminWindowServed(TfmMain &window, const TTestDatabases &dbs, const TEchoService &service)
{
    {
        TIniFile ini(QDir(dbs.Root()).filePath(QStringLiteral("paramVEZ.ini")));
        ini.WriteString(QStringLiteral("PROTOCOL"), QStringLiteral("FACTIP"), QStringLiteral("127.0.0.1"));
        ini.WriteInteger(QStringLiteral("PROTOCOL"), QStringLiteral("FACTPORT"), service.Port());
        ini.WriteString(QStringLiteral("LANGUAGE"), QStringLiteral("Interface"), QStringLiteral("ru"));
        EXPECT_TRUE(ini.UpdateFile());
    }
    TAdminOptions options{dbs.Root(), QStringLiteral("localhost")};
    options.ServiceProgram = QStringLiteral("/nonexistent/BorvinaSvc");
    options.RefreshPauseMs = 0;
    window.Start(options);
    window.show();
    ProcessEvents();
}
