#pragma once
// The editor of an estimate of the inspection of buildings (page 4 of the
// project window): the list of its inspection rates and, below it, the
// factors, the composition of works and the coefficients of the focused
// rate. Rates come from the normative base through the program's clipboard;
// volumes, names and units are edited in the list, composition lines are
// ticked (and, for a rate computed from its composition, given volumes),
// factors chosen and coefficients edited. Every change recalculates the
// project and marks the estimate's lines changed.
//
// The rules without widgets are in USmetaObserveRules.h.

#include "URascRefresh.h"

#include <QWidget>

#include <functional>
#include <vector>

class IKoefPopr;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TCollRascenkaObserve;
class TCollSmetaDocument;
class TRascenkaObserve;
class TResObserve;
class TSmetaDocumentObserve;
class TfmProject;

class TfrSmetaObserve : public QWidget {
public:
    // Columns of the rate list, the composition and the coefficients.
    enum { dxRasc_Num = 0, dxRasc_Obosnov, dxRasc_Name, dxRasc_EdIzm, dxRasc_Obem, dxRasc_Val, dxRascColumnCount };
    enum {
        dxRes_Check = 0,
        dxRes_Num,
        dxRes_Name,
        dxRes_EdIzm,
        dxRes_Val,
        dxRes_Obem,
        dxRes_TrudItog,
        dxResColumnCount
    };
    enum {
        dxKoefIco = 0,
        dxKoefCheckImage,
        dxKoefName,
        dxKoefNamePrn,
        dxKoefDefVal,
        dxKoefFormula,
        dxKoefColumnCount
    };
    // Pages of pc_Params.
    enum { pgParams = 0, pgSostav, pgKoef };

    TfrSmetaObserve(TfmProject &window, QWidget *parent);
    ~TfrSmetaObserve() override;

    // The window's current estimate shown anew, focused on `focus` (the
    // first rate when none); the first argument is not used.
    void LoadRasc(int unused, TRascenkaObserve *focus);
    // The focused rate's parameters, composition and coefficients shown.
    void UpdateRasc();
    void RetranslateLang();

    // --- The project window's clipboard commands on this page.
    // The selected rates into the format of copied inspection rates.
    void CopySMT();
    // Rates from the clipboard: normative inspection records (their send
    // format with `send`), else rates copied in a project window, else the
    // type message; then the clipboard is emptied.
    void PasteFromClipboard(bool send);
    // Rates copied in a project window, after the focused rate.
    void PasteSMT(bool send);
    // The cut question, then the selected rates deleted.
    void CutSMT();
    // Deletes the selected rates without a question; false when that failed.
    bool DeleteRasc();

    // --- The commands (also the frame's actions).
    void actRascAddExecute();
    void actRascDelExecute();
    void actRascExcludeExecute();
    void actKoeffExecute();
    void actFindRascInDBExecute();
    void actRascUpdateFromDBExecute();
    void TechPartOpen();
    void RascMoveUp();
    void RascMoveDown();
    // The choice of factor 1, 2 or 3 of the focused rate.
    void ChooseFactor(int factor);

    // --- What the window and the tests read.
    TSmetaDocumentObserve *Smeta() const { return FSmeta; }
    TRascenkaObserve *FocusedRasc() const;
    // The selected rates, in list order.
    std::vector<TRascenkaObserve *> SelectedRasc() const;
    // The row of a rate in the list; none when it is not shown.
    QTreeWidgetItem *RascItem(const TRascenkaObserve *rasc) const;
    QTreeWidget *RascTree() const { return dxRasc; }
    QTreeWidget *ResTree() const { return dxRes; }
    QTreeWidget *KoefTree() const { return dxKoef; }
    QAction *Action(const QString &name) const;
    int Lang() const { return FLang; }
    QString ft_ResSum, ft_ResTrud, ft_RascTrud;

    // The coefficient dialog for a rate (the dialog's owner kind 50, the
    // estimate's document type, the project's method, the language); true
    // when applied, with the rate's lists replaced. Unbound: the
    // coefficients window of the normative base.
    static std::function<bool(QWidget *owner, TRascenkaObserve &rasc, int docType, int typeProj, int lang)>
        EditRascKoef;
    // The lookup of normative records for the refresh. Unbound: table RASC
    // of the connected normative database.
    static std::function<TRascLookup()> RascLookup;

private:
    void BuildUi();
    void Retranslate();
    QAction *MakeAction(const char *name, void (TfrSmetaObserve::*handler)());
    // The cell editing of a grid: which cells open an editor, the text the
    // editor starts with, and what becomes of the typed text.
    void SetCellEditing(QTreeWidget *grid, bool (TfrSmetaObserve::*canEdit)(const QModelIndex &) const,
                        void (TfrSmetaObserve::*edited)(const QModelIndex &, const QString &),
                        QString (TfrSmetaObserve::*text)(const QModelIndex &) const);
    // Recalculates the project, marks the estimate's lines changed and
    // shows the focused rate again.
    void RecalcAndMark();
    void MarkChanged();
    void FillRascRow(QTreeWidgetItem *item, TRascenkaObserve &rasc) const;
    // The rows of the list with the rates' numbers, results and colours.
    void RepaintRasc();
    void LoadRes(TRascenkaObserve *rasc);
    void LoadKoef(TRascenkaObserve *rasc);
    TRascenkaObserve *RascOf(const QTreeWidgetItem *item) const;
    TResObserve *ResOf(const QTreeWidgetItem *item) const;
    IKoefPopr *KoefOf(const QTreeWidgetItem *item) const;
    void MoveRasc(int delta);

    // Cell editing.
    bool CanEditRasc(const QModelIndex &index) const;
    QString RascEditText(const QModelIndex &index) const;
    void RascEdited(const QModelIndex &index, const QString &text);
    bool CanEditRes(const QModelIndex &index) const;
    QString ResEditText(const QModelIndex &index) const;
    void ResEdited(const QModelIndex &index, const QString &text);
    bool CanEditKoef(const QModelIndex &index) const;
    QString KoefEditText(const QModelIndex &index) const;
    void KoefEdited(const QModelIndex &index, const QString &text);
    // A typed volume and its text: stored and recalculated, or refused with
    // the evaluator's message.
    void TakeVolume(const QString &typed, QString &text, double &value);
    // A tick the user changed: the flag takes it, then the recalculation.
    void TakeTick(QTreeWidgetItem *item, int column, bool current, const std::function<void(bool)> &store);
    void ResItemChanged(QTreeWidgetItem *item, int column);
    void KoefItemChanged(QTreeWidgetItem *item, int column);

    TfmProject &FWindow;
    TSmetaDocumentObserve *FSmeta = nullptr;
    TCollRascenkaObserve *FCollRasc = nullptr;
    int FLang = 0;
    // While the grids are filled their change signals are not the user's.
    bool FFilling = false;

    QTreeWidget *dxRasc = nullptr;
    QTabWidget *pc_Params = nullptr;
    QTreeWidget *dxRes = nullptr;
    QTreeWidget *dxKoef = nullptr;
    QLineEdit *e_K1 = nullptr;
    QLineEdit *e_k2 = nullptr;
    QLineEdit *e_k3 = nullptr;
    QLabel *lbK1 = nullptr;
    QLabel *lbK2 = nullptr;
    QLabel *lbK3 = nullptr;
    // The footers of the rate list and the composition.
    QWidget *dxRascFooter = nullptr;
    QWidget *dxResFooter = nullptr;
    QMenu *pmRasc = nullptr;
};
