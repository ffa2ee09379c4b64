// The engine's lock folder of a data root is made as every other folder of
// the programs, whatever their umask: as open to its group as the data
// root, with its set-group-ID bit and an access list naming that group, so
// that the lock files that programs of that group make in it stay open to
// the others whatever group the engine gives them (SharedLockFilesTest in
// tests/service runs the engine itself as users of such a group).
#include "IBEnvironment.h"
#include "IBSQL.h"
#include "TestSupport.h"
#include "TestUsers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

TEST(IBEnvironment, TheLockFolderIsMadeAsEveryFolderOfTheDataRoot)
{
    // A group for the data root that is not this process's own (only root
    // may give one); the process's own otherwise.
    const std::vector<unsigned> ids = UnusedIds(1);
    const gid_t group = ::geteuid() == 0 && !ids.empty() ? gid_t(ids[0]) : ::getegid();
    const struct {
        unsigned Root;
        mode_t Umask;
        unsigned Made;
    } cases[] = {{02770, 022, 02770}, {02770, 077, 02770}, {0700, 0, 0700}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.Root << " umask " << c.Umask);
        QTemporaryDir root;
        const QByteArray rootName = QFile::encodeName(root.path());
        ASSERT_EQ(::chown(rootName.constData(), uid_t(-1), group), 0);
        ASSERT_EQ(::chmod(rootName.constData(), c.Root), 0);
        const ScopedEnv none("FIREBIRD_LOCK", QString());
        const mode_t saved = ::umask(c.Umask);
        const QString folder = IBUseLockFolder(root.path());
        ::umask(saved);
        EXPECT_EQ(folder, IBLockFolder(root.path()));
        EXPECT_EQ(qgetenv("FIREBIRD_LOCK"), QFile::encodeName(folder));
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.Made) << std::oct << (st.st_mode & 07777);
        EXPECT_EQ(st.st_gid, group);
        // The files made in a folder of the group keep the group's entry
        // whatever group and mode the engine gives them; a folder closed
        // to its group has no list.
        const bool listed =
            ::getxattr(QFile::encodeName(folder).constData(), "system.posix_acl_default", nullptr, 0) > 0;
        EXPECT_EQ(listed, (c.Made & 070) != 0);
    }
}

std::atomic<int> Received{0};
extern "C" void CountSignal(int) { ++Received; }

// The child of the test below: the number of checks that failed.
int EndSignalsChild(const QString &path)
{
    int failures = 0;
    const auto check = [&failures](bool ok, const char *what) {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what);
            ++failures;
        }
    };
    struct sigaction own = {};
    own.sa_handler = CountSignal;
    sigemptyset(&own.sa_mask);
    ::sigaction(SIGTERM, &own, nullptr);
    ::signal(SIGINT, SIG_DFL);
    TIBDatabase db;
    db.SetDatabaseName(path);
    db.SetAccount(DefaultIBAccount());
    db.CreateDatabase();
    struct sigaction term = {};
    struct sigaction intr = {};
    ::sigaction(SIGTERM, nullptr, &term);
    ::sigaction(SIGINT, nullptr, &intr);
    check(term.sa_handler == CountSignal, "SIGTERM keeps the program's handler");
    check(intr.sa_handler == SIG_DFL, "SIGINT keeps its default");
    ::raise(SIGTERM);
    check(Received == 1, "the program's handler got the signal");
    try {
        db.ExecuteImmediate(QStringLiteral("CREATE TABLE T (N INTEGER)"));
        db.Close();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        check(false, "the connection goes on after the signal");
    }
    std::fflush(stderr);
    return failures;
}

// The client library puts handlers of its own on SIGINT and SIGTERM at its
// first call, which shut the client down from a thread of theirs and race
// the program's own end (a crash when the process exits meanwhile). After
// the database layer's first call in a process, each signal is handled as
// the program had it: its own handler, or the default; and a real SIGTERM
// reaches the program's handler alone, the connection going on. In a
// process of its own, where the layer makes its first call.
TEST(IBEnvironment, TheClientsFirstCallLeavesTheEndSignalsToTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("signals.fdb"));
    EXPECT_EXIT(::_exit(EndSignalsChild(path)), ::testing::ExitedWithCode(0), "");
}

} // namespace
