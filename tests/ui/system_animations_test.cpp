// The desktop's animation preference: the settings' answers, the configuration files, and the
// watcher against a settings portal of the test's own on a private session bus.

#include "base/env.h"
#include "support/temp_folder.h"
#include "private_bus.h"
#include "test_process.h"
#include "ui/system/desktop_animations.h"

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using A = Animations;

// The three settings read their values differently: the same `true` is no answer for reduced
// motion or the KDE factor, and the same 1 turns animations off in one and on in another.
TEST(DesktopAnimations, SettingsAnswers)
{
    const double nan = std::nan("");
    // The sense is inverted here: 1 asks for less motion, so animations are Off. Text is trimmed
    // and read as a number, while a boolean, NaN or other text gives Unknown.
    EXPECT_EQ(reduced_motion_answer(PortalValue(1.0)), A::Off);
    EXPECT_EQ(reduced_motion_answer(PortalValue(0.0)), A::On);
    EXPECT_EQ(reduced_motion_answer(PortalValue(std::string(" 1 "))), A::Off);
    EXPECT_EQ(reduced_motion_answer(PortalValue(true)), A::Unknown);
    EXPECT_EQ(reduced_motion_answer(PortalValue(nan)), A::Unknown);
    EXPECT_EQ(reduced_motion_answer(PortalValue(std::string("x"))), A::Unknown);
    EXPECT_EQ(reduced_motion_answer(std::nullopt), A::Unknown);

    // Numbers count as on unless zero, and text is matched without regard to case or outer spaces,
    // but "yes" is not a word it knows.
    EXPECT_EQ(gnome_animations_answer(PortalValue(false)), A::Off);
    EXPECT_EQ(gnome_animations_answer(PortalValue(2.0)), A::On);
    EXPECT_EQ(gnome_animations_answer(PortalValue(0.0)), A::Off);
    EXPECT_EQ(gnome_animations_answer(PortalValue(std::string(" TRUE "))), A::On);
    EXPECT_EQ(gnome_animations_answer(PortalValue(std::string("yes"))), A::Unknown);

    // The factor scales durations, so zero or less means Off and anything above, such as 0.5,
    // means On.
    EXPECT_EQ(kde_factor_answer(PortalValue(std::string("0"))), A::Off);
    EXPECT_EQ(kde_factor_answer(PortalValue(0.5)), A::On);
    EXPECT_EQ(kde_factor_answer(PortalValue(-1.0)), A::Off);
    EXPECT_EQ(kde_factor_answer(PortalValue(std::string("fast"))), A::Unknown);
    EXPECT_EQ(kde_factor_answer(PortalValue(true)), A::Unknown);

    // Off beats On in either order, and On beats Unknown; Unknown remains only when no source has
    // an answer.
    EXPECT_EQ(combine_answers({A::Off, A::On, A::Unknown}), A::Off);
    EXPECT_EQ(combine_answers({A::On, A::Off}), A::Off);
    EXPECT_EQ(combine_answers({A::Unknown, A::On}), A::On);
    EXPECT_EQ(combine_answers({A::Unknown, A::Unknown}), A::Unknown);
}

TEST(DesktopAnimations, IniValues)
{
    // The section appears twice, the second time with spaces inside its brackets, and both parts
    // count. Comment lines and the line without an equals sign must not disturb the keys around
    // them.
    const std::string text = "[Other]\nkey=other\n[Settings]\n# key=comment\n; key=comment\nkey = first\n"
                             "Key=case\nnoequals\n[ Settings ]\nkey=  second  \n";
    EXPECT_EQ(ini_value(text, "Settings", "key"), "second");  // the last occurrence, the section twice
    EXPECT_EQ(ini_value(text, "Settings", "Key"), "case");
    EXPECT_EQ(ini_value(text, "Other", "key"), "other");
    EXPECT_EQ(ini_value(text, "Settings", "missing"), std::nullopt);
    // Section names are case-sensitive, as keys are.
    EXPECT_EQ(ini_value(text, "settings", "key"), std::nullopt);
}

TEST(DesktopAnimations, ConfigurationFiles)
{
    testing_support::TempFolder folder;
    const fs::path root = folder.path();
    // The environment belongs to the whole process, so the old value is kept and put back for the
    // tests that follow.
    const std::optional<std::string> saved = base::env::get("XDG_CONFIG_HOME");
    ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", root.string()));
    EXPECT_EQ(read_desktop_animation_files(), A::Unknown);  // no file has a key
    fs::create_directories(root / "gtk-4.0");
    fs::create_directories(root / "gtk-3.0");
    // Each temporary stream closes at the end of its statement, so the file is complete before it
    // is read.
    std::ofstream(root / "kdeglobals") << "[KDE]\nAnimationDurationFactor=0.5\n";
    std::ofstream(root / "gtk-3.0/settings.ini") << "[Settings]\ngtk-enable-animations = TRUE\n";
    EXPECT_EQ(read_desktop_animation_files(), A::On);
    // Now kdeglobals and gtk-3.0 say On and gtk-4.0 says Off, which combine to Off.
    std::ofstream(root / "gtk-4.0/settings.ini") << "[Settings]\ngtk-enable-animations=false\n";
    EXPECT_EQ(read_desktop_animation_files(), A::Off);  // the first off wins
    // A variable that was not set before is removed again, not left empty.
    if (saved) {
        (void)base::env::set("XDG_CONFIG_HOME", *saved);
    } else {
        (void)base::env::unset("XDG_CONFIG_HOME");
    }
}

TEST(DesktopAnimations, TheSameAnswerTwiceRepaintsOnce)
{
    // The byte holds 0 for Unknown, 1 for On and 2 for Off.
    std::atomic<std::uint8_t> value{0};
    int repaints = 0;
    const std::function<void()> repaint = [&] { ++repaints; };
    // The first store changes 0 to 2 and repaints; the second finds 2 already there, returns false
    // and leaves the count at 1.
    EXPECT_TRUE(store_animation_setting(value, A::Off, repaint));
    EXPECT_FALSE(store_animation_setting(value, A::Off, repaint));
    EXPECT_EQ(value.load(), 2);
    EXPECT_EQ(repaints, 1);
    // Going from Off back to Unknown is a change as well.
    EXPECT_TRUE(store_animation_setting(value, A::Unknown, repaint));
    EXPECT_EQ(desktop_animations_enabled(std::make_shared<std::atomic<std::uint8_t>>(1)), true);
    EXPECT_EQ(desktop_animations_enabled(std::make_shared<std::atomic<std::uint8_t>>(0)), std::nullopt);
}

TEST(DesktopAnimationsPortal, FollowsTheWatchedSettingsAndIgnoresOthers)
{
    const std::optional<fs::path> daemon = testing::find_program("dbus-daemon");
    if (!daemon)
        GTEST_SKIP() << "no dbus-daemon";
    testing_support::TempFolder folder;
    std::optional<testing::Child> bus;
    const std::string address = testing::start_private_bus(bus, *daemon, folder.path());
    ASSERT_FALSE(address.empty());
    // The watcher is given no address: it finds the session bus through this variable, which must
    // therefore be set before the first watch.
    const std::optional<std::string> saved = base::env::get("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(base::env::set("DBUS_SESSION_BUS_ADDRESS", address));

    // No portal on the bus: the watch ends at once and says so.
    EXPECT_FALSE(watch_portal_animations([](Animations) {}));

    // Guards `settings` and `answers`, which the portal's event loop, the watcher's thread and the
    // test all touch.
    std::mutex mutex;
    // Keys are the namespace and the setting's name joined by one space, the way ReadOne puts them
    // together for its lookup.
    std::map<std::string, sdbus::Variant> settings = {{"org.freedesktop.appearance reduced-motion",
                                                       sdbus::Variant(std::uint32_t{0})}};
    int reads = 0;
    auto portal = sdbus::createSessionBusConnectionWithAddress(address);
    portal->requestName("org.freedesktop.portal.Desktop");
    auto object = sdbus::createObject(*portal, "/org/freedesktop/portal/desktop");
    object->registerMethod("ReadOne")
        .onInterface("org.freedesktop.portal.Settings")
        .implementedAs([&](const std::string& space, const std::string& key) {
            std::lock_guard lock(mutex);
            ++reads;
            const auto found = settings.find(space + " " + key);
            // Settings missing from the map answer with an error, which must count as no answer:
            // the first report is still On.
            if (found == settings.end())
                throw sdbus::Error("org.freedesktop.portal.Error.NotFound", "Requested setting not found");
            return found->second;
        });
    // Has to be declared before finishRegistration, with the same types that emitSignal later
    // passes.
    object->registerSignal("SettingChanged").onInterface("org.freedesktop.portal.Settings").withParameters<std::string, std::string, sdbus::Variant>();
    object->finishRegistration();
    // Runs on a thread of its own, so ReadOne is served while the test waits below.
    portal->enterEventLoopAsync();

    std::condition_variable reported;
    std::vector<Animations> answers;
    // The watch blocks while the portal is there, so it needs its own thread.
    std::thread watcher([&] {
        watch_portal_animations([&](Animations a) {
            std::lock_guard lock(mutex);
            answers.push_back(a);
            reported.notify_all();
        });
    });
    watcher.detach();  // it watches for the life of the bus; the test ends the bus
    // Tests the total so far, so a report that came before the wait still counts; false after ten
    // seconds without enough of them.
    auto wait_for = [&](std::size_t count) {
        std::unique_lock lock(mutex);
        return reported.wait_for(lock, std::chrono::seconds(10), [&] { return answers.size() >= count; });
    };
    ASSERT_TRUE(wait_for(1));
    EXPECT_EQ(answers[0], A::On);  // reduced-motion 0 and nothing else: on

    auto signal = [&](const std::string& space, const std::string& key) {
        object->emitSignal("SettingChanged")
            .onInterface("org.freedesktop.portal.Settings")
            .withArguments(space, key, sdbus::Variant(std::uint32_t{0}));
    };
    // A colour-scheme change is not watched; a GNOME animation change re-reads all three.
    {
        // Changed before the signal goes out, so the re-read finds it: reduced-motion 0 says On,
        // enable-animations false says Off, and together they give Off.
        std::lock_guard lock(mutex);
        settings["org.gnome.desktop.interface enable-animations"] = sdbus::Variant(false);
    }
    // Sent ahead of the watched key, so a report it wrongly caused would have time to show in the
    // count.
    signal("org.gnome.desktop.interface", "color-scheme");
    signal("org.gnome.desktop.interface", "enable-animations");
    ASSERT_TRUE(wait_for(2));
    // Leaves time for a surplus third report, without which the exact count below would prove
    // little.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(answers.size(), 2U);
        EXPECT_EQ(answers[1], A::Off);
    }
    if (saved) {
        (void)base::env::set("DBUS_SESSION_BUS_ADDRESS", *saved);
    } else {
        (void)base::env::unset("DBUS_SESSION_BUS_ADDRESS");
    }
    // Stops serving ReadOne, whose handler refers to this test's local map and mutex.
    portal->leaveEventLoop();
}

}
}
