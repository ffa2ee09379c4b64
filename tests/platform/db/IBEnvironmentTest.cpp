// The engine's lock folder of a data root is made as every other folder of
// the programs, whatever their umask: as open to its group as the data
// root, with its set-group-ID bit and an access list naming that group, so
// that the lock files that programs of that group make in it stay open to
// the others whatever group the engine gives them (SharedLockFilesTest in
// tests/service runs the engine itself as users of such a group).
#include "IBEnvironment.h"
#include "TestSupport.h"
#include "TestUsers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace
