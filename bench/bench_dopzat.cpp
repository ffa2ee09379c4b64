// The additional-cost calculation as every recalculation of a document runs
// it: a list of 40 lines (the salary-based template with its two
// calculation lines, the cost-component shares, per-kind lines and a tax
// variant) evaluated over a full variable table.
#include "Calculator.h"
#include "Foundation.h"
#include "UClassDopzatrati.h"
#include "UClassNalog.h"
#include "UCostModel.h"

#include <benchmark/benchmark.h>

namespace {

void buildList(TCollDopZatrati &list)
{
    DefaultRaschMetod3P(list); // 13 lines, two of them calculation lines
    TCollDopZatrati shares;
    DefaultShablon3P(shares, vzIzisk); // 19 lines
    for (int i = 0; i < shares.GetCount(); ++i)
        list.AddNew(*shares.GetItem(i));
    for (int i = 0; i < 3; ++i) {
        auto d = std::make_unique<TDopZatrati>();
        const QString name = QStringLiteral("ДОП%1").arg(i);
        d->SetNameVar(name);
        d->SetFormula(QStringLiteral("%1.ПР = TOTAL_ESTIMATE.ПР * 0,05; %1.ИП = TOTAL_ESTIMATE.ИП * 0,04; "
                                     "TOTAL_ESTIMATE = TOTAL_ESTIMATE + %1")
                          .arg(name));
        list.Add(std::move(d));
    }
    const TCollDopZatrati &taxes = NalogsGlobRef().GetItem(5)->CollDZ; // 5 lines
    for (int i = 0; i < taxes.GetCount(); ++i)
        list.AddNew(*taxes.GetItem(i));
    list.SetDigCount(2);
}

// The predefined variables, the list's own and what an estimate publishes.
void fillTable(Parametr &prm, const TCollDopZatrati &list)
{
    InitDopzatratiNull(prm);
    list.IniVariablesZero(prm);
    const char *sums[] = {"СУММА_2П", "СУММА_2П_ДОП", "СУММ_3П", "СУММА_3П_ДОП", "СУММА_СМР", "СМЕТА_РУБ",
                          "SUM_ESTIMATE", "СУМ_П", "СУМ_П_БАЗА", "СУМ_П_АВТО", "ДОГ_КОЭФ", "КОЭФ"};
    double v = 100;
    for (const char *s : sums)
        for (const QString &suf : dzNameSuf)
            prm.add(QString::fromUtf8(s) + suf, false, v += 12.5);
    prm.add(QStringLiteral("TOTAL_ESTIMATE.ПР"), false, 60000);
    prm.add(QStringLiteral("TOTAL_ESTIMATE.ИП"), false, 40000);
    prm.add(QStringLiteral("EXCLUS_VAT"), false, 1000);
    prm.add(QStringLiteral("BASIC_SALARY"), false, 50000);
    prm.add(QStringLiteral("ЗП_ГРАЖД"), false, 10000);
    prm.add(QStringLiteral("М_ФАКТ_Н5"), false, 3000);
    prm.add(QStringLiteral("М_ФАКТ_ВН"), false, 6000);
    prm.add(QStringLiteral("ЗП_ФАКТ_ПП"), false, 200000);
    for (const char *k : {"К_ТД_ЕВ", "К_ГПД_ЕВ", "К_ВН_ЕВ"})
        prm.add(QString::fromUtf8(k), false, 0.22);
}

void BM_DopzatCalc40Lines(benchmark::State &state)
{
    InitFoundation();
    InitCostModel();
    TCollDopZatrati list;
    buildList(list);
    Parametr prm;
    fillTable(prm, list);
    const QString total = QStringLiteral("TOTAL_ESTIMATE");
    double sum = 0;
    for (auto _ : state) {
        prm.add(total, false, 100000); // the document publishes its total again
        list.Calc(prm, false, 2);
        sum += list.GetItem(list.GetCount() - 1)->Value;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["lines"] = list.GetCount();
    state.counters["table"] = prm.Count();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DopzatCalc40Lines)->Iterations(100000)->Unit(benchmark::kMicrosecond);

} // namespace
