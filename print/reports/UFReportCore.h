#pragma once
// What the report window does without widgets: it finds and deciphers a
// form's template, builds the pages from the report model (the model's
// names and page numbers as values, its fonts by the memos' roles, the
// aligned columns of "_" bands, the bottom frame function), joins the
// reports of a batch into one with a part per document and numbers their
// pages, and writes the workbook of the parts. The window (widgets/) shows
// it; tests drive it directly.

#include "RepPrepared.h"
#include "URepPartParamList.h"
#include "UReportParam.h"

#include <QString>

#include <functional>
#include <memory>

struct TPrintBand;
enum class TWorkbookFormat;

// The shipped value of the key of enciphered templates; the setting holds
// the one in force.
inline const QString ReportKeyDefault = QStringLiteral("Qm7$kRv!Tz2#hWp9Xe");
// The key in force (a setting, never logged or shown).
extern QString ReportKey;
// The machine setting "ReportKey" under the program's key, else the
// shipped value. Start-up puts it in ReportKey.
QString ReportKeySetting();

// Enciphers a template's bytes with the key in force (padded to whole
// blocks).
void ShifrReport(QByteArray &bytes);
// A template as stored: a file that begins with "<" is plain text; any
// other is deciphered and loses the zero bytes of its padding.
// TReportError naming the file for bytes that are no whole blocks.
void UnshifrReport(QByteArray &bytes, const QString &fileName);

// The folder whose "report" holds the templates: the one set here (tests
// and scenarios point it at fixtures), else the program's folder.
QString &ReportProgramFolderOverride();
QString ReportProgramFolder();

// The template of a document number: report/NN[_SS][_DBN].rep in the
// folder (with a trailing separator or not); sub-type -1 for none, variant
// 1 for the ДБН template.
QString ReportTemplateFileName(const QString &programFolder, int docNumber, int subType, int variant);

// Column alignment of a band whose name begins with "_": the columns of
// stretchable memos (names beginning with "_") grow or shrink so that the
// row fills the band's width (or the width of a "MaxWidth" line).
void AlignBandColumns(TPrintBand &band);
// The template function DoBandDelimiter: the visible memos lowest in the
// band get a bottom frame line (except a memo named "1").
void DoBandDelimiter(TPrintBand &band);

// --- Exports.
// The format codes stored as the default export.
inline const char *const ExportFormatCodes[] = {"PDF", "RTF", "ODS", "ODT", "HTML", "docx", "xlsx"};
// The export actions in list order, with their format codes above.
enum TReportExportKind : int { reExportPDF, reExportRTF, reExportODS, reExportODT, reExportHTML5, reExportDOCX, reExportXLSX };
QString ReportExportActionName(TReportExportKind kind);
// The export a stored default selects: each action whose name holds the
// upper-cased value (empty counts as "PDF"), the last one matching; the
// Excel 2007 export when none does.
TReportExportKind DefaultReportExportKind(const QString &stored);
// The window's export name: the model's export name with "/", "\", "|",
// "*", "?", ":", "<", ">" and '"' as "_", cut to 250 characters less the
// folder's length (empty when that leaves none).
QString ReportExportName(const QString &modelName, const QString &folder);
// The file an e-mail export writes: the export name followed by
// "_E-mail." and the format code, in the folder.
QString ReportMailFileName(const QString &folder, const QString &exportName, const QString &formatCode);

// A worksheet's name: character 2 as a blank; characters 4 and 31, ":",
// "*", "?", "/", "\", "[", "]" and a leading or trailing "'" removed; at
// most 31 characters; "(N)" before it when there are several sheets.
QString ReportSheetName(const QString &listName, int sheetNumber, bool numbered);
// A text of a page header with "&" doubled, so that it prints as it stands.
QString ReportHeaderText(const QString &text);

// The program's additions to a workbook export, page by page: objects of
// page and column headers and footers are hidden from the export, and a
// thin separator band after a table row becomes the bottom border of the
// row's cells and the top border of the next row's cells.
void BeforeExportPageExel(TPreparedPage &page);
// The hidden objects shown again.
void AfterExportPageExel(TPreparedPage &page);

// Writes the pages as a workbook: one sheet per part of the list (all
// pages as one sheet when it is empty or none), each with the left header,
// the page number and the part's right header in its page header, its
// column-number row as print titles, empty rows above the content marker
// made thin. False with the reason when it cannot be written.
bool ExportReportWorkbook(TPreparedPages &pages, TRepPartParamList *parts, const QString &leftHeader,
                          const QString &fileName, TWorkbookFormat format, QString &error);

class TFReportCore {
public:
    TFReportCore();
    ~TFReportCore();
    TFReportCore(const TFReportCore &) = delete;
    TFReportCore &operator=(const TFReportCore &) = delete;

    TReport &Report1() { return *FReport1; }
    TReport &Report2() { return *FReport2; }

    // The model (owned); a model held before leaves first.
    void SetClassPrintFR(std::unique_ptr<TReportParam> model);
    TReportParam *ClassPrintFR() const { return FClassPrintFR.get(); }

    // The folder where "report" is found (ReportProgramFolder unless set).
    QString ProgramFolder;

    // Loads the template of the document number (variant 1: ДБН) into the
    // report with the model's sub-type, applies the model's page and
    // styles and, unless the designer is wanted, builds the pages. False
    // with the reason when the template is missing or cannot be read,
    // deciphered, loaded or built.
    bool LoadReport(TReport &report, int docNumber, int variant, bool designer, bool clear, QString &error);
    // The file LoadReport reads for the model.
    QString TemplateFileFor(int docNumber, int variant) const;
    bool DesignerShow() const { return FDesignerShow; }
    TReport *PrepareReport() const { return FHost.PrepareReport; }

    // Builds the report's loaded template anew with the model's page and
    // styles (after the print settings changed); false with the reason.
    bool RebuildReport(TReport &report, QString &error);
    // Applies the model's page to every page of the report's template.
    void ApplyPageSettings(TReport &report);
    // Gives the report's named styles the model's fonts.
    void ApplyStyles(TReport &report);

    // The value of a name a template cannot resolve itself.
    QVariant GetValue(TReport &report, const QString &name);

    // --- Batch.
    // Empties a report: template, variables and prepared pages.
    static void ClearReport(TReport &report);
    // Appends the prepared pages of the report to Report1's: registers a
    // part for them (addPart, with a model), puts them before the others
    // (asContents) and advances the start number (advancePageNumbers).
    void AddPagesFrom(TReport &report, bool advancePageNumbers, bool asContents, bool addPart);
    // Numbers the parts and the pages ("- N -" in the page-header memo
    // "mPageN") anew.
    void ReNumberPageN();

    // The memo's font by its tag's role (with print options).
    void ApplyFontRole(TReportObject &memo);
    // The line spacing of a memo in its font; none keeps the template's.
    std::function<double(const TReportFont &font)> LineSpacingRule;

    bool FPacketPrint = false;
    int FStartPageNumb = 1;
    bool FPrintPageNumb = true;
    bool FPrintFromNewSheet = false;
    TRepPartParamList RepPartParamList;

private:
    void BindReport(TReport &report);
    // Moves the model's datasets into the report.
    void BindModelTo(TReport &report);

    std::unique_ptr<TReport> FReport1;
    std::unique_ptr<TReport> FReport2;
    std::unique_ptr<TReportParam> FClassPrintFR;
    TReportHost FHost;
    bool FDesignerShow = false;
    bool FInitFRVariable = false;
    // Page numbers go on across the parts of a batch (the last
    // AddPagesFrom's choice).
    bool FAdvancePageNumbers = true;
};
