/*
 * Builds the shared skeleton of an editable list window and ties together the model holding the
 * row being edited, the grid showing it and the guard that decides whether an edit may be given
 * up. Leaving a row, Enter in the grid and the save action go through PostEdit. Cancelling and Esc
 * ask the guard, which calls back into HasPending, SavePending and DropPending.
 */
#include "UfmDbList.h"

#include "IBDatabase.h"
#include "Translation.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

TfmDbList::TfmDbList(QWidget *owner, TIBDatabase &db, QList<TDbField> fields, QList<TDbColumn> columns)
    : TGuardedDialog(owner)
{
    // The lambdas call the virtual methods when the guard asks, after construction, so a derived
    // window's overrides decide what is pending.
    CloseGuard().SetRules({[this] { return HasPending(); }, [this] { return SavePending(); },
                           [this] { DropPending(); }, {}, {}});
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actAdd = MakeAction(QStringLiteral("actAdd"), QStringLiteral("Добавить"));
    actDelete = MakeAction(QStringLiteral("actDelete"), QStringLiteral("Удалить"));
    actSave = MakeAction(QStringLiteral("actSave"), QStringLiteral("Сохранить"));
    actCancel = MakeAction(QStringLiteral("actCancel"), QStringLiteral("Отменить"));
    for (QAction *a : {actAdd, actDelete, actSave, actCancel})
        ToolBar->addAction(a);
    connect(actAdd, &QAction::triggered, this, [this] { AddRow(); });
    connect(actDelete, &QAction::triggered, this, [this] { DeleteRow(); });
    connect(actSave, &QAction::triggered, this, [this] { PostEdit(); });
    // "Отменить" and Esc drop the row's edit as the closing does: asked.
    connect(actCancel, &QAction::triggered, this, [this] { CloseGuard().MayLeave(); });

    FModel = new TDbTableModel(db, std::move(fields), std::move(columns), this);
    FModel->StateChanged = [this] { UpdateActions(); };
    FGrid = new TDbGrid(this);
    FGrid->SetDbModel(FModel);
    FGrid->CanLeaveRow = [this] { return PostEdit(); };
    FGrid->OnEnter = [this] { PostEdit(); };
    // Deleting depends on the focused row, so a row move refreshes the actions even when the edit
    // state stays the same.
    FGrid->OnRowChanged = [this](int) { UpdateActions(); };
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), this);
    connect(f2, &QShortcut::activated, this, [this] { Choose(); });
    // False reports that there was no edit to ask about. True is returned even when the user goes
    // on editing, since the guard's answer is not used.
    FGrid->OnEscape = [this] {
        if (!FModel->IsEditing())
            return false;
        CloseGuard().MayLeave();
        return true;
    };
}

QAction *TfmDbList::MakeAction(const QString &name, const QString &text)
{
    auto *action = new QAction(Tr(text), this);
    action->setObjectName(name);
    return action;
}

QPushButton *TfmDbList::MakeButton(const QString &name, const QString &text)
{
    auto *button = new QPushButton(Tr(text), this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

void TfmDbList::LayOutPicker()
{
    btnApply = MakeButton(QStringLiteral("btnApply"), QStringLiteral("Применить"));
    btnCancel = MakeButton(QStringLiteral("btnCancel"), QStringLiteral("Отмена"));
    connect(btnApply, &QPushButton::clicked, this, [this] { Choose(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(FGrid, &QTableView::doubleClicked, this, [this] { Choose(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ToolBar);
    layout->addWidget(FGrid, 1);
    layout->addLayout(buttons);
}

bool TfmDbList::AppendRow(const QString &generator, TDbRecord values, bool edit)
{
    try {
        // Replaces an ID the caller may have put into the values.
        values.insert(QStringLiteral("ID"), QString::number(FModel->Database().GenId(generator)));
        const int row = FModel->Append(values);
        FGrid->SetCurrentRow(row);
        FGrid->setFocus();
        if (edit)
            FGrid->edit(FModel->index(row, 0));
        return true;
    } catch (const std::exception &e) {
        ShowDbError(e);
        return false;
    }
}

bool TfmDbList::PostEdit()
{
    // The editor's text must reach the model first, or IsEditing could miss a change still being
    // typed. With nothing to save the result is true and AfterPost is not called.
    FGrid->CommitEditor();
    if (!FModel->IsEditing())
        return true;
    try {
        FModel->Post();
    } catch (const std::exception &e) {
        ShowDbError(e);
        return false;
    }
    AfterPost();
    return true;
}

void TfmDbList::CancelEdit()
{
    FGrid->DiscardEditor();
    // The row is remembered before Cancel, which may shorten the list: row 5 with 5 rows left
    // becomes 4, and an empty list gives -1.
    const int row = FGrid->CurrentRow();
    FModel->Cancel();
    FGrid->SetCurrentRow(qMin(row, FModel->Count() - 1));
}

void TfmDbList::UpdateActions()
{
    const bool editing = FModel->IsEditing();
    actAdd->setEnabled(!editing);
    actDelete->setEnabled(!editing && FGrid->CurrentRow() >= 0);
    actSave->setEnabled(editing);
    actCancel->setEnabled(editing);
}

// Not a pure query: it moves an open editor's text into the model.
bool TfmDbList::HasPending()
{
    FGrid->CommitEditor();
    return FModel->IsEditing();
}

QWidget *DefaultOwner()
{
    // A modal window comes first, so that a list opened from it belongs to it.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}
