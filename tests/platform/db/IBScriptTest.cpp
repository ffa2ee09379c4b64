/*
 * Splits whole scripts with IBSplitScript and checks the statements returned and the unfinished
 * input refused with EIBError.
 */
#include "IBScript.h"

#include <gtest/gtest.h>

TEST(IBSplitScript, StatementsTerminatorsAndComments)
{
    const QString script = QStringLiteral(
        "SET SQL DIALECT 1;\n"
        "/* heading; with a semicolon */\n"
        "CREATE TABLE A (X VARCHAR(10) DEFAULT ';');\n"
        "-- comment; too\n"
        "INSERT INTO A VALUES (\"x;y\");\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P RETURNS (V INTEGER) AS BEGIN V = 1; SUSPEND; END^\n"
        "SET TERM ; ^\n"
        "COMMIT;\n");
    const QList<TIBScriptStatement> s = IBSplitScript(script);
    // Nine lines give four statements: the dialect line, both SET TERM lines and the comments
    // yield none, while COMMIT counts as one.
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s[0].Text, QStringLiteral("CREATE TABLE A (X VARCHAR(10) DEFAULT ';')"));
    EXPECT_EQ(s[0].Line, 3);
    EXPECT_EQ(s[1].Text, QStringLiteral("INSERT INTO A VALUES (\"x;y\")"));
    EXPECT_EQ(s[1].Line, 5);
    EXPECT_EQ(s[2].Text, QStringLiteral("CREATE PROCEDURE P RETURNS (V INTEGER) AS BEGIN V = 1; SUSPEND; END"));
    EXPECT_EQ(s[2].Line, 7);
    EXPECT_EQ(s[3].Text, QStringLiteral("COMMIT"));
}

TEST(IBSplitScript, RefusesUnterminatedInput)
{
    // The semicolon of the second case lies inside the open string, so it ends nothing.
    for (const char *bad : {"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES ('x);", "/* open"})
        EXPECT_THROW(IBSplitScript(QString::fromUtf8(bad)), EIBError) << bad;
}
