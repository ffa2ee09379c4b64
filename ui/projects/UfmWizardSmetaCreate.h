#pragma once
// "Создание сметы", the estimate creation wizard: a new project with exactly
// one estimate, in one pass - general parameters, the type of the estimate,
// the type's own parameters, a summary, and "Создать", which stores the
// project in the user's private folder. Silently (the main window's command
// for a new form-2-П estimate) it stores a default project with one design
// estimate and shows nothing.

#include <QDialog>
#include <QString>

#include <memory>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTextBrowser;
class TCollSmetaDocument;
class TdmData;
class TfmSmetaCreate;
class TfmSmetaSMRCreate;
class TSmetaDocument;
class TSmetaDocumentBase;
class TSmetaDocumentManual;
class TSmetaDocumentSMR;

enum TWizardSmetaCreateResult { wscrCancel = 0, wscrFinish = 1 };

// The pages, in their order.
enum TWizardPage { wpStart, wpSmetaType, wp2P, wp3P, wpSMR, wpFinish, wpCount };

class TfmWizardSmetaCreate : public QDialog {
public:
    // Runs the creation steps on the data module's databases: the new
    // project with its three candidate estimates and the embedded pages.
    TfmWizardSmetaCreate(QWidget *owner, TdmData &dm);
    ~TfmWizardSmetaCreate() override;

    TWizardSmetaCreateResult WindowResult() const { return FWindowResult; }
    TCollSmetaDocument &Project() const { return *FProj; }
    int CurrentPage() const;
    // The type chosen on page 1 (0-2 form 2-П of a kind, 3 form 3-П, 4
    // construction cost).
    int SmetaType() const;

    // The buttons.
    void Next();
    void Back();
    void Create();
    void Cancel();

    // The silent path: the default project with one design estimate,
    // stored; database errors pass on.
    void InitDefaultSmeta2P();

    // The summary page's texts.
    QString SummaryHtml() const { return FSummaryHtml; }
    QString SummaryText() const;

    TfmSmetaCreate *FormSmeta2P() const { return FForm2P; }
    TfmSmetaCreate *FormSmeta3P() const { return FForm3P; }
    TfmSmetaSMRCreate *FormSmetaSMR() const { return FFormSMR; }
    // The candidate of the type (0-2 the 2-П one).
    TSmetaDocument *Candidate(int type) const;

protected:
    void reject() override;

private:
    void BuildUi();
    void InitProject();
    void FillStartPage();
    void ShowPage(int page);
    bool ApplyProjectParams();
    void InitSmets(int type);
    void SetVatFlag(int type);
    bool ApplyTypePage();
    void BuildSummary();
    void TaxChanged();
    void ChoosePriceLevel();
    // Adds the estimate of the type to the project and stores both.
    void StoreProject(int type);
    std::unique_ptr<TSmetaDocument> &CandidateSlot(int type);

    TdmData &FDm;
    TWizardSmetaCreateResult FWindowResult = wscrCancel;
    std::unique_ptr<TCollSmetaDocument> FProj;
    std::unique_ptr<TSmetaDocument> FSmeta2P;
    std::unique_ptr<TSmetaDocument> FSmeta3P;
    std::unique_ptr<TSmetaDocument> FSmetaSMR;
    // The estimate added to the project (owned by it).
    TSmetaDocument *FAdded = nullptr;
    TfmSmetaCreate *FForm2P = nullptr;
    TfmSmetaCreate *FForm3P = nullptr;
    TfmSmetaSMRCreate *FFormSMR = nullptr;
    QString FSummaryHtml;
    QStringList FSummaryLines;

    QLabel *lbHeader = nullptr;
    QLabel *lbInfo = nullptr;
    QStackedWidget *pcPages = nullptr;
    QLineEdit *edNum = nullptr;
    QPlainTextEdit *mmName = nullptr;
    QLineEdit *edKoefIndex = nullptr;
    QComboBox *cbNalog = nullptr;
    QComboBox *cbDigCount = nullptr;
    QComboBox *cbLangPrn = nullptr;
    QButtonGroup *rgType = nullptr;
    QTextBrowser *hvSummary = nullptr;
    QPlainTextEdit *mmSummary = nullptr;
    QPushButton *btnBack = nullptr;
    QPushButton *btnNext = nullptr;
    QPushButton *btnCreate = nullptr;
    QPushButton *btnCancel = nullptr;
};

// The wizard on the data module of the program: silently or shown. 1 when a
// project was made (its GUID and its estimate's then set), else 0 with both
// cleared.
int ShowWizardSmetaCreate(QWidget *owner, bool flSilence, QString &projGuid, QString &smetaGuid);
int ShowWizardSmetaCreate(QWidget *owner, TdmData &dm, bool flSilence, QString &projGuid, QString &smetaGuid);

// The texts of the page 1 types.
QString WizardSmetaTypeName(int type);
