// The widgets' accessibility records, and the bridge's answers over a private bus as a screen
// reader's client library asks them.

#include "base/env.h"
#include "private_bus.h"
#include "support/temp_folder.h"
#include "test_process.h"
#include "ui/access/access_bridge.h"
#include "ui/access/access_publish.h"
#include "ui/access/widget_access.h"
#include "doc/construct.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"

#include <gtest/gtest.h>

#include <sdbus-c++/sdbus-c++.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <map>
#include <thread>
#include <tuple>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

TEST(WidgetAccess, RecordsOnlyWhileTheBridgeIsActive)
{
    WidgetAccessFrame frame;
    int built = 0;
    const Rect r{{1, 2}, {3, 4}};
    EXPECT_FALSE(widget_access_info(frame, "format.bold", r, [&](WidgetAccessEntry&) { ++built; }));
    EXPECT_FALSE(access_node_set_label(frame, "format.bold", r, "Bold", true));
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(frame.widgets.empty());

    frame.active = true;
    EXPECT_TRUE(access_node_set_label(frame, "format.bold", r, "Bold", false));
    // Drawn a second time in the frame (its popup's copy), the widget keeps its first record.
    EXPECT_FALSE(access_node_set_label(frame, "format.bold", r, "Other", true));
    ASSERT_EQ(frame.widgets.size(), 1u);
    EXPECT_EQ(frame.widgets[0].record.name, "Bold");
    EXPECT_EQ(frame.widgets[0].record.role, WidgetRole::Button);
    EXPECT_FALSE(frame.widgets[0].record.enabled);
    EXPECT_FALSE(frame.widgets[0].record.selected.has_value());
    EXPECT_EQ(frame.widgets[0].rect, r);
}

TEST(WidgetAccess, ComposedNames)
{
    EXPECT_EQ(composed_access_name("Don't Save", "Report.docx"), "Don't Save \xe2\x80\x94 Report.docx");
    // An empty second text leaves the dash and its space.
    EXPECT_EQ(composed_access_name("New name", ""), "New name \xe2\x80\x94 ");
}

TEST(WidgetAccess, RolesOnTheDesktop)
{
    const std::pair<WidgetRole, AtspiRole> widgets[] = {
        {WidgetRole::Label, AtspiRole::Label},          {WidgetRole::TextInput, AtspiRole::Entry},
        {WidgetRole::Button, AtspiRole::PushButton},    {WidgetRole::CheckBox, AtspiRole::CheckBox},
        {WidgetRole::RadioButton, AtspiRole::RadioButton}, {WidgetRole::Toggle, AtspiRole::ToggleButton},
        {WidgetRole::Image, AtspiRole::Image},          {WidgetRole::Other, AtspiRole::Unknown},
    };
    for (const auto& [ours, theirs] : widgets)
        EXPECT_EQ(atspi_role(ours), theirs);
    const std::pair<AccessRole, AtspiRole> document[] = {
        {AccessRole::Document, AtspiRole::DocumentFrame}, {AccessRole::Paragraph, AtspiRole::Paragraph},
        {AccessRole::Heading, AtspiRole::Heading},        {AccessRole::List, AtspiRole::List},
        {AccessRole::ListItem, AtspiRole::ListItem},      {AccessRole::ListMarker, AtspiRole::Static},
        {AccessRole::TextRun, AtspiRole::Static},         {AccessRole::Link, AtspiRole::Link},
        {AccessRole::Image, AtspiRole::Image},            {AccessRole::Table, AtspiRole::Table},
        {AccessRole::Row, AtspiRole::TableRow},           {AccessRole::Cell, AtspiRole::TableCell},
    };
    for (const auto& [ours, theirs] : document)
        EXPECT_EQ(atspi_role(ours), theirs);
}

TEST(WidgetAccess, ContainersHoldTheWidgetsDrawnInThem)
{
    WidgetAccessFrame frame;
    const Rect r{{0, 0}, {10, 10}};
    // Inactive: nothing opens, so there is nothing to end.
    EXPECT_FALSE(begin_access_container(frame, "dialog/Font", ContainerRole::Dialog, "Font", r));
    EXPECT_EQ(current_access_container(frame), nullptr);

    frame.active = true;
    ASSERT_TRUE(access_node_set_label(frame, "format.bold", r, "Bold", true));
    {
        const AccessContainerScope dialog(frame, "dialog/Font", ContainerRole::Dialog, "Font", r);
        ASSERT_NE(current_access_container(frame), nullptr);
        EXPECT_EQ(current_access_container(frame)->name, "Font");
        ASSERT_TRUE(access_node_set_label(frame, "dialog.confirm", r, "OK", true));
        {
            const AccessContainerScope menu(frame, "menu:effects", ContainerRole::Menu, "Effects", r);
            ASSERT_TRUE(access_node_set_label(frame, "menu:format.strike", r, "Strikethrough", true));
        }
        ASSERT_TRUE(access_node_set_label(frame, "dialog.cancel", r, "Cancel", true));
    }
    // The same menu drawn again in the frame (a second pass over its popup) gathers into the first.
    {
        const AccessContainerScope again(frame, "menu:effects", ContainerRole::Menu, "Other", r);
        ASSERT_TRUE(access_node_set_label(frame, "menu:format.caps", r, "All Caps", true));
    }
    EXPECT_EQ(current_access_container(frame), nullptr);
    ASSERT_EQ(frame.containers.size(), 2u);
    EXPECT_EQ(frame.containers[1].parent, 1u);  // the menu stands in the dialog
    EXPECT_EQ(frame.containers[1].name, "Effects");
    const std::pair<std::string_view, std::size_t> placed[] = {
        {"format.bold", 0}, {"dialog.confirm", 1}, {"menu:format.strike", 2}, {"dialog.cancel", 1}, {"menu:format.caps", 2}};
    ASSERT_EQ(frame.widgets.size(), std::size(placed));
    for (std::size_t i = 0; i < frame.widgets.size(); ++i) {
        SCOPED_TRACE(placed[i].first);
        EXPECT_EQ(frame.widgets[i].id, placed[i].first);
        EXPECT_EQ(frame.widgets[i].container, placed[i].second);
    }
}

TEST(WidgetAccess, APressIsTakenOnceByItsWidget)
{
    WidgetAccessFrame frame;
    frame.active = true;
    frame.pressed = {"dialog.cancel", "dialog.cancel"};
    EXPECT_FALSE(take_access_press(frame, "dialog.confirm"));
    EXPECT_TRUE(take_access_press(frame, "dialog.cancel"));
    EXPECT_TRUE(take_access_press(frame, "dialog.cancel"));  // pressed twice before the frame
    EXPECT_FALSE(take_access_press(frame, "dialog.cancel"));
    // A menu row takes presses only while enabled, and only when it can act on them.
    const Rect r{{0, 0}, {10, 10}};
    frame.pressed = {"menu:a", "menu:b", "submenu:c"};
    EXPECT_FALSE(access_menu_row(frame, "menu:a", r, "Cut", false, true));
    EXPECT_TRUE(access_menu_row(frame, "menu:b", r, "Copy", true, true));
    EXPECT_FALSE(access_menu_row(frame, "submenu:c", r, "Insert", true, false));
    EXPECT_FALSE(frame.widgets[0].record.enabled);
    EXPECT_EQ(frame.widgets[1].record.name, "Copy");
    EXPECT_FALSE(frame.widgets[2].pressable);
}

const InterfaceLanguage& language(std::string_view code)
{
    const InterfaceLanguage* found = language_code_lookup(code);
    EXPECT_NE(found, nullptr) << code;
    return found ? *found : interface_languages()[0];
}

// Restores English on the test's thread, whatever the test switched to.
struct LanguageScope {
    explicit LanguageScope(std::string_view code) { set_ui_language(language(code)); }
    ~LanguageScope() { set_ui_language(interface_languages()[0]); }
};

TEST(WidgetAccess, FixedNames)
{
    struct Case {
        FixedAccessName member;
        bool enabled_given;  // the area's state or the command's availability
        bool selected_given;
        std::string_view name;
        WidgetRole role;
        bool enabled;
        std::optional<bool> selected;
    };
    using enum FixedAccessName;
    const Case cases[] = {
        {BrowseSaveAsLocation, false, false, "Browse Save As location", WidgetRole::Button, false, std::nullopt},
        {Account, false, false, "Account", WidgetRole::Button, true, std::nullopt},  // always enabled
        {NewBlankArabicDocument, true, false, "New blank Arabic document", WidgetRole::Button, true, std::nullopt},
        {CloseHeaderAndFooter, false, false, "Close Header and Footer", WidgetRole::Button, false, std::nullopt},
        {Tashkeel, true, false, "Tashkeel", WidgetRole::Button, true, std::nullopt},
        // A box that is not ticked reports false, not an absent state.
        {ShowRareAndClassical, true, false, "Show rare and classical", WidgetRole::CheckBox, true, false},
        {ShowRareAndClassical, false, true, "Show rare and classical", WidgetRole::CheckBox, false, true},
        {Close, false, true, "Close", WidgetRole::Button, true, std::nullopt},
        {Create, true, false, "Create", WidgetRole::Button, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WidgetAccessFrame frame;
        frame.active = true;
        ASSERT_TRUE(access_fixed_widget(frame, c.member, "w", Rect{{0, 0}, {1, 1}}, c.enabled_given, c.selected_given));
        const AccessRecord& record = frame.widgets.at(0).record;
        EXPECT_EQ(record.name, c.name);
        EXPECT_EQ(record.role, c.role);
        EXPECT_EQ(record.enabled, c.enabled);
        EXPECT_EQ(record.selected, c.selected);
    }
    // The members that read the built-in Arabic catalogue follow any other interface as `tr` does.
    const auto name_in = [](std::string_view code, FixedAccessName member) {
        const LanguageScope scope(code);
        WidgetAccessFrame frame;
        frame.active = true;
        (void)access_fixed_widget(frame, member, "w", Rect{{0, 0}, {1, 1}});
        return frame.widgets.at(0).record.name;
    };
    EXPECT_EQ(name_in("ar", Create), "إنشاء");
    EXPECT_EQ(name_in("ar", Close), "إغلاق");
    EXPECT_EQ(name_in("de", Create), "Erstellen");
    EXPECT_EQ(name_in("de", NewBlankArabicDocument), [] {
        const LanguageScope scope("de");
        return std::string(tr("New blank Arabic document"));
    }());
}

// The window's objects as the frame's records give them: containers and their widgets under the
// window, the dialog holding the keyboard while none of its widgets does.
TEST(AccessSnapshot, ContainersAndTheirWidgets)
{
    AppState state{engine::session_new(doc::document_from_plain_text("text"))};
    WidgetAccessFrame& frame = state.widget_access;
    frame.active = true;
    const Rect r{{10, 10}, {200, 100}};
    ASSERT_TRUE(access_node_set_label(frame, "format.bold", r, "Bold", true));
    {
        const AccessContainerScope dialog(frame, "dialog/Paragraph", ContainerRole::Dialog, "Paragraph", r);
        current_access_container(frame)->focused = true;
        ASSERT_TRUE(widget_access_info(frame, "dialog:keepNext", r, [](WidgetAccessEntry& entry) {
            entry.record.role = WidgetRole::CheckBox;
            entry.record.selected = true;
            entry.record.name = "Keep with next";
            entry.pressable = false;
        }));
        ASSERT_TRUE(access_node_set_label(frame, "dialog.confirm", r, "OK", true));
    }
    const AccessSnapshot snapshot = build_access_snapshot(state);
    const auto object = [&](std::string_view name) -> const AccessObject& {
        for (const AccessObject& o : snapshot.objects) {
            if (o.name == name)
                return o;
        }
        ADD_FAILURE() << "no object " << name;
        return snapshot.objects.front();
    };
    const AccessObject& window = snapshot.objects.front();
    const AccessObject& dialog = object("Paragraph");
    EXPECT_EQ(dialog.role, AtspiRole::Dialog);
    EXPECT_EQ(dialog.parent, window.id);
    EXPECT_TRUE(dialog.states & atspi_state_bit(AtspiState::Modal));
    EXPECT_NE(std::ranges::find(window.children, dialog.id), window.children.end());
    EXPECT_EQ(object("Bold").parent, window.id);
    const AccessObject& keep = object("Keep with next");
    const AccessObject& ok = object("OK");
    EXPECT_EQ(dialog.children, (std::vector<std::uint64_t>{keep.id, ok.id}));
    EXPECT_EQ(keep.parent, dialog.id);
    EXPECT_EQ(keep.role, AtspiRole::CheckBox);
    EXPECT_TRUE(keep.states & atspi_state_bit(AtspiState::Checked));
    // The toolkit takes the box's clicks: a screen reader is offered no action it cannot carry out.
    EXPECT_FALSE(keep.action.has_value());
    EXPECT_EQ(ok.action, "dialog.confirm");
    // Parents stand before their children.
    for (std::size_t i = 0; i < snapshot.objects.size(); ++i) {
        for (std::size_t j = i + 1; j < snapshot.objects.size(); ++j)
            EXPECT_NE(snapshot.objects[i].parent, snapshot.objects[j].id) << snapshot.objects[i].name;
    }
    EXPECT_EQ(snapshot.focused, dialog.id);

    // A widget of the dialog that holds the keyboard wins over the dialog.
    frame.widgets.back().focused = true;
    EXPECT_EQ(build_access_snapshot(state).focused, ok.id);
}

using Reference = sdbus::Struct<std::string, sdbus::ObjectPath>;

// The bridge's own connection: the one on the bus other than the client and the bus itself.
std::string bridge_name(sdbus::IConnection& client)
{
    std::string server;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.empty() && std::chrono::steady_clock::now() < give_up) {
        auto dbus = sdbus::createProxy(client, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        std::vector<std::string> names;
        dbus->callMethod("ListNames").onInterface("org.freedesktop.DBus").storeResultsTo(names);
        for (const std::string& n : names) {
            if (n.starts_with(":") && n != client.getUniqueName())
                server = n;
        }
        if (server.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return server;
}

// The bus of a test of its own, named to the bridge as the accessibility bus while it lasts.
class AccessBus {
public:
    AccessBus()
    {
        const std::optional<fs::path> daemon = testing::find_program("dbus-daemon");
        if (!daemon)
            return;
        m_address = testing::start_private_bus(m_bus, *daemon, m_folder.path());
        m_saved = base::env::get("AT_SPI_BUS_ADDRESS");
        if (!m_address.empty())
            (void)base::env::set("AT_SPI_BUS_ADDRESS", m_address);
    }
    ~AccessBus()
    {
        if (m_saved)
            (void)base::env::set("AT_SPI_BUS_ADDRESS", *m_saved);
        else
            (void)base::env::unset("AT_SPI_BUS_ADDRESS");
    }
    AccessBus(const AccessBus&) = delete;
    AccessBus& operator=(const AccessBus&) = delete;
    // Empty without a bus daemon.
    [[nodiscard]] const std::string& address() const { return m_address; }

private:
    testing_support::TempFolder m_folder;
    std::optional<testing::Child> m_bus;
    std::string m_address;
    std::optional<std::string> m_saved;
};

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
    const std::optional<std::string> saved = base::env::get("AT_SPI_BUS_ADDRESS");
    ASSERT_TRUE(base::env::set("AT_SPI_BUS_ADDRESS", address));

    std::atomic<int> wakes{0};
    std::shared_ptr<AccessBridge> bridge = AccessBridge::start([&] { ++wakes; });
    ASSERT_TRUE(bridge);
    EXPECT_FALSE(bridge->active());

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
    bold.states = atspi_state_bit(AtspiState::Enabled) | atspi_state_bit(AtspiState::Showing);
    bold.action = "format.bold";
    AccessObject run;
    run.id = 0x5678;
    run.parent = kWindowAccessId;
    run.role = AtspiRole::Static;
    run.text = "ab\n";
    run.bounds = AccessBounds{100, 50, 130, 70};
    run.character_boxes = {{0, 8}, {8, 9}, {17, 5}};
    window.children = {bold.id, run.id};
    snapshot.objects = {window, bold, run};
    snapshot.window_x = 1000;
    snapshot.window_y = 500;
    snapshot.focused = bold.id;
    snapshot.caret = AccessCaret{run.id, 2};
    bridge->publish(snapshot);

    auto client = sdbus::createSessionBusConnectionWithAddress(address);
    const std::string server = bridge_name(*client);
    ASSERT_FALSE(server.empty());

    auto root = sdbus::createProxy(*client, server, "/org/a11y/atspi/accessible/root");
    std::vector<Reference> top;
    root->callMethod("GetChildren").onInterface("org.a11y.atspi.Accessible").storeResultsTo(top);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_TRUE(bridge->active());  // a question came
    EXPECT_GE(wakes.load(), 1);
    std::uint32_t role = 0;
    root->callMethod("GetRole").onInterface("org.a11y.atspi.Accessible").storeResultsTo(role);
    EXPECT_EQ(role, static_cast<std::uint32_t>(AtspiRole::Application));

    auto frame = sdbus::createProxy(*client, server, std::get<1>(top[0]));
    EXPECT_EQ(frame->getProperty("Name").onInterface("org.a11y.atspi.Accessible").get<std::string>(), "Document1");
    std::vector<Reference> children;
    frame->callMethod("GetChildren").onInterface("org.a11y.atspi.Accessible").storeResultsTo(children);
    ASSERT_EQ(children.size(), 2u);

    auto button = sdbus::createProxy(*client, server, std::get<1>(children[0]));
    EXPECT_EQ(button->getProperty("Name").onInterface("org.a11y.atspi.Accessible").get<std::string>(), "Bold");
    Reference parent = button->getProperty("Parent").onInterface("org.a11y.atspi.Accessible").get<Reference>();
    EXPECT_EQ(std::get<1>(parent), std::get<1>(top[0]));
    std::vector<std::uint32_t> states;
    button->callMethod("GetState").onInterface("org.a11y.atspi.Accessible").storeResultsTo(states);
    ASSERT_EQ(states.size(), 2u);
    EXPECT_TRUE(states[0] & (1u << static_cast<std::uint32_t>(AtspiState::Focused)));
    std::vector<std::string> interfaces;
    button->callMethod("GetInterfaces").onInterface("org.a11y.atspi.Accessible").storeResultsTo(interfaces);
    EXPECT_EQ(interfaces, (std::vector<std::string>{"org.a11y.atspi.Accessible", "org.a11y.atspi.Component",
                                                    "org.a11y.atspi.Action"}));
    sdbus::Struct<std::int32_t, std::int32_t, std::int32_t, std::int32_t> extents;
    // In the window's coordinates as drawn; on the screen from where the window stands.
    button->callMethod("GetExtents").onInterface("org.a11y.atspi.Component").withArguments(std::uint32_t{1}).storeResultsTo(extents);
    EXPECT_EQ(extents, (sdbus::Struct<std::int32_t, std::int32_t, std::int32_t, std::int32_t>{10, 20, 24, 24}));
    button->callMethod("GetExtents").onInterface("org.a11y.atspi.Component").withArguments(std::uint32_t{0}).storeResultsTo(extents);
    EXPECT_EQ(extents, (sdbus::Struct<std::int32_t, std::int32_t, std::int32_t, std::int32_t>{1010, 520, 24, 24}));
    bool done = false;
    button->callMethod("DoAction").onInterface("org.a11y.atspi.Action").withArguments(std::int32_t{0}).storeResultsTo(done);
    EXPECT_TRUE(done);
    EXPECT_EQ(bridge->take_actions(), std::vector<std::string>{"format.bold"});
    EXPECT_TRUE(bridge->take_actions().empty());

    // Each character has its own box; a point finds its character.
    auto placed = sdbus::createProxy(*client, server, std::get<1>(children[1]));
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    placed->callMethod("GetCharacterExtents").onInterface("org.a11y.atspi.Text").withArguments(std::int32_t{1}, std::uint32_t{1}).storeResultsTo(x, y, w, h);
    EXPECT_EQ(std::tuple(x, y, w, h), std::tuple(108, 50, 9, 20));
    std::int32_t at = 0;
    placed->callMethod("GetOffsetAtPoint").onInterface("org.a11y.atspi.Text").withArguments(std::int32_t{1119}, std::int32_t{560}, std::uint32_t{0}).storeResultsTo(at);
    EXPECT_EQ(at, 2);
    placed->callMethod("GetOffsetAtPoint").onInterface("org.a11y.atspi.Text").withArguments(std::int32_t{119}, std::int32_t{90}, std::uint32_t{1}).storeResultsTo(at);
    EXPECT_EQ(at, -1);

    // Text offsets count characters, not bytes.
    snapshot.objects[2].text = "النص x\n";
    snapshot.objects[2].character_boxes.clear();
    bridge->publish(snapshot);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto text = sdbus::createProxy(*client, server, std::get<1>(children[1]));
    EXPECT_EQ(text->getProperty("CharacterCount").onInterface("org.a11y.atspi.Text").get<std::int32_t>(), 7);
    EXPECT_EQ(text->getProperty("CaretOffset").onInterface("org.a11y.atspi.Text").get<std::int32_t>(), 2);
    std::string middle;
    text->callMethod("GetText").onInterface("org.a11y.atspi.Text").withArguments(std::int32_t{1}, std::int32_t{3}).storeResultsTo(middle);
    EXPECT_EQ(middle, "لن");
    std::string word;
    std::int32_t from = 0, to = 0;
    text->callMethod("GetTextAtOffset").onInterface("org.a11y.atspi.Text").withArguments(std::int32_t{2}, std::uint32_t{1}).storeResultsTo(word, from, to);
    EXPECT_EQ(word, "النص ");
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 5);
    std::int32_t selections = -1;
    text->callMethod("GetNSelections").onInterface("org.a11y.atspi.Text").storeResultsTo(selections);
    EXPECT_EQ(selections, 0);  // a caret is no selection
    // A selection from the fifth character back to the caret's place at the second.
    snapshot.anchor = AccessCaret{run.id, 5};
    bridge->publish(snapshot);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    text->callMethod("GetNSelections").onInterface("org.a11y.atspi.Text").storeResultsTo(selections);
    EXPECT_EQ(selections, 1);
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
    watched->finishRegistration();
    listener->enterEventLoopAsync();
    snapshot.objects[0].name = "Report";
    bridge->publish(snapshot);
    {
        std::unique_lock lock(mutex);
        announced.wait_for(lock, std::chrono::seconds(10), [&] { return !names.empty(); });
        EXPECT_EQ(names, std::vector<std::string>{"Report"});
    }
    listener->leaveEventLoop();
    window.name = "Report";

    // An object that is gone is refused, not answered from an old picture.
    snapshot.objects = {window};
    bridge->publish(snapshot);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_THROW(button->getProperty("Name").onInterface("org.a11y.atspi.Accessible").get<std::string>(), sdbus::Error);

    bridge.reset();
    if (saved)
        EXPECT_TRUE(base::env::set("AT_SPI_BUS_ADDRESS", *saved));
    else
        EXPECT_TRUE(base::env::unset("AT_SPI_BUS_ADDRESS"));
}

// A table's cells found by row and column, a cell's place and table, and a link's target, as a
// screen reader asks for them.
TEST(AccessBridge, TablesAndLinksThroughTheirInterfaces)
{
    const AccessBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "no dbus-daemon";
    std::shared_ptr<AccessBridge> bridge = AccessBridge::start([] {});
    ASSERT_TRUE(bridge);

    AccessSnapshot snapshot;
    snapshot.application = "Calvera";
    const auto add = [&](std::uint64_t id, std::uint64_t parent, AtspiRole role) -> AccessObject& {
        AccessObject object;
        object.id = id;
        object.parent = parent;
        object.role = role;
        object.bounds = AccessBounds{0, 0, 10, 10};
        if (AccessObject* up = [&]() -> AccessObject* {
                for (AccessObject& o : snapshot.objects) {
                    if (o.id == parent)
                        return &o;
                }
                return nullptr;
            }())
            up->children.push_back(id);
        snapshot.objects.push_back(std::move(object));
        return snapshot.objects.back();
    };
    add(kWindowAccessId, 0, AtspiRole::Frame);
    add(0x100, kWindowAccessId, AtspiRole::Table).table = AccessTableShape{2, 3};
    // The second row alone is on the screen: the first row's cells are not described.
    add(0x110, 0x100, AtspiRole::TableRow);
    add(0x111, 0x110, AtspiRole::TableCell).cell = AccessCellPlace{0x100, 1, 0};
    add(0x112, 0x110, AtspiRole::TableCell).cell = AccessCellPlace{0x100, 1, 2};
    add(0x200, kWindowAccessId, AtspiRole::Paragraph);
    add(0x210, 0x200, AtspiRole::Link).uri = "https://example.org/a";
    add(0x211, 0x210, AtspiRole::Static).text = "lien été";  // 8 characters in 10 bytes
    bridge->publish(snapshot);

    auto client = sdbus::createSessionBusConnectionWithAddress(bus.address());
    const std::string server = bridge_name(*client);
    ASSERT_FALSE(server.empty());
    const auto path = [](std::uint64_t id) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "/org/a11y/atspi/accessible/%016llx", static_cast<unsigned long long>(id));
        return sdbus::ObjectPath(buffer);
    };
    const sdbus::ObjectPath null_path("/org/a11y/atspi/null");
    // The picture reaches the bridge's worker on its own time.
    auto table = sdbus::createProxy(*client, server, path(0x100));
    std::vector<std::string> interfaces;
    for (int i = 0; i < 100 && std::ranges::find(interfaces, "org.a11y.atspi.Table") == interfaces.end(); ++i) {
        try {
            table->callMethod("GetInterfaces").onInterface("org.a11y.atspi.Accessible").storeResultsTo(interfaces);
        } catch (const sdbus::Error&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    EXPECT_NE(std::ranges::find(interfaces, "org.a11y.atspi.Table"), interfaces.end());

    const char* kTable = "org.a11y.atspi.Table";
    EXPECT_EQ(table->getProperty("NRows").onInterface(kTable).get<std::int32_t>(), 2);
    EXPECT_EQ(table->getProperty("NColumns").onInterface(kTable).get<std::int32_t>(), 3);
    struct At {
        std::int32_t row, column;
        std::optional<std::uint64_t> cell;  // none: the null object
        std::int32_t index;
    };
    const At places[] = {
        {1, 2, 0x112, 5}, {1, 0, 0x111, 3},
        {0, 1, std::nullopt, 1},  // in the table, but off the screen
        {2, 0, std::nullopt, -1}, {0, 3, std::nullopt, -1}, {-1, 0, std::nullopt, -1},
    };
    for (const At& at : places) {
        SCOPED_TRACE(std::to_string(at.row) + "," + std::to_string(at.column));
        Reference found;
        table->callMethod("GetAccessibleAt").onInterface(kTable).withArguments(at.row, at.column).storeResultsTo(found);
        EXPECT_EQ(std::get<1>(found), at.cell ? path(*at.cell) : null_path);
        std::int32_t index = 0;
        table->callMethod("GetIndexAt").onInterface(kTable).withArguments(at.row, at.column).storeResultsTo(index);
        EXPECT_EQ(index, at.index);
    }
    std::int32_t row = 0, column = 0;
    table->callMethod("GetRowAtIndex").onInterface(kTable).withArguments(std::int32_t{5}).storeResultsTo(row);
    table->callMethod("GetColumnAtIndex").onInterface(kTable).withArguments(std::int32_t{5}).storeResultsTo(column);
    EXPECT_EQ(std::pair(row, column), std::pair(1, 2));
    table->callMethod("GetRowAtIndex").onInterface(kTable).withArguments(std::int32_t{6}).storeResultsTo(row);
    EXPECT_EQ(row, -1);

    auto cell = sdbus::createProxy(*client, server, path(0x112));
    const char* kCell = "org.a11y.atspi.TableCell";
    EXPECT_EQ((cell->getProperty("Position").onInterface(kCell).get<sdbus::Struct<std::int32_t, std::int32_t>>()),
              (sdbus::Struct<std::int32_t, std::int32_t>{1, 2}));
    EXPECT_EQ(std::get<1>(cell->getProperty("Table").onInterface(kCell).get<Reference>()), path(0x100));
    std::int32_t r = 0, c = 0, rows = 0, columns = 0;
    cell->callMethod("GetRowColumnSpan").onInterface(kCell).storeResultsTo(r, c, rows, columns);
    EXPECT_EQ(std::tuple(r, c, rows, columns), std::tuple(1, 2, 1, 1));

    auto link = sdbus::createProxy(*client, server, path(0x210));
    const char* kLink = "org.a11y.atspi.Hyperlink";
    std::string uri;
    link->callMethod("GetURI").onInterface(kLink).withArguments(std::int32_t{0}).storeResultsTo(uri);
    EXPECT_EQ(uri, "https://example.org/a");
    link->callMethod("GetURI").onInterface(kLink).withArguments(std::int32_t{1}).storeResultsTo(uri);
    EXPECT_EQ(uri, "");  // one anchor only
    EXPECT_EQ(link->getProperty("NAnchors").onInterface(kLink).get<std::int16_t>(), 1);
    EXPECT_EQ(link->getProperty("StartIndex").onInterface(kLink).get<std::int32_t>(), 0);
    EXPECT_EQ(link->getProperty("EndIndex").onInterface(kLink).get<std::int32_t>(), 8);  // characters, not bytes
    Reference anchor;
    link->callMethod("GetObject").onInterface(kLink).withArguments(std::int32_t{0}).storeResultsTo(anchor);
    EXPECT_EQ(std::get<1>(anchor), path(0x210));
    // An object that is no table answers no table's questions.
    auto paragraph = sdbus::createProxy(*client, server, path(0x200));
    EXPECT_THROW(paragraph->getProperty("NRows").onInterface(kTable).get<std::int32_t>(), sdbus::Error);
    bridge.reset();
}

}
}
