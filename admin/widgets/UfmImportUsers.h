#pragma once
// The dialog "Импорт пользователей и организаций": persons to import,
// ticked in the tree of this computer's accounts. The page of a domain
// controller's directory is shown with its controls off: this system has
// no directory service to read.

#include "UImportAccounts.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TForm2 : public QDialog {
public:
    explicit TForm2(QWidget *owner = nullptr);

    // The accounts of the computer's page (tests give their own).
    std::function<QList<TLocalAccount>()> LocalAccounts;
    // Fills the computer's page.
    void LoadLocalAccounts();
    // The ticked persons of the current page.
    QList<TImportGroup> Collected() const;
    void UpdateImportButtons();

    QTreeWidget *ComputerTree() const { return FComputerTree; }
    QTabWidget *Pages() const { return FPages; }

private:
    QTabWidget *FPages = nullptr;
    QTreeWidget *FDomainTree = nullptr;
    QTreeWidget *FComputerTree = nullptr;
    QPushButton *btApply = nullptr;
    bool FLocalLoaded = false;
};

// The dialog under the veil; true with at least one group collected.
bool SelectUsersToImport(QWidget *owner, QList<TImportGroup> &groups,
                         const std::function<QList<TLocalAccount>()> &accounts = {});
