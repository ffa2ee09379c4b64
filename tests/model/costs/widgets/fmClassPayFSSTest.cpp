/*
 * Checks the rate form over a TCollPayPF table: what its tree shows, which cells open an editor,
 * and what a typed rate does to the table. LoadWindow fills the form and leaves the table as its
 * ClassOwner. Typing goes through the real cell editor, so the commit and the queued handling are
 * exercised too. The recalculation callback given to the form plays the owner's part.
 */
#include "CellEditTestSupport.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UfmClassPayFSS.h"

#include <QAbstractItemDelegate>

namespace {

class PayFSSFormTest : public ::testing::Test {
protected:
    ScopedRegionalSettings FSettings{QChar(','), QChar(' ')};
    ScopedLanguage FLanguage{QStringLiteral("ru")};
};


TEST_F(PayFSSFormTest, ShowsTheTableAndOpensRatesOnlyWhenAllowed)
{
    TCollPayPF table;
    table.Init(10);
    for (bool edit : {true, false}) {
        TfmClassPayFSS form(nullptr, {}, edit);
        form.show();
        table.LoadWindow(form, 1);
        QTreeWidget *tree = FindByName<QTreeWidget>(&form, QStringLiteral("dxPayPF"));
        ASSERT_EQ(tree->topLevelItemCount(), 5);
        EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Наименование"));
        EXPECT_EQ(tree->topLevelItem(1)->text(1), QStringLiteral("0,3739"));
        // The name is Ukrainian under a Russian header, so row names here do not follow the
        // interface language.
        EXPECT_TRUE(tree->topLevelItem(0)->text(0).startsWith(QStringLiteral("Єдиний внесок")));
        EXPECT_EQ(form.ClassOwner(), &table);
        // The name column never opens an editor.
        QAbstractItemDelegate *delegate = tree->itemDelegate();
        QWidget *nameEditor = delegate->createEditor(tree->viewport(), QStyleOptionViewItem(),
                                                     tree->model()->index(2, TfmClassPayFSS::dxPayPF_Name));
        EXPECT_EQ(nameEditor, nullptr);
        delete nameEditor;
        tree->editItem(tree->topLevelItem(2), TfmClassPayFSS::dxPayPF_Val);
        EXPECT_EQ(OpenEditor(tree) != nullptr, edit);
    }
}

TEST_F(PayFSSFormTest, TypedRateRecalculatesAndRefocuses)
{
    TCollPayPF table;
    table.Init(10);
    int recalcs = 0;
    int changes = 0;
    // The callback needs the form that is still being constructed, so it reads this pointer, which
    // is set once the constructor has returned; no recalculation may run earlier.
    TfmClassPayFSS *formPtr = nullptr;
    TfmClassPayFSS form(nullptr, [&] {
        ++recalcs;
        table.LoadWindow(*formPtr, 0); // the owner refills the editor
    }, true);
    formPtr = &form;
    form.OnValueChange = [&](QObject *sender) {
        EXPECT_EQ(sender, nullptr);
        ++changes;
    };
    form.show();
    table.LoadWindow(form, 0);
    QTreeWidget *tree = form.Tree();
    for (const QString &typed : {QStringLiteral("12,5"), QStringLiteral("12.5")}) {
        // Without the reset, the 12.5 left by the first pass would let the second one succeed even
        // if the point were not accepted as a decimal sign.
        table.Item(2)->Value = 0;
        TypeIntoCell(tree, tree->topLevelItem(2), TfmClassPayFSS::dxPayPF_Val, typed);
        EXPECT_DOUBLE_EQ(table.Item(2)->Value, 12.5) << typed.toStdString();
        EXPECT_EQ(table.Item(2)->Formula, QStringLiteral("12,50"));
        EXPECT_EQ(table.Item(2)->UserVal, QStringLiteral("12,50"));
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(2));
        EXPECT_EQ(tree->topLevelItem(2)->text(1), QStringLiteral("12,50"));
    }
    EXPECT_EQ(recalcs, 2);
    EXPECT_EQ(changes, 2);
}

TEST_F(PayFSSFormTest, UnreadableRateIsReportedAndChangesNothing)
{
    TCollPayPF table;
    table.Init(10);
    int recalcs = 0;
    TfmClassPayFSS form(nullptr, [&] { ++recalcs; }, true);
    form.show();
    table.LoadWindow(form, 0);
    QString shown;
    WithModal([&] { TypeIntoCell(form.Tree(), form.Tree()->topLevelItem(1), TfmClassPayFSS::dxPayPF_Val,
                                 QStringLiteral("abc")); },
              [&](QWidget *box) {
                  shown = BoxText(box);
                  Answer(box, IDOK);
              });
    EXPECT_EQ(shown, QStringLiteral("Ошибка при вводе значения"));
    EXPECT_DOUBLE_EQ(table.Item(1)->Value, 0.3739);
    // The cell shows 0,3739 while Formula keeps the point; the refused text must have rewritten
    // neither.
    EXPECT_EQ(table.Item(1)->Formula, QStringLiteral("0.3739"));
    EXPECT_EQ(form.Tree()->topLevelItem(1)->text(1), QStringLiteral("0,3739"));
    EXPECT_EQ(recalcs, 0);
}

TEST_F(PayFSSFormTest, RowsOfAReplacedTableAreLeftAlone)
{
    TCollPayPF table;
    table.Init(10);
    TfmClassPayFSS form(nullptr, {}, true);
    table.LoadWindow(form, 0);
    TCollPayPF other;
    other.Init(11);
    // The owner changes but the tree is not refilled, so its rows still belong to the first table.
    // An edit of such a row must reach neither table, and both keep 22.
    form.SetClassOwner(&other);
    form.dxPayPFEdited(form.Tree()->topLevelItem(0), QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(table.Item(0)->Value, 22);
    EXPECT_DOUBLE_EQ(other.Item(0)->Value, 22);
}

} // namespace
