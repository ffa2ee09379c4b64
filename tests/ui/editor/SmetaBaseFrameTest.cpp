// The form-2-П frame offscreen: loading the tree, editing cells as the
// user does (basis code, main indicator, the B=0 dialog), moving, excluding,
// the keys of the tree, and the frame inside the project window.

#include "GuiTestSupport.h"
#include "ProjectStorageSupport.h"
#include "ProjectWindowSupport.h"
#include "Translation.h"
#include "UClassCollRascenkaParent.h"
#include "UClassDopzatrati.h"
#include "UClassIBRascenkaParent.h"
#include "UClassKoefficent.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UClassRascenkaBase.h"
#include "UClassRascenkaRazdel.h"
#include "UClassSmetaDocumentBase.h"
#include "UClassUserParams.h"
#include "UQVClipboard.h"
#include "URascClipboard.h"
#include "USmetaBaseCommands.h"
#include "USmetaBaseObem.h"
#include "Util.h"
#include "USmetaBaseTreeModel.h"
#include "URascPagesRules.h"
#include "UfrRascPages.h"
#include "UfrSmetaBase.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QToolButton>
#include <QTreeView>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

using M = TSmetaBaseTreeModel;

class SmetaBaseFrame : public ::testing::Test {
protected:
    SmetaBaseFrame()
    {
        PrepareProjectKinds(1);
        CurUser().fl_ShowDopzat = false;
        Project = MakeProject(GetNewId(), 1, 0);
        Smeta = static_cast<TSmetaDocumentBase *>(Project->GetItem(0));
        L1 = Rate(*Smeta->Rasc, QStringLiteral("L1"), QStringLiteral("П1-1-1"));
        auto section = CreateRascenka(tpRazdel, nullptr);
        section->NameUser = QStringLiteral("S");
        S = static_cast<TRascenkaRazdel *>(section.get());
        Smeta->Rasc->Add(std::move(section));
        s1 = Rate(*S->GetCollRasc(), QStringLiteral("s1"), QStringLiteral("П1-1-2"));
        s2 = Rate(*S->GetCollRasc(), QStringLiteral("s2"), QStringLiteral("П1-1-3"));
        L2 = Rate(*Smeta->Rasc, QStringLiteral("L2"), QStringLiteral("П1-1-4"));
        Project->CalcDocument(nullptr, nullptr, false);
        Smeta->StateDoc = 0;
        Smeta->RascModify = false;

        Frame = std::make_unique<TfrSmetaBase>();
        Frame->Ask = [this](const QString &text, int flags) {
            Asked << text;
            return (flags & 0xF) == MB_YESNO ? IDYES : IDOK;
        };
        Frame->Lookup = [](const QString &full) -> std::unique_ptr<TIBRascenkaParent> {
            if (full != TObosnovVEZ::MakeFullObosnov(QStringLiteral("П2-3-4")))
                return nullptr;
            auto r = std::make_unique<TIBRascenkaUa>();
            r->setObosnov(full);
            r->SetName(0, QStringLiteral("Работа из базы"));
            r->SetName(1, QStringLiteral("Робота з бази"));
            r->Size[0] = r->Size[1] = QStringLiteral("шт");
            r->A = 100;
            r->B = 10;
            return r;
        };
        Frame->OnFocusedLineChanged = [this](TRascenkaParent *line) { Shown << line; };
        Frame->SetDocument(Project.get(), Smeta);
        Frame->resize(1000, 700);
        Frame->show();
        Frame->LoadSmeta();
        ProcessEvents();
    }
    ~SmetaBaseFrame() override
    {
        Frame.reset();
        Project.reset();
        CurUser().fl_ShowDopzat = true;
        ResetSmetaKinds();
    }
    static TRascenkaParent *Rate(TCollRascenkaParent &list, const QString &name, const QString &code)
    {
        auto line = std::make_unique<TRascenkaBase>(tpBase);
        line->NameUser = name;
        line->FObosnov = code;
        line->FA = 10;
        line->FB = 2;
        line->FObem = 1;
        line->SetVidZatrat(vzProj);
        line->SetDigCount(2);
        line->FIsCalculate = true;
        TRascenkaParent *p = line.get();
        list.Add(std::move(line));
        return p;
    }
    QTreeView *Tree() { return Frame->Tree(); }
    QModelIndex Index(TRascenkaParent *line, int column = 0) { return Frame->TreeModel()->IndexOf(line, column); }
    void Focus(TRascenkaParent *line, int column = 0)
    {
        Tree()->setFocus();
        Tree()->selectionModel()->setCurrentIndex(Index(line, column),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    void Run(const char *action) { Frame->Action(QString::fromLatin1(action))->trigger(); }
    // Opens the cell's editor as the user does, types and presses Enter.
    void TypeInto(TRascenkaParent *line, int column, const QString &text)
    {
        Focus(line, column);
        Tree()->edit(Index(line, column));
        ProcessEvents();
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : Tree()->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr) << "no editor in column " << column;
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        ProcessEvents();
        ProcessEvents();
    }
    QStringList TopNames()
    {
        QStringList names;
        for (int r = 0; r < Frame->TreeModel()->rowCount(); ++r)
            if (TRascenkaParent *l = Frame->TreeModel()->LineAt(Frame->TreeModel()->index(r, 0)))
                names << l->NameUser;
        return names;
    }

    std::unique_ptr<TCollSmetaDocument> Project;
    TSmetaDocumentBase *Smeta = nullptr;
    TRascenkaParent *L1, *s1, *s2, *L2;
    TRascenkaRazdel *S;
    std::unique_ptr<TfrSmetaBase> Frame;
    QStringList Asked;
    QList<TRascenkaParent *> Shown;
};

TEST_F(SmetaBaseFrame, LoadShowsTheLinesSectionsAsStoredAndTheFooter)
{
    TSmetaBaseTreeModel *m = Frame->TreeModel();
    EXPECT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->rowCount(Index(S)), 2);
    // The section was stored collapsed; expanding it is stored and kept.
    EXPECT_FALSE(Tree()->isExpanded(Index(S)));
    Tree()->expand(Index(S));
    EXPECT_TRUE(S->Expanded);
    Frame->LoadSmeta(s2);
    EXPECT_TRUE(Tree()->isExpanded(Index(S)));
    EXPECT_EQ(Frame->FocusedLine(), s2);
    EXPECT_EQ(Shown.last(), s2);
    // The footer: the estimate's total without VAT.
    const QStringList footer = Frame->FooterTexts();
    EXPECT_EQ(footer[0], Tr(QStringLiteral("Сумма по смете")));
    EXPECT_FALSE(footer[2].isEmpty());
    EXPECT_NE(Smeta->FSummaBezNds, 0);
    // Rows take the height of their text, a section a line more.
    auto note = CreateRascenka(tpNote, nullptr);
    note->NameUser = QStringLiteral("S");
    TRascenkaParent *n = note.get();
    Smeta->Rasc->Add(std::move(note));
    Frame->LoadSmeta(n);
    const int lh = QFontMetrics(Tree()->font()).boundingRect(QStringLiteral("ЙрЦу96")).height();
    EXPECT_EQ(Frame->RowHeight(Index(S)), 2 * lh + 4);
    QString words;
    for (int i = 0; i < 60; ++i)
        words += QStringLiteral("Работа ");
    L1->NameUser = words;
    const int before = Frame->RowHeight(Index(L1));
    Frame->LoadSmeta(L1);
    EXPECT_GT(Frame->RowHeight(Index(L1)), before);
}

TEST_F(SmetaBaseFrame, AnEmptyEstimateShowsOnlyTheFooterAndAdditionalCostsCloseTheTree)
{
    Smeta->Rasc->Clear();
    Frame->LoadSmeta();
    EXPECT_EQ(Frame->TreeModel()->rowCount(), 0);
    EXPECT_FALSE(Frame->PagesContainer()->isEnabled());
    EXPECT_EQ(Frame->FooterTexts()[0], Tr(QStringLiteral("Сумма по смете")));
    EXPECT_EQ(Frame->getLastRascNode(), nullptr);

    // Lines with their IsCalc flag close the tree when asked for.
    Rate(*Smeta->Rasc, QStringLiteral("L"), QStringLiteral("П1-1-1"));
    auto total = std::make_unique<TDopZatrati>();
    total->SetNameVar(QStringLiteral("TOTAL_ESTIMATE_"));
    total->Name[0] = total->Name[1] = QStringLiteral("Всего");
    total->Value = 12.5;
    auto hidden = std::make_unique<TDopZatrati>();
    hidden->IsCalc = false;
    Smeta->Rasch->Clear();
    Smeta->Rasch->Add(std::move(total));
    Smeta->Rasch->Add(std::move(hidden));
    CurUser().fl_ShowDopzat = true;
    Frame->LoadSmeta();
    TSmetaBaseTreeModel *m = Frame->TreeModel();
    ASSERT_EQ(m->rowCount(), 2);
    const QModelIndex row = m->index(1, M::colHaracter);
    ASSERT_NE(m->DopZatAt(row), nullptr);
    EXPECT_TRUE(m->data(row, Qt::FontRole).value<QFont>().bold());
    EXPECT_TRUE(m->data(row).toString().startsWith(QStringLiteral("Всего\n")));
    // On the closing row no line is focused, and the paste goes after the
    // last line.
    Tree()->setCurrentIndex(row);
    EXPECT_EQ(Frame->FocusedLine(), nullptr);
    EXPECT_EQ(Shown.last(), nullptr);
    EXPECT_EQ(Frame->getLastRascNode(), m->LineAt(m->index(0, 0)));
}

TEST_F(SmetaBaseFrame, BasisCodeEditByWhatTheBaseHolds)
{
    // Found: the line takes the record and the estimate is recalculated.
    TypeInto(L1, M::colObosnov, QStringLiteral("П2-3-4"));
    // In the line's own language (the pages give the focused line the
    // interface's language).
    EXPECT_EQ(L1->NameUser, L1->FLang == 0 ? QStringLiteral("Работа из базы") : QStringLiteral("Робота з бази"));
    EXPECT_DOUBLE_EQ(L1->Get_A(), 100);
    EXPECT_EQ(Smeta->StateDoc, 2);
    EXPECT_TRUE(Smeta->RascModify);
    EXPECT_EQ(Frame->TreeModel()->data(Index(L1, M::colEdIzm)).toString(), QStringLiteral("шт"));

    // A code the base does not have (or one with a Latin letter): the user
    // is told, and the line keeps what it had.
    for (const char *typed : {"П9-9-9", "P2-3-4"}) {
        SCOPED_TRACE(typed);
        Smeta->StateDoc = 0;
        Asked.clear();
        TypeInto(L2, M::colObosnov, QString::fromUtf8(typed));
        EXPECT_EQ(L2->NameUser, QStringLiteral("L2"));
        EXPECT_EQ(L2->GetObosnov(), QStringLiteral("П1-1-4"));
        EXPECT_DOUBLE_EQ(L2->get_SummaDbl(), 12);
        EXPECT_EQ(Smeta->StateDoc, 0);
        EXPECT_EQ(Asked, QStringList{ObosnovNotFoundText(QString::fromUtf8(typed))});
    }
    // In lower case the code is found.
    Asked.clear();
    TypeInto(L2, M::colObosnov, QStringLiteral("п2-3-4"));
    EXPECT_DOUBLE_EQ(L2->Get_A(), 100);
    EXPECT_TRUE(Asked.isEmpty());

    // A text position and a calculation line take the typed text.
    for (TRascenkaClassType kind : {tpTextPos, tpCalc}) {
        SCOPED_TRACE(int(kind));
        auto made = CreateRascenka(kind, nullptr);
        TRascenkaParent *line = made.get();
        Smeta->Rasc->Add(std::move(made));
        Frame->LoadSmeta(line);
        TypeInto(line, M::colObosnov, QStringLiteral("Поз. 7"));
        EXPECT_EQ(line->GetObosnov(), QStringLiteral("Поз. 7"));
    }
}

// The main indicator cell: numbers with a comma or a point are taken; a
// letter, a negative value and one whose cost the estimate cannot hold are
// refused with their message and the line keeps its value and cost; no
// amount is ever shown in E-notation.
TEST_F(SmetaBaseFrame, MainIndicatorTypedTakesNumbersAndRefusesNonsense)
{
    struct Case {
        const char *typed;
        double value; // the indicator afterwards
        double cost;  // the line's cost afterwards
        int message;  // 0 none, 1 no number, 2 negative, 3 too large
    } cases[] = {
        {"1,5", 1.5, 13, 0},     {"2.5", 2.5, 15, 0},   {"1a", 2.5, 15, 1},      {"-3", 2.5, 15, 2},
        {"0", 0, 10, 0},         {"450,5", 450.5, 911, 0},
        // E-notation is no number the cell takes; a huge plain number is
        // refused for its cost.
        {"1e20", 450.5, 911, 1}, {"1E20", 450.5, 911, 1}, {"600000000000", 450.5, 911, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        Asked.clear();
        const int recalculations = ProjectRecalculations();
        TypeInto(L1, M::colObem, QString::fromUtf8(c.typed));
        // A taken value costs one recalculation of the project; a refused
        // one that got as far as its cost, a second that puts the totals back.
        const int expectedRecalculations[] = {1, 0, 0, 2};
        EXPECT_EQ(ProjectRecalculations() - recalculations, expectedRecalculations[c.message]);
        EXPECT_DOUBLE_EQ(L1->GetObemD(), c.value);
        EXPECT_DOUBLE_EQ(L1->get_SummaDbl(), c.cost);
        const QStringList expected[] = {{}, {ObemErrorText()}, {ObemNegativeText()},
                                        {ObemTooLargeText(QString::fromUtf8(c.typed))}};
        EXPECT_EQ(Asked, expected[c.message]);
        for (int col : {M::colObem, M::colBasis, M::colStoimost})
            EXPECT_FALSE(Frame->TreeModel()->data(Index(L1, col)).toString().contains(QLatin1Char('E')))
                << "column " << col;
        EXPECT_LE(Smeta->get_SummaBezNds(), MaxMoneyAmount);
    }
}

TEST_F(SmetaBaseFrame, TheB0PathMovesAIntoBWhenTheDialogAppliesWithTheSwitch)
{
    // A rate with B = 0 needs the coefficients of typical projects.
    L1->Set_B(0);
    L1->Set_A(10);
    ASSERT_TRUE(L1->IsNeedKoeffForTypicalProjects());
    struct Case {
        int result;
        bool checkOut;
        double a, b;
        int poprType;
    } cases[] = {{1, true, 0, 10, 12}, {1, false, 10, 0, 3}, {2, true, 10, 0, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.result << " " << c.checkOut);
        L1->Set_A(10);
        L1->Set_B(0);
        L1->FObem = 1;
        int opened = 0;
        Frame->KoefB0Dialog = [&](TRascenkaParent *line, int, std::unique_ptr<TCollKoefficent> &koef,
                                  std::unique_ptr<TCollPopravka> &popr, bool &checkOut, int) {
            ++opened;
            EXPECT_EQ(line, L1);
            koef = std::make_unique<TCollKoefficent>(QString());
            popr = std::make_unique<TCollPopravka>();
            auto p = std::make_unique<TPopravka>();
            p->TypeCalc = 3;
            popr->Add(std::move(p));
            checkOut = c.checkOut;
            return c.result;
        };
        // Above 1: the dialog is offered.
        TypeInto(L1, M::colObem, QStringLiteral("3"));
        EXPECT_EQ(opened, 1);
        EXPECT_DOUBLE_EQ(L1->Get_A(), c.a);
        EXPECT_DOUBLE_EQ(L1->Get_B(), c.b);
        ASSERT_EQ(L1->Poprav->GetCount(), 1);
        EXPECT_EQ(L1->Poprav->GetItem(0)->TypeCalc, c.poprType);
        // Not above 1: no dialog.
        L1->Set_A(10);
        L1->Set_B(0);
        TypeInto(L1, M::colObem, QStringLiteral("1"));
        EXPECT_EQ(opened, 1);
    }
}

TEST_F(SmetaBaseFrame, MovesStayInTheirSectionAndExclusionFollowsTheFocusedLine)
{
    Tree()->expand(Index(S));
    Focus(s1);
    Run("actRascMoveUp");
    EXPECT_EQ(S->GetCollRasc()->GetItem(0), s1);
    Run("actRascMoveDown");
    EXPECT_EQ(S->GetCollRasc()->GetItem(1), s1);
    EXPECT_EQ(Frame->FocusedLine(), s1);
    Run("actRascMoveDown");
    EXPECT_EQ(S->GetCollRasc()->GetItem(1), s1);
    Focus(L2);
    Run("actRascMoveUp");
    EXPECT_EQ(TopNames(), (QStringList{"L1", "L2", "S"}));
    EXPECT_EQ(S->GetCollRasc()->Count(), 2);
    EXPECT_EQ(Smeta->StateDoc, 2);

    // Three selected, the focused one counted: all three are excluded; then
    // with an excluded one focused all are counted again.
    Focus(L1);
    Tree()->selectionModel()->select(Index(L2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Tree()->selectionModel()->select(Index(s2), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Run("actExcludeCalc");
    for (TRascenkaParent *l : {L1, L2, s2})
        EXPECT_FALSE(l->GetIsCalculate());
    EXPECT_TRUE(s1->GetIsCalculate());
    EXPECT_TRUE(Frame->TreeModel()->data(Index(L1, M::colNum)).toString().isEmpty());
    EXPECT_TRUE(Frame->Action(QStringLiteral("actExcludeCalc"))->isChecked());
    Run("actExcludeCalc");
    for (TRascenkaParent *l : {L1, L2, s2})
        EXPECT_TRUE(l->GetIsCalculate());
}

TEST_F(SmetaBaseFrame, CtrlKeysAreTheTreesAndTheCommandsRunThroughTheirActions)
{
    QStringList ran;
    Frame->OnCopySMT = [&] { ran << "copy"; };
    Frame->OnPasteSMT = [&] { ran << "paste"; };
    Frame->OnCutSMT = [&] { ran << "cut"; };
    Focus(L1);
    for (Qt::Key k : {Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_A, Qt::Key_Down})
        QTest::keyClick(Tree(), k, Qt::ControlModifier);
    EXPECT_EQ(ran, (QStringList{"copy", "paste", "cut"}));
    EXPECT_EQ(Frame->FocusedLine(), L1);
    EXPECT_EQ(Tree()->selectionModel()->selectedRows().size(), 1);
    Run("actSelectAll");
    EXPECT_GT(Tree()->selectionModel()->selectedRows().size(), 1);

    // The delete command: the focused section with its lines.
    Focus(S);
    Run("actRascDelete");
    EXPECT_EQ(Asked.last(),
              Tr(QStringLiteral("Вы действительно хотите удалить текущий раздел и все входящие в него позиции? ")));
    EXPECT_EQ(TopNames(), (QStringList{"L1", "L2"}));
    EXPECT_EQ(Frame->FocusedLine(), L1);

    // The calculator button shows under the main indicator of a rate.
    Focus(L1, M::colObem);
    ProcessEvents();
    EXPECT_TRUE(Frame->FormulaButton()->isVisible());
    Focus(L1, M::colHaracter);
    EXPECT_FALSE(Frame->FormulaButton()->isVisible());
}

TEST_F(SmetaBaseFrame, PasteFromTheClipboardAndTheB0MenuItemFollowTheLine)
{
    // Two copied lines pasted after a focused line of the section.
    TMemoryStream copied;
    WriteProjLines(copied, {L1, L2});
    copied.SetPosition(0);
    ClipBoardSP().SetAsHandle(cbRascProjBase, copied, nullptr, nullptr);
    Frame->LoadSmeta(s1);
    Frame->PasteSMT();
    ASSERT_EQ(S->GetCollRasc()->Count(), 4);
    EXPECT_EQ(S->GetCollRasc()->GetItem(1)->NameUser, QStringLiteral("L1"));
    EXPECT_EQ(S->GetCollRasc()->GetItem(2)->NameUser, QStringLiteral("L2"));
    EXPECT_EQ(Frame->FocusedLine(), S->GetCollRasc()->GetItem(2));
    EXPECT_EQ(Smeta->StateDoc, 2);

    // A damaged copy pastes nothing and says so.
    QByteArray bad = copied.Bytes();
    bad.chop(2);
    TMemoryStream damaged(bad);
    ClipBoardSP().SetAsHandle(cbRascProjBase, damaged, nullptr, nullptr);
    Frame->PasteSMT();
    EXPECT_EQ(S->GetCollRasc()->Count(), 4);
    EXPECT_EQ(Asked, QStringList{PasteLineKindErrorText()});
    ClipBoardSP().Clear();

    // "Коэффициенты (В=0)" is offered for a typical-project line above 1.
    QAction *b0 = Frame->Action(QStringLiteral("pmKoefB0"));
    for (double a : {10.0, 0.0}) {
        L1->Set_A(a);
        L1->Set_B(0);
        L1->FObem = 3;
        Focus(L1);
        emit Tree()->customContextMenuRequested(Tree()->visualRect(Index(L1)).center());
        EXPECT_EQ(b0->isVisible(), a > 0);
        Frame->PopupMenu()->close();
    }
}

// The frame is page 2 of the project window.
class SmetaBaseInProjectWindow : public ProjectWindow {};

TEST_F(SmetaBaseInProjectWindow, OpeningAnEstimateLoadsTheFrameAndTheCommandsReachIt)
{
    Open(0);
    ASSERT_EQ(Proj().GetItem(0)->TypeSmeta, tdBase);
    ASSERT_EQ(Window->ActivePage(), 2);
    TfrSmetaBase *frame = Window->SmetaBaseFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(static_cast<ISmetaBaseView *>(frame), Window->SmetaBaseView());
    EXPECT_EQ(frame->Smeta(), Proj().GetItem(0));
    EXPECT_EQ(Window->PageWidget(2), frame);
    EXPECT_NE(frame->findChild<QWidget *>(QStringLiteral("pcRasc")), nullptr);
}

double Number(QString text) { return text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); }

TEST_F(SmetaBaseFrame, ThePagesShowTheFocusedLineAndTheirEditsRecalculateTheEstimate)
{
    TfrRascPages *pages = Frame->RascPages();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->parentWidget(), Frame->PagesContainer());
    EXPECT_EQ(pages->objectName(), QStringLiteral("frRascPages"));
    Focus(L2);
    ProcessEvents();
    EXPECT_EQ(pages->CurRasc(), L2);
    pages->Pages()->setCurrentIndex(TfrRascPages::pgRaschet);
    auto *grid = pages->findChild<QTreeWidget *>(QStringLiteral("dxParamCalc"));
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->topLevelItemCount(), 1);
    EXPECT_EQ(grid->topLevelItem(1)->data(0, Qt::UserRole).toInt(), pcA);
    EXPECT_DOUBLE_EQ(Number(grid->topLevelItem(1)->text(1)), 10);
    // The frame's commands follow the line the pages show.
    EXPECT_TRUE(Frame->Action(QStringLiteral("actFindRascInDB"))->isEnabled());
    EXPECT_TRUE(Frame->Action(QStringLiteral("miVidRabot"))->isEnabled());

    // An edit on the pages recalculates the estimate; the tree and the
    // footer show the new sum, the pages keep the line.
    const double before = Smeta->FSummaBezNds;
    const QString footerBefore = Frame->FooterTexts()[2];
    const QString costBefore = Frame->TreeModel()->data(Index(L2, M::colStoimost)).toString();
    pages->ParamEdited(pcA, QStringLiteral("30"));
    ProcessEvents();
    EXPECT_DOUBLE_EQ(L2->FA, 30);
    EXPECT_GT(Smeta->FSummaBezNds, before);
    EXPECT_NE(Frame->FooterTexts()[2], footerBefore);
    EXPECT_NE(Frame->TreeModel()->data(Index(L2, M::colStoimost)).toString(), costBefore);
    EXPECT_EQ(Smeta->StateDoc, 2);
    EXPECT_TRUE(Smeta->RascModify);
    EXPECT_EQ(pages->CurRasc(), L2);
    EXPECT_DOUBLE_EQ(Number(grid->topLevelItem(1)->text(1)), 30);

    // The frame's own recalculation refreshes the pages.
    L2->FA = 40;
    Frame->RecalcRascKind(0);
    EXPECT_DOUBLE_EQ(Number(grid->topLevelItem(1)->text(1)), 40);
}

TEST_F(SmetaBaseFrame, AnAdditionalCostRowShowsTheButtonThatEditsTheCalculation)
{
    auto total = std::make_unique<TDopZatrati>();
    total->SetNameVar(QStringLiteral("TOTAL_ESTIMATE_"));
    total->Name[0] = total->Name[1] = QStringLiteral("Всего");
    total->Value = 12.5;
    Smeta->Rasch->Clear();
    Smeta->Rasch->Add(std::move(total));
    CurUser().fl_ShowDopzat = true;
    Frame->LoadSmeta(L1);
    TfrRascPages *pages = Frame->RascPages();
    EXPECT_EQ(pages->CurRasc(), L1);
    QModelIndex row;
    for (int r = 0; r < Frame->TreeModel()->rowCount(); ++r)
        if (Frame->TreeModel()->DopZatAt(Frame->TreeModel()->index(r, 0)))
            row = Frame->TreeModel()->index(r, 0);
    ASSERT_TRUE(row.isValid());
    Tree()->setCurrentIndex(row);
    ProcessEvents();
    EXPECT_EQ(pages->CurRasc(), nullptr);
    EXPECT_TRUE(Frame->PagesContainer()->isEnabled());
    EXPECT_FALSE(Frame->Action(QStringLiteral("actFindRascInDB"))->isEnabled());
    auto *sub = pages->findChild<QStackedWidget *>(QStringLiteral("pc_Raschet"));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->currentWidget()->objectName(), QStringLiteral("TabDopzat"));
    auto *button = pages->findChild<QPushButton *>(QStringLiteral("btnDopzatEdit"));
    ASSERT_NE(button, nullptr);
    int opened = 0;
    Frame->EditDopZat = [&](QWidget *, TCollSmetaDocument &, TSmetaDocument *smeta) {
        EXPECT_EQ(smeta, Smeta);
        ++opened;
        return false;
    };
    button->click();
    EXPECT_EQ(opened, 1);
}

} // namespace
