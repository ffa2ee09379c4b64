// The price-index pick on SMR_INDEX rows: the chained index over a period,
// the checks, the edited months and their writing back.

#include "NormbaseTestSupport.h"
#include "Util.h"
#include "fmKoefSelectU.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The tests pick a period by checking its end months in a tree of years and months, and read back
// the product of the monthly indexes. Every test goes through Run, which passes a Pick into the
// dialog call and receives the answer in the same object. The rows are seeded by the constructor,
// and the edit test reads them again to see what was stored.
class KoefIndexSMRTest : public NormbaseDbTest {
protected:
    KoefIndexSMRTest()
    {
        // Table 3 covers a run of months over three years, so a period can cross one or two year
        // rows. Its values all differ, which lets a product or a formula show which months took
        // part.
        AddIndex(3, QStringLiteral("2019"), 12, 0.99);
        AddIndex(3, QStringLiteral("2020"), 10, 1.01);
        AddIndex(3, QStringLiteral("2020"), 11, 1.02);
        AddIndex(3, QStringLiteral("2020"), 12, 1.03);
        AddIndex(3, QStringLiteral("2021"), 1, 1.04);
        AddIndex(3, QStringLiteral("2021"), 2, 1.05);
        AddIndex(3, QStringLiteral("2021"), 3, 1.06);
        AddIndex(4, QStringLiteral("2021"), 1, 1.1);
    }

    // The fields carry the input into the call and the result out of it. An empty year with month
    // -1 means that this end of the period is not set, and the starting Value of 0 differs from
    // the 1 that an empty pick returns.
    struct Pick {
        int Result = -1;
        QString BegYear, EndYear;
        int BegMonth = -1, EndMonth = -1;
        double Value = 0;
        QString Note = QStringLiteral("Индекс СМР");
        QString Formula;
        bool Fact = false;
    };

    // Runs the pick of table 3 (unless given) with the period and value in
    // `pick`; `interact` gets the dialog and its tree.
    void Run(Pick &pick, const std::function<void(QWidget *, QTreeWidget *)> &interact, int table = 3,
             const QString &firstYear = QString())
    {
        // `interact` must finish the dialog itself, by a button or a double click, because the
        // modal call returns its result only after that. Checks on `pick` therefore belong after
        // Run.
        WithModal(
            [&] {
                pick.Result = fmKoefIndexSMRSelectDlg(nullptr, table, firstYear, pick.BegYear, pick.EndYear,
                                                      pick.BegMonth, pick.EndMonth, 0, pick.Value, pick.Note,
                                                      pick.Formula, pick.Fact);
            },
            [&](QWidget *dialog) { interact(dialog, FindByName<QTreeWidget>(dialog, QStringLiteral("vtKoef"))); });
    }

    // The iterator walks the whole tree, months under collapsed years included, and the first row
    // with the text wins. A missing row is reported as a test failure and gives null.
    static QTreeWidgetItem *Row(QTreeWidget *tree, const QString &text)
    {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->text(TfmKoefSelect::vtKoef_Name) == text)
                return *it;
        ADD_FAILURE() << "no row " << text.toStdString();
        return nullptr;
    }
    // Setting the state from code makes the tree emit its change signal just as a click does, so
    // the dialog recalculates before the next statement.
    static void Check(QTreeWidget *tree, const QString &text)
    {
        Row(tree, text)->setCheckState(TfmKoefSelect::vtKoef_Name, Qt::Checked);
    }
    // This is the text on screen, with a decimal comma and rounded, unlike the number that ends up
    // in Pick::Value.
    static QString Computed(QWidget *dialog)
    {
        return FindByName<QLineEdit>(dialog, QStringLiteral("edPoprComplex"))->text();
    }
    static QLineEdit *Fact(QWidget *dialog) { return FindByName<QLineEdit>(dialog, QStringLiteral("edPoprComplexFact")); }
    static void Ok(QWidget *dialog) { FindByName<QPushButton>(dialog, QStringLiteral("btnOK"))->click(); }
};


TEST_F(KoefIndexSMRTest, ChainedIndexAcrossAYear)
{
    Pick pick;
    pick.BegYear = QStringLiteral("2020");
    pick.BegMonth = 11;
    pick.EndYear = QStringLiteral("2021");
    pick.EndMonth = 2;
    QStringList years, checked;
    QString computed;
    Run(pick, [&](QWidget *dialog, QTreeWidget *tree) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Выбор индекса цен на СМР"));
        EXPECT_EQ(tree->headerItem()->text(2), QStringLiteral("Индекс цен на СМР"));
        // A plus sign marks an expanded year. 2019 stays collapsed because the period touches 2020
        // and 2021 only.
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            years << tree->topLevelItem(i)->text(1) + (tree->topLevelItem(i)->isExpanded() ? "+" : "");
        // The walk covers the full tree, so it also proves that December and January, which lie
        // inside the period, carry no check mark of their own.
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->checkState(1) == Qt::Checked)
                checked << (*it)->text(1);
        EXPECT_EQ(tree->currentItem(), Row(tree, QStringLiteral("2020 Ноябрь")));
        EXPECT_EQ(Row(tree, QStringLiteral("2020 Декабрь"))->text(2), QStringLiteral("1,03"));
        // A year row shows no index, yet it enters the product as the factor 1 when the period
        // passes over it.
        EXPECT_EQ(Row(tree, QStringLiteral("2020"))->text(2), QString());
        computed = Computed(dialog);
        FindByName<QPlainTextEdit>(dialog, QStringLiteral("memPrim"))->setPlainText(QStringLiteral("Индекс за период"));
        Ok(dialog);
    });
    EXPECT_EQ(years, QStringList({"2019", "2020+", "2021+"}));
    EXPECT_EQ(checked, QStringList({"2020 Ноябрь", "2021 Февраль"}));
    // 1.02 x 1.03 x 1 (the year 2021 passed) x 1.04 x 1.05 = 1.1472552
    EXPECT_EQ(computed, QStringLiteral("1,147"));
    EXPECT_EQ(pick.Result, 1);
    // The returned number is rounded to three decimals as well: 1.1472552 becomes 1.147, not just
    // its display.
    EXPECT_DOUBLE_EQ(pick.Value, 1.147);
    // The formula is written with decimal points whatever the regional settings, while the screen
    // shows commas.
    EXPECT_EQ(pick.Formula, QStringLiteral("1.02 * 1.03 * 1 * 1.04 * 1.05"));
    EXPECT_EQ(pick.BegYear, QStringLiteral("2020"));
    EXPECT_EQ(pick.BegMonth, 11);
    EXPECT_EQ(pick.EndYear, QStringLiteral("2021"));
    EXPECT_EQ(pick.EndMonth, 2);
    EXPECT_EQ(pick.Note, QStringLiteral("Индекс за период"));
    EXPECT_FALSE(pick.Fact);
}

TEST_F(KoefIndexSMRTest, OneMonthRunsToTheEndAndAThirdCheckClears)
{
    Pick pick;
    QStringList computed, formulas;
    Run(pick, [&](QWidget *dialog, QTreeWidget *tree) {
        // Nothing checked: the index is 1.
        computed << Computed(dialog);
        Row(tree, QStringLiteral("2021"))->setExpanded(true);
        // A single check is a start without an end, so the product runs to the last month of the
        // table, here February and March 2021.
        Check(tree, QStringLiteral("2021 Февраль"));
        computed << Computed(dialog);
        // This month is checked second but lies earlier, so it becomes the start of the period and
        // February the end. Tree order decides, not the order of the clicks.
        Check(tree, QStringLiteral("2019 Декабрь"));
        computed << Computed(dialog);
        // The third check removes all marks, its own included, and the index falls back to 1. The
        // next check then begins a new period.
        Check(tree, QStringLiteral("2020 Октябрь"));
        computed << Computed(dialog);
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            EXPECT_NE((*it)->checkState(1), Qt::Checked) << (*it)->text(1).toStdString();
        Check(tree, QStringLiteral("2021 Февраль"));
        Ok(dialog);
    });
    // 1.05 x 1.06 = 1.113; 0.99 x 1 x 1.01 x 1.02 x 1.03 x 1 x 1.04 x 1.05 = 1.1471...
    EXPECT_EQ(computed, QStringList({"1", "1,113", "1,147", "1"}));
    EXPECT_EQ(pick.Result, 1);
    EXPECT_DOUBLE_EQ(pick.Value, 1.113);
    EXPECT_EQ(pick.Formula, QStringLiteral("1.05 * 1.06"));
    EXPECT_EQ(pick.BegYear, QStringLiteral("2021"));
    EXPECT_EQ(pick.BegMonth, 2);
    // The open end is returned as an empty year and -1, not as the last month that was multiplied.
    EXPECT_EQ(pick.EndYear, QString());
    EXPECT_EQ(pick.EndMonth, -1);

    // After the third check nothing is checked: 1 and no formula.
    Pick cleared;
    Run(cleared, [&](QWidget *dialog, QTreeWidget *tree) {
        for (const char *month : {"2019 Декабрь", "2020 Октябрь", "2020 Ноябрь"})
            Check(tree, QString::fromUtf8(month));
        Ok(dialog);
    });
    EXPECT_DOUBLE_EQ(cleared.Value, 1);
    EXPECT_EQ(cleared.Formula, QString());
    EXPECT_EQ(cleared.BegMonth, -1);
}

TEST_F(KoefIndexSMRTest, EditedMonthsAreWrittenOnlyWithTheRight)
{
    // The pass without the right has to come first: it expects 1.03 in the table, and the second
    // pass leaves 1.5 there.
    for (bool right : {false, true}) {
        PravaOfCurrentUser.CanEditNb = right;
        Pick pick;
        pick.BegYear = pick.EndYear = QStringLiteral("2020");
        pick.BegMonth = 11;
        pick.EndMonth = 12;
        Run(pick, [&](QWidget *dialog, QTreeWidget *tree) {
            // A year row takes no edits.
            QTreeWidgetItem *year = Row(tree, QStringLiteral("2020"));
            tree->setCurrentItem(year, 2);
            tree->editItem(year, 2);
            EXPECT_EQ(OpenEditor(tree), nullptr);
            // F2 on a month's value opens its editor instead of finishing.
            tree->setCurrentItem(Row(tree, QStringLiteral("2020 Декабрь")), 2);
            tree->setFocus();
            QTest::keyClick(tree, Qt::Key_F2);
            EXPECT_NE(OpenEditor(tree), nullptr);
            EXPECT_TRUE(dialog->isVisible());
            QTest::keyClick(OpenEditor(tree), Qt::Key_Escape);
            // The number is typed with a point and shown with a comma. The word typed into October
            // is not a number, so that cell keeps 1,01.
            TypeIntoCell(tree, Row(tree, QStringLiteral("2020 Декабрь")), 2, QStringLiteral("1.5"));
            TypeIntoCell(tree, Row(tree, QStringLiteral("2020 Октябрь")), 2, QStringLiteral("много"));
            EXPECT_EQ(Row(tree, QStringLiteral("2020 Декабрь"))->text(2), QStringLiteral("1,5"));
            EXPECT_EQ(Row(tree, QStringLiteral("2020 Октябрь"))->text(2), QStringLiteral("1,01"));
            // 1.02 x 1.5 = 1.53. The edited month counts in the current pick in both passes; the
            // right decides only whether it reaches the table.
            EXPECT_EQ(Computed(dialog), QStringLiteral("1,53"));
            Ok(dialog);
        });
        EXPECT_EQ(pick.Result, 1);
        EXPECT_DOUBLE_EQ(pick.Value, 1.53);
        EXPECT_DOUBLE_EQ(IndexIn(3, QStringLiteral("2020"), 12), right ? 1.5 : 1.03) << right;
        EXPECT_DOUBLE_EQ(IndexIn(3, QStringLiteral("2020"), 10), 1.01);
        EXPECT_DOUBLE_EQ(IndexIn(3, QStringLiteral("2020"), 11), 1.02);
    }
    // Cancel writes nothing.
    PravaOfCurrentUser.CanEditNb = true;
    Pick pick;
    // The right is granted here, so the unchanged 1.06 is due to the cancel button alone.
    Run(pick, [&](QWidget *dialog, QTreeWidget *tree) {
        Row(tree, QStringLiteral("2021"))->setExpanded(true);
        TypeIntoCell(tree, Row(tree, QStringLiteral("2021 Март")), 2, QStringLiteral("2"));
        FindByName<QPushButton>(dialog, QStringLiteral("btnExit"))->click();
    });
    EXPECT_EQ(pick.Result, 2);
    EXPECT_DOUBLE_EQ(IndexIn(3, QStringLiteral("2021"), 3), 1.06);
}

TEST_F(KoefIndexSMRTest, FirstYearTableTypeAndFactValue)
{
    // Producer prices from 2021 on; a fact value given with the fact flag.
    Pick pick;
    // With the Fact flag set, the incoming Value fills the fact field instead of being ignored in
    // favour of the computed index.
    pick.Value = 1.2;
    pick.Fact = true;
    QStringList rows;
    Run(
        pick,
        [&](QWidget *dialog, QTreeWidget *tree) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Выбор индекса цен производителей"));
            EXPECT_EQ(tree->headerItem()->text(2), QStringLiteral("Индекс цен производителей"));
            tree->expandAll();
            rows = ColumnTexts(tree, 1);
            EXPECT_EQ(Fact(dialog)->text(), QStringLiteral("1,2"));
            // Checking a month changes the computed index to 1.1 but leaves the fact field alone.
            // On OK the fact value 1.2 is returned, while the formula still describes the checked
            // month.
            Check(tree, QStringLiteral("2021 Январь"));
            EXPECT_EQ(Fact(dialog)->text(), QStringLiteral("1,2"));
            Ok(dialog);
        },
        4, QStringLiteral("2021"));
    EXPECT_EQ(rows, QStringList({"2021", "2021 Январь"}));
    EXPECT_DOUBLE_EQ(pick.Value, 1.2);
    EXPECT_TRUE(pick.Fact);
    EXPECT_EQ(pick.Formula, QStringLiteral("1.1"));

    // A fact value equal to the computed one is dropped; so is 0.
    for (const char *typed : {"1,1", "0"}) {
        Pick same;
        Run(
            same,
            [&](QWidget *dialog, QTreeWidget *tree) {
                tree->expandAll();
                Check(tree, QStringLiteral("2021 Январь"));
                // "1,1" equals the index of the checked month and "0" counts as no entry, so both
                // cases return 1.1 with the flag off.
                Fact(dialog)->setText(QString::fromUtf8(typed));
                Ok(dialog);
            },
            4);
        EXPECT_DOUBLE_EQ(same.Value, 1.1) << typed;
        EXPECT_FALSE(same.Fact) << typed;
    }
}

TEST_F(KoefIndexSMRTest, DoubleClickOnAYearRowFinishes)
{
    Pick pick;
    pick.BegYear = QStringLiteral("2021");
    pick.BegMonth = 3;
    Run(pick, [&](QWidget *, QTreeWidget *tree) {
        // The double click closes the dialog with the marks as they are. The clicked year does not
        // join the period, which stays at March 2021, the last month, and gives 1.06.
        DoubleClick(tree, Row(tree, QStringLiteral("2019")));
    });
    EXPECT_EQ(pick.Result, 1);
    EXPECT_DOUBLE_EQ(pick.Value, 1.06);
    EXPECT_EQ(pick.BegMonth, 3);
}

} // namespace
