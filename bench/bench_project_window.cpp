// Opening a project of 20 estimates by price collections with 5 000 rate
// lines in all in its window on the embedded engine (the project row, the
// documents, the coefficients, the calculation and the structure tree),
// against loading and calculating the same project without the window (the
// baseline). Targets: under 300 ms and within 1.3 times the baseline.

#include "BenchGui.h"
#include "BenchProject.h"
#include "ProjectStorageSupport.h"
#include "UClassSmeta.h"
#include "UdmData.h"
#include "UfmProject.h"

#include <benchmark/benchmark.h>


#include <memory>

namespace {

constexpr int Estimates = 20;
constexpr int Lines = 5000;

// The GUI, the test databases behind the data module and a stored project.
struct TBench : TBenchGui, TBenchStoredProject {
    TBench() : TBenchStoredProject(Estimates, Lines) {}
};

TBench &Bench()
{
    static TBench bench;
    return bench;
}

void BM_ProjectWindow_Open(benchmark::State &state)
{
    TBench &b = Bench();
    for (auto _ : state) {
        auto window = std::make_unique<TfmProject>(b.Guid, QString());
        window->resize(1000, 700);
        window->show();
        if (!window->Project() || window->Project()->GetCount() != Estimates)
            state.SkipWithError("project not loaded");
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProjectWindow_Open)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// What the window does besides showing it: the project row, the
// documents, the coefficients down to the estimates and the calculation of
// the contract price and the project.
void BM_Baseline_LoadCalc(benchmark::State &state)
{
    TBench &b = Bench();
    for (auto _ : state) {
        TIBSQL q(b.Dm.DBProj);
        q.SetSQL(QStringLiteral("select num, name, typeprg, comment, editdate from projects where guid = :guid"));
        q.ParamByName(QStringLiteral("guid")).SetString(b.Guid);
        q.ExecQuery();
        TCollSmetaDocument p;
        p.Name = q.Fields(1).AsString();
        q.Close();
        p.Guid = b.Guid;
        if (!p.LoadFromBase(q, false) || p.GetCount() != Estimates)
            state.SkipWithError("project not loaded");
        q.Transaction().CommitRetaining();
        p.KoeffToSmet(-1);
        p.KoefProcToSmet(-1);
        // The calculation on opening: the contract price, then the project.
        p.CalculateDogovorCena(nullptr, nullptr, false, true, nullptr);
        p.CalcDocument(nullptr, nullptr, false);
        benchmark::DoNotOptimize(p.GetCount());
    }
}
BENCHMARK(BM_Baseline_LoadCalc)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace
