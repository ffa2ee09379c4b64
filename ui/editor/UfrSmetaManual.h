#pragma once
// The editor frame of an estimate by labour on form 3-П: the work items of
// the estimate in an upper list, the performers of the focused item in a
// lower grid. Counts, man-days, day values and contract types are edited in
// place; the performers list dialog adds an item, renames it and chooses or
// re-prices its performers. Every change recalculates the project and marks
// the estimate changed; the project window saves it.
//
// The frame reaches the project and the estimate shown through its host,
// the project window.

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TCollSmetaDocument;
class TIspol;
class TRascenkaManual;
class TSmetaDocument;
class TSmetaDocumentManual;
class TfmListIspol;

// What the frame needs of the window that hosts it.
class ISmetaManualHost {
public:
    virtual ~ISmetaManualHost() = default;
    virtual TCollSmetaDocument *ManualProject() = 0;
    // The window's current estimate.
    virtual TSmetaDocument *ManualSmeta() = 0;
    virtual int ManualActivePage() const = 0;
};

class TfrSmetaManual : public QWidget {
public:
    // Columns of the item list and of the performer grid.
    enum { dxDocIco = 0, dxList_Num = 1, dxList_Name = 2, dxList_Sum = 3 };
    enum {
        dxRasc_DogType = 0,
        dxRasc_Num = 1,
        dxRasc_Name = 2,
        dxRasc_Kol = 3,
        dxRasc_KolDays = 4,
        dxRasc_Koef = 5,
        dxRasc_ZP1 = 6,
        dxRasc_Vsego = 7,
    };

    TfrSmetaManual(ISmetaManualHost &host, QWidget *parent = nullptr);

    // Shows the host's current estimate, focusing the item (the first when
    // none); the GUID is not used.
    void LoadSmeta(const QString &guid, const TRascenkaManual *focus = nullptr);

    // --- Commands.
    void actRascAddExecute();
    void actRascEditExecute();
    void actIspolChangeDBExecute();
    // Asks once, then deletes every selected item.
    void actRascDelExecute();
    // The same without the question; false when the deletion failed.
    bool DeleteRasc();
    void actExcludeCalcExecute();
    void RascMoveUp();
    void RascMoveDown();
    void RetranslateLang();

    // --- The in-process clipboard (format cbRascProjRes).
    // The selected items into the format (the caller cleared the others).
    void CopySMT();
    // Cut's second half: asks, then deletes the selected items.
    void CutSMT();
    // The items of the format after the focused item (the first when none
    // is focused); the format stays.
    void PasteSMT();

    // The estimate shown; none before LoadSmeta or for another kind.
    TSmetaDocumentManual *Smeta() const { return FSmeta; }
    QTreeWidget *List() const { return dxList; }
    QTreeWidget *Grid() const { return dxRasc; }
    // The item and the performer of a node.
    TRascenkaManual *LineOf(QTreeWidgetItem *node) const;
    TIspol *IspolOf(QTreeWidgetItem *node) const;
    TRascenkaManual *FocusedLine() const;
    // The selected items in list order.
    std::vector<TRascenkaManual *> SelectedLines() const;
    // Focuses and selects the node of the item.
    void FocusLine(const TRascenkaManual *line);

    // The edited text of a performer cell (the grid hands it over once the
    // editor has closed).
    void IspolEdited(TIspol *ispol, int column, const QString &text);
    // A click in the contract-type column of a performer row.
    void ToggleDogovorType(QTreeWidgetItem *node);
    // The estimate-wide check box "Гражданско-правовые договоры".
    void SetDogovorType(bool civil);

    // Runs the performers list modally; true when applied. Tests replace it.
    std::function<bool(TfmListIspol &dialog)> RunListIspol;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Swaps the focused performer (when the performers grid has the focus)
    // or work item with its neighbour `step` rows away; nothing at either end.
    void MoveFocused(int step);
    void Build();
    void SetHeaders();
    // The item-change step for the focused node.
    void ItemChanged();
    void LoadIspol(const TIspol *focus = nullptr);
    // Recalculate the project, mark the estimate, renumber and repaint.
    void RecalcAndMark();
    void MarkChanged();
    void Renumber();
    void RepaintList();
    void RepaintGrid();
    void ShowSumma();
    // Runs the list in a kind (1 or 2) for the item (none: a new one); the
    // dialog when applied, none otherwise.
    std::unique_ptr<TfmListIspol> OpenList(int kind, TRascenkaManual *line);
    // Edit (kind 1, the name too) or update from the base (kind 2) of the
    // focused item's performers.
    void RepriceFocused(int kind);
    TCollSmetaDocument *Proj() const { return FHost.ManualProject(); }
    void DeleteSelected(bool ask);

    ISmetaManualHost &FHost;
    TSmetaDocumentManual *FSmeta = nullptr;
    bool FLoading = false;

    QWidget *pnlDogovorType = nullptr;
    QCheckBox *cbDogovorType = nullptr;
    QTreeWidget *dxList = nullptr;
    QLabel *lbFooter = nullptr;
    QLabel *lbSumma = nullptr;
    QLabel *pan_Summa = nullptr;
    QTabWidget *pc = nullptr;
    QTreeWidget *dxRasc = nullptr;
    QMenu *pmRasc = nullptr;
    QAction *actRascAdd = nullptr;
    QAction *actRascEdit = nullptr;
    QAction *actExcludeCalc = nullptr;
    QAction *actRascDel = nullptr;
    QAction *actIspolChangeDB = nullptr;
    QAction *actProjStru = nullptr;
    QAction *actMoveUp = nullptr;
    QAction *actMoveDown = nullptr;
};
