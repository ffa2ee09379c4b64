/*
 * Drives the program's windows through their actions, object names and key presses, so a renamed
 * widget or action breaks a step here. Dialogs are filled in by callbacks: the project manager's
 * are passed along with the trigger that opens them, and AnswerCreation is handed one dialog at a
 * time, with its memory kept in the caller's TCreation. Steps on the structure page share the node
 * order of EstimateNodes, and FocusNode brings the right window and page forward before it
 * selects.
 */
#include "ScenarioSteps.h"

#include "GuiTestSupport.h"
#include "ScenarioProgram.h"
#include "UClassRascenkaParent.h"
#include "UMainForm.h"
#include "USmetaBaseTreeModel.h"
#include "UfmManagerProg.h"
#include "UfmProject.h"
#include "UfrProjectBase.h"
#include "UfrSmetaBase.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

TfmProject *ProjectWindow(TMainForm &main)
{
    for (TMDIChild *c : main.Children())
        if (auto *w = dynamic_cast<TfmProject *>(c))
            return w;
    return nullptr;
}

QTreeWidgetItem *NodeNamed(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    // With several nodes of the same text the first match wins, so callers need distinct names to
    // reach a particular one.
    return found.isEmpty() ? nullptr : found.first();
}

void CreateFolderAndProject(TMainForm &main, const QString &folderName, const QString &projectName)
{
    WithModal([&] { main.Action(QStringLiteral("actManagerProj"))->trigger(); },
              [&](QWidget *dialog) {
                  auto *manager = dynamic_cast<TfmManagerProg *>(dialog);
                  // A failed ASSERT leaves only this callback, not CreateFolderAndProject, which
                  // still returns normally to its caller.
                  ASSERT_NE(manager, nullptr);
                  auto *tree = FindByName<QTreeWidget>(manager, QStringLiteral("tvFolders"));
                  ASSERT_NE(tree, nullptr);
                  tree->setCurrentItem(tree->topLevelItem(0));
                  WithModalOver(manager, [&] { FindByName<QAction>(manager, QStringLiteral("actFolderCreate"))->trigger(); },
                                [&](QWidget *folder) {
                                    FindByName<QPlainTextEdit>(folder, QStringLiteral("e_FolderName"))->setPlainText(folderName);
                                    FindByName<QPushButton>(folder, QStringLiteral("btnOK"))->click();
                                });
                  // Looked up only after the folder dialog is done, since the node is found by its
                  // new name; it is made current so that the project is created in this folder.
                  QTreeWidgetItem *made = NodeNamed(tree, folderName);
                  ASSERT_NE(made, nullptr);
                  tree->setCurrentItem(made);
                  WithModalOver(manager, [&] { FindByName<QAction>(manager, QStringLiteral("actProjectCreate"))->trigger(); },
                                [&](QWidget *project) {
                                    FindByName<QPlainTextEdit>(project, QStringLiteral("e_FolderName"))->setPlainText(projectName);
                                    FindByName<QCheckBox>(project, QStringLiteral("chbox_OpenAfterCreate"))->setChecked(true);
                                    FindByName<QPushButton>(project, QStringLiteral("btnOK"))->click();
                                });
                  if (manager->isVisible())
                      manager->close();
              });
}

bool AnswerCreation(QWidget *dialog, TCreation &creation)
{
    // Applied holds guarded pointers, so the entry of a destroyed dialog turns null and cannot
    // match a new dialog at the same address. The size test caps one creation at five answered
    // dialogs: with five recorded, a sixth gets false.
    if (dynamic_cast<TfmQVMessageBox *>(dialog) || creation.Applied.contains(dialog) || creation.Applied.size() > 4)
        return false;
    auto *apply = dialog->findChild<QPushButton *>(QStringLiteral("btnApply"));
    auto *applyAction = dialog->findChild<QAction *>(QStringLiteral("actApply"));
    if (!apply && !applyAction)
        return false;
    for (const char *name : {"mmName", "mmProjectName"})
        if (auto *edit = dialog->findChild<QPlainTextEdit *>(QString::fromLatin1(name)))
            edit->setPlainText(creation.Name);
    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("edName")))
        edit->setText(creation.Name);
    // The construction cost of an expertise, in thousands.
    if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("edSMR")); edit && edit->text().trimmed().isEmpty())
        edit->setText(QStringLiteral("1000"));
    // Recorded before the click, because applying may open further dialogs or destroy this one
    // before the call returns.
    creation.Applied << dialog;
    if (apply)
        apply->click();
    else
        applyAction->trigger();
    return true;
}

QLineEdit *OpenEditor(QTreeView *tree)
{
    // A closed editor can remain a child of the viewport until its deferred deletion, so only a
    // visible one counts as open.
    for (QLineEdit *e : tree->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            return e;
    return nullptr;
}

void AddRate(TfrSmetaBase &frame, const QString &code, const QString &volume)
{
    frame.findChild<QAction *>(QStringLiteral("actRascInsert"))->trigger();
    ProcessEvents();
    QLineEdit *editor = OpenEditor(frame.Tree());
    ASSERT_NE(editor, nullptr);
    editor->setText(code);
    QTest::keyClick(editor, Qt::Key_Return);
    ProcessEvents();
    // Fetched after the code is committed and events are processed; the volume goes to whichever
    // line has the focus by then.
    TRascenkaParent *line = frame.FocusedLine();
    ASSERT_NE(line, nullptr);
    QTreeView *tree = frame.Tree();
    const QModelIndex cell = frame.TreeModel()->IndexOf(line, TSmetaBaseTreeModel::colObem);
    tree->setFocus();
    // F2 goes to the tree, not to a cell, so the volume cell must be current before the key is
    // sent.
    tree->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(tree, Qt::Key_F2);
    ProcessEvents();
    QLineEdit *volumeEditor = OpenEditor(tree);
    ASSERT_NE(volumeEditor, nullptr);
    volumeEditor->setText(volume);
    QTest::keyClick(volumeEditor, Qt::Key_Return);
    ProcessEvents();
}

QModelIndexList EstimateNodes(TfmProject &window)
{
    // Children of the first top-level row come first, then the remaining top-level rows. With two
    // children and three top-level rows, positions 0 and 1 are the children, 2 and 3 the top-level
    // rows 1 and 2. The indexes are not persistent: fetch them again after the model changes.
    QModelIndexList nodes;
    QAbstractItemModel *m = window.Frame()->Tree()->model();
    const QModelIndex top = m->index(0, 0);
    for (int r = 0; r < m->rowCount(top); ++r)
        nodes << m->index(r, 0, top);
    for (int r = 1; r < m->rowCount(); ++r)
        nodes << m->index(r, 0);
    return nodes;
}

void ShowStructure(TMainForm &main)
{
    if (auto *tabs = main.findChild<QTabBar *>(QStringLiteral("tc_main")))
        tabs->setCurrentIndex(0);
    // Idles even when no tab bar was found, giving the window time to follow the tab change.
    Idle(20);
}

bool FocusNode(TMainForm &main, int estimate)
{
    TfmProject *window = ProjectWindow(main);
    if (!window)
        return false;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        main.MDIClient()->setActiveSubWindow(sub);
    // Page numbers and tab positions differ: the structure is page 1 here but tab 0 in
    // ShowStructure.
    if (window->ActivePage() != 1)
        ShowStructure(main);
    QTreeView *tree = window->Frame()->Tree();
    const QModelIndexList nodes = EstimateNodes(*window);
    // Any negative number means the project's node. A number past the end yields an invalid index,
    // such as 2 when there are two estimates, and the check below turns it into false.
    const QModelIndex node = estimate < 0 ? tree->model()->index(0, 0) : nodes.value(estimate);
    if (!node.isValid())
        return false;
    tree->setFocus();
    if (tree->currentIndex() != node)
        tree->setCurrentIndex(node);
    // The page is checked again at the end, so true also means that the structure page is the one
    // showing.
    return window->ActivePage() == 1;
}
