/*
 * Checks what happens around the window's opening: how long the startup display holds, how the
 * user folders are made, and how a saved window is fitted to the monitor it reopens on.
 * StartupProgress is the shared state of the first half: steps are marked done on it, and the gate
 * reads it at each poll. The window tests pass plain viewport values to functions that return
 * commands or geometry, so no real window is needed. Time is passed in too, which lets ten seconds
 * go by without waiting.
 */
#include "ui/shell/startup.h"

#include "ui/shell/window_fit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

TEST(StartupGate, HoldsUntilTheStepsAreDoneOrTenSeconds)
{
    auto progress = std::make_shared<StartupProgress>();
    const Clock::time_point t0{};  // a fake clock: only differences count
    StartupGate gate(progress);

    // The ten seconds run from the first poll, not from the clock's zero: polled first at 100 s,
    // the gate holds at 109.999 s and lets go at 110 s.
    auto first = gate.poll(t0 + std::chrono::seconds(100));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->message, "Preparing user folders…");
    EXPECT_EQ(first->fraction, 0.0f);

    progress->mark_done(StartupStepIndex::UserFolders);
    progress->mark_done(StartupStepIndex::Recovery);
    // The message names the first step not yet done, in step order, while the fraction counts
    // every finished one. With UserFolders and Recovery done that gives Preferences and 2 / 5 =
    // 0.4.
    auto later = gate.poll(t0 + std::chrono::seconds(105));
    ASSERT_TRUE(later);
    EXPECT_EQ(later->message, "Loading preferences…");
    EXPECT_FLOAT_EQ(later->fraction, 0.4f);

    EXPECT_TRUE(gate.poll(t0 + std::chrono::milliseconds(109'999)));
    EXPECT_FALSE(gate.poll(t0 + std::chrono::seconds(110)));
    EXPECT_TRUE(gate.finished());
    // Finished stays finished, whatever the steps say.
    EXPECT_FALSE(gate.poll(t0 + std::chrono::seconds(110)));

    auto all = std::make_shared<StartupProgress>();
    for (auto step : {StartupStepIndex::UserFolders, StartupStepIndex::Preferences, StartupStepIndex::UserFonts,
                      StartupStepIndex::Recovery, StartupStepIndex::Dictionaries})
        all->mark_done(step);
    StartupGate done(all);
    EXPECT_FALSE(done.poll(t0));
}

TEST(StartupFolders, CreatesBothOrStopsAtTheFirstFailure)
{
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("calvera-start-" + std::to_string(::getpid()));
    fs::create_directories(root);
    int repaints = 0;
    const auto repaint = [&] { ++repaints; };

    StartupProgress ok;
    const std::vector<std::string> folders = {(root / "cfg" / "fonts").string(), (root / "cfg" / "recovery").string()};
    prepare_user_folders(folders, ok, repaint);
    EXPECT_TRUE(ok.snapshot().steps[0].done);
    EXPECT_TRUE(fs::is_directory(folders[1]));
    StartupProgress again;
    prepare_user_folders(folders, again, repaint);  // existing folders count as created
    EXPECT_TRUE(again.snapshot().steps[0].done);

    // A regular file stands where a parent folder is needed, so creating "file/fonts" must fail.
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // call.
    std::ofstream(root / "file") << "x";
    StartupProgress blocked;
    ::testing::internal::CaptureStderr();
    prepare_user_folders({(root / "file" / "fonts").string(), (root / "other" / "recovery").string()}, blocked, repaint);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.starts_with("Could not prepare user folders: ")) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_FALSE(blocked.snapshot().steps[0].done);
    EXPECT_FALSE(fs::exists(root / "other"));
    // One repaint for each of the three calls, the failed one included.
    EXPECT_EQ(repaints, 3);
    fs::remove_all(root);
}

// Without an outer rectangle the window counts as undecorated: outer equals inner, and a title bar
// takes no height in the sums below.
ViewportInfo viewport(Point2 monitor, Rect inner, std::optional<Rect> outer = std::nullopt)
{
    ViewportInfo v;
    v.monitor = monitor;
    v.inner = inner;
    v.outer = outer ? outer : inner;
    v.screen = Point2{inner.width(), inner.height()};
    return v;
}

TEST(WindowFit, ShrinksAndCentresOnASmallMonitor)
{
    const PendingFit saved{WindowGeometry{Point2{0, 0}, 1440, 920, false, Point2{1920, 1080}}};
    const PendingFit nothing{WindowGeometry{std::nullopt, 0, 0, false, std::nullopt}};
    struct Case {
        PendingFit fit;
        ViewportInfo view;
        WindowCommands commands;
    };
    const Rect big{{0, 30}, {1440, 950}};
    const Rect big_outer{{0, 0}, {1440, 950}};  // a 30-point title bar
    // Centring uses the decorated size. In the first case the height is 674 + 30 = 704, so y =
    // (800 − 704) / 2 = 48. In the last, 800 − 96 = 704 and 600 − 96 − 30 = 474 are raised to 760
    // and 480, and y = (600 − 510) / 2 = 45.
    std::vector<Case> cases = {
        // 1280 × 800: inner at most 1280 − 96 − 0 by 800 − 96 − 30, centred with its decorations.
        {saved, viewport({1280, 800}, big, big_outer), {Point2{1184, 674}, Point2{48, 48}}},
        // It fits, and a restored position is not checked against the edges.
        {saved, viewport({1920, 1080}, {{1700, 30}, {2400, 600}}), {}},
        // Without a restored position the edges count: right edge past 1920 − 48.
        {nothing, viewport({1920, 1080}, {{500, 100}, {1900, 900}}), {Point2{1400, 800}, Point2{260, 140}}},
        // A tiny monitor still leaves the minimum size.
        {saved, viewport({800, 600}, big, big_outer), {Point2{760, 480}, Point2{20, 45}}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(fit_window(cases[i].fit, cases[i].view), cases[i].commands) << "case " << i;

    // This size would be shrunk on such a monitor, so the empty result comes from the maximized
    // flag alone.
    ViewportInfo maximized = viewport({1280, 800}, big);
    maximized.maximized = true;
    EXPECT_EQ(fit_window(saved, maximized), WindowCommands{});
    PendingFit saved_max = saved;
    saved_max.saved.maximized = true;
    EXPECT_EQ(fit_window(saved_max, viewport({1280, 800}, big)), WindowCommands{});
    ViewportInfo no_monitor = viewport({0, 0}, big);
    EXPECT_EQ(fit_window(saved, no_monitor), WindowCommands{});
}

TEST(WindowFit, MonitorCheckCentresOnAnotherSetUp)
{
    const PendingFit saved{WindowGeometry{Point2{100, 100}, 1000, 700, false, Point2{1920, 1080}}};
    const Rect inner{{100, 100}, {1100, 800}};
    // Half a point of difference still counts as the same monitor, so the check is used up without
    // moving the window.
    MonitorCheck same = monitor_check(saved, viewport({1920.5f, 1080.5f}, inner));
    EXPECT_TRUE(same.consumed);
    EXPECT_FALSE(same.outer_position);
    // Centred on the new monitor: (2560 − 1000) / 2 = 780 and (1440 − 700) / 2 = 370.
    MonitorCheck other = monitor_check(saved, viewport({2560, 1440}, inner));
    EXPECT_EQ(other.outer_position, (Point2{780, 370}));
    EXPECT_FALSE(monitor_check(saved, ViewportInfo{}).consumed);
}

TEST(WindowTracking, KeepsTheLastNormalGeometry)
{
    const Rect inner{{100, 130}, {1540, 1050}};
    const Rect outer{{100, 100}, {1540, 1050}};
    auto tracked = track_window(std::nullopt, viewport({1920, 1080}, inner, outer));
    ASSERT_TRUE(tracked);
    EXPECT_EQ(*tracked, (WindowGeometry{Point2{100, 100}, 1440, 920, false, Point2{1920, 1080}}));

    ViewportInfo maximized = viewport({1920, 1080}, {{0, 0}, {1920, 1080}});
    maximized.maximized = true;
    auto kept = track_window(tracked, maximized);
    EXPECT_EQ(kept->width, 1440);
    EXPECT_TRUE(kept->maximized);

    for (bool minimized : {true, false}) {
        ViewportInfo hidden = viewport({1920, 1080}, {{0, 0}, {10, 10}});
        (minimized ? hidden.minimized : hidden.fullscreen) = true;
        EXPECT_EQ(track_window(tracked, hidden), tracked);
    }

    // A 100 × 50 window is stored at the minimum size, and the far-off position and the
    // 20000-point monitor are dropped rather than saved.
    auto small = track_window(std::nullopt, viewport({20000, 1080}, {{40000, 0}, {40100, 50}}));
    EXPECT_EQ(*small, (WindowGeometry{std::nullopt, 760, 480, false, std::nullopt}));
    EXPECT_EQ(track_window(tracked, viewport({1920, 1080}, {{0, 0}, {0, 0}})), tracked);
}

}
}
