// The formula editor over a variable list: rewriting, forming and
// calculating, the grid, cancel and live editing, and the inserted costs and
// indices.

#include "ClassCalculatorU.h"
#include "NormbaseTestSupport.h"
#include "UfmFormulaAdd.h"
#include "Util.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QToolButton>

namespace {

// A list with the result variable "Res" and the inputs a = 2 ("длина") and
// b = 3.
struct TestList {
    // The order of the AddVar calls fixes the list order a, b, Res that Names() returns and the
    // tests compare. Res starts at 6, which agrees with its script a*b = 2*3, so a changed value
    // or script can be told from the starting state.
    TestList()
    {
        a = AddVar(QStringLiteral("a"), 2, QStringLiteral("длина"));
        b = AddVar(QStringLiteral("b"), 3, QString());
        res = AddVar(QStringLiteral("Res"), 6, QString());
        res->SetScript(QStringLiteral("Res = a*b"));
    }
    TVarItem *AddVar(const QString &name, double value, const QString &ru)
    {
        // The list takes ownership through the move, which leaves v empty, so the raw pointer has
        // to be taken before Add. It serves only to reach the item later and must never be deleted
        // here.
        auto v = std::make_unique<TVarItem>(&List);
        v->SetVarName(name);
        v->SetValue(value);
        v->SetDiscript(0, ru);
        TVarItem *p = v.get();
        List.Add(std::move(v));
        return p;
    }
    QStringList Names()
    {
        QStringList names;
        for (int i = 0; i < List.GetCount(); ++i)
            names << List.GetItemVar(i)->GetVarName();
        return names;
    }

    // Member initialisers run before the constructor body, so the list already exists, with "Res"
    // as its result variable, when AddVar fills it.
    TCollCalculator List{QStringLiteral("Res")};
    TVarItem *a, *b, *res;
};

QLineEdit *FormulaEdit(QWidget *editor) { return FindByName<QLineEdit>(editor, QStringLiteral("edFormula")); }
QTreeWidget *Grid(QWidget *editor) { return FindByName<QTreeWidget>(editor, QStringLiteral("tvVars")); }
QString ValueShown(QWidget *editor) { return FindByName<QLabel>(editor, QStringLiteral("lblValue"))->text(); }
// Finds a row by the text in column 0, among top-level rows only. Callers look the row up again
// for each step instead of keeping the pointer, so a grid that is refilled between steps does no
// harm. A missing name is recorded as a test failure and gives nullptr.
QTreeWidgetItem *GridRow(QWidget *editor, const QString &name)
{
    QTreeWidget *grid = Grid(editor);
    for (int i = 0; i < grid->topLevelItemCount(); ++i)
        if (grid->topLevelItem(i)->text(0) == name)
            return grid->topLevelItem(i);
    ADD_FAILURE() << "no variable " << name.toStdString();
    return nullptr;
}

class FormulaAddTest : public ::testing::Test {
protected:
    // The expected texts rest on these two members: the decimal comma gives "1,24", and the "ru"
    // language gives the Russian title and box texts. As fixture members they are set up before
    // each test body and undone after it.
    ScopedRegionalSettings FSettings{QChar(','), QChar(' ')};
    ScopedLanguage FLanguage{QStringLiteral("ru")};
};


TEST_F(FormulaAddTest, OldRoundingIsRewrittenAndValuesCalculate)
{
    TestList t;
    QString formula = QStringLiteral("Res = a^2");
    // Starts at -1, a result none of the formulas here gives, so a value the editor never wrote
    // back would show.
    double value = -1;
    bool applied = false;
    QString shownFormula;
    QStringList values;
    // The first lambda blocks inside the modal editor while the second drives it. Results are
    // therefore collected in locals captured by reference and compared after the window has
    // closed.
    WithModal([&] { applied = ShowCalculator(nullptr, &t.List, formula, value, 0, true); },
              [&](QWidget *editor) {
                  EXPECT_EQ(editor->windowTitle(), QStringLiteral("Редактирование формулы"));
                  EXPECT_FALSE(FindByName<QToolButton>(editor, QStringLiteral("btnCost"))->isVisible());
                  shownFormula = FormulaEdit(editor)->text();
                  // b is not used any more; a keeps its value and its note.
                  EXPECT_EQ(Grid(editor)->topLevelItemCount(), 1);
                  EXPECT_EQ(GridRow(editor, "a")->text(1), QStringLiteral("длина"));
                  values << ValueShown(editor);
                  // "," and "." read the same.
                  TypeIntoCell(Grid(editor), GridRow(editor, "a"), 2, QStringLiteral("1,236"));
                  // 1.236 rounded to two places is 1.24, while a real square would be about 1.53.
                  // This value, not the earlier 2, proves that ^2 was read as rounding.
                  values << ValueShown(editor);
                  TypeIntoCell(Grid(editor), GridRow(editor, "a"), 2, QStringLiteral("1.236"));
                  values << ValueShown(editor);
                  // Not a number: ignored.
                  TypeIntoCell(Grid(editor), GridRow(editor, "a"), 2, QStringLiteral("x"));
                  // The cell still shows the last accepted number, 1.236, written with the decimal
                  // comma although it was typed with a point.
                  values << GridRow(editor, "a")->text(2);
                  // F2 calculates, applies and closes the editor, which lets the blocked
                  // ShowCalculator call return true.
                  QTest::keyClick(editor, Qt::Key_F2);
              });
    // Blanks are stripped before the comparison, so the spacing the rewriting puts around the
    // arguments doesn't matter.
    EXPECT_TRUE(shownFormula.simplified().remove(QChar(' ')).contains(QStringLiteral("ОКРУГЛ(a,2)")))
        << shownFormula.toStdString();
    EXPECT_FALSE(shownFormula.contains(QChar('^')));
    EXPECT_EQ(values, QStringList({"2", "1,24", "1,24", "1,236"}));
    EXPECT_TRUE(applied);
    EXPECT_DOUBLE_EQ(value, 1.24);
    // The caller's formula receives the rewritten text, not the "a^2" it passed in.
    EXPECT_EQ(formula, shownFormula);
    // Applying drops the unused b from the caller's list too, not just from the grid; the result
    // variable stays although it has no row.
    EXPECT_EQ(t.Names(), QStringList({"a", "Res"}));
}

TEST_F(FormulaAddTest, EmptyFormulaAppliesWithoutCalculating)
{
    TestList t;
    TBoxWatcher boxes;
    QString formula;
    double value = -1;
    bool applied = false;
    WithModal([&] { applied = ShowCalculator(nullptr, &t.List, formula, value, 0, true); },
              [&](QWidget *editor) {
                  // Blanks alone count as an empty formula: it is applied as an empty string with
                  // the value 0, and no message box appears.
                  FormulaEdit(editor)->setText(QStringLiteral("   "));
                  FindByName<QPushButton>(editor, QStringLiteral("btnApply"))->click();
              });
    EXPECT_TRUE(applied);
    EXPECT_EQ(formula, QString());
    EXPECT_DOUBLE_EQ(value, 0);
    EXPECT_TRUE(boxes.Texts.isEmpty());
}

TEST_F(FormulaAddTest, ErrorIsShownWithTheCaretAtItsColumn)
{
    TestList t;
    const QString bad = QStringLiteral("Res = a +* b");
    TBoxWatcher boxes;
    QString formula = QStringLiteral("Res = a*b");
    double value = -1;
    // Starts as true so that the false expected at the end must come from the cancelled editor.
    bool applied = true;
    int selectionStart = -1;
    QString selected, shown;
    bool stillOpen = false;
    WithModal([&] { applied = ShowCalculator(nullptr, &t.List, formula, value, 0, true); },
              [&](QWidget *editor) {
                  // The editor calculates on opening, so 2*3 = 6 is shown before anything is
                  // typed.
                  shown = ValueShown(editor);
                  FormulaEdit(editor)->setText(bad);
                  QTest::keyClick(editor, Qt::Key_F2);
                  // These are read before Escape, while the editor is still there. A failed
                  // calculation must keep it open so that the formula can be corrected.
                  stillOpen = editor->isVisible();
                  selectionStart = FormulaEdit(editor)->selectionStart();
                  selected = FormulaEdit(editor)->selectedText();
                  // A failed run clears the shown value, so the earlier 6 can't be taken for the
                  // result of the bad formula.
                  EXPECT_EQ(ValueShown(editor), QString());
                  QTest::keyClick(editor, Qt::Key_Escape);
              });
    EXPECT_EQ(shown, QStringLiteral("6"));
    EXPECT_TRUE(stillOpen);
    // A fatal check, because the lines below index the first text.
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].startsWith(QStringLiteral("Ошибка при вычислении формулы Res = a +* b :")))
        << boxes.Texts[0].toStdString();
    // The box shows HTML, so its two blanks read as one.
    EXPECT_TRUE(boxes.Texts[0].contains(QStringLiteral("\".\" и \",\" - разделитель целой и дробной части числа")));
    EXPECT_TRUE(boxes.Texts[0].contains(QStringLiteral("\", \"(запятая с пробелом) - разделитель параметров функции")));
    // The run counts its column in the whole program; the caret is on the
    // "*" of the formula itself.
    EXPECT_EQ(selectionStart, 9);
    EXPECT_EQ(selected, QStringLiteral("*"));
    EXPECT_FALSE(applied);
    EXPECT_EQ(formula, QStringLiteral("Res = a*b"));
}

TEST_F(FormulaAddTest, CancelGivesTheListBackTheLiveEditorEditsIt)
{
    TestList t;
    // These copies are compared with the list's items after the cancel, to show that the very same
    // objects are back and not equal replacements.
    TVarItem *a = t.a, *b = t.b, *res = t.res;
    QString formula = QStringLiteral("Res = a*c");
    double value = -1;
    bool applied = true;
    WithModal([&] { applied = ShowCalculator(nullptr, &t.List, formula, value, 1, true); },
              [&](QWidget *editor) {
                  // Opening the editor already forms the list for the formula: b goes, c is added,
                  // and Res stays last. The modal editor thus works on the caller's list itself,
                  // which is why a cancel has something to undo.
                  EXPECT_EQ(t.Names(), QStringList({"a", "c", "Res"}));
                  TypeIntoCell(Grid(editor), GridRow(editor, "a"), 2, QStringLiteral("5"));
                  TypeIntoCell(Grid(editor), GridRow(editor, "c"), 0, QStringLiteral("d"));
                  // The editor was opened with language 1, so this note goes to description 1 of
                  // a, which was empty before and must be empty again after the cancel.
                  TypeIntoCell(Grid(editor), GridRow(editor, "a"), 1, QStringLiteral("довжина"));
                  EXPECT_DOUBLE_EQ(a->GetValue(), 5);
                  FindByName<QPushButton>(editor, QStringLiteral("btnCancel"))->click();
              });
    EXPECT_FALSE(applied);
    EXPECT_DOUBLE_EQ(value, -1);
    EXPECT_EQ(formula, QStringLiteral("Res = a*c"));
    ASSERT_EQ(t.List.GetCount(), 3);
    // Cancel restores the order, the identity of the items including the removed b, and their
    // values, notes and script.
    EXPECT_EQ(t.List.GetItemVar(0), a);
    EXPECT_EQ(t.List.GetItemVar(1), b);
    EXPECT_EQ(t.List.GetItemVar(2), res);
    EXPECT_DOUBLE_EQ(a->GetValue(), 2);
    EXPECT_EQ(a->GetDiscript(1), QString());
    EXPECT_DOUBLE_EQ(res->GetValue(), 6);
    EXPECT_EQ(res->GetScript(), QStringLiteral("Res = a*b"));
    EXPECT_EQ(t.List.ResultVar, QStringLiteral("Res"));

    // Not modal: returns at once, and the list follows the edits.
    formula = QStringLiteral("Res = a*b");
    // The false here only means that nothing was applied at the time of return; the editor is
    // still open and keeps using the list, which must outlive it.
    EXPECT_FALSE(ShowCalculator(nullptr, &t.List, formula, value, 0, false));
    // A QPointer becomes null when its widget is destroyed, which is how the deletion after
    // close() is checked below.
    QPointer<QWidget> editor;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("fmFormulaAdd") && w->isVisible())
            editor = w;
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->windowFlags() & Qt::WindowStaysOnTopHint);
    TypeIntoCell(Grid(editor), GridRow(editor, "b"), 2, QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(b->GetValue(), 10);
    // The result is recalculated on each edit without an apply: 2*10 = 20.
    EXPECT_DOUBLE_EQ(res->GetValue(), 20);
    editor->close();
    ProcessEvents();
    // Closing only schedules the deletion. Pending DeferredDelete events are dispatched
    // explicitly, since the test doesn't return to an event loop that would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
    // Closing the live editor keeps its edits, in contrast to the modal cancel above.
    EXPECT_DOUBLE_EQ(b->GetValue(), 10);
}

TEST_F(FormulaAddTest, FormulaKeysRestoreAndLanguage)
{
    TestList t;
    QString formula = QStringLiteral("Res = a*b");
    double value = -1;
    TBoxWatcher boxes(IDYES);
    QStringList typed;
    WithModal([&] { ShowCalculator(nullptr, &t.List, formula, value, 0, true); },
              [&](QWidget *editor) {
                  QLineEdit *edit = FormulaEdit(editor);
                  auto *restore = FindByName<QPushButton>(editor, QStringLiteral("btnRestore"));
                  EXPECT_FALSE(restore->isEnabled());
                  edit->setFocus();
                  // Puts the caret at the end without a selection, so the typed keys are appended
                  // and don't replace text.
                  edit->end(false);
                  QTest::keyClicks(edit, QStringLiteral("*1"));
                  EXPECT_TRUE(restore->isEnabled());
                  // The keys of "." and "," on any layout, and the keypad's
                  // decimal key.
                  QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(0x042E), QStringLiteral("ю"), Qt::ControlModifier);
                  QTest::keyClick(edit, Qt::Key_Period, Qt::ControlModifier);
                  // With Ctrl, the Cyrillic letter on the comma key has to give ",", just as the
                  // letter on the period key gives ".".
                  QTest::sendKeyEvent(QTest::Click, edit, Qt::Key(0x0411), QStringLiteral("б"), Qt::ControlModifier);
                  // The keypad's decimal key gives "." even when the layout reports it as a comma,
                  // so the four keys add "..,." after "*1".
                  QTest::keyClick(edit, Qt::Key_Comma, Qt::KeypadModifier);
                  typed << edit->text();
                  // Restore brings back the text the editor was opened with and disables itself,
                  // as there is nothing left to restore.
                  restore->click();
                  typed << edit->text();
                  EXPECT_FALSE(restore->isEnabled());
                  // The descriptions follow the language button.
                  auto *lang = FindByName<QToolButton>(editor, QStringLiteral("btnLang"));
                  typed << lang->text() + QChar(' ') + GridRow(editor, "a")->text(1);
                  lang->click();
                  // Variable a has no second description yet, so only the label and the joining
                  // blank, "UA ", are expected.
                  typed << lang->text() + QChar(' ') + GridRow(editor, "a")->text(1);
                  TypeIntoCell(Grid(editor), GridRow(editor, "a"), 1, QStringLiteral("довжина"));
                  // Enter in the formula forms the variables.
                  edit->setText(QStringLiteral("Res = a*b + e"));
                  edit->setFocus();
                  QTest::keyClick(edit, Qt::Key_Return);
                  // Rows a, b and the newly formed e. Enter leaves the editor open; only the F2
                  // below applies.
                  typed << QString::number(Grid(editor)->topLevelItemCount());
                  QTest::keyClick(editor, Qt::Key_F2);
              });
    EXPECT_EQ(typed, QStringList({"Res = a*b*1..,.", "Res = a*b", "RU длина", "UA ", "3"}));
    EXPECT_EQ(boxes.Texts.size(), 1);
    // The note typed after the switch goes to description 1 and leaves description 0 untouched.
    EXPECT_EQ(t.a->GetDiscript(1), QStringLiteral("довжина"));
    EXPECT_EQ(t.a->GetDiscript(0), QStringLiteral("длина"));
    EXPECT_EQ(formula, QStringLiteral("Res = a*b + e"));
    // A newly formed variable counts as 0, so 2*3 + e is 6.
    EXPECT_DOUBLE_EQ(value, 6);
}

namespace {

class FormulaAddDbTest : public NormbaseDbTest {
protected:
    // Runs the construction-cost editor; `interact` gets the editor.
    void Run(const std::function<void(QWidget *)> &interact, int lang = 0)
    {
        WithModal(
            [&] {
                Applied = ShowCalculatorSMR(nullptr, &t.List, lang, QString(), QString(), -1, -1, Formula, Value);
            },
            interact);
    }
    // Triggers the editor's command and works in the pick it opens.
    static void Command(QWidget *editor, const char *action, const std::function<void(QWidget *)> &inPick)
    {
        // Picks open from within the already modal editor, so two modal windows are nested; the
        // call returns once inPick has closed the inner one.
        auto *act = FindByName<QAction>(editor, QString::fromUtf8(action));
        WithModalOver(editor, [&] { act->trigger(); }, inPick);
    }

    // GoogleTest builds a new fixture object for each test, so the list, the formula and the
    // results start afresh every time.
    TestList t;
    QString Formula = QStringLiteral("Res = a*b");
    double Value = -1;
    bool Applied = false;
};


TEST_F(FormulaAddDbTest, InsertedCostsAreNumberedAndInThousands)
{
    // The second argument of AddCost refers to the first of AddDate: costs 1 and 2 belong to the
    // first letter, cost 3 to the second. The notes expected below take their date and letter from
    // there.
    AddDate(1, 0, QDate(2024, 3, 1), QStringLiteral("письмо 1"), QStringLiteral("лист 1"));
    AddCost(1, 1, 0, 1, QStringLiteral("Киевская"), QStringLiteral("Київська"), 12500);
    AddCost(2, 1, 0, 2, QStringLiteral("Львовская"), QStringLiteral("Львівська"), 9800.4);
    AddDate(2, 1, QDate(2025, 1, 1), QStringLiteral("письмо 2"), QStringLiteral("лист 2"));
    AddCost(3, 2, 1, 1, QStringLiteral("Школа"), QStringLiteral("Школа"), 20000);
    QStringList rows;
    Run([&](QWidget *editor) {
        EXPECT_TRUE(FindByName<QToolButton>(editor, QStringLiteral("btnCost"))->isVisible());
        // Applying at once takes the row preselected in the pick, the cost of 12500, which is
        // inserted as 12,5 thousand.
        Command(editor, "actCost", [](QWidget *pick) { FindByName<QPushButton>(pick, QStringLiteral("btnApply"))->click(); });
        Command(editor, "actCost", [](QWidget *pick) {
            auto *grid = FindByName<QTreeWidget>(pick, QStringLiteral("dxSmrCost"));
            grid->setCurrentItem(grid->topLevelItem(1));
            FindByName<QPushButton>(pick, QStringLiteral("btnApply"))->click();
        });
        // A cancelled pick adds nothing.
        Command(editor, "actCost", [](QWidget *pick) { FindByName<QPushButton>(pick, QStringLiteral("btnCancel"))->click(); });
        // A social object names its unit.
        Command(editor, "actCost", [](QWidget *pick) {
            FindByName<QRadioButton>(pick, QStringLiteral("rgSphereItem1"))->click();
            FindByName<QPushButton>(pick, QStringLiteral("btnApply"))->click();
        });
        // The rows are read before the formula is replaced, while it is still a*b: inserted
        // variables stay in the grid though the formula doesn't use them yet.
        for (int i = 0; i < Grid(editor)->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = Grid(editor)->topLevelItem(i);
            rows << row->text(0) + QChar('|') + row->text(1) + QChar('|') + row->text(2);
        }
        FormulaEdit(editor)->setText(QStringLiteral("Res = С1 + С2 + С3"));
        QTest::keyClick(editor, Qt::Key_F2);
    });
    // The cancelled pick uses up no number, so the social cost that follows it is the third.
    EXPECT_EQ(rows, QStringList({"a|длина|2", "b||3",
                                 "С1|Стоимость одного м2 по состоянию на 01.03.2024, письмо 1, тыс. грн.|12,5",
                                 "С2|Стоимость одного м2 по состоянию на 01.03.2024, письмо 1, тыс. грн.|9,8004",
                                 "С3|Стоимость одного ученического места по состоянию на 01.01.2025, письмо 2, тыс. грн.|20"}));
    EXPECT_TRUE(Applied);
    // 12.5 + 9.8004 + 20 = 42.3004, the sum of the values in thousands.
    EXPECT_DOUBLE_EQ(Value, 42.3004);
    auto *c1 = dynamic_cast<TVarItem *>(t.List.GetVarByName(QStringLiteral("С1")));
    ASSERT_NE(c1, nullptr);
    // Both descriptions are filled on insertion, whatever language the editor runs in; here it ran
    // with language 0.
    EXPECT_EQ(c1->GetDiscript(1), QStringLiteral("Вартість одного м2 станом на 01.03.2024, лист 1, тис. грн."));
    auto *c3 = dynamic_cast<TVarItem *>(t.List.GetVarByName(QStringLiteral("С3")));
    ASSERT_NE(c3, nullptr);
    EXPECT_EQ(c3->GetDiscript(1), QStringLiteral("Вартість одного учнівського місця станом на 01.01.2025, лист 2, тис. грн."));
}

TEST_F(FormulaAddDbTest, InsertedIndexTakesTheNoteInTheEditorsLanguage)
{
    AddIndex(3, QStringLiteral("2024"), 1, 1.012);
    AddIndex(3, QStringLiteral("2024"), 2, 1.005);
    AddIndex(5, QStringLiteral("2024"), 1, 1.2);
    QString defaultNote;
    Run(
        [&](QWidget *editor) {
            Command(editor, "actIndexSMR", [&](QWidget *pick) {
                auto *tree = FindByName<QTreeWidget>(pick, QStringLiteral("vtKoef"));
                auto *note = FindByName<QPlainTextEdit>(pick, QStringLiteral("memPrim"));
                // Read before the note is overwritten, to check the default text the pick offers.
                defaultNote = note->toPlainText();
                tree->topLevelItem(0)->setExpanded(true);
                // This is the only tick the test makes, yet the value expected below is the
                // product of both rows stored for this index.
                tree->topLevelItem(0)->child(0)->setCheckState(1, Qt::Checked);
                note->setPlainText(QStringLiteral("Індекс за січень-лютий"));
                FindByName<QPushButton>(pick, QStringLiteral("btnOK"))->click();
            });
            // The period goes on to the next pick.
            Command(editor, "actIndexCons", [&](QWidget *pick) {
                auto *tree = FindByName<QTreeWidget>(pick, QStringLiteral("vtKoef"));
                EXPECT_EQ(tree->topLevelItem(0)->child(0)->checkState(1), Qt::Checked);
                FindByName<QPushButton>(pick, QStringLiteral("btnOK"))->click();
            });
            FormulaEdit(editor)->setText(QStringLiteral("Res = К1 * К2"));
            QTest::keyClick(editor, Qt::Key_F2);
        },
        1);
    // The editor runs with language 1, so the pick offers its default note in Ukrainian.
    EXPECT_EQ(defaultNote, QStringLiteral("Індекс БМР"));
    auto *k1 = dynamic_cast<TVarItem *>(t.List.GetVarByName(QStringLiteral("К1")));
    auto *k2 = dynamic_cast<TVarItem *>(t.List.GetVarByName(QStringLiteral("К2")));
    ASSERT_NE(k1, nullptr);
    ASSERT_NE(k2, nullptr);
    // 1.012 x 1.005 = 1.01706
    EXPECT_DOUBLE_EQ(k1->GetValue(), 1.017);
    // The edited note replaces only the description in the editor's language; the other keeps its
    // default.
    EXPECT_EQ(k1->GetDiscript(1), QStringLiteral("Індекс за січень-лютий"));
    EXPECT_EQ(k1->GetDiscript(0), QStringLiteral("Индекс СМР"));
    EXPECT_DOUBLE_EQ(k2->GetValue(), 1.2);
    EXPECT_EQ(k2->GetDiscript(1), QStringLiteral("Iндекс споживчих цін"));
    EXPECT_EQ(k2->GetDiscript(0), QStringLiteral("Индекс потребительских цен"));
    EXPECT_TRUE(Applied);
    // The formula works with the rounded 1.017, giving 1.2204, and not with the full product
    // 1.01706, which would give 1.220472.
    EXPECT_DOUBLE_EQ(Value, RoundF(10, 1.017 * 1.2));
}

} // namespace
} // namespace
