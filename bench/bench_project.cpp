// Saving and loading a project of 20 estimates by price collections with
// 5 000 rate lines in all on the embedded engine, against writing and
// reading the same DOCUMENTS rows with the same blobs through the database
// layer alone (the baseline). The save is a first save: every blob of the
// project is built and written. Targets: each under 200 ms, and the save
// within 1.5 times its baseline. The load has no ratio: its baseline only
// reads the bytes, while the load deciphers them and builds every line, which
// no plainer way does for less.

#include "ProjectStorageSupport.h"
#include "TestDatabases.h"
#include "UtilParallel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int Estimates = 20;
constexpr int Lines = 5000;

const char *const BlobColumns[] = {"smets", "koefs", "dopzat", "printopt", "rasc", "dc"};

// A stored DOCUMENTS row.
struct TRow {
    QString Guid;
    int Typedoc = 0;
    QByteArray Blobs[6];
};

// The test databases, the project kinds and a stored project whose rows
// the baseline writes again.
struct TBench {
    TTestDatabases Dbs;
    TIBDatabase Db;
    QString StoredGuid = GetNewId();
    std::vector<TRow> Rows;

    TBench()
    {
        PrepareProjectKinds();
        Db.SetDatabaseName(Dbs.Projects());
        Db.SetAccount(DefaultIBAccount());
        Db.Open();
        InsertProjectsRow(Db, StoredGuid);
        MakeProject(StoredGuid, Estimates, Lines)->SaveToBase(Db);
        TIBSQL q(Db);
        q.SetSQL(QStringLiteral("select guid, typedoc, smets, koefs, dopzat, printopt, rasc, dc from documents "
                                "where parent = :guid"));
        q.ParamByName(QStringLiteral("guid")).SetString(StoredGuid);
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            TRow row;
            row.Guid = q.Fields(0).AsString().trimmed();
            row.Typedoc = q.Fields(1).AsInteger();
            for (int i = 0; i < 6; ++i)
                row.Blobs[i] = q.Fields(2 + i).AsBytes();
            Rows.push_back(std::move(row));
        }
        q.Close();
        q.Transaction().CommitRetaining();
    }
};

TBench &Bench()
{
    static TBench bench;
    return bench;
}

void BM_Project_Save(benchmark::State &state)
{
    TBench &b = Bench();
    for (auto _ : state) {
        state.PauseTiming();
        const QString guid = GetNewId();
        InsertProjectsRow(b.Db, guid);
        auto p = MakeProject(guid, Estimates, Lines);
        state.ResumeTiming();
        p->SaveToBase(b.Db);
        // Freeing the project is no part of the save.
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Project_Save)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_Baseline_Save(benchmark::State &state)
{
    TBench &b = Bench();
    for (auto _ : state) {
        state.PauseTiming();
        const QString parent = GetNewId();
        state.ResumeTiming();
        TIBTransaction tr(b.Db);
        tr.StartTransaction();
        TIBSQL q(b.Db, tr);
        q.SetSQL(QStringLiteral("insert into documents (guid, parent, state, typedoc, smets, koefs, dopzat, printopt, "
                                "rasc, dc) values (:guid, :parent, 0, :typedoc, :smets, :koefs, :dopzat, :printopt, "
                                ":rasc, :dc)"));
        for (const TRow &row : b.Rows) {
            q.ParamByName(QStringLiteral("guid")).SetString(row.Typedoc == -1 ? parent : GetNewId());
            q.ParamByName(QStringLiteral("parent")).SetString(parent);
            q.ParamByName(QStringLiteral("typedoc")).SetInteger(row.Typedoc);
            for (int i = 0; i < 6; ++i)
                q.ParamByName(QString::fromLatin1(BlobColumns[i])).SetBytes(row.Blobs[i]);
            q.ExecQuery();
        }
        q.Close();
        tr.Commit();
    }
}
BENCHMARK(BM_Baseline_Save)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The argument: how many threads decipher the estimates' lines (0: as
// many as the machine has cores, as the program does).
void BM_Project_Load(benchmark::State &state)
{
    TBench &b = Bench();
    const unsigned threads = ParallelForThreads.exchange(static_cast<unsigned>(state.range(0)));
    for (auto _ : state) {
        auto p = LoadProject(b.Db, b.StoredGuid);
        if (!p || p->GetCount() != Estimates)
            state.SkipWithError("project not loaded");
        benchmark::DoNotOptimize(p);
        // Freeing the project is no part of the load.
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
    ParallelForThreads = threads;
}
BENCHMARK(BM_Project_Load)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_Baseline_Load(benchmark::State &state)
{
    TBench &b = Bench();
    for (auto _ : state) {
        TIBSQL q(b.Db);
        q.SetSQL(QStringLiteral("select guid, parent, smets, koefs, state, typedoc, dopzat, printopt, dc, rasc from "
                                "documents where parent = :guid"));
        q.ParamByName(QStringLiteral("guid")).SetString(b.StoredGuid);
        qint64 bytes = 0;
        int rows = 0;
        for (q.ExecQuery(); !q.Eof(); q.Next(), ++rows)
            for (const char *column : BlobColumns)
                bytes += q.FieldByName(QString::fromLatin1(column)).AsBytes().size();
        q.Close();
        if (rows != Estimates + 1)
            state.SkipWithError("rows lost");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_Baseline_Load)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace
