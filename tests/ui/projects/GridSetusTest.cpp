// Grid layout texts: writing, applying, the dialog over a table view.

#include "GuiTestSupport.h"
#include "UGridSetus.h"
#include "UGridSetusView.h"

#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// Builds the sample that the text tests start from, a fresh copy on each call. The last three
// values of a column are two flags and the index of its band. Going by the cases below, a first
// flag of false pins the width (dxManagerSummaDC stays at 160), and a second flag of true makes
// the column ignore a request to hide it (dxManagerFixed).
TGridState Grid()
{
    TGridState g;
    g.Name = "dxManager";
    g.Bands = {{"Проект", true}, {"Суммы", true}};
    g.Columns = {
        {"dxManagerNum", "№", true, gsNone, 70, 20, true, false, 0},
        {"dxManagerName", "Наименование", true, gsUp, 350, 40, true, false, 0},
        {"dxManagerSummaAll", "Сумма", true, gsNone, 160, 30, true, false, 1},
        {"dxManagerSummaDC", "Договорная", false, gsNone, 160, 30, false, false, 1},
        {"dxManagerFixed", "Метка", true, gsNone, 20, 20, true, true, 0},
    };
    return g;
}

TEST(GridSetus, WritesEveryColumnInOrder)
{
    // The sort digit is 0 for none, 1 for down and 2 for up, so a visible column sorted upwards at
    // width 350 gives "1*2@350". Hidden columns are written too, with a leading 0.
    EXPECT_EQ(GetGridSetus(Grid(), true), "dxManager;dxManagerNum=1*0@70;dxManagerName=1*2@350;dxManagerSummaAll=1*0@160;"
                                          "dxManagerSummaDC=0*0@160;dxManagerFixed=1*0@20;");
    // Without widths the "@" goes as well. Section 2 is the second column, because section 0 holds
    // the grid's name.
    EXPECT_EQ(GetGridSetus(Grid(), false).section(';', 2, 2), "dxManagerName=1*2");
}

TEST(GridSetus, AppliesItemsByTheRules)
{
    // The starting column is visible, sorted up and 350 wide, so a row shows both what an item
    // changes and what it leaves. A missing "*" resets the sort to none, while a missing "@" keeps
    // the width.
    const struct {
        const char *text;
        const char *column;
        bool visible;
        int sort;
        int width;
    } cases[] = {
        {"", "dxManagerName", true, gsUp, 350},                               // empty text: nothing
        {"g;dxManagerName=0*1@200;", "dxManagerName", false, gsDown, 200},   // everything
        {"g;dxManagerName=1;", "dxManagerName", true, gsNone, 350},          // no "*", no "@"
        {"g;dxManagerName= 1 * 2 @ 90;", "dxManagerName", true, gsNone, 90},  // visibility trimmed, sort not
        {"g;dxManagerName=1*2@5;", "dxManagerName", true, gsUp, 40},         // below the minimum
        {"g;dxManagerName=1*7@abc;", "dxManagerName", true, gsNone, 350},    // unreadable width, odd sort
        {"g;dxManagerName=yes*2;", "dxManagerName", false, gsUp, 350},       // visibility must be "1"
        {"g;dxManagerSummaDC=1*0@999;", "dxManagerSummaDC", true, gsNone, 160}, // fixed width
        {"g;dxManagerFixed=0*0@50;", "dxManagerFixed", true, gsNone, 50},    // not customisable: stays shown
        {"g;gone=0*0@1;dxManagerName=0*0;", "dxManagerName", false, gsNone, 350}, // unknown column skipped
        {"g;;dxManagerName=0;", "dxManagerName", false, gsNone, 350},        // empty item between ";"
    };
    for (const auto &c : cases) {
        // A new grid for each row keeps one text's changes out of the next. The texts start with
        // "g" and still apply to a grid named dxManager, so the leading name is not matched.
        TGridState g = Grid();
        SetGridSetus(g, QString::fromUtf8(c.text));
        const TGridColumnState *col = g.Column(QString::fromLatin1(c.column));
        ASSERT_NE(col, nullptr);
        EXPECT_EQ(col->Visible, c.visible) << c.text;
        EXPECT_EQ(col->Sort, c.sort) << c.text;
        EXPECT_EQ(col->Width, c.width) << c.text;
    }
}

TEST(GridSetus, BandsFollowTheirColumns)
{
    TGridState g = Grid();
    // Band 1 holds two columns and dxManagerSummaDC starts hidden, so hiding dxManagerSummaAll
    // leaves the band with nothing to show.
    SetGridSetus(g, "g;dxManagerSummaAll=0;");
    EXPECT_FALSE(g.Bands[1].Visible);
    EXPECT_TRUE(g.Bands[0].Visible);
    // Applied to the same grid: dxManagerSummaAll is not listed and stays hidden, so one visible
    // column is enough to bring the band back.
    SetGridSetus(g, "g;dxManagerSummaDC=1;");
    EXPECT_TRUE(g.Bands[1].Visible);
}

// Names go by position: entry i names model column i, so the list must stay as long as the column
// count set in View().
QStringList Names() { return {"dxManagerNum", "dxManagerShifr", "dxManagerName", "dxManagerSummaAll",
                              "dxManagerSummaDC", "dxManagerComment", "dxManagerDate"}; }

std::unique_ptr<QTableView> View(QStandardItemModel &model)
{
    // The columns must exist before their captions are set, as the model refuses header data for a
    // section it does not have.
    model.setColumnCount(7);
    for (int i = 0; i < 7; ++i)
        model.setHeaderData(i, Qt::Horizontal, QStringLiteral("Столбец\n%1").arg(i));
    auto view = std::make_unique<QTableView>();
    view->setObjectName("dxManager");
    view->setModel(&model);
    view->setSortingEnabled(true);
    view->resize(800, 300);
    view->show();
    ProcessEvents();
    return view;
}

TEST(GridSetusView, GetSetRoundTripOnAFreshGrid)
{
    QStandardItemModel model1, model2;
    auto first = View(model1);
    first->setColumnHidden(1, true);
    first->setColumnHidden(5, true);
    first->setColumnWidth(2, 333);
    first->sortByColumn(2, Qt::AscendingOrder);
    const QString text = GetGridSetus(*first, Names(), true);
    // One separator follows the grid's name and one follows each of the seven columns.
    EXPECT_EQ(text.count(u';'), 8);
    EXPECT_TRUE(text.contains("dxManagerName=1*2@333;")) << text.toStdString();
    EXPECT_TRUE(text.contains("dxManagerShifr=0*0@")) << text.toStdString();

    // A second view on its own model, so whatever it shows can only have come through the text.
    auto second = View(model2);
    SetGridSetus(*second, Names(), text);
    EXPECT_TRUE(second->isColumnHidden(1));
    EXPECT_TRUE(second->isColumnHidden(5));
    EXPECT_FALSE(second->isColumnHidden(2));
    EXPECT_EQ(second->columnWidth(2), 333);
    EXPECT_EQ(second->horizontalHeader()->sortIndicatorSection(), 2);
    EXPECT_EQ(second->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(GetGridSetus(*second, Names(), true), text);
}

TEST(GridSetusView, DialogTicksColumnsAtOnce)
{
    QStandardItemModel model;
    auto view = View(model);
    QString text;
    // CustomizeGrid returns its text only once the dialog closes, so the second function works the
    // open dialog and ends it with btnExit.
    WithModal([&] { text = CustomizeGrid(*view, Names(), true); },
              [](QWidget *dialog) {
                  auto *list = FindByName<QListWidget>(dialog, "RzCheckList1");
                  ASSERT_EQ(list->count(), 7);
                  // The line break in the header caption becomes "/" to fit the list's single
                  // line.
                  EXPECT_EQ(list->item(1)->text(), "Столбец/1");
                  list->item(1)->setCheckState(Qt::Unchecked);
                  FindByName<QPushButton>(dialog, "btnExit")->click();
              });
    EXPECT_TRUE(view->isColumnHidden(1));
    EXPECT_TRUE(text.contains("dxManagerShifr=0*")) << text.toStdString();
}

} // namespace

namespace {

TEST(GridSetusView, DialogSitsBelowTheHeaderClearOfTheScreenEdges)
{
    QStandardItemModel model;
    auto view = View(model);
    const QRect screen = view->screen()->geometry();
    TfmParametruGrid dialog(view.get());
    // Room enough: at the grid's left edge, 10 pixels below its header.
    view->move(screen.topLeft() + QPoint(20, 20));
    ProcessEvents();
    // Placement is worked out from where the grid stands at this call, so the move has to be
    // processed first.
    dialog.AssignGrid(*view, Names());
    const QPoint below = view->mapToGlobal(QPoint(0, view->horizontalHeader()->height() + 10));
    EXPECT_EQ(dialog.pos(), below);
    // Near the right and bottom edges: moved left and up to keep 80 and 40
    // pixels clear.
    view->move(screen.right() - 100, screen.bottom() - 60);
    ProcessEvents();
    dialog.AssignGrid(*view, Names());
    // On a screen 1920 pixels wide starting at 0, right() is 1919 and the dialog must end at 1839.
    // The grid's left edge is then at 1819, which leaves only 20 pixels before that limit.
    EXPECT_EQ(dialog.pos().x() + dialog.width(), screen.right() - 80);
    EXPECT_EQ(dialog.pos().y() + dialog.height(), screen.bottom() - 40);
}

} // namespace
