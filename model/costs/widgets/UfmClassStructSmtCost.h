#pragma once
// The editor of one cost-structure table: a borderless form that the
// contract-price window puts on its design, survey and geodesy tabs. The
// table of one kind of costs shows as a tree of cost items with their
// number, name, normative share, coefficient or contribution rate and
// recalculated share, and the totals of the kind in the footer. Shares,
// coefficients and numbers are edited in place; items are added, edited and
// deleted through the popup menu. After every change the window's
// recalculation runs, which refills the editors. The form holds no data of
// its own: it shows and changes the set it was given.

#include "UClassStructSmtCost.h"

#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TCellEditDelegate;
class TEditTree;

class TfmClassStructSmtCost : public QWidget, public IStructSmtCostView {
public:
    // Columns of dxStruct (and of its footer); the last three are the
    // block kept at the right edge.
    enum {
        dxStruct_ico = 0,
        dxStruct_NumStr,
        dxStruct_Name,
        dxStruct_Proekt,
        dxStruct_Izisk,
        dxStruct_Geo,
        dxStruct_FSS,
        dxStruct_Koeff,
        dxStruct_Calc,
        dxStructColumnCount
    };

    // `recalc` runs after every change (may be empty); mode 1 is editing,
    // the only mode.
    TfmClassStructSmtCost(QWidget *owner, std::function<void()> recalc, int mode = 1);
    ~TfmClassStructSmtCost() override;

    TNaborCollStructSmtCost *ClassOwner() const { return FClassOwner; }
    TVidZatrat CurVid() const { return FCurVid; }
    QTreeWidget *Tree() const;
    QTreeWidget *Footer() const { return dxStructFooter; }
    QMenu *Popup() const { return pmStruct; }

    // Passes the form's texts through the translation layer.
    void FormCreate();
    // Focuses the first row, in tree order, whose cost item has exactly that
    // GUID; nothing when none.
    void FindItemByGuid(const QString &guid);
    // The cost item a row carries; none for the header rows.
    TStructSmtCost *ItemOf(const QTreeWidgetItem *node) const;

    // Whether the cell may be edited.
    bool dxStructEditing(const QTreeWidgetItem *node, int column) const;
    // Takes a typed cell text: the number, the coefficient or the share.
    void dxStructEdited(QTreeWidgetItem *node, int column, const QString &text);
    // Sets the menu up for the focused row.
    void pmStructPopup();
    // "Добавить" (edit false) and "Редактировать" (edit true) on the focused row.
    void miAddClick(bool edit);
    // "Удалить" on the focused row, after the user has answered Yes.
    void miDelClick();

    // IStructSmtCostView.
    void SetSource(TNaborCollStructSmtCost *set, TVidZatrat kind, int lang) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    void ClearRows() override;
    int AddRow(int parent, const TStructSmtCostRow &row) override;
    void ExpandAll() override;

private:
    TCollStructSmtCost *Table() const;
    QTreeWidgetItem *NodeByGuid(const QString &guid) const;
    void AfterChange(const QString &focusGuid);
    void Refill();
    void DrawFooter();

    TEditTree *dxStruct = nullptr;
    QTreeWidget *dxStructFooter = nullptr;
    QMenu *pmStruct = nullptr;
    QAction *miAdd = nullptr;
    QAction *miEdit = nullptr;
    QAction *miDel = nullptr;
    TCellEditDelegate *FDelegate = nullptr;
    std::vector<QTreeWidgetItem *> FNodes; // by row id of the last fill

    int FMode = 1;
    TNaborCollStructSmtCost *FClassOwner = nullptr;
    std::function<void()> Recalc;
    TVidZatrat FCurVid = vzNone;
    int FLang = 0;
};
