/*
 * Checks how the desktop's colour scheme reaches the interface without needing a real desktop.
 * Scripted readings go through the polling loop, which passes changes into a channel until the
 * receiver is gone. The names and numbers a desktop may report are mapped to a scheme, and the
 * scheme is then weighed against the user's theme setting. The last test points the session bus
 * variable at a missing socket and puts it back afterwards.
 */
#include "ui/system/desktop_theme.h"

#include "base/env.h"
#include "doc/construct.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <deque>

namespace calvera::ui {
namespace {

TEST(DesktopTheme, SendsTheFirstReadingAndThenOnlyChanges)
{
    auto channel = base::chan::unbounded<ColourScheme>();
    // Of these five readings the loop sends the first, third and fifth; the second and fourth
    // repeat the one before. The first is sent even though it is no preference.
    std::deque<ColourScheme> readings = {ColourScheme::NoPreference, ColourScheme::NoPreference, ColourScheme::Dark,
                                         ColourScheme::Dark, ColourScheme::Light};
    int repaints = 0;
    std::vector<ColourScheme> received;
    const auto read = [&] {
        if (readings.empty()) {
            // Everything read: the interface goes away.
            while (auto got = channel.receiver.try_recv().value)
                received.push_back(*got);
            // Messages still queued would be lost with the receiver, so they are drained first.
            // The value returned next repeats the last one sent, so the loop must notice the
            // closed channel without a change to send, and no fourth repaint follows.
            channel.receiver.reset();
            return ColourScheme::Light;
        }
        const ColourScheme next = readings.front();
        readings.pop_front();
        return next;
    };
    desktop_theme_loop(channel.sender, [&] { ++repaints; }, read, [] {});
    EXPECT_EQ(received, (std::vector<ColourScheme>{ColourScheme::NoPreference, ColourScheme::Dark, ColourScheme::Light}));
    EXPECT_EQ(repaints, 3);
}

TEST(DesktopTheme, NamesNumbersAndTheThemeSetting)
{
    EXPECT_EQ(colour_scheme_from_name("prefer-dark"), ColourScheme::Dark);
    EXPECT_EQ(colour_scheme_from_name("prefer-light"), ColourScheme::Light);
    EXPECT_EQ(colour_scheme_from_name("default"), ColourScheme::NoPreference);
    EXPECT_EQ(colour_scheme_from_portal(1), ColourScheme::Dark);
    EXPECT_EQ(colour_scheme_from_portal(2), ColourScheme::Light);
    EXPECT_EQ(colour_scheme_from_portal(0), ColourScheme::NoPreference);
    // A number outside the known ones counts as no preference, not as an error.
    EXPECT_EQ(colour_scheme_from_portal(7), ColourScheme::NoPreference);

    AppState state{engine::session_new(doc::new_document())};
    // Each case is the settings, the desktop's scheme (nullopt before a reading) and whether the
    // interface is dark. The scheme counts only for "system"; "dark" wins without one, and a
    // missing or non-text theme stays light.
    const std::vector<std::tuple<std::string, std::optional<ColourScheme>, bool>> cases = {
        {R"({"theme": "dark"})", std::nullopt, true},
        {R"({"theme": " DARK "})", std::nullopt, true},
        {R"({"theme": "system"})", ColourScheme::Dark, true},
        {R"({"theme": "system"})", ColourScheme::NoPreference, false},
        {R"({"theme": "system"})", std::nullopt, false},
        {R"({"theme": "light"})", ColourScheme::Dark, false},
        {R"({"theme": 3})", ColourScheme::Dark, false},
        {R"({})", ColourScheme::Dark, false},
    };
    for (const auto& [settings, desktop, dark] : cases) {
        state.ui = *load_ui_state(settings);
        state.desktop_scheme = desktop;
        EXPECT_EQ(interface_is_dark(state), dark) << settings;
    }
}

TEST(DesktopTheme, WithoutABusThereIsNoPreference)
{
    const auto saved = base::env::get("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(base::env::set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/calvera-test-bus"));
    EXPECT_EQ(read_desktop_colour_scheme(), ColourScheme::NoPreference);
    if (saved)
        (void)base::env::set("DBUS_SESSION_BUS_ADDRESS", *saved);
    else
        (void)base::env::unset("DBUS_SESSION_BUS_ADDRESS");
}

}
}
