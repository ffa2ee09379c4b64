#pragma once
// The cell editing of the cost-model editors: the form decides which cells
// open an editor, and takes the typed text itself instead of the cell. With
// `queued` the text reaches the form once the editor has closed, so the form
// may question the user and refill its tree without pulling the model from
// under an editor that is still committing.

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <functional>

class QLineEdit;

class TCellEditDelegate : public QStyledItemDelegate {
public:
    using TCanEdit = std::function<bool(const QModelIndex &index)>;
    using TEdited = std::function<void(const QModelIndex &index, const QString &text)>;

    // `receiver` is the form whose life the queued call follows.
    TCellEditDelegate(QObject *receiver, TCanEdit canEdit, TEdited edited, bool queued);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;

    // The text an editor starts with, when it is not the cell's text (a
    // value cell that edits the formula behind the value). Unset: the cell.
    std::function<QString(const QModelIndex &index)> StartText;

    // Hands the text of an editor that is still open to the form (a button
    // that ends the dialog takes what was typed).
    void CommitOpenEditor();

private:
    QObject *FReceiver;
    TCanEdit FCanEdit;
    TEdited FEdited;
    bool FQueued;
    mutable QPointer<QLineEdit> FEditor;
    mutable QPersistentModelIndex FEditorIndex;
};

// The tree of those editors: Enter opens the cell editor of the current
// cell, and the forms can ask whether an editor is open.
class TEditTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    bool IsEditing() const { return state() == EditingState; }
    // Opens the editor of the current cell; false when it has none.
    bool EditCurrent();
    // Height of all top-level rows.
    int RowsHeight() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
