// The colour-scheme query against a settings portal of the test's own on a private session bus.

#include "base/env.h"
#include "private_bus.h"
#include "test_process.h"
#include "ui/system/desktop_theme.h"

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

// What the stand-in portal answers for one (namespace, key): a text, a number, or an error.
using Answer = std::function<sdbus::Variant(const std::string&, const std::string&)>;

struct Portal {
    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IObject> object;
    std::mutex mutex;
    std::vector<std::string> asked;
    Answer answer;
};

// Runs one slot through the life of a bus: no portal, a portal with changing answers, then no bus.
// An error reply still counts as an answer and keeps the connection; only silence drops it.
TEST(DesktopSchemePortal, AsksTheCandidatesInOrderAndKeepsTheConnection)
{
    const std::optional<fs::path> daemon = testing::find_program("dbus-daemon");
    if (!daemon)
        GTEST_SKIP() << "no dbus-daemon";
    const fs::path scratch = fs::temp_directory_path() / ("calvera-scheme-" + std::to_string(::getpid()));
    // Held in an optional so that the daemon can be ended in the middle of the test.
    std::optional<testing::Child> bus;
    const std::string address = testing::start_private_bus(bus, *daemon, scratch);
    ASSERT_FALSE(address.empty()) << bus->err_so_far();
    // The query finds its bus through this variable, so it is redirected before the first query,
    // and the old value is kept for the end.
    const std::optional<std::string> saved_address = base::env::get("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(base::env::set("DBUS_SESSION_BUS_ADDRESS", address));

    DesktopBusSlot slot;
    // The bus is there but no portal yet: every candidate gets an error reply from the bus, so the
    // connection stays.
    EXPECT_EQ(desktop_color_scheme(slot), ColourScheme::NoPreference);
    EXPECT_TRUE(slot.connected());

    Portal portal;
    portal.connection = sdbus::createSessionBusConnectionWithAddress(address);
    portal.connection->requestName("org.freedesktop.portal.Desktop");
    portal.object = sdbus::createObject(*portal.connection, "/org/freedesktop/portal/desktop");
    portal.object->registerMethod("ReadOne")
        .onInterface("org.freedesktop.portal.Settings")
        .implementedAs([&](const std::string& space, const std::string& key) {
            // The answer is copied under the lock and called outside it, so the mutex isn't held
            // while the answer runs or throws.
            Answer answer;
            {
                std::lock_guard lock(portal.mutex);
                portal.asked.push_back(space + " " + key);
                answer = portal.answer;
            }
            return answer(space, key);
        });
    // Makes the method visible on the bus, so it has to follow the registration above.
    portal.object->finishRegistration();
    // The loop gets a thread of its own. The query blocks the test's thread until a reply comes,
    // so a loop on that same thread could never serve it.
    portal.connection->enterEventLoopAsync();

    // sdbus-c++ turns an sdbus::Error thrown in a handler into an error reply, so the caller does
    // hear from the bus.
    const auto not_found = [](const std::string&, const std::string&) -> sdbus::Variant {
        throw sdbus::Error("org.freedesktop.portal.Error.NotFound", "Requested setting not found");
    };
    struct Case {
        const char* what;
        Answer answer;
        ColourScheme want;
        // The questions expected in order; the list ends where the search has to stop.
        std::vector<std::string> asked;
    };
    const std::string gnome = "org.gnome.desktop.interface color-scheme";
    const std::string freedesktop = "org.freedesktop.interface.color-scheme color-scheme";
    const std::string appearance = "org.freedesktop.appearance color-scheme";
    const Case cases[] = {
        {"the first candidate's text decides at once",
         [](const std::string&, const std::string&) { return sdbus::Variant(std::string("prefer-dark")); },
         ColourScheme::Dark, {gnome}},
        {"other capitals are no preference",
         [](const std::string&, const std::string&) { return sdbus::Variant(std::string("Prefer-Dark")); },
         ColourScheme::NoPreference, {gnome}},
        {"a number under a text key moves on; the second answers",
         [](const std::string& space, const std::string&) {
             // The number 1 means dark only under the portal's own key. Read that way here it
             // would give Dark, so the expected Light proves that it was passed over.
             return space == "org.gnome.desktop.interface" ? sdbus::Variant(std::uint32_t{1})
                                                           : sdbus::Variant(std::string("prefer-light"));
         },
         ColourScheme::Light, {gnome, freedesktop}},
        {"only the portal's own number: 1 is dark",
         [&](const std::string& space, const std::string& key) {
             if (space != "org.freedesktop.appearance")
                 return not_found(space, key);
             return sdbus::Variant(std::uint32_t{1});
         },
         ColourScheme::Dark, {gnome, freedesktop, appearance}},
        {"nothing known", not_found, ColourScheme::NoPreference, {gnome, freedesktop, appearance}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The event loop is already running, so the new answer is set under the lock; clearing
            // the list keeps the questions of the previous case out of this one.
            std::lock_guard lock(portal.mutex);
            portal.asked.clear();
            portal.answer = c.answer;
        }
        EXPECT_EQ(desktop_color_scheme(slot), c.want);
        EXPECT_TRUE(slot.connected()) << "the bus replied";
        std::lock_guard lock(portal.mutex);
        EXPECT_EQ(portal.asked, c.asked);
    }

    // The loop stops first, so no handler can run while the object goes; the object then leaves
    // before the connection it is registered on.
    portal.connection->leaveEventLoop();
    portal.object.reset();
    portal.connection.reset();
    // The bus goes away: no reply at all empties the slot, so the next query connects again.
    bus.reset();
    EXPECT_EQ(desktop_color_scheme(slot), ColourScheme::NoPreference);
    EXPECT_FALSE(slot.connected());

    // The environment belongs to the whole process, so later tests need it back. A variable that
    // wasn't set is removed again, since an empty value isn't the same as none.
    if (saved_address)
        (void)base::env::set("DBUS_SESSION_BUS_ADDRESS", *saved_address);
    else
        (void)base::env::unset("DBUS_SESSION_BUS_ADDRESS");
    fs::remove_all(scratch);
}

TEST(DesktopSchemePortal, WithoutABusTheSlotStaysEmpty)
{
    const auto saved = base::env::get("DBUS_SESSION_BUS_ADDRESS");
    // No socket exists at this path, so connecting itself fails, unlike the case above where a
    // working connection breaks.
    ASSERT_TRUE(base::env::set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/calvera-test-bus"));
    DesktopBusSlot slot;
    EXPECT_EQ(desktop_color_scheme(slot), ColourScheme::NoPreference);
    EXPECT_FALSE(slot.connected());
    if (saved)
        (void)base::env::set("DBUS_SESSION_BUS_ADDRESS", *saved);
    else
        (void)base::env::unset("DBUS_SESSION_BUS_ADDRESS");
}

}
}
