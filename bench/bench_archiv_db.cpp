// Normative-base archives against the normative database, on the synthetic
// base (40 books, 20 000 rates, 2 000 coefficients). Saving every book with
// its technical parts, coefficients and corrections against reading and
// deciphering every RASC row and deflating the rows' records as an archive
// is deflated (level 9); restoring that archive into a fresh empty
// database against writing the same base there with the normative-base
// writer. Goal: each within 1.5 times its baseline.

#include "IBDatabase.h"

#include <zlib.h>
#include "IBSQL.h"
#include "UArchivBase.h"
#include "UClassIBRascenkaParent.h"
#include "UCreateDatabases.h"
#include "UNormBaseSynthetic.h"
#include "UNormBaseWriter.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <clocale>

namespace {

// Holds what the benchmarks share: a temporary set of databases, the synthetic base, a source
// database filled from it and one finished archive. The constructor makes them in order of need,
// since Save() reads both Source and WorkList. Saving runs over Source again and again, while
// restoring and plain writing start from new copies of the normative database. The files live
// under Dir, which is declared first and so is destroyed last.
struct TArchivDbBench {
    QTemporaryDir Dir;
    TDatabaseSet Set;
    TNormBase Base;
    QString Source;
    QString WorkList;
    QByteArray Archive;

    TArchivDbBench() : Base(MakeSyntheticNormBase())
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        Set = CreateDatabaseSet(Dir.filePath(QStringLiteral("root")), DefaultSqlDir(), DefaultIBAccount());
        Source = Fresh(QStringLiteral("source.gdb"));
        TIBDatabase db;
        Open(db, Source);
        WriteNormBase(db, Base);
        db.Close();
        QStringList books;
        for (const TNbBook &b : Base.Books)
            books << b.Code;
        // One book code per line; this list tells SaveArchive which books to take.
        WorkList = books.join(u'\n');
        // Made once here, outside the timed loops, so that the restore benchmark has its input
        // ready.
        Archive = Save();
    }
    // Gives a copy of the unfilled normative database under the given name. The old file goes
    // first because QFile::copy does not overwrite: without that, a second pass would get the
    // database the first one had filled. The copy takes over the original's permissions, so the
    // owner's read and write are set explicitly.
    QString Fresh(const QString &name)
    {
        const QString copy = Dir.filePath(name);
        QFile::remove(copy);
        QFile::copy(Set.Normative, copy);
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        return copy;
    }
    static void Open(TIBDatabase &db, const QString &file)
    {
        db.SetDatabaseName(file);
        db.SetAccount(DefaultIBAccount());
        db.Open();
    }
    QByteArray Save()
    {
        TIBDatabase db;
        Open(db, Source);
        TIBSQL q(db);
        TArchivBase a;
        a.IsSaveRasc = true;
        a.IsSaveTech = true;
        a.IsSaveKoeffs = true;
        a.IsSavePopr = 1;
        TMemoryStream out;
        QString error;
        a.SaveArchive(WorkList, q, error, {}, out);
        q.Transaction().Commit();
        db.Close();
        return out.Bytes();
    }
};

// Built on the first call. Each benchmark calls this before its loop, so the setup stays out of
// the measured time.
TArchivDbBench &Bench()
{
    static TArchivDbBench bench;
    return bench;
}

void BM_ArchivSaveBase(benchmark::State &state)
{
    TArchivDbBench &b = Bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.Save().size());
    state.counters["bytes"] = double(b.Archive.size());
}
BENCHMARK(BM_ArchivSaveBase)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ArchivSaveBase_Baseline(benchmark::State &state)
{
    TArchivDbBench &b = Bench();
    for (auto _ : state) {
        TIBDatabase db;
        TArchivDbBench::Open(db, b.Source);
        TIBSQL q(db);
        // The column order matters: below, field 0 is OBOSNOV, 1 is RS and 2 is CT.
        q.SetSQL(QStringLiteral("select OBOSNOV, RS, CT from RASC order by OBOSNOV"));
        q.ExecQuery();
        int n = 0;
        QByteArray records;
        for (; !q.Eof(); q.Next(), ++n) {
            const QByteArray rs = q.Fields(1).AsBytes();
            auto r = LoadIBRasc(q.Fields(2).AsInteger(), 0, QString(), rs, q.Fields(0).AsString().trimmed(), -1);
            benchmark::DoNotOptimize(r.get());
            // The row's bytes are gathered as read from RS, not the object LoadIBRasc made of
            // them.
            records += rs;
        }
        q.Close();
        q.Transaction().Commit();
        db.Close();
        // An archive is deflated at the format's level 9: so are the
        // records here, in one piece.
        uLongf packedSize = compressBound(uLong(records.size()));
        QByteArray packed(qsizetype(packedSize), Qt::Uninitialized);
        compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef *>(records.constData()), uLong(records.size()), 9);
        benchmark::DoNotOptimize(packedSize);
        // Set anew on each pass, so 20 000 rows over two iterations still show 20 000, not 40 000.
        state.counters["rates"] = n;
    }
}
BENCHMARK(BM_ArchivSaveBase_Baseline)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ArchivRestoreBase(benchmark::State &state)
{
    TArchivDbBench &b = Bench();
    for (auto _ : state) {
        // Copying the empty database is not timed; opening, filling and closing it are.
        state.PauseTiming();
        const QString target = b.Fresh(QStringLiteral("restore.gdb"));
        state.ResumeTiming();
        TIBDatabase db;
        TArchivDbBench::Open(db, target);
        TIBSQL q(db);
        TArchivBase a;
        // A new stream for each pass, so that reading starts from the archive's beginning.
        TMemoryStream in(b.Archive);
        QString error;
        a.LoadArchive(q, in, error, {});
        db.Close();
    }
}
BENCHMARK(BM_ArchivRestoreBase)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ArchivRestoreBase_Baseline(benchmark::State &state)
{
    TArchivDbBench &b = Bench();
    for (auto _ : state) {
        state.PauseTiming();
        const QString target = b.Fresh(QStringLiteral("write.gdb"));
        state.ResumeTiming();
        TIBDatabase db;
        TArchivDbBench::Open(db, target);
        // The same call that filled the source database in the constructor.
        WriteNormBase(db, b.Base);
        db.Close();
    }
}
BENCHMARK(BM_ArchivRestoreBase_Baseline)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
