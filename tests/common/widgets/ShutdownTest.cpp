// The program's shut-down: no question waits for an answer, no modal window
// stays open, and the deadline ends the process whatever the GUI thread is
// doing. A shut-down cannot be undone in a process, so each case runs in a
// process of its own (a death test that must end with the exit code it
// names).
#include "GuiTestSupport.h"
#include "PidFile.h"
#include "UClassLogFile.h"
#include "UJobStop.h"
#include "ShutdownSignals.h"
#include "UShutdown.h"
#include "fmQVMessageBoxU.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

#include <unistd.h>

namespace {

// Ends the child with the number of failed checks as its exit code.
[[noreturn]] void EndWith(int failures)
{
    std::fflush(stderr);
    std::_Exit(failures);
}

int Check(bool ok, const char *what)
{
    if (!ok)
        std::fprintf(stderr, "failed: %s\n", what);
    return ok ? 0 : 1;
}

// A dialog whose Cancel first asks in a window of its own, as a window
// that asks whether to keep its changes does.
class TAskingDialog : public QDialog {
public:
    int InnerResult = -1;
    void reject() override
    {
        QDialog inner(this);
        InnerResult = inner.exec();
        QDialog::reject();
    }
};

// Each kind of box and the answer it gives when nobody is there to answer.
const struct {
    int flags;
    int answer;
} KeepingAnswers[] = {
    {MB_OK | MB_ICONERROR, IDOK},
    {MB_OKCANCEL, IDCANCEL},
    {MB_YESNO | MB_ICONQUESTION, IDNO},
    {MB_YESNOCANCEL | MB_DEFBUTTON1, IDCANCEL},
    {MB_RETRYCANCEL, IDCANCEL},
    {MB_ABORTRETRYIGNORE, IDABORT},
    {MB_YESNO | MB_KEEPYES, IDYES},
    {MB_YESNOCANCEL | MB_ICONWARNING | MB_KEEPYES, IDYES},
};

// Runs its work as it goes, while an exception unwinds.
class TAtUnwinding {
public:
    explicit TAtUnwinding(std::function<void()> work) : FWork(std::move(work)) {}
    ~TAtUnwinding() { FWork(); }

private:
    std::function<void()> FWork;
};

} // namespace

TEST(ShutdownAnswer, TheBoxAnswersAsKeepsTheWork)
{
    for (const auto &c : KeepingAnswers)
        EXPECT_EQ(QVMessageBoxKeepingAnswer(c.flags), c.answer) << std::hex << c.flags;
}

// The fault this guards against: a box already open when the signal came
// was closed as Cancel, so a question "save the changes?" lost them while
// the same question asked a moment later kept them. The signal goes
// through the signal handler of the program (its pipe, then the
// shut-down), raised while the box waits in its modal loop; every signal
// that ends the program for each question whose Yes keeps the work.
TEST(ShutdownDeathTest, ABoxOpenWhenTheSignalComesGivesTheKeepingAnswer)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const auto &c : KeepingAnswers) {
        const std::vector<int> signos =
            c.flags & MB_KEEPYES ? std::vector<int>{SIGTERM, SIGINT, SIGHUP} : std::vector<int>{SIGTERM};
        for (int signo : signos) {
            SCOPED_TRACE(testing::Message() << std::hex << "flags " << c.flags << std::dec << ", signal " << signo);
            EXPECT_EXIT(
                {
                    int failures = 0;
                    TShutdownSignals handler([](int) { BeginShutdown(600000, 600000); });
                    failures += Check(handler.Active(), "the signals handled");
                    TSignalAtTheFirst signal(signo, [](QObject *o) { return dynamic_cast<TfmQVMessageBox *>(o); });
                    const int answer = QVMessageBox(QStringLiteral("Сохранить изменения в проекте \"П\"?"),
                                                    QStringLiteral("t"), c.flags);
                    failures += Check(signal.RaisedWhileOpen, "the signal came while the box was open");
                    failures += Check(ShutdownBegun(), "begun");
                    if (answer != c.answer)
                        std::fprintf(stderr, "answered %d\n", answer);
                    failures += Check(answer == c.answer, "the keeping answer");
                    EndWith(failures);
                },
                ::testing::ExitedWithCode(0), "");
        }
    }
}

TEST(ShutdownDeathTest, NoQuestionNorModalWindowWaitsOnceItBegan)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int failures = 0;
            // A dialog open when the shut-down begins is closed as by Cancel.
            QTimer::singleShot(0, [] { BeginShutdown(600000, 600000); });
            QDialog open;
            failures += Check(open.exec() == QDialog::Rejected, "the open dialog closed");
            failures += Check(ShutdownBegun(), "begun");
            // A question is answered without a window (a box shown and
            // closed would answer Cancel).
            failures += Check(QVMessageBox(QStringLiteral("Сохранить?"), QStringLiteral("t"),
                                           MB_YESNOCANCEL | MB_KEEPYES) == IDYES,
                              "the keeping answer");
            failures += Check(QVMessageBox(QStringLiteral("Удалить?"), QStringLiteral("t"), MB_YESNO) == IDNO,
                              "the refusing answer");
            // A dialog opened later, and one that its Cancel opens, close too.
            TAskingDialog later;
            failures += Check(later.exec() == QDialog::Rejected, "the later dialog closed");
            failures += Check(later.InnerResult == QDialog::Rejected, "the dialog its Cancel opened closed");
            EndWith(failures);
        },
        ::testing::ExitedWithCode(0), "");
}

// The fault this guards against: a pop-up menu open when the signal came
// (its exec() runs a loop of its own until it hides) was left open, the
// main window waited for that loop to end, and the deadline ended the
// program with the changes unsaved. The signal goes through the program's
// handler while the menu waits; the menu is one opened over a modal
// dialog, whose loop ends only once the menu's loop inside it has. A menu
// opened once the shut-down has begun ends too. Each signal that ends the
// program.
TEST(ShutdownDeathTest, APopUpMenuEndsWhenTheSignalComesAndOnceItCame)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signo);
        EXPECT_EXIT(
            {
                int failures = 0;
                TShutdownSignals handler([](int) { BeginShutdown(600000, 600000); });
                failures += Check(handler.Active(), "the signals handled");
                // A loop that does not end fails here, not at the test's
                // time limit.
                QTimer::singleShot(60000, [] {
                    std::fprintf(stderr, "failed: a loop did not end\n");
                    EndWith(100);
                });
                TSignalAtTheFirst signal(signo, [](QObject *o) { return qobject_cast<QMenu *>(o); });
                QDialog dialog;
                QAction *chosen = nullptr;
                bool menuReturned = false;
                QTimer::singleShot(0, &dialog, [&] {
                    QMenu menu(&dialog);
                    menu.addAction(QStringLiteral("Добавить в смету"));
                    chosen = menu.exec(QPoint(10, 10));
                    menuReturned = true;
                });
                failures += Check(dialog.exec() == QDialog::Rejected, "the dialog closed");
                failures += Check(menuReturned && !chosen, "the menu closed without a choice");
                failures += Check(signal.RaisedWhileOpen, "the signal came while the menu was open");
                failures += Check(ShutdownBegun(), "begun");
                QMenu later;
                later.addAction(QStringLiteral("Копировать"));
                failures += Check(!later.exec(QPoint(10, 10)), "the later menu closed without a choice");
                failures += Check(!QApplication::activePopupWidget(), "no pop-up left");
                EndWith(failures);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// The fault this guards against: a slot that runs a modal loop (or never
// returns) kept a timer-driven deadline from ever firing. And when the
// deadline ended the process, it said nothing of what it left (exit code 0,
// as a clean end), named no recovery file and left the program's marks on
// disk, so that they said the program still ran.
TEST(ShutdownDeathTest, TheDeadlineEndsTheProcessWithItsCodeNamesTheRecoveryFilesAndRemovesTheMarks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from its start: its files are named
    // after this process, its parent.
    const QDir dir(QDir::temp().filePath(QStringLiteral("borvina-shutdown-%1").arg(::getpid())));
    ASSERT_TRUE(QDir().mkpath(dir.path()));
    const QString log = dir.filePath(QStringLiteral("program.log"));
    const QString mark = dir.filePath(QStringLiteral("LENTAVOUA_VER1"));
    EXPECT_EXIT(
        {
            const QDir parent(QDir::temp().filePath(QStringLiteral("borvina-shutdown-%1").arg(::getppid())));
            OpenLogFile(parent.filePath(QStringLiteral("program.log")));
            TPidFile held(parent.filePath(QStringLiteral("LENTAVOUA_VER1")));
            if (!held.Acquire())
                EndWith(100);
            int project = 0;
            ShutdownLeftToRecovery(&project, QStringLiteral("\"Проект\" /home/u/Recovery/p.spr"));
            int stored = 0;
            ShutdownLeftToRecovery(&stored, QStringLiteral("\"Сохранённый\" /home/u/Recovery/s.spr"));
            ShutdownStored(&stored);
            QTimer::singleShot(0, [] {
                BeginShutdown(50, 50);
                for (;;)
                    ::pause();
            });
            QApplication::exec();
            EndWith(100);
        },
        ::testing::ExitedWithCode(ShutdownCutExitCode), "");
    EXPECT_FALSE(QFileInfo::exists(mark)) << "the mark stays";
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("программа не закрылась к сроку"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("оставлен файл восстановления: \"Проект\" /home/u/Recovery/p.spr")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Сохранённый"))) << "a stored project is named";
    QDir(dir.path()).removeRecursively();
}

// The close was over, its work kept: a deadline that cuts the release of
// resources after it ends the process with 0, and the marks go all the same.
TEST(ShutdownDeathTest, ADeadlineAfterTheWorkIsKeptEndsWithZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QDir dir(QDir::temp().filePath(QStringLiteral("borvina-kept-%1").arg(::getpid())));
    ASSERT_TRUE(QDir().mkpath(dir.path()));
    const QString mark = dir.filePath(QStringLiteral("LENTAVO_IS_NORMAL_RUN"));
    EXPECT_EXIT(
        {
            const QDir parent(QDir::temp().filePath(QStringLiteral("borvina-kept-%1").arg(::getppid())));
            TPidFile held(parent.filePath(QStringLiteral("LENTAVO_IS_NORMAL_RUN")));
            if (!held.Acquire())
                EndWith(100);
            QTimer::singleShot(0, [] {
                BeginShutdown(50, 50);
                ShutdownWorkKept();
                for (;;)
                    ::pause();
            });
            QApplication::exec();
            EndWith(100);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_FALSE(QFileInfo::exists(mark)) << "the mark stays";
    QDir(dir.path()).removeRecursively();
}

// The fault this guards against: the deadline counted from the moment the
// GUI thread took the signal, so a thread that let no events through held
// the program past its promise for as long as it ran. The deadline counts
// from the signal's arrival: a thread that never takes it is ended all the
// same.
TEST(ShutdownDeathTest, TheDeadlineCountsFromTheSignalsArrival)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signo);
        EXPECT_EXIT(
            {
                TShutdownSignals handler([](int) { BeginShutdown(600000, 600000); }, nullptr,
                                         [] { ArmShutdownDeadline(50, 50); });
                if (!handler.Active())
                    EndWith(100);
                ::raise(signo);
                // The GUI thread takes no event from here on.
                for (;;)
                    ::pause();
            },
            ::testing::ExitedWithCode(ShutdownCutExitCode), "");
    }
}

// A job's progress is a stop point once the program ends, but never for a
// write that keeps the user's work, nor while an exception unwinds.
TEST(ShutdownDeathTest, AProgressStopsItsJobOnceTheProgramEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int failures = 0;
            const auto stops = [] {
                try {
                    JobStopPoint();
                } catch (const EJobStopped &e) {
                    return e.Reason;
                }
                return QString();
            };
            failures += Check(stops().isEmpty(), "no stop before the end");
            QTimer::singleShot(0, [] { BeginShutdown(600000, 600000); });
            QDialog open;
            open.exec();
            failures += Check(!stops().isEmpty(), "a stop once it began");
            {
                const TShutdownKeepingWrite keeping;
                failures += Check(stops().isEmpty(), "no stop in a write that keeps the work");
            }
            try {
                const TAtUnwinding unwinding([&] {
                    failures += Check(stops().isEmpty(), "no stop while an exception unwinds");
                });
                throw std::runtime_error("a failure");
            } catch (const std::runtime_error &) {
            }
            EndWith(failures);
        },
        ::testing::ExitedWithCode(0), "");
}
