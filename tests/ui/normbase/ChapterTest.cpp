// The contents of books: reading the XML contents (positions, states,
// comments, names by language, the forms that are not read), the position
// of a basis, the find words and rows, and the window driven as a user
// does from the normative base window.

#include "GuiTestSupport.h"
#include "NormbaseTestSupport.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "IBSQL.h"
#include "UChapterContents.h"
#include "UClassObosnovVEZ.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UNormBaseHost.h"
#include "UdmData.h"
#include "UfmChapter.h"
#include "UfmEditDB.h"
#include "Win1251.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Wraps the body in a declaration and a single ROOT, then encodes the whole text as Windows-1251,
// so that the Cyrillic bytes agree with the encoding the declaration names.
QByteArray Xml(const QString &body)
{
    return ToWin1251(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<ROOT>") + body
                     + QStringLiteral("</ROOT>"));
}

// Name, basis, state and comment of every position, depth-first, with
// its depth.
QStringList Dump(const TChapterNodes &nodes, int depth = 0)
{
    QStringList out;
    for (const auto &n : nodes) {
        // One dot per level of depth goes in front of the name, so a position two levels down
        // reads "..Наследует|П1-2-1|1|<b>частично</b>". The expected lists in the tests depend on
        // this exact layout.
        out << QStringLiteral("%1%2|%3|%4|%5").arg(QString(depth, QLatin1Char('.')), n->Name, n->Obosnov).arg(n->State).arg(n->Comment);
        // Children come straight after their parent, so the list checks the order of the positions
        // as well as their nesting.
        out << Dump(n->Children, depth + 1);
    }
    return out;
}

// Each position exercises one reading rule. A blank NR or NU falls back to the other language.
// STATE 258 is read as 2 (258 - 256), and an unreadable STATE "x" gives 0 and drops its comment.
// The {b} marks become HTML tags. A SOSTAV inside another element, such as П1-9 in OTHER, is not a
// position.
const QString Sample = QStringLiteral(
    "<SOSTAV NR=\"Книга П1\" NU=\"Книга П1 укр\" OB=\"П1\">"
    "  <SOSTAV NR=\"Таблица 1\" NU=\" \" OB=\"П1-1\"/>"
    "  <OTHER><SOSTAV NR=\"спрятан\" OB=\"П1-9\"/></OTHER>"
    "  <SOSTAV NR=\" \" NU=\"Тільки укр\" OB=\"П1-2\" STATE=\"258\" STATE_COMMENT=\"{b}частично{/b}\">"
    "    <SOSTAV NR=\"Наследует\" NU=\"Успадковує\" OB=\"П1-2-1\" STATE=\"1\"/>"
    "  </SOSTAV>"
    "  <SOSTAV NR=\"Отменена\" OB=\"П1-3\" STATE=\"1\"><SOSTAV NR=\"Внутри\" OB=\"П1-3-1\"/></SOSTAV>"
    "  <SOSTAV NR=\"Плохое\" OB=\"П1-4\" STATE=\"x\" STATE_COMMENT=\"не читается\"/>"
    "</SOSTAV>"
    "<SOSTAV NR=\"Верх отменен\" OB=\"П2\" STATE=\"1\"/>"
    "<IGNORED NR=\"нет\"/>");

TEST(ChapterXml, PositionsStatesCommentsAndNames)
{
    struct Case {
        int lang;
        bool showHidden;
        QStringList dump;
    };
    // With showHidden off, positions of state 1 go together with their children: "Внутри" has
    // state 0 but disappears with "Отменена". The comment of П1-2 passes down to П1-2-1, which has
    // none of its own, while state 1 of П1-3 does not pass down to П1-3-1.
    const Case cases[] = {
        {0, true,
         {QStringLiteral("Книга П1|П1|0|"), QStringLiteral(".Таблица 1|П1-1|0|"),
          QStringLiteral(".Тільки укр|П1-2|2|<b>частично</b>"), QStringLiteral("..Наследует|П1-2-1|1|<b>частично</b>"),
          QStringLiteral(".Отменена|П1-3|1|"), QStringLiteral("..Внутри|П1-3-1|0|"), QStringLiteral(".Плохое|П1-4|0|"),
          QStringLiteral("Верх отменен|П2|1|")}},
        {1, false,
         {QStringLiteral("Книга П1 укр|П1|0|"), QStringLiteral(".Таблица 1|П1-1|0|"),
          QStringLiteral(".Тільки укр|П1-2|2|<b>частично</b>"), QStringLiteral(".Плохое|П1-4|0|")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lang);
        const TChapterNodes nodes = LoadChapterXml(Xml(Sample), c.lang, c.showHidden, 0, 1);
        EXPECT_EQ(Dump(nodes), c.dump);
        // Fatal on purpose, because the checks below call front(), which is undefined on an empty
        // vector.
        ASSERT_FALSE(nodes.empty());
        EXPECT_EQ(nodes.front()->TpBook, 1);
        // The parent link is a plain pointer to a node owned by the list, so it is usable only
        // while nodes lives.
        EXPECT_EQ(nodes.front()->Children.front()->Parent, nodes.front().get());
    }
}

TEST(ChapterXml, OtherFormsAreNotRead)
{
    // In turn: an upper-case XML declaration, a UTF-8 byte order mark before the declaration, an
    // empty blob and binary bytes. Each must fail the form check and also throw when loaded
    // regardless.
    for (const QByteArray &blob : {QByteArray("<?XML version=\"1.0\"?><R/>"), QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\"?><R/>"),
                                   QByteArray(), QByteArray("\x01\x02garbage")}) {
        EXPECT_FALSE(IsChapterXml(blob));
        EXPECT_THROW(LoadChapterXml(blob, 0, true, 0, 1), EChapterError);
    }
    EXPECT_TRUE(IsChapterXml(Xml(QString())));
    // This text begins with a proper declaration but leaves SOSTAV unclosed, so a parse failure
    // must surface as the same exception type as a wrong form.
    EXPECT_THROW(LoadChapterXml(QByteArray("<?xml version=\"1.0\"?><R><SOSTAV></R>"), 0, true, 0, 1), EChapterError);
}

TEST(ChapterXml, SearchNodeFindsTheTableOfABasis)
{
    const TChapterNodes nodes = LoadChapterXml(
        Xml(QStringLiteral("<SOSTAV NR=\"Книга П1\" OB=\"П1\"><SOSTAV NR=\"Таблица 1\" OB=\"П1-1\"/></SOSTAV>"
                           "<SOSTAV NR=\"Книга П2\" OB=\"П2\">"
                           "  <SOSTAV NR=\"Раздел без кода\" OB=\" \"><SOSTAV NR=\"Таблица 1\" OB=\"П2-1\"/></SOSTAV>"
                           "  <SOSTAV NR=\"Заголовок\" OB=\"\"/>"
                           "  <SOSTAV NR=\"Таблица 2\" OB=\"П2-2\"/>"
                           "</SOSTAV>")),
        0, true, 0, 1);
    // The separator keeps two results apart: a heading found with an empty basis gives
    // "Заголовок|", while no node at all gives an empty string.
    auto found = [&](const QString &basis) {
        const TChapterNode *n = SearchNode(nodes, basis, 0);
        return n ? n->Name + QLatin1Char('|') + n->Obosnov : QString();
    };
    // The basis of a rate leads to the table that contains it: П1-1-5 has no position of its own
    // and stops at П1-1.
    EXPECT_EQ(found(QStringLiteral("П1-1-5")), QStringLiteral("Таблица 1|П1-1"));
    // Both books have a "Таблица 1", so only the basis in the result shows that the right one was
    // found, here below a section whose own basis is blank.
    EXPECT_EQ(found(QStringLiteral("П2-1")), QStringLiteral("Таблица 1|П2-1"));
    // A heading without a basis is compared through the position after it.
    EXPECT_EQ(found(QStringLiteral("П2-2-1")), QStringLiteral("Заголовок|"));
    // A known book is not enough: П2 exists, but without a table for П2-7 the search returns null
    // and does not settle for the book.
    EXPECT_EQ(found(QStringLiteral("П2-7")), QString());
    EXPECT_EQ(found(QStringLiteral("П3-1")), QString());
}

TEST(ChapterFindList, WordsRowsAndPage)
{
    ScopedLanguage language(QStringLiteral("ru"));
    const TChapterNodes nodes = LoadChapterXml(
        Xml(QStringLiteral("<SOSTAV NR=\"Жилые дома &lt;b&gt;\" OB=\"П1-1\"/><SOSTAV NR=\"Домики\" OB=\"П1-2\"/>")), 0,
        true, 0, 7);
    struct Case {
        QString text;
        int rows;
    };
    // Matching ignores case and accepts part of a word, so "дом" finds both "дома" and "Домики",
    // and "ДОМА" only the first. Spaces count: a trailing or doubled space leaves no rows, as does
    // an empty text.
    for (const Case &c : {Case{QStringLiteral("дом"), 2}, Case{QStringLiteral("ДОМА"), 1}, Case{QStringLiteral("дом "), 0},
                          Case{QStringLiteral("жилые  дома"), 0}, Case{QStringLiteral("жилые дома"), 1},
                          Case{QString(), 0}}) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ChapterFindRows(nodes, ChapterFindWords(c.text)).count(QStringLiteral("<tr>")), c.rows);
    }
    const QString rows = ChapterFindRows(nodes, ChapterFindWords(QStringLiteral("жилые")));
    // The 7 in the link is the last argument given to LoadChapterXml above, and the basis follows
    // the equals sign.
    EXPECT_TRUE(rows.contains(QStringLiteral("<a href=\"0@7=П1-1\">П1-1</a>"))) << rows.toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("дома &lt;b&gt;")));
    EXPECT_FALSE(rows.contains(QStringLiteral("<b>\u003C/")));
    EXPECT_TRUE(ChapterFindPage(rows).contains(QStringLiteral("border-collapse: collapse")));
    EXPECT_TRUE(ChapterFindPage(QString()).contains(QStringLiteral("Нет записей удовлетворяющих условию поиска")));
    // Text search: one phrase, from a position on.
    EXPECT_EQ(SearchChapterText(nodes.front().get(), nodes, QStringLiteral("ДОМ"))->Obosnov, QStringLiteral("П1-1"));
    // The search includes the position it starts from: starting at the last one still finds П1-2.
    EXPECT_EQ(SearchChapterText(nodes.back().get(), nodes, QStringLiteral("дом"))->Obosnov, QStringLiteral("П1-2"));
    EXPECT_EQ(SearchChapterText(nodes.front().get(), nodes, QStringLiteral("  ")), nullptr);
}

// Stands in for the host and records only what the favourites commands hand over: the last list
// received and the number of saves.
class TFavHost : public INormBaseHost {
public:
    void SetStatusString(const QString &) override {}
    void SetProgressRz(int) override {}
    void MakeProgressStepRZ() override {}
    void SetLangNormBase(int) override {}
    void LoadFavoritesSborniki(const QStringList &favorites) override { Favorites = favorites; }
    void LoadProjectsForCopy(QMenu *, bool) override {}
    void SaveUserOptions() override { ++Saved; }
    QStringList Favorites;
    int Saved = 0;
};

class ChapterWindowTest : public ::testing::Test {
protected:
    ChapterWindowTest()
    {
        Language = 0;
        NormBaseHost = &Host;
        // The favourites belong to the shared current user, so they are set aside and cleared here
        // and put back in the destructor. Otherwise the count of one expected below would depend
        // on earlier contents.
        FSavedFavorites = CurUser().FavoriteSbornki;
        CurUser().FavoriteSbornki.clear();
    }
    ~ChapterWindowTest() override
    {
        // Runs before the Host member is destroyed, so the global pointer does not outlive its
        // target.
        NormBaseHost = nullptr;
        CurUser().FavoriteSbornki = FSavedFavorites;
    }
    static QString Current(QWidget *d)
    {
        QTreeWidgetItem *item = FindByName<QTreeWidget>(d, QStringLiteral("dxChapter"))->currentItem();
        return item ? item->text(1) : QString();
    }

    ScopedLanguage FLanguage{QStringLiteral("ru")};
    TNormbaseDm Db{TTestNormBase::Sample};
    // A reference into Db, so it must stay declared after it.
    TdmData &dm = Db.dm;
    TFavHost Host;

private:
    QStringList FSavedFavorites;
};

TEST_F(ChapterWindowTest, OpensAtTheTableSearchesAndPicksForTheWindow)
{
    auto w = std::make_unique<TfmEditDB>(nullptr, QStringLiteral("П1"), QStringLiteral("П1-2-1"), false);
    w->show();
    ProcessEvents();
    TBoxWatcher watcher;
    const QStringList &boxes = watcher.Texts;
    // The contents window is modal and holds up ChaptersDB, so everything done inside it has to
    // happen in the second callback.
    WithModal([&] { w->ChaptersDB(); },
              [&](QWidget *d) {
                  // The base window was opened at П1-2-1, and the contents open at the table above
                  // it.
                  EXPECT_EQ(Current(d), QStringLiteral("П1-2"));
                  EXPECT_FALSE(FindByName<QLabel>(d, QStringLiteral("pan_empty"))->isVisible());
                  EXPECT_FALSE(FindByName<QWidget>(d, QStringLiteral("pan_findlist"))->isVisible());
                  EXPECT_GT(FindByName<QListWidget>(d, QStringLiteral("gb_Sborniks"))->count(), 1);
                  auto *filter = FindByName<QLineEdit>(d, QStringLiteral("e_filter"));
                  filter->setText(QStringLiteral("ЦЕННИК"));
                  QTest::keyClick(filter, Qt::Key_Return);
                  EXPECT_TRUE(FindByName<QTreeWidget>(d, QStringLiteral("dxChapter"))->currentItem()->text(0).startsWith(
                      QStringLiteral("Ценник")));
                  EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
                  auto *find = FindByName<QTextBrowser>(d, QStringLiteral("hv_find"));
                  EXPECT_TRUE(FindByName<QWidget>(d, QStringLiteral("pan_findlist"))->isVisible());
                  EXPECT_TRUE(find->toPlainText().contains(QStringLiteral("на АСУТП")));
                  // Favourites: once, with its message.
                  d->findChild<QAction *>(QStringLiteral("actFavAdd"))->trigger();
                  d->findChild<QAction *>(QStringLiteral("actFavAdd"))->trigger();
                  // A find-list link of another family opens it at the position.
                  filter->setText(QStringLiteral("обследование"));
                  d->findChild<QAction *>(QStringLiteral("actSearch"))->trigger();
                  const QString html = find->toHtml();
                  const qsizetype at = html.indexOf(QStringLiteral("href=\""));
                  ASSERT_GE(at, 0);
                  // Cuts the link out of the HTML: the 6 skips href=" and the length runs to the
                  // closing quote. With at = 10 and the closing quote at 24, it takes 8 characters
                  // from 16.
                  const QString link = html.mid(at + 6, html.indexOf(QLatin1Char('"'), at + 6) - at - 6);
                  emit find->anchorClicked(QUrl(link));
                  EXPECT_TRUE(Current(d).startsWith(QStringLiteral("ПБ1"))) << Current(d).toStdString();
                  FindByName<QPushButton>(d, QStringLiteral("BtnOk"))->click();
              });
    // Both triggers save and show the message, but the second adds no duplicate: one favourite,
    // two saves, two messages.
    EXPECT_EQ(CurUser().FavoriteSbornki.size(), 1);
    EXPECT_EQ(Host.Favorites, CurUser().FavoriteSbornki);
    EXPECT_EQ(Host.Saved, 2);
    EXPECT_EQ(boxes.count(QStringLiteral("Позиция была успешно добавлена в \"Избранное\"")), 2);
    EXPECT_EQ(w->FSbornikNum, QStringLiteral("0ПБ1"));
}

TEST_F(ChapterWindowTest, AFamilyWithoutContentsShowsTheEmptyPanel)
{
    {
        TIBSQL q(dm.DB);
        q.SetSQL(QStringLiteral("update LISTBOOK set CHAPTER = null where TPBOOK = 1"));
        q.ExecQuery();
        // Committed before the contents window is created, so that its reading of the book finds
        // CHAPTER already null.
        q.Transaction().Commit();
    }
    TfmChapter chapters(nullptr, -1, TObosnovVEZ::MakeFullObosnov(QStringLiteral("П1-1")), true, 0);
    WithModal([&] { chapters.exec(); },
              [&](QWidget *d) {
                  EXPECT_TRUE(FindByName<QLabel>(d, QStringLiteral("pan_empty"))->isVisible());
                  EXPECT_EQ(FindByName<QTreeWidget>(d, QStringLiteral("dxChapter"))->topLevelItemCount(), 0);
                  FindByName<QPushButton>(d, QStringLiteral("BtnCancel"))->click();
              });
    // Leaving through Cancel must not count as a choice.
    EXPECT_FALSE(chapters.Apply);
}

} // namespace
