#pragma once

// The editor of one coefficient or folder of coefficients: names and print
// notes in both languages, and the value as a number or as a formula. It
// edits the given item in place; Cancel gives the item back as it was.

#include "UClassKoefPopr.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;
class QWidget;

enum TWinTypeOpen { oAdd = 0, oEdit = 1 };

class TfmKoeffAdd : public QDialog {
public:
    // caller: 0 the coefficients window, 1 a project, 2 a folder.
    TfmKoeffAdd(QWidget *owner, int caller, TWinTypeOpen openType, IKoefPopr &item);
    ~TfmKoeffAdd() override;

    bool Apply = false;
    IKoefPopr &CurKoefPopr() { return Fikp; }

    void ApplyClick();
    void CancelClick();
    void FormulaClick();
    // The rule for several complicating factors (context help of the check box).
    static QString HardFactorHelp();

    // The formula editor with variables; true when confirmed. Unbound: the
    // formula button is disabled.
    static std::function<bool(QWidget *owner, IKoefPopr &item)> EditFormula;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowPage();

    int FCaller;
    TWinTypeOpen FOpenType;
    IKoefPopr &Fikp;
    std::unique_ptr<TKoefPopr> FCopy;

    QWidget *panName = nullptr;
    QPlainTextEdit *memNameRu = nullptr;
    QPlainTextEdit *memNameUa = nullptr;
    QWidget *panPrn = nullptr;
    QPlainTextEdit *memPrnRu = nullptr;
    QPlainTextEdit *memPrnUa = nullptr;
    QWidget *panValue = nullptr;
    QRadioButton *rbValue = nullptr;
    QRadioButton *rbFormula = nullptr;
    QStackedWidget *pcValue = nullptr;
    QLineEdit *edValue = nullptr;
    QCheckBox *chHard = nullptr;
    QLineEdit *edFormula = nullptr;
    QLabel *lbResult = nullptr;
};

// Shows the editor modally; true after "Применить".
bool ShowKoeffAdd(QWidget *owner, int caller, TWinTypeOpen openType, IKoefPopr &item);
