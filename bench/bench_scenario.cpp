// The scenario's steps on a project of 20 estimates by price collections
// with 5 000 lines in all, each through the project window as the user
// runs it, against the same step straight on the model: opening the
// project (the window: its row, the documents, the coefficients, the
// calculation and the structure tree; the model: load and calculate),
// recalculating it (the main window's "Рассчитать", Project_Calc, against
// the contract price and the project's calculation) and saving it with
// every estimate changed (the user's Save, Project_Save, against
// SaveToBase). Goal: each window step within 1.5 times its model step.

#include "BenchGui.h"
#include "BenchProject.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocument.h"
#include "UdmData.h"
#include "UfmProject.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Estimates = 20;
constexpr int Lines = 5000;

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

// The project as the window holds it once opened, without the window.
std::unique_ptr<TCollSmetaDocument> OpenModel(TBench &b)
{
    TIBSQL q(b.Dm.DBProj);
    q.SetSQL(QStringLiteral("select num, name, typeprg, comment, editdate from projects where guid = :guid"));
    q.ParamByName(QStringLiteral("guid")).SetString(b.Guid);
    q.ExecQuery();
    auto p = std::make_unique<TCollSmetaDocument>();
    p->Name = q.Fields(1).AsString();
    q.Close();
    p->Guid = b.Guid;
    if (!p->LoadFromBase(q, false))
        return nullptr;
    q.Transaction().CommitRetaining();
    p->KoeffToSmet(-1);
    p->KoefProcToSmet(-1);
    p->CalculateDogovorCena(nullptr, nullptr, false, true, nullptr);
    p->CalcDocument(nullptr, nullptr, false);
    return p;
}

void Calculate(TCollSmetaDocument &p)
{
    p.CalculateDogovorCena(nullptr, nullptr, false, true, nullptr);
    p.CalcDocument(nullptr, nullptr, false);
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

// A few saves before the timed ones: the database file has grown to hold
// the old versions of the rows and reuses their pages from then on, so
// that neither save benchmark pays for the growth the other caused.
void WarmUpSaves(const std::function<void()> &save)
{
    for (int i = 0; i < 3; ++i)
        save();
}

void BM_Window_Open(benchmark::State &state)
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
BENCHMARK(BM_Window_Open)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_Model_Open(benchmark::State &state)
{
    TBench &b = Bench();
    OpenModel(b).reset();
    for (auto _ : state) {
        std::unique_ptr<TCollSmetaDocument> p = OpenModel(b);
        if (!p || p->GetCount() != Estimates)
            state.SkipWithError("project not loaded");
        state.PauseTiming();
        p.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Model_Open)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_Window_Recalc(benchmark::State &state)
{
    TBench &b = Bench();
    std::unique_ptr<TfmProject> window = OpenWindow(b);
    for (auto _ : state) {
        window->Project_Calc();
        benchmark::DoNotOptimize(window->Project()->get_SummaAllD());
    }
}
BENCHMARK(BM_Window_Recalc)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_Model_Recalc(benchmark::State &state)
{
    TBench &b = Bench();
    std::unique_ptr<TCollSmetaDocument> p = OpenModel(b);
    for (auto _ : state) {
        Calculate(*p);
        benchmark::DoNotOptimize(p->get_SummaAllD());
    }
}
BENCHMARK(BM_Model_Recalc)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

void BM_Window_Save(benchmark::State &state)
{
    TBench &b = Bench();
    std::unique_ptr<TfmProject> window = OpenWindow(b);
    WarmUpSaves([&] { ChangeAll(*window->Project()); window->Project_Save(); });
    for (auto _ : state) {
        state.PauseTiming();
        ChangeAll(*window->Project());
        state.ResumeTiming();
        window->Project_Save();
        if (window->Modified())
            state.SkipWithError("project not saved");
    }
}
BENCHMARK(BM_Window_Save)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_Model_Save(benchmark::State &state)
{
    TBench &b = Bench();
    std::unique_ptr<TCollSmetaDocument> p = OpenModel(b);
    WarmUpSaves([&] { ChangeAll(*p); p->SaveToBase(b.Dm.DBProj); });
    for (auto _ : state) {
        state.PauseTiming();
        ChangeAll(*p);
        state.ResumeTiming();
        p->SaveToBase(b.Dm.DBProj);
        if (p->IsModify())
            state.SkipWithError("project not saved");
    }
}
BENCHMARK(BM_Model_Save)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace
