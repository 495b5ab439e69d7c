/*
 * Checks two process-wide counters: new results move only the revision, while a change of settings
 * or words moves the revision and the generation. It also checks that reading the generation never
 * waits for a busy lock. Values are compared with a starting reading, as the counters are not
 * reset.
 */
#include "proof/proofing_generation.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace calvera::proof {
namespace {

TEST(ProofingGeneration, ResultsMoveTheRevisionAloneAndChangesMoveBoth)
{
    const std::uint64_t revision = proofing_revision();
    const std::uint64_t generation = proofing_generation();
    for (int i = 0; i < 3; ++i)
        note_proofing_results();
    EXPECT_EQ(proofing_revision(), revision + 3);
    EXPECT_EQ(proofing_generation(), generation);

    bump_proofing_generation();
    EXPECT_EQ(proofing_revision(), revision + 4);
    EXPECT_EQ(proofing_generation(), generation + 1);
}

TEST(ProofingGeneration, ABusyBaselineAnswersTheLastGenerationWithoutWaiting)
{
    const std::uint64_t generation = proofing_generation();
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool release = false;
    // The lock must be held by another thread: a thread that tries a mutex it holds has no answer.
    std::thread holder([&] {
        // The baseline lock is taken before "held" is announced, and waiting on the condition
        // gives up only the mutex, so the baseline stays locked until "release" is set.
        detail::BaselineLockForTest lock;
        std::unique_lock guard(mutex);
        held = true;
        changed.notify_all();
        changed.wait(guard, [&] { return release; });
    });
    {
        std::unique_lock guard(mutex);
        // Without this wait the reading below could come before the lock is taken and already show
        // the new generation.
        changed.wait(guard, [&] { return held; });
    }
    bump_proofing_generation();
    EXPECT_EQ(proofing_generation(), generation);  // the stored value, not a wait
    {
        std::lock_guard guard(mutex);
        release = true;
    }
    changed.notify_all();
    holder.join();
    // The holder has ended and the lock is free, so the bump made meanwhile now shows.
    EXPECT_EQ(proofing_generation(), generation + 1);
}

}
}
