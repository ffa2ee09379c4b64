// The synthetic normative base of the performance runs (40 books, 20 000
// rates, 2 000 coefficients): made in memory, then written into a fresh
// normative database (a copy of one made by the installation step without
// the sample), and the sample base of the installation written the same
// way. Seconds per run.
#include "IBDatabase.h"
#include "UCreateDatabases.h"
#include "UNormBaseSynthetic.h"
#include "UNormBaseText.h"
#include "UNormBaseWriter.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <memory>

namespace {

// An installation without the sample, made once per run.
struct TBenchSet {
    QTemporaryDir Dir;
    TDatabaseSet Set;
    TBenchSet()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        Set = CreateDatabaseSet(Dir.filePath(QStringLiteral("root")), DefaultSqlDir(), DefaultIBAccount());
    }
};

TBenchSet &BenchSet()
{
    static TBenchSet set;
    return set;
}

// Writes the base into a fresh copy of the empty normative database.
void WriteIntoCopy(const TNormBase &base, benchmark::State &state)
{
    const QString copy = BenchSet().Dir.filePath(QStringLiteral("copy.gdb"));
    state.PauseTiming();
    QFile::remove(copy);
    QFile::copy(BenchSet().Set.Normative, copy);
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    state.ResumeTiming();
    TIBDatabase db;
    db.SetDatabaseName(copy);
    db.SetAccount(DefaultIBAccount());
    db.Open();
    const TNormBaseCounts n = WriteNormBase(db, base);
    db.Close();
    state.counters["rates"] = n.Rates;
    state.counters["koeffs"] = n.Koeffs;
}

void BM_MakeSyntheticBase(benchmark::State &state)
{
    for (auto _ : state) {
        TNormBase base = MakeSyntheticNormBase();
        benchmark::DoNotOptimize(base.Books.data());
    }
}
BENCHMARK(BM_MakeSyntheticBase)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteSyntheticBase(benchmark::State &state)
{
    const TNormBase base = MakeSyntheticNormBase();
    for (auto _ : state)
        WriteIntoCopy(base, state);
}
BENCHMARK(BM_WriteSyntheticBase)->Unit(benchmark::kSecond)->Iterations(1);

void BM_WriteSampleBase(benchmark::State &state)
{
    for (auto _ : state)
        WriteIntoCopy(ReadNormBaseDir(DefaultNormBaseDir()), state);
}
BENCHMARK(BM_WriteSampleBase)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
