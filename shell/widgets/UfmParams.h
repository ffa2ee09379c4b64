#pragma once
// The settings dialog: the user's settings and defaults for new projects
// (mode 0), and the print settings of a project or an estimate (mode 1 from
// the project structure and the folder cost summary, mode 2 from the print
// preview, the print selection and the report window). Modes 1 and 2 show
// only the four print pages.
//
// The dialog works on copies (print options of all 13 printed-document
// kinds, payroll table, organisations) and stores them with Apply. A few
// switches of the view page, the autosave box, the estimating method, the
// payroll reset, the index-coefficient choice and the reset of the user's
// settings change the settings in memory at once; only Apply writes the
// users database.
//
// Every way out (Esc, the title bar's X, "Выход") passes the closing guard:
// settings changed and not applied bring the question, and Yes applies them.

#include "UCloseGuard.h"

#include <QDialog>
#include <QRect>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class IProjSettings;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TCollKoefficent;
class TCollPayPF;
class TCollPrintDoc;
class TCompany;
class TPrintDoc;
class TUserParams;
class TfmClassPayFSS;

// A paper of the current printer: its name, its code and its sides in
// millimetres.
struct TPaperInfo {
    QString Name;
    int Code = 0;
    double WidthMm = 0;
    double HeightMm = 0;
};

// What the dialog needs of the current printer.
struct TPrinterPapers {
    // A physical printer with a device: the least margins are its
    // unprintable borders; without one the fallback list and 70.
    bool HasPhysicalPrinter = false;
    // Unprintable borders in tenths of a millimetre (left, top, right,
    // bottom as the rectangle's edges).
    QRect Unprintable;
    std::vector<TPaperInfo> Papers;
};

// Paper codes of the page-size list.
inline constexpr int PaperUserDefined = 256;
inline constexpr int PaperA4 = 9;
inline constexpr int PaperA3 = 8;
// The least margin, the greatest margin, the least paper and the greatest
// side, in tenths of a millimetre.
inline constexpr int LeastMargin = 70;
inline constexpr int GreatestMargin = 500;
inline constexpr int LeastPaperWidth = 2000;
inline constexpr int LeastPaperHeight = 1480;
inline constexpr int GreatestPaperSide = 10000;

// The settings of the normative base that the dialog reads and changes:
// bound to the main data module unless replaced (tests).
struct TParamsNormLinks {
    // Code and name (language) of the current default index-coefficient
    // folder; empty when none.
    std::function<QString()> IndexFolderCode;
    std::function<QString(int lang)> IndexFolderName;
    // Makes the folder the default index set.
    std::function<void(const QString &folderCode)> SetDefaultIndexFolder;
};

class TfmParams : public TGuardedDialog {
public:
    // mode 0, 1 or 2; `settings` the settings edited (none: the program's
    // default print options only). `lang` the language of the lists while
    // the dialog is built.
    TfmParams(QWidget *owner, int lang, int mode, IProjSettings *settings);
    ~TfmParams() override;

    // The kind of printed document to show (0-12); set before showing.
    int PrnCurDocType = 0;

    // The report window lets itself re-apply the print settings after
    // Apply (set only by the report window).
    std::function<void()> OnReportApply;

    // 2 when project settings or print options changed or the document must
    // be saved, else 0.
    int StateDoc() const;
    int DocType() const;
    int SignsLang() const { return FSignsLang; }
    QRect PageField() const { return FPageField; }
    bool ModifyPrintOpt() const { return FModifyPrintOpt; }
    bool ModifyProp() const { return FModifyProp; }
    bool ModifyDopzat() const { return FModifyDopzat; }
    bool ModifyKoef() const { return FModifyKoef; }
    bool ModifyDC() const { return FModifyDC; }
    bool ModifyUserParams() const { return FModifyUserParams; }
    bool SaveDoc() const { return FSaveDoc; }
    // The working copy of the print options.
    TCollPrintDoc &PrintOptions() const { return *FCollPrintOpt; }
    // True once Apply stored the settings.
    bool Applied() const { return FApplied; }

    // Whether settings were changed since the dialog loaded or applied them.
    bool Modified() const;

    // The commands. Apply: true once the settings are stored (a refusal
    // has shown its reason, the user's settings in memory are as they were
    // before, and the dialog stays with what was typed).
    bool Apply();
    void Reset();
    void SetDefault();

    // The printer the dialog reads at creation (tests replace it); none
    // restores the system's.
    static void SetPrinterSource(std::function<TPrinterPapers()> source);
    static void SetNormLinks(TParamsNormLinks links);
    // The folder picker (tests replace it): initial folder and caption ->
    // the chosen folder, empty when cancelled.
    static void SetFolderPicker(std::function<QString(const QString &folder, const QString &caption)> picker);

    // Print-page routines.
    QString CheckPrintOpt(QLineEdit *leaving);
    void ValidateMargins();
    void ValidatePageWH();
    void TuningPageParam(int source, int width, int height);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Building.
    void BuildFrame();
    void BuildNavigation();
    QWidget *BuildStartPage();
    // The access token of the e-document service.
    QWidget *BuildDocFlowPage();
    QWidget *BuildProjectPage();
    QWidget *BuildSignaturesPage();
    QWidget *BuildPageSetupPage();
    QWidget *BuildFontsPage();
    QWidget *BuildElementsPage();
    QWidget *BuildFoldersPage();
    QWidget *BuildPayrollPage();
    QWidget *BuildViewPage();
    void InitPrinter();
    void ShowPage(int page, const QString &caption);

    // Loading.
    void Reload();
    void LoadProjectPage();
    void LoadViewPage();
    void LoadPayrollPage();
    void LoadTypeDocs();
    void LoadFonts();
    void LoadPodpisi(int lang);
    void LoadPrintOpt();
    void LoadTaxes();
    void UpdateOptionStates();
    // What the user can change, as it stands now (fields and the marks of
    // changes already taken into the working copies).
    QStringList Fields() const;
    QStringList Marks() const;
    // Takes what the dialog shows as its unchanged state.
    void TakeUnchanged();

    // Storing.
    // The user's own settings that Apply takes from the fields.
    struct TUserFields {
        QString FolderShabloniDopZat, FolderArhiv, FolderRezerv, FolderExport, FileNameShablonDef, VchasnoToken;
        bool fl_ShowStartScreen, fl_EasyLogin, fl_LoadRssNews, OpenManagerProjAfterOpen;
        uint8_t TypeSmetaDefault;
        int32_t AutoSaveInterval;
    };
    TUserFields TakeUserFields() const;
    void PutUserFields(const TUserFields &fields);
    void ApplyPrintOptions();
    void StoreOption(int index, bool checked);
    TPrintDoc &Shown() const;
    void MarkPrintOpt();

    // Paper.
    void SetOrientation(int orientation);
    int Orientation() const;
    int SelectedPaperCode() const;
    // The paper code, the sides (tenths of a millimetre) and the orientation
    // into the shown kind; marks the options changed when they differ.
    void StorePaper(int code, int width, int height);
    void WidthOrHeightLeft();
    void OrientationClicked();
    void PaperChosen();
    bool PaperSides(int index, int &width, int &height) const;

    // Fonts.
    void SelectFont(QComboBox *list, QComboBox *sizes, int entry);

    // Folders.
    void BrowseFolder(QLineEdit *field, const QString &caption);

public:
    // Frame.
    QTreeWidget *nbNavigation = nullptr;
    QLabel *pnCaption = nullptr;
    QStackedWidget *pcPages = nullptr;
    QPushButton *btnReset = nullptr;
    QPushButton *btnDefault = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnExit = nullptr;

    // Page 2, project defaults.
    QLineEdit *edPodr = nullptr;
    QToolButton *btnPodrChoose = nullptr;
    QToolButton *btnPodrClear = nullptr;
    QLineEdit *edZak = nullptr;
    QToolButton *btnZakChoose = nullptr;
    QToolButton *btnZakClear = nullptr;
    QComboBox *cbStad = nullptr;
    QLineEdit *edPrilog = nullptr;
    QComboBox *cbLangPrn = nullptr;
    QComboBox *cbDigCount = nullptr;
    QComboBox *cbNalog = nullptr;
    QLineEdit *edIndexKoef = nullptr;
    QToolButton *btnIndexKoef = nullptr;
    QComboBox *cbTypeSmeta = nullptr;
    QCheckBox *chAutoSave = nullptr;
    QSpinBox *seAutoSaveInterval = nullptr;
    QLabel *lbAutoSaveMin = nullptr;
    QGroupBox *gbNotNDS = nullptr;
    QCheckBox *chNotNDS[7] = {};

    // Page 9, view.
    QCheckBox *chShowBandVidZatrat = nullptr;
    QCheckBox *fl_ShowBasisSum = nullptr;
    QCheckBox *fl_ShowDopzat = nullptr;
    QCheckBox *fl_IziskChapters = nullptr;

    // Page 8, payroll contributions.
    QWidget *pnFSS = nullptr;
    QPushButton *btnSetCurrentFSS = nullptr;

    // Page 1, start-up.
    QCheckBox *chOpenManagerProj = nullptr;
    QCheckBox *chLoadRssNews = nullptr;
    QCheckBox *chShowStartScreen = nullptr;
    QCheckBox *chEasyLogin = nullptr;
    QGroupBox *gbVchasno = nullptr;
    QLineEdit *edVchasnoToken = nullptr;
    QCheckBox *chShowToken = nullptr;

    // Page 7, folders.
    QLineEdit *edFolderShablon = nullptr;
    QLineEdit *edFolderArhiv = nullptr;
    QLineEdit *edFolderRezerv = nullptr;
    QLineEdit *edFolderExport = nullptr;
    QLineEdit *edShablonDef = nullptr;

    // Print pages.
    QComboBox *cbTypeDoc = nullptr;
    QLineEdit *edMarginLeft = nullptr;
    QLineEdit *edMarginTop = nullptr;
    QLineEdit *edMarginRight = nullptr;
    QLineEdit *edMarginBottom = nullptr;
    QComboBox *cbPaperSize = nullptr;
    QLineEdit *edPaperWidth = nullptr;
    QLineEdit *edPaperHeight = nullptr;
    QRadioButton *rbPortrait = nullptr;
    QRadioButton *rbLandscape = nullptr;
    QLabel *imgOrientation = nullptr;
    QCheckBox *chMirrorField = nullptr;
    QRadioButton *rbTitleNumProj = nullptr;
    QRadioButton *rbTitleNumZak = nullptr;
    QGroupBox *gbTitles = nullptr;
    QLineEdit *edTitleRu = nullptr;
    QLineEdit *edSubTitleRu = nullptr;
    QLineEdit *edTitleUa = nullptr;
    QLineEdit *edSubTitleUa = nullptr;
    QWidget *pnActTitles = nullptr;
    QLineEdit *edPodryadRu = nullptr;
    QLineEdit *edPodryadUa = nullptr;
    QLineEdit *edZakazRu = nullptr;
    QLineEdit *edZakazUa = nullptr;
    QComboBox *cbFontTitle = nullptr;
    QComboBox *cbFontText = nullptr;
    QComboBox *cbFontDigits = nullptr;
    QComboBox *cbSizeTitle = nullptr;
    QComboBox *cbSizeText = nullptr;
    QComboBox *cbSizeDigits = nullptr;
    QGroupBox *gbTextInfo = nullptr;
    QGroupBox *gbVidRabot = nullptr;
    QGroupBox *gbProjPart = nullptr;
    QGroupBox *gbAddSettings = nullptr;
    QGroupBox *gbProc = nullptr;
    QGroupBox *gbAct = nullptr;
    QTreeWidget *tlPodpis = nullptr;
    QPushButton *btnSignsUa = nullptr;
    QPushButton *btnSignsRu = nullptr;
    QToolButton *btnPickName = nullptr;

private:
    struct TOptionBox;
    std::vector<QCheckBox *> FOptionBoxes;

    bool fl_WindowLoading = false;
    TfmClassPayFSS *fmFSS = nullptr;
    std::unique_ptr<TCompany> FZak;
    std::unique_ptr<TCompany> FPodr;
    TUserParams *FUser = nullptr;
    IProjSettings *FIProj = nullptr;
    std::unique_ptr<TCollPrintDoc> FCollPrintOpt;
    std::unique_ptr<TCollKoefficent> FKoefVZ;
    std::unique_ptr<TCollPayPF> FFSS;
    int FTypeOpen = 0;
    QString FIndexKoefFolderCode;
    bool FModifyUserParams = false;
    bool FModifyDC = false;
    bool FModifyKoef = false;
    bool FModifyDopzat = false;
    bool FModifyProp = false;
    bool FModifyPrintOpt = false;
    bool FSaveDoc = false;
    bool FUpdating = false;
    QRect FPageField;
    bool FDoValidate = false;
    int FLang = 0;
    int FSignsLang = 0;
    int FShownKind = 0;
    bool FFontsLoaded = false;
    bool FApplied = false;
    bool FOrgChanged = false;
    int FPrevWidth = 0;
    int FPrevHeight = 0;
    std::vector<TPaperInfo> FPapers;
    QStringList FUnchangedFields;
    QStringList FUnchangedMarks;
};

// What a caller of the print modes reads back.
struct TParamsResult {
    int StateDoc = 0;
    bool ModifyPrintOpt = false;
    bool ModifyProp = false;
    bool ModifyDopzat = false;
    bool ModifyKoef = false;
    int PrnCurDocType = 0;
};

// The main window's "Настройки": the dialog in mode 0 on the user's
// settings; true when applied.
bool ShowUserSettings(QWidget *owner);
// The print settings of a project or an estimate (mode 1 or 2) for the
// kind of document; true when applied, with what changed in `result`. The
// caller ORs result.StateDoc into the document's state and marks its print
// options modified when result.ModifyPrintOpt is set.
bool ShowPrintSettings(QWidget *owner, int mode, IProjSettings *settings, int docType, TParamsResult &result,
                       std::function<void()> reportApply = {});
