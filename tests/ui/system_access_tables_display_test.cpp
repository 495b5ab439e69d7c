// The window as a screen reader reads it: tables, links, dialogs and the menu bar.

#include "system_access_fixtures.h"

#include "json/value.h"
#include "system_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using system_access_fixtures::collect;
using system_access_fixtures::kPython;
using system_access_fixtures::kReader;
using system_access_fixtures::name_of;
using system_access_fixtures::paragraph_text;
using system_fixtures::Instance;
using system_fixtures::ok;
using system_fixtures::poll_until;

// Tables and links of the document through their own interfaces, a dialog read as a dialog that
// takes the focus, its buttons pressed by the reader, and the menu bar's menus opened by it.
TEST_F(SystemAccess, ReadsTablesLinksDialogsAndTheMenuBar)
{
    Instance program(xvfb.display(), scratch / "home", {{"DBUS_SESSION_BUS_ADDRESS", address}});
    ASSERT_EQ(program.start(), "");
    ASSERT_TRUE(ok(program.command("text.insert", json::Value::object({{"text", "Visit page now"}}))));
    ASSERT_TRUE(ok(program.command("caret.docStart")));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(ok(program.command("caret.right")));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(ok(program.command("caret.right", json::Value::object({{"extend", true}}))));
    ASSERT_TRUE(ok(program.command(
        "format.set", json::Value::object({{"props", json::Value::object({{"link", "https://example.org/page"}})}}))));
    ASSERT_TRUE(ok(program.command("caret.docEnd")));
    ASSERT_TRUE(ok(program.command("text.newParagraph")));
    ASSERT_TRUE(ok(program.command("insert.table", json::Value::object({{"rows", 2}, {"cols", 3}}))));
    ASSERT_TRUE(ok(program.call("ui.focus")));

    const json::Value t = tree_until([](const json::Value& t) { return of_role(t, "table").size() == 1; });
    ASSERT_FALSE(t.is_null()) << "the reader never found the table";
    const json::Value& table = *of_role(t, "table")[0];
    EXPECT_EQ(*table.get("rows")->as_i64(), 2);
    EXPECT_EQ(*table.get("columns")->as_i64(), 3);
    EXPECT_EQ(table.get("last_cell")->str(), "table cell");  // the cell at the far corner is found
    std::set<std::pair<std::int64_t, std::int64_t>> places;
    for (const json::Value* cell : of_role(table, "table cell")) {
        const json::Array& at = *cell->get("position")->as_array();
        places.emplace(*at[0].as_i64(), *at[1].as_i64());
    }
    EXPECT_EQ(places, (std::set<std::pair<std::int64_t, std::int64_t>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
    const std::vector<const json::Value*> links = of_role(t, "link");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0]->get("uri")->str(), "https://example.org/page");
    EXPECT_EQ(paragraph_text(*links[0]), "page");

    // The reader listens while a dialog opens.
    fs::create_directories(scratch / "events");
    testing::Child events({kPython, kReader, "events", "120", (scratch / "events" / "stop").string()}, env(),
                          (scratch / "events").string());
    ASSERT_TRUE(events.started());
    const fs::path out = scratch / "events" / "child.out";
    const json::Value ready = poll_until(
        [&] { return json::Value(testing::read_whole(out.string()).find("ready") != std::string::npos); },
        [](const json::Value& v) { return v.as_bool() == true; });
    ASSERT_EQ(ready.as_bool(), true) << events.err_so_far();
    ASSERT_TRUE(ok(program.call("ui.dialog", json::Value::object({{"name", "font"}}))));
    const json::Value shown = tree_until([](const json::Value& t) { return of_role(t, "dialog").size() == 1; });
    ASSERT_FALSE(shown.is_null()) << "the reader never saw the dialog";
    // The dialog can reach the reader a frame before its focus does: the focus is waited for, not
    // sampled with the first tree that shows the dialog.
    const json::Value focused = tree_until([](const json::Value& t) {
        const auto dialogs = of_role(t, "dialog");
        const json::Value* state = dialogs.size() == 1 ? dialogs[0]->get("focused") : nullptr;
        return state && state->as_bool() == true;
    });
    EXPECT_FALSE(focused.is_null()) << "the dialog never took the focus";
    keep_screenshot(program, "access-font-dialog.png");
    const json::Value& dialog = *of_role(shown, "dialog")[0];
    EXPECT_EQ(name_of(dialog), "Font");
    std::set<std::string> buttons;
    for (const json::Value* button : of_role(dialog, "push button"))
        buttons.insert(name_of(*button));
    EXPECT_TRUE(buttons.contains("OK"));
    EXPECT_TRUE(buttons.contains("Cancel"));
    // Its check boxes are named by their labels, the unticked ones read as such.
    std::set<std::string> boxes;
    for (const json::Value* box : of_role(dialog, "check box")) {
        EXPECT_FALSE(name_of(*box).empty());
        EXPECT_EQ(box->get("checked")->as_bool(), false) << name_of(*box);
        boxes.insert(name_of(*box));
    }
    EXPECT_TRUE(boxes.contains("Strikethrough")) << boxes.size();
    (void)poll_until(
        [&] { return json::Value(testing::read_whole(out.string()).find("\"role\": \"dialog\"") != std::string::npos); },
        [](const json::Value& v) { return v.as_bool() == true; });
    std::ofstream(scratch / "events" / "stop") << "stop";
    const std::optional<testing::ProcessResult> heard = events.wait(std::chrono::seconds(30));
    ASSERT_TRUE(heard.has_value());
    EXPECT_NE(heard->out.find("\"type\": \"object:state-changed:focused\", \"detail1\": 1, \"role\": \"dialog\", "
                              "\"name\": \"Font\""),
              std::string::npos)
        << heard->out;

    // "Cancel" pressed through the reader closes the dialog as a click would.
    const testing::ProcessResult pressed = reader({"press", "Cancel"});
    EXPECT_NE(pressed.out.find("\"pressed\": true"), std::string::npos) << pressed.out << pressed.err;
    const json::Value closed = poll_until(
        [&] {
            const json::Value state = program.call("ui.inspect");
            return state.get("result") ? *state.get("result")->get("dialog") : json::Value("no answer");
        },
        [](const json::Value& v) { return v.is_null(); });
    EXPECT_TRUE(closed.is_null()) << closed.to_compact();
    EXPECT_TRUE(tree_until([](const json::Value& t) { return of_role(t, "dialog").empty(); }).is_object());

    // The File tab's entries are buttons, the page shown the chosen one; its Print page's panel is
    // read with them, and "Back to document" pressed by the reader leaves the File tab.
    ASSERT_TRUE(ok(program.call("ui.backstage", json::Value::object({{"value", true}, {"page", "print"}}))));
    const auto named = [](const json::Value& t, std::string_view role, std::string_view name) {
        std::vector<const json::Value*> found;
        collect(t, [&](const json::Value& n) { return n.get("role")->str() == role && n.get("name")->str() == name; },
                found);
        return found;
    };
    const json::Value file_tab = tree_until([&](const json::Value& t) { return !named(t, "push button", "Refresh printers").empty(); });
    ASSERT_FALSE(file_tab.is_null()) << "the reader never saw the Print page";
    keep_screenshot(program, "access-file-tab-print.png");
    const std::vector<const json::Value*> print_entry = named(file_tab, "push button", "Print");
    ASSERT_FALSE(print_entry.empty());
    EXPECT_EQ(print_entry[0]->get("checked")->as_bool(), true);  // the entry comes before the page's own button
    EXPECT_FALSE(named(file_tab, "check box", "Grayscale").empty());
    EXPECT_FALSE(named(file_tab, "entry", "Copies").empty());
    const testing::ProcessResult back = reader({"press", "Back to document"});
    EXPECT_NE(back.out.find("\"pressed\": true"), std::string::npos) << back.out << back.err;
    EXPECT_TRUE(tree_until([&](const json::Value& t) { return named(t, "push button", "Refresh printers").empty(); })
                    .is_object());

    // In the menu layout the menu bar's menus are its buttons; one pressed opens its menu.
    ASSERT_TRUE(ok(program.call("ui.layout", json::Value::object({{"value", "menu"}}))));
    const json::Value menus = tree_until([](const json::Value& t) { return of_role(t, "menu bar").size() == 1; });
    ASSERT_FALSE(menus.is_null()) << "the reader never saw the menu bar";
    std::set<std::string> headings;
    for (const json::Value* button : of_role(*of_role(menus, "menu bar")[0], "push button"))
        headings.insert(name_of(*button));
    for (const char* wanted : {"File", "Edit", "View", "Insert", "Format"})
        EXPECT_TRUE(headings.contains(wanted)) << wanted;
    const testing::ProcessResult opened = reader({"press", "Edit"});
    EXPECT_NE(opened.out.find("\"pressed\": true"), std::string::npos) << opened.out << opened.err;
    const json::Value edit = tree_until([](const json::Value& t) { return of_role(t, "popup menu").size() == 1; });
    ASSERT_FALSE(edit.is_null()) << "the menu did not open";
    keep_screenshot(program, "access-edit-menu.png");
    const json::Value& menu = *of_role(edit, "popup menu")[0];
    EXPECT_EQ(name_of(menu), "Edit");
    std::set<std::string> rows;
    for (const json::Value* row : of_role(menu, "push button"))
        rows.insert(name_of(*row));
    for (const char* wanted : {"Cut", "Copy", "Paste"})
        EXPECT_TRUE(rows.contains(wanted)) << wanted << " among " << rows.size();
}

}
}
