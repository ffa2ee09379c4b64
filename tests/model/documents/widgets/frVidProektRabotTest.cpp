// The frame of the kinds of design works in its twelve view modes, switching
// kinds, typed percentages and sums, and the pick list of the kinds.

#include "CellEditTestSupport.h"
#include "TestSupport.h"
#include "URatesContext.h"
#include "UfmVidPrRabotList.h"
#include "UfrVidProektRabot.h"
#include "Util.h"

#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>

namespace {

// Stands in for the window that is told about changed percentages. The event is consumed, and
// Count rises only when it is delivered, so a test has to run ProcessEvents before reading it.
class TEventCounter : public QObject {
public:
    bool event(QEvent *e) override
    {
        if (e->type() == static_cast<QEvent::Type>(WM_VIDRAB_CHANGE)) {
            ++Count;
            return true;
        }
        return QObject::event(e);
    }
    int Count = 0;
};

// The split holds kinds 1 and 2 switched on and kind 3 switched off. The first two add up to 100
// in every stage (30 + 70, 40 + 60, 50 + 50), so a total of 100 shows that the 5 of kind 3 was
// left out. Kind 4 has a name but is not in the split. The names live in the shared rates context,
// which is reset before and after each test.
class VidProektRabotTest : public ::testing::Test {
protected:
    VidProektRabotTest()
    {
        ResetRatesContext();
        AddName(1, QStringLiteral("Чертежи"), QStringLiteral("Креслення"));
        AddName(2, QStringLiteral("Сметная документация"), QStringLiteral("Кошторисна документація"));
        AddName(3, QStringLiteral("Пояснительная записка"), QStringLiteral("Пояснювальна записка"));
        // The two names of kind 4 differ in their first word, which lets PickList tell a search in
        // the Russian names from one in the Ukrainian names.
        AddName(4, QStringLiteral("Генплан"), QStringLiteral("Генеральний план"));
        AddKind(FSplit, 1, {30, 40, 50}, true);
        AddKind(FSplit, 2, {70, 60, 50}, true);
        AddKind(FSplit, 3, {5, 5, 5}, false);
    }
    ~VidProektRabotTest() override { ResetRatesContext(); }

    static void AddName(int id, const QString &ru, const QString &ua)
    {
        auto name = std::make_unique<TProcentName>();
        name->NameRU = ru;
        name->NameUa = ua;
        // The key is the id written as text, and the name object is handed over to the collection.
        RatesContext().VidRabName.Add(QString::number(id), std::move(name));
    }
    static TProcentRasc &AddKind(TCollProcentRasc &list, int id, std::array<double, 3> values, bool on)
    {
        auto kind = std::make_unique<TProcentRasc>();
        kind->ID = id;
        for (int s = 0; s < 3; ++s)
            kind->FValue[s] = values[size_t(s)];
        kind->FIsEnable = on;
        // The reference is taken before the move, because kind is empty afterwards. The object
        // itself stays in place, now owned by the list, so the caller may go on changing it while
        // the list keeps it.
        TProcentRasc &ref = *kind;
        list.Add(std::move(kind));
        return ref;
    }
    static QStringList VisibleColumns(TfrVidProektRabot &frame)
    {
        QStringList shown;
        // The position in this array is the column number of the frame. A column added before
        // colCount needs its name here too, because the loop runs over all of them.
        const char *names[] = {"check", "name", "st0", "st1", "st2", "koef", "result", "sum", "proc"};
        for (int c = 0; c < TfrVidProektRabot::colCount; ++c)
            if (!frame.Grid()->isColumnHidden(c))
                shown << QString::fromLatin1(names[c]);
        return shown;
    }
    // Finds a row by the id of its kind, whatever the sort order. The result is null when the kind
    // has no row, as after its deletion.
    static QTreeWidgetItem *Row(TfrVidProektRabot &frame, int id) { return frame.GetNodeById(id); }

    ScopedRegionalSettings FSettings{QChar(','), QChar(' ')};
    ScopedLanguage FLanguage{QStringLiteral("ru")};
    TCollProcentRasc FSplit;
};


// Every mode with the stage 1 passed: the columns shown, the rows listed
// (switched-off kinds only where they are shown) and the stage kept.
TEST_F(VidProektRabotTest, ViewModes)
{
    struct TCase {
        int mode;
        QStringList columns;
        int rows;
        int stage;
    };
    // With FSplit, 2 rows mean that the switched-off kind 3 is left out and 3 rows that it is
    // listed. A stage of -1 marks the modes that do not keep the stage passed to them.
    const TCase cases[] = {
        {vrmBase, {"name", "st0", "st1", "st2"}, 2, -1},
        {vrmRascView, {"name", "st1", "result", "sum"}, 2, 1},
        {vrmEditRasc, {"check", "name", "st1", "koef", "result"}, 3, 1},
        {vrmDocView, {"name", "sum", "proc"}, 2, 1},
        {vrmEditDoc, {"name", "st1", "koef", "result"}, 2, 1},
        {vrmViewDocSMR, {"name", "sum", "proc"}, 2, 1},
        {vrmViewRascL, {"name", "st1", "result", "sum"}, 2, 1},
        {vrmEditRascL, {"check", "name", "sum"}, 3, 1},
        {vrmBaseViewL, {"name", "sum"}, 2, -1},
        {vrmEditRazdel, {"name", "st1", "koef", "result"}, 3, 1},
        {vrmDEVELEDIT, {"name", "st0", "st1", "st2", "sum"}, 2, -1},
        {vrmRascViewEx, {"check", "name", "st1", "koef", "result", "sum"}, 3, 1},
    };
    for (const TCase &c : cases) {
        // A new frame for each mode, so columns hidden by one case cannot affect the next.
        TfrVidProektRabot frame;
        frame.SetProperty(c.mode, 1, 0);
        frame.SetProcRef(&FSplit);
        EXPECT_EQ(VisibleColumns(frame), c.columns) << c.mode;
        EXPECT_EQ(frame.Grid()->topLevelItemCount(), c.rows) << c.mode;
        EXPECT_EQ(frame.Stad(), c.stage) << c.mode;
    }

    // With one stage shown: its column alone.
    struct TStage {
        int stage;
        QStringList columns;
    };
    for (const TStage &s : {TStage{7, {"name", "st0", "result", "sum"}}, TStage{10, {"name", "st2", "result", "sum"}},
                            TStage{8, {"name", "result", "sum"}}, TStage{9, {"name", "result", "sum"}}}) {
        TfrVidProektRabot frame;
        // No split is given here, since the columns depend on SetProperty alone. Stages 7 and 10
        // show the column of the first and the third stage; 8 and 9 show no stage column.
        frame.SetProperty(vrmRascView, s.stage, 0);
        EXPECT_EQ(VisibleColumns(frame), s.columns) << s.stage;
    }

    // A mode above 11 changes only the language and the mode.
    TfrVidProektRabot frame;
    frame.SetProperty(vrmEditRasc, 1, 0);
    const QStringList before = VisibleColumns(frame);
    // Stage 2 is passed, but the frame stays on stage 1 with the columns of the editing mode.
    frame.SetProperty(12, 2, 5);
    EXPECT_EQ(frame.Mode(), 12);
    EXPECT_EQ(VisibleColumns(frame), before);
    EXPECT_EQ(frame.Stad(), 1);
}

TEST_F(VidProektRabotTest, EmptySplitAndTotals)
{
    TCollProcentRasc empty;
    TfrVidProektRabot frame;
    // isVisible is true only when the parents are shown as well, so the frame has to be on the
    // screen before the label and the grid are checked.
    frame.show();
    frame.SetProperty(vrmDocView, 0, 0);
    frame.SetProcRef(&empty);
    EXPECT_TRUE(FindByName<QLabel>(&frame, QStringLiteral("pnEmpty"))->isVisible());
    EXPECT_FALSE(frame.Grid()->isVisible());
    EXPECT_EQ(FindByName<QLabel>(&frame, QStringLiteral("pnEmpty"))->text(),
              QStringLiteral("Нет разбивки по видам проектных работ"));
    // The same empty split in an editing mode keeps the grid, although it has no rows, in place of
    // the notice shown when viewing.
    frame.SetProperty(vrmEditRasc, 0, 0);
    frame.SetProcRef(&empty);
    EXPECT_TRUE(frame.Grid()->isVisible());
    EXPECT_EQ(frame.Grid()->topLevelItemCount(), 0);

    frame.SetProperty(vrmBase, -1, 1);
    frame.SetProcRef(&FSplit);
    // Switched-on kinds only; rows by name.
    EXPECT_EQ(frame.FooterText(TfrVidProektRabot::colStad0), QStringLiteral("100"));
    // 40 + 60 gives 100; with the switched-off kind 3 it would be 105.
    EXPECT_EQ(frame.FooterText(TfrVidProektRabot::colStad1), QStringLiteral("100"));
    // The language 1 passed above selects the Ukrainian names, and the rows are sorted by them:
    // "Кошторисна" comes before "Креслення" although its kind is second in the split.
    EXPECT_EQ(frame.Grid()->topLevelItem(0)->text(TfrVidProektRabot::colName), QStringLiteral("Кошторисна документація"));
    // The heading stays Russian, because it follows the language of the interface and not the one
    // passed for the names.
    EXPECT_EQ(frame.Grid()->headerItem()->text(TfrVidProektRabot::colName), QStringLiteral("Виды проектных работ"));
}

TEST_F(VidProektRabotTest, SwitchingKinds)
{
    TfrVidProektRabot frame;
    frame.show();
    frame.SetProperty(vrmEditRasc, 0, 0);
    frame.SetProcRef(&FSplit);
    // Row looks up by id while GetItem counts positions from 0, so kind 3 is item 2.
    frame.ToggleKind(Row(frame, 3));
    EXPECT_TRUE(FSplit.GetItem(2)->FIsEnable);
    EXPECT_TRUE(frame.Modify());
    // Kind 3 now counts as well: 30 + 70 + 5 = 105.
    EXPECT_EQ(frame.FooterText(TfrVidProektRabot::colStad0), QStringLiteral("105"));

    // A sub-kind of a switched-off kind cannot be switched.
    TProcentRasc &parent = *FSplit.GetItem(0);
    parent.items = std::make_unique<TCollProcentRasc>();
    // The link to the parent has to be set before the sub-list is loaded. It leads to the
    // switched-off kind 1, which blocks the switch and gives its name to the column heading.
    parent.items->Parent = &parent;
    AddKind(*parent.items, 4, {10, 10, 10}, true);
    parent.FIsEnable = false;
    frame.LoadProcent(parent.items.get(), nullptr);
    frame.ToggleKind(Row(frame, 4));
    // The sub-kind was added switched on, so a switch that got through would show as false here.
    EXPECT_TRUE(parent.items->GetItem(0)->FIsEnable);
    EXPECT_TRUE(frame.Grid()->headerItem()->text(TfrVidProektRabot::colName).contains(QStringLiteral("Чертежи")));
    frame.FolderUp();
    // Kind 1 has a row only in the top list, so finding it proves that the frame has left the
    // sub-list.
    EXPECT_NE(Row(frame, 1), nullptr);

    // Without the switch of the mode nothing changes.
    frame.SetProperty(vrmRascView, 0, 0);
    frame.SetProcRef(&FSplit);
    // This mode has no check column, and the call made directly from code is ignored too.
    frame.ToggleKind(Row(frame, 2));
    EXPECT_TRUE(FSplit.GetItem(1)->FIsEnable);
}

TEST_F(VidProektRabotTest, TypedPercentage)
{
    TfrVidProektRabot frame;
    TEventCounter window;
    int recalculated = 0;
    frame.SetParentHandle(&window);
    // A change is reported in two ways, by this direct callback and by an event to the parent
    // window, and the test counts them separately.
    frame.RecalcSumRasc = [&] { ++recalculated; };
    frame.resize(900, 300);
    frame.show();
    frame.SetProperty(vrmEditRasc, 1, 0);
    frame.SetProcRef(&FSplit);
    QTreeWidget *grid = frame.Grid();
    grid->setFocus();
    // The column has to be set along with the row, because the key pressed next opens the editor
    // in the current cell.
    grid->setCurrentItem(Row(frame, 1), TfrVidProektRabot::colStad1);

    // A digit opens the editor with that digit; Enter stores it.
    QTest::keyClick(grid, Qt::Key_5);
    ASSERT_TRUE(frame.IsEditorOpen());
    // The digit replaces the old 40 and is not added to it.
    EXPECT_EQ(frame.Editor()->text(), QStringLiteral("5"));
    QTest::keyClick(frame.Editor(), Qt::Key_Return);
    ProcessEvents();
    EXPECT_FALSE(frame.IsEditorOpen());
    EXPECT_DOUBLE_EQ(FSplit.GetItem(0)->FValue[1], 5);
    // The typed text is kept beside the number, so an expression can be shown again as it was
    // entered.
    EXPECT_EQ(FSplit.GetItem(0)->Get_ValueSt(1), QStringLiteral("5"));
    EXPECT_EQ(recalculated, 1);
    EXPECT_EQ(window.Count, 1);
    // 5 of kind 1 and 60 of kind 2; the switched-off kind 3 is not added.
    EXPECT_EQ(frame.FooterText(TfrVidProektRabot::colResult), QStringLiteral("65"));

    // An expression that cannot be evaluated keeps the editor open and
    // stores nothing; Esc then leaves the old value.
    frame.OpenEditor(Row(frame, 2), TfrVidProektRabot::colStad1, QStringLiteral("2+*"), false);
    QString shown;
    // Enter brings up the message box before the key press returns, so the press has to run inside
    // WithModal.
    WithModal([&] { QTest::keyClick(frame.Editor(), Qt::Key_Return); },
              [&](QWidget *box) {
                  shown = BoxText(box);
                  Answer(box, IDOK);
              });
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(frame.IsEditorOpen());
    QTest::keyClick(frame.Editor(), Qt::Key_Escape);
    EXPECT_FALSE(frame.IsEditorOpen());
    EXPECT_DOUBLE_EQ(FSplit.GetItem(1)->FValue[1], 60);

    // An expression is stored with its text.
    frame.OpenEditor(Row(frame, 2), TfrVidProektRabot::colStad1, QStringLiteral("20*2"), false);
    QTest::keyClick(frame.Editor(), Qt::Key_Return);
    // The value is the evaluated result, 20 * 2 = 40, while the text keeps the expression.
    EXPECT_DOUBLE_EQ(FSplit.GetItem(1)->FValue[1], 40);
    EXPECT_EQ(FSplit.GetItem(1)->Get_ValueSt(1), QStringLiteral("20*2"));

    // Only the modes that edit percentages open the editor.
    frame.SetProperty(vrmRascView, 1, 0);
    EXPECT_FALSE(frame.OpenEditor(Row(frame, 1), TfrVidProektRabot::colStad1, QString(), true));
}

TEST_F(VidProektRabotTest, TypedSumAndOperations)
{
    TfrVidProektRabot frame;
    frame.resize(900, 300);
    frame.show();
    frame.SetProperty(vrmDEVELEDIT, -1, 0);
    frame.SetProcRef(&FSplit);
    // The editor in the sum column writes to FEnterSum and leaves the percentages alone.
    ASSERT_TRUE(frame.OpenEditor(Row(frame, 2), TfrVidProektRabot::colSumma, QStringLiteral("1200,5"), false));
    QTest::keyClick(frame.Editor(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(FSplit.GetItem(1)->FEnterSum, 1200.5);
    EXPECT_TRUE(frame.Modify());
    EXPECT_EQ(Row(frame, 2)->text(TfrVidProektRabot::colSumma), FormatFloat(QStringLiteral("#,##0.00#"), 1200.5));

    // The first of the three percentages is copied: kind 1 gets 30, not 40 or 50. This has to run
    // before ClearProcents, which sets the percentages to zero.
    frame.CopyProcentToSum();
    EXPECT_DOUBLE_EQ(FSplit.GetItem(0)->FEnterSum, 30);
    frame.ClearProcents();
    EXPECT_DOUBLE_EQ(FSplit.GetItem(0)->FValue[2], 0);

    // Moving swaps the kinds of the split.
    frame.Grid()->setCurrentItem(frame.Grid()->topLevelItem(1));
    // The kind is remembered by its ID, since the move changes its row number.
    const int moved = frame.CurProcItem()->ID;
    frame.MoveProcUp();
    EXPECT_EQ(frame.Grid()->topLevelItem(0), Row(frame, moved));
    frame.MoveProcUp(); // the first row stays
    EXPECT_EQ(frame.Grid()->topLevelItem(0), Row(frame, moved));

    // Deleting asks first.
    frame.Grid()->setCurrentItem(Row(frame, 1));
    // Starts as true, so the false expected after the answer No has to come from DeleteVid.
    bool deleted = true;
    WithModal([&] { deleted = frame.DeleteVid(); }, [](QWidget *box) { Answer(box, IDNO); });
    EXPECT_FALSE(deleted);
    WithModal([&] { deleted = frame.DeleteVid(); }, [](QWidget *box) { Answer(box, IDYES); });
    EXPECT_TRUE(deleted);
    // The kind is gone from the split itself and not only from the grid.
    EXPECT_EQ(FSplit.IndexOfID(1), -1);
    EXPECT_EQ(Row(frame, 1), nullptr);

    // Header sort by a stage column, descending on the second click.
    frame.CheckAll(true);
    frame.SetProperty(vrmEditRasc, -1, 0);
    frame.SetProcRef(&FSplit);
    // Kind 1 was deleted, so these are the two kinds left. Two different values make the order
    // certain: 1 is on top after the first click and 9 after the second.
    FSplit.GetItem(0)->FValue[0] = 9;
    FSplit.GetItem(1)->FValue[0] = 1;
    // Emits the signal of the header directly, which saves finding the place of the column for a
    // mouse click.
    frame.Grid()->header()->sectionClicked(TfrVidProektRabot::colStad0);
    EXPECT_EQ(frame.KindOf(frame.Grid()->topLevelItem(0))->FValue[0], 1);
    frame.Grid()->header()->sectionClicked(TfrVidProektRabot::colStad0);
    EXPECT_EQ(frame.KindOf(frame.Grid()->topLevelItem(0))->FValue[0], 9);

    frame.grab().save(QStringLiteral("/tmp/frVidProektRabot.png"));
}

TEST_F(VidProektRabotTest, PickList)
{
    TfmVidPrRabotList dialog(nullptr, RatesContext().VidRabName, 1, FSplit);
    dialog.show();
    QTreeWidget *grid = dialog.Grid();
    // The list offers every known name, so kind 4 has a row although the split does not contain
    // it; its box is unchecked.
    ASSERT_EQ(grid->topLevelItemCount(), 4);
    const auto rowOf = [grid](int id) {
        for (int i = 0; i < grid->topLevelItemCount(); ++i)
            if (TfmVidPrRabotList::IdOf(grid->topLevelItem(i)) == id)
                return grid->topLevelItem(i);
        // The cast gives this return the same pointer type as the one in the loop; a lambda
        // without a declared return type needs them to match.
        return static_cast<QTreeWidgetItem *>(nullptr);
    };
    EXPECT_EQ(rowOf(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(rowOf(4)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(rowOf(4)->text(TfmVidPrRabotList::colName), QStringLiteral("Генеральний план"));

    // The filter looks at the Russian names only, case ignored.
    auto *search = FindByName<QLineEdit>(&dialog, QStringLiteral("edSearch"));
    search->setText(QStringLiteral("генеральний"));
    // The word stands in the Ukrainian name that this row displays, yet the row is hidden, because
    // its Russian name is "Генплан".
    EXPECT_TRUE(rowOf(4)->isHidden());
    search->setText(QStringLiteral("СМЕТН"));
    // Capital letters find "Сметная документация".
    EXPECT_FALSE(rowOf(2)->isHidden());
    EXPECT_TRUE(rowOf(1)->isHidden());
    search->clear();

    // Unchecking and checking a kind gives a new one with zero values.
    dialog.ToggleRow(rowOf(1));
    // Unchecking removes the kind from the dialog's copy at once, while FSplit is not touched.
    EXPECT_EQ(dialog.Copy().IndexOfID(1), -1);
    dialog.ToggleRow(rowOf(1));
    const TProcentRasc *fresh = dialog.Copy().GetItem(dialog.Copy().IndexOfID(1));
    // The former 30 is not brought back: checking the kind again creates a new entry.
    EXPECT_DOUBLE_EQ(fresh->FValue[0], 0);
    EXPECT_TRUE(fresh->FIsNew);
    dialog.ToggleRow(rowOf(4));
    FindByName<QCheckBox>(&dialog, QStringLiteral("cbOnlySelected"))->setChecked(true);
    dialog.ToggleRow(rowOf(3)); // the switched-off kind 3 goes
    // With only the selected kinds shown, a row disappears as soon as it is unchecked. Kind 4 was
    // checked just before and stays.
    EXPECT_TRUE(rowOf(3)->isHidden());
    EXPECT_FALSE(rowOf(4)->isHidden());
    // Without the right to edit the normative base the names stay.
    EXPECT_FALSE(FindByName<QPushButton>(&dialog, QStringLiteral("btAddName"))->isEnabled());

    // "Выход" leaves the split, "Применить" takes the copy.
    bool applied = true;
    // applied starts as true, so the false expected after btExit has to come from SelectVidRab.
    WithModal([&] { applied = SelectVidRab(nullptr, RatesContext().VidRabName, 0, FSplit); },
              [](QWidget *d) { FindByName<QPushButton>(d, QStringLiteral("btExit"))->click(); });
    EXPECT_FALSE(applied);
    EXPECT_EQ(FSplit.Count(), 3);
    WithModal([&] { applied = SelectVidRab(nullptr, RatesContext().VidRabName, 0, FSplit); },
              [](QWidget *d) {
                  auto *list = static_cast<TfmVidPrRabotList *>(d);
                  // Kind 4 is the only one outside the split. A count that rises from 3 to 4
                  // therefore means that this row is kind 4; toggling another row would have
                  // removed a kind.
                  list->ToggleRow(list->Grid()->topLevelItem(3));
                  FindByName<QPushButton>(d, QStringLiteral("btApply"))->click();
              });
    EXPECT_TRUE(applied);
    EXPECT_EQ(FSplit.Count(), 4);
}

TEST_F(VidProektRabotTest, SearchToTheEnd)
{
    TfmVidPrRabotList dialog(nullptr, RatesContext().VidRabName, 0, FSplit);
    dialog.show();
    FindByName<QLineEdit>(&dialog, QStringLiteral("edSearch"))->setText(QStringLiteral("а"));
    // Filtered to the rows with the letter; each search goes one further.
    dialog.FindNext();
    // The first match is kept, to recognise it when the search comes round again.
    QTreeWidgetItem *first = dialog.Grid()->currentItem();
    ASSERT_NE(first, nullptr);
    // Three names hold the letter.
    dialog.FindNext();
    dialog.FindNext();
    // Three searches have used up the three matches; "Чертежи" does not contain the letter. The
    // next call finds no further row and shows the message in place of moving on.
    EXPECT_NE(dialog.Grid()->currentItem(), first);
    QString shown;
    WithModal([&] { dialog.FindNext(); }, [&](QWidget *box) {
        shown = BoxText(box);
        Answer(box, IDOK);
    });
    EXPECT_EQ(shown, QStringLiteral("Поиск завершен. Искомая строка не найдена"));
    // The search starts from the top again.
    dialog.FindNext();
    // The message ends one round of the search, so the call after it is back on the first match.
    EXPECT_EQ(dialog.Grid()->currentItem(), first);
}

} // namespace
