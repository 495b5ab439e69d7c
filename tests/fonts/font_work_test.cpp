#include "fonts/font_work.h"

#include "fixtures.h"
#include "fonts/font_db.h"
#include "fonts/matching.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace calvera::fonts {
namespace {

using fixtures::TempDir;

// Holds the thread that meets the first skipped font file inside the scan until its font work is
// asked to end, so that the work is stopped while it is in the folders, at a known file.
class HeldAtFirstSkip {
public:
    HeldAtFirstSkip()
    {
        set_font_warning_hook([this](std::string_view line) {
            std::unique_lock guard(m_lock);
            m_lines.emplace_back(line);
            if (m_lines.size() > 1)
                return;
            m_inside = true;
            m_changed.notify_all();
            guard.unlock();
            // Stopping the work waits for this thread, so the flag is what lets it go.
            while (!font_work_cancelled())
                std::this_thread::yield();
        });
    }
    ~HeldAtFirstSkip() { set_font_warning_hook(nullptr); }
    HeldAtFirstSkip(const HeldAtFirstSkip&) = delete;
    HeldAtFirstSkip& operator=(const HeldAtFirstSkip&) = delete;

    void wait_inside()
    {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [&] { return m_inside; });
    }
    std::size_t lines()
    {
        const std::lock_guard guard(m_lock);
        return m_lines.size();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    bool m_inside = false;
};

TEST(FontWork, StoppingEndsARescanAtTheNextFileAndWaitsForIt)
{
    TempDir dir;
    dir.write("c.ttf", fixtures::builtin_bytes(12));
    auto db = open_font_db({dir.str()});
    ASSERT_EQ(scan_system_fonts(*db), 1u);
    // Files sort by name within a folder: the rescan meets the two empty ones before the new font.
    dir.write("a-empty.ttf", {});
    dir.write("b-empty.ttf", {});
    dir.write("d.ttf", fixtures::renamed_font(fixtures::builtin_bytes(0), "Dropped In Later"));
    const std::uint64_t generation = font_generation(*db);

    HeldAtFirstSkip held;
    FontWork work;
    std::atomic<bool> ended{false};
    std::size_t count = 99;
    ASSERT_TRUE(work.start("test-rescan", [&] {
        count = rescan_system_fonts(*db, {dir.str()});
        ended = true;
    }));
    held.wait_inside();
    work.stop();
    EXPECT_TRUE(ended) << "stop returns only once the work has ended";
    EXPECT_EQ(held.lines(), 1u) << "the rescan ends at the file after the one it was in";
    // The catalog it would have replaced stays whole, and the font lists are not made again.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(font_generation(*db), generation);
    EXPECT_FALSE(family_is_known(*db, "Dropped In Later"));

    // Work asked for while quitting would outlive the stop: it is refused and never runs.
    bool ran = false;
    EXPECT_FALSE(work.start("test-late", [&] { ran = true; }));
    EXPECT_FALSE(ran);
    // Nothing of the work is left to read the database.
    db.reset();
}

TEST(FontWork, AFirstScanGivenUpLeavesTheCatalogToTheNextCaller)
{
    TempDir dir;
    dir.write("a-empty.ttf", {});
    dir.write("c.ttf", fixtures::builtin_bytes(12));
    dir.write("d.ttf", fixtures::renamed_font(fixtures::builtin_bytes(0), "Dropped In Later"));
    auto db = open_font_db({dir.str()});

    HeldAtFirstSkip held;
    auto work = std::make_unique<FontWork>();
    std::size_t first = 99;
    ASSERT_TRUE(work->start("test-first-scan", [&] { first = scan_system_fonts(*db); }));
    held.wait_inside();
    // The owner of the work goes while its thread is inside the scan.
    work.reset();
    EXPECT_EQ(first, 0u);
    // A catalog cut short would hide the fonts after the cut for the whole session.
    EXPECT_EQ(scan_system_fonts(*db), 2u);
    EXPECT_TRUE(family_is_known(*db, "Dropped In Later"));
    EXPECT_FALSE(font_work_cancelled()) << "the caller's own thread is no font work";
}

TEST(FontWork, ASetRunsWorkAfterWorkAndEndsEachThread)
{
    // Each piece of work gets a thread; those that have ended are joined as the next one starts,
    // and stop joins the rest, so the set can serve a whole session.
    FontWork work;
    std::atomic<int> ran{0};
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(work.start("test-short", [&] { ran.fetch_add(1); }));
    work.stop();
    EXPECT_EQ(ran.load(), 50);
}

}
}
