#pragma once
// The one-line formula dialog, opened right under an edit field, and the
// two wrappers that evaluate what was typed: with the own expression
// evaluator (one variable "V" of value 0) and with the script calculator.

#include <QDialog>
#include <QString>

class QLineEdit;
class QToolButton;

// Results of the formula dialogs.
inline constexpr int FormulaDlgOK = 1;
inline constexpr int FormulaDlgClosed = 2;
inline constexpr int FormulaDlgFailed = 255;

class TfmFormulaDlg : public QDialog {
public:
    // Opens under `control` (its left edge plus 2 pixels, 4 pixels below
    // its bottom); none leaves the place to the window system.
    TfmFormulaDlg(QWidget *owner, QWidget *control);

    QLineEdit *edFormula = nullptr;
    QString StrFormula;
    QWidget *CurrentWin = nullptr; // the control the dialog was opened under

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void ShowHelp();

    QToolButton *btnHelp = nullptr;
};

// The dialog with the caption (translated) and the formula in its edit;
// Enter takes the text and gives 1 (the formula is then the text), closing
// the window gives 2.
int FormulaDlg(QWidget *owner, QWidget *control, QString &formula, const QString &caption);

// FormulaDlg, then the formula evaluated by the expression evaluator with
// "V" = 0: 1 with the value, or 255 when the dialog was closed, the formula
// is empty or it does not parse.
int ShowFormulaDlg(QWidget *owner, QWidget *control, double &value, QString &formula, const QString &caption);

// FormulaDlg, then the formula run by the script calculator with the result
// variable "Х", whose value is rounded to `digits` decimals (254: not
// rounded) unless the formula rounds with ОКРУГЛ itself: 1 with the value,
// or 255 when the dialog was closed, the formula is empty, or forming its
// variables or the run fails — a failure is shown to the user, and the
// value stays.
int ShowFormulaClassCalculatorDlg(QWidget *owner, QWidget *control, double &value, QString &formula, int digits,
                                  const QString &caption);

// The message of a failed calculation: the formula and the error text
// (both escaped for the message box), then the reminder of the separators.
QString FormulaErrorMessage(const QString &formula, const QString &error);
