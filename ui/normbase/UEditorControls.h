#pragma once
// The controls the editor forms of the editing mode are built of: named so
// that tests and the layout find them, buttons with translated captions
// that never take Enter as the default; and the row of a dialog's Apply and
// Cancel buttons.

#include "Translation.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLatin1String>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

inline QLineEdit *NamedLineEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

inline QPushButton *NamedButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(Tr(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

struct TApplyCancel {
    QPushButton *Apply;
    QPushButton *Cancel;
};

// The object names and source captions of a row's two buttons.
struct TApplyCancelTexts {
    const char *ApplyName = "btApply";
    const char *ApplyCaption = "Применить";
    const char *CancelName = "btCancel";
    const char *CancelCaption = "Отмена";
};

// Apply and Cancel at the right end of a new row under the dialog's layout
// (Cancel first with cancelFirst): Apply runs apply, Cancel runs cancel or,
// without one, rejects the dialog. The buttons keep Qt's auto-default.
inline TApplyCancel AddApplyCancelRow(QDialog *dialog, QBoxLayout *root, const std::function<void()> &apply,
                                      const std::function<void()> &cancel = {}, const TApplyCancelTexts &texts = {},
                                      bool cancelFirst = false)
{
    TApplyCancel buttons{new QPushButton(Tr(QString::fromUtf8(texts.ApplyCaption)), dialog),
                         new QPushButton(Tr(QString::fromUtf8(texts.CancelCaption)), dialog)};
    buttons.Apply->setObjectName(QLatin1String(texts.ApplyName));
    buttons.Cancel->setObjectName(QLatin1String(texts.CancelName));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancelFirst ? buttons.Cancel : buttons.Apply);
    row->addWidget(cancelFirst ? buttons.Apply : buttons.Cancel);
    root->addLayout(row);
    QObject::connect(buttons.Apply, &QPushButton::clicked, dialog, [apply] { apply(); });
    if (cancel)
        QObject::connect(buttons.Cancel, &QPushButton::clicked, dialog, [cancel] { cancel(); });
    else
        QObject::connect(buttons.Cancel, &QPushButton::clicked, dialog, [dialog] { dialog->reject(); });
    return buttons;
}
