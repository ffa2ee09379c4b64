// The normative base window on a synthetic base: opening a book of 500
// tables and reading a table of 500 rates, each beside reading and
// deciphering the same rows without the window (the baseline). The window
// should stay within 3 times its baseline.
#include "BenchGui.h"
#include "IBDatabase.h"
#include "IBSQL.h"
#include "UClassIBRascenkaParent.h"
#include "UClassObosnovVEZ.h"
#include "UEditDBData.h"
#include "UNormBaseSynthetic.h"
#include "UNormBaseWriter.h"
#include "URascTreeModel.h"
#include "UdmData.h"
#include "UfmEditDB.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <memory>

namespace {

const QString BigBook = QStringLiteral("П102");
constexpr int Tables = 500;

// A synthetic base (book П101: one table of 500 rates) with a second book
// of 500 tables whose first table holds one rate, in a fresh normative
// database connected as the data module's, and the GUI the window needs.
struct TBenchBase : TBenchNormativeGui {
    TBenchBase()
    {
        TNormBase base = MakeSyntheticNormBase({1, 1, 500, 0});
        TNbBook book;
        book.Code = TObosnovVEZ::GetBook(TObosnovVEZ::MakeFullObosnov(BigBook + QStringLiteral("-1")));
        book.TpBook = 1;
        book.Name = {QStringLiteral("Синтетический сборник %1").arg(BigBook), QString()};
        for (int t = 1; t <= Tables; ++t) {
            const QString code = QStringLiteral("%1-%2").arg(BigBook).arg(t);
            book.Tables.push_back({TObosnovVEZ::MakeFullObosnov(code), 0, {QStringLiteral("Таблица ") + code, {}}, 0});
        }
        auto rec = std::make_unique<TIBRascenkaUa>();
        rec->ClearRasc();
        rec->setObosnov(BigBook + QStringLiteral("-1-1"));
        rec->tpBook = 1;
        rec->SetName(0, QStringLiteral("Синтетическая расценка"));
        rec->A = 100;
        book.Rates.push_back({std::move(rec), 0});
        base.Books.push_back(std::move(book));
        TIBDatabase db;
        db.SetDatabaseName(Set.Normative);
        db.SetAccount(DefaultIBAccount());
        db.Open();
        WriteNormBase(db, base);
        db.Close();
        ConnectDataModule();
    }
};

TBenchBase &Base()
{
    static TBenchBase base;
    return base;
}

QString Full(const QString &code) { return TObosnovVEZ::MakeFullObosnov(code); }

void BM_OpenBookBaseline(benchmark::State &state)
{
    TIBSQL q(Base().Dm.DB);
    const QString book = TObosnovVEZ::GetBook(Full(BigBook + QStringLiteral("-1")));
    for (auto _ : state) {
        auto tables = ReadTables(q, book, true);
        auto first = ReadTableRates(q, tables.front()->obosnov_full, true);
        benchmark::DoNotOptimize(first.size());
        state.counters["tables"] = static_cast<double>(tables.size());
    }
}
BENCHMARK(BM_OpenBookBaseline)->Unit(benchmark::kMillisecond);

void BM_OpenBookWindow(benchmark::State &state)
{
    Base();
    TfmEditDB w(nullptr, QString(), QString(), true);
    for (auto _ : state) {
        w.SetSbornik(BigBook);
        state.counters["tables"] = w.RascModel()->TableCount();
    }
}
BENCHMARK(BM_OpenBookWindow)->Unit(benchmark::kMillisecond);

void BM_ReadTableBaseline(benchmark::State &state)
{
    TIBSQL q(Base().Dm.DB);
    const QString table = Full(QStringLiteral("П101-1"));
    for (auto _ : state) {
        auto rates = ReadTableRates(q, table, true);
        state.counters["rates"] = static_cast<double>(rates.size());
    }
}
BENCHMARK(BM_ReadTableBaseline)->Unit(benchmark::kMillisecond);

void BM_ReadTableWindow(benchmark::State &state)
{
    Base();
    TfmEditDB w(nullptr, QStringLiteral("П101"), QString(), true);
    for (auto _ : state) {
        // Clearing makes the window read the table again.
        w.LoadRascByTable(0, true, true, QString());
        state.counters["rates"] = w.RascModel()->RateCount(0);
    }
}
BENCHMARK(BM_ReadTableWindow)->Unit(benchmark::kMillisecond);

} // namespace
