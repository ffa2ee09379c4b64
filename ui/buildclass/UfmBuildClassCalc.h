#pragma once
// The calculator window of the consequence class and the complexity
// category by ДСТУ-Н Б В.1.2-16:2013 (variants 0 and 1): the objects of a
// calculation in a grid with the consequences of the current one below,
// and an edit page for one object; class and category follow every input.
//
// The window edits the working list it is given (the caller's deep copy of
// the document's objects); only a confirmed window hands it back. Its entry
// point hands variant 2 to the window of the 2019 norm.

#include "UBcEditStart.h"
#include "UBuildClassCalc.h"
#include "UBuildClassReportSlots.h"
#include "UfmCustomMDI.h"
#include "UHiEcoDanger.h"

#include <QByteArray>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDataWidgetMapper;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTableWidget;
class QTreeWidget;
class QToolButton;
class TBuildClassParams;
class TCollBuildClass;
class TCollPodpis;
class TIBDatabase;
class TBcClickGuard;

// What a calculator window is opened on.
struct TBuildClassWindowArgs {
    TCollBuildClass *List = nullptr; // its result record is the document's
    const TCollPodpis *Signatures = nullptr;
    int LangReport = 1;
    int TypeRascheta = 0;
    QByteArray *Report = nullptr; // receives the stored report on OK
    QString ProjectGuid;
    QString EstimId;
    TIBDatabase *DB = nullptr;     // normative
    TIBDatabase *DBProj = nullptr; // projects
};

// The calculator and its rows, made before the window that shows them.
struct TBuildClassCalcHolder {
    TBuildClassCalcHolder(int typeRascheta, int langReport);
    ~TBuildClassCalcHolder();
    TBuildClassCalc FCalc;
    std::unique_ptr<TBuildClassRowModel> FModel;
};

class TfmBuildClassCalc : protected TBuildClassCalcHolder, public TfmParentDetailMDI {
public:
    TfmBuildClassCalc(QWidget *owner, int langReport, int typeRascheta, TIBDatabase *db, TIBDatabase *dbProj);
    ~TfmBuildClassCalc() override;

    // The window of the variant: this one for 0 and 1, the 2019 one for 2;
    // in browse state, with the report language and the variant set.
    static std::unique_ptr<TfmParentDetailMDI> CreateFormFactory(QWidget *owner, int langReport, int typeRascheta,
                                                                 TIBDatabase *db, TIBDatabase *dbProj);
    // Shows the window modally on the list. On OK the document's result is
    // computed into the list's result record, its construction name is the
    // first object's, the stored report is appended to the report bytes and
    // the result is true.
    static bool CreateParamsForm(QWidget *owner, const TBuildClassWindowArgs &args);

    // Takes the list, the signatures and the report target; builds the
    // caption and the rows, the first row current, the number counter.
    void Bind(TCollBuildClass *list, const TCollPodpis *signatures, const TBuildClassReportTarget &target);
    // The kinds of high-danger objects the window offers (read from the
    // projects database when it has one).
    void SetHiEcoDangerRows(std::vector<THiEcoDangerRow> rows) { FHiEcoRows = std::move(rows); }
    // The activity kinds of the 2019 norm the check tree lists (read from
    // the normative database when it has one).
    void SetActivityRows(std::vector<THiEcoDangerRow> rows);
    // The checked kinds of the tree: each ID followed by ",", in tree order.
    QString SaveObjhiEcoDanger() const;

    void UpdateFormCaption() override;
    void CreateMsWordReport(bool freshCopy) override;
    void SetState(TFormsState state) override;
    void SetButtonVisible() override;
    void UpdateButtonState(bool flag = false) override;
    void Insert() override;
    void Edit() override;
    void Delete() override;
    void Refresh() override;
    // Every way out passes the closing rule over what differs from what the
    // window was opened on: Yes saves the row being edited (one that cannot
    // be saved keeps the window) and hands the list back; a window closed
    // without confirming drops the field being typed in.
    void done(int r) override;

    TCollBuildClass *lData = nullptr;
    const TCollPodpis *lSignatures = nullptr;
    TBuildClassParams *lParams = nullptr;
    int32_t lDataIndex = 0;
    // Something differs from what the window was opened on: a row saved or
    // deleted here, or the row being edited (with its object) as it is
    // against what it was when its editing began. It follows the data
    // (UpdateChangeMark), not the keys typed.
    bool lWasChange = false;

    // Edit page.
    QComboBox *cbObjectType = nullptr;
    QLineEdit *edObjectName = nullptr;
    QLineEdit *edAlwaysPeople = nullptr;
    QLineEdit *edOncePeople = nullptr;
    QLineEdit *edOutsidePeople = nullptr;
    QToolButton *btnAlwaysPeopleSum = nullptr;
    QToolButton *btnOncePeopleSum = nullptr;
    QToolButton *btnOutsidePeopleSum = nullptr;
    QToolButton *btnAlwaysPeopleFormula = nullptr;
    QToolButton *btnOncePeopleFormula = nullptr;
    QToolButton *btnOutsidePeopleFormula = nullptr;
    QLineEdit *edObjectCount = nullptr;
    QLabel *lblObjectCount = nullptr;
    QLineEdit *edRatioMainAmount = nullptr;
    QLabel *lblRatioMainAmount = nullptr;
    QLineEdit *edAgeUse = nullptr;
    QLabel *lblAgeUse = nullptr;
    QToolButton *btnAgeUseHelp = nullptr;
    QLineEdit *edRatioAmortize = nullptr;
    QLabel *lblRatioAmortize = nullptr;
    QToolButton *btnRatioAmortizeFormula = nullptr;
    QLineEdit *edObjectAmount = nullptr;
    QLabel *lblObjectAmount = nullptr;
    QToolButton *btnObjectAmountFormula = nullptr;
    QToolButton *btnObjectAmountSelect = nullptr;
    QLineEdit *edLossEconomicAmount = nullptr;
    QLabel *lblLossEconomicAmount = nullptr;
    QToolButton *btnLossEconomicAmountFormula = nullptr;
    QToolButton *btnLossHelp = nullptr;
    QLineEdit *edLossEconomicSize = nullptr;
    QLineEdit *edMinimumWage = nullptr;
    QLabel *lblMinimumWage = nullptr;
    QToolButton *btnMinimumWageDefault = nullptr;
    QComboBox *cbLossCultureType = nullptr;
    QToolButton *btnLossCultureTypeClear = nullptr;
    QComboBox *cbSuspendTransportLevel = nullptr;
    QToolButton *btnSuspendTransportLevelClear = nullptr;
    QLineEdit *edHiEcoDanger = nullptr;
    QToolButton *btnHiEcoDangerSelect = nullptr;
    QToolButton *btnHiEcoDangerClear = nullptr;
    QCheckBox *chbObjectGO = nullptr;
    QCheckBox *chbObjectHighDang = nullptr;
    QCheckBox *chbRemont = nullptr;
    QComboBox *cbRemont = nullptr;
    // The 2019 norm: social losses, the total, the activity kinds.
    QGroupBox *gbLossSocial = nullptr;
    QLineEdit *edLossSocialAmount = nullptr;
    QToolButton *btnLossSocialAmountFormula = nullptr;
    QToolButton *btnLossSocialHelp = nullptr;
    QLineEdit *edLossItogResult = nullptr;
    QTreeWidget *tvHiEcoDanger415 = nullptr;
    QWidget *pnCulture = nullptr;
    QWidget *pnHiEcoDanger = nullptr;
    QLineEdit *edClassResult = nullptr;
    QLineEdit *edCategoryComplexity = nullptr;
    QLabel *lblCategoryComplexity = nullptr;
    // Grid page.
    QTableWidget *grFeatures = nullptr;
    // Report commands.
    QMenu *pmReport = nullptr;
    QAction *acReportOpen = nullptr;
    QAction *acReportUA = nullptr;
    QAction *acReportRU = nullptr;
    QAction *acReportUA1817 = nullptr;
    QAction *acReportRU1817 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // Esc cancels the row being edited, or leaves the window as "Выход"
    // does (asking when something was changed).
    void keyPressEvent(QKeyEvent *event) override;
    // Notes how a field lost the focus (see FFocusLeftWindow).
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void acSaveExecute() override;
    void acInsertExecute() override;
    void acEditExecute() override;
    void acCancelExecute() override;
    void acCloseExecute() override;
    void CurrentRowChanged() override;

private:
    void BuildEditPage();
    void BuildDetailPage();
    void BuildReportMenu();
    // Editors of the row.
    void MapEditor(QLineEdit *edit, TBcCol col);
    // A typed text reaches the row only whole and only when the rule of
    // typed values (BcTypedValue) takes it: while the field holds a text it
    // refuses, the row is as it was before the typing began (not the number
    // the first characters make).
    void Typed(TBcCol col, const QString &text);
    // Finishes the field being typed in, as leaving it does; every command
    // that reads the row calls it first and does nothing when it gives
    // false. A refused text: the user is told why, the row stays as it was
    // before the typing and the field shows that value again (false). A
    // taken one is in the row already; a number field then shows the value
    // in use (a whole number without the fraction typed, an amount in its
    // form).
    bool PostTyped();
    // Forgets the field being typed in without a word: its row's edits are
    // being dropped.
    void DropTyped();
    // Esc in the field being typed in: the row as it was before the typing
    // began, the refusal of its text (if any) forgotten.
    void UndoTyped();
    // Whether the row being edited or its object differ from what they were
    // when its editing began (FEditStart).
    bool RowChanged() const;
    // lWasChange from the data: a row saved or deleted in this window, or
    // the row being edited changed.
    void UpdateChangeMark();
    // A row was saved or deleted: the buttons and the mark follow.
    void ListChanged();
    // Connects a command of the edit page or of the report: it runs once
    // the field being typed in is finished, not at all when its text is
    // refused.
    template <class Sender, class Signal, class Work>
    void Command(Sender *sender, Signal signal, Work work);
    // Tells the user why the value is refused for the column (true), or
    // takes it (false): the one rule of every calculation, BcValueRefusal.
    bool Refused(TBcCol col, double value);
    void SetRowValue(TBcCol col, const QVariant &value);
    void ShowRow();
    void SyncCombos();
    void SetObjectTypeControlState(bool single);
    void ShowHiEcoDanger();
    QString HiEcoDangerText(int id) const;
    // The object of the current row; none when there is none.
    TBuildClassObject *CurrentObject() const;
    void UpdateListRecord(int row);
    void UpdateFeatures();
    // Buttons of the edit page.
    void PeopleFormula(QLineEdit *edit, TBcCol count, TBcCol formula);
    void ObjectAmountFormula();
    void ObjectAmountSelect();
    void RatioAmortizeFormula();
    void LossEconomicAmountFormula();
    void HiEcoDangerSelect();
    void AgeUseExit();
    void LossSocialAmountFormula();
    void FillActivityTree();
    void ActivityChecked();
    bool Editing() const { return lFormsState == fsModify || lFormsState == fsInsert; }
    void LoadTemplateDefault(int lang);
    void OpenMsWordReport();
    TBuildClassReportRequest ReportRequest() const;

    QDataWidgetMapper *FMapper = nullptr;
    std::vector<THiEcoDangerRow> FHiEcoRows;
    std::vector<THiEcoDangerRow> FActivityRows;
    TIBDatabase *FDB;
    TIBDatabase *FDBProj;
    bool FShown = false;
    bool FSyncing = false;
    // Cancelling the row being edited asks as leaving the window does.
    TCloseGuard FRowGuard;
    // The closing's Yes saved: the window hands the list back.
    bool FAcceptOnLeave = false;
    // The field being typed in and its row before the typing began; why its
    // text is refused (empty while it is taken).
    int FTypingCol = -1;
    TBuildClassRow FTypingBefore;
    QString FRefusedText;
    // The field lost the focus to another window (a box or a dialog opening,
    // another program): that does not finish it, so that a question asked
    // while a text is being typed is not covered by the text's refusal.
    bool FFocusLeftWindow = false;
    // The field lost the focus to a mouse press elsewhere on the page.
    bool FFocusLeftByClick = false;
    // Keeps a click from running whose press finished a field with a text
    // that was refused.
    TBcClickGuard *FClickGuard = nullptr;
    // A row was saved or deleted since the window opened: the working list
    // differs from the caller's, whatever becomes of a later row's edits.
    bool FListChanged = false;
    // The row being edited when its editing began, and its object.
    TBcEditStart FEditStart;
};

// The calculator window of the ДСТУ 8855:2019 calculations (variant 2).
class TfmBuildClassCalc8855 : public TfmBuildClassCalc {
public:
    TfmBuildClassCalc8855(QWidget *owner, int langReport, TIBDatabase *db, TIBDatabase *dbProj);
};
