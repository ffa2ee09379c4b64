#pragma once
// The editable lists of the organisation, bank and category windows: the
// rows of one query of the projects database held as texts, shown through
// a filter, with one row at a time being edited. A row enters the edit
// state at its first changed value (or the insert state when appended);
// Post writes it with one statement in a transaction of its own, committed
// at once, and Cancel puts the values back. A row that cannot be written
// keeps its edit state and its values, so that nothing typed is lost.
//
// The grid (TDbGrid) asks the window before the user moves off a row that
// is being edited, so that the window can save it first and keep the user
// on it when the save fails.

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <stdexcept>
#include <vector>

class TIBDatabase;
class TIBSQL;

// A row that its window refuses to write (a duplicate name, a text that
// cannot be stored); the message is for the user.
class EDbRowRefused : public std::runtime_error {
public:
    explicit EDbRowRefused(const QString &message) : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString &Message() const { return FMessage; }

private:
    QString FMessage;
};

// A column of the query. Integer columns are bound as numbers (an empty
// text is NULL); text columns as texts of at most Length characters, which
// must have a Windows-1251 form.
struct TDbField {
    TDbField(QString name, int length, QString caption)
        : Name(std::move(name)), Length(length), Caption(std::move(caption))
    {
    }
    QString Name; // upper case
    int Length = 0; // 0 for integer columns
    QString Caption; // Russian source text, for messages about the value
};

// A column of the grid.
struct TDbColumn {
    TDbColumn(QString field, QString caption, int width, bool readOnly = false, QString allowed = QString(),
              std::function<void(int row)> onButton = nullptr)
        : Field(std::move(field)), Caption(std::move(caption)), Width(width), ReadOnly(readOnly),
          Allowed(std::move(allowed)), OnButton(std::move(onButton))
    {
    }
    QString Field;
    QString Caption; // Russian source text
    int Width = 100;
    bool ReadOnly = false;
    // What may be typed into the cell, as a regular expression; empty for
    // anything.
    QString Allowed;
    // A button at the cell's right edge; it runs this with the shown row.
    std::function<void(int row)> OnButton;
};

using TDbRecord = QHash<QString, QString>;

enum class TDbState { Browse, Edit, Insert };

class TDbTableModel : public QAbstractTableModel {
public:
    TDbTableModel(TIBDatabase &db, QList<TDbField> fields, QList<TDbColumn> columns, QObject *parent = nullptr);

    // The query (its parameters bound by SelectParams) and the writes. In
    // the writes ":FIELD" takes the row's value and ":OLD_FIELD" the value
    // the row had before the edit.
    QString SelectSQL;
    std::function<void(TIBSQL &)> SelectParams;
    QString InsertSQL;
    QString UpdateSQL;
    // The statements of a deletion, run in one transaction.
    QStringList DeleteSQL;
    // Rows that follow the query's rows (not written, not deleted).
    QList<TDbRecord> FixedRows;
    // Called before a row is written; raises EDbRowRefused to refuse it.
    std::function<void(const TDbRecord &row, TDbState state)> BeforePost;
    // Whether the shown row may be edited in the grid; all rows when unset.
    std::function<bool(int row)> CanEditRow;
    // Called after every change of the state.
    std::function<void()> StateChanged;

    TIBDatabase &Database() const { return FDb; }
    const QList<TDbColumn> &Columns() const { return FColumns; }
    // The stored length of a text field; 0 for integer and unknown fields.
    int FieldLength(const QString &name) const;

    // Reads the rows (CHAR blanks trimmed) and shows those the filter
    // keeps; the browse state. Nothing is read without SelectSQL.
    void Open();
    // No rows; the browse state.
    void Clear();

    // Shown rows.
    int Count() const { return int(FShown.size()); }
    const TDbRecord &Record(int row) const;
    QString Value(int row, const QString &field) const;
    // The shown row whose field has the value; -1 when none.
    int Find(const QString &field, const QString &value) const;
    // The row count of the query (shown or not).
    int RowCountAll() const { return int(FRows.size()); }

    TDbState State() const { return FState; }
    bool IsEditing() const { return FState != TDbState::Browse; }
    // The shown row being edited; -1 when none (or when it is not shown).
    int EditRow() const;

    // A changed value puts the row into the edit state (the same value
    // changes nothing). Raises std::logic_error when another row is being
    // edited.
    void SetValue(int row, const QString &field, const QString &text);
    // A new row at the end (shown whatever the filter), in the insert
    // state; returns its shown row. Raises std::logic_error while a row is
    // being edited.
    int Append(const TDbRecord &values);
    // Writes the row being edited (nothing in the browse state): checks
    // the texts, BeforePost, then the insert or the update, committed. On
    // failure the state and the values stay and the error passes on
    // (EDbRowRefused, EIBError).
    void Post();
    // The row being edited gets its old values back; a new row goes.
    void Cancel();
    // Deletes the shown row (in the browse state) with the statements of
    // DeleteSQL, committed together.
    void Delete(int row);

    // The filter of the shown rows, applied by Refilter (and Open); all
    // rows when unset.
    void SetFilter(std::function<bool(const TDbRecord &)> filter) { FFilter = std::move(filter); }
    void Refilter();

    // Runs writes with the values in a transaction of their own, committed
    // together; none of them is kept when one fails.
    void Execute(const QStringList &sql, const TDbRecord &row, const TDbRecord &old = TDbRecord());

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    // Drops every row and any edit, inside a model reset.
    void ForgetRows();
    const TDbField *FieldOf(const QString &name) const;
    void Bind(TIBSQL &q, const TDbRecord &row, const TDbRecord &old) const;
    void CheckTexts(const TDbRecord &row) const;
    void SetState(TDbState state, int index);
    void ShowRow(int index);

    TIBDatabase &FDb;
    QList<TDbField> FFields;
    QList<TDbColumn> FColumns;
    std::vector<TDbRecord> FRows;
    QList<int> FShown; // indexes into FRows
    std::function<bool(const TDbRecord &)> FFilter;
    TDbState FState = TDbState::Browse;
    int FEditIndex = -1; // into FRows
    TDbRecord FOld;
};

// The grid of such a model: cell editors limited to the stored length and
// to what may be typed, the column buttons, Enter and Esc for the row, and
// the window's say before the user moves off a row being edited.
class TDbGrid : public QTableView {
public:
    explicit TDbGrid(QWidget *parent = nullptr);

    void SetDbModel(TDbTableModel *model);
    TDbTableModel *DbModel() const { return FModel; }

    // Asked before the user moves to another row while one is being
    // edited; false keeps the current row.
    std::function<bool()> CanLeaveRow;
    // Enter without an open cell editor.
    std::function<void()> OnEnter;
    // Esc without an open cell editor; true when it was taken.
    std::function<bool()> OnEscape;
    // The current row changed (-1 for none).
    std::function<void(int row)> OnRowChanged;

    int CurrentRow() const;
    void SetCurrentRow(int row);
    bool IsCellEditing() const { return state() == EditingState; }
    // Hands the text of an open cell editor to the model and closes it.
    void CommitEditor();
    // Closes an open cell editor without taking its text.
    void DiscardEditor();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    bool MayMoveTo(const QModelIndex &target);

    TDbTableModel *FModel = nullptr;
};

// The delegate of TDbGrid.
class TDbGridDelegate : public QStyledItemDelegate {
public:
    TDbGridDelegate(TDbTableModel *model, QObject *parent);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The button's place in a cell.
    static QRect ButtonRect(const QRect &cell);

private:
    TDbTableModel *FModel;
};

// The first column of the first row of a count query, its parameters set
// by bind.
int QueryCount(TIBDatabase &db, const QString &sql, const std::function<void(TIBSQL &)> &bind);

// The message of a failed write, for the user: the refusal's text, the
// database's or the codec's message.
QString DbErrorText(const std::exception &e);
// Shows the message of a failed write: a refusal in a warning box, any
// other failure in an error box, logged.
void ShowDbError(const std::exception &e);
