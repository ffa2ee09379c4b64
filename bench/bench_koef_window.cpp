// The coefficients window's user tab on 2 000 coefficients in 200 folders,
// beside one statement reading the same rows and loading their coefficients
// (the baseline). The tab should stay within 3 times its baseline.
#include "BenchGui.h"
#include "IBDatabase.h"
#include "IBSQL.h"
#include "UKoefTabLoader.h"
#include "UKoeffBase.h"
#include "UdmData.h"
#include "UfmKoefficent.h"

#include <benchmark/benchmark.h>

#include <QTreeWidget>

#include <memory>

namespace {

// Times three routes to the same stored coefficients: a plain statement that converts each row,
// the tab's tree loader alone, and a reload of the real window. All three go through one database,
// filled and committed the first time it is asked for, which happens before a timed loop starts
// and so stays out of the figures.
constexpr int Folders = 200;
constexpr int PerFolder = 10;

// Each folder goes in before its coefficients, which point to it by code: F7 is the parent of K7-0
// to K7-9. One commit at the end covers every insert.
struct TBenchBase : TBenchNormativeGui {
    TBenchBase()
    {
        ConnectDataModule();
        Dm.DB.DefaultTransaction().StartTransaction();
        TIBSQL q(Dm.DB);
        for (int f = 0; f < Folders; ++f) {
            TKoefficent folder;
            folder.Code = QStringLiteral("F%1").arg(f);
            folder.CodeParent = KoeffRootCode;
            folder.BaseKind = 1;
            folder.Num = f;
            folder.Name[0] = QStringLiteral("Папка %1").arg(f);
            InsertKoeffToBase(q, folder);
            for (int k = 0; k < PerFolder; ++k) {
                TKoefficent koef;
                koef.Code = QStringLiteral("K%1-%2").arg(f).arg(k);
                koef.CodeParent = folder.Code;
                koef.Num = k;
                koef.Name[0] = QStringLiteral("Коэффициент %1 папки %2").arg(k).arg(f);
                koef.Name[1] = QStringLiteral("Коефіцієнт %1 папки %2").arg(k).arg(f);
                koef.set_FormulaI(QStringLiteral("1,1"));
                koef.set_FaktI(1.1);
                InsertKoeffToBase(q, koef);
            }
        }
        Dm.DB.DefaultTransaction().CommitRetaining();
    }
};

TBenchBase &Base()
{
    static TBenchBase base;
    return base;
}

void BM_UserTabBaseline(benchmark::State &state)
{
    TIBSQL q(Base().Dm.DB);
    for (auto _ : state) {
        q.SetSQL(QStringLiteral("select CODE, OBOSNOV, KIND, STATE, INFO, CODEPAR, NUM, LISTSB from KOEFF "
                                "where KIND between :KFROM and :KTO and STATE = 0"));
        q.ParamByName(QStringLiteral("KFROM")).SetInteger(0);
        q.ParamByName(QStringLiteral("KTO")).SetInteger(99);
        q.ExecQuery();
        int rows = 0;
        while (!q.Eof()) {
            // DoNotOptimize keeps the conversion from being dropped as unused work.
            benchmark::DoNotOptimize(CreateKoeffFromBase(q));
            ++rows;
            q.Next();
        }
        // The cursor is closed before the next pass sets the statement again.
        q.Close();
        state.counters["rows"] = rows;
    }
}
BENCHMARK(BM_UserTabBaseline)->Unit(benchmark::kMillisecond);

void BM_UserTabTree(benchmark::State &state)
{
    TIBSQL q(Base().Dm.DB);
    for (auto _ : state) {
        auto tree = LoadKoefTab(q, *KoefTabRows(ktUser, QString()), false);
        state.counters["folders"] = static_cast<double>(tree.size());
    }
}
BENCHMARK(BM_UserTabTree)->Unit(benchmark::kMillisecond);

void BM_UserTabWindow(benchmark::State &state)
{
    // The result is not used: the call makes sure the data exists and is connected before the
    // window is built, even when this benchmark runs alone.
    Base();
    TfmKoefficent w(nullptr, 0, nullptr, nullptr, -1, QString(), vzNone, -1, 0, -1);
    w.SelectTab(ktUser);
    auto *tree = w.findChild<QTreeWidget *>(QStringLiteral("dxKoef"));
    for (auto _ : state) {
        w.LoadKoeff2(QString(), QString(), false);
        // Only top-level items are counted, not their children, so this need not equal the
        // baseline's rows.
        state.counters["rows"] = tree->topLevelItemCount();
    }
}
BENCHMARK(BM_UserTabWindow)->Unit(benchmark::kMillisecond);

} // namespace
