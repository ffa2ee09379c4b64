/*
 * Runs the row dialog modally on items of a cost-structure table and checks what it writes back
 * when accepted, and that a cancelled one leaves the table as it was. Run finds the item by
 * number, opens the dialog and hands the window and its list of rows to the test, which types into
 * column 2 and closes the dialog by a button or a key. The dialog function's result tells the
 * outcomes apart: 1 when accepted, 2 when there was nothing to open.
 */
#include "CellEditTestSupport.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UClassStructSmtCost.h"
#include "UfmKoefSelect2.h"

namespace {

class RowDialogTest : public ::testing::Test {
protected:
    RowDialogTest()
    {
        Set.Init(7, 1);
    }

    TCollStructSmtCost &Table() { return *Set.Item(0); }
    int Index(const QString &numStr)
    {
        for (int i = 0; i < Table().Count(); ++i)
            if (Table().Item(i)->NumStr == numStr)
                return i;
        return -1;
    }
    // Runs the dialog on the item numbered so; `interact` gets the dialog
    // and its list of rows.
    int Run(const QString &numStr, int lang, const std::function<void(QWidget *, QTreeWidget *)> &interact)
    {
        // Starts at a value that is neither 1 nor 2, so a dialog that never ran cannot look like
        // an accepted or an unopened one.
        int result = -1;
        WithModal([&] { result = fmStructSmtCostDlg(nullptr, QStringLiteral("Добавление статьи затрат"), &Table(), lang,
                                                    Index(numStr)); },
                  [&](QWidget *dialog) { interact(dialog, FindByName<QTreeWidget>(dialog, QStringLiteral("vtKoef"))); });
        return result;
    }
    static QStringList Shown(QTreeWidget *rows)
    {
        QStringList shown;
        // One label=value string per row, such as Номер=2.3, so a single comparison covers order,
        // labels and values.
        for (int i = 0; i < rows->topLevelItemCount(); ++i)
            shown << rows->topLevelItem(i)->text(1) + QChar('=') + rows->topLevelItem(i)->text(2);
        return shown;
    }
    static void Ok(QWidget *dialog) { FindByName<QPushButton>(dialog, QStringLiteral("btnOK"))->click(); }

    ScopedRegionalSettings FSettings{QChar(','), QChar(' ')};
    ScopedLanguage FLanguage{QStringLiteral("ru")};
    TNaborCollStructSmtCost Set;
};


TEST_F(RowDialogTest, EditsNumberAndNamesOfAnItem)
{
    TStructSmtCost &item = *Table().Item(Index(QStringLiteral("2.3")));
    QStringList shown;
    const int result = Run(QStringLiteral("2.3"), 0, [&](QWidget *dialog, QTreeWidget *rows) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Добавление статьи затрат"));
        shown = Shown(rows);
        TypeIntoCell(rows, rows->topLevelItem(1), 2, QStringLiteral("Материалы"));
        // The line break at the end must not reach the stored name.
        TypeIntoCell(rows, rows->topLevelItem(2), 2, QStringLiteral("Матеріали\r\n"));
        Ok(dialog);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shown, QStringList({"Номер=2.3", "Русское наименование=Материально-техническое обеспечение",
                                  "Украинское наименование=Матеріально-технічне забезпечення"}));
    EXPECT_EQ(item.Name[0], QStringLiteral("Материалы"));
    EXPECT_EQ(item.Name[1], QStringLiteral("Матеріали"));
    EXPECT_EQ(item.NumStr, QStringLiteral("2.3"));
    EXPECT_EQ(item.KindGroup, kgProduce);
    // This item has no percentage row, so accepting the dialog must leave its Proc at 0.08.
    EXPECT_DOUBLE_EQ(item.Proc, 0.08);
}

TEST_F(RowDialogTest, ProfitPercentage)
{
    TStructSmtCost &profit = *Table().Item(Table().GetIndexByGuid(StructGuidProfit));
    QStringList shown;
    EXPECT_EQ(Run(QStringLiteral("3"), 1,
                  [&](QWidget *dialog, QTreeWidget *rows) {
                      shown = Shown(rows);
                      TypeIntoCell(rows, rows->topLevelItem(3), 2, QStringLiteral("12,5"));
                      Ok(dialog);
                  }),
              1);
    EXPECT_EQ(shown, QStringList({"Номер=3", "Російське найменування=Прибыль", "Українське найменування=Прибуток",
                                  "Відсоток прибутку=8"}));
    // The dialog shows the rate in per cent, 0.08 as 8, and what is typed is divided by 100: 12,5
    // becomes 0.125.
    EXPECT_DOUBLE_EQ(profit.Proc, 0.125);

    // A percentage that is not a number keeps the rate; the rest is taken.
    Run(QStringLiteral("3"), 0, [&](QWidget *dialog, QTreeWidget *rows) {
        EXPECT_EQ(rows->topLevelItem(3)->text(1), QStringLiteral("Процент прибыли"));
        EXPECT_EQ(rows->topLevelItem(3)->text(2), QStringLiteral("12,5"));
        TypeIntoCell(rows, rows->topLevelItem(3), 2, QStringLiteral("много"));
        TypeIntoCell(rows, rows->topLevelItem(1), 2, QStringLiteral("Прибыль сметная"));
        Ok(dialog);
    });
    EXPECT_DOUBLE_EQ(profit.Proc, 0.125);
    EXPECT_EQ(profit.Name[0], QStringLiteral("Прибыль сметная"));
}

TEST_F(RowDialogTest, CancelChangesNothing)
{
    // Comparing saved bytes covers whatever the table saves, not just the fields typed into.
    const QByteArray before = [&] {
        TMemoryStream s;
        Table().SaveToStream(s);
        return s.Bytes();
    }();
    for (bool byKey : {true, false}) {
        const int result = Run(QStringLiteral("2.3"), 0, [&](QWidget *dialog, QTreeWidget *rows) {
            TypeIntoCell(rows, rows->topLevelItem(0), 2, QStringLiteral("4.9"));
            TypeIntoCell(rows, rows->topLevelItem(1), 2, QStringLiteral("другое"));
            if (byKey)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                FindByName<QPushButton>(dialog, QStringLiteral("btnExit"))->click();
        });
        EXPECT_NE(result, 1);
    }
    TMemoryStream s;
    Table().SaveToStream(s);
    EXPECT_EQ(s.Bytes(), before);
}

TEST_F(RowDialogTest, NumberOfAnotherGroupMovesTheItem)
{
    struct Case {
        QString Number;
        TKindGroupStructSmtCost Group;
    };
    const QList<Case> cases = {
        {QStringLiteral("4.4"), kgAdminRash},
        {QStringLiteral("1.4"), kgDirect},
        {QStringLiteral("9.1"), kgDirect}, // no item numbered 9: the group stays
        {QStringLiteral("5"), kgSebest},   // one part: the cost price
    };
    QString current = QStringLiteral("2.3");
    // The cases build on one another: the item goes from 2.3 to 4.4, 1.4, 9.1 and 5. The group
    // that 9.1 keeps is therefore kgDirect from 1.4, not the original kgProduce, and the order of
    // the list matters.
    for (const Case &c : cases) {
        // Taken before the number changes, since the old number cannot be found afterwards; this
        // relies on the dialog leaving the item at its place in the table.
        const int index = Index(current);
        Run(current, 0, [&](QWidget *dialog, QTreeWidget *rows) {
            TypeIntoCell(rows, rows->topLevelItem(0), 2, c.Number);
            QTest::keyClick(dialog, Qt::Key_F2);
        });
        EXPECT_EQ(Table().Item(index)->NumStr, c.Number);
        EXPECT_EQ(Table().Item(index)->KindGroup, c.Group) << c.Number.toStdString();
        current = c.Number;
    }
}

TEST_F(RowDialogTest, ItemOutsideTheTableOpensNothing)
{
    // An index equal to Count() is one past the last item. No WithModal is used: with nothing to
    // open, the call has to return by itself.
    EXPECT_EQ(fmStructSmtCostDlg(nullptr, QString(), &Table(), 0, Table().Count()), 2);
    EXPECT_EQ(fmStructSmtCostDlg(nullptr, QString(), nullptr, 0, 0), 2);
}

} // namespace
