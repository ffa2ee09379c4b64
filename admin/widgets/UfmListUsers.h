#pragma once
// The users window "Администрирование": groups (left) and the users of the
// current group (right), each with its navigator, the user search, the
// Windows-authentication switch, and below them the domains of the current
// tab with the current group's right on each.

#include "UGroupRights.h"
#include "UImportAccounts.h"
#include "UUsersAdmin.h"

#include <QDialog>

#include <functional>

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
class TListGroupsModel;
class TListUsersModel;
class TListDomainsModel;

// The kinds of the domain tabs: "Проекты", "Нормы".
int DomainKindOfTab(int tab);

class TfmListUsers : public QDialog {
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
    void BuildNavigator(QToolBar *bar, const QString &prefix, bool users);
    void GroupChanged();
    void UserChanged();
    void UpdateNavigators();
    void ShowRightMenu(const QModelIndex &index);
    void ReportError(const QString &message);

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
