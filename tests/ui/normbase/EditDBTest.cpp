// The normative base window on small bases written by our own record
// writers: books, tables and rates with their placeholders, going to codes,
// columns by family, technical parts, corrections of a rate, the search hits
// page, favourites and the main window's commands reaching the one window.

#include "GuiTestSupport.h"
#include "NormbaseTestSupport.h"
#include "IBSQL.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UBorvinaProgram.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "UClassPopravka.h"
#include "UClassRascenkaBase.h"
#include "UClassUserParams.h"
#include "UConstStr.h"
#include "UEditDBData.h"
#include "UMainForm.h"
#include "UNormBaseHost.h"
#include "UNormBaseWriter.h"
#include "UParamsDef.h"
#include "URascTreeModel.h"
#include "UdmData.h"
#include "UdmIni.h"
#include "UUsersDatabase.h"
#include "UfmEditDB.h"
#include "UfmPopravki.h"
#include "UfrPopravki.h"
#include "UfrTech.h"
#include "fmQVMessageBoxU.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Builds small normative bases in memory, writes them to a test database and checks what the
// normative base window, its correction frames and the main window show and store. FixtureBase
// assembles the records with the Add helpers, and Full turns short codes into the full form used
// for comparing and storing. EditDBTest writes that base, opens dm.DB and points the globals
// dmData and NormBaseHost at its own members; this has to happen before a window is built. Open
// then creates the window and runs the event loop, after which tests find widgets by object name,
// act on them and read the models back.
QString Full(const QString &code) { return TObosnovVEZ::MakeFullObosnov(code); }

// The reference points into base.Books, and adding another book may move the elements. FixtureBase
// therefore finishes one book's tables and rates before it adds the next.
TNbBook &AddBook(TNormBase &base, const QString &code, int tpBook, const QString &ru, const QString &ua)
{
    TNbBook b;
    // The book code is cut out of a table code: П1 is extended to П1-1, brought to full form, and
    // its book part is kept.
    b.Code = TObosnovVEZ::GetBook(Full(code + QStringLiteral("-1")));
    b.TpBook = tpBook;
    b.Name = {ru, ua};
    base.Books.push_back(std::move(b));
    return base.Books.back();
}

// Leaving ua out gives the table an empty Ukrainian name, which the check of the grey fallback
// name needs.
void AddTable(TNbBook &book, const QString &code, const QString &ru, const QString &ua = QString())
{
    book.Tables.push_back({Full(code), 0, {ru, ua}, 0});
}

// The rate takes its family number from the book, so the book must already have its TpBook. Index
// 0 of the names is Russian and index 1 Ukrainian, the same numbers as the global Language. A
// formula is given just for the survey rate, whose cost column shows it.
void AddRate(TNbBook &book, const QString &code, double a, double b, const QString &formula = QString())
{
    auto rec = std::make_unique<TIBRascenkaUa>();
    rec->ClearRasc();
    rec->setObosnov(code);
    rec->tpBook = book.TpBook;
    rec->SetName(0, QStringLiteral("Расценка ") + code);
    rec->SetName(1, QStringLiteral("Розцінка ") + code);
    rec->Size[0] = QStringLiteral("1 объект");
    rec->A = a;
    rec->B = b;
    rec->FormulaCalc = formula;
    rec->Sostav[0] = QStringLiteral("Состав работ ") + code;
    // The record is handed over to the book here; rec is empty afterwards.
    book.Rates.push_back({std::move(rec), 0});
}

// Makes one correction that applies to several code ranges. The value is written both as the
// current and as the default one, and each range becomes a separate link, so a basis lying in two
// ranges later yields two rows.
void AddPopr(TNormBase &base, const QString &code, const QString &name, int typeCalc, double value, bool toProc,
             const QStringList &ranges)
{
    auto p = std::make_unique<TPopravka>();
    p->Code = Full(code);
    p->Name[0] = name;
    p->FValue = p->FDefVal = value;
    p->TypeCalc = static_cast<uint8_t>(typeCalc);
    p->PoprToProc = toProc;
    std::vector<TNbRange> links;
    for (const QString &r : ranges) {
        // The lists are new for each range because ReadObosnovDiap appends to them; with shared
        // lists, index 0 would give the first range every time.
        QStringList low, high;
        ReadObosnovDiap(r, low, high);
        links.push_back({low[0], high[0]});
    }
    base.Corrections.push_back({std::move(p), std::move(links)});
}

// Families 1 (design), 3 (survey) and 5 (inspection): books П1 (two tables,
// the second without rates), П2, П10, П13А, П4 (a table whose code is the
// prefix of a longer one), И1 and ПБ1 (a table without rates).
TNormBase FixtureBase()
{
    TNormBase base;
    base.Families = {{1, {QStringLiteral("Проектные работы"), QStringLiteral("Проектні роботи")}},
                     {3, {QStringLiteral("Изыскания"), QStringLiteral("Вишукування")}},
                     {5, {QStringLiteral("Обследование"), QStringLiteral("Обстеження")}}};
    TNbBook &p1 = AddBook(base, QStringLiteral("П1"), 1, QStringLiteral("Сборник П1"), QStringLiteral("Збірник П1"));
    AddTable(p1, QStringLiteral("П1-1"), QStringLiteral("Жилые дома: таблица"), QStringLiteral("Житлові будинки"));
    // No rate is added for this table, so the window has to show a placeholder row under it.
    AddTable(p1, QStringLiteral("П1-2"), QStringLiteral("Без расценок"));
    AddRate(p1, QStringLiteral("П1-1-1"), 100, 2);
    AddRate(p1, QStringLiteral("П1-1-2"), 200, 3);
    TNbBook &p2 = AddBook(base, QStringLiteral("П2"), 1, QStringLiteral("Сборник П2"), QStringLiteral("Збірник П2"));
    AddTable(p2, QStringLiteral("П2-1"), QStringLiteral("Таблица П2-1"), QStringLiteral("Таблиця П2-1"));
    AddRate(p2, QStringLiteral("П2-1-1"), 300, 4);
    TNbBook &p10 = AddBook(base, QStringLiteral("П10"), 1, QStringLiteral("Сборник П10"), QString());
    AddTable(p10, QStringLiteral("П10-1"), QStringLiteral("Таблица П10-1"));
    AddRate(p10, QStringLiteral("П10-1-1"), 10, 1);
    TNbBook &p13 = AddBook(base, QStringLiteral("П13А"), 1, QStringLiteral("Сборник П13А"), QString());
    AddTable(p13, QStringLiteral("П13А-1"), QStringLiteral("Таблица П13А-1"));
    AddRate(p13, QStringLiteral("П13А-1-1"), 10, 1);
    TNbBook &p4 = AddBook(base, QStringLiteral("П4"), 1, QStringLiteral("Сборник П4"), QString());
    AddTable(p4, QStringLiteral("П4-12"), QStringLiteral("Таблица П4-12"));
    AddTable(p4, QStringLiteral("П4-12-ОВОС"), QStringLiteral("Таблица П4-12-ОВОС"));
    AddRate(p4, QStringLiteral("П4-12-1"), 1, 1);
    AddRate(p4, QStringLiteral("П4-12-ОВОС-1"), 2, 2);
    TNbBook &i1 = AddBook(base, QStringLiteral("И1"), 3, QStringLiteral("Сборник И1"), QString());
    AddTable(i1, QStringLiteral("И1-1"), QStringLiteral("Таблица И1-1"));
    // A is 0 and B is 7, so a cost cell showing "A*0.5" can only have come from the formula.
    AddRate(i1, QStringLiteral("И1-1-1"), 0, 7, QStringLiteral("A*0.5"));
    TNbBook &pb = AddBook(base, QStringLiteral("ПБ1"), 5, QStringLiteral("Сборник ПБ1"), QString());
    AddTable(pb, QStringLiteral("ПБ1-1"), QStringLiteral("Таблица ПБ1-1"));

    // The first three corrections hold П1-1-1 through the whole book, through its table, and
    // through both the rate and its table. The fourth belongs to П2 and must stay out of every
    // list made for П1.
    AddPopr(base, QStringLiteral("П1-99-1"), QStringLiteral("Сложность"), 0, 1.1, false, {QStringLiteral("П1")});
    AddPopr(base, QStringLiteral("П1-99-2"), QStringLiteral("Пересчет"), 14, 1.3, false, {QStringLiteral("П1-1")});
    AddPopr(base, QStringLiteral("П1-99-3"), QStringLiteral("К видам работ"), 0, 1.2, true,
            {QStringLiteral("П1-1-1"), QStringLiteral("П1-1")});
    AddPopr(base, QStringLiteral("П2-99-1"), QStringLiteral("Чужая"), 0, 1.4, false, {QStringLiteral("П2")});

    // The first number is the code that CurrentTchCode reports and the second the section, 10 or
    // 30. Sections without a record, such as 20, must come out as unavailable.
    base.TechParts.push_back({1, 10, QStringLiteral("<html><body>Общие указания П1</body></html>"), {}});
    base.TechParts.push_back({2, 30, QStringLiteral("<html><body>Таблица П1-1</body></html>"), {}});
    QStringList low, high;
    ReadObosnovDiap(QStringLiteral("П1"), low, high);
    // The second call appends to the same lists, so index 0 holds the range of the book П1 and
    // index 1 that of the table П1-1. The links below rely on this order.
    ReadObosnovDiap(QStringLiteral("П1-1"), low, high);
    base.TechParts[0].Links.push_back({low[0], high[0]});
    base.TechParts[1].Links.push_back({low[1], high[1]});
    return base;
}

// Takes the main window's place behind NormBaseHost. Status texts pile up in call order, while the
// favourites are replaced by the latest list; progress calls are ignored.
class TRecordingHost : public INormBaseHost {
public:
    void SetStatusString(const QString &text) override { Status << text; }
    void SetProgressRz(int) override {}
    void MakeProgressStepRZ() override {}
    // The language switch goes straight to the global Language, which the models read.
    void SetLangNormBase(int lang) override { Language = lang; }
    void LoadFavoritesSborniki(const QStringList &favorites) override { Favorites = favorites; }
    void LoadProjectsForCopy(QMenu *, bool) override {}
    QStringList Status;
    QStringList Favorites;
};

// Gives each test its own databases, an open connection and a recording host. The constructor
// swaps the globals over and the destructor puts them back, which also happens when an ASSERT
// leaves a test early.
class EditDBTest : public ::testing::Test {
protected:
    explicit EditDBTest(TTestNormBase kind = TTestNormBase::Empty) : Dbs(kind)
    {
        // Just the empty base is filled with the fixture; the sample base comes with its own rows
        // and is opened as it is.
        if (kind == TTestNormBase::Empty) {
            TIBDatabase ndi;
            ndi.SetDatabaseName(Dbs.Normative());
            ndi.SetAccount(DefaultIBAccount());
            ndi.Open();
            WriteNormBase(ndi, FixtureBase());
            // The writing connection is closed before dm.DB opens the same database, so the tests
            // read finished data through a connection of their own.
            ndi.Close();
        }
        dm.DB.SetDatabaseName(Dbs.Normative());
        dm.DB.SetAccount(DefaultIBAccount());
        dm.DB.Open();
        FSavedDm = dmData;
        dmData = &dm;
        NormBaseHost = &Host;
        Language = 0;
        FSavedFavorites = CurUser().FavoriteSbornki;
    }
    // This body runs before the members are destroyed, so the globals stop pointing at dm and Host
    // while both still exist.
    ~EditDBTest() override
    {
        dmData = FSavedDm;
        NormBaseHost = nullptr;
        Language = 0;
        CurUser().FavoriteSbornki = FSavedFavorites;
    }

    // The window is shown and its pending events are run before a test sees it, as visibility,
    // layout and clicks by position depend on that. The fixed size is also what the window state
    // test expects to read back.
    std::unique_ptr<TfmEditDB> Open(const QString &book, const QString &rate = QString())
    {
        auto w = std::make_unique<TfmEditDB>(nullptr, book, rate, true);
        w->resize(1200, 800);
        w->show();
        ProcessEvents();
        return w;
    }
    static QString FocusedCode(const TfmEditDB &w)
    {
        // A focused rate wins over its table. With neither focused the result is an empty string,
        // so a comparison with a code fails without a crash.
        const TIBRascenkaParent *r = w.FocusedRate();
        return r ? r->getObosnov() : w.FocusedTable() ? w.FocusedTable()->FShifr : QString();
    }

    // Dbs comes before dm so that it is built first and destroyed last: the connection is gone
    // before the databases it uses.
    TTestDatabases Dbs;
    TdmData dm;
    TRecordingHost Host;
    // Fixes the decimal comma and the blank between thousands, so that texts such as "100,00" do
    // not depend on the machine's settings.
    ScopedRegionalSettings FSettings{QChar(','), QChar(' ')};
    ScopedLanguage FLanguage{QStringLiteral("ru")};

private:
    TdmData *FSavedDm = nullptr;
    QStringList FSavedFavorites;
};

// Reads the top-level rows as the user sees them, in shown order. A missing tree gives an empty
// list.
QStringList BookNums(TfmEditDB &w)
{
    auto *tree = FindByName<QTreeView>(&w, QStringLiteral("dxBooks"));
    QStringList nums;
    for (int i = 0; tree && i < tree->model()->rowCount(); ++i)
        nums << tree->model()->index(i, 0).data().toString();
    return nums;
}

TEST_F(EditDBTest, BooksSortByLetterThenNumberAndTablesCarryPlaceholders)
{
    auto w = Open(QStringLiteral("П1"));
    // Sorting is by the number inside the code: plain text order would put П10 before П2. The
    // trailing letter of П13А does not disturb it.
    EXPECT_EQ(BookNums(*w), (QStringList{QStringLiteral("П1"), QStringLiteral("П2"), QStringLiteral("П4"),
                                         QStringLiteral("П10"), QStringLiteral("П13А")}));
    auto *families = FindByName<QComboBox>(w.get(), QStringLiteral("cbox_books"));
    EXPECT_EQ(families->count(), 3);
    EXPECT_EQ(families->currentData().toInt(), 1);
    // The window keeps the book code padded to four characters: П1 becomes 00П1, П10 becomes 0П10,
    // and П13А already fills them.
    EXPECT_EQ(w->FSbornikNum, QStringLiteral("00П1"));
    EXPECT_TRUE(Host.Status.contains(QStringLiteral("П1 Сборник П1")));

    TRascTreeModel *m = w->RascModel();
    ASSERT_EQ(m->TableCount(), 2);
    // The first table is read and expanded; the second keeps its placeholder.
    EXPECT_EQ(m->RateCount(0), 2);
    EXPECT_FALSE(m->IsTableUnread(0));
    // The placeholder counts as a rate row, so a table without rates reports 1 and not 0.
    ASSERT_EQ(m->RateCount(1), 1);
    const QModelIndex ph = m->RateIndex(1, 0, rcName);
    EXPECT_EQ(ph.data().toString(), QStringLiteral("Расценки данной таблицы находятся на стадии внесения!"));
    EXPECT_EQ(ph.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(128, 0, 0));
    auto *tree = FindByName<QTreeView>(w.get(), QStringLiteral("dxRasc"));
    // Opening the table again tries to read it again, as it still counts as unread. The old
    // placeholder must not be joined by a second one.
    tree->expand(m->TableIndex(1));
    tree->collapse(m->TableIndex(1));
    tree->expand(m->TableIndex(1));
    EXPECT_EQ(m->RateCount(1), 1);
    EXPECT_TRUE(m->IsTableUnread(1));

    // Cells of a rate and a grey fallback name in the other language.
    EXPECT_EQ(m->RateIndex(0, 0, rcObosnov).data().toString(), QStringLiteral("П1-1-1"));
    EXPECT_EQ(m->RateIndex(0, 0, rcA).data().toString(), QStringLiteral("100,00"));
    EXPECT_EQ(m->RateIndex(0, 0, rcDo).data().toString(), QString());
    // Nothing is reloaded after the switch: the model picks the name by Language each time a cell
    // is asked for.
    Language = 1;
    EXPECT_EQ(m->TableIndex(1, rcName).data().toString(), QStringLiteral("Без расценок"));
    EXPECT_EQ(m->TableIndex(1, rcName).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::gray));
    // Table П1-1 has a Ukrainian name, so no fallback is needed and no colour is set.
    EXPECT_FALSE(m->TableIndex(0, rcName).data(Qt::ForegroundRole).isValid());
}

// Opens one book of each family and checks every column both ways: those listed must be visible
// and all others hidden.
TEST_F(EditDBTest, ColumnsAndPlaceholdersFollowTheFamily)
{
    struct TCase {
        const char *Book;
        std::vector<int> Shown;
        const char *Placeholder; // of the last table, or none
    };
    // The placeholders of the design and inspection families differ in a single word, "на стадии"
    // against "в стадии", so the whole text is compared.
    const TCase cases[] = {
        {"П1", {rcObosnov, rcName, rcSize, rcA, rcB}, "Расценки данной таблицы находятся на стадии внесения!"},
        {"И1", {rcObosnov, rcName, rcSize, rcCost}, nullptr},
        {"ПБ1", {rcObosnov, rcName, rcSize, rcTrud}, "Расценки данной таблицы находятся в стадии внесения!"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Book);
        auto w = Open(QString::fromUtf8(c.Book));
        auto *tree = FindByName<QTreeView>(w.get(), QStringLiteral("dxRasc"));
        for (int col = 0; col < rcCount; ++col) {
            const bool shown = std::find(c.Shown.begin(), c.Shown.end(), col) != c.Shown.end();
            EXPECT_EQ(!tree->isColumnHidden(col), shown) << col;
        }
        TRascTreeModel *m = w->RascModel();
        if (c.Placeholder) {
            EXPECT_EQ(m->RateIndex(m->TableCount() - 1, 0, rcName).data().toString(), QString::fromUtf8(c.Placeholder));
        }
    }
    // A survey rate's cost is its formula text.
    auto w = Open(QStringLiteral("И1"));
    // The formula stands in the cell as text and is not calculated.
    EXPECT_EQ(w->RascModel()->RateIndex(0, 0, rcCost).data().toString(), QStringLiteral("A*0.5"));

    // The special tables of the design books explain where their rates are.
    EXPECT_TRUE(PlaceholderText(Full(QStringLiteral("П8-2"))).contains(QStringLiteral("поправок к таблице П8-1")));
    EXPECT_TRUE(PlaceholderText(Full(QStringLiteral("П38-18"))).contains(QStringLiteral("П38-18.")));
    EXPECT_TRUE(PlaceholderText(Full(QStringLiteral("П62-51"))).contains(QStringLiteral("индекс \"А\"")));
}

TEST_F(EditDBTest, GoingToACode)
{
    auto w = Open(QStringLiteral("П1"));
    struct TCase {
        const char *Text;
        bool Found;
        const char *Book;    // the current book afterwards
        const char *Focused; // the focused row's code afterwards
    };
    // The cases run in this order in one window, and each starts from the book and row the case
    // before left. "-1-2" means П1-1-2 just because П1 is still open, and П2-9-9 stays on П2-1
    // because the line above it went there. Moving a case changes what the next ones must expect.
    const TCase cases[] = {
        {"*П2-1-1", false, "00П1", "П1-1"}, // words, never a code
        {"   ", false, "00П1", "П1-1"},
        {"-1-2", true, "00П1", "П1-1-2"},     // in the current book
        {"п2-1-1", true, "00П2", "П2-1-1"},   // another book's code opens it
        {"П2-1-9", true, "00П2", "П2-1"},     // no such rate: its table
        {"П2-9-9", false, "00П2", "П2-1"},    // no such table
        {"П10", true, "0П10", "П10-1"},       // a book code opens the book
        {"П13А-1-1", true, "П13А", "П13А-1-1"},
        {"П9-1-1", false, "П13А", "П13А-1-1"}, // another book's unknown code: nothing changes
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        // A failed search must leave both the book and the focused row as they were, so all three
        // values are checked for found and unfound codes alike.
        EXPECT_EQ(w->SearchRasc(QString::fromUtf8(c.Text), false), c.Found);
        EXPECT_EQ(w->FSbornikNum, QString::fromUtf8(c.Book));
        EXPECT_EQ(FocusedCode(*w), QString::fromUtf8(c.Focused));
    }
}

TEST_F(EditDBTest, OpeningAtAnUnknownCodeLoadsNothing)
{
    // The fixture has no book П9. The window still opens, but even the list of families stays
    // empty.
    auto w = Open(QString(), QStringLiteral("П9-1-1"));
    EXPECT_EQ(FindByName<QComboBox>(w.get(), QStringLiteral("cbox_books"))->count(), 0);
    EXPECT_TRUE(BookNums(*w).isEmpty());
    EXPECT_EQ(w->RascModel()->TableCount(), 0);

    // Opening at a rate of a book opens the book, its table and the rate.
    auto other = Open(QString(), QStringLiteral("П2-1-1"));
    EXPECT_EQ(other->FSbornikNum, QStringLiteral("00П2"));
    EXPECT_EQ(FocusedCode(*other), QStringLiteral("П2-1-1"));
}

TEST_F(EditDBTest, ALongerTableIsKeptOutAndRatesAreNotDuplicated)
{
    auto w = Open(QStringLiteral("П4"));
    TRascTreeModel *m = w->RascModel();
    ASSERT_EQ(m->TableCount(), 2);
    EXPECT_EQ(m->Table(0)->FShifr, QStringLiteral("П4-12"));
    EXPECT_EQ(m->Table(1)->FShifr, QStringLiteral("П4-12-ОВОС"));
    // The code П4-12-ОВОС-1 also begins with П4-12, so picking rates by prefix alone would give
    // this table two rates.
    ASSERT_EQ(m->RateCount(0), 1);
    EXPECT_EQ(m->Rate(0, 0)->getObosnov(), QStringLiteral("П4-12-1"));

    auto *tree = FindByName<QTreeView>(w.get(), QStringLiteral("dxRasc"));
    // The table has been read but is now closed. The search must open it again to focus the rate,
    // without adding the rate a second time.
    tree->collapse(m->TableIndex(0));
    EXPECT_TRUE(w->SearchRasc(QStringLiteral("П4-12-1"), false));
    EXPECT_TRUE(tree->isExpanded(m->TableIndex(0)));
    EXPECT_EQ(m->RateCount(0), 1);
    EXPECT_TRUE(w->SearchRasc(QStringLiteral("П4-12-ОВОС-1"), false));
    EXPECT_EQ(FocusedCode(*w), QStringLiteral("П4-12-ОВОС-1"));
    EXPECT_EQ(m->RateCount(1), 1);
    // Closing and opening everything once more must find the rates already there, so both counts
    // stay at 1.
    tree->collapseAll();
    for (int t = 0; t < m->TableCount(); ++t)
        tree->expand(m->TableIndex(t));
    EXPECT_EQ(m->RateCount(0), 1);
    EXPECT_EQ(m->RateCount(1), 1);
}

// Uses the technical part frame on its own, without the window. LoadCount tells whether a call
// really loaded a document or kept the one on show.
TEST_F(EditDBTest, TechnicalPartSections)
{
    TfrTech fr;
    fr.Init();
    // Section 0 asks for no particular section. On a new frame that gives section 10; later calls
    // with 0 keep the section chosen last.
    fr.LoadTech(Full(QStringLiteral("П1-1-1")), viNone, 0);
    EXPECT_EQ(fr.CurrentType(), 10);
    EXPECT_EQ(fr.CurrentTchCode(), 1);
    EXPECT_TRUE(fr.View()->toPlainText().contains(QStringLiteral("Общие указания П1")));
    // The property tells which sections have a document for this basis. The fixture links section
    // 10 to the whole book and 30 to table П1-1, and both hold П1-1-1.
    EXPECT_TRUE(fr.SectionAction(10)->property("available").toBool());
    EXPECT_TRUE(fr.SectionAction(30)->property("available").toBool());
    EXPECT_FALSE(fr.SectionAction(20)->property("available").toBool());
    const int loads = fr.LoadCount();
    // Another rate under the same range: the same document stays.
    fr.LoadTech(Full(QStringLiteral("П1-1-2")), viNone, 0);
    EXPECT_EQ(fr.LoadCount(), loads);
    // The table section; then section 0 keeps it.
    fr.SectionAction(30)->trigger();
    EXPECT_EQ(fr.CurrentType(), 30);
    EXPECT_TRUE(fr.View()->toPlainText().contains(QStringLiteral("Таблица П1-1")));
    fr.LoadTech(Full(QStringLiteral("П1-1-1")), viNone, 0);
    EXPECT_EQ(fr.CurrentType(), 30);
    // Just the click on section 30 loaded something; going back to П1-1-1 within the same table
    // range did not.
    EXPECT_EQ(fr.LoadCount(), loads + 1);
    // A survey rate renames section 40; a design rate restores it.
    fr.LoadTech(Full(QStringLiteral("И1-1-1")), viEngGeodez, 0);
    EXPECT_EQ(fr.SectionAction(40)->text(), QStringLiteral("Характеристика категорий сложности"));
    // No technical part is linked to the book И1, and the page offers opening in MS WORD instead
    // of a text.
    EXPECT_TRUE(fr.View()->toPlainText().contains(QStringLiteral("Открыть в MS WORD")));
    fr.LoadTech(Full(QStringLiteral("П1-1-1")), viNone, 0);
    EXPECT_EQ(fr.SectionAction(40)->text(), QStringLiteral("Виды работ"));
}

// Checks the filter of ReadPopravki first and then the frame that shows its rows. The basis is
// П1-1-1 throughout, so П2-99-1 must not appear in any result.
TEST_F(EditDBTest, CorrectionsOfABasis)
{
    TIBSQL q(dm.DB);
    const QString basis = Full(QStringLiteral("П1-1-1"));
    // One code comes out for each row and not for each correction, so c3 stands twice where both
    // of its ranges match.
    auto codes = [&](const TPoprFilter &f) {
        QStringList out;
        for (const TPoprRow &r : ReadPopravki(q, basis, f))
            out << fn_GetBasis(r.Popr->Code);
        return out;
    };
    const QString c1 = QStringLiteral("П1-99-1"), c2 = QStringLiteral("П1-99-2"), c3 = QStringLiteral("П1-99-3");
    struct TCase {
        TPoprFilter Filter;
        QStringList Expected;
    };
    // The middle field combines a range choice with a bit. Kind 6 is 2 plus 4: 2 leaves c2, c3 and
    // c3, and 4 then drops c2 with its TypeCalc 14.
    const TCase cases[] = {
        {{}, {c1, c2, c3, c3}},                                // two ranges of c3 hold the basis
        {{QString(), 1}, {c1}},                                // to the book
        {{QString(), 2}, {c2, c3, c3}},                        // all but the whole book
        {{QString(), 4}, {c1, c3, c3}},                        // bit 2 leaves out TypeCalc 14
        {{QString(), 6}, {c3, c3}},                            // bit 2 with a range
        {{QString(), 0, true}, {c3, c3}},                      // only for kinds of design works
        {{QStringLiteral("1,1"), 0}, {c1}},                    // the norm, not a name
        {{QStringLiteral("  видам "), 0}, {c3, c3}},           // a word of the name
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Filter.Name.toStdString() + " " + std::to_string(c.Filter.Kind));
        EXPECT_EQ(codes(c.Filter), c.Expected);
    }

    // The frame: one row per range, the ranges in short form.
    TfrPopravki fr;
    fr.LoadPopravki(basis, QString(), 0);
    ASSERT_EQ(fr.RowCount(), 4);
    auto *tree = FindByName<QTreeView>(&fr, QStringLiteral("dxPopr"));
    QStringList ranges;
    for (int i = 0; i < 4; ++i)
        ranges << tree->model()->index(i, 1).data().toString();
    // Sorted because the test does not care which of the two rows of П1-99-3 comes first.
    ranges.sort();
    EXPECT_EQ(ranges, (QStringList{QStringLiteral("П1"), QStringLiteral("П1-1"), QStringLiteral("П1-1"),
                                   QStringLiteral("П1-1-1")}));
    // No correction: the empty panel with the basis on its second line.
    fr.LoadPopravki(Full(QStringLiteral("П10-1-1")), QString(), 0);
    EXPECT_EQ(fr.RowCount(), 0);
    EXPECT_EQ(FindByName<QLabel>(&fr, QStringLiteral("lbEmpty"))->text(),
              QStringLiteral("Нет ни одной поправки по выбранной позиции\n") + Full(QStringLiteral("П10-1-1")));
}

// Checks how the type of calculation and the value become a formula. Type 1 subtracts the value
// from one, so 0.2 gives "1 - 0.20" and 0.8; types 0 and 3 write the value itself with two
// decimals. Type 5 keeps the formula it has, so "2*3" gives 6 and the value 1 plays no part.
TEST(EditDBCorrections, ApplyingACorrectionMakesItsFormula)
{
    struct TCase {
        int TypeCalc;
        double Value;
        const char *Formula;
        const char *Expected;
        double Result;
    };
    const TCase cases[] = {
        {1, 0.2, "", "1 - 0.20", 0.8},
        {0, 1.15, "", "1.15", 1.15},
        {3, 2, "", "2.00", 2},
        {5, 1, "2*3", "2*3", 6},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Expected);
        TPopravka p;
        p.TypeCalc = static_cast<uint8_t>(c.TypeCalc);
        p.FValue = c.Value;
        p.Formula = QString::fromUtf8(c.Formula);
        // An empty string means success; otherwise the result is the error text.
        EXPECT_EQ(PreparePoprToApply(p), QString());
        EXPECT_EQ(p.Formula, QString::fromUtf8(c.Expected));
        EXPECT_DOUBLE_EQ(p.get_Value(), c.Result);
    }
    TPopravka bad;
    bad.TypeCalc = 5;
    bad.FValue = 3;
    bad.Formula = QStringLiteral("abc");
    EXPECT_NE(PreparePoprToApply(bad), QString());
    // With a formula that cannot be calculated, the correction falls back on its plain value, 3.
    EXPECT_DOUBLE_EQ(bad.get_Value(), 3);
}

// Uses the frame with a list built in memory, so no database is needed. One formula is edited four
// times, with a number, an empty text, a wrong text and Escape, and after each the stored formula
// or the panel is checked.
TEST(EditDBCorrections, TheValueIsEditedInPlace)
{
    // This test has no EditDBTest behind it, so it sets the separators itself; the coefficient
    // "1,32" depends on them.
    ScopedRegionalSettings settings{QChar(','), QChar(' ')};
    TCollPopravka list;
    for (double v : {1.1, 1.2}) {
        auto p = std::make_unique<TPopravka>();
        p->Code = Full(QStringLiteral("П1-99-%1").arg(list.GetCount() + 1));
        p->Name[0] = QStringLiteral("Поправка");
        p->FValue = p->FDefVal = v;
        // QString::number writes a point whatever the settings are, which is why the editor later
        // opens with "1.1" while the result shows a comma.
        p->Formula = QString::number(v);
        list.Add(std::move(p));
    }
    TfrPopravki fr;
    fr.SetProperty(true, false);
    fr.resize(900, 300);
    fr.show();
    fr.LoadPopravkiFromRasc(list, QString());
    int changes = 0;
    // Set after the list is loaded, so that the counter sees just the edits.
    fr.OnChangeDataNeed = [&] { ++changes; };
    // The result is the product of the values: 1.1 times 1.2 is 1.32. After the first value
    // becomes 2 it is 2.40.
    EXPECT_EQ(fr.ResultKoeff(), QStringLiteral("1,32"));
    auto *tree = FindByName<QTreeView>(&fr, QStringLiteral("dxPopr"));
    auto *panel = FindByName<QWidget>(&fr, QStringLiteral("panFormula"));
    auto *edit = FindByName<QLineEdit>(&fr, QStringLiteral("edFormula"));
    // The view accepts a double click only on an item it has seen pressed, hence the single click
    // before it. The position is worked out anew on each call.
    auto open = [&] {
        const QPoint at = tree->visualRect(tree->model()->index(0, 4)).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        ProcessEvents();
    };
    open();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("1.1"));
    edit->setText(QStringLiteral("2"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_DOUBLE_EQ(fr.Popr().GetItem(0)->get_Value(), 2);
    EXPECT_EQ(fr.ResultKoeff(), QStringLiteral("2,40"));
    EXPECT_EQ(changes, 1);
    // An empty text keeps the formula; a wrong one is refused and reopened.
    open();
    edit->clear();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(fr.Popr().GetItem(0)->Formula, QStringLiteral("2"));
    open();
    edit->setText(QStringLiteral("abc"));
    {
        TBoxWatcher boxes(IDOK);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(boxes.Texts.size(), 1);
    }
    // After the refusal the editor is open again with the wrong text selected, so typing replaces
    // it, while the stored formula is still the last good one.
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(edit->selectedText(), QStringLiteral("abc"));
    EXPECT_EQ(fr.Popr().GetItem(0)->Formula, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(fr.Popr().GetItem(0)->get_Value(), 2);
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    // One more than after the first edit: of the empty text, the refused "abc" and Escape, just
    // one was reported as a change.
    EXPECT_EQ(changes, 2);
}

namespace {

// A rate line of a project with the correction П1-99-1 applied.
std::unique_ptr<TRascenkaBase> LineWithCorrection()
{
    auto line = std::make_unique<TRascenkaBase>(tpBase);
    line->SetObosnov(QStringLiteral("П1-1-1"));
    line->Name = QStringLiteral("Расценка П1-1-1");
    auto p = std::make_unique<TPopravka>();
    p->Code = Full(QStringLiteral("П1-99-1"));
    p->Name[0] = QStringLiteral("Сложность");
    p->FValue = p->FDefVal = 1.1;
    p->Formula = QStringLiteral("1.10");
    // The line's own list takes the correction over. TfmPopravki must leave this list alone until
    // its caller takes the result.
    line->Poprav->Add(std::move(p));
    return line;
}

QStringList RowCodes(TfrPopravki *fr)
{
    // Reads the first column as displayed. In the base's list that is the whole code, so it can be
    // compared with the short codes.
    QStringList codes;
    for (int i = 0; i < fr->RowCount(); ++i)
        codes << fr->Grid()->model()->index(i, 0).data().toString();
    return codes;
}

// The applied list's codes (its grid shows only book and table).
QStringList AppliedCodes(const TfmPopravki &fm)
{
    QStringList codes;
    // The list keeps full codes; fn_GetBasis shortens them to the form used in the expected
    // values.
    for (int i = 0; i < fm.Popravki().GetCount(); ++i)
        codes << fn_GetBasis(fm.Popravki().GetItem(i)->Code);
    return codes;
}

} // namespace

// Goes through one session of the window: apply a correction, find it in the base's list, cancel
// another, then close with and without saving. The steps build on each other, so the lists
// expected later depend on all earlier ones.
TEST_F(EditDBTest, CorrectionListWindowAppliesAndCancelsCorrectionsOfALine)
{
    auto line = LineWithCorrection();
    TfmPopravki fm(nullptr, 1);
    fm.LoadRascProj(*line);
    fm.show();
    ProcessEvents();
    // Both lists are frames of the same class and are told apart by object name: frPopr holds what
    // the base offers, frApplied what the line has.
    auto *base = FindByName<TfrPopravki>(&fm, QStringLiteral("frPopr"));
    auto *applied = FindByName<TfrPopravki>(&fm, QStringLiteral("frApplied"));
    EXPECT_EQ(FindByName<QLabel>(&fm, QStringLiteral("lbObosnov"))->text(), QStringLiteral("П1-1-1"));
    EXPECT_EQ(FindByName<QLabel>(&fm, QStringLiteral("lbName"))->text(), QStringLiteral("Расценка П1-1-1"));
    const QString c1 = QStringLiteral("П1-99-1"), c2 = QStringLiteral("П1-99-2"), c3 = QStringLiteral("П1-99-3");
    ASSERT_EQ(RowCodes(base), (QStringList{c1, c2, c3, c3}));
    EXPECT_EQ(AppliedCodes(fm), QStringList{c1});
    EXPECT_EQ(RowCodes(applied), QStringList{QStringLiteral("П1-99")});
    // The correction already applied shows grey in the base's list.
    auto grey = [&](int row) { return base->Grid()->model()->index(row, 0).data(Qt::ForegroundRole) == QBrush(Qt::gray); };
    EXPECT_TRUE(grey(0));
    EXPECT_FALSE(grey(2));

    // Apply П1-99-3 (TypeCalc 0, 1.2): its formula is its value.
    ASSERT_TRUE(base->SetCurPopravka(Full(c3), false));
    FindByName<QAction>(&fm, QStringLiteral("actApplyPopr"))->trigger();
    EXPECT_EQ(AppliedCodes(fm), (QStringList{c1, c3}));
    EXPECT_EQ(fm.Popravki().GetItem(1)->Formula, QStringLiteral("1.20"));
    EXPECT_DOUBLE_EQ(fm.Popravki().GetItem(1)->get_Value(), 1.2);
    // The coefficient follows the list at once: 1.1 times 1.2.
    EXPECT_EQ(applied->ResultKoeff(), QStringLiteral("1,32"));
    EXPECT_TRUE(fm.Changed());
    // Row 2 is one of the two rows of П1-99-3. It turns grey on applying, without loading the
    // base's list again.
    EXPECT_TRUE(grey(2));
    EXPECT_EQ(line->Poprav->GetCount(), 1); // the line waits for the caller

    // A double click on the applied row's code finds it in the base's list.
    base->SetCurPopravka(Full(c1), false);
    const QPoint at = applied->Grid()->visualRect(applied->Grid()->model()->index(1, 0)).center();
    QTest::mouseClick(applied->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(applied->Grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(base->GetCurPopravka_ptr()->Code, Full(c3));

    // Cancel the focused applied correction after the question.
    applied->SetCurPopravka(Full(c1), false);
    {
        // The watcher answers Yes within this block, and its texts show that the question names
        // the focused correction.
        TBoxWatcher yes(IDYES);
        FindByName<QAction>(&fm, QStringLiteral("actCancelPopr"))->trigger();
        EXPECT_EQ(yes.Texts, QStringList{QStringLiteral("Отменить поправку П1-99-1?")});
    }
    EXPECT_EQ(AppliedCodes(fm), QStringList{c3});
    // Cancelling works the other way as well: the row of П1-99-1 loses its grey and can be applied
    // again.
    EXPECT_FALSE(grey(0));

    // The rate's tab disables applying and cancelling.
    auto *tabs = FindByName<QTabWidget>(&fm, QStringLiteral("pcMain"));
    tabs->setCurrentWidget(FindByName<QWidget>(&fm, QStringLiteral("tsRasc")));
    EXPECT_FALSE(FindByName<QAction>(&fm, QStringLiteral("actApplyPopr"))->isEnabled());
    EXPECT_FALSE(FindByName<QAction>(&fm, QStringLiteral("actCancelPopr"))->isEnabled());

    // Closing after a change asks once: Cancel stays, Yes applies.
    {
        TBoxWatcher cancel(IDCANCEL);
        fm.close();
        EXPECT_EQ(cancel.Texts.size(), 1);
    }
    EXPECT_TRUE(fm.isVisible());
    // The flag tells the caller whether to take the list over, so it must stay false while the
    // window is still open.
    EXPECT_FALSE(fm.apply);
    {
        TBoxWatcher yes(IDYES);
        // The exit action asks the same question as closing the window does.
        FindByName<QAction>(&fm, QStringLiteral("actExit"))->trigger();
        EXPECT_EQ(yes.Texts, QStringList{QStringLiteral("Список поправок был изменен, вы хотите сохранить изменения?")});
    }
    EXPECT_FALSE(fm.isVisible());
    EXPECT_TRUE(fm.apply);
    // The finished list is read from the form after it has closed, so the form has to outlive its
    // own closing.
    ASSERT_EQ(fm.Popravki().GetCount(), 1);
    EXPECT_EQ(fm.Popravki().GetItem(0)->Code, Full(c3));
}

TEST_F(EditDBTest, CorrectionListWindowUndoesChangesAndClosesQuietly)
{
    auto line = LineWithCorrection();
    TfmPopravki fm(nullptr, 1);
    fm.LoadRascProj(*line);
    fm.show();
    auto *applied = FindByName<TfrPopravki>(&fm, QStringLiteral("frApplied"));
    // Nothing focused in the applied list: nothing to cancel.
    applied->ClearGrid();
    {
        TBoxWatcher ok(IDOK);
        FindByName<QAction>(&fm, QStringLiteral("actCancelPopr"))->trigger();
        EXPECT_EQ(ok.Texts, QStringList{QStringLiteral("Не выбрана поправка!")});
    }
    FindByName<TfrPopravki>(&fm, QStringLiteral("frPopr"))->SetCurPopravka(Full(QStringLiteral("П1-99-3")), false);
    FindByName<QAction>(&fm, QStringLiteral("actApplyPopr"))->trigger();
    ASSERT_EQ(fm.Popravki().GetCount(), 2);
    {
        TBoxWatcher yes(IDYES);
        // Undoing brings back the list as it was loaded from the line, and the grid cleared above
        // is filled again with its one row.
        FindByName<QAction>(&fm, QStringLiteral("actCancelChanges"))->trigger();
        EXPECT_EQ(yes.Texts.size(), 1);
    }
    EXPECT_EQ(AppliedCodes(fm), QStringList{QStringLiteral("П1-99-1")});
    EXPECT_EQ(applied->RowCount(), 1);
    EXPECT_FALSE(fm.Changed());
    {
        // The watcher would answer a question if one came, so the test cannot hang; the empty list
        // of texts proves that none did.
        TBoxWatcher none(IDYES);
        fm.close();
        EXPECT_TRUE(none.Texts.isEmpty());
    }
    EXPECT_FALSE(fm.apply);
    // "Применить" closes with the list, without a question.
    TfmPopravki again(nullptr, 1);
    again.LoadRascProj(*line);
    again.show();
    FindByName<QAction>(&again, QStringLiteral("actApply"))->trigger();
    // The flag is set even though nothing was changed: this action accepts the list as it stands.
    EXPECT_TRUE(again.apply);
    EXPECT_FALSE(again.isVisible());
}

TEST_F(EditDBTest, TheRatesCorrectionListOpensFromThePageOfCorrections)
{
    auto w = Open(QStringLiteral("П1"));
    // The rate is focused before its page is opened, as the page shows the corrections of the
    // focused row.
    FindByName<QTreeView>(w.get(), QStringLiteral("dxRasc"))->setCurrentIndex(w->RascModel()->RateIndex(0, 0));
    FindByName<QTabWidget>(w.get(), QStringLiteral("pcBottom"))->setCurrentIndex(pgPopr);
    ProcessEvents();
    auto *page = FindByName<QTreeView>(w.get(), QStringLiteral("dxPopr"));
    const QPoint at = page->visualRect(page->model()->index(0, 2)).center();
    QStringList codes;
    // Both values start out as the opposite of what is expected, so the checks fail if the dialog
    // never appears and the callback does not run.
    bool appliedShown = true;
    int tabs = 0;
    ASSERT_TRUE(page->isVisible());
    QTest::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // The double click does not return while the dialog is open, so the second function has to do
    // its reading and then close the dialog through actExit.
    WithModal([&] { QTest::mouseDClick(page->viewport(), Qt::LeftButton, Qt::NoModifier, at); },
              [&](QWidget *dialog) {
                  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Список поправочных коэффициентов"));
                  codes = RowCodes(FindByName<TfrPopravki>(dialog, QStringLiteral("frPopr")));
                  appliedShown = FindByName<QWidget>(dialog, QStringLiteral("panApplied"))->isVisible();
                  tabs = FindByName<QTabWidget>(dialog, QStringLiteral("pcMain"))->count();
                  FindByName<QAction>(dialog, QStringLiteral("actExit"))->trigger();
              });
    EXPECT_EQ(codes.size(), 4);
    // Opened from the base there is no project line to change, so the panel of applied corrections
    // and the second tab are missing.
    EXPECT_FALSE(appliedShown);
    EXPECT_EQ(tabs, 1);
}

// The texts have to be escaped first and marked second. The other way round the marks would be
// escaped as well and show up as text.
TEST(EditDBSearchHits, DatabaseTextsAreEscapedBeforeWordsAreMarked)
{
    const QString html = SearchHitsHtml({{QStringLiteral("П1-1-1"), QStringLiteral("<img src=x> Труба & труба")}},
                                        {QStringLiteral("труба")});
    EXPECT_FALSE(html.contains(QStringLiteral("<img")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;img src=x&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("&amp;")));
    // Two marks, for "Труба" and "труба": the search word matches in either case.
    EXPECT_EQ(html.count(QStringLiteral("<b><span style=\"background-color: #ffff00\">")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"П1-1-1\">П1-1-1</a>")));
    // With no hits the result is empty, without even a page frame.
    EXPECT_EQ(SearchHitsHtml({}, {QStringLiteral("x")}), QString());
}

TEST_F(EditDBTest, TheHitsPageFiltersAndShowsTextsAsText)
{
    auto w = Open(QStringLiteral("П1"));
    // The first text looks like markup on purpose. Finding its tags in the plain text of the view
    // shows that they were displayed and not interpreted.
    w->ShowSearchResults({{QStringLiteral("П1-1-1"), QStringLiteral("<b>жирный</b> дом")},
                          {QStringLiteral("П1-1-2"), QStringLiteral("Сарай")}},
                         {QStringLiteral("дом")});
    auto *page = FindByName<QTabWidget>(w.get(), QStringLiteral("pcBottom"));
    EXPECT_TRUE(page->isTabVisible(pgSearch));
    auto *view = FindByName<QTextBrowser>(w.get(), QStringLiteral("htmlSearch"));
    EXPECT_TRUE(view->toPlainText().contains(QStringLiteral("<b>жирный</b> дом")));
    // The filter is typed in small letters and still finds "Сарай".
    FindByName<QComboBox>(w.get(), QStringLiteral("cbox_search"))->setCurrentText(QStringLiteral("сарай"));
    w->ApplyResultFilter();
    // A hit is kept as code and name joined by an equals sign. The filtered list is separate from
    // FFindRascList, which holds all hits until the results are closed.
    EXPECT_EQ(w->FFindRascListTemp, QStringList{QStringLiteral("П1-1-2=Сарай")});
    EXPECT_EQ(FindByName<QLabel>(w.get(), QStringLiteral("lbSearchStatus2"))->text(),
              QStringLiteral("Количество найденых позиций: 1"));
    w->CloseSearchResults();
    EXPECT_FALSE(page->isTabVisible(pgSearch));
    EXPECT_TRUE(w->FFindRascList.isEmpty());
}

TEST_F(EditDBTest, FavouritesKeepOneLinePerRow)
{
    // Works on the global current user. The list is emptied after the window is open, and the
    // fixture's destructor puts the old one back.
    auto w = Open(QStringLiteral("П1"));
    CurUser().FavoriteSbornki.clear();
    CurUser().FavSbornikSort = false;
    auto *tree = FindByName<QTreeView>(w.get(), QStringLiteral("dxRasc"));
    tree->setCurrentIndex(w->RascModel()->TableIndex(0));
    w->FavoritesAdd();
    // The second call on the same row must not add a second line.
    w->FavoritesAdd();
    // A line is the code, " : ", the Russian name, "@" and the Ukrainian name. The colon inside
    // "Жилые дома: таблица" is turned into a blank, which leaves two blanks there, so the colon
    // after the code stays the only one.
    const QString table = QStringLiteral("П1-1 : Жилые дома  таблица@Житлові будинки");
    EXPECT_EQ(CurUser().FavoriteSbornki, QStringList{table});
    tree->setCurrentIndex(w->RascModel()->RateIndex(0, 1));
    w->FavoritesAdd();
    EXPECT_EQ(CurUser().FavoriteSbornki,
              (QStringList{table, QStringLiteral("П1-1-2 : Расценка П1-1-2@Розцінка П1-1-2")}));
    // The host gets the whole list after an addition, not just the new line.
    EXPECT_EQ(Host.Favorites, CurUser().FavoriteSbornki);
    // A placeholder cannot be a favourite.
    tree->expand(w->RascModel()->TableIndex(1));
    // This is the placeholder row of table П1-2, which has no code of its own to store.
    tree->setCurrentIndex(w->RascModel()->RateIndex(1, 0));
    TBoxWatcher boxes(IDOK);
    w->FavoritesAdd();
    EXPECT_EQ(boxes.Texts, QStringList{QStringLiteral("Выбранный элемент не может быть добавлен в избранное")});
    EXPECT_EQ(CurUser().FavoriteSbornki.size(), 2);
}

// Moves the focus from a rate to a placeholder and checks that each page follows it.
TEST_F(EditDBTest, TheRatePagesShowTheFocusedRate)
{
    auto w = Open(QStringLiteral("П1"));
    auto *tree = FindByName<QTreeView>(w.get(), QStringLiteral("dxRasc"));
    tree->setCurrentIndex(w->RascModel()->RateIndex(0, 0));
    EXPECT_TRUE(FindByName<QPlainTextEdit>(w.get(), QStringLiteral("mmSostav"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("Состав работ П1-1-1")));
    // П1-99-1, П1-99-2 and two rows of П1-99-3.
    EXPECT_EQ(FindByName<QTreeView>(w.get(), QStringLiteral("dxPopr"))->model()->rowCount(), 4);
    // Focusing a rate also stores its full code as the current place in the shared parameters,
    // from which the main window opens the base later.
    EXPECT_EQ(ParamDef().CurSbornik(), Full(QStringLiteral("П1-1-1")));
    // The technical part page follows the focused row.
    auto *pages = FindByName<QTabWidget>(w.get(), QStringLiteral("pcBottom"));
    pages->setCurrentIndex(pgTech);
    auto *tech = FindByName<QTextBrowser>(w.get(), QStringLiteral("wbTech"));
    EXPECT_TRUE(tech->toPlainText().contains(QStringLiteral("Общие указания П1")));
    // A placeholder empties the pages.
    tree->setCurrentIndex(w->RascModel()->RateIndex(1, 0));
    EXPECT_TRUE(FindByName<QPlainTextEdit>(w.get(), QStringLiteral("mmSostav"))->toPlainText().isEmpty());
}

TEST_F(EditDBTest, WindowStateSaveKeepsTheFrameAndPanelSizes)
{
    TParamsDef &p = ParamDef();
    // The parameters are shared by the whole program, so the old values are kept here and written
    // back at the end.
    const TParamRect pos = p.NormBasePos();
    const int left = p.NormBaseLeft(), bottom = p.NormBaseBottom();
    const bool maximised = p.NormBaseMaximaize();
    auto w = Open(QStringLiteral("П1"));
    w->move(30, 40);
    ProcessEvents();
    // Set to the wrong value first; reading false afterwards proves that WindowStateSave wrote it.
    p.SetNormBaseMaximaize(true);
    w->WindowStateSave();
    // Width and height stand in the places of right and bottom.
    EXPECT_EQ(p.NormBasePos(), (TParamRect{w->x(), w->y(), 1200, 800}));
    EXPECT_FALSE(p.NormBaseMaximaize());
    EXPECT_EQ(p.NormBaseBottom(), FindByName<QTabWidget>(w.get(), QStringLiteral("pcBottom"))->height());
    // The width saved is that of the panel holding the book tree, not of the tree itself.
    EXPECT_EQ(p.NormBaseLeft(), FindByName<QTreeView>(w.get(), QStringLiteral("dxBooks"))->parentWidget()->width());
    EXPECT_GT(p.NormBaseLeft(), 0);
    p.SetNormBasePos(pos);
    p.SetNormBaseLeft(left);
    p.SetNormBaseBottom(bottom);
    p.SetNormBaseMaximaize(maximised);
}

// Uses the real main window instead of the recording host. Each command must act on the one
// existing child, so the number of children is checked again after each way of opening.
TEST_F(EditDBTest, TheMainWindowsCommandsReachTheOneWindow)
{
    TMainForm form(BorvinaMainFormLinks());
    // Has to be set before show(), which would otherwise start the program's initial run.
    form.SetRunInitOnShow(false);
    form.show();
    ProcessEvents();
    CurUser().FavoriteSbornki.clear();
    CurUser().FavSbornikSort = false;
    // The open command starts from the current place in the parameters, so the window must come up
    // at П2.
    ParamDef().SetCurSbornik(Full(QStringLiteral("П2")));
    form.Action(QStringLiteral("actOpenDB"))->trigger();
    ProcessEvents();
    ASSERT_EQ(form.Children().size(), 1);
    auto *w = dynamic_cast<TfmEditDB *>(form.Children().front());
    ASSERT_TRUE(w);
    EXPECT_EQ(w->FSbornikNum, QStringLiteral("00П2"));
    EXPECT_EQ(form.ActiveChild(), w);

    // By code: the same window goes to the rate.
    form.OpenNormBaseByObosnov(QStringLiteral("П1-1-2"), false);
    EXPECT_EQ(form.Children().size(), 1);
    EXPECT_EQ(FocusedCode(*w), QStringLiteral("П1-1-2"));

    // Favourites: the command adds the focused rate; its menu entry goes back.
    form.MenuClick(form.Action(QStringLiteral("actFavoritesAdd")));
    ASSERT_EQ(CurUser().FavoriteSbornki.size(), 1);
    EXPECT_TRUE(CurUser().FavoriteSbornki[0].startsWith(QStringLiteral("П1-1-2 : ")));
    auto *entry = form.findChild<QAction *>(QStringLiteral("mmFavorite0"));
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isVisible());
    // Leaves the rate first, so that coming back to П1-1-2 can be put down to the menu entry.
    EXPECT_TRUE(w->SearchRasc(QStringLiteral("П2-1-1"), false));
    entry->trigger();
    ProcessEvents();
    EXPECT_EQ(form.Children().size(), 1);
    EXPECT_EQ(FocusedCode(*w), QStringLiteral("П1-1-2"));

    // Open again: the same window, at the current book.
    form.Action(QStringLiteral("actOpenDB"))->trigger();
    ProcessEvents();
    EXPECT_EQ(form.Children().size(), 1);
    EXPECT_TRUE(w->isShowSbornikHide);
    // The fixture's host is put back while the main form still exists, so the global does not
    // outlive the form it may refer to.
    NormBaseHost = &Host;
}

// A favourite added from the main menu and one added from the rates'
// pop-up menu both reach the users database at once: a later login (a new
// run of the program) finds them.
TEST_F(EditDBTest, FavouritesAddedFromEitherMenuSurviveARestart)
{
    TdmIni ini;
    ini.SetCommandLine({});
    // IniDB_Connect returns an error text; an empty one means that the users database is open.
    ASSERT_EQ(ini.IniDB_Connect(QString(), QString(), Dbs.Users(), DefaultIBUserName, DefaultIBPassword,
                                QStringLiteral("3050")),
              QString());
    // The global is swapped for the local object, and the old pointer is kept to be put back
    // before ini goes out of scope.
    TdmIni *savedIni = std::exchange(dmIni, &ini);
    LoadLoggedInUser(ini, BuiltInAdminUser, BuiltInAdminUser, CurUser());
    // Without sorting the lines keep the order they were added in, which the checks by index below
    // rely on.
    CurUser().FavSbornikSort = false;
    {
        // The block closes the main window before the second login, as the end of a program run
        // would.
        TMainForm form(BorvinaMainFormLinks());
        form.SetRunInitOnShow(false);
        form.show();
        ProcessEvents();
        form.OpenNormBaseByObosnov(QStringLiteral("П1-1-2"), false);
        ProcessEvents();
        auto *w = dynamic_cast<TfmEditDB *>(form.ActiveChild());
        ASSERT_TRUE(w);
        form.MenuClick(form.Action(QStringLiteral("actFavoritesAdd")));
        auto *tree = FindByName<QTreeView>(w, QStringLiteral("dxRasc"));
        tree->setCurrentIndex(w->RascModel()->TableIndex(0));
        // This action belongs to the normative base window, while the one before was the main
        // form's. The table is focused first, so the two additions give two different lines.
        FindByName<QAction>(w, QStringLiteral("actFavAdd"))->trigger();
        EXPECT_EQ(CurUser().FavoriteSbornki.size(), 2);
    }
    // A fresh object, so whatever it holds was read from the database and not left over in
    // CurUser().
    TUserParams later;
    LoadLoggedInUser(ini, BuiltInAdminUser, BuiltInAdminUser, later);
    ASSERT_EQ(later.FavoriteSbornki.size(), 2);
    EXPECT_TRUE(later.FavoriteSbornki[0].startsWith(QStringLiteral("П1-1-2 : ")));
    EXPECT_TRUE(later.FavoriteSbornki[1].startsWith(QStringLiteral("П1-1 : ")));
    dmIni = savedIni;
    NormBaseHost = &Host;
}

// A host with one open estimate: the send menu's first entry names it.
class TOneEstimateHost : public TRecordingHost {
public:
    // Just makes the ready entry visible, as if one estimate were open. The window is expected to
    // call this without its menu having been shown.
    void LoadProjectsForCopy(QMenu *menu, bool) override
    {
        for (QAction *a : menu->actions())
            if (a->objectName() == QStringLiteral("mmRascToSmeta0"))
                a->setVisible(true);
    }
    void SendRascInProj(QAction *) override { ++Sent; }
    int Sent = 0;
};

TEST_F(EditDBTest, CtrlOneSendsTheRateBeforeThePopUpMenuWasEverOpened)
{
    // Declared before the window, so it is destroyed after it.
    TOneEstimateHost host;
    NormBaseHost = &host;
    auto w = Open(QStringLiteral("П1"), QStringLiteral("П1-1-1"));
    ASSERT_EQ(FocusedCode(*w), QStringLiteral("П1-1-1"));
    // Keyboard shortcuts reach the active window, so it is activated and the tree focused before
    // the key is sent.
    w->activateWindow();
    FindByName<QTreeView>(w.get(), QStringLiteral("dxRasc"))->setFocus();
    ProcessEvents();
    TypeKey(w.get(), Qt::Key_1, Qt::ControlModifier);
    ProcessEvents();
    // Exactly one: the shortcut must neither be lost nor fire twice.
    EXPECT_EQ(host.Sent, 1);
    NormBaseHost = &Host;
}

// Asks for the sample base, which makes the base class skip writing FixtureBase. Codes and counts
// from the fixture do not hold here.
class EditDBSampleTest : public EditDBTest {
protected:
    EditDBSampleTest() : EditDBTest(TTestNormBase::Sample) {}
};

TEST_F(EditDBSampleTest, TheSampleBaseOpensAtItsFirstRate)
{
    auto w = Open(QStringLiteral("П1"));
    // The checks ask for some rows and some text and not for exact values, since the contents come
    // from the sample base.
    ASSERT_GT(w->RascModel()->TableCount(), 0);
    ASSERT_GT(w->RascModel()->RateCount(0), 0);
    auto *tree = FindByName<QTreeView>(w.get(), QStringLiteral("dxRasc"));
    tree->setCurrentIndex(w->RascModel()->RateIndex(0, 0));
    ProcessEvents();
    EXPECT_FALSE(FindByName<QPlainTextEdit>(w.get(), QStringLiteral("mmSostav"))->toPlainText().trimmed().isEmpty());
    // A picture of the window is saved just when this variable names a directory; in an ordinary
    // run the block is skipped.
    if (const QByteArray dir = qgetenv("BORVINA_SHOT_DIR"); !dir.isEmpty()) {
        w->resize(1280, 860);
        ProcessEvents();
        w->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/normbase-window.png"));
    }
}

} // namespace
