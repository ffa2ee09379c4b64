#pragma once
// The export of the document shown in the own print preview to an Excel
// 97-2003 workbook laid out like its printed form. ConvE1 asks for the file
// name, checks that the file can be written, lets the branch of the
// document type build the workbook, saves it and shows a small dialog that
// can open the file with the program the desktop has for it.
//
// What every branch shares is here too: the export's context (the current
// estimate, project, document type, print language and print options), the
// page setup, the two cell-style operations SetStyle and the caption
// tables.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class TCollSmetaDocument;
class TDopZatrati;
class TPrintDoc;
class TSmetaDocument;
class TfmConvExcel;
class TvteXLSRange;
class TvteXLSWorkbook;
class TvteXLSWorksheet;

// One export: set by the entry and the branch, read by SetStyle and the
// branch's blocks.
struct TConvExcelContext {
    TfmConvExcel *Dialog = nullptr;
    // The estimate exported; none when the document is the project itself.
    TSmetaDocument *SmDoc = nullptr;
    TCollSmetaDocument *Proj = nullptr;
    // The document type as passed to the entry; indexes the print options.
    int SmetaDocType = 0;
    // 0 Russian, 1 Ukrainian.
    int ProjLang = 0;
    TPrintDoc *PrintOpt = nullptr;

    // Caption i of a table that holds n Russian captions and then the n
    // Ukrainian ones.
    QString Caption(const QString *table, int n, int i) const { return table[(ProjLang == 1 ? 1 : 0) * n + i]; }
    QString Lang(const QString &ru, const QString &ua) const { return ProjLang == 1 ? ua : ru; }
    // The status text and progress bar of the export dialog. Both let the
    // events through (a step now and then) and are stop points of the
    // export: it ends there (EJobStopped) once the program ends, and no
    // file is written.
    void Status(const QString &text) const;
    void ProgressRange(int maximum) const;
    void ProgressStep() const;
    // The steps taken, for the passes of events.
    mutable int Steps = 0;
};

// The export dialog, "Конвертер в приложение MS Excel": status text, progress
// bar, "Открыть в MS Excel" and "Выход".
class TfmConvExcel : public QDialog {
public:
    explicit TfmConvExcel(QWidget *owner);

    // "Открыть в MS Excel": a file of at most 4096 bytes is reported as a
    // failed export, a larger one is opened with the desktop's program for
    // it; the dialog closes in every case.
    void btnExecClick();
    void btnExitClick();

    // The file of the last export.
    QString RepName;

    QLabel *lb_caption = nullptr;
    QProgressBar *pbar = nullptr;
    QPushButton *btnExec = nullptr;
    QPushButton *btnExit = nullptr;
};

// The entry the preview's export button calls (through ConvE): document
// type, project, estimate, additional-cost item (unused). Returns 0.
int ConvE1(int docType, TCollSmetaDocument *proj, TSmetaDocument *doc, TDopZatrati *dz);

// The file name of the export: the user's choice from the save dialog
// ("Файл приложения MS Excel (*.xls)"), starting in the folder; false when
// cancelled. Tests replace it.
using TConvExcelFileDialog = std::function<bool(QWidget *owner, const QString &folder, QString &fileName)>;
extern TConvExcelFileDialog ConvExcelFileDialog;
// Shows the finished export's dialog; tests replace it.
extern std::function<void(TfmConvExcel &dialog)> ConvExcelShowDialog;

// The chosen name with the extension the content needs: ".xls" appended
// unless the name ends in ".xls" (any letter case); a name ending in ".xlsx"
// has ".xls" in place of that extension, since the content is Excel
// 97-2003.
QString ConvExcelFileName(const QString &chosen);
// An existing file that another program holds: a lock file
// ".~lock.NAME#" beside it, or it cannot be opened for appending. Never
// changes the file.
bool ConvExcelFileLocked(const QString &fileName);

// The first form: style code and border code of the current document's
// print options (fonts: 0 header, 1 text, 2 numbers). Word wrap on.
void SetStyle(const TConvExcelContext &ctx, TvteXLSRange *range, int style, int border);
// The second form: horizontal 1 left, 2 right, 3 centre; vertical 1 top,
// 2 bottom, 3 centre (other values leave them); font code mod 10: 1 Arial,
// 2 Times New Roman, above 10 bold; size in points; framed: all four edges
// thin. Word wrap on.
void SetStyle(TvteXLSRange *range, int horizontal, int vertical, int font, int size, bool framed);

// The page setup every branch applies: margins 0.5 left, 0.3 right, top and
// bottom (inches), the orientation, the program's name and version as the
// left page header.
void ConvExcelPageSetup(TvteXLSWorksheet &sheet, bool landscape);

// The captions of the cost tables of the expertise and construction-cost
// exports: four Russian, then four Ukrainian.
extern const QString HeaderTextSMR[8];
extern const QString HeaderTextSvod[14];
extern const QString HeaderTextSvod2[2];
// The caption rows of form 3-П: priced from wages (and the count of
// executors), priced from the averaged indicator; the executors over two
// columns; the two kinds of contract; the civil-law contract's daily fee.
extern const QString HeaderTextManual[14];
extern const QString HeaderTextManual4[14];
extern const QString HeaderTextManual2[2];
extern const QString HeaderTextManual3[4];
extern const QString HeaderTextManual5[2];
// The captions of the inspection estimate, which is exported in Ukrainian
// only.
extern const QString HeaderTextSmetaObserve[11];

// The branches: each fills a new workbook of one sheet for its document.
std::unique_ptr<TvteXLSWorkbook> SmetaSvodExcel(TConvExcelContext &ctx);
std::unique_ptr<TvteXLSWorkbook> Smeta2PExcel(TConvExcelContext &ctx);
std::unique_ptr<TvteXLSWorkbook> SmetaSMRExcel(TConvExcelContext &ctx);
std::unique_ptr<TvteXLSWorkbook> SmetaManualExcel(TConvExcelContext &ctx);
std::unique_ptr<TvteXLSWorkbook> SmetaObserveExcel(TConvExcelContext &ctx);
std::unique_ptr<TvteXLSWorkbook> SmetaASUTPExcel(TConvExcelContext &ctx);
// The expertise calculation: the entry makes the workbook for it.
std::unique_ptr<TvteXLSWorkbook> SmetaExpertizaWorkbook(TConvExcelContext &ctx);
