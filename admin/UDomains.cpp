/*
 * Registers, changes and removes domains, which are rows of DOMENF, and checks, creates, copies or
 * restores the database files behind them. The functions that read or write rows use a database
 * the caller has opened and let engine errors through; those that write commit with
 * CommitRetaining, so the caller's transaction stays usable. The probes of a file open a
 * connection of their own and turn engine errors into a return value and a log line. The routines
 * that produce a file first move an existing one aside to ".bak" and give up when that fails, so a
 * target is not overwritten in place.
 */
#include "UDomains.h"
#include "FileModes.h"

#include "IBLog.h"
#include "IBSQL.h"
#include "Translation.h"
#include "UAdminDialogs.h"
#include "UAdminGlobals.h"
#include "UAdminHelpers.h"
#include "UDatabaseTools.h"
#include "UFailureText.h"
#include "IBServices.h"
#include "UGroupRights.h"
#include "UUsersDatabase.h"
#include "UserFile.h"
#include "Util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

// The key is trimmed and upper-cased before the lookup, so " проекты " is found too. An entry of
// the list must therefore be written in capitals to match. ExcludeDomain relies on this to keep
// these rows.
bool IsBuiltInDomain(const QString &key)
{
    static const QStringList builtIn = {MainDomainKey, NormativeDomainKey, QStringLiteral("НОРМАТИВНАЯ БАЗА ДСТУ"),
                                        QStringLiteral("ПРОЕКТЫ ДСТУ"), QStringLiteral("ПРОЕКТЫ")};
    return builtIn.contains(key.trimmed().toUpper());
}

QString DomainServerPrefix(const QString &serverIp, const QString &port, const TAdminGlobals &g)
{
    const QString server = serverIp.trimmed().isEmpty() ? g.ServiceHost : serverIp.trimmed();
    const QString p = port.trimmed().isEmpty() ? g.DbPort : port.trimmed();
    return server + QLatin1Char('/') + p;
}

QString DomainConnection(const QString &serverIp, const QString &port, const QString &path, const TAdminGlobals &g)
{
    // A blank server means a file of this machine. The port is then ignored, and the default
    // service host of DomainServerPrefix is not used.
    if (serverIp.trimmed().isEmpty())
        return LocalDatabaseConnection(g, path);
    return DomainServerPrefix(serverIp, port, g) + QLatin1Char(':') + path.trimmed();
}

// The number of other connections to the database, or a negative code: -1 for a local file that
// does not exist, -2 when the database could not be opened or asked. Callers must not read a
// negative result as a count.
int CountAttachments(const QString &connection, const TIBAccount &account)
{
    // Only a text without a colon is looked up on the disk. One with a colon may name a file on a
    // server, which this machine cannot see, so the engine has to decide.
    if (!connection.contains(QLatin1Char(':')) && !QFileInfo::exists(connection))
        return -1;
    TIBDatabase db;
    try {
        db.SetDatabaseName(connection);
        db.SetAccount(account);
        db.Open();
    } catch (const EIBError &e) {
        IBLog(QStringLiteral("Attachments: ") + OpenFailureText(e, connection));
        return -2;
    }
    try {
        TIBSQL q(db);
        TCloseQuery closing{q};
        // The probe's own connection is left out, otherwise the count would be at least 1. The
        // engine's internal attachments are left out by the system flag; COALESCE counts a row
        // without a flag as a user's.
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                "AND COALESCE(MON$SYSTEM_FLAG, 0) = 0"));
        q.ExecQuery();
        const int count = q.Fields(0).AsInteger();
        q.Close();
        db.Close();
        return count;
    } catch (const EIBError &e) {
        IBLog(QStringLiteral("Attachments of %1: %2").arg(connection, e.Message()));
        db.ForceClose();
        return -2;
    }
}

// The values are filled by position, so their order must follow the fields of TDomainFileKind. The
// extension carries no dot, because CompleteFilePath adds it. A kind other than 1, 2 or 3 gives
// the projects entry; RestoreProjectsDatabase asks for it with kind 0.
TDomainFileKind DomainFileKind(int kind, const TAdminGlobals &g)
{
    const QString data = g.ProgramFolder + DataFolderName;
    const QString dstu = g.ProgramFolder + DataDstuFolderName;
    // Two semicolons separate the filters of a Qt file dialog, so this text is appended to the
    // first filter of each kind.
    const QString all = QStringLiteral(";;") + Tr(QStringLiteral("Все файлы")) + QStringLiteral(" (*)");
    switch (kind) {
    case 1:
        return {data, Tr(QStringLiteral("Файл нормативной базы")) + QStringLiteral(" (*.GDB)") + all, QStringLiteral("GDB"),
                Tr(QStringLiteral("Файл нормативной базы ")), QStringLiteral("CONSTELEM"),
                Tr(QStringLiteral("Создать файл нормативной базы?"))};
    case 2:
        return {dstu, Tr(QStringLiteral("Файл пользовательской базы")) + QStringLiteral(" (*.GDU)") + all,
                QStringLiteral("GDU"), Tr(QStringLiteral("Файл нормативной базы")), QStringLiteral("BOOK"),
                Tr(QStringLiteral("Создать файл нормативной базы ДСТУ?"))};
    case 3:
        return {dstu, Tr(QStringLiteral("Файл базы компаний")) + QStringLiteral(" (*.GDU)") + all, QStringLiteral("GDU"),
                Tr(QStringLiteral("Файл базы компаний")), QStringLiteral("COMPLIST"),
                Tr(QStringLiteral("Создать файл базы проектов ДСТУ?"))};
    default:
        return {data, Tr(QStringLiteral("Файл базы проектов")) + QStringLiteral(" (*.GDP)") + all, QStringLiteral("GDP"),
                // The projects databases of this system are told by their
                // table of projects (they have no table of users).
                Tr(QStringLiteral("Файл базы проектов")), QStringLiteral("PROJECTS"),
                Tr(QStringLiteral("Создать файл базы проектов?"))};
    }
}

// Adds only what is missing: for kind 1 "base" becomes "base.GDB" in the data folder, while
// "C:/x/base" keeps its folder and gets the extension alone. A blank text stays empty.
QString CompleteFilePath(const QString &path, int kind, const TAdminGlobals &g)
{
    QString p = path.trimmed();
    if (p.isEmpty())
        return p;
    const TDomainFileKind k = DomainFileKind(kind, g);
    if (!p.contains(QLatin1Char('/')) && !p.contains(QLatin1Char('\\')))
        p = QDir(k.Folder).filePath(p);
    // Whatever follows the last dot counts as an extension, so "my.base" is left as it is.
    if (QFileInfo(p).suffix().isEmpty())
        p += QLatin1Char('.') + k.Extension;
    return p;
}

bool IsNetworkSharePath(const QString &path)
{
    const QString p = path.trimmed();
    return p.startsWith(QLatin1String("//")) || p.startsWith(QLatin1String("\\\\"));
}

// A domain counts as registered when its name is taken, or when a row has the same file on the
// same server and port. nameExists tells the two apart: it is true only for the name.
bool IsDomainRegistered(TIBDatabase &db, const QString &path, const QString &name, const QString &serverText,
                        bool &nameExists)
{
    nameExists = false;
    TIBSQL q(db);
    TCloseQuery closing{q};
    // The name is compared by the database as given, without trimming; the file and the server
    // below are compared here, ignoring case.
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM DOMENF WHERE NAMEW = :NAMEW"));
    q.ParamByName(QStringLiteral("NAMEW")).SetString(name);
    q.ExecQuery();
    if (q.Fields(0).AsInteger() >= 1) {
        nameExists = true;
        return true;
    }
    q.SetSQL(QStringLiteral("SELECT FILENAME, SERVERIP, PORTIP FROM DOMENF"));
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        // The row's server and port are joined as stored, with no defaults filled in. serverText
        // must have the same "host/port" form to match.
        const QString server = q.Fields(1).AsString().trimmed() + QLatin1Char('/') + q.Fields(2).AsString().trimmed();
        if (q.Fields(0).AsString().trimmed().compare(path.trimmed(), Qt::CaseInsensitive) == 0
            && server.compare(serverText, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// True when the database opens, has the marker table and the GETVERSION procedure, and reports
// exactly StructureVersion; a newer structure is refused like an older one. Otherwise `error`
// holds a text for the user.
bool CheckDatabaseVersion(const QString &connection, const TIBAccount &account, const QString &markerTable,
                          QString &error)
{
    error.clear();
    TIBDatabase db;
    try {
        db.SetDatabaseName(connection);
        db.SetAccount(account);
        db.Open();
    } catch (const EIBError &e) {
        // The connection tried, then the cause (by the engine's codes) and
        // the engine's reason.
        const QString cause = CauseWording(FailureCause(e));
        error = FailureText(Tr(QStringLiteral("Ошибка подключения к базе данных.")) + QLatin1Char('\n') + connection
                                + (cause.isEmpty() ? QString() : QLatin1Char('\n') + cause),
                            e.Message());
        IBLog(QStringLiteral("Domain check: ") + error);
        return false;
    }
    try {
        TIBSQL q(db);
        TCloseQuery closing{q};
        // Counts the columns of the marker table, so any number above 0 means it exists. Firebird
        // keeps unquoted names in capitals, so the marker must be given in capitals.
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T"));
        q.ParamByName(QStringLiteral("T")).SetString(markerTable);
        q.ExecQuery();
        const bool marker = q.Fields(0).AsInteger() > 0;
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'GETVERSION'"));
        q.ExecQuery();
        const bool procedure = q.Fields(0).AsInteger() > 0;
        // GETVERSION is selected from only once it is known to exist. A database of another type
        // thus gets its message without provoking an engine error.
        if (!marker || !procedure) {
            error = Tr(QStringLiteral("Ошибка типа базы данных."));
        } else {
            q.SetSQL(QStringLiteral("SELECT * FROM GETVERSION"));
            q.ExecQuery();
            // A procedure that returns no row counts as version 0.
            const int version = q.Eof() ? 0 : q.Fields(0).AsInteger();
            if (version != StructureVersion)
                error = Tr(QStringLiteral("Ошибка версии базы данных.")) + QLatin1Char('\n')
                      + Tr(QStringLiteral("Требуемая версия %d")).replace(QStringLiteral("%d"), QString::number(StructureVersion))
                      + QLatin1Char('\n')
                      + Tr(QStringLiteral("Версия подключаемой базы %d")).replace(QStringLiteral("%d"), QString::number(version));
        }
        q.Close();
        db.Close();
    } catch (const EIBError &e) {
        IBLog(QStringLiteral("Domain check of %1: %2").arg(connection, e.Message()));
        db.ForceClose();
        // The connection already worked, so a query that fails here is told as a wrong type of
        // database; the engine's own text goes to the log only.
        error = Tr(QStringLiteral("Ошибка типа базы данных."));
    }
    return error.isEmpty();
}

// Inserts the row under a new key and returns that key. The name and the file name are stored as
// given, so the caller must have completed and trimmed them.
QString AddDomain(TIBDatabase &db, const TDomainValues &values, int kind)
{
    const QString key = GetNewId();
    TIBSQL q(db);
    TCloseQuery closing{q};
    q.SetSQL(QStringLiteral("INSERT INTO DOMENF (NAMEW, VERSION, FILENAME, FLREADON, SERVERIP, PORTIP, SERVERNM, NAMEU, "
                            "FLDELETED, DMNTYPE) VALUES (:NAMEW, :VERSION, :FILENAME, 0, :SERVERIP, :PORTIP, NULL, :NAMEU, "
                            "'A', :DMNTYPE)"));
    // Blank values are stored as NULL, others trimmed.
    const auto text = [&](const char *name, const QString &value) {
        if (value.trimmed().isEmpty())
            q.ParamByName(QString::fromLatin1(name)).SetNull();
        else
            q.ParamByName(QString::fromLatin1(name)).SetString(value.trimmed());
    };
    q.ParamByName(QStringLiteral("NAMEW")).SetString(values.Name);
    q.ParamByName(QStringLiteral("VERSION")).SetInteger(StructureVersion);
    q.ParamByName(QStringLiteral("FILENAME")).SetString(values.FileName);
    // A norms base keeps its server and port too: without them a remote
    // base would be opened as a local path.
    text("SERVERIP", values.ServerIp);
    text("PORTIP", values.Port);
    q.ParamByName(QStringLiteral("NAMEU")).SetString(key);
    q.ParamByName(QStringLiteral("DMNTYPE")).SetInteger(kind);
    q.ExecQuery();
    q.Close();
    db.DefaultTransaction().CommitRetaining();
    // The row is committed before the administrators' group gets its right on the new key. If
    // granting the right raises, the domain stays registered.
    if (kind == DomainKindProjects)
        SetGroupRight(db, QStringLiteral("w"), key, AdminsGroupKey, DomainKindProjects);
    return key;
}

// Only a projects domain can be renamed; for other kinds values.Name is ignored. The kind and the
// VERSION of the row are not touched, and a key that matches no row changes nothing without an
// error.
void UpdateDomain(TIBDatabase &db, const QString &key, const TDomainValues &values, int kind)
{
    TIBSQL q(db);
    TCloseQuery closing{q};
    if (kind == DomainKindProjects)
        q.SetSQL(QStringLiteral("UPDATE DOMENF SET NAMEW = :NAMEW, FILENAME = :FILENAME, SERVERIP = :SERVERIP, "
                                "PORTIP = :PORTIP WHERE NAMEU = :NAMEU"));
    else
        q.SetSQL(QStringLiteral("UPDATE DOMENF SET FILENAME = :FILENAME, SERVERIP = :SERVERIP, PORTIP = :PORTIP "
                                "WHERE NAMEU = :NAMEU"));
    // NAMEW is a parameter of the first statement only, so this condition must stay the same as
    // the one that chose the SQL.
    if (kind == DomainKindProjects)
        q.ParamByName(QStringLiteral("NAMEW")).SetString(values.Name);
    q.ParamByName(QStringLiteral("FILENAME")).SetString(values.FileName);
    for (const auto &[name, value] : {std::pair{"SERVERIP", values.ServerIp}, std::pair{"PORTIP", values.Port}}) {
        if (value.trimmed().isEmpty())
            q.ParamByName(QString::fromLatin1(name)).SetNull();
        else
            q.ParamByName(QString::fromLatin1(name)).SetString(value.trimmed());
    }
    q.ParamByName(QStringLiteral("NAMEU")).SetString(key);
    q.ExecQuery();
    q.Close();
    db.DefaultTransaction().CommitRetaining();
}

// Removes the registration only; the database file stays on the disk. False means a built-in
// domain; true does not prove that a row with this key existed.
bool ExcludeDomain(TIBDatabase &db, const QString &key, int kind)
{
    if (IsBuiltInDomain(key))
        return false;
    // The roles of a projects domain are dropped while its row still exists.
    if (kind == DomainKindProjects)
        DropDomainRoles(db, key);
    TIBSQL q(db);
    TCloseQuery closing{q};
    q.SetSQL(QStringLiteral("DELETE FROM DOMENF WHERE NAMEU = :NAMEU"));
    q.ParamByName(QStringLiteral("NAMEU")).SetString(key);
    q.ExecQuery();
    q.Close();
    db.DefaultTransaction().CommitRetaining();
    return true;
}

bool RestoreIntoFile(const QString &target, const QString &archive, int kindCode, const QString &server,
                     const TAdminGlobals &g)
{
    try {
        MakeFolders(QFileInfo(target).absolutePath());
        QString bak;
        QString reason;
        // Must be read before RenameToBak: afterwards the target is gone, and RenameToBak also
        // returns true when there was nothing to move.
        const bool existed = QFileInfo::exists(target);
        if (!RenameToBak(target, bak, &reason)) {
            AdminMessage(Tr(QStringLiteral("Не удалось создать резервную копию базы данных. Восстановление из архива невозможно"))
                             + QLatin1Char('\n') + reason,
                         amIconError);
            return false;
        }
        // The target's name is free by now, so the restore runs without replacing. The ".bak" name
        // is passed along only when a file was really moved, so that a failed restore can give it
        // its old name back.
        const bool restored = RestoreDatabase(archive, target, server, existed ? bak : QString(), false, false, kindCode,
                                              ProgramTitle(), g.DbPassword, g.DbUser);
        // The old file is deleted only after a successful restore.
        if (restored && existed)
            QFile::remove(bak);
        return restored;
    } catch (const std::exception &e) {
        IBLog(QStringLiteral("Restore of %1: %2").arg(target, QString::fromUtf8(e.what())));
        return false;
    }
}

// Holds the routine that builds an empty projects database. It is returned by reference so that it
// can be assigned from outside; until then it is empty and CreateFromTemplate fails.
TProjectsDatabaseCreator &ProjectsDatabaseCreator()
{
    static TProjectsDatabaseCreator creator;
    return creator;
}

bool CreateFromTemplate(const QString &path, int kind, const TAdminGlobals &g)
{
    Q_UNUSED(kind);
    TAdminBusy busy;
    try {
        MakeFolders(QFileInfo(path).absolutePath());
        QString bak;
        if (!RenameToBak(path, bak))
            return false;
        if (!ProjectsDatabaseCreator())
            throw EIBError(QStringLiteral("No creator of projects databases"));
        ProjectsDatabaseCreator()(path, {g.DbUser, g.DbPassword});
        // Success is judged by the file being there after the call. The ".bak" of an earlier file
        // is kept, unlike after RestoreIntoFile.
        return QFileInfo::exists(path);
    } catch (const std::exception &e) {
        IBLog(QStringLiteral("Creating %1: %2").arg(path, QString::fromUtf8(e.what())));
        return false;
    }
}

// Makes a new norms base at `path` as a copy of the registered one, through a temporary archive,
// and puts the search file beside it. When no base is registered it returns false with an empty
// `error`.
bool CreateNormativeBaseFile(TIBDatabase &usersDb, const QString &path, int kind, const TAdminGlobals &g,
                             QString &error)
{
    TAdminBusy busy;
    error.clear();
    try {
        const QString source = GetNormativeBaseFileName(usersDb);
        if (source.isEmpty())
            return false;
        MakeFolders(QFileInfo(path).absolutePath());
        QString bak;
        if (!RenameToBak(path, bak, &error))
            return false;
        // The live base may be open elsewhere: it is copied by the engine.
        const QString archive = path + QStringLiteral(".copy.fbk");
        QFile::remove(archive);
        // Deletes the archive on every way out, exceptions included. It is declared before the
        // services object, so it is destroyed after it.
        struct TDropArchive {
            QString File;
            ~TDropArchive() { QFile::remove(File); }
        } drop{archive};
        TIBServices svc(LocalServerText(g), {g.DbUser, g.DbPassword});
        svc.Backup(source, archive, false);
        svc.Restore(archive, path, false, false);
        svc.Detach();
        const QString search = kind == 2 ? g.ProgramFolder + DataDstuFolderName + QStringLiteral("/NDIDSTU.SRC")
                                         : g.ProgramFolder + QStringLiteral("SEARCH.GDB");
        if (QFileInfo::exists(search)) {
            const QFileInfo target(path);
            // The search file takes the base's name without the last extension: "N.GDB" gets
            // "N.SRC", and "a.b.GDB" gets "a.b.SRC".
            const QString stem = target.absolutePath() + QLatin1Char('/') + target.completeBaseName();
            const QString searchCopy = stem + QStringLiteral(".SRC");
            // An earlier search file keeps its name until the new one is
            // whole, which then takes its place in one step; a copy of it
            // stays as ".sba".
            if (QFileInfo::exists(searchCopy) && !CopyUserFile(searchCopy, stem + QStringLiteral(".sba"), error))
                throw std::runtime_error(error.toStdString());
            // A search file that cannot be copied fails the whole call, and the handler below
            // removes the new base as well.
            if (!CopyUserFile(search, searchCopy, error))
                throw std::runtime_error(error.toStdString());
        }
        return true;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        IBLog(QStringLiteral("Copying the normative base into %1: %2").arg(path, error));
        QFile::remove(path);
        return false;
    }
}

bool RefuseWhenAttached(const QString &connection, const TIBAccount &account, const QString &impossible)
{
    // Only a positive count refuses. A missing file (-1) or a failed probe (-2) lets the caller go
    // on, so false does not prove that nobody is connected.
    if (CountAttachments(connection, account) <= 0)
        return false;
    AdminMessage(Tr(QStringLiteral("К базе данных подключены пользователи.")) + QStringLiteral(" \n") + impossible,
                 amIconWarning);
    return true;
}

// The name and the path are checked before the user is asked, and nothing on the disk changes
// until the answer is yes. True means the file was restored.
bool RestoreProjectsDatabase(const QString &archive, const QString &target, const QString &server,
                             const QString &domainName, const TAdminGlobals &g)
{
    if (domainName.trimmed().isEmpty()) {
        AdminMessage(Tr(QStringLiteral("Ошибка! Имя домена указано неверно.")), amIconError);
        return false;
    }
    if (IsNetworkSharePath(target)) {
        AdminMessage(Tr(QStringLiteral("Файл базы данных должен находиться на локальном диске.")), amIconError);
        return false;
    }
    const QString state = QFileInfo::exists(target) ? Tr(QStringLiteral("Указанный файл существует!"))
                                                    : Tr(QStringLiteral("Указанный файл не найден!"));
    if (AdminMessage(target + QLatin1Char('\n') + state + QLatin1Char('\n') + Tr(QStringLiteral("Восстановить файл базы проектов?")),
                     amYesNo | amIconWarning)
        != amResultYes)
        return false;
    // Kind code 1 keeps the restore from asking for a restart of the program, which it does for
    // 18.
    if (!RestoreIntoFile(target, archive, 1, server, g)) {
        AdminMessage(Tr(QStringLiteral("Ошибка создания файла.")), amIconError);
        return false;
    }
    QString error;
    // The server is used as passed, without adding a port: "srv" and "D:/b.GDP" give
    // "srv:D:/b.GDP".
    const QString connection = server.isEmpty() ? target : server + QLatin1Char(':') + target;
    if (!CheckDatabaseVersion(connection, {g.DbUser, g.DbPassword}, DomainFileKind(0, g).MarkerTable, error)
        && !error.isEmpty())
        AdminMessage(error, amYesNo | amIconWarning);
    return true;
}
