#pragma once
// The main data module: the connections to the normative database (DB) and
// to the projects database (DBProj) with their transactions, the shared
// statements that most database code of the main program uses, factories of
// private statements, generator values, the structure-build check of the
// projects database and the reconnect of the normative database.
//
// Shared statements (sq, sqNdi, sqProj, sqNdi2) are used in one way: close
// the statement, set its text, set its parameters, run it, read the rows,
// close it; a write is followed by CommitRetaining of its transaction. They
// belong to the GUI thread; other threads open connections of their own.
//
// The module needs a few services of the rest of the program at connect
// time (paths of the registered databases from the users database, the name
// lists, the keep-alive connection, the status field of the main window);
// they are plugged in through TdmDataLinks, so that this library links
// QtCore and the database layer only.

#include "IBSQL.h"
#include "UConstStr.h"
#include "UPravaOfCurrentUser.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct TdmDataLinks {
    // IniDB_GetPathToNdi / IniDB_GetPathToProj (server name, server address,
    // domain key, Firebird port) -> connection path, empty when unknown.
    std::function<QString(const QString &, const QString &, const QString &, const QString &)> GetPathToNdi;
    std::function<QString(const QString &, const QString &, const QString &, const QString &)> GetPathToProj;
    // LoadProcentNames / LoadConstElNames: reload the process-wide name
    // lists of kinds of work and of construction elements; raise on failure.
    std::function<void()> LoadProcentNames;
    std::function<void()> LoadConstElNames;
    // Restarts the keep-alive connection on the projects database (database
    // name, account user, account password).
    std::function<void(const QString &, const QString &, const QString &)> RestartKeepAlive;
    // Shows the connected databases in the main window's status field.
    std::function<void(const QString &)> ShowDatabases;
};

// An error of TryConnect after both databases were opened.
class EdmDataConnect : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TdmData {
public:
    // DataModuleCreate: sets TempQVDir; opens no database.
    TdmData();
    // DataModuleDestroy: closes DBProj, then DB.
    ~TdmData();
    TdmData(const TdmData &) = delete;
    TdmData &operator=(const TdmData &) = delete;

    // Components, in declaration order.
    TIBDatabase DB; // normative database, SQL dialect 1
    TIBTransaction &IBTransaction1;
    TIBDatabase DBProj; // projects database, SQL dialect 1
    TIBTransaction &TransProj;
    TIBSQL Gen; // used by Generate only
    TIBSQL sq;  // shared, projects database
    TIBSQL sqNdi;
    TIBSQL sqProj;
    TIBSQL sqNdi2;
    TIBSQL sqGetFolderIndex;
    TIBSQL sqGetKeffIndex;

    TdmDataLinks Links;

    // The account of the projects database (the database administrator;
    // DefaultIBAccount() until the installation's setting is applied).
    void SetProjectsAccount(const TIBAccount &account) { FProjAccount = account; }
    const TIBAccount &ProjectsAccount() const { return FProjAccount; }

    // The database account of the logged-in user; memory only, never logged.
    const QString &USerNameDB() const { return FUserNameDB; }
    const QString &PwDB() const { return FPwDB; }

    // Opens both databases for the logged-in user, upgrades their structure
    // and loads the name lists. Returns an empty text on success, else the
    // message for the user; raises EdmDataConnect when the structure upgrade
    // or a name list fails, and EIBError when the projects database cannot
    // be opened.
    QString TryConnect(const TPravaOfCurrentUser &prava);
    // Force-closes DB and reconnects it; false (nothing reported) on failure.
    bool TryReconnectToNormDB();

    // New statements on DB / DBProj (and their default transactions) with
    // parameter checking on; the caller owns them.
    std::unique_ptr<TIBSQL> IBSQL_dbNdiCreate();
    std::unique_ptr<TIBSQL> IBSQL_dbProjCreate();

    // Runs e.g. "Select GEN_ID(GEN_FOLDERS, 1) FROM RDB$DATABASE" on Gen and
    // returns the first column of the first row.
    qint64 Generate(const QString &sql);

    // NUM of the sentinel row of the projects database, 0 when missing.
    int ProjectBuild();
    // True when the sentinel row exists and its NUM is below 64.
    bool IsProjectBuildCorrect();

    // The schema upgrade of both databases on sqNdi and sqProj.
    void UpdateSQLs();

    // After-connect handler of DBProj: restarts the keep-alive connection;
    // an error is logged, not passed on.
    void DBProjAfterConnect();

private:
    TIBAccount FProjAccount;
    QString FUserNameDB;
    QString FPwDB;
};

// Adds the column DOCUMENTS.DC, as every connect does: runs the ALTER and
// ignores its failure (the column exists). Commits retaining on success.
void AddDocumentsDC(TIBSQL &sqProj);

// The process-wide data module: created first at start-up by the main
// program, which owns it; nullptr before that.
extern TdmData *dmData;

// The temporary folder with its trailing separator (TempQVDir of
// UConstStr.h), set when the data module is created.
QString GetTempQVDir();

// Search histories of the normative base window, emptied by TryConnect.
extern QStringList stlSearchInDB;
extern QStringList stlSearchInDBObosnov;
