// The rate editor: the rules by which typed values reach the record, the
// grid's save with its errors, the visible-parameter file, the result.

#include "FullDisk.h"
#include "GuiTestSupport.h"
#include "NormbaseTestSupport.h"
#include "UClassIBRascenkaParent.h"
#include "TestSupport.h"
#include "Translation.h"
#include "UClassObosnovVEZ.h"
#include "UfmEditRasc.h"
#include "UfmEditRascN2.h"
#include "UfmEditRascObserve.h"
#include "UClassIBRascenkaObserve.h"
#include "UClassResObserve.h"
#include "UClassProcent.h"
#include "UClassVidZatrat.h"
#include "UQVClipboard.h"
#include "URatesContext.h"
#include "UfrVidProektRabot.h"
#include "Win1251.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Shared setup for the ordinary rate editor's tests. GoogleTest builds a new fixture object for
// each test, so changes to `rasc` and to the parameter file do not carry over from one test to the
// next.
class EditRascTest : public ::testing::Test {
protected:
    // The numbers set here are the ones the tests expect to find again after refused input: MinO
    // 1, MaxO 5, A 10, B 20.
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        // The tests write, delete and replace this file, so the run stops here unless the path
        // lies inside the temporary folder. A fatal failure in SetUp keeps the test body from
        // running.
        ASSERT_TRUE(EditorParamsFileName().startsWith(Home.path()));
        rasc.setObosnov(QStringLiteral("1-2-3"));
        rasc.SetName(0, QStringLiteral("Работа"));
        rasc.A = 10;
        rasc.B = 20;
        rasc.MinO = 1;
        rasc.MaxO = 5;
    }
    // The parameter file lives in the user's configuration folder: each test
    // gets a folder of its own, since tests run side by side.
    QTemporaryDir Home;
    // Must stay declared after Home: members are initialised in declaration order, and this
    // initialiser already asks Home for a path.
    ScopedEnv Config{"XDG_CONFIG_HOME", Home.filePath(QStringLiteral("config"))};

    // A form showing `params`, ticked in its picker and filtered.
    std::unique_ptr<TfmEditRasc> Form(const QList<int> &params)
    {
        auto form = std::make_unique<TfmEditRasc>(nullptr);
        // Hands over the record before filtering, so the rows are filled from the values that
        // SetUp put into `rasc`.
        form->SetRascIn(rasc);
        auto *list = FindByName<QListWidget>(form.get(), QStringLiteral("rgParamList"));
        // The parameter number serves directly as the row in the picker, so the picker has to list
        // the parameters in the order of their numbers.
        for (int no : params)
            list->item(no)->setCheckState(Qt::Checked);
        // Filtering also writes the parameter file. Any test that calls Form therefore leaves a
        // file behind, and a form built later in that test starts from it.
        form->Filter();
        return form;
    }
    // Finds a parameter by the number kept under Qt::UserRole in column 0. Rows depend on which
    // parameters are ticked, so tests look them up instead of fixing them. The result is -1 when
    // the parameter is not shown.
    static int RowOf(TfmEditRasc &form, int no)
    {
        auto *grid = FindByName<QTableWidget>(&form, QStringLiteral("dxRasc"));
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, 0)->data(Qt::UserRole).toInt() == no)
                return row;
        return -1;
    }
    // Puts text into column 2, the column for new values. The parameter must be among those given
    // to Form, because the row is used without a check. Setting the text raises the grid's change
    // signal, so the form reacts much as it does to a user's edit.
    static void Type(TfmEditRasc &form, int no, const QString &text)
    {
        auto *grid = FindByName<QTableWidget>(&form, QStringLiteral("dxRasc"));
        grid->item(RowOf(form, no), 2)->setText(text);
    }

    // The caller's record. The form works on a copy, and tests compare the two to show that edits
    // reach only the copy.
    TIBRascenkaUa rasc;
};

// Table-driven: each row gives a parameter number, a typed text, the expected error and a check on
// the record. Refused text must return its error and also leave the field at its earlier value.
TEST_F(EditRascTest, EachParameterRuleWritesItsFieldOrKeepsItWithItsError)
{
    struct Case {
        int no;
        QString text;
        QString error;
        // Looks at the record after the write, whether the text was accepted or refused; an empty
        // `error` means it was accepted.
        std::function<bool(const TIBRascenka &)> check;
    };
    // Read back through the getter, so the refused code is compared with the form in which the
    // record itself returns it. The first case captures this variable by reference.
    const QString shortCode = rasc.getObosnov();
    // Numbers accept a comma or a point and ignore a space between digits: "2,5" gives 2.5 and "1
    // 000.5" gives 1000.5. Parameter 21 drops the fraction, so "3.9" becomes 3. Names lose their
    // outer spaces, and a formula typed with Latin letters is stored with the Cyrillic letters
    // that look the same.
    const std::vector<Case> cases = {
        {0, QStringLiteral("--x"), QStringLiteral("Ошибка при вводе обоснования"),
         [&](const TIBRascenka &r) { return r.getObosnov() == shortCode; }},
        {0, QStringLiteral("7-8-9"), {}, [](const TIBRascenka &r) { return r.getObosnov() == QStringLiteral("7-8-9"); }},
        {1, QStringLiteral("  Имя  "), {}, [](const TIBRascenka &r) { return r.FName[0] == QStringLiteral("Имя"); }},
        {3, QStringLiteral("2,5"), {}, [](const TIBRascenka &r) { return r.MinO == 2.5; }},
        {3, QStringLiteral("abc"), QStringLiteral("Ошибка при вводе границы \"от\""),
         [](const TIBRascenka &r) { return r.MinO == 1; }},
        {4, QStringLiteral("x"), QStringLiteral("Ошибка при вводе границы \"до\""),
         [](const TIBRascenka &r) { return r.MaxO == 5; }},
        {5, QStringLiteral("1 000.5"), {}, [](const TIBRascenka &r) { return r.A == 1000.5; }},
        {6, QStringLiteral("?"), QStringLiteral("Ошибка при вводе параметра В"),
         [](const TIBRascenka &r) { return r.B == 20; }},
        {9, QStringLiteral("1.2"), {}, [](const TIBRascenka &r) { return r.k4 == 1.2; }},
        {20, QStringLiteral("z"), QStringLiteral("Ошибка при вводе параметра \"Трудозатраты\""),
         [](const TIBRascenka &r) { return r.Trud == 0; }},
        {21, QStringLiteral("3.9"), {}, [](const TIBRascenka &r) { return r.CT == 3; }},
        {21, QStringLiteral("три"), QStringLiteral("Ошибка при вводе параметра тип расценки "),
         [](const TIBRascenka &r) { return r.CT == ctRascStandard; }},
        {10, GetVidZatratName(vzProjPlan, 0), {}, [](const TIBRascenka &r) { return r.VidZatrat == vzProjPlan; }},
        {12, QStringLiteral("A*B"), {},
         [](const TIBRascenka &r) { return r.FormulaCalc == QStringLiteral("А*В"); }},
        {22, QStringLiteral("Прим"), {}, [](const TIBRascenka &r) { return r.GetObosnovPrint(0) == QStringLiteral("Прим"); }},
    };
    for (const Case &c : cases) {
        TIBRascenkaUa r;
        // Every case starts from a fresh copy; otherwise the code "7-8-9" or the bound 2.5
        // accepted by one case would become the old value of the next.
        r.AssignFrom(rasc);
        // WriteRascParam returns the untranslated Russian text, so no Tr is applied here; the
        // tests that read message boxes compare with the translated text.
        EXPECT_EQ(WriteRascParam(r, c.no, c.text), c.error) << c.no << " " << c.text.toStdString();
        EXPECT_TRUE(c.check(r)) << c.no << " " << c.text.toStdString();
    }
    // The opposite direction, from record to text: a bound of 1 is shown with two decimals as
    // "1.00".
    EXPECT_EQ(RascParamText(rasc, 3), QStringLiteral("1.00"));
    EXPECT_EQ(RascParamText(rasc, 0), shortCode);
}

// Saving goes through all the rows and keeps a single error. Parameters 3 and 20 both fail, the
// message of 20 replaces that of 3, and only one box appears.
TEST_F(EditRascTest, TwoBadNumbersKeepTheirFieldsShowOnlyTheLaterErrorAndTheFormStaysOpen)
{
    auto form = Form({0, 3, 5, 20, 21});
    Type(*form, 3, QStringLiteral("bad"));
    Type(*form, 5, QStringLiteral("7"));
    Type(*form, 20, QStringLiteral("worse"));
    Type(*form, 21, QStringLiteral("3.9"));
    form->show();
    // Must exist before the click: the box opens inside click(), which would otherwise wait for an
    // answer.
    TBoxWatcher boxes(IDOK);
    FindByName<QPushButton>(form.get(), QStringLiteral("btEdit"))->click();
    // Fatal on a mismatch, because the next line reads the first text.
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].contains(Tr(QStringLiteral("Ошибка при вводе параметра \"Трудозатраты\""))))
        << boxes.Texts[0].toStdString();
    // A failed save leaves the result at apNone, which tells the caller to take nothing, even
    // though RascOut already holds the rows that were accepted.
    EXPECT_EQ(form->Apply, TfmEditRasc::apNone);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->RascOut().MinO, 1);
    EXPECT_EQ(form->RascOut().A, 7); // the rows after a bad one are still written
    EXPECT_EQ(form->RascOut().CT, 3);

    // Correcting the two bad cells is enough. The 7 and the 3.9 typed earlier are still in the
    // grid and take part in the second attempt.
    Type(*form, 3, QStringLiteral("2"));
    Type(*form, 20, QStringLiteral("1,5"));
    FindByName<QPushButton>(form.get(), QStringLiteral("btAdd"))->click();
    // The watcher is still active, so an unchanged count of one proves that the second save raised
    // no box.
    EXPECT_EQ(boxes.Texts.size(), 1);
    EXPECT_EQ(form->Apply, TfmEditRasc::apAdd);
    EXPECT_EQ(form->RascOut().MinO, 2);
    EXPECT_EQ(form->RascOut().Trud, 1.5);
    EXPECT_EQ(rasc.A, 10) << "the caller's record is untouched";
}

// The parameters are ticked in the order 21, 20, 3, 0, yet the rows come out as 0, 3, 20, 21: row
// order follows the parameter numbers and not the order of ticking.
TEST_F(EditRascTest, TypedNumberIsShownInTheNumberFormatAndRowsFollowTheirOrder)
{
    auto form = Form({21, 20, 3, 0});
    auto *grid = FindByName<QTableWidget>(form.get(), QStringLiteral("dxRasc"));
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(RowOf(*form, 0), 0);
    EXPECT_EQ(RowOf(*form, 3), 1);
    EXPECT_EQ(RowOf(*form, 20), 2);
    EXPECT_EQ(RowOf(*form, 21), 3);
    Type(*form, 3, QStringLiteral("4,5"));
    // Column 2 reformats what was typed, "4,5" to "4.50", while column 1 goes on showing the
    // record's own value, so both can be compared during the edit.
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("4.50"));
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("1.00"));
}

// Follows one value and one choice of parameters through a second filtering: the typed value must
// survive the refilling of the rows, and the choice must reach the file and then a new form.
TEST_F(EditRascTest, FilterKeepsTypedValuesAndStoresTheParameterFileTheNextFormReads)
{
    auto form = Form({0, 5});
    Type(*form, 5, QStringLiteral("33"));
    auto *list = FindByName<QListWidget>(form.get(), QStringLiteral("rgParamList"));
    list->item(6)->setCheckState(Qt::Checked);
    // The 33 has not been saved to the record at this point. Refilling the rows from the record
    // alone would lose it and show 10.00 again.
    form->Filter();
    EXPECT_EQ(form->VisibleParams(), (QList<int>{0, 5, 6}));
    auto *grid = FindByName<QTableWidget>(form.get(), QStringLiteral("dxRasc"));
    EXPECT_EQ(grid->item(RowOf(*form, 5), 2)->text(), QStringLiteral("33.00"));

    QFile file(EditorParamsFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds one parameter number per line in ascending order, each line ended by a line
    // feed, the last one included.
    EXPECT_EQ(file.readAll(), QByteArray("0\n5\n6\n"));
    file.close();

    // Neither SetRascIn nor Filter is called on this form, so its choice and its ticks can only
    // come from the constructor reading the file.
    TfmEditRasc next(nullptr);
    EXPECT_EQ(next.VisibleParams(), (QList<int>{0, 5, 6}));
    EXPECT_EQ(FindByName<QListWidget>(&next, QStringLiteral("rgParamList"))->item(6)->checkState(), Qt::Checked);
}

// The parameter file on the full device: "Фильтровать" still shows the
// ticked parameters, and the box names the file and the system's reason.
TEST_F(EditRascTest, FilterOnAFullDiskTellsTheReason)
{
    auto form = Form({0});
    // Form has just filtered and so created an ordinary file; it has to go before the full device
    // can take its path.
    ASSERT_TRUE(QFile::remove(EditorParamsFileName()));
    ASSERT_TRUE(MakeFullDevice(EditorParamsFileName()));
    FindByName<QListWidget>(form.get(), QStringLiteral("rgParamList"))->item(5)->setCheckState(Qt::Checked);
    // Installed only now, since Filter is the call expected to fail and to open the box.
    TBoxWatcher boxes(IDOK);
    form->Filter();
    // The new choice takes effect although it could not be stored: a failed write costs the user
    // the memory of the choice, not the choice itself.
    EXPECT_EQ(form->VisibleParams(), (QList<int>{0, 5}));
    ASSERT_EQ(boxes.Texts.size(), 1);
    EXPECT_TRUE(boxes.Texts[0].contains(EditorParamsFileName())) << boxes.Texts[0].toStdString();
    EXPECT_TRUE(boxes.Texts[0].contains(NoSpaceReason())) << boxes.Texts[0].toStdString();
    // The path still leads to the full device, so the failed write neither removed it nor put
    // another file in its place.
    EXPECT_TRUE(IsFullDevice(EditorParamsFileName()));
}

TEST_F(EditRascTest, MissingParameterFileLeavesTheGridEmptyAndHotKeysSaveOrSwap)
{
    // Has to be built before the call to Form below, which creates the parameter file; a form
    // built after it would find parameters to show.
    TfmEditRasc empty(nullptr);
    empty.SetRascIn(rasc);
    EXPECT_EQ(FindByName<QTableWidget>(&empty, QStringLiteral("dxRasc"))->rowCount(), 0);

    auto form = Form({5, 6});
    form->show();
    // F8 swaps the two values, 10 and 20 becoming 20 and 10. RascOut shows this at once, before
    // any saving key is pressed.
    QTest::keyClick(form.get(), Qt::Key_F8);
    EXPECT_EQ(form->RascOut().A, 20);
    EXPECT_EQ(form->RascOut().B, 10);
    // F7 saves with a result of its own, apEditNext, different from those of the btEdit and btAdd
    // buttons.
    QTest::keyClick(form.get(), Qt::Key_F7);
    EXPECT_EQ(form->Apply, TfmEditRasc::apEditNext);
}

// Runs the modal entry point as a caller would. The caller's record may change only when the form
// was left with a saving key.
TEST_F(EditRascTest, EditorSlotReplacesTheRecordOnlyWhenApplied)
{
    // Written in advance because ShowEditRasc builds its own form, which the test cannot filter.
    // With parameter 5 alone, the cell to edit is sure to be in row 0.
    SaveVisibleParams(EditorParamsFileName(), {5});
    // ShowEditRasc does not return until the form closes, so the answer is queued first. The zero
    // timer fires inside the form's own event loop, when the form is already the active modal
    // widget.
    const auto answer = [](int key) {
        QTimer::singleShot(0, [key] {
            QWidget *form = QApplication::activeModalWidget();
            ASSERT_NE(form, nullptr);
            auto *grid = FindByName<QTableWidget>(form, QStringLiteral("dxRasc"));
            grid->item(0, 2)->setText(QStringLiteral("99"));
            QTest::keyClick(form, Qt::Key(key));
        });
    };
    // Escape after typing 99: the call reports ecNone and the record keeps its 10.
    answer(Qt::Key_Escape);
    EXPECT_EQ(ShowEditRasc(nullptr, rasc, rkOrdinary), ecNone);
    EXPECT_EQ(rasc.A, 10);
    // F5 after the same typing: this time the 99 is copied back into the caller's record.
    answer(Qt::Key_F5);
    EXPECT_EQ(ShowEditRasc(nullptr, rasc, rkOrdinary), ecEdit);
    EXPECT_EQ(rasc.A, 99);
    // F6 leaves through the same dialog but reports ecNew, which lets the caller tell a new rate
    // from a changed one.
    answer(Qt::Key_F6);
    EXPECT_EQ(ShowEditRasc(nullptr, rasc, rkOrdinary), ecNew);
}

// The editor page under the grid: a kind is chosen from its list, any other
// value is edited in the memo and taken with F2; F4 goes to the page; a
// numeric cell is typed afresh and Enter goes on to the next row.
TEST_F(EditRascTest, EditorPageChoosesKindsTakesMemoTextAndEnterMovesOnFromANumber)
{
    // One parameter for each way of editing: 1 is text, 3 and 4 are neighbouring numbers, 10 is
    // chosen from a list.
    auto form = Form({1, 3, 4, 10});
    form->show();
    // Keyboard focus is tested below, so the window has to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    auto *grid = FindByName<QTableWidget>(form.get(), QStringLiteral("dxRasc"));
    auto *pages = FindByName<QStackedWidget>(form.get(), QStringLiteral("pcEdit"));
    auto *memo = FindByName<QPlainTextEdit>(form.get(), QStringLiteral("mmValue"));
    auto *choice = FindByName<QComboBox>(form.get(), QStringLiteral("cbChoice"));

    // Moving to a cell is what selects the page: parameter 10 brings up the list page, and
    // parameter 1 further down brings up the memo page.
    grid->setCurrentCell(RowOf(*form, 10), 2);
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("tsChoice"));
    EXPECT_EQ(FindByName<QLabel>(form.get(), QStringLiteral("lbChoice"))->text(), Tr(EditRascParamName(10)));
    ASSERT_EQ(choice->count(), VidZatratCount);
    EXPECT_EQ(choice->currentText(), GetVidZatratName(rasc.VidZatrat, 0));
    choice->setCurrentIndex(2);
    // Qt emits activated() only for a choice made by the user. Setting the index in code does not
    // raise it, so the test emits it by hand.
    emit choice->activated(2);
    EXPECT_EQ(grid->item(RowOf(*form, 10), 2)->text(), ListVidZatrat[2].Name[0]);

    grid->setCurrentCell(RowOf(*form, 1), 2);
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("tsMemo"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("Работа"));
    grid->setFocus();
    // Besides moving the focus, F4 selects the whole text. The insertion below therefore replaces
    // the old name instead of adding to it.
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(memo->textCursor().selectedText(), QStringLiteral("Работа"));
    memo->insertPlainText(QStringLiteral("  Новая работа  "));
    // F2 takes the memo text into the cell and trims it: the two spaces on either side of the new
    // name are gone in the grid.
    QTest::keyClick(memo, Qt::Key_F2);
    EXPECT_EQ(grid->item(RowOf(*form, 1), 2)->text(), QStringLiteral("Новая работа"));

    // Editing a bound starts from an empty editor; Enter formats it and moves on.
    grid->setFocus();
    grid->setCurrentCell(RowOf(*form, 3), 2);
    grid->editItem(grid->item(RowOf(*form, 3), 2));
    // The editor that a table opens in a cell has no name to search by, but it takes the focus, so
    // it is found through the application's focus widget.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // The cell holds "1.00", yet its editor opens empty, so a typed number replaces the old one
    // without any deleting.
    EXPECT_EQ(editor->text(), QString());
    QTest::keyClicks(editor, QStringLiteral("2,5"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(grid->item(RowOf(*form, 3), 2)->text(), QStringLiteral("2.50"));
    // Parameter 4 is the row right below 3 under this filter, so Enter has moved down by one.
    EXPECT_EQ(grid->currentRow(), RowOf(*form, 4));

    // A text parameter keeps Enter for the editor; the row stays.
    grid->setCurrentCell(RowOf(*form, 1), 2);
    grid->editItem(grid->item(RowOf(*form, 1), 2));
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Unlike a number, a text opens with its present value, so that it can be corrected instead of
    // typed again.
    EXPECT_EQ(editor->text(), QStringLiteral("Новая работа"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(grid->currentRow(), RowOf(*form, 1));

    // One save collects the values entered in three different ways: from the list, from the memo
    // and in the cell.
    FindByName<QPushButton>(form.get(), QStringLiteral("btEdit"))->click();
    EXPECT_EQ(form->RascOut().VidZatrat, ListVidZatrat[2].Code);
    EXPECT_EQ(form->RascOut().FName[0], QStringLiteral("Новая работа"));
    EXPECT_EQ(form->RascOut().MinO, 2.5);
}

// The kinds of works: the frame shows the rate's list and a save takes the
// frame's; a paste from the program's clipboard asks before it replaces a
// list; the list goes to a CSV file in the Windows code page.
TEST_F(EditRascTest, KindsOfWorksAreSavedPastedAfterTheQuestionAndWrittenToCsv)
{
    // Fixes the comma as decimal sign, on which the "12,5" expected in the CSV text depends.
    ScopedRegionalSettings regional(QLatin1Char(','));
    // Registers a kind's names in the shared rates context under its number written as text.
    // Entries in the lists carry only the ID, so both names in the CSV line come from here.
    const auto name = [](int id, const QString &ru, const QString &ua) {
        auto n = std::make_unique<TProcentName>();
        n->NameRU = ru;
        n->NameUa = ua;
        RatesContext().VidRabName.Add(QString::number(id), std::move(n));
    };
    name(1, QStringLiteral("Генплан"), QStringLiteral("Генплан ua"));
    name(2, QStringLiteral("Сметы"), QStringLiteral("Кошториси"));
    // Adds an entry with its three values; the list takes over ownership of it.
    const auto kind = [](TCollProcentRasc &list, int id, double v0, double v1, double v2) {
        auto k = std::make_unique<TProcentRasc>();
        k->ID = id;
        k->FValue[0] = v0;
        k->FValue[1] = v1;
        k->FValue[2] = v2;
        list.Add(std::move(k));
    };
    kind(*rasc.Proc, 1, 40, 12.5, 100);

    // One line per entry: Russian name, Ukrainian name and the three values, parted by semicolons
    // and ended by a carriage return and line feed. 40 and 100 get no decimals, while 12.5 becomes
    // "12,5".
    EXPECT_EQ(VidRabCsvText(*rasc.Proc), QStringLiteral("Генплан;Генплан ua;40;12,5;100\r\n"));
    const QString csv = Home.filePath(QStringLiteral("kinds.csv"));
    // Stands in for the file dialog, so the export button runs to its end without a user.
    TfmEditRasc::ChooseCsvFile = [&](QWidget *, const QString &) { return csv; };
    auto form = Form({0});
    FindByName<QPushButton>(form.get(), QStringLiteral("btVidRabCsv"))->click();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared as bytes: the file must hold exactly the text checked above, converted to the
    // Windows code page, with no other line ends.
    EXPECT_EQ(file.readAll(), ToWin1251(QStringLiteral("Генплан;Генплан ua;40;12,5;100\r\n")));
    file.close();

    auto *frame = FindByName<TfrVidProektRabot>(form.get(), QStringLiteral("frVidProektRabot1"));
    ASSERT_EQ(frame->Proc()->Count(), 1);
    EXPECT_EQ(frame->Mode(), vrmDEVELEDIT);
    // Clearing sets the values in the frame's own list to zero but keeps the entries, as the last
    // checks of this test show.
    FindByName<QPushButton>(form.get(), QStringLiteral("btClearProc"))->click();
    EXPECT_EQ(form->RascOut().Proc->GetItem(0)->FValue[0], 40) << "the record changes only on saving";

    // The clipboard's list: a count, then the list.
    TCollProcentRasc copied;
    kind(copied, 2, 100, 100, 100);
    TMemoryStream stream;
    // The count that comes before the list; one entry was added to `copied`.
    stream.WriteInt32(1);
    copied.SaveToStream(stream);
    ClipBoardSP().SetAsHandleEx(cbCollProc, stream, QString(), QString());
    form->show();
    {
        // The second argument is the answer to the yes-or-no question. With No, the frame must
        // keep the entry with ID 1.
        TBoxWatcher boxes(IDOK, IDNO);
        FindByName<QPushButton>(form.get(), QStringLiteral("btPasteVidRab"))->click();
        ASSERT_EQ(boxes.Texts.size(), 1);
        EXPECT_TRUE(boxes.Texts[0].contains(Tr(QStringLiteral("Вы дейтсвительно хотите произвести вставку ?"))));
        EXPECT_EQ(frame->Proc()->GetItem(0)->ID, 1);
    }
    {
        TBoxWatcher boxes(IDOK, IDYES);
        FindByName<QPushButton>(form.get(), QStringLiteral("btPasteVidRab"))->click();
        EXPECT_EQ(boxes.Texts.size(), 1);
    }
    // Still one entry, now with ID 2: the pasted list took the place of the old one and was not
    // added to it.
    ASSERT_EQ(frame->Proc()->Count(), 1);
    EXPECT_EQ(frame->Proc()->GetItem(0)->ID, 2);
    // Clearing between the paste and the save shows which list is saved. The result has ID 2 from
    // the paste and a zero from the clearing, so it can only be the frame's present list.
    FindByName<QPushButton>(form.get(), QStringLiteral("btClearProc"))->click();
    FindByName<QPushButton>(form.get(), QStringLiteral("btEdit"))->click();
    EXPECT_EQ(form->Apply, TfmEditRasc::apEdit);
    ASSERT_EQ(form->RascOut().Proc->Count(), 1);
    EXPECT_EQ(form->RascOut().Proc->GetItem(0)->ID, 2);
    EXPECT_EQ(form->RascOut().Proc->GetItem(0)->FValue[0], 0);
    // The program's clipboard and the rates context outlive the fixture, so both are emptied for
    // the tests that follow in the same process.
    ClipBoardSP().Clear(cbCollProc);
    ResetRatesContext();
}

// The composition tab: two headings with the Russian and Ukrainian texts;
// a rate without composition or category shows the empty text.
TEST_F(EditRascTest, CompositionTabShowsBothLanguagesOrTheEmptyText)
{
    TfmEditRasc empty(nullptr);
    empty.SetRascIn(rasc);
    // isHidden is asked because the form is never shown: isVisible would be false for the label in
    // either case.
    EXPECT_FALSE(FindByName<QLabel>(&empty, QStringLiteral("lbSostavEmpty"))->isHidden());

    // Only the Russian composition and the Ukrainian category are filled, so each block has one
    // language present and one missing.
    rasc.Sostav[0] = QStringLiteral("Сбор данных\nРасчёт");
    rasc.Category[1] = QStringLiteral("II категорія");
    TfmEditRasc form(nullptr);
    form.SetRascIn(rasc);
    auto *tree = FindByName<QTreeWidget>(&form, QStringLiteral("vtSostav"));
    EXPECT_TRUE(FindByName<QLabel>(&form, QStringLiteral("lbSostavEmpty"))->isHidden());
    // Each block takes three rows: a heading, then Russian, then Ukrainian. A missing language
    // still keeps its row, which is why the Ukrainian category stands at index 5.
    ASSERT_EQ(tree->topLevelItemCount(), 6);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), Tr(QStringLiteral("Состав работ")));
    EXPECT_EQ(tree->topLevelItem(0)->background(0).color(), QColor(210, 240, 208));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Сбор данных\nРасчёт"));
    // The composition has two lines, so its row must be taller than two lines of text or the
    // second would be cut off.
    EXPECT_GT(tree->topLevelItem(1)->sizeHint(0).height(), 2 * tree->fontMetrics().lineSpacing());
    EXPECT_EQ(tree->topLevelItem(3)->text(0), Tr(QStringLiteral("Категория сложности")));
    EXPECT_EQ(tree->topLevelItem(5)->text(0), QStringLiteral("II категорія"));
}

// The editor of book N2: the book check, the first bad cell named by row
// and column, the spreading of a row downwards, the costs stored.
TEST(EditRascN2Test, BookCheckCellErrorsSpreadAndCosts)
{
    TIBRascenkaKonstMetal rasc;
    rasc.setObosnov(QStringLiteral("Н2-5"));
    rasc.SetName(0, QStringLiteral("Оборудование"));
    for (int r = 0; r < TIBRascenkaKonstMetal::NoviznaCount; ++r)
        for (int c = 0; c < TIBRascenkaKonstMetal::HardCount; ++c)
            rasc.SetCost(r, c, r * 10 + c);
    // The book is recognised by the full code, where "Н2-5" begins with "00Н2"; the checks below
    // rely on this record belonging to it.
    ASSERT_EQ(rasc.FullObosnov().left(4), QStringLiteral("00Н2"));
    TfmEditRascN2 form(nullptr);
    form.SetRasc(rasc);
    auto *grid = FindByName<QTableWidget>(&form, QStringLiteral("dxRasc"));
    EXPECT_EQ(grid->item(2, 3)->text(), QStringLiteral("23"));
    EXPECT_EQ(form.VerfyEnterData(), QString());

    auto *code = FindByName<QLineEdit>(&form, QStringLiteral("eObosnov"));
    // This code can be read but belongs to another book, while "--" cannot be read as a code at
    // all; the two get different messages.
    code->setText(QStringLiteral("П1-5"));
    EXPECT_EQ(form.VerfyEnterData(), Tr(QStringLiteral("Расценка не принадлежит сборнику Н2!")));
    code->setText(QStringLiteral("--"));
    EXPECT_EQ(form.VerfyEnterData(), Tr(QStringLiteral("Ошибка при вводе обоснования")));
    // A good code again, so that the next check gets as far as the cells.
    code->setText(QStringLiteral("Н2-5"));

    {
        const QSignalBlocker block(grid); // a value as left by an editor that was not checked
        grid->item(3, 4)->setText(QStringLiteral("x"));
        grid->item(4, 0)->setText(QStringLiteral("y"));
    }
    // Cells are searched row by row, so row 3, column 4 is reported before row 4, column 0,
    // although the latter has the smaller column. The message gives "3, 5" for these indexes.
    EXPECT_EQ(form.VerfyEnterData(),
              Tr(QStringLiteral("Ошибка при вводе значения, (строка, колонка): ")) + QStringLiteral("3, 5"));

    grid->setCurrentCell(2, 0);
    // Copies the current row into the rows below it and leaves those above alone. With row 2
    // current, rows 3 and 4 become 20, 21 and so on, which also overwrites the two bad texts and
    // lets the save below succeed.
    form.Spread();
    for (int c = 0; c < TIBRascenkaKonstMetal::HardCount; ++c) {
        EXPECT_EQ(grid->item(0, c)->text(), QString::number(c));
        EXPECT_EQ(grid->item(1, c)->text(), QString::number(10 + c));
        EXPECT_EQ(grid->item(3, c)->text(), QString::number(20 + c));
        EXPECT_EQ(grid->item(4, c)->text(), QString::number(20 + c));
    }
    form.show();
    FindByName<QPushButton>(&form, QStringLiteral("btEdit"))->click();
    EXPECT_EQ(form.Apply(), TfmEditRascN2::apEdit);
    EXPECT_FALSE(form.isVisible());
    // 25 is row 2's cost in column 5, carried down to row 4 by the spreading; the record handed in
    // still has 45 there.
    EXPECT_EQ(form.Rasc().GetCost(4, 5), 25);
    EXPECT_EQ(rasc.GetCost(4, 5), 45) << "the caller's record is untouched";

    // A typed text that is not a number is refused and emptied.
    TfmEditRascN2 typed(nullptr);
    // A second form on the same untouched record, this time with the grid's signals working, so
    // the check made at typing is the one that runs.
    typed.SetRasc(rasc);
    auto *cells = FindByName<QTableWidget>(&typed, QStringLiteral("dxRasc"));
    TBoxWatcher boxes(IDOK);
    cells->item(0, 0)->setText(QStringLiteral("abc"));
    EXPECT_EQ(boxes.Texts, QStringList{Tr(QStringLiteral("Ошибка при вооде значения"))});
    EXPECT_EQ(cells->item(0, 0)->text(), QString());
    // After the refusal the current cell stands in column 1, past the cell that was emptied.
    EXPECT_EQ(cells->currentColumn(), 1);
}

// An inspection rate named in both languages with one resource "Стены".
void FillInspectionRate(TIBRascenkaObserve &rasc)
{
    rasc.setObosnov(QStringLiteral("О1-2"));
    rasc.SetName(0, QStringLiteral("Обследование"));
    rasc.SetName(1, QStringLiteral("Обстеження"));
    rasc.SizeVal = 100;
    rasc.Summa = 2.5;
    auto res = std::make_unique<TResObserve>();
    res->id = 1;
    res->Name[0] = QStringLiteral("Стены");
    res->Name[1] = QStringLiteral("Стіни");
    res->Value = 1.5;
    rasc.Res->Add(std::move(res));
}

// The inspection rate editor: a Ukrainian edit keeps the Russian texts of
// the resources, "Добавить" keeps only the chosen language, bad input is
// refused with the form open.
TEST(EditRascObserveTest, EditKeepsOtherLanguageAddStartsAfreshErrorsKeepTheFormOpen)
{
    TIBRascenkaObserve rasc;
    FillInspectionRate(rasc);

    TfmEditRascObserve form(nullptr);
    form.SetRasc(rasc);
    // This editor opens in Ukrainian, so the name field and the resource grid start with the texts
    // of index 1.
    EXPECT_EQ(form.Lang(), 1);
    EXPECT_EQ(FindByName<QLineEdit>(&form, QStringLiteral("eName"))->text(), QStringLiteral("Обстеження"));
    auto *grid = FindByName<QTableWidget>(&form, QStringLiteral("dxRes"));
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("Стіни"));
    form.show();
    {
        TBoxWatcher boxes(IDOK);
        // Typing a bad value raises a box at once but keeps the text, unlike the book N2 grid,
        // which empties the cell.
        grid->item(0, 5)->setText(QStringLiteral("x"));
        EXPECT_EQ(boxes.Texts, QStringList{Tr(QStringLiteral("Ошибка при вводе трудоемкости"))});
        EXPECT_EQ(grid->item(0, 5)->text(), QStringLiteral("x")) << "the typed text stays";
        // The measure does not accept 1.5, although the text is a number; 10 passes further down.
        FindByName<QLineEdit>(&form, QStringLiteral("eSizeVal"))->setText(QStringLiteral("1.5"));
        FindByName<QPushButton>(&form, QStringLiteral("btEdit"))->click();
        // The box from the typing is still in the list, so the save's message is read from the
        // end.
        EXPECT_EQ(boxes.Texts.last(), Tr(QStringLiteral("Ошибка при вводе измерителя!")));
        EXPECT_EQ(form.Apply(), TfmEditRascObserve::apNone);
    }
    FindByName<QLineEdit>(&form, QStringLiteral("eSizeVal"))->setText(QStringLiteral("10"));
    grid->item(0, 2)->setText(QStringLiteral("Стіни нові"));
    grid->item(0, 5)->setText(QStringLiteral("3"));
    FindByName<QPushButton>(&form, QStringLiteral("btEdit"))->click();
    EXPECT_EQ(form.Apply(), TfmEditRascObserve::apEdit);
    ASSERT_EQ(form.Rasc().Res->Count(), 1);
    // Only the Ukrainian text was edited, so the Russian one must come through the save as it was.
    EXPECT_EQ(form.Rasc().Res->GetItem(0)->Name[0], QStringLiteral("Стены"));
    EXPECT_EQ(form.Rasc().Res->GetItem(0)->Name[1], QStringLiteral("Стіни нові"));
    EXPECT_EQ(form.Rasc().Res->GetItem(0)->Value, 3);
    EXPECT_EQ(form.Rasc().SizeVal, 10);
    EXPECT_EQ(form.Rasc().GetName(0), QStringLiteral("Обследование"));

    // Built from the caller's record, which the first form did not change, so the Ukrainian text
    // is the original one again.
    TfmEditRascObserve add(nullptr);
    add.SetRasc(rasc);
    add.show();
    FindByName<QPushButton>(&add, QStringLiteral("btAddRasc"))->click();
    EXPECT_EQ(add.Apply(), TfmEditRascObserve::apAdd);
    ASSERT_EQ(add.Rasc().Res->Count(), 1);
    // The language not shown is emptied in the resources as well as in the rate's name, so a new
    // rate does not inherit a translation of the rate it was made from.
    EXPECT_EQ(add.Rasc().Res->GetItem(0)->Name[0], QString());
    EXPECT_EQ(add.Rasc().Res->GetItem(0)->Name[1], QStringLiteral("Стіни"));
    EXPECT_EQ(add.Rasc().GetName(0), QString());
}

// Book N2: every cell that does not read as a number is pink, however its
// text came; switching the language keeps the texts typed under the
// language they were shown in.
TEST(EditRascN2Test, NonNumberCellsArePinkAndLanguageSwitchKeepsTypedTexts)
{
    TIBRascenkaKonstMetal rasc;
    rasc.setObosnov(QStringLiteral("Н2-5"));
    rasc.SetName(0, QStringLiteral("Оборудование"));
    rasc.SetName(1, QStringLiteral("Обладнання"));
    TfmEditRascN2 form(nullptr);
    form.SetRasc(rasc);
    auto *grid = FindByName<QTableWidget>(&form, QStringLiteral("dxRasc"));
    // Reads the colour from the cell at the moment of asking, so every check below sees the state
    // after the latest change.
    const auto pink = [&](int r, int c) { return grid->item(r, c)->background().color() == QColor(255, 213, 213); };
    // The record has been given no costs, and its cells still count as numbers.
    EXPECT_FALSE(pink(0, 0));
    {
        // With the grid's signals off, the check at typing does not run and "1,5x" stays in the
        // cell. The colour must be right all the same, so it cannot depend on the grid's change
        // signal.
        const QSignalBlocker block(grid);
        grid->item(1, 2)->setText(QStringLiteral("1,5x"));
        grid->item(1, 3)->setText(QStringLiteral("1,5"));
    }
    EXPECT_TRUE(pink(1, 2));
    EXPECT_FALSE(pink(1, 3));
    grid->setCurrentCell(1, 0);
    // Spreading copies the text as it stands, so "1,5x" reaches every row below row 1, and each
    // copy has to turn pink too.
    form.Spread();
    for (int r = 2; r < TIBRascenkaKonstMetal::NoviznaCount; ++r)
        EXPECT_TRUE(pink(r, 2)) << r;
    {
        TBoxWatcher boxes(IDOK);
        grid->item(0, 4)->setText(QStringLiteral("нет"));
        EXPECT_EQ(boxes.Texts.size(), 1);
    }
    EXPECT_TRUE(pink(0, 4)) << "an emptied cell is not a number either";
    // The colour goes away as soon as the cell holds a number again.
    grid->item(1, 2)->setText(QStringLiteral("7"));
    EXPECT_FALSE(pink(1, 2));

    auto *name = FindByName<QLineEdit>(&form, QStringLiteral("eName"));
    auto *lang = FindByName<QComboBox>(&form, QStringLiteral("cbLang"));
    // This editor opens in Russian, whereas the inspection editor opens in Ukrainian.
    EXPECT_EQ(lang->currentIndex(), 0);
    name->setText(QStringLiteral("Оборудование новое"));
    // Changing the index must first put the typed Russian name aside and only then load the
    // Ukrainian one; in the reverse order the edit would be lost.
    lang->setCurrentIndex(1);
    EXPECT_EQ(name->text(), QStringLiteral("Обладнання"));
    name->setText(QStringLiteral("Обладнання нове"));
    FindByName<QLineEdit>(&form, QStringLiteral("eObjNorm"))->setText(QStringLiteral("Об'єкт"));
    // Going to Russian and back puts both languages through storing and loading once more, so a
    // text filed under the wrong index would show up here or in the saved record.
    lang->setCurrentIndex(0);
    EXPECT_EQ(name->text(), QStringLiteral("Оборудование новое"));
    lang->setCurrentIndex(1);
    // Several cells still hold "1,5x" and one is empty. All of them get a number, since the save
    // checks every cell before it closes the form.
    for (int r = 0; r < TIBRascenkaKonstMetal::NoviznaCount; ++r)
        for (int c = 0; c < TIBRascenkaKonstMetal::HardCount; ++c)
            grid->item(r, c)->setText(QStringLiteral("1"));
    form.show();
    FindByName<QPushButton>(&form, QStringLiteral("btEdit"))->click();
    EXPECT_EQ(form.Apply(), TfmEditRascN2::apEdit);
    EXPECT_EQ(form.Rasc().GetName(0), QStringLiteral("Оборудование новое"));
    EXPECT_EQ(form.Rasc().GetName(1), QStringLiteral("Обладнання нове"));
    // Typed while Ukrainian was shown, so it belongs to index 1, even though the language was
    // switched twice before the save.
    EXPECT_EQ(form.Rasc().ObjNorm[1], QStringLiteral("Об'єкт"));
}

// The inspection editor: choosing the other language stores the fields
// under the language shown, after their checks; a failing check keeps the
// language and the typed values.
TEST(EditRascObserveTest, LanguageSwitchStoresTheShownLanguageAfterItsChecks)
{
    TIBRascenkaObserve rasc;
    FillInspectionRate(rasc);

    TfmEditRascObserve form(nullptr);
    form.SetRasc(rasc);
    form.show();
    auto *lang = FindByName<QComboBox>(&form, QStringLiteral("cbLang"));
    auto *name = FindByName<QLineEdit>(&form, QStringLiteral("eName"));
    auto *sizeVal = FindByName<QLineEdit>(&form, QStringLiteral("eSizeVal"));
    auto *grid = FindByName<QTableWidget>(&form, QStringLiteral("dxRes"));
    name->setText(QStringLiteral("Обстеження нове"));
    sizeVal->setText(QStringLiteral("x"));
    {
        TBoxWatcher boxes(IDOK);
        // The switch is refused: the box appears once, and the list goes back to Ukrainian without
        // starting a second check, which would have added another text.
        lang->setCurrentIndex(0);
        EXPECT_EQ(boxes.Texts, QStringList{Tr(QStringLiteral("Ошибка при вводе измерителя!"))});
    }
    EXPECT_EQ(lang->currentIndex(), 1);
    EXPECT_EQ(name->text(), QStringLiteral("Обстеження нове"));

    sizeVal->setText(QStringLiteral("50"));
    grid->item(0, 2)->setText(QStringLiteral("Стіни нові"));
    // With a valid measure the same switch succeeds: the Ukrainian texts are stored and the
    // Russian ones loaded. The measure has no language, so the 50 just typed stays in its field.
    lang->setCurrentIndex(0);
    EXPECT_EQ(name->text(), QStringLiteral("Обследование"));
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("Стены"));
    EXPECT_EQ(sizeVal->text(), QStringLiteral("50"));
    grid->item(0, 2)->setText(QStringLiteral("Стены новые"));
    // The save stores the Russian texts now shown; the Ukrainian ones were stored at the switch.
    // The record therefore holds the edits made in both languages.
    FindByName<QPushButton>(&form, QStringLiteral("btEdit"))->click();
    EXPECT_EQ(form.Apply(), TfmEditRascObserve::apEdit);
    EXPECT_EQ(form.Rasc().GetName(1), QStringLiteral("Обстеження нове"));
    EXPECT_EQ(form.Rasc().Res->GetItem(0)->Name[0], QStringLiteral("Стены новые"));
    EXPECT_EQ(form.Rasc().Res->GetItem(0)->Name[1], QStringLiteral("Стіни нові"));
    EXPECT_EQ(form.Rasc().SizeVal, 50);
}

} // namespace
