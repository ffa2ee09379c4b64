#include "FileModes.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QFileDevice::Permissions CopyModeOf(const QString &original)
{
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileInfo info(original);
    if (!info.exists())
        return owner;
    return (info.permissions() & (owner | QFileDevice::ReadGroup)) | owner;
}

bool CreateClosedFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool RestrictCopyMode(const QString &copy, const QString &original)
{
    return QFile::setPermissions(copy, CopyModeOf(original));
}

bool IsServiceFolder(const QString &folder)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return st.st_uid == ::geteuid() && !(st.st_mode & S_IWOTH);
}
