/*
 * Drives the cost-structure form as a user would, through cell editors, the popup menu and the
 * dialogs, and checks both the tree and the TCollStructSmtCost table behind it. The fixture owns
 * the set and the form, and its callback closes the loop: after a change such as a typed share the
 * form calls it, it recalculates the set and loads the form again, and Recalcs counts the rounds.
 * Since a reload can replace rows, the tests look a row up by number instead of keeping pointers.
 * The last two tests build their own set and form, without a callback.
 */
#include "CellEditTestSupport.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UfmClassStructSmtCost.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidgetItemIterator>

namespace {

using Form = TfmClassStructSmtCost;

// The editor over the design table of a ДСТУ set, refilled after every
// change as the contract-price window does.
class StructFormTest : public ::testing::Test {
protected:
    // Init and the first Calc come before the form exists, so the first LoadWindow already has
    // calculated values to show. The callback dereferences Editor, which stays null until
    // make_unique has returned, so it may run only after the form is constructed.
    StructFormTest()
    {
        Set.Init(7, 1);
        Set.Calc(1, 0.22, 1.2);
        Editor = std::make_unique<Form>(nullptr, [this] {
            ++Recalcs;
            // Calc must precede LoadWindow, or the tree would show the calculated column as it was
            // before the change.
            Set.Calc(1, 0.22, 1.2);
            Set.LoadWindow(*Editor, vzProj, 0);
        });
        Editor->resize(800, 600);
        Editor->show();
        Set.LoadWindow(*Editor, vzProj, 0);
    }

    TCollStructSmtCost &Table() { return *Set.ItemVidZatrat(vzProj); }
    QTreeWidget *Tree() { return Editor->Tree(); }
    // The row of the item numbered so.
    QTreeWidgetItem *Row(const QString &numStr)
    {
        // Rows without an item behind them are passed over. The first match in tree order wins, so
        // an empty number gives the topmost item that has none.
        for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
            if (Editor->ItemOf(*it) && Editor->ItemOf(*it)->NumStr == numStr)
                return *it;
        ADD_FAILURE() << "no row numbered " << numStr.toStdString();
        return nullptr;
    }
    TStructSmtCost *ItemNumbered(const QString &numStr) { return Editor->ItemOf(Row(numStr)); }
    QStringList Numbers()
    {
        QStringList numbers;
        for (int i = 0; i < Table().Count(); ++i)
            numbers << Table().Item(i)->NumStr;
        return numbers;
    }
    QAction *Action(const char *name) { return FindByName<QAction>(Editor.get(), QString::fromLatin1(name)); }

    ScopedRegionalSettings FSettings{QChar(','), QChar(' ')};
    ScopedLanguage FLanguage{QStringLiteral("ru")};
    // Declared before Editor and so destroyed after it, because the form refers to the set as its
    // ClassOwner.
    TNaborCollStructSmtCost Set;
    std::unique_ptr<Form> Editor;
    int Recalcs = 0;
};


TEST_F(StructFormTest, DstuLayout)
{
    QStringList top;
    for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
        top << Tree()->topLevelItem(i)->text(Form::dxStruct_Name);
    EXPECT_EQ(top, QStringList({"Всего себестоимость", "Прибыль ( 8,00 %) ", "Административные затраты"}));
    QTreeWidgetItem *cost = Tree()->topLevelItem(0);
    ASSERT_EQ(cost->childCount(), 2);
    EXPECT_EQ(cost->child(0)->text(Form::dxStruct_Name), QStringLiteral("Прямые затраты"));
    EXPECT_EQ(cost->child(1)->text(Form::dxStruct_Name), QStringLiteral("Общепроизводственные затраты"));
    EXPECT_EQ(cost->text(Form::dxStruct_Proekt), QStringLiteral("79,53"));
    EXPECT_EQ(cost->text(Form::dxStruct_Calc), QStringLiteral("83,38"));
    QTreeWidgetItem *wage = Row(QStringLiteral("1.1"));
    // Of the numbers handed to Calc, 1.2 shows as the coefficient of row 1.1 and 0.22 as the FSS
    // value of row 1.2, whose own coefficient cell stays empty.
    EXPECT_EQ(wage->text(Form::dxStruct_Koeff), QStringLiteral("1,20"));
    EXPECT_EQ(Row(QStringLiteral("1.2"))->text(Form::dxStruct_FSS), QStringLiteral("0,22"));
    EXPECT_EQ(Row(QStringLiteral("1.2"))->text(Form::dxStruct_Koeff), QString());
    EXPECT_EQ(Tree()->headerItem()->text(Form::dxStruct_Proekt), QStringLiteral("Удельный вес, %"));
    EXPECT_TRUE(Tree()->isColumnHidden(Form::dxStruct_Izisk));
    EXPECT_TRUE(Tree()->isColumnHidden(Form::dxStruct_Geo));
    EXPECT_EQ(cost->background(Form::dxStruct_Name).color(), QColor(228, 236, 247));
    EXPECT_TRUE(cost->child(0)->isExpanded());
    EXPECT_EQ(Editor->ClassOwner(), &Set);
    EXPECT_EQ(Editor->CurVid(), vzProj);
}

TEST_F(StructFormTest, FooterShowsTheTotalsAndWarnsAboutShares)
{
    // Fetched once and read after each reload below, so LoadWindow has to refill this footer row
    // in place; a recreated row would leave the pointer dangling.
    QTreeWidgetItem *totals = Editor->Footer()->topLevelItem(0);
    EXPECT_EQ(totals->text(Form::dxStruct_Name), QStringLiteral("Всего"));
    EXPECT_EQ(totals->text(Form::dxStruct_Calc), QStringLiteral("104,85"));
    struct Case {
        double Delta;
        QColor Colour; // invalid: the ordinary footer
    };
    // The shares add up to 100 at the start, so the cases give totals of 99.99, 100.01 and 100:
    // yellow below, reddish above, no brush when exact. The zero case comes last because the text
    // check after the loop expects 100,00.
    const Case cases[] = {{-0.01, QColor(Qt::yellow)}, {0.01, QColor(254, 209, 200)}, {0, QColor()}};
    TStructSmtCost &item = *Table().Item(Table().GetIndexByGuid(QStringLiteral("E9A7800D-1C10-4B55-B197-3D6450D7F6A8")));
    const double share = item.GetValue();
    for (const Case &c : cases) {
        // Counted from the saved share and not from the current value, so the deltas do not pile
        // up.
        item.SetValue(share + c.Delta);
        Set.LoadWindow(*Editor, vzProj, 0);
        const QBrush back = totals->background(Form::dxStruct_Proekt);
        EXPECT_EQ(back.style() == Qt::NoBrush, !c.Colour.isValid()) << c.Delta;
        if (c.Colour.isValid()) {
            EXPECT_EQ(back.color().name(), c.Colour.name()) << c.Delta;
        }
    }
    EXPECT_EQ(totals->text(Form::dxStruct_Proekt), QStringLiteral("100,00"));
}

TEST_F(StructFormTest, WhatMayBeEdited)
{
    struct Case {
        QString Num;
        int Column;
        bool Editable;
    };
    // The coefficient is closed on 1.1, 1.2, 2.1 and 4.2 but open on 2.3 and on the profit, row 3.
    // Group row 1 takes no typed share, and the head without a number cannot be given one. On row
    // 1.1 the share and the number are open, while the name, FSS and calculated columns are
    // closed.
    const QList<Case> cases = {
        {QStringLiteral("1.1"), Form::dxStruct_Koeff, false}, {QStringLiteral("1.2"), Form::dxStruct_Koeff, false},
        {QStringLiteral("2.1"), Form::dxStruct_Koeff, false}, {QStringLiteral("4.2"), Form::dxStruct_Koeff, false},
        {QStringLiteral("2.3"), Form::dxStruct_Koeff, true},  {QStringLiteral("3"), Form::dxStruct_Koeff, true},
        {QStringLiteral("1.1"), Form::dxStruct_Proekt, true}, {QStringLiteral("1.1"), Form::dxStruct_NumStr, true},
        {QStringLiteral("1.1"), Form::dxStruct_Name, false},  {QStringLiteral("1.1"), Form::dxStruct_Calc, false},
        {QStringLiteral("1.1"), Form::dxStruct_FSS, false},   {QStringLiteral("1"), Form::dxStruct_Proekt, false},
        {QString(), Form::dxStruct_NumStr, false},            {QStringLiteral("4"), Form::dxStruct_Koeff, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Editor->dxStructEditing(Row(c.Num), c.Column), c.Editable)
            << c.Num.toStdString() << " column " << c.Column;
    // The view asks the same rule.
    Tree()->editItem(Row(QStringLiteral("1.1")), Form::dxStruct_Koeff);
    EXPECT_EQ(OpenEditor(Tree()), nullptr);
    Tree()->editItem(Row(QStringLiteral("2.3")), Form::dxStruct_Koeff);
    EXPECT_NE(OpenEditor(Tree()), nullptr);
}

TEST_F(StructFormTest, TypedShareAndCoefficient)
{
    for (const QString &typed : {QStringLiteral("12,5"), QStringLiteral("12.5")}) {
        TypeIntoCell(Tree(), Row(QStringLiteral("2.3")), Form::dxStruct_Proekt, typed);
        EXPECT_DOUBLE_EQ(ItemNumbered(QStringLiteral("2.3"))->GetValue(), 12.5) << typed.toStdString();
        EXPECT_EQ(Tree()->currentItem(), Row(QStringLiteral("2.3")));
        EXPECT_EQ(Row(QStringLiteral("2.3"))->text(Form::dxStruct_Proekt), QStringLiteral("12,50"));
        // Set directly on the item, with no recalculation, so the second pass cannot succeed on
        // the old 12.5 and the coefficient step below starts from 0.78.
        ItemNumbered(QStringLiteral("2.3"))->SetValue(0.78);
    }
    TypeIntoCell(Tree(), Row(QStringLiteral("2.3")), Form::dxStruct_Koeff, QStringLiteral("2"));
    // The typed coefficient multiplies the share: 0.78 * 2 = 1.56. The three recalculations
    // counted next are two shares and one coefficient.
    EXPECT_DOUBLE_EQ(ItemNumbered(QStringLiteral("2.3"))->GetCalculated(), 1.56);
    EXPECT_EQ(Recalcs, 3);

    QString shown;
    // The box opens while the typed text is being handled, so the typing itself is the opening
    // action and goes on only after the box is answered.
    WithModal([&] { TypeIntoCell(Tree(), Row(QStringLiteral("2.4")), Form::dxStruct_Proekt, QStringLiteral("abc")); },
              [&](QWidget *box) {
                  shown = BoxText(box);
                  Answer(box, IDOK);
              });
    EXPECT_EQ(shown, QStringLiteral("Ошибка при вводе значения!"));
    EXPECT_DOUBLE_EQ(ItemNumbered(QStringLiteral("2.4"))->GetValue(), 3.63);
    EXPECT_EQ(Row(QStringLiteral("2.4"))->text(Form::dxStruct_Proekt), QStringLiteral("3,63"));
    EXPECT_EQ(Recalcs, 3);

    // A new number is only noted: nothing is sorted or recalculated.
    TypeIntoCell(Tree(), Row(QStringLiteral("2.4")), Form::dxStruct_NumStr, QStringLiteral("2.99"));
    EXPECT_EQ(Table().Item(9)->NumStr, QStringLiteral("2.99"));
    EXPECT_EQ(Recalcs, 3);
}

TEST_F(StructFormTest, PopupMenuByItem)
{
    struct Case {
        QString Num;
        bool Add, Edit, Del;
    };
    const QList<Case> cases = {
        {QStringLiteral("3"), false, true, false},   // profit
        {QStringLiteral("1.1"), true, true, false},  // wage
        {QStringLiteral("2.3"), true, true, true},
        {QString(), true, true, false},              // a head
    };
    for (const Case &c : cases) {
        Tree()->setCurrentItem(Row(c.Num));
        // The visibility of the actions is worked out from the current row, so the row has to be
        // chosen before this call.
        Editor->pmStructPopup();
        EXPECT_EQ(Action("miAdd")->isVisible(), c.Add) << c.Num.toStdString();
        EXPECT_EQ(Action("miEdit")->isVisible(), c.Edit) << c.Num.toStdString();
        EXPECT_EQ(Action("miDel")->isVisible(), c.Del) << c.Num.toStdString();
    }
    EXPECT_EQ(Action("miAdd")->text(), QStringLiteral("Добавить"));
}

TEST_F(StructFormTest, CancelledAdditionLeavesNothingBehind)
{
    const QStringList before = Numbers();
    // Nested rows are counted too, because Numbers() sees only the table and a leftover row could
    // stand in the tree alone.
    const int rows = [&] {
        int n = 0;
        for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
            ++n;
        return n;
    }();
    Tree()->setCurrentItem(Row(QStringLiteral("2.3")));
    QString caption;
    WithModal([&] { Action("miAdd")->trigger(); },
              [&](QWidget *dialog) {
                  caption = dialog->windowTitle();
                  QTest::keyClick(dialog, Qt::Key_Escape);
              });
    EXPECT_EQ(caption, QStringLiteral("Добавление статьи затрат"));
    EXPECT_EQ(Numbers(), before);
    int after = 0;
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it)
        ++after;
    EXPECT_EQ(after, rows);
    EXPECT_EQ(Recalcs, 0);
}

TEST_F(StructFormTest, AddedItemFindsItsPlaceByNumber)
{
    Tree()->setCurrentItem(Row(QStringLiteral("2.3")));
    WithModal([&] { Action("miAdd")->trigger(); },
              [&](QWidget *dialog) {
                  auto *rows = FindByName<QTreeWidget>(dialog, QStringLiteral("vtKoef"));
                  ASSERT_EQ(rows->topLevelItemCount(), 3);
                  TypeIntoCell(rows, rows->topLevelItem(0), 2, QStringLiteral("2.10"));
                  TypeIntoCell(rows, rows->topLevelItem(1), 2, QStringLiteral("Новая статья"));
                  FindByName<QPushButton>(dialog, QStringLiteral("btnOK"))->click();
              });
    const QStringList numbers = Numbers();
    // Numbers are ordered part by part, 10 after 9. Compared as text, 2.10 would land before 2.2,
    // and as a decimal it would equal 2.1.
    EXPECT_EQ(numbers.indexOf(QStringLiteral("2.10")), numbers.indexOf(QStringLiteral("2.9")) + 1);
    TStructSmtCost *added = ItemNumbered(QStringLiteral("2.10"));
    EXPECT_EQ(added->KindGroup, kgProduce);
    EXPECT_EQ(added->Name[0], QStringLiteral("Новая статья"));
    // A GUID as text without braces: 32 hex digits and 4 hyphens.
    EXPECT_EQ(added->Guid.size(), 36);
    EXPECT_EQ(Tree()->currentItem(), Row(QStringLiteral("2.10")));
    EXPECT_EQ(Row(QStringLiteral("2.10"))->parent(), Row(QStringLiteral("2")));
    EXPECT_EQ(Recalcs, 1);
}

TEST_F(StructFormTest, DeletesOnlyOnYes)
{
    const int count = Table().Count();
    const QString guid = ItemNumbered(QStringLiteral("2.3"))->Guid;
    struct Answering {
        const char *Name;
        std::function<void(QWidget *)> Act;
        bool Deleted;
    };
    // Yes stands last because it removes the row, and Row would find no 2.3 for another pass. The
    // other three ways out must all count as a refusal.
    const Answering answers[] = {
        {"Esc", [](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
        {"close", [](QWidget *box) { box->close(); }, false},
        {"No", [](QWidget *box) { Answer(box, IDNO); }, false},
        {"Yes", [](QWidget *box) { Answer(box, IDYES); }, true},
    };
    for (const Answering &a : answers) {
        Tree()->setCurrentItem(Row(QStringLiteral("2.3")));
        QString question;
        WithModal([&] { Action("miDel")->trigger(); },
                  [&](QWidget *box) {
                      question = BoxText(box);
                      a.Act(box);
                  });
        EXPECT_EQ(question, QStringLiteral("Вы действительно хотите удалить данный вид стоимости ?"));
        EXPECT_EQ(Table().GetIndexByGuid(guid) < 0, a.Deleted) << a.Name;
        EXPECT_EQ(Table().Count(), count - (a.Deleted ? 1 : 0)) << a.Name;
    }
    // Only the confirmed pass recalculates. The footer then turns yellow because the shares no
    // longer reach 100 without the deleted item.
    EXPECT_EQ(Recalcs, 1);
    EXPECT_EQ(Editor->Footer()->topLevelItem(0)->background(Form::dxStruct_Proekt).color().name(),
              QColor(Qt::yellow).name());
}

TEST_F(StructFormTest, RowDialogRefusesAGroupThatWouldHeadItself)
{
    Tree()->setCurrentItem(Tree()->topLevelItem(0)); // the cost price
    QString refusal;
    bool stayedOpen = false;
    WithModal([&] { Action("miEdit")->trigger(); },
              [&](QWidget *dialog) {
                  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Редактирование статьи затрат"));
                  auto *rows = FindByName<QTreeWidget>(dialog, QStringLiteral("vtKoef"));
                  // Number 1.5 would put the cost price into group 1, the direct costs, which is
                  // itself a child of the cost price, so the two would contain each other.
                  TypeIntoCell(rows, rows->topLevelItem(0), 2, QStringLiteral("1.5"));
                  // The dialog is itself the active modal window when OK is clicked, so the wait
                  // has to skip it and take only the box that opens above it.
                  WithModalOver(dialog, [&] { FindByName<QPushButton>(dialog, QStringLiteral("btnOK"))->click(); },
                                [&](QWidget *box) {
                                    refusal = BoxText(box);
                                    Answer(box, IDOK);
                                });
                  stayedOpen = dialog->isVisible();
                  // Leaves without accepting, so the checks below see whether the refused number
                  // has touched the table.
                  FindByName<QPushButton>(dialog, QStringLiteral("btnExit"))->click();
              });
    EXPECT_EQ(refusal, QStringLiteral("Статья затрат не может входить в группу, которую она возглавляет."));
    EXPECT_TRUE(stayedOpen);
    const TStructSmtCost &top = *Table().Item(0);
    EXPECT_EQ(top.NumStr, QString());
    EXPECT_EQ(top.KindGroup, kgChildNone);
    EXPECT_NEAR(Set.GetValByVidzat(vzProj), 100, 1e-9);
}

TEST(StructFormDbnTest, DbnLayout)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TNaborCollStructSmtCost set;
    set.Init(3, 0);
    Form form(nullptr, {});
    set.LoadWindow(form, vzProj, 1);
    QTreeWidget *tree = form.Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(0)->text(Form::dxStruct_Name), QStringLiteral("Всего себестоимость"));
    // In this layout the total is a bare heading with no item behind it, unlike the cost price row
    // of the ДСТУ set, which the row dialog can edit.
    EXPECT_EQ(form.ItemOf(tree->topLevelItem(0)), nullptr);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 10);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->text(Form::dxStruct_Name), QStringLiteral("Фонд оплаты труда (ФОТ)"));
    EXPECT_EQ(tree->topLevelItem(1)->text(Form::dxStruct_Name), QStringLiteral("Сметная прибыль"));
    EXPECT_EQ(tree->topLevelItem(2)->text(Form::dxStruct_Name), QStringLiteral("Административные расходы"));
    EXPECT_EQ(tree->topLevelItem(2)->childCount(), 3);
    // Header rows can be neither edited nor deleted.
    EXPECT_FALSE(form.dxStructEditing(tree->topLevelItem(0), Form::dxStruct_Proekt));
}

TEST(StructFormDbnTest, UkrainianInterface)
{
    // In force before the set and the form are built, so that texts taken at either point come out
    // in Ukrainian.
    ScopedLanguage language(QStringLiteral("uk"));
    TNaborCollStructSmtCost set;
    set.Init(3, 0);
    Form form(nullptr, {});
    set.LoadWindow(form, vzProj, 1);
    EXPECT_EQ(form.Tree()->headerItem()->text(Form::dxStruct_Proekt), QStringLiteral("Питома вага, %"));
    EXPECT_EQ(form.Tree()->topLevelItem(0)->text(Form::dxStruct_Name), QStringLiteral("Всього собівартість"));
    EXPECT_EQ(form.Footer()->topLevelItem(0)->text(Form::dxStruct_Name), QStringLiteral("Всього"));
    EXPECT_EQ(FindByName<QAction>(&form, QStringLiteral("miDel"))->text(), QStringLiteral("Видалити"));
}

} // namespace
