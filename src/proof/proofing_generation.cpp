#include "proof/proofing_generation.h"

#include <atomic>
#include <mutex>

namespace calvera::proof {

namespace {

std::atomic<std::uint64_t> g_revision{0};

// The revision counts every change; the baseline counts the marks-only ones, so their difference
// is the generation. Both move together under the mutex, so a generation computed under it never
// sees one without the other.
struct Baseline {
    std::mutex mutex;
    std::uint64_t baseline = 0;
    std::atomic<std::uint64_t> last_generation{0};
};

Baseline& baseline_record()
{
    static Baseline record;
    return record;
}

}

std::uint64_t proofing_revision() { return g_revision.load(); }

std::uint64_t proofing_generation()
{
    Baseline& record = baseline_record();
    // Layout asks on every pass on the interface thread; a worker holding the lock must not make it
    // wait, and the value it is about to store equals the one already there.
    std::unique_lock lock(record.mutex, std::try_to_lock);
    if (!lock.owns_lock())
        return record.last_generation.load();
    const std::uint64_t generation = g_revision.load() - record.baseline;
    record.last_generation.store(generation);
    return generation;
}

void bump_proofing_generation() { g_revision.fetch_add(1); }

void note_proofing_results()
{
    Baseline& record = baseline_record();
    std::lock_guard lock(record.mutex);
    const std::uint64_t revision = g_revision.fetch_add(1) + 1;
    ++record.baseline;
    record.last_generation.store(revision - record.baseline);
}

namespace detail {

BaselineLockForTest::BaselineLockForTest() { baseline_record().mutex.lock(); }

BaselineLockForTest::~BaselineLockForTest() { baseline_record().mutex.unlock(); }

}

}
