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
    // The users database of the login (the default executors list lives
    // there); none when not bound.
    std::function<TIBDatabase *()> UsersDatabase;
};

// The allowed kinds of technical-part files of the per-book storage: they
// are handed to the desktop to open, so only document files qualify.
inline const QStringList TechPartExtensions = {QStringLiteral(".doc"), QStringLiteral(".docx"),
                                               QStringLiteral(".rtf"),  QStringLiteral(".odt"),
                                               QStringLiteral(".pdf"),  QStringLiteral(".htm"),
                                               QStringLiteral(".html")};

// The fixed parents of the folder tree of the projects database.
inline constexpr int FolderPrivate = 1;
inline constexpr int FolderRecycled = 2;
inline constexpr int FolderCommon = 3;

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

    // --- Folders of the projects database (FOLDERS).
    // Ensures the user's private folder ("Проекты - " and the name, under
    // parent 1) and recycle bin ("Корзина", under parent 2), owned by the
    // user code. 0 on success, 10 on failure (only logged).
    int CreateUserFolder(int UCode, const QString &Name);
    // Ensures the common folder ("Общие проекты", under parent 3, owner -1).
    // Always false; a failure is only logged.
    bool CreateCommonFolder();
    // CODESELF of the user's private folder; -1 when none.
    int GetPrivateFolderCodeByUser(int OwnerCode);

    // --- Technical parts of the price collections (normative database).
    // CODE of the part of that type whose TCHLINK range holds the basis code
    // (the first row found); -1 when none.
    int GetTechPathCode(const QString &basis, int type);
    // The types (decimal texts, ascending) of the parts whose range holds
    // the basis code; nothing without a list.
    void GetTechPathAvailableTypes(const QString &basis, QStringList *list);
    // The HTML of the part: written to "TCH/tch_tmp.html" in the temporary
    // folder, fileMode true and the file's path returned; when the folder
    // cannot be made, fileMode false and the HTML itself. No such part:
    // fileMode false and an empty text. The first "file:///D:/" of the text
    // is removed.
    QString GetTechPathHtmlFile(int Code, bool &fileMode);
    // The HTML file as the DATA (compressed container) and the type of the
    // existing TCH row of that code, on the caller's statement; the caller
    // commits.
    void SaveTchToBase(int Code, int type, const QString &fileName, TIBSQL &statement);
    // The older per-book technical part (BOOK.TCH, BOOKTIP) saved as a new
    // file in the temporary folder "QV_TEMP"; the error text (empty on
    // success), never raised. Only the document kinds of TechPartExtensions
    // are written.
    QString GetTechPart(const QString &basis, QString &fileName);

    // --- Projects.
    // The largest NUM of PROJECTS without the sentinel row; 0 when none.
    int GetProjectMaxNumber();
    // The same through a statement of the caller's transaction, as a
    // project's number is taken in the transaction that stores it.
    static int ProjectMaxNumber(TIBSQL &q);

    // --- Organisations.
    // Deletes the contacts of the company (commit retaining); the caller
    // deletes the company row.
    void DeleteCompany(int CompanyID);
    // Whether another company (an id other than CompanyID) has the same
    // OKPO, both trimmed; an empty code duplicates nothing.
    bool OKPOExists(const QString &okpo, int CompanyID);

    // TPBOOK of the book of the basis code; -1 when the book has no row.
    int GetTpBookByBasisKey(const QString &basis);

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

// The stored forms of technical parts. TCH.DATA: the HTML text as its lines,
// each ended by CR LF, in Windows-1251, packed into a compressed container
// at the level zlibNormal. BOOK.TCH: the 32-bit little-endian length of the
// file, then the file as one zlib stream.
QByteArray PackTchHtml(const QString &html);
QByteArray PackBookTechPart(const QByteArray &file);

// The temporary folder with its trailing separator (TempQVDir of
// UConstStr.h), set when the data module is created.
QString GetTempQVDir();

// Search histories of the normative base window, emptied by TryConnect.
extern QStringList stlSearchInDB;
extern QStringList stlSearchInDBObosnov;
