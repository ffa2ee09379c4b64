// The contract-price window on a project of 300 estimates by price
// collections (3 000 rate lines): one edit (the switch of the printed
// coefficient calculation) with its recalculation and the redisplay of
// every figure, against the calculation it rests on - the project's
// GetParametrsForDC and the contract price's CalculateDC - timed one after
// the other in each iteration (counter "ratio"; within 1.5 times).

#include "Calculator.h"
#include "ProjectStorageSupport.h"
#include "UClassDogovorCena.h"
#include "UClassNalog.h"
#include "UfmDogovorPrice.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <clocale>
#include <memory>

namespace {

constexpr int Estimates = 300;
constexpr int Lines = 3000;

struct TContractBench {
    int Argc = 1;
    char Arg0[8] = "bench";
    char *Argv[1] = {Arg0};
    std::unique_ptr<QApplication> App;
    std::unique_ptr<TCollSmetaDocument> Project;

    TContractBench()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<QApplication>(Argc, Argv);
        PrepareProjectKinds(0);
        Project = MakeProject(GetNewId(), Estimates, Lines);
    }
};

TContractBench &Bench()
{
    static TContractBench bench;
    return bench;
}

void BM_ContractWindow_Edit(benchmark::State &state)
{
    TContractBench &b = Bench();
    TCollSmetaDocument &p = *b.Project;
    TfmDogovorPrice window(nullptr, 1, vzNone, p);
    if (!window.Ready()) {
        state.SkipWithError("no tax variant");
        return;
    }
    window.show();
    TDogovorCena &dc = window.Dc();
    TNalog &nalog = window.CurNalog();
    bool on = dc.GetIsPrintDCCalc();
    double windowMs = 0, modelMs = 0;
    for (auto _ : state) {
        on = !on;
        QElapsedTimer clock;
        clock.start();
        window.PrintCalcClicked(on);
        const double w = clock.nsecsElapsed() / 1e6;
        clock.restart();
        Parametr prm;
        p.GetParametrsForDC(prm, nullptr, false);
        benchmark::DoNotOptimize(dc.CalculateDC(prm, &nalog, true, p.GetCheckKoeffDCInRasc()));
        const double m = clock.nsecsElapsed() / 1e6;
        windowMs += w;
        modelMs += m;
        state.SetIterationTime(w / 1000);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["window_ms"] = windowMs / n;
    state.counters["model_ms"] = modelMs / n;
    state.counters["ratio"] = windowMs / modelMs;
}
BENCHMARK(BM_ContractWindow_Edit)->Unit(benchmark::kMillisecond)->Iterations(30)->UseManualTime();

} // namespace
