#pragma once
// Groups and users made from accounts that exist already: the text helpers
// of directory names, this computer's accounts, the persons ticked in the
// import dialog's trees and their import into the users database.

#include <QList>
#include <QString>
#include <QStringList>

class TIBDatabase;

// One entry of the import dialog's trees.
struct TQVElement {
    QString DirectoryPath;
    // The group the person joins: the unit path, or the computer's name.
    QString UnitPath;
    QString DistinguishedName;
    QString CommonName;
    QString AccountName;
    QString EMail;
    QString Phone;
    QString DisplayName;
    // -1 root, 0 other, 2 organizational unit, 3 person.
    int Kind = 0;
};

inline constexpr int ImportKindRoot = -1;
inline constexpr int ImportKindUnit = 2;
inline constexpr int ImportKindPerson = 3;

// Trimmed parts; an empty last part is dropped.
QStringList SplitText(const QString &text, QChar separator);
// "CN=x,OU=a,DC=corp,DC=ua" -> "corp.ua".
QString DomainNameFromDn(const QString &dn);
// "corp.ua" -> "DC=corp, DC=ua".
QString DnFromDomainName(const QString &name);
// The OU values from the outermost unit to the innermost, joined by "\".
QString OuPathFromDn(const QString &dn);
// "ivanova@corp" and "CORP\ivanova" -> "ivanova".
QString LoginFromAccountName(const QString &account);

// This computer's accounts: regular users (UID_MIN..UID_MAX of the
// login.defs file, 1000..60000 without it) whose shell lets them log in;
// an account with a nologin or false shell counts as disabled. The
// system's user database, or the passwd file given.
struct TLocalAccount {
    QString Name;
    QString FullName;
};
QList<TLocalAccount> ListLocalAccounts(const QString &passwdFile = QString(),
                                       const QString &loginDefs = QStringLiteral("/etc/login.defs"));

// The check tree of the dialog without its widgets.
struct TImportNode {
    TQVElement Element;
    // Qt::CheckState values: 0 unticked, 1 partly, 2 ticked.
    int Check = 0;
    QList<TImportNode> Children;
};

struct TImportPerson {
    QString Account;
    QString EMail;
    QString Phone;
    QString DisplayName;
};
struct TImportGroup {
    QString UnitPath;
    QList<TImportPerson> Persons;
};

// Walks the children of the node: ticked or partly ticked units are
// walked in turn, ticked persons join the group of their unit path (groups
// in the order first met).
void CollectCheckedUsers(const TImportNode &node, QList<TImportGroup> &groups);

// Each group made (or found by name), each person stored without a
// password and never overwritten.
void ImportUserGroups(TIBDatabase &db, const QList<TImportGroup> &groups);
