#pragma once
// The parameter dialog of the project manager and the project structure
// frame: the name of a folder (mode 1), or the number, cipher, name, object
// data, calculation parameters and organisations of a new project (mode 2)
// or of an existing one (mode 3). The choices of tax system, index
// coefficients and design stage are kept in the dialog and reach the
// project only when the user applies; "Отмена" leaves the project as it was.

#include <QDialog>

#include <memory>
#include <optional>

class IProjSettings;
class ISmeta;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TCollKoefficent;
struct CDataProject;

class TfmManagerCreateFolder : public QDialog {
public:
    enum { ModeFolder = 1, ModeCreateProject = 2, ModeProjectProperties = 3 };

    // The settings, the record and the project are required in modes 2 and
    // 3 and ignored in mode 1; with the flag set the estimating method, the
    // index coefficients and the stage can be changed, else the warning
    // says where they are.
    TfmManagerCreateFolder(QWidget *owner, int mode, const QString &caption, const QString &request,
                           IProjSettings *settings = nullptr, CDataProject *record = nullptr, ISmeta *smeta = nullptr,
                           int flag = 0);
    ~TfmManagerCreateFolder() override;

    // Puts the name into FFolderName and the memo before showing.
    void SetFolderName(const QString &name);

    const QString &FolderName() const { return FFolderName; }
    int Num() const { return FNum; }
    bool OpenAfterCreate() const;

    bool Apply = false;
    int Lang = 0;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LoadParamProj();
    void Confirm();
    void ChooseIndexKoef();
    void ChooseStage();
    void ChooseOrganisation(QLineEdit *field);
    void ApplyPendingChoices();

    QString FFolderName;
    int FNum = 0;
    int FMode = ModeFolder;
    CDataProject *cdproj = nullptr;
    IProjSettings *FProjSettings = nullptr;
    ISmeta *FSmt = nullptr;

    // The choices waiting for "Применить".
    int FPendingNalog = -1;
    std::unique_ptr<TCollKoefficent> FPendingKoefVZ;
    std::optional<int> FPendingStage;

    QTabWidget *FTabs = nullptr;
    QWidget *FProjectPanel = nullptr;
    QWidget *FObjectPanel = nullptr;
    QLabel *Label1 = nullptr;
    QPlainTextEdit *e_FolderName = nullptr;
    QLineEdit *e_numproj = nullptr;
    QLineEdit *e_shifrproj = nullptr;
    QLineEdit *edZakazNum = nullptr;
    QLabel *lbCreateTime = nullptr;
    QLabel *lbOwnername = nullptr;
    QLabel *lbEditTime = nullptr;
    QLineEdit *E_Strojka_Name = nullptr;
    QPlainTextEdit *memAdress = nullptr;
    QLineEdit *edPrilog = nullptr;
    QComboBox *cbox_calclevel_Lang = nullptr;
    QLineEdit *edStadiiVal = nullptr;
    QToolButton *btnStadii = nullptr;
    QComboBox *cbRashetOss = nullptr;
    QComboBox *cbox_DigCount = nullptr;
    QComboBox *cbDigCountKoef = nullptr;
    QCheckBox *chbDigCountKoef = nullptr;
    QLineEdit *e_IndexKoef = nullptr;
    QToolButton *btnIndexKoef = nullptr;
    QComboBox *cbox_nalog = nullptr;
    QLabel *lbWarning = nullptr;
    QLineEdit *E_Zakazchik = nullptr;
    QLineEdit *E_Podrjadchik = nullptr;
    QLineEdit *edPodrjadchikIzysk = nullptr;
    QCheckBox *chbox_OpenAfterCreate = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

// The estimating methods in the print language (0 Russian, 1 Ukrainian);
// the index is the project's method.
QStringList RashetOssNames(int lang);
