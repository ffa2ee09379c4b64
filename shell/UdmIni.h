#pragma once
// The users-database module of the main program: the connection to the
// users database whose place and account the service's logon reply gave,
// the paths of the registered databases (domains) it lists, and the few
// reads and writes of the login. The database stays connected after the
// login; the rest of the program reads it through this module.

#include "IBSQL.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TStream;
class TUserParams;

// How the users database was reached (FConnectionType).
inline constexpr int ctNotConnected = -1;
inline constexpr int ctLocal = 0;
inline constexpr int ctByName = 1;
inline constexpr int ctByAddress = 2;

// The switches of the command line that choose how the users database is
// reached; the first present of "/LOCAL", "/USEIP", "/USENAME" (any case)
// wins.
struct TIniDBSwitches {
    bool Local = false;
    bool UseIP = false;
    bool UseName = false;
    static TIniDBSwitches FromArguments(const QStringList &arguments);
};

class TdmIni {
public:
    TdmIni();
    ~TdmIni();
    TdmIni(const TdmIni &) = delete;
    TdmIni &operator=(const TdmIni &) = delete;

    TIBDatabase DBINI;
    TIBTransaction &TransIni;
    TIBSQL sqIni;
    int FConnectionType = ctNotConnected;

    // The command line the switches are read from; QCoreApplication's
    // arguments until set.
    void SetCommandLine(const QStringList &arguments);
    QStringList CommandLine() const;
    // Opens DBINI on a connection string (its name and account are set) and
    // starts its transaction; raises EIBError when it cannot. Tests put a
    // fake in its place.
    std::function<void(TIBDatabase &db, const QString &connection)> OpenDatabase;

    // Connects the users database: locally by the path, or over the network
    // as "<server name>/<port>:<path>" or "<server address>/<port>:<path>",
    // as the switches and the blank name and address choose. Returns the
    // error text for the user (empty on success). A failed local attempt
    // raises EInvalid with its text instead. An attempt that cannot be made
    // (a network switch with a blank name or address) is an error too.
    // `serverMess` is only written to the log. The password is never logged.
    QString IniDB_Connect(const QString &srvName, const QString &srvIp, const QString &path, const QString &user,
                          const QString &password, const QString &port, bool serverMess = false);

    // The connection path of a registered database (DOMENF.NAMEU = key):
    // "SERVERIP:FILENAME" when the row names a server, else FILENAME reached
    // as the users database was. Empty when there is no such row.
    QString IniDB_GetPathToNdi(const QString &srvName, const QString &srvIp, const QString &key, const QString &port);
    QString IniDB_GetPathToProj(const QString &srvName, const QString &srvIp, const QString &key, const QString &port);

    // True when USERS has no user besides the built-in administrator and
    // that one has no password.
    bool Login_CanEasyLogin();
    // The user of that key into the user's settings: `name`, the key, the
    // stored credential (memory only), the code and the group; false when
    // there is no such user or it is deleted. Login_CanEasyLogin likewise
    // counts live users only.
    bool Login_LoadUser(const QString &name, const QString &key, TUserParams &user);
    // "UCODE=NAMEV" per user, ordered by key.
    void Login_GetUserList(QStringList &list);
    // OPTIONS.ZNACH of the code := the stream's content (row added when
    // missing); committed.
    void SaveData(int code, TStream &stream);

private:
    QString PathTo(const QString &what, const QString &srvName, const QString &srvIp, const QString &key,
                   const QString &port);
    // One connection attempt, logged; the database's error when it fails.
    bool Attempt(const QString &how, const QString &connection, int type, std::optional<EIBError> &failure);
    bool TryNetwork(const QString &how, const QString &connection, int type, QString &error);

    QStringList FArguments;
    bool FArgumentsSet = false;
};

// The settings of the user who logged in, into `user`: cleared first (only
// the recent projects' list is filled later), then the user's key, code,
// group and stored credential, then the stored record. Raises EInvalid when
// the user is not live in the users database.
void LoadLoggedInUser(TdmIni &ini, const QString &name, const QString &key, TUserParams &user);

// The process-wide module, created second at start-up; nullptr before.
extern TdmIni *dmIni;
