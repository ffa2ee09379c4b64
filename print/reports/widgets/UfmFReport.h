#pragma once
// The report window: every report model becomes a printed document here.
// It loads the form's template through its core, shows the built pages in
// the embedded preview (thumbnails or outline, zoom, page box), prints
// them, exports them (PDF, HTML, Excel 2007, Word 2007, OpenDocument
// spreadsheet and text, RTF when it is the default), sends an export by
// e-mail, and opens the print settings of the document, which rebuild the
// report. Under the switch "UNASDESIGNER" the template may be opened with
// the desktop's handler instead.

#include "UFReportCore.h"
#include "UReportRequest.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class TDopZatrati;
class QBuffer;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPdfWriter;
class QToolButton;
class TReportPreview;
class TReportPrinter;

class TfmFReport : public QDialog {
public:
    explicit TfmFReport(QWidget *owner = nullptr);
    ~TfmFReport() override;

    TFReportCore &Core() { return FCore; }
    TReport &Report1() { return FCore.Report1(); }

    // The model (owned); the exports' producer texts and the
    // open-after-export box follow it.
    void SetClassPrintFR(std::unique_ptr<TReportParam> model);
    TReportParam *ClassPrintFR() const { return FCore.ClassPrintFR(); }

    // The model's template (asking about the designer under
    // "UNASDESIGNER"); false without a model.
    bool LoadReport();
    bool LoadReport(int docNumber, bool designer, bool clear);
    bool LoadReport(int docNumber, int variant, bool designer, bool clear);
    // Loads and builds; "Ошибка загрузки отчета" and false when it fails.
    bool LoadReport(TReport &report, int docNumber, int variant, bool designer, bool clear);

    // Shows the window modally (or, when the designer was wanted, opens
    // the template with the desktop's handler); true when closed with OK,
    // which its buttons never do.
    bool ShowReport(bool packet = false, QWidget *packetDialog = nullptr);
    // The print settings' Apply: the report built anew when the model says
    // its print options changed.
    void ApplyParam();
    void SetPrintDocOptEnable(bool enabled);

    // "Отправить на подпись в \"Вчасно\"": the report exported to a PDF of its
    // own, which the e-document slot sends for signing.
    void SendForSigning();
    // Exports the pages to a PDF named after the report in the folder; the
    // file, or empty after the error was shown.
    QString ExportPdfTo(const QString &folder);

    // Runs an export as the toolbar does (mail: an e-mail export).
    void Export(TReportExportKind kind, bool mail = false);
    bool ResultExport() const { return FResultExport; }
    QString DoExportFileName() const { return FDoExportFileName; }
    // The export the toolbar's button runs.
    TReportExportKind ShownExport() const { return FShownExport; }

    TReportPreview *Preview() const { return frxPreview1; }
    TReportPrinter &Printer() { return *FPrinter; }

    // What the window asks of the desktop; tests answer instead.
    // The save dialog: the chosen file, empty when cancelled.
    std::function<QString(QWidget *owner, const QString &title, const QString &proposed, const QString &filter)>
        AskSaveFileName;
    // Opens a file or folder with the desktop's handler.
    std::function<bool(const QString &path)> OpenPath;
    // Whether a mail program is there, and the message with its attachment.
    std::function<bool()> MailAvailable;
    std::function<bool(const QString &file, const QString &subject, const QString &body)> SendMail;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildToolbar();
    void FirstShow();
    void PageChanged(int page, int count);
    // Message 1025: the zoom written into the zoom list, queued.
    void PostZoomText();
    void ApplyZoomText(const QString &text);
    void Print();
    void StoreDefaultExport(const QString &code);
    void ShowExportOnButton(TReportExportKind kind);

    TFReportCore FCore;
    std::unique_ptr<QBuffer> FMeasureBuffer;
    std::unique_ptr<QPdfWriter> FMeasureDevice;
    std::unique_ptr<TReportPrinter> FPrinter;
    QWidget *fmprvpacket = nullptr;
    bool FFirstShow = true;
    bool FExportMail = false;
    bool FExporting = false;
    bool FResultExport = false;
    QString FDoExportFileName;
    TReportExportKind FShownExport = reExportXLSX;

    TReportPreview *frxPreview1 = nullptr;
    QComboBox *cbTree = nullptr;
    QComboBox *cbMash = nullptr;
    QLineEdit *edPage = nullptr;
    QLabel *lbPageCnt = nullptr;
    QLabel *sbText = nullptr;
    QToolButton *tbExport = nullptr;
    QToolButton *tbExportMail = nullptr;
    QToolButton *tbSendVchasno = nullptr;
    QToolButton *tbPrintDocOpt = nullptr;
    QToolButton *tbExit = nullptr;
    QCheckBox *chExportOpenFile = nullptr;
    QAction *FExportActions[7] = {};
};

// What the report window's send for signing does with its PDF: bound by the
// program's start-up (the button is hidden while unbound). It checks the
// user's access first and calls exportPdf only then (an empty name: the
// export failed and was reported).
using TReportSendForSigning = std::function<void(QWidget *owner, const std::function<QString()> &exportPdf)>;
TReportSendForSigning &ReportSendForSigning();

// Creates the report window over the owner; the caller frees it.
TfmFReport *CreateClassfmFReport(QWidget *owner);

// The print path of a request: its model from the model table, its
// template (the ДБН variant for a ДБН request), the window shown modally
// and freed. Nothing without a model for the request.
void ShowReportRequest(QWidget *owner, const TReportRequest &request);
// The report of one additional-cost calculation line (document type 5),
// shown and freed.
void PrintDopzatratiReport(QWidget *owner, TCollSmetaDocument *project, TSmetaDocument *smeta, TDopZatrati *line);
// Whether the program has the template the request would print.
bool ReportRequestHasTemplate(const TReportRequest &request);
