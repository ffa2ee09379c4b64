#pragma once
// "Расчет стоимости экспертизы": the inputs of the calculation of the cost
// of a state expertise - number and name, contract, expert organisation,
// tax system, inclusion in the summary estimate, the variant of expertise
// indicators, the construction and equipment costs (typed in thousand UAH),
// the cost of one man-day of design work, the correction coefficients and,
// under the guidance No. 281, the cost-change variables. The form works on
// the estimate itself; most values wait in the form until confirmation,
// and cancelling puts back what the form changed at once.
//
// The chooser of indicator variants ("Выбор варианта показателей
// экспертизы") belongs here.

#include "USmetaSnapshot.h"

#include <QDialog>

#include <memory>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class TCollCalculator;
class TCollPodpis;
class TKoefChangeCostTree;
class TSmetaDocumentExpertiza;

// The three amounts typed in thousand UAH.
enum TExpertizaAmount { eaSMR, eaOborud, eaGeneral, eaCount };

class TfmSmetaExpertizaCreate : public QDialog {
public:
    TfmSmetaExpertizaCreate(QWidget *owner, TSmetaDocumentExpertiza &smeta);
    ~TfmSmetaExpertizaCreate() override;

    // The form fields (the estimate's fields in brackets of the comments).
    QString Ident;          // Num
    QString ProjectName;    // NameStrojka
    double Val = 1;         // the coefficient of the kind of project
    double Koeff08 = 1;
    double KoeffPovtor = 1;
    int AbsNodeIndex = 0;   // TypeCalc
    int Opis = 0;           // the table number
    double Amount[eaCount] = {}; // SMR, Oborud, SummaSMRGeneral in UAH
    double SumZPOsnPokaz = 0;
    QString NamePodryad;
    int IdOrgPodryad = -1;
    QString DogvrNum;       // NameZakaz
    QString DogvrDate;      // WDate
    QString Prim;
    TCollPodpis *Podpis = nullptr; // the current print option's list
    int FLang = 0;
    bool Print = false;
    bool fl_CheckComplit = false;

    // The project's estimating method.
    int Method() const;
    bool WarningShown() const;

    // Reactions (also for tests).
    void SetupKoeff08();
    void Koeff08Clicked(bool checked);
    void PovtorClicked(bool checked);
    // Reads the repeat value edit; false (the focus put back) when it is
    // no number.
    bool PovtorLeft();
    // Leaving an amount edit; false after the message of a text that is no
    // number.
    bool AmountLeft(TExpertizaAmount amount);
    // The start value of the calculator of an amount, in thousand UAH.
    double CalculatorStart(TExpertizaAmount amount) const;
    // The calculator's result (thousand UAH) with its formula and list.
    void TakeCalculatorResult(TExpertizaAmount amount, const QString &formula, double value,
                              TCollCalculator &list);
    void ResetSumZP();
    void TableChosen(int number);
    void TaxChosen(int row);
    void IncludeChosen(int row);
    void OrganisationChosen(int id, const QString &fullName);
    // "Применить (F2)" (button 0) and "Печать (CTRL+P)" (button 1); false
    // when an amount could not be read.
    bool ApplyData(int button);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    void BuildUi();
    QWidget *BuildMainTab();
    QWidget *AmountRow(TExpertizaAmount amount, QWidget *parent);
    void LoadControls();
    void RefreshWarning();
    bool ReadAmount(TExpertizaAmount amount, double &value, bool report);
    void RunCalculator(TExpertizaAmount amount);
    void ChooseTable();
    void ChooseOrganisation();
    void EditSigns();
    QString *Formula(TExpertizaAmount amount) const;
    std::unique_ptr<TCollCalculator> *CollCalc(TExpertizaAmount amount) const;

    TSmetaDocumentExpertiza &FOrigSmt;
    TSmetaSnapshot FSnapshot;
    // The text each amount edit showed when its value was last set from
    // the stored amount: an untouched edit keeps that amount unrounded.
    QString FShownText[eaCount];
    // The man-day wage as shown and the value it stands for: the shown text
    // groups thousands by the regional settings, which a typed number may
    // not read back as the same value.
    QString FShownSumZP;
    double FShownSumZPValue = 0;
    void ShowSumZP(double value);
    bool FLoading = false;

    QTabWidget *pcMain = nullptr;
    QWidget *tsKoef = nullptr;
    TKoefChangeCostTree *tvKoef = nullptr;
    QLineEdit *edIdent = nullptr;
    QPlainTextEdit *mmProjectName = nullptr;
    QLineEdit *edDogvrNum = nullptr;
    QLineEdit *edDogvrDate = nullptr;
    QPlainTextEdit *mmPodryad = nullptr;
    QComboBox *cbNalog = nullptr;
    QComboBox *cbInclude = nullptr;
    QPlainTextEdit *mmOpis = nullptr;
    QToolButton *btnOpis = nullptr;
    QLabel *lbAmount[eaCount] = {};
    QLineEdit *edAmount[eaCount] = {};
    QWidget *pnGeneral = nullptr;
    QLineEdit *edSumZP = nullptr;
    QPlainTextEdit *mmSumZPPrim = nullptr;
    QButtonGroup *rgVal = nullptr;
    QCheckBox *chbKoeff08 = nullptr;
    QCheckBox *chbPovtor = nullptr;
    QLineEdit *edPovtor = nullptr;
    QPlainTextEdit *mmPrim = nullptr;
    QLabel *pnWarning = nullptr;
    QAction *actPrint = nullptr;
    QAction *actPodpis = nullptr;
    QAction *actApply = nullptr;
    QAction *actCancel = nullptr;
};

// The modal dialog on the estimate: 1 when confirmed (the estimate then
// holds the input and is recalculated, print tells whether the user asked to
// print it), 2 otherwise (the estimate as it was on opening).
int SmetaExpertizaDlg(QWidget *owner, TSmetaDocumentExpertiza &smeta, bool &print);

// "Выбор варианта показателей экспертизы".
class TfmSelectExpertiza1 : public QDialog {
public:
    // The variants of the method (of letter No. 7/15-6135 under method 3
    // with calculation type 1) in the language, the number selected.
    TfmSelectExpertiza1(QWidget *owner, int number, int method, int calcType, int lang);

    QListWidget *Variants() const { return rgVariants; }
    QGroupBox *Group() const { return gbVariants; }
    // The selected row as a number of the method's scheme.
    int Number() const;

private:
    QGroupBox *gbVariants = nullptr;
    QListWidget *rgVariants = nullptr;
    int FMethod = 0;
};

// The variant names of a method in a language (1 Ukrainian, else Russian).
QStringList ExpertizaVariantNames(int method, int calcType, int lang);
// The row of the chooser that a number selects (after the rules for -1 and
// numbers beyond the list), and the number of a row.
int ExpertizaVariantRow(int number, int method, int calcType);
int ExpertizaVariantNumber(int row, int method);

// The chooser at the mouse pointer: 1 with the chosen number, 2 when
// cancelled (the number untouched).
int SelectExpertizaDlg(QWidget *owner, int &number, int method, int calcType, int lang);
