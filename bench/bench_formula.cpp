// The expression evaluator on the paths every recalculation takes: an
// additional-cost formula tokenised and evaluated against an estimate's
// variable table, and look-ups in a table of 1 000 variables.
#include "Calculator.h"
#include "UClassVidZatrat.h"

#include <benchmark/benchmark.h>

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

} // namespace
