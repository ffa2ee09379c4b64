// The project window's copy, cut and paste on the structure page: estimates
// between two project windows, kinds of design works into an estimate from
// construction cost through the stage chooser, the cut on the form-2-П
// page; and the stage chooser itself.

#include "ProjectWindowSupport.h"
#include "UClassProcent.h"
#include "UCopyRasc.h"
#include "UQVClipboard.h"
#include "UfmStadiiProjChoose.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QPushButton>

namespace {

class ProjectWindowClipboard : public ProjectWindow {
protected:
    ProjectWindowClipboard() { ClipBoardSP().Clear(); }
    ~ProjectWindowClipboard() override
    {
        Other.reset();
        ClipBoardSP().Clear();
    }
    // Focuses the first estimate and selects the others too (and the
    // project node, which copies nothing).
    static void Select(TfmProject &w, const std::vector<TSmetaDocument *> &smets, bool withProject)
    {
        QTreeView *tree = w.Frame()->Tree();
        TProjectTreeModel *model = w.Frame()->TreeModel();
        QItemSelectionModel *sel = tree->selectionModel();
        sel->setCurrentIndex(model->IndexOfSmeta(smets.front()), QItemSelectionModel::ClearAndSelect |
                                                                     QItemSelectionModel::Rows);
        for (TSmetaDocument *s : smets)
            sel->select(model->IndexOfSmeta(s), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (withProject)
            sel->select(model->TopIndex(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static QStringList Names(TCollSmetaDocument &p)
    {
        QStringList out;
        for (int i = 0; i < p.GetCount(); ++i)
            out << p.GetItem(i)->NameStrojka;
        return out;
    }
    // Kinds of design works with these IDs into the clipboard.
    static void CopyKinds(std::initializer_list<int> ids)
    {
        TCollProcentRasc list;
        for (int id : ids) {
            auto item = std::make_unique<TProcentRasc>();
            item->ID = id;
            list.Add(std::move(item));
        }
        CopyProcToClipboard(ClipBoardSP(), &list);
    }
    // Runs the command and answers the stage chooser: a stage index to
    // apply, or -1 to cancel.
    static void WithStageChooser(const std::function<void()> &command, int index)
    {
        WithModal(command, [index](QWidget *dialog) {
            if (index < 0) {
                FindByName<QPushButton>(dialog, QStringLiteral("btnCancel"))->click();
                return;
            }
            FindByName<QComboBox>(dialog, QStringLiteral("cbStadii"))->setCurrentIndex(index);
            FindByName<QPushButton>(dialog, QStringLiteral("btnApply"))->click();
        });
    }

    std::unique_ptr<TTestProjectWindow> Other;
};

TEST_F(ProjectWindowClipboard, EstimatesCopiedInOneWindowPasteIntoAnotherAfterItsFocusedOne)
{
    Open();
    Select(*Window, {Proj().GetItem(0), Proj().GetItem(4)}, true);
    Window->CopySMT(false);
    ASSERT_TRUE(ClipBoardSP().HasFormat(cbSmetaBase));
    const QString copiedGuid = Proj().GetItem(0)->CodeSelf;

    auto proj = std::make_unique<TCollSmetaDocument>();
    FillFixtureProject(*proj);
    for (int i = 0; i < proj->GetCount(); ++i)
        proj->GetItem(i)->NameStrojka = QStringLiteral("B%1").arg(i + 1);
    Other = std::make_unique<TTestProjectWindow>(std::move(proj), QString());
    Other->resize(1000, 700);
    Other->show();
    TCollSmetaDocument &b = *Other->Project();
    const int before = b.GetCount();
    Other->Frame()->SetFocusedDocument(b.GetItem(1)->CodeSelf);

    QStringList guids;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A total left from before the paste (the fixture's estimates
        // carry no amounts) must not survive it.
        b.FSummaAll = 12345;
        Other->PasteSMT(false);
        ASSERT_EQ(b.GetCount(), before + 2 * (round + 1));
        // The tree shows them with the last one focused.
        EXPECT_EQ(Other->Frame()->getCurSmeta(), b.GetItem(3));
        for (int i : {2, 3}) {
            TSmetaDocument *s = b.GetItem(i);
            guids << s->CodeSelf;
            EXPECT_EQ(s->Parent, b.Guid);
            EXPECT_EQ(s->StateDoc, 2);
        }
        EXPECT_TRUE(Other->Modified());
        // The pasted estimates count in the project's totals at once: the
        // paste recalculated, and a recalculation finds nothing to change.
        const double shown = b.get_SummaAllD();
        EXPECT_NE(shown, 12345);
        Other->Frame()->ProjectCalc(false);
        EXPECT_DOUBLE_EQ(b.get_SummaAllD(), shown);
        // The clipboard keeps the estimates for the next paste.
        EXPECT_TRUE(ClipBoardSP().HasFormat(cbSmetaBase));
        Other->Frame()->SetFocusedDocument(b.GetItem(1)->CodeSelf);
    }
    EXPECT_EQ(Names(b).mid(0, 6),
              QStringList({"B1", "B2", "Документ 1", "Документ 5", "Документ 1", "Документ 5"}));
    EXPECT_EQ(b.GetItem(2)->TypeSmeta, tdBase);
    EXPECT_EQ(b.GetItem(3)->TypeSmeta, tdSMR);
    guids << copiedGuid;
    guids.removeDuplicates();
    EXPECT_EQ(guids.size(), 5);
    // The source project is as it was.
    EXPECT_EQ(Proj().GetCount(), before);
    EXPECT_FALSE(Window->Modified());

    // Only the project selected: nothing is copied.
    Select(*Window, {Proj().GetItem(0)}, false);
    Window->Frame()->Tree()->selectionModel()->setCurrentIndex(
        Window->Frame()->TreeModel()->TopIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Window->CopySMT(false);
    EXPECT_FALSE(ClipBoardSP().HasFormat(cbSmetaBase));
}

TEST_F(ProjectWindowClipboard, ADamagedEstimateRecordPastesNothing)
{
    Open();
    const int before = Proj().GetCount();
    TMemoryStream bad(QByteArray("\x02\x00\x00\x00\x00\x00\x00\x00\x40\x00\x00\x00", 12));
    ClipBoardSP().SetAsHandle(cbSmetaBase, bad, nullptr, nullptr);
    AnswerEach({IDOK}, [&] { Window->PasteSMT(false); });
    EXPECT_EQ(Proj().GetCount(), before);
    EXPECT_FALSE(Window->Modified());
}

TEST_F(ProjectWindowClipboard, KindsOfWorksGoIntoAnEstimateFromConstructionCostAtTheChosenStage)
{
    Open();
    TSmetaDocument *smr = Proj().GetItem(4);
    ASSERT_EQ(smr->TypeSmeta, tdSMR);
    CopyKinds({5, 6});

    // Another kind of estimate: the warning, nothing changes.
    Window->Frame()->SetFocusedDocument(Proj().GetItem(0)->CodeSelf);
    AnswerEach({IDOK}, [&] { Window->PasteVidRabot(); });
    EXPECT_EQ(Proj().GetItem(0)->Proc->GetCount(), 0);

    // The chooser cancelled: nothing changes.
    Window->Frame()->SetFocusedDocument(smr->CodeSelf);
    WithStageChooser([&] { Window->PasteVidRabot(); }, -1);
    EXPECT_EQ(smr->Proc->GetCount(), 0);
    EXPECT_EQ(smr->StateDoc, 0);

    // "Рабочий проект" (stage 1), through the structure frame's command.
    QAction *paste = Window->Frame()->Action(QStringLiteral("actPasteVidRabot"));
    ASSERT_TRUE(paste->isEnabled());
    WithStageChooser([&] { paste->trigger(); }, 1);
    ASSERT_EQ(smr->Proc->GetCount(), 2);
    EXPECT_EQ(smr->Proc->GetItem(1)->ID, 6);
    EXPECT_EQ(smr->get_StadSmetaID(), 1);
    EXPECT_EQ(smr->Proc->StadProekt(), 1);
    EXPECT_EQ(smr->StateDoc, 2);
    EXPECT_TRUE(smr->ParamModify);

    // A list already there: No keeps it; Yes goes on to the chooser.
    CopyKinds({7});
    AnswerEach({IDNO}, [&] { Window->PasteVidRabot(); });
    EXPECT_EQ(smr->Proc->GetCount(), 2);
    // The question, then the chooser: "Рабочая документация" (stage 0).
    QStringList seen;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        seen << box->objectName();
        if (auto *combo = box->findChild<QComboBox *>(QStringLiteral("cbStadii"))) {
            combo->setCurrentIndex(2);
            FindByName<QPushButton>(box, QStringLiteral("btnApply"))->click();
        } else {
            Answer(box, IDYES);
        }
    });
    timer.start(20);
    Window->PasteVidRabot();
    timer.stop();
    EXPECT_EQ(seen.size(), 2);
    ASSERT_EQ(smr->Proc->GetCount(), 1);
    EXPECT_EQ(smr->get_StadSmetaID(), 0);
}

TEST_F(ProjectWindowClipboard, CutOnTheFormTwoPageDeletesThroughTheFrameAndNothingOnTheStructure)
{
    Open(0);
    ASSERT_EQ(Window->ActivePage(), pgSmeta2P);
    ASSERT_NE(Window->SmetaBaseView(), nullptr);
    Window->CutSMT();
    EXPECT_EQ(Window->Ran, QStringList({"frSmetaBase.actRascDelete"}));

    Window->Ran.clear();
    Window->SetActivePage(pgStructure);
    Select(*Window, {Proj().GetItem(1)}, false);
    const int before = Proj().GetCount();
    Window->CutSMT();
    EXPECT_TRUE(Window->Ran.isEmpty());
    EXPECT_EQ(Proj().GetCount(), before);
    EXPECT_TRUE(ClipBoardSP().HasFormat(cbSmetaBase));
}

TEST(StadiiProjChoose, OffersThreeStagesInTheLanguageAndAppliesTheChosenOne)
{
    const struct {
        int lang;
        QStringList texts;
    } langs[] = {
        {0, {"Проект", "Рабочий проект", "Рабочая документация"}},
        {1, {"Проєкт", "Робочий проєкт", "Робоча документація"}},
    };
    for (const auto &l : langs) {
        SCOPED_TRACE(l.lang);
        TfmStadiiProjChoose form(l.lang);
        auto *combo = FindByName<QComboBox>(&form, QStringLiteral("cbStadii"));
        ASSERT_EQ(combo->count(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(combo->itemText(i), l.texts[i]);
            EXPECT_EQ(combo->itemData(i).toInt(), 2 - i);
        }
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_EQ(form.Stage(), 3);
    }

    const struct {
        const char *name;
        std::function<void(QWidget *)> act;
        bool applied;
        int stage;
    } cases[] = {
        {"apply the first", [](QWidget *d) { FindByName<QPushButton>(d, QStringLiteral("btnApply"))->click(); }, true,
         2},
        {"working documentation",
         [](QWidget *d) {
             FindByName<QComboBox>(d, QStringLiteral("cbStadii"))->setCurrentIndex(2);
             FindByName<QPushButton>(d, QStringLiteral("btnApply"))->click();
         },
         true, 0},
        {"F2", [](QWidget *d) { TypeKey(d, Qt::Key_F2); }, true, 2},
        {"cancel", [](QWidget *d) { FindByName<QPushButton>(d, QStringLiteral("btnCancel"))->click(); }, false, 3},
        {"Esc", [](QWidget *d) { TypeKey(d, Qt::Key_Escape); }, false, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int stage = -1;
        bool applied = !c.applied;
        WithModal([&] { applied = ChoiseStadProj(stage, 0); }, c.act);
        EXPECT_EQ(applied, c.applied);
        EXPECT_EQ(stage, c.stage);
    }
}

} // namespace
