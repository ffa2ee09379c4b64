#pragma once
// The document windows of the main window. Every user command of the menus
// and tool bars is a virtual operation of TMDIChild that does nothing here;
// the normative base window and the project window implement the commands
// they serve. The main window calls the operation of a command's tag on the
// active child (MDICommandByTag), so a command the child does not serve has
// no effect.
//
// A child also tells the main window what it shows (its kind, the page of a
// project window, the state of its frames' actions): the main window
// mirrors that in its tabs, tool bars and actions while the program idles.

#include "UMDIChildState.h"

#include <QString>
#include <QWidget>

class QAction;
class QCloseEvent;
class TMDIChild;

// What children need of the main window; the main window implements it.
class IMDIFrame {
public:
    virtual ~IMDIFrame() = default;
    // A child was created (message 1228 with 0).
    virtual void ChildCreated(TMDIChild *child) = 0;
    // A child is closing; the main window reacts once the close is done
    // (message 1228 with 1, posted).
    virtual void ChildClosing(TMDIChild *child) = 0;
    // The "Окна" menu, where each child has its entry.
    virtual QAction *InsertWindowEntry(TMDIChild *child, const QString &caption) = 0;
    virtual void RemoveWindowEntry(QAction *entry) = 0;
    // The kinds-of-work indicator of the status bar.
    virtual void SetVidRabotIndicator(bool inClipboard) = 0;
    // A command of the main window's menus and tool bars by its object name
    // (e.g. "actCopy"); none when there is no such command.
    virtual QAction *Action(const QString &name) const = 0;
    // The normative base window at the price collection of the basis code;
    // with `useCurrent`, the collection the window shows already.
    virtual void OpenNormBaseByObosnov(const QString &code, bool useCurrent) = 0;
    // The language (0, 1) the normative base window shows.
    virtual void SetLangNormBase(int n) = 0;
};

// The main window of the program; none while it does not exist.
extern IMDIFrame *MDIFrame;

// A caption as the "Окна" menu shows it: at most 48 characters, then "...".
QString WindowMenuCaption(const QString &caption);

class TMDIChild : public QWidget {
public:
    explicit TMDIChild(QWidget *parent = nullptr);
    ~TMDIChild() override;

    // Called by the main window once the child sits in its MDI area: the
    // entry in the "Окна" menu and the notice of creation.
    void Attached();
    // The child's entry of the "Окна" menu; checked while it is active.
    QAction *MenuEntry() const { return itm2; }

    // --- What the main window reads.
    virtual TMDIChildKind Kind() const { return TMDIChildKind::Other; }
    // The page shown by a project window; pgNone for other windows.
    virtual int ActivePage() const { return pgNone; }
    virtual void SetActivePage(int) {}
    virtual TProjectFrameActions FrameActions() const { return {}; }
    // The estimating method of the project (0-5); -1 for other windows.
    virtual int ProjectTypeSmeta() const { return -1; }
    // The project's GUID; empty for other windows.
    virtual QString ProjectGuid() const { return QString(); }
    // The print language of the project (0, 1); -1 for other windows.
    virtual int ProjectLangPrn() const { return -1; }
    // The contract-price mode of the project (0, 1); -1 when none.
    virtual int DogCenaMode() const { return -1; }
    // The project name and the construction name of the estimate shown.
    virtual QString TargetCaption() const { return QString(); }
    // The structure frame's open-document and performers actions.
    virtual void OpenCurrentDocument() {}
    virtual void IspolUpdate() {}
    // The normative base window's search, and locating a basis code in it
    // (selecting its collection when asked).
    virtual void SearchInDB() {}
    virtual void LocateObosnov(const QString &, bool /*selectSbornik*/) {}
    // The normative base window: the favourites line its focused row would
    // add ("code : names"); empty when the row cannot be added.
    virtual QString FavoriteLine() const { return QString(); }
    // The normative base window: the collection tree is to be shown again.
    virtual void SetShowSbornikHide(bool) {}
    // The program's end has begun: work the window holds and has not stored
    // goes to a recovery file at once, before anything can hold the program
    // up (a project window's changed project); whether a file was written.
    virtual bool KeepSnapshotForRecovery() { return false; }

    // --- The commands (empty unless a descendant serves them).
    virtual void ClearBuffer() {}
    virtual void PasteFromBuffer();
    virtual void CreateNewSmeta2PProj() {}
    virtual void SearchRascFromBuffer() {}
    virtual void RetranslateLang();
    virtual void OpenManagerProj() {}
    virtual void OpenNormBas() {}
    virtual void ManagProj_FolderCreate() {}
    virtual void ManagProj_FolderRename() {}
    virtual void ManagProj_FolderDelete() {}
    virtual void ManagProj_ProjectCreate() {}
    virtual void ManagProj_ProjectDelete() {}
    virtual void ManagProj_ProjectMove() {}
    virtual void ManagProj_ProjectModify() {}
    virtual void ManagProj_FolderRecover() {}
    virtual void ManagProj_Projectrecover() {}
    virtual void ManagProj_BinClear() {}
    virtual void ManagProj_ProjSaveToArh() {}
    virtual void ManagProj_ProjLoadFromArh() {}
    virtual void ManagProj_ProjSendTo35() {}
    virtual void ManagProj_ProjSendToEMail() {}
    virtual void Project_SmetaBaseAdd() {}
    virtual void Project_SmetaManualAdd() {}
    virtual void Project_SmetaSmrAdd() {}
    virtual void Project_SmetaExpertizaAdd() {}
    virtual void Project_SmetaSmrAdd_7_15() {}
    virtual void Project_SmetaExpertizaAdd_7_15() {}
    virtual void Project_SmetaCategoryAdd() {}
    virtual void Project_SmetaCategoryAdd8855() {}
    virtual void Project_SmetaBaseAddGL() {}
    virtual void Project_SmetaBaseAddGD() {}
    virtual void Project_SmetaObsAdd() {}
    virtual void Project_SmetaASUTPAdd() {}
    virtual void Project_SmetaAutoAdd() {}
    virtual void Project_Save() {}
    virtual void Project_Delete() {}
    virtual void Project_DeleteAll() {}
    virtual void Project_UnDelete() {}
    virtual void Project_ShowDelDoc() {}
    virtual void Project_Calc() {}
    virtual void Project_DopZat() {}
    virtual void Project_Property() {}
    virtual void Project_Raschet() {}
    virtual void Project_DogovorCena() {}
    virtual void ProjectRecalcNew() {}
    virtual void Project_DogCena() {}
    virtual void Project_DogCenaN() {}
    virtual void PrintDoc() {}
    virtual void PacketPrint() {}
    virtual void ActTotal() {}
    virtual void KoefficentAdd() {}
    virtual void KoefficentDel() {}
    virtual void KoefficentAddLine() {}
    virtual void KoefficentSel() {}
    virtual void SmetaAsuKoeffSel() {}
    virtual void SmetaRasc_Up() {}
    virtual void SmetaRasc_Down() {}
    virtual void SmetaRasc_ColorRasc() {}
    virtual void SmetaAsutpEdit() {}
    virtual void SmetaBase_RazdelAdd() {}
    virtual void SmateBase_RascAdd() {}
    virtual void SmateBase_RascInsert() {}
    virtual void SmetaBase_RascDelete() {}
    virtual void SmetaBase_Calc() {}
    virtual void SmateBase_RascAddCalc() {}
    virtual void SmetaBase_RascRefreshFromBase() {}
    virtual void SmetaBase_RascFindInBase() {}
    virtual void SmetaBase_VidRabot() {}
    virtual void SmetaBase_Popravki() {}
    virtual void SmetaBase_RascTextPos() {}
    virtual void SmetaBase_RascPrim() {}
    virtual void SmetaBase_RascRefreshFromBaseParam() {}
    virtual void SmetaBase_RascRefreshFromBaseProc() {}
    virtual void SmetaBase_RazdelIziskAdd() {}
    virtual void SmetaManual_NameEdit() {}
    virtual void SmetaManual_IspolAdd() {}
    virtual void SmetaManual_IspolChange() {}
    virtual void Smetaobs_RascUpdateFromDB() {}
    // `send`: rates go from the normative base to a chosen project window.
    virtual void CopySMT(bool /*send*/) {}
    virtual void CutSMT() {}
    virtual void PasteSMT(bool /*send*/) {}
    virtual void CopyPlusSMT() {}
    virtual void Refresh() {}
    virtual void SelectAll() {}
    virtual void CopyVidRabot();
    virtual void PasteVidRabot();
    virtual void FavoritesAdd() {}
    virtual void ChaptersDB() {}
    virtual void TechPart() {}
    virtual void WindowStateSave() {}
    virtual void ReshowView() {}

    // The messages that the clipboard and the dialogs send to a child
    // (1229-1233, 1235); each calls its operation.
    void HandleMessage(int message);

protected:
    // Closing: the main window is told once the close has gone through.
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *itm2 = nullptr;
    bool FAttached = false;
};

// The window messages of a child (WM_USER + n).
inline constexpr int WM_PASTEFROMBUFFER = 1229;
inline constexpr int WM_COPYPLUS = 1230;
inline constexpr int WM_CLEARBUFFER = 1231;
inline constexpr int WM_CREATESMETA2P = 1232;
inline constexpr int WM_SEARCHFROMBUFFER = 1233;
inline constexpr int WM_RETRANSLATE = 1235;
