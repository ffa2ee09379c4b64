#pragma once
// The formula editor: a formula of the script calculator over a list of
// named variables, with the variables listed for editing and the result
// shown; its construction-cost variant also inserts an averaged
// construction cost or a price index as a new variable.
//
// The editor works on the caller's variable list. The modal editor gives
// the list back as it found it when the user cancels; the non-modal one
// edits it live while it is open, so the list must outlive the window.

#include "UCellEditDelegate.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidgetItem;
class TCellEditDelegate;
class TCollCalculator;
class TEditTree;
class IVarItem;

class TfmFormulaAdd : public QDialog {
public:
    // Columns of the variables grid.
    enum { tvVars_Name = 0, tvVars_Descr = 1, tvVars_Value = 2 };

    // Loads the formula (the old rounding notation rewritten), forms its
    // variables and calculates without messages. With restoreOnCancel the
    // list as it is now comes back when the editor is closed without
    // "Применить" (the modal editor).
    TfmFormulaAdd(QWidget *owner, TCollCalculator *coll, const QString &formula, bool restoreOnCancel = false);
    ~TfmFormulaAdd() override;

    // Shows or hides the button of the cost and index commands.
    void SetCostMenuVisible(bool visible);
    void SetLanguage(int lang);

    // "Сформировать переменные": rewrites the old notation in the edit and
    // collects the variables of the formula into the list (unused ones
    // dropped, new ones at 0, the result variable last); false, with text
    // and grid as they were, when that fails.
    bool FindVarsInFormula();
    // Runs the list's scripts; the value of the result variable becomes
    // FRes. With messages a failure is shown and the caret put at the
    // error's column. False on a failure.
    bool CalcFormula(bool withMessages);
    // The grid from the list: every variable but the result variable.
    void LoadVars();
    // "Применить (F2)".
    void ApplyClick();
    // "Восстановить исходную формулу".
    void RestoreFormula();
    // "Выбрать стоимость": the averaged-cost pick, then a new variable "С<n>"
    // with the cost in thousands.
    void AddCost();
    // The price-index pick of the table type (3, 4, 5), then a new variable
    // "К<n>" with the chained index.
    void AddIndex(int tableType);
    // The variable shown by a grid row; none for another row.
    IVarItem *VarOf(QTreeWidgetItem *row) const;

    TCollCalculator *FCollCalculator = nullptr; // the caller's, not owned
    QString Formula;
    QString ResultVar;
    int32_t FLang = 0;
    double FRes = 0;
    QString ProgramName;
    QString IndxBegYear, IndxEndYear;
    int32_t IndxBegMonth = -1, IndxEndMonth = -1;
    bool Apply = false;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    struct TListState;

    void FormCreate();
    void NewText(QTreeWidgetItem *row, int column, const QString &text);
    void PaintNames();
    bool FormulaKey(QKeyEvent *event);
    QString DescriptionOf(IVarItem *var, int lang) const;
    IVarItem *NewVariable(const QString &prefix, double value);

    QLineEdit *edFormula = nullptr;
    QPushButton *btnFormVars = nullptr;
    QPushButton *btnRestore = nullptr;
    QToolButton *btnLang = nullptr;
    QToolButton *btnCost = nullptr;
    QMenu *pmCost = nullptr;
    QGroupBox *gbVars = nullptr;
    TEditTree *tvVars = nullptr;
    TCellEditDelegate *FDelegate = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *lblValue = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
    std::unique_ptr<TListState> FKept;
    bool FFilling = false;
};

// The variables grid of the formula editors (columns tvVars_Name,
// tvVars_Descr and tvVars_Value) filling the group box, with its cell
// delegate: the cells canEdit allows open an editor, and each typed text
// goes to edited at once.
using TVarsEdited = std::function<void(QTreeWidgetItem *row, int column, const QString &text)>;
TEditTree *NewVarsGrid(QGroupBox *box, QObject *form, const TCellEditDelegate::TCanEdit &canEdit,
                       const TVarsEdited &edited, TCellEditDelegate *&delegate);

// The editor over the list with the formula, in the language of the
// variable descriptions, without the cost commands. Modal: true when the
// user applied, and then the formula and its value are the editor's; on
// cancel the list is as it was. Not modal: shows the editor on top without
// activating it and returns false at once; the window edits the list while
// it is open and frees itself when closed.
bool ShowCalculator(QWidget *owner, TCollCalculator *coll, QString &formula, double &value, int lang, bool modal);

// The modal editor with the cost commands; the price-index period is the
// caller's starting point for the index pick (it is not returned).
bool ShowCalculatorSMR(QWidget *owner, TCollCalculator *coll, int lang, const QString &begYear,
                       const QString &endYear, int32_t begMonth, int32_t endMonth, QString &formula, double &value);
