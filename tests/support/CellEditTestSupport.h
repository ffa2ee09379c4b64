#pragma once
// Helpers of the tests of forms with editable trees: typing into a cell
// as the user does, and answering the program's message box.

#include "GuiTestSupport.h"
#include "fmQVMessageBoxU.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>

// The open cell editor of the tree; none when no editor is open.
inline QLineEdit *OpenEditor(QTreeWidget *tree)
{
    for (QLineEdit *editor : tree->viewport()->findChildren<QLineEdit *>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// Opens the cell's editor as the user would, types the text and presses
// Enter; then lets the queued handling run.
inline void TypeIntoCell(QTreeWidget *tree, QTreeWidgetItem *node, int column, const QString &text)
{
    tree->setCurrentItem(node, column);
    // Choosing a row may have opened its editor already.
    if (!OpenEditor(tree))
        tree->editItem(node, column);
    QLineEdit *editor = OpenEditor(tree);
    ASSERT_NE(editor, nullptr) << "no editor for column " << column;
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits after the key, and the form takes the text after
    // the commit.
    ProcessEvents();
    ProcessEvents();
}
