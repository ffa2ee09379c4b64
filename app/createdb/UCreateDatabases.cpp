/*
 * Creates the program's three databases under a root folder by running one SQL script for each,
 * then brings them up to date. CreateDatabaseSet drives the work: it takes the paths from
 * DatabaseSetIn, refuses to overwrite existing files, runs the scripts and calls Upgrade. A
 * failure from the scripts onward removes all three files, so no partial set remains.
 */
#include "UCreateDatabases.h"

#include "IBScript.h"
#include "IBSQL.h"
#include "UUsersDatabase.h"
#include "UdmData.h"
#include "UpdateSQLs.h"
#include "Util.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

TDatabaseSet DatabaseSetIn(const QString &root)
{
    const QDir dir(root);
    return {dir.absolutePath(), dir.absoluteFilePath(UsersDatabaseFile), dir.absoluteFilePath(NormativeDomainFile),
            dir.absoluteFilePath(MainDomainFile)};
}

QString DefaultSqlDir()
{
    // Without an application object the folder comes from the Linux link to the running
    // executable, so /opt/x/prog gives /opt/x/sql.
    const QString exe = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
    return exe + QStringLiteral("/sql");
}

namespace {

void Upgrade(const TDatabaseSet &set, const TIBAccount &account)
{
    TIBDatabase ndi;
    ndi.SetDatabaseName(set.Normative);
    ndi.SetAccount(account);
    ndi.Open();
    TIBDatabase proj;
    proj.SetDatabaseName(set.Projects);
    proj.SetAccount(account);
    proj.Open();
    {
        // This block destroys both statements before their databases are closed below.
        TIBSQL sqNdi(ndi);
        TIBSQL sqProj(proj);
        AddDocumentsDC(sqProj);
        UpdateSQLs(sqNdi, sqProj);
    }
    proj.Close();
    ndi.Close();

    TIBDatabase users;
    try {
        ConnectUsersDatabase(users, set.Users, account, set.Root);
    } catch (const EInvalid &e) {
        // Rethrown as EIBError, the type CreateDatabaseSet itself throws.
        throw EIBError(QString::fromUtf8(e.what()));
    }
    users.Close();
}

} // namespace

TDatabaseSet CreateDatabaseSet(const QString &root, const QString &sqlDir, const TIBAccount &account)
{
    const TDatabaseSet set = DatabaseSetIn(root);
    // All three are checked before anything is written; the cleanup below relies on this to delete
    // only files made by this call.
    for (const QString &file : {set.Users, set.Normative, set.Projects})
        if (QFileInfo::exists(file))
            throw EIBError(QStringLiteral("The database %1 exists already").arg(file));
    for (const QString &file : {set.Users, set.Normative, set.Projects})
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
            throw EIBError(QStringLiteral("The folder of %1 cannot be created").arg(file));
    const QDir scripts(sqlDir);
    try {
        IBCreateDatabaseFromScript(set.Normative, account, scripts.filePath(QStringLiteral("normative.sql")));
        IBCreateDatabaseFromScript(set.Projects, account, scripts.filePath(QStringLiteral("projects.sql")));
        IBCreateDatabaseFromScript(set.Users, account, scripts.filePath(QStringLiteral("users.sql")));
        Upgrade(set, account);
    } catch (...) {
        // Folders made by mkpath stay; removing a file not yet created merely returns false.
        for (const QString &file : {set.Users, set.Normative, set.Projects})
            QFile::remove(file);
        throw;
    }
    return set;
}
