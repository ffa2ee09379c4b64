// The user's settings in the users database: OPT by the user's key and
// code, the recent projects against the projects database, and the token
// kept out of the shared database.

#include "IBSQL.h"
#include "TestDatabases.h"
#include "TestSupport.h"
#include "UClassUserParams.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test starts with fresh databases holding one user, OLENA with code 41, and no stored
// settings. The configuration folder is redirected to a temporary one, so the token store of the
// person running the tests is not touched.
class UserParamsDb : public ::testing::Test {
protected:
    UserParamsDb()
    {
        for (auto [db, path] : {std::pair{&Users, Dbs.Users()}, std::pair{&Projects, Dbs.Projects()}}) {
            db->SetDatabaseName(path);
            db->SetAccount(DefaultIBAccount());
            db->Open();
        }
        // OPT and LASTPROJ are left out and stay null, so whatever a test later finds in them was
        // written by the code under test.
        ExecCommit(Users, QStringLiteral("insert into USERS (NAMEU, UCODE, NAMEV, PARENTID, FLDELETED) values "
                                   "('OLENA', 41, 'Олена', 'G', 'A')"));
        // The same key and code as the row above; the saves in the tests are expected to land in
        // that row.
        User.UserGui = QStringLiteral("OLENA");
        User.UCode = 41;
    }
    // Reads the raw bytes past TUserParams, so a test can look for text that must not be in the
    // shared row.
    QByteArray Opt()
    {
        TIBSQL q(Users);
        q.SetSQL(QStringLiteral("select OPT from USERS where UCODE = 41"));
        q.ExecQuery();
        const QByteArray b = q.Fields(0).AsBytes();
        q.Close();
        return b;
    }

    // The order of these members matters: Config takes its path from Home, and the databases come
    // after Dbs, so that they are destroyed before the files they are opened on.
    QTemporaryDir Home;
    ScopedEnv Config{"XDG_CONFIG_HOME", Home.filePath(QStringLiteral("config"))};
    TTestDatabases Dbs;
    TIBDatabase Users;
    TIBDatabase Projects;
    TUserParams User;
};

TEST_F(UserParamsDb, SettingsGoToTheUsersRowAndComeBack)
{
    User.AutoSaveInterval = 9;
    User.TypeSmetaDefault = 2;
    User.Build = UserParamsBuild;
    User.SaveToBase(Users);
    EXPECT_FALSE(Opt().isEmpty());

    TUserParams read;
    // Only the key is set; the code 41 checked below has to come from the row.
    read.UserGui = QStringLiteral("OLENA");
    read.LoadFromBase(Users);
    EXPECT_EQ(read.UCode, 41);
    EXPECT_EQ(read.AutoSaveInterval, 9);
    EXPECT_EQ(read.TypeSmetaDefault, 2);

    // A first login without stored settings keeps the defaults.
    ExecCommit(Users, QStringLiteral("insert into USERS (NAMEU, UCODE) values ('NEW', 42)"));
    TUserParams fresh;
    fresh.UserGui = QStringLiteral("NEW");
    fresh.LoadFromBase(Users);
    EXPECT_EQ(fresh.UCode, 42);
    // OPT of this row is null, so the level is the one a new holder starts with and no migration
    // takes place.
    EXPECT_EQ(fresh.Build, UserParamsBuild);
}

TEST_F(UserParamsDb, TheTokenStaysOnThisComputerReadableByTheOwnerOnly)
{
    User.ps->VchasnoToken = QStringLiteral("tok-123");
    User.SaveToBase(Users);
    // The blob stores text as plain bytes, so a search for the token would find it if it were
    // written.
    EXPECT_FALSE(Opt().contains("tok-123"));
    const QString store = TUserTokenStore::FileName();
    ASSERT_TRUE(QFile::exists(store));
    // The mask picks the four rights of group and others, and the result must be empty; the
    // owner's own rights are not compared.
    EXPECT_EQ(QFile::permissions(store) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());

    // A new holder has no token in memory, so the value found after the load can only come from
    // the store, joined to the settings by LoadFromBase.
    TUserParams read;
    read.UserGui = QStringLiteral("OLENA");
    read.LoadFromBase(Users);
    EXPECT_EQ(read.ps->VchasnoToken, QStringLiteral("tok-123"));

    // Another program user on this computer has a token of his own.
    EXPECT_TRUE(TUserTokenStore::Read(QStringLiteral("OTHER")).isEmpty());

    // Emptied, it is gone from the store.
    read.ps->VchasnoToken.clear();
    // Saving an empty token has to remove the earlier one; if it were skipped as nothing to save,
    // the next login would bring the old token back.
    read.SaveToBase(Users);
    EXPECT_TRUE(TUserTokenStore::Read(QStringLiteral("OLENA")).isEmpty());
}

TEST_F(UserParamsDb, ATokenLeftInTheSharedDatabaseIsMovedOut)
{
    // A record as an older version wrote it: the token in tag 8 of the
    // project defaults.
    TUserParams older;
    // Saved at the current level, so the load below tests only the token move and no level steps.
    older.Build = UserParamsBuild;
    TMemoryStream record;
    older.SaveToStream(record);
    QByteArray bytes = record.Bytes();
    // Tag 8 (08 00), payload length 2 (02 00 00 00) and an empty string, which is just its two
    // length bytes.
    const QByteArray empty = QByteArray::fromHex("0800020000000000");
    // Searched from the end, because the project defaults are the last part of the record and the
    // same bytes could occur earlier.
    const qsizetype at = bytes.lastIndexOf(empty);
    ASSERT_GT(at, 0);
    // The payload length becomes 7: two bytes of string length and the five letters of "old-t".
    // Eight bytes turn into thirteen.
    bytes.replace(at, empty.size(), QByteArray::fromHex("08000700000005006f6c642d74"));
    // The nested record (tag 1000 at the top level) grew by five bytes.
    const qsizetype outer = bytes.lastIndexOf(QByteArray::fromHex("e803"), at);
    // Tag 1000 is E8 03 in little-endian order. The search runs backwards from the token because
    // the nested record has a tag 1000 of its own after it. The four length bytes follow the two
    // of the tag, hence outer + 2; without the new length the reader would end the nested record
    // five bytes too early.
    TMemoryStream fix(bytes);
    fix.SetPosition(outer + 2);
    const uint32_t length = fix.ReadValue<uint32_t>() + 5;
    TMemoryStream patched;
    patched.WriteValue<uint32_t>(length);
    bytes.replace(outer + 2, 4, patched.Bytes());
    ExecCommit(Users, QStringLiteral("update USERS set OPT = :B where UCODE = 41"), bytes);

    // One load does all three things checked below: it takes the token from the record, puts it
    // into the local store and writes the row again without it.
    User.LoadFromBase(Users);
    EXPECT_EQ(User.ps->VchasnoToken, QStringLiteral("old-t"));
    EXPECT_EQ(TUserTokenStore::Read(QStringLiteral("OLENA")), QStringLiteral("old-t"));
    EXPECT_FALSE(Opt().contains("old-t"));
}

TEST_F(UserParamsDb, RecentProjectsStoredAsTenAndPrunedOnLoad)
{
    // Twelve entries, two more than the list in the database holds. Number, name and the rest are
    // empty, so what the load returns in them must come from the projects database.
    const QDateTime edit(QDate(2026, 5, 4), QTime(12, 30));
    for (int i = 0; i < 12; ++i)
        User.LastProj.AddLastProjInTheEnd(QStringLiteral("G%1").arg(i), QString(), QString(), edit);
    User.SaveToBaseLastProj(Users);
    {
        TIBSQL q(Users);
        q.SetSQL(QStringLiteral("select LASTPROJ from USERS where UCODE = 41"));
        q.ExecQuery();
        TMemoryStream blob(q.Fields(0).AsBytes());
        q.Close();
        // The blob begins with the number of entries, so the limit shows without reading the
        // entries themselves.
        EXPECT_EQ(blob.ReadInt32(), 10);
    }
    // G0 and G2 live, G1 deleted, the others missing.
    ExecCommit(Projects, QStringLiteral("insert into PROJECTS (GUID, CODEPAR, NUM, NAME, EDITDATE, ISDEL, SHIFR, OWNERNAME) "
                                  "values ('G0', 5, 12, 'Перший', '2026-05-04 12:30:00', 0, 'Ш-1', 'Олена')"));
    ExecCommit(Projects, QStringLiteral("insert into PROJECTS (GUID, CODEPAR, NUM, NAME, ISDEL) values ('G1', 5, 13, 'x', 1)"));
    ExecCommit(Projects, QStringLiteral("insert into PROJECTS (GUID, CODEPAR, NUM, NAME, ISDEL) values ('G2', 6, 14, 'y', 0)"));

    TUserParams read;
    read.UserGui = QStringLiteral("OLENA");
    // An entry already in memory: the load must replace the list, not add to it.
    read.LastProj.AddLastProj(QStringLiteral("stale"), QString(), QString(), QDateTime());
    TIBSQL projects(Projects);
    read.LoadFromBaseLastProj(Users, projects);
    // Of the ten stored entries G1 is marked deleted and G3 to G9 have no row, which leaves G0 and
    // G2 in their stored order.
    ASSERT_EQ(read.LastProj.Count(), 2);
    const TLastProj &first = *read.LastProj.Item(0);
    EXPECT_EQ(first.Guid, QStringLiteral("G0"));
    EXPECT_EQ(first.Num, QStringLiteral("12"));
    EXPECT_EQ(first.Name, QStringLiteral("Перший"));
    EXPECT_EQ(first.Shifr, QStringLiteral("Ш-1"));
    EXPECT_EQ(first.Ownername, QStringLiteral("Олена"));
    EXPECT_EQ(first.CodePar, 5);
    EXPECT_EQ(first.EditDate, edit);
    EXPECT_EQ(read.LastProj.Item(1)->Guid, QStringLiteral("G2"));

    // No stored list: an empty one.
    ExecCommit(Users, QStringLiteral("update USERS set LASTPROJ = null where UCODE = 41"));
    // The holder still has two projects from the load above, so this also proves that a null
    // column clears the list.
    read.LoadFromBaseLastProj(Users, projects);
    EXPECT_EQ(read.LastProj.Count(), 0);
}

} // namespace
