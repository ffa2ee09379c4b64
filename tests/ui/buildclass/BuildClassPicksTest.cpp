// The pick dialogs of the calculators: the high-danger kind, the object
// cost from an area, the unit names.

#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "UfmBuildClassPicks.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest/QTest>

namespace {

// Tests the calculators' pick dialogs with nobody at the screen. WithModal takes a call that opens
// a dialog and a callback that receives the dialog widget, finds its controls by object name and
// clicks them. A pick is judged by the return code and by the arguments passed by reference, which
// a cancelled dialog must leave as they were. The colour, cost, formula and unit-name helpers are
// called directly. The rows built here have ids one above their positions in the tree, so id 3 is
// top-level item 2.
std::vector<THiEcoDangerRow> Kinds()
{
    return {{1, QStringLiteral("1-1"), QStringLiteral("Гідроелектростанції"), QStringLiteral("Гидроэлектростанции")},
            {2, QStringLiteral("1-2"), QStringLiteral("ГАЕС"), QStringLiteral("ГАЭС")},
            {3, QStringLiteral("2"), QStringLiteral("Атомні"), QStringLiteral("Атомные")}};
}

TEST(HiEcoDangerPick, NoNodeForIdZeroAndTheFocusedNodeOnOk)
{
    // Id 0 belongs to no row. The current item and the selection are checked separately because Qt
    // tracks them separately.
    TfmSelectHiEcoDanger none(nullptr, Kinds(), 0);
    EXPECT_EQ(none.tvHiEcoDanger->currentItem(), nullptr);
    EXPECT_TRUE(none.tvHiEcoDanger->selectedItems().isEmpty());

    int id = 0;
    // A non-empty text, so that a cancelled dialog clearing or rewriting it would be noticed.
    QString text = QStringLiteral("kept");
    WithModal([&] { EXPECT_EQ(SelectHiEcoDangerDlg(nullptr, id, text, Kinds()), BcPickCancel); },
              [](QWidget *d) { FindByName<QPushButton>(d, QStringLiteral("btnCancel"))->click(); });
    EXPECT_EQ(id, 0);
    EXPECT_EQ(text, QStringLiteral("kept"));

    // The id works in both directions: 3 goes in and focuses item 2, the callback moves to item 1,
    // and 2 comes back.
    id = 3;
    WithModal([&] { EXPECT_EQ(SelectHiEcoDangerDlg(nullptr, id, text, Kinds()), BcPickOK); },
              [](QWidget *d) {
                  auto *tree = FindByName<QTreeWidget>(d, QStringLiteral("tvHiEcoDanger"));
                  EXPECT_EQ(tree->currentItem(), tree->topLevelItem(2)) << "the current kind is focused";
                  tree->setCurrentItem(tree->topLevelItem(1));
                  FindByName<QPushButton>(d, QStringLiteral("btnApply"))->click();
              });
    EXPECT_EQ(id, 2);
    EXPECT_EQ(text, QStringLiteral("1-2 - ГАЭС")) << "the code and the Russian name";
}

TEST(HiEcoDangerPick, NodesAlternateByTheParityOfTheirId)
{
    EXPECT_EQ(HiEcoDangerNodeColor(1), QColor(Qt::white));
    EXPECT_EQ(HiEcoDangerNodeColor(2), QColor(245, 245, 245));
    TfmSelectHiEcoDanger form(nullptr, Kinds(), 0);
    // Item 1 holds id 2, so grey here proves the colour follows the id; taken from the row
    // position 1, it would be white.
    EXPECT_EQ(form.tvHiEcoDanger->topLevelItem(1)->background(2).color(), QColor(245, 245, 245));
}

TEST(SelectCost, AreaTimesCostWithTheRegionalSeparator)
{
    EXPECT_DOUBLE_EQ(SelectCostSumma(2.5, 10.25), 25.625);
    {
        // The inner block destroys these settings before the comma ones are constructed, so the
        // two never overlap.
        ScopedRegionalSettings dot(QChar('.'), QChar(' '));
        EXPECT_EQ(SelectCostFormula(2.5, 10.25), QStringLiteral("2.5 * 10.25"));
        // The area is rounded to two decimals and the unit cost to five: 100.126 gives 100.13 and
        // 7.123456 gives 7.12346.
        EXPECT_EQ(SelectCostFormula(100.126, 7.123456), QStringLiteral("100.13 * 7.12346"));
    }
    ScopedRegionalSettings comma(QChar(','), QChar(' '));
    EXPECT_EQ(SelectCostFormula(2.5, 10.25), QStringLiteral("2,5 * 10,25"));
}

TEST(SelectCost, TypedInputsGiveTheCostAndCancelLeavesEveryArgument)
{
    ScopedRegionalSettings dot(QChar('.'), QChar(' '));
    // The starting values differ from those typed later, so any write made on cancel would show.
    TSelectCostValues values;
    values.Cost = 1;
    values.Square = 3;
    values.SquareCost = 4;
    values.EdIzmIndex = 2;
    values.LetterUA = QStringLiteral("лист");
    // QLineEdit::setText does not emit editingFinished, which Qt sends on Return or loss of focus,
    // so the helper emits it to make the dialog recalculate.
    const auto type = [](QWidget *d, const char *name, const QString &text) {
        auto *edit = FindByName<QLineEdit>(d, QString::fromLatin1(name));
        edit->setText(text);
        emit edit->editingFinished();
    };
    WithModal([&] { EXPECT_EQ(SelectCostDlg(nullptr, nullptr, 1, values), BcPickCancel); },
              [&](QWidget *d) {
                  type(d, "edSquare", QStringLiteral("2.5"));
                  type(d, "edSquareCost", QStringLiteral("10.25"));
                  // The field shows the product rounded to two decimals, while the cost returned
                  // on OK below keeps the full 25.625.
                  EXPECT_EQ(FindByName<QLineEdit>(d, QStringLiteral("edSumma"))->text(), QStringLiteral("25.63"));
                  FindByName<QPushButton>(d, QStringLiteral("btnCancel"))->click();
              });
    EXPECT_DOUBLE_EQ(values.Cost, 1);
    EXPECT_DOUBLE_EQ(values.Square, 3);
    EXPECT_DOUBLE_EQ(values.SquareCost, 4);
    EXPECT_EQ(values.EdIzmIndex, 2);
    EXPECT_EQ(values.LetterUA, QStringLiteral("лист"));
    EXPECT_TRUE(values.Formula.isEmpty());

    WithModal([&] { EXPECT_EQ(SelectCostDlg(nullptr, nullptr, 1, values), BcPickOK); },
              [&](QWidget *d) {
                  // No editingFinished is emitted this time, so the OK button itself has to take
                  // over the typed texts.
                  FindByName<QLineEdit>(d, QStringLiteral("edSquare"))->setText(QStringLiteral("2.5"));
                  // A comma is accepted although the regional separator is a dot; the resulting
                  // formula is written with the dot.
                  FindByName<QLineEdit>(d, QStringLiteral("edSquareCost"))->setText(QStringLiteral("10,25"));
                  FindByName<QPushButton>(d, QStringLiteral("btnApply"))->click();
              });
    EXPECT_DOUBLE_EQ(values.Cost, 25.625);
    EXPECT_EQ(values.Formula, QStringLiteral("2.5 * 10.25"));
    EXPECT_DOUBLE_EQ(values.Square, 2.5);
}

// The second argument picks the language: 0 for Russian, 1 for Ukrainian. Indexes -1, 0 and 5
// share the unit м2, but -1 has its own, shorter Russian label.
TEST(SelectCost, UnitNamesOfEveryIndexInBothLanguages)
{
    const struct {
        int Index;
        const char *UnitRu;
        const char *UnitUa;
        const char *LabelRu;
        const char *LabelUa;
    } cases[] = {
        {-1, "м2", "м2", "Общая площадь, м2", "Загальна площа, м2"},
        {0, "м2", "м2", "Общая площадь здания, м2", "Загальна площа, м2"},
        {1, "ученического места", "учнівського місця", "Количество ученических мест", "Кількість учнівськіх місць"},
        {2, "места", "місця", "Количество мест, ед.", "Кількість місць, од."},
        {3, "посещения в смену", "відвідування в зміну", "Количество посещений в смену", "Кількість відвідувань в зміну"},
        {4, "койко-места", "ліжко-місця", "Количество койко-мест", "Кількість ліжко-місць"},
        {5, "м2", "м2", "Общая площадь здания, м2", "Загальна площа, м2"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(EdIzmUnitName(c.Index, 0), QString::fromUtf8(c.UnitRu)) << c.Index;
        EXPECT_EQ(EdIzmUnitName(c.Index, 1), QString::fromUtf8(c.UnitUa)) << c.Index;
        EXPECT_EQ(EdIzmQuantityLabel(c.Index, 0), QString::fromUtf8(c.LabelRu)) << c.Index;
        EXPECT_EQ(EdIzmQuantityLabel(c.Index, 1), QString::fromUtf8(c.LabelUa)) << c.Index;
    }
    // The first index past the table gives an empty name and does not fall back to м2 as -1 does.
    EXPECT_TRUE(EdIzmUnitName(6, 1).isEmpty());
}

} // namespace
