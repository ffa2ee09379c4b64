// The project window on the fixture project of every kind (in memory):
// the page an opened estimate shows, the caption, the close question with
// its answers, the save without a question while the system suspends, and
// a save that fails while closing.

#include "ProjectFrameSupport.h"
#include "UEditorSeam.h"
#include "UMDICommands.h"
#include "UProjectSeam.h"
#include "UProjectTreeModel.h"
#include "UfmProject.h"
#include "UfrProjectBase.h"
#include "fmQVMessageBoxU.h"

#include <QTreeView>

namespace {

// The window with the database save replaced: it records the saves and
// fails when told to.
class TTestProjectWindow : public TfmProject {
public:
    using TfmProject::TfmProject;
    void SaveProj1() override
    {
        ++Saves;
        if (FailSave)
            throw EProjectSave(QStringLiteral("disk full"));
        for (int i = 0; i < Project()->GetCount(); ++i)
            Project()->GetItem(i)->ParamModify = false;
    }
    // Records the frame actions instead of running them.
    void RunFrameAction(const QString &frame, const QString &action) override { Ran << frame + u'.' + action; }
    int Saves = 0;
    bool FailSave = false;
    QStringList Ran;
};

class ProjectWindow : public ::testing::Test {
protected:
    ProjectWindow()
    {
        PrepareProjectKinds(1);
        RegisterStandInKinds();
    }
    ~ProjectWindow() override
    {
        Window.reset();
        ProjectSeam() = TProjectSeam();
        EditorSeam() = TEditorSeam();
        DefaultProjectType = nullptr;
        ResetSmetaKinds();
    }
    // Opens the fixture project, with the estimate of that index (-1: none).
    void Open(int smetaIndex = -1, const QString &name = QStringLiteral("Проект"))
    {
        auto proj = std::make_unique<TCollSmetaDocument>();
        FillFixtureProject(*proj);
        proj->Name = name;
        proj->NumInBase = 17;
        const QString guid = smetaIndex >= 0 ? proj->GetItem(smetaIndex)->CodeSelf : QString();
        Window = std::make_unique<TTestProjectWindow>(std::move(proj), guid);
        Window->resize(1000, 700);
        Window->show();
    }
    TCollSmetaDocument &Proj() { return *Window->Project(); }
    TSmetaDocument *Focused()
    {
        const QModelIndex index = Window->Frame()->Tree()->currentIndex();
        return Window->Frame()->TreeModel()->SmetaAt(index);
    }

    std::unique_ptr<TTestProjectWindow> Window;
};

TEST_F(ProjectWindow, OpensTheEstimateOnItsPageOrFocusesItOnTheStructurePage)
{
    // Each estimate of the fixture, in its order, and the page it opens on:
    // the four kinds with an editor page, the dialog kinds on page 1.
    const int pages[] = {pgSmeta2P, pgSmeta2P, pgSmeta2P, pgSmeta3P, pgStructure,
                         pgObserve, pgAsutp,   pgStructure, pgStructure, pgStructure};
    for (int i = 0; i < int(std::size(pages)); ++i) {
        SCOPED_TRACE(i);
        Open(i);
        EXPECT_EQ(Window->ActivePage(), pages[i]);
        EXPECT_EQ(Window->PageWidget(pages[i])->isVisible(), true);
        for (int p = pgStructure; p <= pgAsutp; ++p)
            if (p != pages[i])
                EXPECT_FALSE(Window->PageWidget(p)->isVisible()) << "page " << p;
        EXPECT_EQ(Focused(), Proj().GetItem(i));
        EXPECT_EQ(Window->Smeta(), pages[i] == pgStructure ? nullptr : Proj().GetItem(i));
    }
}

TEST_F(ProjectWindow, WithoutAnEstimateShowsTheStructureAndAnUnknownOneIsAnError)
{
    Open();
    EXPECT_EQ(Window->ActivePage(), pgStructure);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("17 - Проект"));

    AnswerEach({IDOK}, [&] { Window->SetSmetaGuid(GetNewId()); });
    EXPECT_EQ(Window->ActivePage(), pgStructure);
    EXPECT_EQ(Window->Smeta(), nullptr);
}

TEST_F(ProjectWindow, CaptionShortensNamesLongerThan30Characters)
{
    const QString n30(30, QLatin1Char('a'));
    const QString n31 = n30 + QLatin1Char('b');
    Open(0, n30);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("17 - ") + n30 + QStringLiteral(" \\ Документ 1"));
    Proj().GetItem(0)->NameStrojka = n31;
    Window->SetActivePage(pgStructure);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("17 - ") + n30);
    Window->SetActivePage(pgSmeta2P);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("17 - ") + n30 + QStringLiteral(" \\ ") + n30 + QStringLiteral("..."));
    Open(-1, n31);
    EXPECT_EQ(Window->windowTitle(), QStringLiteral("17 - ") + n30 + QStringLiteral("..."));
}

TEST_F(ProjectWindow, ClosingAsksOnlyForAModifiedProject)
{
    struct Case {
        const char *name;
        bool modify;
        bool suspending;
        std::vector<int> answers;
        bool closed;
        int saves;
    };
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
        EditorSeam().IsSuspending = [s = c.suspending] { return s; };
        if (c.modify)
            Window->Frame()->SetParamModify();
        bool closed = false;
        AnswerEach(c.answers, [&] { closed = Window->close(); });
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(Window->isVisible(), !c.closed);
        EXPECT_EQ(Window->Saves, c.saves);
        if (!c.closed)
            EXPECT_TRUE(Window->Modified());
    }
}

TEST_F(ProjectWindow, AFailedSaveOnCloseKeepsTheWindowAndTheMarks)
{
    for (bool suspending : {false, true}) {
        SCOPED_TRACE(suspending);
        Open();
        EditorSeam().IsSuspending = [suspending] { return suspending; };
        Window->FailSave = true;
        Window->Frame()->SetParamModify();
        bool closed = true;
        // The question (unless suspending), then the error of the save.
        AnswerEach(suspending ? std::vector<int>{IDOK} : std::vector<int>{IDYES, IDOK},
                   [&] { closed = Window->close(); });
        EXPECT_FALSE(closed);
        EXPECT_TRUE(Window->isVisible());
        EXPECT_EQ(Window->Saves, 1);
        EXPECT_TRUE(Window->Modified());
        EXPECT_TRUE(Proj().GetItem(0)->ParamModify);
    }
}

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
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_TRUE(Window->Modified());
    Window->FailSave = false;
    AnswerEach({IDYES}, [&] { answer = Window->AskToSave(); });
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(Window->Saves, 2);
}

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
        EXPECT_EQ(Focused(), c.focused >= 0 ? Proj().GetItem(c.focused) : nullptr);
        EXPECT_EQ(Window->ActivePage(), c.pageAfter);
        EXPECT_EQ(Window->Ran.contains(QStringLiteral("frProjectBase.actOpenDoc")), c.opened);
    }
    Window->Ran.clear();
    Window->SelectDocument(QString());
    EXPECT_TRUE(Window->Ran.isEmpty());
}

TEST_F(ProjectWindow, EachCommandReachesItsFrameActionOnItsPagesOnly)
{
    // Commands whose target depends on the page: tag, then the target on
    // pages 1-5 ("" where the command does nothing).
    struct PerPage {
        int Tag;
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
        {1014, "frProjectBase.actProjectCalc"},          {1100, "frProjectBase.actPrintDoc"},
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
    Open();
    for (const TMDICommand &cmd : MDICommands()) {
        for (int page = pgStructure; page <= pgAsutp; ++page) {
            SCOPED_TRACE(testing::Message() << cmd.Operation << " on page " << page);
            QString expected;
            for (const PerPage &p : perPage)
                if (p.Tag == cmd.Tag)
                    expected = QString::fromUtf8(p.Target[page - 1]);
            for (const auto &[tag, target] : everyPage)
                if (tag == cmd.Tag)
                    expected = QString::fromUtf8(target);
            Window->SetActivePage(page);
            Window->Ran.clear();
            DispatchMDICommand(*Window, cmd.Tag);
            EXPECT_EQ(Window->Ran, expected.isEmpty() ? QStringList() : QStringList{expected});
        }
    }
    // The one command without a tag.
    Window->SetActivePage(pgSmeta3P);
    Window->Ran.clear();
    Window->SmetaBase_Calc();
    EXPECT_EQ(Window->Ran, QStringList{QStringLiteral("frSmetaBase.actSmetaCalc")});
}

} // namespace
