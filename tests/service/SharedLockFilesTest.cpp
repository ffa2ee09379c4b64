// An office's data root of mode 2770 made by `BorvinaCreateDb FOLDER`, used
// by local users who are members of the data root's group and of no other
// group of the installation: each opens the databases with the embedded
// engine, several at once, through the engine's lock files in the data
// root's lock folder. The engine gives every lock file it opens the group
// "firebird" where it may (as root it gives the file to the user and the
// group "firebird" every time it opens it) and the mode 0660; the users of
// the data root's group must be able to open those files all the same,
// whoever made them. Real users (numbers of their own), real processes of
// the database layer, the real engine; it needs root and says so
// elsewhere.
#include "IBEnvironment.h"
#include "TestSupport.h"
#include "TestUsers.h"
#include "UCreateDatabases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

QString ProgramBeside(const QString &name)
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath() + QLatin1Char('/')
         + name;
}

// The environment of a program of the office: its data root, nothing of
// the test's own lock folder or data root.
QProcessEnvironment OfficeEnvironment(const QString &root, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : env.keys())
        if (name.startsWith(QLatin1String("BORVINA_")) || name.startsWith(QLatin1String("FIREBIRD")))
            env.remove(name);
    env.insert(QStringLiteral("BORVINA_ROOT"), root);
    env.insert(QStringLiteral("HOME"), home);
    return env;
}

void RunAs(QProcess &p, const std::optional<TTestUser> &user)
{
    if (user)
        p.setChildProcessModifier([u = *user] {
            if (!BecomeTestUser(u))
                ::_exit(126);
        });
}

// A program of a user that holds a database open until it ends.
class THolder {
public:
    THolder(const QProcessEnvironment &env, const std::optional<TTestUser> &user, const QString &database)
    {
        FProcess.setProcessEnvironment(env);
        RunAs(FProcess, user);
        FProcess.start(ProgramBeside(QStringLiteral("db_attach_helper")), {database});
    }
    ~THolder()
    {
        FProcess.closeWriteChannel();
        if (!FProcess.waitForFinished(60000))
            FProcess.kill();
        FProcess.waitForFinished(10000);
    }
    // Empty once the database is open; else what the program said.
    QString Opened()
    {
        while (!FProcess.canReadLine() && FProcess.state() != QProcess::NotRunning)
            FProcess.waitForReadyRead(1000);
        const QString line = QString::fromLocal8Bit(FProcess.readLine()).trimmed();
        if (line == QLatin1String("ready"))
            return QString();
        FProcess.waitForFinished(60000);
        return line + QString::fromLocal8Bit(FProcess.readAllStandardError()).trimmed();
    }

private:
    QProcess FProcess;
};

// What each lock file is, for the message.
std::string LockFiles(const QString &root)
{
    std::string text;
    const QDir folder(IBLockFolder(root));
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat st = {};
        if (::stat(QFile::encodeName(folder.filePath(name)).constData(), &st) == 0)
            text += QStringLiteral("%1 %2:%3 %4\n")
                        .arg(name)
                        .arg(st.st_uid)
                        .arg(st.st_gid)
                        .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))
                        .toStdString();
    }
    return text;
}

TEST(SharedLockFiles, UsersOfTheDataRootsGroupOpenItsDatabasesAtOnceWhoeverMadeThem)
{
    if (!CanRunAsOtherUsers())
        GTEST_SKIP() << "needs root: it runs the programs as users of the data root's group";
    const std::vector<unsigned> ids = UnusedIds(4);
    ASSERT_EQ(ids.size(), 4u);
    // The data root's group, and the users who are its members only.
    const auto office = gid_t(ids[0]);
    const auto member = [&](unsigned id, std::vector<gid_t> more = {}) {
        TTestUser user{uid_t(id), gid_t(id), {gid_t(id), office}, 022};
        user.Groups.insert(user.Groups.end(), more.begin(), more.end());
        return std::optional<TTestUser>(user);
    };
    const std::optional<TTestUser> first = member(ids[1]);
    const std::optional<TTestUser> second = member(ids[2]);
    // A user who is in the server's group as well: the engine gives that
    // user's lock files the group "firebird".
    const struct group *firebird = ::getgrnam("firebird");
    const std::optional<TTestUser> withServer =
        member(ids[3], firebird ? std::vector<gid_t>{firebird->gr_gid} : std::vector<gid_t>{});
    const std::optional<TTestUser> root;

    const struct {
        const char *Name;
        std::optional<TTestUser> Creator;
        // The lock files were made by a version that gave the folder no
        // access list: root's next start on the data root mends them.
        bool Older;
        // Who holds the users database open, one after the other, each
        // while those before still hold it; then the projects database.
        std::vector<std::optional<TTestUser>> Holders;
    } cases[] = {
        {"made by root", root, false, {first, root, second, withServer}},
        {"made by a member of the group", first, false, {second, root, first}},
        {"made by a member of the server's group too", withServer, false, {withServer, first, root, second}},
        {"made by root before the folder shared its files", root, true, {root, first, second}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString home = dir.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 01777), 0);
        // The data root as the README has it made: its owner the creator,
        // its group the office's, 2770.
        const QString root = dir.filePath(QStringLiteral("office"));
        ASSERT_TRUE(QDir().mkpath(root));
        const QByteArray rootName = QFile::encodeName(root);
        ASSERT_EQ(::chown(rootName.constData(), c.Creator ? c.Creator->Uid : 0, office), 0);
        ASSERT_EQ(::chmod(rootName.constData(), 02770), 0);
        const QProcessEnvironment env = OfficeEnvironment(root, home);

        QProcess create;
        create.setProcessEnvironment(env);
        RunAs(create, c.Creator);
        create.start(ProgramBeside(QStringLiteral("BorvinaCreateDb")), {QStringLiteral("--no-sample"), root});
        ASSERT_TRUE(create.waitForFinished(180000));
        ASSERT_EQ(create.exitCode(), 0) << QString::fromLocal8Bit(create.readAllStandardError()).toStdString();
        const TDatabaseSet set = DatabaseSetIn(root);
        if (c.Older) {
            const QDir lock(IBLockFolder(root));
            ::removexattr(QFile::encodeName(lock.path()).constData(), "system.posix_acl_default");
            for (const QString &name : lock.entryList(QDir::Files | QDir::Hidden | QDir::System))
                ::removexattr(QFile::encodeName(lock.filePath(name)).constData(), "system.posix_acl_access");
        }

        for (const QString &database : {set.Users, set.Projects}) {
            SCOPED_TRACE(database.toStdString());
            std::vector<std::unique_ptr<THolder>> holders;
            for (const std::optional<TTestUser> &user : c.Holders) {
                SCOPED_TRACE(user ? "user " + std::to_string(user->Uid) : std::string("root"));
                holders.push_back(std::make_unique<THolder>(env, user, database));
                EXPECT_EQ(holders.back()->Opened().toStdString(), "") << LockFiles(root);
            }
        }
    }
}

} // namespace
