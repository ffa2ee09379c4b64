#pragma once
// Steps of the scenarios that walk the main program's windows: a folder and
// a project made through the project manager, estimates added through their
// creation dialogs, rates typed into a form-2-П page, and the structure
// page's nodes focused.

#include <QList>
#include <QModelIndexList>
#include <QPointer>
#include <QString>

class QLineEdit;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TMainForm;
class TfmProject;
class TfrSmetaBase;

// The project window among the main window's children; none when there is
// none.
TfmProject *ProjectWindow(TMainForm &main);
// The node of the tree with that text (anywhere in it); none when there is
// none.
QTreeWidgetItem *NodeNamed(QTreeWidget *tree, const QString &text);
// A folder made in the project manager's first folder, and a project in it
// opened in its window.
void CreateFolderAndProject(TMainForm &main, const QString &folderName, const QString &projectName);

// Answers the creation dialogs of an estimate (a chooser of its variant,
// then its own dialog): a name and "Применить", once each; the message
// boxes that follow, and a dialog that comes back, are the caller's
// watchdog's. False when the dialog is not one to answer so.
struct TCreation {
    QString Name;
    QList<QPointer<QWidget>> Applied;
};
bool AnswerCreation(QWidget *dialog, TCreation &creation);

// The editor open in the tree; none when none is.
QLineEdit *OpenEditor(QTreeView *tree);
// A rate by its code in a new line of the form-2-П page, with a volume.
void AddRate(TfrSmetaBase &frame, const QString &code, const QString &volume);

// The estimate nodes of the project window's structure page, in order.
QModelIndexList EstimateNodes(TfmProject &window);
// The project window's structure page shown.
void ShowStructure(TMainForm &main);
// Focuses the node of the structure page (the project: -1); false when the
// window or the node is not there.
bool FocusNode(TMainForm &main, int estimate);
