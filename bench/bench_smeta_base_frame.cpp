// The form-2-П frame on an estimate of 10 000 lines in memory: loading it
// (the tree model and the first offscreen paint), against the goal of
// 150 ms; and one edit of a main indicator through the cell (the
// recalculation of the project and the repaint), against the bare
// CalcDocument of the same project: goal within 1.5 times it plus 10 ms.

#include "BenchGui.h"
#include "ProjectStorageSupport.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "USmetaBaseTreeModel.h"
#include "UfrSmetaBase.h"

#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Lines = 10000;

struct TBench : TBenchGui {
    std::unique_ptr<TCollSmetaDocument> Project;
    TSmetaDocumentBase *Smeta = nullptr;
    TBench()
    {
        PrepareProjectKinds();
        Project = MakeProject(GetNewId(), 1, Lines);
        Smeta = static_cast<TSmetaDocumentBase *>(Project->GetItem(0));
    }
};

TBench &Bench()
{
    static TBench bench;
    return bench;
}

std::unique_ptr<TfrSmetaBase> NewFrame(TBench &b)
{
    auto frame = std::make_unique<TfrSmetaBase>();
    frame->SetDocument(b.Project.get(), b.Smeta);
    frame->resize(1000, 700);
    return frame;
}

void BM_SmetaBaseFrame_Load(benchmark::State &state)
{
    TBench &b = Bench();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TfrSmetaBase> frame = NewFrame(b);
        frame->show();
        state.ResumeTiming();
        frame->LoadSmeta();
        // The first paint, offscreen.
        benchmark::DoNotOptimize(frame->grab());
        if (frame->TreeModel()->rowCount() != Lines)
            state.SkipWithError("lines not shown");
        state.PauseTiming();
        frame.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SmetaBaseFrame_Load)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_SmetaBaseFrame_EditObem(benchmark::State &state)
{
    TBench &b = Bench();
    std::unique_ptr<TfrSmetaBase> frame = NewFrame(b);
    frame->show();
    frame->LoadSmeta();
    frame->grab();
    TRascenkaParent *line = b.Smeta->Rasc->GetItem(Lines / 2);
    int i = 0;
    for (auto _ : state) {
        frame->CellEdited(line, TSmetaBaseTreeModel::colObem, QString::number(2 + (++i % 7)));
        benchmark::DoNotOptimize(frame->grab());
    }
}
BENCHMARK(BM_SmetaBaseFrame_EditObem)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The baseline of an edit: the bare recalculation of the project.
void BM_Baseline_CalcDocument(benchmark::State &state)
{
    TBench &b = Bench();
    for (auto _ : state)
        b.Project->CalcDocument(nullptr, nullptr, false);
}
BENCHMARK(BM_Baseline_CalcDocument)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace
