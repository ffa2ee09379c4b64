#pragma once
// Grid layout texts on a table or tree view of ours: the view's header as a
// grid description and back, and the dialog "Настройки" in which the user
// ticks the columns shown. The views have no bands; a column's component
// name comes from the list the caller keeps, in the model's column order.

#include "UGridSetus.h"

#include <QDialog>
#include <QStringList>

class QAbstractItemView;
class QAction;
class QHeaderView;
class QListWidget;
class QTableView;
class QTreeView;

// The view's columns: names, captions, shown, sort, widths.
TGridState GridStateOf(QAbstractItemView &view, const QStringList &names);
void ApplyGridState(QAbstractItemView &view, const QStringList &names, const TGridState &state);

QString GetGridSetus(QAbstractItemView &view, const QStringList &names, bool withWidths);
void SetGridSetus(QAbstractItemView &view, const QStringList &names, const QString &text);

class TfmParametruGrid : public QDialog {
public:
    explicit TfmParametruGrid(QWidget *owner);
    // Fills the list with the customisable columns of the grid (and the
    // menu item as the first entry) and places the dialog below the grid's
    // header.
    void AssignGrid(QAbstractItemView &grid, const QStringList &names, QAction *menuItem = nullptr);

private:
    void Toggled(int row, bool checked);

    QAbstractItemView *dxsrc = nullptr;
    QAction *cmShowUndelDoc = nullptr;
    QListWidget *RzCheckList1 = nullptr;
    bool FFilling = false;
};

// Shows the dialog for the grid; the grid's layout text once it is closed.
QString CustomizeGrid(QAbstractItemView &grid, const QStringList &names, bool withWidths, QAction *menuItem = nullptr);
