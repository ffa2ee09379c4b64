// 100 000 rows with a small blob each, inserted and read back through our
// database layer, against the same work done by isql-fb from a script.
#include "IBEnvironment.h"
#include "IBSQL.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

constexpr int Rows = 100000;

// The blob of row i: 48 printable bytes.
QByteArray BlobOf(int i)
{
    // Eight digits plus four ten-byte pieces make exactly 48 bytes: row 42 gives "00000042"
    // followed by "blob-data-" four times.
    QByteArray b = QByteArray::number(i).rightJustified(8, '0');
    while (b.size() < 48)
        b += "blob-data-";
    return b.left(48);
}

// Creates the database with its single table and closes it again, so that each benchmark opens the
// file through a connection of its own.
void CreateTable(const QString &path)
{
    TIBDatabase db;
    db.SetDatabaseName(path);
    db.SetAccount(DefaultIBAccount());
    db.CreateDatabase();
    db.ExecuteImmediate(QStringLiteral("CREATE TABLE B (ID INTEGER NOT NULL, DATA BLOB SUB_TYPE 0 SEGMENT SIZE 80)"));
    db.Close();
}

void BM_Layer_InsertAndRead100k(benchmark::State &state)
{
    for (auto _ : state) {
        // The clock stands still while a new directory and an empty database are made, so each
        // iteration inserts into a table without rows.
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("layer.fdb"));
        CreateTable(path);
        state.ResumeTiming();

        TIBDatabase db;
        db.SetDatabaseName(path);
        db.SetAccount(DefaultIBAccount());
        db.Open();
        // One query object serves all the inserts; only its two parameters change from row to row.
        TIBSQL q(db);
        q.SetSQL(QStringLiteral("insert into b (id, data) values (:id, :data)"));
        for (int i = 0; i < Rows; ++i) {
            q.ParamByName(QStringLiteral("id")).SetInteger(i);
            q.ParamByName(QStringLiteral("data")).SetBytes(BlobOf(i));
            q.ExecQuery();
        }
        db.DefaultTransaction().Commit();
        q.SetSQL(QStringLiteral("select id, data from b"));
        q.ExecQuery();
        qint64 bytes = 0;
        int count = 0;
        // Taking each blob's bytes makes the blob contents part of the measured read, not just the
        // row.
        for (; !q.Eof(); q.Next(), ++count)
            bytes += q.Fields(1).AsBytes().size();
        q.Close();
        db.Close();
        if (count != Rows)
            state.SkipWithError("rows lost");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_Layer_InsertAndRead100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Isql_InsertAndRead100k(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("isql.fdb"));
        CreateTable(path);
        QFile script(dir.filePath(QStringLiteral("work.sql")));
        if (!script.open(QIODevice::WriteOnly)) {
            state.SkipWithError("script not written");
            return;
        }
        // BLOBDISPLAY ALL makes isql print the blob contents, so it has to read them as the layer
        // benchmark does.
        script.write("SET SQL DIALECT 1;\nSET BLOBDISPLAY ALL;\n");
        // The blob text holds only digits, letters and hyphens, so it needs no escaping inside the
        // quotes.
        for (int i = 0; i < Rows; ++i)
            script.write("INSERT INTO B (ID, DATA) VALUES (" + QByteArray::number(i) + ", '" + BlobOf(i) + "');\n");
        script.write("COMMIT;\nSELECT ID, DATA FROM B;\n");
        script.close();
        QProcess isql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), IBDefaultConfigDir());
        isql.setProcessEnvironment(env);
        // The printed rows are discarded by the system instead of being buffered in this process.
        isql.setStandardOutputFile(QProcess::nullDevice());
        state.ResumeTiming();

        // With -b isql stops at the first failing statement, which the exit code checked below
        // then reports.
        isql.start(QStringLiteral("isql-fb"),
                   {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"), DefaultIBUserName,
                    QStringLiteral("-i"), script.fileName(), path});
        if (!isql.waitForFinished(-1) || isql.exitCode() != 0)
            state.SkipWithError("isql-fb failed");
    }
}
// Real time is needed here because the work happens in a child process.
BENCHMARK(BM_Isql_InsertAndRead100k)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
