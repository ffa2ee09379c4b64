#pragma once
// "Создание сметы от стоимости СМР": the inputs of an estimate of design
// works computed from the cost of construction works - the calculation
// base, the amounts (each with its calculator), the table of averaged
// percentage indicators, the category or consequence class, the stage
// shares, the coefficient 0.91 and, under the guidance No. 281, the
// variables of the cost-change coefficient. Modal on a working copy of the
// caller's estimate (copied back on apply), or embedded in the creation
// wizard on the wizard's estimate itself.

#include <QDialog>
#include <QList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShortcut;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCollCalculator;
class TCollSmetaDocument;
class TKoefChangeCostTree;
class TSmetaDocumentSMR;
class TVarItemContract;

// The five amounts of the dialog.
enum TSMRAmount { amSMR, amOborud, amGeneral, amSquare, amSquareCost, amCount };

class TfmSmetaSMRCreate : public QDialog {
public:
    // A working copy of the estimate (of its project) is made and loaded for
    // method 0; without an estimate the working copy is a new estimate of
    // the project.
    TfmSmetaSMRCreate(QWidget *owner, TSmetaDocumentSMR *estimate, TCollSmetaDocument *project = nullptr);
    ~TfmSmetaSMRCreate() override;

    // Loads the controls for the method; an estimate given becomes the
    // caller's estimate and is copied into the working one.
    void LoadWindow(int typeDSTU, TSmetaDocumentSMR *estimate);
    void SetTypeDSTU(int typeDSTU);
    // Embeds the form into the page; from then on it edits the estimate
    // itself.
    void ShowInContainer(QWidget *page, TSmetaDocumentSMR *estimate);
    // Applies as "Применить (F2)" without closing; false when an amount
    // could not be read (nothing further stored then).
    bool ApplyChanges();

    bool Apply() const { return FApply; }
    bool Print() const { return FPrint; }
    TSmetaDocumentSMR *Smeta() const { return FSmt; }
    int TableIndex() const { return FSMRTableIndex; }
    bool OborudVisible() const { return FOborudVisible; }
    // The warning on the general cost is up.
    bool WarningShown() const;

    // Reactions (also for tests).
    void SetTypeCalcSMR(int base);
    // The calculator's result for an amount: what it shows and keeps.
    void TakeCalculatorResult(TSMRAmount amount, const QString &formula, double value, TCollCalculator *list);
    void RebuildKoefTree();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildUi();
    QWidget *BuildFirstTab();
    QWidget *AmountEdit(TSMRAmount amount, QWidget *parent);
    void LoadControls();
    void SetResidential(int purpose);
    void SetOborudVisible(bool on);
    void RefreshWarning();
    void RefreshUnits();
    void RefreshCategory();
    QString TableName(int index) const;
    int TableResidental(int index) const;
    // Reads an amount edit; false (after its message) when it is no number.
    bool ReadAmount(TSMRAmount amount, double &value, bool focus);
    void AmountLeft(TSMRAmount amount);
    void RunCalculator(TSMRAmount amount);
    void ChooseSquareCost();
    void ToggleLetterLang();
    void ChooseCategory();
    void ChooseCategoryCalc();
    void ChooseStadii();
    void ChooseTable();
    void ChooseObjectAnalog();
    void ShowHelp(int which);
    // button: 0 "Применить", 1 "Печать", -1 ApplyChanges.
    void ApplyData(int button);
    QString *Formula(TSMRAmount amount) const;
    std::unique_ptr<TCollCalculator> *CollCalc(TSMRAmount amount) const;

    std::unique_ptr<TSmetaDocumentSMR> FOwnSmt; // the working copy in modal use
    TSmetaDocumentSMR *FSmt = nullptr;
    TSmetaDocumentSMR *FOrigSmt = nullptr; // not owned
    TCollSmetaDocument *FProject = nullptr;
    int FTypeDSTU = 0;
    int FTypeCalcSMR = 0;
    int FSMRTableIndex = 0;
    int FLang = 0;
    bool FOborudVisible = false;
    bool fl_ShowInContainer = false;
    bool fl_CheckComplit = false;
    bool FApply = false;
    bool FPrint = false;
    bool FLoading = false;

    QTabWidget *pcMain = nullptr;
    QWidget *tsKoef = nullptr;
    QWidget *pnName = nullptr;
    QLineEdit *edNum = nullptr;
    QPlainTextEdit *mmName = nullptr;
    QLabel *lbCategory = nullptr;
    QLineEdit *edCategory = nullptr;
    QPushButton *btnObjectAnalog = nullptr;
    QPushButton *btnSelectCategory = nullptr;
    QLineEdit *edStadii = nullptr;
    QLabel *lbBase = nullptr;
    QComboBox *cbTypeCalcSMR = nullptr;
    QStackedWidget *pgBase = nullptr;
    QWidget *pnSMR = nullptr;
    QWidget *pnOborud = nullptr;
    QWidget *pnGeneral = nullptr;
    QWidget *pnOborudChoice = nullptr;
    QLabel *lbSMR = nullptr;
    QLabel *lbOborud = nullptr;
    QLabel *lbGeneral = nullptr;
    QCheckBox *chbOborud = nullptr;
    QToolButton *btnOborudHelp = nullptr;
    QLabel *pnWarning = nullptr;
    QLineEdit *edAmount[amCount] = {};
    QToolButton *btnCalc[amCount] = {};
    QLabel *lbSquare = nullptr;
    QLabel *lbEdIzm = nullptr;
    QPushButton *btnSelectCost = nullptr;
    QLineEdit *edDate = nullptr;
    QLineEdit *edLetter = nullptr;
    QToolButton *btnLang = nullptr;
    QCheckBox *chb91 = nullptr;
    QToolButton *btn91Help = nullptr;
    QLabel *lbTable = nullptr;
    QPlainTextEdit *mmTable = nullptr;
    QPushButton *btnTable = nullptr;
    QCheckBox *chbNotNDS = nullptr;
    QWidget *pnButtons = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
    TKoefChangeCostTree *tvKoef = nullptr;
    QList<QShortcut *> FShortcuts;
};

// The modal dialog on the estimate for the project's method: true when
// confirmed (the estimate then holds the input), print when the user asked
// to print it.
bool SmetaSMRCreateDlg(QWidget *owner, TCollSmetaDocument &project, TSmetaDocumentSMR &smeta, bool &print);
