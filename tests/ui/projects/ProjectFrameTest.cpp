// The project structure frame on the fixture project of every kind (in
// memory): the tree's states, images, names and focus, the number edited
// in the tree, the actions per node, the property grid, the stage share
// mark, the check of a form-2-П estimate's kind, the signatures, the
// defaults of new estimates and the commands that need no database.

#include "ProjectFrameFixture.h"
#include "ProjectsTestSupport.h"
#include "UClassAct.h"
#include "UClassCompany.h"
#include "UClassDopzatrati.h"
#include "UClassKoefProc.h"
#include "UClassPodpisi.h"
#include "UClassPrint.h"
#include "UClassSmetaAuto.h"
#include "UClassSmetaExpertiza.h"
#include "UClassSmetaManual.h"
#include "UClassSmetaSMR.h"
#include "UClassSmetaStadii.h"
#include "UClassUserParams.h"
#include "UDopzatIzisk.h"
#include "UPodpisGrid.h"
#include "UProjectSeam.h"
#include "UProjectStructure.h"
#include "UProjectTreeModel.h"
#include "UfmClassSmetaStadii.h"
#include "UfrProjectBase.h"
#include "UfrVidProektRabot.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// Drives the project frame as a user would, by focusing nodes, triggering actions and answering
// message boxes, then checks the project objects, the tree model and the grids. The fixture builds
// a new project, host and frame for each test, so a test may change estimates freely. Estimates
// are addressed by their index in the project, which matches the fixture table until something
// renumbers, adds or deletes them. Dialogs are replaced through ProjectSeam(): a test installs a
// lambda that records its arguments, writes a result and returns whether the user accepted. Many
// tests write fields directly and then refocus or reload, because a plain assignment tells the
// frame nothing.
class ProjectFrame : public TProjectFrameFixture {
protected:
    TStandInSmeta &StandIn(int i) { return dynamic_cast<TStandInSmeta &>(Smeta(i)); }
    TSmetaDocumentSMRCommon &Common(int i) { return dynamic_cast<TSmetaDocumentSMRCommon &>(Smeta(i)); }
    // Row 4 is the construction cost estimate of the fixture table. The cast throws if a test has
    // moved that estimate to another index.
    TSmetaDocumentSMR &Smr() { return dynamic_cast<TSmetaDocumentSMR &>(Smeta(4)); }
    TProjectTreeModel &Model() { return *Frame->TreeModel(); }
    QModelIndex Node(int i, int column = 0) { return Model().IndexOfSmeta(&Smeta(i), column); }
    // Goes through the estimate's identifier, the same route callers of the frame use, so the
    // index is resolved at the moment of the call.
    void Focus(int i) { Frame->SetFocusedDocument(Smeta(i).CodeSelf); }
    // Selects the estimates (the first one focused) as the user does.
    void Select(std::initializer_list<int> rows)
    {
        // The first row goes through Focus and becomes the current node. The others are added with
        // the Select flag, which extends the selection and leaves the current index where it is;
        // the order of the list therefore decides which estimate has the focus.
        QItemSelectionModel *sel = Frame->Tree()->selectionModel();
        bool first = true;
        for (int i : rows) {
            if (first)
                Focus(i);
            else
                sel->select(Node(i), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            first = false;
        }
    }
    // Runs a command that asks a question and answers it.
    void Answering(int answer, const std::function<void()> &command)
    {
        WithModal(command, [answer](QWidget *box) { Answer(box, answer); });
    }
    // Finds the grid row that shows a property number, which column 0 keeps under Qt::UserRole +
    // 1. Rows and numbers differ because the grid has its own order, and a property that is not
    // shown gives -1, so callers check the result before using it.
    int Row(int num)
    {
        QTreeWidget *grid = Frame->PropGrid();
        for (int r = 0; r < grid->topLevelItemCount(); ++r)
            if (grid->topLevelItem(r)->data(0, Qt::UserRole + 1).toInt() == num)
                return r;
        return -1;
    }

};

// Names are read through the model without a reload after the calculation types change, so the
// suffix has to be worked out from the estimate when the cell is asked for.
TEST_F(ProjectFrame, TreeShowsProjectAndEveryEstimateWithNamesAndSuffixes)
{
    // The project is the single top row and the ten estimates are its children, so estimate counts
    // are taken under TopIndex().
    ASSERT_EQ(Model().rowCount(), 1);
    ASSERT_EQ(Model().rowCount(Model().TopIndex()), 10);
    EXPECT_EQ(Model().TopIndex(TProjectTreeModel::colName).data().toString(),
              QStringLiteral("Проект (") + Proj().get_TypeSmetaName() + QLatin1Char(')'));
    EXPECT_EQ(Model().TopIndex(TProjectTreeModel::colTypeDoc).data().toString(), QStringLiteral("-1"));

    // These three kinds have a suffix that depends on the calculation type, so the types are set
    // before the names are compared.
    Common(4).SetTypeRascheta(1); // construction cost per letter 7/15-6135
    Common(7).SetTypeRascheta(0); // expertise
    StandIn(8).TypeRascheta = 2;  // consequence class per ДСТУ 8855
    const struct {
        int row;
        QString suffix;
    } cases[] = {
        {0, QStringLiteral("(Форма 2-П проектные) ")},
        {1, QStringLiteral("(Форма 2-П прочие изыскания)")},
        {2, QStringLiteral("(Форма 2-П геодезия)")},
        {3, QStringLiteral("(Форма 3-П)")},
        {4, QStringLiteral("(СМР по письму №7/15-6135)")},
        {5, QStringLiteral("(Обследование)")},
        {6, QStringLiteral("(АСУТП)")},
        {7, QStringLiteral("(Экспертиза)")},
        {8, QStringLiteral("(Расчет КП ДСТУ 8855:2019)")},
        {9, QString()},
    };
    // A suffix is joined to the name with one space, as in "Документ 4 (Форма 3-П)". Row 9 has
    // none and must show the bare name with no space after it. The space that ends the suffix of
    // row 0 is part of the expected text.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        const QString name = QStringLiteral("Документ %1").arg(c.row + 1);
        EXPECT_EQ(Node(c.row, TProjectTreeModel::colName).data().toString(),
                  c.suffix.isEmpty() ? name : name + QLatin1Char(' ') + c.suffix);
        EXPECT_EQ(Node(c.row, TProjectTreeModel::colTypeDoc).data().toInt(), Smeta(c.row).get_TypeSmeta());
    }
    // Type 2 of this kind was covered in the table above; types 0 and 1 are checked on the suffix
    // function directly.
    StandIn(8).TypeRascheta = 0;
    EXPECT_EQ(DocNameSuffix(Smeta(8)), QStringLiteral("(Расчет КП и КС, ДСТУ-Н Б В.1.2-16:2013)"));
    StandIn(8).TypeRascheta = 1;
    EXPECT_EQ(DocNameSuffix(Smeta(8)),
              QStringLiteral("(Расчет КП и КС, ДСТУ-Н Б В.1.2-16:2013 и ЗУ от 17.01.2017 №1817-VIII)"));
}

// The state image and the act image are separate roles of the same node, so one estimate can carry
// both. StateDoc is 0 for saved, 1 for marked deleted and 2 for changed.
TEST_F(ProjectFrame, StateAndActImages)
{
    Smeta(1).StateDoc = 1;
    Smeta(2).StateDoc = 2;
    StandIn(3).Calc = false;       // excluded wins over the state
    Smeta(3).StateDoc = 2;
    // One execution in the estimate's total act is enough for the act image. The state of row 5
    // stays 0, which shows that the two images do not influence each other.
    Smeta(5).get_ActTotal()->Executions->AddExec(std::make_unique<TActExecution>(2, 0, nullptr));
    Proj().StateDoc = 2;
    // Row 3 has both StateDoc 2 and Calc false; the expected StateImageExcluded proves which one
    // wins. An act image of -1 means no image.
    const struct {
        int row, state, image;
    } cases[] = {{0, 0, -1}, {1, 1, -1}, {2, 2, -1}, {3, StateImageExcluded, -1}, {5, 0, ImageActExecution}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(Node(c.row).data(TProjectTreeModel::StateIndexRole).toInt(), c.state);
        EXPECT_EQ(Node(c.row).data(TProjectTreeModel::ImageIndexRole).toInt(), c.image);
    }
    EXPECT_EQ(Model().TopIndex().data(TProjectTreeModel::StateIndexRole).toInt(), 2);
}

// An unknown or empty identifier falls back to the project node. getCurSmeta() is then null while
// getCurDoc() returns the project, so code that needs an estimate must test the former.
TEST_F(ProjectFrame, FocusByGuid)
{
    const struct {
        QString guid;
        int expectRow; // -1 the project
    } cases[] = {{Smeta(6).CodeSelf, 6}, {GetNewId(), -1}, {QString(), -1}};
    for (const auto &c : cases) {
        Frame->LoadProject(Proj().Guid, 1, c.guid, true);
        EXPECT_EQ(Frame->getCurSmeta(), c.expectRow < 0 ? nullptr : &Smeta(c.expectRow));
        EXPECT_EQ(Frame->getCurDoc(), c.expectRow < 0 ? static_cast<ISmeta *>(&Proj()) : &Smeta(c.expectRow));
    }
    // The focus also moves without a reload, and the project's own identifier leads back to the
    // top node.
    Frame->SetFocusedDocument(Smeta(3).CodeSelf);
    EXPECT_EQ(Frame->getCurSmeta(), &Smeta(3));
    Frame->SetFocusedDocument(Proj().Guid);
    EXPECT_EQ(Frame->getCurSmeta(), nullptr);
}

TEST_F(ProjectFrame, ProjectWithoutEstimatesShowsTheTopNodeWithItsProperties)
{
    // Index 0 is deleted each time because the remaining estimates move down; the loop ends when
    // the count reaches zero.
    while (Proj().GetCount())
        Proj().Delete(0);
    // With no estimates to focus, the load must still settle on the project and fill the property
    // grid from it.
    Frame->LoadProject(Proj().Guid, 1, QString(), true);
    EXPECT_EQ(Model().rowCount(Model().TopIndex()), 0);
    EXPECT_EQ(Frame->getCurDoc(), static_cast<ISmeta *>(&Proj()));
    EXPECT_GT(Frame->PropGrid()->topLevelItemCount(), 0);
}

TEST_F(ProjectFrame, NumberEditedInTheTree)
{
    // Only "№", never of a deleted estimate.
    Smeta(1).StateDoc = 1;
    // Row 1 is marked deleted, so even its number column is locked. Row 0 is live, and there the
    // name column is the locked one.
    EXPECT_FALSE(Model().flags(Node(1, TProjectTreeModel::colNum)) & Qt::ItemIsEditable);
    EXPECT_FALSE(Model().flags(Node(0, TProjectTreeModel::colName)) & Qt::ItemIsEditable);
    // The model must refuse the write itself and not rely on the flags, since setData can be
    // called without an editor. The number stays "2" and the project is not marked as modified.
    EXPECT_FALSE(Model().setData(Node(1, TProjectTreeModel::colNum), QStringLiteral("99")));
    EXPECT_EQ(Smeta(1).Num, QStringLiteral("2"));
    EXPECT_FALSE(Frame->Modified());

    // A live estimate takes the number and moves to its place.
    TSmetaDocument *moved = &Smeta(0);
    // The other numbers are 2 to 10, so 95 puts this estimate last, at index 9 of ten. The pointer
    // taken beforehand is what identifies it afterwards, as Smeta(0) will then be a different
    // estimate.
    ASSERT_TRUE(Model().setData(Node(0, TProjectTreeModel::colNum), QStringLiteral("95")));
    EXPECT_EQ(moved->Num, QStringLiteral("95"));
    EXPECT_EQ(moved->StateDoc, 2);
    EXPECT_TRUE(moved->ParamModify);
    EXPECT_TRUE(Frame->Modified());
    // Number and marks are checked straight after setData; the new position and the focus are
    // checked once pending events have run. The focus has to stay on the estimate that moved, not
    // on the row it left.
    ProcessEvents();
    EXPECT_EQ(Proj().IndexOf(moved), 9);
    EXPECT_EQ(Frame->getCurSmeta(), moved);

    // The project's number is edited through the same column of the top node, but the change is
    // recorded in ModifyProp where an estimate uses ParamModify.
    ASSERT_TRUE(Model().setData(Model().TopIndex(TProjectTreeModel::colNum), QStringLiteral("П-2")));
    EXPECT_EQ(Proj().Num, QStringLiteral("П-2"));
    EXPECT_EQ(Proj().StateDoc, 2);
    EXPECT_TRUE(Proj().ModifyProp);
}

TEST_F(ProjectFrame, ActionsFollowTheFocusedNode)
{
    // Row 1 becomes a deleted estimate and row 5 an excluded one, so the table below covers these
    // two states as well as the kinds.
    Smeta(1).StateDoc = 1;
    Smeta(5).SetIsCalculateToDown(false);
    Smeta(5).SetIsCalculate(false);
    // The order of the names fixes the meaning of each position in the strings below. For row 1,
    // "01011100" reads: delete off, cancel deletion on, accruals off, exclusion on, coefficients
    // on, kinds of works on, paste off, signatures off.
    const QStringList names = {QStringLiteral("actSmetaDel"),    QStringLiteral("actSmetaCancDel"),
                               QStringLiteral("actRaschet"),     QStringLiteral("actExcludeCalc"),
                               QStringLiteral("actKoefSel"),     QStringLiteral("actVidRabot"),
                               QStringLiteral("actPasteVidRabot"), QStringLiteral("actSignsDown")};
    // Enabled actions as a string of 0/1 in the order above (x: left as it
    // was); then ticked.
    const struct {
        int row; // -1 the project
        const char *enabled;
        bool ticked;
    } cases[] = {
        {-1, "001011x1", false}, {0, "10111100", false}, {1, "01011100", false}, {3, "10110000", false},
        {4, "10111110", false},  {5, "10110000", true},  {6, "10110000", false}, {7, "10111100", false},
        {8, "10100100", false},  {9, "10110100", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        if (c.row < 0)
            Frame->SetFocusedDocument(Proj().Guid);
        else
            Focus(c.row);
        QString got;
        // An 'x' is copied into the result unread, so the comparison passes whatever state that
        // action has. This is used for the paste action on the project node.
        for (int i = 0; i < names.size(); ++i)
            got += c.enabled[i] == 'x' ? QLatin1Char('x')
                   : Frame->Action(names[i])->isEnabled() ? QLatin1Char('1')
                                                          : QLatin1Char('0');
        EXPECT_EQ(got, QString::fromLatin1(c.enabled));
        // Coefficients and kinds of works, off, say why.
        for (const QString &name : {QStringLiteral("actKoefSel"), QStringLiteral("actVidRabot")}) {
            const QAction *a = Frame->Action(name);
            // The comparison works both ways: a disabled action must give the reason in its
            // tooltip, and an enabled one must not keep the reason from the node focused before.
            EXPECT_EQ(a->toolTip().startsWith(QStringLiteral("Для документа этого вида")), !a->isEnabled())
                << name.toStdString() << ": " << a->toolTip().toStdString();
        }
        EXPECT_EQ(Frame->Action(QStringLiteral("actExcludeCalc"))->isChecked(), c.ticked);
        EXPECT_FALSE(Frame->Action(QStringLiteral("actDopZat"))->isVisible());
    }
    // The commands of letter 7/15-6135 only under the methods below 4; the
    // main window's follow.
    int mainShown = -1;
    // Starting from -1, the first pass can succeed only if the seam was really called, since
    // neither shown (1) nor hidden (0) equals it.
    ProjectSeam().ShowLetterActions = [&](bool visible) { mainShown = visible; };
    // 3 and 4 lie on the two sides of the limit. The method is written straight into the field, so
    // SetActionsByNode has to be called for the actions to follow.
    for (int method : {3, 4}) {
        Proj().FTypeSmeta = method;
        Frame->SetActionsByNode();
        EXPECT_EQ(Frame->Action(QStringLiteral("actSmetaSMRCreate_7_15"))->isVisible(), method < 4);
        EXPECT_EQ(Frame->Action(QStringLiteral("actSmetaExpertizaCreate_7_15"))->isVisible(), method < 4);
        EXPECT_EQ(mainShown, method < 4 ? 1 : 0);
    }
}

TEST_F(ProjectFrame, PropertyOrderAndTheEndMark)
{
    TStandInSmeta &s = StandIn(3);
    // The numbers are put in out of order, and the map would hand them back ascending as 0, 1, 9,
    // 16, 22, 25, 32. The expected 0, 9, 1, 22, 16, 25, 32 is therefore the frame's own order.
    for (int n : {32, 1, 9, 0, 16, 22, 25})
        s.Props[n] = QStringLiteral("v%1").arg(n);
    Focus(3);
    QTreeWidget *grid = Frame->PropGrid();
    QList<int> shown;
    for (int r = 0; r < grid->topLevelItemCount(); ++r)
        shown << grid->topLevelItem(r)->data(0, Qt::UserRole + 1).toInt();
    EXPECT_EQ(shown, (QList<int>{0, 9, 1, 22, 16, 25, 32}));
    EXPECT_EQ(grid->topLevelItem(0)->text(0), QStringLiteral("Стадия проектирования"));
    EXPECT_EQ(grid->topLevelItem(0)->text(1), QStringLiteral("v0"));

    // "###" ends the list early.
    s.EndAt = 16;
    // Moving the focus away and back makes the grid fill again with the new end mark. Property 16
    // now answers "###", so the rows before it remain: 0, 9, 1 and 22, four in all.
    Focus(2);
    Focus(3);
    EXPECT_EQ(grid->topLevelItemCount(), 4);
}

TEST_F(ProjectFrame, PickListChoiceIsAppliedOnce)
{
    // ListOnly makes GetCanEditByNum answer false for 11, which the grid must turn into a combo
    // box without free typing.
    TStandInSmeta &s = StandIn(3);
    s.Props[11] = QStringLiteral("Русский");
    s.ListOnly[11] = true;
    Focus(3);
    QTreeWidget *grid = Frame->PropGrid();
    const int row = Row(11);
    ASSERT_GE(row, 0);
    // The current item is set before editing starts, with column 1 as the value column. The combo
    // box is then looked up by object name under the viewport, where item editors live.
    grid->setCurrentItem(grid->topLevelItem(row), 1);
    grid->editItem(grid->topLevelItem(row), 1);
    auto *combo = grid->viewport()->findChild<QComboBox *>(QStringLiteral("dxCommon_Val"));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 2);
    // setCurrentIndex does not emit activated(), which Qt reserves for a choice by the user, so
    // the signal is emitted by hand.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    // Two rounds of events give a delayed second commit the chance to run; it would raise SetCalls
    // to 2.
    ProcessEvents();
    ProcessEvents();
    EXPECT_EQ(s.SetCalls, 1);
    EXPECT_EQ(s.Props[11], QStringLiteral("Украинский"));
    // The row is looked up again instead of reusing the earlier one, so the check holds even if
    // the commit refilled the grid.
    EXPECT_EQ(grid->topLevelItem(Row(11))->text(1), QStringLiteral("Украинский"));
}

TEST_F(ProjectFrame, RefusedValueRestoresTheCell)
{
    TStandInSmeta &s = StandIn(3);
    s.Props[5] = QStringLiteral("Д-1");
    s.Refuse = QStringLiteral("Неверный номер договора");
    Focus(3);
    const int row = Row(5);
    ASSERT_GE(row, 0);
    QString shown;
    // CommitPropValue shows the refusal in a modal box and returns after it is closed, so the text
    // is captured while the box is open.
    WithModal([&] { Frame->CommitPropValue(row, QStringLiteral("Д-2")); },
              [&](QWidget *box) {
                  shown = BoxText(box);
                  Answer(box, IDOK);
              });
    EXPECT_TRUE(shown.contains(QStringLiteral("Неверный номер договора")));
    // The cell must go back to the stored value, or the grid would show "Д-2" while the estimate
    // holds "Д-1". A refused value also leaves the estimate in the saved state.
    EXPECT_EQ(Frame->PropGrid()->topLevelItem(row)->text(1), QStringLiteral("Д-1"));
    EXPECT_EQ(s.Props[5], QStringLiteral("Д-1"));
    EXPECT_EQ(s.StateDoc, 0);
}

TEST_F(ProjectFrame, PropertyEditorHasACopyAndPasteMenu)
{
    Frame->show();
    Frame->SetFocusedDocument(Proj().Guid);
    const int row = Row(1);
    ASSERT_GE(row, 0);
    // Property 1 of the project is edited in a plain line edit, the kind of editor that gets the
    // menu.
    QTreeWidget *grid = Frame->PropGrid();
    grid->setCurrentItem(grid->topLevelItem(row), 1);
    grid->editItem(grid->topLevelItem(row), 1);
    auto *editor = grid->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Школа №5"));
    editor->selectAll();
    // The signal stands in for a right click; the menu's actions then work on the editor that
    // asked for it.
    emit editor->customContextMenuRequested(QPoint(2, 2));
    auto *menu = FindByName<QMenu>(Frame.get(), QStringLiteral("PopupMenu1"));
    EXPECT_TRUE(menu->isVisible());
    FindByName<QAction>(menu, QStringLiteral("miPropCopy"))->trigger();
    menu->hide();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Школа №5"));
    // The editor is emptied first, so the text found after the paste can have come only from the
    // clipboard.
    editor->clear();
    FindByName<QAction>(menu, QStringLiteral("miPropPaste"))->trigger();
    EXPECT_EQ(editor->text(), QStringLiteral("Школа №5"));
}

TEST_F(ProjectFrame, ClearingTheProjectsOrganisationAsksFirst)
{
    Proj().set_NamePodryad(QStringLiteral("ТОВ Проект"));
    Frame->SetFocusedDocument(Proj().Guid);
    const int row = Row(2);
    ASSERT_GE(row, 0);
    // Two spaces count as clearing the name, so the question is asked. After No, both the project
    // and the cell must hold the old organisation.
    Answering(IDNO, [&] { Frame->CommitPropValue(row, QStringLiteral("  ")); });
    EXPECT_EQ(Proj().get_NamePodryad(), QStringLiteral("ТОВ Проект"));
    EXPECT_EQ(Frame->PropGrid()->topLevelItem(row)->text(1), QStringLiteral("ТОВ Проект"));
}

TEST_F(ProjectFrame, StageSharesMarkTheTab)
{
    // Row 4 owns several stage sets and the active one is picked by ActiveIndex; the shares of
    // that set are the ones changed here.
    TNaborCollSmetaStadii &sets = *Smr().Stadii;
    TCollSmetaStadii *active = sets.Item(sets.ActiveIndex);
    ASSERT_NE(active, nullptr);
    // The first stage takes what makes the included shares sum to the total.
    auto setSum = [&](double total) {
        // Zeroing all shares first makes the sum equal to the value given to the first stage,
        // whatever the set held before.
        for (int i = 0; i < active->Count(); ++i)
            active->Item(i)->Value = 0;
        active->Item(0)->Value = total;
    };
    // One hundredth off in either direction is marked and exactly 100 is not, so both a shortfall
    // and an excess are covered.
    for (const auto &c : {std::pair{99.99, true}, std::pair{100.0, false}, std::pair{100.01, true}}) {
        SCOPED_TRACE(c.first);
        setSum(c.first);
        EXPECT_EQ(StadiiSharesMarked(sets), c.second);
        // The shares were written directly, so refocusing is what brings the mark up to date.
        // Leaving for row 0 at the end of each pass also makes the next Focus(4) a real change of
        // node, and shows that the tab is hidden for form 2-П.
        Focus(4);
        EXPECT_TRUE(Frame->Tabs()->isTabVisible(TfrProjectBase::tabStadii));
        EXPECT_EQ(Frame->TabMarked(TfrProjectBase::tabStadii), c.second);
        Focus(0);
        EXPECT_FALSE(Frame->Tabs()->isTabVisible(TfrProjectBase::tabStadii));
    }
    // The docked form shows the estimate's own sets; a share typed there
    // comes back to the frame, which marks the estimate changed.
    setSum(100);
    Focus(4);
    TfmClassSmetaStadii *form = Frame->FormStadii();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Mode(), 1);
    // The form works on the estimate's own object, not on a copy, so an edit in the form is
    // already in the estimate when the frame is told of it.
    EXPECT_EQ(form->Stadii(), &sets);
    EXPECT_EQ(form->parentWidget()->objectName(), QStringLiteral("pan_Stadii"));
    EXPECT_FALSE(Frame->TabMarked(TfrProjectBase::tabStadii));
    ASSERT_GT(form->Tree()->topLevelItemCount(), 0);
    // The shares summed to 100 and the mark was off just before, so the typed 50 is what brings on
    // the mark, the changed state and ParamModify.
    form->dxStadiiEdited(form->Tree()->topLevelItem(0), QStringLiteral("50"));
    ProcessEvents();
    EXPECT_EQ(Smeta(4).StateDoc, 2);
    EXPECT_TRUE(Smeta(4).ParamModify);
    EXPECT_TRUE(Frame->TabMarked(TfrProjectBase::tabStadii));
}

TEST_F(ProjectFrame, KindsOfWorksFollowTheNode)
{
    TfrVidProektRabot *frame = Frame->VidRabotFrame();
    ASSERT_NE(frame, nullptr);
    const struct {
        int row;
        int mode;
    } cases[] = {{0, vrmDocView}, {4, vrmViewDocSMR}, {7, vrmDocView}};
    // The construction cost estimate has a display mode of its own; the form 2-П estimate and the
    // expertise share the general one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        Focus(c.row);
        EXPECT_EQ(frame->Mode(), c.mode);
        // A copy of the document's split, not the split itself.
        ASSERT_NE(frame->Proc(), nullptr);
        // Different pointers with equal counts show that the panel holds a copy, so what is done
        // in the panel does not alter the document's split.
        EXPECT_NE(frame->Proc(), Smeta(c.row).get_Proc());
        EXPECT_EQ(frame->Proc()->Count(), Smeta(c.row).get_Proc()->Count());
    }
    Frame->SetFocusedDocument(Proj().Guid);
    EXPECT_EQ(frame->Mode(), vrmDocView);
}

TEST_F(ProjectFrame, KindsOfWorksCommandOpensTheWindowOnTheFocusedDocument)
{
    QAction *command = Frame->Action(QStringLiteral("actVidRabot"));
    TSmetaDocument *seenSmeta = &Smeta(0);
    bool apply = false;
    // A null estimate means the window was opened for the whole project, and the list then goes to
    // the project's KoefProc. With apply off the lambda returns before touching either one.
    ProjectSeam().VidProektRabotDlg = [&](QWidget *, TSmetaDocument *smeta, TCollSmetaDocument &project, int) {
        seenSmeta = smeta;
        if (!apply)
            return false;
        // The window hands the project a coefficient list for kind 7.
        auto list = std::make_unique<TKoefProc>();
        list->ProcID = 7;
        list->Koef.Add(std::make_unique<TKoefficent>());
        (smeta ? *smeta->KoefProc : *project.KoefProc).Add(std::move(list));
        return true;
    };

    // Cancelled on an estimate: nothing is marked.
    Focus(0);
    // State and mark are reset so that any change seen later comes from the command and not from
    // the setup.
    Smeta(0).StateDoc = 0;
    Smeta(0).ParamModify = false;
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    EXPECT_EQ(seenSmeta, &Smeta(0));
    EXPECT_EQ(Smeta(0).StateDoc, 0);

    // Applied on the estimate: its properties are to be saved.
    apply = true;
    // On acceptance the frame sets the marks itself; the lambda adds the list and touches neither
    // StateDoc nor ParamModify.
    command->trigger();
    EXPECT_EQ(Smeta(0).StateDoc, 2);
    EXPECT_TRUE(Smeta(0).ParamModify);
    EXPECT_GE(Smeta(0).KoefProc->IndexOfProc(7), 0);

    // Applied on the project: the project's lists go down to its estimates.
    Frame->SetFocusedDocument(Proj().Guid);
    ASSERT_TRUE(command->isEnabled());
    // The estimate still has kind 7 from the previous step. Clearing its lists means that finding
    // the kind again proves it came down from the project.
    Smeta(0).KoefProc->Clear();
    command->trigger();
    EXPECT_EQ(seenSmeta, nullptr);
    EXPECT_EQ(Proj().StateDoc, 2);
    EXPECT_GE(Smeta(0).KoefProc->IndexOfProc(7), 0);
}

TEST_F(ProjectFrame, EditButtonsOfConstructionCostAndInspection)
{
    // Makes the value cell current, checks that the edit button is enabled for it and then calls
    // the button's handler. A missing property is recorded as a failure and the lambda returns, as
    // there would be no item to select.
    auto press = [&](int num) {
        const int row = Row(num);
        EXPECT_GE(row, 0) << num;
        if (row < 0)
            return;
        Frame->PropGrid()->setCurrentItem(Frame->PropGrid()->topLevelItem(row), 1);
        EXPECT_TRUE(Frame->findChild<QToolButton *>(QStringLiteral("btnValEdit"))->isEnabled()) << num;
        Frame->PropEditButton();
    };
    // Looks the row up on each call, because pressing the button may refill the grid. The property
    // must be shown, otherwise there is no item to read.
    auto cell = [&](int num) { return Frame->PropGrid()->topLevelItem(Row(num))->text(1); };

    // 13: the category dialog edits the estimate's category in place.
    int seenType = -1;
    // The dialog receives the category by reference and gives no result back, so the frame has to
    // show and mark the change after it returns.
    ProjectSeam().CategorySMRDlg = [&](QWidget *, int typeDSTU, TCategorySMR &category) {
        seenType = typeDSTU;
        category.FCategory = 3;
    };
    Focus(4);
    press(13);
    EXPECT_EQ(seenType, Smr().GetTypeDSTU());
    EXPECT_EQ(cell(13), Smr().Category->get_Category());
    EXPECT_TRUE(Smr().get_ModifyProp());

    // 14: the stage sets go to the docked form again, the active one stays
    // and the tab mark follows its shares.
    TCollSmetaStadii *active = Smr().Stadii->Item(Smr().Stadii->ActiveIndex);
    // The shares are written behind the frame's back to a sum of 99.99; pressing the button for 14
    // must bring the tab mark into line without a change of focus.
    for (int i = 0; i < active->Count(); ++i)
        active->Item(i)->Value = 0;
    active->Item(0)->Value = 99.99;
    press(14);
    EXPECT_EQ(cell(14), Smr().Stadii->GetNameActiveStad(Proj().LangPrn));
    EXPECT_EQ(Frame->FormStadii()->Stadii(), Smr().Stadii.get());
    EXPECT_TRUE(Frame->TabMarked(TfrProjectBase::tabStadii));

    // 19: the averaged cost per unit; a cancelled pick and a failing one
    // change nothing.
    Smr().TypeCalcSMR = 1;
    // The calculation type was changed by plain assignment. Leaving the estimate and returning
    // refills the grid, so that property 19 can be found.
    Focus(0);
    Focus(4);
    // A unit of -1 and a cost of 100 are the values that a cancelled or failing pick has to leave
    // in place.
    Smr().EdIzmIndex = -1;
    Smr().SquareCost = 100;
    int seenUnit = -2;
    bool apply = false;
    bool fail = false;
    // Unit and cost are overwritten even when the pick is cancelled, so the frame must pass copies
    // or restore the old values and apply the new ones only on true.
    ProjectSeam().SMRSquareCostDlg = [&](QWidget *, int, int, int &unit, double &cost) {
        if (fail)
            throw std::runtime_error("Ошибка при выборе типа таблиц");
        seenUnit = unit;
        unit = 2;
        cost = 12345.5;
        return apply;
    };
    press(19);
    EXPECT_EQ(seenUnit, -1);
    EXPECT_EQ(Smr().SquareCost, 100);
    fail = true;
    // The exception thrown by the dialog must end in a message box and not escape from the button
    // handler; the cost is still 100 afterwards.
    WithModal([&] { press(19); }, [](QWidget *box) { Answer(box, IDOK); });
    EXPECT_EQ(Smr().SquareCost, 100);
    fail = false;
    apply = true;
    press(19);
    EXPECT_EQ(Smr().SquareCost, 12345.5);
    EXPECT_EQ(Smr().EdIzmIndex, 2);
    EXPECT_EQ(cell(19), QStringLiteral("12345.5"));
    // The edited property stays the current item after the grid has taken the new value, so the
    // user keeps their place.
    EXPECT_EQ(Frame->PropGrid()->currentItem(), Frame->PropGrid()->topLevelItem(Row(19)));
    EXPECT_EQ(Smr().StateDoc, 2);

    // 29 of form 2-П: the method of inspection with its cost.
    auto &base = static_cast<TSmetaDocumentBase &>(Smeta(0));
    // Method and cost come back together and both belong to property 29: the method goes to the
    // estimate, and the cell shows the cost as text.
    ProjectSeam().VidInspectionDlg = [](QWidget *, int &kind, double &cost, int) {
        kind = vinspTool;
        cost = 2400;
        return true;
    };
    Focus(0);
    press(29);
    EXPECT_EQ(base.GetVidInspection(), vinspTool);
    EXPECT_EQ(base.GetSumZPOsnPokaz(), 2400);
    EXPECT_EQ(cell(29), base.GetSumZPOsnPokazStr());
    EXPECT_TRUE(base.ParamModify);
    EXPECT_EQ(base.StateDoc, 2);
}

TEST_F(ProjectFrame, CheckSmetaKind2P)
{
    auto &design = static_cast<TSmetaDocumentBase &>(Smeta(0));
    auto &geol = static_cast<TSmetaDocumentBase &>(Smeta(1));
    // The same rate goes into both estimates. It fits the design estimate in row 0 and does not
    // belong in the geology estimate in row 1.
    AppendRate(*design.Rasc, 10, 1, 1);
    // A design rate in a survey estimate; an unknown kind.
    AppendRate(*geol.Rasc, 10, 1, 1);
    const struct {
        int row;
        int kind;
        QString error;
    } cases[] = {
        {0, skProj, QString()},
        {1, skGeol, QStringLiteral("Смета содержит расценки другого типа!")},
        {0, 7, QStringLiteral("Ошибка при определении типа расценок!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        auto &s = static_cast<TSmetaDocumentBase &>(Smeta(c.row));
        // The kind is written directly into the field and put back after each case, because row 0
        // is used twice and the odd kind 7 must not reach the later checks.
        const int kept = s.FSmetaKind;
        s.FSmetaKind = c.kind;
        EXPECT_EQ(CheckSmetaKind2PResult(s).Error, c.error);
        s.FSmetaKind = kept;
    }
    EXPECT_TRUE(CheckSmetaKind2PResult(Smeta(3)).Error.isEmpty()); // not an estimate by price collections

    // A geology estimate holding an accrual of geodesy: offered for
    // re-forming, replaced by its geology twin on Yes.
    geol.Rasc->Clear();
    // The geodesy variable is derived from the geology one by the program's own mapping. An empty
    // result would mean there is no twin, and the rest of the test would prove nothing.
    const QString geodVar = DopzatGetInvByIzks(QStringLiteral("INTERNAL_TRANSPORT.ГЛ"));
    ASSERT_FALSE(geodVar.isEmpty());
    auto line = std::make_unique<TDopZatrati>();
    InitUNIVERS(geodVar, line.get());
    line->SetNameVar(geodVar);
    geol.GetDopZat().Add(std::move(line));
    // An accrual of the wrong survey kind is not an error: Error stays empty and the variable is
    // listed in CostVars, which is what the frame then asks about.
    const TCheckKind2P check = CheckSmetaKind2PResult(geol);
    EXPECT_TRUE(check.Error.isEmpty());
    EXPECT_EQ(check.CostVars, QStringList{geodVar});
    QString asked;
    WithModal([&] { Frame->CheckSmetaKind2P(geol); },
              [&](QWidget *box) {
                  asked = BoxText(box);
                  Answer(box, IDYES);
              });
    EXPECT_TRUE(asked.contains(QStringLiteral("Список расчетов:")));
    // -1 means the geodesy line is gone, and an index of 0 or more means its geology twin is
    // present. Both are needed, since dropping the line alone would satisfy the first check.
    EXPECT_EQ(geol.GetDopZat().GetIndexByNameVar(geodVar), -1);
    EXPECT_GE(geol.GetDopZat().GetIndexByNameVar(QStringLiteral("INTERNAL_TRANSPORT.ГЛ")), 0);
    EXPECT_EQ(geol.StateDoc, 2);
}

TEST_F(ProjectFrame, SignaturesPerLanguage)
{
    TPrintDoc *print = Proj().getCurrentPrintOpt();
    ASSERT_NE(print, nullptr);
    TPodpis *first = print->Podpis->Item(0);
    // Index 0 holds the Russian text and index 1 the Ukrainian one, the same numbers as the
    // signature language, so the text shown can be traced to a slot.
    first->Dolg[0] = QStringLiteral("Главный инженер");
    first->Dolg[1] = QStringLiteral("Головний інженер");
    first->IsPrint = true;
    Proj().LangPrn = 1;
    Frame->SetFocusedDocument(Proj().Guid);
    TPodpisGrid *grid = Frame->SignGrid();
    // The order of the cases matters because each starts from the language left by the one before.
    // After "btnLangRus" gives 0, two presses of "btnLangBase" go to 1 and back to 0, and
    // "btnLangProj" then returns to the project's 1.
    const struct {
        const char *button; // none: the project's language after a load
        int lang;
        QString dolg;
    } cases[] = {
        {nullptr, 1, QStringLiteral("Головний інженер")},
        {"btnLangRus", 0, QStringLiteral("Главный инженер")},
        {"btnLangBase", 1, QStringLiteral("Головний інженер")},
        {"btnLangBase", 0, QStringLiteral("Главный инженер")},
        {"btnLangProj", 1, QStringLiteral("Головний інженер")},
        {"btnLangUkr", 1, QStringLiteral("Головний інженер")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button ? c.button : "load");
        if (c.button)
            FindByName<QToolButton>(Frame.get(), QString::fromLatin1(c.button))->click();
        EXPECT_EQ(Frame->getSignsLang(), c.lang);
        EXPECT_EQ(grid->Lang(), c.lang);
        EXPECT_EQ(grid->item(0, TPodpisGrid::colDolg)->text(), c.dolg);
    }
    // The language menu's items set the language by their tags.
    QMenu *menu = FindByName<QMenu>(Frame.get(), QStringLiteral("menu_Lang"));
    ASSERT_EQ(menu->actions().size(), 2);
    // Position and tag coincide in this two-item menu, so the same number picks the item, the
    // expected language and the text slot.
    for (int tag : {0, 1}) {
        menu->actions()[tag]->trigger();
        EXPECT_EQ(Frame->getSignsLang(), tag);
        EXPECT_EQ(grid->item(0, TPodpisGrid::colDolg)->text(), first->Dolg[tag]);
    }
    // An edit goes into the language shown and marks the print options.
    FindByName<QToolButton>(Frame.get(), QStringLiteral("btnLangRus"))->click();
    // The language is back at 0, so the new text must land in Dolg[0] and leave the Ukrainian text
    // alone. The edit is recorded on the project's print options.
    grid->item(0, TPodpisGrid::colDolg)->setText(QStringLiteral("Директор"));
    EXPECT_EQ(first->Dolg[0], QStringLiteral("Директор"));
    EXPECT_EQ(first->Dolg[1], QStringLiteral("Головний інженер"));
    EXPECT_TRUE(Proj().ModifyPrnOpt);
    EXPECT_EQ(Proj().StateDoc, 2);
    // Not printed: grey.
    emit grid->cellClicked(0, TPodpisGrid::colPrint);
    EXPECT_FALSE(first->IsPrint);
    // Compared with the palette's normal text colour, so the test does not depend on the exact
    // shade used for a signature that is not printed.
    EXPECT_NE(grid->item(0, TPodpisGrid::colDolg)->foreground().color(),
              grid->palette().color(QPalette::Active, QPalette::Text));
    // Every load starts in the project's language again.
    Frame->LoadProject(Proj().Guid, 1, QString(), true);
    // The Russian button left the language at 0; the load brings back 1 from the project's
    // LangPrn.
    EXPECT_EQ(Frame->getSignsLang(), 1);
}

TEST_F(ProjectFrame, NewEstimateDefaults)
{
    TProjSettings &user = *CurUser().ps;
    // All eight entries are switched off first, so a VAT-exempt estimate in the cases below can
    // come only from the entry its case turns on.
    for (int i = 0; i < 8; ++i)
        user.set_IsNotNDSObjectArr(i, false);
    // These project values are the source of what new estimates inherit: the name, the language
    // and, for some kinds, the contractor.
    Proj().NameStrojka = QStringLiteral("Будинок");
    Proj().set_NameExpert(QStringLiteral("ДП Експертиза"));
    Proj().StadSmeta = 3;
    Proj().LangPrn = 1;
    // The VAT-exempt default of each kind by its entry.
    const struct {
        int type, entry;
    } cases[] = {{tdManual, 3}, {tdSMR, 5}, {tdObserve, 6}, {tdASUTP, 7}, {tdExpertiza, 5}, {tdAuto, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        // Each entry is tried both on and off, since a kind that ignored the setting would pass
        // one half of the check. Construction cost, expertise and road audit share entry 5, so it
        // is switched off again before the next case.
        user.set_IsNotNDSObjectArr(c.entry, true);
        auto smeta = CreateSmeta(c.type, Proj());
        ASSERT_TRUE(smeta);
        EXPECT_TRUE(smeta->get_IsNotNDSObject());
        user.set_IsNotNDSObjectArr(c.entry, false);
        EXPECT_FALSE(CreateSmeta(c.type, Proj())->get_IsNotNDSObject());
        EXPECT_EQ(smeta->StateDoc, 2);
        EXPECT_EQ(smeta->Parent, Proj().Guid);
        EXPECT_EQ(smeta->get_Name(), QStringLiteral("Будинок"));
        EXPECT_EQ(smeta->LangPrn, 1);
        EXPECT_FALSE(smeta->CodeSelf.isEmpty());
        EXPECT_NE(smeta->CodeSelf, Proj().GetItem(0)->CodeSelf);
    }
    // A type without a kind gives a null pointer, which callers have to check before using the new
    // estimate.
    EXPECT_EQ(CreateSmeta(9, Proj()), nullptr);
    // The expert organisation is the contractor of expertise and road audit,
    // by name and identifier.
    Proj().ExpertComp->ID = 77;
    {
        auto smeta = CreateSmeta(tdExpertiza, Proj());
        EXPECT_EQ(smeta->get_NamePodryad(), QStringLiteral("ДП Експертиза"));
        EXPECT_EQ(dynamic_cast<TSmetaDocumentExpertiza &>(*smeta).GetIdPodryad(), 77);
        auto audit = CreateSmeta(tdAuto, Proj());
        EXPECT_EQ(audit->NamePodryad, QStringLiteral("ДП Експертиза"));
        EXPECT_EQ(dynamic_cast<TSmetaDocumentAuto &>(*audit).GetIdPodryad(), 77);
    }
    // The expert organisation is not handed to other kinds: a construction cost estimate starts
    // without a contractor although the project has one.
    EXPECT_TRUE(CreateSmeta(tdSMR, Proj())->get_NamePodryad().isEmpty());

    // Form 2-П geodesy through its command: kind 2, three accruals, stage
    // 10, VAT default of entry 2; the new estimate is added and focused.
    user.set_IsNotNDSObjectArr(2, true);
    TSmetaDocument *seen = nullptr;
    // The creation dialog sees the estimate before it joins the project. Its address is kept to
    // show later that the object added and focused is the same one and not a copy.
    ProjectSeam().SmetaCreate = [&](QWidget *, bool, int survey, TSmetaDocument &smeta) {
        EXPECT_EQ(survey, 2);
        seen = &smeta;
        return true;
    };
    Frame->Action(QStringLiteral("actSmetaBaseIzGDCreate"))->trigger();
    ASSERT_NE(seen, nullptr);
    auto *made = dynamic_cast<TSmetaDocumentBase *>(Frame->getCurSmeta());
    ASSERT_EQ(made, seen);
    EXPECT_EQ(made->FSmetaKind, skGeodez);
    EXPECT_EQ(made->GetDopZat().Count(), 3);
    EXPECT_EQ(made->FStadSmeta, 10);
    EXPECT_FALSE(made->IsRoundBasis);
    EXPECT_TRUE(made->get_IsNotNDSObject());
    // Ten fixture estimates plus the new one. After the cancelled creation below the count must
    // still be 11.
    EXPECT_EQ(Proj().GetCount(), 11);
    EXPECT_EQ(Proj().StateDoc, 2);

    // A cancelled creation leaves the project as it was.
    ProjectSeam().SmetaCreate = [](QWidget *, bool, int, TSmetaDocument &) { return false; };
    Frame->Action(QStringLiteral("actSmetaResCreate"))->trigger();
    EXPECT_EQ(Proj().GetCount(), 11);
}

TEST_F(ProjectFrame, CalculationTypeAndErrorsOfNewCalculations)
{
    // The actions of letter 7/15-6135 make calculation type 1.
    ProjectSeam().SmetaSMRCreate = [](QWidget *, TCollSmetaDocument &, TSmetaDocument &, bool &) { return true; };
    Frame->Action(QStringLiteral("actSmetaSMRCreate_7_15"))->trigger();
    EXPECT_EQ(Frame->getCurSmeta()->get_TypeSmeta(), tdSMR);
    EXPECT_EQ(Frame->getCurSmeta()->GetTypeRascheta(), 1);
    // The ordinary action must give type 0 even straight after the letter's action, so the type is
    // not carried over from one creation to the next.
    Frame->Action(QStringLiteral("actSmetaSMRCreate"))->trigger();
    EXPECT_EQ(Frame->getCurSmeta()->GetTypeRascheta(), 0);

    // An expertise whose calculation fails shows the error and comes back;
    // it is added once.
    int calls = 0;
    // Traced: the first call picks table 99, the calculation fails and a box appears; the dialog
    // comes back and the second call picks table 1, which works. A third call would return false,
    // so a frame that kept asking would stop and fail on the count instead of looping forever.
    ProjectSeam().SmetaExpertizaDlg = [&](QWidget *, TCollSmetaDocument &, TSmetaDocument &smeta, bool &) {
        ++calls;
        // A table the method does not have, then one it has.
        dynamic_cast<TSmetaDocumentExpertiza &>(smeta).SetNumberTable(calls == 1 ? 99 : 1);
        smeta.set_SummaSMR(QStringLiteral("1000"));
        return calls <= 2;
    };
    const int before = Proj().GetCount();
    // A single answer is supplied and AnswerEach checks that exactly one box was shown, so a
    // second error would fail here.
    AnswerEach({IDOK}, [&] { Frame->Action(QStringLiteral("actSmetaExpertizaCreate_7_15"))->trigger(); });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(Proj().GetCount(), before + 1);
    ASSERT_EQ(Frame->getCurSmeta()->get_TypeSmeta(), tdExpertiza);
    EXPECT_EQ(Frame->getCurSmeta()->GetTypeRascheta(), 1);
    // The new estimate is found by its identifier and not by an assumed position. Its error text
    // must be empty, so nothing of the failed first attempt remains.
    EXPECT_TRUE(Common(Proj().GetIndexByGuid(Frame->getCurSmeta()->CodeSelf)).FErrorMessage.isEmpty());
}

TEST_F(ProjectFrame, ExcludeThreeTogglesAll)
{
    Select({3, 5, 6});
    Frame->ExcludeSelected();
    for (int i : {3, 5, 6}) {
        EXPECT_FALSE(Smeta(i).GetIsCalculate()) << i;
        EXPECT_EQ(Node(i).data(TProjectTreeModel::StateIndexRole).toInt(), StateImageExcluded);
        EXPECT_TRUE(Smeta(i).RascModify);
    }
    // Row 4 lies between the selected rows and was not selected; it must stay in the calculation.
    EXPECT_TRUE(Smeta(4).GetIsCalculate());
    EXPECT_TRUE(Frame->Action(QStringLiteral("actExcludeCalc"))->isChecked());
    EXPECT_TRUE(Frame->Modified());
    // The selection is built anew before the second call, which finds all three excluded and so
    // includes them again.
    Select({3, 5, 6});
    Frame->ExcludeSelected();
    for (int i : {3, 5, 6})
        EXPECT_TRUE(Smeta(i).GetIsCalculate()) << i;
    EXPECT_FALSE(Frame->Action(QStringLiteral("actExcludeCalc"))->isChecked());
}

TEST_F(ProjectFrame, OpeningAndTheClipboardKeys)
{
    Focus(0);
    Frame->OpenDoc();
    EXPECT_EQ(Host.Opened, QStringList{Smeta(0).CodeSelf});
    Smeta(1).StateDoc = 1;
    Focus(1);
    // Neither a deleted estimate nor the project node may be opened, so the host's list still has
    // the one entry from row 0.
    Frame->OpenDoc();
    Frame->SetFocusedDocument(Proj().Guid);
    Frame->OpenDoc();
    EXPECT_EQ(Host.Opened.size(), 1);
    Focus(2);
    // The keys are sent to the tree itself, as it is the widget that turns them into the host's
    // copy and cut requests.
    QTest::keyClick(Frame->Tree(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(Frame->Tree(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Host.Clipboard, (QStringList{QStringLiteral("copy"), QStringLiteral("cut")}));
}

// The host's Db stays null here, so its save methods count the attempt and then throw "no
// database".
TEST_F(ProjectFrame, AFailedSaveKeepsMarksAndRows)
{
    // The host has no database: every save fails.
    Select({0, 2});
    // Deleting marks the estimates with state 1 and takes nothing out of the project; the rows
    // would go only with a successful save.
    Answering(IDYES, [&] { Frame->DeleteSelected(); });
    EXPECT_EQ(Smeta(0).StateDoc, 1);
    EXPECT_EQ(Smeta(2).StateDoc, 1);
    QString shown;
    // The exception must become a message box and a false result. The text of the box has to
    // include the reason, so the user learns why nothing was saved.
    WithModal([&] { EXPECT_FALSE(Frame->SaveProject()); },
              [&](QWidget *box) {
                  shown = BoxText(box);
                  Answer(box, IDOK);
              });
    EXPECT_TRUE(shown.contains(QStringLiteral("no database")));
    // If the deleted estimates were dropped before the save succeeded, the project and the tree
    // would lose rows the database still has. All ten stay, and the project is still marked as
    // changed, so the save can be repeated.
    EXPECT_EQ(Proj().GetCount(), 10);
    EXPECT_EQ(Model().rowCount(Model().TopIndex()), 10);
    EXPECT_EQ(Smeta(0).StateDoc, 1);
    EXPECT_TRUE(Frame->Modified());
    EXPECT_EQ(Proj().StateDoc, 2);

    // No purge after a failed save: the question, then the save's failure.
    AnswerEach({IDYES, IDOK}, [&] { Frame->PurgeDeleted(); });
    ProcessEvents();
    // One save came from SaveProject and the second from PurgeDeleted, which saves first and gives
    // up when that fails.
    EXPECT_EQ(Host.Saves, 2);
    EXPECT_EQ(Proj().GetCount(), 10);
    EXPECT_TRUE(Frame->Modified());
}

TEST_F(ProjectFrame, AccrualsOpenTheAdditionalCostsOfTheFocusedDocument)
{
    struct TCall {
        int Mode;
        TSmetaDocument *Smeta;
    };
    std::vector<TCall> calls;
    // The lambda records each request and accepts it, so the marks checked below are set by the
    // frame and not by the dialog.
    ProjectSeam().DopZatrati = [&](QWidget *, int mode, TCollSmetaDocument &, TSmetaDocument *smeta, const QString &) {
        calls.push_back({mode, smeta});
        return true;
    };
    Focus(0);
    Frame->Action(QStringLiteral("actRaschet"))->trigger();
    ASSERT_EQ(calls.size(), 1u);
    // Mode 2 goes with a particular estimate. For the project node below it is mode 1 and the
    // estimate is null, so the two must be read together.
    EXPECT_EQ(calls[0].Mode, 2);
    EXPECT_EQ(calls[0].Smeta, &Smeta(0));
    EXPECT_TRUE(Smeta(0).ParamModify);
    EXPECT_TRUE(Frame->Modified());

    Frame->SetFocusedDocument(Proj().Guid);
    Frame->Action(QStringLiteral("actRaschet"))->trigger();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].Mode, 1);
    EXPECT_EQ(calls[1].Smeta, nullptr);

    // The value of an accrual opens its calculation by the line's variable.
    QString opened;
    ProjectSeam().DopZatLine = [&](QWidget *, TCollSmetaDocument &, TSmetaDocument &, const QString &var) {
        opened = var;
        return false;
    };
    // The transport accrual is filled with its engineering-geology defaults and belongs to the
    // geology estimate in row 1. Its variable is what the double click has to pass on.
    auto line = std::make_unique<TDopZatrati>();
    InitTransportInRaschetDefault(*line, viEngGeol);
    Smeta(1).Rasch->Add(std::move(line));
    Focus(1);
    Frame->LoadSmetaManualRaschet(&Smeta(1), QString());
    QTreeWidget *grid = Frame->DopZatGrid();
    ASSERT_GT(grid->topLevelItemCount(), 0);
    // The signal replaces a real double click. The lambda returns false, as for a cancelled
    // window, so the variable it received is all that is checked.
    emit grid->itemDoubleClicked(grid->topLevelItem(0), 0);
    EXPECT_EQ(opened, QStringLiteral("INTERNAL_TRANSPORT.ГЛ"));
}

} // namespace
