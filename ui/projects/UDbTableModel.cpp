/*
 * Holds the rows of a query as texts, lets a grid show and edit them one row at a time, and writes
 * changes back by SQL. FRows has all records and FShown the indexes of those that pass the filter;
 * FEditIndex points into FRows, so a change of filter does not disturb it. SetValue or Append
 * starts an edit, and Post sends it through CheckTexts, BeforePost, Execute and Bind, or Cancel
 * undoes it. The grid turns keys and clicks into these steps through callbacks set by its window,
 * and the delegate supplies cell editors and buttons. Failures travel as exceptions, which
 * ShowDbError turns into a message.
 */
#include "UDbTableModel.h"

#include "IBSQL.h"
#include "Translation.h"
#include "UClassLogFile.h"
#include "UConstStr.h"
#include "UtilWidgets.h"
#include "Win1251.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

namespace {

// In pixels. Painting and hit testing both take it through ButtonRect, so the drawn button and the
// clickable area stay the same.
constexpr int ButtonWidth = 18;

// Strips the blanks that pad CHAR values. Leading blanks and other white space stay: " AB  "
// becomes " AB", and a text of blanks becomes empty.
QString RightTrimmed(QString text)
{
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' '))
        --n;
    text.truncate(n);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// TDbTableModel

TDbTableModel::TDbTableModel(TIBDatabase &db, QList<TDbField> fields, QList<TDbColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), FDb(db), FFields(std::move(fields)), FColumns(std::move(columns))
{
}

// Returns a pointer into FFields, or null for an unknown name. The callers handle null:
// FieldLength then gives 0 and Bind treats the value as text.
const TDbField *TDbTableModel::FieldOf(const QString &name) const
{
    for (const TDbField &f : FFields)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Everything happens inside one model reset, so views do not see a half-filled list. If reading
// fails, the rows read so far are dropped, the reset is still closed to keep the views consistent,
// and the error passes on.
void TDbTableModel::Open()
{
    beginResetModel();
    ForgetRows();
    try {
        if (!SelectSQL.isEmpty()) {
            TIBSQL q(FDb);
            q.SetSQL(SelectSQL);
            if (SelectParams)
                SelectParams(q);
            TCloseQuery closer{q};
            for (q.ExecQuery(); !q.Eof(); q.Next()) {
                TDbRecord row;
                // A field that the query does not return gets no entry in the record, and later
                // reads as an empty text.
                for (const TDbField &f : FFields)
                    if (q.FieldIndex(f.Name) >= 0)
                        row.insert(f.Name, RightTrimmed(q.FieldByName(f.Name).AsString()));
                FRows.push_back(std::move(row));
            }
        }
    } catch (...) {
        FRows.clear();
        endResetModel();
        throw;
    }
    // Fixed rows join after the query's rows and then pass through the same filter. They appear
    // even when SelectSQL is empty.
    for (const TDbRecord &row : FixedRows)
        FRows.push_back(row);
    for (int i = 0; i < int(FRows.size()); ++i)
        if (!FFilter || FFilter(FRows[size_t(i)]))
            FShown.append(i);
    endResetModel();
    if (StateChanged)
        StateChanged();
}

// Sets the state fields directly instead of through SetState, so that StateChanged does not run in
// the middle of the reset; Open and Clear call it after endResetModel.
void TDbTableModel::ForgetRows()
{
    FRows.clear();
    FShown.clear();
    FState = TDbState::Browse;
    FEditIndex = -1;
    FOld.clear();
}

void TDbTableModel::Clear()
{
    beginResetModel();
    ForgetRows();
    endResetModel();
    if (StateChanged)
        StateChanged();
}

// Throws for a bad row, where Value returns an empty text. The reference points into FRows, so it
// must not be kept across Open, Append, Delete or another call that adds or removes rows.
const TDbRecord &TDbTableModel::Record(int row) const
{
    if (row < 0 || row >= FShown.size())
        throw std::out_of_range("no such row");
    return FRows[size_t(FShown[row])];
}

QString TDbTableModel::Value(int row, const QString &field) const
{
    if (row < 0 || row >= FShown.size())
        return QString();
    return FRows[size_t(FShown[row])].value(field.toUpper());
}

int TDbTableModel::FieldLength(const QString &name) const
{
    const TDbField *field = FieldOf(name);
    return field ? field->Length : 0;
}

// Compares exactly, case included, and returns the first match. A field missing from the records
// reads as empty, so it matches an empty value.
int TDbTableModel::Find(const QString &field, const QString &value) const
{
    const QString name = field.toUpper();
    for (int row = 0; row < FShown.size(); ++row)
        if (FRows[size_t(FShown[row])].value(name) == value)
            return row;
    return -1;
}

int TDbTableModel::EditRow() const { return FEditIndex < 0 ? -1 : int(FShown.indexOf(FEditIndex)); }

// Both fields are set before the callback runs, so StateChanged sees the new state and the new row
// together.
void TDbTableModel::SetState(TDbState state, int index)
{
    FState = state;
    FEditIndex = index;
    if (StateChanged)
        StateChanged();
}

void TDbTableModel::ShowRow(int index)
{
    const int row = int(FShown.indexOf(index));
    if (row >= 0)
        emit dataChanged(this->index(row, 0), this->index(row, columnCount() - 1));
}

// A row outside the list is ignored, but touching a second row during an edit throws, since FOld
// has room for one row's old values.
void TDbTableModel::SetValue(int row, const QString &field, const QString &text)
{
    if (row < 0 || row >= FShown.size())
        return;
    const int index = FShown[row];
    if (FEditIndex >= 0 && FEditIndex != index)
        throw std::logic_error("another row is being edited");
    TDbRecord &record = FRows[size_t(index)];
    const QString name = field.toUpper();
    if (record.value(name) == text)
        return;
    // The old record is saved at the first change alone. Going from A to B to C keeps A in FOld,
    // so Cancel restores A and :OLD_ parameters carry A. Typing A again does not end the edit.
    if (FState == TDbState::Browse) {
        FOld = record;
        record.insert(name, text);
        SetState(TDbState::Edit, index);
    } else {
        record.insert(name, text);
    }
    ShowRow(index);
}

// The keys of values must be in upper case, because they are stored as given while lookups use
// upper case. With 5 records of which 3 are shown, the new one gets index 5 in FRows and shown row
// 3, which is returned.
int TDbTableModel::Append(const TDbRecord &values)
{
    if (IsEditing())
        throw std::logic_error("a row is being edited");
    const int row = int(FShown.size());
    beginInsertRows(QModelIndex(), row, row);
    FRows.push_back(values);
    FShown.append(int(FRows.size()) - 1);
    endInsertRows();
    FOld.clear();
    SetState(TDbState::Insert, int(FRows.size()) - 1);
    return row;
}

// Goes through all fields of the query, not just the grid's columns, and throws at the first bad
// value. Blank integers pass, since Bind writes them as NULL; "12a" is refused. A text of exactly
// Length characters still fits.
void TDbTableModel::CheckTexts(const TDbRecord &row) const
{
    for (const TDbField &f : FFields) {
        const QString value = row.value(f.Name);
        const QString caption = Tr(f.Caption.isEmpty() ? f.Name : f.Caption);
        if (f.Length == 0) {
            bool ok = true;
            if (!value.trimmed().isEmpty())
                value.trimmed().toLongLong(&ok);
            if (!ok)
                throw EDbRowRefused(Tr(QStringLiteral("Значение поля \"%1\" должно быть целым числом.")).arg(caption));
            continue;
        }
        if (!CanEncodeWin1251(value))
            throw EDbRowRefused(
                Tr(QStringLiteral("Поле \"%1\" содержит символы, которые невозможно сохранить в базе данных."))
                    .arg(caption));
        if (value.size() > f.Length)
            throw EDbRowRefused(
                Tr(QStringLiteral("Поле \"%1\" не может быть длиннее %2 символов.")).arg(caption).arg(f.Length));
    }
}

void TDbTableModel::Post()
{
    if (FState == TDbState::Browse || FEditIndex < 0)
        return;
    // A reference into FRows that is used until the write is done, so BeforePost must not reload,
    // add or remove rows.
    const TDbRecord &row = FRows[size_t(FEditIndex)];
    CheckTexts(row);
    if (BeforePost)
        BeforePost(row, FState);
    // FOld is empty for a new row, so :OLD_ parameters of an insert take the new values instead.
    // If this throws, the lines below are skipped and the row stays in its edit state.
    Execute({FState == TDbState::Insert ? InsertSQL : UpdateSQL}, row, FState == TDbState::Insert ? row : FOld);
    // Saved because SetState resets FEditIndex, while ShowRow still needs the index. The filter is
    // not run again here, so the row stays shown until Refilter or Open.
    const int index = FEditIndex;
    FOld.clear();
    SetState(TDbState::Browse, -1);
    ShowRow(index);
}

void TDbTableModel::Cancel()
{
    if (FState == TDbState::Browse || FEditIndex < 0)
        return;
    const int index = FEditIndex;
    if (FState == TDbState::Insert) {
        const int row = int(FShown.indexOf(index));
        // Qt requires this announcement before the data changes and endRemoveRows after, or views
        // hold indexes to rows that are gone.
        if (row >= 0)
            beginRemoveRows(QModelIndex(), row, row);
        FRows.erase(FRows.begin() + index);
        if (row >= 0)
            FShown.removeAt(row);
        for (int &i : FShown)
            if (i > index)
                --i;
        if (row >= 0)
            endRemoveRows();
        SetState(TDbState::Browse, -1);
        return;
    }
    // Puts back the whole record, so all fields changed since the edit began are undone together.
    FRows[size_t(index)] = FOld;
    FOld.clear();
    SetState(TDbState::Browse, -1);
    ShowRow(index);
}

void TDbTableModel::Delete(int row)
{
    if (IsEditing())
        throw std::logic_error("a row is being edited");
    if (row < 0 || row >= FShown.size())
        return;
    const int index = FShown[row];
    // The database goes first: if a statement fails, the exception leaves the list as it was. Both
    // records are the same row, so :FIELD and :OLD_FIELD bind equal values.
    Execute(DeleteSQL, FRows[size_t(index)], FRows[size_t(index)]);
    beginRemoveRows(QModelIndex(), row, row);
    FRows.erase(FRows.begin() + index);
    FShown.removeAt(row);
    // Erasing a record moves the later ones down by one. With FShown 0, 2, 5 and shown row 1
    // deleted, record 2 goes and FShown becomes 0, 4.
    for (int &i : FShown)
        if (i > index)
            --i;
    endRemoveRows();
    if (StateChanged)
        StateChanged();
}

// The row being edited stays shown even if the filter rejects it, so the user can still finish or
// cancel it. The reset makes a view forget its current row, so the caller has to select one again.
void TDbTableModel::Refilter()
{
    beginResetModel();
    FShown.clear();
    for (int i = 0; i < int(FRows.size()); ++i)
        if (i == FEditIndex || !FFilter || FFilter(FRows[size_t(i)]))
            FShown.append(i);
    endResetModel();
}

// Matches parameters to fields by name: OLD_NAME reads NAME from old, while NAME reads it from
// row. A field whose own name starts with OLD_ therefore cannot be reached.
void TDbTableModel::Bind(TIBSQL &q, const TDbRecord &row, const TDbRecord &old) const
{
    for (int i = 0; i < q.ParamCount(); ++i) {
        TIBParam &p = q.Param(i);
        QString name = p.Name().toUpper();
        const TDbRecord *source = &row;
        if (name.startsWith(QLatin1String("OLD_"))) {
            name = name.mid(4);
            source = &old;
        }
        const QString value = source->value(name);
        const TDbField *field = FieldOf(name);
        // Length 0 marks an integer field: " 42 " is bound as 42 and a blank as NULL. Texts and
        // unknown names are bound as strings, so an empty text is not turned into NULL here.
        if (field && field->Length == 0) {
            if (value.trimmed().isEmpty())
                p.SetNull();
            else
                p.SetInteger(value.trimmed().toLongLong());
        } else {
            p.SetString(value);
        }
    }
}

// Runs the statements in order with the same two records and commits after the last one. On
// failure it rolls back and rethrows the first error. The texts are not checked here, as that is
// done in Post; other callers must pass values that fit.
void TDbTableModel::Execute(const QStringList &sql, const TDbRecord &row, const TDbRecord &old)
{
    TIBTransaction transaction(FDb);
    transaction.StartTransaction();
    try {
        {
            // The inner block destroys the query before the transaction is committed.
            TIBSQL q(FDb, transaction);
            for (const QString &statement : sql) {
                q.SetSQL(statement);
                Bind(q, row, old);
                q.ExecQuery();
                q.Close();
            }
        }
        transaction.Commit();
    } catch (...) {
        try {
            transaction.Rollback();
        } catch (const std::exception &) {
            // The failure of the statement is the one to report.
        }
        throw;
    }
}

// Qt asks for the children of a cell through a valid parent; a flat table must answer 0 there.
int TDbTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(FShown.size()); }

int TDbTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(FColumns.size()); }

QVariant TDbTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= FShown.size() || index.column() >= FColumns.size())
        return QVariant();
    // Both roles give the same text, so an editor starts with what the cell shows. The column's
    // Field is used as it stands, without toUpper, so it must be given in upper case.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return FRows[size_t(FShown[index.row()])].value(FColumns[index.column()].Field);
    return QVariant();
}

QVariant TDbTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FColumns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return Tr(FColumns[section].Caption);
    if (role == FieldNameRole)
        return FColumns[section].Field;
    return QVariant();
}

Qt::ItemFlags TDbTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return f;
    const TDbColumn &column = FColumns[index.column()];
    // During an edit just the edited row accepts input: with FEditIndex 4, a shown row is editable
    // if its entry in FShown is 4. The column and CanEditRow must allow it too.
    const bool editable = !column.ReadOnly && (!CanEditRow || CanEditRow(index.row())) &&
                          (FEditIndex < 0 || FShown.value(index.row(), -1) == FEditIndex);
    return editable ? f | Qt::ItemIsEditable : f;
}

bool TDbTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Asking flags again applies the editing rules to callers that bypass the grid's editors.
    // SetValue sends dataChanged itself when the text differs.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    try {
        SetValue(index.row(), FColumns[index.column()].Field, value.toString());
    } catch (const std::logic_error &) {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// TDbGrid

TDbGrid::TDbGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    // Double-click is not among the triggers. Enter is left out as well, because keyPressEvent
    // gives it to OnEnter.
    setEditTriggers(AnyKeyPressed | SelectedClicked | EditKeyPressed);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    setAlternatingRowColors(true);
}

void TDbGrid::SetDbModel(TDbTableModel *model)
{
    FModel = model;
    setModel(model);
    // The grid owns the delegate as its parent, but setModel does not make it own the model, which
    // must be kept alive elsewhere.
    setItemDelegate(new TDbGridDelegate(model, this));
    // Widths can be set once setModel has created the sections. The last column's width gives way
    // to the stretching below.
    for (int i = 0; i < model->Columns().size(); ++i)
        setColumnWidth(i, model->Columns()[i].Width);
    horizontalHeader()->setStretchLastSection(true);
}

int TDbGrid::CurrentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Moves the selection without asking CanLeaveRow, so the caller must first deal with an open edit.
// A row out of range clears the selection.
void TDbGrid::SetCurrentRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount()) {
        setCurrentIndex(QModelIndex());
        if (OnRowChanged)
            OnRowChanged(-1);
        return;
    }
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const QModelIndex target = model()->index(row, column);
    // Setting the same index again raises no currentChanged, so the callback is run by hand. This
    // matters when the row's contents changed but its position did not.
    if (target == currentIndex()) {
        if (OnRowChanged)
            OnRowChanged(row);
        return;
    }
    setCurrentIndex(target);
    scrollTo(target);
}

// Call this before Post: text still in an open editor is unknown to the model and would not be
// written. The commit must come before the close, which drops the editor.
void TDbGrid::CommitEditor()
{
    if (!IsCellEditing())
        return;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDbGrid::DiscardEditor()
{
    if (!IsCellEditing())
        return;
    if (QWidget *editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

// Asks the window when an edit is open and the target is another row or no row. Moving between
// cells of the edited row needs no permission.
bool TDbGrid::MayMoveTo(const QModelIndex &target)
{
    if (!FModel || !FModel->IsEditing() || !CanLeaveRow)
        return true;
    if (target.isValid() && target.row() == FModel->EditRow())
        return true;
    return CanLeaveRow();
}

void TDbGrid::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!IsCellEditing()) {
            if (OnEnter)
                OnEnter();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Escape:
        if (!IsCellEditing() && OnEscape && OnEscape()) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: {
        static const QHash<int, CursorAction> actions = {
            {Qt::Key_Up, MoveUp},         {Qt::Key_Down, MoveDown}, {Qt::Key_PageUp, MovePageUp},
            {Qt::Key_PageDown, MovePageDown}, {Qt::Key_Home, MoveHome}, {Qt::Key_End, MoveEnd}};
        // moveCursor works out the target without moving there. When the window refuses, the key
        // is swallowed; otherwise the base class makes the move. Home without Ctrl stays in the
        // row and so raises no question.
        if (!MayMoveTo(moveCursor(actions.value(event->key()), event->modifiers()))) {
            event->accept();
            return;
        }
        break;
    }
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void TDbGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex target = indexAt(event->position().toPoint());
    // Swallowing the press keeps the current row where it is. A click on the empty area below the
    // rows is passed on without asking.
    if (target.isValid() && target.row() != CurrentRow() && !MayMoveTo(target)) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TDbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Moving sideways within a row is not reported. The base class has run by now, so the callback
    // sees the view up to date.
    if (current.row() != previous.row() || current.isValid() != previous.isValid())
        if (OnRowChanged)
            OnRowChanged(current.isValid() ? current.row() : -1);
}

// ---------------------------------------------------------------------------
// TDbGridDelegate

TDbGridDelegate::TDbGridDelegate(TDbTableModel *model, QObject *parent) : QStyledItemDelegate(parent), FModel(model)
{
}

QWidget *TDbGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return editor;
    const TDbColumn &column = FModel->Columns()[index.column()];
    // Length 0 means an integer or unknown field, and as a maximum it would block all typing, so
    // it sets no limit.
    if (const int length = FModel->FieldLength(column.Field); length > 0)
        line->setMaxLength(length);
    // The validator has the line edit as its parent and is deleted with it.
    if (!column.Allowed.isEmpty())
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(column.Allowed), line));
    return editor;
}

// QRect::right() is left + width - 1. A cell at 0, 0 of 100 by 20 has right 99, so the button
// starts at 82, 1 and is 17 by 18, leaving one pixel free at the right, top and bottom.
QRect TDbGridDelegate::ButtonRect(const QRect &cell)
{
    return QRect(cell.right() - ButtonWidth + 1, cell.top() + 1, ButtonWidth - 1, cell.height() - 2);
}

void TDbGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // The button appears just on the focused cell, and is drawn after the text so that it covers
    // the text's end.
    if (!FModel->Columns()[index.column()].OnButton || !(option.state & QStyle::State_HasFocus))
        return;
    const QRect button = ButtonRect(option.rect);
    painter->save();
    painter->fillRect(button, option.palette.button());
    painter->setPen(option.palette.buttonText().color());
    // drawRect puts its right and bottom lines one pixel beyond the given size, so the rectangle
    // is reduced to keep the frame inside the button.
    painter->drawRect(button.adjusted(0, 0, -1, -1));
    painter->drawText(button, Qt::AlignCenter, QStringLiteral("..."));
    painter->restore();
}

bool TDbGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    const TDbColumn &column = FModel->Columns()[index.column()];
    // The event type is tested before the cast to QMouseEvent, which is valid for mouse events
    // alone. Returning true marks the release as handled, so it does not go on to open an editor.
    if (column.OnButton && event->type() == QEvent::MouseButtonRelease &&
        ButtonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        column.OnButton(index.row());
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// ---------------------------------------------------------------------------

QString DbErrorText(const std::exception &e)
{
    // The dynamic type decides the wording, so e must be passed by reference as it was caught. A
    // refusal already has its text for the user and gets no prefix.
    if (const auto *refused = dynamic_cast<const EDbRowRefused *>(&e))
        return refused->Message();
    if (const auto *db = dynamic_cast<const EIBError *>(&e))
        return Tr(QStringLiteral("Ошибка базы данных:")) + QLatin1Char('\n') + db->Message();
    return QString::fromUtf8(e.what());
}

int QueryCount(TIBDatabase &db, const QString &sql, const std::function<void(TIBSQL &)> &bind)
{
    TIBSQL q(db);
    q.SetSQL(sql);
    // The parameters can be set once the SQL is in place. bind is called without a test, so it
    // must hold a function even for a query without parameters.
    bind(q);
    q.ExecQuery();
    TCloseQuery closer{q};
    return q.Fields(0).AsInteger();
}

void ShowDbError(const std::exception &e)
{
    const QString text = DbErrorText(e);
    // A refusal is an expected answer to the user's input and returns before the log is reached.
    if (dynamic_cast<const EDbRowRefused *>(&e)) {
        QVMessageBox(text, ProgramName, MB_OK | MB_ICONWARNING);
        return;
    }
    // LogFile may be null, and the message box then still appears.
    if (LogFile)
        LogFile->Write(text);
    QVMessageBox(text, ProgramName, MB_OK | MB_ICONERROR);
}
