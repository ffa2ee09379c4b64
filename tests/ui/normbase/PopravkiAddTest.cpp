// The formula editor of a coefficient or correction: variables reconciled
// with the formula, values typed into the grid, the result, applying and
// restoring.

#include "NormbaseTestSupport.h"
#include "UClassPopravka.h"
#include "UfmPopravkiAdd.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QLabel>

namespace {

// Checks how the formula editor turns a TPopravka and the user's input into a new formula, value
// and variables. The form works on its own VarList and VarListNames, kept as "name=value" and
// "name=description" lines, and reconciles them with the identifiers in the formula on opening and
// on Enter. Values typed into the grid update the result, and the item takes the changes over when
// "Применить" accepts the formula. Items built here start with value and default value 1, so one
// that was left alone can be told from a recomputed one.
std::unique_ptr<TPopravka> Item(const QString &formula, const QStringList &vars = {},
                                const QStringList &names = {})
{
    auto p = std::make_unique<TPopravka>();
    p->Formula = formula;
    p->VarList = vars;
    p->VarListNames = names;
    p->FValue = p->FDefVal = 1;
    return p;
}

QTreeWidget *PopravkiGrid(QWidget *form) { return FindByName<QTreeWidget>(form, QStringLiteral("tvVars")); }
QString Result(QWidget *form) { return FindByName<QLineEdit>(form, QStringLiteral("edResult"))->text(); }

// This background marks a variable that still has no value. Comparing brushes covers the style as
// well as the colour, so a cell without a background of its own gives false.
bool NameMarked(QWidget *form, int row)
{
    return PopravkiGrid(form)->topLevelItem(row)->background(TfmPopravkiAdd::tvVars_Name) == QBrush(QColor(254, 209, 200));
}

} // namespace

TEST(PopravkiAdd, TwoIdentifiersWithoutVariablesGetEmptyOnesAndValuesComputeTheResult)
{
    ScopedRegionalSettings settings{QChar(','), QChar(' ')};
    // The form gets a bare pointer to the item, so the item is declared first and outlives it.
    auto item = Item(QStringLiteral("=a*b"));
    TfmPopravkiAdd form(nullptr, item.get());
    form.show();
    ProcessEvents();
    // Both lists get an entry per identifier, in formula order, with nothing after the "=".
    EXPECT_EQ(form.VarList, (QStringList{QStringLiteral("a="), QStringLiteral("b=")}));
    EXPECT_EQ(form.VarListNames, (QStringList{QStringLiteral("a="), QStringLiteral("b=")}));
    QTreeWidget *grid = PopravkiGrid(&form);
    ASSERT_EQ(grid->topLevelItemCount(), 2);
    EXPECT_TRUE(NameMarked(&form, 0));
    EXPECT_TRUE(NameMarked(&form, 1));
    EXPECT_EQ(Result(&form), QString());
    // With a formula the values get the focus.
    EXPECT_EQ(grid->currentColumn(), TfmPopravkiAdd::tvVars_Value);

    TypeIntoCell(grid, grid->topLevelItem(0), TfmPopravkiAdd::tvVars_Value, QStringLiteral("2"));
    EXPECT_FALSE(NameMarked(&form, 0));
    // `b` has no value yet, so the result stays empty instead of showing a partial product.
    EXPECT_EQ(Result(&form), QString());
    // Typed with a point although the regional separator is a comma. With a=2 the result is 2*1.5
    // = 3, and the status label shows the formula with the values put in.
    TypeIntoCell(grid, grid->topLevelItem(1), TfmPopravkiAdd::tvVars_Value, QStringLiteral("1.5"));
    TypeIntoCell(grid, grid->topLevelItem(1), TfmPopravkiAdd::tvVars_Descr, QStringLiteral("Площадь"));
    EXPECT_EQ(Result(&form), QStringLiteral("3"));
    EXPECT_EQ(FindByName<QLabel>(&form, QStringLiteral("lbStatus"))->text(), QStringLiteral("2*1.5"));
    EXPECT_EQ(form.VarListNames, (QStringList{QStringLiteral("a="), QStringLiteral("b=Площадь")}));
    // Nothing reaches the item before "Применить".
    EXPECT_EQ(item->VarList, QStringList());

    FindByName<QPushButton>(&form, QStringLiteral("btnApply"))->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(item->Formula, QStringLiteral("=a*b"));
    EXPECT_DOUBLE_EQ(item->get_Value(), 3);
    // Applying sets the default value along with the value; both leave their initial 1.
    EXPECT_DOUBLE_EQ(item->get_DefVal(), 3);
    EXPECT_EQ(item->VarList, (QStringList{QStringLiteral("a=2"), QStringLiteral("b=1.5")}));
    EXPECT_EQ(item->VarListNames, (QStringList{QStringLiteral("a="), QStringLiteral("b=Площадь")}));
}

TEST(PopravkiAdd, ReconcilingDropsUnusedVariablesByNameAndKeepsTheOthersDescriptions)
{
    // The descriptions stand in another order than the values: the unused
    // variable's description goes, not the one at its position.
    auto item = Item(QStringLiteral("=a*b"), {QStringLiteral("a=2"), QStringLiteral("c=5")},
                     {QStringLiteral("c=цена"), QStringLiteral("a=длина")});
    // The constructor alone reconciles, without show(). `c` is not in "=a*b" and leaves both
    // lists, `b` is added empty, and `a` keeps 2 and "длина". Removing by position would take
    // entry 1 of the descriptions, which belongs to `a`.
    TfmPopravkiAdd form(nullptr, item.get());
    EXPECT_EQ(form.VarList, (QStringList{QStringLiteral("a=2"), QStringLiteral("b=")}));
    EXPECT_EQ(form.VarListNames, (QStringList{QStringLiteral("a=длина"), QStringLiteral("b=")}));
    EXPECT_EQ(PopravkiGrid(&form)->topLevelItem(0)->text(TfmPopravkiAdd::tvVars_Descr), QStringLiteral("длина"));

    // A new formula: Enter in the edit forms its variables again.
    auto *edit = FindByName<QLineEdit>(&form, QStringLiteral("edFormula"));
    edit->setText(QStringLiteral("=a+1"));
    // Now `b` goes too, while `a` keeps its value, so the result is 2+1 = 3 with nothing retyped.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(form.VarList, (QStringList{QStringLiteral("a=2")}));
    EXPECT_EQ(form.VarListNames, (QStringList{QStringLiteral("a=длина")}));
    EXPECT_EQ(PopravkiGrid(&form)->topLevelItemCount(), 1);
    EXPECT_EQ(Result(&form), QStringLiteral("3"));
}

TEST(PopravkiAdd, ApplyingNeedsAFormulaThatEvaluates)
{
    struct TCase {
        const char *Typed;
        bool Accepted;
        const char *Formula; // the item's formula afterwards
        double Value;
        int Boxes;
    };
    ScopedLanguage language{QStringLiteral("ru")};
    const TCase cases[] = {
        {"2+3", true, "=2+3", 5, 0},   // "=" is put in front
        {"  ", true, "", 1, 0},        // an empty formula clears the item's
        {"=2*", false, "=7", 1, 1},    // an error keeps the editor and the item
        {"=x", false, "=7", 1, 1},     // a variable without a value
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Typed);
        // A new item and form for each case, so an accepted formula cannot affect the next one.
        auto item = Item(QStringLiteral("=7"));
        TfmPopravkiAdd form(nullptr, item.get());
        form.show();
        // Set without Enter: applying has to take the text as it stands and evaluate it itself.
        FindByName<QLineEdit>(&form, QStringLiteral("edFormula"))->setText(QString::fromUtf8(c.Typed));
        // Must be alive before the click, because its timer answers the error box that the click
        // opens.
        TBoxWatcher boxes(IDOK);
        FindByName<QPushButton>(&form, QStringLiteral("btnApply"))->click();
        EXPECT_EQ(boxes.Texts.size(), c.Boxes);
        if (c.Boxes > 0) {
            EXPECT_TRUE(boxes.Texts[0].startsWith(QStringLiteral("Ошибка при вычислении формулы.\n")));
        }
        EXPECT_EQ(form.isVisible(), !c.Accepted);
        EXPECT_EQ(item->Formula, QString::fromUtf8(c.Formula));
        // "=7" would evaluate to 7, so a value of 1 in the refused cases shows that neither
        // opening the editor nor the failed attempt wrote to the item.
        EXPECT_DOUBLE_EQ(item->get_Value(), c.Value);
    }
}

TEST(PopravkiAdd, RestoringPutsTheItemsFormulaBackUnlessAnsweredNo)
{
    ScopedLanguage language{QStringLiteral("ru")};
    auto item = Item(QStringLiteral("=2*3"));
    TfmPopravkiAdd form(nullptr, item.get());
    form.show();
    auto *edit = FindByName<QLineEdit>(&form, QStringLiteral("edFormula"));
    auto *restore = FindByName<QPushButton>(&form, QStringLiteral("btnRestore"));
    EXPECT_FALSE(restore->isEnabled());
    edit->setFocus();
    // The typed text lands at the end, giving "=2*3+1"; differing from the item's formula is what
    // enables the restore button.
    QTest::keyClicks(edit, QStringLiteral("+1"));
    EXPECT_TRUE(restore->isEnabled());
    {
        // The block limits the watcher's life: left running, its timer could answer the next
        // question with No. Given without a separate `question` answer, the one argument serves
        // questions as well.
        TBoxWatcher no(IDNO);
        restore->click();
        EXPECT_EQ(no.Texts.size(), 1);
    }
    EXPECT_EQ(edit->text(), QStringLiteral("=2*3+1"));
    {
        TBoxWatcher yes(IDYES);
        restore->click();
        // Fatal, because the next check reads the first text.
        ASSERT_EQ(yes.Texts.size(), 1);
        EXPECT_EQ(yes.Texts[0], QStringLiteral("Введенная формула будет заменена исходной. \n"
                                               "Вы действительно хотите восстановить исходную формулу?"));
    }
    EXPECT_EQ(edit->text(), QStringLiteral("=2*3"));
    // The text equals the item's formula again, so there is nothing left to restore.
    EXPECT_FALSE(restore->isEnabled());
    // "Отмена" leaves the item as it was.
    FindByName<QPushButton>(&form, QStringLiteral("btnCancel"))->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(item->Formula, QStringLiteral("=2*3"));
}
