// The shared pool: every task of a group runs once, what escapes a task reaches its waiter, and
// groups nested deeper than the pool has workers still finish, because a waiter runs the tasks no
// worker has started.

#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <numeric>
#include <stdexcept>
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

}
}
