#pragma once
// The users window "Администрирование": groups (left) and the users of the
// current group (right), each with its navigator, the user search, the
// Windows-authentication switch, and below them the domains of the current
// tab with the current group's right on each. A new user is stored once it
// has its login and a password; until then every way out of the window,
// and the navigators' refresh and cancel, ask first (TCloseGuard).

#include "UCloseGuard.h"
#include "UGroupRights.h"
#include "UImportAccounts.h"
#include "UUsersAdmin.h"

#include <functional>
#include <optional>

class QAbstractItemModel;
class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QModelIndex;
class QTabBar;
class QTableView;
class QToolBar;
class TIBDatabase;
struct TAdminGlobals;
class TListGroupsModel;
class TListUsersModel;
class TListDomainsModel;

// The kinds of the domain tabs: "Проекты", "Нормы".
int DomainKindOfTab(int tab);

class TfmListUsers : public TGuardedDialog {
public:
    TfmListUsers(TIBDatabase &db, QWidget *owner = nullptr);
    ~TfmListUsers() override;

    // Fills the window; false (after the message) when the database
    // cannot be read.
    bool Open();

    void RefreshGroups();
    void RefreshUsers();
    void RefreshGroupsAndUsers();
    void RefreshDomains();
    void DoUserSearch(bool active);

    QString CurrentGroupKey() const;
    QString CurrentUserKey() const;
    QString CurrentDomainKey() const;
    bool SelectGroup(const QString &key);
    bool SelectUser(const QString &key);

    // A new row in the list, its first cell in the editor.
    void AddGroup();
    void AddUser();
    // After the question; nothing for built-in rows.
    void DeleteGroup();
    void DeleteUser();
    // The current user's password removed after the question (No keeps
    // it); nothing for a user without one.
    void RemovePassword();
    // The right of the current group on the current domain.
    void SetRightOfCurrentDomain(const QString &letter);
    // Users (by key) onto a group.
    void MoveUsersToGroup(const QStringList &userKeys, const QString &groupKey);

    // The user-list file: saved, or merged in; the import of this
    // computer's accounts.
    void SaveUserList();
    void LoadUserList();
    void ImportAccounts();
    // The domain half's operations on the current tab and row.
    void AddOrEditDomain(bool edit);
    void ExcludeDomain();
    void ValidateDomainDatabase();
    void SaveDomainToArchive();
    void RestoreDomainFromArchive();
    void UpdateDomainActions();
    // The archive to write (true) or read; empty when cancelled (tests
    // answer it).
    std::function<QString(bool save, const QString &proposed)> ChooseArchiveFile;
    // Whether an address is one the service listens on.
    std::function<bool(const QString &address)> IsServiceAddress;
    // Called with the domain dialog before it is shown (tests fill it).
    std::function<void(QDialog &dialog)> BeforeDomainDialog;
    QToolBar *DomainTools() const { return tbDomains; }

    // The file of the user list to save (true) or load; empty when
    // cancelled (tests answer it).
    std::function<QString(bool save)> ChooseListFile;
    // The accounts the import dialog offers (tests give their own).
    std::function<QList<TLocalAccount>()> LocalAccounts;

    TIBDatabase &Db() { return FDb; }
    QAbstractItemModel *GroupsModel() const;
    QAbstractItemModel *UsersModel() const;
    QAbstractItemModel *DomainsModel() const;

protected:
    // Empty grids offer a new row: their text, and a click that adds one.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What deleting differs in between the groups grid and the users grid:
    // the rows that stay, the translated question (a "%s" for the row's
    // name), the
    // deletion in the database and the grid's refresh.
    struct TDeleteRules {
        bool (*BuiltIn)(const QString &key);
        QString Question;
        void (*Remove)(TIBDatabase &db, const QString &key);
        void (TfmListUsers::*Refresh)();
    };
    // The handlers of the groups grid and of the users grid, by the grid.
    // The key of the current row; empty on none or on the row being added.
    static QString CurrentKey(QTableView *grid);
    bool SelectKey(QTableView *grid, const QString &key);
    // The rows anew through `reset`, the current one kept or else the first.
    void Reload(QTableView *grid, const std::function<void()> &reset);
    // The row just added made current and its first cell opened.
    void EditNewRow(QTableView *grid, int row);
    // The current row deleted after the question; the row being added is
    // dropped by the refresh, a built-in row stays.
    void DeleteCurrent(QTableView *grid, const TDeleteRules &rules);

    // The current domain's row; none when no row is current.
    std::optional<TDomainRight> CurrentDomain() const;
    // A tool of the engine run on the current domain's file with the
    // settings; nothing when no row is current or, after the warning that
    // the operation (`impossible`) cannot run, when others are attached to
    // the file.
    void RunDomainTool(const QString &impossible,
                       const std::function<void(const TDomainRight &d, const TAdminGlobals &g)> &tool);

    // What the user row being added lacks to be stored (its login, or a
    // password, which a new user needs), as the message that refuses it;
    // empty when there is no such row, when nothing is typed in it (it goes
    // without a word) or when it lacks nothing. `column` gets the cell.
    QString PendingUserLack(int *column = nullptr) const;
    // Whether the administrator may move on from the user row being added:
    // one that lacks something stays current, with the message and its
    // cell opened.
    bool MayLeavePendingUser();
    void BuildNavigator(QToolBar *bar, const QString &prefix, bool users);
    void GroupChanged();
    void UserChanged();
    void UpdateNavigators();
    void ShowRightMenu(const QModelIndex &index);
    void ReportError(const QString &message);
    // Runs a database operation; its failure is logged and shown.
    void Reported(const std::function<void()> &run);

    TIBDatabase &FDb;
    bool FSearch = false;
    QString FSearchText;
    bool FLoading = false;
    TListGroupsModel *FGroups = nullptr;
    TListUsersModel *FUsers = nullptr;
    TListDomainsModel *FDomains = nullptr;
    QTableView *gridGroups = nullptr;
    QTableView *gridUsers = nullptr;
    QTableView *gridDomains = nullptr;
    QToolBar *Nav = nullptr;
    QToolBar *NavUsers = nullptr;
    QAction *actRemovePassword = nullptr;
    QToolBar *tbDomains = nullptr;
    QCheckBox *cbWindowsAuth = nullptr;
    QCheckBox *cbOnlyAvailable = nullptr;
    QLineEdit *edUserFilter = nullptr;
    QTabBar *tabDomains = nullptr;
    QMenu *FRightMenu = nullptr;
};

// Opens the window modally under the veil on the users database.
void ShowUsersAdministration(QWidget *owner, TIBDatabase &db,
                             const std::function<bool(const QString &address)> &isServiceAddress = {});
