#pragma once
// The pickers of an estimate from construction cost:
// - "Классы последствий объектов проектирования" (TfmCategorySMR): the
//   complexity category or consequence class of the object, from the table
//   by type of object, the table by characteristic (method ДБН) or the
//   page of the ДСТУ (the other methods), whose links carry the number;
// - "Выбор таблицы усредненных показателей" (SelectSMRTableDlg): one table
//   of averaged percentage indicators of the estimating method;
// - "Выбор расчета класса последствий объектов проектирования"
//   (SelectSmetaCategoryDlg): one of the project's consequence-class
//   calculations.

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QUrl;
class TCategorySMR;
class TSmetaDocument;

class TfmCategorySMR : public QDialog {
public:
    explicit TfmCategorySMR(QWidget *owner);

    // The pages the method offers: ДБН (0) the two tables, the others the
    // ДСТУ page alone, without "Применить".
    void SetTypeDSTU(int typeDSTU);
    // The category to set (not owned); the page of its table is made
    // active and its row focused.
    void LoadCategory(TCategorySMR *category);
    bool Apply() const { return FApply; }

    // The folder of the ДСТУ pages ("Doc" beside the program unless set).
    static QString DocFolder;
    // The ДСТУ page's file for the method.
    static QString DocFileName(int typeDSTU);

    // A link of the ДСТУ page was chosen (its target).
    void LinkChosen(const QUrl &link);
    // "Применить".
    void ApplyChoice();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Stores the choice of the active page; false (after its message) when
    // there is none.
    bool Store(int dstuNumber);
    // The table type and variant the method gives the category.
    int EffectiveTableType() const;
    int EffectiveTypeRascheta() const;
    void LoadDstuPage();

    TCategorySMR *FCat = nullptr; // not owned
    int FTypeDSTU = 0;
    bool FApply = false;
    QTabWidget *pcTables = nullptr;
    QTreeWidget *tvObjects = nullptr;
    QTreeWidget *tvChar = nullptr;
    QTextBrowser *hvDSTU = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
};

// The category dialog for the method on the category (edited in place);
// true when a choice was stored.
bool CategorySMRDlg(QWidget *owner, int typeDSTU, TCategorySMR &category);

class TfmSelectSMRTable : public QDialog {
public:
    TfmSelectSMRTable(QWidget *owner, int index, int typeDSTU, int lang);
    int SelectedIndex() const;
    QTreeWidget *List() const { return lbTables; }

private:
    QTreeWidget *lbTables = nullptr;
};

// The table chooser: 1 confirmed (index then the chosen one), 2 cancelled.
int SelectSMRTableDlg(QWidget *owner, int &index, int typeDSTU, int lang);

class TfmSelectSmetaCategory : public QDialog {
public:
    TfmSelectSmetaCategory(QWidget *owner, const std::vector<TSmetaDocument *> &list);
    int SelectedIndex() const { return FIndex; }

private:
    int FIndex = -1;
};

// The chooser of the project's consequence-class calculations: the result
// (1 confirmed); with a selection the position becomes the class of the
// chosen calculation.
int SelectSmetaCategoryDlg(QWidget *owner, const std::vector<TSmetaDocument *> &list, TSmetaDocument *smeta,
                           int &position);
