// The main program's login, in a process of its own, for the tests that
// set users up in the administrator program: logs the user in through the
// login dialog's choice with the typed password, and prints what the login
// settled (nothing, or the rights that the main program's commands follow).
//   main_login_helper <users database> <login> <password, UTF-8>
// Prints "refused", or "in nb=<0|1> usernb=<0|1> norms=<domain key>".

#include "IBDatabase.h"
#include "ULogin.h"
#include "UdmIni.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString login = QString::fromUtf8(argv[2]);
    const QString password = QString::fromUtf8(argv[3]);
    TdmIni ini;
    ini.SetCommandLine({});
    const QString failure = ini.IniDB_Connect(QString(), QString(), QString::fromLocal8Bit(argv[1]), DefaultIBUserName,
                                              DefaultIBPassword, QStringLiteral("3050"));
    if (!failure.isEmpty()) {
        std::printf("no database: %s\n", failure.toUtf8().constData());
        return 3;
    }
    TPravaOfCurrentUser rights;
    const bool in = ListUsersProc(QStringLiteral("127.0.0.1"), ini.DBINI, true, rights, [&](TLoginChoice &choice) {
        for (const auto &[name, key] : choice.Users())
            if (name == login) {
                choice.SelectUser(key);
                return choice.Apply(password);
            }
        return false;
    });
    if (!in)
        std::printf("refused\n");
    else
        std::printf("in nb=%d usernb=%d norms=%s\n", int(rights.CanEditNb), int(rights.CanEditUserNb),
                    rights.CurNormativGUI.toUtf8().constData());
    return 0;
}
