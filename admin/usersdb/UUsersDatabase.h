#pragma once
// The users database ("ServerInfo2.gdb" of the data root): users, groups,
// rights of the groups on the registered databases (domains), roles and
// global settings. The administrator program writes it, the service and the
// main program read it. Connecting brings its structure up to date: the
// upgrade adds what is missing, guarded by checks of the system tables, so
// that it is a no-op on a current database. No GUI in here: the service,
// the main program and the administrator program all link it.

#include "IBSQL.h"

#include <QString>
#include <QStringList>

class TStream;

// Structure version of the databases of this edition.
inline constexpr int StructureVersion = 11;

inline const QString UsersDatabaseFile = QStringLiteral("ServerInfo2.gdb");
inline const QString BuiltInAdminUser = QStringLiteral("АДМИНИСТРАТОР");
inline const QString AdminsGroupKey = QStringLiteral("!АДМИНИСТРАТОРЫ");
inline const QString EstimatorsGroupKey = QStringLiteral("1E81A0BE-1BCE-4008-BFD3-9F29DB52A77E");
// The built-in domains: key (= name), kind and file under the data root.
inline const QString MainDomainKey = QStringLiteral("ОСНОВНОЙ");
inline const QString NormativeDomainKey = QStringLiteral("НОРМАТИВНАЯ БАЗА");
inline const QString MainDomainFile = QStringLiteral("DATA/PROJ1.GDB");
inline const QString NormativeDomainFile = QStringLiteral("DATA/NBPIR.GDB");
// DMNTYPE of the domains.
inline constexpr int DomainKindNormative = 1;
inline constexpr int DomainKindProjects = 2;
// The service's state file, first written from OPTIONS code 10.
inline const QString ServiceStateFile = QStringLiteral("11");

// (Re)connects `ibNb` to the users database with the account, runs the
// schema upgrade (UpgradeUsersDatabase) and makes sure the built-in
// administrator exists (without a password). `dataRoot` is the folder of
// the built-in domains' files and of the service's state file. A database
// error becomes EInvalid (common/Util.h) with Firebird's message, the
// EIBError nested in it (std::nested_exception).
void ConnectUsersDatabase(TIBDatabase &ibNb, const QString &databaseName, const TIBAccount &account,
                          const QString &dataRoot);

// The schema upgrade (run by ConnectUsersDatabase on every connect). A
// failing upgrade statement is skipped (logged); a failing existence check
// raises EIBError. Statements run are appended to `executed` when given.
void UpgradeUsersDatabase(TIBDatabase &ibNb, const QString &dataRoot, QStringList *executed = nullptr);

// Runs one upgrade statement on `q` and commits retaining; an error of the
// statement is logged and swallowed.
void ExecUpgradeStatement(TIBSQL &q, const QString &sql, QStringList *executed = nullptr);
// "select count(*) from rdb$relation_fields ..." above 0.
bool FieldExists(TIBSQL &q, const QString &table, const QString &field);
// Declared length of the column in bytes; 0 when it is missing or the query
// fails.
int FieldLength(TIBSQL &q, const QString &table, const QString &field);

// Registers a domain unless a valid registration exists: with `skipCheck`
// false a domain whose registered file exists is left alone; otherwise the
// DOMENF row of that name is inserted (with a HOSTS row per group: "r" on a
// projects domain, "w" on every other kind) or its file name updated.
// Errors are logged and swallowed.
void RegisterDomain(TIBDatabase &db, const QString &key, const QString &name, int kind, const QString &fileName,
                    bool skipCheck = false, QStringList *executed = nullptr);
// FILENAME of the DOMENF row of this edition with that key, trimmed; empty
// when there is none.
QString GetFileNameByVersion(TIBDatabase &db, const QString &key);
// ZNACH of the OPTIONS row with that code into the stream (replacing its
// content), rewound; false when there is no row.
bool ReadOptionBlob(TIBDatabase &db, int code, TStream &stream);
