/*
 * Brings the structure of the normative and the project database up to date by running numbered
 * steps that create tables, indexes, keys, generators, columns, a trigger and a procedure.
 * UpdateSQLs is the way in: its steps usually ask the system tables whether an object is there and
 * pass the missing statements to a TRunner, whose methods differ in what a failure does.
 * Statements run on two shared objects, one per database, and are committed one by one, so an
 * interrupted upgrade keeps what it has done and the next run fills in the rest. Failures are
 * dropped, logged, collected until the end or thrown at once, and the order of steps matters where
 * a later one changes what an earlier one reads.
 */
#include "UpdateSQLs.h"

#include "IBLog.h"
#include "IBMeta.h"

namespace {

// The text of the exception thrown at the end for the collected failures; the one below heads the
// message of a step that stops the upgrade at once.
const char *const TextUpdateFailed = "Ошибка при обновлении структуры нормативной базы";
const char *const TextFieldFailed = "Ошибка при создании поля в базе данных";

// Exact texts of the statements whose wording matters.
const QString ProjectDeleteTrigger = QStringLiteral(
    " CREATE OR ALTER TRIGGER PROJECT_DELETE FOR PROJECTS ACTIVE AFTER DELETE POSITION 0  AS begin     delete from "
    "documents where parent = old.guid;  DELETE FROM ProjectReport WHERE ProjectId =old.guid; end ");
// A plain create fails when the procedure exists, so GetVersionTest has to be asked first.
const QString GetVersionProcedure =
    QStringLiteral(" create procedure GETVERSION   returns ( VERS integer)  as begin Vers = 11; suspend; end ");
// The system tables keep unquoted names in upper case, hence the capitals in the comparison.
const QString GetVersionTest =
    QStringLiteral(" select Count(*)  from RDB$PROCEDURES  where RDB$PROCEDURE_NAME = 'GETVERSION'");

// The statement runners of the upgrade, by what a failure does.
class TRunner {
public:
    // Holds references and a bare pointer and owns none of them: both statements and the list must
    // outlive the runner. A null list turns the recording off.
    TRunner(TIBSQL &ndi, TIBSQL &proj, QStringList *executed) : N(ndi), P(proj), FExecuted(executed) {}

    TIBSQL &N;
    TIBSQL &P;

    // Runs one statement, closes it and commits retaining; a failure raises.
    void ExecSQL(TIBSQL &q, const QString &sql)
    {
        // Nothing is caught here, so an error of the statement or of its commit reaches the
        // caller. The commit after each statement matters because Firebird carries out structure
        // changes at commit, and the next statement may need the new table or column.
        Run(q, sql);
        Finish(q);
    }

    // A failure is dropped without a trace (the step counts as done).
    bool Plain(TIBSQL &q, const QString &sql)
    {
        // The result tells CreateMissing whether the object was made. Exceptions other than
        // EIBError still pass through.
        try {
            Run(q, sql);
            Finish(q);
            return true;
        } catch (const EIBError &) {
            FinishQuietly(q);
            return false;
        }
    }

    // ExecuteSafeNorm / ExecuteSafeProj: a failure is logged; a counted one
    // also makes the whole upgrade fail at its end.
    bool Safe(TIBSQL &q, const QString &step, const QString &sql, bool counted)
    {
        // Returns false on failure so that a dependent statement can be left out, as step 33 does
        // with its UPDATE.
        try {
            Run(q, sql);
            Finish(q);
            return true;
        } catch (const EIBError &e) {
            IBLog(QStringLiteral("Ошибка при выполнении запроса: ") + sql + QStringLiteral(" : ") + e.Message());
            // Collected and not thrown, so the remaining steps still run. An entry reads "step 33:
            // the statement: the server's message", and UpdateSQLs throws the list once it reaches
            // its end.
            if (counted)
                FFailed << QStringLiteral("step %1: %2: %3").arg(step, sql.trimmed(), e.Message());
            FinishQuietly(q);
            return false;
        }
    }
    bool Logged(TIBSQL &q, const QString &step, const QString &sql) { return Safe(q, step, sql, false); }
    bool Counted(TIBSQL &q, const QString &step, const QString &sql) { return Safe(q, step, sql, true); }

    // A failure ends the upgrade with "Ошибка при создании поля в базе данных".
    void Raising(TIBSQL &q, const QString &step, const QString &sql)
    {
        // The statement is tidied up before the throw, because it belongs to the caller and is
        // used again. Earlier steps stay committed; the later ones do not run.
        try {
            ExecSQL(q, sql);
        } catch (const EIBError &e) {
            FinishQuietly(q);
            throw EUpdateSQLsStep(step, QString::fromUtf8(TextFieldFailed) + QLatin1Char('\n') + e.Message());
        }
    }

    // A failure of the database itself ends the upgrade.
    void Ending(TIBSQL &q, const QString &step, const QString &sql)
    {
        // Works like Raising, but the message is the server's own, without the heading about a
        // field.
        try {
            ExecSQL(q, sql);
        } catch (const EIBError &e) {
            FinishQuietly(q);
            throw EUpdateSQLsStep(step, e.Message());
        }
    }

    const QStringList &Failed() const { return FFailed; }

private:
    void Run(TIBSQL &q, const QString &sql)
    {
        // A statement still open from a guard or an earlier step is closed before it gets a new
        // text.
        q.Close();
        q.SetSQL(sql);
        // Recorded before execution, so the list also holds statements that failed. Queries that
        // only look, such as the guards and the reading of the sentinel row, do not come through
        // here and are not listed.
        if (FExecuted)
            *FExecuted << sql.trimmed();
        q.ExecQuery();
    }
    static void Finish(TIBSQL &q)
    {
        // Closed first, so that no cursor is open on an object whose change is about to be
        // committed.
        q.Close();
        q.Transaction().CommitRetaining();
    }
    static void FinishQuietly(TIBSQL &q)
    {
        // The server undoes a failed statement by itself, so the commit has nothing half done to
        // keep. It runs inside exception handlers, which is why a database error of its own is
        // logged and not raised: it would replace the error being handled.
        q.Close();
        try {
            if (q.Transaction().InTransaction())
                q.Transaction().CommitRetaining();
        } catch (const EIBError &e) {
            IBLog(QStringLiteral("Ошибка при выполнении запроса: COMMIT : ") + e.Message());
        }
    }

    QStringList *FExecuted;
    // Filled by counted failures alone; an empty list at the end means that the upgrade succeeded.
    QStringList FFailed;
};

// Kinds of the objects that a step creates, for their own guards.
enum class TObject { Table, Index, Generator };

// Index also serves for primary keys, since Firebird names the index behind a named constraint
// after the constraint.
bool Exists(TIBSQL &q, TObject kind, const QString &name)
{
    switch (kind) {
    case TObject::Table:
        return IBTableExists(q, name);
    case TObject::Index:
        return IBIndexExists(q, name);
    case TObject::Generator:
        return IBGeneratorExists(q, name);
    }
    return false;
}

// One statement of a creating step together with the object it creates.
struct TPart {
    TObject Kind;
    QString Name;
    QString Sql;
};

// Runs the statements of a creating step whose objects are still missing;
// a created generator is set to `generatorStart`. Returns whether the first
// part (the table) was created by this run.
template <typename Runner>
bool CreateMissing(TIBSQL &q, const std::vector<TPart> &parts, Runner run, int generatorStart = 1)
{
    // Parts are checked one by one, not as a group, so a table left without its second index by an
    // interrupted run gets just that index.
    bool createdFirst = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const TPart &p = parts[i];
        // An existing first part leaves createdFirst false, which is how step 24 knows not to
        // insert its row again.
        if (Exists(q, p.Kind, p.Name))
            continue;
        // A failure does not end the loop: the parts after it are still tried, and their errors go
        // the way the runner handles them.
        const bool ok = run(p.Sql);
        if (i == 0)
            createdFirst = ok;
        // Set just after its creation, so the counter of an existing generator is not turned back.
        // The value is the last one used: with 1 the next GEN_ID by one gives 2, with 0 it gives
        // 1.
        if (ok && p.Kind == TObject::Generator)
            run(QStringLiteral("SET GENERATOR %1 TO %2").arg(p.Name).arg(generatorStart));
    }
    return createdFirst;
}

TPart Table(const QString &name, const QString &sql) { return {TObject::Table, name, sql}; }
TPart Index(const QString &name, const QString &sql) { return {TObject::Index, name, sql}; }
TPart Generator(const QString &name) { return {TObject::Generator, name, QStringLiteral("CREATE GENERATOR ") + name}; }
TPart PrimaryKey(const QString &table, const QString &name, const QString &columns)
{
    // Looked up as an index under the constraint's name, so the constraint has to stay named; an
    // unnamed key would get a name from the server and be added again at the next run.
    return {TObject::Index, name,
            QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)").arg(table, name, columns)};
}

QString HiecodangerTable(const QString &name)
{
    // One layout for two tables: HIECODANGER_4_15 in the normative database and HIECODANGER in the
    // project database. Their keys share the name PK_HIECODANGER, which works because names have
    // to be unique within one database only.
    return QStringLiteral("CREATE TABLE %1 (ID SMALLINT NOT NULL, SHIFR CHAR(6) CHARACTER SET NONE, "
                          "NAME VARCHAR(300) CHARACTER SET NONE, NAMERU VARCHAR(300) CHARACTER SET NONE, VER SMALLINT)")
        .arg(name);
}

// A column that a step adds when it is missing.
struct TColumnStep {
    // The step number goes into log entries and failure lists, not into the statement.
    const char *Step;
    const char *Table;
    const char *Field;
    const char *Type;
};

// Adds each column that `missing` (table, field) reports missing through
// `run` (step, statement).
template <typename Missing, typename Run>
void AddColumns(std::initializer_list<TColumnStep> steps, Missing missing, Run run)
{
    // The guard is asked right before its own column, and the runner's result is not looked at, so
    // one refused column does not hold back the next. The entry "6", "BOOK", "STATE", "INTEGER
    // DEFAULT 0" becomes ALTER TABLE BOOK ADD STATE INTEGER DEFAULT 0.
    for (const TColumnStep &s : steps) {
        const QString table = QString::fromLatin1(s.Table);
        const QString field = QString::fromLatin1(s.Field);
        if (missing(table, field))
            run(QString::fromLatin1(s.Step),
                QStringLiteral("ALTER TABLE %1 ADD %2 %3").arg(table, field, QString::fromUtf8(s.Type)));
    }
}

// Closes the statement before returning, because the caller uses the same one for the CREATE that
// may follow.
int CountOf(TIBSQL &q, const QString &sql)
{
    q.Close();
    q.SetSQL(sql);
    q.ExecQuery();
    const int n = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return n;
}

} // namespace

// what() gives just the general text; the statements that failed and their reasons are in the list
// of steps.
EDB_Normativ_Update::EDB_Normativ_Update(const QStringList &failedSteps)
    : std::runtime_error(TextUpdateFailed), FFailedSteps(failedSteps)
{
}

// toStdString makes UTF-8, so what() has to be read back with fromUtf8 to keep the Russian text.
EUpdateSQLsStep::EUpdateSQLsStep(const QString &step, const QString &message)
    : std::runtime_error(message.toStdString()), FStep(step)
{
}

// Takes a connection and makes a statement of its own, so the shared statements of the upgrade are
// left as they are.
bool IsTableExist(TIBDatabase &db, const QString &table)
{
    TIBSQL q(db);
    return IBTableExists(q, table);
}

bool IsFieldExist(TIBDatabase &db, const QString &table, const QString &field)
{
    TIBSQL q(db);
    return IBFieldExists(q, table, field);
}

// Runs on the statement it is given, so a result still open there must be read before the call.
bool IsExistFieldInTable(TIBSQL &q, const QString &table, const QString &field)
{
    return IBFieldExists(q, table, field);
}

// A failed lookup gives 0, which would pass a "shorter than" test and start an ALTER. That is why
// the widening steps ask first whether the column exists.
int Field_Length(TIBSQL &q, const QString &table, const QString &field)
{
    try {
        return IBFieldLength(q, table, field);
    } catch (const EIBError &) {
        q.Close();
        return 0;
    }
}

// Returns 0 both for a missing sentinel row and for a stored 0. Step 13 can treat the two alike as
// an old structure; step 26 cannot and reads the row itself.
int ReadProjectBuild(TIBSQL &sqProj)
{
    sqProj.Close();
    sqProj.SetSQL(SelectProjectBuild);
    sqProj.ExecQuery();
    const int num = sqProj.Eof() ? 0 : sqProj.Fields(0).AsInteger();
    sqProj.Close();
    return num;
}

// May be run again on an up-to-date database: guarded steps find their objects and do nothing, and
// the few unguarded ones repeat a change already made. Throws EUpdateSQLsStep at once from the
// raising steps, which also skips the report of counted failures, or EDB_Normativ_Update at the
// end when counted steps failed.
void UpdateSQLs(TIBSQL &sqNdi, TIBSQL &sqProj, QStringList *executed)
{
    TRunner r(sqNdi, sqProj, executed);
    // The same objects as the parameters, under the short names used by the steps below; a guard
    // and the statement after it therefore often share one TIBSQL.
    TIBSQL &N = r.N;
    TIBSQL &P = r.P;
    TIBDatabase &DB = N.Database();
    TIBDatabase &DBProj = P.Database();
    // These two pass the success on, because CreateMissing needs it to report a new table and to
    // set a new generator.
    const auto plainN = [&](const QString &sql) { return r.Plain(N, sql); };
    const auto plainP = [&](const QString &sql) { return r.Plain(P, sql); };
    // Column guards: on the shared statement (IsExistFieldInTable) or on the
    // connection (IsFieldExist).
    const auto missingN = [&](const QString &t, const QString &f) { return !IsExistFieldInTable(N, t, f); };
    const auto missingP = [&](const QString &t, const QString &f) { return !IsExistFieldInTable(P, t, f); };
    const auto missingInDbN = [&](const QString &t, const QString &f) { return !IsFieldExist(DB, t, f); };
    const auto missingInDbP = [&](const QString &t, const QString &f) { return !IsFieldExist(DBProj, t, f); };
    // Drop the result, as AddColumns has no use for it. Failures reach the log, and countedP below
    // also puts them on the list that fails the upgrade.
    const auto loggedN = [&](const QString &step, const QString &sql) { r.Logged(N, step, sql); };
    const auto loggedP = [&](const QString &step, const QString &sql) { r.Logged(P, step, sql); };
    const auto countedP = [&](const QString &step, const QString &sql) { r.Counted(P, step, sql); };

    // 1
    CreateMissing(N,
                  {Table(QStringLiteral("UPGRADE"),
                         QStringLiteral("CREATE TABLE UPGRADE (ID CHAR(36) NOT NULL, DATE_UPG DATE, DATE_INST DATE, "
                                        "NAME VARCHAR(1024), DISCR VARCHAR(2048), STATE INTEGER)"))},
                  plainN);
    // 2a, 2b
    CreateMissing(N,
                  {Table(QStringLiteral("SMR_DATES"),
                         QStringLiteral("CREATE TABLE SMR_DATES (ID INTEGER NOT NULL, DATE_ DATE, "
                                        "NAME VARCHAR(1024) CHARACTER SET NONE, NAME_UA VARCHAR(1024) CHARACTER SET NONE, "
                                        "PRIM VARCHAR(1024) CHARACTER SET NONE)")),
                   Index(QStringLiteral("SMR_DATES_IDX1"), QStringLiteral("CREATE INDEX SMR_DATES_IDX1 ON SMR_DATES (DATE_)")),
                   Index(QStringLiteral("SMR_DATES_IDX2"),
                         QStringLiteral("CREATE UNIQUE INDEX SMR_DATES_IDX2 ON SMR_DATES (ID)"))},
                  plainN);
    // For a table made without NAME_UA: CreateMissing passes over an existing table whatever its
    // columns. One created just above has the column already, so nothing happens.
    if (IsTableExist(DB, QStringLiteral("SMR_DATES")) &&
        !IsExistFieldInTable(N, QStringLiteral("SMR_DATES"), QStringLiteral("NAME_UA")))
        r.Logged(N, QStringLiteral("2b"), QStringLiteral("ALTER TABLE SMR_DATES ADD NAME_UA VARCHAR(1024) CHARACTER SET NONE"));
    // 3a, 3b
    CreateMissing(N,
                  {Table(QStringLiteral("SMR_COSTBUILD"),
                         QStringLiteral("CREATE TABLE SMR_COSTBUILD (ID INTEGER NOT NULL, ID_DATE INTEGER NOT NULL, NUM INTEGER, "
                                        "CITY VARCHAR(36) CHARACTER SET NONE, CITY_UA VARCHAR(38) CHARACTER SET NONE, "
                                        "SUMMA DOUBLE PRECISION)")),
                   Index(QStringLiteral("SMR_COSTBUILD_DATE"),
                         QStringLiteral("CREATE INDEX SMR_COSTBUILD_DATE ON SMR_COSTBUILD (ID_DATE)")),
                   Index(QStringLiteral("SMR_COSTBUILD_NUM"), QStringLiteral("CREATE INDEX SMR_COSTBUILD_NUM ON SMR_COSTBUILD (NUM)")),
                   Index(QStringLiteral("SMR_COSTBUILD_ID"),
                         QStringLiteral("CREATE UNIQUE INDEX SMR_COSTBUILD_ID ON SMR_COSTBUILD (ID)"))},
                  plainN);
    // As in 2b, the column is added to an older table alone. It comes before the length check
    // below, which needs the column to exist.
    if (IsTableExist(DB, QStringLiteral("SMR_COSTBUILD")) &&
        !IsExistFieldInTable(N, QStringLiteral("SMR_COSTBUILD"), QStringLiteral("CITY_UA")))
        r.Logged(N, QStringLiteral("3b"), QStringLiteral("ALTER TABLE SMR_COSTBUILD ADD CITY_UA VARCHAR(38) CHARACTER SET NONE"));
    // The Ukrainian names of the regions and kinds of buildings reach 38
    // letters; a table made with 36 would refuse the longest of them.
    if (IsTableExist(DB, QStringLiteral("SMR_COSTBUILD")) &&
        IsExistFieldInTable(N, QStringLiteral("SMR_COSTBUILD"), QStringLiteral("CITY_UA")) &&
        Field_Length(N, QStringLiteral("SMR_COSTBUILD"), QStringLiteral("CITY_UA")) < 38)
        r.Logged(N, QStringLiteral("3b"),
                 QStringLiteral("ALTER TABLE SMR_COSTBUILD ALTER CITY_UA TYPE VARCHAR(38) CHARACTER SET NONE"));
    // 4
    CreateMissing(N,
                  {Table(QStringLiteral("SMR_INDEX"),
                         QStringLiteral("CREATE TABLE SMR_INDEX (ID_YEAR CHAR(4) NOT NULL, ID_MONTH INTEGER NOT NULL, "
                                        "TABLETYPE_ID INTEGER, KOEFF DOUBLE PRECISION)")),
                   Index(QStringLiteral("SMR_INDEX_YEAR"), QStringLiteral("CREATE INDEX SMR_INDEX_YEAR ON SMR_INDEX (ID_YEAR)")),
                   Index(QStringLiteral("SMR_INDEX_MONTH"), QStringLiteral("CREATE INDEX SMR_INDEX_MONTH ON SMR_INDEX (ID_MONTH)"))},
                  plainN);
    // 5a, 5b
    CreateMissing(N,
                  {Table(QStringLiteral("CONSTELEM"),
                         QStringLiteral("CREATE TABLE CONSTELEM (ID INTEGER NOT NULL, NAME_RU VARCHAR(255), NAME_UA VARCHAR(255))")),
                   PrimaryKey(QStringLiteral("CONSTELEM"), QStringLiteral("PK_CONSTELEM"), QStringLiteral("ID"))},
                  plainN);
    // A table made by 5a has 255 characters, so the same run widens it to 512; at the next run 512
    // is not below 512 and the step is passed over. The length of NAME_RU decides for both
    // columns.
    if (IsFieldExist(DB, QStringLiteral("CONSTELEM"), QStringLiteral("NAME_RU")) &&
        Field_Length(N, QStringLiteral("CONSTELEM"), QStringLiteral("NAME_RU")) < 512) {
        r.Ending(N, QStringLiteral("5b"), QStringLiteral("ALTER TABLE CONSTELEM ALTER NAME_RU TYPE VARCHAR(512)"));
        // Runs under the test of NAME_RU. If this statement fails after the first succeeded, the
        // upgrade stops, and the next run finds NAME_RU at 512 and does not come back here.
        r.Ending(N, QStringLiteral("5b"), QStringLiteral("ALTER TABLE CONSTELEM ALTER NAME_UA TYPE VARCHAR(512)"));
    }
    // 6-10
    AddColumns({{"6", "BOOK", "STATE", "INTEGER DEFAULT 0"},
                {"7", "BOOK", "STATE_COMMENT", "VARCHAR(512)"},
                {"8", "BOOK", "BOOKTIP", "CHAR(8)"},
                {"9", "TABLES", "STATE", "INTEGER DEFAULT 0"},
                {"10", "RASC", "STATE", "INTEGER DEFAULT 0"}},
               missingN, loggedN);
    // 11
    CreateMissing(N,
                  {Table(QStringLiteral("HIECODANGER_4_15"), HiecodangerTable(QStringLiteral("HIECODANGER_4_15"))),
                   PrimaryKey(QStringLiteral("HIECODANGER_4_15"), QStringLiteral("PK_HIECODANGER"), QStringLiteral("ID"))},
                  plainN);
    // 12
    AddColumns({{"12", "LISTBOOK", "NAMEUA", "VARCHAR(256) CHARACTER SET NONE"}}, missingN, loggedN);
    // 13a, 13b
    if (!IsTableExist(DBProj, QStringLiteral("PROJECTREPORT"))) {
        // The table has to come before the trigger, whose body deletes from ProjectReport and
        // could not be compiled without it.
        CreateMissing(P,
                      {Table(QStringLiteral("PROJECTREPORT"),
                             QStringLiteral("CREATE TABLE PROJECTREPORT (PROJECTID VARCHAR(36) CHARACTER SET NONE NOT NULL, "
                                            "ESTIMID VARCHAR(36) CHARACTER SET NONE NOT NULL, REPORTID SMALLINT NOT NULL, "
                                            "TEMPLATE BLOB SUB_TYPE 0 SEGMENT SIZE 80)")),
                       PrimaryKey(QStringLiteral("PROJECTREPORT"), QStringLiteral("PK_PROJECTREPORT"),
                                  QStringLiteral("PROJECTID, ESTIMID, REPORTID"))},
                      plainP);
        r.Plain(P, ProjectDeleteTrigger);
    } else if (ReadProjectBuild(P) <= 19 || !IBTriggerExists(P, QStringLiteral("PROJECT_DELETE"))) {
        // Renews the trigger in a base of build 19 or older and restores a missing one; CREATE OR
        // ALTER serves both cases. The build read here must still be the old one, so this step has
        // to stay ahead of step 26, which raises it.
        r.Plain(P, ProjectDeleteTrigger);
    }
    // 14
    CreateMissing(N,
                  {Table(QStringLiteral("REPORT"),
                         QStringLiteral("CREATE TABLE REPORT (ID SMALLINT NOT NULL, NAME VARCHAR(200), "
                                        "TEMPLATE BLOB SUB_TYPE 0 SEGMENT SIZE 80, TYPEID SMALLINT)")),
                   PrimaryKey(QStringLiteral("REPORT"), QStringLiteral("PK_REPORT"), QStringLiteral("ID"))},
                  plainN);
    // 15, 16
    CreateMissing(P,
                  {Table(QStringLiteral("COMPANY"),
                         QStringLiteral("CREATE TABLE COMPANY (ID INTEGER NOT NULL, NAME VARCHAR(256), FULLNAME VARCHAR(1024), "
                                        "UADR VARCHAR(1024), FADR VARCHAR(1024), OKPO CHAR(16), RS VARCHAR(20), ID_BANK INTEGER, "
                                        "ID_CATEGORY INTEGER, FL_OWN SMALLINT, SVID_NDS VARCHAR(20), INN VARCHAR(20), "
                                        "PHONE VARCHAR(20), FAX VARCHAR(20), RUK VARCHAR(128), DOLGN VARCHAR(64), "
                                        "SITE VARCHAR(64), EMAIL VARCHAR(64))")),
                   Index(QStringLiteral("COMPANY_IDX1"), QStringLiteral("CREATE INDEX COMPANY_IDX1 ON COMPANY (ID)")),
                   Generator(QStringLiteral("GEN_COMPANY"))},
                  plainP);
    // KPP is not part of the CREATE in step 15, so a new table gets it here too. A failure stops
    // the upgrade.
    if (!IsFieldExist(DBProj, QStringLiteral("COMPANY"), QStringLiteral("KPP")))
        r.Raising(P, QStringLiteral("16"), QStringLiteral("ALTER TABLE COMPANY ADD KPP VARCHAR(20) CHARACTER SET NONE"));
    // 17a, 17b
    if (IsTableExist(DBProj, QStringLiteral("HIECODANGER"))) {
        // Completes an existing table, since the creating call below would pass over it and add
        // just a missing key. When there is no table, this is skipped and the full one is created
        // below.
        AddColumns({{"17a", "HIECODANGER", "SHIFR", "VARCHAR(6)"},
                    {"17a", "HIECODANGER", "VER", "SMALLINT"},
                    {"17a", "HIECODANGER", "NAME", "VARCHAR(300)"},
                    {"17a", "HIECODANGER", "NAMERU", "VARCHAR(300)"}},
                   missingP, loggedP);
    }
    CreateMissing(P,
                  {Table(QStringLiteral("HIECODANGER"), HiecodangerTable(QStringLiteral("HIECODANGER"))),
                   PrimaryKey(QStringLiteral("HIECODANGER"), QStringLiteral("PK_HIECODANGER"), QStringLiteral("ID"))},
                  plainP);
    // 18-20
    AddColumns({{"18", "COMPANY", "EDIT_USERID", "VARCHAR(36)"},
                {"19", "COMPANY", "EDIT_USERNAME", "VARCHAR(64)"},
                {"20", "COMPANY", "EDIT_DATE", "TIMESTAMP DEFAULT 'Now'"}},
               missingInDbP, loggedP);
    // 21, 22
    if (CountOf(N, GetVersionTest) < 1)
        r.Plain(N, GetVersionProcedure);
    // Asked separately, as each database has its own RDB$PROCEDURES and may lack the procedure
    // while the other has it.
    if (CountOf(P, GetVersionTest) < 1)
        r.Plain(P, GetVersionProcedure);
    // 23
    CreateMissing(P,
                  {Table(QStringLiteral("BANKS"),
                         QStringLiteral("CREATE TABLE BANKS (ID INTEGER NOT NULL, CITY VARCHAR(64) CHARACTER SET NONE, "
                                        "MFO CHAR(10) CHARACTER SET NONE, NAME VARCHAR(64) CHARACTER SET NONE)")),
                   Index(QStringLiteral("BANKS_IDX1"), QStringLiteral("CREATE INDEX BANKS_IDX1 ON BANKS (ID)")),
                   Generator(QStringLiteral("GEN_BANKS"))},
                  plainP);
    // 24
    const bool categoryCreated = CreateMissing(
        P,
        {Table(QStringLiteral("CATEGORY"),
               QStringLiteral("CREATE TABLE CATEGORY (ID INTEGER NOT NULL, NAME VARCHAR(256) CHARACTER SET NONE)")),
         Index(QStringLiteral("CATEGORY_IDX1"), QStringLiteral("CREATE INDEX CATEGORY_IDX1 ON CATEGORY (ID)"))},
        plainP);
    // Tied to the creation of the table, so a later run does not bring back a category row that
    // has been deleted or changed since.
    if (categoryCreated)
        r.Plain(P, QStringLiteral("insert into CATEGORY (id,name) values (0,\"Все\")"));
    // Starts at 1, so the next number drawn by one is 2 and does not meet the row inserted above
    // with id 0.
    CreateMissing(P, {Generator(QStringLiteral("GEN_CATEGORY"))}, plainP);
    // 25a, 25b
    CreateMissing(P,
                  {Table(QStringLiteral("CONTACTS"),
                         QStringLiteral("CREATE TABLE CONTACTS (ID INTEGER NOT NULL, NAME VARCHAR(64) CHARACTER SET NONE, "
                                        "PHONE VARCHAR(20) CHARACTER SET NONE, EMAIL VARCHAR(64) CHARACTER SET NONE, "
                                        "PRIM VARCHAR(1024) CHARACTER SET NONE, PHONETYPE SMALLINT DEFAULT 0, "
                                        "ID_COMPANY INTEGER NOT NULL, DOLGN VARCHAR(64) CHARACTER SET NONE)")),
                   Index(QStringLiteral("CONTACTS_IDX1"), QStringLiteral("CREATE INDEX CONTACTS_IDX1 ON CONTACTS (ID)")),
                   Index(QStringLiteral("CONTACTS_IDX2"),
                         QStringLiteral("CREATE INDEX CONTACTS_IDX2 ON CONTACTS (ID_COMPANY)")),
                   Generator(QStringLiteral("GEN_CONTACTS"))},
                  plainP);
    // Older tables get the column here; one created in 25a has it already. Unlike the creation, a
    // failure here stops the upgrade.
    if (IsTableExist(DBProj, QStringLiteral("CONTACTS")) &&
        !IsFieldExist(DBProj, QStringLiteral("CONTACTS"), QStringLiteral("DOLGN")))
        r.Raising(P, QStringLiteral("25b"), QStringLiteral("ALTER TABLE CONTACTS ADD DOLGN VARCHAR(64) CHARACTER SET NONE"));
    // 26: the sentinel row
    try {
        P.Close();
        P.SetSQL(SelectProjectBuild);
        P.ExecQuery();
        // A missing row needs an INSERT and an old number an UPDATE, so the two are told apart
        // here; ReadProjectBuild would return 0 for both.
        const bool missing = P.Eof();
        const int num = missing ? 0 : P.Fields(0).AsInteger();
        // Both values are copied by now; the statement is closed because the INSERT or UPDATE
        // below runs on the same one.
        P.Close();
        if (missing)
            r.Plain(P, QStringLiteral("insert into projects (guid,codepar,num) values ('00000000-0000-0000-0000-000000000000',0,") +
                           QString::number(ProjectsStructureBuild) + QStringLiteral(")"));
        else if (num < ProjectsStructureBuild)
            r.Plain(P, QStringLiteral("update projects set num = ") + QString::number(ProjectsStructureBuild) +
                           QStringLiteral(" where guid = '") + SentinelProjectGuid + QStringLiteral("'"));
    } catch (const EIBError &) {
        // If the row cannot be read, the number stays as it is and the upgrade goes on. The next
        // run tries again.
        P.Close();
    }
    // 27, 28
    if (!IsFieldExist(DB, QStringLiteral("KOEFF"), QStringLiteral("FL_CURRENT")))
        r.Raising(N, QStringLiteral("27"), QStringLiteral("ALTER TABLE KOEFF ADD FL_CURRENT SMALLINT DEFAULT 0"));
    // Stops the upgrade on failure, like step 27, whereas the similar column SEARCHNAMEUA of step
    // 31 is merely logged.
    if (!IsFieldExist(DB, QStringLiteral("RASC"), QStringLiteral("SEARCHNAME")))
        r.Raising(N, QStringLiteral("28"), QStringLiteral("ALTER TABLE RASC ADD SEARCHNAME BLOB SUB_TYPE 1 SEGMENT SIZE 256"));
    // 29 (every run)
    r.Plain(N, QStringLiteral("ALTER TABLE BOOK ALTER NAMERU TYPE VARCHAR(1024) CHARACTER SET NONE, "
                              "ALTER NAMEUA TYPE VARCHAR(1024) CHARACTER SET NONE"));
    // 30a, 30b
    CreateMissing(N,
                  {Table(QStringLiteral("VIDRAB"),
                         QStringLiteral("CREATE TABLE VIDRAB (ID INTEGER NOT NULL, NAMERU VARCHAR(500), NAMEUA VARCHAR(500))")),
                   PrimaryKey(QStringLiteral("VIDRAB"), QStringLiteral("PK_VIDRAB"), QStringLiteral("ID"))},
                  [&](const QString &sql) { return r.Logged(N, QStringLiteral("30a"), sql); });
    // There is no length test, so this runs at each upgrade once the column exists; a refusal is
    // logged and nothing more.
    if (IsExistFieldInTable(N, QStringLiteral("VIDRAB"), QStringLiteral("NAMERU")))
        r.Logged(N, QStringLiteral("30b"),
                 QStringLiteral("ALTER TABLE VIDRAB ALTER NAMERU TYPE VARCHAR(500) CHARACTER SET NONE, "
                                "ALTER NAMEUA TYPE VARCHAR(500) CHARACTER SET NONE"));
    // 31, 32
    AddColumns({{"31", "RASC", "SEARCHNAMEUA", "BLOB SUB_TYPE 1 SEGMENT SIZE 80"}, {"32", "RASC", "CT", "INTEGER"}},
               missingInDbN, loggedN);
    // 33-35 (counted)
    const auto countedN = [&](const QString &step) {
        // Ties a step number to a runner that takes just the statement, the form CreateMissing
        // calls. The step is captured by value because the lambda outlives the parameter; r and N
        // live until the function ends.
        return [&r, &N, step](const QString &sql) { return r.Counted(N, step, sql); };
    };
    // From here to step 43 failures are counted: the remaining steps still run, but the upgrade as
    // a whole ends with an exception.
    CreateMissing(N,
                  {Table(QStringLiteral("SMR_TABLESTYPE"),
                         QStringLiteral("CREATE TABLE SMR_TABLESTYPE (ID INTEGER NOT NULL, NAME VARCHAR(256))")),
                   PrimaryKey(QStringLiteral("SMR_TABLESTYPE"), QStringLiteral("PK_SMR_TABLESTYPE"), QStringLiteral("ID"))},
                  countedN(QStringLiteral("33")));
    // The tables of steps 2 and 3 have to exist by now. A creation that failed there without a
    // trace shows up here as a counted failure of the ALTER.
    for (const char *table : {"SMR_DATES", "SMR_COSTBUILD"}) {
        const QString t = QString::fromLatin1(table);
        // The UPDATE writes 0 into the rows that were there before the column, and runs just when
        // the ALTER succeeded and was committed. On later runs the column exists, so values set
        // since then are not reset.
        if (!IsExistFieldInTable(N, t, QStringLiteral("TABLETYPE_ID")) &&
            r.Counted(N, QStringLiteral("33"), QStringLiteral("ALTER TABLE %1 ADD TABLETYPE_ID INTEGER DEFAULT 0 NOT NULL").arg(t)))
            r.Counted(N, QStringLiteral("33"), QStringLiteral("UPDATE %1 SET TABLETYPE_ID = 0").arg(t));
    }
    // The table that GetTechPathHtmlFile reads and SaveTchToBase updates by CODE, which the
    // primary key makes unique.
    CreateMissing(N,
                  {Table(QStringLiteral("TCH"), QStringLiteral("CREATE TABLE TCH (CODE INTEGER NOT NULL, TCHTYPE INTEGER NOT NULL, "
                                                               "DATA BLOB SUB_TYPE 0 SEGMENT SIZE 80)")),
                   PrimaryKey(QStringLiteral("TCH"), QStringLiteral("PK_TCH"), QStringLiteral("CODE"))},
                  countedN(QStringLiteral("34")));
    // A link row gives the first and last basis that a part covers. The two indexes serve the
    // comparisons with both ends in GetTechPathCode and GetTechPathAvailableTypes.
    CreateMissing(N,
                  {Table(QStringLiteral("TCHLINK"),
                         QStringLiteral("CREATE TABLE TCHLINK (OBOSNOV1 VARCHAR(20) NOT NULL, OBOSNOV2 VARCHAR(20) NOT NULL, "
                                        "CODETCH INTEGER NOT NULL)")),
                   Index(QStringLiteral("TCHLINK_IDX1"), QStringLiteral("CREATE INDEX TCHLINK_IDX1 ON TCHLINK (OBOSNOV1)")),
                   Index(QStringLiteral("TCHLINK_IDX2"), QStringLiteral("CREATE INDEX TCHLINK_IDX2 ON TCHLINK (OBOSNOV2)"))},
                  countedN(QStringLiteral("35")));
    // 36-42 (counted)
    AddColumns({{"36", "PROJECTS", "SHIFR", "VARCHAR(512)"},
                {"37", "PROJECTS", "CREATEDATE", "DATE"},
                {"38", "PROJECTS", "OWNERNAME", "VARCHAR(256)"},
                {"39", "PROJECTS", "ISPOL", "BLOB SUB_TYPE 0 SEGMENT SIZE 80"}},
               missingP, countedP);
    // These guards go through the connection, so each check uses a statement of its own; the
    // outcome is the same as for the columns above.
    AddColumns({{"40", "PROJECTS", "SUM_ALL", "DOUBLE PRECISION"},
                {"41", "PROJECTS", "SUM_DC", "DOUBLE PRECISION"},
                {"42", "PROJECTS", "PROJ_LEVEL", "INTEGER"}},
               missingInDbP, countedP);
    // 43
    if (IsFieldExist(DBProj, QStringLiteral("COMPANY"), QStringLiteral("RS")) &&
        Field_Length(P, QStringLiteral("COMPANY"), QStringLiteral("RS")) < 29)
        r.Counted(P, QStringLiteral("43"), QStringLiteral("ALTER TABLE COMPANY ALTER RS TYPE VARCHAR(29)"));
    // 44: numbers of new families of price collections (LISTBOOK.TPBOOK),
    // taken from a generator so that two editors never number alike.
    CreateMissing(N, {Generator(QStringLiteral("GEN_LISTBOOK"))}, plainN, 0);
    // 45
    if (!r.Failed().isEmpty())
        throw EDB_Normativ_Update(r.Failed());
}
