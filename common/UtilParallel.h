#pragma once
// Work on independent items spread over a few threads.

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <future>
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

// Work done aside, in the order it is given, by threads of its own while
// the calling thread goes on with work of its own: as many threads as leave
// the calling thread a processor (one fewer than ThreadsToWorkOn, at least
// one), started as the work comes. More would only take turns on the same
// processors with the calling thread and hold it up. With ParallelForThreads
// at 1, or when no thread can be started, work is done at once on the
// calling thread.
class TAsideWork {
public:
    // At most `threads` threads (0: as above).
    explicit TAsideWork(unsigned threads = 0)
        : FMost(threads != 0 ? threads : ParallelForThreads == 1 ? 0 : std::max(1u, ThreadsToWorkOn() - 1))
    {
    }
    // Work not yet begun is dropped (its future reports a broken promise);
    // work under way is waited for.
    ~TAsideWork()
    {
        {
            std::deque<std::packaged_task<void()>> dropped;
            const std::lock_guard<std::mutex> lock(FLock);
            FStop = true;
            dropped.swap(FQueue);
        }
        FWake.notify_all();
        for (std::thread &t : FThreads)
            t.join();
    }
    TAsideWork(const TAsideWork &) = delete;
    TAsideWork &operator=(const TAsideWork &) = delete;

    // Gives work; its future gives its end, or its failure.
    std::future<void> Run(std::function<void()> work)
    {
        std::packaged_task<void()> task(std::move(work));
        std::future<void> done = task.get_future();
        std::unique_lock<std::mutex> lock(FLock);
        if (FMost > 0) {
            FQueue.push_back(std::move(task));
            if (FQueue.size() <= FIdle || FThreads.size() >= FMost) {
                lock.unlock();
                FWake.notify_one();
                return done;
            }
            try {
                FThreads.emplace_back([this] { Serve(); });
                return done;
            } catch (const std::system_error &) {
                if (!FThreads.empty()) {
                    FWake.notify_one(); // the threads there are do it
                    return done;
                }
                task = std::move(FQueue.back());
                FQueue.pop_back();
            }
        }
        lock.unlock();
        task();
        return done;
    }

    // Waits for that work (given here), doing work not yet begun on the
    // calling thread meanwhile rather than waiting idle for threads that
    // are slow to come to it; done.get() then gives its end or failure.
    void Wait(const std::future<void> &done)
    {
        while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            std::unique_lock<std::mutex> lock(FLock);
            if (FQueue.empty()) {
                // Under way on a thread.
                lock.unlock();
                done.wait();
                return;
            }
            std::packaged_task<void()> task = std::move(FQueue.front());
            FQueue.pop_front();
            lock.unlock();
            task();
        }
    }

    // The threads started so far.
    size_t Threads() const
    {
        const std::lock_guard<std::mutex> lock(FLock);
        return FThreads.size();
    }

private:
    void Serve()
    {
        std::unique_lock<std::mutex> lock(FLock);
        for (;;) {
            ++FIdle;
            FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
            --FIdle;
            if (FStop)
                return;
            std::packaged_task<void()> task = std::move(FQueue.front());
            FQueue.pop_front();
            lock.unlock();
            task(); // a failure goes to its future
            lock.lock();
        }
    }

    const unsigned FMost;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::deque<std::packaged_task<void()>> FQueue;
    std::vector<std::thread> FThreads;
    size_t FIdle = 0;
    bool FStop = false;
};
