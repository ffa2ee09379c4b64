#pragma once
// The editor of an automation (АСУТП) estimate, page 5 of the project
// window: the tree of the estimate's tables with their factors (value
// typed or picked, points), and below it the sub-points of a factor of
// table 1, the coefficients of the focused table, its design stages and its
// printed calculation. Every change recalculates the project and marks the
// estimate; the rules are in USmetaASUTPRules.h and UKoefRowEdit.h.
//
// Texts of the estimate (names, values, stages) follow the project's print
// language; captions and messages the interface language.

#include "UClassVidZatrat.h"

#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TCollKoefficent;
class TCollRascenkaASUTP;
class TCollSmetaDocument;
class TColumnStrip;
class TRascenkaASUTP;
class TSmetaASUTP;
class TfmProject;
class TAsuValueDelegate;

// What the coefficient dialog of a table is opened with.
struct TASUTPKoefRequest {
    const TCollKoefficent *Koef = nullptr;
    int OwnerKind = 60; // 60, 61, 62 for tables 0, 1, 2
    TVidZatrat Vz = vzNone;
    int TypeProj = 0;
    int SmetaType = 0;
    int Lang = 0;
};

class TfrSmetaASUTP : public QWidget {
public:
    enum TRascColumn { colNum, colName, colVal, colBal, colRascCount };
    enum TSostavColumn { sostSelected, sostName, sostBal, sostCount };
    enum TKoefColumn { koefIco, koefName, koefNamePrn, koefDefVal, koefFormula, koefCount };
    enum TStadColumn { stadName, stadS0Proc, stadS0Sum, stadS1Proc, stadS1Sum, stadAllProc, stadAllSum, stadCount };
    // The pages below the tree, in their order.
    enum TPage { pgSostav, pgKoef, pgStad, pgRaschet };
    // The bands of the stage grid and the cells of its footer.
    enum TStadBand { bandName, bandS0, bandS1, bandAll };
    // Item data: the table (0-2) and the part's index (-1 on a table row).
    static constexpr int RoleTable = Qt::UserRole + 1;
    static constexpr int RolePart = Qt::UserRole + 2;
    // The coefficient's index in the table's list; the formula the value
    // cell's editor shows.
    static constexpr int RoleKoef = Qt::UserRole + 3;
    static constexpr int RoleFormula = Qt::UserRole + 4;

    // The window gives the estimate shown and the project; none: nothing is
    // shown, texts in Russian.
    explicit TfrSmetaASUTP(TfmProject *window, QWidget *parent = nullptr);
    ~TfrSmetaASUTP() override;

    // Shows the window's current estimate, focused on the part of that
    // table and number (-1, -1: the first row).
    void LoadRasc(int table, int num);
    // The row-change step again, on the focused or first row.
    void RetranslateLang();
    // "Редактировать": the composition dialog; newly filled tables get the
    // default coefficient.
    void actRascASUTPEditExecute();
    // "Коэффициенты" of the focused row's table.
    void actKoefExecute();
    // The price list's technical part.
    void TechPartOpen();

    // --- What the cells and clicks of the grids lead to.
    // A value typed or picked for a part.
    void ValueEdited(int table, int part, const QString &text);
    // The value cell's button on the focused part: the input box of a
    // counted factor, the variant choice of the others.
    void ValEditButtonClick();
    // A click on a sub-point's picture (0-4) of the focused part.
    void SostavClick(int subPart);
    // A typed cell of the coefficient grid (its row and column).
    void KoefEdited(int row, int column, const QString &text);
    // A stage's check box (0 ТП, 1 РД) clicked by the user.
    void StageClicked(int stage, bool counts);
    // A typed percentage of the stage grid (its row, stage 0 or 1).
    void StadProcEdited(int row, int stage, const QString &text);

    // The project's print language (0 without a project).
    int LangProj() const;
    TSmetaASUTP *Smeta() const { return FSmeta; }
    // The table of the focused row and its part (none on a table row).
    TCollRascenkaASUTP *FocusedTable() const;
    TRascenkaASUTP *FocusedPart() const;
    // The row of the part (or of the table when part is -1); none when the
    // tree does not show it.
    QTreeWidgetItem *RowOf(int table, int part) const;

    QTreeWidget *RascTree() const { return dxRasc; }
    QTreeWidget *SostavGrid() const { return dxSostav; }
    QTreeWidget *KoefGrid() const { return dxKoef; }
    QTreeWidget *StadGrid() const { return dxStad; }
    QTabWidget *Pages() const { return pc; }
    TColumnStrip *RascFooter() const { return FRascFooter; }
    TColumnStrip *StadBands() const { return FStadBands; }
    TColumnStrip *StadFooter() const { return FStadFooter; }

    // The coefficient dialog of a table: true when applied, with the
    // dialog's list in result. Tests replace it.
    static std::function<bool(QWidget *owner, const TASUTPKoefRequest &request, TCollKoefficent &result)> SelectKoef;

    // The estimate's tables, taken on load.
    TCollRascenkaASUTP *Table1 = nullptr;
    TCollRascenkaASUTP *Table2 = nullptr;
    TCollRascenkaASUTP *Table3 = nullptr;

private:
    void BuildUi();
    void BuildPages();
    TCollSmetaDocument *Project() const;
    TCollRascenkaASUTP *Table(int table) const;
    // The table and part of a row.
    static int RowTable(const QTreeWidgetItem *row);
    static int RowPart(const QTreeWidgetItem *row);
    void FillTree(int table, int num);
    // The texts of every row of the tree and its footer.
    void ShowRascTexts();
    void ShowRascRow(QTreeWidgetItem *row);
    // dxRascChangeNode.
    void RowChanged();
    // The pages of the focused row: composition, coefficients, calculation,
    // stages.
    void ShowDetails();
    void FillSostav(const TRascenkaASUTP *part);
    void FillKoef(const TCollRascenkaASUTP *table);
    void FillStad(const TCollRascenkaASUTP *table);
    // Recalculation with the estimate marked; a calculation error is shown.
    void Recalc(bool pushKoef = true);
    void ShowRascMenu(const QPoint &pos);
    void Error(const QString &text);

    TfmProject *FWindow;
    TSmetaASUTP *FSmeta = nullptr;

    QTreeWidget *dxRasc = nullptr;
    TAsuValueDelegate *FValueDelegate = nullptr;
    TColumnStrip *FRascFooter = nullptr;
    QTabWidget *pc = nullptr;
    QTreeWidget *dxSostav = nullptr;
    QTreeWidget *dxKoef = nullptr;
    QWidget *tsStad = nullptr;
    QCheckBox *chbox_tp = nullptr;
    QCheckBox *chbox_p = nullptr;
    QTreeWidget *dxStad = nullptr;
    TColumnStrip *FStadBands = nullptr;
    TColumnStrip *FStadFooter = nullptr;
    QPlainTextEdit *mem_raschet = nullptr;
    QAction *actRascASUTPEdit = nullptr;
    QAction *actKoef = nullptr;
    QAction *actTechPart = nullptr;
};
