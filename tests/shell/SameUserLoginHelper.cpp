// One workstation's login of a user, as the main program runs it after the
// service has logged the workstation on: the users database connected, the
// user settled without a dialog (the database the user works in
// remembered), the user's settings loaded and its folders stored, then the
// user's recent projects stored as the opening of a project stores them.
// Run again at each "go" line of the standard input, so that the test
// starts the logins of several of these processes at one moment:
//   same_user_login_helper <users database> <user key> <project guid>
//                          [<server name> <server port>]
// The account comes from BORVINA_TEST_DB_USER and BORVINA_TEST_DB_PASSWORD.
// The documents folder is this process's own (its HOME), so each process
// stores folders of its own, as computers of their own do. Answers "ready"
// once connected, then "ok" or "failed <what>" to each "go"; ends with its
// input.

#include "UClassLogFile.h"
#include "UClassUserParams.h"
#include "ULogin.h"
#include "UPravaOfCurrentUser.h"
#include "UdmIni.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

namespace {

void Say(const QString &line)
{
    std::fputs((line.simplified() + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The login's writes whose failure the login logs and goes on from.
QString LoggedFailures(const QString &logFile)
{
    QFile log(logFile);
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    QStringList failures;
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("SaveLastComp: ")))
            failures << line;
    return failures.join(QLatin1Char(' '));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 6)
        return 2;
    const QString database = args[1];
    const QString userKey = args[2];
    const QString project = args[3];
    const QString serverName = args.value(4);
    const QString port = args.value(5);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString logFile = QDir(QDir::homePath()).filePath(QStringLiteral("login.log"));
    OpenLogFile(logFile);

    TdmIni ini;
    ini.SetCommandLine({});
    const QString error = ini.IniDB_Connect(serverName, QString(), database, qEnvironmentVariable("BORVINA_TEST_DB_USER"),
                                            qEnvironmentVariable("BORVINA_TEST_DB_PASSWORD"), port);
    if (!error.isEmpty()) {
        Say(QStringLiteral("failed ") + error);
        return 1;
    }
    Say(QStringLiteral("ready"));

    for (std::string line; std::getline(std::cin, line);) {
        if (line != "go")
            continue;
        try {
            TPravaOfCurrentUser rights;
            rights.CurUserGui = userKey;
            const bool settled = ListUsersProc(serverName, ini.DBINI, false, rights, [](TLoginChoice &) {
                Say(QStringLiteral("failed the login asked for a dialog"));
                return false;
            });
            if (!settled)
                continue;
            TUserParams user;
            LoadLoggedInUser(ini, rights.CurUName, rights.CurUserGui, user);
            if (user.SetApplicationPath1(QCoreApplication::applicationDirPath(), documents, user.FolderExport,
                                         user.FolderArhiv, user.FolderRezerv, user.FolderShabloniDopZat))
                user.SaveToBase(ini.DBINI);
            user.LastProj.AddLastProj(project, QStringLiteral("1"), QStringLiteral("Проект"),
                                      QDateTime::currentDateTime());
            user.SaveToBaseLastProj(ini.DBINI);
            const QString logged = LoggedFailures(logFile);
            Say(logged.isEmpty() ? QStringLiteral("ok") : QStringLiteral("failed ") + logged);
        } catch (const std::exception &e) {
            Say(QStringLiteral("failed ") + QString::fromUtf8(e.what()));
        }
    }
    return 0;
}
