/*
 * Lets the user pick one registered user from a tree of groups and returns the key. SelectUser
 * loads the whole tree first and puts the connection back to its former state before the window
 * opens, so the picker works from memory. Fill rebuilds the widget from FTree at the start and on
 * each change of the filter, with FFocusKey carrying the selection across rebuilds. Choose stores
 * the key and closes the dialog.
 */
#include "ufmListOfUsers.h"

#include "IBDatabase.h"
#include "Translation.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Hidden column that holds the key of each node, beside the name in column 0.
constexpr int KeyColumn = 1;
// Group nodes never set it; the missing value reads as false.
constexpr int UserRole = Qt::UserRole + 1; // true on user nodes

} // namespace

TfmListOfUsers::TfmListOfUsers(const QList<TPickGroup> &tree, const QString &focusKey, QWidget *parent)
    : QDialog(parent), FTree(tree), FFocusKey(focusKey)
{
    setObjectName(QStringLiteral("fmListOfUsers"));
    setWindowTitle(Tr(QStringLiteral("Список зарегистрированных пользователей")));
    tvUsers = new QTreeWidget(this);
    tvUsers->setObjectName(QStringLiteral("tvUsers"));
    tvUsers->setColumnCount(2);
    tvUsers->setHeaderLabels({Tr(QStringLiteral("Наименование")), QString()});
    tvUsers->setColumnHidden(KeyColumn, true);
    tvUsers->setContextMenuPolicy(Qt::CustomContextMenu);
    edFilter = new QLineEdit(this);
    edFilter->setObjectName(QStringLiteral("edFilter"));
    btnClearFilter = new QToolButton(this);
    btnClearFilter->setObjectName(QStringLiteral("btnClearFilter"));
    btnClearFilter->setText(QStringLiteral("×"));
    pmGroups = new QMenu(this);
    pmGroups->setObjectName(QStringLiteral("pmGroups"));
    btnApply = new QPushButton(Tr(QStringLiteral("Применить")), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setDefault(true);
    btnCancel = new QPushButton(Tr(QStringLiteral("Отмена")), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(Tr(QStringLiteral("  Фильтр  ")), this));
    filterRow->addWidget(edFilter, 1);
    filterRow->addWidget(btnClearFilter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(tvUsers, 1);
    layout->addLayout(buttons);
    resize(420, 480);

    connect(edFilter, &QLineEdit::textChanged, this, [this] { Fill(); });
    connect(btnClearFilter, &QToolButton::clicked, edFilter, &QLineEdit::clear);
    connect(tvUsers, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    // A double click on a group chooses nothing and keeps the tree's own behaviour.
    connect(tvUsers, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (IsUser(item))
            Choose(item);
    });
    connect(tvUsers, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmGroups->popup(tvUsers->viewport()->mapToGlobal(at)); });
    connect(btnApply, &QPushButton::clicked, this, [this] { Choose(tvUsers->currentItem()); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        FChosenKey.clear();
        reject();
    });
    // Last, because it uses the tree, the filter, the menu and the apply button.
    Fill();
}

// Accepts null, so callers can pass currentItem() unchecked.
bool TfmListOfUsers::IsUser(const QTreeWidgetItem *item) { return item && item->data(0, UserRole).toBool(); }

void TfmListOfUsers::Fill()
{
    const QTreeWidgetItem *current = tvUsers->currentItem();
    // Read before clear() deletes the items. If a group or nothing is current, the earlier key
    // stays. Example: opened on user 5, a filter moves to its first match, user 3; emptying the
    // filter records 3 and the full tree comes back on user 3, not 5.
    if (IsUser(current))
        FFocusKey = current->text(KeyColumn);
    // A filter of blanks counts as none, so the focused user is kept instead of jumping to the
    // first one.
    const bool filtered = !edFilter->text().trimmed().isEmpty();
    const QList<TPickGroup> shown = FilterPickTree(FTree, edFilter->text());

    tvUsers->clear();
    pmGroups->clear();
    QTreeWidgetItem *focus = nullptr;
    QTreeWidgetItem *firstUser = nullptr;
    for (const TPickGroup &g : shown) {
        auto *groupItem = new QTreeWidgetItem(tvUsers, {g.Name, g.Key});
        QTreeWidgetItem *groupFirst = nullptr;
        for (const TPickUser &u : g.Users) {
            auto *userItem = new QTreeWidgetItem(groupItem, {u.Name, u.Key});
            userItem->setData(0, UserRole, true);
            if (!groupFirst)
                groupFirst = userItem;
            if (!firstUser)
                firstUser = userItem;
            // If the same key stands under several groups, the first occurrence gets the focus.
            if (u.Key == FFocusKey && !focus)
                focus = userItem;
        }
        // The captured item lives until the next tvUsers->clear(). Both are cleared together
        // above, so no menu entry outlasts the item it points to.
        pmGroups->addAction(g.Name, this, [this, groupFirst] { tvUsers->setCurrentItem(groupFirst); });
    }
    tvUsers->expandAll();
    // With a filter the first match, else the user focused before.
    QTreeWidgetItem *target = filtered ? firstUser : focus;
    if (target)
        tvUsers->setCurrentItem(target);
    // Called directly, since without a target no item is made current and the signal cannot be
    // relied on to update the button.
    UpdateButtons();
}

void TfmListOfUsers::UpdateButtons() { btnApply->setEnabled(IsUser(tvUsers->currentItem())); }

// Every way of choosing ends here, so a group or null can never be returned. The key is stored
// before accept() so that it is ready when exec returns.
void TfmListOfUsers::Choose(QTreeWidgetItem *item)
{
    if (!IsUser(item))
        return;
    FChosenKey = item->text(KeyColumn);
    accept();
}

// Returns an empty key when the user cancels. A connection that was open on entry stays open; one
// opened here is closed again on every path.
QString SelectUser(QWidget *parent, TIBDatabase &db, bool onlyWithPassword, const QString &currentUserKey)
{
    const bool wasConnected = db.Connected();
    if (!wasConnected)
        db.Open();
    QList<TPickGroup> tree;
    try {
        tree = LoadPickTree(db, onlyWithPassword, currentUserKey);
    } catch (...) {
        // Closes only what was opened here, then lets the caller see the original exception.
        if (!wasConnected)
            db.ForceClose();
        throw;
    }
    // Done before the window opens, so the connection is not held while the user makes up their
    // mind.
    if (!wasConnected)
        db.Close();
    TfmListOfUsers picker(tree, currentUserKey, parent);
    // The result of exec is not needed: the key is filled only by Choose.
    picker.exec();
    return picker.ChosenKey();
}
