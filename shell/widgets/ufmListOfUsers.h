#pragma once
// The picker of registered users: groups with their users in a tree, a
// filter by words of the name, a menu that jumps to a group.

#include "ULogin.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TIBDatabase;

class TfmListOfUsers : public QDialog {
public:
    // The tree of users to pick from; `focusKey` is focused first.
    TfmListOfUsers(const QList<TPickGroup> &tree, const QString &focusKey, QWidget *parent = nullptr);

    // The chosen user's key; empty when none was chosen.
    const QString &ChosenKey() const { return FChosenKey; }

private:
    void Fill();
    void Choose(QTreeWidgetItem *item);
    void UpdateButtons();
    static bool IsUser(const QTreeWidgetItem *item);

    QList<TPickGroup> FTree;
    QString FFocusKey;
    QString FChosenKey;
    QTreeWidget *tvUsers;
    QLineEdit *edFilter;
    QToolButton *btnClearFilter;
    QMenu *pmGroups;
    QPushButton *btnApply;
    QPushButton *btnCancel;
};

// SelectUser: shows the picker over the users database (connected for the
// while when it was not) and returns the chosen user's key, empty when the
// user cancelled.
QString SelectUser(QWidget *parent, TIBDatabase &db, bool onlyWithPassword, const QString &currentUserKey);
