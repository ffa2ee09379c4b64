#pragma once
// "Договорная цена": the plain contract price of a project, edited on a
// working copy. Every edit recalculates the copy over the sums the project
// publishes and shows all figures anew; "Применить" hands the copy to the
// project, "Отмена" drops it. Three things act on the project at once: the
// switch that applies the contract coefficient inside the estimates
// (chKoeffDC, which "Отмена" does not undo), the signature lines and, before
// the window opens, the contract-price kind.

#include "UClassVidZatrat.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TCollSmetaDocument;
class TDogovorCena;
class TDogovorPriceParamsPage;
class TDogovorPriceTotalsPage;
class TNalog;
class TNorms;
class TfmClassPayFSS;
class TfmClassStructSmtCost;

class TfmDogovorPrice : public QDialog {
public:
    // A project without an active tax variant gets the message and the
    // window is not set up (Ready false): it is not to be shown.
    TfmDogovorPrice(QWidget *owner, int lang, TVidZatrat vzK, TCollSmetaDocument &proj);
    ~TfmDogovorPrice() override;

    bool Ready() const { return FReady; }
    // Set by "Применить".
    bool Apply = false;

    TDogovorCena &Dc() const { return *FDc; }
    TNalog &CurNalog() const { return *FCurNalog; }
    TDogovorPriceParamsPage *ParamsPage() const { return FParams; }
    TDogovorPriceTotalsPage *TotalsPage() const { return FTotals; }

    // The recalculation after every edit: the copy computed over the
    // project's sums, every figure shown anew.
    void LoadNorms();

    // Reactions (also for tests).
    // A field of the column "Норма" (to Norma) or "Договорная цена" (to the
    // copy and Norma2) left: a number is taken, anything else refused.
    void NormFieldLeft(QLineEdit *field);
    // The design grade left, or stepped with its buttons (wrapping round).
    void RazrSmtLeft();
    void RazrSmtStep(bool up);
    // The buttons of the norm fields: the norm choice, the 2008 base norm.
    void e_NormaButtonClick();
    void edNorma2008ButtonClick();
    void DefaultFSSClick();
    // The manual coefficient switch and field of a kind (1, 2 or 4).
    void KoefByUserClicked(TVidZatrat kind, bool checked);
    void KoefFieldLeft(TVidZatrat kind);
    void PrintCalcClicked(bool checked);
    void StructStClicked(bool checked);
    void KoeffDCClicked(bool checked);
    void PrintFieldsLeft();
    void ApplyClick();
    void PrintClick();
    void SignsClick();
    void SaveTemplateClick();
    void LoadTemplateClick();

    // The file of a template: save (with the filter of the kind, 1 the
    // whole price, 2 the structure) or open; empty when cancelled.
    std::function<QString(bool save, int filter)> AskTemplateFile;
    // The norm choice: true when applied with a norm, which is copied into
    // `chosen`. Tests replace it.
    std::function<bool(const TNorms &inUse, TNorms &chosen)> ChooseNorm;

    QTabWidget *Pages() const { return pcMain; }
    QTabWidget *StructPages() const { return pcStruct; }
    QAction *Action(const char *name) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    QWidget *BuildZPPage();
    QWidget *BuildStructPage();
    QWidget *StructTab(TVidZatrat kind, const QString &caption, TfmClassStructSmtCost *&frame);
    QLineEdit *KoefField(TVidZatrat kind) const;
    QCheckBox *KoefSwitch(TVidZatrat kind) const;
    void ShowColumns();
    // Runs a reaction; a failure is shown and logged.
    void Guarded(const std::function<void()> &action);

    TCollSmetaDocument &FProj;
    std::unique_ptr<TDogovorCena> FDc;
    std::unique_ptr<TNalog> FCurNalog;
    const TNorms *FCurNorma = nullptr;
    TVidZatrat FvzK = vzNone;
    int FLang = 0;
    bool FReady = false;
    bool FLoading = false;
    bool FShown = false;
    double PreValue = 0;

    QTabWidget *pcMain = nullptr;
    QTabWidget *pcStruct = nullptr;
    TDogovorPriceParamsPage *FParams = nullptr;
    TDogovorPriceTotalsPage *FTotals = nullptr;
    QLineEdit *e_Norma = nullptr;
    QLineEdit *edNorma2008 = nullptr;
    QLineEdit *e_NormTime = nullptr;
    QLineEdit *e_NormTime2 = nullptr;
    QLineEdit *e_ZPMid = nullptr;
    QLineEdit *e_ZPMid2 = nullptr;
    QLineEdit *e_RazrMid = nullptr;
    QLineEdit *e_RazrMid2 = nullptr;
    QDoubleSpinBox *e_RazrSmt = nullptr;
    QLineEdit *e_RazrSmt2 = nullptr;
    QLineEdit *e_ZPSmt = nullptr;
    QLineEdit *e_ZPSmt2 = nullptr;
    QLineEdit *e_KoefZP = nullptr;
    QLineEdit *e_FSS = nullptr;
    QLineEdit *st_ProjKoef = nullptr;
    QLineEdit *st_IziskKoef = nullptr;
    QLineEdit *st_GeoKoef = nullptr;
    QCheckBox *chKoefByUserProj = nullptr;
    QCheckBox *chKoefByUserIzisk = nullptr;
    QCheckBox *chKoefByUserGeo = nullptr;
    QWidget *pan_FSS = nullptr;
    TfmClassPayFSS *fmFSS = nullptr;
    TfmClassStructSmtCost *fmStruProj = nullptr;
    TfmClassStructSmtCost *fmStruIzisk = nullptr;
    TfmClassStructSmtCost *fmStruGeo = nullptr;
};
