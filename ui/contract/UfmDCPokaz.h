#pragma once
// "Договорная цена с перерасчетом усредненного показателя": the contract
// price whose coefficients of change of cost come from the averaged cost
// indicators of five groups of works, each group a small calculation shown
// and edited in a table of its own. The window works on a copy of the
// project's contract price over the sums the project published when the
// window opened; "Применить" hands the copy to the project.

#include "UClassVidZatrat.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class Parametr;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TCollCalculatorDCPokaz;
class TCollSmetaDocument;
class TDCPokaz;
class TDCPokazTreeModel;
class TDCPokazTreeView;
class TDogovorPriceParamsPage;
class TDogovorPriceTotalsPage;
class TNalog;
class TVarItemDC;
class TfmDCPokaz;

// The price-index picker of the index variable: the table type (5, the
// consumer prices), the first year, the period in and out, the language,
// the value, the note, the formula text and the fact flag; 1 when
// confirmed.
using TDCPokazIndexPicker =
    std::function<int(QWidget *owner, int tableType, const QString &firstYear, QString &begYear, QString &endYear,
                      int32_t &begMonth, int32_t &endMonth, int lang, double &value, QString &note, QString &formula,
                      bool &fact)>;

// One group's calculation: the variable tree, the group's coefficient and
// the switch that sets it by hand.
class TfmDCPokazTable : public QWidget {
public:
    TfmDCPokazTable(QWidget *panel, TfmDCPokaz &owner, int lang, bool inRasc, TVidZatrat kind, TNalog &nalog,
                    Parametr &prm, TDCPokaz &dc);
    ~TfmDCPokazTable() override;

    TVidZatrat Kind() const { return FvzK; }
    TCollCalculatorDCPokaz *Group() const { return FDCProj; }
    TDCPokazTreeView *Tree() const { return vtExpert; }
    TDCPokazTreeModel *Model() const { return FModel; }
    QCheckBox *PlanSwitch() const { return chPlan; }
    QLineEdit *PlanField() const { return edPlan; }

    // The owner's recalculation, then the table and the manual switch anew.
    void ReShow();
    // The tree read anew and the group's coefficient shown.
    void Rebuild();

    // Reactions (also for tests).
    // A typed value of a variable the user enters: a number is taken and
    // recalculated, anything else dropped.
    void ValueEdited(TVarItemDC &var, const QString &text);
    // A click on a value cell: the index variable opens the picker.
    void ValueClicked(const QModelIndex &index);
    void PlanClicked(bool checked);
    void PlanLeft();

    // The picker the index variable opens (tests replace it).
    static TDCPokazIndexPicker IndexPicker;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadPlanSwitch();

    TfmDCPokaz &FOwner;
    int FLang = 0;
    TDCPokaz &FDC;
    TCollCalculatorDCPokaz *FDCProj = nullptr;
    Parametr &Fprm;
    TNalog &FCurNalog;
    TVidZatrat FvzK = vzNone;
    bool FCheckKoeffDCInRasc = false;

    TDCPokazTreeView *vtExpert = nullptr;
    TDCPokazTreeModel *FModel = nullptr;
    QLabel *lbPlan = nullptr;
    QCheckBox *chPlan = nullptr;
    QLineEdit *edPlan = nullptr;
};

// Creates a group table on the panel, filling it.
TfmDCPokazTable *fmDCPokazTableDlg(QWidget *panel, TfmDCPokaz &owner, int lang, bool inRasc, TVidZatrat kind,
                                   TNalog &nalog, Parametr &prm, TDCPokaz &dc);

class TfmDCPokaz : public QDialog {
public:
    // A project without an active tax variant gets the message and the
    // window is not set up (Ready false): it is not to be shown.
    TfmDCPokaz(QWidget *owner, int lang, TVidZatrat vzK, TCollSmetaDocument &proj);
    ~TfmDCPokaz() override;

    bool Ready() const { return FReady; }
    TDCPokaz &Dc() const { return *FDC; }
    TNalog &CurNalog() const { return *FCurNalog; }
    TDogovorPriceParamsPage *ParamsPage() const { return FParams; }
    TDogovorPriceTotalsPage *TotalsPage() const { return FTotals; }
    QTabWidget *Pages() const { return pcMain; }
    QTabWidget *GroupPages() const { return pcPokaz; }
    // The group tables in the order of their tabs (made when first shown).
    TfmDCPokazTable *Table(int index) const;
    int TableCount() const { return static_cast<int>(fmDCPokazTableList.size()); }

    // The recalculation after every change.
    void LoadNorms();

    // Reactions (also for tests).
    void PrintCalcClicked(bool checked);
    void KoeffDCClicked(bool checked);
    void PrintFieldsLeft();
    void ApplyClick();
    void PrintClick();
    void SignsClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void FormShow();

    TCollSmetaDocument &FProj;
    std::unique_ptr<TDCPokaz> FDC;
    std::unique_ptr<TNalog> FCurNalog;
    std::unique_ptr<Parametr> prm;
    std::vector<TfmDCPokazTable *> fmDCPokazTableList; // owned by their panels
    TVidZatrat FvzK = vzNone;
    int FLang = 0;
    bool FReady = false;
    bool FShown = false;
    bool FLoading = false;

    QTabWidget *pcMain = nullptr;
    QTabWidget *pcPokaz = nullptr;
    TDogovorPriceParamsPage *FParams = nullptr;
    TDogovorPriceTotalsPage *FTotals = nullptr;
};
