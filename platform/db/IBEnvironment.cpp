#include "IBEnvironment.h"

#include "IBLog.h"

#include "DataRoot.h"
#include "FileModes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cstdlib>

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
    // through it, as they share the folders of the databases. The engine
    // gives each lock file it opens the group "firebird" where it may (all
    // of them when it runs as root) and the mode 0660: the folder's access
    // list keeps the files open to the data root's group all the same.
    MakeFolders(folder);
    QString error;
    if (!ShareFilesWithGroup(folder, &error))
        IBLog(QStringLiteral("The engine's lock files in %1 are not shared with the folder's group: %2")
                  .arg(folder, error));
    ::setenv("FIREBIRD_LOCK", QFile::encodeName(folder).constData(), 1);
    return folder;
}
