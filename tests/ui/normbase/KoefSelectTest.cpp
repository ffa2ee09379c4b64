// The pick dialog in its modes without a database: the estimates of a
// project, the inspection method and the design stage.

#include "NormbaseTestSupport.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UClassSmetaStadii.h"
#include "fmKoefSelectU.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// These tests drive one tree dialog through several entry functions and compare what comes back
// through their reference arguments. The fixture's project of five estimates serves the estimate
// mode; the inspection and stage tests bring their own data. The audit estimate at position 1 is
// not listed, so tree rows 0 to 3 stand for project positions 0, 2, 3 and 4.
class KoefSelectTest : public ::testing::Test {
protected:
    KoefSelectTest()
    {
        // Sums are rounded to this many decimals: the 1000.004 of the first estimate appears as 1
        // 000,00 and is returned as 1000.
        Proj.SetDigCount(2);
        // Position 0..4: by price collections, audit, by labour, from
        // construction cost, expertise.
        Add(tdBase, "1", "Корпус А", 1000.004, "GUID-A");
        Add(tdAuto, "2", "Дорога", 500, "GUID-AUDIT");
        Add(tdManual, "3", "Корпус Б", 250.5, "GUID-B");
        Add(tdSMR, "4", "Корпус В", 100.25, "GUID-C");
        Add(tdExpertiza, "5", "Экспертиза", 10, "GUID-D");
    }

    // The order of the calls fixes each estimate's position, which the selection string and the
    // index refer to. The project takes over ownership of the new object.
    void Add(int type, const char *num, const char *name, double sum, const char *guid)
    {
        auto smeta = std::make_unique<TSmetaDocument>(&Proj);
        smeta->TypeSmeta = type;
        smeta->Num = QString::fromUtf8(num);
        smeta->NameStrojka = QString::fromUtf8(name);
        smeta->FSummaBezNds = sum;
        smeta->CodeSelf = QString::fromUtf8(guid);
        Proj.Add(std::move(smeta));
    }

    // Selection is a list of entries in the form GUID=position=number, each closed by a comma, and
    // is both read and rewritten. Index is a position in the project, not a row of the tree. Value
    // enters as a possible fact value and leaves as the chosen cost.
    struct SmetaPick {
        int Result = -1;
        QString Selection, Formula;
        double Value = 0;
        int32_t Index = 0;
    };
    // The callback must end the dialog itself, since the results are assigned when the modal call
    // returns. `mult` scales a typed fact value before it is returned.
    void RunSmeta(SmetaPick &pick, const std::function<void(QWidget *, QTreeWidget *)> &interact, double mult = 1.0)
    {
        WithModal(
            [&] {
                pick.Result = fmSelectSmetaDlg(nullptr, QPoint(900, 100), &Proj, pick.Selection, pick.Formula,
                                               pick.Value, pick.Index, mult);
            },
            [&](QWidget *dialog) { interact(dialog, FindByName<QTreeWidget>(dialog, QStringLiteral("vtKoef"))); });
    }
    // The estimates form a flat list, so the top-level rows are all there is to visit.
    static QStringList Checked(QTreeWidget *tree)
    {
        QStringList checked;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->checkState(1) == Qt::Checked)
                checked << tree->topLevelItem(i)->text(1);
        return checked;
    }
    static QLineEdit *Edit(QWidget *dialog, const char *name) { return FindByName<QLineEdit>(dialog, QString::fromUtf8(name)); }
    static void Ok(QWidget *dialog) { FindByName<QPushButton>(dialog, QStringLiteral("btnOK"))->click(); }

    // The separators give sums such as "1 000,00", and the language gives the Russian titles the
    // tests compare with.
    ScopedRegionalSettings FSettings{QChar(','), QChar(' ')};
    ScopedLanguage FLanguage{QStringLiteral("ru")};
    TCollSmetaDocument Proj;
};


TEST_F(KoefSelectTest, EstimatesMatchByGuidThenNumberThenPosition)
{
    // Written for another copy of the project: the first entry's GUID is
    // unknown but its number names estimate "3"; "GUID-C" matches by GUID
    // although its number is stale; an entry without a number names
    // position 4.
    SmetaPick pick;
    // "OTHER" falls back to number 3, which is position 2; the stated position 7 does not exist
    // among five estimates. "GUID-C" leads to position 3 in spite of its 0 and 9.
    pick.Selection = QStringLiteral("OTHER=7=3,GUID-C=0=9,X=4,");
    pick.Index = 3;
    QStringList rows, names, sums, checked;
    QString computed, fact;
    RunSmeta(pick, [&](QWidget *dialog, QTreeWidget *tree) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Сметная стоимость"));
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            rows << tree->topLevelItem(i)->text(1);
            names << tree->topLevelItem(i)->text(2);
            sums << tree->topLevelItem(i)->text(3);
        }
        checked = Checked(tree);
        // Index 3 is the fourth estimate, which sits in row 2 because the audit estimate before it
        // is left out.
        EXPECT_EQ(tree->currentItem(), tree->topLevelItem(2));
        EXPECT_FALSE(FindByName<QPlainTextEdit>(dialog, QStringLiteral("memPrim"))->isVisible());
        EXPECT_TRUE(Edit(dialog, "edPoprComplex")->isReadOnly());
        computed = Edit(dialog, "edPoprComplex")->text();
        fact = Edit(dialog, "edPoprComplexFact")->text();
        Ok(dialog);
    });
    EXPECT_EQ(rows, QStringList({"1 (2-П)", "3 (3-П)", "4 (СМР)", "5 (РСЭ)"}));
    EXPECT_EQ(names, QStringList({"Корпус А", "Корпус Б", "Корпус В", "Экспертиза"}));
    EXPECT_EQ(sums, QStringList({"1 000,00", "250,50", "100,25", "10,00"}));
    EXPECT_EQ(checked, QStringList({"3 (3-П)", "4 (СМР)", "5 (РСЭ)"}));
    // 250.50 + 100.25 + 10.00 = 360.75, the sum of the three checked rows.
    EXPECT_EQ(computed, QStringLiteral("360,75"));
    EXPECT_EQ(fact, QString());
    EXPECT_EQ(pick.Result, 1);
    EXPECT_DOUBLE_EQ(pick.Value, 360.75);
    EXPECT_EQ(pick.Index, 3);
    // The stale entries are rewritten with the GUID, position and number that the estimates have
    // in this project, so the next opening can match them by GUID.
    EXPECT_EQ(pick.Selection, QStringLiteral("GUID-B=2=3,GUID-C=3=4,GUID-D=4=5,"));
}

TEST_F(KoefSelectTest, EstimatesSumAndFactValue)
{
    struct Case {
        const char *given;   // value on entry (the fact field)
        const char *typed;   // typed before OK; null: left as it is
        double mult;
        double expected;
        const char *factShown;
    };
    // Each case starts with the first estimate checked, so the computed sum is 1000. A fact value
    // replaces it only when it is neither 0 nor equal to that sum. With the multiplier, 3.5 is
    // returned as 3500 while the field keeps 3.5.
    const Case cases[] = {
        {"0", nullptr, 1.0, 1000.0, ""},           // no fact value
        {"1000", nullptr, 1.0, 1000.0, ""},        // equal to the sum: dropped
        {"0", "1a2", 1.0, 12.0, "12"},             // the field takes digits only
        {"0", "1200,5", 1.0, 1200.5, "1200,5"},    // a fact value
        {"0", "3.5", 1000.0, 3500.0, "3.5"},       // times the multiplier
        {"0", "0", 1.0, 1000.0, ""},               // 0 is no fact value
    };
    for (const Case &c : cases) {
        SmetaPick pick;
        pick.Selection = QStringLiteral("GUID-A=0=1,");
        pick.Value = QString::fromUtf8(c.given).toDouble();
        QString shown;
        RunSmeta(
            pick,
            [&](QWidget *dialog, QTreeWidget *) {
                if (c.typed) {
                    QLineEdit *fact = Edit(dialog, "edPoprComplexFact");
                    fact->clear();
                    // Real key events are needed here: setText would bypass the filtering of
                    // input, and the letter in "1a2" would not be rejected.
                    QTest::keyClicks(fact, QString::fromUtf8(c.typed));
                }
                Ok(dialog);
                // The field is read after OK, because a fact value equal to the sum or to 0 is
                // cleared at that moment.
                shown = Edit(dialog, "edPoprComplexFact")->text();
            },
            c.mult);
        EXPECT_DOUBLE_EQ(pick.Value, c.expected) << c.typed;
        EXPECT_EQ(shown, QString::fromUtf8(c.factShown)) << c.typed;
    }

    // Checking rows sums them, rounded to the project's decimals.
    SmetaPick pick;
    QStringList computed;
    // The sums go from 0 to 1000, then 1010, then 10 as the first row is checked, the fourth joins
    // it and the first is cleared. Row 3 is project position 4, hence "GUID-D=4=5," in the result.
    RunSmeta(pick, [&](QWidget *dialog, QTreeWidget *tree) {
        computed << Edit(dialog, "edPoprComplex")->text();
        tree->topLevelItem(0)->setCheckState(1, Qt::Checked);
        computed << Edit(dialog, "edPoprComplex")->text();
        tree->topLevelItem(3)->setCheckState(1, Qt::Checked);
        computed << Edit(dialog, "edPoprComplex")->text();
        tree->topLevelItem(0)->setCheckState(1, Qt::Unchecked);
        computed << Edit(dialog, "edPoprComplex")->text();
        Ok(dialog);
    });
    EXPECT_EQ(computed, QStringList({"0", "1 000,00", "1 010,00", "10,00"}));
    EXPECT_EQ(pick.Selection, QStringLiteral("GUID-D=4=5,"));
    EXPECT_DOUBLE_EQ(pick.Value, 10);

    // Cancel changes nothing.
    SmetaPick cancelled;
    cancelled.Selection = QStringLiteral("GUID-A=0=1,");
    cancelled.Value = 7;
    RunSmeta(cancelled, [&](QWidget *dialog, QTreeWidget *tree) {
        // A row is checked before Escape so that there is a change to discard; the old selection
        // and the value 7 must survive it.
        tree->topLevelItem(1)->setCheckState(1, Qt::Checked);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(cancelled.Result, 2);
    EXPECT_EQ(cancelled.Selection, QStringLiteral("GUID-A=0=1,"));
    EXPECT_DOUBLE_EQ(cancelled.Value, 7);
}

TEST_F(KoefSelectTest, EstimatesDialogSitsLeftOfThePoint)
{
    SmetaPick pick;
    RunSmeta(pick, [&](QWidget *dialog, QTreeWidget *) {
        // The frame geometry includes the window's border and title bar. Its right edge, x plus
        // width, has to meet the x of 900 given in RunSmeta, and its top the y of 100.
        const QRect frame = dialog->frameGeometry();
        EXPECT_EQ(frame.x() + frame.width(), 900);
        EXPECT_EQ(frame.y(), 100);
        Ok(dialog);
    });
}

TEST_F(KoefSelectTest, InspectionMethod)
{
    // Method 1 with a cost of its own: that row shows it, the others the
    // table's costs; choosing a row takes its cost.
    uint8_t method = 1;
    double cost = 2100;
    QStringList shown;
    int result = -1;
    // The method is the zero-based row number. The last argument selects the language of the row
    // names, Ukrainian for 1 and Russian for 0, while the window title follows the program's
    // language.
    WithModal([&] { result = fmVidInspectionDlg(nullptr, method, cost, 1); },
              [&](QWidget *dialog) {
                  auto *tree = FindByName<QTreeWidget>(dialog, QStringLiteral("vtKoef"));
                  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Выбор показателя стоимости за 1 чел.-день"));
                  for (int i = 0; i < 3; ++i)
                      shown << tree->topLevelItem(i)->text(1) + QChar('=') + tree->topLevelItem(i)->text(2);
                  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));
                  EXPECT_FALSE(tree->isColumnHidden(2));
                  EXPECT_FALSE(FindByName<QWidget>(dialog, QStringLiteral("pnlPrim"))->isVisible());
                  // The name column is made current, and F2 then finishes the dialog with this
                  // row, returning method 2 and its cost of 2315.
                  tree->setCurrentItem(tree->topLevelItem(2), 1);
                  QTest::keyClick(tree, Qt::Key_F2);
              });
    EXPECT_EQ(shown, QStringList({"проєктні роботи=1780", "Обстеження - візуальний метод=2100",
                                  "Обстеження - інструментальний метод=2315"}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(method, 2);
    EXPECT_DOUBLE_EQ(cost, 2315);

    // A typed cost becomes the value and makes its row current.
    WithModal([&] { result = fmVidInspectionDlg(nullptr, method, cost, 0); },
              [&](QWidget *dialog) {
                  auto *tree = FindByName<QTreeWidget>(dialog, QStringLiteral("vtKoef"));
                  TypeIntoCell(tree, tree->topLevelItem(0), 2, QStringLiteral("1850,5"));
                  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
                  Ok(dialog);
              });
    EXPECT_EQ(method, 0);
    EXPECT_DOUBLE_EQ(cost, 1850.5);

    // Without costs: names only, and only the method comes back.
    uint8_t method3P = 0;
    WithModal([&] { result = fmVidInspection3PDlg(nullptr, method3P, 0); },
              [&](QWidget *dialog) {
                  auto *tree = FindByName<QTreeWidget>(dialog, QStringLiteral("vtKoef"));
                  EXPECT_TRUE(tree->isColumnHidden(2));
                  EXPECT_EQ(tree->topLevelItem(1)->text(1), QStringLiteral("Обследование - визуальный метод"));
                  tree->setCurrentItem(tree->topLevelItem(1));
                  // The cost column is hidden in this mode, and even a direct request to edit it
                  // must open no editor.
                  tree->editItem(tree->topLevelItem(1), 2);
                  EXPECT_EQ(OpenEditor(tree), nullptr);
                  Ok(dialog);
              });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(method3P, 1);
}

TEST_F(KoefSelectTest, DesignStage)
{
    TCollSmetaStadii stages;
    TCollSmetaStadii::InitFromListStadiiView(stages);
    // Items 0 to 2 are read below, so the test stops here if the list is shorter.
    ASSERT_GE(stages.Count(), 3);
    const int32_t second = stages.Item(1)->idStadii;
    const int32_t third = stages.Item(2)->idStadii;

    // The given stage is focused; the chosen one comes back.
    int32_t id = second;
    QString focused;
    // The dialog opens under this widget, aligned with its left edge and 2 pixels below it: at (0,
    // 26) in its coordinates for a height of 24.
    QWidget anchor;
    anchor.setGeometry(200, 150, 120, 24);
    anchor.show();
    int result = -1;
    WithModal([&] { result = fmStadiiDlg(nullptr, stages, id, 1, &anchor); },
              [&](QWidget *dialog) {
                  auto *tree = FindByName<QTreeWidget>(dialog, QStringLiteral("vtKoef"));
                  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Выбор стадии проектирования"));
                  EXPECT_EQ(tree->topLevelItemCount(), stages.Count());
                  EXPECT_TRUE(tree->isColumnHidden(2));
                  // The guard turns a missing current row into an empty string, so the later
                  // comparison fails cleanly instead of dereferencing null.
                  focused = tree->currentItem() ? tree->currentItem()->text(1) : QString();
                  EXPECT_EQ(dialog->pos(), anchor.mapToGlobal(QPoint(0, anchor.height() + 2)));
                  tree->setCurrentItem(tree->topLevelItem(2));
                  // The double click accepts the third row, so `id` changes from the second
                  // stage's id to the third's.
                  DoubleClick(tree, tree->topLevelItem(2));
              });
    EXPECT_EQ(focused, stages.Item(1)->Name[1]);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(id, third);

    // A stage id that is not in the set: nothing focused, the first row
    // is taken.
    id = -77;
    // No anchor is passed this time. OK without a current row still returns 1 and replaces -77
    // with the id of the first stage.
    WithModal([&] { result = fmStadiiDlg(nullptr, stages, id, 0); },
              [&](QWidget *dialog) {
                  auto *tree = FindByName<QTreeWidget>(dialog, QStringLiteral("vtKoef"));
                  EXPECT_EQ(tree->currentItem(), nullptr);
                  Ok(dialog);
              });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(id, stages.Item(0)->idStadii);
}

} // namespace
