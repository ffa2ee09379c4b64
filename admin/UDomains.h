#pragma once
// The registered databases (domains) of the users window: their rows, where
// their files are reached, who is attached to them, their kind and version
// checks, the registration dialog's checks and the restore of a projects
// database from its archive.

#include "IBDatabase.h"

#include <QString>

#include <functional>

class TIBDatabase;
struct TAdminGlobals;

// Built-in domains (by key, trimmed, letter case ignored) cannot be
// removed from the register.
bool IsBuiltInDomain(const QString &key);

// The server part of a domain's connection: SERVERIP (the service host
// when blank), "/", PORTIP (the port setting when blank).
QString DomainServerPrefix(const QString &serverIp, const QString &port, const TAdminGlobals &g);
// How the database is opened: a blank SERVERIP is a file of this machine
// (its path, through the embedded engine, or through [FIREBIRD] SERVER when
// the settings name one); otherwise "host/port:path".
QString DomainConnection(const QString &serverIp, const QString &port, const QString &path, const TAdminGlobals &g);

// Other attachments to the database: MON$ATTACHMENTS less this connection
// and the engine's own; -1 a local file that does not exist, -2 not
// reachable.
int CountAttachments(const QString &connection, const TIBAccount &account);

// The registration dialog's kinds: 0 projects base, 1 normative base,
// 2 normative base ДСТУ, 3 company base.
struct TDomainFileKind {
    QString Folder;
    QString Filter;
    QString Extension;
    QString Title;
    QString MarkerTable;
    QString CreateQuestion;
};
TDomainFileKind DomainFileKind(int kind, const TAdminGlobals &g);
// A bare file name goes into the kind's folder, with its extension when
// it has none.
QString CompleteFilePath(const QString &path, int kind, const TAdminGlobals &g);
// A name registered (in any version), or the same file on the same server.
bool IsDomainRegistered(TIBDatabase &db, const QString &path, const QString &name, const QString &serverText,
                        bool &nameExists);
// Whether the path lies on a network share.
bool IsNetworkSharePath(const QString &path);

// The database at the connection is of the kind (its marker table and
// GETVERSION) and of structure version 11; else false with the message.
bool CheckDatabaseVersion(const QString &connection, const TIBAccount &account, const QString &markerTable,
                          QString &error);

// The row of a new domain (its key), an edited one, a removed one. A new
// projects domain gives the administrators full access. Editing a norms
// domain keeps its name. Removing refuses built-in domains (false); a
// projects domain's role assignments go with it, its file and rights rows
// stay.
struct TDomainValues {
    QString Name;
    QString FileName;
    QString ServerIp;
    QString Port;
};
QString AddDomain(TIBDatabase &db, const TDomainValues &values, int kind);
void UpdateDomain(TIBDatabase &db, const QString &key, const TDomainValues &values, int kind);
bool ExcludeDomain(TIBDatabase &db, const QString &key, int kind);

// Restores the archive into the target: the previous file moved aside to
// ".bak" and given back on failure, the ".bak" deleted on success. `server`
// is empty for a file of this machine.
bool RestoreIntoFile(const QString &target, const QString &archive, int kindCode, const QString &server,
                     const TAdminGlobals &g);

// Makes a new projects database at the path (bound at start-up to the
// installation's creator); EIBError when it cannot.
using TProjectsDatabaseCreator = std::function<void(const QString &path, const TIBAccount &account)>;
TProjectsDatabaseCreator &ProjectsDatabaseCreator();

// A missing database file of the registration dialog made: kinds 0 and 3
// a new projects database, kinds 1 and 2 a copy of the registered
// normative base (by backup and restore through the engine, so that a base
// in use is copied whole) with the search file of the kind. A previous
// file is moved aside to ".bak" first. Whether the database was made; a
// normative base that was not gives the reason (the engine's, or the
// system's with the file it names) in `error`, when there is one.
bool CreateFromTemplate(const QString &path, int kind, const TAdminGlobals &g);
bool CreateNormativeBaseFile(TIBDatabase &usersDb, const QString &path, int kind, const TAdminGlobals &g,
                             QString &error);

// With other attachments to the database: the warning that they are there
// and that the operation (its text) cannot run; true then.
bool RefuseWhenAttached(const QString &connection, const TIBAccount &account, const QString &impossible);

// Restores a projects database of the domain from the archive after the
// administrator's Yes: refused for an empty domain name and a target on a
// network share; afterwards the database is checked. Whether it was
// restored.
bool RestoreProjectsDatabase(const QString &archive, const QString &target, const QString &server,
                             const QString &domainName, const TAdminGlobals &g);
