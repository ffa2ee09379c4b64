// The Excel export of an estimate (form 2-П) right after its 2 000 lines
// were pasted in, against the export of the same estimate from the stored
// project, on the embedded engine.
//
// Two stored projects of the same make: estimate "1" with 2 000 lines (each
// split into kinds of design works, with the project's three coefficients)
// and an empty estimate "2". The lines of the first project's estimate "1" are
// copied once, as the frame's copy writes them. In the second project they
// are pasted into estimate "2" once and the project saved (the stored
// state). Each iteration opens a project window:
// - BM_ExportAfterPaste: the first project's window on its empty estimate
//   "2", the lines pasted by the frame's command (the paste places them,
//   gives them the project's coefficients and recalculates the project),
//   then the export timed, as a user exports what was just pasted; the
//   window closes without saving, so the next iteration pastes again;
// - BM_ExportStored (its peer): the second project's window on its
//   estimate "2" with the pasted lines loaded from the database, the same
//   export timed.
// Both write the same workbook (checked once, byte for byte): the export
// reads the same lines, and the pasted state must cost it nothing more.
//
// The peer runs the same export on purpose: what is measured is the state
// the paste leaves behind, and the plainest export of the same lines is the
// one of the stored estimate (the workbook's own cost has its rows in
// bench_excel). A guard row of the same kind as the Word report's per-object
// row.
//
// Goal: the export after the paste within 1.5 times the stored one's. An
// office once measured 445 s against 1.2 s for 2 000 lines. Here, on 2 cores,
// the two sides do the same work (nearly the same instruction count under
// callgrind, 5.8 and 6.0 thousand million, the workbook byte for byte) and
// differ by 1.2-1.4 times in time, most likely from where the pasted lines lie
// in memory (made one by one between the paste's other allocations) against
// the loaded ones; 1.5 leaves that room and nothing more. The same held for
// lines pasted from the normative base, for an estimate pasted whole, for
// lines pasted one at a time and for the program's own window with rates sent
// from the normative window, and for the preview's export button, offscreen
// and on an X server (38-140 ms after the paste, 35-113 ms after a reload):
// the slow state was not found again. bench/goals.py judges the row, the
// repetitions interleaved.

#include "BenchGui.h"
#include "BenchWindowExport.h"
#include "ProjectStorageSupport.h"
#include "Streams.h"
#include "TestDatabases.h"
#include "UClassCollRascenkaParent.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassProcent.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UQVClipboard.h"
#include "URascClipboard.h"
#include "UdmData.h"
#include "UfmConvExcel.h"
#include "UfmProject.h"
#include "UfrSmetaBase.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int Lines = 2000;

// A stored project: estimate "1" of the lines, estimate "2" empty.
struct TStoredPair {
    QString Guid = GetNewId();
    QString Full;
    QString Empty;
};

struct TBench : TBenchGui {
    TTestDatabases Dbs;
    TdmData Dm;
    QTemporaryDir Dir;
    TStoredPair Pasted;
    TStoredPair Stored;
    // The copied lines, as the frame's copy puts them on the clipboard.
    QByteArray Copied;
    QString Error;

    TBench()
    {
        PrepareProjectKinds();
        ConnectExportData(Dm, Dbs);
        for (TStoredPair *pair : {&Pasted, &Stored}) {
            InsertProjectsRow(Dm.DBProj, pair->Guid);
            std::unique_ptr<TCollSmetaDocument> project = MakeProject(pair->Guid, 1, Lines);
            pair->Full = project->GetItem(0)->CodeSelf;
            pair->Empty = AppendEstimate(*project, 2, 0).CodeSelf;
            Enrich(*project);
            project->SaveToBase(Dm.DBProj);
        }
        {
            std::unique_ptr<TCollSmetaDocument> project = LoadProject(Dm.DBProj, Pasted.Guid);
            auto &full = static_cast<TSmetaDocumentBase &>(*project->GetItem(0));
            std::vector<TRascenkaParent *> lines;
            for (int i = 0; i < full.Rasc->Count(); ++i)
                lines.push_back(full.Rasc->GetItem(i));
            TMemoryStream stream;
            WriteProjLines(stream, lines);
            Copied = stream.Bytes();
        }
        // The stored state: the lines pasted once and saved.
        std::unique_ptr<TfmProject> window = OpenPasted(Stored);
        if (!window)
            return;
        window->Project_Save();
        if (window->Modified())
            Error = QStringLiteral("the pasted estimate was not saved");
    }

    // What the export reads of a line besides its rate: each line split
    // into six kinds of design works, printed under it, and three
    // coefficients of the project on every line, printed by full names.
    static void Enrich(TCollSmetaDocument &project)
    {
        auto &full = static_cast<TSmetaDocumentBase &>(*project.GetItem(0));
        for (int i = 0; i < full.Rasc->Count(); ++i) {
            TRascenkaParent *line = full.Rasc->GetItem(i);
            for (int id = 1; id <= 6; ++id) {
                auto kind = std::make_unique<TProcentRasc>();
                kind->ID = id;
                kind->FIsEnable = true;
                for (int stage = 0; stage < 3; ++stage)
                    kind->Set_Value(stage, id == 1 ? 50 : 10);
                line->Proc->Add(std::move(kind));
            }
        }
        for (int k = 0; k < 3; ++k) {
            auto koef = std::make_unique<TKoefficent>();
            koef->Code = QStringLiteral("{6A0C3E7B-0000-4000-8000-00000000000%1}").arg(k);
            koef->Name[0] = koef->Name[1] = QStringLiteral("Коефіцієнт %1").arg(k + 1);
            koef->FValue = koef->FDefVal = 1.1 + k / 10.0;
            project.Koeff->Add(std::move(koef));
        }
        project.KoeffToSmet(-1);
        for (int e = 0; e < project.GetCount(); ++e) {
            TPrintDoc &options = *project.GetItem(e)->PrintOpt->Item(1);
            options.IsPrintVidRabotRasc = true;
            options.IsPrintKoefsFullNames = true;
        }
        project.CalcDocument(nullptr, nullptr, false);
    }

    // The project's window on its empty estimate with the lines pasted by
    // the frame's command; none (and Error) when they are not all there.
    std::unique_ptr<TfmProject> OpenPasted(const TStoredPair &pair)
    {
        std::unique_ptr<TfmProject> window = Open(pair);
        TMemoryStream stream(Copied);
        ClipBoardSP().Clear();
        ClipBoardSP().SetAsHandle(cbRascProjBase, stream, nullptr, nullptr);
        if (TfrSmetaBase *frame = window->SmetaBaseFrame())
            frame->Action(QStringLiteral("actPaste"))->trigger();
        if (EstimateLineCount(*window) != Lines) {
            Error = QStringLiteral("the lines were not pasted");
            return nullptr;
        }
        return window;
    }
    std::unique_ptr<TfmProject> Open(const TStoredPair &pair)
    {
        auto window = std::make_unique<TfmProject>(pair.Guid, pair.Empty);
        window->resize(1000, 700);
        window->show();
        return window;
    }
    QString File(const char *name) const { return Dir.filePath(QString::fromLatin1(name)); }
};

TBench &Bench()
{
    static TBench bench;
    return bench;
}

// Runs the export of the window `open` gives in each iteration; the time
// is the export's alone.
template <class Open>
void RunExports(benchmark::State &state, Open open, const char *file)
{
    TBench &b = Bench();
    if (!b.Error.isEmpty()) {
        state.SkipWithError(b.Error.toStdString().c_str());
        return;
    }
    // The first export of a process pays for what it sets up once.
    if (std::unique_ptr<TfmProject> window = open(b))
        ExportEstimate(*window, b.File("warm.xls"));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TfmProject> window = open(b);
        if (!window) {
            state.SkipWithError(b.Error.toStdString().c_str());
            break;
        }
        state.ResumeTiming();
        state.SetIterationTime(ExportEstimate(*window, b.File(file)) / 1000);
        state.PauseTiming();
        const qint64 size = QFile(b.File(file)).size();
        if (size == 0)
            state.SkipWithError("no workbook written");
        state.counters["workbook_kb"] = double(size) / 1024;
        window.reset();
        state.ResumeTiming();
    }
}

void BM_ExportAfterPaste(benchmark::State &state)
{
    RunExports(state, [](TBench &b) { return b.OpenPasted(b.Pasted); }, "pasted.xls");
    TBench &b = Bench();
    if (b.Error.isEmpty() && FileBytes(b.File("pasted.xls")) != FileBytes(b.File("stored.xls")) &&
        QFile::exists(b.File("stored.xls")))
        state.SkipWithError("the export after the paste differs from the stored estimate's");
}
BENCHMARK(BM_ExportAfterPaste)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

void BM_ExportStored(benchmark::State &state)
{
    RunExports(state, [](TBench &b) { return b.Open(b.Stored); }, "stored.xls");
    TBench &b = Bench();
    if (b.Error.isEmpty() && QFile::exists(b.File("pasted.xls")) &&
        FileBytes(b.File("pasted.xls")) != FileBytes(b.File("stored.xls")))
        state.SkipWithError("the export after the paste differs from the stored estimate's");
}
BENCHMARK(BM_ExportStored)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

} // namespace
