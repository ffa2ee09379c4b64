// BorvinaCreateDb [--no-sample] [--server host[/port] [--user name] [--password-file file]] [data root]
// Creates the users, normative and projects databases of a fresh
// installation in the data root (default: $BORVINA_ROOT, /var/lib/borvina
// for root, else $XDG_DATA_HOME/borvina) with the shipped database account,
// and writes the sample normative base ("normbase" beside the program) into
// the normative database unless --no-sample is given (the tests' empty
// database set).
//
// With --server the databases are created through the Firebird server of
// this machine named there, under its account: --user (default SYSDBA) and
// the password, never on the command line: the first line of the file that
// --password-file names, "-" for the standard input (asked for without echo
// on a terminal), else the environment variable BORVINA_DB_PASSWORD, else
// the shipped one.

#include "DataRoot.h"
#include "IBEnvironment.h"
#include "IBLog.h"
#include "UCreateDatabases.h"
#include "UFailureText.h"
#include "UpdateSQLs.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <termios.h>
#include <unistd.h>

namespace {

// The first line of the file, or of the standard input for "-", into
// `password` (empty when there is none); false with the system's reason
// when it cannot be read.
bool ReadPassword(const QString &file, QString &password, QString &reason)
{
    password.clear();
    FILE *in = file == QLatin1String("-") ? stdin : std::fopen(QFile::encodeName(file).constData(), "re");
    if (!in) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Typed at a terminal: asked for, and not shown.
    termios saved = {};
    const bool terminal = in == stdin && ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, in)) {
        line.append(buffer, qsizetype(std::strlen(buffer)));
        if (line.endsWith('\n'))
            break;
    }
    // A read that failed (a folder given as the file, a device that
    // refuses) is not an empty file.
    const bool failed = std::ferror(in);
    const int error = errno;
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    if (in != stdin)
        std::fclose(in);
    if (failed) {
        reason = QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    password = QString::fromLocal8Bit(line);
    return true;
}

} // namespace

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
    const QString passwordFile = valueOf(QStringLiteral("--password-file"));
    if (usage || args.size() > 1 || (args.size() == 1 && args[0].startsWith(QLatin1Char('-')))
        || ((!user.isEmpty() || !passwordFile.isEmpty()) && server.isEmpty()) || server.contains(QLatin1Char(':'))) {
        std::fprintf(stderr,
                     "usage: BorvinaCreateDb [--no-sample] [--server host[/port] [--user name] [--password-file file]]"
                     " [data root]\n"
                     "       (the server's password: the first line of the file, - for the standard input;\n"
                     "        without the option, the environment variable BORVINA_DB_PASSWORD)\n");
        return 2;
    }
    TIBAccount account = DefaultIBAccount();
    if (!server.isEmpty()) {
        if (!user.isEmpty())
            account.UserName = user;
        const QByteArray password = qgetenv("BORVINA_DB_PASSWORD");
        if (!passwordFile.isEmpty()) {
            const QString source = passwordFile == QLatin1String("-")
                                     ? QStringLiteral("the standard input")
                                     : QStringLiteral("the password file ") + passwordFile;
            QString read, reason;
            if (!ReadPassword(passwordFile, read, reason)) {
                std::fprintf(stderr, "BorvinaCreateDb: %s\n",
                             qPrintable(FailureText(source + QStringLiteral(" cannot be read"), reason)));
                return 2;
            }
            if (read.isEmpty()) {
                std::fprintf(stderr, "BorvinaCreateDb: no password in %s\n", qPrintable(source));
                return 2;
            }
            account.Password = read;
        } else if (!password.isEmpty()) {
            account.Password = QString::fromLocal8Bit(password);
        }
    }
    // Statements that an upgrade step skipped are reported here.
    SetIBLogSink([](const QString &line) { std::fprintf(stderr, "%s\n", qPrintable(line)); });
    const QString root = args.isEmpty() ? DataRoot() : args[0];
    // Before the first database call: the engine's lock folder of the data
    // root the databases are made in, which the service and the other
    // programs run on that root use as well (not that of the default root).
    IBUseLockFolder(root);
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
