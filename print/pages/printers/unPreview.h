#pragma once
// The program's own print preview, "Предварительный просмотр": asks the
// printer for its page, lets the printer routine of the document type record
// the whole document into the page store in printer pixels, and shows one
// page at a time on a drawn sheet at the chosen zoom. From it the user
// prints the recorded pages, sets the printer up, changes the document's
// print settings (both lay the pages out again) and exports the document.

#include "uPrDevice.h"
#include "uPrPage.h"
#include "uPrintSink.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolBar;
class QToolButton;
class IProjSettings;
class TCollSmetaDocument;
class TDopZatrati;
class THexDump;
class TPrintDoc;
class TSmetaDocument;
class TUpDown;

// The printable page of a printer in 0.1 mm: the printable width and
// height, the four unprintable margins and the physical offsets. A printer
// that reports no bottom margin gets 21 mm, one without a right margin 10 mm
// (taken off the printable area), and the area always loses 5 mm more in
// width and in height.
struct TPreviewGeometry {
    int32_t Wd = 0;
    int32_t Ht = 0;
    int32_t mLeft = 0;
    int32_t mTop = 0;
    int32_t mRight = 0;
    int32_t mBottom = 0;
    int32_t minLeft = 0;
    int32_t minTop = 0;
};
TPreviewGeometry PrinterGeometry(const TDeviceCaps &caps);

// The zoom typed into the zoom box: every "," becomes ".", only "." and
// digits are kept; a valid number above 10, rounded to the nearest integer
// (halves to even), else 0.
int ParseZoom(const QString &text);

// The printer the preview lays pages out for and prints to. The preview
// measures on Device() and prints through a sink the printer opens.
class IPreviewPrinter {
public:
    virtual ~IPreviewPrinter() = default;
    virtual TDeviceCaps Caps() = 0;
    virtual QPaintDevice *Device() = 0;
    // 0 portrait, 1 landscape.
    virtual int Orientation() const = 0;
    virtual void SetOrientation(int orientation) = 0;
    // The printer-setup dialog; true when the user confirmed it.
    virtual bool Setup(QWidget *owner) = 0;
    // Print jobs on the printer (one copy each), pages drawn with the fonts.
    virtual std::unique_ptr<IPrintSink> Sink(const TFontec &fonts) = 0;
    // Before a print job: a printer that writes a file (the machine has no
    // printer, or the user chose a file) offers `defaultFile` in its dialog
    // unless a file was chosen already; false when the user cancelled.
    virtual bool PrepareJob(QWidget *, const QString &) { return true; }
};
// The system's default printer (a PDF printer of 600 dpi when the machine
// has none); its setup dialog may print to a file, which gives a PDF.
// A job that cannot begin says why (the printer, or the file that cannot
// be written).
std::unique_ptr<IPreviewPrinter> SystemPreviewPrinter();

// A printer routine: records the document into the layout's page store
// against the device (first and last page number, the printable width and
// height, the top and left offsets; printer pixels).
using TPrinterRoutine =
    std::function<void(TPrLayout &lay, IPrintDC &dc, TCollSmetaDocument &proj, TSmetaDocument *doc, int32_t first,
                       int32_t last, int32_t width, int32_t height, int32_t fromTop, int32_t fromLeft)>;
// The routine of a document type (0 summary, 1 form 2-П, ...); the printers
// of this library (form 2-П, inspection 6, automation 7) are registered from
// the start. An empty routine removes the type's.
void RegisterPreviewPrinter(int docType, TPrinterRoutine routine);
const TPrinterRoutine *PreviewPrinterOf(int docType);

// The export of a document to a workbook (document type, project,
// estimate, additional-cost item); the export button stays disabled while
// none is registered.
using TExportHook = std::function<void(int docType, TCollSmetaDocument *proj, TSmetaDocument *doc, TDopZatrati *dz)>;
extern TExportHook ConvE;

// The print-settings dialog on the settings of the project or the estimate
// for a document type; true when applied, with the state to OR into the
// document and whether its print options changed. Bound by the program's
// start-up; the button stays disabled while it is empty.
using TPreviewSettingsHook =
    std::function<bool(QWidget *owner, IProjSettings *settings, int docType, int &stateDoc, bool &modifyPrintOpt)>;
extern TPreviewSettingsHook PreviewPrintSettings;

// The choice of the font boxes of the tool bar (the pages' fonts come from
// the print options only).
extern QString FontNamePitch;
extern int FontSizePitch;

class TfmPreview : public QDialog {
public:
    // The printer defaults to the system's.
    TfmPreview(QWidget *owner, int tipDocumenta, TCollSmetaDocument *proj, TSmetaDocument *doc,
               TDopZatrati *dopzat, std::unique_ptr<IPreviewPrinter> printer = {});
    ~TfmPreview() override;

    TCollSmetaDocument *CurProj() const { return ptrProj; }
    TSmetaDocument *CurDoc() const { return ptrDoc; }
    TDopZatrati *CurDopZat() const { return ptrDopzat; }
    int TipDocumenta() const { return FTipDocumenta; }
    TPrintDoc *PrintOpt() const { return FPrintOpt; }
    IPreviewPrinter &Printer() { return *FPrinter; }
    const TMyMetaPage &MyPages() const { return FLay.MyPages; }
    // The page shown, from 1.
    int CurrentPage() const;
    // The font table of the print options for a device of dpi dots per inch.
    TFontec Fonts(double dpi) const;

    // FirstShow when a project is set.
    void UpdateShow();
    // The layout pass: measure the printer, record every page, show page 1
    // at the zoom of the zoom box. A failing printer routine raises its
    // error; the zoom is applied and the cursor restored either way.
    void FirstShow();
    // FirstShow from the event loop.
    void PostFirstShow();
    // Takes the document's margins, mirror flag and orientation over.
    void SetTipDoc(int tipDocumenta);

    // The zoom box: an item by index, the typed text (Enter or leaving it).
    void cbMashClick(int index);
    void cbMashExit();
    // Applies a zoom in per cent.
    void ApplyZoom(int percent);
    double Zoom() const { return KZoomView; }
    // The page-number box: Enter or leaving it.
    void PGNExit();

    // The tool bar.
    void Print();
    // Where a PDF of the shown document goes unless the user says
    // otherwise: "<project>-<form>.pdf" in the user's documents folder.
    QString DefaultPdfFile() const;
    void PrinterSetup();
    void PrintDocOpt();
    void Export();

    // Geometry in screen pixels at the current zoom and at 100 %.
    TPreviewGeometry Current;
    TPreviewGeometry Normal;
    double MashSx = 1;
    double MashSy = 1;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildWindow();
    // The screen painter of the page view.
    void Reshow(QPainter &dc);
    void DrawPaper(QPainter &dc, QPoint offset) const;
    // The zoom box read after a layout pass.
    void cbInFirstShow();
    void FocusView();
    // Runs a tool-bar action; an error is shown, not thrown into the loop.
    void Guarded(const std::function<void()> &action);

    TCollSmetaDocument *ptrProj;
    TSmetaDocument *ptrDoc;
    TDopZatrati *ptrDopzat;
    TPrintDoc *FPrintOpt = nullptr;
    int FTipDocumenta = 0;
    bool Closet = false;
    double KZoomView = 1.0;
    std::unique_ptr<IPreviewPrinter> FPrinter;
    TPrLayout FLay;

    QToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton4 = nullptr;
    QToolButton *btnPrinterSetup = nullptr;
    QToolButton *btnPrintDocOpt = nullptr;
    QToolButton *spExport = nullptr;
    QToolButton *ToolButton3 = nullptr;
    QLineEdit *PGN = nullptr;
    TUpDown *UpDown = nullptr;
    QLabel *STpg = nullptr;
    QComboBox *cbMash = nullptr;
    QComboBox *FontSize = nullptr;
    QComboBox *FontCombo = nullptr;
    QStackedWidget *Notebook1 = nullptr;
    THexDump *Scb = nullptr;
    QLabel *lblNoPrinter = nullptr;
};

// Prints the recorded pages of the preview as the print dialog asks: one
// job per copy, odd or even pages, all, the page shown or a page list, each
// page replayed at scale 1; then the zoom is applied again. Cancelling
// prints nothing.
void PrintP1(TfmPreview &sender);
