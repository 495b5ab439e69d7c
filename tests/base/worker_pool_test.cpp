// The shared pool: every task of a group runs once, what escapes a task reaches its waiter, and
// groups nested deeper than the pool has workers still finish, because a waiter runs the tasks no
// worker has started. Bodies lent workers block side by side on the pool's own threads, go back
// to it when they return, and get threads of their own when it has none left to lend.

#include "base/worker_pool.h"

#include "base/thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace calvera::base {
namespace {

TEST(WorkerPool, SizedOnceWithinItsBounds)
{
    const std::size_t count = worker_count();
    EXPECT_GE(count, 1u);
    EXPECT_LE(count, kMaxWorkers);
    EXPECT_EQ(worker_count(), count);
}

TEST(WorkerPool, EveryTaskRunsOnceAndFailuresReachTheWaiter)
{
    std::vector<int> hits(500, 0);
    {
        TaskGroup group;
        for (std::size_t i = 0; i < hits.size(); ++i)
            EXPECT_EQ(group.run([&hits, i] { ++hits[i]; }), i);
        group.wait();
        group.wait();  // a second wait finds every task done and runs none again
    }
    EXPECT_EQ(std::accumulate(hits.begin(), hits.end(), 0), 500);
    EXPECT_TRUE(std::all_of(hits.begin(), hits.end(), [](int h) { return h == 1; }));

    TaskGroup failing;
    std::atomic<int> ran{0};
    failing.run([&] { ++ran; });
    failing.run([&] {
        ++ran;
        throw std::runtime_error("second");
    });
    failing.run([&] { ++ran; });
    EXPECT_NO_THROW(failing.wait(0));
    EXPECT_THROW(failing.wait(1), std::runtime_error);
    EXPECT_NO_THROW(failing.wait());  // the failure was handed out once
    EXPECT_EQ(ran.load(), 3);
}

// Each task waits for a group of its own, three levels deep, with far more tasks at each level than
// the pool has workers: a waiter that only slept would wait for good once every worker waits.
TEST(WorkerPool, NestedGroupsFinishWithoutMoreThreads)
{
    const std::size_t wide = 2 * worker_count() + 3;
    std::atomic<std::size_t> leaves{0};
    std::function<void(int)> level = [&](int depth) {
        if (depth == 0) {
            ++leaves;
            return;
        }
        TaskGroup group;
        for (std::size_t i = 0; i < wide; ++i)
            group.run([&level, depth] { level(depth - 1); });
        group.wait();
    };
    level(3);
    EXPECT_EQ(leaves.load(), wide * wide * wide);
}

// A waiter for a task no worker has reached runs it on its own thread.
TEST(WorkerPool, AWaiterRunsATaskNoWorkerStarted)
{
    // Keep every worker busy until the test's own task has been waited for.
    std::atomic<bool> release{false};
    TaskGroup blockers;
    for (std::size_t i = 1; i < worker_count(); ++i)
        blockers.run([&release] {
            while (!release.load())
                std::this_thread::yield();
        });
    TaskGroup group;
    std::thread::id ran_on;
    group.run([&ran_on] { ran_on = std::this_thread::get_id(); });
    group.wait(0);
    release = true;
    blockers.wait();
    // The workers take tasks in the order queued, so every one of them was held by a blocker.
    EXPECT_EQ(ran_on, std::this_thread::get_id());
}

// The threads this process has now.
std::size_t threads_alive()
{
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

// Waits until no thread but this one runs: a worker may still be passing over queued tasks whose
// waiter ran them, and a worker busy then cannot be lent.
void wait_for_idle_workers()
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < give_up) {
        std::size_t running = 0;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
            std::ifstream stat(it->path() / "stat");
            std::string line;
            std::getline(stat, line);
            const std::size_t close = line.rfind(')');
            if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'R')
                ++running;
        }
        if (running <= 1)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// All of `count` arrive, or the wait gives up, so that a body that did not get a thread of its own
// fails the test instead of hanging it.
class Meeting {
public:
    explicit Meeting(std::size_t count) : m_count(count) {}
    bool arrive()
    {
        std::unique_lock guard(m_lock);
        if (++m_arrived == m_count) {
            m_threads_then = threads_alive();
            m_met.notify_all();
            return true;
        }
        return m_met.wait_for(guard, std::chrono::seconds(10), [this] { return m_arrived >= m_count; });
    }
    std::size_t threads_then() const { return m_threads_then; }

private:
    std::mutex m_lock;
    std::condition_variable m_met;
    std::size_t m_count;
    std::size_t m_arrived = 0;
    std::size_t m_threads_then = 0;
};

// Every worker the pool may have, lent to bodies that all wait for each other: they must run side by
// side on the pool's threads (this one and at most worker_count() - 1 more), twice over, since the
// first stage gives its workers back; then a task group has every worker again.
TEST(LentWorkers, BlockingBodiesRunSideBySideOnThePoolsWorkers)
{
    const std::size_t lendable = worker_count() - 1;
    if (lendable < 2)
        GTEST_SKIP() << "a pool of fewer than two workers lends none side by side";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        wait_for_idle_workers();
        Meeting meeting(lendable);
        std::atomic<std::size_t> met{0};
        std::mutex threads_lock;
        std::set<std::thread::id> threads;
        std::atomic<std::size_t> misnamed{0};
        {
            LentWorkers stage;
            for (std::size_t i = 0; i < lendable; ++i) {
                ASSERT_TRUE(stage.start("stage body " + std::to_string(i), [&, i] {
                    if (current_thread_name() != "stage body " + std::to_string(i))
                        ++misnamed;
                    {
                        const std::lock_guard guard(threads_lock);
                        threads.insert(std::this_thread::get_id());
                    }
                    if (meeting.arrive())
                        ++met;
                }));
            }
        }
        EXPECT_EQ(met.load(), lendable);
        EXPECT_EQ(threads.size(), lendable);
        EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
        EXPECT_EQ(misnamed.load(), 0u);
        EXPECT_LE(meeting.threads_then(), worker_count());
    }

    // Tasks that wait for each other finish only when every worker takes one; the last one queued
    // is this thread's.
    wait_for_idle_workers();
    Meeting tasks(lendable + 1);
    std::atomic<std::size_t> met{0};
    TaskGroup group;
    for (std::size_t i = 0; i <= lendable; ++i)
        group.run([&] {
            if (tasks.arrive())
                ++met;
        });
    group.wait(lendable);
    group.wait();
    EXPECT_EQ(met.load(), lendable + 1);
}

// With every worker lent, more bodies get threads of their own, and still run side by side; task
// groups inside lent bodies finish with no worker left to take their tasks.
TEST(LentWorkers, BodiesBeyondThePoolGetThreadsOfTheirOwn)
{
    const std::size_t lendable = worker_count() - 1;
    wait_for_idle_workers();
    const std::size_t before = threads_alive();
    std::atomic<bool> release{false};
    std::atomic<std::size_t> leaves{0};
    {
        LentWorkers holders;
        for (std::size_t i = 0; i < lendable; ++i)
            ASSERT_TRUE(holders.start("holder", [&] {
                while (!release.load())
                    std::this_thread::yield();
                TaskGroup group;
                for (int k = 0; k < 50; ++k)
                    group.run([&] { ++leaves; });
                group.wait();
            }));
        Meeting meeting(2);
        std::atomic<std::size_t> met{0};
        {
            LentWorkers beyond;
            for (int i = 0; i < 2; ++i)
                ASSERT_TRUE(beyond.start("beyond", [&] {
                    if (meeting.arrive())
                        ++met;
                }));
        }
        EXPECT_EQ(met.load(), 2u);
        // Both had threads beside the pool's (which may not have had all its workers before).
        EXPECT_GE(meeting.threads_then(), std::max(before, lendable + 1) + 2);
        release = true;
    }
    EXPECT_EQ(leaves.load(), 50 * lendable);
}

// What escapes a body ends that body only, as it would end a thread of its own: the others run,
// join() returns, and the worker is the pool's again. What a body holds is gone by then.
TEST(LentWorkers, AnEscapedExceptionEndsItsBodyOnly)
{
    const std::size_t lendable = std::max<std::size_t>(worker_count() - 1, 1);
    auto held = std::make_shared<int>(0);
    std::atomic<std::size_t> ran{0};
    {
        LentWorkers stage;
        for (std::size_t i = 0; i < lendable; ++i)
            ASSERT_TRUE(stage.start("failing body", [&ran, held, i] {
                ++ran;
                if (i % 2 == 0)
                    throw std::runtime_error("body failed");
            }));
        stage.join();
        EXPECT_EQ(ran.load(), lendable);
        EXPECT_EQ(held.use_count(), 1);
    }
    wait_for_idle_workers();
    if (lendable < 2)
        return;
    Meeting meeting(lendable);
    std::atomic<std::size_t> met{0};
    {
        LentWorkers again;
        for (std::size_t i = 0; i < lendable; ++i)
            ASSERT_TRUE(again.start("after failure", [&] {
                if (meeting.arrive())
                    ++met;
            }));
    }
    EXPECT_EQ(met.load(), lendable);
    EXPECT_LE(meeting.threads_then(), worker_count());
}

}
}
