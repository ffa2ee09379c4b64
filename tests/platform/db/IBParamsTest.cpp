#include "IBParams.h"

#include <gtest/gtest.h>

TEST(IBParseParams, MapsNamesToPositions)
{
    struct Case {
        const char *sql;
        const char *text;
        QStringList names;
    };
    const Case cases[] = {
        {"select * from t where a = :A and b = :b_2", "select * from t where a = ? and b = ?", {"A", "B_2"}},
        // A repeated name takes one position per use.
        {"update t set x = :v where y = :V or z = :v", "update t set x = ? where y = ? or z = ?", {"V", "V", "V"}},
        // Names inside literals and comments are text, not parameters.
        {"select ':no', \":no2\" from t where a = :yes", "select ':no', \":no2\" from t where a = ?", {"YES"}},
        {"select 'it''s :x' from t -- :c\nwhere a = :p /* :q */", "select 'it''s :x' from t -- :c\nwhere a = ? /* :q */",
         {"P"}},
        // A colon without a name stays.
        {"select a : b from t", "select a : b from t", {}},
        {"select :$a1 from t", "select ? from t", {"$A1"}},
        // An unterminated literal swallows the rest.
        {"select 'x :a", "select 'x :a", {}},
    };
    for (const Case &c : cases) {
        const TIBParsedSQL p = IBParseParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.Text, QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(p.Names, c.names) << c.sql;
    }
}
