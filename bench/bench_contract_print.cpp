// The printed contract price of a project of 1 000 estimates of every
// family (2-П of the three kinds, 3-П by indicator and by wage, from
// construction cost, expertise, inspection): building the estimate list
// (udSmetCount) and the seven calculation tables, against what the
// contract-price window does for one calculation, the project's variables
// (GetParametrsForDC) and the contract price (CalculateDC). Both run in
// each iteration, one after the other; the counter "ratio" is the model's
// time over the baseline's and must stay within 3.

#include "ClassPrintDogCena.h"
#include "Calculator.h"
#include "SmetaTestSupport.h"
#include "UClassDogovorCena.h"
#include "UClassSmeta.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int Estimates = 1000;

// One estimate of the mix: document kind, survey kind, 3-П calculation
// kind and kind of costs.
struct TContractMix {
    int Kind;
    int SmetaKind;
    int Calc;
    TVidZatrat Vz;
};

const TContractMix ContractMix[10] = {
    {tdBase, 0, -1, vzProj},     {tdBase, 1, -1, vzIzisk},      {tdBase, 2, -1, vzEngGeo},
    {tdManual, -1, 1, vzProj},   {tdManual, -1, 3, vzIzisk},    {tdManual, -1, 0, vzNone},
    {tdSMR, -1, -1, vzProj},     {tdExpertiza, -1, -1, vzProj}, {tdObserve, -1, -1, vzProj},
    {tdASUTP, -1, -1, vzProj},
};

std::unique_ptr<TCollSmetaDocument> MakeContractProject()
{
    auto p = std::make_unique<TCollSmetaDocument>();
    p->FDigCount = 2;
    p->FTypeSmeta = 3;
    p->DogovorCena->SetIsPrintDCCalc(true);
    for (int i = 0; i < Estimates; ++i) {
        const TContractMix &m = ContractMix[i % 10];
        auto s = std::make_unique<TStubSmeta>(p.get(), m.Kind);
        s->Num = QString::number(i + 1);
        s->NameStrojka = QStringLiteral("Кошторис %1").arg(i + 1);
        s->Amount = s->FSummaBezNds = s->FSumZP = 1000 + i;
        s->SmetaKind = m.SmetaKind;
        s->TypeCalc3P = m.Calc;
        s->Vidzatrat = m.Vz;
        s->Dopzatrati = 10;
        s->PokazStoimost = i % 2 == 0;
        p->Add(std::move(s));
    }
    p->FSums[vzProj] = p->FSums[vzIzisk] = p->FSums[vzEngGeo] = p->FSums[vzProjPlan] = 1000;
    return p;
}

void BM_ContractPrint_ListAndTables(benchmark::State &state)
{
    ScopedRegionalSettings regional{QChar(','), QChar(' ')};
    std::unique_ptr<TCollSmetaDocument> p = MakeContractProject();
    double modelMs = 0, baseMs = 0;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto model = CreateClassPrintDogCena(p.get(), nullptr);
        rows = model->GetudSmetCount();
        for (int t = 0; t < dcTableCount; ++t)
            rows += model->TableCount(TDogCenaTable(t));
        modelMs += clock.nsecsElapsed() / 1e6;

        clock.restart();
        Parametr prm;
        p->GetParametrsForDC(prm, nullptr, false);
        benchmark::DoNotOptimize(p->DogovorCena->CalculateDC(prm, nullptr, true, false));
        baseMs += clock.nsecsElapsed() / 1e6;
    }
    const double n = double(state.iterations());
    state.counters["model_ms"] = modelMs / n;
    state.counters["baseline_ms"] = baseMs / n;
    state.counters["ratio"] = baseMs > 0 ? modelMs / baseMs : 0;
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ContractPrint_ListAndTables)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace
