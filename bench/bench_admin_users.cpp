// The users window's list of the users of a group: 2 000 users with their
// contact profiles through RefreshUsers, against one SELECT of the same
// users' rows and of the profile texts the list shows (its phone and e-mail
// columns), every column read as text, in the same run: the list must stay
// within 1.5 times of it.
#include "IBMeta.h"
#include "IBSQL.h"
#include "TestDatabases.h"
#include "UUsersAdmin.h"
#include "UUsersDatabase.h"

#include <benchmark/benchmark.h>

#include <clocale>

namespace {

constexpr int UserCount = 2000;
const QString BenchGroup = QStringLiteral("BENCH-GROUP");

struct TBenchUsers {
    TTestDatabases Dbs;
    TIBDatabase Db;

    TBenchUsers()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        ConnectUsersDatabase(Db, Dbs.Users(), DefaultIBAccount(), Dbs.Root());
        TIBSQL q(Db);
        if (!IBFieldExists(q, QStringLiteral("USERSF"), QStringLiteral("USERFACE")))
            ExecCommit(Db, QStringLiteral("ALTER TABLE USERSF ADD USERFACE BLOB SUB_TYPE 1 SEGMENT SIZE 4096"));
        ExecCommit(Db, QStringLiteral("INSERT INTO GROUPS (NAMEU, NAMEV, FLDELETED) VALUES ('%1', 'Кошторисники', 'A')")
                           .arg(BenchGroup));
        Db.ExecuteImmediate(QStringLiteral(
                           "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO USERS (NAMEU, NAMEV, PARENTID, FLDELETED, UCODE, NAMEFIRST, PSW) VALUES "
                           "('U' || :I, 'кошторисник' || :I, '%2', 'A', :I, 'Іваненко Петро ' || :I, "
                           "'pbkdf2-sha256$120000$c2FsdA==$aGFzaA=='); "
                           "INSERT INTO USERSF (NAMEU, VERSION, USERFACE) VALUES ('EMAILU' || :I, 11, "
                           "'userMail=u' || :I || '@example.com' || ASCII_CHAR(10) || 'userPhoine=+380 44 ' || :I || "
                           "ASCII_CHAR(10) || 'CompanyID=' || ASCII_CHAR(10) || 'Company=' || ASCII_CHAR(10)); "
                           "I = I + 1; END END")
                           .arg(UserCount)
                           .arg(BenchGroup));
    }
};

TBenchUsers &Users()
{
    static TBenchUsers users;
    return users;
}

void BM_RefreshUsers(benchmark::State &state)
{
    TIBDatabase &db = Users().Db;
    for (auto _ : state) {
        const QList<TUserRow> rows = RefreshUsers(db, BenchGroup);
        if (rows.size() != UserCount || rows[0].EMail.isEmpty())
            state.SkipWithError("wrong users");
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_RefreshUsers)->Unit(benchmark::kMillisecond);

// The same users' rows with their profile texts by one statement, every
// column read as text.
void BM_SelectUsers(benchmark::State &state)
{
    TIBDatabase &db = Users().Db;
    for (auto _ : state) {
        TIBSQL q(db);
        q.SetSQL(QStringLiteral("SELECT U.NAMEU, U.NAMEV, U.PSW, U.PARENTID, U.UCODE, U.NAMEFIRST, U.ADMINF, U.ID_ROLE, "
                                "F.USERFACE FROM USERS U LEFT JOIN USERSF F ON F.NAMEU = 'EMAIL' || U.NAMEU "
                                "WHERE U.PARENTID = :G AND COALESCE(U.FLDELETED, 'A') <> 'Y' ORDER BY U.NAMEV"));
        q.ParamByName(QStringLiteral("G")).SetString(BenchGroup);
        int rows = 0;
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            for (int i = 0; i < q.FieldCount(); ++i)
                benchmark::DoNotOptimize(q.Fields(i).AsString().trimmed());
            ++rows;
        }
        q.Close();
        if (rows != UserCount)
            state.SkipWithError("wrong users");
    }
}
BENCHMARK(BM_SelectUsers)->Unit(benchmark::kMillisecond);

} // namespace
