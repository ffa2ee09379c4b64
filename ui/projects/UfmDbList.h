#pragma once
// The common frame of the organisation, bank and category windows: a
// modal window over one editable list of the projects database with the
// tool bar actions "Добавить", "Удалить", "Сохранить" and "Отменить". The
// first two are enabled while no row is being edited, the others while one
// is. Closing the window, however it closes, passes the closing rule
// (TCloseGuard) over a row being edited: the question, then the save (a
// refused one shows why and keeps the window open) or the drop. F2 chooses
// the focused row as "Применить" does; a choice saves the row first.

#include "UCloseGuard.h"
#include "UDbTableModel.h"

class QAction;
class QPushButton;
class QToolBar;

class TfmDbList : public TGuardedDialog {
public:
    TDbGrid *Grid() const { return FGrid; }
    TDbTableModel *Model() const { return FModel; }

    // Saves the row being edited (an open cell editor's text first); false,
    // after the error box, when it could not be saved.
    bool PostEdit();
    // Drops the edit of the row being edited.
    void CancelEdit();

    // "Применить": the focused row is chosen and the window closes.
    virtual void Choose() = 0;

protected:
    TfmDbList(QWidget *owner, TIBDatabase &db, QList<TDbField> fields, QList<TDbColumn> columns);

    // What the four actions run, and the enabled state of the window's
    // actions (the base sets its four).
    virtual void AddRow() = 0;
    virtual void DeleteRow() = 0;
    virtual void UpdateActions();
    // After a row was saved by PostEdit.
    virtual void AfterPost() {}
    // Whether anything is pending (an open cell editor's text counts);
    // saves everything pending before the window closes (false keeps it
    // open); drops it on the closing question's No.
    virtual bool HasPending();
    virtual bool SavePending() { return PostEdit(); }
    virtual void DropPending() { CancelEdit(); }

    // Appends a row with the generator's next value as its ID and the
    // values, focuses it and, with edit, opens the editor of its first
    // column; false, after the error box, when that failed.
    bool AppendRow(const QString &generator, TDbRecord values, bool edit);

    // A push button that Enter in the window's fields does not press.
    QPushButton *MakeButton(const QString &name, const QString &text);
    QAction *MakeAction(const QString &name, const QString &text);
    // The picker's layout: the tool bar, the grid, and below them the
    // buttons "Применить" (chooses the focused row, as a double click does)
    // and "Отмена".
    void LayOutPicker();

    QToolBar *ToolBar = nullptr;
    QAction *actAdd = nullptr;
    QAction *actDelete = nullptr;
    QAction *actSave = nullptr;
    QAction *actCancel = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    TDbTableModel *FModel = nullptr;
    TDbGrid *FGrid = nullptr;
};

// The window that modal lists opened by the free functions belong to: the
// active window (the main window when it is active); none when there is
// none.
QWidget *DefaultOwner();
