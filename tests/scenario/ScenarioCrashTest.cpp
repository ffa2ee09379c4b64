// A kill -9 of the main program in the middle of the save of a project:
// the stored project is the one before that save or the one after it,
// never a mix, and the next start of the program opens it with the total
// it had.
//
// The program is the real one with a script of user steps of its own
// (ScenarioCrashChild.cpp) on a fresh data root with a service of its own.
// Its volumes go round 2, 3, 4, so that a stored project is known by the
// volume it holds: a first run, not killed, tells what the database holds
// after a save of each volume, how long a save takes and the totals the
// project window shows. The runs that follow save again and again and are
// killed at moments spread over a save, from the line the program writes
// just before its first save (a late one meets a later save or the steps
// between two); each
// starts on what the killed run before it left, so every kill is followed
// by a start that must open the project with the total of its state.

#include "ScenarioCrashFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <vector>

namespace {

TEST_F(ScenarioCrash, AKillDuringTheSaveLeavesTheProjectBeforeOrAfterIt)
{
    // The run that is not killed: the known states and the time of a save.
    std::vector<qint64> saveMs;
    {
        const auto start = Start(3);
        ASSERT_TRUE(start->Service->Listening()) << start->Service->Error().toStdString();
        TProgramRun &run = start->Run;
        ASSERT_TRUE(run.Finished()) << run.Output();
        const QStringList opened = run.WaitFor(QStringLiteral("opened"));
        ASSERT_EQ(opened.value(1), QString::number(Estimates)) << run.Output();
        Totals[1] = opened.value(2);
        const auto saving = run.LinesOf(QStringLiteral("saving"));
        const auto saved = run.LinesOf(QStringLiteral("saved"));
        ASSERT_EQ(saving.size(), 3) << run.Output();
        ASSERT_EQ(saved.size(), 3) << run.Output();
        for (int k = 0; k < 3; ++k) {
            const int volume = saving[k].value(2).toInt();
            Totals[volume] = saving[k].value(3);
            States[volume] = TStoredProject::FromText(saved[k], 2);
            saveMs.push_back(saved[k].value(5).toLongLong());
        }
        ASSERT_FALSE(run.LinesOf(QStringLiteral("closed")).isEmpty()) << run.Output();
        start->Service->Stop();
    }
    ASSERT_EQ(States.size(), 4u);
    ASSERT_EQ(Totals.size(), 4u);
    // Each volume makes a project of its own, and the program read the
    // database as this test does.
    for (int a = 1; a <= 4; ++a)
        for (int b = a + 1; b <= 4; ++b)
            ASSERT_NE(States[a].Documents, States[b].Documents) << a << " " << b;
    const TStoredProject last = Stored();
    ASSERT_EQ(last.Text(), States[4].Text());
    // The middle one of the three: a save slowed down by the machine's
    // load must not push the kills past the others.
    std::sort(saveMs.begin(), saveMs.end());
    const qint64 save = saveMs[1];
    std::printf("A save of %d lines takes %lld ms in the program\n", Lines, static_cast<long long>(save));

    // The runs killed at moments spread over a save (the last one in a
    // later save or in the steps between two).
    int volume = 4;
    QString editDate = last.EditDate;
    int inside = 0;
    for (const double share : {0.1, 0.35, 0.6, 0.85, 2.5}) {
        const qint64 delay = static_cast<qint64>(share * save);
        SCOPED_TRACE(QStringLiteral("killed %1 ms after the marker").arg(delay).toStdString());
        const auto start = Start(-1);
        ASSERT_TRUE(start->Service->Listening()) << start->Service->Error().toStdString();
        TProgramRun &run = start->Run;
        // The start after the last kill opened what that kill left, with
        // its total.
        const QStringList opened = run.WaitFor(QStringLiteral("opened"));
        ASSERT_EQ(opened.value(1), QString::number(Estimates)) << run.Output();
        EXPECT_EQ(opened.value(2), Totals[volume]) << run.Output();
        ASSERT_FALSE(run.WaitFor(QStringLiteral("saving"), 1).isEmpty()) << run.Output();
        QThread::usleep(static_cast<unsigned long>(delay * 1000));
        run.Kill();
        ASSERT_TRUE(run.Killed()) << run.Output();
        start->Service->Stop();

        // The save the kill met: the last one begun; whether it returned.
        const QStringList begun = run.LinesOf(QStringLiteral("saving")).constLast();
        const int k = begun.value(1).toInt();
        const int after = begun.value(2).toInt();
        int before = volume;
        QString beforeDate = editDate;
        if (k > 1) {
            before = run.LinesOf(QStringLiteral("saving")).at(k - 2).value(2).toInt();
            beforeDate = TStoredProject::FromText(run.LinesOf(QStringLiteral("saved")).at(k - 2), 2).EditDate;
        }
        const bool returned = run.LinesOf(QStringLiteral("saved")).size() >= k;

        const TStoredProject stored = Stored();
        const bool isBefore = stored.Documents == States[before].Documents;
        const bool isAfter = stored.Documents == States[after].Documents;
        ASSERT_TRUE(isBefore || isAfter) << "a stored project between two saves\n" << run.Output();
        if (returned) {
            EXPECT_TRUE(isAfter) << "a save that returned is stored";
        }
        // The project's row went with its documents.
        EXPECT_EQ(stored.Totals, States[isAfter ? after : before].Totals);
        if (isBefore) {
            EXPECT_EQ(stored.EditDate, beforeDate);
        } else {
            EXPECT_NE(stored.EditDate, beforeDate);
        }
        volume = isAfter ? after : before;
        editDate = stored.EditDate;
        if (!returned)
            ++inside;
        std::printf("Killed %lld ms into save %d: %s\n", static_cast<long long>(delay), k,
                    returned ? "after it returned" : isAfter ? "stored whole" : "nothing of it stored");
    }
    std::printf("%d of the kills came while a save ran\n", inside);

    // The next start opens what the last kill left.
    const auto start = Start(0);
    ASSERT_TRUE(start->Service->Listening()) << start->Service->Error().toStdString();
    TProgramRun &run = start->Run;
    ASSERT_TRUE(run.Finished()) << run.Output();
    start->Service->Stop();
    const QStringList opened = run.WaitFor(QStringLiteral("opened"));
    EXPECT_EQ(opened.value(1), QString::number(Estimates)) << run.Output();
    EXPECT_EQ(opened.value(2), Totals[volume]) << run.Output();
    EXPECT_EQ(Stored().Text(), States[volume].Documents + QLatin1Char(' ') + States[volume].Totals +
                                   QLatin1Char(' ') + editDate);
}

// SIGTERM (a system going down, or kill), SIGINT and SIGHUP end the
// program through its own shut-down: within its deadline (judged by a
// bound a busy machine keeps), with exit code 0, the changed project saved
// whole (a project left as it was is the change lost at the deadline), the
// logoff at the service, and the next start opens the project.
TEST_F(ScenarioCrash, SigtermEndsTheProgramCleanly)
{
    const auto logoffs = [&] { return Logoffs(); };
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signo);
        const TStoredProject before = Stored();
        const auto start = Start(0, true);
        ASSERT_TRUE(start->Service->Listening()) << start->Service->Error().toStdString();
        TProgramRun &run = start->Run;
        const QStringList changed = run.WaitFor(QStringLiteral("changed"));
        ASSERT_FALSE(changed.isEmpty()) << run.Output();
        // The service's log of this start (each start begins a new one).
        const int logged = logoffs();
        QElapsedTimer clock;
        clock.start();
        run.Signal(signo);
        EXPECT_EQ(run.ExitCodeWithin(60000), 0) << run.Output();
        std::printf("signal %d: the program ended after %lld ms\n", signo, static_cast<long long>(clock.elapsed()));
        start->Service->Stop();
        EXPECT_GT(logoffs(), logged) << "no logoff at the service";
        const TStoredProject after = Stored();
        EXPECT_NE(after.Text(), before.Text()) << "the change is not stored\n" << run.Output();
        EXPECT_TRUE(after.Totals.startsWith(changed.value(2) + QLatin1Char('|')))
            << "the stored project is not the changed one: " << after.Text().toStdString();
    }
    // The next start opens it.
    const auto start = Start(0);
    ASSERT_TRUE(start->Service->Listening()) << start->Service->Error().toStdString();
    TProgramRun &run = start->Run;
    ASSERT_TRUE(run.Finished()) << run.Output();
    start->Service->Stop();
    EXPECT_EQ(run.WaitFor(QStringLiteral("opened")).value(1), QString::number(Estimates)) << run.Output();
}

// SIGTERM while the program asks a question or is about to: nobody is there
// to answer it, so it is answered as keeps the changes, without being shown,
// and the program ends within its deadline (judged by a bound a busy machine
// keeps) with exit code 0. A save that meets another workstation's save goes
// to a copy; a save that cannot reach the database goes to a recovery file,
// which the next start restores; with a window or a pop-up menu open, the
// changed project is saved. Each case is checked in the store. One table
// (SIGTERM, or each signal where a test says so), in several tests so
// that each stays within its time.
//
// A question already open when the signal comes ("ask:" cases) gets the
// same answer as one asked after it: its Yes. What the question of another
// window keeps besides the project is checked in its own store.
enum TKept { Saved, Recalculated, Copied, Recovered };
enum TAlsoKept { NothingElse, AdditionalCosts, DefaultExecutors, AnalogueObjects };
struct TEndCase {
    const char *name;
    const char *what;
    TKept kept;
    TAlsoKept also = NothingElse;
};

class ScenarioCrashEnd : public ScenarioCrash {
protected:
    // Each case under each signal, on the program's state that the run
    // before it left.
    void Run(std::initializer_list<TEndCase> cases, std::initializer_list<int> signos = {SIGTERM});
    // The state of the store that a window's question keeps.
    QString AlsoKept(TAlsoKept also)
    {
        switch (also) {
        case AdditionalCosts:
            return First(QStringLiteral("select dopzat from documents where guid = '%1' and typedoc = -1").arg(Guid));
        case DefaultExecutors: return First(QStringLiteral("select znach from options where code = 150"), true);
        case AnalogueObjects: return First(QStringLiteral("select count(*) from analog_object"));
        case NothingElse: break;
        }
        return QString();
    }
    // Takes the projects database away ("server:stop" stops the server,
    // "server:shut" shuts the database down for everybody at once), or
    // brings it back; the error text, empty when done.
    QString Away(const QString &what)
    {
        if (what == QStringLiteral("server:stop")) {
            Server->Stop();
            return QString();
        }
        return Server->Gfix(Set.Projects, {QStringLiteral("-shut"), QStringLiteral("full"), QStringLiteral("-force"),
                                           QStringLiteral("0")});
    }
    QString Back(const QString &what)
    {
        if (what == QStringLiteral("server:stop"))
            return Server->Start() ? QString() : Server->Error();
        return Server->Gfix(Set.Projects, {QStringLiteral("-online"), QStringLiteral("normal")});
    }
};

void ScenarioCrashEnd::Run(std::initializer_list<TEndCase> cases, std::initializer_list<int> signos)
{
    for (const auto &c : cases) {
        for (const int signo : signos) {
            SCOPED_TRACE(testing::Message() << c.name << ", signal " << signo);
            const std::map<QString, QString> before = ProjectTotals();
            const QString alsoBefore = AlsoKept(c.also);
            const QString what = QString::fromLatin1(c.what);
            const bool asked = what.startsWith(QStringLiteral("ask:"));
            const bool job = what.startsWith(QStringLiteral("run:"));
            const bool away = what.startsWith(QStringLiteral("server:"));
            const auto start = Start(0, true, what);
            ASSERT_TRUE(start->Service->Listening()) << start->Service->Error().toStdString();
            TProgramRun &run = start->Run;
            const QStringList changed = run.WaitFor(QStringLiteral("changed"));
            ASSERT_FALSE(changed.isEmpty()) << run.Output();
            const QString total = changed.value(2);
            ASSERT_NE(before.at(Guid), total) << "the change shows in the total";
            int logged = 0;
            if (job) {
                // Under way: its window shows it working.
                ASSERT_FALSE(run.WaitFor(QStringLiteral("running")).isEmpty()) << "the job did not start\n"
                                                                                << run.Output();
                logged = Logoffs();
            } else if (c.kept == Saved || c.kept == Recalculated || asked) {
                const QStringList boxed = run.WaitFor(QStringLiteral("boxed"));
                ASSERT_FALSE(boxed.isEmpty()) << "no modal window nor pop-up menu came up\n" << run.Output();
                if (asked) {
                    ASSERT_EQ(boxed.value(2), QStringLiteral("fmQVMessageBox")) << run.Output();
                }
            }
            if (away) {
                const QString error = Away(what);
                ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            }
            run.Signal(signo);
            EXPECT_EQ(run.ExitCodeWithin(60000), 0) << run.Output();
            start->Service->Stop();
            if (job) {
                EXPECT_GT(Logoffs(), logged) << "no logoff at the service";
            }
            if (away) {
                const QString error = Back(what);
                ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            }
            if (c.also != NothingElse) {
                EXPECT_NE(AlsoKept(c.also), alsoBefore) << "the window's change is not kept\n" << run.Output();
            }

            const std::map<QString, QString> after = ProjectTotals();
            QStringList added;
            for (const auto &[guid, sum] : after)
                if (!before.count(guid))
                    added << sum;
            switch (c.kept) {
            case Saved:
                EXPECT_EQ(after.at(Guid), total) << run.Output();
                EXPECT_TRUE(added.isEmpty());
                break;
            case Recalculated:
                // Saved with what the window changed, which the total shows.
                EXPECT_NE(after.at(Guid), before.at(Guid)) << run.Output();
                EXPECT_NE(after.at(Guid), total) << run.Output();
                EXPECT_TRUE(added.isEmpty());
                break;
            case Copied:
                EXPECT_EQ(after.at(Guid), before.at(Guid)) << "the other save stays";
                EXPECT_EQ(added, QStringList{total}) << "the changes in a copy\n" << run.Output();
                break;
            case Recovered: {
                EXPECT_EQ(after, before) << "nothing reached the database";
                ASSERT_EQ(RecoveryFiles().size(), 1) << run.Output();
                // The next start offers it; restored, it is a project with the
                // changes, and its file is gone.
                EXPECT_EQ(RestoredAtNextStart(before), QStringList{total});
                EXPECT_TRUE(RecoveryFiles().isEmpty());
                break;
            }
            }
        }
    }
}

TEST_F(ScenarioCrashEnd, SigtermAtASaveKeepsTheChanges)
{
    Run({{"a save conflict", "conflict", Copied}, {"the database unreachable", "unreachable", Recovered}});
}

TEST_F(ScenarioCrashEnd, SigtermWithABoxOpenKeepsTheChanges)
{
    Run({{"a message box", "message", Saved},
         {"the update window of a mandatory package", "upgrade", Saved},
         {"the settings dialog", "action:actSettings", Saved}});
}

TEST_F(ScenarioCrashEnd, SigtermWithAProjectQuestionOpenKeepsTheChanges)
{
    Run({{"the project window closing", "ask:project", Saved},
         {"the main window closing", "ask:main", Saved},
         {"the deleted documents shown", "ask:deleted", Saved},
         {"a save after another workstation's save", "ask:copy", Copied}});
}

TEST_F(ScenarioCrashEnd, SigtermWithAWindowsQuestionOpenKeepsTheChanges)
{
    Run({{"the update window closing", "ask:upgrade", Saved},
         {"the project's additional costs closing", "ask:dopzat", Recalculated, AdditionalCosts},
         {"the default executors closing", "ask:ispol", Saved, DefaultExecutors},
         {"the analogue objects left", "ask:analog", Saved, AnalogueObjects}});
}

// A pop-up menu runs a loop of its own until it hides; the program waits
// for no such loop, under any of the signals that end it.
TEST_F(ScenarioCrashEnd, EachSignalWithAPopUpMenuOpenKeepsTheChanges)
{
    Run({{"the rate menu of the normative base window", "menu:actOpenDB,dxRasc", Saved}}, {SIGTERM, SIGINT, SIGHUP});
    Run({{"the quick search menu of the normative base window", "menu:actOpenDB,cbox_fastsearch", Saved}});
}

TEST_F(ScenarioCrashEnd, SigtermWithADialogOfEachWindowKeepsTheChanges)
{
    Run({{"the project manager", "action:actManagerProj", Saved},
         {"a dialog of the project window", "action:actProjectModify", Saved},
         {"a dialog of the normative base window", "action:actOpenDB,actSearchInDB", Saved}});
}

// The fault this guards against: a window's long job under way when the
// signal came (the rebuild of the search names over a normative base of
// 150 000 rates) went on past the program's deadline, its window refusing
// to close, and the program ended there with the changed project unsaved
// and the service not told. The job stops at its next row as a confirmed
// stop stops it, its window closes, and the program ends as with any other
// window open. Under each signal that ends the program.
TEST_F(ScenarioCrashEnd, EachSignalWhileAWindowsJobRunsKeepsTheChanges)
{
    AddRates(150000);
    Run({{"the rebuild of the search names", "run:N3,btnStart,pbProgress", Saved}}, {SIGTERM, SIGINT, SIGHUP});
}

// The projects database on a server that goes away before the signal: the
// server stopped, or the database shut down for everybody by its owner.
// The save fails, and the changes go to a recovery file made from memory
// alone, which the next start, the database back, restores.
class ScenarioCrashServed : public ScenarioCrashEnd {
protected:
    bool Served() const override { return true; }
};

TEST_F(ScenarioCrashServed, SigtermWithTheDatabaseAwayKeepsTheChangesInARecoveryFile)
{
    Run({{"the server stopped", "server:stop", Recovered}, {"the projects database shut", "server:shut", Recovered}});
}

} // namespace
