#pragma once
// The frame of a split by kinds of design works: a grid of the kinds of one
// split with their percentages by design stage, coefficient, result,
// percentage and sum columns and a footer of totals. The owner chooses one
// of twelve view modes (SetProperty), which decide what may be switched on
// and off, which columns show and what can be edited in place: the
// percentages of the stage columns and the entered sums, each typed as a
// number or an expression. The frame works on a private copy of the split
// (Proc) or on the caller's split itself (ProcRef).
//
// After a percentage edit the owner's callback RecalcSumRasc is called and
// the event WM_VIDRAB_CHANGE is posted to the window to notify, which
// recalculates the rates.

#include "UClassProcent.h"

#include <QFrame>
#include <QPersistentModelIndex>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TCollKoefProc;

// The event type posted after a percentage by kind of works was edited.
inline constexpr int WM_VIDRAB_CHANGE = 1234;

enum TVidRabotMode : int {
    vrmBase = 0,
    vrmRascView = 1,
    vrmEditRasc = 2,
    vrmDocView = 3,
    vrmEditDoc = 4,
    vrmViewDocSMR = 5,
    vrmViewRascL = 6,
    vrmEditRascL = 7,
    vrmBaseViewL = 8,
    vrmEditRazdel = 9,
    vrmDEVELEDIT = 10,
    vrmRascViewEx = 11,
};

class TfrVidProektRabot : public QFrame {
public:
    // Grid columns.
    enum {
        colCheck = 0,
        colName,
        colStad0, // "Раб. док, %"
        colStad1, // "Раб. проект, %"
        colStad2, // "Проект, %"
        colKoef,
        colResult,
        colSumma,
        colProcent,
        colCount
    };

    explicit TfrVidProektRabot(QWidget *parent = nullptr);
    ~TfrVidProektRabot() override;

    // A private copy of the split, loaded.
    void SetProc(const TCollProcentRasc &proc);
    // The caller's split itself, loaded; the frame does not free it.
    void SetProcRef(TCollProcentRasc *proc);
    TCollProcentRasc *Proc() const { return FProc; }
    void SetKoefProc(const TCollKoefProc *lists) { FKoefProc = lists; }
    void SetStad(int stage) { FStad = stage; }
    int Stad() const { return FStad; }
    // Values above 1 become 0.
    void SetLanguage(int lang);
    // Kinds can be switched on and off; the check column shows.
    void SetCanEdit(bool value);
    void ShowAll(bool all);
    void SetShowSums(bool show);
    bool Modify() const { return FModify; }
    TProcentRasc *CurProcItem() const { return FCurProcItem; }
    TVidRabotMode Mode() const { return FMode; }
    void SetParentHandle(QObject *window) { FParentHandle = window; }

    // The mode, the stage and the language; then the grid repaints.
    void SetProperty(int mode, int stage, int lang);

    // Shows the list as the level, focusing the kind (else the first row).
    void LoadProcent(TCollProcentRasc *list, const TProcentRasc *focus);
    void ReLoadProcent(const TProcentRasc *focus) { LoadProcent(FProc, focus); }
    void ClearGrid();
    void ClearProcents();
    void CopyProcentToSum();
    void CheckAll(bool state);
    // 0 by name, 5 by value; the caller reloads.
    void SortBy(int kind);
    void ShowEmptyScreen(bool show);
    void AddNodeProcent();
    void AddSubNodeProcent();
    // Asks first; whether it deleted.
    bool DeleteVid();
    void MoveProcUp();
    void MoveProcDown();
    void FolderUp();
    void PrimSave();
    void PrimClear();
    // The last row whose kind has the id; none when none.
    QTreeWidgetItem *GetNodeById(int id) const;

    // The owner's callback after a percentage edit.
    std::function<void()> RecalcSumRasc;
    // The coefficient column ("Коэф") is edited only through its owner:
    // KoefEditStart gives the text the editor starts with, or refuses (false);
    // KoefEdited receives the typed text. Without them the column is
    // read-only.
    std::function<bool(TProcentRasc &kind, QString &text)> KoefEditStart;
    std::function<void(TProcentRasc &kind, const QString &text)> KoefEdited;

    // Recomputes the totals of the shown level and repaints its rows.
    void CalcProcSum();

    // --- For the window's users and tests.
    QTreeWidget *Grid() const { return FGrid; }
    QString FooterText(int column) const;
    TProcentRasc *KindOf(const QTreeWidgetItem *row) const;
    // The stage whose values a stage column holds; -1 for another column.
    static int StageOfColumn(int column);
    // The stage column of a stage code; -1 for a stage without a column.
    static int ColumnOfStage(int stage);
    bool IsEditorOpen() const;
    QLineEdit *Editor() const { return FEditor; }
    // Opens the editor of a cell, starting with the text (empty: the
    // stored text or the value in the format of a double click or Enter).
    bool OpenEditor(QTreeWidgetItem *row, int column, const QString &start, bool byDoubleClick);
    // A click in the check column of the row.
    void ToggleKind(QTreeWidgetItem *row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void RefreshCells();
    void FillRow(QTreeWidgetItem *row, int index);
    void FocusRow(QTreeWidgetItem *row);
    void CloseEditor();
    void StoreEditor();
    void HeaderClicked(int column);
    QString CellText(const TProcentRasc &kind, int column) const;
    bool ParentEnabled(const TProcentRasc &kind) const;

    TCollProcentRasc *FProc = nullptr;
    std::unique_ptr<TCollProcentRasc> FOwnProc;
    bool flProcRef = false;
    TCollProcentRasc *FCollProcShowInGrid = nullptr;
    const TCollKoefProc *FKoefProc = nullptr;
    std::unique_ptr<TCollKoefProc> FOwnKoefProc;
    TVidRabotMode FMode = vrmBase;
    int FStad = -1;
    int FLang = 0;
    bool FCanEdit = false;
    bool FShowNonCheck = false;
    bool FShowAll = true;
    bool FShowSumCol = false;
    bool FShowProcCol = true;
    bool FCanEditProc = false;
    bool FCanEditKoef = false;
    bool FShowResults = false;
    bool FModify = false;
    TProcentRasc *FCurProcItem = nullptr;
    QPointer<QObject> FParentHandle;
    int FSortColumn = -1;
    bool FSortAscending = true;

    QTreeWidget *FGrid;
    QTreeWidget *FFooter;
    QLabel *FEmpty;
    QPlainTextEdit *FMemo;
    QLineEdit *FEditor;
    QPersistentModelIndex FEditIndex;
    int FEditStage = -1;
    int FEditColumn = -1;
};
