// The administrator's part of a scenario, in a process of its own (the
// administrator program and the main program keep classes of the same
// name): the users window on the machine's users database, as the
// administrator program opens it, makes a group that works in the main
// projects database but is denied the normative base ('n' on it), and a
// user of that group with a password.
//   scenario_admin_steps <users database> <data root> <engine user> <engine password>
//                        <group> <login> <password, UTF-8>
// Prints "done <the user's key>", or what failed.

#include "IBDatabase.h"
#include "UAdminCore.h"
#include "UUsersDatabase.h"
#include "UfmListUsers.h"
#include "UsersWindowSteps.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 8)
        return 2;
    QApplication app(argc, argv);
    try {
        TIBDatabase db;
        ConnectAdminUsersDatabase(db, QString::fromLocal8Bit(argv[1]),
                                  {QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4])}, QString::fromLocal8Bit(argv[2]));
        TfmListUsers users(db);
        if (!users.Open()) {
            std::printf("the users window did not open\n");
            return 1;
        }
        if (AddGroupNamed(users, QString::fromUtf8(argv[5])).isEmpty()) {
            std::printf("no group\n");
            return 1;
        }
        // The projects database to work in; no normative base.
        const QString projects = SetDomainRight(users, 0, MainDomainKey, QStringLiteral("w"));
        const QString norms = SetDomainRight(users, 1, NormativeDomainKey, QStringLiteral("n"));
        if (projects != QLatin1String("W") || norms != QLatin1String("N")) {
            std::printf("the rights show %s and %s\n", projects.toUtf8().constData(), norms.toUtf8().constData());
            return 1;
        }
        if (!AddUserWithPassword(users, QString::fromUtf8(argv[6]), QString::fromUtf8(argv[7]))) {
            std::printf("no user\n");
            return 1;
        }
        std::printf("done %s\n", users.CurrentUserKey().toUtf8().constData());
    } catch (const std::exception &e) {
        std::printf("%s\n", e.what());
        return 1;
    }
    return 0;
}
