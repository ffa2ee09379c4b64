#pragma once
// Groups and users of the users database as the users window keeps them:
// the lists, the name and login checks, storing and deleting rows, moving
// users, their contacts and the Windows-authentication switch. Every value
// is a bound parameter; every write is committed retaining.

#include <QList>
#include <QString>

#include <optional>

class TIBDatabase;

struct TGroupRow {
    QString Key;
    QString Name;
    int Attr = 0;
    QString Category;
};

struct TUserRow {
    QString Key;
    QString Login;
    // USERS.PSW as stored: a hash or blank, never shown.
    QString PasswordHash;
    QString GroupKey;
    int Code = 0;
    QString FullName;
    QString AdminFlag;
    QString RoleId;
    QString Phone;
    QString EMail;
};

// What a look-up by login finds.
struct TFoundUser {
    QString Key;
    bool Active = false;
    int Code = 0;
    QString GroupKey;
    QString Password;
};

// Built-in rows, by key (trimmed, letter case ignored).
bool IsBuiltInGroup(const QString &key);
bool IsBuiltInUser(const QString &key);

// The groups not deleted, by name; with a search text only those with a
// user (not deleted) whose login contains it, letter case ignored.
QList<TGroupRow> RefreshGroups(TIBDatabase &db, const QString &search = QString());
// The users of the group not deleted, by login, with the phone and e-mail
// of their profiles; with a search text only the matching logins.
QList<TUserRow> RefreshUsers(TIBDatabase &db, const QString &groupKey, const QString &search = QString());

// A text of the users database as typed or read from a file, with the
// Ukrainian apostrophe "ʼ" (U+02BC), which Windows-1251 lacks, made the
// apostrophe "'" that the stored texts use.
QString WithStorableApostrophes(const QString &text);
// The one form in which a group name or login is looked up and stored:
// apostrophes storable, every apostrophe then made a backquote, trimmed.
QString CleanName(const QString &typed);
// The longest group name or login the users database holds; the message
// that refuses a longer one (the checks below and the user-list import).
inline constexpr int MaxNameLength = 300;
QString NameTooLongText();
// Why a cleaned group name or login cannot be stored (longer than the
// column, or a character without a Windows-1251 form); empty when it can.
// The window's checks and the user-list load refuse by it.
QString NameRefusal(const QString &cleaned);
// The longest full name (USERS.NAMEFIRST) the users database holds.
inline constexpr int MaxFullNameLength = 64;
// The form in which a full name is stored: apostrophes storable.
QString CleanFullName(const QString &typed);
// Why the user's cleaned full name cannot be stored (never cut to fit);
// empty when it can. The window and the user-list load refuse by it.
QString FullNameRefusal(const QString &login, const QString &fullName);

// Look-ups by name (cleaned, letter case ignored): the first group or user
// carrying it, deleted ones included. They change nothing unless asked to
// make a deleted row active again (the user-list import does).
QString FindGroupByName(TIBDatabase &db, const QString &name, bool reactivate = false);
std::optional<TFoundUser> FindUserByName(TIBDatabase &db, const QString &login, bool reactivate = false);

// The checks of a typed group name and login: the cleaned text (quotes
// made backquotes, trimmed) in `cleaned`; empty when accepted, else the
// message. `editedKey` is the key of the row being edited.
QString CheckGroupName(TIBDatabase &db, const QString &typed, const QString &editedKey, QString &cleaned);
QString CheckLogin(TIBDatabase &db, const QString &typed, const QString &editedKey, QString &cleaned);

// A new active group; its key.
QString InsertGroup(TIBDatabase &db, const QString &name);
void UpdateGroup(TIBDatabase &db, const TGroupRow &group);
// The group's role assignments, users, rights rows and the group itself.
void DeleteGroup(TIBDatabase &db, const QString &groupKey);
void DeleteGroupMembers(TIBDatabase &db, const QString &groupKey);

int NextUserCode(TIBDatabase &db);
// Inserts (new) or updates the user by key, with its contacts. A password
// given replaces the stored one by its hash (StoredUserPassword, which
// refuses blanks: EUserPasswordRefused, nothing stored); none keeps it. A
// new user needs one: without it nothing is stored (EUserPasswordRefused).
void StoreUser(TIBDatabase &db, TUserRow &user, bool isNew, const std::optional<QString> &password = std::nullopt);
// The user logs in without a password from now on: the explicit removal,
// which no typed text stands for.
void RemoveUserPassword(TIBDatabase &db, const QString &userKey);
// The user's role assignments and row.
void DeleteUser(TIBDatabase &db, const QString &userKey);
void MoveUserToGroup(TIBDatabase &db, const QString &userKey, const QString &groupKey);
void SaveUserContacts(TIBDatabase &db, const QString &userKey, const QString &eMail, const QString &phone);

// GLOBALTBL row 100: 'Y' on. Writing inserts the row when it is missing.
bool ReadWindowsAuthentication(TIBDatabase &db);
void WriteWindowsAuthentication(TIBDatabase &db, bool on);
