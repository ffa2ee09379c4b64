// The name tables of the rates context read from the normative database.

#include "NormativeDbTest.h"
#include "TestSupport.h"
#include "UClassProcent.h"
#include "UPIRExceptions.h"
#include "URatesContext.h"
#include "URatesNames.h"

#include <gtest/gtest.h>

namespace {

// Both name tables are emptied before a test, so the counts and the order checked below depend
// only on the rows that the test inserts itself.
class RatesNamesDb : public NormativeDbTest {
protected:
    void SetUp() override
    {
        NormativeDbTest::SetUp();
        Exec(QStringLiteral("delete from VIDRAB"));
        Exec(QStringLiteral("delete from CONSTELEM"));
    }
};

TEST_F(RatesNamesDb, KindsOfWorksAreSortedAsTextWithTheOtherWorks)
{
    // The row with ID 12 goes in first and its Ukrainian name has spaces around it, to show that
    // the loaded names are trimmed.
    Exec(QStringLiteral("insert into VIDRAB (ID, NAMERU, NAMEUA) values (12, 'Сметная документация', "
                        "' Кошторисна документація ')"));
    Exec(QStringLiteral("insert into VIDRAB (ID, NAMERU, NAMEUA) values (3, 'Чертежи', 'Креслення')"));
    // An entry left from before must disappear on loading: the count of 3 below is the two rows
    // plus the other works, without 99.
    RatesContext().VidRabName.Add(QStringLiteral("99"), std::make_unique<TProcentName>());
    TIBSQL q(*Db);
    LoadProcentNames(q);
    const TNamedObjects<TProcentName> &names = RatesContext().VidRabName;
    ASSERT_EQ(names.Count(), 3);
    // By the text of the ID: "12" before "3"; the other works in their place.
    EXPECT_EQ(names.Strings(0), QStringLiteral("-1"));
    EXPECT_EQ(names.Objects(0)->NameRU, QStringLiteral("Прочие работы"));
    EXPECT_EQ(names.Objects(0)->NameUa, QStringLiteral("Інші роботи"));
    EXPECT_EQ(names.Strings(1), QStringLiteral("12"));
    EXPECT_EQ(names.Strings(2), QStringLiteral("3"));
    EXPECT_EQ(names.Objects(1)->NameUa, QStringLiteral("Кошторисна документація"));
    EXPECT_EQ(TCollProcentRasc::FindProcent(QStringLiteral("Чертежи")), 3);
    // The largest ID is taken by number: 12, although 3 comes last in the order by text.
    EXPECT_EQ(TCollProcentRasc::FindMaxIdProcent(q), 12);
}

TEST_F(RatesNamesDb, KindsOfWorksFailureIsExplained)
{
    // The expected message is Russian, so the language is fixed for the length of the test.
    ScopedLanguage russian(QStringLiteral("ru"));
    // This database gets a name but is never opened, so the query on it fails and the loader has
    // to wrap the error in its own message.
    TIBDatabase closed;
    closed.SetDatabaseName(Dbs->Normative());
    TIBSQL failing(closed);
    try {
        LoadProcentNames(failing);
        FAIL() << "no error";
    } catch (const EPIRExceptions &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ошибка при загрузке наименований видов работ.\n")))
            << e.what();
    }
    EXPECT_EQ(RatesContext().VidRabName.Count(), 0);
}

TEST_F(RatesNamesDb, ConstructiveElementsAreTrimmedAndFailuresExplained)
{
    // ID 2 is inserted before ID 1, so the position of 1 at the front comes from sorting and not
    // from the order of insertion.
    Exec(QStringLiteral("insert into CONSTELEM (ID, NAME_RU, NAME_UA) values (2, ' Стены ', ' Стіни ')"));
    Exec(QStringLiteral("insert into CONSTELEM (ID, NAME_RU, NAME_UA) values (1, 'Фундаменты', 'Фундаменти')"));
    TIBSQL q(*Db);
    LoadConstElNames(q);
    // This is a reference to the context's own list, so the failed load further down is seen
    // through it: the two names loaded before are gone, not kept as stale data.
    const TNamedObjects<TConstructivName> &names = RatesContext().ConstElList;
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names.Strings(0), QStringLiteral("1"));
    EXPECT_EQ(names.Find(QStringLiteral("2"))->NameUa, QStringLiteral("Стіни"));

    ScopedLanguage russian(QStringLiteral("ru"));
    TIBDatabase closed;
    closed.SetDatabaseName(Dbs->Normative());
    TIBSQL failing(closed);
    try {
        LoadConstElNames(failing);
        FAIL() << "no error";
    } catch (const EPIRExceptions &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ошибка при загрузке наименований видов работ.\n")))
            << e.what();
    }
    EXPECT_EQ(names.Count(), 0);
}

} // namespace
