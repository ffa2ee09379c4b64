/*
 * Checks that ParallelFor runs each index exactly once, keeps to the calling thread in order when
 * given one thread, and reports failures predictably. Items record their runs in slots of their
 * own, which are read after the call has returned.
 */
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
        // Each item touches only its own int, so no lock is needed; a vector<bool> would pack
        // neighbours together.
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
            // This unlocked push_back relies on there being a single thread.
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
                    // Item 12 must be reported even if 31 or 40 fails first, and a failure must
                    // not stop the remaining items.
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
