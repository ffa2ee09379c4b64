#pragma once
// The root of every report model: what stands between one printed document
// (a project or one of its estimates) and the report that shows it. It
// answers the page format, margins and fonts from the document's print
// options (else from the template being loaded, else fixed defaults),
// clamps the margins to what the printer can print, composes the document
// title and the export file name, and opens the print-settings dialog.
//
// Templates read a model by name: each model class publishes a table of
// names with typed getters on top of its base's (UReportPublished.h).
//
// Sizes and margins are integers in tenths of a millimetre (A4 is
// 2100 x 2970); the report engine's pages are in millimetres.

#include "UReportPublished.h"

#include <QString>

#include <functional>
#include <optional>

class IProjSettings;
class TCollSmetaDocument;
class TPrintDoc;
class TReport;
class TSmetaDocument;
struct TReportPage;

// The program version printed on documents.
inline const QString ReportProgramVersionText = QStringLiteral("5.8.5");

// The reports a model is bound to: Report holds the model's datasets;
// PrepareReport is the report whose template is being loaded and prepared
// (none between runs). The report window owns both.
struct TReportHost {
    TReport *Report = nullptr;
    TReport *PrepareReport = nullptr;
};

// What a printer reports of its page, in device pixels.
struct TPrinterPageCaps {
    int LogPixelsX = 0;
    int LogPixelsY = 0;
    int PhysicalOffsetX = 0;
    int PhysicalOffsetY = 0;
    int PhysicalWidth = 0;
    int PhysicalHeight = 0;
    int HorzRes = 0;
    int VertRes = 0;
};

// Four margins in tenths of a millimetre.
struct TPageField {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TPageField &) const = default;
};

// The printer's unprintable margins: each side in pixels converted as
// round(pixels / dpi * 2540), then divided by 10.
TPageField PrinterPageFieldMM(const TPrinterPageCaps &caps);

// What the print-settings dialog is asked and what it answers.
struct TPrintSettingsRequest {
    IProjSettings *Settings = nullptr;
    // 2: the print settings of the current project; 1: of the user's
    // defaults (the folder summary).
    int Mode = 2;
    int DocType = 0;
    int Lang = 0;
    // The dialog's Apply button.
    std::function<void()> ReportApply;
};
struct TPrintSettingsAnswer {
    // 2 when properties, print options or the save request changed, else 0.
    int StateDoc = 0;
    bool ModifyPrintOpt = false;
};

// What the report models ask of the program; start-up binds them.
struct TReportSeams {
    // Shows the print-settings dialog modally; true when applied.
    std::function<bool(const TPrintSettingsRequest &request, TPrintSettingsAnswer &answer)> ShowPrintSettings;
    // The current printer's page; none when there is no printer.
    std::function<std::optional<TPrinterPageCaps>()> PrinterPageCaps;
};
TReportSeams &ReportSeams();

class TReportParam {
public:
    TReportParam();
    virtual ~TReportParam();
    TReportParam(const TReportParam &) = delete;
    TReportParam &operator=(const TReportParam &) = delete;

    // --- Published names (templates read these).
    virtual const TPublishedTable &Published() const;
    // The text of a published string property; "" for a property of another
    // type and for a name that is none (case ignored).
    QString PublishedText(const QString &name);
    // The value of any published property; invalid for an unknown name.
    QVariant PublishedValue(const QString &name);
    bool HasPublished(const QString &name) const;
    // Writes a read-write published property; false when there is none.
    bool SetPublished(const QString &name, const QVariant &value);

    // --- Virtual operations.
    virtual QString GetSheetNomerXLSX();
    virtual int GetRepFileNumber();
    virtual bool GetIsPrintVidRabotSmeta();
    // The settings the print-settings dialog works on (the estimate's, else
    // the project's); none without either. With an estimate, its print
    // language first becomes the project's.
    virtual IProjSettings *GetParamsDialog();
    // The print-settings dialog's mode over those settings: 2 a document's,
    // 1 the user's defaults.
    virtual int GetParamsDialogMode() { return 2; }
    virtual QString GetProgName();
    virtual QString GetRightText();
    virtual QString GetSmetaNomer();
    virtual QString GetSmetaName();
    virtual void SetReportForm(TReportHost *host);
    virtual void ParamsDialogBefore() {}
    virtual void ParamsDialogAfter() {}
    // Merges the last dialog's marks into the document; true when the
    // report must be rebuilt.
    virtual bool NeedModifyPrintOpt();
    virtual void BeforePrint(TReport &report) = 0;
    virtual void AfterPrint(TReport &report) = 0;
    // The value of a name that is no published property: "" in the base.
    virtual QVariant GetValue(const QString &name);
    virtual QString GetFormaLong();
    virtual QString GetFormaShort();

    // --- Print options and page.
    TPrintDoc *PrintOpt() const { return FPrintOpt; }
    void SetPrintOpt(TPrintDoc *printOpt);
    void ValidateMarginsPrintOpt();
    int GetPaperSize();
    int GetOrientation();
    int GetPaperWidth();
    int GetPaperHeight();
    int GetMarginLeft();
    int GetMarginTop();
    int GetMarginRight();
    int GetMarginBottom();
    bool GetMirrorField();
    void SetOrientation(int value);
    void SetPaperWidth(int value);
    void SetPaperHeight(int value);
    void SetMarginLeft(int value);
    void SetMarginTop(int value);
    void SetMarginRight(int value);
    void SetMarginBottom(int value);

    // --- Fonts.
    QString GetHeaderFontName();
    int GetHeaderFontSize();
    QString GetTextFontName();
    int GetTextFontSize();
    QString GetDigitsFontName();
    int GetDigitsFontSize();
    QString GetExplainerFontName();
    int GetExplainerFontSize();
    bool GetTextIsBoldNameDoc();
    bool GetTextIsBoldPodryad();
    bool GetTextIsBoldZakaz();
    bool GetDigitsIsBoldItog();

    // --- Titles, names, version, language.
    // The first page of the template being loaded and prepared; none
    // without a host or outside a preparation. Looked up at every call: a
    // template loaded anew frees its pages.
    TReportPage *GetReportFirstPage();
    QString GetDocTitle(bool packet = false);
    // Without folder and extension.
    QString GetFileExpName(bool packet = false);
    QString GetVarVersion();
    bool GetPrintSmetZero() const { return FPrintSmetZeroInt > 0; }
    int GetLang() const { return FLang; }
    QString GetLangStr() const { return QString::number(FLang); }
    bool GetOpenExportFile();
    void SetOpenExportFile(bool value);
    QString CurUser_FolderExport();

    // --- The print-settings dialog.
    // Shows the dialog on GetParamsDialog's settings between the two hooks;
    // false when there is nothing to show it on or it was not applied.
    bool ParamsDialogShowModal();
    // The window's answer to the dialog's Apply button.
    std::function<void()> OnReportApply;

    // --- Fields and simple properties.
    int TypePrint() const { return FTypePrint; }
    TSmetaDocument *SmDoc() const { return FSmDoc; }
    TCollSmetaDocument *Proj() const { return FProj; }
    TReportHost *ReportForm() const { return FReportForm; }
    int SubTypePrint() const { return FSubTypePrint; }
    void SetSubTypePrint(int value) { FSubTypePrint = value; }
    int PrintSmetZeroInt() const { return FPrintSmetZeroInt; }
    void SetPrintSmetZeroInt(int value) { FPrintSmetZeroInt = value; }
    QString SubType() const { return FSubType; }
    void SetSubType(const QString &value) { FSubType = value; }
    void SetDocTitle(const QString &value) { FDocTitle = value; }
    QString GetRightTextProp() { return GetRightText(); }

    bool SmetNameToSheetXlsx = false;

protected:
    static const TPublishedTable &ReportParamTable();

    int FSubTypePrint = -1;
    int FPrintSmetZeroInt = 0;
    TPrintDoc *FPrintOpt = nullptr;
    TSmetaDocument *FSmDoc = nullptr;
    TCollSmetaDocument *FProj = nullptr;
    int FTypePrint = 0;
    TReportHost *FReportForm = nullptr;
    QString FProgName;
    QString FSubType;
    QString FDocTitle;
    int FLang = 0;
    // The last answer of the print-settings dialog.
    TPrintSettingsAnswer FParamsAnswer;
};
