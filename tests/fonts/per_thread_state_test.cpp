// The fonts' per-thread state (the document's own fonts, a refusal to load) belongs to the work that
// set it. A pool's worker lives for the process and goes from one export's stage to the next task,
// so what a body set must be gone when the body ends, an escaped exception included.

#include "fonts/document_fonts.h"
#include "fonts/font_db.h"
#include "fonts/internal.h"

#include "base/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace calvera::fonts {
namespace {

// All of `count` arrive, or the wait gives up, so that a task no worker took fails the test instead
// of hanging it.
class Meeting {
public:
    explicit Meeting(std::size_t count) : m_count(count) {}
    void arrive()
    {
        std::unique_lock guard(m_lock);
        if (++m_arrived == m_count)
            m_met.notify_all();
        else
            m_met.wait_for(guard, std::chrono::seconds(10), [this] { return m_arrived >= m_count; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_met;
    std::size_t m_count;
    std::size_t m_arrived = 0;
};

TEST(PerThreadFontState, EndsWithTheLentBodyThatSetIt)
{
    const std::size_t lendable = base::worker_count() - 1;
    if (lendable == 0)
        GTEST_SKIP() << "a pool of one has no workers to lend";
    const auto own = std::make_shared<const DocumentFonts>();
    std::atomic<std::size_t> set{0};
    {
        base::LentWorkers stage;
        for (std::size_t i = 0; i < lendable; ++i)
            ASSERT_TRUE(stage.start("fonts body", [&, i] {
                const DocumentFontScope scope(own);
                const FontLoadRefusal refusal;
                if (current_document_fonts() == own.get() && detail::refuse_load())
                    ++set;
                if (i % 2 == 0)
                    throw std::runtime_error("export failed");
            }));
    }
    EXPECT_EQ(set.load(), lendable);

    // Every worker takes one of these tasks, since they wait for each other; this thread takes the last.
    Meeting meeting(lendable + 1);
    std::atomic<std::size_t> carried{0};
    base::TaskGroup group;
    for (std::size_t i = 0; i <= lendable; ++i)
        group.run([&] {
            if (current_document_fonts() != nullptr || detail::answer_unsure() || detail::refuse_load())
                ++carried;
            meeting.arrive();
        });
    group.wait(lendable);
    group.wait();
    EXPECT_EQ(carried.load(), 0u);
}

}
}
