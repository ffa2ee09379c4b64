// The closing rule over every window of the administrator program that
// edits stored data (ClosingWalk.h): the windows its commands open, and the
// windows theirs open, each opened again for each way out of it, with the
// databases refusing every write of the program while an edit is made. The
// program's own message boxes are bound as its start-up binds them. It
// fails where a window closes or drops an edit unasked, where a question's
// Cancel or a refused Yes loses it, where a refused edit stays shown as
// stored, or where a refused write is not told with the database's reason;
// it prints what it walked.
#include "AdminWindowTestSupport.h"
#include "ClosingWalk.h"
#include "GuiTestSupport.h"
#include "TestDatabases.h"
#include "UAdminDialogs.h"
#include "UAdminProgram.h"
#include "UDomains.h"
#include "UfmMain.h"

#include <gtest/gtest.h>


TEST(AdminClosingWalk, EveryWindowThatEditsStoredDataAsksBeforeItLosesAnEdit)
{
    TTestDatabases dbs;
    const QStringList files{dbs.Users(), dbs.Normative(), dbs.Projects()};
    const QString installed = TWalkRefusal::Install(files);
    ASSERT_TRUE(installed.isEmpty()) << installed.toStdString();
    const TAdminDialogs saved = AdminDialogs();
    const TProjectsDatabaseCreator creator = ProjectsDatabaseCreator();
    AdminProgramParts().BindModel();
    {
        TEchoService service;
        TfmMain window;
        StartAdminWindowServed(window, dbs, service);
        TWalkRefusal refusal(files);
        TClosingWalk walk(refusal);
        walk.Skips = {
            {QStringLiteral(".*/actClose"), QStringLiteral("ends the program")},
            {QStringLiteral(".*/(actLangRU|actLangUA)"), QStringLiteral("switches the interface's language")},
            {QStringLiteral(".*/(actStartService|actStopService|actResetService)"),
             QStringLiteral("starts or stops the service of the machine")},
        };
        walk.WalkCommands(&window, QStringLiteral("admin"), [&] { return window.isVisible(); });

        walk.Print(false);
        for (const QString &f : walk.Faults)
            ADD_FAILURE() << f.toStdString();
        EXPECT_TRUE(walk.EditingWindows.contains(QStringLiteral("admin/actListUser > TfmListUsers")))
            << "the users window is walked as one that edits stored data";
    }
    AdminDialogs() = saved;
    ProjectsDatabaseCreator() = creator;
}
