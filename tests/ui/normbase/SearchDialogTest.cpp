// The searches of the normative base window: the quick search by words,
// the search dialog (by basis, by name over areas, Stop, the limit, the
// histories and saved options) and the book picker.

#include "GuiTestSupport.h"
#include "NormbaseTestSupport.h"
#include "IBSQL.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "UConstStr.h"
#include "UIBRascenkaDB.h"
#include "UParamsDef.h"
#include "URascTreeModel.h"
#include "UdmData.h"
#include "UdmSearch.h"
#include "UfmEditDB.h"
#include "UfmSbornikSelect.h"
#include "UfmSearchInDB.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Works the quick search, the search dialog and the book picker through their real widgets. Open
// shows a window on a book, RunDialog runs the modal dialog over it, and the callback types and
// clicks, mostly through Search. Hits pass from the dialog to the window's FFindRascList,
// FSearchWords and results page, which the tests read after the dialog has closed. The saved
// options and the two dialog histories live outside the window and are shared between tests, so
// the fixture clears the histories before and after each test and puts the options back.
class SearchDialogTest : public ::testing::Test {
protected:
    explicit SearchDialogTest(TTestNormBase base = TTestNormBase::Sample) : Db(base)
    {
        Language = 0;
        // Taken before a test can store options of its own, since the destructor writes this value
        // back.
        FSavedOption = ParamDef().fmSearchInDBOption();
        stlSearchInDB.clear();
        stlSearchInDBObosnov.clear();
    }
    ~SearchDialogTest() override
    {
        ParamDef().SetfmSearchInDBOption(FSavedOption);
        stlSearchInDB.clear();
        stlSearchInDBObosnov.clear();
    }
    // The window is shown and its pending events are run before it is handed over, so a test does
    // not start on a half-opened window. The caller owns it and must keep it while using the
    // widgets found in it.
    std::unique_ptr<TfmEditDB> Open(const QString &book)
    {
        auto w = std::make_unique<TfmEditDB>(nullptr, book, QString(), false);
        w->resize(1200, 800);
        w->show();
        ProcessEvents();
        return w;
    }
    // Runs the dialog over `w` (none: no window) and lets `interact` drive it.
    bool RunDialog(TfmEditDB *w, const QString &book, const std::function<void(QWidget *)> &interact)
    {
        bool found = false;
        // The result is true when the dialog found a list of rates. A search by basis that goes
        // straight to a rate returns false, so false alone does not mean a failure.
        WithModal([&] { found = fmSearchInDBDlg(w, w, false, TObosnovVEZ::MakeFullObosnov(book)); }, interact);
        return found;
    }
    // A name search with hits closes the dialog, while a blank or fruitless one leaves it open. A
    // callback can therefore try several texts in a row, with the successful one last.
    static void Search(QWidget *d, const QString &text)
    {
        FindByName<QComboBox>(d, QStringLiteral("cbox_search"))->setCurrentText(text);
        FindByName<QPushButton>(d, QStringLiteral("btnGo"))->click();
    }

    // Members are built in the order of declaration: the language is set before the base is
    // opened, and dm has to follow Db because it refers into it.
    ScopedLanguage FLanguage{QStringLiteral("ru")};
    TNormbaseDm Db;
    TdmData &dm = Db.dm;

private:
    TfmSearchInDBOption FSavedOption;
};

// Entries have the form code=name, and the part before the first equals sign is kept:
// "П9-1-1=Расценка 1" gives "П9-1-1".
QStringList Codes(const QStringList &entries)
{
    QStringList out;
    for (const QString &e : entries)
        out << e.section(QLatin1Char('='), 0, 0);
    return out;
}

TEST_F(SearchDialogTest, QuickSearchFindsWordsInTheBookThenInTheWholeBase)
{
    auto w = Open(QStringLiteral("П1"));
    auto *box = FindByName<QComboBox>(w.get(), QStringLiteral("cbox_fastsearch"));
    auto *page = FindByName<QTabWidget>(w.get(), QStringLiteral("pcBottom"));
    auto *view = FindByName<QTextBrowser>(w.get(), QStringLiteral("htmlSearch"));
    // The fixture does not reset this history, so the test empties it here and again at its end.
    QuickSearchList.clear();

    box->setCurrentText(QStringLiteral("образец"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(page->isTabVisible(pgSearch));
    EXPECT_EQ(page->currentIndex(), pgSearch);
    EXPECT_EQ(w->FFindRascList.size(), 8);
    for (const QString &code : Codes(w->FFindRascList))
        EXPECT_TRUE(code.startsWith(QStringLiteral("П1-"))) << code.toStdString();
    EXPECT_EQ(w->FFindRascListTemp, w->FFindRascList);
    // Words are upper-cased for the search, while the history keeps the text as it was typed.
    EXPECT_EQ(w->FSearchWords, QStringList{QStringLiteral("ОБРАЗЕЦ")});
    EXPECT_EQ(FindByName<QLabel>(w.get(), QStringLiteral("lbSearchStatus2"))->text(),
              QStringLiteral("Количество найденных позиций: 8"));
    EXPECT_EQ(QuickSearchList, QStringList{QStringLiteral("образец")});
    EXPECT_EQ(box->count(), 1);

    // A word of another book only: the not-found page, whose link searches
    // the whole base; the text stays out of the history.
    box->setCurrentText(QStringLiteral("обследование"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(w->FFindRascList.isEmpty());
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("Выполнить поиск во всей базе")));
    EXPECT_EQ(QuickSearchList.size(), 1);
    // Emitting the signal stands in for a click on the link. The link names a command and carries
    // no search text, so the window itself has to know what to look for.
    emit view->anchorClicked(QUrl(QStringLiteral("cmd_SearchInBase")));
    EXPECT_EQ(Codes(w->FFindRascList), (QStringList{QStringLiteral("ПБ1-1-1"), QStringLiteral("ПБ1-1-2")}));
    // The wider search had hits, so the text now joins the history as its second entry.
    EXPECT_EQ(QuickSearchList.size(), 2);

    // Words longer than a rate's code are searched as words, never tried
    // against the code column (the database refuses a pattern longer than
    // the column); a code of full length is still found as a code.
    {
        // The watcher collects the texts of message boxes, so a database error that is shown
        // rather than thrown still fails the block.
        TBoxWatcher boxes;
        box->setCurrentText(QStringLiteral("проектной документации"));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        box->setCurrentText(QStringLiteral("П1-1-1 проектной документации"));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(boxes.Texts.isEmpty()) << boxes.Texts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(page->isTabVisible(pgSearch));
        // This text has 34 characters, while a full basis such as 0ПБ10001000200000000 has 20. The
        // answer must be a plain false, not an error.
        EXPECT_FALSE(w->FindRasc(QStringLiteral("ПРОЕКТНОЙ-ДОКУМЕНТАЦИИ-СВЕРХ-ДЛИНЫ"), false));
        EXPECT_TRUE(w->FindRasc(TObosnovVEZ::MakeFullObosnov(QStringLiteral("П1-1-1")), false));
        EXPECT_EQ(w->FSbornikNum, QStringLiteral("00П1"));
    }
    // FindRasc left the window in П1, so the word misses that book again and the link has to widen
    // the search. This brings back the page with the ПБ1 hits that the next link belongs to.
    QuickSearchList.clear();
    box->clear();
    box->setCurrentText(QStringLiteral("обследование"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    emit view->anchorClicked(QUrl(QStringLiteral("cmd_SearchInBase")));

    // A hit's link goes to its rate; a code typed in the box goes there too.
    emit view->anchorClicked(QUrl(TObosnovVEZ::MakeFullObosnov(QStringLiteral("ПБ1-1-2"))));
    // The rate lies in another book than the open one, so following the link also changes the
    // book.
    EXPECT_EQ(w->FSbornikNum, QStringLiteral("0ПБ1"));
    emit view->anchorClicked(QUrl(QStringLiteral("cmd_Close")));
    EXPECT_FALSE(page->isTabVisible(pgSearch));
    box->setCurrentText(QStringLiteral("П1-1-1"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w->FSbornikNum, QStringLiteral("00П1"));
    EXPECT_FALSE(page->isTabVisible(pgSearch));
    QuickSearchList.clear();
}

// One dialog run takes a blank text, a miss and a hit; the first two only bring a message. The
// second run shows what the first left behind, the history, and how an unknown saved area is
// treated.
TEST_F(SearchDialogTest, NameSearchHandsItsHitsToTheWindowAndKeepsTheOptions)
{
    auto w = Open(QStringLiteral("П1"));
    TfmSearchInDBOption saved;
    saved.chbox_CurSbornikItemIndex = QStringLiteral("CHBOX_CURSBORNIK"); // case does not matter
    ParamDef().SetfmSearchInDBOption(saved);
    TBoxWatcher answers;
    const bool found = RunDialog(w.get(), QStringLiteral("П1"), [&](QWidget *d) {
        EXPECT_TRUE(FindByName<QRadioButton>(d, QStringLiteral("chbox_CurSbornik"))->isChecked());
        EXPECT_TRUE(FindByName<QRadioButton>(d, QStringLiteral("chbox_CurSbornik"))->text().endsWith(QStringLiteral(" П1")));
        EXPECT_FALSE(FindByName<QLineEdit>(d, QStringLiteral("e_sborniks"))->isEnabled());
        EXPECT_FALSE(FindByName<QCheckBox>(d, QStringLiteral("chbox_word"))->isVisible());
        EXPECT_FALSE(FindByName<QPushButton>(d, QStringLiteral("btnStop"))->isVisible());
        // A picture is saved only when the variable names a folder; the checks are the same
        // without it.
        if (const QByteArray dir = qgetenv("BORVINA_SHOT_DIR"); !dir.isEmpty())
            d->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/normbase-search-dialog.png"));
        Search(d, QStringLiteral("   "));
        EXPECT_TRUE(d->isVisible());
        Search(d, QStringLiteral("нетакогослова"));
        EXPECT_TRUE(d->isVisible());
        // This button asks for any of the words. No sample name holds both ШКОЛА and НАВЕС, so
        // asking for all of them would find nothing.
        FindByName<QRadioButton>(d, QStringLiteral("rg_text0"))->setChecked(true);
        Search(d, QStringLiteral(" школа  навес "));
    });
    EXPECT_TRUE(found);
    EXPECT_EQ(answers.Texts, (QStringList{QStringLiteral("Введите поисковый образ."),
                                          QStringLiteral("Поиск завершен, искомый текст не найден.")}));
    EXPECT_EQ(w->FFindRascList.size(), 1); // the other one is not in П1
    EXPECT_EQ(w->FSearchWords, (QStringList{QStringLiteral("ШКОЛА"), QStringLiteral("НАВЕС")}));
    auto *view = FindByName<QTextBrowser>(w.get(), QStringLiteral("htmlSearch"));
    // One hit with one matching word gives one yellow mark. Qt writes the style back without the
    // space after the colon that the generated page has, so the two texts are not interchangeable.
    EXPECT_EQ(view->toHtml().count(QStringLiteral("background-color:#ffff00")), 1);
    // The outer spaces are trimmed but the double space inside stays, although the word list above
    // has no empty word for it.
    EXPECT_EQ(stlSearchInDB, QStringList{QStringLiteral("школа  навес")});
    const TfmSearchInDBOption o = ParamDef().fmSearchInDBOption();
    EXPECT_EQ(o.rg_searchItemIndex, 1);
    EXPECT_EQ(o.rg_textItemIndex, 0);
    // The saved name comes back in the button's own spelling, not in the upper case it was loaded
    // from.
    EXPECT_EQ(o.chbox_CurSbornikItemIndex, QStringLiteral("chbox_CurSbornik"));

    // A saved area that names no button: none is on, the whole base is searched.
    saved.chbox_CurSbornikItemIndex = QStringLiteral("chbox_none");
    ParamDef().SetfmSearchInDBOption(saved);
    RunDialog(w.get(), QStringLiteral("П1"), [&](QWidget *d) {
        for (const char *name : {"chbox_allbase", "chbox_CurSbornik", "chbox_books"})
            EXPECT_FALSE(FindByName<QRadioButton>(d, QString::fromUtf8(name))->isChecked()) << name;
        EXPECT_EQ(FindByName<QComboBox>(d, QStringLiteral("cbox_search"))->itemText(0), QStringLiteral("школа  навес"));
        Search(d, QStringLiteral("образец"));
    });
    EXPECT_EQ(w->FFindRascList.size(), 17); // 19 less the two cancelled rates
    if (const QByteArray dir = qgetenv("BORVINA_SHOT_DIR"); !dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/normbase-search-results.png"));
    EXPECT_EQ(stlSearchInDB.first(), QStringLiteral("образец"));
}

// The third argument of fmSearchInDBDlg lets cancelled rates into the search. RunDialog passes
// false, so the second half calls the dialog directly with true.
TEST_F(SearchDialogTest, CancelledRatesAreSearchedOnlyWhenShown)
{
    TBoxWatcher answers;
    EXPECT_FALSE(RunDialog(nullptr, QStringLiteral("П1"), [&](QWidget *d) {
        FindByName<QRadioButton>(d, QStringLiteral("chbox_allbase"))->setChecked(true);
        Search(d, QStringLiteral("отменена"));
        // The miss leaves the dialog open, so it has to be closed by hand or the modal call would
        // not return.
        FindByName<QPushButton>(d, QStringLiteral("btnExitStop"))->click();
    }));
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Поиск завершен, искомый текст не найден.")});
    bool found = false;
    WithModal([&] { found = fmSearchInDBDlg(nullptr, nullptr, true, QString()); },
              [&](QWidget *d) { Search(d, QStringLiteral("отменена")); });
    EXPECT_TRUE(found);
}

TEST_F(SearchDialogTest, BasisSearchGoesToTheRateOrRefusesAMalformedCode)
{
    auto w = Open(QStringLiteral("П1"));
    TBoxWatcher answers;
    const bool found = RunDialog(w.get(), QStringLiteral("П1"), [&](QWidget *d) {
        // This button selects the search by basis. How words are matched and the current book mean
        // nothing for it, so both controls must be disabled.
        FindByName<QRadioButton>(d, QStringLiteral("rg_search0"))->setChecked(true);
        EXPECT_FALSE(FindByName<QWidget>(d, QStringLiteral("rg_text"))->isEnabled());
        EXPECT_FALSE(FindByName<QRadioButton>(d, QStringLiteral("chbox_CurSbornik"))->isEnabled());
        // The doubled hyphen leaves an empty part in the code. It is refused with a message and
        // the dialog stays open for another try.
        Search(d, QStringLiteral("П1--1"));
        EXPECT_TRUE(d->isVisible());
        Search(d, QStringLiteral("п2-1-1"));
    });
    // The rate was reached, but there is no list of hits to hand over, hence false.
    EXPECT_FALSE(found);
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Ошибка при вводе обоснования")});
    EXPECT_EQ(w->FSbornikNum, QStringLiteral("00П2"));
    const TIBRascenkaParent *r = w->FocusedRate();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getObosnov(), QStringLiteral("П2-1-1"));
    // Basis searches have a history of their own. It keeps the lower-case text as typed, although
    // the rate found is П2-1-1.
    EXPECT_EQ(stlSearchInDBObosnov, QStringList{QStringLiteral("п2-1-1")});
    EXPECT_EQ(ParamDef().fmSearchInDBOption().rg_searchItemIndex, 0);
}

// Presses "Стоп" once, the second time the dialog lets events through
// while searching (the first is before the search starts, which clears
// any stop request).
void StopOnceWhileReading(QWidget *d, int &stops)
{
    auto *stop = FindByName<QPushButton>(d, QStringLiteral("btnStop"));
    auto *timer = new QTimer(d);
    // A timer with interval 0 fires as soon as the event loop is idle, so it ticks whenever the
    // search lets events through.
    timer->setInterval(0);
    // The lambda outlives this function, so the counter is held by a shared pointer. stops is
    // captured by reference and must live for as long as the timer can fire.
    auto seen = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, d, [stop, seen, timer, &stops] {
        // Visibility is tested first, so ticks before the Stop button appears are not counted.
        if (stop->isVisible() && ++*seen == 2) {
            timer->stop();
            ++stops;
            stop->click();
        }
    });
    timer->start();
}

// Fills an empty base with 1001 rates that all match "расценка", one more than the limit of 1000.
// The long run also gives the timer room to press Stop in the middle of the search.
class SearchDialogManyTest : public SearchDialogTest {
protected:
    SearchDialogManyTest() : SearchDialogTest(TTestNormBase::Empty)
    {
        TIBSQL q(dm.DB);
        for (int i = 1; i <= 1001; ++i) {
            TIBRascenkaUa rate;
            rate.setObosnov(QStringLiteral("П9-1-%1").arg(i));
            rate.SetName(0, QStringLiteral("Расценка %1").arg(i));
            rate.SetName(1, QStringLiteral("Розцінка %1").arg(i));
            InsertIBRascRow(q, rate);
        }
        // The rows are committed before a test starts, as a search in another transaction would
        // not see them otherwise.
        q.Transaction().Commit();
    }
};

TEST_F(SearchDialogManyTest, StopAsksAndNoGoesOnToTheLimit)
{
    // The second argument answers the stop question, here with No, so the search has to go on to
    // the limit.
    TBoxWatcher answers(IDOK, IDNO);
    int stops = 0;
    const bool found = RunDialog(nullptr, QStringLiteral("П9"), [&](QWidget *d) {
        StopOnceWhileReading(d, stops);
        Search(d, QStringLiteral("расценка"));
    });
    EXPECT_TRUE(found);
    EXPECT_EQ(stops, 1);
    ASSERT_EQ(answers.Texts.size(), 2);
    EXPECT_EQ(answers.Texts[0], QStringLiteral("Остановить поиск?"));
    // This message needs more than 1000 matches, which proves that the search really went on after
    // No.
    EXPECT_TRUE(answers.Texts[1].contains(QStringLiteral("превышает допустимое значение (1000 расценок)")));
    // The flag outlives the dialog, so it must be down again once the search is over.
    EXPECT_FALSE(fl_StopSign);
}

TEST_F(SearchDialogManyTest, StopAndYesKeepsTheRatesFoundSoFar)
{
    auto w = std::make_unique<TfmEditDB>(nullptr, QString(), QString(), false);
    TBoxWatcher answers(IDOK, IDYES);
    const bool found = RunDialog(w.get(), QStringLiteral("П9"), [&](QWidget *d) {
        int stops = 0;
        StopOnceWhileReading(d, stops);
        Search(d, QStringLiteral("расценка"));
    });
    EXPECT_TRUE(found);
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Остановить поиск?")});
    // Where the stop lands depends on the timing of events, so only the bounds are checked. The
    // first hit is certain, because rates come in basis order.
    EXPECT_GT(w->FFindRascList.size(), 0);
    EXPECT_LT(w->FFindRascList.size(), 1000);
    EXPECT_EQ(w->FFindRascList.first(), QStringLiteral("П9-1-1=Расценка 1"));
}

TEST_F(SearchDialogTest, BookPickerTicksAndReturnsBookCodes)
{
    TfmSbornikSelect picker(nullptr, dm.DB, 0);
    auto *tree = FindByName<QTreeWidget>(&picker, QStringLiteral("cht_Base"));
    ASSERT_GT(tree->topLevelItemCount(), 1);
    QTreeWidgetItem *family = tree->topLevelItem(0);
    ASSERT_GT(family->childCount(), 1);
    EXPECT_TRUE(family->child(0)->text(0).startsWith(QStringLiteral("П1. ")));
    // The codes are given out of order and one of them twice; each ticked book must come back
    // once, in order.
    picker.SetCheckedSborniks({QStringLiteral("00П2"), QStringLiteral("00П1"), QStringLiteral("00П1")});
    EXPECT_EQ(picker.GetCheckedSborniks(), (QStringList{QStringLiteral("00П1"), QStringLiteral("00П2")}));
    picker.SetCheckedSborniks({});
    // Ticking the family ticks its books. The family itself adds no code, so the result has
    // exactly as many entries as there are children.
    family->setCheckState(0, Qt::Checked);
    EXPECT_EQ(picker.GetCheckedSborniks().size(), family->childCount());
    for (int b = 0; b < family->childCount(); ++b)
        family->child(b)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(picker.GetCheckedSborniks().isEmpty());

    // Through the dialog: the picked books are the area of the search.
    TBoxWatcher answers;
    const bool found = RunDialog(nullptr, QStringLiteral("П1"), [&](QWidget *d) {
        FindByName<QRadioButton>(d, QStringLiteral("chbox_books"))->setChecked(true);
        EXPECT_TRUE(FindByName<QLineEdit>(d, QStringLiteral("e_sborniks"))->isEnabled());
        // The picker is modal over a dialog that is itself modal, so a second helper is nested
        // inside the first callback and given the dialog it opens over.
        WithModalOver(
            d, [&] { FindByName<QToolButton>(d, QStringLiteral("btn_sborniks"))->click(); },
            [&](QWidget *p) {
                auto *t = FindByName<QTreeWidget>(p, QStringLiteral("cht_Base"));
                // Child 1 of the first family is book П2, which the area field then shows as 00П2.
                t->topLevelItem(0)->child(1)->setCheckState(0, Qt::Checked);
                FindByName<QPushButton>(p, QStringLiteral("btnApply"))->click();
            });
        EXPECT_EQ(FindByName<QLineEdit>(d, QStringLiteral("e_sborniks"))->text(), QStringLiteral("00П2"));
        Search(d, QStringLiteral("образец"));
    });
    EXPECT_TRUE(found);
    EXPECT_TRUE(answers.Texts.isEmpty());
}

} // namespace
