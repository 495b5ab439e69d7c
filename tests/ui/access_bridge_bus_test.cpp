// The bridge's answers over a private bus as a screen reader's client library asks them: the published
// snapshot, without a registry.

#include "access_bridge_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace access_bridge_fixtures;

// The bridge on a bus without a registry: it answers all the same, from the snapshot published.
TEST(AccessBridge, AnswersFromThePublishedSnapshot)
{
    const std::optional<fs::path> daemon = testing::find_program("dbus-daemon");
    if (!daemon)
        GTEST_SKIP() << "no dbus-daemon";
    testing_support::TempFolder folder;
    std::optional<testing::Child> bus;
    const std::string address = testing::start_private_bus(bus, *daemon, folder.path());
    ASSERT_FALSE(address.empty());
    // Kept for the end of the test, where the variable is set back or removed. The private bus has
    // to be named before the bridge starts, or the bridge could look for another one.
    const std::optional<std::string> saved = base::env::get("AT_SPI_BUS_ADDRESS");
    ASSERT_TRUE(base::env::set("AT_SPI_BUS_ADDRESS", address));

    // Atomic, because the callback may run on a thread of the bridge while the test reads the
    // count.
    std::atomic<int> wakes{0};
    std::shared_ptr<AccessBridge> bridge = AccessBridge::start([&] { ++wakes; });
    ASSERT_TRUE(bridge);
    // Nobody has asked anything yet; the first question from the client below turns this to true.
    EXPECT_FALSE(bridge->active());

    // A window with two children, a button and a run of text. The links are given both ways,
    // parent in the child and children in the window, since the test asks for both.
    AccessSnapshot snapshot;
    snapshot.application = "Calvera";
    AccessObject window;
    window.id = kWindowAccessId;
    window.role = AtspiRole::Frame;
    window.name = "Document1";
    AccessObject bold;
    bold.id = 0x1234;
    bold.parent = kWindowAccessId;
    bold.role = AtspiRole::PushButton;
    bold.name = "Bold";
    bold.bounds = AccessBounds{10, 20, 34, 44};
    // Focused is left out on purpose: the check on the states below expects the bridge to add it
    // from the snapshot's focused id.
    bold.states = atspi_state_bit(AtspiState::Enabled) | atspi_state_bit(AtspiState::Showing);
    bold.action = "format.bold";
    AccessObject run;
    run.id = 0x5678;
    run.parent = kWindowAccessId;
    run.role = AtspiRole::Static;
    run.text = "ab\n";
    run.bounds = AccessBounds{100, 50, 130, 70};
    // One pair for each character of "ab" and the line end: the distance from the left edge of the
    // bounds, then the width. The second character so starts at 100 + 8 = 108 and is 9 wide.
    run.character_boxes = {{0, 8}, {8, 9}, {17, 5}};
    window.children = {bold.id, run.id};
    snapshot.objects = {window, bold, run};
    snapshot.window_x = 1000;
    snapshot.window_y = 500;
    snapshot.focused = bold.id;
    // The caret stands before the third character, counted from 0.
    snapshot.caret = AccessCaret{run.id, 2};
    bridge->publish(snapshot);

    auto client = sdbus::createSessionBusConnectionWithAddress(address);
    const std::string server = bridge_name(*client);
    ASSERT_FALSE(server.empty());

    // The root stands for the application, so its one child is the window and not the button or
    // the text.
    auto root = sdbus::createProxy(*client, server, "/org/a11y/atspi/accessible/root");
    std::vector<Reference> top;
    root->callMethod("GetChildren").onInterface("org.a11y.atspi.Accessible").storeResultsTo(top);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_TRUE(bridge->active());  // a question came
    // At least one, as the number of wakes for a question is not fixed.
    EXPECT_GE(wakes.load(), 1);
    std::uint32_t role = 0;
    root->callMethod("GetRole").onInterface("org.a11y.atspi.Accessible").storeResultsTo(role);
    EXPECT_EQ(role, static_cast<std::uint32_t>(AtspiRole::Application));

    auto frame = sdbus::createProxy(*client, server, std::get<1>(top[0]));
    EXPECT_EQ(frame->getProperty("Name").onInterface("org.a11y.atspi.Accessible").get<std::string>(), "Document1");
    std::vector<Reference> children;
    // The order is that of the window's children: the button first, the run of text second. The
    // proxies below rely on it.
    frame->callMethod("GetChildren").onInterface("org.a11y.atspi.Accessible").storeResultsTo(children);
    ASSERT_EQ(children.size(), 2u);

    auto button = sdbus::createProxy(*client, server, std::get<1>(children[0]));
    EXPECT_EQ(button->getProperty("Name").onInterface("org.a11y.atspi.Accessible").get<std::string>(), "Bold");
    Reference parent = button->getProperty("Parent").onInterface("org.a11y.atspi.Accessible").get<Reference>();
    EXPECT_EQ(std::get<1>(parent), std::get<1>(top[0]));
    std::vector<std::uint32_t> states;
    button->callMethod("GetState").onInterface("org.a11y.atspi.Accessible").storeResultsTo(states);
    // AT-SPI sends the states as one 64-bit set in two 32-bit words, low word first; Focused lies
    // in the first.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_TRUE(states[0] & (1u << static_cast<std::uint32_t>(AtspiState::Focused)));
    std::vector<std::string> interfaces;
    // The list follows what the object has: bounds and an action, but no text, so the Text
    // interface must be missing.
    button->callMethod("GetInterfaces").onInterface("org.a11y.atspi.Accessible").storeResultsTo(interfaces);
    EXPECT_EQ(interfaces, (std::vector<std::string>{"org.a11y.atspi.Accessible", "org.a11y.atspi.Component",
                                                    "org.a11y.atspi.Action"}));
    sdbus::Struct<std::int32_t, std::int32_t, std::int32_t, std::int32_t> extents;
    // In the window's coordinates as drawn; on the screen from where the window stands.
    button->callMethod("GetExtents").onInterface("org.a11y.atspi.Component").withArguments(std::uint32_t{1}).storeResultsTo(extents);
    // Bounds are edges while extents are a corner and a size: 34 - 10 and 44 - 20 give 24 by 24.
    // Coordinate type 1 is the window, type 0 below is the screen, which adds the window's 1000
    // and 500.
    EXPECT_EQ(extents, (sdbus::Struct<std::int32_t, std::int32_t, std::int32_t, std::int32_t>{10, 20, 24, 24}));
    button->callMethod("GetExtents").onInterface("org.a11y.atspi.Component").withArguments(std::uint32_t{0}).storeResultsTo(extents);
    EXPECT_EQ(extents, (sdbus::Struct<std::int32_t, std::int32_t, std::int32_t, std::int32_t>{1010, 520, 24, 24}));
    bool done = false;
    button->callMethod("DoAction").onInterface("org.a11y.atspi.Action").withArguments(std::int32_t{0}).storeResultsTo(done);
    EXPECT_TRUE(done);
    // DoAction leaves the action's id for the application to collect. Taking the list empties it,
    // so a second call finds nothing and no action runs twice.
    EXPECT_EQ(bridge->take_actions(), std::vector<std::string>{"format.bold"});
    EXPECT_TRUE(bridge->take_actions().empty());

    // Each character has its own box; a point finds its character.
    auto placed = sdbus::createProxy(*client, server, std::get<1>(children[1]));
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    placed->callMethod("GetCharacterExtents").onInterface("org.a11y.atspi.Text").withArguments(std::int32_t{1}, std::uint32_t{1}).storeResultsTo(x, y, w, h);
    EXPECT_EQ(std::tuple(x, y, w, h), std::tuple(108, 50, 9, 20));
    std::int32_t at = 0;
    // On the screen, 1119 is 119 in the window and 19 from the run's left edge, inside the third
    // box, which covers 17 to 22. The height 560 is 60 in the window, between 50 and 70.
    placed->callMethod("GetOffsetAtPoint").onInterface("org.a11y.atspi.Text").withArguments(std::int32_t{1119}, std::int32_t{560}, std::uint32_t{0}).storeResultsTo(at);
    EXPECT_EQ(at, 2);
    // The same column, now in window coordinates, but 90 lies below the run's bottom edge at 70,
    // so no character is found.
    placed->callMethod("GetOffsetAtPoint").onInterface("org.a11y.atspi.Text").withArguments(std::int32_t{119}, std::int32_t{90}, std::uint32_t{1}).storeResultsTo(at);
    EXPECT_EQ(at, -1);

    // Text offsets count characters, not bytes.
    snapshot.objects[2].text = "النص x\n";
    // The three old boxes do not fit the new text of seven characters.
    snapshot.objects[2].character_boxes.clear();
    bridge->publish(snapshot);
    // Publishing does not wait for the bridge to take the snapshot over, so the test gives it time
    // before it asks.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto text = sdbus::createProxy(*client, server, std::get<1>(children[1]));
    // Four Arabic letters of two bytes each, a space, an x and the line end: 7 characters in 11
    // bytes.
    EXPECT_EQ(text->getProperty("CharacterCount").onInterface("org.a11y.atspi.Text").get<std::int32_t>(), 7);
    EXPECT_EQ(text->getProperty("CaretOffset").onInterface("org.a11y.atspi.Text").get<std::int32_t>(), 2);
    std::string middle;
    // The end is not included: characters 1 and 2, which are bytes 2 to 5.
    text->callMethod("GetText").onInterface("org.a11y.atspi.Text").withArguments(std::int32_t{1}, std::int32_t{3}).storeResultsTo(middle);
    EXPECT_EQ(middle, "لن");
    std::string word;
    std::int32_t from = 0, to = 0;
    // Boundary type 1 cuts at the starts of words, so the word around offset 2 keeps the space
    // after it and ends at 5, where the x begins.
    text->callMethod("GetTextAtOffset").onInterface("org.a11y.atspi.Text").withArguments(std::int32_t{2}, std::uint32_t{1}).storeResultsTo(word, from, to);
    EXPECT_EQ(word, "النص ");
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 5);
    // Starts at -1 so that the 0 can come from the reply alone.
    std::int32_t selections = -1;
    text->callMethod("GetNSelections").onInterface("org.a11y.atspi.Text").storeResultsTo(selections);
    EXPECT_EQ(selections, 0);  // a caret is no selection
    // A selection from the fifth character back to the caret's place at the second.
    snapshot.anchor = AccessCaret{run.id, 5};
    bridge->publish(snapshot);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    text->callMethod("GetNSelections").onInterface("org.a11y.atspi.Text").storeResultsTo(selections);
    EXPECT_EQ(selections, 1);
    // The range comes back in text order, although the anchor at 5 lies after the caret at 2.
    text->callMethod("GetSelection").onInterface("org.a11y.atspi.Text").withArguments(std::int32_t{0}).storeResultsTo(from, to);
    EXPECT_EQ(std::pair(from, to), std::pair(2, 5));
    snapshot.anchor.reset();

    // A new name for an object that stays is announced, so that clients drop the name they kept.
    auto listener = sdbus::createSessionBusConnectionWithAddress(address);
    auto watched = sdbus::createProxy(*listener, server, std::get<1>(top[0]));
    std::mutex mutex;
    std::condition_variable announced;
    std::vector<std::string> names;
    watched->uponSignal("PropertyChange")
        .onInterface("org.a11y.atspi.Event.Object")
        .call([&](const std::string& property, std::int32_t, std::int32_t, const sdbus::Variant& value,
                  const std::map<std::string, sdbus::Variant>&) {
            std::lock_guard lock(mutex);
            if (property == "accessible-name")
                names.push_back(value.get<std::string>());
            announced.notify_all();
        });
    // Must come before the new name is published, or the signal could pass before anyone listens
    // for it.
    watched->finishRegistration();
    listener->enterEventLoopAsync();
    snapshot.objects[0].name = "Report";
    bridge->publish(snapshot);
    {
        std::unique_lock lock(mutex);
        // The condition guards against a wakeup for some other property. After ten seconds without
        // the name the wait gives up, and the comparison fails on the empty list.
        announced.wait_for(lock, std::chrono::seconds(10), [&] { return !names.empty(); });
        EXPECT_EQ(names, std::vector<std::string>{"Report"});
    }
    // The handler holds the mutex, the condition and the list by reference, so the loop has to
    // stop before they go out of scope.
    listener->leaveEventLoop();
    // The snapshot holds a copy of the window, so the rename above did not reach this one. Without
    // this line the next snapshot would bring the old name back.
    window.name = "Report";

    // An object that is gone is refused, not answered from an old picture.
    snapshot.objects = {window};
    bridge->publish(snapshot);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The button's proxy still has its old path; the refusal comes back as a D-Bus error, which
    // sdbus-c++ throws.
    EXPECT_THROW(button->getProperty("Name").onInterface("org.a11y.atspi.Accessible").get<std::string>(), sdbus::Error);

    bridge.reset();
    if (saved)
        EXPECT_TRUE(base::env::set("AT_SPI_BUS_ADDRESS", *saved));
    else
        EXPECT_TRUE(base::env::unset("AT_SPI_BUS_ADDRESS"));
}

}
}
