/*
 * Provides file systems that really run out of room, so that failed writes can be provoked on
 * demand. One class mounts a small tmpfs and fills it, so a write into it finds no space at once.
 * The other mounts an ext2 image lying on a smaller tmpfs and fills the tmpfs beneath, so the
 * shortage shows only when data is flushed. Each constructor mounts and leaves the cause in FWhy
 * when it cannot; after that Put() comes before Fill(), and the destructor unmounts. Mounting
 * needs root, while the full device node has a way for other users too.
 */
#include "FullDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const char *const FillerName = ".filler";
// Major and minor number of the full device.
const unsigned FullMajor = 1;
const unsigned FullMinor = 7;

bool IsFullDeviceNode(const struct stat &st)
{
    return S_ISCHR(st.st_mode) && major(st.st_rdev) == FullMajor && minor(st.st_rdev) == FullMinor;
}

// Why a file system cannot be mounted in the temporary folder, if it can.
QString CannotMount(const QTemporaryDir &dir)
{
    // Root is checked first, so an ordinary user gets this reason whatever the state of the
    // folder.
    if (::geteuid() != 0)
        return QStringLiteral("mounting a file system needs root");
    if (!dir.isValid())
        return QStringLiteral("no temporary folder");
    return QString();
}

// Mounts a tmpfs of `size` bytes on the folder, made here; why it cannot.
QString MountTmpfs(const QString &folder, qint64 size, const char *mode)
{
    QDir().mkpath(folder);
    // The size is in bytes and the mode is octal text, for example "size=4194304,mode=0700" for
    // the thin disk. MS_NODEV means a device node made inside would not open as a device.
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                QStringLiteral("size=%1,mode=%2").arg(size).arg(QLatin1String(mode)).toLatin1().constData()) != 0)
        return QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

// Writes zeros until the file system takes no more, pages first, then
// single bytes; the error that stopped it.
int WriteUntilFull(int fd)
{
    // The block is static so the zeros take no stack.
    static const char block[4096] = {};
    int error = 0;
    // A whole block can be refused while a few bytes still fit; the second pass with single bytes
    // takes those. The error returned is that of the last pass.
    for (size_t chunk : {sizeof block, size_t(1)}) {
        for (;;) {
            if (::write(fd, block, chunk) > 0)
                continue;
            error = errno;
            break;
        }
    }
    return error;
}

// The files and folders below the folder (relative paths, sorted), those
// of the file system's own left out.
QStringList EntriesBelow(const QString &folder, const std::function<bool(const QString &)> &own)
{
    QStringList out;
    const QDir root(folder);
    // Hidden lists dot names, and System lists broken links and device nodes, which would
    // otherwise be missed.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (!own(relative))
            out << relative;
    }
    // The iterator gives no fixed order, so sorting makes two listings comparable.
    out.sort();
    return out;
}

// The tmpfs that holds the image, and the size the file system says it has.
const qint64 ThinDiskRoom = 4 * 1024 * 1024;
// Sixteen times the room beneath it, so ext2 still counts free blocks when the tmpfs has none.
const qint64 ThinImageSize = 64 * 1024 * 1024;

// Runs a tool to its end; what went wrong, empty when nothing did.
QString RunTool(const QString &program, const QStringList &arguments)
{
    QProcess p;
    // Error output is merged so that readAll() below carries the tool's own message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted())
        return program + QStringLiteral(": ") + p.errorString();
    // -1 waits without limit instead of the default 30 seconds.
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll()).trimmed();
    return QString();
}

} // namespace

QString NoSpaceReason()
{
    // Uses the context and source text Qt itself has for ENOSPC, so the result follows an
    // installed translation as Qt's own message does.
    return QCoreApplication::translate("QIODevice", "No space left on device");
}

bool MakeFullDevice(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Making a device node needs privilege, so other users get a link to the system's node. Either
    // call fails when the path already exists.
    if (::geteuid() == 0)
        return ::mknod(name.constData(), S_IFCHR | 0666, makedev(FullMajor, FullMinor)) == 0;
    return ::symlink("/dev/full", name.constData()) == 0;
}

bool IsFullDevice(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    if (::lstat(name.constData(), &st) != 0)
        return false;
    // lstat() described the link itself, so stat() fills st again with the target before the
    // device numbers are compared.
    if (S_ISLNK(st.st_mode))
        return QFileInfo(path).symLinkTarget() == QStringLiteral("/dev/full") && ::stat(name.constData(), &st) == 0 &&
               IsFullDeviceNode(st);
    return IsFullDeviceNode(st);
}

TFullFileSystem::TFullFileSystem(qint64 size)
{
    FWhy = CannotMount(FDir);
    if (!FWhy.isEmpty())
        return;
    FPath = FDir.filePath(QStringLiteral("full"));
    FWhy = MountTmpfs(FPath, size, "0755");
    FMounted = FWhy.isEmpty();
}

TFullFileSystem::~TFullFileSystem()
{
    // Runs before the members are destroyed, so the temporary folder is removed without the mount
    // on it. MNT_DETACH succeeds even while a file there is open.
    if (FMounted)
        ::umount2(QFile::encodeName(FPath).constData(), MNT_DETACH);
}

QString TFullFileSystem::FilePath(const QString &name) const { return QDir(FPath).filePath(name); }

bool TFullFileSystem::Put(const QString &name, const QByteArray &bytes)
{
    const QString path = FilePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // flush() hands Qt's buffer to the system, so a refusal shows here and not unnoticed at
    // closing.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush() && file.error() == QFileDevice::NoError;
}

bool TFullFileSystem::Fill(qint64 room)
{
    if (!FMounted)
        return false;
    const int fd = ::open(QFile::encodeName(FilePath(QString::fromLatin1(FillerName))).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const int error = WriteUntilFull(fd);
    // The room given back from the filler's end, in whole pages.
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    // Rounds up to whole pages: with 4096-byte pages, a room of 5000 gives 8192, 1 gives 4096 and
    // 0 gives 0, which skips the truncation.
    const qint64 freed = (room + page - 1) / page * page;
    struct stat st = {};
    const bool left = freed == 0 || (::fstat(fd, &st) == 0 && st.st_size >= freed &&
                                     ::ftruncate(fd, off_t(st.st_size - freed)) == 0);
    ::close(fd);
    // Stopping for any reason other than a full file system counts as failure.
    return error == ENOSPC && left;
}

QStringList TFullFileSystem::Entries() const
{
    return EntriesBelow(FPath, [](const QString &relative) { return relative == QLatin1String(FillerName); });
}

TThinFileSystem::TThinFileSystem()
{
    FWhy = CannotMount(FDir);
    if (!FWhy.isEmpty())
        return;
    FDisk = FDir.filePath(QStringLiteral("disk"));
    FPath = FDir.filePath(QStringLiteral("thin"));
    QDir().mkpath(FPath);
    FWhy = MountTmpfs(FDisk, ThinDiskRoom, "0700");
    if (!FWhy.isEmpty())
        return;
    // Recorded apart from FMounted, so the destructor releases the tmpfs even when a later step
    // fails.
    FDiskMounted = true;
    const QString image = QDir(FDisk).filePath(QStringLiteral("image"));
    {
        // Sparse: the disk's room goes only to what is written.
        const int fd = ::open(QFile::encodeName(image).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const bool sized = fd >= 0 && ::ftruncate(fd, ThinImageSize) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!sized) {
            FWhy = QStringLiteral("image: ") + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
    }
    FWhy = RunTool(QStringLiteral("mke2fs"), {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-t"),
                                              QStringLiteral("ext2"), image});
    if (!FWhy.isEmpty())
        return;
    // The loop device goes with the file system when it is unmounted.
    FWhy = RunTool(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("ext2"), QStringLiteral("-o"),
                                             QStringLiteral("loop,errors=continue"), image, FPath});
    FMounted = FWhy.isEmpty();
}

TThinFileSystem::~TThinFileSystem()
{
    // The ext2 goes first because its image lies on the tmpfs.
    if (FMounted)
        ::umount2(QFile::encodeName(FPath).constData(), MNT_DETACH);
    if (FDiskMounted)
        ::umount2(QFile::encodeName(FDisk).constData(), MNT_DETACH);
}

QString TThinFileSystem::FilePath(const QString &name) const { return QDir(FPath).filePath(name); }

bool TThinFileSystem::Put(const QString &name, const QByteArray &bytes)
{
    const QString path = FilePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    // Pushes the data through ext2 into the image while the tmpfs still has room; after Fill() it
    // could no longer get there.
    return ::syncfs(file.handle()) == 0;
}

bool TThinFileSystem::Fill()
{
    if (!FMounted)
        return false;
    // Whatever the file system still holds in memory goes to the disk first.
    const int root = ::open(QFile::encodeName(FPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0)
        return false;
    const bool synced = ::syncfs(root) == 0;
    ::close(root);
    // The filler lies beside the image, not inside the ext2, so Entries() has no need to leave it
    // out.
    const int fd = ::open(QFile::encodeName(QDir(FDisk).filePath(QString::fromLatin1(FillerName))).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const int error = WriteUntilFull(fd);
    ::close(fd);
    return synced && error == ENOSPC;
}

// The shortage beneath the image can reach a flush as either error, so both texts are given.
QStringList TThinFileSystem::FlushReasons() { return {NoSpaceReason(), qt_error_string(EIO)}; }

QStringList TThinFileSystem::Entries() const
{
    return EntriesBelow(FPath, [](const QString &relative) {
        // The slash keeps a name such as "lost+found2" in the list.
        return relative == QLatin1String("lost+found") || relative.startsWith(QLatin1String("lost+found/"));
    });
}
