// The Word report of a large consequence-class calculation (a complex
// object and 199 single ones) built from the program's templates and put
// in its stored form, against reading and writing unchanged documents the
// same way: the template itself, and the finished 200-object report (the
// parsing, packing and compression any report of that size costs). Building
// should take at most five times the unchanged report's read and write, and
// the 2019 form's time per object stay flat from 50 to 400 objects.

#include "UBuildClassCalc.h"
#include "UBuildClassReport2013.h"
#include "UBuildClassReport8855.h"
#include "UClassBuildClass.h"
#include "UClassPodpisi.h"
#include "UReportContainer.h"
#include "WordDocument.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

namespace {

QByteArray TemplateFile(int id)
{
    QFile file(QStringLiteral(BORVINA_REPORT_TEMPLATE_DIR "/%1.docx").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void FillCalculation(TCollBuildClass &list, int variant, int objects = 200)
{
    const TBuildClassCalc calc(variant, 1);
    for (int id = 1; id < objects; ++id) {
        TBuildClassRow row;
        row.Set(TBcCol::Id, id);
        row.Set(TBcCol::ObjectType, BuildClassSingle);
        row.Set(TBcCol::Objectname, QStringLiteral("Корпус №%1").arg(id));
        row.Set(TBcCol::ObjectCount, 1 + id % 3);
        row.Set(TBcCol::Alwayspeople, id % 90);
        row.Set(TBcCol::RatioMainAmount, 0.45);
        row.Set(TBcCol::AgeUse, 100);
        row.Set(TBcCol::RatioAmortize, 0.01);
        row.Set(TBcCol::ObjectAmount, 1000000.0 + id);
        row.Set(TBcCol::MinimumWage, 8647.0);
        row.Set(TBcCol::Remont, -1);
        TBuildClassObject *o = calc.BuildClassObjectCreate(row, list);
        o->CheckHiEcoDanger = id % 2 ? QStringLiteral("9,") : QString();
    }
}

void BM_UnchangedTemplate(benchmark::State &state)
{
    const QByteArray docx = TemplateFile(int(state.range(0)));
    for (auto _ : state) {
        TWordDocument doc(docx);
        benchmark::DoNotOptimize(PackReport(doc.Save()));
    }
}

// The finished report of the 200 objects, in its .docx form.
QByteArray Finished200(int mainId);

void BM_UnchangedReport200(benchmark::State &state)
{
    const QByteArray docx = Finished200(int(state.range(0)));
    for (auto _ : state) {
        TWordDocument doc(docx);
        benchmark::DoNotOptimize(PackReport(doc.Save()));
    }
}

void BM_Report200Objects(benchmark::State &state)
{
    const int mainId = int(state.range(0));
    const int objects = state.range(1) ? int(state.range(1)) : 200;
    const QByteArray main = TemplateFile(mainId);
    const TWordDocument block(TemplateFile(mainId + 1));
    TCollBuildClass list;
    const int variant = mainId >= 14 ? 2 : 0;
    FillCalculation(list, variant, objects);
    TCollPodpis signatures;
    TBuildClassReportData data;
    data.List = &list;
    data.Signatures = &signatures;
    data.TypeRascheta = variant;
    data.LangReport = 1;
    for (auto _ : state) {
        TWordDocument doc(main);
        if (variant == 2)
            BuildReport8855(doc, block, data);
        else
            BuildReport2013(doc, block, data);
        benchmark::DoNotOptimize(PackReport(doc.Save()));
    }
    // The time per object, which must not grow with their number.
    state.counters["per_object"] =
        benchmark::Counter(objects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

QByteArray Finished200(int mainId)
{
    const TWordDocument block(TemplateFile(mainId + 1));
    TCollBuildClass list;
    const int variant = mainId >= 14 ? 2 : 0;
    FillCalculation(list, variant);
    TCollPodpis signatures;
    TBuildClassReportData data;
    data.List = &list;
    data.Signatures = &signatures;
    data.TypeRascheta = variant;
    data.LangReport = 1;
    TWordDocument doc(TemplateFile(mainId));
    if (variant == 2)
        BuildReport8855(doc, block, data);
    else
        BuildReport2013(doc, block, data);
    return doc.Save();
}

} // namespace

BENCHMARK(BM_UnchangedReport200)->Arg(6)->Arg(14)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnchangedTemplate)->Arg(6)->Arg(14)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report200Objects)->Args({6, 200})->Args({14, 200})->Unit(benchmark::kMillisecond);
// The 2019 form at 50 and 400 objects: its time per object beside the 200's.
BENCHMARK(BM_Report200Objects)->Args({14, 50})->Args({14, 400})->Unit(benchmark::kMillisecond)->MinTime(2);
