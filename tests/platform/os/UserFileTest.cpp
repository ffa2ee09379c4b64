// The user's file written whole or not at all: on the full device, on a
// full file system and when the flush to the disk fails, the write fails
// with the system's reason, whether the bytes left Qt's buffer at once (a
// large file) or only as the file closed (a small one), and nothing takes
// the target's place.
#include "FullDisk.h"
#include "Translation.h"
#include "UserFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>
#include <cerrno>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// The error the system's fsync gives while a test asks for it, 0 for the
// system's own answer.
std::atomic<int> FailedSync{0};

struct TFailedSync {
    explicit TFailedSync(int error) { FailedSync = error; }
    ~TFailedSync() { FailedSync = 0; }
};

} // namespace

// The flush the writers ask of the system, failing as a test asks: the
// seam where the disk refuses what the file system took.
extern "C" int fsync(int fd)
{
    if (const int error = FailedSync.load()) {
        errno = error;
        return -1;
    }
    using TSync = int (*)(int);
    static const TSync system = reinterpret_cast<TSync>(::dlsym(RTLD_NEXT, "fsync"));
    return system(fd);
}

namespace {

QByteArray ContentOf(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

unsigned ModeOf(const QString &name)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(name).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Small stays in Qt's write buffer until the file closes; large is written
// through at once.
const QByteArray Small(100, 's');
const QByteArray Large(1 << 20, 'l');

void ExpectNoSpace(TUserFile &file, const QString &target)
{
    EXPECT_EQ(file.Reason(), NoSpaceReason());
    EXPECT_TRUE(file.Error().contains(NoSpaceReason())) << file.Error().toStdString();
    EXPECT_TRUE(file.Error().contains(QDir::toNativeSeparators(target))) << file.Error().toStdString();
}

TEST(UserFile, TheFullDeviceRefusesTheBytesAndStaysADevice)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("full.pdf"));
    ASSERT_TRUE(MakeFullDevice(target));
    for (const QByteArray &bytes : {Small, Large}) {
        SCOPED_TRACE(bytes.size());
        TUserFile file(target);
        ASSERT_TRUE(file.Open()) << file.Error().toStdString();
        // What Write takes may wait in the buffer; the failure shows at the
        // latest when the file is committed.
        const bool written = file.Write(bytes) && file.Commit();
        EXPECT_FALSE(written);
        ExpectNoSpace(file, target);
        EXPECT_TRUE(IsFullDevice(target));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("full.pdf")});
    }
}

TEST(UserFile, AFullFileSystemLeavesNoNewFileAndTheEarlierOneAsItWas)
{
    const struct {
        const char *What;
        bool Earlier;
        QByteArray Bytes;
    } cases[] = {
        {"a new small file", false, Small},
        {"a new large file", false, Large},
        {"a small file over an earlier one", true, Small},
        {"a large file over an earlier one", true, Large},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        TFullFileSystem full;
        if (!full.Available())
            GTEST_SKIP() << "no full file system: " << full.Why().toStdString();
        if (c.Earlier) {
            ASSERT_TRUE(full.Put(QStringLiteral("out.xls"), "earlier"));
        }
        ASSERT_TRUE(full.Fill());
        const QString target = full.FilePath(QStringLiteral("out.xls"));
        QString error;
        TUserFile file(target);
        ASSERT_TRUE(file.Open()) << file.Error().toStdString();
        EXPECT_FALSE(file.Write(c.Bytes) && file.Commit());
        ExpectNoSpace(file, target);
        EXPECT_EQ(full.Entries(), c.Earlier ? QStringList{QStringLiteral("out.xls")} : QStringList());
        if (c.Earlier) {
            EXPECT_EQ(ContentOf(target), "earlier");
        }
        EXPECT_FALSE(SaveUserFile(target, c.Bytes, error));
        EXPECT_EQ(error, file.Error());
    }
}

// With room for about half of the file the first bytes go out and a later
// write is short: the reason is still the system's, whether the file is
// written at once or in pieces, and the earlier file stays. The room is no
// multiple of Qt's write buffer, so that one of its flushes is short too.
TEST(UserFile, WithRoomForHalfTheFileTheReasonIsTheSystems)
{
    const qint64 room = Large.size() / 2 + 4096;
    for (const bool pieces : {false, true}) {
        SCOPED_TRACE(pieces ? "in pieces" : "at once");
        TFullFileSystem full(2 * Large.size());
        if (!full.Available())
            GTEST_SKIP() << "no full file system: " << full.Why().toStdString();
        ASSERT_TRUE(full.Put(QStringLiteral("out.pdf"), "earlier"));
        ASSERT_TRUE(full.Fill(room));
        const QString target = full.FilePath(QStringLiteral("out.pdf"));
        TUserFile file(target);
        ASSERT_TRUE(file.Open()) << file.Error().toStdString();
        if (pieces) {
            // Until one is refused, as the compound-file writer goes: the
            // device tells why at once.
            qsizetype at = 0;
            while (at < Large.size() && file.Device()->write(Large.mid(at, 1000)) == 1000)
                at += 1000;
            EXPECT_LT(at, Large.size());
            EXPECT_EQ(file.Device()->errorString(), NoSpaceReason());
            EXPECT_FALSE(file.Commit());
        } else {
            EXPECT_FALSE(file.Write(Large) && file.Commit());
        }
        ExpectNoSpace(file, target);
        EXPECT_EQ(full.Entries(), QStringList{QStringLiteral("out.pdf")});
        EXPECT_EQ(ContentOf(target), "earlier");
    }
}

// With room the file is replaced whole; the permissions asked for are the
// new file's, and a cancelled write leaves the earlier file.
TEST(UserFile, WithRoomTheFileIsReplacedWhole)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("users.xml"));
    QString error;
    ASSERT_TRUE(SaveUserFile(target, "earlier", error)) << error.toStdString();
    {
        TUserFile file(target);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write(Large));
        file.Cancel();
    }
    EXPECT_EQ(ContentOf(target), "earlier");
    TUserFile file(target);
    ASSERT_TRUE(file.Open());
    EXPECT_TRUE(file.SetPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(file.Write(Small));
    ASSERT_TRUE(file.Commit()) << file.Error().toStdString();
    EXPECT_EQ(ContentOf(target), Small);
    EXPECT_EQ(ModeOf(target), 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("users.xml")});
}

// A file that only its owner may read: made with its permissions before
// any byte is in it (every entry of the folder is owner-only while the
// write goes on), an earlier file keeps its own, and a failed or cancelled
// write leaves no file behind.
TEST(UserFile, ANewFileHasItsPermissionsFromTheStart)
{
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("key"));
    {
        TUserFile file(target);
        file.SetNewFilePermissions(ownerOnly);
        ASSERT_TRUE(file.Open()) << file.Error().toStdString();
        ASSERT_TRUE(file.Write(Small));
        for (const QString &entry : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            EXPECT_EQ(ModeOf(dir.filePath(entry)), 0600u) << entry.toStdString();
        }
        ASSERT_TRUE(file.Commit()) << file.Error().toStdString();
    }
    EXPECT_EQ(ContentOf(target), Small);
    EXPECT_EQ(ModeOf(target), 0600u);

    ASSERT_TRUE(QFile::setPermissions(target, ownerOnly | QFileDevice::ReadGroup));
    {
        TUserFile file(target);
        file.SetNewFilePermissions(ownerOnly);
        ASSERT_TRUE(file.Open() && file.Write(Large) && file.Commit()) << file.Error().toStdString();
    }
    EXPECT_EQ(ModeOf(target), 0640u) << "an earlier file keeps its permissions";

    const QString cancelled = dir.filePath(QStringLiteral("cancelled"));
    {
        TUserFile file(cancelled);
        file.SetNewFilePermissions(ownerOnly);
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(file.Write(Small));
    }
    EXPECT_FALSE(QFile::exists(cancelled));

    TFullFileSystem full;
    if (!full.Available())
        GTEST_SKIP() << "no full file system: " << full.Why().toStdString();
    ASSERT_TRUE(full.Fill());
    TUserFile file(full.FilePath(QStringLiteral("key")));
    file.SetNewFilePermissions(ownerOnly);
    ASSERT_TRUE(file.Open()) << file.Error().toStdString();
    EXPECT_FALSE(file.Write(Small) && file.Commit());
    EXPECT_EQ(file.Reason(), NoSpaceReason());
    EXPECT_EQ(full.Entries(), QStringList());
}

// The bytes taken by the file system are not yet on the disk: a flush that
// fails at the end (a thin or network disk that filled up, an I/O error)
// fails the write with the system's reason, and the earlier file keeps its
// name and its bytes. Each writer of the rule, through a flush that fails,
// and on a file system whose disk has no room left for what it took.
TEST(UserFile, AFlushThatFailsKeepsTheEarlierFile)
{
    const auto writers = [](const QString &target, const QString &source, QString &reason) -> std::vector<bool> {
        std::vector<bool> written;
        {
            TUserFile file(target);
            written.push_back(file.Open() && file.Write(Large) && file.Commit());
            reason = file.Reason();
        }
        QString error;
        written.push_back(SaveUserFile(target, Small, error));
        written.push_back(CopyUserFile(source, target, error));
        written.push_back(RenameUserFile(source, target, error));
        return written;
    };

    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("out.pdf"));
        const QString source = dir.filePath(QStringLiteral("new.pdf"));
        QString error;
        ASSERT_TRUE(SaveUserFile(target, "earlier", error)) << error.toStdString();
        ASSERT_TRUE(SaveUserFile(source, Large, error)) << error.toStdString();
        TFailedSync failing(EIO);
        QString reason;
        EXPECT_EQ(writers(target, source, reason), std::vector<bool>(4, false));
        EXPECT_EQ(reason, qt_error_string(EIO));
        {
            TUserFile file(target);
            ASSERT_TRUE(file.Open() && file.Write(Small));
            EXPECT_FALSE(file.Commit());
            EXPECT_EQ(file.Error(), Tr(QStringLiteral("Не удалось записать файл «%1»: %2"))
                                        .arg(QDir::toNativeSeparators(target), qt_error_string(EIO)));
        }
        EXPECT_FALSE(SaveUserFile(target, Small, error));
        EXPECT_TRUE(error.endsWith(qt_error_string(EIO))) << error.toStdString();
        EXPECT_FALSE(RenameUserFile(source, target, error));
        EXPECT_EQ(error, qt_error_string(EIO));
        EXPECT_EQ(ContentOf(target), "earlier");
        EXPECT_EQ(ContentOf(source), Large);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("new.pdf"), QStringLiteral("out.pdf")}));
    }

    TThinFileSystem thin;
    if (!thin.Available())
        GTEST_SKIP() << "no thin file system: " << thin.Why().toStdString();
    ASSERT_TRUE(thin.Put(QStringLiteral("out.pdf"), "earlier"));
    ASSERT_TRUE(thin.Put(QStringLiteral("copied.pdf"), Large));
    ASSERT_TRUE(thin.Fill());
    // Taken by the file system, never on its disk.
    const QString source = thin.FilePath(QStringLiteral("new.pdf"));
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(Large), Large.size());
    }
    const QString target = thin.FilePath(QStringLiteral("out.pdf"));
    QString reason;
    TUserFile file(target);
    ASSERT_TRUE(file.Open() && file.Write(Large)) << file.Error().toStdString();
    EXPECT_FALSE(file.Commit());
    const QStringList reasons = TThinFileSystem::FlushReasons();
    EXPECT_TRUE(reasons.contains(file.Reason())) << file.Reason().toStdString();
    EXPECT_TRUE(file.Error().endsWith(file.Reason())) << file.Error().toStdString();
    QString error;
    EXPECT_FALSE(CopyUserFile(thin.FilePath(QStringLiteral("copied.pdf")), target, error));
    EXPECT_TRUE(error.endsWith(reasons[0]) || error.endsWith(reasons[1])) << error.toStdString();
    EXPECT_FALSE(RenameUserFile(source, target, error));
    EXPECT_TRUE(reasons.contains(error)) << error.toStdString();
    EXPECT_EQ(ContentOf(target), "earlier");
    EXPECT_EQ(thin.Entries(), QStringList({QStringLiteral("copied.pdf"), QStringLiteral("new.pdf"),
                                           QStringLiteral("out.pdf")}));
}

// A whole file takes the name of an earlier one in one step; one that
// cannot (a folder of that name) leaves both as they were, with the reason.
TEST(UserFile, ARenamedFileTakesTheNameWhole)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("archive.fbk"));
    const QString part = dir.filePath(QStringLiteral("archive.fbk.tmp"));
    QString error;
    ASSERT_TRUE(SaveUserFile(target, "earlier", error));
    ASSERT_TRUE(SaveUserFile(part, Large, error));
    EXPECT_TRUE(RenameUserFile(part, target, error)) << error.toStdString();
    EXPECT_EQ(ContentOf(target), Large);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("archive.fbk")});

    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    EXPECT_FALSE(RenameUserFile(target, folder, error));
    EXPECT_EQ(error, qt_error_string(EISDIR));
    EXPECT_EQ(ContentOf(target), Large);
    EXPECT_FALSE(RenameUserFile(dir.filePath(QStringLiteral("missing")), target, error));
    EXPECT_EQ(error, qt_error_string(ENOENT));
    EXPECT_EQ(ContentOf(target), Large);
}

// A folder that is not there: the file cannot be made, and the message
// says so with the reason.
TEST(UserFile, AMissingFolderIsNamedWithTheReason)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("gone/x.pdf"));
    QString error;
    EXPECT_FALSE(SaveUserFile(target, Small, error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(target))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(target));
}

// A copy of a file (the search file beside a new normative base) in more
// than one piece: whole, with the source's permissions, or not at all, the
// earlier copy kept and the reason named.
TEST(UserFile, ACopyIsWrittenWholeOrTheEarlierOneStays)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("SEARCH.GDB"));
    const QByteArray bytes = Large.repeated(3) + "end";
    QString error;
    ASSERT_TRUE(SaveUserFile(source, bytes, error)) << error.toStdString();
    ASSERT_TRUE(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QString copy = dir.filePath(QStringLiteral("NORM.SRC"));
    ASSERT_TRUE(CopyUserFile(source, copy, error)) << error.toStdString();
    EXPECT_EQ(ContentOf(copy), bytes);
    EXPECT_EQ(ModeOf(copy), 0640u);

    const QString missing = dir.filePath(QStringLiteral("missing.GDB"));
    EXPECT_FALSE(CopyUserFile(missing, copy, error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(missing))) << error.toStdString();
    EXPECT_EQ(ContentOf(copy), bytes);

    TFullFileSystem full(2 * bytes.size());
    if (!full.Available())
        GTEST_SKIP() << "no full file system: " << full.Why().toStdString();
    ASSERT_TRUE(full.Put(QStringLiteral("NORM.SRC"), "earlier"));
    ASSERT_TRUE(full.Fill(bytes.size() / 2));
    EXPECT_FALSE(CopyUserFile(source, full.FilePath(QStringLiteral("NORM.SRC")), error));
    EXPECT_TRUE(error.contains(NoSpaceReason())) << error.toStdString();
    EXPECT_EQ(ContentOf(full.FilePath(QStringLiteral("NORM.SRC"))), "earlier");
    EXPECT_EQ(full.Entries(), QStringList{QStringLiteral("NORM.SRC")});
}

} // namespace
