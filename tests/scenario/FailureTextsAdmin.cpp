// The administrator program's start on a data root, for the table of the
// failure texts, in a process of its own (the administrator program and the
// main program keep classes of the same name). The start reads the service's
// parameter file of the data root (the database server, its account, the
// interface language) and opens the users database, as BorvinaAdmin does.
//   scenario_failure_admin <data root>
// Prints each message box it shows as "box <the text, base64 of UTF-8>",
// then "connected 1" or "connected 0".

#include "UAdminCore.h"
#include "UAdminDialogs.h"
#include "UAdminGlobals.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const auto shown = [](const QString &text, int flags) {
        std::printf("box %s\n", text.toUtf8().toBase64().constData());
        std::fflush(stdout);
        return (flags & 0xF) == amYesNo ? amResultNo : amResultOk;
    };
    AdminDialogs().MessageBox = shown;
    AdminDialogs().CaptionedMessageBox = [shown](const QString &text, const QString &, int flags) {
        return shown(text, flags);
    };
    TAdminGlobals g;
    TAdminCore core(g);
    core.Create({QString::fromLocal8Bit(argv[1]), QStringLiteral("localhost")});
    std::printf("connected %d\n", core.ibNb.Connected() ? 1 : 0);
    return 0;
}
