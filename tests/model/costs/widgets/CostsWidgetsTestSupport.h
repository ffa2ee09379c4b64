#pragma once
// Helpers of the cost-model editor tests.

#include "GuiTestSupport.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QPushButton>
#include <QTextBrowser>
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

// Answers the program's message box with the button that gives `result`.
inline void Answer(QWidget *box, int result)
{
    for (QPushButton *button : box->findChildren<QPushButton *>()) {
        if (button->isVisible() && button->property("tag").toInt() == result) {
            button->click();
            return;
        }
    }
    ADD_FAILURE() << "no button answering " << result;
    box->close();
}

// The plain text the message box shows.
inline QString BoxText(QWidget *box)
{
    auto *info = box->findChild<QTextBrowser *>(QStringLiteral("pnInfo"));
    return info ? info->toPlainText() : QString();
}

// WithModal for a modal window that opens over another one (`under`): the
// window below stays the active modal one until the new one shows, and the
// message box lets events run before it shows.
inline void WithModalOver(QWidget *under, const std::function<void()> &open,
                          const std::function<void(QWidget *window)> &interact, int timeoutMs = 5000)
{
    bool seen = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QPointer<QWidget> window = QApplication::activeModalWidget();
        if (window && window != under && window->isVisible()) {
            poll.stop();
            seen = true;
            interact(window);
            if (window && window->isVisible()) {
                ADD_FAILURE() << "the window was left open";
                window->close();
            }
        } else if (clock.elapsed() > timeoutMs) {
            poll.stop();
            ADD_FAILURE() << "no modal window opened";
            if (window && window != under)
                window->close();
        }
    });
    poll.start();
    open();
    poll.stop();
    if (!seen)
        ADD_FAILURE() << "no modal window was shown";
}
