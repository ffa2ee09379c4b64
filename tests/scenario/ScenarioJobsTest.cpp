// The table of jobs at a signal: every long job a user starts in the main
// program, taken from the table SignalJobs.tsv (which the source check
// scripts/eventpasses.py holds to the code: every place that lets events
// through or reports progress through a display that does), run under
// SIGTERM, SIGINT and SIGHUP with another project open and changed.
//
// The faults this guards against: a job that let the signal in without
// ending at it (the load of a project from the manager, "Копировать" in the
// manager) held the close until the deadline ended the program, with exit
// code 0 and the other project's change lost; a job that let no events
// through (batch printing's preparation of a big estimate, the archive of a
// folder and its restore) held the signal itself until it was over, past
// the program's promise to be gone within 4 s.
//
// Each run waits for the job's progress to show it under way (a job that
// shows none fails here); the program sends itself the signal then. The
// job must end at it as its user's stop ends it: the command that ran it
// comes back after the signal was taken (one that ended first held the
// signal to its end; one that never comes back held the close), without
// what the job makes (a job that ran to its end after the signal held the
// close as long), but a save, which keeps the work and is never cut. The program ends by itself
// (exit code 0: the changed project stored, no recovery file left, the
// service told), or its deadline, which counts from the signal's arrival,
// ends it (exit code ShutdownCutExitCode: the changed project is in a
// recovery file, which the next start offers and restores with the
// window's total); either way its marks are gone.

#include "ScenarioCrashFixture.h"

#include "UProjectArchive.h"
#include "UdmData.h"

#include <QTextStream>

#include <gtest/gtest.h>

#include <csignal>
#include <set>

namespace {

// The exit code of a process that the shut-down's deadline ended
// (UShutdown.h, whose library this test does not link).
constexpr int CutExitCode = 3;

struct TJobRow {
    QString Job;
    QString Group;
    QString What;
};

// The job rows of the table.
std::vector<TJobRow> JobRows()
{
    std::vector<TJobRow> rows;
    QFile file(QStringLiteral(SIGNAL_JOBS_TABLE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() == 4 && fields[0] != QStringLiteral("-"))
            rows.push_back({fields[0], fields[2], fields[3]});
    }
    return rows;
}

// The jobs that run to their end at a signal: a save keeps the work (the
// deadline waits for it, TShutdownKeepingWrite).
const std::set<QString> KeptWhole = {QStringLiteral("save")};

// The groups of jobs, each run by a test of its own.
const std::set<QString> Groups = {QStringLiteral("manager"), QStringLiteral("archives"), QStringLiteral("window"),
                                  QStringLiteral("base")};

class ScenarioJobsAtASignal : public ScenarioCrash {
protected:
    // The project open and changed when the signal comes: small, so that
    // the job is what takes the time.
    int ProjectEstimates() const override { return 2; }
    int ProjectLines() const override { return 40; }
    void AddEnvironment(QProcessEnvironment &env) const override
    {
        env.insert(QStringLiteral("SCENARIO_CRASH_BIG"), Big);
        env.insert(QStringLiteral("SCENARIO_CRASH_FILES"), Files());
        env.insert(QStringLiteral("SCENARIO_CRASH_ARCHIVE"), Archive());
        if (SignalAtProgress > 0)
            env.insert(QStringLiteral("SCENARIO_CRASH_SIGNAL"), QString::number(SignalAtProgress));
    }

    void SetUp() override
    {
        ScenarioCrash::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(QDir().mkpath(Files()));
        // The big project, as the manager leaves it once it was saved.
        TdmData dm;
        dm.DBProj.SetDatabaseName(Set.Projects);
        dm.DBProj.SetAccount(DefaultIBAccount());
        dm.DBProj.Open();
        InsertProjectsRow(dm.DBProj, Big);
        MakeProject(Big, BigEstimates, BigLines)->SaveToBase(dm.DBProj);
        // Its archive, for the restore.
        TMemoryStream archive;
        SaveProjectToArhive(dm, Big, archive, 0, nullptr);
        QFile out(Archive());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(archive.Bytes()) == archive.Size());
        out.close();
        dm.DBProj.Close();
    }

    QString Files() const { return QDir(Machine.Folder()).filePath(QStringLiteral("files")); }
    QString Archive() const { return QDir(Files()).filePath(QStringLiteral("big.spr")); }
    // The program's marks, held while it runs.
    QStringList Marks()
    {
        const QString runtime = Machine.WorkstationEnvironment(QStringLiteral("home")).value(
            QStringLiteral("XDG_RUNTIME_DIR"));
        QStringList marks;
        for (const char *name : {"LENTAVOUA_VER1", "LENTAVO_IS_NORMAL_RUN"})
            if (QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("borvina/") + QLatin1String(name))))
                marks << QLatin1String(name);
        return marks;
    }

    // Every job of the group, under each signal.
    void RunGroup(const QString &group);
    // One run; the outcome for the summary ("ended", "cut").
    QString RunJob(const TJobRow &row, int signo);

    // The signal the program sends itself once its job's progress shows
    // (0: none, the test sends it).
    int SignalAtProgress = 0;

    // The big project: large enough that each job runs for seconds.
    static constexpr int BigEstimates = 4;
    static constexpr int BigLines = 20000;
    const QString Big = GetNewId();
};

void ScenarioJobsAtASignal::RunGroup(const QString &group)
{
    int runs = 0;
    QStringList outcomes;
    for (const TJobRow &row : JobRows()) {
        if (row.Group != group)
            continue;
        for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
            outcomes << QStringLiteral("%1/%2: %3").arg(row.Job).arg(signo).arg(RunJob(row, signo));
            ++runs;
            if (HasFatalFailure())
                return;
        }
    }
    std::printf("%d runs of the group %s:\n  %s\n", runs, qPrintable(group),
                qPrintable(outcomes.join(QStringLiteral("\n  "))));
    EXPECT_GT(runs, 0) << "the table holds no job of the group " << group.toStdString();
}

QString ScenarioJobsAtASignal::RunJob(const TJobRow &row, int signo)
{
    SCOPED_TRACE(testing::Message() << row.Job.toStdString() << " (" << row.What.toStdString() << "), signal "
                                    << signo);
    const std::map<QString, QString> before = ProjectTotals();
    for (const QString &file : RecoveryFiles())
        QFile::remove(file);
    // The program sends itself the signal once the job's progress shows, so
    // that it comes while the job runs, however late this test reads the
    // line that says so.
    SignalAtProgress = signo;
    const auto start = Start(0, true, QStringLiteral("job:") + row.Job);
    SignalAtProgress = 0;
    if (!start->Service->Listening()) {
        ADD_FAILURE() << start->Service->Error().toStdString();
        return QStringLiteral("no service");
    }
    TProgramRun &run = start->Run;
    const QStringList changed = run.WaitFor(QStringLiteral("changed"));
    if (changed.isEmpty()) {
        ADD_FAILURE() << "the other project was not changed\n" << run.Output();
        return QStringLiteral("not changed");
    }
    const QString total = changed.value(2);
    const QStringList running = run.WaitFor(QStringLiteral("running"));
    if (running.isEmpty()) {
        ADD_FAILURE() << "the job showed no progress: it lets no events through, or it did not begin\n"
                      << run.Output();
        return QStringLiteral("no progress");
    }
    const int logged = Logoffs();
    QElapsedTimer clock;
    clock.start();
    const int code = run.ExitCodeWithin(60000);
    const qint64 ms = clock.elapsed();
    start->Service->Stop();

    const QStringList returned = run.WaitFor(QStringLiteral("returned"), -1, 0);
    EXPECT_FALSE(returned.isEmpty()) << "the job's command never came back: the job held the close\n"
                                     << run.Output();
    if (!returned.isEmpty()) {
        EXPECT_EQ(returned.value(2), QStringLiteral("1"))
            << "the job ended before the signal was taken: it held the signal to its end\n"
            << run.Output();
        if (KeptWhole.count(row.Job)) {
            EXPECT_EQ(returned.value(3), QStringLiteral("completed")) << "a save was cut\n" << run.Output();
        } else {
            EXPECT_EQ(returned.value(3), QStringLiteral("stopped"))
                << "the job ran to its end after the signal instead of stopping there\n"
                << run.Output();
        }
    }
    EXPECT_TRUE(Marks().isEmpty()) << "the program's marks stay: " << Marks().join(QLatin1Char(' ')).toStdString();

    QString outcome;
    if (code == 0) {
        outcome = QStringLiteral("ended by itself");
        EXPECT_EQ(ProjectTotals().at(Guid), total) << "the changed project is not stored\n" << run.Output();
        EXPECT_TRUE(RecoveryFiles().isEmpty()) << "a recovery file of a stored project stays";
        EXPECT_GT(Logoffs(), logged) << "no logoff at the service";
    } else if (code == CutExitCode) {
        outcome = QStringLiteral("cut by the deadline");
        // The changed project was kept in its recovery file before
        // anything held the program; the next start offers it.
        EXPECT_EQ(ProjectTotals().at(Guid), before.at(Guid));
        EXPECT_EQ(RecoveryFiles().size(), 1) << run.Output();
        EXPECT_TRUE(RestoredAtNextStart(ProjectTotals()).contains(total))
            << "the recovery file does not hold the change";
        EXPECT_TRUE(RecoveryFiles().isEmpty());
    } else {
        ADD_FAILURE() << "exit code " << code << " (-1: not ended, or ended by a signal)\n" << run.Output();
        outcome = QStringLiteral("exit code %1").arg(code);
    }
    return outcome + QStringLiteral(" after %1 ms, the job %2 (%3; at most %4 ms without a pass of events)")
                         .arg(ms)
                         .arg(returned.value(3), running.mid(2).join(QLatin1Char(' ')), returned.value(4));
}

// Every job row belongs to a group that a test below runs.
TEST(ScenarioJobsTable, EveryJobIsRunByAGroup)
{
    const std::vector<TJobRow> rows = JobRows();
    ASSERT_FALSE(rows.empty()) << "no table at " << SIGNAL_JOBS_TABLE;
    for (const TJobRow &row : rows)
        EXPECT_TRUE(Groups.count(row.Group)) << row.Job.toStdString() << ": no test runs the group "
                                             << row.Group.toStdString();
    std::printf("%zu jobs in the table\n", rows.size());
}

// The fault this guards against: when a job held the close past the
// deadline, the program ended with exit code 0, the changed project lost
// (no recovery file) and its marks left behind. A job that forgets the
// rule (it lets events through and asks no stop) stands for any that may
// come: the changed project was written to its recovery file on the pass
// that took the signal, the deadline ends the program with its own exit
// code and removes the marks, and the next start restores the change.
TEST_F(ScenarioJobsAtASignal, AJobThatHoldsTheClosePastTheDeadlineLeavesTheChangeToRecovery)
{
    const std::map<QString, QString> before = ProjectTotals();
    const auto start = Start(0, true, QStringLiteral("job:hold"));
    ASSERT_TRUE(start->Service->Listening()) << start->Service->Error().toStdString();
    TProgramRun &run = start->Run;
    const QStringList changed = run.WaitFor(QStringLiteral("changed"));
    ASSERT_FALSE(changed.isEmpty()) << run.Output();
    ASSERT_FALSE(run.WaitFor(QStringLiteral("running")).isEmpty()) << run.Output();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.ExitCodeWithin(60000), CutExitCode) << run.Output();
    start->Service->Stop();
    EXPECT_TRUE(Marks().isEmpty()) << "the program's marks stay: " << Marks().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ProjectTotals(), before) << "nothing reached the database";
    ASSERT_EQ(RecoveryFiles().size(), 1) << run.Output();
    EXPECT_EQ(RestoredAtNextStart(before), QStringList{changed.value(2)})
        << "the recovery file does not hold the change";
    EXPECT_TRUE(RecoveryFiles().isEmpty());
}

TEST_F(ScenarioJobsAtASignal, JobsOfTheProjectManager) { RunGroup(QStringLiteral("manager")); }

TEST_F(ScenarioJobsAtASignal, ArchivesAndSummariesOfTheProjectManager) { RunGroup(QStringLiteral("archives")); }

TEST_F(ScenarioJobsAtASignal, JobsOfAProjectWindow) { RunGroup(QStringLiteral("window")); }

TEST_F(ScenarioJobsAtASignal, JobsOfTheNormativeBase)
{
    AddRates(150000, true);
    RunGroup(QStringLiteral("base"));
}

} // namespace
