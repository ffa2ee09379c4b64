#pragma once
// The controls the editor forms of the editing mode are built of: named so
// that tests and the layout find them, buttons with translated captions
// that never take Enter as the default.

#include "Translation.h"

#include <QLatin1String>
#include <QLineEdit>
#include <QPushButton>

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
