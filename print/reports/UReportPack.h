#pragma once
// Batch printing without widgets: the table of a project's printable
// documents (its contract price, its summary estimate and its estimates),
// the ticks and printed forms chosen in it, the recount of the summary over
// the ticked estimates, and the run that renders each ticked document with
// its own model and template into one report with a part per document,
// page numbers through the pack, blank pages for two-sided printing and a
// contents page. The dialog (widgets/UfmReportPackDlg) shows and drives it.

#include "UReportRequest.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IFolderProgress;
class TCollSmetaDocument;
class TFReportCore;
class TReport;
class TReportParam;
class TSmetaDocument;

// Row kinds (mteTypeSmeta).
inline constexpr int PackRowDogCena = -2;
inline constexpr int PackRowSummary = -1;
inline constexpr int PackRowSmeta = 1;

// One document of the table.
struct TReportPackRow {
    bool mtePrint = false;
    QString mteNum;
    QString mteName;
    double mteSumm = 0;
    // "*" the contract price, the project's GUID the summary, the
    // estimate's CodeSelf an estimate.
    QString mteID;
    QString mteParrentID;
    QString mteType;
    int mtePage = 0;
    int mteForm = 0;
    QString mteFormName;
    int mteTypeSmeta = PackRowSmeta;
};

// The documents in table order, with a current row.
class TReportPackTable {
public:
    int Count() const { return int(Rows.size()); }
    bool Has(int row) const { return row >= 0 && row < Count(); }
    TReportPackRow &Row(int row) { return Rows.at(size_t(row)); }
    const TReportPackRow &Row(int row) const { return Rows.at(size_t(row)); }
    // The current row; none in an empty table.
    TReportPackRow *Current() { return Has(RecNo) ? &Rows[size_t(RecNo)] : nullptr; }
    // Moves to the row of that key; false (and the row stays) when none.
    bool Locate(const QString &id);
    // The row of the kind; -1 when none.
    int IndexOfType(int rowType) const;

    std::vector<TReportPackRow> Rows;
    int RecNo = 0;
};

// The options under the grid.
struct TReportPackOptions {
    bool PrintPageN = true;
    bool SequentiallyNP = false;
    int StartNPage = 1;
    bool PrintContents = false;
    bool PrintFromNewSheet = false;
    bool SheetNameXlsx = false;
    bool PrintSmetZero = false;
    bool PrintSmetZeroKoef = false;
    // 2 zero print with coefficients, 1 zero print, 0 none.
    int ZeroPrint() const { return PrintSmetZeroKoef ? 2 : PrintSmetZero ? 1 : 0; }
};

// The model and template a document renders with.
struct TReportPackChoice {
    // The contract price: its model is subsystem 13's (ReportPackSeams).
    bool DogCena = false;
    TReportModel Model = TReportModel::Print1P;
    // The sub-type the factory takes (form 3-П, form 3-На, form 1-П).
    int SubType = 0;
    // The template's document number and its ДБН variant.
    int DocNumber = 0;
    bool Dbn = false;
};
// By the row kind, the estimate kind (TTypeDoc), the chosen printed form
// and the project's estimating method; none for a document that does not
// print here.
std::optional<TReportPackChoice> ReportPackChoice(int rowType, int smetaKind, int form, int projectMethod);

// What batch printing asks of other parts of the program.
struct TReportPackSeams {
    // The contract price's model over the estimates of the list (all when
    // it is empty), not bound; unbound, the contract price adds no pages.
    std::function<std::unique_ptr<TReportParam>(TCollSmetaDocument &project,
                                                const std::vector<TSmetaDocument *> &list)>
        CreateClassPrintDogCena;
};
TReportPackSeams &ReportPackSeams();

// One item of a row's printed-form menu.
struct TReportPackForm {
    QString Caption;
    int Tag = 0;
    bool Checked = false;
};

class TReportPack {
public:
    // Fills the table from the project (none: an empty table).
    void SetProject(TCollSmetaDocument *project);
    TCollSmetaDocument *Project() const { return FProject; }

    // --- Ticks.
    // Ticks or unticks a row, then recounts (unless rows are set in bulk).
    void SetPrint(int row, bool value);
    void TogglePrint(int row) { SetPrint(row, !Table.Has(row) || !Table.Row(row).mtePrint); }
    // Every row (with onlyNonZero: the rows whose sum is not zero) gets the
    // value; the contract price stays as it is with leaveDogCena.
    void AllSetPrint(bool value, bool onlyNonZero, bool leaveDogCena);
    void TickAll() { AllSetPrint(true, false, false); }
    void UntickAll() { AllSetPrint(false, false, false); }
    // The tick column's title: unticks all when some or all are ticked.
    void TitleClick();
    // The recount after a change of ticks: counts, enables printing, the
    // footers, the summary and the contract price over the ticked
    // estimates.
    void CanPrint();

    // --- Printed forms.
    // The menu of the row's printed forms; empty for a row without a form
    // name.
    std::vector<TReportPackForm> FormMenu(int row);
    // Stores the form as the document's current one and shows it in the row.
    void ChooseForm(int row, int tag);

    // --- Rendering.
    // Renders the current row into the target report of the core (its own
    // Report1 for a row preview, its Report2 in a batch, whose pages are
    // then appended as one part). False when the document added nothing.
    bool PrintCurrentSmeta(TFReportCore &core, TReport &target);
    // The batch run up to the preview: every ticked row in table order,
    // then the contents page. False when cancelled (nothing to show).
    bool PrintSelected(TFReportCore &core, IFolderProgress *progress);
    // Sets up a core for a row preview (start number 1, page numbers as
    // chosen).
    void PreparePreview(TFReportCore &core) const;
    // The project's totals over all its estimates again (closing).
    void RestoreProjectTotals();

    // The estimate of a row, found by its key; none for the project rows.
    TSmetaDocument *SmetaOf(const TReportPackRow &row) const;

    TReportPackTable Table;
    TReportPackOptions Options;
    // The last calculation's error text.
    QString FErrorString;
    bool FMultiSetPrint = false;
    int FPrintCnt = 0;
    std::vector<TSmetaDocument *> FOnSmtList;
    QString FFmtSum;
    QString FItogoStr;
    bool FPrinting = false;

    // What the recount shows: the tick title's picture (0 none, 1 all, 2
    // some), the footers of the tick and name columns, the print button.
    int TitlePicture = 0;
    QString PrintFooter;
    QString NameFooter;
    bool PrintEnabled = false;

    // A template that did not load ("Ошибка загрузки отчета"): the reason.
    std::function<void(const QString &reason)> OnLoadError;
    // Lets pending interface messages be processed.
    std::function<void()> ProcessMessages;
    // The view follows the table (after a recount or a form change).
    std::function<void()> OnChanged;

private:
    void IniProjectDS();
    // The project over the ticked estimates (all when none).
    void CalcSelection();
    void RenderInto(TFReportCore &core, TReport &target);
    void Changed();

    TCollSmetaDocument *FProject = nullptr;
};

// The contents page of a batch: the ticked documents of the table with
// the page each starts on.
std::unique_ptr<TReportParam> CreateClassPrintContents(TCollSmetaDocument *project, TReportPackTable *table);
