#pragma once
// Who may work with what: the users, groups, registered databases (domains)
// and rights of the users database as the login reads them, and the choices
// the login remembers (the last projects database of each program user in
// USERSF, the last program user of each system account in the per-user ini
// file). Every key goes to the database as a parameter.

#include "IBSQL.h"
#include "UPravaOfCurrentUser.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Kinds of registered databases (DOMENF.DMNTYPE) beside those of the users
// database's own module.
inline constexpr int DomainKindNormativeDSTU = 10;
inline constexpr int DomainKindProjectsDSTU = 12;
// The normative-base kind of the login dialog, and the default of a
// remembered choice.
inline constexpr int LoginNormativeKind = 1;
inline constexpr int RememberedNormativeKind = 10;

// Right letters of a group on a domain (HOSTS.PRAVA).
inline const QString RightNone = QStringLiteral("n");
inline const QString RightRead = QStringLiteral("r");
inline const QString RightWrite = QStringLiteral("w");
inline const QString RightUserNorms = QStringLiteral("z");

class TUserList {
public:
    explicit TUserList(TIBDatabase &db);

    QString Address; // the server address
    QStringList ListWorkPlaces; // projects databases the user may use: names
    QStringList ListWorkGUI;    // and keys
    QString CurUserName = QStringLiteral("GUEST");
    QString CurUserGUI = QStringLiteral("GUEST");
    QString CurWorkPlacesName = QStringLiteral("LOCALHOST");
    QString CurWorkPlacesGui = QStringLiteral("LOCALHOST");
    QString CurUserGroupGUI = QStringLiteral("GUEST");
    QString CurNormativGUI;
    QString PathToPrg;
    bool FIsNewServerEdition = false;
    bool FIsWindowsAutentification = false;
    bool FInMyDocuments = false;
    int FCurrentTypeNB = 2;
    // Rights found by SetCurrentUser.
    bool CanEditNb = false;
    bool CanEditUserNb = false;
    bool CanAdministr = false;

    TIBDatabase &ibINI() const { return FDb; }

    // Which edition the users database is, and whether it asks for system
    // authentication (GLOBALTBL code 100 = "Y").
    void CheckVersionServer();
    // Makes the user current: group, permitted projects databases, the
    // normative base, the paths and the rights.
    void SetCurrentUser(const QString &userName, const QString &userKey, const QString &domName,
                        const QString &domKey, int nbKind);
    // CurNormativGUI: the first live normative base of the kind that the
    // group may read; "НОРМАТИВНАЯ БАЗА" when none.
    void LoadNBGuid(const QString &group, int nbKind);
    // The projects databases the group may use (all live ones for the
    // administrators).
    void LoadDomenList(const QString &group, bool dstu = false);
    // Live users: display name and key, by display name.
    QList<std::pair<QString, QString>> LoadUserList();
    // The look-ups by key below see live users only: a user the
    // administrator deleted does not exist for the login.
    bool UserExist(const QString &userKey);
    QString GetUserGroup(const QString &userKey);
    // The stored credential (trimmed); empty for none.
    QString GetPsw(const QString &userKey);
    int GetUserAttr(const QString &userKey);
    // Whether the typed password (trimmed) lets the user in: checked
    // against the stored salted hash; a user without a stored password
    // needs none.
    bool PasswordCorrec(const QString &userKey, const QString &password);
    bool IsAdmin(const QString &userKey);
    // "<server>:<file>" of the registered database of that key (the server
    // address when the row names none); empty when there is no such row.
    QString GetFileName(const QString &key);
    // The group's right letter on the domain: "w" for the administrators;
    // else the HOSTS row's, and "n" (no access) when no row grants one.
    QString GetPravaDomen(const QString &group, const QString &domainKey);

private:
    // A column of the live user's row of that key, or nothing.
    std::optional<QString> LiveUserValue(const QString &column, const QString &userKey);

    TIBDatabase &FDb;
};

// " AND FLDELETED = 'A'" when the USERS table of the database has the
// deleted flag (the current edition), else empty (the older edition deletes
// rows).
QString LiveUsersCondition(TIBSQL &q);

// The remembered projects database and normative-base kind of a program
// user (USERSF "*10*" + key, VERSION 10); "ОСНОВНОЙ" and 10 when there is
// none. Reading errors give the defaults.
std::pair<QString, int> LoadLastComp(TIBDatabase &db, const QString &userKey);
// Remembers them; a database error is logged and the login goes on.
void SaveLastComp(TIBDatabase &db, const QString &userKey, const QString &domKey, int nbKind);

// The system account of the process ("GUEST" when it cannot be had), read
// once.
QString GetUserNameWindows();
// The per-user settings file: "<documents>/Qvg/BRESKUA/<program>.INI"
// (folder made when missing), else the program's own ".INI".
QString GetNameFileIni();
// The [LAST] key of a system account: blanks and "=" become "_".
QString LastUserKeyOf(const QString &account);
// The last program user of this system account, else of this computer
// ([LAST] USER), else `def`.
QString GetLastUserFromIni(const QString &def);
// Remembers the user for this account and for the computer. Errors of the
// file are ignored.
void SaveLastUserToIni(const QString &userKey);

// The connection path of the normative base found at the last login.
extern QString PathToNormativ;
