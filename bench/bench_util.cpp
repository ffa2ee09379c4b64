// RoundF and the pattern formatter over a million amounts.
#include "RegionalSettings.h"
#include "Util.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// The fixed seed gives both benchmarks the same million amounts on each run, so their timings can
// be compared.
std::vector<double> amounts()
{
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> d(-1e7, 1e7);
    std::vector<double> v(1000000);
    for (double &x : v)
        x = d(rng);
    return v;
}

void BM_RoundF_Million(benchmark::State &state)
{
    // The amounts are built before the timed loop, so filling the vector does not count towards
    // the result.
    const std::vector<double> v = amounts();
    for (auto _ : state) {
        double sum = 0;
        for (double x : v)
            sum += RoundF(2, x);
        // Without this use of the sum the compiler could drop the whole loop as dead code.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * v.size());
}
BENCHMARK(BM_RoundF_Million)->Unit(benchmark::kMillisecond);

void BM_FormatFlt_Million(benchmark::State &state)
{
    const std::vector<double> v = amounts();
    for (auto _ : state) {
        qsizetype len = 0;
        // The lengths are added up so that each formatted string has a visible use.
        for (double x : v)
            len += FormatFlt(fmtMillonCent, x).size();
        benchmark::DoNotOptimize(len);
    }
    state.SetItemsProcessed(state.iterations() * v.size());
}
BENCHMARK(BM_FormatFlt_Million)->Unit(benchmark::kMillisecond);

} // namespace
