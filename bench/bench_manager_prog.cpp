// The project manager's lists on the embedded engine: a folder of 5 000
// projects, and the quick search over 20 000, each against the bare SELECT
// of the same rows through the database layer (the baseline). Targets:
// each within 1.5 times its baseline, and the folder under 100 ms. The
// search is held to its baseline only: the bare SELECT of its rows alone
// takes longer than 100 ms on the embedded engine.

#include "IBSQL.h"
#include "TestDatabases.h"
#include "UManagerProgData.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Folder = 40;
constexpr int InFolder = 5000;
constexpr int All = 20000;

struct TBench {
    TTestDatabases Dbs;
    TIBDatabase Db;

    TBench()
    {
        Db.SetDatabaseName(Dbs.Projects());
        Db.SetAccount(DefaultIBAccount());
        Db.Open();
        ExecCommit(Db, "insert into FOLDERS (CODESELF, CODEPAR, NAME, OWNERCODE) values (11, 1, 'Проекты', 10)");
        ExecCommit(Db, "insert into FOLDERS (CODESELF, CODEPAR, NAME, OWNERCODE) values (40, 11, 'Дороги', 10)");
        ExecCommit(Db, "insert into FOLDERS (CODESELF, CODEPAR, NAME, OWNERCODE) values (41, 11, 'Мосты', 10)");
        TIBSQL q(Db);
        q.SetSQL(QStringLiteral("insert into PROJECTS (GUID, CODEPAR, NUM, NAME, COMMENT, SHIFR, OWNERNAME, SUM_ALL, "
                                "SUM_DC, EDITDATE, CREATEDATE) values (:guid, :codepar, :num, :name, :comment, :shifr, "
                                "'Иванов', :sum, 0, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP)"));
        for (int i = 0; i < All; ++i) {
            q.ParamByName(QStringLiteral("guid")).SetString(QStringLiteral("%1").arg(i, 36, 10, QLatin1Char('0')));
            q.ParamByName(QStringLiteral("codepar")).SetInteger(i < InFolder ? Folder : 41);
            q.ParamByName(QStringLiteral("num")).SetInteger(i + 1);
            q.ParamByName(QStringLiteral("name")).SetString(QStringLiteral("Проект реконструкції мосту №%1").arg(i));
            q.ParamByName(QStringLiteral("comment")).SetString(QStringLiteral("примітка %1").arg(i % 97));
            q.ParamByName(QStringLiteral("shifr")).SetString(QStringLiteral("ШФ-%1").arg(i));
            q.ParamByName(QStringLiteral("sum")).SetDouble(1000.0 * (i % 300));
            q.ExecQuery();
            q.Close();
        }
        q.Transaction().CommitRetaining();
    }

    TManagerUser User() const
    {
        TManagerUser user;
        user.UCode = 10;
        return user;
    }
};

TBench &Bench()
{
    static TBench bench;
    return bench;
}

void BareSelect(benchmark::State &state, const QString &where)
{
    TBench &b = Bench();
    for (auto _ : state) {
        TIBSQL q(b.Db);
        q.SetSQL(QStringLiteral("select GUID, CODEPAR, NUM, NAME, COMMENT, EDITDATE, SHIFR, CREATEDATE, OWNERNAME, "
                                "SUM_ALL, SUM_DC from PROJECTS ") +
                 where + QStringLiteral(" order by NUM"));
        int rows = 0;
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            // Every column, as the manager takes it.
            for (int i : {0, 3, 4, 6, 8})
                benchmark::DoNotOptimize(q.Fields(i).AsString());
            for (int i : {1, 2})
                benchmark::DoNotOptimize(q.Fields(i).AsInteger());
            for (int i : {5, 7})
                benchmark::DoNotOptimize(q.Fields(i).AsDateTime());
            for (int i : {9, 10})
                benchmark::DoNotOptimize(q.Fields(i).AsDouble());
            ++rows;
        }
        state.counters["rows"] = rows;
    }
}

void BM_FolderBaseline(benchmark::State &state) { BareSelect(state, QStringLiteral("where CODEPAR = 40")); }
void BM_FolderList(benchmark::State &state)
{
    TManagerProgData data(Bench().Db, Bench().User());
    for (auto _ : state)
        state.counters["rows"] = double(data.ProjectsOfFolder(Folder).size());
}
void BM_SearchBaseline(benchmark::State &state) { BareSelect(state, QString()); }
void BM_Search(benchmark::State &state)
{
    TManagerProgData data(Bench().Db, Bench().User());
    for (auto _ : state)
        state.counters["rows"] = double(data.SearchProjects(QStringLiteral("№123"), saEverywhere).size());
}

BENCHMARK(BM_FolderBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FolderList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

} // namespace
