/*
 * Checks the replacement of one file by another, the copying of access rights and the free space
 * figure against real files in temporary folders. Each replacement test gives its files different
 * short texts and reads them back by name afterwards, so the text found under a name tells which
 * file ended up there.
 */
#include "UDiskFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <sys/stat.h>

namespace {

// Truncates a file that exists already. A failed open ends this helper only; the calling test
// records the failure and runs on.
void Write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened reads as a marker text, so it is never mistaken for an empty one.
QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

using TReplace = std::function<bool(const QString &, const QString &, const QString &, QString *, QString *)>;

} // namespace

// Both ways of putting the new file in place: afterwards the name holds the
// new file and the name reported holds the former one; nothing is lost.
TEST(DiskFiles, NewFileTakesTheNameAndTheFormerOneIsKept)
{
    const std::pair<const char *, TReplace> ways[] = {{"swap", SwapFiles}, {"link", ReplaceKeepingFormer}};
    for (const auto &[name, replace] : ways) {
        SCOPED_TRACE(name);
        // Each way gets its own folder, since ReplaceKeepingFormer refuses when keep.fdb exists
        // already.
        QTemporaryDir dir;
        const QString db = dir.filePath(QStringLiteral("proj.fdb"));
        const QString fresh = dir.filePath(QStringLiteral("new.fdb"));
        const QString keep = dir.filePath(QStringLiteral("keep.fdb"));
        Write(db, "former");
        Write(fresh, "fresh");
        QString former;
        QString error;
        ASSERT_TRUE(replace(db, fresh, keep, &former, &error)) << error.toStdString();
        EXPECT_EQ(Read(db), "fresh");
        // Read through the reported name, not keep, so either way may choose where the former file
        // stays.
        EXPECT_EQ(Read(former), "former");
    }
}

TEST(DiskFiles, RefusalsChangeNothing)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("proj.fdb"));
    const QString fresh = dir.filePath(QStringLiteral("new.fdb"));
    const QString keep = dir.filePath(QStringLiteral("keep.fdb"));
    Write(db, "former");
    QString former;
    QString error;

    // The new file is missing.
    EXPECT_FALSE(SwapFiles(db, fresh, keep, &former, &error));
    EXPECT_FALSE(error.isEmpty());
    // Emptied so that the next check proves the second call set its own message.
    error.clear();
    EXPECT_FALSE(ReplaceKeepingFormer(db, fresh, keep, &former, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(keep)); // the second name is taken back
    EXPECT_EQ(Read(db), "former");

    // The name that would keep the former file is taken already.
    Write(fresh, "fresh");
    Write(keep, "other");
    EXPECT_FALSE(ReplaceKeepingFormer(db, fresh, keep, &former, &error));
    EXPECT_EQ(Read(db), "former");
    EXPECT_EQ(Read(fresh), "fresh");
    EXPECT_EQ(Read(keep), "other");
}

TEST(DiskFiles, AccessRightsAndFreeSpace)
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("a"));
    const QString to = dir.filePath(QStringLiteral("b"));
    Write(from, "a");
    Write(to, "b");
    ASSERT_EQ(::chmod(QFile::encodeName(from).constData(), 0640), 0);
    QString error;
    ASSERT_TRUE(CopyFileAccess(from, to, &error)) << error.toStdString();
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(to).constData(), &st), 0);
    // The mask drops the file type bits: a regular file's 0100640 becomes 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_FALSE(CopyFileAccess(dir.filePath(QStringLiteral("none")), to, &error));

    EXPECT_GT(FreeDiskSpace(dir.path()), 0);
    // Failure is -1, distinct from the 0 of a full disk.
    EXPECT_EQ(FreeDiskSpace(dir.filePath(QStringLiteral("none/deeper"))), -1);
}
