#pragma once
// The act of completed work of an estimate document ("Акт выполненных
// работ"): the contract with its two organisations and sums, and the
// executions of the act on tabs, one act handed over per stage of the
// work, with their numbers, dates, texts and sums. The window works on a
// private copy of the caller's act; "Сохранить" copies it back. Every
// execution's derived sums (previous stages, advance, payable, VAT and
// single tax) are recalculated whenever a sum is committed.

#include "UCloseGuard.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ISmeta;
class QAction;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabBar;
class QTimer;
class QToolButton;
class QWidget;
class TActExecution;
class TActTotal;
class TCollDopZatrati;
class TCollSmetaDocument;

// Colours of the sum fields.
inline const QColor ActSumNegativeColor(255, 0, 0);
inline const QColor ActSumEditableColor(255, 255, 255);
inline const QColor ActSumInfoColor(255, 255, 225);

// What the act window reaches outside its own library; start-up binds it.
struct TActSlots {
    // The report window on the model of the execution of the act, shown
    // and freed.
    std::function<void(QWidget *owner, TCollSmetaDocument &project, TActExecution &exec, TActTotal &act)> Print;
};
TActSlots &ActSlots();

class TfmAct1 : public TGuardedDialog {
public:
    // The caller keeps the tax lines, the document, the project and its
    // act alive while the window lives; the act is overwritten only by
    // "Сохранить". Loading may ask whether to rebuild the act under the
    // project's tax variant.
    TfmAct1(QWidget *owner, const QString &nalogNameCurrent, TCollDopZatrati *nalogDz, ISmeta *smeta,
            TCollSmetaDocument *proj, int lang, TActTotal *act);
    ~TfmAct1() override;

    bool Apply() const { return FApply; }
    // The working copy.
    TActTotal &Act() const { return *FAct; }
    // The execution of the selected tab; none on "Нет выполнений".
    TActExecution *Exec() const { return FCurExec; }
    bool OverRemainder() const { return FbColor; }

    // Shows the act: organisations, contract, tabs; a first execution for
    // an act without any; the question when the tax variants differ.
    void LoadAct();
    // Commits the boxes, recalculates every execution and rebuilds the
    // tabs with the same execution selected.
    void RecalcExecutions();
    // The idle enablings of "Сохранить", "Печать" and the commit.
    void UpdateActions();

    // --- Commands.
    QAction *actPrint = nullptr;
    QAction *actSave = nullptr;
    QAction *actExit = nullptr;
    QAction *actRefreshOrg = nullptr;
    QAction *actAddExec = nullptr;
    QAction *actDelExec = nullptr;
    QAction *actSaveExec = nullptr;
    QAction *actReloadDoc = nullptr;

    // --- Contract.
    QLineEdit *edZakaz = nullptr;
    QLineEdit *edPodryad = nullptr;
    QToolButton *btZakazSel = nullptr;
    QToolButton *btZakazProp = nullptr;
    QToolButton *btPodryadSel = nullptr;
    QToolButton *btPodryadProp = nullptr;
    QLineEdit *edDogNum = nullptr;
    QDateEdit *deDogDate = nullptr;
    QLabel *lbSumDCwoNalogs = nullptr;
    QLineEdit *edSumDCwoNalogs = nullptr;
    QLineEdit *edSumDC = nullptr;
    QLineEdit *edSumNDS = nullptr;

    // --- Organisation properties panel.
    QFrame *pnOrg = nullptr;
    QLineEdit *edOrgFIO = nullptr;
    QLineEdit *edOrgDolgn = nullptr;
    QLineEdit *edOrgAdr = nullptr;
    QLineEdit *edOrgRS = nullptr;
    QLineEdit *edOrgMFO = nullptr;
    QLineEdit *edOrgBank = nullptr;
    QLineEdit *edOrgOKPO = nullptr;
    QLineEdit *edOrgCity = nullptr;
    QToolButton *btOrgApply = nullptr;
    QToolButton *btOrgCancel = nullptr;

    // --- Executions.
    QTabBar *tabExec = nullptr;
    QWidget *pnExec = nullptr;
    QWidget *pnSums = nullptr;
    QLineEdit *edExecNum = nullptr;
    QDateEdit *deExecDate = nullptr;
    QPlainTextEdit *memExecName = nullptr;
    QToolButton *btExecName = nullptr;
    QLineEdit *edNakNum = nullptr;
    QDateEdit *deNakDate = nullptr;
    QLineEdit *edRegion = nullptr;
    QPlainTextEdit *memDiscr = nullptr;
    QPlainTextEdit *memText = nullptr;
    QPlainTextEdit *memDopText = nullptr;
    QToolButton *btLang = nullptr;

    // --- Sums, by rows.
    QLineEdit *edDogOstatok = nullptr;
    QLineEdit *edSumLastVipWoNDC = nullptr;
    QLineEdit *edSumLastVipNDC = nullptr;
    QLineEdit *edSumLastVip = nullptr;
    QLineEdit *edSumLastVipNeoblag = nullptr;
    QLineEdit *edSumLastOpl = nullptr;
    QLineEdit *edProcVip = nullptr;
    QToolButton *btProc = nullptr;
    QLineEdit *edSumCurEtapWoNDS = nullptr;
    QLineEdit *edSumCurEtapNDS = nullptr;
    QLineEdit *edSumCurEtap = nullptr;
    QLineEdit *edSumAvansWoNDC = nullptr;
    QLineEdit *edSumAvansNDC = nullptr;
    QLineEdit *edSumAvans = nullptr;
    QLineEdit *edSumToPayWoNDC = nullptr;
    QLineEdit *edSumToPayNDC = nullptr;
    QLineEdit *edSumToPay = nullptr;
    // The captions of the sum rows, in screen order.
    std::vector<QLabel *> RowCaptions;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TSumBox {
        QLineEdit *Edit;
        int Row;
    };

    void BuildWindow();
    QWidget *BuildContract();
    QWidget *BuildExecution();
    QWidget *BuildSums();
    void BuildOrgPanel();
    QLineEdit *NewSumBox(const char *name, int row, bool editable);

    void ReloadAct();
    void LoadExecutions(TActExecution *select);
    void LoadExecution(TActExecution &exec);
    void ClearSums();
    void ShowContractSums();
    void ColourSum(QLineEdit *edit, double value);
    void ColourSums();
    // Commits the boxes into the working copy (only with an execution).
    void CommitExec();
    bool AnyExecBoxModified() const;
    void ClearModified();
    void SaveAct();
    void SwitchTab(int index);

    void AddExecution();
    void DeleteExecution();
    void ApplyPercent(bool fromEnter);
    void NumberOrDateLeft();
    void ExecDateChosen();
    void PrintExec();

    void ChooseOrganisation(bool customer);
    void OrgProperties(bool customer);
    void ApplyOrgPanel();
    void RefreshOrganisations();
    void HighlightRow(int row);

    TCollSmetaDocument *FProj = nullptr;
    ISmeta *FSmeta = nullptr;
    int FLang = 0;
    bool fl_Reload = false;
    bool FModifyExec = false;
    bool FbColor = false;
    int FOrgSel = 0;
    bool FLoading = false;
    TActTotal *FOrigAct = nullptr;
    std::unique_ptr<TActTotal> FAct;
    TCollDopZatrati *NalogDz = nullptr;
    QString NalogNameCurrent;
    bool FApply = false;
    TActExecution *FCurExec = nullptr;
    std::vector<TSumBox> FSumBoxes;
    QTimer *FIdle = nullptr;
};

// The act window on the caller's act (a copy the caller hands over): true
// when the user saved, the act then holding what was saved.
bool ShowActWindow(QWidget *owner, TActTotal &act, int lang, TCollSmetaDocument &project, ISmeta &doc,
                   TCollDopZatrati &taxLines, const QString &taxName);

// Binds the project structure's act command to the window.
void BindActWindow();
