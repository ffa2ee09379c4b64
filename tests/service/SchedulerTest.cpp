// Cron texts and the timer manager, on a clock of the test's own.
#include "Cron.h"
#include "TimerMan.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The values of one set, as a list.
QList<int> Values(const TCron &cron, TCron::TField field)
{
    QList<int> out;
    // The bound takes in 0 to 63, past what any clock field reaches, so a set holding values that
    // never come, such as hour 25, shows them too. It must agree with All below.
    for (int v = 0; v < 64; ++v)
        if (cron.Contains(field, v))
            out << v;
    return out;
}

// Both ends are included, so Range(55, 59) gives five values; a start above the end gives an empty
// list.
QList<int> Range(int from, int to)
{
    QList<int> out;
    for (int v = from; v <= to; ++v)
        out << v;
    return out;
}

// What Values returns for an unrestricted field: such a set holds all 64 values, not just those
// valid for its field.
const QList<int> All = Range(0, 63);

// One row checks one field, so a text whose fields matter separately appears in several rows.
struct TCronCase {
    const char *Text;
    TCron::TField Field;
    QList<int> Expected;
};

QDateTime At(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

} // namespace

TEST(CronTest, ParseTable)
{
    const TCronCase cases[] = {
        {"0 30 2", TCron::cfSecond, {0}},
        {"0 30 2", TCron::cfMinute, {30}},
        {"0 30 2", TCron::cfHour, {2}},
        {"0 30 2", TCron::cfDay, All},
        {"0 30 2", TCron::cfDayOfWeek, All},
        {"0 0 9 * * 1,3,5", TCron::cfDayOfWeek, {1, 3, 5}},
        {"0 0 9 * * 1,3,5", TCron::cfMonth, All},
        {"0 0+15", TCron::cfMinute, {0, 15, 30, 45}},
        {"0 10-40+10 8", TCron::cfMinute, {10, 20, 30, 40}},
        {"0 5-8", TCron::cfMinute, {5, 6, 7, 8}},
        {"0 0-59+0", TCron::cfMinute, Range(0, 59)},
        {"0 55+", TCron::cfMinute, Range(55, 59)},
        {"0 3-5+", TCron::cfMinute, {3, 4, 5}},
        {"*/5", TCron::cfSecond, All},
        {"1*", TCron::cfSecond, All},
        {"0 0 25", TCron::cfHour, {25}},
        {"70", TCron::cfSecond, {}},
        {"50-70", TCron::cfSecond, Range(50, 59)},
        {"8-3", TCron::cfSecond, {}},
        {"1,2,x,4", TCron::cfSecond, {1, 2, 4}},
        // Two blanks make an empty field, which matches nothing.
        {"0  30", TCron::cfMinute, {}},
        {"0  30", TCron::cfHour, {30}},
        {"", TCron::cfSecond, All},
    };
    for (const TCronCase &c : cases) {
        const TCron cron{QString::fromLatin1(c.Text)};
        EXPECT_EQ(Values(cron, c.Field), c.Expected) << c.Text << " field " << c.Field;
    }
}

TEST(CronTest, Matches)
{
    const TCron weekly(QStringLiteral("0 0 9 * * 1,3,5"));
    // 2024-05-06 is a Monday.
    QList<int> days;
    // Day 0 is the Monday, so the offsets 0, 2 and 4 expected below are the days of week 1, 3 and
    // 5.
    for (int d = 0; d < 7; ++d)
        if (weekly.Matches(At(2024, 5, 6 + d, 9, 0, 0)))
            days << d;
    EXPECT_EQ(days, (QList<int>{0, 2, 4}));
    EXPECT_FALSE(weekly.Matches(At(2024, 5, 6, 9, 0, 1)));
    EXPECT_FALSE(weekly.Matches(At(2024, 5, 6, 10, 0, 0)));
    // Sunday is day 0.
    EXPECT_TRUE(TCron(QStringLiteral("* * * * * 0")).Matches(At(2024, 5, 12, 12, 0, 0)));
    // An hour of 25 never comes.
    const TCron late(QStringLiteral("0 0 25"));
    for (int h = 0; h < 24; ++h)
        EXPECT_FALSE(late.Matches(At(2024, 5, 6, h, 0, 0)));
}

namespace {

// A manager without its thread, ticked by the test on a clock it sets.
class TimerManagerTest : public ::testing::Test {
protected:
    // Declared before Manager, whose clock reads it, so it exists for as long as the manager does.
    QDateTime Now;
    TTimerManager Manager{[this] { return Now; }, false};
    QList<QDateTime> Fired;

    TFixedTimer *Add(const QString &cron)
    {
        TFixedTimer *t = Manager.AddCronTimer(cron, [this](TTimer &timer, int, int) { Fired << timer.LastFired(); });
        // Enabling is a step of its own after adding; the pointer returned serves later to disable
        // or remove the timer.
        Manager.SetEnabled(t, true);
        return t;
    }
    // Ticks several times within every second from `from` for `seconds`.
    void Run(const QDateTime &from, int seconds)
    {
        for (int s = 0; s < seconds; ++s)
            for (int ms = 0; ms < 1000; ms += 250) {
                // The clock is set before the tick that reads it. Four ticks share each second, at
                // 0, 250, 500 and 750 ms, so a timer firing per tick would show up as repeats.
                Now = from.addSecs(s).addMSecs(ms);
                Manager.Tick();
            }
    }
};


TEST_F(TimerManagerTest, FiresOncePerMatchingSecond)
{
    Add(QStringLiteral("0 30 2"));
    Run(At(2024, 5, 6, 2, 29, 55), 10);
    EXPECT_EQ(Fired, QList<QDateTime>{At(2024, 5, 6, 2, 30, 0)});
    // The next day again, once.
    Run(At(2024, 5, 7, 2, 29, 59), 3);
    EXPECT_EQ(Fired.size(), 2);
    EXPECT_EQ(Fired.last(), At(2024, 5, 7, 2, 30, 0));
}

TEST_F(TimerManagerTest, QuarterHoursAndJumpsOverTheSecond)
{
    Add(QStringLiteral("0 0+15"));
    Run(At(2024, 5, 6, 8, 0, 0), 3600);
    // The run ends within 8:59:59, so 9:00 is not reached and the hits are 8:00, 8:15, 8:30 and
    // 8:45. The assertion stops the test before a short list is indexed.
    ASSERT_EQ(Fired.size(), 4);
    EXPECT_EQ(Fired[1], At(2024, 5, 6, 8, 15, 0));
    EXPECT_EQ(Fired[3], At(2024, 5, 6, 8, 45, 0));
    // A clock that jumps over the matching second misses it.
    Fired.clear();
    Now = At(2024, 5, 6, 9, 59, 59);
    Manager.Tick();
    Now = At(2024, 5, 6, 10, 0, 1);
    Manager.Tick();
    EXPECT_TRUE(Fired.isEmpty());
}

TEST_F(TimerManagerTest, DisabledAndRemovedTimersStaySilent)
{
    TFixedTimer *disabled = Add(QStringLiteral("*"));
    Manager.SetEnabled(disabled, false);
    TFixedTimer *removed = Add(QStringLiteral("*"));
    Manager.RemoveTimer(removed);
    // A disabled timer still counts; only the removed one is gone.
    EXPECT_EQ(Manager.Count(), 1);
    Run(At(2024, 5, 6, 8, 0, 0), 5);
    EXPECT_TRUE(Fired.isEmpty());
    Manager.SetEnabled(disabled, true);
    // Goes on right where the silent five seconds ended: two seconds give two firings, so those
    // missed while disabled are not made up.
    Run(At(2024, 5, 6, 8, 0, 5), 2);
    EXPECT_EQ(Fired.size(), 2);
}

// The thread fires on its own, and removing a timer waits for a handler that
// is running.
TEST(TimerManagerThreadTest, FiresAndRemovalWaitsForTheHandler)
{
    std::atomic<qint64> second{0};
    // Each reading of the clock moves it on by a second, so the thread meets a new matching second
    // at every look without real time having to pass.
    TTimerManager manager([&] { return At(2024, 5, 6, 0, 0, 0).addSecs(second++); });
    std::atomic<int> calls{0};
    std::atomic<bool> inHandler{false};
    TFixedTimer *timer = manager.AddCronTimer(QStringLiteral("*"), [&](TTimer &, int, int) {
        inHandler = true;
        // Holds the handler open long enough for the polling below, every millisecond, to catch it
        // running and call RemoveTimer meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ++calls;
        // Cleared last, so a false flag after the removal means the handler had also counted its
        // call.
        inHandler = false;
    });
    manager.SetEnabled(timer, true);
    // Real time bounds the wait, so a thread that never fires fails the test instead of hanging
    // it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!inHandler && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(inHandler);
    manager.RemoveTimer(timer);
    EXPECT_FALSE(inHandler);
    EXPECT_GE(calls, 1);
    EXPECT_EQ(manager.Count(), 0);
}

} // namespace
