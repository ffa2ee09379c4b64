// The page store: 500 pages of a form-2-П layout recorded and replayed into
// a PDF, against drawing the same steps straight onto the PDF writer, and
// the replay of the last page against the first.
//
// Targets: record + replay at 200 pages/s or more, within 1.3 times the
// straight drawing; page 499 within 1.2 times page 0. BM_Targets measures
// all three and bench/goals.py judges them.
#include "uPrDevice.h"
#include "uPrPage.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Page indexes run from 0 to Pages - 1. The counter name page499_vs_page0 in BM_Targets spells the
// last index out, so it has to change together with this number.
constexpr int Pages = 500;

// The font indexes selected in LayOutForm (0, 1 and 6) refer to the set LoadFonts builds from
// these, not to positions in this array, which has three entries.
const std::array<TPrnFont, 3> DocFonts = {
    TPrnFont{QStringLiteral("Times New Roman CYR"), 11},
    TPrnFont{QStringLiteral("Times New Roman CYR"), 10},
    TPrnFont{QStringLiteral("Arial CYR"), 9},
};

// Declared ahead because EnsureApplication calls it for its warm-up. The default page count
// appears only at the definition, so a call made before that must pass the count.
double RecordAndReplaySeconds(const TFontec &fonts, int pages);

// The application, and fonts and glyphs loaded once by a short run, so that
// no measurement pays for the first use.
void EnsureApplication()
{
    // Every benchmark calls this first. Only one application object may exist, so later calls
    // return here and the warm-up runs once.
    if (QGuiApplication::instance())
        return;
    // The platform plugin is chosen while the application is constructed, so the variable must be
    // set before that. A value already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps a reference to argc and uses argv for as long as it lives, so these
    // must be static rather than locals of this call.
    static int argc = 1;
    static char name[] = "bench_pages";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives for the whole process
    RecordAndReplaySeconds(LoadFonts(600, DocFonts), 20);
}

// A PDF writer of A4 at 600 dpi into a temporary file.
struct TPdfOut {
    // Declared before Writer, so it is destroyed after it: the writer holds a plain pointer to
    // this file and must not outlive it.
    QTemporaryFile File;
    std::unique_ptr<QPdfWriter> Writer;
    TPdfOut()
    {
        if (!File.open())
            throw std::runtime_error("no temporary file for the PDF");
        Writer = std::make_unique<QPdfWriter>(&File);
        // The resolution equals the 600 given to LoadFonts in every benchmark, so fonts and page
        // coordinates are on the same scale. With zero margins the drawing area is the whole
        // sheet.
        Writer->setResolution(600);
        Writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    }
};

const QString Names[] = {
    QStringLiteral("Розроблення проектної документації стадії «П» на будівництво житлового будинку з вбудованими "
                   "приміщеннями громадського призначення"),
    QStringLiteral("Інженерно-геодезичні вишукування: топографічна зйомка в масштабі 1:500 з перерізом рельєфу "
                   "через 0,5 м"),
    QStringLiteral("Зовнішні мережі водопостачання та каналізації (діаметр до 300 мм)"),
    QStringLiteral("Конструктивні рішення; розрахунок каркаса"),
    QStringLiteral("Кошторисна документація"),
};
const QString Codes[] = {QStringLiteral("Зб.2 т.3 п.1"), QStringLiteral("Зб.1 т.4 п.12 (прим.2)"),
                         QStringLiteral("Зб.11 т.7 п.4"), QStringLiteral("Зб.2 т.3 п.2"), QStringLiteral("п.4.12")};
const QString Formulas[] = {QStringLiteral("(a+b*X) = (1 234,56+12,3*45)"), QStringLiteral("1 850,00*0,36"),
                            QStringLiteral("12 000,00*(0,25+0,10)"), QStringLiteral("Ц=4 500,00"),
                            QStringLiteral("(2 100,00+315,00)*1,2")};

// Column boundaries of the table, page units.
const int32_t Columns[] = {0, 120, 370, 900, 1300, 1480, 1600, 1800};
// One less than the number of boundaries: column i lies between Columns[i] and Columns[i + 1], and
// Columns[ColumnCount], 1800, is the right edge of the table.
constexpr int ColumnCount = 7;

// The steps of one form: page header, the row of column numbers and data
// rows, each cell wrapped with HeightRws and ruled, pages broken where the
// next row does not fit. `Target` records them or draws them straight.
template <class Target>
void LayOutForm(Target &target, TPrLayout &layout, IPrintDC &dc, int pages)
{
    // Comes first because Sym and the unit conversions used below depend on the device's
    // resolution.
    layout.SetResolution(dc);
    // The lowest point a row may reach, in page units: 2660.
    layout.Ht = 2970 - 100 - 210;
    const int32_t top = RoundPx(100 * layout.Sym);
    QStringList cells[ColumnCount];
    // Runs on across page breaks and grows only after a row is drawn, so the number of a row that
    // did not fit goes to the first row of the next page.
    int row = 0;
    for (int page = 1; page <= pages; ++page) {
        layout.StartCol = 150;
        layout.StartY = top;
        target.NewPage();
        target.Font(0);
        target.Text(0, 0, Columns[ColumnCount], 70, QStringLiteral("Ольвента - БОРВИНА версия 5.8.5"), DT_LEFT);
        target.Text(0, 0, Columns[ColumnCount], 70, QStringLiteral("-%1-").arg(page), DT_CENTER);
        target.Text(0, 0, Columns[ColumnCount], 70, QStringLiteral("1024_ЛС 2-П_2-1-7"), DT_RIGHT);
        layout.StartY += RoundPx(70 * layout.Sym);

        target.Font(6);
        // Measured after the font is selected, since the extent depends on it. The pixel height is
        // turned into page units before the 10 units of spacing are added.
        const int32_t hNums = layout.UnitsY(dc.TextExtent(QStringLiteral("Йр")).height()) + 10;
        for (int i = 1; i <= ColumnCount; ++i) {
            target.Text(Columns[i - 1], 0, Columns[i], hNums, QString::number(i), 37);
            target.GRec(Columns[i - 1], 0, Columns[i], hNums);
        }
        layout.StartY += RoundPx(hNums * layout.Sym);

        target.Font(1);
        const int32_t h = layout.UnitsY(dc.TextExtent(QStringLiteral("Йр")).height()) + 10;
        // Every page holds the same rows, so pages compare with each other.
        for (int onPage = 0;; ++onPage) {
            const int k = onPage % 5;
            const QString texts[ColumnCount] = {
                QString::number(row + 1), Codes[k], Names[k], Formulas[k], QStringLiteral("1,15"),
                QStringLiteral("%1").arg(1000 + row * 7), QStringLiteral("12 345,67")};
            // Starts at 1 so that a row has height even if no cell yields a line. The cell with
            // the most lines sets the height for all: with three lines, r is 3 * h.
            int lines = 1;
            for (int i = 0; i < ColumnCount; ++i) {
                layout.HeightRws(cells[i], Columns[i + 1] - Columns[i], texts[i], dc);
                lines = std::max(lines, static_cast<int>(cells[i].size()));
            }
            const int32_t r = h * lines;
            // Checked before anything of the row is drawn, so a row is never split between pages.
            // It is also the only way out of the loop. With StartY at 2600 units, a row of 60 ends
            // exactly at 2660 and still fits; one of 61 goes to the next page.
            if (layout.UnitsY(layout.StartY) + r > layout.Ht)
                break;
            for (int i = 0; i < ColumnCount; ++i)
                for (int j = 0; j < cells[i].size(); ++j)
                    target.Text(Columns[i], j * h, Columns[i + 1] - 10, (j + 1) * h, cells[i][j], i >= 4 ? 38 : 36);
            // Inclusive bound: seven columns need eight vertical rules. No top rule is drawn,
            // because the bottom rule of the row above, or the frame of the column numbers,
            // already lies there.
            for (int i = 0; i <= ColumnCount; ++i)
                target.Line(Columns[i], 0, Columns[i], r);
            target.Line(Columns[0], r, Columns[ColumnCount], r);
            // Rounded to whole pixels at each step, so the next row begins on the pixel grid. Both
            // targets go through this same code and so get the same positions.
            layout.StartY += RoundPx(r * layout.Sym);
            ++row;
        }
    }
}

// Records into the page store through the layout helpers.
struct TRecordTarget {
    TPrLayout &Layout;
    IPrintDC &Dc;
    void NewPage() { Layout.MyPages.NewPage(); }
    void Font(int index) { Layout.SelectObjectMQV(Dc, index); }
    void Text(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const QString &s, uint16_t f)
    {
        Layout.Text(x1, y1, x2, y2, s, f);
    }
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { Layout.Line(x1, y1, x2, y2); }
    void GRec(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { Layout.GRec(x1, y1, x2, y2); }
};

// Draws the same steps straight onto the device, converted as the helpers
// convert them.
struct TDirectTarget {
    TPrLayout &Layout;
    IPrintDC &Dc;
    QPdfWriter &Writer;
    // A painter begun on a PDF writer already has its first page open. Starting a new one for the
    // first NewPage would leave a blank sheet in front.
    bool First = true;
    void NewPage()
    {
        if (!First)
            Writer.newPage();
        First = false;
    }
    void Font(int index) { Dc.SelectFont(index); }
    void Text(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const QString &s, uint16_t f)
    {
        const int32_t l = Layout.DevX(x1);
        const int32_t t = Layout.DevY(y1, Layout.StartY);
        // Width and height are differences of converted edges, not converted lengths, so cells
        // sharing a boundary meet on the same pixel whatever the rounding.
        if (!s.isEmpty())
            Dc.DrawText(QRect(l, t, Layout.DevX(x2) - l, Layout.DevY(y2, Layout.StartY) - t), s,
                        static_cast<uint16_t>(f | DT_WORDBREAK | DT_NOCLIP));
    }
    void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        Dc.DrawLine(Layout.DevX(x1), Layout.DevY(y1, Layout.StartY), Layout.DevX(x2), Layout.DevY(y2, Layout.StartY));
    }
    void GRec(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
    {
        Line(x1, y1, x1, y2);
        Line(x1, y2, x2, y2);
        Line(x2, y2, x2, y1);
        Line(x1, y1, x2, y1);
    }
};

// Lays the form out into the store, measuring on the writer's device.
void Record(TPrLayout &layout, QPdfWriter &writer, const TFontec &fonts, int pages = Pages)
{
    // Made without a painter: it serves for font selection and text measurement, while the drawing
    // steps go to the store.
    TPainterDC measuring(&writer, fonts);
    // Empties the store first, so the pages recorded below are numbered from 0.
    layout.MyPages.ClearMyPages();
    TRecordTarget target{layout, measuring};
    LayOutForm(target, layout, measuring, pages);
}

double RecordAndReplaySeconds(const TFontec &fonts, int pages = Pages)
{
    QElapsedTimer clock;
    // Started before the file and the writer are made, so their setup counts. DirectSeconds times
    // the same span, which keeps the ratio of the two fair; loading fonts is outside both.
    clock.start();
    TPdfOut out;
    TPrLayout layout;
    Record(layout, *out.Writer, fonts, pages);
    QPainter painter(out.Writer.get());
    TPainterDC dc(out.Writer.get(), fonts, &painter);
    // CountPages is taken as the index of the last page, hence the inclusive bound.
    for (int page = 0; page <= layout.MyPages.CountPages; ++page) {
        if (page > 0)
            out.Writer->newPage();
        layout.MyPages.Play(page, dc, 1, 1, 0, 0);
    }
    // Ending the painter finishes the PDF document, so it comes before the clock is read.
    painter.end();
    return clock.nsecsElapsed() / 1e9;
}

double DirectSeconds(const TFontec &fonts)
{
    QElapsedTimer clock;
    clock.start();
    TPdfOut out;
    TPrLayout layout;
    QPainter painter(out.Writer.get());
    TPainterDC dc(out.Writer.get(), fonts, &painter);
    // The layout helper only converts coordinates and wraps text here; its page store stays
    // unused. Measuring and drawing share one device context.
    TDirectTarget target{layout, dc, *out.Writer};
    LayOutForm(target, layout, dc, Pages);
    painter.end();
    return clock.nsecsElapsed() / 1e9;
}

// Replays one page `times` times into a PDF.
double ReplayPageSeconds(const TPrLayout &layout, const TFontec &fonts, int page, int times)
{
    TPdfOut out;
    QPainter painter(out.Writer.get());
    TPainterDC dc(out.Writer.get(), fonts, &painter);
    QElapsedTimer clock;
    // Unlike the whole-document timings, this starts after the PDF is set up and stops before it
    // is finished, so only the replays and the page breaks between them count.
    clock.start();
    for (int i = 0; i < times; ++i) {
        if (i > 0)
            out.Writer->newPage();
        layout.MyPages.Play(page, dc, 1, 1, 0, 0);
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    painter.end();
    return seconds;
}

void BM_RecordAndReplayPdf(benchmark::State &state)
{
    EnsureApplication();
    const TFontec fonts = LoadFonts(600, DocFonts);
    for (auto _ : state)
        benchmark::DoNotOptimize(RecordAndReplaySeconds(fonts));
    // One item is one page, so the reported items per second are pages per second.
    state.SetItemsProcessed(state.iterations() * Pages);
}
BENCHMARK(BM_RecordAndReplayPdf)->Unit(benchmark::kMillisecond);

void BM_DirectPdf(benchmark::State &state)
{
    EnsureApplication();
    const TFontec fonts = LoadFonts(600, DocFonts);
    for (auto _ : state)
        benchmark::DoNotOptimize(DirectSeconds(fonts));
    state.SetItemsProcessed(state.iterations() * Pages);
}
BENCHMARK(BM_DirectPdf)->Unit(benchmark::kMillisecond);

void BM_ReplayOnePage(benchmark::State &state)
{
    EnsureApplication();
    const TFontec fonts = LoadFonts(600, DocFonts);
    // Recording measures on a writer of its own, apart from the one replayed into.
    TPdfOut source;
    TPrLayout layout;
    Record(layout, *source.Writer, fonts);
    const int page = static_cast<int>(state.range(0));
    TPdfOut out;
    QPainter painter(out.Writer.get());
    TPainterDC dc(out.Writer.get(), fonts, &painter);
    bool first = true;
    for (auto _ : state) {
        // All iterations append to one PDF, which grows by a page each time; the first uses the
        // page the painter opened.
        if (!first)
            out.Writer->newPage();
        first = false;
        layout.MyPages.Play(page, dc, 1, 1, 0, 0);
    }
    painter.end();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReplayOnePage)->Arg(0)->Arg(Pages - 1)->Unit(benchmark::kMicrosecond);

// The store's own share: laying the 500 pages out into it (measuring
// included), and reading them back onto a context that draws nothing.
void BM_RecordOnly(benchmark::State &state)
{
    EnsureApplication();
    const TFontec fonts = LoadFonts(600, DocFonts);
    TPdfOut out;
    for (auto _ : state) {
        TPrLayout layout;
        Record(layout, *out.Writer, fonts);
    }
    state.SetItemsProcessed(state.iterations() * Pages);
}
BENCHMARK(BM_RecordOnly)->Unit(benchmark::kMillisecond);

// Reports the same 600 dpi as the PDF writer. TextExtent returns an invalid size, so this context
// cannot be used to lay a form out, only to replay one. DrawText touches the text's size to keep
// the compiler from dropping the decoding.
class TNullDC : public IPrintDC {
public:
    int LogPixelsX() const override { return 600; }
    int LogPixelsY() const override { return 600; }
    void SelectFont(int) override {}
    QSizeF TextExtent(const QString &) override { return {}; }
    void DrawText(const QRect &, const QString &text, uint16_t) override { benchmark::DoNotOptimize(text.size()); }
    void DrawLine(int, int, int, int) override {}
    void DrawDottedLine(int, int, int, int) override {}
    void SetTextColor(uint32_t) override {}
};

void BM_ReplayDecodeOnly(benchmark::State &state)
{
    EnsureApplication();
    const TFontec fonts = LoadFonts(600, DocFonts);
    TPdfOut out;
    TPrLayout layout;
    Record(layout, *out.Writer, fonts);
    TNullDC dc;
    for (auto _ : state)
        for (int page = 0; page < Pages; ++page)
            layout.MyPages.Play(page, dc, 1, 1, 0, 0);
    state.SetItemsProcessed(state.iterations() * Pages);
}
BENCHMARK(BM_ReplayDecodeOnly)->Unit(benchmark::kMillisecond);

// The three targets, each the best of a few runs.
void BM_Targets(benchmark::State &state)
{
    EnsureApplication();
    const TFontec fonts = LoadFonts(600, DocFonts);
    for (auto _ : state) {
        // Larger than any real run, so the first measurement always replaces it.
        double recorded = 1e9;
        double direct = 1e9;
        for (int run = 0; run < 3; ++run) {
            // The two sides alternate, so a slow spell of the machine tends to touch both, and the
            // minimum drops the disturbed runs.
            recorded = std::min(recorded, RecordAndReplaySeconds(fonts));
            direct = std::min(direct, DirectSeconds(fonts));
        }
        TPdfOut source;
        TPrLayout layout;
        Record(layout, *source.Writer, fonts);
        double first = 1e9;
        double last = 1e9;
        for (int run = 0; run < 5; ++run) {
            first = std::min(first, ReplayPageSeconds(layout, fonts, 0, 200));
            last = std::min(last, ReplayPageSeconds(layout, fonts, Pages - 1, 200));
        }
        const double pagesPerSecond = Pages / recorded;
        const double vsDirect = recorded / direct;
        const double lastVsFirst = last / first;
        // Reports the best recording time instead of the duration of this whole body. For example,
        // 2.0 s recorded against 1.6 s direct gives 250 pages per second and a ratio of 1.25.
        state.SetIterationTime(recorded);
        state.counters["pages_per_s"] = pagesPerSecond;
        state.counters["vs_direct"] = vsDirect;
        state.counters["page499_vs_page0"] = lastVsFirst;
    }
}
// One iteration is enough because the body repeats its own measurements.
BENCHMARK(BM_Targets)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
