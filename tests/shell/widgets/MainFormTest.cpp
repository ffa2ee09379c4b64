// The main window's command dispatch: every tagged action reaches its
// operation on the active document window, actions follow the active
// window, the autosave saves the active project, and an exception that ends
// a command is logged and shown. The news check's outcome on the start
// screen. The program's start-up: what it binds, and the windows that the
// main window's commands and the settings dialog then open.

#include "GuiTestSupport.h"
#include "IBDatabase.h"
#include "RepExport.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UArchivBase.h"
#include "UClassBorvinaUpdate.h"
#include "UBorvinaProgram.h"
#include "UClassSmeta.h"
#include "UClassSmetaStadii.h"
#include "UClassUserParams.h"
#include "UDocumentsModel.h"
#include "UEditorSeam.h"
#include "UProjectSeam.h"
#include "UfmAct.h"
#include "URatesContext.h"
#include "UMDICommands.h"
#include "UMainForm.h"
#include "unPreview.h"
#include "UShellLinks.h"
#include "UShellSlots.h"
#include "USmetaKinds.h"
#include "UBuildClassReportSlots.h"
#include "UInterfaceSmeta.h"
#include "UdmData.h"
#include "UfmCompany.h"
#include "UfmFavouriteDB.h"
#include "UfmKoeffAdd.h"
#include "UfmKoefficent.h"
#include "UfmListDilers.h"
#include "UfmParams.h"
#include "UReportParam.h"
#include "UfmProject.h"
#include "UfmDopZatrati.h"
#include "UfmFReport.h"
#include "UfmReportPackDlg.h"
#include "UfmVchasnoDocParams.h"
#include "UFReportCore.h"
#include "UFolderSummary.h"
#include "UClassDopzatrati.h"
#include "IBSQL.h"
#include "RepReport.h"
#include "UfrProjectBase.h"
#include "UNormBaseEditing.h"
#include "UNormBaseHost.h"
#include "unPreview.h"
#include "UfmSelectPodpisPersonDB.h"
#include "fmQVMessageBoxU.h"
#include "UPrintDogCena.h"
#include "UReportPack.h"
#include "UContractBind.h"
#include "ClassPrintDogCena.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QKeySequence>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <stdexcept>

namespace {

// A document window that records the operations called on it.
class TRecordingChild : public TMDIChild {
public:
    // The defaults make a project window on its structure page, so a test that only needs some
    // open project calls Add() with no arguments.
    explicit TRecordingChild(TMDIChildKind kind = TMDIChildKind::Project, int page = pgStructure)
        : FKind(kind), FPage(page)
    {
    }
    TMDIChildKind Kind() const override { return FKind; }
    // The page counts for the project kind alone. A NormBase child answers pgNone even when the
    // constructor got pgStructure, so the default argument cannot make it look like a project
    // page.
    int ActivePage() const override { return FKind == TMDIChildKind::Project ? FPage : pgNone; }
    // Project windows answer 0 and other kinds answer -1, so code that asks for the calculation
    // type can tell "type 0" from "no project".
    int ProjectTypeSmeta() const override { return FKind == TMDIChildKind::Project ? 0 : -1; }
    // Returns a field the test sets directly, so one open window can be asked again with another
    // mode.
    int DogCenaMode() const override { return DogCena; }
    void ReshowView() override { ++Reshown; }
    // -1 matches neither contract price choice; 0 goes with actDogCena and 1 with actDogCenaPokaz.
    int DogCena = -1;
    // Counted rather than kept as a flag, so a redraw that arrives twice would be noticed.
    int Reshown = 0;
    // Operation names in the order they were called. The tests clear the list before a command and
    // compare the whole of it, so an extra call fails as surely as a missing one.
    QStringList Calls;
    // The next operation raises this text.
    QString Fail;

// The operation's own identifier is turned into the recorded text, so REC(Refresh) records
// "Refresh". The Operation strings in TagRows must therefore be spelled exactly like the methods.
// Because of override, an operation that TMDIChild does not declare as virtual with this signature
// stops the build.
#define REC(op)                                                                                                        \
    void op() override { Record(QStringLiteral(#op)); }
    // An operation that takes no argument needs an entry here to be recorded; without one its call
    // goes to whatever TMDIChild does and Calls stays empty. CopySMT and PasteSMT take a flag and
    // are written out below the list.
    REC(ManagProj_FolderCreate) REC(ManagProj_FolderRename) REC(ManagProj_FolderDelete) REC(ManagProj_ProjectCreate)
    REC(ManagProj_ProjectDelete) REC(ManagProj_ProjectMove) REC(ManagProj_ProjectModify) REC(ManagProj_FolderRecover)
    REC(ManagProj_Projectrecover) REC(ManagProj_BinClear) REC(ManagProj_ProjSaveToArh) REC(ManagProj_ProjLoadFromArh)
    REC(ManagProj_ProjSendTo35) REC(ManagProj_ProjSendToEMail) REC(Project_SmetaBaseAdd) REC(Project_SmetaManualAdd)
    REC(Project_SmetaSmrAdd) REC(Project_SmetaExpertizaAdd) REC(Project_SmetaSmrAdd_7_15)
    REC(Project_SmetaExpertizaAdd_7_15) REC(Project_SmetaCategoryAdd) REC(Project_SmetaCategoryAdd8855)
    REC(Project_SmetaBaseAddGL) REC(Project_SmetaBaseAddGD) REC(Project_SmetaObsAdd) REC(Project_SmetaASUTPAdd)
    REC(Project_SmetaAutoAdd) REC(Project_Save) REC(Project_Delete) REC(Project_DeleteAll) REC(Project_UnDelete)
    REC(Project_ShowDelDoc) REC(Project_Calc) REC(Project_DopZat) REC(Project_Property) REC(Project_Raschet)
    REC(Project_DogovorCena) REC(ProjectRecalcNew) REC(Project_DogCena) REC(Project_DogCenaN) REC(PrintDoc)
    REC(PacketPrint) REC(ActTotal) REC(KoefficentAdd) REC(KoefficentDel) REC(KoefficentAddLine) REC(KoefficentSel)
    REC(SmetaAsuKoeffSel) REC(SmetaRasc_Up) REC(SmetaRasc_Down) REC(SmetaRasc_ColorRasc) REC(SmetaAsutpEdit)
    REC(SmetaBase_RazdelAdd) REC(SmateBase_RascAdd) REC(SmateBase_RascInsert) REC(SmetaBase_RascDelete)
    REC(SmetaBase_Calc) REC(SmateBase_RascAddCalc) REC(SmetaBase_RascRefreshFromBase) REC(SmetaBase_RascFindInBase)
    REC(SmetaBase_VidRabot) REC(SmetaBase_Popravki) REC(SmetaBase_RascTextPos) REC(SmetaBase_RascPrim)
    REC(SmetaBase_RascRefreshFromBaseParam) REC(SmetaBase_RascRefreshFromBaseProc) REC(SmetaBase_RazdelIziskAdd)
    REC(SmetaManual_NameEdit) REC(SmetaManual_IspolAdd) REC(SmetaManual_IspolChange) REC(Smetaobs_RascUpdateFromDB)
    REC(CutSMT) REC(CopyPlusSMT) REC(Refresh) REC(SelectAll) REC(CopyVidRabot) REC(PasteVidRabot) REC(FavoritesAdd)
    REC(ChaptersDB) REC(TechPart) REC(WindowStateSave)
#undef REC
    void CopySMT(bool send) override { Record(send ? QStringLiteral("CopySMT(true)") : QStringLiteral("CopySMT")); }
    // The flag becomes part of the recorded text. TagRows expects plain "PasteSMT" for tag 1032,
    // so a dispatch that passed true would record "PasteSMT(true)" and fail the comparison.
    void PasteSMT(bool send) override { Record(send ? QStringLiteral("PasteSMT(true)") : QStringLiteral("PasteSMT")); }

private:
    // Common end of all the recorded operations: first notes the name, then raises the prepared
    // failure if there is one.
    void Record(const QString &op)
    {
        // Noted before the possible throw, so a test can still see that the failing operation was
        // reached.
        Calls << op;
        // The exchange empties Fail while the exception is being built, so one setting of Fail
        // breaks one call and the next call succeeds. The text travels as UTF-8 in the exception,
        // which keeps Cyrillic messages intact.
        if (!Fail.isEmpty())
            throw std::runtime_error(std::exchange(Fail, QString()).toStdString());
    }
    // Fixed at construction; Kind() and the answers that depend on it cannot change while the
    // window is open.
    TMDIChildKind FKind;
    // Consulted only when FKind is Project.
    int FPage;
};

// Tag, operation and the actions that carry the tag, as the command table
// of the program's documentation gives them.
struct TTagRow {
    // Compared with the action's data() and passed to the dispatcher as it is.
    int Tag;
    // Must equal the text Record() stores for the operation.
    const char *Operation;
    // Action names separated by single spaces; several names mean that several menu or toolbar
    // actions share one tag.
    const char *Actions;
};
// One row for each tag. Tag 1040 is carried by four actions and 1042 by two, the other rows name
// one action each, so the 82 rows give 82 + 3 + 1 = 86 actions. A new command needs a row here,
// and the action total in the first test has to grow with it.
const TTagRow TagRows[] = {
    {1000, "ManagProj_FolderCreate", "actFolderCreate"},
    {1001, "ManagProj_FolderRename", "actFolderRename"},
    {1002, "ManagProj_FolderDelete", "actFolderDelete"},
    {1003, "ManagProj_ProjectCreate", "actProjectCreate"},
    {1004, "ManagProj_ProjectDelete", "actProjectDelete"},
    {1005, "ManagProj_ProjectMove", "actProjectMove"},
    {1434, "ManagProj_ProjectModify", "actProjectModify"},
    {1006, "ManagProj_FolderRecover", "actFolderRecover"},
    {1007, "ManagProj_Projectrecover", "actProjectRecover"},
    {1008, "ManagProj_BinClear", "actBinClear"},
    {1017, "ManagProj_ProjSaveToArh", "actProjectSaveToArh"},
    {1018, "ManagProj_ProjLoadFromArh", "actProjectLoadFromArh"},
    {1022, "ManagProj_ProjSendTo35", "actProjectSendTo35"},
    {1023, "ManagProj_ProjSendToEMail", "actProjectSendToEMail"},
    {1009, "Project_SmetaBaseAdd", "actSmetaAdd"},
    {1024, "Project_SmetaManualAdd", "actSmetaAdd3P"},
    {1026, "Project_SmetaSmrAdd", "actSmetaAddSMR"},
    {1432, "Project_SmetaExpertizaAdd", "actSmetaAddExpertiza"},
    {1435, "Project_SmetaSmrAdd_7_15", "actSmetaAddSMR_7_15"},
    {1436, "Project_SmetaExpertizaAdd_7_15", "actSmetaAddExpertiza_7_15"},
    {1433, "Project_SmetaCategoryAdd", "actSmetaAddCategory"},
    {1437, "Project_SmetaCategoryAdd8855", "actSmetaAddCategory8855"},
    {1400, "Project_SmetaBaseAddGL", "actSmetaAddGL"},
    {1410, "Project_SmetaBaseAddGD", "actSmetaAddGD"},
    {1420, "Project_SmetaObsAdd", "actSmetaAddObserve"},
    {1430, "Project_SmetaASUTPAdd", "actSmetaAddASUTP"},
    {1442, "Project_SmetaAutoAdd", "actSmetaAddAuto"},
    {1012, "Project_Save", "actSmetaSave"},
    {1010, "Project_Delete", "actSmetaDel"},
    {1438, "Project_DeleteAll", "actSmetaDeleteAll"},
    {1011, "Project_UnDelete", "actSmetaUnDel"},
    {1013, "Project_ShowDelDoc", "actSmetaShowDel"},
    {1014, "Project_Calc", "actProjectCalc"},
    {1015, "Project_DopZat", "actDopZat"},
    {1016, "Project_Property", "actProjectProp"},
    {1025, "Project_Raschet", "actRaschet"},
    {1027, "Project_DogovorCena", "actDogovorCena"},
    {1110, "ProjectRecalcNew", "actProjectRecalcNew"},
    {1439, "Project_DogCena", "actDogCena"},
    {1440, "Project_DogCenaN", "actDogCenaPokaz"},
    {1100, "PrintDoc", "actPrint"},
    {1102, "PacketPrint", "actPacketPrint"},
    {1150, "ActTotal", "actActTotal"},
    {1019, "KoefficentAdd", "actKoefficentAdd"},
    {1020, "KoefficentDel", "actKoefficentDel"},
    {1021, "KoefficentAddLine", "actKoefficentAddLine"},
    {1028, "KoefficentSel", "actDocKoefSel"},
    {1029, "SmetaAsuKoeffSel", "actSmetaASUKoef"},
    {1052, "SmetaRasc_Up", "actRascUp"},
    {1053, "SmetaRasc_Down", "actRascDown"},
    {1441, "SmetaRasc_ColorRasc", "actRascColor"},
    {1431, "SmetaAsutpEdit", "actSmetaAsutpEdit"},
    {1051, "SmetaBase_RazdelAdd", "actRazdelAdd"},
    {1040, "SmateBase_RascAdd", "actRascAdd actRascAdd3P actRascObsAdd actRascN2_Add"},
    {1041, "SmateBase_RascInsert", "actRascInsert"},
    {1042, "SmetaBase_RascDelete", "actRascDelete actRascN2_Del"},
    {1062, "SmateBase_RascAddCalc", "actRascAddCalc"},
    {1043, "SmetaBase_RascRefreshFromBase", "actRascReloadFromBase"},
    {1044, "SmetaBase_RascFindInBase", "actRascFindInDB"},
    {1045, "SmetaBase_VidRabot", "actVidRabot"},
    {1046, "SmetaBase_Popravki", "actPopravki"},
    {1047, "SmetaBase_RascTextPos", "actRascTextPos"},
    {1048, "SmetaBase_RascPrim", "actRascPrim"},
    {1049, "SmetaBase_RascRefreshFromBaseParam", "actRascRefreshParam"},
    {1050, "SmetaBase_RascRefreshFromBaseProc", "actRascRefreshProc"},
    {1055, "SmetaBase_RazdelIziskAdd", "actRazdelIziskAdd"},
    {1059, "SmetaManual_NameEdit", "actSmeta3PNameEdit"},
    {1060, "SmetaManual_IspolAdd", "actIspolAdd"},
    {1061, "SmetaManual_IspolChange", "actIspolChange"},
    {1054, "Smetaobs_RascUpdateFromDB", "actObsRascUpdateFromDB"},
    {1031, "CopySMT", "actCopy"},
    {1030, "CutSMT", "actCut"},
    {1032, "PasteSMT", "actPaste"},
    {1033, "CopyPlusSMT", "actCopyPlus"},
    {1034, "Refresh", "actRefresh"},
    {1035, "SelectAll", "actSelectAll"},
    {1036, "CopyVidRabot", "actCopyVidRabot"},
    {1037, "PasteVidRabot", "actPasteVidRabot"},
    {1200, "FavoritesAdd", "actFavoritesAdd"},
    {1300, "ChaptersDB", "actChaptersDB"},
    {1310, "TechPart", "actTechPart"},
    {1311, "WindowStateSave", "actWindowPosSave"},
};

// Gives each test a fresh, shown main window without the program's start-up bindings, and puts
// back the autosave settings that tests change in the global user parameters.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // CurUser() outlives the test, so its values are kept here and written back in TearDown().
        Saved = CurUser().AutoSaveInterval;
        SavedEnabled = CurUser().AutoSaveEnabled;
        Form = std::make_unique<TMainForm>();
        // Has to come before show(), because the flag decides whether showing the form runs its
        // initialisation.
        Form->SetRunInitOnShow(false);
        Form->show();
        // Lets the events queued by show() run before the test body starts.
        ProcessEvents();
    }
    void TearDown() override
    {
        // The form goes first, while the user parameters still hold the values the test gave them;
        // only then are the old ones restored.
        Form.reset();
        CurUser().AutoSaveInterval = Saved;
        CurUser().AutoSaveEnabled = SavedEnabled;
    }
    // Opens a recording window in the form and returns it for inspection. The pointer is borrowed:
    // the child lives inside a sub-window of the MDI area and goes with it, so tests must not
    // delete it themselves. A window just added becomes the active one, which several tests rely
    // on.
    TRecordingChild *Add(TMDIChildKind kind = TMDIChildKind::Project, int page = pgStructure)
    {
        // Plain new, since AddChild() puts the widget into the form's Qt parent tree, which then
        // owns it.
        auto *child = new TRecordingChild(kind, page);
        Form->AddChild(child);
        // Activation and menu changes may arrive as queued events; they are handled before the
        // caller looks at the form.
        ProcessEvents();
        return child;
    }
    // Makes a window added earlier the active one again. Adding a window moves the activation, so
    // a test with several windows must call this to choose.
    void Activate(TRecordingChild *child)
    {
        // The MDI area activates sub-windows, not the widgets inside them, hence the step to the
        // parent. A failed cast would give null, which tells Qt to deactivate the current window.
        Form->MDIClient()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(child->parentWidget()));
        ProcessEvents();
    }
    // Owned by pointer so that TearDown() can destroy the form before it restores the settings.
    std::unique_ptr<TMainForm> Form;
    // Autosave interval found by SetUp(), in the unit the setting uses: minutes.
    int Saved = 0;
    // Autosave switch found by SetUp().
    bool SavedEnabled = true;
};

// Walks TagRows twice over: through each named action and through the dispatcher directly.
// Afterwards the totals make sure that neither side has entries the other lacks.
TEST_F(MainFormTest, EveryTaggedActionCallsItsOperationOnTheActiveChild)
{
    TRecordingChild *child = Add();
    // The calls below are recorded on this child only if the form regards it as active.
    ASSERT_EQ(Form->ActiveChild(), child);
    int actions = 0;
    for (const TTagRow &row : TagRows) {
        const QString operation = QString::fromLatin1(row.Operation);
        // A row with four names, such as 1040, runs the inner loop four times, and each action
        // must lead to the same operation.
        for (const QString &name : QString::fromLatin1(row.Actions).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            SCOPED_TRACE(name.toStdString());
            QAction *action = Form->Action(name);
            // Stops the test on an unknown name, since the next line dereferences the action.
            ASSERT_TRUE(action);
            EXPECT_EQ(action->data().toInt(), row.Tag);
            // Emptied for each action; otherwise the second action of a row would find the first
            // one's call still in the list.
            child->Calls.clear();
            Form->MenuClick(action);
            // Exactly one call with this name: a missing call, a double call and a wrong operation
            // all fail here.
            EXPECT_EQ(child->Calls, QStringList{operation});
            ++actions;
        }
        // The high bits of a tag do not count.
        child->Calls.clear();
        // Bit 16 is added to the tag: 1000 becomes 66536 and must still run the operation of 1000.
        // The return value tells the caller that an operation was found.
        EXPECT_TRUE(DispatchMDICommand(*child, row.Tag | 0x10000));
        EXPECT_EQ(child->Calls, QStringList{operation});
    }
    // Catches a row or an action name dropped from the table, which the loop alone would pass over
    // in silence.
    EXPECT_EQ(actions, 86);
    // The comparison from the other side: a command added to the program's table without a row
    // here makes the sizes differ.
    EXPECT_EQ(MDICommands().size(), std::size(TagRows));

    // Tags without an operation do nothing.
    for (int tag : {0, 1038, 1039, 1056, 1057, 1058, 1201, 9999}) {
        // The numbers lie beside or between used tags, for example 1038 and 1039 between 1037 and
        // 1040, so a dispatcher that tested ranges instead of exact tags would be caught.
        child->Calls.clear();
        // False reports "no such command" to the caller; the empty list proves that no
        // neighbouring operation was run instead.
        EXPECT_FALSE(DispatchMDICommand(*child, tag)) << tag;
        EXPECT_TRUE(child->Calls.isEmpty()) << tag;
    }
}

// With no child open, ActiveChild() is null; a command has to end quietly instead of calling
// through it.
TEST_F(MainFormTest, WithoutADocumentWindowCommandsDoNothing)
{
    ASSERT_EQ(Form->ActiveChild(), nullptr);
    Form->MenuClick(Form->Action(QStringLiteral("actCopy")));
    Form->MenuClick(Form->Action(QStringLiteral("actSmetaSave")));
    // The enabled states are checked after an idle pass, called by hand so the test does not
    // depend on when the event loop goes idle.
    Form->EvAppIdle();
    EXPECT_FALSE(Form->Action(QStringLiteral("actPaste"))->isEnabled()) << "nothing to paste into";
    EXPECT_FALSE(Form->Action(QStringLiteral("actCut"))->isEnabled());
    EXPECT_FALSE(Form->Action(QStringLiteral("actSmetaSave"))->isEnabled());
    auto *tabs = FindByName<QTabBar>(Form.get(), QStringLiteral("tc_main"));
    ASSERT_TRUE(tabs);
    // The tab at index 0, which becomes current for project windows in the next test, is hidden
    // while no project is open.
    EXPECT_FALSE(tabs->isTabVisible(0));
}

// Opens a project and a normative-base window and switches between them, checking after each
// switch that the actions and the current tab belong to the window in front.
TEST_F(MainFormTest, ActionsAndTabsFollowTheActiveChild)
{
    TRecordingChild *project = Add(TMDIChildKind::Project, pgStructure);
    TRecordingChild *base = Add(TMDIChildKind::NormBase);
    // The base window was added last, but the activation is set explicitly so the check does not
    // rest on the order of adding.
    Activate(base);
    Form->EvAppIdle();
    auto *tabs = FindByName<QTabBar>(Form.get(), QStringLiteral("tc_main"));
    ASSERT_TRUE(tabs);
    EXPECT_FALSE(Form->Action(QStringLiteral("actPaste"))->isEnabled());
    EXPECT_TRUE(Form->Action(QStringLiteral("actSearchInDB"))->isEnabled());
    EXPECT_FALSE(Form->Action(QStringLiteral("actSmetaSave"))->isEnabled());
    // The normative base answers to tab 2 and the project to tab 0.
    EXPECT_EQ(tabs->currentIndex(), 2);
    // Enabled although the base window is in front: the tab depends on whether a project is open,
    // not on whether it is active, so the user can switch back.
    EXPECT_TRUE(tabs->isTabEnabled(0)) << "a project window exists";

    Activate(project);
    // Without another idle pass the actions would still show the states of the base window.
    Form->EvAppIdle();
    EXPECT_TRUE(Form->Action(QStringLiteral("actPaste"))->isEnabled());
    // Cut depends on the page as well as on the window kind: the child reports pgStructure, where
    // paste is on and cut is off.
    EXPECT_FALSE(Form->Action(QStringLiteral("actCut"))->isEnabled()) << "structure page";
    EXPECT_FALSE(Form->Action(QStringLiteral("actSearchInDB"))->isEnabled());
    EXPECT_TRUE(Form->Action(QStringLiteral("actSmetaSave"))->isEnabled());
    EXPECT_EQ(tabs->currentIndex(), 0);
}

TEST_F(MainFormTest, TheContractPriceChoiceShowsTheKindOfTheActiveProject)
{
    auto *menu = FindByName<QMenu>(Form.get(), QStringLiteral("pmDogCena"));
    ASSERT_TRUE(menu);
    TRecordingChild *project = Add();
    // The order matters: -1 comes after 1, so the last round proves that an existing check mark is
    // removed and not just never set.
    for (int mode : {0, 1, -1}) {
        project->DogCena = mode;
        // Stands in for opening the menu. The marks are worked out at that moment, so a mode
        // changed while the menu was closed is picked up.
        emit menu->aboutToShow();
        // With mode -1 both comparisons on the right are false, so neither action may be checked.
        EXPECT_EQ(Form->Action(QStringLiteral("actDogCena"))->isChecked(), mode == 0) << mode;
        EXPECT_EQ(Form->Action(QStringLiteral("actDogCenaPokaz"))->isChecked(), mode == 1) << mode;
    }
}

TEST_F(MainFormTest, TheWindowsMenuShowsShortCaptionsNewestFirst)
{
    // 60 characters are cut to the first 48 and three dots are added, giving a caption of 51
    // characters.
    EXPECT_EQ(WindowMenuCaption(QString(60, QLatin1Char('w'))), QString(48, QLatin1Char('w')) + QStringLiteral("..."));
    // A caption under the limit comes back unchanged, without dots.
    EXPECT_EQ(WindowMenuCaption(QStringLiteral("short")), QStringLiteral("short"));
    TRecordingChild *first = Add();
    TRecordingChild *second = Add();
    // Both entries must exist, since they are compared by pointer below and two nulls could match
    // nothing useful.
    ASSERT_TRUE(first->MenuEntry() && second->MenuEntry());
    auto *menu = FindByName<QMenu>(Form.get(), QStringLiteral("mmWindows"));
    ASSERT_TRUE(menu);
    // A copy of the list as it stands now; later changes of the menu do not alter it.
    const QList<QAction *> entries = menu->actions();
    // Guards the access to entries 3 and 4.
    ASSERT_GE(entries.size(), 5);
    // The first three places do not belong to these windows. The newest window takes index 3 and
    // pushes the older one to index 4.
    EXPECT_EQ(entries[3], second->MenuEntry());
    EXPECT_EQ(entries[4], first->MenuEntry());
    // Deleting the sub-window deletes the child inside it too, so second must not be used after
    // this line.
    delete second->parentWidget();
    ProcessEvents();
    // Only the pointer value kept in the copied list is compared here; the action itself is not
    // touched, as it may be gone with its window.
    EXPECT_FALSE(menu->actions().contains(entries[3]));
}

// Covers both halves of the autosave: which window a save reaches, and when the timer runs at all.
TEST_F(MainFormTest, AutosaveSavesOnlyTheActiveProject)
{
    CurUser().AutoSaveInterval = 5;
    CurUser().AutoSaveEnabled = true;
    // Reads the interval and the switch from the user parameters, so both are set before the call.
    Form->StartAutoSave();
    // The setting is in minutes and the timer in milliseconds: 5 becomes 300000.
    EXPECT_EQ(Form->AutoSaveIntervalMs(), 5 * 60 * 1000);

    TRecordingChild *inactive = Add();
    TRecordingChild *active = Add();
    // A third window that is no project, added last and therefore active until the next call.
    TRecordingChild *base = Add(TMDIChildKind::NormBase);
    Activate(active);
    // Called directly instead of waiting for the timer, which would take five minutes.
    Form->AutoSaveProjects();
    EXPECT_EQ(active->Calls, QStringList{QStringLiteral("Project_Save")});
    // An open project that is not in front is left alone, even though it could be saved too.
    EXPECT_TRUE(inactive->Calls.isEmpty());
    EXPECT_TRUE(base->Calls.isEmpty());

    Form->StopAutoSave();
    // An interval of 0 reported by the form means that no timer is running.
    EXPECT_EQ(Form->AutoSaveIntervalMs(), 0);
    // The interval is zeroed while the switch is still on, so this condition is tested by itself.
    CurUser().AutoSaveInterval = 0;
    Form->StartAutoSave();
    EXPECT_EQ(Form->AutoSaveIntervalMs(), 0) << "interval 0: no timer";
    // Back to a valid interval, so that the next result can come only from the switch.
    CurUser().AutoSaveInterval = 5;
    CurUser().AutoSaveEnabled = false;
    Form->StartAutoSave();
    EXPECT_EQ(Form->AutoSaveIntervalMs(), 0) << "switched off: no timer";
}

TEST_F(MainFormTest, AnExceptionThatEndsACommandIsShown)
{
    TRecordingChild *child = Add();
    // Makes the save throw once; the same text is then expected in the message box.
    child->Fail = QStringLiteral("Проект не сохранён: диск полон");
    // The box blocks MenuClick() until it is answered, so the check runs in the second function,
    // which receives the modal window while the first is still waiting.
    WithModal([&] { Form->MenuClick(Form->Action(QStringLiteral("actSmetaSave"))); },
              [](QWidget *box) {
                  EXPECT_EQ(BoxText(box), QStringLiteral("Проект не сохранён: диск полон"));
                  // Closes the box; without an answer the command would not return.
                  Answer(box, IDOK);
              });
    // One entry means the save was tried once and not repeated after the error.
    EXPECT_EQ(child->Calls, QStringList{QStringLiteral("Project_Save")});
}

// A feed offering version 5.9.0, its texts carrying mark-up.
const char *const NewsFeed = R"(<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Новини Борвіни</title><description>Що нового</description>
<item><title>Вийшла версія 5.9.0 &lt;b&gt;</title><link>https://borvina.example/upd</link>
<guid>n1</guid><pubDate>01.12.2026</pubDate><description>Опис</description>
<update filever="5.9.0" filedate="01.12.2026"/></item>
</channel></rss>)";

// Takes the news check from its refusals to the notice, the link and the news tab, with a feed
// read from a local file so that no network is needed.
TEST_F(MainFormTest, TheNewsCheckShowsTheNoticeOfANewVersionAndTheNewsOnTheStartScreen)
{
    QTemporaryDir dir;
    const QString feed = dir.filePath(QStringLiteral("feed.xml"));
    {
        // The file object lives in its own block, so it is flushed and closed before the form
        // reads the feed.
        QFile f(feed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(NewsFeed);
    }
    QStringList opened;
    // Replaces the opening of a browser by a list. The function refers to the local list, so it
    // must be removed before the test ends.
    SetWebLinkOpener([&](const QUrl &url) { opened << url.toString(); });
    TUserParams &user = CurUser();
    // Both flags belong to the global user parameters and are written back at the end.
    const bool savedRss = user.fl_LoadRssNews, savedStart = user.fl_ShowStartScreen;
    user.fl_ShowStartScreen = true;
    // Starts from an empty list, so the one project added next is the only recent project on the
    // page.
    user.LastProj.Clear();
    user.LastProj.AddLastProj(QStringLiteral("{00000000-0000-0000-0000-000000000001}"), QStringLiteral("17"),
                              QStringLiteral("Школа №3"), QDateTime::currentDateTime());
    auto *panel = FindByName<QWidget>(Form.get(), QStringLiteral("panNewVersionLink"));
    auto *tabs = FindByName<QTabBar>(Form.get(), QStringLiteral("tc_StartWeb"));
    auto *page = FindByName<QTextBrowser>(Form.get(), QStringLiteral("wbProjList"));
    ASSERT_TRUE(panel && tabs && page);
    // The feed address is handed over as a command line argument with this prefix; a file path
    // serves as the address here.
    const QString address = QStringLiteral("rssurl:") + feed;

    // Nothing is read when the check failed, the command line refuses the
    // news, or the user does not read them.
    const struct {
        // Whether the check reached the news at all, as passed to OnExistRssNews().
        bool opened;
        QString argument;
        bool readsNews;
    } nothing[] = {
        {false, address, true},
        {true, QStringLiteral("-rss:no"), true},
        {true, address, false},
    };
    // Each row spoils one condition and leaves the other two good, so a condition that was ignored
    // would show up in its own row. The form can be reused because each round must leave the news
    // empty.
    for (const auto &c : nothing) {
        SCOPED_TRACE(c.argument.toStdString());
        // The program name takes the first place, as in a real argument list.
        Form->SetArguments({QStringLiteral("Borvina"), c.argument});
        user.fl_LoadRssNews = c.readsNews;
        Form->OnExistRssNews(c.opened);
        // isVisibleTo() asks whether the panel itself was hidden, regardless of whether the form
        // is on screen.
        EXPECT_FALSE(panel->isVisibleTo(Form.get()));
        EXPECT_TRUE(Form->News().AllNewsHtml.isEmpty());
    }

    Form->SetArguments({QStringLiteral("Borvina"), address});
    user.fl_LoadRssNews = true;
    // Shown before the news arrive, so the test covers news added to a start screen that already
    // exists.
    Form->ShowStartScreen();
    // Only the recent projects so far; the later count of 2 must come from the news.
    ASSERT_EQ(tabs->count(), 1);
    Form->OnExistRssNews(true);
    EXPECT_TRUE(panel->isVisibleTo(Form.get()));
    EXPECT_EQ(FindByName<QLabel>(Form.get(), QStringLiteral("lbNewVersion"))->text(),
              Tr(QStringLiteral("На сайте доступна новая версия ")) + QStringLiteral("5.9.0"));
    // The button leads to the link of the feed's item, which the replaced opener then records.
    FindByName<QPushButton>(Form.get(), QStringLiteral("btnNewVersionGo"))->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://borvina.example/upd")});
    // The news tab comes after the recent projects, whose page carries the
    // news as well.
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), Tr(QStringLiteral("Новости")));
    // The arriving news must not pull the user away from the recent projects.
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("Школа №3")));
    // The feed writes the title with &lt;b&gt;, which reads as <b> once the XML is parsed. It has
    // to be escaped again for the HTML page; otherwise it would turn into bold formatting and the
    // characters would be missing from the plain text.
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("Вийшла версія 5.9.0 <b>")));
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(page->toPlainText().contains(QStringLiteral("Вийшла версія 5.9.0 <b>")));
    // The same browser widget shows both tabs, so switching has to replace its content.
    EXPECT_FALSE(page->toPlainText().contains(QStringLiteral("Школа №3")));
    // Built again, the start screen keeps the news.
    Form->ShowStartScreen();
    // Still two: the rebuild neither loses the news tab nor adds a second one.
    EXPECT_EQ(tabs->count(), 2);

    // Drops the function that refers to the local list before that list goes out of scope.
    SetWebLinkOpener({});
    user.LastProj.Clear();
    user.fl_LoadRssNews = savedRss;
    user.fl_ShowStartScreen = savedStart;
}

// Binds the program as its start-up does and checks the outcome in three steps: the slots of the
// model, the main window with its links and seams, and the behaviour after that window is gone.
TEST(ProgramParts, StartUpBindsTheSlotsOfTheModel)
{
    const TProgramParts parts = BorvinaProgramParts();
    // Both parts are called below, and calling an empty function object would throw.
    ASSERT_TRUE(parts.BindModel);
    ASSERT_TRUE(parts.CreateMainWindow);
    // Fills global slots, so the checks on them come after this call and the bindings outlast the
    // test.
    parts.BindModel();
    const auto saved = CurUser().TypeSmetaDefault;
    // The setting is changed after binding and must still take effect, which shows that the
    // default is looked up on each call and not copied at start-up.
    CurUser().TypeSmetaDefault = 2;
    EXPECT_EQ(GetDefaultProjectType(), 2) << "new projects take the user's default method";
    // Restored at once, as the user parameters are shared with other tests.
    CurUser().TypeSmetaDefault = saved;
    EXPECT_TRUE(static_cast<bool>(ShowSmetaStadiiDialog));
    EXPECT_TRUE(static_cast<bool>(ConvE)) << "the preview exports to a workbook";
    EXPECT_TRUE(static_cast<bool>(ReportWorkbookWriter())) << "the report engine writes workbooks";
    EXPECT_TRUE(static_cast<bool>(RatesContext().ChooseFactorObserve));
    EXPECT_EQ(ArchivBaseKey, ArchivBaseKeySetting()) << "normative-base archives use the installation's key";
    EXPECT_EQ(UpdatePublicKey, UpdatePublicKeySetting()) << "update packages are checked with the publisher's key";
    EXPECT_TRUE(IsSmetaKindRegistered(tdCategory)) << "projects hold consequence-class calculations";
    // The report models open the print settings and clamp their margins to
    // the printer pages are laid out for.
    EXPECT_TRUE(static_cast<bool>(ReportSeams().ShowPrintSettings));
    // The contract-price windows print unapplied edits in the report window.
    EXPECT_TRUE(static_cast<bool>(PrintDocDogovorPrice));
    EXPECT_TRUE(static_cast<bool>(DogCenaPreview()));
    EXPECT_TRUE(static_cast<bool>(ReportPackSeams().CreateClassPrintDogCena)) << "batch printing's contract price";
    EXPECT_TRUE(static_cast<bool>(ContractSlots().PrintDogovorPrice)) << "the contract-price windows print";
    ASSERT_TRUE(static_cast<bool>(ReportSeams().PrinterPageCaps));
    const std::optional<TPrinterPageCaps> caps = ReportSeams().PrinterPageCaps();
    // The optional is dereferenced below, so an empty answer ends the test here.
    ASSERT_TRUE(caps.has_value());
    // A resolution of zero would be useless as a divisor when sizes are converted.
    EXPECT_GT(caps->LogPixelsX, 0);
    // The physical page includes the edges a printer cannot reach, so it can equal the printable
    // width but not be smaller.
    EXPECT_GE(caps->PhysicalWidth, caps->HorzRes);

    // The main window: the commands of the windows that exist are on, the
    // others off.
    TfmKoeffAdd::EditFormula = {};
    // The formula slot was emptied just before, so finding it filled later proves that making the
    // window binds it.
    std::unique_ptr<QWidget> window = parts.CreateMainWindow(nullptr);
    // A borrowed view of the window; window keeps the ownership, and form must not be used after
    // the reset below.
    auto *form = dynamic_cast<TMainForm *>(window.get());
    ASSERT_TRUE(form);
    const struct {
        const char *action;
        // Expected enabled state right after creation, with no document window open.
        bool on;
    } commands[] = {
        {"actSettings", true},   {"actCompany", true},      {"actFavoritesEdit", true}, {"actWhatsNew", true},
        {"actAbout2", true},     {"actKoefDB", true},      {"actIspolBase", true},     {"actOpenDB", true},
        {"actManagerProj", true}, {"actUpgradeList", true}, {"actPrintSettings", false},
        {"actBaseSaveToArchiv", true}, {"actBaseLoadFromArchiv", true}, {"N3", true}, {"N185", true},
        {"actVchasnoSend", true}, {"actVchasnoDocs", true},
    };
    for (const auto &c : commands) {
        EXPECT_EQ(form->Action(QString::fromLatin1(c.action))->isEnabled(), c.on) << c.action;
    }
    // Refers into the form, so it is valid only until the window is reset.
    const TMainFormLinks &links = form->Links();
    EXPECT_TRUE(links.CreateProjectWindow);
    EXPECT_TRUE(links.ManagerProgDLG) << "the project manager is part of the program";
    EXPECT_TRUE(links.ShowBaseArchive) << "the archive dialog of the normative base";
    EXPECT_TRUE(links.ShowDBIndex && links.CorrectES1) << "the search-name rebuild and the repair of 0ЭС1";
    EXPECT_TRUE(links.LoginUserLists) << "every login puts the executors' titles right";
    // The e-document service: sending a picked file or a printed report,
    // the documents window, the counterparty among the organisations.
    EXPECT_TRUE(links.SendDocForSign && links.ShowVchasnoDocs) << "the e-document commands";
    EXPECT_TRUE(ReportSendForSigning()) << "the report window sends its PDF for signing";
    EXPECT_TRUE(VchasnoSlots().SelectOrgan) << "the sending dialog chooses the counterparty";
    // The project window's status, progress and new-estimate message reach
    // the main window; the structure frame's dialogs print through it.
    EXPECT_TRUE(EditorSeam().StatusText && EditorSeam().Progress && EditorSeam().CreateNewSmeta2PProj);
    EXPECT_TRUE(ProjectSeam().PrintSMR && ProjectSeam().PrintExpertiza && ProjectSeam().PrintAuto);
    EXPECT_TRUE(ProjectSeam().PrintFolder) << "the folder summary goes to the report window";
    EXPECT_TRUE(ProjectSeam().SaveOpenProject) << "archiving saves the open project first";
    // The own preview, the stage dialog, the printed-document chooser and
    // the report window are part of the program, and so are the Word
    // reports of the consequence-class calculations.
    EXPECT_TRUE(EditorSeam().ShowPreview && ProjectSeam().StadiiDlg);
    EXPECT_TRUE(EditorSeam().SelectPrintDocument && EditorSeam().ShowReport);
    EXPECT_TRUE(EditorSeam().CategoryReport) << "a calculation prints as its Word report";
    EXPECT_TRUE(ProjectSeam().DeleteWordReports) << "a deleted project's report copies go with it";
    EXPECT_TRUE(BuildClassReportSlots().ShowReport && BuildClassReportSlots().HasReport)
        << "the calculator windows make their reports";
    EXPECT_TRUE(links.ShowWizardSmetaCreate && links.ShowObjectAnalog) << "the creation wizard, analogue objects";
    EXPECT_TRUE(ProjectSeam().SmetaCreate && ProjectSeam().SmetaSMRCreate && ProjectSeam().CategorySMRDlg);
    EXPECT_TRUE(ProjectSeam().SmetaASUTCreate && ProjectSeam().InitASUTPSmetaKoef) << "the automation estimate";
    EXPECT_TRUE(ProjectSeam().IspolList) << "the structure frame's performers list";
    EXPECT_TRUE(ProjectSeam().BuildClassParams) << "consequence-class calculations open in their window";
    EXPECT_TRUE(ProjectSeam().VidInspectionDlg) << "property 29 of a form-2-П estimate";
    EXPECT_TRUE(ProjectSeam().VidInspection3PDlg) << "property 29 of a form-3-П estimate";
    EXPECT_TRUE(links.HasPendingUpdates && links.InstallUpdates) << "the update check after login installs";
    EXPECT_TRUE(links.ShowInstalledUpdates && links.ShowUpdateMake) << "installed packages, the package builder";
    QAction *builder = form->Action(QStringLiteral("actUpdateCreate"));
    // Hidden and enabled are separate states: the action is not offered at first, but once made
    // visible it must work because its link is bound.
    EXPECT_FALSE(builder->isVisible()) << "the builder is the publisher's";
    builder->setVisible(true);
    EXPECT_TRUE(builder->isEnabled());
    // The backup copy of an opened project is written as its archive.
    EXPECT_TRUE(links.SaveProjectToArhive);

    // What the shell's dialogs reach: the main window's redraw, the
    // organisations and contacts of the project manager, the normative base
    // window and the coefficients window.
    TShellSlots &shell = ShellSlots();
    EXPECT_TRUE(shell.RedrawMDIChildren && shell.ChooseOrganisation && shell.ChooseContact);
    EXPECT_TRUE(shell.OpenNormBaseByObosnov);
    EXPECT_TRUE(shell.OpenIndexKoefWindow);
    EXPECT_TRUE(TfmKoeffAdd::EditFormula) << "the coefficient editor's formula button works";
    // The one slot expected to be empty at this point: no login has taken place in this test.
    EXPECT_FALSE(shell.SaveUserParams) << "the users database of the login stores the settings";
    // Handed over to the form in the next line and destroyed with it.
    auto *child = new TRecordingChild;
    form->AddChild(child);
    shell.RedrawMDIChildren();
    // Exactly one redraw for one call.
    EXPECT_EQ(child->Reshown, 1) << "message 1224 reaches every document window";
    window.reset();
    // The slot is still bound although its window is gone. The call must find that out and do
    // nothing instead of reaching into the destroyed form.
    shell.RedrawMDIChildren();
    // Empties the slots so that later tests do not inherit functions tied to this window.
    ShellSlots() = TShellSlots();
}

// Every seam a command of the program reaches, as the real start-up binds
// it (no fakes): a seam that a command reaches and nobody bound would make
// that command do nothing. The windows still being built elsewhere are
// allowed to be unbound only while the commands that reach them are off
// and say why.
TEST(ProgramParts, StartUpBindsEverySeamACommandReaches)
{
    const TProgramParts parts = BorvinaProgramParts();
    // Comes before the window is made, in the order of the real start-up.
    parts.BindModel();
    std::unique_ptr<QWidget> window = parts.CreateMainWindow(nullptr);
    auto *form = dynamic_cast<TMainForm *>(window.get());
    ASSERT_TRUE(form);
    // The short references keep the list below readable; their names also appear in the failure
    // messages.
    const TProjectSeam &p = ProjectSeam();
    const TEditorSeam &e = EditorSeam();
    const TShellSlots &sh = ShellSlots();
    const TMainFormLinks &l = form->Links();
// Pairs the text of the expression with its state, so SEAM(p.Act1) reports itself as "p.Act1". The
// cast is spelled out because a function object converts to bool only explicitly.
#define SEAM(x) {#x, static_cast<bool>(x)}
    // The states are taken once, when the array is built; a slot bound later would still count as
    // unbound.
    const std::pair<const char *, bool> bound[] = {
        // The project structure frame and its dialogs.
        SEAM(p.SmetaCreate), SEAM(p.SmetaASUTCreate), SEAM(p.InitASUTPSmetaKoef), SEAM(p.SmetaSMRCreate),
        SEAM(p.SmetaExpertizaDlg), SEAM(p.SmetaAutoDlg), SEAM(p.SmetaCategoryDlg), SEAM(p.PrintSMR),
        SEAM(p.PrintExpertiza), SEAM(p.PrintAuto), SEAM(p.PrintFolder), SEAM(p.CanPrintFolder), SEAM(p.StadiiDlg),
        SEAM(p.CategorySMRDlg), SEAM(p.SMRSquareCostDlg), SEAM(p.VidInspectionDlg), SEAM(p.VidInspection3PDlg),
        SEAM(p.DopZatrati), SEAM(p.DopZatLine), SEAM(p.VidProektRabotDlg), SEAM(p.DopZatratiDlg),
        SEAM(p.IziskRaschetSelect), SEAM(p.Progress), SEAM(p.IndexKoefDlg), SEAM(p.ChooseOrganisation),
        SEAM(p.PutProjectClip), SEAM(p.GetProjectClip), SEAM(p.SaveOpenProject), SEAM(p.ShowLetterActions),
        SEAM(p.KoefficentDlg), SEAM(p.KoefficentPick), SEAM(p.KoefficentPaste), SEAM(p.KoeffAddDlg),
        SEAM(p.FormulaPopravkiAdd), SEAM(p.PutKoeffClip), SEAM(p.PutSignsClip), SEAM(p.GetSignsClip),
        SEAM(p.PrintSettings), SEAM(p.IspolList), SEAM(p.ProjectProperties), SEAM(p.LoadCompany),
        SEAM(p.SaveProjectProperties), SEAM(p.PacketPrint), SEAM(p.Act1), SEAM(p.DogovorPrice),
        SEAM(p.DogovorPriceChange), SEAM(p.DCPokaz),
        // The project window.
        SEAM(e.IsSuspending), SEAM(e.StatusText), SEAM(e.Progress), SEAM(e.CreateNewSmeta2PProj),
        SEAM(e.OpenNormBase), SEAM(e.ShowPreview), SEAM(e.PrintRaschet),
        // The shell's dialogs.
        SEAM(sh.RedrawMDIChildren), SEAM(sh.OpenNormBaseByObosnov), SEAM(sh.OpenIndexKoefWindow),
        SEAM(sh.ChooseOrganisation), SEAM(sh.ChooseContact),
        // The main window's commands.
        SEAM(l.CreateProjectWindow), SEAM(l.CreateNormBaseWindow), SEAM(l.ManagerProgDLG),
        SEAM(l.SaveProjectToArhive), SEAM(l.OfferRecoveredProjects), SEAM(l.ShowWizardSmetaCreate), SEAM(l.ShowKoefWindow), SEAM(l.ShowSettings),
        SEAM(l.ShowIspolBase), SEAM(l.ShowCompanies), SEAM(l.ShowObjectAnalog), SEAM(l.EditFavorites),
        SEAM(l.ShowWhatsNew), SEAM(l.ShowAbout), SEAM(l.ListUsersProc), SEAM(l.ConnectDialog),
        // The model's and the windows' slots.
        {"NormBaseHost", NormBaseHost != nullptr}, {"RunRascEditor", static_cast<bool>(RunRascEditor)},
        {"RunPoprEditor", static_cast<bool>(RunPoprEditor)},
        {"TfmKoeffAdd::EditFormula", static_cast<bool>(TfmKoeffAdd::EditFormula)},
        {"TfmKoefficent::ClipboardKoef", static_cast<bool>(TfmKoefficent::ClipboardKoef)},
        {"PreviewPrintSettings", static_cast<bool>(PreviewPrintSettings)},
        {"ShowSmetaStadiiDialog", static_cast<bool>(ShowSmetaStadiiDialog)},
        {"ActSlots().Print", static_cast<bool>(ActSlots().Print)},
    };
#undef SEAM
    // EXPECT and not ASSERT, so one run names each unbound seam instead of stopping at the first.
    for (const auto &[name, on] : bound) {
        EXPECT_TRUE(on) << name << " is reached by a command but not bound at start-up";
    }

    // The windows other parts of the program bring: while one is not
    // there, every command that would open it is off and says why.
    auto project = std::make_unique<TCollSmetaDocument>();
    project->set_TypeSmeta(0);
    // Stands alone, outside the main window, and takes over the project. Its frame supplies the
    // actions examined below.
    TfmProject projectWindow(std::move(project), QString());
    // What the window reports to the main window, including the reasons for commands that are off.
    const TProjectFrameActions shown = projectWindow.FrameActions();
    // Each entry names a frame action and its counterpart in the main window; both have to agree
    // about the reason.
    for (const TWindowCommand &c : WindowCommands) {
        SCOPED_TRACE(c.FrameAction);
        QAction *a = projectWindow.Frame()->Action(QString::fromLatin1(c.FrameAction));
        ASSERT_TRUE(a);
        // An empty text means the window is available; any other text is the explanation for the
        // user.
        const QString why = MissingWindowReason(QString::fromLatin1(c.FrameAction));
        // The enabled state follows from the reason alone: on without one, off with one.
        EXPECT_EQ(a->isEnabled(), why.isEmpty());
        // An enabled command's tooltip is its text again.
        if (!why.isEmpty()) {
            EXPECT_EQ(a->toolTip(), why);
        }
        // An action that is not listed gives an empty string, which equals an empty reason, so
        // available windows pass this check as well.
        EXPECT_EQ(shown.Missing.value(QString::fromLatin1(c.MainAction)), why) << "the main window's twin";
    }
    window.reset();
    // Cleared after the window is gone, for the same reason as in the test above.
    ShellSlots() = TShellSlots();
}

// The program's main window as the start-up makes it, over a projects
// database with one organisation and its contact.
class ProgramWindows : public ::testing::Test {
protected:
    // The order is fixed: open the databases, add the rows, make the global data module point at
    // them, bind the model, and only then create the main window, whose dialogs read through that
    // module.
    void SetUp() override
    {
        // Both connections get their account before either is opened.
        for (TIBDatabase *db : {&Dm.DB, &Dm.DBProj})
            db->SetAccount(DefaultIBAccount());
        Dm.DB.SetDatabaseName(Dbs.Normative());
        Dm.DBProj.SetDatabaseName(Dbs.Projects());
        Dm.DB.Open();
        Dm.DBProj.Open();
        // The company goes in first because the contact below names it by id 1.
        ExecCommit(Dm.DBProj, QStringLiteral("insert into company (id, name, fullname, id_category) "
                                             "values (1, 'Альфа', 'ТОВ Альфа', 0)"));
        ExecCommit(Dm.DBProj, QStringLiteral("insert into contacts (id, name, dolgn, id_company) "
                                             "values (1, 'Іваненко І.І.', 'директор', 1)"));
        // Windows find the databases through this global pointer; the previous value is kept for
        // TearDown().
        SavedDm = std::exchange(dmData, &Dm);
        // An empty set of papers, so the settings dialog behaves the same on machines with and
        // without printers.
        TfmParams::SetPrinterSource([] { return TPrinterPapers{}; });
        const TProgramParts parts = BorvinaProgramParts();
        // Binding precedes the creation of the window here too.
        parts.BindModel();
        Window = parts.CreateMainWindow(nullptr);
        // An unchecked cast: the start-up tests above already establish that the created window is
        // a TMainForm.
        Form = static_cast<TMainForm *>(Window.get());
        // Must be set before show(), or the form's own initialisation would run over the prepared
        // databases.
        Form->SetRunInitOnShow(false);
        Form->show();
        ProcessEvents();
    }
    // Undoes SetUp() from the top: the window is destroyed while the data module and the slots it
    // may use are still in place.
    void TearDown() override
    {
        Window.reset();
        ShellSlots() = TShellSlots();
        TfmParams::SetPrinterSource({});
        // The member module is destroyed after this, so the global pointer must not keep referring
        // to it.
        dmData = SavedDm;
    }

    // The expected captions and messages in these tests are Russian, so the language is fixed.
    ScopedLanguage Language{QStringLiteral("ru")};
    QTemporaryDir Home;
    // Declared after Home because it takes its path; settings written under HOME land in the
    // temporary folder.
    ScopedEnv HomeEnv{"HOME", Home.path()};
    // Members are destroyed in reverse order, so Dm and its connections go before the databases
    // they are connected to.
    TTestDatabases Dbs;
    TdmData Dm;
    TdmData *SavedDm = nullptr;
    // Owner of the main window; TearDown() empties it early on purpose.
    std::unique_ptr<QWidget> Window;
    // The same window under its real type, valid only while Window holds it.
    TMainForm *Form = nullptr;
};

// Triggers each action as the menu would and identifies the dialog by its class, then closes it so
// the next command can run.
TEST_F(ProgramWindows, TheMainWindowsCommandsOpenTheirWindows)
{
    const struct {
        const char *action;
        // A plain function pointer suffices, because the checks capture nothing.
        bool (*isWindow)(QWidget *);
    } commands[] = {
        {"actSettings", [](QWidget *w) { return dynamic_cast<TfmParams *>(w) != nullptr; }},
        {"actCompany", [](QWidget *w) { return dynamic_cast<TfmCompany *>(w) != nullptr; }},
        {"actFavoritesEdit", [](QWidget *w) { return dynamic_cast<TfmFavouriteDB *>(w) != nullptr; }},
        {"actAbout2", [](QWidget *w) { return dynamic_cast<TfmListDilers *>(w) != nullptr; }},
        {"actKoefDB",
         [](QWidget *w) {
             // Browsing: opens on the index sets, nothing to apply.
             auto *koef = dynamic_cast<TfmKoefficent *>(w);
             // Opened from the menu, the window shows all seven sets and hides the apply button,
             // since no caller is waiting for a choice.
             return koef && koef->CurTabKind() == ktIndex && koef->Tabs().size() == 7 &&
                    !FindByName<QPushButton>(koef, QStringLiteral("btnApply"))->isVisible();
         }},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.action);
        // trigger() does not return until the modal dialog closes; the second function runs in
        // between.
        WithModal([&] { Form->Action(QString::fromLatin1(c.action))->trigger(); },
                  [&](QWidget *dialog) {
                      // EXPECT lets the function continue to the reject() below even when the
                      // class is wrong, so a failure does not leave the dialog open.
                      EXPECT_TRUE(c.isWindow(dialog)) << dialog->metaObject()->className();
                      static_cast<QDialog *>(dialog)->reject();
                  });
    }
}

TEST_F(ProgramWindows, TheIndexCoefficientSlotOpensTheCoefficientsWindowOnTheIndexSets)
{
    ASSERT_TRUE(ShellSlots().OpenIndexKoefWindow);
    TCollKoefficent list(QStringLiteral("К"));
    QString code, name;
    // Starts as true, so the false at the end must come from the slot and not from the initial
    // value.
    bool chosen = true;
    WithModal([&] { chosen = ShellSlots().OpenIndexKoefWindow(Form, list, 0, code, name); },
              [&](QWidget *dialog) {
                  auto *koef = dynamic_cast<TfmKoefficent *>(dialog);
                  ASSERT_TRUE(koef);
                  // Only the index sets are offered here, in contrast to the seven tabs of the
                  // menu command.
                  EXPECT_EQ(koef->Tabs(), std::vector<int>{ktIndex});
                  koef->reject();
              });
    // Closing the window without applying counts as "nothing chosen".
    EXPECT_FALSE(chosen);
}

// Goes through two choosers nested over the settings dialog and shows that the second one depends
// on the result of the first.
TEST_F(ProgramWindows, TheSettingsDialogChoosesTheOrganisationAndTheSignerInTheProjectsWindows)
{
    WithModal([&] { Form->Action(QStringLiteral("actSettings"))->trigger(); },
              [&](QWidget *dialog) {
                  auto *form = dynamic_cast<TfmParams *>(dialog);
                  ASSERT_TRUE(form);
                  ASSERT_TRUE(form->btnPodrChoose->isEnabled());
                  // The chooser opens over a dialog that is itself modal, so the helper is told
                  // which dialog lies underneath.
                  WithModalOver(dialog, [&] { form->btnPodrChoose->click(); },
                                [&](QWidget *companies) {
                                    auto *list = dynamic_cast<TfmCompany *>(companies);
                                    ASSERT_TRUE(list);
                                    // Moves to the row inserted by SetUp(); applying works on the
                                    // current row.
                                    ASSERT_TRUE(list->Locate(QStringLiteral("ID"), QStringLiteral("1")));
                                    FindByName<QAction>(list, QStringLiteral("actApply"))->trigger();
                                });
                  // The full name is shown, not the short name "Альфа" from the same row.
                  EXPECT_EQ(form->edPodr->text(), QStringLiteral("ТОВ Альфа"));

                  // The signer comes from the contacts of the organisation
                  // just chosen.
                  ASSERT_GT(form->tlPodpis->topLevelItemCount(), 0);
                  // The button for picking a name acts on the current row, so a row is selected
                  // before the button is checked.
                  form->tlPodpis->setCurrentItem(form->tlPodpis->topLevelItem(0));
                  ASSERT_TRUE(form->btnPickName->isEnabled());
                  WithModalOver(dialog, [&] { form->btnPickName->click(); },
                                [&](QWidget *chooser) {
                                    auto *contacts = dynamic_cast<TfmSelectPodpisPersonDB *>(chooser);
                                    ASSERT_TRUE(contacts);
                                    // Contact 1 belongs to company 1, so it can be found only if
                                    // the organisation chosen above was passed on.
                                    ASSERT_TRUE(contacts->FocusContact(QStringLiteral("1")));
                                    FindByName<QPushButton>(contacts, QStringLiteral("btnApply"))->click();
                                });
                  // The name of the contact lands in column 2 of the row that was selected.
                  EXPECT_EQ(form->tlPodpis->topLevelItem(0)->text(2), QStringLiteral("Іваненко І.І."));
                  // The two choices count as unsaved changes, so leaving asks first.
                  WithModalOver(dialog, [&] { form->btnExit->click(); },
                                [](QWidget *box) {
                                    EXPECT_EQ(BoxText(box), QStringLiteral("Сохранить изменения?"));
                                    // Answering "no" closes the dialog and leaves the stored
                                    // settings as they were.
                                    Answer(box, IDNO);
                                });
              });
}


TEST_F(ProgramWindows, ArchivingFirstSavesTheProjectOfTheFirstProjectWindow)
{
    ASSERT_TRUE(ProjectSeam().SaveOpenProject);
    // Must return quietly with no window open; it also makes sure that the row found later is not
    // written by this call.
    ProjectSeam().SaveOpenProject(); // no project window: nothing to save
    // Opens a project window over an unsaved project and returns it; the form owns the window and
    // the window owns the project.
    const auto open = [&](const QString &guid) {
        auto project = std::make_unique<TCollSmetaDocument>();
        // A readable text serves as the identifier, so the query below can look for both projects
        // by name.
        project->Guid = guid;
        project->Name = guid;
        project->MarkProp();
        auto *window = new TfmProject(std::move(project), QString());
        Form->AddChild(window);
        return window;
    };
    open(QStringLiteral("first-window"));
    // Opened last and therefore in front, yet the save is expected for the first window: the order
    // of opening decides, not the activation.
    open(QStringLiteral("second-window"));
    ProjectSeam().SaveOpenProject();
    // Asks for both projects and accepts only the first. A second row would mean that the other
    // window was saved too, an empty list that nothing was.
    EXPECT_EQ(QueryRows(Dm.DBProj, QStringLiteral("select PARENT from DOCUMENTS where TYPEDOC = -1 and PARENT in "
                                                  "('first-window', 'second-window')")),
              QStringList{"first-window"});
}

// The commands of the report window's forms, on the shipped templates:
// batch printing from the main menu (Ctrl+Shift+P) and from the structure
// opens its dialog, whose "Друк" prints the ticked documents through their
// forms into one report with the contents; "Печать расчета" of the
// additional costs and the folder summary open the report window on their
// forms.
TEST_F(ProgramWindows, BatchCalculationAndFolderSummaryReachTheirWindows)
{
    // The override is global, so its value is kept and put back on the last line of the test.
    const QString savedFolder = ReportProgramFolderOverride();
    ReportProgramFolderOverride() = QStringLiteral(BORVINA_DATA_DIR);

    auto owned = std::make_unique<TCollSmetaDocument>();
    owned->set_TypeSmeta(2);
    owned->Guid = GetNewId();
    owned->Name = QStringLiteral("Пакет");
    // Kept before the ownership moves into the window below; it stays valid as long as that window
    // is open.
    TCollSmetaDocument *project = owned.get();
    TSmetaDocument *smeta = nullptr;
    // Three kinds of estimate, so the batch has to find a form for each of them.
    for (const int kind : {tdObserve, tdASUTP, tdAuto}) {
        std::unique_ptr<TSmetaDocument> created = project->CreateSmeta(kind);
        ASSERT_TRUE(created);
        created->CodeSelf = GetNewId();
        // The number is built from the kind, which keeps the three numbers different.
        created->Num = QStringLiteral("%1-1").arg(kind);
        // Add() takes the ownership and returns the stored object, which is the pointer to use
        // from here on.
        TSmetaDocument *added = project->Add(std::move(created));
        // Keeps the first one added, the tdObserve estimate; later rounds leave it unchanged.
        smeta = smeta ? smeta : added;
    }
    // Emptied so that the line added below is the only one, which makes it calculation number 1 in
    // the printed title.
    smeta->Rasch->Clear();
    auto line = std::make_unique<TDopZatrati>();
    line->TypeZ = 1;
    line->FNameVar = QStringLiteral("ПП1");
    // Both entries get the same text, so the result does not depend on which of the two is
    // printed.
    line->Name[0] = line->Name[1] = QStringLiteral("Расчет");
    smeta->Rasch->Add(std::move(line));
    auto *window = new TfmProject(std::move(owned), QString());
    Form->AddChild(window);
    ProcessEvents();
    // Brings the enabled states of the main window's actions up to date with the new project
    // window.
    Form->EvAppIdle();

    // The batch of every document with its contents, numbered from 5.
    int parts = 0;
    const auto batchReport = [&](QWidget *dialog) {
        auto *report = dynamic_cast<TfmFReport *>(dialog);
        ASSERT_TRUE(report) << dialog->metaObject()->className();
        // Read while the report window is open, because its core is gone once the window is
        // closed.
        parts = report->Core().RepPartParamList.Count();
        TPreparedPages &pages = report->Report1().PreparedPages();
        // Null when no page was prepared, so the next check fails cleanly instead of reading a
        // missing page.
        const TReportObject *first = pages.Count() ? pages.Page(0).FindObject(QStringLiteral("mPageN")) : nullptr;
        EXPECT_TRUE(first && first->Text.contains(QStringLiteral("5"))) << "numbered from 5";
        // Closes the report and lets the click on the print button return.
        report->reject();
    };
    const auto batch = [&](QWidget *dialog) {
        auto *pack = dynamic_cast<TfmReportPackDlg *>(dialog);
        ASSERT_TRUE(pack) << dialog->metaObject()->className();
        pack->Pack().TickAll();
        FindByName<QCheckBox>(dialog, QStringLiteral("cbSequentiallyNP"))->setChecked(true);
        FindByName<QSpinBox>(dialog, QStringLiteral("seStartNPage"))->setValue(5);
        FindByName<QCheckBox>(dialog, QStringLiteral("cbPrintContents"))->setChecked(true);
        // Registered before the click: the click opens the report as a modal window and does not
        // return until it is closed, so it would be too late afterwards.
        WhenNextModalShows(dialog, batchReport, 30000);
        FindByName<QPushButton>(dialog, QStringLiteral("bbPrint"))->click();
        // Printing leaves the batch dialog open, so it is closed here to end the command.
        static_cast<QDialog *>(dialog)->reject();
    };
    QAction *batchAction = Form->Action(QStringLiteral("actPacketPrint"));
    EXPECT_EQ(batchAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    EXPECT_TRUE(batchAction->isEnabled());
    WithModal([&] { batchAction->trigger(); }, batch, 60000);
    // A project with DogovorCena prints one part more, hence 6 instead of 5.
    EXPECT_EQ(parts, project->DogovorCena ? 6 : 5) << "the documents and the contents";
    // Reset, so the number checked after the second run cannot be left over from the first.
    parts = 0;
    // The frame has its own action of the same name; it must open the same dialog as the main
    // menu.
    QAction *frameBatch = window->Frame()->Action(QStringLiteral("actPacketPrint"));
    ASSERT_TRUE(frameBatch && frameBatch->isEnabled());
    WithModal([&] { frameBatch->trigger(); }, batch, 60000);
    EXPECT_GE(parts, 5);

    // A memo of the form holds the text.
    const auto isReport = [](const char *file, const char *memo, const char *text) {
        // Builds a check for one report form. The arguments are captured by value because the
        // returned function runs after this one has ended.
        return [file, memo, text](QWidget *dialog) {
            auto *report = dynamic_cast<TfmFReport *>(dialog);
            ASSERT_TRUE(report) << dialog->metaObject()->className();
            // Only the file name is compared, since the folder depends on where the templates are
            // installed.
            EXPECT_EQ(QFileInfo(report->Report1().FileName).fileName(), QString::fromLatin1(file));
            ASSERT_GE(report->Report1().PreparedPages().Count(), 1);
            // The memo is looked up on the first page, whose existence the previous line has made
            // sure of.
            const TReportObject *o = report->Report1().PreparedPages().Page(0).FindObject(QString::fromLatin1(memo));
            ASSERT_TRUE(o) << memo;
            EXPECT_TRUE(o->Text.contains(QString::fromUtf8(text))) << o->Text.toStdString();
            report->reject();
        };
    };
    {
        // The costs window lives in its own block and is gone before the folder summary is
        // printed.
        TfmDopZatrati costs(Form, 2, project, smeta);
        QAction *print = costs.findChild<QAction *>(QStringLiteral("actPrintRaschet"));
        ASSERT_TRUE(print && print->isEnabled());
        // The "1" in the expected title is the single line put into the estimate above.
        WithModal([&] { print->trigger(); }, isReport("05.rep", "_mNameSmeta", "РАСЧЕТ № 1"));
    }
    TIBSQL sq(Dm.DBProj);
    // The folder is built around the project in memory, which has to outlive it; the open window
    // keeps it alive.
    TFolder folder(1, sq, sq, 0, project);
    ASSERT_TRUE(ProjectSeam().PrintFolder);
    WithModal([&] { ProjectSeam().PrintFolder(Form, folder); },
              isReport("11.rep", "_mFldWithTaxStr", "Итого по сводке затрат с налогами"));
    // Puts the template folder back for the tests that follow.
    ReportProgramFolderOverride() = savedFolder;
}

} // namespace
