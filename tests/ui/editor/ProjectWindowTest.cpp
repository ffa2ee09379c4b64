// The project window on the fixture project of every kind (in memory):
// the page an opened estimate shows, the caption, the close question with
// its answers, the save without a question while the system suspends, and
// a save that fails while closing.

#include "ProjectWindowSupport.h"
#include "Translation.h"
#include "UClassUserParams.h"
#include "UMDICommands.h"
#include "UParamsDef.h"
#include "UfmDopZatHint.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Drives the project window on an in-memory project and checks which page, caption, focus and
// answers result. TTestProjectWindow records frame actions, reloads and editor operations in Ran
// and counts saves in Saves, so the tests check what was requested without running it. AnswerEach
// supplies the replies to modal boxes in the order they appear. Most tests loop over a table of
// cases, and those that compare Ran clear it just before the call under test, so that earlier page
// switches leave no trace.
TEST_F(ProjectWindow, OpensTheEstimateOnItsPageOrFocusesItOnTheStructurePage)
{
    // Each estimate of the fixture, in its order, and the page it opens on:
    // the four kinds with an editor page, the dialog kinds on page 1.
    const int pages[] = {pgSmeta2P, pgSmeta2P, pgSmeta2P, pgSmeta3P, pgStructure,
                         pgObserve, pgAsutp,   pgStructure, pgStructure, pgStructure};
    // Each pass replaces the window and the project, so no page or focus carries over from the
    // estimate before.
    for (int i = 0; i < int(std::size(pages)); ++i) {
        SCOPED_TRACE(i);
        Open(i);
        EXPECT_EQ(Window->ActivePage(), pages[i]);
        EXPECT_EQ(Window->PageWidget(pages[i])->isVisible(), true);
        // Exactly one page may be visible, so the four others are checked too.
        for (int p = pgStructure; p <= pgAsutp; ++p)
            if (p != pages[i]) {
                EXPECT_FALSE(Window->PageWidget(p)->isVisible()) << "page " << p;
            }
        // The tree focuses the estimate in every case, but Smeta() is set only when an editor page
        // shows it. For i = 4 the page is pgStructure, so item 4 is focused while Smeta() is null.
        EXPECT_EQ(Focused(), Proj().GetItem(i));
        EXPECT_EQ(Window->Smeta(), pages[i] == pgStructure ? nullptr : Proj().GetItem(i));
    }
}

// The caption starts with the 17 that Open() puts into NumInBase. Without an estimate it ends
// after the project name.
TEST_F(ProjectWindow, WithoutAnEstimateShowsTheStructureAndAnUnknownOneIsAnError)
{
    Open();
    EXPECT_EQ(Window->ActivePage(), pgStructure);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("17 - Проект"));

    // A fresh GUID matches no estimate. The error box is answered with OK, and the window must
    // stay usable on the structure page.
    AnswerEach({IDOK}, [&] { Window->SetSmetaGuid(GetNewId()); });
    EXPECT_EQ(Window->ActivePage(), pgStructure);
    EXPECT_EQ(Window->Smeta(), nullptr);
}

// The limit is tested from both sides: n30 has exactly 30 characters and must stay whole, n31 has
// one more and must be cut.
TEST_F(ProjectWindow, CaptionShortensNamesLongerThan30Characters)
{
    const QString n30(30, QLatin1Char('a'));
    const QString n31 = n30 + QLatin1Char('b');
    Open(0, n30);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("17 - ") + n30 + QStringLiteral(" \\ Документ 1"));
    // The name changes in the project without telling the window. The page switches below make it
    // build the caption again, and the structure page leaves the estimate out.
    Proj().GetItem(0)->NameStrojka = n31;
    Window->SetActivePage(pgStructure);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("17 - ") + n30);
    Window->SetActivePage(pgSmeta2P);
    // Each part is shortened on its own: the 30-character project name stays as it is, while the
    // 31-character estimate name becomes its first 30 characters and three dots.
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("17 - ") + n30 + QStringLiteral(" \\ ") + n30 + QStringLiteral("..."));
    Open(-1, n31);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("17 - ") + n30 + QStringLiteral("..."));
}

// Covers the combinations of a modified project, a suspending system and the user's answer. The
// result of close(), the visibility and the number of saves must agree.
TEST_F(ProjectWindow, ClosingAsksOnlyForAModifiedProject)
{
    struct Case {
        const char *name;
        bool modify;
        bool suspending;
        // Replies in the order of the boxes; an empty list stands for a close that asks nothing.
        std::vector<int> answers;
        bool closed;
        int saves;
    };
    // Suspending replaces the question by a save, but only for a modified project: the last case
    // closes with no save at all.
    const Case cases[] = {
        {"unmodified", false, false, {}, true, 0},
        {"yes", true, false, {IDYES}, true, 1},
        {"no", true, false, {IDNO}, true, 0},
        {"cancel", true, false, {IDCANCEL}, false, 0},
        {"suspending", true, true, {}, true, 1},
        {"unmodified suspending", false, true, {}, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        // The flag is copied into the hook, which stays installed until the fixture's destructor,
        // after the locals of this test are gone.
        EditorSeam().IsSuspending = [s = c.suspending] { return s; };
        if (c.modify)
            Window->Frame()->SetParamModify();
        bool closed = false;
        AnswerEach(c.answers, [&] { closed = Window->close(); });
        EXPECT_EQ(closed, c.closed);
        // The fixture still owns the window after close(), so its visibility and save count can be
        // read here.
        EXPECT_EQ(Window->isVisible(), !c.closed);
        EXPECT_EQ(Window->Saves, c.saves);
        if (!c.closed) {
            EXPECT_TRUE(Window->Modified());
        }
    }
}

// Both ways into the save on close are tried, after a Yes and while suspending. An error must stop
// the close in either case, or the changes would be lost with the window.
TEST_F(ProjectWindow, AFailedSaveOnCloseKeepsTheWindowAndTheMarks)
{
    for (bool suspending : {false, true}) {
        SCOPED_TRACE(suspending);
        Open();
        EditorSeam().IsSuspending = [suspending] { return suspending; };
        Window->FailSave = true;
        Window->Frame()->SetParamModify();
        // Starts as true, so the check below passes only if close() really returned false.
        bool closed = true;
        // The question (unless suspending), then the error of the save.
        AnswerEach(suspending ? std::vector<int>{IDOK} : std::vector<int>{IDYES, IDOK},
                   [&] { closed = Window->close(); });
        EXPECT_FALSE(closed);
        EXPECT_TRUE(Window->isVisible());
        // The recorder counts the attempt before it throws, so a failed save still counts as one.
        EXPECT_EQ(Window->Saves, 1);
        EXPECT_TRUE(Window->Modified());
        // SaveProj1 clears the estimates' marks only after the point where it throws, so a failure
        // leaves them set for another try.
        EXPECT_TRUE(Proj().GetItem(0)->ParamModify);
    }
}

// The result tells a caller whether it may go on: IDYES after a successful save, IDNO without one,
// IDCANCEL when it has to stop.
TEST_F(ProjectWindow, AskToSaveSavesOnYesAndStopsWhenTheSaveFailed)
{
    Open();
    Window->Frame()->SetParamModify();
    int answer = 0;
    AnswerEach({IDNO}, [&] { answer = Window->AskToSave(); });
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(Window->Saves, 0);
    Window->FailSave = true;
    AnswerEach({IDYES, IDOK}, [&] { answer = Window->AskToSave(); });
    // The user said Yes, but the save threw, so the answer is turned into IDCANCEL. Returning
    // IDYES here would let a caller drop unsaved changes.
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(Window->Modified());
    Window->FailSave = false;
    AnswerEach({IDYES}, [&] { answer = Window->AskToSave(); });
    EXPECT_EQ(answer, IDYES);
    // Two attempts in all: the failed one and the last one. The No added none.
    EXPECT_EQ(Window->Saves, 2);
}

// On the structure page a selection only moves the focus. On the 2-П and 3-П pages it also runs
// the open action, while on the observe page the estimate is focused without being opened.
TEST_F(ProjectWindow, SelectionByGuidFocusesTheDocumentAndOpensItOnEstimatePages)
{
    // Page shown before, the chosen document (estimate index, -1 the
    // project, -2 a GUID not in the project), then the focused estimate
    // (-1 the project), the page and whether the open action ran.
    struct Case {
        int page;
        int chosen;
        int focused;
        int pageAfter;
        bool opened;
    };
    // The open action is only recorded here, so the page does not follow the estimate: choosing
    // estimate 3 on pgSmeta2P stays there, though opening it for real would lead to pgSmeta3P. The
    // project and an unknown GUID both end on the structure page with the project focused.
    const Case cases[] = {
        {pgStructure, 4, 4, pgStructure, false}, {pgSmeta2P, 3, 3, pgSmeta2P, true},
        {pgSmeta3P, 0, 0, pgSmeta3P, true},      {pgObserve, 0, 0, pgObserve, false},
        {pgSmeta2P, -1, -1, pgStructure, false}, {pgSmeta3P, -2, -1, pgStructure, false},
    };
    Open();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << ' ' << c.chosen);
        Window->SetActivePage(c.page);
        Window->Ran.clear();
        const QString guid = c.chosen >= 0 ? Proj().GetItem(c.chosen)->CodeSelf
                             : c.chosen == -1 ? Proj().Guid
                                              : GetNewId();
        Window->SelectDocument(guid);
        // Focused() gives null when the current node is not an estimate, which is how the project
        // node is recognised.
        EXPECT_EQ(Focused(), c.focused >= 0 ? Proj().GetItem(c.focused) : nullptr);
        EXPECT_EQ(Window->ActivePage(), c.pageAfter);
        EXPECT_EQ(Window->Ran.contains(QStringLiteral("frProjectBase.actOpenDoc")), c.opened);
    }
    Window->Ran.clear();
    // An empty GUID must not run anything, unlike an unknown one, which moves to the structure
    // page.
    Window->SelectDocument(QString());
    EXPECT_TRUE(Window->Ran.isEmpty());
}

// Walks the whole command table over all five pages and compares what each command ran with the
// two lists below. A command found in neither list is expected to do nothing, so a new one that
// runs a frame action fails here until it is listed.
TEST_F(ProjectWindow, EachCommandReachesItsFrameActionOnItsPagesOnly)
{
    // Commands whose target depends on the page: tag, then the target on
    // pages 1-5 ("" where the command does nothing).
    struct PerPage {
        int Tag;
        // Indexed by page number minus one: tag 1052 on page 3 reads Target[2],
        // "frSmetaManual.RascMoveUp".
        const char *Target[5];
    };
    const PerPage perPage[] = {
        {1028, {"frProjectBase.actKoefSel", "frSmetaBase.actKoefSel", "", "frSmetaObserve.actKoeff", "frSmetaASUTP.actKoef"}},
        {1029, {"", "", "", "", "frSmetaASUTP.actKoef"}},
        {1431, {"", "", "", "", "frSmetaASUTP.actRascASUTPEdit"}},
        {1052, {"", "frSmetaBase.actRascMoveUp", "frSmetaManual.RascMoveUp", "frSmetaObserve.RascMoveUp", ""}},
        {1053, {"", "frSmetaBase.actRascMoveDown", "frSmetaManual.RascMoveDown", "frSmetaObserve.RascMoveDown", ""}},
        {1051, {"", "frSmetaBase.actRazdelAdd", "", "", ""}},
        {1040, {"", "frSmetaBase.actRascAdd", "frSmetaManual.actRascAdd", "frSmetaObserve.actRascAdd", ""}},
        {1042, {"", "frSmetaBase.actRascDelete", "frSmetaManual.actRascDel", "frSmetaObserve.actRascDel", ""}},
        {1044, {"", "frSmetaBase.actFindRascInDB", "", "frSmetaObserve.actFindRascInDB", ""}},
        {1045, {"frProjectBase.actVidRabot", "frSmetaBase.actVidRabot", "", "", ""}},
        {1055, {"", "frSmetaBase.actRazdelIziskAdd", "", "", ""}},
        {1035, {"", "frSmetaBase.actSelectAll", "", "", ""}},
        {1310, {"", "", "", "frSmetaObserve.TechPartOpen", "frSmetaASUTP.TechPartOpen"}},
        // The cut: the copy, then the frame's delete.
        {1030, {"", "frSmetaBase.actRascDelete", "", "", ""}},
    };
    // Commands that act the same on every page.
    const std::pair<int, const char *> everyPage[] = {
        {1009, "frProjectBase.actSmetaBaseCreate"},      {1400, "frProjectBase.actSmetaBaseIzCreate"},
        {1410, "frProjectBase.actSmetaBaseIzGDCreate"},  {1024, "frProjectBase.actSmetaResCreate"},
        {1026, "frProjectBase.actSmetaSMRCreate"},       {1435, "frProjectBase.actSmetaSMRCreate_7_15"},
        {1432, "frProjectBase.actSmetaExpertizaCreate"}, {1436, "frProjectBase.actSmetaExpertizaCreate_7_15"},
        {1433, "frProjectBase.actSmetaCategoryCreate"},  {1437, "frProjectBase.actSmetaCategoryCreate_8855"},
        {1420, "frProjectBase.actSmetaObserve"},         {1430, "frProjectBase.actSmetaASUTPCreate"},
        {1442, "frProjectBase.actSmetaAutoCreate"},      {1012, "frProjectBase.actProjectSave"},
        {1010, "frProjectBase.actSmetaDel"},             {1438, "frProjectBase.actSmetaDeleteAll"},
        {1011, "frProjectBase.actSmetaCancDel"},         {1013, "frProjectBase.actShowDelDocs"},
        {1014, "frProjectBase.actProjectCalc"},
        {1102, "frProjectBase.actPacketPrint"},          {1015, "frProjectBase.actDopZat"},
        {1016, "frProjectBase.actPrintOpt"},             {1025, "frProjectBase.actRaschet"},
        {1027, "frProjectBase.actDogovorCena"},          {1439, "frProjectBase.actDogCena"},
        {1440, "frProjectBase.actDogovorCenaPokaz"},     {1434, "frProjectBase.actProjectModify"},
        {1150, "frProjectBase.actAct"},                  {1441, "frSmetaBase.actRascColor"},
        {1041, "frSmetaBase.actRascInsert"},             {1062, "frSmetaBase.actRascCalcAdd"},
        {1043, "frSmetaBase.actRefreshFromDB"},          {1046, "frSmetaBase.actPopravki"},
        {1047, "frSmetaBase.actRascTextPos"},            {1048, "frSmetaBase.actRascNoteAdd"},
        {1049, "frSmetaBase.actrefreshFromDBRasc"},      {1050, "frSmetaBase.actRefreshFromDBProc"},
        {1059, "frSmetaManual.actRascEdit"},             {1060, "frSmetaManual.actIspolChangeDB"},
        {1054, "frSmetaObserve.actRascUpdateFromDB"},
    };
    // The window's own commands, tested on their own.
    const int own[] = {1034, 1100, 1311};
    Open();
    for (const TMDICommand &cmd : MDICommands()) {
        // These are skipped because they do more than run one frame action; 1034, for example,
        // opens a question on the structure page.
        if (std::ranges::find(own, cmd.Tag) != std::end(own))
            continue;
        for (int page = pgStructure; page <= pgAsutp; ++page) {
            SCOPED_TRACE(testing::Message() << cmd.Operation << " on page " << page);
            QString expected;
            // A tag belongs in one list only, since a match in the second loop overwrites the
            // target found here.
            for (const PerPage &p : perPage)
                if (p.Tag == cmd.Tag)
                    expected = QString::fromUtf8(p.Target[page - 1]);
            for (const auto &[tag, target] : everyPage)
                if (tag == cmd.Tag)
                    expected = QString::fromUtf8(target);
            Window->SetActivePage(page);
            Window->Ran.clear();
            DispatchMDICommand(*Window, cmd.Tag);
            // The whole list is compared, so a second action or a repeated one fails as well as a
            // missing one.
            EXPECT_EQ(Window->Ran, expected.isEmpty() ? QStringList() : QStringList{expected});
        }
    }
    // The one command without a tag.
    Window->SetActivePage(pgSmeta3P);
    Window->Ran.clear();
    // Called directly, as it has no tag to dispatch. It reaches the frame of page 2 although the
    // form 3-П page is shown.
    Window->SmetaBase_Calc();
    EXPECT_EQ(Window->Ran, QStringList{QStringLiteral("frSmetaBase.actSmetaCalc")});
}

// The reload is recorded and not run, so all the cases can share one window and its project.
TEST_F(ProjectWindow, RefreshAsksOnTheStructurePageOnlyAndReloadsOnYes)
{
    struct Case {
        int page;
        std::vector<int> answers;
        bool reloaded;
    };
    // Away from the structure page no box is expected, hence the empty answers, and nothing may be
    // reloaded.
    const Case cases[] = {
        {pgStructure, {IDYES}, true}, {pgStructure, {IDNO}, false}, {pgSmeta2P, {}, false},
        {pgSmeta3P, {}, false},       {pgObserve, {}, false},       {pgAsutp, {}, false},
    };
    Open();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.page << ' ' << c.answers.size());
        Window->SetActivePage(c.page);
        Window->Ran.clear();
        AnswerEach(c.answers, [&] { DispatchMDICommand(*Window, 1034); });
        // Looks only for the reload; other actions recorded by the same command do not matter
        // here.
        EXPECT_EQ(Window->Ran.contains(QStringLiteral("reload")), c.reloaded);
    }
}

// Both messages can arrive after the user has changed the page, so the page that counts is the one
// active when they are handled.
TEST_F(ProjectWindow, MessagesOfTheOwnedWindowsReachTheEditorOnPage2Only)
{
    // The additional-cost hint: open type, chosen name, page, inserted.
    struct Hint {
        int openType;
        const char *name;
        int page;
        bool inserted;
    };
    // Insertion needs open type 0, a name that is not empty, and page 2. The first row meets all
    // three and each other row breaks exactly one.
    const Hint hints[] = {
        {0, "ЗП", pgSmeta2P, true}, {1, "ЗП", pgSmeta2P, false}, {0, "", pgSmeta2P, false},
        {0, "ЗП", pgStructure, false}, {0, "ЗП", pgSmeta3P, false}, {0, "ЗП", pgObserve, false},
        {0, "ЗП", pgAsutp, false},
    };
    Open(0);
    for (const Hint &h : hints) {
        SCOPED_TRACE(testing::Message() << h.openType << ' ' << h.name << ' ' << h.page);
        Window->SetActivePage(h.page);
        Window->Ran.clear();
        Window->VarNameHintClosed(h.openType, QString::fromUtf8(h.name));
        EXPECT_EQ(Window->Ran, h.inserted ? QStringList{QStringLiteral("insert ЗП")} : QStringList());
    }
    // The kinds of works: posted, so nothing happens before the event loop
    // runs; then the line is recalculated on page 2 only.
    for (int page = pgStructure; page <= pgAsutp; ++page) {
        SCOPED_TRACE(page);
        Window->SetActivePage(page);
        Window->Ran.clear();
        Window->PostVidRabotChanged();
        // If the recalculation ran directly inside the call, this check would already find it.
        EXPECT_TRUE(Window->Ran.isEmpty());
        QCoreApplication::processEvents();
        // The 1 is the recorder's form of true: all the lines are to be recalculated.
        EXPECT_EQ(Window->Ran, page == pgSmeta2P ? QStringList{QStringLiteral("recalc 1")} : QStringList());
    }
}

// The command is offered on a form 3-П estimate, and on the project node as long as the project
// holds at least one such estimate. A null node gets nothing.
TEST_F(ProjectWindow, ThePerformersCommandFollowsTheFocusedNodeAndTheLabourEstimates)
{
    // Fixture order: 0-2 form 2-П, 3 form 3-П, 4 from construction cost.
    Open();
    TCollSmetaDocument &proj = Proj();
    EXPECT_TRUE(IspolUpdateVisible(&proj, &proj));
    EXPECT_TRUE(IspolUpdateVisible(&proj, proj.GetItem(3)));
    EXPECT_FALSE(IspolUpdateVisible(&proj, proj.GetItem(0)));
    EXPECT_FALSE(IspolUpdateVisible(&proj, proj.GetItem(4)));
    EXPECT_FALSE(IspolUpdateVisible(&proj, nullptr));
    // Without a form-3-П estimate not even the project offers it.
    TCollSmetaDocument none;
    // A project whose only estimate is of form 2-П, so both the project and the estimate must
    // refuse.
    none.Add(none.CreateSmeta(tdBase));
    EXPECT_FALSE(IspolUpdateVisible(&none, &none));
    EXPECT_FALSE(IspolUpdateVisible(&none, none.GetItem(0)));
}

// A finished close has two side effects beyond hiding the window, and a cancelled one must leave
// the current estimate alone.
TEST_F(ProjectWindow, ClosingKeepsTheCoefficientLibraryInTheReserveFolderAndForgetsTheEstimate)
{
    QTemporaryDir dir;
    // Neither level of this path exists yet, so the close has to create the parent as well as the
    // folder itself.
    const QString reserve = dir.filePath(QStringLiteral("Резерв/sub"));
    const QString saved = CurUser().FolderRezerv;
    CurUser().FolderRezerv = reserve;
    Open(0);
    // A value other than -1, so that the reset on close can be seen.
    ParamDef().SetCurSmeta(1);
    EXPECT_TRUE(Window->close());
    // Put back right after the close, before anything else can use the temporary path.
    CurUser().FolderRezerv = saved;
    // The folder is made for the library (written only when the library
    // holds coefficients), and no estimate is current any more.
    EXPECT_TRUE(QFileInfo(reserve).isDir());
    EXPECT_EQ(ParamDef().CurSmeta(), -1);

    // Cancel keeps the window and the current estimate.
    Open(0);
    ParamDef().SetCurSmeta(1);
    Window->Frame()->SetParamModify();
    AnswerEach({IDCANCEL}, [&] { EXPECT_FALSE(Window->close()); });
    EXPECT_EQ(ParamDef().CurSmeta(), 1);
    // ParamDef() is shared with the other tests and the cancelled close left 1 in it, so the test
    // resets it itself.
    ParamDef().SetCurSmeta(-1);
}

// The window does not create the estimate itself but passes the request to the EditorSeam hook,
// which may be unset.
TEST_F(ProjectWindow, TheMessageCreatingAForm2PEstimateGoesToTheMainWindow)
{
    Open();
    int created = 0;
    EditorSeam().CreateNewSmeta2PProj = [&] { ++created; };
    Window->HandleMessage(WM_CREATESMETA2P);
    EXPECT_EQ(created, 1);
    // Without a main window the message does nothing.
    EditorSeam().CreateNewSmeta2PProj = nullptr;
    // The count stays at 1, and calling through the empty hook would have thrown.
    Window->HandleMessage(WM_CREATESMETA2P);
    EXPECT_EQ(created, 1);
}

// The place is stored from a normal window, so the maximized flag must be false and the rectangle
// holds position and size.
TEST_F(ProjectWindow, WindowStateSaveStoresThePlaceAndThePanels)
{
    Open();
    Window->move(12, 34);
    Window->resize(800, 600);
    Window->WindowStateSave();
    EXPECT_FALSE(ParamDef().ProjectMaximaize());
    // The position is compared with what the window reports and not with 12 and 34, because the
    // platform may place it elsewhere. The size must be the requested 800 by 600.
    EXPECT_EQ(ParamDef().ProjectPos(), (TParamRect{Window->x(), Window->y(), 800, 600}));
    EXPECT_EQ(ParamDef().ProjectProjBottom(), Window->Frame()->Tabs()->height());
}

// RefreshProjFromClass rebuilds the tree from the project object and focuses the estimate with the
// given GUID. Away from the structure page it must leave the focus as it is.
TEST_F(ProjectWindow, TheStructureIsShownAgainFromMemoryOnItsPageOnly)
{
    Open();
    // A change in memory only: the rebuilt tree shows it.
    auto added = Proj().CreateSmeta(tdBase);
    // The refresh below finds the estimate by this GUID, so it must be set and unique within the
    // project.
    added->CodeSelf = GetNewId();
    // The project takes ownership; the plain pointer is kept only to compare with the focus.
    TSmetaDocument *smeta = Proj().Add(std::move(added));
    Window->SetActivePage(pgSmeta2P);
    Window->RefreshProjFromClass(smeta->CodeSelf, false);
    EXPECT_NE(Focused(), smeta);
    Window->SetActivePage(pgStructure);
    Window->RefreshProjFromClass(smeta->CodeSelf, false);
    EXPECT_EQ(Focused(), smeta);
    // Redrawing after the display settings changed: nothing is open, so
    // the project is focused.
    Window->ReshowView();
    EXPECT_EQ(Focused(), nullptr);
    // A null estimate alone could also mean that nothing is focused, so this confirms that the
    // current document is the project.
    EXPECT_EQ(Window->Frame()->getCurDoc(), static_cast<ISmeta *>(&Proj()));
}

// Follows the choice from the hint window itself to the editor, where the earlier test called
// VarNameHintClosed directly.
TEST_F(ProjectWindow, TheVariableHintInsertsItsChoiceWhenItHides)
{
    Open(0);
    TfmDopZatHint *hint = Window->VarNameHint();
    ASSERT_NE(hint, nullptr);
    hint->LoadVars({QStringLiteral("ЗП"), QStringLiteral("МАТ")});
    // Type 0 is the one whose choice is inserted; with type 1 the hint would close without effect.
    hint->FOpenType = 0;
    hint->show();
    hint->CurVar = QStringLiteral("МАТ");
    // Cleared after the choice is set, so the insertion recorded below can only come from hide().
    Window->Ran.clear();
    hint->hide();
    EXPECT_EQ(Window->Ran, QStringList{QStringLiteral("insert МАТ")});
}

// The main window's "Коэффициенты" and "Виды проектных работ" are on as the
// command they reach: the structure frame's for the focused document, and
// for the kinds of works on a 2-П estimate's page the focused line's. Off,
// they say why.
TEST_F(ProjectWindow, TheMirroredCommandsFollowWhatTheyReachAndSayWhyTheyAreOff)
{
    // With page 2 open the two commands look at different things. The kinds of works need a
    // focused line and are off, while the coefficients follow the document and stay on.
    Open(0);
    ASSERT_EQ(Window->ActivePage(), pgSmeta2P);
    TProjectFrameActions f = Window->FrameActions();
    EXPECT_FALSE(f.VidRabot) << "the estimate has no line to take kinds of works";
    EXPECT_EQ(f.OffWhy.value(QStringLiteral("actVidRabot")), Tr(QStringLiteral("Не выбрана строка сметы")));
    EXPECT_TRUE(f.KoefSel);
    // Coefficients have their reason under "actDocKoefSel", not under the name of the KoefSel
    // field. A command that is on must have no entry.
    EXPECT_FALSE(f.OffWhy.contains(QStringLiteral("actDocKoefSel")));

    Window->SetActivePage(pgStructure);
    // Fixture order: 0-2 form 2-П, 3 form 3-П, 4 from construction cost,
    // 5 inspection, 6 automation, 7 expertise, 8 consequence class, 9 audit.
    const struct {
        int estimate; // -1 the project
        bool koefSel;
        bool vidRabot;
    } cases[] = {{-1, true, true},  {0, true, true},  {3, false, false}, {4, true, true}, {5, false, false},
                 {6, false, false}, {7, true, true},  {8, false, true},  {9, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.estimate);
        // Moving the focus on the structure page is enough to change the state; no estimate has to
        // be opened.
        Window->SelectDocument(c.estimate < 0 ? Proj().Guid : Proj().GetItem(c.estimate)->CodeSelf);
        // The state is a copy taken at this moment, so it is read again after each selection.
        f = Window->FrameActions();
        EXPECT_EQ(f.KoefSel, c.koefSel);
        // value() gives an empty string for a missing key, so one comparison covers both the
        // enabled case and the text of the reason.
        EXPECT_EQ(f.OffWhy.value(QStringLiteral("actDocKoefSel")),
                  c.koefSel ? QString() : Tr(QStringLiteral("Для документа этого вида коэффициенты здесь не выбираются")));
        EXPECT_EQ(f.VidRabot, c.vidRabot);
        // Only the presence of a reason is checked here, not its wording. Estimate 8 shows that
        // the two commands are independent: coefficients are off with a reason, kinds of works are
        // on without one.
        EXPECT_EQ(f.OffWhy.contains(QStringLiteral("actVidRabot")), !c.vidRabot);
    }
}

// The window keeps no copy of these values: they are changed in the project after opening, and the
// getters must return the new ones at once.
TEST_F(ProjectWindow, TheMainWindowReadsTheProjectAndTheEstimateShown)
{
    Open(0);
    Proj().set_TypeSmeta(3);
    Proj().LangPrn = 1;
    EXPECT_EQ(Window->ProjectTypeSmeta(), 3);
    EXPECT_EQ(Window->ProjectLangPrn(), 1);
    EXPECT_EQ(Window->DogCenaMode(), Proj().GetTypeDC());
    EXPECT_EQ(Window->TargetCaption(), QStringLiteral("Проект - Документ 1"));
    // Switching the estimate in the open window must change the caption too. Index 5 is "Документ
    // 6" because the fixture's names count from one.
    Window->SetSmetaGuid(Proj().GetItem(5)->CodeSelf);
    EXPECT_EQ(Window->TargetCaption(), QStringLiteral("Проект - Документ 6"));
    // A new window without an estimate: the caption is the project name alone, with no trailing
    // separator.
    Open();
    EXPECT_EQ(Window->TargetCaption(), QStringLiteral("Проект"));
}

} // namespace
