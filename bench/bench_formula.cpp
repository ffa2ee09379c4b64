// The expression evaluator on the paths every recalculation takes: an
// additional-cost formula tokenised and evaluated against an estimate's
// variable table, and look-ups in a table of 1 000 variables.
//
// BM_BuildTable builds tables of 1 000, 10 000 and 100 000 variables (names
// in no order) in one iteration and reports the time per variable of each
// ("ns_per_var_N", medians); "growth" is the time per variable at 100 000
// over that at 1 000, the median of the iterations' ratios (the goal is at
// most 1.5). The sorted order, made when
// it is first asked for, is timed apart ("order_ns_per_var_N").
#include "Calculator.h"
#include "UClassVidZatrat.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Ten variables, the four arithmetic operators and one rounding.
const QString kFormula = QStringLiteral(
    "((ЗП_ОСН.ПР + ЗП_ДОП.ПР + МАТ.ПР) * НР_ПРОЦ / 100 + (СУММА_2П.ИП - СУММА_2П_ДОП.ИП) * КОЭФ.ИП"
    " - TOTAL_ESTIMATE * ДОГ_КОЭФ / VAT_BASE) ^ 2");

// About what an estimate publishes: thirty sums, each with the ten
// per-kind suffixes, plus the single variables of the formula.
void fillEstimateTable(Parametr &t)
{
    const char *sums[] = {"ЗП_ОСН", "ЗП_ДОП", "МАТ", "СУММА_2П", "СУММА_2П_ДОП", "КОЭФ", "СУММ_3П", "СУММА_3П_ДОП",
                          "СУММА_СМР", "СУММА_ЭКСПЕРТ", "СУММА_ОБСЛЕД", "СУММА_АВТО", "TOTAL_ESTIMATE",
                          "SUM_ESTIMATE", "СМЕТА_РУБ", "СУМ_П", "СУМ_П_БАЗА", "СУМ_П_АВТО", "НАКЛ", "ПРИБ",
                          "ТРАНСП_ВН", "ТРАНСП_ВШ", "ОРГ_ЛИКВ", "РЕГ_КОЭФ", "МЕТРОЛ", "ОТЧЕТ", "ПОЛЕВ", "КАМЕР",
                          "ЛАБ", "РЕЗЕРВ"};
    double v = 1;
    for (const char *s : sums) {
        for (const QString &suf : dzNameSuf)
            t.add(QString::fromUtf8(s) + suf, false, v += 1.25);
        t.add(QString::fromUtf8(s), false, v += 0.5);
    }
    t.add(QStringLiteral("НР_ПРОЦ"), false, 18);
    t.add(QStringLiteral("ДОГ_КОЭФ"), false, 1.12);
    t.add(QStringLiteral("VAT_BASE"), false, 3);
}

void BM_TypicalFormula(benchmark::State &state)
{
    Parametr table;
    fillEstimateTable(table);
    double sum = 0;
    for (auto _ : state) {
        Leksema tokens; // as the additional-cost calculation does, per line
        QString error;
        tokens.BuildLeksem(kFormula, table, error, false);
        sum += CalculateV(tokens, table, 2);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["table"] = table.Count();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypicalFormula)->Iterations(1000000)->Unit(benchmark::kNanosecond);

void BM_CalculateStringNoTable(benchmark::State &state)
{
    const QString text = QStringLiteral("(1250,75 + 310.5*3) * 1.2 / 100 - 17 ^ 2");
    double sum = 0;
    for (auto _ : state) {
        double v = 0;
        QString error;
        CalculateString(text, v, nullptr, error, true);
        sum += v;
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalculateStringNoTable)->Unit(benchmark::kNanosecond);

// Looks the names up in turn, over and over.
void lookUpInTurn(benchmark::State &state, const Parametr &table, const std::vector<QString> &names)
{
    double sum = 0;
    size_t k = 0;
    for (auto _ : state) {
        double v;
        table.get(names[k], v);
        sum += v;
        if (++k == names.size())
            k = 0;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["table"] = table.Count();
    state.SetItemsProcessed(state.iterations());
}

// Names as the estimate publishes them: upper case, found as they are.
void BM_Lookup1000(benchmark::State &state)
{
    Parametr table;
    std::vector<QString> names;
    for (int i = 0; i < 1000; ++i) {
        names.push_back(QStringLiteral("ПЕРЕМЕННАЯ_%1%2").arg(i % 37).arg(dzNameSuf[i % 10]) + QString::number(i));
        table.add(names.back(), false, i);
    }
    lookUpInTurn(state, table, names);
}
BENCHMARK(BM_Lookup1000)->Unit(benchmark::kNanosecond);

// Names typed in lower case: upper-cased on the way.
void BM_Lookup1000LowerCase(benchmark::State &state)
{
    Parametr table;
    std::vector<QString> names;
    for (int i = 0; i < 1000; ++i) {
        const QString n = QStringLiteral("ПЕРЕМЕННАЯ_%1").arg(i);
        table.add(n, false, i);
        names.push_back(n.toLower());
    }
    lookUpInTurn(state, table, names);
}
BENCHMARK(BM_Lookup1000LowerCase)->Unit(benchmark::kNanosecond);

// Names of an estimate's kind, of one length at every size, in a scrambled
// order.
std::vector<QString> tableNames(int count)
{
    std::vector<QString> names;
    names.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int k = int((int64_t(i) * 7919) % count);
        names.push_back(QStringLiteral("СУММА_%1%2").arg(k, 6, 10, QLatin1Char('0')).arg(dzNameSuf[k % 10]));
    }
    return names;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_BuildTable(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const int sizes[] = {1000, 10000, 100000};
    std::vector<std::vector<QString>> names;
    for (int n : sizes)
        names.push_back(tableNames(n));
    std::vector<double> build[3], order[3];
    const auto nsPerVariable = [](Clock::time_point from, Clock::time_point to, int count) {
        return std::chrono::duration<double>(to - from).count() * 1e9 / double(count);
    };
    double sum = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < 3; ++k) {
            auto table = std::make_unique<Parametr>();
            const auto t0 = Clock::now();
            double v = 0;
            for (const QString &name : names[k])
                table->add(name, false, v += 1);
            const auto t1 = Clock::now();
            sum += table->GetParamEl(0)->Value;
            const auto t2 = Clock::now();
            build[k].push_back(nsPerVariable(t0, t1, sizes[k]));
            order[k].push_back(nsPerVariable(t1, t2, sizes[k]));
        }
    }
    benchmark::DoNotOptimize(sum);
    for (size_t k = 0; k < 3; ++k) {
        const std::string n = std::to_string(sizes[k]);
        state.counters["ns_per_var_" + n] = median(build[k]);
        state.counters["order_ns_per_var_" + n] = median(order[k]);
    }
    // Each iteration's own ratio, so that a busy moment of the machine
    // weighs on both sides of it.
    std::vector<double> growth;
    for (size_t i = 0; i < build[0].size(); ++i)
        growth.push_back(build[2][i] / build[0][i]);
    state.counters["growth"] = median(growth);
}
BENCHMARK(BM_BuildTable)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
