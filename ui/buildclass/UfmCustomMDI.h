#pragma once
// The grid-and-edit window of the consequence-class calculators: a grid
// page listing the rows of a row model (with a filter above it), an edit
// page that edits one row, a tool bar of actions and the state machine that
// switches between browsing and editing. TfmParentDetailMDI adds a detail
// page under the grid and the report target (project and document) that
// the Word report commands work on.
//
// A row being added or edited lives in the model from the start; dropping
// its edits puts the row back as it was (or takes a new one out).

#include "UBuildClassRowModel.h"
#include "UCloseGuard.h"

#include <QList>

#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;

enum TFormsState { fsInactive = 0, fsBrowse = 1, fsModify = 2, fsInsert = 3, fsGets = 4, fsAmend = 5 };

class TfmCustomMDI : public TGuardedDialog {
public:
    // Builds the window over the model and applies the initial state: 1
    // browse, 4 and 5 centred on the owner in that state, any other none.
    TfmCustomMDI(QWidget *owner, TBuildClassRowModel *model, int initialState);
    ~TfmCustomMDI() override;

    TFormsState State() const { return lFormsState; }
    virtual void SetState(TFormsState state);
    virtual void SetButtonVisible();
    // The row being saved: posted, back to browse.
    virtual void Edit();
    virtual void Insert();
    // Takes the current row out, back to browse.
    virtual void Delete();
    // Rebuilds the rows and returns to the row that was current.
    virtual void Refresh();
    // "Добавить" always; "Изменить" and "Удалить" when rows exist.
    virtual void UpdateButtonState(bool flag = false);

    // Every registered editor read-only (combo and check boxes disabled), or
    // editable.
    void SetComponentReadible(bool readOnly);
    // Enables the control; an edit or combo box gets the window colour when
    // enabled or without label, the button colour otherwise; the label
    // follows.
    static void SetControlEnabled(QLabel *label, QWidget *control, bool enabled);

    // The model row that is current: the row being edited, else the grid's;
    // -1 when none.
    int CurrentRow() const;
    // Makes the model row current in the grid.
    void SetCurrentRow(int row);
    int VisibleRowCount() const;
    bool HasRows() const { return qMain->rowCount() > 0; }

    // Components.
    TBuildClassRowModel *qMain;
    QSortFilterProxyModel *FFilter = nullptr;
    QStackedWidget *pcMain = nullptr;
    QWidget *tsTree = nullptr;
    QWidget *tsTable = nullptr;
    QWidget *tsRecord = nullptr;
    QWidget *pnFilter = nullptr;
    QLineEdit *edFilter = nullptr;
    QTableView *grMain = nullptr;
    QToolBar *tbMain = nullptr;
    QAction *acSave = nullptr;
    QAction *acInsert = nullptr;
    QAction *acEdit = nullptr;
    QAction *acDelete = nullptr;
    QAction *acRefresh = nullptr;
    QAction *acChoose = nullptr;
    QAction *acCancel = nullptr;
    QAction *acMoveUp = nullptr;
    QAction *acMoveDown = nullptr;
    QAction *acPrint = nullptr;
    QAction *acClose = nullptr;
    QToolButton *btnPrint = nullptr;

    TFormsState lFormsState = fsInactive;
    QString lOrigialCaption;
    bool lUseStoredProc = true;

protected:
    // Action handlers; the calculators add their rules.
    virtual void acSaveExecute();
    virtual void acInsertExecute();
    virtual void acEditExecute();
    virtual void acDeleteExecute();
    virtual void acCancelExecute();
    virtual void acCloseExecute();
    virtual void acChooseExecute() { accept(); }

    // An editor whose read-only state follows the window's state.
    void RegisterEditor(QWidget *editor) { FEditors << editor; }
    // The row being added or edited; -1 in browse state.
    int EditRow() const { return FEditRow; }
    // Drops the edits of the row being edited (a new row is taken out).
    void DropRowEdits();
    // Remembers the row as it is before editing it.
    void BeginRowEdit(int row, bool isNew);
    void EndRowEdit();
    bool EditingNewRow() const { return FEditIsNew; }
    // The grid's current row changed.
    virtual void CurrentRowChanged() {}

private:
    void BuildLayout();
    void ApplyFilter(const QString &text);

    QList<QWidget *> FEditors;
    int FEditRow = -1;
    bool FEditIsNew = false;
    std::optional<TBuildClassRow> FEditSnapshot;
};

// The project and the document whose Word report the window's report
// commands build and open.
struct TBuildClassReportTarget {
    QString ProjectGuid;
    QString EstimId;
};

class TfmParentDetailMDI : public TfmCustomMDI {
public:
    TfmParentDetailMDI(QWidget *owner, TBuildClassRowModel *model, int initialState);

    virtual void UpdateFormCaption() = 0;
    // Builds the report from the stored copy, or from a fresh copy of the
    // default template.
    virtual void CreateMsWordReport(bool freshCopy) = 0;

    QSplitter *spDetail = nullptr;
    QTabWidget *pcDetail = nullptr;
    TBuildClassReportTarget lContainer;
    TBuildClassReportTarget lChildContainer;
    int LangReport = 1;
    int TypeRascheta = 0;
};
