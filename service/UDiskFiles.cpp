#include "UDiskFiles.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QString ErrnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

} // namespace

qint64 FreeDiskSpace(const QString &folder)
{
    struct statvfs st = {};
    if (::statvfs(QFile::encodeName(folder).constData(), &st) != 0)
        return -1;
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

bool SwapFiles(const QString &first, const QString &second, const QString &keep, QString *formerFirst,
               QString *error)
{
    const QByteArray a = QFile::encodeName(first);
    const QByteArray b = QFile::encodeName(second);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0) {
        *formerFirst = second;
        return true;
    }
    const int code = errno;
    if (code != EINVAL && code != ENOSYS && code != EOPNOTSUPP) {
        if (error)
            *error = ErrnoText(code);
        return false;
    }
    return ReplaceKeepingFormer(first, second, keep, formerFirst, error);
}

bool ReplaceKeepingFormer(const QString &first, const QString &second, const QString &keep, QString *formerFirst,
                          QString *error)
{
    // A second name keeps the first file while the second takes its place;
    // link refuses an existing name.
    const QByteArray a = QFile::encodeName(first);
    const QByteArray b = QFile::encodeName(second);
    const QByteArray k = QFile::encodeName(keep);
    if (::link(a.constData(), k.constData()) != 0) {
        if (error)
            *error = ErrnoText(errno);
        return false;
    }
    if (::rename(b.constData(), a.constData()) != 0) {
        const int renameCode = errno;
        ::unlink(k.constData());
        if (error)
            *error = ErrnoText(renameCode);
        return false;
    }
    *formerFirst = keep;
    return true;
}

bool CopyFileAccess(const QString &from, const QString &to, QString *error)
{
    struct stat st = {};
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    if (::stat(f.constData(), &st) != 0 || ::chmod(t.constData(), st.st_mode & 07777) != 0) {
        if (error)
            *error = ErrnoText(errno);
        return false;
    }
    // Only the superuser may give the file away; others keep their own.
    if (::geteuid() == 0 && ::chown(t.constData(), st.st_uid, st.st_gid) != 0) {
        if (error)
            *error = ErrnoText(errno);
        return false;
    }
    return true;
}
