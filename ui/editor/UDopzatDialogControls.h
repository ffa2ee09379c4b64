#pragma once
// What the additional-cost dialogs share: the row of "Применить (F2)" and
// "Отмена (ESC)", the keys of those two buttons and read-only number
// fields.

#include "UEditorControls.h"

#include <QBoxLayout>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

// "Применить (F2)" and "Отмена (ESC)" at the right end of a row under the
// dialog's layout, never taking Enter as the default: Apply runs apply,
// Cancel rejects the dialog.
inline TApplyCancel AddApplyCancel(QDialog *dialog, QBoxLayout *root, const std::function<void()> &apply,
                                   bool cancelFirst = false)
{
    const TApplyCancel buttons = AddApplyCancelRow(dialog, root, apply, {},
                                                   {.ApplyName = "btnApply",
                                                    .ApplyCaption = "Применить (F2)",
                                                    .CancelName = "btnCancel",
                                                    .CancelCaption = "Отмена (ESC)"},
                                                   cancelFirst);
    buttons.Apply->setAutoDefault(false);
    buttons.Cancel->setAutoDefault(false);
    return buttons;
}

// F2 runs apply and Esc rejects, before any control sees them; true when
// the key was one of them.
inline bool ApplyCancelKey(QDialog *dialog, QKeyEvent *event, const std::function<void()> &apply)
{
    if (event->key() == Qt::Key_F2) {
        apply();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        dialog->reject();
        return true;
    }
    return false;
}

// A computed number: read-only, right-aligned.
inline QLineEdit *ShownNumberEdit(QWidget *parent, const char *name)
{
    QLineEdit *edit = NamedLineEdit(parent, name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}
