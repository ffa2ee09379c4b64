// The labour estimate frame on projects in memory: the contract-type
// column, editing performers in place, excluding, moving and deleting
// items, the performers list's result going into an item, and copy and
// paste of items between estimates, also through the project window.

#include "CellEditTestSupport.h"
#include "GuiTestSupport.h"
#include "ProjectFrameSupport.h"
#include "ProjectStorageSupport.h"
#include "TestSupport.h"
#include "UClassDopzatrati.h"
#include "UClassIspol.h"
#include "UClassIspolBase.h"
#include "UClassRascenkaManual.h"
#include "UClassSmeta.h"
#include "UClassSmetaManual.h"
#include "UListIspolWork.h"
#include "UMDIChildState.h"
#include "UQVClipboard.h"
#include "UfmListIspol.h"
#include "UfmProject.h"
#include "UfrSmetaManual.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QCheckBox>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Tests build their estimates with AddLabour, open them in the fixture's frame through Show, drive
// the frame by its actions, cells or methods, and then compare the estimate with what the two
// trees display. The frame reaches its project and estimate through this host, which owns neither
// and returns whatever pointers Show stored last. AddLabour hands over a calculated estimate with
// its change marks cleared, so a mark seen later comes from the step under test. The last test
// uses a whole project window in place of the fake host.
class TFakeHost : public ISmetaManualHost {
public:
    TCollSmetaDocument *ManualProject() override { return Project; }
    TSmetaDocument *ManualSmeta() override { return Smeta; }
    int ManualActivePage() const override { return pgSmeta3P; }
    TCollSmetaDocument *Project = nullptr;
    TSmetaDocument *Smeta = nullptr;
};

// A labour estimate with items named by the list, each with one performer
// of 100 a day for 10 days.
TSmetaDocumentManual &AddLabour(TCollSmetaDocument &p, int typeCalc, std::initializer_list<const char *> items)
{
    auto made = std::make_unique<TSmetaDocumentManual>(&p);
    // The reference stays good after the owning pointer is moved into the project below, because
    // the move leaves the object where it is. Callers can use it as long as the project keeps the
    // estimate.
    TSmetaDocumentManual &smeta = *made;
    smeta.CodeSelf = GetNewId();
    smeta.NameStrojka = QStringLiteral("Трудовитрати");
    smeta.SetDigCount(2);
    smeta.set_TypeCalc3P(typeCalc);
    smeta.SetVidZatrat(vzProj);
    smeta.Rasch->Clear();
    for (const char *name : items) {
        auto line = std::make_unique<TRascenkaManual>(typeCalc);
        line->Name = QString::fromUtf8(name);
        auto ispol = line->CollIsp->CreateIspol();
        ispol->Code = QStringLiteral("I-") + line->Name;
        ispol->Dolgnost = QStringLiteral("Инженер");
        ispol->DolgnostUa = QStringLiteral("Інженер");
        // The rate times the days gives 100 * 10 = 1000 per item. The expected sums below build on
        // it: 1 000,00 for one item, 2000 for two that count.
        ispol->ZP1 = 100;
        ispol->KolDays = 10;
        line->CollIsp->Add(std::move(ispol));
        smeta.Rasc->Add(std::move(line));
    }
    p.FDigCount = 2;
    p.Add(std::move(made));
    smeta.SetDigCount(2);
    p.CalcDocument(nullptr, nullptr, false);
    // Cleared only after the calculation, so that nothing done while building the estimate looks
    // like a change. The tests rely on this: StateDoc still 0 means that a command left the
    // estimate alone, 2 means that it changed it.
    smeta.StateDoc = 0;
    smeta.RascModify = smeta.ParamModify = false;
    return smeta;
}

QStringList Names(const TSmetaDocumentManual &s)
{
    QStringList names;
    for (int i = 0; i < s.Rasc->GetCount(); ++i)
        names << s.Rasc->GetItem(i)->Name;
    return names;
}

// Numbers in the same order as Names. An excluded item gives an empty string and still takes its
// place, so the position in the list matches the index in the estimate.
QStringList Nums(const TSmetaDocumentManual &s)
{
    QStringList nums;
    for (int i = 0; i < s.Rasc->GetCount(); ++i)
        nums << s.Rasc->GetItem(i)->Num;
    return nums;
}

class SmetaManualFrame : public ::testing::Test {
protected:
    SmetaManualFrame() { PrepareProjectKinds(1); }
    ~SmetaManualFrame() override
    {
        // The frame goes first, while the host and project it works on still exist and before the
        // project kinds are reset. The kinds, the default type and the clipboard are shared by the
        // whole test program, so they are put back for the next test.
        Frame.reset();
        DefaultProjectType = nullptr;
        ResetSmetaKinds();
        ClipBoardSP().Clear();
    }
    void Show(TSmetaDocumentManual &smeta)
    {
        // The host must point to the new estimate before LoadSmeta, since the frame asks the host
        // for it. The frame is made on the first call and kept, so a second Show switches the same
        // frame to another estimate, as the copy and paste test needs.
        Host.Project = &Proj;
        Host.Smeta = &smeta;
        if (!Frame) {
            Frame = std::make_unique<TfrSmetaManual>(Host);
            Frame->resize(900, 600);
            Frame->show();
        }
        Frame->LoadSmeta(smeta.CodeSelf);
        ProcessEvents();
    }
    QAction *Action(const char *name) { return FindByName<QAction>(Frame.get(), QString::fromLatin1(name)); }

    // Fixes the decimal comma and the space between thousands, so that "12,5" can be typed and "1
    // 000,00" expected whatever the machine's own settings are.
    ScopedRegionalSettings Regional{QChar(','), QChar(' ')};
    TCollSmetaDocument Proj;
    TFakeHost Host;
    std::unique_ptr<TfrSmetaManual> Frame;
};


TEST_F(SmetaManualFrame, TheContractTypeColumnByCalculationAndProjectType)
{
    struct Case {
        int typeCalc;
        int projType;
        bool column;
    };
    // In these rows the column shows for calculation types 0 and 2 when the project type is 1 or
    // 5. Type 1 hides it even in project type 1, and type 2 hides it in project types 2 and 4. The
    // panel is expected exactly when the column is hidden.
    const Case cases[] = {{0, 1, true}, {2, 1, true}, {0, 3, false}, {2, 2, false}, {2, 4, false},
                          {0, 5, true}, {1, 1, false}, {3, 0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.typeCalc << " in " << c.projType);
        Proj.set_TypeSmeta(c.projType);
        Proj.FTypeSmeta = c.projType;
        TSmetaDocumentManual &smeta = AddLabour(Proj, c.typeCalc, {"Обмеры"});
        Show(smeta);
        EXPECT_EQ(!Frame->Grid()->isColumnHidden(TfrSmetaManual::dxRasc_DogType), c.column);
        EXPECT_EQ(FindByName<QWidget>(Frame.get(), QStringLiteral("pnlDogovorType"))->isVisible(), !c.column);
    }
}

TEST_F(SmetaManualFrame, EditingAPerformerRecalculatesOnlyAChangedValue)
{
    TSmetaDocumentManual &smeta = AddLabour(Proj, 0, {"Обмеры"});
    Show(smeta);
    QTreeWidget *grid = Frame->Grid();
    ASSERT_EQ(grid->topLevelItemCount(), 1);
    EXPECT_EQ(grid->topLevelItem(0)->text(TfrSmetaManual::dxRasc_Vsego), QStringLiteral("1 000,00"));
    // The same value again: nothing recalculated, nothing marked.
    TypeIntoCell(grid, grid->topLevelItem(0), TfrSmetaManual::dxRasc_KolDays, QStringLiteral("10"));
    EXPECT_EQ(smeta.StateDoc, 0);
    EXPECT_FALSE(smeta.RascModify);
    // 12,5 days at 100 a day make 1250. The same figure must reach the item's sum, the performer's
    // row and the item's row in the list.
    TypeIntoCell(grid, grid->topLevelItem(0), TfrSmetaManual::dxRasc_KolDays, QStringLiteral("12,5"));
    EXPECT_EQ(smeta.StateDoc, 2);
    EXPECT_TRUE(smeta.RascModify);
    EXPECT_EQ(smeta.Rasc->GetItem(0)->FSumma, 1250);
    EXPECT_EQ(grid->topLevelItem(0)->text(TfrSmetaManual::dxRasc_Vsego), QStringLiteral("1 250,00"));
    EXPECT_EQ(Frame->List()->topLevelItem(0)->text(TfrSmetaManual::dxList_Sum), QStringLiteral("1 250,00"));
    // The name column takes no editor.
    grid->setCurrentItem(grid->topLevelItem(0), TfrSmetaManual::dxRasc_Name);
    grid->editItem(grid->topLevelItem(0), TfrSmetaManual::dxRasc_Name);
    EXPECT_EQ(OpenEditor(grid), nullptr);

    // A click on the contract type toggles the line to a civil-law contract.
    smeta.StateDoc = 0;
    Frame->ToggleDogovorType(grid->topLevelItem(0));
    EXPECT_EQ(smeta.Rasc->GetItem(0)->CollIsp->GetItem(0)->DogovorType, 1);
    EXPECT_EQ(smeta.StateDoc, 2);
    EXPECT_EQ(grid->topLevelItem(0)->data(TfrSmetaManual::dxRasc_DogType, Qt::CheckStateRole).toInt(),
              int(Qt::Checked));
}

TEST_F(SmetaManualFrame, ExcludingOneOfThreeRenumbersTheOthers)
{
    TSmetaDocumentManual &smeta = AddLabour(Proj, 0, {"A", "B", "C"});
    Show(smeta);
    EXPECT_EQ(Nums(smeta), (QStringList{"1", "2", "3"}));
    Frame->FocusLine(smeta.Rasc->GetItem(1));
    Action("actExcludeCalc")->trigger();
    // Numbers are given only to items that count, so the third item moves up from 3 to 2 while the
    // excluded one stays in its place without a number. The total drops from 3000 to 2000.
    EXPECT_EQ(Nums(smeta), (QStringList{"1", "", "2"}));
    EXPECT_FALSE(smeta.Rasc->GetItem(1)->GetIsCalculate());
    EXPECT_TRUE(Action("actExcludeCalc")->isChecked());
    EXPECT_EQ(smeta.Rasc->GetItem(1)->FSumma, 0);
    // Its performers keep their values.
    EXPECT_EQ(smeta.Rasc->GetItem(1)->CollIsp->GetItem(0)->ZP1, 100);
    EXPECT_EQ(smeta.FSumZP, 2000);
    EXPECT_EQ(Frame->List()->topLevelItem(1)->text(TfrSmetaManual::dxList_Num), QString());
    // Again: back in.
    Action("actExcludeCalc")->trigger();
    EXPECT_EQ(Nums(smeta), (QStringList{"1", "2", "3"}));
    EXPECT_FALSE(Action("actExcludeCalc")->isChecked());
}

TEST_F(SmetaManualFrame, MovesAtEitherEndDoNothing)
{
    TSmetaDocumentManual &smeta = AddLabour(Proj, 0, {"A", "B", "C"});
    Show(smeta);
    Frame->List()->setFocus();
    Frame->FocusLine(smeta.Rasc->GetItem(0));
    Action("RascMoveUp")->trigger();
    Frame->FocusLine(smeta.Rasc->GetItem(2));
    Action("RascMoveDown")->trigger();
    EXPECT_EQ(Names(smeta), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(smeta.StateDoc, 0);
    // The refused move down left the focus on C, so this move swaps C with B. It shows that the
    // command works when there is room and that the focus goes with the moved item.
    Action("RascMoveUp")->trigger();
    EXPECT_EQ(Names(smeta), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(Nums(smeta), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(smeta.StateDoc, 2);
    EXPECT_EQ(Frame->FocusedLine()->Name, QStringLiteral("C"));
}

TEST_F(SmetaManualFrame, DeletingSeveralAsksOnceAndDeleteRascNever)
{
    TSmetaDocumentManual &smeta = AddLabour(Proj, 0, {"A", "B", "C", "D"});
    Show(smeta);
    QTreeWidget *list = Frame->List();
    list->setCurrentItem(list->topLevelItem(0));
    // The current item A is already selected; these calls add B and C to it. A single IDYES is
    // supplied for the three items, so the question must come once for the whole selection. D
    // alone is left, with its sum of 1000.
    list->topLevelItem(1)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    AnswerEach({IDYES}, [&] { Action("actRascDel")->trigger(); });
    EXPECT_EQ(Names(smeta), (QStringList{"D"}));
    EXPECT_EQ(smeta.FSumZP, 1000);
    EXPECT_EQ(Frame->FocusedLine()->Name, QStringLiteral("D"));
    // No keeps everything.
    AnswerEach({IDNO}, [&] { Action("actRascDel")->trigger(); });
    EXPECT_EQ(Names(smeta), (QStringList{"D"}));
    // The cut's deletion asks nothing.
    AnswerEach({}, [&] { EXPECT_TRUE(Frame->DeleteRasc()); });
    EXPECT_TRUE(Names(smeta).isEmpty());
    EXPECT_EQ(Frame->Grid()->topLevelItemCount(), 0);
}

TEST_F(SmetaManualFrame, TheListsResultBecomesANewItem)
{
    TSmetaDocumentManual &smeta = AddLabour(Proj, 0, {"A", "B"});
    Show(smeta);
    Frame->FocusLine(smeta.Rasc->GetItem(0));
    // Stands in for showing the performers dialog: it makes the choices on the dialog's work
    // object and returns true, as if the dialog had been accepted. The frame then builds the new
    // item from what is left in that object.
    Frame->RunListIspol = [](TfmListIspol &dialog) {
        TListIspolWork &work = dialog.Work();
        EXPECT_EQ(work.FKind, likItem);
        auto p = std::make_unique<TIspolBase>(kndispUser);
        p->Code = QStringLiteral("NEW");
        p->Dolgnost = QStringLiteral("Геодезист");
        p->ZP = 300;
        work.Tick(*p);
        work.FRascName = QStringLiteral("Съемка");
        // Must follow Tick, since it copies the ticked performers into the result list. Copied
        // earlier, the list would lack the new performer and the item would come out without the
        // one checked below.
        work.FIspolList->AssignFrom(*work.FIspolCheckList);
        work.Apply = true;
        return true;
    };
    Action("actRascAdd")->trigger();
    EXPECT_EQ(Names(smeta), (QStringList{"A", "Съемка", "B"}));
    TRascenkaManual *added = smeta.Rasc->GetItem(1);
    ASSERT_EQ(added->CollIsp->GetCount(), 1);
    EXPECT_EQ(added->CollIsp->GetItem(0)->ZP1, 300);
    EXPECT_EQ(Frame->FocusedLine(), added);
    EXPECT_EQ(smeta.StateDoc, 2);
    EXPECT_EQ(Frame->Grid()->topLevelItem(0)->text(TfrSmetaManual::dxRasc_Name), QStringLiteral("Геодезист"));
}

TEST_F(SmetaManualFrame, ItemsAreCopiedAndPastedBetweenTwoEstimates)
{
    TSmetaDocumentManual &from = AddLabour(Proj, 0, {"A", "B", "C"});
    TSmetaDocumentManual &to = AddLabour(Proj, 2, {"X", "Y"});
    Show(from);
    QTreeWidget *list = Frame->List();
    list->setCurrentItem(list->topLevelItem(0));
    // A and C are selected with B left out between them, so the paste shows that separate items
    // keep their order and that the unselected one is not taken along.
    list->topLevelItem(2)->setSelected(true);
    Frame->CopySMT();
    Show(to);
    Frame->FocusLine(to.Rasc->GetItem(0));
    Frame->PasteSMT();
    EXPECT_EQ(Names(to), (QStringList{"X", "A", "C", "Y"}));
    EXPECT_EQ(Nums(to), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(to.Rasc->GetItem(1)->CollIsp->GetItem(0)->KolDays, 10);
    // The pasted items take the calculation type of their new estimate.
    EXPECT_EQ(to.Rasc->GetItem(1)->FTypeCalc3P, 2);
    EXPECT_EQ(to.StateDoc, 2);
    EXPECT_TRUE(to.RascModify);
    EXPECT_EQ(Frame->FocusedLine(), to.Rasc->GetItem(2));
    // The format stays for a second paste.
    EXPECT_TRUE(ClipBoardSP().HasFormat(cbRascProjRes));
    // A damaged store pastes nothing.
    TMemoryStream bad;
    // Two numbers and nothing behind them, so there are no item records to read. The stream is put
    // back to its start before it goes to the clipboard. The paste must show one message and leave
    // the four items as they were.
    bad.WriteInt32(5);
    bad.WriteInt32(1000);
    bad.SetPosition(0);
    ClipBoardSP().SetAsHandle(cbRascProjRes, bad, nullptr, nullptr);
    AnswerEach({IDOK}, [&] { Frame->PasteSMT(); });
    EXPECT_EQ(to.Rasc->GetCount(), 4);
}

TEST_F(SmetaManualFrame, ThePageThreeOfTheProjectWindow)
{
    auto proj = std::make_unique<TCollSmetaDocument>();
    proj->Guid = GetNewId();
    proj->Name = QStringLiteral("Проект");
    TSmetaDocumentManual &a = AddLabour(*proj, 0, {"A", "B"});
    TSmetaDocumentManual &b = AddLabour(*proj, 0, {"X"});
    // The window takes over the project, which is why this test makes its own and does not use the
    // fixture's. The references a and b remain usable while the window lives, and the window is
    // destroyed before the fixture resets the project kinds.
    auto window = std::make_unique<TfmProject>(std::move(proj), a.CodeSelf);
    window->resize(1000, 700);
    window->show();
    ProcessEvents();
    ASSERT_EQ(window->ActivePage(), pgSmeta3P);
    auto *frame = dynamic_cast<TfrSmetaManual *>(window->PageWidget(pgSmeta3P));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Smeta(), &a);
    EXPECT_TRUE(window->FrameActions().ManualRascAdd);
    // The commands of the main window reach the frame's actions.
    frame->List()->setFocus();
    frame->FocusLine(a.Rasc->GetItem(0));
    window->SmetaRasc_Down();
    EXPECT_EQ(Names(a), (QStringList{"B", "A"}));
    // Copy on one estimate, paste on the other.
    frame->List()->selectAll();
    // The copy follows the current order of the estimate, B before A after the move above. That is
    // why the other estimate ends up with X, B, A.
    window->CopySMT(false);
    window->SetSmetaGuid(b.CodeSelf);
    EXPECT_EQ(frame->Smeta(), &b);
    window->PasteSMT(false);
    EXPECT_EQ(Names(b), (QStringList{"X", "B", "A"}));
    // Cut asks once and removes the selection.
    frame->FocusLine(b.Rasc->GetItem(1));
    AnswerEach({IDYES}, [&] { window->CutSMT(); });
    EXPECT_EQ(Names(b), (QStringList{"X", "A"}));
    EXPECT_TRUE(ClipBoardSP().HasFormat(cbRascProjRes));
    // Delete through the command table asks.
    frame->FocusLine(b.Rasc->GetItem(0));
    AnswerEach({IDYES}, [&] { window->SmetaBase_RascDelete(); });
    EXPECT_EQ(Names(b), (QStringList{"A"}));
}

} // namespace
