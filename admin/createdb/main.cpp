// BorvinaCreateDb [--no-sample] [--server host[/port] [--user name]] [data root]
// Creates the users, normative and projects databases of a fresh
// installation in the data root (default: $BORVINA_ROOT, /var/lib/borvina
// for root, else $XDG_DATA_HOME/borvina) with the shipped database account,
// and writes the sample normative base ("normbase" beside the program) into
// the normative database unless --no-sample is given (the tests' empty
// database set).
//
// With --server the databases are created through the Firebird server of
// this machine named there, under its account: --user (default SYSDBA) and
// the password in the environment variable BORVINA_DB_PASSWORD (default the
// shipped one), never on the command line.

#include "DataRoot.h"
#include "IBLog.h"
#include "UCreateDatabases.h"
#include "UpdateSQLs.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool sample = !args.removeOne(QStringLiteral("--no-sample"));
    // An option followed by its value, taken out of the arguments.
    bool usage = false;
    const auto valueOf = [&](const QString &option) {
        const qsizetype at = args.indexOf(option);
        if (at < 0)
            return QString();
        if (at + 1 >= args.size() || args[at + 1].isEmpty()) {
            usage = true;
            return QString();
        }
        const QString value = args[at + 1];
        args.remove(at, 2);
        return value;
    };
    const QString server = valueOf(QStringLiteral("--server"));
    const QString user = valueOf(QStringLiteral("--user"));
    if (usage || args.size() > 1 || (args.size() == 1 && args[0].startsWith(QLatin1Char('-')))
        || (!user.isEmpty() && server.isEmpty()) || server.contains(QLatin1Char(':'))) {
        std::fprintf(stderr, "usage: BorvinaCreateDb [--no-sample] [--server host[/port] [--user name]] [data root]\n"
                             "       (the server's password in the environment variable BORVINA_DB_PASSWORD)\n");
        return 2;
    }
    TIBAccount account = DefaultIBAccount();
    if (!server.isEmpty()) {
        if (!user.isEmpty())
            account.UserName = user;
        const QByteArray password = qgetenv("BORVINA_DB_PASSWORD");
        if (!password.isEmpty())
            account.Password = QString::fromLocal8Bit(password);
    }
    // Statements that an upgrade step skipped are reported here.
    SetIBLogSink([](const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });
    const QString root = args.isEmpty() ? DataRoot() : args[0];
    try {
        const TDatabaseSet set = CreateDatabaseSet(root, DefaultSqlDir(), account,
                                                  sample ? DefaultNormBaseDir() : QString(), server);
        for (const QString &file : {set.Users, set.Normative, set.Projects})
            std::printf("created %s\n", qPrintable(file));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "BorvinaCreateDb: %s\n", e.what());
        return 1;
    }
    return 0;
}
