// BorvinaCreateDb [--no-sample] [data root]
// Creates the users, normative and projects databases of a fresh
// installation in the data root (default: $BORVINA_ROOT, /var/lib/borvina
// for root, else $XDG_DATA_HOME/borvina) with the shipped database account,
// and writes the sample normative base ("normbase" beside the program) into
// the normative database unless --no-sample is given (the tests' empty
// database set).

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
    if (args.size() > 1 || (args.size() == 1 && args[0].startsWith(QLatin1Char('-')))) {
        std::fprintf(stderr, "usage: BorvinaCreateDb [--no-sample] [data root]\n");
        return 2;
    }
    // Statements that an upgrade step skipped are reported here.
    SetIBLogSink([](const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });
    const QString root = args.isEmpty() ? DataRoot() : args[0];
    try {
        const TDatabaseSet set = CreateDatabaseSet(root, DefaultSqlDir(), DefaultIBAccount(),
                                                  sample ? DefaultNormBaseDir() : QString());
        for (const QString &file : {set.Users, set.Normative, set.Projects})
            std::printf("created %s\n", qPrintable(file));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "BorvinaCreateDb: %s\n", e.what());
        return 1;
    }
    return 0;
}
