// The Excel export of an estimate (form 2-П) right after its 2 000 lines were
// sent one by one from the normative base window, against the export of the
// same lines once the project was stored and opened again, on the embedded
// engine with the sample normative base.
//
// The program's main window with its start-up links holds two windows: the
// project window on an empty estimate and the normative base window. Once,
// before the rows run, 2 000 rates are sent as a user sends them: the rate
// focused in the normative window's tree, the rate's menu opened (which lists
// the open estimates) and its first entry chosen (Ctrl+1), the project window
// coming to the front, the user going back to the normative window for the
// next rate. Each send places the line, gives it the coefficients of the
// project and of the normative base and recalculates the project. The window
// stays open with the sent lines unsaved. Their copy (the frame's copy) is
// pasted into an empty estimate of a second project of the same make, which
// is saved and opened again in a window of its own (the stored state). Then:
// - BM_ExportAfterSends: the export of the sent estimate, in the window the
//   lines were sent into, as a user exports what was just sent;
// - BM_ExportSentStored (its peer): the same export of the stored estimate.
// Both write the same workbook (checked, byte for byte).
//
// The peer runs the same export on purpose, as bench_paste_export's does:
// what is measured is the state the sends leave behind, and the plainest
// export of the same lines is the one of the stored estimate.
//
// Goal: the export after the sends within 1.5 times the stored one's, the
// goal of bench_paste_export's row for the same reason (the sent lines lie in
// memory as they were made, between the sends' other allocations; nothing
// else may differ). An office once measured 445 s against 1.2 s for 2 000
// pasted lines. Measured when the row was set, on 8 shared cores (load 5-9):
// the export after the sends 77-103 ms, the stored one 76-90 ms, ratios
// 0.93, 0.97 and 1.26 quiet, 1.02 busy; the workbook 3.7 MB. Under an X
// server (Xvfb), the export's own dialog shown: 110-165 ms after the sends,
// 85-135 ms stored (the time the dialog stood open left out).
// The sends themselves took 18 ms each at the start and 35 ms at 2 000 lines
// (processor time; 55 s for the 2 000; 23-60 ms under the X server): each
// send recalculates the whole project once, as any edit of a line does, and
// nothing a send leaves behind grows with their number (objects, widgets,
// timers, listeners of the event loop and of the estimate's model stay as
// they were after the first send, and no recalculation runs during the
// export).

#include "BenchGui.h"
#include "BenchWindowExport.h"
#include "ProjectStorageSupport.h"
#include "TestDatabases.h"
#include "UBorvinaProgram.h"
#include "UClassCollRascenkaParent.h"
#include "UClassKoefficent.h"
#include "UClassPrint.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "UMainForm.h"
#include "UQVClipboard.h"
#include "URascTreeModel.h"
#include "UdmData.h"
#include "UfmConvExcel.h"
#include "UfmEditDB.h"
#include "UfmProject.h"
#include "UfrSmetaBase.h"

#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int Lines = 2000;

void ProcessEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

struct TBench : TBenchGui {
    TTestDatabases Dbs{TTestNormBase::Sample};
    TdmData Dm;
    QTemporaryDir Dir;
    std::unique_ptr<TMainForm> Form;
    TfmProject *Sent = nullptr;
    TfmProject *Stored = nullptr;
    QString Error;

    TBench()
    {
        ConnectExportData(Dm, Dbs);
        const auto [sentGuid, sentEstimate] = MakeStored();
        const auto [storedGuid, storedEstimate] = MakeStored();

        Form = std::make_unique<TMainForm>(BorvinaMainFormLinks());
        Form->SetRunInitOnShow(false);
        Form->resize(1200, 900);
        Form->show();
        ProcessEvents();
        Sent = new TfmProject(sentGuid, sentEstimate);
        Form->AddChild(Sent);
        ProcessEvents();
        auto *base = new TfmEditDB(nullptr, QStringLiteral("П1"), QString(), true);
        Form->AddChild(base);
        ProcessEvents();
        Send(*base);
        if (EstimateLineCount(*Sent) != Lines) {
            Error = QStringLiteral("the rates were not all sent");
            return;
        }

        // The same lines stored: copied by the frame, pasted into the second
        // project's empty estimate, saved, and opened again.
        TfrSmetaBase *frame = Sent->SmetaBaseFrame();
        frame->Tree()->selectAll();
        frame->Action(QStringLiteral("actCopy"))->trigger();
        {
            TfmProject pasted(storedGuid, storedEstimate);
            pasted.resize(1000, 700);
            pasted.show();
            ProcessEvents();
            pasted.SmetaBaseFrame()->Action(QStringLiteral("actPaste"))->trigger();
            if (EstimateLineCount(pasted) != Lines) {
                Error = QStringLiteral("the sent lines were not pasted");
                return;
            }
            pasted.Project_Save();
            if (pasted.Modified()) {
                Error = QStringLiteral("the pasted estimate was not saved");
                return;
            }
        }
        ClipBoardSP().Clear();
        Stored = new TfmProject(storedGuid, storedEstimate);
        Form->AddChild(Stored);
        ProcessEvents();
        if (EstimateLineCount(*Stored) != Lines)
            Error = QStringLiteral("the stored estimate was not read");
    }

    // A stored project with an empty estimate "1", three coefficients of
    // the project printed by full names and the kinds of works printed under
    // each line; its GUID and the estimate's.
    std::pair<QString, QString> MakeStored()
    {
        const QString guid = GetNewId();
        InsertProjectsRow(Dm.DBProj, guid);
        std::unique_ptr<TCollSmetaDocument> project = MakeProject(guid, 1, 0);
        for (int k = 0; k < 3; ++k) {
            auto koef = std::make_unique<TKoefficent>();
            koef->Code = QStringLiteral("{6A0C3E7B-0000-4000-8000-00000000000%1}").arg(k);
            koef->Name[0] = koef->Name[1] = QStringLiteral("Коефіцієнт %1").arg(k + 1);
            koef->FValue = koef->FDefVal = 1.1 + k / 10.0;
            project->Koeff->Add(std::move(koef));
        }
        TPrintDoc &options = *project->GetItem(0)->PrintOpt->Item(1);
        options.IsPrintVidRabotRasc = true;
        options.IsPrintKoefsFullNames = true;
        project->CalcDocument(nullptr, nullptr, false);
        project->SaveToBase(Dm.DBProj);
        return {guid, project->GetItem(0)->CodeSelf};
    }

    // The rates of the normative window's first table, in turn, each sent
    // from the rate's menu to the project window, the normative window
    // brought back to the front for the next.
    void Send(TfmEditDB &base)
    {
        auto *tree = base.findChild<QTreeView *>(QStringLiteral("dxRasc"));
        auto *menu = base.findChild<QMenu *>(QStringLiteral("pmRasc"));
        auto *entry = base.findChild<QAction *>(QStringLiteral("mmRascToSmeta0"));
        const int rates = base.RascModel()->RateCount(0);
        if (!tree || !menu || !entry || rates == 0)
            return;
        auto *baseWindow = qobject_cast<QMdiSubWindow *>(base.parentWidget());
        for (int i = 0; i < Lines; ++i) {
            Form->MDIClient()->setActiveSubWindow(baseWindow);
            tree->setCurrentIndex(base.RascModel()->RateIndex(0, i % rates));
            emit menu->aboutToShow();
            entry->trigger();
            ProcessEvents();
        }
    }

    QString File(const char *name) const { return Dir.filePath(QString::fromLatin1(name)); }
};

TBench &Bench()
{
    static TBench bench;
    return bench;
}

void RunExports(benchmark::State &state, TfmProject *TBench::*window, const char *file, const char *other)
{
    TBench &b = Bench();
    if (!b.Error.isEmpty()) {
        state.SkipWithError(b.Error.toStdString().c_str());
        return;
    }
    // The first export of a process pays for what it sets up once.
    ExportEstimate(*(b.*window), b.File("warm.xls"));
    for (auto _ : state) {
        state.SetIterationTime(ExportEstimate(*(b.*window), b.File(file)) / 1000);
        state.PauseTiming();
        const qint64 size = QFile(b.File(file)).size();
        if (size == 0)
            state.SkipWithError("no workbook written");
        state.counters["workbook_kb"] = double(size) / 1024;
        state.ResumeTiming();
    }
    if (QFile::exists(b.File(other)) && FileBytes(b.File(file)) != FileBytes(b.File(other)))
        state.SkipWithError("the export after the sends differs from the stored estimate's");
}

void BM_ExportAfterSends(benchmark::State &state)
{
    RunExports(state, &TBench::Sent, "sent.xls", "stored.xls");
}
BENCHMARK(BM_ExportAfterSends)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

void BM_ExportSentStored(benchmark::State &state)
{
    RunExports(state, &TBench::Stored, "stored.xls", "sent.xls");
}
BENCHMARK(BM_ExportSentStored)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

} // namespace
