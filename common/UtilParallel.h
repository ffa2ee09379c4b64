#pragma once
// Work on independent items spread over a few threads.

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// The number of threads ParallelFor uses when the caller names none: 0 (the
// shipped value) as many as the processors this process may run on, 1 the
// calling thread alone. The work's results must not depend on it.
inline std::atomic<unsigned> ParallelForThreads{0};

// The processors the calling thread may run on (a process started on a few
// of the machine's has fewer than the machine), at least one.
inline unsigned ProcessorsToRunOn()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// The threads that work on at once when the caller names none, the calling
// thread among them: ParallelForThreads, or as many as the processors.
inline unsigned ThreadsToWorkOn()
{
    const unsigned threads = ParallelForThreads;
    return threads != 0 ? threads : ProcessorsToRunOn();
}

// Runs work(i) for every i in [0, count) on up to `threads` threads, the
// calling thread among them (0: ParallelForThreads; 1: on the calling
// thread alone, in order), and returns once every item is done.
// work(i) must touch nothing that another item touches. When items fail,
// the others still run, and the failure of the lowest index is raised
// after all threads have finished. A thread that cannot be started leaves
// its share to the others.
inline void ParallelFor(size_t count, const std::function<void(size_t)> &work, unsigned threads = 0)
{
    if (threads == 0)
        threads = ThreadsToWorkOn();
    std::atomic<size_t> next{0};
    std::mutex failureLock;
    size_t failedAt = count;
    std::exception_ptr failure;
    auto run = [&] {
        for (size_t i = next++; i < count; i = next++) {
            try {
                work(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureLock);
                if (i < failedAt) {
                    failedAt = i;
                    failure = std::current_exception();
                }
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        const size_t wanted = std::min<size_t>(threads, count);
        for (size_t t = 1; t < wanted; ++t) {
            try {
                helpers.emplace_back(run);
            } catch (const std::system_error &) {
                break;
            }
        }
        run();
    }
    if (failure)
        std::rethrow_exception(failure);
}
