// Moving the focus over the lines of a large estimate by price collections:
// each move renumbers the estimate and refills the pages of the focused
// line. Measured against the renumbering alone (ReNumRascAll), which every
// move has to do anyway.

#include "ProjectStorageSupport.h"
#include "UfrRascPages.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <clocale>

namespace {

constexpr int Lines = 10000;
constexpr int Moves = 1000;

struct TPagesBench {
    int Argc = 1;
    char Arg0[8] = "bench";
    char *Argv[1] = {Arg0};
    std::unique_ptr<QApplication> App;
    std::unique_ptr<TCollSmetaDocument> Project;
    TSmetaDocumentBase *Smeta = nullptr;
    std::unique_ptr<TfrRascPages> Pages;

    TPagesBench()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        App = std::make_unique<QApplication>(Argc, Argv);
        PrepareProjectKinds();
        Project = MakeProject(GetNewId(), 1, Lines);
        Smeta = static_cast<TSmetaDocumentBase *>(Project->GetItem(0));
        Pages = std::make_unique<TfrRascPages>();
        Pages->resize(900, 330);
        Pages->show();
    }

    TRascenkaParent *Line(int move) const { return Smeta->Rasc->GetItem((move * (Lines / Moves)) % Lines); }
};

void BM_FocusMoveOverLines(benchmark::State &state)
{
    TPagesBench bench;
    // The bare renumbering of the same estimate, once per move.
    QElapsedTimer bare;
    bare.start();
    for (int i = 0; i < Moves; ++i) {
        int section = 0;
        int position = 0;
        bench.Smeta->Rasc->ReNumRascAll(QString(), section, 0, position);
    }
    const double bareMs = bare.nsecsElapsed() / 1e6 / Moves;

    double movesMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < Moves; ++i)
            bench.Pages->UpdateRasc(bench.Smeta, bench.Line(i));
        movesMs = timer.nsecsElapsed() / 1e6 / Moves;
    }
    state.counters["ms_per_move"] = movesMs;
    state.counters["ms_per_renum"] = bareMs;
    state.counters["ratio_to_renum"] = bareMs > 0 ? movesMs / bareMs : 0;
}
BENCHMARK(BM_FocusMoveOverLines)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
