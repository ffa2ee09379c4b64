// The choice of an inspection factor: the rows of the set, the current row,
// applying by button or double click, cancelling, the Ukrainian texts.

#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "UClassRascenkaObserve.h"
#include "URatesContext.h"
#include "UfmClassFactorsObserve.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// The rates context is reset around each test, and the dialogs are installed anew before it.
class FactorsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRatesContext();
        InstallRatesDialogs();
    }
    void TearDown() override { ResetRatesContext(); }

    // Opens the choice of the factor and lets `interact` work on the dialog
    // and its list; returns whether a row was applied.
    static bool Choose(TFactorsObserve &factor, int lang, const std::function<void(QWidget *, QTreeWidget *)> &interact)
    {
        bool applied = false;
        // LoadWindow returns only when the dialog has closed, so the checks run from inside it as
        // a callback. The callback has to end by closing the dialog, by a button, a double click
        // or close().
        WithModal([&] { applied = factor.LoadWindow(nullptr, lang); },
                  [&](QWidget *dialog) { interact(dialog, FindByName<QTreeWidget>(dialog, QStringLiteral("dxGrid"))); });
        return applied;
    }

    // The decimal comma makes 1.3 appear as 1,3 in the list, whatever the regional settings of the
    // machine are.
    ScopedRegionalSettings FSettings{QChar(','), QChar(' ')};
    ScopedLanguage FLanguage{QStringLiteral("ru")};
};


TEST_F(FactorsDialogTest, ShowsTheSetWithTheCurrentRowAndAppliesTheChosenOne)
{
    TFactorsObserve factor(2);
    // Factor values count from 1 and rows from 0, so value 3 must open with row 2 as the current
    // one.
    factor.SetFactValue(3);
    const bool applied = Choose(factor, 0, [](QWidget *dialog, QTreeWidget *rows) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Выбор коэффициента"));
        EXPECT_EQ(rows->headerItem()->text(TfmClassFactorsObserve::dxGrid_Num), QStringLiteral("№"));
        EXPECT_EQ(rows->headerItem()->text(TfmClassFactorsObserve::dxGrid_Name), QStringLiteral("Наименование"));
        EXPECT_EQ(rows->headerItem()->text(TfmClassFactorsObserve::dxGrid_Val), QStringLiteral("Значение"));
        ASSERT_EQ(rows->topLevelItemCount(), 4);
        EXPECT_EQ(rows->currentItem(), rows->topLevelItem(2));
        EXPECT_EQ(rows->topLevelItem(3)->text(0), QStringLiteral("4"));
        EXPECT_EQ(rows->topLevelItem(3)->text(1), QStringLiteral("Аварийный"));
        EXPECT_EQ(rows->topLevelItem(3)->text(2), QStringLiteral("1,3"));
        EXPECT_EQ(rows->topLevelItem(0)->text(2), QStringLiteral("1"));
        // Row 3 stands for factor value 4, whose coefficient is 1.3; the second button applies it
        // and closes the dialog.
        rows->setCurrentItem(rows->topLevelItem(3));
        FindByName<QPushButton>(dialog, QStringLiteral("RzBitBtn2"))->click();
    });
    EXPECT_TRUE(applied);
    EXPECT_EQ(factor.Fact, 4);
    EXPECT_EQ(factor.Value, 1.3);
    EXPECT_EQ(factor.Name[0], QStringLiteral("Аварийный"));
}

TEST_F(FactorsDialogTest, CancelLeavesTheFactorAndDoubleClickApplies)
{
    TFactorsObserve factor(1);
    EXPECT_FALSE(Choose(factor, 0, [](QWidget *dialog, QTreeWidget *rows) {
        // Another row is made current before cancelling, to show that moving through the list
        // alone does not touch the factor.
        rows->setCurrentItem(rows->topLevelItem(2));
        FindByName<QPushButton>(dialog, QStringLiteral("RzBitBtn1"))->click();
    }));
    EXPECT_EQ(factor.Fact, 1);
    EXPECT_EQ(factor.Value, 1);

    // The language argument 1 chooses the Ukrainian names of the rows, even though the interface
    // language is still Russian here.
    EXPECT_TRUE(Choose(factor, 1, [](QWidget *, QTreeWidget *rows) {
        EXPECT_TRUE(rows->topLevelItem(1)->text(1).startsWith(QStringLiteral("Виробничі будівлі із складною")));
        QTreeWidgetItem *row = rows->topLevelItem(2);
        rows->setCurrentItem(row);
        // The signal is emitted directly, so the test does not depend on where the row is drawn.
        // Row 2 gives value 3 with the coefficient 1.4.
        emit rows->itemDoubleClicked(row, 1);
    }));
    EXPECT_EQ(factor.Fact, 3);
    EXPECT_EQ(factor.Value, 1.4);
}

TEST_F(FactorsDialogTest, AFactorWithoutASetOffersNothingToApply)
{
    TFactorsObserve none(0);
    EXPECT_FALSE(Choose(none, 0, [](QWidget *dialog, QTreeWidget *rows) {
        EXPECT_EQ(rows->topLevelItemCount(), 0);
        // With no rows there is nothing to apply, so the button must leave the dialog open; the
        // first button is then needed to close it.
        FindByName<QPushButton>(dialog, QStringLiteral("RzBitBtn2"))->click(); // nothing focused
        EXPECT_TRUE(dialog->isVisible());
        FindByName<QPushButton>(dialog, QStringLiteral("RzBitBtn1"))->click();
    }));
    EXPECT_EQ(none.Value, 0);
}

TEST_F(FactorsDialogTest, TextsInUkrainian)
{
    // The captions follow the interface language and the rows follow the argument of LoadWindow,
    // so both are set to Ukrainian.
    ScopedLanguage ukrainian(QStringLiteral("uk"));
    TFactorsObserve factor(3);
    Choose(factor, 1, [](QWidget *dialog, QTreeWidget *rows) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Вибір коефіцієнта"));
        EXPECT_EQ(FindByName<QPushButton>(dialog, QStringLiteral("RzBitBtn2"))->text(), QStringLiteral("Застосувати"));
        EXPECT_EQ(rows->currentItem(), rows->topLevelItem(0));
        // The long conditions wrap instead of being cut.
        ProcessEvents();
        EXPECT_GT(rows->visualItemRect(rows->topLevelItem(2)).height(),
                  2 * rows->visualItemRect(rows->topLevelItem(1)).height());
        dialog->close();
    });
}

} // namespace
