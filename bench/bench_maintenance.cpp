// The service's maintenance of a database of about 200 MB: its archive copy
// and its repack, against gbak run directly on the same file (backup alone,
// and backup followed by a restore into a new file). Seconds per run and
// MB/s of the database's size are reported.
#include "BaseServicedU.h"
#include "IBEnvironment.h"
#include "IBSQL.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <clocale>
#include <memory>

namespace {

// Builds one database in a temporary directory, then times the service class and gbak child
// processes on it. The benchmarks share that file and the size measured when it was made;
// RunService and Gbak do the work, and Report turns the size into throughput. A failed run is
// reported as an error and leaves its benchmark before Report, so no rate is set for it.
constexpr qint64 TargetBytes = 200LL * 1024 * 1024;

// One database for every benchmark of the run, made once.
struct TBenchDatabase {
    // Deleted with its contents when the object is destroyed at exit, so the database and gbak's
    // files go with it.
    QTemporaryDir Dir;
    QString Path;
    qint64 Size = 0;

    TBenchDatabase()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        QDir().mkpath(Dir.filePath(QStringLiteral("DATA")));
        Path = Dir.filePath(QStringLiteral("DATA/BIG.GDB"));
        TIBDatabase db;
        db.SetDatabaseName(Path);
        db.SetAccount(DefaultIBAccount());
        db.SetForcedWrites(false);
        db.CreateDatabase();
        db.ExecuteImmediate(QStringLiteral("CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), "
                                           "NAME VARCHAR(200), AMOUNT DOUBLE PRECISION)"));
        db.ExecuteImmediate(QStringLiteral("CREATE INDEX ITEMS_CODE ON ITEMS (CODE)"));
        // Rows made by the engine itself, a block at a time, until the file
        // has its size.
        for (int block = 0; QFileInfo(Path).size() < TargetBytes; ++block) {
            // The block number keeps the primary keys apart: block 3 inserts 300000 to 399999.
            // CODE repeats after 9973 values, so each code occurs 10 or 11 times in a block. The
            // size is checked only between blocks, so the file may end above the target.
            db.ExecuteImmediate(QStringLiteral(
                "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 100000) DO BEGIN "
                "INSERT INTO ITEMS (ID, CODE, NAME, AMOUNT) VALUES (%1 * 100000 + :I, 'K' || MOD(:I, 9973), "
                "'Кошторисна позиція ' || :I || ' ' || LPAD('', 120, 'ж'), :I * 1.25); I = I + 1; END END")
                                    .arg(block));
            db.DefaultTransaction().Commit();
        }
        db.Close();
        // Measured after closing; the rates use this figure, not the target.
        Size = QFileInfo(Path).size();
    }
};

TBenchDatabase &Database()
{
    static TBenchDatabase db;
    return db;
}

TMaintenanceSettings Settings(const QString &root)
{
    TMaintenanceSettings s;
    s.ServiceFolder = root + QLatin1Char('/');
    s.ComputerName = QStringLiteral("localhost");
    s.FirebirdPort = QStringLiteral("3050");
    s.Account = DefaultIBAccount();
    s.Config = TNumberCD(ServiceConfigCode);
    s.ArchiveRoot = root + QStringLiteral("/ARHIV");
    return s;
}

// Two runs over 210 000 000 bytes count as 420 000 000 processed, which the library divides by the
// elapsed time; the counter shows 210, in millions of bytes.
void Report(benchmark::State &state, qint64 bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["MB"] = double(bytes) / 1e6;
}

void RunService(benchmark::State &state, uint16_t mask)
{
    TBenchDatabase &db = Database();
    int run = 0;
    for (auto _ : state) {
        TDomainRow row;
        row.NameW = QStringLiteral("bench");
        row.FileName = db.Path;
        row.DmnType = 2;
        TMaintenanceSettings s = Settings(db.Dir.path());
        // The pass number becomes the minute of the time handed over, 00:00 then 00:01, so no two
        // passes of a call share one; QTime takes minutes up to 59, which limits a call to 60
        // passes.
        TClassBaseServiced serviced(s, row, mask, QDateTime(QDate(2024, 1, 1), QTime(0, run++)));
        serviced.Service();
        if (serviced.ArchiveOutcome == ocFailed || serviced.RepackOutcome == ocFailed) {
            // SkipWithError does not leave the loop by itself, hence the return.
            state.SkipWithError((serviced.Errors.Archive + serviced.Errors.Repack).toUtf8().constData());
            return;
        }
    }
    Report(state, db.Size);
}

void BM_Service_ArchiveCopy(benchmark::State &state) { RunService(state, moArchive); }
void BM_Service_Repack(benchmark::State &state) { RunService(state, moRepack); }

// True only when gbak started, ended normally and returned 0; the wait has no time limit. FIREBIRD
// is set in a copy of the environment, so this process keeps its own.
bool Gbak(const QStringList &args)
{
    QProcess gbak;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), IBDefaultConfigDir());
    gbak.setProcessEnvironment(env);
    gbak.setStandardOutputFile(QProcess::nullDevice());
    gbak.start(QStringLiteral("gbak"), QStringList{QStringLiteral("-user"), DefaultIBUserName} + args);
    return gbak.waitForFinished(-1) && gbak.exitStatus() == QProcess::NormalExit && gbak.exitCode() == 0;
}

void BM_Gbak_Backup(benchmark::State &state)
{
    TBenchDatabase &db = Database();
    const QString backup = db.Dir.filePath(QStringLiteral("gbak.fbk"));
    for (auto _ : state) {
        QFile::remove(backup);
        if (!Gbak({QStringLiteral("-b"), db.Path, backup})) {
            state.SkipWithError("gbak -b failed");
            return;
        }
    }
    Report(state, db.Size);
}

void BM_Gbak_BackupAndRestore(benchmark::State &state)
{
    TBenchDatabase &db = Database();
    const QString backup = db.Dir.filePath(QStringLiteral("gbak.fbk"));
    const QString restored = db.Dir.filePath(QStringLiteral("gbak.fdb"));
    for (auto _ : state) {
        QFile::remove(backup);
        // gbak -c will not overwrite an existing database, so the previous pass's file must go
        // first.
        QFile::remove(restored);
        if (!Gbak({QStringLiteral("-b"), db.Path, backup}) || !Gbak({QStringLiteral("-c"), backup, restored})) {
            state.SkipWithError("gbak failed");
            return;
        }
    }
    Report(state, db.Size);
}

// Wall time is used because gbak works in a child process, whose processor time this one's figures
// would miss.
BENCHMARK(BM_Service_ArchiveCopy)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Gbak_Backup)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Service_Repack)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Gbak_BackupAndRestore)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

} // namespace
