#include "FileModes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

bool StatOf(const QString &path, struct stat &st)
{
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

struct TAclEntry {
    uint16_t Tag;
    uint16_t Perm;
    uint32_t Id;
};

// An access list in the form the kernel takes it as an extended attribute.
QByteArray AclValue(std::initializer_list<TAclEntry> entries)
{
    QByteArray value(int(sizeof(posix_acl_xattr_header) + entries.size() * sizeof(posix_acl_xattr_entry)), '\0');
    char *at = value.data();
    qToLittleEndian<uint32_t>(POSIX_ACL_XATTR_VERSION, at);
    at += sizeof(posix_acl_xattr_header);
    for (const TAclEntry &e : entries) {
        qToLittleEndian<uint16_t>(e.Tag, at);
        qToLittleEndian<uint16_t>(e.Perm, at + 2);
        qToLittleEndian<uint32_t>(e.Id, at + 4);
        at += sizeof(posix_acl_xattr_entry);
    }
    return value;
}

// The owner, the owning group and `group` get `perm`, others nothing. The
// entry of `group` stays whatever group the owner gives the file, and a
// change of mode that opens the group bits opens it too (the mask).
QByteArray GroupAcl(gid_t group, uint16_t perm)
{
    const auto none = uint32_t(ACL_UNDEFINED_ID);
    return AclValue({{ACL_USER_OBJ, perm, none},
                     {ACL_GROUP_OBJ, perm, none},
                     {ACL_GROUP, perm, uint32_t(group)},
                     {ACL_MASK, perm, none},
                     {ACL_OTHER, 0, none}});
}

} // namespace

QFileDevice::Permissions CopyModeOf(const QString &original)
{
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileInfo info(original);
    if (!info.exists())
        return owner;
    return (info.permissions() & (owner | QFileDevice::ReadGroup)) | owner;
}

bool CreateClosedFile(const QString &path, TCopyWriter writer)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    bool ok = true;
    if (writer == TCopyWriter::Server) {
        // The server reaches the file through the group of its folder; a
        // folder without the set-group-ID bit does not pass it on.
        struct stat folder = {};
        struct stat file = {};
        ok = StatOf(QFileInfo(path).absolutePath(), folder) && ::fstat(fd, &file) == 0
          && (file.st_gid == folder.st_gid || ::fchown(fd, uid_t(-1), folder.st_gid) == 0)
          && ::fchmod(fd, S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP) == 0;
    }
    ::close(fd);
    if (!ok)
        ::unlink(QFile::encodeName(path).constData());
    return ok;
}

bool RestrictCopyMode(const QString &copy, const QString &original)
{
    return QFile::setPermissions(copy, CopyModeOf(original));
}

bool MakeFolders(const QString &folder)
{
    const QString target = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    QString at = target;
    struct stat st = {};
    while (!StatOf(at, st)) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).absolutePath();
        if (parent == at)
            return false;
        at = parent;
    }
    for (const QString &path : missing) {
        struct stat parent = {};
        if (!StatOf(QFileInfo(path).absolutePath(), parent))
            return false;
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), S_IRWXU) != 0) {
            // Made meanwhile by somebody else: theirs as it is.
            if (errno == EEXIST && StatOf(path, st) && S_ISDIR(st.st_mode))
                continue;
            return false;
        }
        // The group first: a set-group-ID bit is kept only for a group of
        // this process. A group this process is not in stays its own.
        if (StatOf(path, st) && st.st_gid != parent.st_gid)
            (void)::chown(name.constData(), uid_t(-1), parent.st_gid);
        ::chmod(name.constData(), S_IRWXU | (parent.st_mode & (S_ISGID | S_IRWXG)));
    }
    return StatOf(target, st) && S_ISDIR(st.st_mode);
}

bool ShareFilesWithGroup(const QString &folder, QString *error)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat st = {};
    const auto failed = [&](const QString &path) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    if (::stat(name.constData(), &st) != 0)
        return failed(folder);
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return failed(folder);
    }
    if ((st.st_mode & S_IRWXG) != S_IRWXG)
        return true;
    const uid_t self = ::geteuid();
    const auto mayChange = [self](const struct stat &s) { return self == 0 || s.st_uid == self; };
    if (mayChange(st)) {
        const QByteArray list = GroupAcl(st.st_gid, ACL_READ | ACL_WRITE | ACL_EXECUTE);
        if (::setxattr(name.constData(), "system.posix_acl_default", list.constData(), size_t(list.size()), 0) != 0)
            return failed(folder);
    }
    // The files made before the folder had its list (or before this
    // program gave it one).
    const QByteArray fileList = GroupAcl(st.st_gid, ACL_READ | ACL_WRITE);
    bool ok = true;
    for (const QString &entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray path = QFile::encodeName(QDir(folder).filePath(entry));
        struct stat file = {};
        // Never through a link, nor onto a file that has a name elsewhere.
        if (::lstat(path.constData(), &file) != 0 || !S_ISREG(file.st_mode) || file.st_nlink != 1 || !mayChange(file))
            continue;
        if (::lsetxattr(path.constData(), "system.posix_acl_access", fileList.constData(), size_t(fileList.size()), 0)
            != 0) {
            failed(QFile::decodeName(path));
            ok = false;
        }
    }
    return ok;
}

bool IsServiceFolder(const QString &folder)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return st.st_uid == ::geteuid() && !(st.st_mode & S_IWOTH);
}
