#pragma once
// The formula editor of one coefficient or correction
// ("Редактирование формулы коэффициента"): the formula with its named
// variables, each with a description and a value, and the result. The item
// changes only when the user applies a formula that evaluates.

#include <QDialog>
#include <QString>
#include <QStringList>

class IKoefPopr;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTreeWidgetItem;
class TCellEditDelegate;
class TEditTree;

class TfmPopravkiAdd : public QDialog {
public:
    // Columns of the variables grid.
    enum { tvVars_Name = 0, tvVars_Descr = 1, tvVars_Value = 2 };

    // Copies the item's variables and descriptions, puts its formula into
    // the edit, reconciles the variables with it, fills the grid and
    // computes without messages.
    TfmPopravkiAdd(QWidget *owner, IKoefPopr *item);
    ~TfmPopravkiAdd() override;

    // The variables of the formula: a variable the formula does not use
    // leaves both lists; an identifier without a variable gets "name=" in
    // both.
    void FindVarsInFormula();
    // The grid from the two lists.
    void LoadVars();
    // The formula with the variables' values put in, evaluated; the result
    // in FRes. With messages an error is shown. False on an error.
    bool CalcFormula(bool withMessages);
    // "Сформировать переменные" (also Enter in the formula edit).
    void FormVars();
    // "Восстановить исходную формулу".
    void RestoreFormula();
    // "Применить".
    void ApplyClick();

    QStringList VarList;      // name=value
    QStringList VarListNames; // name=description
    double FRes = 0;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CellEdited(QTreeWidgetItem *row, int column, const QString &text);
    void PaintRow(QTreeWidgetItem *row);

    IKoefPopr *FItem;
    QLineEdit *edFormula = nullptr;
    QPushButton *btnFormVars = nullptr;
    QPushButton *btnCalc = nullptr;
    QPushButton *btnRestore = nullptr;
    TEditTree *tvVars = nullptr;
    TCellEditDelegate *FDelegate = nullptr;
    QLineEdit *edResult = nullptr;
    QStatusBar *sbStatus = nullptr;
    QLabel *lbStatus = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
    bool FFocusDone = false;
};

// The modal editor on the item; true when the user applied, and then the
// item carries the new formula, value, norm and variables.
bool ShowFormPopravkiAdd(QWidget *owner, IKoefPopr *item);
