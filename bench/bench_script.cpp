// The script calculator on the path every rate takes when it computes: a
// list of twenty variables (inputs, the rate's parameter object, typical
// volume and cost formulas with rounding) run as one program.
#include "ClassCalculatorU.h"
#include "Foundation.h"

#include <benchmark/benchmark.h>

namespace {

struct VarDef {
    const char *name;
    double value;
    const char *script;
    uint8_t digits;
};

// Inputs first, then the formulas, the result last.
const VarDef kRateList[] = {
    {"L", 125.5, "", DigCountNotSet},
    {"B", 12, "", DigCountNotSet},
    {"H", 3.6, "", DigCountNotSet},
    {"N", 4, "", DigCountNotSet},
    {"К1", 1.15, "", DigCountNotSet},
    {"К2", 0.9, "", DigCountNotSet},
    {"Р.X", 250, "", DigCountNotSet},
    {"Р.A", 1200, "", DigCountNotSet},
    {"Р.B", 15.5, "", DigCountNotSet},
    {"Р.Xmin", 100, "", DigCountNotSet},
    {"S", 0, "S = ОКРУГЛ(L * B, 2)", 2},
    {"V", 0, "V = S * H", 3},
    {"КС", 0, "if N > 3 then КС = 1,2 else КС = 1", DigCountNotSet},
    {"XX", 0, "if Р.X < Р.Xmin then XX = Р.Xmin else XX = Р.X", DigCountNotSet},
    {"Ц1", 0, "Ц1 = Р.A + Р.B * (XX - Р.Xmin)", 2},
    {"Ц2", 0, "Ц2 = ОКРУГЛ(Ц1 * К1 * К2 * КС, 2)", 2},
    {"Д", 0, "Д = СТЕПЕНЬ(V / 1000, 0,6)", 4},
    {"Ц3", 0, "Ц3 = ОКРУГЛВВЕРХ(Ц2 * Д, 0)", 0},
    {"Р.R", 0, "Р.R = Ц3 + ОКРУГЛВНИЗ(S / 100, 1)", 2},
    {"Ц", 0, "Ц = ОКРУГЛ(Р.R * 1.2, 2)", 2},
};

void BM_RunRateList(benchmark::State &state)
{
    InitFoundation();
    TCollCalculator list(QStringLiteral("Ц"));
    for (const VarDef &d : kRateList) {
        auto v = std::make_unique<TVarItem>(&list);
        v->SetVarName(QString::fromUtf8(d.name));
        v->SetValue(d.value);
        v->SetScript(QString::fromUtf8(d.script));
        v->SetDigCount(d.digits);
        list.Add(std::move(v));
    }
    IVarItem *result = list.GetVarByName(list.ResultVar);
    QString error, pos;
    double sum = 0;
    for (auto _ : state) {
        if (!TCalculator::Run(&list, error, pos))
            state.SkipWithError(error.toStdString().c_str());
        sum += result->GetValue();
    }
    benchmark::DoNotOptimize(sum);
    state.counters["result"] = list.GetVsego();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RunRateList)->Iterations(100000)->Unit(benchmark::kMicrosecond);

} // namespace
