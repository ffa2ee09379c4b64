// The printer of form 2-П: a 10 000-line estimate laid out against a PDF
// device of 600 dots per inch, against measuring every cell text of the
// same lines once with QFontMetrics on that device (the baseline).
//
// Target: the layout within 5 times the baseline. BM_Target reports the
// ratio and bench/goals.py judges it.
#include "UClassCollRascenkaParent.h"
#include "UClassPrint.h"
#include "UClassRascenkaRazdel.h"
#include "UClassSmeta.h"
#include "UClassSmetaDocumentBase.h"
#include "prSmetaBase.h"
#include "uPrDevice.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Lines = 10000;

void EnsureApplication()
{
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_smeta_print";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives for the whole process
}

QString LineText(int i)
{
    return QStringLiteral("Обмерные работы здания, стадия П, этап %1, корпус %2").arg(i).arg(i % 17);
}

// The estimate: notes (printed with the option) of one or two text lines.
struct TFixture {
    TCollSmetaDocument Proj;
    TSmetaDocumentBase Smeta{&Proj};
    TFixture()
    {
        Proj.FDigCount = 2;
        Proj.FSummaAll = 1234567.89;
        Smeta.TypeSmeta = tdBase;
        Smeta.Num = QStringLiteral("2-1-7");
        Smeta.PrintOpt->Item(1)->IsPrintNote = true;
        for (int i = 0; i < Lines; ++i) {
            auto note = std::make_unique<TRascenkaNote>();
            note->SetHaracter(LineText(i));
            Smeta.Rasc->Add(std::move(note));
        }
    }
};

TFontec Fonts(const TPrintDoc &opt, double dpi)
{
    std::array<TPrnFont, 3> f;
    for (size_t i = 0; i < 3; ++i)
        f[i] = TPrnFont{opt.Fonts[i].Name, opt.Fonts[i].sz};
    return LoadFonts(dpi, f);
}

double LayoutSeconds(TFixture &fx, QPdfWriter &writer, const TFontec &fonts)
{
    const TDeviceCaps caps = DeviceCapsOf(writer);
    QElapsedTimer timer;
    timer.start();
    TPrLayout lay;
    lay.MyPages.ClearMyPages();
    TPainterDC dc(&writer, fonts);
    prSmetaBase printer(lay);
    printer.Print(dc, fx.Proj, &fx.Smeta, 1, 100000, caps.HorzRes, caps.VertRes, caps.PhysicalOffsetY,
                  caps.PhysicalOffsetX);
    return timer.nsecsElapsed() / 1e9;
}

double BaselineSeconds(QPdfWriter &writer, const TFontec &fonts)
{
    QElapsedTimer timer;
    timer.start();
    QFontMetrics text(*fonts[1], &writer);
    double sum = 0;
    for (int i = 0; i < Lines; ++i)
        sum += text.horizontalAdvance(LineText(i));
    benchmark::DoNotOptimize(sum);
    return timer.nsecsElapsed() / 1e9;
}

void BM_Target(benchmark::State &state)
{
    EnsureApplication();
    QTemporaryFile file;
    if (!file.open()) {
        state.SkipWithError("no temporary file");
        return;
    }
    QPdfWriter writer(&file);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    TFixture fx;
    const TFontec fonts = Fonts(*fx.Smeta.PrintOpt->Item(1), 600);
    LayoutSeconds(fx, writer, fonts); // fonts and glyphs loaded once
    double layout = 0;
    double baseline = 0;
    for (auto _ : state) {
        layout = LayoutSeconds(fx, writer, fonts);
        baseline = BaselineSeconds(writer, fonts);
    }
    const double ratio = baseline > 0 ? layout / baseline : 0;
    state.counters["layout_s"] = layout;
    state.counters["baseline_s"] = baseline;
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_Target)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
