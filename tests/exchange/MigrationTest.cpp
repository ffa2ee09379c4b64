// The data migrations of update packages on fixtures of the three
// databases: one case per version, and the routines every login runs.

#include "ArchivDbSupport.h"

#include "TestSupport.h"
#include "UClassIspolBase.h"
#include "UClassKoefficent.h"
#include "UClassPayPF.h"
#include "UClassProcent.h"
#include "UIBRascenkaDB.h"
#include "UClassUserParams.h"
#include "UKoeffInit.h"
#include "UServiceFunction.h"
#include "UServiceLists.h"
#include "Win1251.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Joins a sample normative base, a users base and a temporary program folder into one migration
// context. Tests lay down the state before an update, run the migrations of a version through Ctx
// and read the tables back.
class Migration : public ::testing::Test {
protected:
    void SetUp() override
    {
        Users.SetAccount(DefaultIBAccount());
        Users.SetDatabaseName(Norm.Dbs.Users());
        Users.Open();
        Ini = std::make_unique<TIBSQL>(Users);
        Ndi2 = std::make_unique<TIBSQL>(Norm.Db);
        // Ctx only points to the statements and the error list, which stay owned by the fixture.
        // They must live as long as migrations are run with it.
        Ctx.Ndi = &Norm.Query();
        Ctx.Ndi2 = Ndi2.get();
        Ctx.Ini = Ini.get();
        Ctx.ProgramFolder = Folder.path();
        Ctx.Errors = &Errors;
    }
    void TearDown() override
    {
        // The statements go before their database is closed, and a transaction still open is
        // committed first.
        Ini.reset();
        Ndi2.reset();
        if (Users.DefaultTransaction().InTransaction())
            Users.DefaultTransaction().Commit();
        Users.Close();
    }
    // The executors list of OPTIONS row 150 with its first rate and two
    // executors of one code, a built-in one and a user's.
    void StoreIspol(double stavka)
    {
        TCollIspolBase list(1);
        list.Stavka1 = stavka;
        auto builtIn = std::make_unique<TIspolBase>(kndispBase);
        // Both executors get the same code, but the built-in one is padded with three blanks. A
        // migration must ignore the blanks to find its title, and must look at the kind to leave
        // the user's executor alone.
        builtIn->Code = BuiltInIspolTitles()[1].Code + QStringLiteral("   ");
        list.Add(std::move(builtIn));
        auto own = std::make_unique<TIspolBase>(kndispUser);
        own->Code = BuiltInIspolTitles()[1].Code;
        own->DolgnostUa = QStringLiteral("свій");
        list.Add(std::move(own));
        TMemoryStream s;
        list.SaveToStream(s);
        // Deleting first lets a test store the list several times without a second row 150.
        ExecCommit(Users, QStringLiteral("delete from OPTIONS where CODE = 150"));
        ExecCommit(Users, QStringLiteral("insert into OPTIONS (CODE, ZNACH) values (150, :B)"), s.Bytes());
    }
    std::unique_ptr<TCollIspolBase> ReadIspol()
    {
        auto list = std::make_unique<TCollIspolBase>(1);
        const QStringList none;
        TIBSQL q(Users);
        q.SetSQL(QStringLiteral("select ZNACH from OPTIONS where CODE = 150"));
        q.ExecQuery();
        // The bytes are taken out before the statement is closed. Row 150 must exist, so
        // StoreIspol has to run before this.
        TMemoryStream s(q.Fields(0).AsBytes());
        q.Close();
        list->LoadFromStream(s);
        return list;
    }
    void WriteFile(const QString &relative, const QByteArray &bytes)
    {
        // mkpath creates the missing folders on the way, such as Report or upgrade, and does no
        // harm when they are there already.
        QDir(Folder.path()).mkpath(QFileInfo(QDir(Folder.path()).filePath(relative)).path());
        TMemoryStream(bytes).SaveToFile(QDir(Folder.path()).filePath(relative));
    }

    ScopedLanguage Ru{QStringLiteral("ru")};
    TArchivSampleDb Norm;
    TIBDatabase Users;
    // The statements are declared after both databases and are therefore destroyed before them,
    // even if TearDown did not get to run.
    std::unique_ptr<TIBSQL> Ini;
    std::unique_ptr<TIBSQL> Ndi2;
    QTemporaryDir Folder;
    QStringList Errors;
    TMigrationContext Ctx;
};

TEST_F(Migration, ExecutorsRateTitlesAndIndicators)
{
    // The pairs are the rate before and after: 164 and 596 are replaced by 811.76, while 600
    // stands for a rate that the migration must leave as it is.
    for (const auto &[before, after] : {std::pair{164.0, 811.76}, {596.0, 811.76}, {600.0, 600.0}}) {
        StoreIspol(before);
        RunMigrationBeforeData(QStringLiteral("5.3.3"), Ctx);
        EXPECT_DOUBLE_EQ(ReadIspol()->Stavka1, after) << before;
    }
    // The list is stored anew, so the title migration starts from an executor without a title.
    StoreIspol(1);
    RunMigrationBeforeData(QStringLiteral("5.3.9"), Ctx);
    auto list = ReadIspol();
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Item(0)->DolgnostUa, QStringLiteral("Головний інженер")) << "trailing blanks of the code aside";
    EXPECT_EQ(list->Item(1)->DolgnostUa, QStringLiteral("свій")) << "a user's executor keeps its title";
    // Every login runs the title update: with the titles already right it
    // writes nothing, so the stored list stays byte for byte as it was.
    const auto stored = [&] {
        TIBSQL q(Users);
        q.SetSQL(QStringLiteral("select ZNACH from OPTIONS where CODE = 150"));
        q.ExecQuery();
        return q.Fields(0).AsBytes();
    };
    const QByteArray titled = stored();
    // One zero byte is added behind the list as a tell-tale. Loading ignores it, while saving the
    // list again would drop it, so a needless write shows as a shorter value.
    ExecCommit(Users, QStringLiteral("update OPTIONS set ZNACH = :B where CODE = 150"), titled + QByteArray(1, '\0'));
    UpdateIspol(*Ini, 5);
    EXPECT_EQ(stored(), titled + QByteArray(1, '\0')) << "a login with nothing to put right wrote the list";
    // The extra byte is removed again, so the next migration starts from the list as it was saved.
    ExecCommit(Users, QStringLiteral("update OPTIONS set ZNACH = :B where CODE = 150"), titled);
    RunMigrationAfterRecord(QStringLiteral("5.7.3"), Ctx);
    list = ReadIspol();
    EXPECT_DOUBLE_EQ(list->OsnPokaz(vzProjPlan), 1973);
    EXPECT_DOUBLE_EQ(list->OsnPokaz(vzinspTool), 2315);
}

// What the migrations touch, read back after one version ran.
struct TMigrationState {
    QStringList Current;  // the four folders of index groups made current
    bool FakeIndex;       // an index coefficient stored before is still there
    QStringList Reports;  // REPORT rows "ID|TYPEID"
    double Stavka;        // the executors' first rate
    QString TitleUa;      // the built-in executor's Ukrainian title
    double OsnPokaz;      // the main-indicator wage of vzProjPlan
    int ActivityKinds;    // rows of HIECODANGER_4_15
    QString BookKindUa;   // LISTBOOK.NAMEUA of TPBOOK 5
    QString CityUa;       // SMR_COSTBUILD.CITY_UA of the row "Киевская"
    bool FssReset;        // the user's payroll-contribution table is variant 10
};

// The folder codes of the four index groups. TMigrationState::Current keeps only their first eight
// characters, such as 8FADF2CD, which are enough to tell them apart.
const char *const IndexGroup501 = "8FADF2CD-EA8E-49A9-878D-ACEA2CF7ADD2";
const char *const IndexGroup510 = "62211FC6-D0B6-4BBE-AC3E-D6993395C9D9";
const char *const IndexGroup531 = "23FE1B17-CD80-4C7B-9F22-76B8BF42F5D7";
const char *const IndexGroup551 = "C19C4B05-A587-4897-8F1E-B49ABA09DE80";

// Builds the expected rows in the form QueryRows returns, both ends included: 6, 13 and 2 give the
// eight rows from "6|2" to "13|2".
QStringList ReportRows(int from, int to, int type)
{
    QStringList rows;
    for (int id = from; id <= to; ++id)
        rows << QStringLiteral("%1|%2").arg(id).arg(type);
    return rows;
}

TEST_F(Migration, EveryVersionRunsItsOwnMigration)
{
    // Report templates 6 to 17 lie beside the program; the four index groups
    // are folders with a coefficient each.
    for (int id = 6; id <= 17; ++id)
        WriteFile(QStringLiteral("Report/Report_%1.bin").arg(id), QByteArray::number(id));
    // The default wage is read from a new list and not written out as a number, so the cases stay
    // right if the program's default changes.
    const double defaultOsn = [] {
        TCollIspolBase fresh(1);
        return fresh.OsnPokaz(vzProjPlan);
    }();
    TCollPayPF variant10;
    variant10.Init(10);
    // A title that no migration writes. If it is still there after a run, the title update did not
    // touch the executor.
    const QString untitled = QStringLiteral("—");

    // Puts the same starting state in place before each version, so a case does not depend on the
    // ones before it and the table can be reordered or extended.
    const auto prepare = [&] {
        // 2.4.5 deletes every index coefficient, the folders among them.
        for (const char *code : {IndexGroup501, IndexGroup510, IndexGroup531, IndexGroup551}) {
            // "update or insert" with matching on CODE covers both situations: the folder is still
            // there from the previous case, or has been deleted by it.
            ExecCommit(Norm.Db, QStringLiteral("update or insert into KOEFF (CODE, CODEPAR, KIND, STATE) values "
                                               "('%1', 'ROOT', 201, 0) matching (CODE)")
                                    .arg(QLatin1String(code)));
            // The coefficient's code is the folder's code with "-K" added, and its CODEPAR points
            // back to the folder.
            ExecCommit(Norm.Db, QStringLiteral("update or insert into KOEFF (CODE, CODEPAR, KIND, STATE) values "
                                               "('%1-K', '%1', 200, 0) matching (CODE)")
                                    .arg(QLatin1String(code)));
        }
        // The flags are cleared after the inserts, so no group is current at the start and one
        // found later was set by the migration.
        ExecCommit(Norm.Db, QStringLiteral("update KOEFF set FL_CURRENT = 0"));
        // An index coefficient outside the four groups. Among the cases only 2.4.5 removes it,
        // which shows that the other versions do not clear the index coefficients.
        ExecCommit(Norm.Db, QStringLiteral("update or insert into KOEFF (CODE, CODEPAR, KIND, STATE) "
                                           "values ('FAKE-INDEX', 'ROOT', 200, 0) matching (CODE)"));
        ExecCommit(Norm.Db, QStringLiteral("delete from REPORT"));
        ExecCommit(Norm.Db, QStringLiteral("delete from HIECODANGER_4_15"));
        ExecCommit(Norm.Db, QStringLiteral("update LISTBOOK set NAMEUA = null"));
        // All rows get the same city, so state may look at any one of them.
        ExecCommit(Norm.Db, QStringLiteral("update SMR_COSTBUILD set CITY = 'Киевская', CITY_UA = null"));
        // 164 is one of the rates that the executors' migration replaces, so a version that runs
        // it is seen by the change to 811.76.
        StoreIspol(164);
        TCollIspolBase list(1);
        {
            // The list just stored is loaded, given the placeholder title and written back. The
            // inner block closes the statement before ExecCommit updates the same row.
            TIBSQL q(Users);
            q.SetSQL(QStringLiteral("select ZNACH from OPTIONS where CODE = 150"));
            q.ExecQuery();
            TMemoryStream s(q.Fields(0).AsBytes());
            q.Close();
            list.LoadFromStream(s);
        }
        list.Item(0)->DolgnostUa = untitled;
        TMemoryStream s;
        list.SaveToStream(s);
        ExecCommit(Users, QStringLiteral("update OPTIONS set ZNACH = :B where CODE = 150"), s.Bytes());
        // The contribution table belongs to the current user and not to the fixture's databases,
        // so it has to be emptied here between cases.
        CurUser().ps->get_FSS()->Clear();
        Errors.clear();
    };
    // Collects what the migrations may have changed into one value, to be compared field by field
    // with the expected one.
    const auto state = [&] {
        TMigrationState s;
        // A folder that no longer exists yields no row, and value(0) is then an empty string, so
        // it counts as not current and does not fail the read.
        for (const char *code : {IndexGroup501, IndexGroup510, IndexGroup531, IndexGroup551})
            if (QueryRows(Norm.Db, QStringLiteral("select FL_CURRENT from KOEFF where CODE = '%1'").arg(QLatin1String(code)))
                    .value(0) == u"1")
                s.Current << QString::fromLatin1(code).left(8);
        s.FakeIndex = Norm.Count(QStringLiteral("select count(*) from KOEFF where CODE = 'FAKE-INDEX'")) == 1;
        s.Reports = QueryRows(Norm.Db, QStringLiteral("select ID, TYPEID from REPORT order by ID"));
        auto list = ReadIspol();
        s.Stavka = list->Stavka1;
        s.TitleUa = list->Item(0)->DolgnostUa;
        s.OsnPokaz = list->OsnPokaz(vzProjPlan);
        s.ActivityKinds = Norm.Count(QStringLiteral("select count(*) from HIECODANGER_4_15"));
        s.BookKindUa = QueryRows(Norm.Db, QStringLiteral("select NAMEUA from LISTBOOK where TPBOOK = 5")).value(0);
        s.CityUa = QueryRows(Norm.Db, QStringLiteral("select first 1 CITY_UA from SMR_COSTBUILD")).value(0);
        // The count is checked as well, so the table emptied by prepare cannot pass for a reset
        // one.
        s.FssReset = CurUser().ps->get_FSS()->Count() > 0 && CurUser().ps->get_FSS()->IsEqul(variant10);
        return s;
    };

    const QString engineer = QStringLiteral("Головний інженер");
    const QString survey = QStringLiteral("Обстеження будівель і споруд");
    const QString kyiv = QStringLiteral("Київська");
    // The values stand in the field order of TMigrationState, so a new field there needs a value
    // in each row. A row names the whole outcome, including what must stay as prepared. Thus 5.5.1
    // makes C19C4B05 current, stores reports 14 to 17 with type 4 and raises the rate to 811.76.
    // Versions must be matched whole: 5.3.10 changes nothing, although 5.3.1 makes a group
    // current.
    const struct {
        const char *ver;
        TMigrationState expected;
    } cases[] = {
        {"2.4.5", {{}, false, {}, 164, untitled, defaultOsn, 0, {}, {}, false}},
        {"5.0.1", {{"8FADF2CD"}, true, {}, 164, untitled, defaultOsn, 0, {}, {}, false}},
        {"5.0.2", {{}, true, {}, 164, untitled, defaultOsn, 0, {}, {}, true}},
        {"5.1.0", {{"62211FC6"}, true, {}, 164, untitled, defaultOsn, 0, {}, {}, false}},
        {"5.1.5", {{"62211FC6"}, true, ReportRows(6, 13, 2), 164, untitled, defaultOsn, 0, {}, {}, false}},
        {"5.2.1", {{}, true, ReportRows(6, 13, 2), 164, untitled, defaultOsn, 0, {}, {}, false}},
        {"5.3.1", {{"23FE1B17"}, true, {}, 164, untitled, defaultOsn, 0, {}, {}, false}},
        {"5.3.3", {{}, true, {}, 811.76, untitled, defaultOsn, 0, {}, {}, false}},
        {"5.3.4", {{}, true, ReportRows(6, 13, 3), 164, untitled, defaultOsn, 0, {}, {}, false}},
        {"5.3.6", {{}, true, ReportRows(10, 17, 4), 164, untitled, defaultOsn, 10, {}, {}, false}},
        {"5.3.9", {{}, true, {}, 164, engineer, defaultOsn, 0, {}, {}, false}},
        {"5.3.10", {{}, true, {}, 164, untitled, defaultOsn, 0, {}, {}, false}},
        {"5.4.1", {{}, true, {}, 164, untitled, defaultOsn, 0, survey, kyiv, false}},
        {"5.4.3", {{"23FE1B17"}, true, {}, 164, untitled, defaultOsn, 0, {}, {}, false}},
        {"5.5.1", {{"C19C4B05"}, true, ReportRows(14, 17, 4), 811.76, untitled, defaultOsn, 0, {}, {}, false}},
        {"5.5.10", {{}, true, ReportRows(14, 17, 4), 164, untitled, defaultOsn, 0, {}, {}, false}},
        {"5.7.3", {{}, true, {}, 164, untitled, 1973, 0, {}, {}, false}},
    };
    for (const auto &c : cases) {
        // The version is added to the message of any check that fails in this pass, as the checks
        // below do not name it.
        SCOPED_TRACE(c.ver);
        prepare();
        const QString ver = QString::fromLatin1(c.ver);
        // Both halves are run for each version, in the order of an update, because some migrations
        // work before the data and others after the record. The state is read once, after both.
        RunMigrationBeforeData(ver, Ctx);
        RunMigrationAfterRecord(ver, Ctx);
        const TMigrationState s = state();
        const TMigrationState &e = c.expected;
        EXPECT_EQ(s.Current, e.Current);
        EXPECT_EQ(s.FakeIndex, e.FakeIndex);
        EXPECT_EQ(s.Reports, e.Reports);
        EXPECT_DOUBLE_EQ(s.Stavka, e.Stavka);
        EXPECT_EQ(s.TitleUa, e.TitleUa);
        EXPECT_DOUBLE_EQ(s.OsnPokaz, e.OsnPokaz);
        EXPECT_EQ(s.ActivityKinds, e.ActivityKinds);
        EXPECT_EQ(s.BookKindUa, e.BookKindUa);
        EXPECT_EQ(s.CityUa, e.CityUa);
        EXPECT_EQ(s.FssReset, e.FssReset);
        // A migration that meets a database error adds it to the list, so matching tables alone
        // would not prove a clean run.
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
    }
}

TEST_F(Migration, IndexCoefficientsAreStoredAgainWithTheLastGroupCurrent)
{
    // This row has the folder kind 201 and belongs to no group of the program, so it must be gone
    // after the coefficients are stored again.
    ExecCommit(Norm.Db, QStringLiteral("insert into KOEFF (CODE, CODEPAR, KIND, STATE) values ('OLD', 'ROOT', 201, 0)"));
    RunMigrationBeforeData(QStringLiteral("2.4.5"), Ctx);
    EXPECT_EQ(Norm.Count(QStringLiteral("select count(*) from KOEFF where CODE = 'OLD'")), 0);
    int stored = 0;
    QString lastGroup;
    // The expected figures come from the same lists the program builds, groups 0 to 4, and not
    // from numbers written out here.
    for (int group = 0; group <= 4; ++group) {
        TCollKoefficent list{QStringLiteral("К")};
        InitIndexKoef(group, list);
        stored += list.GetCount();
        // The condition on group lets the loop run for the last group only. The first parent code
        // that is not empty is taken as its folder.
        for (int i = 0; i < list.GetCount() && group == 4; ++i)
            if (lastGroup.isEmpty())
                lastGroup = list.GetItem(i)->CodeParent;
    }
    EXPECT_GE(Norm.Count(QStringLiteral("select count(*) from KOEFF where KIND = 200 or KIND = 201")), stored - 1);
    // Without a parent code the query below would look for an empty CODEPAR and say nothing about
    // the last group.
    ASSERT_FALSE(lastGroup.isEmpty());
    // The distinct query returns the single row "1" only if all coefficients of the folder are
    // current. A mixture would give two rows.
    EXPECT_EQ(QueryRows(Norm.Db, QStringLiteral("select distinct FL_CURRENT from KOEFF where CODEPAR = '%1'").arg(lastGroup)),
              QStringList{QStringLiteral("1")})
        << "the last group's coefficients are the current ones";
}

TEST_F(Migration, ReportTemplatesAndRegionNames)
{
    // A template stored again replaces the old one; a database error goes
    // to the run's list. The fresh base's own Word templates are removed
    // first, so that only the rows written here are read back.
    ExecCommit(Norm.Db, QStringLiteral("delete from REPORT"));
    // Only template 6 lies in the folder at first, so the run for 5.2.1 has one file to store.
    WriteFile(QStringLiteral("Report/Report_6.bin"), "six");
    RunMigrationAfterRecord(QStringLiteral("5.2.1"), Ctx);
    WriteFile(QStringLiteral("Report/Report_6.bin"), "six again");
    // 5.3.4 stores template 6 again with type 3 in place of type 2. The comparison with a list of
    // one row proves that the old row was replaced and not joined by a second.
    RunMigrationBeforeData(QStringLiteral("5.3.4"), Ctx);
    EXPECT_EQ(QueryRows(Norm.Db, QStringLiteral("select ID, TYPEID, NAME, TEMPLATE from REPORT")),
              QStringList{QStringLiteral("6|3|Расчет КП и КС по ДСТУ для комплекса объектов|six again")});
    WriteFile(QStringLiteral("Report/Report_7.bin"), "seven");
    // The constraint lets row 6 through and refuses row 7, which gives a database error in the
    // middle of the run.
    ExecCommit(Norm.Db, QStringLiteral("alter table REPORT add constraint CHK_REPORT_ID check (ID < 7)"));
    RunMigrationAfterRecord(QStringLiteral("5.2.1"), Ctx);
    ASSERT_FALSE(Errors.isEmpty()) << "a failing template is listed";
    // The list has not been cleared since the test began, so index 0 also shows that the earlier
    // runs put nothing ahead of this error.
    EXPECT_EQ(Errors[0], QStringLiteral("Ошибка выполнения запроса"));
    EXPECT_EQ(QueryRows(Norm.Db, QStringLiteral("select ID, NAME from REPORT order by ID")),
              QStringList{QStringLiteral("6|Расчет КП и КС по ДСТУ для комплекса объектов")});

    // Regions: a filled CITY_UA and an unknown CITY stay; Latin letters
    // compare without case, Cyrillic ones with it.
    Errors.clear();
    ExecCommit(Norm.Db, QStringLiteral("delete from SMR_COSTBUILD"));
    // A null cityUa is inserted as null and an empty one as an empty string; row 6 shows that both
    // count as not filled. Rows 4 and 5 differ only in the case of their first Cyrillic letter,
    // and only row 4 is translated. An expected empty string means that CITY_UA was left unfilled.
    const struct {
        int id;
        const char *city;
        const char *cityUa;
        const char *expected;
    } rows[] = {
        {1, "Одесская", nullptr, "Одеська"},
        {2, "Одесская", "своя", "своя"},
        {3, "Атлантида", nullptr, ""},
        {4, "г.Севастополь", nullptr, "м.Севастополь"},
        {5, "Г.Севастополь", nullptr, ""},
        {6, "Республика Крым", "", "Республіка Крим"},
        {7, "Дома усадебного типа с хозпостройкам", nullptr, "Будинки садибного типу з госпбудівлями"},
    };
    for (const auto &r : rows)
        ExecCommit(Norm.Db, QStringLiteral("insert into SMR_COSTBUILD (ID, ID_DATE, CITY, CITY_UA) values (%1, 1, '%2', %3)")
                                .arg(r.id)
                                .arg(QString::fromUtf8(r.city),
                                     r.cityUa ? QStringLiteral("'%1'").arg(QString::fromUtf8(r.cityUa))
                                              : QStringLiteral("null")));
    // The routine takes two statements, so it gets a second one on the same database beside the
    // fixture's own.
    TIBSQL second(Norm.Db);
    UpdateSMR_COSTBUILD(Norm.Query(), second, Errors);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
    for (const auto &r : rows)
        EXPECT_EQ(QueryRows(Norm.Db, QStringLiteral("select CITY_UA from SMR_COSTBUILD where ID = %1").arg(r.id)).value(0),
                  QString::fromUtf8(r.expected))
            << r.id;
}

TEST_F(Migration, TheRepairOfBookES1AndSavingARate)
{
    TIBSQL q(Norm.Db);
    TIBRascenkaUa es;
    es.setObosnov(QStringLiteral("ЭС1-1-1"));
    // setObosnov turns the short code into the full one, and the repair concerns rates of this
    // book. The check makes sure that the sample really falls into it.
    ASSERT_TRUE(es.FObosnov.startsWith(QStringLiteral("0ЭС1"))) << es.FObosnov.toStdString();
    // Both collections are used through their pointers below, so the test stops here if the rate
    // came without them.
    ASSERT_TRUE(es.Proc && es.CollProc);
    es.A = 5;
    es.MinO = 1;
    es.MaxO = 9;
    // Each collection gets an entry, so their being empty afterwards is the work of the repair.
    es.Proc->Add(std::make_unique<TProcentRasc>());
    es.CollProc->Add(*es.Proc);
    WriteIBRascRow(q, es);
    // A rate of another book with the same A = 5 serves as the control that the repair must pass
    // by.
    TIBRascenkaUa other;
    other.setObosnov(QStringLiteral("П1-1-93"));
    other.A = 5;
    WriteIBRascRow(q, other);
    Norm.Db.DefaultTransaction().CommitRetaining();

    TIBSQL second(Norm.Db);
    Correct_ES_MAX_MIN(Norm.Query(), second);
    const auto read = ReadIBRascRow(q, es.FObosnov);
    // ReadIBRascRow returns the common base class, so the fields of a standard rate need the cast.
    // The pointer is only borrowed from read, which must stay alive while it is used.
    const auto *fixed = dynamic_cast<const TIBRascenkaUa *>(read.get());
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->A, 0);
    EXPECT_EQ(fixed->MinO, 0);
    // The upper limit is reset to -1 and not to 0 like the lower one.
    EXPECT_EQ(fixed->MaxO, -1);
    // A collection that was not created counts as empty too.
    EXPECT_EQ(fixed->Proc ? fixed->Proc->Count() : 0, 0);
    EXPECT_EQ(fixed->CollProc ? fixed->CollProc->Count() : 0, 0);
    const auto rateA = [&](const QString &obosnov) {
        const auto r = ReadIBRascRow(q, obosnov);
        const auto *ua = dynamic_cast<const TIBRascenkaUa *>(r.get());
        // -100 stands for a rate that is missing or of another type. It differs from the values
        // expected here, so such a case fails the comparison and does not crash.
        return ua ? ua->A : -100.0;
    };
    EXPECT_EQ(rateA(other.FObosnov), 5) << "rates of other books stay";

    // Saving: an existing row is rewritten; a missing one is added only
    // when allowed; the statement keeps its text.
    q.SetSQL(QStringLiteral("select 1 from RDB$DATABASE"));
    // The stored row still has A = 5, so reading 7 afterwards proves that it was rewritten.
    other.A = 7;
    // An empty string means success; otherwise the result is the message for the user. With false,
    // only a rate already in the table may be saved.
    EXPECT_EQ(SaveRascenka(q, other, false), QString());
    EXPECT_EQ(q.SQL(), QStringLiteral("select 1 from RDB$DATABASE"));
    EXPECT_EQ(rateA(other.FObosnov), 7);
    TIBRascenkaUa fresh;
    fresh.setObosnov(QStringLiteral("П1-1-94"));
    // The refusal names the full code, and the count below shows that nothing was written along
    // with it.
    EXPECT_EQ(SaveRascenka(q, fresh, false), QStringLiteral("Попытка добавить расценку ") + fresh.FObosnov);
    EXPECT_EQ(Norm.Count(QStringLiteral("select count(*) from RASC where OBOSNOV = '%1'").arg(fresh.FObosnov)), 0);
    EXPECT_EQ(SaveRascenka(q, fresh, true), QString());
    EXPECT_EQ(Norm.Count(QStringLiteral("select count(*) from RASC where OBOSNOV = '%1'").arg(fresh.FObosnov)), 1);
}

TEST_F(Migration, NamesFilesOfAVersion)
{
    int reloaded = 0;
    Ctx.ReloadWorkKinds = [&] { ++reloaded; };
    // The dots of the version become hyphens in the file name, and the text is stored in
    // Windows-1251. A line holds the ID and two names separated by "@".
    WriteFile(QStringLiteral("upgrade/upgrade_5-3-9_vr.csv"),
              ToWin1251(QStringLiteral("900@Новый вид@Новий вид\r\n901@@Третье поле\r\nx1@Не число@Не число\r\n")));
    LoadVersionNames(QStringLiteral("5.3.9"), Ctx);
    EXPECT_EQ(reloaded, 1);
    // In the second line the field after the ID is empty, so the third field is stored as the
    // Russian name and the Ukrainian one stays empty. The line with the bad ID does not stop the
    // two good ones.
    EXPECT_EQ(QueryRows(Norm.Db, QStringLiteral("select ID, NAMERU, NAMEUA from VIDRAB where ID >= 900 order by ID")),
              (QStringList{QStringLiteral("900|Новый вид|Новий вид"), QStringLiteral("901|Третье поле|")}));
    ASSERT_EQ(Errors.size(), 1) << "a line whose ID is not a number is listed";
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("x1@")));
    // Versions that would lead out of "upgrade" load nothing.
    EXPECT_TRUE(VersionNamesFile(Folder.path(), QStringLiteral("5/../../x"), QStringLiteral("_vr.csv")).isEmpty());
    EXPECT_TRUE(VersionNamesFile(Folder.path(), QStringLiteral("5\\x"), QStringLiteral("_vr.csv")).isEmpty());
    // In an ordinary version a dot turns into a hyphen and a blank into an underscore, so "5.3 b"
    // gives "5-3_b" ahead of the ending.
    EXPECT_EQ(VersionNamesFile(Folder.path(), QStringLiteral("5.3 b"), QStringLiteral("_ce.csv")),
              QDir(Folder.path()).filePath(QStringLiteral("upgrade/upgrade_5-3_b_ce.csv")));
    LoadVersionNames(QStringLiteral("5.4.0"), Ctx);
    EXPECT_EQ(reloaded, 2) << "missing files load nothing, the names are reloaded anyway";
}

} // namespace
