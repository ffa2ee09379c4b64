// A project of 20 estimates by price collections with 5 000 rate lines in
// all on the embedded engine, each step through its project window as the
// user runs it against the same step straight on the model (the baseline):
// - opening it in its window (the project row, the documents, the
//   coefficients, the calculation and the structure tree) against loading
//   and calculating it: under 300 ms and within 1.3 times the baseline;
// - recalculating it with the main window's "Рассчитать" (Project_Calc)
//   against the contract price and the project's calculation, and saving
//   it with every estimate changed with the user's Save (Project_Save)
//   against SaveToBase (both in one benchmark, counter "ratio"): each
//   within 1.5 times the baseline.

#include "BenchGui.h"
#include "BenchProject.h"
#include "ProjectStorageSupport.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UdmData.h"
#include "UfmProject.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <functional>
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

// The window shown on the project, as the main window opens it.
std::unique_ptr<TfmProject> OpenWindow(TBench &b)
{
    auto window = std::make_unique<TfmProject>(b.Guid, QString());
    window->resize(1000, 700);
    window->show();
    return window;
}

// The calculation on opening and on the user's command: the contract
// price, then the project.
void Calculate(TCollSmetaDocument &p)
{
    p.CalculateDogovorCena(nullptr, nullptr, false, true, nullptr);
    p.CalcDocument(nullptr, nullptr, false);
}

// The project as the window holds it once opened, without the window.
std::unique_ptr<TCollSmetaDocument> OpenModel(TBench &b, const QString &guid)
{
    TIBSQL q(b.Dm.DBProj);
    q.SetSQL(QStringLiteral("select num, name, typeprg, comment, editdate from projects where guid = :guid"));
    q.ParamByName(QStringLiteral("guid")).SetString(guid);
    q.ExecQuery();
    auto p = std::make_unique<TCollSmetaDocument>();
    p->Name = q.Fields(1).AsString();
    q.Close();
    p->Guid = guid;
    if (!p->LoadFromBase(q, false))
        return nullptr;
    q.Transaction().CommitRetaining();
    p->KoeffToSmet(-1);
    p->KoefProcToSmet(-1);
    Calculate(*p);
    return p;
}

// Every estimate and the project changed, so that a save writes them all.
void ChangeAll(TCollSmetaDocument &p)
{
    for (int i = 0; i < p.GetCount(); ++i) {
        TSmetaDocument *smeta = p.GetItem(i);
        smeta->StateDoc = 2;
        smeta->ParamModify = smeta->RascModify = smeta->ModifyKoef = true;
    }
    p.StateDoc = 2;
    p.ModifyProp = p.ModifyKoef = p.ModifyDopZat = p.ModifyPrnOpt = p.ModifyDCena = true;
}

// A few saves before the timed ones: the first saves of a process pay for
// what is set up once (statements, caches).
void WarmUpSaves(const std::function<void()> &save)
{
    for (int i = 0; i < 3; ++i)
        save();
}

void BM_ProjectWindow_Open(benchmark::State &state)
{
    TBench &b = Bench();
    // The first window pays for what Qt sets up once per process.
    OpenWindow(b).reset();
    for (auto _ : state) {
        std::unique_ptr<TfmProject> window = OpenWindow(b);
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
        std::unique_ptr<TCollSmetaDocument> p = OpenModel(b, b.Guid);
        if (!p || p->GetCount() != Estimates)
            state.SkipWithError("project not loaded");
        benchmark::DoNotOptimize(p->GetCount());
    }
}
BENCHMARK(BM_Baseline_LoadCalc)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_ProjectWindow_Recalc(benchmark::State &state)
{
    TBench &b = Bench();
    std::unique_ptr<TfmProject> window = OpenWindow(b);
    for (auto _ : state) {
        window->Project_Calc();
        benchmark::DoNotOptimize(window->Project()->get_SummaAllD());
    }
}
BENCHMARK(BM_ProjectWindow_Recalc)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_Baseline_Recalc(benchmark::State &state)
{
    TBench &b = Bench();
    std::unique_ptr<TCollSmetaDocument> p = OpenModel(b, b.Guid);
    for (auto _ : state) {
        Calculate(*p);
        benchmark::DoNotOptimize(p->get_SummaAllD());
    }
}
BENCHMARK(BM_Baseline_Recalc)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The user's Save in the window and SaveToBase of the model, one after the
// other in each iteration, so that both meet the database in the same state
// (every save leaves the old versions of the rows behind and the file
// grows) and the machine under the same load: the time is the window's;
// the counters give both and their ratio.
void BM_ProjectWindow_Save(benchmark::State &state)
{
    TBench &b = Bench();
    std::unique_ptr<TfmProject> window = OpenWindow(b);
    // The baseline saves a twin of the project stored under a guid of its
    // own: two copies of one project saving in turn would rightly be
    // refused as a conflict.
    const QString twin = GetNewId();
    InsertProjectsRow(b.Dm.DBProj, twin);
    MakeProject(twin, Estimates, Lines)->SaveToBase(b.Dm.DBProj);
    std::unique_ptr<TCollSmetaDocument> p = OpenModel(b, twin);
    if (!p) {
        state.SkipWithError("twin project not loaded");
        return;
    }
    WarmUpSaves([&] {
        ChangeAll(*window->Project());
        window->Project_Save();
        ChangeAll(*p);
        p->SaveToBase(b.Dm.DBProj);
    });
    double windowMs = 0;
    double modelMs = 0;
    for (auto _ : state) {
        ChangeAll(*window->Project());
        QElapsedTimer clock;
        clock.start();
        window->Project_Save();
        const double w = clock.nsecsElapsed() / 1e6;
        ChangeAll(*p);
        clock.restart();
        p->SaveToBase(b.Dm.DBProj);
        const double m = clock.nsecsElapsed() / 1e6;
        if (window->Modified() || p->IsModify())
            state.SkipWithError("project not saved");
        windowMs += w;
        modelMs += m;
        state.SetIterationTime(w / 1000);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["window_ms"] = windowMs / n;
    state.counters["model_ms"] = modelMs / n;
    state.counters["ratio"] = windowMs / modelMs;
}
BENCHMARK(BM_ProjectWindow_Save)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

} // namespace
