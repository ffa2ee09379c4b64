/*
 * Runs a window that lists the rows of a shared row model in a filtered grid and edits one of them
 * at a time on a second page. SetState is the hub: it picks the page, opens or locks the
 * registered editors and decides which actions show. Edits go straight into the model, so saving
 * only forgets the undo data, while cancelling restores the snapshot or removes the added row. The
 * grid works on a filter proxy, so row numbers are mapped on the way in and out; the edit state
 * and the public methods use model rows. The last class moves the grid into a splitter above a
 * tabbed detail area.
 */
#include "UfmCustomMDI.h"

#include "Translation.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A row passes when the filter is empty or occurs in the upper-cased text
// of one of its columns.
class TBcRowFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // The text has to arrive upper-cased, because the rows are upper-cased before the comparison.
    // With "AB" a cell "cab 1" passes, with "ab" no cell containing letters would match it.
    // Invalidating makes the proxy test the rows again.
    void SetText(const QString &text)
    {
        FText = text;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        if (FText.isEmpty())
            return true;
        const QAbstractItemModel *m = sourceModel();
        for (int c = 0; c < m->columnCount(parent); ++c)
            if (m->index(row, c, parent).data(Qt::DisplayRole).toString().toUpper().contains(FText))
                return true;
        return false;
    }

private:
    QString FText;
};

// The action is owned by the window and also added to it, not just to the tool bar; the object
// name allows it to be looked up by name.
QAction *NewAction(QWidget *owner, const char *name, const char *caption)
{
    auto *a = new QAction(Tr(QString::fromUtf8(caption)), owner);
    a->setObjectName(QString::fromLatin1(name));
    owner->addAction(a);
    return a;
}

} // namespace

// Virtual calls made here run this class's own versions, as the derived part does not exist yet.
// Derived classes can register editors only after this constructor, so the read-only setting
// applied here does not reach them. An initial state outside the handled ones leaves fsInactive,
// with the action visibility set by BuildLayout.
TfmCustomMDI::TfmCustomMDI(QWidget *owner, TBuildClassRowModel *model, int initialState)
    : TGuardedDialog(owner), qMain(model)
{
    setObjectName(QStringLiteral("fmCustomMDI"));
    BuildLayout();
    // Taken once, before a derived constructor can set a title; SetState(fsGets) puts this caption
    // back.
    lOrigialCaption = windowTitle();
    UpdateButtonState();
    switch (initialState) {
    case fsBrowse: SetState(fsBrowse); break;
    case fsGets:
    case fsAmend:
        if (owner)
            move(owner->geometry().center() - rect().center());
        SetState(TFormsState(initialState));
        break;
    default: break;
    }
}

TfmCustomMDI::~TfmCustomMDI() = default;

// Creates the actions, the pages and the connections. The filter proxy has to exist before the
// grid gets its model, and the grid its model before the selection signal is connected.
void TfmCustomMDI::BuildLayout()
{
    acSave = NewAction(this, "acSave", "Сохранить");
    // Saving starts disabled. The state changes only show or hide this action and do not enable
    // it.
    acSave->setEnabled(false);
    acInsert = NewAction(this, "acInsert", "Добавить");
    acEdit = NewAction(this, "acEdit", "Изменить");
    acDelete = NewAction(this, "acDelete", "Удалить");
    acRefresh = NewAction(this, "acRefresh", "Обновить");
    acChoose = NewAction(this, "acChoose", "Выбрать");
    acChoose->setVisible(false);
    acCancel = NewAction(this, "acCancel", "Отменить");
    acMoveUp = NewAction(this, "acMoveUp", " Вверх ");
    acMoveDown = NewAction(this, "acMoveDown", " Вниз  ");
    acMoveUp->setVisible(false);
    acMoveDown->setVisible(false);
    acPrint = NewAction(this, "acPrint", "Отчет");
    acPrint->setEnabled(false);
    acPrint->setVisible(false);
    acClose = NewAction(this, "acClose", "Выход");

    auto *layout = new QVBoxLayout(this);
    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction *a : {acSave, acInsert, acEdit, acDelete, acRefresh, acChoose, acCancel, acMoveUp, acMoveDown})
        tbMain->addAction(a);
    btnPrint = new QToolButton(tbMain);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setDefaultAction(acPrint);
    btnPrint->setPopupMode(QToolButton::MenuButtonPopup);
    tbMain->addWidget(btnPrint);
    tbMain->addAction(acClose);
    layout->addWidget(tbMain);

    pcMain = new QStackedWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    tsTree = new QWidget(pcMain);
    tsTree->setObjectName(QStringLiteral("tsTree"));
    tsTable = new QWidget(pcMain);
    tsTable->setObjectName(QStringLiteral("tsTable"));
    tsRecord = new QWidget(pcMain);
    tsRecord->setObjectName(QStringLiteral("tsRecord"));
    // The first page added becomes the current one, so the tree page shows until SetState selects
    // another.
    pcMain->addWidget(tsTree);
    pcMain->addWidget(tsTable);
    pcMain->addWidget(tsRecord);
    layout->addWidget(pcMain, 1);

    auto *table = new QVBoxLayout(tsTable);
    table->setContentsMargins(0, 0, 0, 0);
    pnFilter = new QWidget(tsTable);
    pnFilter->setObjectName(QStringLiteral("pnFilter"));
    auto *filterRow = new QHBoxLayout(pnFilter);
    filterRow->setContentsMargins(0, 0, 0, 0);
    filterRow->addWidget(new QLabel(Tr(QStringLiteral("Фильтр")), pnFilter));
    edFilter = new QLineEdit(pnFilter);
    edFilter->setObjectName(QStringLiteral("edFilter"));
    filterRow->addWidget(edFilter, 1);
    table->addWidget(pnFilter);
    grMain = new QTableView(tsTable);
    grMain->setObjectName(QStringLiteral("grMain"));
    grMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    grMain->setSelectionMode(QAbstractItemView::SingleSelection);
    grMain->verticalHeader()->hide();
    // The grid sits on the proxy and not on qMain, so its indexes count only the rows that pass
    // the filter and must be mapped before they are used on the model.
    auto *filter = new TBcRowFilter(this);
    filter->setSourceModel(qMain);
    FFilter = filter;
    grMain->setModel(FFilter);
    table->addWidget(grMain, 1);

    // textEdited fires for typing only, so the setText below does not call this handler again.
    // setText also moves the cursor to the end: typing "b" between "A" and "C" leaves the cursor
    // at 2, "ABC" would put it at 3, and the saved position brings it back to 2.
    connect(edFilter, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = edFilter->cursorPosition();
            edFilter->setText(upper);
            edFilter->setCursorPosition(pos);
        }
        ApplyFilter(upper);
    });
    connect(grMain, &QTableView::doubleClicked, this, [this] {
        if (lFormsState == fsBrowse && acEdit->isEnabled())
            acEdit->trigger();
        else if (lFormsState == fsGets)
            acChoose->trigger();
    });
    // setModel gives the view a new selection model, so this connection must follow it and would
    // be lost if the grid got another model.
    connect(grMain->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        CurrentRowChanged();
        UpdateButtonState();
    });
    // The lambdas call the virtual handlers when the action fires, so overrides in derived classes
    // are reached.
    connect(acSave, &QAction::triggered, this, [this] { acSaveExecute(); });
    connect(acInsert, &QAction::triggered, this, [this] { acInsertExecute(); });
    connect(acEdit, &QAction::triggered, this, [this] { acEditExecute(); });
    connect(acDelete, &QAction::triggered, this, [this] { acDeleteExecute(); });
    connect(acRefresh, &QAction::triggered, this, [this] { Refresh(); });
    connect(acChoose, &QAction::triggered, this, [this] { acChooseExecute(); });
    connect(acCancel, &QAction::triggered, this, [this] { acCancelExecute(); });
    connect(acClose, &QAction::triggered, this, [this] { acCloseExecute(); });
}

// The cast relies on BuildLayout having stored a TBcRowFilter in FFilter. If no row is current,
// for example after a filter that matched nothing, the first visible row becomes current.
void TfmCustomMDI::ApplyFilter(const QString &text)
{
    static_cast<TBcRowFilter *>(FFilter)->SetText(text);
    if (grMain->currentIndex().isValid() == false && FFilter->rowCount() > 0)
        grMain->setCurrentIndex(FFilter->index(0, 0));
    UpdateButtonState();
}

// Entering fsAmend appends an empty row and starts its edit here, so each call with that state
// adds a row. For fsModify and fsInsert the action handlers start the row edit after this call.
void TfmCustomMDI::SetState(TFormsState state)
{
    lFormsState = state;
    switch (state) {
    case fsBrowse:
        pcMain->setCurrentWidget(tsTable);
        SetComponentReadible(true);
        break;
    case fsModify:
    case fsInsert:
        pcMain->setCurrentWidget(tsRecord);
        SetComponentReadible(false);
        // An active filter could hide the row being edited, and an empty new row would match no
        // filter text. clear() does not emit textEdited, so the proxy has to be reset explicitly.
        if (!edFilter->text().isEmpty()) {
            edFilter->clear();
            ApplyFilter(QString());
        }
        break;
    case fsGets:
        pcMain->setCurrentWidget(tsTable);
        setWindowTitle(lOrigialCaption);
        break;
    case fsAmend:
        pcMain->setCurrentWidget(tsRecord);
        SetComponentReadible(false);
        BeginRowEdit(qMain->AppendRow(TBuildClassRow()), true);
        break;
    default: break;
    }
    SetButtonVisible();
}

void TfmCustomMDI::SetButtonVisible()
{
    const TFormsState s = lFormsState;
    for (QAction *a : {acInsert, acEdit, acDelete, acRefresh})
        a->setVisible(s == fsBrowse);
    acSave->setVisible(s == fsModify || s == fsInsert || s == fsAmend);
    acChoose->setVisible(s == fsGets);
    acCancel->setVisible(s == fsModify || s == fsInsert || s == fsGets || s == fsAmend);
    acClose->setVisible(s == fsGets);
}

// Counts the model's rows, not the visible ones, so editing stays enabled when the filter hides
// everything; acEditExecute therefore checks for a current row itself.
void TfmCustomMDI::UpdateButtonState(bool)
{
    acInsert->setEnabled(true);
    acEdit->setEnabled(HasRows());
    acDelete->setEnabled(HasRows());
}

// A read-only line edit still lets its text be selected and copied. Combo and check boxes have no
// such mode and are disabled instead; other kinds of widget are left as they are.
void TfmCustomMDI::SetComponentReadible(bool readOnly)
{
    for (QWidget *w : FEditors) {
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            edit->setReadOnly(readOnly);
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            combo->setEnabled(!readOnly);
        else if (auto *check = qobject_cast<QCheckBox *>(w))
            check->setEnabled(!readOnly);
    }
}

// Either pointer may be null. The background is the normal edit colour when enabled, the button
// colour when disabled with a label, and the window colour when disabled without one. The colours
// come from the application palette, so repeated calls do not build on an earlier change.
void TfmCustomMDI::SetControlEnabled(QLabel *label, QWidget *control, bool enabled)
{
    if (control) {
        control->setEnabled(enabled);
        if (qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control)) {
            QPalette palette = control->palette();
            const QPalette::ColorRole role = enabled || !label ? QPalette::Window : QPalette::Button;
            palette.setColor(QPalette::Base, QApplication::palette().color(enabled ? QPalette::Base : role));
            control->setPalette(palette);
        }
    }
    if (label)
        label->setEnabled(enabled);
}

// The row being edited wins over the grid's selection. Otherwise the proxy index is mapped: if the
// filter shows only model rows 2 and 5, the second grid line gives 5.
int TfmCustomMDI::CurrentRow() const
{
    if (FEditRow >= 0)
        return FEditRow;
    const QModelIndex current = grMain->currentIndex();
    return current.isValid() ? FFilter->mapToSource(current).row() : -1;
}

void TfmCustomMDI::SetCurrentRow(int row)
{
    if (row < 0 || row >= qMain->rowCount())
        return;
    // A row hidden by the filter maps to an invalid index, and the grid then keeps its current
    // row.
    const QModelIndex index = FFilter->mapFromSource(qMain->index(row, int(TBcCol::Objectname)));
    if (index.isValid())
        grMain->setCurrentIndex(index);
}

int TfmCustomMDI::VisibleRowCount() const { return FFilter->rowCount(); }

// The snapshot is a copy taken before the editors change the row. A new row needs none, because
// dropping it removes it.
void TfmCustomMDI::BeginRowEdit(int row, bool isNew)
{
    FEditRow = row;
    FEditIsNew = isNew;
    FEditSnapshot.reset();
    if (!isNew && row >= 0)
        FEditSnapshot = qMain->Row(row);
}

// Leaves the model's values as they are; after this the edits can no longer be undone.
void TfmCustomMDI::EndRowEdit()
{
    FEditRow = -1;
    FEditIsNew = false;
    FEditSnapshot.reset();
}

// Does nothing to the model when no row is being edited, so it can be called in browse state.
void TfmCustomMDI::DropRowEdits()
{
    if (FEditRow >= 0) {
        if (FEditIsNew)
            qMain->RemoveRow(FEditRow);
        else if (FEditSnapshot)
            qMain->ResetRow(FEditRow, *FEditSnapshot);
    }
    EndRowEdit();
}

void TfmCustomMDI::Edit()
{
    EndRowEdit();
    SetState(fsBrowse);
}

void TfmCustomMDI::Insert()
{
    // EndRowEdit resets the row number to -1, so it is kept here to make the new row current in
    // the grid afterwards.
    const int row = FEditRow;
    EndRowEdit();
    SetState(fsBrowse);
    SetCurrentRow(row);
    UpdateButtonState();
}

void TfmCustomMDI::Delete()
{
    // Must come before CurrentRow, which would otherwise return the row being edited and not the
    // grid's.
    DropRowEdits();
    const int row = CurrentRow();
    qMain->RemoveRow(row);
    SetState(fsBrowse);
    UpdateButtonState();
}

// Remembers the id, since the rebuild may move rows. If the current row 3 has id 17 and that id is
// found at row 5 afterwards, row 5 becomes current; if it is gone or there was no id, row 0 is
// tried.
void TfmCustomMDI::Refresh()
{
    const int current = CurrentRow();
    const QVariant id = current >= 0 ? qMain->Row(current).Value(TBcCol::Id) : QVariant();
    qMain->Rebuild();
    if (qMain->rowCount() == 0)
        return;
    const int again = id.isValid() ? qMain->RowOfId(id.toInt()) : -1;
    SetCurrentRow(again >= 0 ? again : 0);
}

void TfmCustomMDI::acSaveExecute()
{
    switch (lFormsState) {
    case fsInsert: Insert(); break;
    case fsModify: Edit(); break;
    case fsAmend: accept(); break;
    default: break;
    }
}

// The state changes first so that the filter is already cleared when the empty row is appended.
void TfmCustomMDI::acInsertExecute()
{
    SetState(fsInsert);
    BeginRowEdit(qMain->AppendRow(TBuildClassRow()), true);
}

void TfmCustomMDI::acEditExecute()
{
    // Read before SetState as a model row number, which stays valid when the filter is cleared.
    const int row = CurrentRow();
    if (row < 0)
        return;
    SetState(fsModify);
    BeginRowEdit(row, false);
}

void TfmCustomMDI::acDeleteExecute()
{
    if (QVMessageBox(Tr(QStringLiteral("Удалить текущую запись?")), Tr(QStringLiteral("Удаление объекта")),
                     MB_YESNO | MB_ICONQUESTION)
        == IDYES)
        Delete();
}

void TfmCustomMDI::acCancelExecute()
{
    if (lFormsState == fsGets || lFormsState == fsAmend) {
        reject();
        return;
    }
    // The edits are dropped before the refresh so that CurrentRow falls back to the grid and the
    // rebuild does not run with an open edit.
    DropRowEdits();
    SetState(fsBrowse);
    Refresh();
}

// Closes the window only in the states where cancelling rejects the dialog; in the others it
// returns to browsing.
void TfmCustomMDI::acCloseExecute() { acCancelExecute(); }

// ---------------------------------------------------------------------------

TfmParentDetailMDI::TfmParentDetailMDI(QWidget *owner, TBuildClassRowModel *model, int initialState)
    : TfmCustomMDI(owner, model, initialState)
{
    // The detail page goes under the grid, split from it.
    auto *table = static_cast<QVBoxLayout *>(tsTable->layout());
    // The grid leaves the layout before the splitter takes it over as its parent. It remains the
    // same widget, so its model and signal connections stay in force.
    table->removeWidget(grMain);
    spDetail = new QSplitter(Qt::Vertical, tsTable);
    spDetail->setObjectName(QStringLiteral("spDetail"));
    spDetail->addWidget(grMain);
    pcDetail = new QTabWidget(spDetail);
    pcDetail->setObjectName(QStringLiteral("pcDetail"));
    pcDetail->setMinimumHeight(75);
    spDetail->addWidget(pcDetail);
    // When the window grows, the grid gets the larger share of the extra height.
    spDetail->setStretchFactor(0, 3);
    spDetail->setStretchFactor(1, 1);
    table->addWidget(spDetail, 1);
}
