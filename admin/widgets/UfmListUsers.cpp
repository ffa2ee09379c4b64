/*
 * Runs the window in which an administrator edits user groups, their users and the rights of a
 * group on domains. Three table models hold rows read from the database; a typed cell goes through
 * the model's Edit callback, which checks it, stores it and rereads the grid. Control flows
 * downwards: a change of group reloads the users and then the domains. A new group or user lives
 * as one pending row outside the database until it is complete, and a reload drops it, so steps
 * that reload ask MayLeavePendingUser first. FLoading is set while the code itself moves the
 * selection, which keeps the selection handlers from starting further reloads.
 */
#include "UfmListUsers.h"

#include "IBDatabase.h"
#include "IBLog.h"
#include "Translation.h"
#include "UAdminDialogs.h"
#include "UUsersDatabase.h"
#include "UUserListFile.h"
#include "UUserPassword.h"
#include "UVeil.h"
#include "UfmImportUsers.h"
#include "UDomains.h"
#include "UDatabaseTools.h"
#include "UfmAddPrg.h"
#include "UAdminGlobals.h"
#include "Util.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

// Shared by the users model, which writes keys in this format, and the groups model, which accepts
// no other on a drop.
const QString UserKeysMime = QStringLiteral("application/x-borvina-user-keys");

} // namespace

// Tab 1 is the norms; every other number, including the -1 of a tab bar without a current tab,
// counts as projects.
int DomainKindOfTab(int tab) { return tab == 1 ? DomainKindNormative : DomainKindProjects; }

// ---------------------------------------------------------------- the grids

// The rows of a grid, replaced as a whole.
template <class Row, class Base = QAbstractTableModel>
class TRowsModel : public Base {
public:
    using Base::Base;
    // Open to the window, which also writes a row directly. Whoever does that must emit
    // dataChanged, as Reset announces just its own replacement.
    QList<Row> Rows;

    // A reset makes the views lose their current cell, which is why Reload remembers the key
    // first. Forget runs inside the reset, so no view sees the new rows with a pending index that
    // belonged to the old ones.
    void Reset(const QList<Row> &rows)
    {
        this->beginResetModel();
        Rows = rows;
        Forget();
        this->endResetModel();
    }
    // A table has no children, so a valid parent answers 0; otherwise each cell would seem to hold
    // the whole list again.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(Rows.size()); }

protected:
    // What a reset drops besides the rows.
    virtual void Forget() {}
};

// The rows of the groups grid or of the users grid: the stored ones, and
// at most one being added, stored once it has its name, or its login and
// its password.
class TEditRowsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The row being added, not stored yet.
    int Pending = -1;
    // The key of a row, the one being added included.
    virtual QString KeyAt(int row) const = 0;
    // The name the questions give a row.
    virtual QString CaptionAt(int row) const = 0;
};

// Joins the row storage to the pending-row interface for a row type with a Key. The window reaches
// either grid through TEditRowsModel without knowing the row type. The using lines are needed
// because names from a base that depends on Row are not found unqualified.
template <class Row>
class TEditRows : public TRowsModel<Row, TEditRowsModel> {
public:
    using TRowsModel<Row, TEditRowsModel>::TRowsModel;
    using TRowsModel<Row, TEditRowsModel>::Rows;
    using TEditRowsModel::Pending;

    // A row that is stored once it has its name; its index.
    int AddPending(const Row &added = Row())
    {
        // The new row goes last: with three stored rows its index is 3. It is announced as an
        // insertion, not a reset, so the current cell and the other rows stay as they are.
        const int row = int(Rows.size());
        this->beginInsertRows(QModelIndex(), row, row);
        Rows.append(added);
        Pending = row;
        this->endInsertRows();
        return row;
    }
    // The row is not range-checked; callers pass one taken from a valid index or from a loop up to
    // rowCount.
    QString KeyAt(int row) const override { return Rows[row].Key; }

protected:
    // The reloaded rows come from the database, so none of them is pending. This is also how an
    // unfinished row is dropped.
    void Forget() override { Pending = -1; }
};

// ----------------------------------------------------------------- groups

class TListGroupsModel : public TEditRows<TGroupRow> {
public:
    using TEditRows::TEditRows;
    // A typed name: whether it was taken.
    std::function<bool(int row, const QString &text)> Edit;
    // Receives the keys of the dragged users and the key of the group they were dropped on. Left
    // empty, drops are refused.
    std::function<void(const QStringList &users, const QString &group)> Drop;

    QString CaptionAt(int row) const override { return Rows[row].Name; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return Rows[index.row()].Name;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == 0)
            return Tr(QStringLiteral("Группа"));
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::ItemIsDropEnabled;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
        // The pending test comes first, because a row not stored yet must take its name whatever
        // its key holds. Stored built-in groups cannot be renamed.
        if (index.row() == Pending || !IsBuiltInGroup(Rows[index.row()].Key))
            f |= Qt::ItemIsEditable;
        return f;
    }
    // Hands the text to the window and returns its verdict. No dataChanged is emitted here, since
    // an accepted name reloads the grid.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole || !Edit)
            return false;
        return Edit(index.row(), value.toString());
    }
    QStringList mimeTypes() const override { return {UserKeysMime}; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    // A drop on a row has a valid parent, a drop between rows has a row number. Empty space has
    // neither and is refused, for there is no group to move to.
    bool canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int, const QModelIndex &parent) const override
    {
        return data && data->hasFormat(UserKeysMime) && (parent.isValid() || row >= 0);
    }
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column, const QModelIndex &parent) override
    {
        if (!canDropMimeData(data, action, row, column, parent))
            return false;
        // Between two rows the lower one is meant: a drop between rows 1 and 2 arrives as row 2.
        // Below the last row the number equals the row count and the next check refuses it.
        const int target = parent.isValid() ? parent.row() : row;
        if (target < 0 || target >= Rows.size() || target == Pending || !Drop)
            return false;
        // The keys arrive joined by line breaks as mimeData wrote them. Empty parts are skipped,
        // so a drag holding no stored user gives an empty list.
        const QStringList users = QString::fromUtf8(data->data(UserKeysMime)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        Drop(users, Rows[target].Key);
        // The rows moved are taken out of the users list by its reload.
        return false;
    }
};

// ------------------------------------------------------------------ users

class TListUsersModel : public TEditRows<TUserRow> {
public:
    using TEditRows::TEditRows;
    // Passwords typed but not stored yet, by row.
    QMap<int, QString> PendingPasswords;
    // Gets the typed text of one cell and tells whether it was taken. True does not yet mean
    // stored: a pending row may still lack its login or password.
    std::function<bool(int row, int column, const QString &text)> Edit;

    // The captions in headerData follow this order, and ColCount has to stay last because it
    // serves as the number of columns. The column widths set in the window use the same positions.
    enum { ColLogin, ColPassword, ColFullName, ColPhone, ColEMail, ColCount };

    QString CaptionAt(int row) const override { return Rows[row].Login; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColCount; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        const TUserRow &u = Rows[index.row()];
        switch (index.column()) {
        case ColLogin:
            return u.Login;
        case ColPassword:
            // Never the stored text: a mask when there is a password.
            if (role == Qt::EditRole)
                return QString();
            // The mask has eight characters whatever the password's length. A pending row shows it
            // too, once a password was typed, so the user can see that it was taken.
            return u.PasswordHash.trimmed().isEmpty() && !PendingPasswords.contains(index.row())
                     ? QString()
                     : QStringLiteral("********");
        case ColFullName:
            return u.FullName;
        case ColPhone:
            return u.Phone;
        case ColEMail:
            return u.EMail;
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char *const captions[] = {"Логин пользователя", "Пароль", "ФИО пользователя", "Телефон", "E-mail"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColCount)
            return Tr(QString::fromUtf8(captions[section]));
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return {};
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEditable;
        // The login of a stored built-in user is fixed; the user's other columns remain editable.
        if (index.column() == ColLogin && index.row() != Pending && IsBuiltInUser(Rows[index.row()].Key))
            f &= ~Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole || !Edit)
            return false;
        return Edit(index.row(), index.column(), value.toString());
    }
    QStringList mimeTypes() const override { return {UserKeysMime}; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    // A selected row comes as one index per column, so two full rows give ten indexes but two
    // keys. The pending row is left out, having no record that could be moved to another group.
    QMimeData *mimeData(const QModelIndexList &indexes) const override
    {
        QStringList keys;
        for (const QModelIndex &i : indexes)
            if (i.isValid() && i.row() != Pending && !keys.contains(Rows[i.row()].Key))
                keys << Rows[i.row()].Key;
        // The new object passes to the caller, as Qt expects of mimeData.
        auto *data = new QMimeData;
        data->setData(UserKeysMime, keys.join(QLatin1Char('\n')).toUtf8());
        return data;
    }

protected:
    // The typed passwords are filed by row number, and after a reset the same number may be
    // another user. They therefore go together with the pending row.
    void Forget() override
    {
        TEditRows::Forget();
        PendingPasswords.clear();
    }
};

// ---------------------------------------------------------------- domains

class TListDomainsModel : public TRowsModel<TDomainRight> {
public:
    using TRowsModel::TRowsModel;
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 5; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const TDomainRight &d = Rows[index.row()];
        if (role == Qt::TextAlignmentRole && index.column() == 1)
            return int(Qt::AlignCenter);
        // The letter "w" is green and any other right red.
        if (role == Qt::ForegroundRole && index.column() == 1)
            return d.Right == QLatin1String("w") ? QColor(0, 128, 0) : QColor(192, 0, 0);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case 0:
            return d.Name;
        case 1:
            return d.Right.toUpper();
        case 2:
            return d.ServerIp;
        case 3:
            return d.Port;
        default:
            return d.FileName;
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char *const captions[] = {"Имя домена", "П", "Сервер IP", "Порт Firebird", "Путь к файлу базы данных"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 5)
            return Tr(QString::fromUtf8(captions[section]));
        return {};
    }
};

// ----------------------------------------------------------------- window

TfmListUsers::TfmListUsers(TIBDatabase &db, QWidget *owner) : TGuardedDialog(owner), FDb(db)
{
    setObjectName(QStringLiteral("fmListUsers"));
    setWindowTitle(Tr(QStringLiteral("Администрирование")));
    setMinimumSize(800, 600);
    resize(1000, 700);
    // The window is the parent of the models, so they are destroyed with it and need no deleting.
    FGroups = new TListGroupsModel(this);
    FUsers = new TListUsersModel(this);
    FDomains = new TListDomainsModel(this);

    auto *layout = new QVBoxLayout(this);
    // The tools row: Windows authentication, the user-list buttons, the
    // search.
    auto *tools = new QHBoxLayout;
    cbWindowsAuth = new QCheckBox(Tr(QStringLiteral("Аутентификация Windows")), this);
    cbWindowsAuth->setObjectName(QStringLiteral("cbWindowsAuth"));
    tools->addWidget(cbWindowsAuth);
    // The object names matter: the end of the constructor finds these buttons by them to connect
    // the clicks.
    for (const auto &[name, hint, picture] :
         {std::tuple{"btImportAD", "Импорт пользователей Windows", QStyle::SP_ComputerIcon},
          std::tuple{"btLoadXML", "Загрузить список пользователей из файла", QStyle::SP_DialogOpenButton},
          std::tuple{"btSaveXML", "Сохранить список пользователей в файл", QStyle::SP_DialogSaveButton}}) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(style()->standardIcon(picture));
        button->setToolTip(Tr(QString::fromUtf8(hint)));
        tools->addWidget(button);
    }
    tools->addStretch();
    edUserFilter = new QLineEdit(this);
    edUserFilter->setObjectName(QStringLiteral("edUserFilter"));
    edUserFilter->setToolTip(Tr(QStringLiteral("Поиск пользователей по всей базе")));
    edUserFilter->setClearButtonEnabled(false);
    tools->addWidget(edUserFilter);
    auto *btSearch = new QPushButton(Tr(QStringLiteral("Поиск")), this);
    btSearch->setObjectName(QStringLiteral("btSearch"));
    auto *btClearSearch = new QPushButton(Tr(QStringLiteral("Очистить поиск")), this);
    btClearSearch->setObjectName(QStringLiteral("btClearSearch"));
    tools->addWidget(btSearch);
    tools->addWidget(btClearSearch);
    layout->addLayout(tools);

    auto *vertical = new QSplitter(Qt::Vertical, this);
    auto *upper = new QSplitter(Qt::Horizontal, vertical);
    auto makeGrid = [this](QWidget *parent, const QString &name, QAbstractItemModel *model) {
        auto *grid = new QTableView(parent);
        grid->setObjectName(name);
        grid->setModel(model);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->verticalHeader()->setDefaultSectionSize(22);
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setStretchLastSection(true);
        // Typing on a cell starts its editor at once, besides a double click or the edit key. The
        // domains grid takes this back below.
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
        return grid;
    };
    // A grid over its navigator in a pane of the upper half.
    const auto makePane = [&](QTableView *&grid, const QString &name, QAbstractItemModel *model, QToolBar *&nav,
                              bool users) {
        auto *pane = new QWidget(upper);
        auto *paneLayout = new QVBoxLayout(pane);
        paneLayout->setContentsMargins(0, 0, 0, 0);
        // The grid member is set through the reference before the navigator is built, because
        // BuildNavigator reads that member and its actions keep the pointer.
        grid = makeGrid(pane, name, model);
        paneLayout->addWidget(grid);
        const QString navName = users ? QStringLiteral("NavUsers") : QStringLiteral("Nav");
        nav = new QToolBar(pane);
        nav->setObjectName(navName);
        BuildNavigator(nav, navName, users);
        paneLayout->addWidget(nav);
        return pane;
    };
    QWidget *groupsPane = makePane(gridGroups, QStringLiteral("gridGroups"), FGroups, Nav, false);
    gridGroups->setSelectionMode(QAbstractItemView::SingleSelection);
    // Users are dragged from the right grid and dropped on a group here. One grid only accepts
    // drops and the other only starts drags, so rows are not reordered within a grid.
    gridGroups->setAcceptDrops(true);
    gridGroups->setDragDropMode(QAbstractItemView::DropOnly);
    gridGroups->setDropIndicatorShown(true);
    QWidget *usersPane = makePane(gridUsers, QStringLiteral("gridUsers"), FUsers, NavUsers, true);
    // A password is removed only on purpose, after a question: no typed
    // text stands for "no password".
    NavUsers->addSeparator();
    actRemovePassword = NavUsers->addAction(style()->standardIcon(QStyle::SP_DialogResetButton),
                                            Tr(QStringLiteral("Удалить пароль")));
    actRemovePassword->setObjectName(QStringLiteral("actRemovePassword"));
    // The same action sits in the toolbar and in the grid's context menu, so enabling it in one
    // place serves both.
    gridUsers->addAction(actRemovePassword);
    gridUsers->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(actRemovePassword, &QAction::triggered, this, &TfmListUsers::RemovePassword);
    gridUsers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gridUsers->setDragEnabled(true);
    gridUsers->setDragDropMode(QAbstractItemView::DragOnly);
    gridUsers->setColumnWidth(0, 160);
    gridUsers->setColumnWidth(1, 90);
    gridUsers->setColumnWidth(2, 200);
    upper->addWidget(groupsPane);
    upper->addWidget(usersPane);
    upper->setStretchFactor(1, 3);

    auto *lower = new QWidget(vertical);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    auto *tabRow = new QHBoxLayout;
    tabDomains = new QTabBar(lower);
    tabDomains->setObjectName(QStringLiteral("tabDomains"));
    tabDomains->addTab(QStringLiteral("  ") + Tr(QStringLiteral("Проекты")) + QStringLiteral("  "));
    tabDomains->addTab(QStringLiteral("  ") + Tr(QStringLiteral("Нормы")) + QStringLiteral("  "));
    tabRow->addWidget(tabDomains);
    tbDomains = new QToolBar(lower);
    tbDomains->setObjectName(QStringLiteral("tbDomains"));
    tbDomains->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    struct TDomainAction {
        const char *Name;
        const char *Caption;
        const char *Hint;
        QStyle::StandardPixmap Picture;
    };
    static const TDomainAction domainActions[] = {
        {"actDomainAdd", "Добавить", "Добавить", QStyle::SP_FileDialogNewFolder},
        {"actDomainEdit", "Редактировать", "Редактировать", QStyle::SP_FileDialogDetailedView},
        {"actDomainExclude", "Исключить", "Исключить", QStyle::SP_TrashIcon},
        {"actDomainCheck", "Проверить", "Проверить", QStyle::SP_DialogApplyButton},
        {"actDomainSave", "Сохранить", "Сохранить в архив", QStyle::SP_DialogSaveButton},
        {"actDomainRestore", "Восстановить", "Восстановить из архива", QStyle::SP_DialogOpenButton},
    };
    // The names given here are what the connections below and UpdateDomainActions search for. A
    // renamed action would be found as null there.
    for (const TDomainAction &a : domainActions) {
        QAction *action = tbDomains->addAction(style()->standardIcon(a.Picture), Tr(QString::fromUtf8(a.Caption)));
        action->setObjectName(QString::fromLatin1(a.Name));
        action->setToolTip(Tr(QString::fromUtf8(a.Hint)));
    }
    tabRow->addStretch();
    cbOnlyAvailable = new QCheckBox(Tr(QStringLiteral("Только доступные ")), lower);
    cbOnlyAvailable->setObjectName(QStringLiteral("cbOnlyAvailable"));
    cbOnlyAvailable->setToolTip(Tr(QStringLiteral("Показывать только доступные")));
    tabRow->addWidget(cbOnlyAvailable);
    lowerLayout->addLayout(tabRow);
    lowerLayout->addWidget(tbDomains);
    gridDomains = makeGrid(lower, QStringLiteral("gridDomains"), FDomains);
    gridDomains->setSelectionMode(QAbstractItemView::SingleSelection);
    // Domain rows are changed through the dialog and the right menu, not in the cells.
    gridDomains->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridDomains->setColumnWidth(0, 220);
    gridDomains->setColumnWidth(1, 30);
    gridDomains->setColumnWidth(2, 120);
    gridDomains->setColumnWidth(3, 100);
    lowerLayout->addWidget(gridDomains);
    vertical->addWidget(upper);
    vertical->addWidget(lower);
    layout->addWidget(vertical, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *btExit = new QPushButton(Tr(QStringLiteral("Выход")), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    // Otherwise Enter pressed elsewhere in the window could count as a press of this button and
    // close it.
    btExit->setAutoDefault(false);
    bottom->addWidget(btExit);
    layout->addLayout(bottom);

    FRightMenu = new QMenu(this);
    FRightMenu->setObjectName(QStringLiteral("RightMenu"));
    // Both entries act on the current domain row, which ShowRightMenu sets before the menu opens.
    connect(FRightMenu->addAction(Tr(QStringLiteral("N - недоступен"))), &QAction::triggered, this,
            [this] { SetRightOfCurrentDomain(QStringLiteral("n")); });
    connect(FRightMenu->addAction(Tr(QStringLiteral("W - полный доступ"))), &QAction::triggered, this,
            [this] { SetRightOfCurrentDomain(QStringLiteral("w")); });

    // Takes a group name typed in the grid. The name is checked and cleaned, then inserted for a
    // pending row or updated for a stored one, and the grid is reread. False tells the view that
    // the text was not taken.
    FGroups->Edit = [this](int row, const QString &text) {
        const bool pending = row == FGroups->Pending;
        const QString key = pending ? QString() : FGroups->Rows[row].Key;
        QString cleaned;
        // The refresh that removes the row is queued, so it runs once the editor has finished
        // handing over its text.
        if (pending && ReplaceQuotes(text).trimmed().isEmpty()) {
            // An empty new row is dropped without a word.
            QMetaObject::invokeMethod(this, [this] { RefreshGroups(); }, Qt::QueuedConnection);
            return false;
        }
        try {
            const QString refusal = CheckGroupName(FDb, text, key, cleaned);
            if (!refusal.isEmpty()) {
                AdminMessage(refusal, amIconError);
                return false;
            }
            // Holds the key to select afterwards: the old one for a rename, the one InsertGroup
            // returns for a new group.
            QString stored = key;
            if (pending) {
                stored = InsertGroup(FDb, cleaned);
            } else {
                // The change is made in a copy. If UpdateGroup throws, the model still shows the
                // name that is in the database.
                TGroupRow g = FGroups->Rows[row];
                g.Name = cleaned;
                UpdateGroup(FDb, g);
            }
            // The reload cannot restore a new group by itself, since the current key of a pending
            // row is empty. The explicit selection brings the cursor to it.
            RefreshGroups();
            SelectGroup(stored);
            return true;
        } catch (const EIBError &e) {
            ReportError(e.Message());
            return false;
        }
    };
    FGroups->Drop = [this](const QStringList &users, const QString &group) { MoveUsersToGroup(users, group); };

    // Takes one typed user cell. The switch puts the checked value into a copy of the row, so a
    // refusal leaves the grid untouched. The tail then either keeps the copy as an unfinished new
    // user or stores it and rereads the list.
    FUsers->Edit = [this](int row, int column, const QString &text) {
        TUserRow user = FUsers->Rows[row];
        const bool pending = row == FUsers->Pending;
        // Without a value it means that no password was typed in this edit, which differs from an
        // empty password.
        std::optional<QString> password;
        switch (column) {
        case TListUsersModel::ColLogin: {
            QString cleaned;
            try {
                // The user's own key goes along with the text, and the cleaned login comes back
                // through the last argument. It is the cleaned form that is stored, not the text
                // as typed.
                const QString refusal = CheckLogin(FDb, text, user.Key, cleaned);
                if (!refusal.isEmpty()) {
                    AdminMessage(refusal, amIconError);
                    return false;
                }
            } catch (const EIBError &e) {
                ReportError(e.Message());
                return false;
            }
            user.Login = cleaned;
            break;
        }
        case TListUsersModel::ColPassword: {
            // The cell never shows the stored password: an editor left
            // empty changes nothing (removing a password is an action of
            // its own).
            if (text.isEmpty())
                return true;
            const QString refusal = UserPasswordRefusal(text);
            if (!refusal.isEmpty()) {
                AdminMessage(refusal, amIconError);
                return false;
            }
            password = text;
            break;
        }
        case TListUsersModel::ColFullName: {
            // The name is cleaned before the check, so the check judges what would be stored. It
            // also gets the login, which may still be empty in a new row.
            const QString fullName = CleanFullName(text);
            const QString refusal = FullNameRefusal(user.Login, fullName);
            if (!refusal.isEmpty()) {
                AdminMessage(refusal, amIconError);
                return false;
            }
            user.FullName = fullName;
            break;
        }
        case TListUsersModel::ColPhone:
            user.Phone = text.trimmed();
            break;
        case TListUsersModel::ColEMail:
            user.EMail = text.trimmed();
            break;
        default:
            return false;
        }
        // A password typed earlier for this new row is taken up again when the present edit
        // concerns another cell.
        if (pending && !password && FUsers->PendingPasswords.contains(row))
            password = FUsers->PendingPasswords.value(row);
        // For example, a login typed first has no password yet, so it waits here. When the
        // password follows, both are present and the row goes on to StoreUser. Typed in the
        // reverse order, the password waits in PendingPasswords.
        if (pending && (user.Login.isEmpty() || !password)) {
            // Kept in the row until its login and a password taken make it
            // a user: a refused password creates nobody.
            FUsers->Rows[row] = user;
            if (password)
                FUsers->PendingPasswords[row] = *password;
            // The row was written past the model's own functions, so the views are told. The whole
            // row is named because the password mask may have changed as well.
            emit FUsers->dataChanged(FUsers->index(row, 0), FUsers->index(row, TListUsersModel::ColCount - 1));
            return true;
        }
        try {
            // The pending flag tells a new user from a changed one. A refused password arrives as
            // its own exception, apart from database errors, and is shown without going to the
            // log.
            StoreUser(FDb, user, pending, password);
        } catch (const EIBError &e) {
            ReportError(e.Message());
            return false;
        } catch (const EUserPasswordRefused &e) {
            AdminMessage(e.Message(), amIconError);
            return false;
        }
        // The reload clears the pending state of a user just stored. Its key was already given in
        // AddUser, so the row can be found again in the fresh list.
        RefreshUsers();
        SelectUser(user.Key);
        return true;
    };

    // Moving on (another user, another group) from a new user that lacks
    // its login or its password keeps it: the move is taken back once it
    // is over, and the message says what the row lacks.
    connect(gridGroups->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &, const QModelIndex &previous) {
                // The code is moving the selection itself; whoever set the flag does the follow-up
                // work.
                if (FLoading)
                    return;
                if (previous.isValid() && !PendingUserLack().isEmpty()) {
                    // The key is taken now, since the queued call runs later and a row number
                    // might no longer fit by then.
                    const QString group = FGroups->KeyAt(previous.row());
                    QMetaObject::invokeMethod(
                        this,
                        [this, group] {
                            // Without the flag, going back would enter this handler again and
                            // reach GroupChanged, whose reload would drop the very row being kept.
                            FLoading = true;
                            SelectGroup(group);
                            FLoading = false;
                            MayLeavePendingUser();
                        },
                        Qt::QueuedConnection);
                    // GroupChanged is skipped on this path, so the users grid still holds the
                    // unfinished row when the selection returns.
                    return;
                }
                GroupChanged();
            });
    connect(gridUsers->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                if (FLoading)
                    return;
                // Concerns just the step off the pending row; moving between stored users passes
                // by.
                if (previous.isValid() && previous.row() == FUsers->Pending && current.row() != FUsers->Pending
                    && !PendingUserLack().isEmpty()) {
                    // Queued so that the grid finishes its own move first. MayLeavePendingUser
                    // then sets the cell back, shows the message and opens the editor.
                    QMetaObject::invokeMethod(this, [this] { MayLeavePendingUser(); }, Qt::QueuedConnection);
                    return;
                }
                UserChanged();
            });
    // Column 1 holds the letter of the right; a click elsewhere merely selects the domain.
    connect(gridDomains, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == 1)
            ShowRightMenu(index);
    });
    connect(tabDomains, &QTabBar::currentChanged, this, [this] { RefreshDomains(); });
    // The actions are children of the toolbar that created them, so it can find them by name.
    const auto domainAction = [this](const char *name) { return tbDomains->findChild<QAction *>(QString::fromLatin1(name)); };
    connect(domainAction("actDomainAdd"), &QAction::triggered, this, [this] { AddOrEditDomain(false); });
    connect(domainAction("actDomainEdit"), &QAction::triggered, this, [this] { AddOrEditDomain(true); });
    connect(domainAction("actDomainExclude"), &QAction::triggered, this, &TfmListUsers::ExcludeDomain);
    connect(domainAction("actDomainCheck"), &QAction::triggered, this, &TfmListUsers::ValidateDomainDatabase);
    connect(domainAction("actDomainSave"), &QAction::triggered, this, &TfmListUsers::SaveDomainToArchive);
    connect(domainAction("actDomainRestore"), &QAction::triggered, this, &TfmListUsers::RestoreDomainFromArchive);
    connect(gridDomains->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { UpdateDomainActions(); });
    // A replaceable member that returns an empty string on cancel, which its callers take as "do
    // nothing". The proposed name is used for saving alone.
    ChooseArchiveFile = [this](bool save, const QString &proposed) {
        const QString filter = Tr(QStringLiteral("Архив базы проектов")) + QStringLiteral(" (*.gbx);;")
                             + Tr(QStringLiteral("Архив нормативной базы")) + QStringLiteral(" (*.gbk);;")
                             + Tr(QStringLiteral("Все файлы")) + QStringLiteral(" (*)");
        QFileDialog dialog(this,
                           save ? Tr(QStringLiteral("Сохранить в архив базу проектов"))
                                : Tr(QStringLiteral("Восстановление из архива базы проектов")),
                           AdminGlobals().ArchiveFolder, filter);
        if (save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("gbx"));
            dialog.selectFile(proposed);
        } else {
            // Allows a name that is not on disk, so the dialog itself does not insist on an
            // existing archive.
            dialog.setFileMode(QFileDialog::AnyFile);
        }
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    connect(cbOnlyAvailable, &QCheckBox::clicked, this, [this] { RefreshDomains(); });
    // The clicked signal comes from the user's click and not from setChecked, so loading the
    // setting in Open does not write it back.
    connect(cbWindowsAuth, &QCheckBox::clicked, this, [this](bool on) {
        Reported([&] { WriteWindowsAuthentication(FDb, on); });
    });
    // A filter of blanks counts as no search and brings back the full lists.
    connect(edUserFilter, &QLineEdit::returnPressed, this, [this] { DoUserSearch(!edUserFilter->text().trimmed().isEmpty()); });
    connect(btSearch, &QPushButton::clicked, this, [this] { DoUserSearch(!edUserFilter->text().trimmed().isEmpty()); });
    connect(btClearSearch, &QPushButton::clicked, this, [this] {
        edUserFilter->clear();
        DoUserSearch(false);
    });
    connect(btExit, &QPushButton::clicked, this, &QDialog::accept);
    // A new user that lacks its login or password cannot be stored: Yes
    // says what it lacks and keeps it; No drops the row.
    CloseGuard().SetRules({[this] { return !PendingUserLack().isEmpty(); }, [this] { return MayLeavePendingUser(); },
                           [this] { Reported([this] { RefreshUsers(); }); }, {}, ProgramTitle()});
    // Painting and mouse presses of a table go to its viewport, not to the table itself, so the
    // filter has to sit there.
    gridGroups->viewport()->installEventFilter(this);
    gridUsers->viewport()->installEventFilter(this);
    connect(findChild<QToolButton *>(QStringLiteral("btImportAD")), &QToolButton::clicked, this, &TfmListUsers::ImportAccounts);
    connect(findChild<QToolButton *>(QStringLiteral("btLoadXML")), &QToolButton::clicked, this, &TfmListUsers::LoadUserList);
    connect(findChild<QToolButton *>(QStringLiteral("btSaveXML")), &QToolButton::clicked, this, &TfmListUsers::SaveUserList);
    ChooseListFile = [this](bool save) {
        const QString filter = Tr(QStringLiteral("Список пользователей")) + QStringLiteral(" (*.xml);;")
                             + Tr(QStringLiteral("Все файлы")) + QStringLiteral(" (*)");
        if (save) {
            QFileDialog dialog(this, Tr(QStringLiteral("Сохранить список пользователей в файл")), QString(), filter);
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("xml"));
            return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                           : QString();
        }
        // A name that does not exist closes the dialog too: the load says so.
        QFileDialog dialog(this, Tr(QStringLiteral("Загрузить список пользователей из файла")), QString(), filter);
        dialog.setFileMode(QFileDialog::AnyFile);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
}

// Writes the list and reports the outcome, with the reason from SaveUserListFile on failure. A
// cancelled choice ends quietly.
void TfmListUsers::SaveUserList()
{
    const QString file = ChooseListFile ? ChooseListFile(true) : QString();
    if (file.isEmpty())
        return;
    QString error;
    bool saved = false;
    {
        // The block ends the busy object before a message box opens, so the message is not shown
        // in the busy state.
        TAdminBusy busy;
        saved = SaveUserListFile(FDb, file, error);
    }
    if (saved)
        AdminMessage(Tr(QStringLiteral("Список пользователей сохранен в файл: %s")).replace(QStringLiteral("%s"), file),
                     amIconInformation);
    else
        AdminMessage(error, amIconError);
}

// The unfinished user is settled before the file is chosen, because the reload at the end would
// drop it. The grids are reread whatever LoadUserListFile made of the file.
void TfmListUsers::LoadUserList()
{
    if (!MayLeavePendingUser())
        return;
    const QString file = ChooseListFile ? ChooseListFile(false) : QString();
    if (file.isEmpty())
        return;
    LoadUserListFile(FDb, file);
    Reported([&] { RefreshGroupsAndUsers(); });
}

// Settles the unfinished user, lets persons be ticked, then stores the groups and rereads. A
// database error during the import skips the reread and is reported.
void TfmListUsers::ImportAccounts()
{
    if (!MayLeavePendingUser())
        return;
    QList<TImportGroup> groups;
    if (!SelectUsersToImport(this, groups, LocalAccounts))
        return;
    Reported([&] {
        TAdminBusy busy;
        ImportUserGroups(FDb, groups);
        RefreshGroupsAndUsers();
    });
}

TfmListUsers::~TfmListUsers() = default;

// Gives an empty groups or users grid a hint to click, and makes the click add a row. Both events
// are consumed, so the table does not handle them too. Other objects, and grids with rows, go to
// the base class.
bool TfmListUsers::eventFilter(QObject *watched, QEvent *event)
{
    QTableView *grid = watched == gridGroups->viewport() ? gridGroups : watched == gridUsers->viewport() ? gridUsers : nullptr;
    // A search without matches empties a grid as well, so the hint also appears then. In the users
    // grid a click has no effect as long as no stored group is current, since AddUser returns at
    // once.
    if (grid && grid->model()->rowCount() == 0) {
        if (event->type() == QEvent::Paint) {
            QPainter painter(grid->viewport());
            painter.setPen(palette().color(QPalette::PlaceholderText));
            painter.drawText(grid->viewport()->rect().adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop,
                             Tr(QStringLiteral("Щелкни здесь чтобы добавить")));
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            if (grid == gridGroups)
                AddGroup();
            else
                AddUser();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QAbstractItemModel *TfmListUsers::GroupsModel() const { return FGroups; }
QAbstractItemModel *TfmListUsers::UsersModel() const { return FUsers; }
QAbstractItemModel *TfmListUsers::DomainsModel() const { return FDomains; }

// Fills a toolbar with the ten record actions. One handler serves them all and branches on the
// name, while the flag decides between the users and the groups functions. The grid must exist
// already, because its pointer is captured here.
void TfmListUsers::BuildNavigator(QToolBar *bar, const QString &prefix, bool users)
{
    struct TNavButton {
        const char *Name;
        const char *Hint;
        QStyle::StandardPixmap Picture;
    };
    static const TNavButton buttons[] = {
        {"First", "Перейти на первую запись", QStyle::SP_MediaSkipBackward},
        {"Prior", "Перейти на предыдущую запись", QStyle::SP_MediaSeekBackward},
        {"Next", "Перейти на следующую запись", QStyle::SP_MediaSeekForward},
        {"Last", "Перейти на последнюю запись", QStyle::SP_MediaSkipForward},
        {"Insert", "Добавить", QStyle::SP_FileDialogNewFolder},
        {"Delete", "Удалить", QStyle::SP_TrashIcon},
        {"Edit", "Редактировать", QStyle::SP_FileDialogDetailedView},
        {"Post", "Применить", QStyle::SP_DialogApplyButton},
        {"Cancel", "Отменить", QStyle::SP_DialogCancelButton},
        {"Refresh", "Обновить", QStyle::SP_BrowserReload},
    };
    QTableView *grid = users ? gridUsers : gridGroups;
    for (const TNavButton &b : buttons) {
        QAction *action = bar->addAction(style()->standardIcon(b.Picture), Tr(QString::fromUtf8(b.Hint)));
        // The prefix makes the names differ between the bars, as in "NavDelete" and
        // "NavUsersDelete", which UpdateNavigators relies on.
        action->setObjectName(prefix + QString::fromLatin1(b.Name));
        const QString name = QString::fromLatin1(b.Name);
        connect(action, &QAction::triggered, this, [this, grid, name, users] {
            QAbstractItemModel *model = grid->model();
            const int rows = model->rowCount();
            const int current = grid->currentIndex().isValid() ? grid->currentIndex().row() : -1;
            // Ignores rows outside the grid. Prior on row 0 asks for -1 and stays put, Next
            // without a current row goes from -1 to 0, and Last on an empty grid asks for -1.
            auto go = [&](int row) {
                if (row >= 0 && row < rows)
                    grid->setCurrentIndex(model->index(row, 0));
            };
            if (name == QLatin1String("First"))
                go(0);
            else if (name == QLatin1String("Prior"))
                go(current - 1);
            else if (name == QLatin1String("Next"))
                go(current + 1);
            else if (name == QLatin1String("Last"))
                go(rows - 1);
            else if (name == QLatin1String("Insert"))
                users ? AddUser() : AddGroup();
            else if (name == QLatin1String("Delete"))
                users ? DeleteUser() : DeleteGroup();
            else if (name == QLatin1String("Edit") && grid->currentIndex().isValid())
                grid->edit(grid->currentIndex());
            else if (name == QLatin1String("Post"))
                grid->setCurrentIndex(grid->currentIndex()); // commits an open editor
            else if ((name == QLatin1String("Cancel") || name == QLatin1String("Refresh")) && CloseGuard().MayLeave())
                users ? RefreshUsers() : RefreshGroupsAndUsers();
        });
    }
}

void TfmListUsers::ReportError(const QString &message)
{
    IBLog(QStringLiteral("Users window: ") + message);
    AdminMessage(message, amIconError);
}

// Runs a database step and turns an EIBError into a logged message, so the step ends there and the
// window goes on. Other exceptions pass through.
void TfmListUsers::Reported(const std::function<void()> &run)
{
    try {
        run();
    } catch (const EIBError &e) {
        ReportError(e.Message());
    }
}

// Loads the first state before the window is shown. False means that the connection failed, which
// the user has been told by then, and the caller must not show the window.
bool TfmListUsers::Open()
{
    try {
        cbWindowsAuth->blockSignals(true);
        cbWindowsAuth->setChecked(ReadWindowsAuthentication(FDb));
        cbWindowsAuth->blockSignals(false);
        // Blocked because a change of tab starts RefreshDomains, which should wait until the
        // groups are loaded.
        tabDomains->blockSignals(true);
        tabDomains->setCurrentIndex(0);
        tabDomains->blockSignals(false);
        RefreshGroupsAndUsers();
        return true;
    } catch (const EIBError &e) {
        IBLog(QStringLiteral("Users window: ") + e.Message());
        AdminMessage(Tr(QStringLiteral("Потеряно соединение с базой данных.")) + QLatin1Char('\n')
                         + Tr(QStringLiteral("Необходимо перезагрузить программу!")) + QLatin1Char(' '),
                     amIconError);
        return false;
    }
}

// Empty when no row is current or when the row is still pending, so callers take an empty key as
// "no stored record". The cast holds for the groups and users grids; the domains model is of
// another class and must not be passed.
QString TfmListUsers::CurrentKey(QTableView *grid)
{
    const auto &model = static_cast<const TEditRowsModel &>(*grid->model());
    const QModelIndex i = grid->currentIndex();
    return i.isValid() && i.row() != model.Pending ? model.KeyAt(i.row()) : QString();
}

QString TfmListUsers::CurrentGroupKey() const { return CurrentKey(gridGroups); }

QString TfmListUsers::CurrentUserKey() const { return CurrentKey(gridUsers); }

QString TfmListUsers::CurrentDomainKey() const
{
    const QModelIndex i = gridDomains->currentIndex();
    return i.isValid() ? FDomains->Rows[i.row()].Key : QString();
}

// Leaves the selection alone and returns false if the key is not in the grid, for instance after a
// deletion or under a search.
bool TfmListUsers::SelectKey(QTableView *grid, const QString &key)
{
    const auto &model = static_cast<const TEditRowsModel &>(*grid->model());
    for (int i = 0; i < model.rowCount(); ++i)
        if (model.KeyAt(i) == key) {
            grid->setCurrentIndex(model.index(i, 0));
            return true;
        }
    return false;
}

bool TfmListUsers::SelectGroup(const QString &key) { return SelectKey(gridGroups, key); }

bool TfmListUsers::SelectUser(const QString &key) { return SelectKey(gridUsers, key); }

// Replaces a grid's rows while keeping the place by key, not by row number, since rows may shift.
// If the record is gone the first row becomes current. The handlers are silent meanwhile, so
// callers do the follow-up themselves.
void TfmListUsers::Reload(QTableView *grid, const std::function<void()> &reset)
{
    const QString current = CurrentKey(grid);
    FLoading = true;
    reset();
    if (!SelectKey(grid, current) && grid->model()->rowCount() > 0)
        grid->setCurrentIndex(grid->model()->index(0, 0));
    FLoading = false;
}

// With a search on, its text is passed along; otherwise an empty string asks for the whole list.
// GroupChanged is called directly because the selection handler was muted during the reload. The
// prefix :: picks the free function over the member of the same name.
void TfmListUsers::RefreshGroups()
{
    Reload(gridGroups, [this] { FGroups->Reset(::RefreshGroups(FDb, FSearch ? FSearchText : QString())); });
    GroupChanged();
}

// Shows the users of the current group. With no stored group current, as while a new one is being
// named, the list is empty. The pending user and the passwords typed for it are dropped here.
void TfmListUsers::RefreshUsers()
{
    Reload(gridUsers, [this] {
        const QString group = CurrentGroupKey();
        FUsers->Reset(group.isEmpty() ? QList<TUserRow>()
                                      : ::RefreshUsers(FDb, group, FSearch ? FSearchText : QString()));
    });
    UpdateNavigators();
}

void TfmListUsers::RefreshGroupsAndUsers()
{
    // The users and the domains follow through GroupChanged, so nothing more needs to be called.
    RefreshGroups();
}

// Everything below the groups depends on the current group, so both lists are reread under one
// error report: if the users fail, the domains are not tried.
void TfmListUsers::GroupChanged()
{
    Reported([&] {
        RefreshUsers();
        RefreshDomains();
    });
}

// On the projects tab a change of user also rereads the domains; on the norms tab only the buttons
// are brought up to date.
void TfmListUsers::UserChanged()
{
    UpdateNavigators();
    if (tabDomains->currentIndex() == 0) {
        Reported([&] { RefreshDomains(); });
    }
}

// Fits the buttons to the current rows. Delete and Edit vanish for a built-in group, while a
// built-in user loses just Delete, as the other columns can still be edited.
void TfmListUsers::UpdateNavigators()
{
    const QString group = CurrentGroupKey();
    const bool builtInGroup = !group.isEmpty() && IsBuiltInGroup(group);
    const QString user = CurrentUserKey();
    for (QAction *a : Nav->actions())
        if (a->objectName() == QLatin1String("NavDelete") || a->objectName() == QLatin1String("NavEdit"))
            a->setVisible(!builtInGroup);
    for (QAction *a : NavUsers->actions())
        if (a->objectName() == QLatin1String("NavUsersDelete"))
            a->setVisible(user.isEmpty() || !IsBuiltInUser(user));
    const QModelIndex current = gridUsers->currentIndex();
    // Needs a stored password. A pending user has an empty key here, so a password typed but not
    // stored cannot be "removed".
    actRemovePassword->setEnabled(!user.isEmpty() && current.isValid()
                                  && !FUsers->Rows[current.row()].PasswordHash.trimmed().isEmpty());
}

// Shows the rights of the current group on the domains of the open tab. Without a stored group
// there is nothing to show, and the grid is emptied before any database call.
void TfmListUsers::RefreshDomains()
{
    const QString group = CurrentGroupKey();
    if (FGroups->Rows.isEmpty() || group.isEmpty()) {
        FDomains->Reset({});
        return;
    }
    // Read before the reset, which makes the grid forget its current row.
    const QString remembered = CurrentDomainKey();
    const int kind = DomainKindOfTab(tabDomains->currentIndex());
    const bool groupsEditing = FGroups->Pending >= 0;
    // Runs for the kinds of both tabs, not just the open one, and before the rights are read
    // below. The last argument tells whether a new group is still being named.
    GrantNewGroupDefaults(FDb, group, {DomainKindOfTab(0), DomainKindOfTab(1)}, groupsEditing);
    FDomains->Reset(ApplyAvailableFilter(DomainRights(FDb, group, kind), cbOnlyAvailable->isChecked()));
    for (int i = 0; i < FDomains->Rows.size(); ++i)
        if (FDomains->Rows[i].Key == remembered)
            gridDomains->setCurrentIndex(FDomains->index(i, 0));
    // The remembered domain may have been excluded, filtered out or belong to the other tab; the
    // first row then takes its place.
    if (!gridDomains->currentIndex().isValid() && !FDomains->Rows.isEmpty())
        gridDomains->setCurrentIndex(FDomains->index(0, 0));
    UpdateDomainActions();
}

// The archive actions exist for project bases, so the norms tab hides them. Exclude stays off for
// a built-in domain, though such a domain may still be edited.
void TfmListUsers::UpdateDomainActions()
{
    const auto action = [this](const char *name) { return tbDomains->findChild<QAction *>(QString::fromLatin1(name)); };
    const bool rows = !FDomains->Rows.isEmpty();
    const bool projects = tabDomains->currentIndex() == 0;
    const QString key = CurrentDomainKey();
    action("actDomainCheck")->setEnabled(rows);
    action("actDomainSave")->setEnabled(rows);
    action("actDomainRestore")->setEnabled(rows);
    action("actDomainSave")->setVisible(projects);
    action("actDomainRestore")->setVisible(projects);
    action("actDomainExclude")->setEnabled(!key.isEmpty() && !IsBuiltInDomain(key));
    action("actDomainEdit")->setEnabled(!key.isEmpty());
}

namespace {

// Where the tools of the engine reach a domain's file: for a blank server
// this machine's engine, or the server of the settings that serves it.
QString DomainToolServer(const TDomainRight &d, const TAdminGlobals &g)
{
    return d.ServerIp.isEmpty() ? LocalServerText(g) : DomainServerPrefix(d.ServerIp, d.Port, g);
}

} // namespace

// Adds a domain or edits the current one through the same dialog. Nothing is written before the
// dialog is accepted, and a database error leaves the grid as it was.
void TfmListUsers::AddOrEditDomain(bool edit)
{
    const QModelIndex current = gridDomains->currentIndex();
    if (edit && !current.isValid())
        return;
    const int kind = DomainKindOfTab(tabDomains->currentIndex());
    TfmAddPrg dialog(FDb, kind == DomainKindProjects ? 0 : 1, edit, this);
    dialog.IsServiceAddress = IsServiceAddress;
    QString key;
    if (edit) {
        const TDomainRight &d = FDomains->Rows[current.row()];
        key = d.Key;
        dialog.SetValues(d.Name, d.FileName, d.ServerIp, d.Port);
    }
    // A hook that may prepare the finished dialog, after its values are set and before it is
    // shown.
    if (BeforeDomainDialog)
        BeforeDomainDialog(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const TDomainValues values{dialog.Name(), dialog.Path(), dialog.Server(), dialog.Port()};
    try {
        if (edit) {
            // The key stays the same through an edit, so RefreshDomains finds the row again even
            // under a new name.
            UpdateDomain(FDb, key, values, kind);
            RefreshDomains();
            return;
        }
        AddDomain(FDb, values, kind);
        RefreshDomains();
        // The new key is not known here, so the row is sought by name regardless of case. It may
        // be missing if the filter for available domains hides it; the selection then stays as the
        // refresh left it.
        for (int i = 0; i < FDomains->Rows.size(); ++i)
            if (FDomains->Rows[i].Name.compare(values.Name, Qt::CaseInsensitive) == 0) {
                gridDomains->setCurrentIndex(FDomains->index(i, 0));
                break;
            }
    } catch (const EIBError &e) {
        ReportError(e.Message());
    }
}

// Returns a copy, which stays valid if the rows are reloaded while a question or a tool is open.
std::optional<TDomainRight> TfmListUsers::CurrentDomain() const
{
    const QModelIndex current = gridDomains->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return FDomains->Rows[current.row()];
}

// The common frame of the database tools: takes the current domain, stops if RefuseWhenAttached
// refuses, and otherwise runs the tool. The first argument is the tool's own wording for that
// refusal.
void TfmListUsers::RunDomainTool(const QString &impossible,
                                 const std::function<void(const TDomainRight &d, const TAdminGlobals &g)> &tool)
{
    const std::optional<TDomainRight> d = CurrentDomain();
    if (!d)
        return;
    const TAdminGlobals &g = AdminGlobals();
    if (RefuseWhenAttached(DomainConnection(d->ServerIp, d->Port, d->FileName, g), {g.DbUser, g.DbPassword}, impossible))
        return;
    tool(*d, g);
}

// Asks before the domain is taken out. The built-in test is repeated here although the action is
// disabled for such rows, so another way of calling this function cannot pass it.
void TfmListUsers::ExcludeDomain()
{
    const std::optional<TDomainRight> current = CurrentDomain();
    if (!current)
        return;
    const TDomainRight &d = *current;
    if (IsBuiltInDomain(d.Key))
        return;
    if (AdminMessage(Tr(QStringLiteral("Исключить домен: %s ?")).replace(QStringLiteral("%s"), d.Name), amYesNo | amIconWarning)
        != amResultYes)
        return;
    Reported([&] {
        ::ExcludeDomain(FDb, d.Key, d.Kind);
        RefreshDomains();
    });
}

void TfmListUsers::ValidateDomainDatabase()
{
    RunDomainTool(Tr(QStringLiteral("Проверка базы данных невозможна!")), [](const TDomainRight &d, const TAdminGlobals &g) {
        // Lets waiting events, such as repaints after the menu or a message, run before the tool
        // starts.
        QCoreApplication::processEvents();
        ValidateDatabase(d.FileName, DomainToolServer(d, g), g.DbUser, g.DbPassword);
    });
}

// Offers an archive name made from the database file: "base.fdb" becomes "base.gbx" in the archive
// folder. Just the last extension is replaced, so "a.b.fdb" gives "a.b.gbx". An empty choice ends
// without a backup.
void TfmListUsers::SaveDomainToArchive()
{
    RunDomainTool(Tr(QStringLiteral("Сохранение в архив невозможно!")), [this](const TDomainRight &d, const TAdminGlobals &g) {
        const QString proposed = QDir(g.ArchiveFolder).filePath(QFileInfo(d.FileName).completeBaseName() + QStringLiteral(".gbx"));
        const QString archive = ChooseArchiveFile ? ChooseArchiveFile(true, proposed) : QString();
        if (archive.isEmpty())
            return;
        BackupDatabase(d.FileName, DomainToolServer(d, g), archive, false, d.Kind,
                       Tr(QStringLiteral("Сохранить в архив базу проектов")), g.DbPassword, g.DbUser);
    });
}

// The archive is chosen after the attachment check and before anything is restored, so cancelling
// leaves the database alone. The file and the domain's name pass through ReplaceQuotes on the way.
void TfmListUsers::RestoreDomainFromArchive()
{
    RunDomainTool(Tr(QStringLiteral("Восстановление из архива невозможно!")), [this](const TDomainRight &d, const TAdminGlobals &g) {
        const QString archive = ChooseArchiveFile ? ChooseArchiveFile(false, QString()) : QString();
        if (archive.isEmpty())
            return;
        QCoreApplication::processEvents();
        RestoreProjectsDatabase(archive, ReplaceQuotes(d.FileName), DomainToolServer(d, g), ReplaceQuotes(d.Name), g);
    });
}

// Says what keeps the new user from being stored; an empty answer means the row may be left. A
// missing login is reported before a missing password, and the column receives the cell to fill.
// The optional pointer lets callers ask for the text alone.
QString TfmListUsers::PendingUserLack(int *column) const
{
    const int row = FUsers->Pending;
    if (row < 0)
        return QString();
    const TUserRow &u = FUsers->Rows[row];
    const bool password = FUsers->PendingPasswords.contains(row);
    if (u.Login.isEmpty()) {
        // Nothing typed: the row goes without a word.
        if (!password && u.FullName.isEmpty() && u.Phone.isEmpty() && u.EMail.isEmpty())
            return QString();
        if (column)
            *column = TListUsersModel::ColLogin;
        QString cleaned;
        // Checking an empty login yields the same wording as an empty login typed in the grid.
        return CheckLogin(FDb, QString(), u.Key, cleaned);
    }
    if (password)
        return QString();
    if (column)
        *column = TListUsersModel::ColPassword;
    return Tr(QStringLiteral("Введите пароль нового пользователя: без пароля он не сохраняется."));
}

// The gate before steps that would drop the new user. If something is missing it goes to that
// cell, explains, opens the editor and returns false, and the caller must then stop. It drops
// nothing itself: true also comes for a pending row with nothing typed.
bool TfmListUsers::MayLeavePendingUser()
{
    int column = 0;
    const QString lack = PendingUserLack(&column);
    if (lack.isEmpty())
        return true;
    const QModelIndex cell = FUsers->index(FUsers->Pending, column);
    // Muted because this move is not a choice by the user and must not start the checks for
    // leaving the row.
    FLoading = true;
    gridUsers->setCurrentIndex(cell);
    FLoading = false;
    AdminMessage(lack, amIconError);
    gridUsers->edit(cell);
    return false;
}

// Switches the search on or off and rereads from the groups down. Both keys are taken before the
// lists change, for use when the full lists return.
void TfmListUsers::DoUserSearch(bool active)
{
    if (!MayLeavePendingUser())
        return;
    const QString group = CurrentGroupKey();
    const QString user = CurrentUserKey();
    FSearch = active;
    FSearchText = active ? edUserFilter->text().trimmed() : QString();
    Reported([&] {
        RefreshGroups();
        if (!active) {
            // The group goes first, since its users have to be in the grid before the user can be
            // found there.
            SelectGroup(group);
            SelectUser(user);
        }
    });
}

// Moves to the first cell of a new row and opens its editor. The move is muted: for a group the
// handler would otherwise reload at once and empty the users below.
void TfmListUsers::EditNewRow(QTableView *grid, int row)
{
    const QModelIndex first = grid->model()->index(row, 0);
    FLoading = true;
    grid->setCurrentIndex(first);
    FLoading = false;
    grid->edit(first);
}

// The group stays in the grid alone until its name is accepted by the Edit callback. An unfinished
// user is settled first, because storing the group rereads the users.
void TfmListUsers::AddGroup()
{
    if (MayLeavePendingUser())
        EditNewRow(gridGroups, FGroups->AddPending());
}

// Starts a new user in the current group. It needs a stored group, whose key goes into the row; a
// group still being named has none to give.
void TfmListUsers::AddUser()
{
    const QString group = CurrentGroupKey();
    if (group.isEmpty() || !MayLeavePendingUser())
        return;
    // A new row with nothing typed yet is the one to fill.
    if (FUsers->Pending >= 0) {
        EditNewRow(gridUsers, FUsers->Pending);
        return;
    }
    TUserRow user;
    try {
        // Fetched before the row is added, so a database error leaves no half-made row behind.
        user.Code = NextUserCode(FDb);
    } catch (const EIBError &e) {
        ReportError(e.Message());
        return;
    }
    // The key is fixed now, although the user is stored later, so that the Edit callback can
    // select the user by it after the reload.
    user.Key = GetNewId();
    user.GroupKey = group;
    EditNewRow(gridUsers, FUsers->AddPending(user));
}

// Deletes the current record of either grid; the rules supply the built-in test, the question, the
// removal and the reload.
void TfmListUsers::DeleteCurrent(QTableView *grid, const TDeleteRules &rules)
{
    const auto &model = static_cast<const TEditRowsModel &>(*grid->model());
    const QModelIndex i = grid->currentIndex();
    if (!i.isValid())
        return;
    // A pending row has nothing in the database, so the reload alone removes it, without a
    // question.
    if (i.row() == model.Pending) {
        (this->*rules.Refresh)();
        return;
    }
    const QString key = model.KeyAt(i.row());
    if (rules.BuiltIn(key))
        return;
    // Works on a copy of the question, because replace changes the string it is called on and the
    // rules are constant.
    if (AdminMessage(QString(rules.Question).replace(QStringLiteral("%s"), model.CaptionAt(i.row())),
                     amYesNo | amIconWarning)
        != amResultYes)
        return;
    Reported([&] {
        // Both steps share one error report, so a failed removal is not followed by a reload.
        rules.Remove(FDb, key);
        (this->*rules.Refresh)();
    });
}

void TfmListUsers::DeleteGroup()
{
    // The prefix :: is needed: inside the class the plain name means this member, not the function
    // that works on the database.
    DeleteCurrent(gridGroups, {&IsBuiltInGroup, Tr(QStringLiteral("Удалить группу \"%s\"?")), &::DeleteGroup,
                               &TfmListUsers::RefreshGroups});
}

void TfmListUsers::DeleteUser()
{
    DeleteCurrent(gridUsers, {&IsBuiltInUser, Tr(QStringLiteral("Удалить запись пользователя с логином \"%s\"?")),
                              &::DeleteUser, &TfmListUsers::RefreshUsers});
}

// Removes the stored password of the current user after a question. Pending users and users
// without a password are passed over.
void TfmListUsers::RemovePassword()
{
    const QModelIndex i = gridUsers->currentIndex();
    if (!i.isValid() || i.row() == FUsers->Pending)
        return;
    // A copy, since the refresh below replaces the rows and the key is used once more after it.
    const TUserRow user = FUsers->Rows[i.row()];
    if (user.PasswordHash.trimmed().isEmpty())
        return;
    // No is the answer that keeps the password, the one a shut-down gives.
    if (AdminMessage(Tr(QStringLiteral("Удалить пароль пользователя \"%s\"? Он будет входить в программу без пароля."))
                         .replace(QStringLiteral("%s"), user.Login),
                     amYesNo | amIconWarning)
        != amResultYes)
        return;
    Reported([&] {
        RemoveUserPassword(FDb, user.Key);
        RefreshUsers();
        SelectUser(user.Key);
    });
}

// Gives the current group the chosen right on the current domain, for the kind of the open tab.
void TfmListUsers::SetRightOfCurrentDomain(const QString &letter)
{
    const QString domain = CurrentDomainKey();
    const QString group = CurrentGroupKey();
    if (domain.isEmpty() || group.isEmpty())
        return;
    Reported([&] { SetGroupRight(FDb, letter, domain, group, DomainKindOfTab(tabDomains->currentIndex())); });
    // Reported apart from the change, so the grid is reread even when the change failed and shows
    // what the database holds.
    Reported([&] { RefreshDomains(); });
}

void TfmListUsers::ShowRightMenu(const QModelIndex &index)
{
    // The row must be current before the menu opens, because its entries look up the domain by the
    // current row, not by the place of the click.
    gridDomains->setCurrentIndex(index);
    FRightMenu->popup(gridDomains->viewport()->mapToGlobal(gridDomains->visualRect(index).bottomLeft()));
}

// Called when users are dropped on a group. An error ends the loop: if the second of three users
// fails, the third is not tried. The reload follows in either case and shows who is still in the
// current group.
void TfmListUsers::MoveUsersToGroup(const QStringList &userKeys, const QString &groupKey)
{
    if (!MayLeavePendingUser())
        return;
    Reported([&] {
        for (const QString &key : userKeys)
            MoveUserToGroup(FDb, key, groupKey);
    });
    RefreshUsers();
}

// The data are loaded before the window appears; if that fails, Open has shown the message and no
// empty window follows. The address test is handed on for the domain dialog.
void ShowUsersAdministration(QWidget *owner, TIBDatabase &db, const std::function<bool(const QString &)> &isServiceAddress)
{
    TfmListUsers window(db, owner);
    window.IsServiceAddress = isServiceAddress;
    if (!window.Open())
        return;
    ShowModalWithVeil(window);
}
