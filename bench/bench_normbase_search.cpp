// The search by names over a synthetic base of 20 000 rates, stopped at its
// limit of 1000 hits, beside reading and deciphering the same 1000 rows
// through the database layer alone (the baseline). The search should stay
// within 5 times its baseline.
#include "IBDatabase.h"
#include "IBSQL.h"
#include "UClassIBRascenkaParent.h"
#include "UCreateDatabases.h"
#include "UNormBaseSynthetic.h"
#include "UNormBaseWriter.h"
#include "UdmSearch.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <clocale>

namespace {

struct TBenchBase {
    QTemporaryDir Dir;
    TIBDatabase Db;

    TBenchBase()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        const TDatabaseSet set =
            CreateDatabaseSet(Dir.filePath(QStringLiteral("root")), DefaultSqlDir(), DefaultIBAccount());
        Db.SetDatabaseName(set.Normative);
        Db.SetAccount(DefaultIBAccount());
        Db.Open();
        WriteNormBase(Db, MakeSyntheticNormBase());
    }
};

TBenchBase &Base()
{
    static TBenchBase base;
    return base;
}

// Every fifth rate is of category 1: 4000 match, 1000 are listed.
const QString Words = QStringLiteral("категории 1");

void BM_SearchInDB(benchmark::State &state)
{
    TBenchBase &b = Base();
    for (auto _ : state) {
        TSearchOptions o;
        o.SearchCondition = Words;
        o.SearchParams = spAllWords;
        o.IsWholyWords = true;
        TSearchResults r;
        SearchInDB(b.Db, &o, &r);
        if (r.nCount != SearchHitLimit)
            state.SkipWithError("not 1000 hits");
        benchmark::DoNotOptimize(r.HtmlMem.Size());
    }
}
BENCHMARK(BM_SearchInDB)->Unit(benchmark::kMillisecond);

void BM_ReadAndDecipherBaseline(benchmark::State &state)
{
    TBenchBase &b = Base();
    for (auto _ : state) {
        TIBTransaction tran(b.Db);
        tran.StartTransaction();
        TIBSQL q(b.Db, tran);
        q.SetSQL(QStringLiteral("select first 1000 OBOSNOV, CT, RS from RASC where SEARCHNAME like :P "
                                "order by OBOSNOV"));
        q.ParamByName(QStringLiteral("P")).SetString(QStringLiteral("% КАТЕГОРИИ 1 %"));
        q.ExecQuery();
        qsizetype n = 0;
        for (; !q.Eof(); q.Next()) {
            auto rec = LoadIBRasc(q.Fields(1).AsInteger(), 0, QString(), q.Fields(2).AsBytes(), q.Fields(0).AsString(), -1);
            n += rec->GetName(0).size();
        }
        q.Close();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_ReadAndDecipherBaseline)->Unit(benchmark::kMillisecond);

} // namespace
