#include "IBEnvironment.h"

#include "IBLog.h"

#include "DataRoot.h"
#include "FileModes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
QMutex &EnvLock()
{
    static QMutex lock;
    return lock;
}
bool gStarted = false; // the client library has been (or is being) used
bool gExplicit = false;

QString ExecutableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self.symLinkTarget()).absolutePath();
}

bool SetFirebirdVariable(const QString &configDir)
{
    const QString dir = QDir(configDir).absolutePath();
    if (!QFileInfo::exists(dir + QStringLiteral("/firebird.conf")))
        return false;
    setenv("FIREBIRD", QFile::encodeName(dir).constData(), 1);
    return true;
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
// entry of `group` stays whatever group the file is given later, and a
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

// The engine gives each lock file it opens the group "firebird" where it
// may (as root the user "firebird" too, every time it opens the file) and
// the mode 0660. So that the programs of the lock folder's group open the
// files all the same, whoever made them: a default access list on the
// folder, which every file made in it takes, names the folder's group, and
// so does the list of every file in it already that this process may
// change (those made before the folder had its list). Nothing for a folder
// closed to its group; the folder's list is left as it is where only its
// owner may set it. False when the file system keeps no access lists
// (`error` says why).
bool ShareLockFiles(const QString &folder, QString &error)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat st = {};
    const auto failed = [&error](const QString &path) {
        error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    };
    if (::stat(name.constData(), &st) != 0)
        return failed(folder);
    if (!S_ISDIR(st.st_mode) || (st.st_mode & S_IRWXG) != S_IRWXG)
        return true;
    const uid_t self = ::geteuid();
    const auto mayChange = [self](const struct stat &s) { return self == 0 || s.st_uid == self; };
    if (mayChange(st)) {
        const QByteArray list = GroupAcl(st.st_gid, ACL_READ | ACL_WRITE | ACL_EXECUTE);
        if (::setxattr(name.constData(), "system.posix_acl_default", list.constData(), size_t(list.size()), 0) != 0)
            return failed(folder);
    }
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

} // namespace

QString IBDefaultConfigDir()
{
    return ExecutableDir() + QStringLiteral("/firebird");
}

bool IBInitEnvironment(const QString &configDir)
{
    QMutexLocker guard(&EnvLock());
    if (gStarted || !SetFirebirdVariable(configDir))
        return false;
    gExplicit = true;
    return true;
}

void IBEnsureEnvironment()
{
    QMutexLocker guard(&EnvLock());
    if (gStarted)
        return;
    gStarted = true;
    // Every program of ours that opens the same files must share one lock
    // folder, and programs of other data roots or users must not share it.
    IBUseLockFolder(DataRoot());
    if (gExplicit)
        return;
    const QString dir = IBDefaultConfigDir();
    if (!SetFirebirdVariable(dir))
        IBLog(QStringLiteral("Firebird configuration not found in %1; the system configuration is used").arg(dir));
}

QString IBLockFolder(const QString &dataRoot)
{
    return QDir(dataRoot).absoluteFilePath(QStringLiteral("firebird-lock"));
}

QString IBUseLockFolder(const QString &dataRoot)
{
    const QByteArray set = qgetenv("FIREBIRD_LOCK");
    if (!set.isEmpty())
        return QFile::decodeName(set);
    const QString folder = IBLockFolder(dataRoot);
    // The programs of the data root's group share the engine's lock files
    // through it, as they share the folders of the databases.
    MakeFolders(folder);
    QString error;
    if (!ShareLockFiles(folder, error))
        IBLog(QStringLiteral("The engine's lock files in %1 are not shared with the folder's group: %2")
                  .arg(folder, error));
    ::setenv("FIREBIRD_LOCK", QFile::encodeName(folder).constData(), 1);
    return folder;
}
