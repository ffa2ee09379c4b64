#pragma once
// The login of the main program: who works (preselected from system
// authentication or the remembered user, or chosen in the login dialog with
// a password), with which projects database, and with which rights. The
// dialog itself is a window of the widgets library; what it shows and
// decides is here, so that it runs without a GUI.

#include "UPravaOfCurrentUser.h"
#include "uUserList.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class TIBDatabase;

// What the login settled on.
struct TLoginResult {
    QString UserKey;
    QString UserName;
    QString DomKey;
    QString DomName;
    int NbKind = LoginNormativeKind;
};

// The state of one login dialog over the user list.
class TLoginChoice {
public:
    // Reads the live users and preselects one: with system authentication
    // the user named like the system account (any case); else the user
    // remembered for the account (or for the computer, else
    // `currentUserKey`); else the built-in administrator; else the first
    // live user. Deleted users are never preselected.
    TLoginChoice(TUserList &list, const QString &currentUserKey);

    TUserList &List() const { return FList; }
    // Live users: display name and key, by display name.
    const QList<std::pair<QString, QString>> &Users() const { return FUsers; }

    // Makes the user current: its name and the projects databases its group
    // may use, with the remembered one (else the first) selected.
    void SelectUser(const QString &userKey);
    const QString &UserKey() const { return FUserKey; }
    const QString &UserName() const { return FUserName; }
    const QStringList &DomainNames() const { return FDomainNames; }
    const QStringList &DomainKeys() const { return FDomainKeys; }
    // -1 when the list is empty.
    int DomainIndex() const { return FDomainIndex; }
    void SetDomainIndex(int index);
    // "Применить" is open only with a projects database to choose.
    bool CanApply() const { return FDomainIndex >= 0; }

    // Whether the login may go without the dialog: with system
    // authentication when the account names a live user, else when the
    // preselected user has no password; and only when the user has a
    // projects database to work with. When it may, the result is filled
    // and remembered.
    bool CheckEmptyPassword();
    // "Применить": the typed password against the user's stored hash (a
    // user without a password needs none). Right: the result is taken and
    // remembered.
    bool Apply(const QString &password);

    const TLoginResult &Result() const { return FResult; }

private:
    void TakeResult();

    TUserList &FList;
    QList<std::pair<QString, QString>> FUsers;
    QString FAccountUserKey; // the live user named like the system account
    QString FUserKey;
    QString FUserName;
    QStringList FDomainNames;
    QStringList FDomainKeys;
    int FDomainIndex = -1;
    TLoginResult FResult;
};

// The registered users by group, as the user picker lists them.
struct TPickUser {
    QString Name;
    QString Key;
};
struct TPickGroup {
    QString Name;
    QString Key;
    QList<TPickUser> Users;
};
// Live groups with their live users, both by display name without regard to
// case; groups left without users are dropped. The built-in administrator
// is listed only when it has a password; with `onlyWithPassword` (system
// authentication) every user without one is left out except the current
// user.
QList<TPickGroup> LoadPickTree(TIBDatabase &db, bool onlyWithPassword, const QString &currentUserKey);
// The users whose upper-cased display name holds every word of the filter
// (upper-cased, split at blanks and commas); groups left empty are dropped.
QList<TPickGroup> FilterPickTree(const QList<TPickGroup> &tree, const QString &filter);

// Shows the login dialog over the choice; true when the user confirmed.
using TLoginDialog = std::function<bool(TLoginChoice &choice)>;

// The login (ListUsersProc): reads the users database `db` of the server at
// `address`, settles the user without a dialog where it may (always asked
// again when `relogin`), else through `dialog`; then makes the user current
// and fills `rights` (user, projects database, normative base and the three
// rights, which also go to the process-wide PravaOfCurrentUser). False when
// the dialog was cancelled.
bool ListUsersProc(const QString &address, TIBDatabase &db, bool relogin, TPravaOfCurrentUser &rights,
                   const TLoginDialog &dialog);
