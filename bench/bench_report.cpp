// The report engine: a template of 10 000 master rows with two detail rows
// each (about 300 pages) prepared against a 600 dpi PDF writer, against the
// least any layout of the same cells must do there: measuring every cell's
// text once with the writer's font metrics.
//
// Target: the run within 3 times the measuring. BM_Target measures both and
// bench/goals.py judges the ratio.
//
// The same prepared pages written as a PDF file (ExportPdf), against the
// same content drawn straight onto a PDF writer with QPainter: every line of
// text in its box and every frame line, nothing else. Target: within 1.3
// times the straight drawing (BM_ExportPdfTarget, paired runs).
//
// One memo of 3, 12 and 48 MB split over sheets (BM_LongMemo): the time per
// byte stays flat.
#include "RepExport.h"
#include "RepMeasure.h"
#include "RepReport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int Masters = 10000;
constexpr int DetailsPerMaster = 2;

const QString Names[] = {
    QStringLiteral("Розроблення проектної документації"), QStringLiteral("Інженерно-геодезичні вишукування"),
    QStringLiteral("Зовнішні мережі водопостачання"),     QStringLiteral("Конструктивні рішення; каркас"),
    QStringLiteral("Кошторисна документація"),
};
const QString Codes[] = {QStringLiteral("Зб.2 т.3 п.1"), QStringLiteral("Зб.1 т.4 п.12"), QStringLiteral("Зб.11 т.7 п.4"),
                         QStringLiteral("Зб.2 т.3 п.2"), QStringLiteral("п.4.12")};

// The texts of the cells: master row m, fields 0..3; detail row d of master
// m, fields 0..2.
QString MasterText(int m, int field)
{
    switch (field) {
    case 0:
        return QString::number(m + 1);
    case 1:
        return Codes[m % 5];
    case 2:
        return Names[m % 5];
    default:
        return QStringLiteral("%1,%2").arg(1000 + m * 7).arg(m % 100, 2, 10, QLatin1Char('0'));
    }
}

QString DetailText(int m, int d, int field)
{
    switch (field) {
    case 0:
        return QStringLiteral("%1.%2").arg(m + 1).arg(d + 1);
    case 1:
        return d == 0 ? QStringLiteral("К1 = 1,15 (складність)") : QStringLiteral("К2 = 0,90 (стадія П)");
    default:
        return QStringLiteral("%1,00").arg(100 + (m + d) % 900);
    }
}

const char *const Template = R"(<report><page paper="9" width="210" height="297" left="20" top="10" right="10" bottom="10">
  <pageHeader height="5"><memo width="180" height="5" align="center" size="8" gapY="0">- [Page] -</memo></pageHeader>
  <masterData name="md" dataset="udM" height="3.5">
    <memo left="0" width="15" height="3.5" size="8" gapY="0" frame="all">[udM.N1]</memo>
    <memo left="15" width="30" height="3.5" size="8" gapY="0" frame="all">[udM.N2]</memo>
    <memo left="45" width="100" height="3.5" size="8" gapY="0" frame="all">[udM.N3]</memo>
    <memo left="145" width="35" height="3.5" size="8" gapY="0" frame="all" align="right">[udM.N4]</memo>
    <detailData name="dd" dataset="udD" height="2.5">
      <memo left="15" width="30" height="2.5" size="6" gapY="0">[udD.N1]</memo>
      <memo left="45" width="100" height="2.5" size="6" gapY="0">[udD.N2]</memo>
      <memo left="145" width="35" height="2.5" size="6" gapY="0" align="right">[udD.N3]</memo>
    </detailData>
  </masterData>
</page></report>)";

void EnsureApplication()
{
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_report";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives for the whole process
}

struct TPdfDevice {
    QTemporaryFile File;
    std::unique_ptr<QPdfWriter> Writer;
    TPdfDevice()
    {
        if (!File.open())
            throw std::runtime_error("no temporary file for the PDF");
        Writer = std::make_unique<QPdfWriter>(&File);
        Writer->setResolution(600);
        Writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    }
};

// The model of the benchmark: masters and their details, the detail's rows
// set when the master's first field is read, as report models do.
struct TBenchModel {
    TUserDataSet M;
    TUserDataSet D;
    int Master = 0;
    TBenchModel()
    {
        M.Name = QStringLiteral("udM");
        M.Fields = {QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N3"), QStringLiteral("N4")};
        M.RangeEndCount = Masters;
        M.OnGetValue = [this](TUserDataSet &ds, const QString &field) -> QVariant {
            Master = ds.RecNo;
            D.RangeEndCount = DetailsPerMaster;
            return MasterText(ds.RecNo, field.at(1).digitValue() - 1);
        };
        D.Name = QStringLiteral("udD");
        D.Fields = {QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N3")};
        D.OnGetValue = [this](TUserDataSet &ds, const QString &field) -> QVariant {
            return DetailText(Master, ds.RecNo, field.at(1).digitValue() - 1);
        };
    }
};

// Prepares the report; the number of pages.
int PrepareOnce(QPdfWriter &writer)
{
    TReport report;
    TBenchModel model;
    report.AddDataSet(&model.M);
    report.AddDataSet(&model.D);
    report.SetMeasurer(std::make_shared<TFontMetricsMeasurer>(&writer));
    report.LoadFromBytes(Template, QStringLiteral("bench.rep"));
    report.PrepareReport();
    return report.PreparedPages().Count();
}

// A prepared report kept for the export benchmarks.
struct TPreparedBench {
    TPdfDevice Device;
    TReport Report;
    TBenchModel Model;
    TPreparedBench()
    {
        Report.AddDataSet(&Model.M);
        Report.AddDataSet(&Model.D);
        Report.SetMeasurer(std::make_shared<TFontMetricsMeasurer>(Device.Writer.get()));
        Report.LoadFromBytes(Template, QStringLiteral("bench.rep"));
        Report.PrepareReport();
    }
};

// The pages' memos drawn as plainly as QPainter allows: each text line in
// its box, each frame side as a line, one page after another.
void DrawPages(QPdfWriter &writer, const TPreparedPages &pages)
{
    QPainter p(&writer);
    const double k = 600 / 25.4;
    TReportFont lastFont;
    lastFont.Size = -1;
    for (int n = 0; n < pages.Count(); ++n) {
        if (n > 0)
            writer.newPage();
        for (const TPreparedBand &band : pages.Page(n).Bands)
            for (const TReportObject &o : band.Objects) {
                if (!o.IsMemo())
                    continue;
                if (o.Frame.Any()) {
                    QPen pen(Qt::black);
                    pen.setWidthF(std::max(1.0, o.Frame.Width * 25.4 / 72 * k));
                    p.setPen(pen);
                    p.drawRect(QRectF(o.Left * k, o.Top * k, o.Width * k, o.Height * k));
                }
                if (!(o.Font == lastFont)) {
                    QFont font = ReportQFont(o.Font);
                    font.setPointSizeF(o.Font.Size);
                    p.setFont(font);
                    lastFont = o.Font;
                }
                p.setPen(Qt::black);
                for (qsizetype i = 0; i < o.Lines.size(); ++i)
                    p.drawText(QRectF((o.Left + o.GapX) * k, (o.Top + o.GapY + double(i) * o.LinePitch) * k,
                                      (o.Width - 2 * o.GapX) * k, o.LinePitch * k),
                               Qt::TextSingleLine | Qt::AlignTop | Qt::AlignLeft, o.Lines.at(i));
            }
    }
}

void DrawStraight(const TPreparedPages &pages, const QString &fileName)
{
    // Into memory, then the file at once, as the export writes it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        DrawPages(writer, pages);
    }
    QFile file(fileName);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// Measures every cell's text once in its font on the writer.
double MeasureOnce(QPdfWriter &writer)
{
    TReportFont f8;
    f8.Size = 8;
    TReportFont f6;
    f6.Size = 6;
    const QFontMetricsF m8(ReportQFont(f8), &writer);
    const QFontMetricsF m6(ReportQFont(f6), &writer);
    double sum = 0;
    for (int m = 0; m < Masters; ++m) {
        for (int field = 0; field < 4; ++field)
            sum += m8.horizontalAdvance(MasterText(m, field));
        for (int d = 0; d < DetailsPerMaster; ++d)
            for (int field = 0; field < 3; ++field)
                sum += m6.horizontalAdvance(DetailText(m, d, field));
    }
    return sum;
}

double Seconds(const std::function<void()> &run)
{
    QElapsedTimer clock;
    clock.start();
    run();
    return clock.nsecsElapsed() / 1e9;
}

void BM_PrepareReport(benchmark::State &state)
{
    EnsureApplication();
    TPdfDevice device;
    int pages = 0;
    for (auto _ : state)
        pages = PrepareOnce(*device.Writer);
    state.counters["pages"] = pages;
    state.SetItemsProcessed(state.iterations() * Masters * (1 + DetailsPerMaster));
}
BENCHMARK(BM_PrepareReport)->Unit(benchmark::kMillisecond);

void BM_MeasureCellsOnce(benchmark::State &state)
{
    EnsureApplication();
    TPdfDevice device;
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasureOnce(*device.Writer));
    state.SetItemsProcessed(state.iterations() * Masters * (1 + DetailsPerMaster));
}
BENCHMARK(BM_MeasureCellsOnce)->Unit(benchmark::kMillisecond);

// Both, best of three each, and the ratio against the target.
void BM_Target(benchmark::State &state)
{
    EnsureApplication();
    TPdfDevice device;
    PrepareOnce(*device.Writer); // fonts and glyph caches warm
    double run = 1e9;
    double baseline = 1e9;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            run = std::min(run, Seconds([&] { PrepareOnce(*device.Writer); }));
            baseline = std::min(baseline, Seconds([&] { benchmark::DoNotOptimize(MeasureOnce(*device.Writer)); }));
        }
    }
    const double ratio = run / baseline;
    state.counters["run_ms"] = run * 1000;
    state.counters["measure_ms"] = baseline * 1000;
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_Target)->Iterations(1)->Unit(benchmark::kMillisecond);

// ExportPdf and the straight drawing in turn, five pairs; the medians and
// their ratio against the target.
void BM_ExportPdfTarget(benchmark::State &state)
{
    EnsureApplication();
    TPreparedBench b;
    QTemporaryFile out;
    if (!out.open()) {
        state.SkipWithError("no temporary file");
        return;
    }
    const QString file = out.fileName();
    std::vector<double> exported, straight;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            QString error;
            exported.push_back(Seconds([&] {
                if (!ExportPdf(b.Report.PreparedPages(), file, TPdfOptions(), error))
                    state.SkipWithError(error.toStdString().c_str());
            }));
            straight.push_back(Seconds([&] { DrawStraight(b.Report.PreparedPages(), file); }));
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double ratio = median(exported) / median(straight);
    state.counters["pages"] = b.Report.PreparedPages().Count();
    state.counters["export_ms"] = median(exported) * 1000;
    state.counters["straight_ms"] = median(straight) * 1000;
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_ExportPdfTarget)->Iterations(1)->Unit(benchmark::kMillisecond);

// One memo of 3, 12 and 48 MB of estimate lines split over the sheets of
// an A4 PDF writer: the time per byte stays flat when the split is linear.
void BM_LongMemo(benchmark::State &state)
{
    EnsureApplication();
    TPdfDevice device;
    const qsizetype bytes = state.range(0) << 20;
    const QString line = QStringLiteral("Розроблення проектної документації, зовнішні мережі водопостачання\n");
    TUserDataSet rows;
    rows.Name = QStringLiteral("udRows");
    rows.Fields = {QStringLiteral("Text")};
    rows.RangeEndCount = 1;
    const QString text = line.repeated(bytes / (line.size() * 2));
    rows.OnGetValue = [&text](TUserDataSet &, const QString &) -> QVariant { return text; };
    for (auto _ : state) {
        TReport report;
        report.SetMeasurer(std::make_shared<TFontMetricsMeasurer>(device.Writer.get()));
        report.AddDataSet(&rows);
        report.LoadFromBytes(R"(<report><page width="210" height="297" left="20" top="10" right="10" bottom="10">
          <masterData name="row" dataset="udRows" height="5">
            <memo name="m" width="180" height="5" stretch="actual">[udRows.Text]</memo>
          </masterData></page></report>)",
                             QStringLiteral("memo.rep"));
        report.PrepareReport();
        state.counters["pages"] = report.PreparedPages().Count();
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_LongMemo)->Arg(3)->Arg(12)->Arg(48)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
