// The SQL monitor's result page, its history and its connection, on a small
// database of this machine.
#include "IBSQL.h"
#include "TestSupport.h"
#include "USqlMonitor.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a temporary database with one table of two rows and an empty statement history.
// The columns cover what the page treats differently: numbers, text, a blob and a date.
class AdminSqlMonitor : public ::testing::Test {
protected:
    void SetUp() override
    {
        File = Dir.filePath(QStringLiteral("m.fdb"));
        // A connection of its own, closed before the test body runs, so the session under test
        // opens the file itself.
        TIBDatabase db;
        db.SetDatabaseName(File);
        db.SetAccount(DefaultIBAccount());
        db.SetForcedWrites(false);
        db.CreateDatabase();
        db.ExecuteImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER, NAME VARCHAR(30), AMOUNT DOUBLE PRECISION, "
                                           "B BLOB SUB_TYPE 0, DT DATE)"));
        // The first row holds markup and a value in each column; the second has blanks around its
        // text, an ampersand and NULLs.
        db.ExecuteImmediate(QStringLiteral("INSERT INTO T VALUES (1, '<script>x</script>', 2.5, 'bytes', '2024-03-05')"));
        db.ExecuteImmediate(QStringLiteral("INSERT INTO T VALUES (2, '  a & b  ', NULL, NULL, NULL)"));
        db.Close();
        // The history is kept outside the sessions, so entries left by another test would shift
        // the indexes that HistoryKeepsEachStatementOnce expects.
        SqlHistory().clear();
    }
    void TearDown() override { SqlHistory().clear(); }

    QTemporaryDir Dir;
    QString File;
};


TEST(AdminSqlMonitorPage, WidthsAndCellOpenings)
{
    // A width is the column's share of the summed weights in whole percent: 4 and 12 give 4/16 =
    // 25 and 12/16 = 75. Three columns of length 0 still share equally, 33 each with the remainder
    // dropped.
    const struct {
        std::vector<TSqlColumn> columns;
        std::vector<int> widths;
    } cases[] = {
        {{{QStringLiteral("A"), 496, 4}, {QStringLiteral("B"), 448, 12}}, {25, 75}},
        {{{QStringLiteral("A"), 520, 8}, {QStringLiteral("B"), 448, 6}}, {50, 50}}, // a blob weighs 6
        {{{QStringLiteral("A"), 448, 0}, {QStringLiteral("B"), 448, 0}, {QStringLiteral("C"), 448, 0}}, {33, 33, 33}},
        {{}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SqlColumnWidths(c.columns), c.widths);
    for (const int type : {480, 482, 496, 500, 530, 550, 580})
        EXPECT_EQ(SqlCellOpening(type), QStringLiteral("<td align=right>")) << type;
    for (const int type : {510, 520, 540, 560, 570})
        EXPECT_EQ(SqlCellOpening(type), QStringLiteral("<td align=center>")) << type;
    for (const int type : {448, 452, 32764})
        EXPECT_EQ(SqlCellOpening(type), QStringLiteral("<td>")) << type;
}

TEST_F(AdminSqlMonitor, ThePageOfAResult)
{
    TSqlMonitorSession session;
    // Dialect 3 for the quoted alias.
    session.Connect(File, DefaultIBAccount(), 3);
    // The alias is markup itself, so the header has to be escaped just as the cells are.
    const QString page =
        session.Execute(QStringLiteral("select id, name as \"<i>N</i>\", amount, b, dt from t order by id"));
    // The widths fit weights of 4, 30, 8, 6 and 8, together 56: 4/56 gives 7 percent and 30/56
    // gives 53, fractions dropped.
    EXPECT_TRUE(page.startsWith(QStringLiteral(
        "<html><body lang=RU><table border=\"1\" width=\"100%\" cellspacing=\"0\" cellpadding=\"1pt\" "
        "style=\"border-collapse : collapse\"><tr><td align=center width=7%><font style=\"font: 8pt Arial; "
        "color: #0000FF;\">ID</font></td><td align=center width=53%><font style=\"font: 8pt Arial; color: "
        "#0000FF;\">&lt;i&gt;N&lt;/i&gt;</font></td>")))
        << page.toStdString();
    // A blob cell shows a word instead of the content: capitals when there is a value, small
    // letters when it is NULL, as in the next row.
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td align=right>1</td><td>&lt;script&gt;x&lt;/script&gt;</td>"
                                             "<td align=right>2.5</td><td align=center>BLOB</td>"
                                             "<td align=center>2024-03-05 00:00:00</td></tr>")))
        << page.toStdString();
    // Text loses its outer blanks, and a NULL keeps the alignment of its column's type.
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td align=right>2</td><td>a &amp; b</td><td align=right>null</td>"
                                             "<td align=center>blob</td><td align=center>null</td></tr>")))
        << page.toStdString();
    EXPECT_TRUE(page.endsWith(QStringLiteral("</tr></table></body></html>")));

    // A statement without columns: an empty header row and no rows.
    EXPECT_TRUE(session.Execute(QStringLiteral("update t set amount = 3 where id = 2"))
                    .endsWith(QStringLiteral("collapse\"><tr></tr></table></body></html>")));
}

TEST_F(AdminSqlMonitor, RowsBeyondTheLimitAreCounted)
{
    ScopedLanguage language(QStringLiteral("ru"));
    TSqlMonitorSession session;
    session.Connect(File, DefaultIBAccount(), 1);
    // Two rows become four, then eight, so a limit of 5 leaves 3 to be counted below the table.
    session.Execute(QStringLiteral("insert into t (id) select id + 10 from t"));
    session.Execute(QStringLiteral("insert into t (id) select id + 100 from t"));
    const QString page = session.Execute(QStringLiteral("select id from t"), 5);
    EXPECT_EQ(page.count(QStringLiteral("<tr>")), 1 + 5);
    EXPECT_TRUE(page.endsWith(QStringLiteral("</table><p>Показано строк: 5, не показано: 3</p></body></html>")))
        << page.toStdString();
}

TEST_F(AdminSqlMonitor, HistoryKeepsEachStatementOnce)
{
    TSqlMonitorSession session;
    session.Connect(File, DefaultIBAccount(), 1);
    // A value that no call below is expected to report, so an index left unwritten is noticed.
    int at = -2;
    session.Execute(QStringLiteral("select id from t"), 5000, &at);
    EXPECT_EQ(at, 0);
    // Outer blanks and the line break do not make a new statement; -1 says that nothing was added.
    session.Execute(QStringLiteral("  select id from t\n"), 5000, &at);
    EXPECT_EQ(at, -1);
    session.Execute(QStringLiteral("select name from t"), 5000, &at);
    EXPECT_EQ(at, 1);
    // A statement that fails is not entered in the history, as the list below shows.
    EXPECT_THROW(session.Execute(QStringLiteral("select nothing from t")), EIBError);
    EXPECT_EQ(SqlHistory(), QStringList({QStringLiteral("select id from t"), QStringLiteral("select name from t")}));
}

// The monitor's transaction: a change is seen by the monitor, dropped when
// the monitor closes, kept when it connects anew.
TEST_F(AdminSqlMonitor, ChangesLiveInTheMonitorsTransaction)
{
    const QString count = QStringLiteral("select count(*) from t where amount = 7");
    // The amounts start as 2.5 and NULL, so a count of 1 can only come from the test's own update.
    auto amounts = [&](TSqlMonitorSession &s) { return s.Execute(count).contains(QStringLiteral(">1</td>")); };
    {
        TSqlMonitorSession session;
        session.Connect(File, DefaultIBAccount(), 1);
        session.Execute(QStringLiteral("update t set amount = 7 where id = 1"));
        EXPECT_TRUE(amounts(session));
        session.Close();
        EXPECT_FALSE(session.Connected());
    }
    {
        TSqlMonitorSession session;
        session.Connect(File, DefaultIBAccount(), 1);
        EXPECT_FALSE(amounts(session)) << "closing drops the change";
        session.Execute(QStringLiteral("update t set amount = 7 where id = 1"));
        // The session is still open here: connecting again commits the pending update, where Close
        // above dropped it.
        session.Connect(File, DefaultIBAccount(), 1);
        EXPECT_TRUE(amounts(session)) << "connecting anew keeps it";
    }
    TSqlMonitorSession refused;
    // A refused connection must leave neither an open session nor the name of the file it tried.
    EXPECT_THROW(refused.Connect(Dir.filePath(QStringLiteral("none.fdb")), DefaultIBAccount(), 1), EIBError);
    EXPECT_FALSE(refused.Connected());
    EXPECT_TRUE(refused.DatabaseName().isEmpty());
}

} // namespace
