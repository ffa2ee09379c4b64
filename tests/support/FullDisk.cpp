#include "FullDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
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

} // namespace

QString NoSpaceReason()
{
    return QCoreApplication::translate("QIODevice", "No space left on device");
}

bool MakeFullDevice(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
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
    if (S_ISLNK(st.st_mode))
        return QFileInfo(path).symLinkTarget() == QStringLiteral("/dev/full") && ::stat(name.constData(), &st) == 0 &&
               IsFullDeviceNode(st);
    return IsFullDeviceNode(st);
}

TFullFileSystem::TFullFileSystem(qint64 size)
{
    if (::geteuid() != 0) {
        FWhy = QStringLiteral("mounting a small file system needs root");
        return;
    }
    if (!FDir.isValid()) {
        FWhy = QStringLiteral("no temporary folder");
        return;
    }
    FPath = FDir.filePath(QStringLiteral("full"));
    QDir().mkpath(FPath);
    if (::mount("tmpfs", QFile::encodeName(FPath).constData(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                QStringLiteral("size=%1,mode=0755").arg(size).toLatin1().constData()) != 0) {
        FWhy = QStringLiteral("mount: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    FMounted = true;
}

TFullFileSystem::~TFullFileSystem()
{
    if (FMounted)
        ::umount2(QFile::encodeName(FPath).constData(), MNT_DETACH);
}

QString TFullFileSystem::FilePath(const QString &name) const { return QDir(FPath).filePath(name); }

bool TFullFileSystem::Put(const QString &name, const QByteArray &bytes)
{
    const QString path = FilePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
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
    // Pages first, then single bytes, until the file system takes no more.
    static const char block[4096] = {};
    int error = 0;
    for (size_t chunk : {sizeof block, size_t(1)}) {
        for (;;) {
            const ssize_t written = ::write(fd, block, chunk);
            if (written > 0)
                continue;
            error = errno;
            break;
        }
    }
    // The room given back from the filler's end, in whole pages.
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    const qint64 freed = (room + page - 1) / page * page;
    struct stat st = {};
    const bool left = freed == 0 || (::fstat(fd, &st) == 0 && st.st_size >= freed &&
                                     ::ftruncate(fd, off_t(st.st_size - freed)) == 0);
    ::close(fd);
    return error == ENOSPC && left;
}

QStringList TFullFileSystem::Entries() const
{
    QStringList out;
    const QDir root(FPath);
    QDirIterator it(FPath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (relative != QLatin1String(FillerName))
            out << relative;
    }
    out.sort();
    return out;
}
