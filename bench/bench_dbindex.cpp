// The rebuild of the rates' search names on the synthetic base (20 000
// rates) against the same database work done plainly: one pass that reads
// and deciphers every RASC row and writes a search name into each row with
// one UPDATE, committing every 100 rows as the rebuild must (so that a
// stopped rebuild keeps what it did). Goal: within 1.5 times its baseline.

#include "IBDatabase.h"
#include "IBSQL.h"
#include "UClassIBRascenkaParent.h"
#include "UCreateDatabases.h"
#include "UDBIndex.h"
#include "UNormBaseSynthetic.h"
#include "UNormBaseWriter.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <clocale>

namespace {

struct TDBIndexBench {
    QTemporaryDir Dir;
    TDatabaseSet Set;

    TDBIndexBench()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        Set = CreateDatabaseSet(Dir.filePath(QStringLiteral("root")), DefaultSqlDir(), DefaultIBAccount());
        TIBDatabase db;
        Open(db);
        WriteNormBase(db, MakeSyntheticNormBase());
        db.Close();
    }
    void Open(TIBDatabase &db) const
    {
        db.SetDatabaseName(Set.Normative);
        db.SetAccount(DefaultIBAccount());
        db.Open();
    }
};

TDBIndexBench &Bench()
{
    static TDBIndexBench bench;
    return bench;
}

void BM_DBIndexRebuild(benchmark::State &state)
{
    TDBIndexBench &b = Bench();
    for (auto _ : state) {
        TIBDatabase db;
        b.Open(db);
        int rows = 0;
        TDBIndexCallbacks cb;
        cb.Progress = [&](int done, int, const QString &, const QString &) { rows = done; };
        if (!RebuildSearchNames(db, cb))
            state.SkipWithError("the rebuild failed");
        db.Close();
        state.counters["rates"] = rows;
    }
}
BENCHMARK(BM_DBIndexRebuild)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DBIndexRebuild_Baseline(benchmark::State &state)
{
    TDBIndexBench &b = Bench();
    for (auto _ : state) {
        TIBDatabase db;
        b.Open(db);
        TIBSQL q(db);
        TIBSQL upd(db);
        upd.SetSQL(QStringLiteral("update RASC set SEARCHNAME = :S where OBOSNOV = :O"));
        q.SetSQL(QStringLiteral("select OBOSNOV, RS, CT from RASC order by OBOSNOV"));
        q.ExecQuery();
        int n = 0;
        for (; !q.Eof(); q.Next()) {
            const QString obosnov = q.Fields(0).AsString().trimmed();
            auto r = LoadIBRasc(q.Fields(2).AsInteger(), 0, QString(), q.Fields(1).AsBytes(), obosnov, -1);
            benchmark::DoNotOptimize(r.get());
            upd.ParamByName(QStringLiteral("S")).SetString(QLatin1Char(' ') + obosnov + QLatin1Char(' '));
            upd.ParamByName(QStringLiteral("O")).SetString(obosnov);
            upd.ExecQuery();
            upd.Close();
            if (++n % 100 == 0)
                q.Transaction().CommitRetaining();
        }
        q.Close();
        q.Transaction().Commit();
        db.Close();
        state.counters["rates"] = n;
    }
}
BENCHMARK(BM_DBIndexRebuild_Baseline)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
