// Recalculation of an estimate by price collections made of standard rate
// lines, as every change of an estimate runs it: each line computes its
// cost, its sums and its four calculation texts, the list adds them up.
// Lines carry what estimates usually carry: stage coefficients, an ordinary
// and an index coefficient, a multiplying and an additive correction, some
// of them interpolation by a bound or a split by kinds of design works.
// The time should grow linearly with the lines (BigO reported as N).
#include "Calculator.h"
#include "UClassCollRascenkaParent.h"
#include "UClassKoefficent.h"
#include "UClassPopravka.h"
#include "UClassRascenkaBase.h"

#include <benchmark/benchmark.h>

namespace {

std::unique_ptr<TRascenkaBase> makeLine(int i)
{
    auto line = std::make_unique<TRascenkaBase>(tpBase);
    line->FObosnov = QStringLiteral("П%1-%2-%3").arg(1 + i % 40).arg(1 + i % 17).arg(1 + i % 9);
    line->FA = 100 + i % 900;
    line->FB = 2.5 + (i % 13) * 0.75;
    line->FObem = 1 + i % 50;
    line->SetVidZatrat(vzProj);
    line->k1 = 1.15;
    line->k4 = 0.85;
    if (i % 5 == 0) {
        line->Interpol = tpInterpolMin;
        line->Interpol_min = 30;
        line->Interpol_max = 80;
    }
    auto koef = std::make_unique<TKoefficent>();
    koef->Code = QStringLiteral("K-%1").arg(i % 7);
    koef->FValue = koef->FDefVal = 1.1;
    line->Koeff->Add(std::move(koef));
    auto index = std::make_unique<TKoefficent>();
    index->Code = QStringLiteral("INDEX");
    index->Level = 2000;
    index->FValue = index->FDefVal = 6.87;
    line->Koeff->Add(std::move(index));
    for (auto [type, value] : {std::pair{0, 1.2}, std::pair{3, 15.0}}) {
        auto popr = std::make_unique<TPopravka>();
        popr->TypeCalc = static_cast<uint8_t>(type);
        popr->FValue = popr->FDefVal = value;
        line->Poprav->Add(std::move(popr));
    }
    if (i % 4 == 0) {
        for (auto [id, percent] : {std::pair{1, 40.0}, std::pair{2, 35.0}}) {
            auto item = std::make_unique<TProcentRasc>();
            item->ID = id;
            for (int stage : {0, 1, 2})
                item->Set_Value(stage, percent);
            line->Proc->Add(std::move(item));
        }
    }
    return line;
}

void BM_RecalculateStandardLines(benchmark::State &state)
{
    TCollRascenkaParent list;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        list.Add(makeLine(i));
    list.SetDigCount(2);
    list.SetStad(2);
    {
        // An estimate is calculated once when it is opened; what is timed is
        // the recalculation after a change.
        Parametr cprm;
        list.CalcRascColl(cprm, nullptr, 2);
    }
    for (auto _ : state) {
        Parametr cprm;
        benchmark::DoNotOptimize(list.CalcRascColl(cprm, nullptr, 2));
    }
    state.SetComplexityN(count);
    state.counters["lines/s"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecalculateStandardLines)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
