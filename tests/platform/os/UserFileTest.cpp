// The user's file written whole or not at all: on the full device and on a
// full file system the write fails with the system's reason, whether the
// bytes left Qt's buffer at once (a large file) or only as the file closed
// (a small one), and nothing takes the target's place.
#include "FullDisk.h"
#include "UserFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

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
