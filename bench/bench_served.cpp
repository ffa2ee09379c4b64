// Workstations on one Firebird server (a private one, as the tests start
// it): each workstation a process of its own with its own connection, as in
// an office.
//
// BM_ServedSave/workstations:N: N workstations save a project of 2 000 lines
// each at the same moment (every estimate written anew); BM_ServedLoad: they
// load it. Counters: alone_ms (one workstation by itself, same run),
// worst_ms and median_ms (of the N at once), ratio = worst_ms / alone_ms
// (goal: within 3), load1.
//
// The same program is the workstation: "--workstation save|load <database>
// <project GUID>" (password in BORVINA_DB_PASSWORD) gets ready, waits for a
// line on its input, does the work once and prints its milliseconds.

#include "ProjectStorageSupport.h"
#include "TestFirebirdServer.h"
#include "UCreateDatabases.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Lines = 2000;
constexpr int Estimates = 4;

int Workstation(const QString &what, const QString &database, const QString &guid)
{
    PrepareProjectKinds();
    TIBDatabase db;
    db.SetDatabaseName(database);
    db.SetAccount({QStringLiteral("SYSDBA"), QString::fromLocal8Bit(qgetenv("BORVINA_DB_PASSWORD"))});
    db.Open();
    std::unique_ptr<TCollSmetaDocument> p;
    if (what == QLatin1String("save")) {
        p = LoadProject(db, guid);
        if (!p)
            return 1;
        p->StateDoc = 2;
        p->ModifyProp = p->ModifyKoef = p->ModifyDopZat = p->ModifyPrnOpt = p->ModifyDCena = true;
        for (int i = 0; i < p->GetCount(); ++i) {
            TSmetaDocument *s = p->GetItem(i);
            s->StateDoc = 2;
            s->ParamModify = s->RascModify = s->ModifyKoef = true;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
    QElapsedTimer t;
    t.start();
    if (p)
        p->SaveToBase(db);
    else if (!LoadProject(db, guid))
        return 1;
    std::printf("%lld\n", static_cast<long long>(t.nsecsElapsed() / 1000));
    std::fflush(stdout);
    return 0;
}

// The server with its projects database and one stored project per
// workstation.
struct TServedOffice {
    TTestFirebirdServer Server;
    TDatabaseSet Set;
    std::vector<QString> Projects;
    QString Error;

    explicit TServedOffice(int workstations)
    {
        if (!Server.Running()) {
            Error = Server.Error();
            return;
        }
        PrepareProjectKinds();
        Set = CreateDatabaseSet(QDir(Server.DataFolder()).filePath(QStringLiteral("root")), DefaultSqlDir(),
                                Server.Account(), QString(), Server.ServerText());
        TIBDatabase db;
        db.SetDatabaseName(Server.Connection(Set.Projects));
        db.SetAccount(Server.Account());
        db.Open();
        for (int i = 0; i < workstations; ++i) {
            const QString guid = GetNewId();
            InsertProjectsRow(db, guid);
            MakeProject(guid, Estimates, Lines)->SaveToBase(db);
            Projects.push_back(guid);
        }
    }

    // N workstations doing `what` at once; their times in ms.
    std::vector<double> AtOnce(const QString &what, int n)
    {
        std::vector<std::unique_ptr<QProcess>> ws;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BORVINA_DB_PASSWORD"), Server.Account().Password);
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--workstation"), what, Server.Connection(Set.Projects), Projects[size_t(i)]});
            ws.push_back(std::move(p));
        }
        for (auto &p : ws)
            while (!p->canReadLine() && p->state() != QProcess::NotRunning)
                p->waitForReadyRead(30000);
        for (auto &p : ws) {
            p->readLine();
            p->write("go\n");
            p->closeWriteChannel();
        }
        std::vector<double> ms;
        for (auto &p : ws) {
            p->waitForFinished(300000);
            bool ok = false;
            const double us = p->readAllStandardOutput().trimmed().toDouble(&ok);
            ms.push_back(ok && p->exitCode() == 0 ? us / 1000.0 : -1);
        }
        return ms;
    }
};

double Load1()
{
    double load = 0;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = 0;
        std::fclose(f);
    }
    return load;
}

void Served(benchmark::State &state, const QString &what)
{
    const int n = int(state.range(0));
    TServedOffice office(n);
    if (!office.Error.isEmpty()) {
        state.SkipWithError(office.Error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        std::vector<double> alone;
        for (int r = 0; r < 3; ++r)
            alone.push_back(office.AtOnce(what, 1).front());
        std::sort(alone.begin(), alone.end());
        std::vector<double> together = office.AtOnce(what, n);
        if (std::find(together.begin(), together.end(), -1.0) != together.end() || alone.front() < 0) {
            state.SkipWithError("a workstation failed");
            return;
        }
        std::sort(together.begin(), together.end());
        state.SetIterationTime(together.back() / 1000.0);
        state.counters["alone_ms"] = alone[1];
        state.counters["worst_ms"] = together.back();
        state.counters["median_ms"] = together[together.size() / 2];
        state.counters["ratio"] = together.back() / alone[1];
        state.counters["load1"] = Load1();
    }
}

void BM_ServedSave(benchmark::State &state) { Served(state, QStringLiteral("save")); }
void BM_ServedLoad(benchmark::State &state) { Served(state, QStringLiteral("load")); }

BENCHMARK(BM_ServedSave)->ArgName("workstations")->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServedLoad)->ArgName("workstations")->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--workstation") {
        try {
            return Workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                               QString::fromLocal8Bit(argv[4]));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
