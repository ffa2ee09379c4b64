#include "UtilParallel.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

TEST(ParallelFor, EveryItemRunsOnceWhateverTheThreads)
{
    struct TCase {
        size_t Count;
        unsigned Threads;
    };
    for (const TCase c : {TCase{0, 0}, TCase{1, 0}, TCase{1, 8}, TCase{7, 3}, TCase{100, 0}, TCase{100, 1},
                          TCase{5, 64}}) {
        std::vector<int> runs(c.Count, 0);
        ParallelFor(c.Count, [&runs](size_t i) { ++runs[i]; }, c.Threads);
        EXPECT_EQ(runs, std::vector<int>(c.Count, 1)) << c.Count << " items on " << c.Threads << " threads";
    }
}

TEST(ParallelFor, OneThreadRunsInOrderOnTheCallingThread)
{
    std::vector<size_t> order;
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    ParallelFor(
        6,
        [&](size_t i) {
            order.push_back(i);
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
        },
        1);
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(elsewhere);
}

TEST(ParallelFor, TheLowestFailureIsRaisedAfterEveryOtherItemRan)
{
    for (unsigned threads : {1u, 4u}) {
        std::vector<int> runs(50, 0);
        try {
            ParallelFor(
                runs.size(),
                [&runs](size_t i) {
                    ++runs[i];
                    if (i == 31 || i == 12 || i == 40)
                        throw std::runtime_error("item " + std::to_string(i));
                },
                threads);
            ADD_FAILURE() << "no failure raised";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "item 12");
        }
        EXPECT_EQ(runs, std::vector<int>(50, 1)) << threads << " threads";
    }
}

// Work given aside is all done, each item's end or failure told by its
// future; with ParallelForThreads at 1 it is done at once on the calling
// thread, in order.
TEST(AsideWork, EveryWorkRunsAndTellsItsFailure)
{
    for (unsigned threads : {1u, 3u, 0u}) {
        std::vector<int> runs(40, 0);
        std::vector<std::future<void>> done;
        {
            TAsideWork aside(threads);
            for (size_t i = 0; i < runs.size(); ++i)
                done.push_back(aside.Run([&runs, i] {
                    ++runs[i];
                    if (i % 7 == 3)
                        throw std::runtime_error("item " + std::to_string(i));
                }));
            for (size_t i = 0; i < done.size(); ++i) {
                if (i % 7 == 3)
                    EXPECT_THROW(done[i].get(), std::runtime_error) << i;
                else
                    EXPECT_NO_THROW(done[i].get()) << i;
            }
        }
        EXPECT_EQ(runs, std::vector<int>(40, 1)) << threads << " threads";
    }

    const unsigned before = ParallelForThreads.exchange(1);
    std::vector<size_t> order;
    const std::thread::id caller = std::this_thread::get_id();
    bool elsewhere = false;
    {
        TAsideWork aside;
        for (size_t i = 0; i < 5; ++i)
            aside.Run([&, i] {
                order.push_back(i);
                elsewhere = elsewhere || std::this_thread::get_id() != caller;
            });
        EXPECT_EQ(aside.Threads(), 0u);
    }
    ParallelForThreads = before;
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(elsewhere);
}

// However much work waits, no more threads than allowed take it: by
// default one fewer than the processors the process may run on, and one on
// a single processor, where the calling thread may wait on the disk.
TEST(AsideWork, NoMoreThreadsThanAllowed)
{
    std::mutex lock;
    std::condition_variable changed;
    int running = 0;
    bool open = false;
    const auto blocked = [&] {
        std::unique_lock<std::mutex> l(lock);
        ++running;
        changed.notify_all();
        changed.wait(l, [&] { return open; });
    };
    {
        TAsideWork aside(3);
        std::vector<std::future<void>> done;
        for (int i = 0; i < 10; ++i)
            done.push_back(aside.Run(blocked));
        {
            std::unique_lock<std::mutex> l(lock);
            changed.wait(l, [&] { return running == 3; });
            EXPECT_EQ(aside.Threads(), 3u);
            open = true;
        }
        changed.notify_all();
        for (auto &d : done)
            d.get();
        EXPECT_EQ(aside.Threads(), 3u);
    }

    const unsigned before = ParallelForThreads.exchange(0);
    for (int cpus : {1, 2}) {
        // Pinned to that many of the processors it may run on, as a program
        // started with taskset is.
        cpu_set_t all, some;
        ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
        if (CPU_COUNT(&all) < cpus)
            continue;
        CPU_ZERO(&some);
        for (int c = 0, taken = 0; c < CPU_SETSIZE && taken < cpus; ++c)
            if (CPU_ISSET(c, &all)) {
                CPU_SET(c, &some);
                ++taken;
            }
        std::thread pinned([&] {
            ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
            EXPECT_EQ(ProcessorsToRunOn(), unsigned(cpus));
            TAsideWork aside;
            std::vector<std::future<void>> done;
            for (int i = 0; i < 6; ++i)
                done.push_back(aside.Run([] {}));
            for (auto &d : done)
                d.get();
            EXPECT_EQ(aside.Threads(), 1u) << cpus << " processors";
        });
        pinned.join();
    }
    ParallelForThreads = before;
}

// Destroyed, it drops the work not yet begun (its future tells so) and
// waits for the work under way.
TEST(AsideWork, WorkNotBegunIsDroppedAtTheEnd)
{
    std::mutex lock;
    std::condition_variable changed;
    bool started = false, open = false, finished = false;
    std::vector<int> runs(5, 0);
    auto aside = std::make_unique<TAsideWork>(1);
    std::vector<std::future<void>> done;
    done.push_back(aside->Run([&] {
        std::unique_lock<std::mutex> l(lock);
        started = true;
        changed.notify_all();
        changed.wait(l, [&] { return open; });
        finished = true;
    }));
    for (size_t i = 1; i < runs.size(); ++i)
        done.push_back(aside->Run([&runs, i] { ++runs[i]; }));
    {
        std::unique_lock<std::mutex> l(lock);
        changed.wait(l, [&] { return started; });
    }
    std::thread ending([&] { aside.reset(); });
    // The queued work is dropped before the work under way is waited for.
    for (size_t i = 1; i < done.size(); ++i) {
        done[i].wait();
        EXPECT_THROW(done[i].get(), std::future_error) << i;
    }
    {
        const std::lock_guard<std::mutex> l(lock);
        open = true;
    }
    changed.notify_all();
    ending.join();
    EXPECT_TRUE(finished);
    EXPECT_NO_THROW(done[0].get());
    EXPECT_EQ(runs, std::vector<int>(5, 0));
}

// Waiting for work that no thread has come to yet, the caller does it
// itself; work under way on a thread is waited for.
TEST(AsideWork, TheWaiterDoesWorkNotYetBegun)
{
    std::mutex lock;
    std::condition_variable changed;
    bool started = false, open = false;
    TAsideWork aside(1);
    std::future<void> busy = aside.Run([&] {
        std::unique_lock<std::mutex> l(lock);
        started = true;
        changed.notify_all();
        changed.wait(l, [&] { return open; });
    });
    {
        std::unique_lock<std::mutex> l(lock);
        changed.wait(l, [&] { return started; });
    }
    std::thread::id ranOn;
    std::future<void> next = aside.Run([&] { ranOn = std::this_thread::get_id(); });
    std::future<void> failing = aside.Run([] { throw std::runtime_error("failed"); });
    aside.Wait(failing); // does both queued items, in order
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(next.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_THROW(failing.get(), std::runtime_error);
    {
        const std::lock_guard<std::mutex> l(lock);
        open = true;
    }
    changed.notify_all();
    aside.Wait(busy);
    EXPECT_NO_THROW(busy.get());
}
