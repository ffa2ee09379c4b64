/*
 * Runs the structure upgrade of the normative and projects databases on throw-away copies and
 * compares the resulting schema, row values and executed statements with what is expected. Two
 * pristine databases are built from the base scripts once, and each test gets its own copy of
 * both, opened as Ndi and Proj. A test may first put an older or obstructive table in place, then
 * calls Upgrade and inspects the databases through the small query helpers. Running the upgrade
 * twice in one test shows which steps are skipped once their result exists. The last two tests
 * separate failures that are collected until the end from those that stop the run.
 */
#include "IBMeta.h"
#include "IBScript.h"
#include "UCreateDatabases.h"
#include "UpdateSQLs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A normative and a projects database made from the base scripts only (the
// state of a fresh installation before the first connect), with room for a
// test to change them before the upgrade runs.
class UpdateSQLsTest : public ::testing::Test {
protected:
    // The pair is made from the scripts once and copied for every test.
    static void SetUpTestSuite()
    {
        Base = new QTemporaryDir;
        const QDir sql(DefaultSqlDir());
        for (const QString &name : {QStringLiteral("normative"), QStringLiteral("projects")}) {
            // The database object lives for one pass of the loop, so it is destroyed before any
            // test copies the file.
            TIBDatabase db;
            db.SetDatabaseName(Base->filePath(name + QStringLiteral(".fdb")));
            db.SetAccount(DefaultIBAccount());
            // Without forced writes the server does not have to wait for the disk at each write,
            // which is acceptable for files that last only as long as the run.
            db.SetForcedWrites(false);
            db.CreateDatabase();
            IBExecuteScriptFile(db, sql.filePath(name + QStringLiteral(".sql")));
        }
    }
    static void TearDownTestSuite() { delete Base; }

    // A failed ASSERT here leaves SetUp early, and the test body is then not run on a missing
    // copy.
    void SetUp() override
    {
        for (auto [db, name] : {std::pair{&Ndi, QStringLiteral("normative.fdb")}, std::pair{&Proj, QStringLiteral("projects.fdb")}}) {
            ASSERT_TRUE(QFile::copy(Base->filePath(name), Dir.filePath(name)));
            // QFile::copy carries over the permissions of the source file, so they are set
            // explicitly to let the owner write to the copy.
            QFile::setPermissions(Dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
            db->SetDatabaseName(Dir.filePath(name));
            db->SetAccount(DefaultIBAccount());
            db->Open();
        }
    }

    // Returns the statements reported by one upgrade run. If UpdateSQLs throws, the list is lost,
    // so the failure tests look at the exception and at the databases instead.
    QStringList Upgrade()
    {
        QStringList executed;
        TIBSQL n(Ndi), p(Proj);
        UpdateSQLs(n, p, &executed);
        return executed;
    }
    // Reads the first column of the first row as an integer. An empty result gives -1, which keeps
    // a missing row apart from a stored 0; a count(*) query returns a row even for an empty table.
    static int Scalar(TIBDatabase &db, const QString &sql)
    {
        TIBSQL q(db);
        q.SetSQL(sql);
        q.ExecQuery();
        return q.Eof() ? -1 : q.Fields(0).AsInteger();
    }
    static int Length(TIBDatabase &db, const char *table, const char *field)
    {
        TIBSQL q(db);
        return IBFieldLength(q, QString::fromLatin1(table), QString::fromLatin1(field));
    }
    // Without a field name the question is about the table itself, otherwise about that column.
    static bool Has(TIBDatabase &db, const char *table, const char *field = nullptr)
    {
        TIBSQL q(db);
        return field ? IBFieldExists(q, QString::fromLatin1(table), QString::fromLatin1(field))
                     : IBTableExists(q, QString::fromLatin1(table));
    }
    // Matches any part of a statement and ignores case, so a bare table name finds every reported
    // statement that mentions it.
    static bool Ran(const QStringList &executed, const QString &part)
    {
        for (const QString &s : executed)
            if (s.contains(part, Qt::CaseInsensitive))
                return true;
        return false;
    }

    // Shared by the whole suite and owned by it: created in SetUpTestSuite, deleted in
    // TearDownTestSuite. Tests only copy from it, so changes in one test do not reach another.
    static QTemporaryDir *Base;
    // Declared before the databases because members are destroyed in reverse order: Proj and Ndi
    // go first, then the directory with their files is removed.
    QTemporaryDir Dir;
    TIBDatabase Ndi;
    TIBDatabase Proj;
};

QTemporaryDir *UpdateSQLsTest::Base = nullptr;


TEST_F(UpdateSQLsTest, BuildsTheCurrentStructureAndASecondRunChangesNothing)
{
    Upgrade();
    for (const char *t : {"UPGRADE", "SMR_DATES", "SMR_COSTBUILD", "SMR_INDEX", "CONSTELEM", "HIECODANGER_4_15", "REPORT",
                          "VIDRAB", "SMR_TABLESTYPE", "TCH", "TCHLINK"})
        EXPECT_TRUE(Has(Ndi, t)) << t;
    for (const char *t : {"PROJECTREPORT", "COMPANY", "HIECODANGER", "BANKS", "CATEGORY", "CONTACTS"})
        EXPECT_TRUE(Has(Proj, t)) << t;
    // The first element names std::pair and so fixes the element type; the others can then be
    // plain braces.
    for (const auto &[t, f] : {std::pair{"BOOK", "BOOKTIP"}, {"RASC", "SEARCHNAMEUA"}, {"RASC", "CT"}, {"KOEFF", "FL_CURRENT"},
                               {"LISTBOOK", "NAMEUA"}, {"SMR_DATES", "TABLETYPE_ID"}})
        EXPECT_TRUE(Has(Ndi, t, f)) << t << "." << f;
    for (const auto &[t, f] : {std::pair{"PROJECTS", "PROJ_LEVEL"}, {"PROJECTS", "ISPOL"}, {"COMPANY", "EDIT_DATE"},
                               {"COMPANY", "KPP"}, {"CONTACTS", "DOLGN"}})
        EXPECT_TRUE(Has(Proj, t, f)) << t << "." << f;
    EXPECT_EQ(Length(Ndi, "CONSTELEM", "NAME_UA"), 512);
    EXPECT_EQ(Length(Proj, "COMPANY", "RS"), 29);
    EXPECT_EQ(Scalar(Proj, SelectProjectBuild), ProjectsStructureBuild);
    EXPECT_EQ(Scalar(Proj, QStringLiteral("select count(*) from category where id = 0")), 1);
    EXPECT_EQ(Scalar(Ndi, QStringLiteral("select vers from getversion")), 11);
    EXPECT_EQ(Scalar(Proj, QStringLiteral("select vers from getversion")), 11);
    // gen_id with a step of 0 reads a generator without advancing it, so the check itself does not
    // change the value.
    EXPECT_EQ(Scalar(Proj, QStringLiteral("select gen_id(gen_company, 0) from rdb$database")), 1);
    EXPECT_EQ(Scalar(Ndi, QStringLiteral("select gen_id(gen_listbook, 0) from rdb$database")), 0);

    // Only the statements that run at every connect run again.
    const QStringList second = Upgrade();
    // Has to be an ASSERT, as the next lines index the list and a shorter one would be read past
    // its end.
    ASSERT_EQ(second.size(), 2) << second.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(second[0].startsWith(QStringLiteral("ALTER TABLE BOOK ALTER NAMERU")));
    EXPECT_TRUE(second[1].startsWith(QStringLiteral("ALTER TABLE VIDRAB ALTER NAMERU")));
}

// Covers the build number kept in the sentinel row of PROJECTS, which decides whether the delete
// trigger is made again. A missing row and build 10 recreate it, 20 and 63 do not, so the limit
// lies above 10 and no higher than 20.
TEST_F(UpdateSQLsTest, SentinelRowAndDeleteTrigger)
{
    struct Case {
        int num; // -1: no sentinel row
        bool triggerRecreated;
    };
    // A missing row counts as build 0.
    for (const Case c : {Case{-1, true}, Case{20, false}, Case{10, true}, Case{63, false}}) {
        // Brings the structure up to date first, so that the build number is the only thing that
        // differs between the cases.
        Upgrade();
        Proj.ExecuteImmediate(QStringLiteral("delete from projects"));
        if (c.num >= 0)
            Proj.ExecuteImmediate(QStringLiteral("insert into projects (guid, codepar, num) values ('%1', 0, %2)")
                                      .arg(SentinelProjectGuid)
                                      .arg(c.num));
        const QStringList executed = Upgrade();
        EXPECT_EQ(Ran(executed, QStringLiteral("TRIGGER PROJECT_DELETE")), c.triggerRecreated) << c.num;
        EXPECT_EQ(Scalar(Proj, SelectProjectBuild), ProjectsStructureBuild) << c.num;
        // Exactly one row with codepar 0 must remain: a missing sentinel is inserted, an existing
        // one is not doubled.
        EXPECT_EQ(Scalar(Proj, QStringLiteral("select count(*) from projects where codepar = 0")), 1) << c.num;
    }
    // The trigger takes a project's documents and report copies with it.
    Proj.ExecuteImmediate(QStringLiteral("insert into projects (guid, codepar, num) values ('P1', 5, 1)"));
    Proj.ExecuteImmediate(QStringLiteral("insert into documents (guid, parent) values ('D1', 'P1')"));
    Proj.ExecuteImmediate(QStringLiteral("insert into projectreport (projectid, estimid, reportid) values ('P1', 'D1', 1)"));
    // P1 has codepar 5, so it is an ordinary project and not the sentinel. Deleting it must also
    // remove D1, linked by parent, and the report row, linked by projectid.
    Proj.ExecuteImmediate(QStringLiteral("delete from projects where guid = 'P1'"));
    EXPECT_EQ(Scalar(Proj, QStringLiteral("select count(*) from documents")), 0);
    EXPECT_EQ(Scalar(Proj, QStringLiteral("select count(*) from projectreport")), 0);
}

TEST_F(UpdateSQLsTest, WidensShortColumnsAndLeavesWideOnes)
{
    // Creating the tables beforehand in a narrower form makes the upgrade alter them instead of
    // creating them: the names grow from 255 to 512 and RS from 20 to 29, while the absent KPP is
    // added with 20.
    Ndi.ExecuteImmediate(QStringLiteral("CREATE TABLE CONSTELEM (ID INTEGER NOT NULL, NAME_RU VARCHAR(255), NAME_UA VARCHAR(255))"));
    Proj.ExecuteImmediate(QStringLiteral("CREATE TABLE COMPANY (ID INTEGER NOT NULL, NAME VARCHAR(256), RS VARCHAR(20))"));
    QStringList executed = Upgrade();
    EXPECT_EQ(Length(Ndi, "CONSTELEM", "NAME_RU"), 512);
    EXPECT_EQ(Length(Ndi, "CONSTELEM", "NAME_UA"), 512);
    EXPECT_EQ(Length(Proj, "COMPANY", "RS"), 29);
    EXPECT_EQ(Length(Proj, "COMPANY", "KPP"), 20);
    executed = Upgrade();
    // With the widths already reached, the second run must not touch either table.
    EXPECT_FALSE(Ran(executed, QStringLiteral("CONSTELEM")));
    EXPECT_FALSE(Ran(executed, QStringLiteral("COMPANY")));
}

TEST_F(UpdateSQLsTest, ExistingCostRowsGetTableTypeZero)
{
    Ndi.ExecuteImmediate(QStringLiteral("CREATE TABLE SMR_DATES (ID INTEGER NOT NULL, DATE_ DATE, NAME VARCHAR(1024), "
                                        "PRIM VARCHAR(1024))"));
    Ndi.ExecuteImmediate(QStringLiteral("CREATE TABLE SMR_COSTBUILD (ID INTEGER NOT NULL, ID_DATE INTEGER NOT NULL, "
                                        "NUM INTEGER, CITY VARCHAR(36), SUMMA DOUBLE PRECISION)"));
    // Both rows are stored while TABLETYPE_ID does not exist yet. A null would not match the later
    // comparison with 0, so a count of 1 proves that the upgrade filled the column in.
    Ndi.ExecuteImmediate(QStringLiteral("INSERT INTO SMR_DATES (ID, NAME) VALUES (1, 'a')"));
    Ndi.ExecuteImmediate(QStringLiteral("INSERT INTO SMR_COSTBUILD (ID, ID_DATE, CITY) VALUES (1, 1, 'b')"));
    Upgrade();
    EXPECT_TRUE(Has(Ndi, "SMR_DATES", "NAME_UA"));
    EXPECT_EQ(Length(Ndi, "SMR_COSTBUILD", "CITY_UA"), 38);
    EXPECT_EQ(Scalar(Ndi, QStringLiteral("select count(*) from smr_dates where tabletype_id = 0")), 1);
    EXPECT_EQ(Scalar(Ndi, QStringLiteral("select count(*) from smr_costbuild where tabletype_id = 0")), 1);
}

TEST_F(UpdateSQLsTest, CountedFailureIsReportedAfterEveryOtherStepRan)
{
    // Updating SMR_DATES fails, so the counted statement of step 33 does.
    Ndi.ExecuteImmediate(QStringLiteral("CREATE TABLE SMR_DATES (ID INTEGER NOT NULL, DATE_ DATE, NAME VARCHAR(1024), "
                                        "NAME_UA VARCHAR(1024), PRIM VARCHAR(1024))"));
    // The trigger fires for each updated row, so without this row the UPDATE would touch nothing
    // and succeed.
    Ndi.ExecuteImmediate(QStringLiteral("INSERT INTO SMR_DATES (ID) VALUES (1)"));
    Ndi.ExecuteImmediate(QStringLiteral("CREATE EXCEPTION E_READ_ONLY 'read only'"));
    Ndi.ExecuteImmediate(QStringLiteral("CREATE TRIGGER SMR_DATES_RO FOR SMR_DATES BEFORE UPDATE AS BEGIN EXCEPTION E_READ_ONLY; END"));
    try {
        Upgrade();
        FAIL() << "the failed step was not reported";
    } catch (const EDB_Normativ_Update &e) {
        EXPECT_STREQ(e.what(), "Ошибка при обновлении структуры нормативной базы");
        // Only the blocked step may be listed; the ASSERT also guards the access to the first
        // entry below.
        ASSERT_EQ(e.FailedSteps().size(), 1);
        EXPECT_TRUE(e.FailedSteps()[0].startsWith(QStringLiteral("step 33: UPDATE SMR_DATES"))) << e.FailedSteps()[0].toStdString();
    }
    // The steps after it ran all the same.
    EXPECT_TRUE(Has(Ndi, "TCHLINK"));
    // A failure in the normative database does not hold back the steps of the projects database
    // either.
    EXPECT_TRUE(Has(Proj, "PROJECTS", "PROJ_LEVEL"));
    // Once the cause is gone the next run finishes the step and succeeds.
    Ndi.ExecuteImmediate(QStringLiteral("DROP TRIGGER SMR_DATES_RO"));
    EXPECT_NO_THROW(Upgrade());
}

TEST_F(UpdateSQLsTest, FieldStepFailureEndsTheUpgradeAtOnce)
{
    // A view in place of the organisations table: adding KPP (step 16) fails.
    Proj.ExecuteImmediate(QStringLiteral("CREATE VIEW COMPANY (ID) AS SELECT CODESELF FROM FOLDERS"));
    try {
        Upgrade();
        FAIL() << "the failed step was not reported";
    } catch (const EUpdateSQLsStep &e) {
        EXPECT_EQ(e.Step(), QStringLiteral("16"));
        // The heading is compared only up to its line break; the text after it is left open.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Ошибка при создании поля в базе данных\n"))) << e.what();
    }
    EXPECT_TRUE(Has(Ndi, "REPORT"));     // step 14 ran before
    // In contrast to a counted failure, nothing later runs in either database: step 23 belongs to
    // the projects database, step 34 to the normative one.
    EXPECT_FALSE(Has(Proj, "BANKS"));    // step 23 did not
    EXPECT_FALSE(Has(Ndi, "TCH"));       // nor step 34
}

} // namespace
