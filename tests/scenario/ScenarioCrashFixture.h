#pragma once
// The main program of the crash tests (ScenarioCrashChild.cpp) started,
// watched, signalled and killed on a fresh machine of the test's own: one
// start and the lines it wrote, the fixture of the machine with its
// databases and a project of a few thousand lines, and readers of what the
// store holds afterwards. Shared by the crash tests of the save and of the
// shut-down and by the table of jobs at a signal.

#include "ScenarioCrashSupport.h"
#include "ScenarioHarness.h"
#include "TestFirebirdServer.h"
#include "TestSupport.h"

#include "IniFile.h"
#include "StrUtilsQV.h"
#include "UClassIBRascenkaParent.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <vector>

namespace {

constexpr int Estimates = 4;
constexpr int Lines = 4000;

QString BinDir()
{
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

// One start of the program and the lines it wrote, each split in words.
class TProgramRun {
public:
    // switch_: how the program reaches the databases ("/LOCAL" the files of
    // this machine, "/USEIP" the server at the address the service gives).
    TProgramRun(QProcessEnvironment env, int saves, const QString &switch_)
    {
        env.insert(QStringLiteral("SCENARIO_CRASH_SAVES"), QString::number(saves));
        FProc.setProcessEnvironment(env);
        FProc.start(BinDir() + QStringLiteral("/scenario_crash_child"), {switch_});
    }
    ~TProgramRun()
    {
        if (FProc.state() != QProcess::NotRunning) {
            FProc.kill();
            FProc.waitForFinished(TestWaitMs(10000));
        }
    }

    // The words of the first line that begins with the word (and, when
    // given, the number), once it came; empty when the program ended or
    // the time ran out first. The times here are what a Release build
    // needs; they are waited for times the build's slowness (TestWaitMs).
    QStringList WaitFor(const QString &word, int number = -1, int timeoutMs = 120000)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            Read();
            for (const QStringList &line : FLines)
                if (line.value(0) == word && (number < 0 || line.value(1) == QString::number(number)))
                    return line;
            if (FProc.state() == QProcess::NotRunning || clock.elapsed() > TestWaitMs(timeoutMs))
                return {};
            FProc.waitForReadyRead(50);
        }
    }
    // A signal to the program (SIGTERM as a system's shut-down sends it).
    void Signal(int signo) { ::kill(FProc.processId(), signo); }
    // The exit code once the program ended within the time; -1 when it
    // did not end, or ended by a signal.
    int ExitCodeWithin(int timeoutMs)
    {
        const bool ended = FProc.waitForFinished(TestWaitMs(timeoutMs));
        Read();
        return ended && FProc.exitStatus() == QProcess::NormalExit ? FProc.exitCode() : -1;
    }
    // SIGKILL, as kill -9 sends it.
    void Kill()
    {
        ::kill(FProc.processId(), SIGKILL);
        FProc.waitForFinished(TestWaitMs(30000));
        Read();
    }
    // Whether the program ended by itself with exit code 0.
    bool Finished(int timeoutMs = 120000)
    {
        const bool ended = FProc.waitForFinished(TestWaitMs(timeoutMs));
        Read();
        return ended && FProc.exitStatus() == QProcess::NormalExit && FProc.exitCode() == 0;
    }
    bool Killed() const { return FProc.exitStatus() == QProcess::CrashExit; }
    const QList<QStringList> &Lines() const { return FLines; }
    QList<QStringList> LinesOf(const QString &word) const
    {
        QList<QStringList> found;
        for (const QStringList &line : FLines)
            if (line.value(0) == word)
                found << line;
        return found;
    }
    // What went wrong, for a failure's message.
    std::string Output()
    {
        Read();
        QStringList text;
        for (const QStringList &line : FLines)
            text << line.join(QLatin1Char(' '));
        return (text.join(QLatin1Char('\n')) + QStringLiteral("\n--- stderr:\n") +
                QString::fromUtf8(FErr.right(4000)))
            .toStdString();
    }

private:
    void Read()
    {
        while (FProc.canReadLine())
            FLines << QString::fromUtf8(FProc.readLine()).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        FErr += FProc.readAllStandardError();
    }

    QProcess FProc;
    QList<QStringList> FLines;
    QByteArray FErr;
};

// One start of the program, with a service of its own; the program ends
// (killed if need be) before the service.
struct TStart {
    TStart(const TScenarioMachine &machine, const QProcessEnvironment &env, int saves, const QString &switch_)
        : Service(machine.StartService(env)), Run(env, saves, switch_)
    {
    }
    std::unique_ptr<TScenarioService> Service;
    TProgramRun Run;
};

class ScenarioCrash : public ::testing::Test {
protected:
    // Whether the databases are on a Firebird server of the test's own
    // (Server), reached through it by the service, the program and the
    // test; otherwise they are files of this machine.
    virtual bool Served() const { return false; }
    // The size of the project the program opens and changes.
    virtual int ProjectEstimates() const { return Estimates; }
    virtual int ProjectLines() const { return Lines; }
    // What a start's environment holds besides (the files of a fixture).
    virtual void AddEnvironment(QProcessEnvironment &) const {}

    void SetUp() override
    {
        if (Served()) {
            Server = std::make_unique<TTestFirebirdServer>();
            if (Server->Missing())
                GTEST_SKIP() << Server->Error().toStdString();
            ASSERT_TRUE(Server->Running()) << Server->Error().toStdString();
            try {
                Set = CreateDatabaseSet(Machine.Root(), DefaultSqlDir(), Server->Account(), DefaultNormBaseDir(),
                                        Server->ServerText());
            } catch (const std::exception &e) {
                FAIL() << "the databases: " << e.what();
            }
            TIniFile ini(QDir(Machine.Root()).filePath(QStringLiteral("paramVEZ.ini")));
            ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("USERNAME"), Server->Account().UserName);
            ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("PASSWORD"), Server->Account().Password);
            ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("PORT"), QString::number(Server->Port()));
            ini.WriteString(QStringLiteral("FIREBIRD"), QStringLiteral("SERVER"), QStringLiteral("127.0.0.1"));
            ASSERT_TRUE(ini.UpdateFile());
        } else {
            const QString error = Machine.CreateDatabases();
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            Set = Machine.Databases();
        }
        // A project of a few thousand lines, as the project manager leaves
        // it once it was first saved.
        PrepareProjectKinds();
        TIBDatabase db;
        Open(db);
        InsertProjectsRow(db, Guid);
        MakeProject(Guid, ProjectEstimates(), ProjectLines())->SaveToBase(db);
        States[1] = ReadStoredProject(db, Guid);
        db.Close();
    }

    void Open(TIBDatabase &db, bool users = false)
    {
        const QString file = users ? Set.Users : Set.Projects;
        db.SetDatabaseName(Server ? Server->Connection(file) : file);
        db.SetAccount(Server ? Server->Account() : DefaultIBAccount());
        db.Open();
    }
    TStoredProject Stored()
    {
        TIBDatabase db;
        Open(db);
        const TStoredProject s = ReadStoredProject(db, Guid);
        db.Close();
        return s;
    }

    // The service and the program of one start, on the machine's data root
    // with a home of their own and an engine lock folder of that start
    // alone (TScenarioMachine::StartEnvironment).
    std::unique_ptr<TStart> Start(int saves, bool hold = false, const QString &what = QString(),
                                  bool answerYes = false)
    {
        QProcessEnvironment env = Machine.StartEnvironment(QStringLiteral("home"));
        env.insert(QStringLiteral("SCENARIO_CRASH_PROJECT"), Guid);
        if (hold)
            env.insert(QStringLiteral("SCENARIO_CRASH_HOLD"), QStringLiteral("1"));
        if (!what.isEmpty())
            env.insert(QStringLiteral("SCENARIO_CRASH_CASE"), what);
        if (answerYes)
            env.insert(QStringLiteral("SCENARIO_CRASH_ANSWER_YES"), QStringLiteral("1"));
        AddEnvironment(env);
        return std::make_unique<TStart>(Machine, env, saves,
                                        Server ? QStringLiteral("/USEIP") : QStringLiteral("/LOCAL"));
    }
    // The total of every project of the database, by GUID.
    std::map<QString, QString> ProjectTotals()
    {
        TIBDatabase db;
        Open(db);
        std::map<QString, QString> totals;
        TIBSQL q(db);
        q.SetSQL(QStringLiteral("select guid, sum_all from projects"));
        q.ExecQuery();
        for (; !q.Eof(); q.Next())
            totals[q.Fields(0).AsString()] = QString::number(q.Fields(1).AsDouble(), 'f', 2);
        q.Close();
        q.Transaction().CommitRetaining();
        db.Close();
        return totals;
    }
    // The logoffs the service has logged in this start's log (each start
    // of the service begins a new one).
    int Logoffs() const
    {
        QFile log(QDir(Machine.Root()).filePath(QStringLiteral("BorvinaSvc.log")));
        return log.open(QIODevice::ReadOnly) ? int(QString::fromUtf8(log.readAll()).count(QStringLiteral("Logoff of ")))
                                             : 0;
    }
    // Rates added to the normative base, of the book П1 under codes of
    // their own, so that a job over every rate (the rebuild of the search
    // names) has that many rows to go through.
    // With searchable, their search names as the rebuild leaves them (in
    // both languages of the base), so that a search by name finds them.
    void AddRates(int count, bool searchable = false)
    {
        TIBDatabase db;
        db.SetDatabaseName(Server ? Server->Connection(Set.Normative) : Set.Normative);
        db.SetAccount(Server ? Server->Account() : DefaultIBAccount());
        db.Open();
        TIBSQL q(db);
        q.SetSQL(searchable ? QStringLiteral("insert into RASC (OBOSNOV, CT, RS, SEARCHNAME, SEARCHNAMEUA) "
                                             "values (:OBOSNOV, :CT, :RS, :S, :SU)")
                            : QStringLiteral("insert into RASC (OBOSNOV, CT, RS) values (:OBOSNOV, :CT, :RS)"));
        for (int i = 0; i < count; ++i) {
            TIBRascenkaUa rate;
            rate.setObosnov(QStringLiteral("П1-%1-%2").arg(9000 + i / 9000).arg(i % 9000 + 1));
            rate.SetName(0, QStringLiteral("Разработка проектной документации объекта %1").arg(i));
            q.ParamByName(QStringLiteral("OBOSNOV")).SetString(rate.getObosnov());
            q.ParamByName(QStringLiteral("CT")).SetInteger(rate.CT);
            q.ParamByName(QStringLiteral("RS")).SetBytes(IBRascToBlob(rate));
            if (searchable) {
                q.ParamByName(QStringLiteral("S")).SetString(GetSearchName(rate.GetName(0)));
                q.ParamByName(QStringLiteral("SU")).SetString(GetSearchName(rate.GetName(0)));
            }
            q.ExecQuery();
            q.Close();
            if (i % 5000 == 4999)
                q.Transaction().CommitRetaining();
        }
        q.Transaction().Commit();
        db.Close();
    }
    // The next start, which offers the recovery files left and is answered
    // Yes: the totals of the projects it restored (those not in `known`).
    QStringList RestoredAtNextStart(const std::map<QString, QString> &known)
    {
        const auto next = Start(0, false, QString(), true);
        if (!next->Service->Listening()) {
            ADD_FAILURE() << next->Service->Error().toStdString();
            return {};
        }
        const bool finished = next->Run.Finished();
        next->Service->Stop();
        EXPECT_TRUE(finished) << next->Run.Output();
        EXPECT_FALSE(next->Run.WaitFor(QStringLiteral("answered")).isEmpty()) << next->Run.Output();
        QStringList restored;
        for (const auto &[guid, sum] : ProjectTotals())
            if (!known.count(guid))
                restored << sum;
        return restored;
    }
    // The recovery files the program left anywhere on the machine.
    QStringList RecoveryFiles() const
    {
        QStringList files;
        QDirIterator it(Machine.Folder(), {QStringLiteral("*.spr")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (QFileInfo(file).dir().dirName() == QStringLiteral("Recovery"))
                files << file;
        }
        return files;
    }

    // The first field of the first row of a query, as text (a blob in hex).
    QString First(const QString &sql, bool users = false)
    {
        TIBDatabase db;
        Open(db, users);
        TIBSQL q(db);
        q.SetSQL(sql);
        q.ExecQuery();
        const QString value = q.Eof() ? QString() : QString::fromLatin1(q.Fields(0).AsBytes().toHex());
        q.Close();
        q.Transaction().CommitRetaining();
        db.Close();
        return value;
    }

    TScenarioMachine Machine;
    std::unique_ptr<TTestFirebirdServer> Server;
    TDatabaseSet Set;
    const QString Guid = GetNewId();
    // What the database holds, and the total the project window shows,
    // by the volume of the first lines (1: as prepared).
    std::map<int, TStoredProject> States;
    std::map<int, QString> Totals;
};

} // namespace
