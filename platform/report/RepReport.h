#pragma once
// The band report engine: a template of ours, rows of named user datasets
// and values through callbacks, laid out band by band into prepared pages.
//
// Template. A UTF-8 XML file (report/NN[_SS][_DBN].rep beside the program):
//
//   <report>
//     <style name="Style20" font="Arial" size="10" bold="false"/>
//     <include file="fragments/signatures.xml"/>
//     <page name="Page1" paper="9" width="210" height="297" orientation="portrait"
//           left="20" top="10" right="10" bottom="10" mirror="false">
//       <pageHeader name="PageHeader1" height="6" firstPage="false">
//         <memo name="mPageN" left="0" top="0" width="180" height="5" align="center">- [PageN] -</memo>
//       </pageHeader>
//       <reportTitle height="20"> ... </reportTitle>
//       <columnHeader height="8"> ... <child name="_ColumnHeader_Child1" height="4"/> </columnHeader>
//       <masterData name="mdRasch" dataset="udRasch" height="5" keepTogether="true">
//         <dataHeader height="6" reprint="true"> ... </dataHeader>
//         <groupHeader condition="udRasch.RaschNBold" height="5"> ... <groupFooter height="5"/> </groupHeader>
//         <memo left="0" top="0" width="120" height="5" stretch="max" frame="all">[udRasch."RaschName"]</memo>
//         <detailData dataset="udPodpisi" height="5"> <subdetailData .../> </detailData>
//         <dataFooter height="5"> ... </dataFooter>
//       </masterData>
//       <reportSummary height="10"> ... </reportSummary>
//       <columnFooter height="5"/> <pageFooter height="5"/>
//     </page>
//   </report>
//
// - <include file="..."> takes the elements of a fragment (root <fragment>)
//   in its place, anywhere an element may stand; the file is found beside
//   the including one and must stay inside the template's folder.
// - A page: paper code, size and margins in mm, orientation
//   ("portrait"/"landscape"; width and height are the sheet as printed),
//   mirrored margins. Pages of a template print one after another, each
//   from a new sheet.
// - Bands: every band has a name (optional), a height, `visible` (an
//   expression), `startNewPage`, and `onBeforePrint` (functions registered
//   with RegisterFunction, separated by ";", called with the band). Any band
//   may hold one <child>, which may hold its own. masterData stands in a
//   page, detailData in masterData, subdetailData in detailData; a data band
//   holds its dataHeader and dataFooter, groupHeaders (each with its
//   groupFooter inside; outer groups first), its memos and lines, its child
//   and its detail bands. Data bands: `dataset` (none: printed once) and
//   `keepTogether` (the row with its children and details on one page when
//   they fit one); headers: `reprint` (again at the top of each new page
//   while their rows go on); page header and footer: `firstPage`.
//   A data header and a group header always move to the next page together
//   with the first row under them.
// - <memo>: name, left, top, width, height, tag, style, font, size, bold,
//   italic, underline, frame ("all", "none" or any of "left top right
//   bottom"), frameWidth (pt), align (left, center, right, justify), valign
//   (top, center, bottom), wrap, stretch (none, actual, max), lineSpacing,
//   gapX, gapY (mm), visible, visibility (any of "preview print export");
//   the text is the element's content. <line>: name, left, top, width,
//   height, lineWidth (pt), visible, visibility.
// - Booleans are "true"/"false" or "1"/"0"; lengths are mm; a misspelt
//   element or attribute, a bad number or expression fails the load.
//
// Expressions (memo texts in [...], `visible`, `condition`): names, dataset
// fields `ds."field"` or `ds.field`, texts in single quotes ('' for a
// quote), numbers, true, false, =, <>, and, or, not, parentheses. Names and
// keywords ignore case. A name is the built-in Page (the page number from
// 1), else a report variable, else whatever OnGetValue answers. A field is
// read from its dataset's value callback at the dataset's current row; a
// field the dataset does not list, a row outside its count, or an unknown
// dataset gives "". A condition holds when its value is true, a number
// other than 0 or a text that is not empty.
//
// A run (PrepareReport) prints each page of the template: page header,
// report title (first sheet), column header, then the master bands with
// their details, the summary; column footer and page footer close each
// sheet. For every band printed: the band's visibility expression, then
// OnBeforePrintBand, then its template functions, then for each object its
// visibility and OnBeforePrintObject; a band left invisible prints nothing
// (nor its children). Memo texts are then evaluated and broken into lines,
// stretching memos and band; a band that does not fit the rest of the
// sheet moves whole to the next one, a band taller than a sheet is split at
// line boundaries. After a band is placed OnAfterPrintBand runs; NewPage
// called there starts a new sheet.

#include "RepMeasure.h"
#include "RepPrepared.h"
#include "RepTypes.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// A template that cannot be loaded (its message names file and line) or a
// run that cannot go on (a band on a dataset that is not there, an unknown
// function).
class TReportError : public std::runtime_error {
public:
    explicit TReportError(const QString &message);
    QString Message() const { return QString::fromStdString(what()); }
};

class TReport;

// A dataset whose rows a data band prints. The engine moves RecNo from 0
// while RecNo < RangeEndCount (read anew before every row, so a count may be
// reset at any time; a detail reads it when it starts under each master row)
// and asks OnGetValue for the fields a template reads at the current row.
// A dataset is registered with one report at a time; whichever of the two
// ends first, the other does not touch it: a dataset leaves its report when
// destroyed, and a report lets go of its datasets when it is.
struct TUserDataSet {
    TUserDataSet() = default;
    // A copy is not registered with the original's report.
    TUserDataSet(const TUserDataSet &other);
    TUserDataSet &operator=(const TUserDataSet &other);
    ~TUserDataSet();
    // The report it is registered with; none when it is not.
    TReport *Report() const { return FReport; }

    using TGetValue = std::function<QVariant(TUserDataSet &dataSet, const QString &field)>;
    // Templates name a dataset by UserName (by Name when that is empty).
    QString Name;
    QString UserName;
    // The fields templates may read; others answer "". The callback
    // receives the field as the template writes it.
    QStringList Fields;
    int RangeEndCount = 0;
    int RecNo = 0;
    TGetValue OnGetValue;

private:
    friend class TReport;
    TReport *FReport = nullptr;
};

// A named style: memos that name it take its font when printed.
struct TReportStyle {
    QString Name;
    TReportFont Font;
};

// A page of the template: its name and sheet, which may be changed after
// loading; its bands are the engine's.
struct TReportPage {
    TReportPage();
    ~TReportPage();
    QString Name;
    TPageFormat Format;
    struct TBands;
    std::unique_ptr<TBands> Bands;
};

// A band about to be printed, as the events see and may change it: its
// visibility, height and objects (a copy for this printing only; places
// relative to the band). Width is the printable width of the sheet.
struct TPrintBand {
    TBandKind Kind = TBandKind::MasterData;
    QString Name;
    double Width = 0;
    double Height = 0;
    bool Visible = true;
    // The band's dataset (none for other bands) at the row printed.
    TUserDataSet *DataSet = nullptr;
    std::vector<TReportObject> Objects;
};

class TReport {
public:
    TReport();
    ~TReport();
    TReport(const TReport &) = delete;
    TReport &operator=(const TReport &) = delete;

    // --- Template.
    // Loads a template from its bytes; fileName names it in messages and is
    // where includes are found. TReportError when it cannot be loaded; the
    // report then keeps the template it had.
    void LoadFromBytes(const QByteArray &xml, const QString &fileName);
    void LoadFromFile(const QString &fileName);
    // Forgets template, variables and prepared pages (datasets, handlers and
    // functions stay).
    void Clear();
    QString FileName;
    int PageCount() const { return int(FPages.size()); }
    TReportPage &Page(int index) { return *FPages.at(size_t(index)); }
    // The first page; none before a template is loaded.
    TReportPage *FirstPage() { return FPages.empty() ? nullptr : FPages.front().get(); }
    std::vector<TReportStyle> &Styles() { return FStyles; }
    // The style of that name (case ignored); none when there is none.
    TReportStyle *FindStyle(const QString &name);

    // --- Data.
    // Datasets are the caller's. Adding a dataset registered with another
    // report moves it here.
    void AddDataSet(TUserDataSet *dataSet);
    void RemoveDataSet(TUserDataSet *dataSet);
    TUserDataSet *FindDataSet(const QString &name) const;
    // Report variables (names ignore case).
    void SetVariable(const QString &name, const QVariant &value);
    bool HasVariable(const QString &name) const;
    QVariant Variable(const QString &name) const;
    void ClearVariables() { FVariables.clear(); }
    // The value of a name that is neither Page nor a variable.
    std::function<QVariant(const QString &name)> OnGetValue;
    // Maps a font face of a template to the one printed ("Arial CYR" to
    // "Arial"); none keeps faces as they are.
    std::function<QString(const QString &face)> FontFaceRule;
    // Writes a number of a memo that has a display pattern; none writes it
    // as a memo without one does.
    std::function<QString(double value, const QString &format)> FormatNumber;

    // --- Events of a run.
    std::function<void()> OnBeginDoc;
    std::function<void()> OnEndDoc;
    // Handlers may change the band and its objects but not add or remove
    // objects.
    std::function<void(TPrintBand &band)> OnBeforePrintBand;
    std::function<void(TPrintBand &band, TReportObject &object)> OnBeforePrintObject;
    std::function<void(const TPrintBand &band)> OnAfterPrintBand;
    // Called with the number of prepared pages as each sheet is finished.
    std::function<void(int pages)> OnProgress;
    // A function a template calls from a band's onBeforePrint (name case
    // ignored).
    void RegisterFunction(const QString &name, std::function<void(TPrintBand &band)> function);

    // --- Running.
    // The measurer of the device the pages are for; it stays with the
    // prepared pages for later edits.
    void SetMeasurer(std::shared_ptr<ITextMeasurer> measurer) { FMeasurer = std::move(measurer); }
    std::shared_ptr<ITextMeasurer> Measurer() const { return FMeasurer; }
    // Runs the template into the prepared pages, after the pages there
    // unless clearPrepared. False when Terminate stopped it (the pages made
    // so far stay). A TReportError, or an exception of a handler, leaves
    // the prepared pages as they were before the run.
    bool PrepareReport(bool clearPrepared = true);
    bool Preparing() const { return FRun != nullptr; }
    // The index of the sheet being filled among the prepared pages; -1 when
    // no run is going.
    int CurrentPageIndex() const;
    // During a run: ends the sheet after the band being printed; the next
    // band (or, at the end, an empty sheet with its headers and footers)
    // goes on a new one.
    void NewPage();
    // Stops a run at the next band.
    void Terminate();

    TPreparedPages &PreparedPages() { return FPrepared; }

private:
    friend class TReportRun;
    friend class TReportLoader;
    std::vector<std::unique_ptr<TReportPage>> FPages;
    std::vector<TReportStyle> FStyles;
    std::vector<TUserDataSet *> FDataSets;
    QHash<QString, QVariant> FVariables;
    QHash<QString, std::function<void(TPrintBand &)>> FFunctions;
    std::shared_ptr<ITextMeasurer> FMeasurer;
    TPreparedPages FPrepared;
    class TReportRun *FRun = nullptr;
};
