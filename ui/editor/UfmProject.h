#pragma once
// The window of one open project. It owns the project for as long as it
// lives and shows it on one of five pages: the structure frame (page 1)
// and the editors of estimates on form 2-П, form 3-П, inspection and
// automation (pages 2-5). Estimates of the other kinds are edited in
// dialogs started from the structure frame.
//
// The main window reaches it through TMDIChild's command operations; the
// structure frame through IProjectFrameHost.

#include "UMDIChild.h"
#include "UProjectFrameHost.h"

#include <memory>

class ISmeta;
class ISmetaBaseView;
class ISmetaManualHost;
class QStackedWidget;
class TCollSmetaDocument;
class TfmDopZatHint;
class TSmetaDocument;
class TfrProjectBase;
class TfrSmetaASUTP;
class TfrSmetaBase;
class TRascenkaParent;
class TfrSmetaObserve;
class TfrSmetaManual;

class TfmProject : public TMDIChild, public IProjectFrameHost {
public:
    // Nothing is loaded here: the project is loaded when the window is
    // first shown (SetProjGuid).
    TfmProject(const QString &projGuid, const QString &smetaGuid, QWidget *parent = nullptr);
    // A project already in memory (loaded by the caller): the window takes
    // it and shows it without reading the database.
    TfmProject(std::unique_ptr<TCollSmetaDocument> project, const QString &smetaGuid, QWidget *parent = nullptr);
    ~TfmProject() override;

    // Loads the project of the GUID and shows it; then opens FSmetaGuid.
    void SetProjGuid(const QString &guid);
    // Opens the estimate of the GUID on its page (a dialog kind: only its
    // tree node is focused).
    void SetSmetaGuid(const QString &guid) override;
    void SetActivePage(int page) override;
    int ActivePage() const override { return FActivePage; }

    // The structure pop-up's choice (message 1124): focuses the document of
    // the GUID (the project when none matches; then page 1) and, on pages 2
    // and 3, opens it. An empty GUID does nothing.
    void SelectDocument(const QString &guid);

    TfrProjectBase *Frame() const { return frProjectBase; }
    TfrSmetaObserve *ObserveFrame() const { return frSmetaObserve; }
    // The drop-down list of additional-cost variable names that the
    // formula editors of the estimate pages open.
    TfmDopZatHint *VarNameHint() const { return fmVarNameHint; }
    TSmetaDocument *Smeta() const { return FSmeta; }
    // The page widget of a page number (1-5).
    QWidget *PageWidget(int page) const;
    ISmetaBaseView *SmetaBaseView() const;
    // The form-2-П estimate frame (page 2).
    TfrSmetaBase *SmetaBaseFrame() const { return frSmetaBase; }
    // The caption the window shows.
    QString ProjectCaption() const;

    // --- IProjectFrameHost.
    TCollSmetaDocument *Project() override { return FProj.get(); }
    void SaveProj1() override;
    void SaveProjCopy() override;
    // "Проект ... Был изменен. Сохранить изменения?": IDYES once saved,
    // IDNO, IDCANCEL (also when the save failed).
    int AskToSave() override;
    void CopySMT() override { CopySMT(false); }
    void PasteSMT() override { PasteSMT(false); }
    // Copies the selection of the page; on the estimate pages then deletes
    // the selected lines.
    void CutSMT() override;
    void ReloadProject() override;
    // Every page lets go of the estimate it shows.
    void ReleaseDocuments() override;
    void CloseProjectWindow() override;
    void SetWindowCaption(const QString &caption) override;
    bool CanShowPopup() override { return FCanShowPopup; }
    void SetCanShowPopup(bool value) override { FCanShowPopup = value; }

    // --- TMDIChild.
    TMDIChildKind Kind() const override { return TMDIChildKind::Project; }
    QString ProjectGuid() const override { return FProjGuid; }
    // --- What the main window reads while it idles.
    TProjectFrameActions FrameActions() const override;
    int ProjectTypeSmeta() const override;
    int ProjectLangPrn() const override;
    int DogCenaMode() const override;
    // The project name and the construction name of the estimate shown.
    QString TargetCaption() const override;
    void OpenCurrentDocument() override;
    void IspolUpdate() override;
    // Empties the clipboard, then copies the selection of the page: the
    // estimates of the structure page, the lines of an estimate page.
    void CopySMT(bool send) override;
    // Pastes what the clipboard holds for the page (estimates, lines; with
    // `send` the rates sent from the normative base) under the hourglass.
    void PasteSMT(bool send) override;
    // The kinds of design works of the form-2-П page's line.
    void CopyVidRabot() override;
    // Into the focused estimate from construction cost (structure page,
    // after the stage chooser) or the form-2-П page's line.
    void PasteVidRabot() override;
    // The default coefficients of a line added from the normative base,
    // read from the normative database for the project's method.
    virtual void SetKoeffDef(TRascenkaParent &line);

    // --- The commands served by a frame's action (UProjectCommands.h).
    void Project_SmetaBaseAdd() override { RunCommand("Project_SmetaBaseAdd"); }
    void Project_SmetaBaseAddGL() override { RunCommand("Project_SmetaBaseAddGL"); }
    void Project_SmetaBaseAddGD() override { RunCommand("Project_SmetaBaseAddGD"); }
    void Project_SmetaManualAdd() override { RunCommand("Project_SmetaManualAdd"); }
    void Project_SmetaSmrAdd() override { RunCommand("Project_SmetaSmrAdd"); }
    void Project_SmetaSmrAdd_7_15() override { RunCommand("Project_SmetaSmrAdd_7_15"); }
    void Project_SmetaExpertizaAdd() override { RunCommand("Project_SmetaExpertizaAdd"); }
    void Project_SmetaExpertizaAdd_7_15() override { RunCommand("Project_SmetaExpertizaAdd_7_15"); }
    void Project_SmetaCategoryAdd() override { RunCommand("Project_SmetaCategoryAdd"); }
    void Project_SmetaCategoryAdd8855() override { RunCommand("Project_SmetaCategoryAdd8855"); }
    void Project_SmetaObsAdd() override { RunCommand("Project_SmetaObsAdd"); }
    void Project_SmetaASUTPAdd() override { RunCommand("Project_SmetaASUTPAdd"); }
    void Project_SmetaAutoAdd() override { RunCommand("Project_SmetaAutoAdd"); }
    void Project_Save() override { RunCommand("Project_Save"); }
    void Project_Delete() override { RunCommand("Project_Delete"); }
    void Project_DeleteAll() override { RunCommand("Project_DeleteAll"); }
    void Project_UnDelete() override { RunCommand("Project_UnDelete"); }
    void Project_ShowDelDoc() override { RunCommand("Project_ShowDelDoc"); }
    void Project_Calc() override { RunCommand("Project_Calc"); }
    // Prints the focused document of the structure (PrintDocOn).
    void PrintDoc() override;
    void PacketPrint() override { RunCommand("PacketPrint"); }
    void Project_DopZat() override { RunCommand("Project_DopZat"); }
    void Project_Property() override { RunCommand("Project_Property"); }
    void Project_Raschet() override { RunCommand("Project_Raschet"); }
    void Project_DogovorCena() override { RunCommand("Project_DogovorCena"); }
    void Project_DogCena() override { RunCommand("Project_DogCena"); }
    void Project_DogCenaN() override { RunCommand("Project_DogCenaN"); }
    void ManagProj_ProjectModify() override { RunCommand("ManagProj_ProjectModify"); }
    void ActTotal() override { RunCommand("ActTotal"); }
    void KoefficentSel() override { RunCommand("KoefficentSel"); }
    void SmetaAsuKoeffSel() override { RunCommand("SmetaAsuKoeffSel"); }
    void SmetaAsutpEdit() override { RunCommand("SmetaAsutpEdit"); }
    void SmetaRasc_Up() override { RunCommand("SmetaRasc_Up"); }
    void SmetaRasc_Down() override { RunCommand("SmetaRasc_Down"); }
    void SmetaRasc_ColorRasc() override { RunCommand("SmetaRasc_ColorRasc"); }
    void SmetaBase_RazdelAdd() override { RunCommand("SmetaBase_RazdelAdd"); }
    void SmateBase_RascAdd() override { RunCommand("SmateBase_RascAdd"); }
    void SmateBase_RascInsert() override { RunCommand("SmateBase_RascInsert"); }
    void SmetaBase_RascDelete() override { RunCommand("SmetaBase_RascDelete"); }
    void SmetaBase_Calc() override { RunCommand("SmetaBase_Calc"); }
    void SmateBase_RascAddCalc() override { RunCommand("SmateBase_RascAddCalc"); }
    void SmetaBase_RascRefreshFromBase() override { RunCommand("SmetaBase_RascRefreshFromBase"); }
    void SmetaBase_RascFindInBase() override { RunCommand("SmetaBase_RascFindInBase"); }
    void SmetaBase_VidRabot() override { RunCommand("SmetaBase_VidRabot"); }
    void SmetaBase_Popravki() override { RunCommand("SmetaBase_Popravki"); }
    void SmetaBase_RascTextPos() override { RunCommand("SmetaBase_RascTextPos"); }
    void SmetaBase_RascPrim() override { RunCommand("SmetaBase_RascPrim"); }
    void SmetaBase_RascRefreshFromBaseParam() override { RunCommand("SmetaBase_RascRefreshFromBaseParam"); }
    void SmetaBase_RascRefreshFromBaseProc() override { RunCommand("SmetaBase_RascRefreshFromBaseProc"); }
    void SmetaBase_RazdelIziskAdd() override { RunCommand("SmetaBase_RazdelIziskAdd"); }
    void SmetaManual_NameEdit() override { RunCommand("SmetaManual_NameEdit"); }
    void SmetaManual_IspolAdd() override { RunCommand("SmetaManual_IspolAdd"); }
    void Smetaobs_RascUpdateFromDB() override { RunCommand("Smetaobs_RascUpdateFromDB"); }
    void SelectAll() override { RunCommand("SelectAll"); }
    void TechPart() override { RunCommand("TechPart"); }

    // --- The window's own commands and view operations.
    // Page 1: reloads the project from the database once the user agreed.
    void Refresh() override;
    // The window's place and panel heights into the window defaults.
    void WindowStateSave() override;
    void RetranslateLang() override;
    void ReshowView() override;
    void CreateNewSmeta2PProj() override;
    // Page 1: the structure shown again from the objects in memory.
    void RefreshProjFromClass(const QString &smetaGuid, bool showDeleted);
    // Pages 2-4: the estimate shown again from memory (page 2 after the
    // project's coefficients went down to its estimates with that code).
    void RefreshSmetaFromClass(int conversionCode);

    // --- Notifications of the windows the project window owns.
    // The additional-cost hint closed (its open type, the chosen name):
    // on page 2 the name goes into the formula being edited.
    void VarNameHintClosed(int openType, const QString &curVar);
    // The stage shares of the focused estimate from construction cost were
    // edited; handled once the editing is over.
    void PostStadiiChanged();
    // A percentage of the kinds of design works was edited: page 2
    // recalculates its line, once the editing is over.
    void PostVidRabotChanged();

    // --- Idle: the frame's performers command follows the focused node.
    void EvAppIdle();

    // --- Printing (the decision is in UPrintDispatch.h).
    // The document of the type through the chooser and the path its
    // answer leads to; smeta is none for the project.
    void PreviewDlg(int typeDoc, TCollSmetaDocument &project, TSmetaDocument *smeta);
    // The document through the report engine.
    void ShowPrint2P(int typeDoc, int subType, TCollSmetaDocument &project, TSmetaDocument *smeta);
    // The Word report of a consequence-class calculation; false when it
    // could not be built.
    bool SmetaDocumentCategoryReport(int typeDoc, TCollSmetaDocument &project, TSmetaDocument &calc);

    // The estimate editors' operations that the window forwards.
    virtual void SmetaBaseInsertVarName(const QString &name);
    virtual void SmetaBaseRecalcRasc(bool all);

    // Runs the operation's action on the active page; nothing when the
    // table names none there.
    void RunCommand(const char *operation);
    // Triggers a frame's action; a missing or disabled action does nothing.
    virtual void RunFrameAction(const QString &frame, const QString &action);

    // The modified state of the project (the frame's mark or the project's).
    bool Modified() const;
    // The program's end has begun: a changed project goes to its recovery
    // file at once, unless a job of the window works on it
    // (TfrProjectBase::KeepSnapshotForRecovery). Whether it was written.
    bool KeepSnapshotForRecovery() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Build();
    // The page-by-page steps of copy and paste.
    void CopySmets();
    void PasteSmets();
    void PasteSmeta2P(bool send);
    void PasteVidRabotSmr();
    // The close question and the saving before close: false keeps the
    // window open.
    bool CloseQuery();
    // The question (or the save while suspending) of a modified project.
    bool SaveBeforeClose();

    QString FProjGuid;
    QString FSmetaGuid;
    int FActivePage = 1;
    bool FCanShowPopup = true;
    bool FLoaded = false;
    bool FFromObjects = false;
    bool FClosing = false;
    std::unique_ptr<TCollSmetaDocument> FProj;
    TSmetaDocument *FSmeta = nullptr;

    QStackedWidget *FPages = nullptr;
    TfmDopZatHint *fmVarNameHint = nullptr;
    TfrProjectBase *frProjectBase = nullptr;
    TfrSmetaBase *frSmetaBase = nullptr;
    std::unique_ptr<ISmetaManualHost> FManualHost;
    TfrSmetaManual *frSmetaManual = nullptr;
    TfrSmetaObserve *frSmetaObserve = nullptr;
    TfrSmetaASUTP *frSmetaASUTP = nullptr;
};

// The open project window whose project holds the estimate; none when no
// window shows it.
TfmProject *ProjectWindowOf(const TSmetaDocument &smeta);

// Whether the frame's performers command is offered: the focused node
// holds the project or a form-3-П estimate, and the project has a form-3-П
// estimate.
bool IspolUpdateVisible(TCollSmetaDocument *project, ISmeta *focused);

// Shortens a text for a caption: at most 30 characters, else the first 30
// and "...".
QString ShortCaption(const QString &text);
