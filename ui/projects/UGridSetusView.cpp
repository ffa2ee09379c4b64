/*
 * Carries the column layout of a table or tree view into a TGridState and back, and shows a dialog
 * for ticking columns on and off. Columns are matched by component name, and a name's place in the
 * list is the column's logical index, so the names must follow the model's column order. Applying
 * a text reads the current state, lets the text change it and writes the result to the view. The
 * dialog changes the view at once at each tick, so CustomizeGrid only has to read the layout after
 * it closes.
 */
#include "UGridSetusView.h"

#include "Translation.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The base class has no common accessor for the horizontal header; a view that is neither table
// nor tree gives nullptr, which the callers check for.
QHeaderView *HeaderOf(QAbstractItemView &view)
{
    if (auto *table = qobject_cast<QTableView *>(&view))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<QTreeView *>(&view))
        return tree->header();
    return nullptr;
}

void SetHidden(QAbstractItemView &view, int column, bool hidden)
{
    if (auto *table = qobject_cast<QTableView *>(&view))
        table->setColumnHidden(column, hidden);
    else if (auto *tree = qobject_cast<QTreeView *>(&view))
        tree->setColumnHidden(column, hidden);
}

} // namespace

TGridState GridStateOf(QAbstractItemView &view, const QStringList &names)
{
    TGridState state;
    state.Name = view.objectName();
    QHeaderView *header = HeaderOf(view);
    if (!header || !view.model())
        return state;
    // With 5 sections and 3 names only the first 3 columns are described.
    const int count = std::min<int>(header->count(), int(names.size()));
    for (int logical = 0; logical < count; ++logical) {
        TGridColumnState c;
        c.Name = names[logical];
        c.Caption = view.model()->headerData(logical, Qt::Horizontal).toString();
        c.Visible = !header->isSectionHidden(logical);
        if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical)
            c.Sort = header->sortIndicatorOrder() == Qt::AscendingOrder ? gsUp : gsDown;
        c.Width = header->sectionSize(logical);
        c.MinWidth = header->minimumSectionSize();
        // Only a section the user can drag counts as sizable; ApplyGridState leaves the width of
        // the others to the header.
        c.Sizable = header->sectionResizeMode(logical) == QHeaderView::Interactive;
        state.Columns.push_back(c);
    }
    // In the order the user sees.
    std::stable_sort(state.Columns.begin(), state.Columns.end(), [&](const auto &a, const auto &b) {
        // Names must differ: indexOf finds the first match, so a repeated name would sort at the
        // place of its first column.
        return header->visualIndex(int(names.indexOf(a.Name))) < header->visualIndex(int(names.indexOf(b.Name)));
    });
    return state;
}

void ApplyGridState(QAbstractItemView &view, const QStringList &names, const TGridState &state)
{
    QHeaderView *header = HeaderOf(view);
    if (!header || !view.model())
        return;
    int sortColumn = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    for (const TGridColumnState &c : state.Columns) {
        const int logical = int(names.indexOf(c.Name));
        // A name missing from the list gives -1 and is passed over.
        if (logical < 0 || logical >= header->count())
            continue;
        SetHidden(view, logical, !c.Visible);
        // A hidden section reports the size 0, so a state taken while a column was hidden carries
        // no usable width; the last check keeps that 0 from being applied.
        if (c.Sizable && header->sectionSize(logical) != c.Width && c.Width > 0)
            header->resizeSection(logical, c.Width);
        if (c.Sort != gsNone) {
            sortColumn = logical;
            order = c.Sort == gsUp ? Qt::AscendingOrder : Qt::DescendingOrder;
        }
    }
    // Our views sort by one column: the last sorted item wins.
    if (sortColumn >= 0) {
        header->setSortIndicator(sortColumn, order);
        // The indicator alone sorts only where the view has sorting enabled, so the model is
        // sorted here as well.
        view.model()->sort(sortColumn, order);
    } else {
        header->setSortIndicator(-1, Qt::AscendingOrder);
    }
}

QString GetGridSetus(QAbstractItemView &view, const QStringList &names, bool withWidths)
{
    return GetGridSetus(GridStateOf(view, names), withWidths);
}

void SetGridSetus(QAbstractItemView &view, const QStringList &names, const QString &text)
{
    TGridState state = GridStateOf(view, names);
    SetGridSetus(state, text);
    ApplyGridState(view, names, state);
}

TfmParametruGrid::TfmParametruGrid(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("fmParametruGrid"));
    setWindowTitle(Tr(QStringLiteral("Настройки")));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(Tr(QStringLiteral("  Отображать столбцы:  ")), this);
    label->setObjectName(QStringLiteral("Label1"));
    RzCheckList1 = new QListWidget(this);
    RzCheckList1->setObjectName(QStringLiteral("RzCheckList1"));
    auto *exit = new QPushButton(Tr(QStringLiteral("Выход")), this);
    exit->setObjectName(QStringLiteral("btnExit"));
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(RzCheckList1);
    layout->addWidget(exit);
    // itemChanged also comes from code. While AssignGrid fills the list, the tick is set before
    // the column number, so without FFilling Toggled would read 0 and act on column 0.
    connect(RzCheckList1, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!FFilling)
            Toggled(RzCheckList1->row(item), item->checkState() == Qt::Checked);
    });
}

void TfmParametruGrid::AssignGrid(QAbstractItemView &grid, const QStringList &names, QAction *menuItem)
{
    dxsrc = &grid;
    cmShowUndelDoc = menuItem;
    FFilling = true;
    RzCheckList1->clear();
    if (menuItem) {
        auto *item = new QListWidgetItem(menuItem->text(), RzCheckList1);
        item->setCheckState(menuItem->isChecked() ? Qt::Checked : Qt::Unchecked);
        // -1 marks the menu entry; real columns carry 0 and up, and Toggled tells them apart by
        // the sign.
        item->setData(Qt::UserRole, -1);
    }
    const TGridState state = GridStateOf(grid, names);
    for (const TGridColumnState &c : state.Columns) {
        if (c.DisableCustomizing)
            continue;
        QString caption = c.Caption;
        caption.replace(u'\n', u'/');
        auto *item = new QListWidgetItem(caption, RzCheckList1);
        item->setCheckState(c.Visible ? Qt::Checked : Qt::Unchecked);
        // The list runs in visual order and may skip columns, so the row number is not the column;
        // the logical index is kept in the item.
        item->setData(Qt::UserRole, int(names.indexOf(c.Name)));
    }
    FFilling = false;

    // Below the grid's header, kept clear of the screen's right and bottom edges.
    QHeaderView *header = HeaderOf(grid);
    QPoint at = grid.mapToGlobal(QPoint(0, (header ? header->height() : 0) + 10));
    adjustSize();
    if (const QScreen *screen = grid.screen() ? grid.screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a screen from 0 to 1919 a dialog 300 wide gets x = 1919 - 80 - 300 = 1539 at most.
        if (at.x() + width() > area.right() - 80)
            at.setX(area.right() - 80 - width());
        if (at.y() + height() > area.bottom() - 40)
            at.setY(area.bottom() - 40 - height());
    }
    move(at);
}

void TfmParametruGrid::Toggled(int row, bool checked)
{
    const int column = RzCheckList1->item(row)->data(Qt::UserRole).toInt();
    if (column < 0) {
        if (cmShowUndelDoc)
            cmShowUndelDoc->trigger();
        return;
    }
    if (dxsrc) {
        SetHidden(*dxsrc, column, !checked);
        dxsrc->viewport()->update();
    }
}

QString CustomizeGrid(QAbstractItemView &grid, const QStringList &names, bool withWidths, QAction *menuItem)
{
    TfmParametruGrid dialog(grid.window());
    dialog.AssignGrid(grid, names, menuItem);
    dialog.exec();
    return GetGridSetus(grid, names, withWidths);
}
