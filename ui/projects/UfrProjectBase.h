#pragma once
// The project structure frame: page 1 of the project window. On the left
// the document tree of the open project (the project as the top node, one
// child per estimate, with numbers, names, states and sums); on the right
// the focused document's properties ("Общие"), coefficients, accruals,
// stage shares, kinds of design works and signatures. Its actions create,
// open, delete, restore, exclude, purge and save the documents.
//
// The frame reaches its project window only through IProjectFrameHost, and
// the dialogs of other libraries through the seam (UProjectSeam.h).

#include "UProjectFrameHost.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class IKoefPopr;
class ISmeta;
class QAction;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;
class TCollKoefProc;
class TCollKoefficent;
class TCollKoefficentDC;
class TCollPopravka;
class TCollSmetaDocument;
class TfmClassSmetaStadii;
class TfrVidProektRabot;
class TNaborCollSmetaStadii;
class TPodpisGrid;
class TPrintDoc;
class TProjectTreeModel;
class TSmetaDocument;

class TfrProjectBase : public QWidget {
public:
    // Tabs of the detail page control, in order.
    enum TTab { tabCommon = 0, tabKoef, tabDopZat, tabStadii, tabVidRabot, tabSigns };
    // Columns of the coefficient grid.
    enum { kcImage = 0, kcName, kcNote, kcDefault, kcValue, kcCheck, kcCount };

    TfrProjectBase(IProjectFrameHost &host, QWidget *parent = nullptr);
    ~TfrProjectBase() override;

    // Loads the project of the GUID (kind 1: saved documents only, kind 0:
    // deleted ones too) or, fromObjects, shows the project in memory again;
    // focuses the estimate of focusGuid, else the project.
    // False when the project's documents could not be read (said, and the
    // window closes).
    bool LoadProject(const QString &guid, int kind, const QString &focusGuid, bool fromObjects);
    void SetFocusedDocument(const QString &guid);
    ISmeta *getCurDoc() const;
    TSmetaDocument *getCurSmeta() const;
    TCollSmetaDocument *getCurProj() const;
    int GetLangProj() const;
    int getSignsLang() const;
    // Recalculates the contract price and the project; with showMessage an
    // error is shown as a warning. Returns the error text.
    QString ProjectCalc(bool showMessage);
    void ChangeView();
    void SetCaption();
    void RetranslateLang();
    // The stage shares of the focused estimate from construction cost were
    // edited (the stage form's notification).
    void ReloadSmetaSmrSumByStadii();
    // The stage share form docked on its tab (made with the frame; the
    // project window may drop it before it goes).
    void CreateFormStadii();
    void DestroyFormStadii();
    TfmClassSmetaStadii *FormStadii() const { return fmClassSmetaStadii; }
    TfrVidProektRabot *VidRabotFrame() const { return frVidProektRabot1; }
    bool IsSmetaManual() const;
    void SetParamModify();
    bool Modified() const { return FModify; }

    // --- The right-hand grids.
    void LoadSmetaProperty(ISmeta *doc, int focusNum);
    void LoadKoef(TCollKoefficent *koef, int ownerKind, bool showCheck, TCollPopravka *poprav,
                  TCollKoefficentDC *koefDC, const QString &focusCode);
    void LoadSmetaManualRaschet(TSmetaDocument *smeta, const QString &focusVar);
    void LoadSigns(TPrintDoc *print, int lang);
    // Checks the kind of a form-2-П estimate: shows an error, offers to
    // re-form the additional costs of the other survey type. Returns the
    // error text.
    QString CheckSmetaKind2P(TSmetaDocument &smeta);

    // --- Document commands.
    void CreateDocument(QAction *sender);
    void OpenDoc();
    void DeleteSelected();
    void CancelDelete();
    void ShowDeletedDocs();
    // Saves the project; false (the failure logged and shown, everything
    // still marked and in the tree) when it could not be saved. During a
    // shut-down a conflicting save goes to a copy, and a save that fails
    // goes to a recovery file (true once that is written).
    bool SaveProject();
    // The program's end has begun: the project's changes go to a recovery
    // file at once, before anything can hold the program up, unless a job
    // of the window works on the project (its state is then half-made).
    // The file goes once the project is stored (SaveProject); a save that
    // fails replaces it with a newer one. Whether it was written.
    bool KeepSnapshotForRecovery();
    // A job of the window works on the project while one lives (a load, a
    // save, batch printing), letting events through meanwhile.
    class TJob {
    public:
        explicit TJob(TfrProjectBase &frame) : FFrame(frame) { ++FFrame.FJobs; }
        ~TJob() { --FFrame.FJobs; }
        TJob(const TJob &) = delete;
        TJob &operator=(const TJob &) = delete;

    private:
        TfrProjectBase &FFrame;
    };
    bool InJob() const { return FJobs > 0; }
    // The recovery file that holds the project's changes not yet stored;
    // empty when none.
    const QString &RecoveryFile() const { return FRecoveryFile; }
    void ClearDelDocs();
    void PurgeDeleted();
    void ExcludeSelected();

    // --- Project-level commands (the actions of the same names).
    void KoefSelClick();          // actKoefSel
    void KoeffAddClick();         // actKoeffAdd
    void KoefAddLineClick();      // actKoefAddLine
    void KoeffDelClick();         // actKoeffDel
    void KoefSendToBaseClick();   // actKoefSendToBase
    void NalogClick();            // actDopZat
    void PrintOptClick();         // actPrintOpt
    void DogovorCenaClick();      // actDogovorCena
    void DogCenaClick(int type);  // actDogCena (0), actDogovorCenaPokaz (1)
    void ActClick();              // actAct
    void IspolUpdateClick();      // actIspolUpdate
    void SignsCopyClick();        // actSignsCopy
    void SignsPasteClick();       // actSignsPaste
    void SignsDownClick();        // actSignsDown
    void PacketPrintClick();      // actPacketPrint
    void ProjectModifyClick();    // actProjectModify
    void RefreshProjClick();      // actRefreshProj
    // The coefficient grid: the value typed into a row, the name and print
    // note typed, a click on the check column, a double click.
    void KoefValueEdited(int row, const QString &text);
    void KoefNamesEdited(int row, const QString &name, const QString &note);
    void KoefCheckClicked(int row);
    void KoefDoubleClicked(int row);

    // --- The property grid's events, public for the window's keys.
    void CommitPropValue(int row, const QString &text);
    void PropEditButton();
    void SetActionsByNode();

protected:
    // The stage share form's notification (WM_SMETASTADII_CHANGE).
    bool event(QEvent *event) override;

public:

    QTreeView *Tree() const { return dxProject; }
    TProjectTreeModel *TreeModel() const { return FModel; }
    QTreeWidget *PropGrid() const { return dxCommon; }
    QTreeWidget *KoefGrid() const { return dxKoef; }
    QTreeWidget *DopZatGrid() const { return dxDopZat; }
    TPodpisGrid *SignGrid() const { return dxSigns; }
    QTabWidget *Tabs() const { return pcDocument; }
    QAction *Action(const QString &name) const;
    QMenu *DocMenu() const { return pmDocs; }
    // The tab carries the mark image (image 0).
    bool TabMarked(TTab tab) const;

private:
    // The project's changes written to a recovery file; whether they were.
    bool KeepInRecoveryFile();
    // A newer recovery file holds the changes: the older one goes.
    void UseRecoveryFile(const QString &file);
    // The project is stored: its recovery file goes.
    void DropRecoveryFile();
    void BuildTree();
    void BuildDetails();
    void BuildActions();
    QAction *AddAction(const QString &name, const QString &caption, const std::function<void()> &run);
    void ChangeNode();
    // The commands whose window is not bound: off, with the reason.
    void SetWindowCommands();
    void UpdateSmeta(TSmetaDocument &smeta);
    void UpdateVidRabot(ISmeta *doc);
    // "Виды проектных работ" on the focused estimate or the project.
    void VidRabotClick();
    void MarkStadiiTab(TSmetaDocument &smeta);
    // The stage sets of an estimate from construction cost, none for
    // another document.
    static TNaborCollSmetaStadii *StageSetsOf(ISmeta *doc);
    void LoadStadiiForm(TSmetaDocument &smeta);
    // The edit button of properties 13, 14, 19 and 29; false when nothing
    // changed.
    bool EditSmrProperty(TSmetaDocument &smeta, QTreeWidgetItem *item, int n);
    bool EditInspection(TSmetaDocument &smeta, QTreeWidgetItem *item);
    // Re-applies the cell's text as the property; false (the error shown,
    // the cell restored) when the document refused it.
    bool ReapplyProp(ISmeta &doc, QTreeWidgetItem *item, int n);
    void ShowProgress(const QString &text);
    // The stage form and the kinds-of-works frame let go of the documents
    // before the frame drops any.
    void DetachViews();
    void NumEdited(ISmeta &doc, const QString &text);
    void FocusIndex(const QModelIndex &index);
    std::vector<TSmetaDocument *> SelectedSmets() const;
    void AfterChange();
    // "Начисления": the additional-costs window on the project or on the
    // focused estimate.
    void DopZatCommand();
    // The value button of an estimate's additional cost.
    void DopZatLineCommand(const QString &var);
    void AddAndShow(std::unique_ptr<TSmetaDocument> smeta, bool applyKoef);
    void RestoreCell(QTreeWidgetItem *item, const QString &old);
    void PropRowChanged();
    // The signer chooser for the focused signature line.
    void ChooseSignName();
    bool ShowSetPropError(const QString &error, QTreeWidgetItem *item, const QString &old);
    void Repaint();
    // The item behind a row of the coefficient grid and its list kind (0
    // contract price, 1 coefficient, 2 correction); none for another row.
    IKoefPopr *KoefRowItem(int row, int *kind = nullptr) const;
    // Re-fills the coefficient grid for the focused document.
    void ReloadKoefGrid(const QString &focusCode);
    // The coefficient grid's events.
    void BuildKoefGridEvents();
    // Marks the focused document's coefficients changed and recalculates.
    void KoefChanged(ISmeta &doc);

    IProjectFrameHost &FHost;
    TProjectTreeModel *FModel = nullptr;
    QTreeView *dxProject = nullptr;
    QTabWidget *pcDocument = nullptr;
    QTreeWidget *dxCommon = nullptr;
    QTreeWidget *dxKoef = nullptr;
    QTreeWidget *dxDopZat = nullptr;
    QWidget *pan_Stadii = nullptr;
    TfrVidProektRabot *frVidProektRabot1 = nullptr;
    TfmClassSmetaStadii *fmClassSmetaStadii = nullptr;
    // What the two views show when they hold no document's data: the
    // kinds-of-works frame always reads its coefficients from the copy.
    std::unique_ptr<TNaborCollSmetaStadii> FNoStadii;
    std::unique_ptr<TCollKoefProc> FShownKoefProc;
    TPodpisGrid *dxSigns = nullptr;
    QToolButton *btnLangBase = nullptr;
    QMenu *pmDocs = nullptr;
    QMenu *menu_Lang = nullptr;
    QMenu *PopupMenu1 = nullptr;
    // The property editor the clipboard menu works on.
    QPointer<QLineEdit> FMenuEditor;
    std::vector<QAction *> FActions;

    QString FCaption;
    // The calculation failure last shown (empty after a sound one).
    QString FShownCalcError;
    bool FModify = false;
    int FJobs = 0;
    QString FRecoveryFile;
    bool fl_CloseUpCommonOn = false;
    int FSignsLang = -1;
    bool FDesignerShow = false;
    bool FLoadingProps = false;
    // The document the right-hand grids show.
    ISmeta *FShownDoc = nullptr;
    TPrintDoc *FShownPrint = nullptr;
};
