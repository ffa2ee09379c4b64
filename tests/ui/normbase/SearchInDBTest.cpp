// The search of rates by words of their names: the condition it builds, the
// searches over the sample base, the name each family gives, the results
// page and the hit limit.

#include "IBDatabase.h"
#include "IBSQL.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "UIBRascenkaDB.h"
#include "UdmSearch.h"
#include "Win1251.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// Tests the search without a window, over a sample or an empty base that SearchDb opens for each
// test. MakeSearchCondition turns the text and options into a where clause with numbered
// parameters; SearchInDB runs the search and fills the list of rates, the words and an HTML page.
// Run wraps one such search, while Count puts a clause into a bare count, for the option to hide
// cancelled rates, which Run does not take. Counts over the sample base depend on its contents;
// the tests on an empty base add their own rates.
class SearchDb {
public:
    explicit SearchDb(TTestNormBase base) : Dbs(base)
    {
        Db.SetDatabaseName(Dbs.Normative());
        Db.SetAccount(DefaultIBAccount());
        Db.Open();
        // Started once and kept open for the searches that follow. That is why rows added by the
        // tests are saved with CommitRetaining, which does not end the transaction.
        Db.DefaultTransaction().StartTransaction();
    }
    TSearchResults Run(const QString &text, TSearchParams params = spAllWords, bool whole = false,
                       const QStringList &region = {}, int lang = 0)
    {
        TSearchOptions o;
        o.SearchCondition = text;
        o.SearchParams = params;
        o.IsWholyWords = whole;
        o.SearchRegion = region;
        o.LangBase = lang;
        TSearchResults r;
        // A search without hits still returns true, with nCount 0. False is kept for a search that
        // did not run, as with a blank text.
        EXPECT_TRUE(SearchInDB(Db, &o, &r));
        return r;
    }
    int Count(const TSearchCondition &c)
    {
        TIBSQL q(Db);
        q.SetSQL(QStringLiteral("select count(*) from RASC where ") + c.Where);
        // Value i belongs to :Pi. The numbers run on through the whole clause, so with two books
        // in the region these take P0 and P1 and the first word takes P2.
        for (int i = 0; i < c.Params.size(); ++i)
            q.ParamByName(QStringLiteral("P%1").arg(i)).SetString(c.Params[i]);
        q.ExecQuery();
        const int n = q.Fields(0).AsInteger();
        q.Close();
        return n;
    }
    ScopedLanguage Language{QStringLiteral("ru")};
    TTestDatabases Dbs;
    // Declared after Dbs and so destroyed before it: the connection goes away before the databases
    // it uses.
    TIBDatabase Db;
};

QStringList Codes(const TSearchResults &r)
{
    QStringList out;
    for (const QString &e : r.FindRascList)
        out << e.section(QLatin1Char('='), 0, 0);
    return out;
}

} // namespace

TEST(SearchCondition, StatementTextsAndParameters)
{
    // The escape character lets a typed percent sign or underscore stand for itself in the
    // pattern.
    const QString name = QStringLiteral("SEARCHNAME like :P%1 escape '\\'");
    // A part of a word is sought as "%ДОМ%" and a whole word as "% ДОМ %", with the spaces as its
    // borders. Exact wording uses the bordered form even when whole is false, and squeezes the
    // spaces, so "дом   сад" becomes "% ДОМ САД %". Double spaces between words add no word, but a
    // leading space does give an empty first word with the pattern "%%".
    struct Case {
        QString text;
        TSearchParams params;
        bool whole;
        QStringList region;
        int lang;
        bool hide;
        QString where;
        QStringList values;
        QStringList words;
    } cases[] = {
        {QStringLiteral("дом"), spOneWord, false, {}, 0, false, QStringLiteral("(") + name.arg(0) + QStringLiteral(")"),
         {QStringLiteral("%ДОМ%")}, {QStringLiteral("ДОМ")}},
        {QStringLiteral("дом  сад"), spOneWord, true, {}, 0, false,
         QStringLiteral("(") + name.arg(0) + QStringLiteral(" or ") + name.arg(1) + QStringLiteral(")"),
         {QStringLiteral("% ДОМ %"), QStringLiteral("% САД %")}, {QStringLiteral("ДОМ"), QStringLiteral("САД")}},
        {QStringLiteral("дом сад"), spAllWords, false, {}, 1, false,
         QStringLiteral("(SEARCHNAMEUA like :P0 escape '\\' and SEARCHNAMEUA like :P1 escape '\\')"),
         {QStringLiteral("%ДОМ%"), QStringLiteral("%САД%")}, {QStringLiteral("ДОМ"), QStringLiteral("САД")}},
        {QStringLiteral("дом   сад"), spExactWording, false, {}, 0, false, name.arg(0),
         {QStringLiteral("% ДОМ САД %")}, {QStringLiteral("ДОМ САД")}},
        {QStringLiteral("100%_x\\'"), spOneWord, false, {QStringLiteral("00П1"), QStringLiteral("00И1")}, 0, true,
         QStringLiteral("(OBOSNOV like :P0 escape '\\' or OBOSNOV like :P1 escape '\\') and (") + name.arg(2)
             + QStringLiteral(") and (STATE <> 1 or STATE is null)"),
         {QStringLiteral("00П1%"), QStringLiteral("00И1%"), QStringLiteral("%100\\%\\_X\\\\'%")},
         {QStringLiteral("100%_X\\'")}},
        {QStringLiteral(" дом"), spOneWord, false, {}, 0, false,
         QStringLiteral("(") + name.arg(0) + QStringLiteral(" or ") + name.arg(1) + QStringLiteral(")"),
         {QStringLiteral("%%"), QStringLiteral("%ДОМ%")}, {QString(), QStringLiteral("ДОМ")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // In the case with special characters, the pattern gets a backslash before the percent
        // sign, the underscore and the backslash, while Words keeps them as typed. The apostrophe
        // is not doubled, because values are bound as parameters and not written into the
        // statement.
        const TSearchCondition got = MakeSearchCondition(c.text, c.params, c.whole, c.region, c.lang, c.hide);
        EXPECT_EQ(got.Where, c.where);
        EXPECT_EQ(got.Params, c.values);
        EXPECT_EQ(got.Words, c.words);
    }
}

TEST(SearchInDB, FindsBySampleNames)
{
    SearchDb s(TTestNormBase::Sample);
    EXPECT_EQ(s.Run(QStringLiteral("образец")).nCount, 19);
    EXPECT_EQ(s.Run(QStringLiteral("жилой  дом"), spAllWords).nCount, 3);
    // No name has both words, but two names have one of them, which separates the all-words mode
    // from the any-word mode.
    EXPECT_EQ(s.Run(QStringLiteral("школа навес"), spAllWords).nCount, 0);
    EXPECT_EQ(s.Run(QStringLiteral("школа навес"), spOneWord).nCount, 2);
    EXPECT_EQ(s.Run(QStringLiteral("шко"), spOneWord, false).nCount, 2); // ШКОЛА, ШКОЛЫ
    EXPECT_EQ(s.Run(QStringLiteral("шко"), spOneWord, true).nCount, 0);
    // Exact wording depends on the order of the words: the same two reversed find nothing.
    EXPECT_EQ(s.Run(QStringLiteral("дом общей"), spExactWording).nCount, 3);
    EXPECT_EQ(s.Run(QStringLiteral("общей дом"), spExactWording).nCount, 0);
    EXPECT_EQ(s.Run(QStringLiteral("образец"), spAllWords, false, {QStringLiteral("00П1")}).nCount, 8);
    // Books in the region are joined by "or", so the hits of П2 and Н2 add up.
    EXPECT_EQ(s.Run(QStringLiteral("образец"), spAllWords, false, {QStringLiteral("00П2"), QStringLiteral("00Н2")})
                  .nCount,
              5);
    // The quick search lists cancelled rates; the condition of the dialog can leave them out.
    EXPECT_EQ(s.Run(QStringLiteral("отменена")).nCount, 2);
    // The last argument adds "STATE <> 1 or STATE is null". The null part matters: in SQL a
    // comparison with null is not true, so rates without a state would otherwise drop out as well.
    EXPECT_EQ(s.Count(MakeSearchCondition(QStringLiteral("отменена"), spAllWords, false, {}, 0, true)), 0);
    // Typed "%" and "_" are ordinary characters.
    EXPECT_EQ(s.Run(QStringLiteral("%")).nCount, 0);
    // Unescaped, an underscore matches any single character, so this search would find every name
    // that is not empty.
    EXPECT_EQ(s.Run(QStringLiteral("_")).nCount, 0);
    // Results come in basis order, words upper-cased.
    const TSearchResults r = s.Run(QStringLiteral("обследование"));
    EXPECT_EQ(r.SearchWords, QStringList{QStringLiteral("ОБСЛЕДОВАНИЕ")});
    EXPECT_EQ(Codes(r), (QStringList{QStringLiteral("ПБ1-1-1"), QStringLiteral("ПБ1-1-2")}));
}

// The language selects the column that is searched, but the listed name is read from the rate's
// record. A search for "зразок" can therefore list a Russian name, as it does for Н2-1-1.
TEST(SearchInDB, NameComesFromTheRecordOfItsFamily)
{
    SearchDb s(TTestNormBase::Sample);
    // Constructive metal always in Russian, inspection always in Ukrainian,
    // standard rates in the base language.
    const QStringList expected[2] = {
        {QStringLiteral("Н2-1-1=Площадки обслуживания оборудования (образец)"),
         QStringLiteral("П1-2-2=Детский сад на 50-300 мест (образец)"),
         QStringLiteral("ПБ1-1-1=Візуальне обстеження фундаментів (зразок)")},
        {QStringLiteral("Н2-1-1=Площадки обслуживания оборудования (образец)"),
         QStringLiteral("П1-2-2=Дитячий садок на 50-300 місць (зразок)"),
         QStringLiteral("ПБ1-1-1=Візуальне обстеження фундаментів (зразок)")},
    };
    for (int lang : {0, 1}) {
        SCOPED_TRACE(lang);
        const TSearchResults r = s.Run(lang ? QStringLiteral("зразок") : QStringLiteral("образец"), spAllWords, false,
                                       {}, lang);
        ASSERT_EQ(r.FindRascList.size(), 19);
        for (const QString &e : expected[lang])
            EXPECT_TRUE(r.FindRascList.contains(e)) << e.toStdString();
    }
}

TEST(SearchInDB, PageHeadTailAndNotFound)
{
    // The length is counted in bytes and pins the fixed start of the page, so a single added
    // character shows up here.
    EXPECT_EQ(SearchPageHead().size(), 109);
    EXPECT_FALSE(SearchPageHead().contains('\n'));
    EXPECT_EQ(SearchPageTail(), QByteArray("</table></font></body></html>"));
    EXPECT_EQ(SearchPageTail().size(), 29);

    SearchDb s(TTestNormBase::Sample);
    const TSearchResults found = s.Run(QStringLiteral("кровли"));
    // The page is kept as Windows-1251 bytes and has to be decoded before it is compared with
    // Unicode text.
    const QString page = FromWin1251(found.HtmlMem.Bytes());
    EXPECT_TRUE(found.HtmlMem.Bytes().startsWith(SearchPageHead()));
    EXPECT_TRUE(found.HtmlMem.Bytes().endsWith(SearchPageTail()));
    // The link holds the full basis, padded with zeros to 20 characters, while the reader sees the
    // short code. The window finds the rate by the full form.
    EXPECT_TRUE(page.contains(QStringLiteral("<a href=\"0ПБ10001000200000000\">ПБ1-1-2</a>"))) << page.toStdString();

    const TSearchResults none = s.Run(QStringLiteral("нетакогослова"));
    EXPECT_EQ(none.nCount, 0);
    EXPECT_TRUE(none.HtmlMem.Bytes().startsWith(SearchPageHead()));
    const QString empty = FromWin1251(none.HtmlMem.Bytes());
    // The page for no hits offers commands in place of rates; the window acts on these two names
    // when such a link is clicked.
    EXPECT_TRUE(empty.contains(QStringLiteral("href=\"cmd_SearchInBase\"")));
    EXPECT_TRUE(empty.contains(QStringLiteral("href=\"cmd_Close\"")));
}

TEST(SearchInDB, BlankTextOrMissingRecordsDoNothing)
{
    SearchDb s(TTestNormBase::Empty);
    TSearchOptions o;
    TSearchResults r;
    o.SearchCondition = QStringLiteral("   ");
    EXPECT_FALSE(SearchInDB(s.Db, &o, &r));
    // With a usable text in place, only the missing record can be the reason for the two refusals
    // below.
    o.SearchCondition = QStringLiteral("дом");
    EXPECT_FALSE(SearchInDB(s.Db, nullptr, &r));
    EXPECT_FALSE(SearchInDB(s.Db, &o, nullptr));
    // A refused search writes no page, not even the one for no hits.
    EXPECT_EQ(r.HtmlMem.Size(), 0);
}

namespace {

// Rates of book П9 named `name` + their number, each in table 1.
void AddRates(TIBDatabase &db, int count, const QString &name)
{
    TIBSQL q(db);
    for (int i = 1; i <= count; ++i) {
        TIBRascenkaUa rate;
        rate.setObosnov(QStringLiteral("П9-1-%1").arg(i));
        rate.SetName(0, name + QString::number(i));
        rate.SetName(1, name + QString::number(i));
        InsertIBRascRow(q, rate);
    }
    // Saves the rows but keeps the transaction open, so the search can follow at once.
    q.Transaction().CommitRetaining();
}

} // namespace

TEST(SearchInDB, ListsAtMostAThousandRatesAndStepsTheProgress)
{
    // 1000 rates just fill the limit and 1001 exceed it by one; both must give the same list and
    // the same progress calls.
    for (const int total : {1000, 1001}) {
        SCOPED_TRACE(total);
        SearchDb s(TTestNormBase::Empty);
        AddRates(s.Db, total, QStringLiteral("Расценка "));
        std::vector<std::tuple<QString, int, int>> calls;
        TSearchOptions o;
        o.SearchCondition = QStringLiteral("расценка");
        TSearchResults r;
        ASSERT_TRUE(SearchInDB(s.Db, &o, &r, [&](const QString &t, int c, int p) { calls.emplace_back(t, c, p); }));
        EXPECT_EQ(r.nCount, 1000);
        EXPECT_EQ(r.FindRascList.size(), 1000);
        EXPECT_EQ(r.FindRascList.first(), QStringLiteral("П9-1-1=Расценка 1"));
        // Order follows the padded basis. Sorted by the short code, П9-1-1000 would stand before
        // П9-1-2 and could not be last.
        EXPECT_EQ(r.FindRascList.last(), QStringLiteral("П9-1-1000=Расценка 1000"));
        // Two opening calls, one step for each of the 1000 listed rates and one closing call make
        // 1003. The first call announces the number of rates, already cut to the limit.
        ASSERT_EQ(calls.size(), 1003u);
        EXPECT_EQ(calls[0], std::make_tuple(QStringLiteral("Поиск в нормативной базе"), 1000, 0));
        EXPECT_EQ(calls[1], std::make_tuple(QStringLiteral("Поиск в нормативной базе"), 0xFFFF, 0));
        EXPECT_EQ(calls[2], std::make_tuple(QStringLiteral("Поиск в нормативной базе"), 0xFFFF, -1));
        EXPECT_EQ(calls.back(), std::make_tuple(QString(), 0, 0));
    }
}

TEST(SearchInDB, NamesAndCodesAreEscapedBeforeMarking)
{
    SearchDb s(TTestNormBase::Empty);
    AddRates(s.Db, 1, QStringLiteral("Труба <b>&\tкран "));
    const TSearchResults r = s.Run(QStringLiteral("кран"));
    ASSERT_EQ(r.nCount, 1);
    // The list keeps the name unescaped; only the tab has turned into a space.
    EXPECT_EQ(r.FindRascList.first(), QStringLiteral("П9-1-1=Труба <b>& кран 1"));
    const QString page = FromWin1251(r.HtmlMem.Bytes());
    // Escaping comes before marking, so the bold tag around the hit is real markup while the one
    // from the name is shown as text. In the other order the marks themselves would be escaped.
    EXPECT_TRUE(page.contains(QStringLiteral("<td>Труба &lt;b&gt;&amp; <b><span style=\"background-color: #ffff00\">")))
        << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("Труба <b>")));
}

TEST(SearchInDB, AFailingProgressStepEndsTheSearchAndClearsTheProgress)
{
    SearchDb s(TTestNormBase::Sample);
    TSearchOptions o;
    o.SearchCondition = QStringLiteral("образец");
    TSearchResults r;
    std::vector<int> counts;
    try {
        SearchInDB(s.Db, &o, &r, [&](const QString &, int c, int p) {
            counts.push_back(c);
            // The value -1 marks a step, so the error is thrown on the first rate, after the two
            // opening calls.
            if (p == -1)
                throw std::runtime_error("no window");
        });
        FAIL() << "no error";
    } catch (const ESearchError &e) {
        // The search reports the failure as its own error type, with its own message first and the
        // text of the original error on the next line.
        EXPECT_EQ(e.Message(), QStringLiteral("Ошибка при формировании строки результатов\nno window"));
    }
    // 19 hits are announced, the second opening call and the failing step follow, and the closing
    // 0 is still sent, so the progress does not stay on screen after an error.
    EXPECT_EQ(counts, (std::vector<int>{19, 0xFFFF, 0xFFFF, 0}));
}

namespace {

// A rate of basis `code` named `name` in both languages.
void AddRate(TIBSQL &q, const QString &code, const QString &name)
{
    TIBRascenkaUa rate;
    rate.setObosnov(code);
    rate.SetName(0, name);
    rate.SetName(1, name);
    InsertIBRascRow(q, rate);
}

} // namespace

// A rate is read by its basis, from the first of its rows: a basis of
// several rows lists each matching row under the name of its first row; a
// row without a record lists an empty name.
TEST(SearchInDB, ARateIsNamedByTheFirstRowOfItsBasis)
{
    SearchDb s(TTestNormBase::Empty);
    {
        TIBSQL q(s.Db);
        AddRate(q, QStringLiteral("П9-1-1"), QStringLiteral("Первая кран"));
        AddRate(q, QStringLiteral("П9-1-1"), QStringLiteral("Вторая кран"));
        AddRate(q, QStringLiteral("П9-1-2"), QStringLiteral("Без записи кран"));
        // Takes away the record but leaves the text that is searched. The rate is still found by
        // "записи", yet has no name to list.
        q.SetSQL(QStringLiteral("update RASC set RS = null where OBOSNOV = :OBOSNOV"));
        // The column holds the full basis, so the short code has to be widened or the update would
        // match no row.
        q.ParamByName(QStringLiteral("OBOSNOV")).SetString(TObosnovVEZ::MakeFullObosnov(QStringLiteral("П9-1-2")));
        q.ExecQuery();
        q.Close();
        q.Transaction().CommitRetaining();
    }
    const struct {
        QString text;
        QStringList entries;
    } cases[] = {
        {QStringLiteral("кран"),
         {QStringLiteral("П9-1-1=Первая кран"), QStringLiteral("П9-1-1=Первая кран"), QStringLiteral("П9-1-2=")}},
        {QStringLiteral("вторая"), {QStringLiteral("П9-1-1=Первая кран")}},
        {QStringLiteral("записи"), {QStringLiteral("П9-1-2=")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const TSearchResults r = s.Run(c.text);
        EXPECT_EQ(r.FindRascList, c.entries);
        // Hits are counted by rows, not by different codes: "кран" gives three, two of them for
        // П9-1-1.
        EXPECT_EQ(r.nCount, c.entries.size());
    }
}

// After Clear a record can serve the next search without leftovers. The language stays because it
// belongs to the base and not to one query.
TEST(SearchRecords, ClearKeepsTheLanguageOnly)
{
    // Each field gets a value that differs from its cleared one, otherwise a Clear that does
    // nothing could pass.
    TSearchOptions o;
    o.SearchCondition = QStringLiteral("дом");
    o.SearchParams = spExactWording;
    o.IsWholyWords = true;
    o.SearchRegion << QStringLiteral("00П1");
    o.LangBase = 1;
    o.Clear();
    EXPECT_TRUE(o.SearchCondition.isEmpty());
    EXPECT_EQ(o.SearchParams, spOneWord);
    EXPECT_FALSE(o.IsWholyWords);
    EXPECT_TRUE(o.SearchRegion.isEmpty());
    EXPECT_EQ(o.LangBase, 1);

    TSearchResults r;
    r.HtmlMem.Write("x", 1);
    r.HtmlString = QStringLiteral("x");
    r.nCount = 3;
    r.FindRascList << QStringLiteral("a=b");
    r.SearchWords << QStringLiteral("A");
    r.Clear();
    EXPECT_EQ(r.HtmlMem.Size(), 0);
    EXPECT_TRUE(r.HtmlString.isEmpty() && r.FindRascList.isEmpty() && r.SearchWords.isEmpty());
    EXPECT_EQ(r.nCount, 0);
}
