#pragma once
// The dialog "Редактор параметров": one additional-cost line - its variable,
// names, value (an absolute value, a percentage of another variable or a
// free formula), the autosum flag and, for a calculation line, its printed
// number and name and its parameters. It works on a copy of the caller's
// list, against which names and formulas are checked; the caller copies the
// resulting line back.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCollDopZatrati;
class TDopZatrati;
class TfmDopZatHint;

enum TWinTypeOpen : uint8_t {
    oAdd = 0,
    oEdit = 1,
};

class TfmDopzatratiEdit : public QDialog {
public:
    // Edit mode on a variable the list lacks raises EPIRExceptions.
    TfmDopzatratiEdit(QWidget *owner, TWinTypeOpen mode, const TCollDopZatrati &collDopZat,
                      const QString &cdzNameVar);
    ~TfmDopzatratiEdit() override;

    bool Apply() const { return FApply; }
    TDopZatrati *DopZat() const { return FDopZat; }
    bool fl_RenameVar() const { return Ffl_RenameVar; }
    TCollDopZatrati &TestList() { return *FCollDopZatTest; }

    // Where error texts go (an error box by default); tests record them.
    std::function<void(const QString &)> OnError;

    // What leaving a field does; the widgets call these, tests may too.
    void VarNameExit();
    void FormulaExit();
    void ApplyClick();
    // Opens the variable list: for the formula (percent false) or for the
    // percentage's variable.
    void ShowVarList(bool percent);
    // A choice of the variable list, as when it hides with one.
    void VarChosen(int openType, const QString &var);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildLayout();
    void LoadDopZat();
    void LoadParams();
    void SetWizard(int type);
    void RefreshAutosum();
    void Error(const QString &text);
    bool FormulaKey(QKeyEvent *event);
    void ParamChanged(QTreeWidgetItem *row, int column);
    void ParamClicked(QTreeWidgetItem *row, int column);

    std::unique_ptr<TCollDopZatrati> FCollDopZatTest;
    std::unique_ptr<TDopZatrati> FDopZatOrig;
    TDopZatrati *FDopZat = nullptr;
    TWinTypeOpen FOpenType;
    bool FApply = false;
    bool Ffl_RenameVar = false;
    int FLang = 0;
    int FPrnLang = 0;
    bool FLoading = false;
    TfmDopZatHint *FHint = nullptr;

    QLineEdit *edVarName = nullptr;
    QLineEdit *edNameRu = nullptr;
    QLineEdit *edNameUa = nullptr;
    QStackedWidget *pcPages = nullptr;
    QRadioButton *rbAbsolute = nullptr;
    QRadioButton *rbPercent = nullptr;
    QRadioButton *rbFormula = nullptr;
    QWidget *pnAbsolute = nullptr;
    QWidget *pnPercent = nullptr;
    QWidget *pnFormula = nullptr;
    QLineEdit *edValue = nullptr;
    QLineEdit *edCurVar = nullptr;
    QLineEdit *edPercentVar = nullptr;
    QLineEdit *edPercent = nullptr;
    QLineEdit *edDefVal = nullptr;
    QPlainTextEdit *meFormula = nullptr;
    QLabel *lbValid = nullptr;
    QCheckBox *chAutosum = nullptr;
    QLineEdit *edAutosum = nullptr;
    QLineEdit *edNumber = nullptr;
    QLineEdit *edNamePrn = nullptr;
    QToolButton *btnPrnLang = nullptr;
    QTreeWidget *tlParams = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
};

// Runs the dialog in edit mode on the line of the list carrying cdzNameVar,
// captioned with the translated caption. False when cancelled; when
// applied the dialog's line is written back over that line (a changed name
// renamed in every formula of the list first).
bool CreateDopZatratiOVOSDlg(QWidget *owner, TCollDopZatrati &collDopZat, const QString &cdzNameVar,
                             const QString &caption);

