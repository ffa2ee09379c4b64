// The reference lists of the high-danger kinds and the activity kinds in
// the databases of a fresh installation: filled, kept when complete,
// refilled when not.

#include "IBSQL.h"
#include "TestDatabases.h"
#include "UHiEcoDanger.h"

#include <gtest/gtest.h>

namespace {

class HiEcoDanger : public ::testing::Test {
protected:
    HiEcoDanger()
    {
        for (auto [db, path] : {std::pair{&Proj, Dbs.Projects()}, std::pair{&Ndi, Dbs.Normative()}}) {
            db->SetDatabaseName(path);
            db->SetAccount(DefaultIBAccount());
            db->Open();
        }
    }
    ~HiEcoDanger() override
    {
        Proj.Close();
        Ndi.Close();
    }
    void Update()
    {
        TIBSQL q(Proj);
        UpdateHIECODANGER(q);
    }

    TTestDatabases Dbs;
    TIBDatabase Proj;
    TIBDatabase Ndi;
};

TEST_F(HiEcoDanger, BuiltInListsAreComplete)
{
    const auto &kinds = BuiltInHiEcoDanger();
    ASSERT_EQ(kinds.size(), 29u);
    EXPECT_EQ(kinds[28].Id, 29);
    EXPECT_EQ(kinds[12].Shifr, QStringLiteral("7-6-1"));
    EXPECT_TRUE(kinds[2].Name.startsWith(QStringLiteral("Об’єкти"))) << "the typographic apostrophe";
    const auto &activities = BuiltInHiEcoDanger415();
    ASSERT_EQ(activities.size(), 10u);
    EXPECT_EQ(activities[6].Shifr, QStringLiteral("CC3"));
    EXPECT_EQ(activities[7].Shifr, QStringLiteral("CC2"));
    EXPECT_TRUE(activities[5].Name.endsWith(QStringLiteral("спадщини» "))) << "a trailing blank is kept";
}

TEST_F(HiEcoDanger, FreshTableGetsTheRowsWithTheLongestTextWhole)
{
    Update();
    EXPECT_EQ(QueryRows(Proj, QStringLiteral("select count(*) from HIECODANGER where VER = 4")), QStringList{"29"});
    TIBSQL q(Proj);
    q.SetSQL(QStringLiteral("select NAME, NAMERU, SHIFR from HIECODANGER where ID = 4"));
    q.ExecQuery();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), BuiltInHiEcoDanger()[3].Name);
    EXPECT_EQ(q.Fields(1).AsString(), BuiltInHiEcoDanger()[3].NameRu);
    EXPECT_EQ(q.Fields(2).AsString().trimmed(), QStringLiteral("3"));
    q.Close();
    const std::vector<THiEcoDangerRow> read = ReadHiEcoDanger(Proj, THiEcoDangerTable::Objects);
    ASSERT_EQ(read.size(), 29u);
    EXPECT_EQ(read[3].Shifr, QStringLiteral("3")) << "the padding of SHIFR is gone";
    EXPECT_EQ(read[3].Name, BuiltInHiEcoDanger()[3].Name);
}

TEST_F(HiEcoDanger, CompleteTableIsKeptAnIncompleteOneRefilled)
{
    Update();
    ExecCommit(Proj, QStringLiteral("update HIECODANGER set SHIFR = 'mark' where ID = 1"));
    Update();
    EXPECT_EQ(QueryRows(Proj, QStringLiteral("select SHIFR from HIECODANGER where ID = 1")), QStringList{"mark"})
        << "29 rows of version 4 stay as they are";
    ExecCommit(Proj, QStringLiteral("delete from HIECODANGER where ID = 29"));
    Update();
    EXPECT_EQ(QueryRows(Proj, QStringLiteral("select count(*), min(SHIFR) from HIECODANGER")),
              QStringList{"29|1-1"});
    ExecCommit(Proj, QStringLiteral("update HIECODANGER set VER = 3, SHIFR = 'old'"));
    Update();
    EXPECT_EQ(QueryRows(Proj, QStringLiteral("select count(*) from HIECODANGER where VER = 4 and SHIFR <> 'old'")),
              QStringList{"29"});
}

TEST_F(HiEcoDanger, ActivityKindsOfTheNormativeDatabase)
{
    TIBSQL q(Ndi);
    UpdateHIECODANGER415(q);
    EXPECT_EQ(QueryRows(Ndi, QStringLiteral("select ID, SHIFR from HIECODANGER_4_15 order by ID")).join(' '),
              QStringLiteral("1|CC3 2|CC3 3|CC3 4|CC3 5|CC3 6|CC3 7|CC3 8|CC2 9|CC2 10|CC2"));
    ExecCommit(Ndi, QStringLiteral("update HIECODANGER_4_15 set NAMERU = 'kept'"));
    UpdateHIECODANGER415(q);
    EXPECT_EQ(QueryRows(Ndi, QStringLiteral("select count(*) from HIECODANGER_4_15 where NAMERU = 'kept'")),
              QStringList{"10"});
}

} // namespace
