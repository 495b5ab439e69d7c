// The window as a screen reader reads it: a session bus of the test's own with the desktop's
// accessibility bus launcher (and the registry it starts), the real program on a virtual display,
// and a client on the AT-SPI client library that reads the tree, follows the focus and the caret,
// and presses a button.

#include "json/value.h"
#include "private_bus.h"
#include "system_fixtures.h"
#include "xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using system_fixtures::Instance;
using system_fixtures::ok;
using system_fixtures::poll_until;

constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";
constexpr const char* kPython = "/usr/bin/python3";
const std::string kReader = std::string(CALVERA_SOURCE_DIR) + "/tests/ui/atspi_reader.py";

// Every object of a kind under `node`, depth first.
void collect(const json::Value& node, const std::function<bool(const json::Value&)>& wanted,
             std::vector<const json::Value*>& found)
{
    if (wanted(node))
        found.push_back(&node);
    if (const json::Value* children = node.get("children"); children && children->is_array()) {
        for (const json::Value& child : *children->as_array())
            collect(child, wanted, found);
    }
}

std::string text_of(const json::Value& node) { return node.get("text") ? std::string(node.get("text")->str()) : ""; }
std::string name_of(const json::Value& node) { return std::string(node.get("name")->str()); }
std::string role_of(const json::Value& node) { return std::string(node.get("role")->str()); }

// A paragraph as a screen reader reads it: the text of its runs in order.
std::string paragraph_text(const json::Value& paragraph)
{
    std::vector<const json::Value*> runs;
    collect(paragraph, [](const json::Value& n) { return n.get("text") != nullptr; }, runs);
    std::string text;
    for (const json::Value* run : runs)
        text += text_of(*run);
    return text;
}

class SystemAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (xvfb.display().empty())
            GTEST_SKIP() << "no virtual display: " << xvfb.problem();
        daemon = testing::find_program("dbus-daemon");
        if (!daemon || ::access(kLauncher, X_OK) != 0)
            GTEST_SKIP() << "no accessibility bus launcher (scripts/setup installs at-spi2-core)";
        if (testing::run_process({kPython, "-c", "import pyatspi"}, testing::current_environment(), "/").status != 0)
            GTEST_SKIP() << "no AT-SPI client for Python (scripts/setup installs python3-pyatspi)";
        scratch = fs::temp_directory_path() / ("calvera-access-" + std::to_string(::getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch / "launcher");
        address = testing::start_private_bus(bus, *daemon, scratch);
        ASSERT_FALSE(address.empty());
        // The launcher runs in a process group of its own, so that its accessibility bus and the
        // registry that bus starts end with it.
        launcher.emplace(std::vector<std::string>{"/usr/bin/setsid", kLauncher, "--launch-immediately"}, env(),
                         (scratch / "launcher").string());
        ASSERT_TRUE(launcher->started());
        const json::Value owned = poll_until(
            [&] {
                const auto r = testing::run_process({"/usr/bin/dbus-send", "--session", "--print-reply",
                                                     "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"},
                                                    env(), scratch.string());
                return json::Value(r.out.find("boolean true") != std::string::npos);
            },
            [](const json::Value& v) { return v.as_bool() == true; });
        ASSERT_EQ(owned.as_bool(), true) << "the launcher did not take its name: " << launcher->err_so_far();
    }
    void TearDown() override
    {
        if (launcher && launcher->started()) {
            ::kill(-launcher->pid(), SIGTERM);
            if (!launcher->wait(milliseconds(3000)))
                ::kill(-launcher->pid(), SIGKILL);
            // What the group started outlives the launcher by a moment.
            std::this_thread::sleep_for(milliseconds(200));
            ::kill(-launcher->pid(), SIGKILL);
        }
        launcher.reset();
        bus.reset();
        if (!scratch.empty())
            fs::remove_all(scratch);
    }

    std::vector<std::string> env()
    {
        auto e = testing::with_env(testing::current_environment(), "DISPLAY", xvfb.display());
        return testing::with_env(e, "DBUS_SESSION_BUS_ADDRESS", address);
    }

    testing::ProcessResult reader(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {kPython, kReader};
        argv.insert(argv.end(), args.begin(), args.end());
        return testing::run_process(argv, env(), scratch.string());
    }

    // The program's objects as the reader found them; null until the reader sees the program.
    json::Value tree()
    {
        const testing::ProcessResult r = reader({"tree"});
        auto parsed = json::parse(r.out);
        if (!parsed || !parsed->get("application"))
            return json::Value();
        return *parsed->get("application");
    }

    // Reads until `done` holds for the tree.
    json::Value tree_until(const std::function<bool(const json::Value&)>& done)
    {
        return poll_until([&] { return tree(); }, [&](const json::Value& t) { return !t.is_null() && done(t); });
    }

    static std::vector<const json::Value*> of_role(const json::Value& tree, std::string_view role)
    {
        std::vector<const json::Value*> found;
        collect(tree, [&](const json::Value& n) { return n.get("role") && n.get("role")->str() == role; }, found);
        return found;
    }

    void keep_screenshot(Instance& program, const std::string& name)
    {
        const fs::path folder = fs::path(CALVERA_BINARY_DIR) / "test-output" / "ui_system";
        fs::create_directories(folder);
        EXPECT_TRUE(ok(program.call("ui.screenshot", json::Value::object({{"path", (folder / name).string()}}))));
    }

    testing::VirtualDisplay xvfb;
    std::optional<fs::path> daemon;
    fs::path scratch;
    std::string address;
    std::optional<testing::Child> bus;
    std::optional<testing::Child> launcher;
};

TEST_F(SystemAccess, ReadsTheDocumentTheFocusAndTheHomeTabsButtons)
{
    Instance program(xvfb.display(), scratch / "home", {{"DBUS_SESSION_BUS_ADDRESS", address}});
    ASSERT_EQ(program.start(), "");
    // The Home tab's buttons are the ribbon's, which the classic layout has.
    ASSERT_TRUE(ok(program.call("ui.layout", json::Value::object({{"value", "classic"}}))));
    ASSERT_TRUE(ok(program.command("text.insert", json::Value::object({{"text", "Reading aloud"}}))));
    ASSERT_TRUE(ok(program.command("styles.apply", json::Value::object({{"style", "Heading 1"}}))));
    ASSERT_TRUE(ok(program.command("text.newParagraph")));
    ASSERT_TRUE(ok(program.command("styles.apply", json::Value::object({{"style", "Normal"}}))));
    ASSERT_TRUE(ok(program.command("text.insert", json::Value::object({{"text", "Screen readers read this."}}))));
    ASSERT_TRUE(ok(program.command("text.newParagraph")));
    ASSERT_TRUE(ok(program.command("para.rtl")));
    ASSERT_TRUE(ok(program.command("text.insert", json::Value::object({{"text", "النص العربي"}}))));
    ASSERT_TRUE(ok(program.call("ui.focus")));

    const auto two_paragraphs = [](const json::Value& t) {
        return of_role(t, "paragraph").size() == 2 && of_role(t, "heading").size() == 1;
    };
    const json::Value t = tree_until(two_paragraphs);
    ASSERT_FALSE(t.is_null()) << "the reader never found the program";
    EXPECT_EQ(role_of(t), "application");
    EXPECT_EQ(name_of(t), "Calvera");
    const std::vector<const json::Value*> frames = of_role(t, "frame");
    ASSERT_EQ(frames.size(), 1u);

    // The document: one document frame named as its tab, with a heading and the paragraphs' text,
    // each ending at its paragraph mark; the Arabic one in logical order.
    const std::vector<const json::Value*> documents = of_role(t, "document frame");
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(name_of(*documents[0]), "Document1");
    const std::vector<const json::Value*> headings = of_role(*documents[0], "heading");
    ASSERT_EQ(headings.size(), 1u);
    EXPECT_EQ(paragraph_text(*headings[0]), "Reading aloud\n");
    const std::vector<const json::Value*> paragraphs = of_role(*documents[0], "paragraph");
    ASSERT_EQ(paragraphs.size(), 2u);
    EXPECT_EQ(paragraph_text(*paragraphs[0]), "Screen readers read this.\n");
    EXPECT_EQ(paragraph_text(*paragraphs[1]), "النص العربي\n");
    // In the left-to-right line each character stands in its own place, left to right.
    std::vector<const json::Value*> latin;
    collect(*paragraphs[0], [](const json::Value& n) { return n.get("lefts") != nullptr; }, latin);
    ASSERT_FALSE(latin.empty());
    const json::Array& lefts = *latin[0]->get("lefts")->as_array();
    ASSERT_EQ(lefts.size(), 3u);
    EXPECT_LT(*lefts[0].as_i64(), *lefts[1].as_i64());
    EXPECT_LT(*lefts[1].as_i64(), *lefts[2].as_i64());

    // The focus is on the document, and the caret at the end of the Arabic paragraph's last run:
    // after its 11 characters, before the mark.
    EXPECT_EQ(documents[0]->get("focused")->as_bool(), true);
    std::vector<const json::Value*> carets;
    collect(t, [](const json::Value& n) { return n.get("caret") && *n.get("caret")->as_i64() >= 0; }, carets);
    ASSERT_EQ(carets.size(), 1u);
    EXPECT_EQ(text_of(*carets[0]), "النص العربي\n");
    EXPECT_EQ(*carets[0]->get("caret")->as_i64(), 11);

    // The Home tab's buttons, each with its name; no button goes unnamed.
    std::set<std::string> names;
    for (const json::Value* button : of_role(t, "push button")) {
        EXPECT_FALSE(name_of(*button).empty());
        names.insert(name_of(*button));
    }
    for (const char* wanted : {"Paste", "Cut", "Copy", "Bold", "Italic", "Underline", "Strikethrough", "Subscript",
                               "Superscript", "Font Color", "Text Highlight Color", "Bullets", "Numbering",
                               "Multilevel List", "Decrease Indent", "Increase Indent", "Align Left", "Center",
                               "Align Right", "Justify", "Line and Paragraph Spacing", "Shading", "Borders",
                               "Find", "Replace", "Select", "Clear All Formatting", "Change Case",
                               "Increase Font Size", "Decrease Font Size"}) {
        EXPECT_TRUE(names.contains(wanted)) << wanted;
    }
    std::set<std::string> entries;
    for (const json::Value* entry : of_role(t, "entry"))
        entries.insert(name_of(*entry));
    EXPECT_EQ(entries, (std::set<std::string>{"Font", "Font Size"}));
    // The tabs are toggles, the Home tab the one chosen.
    std::vector<std::string> chosen;
    for (const json::Value* tab : of_role(t, "toggle button")) {
        if (tab->get("checked")->as_bool() == true)
            chosen.push_back(name_of(*tab));
    }
    EXPECT_EQ(chosen, std::vector<std::string>{"Home"});
    keep_screenshot(program, "access-home-tab.png");

    // A button pressed through the reader acts as a click: "Center" centres the caret's paragraph.
    const testing::ProcessResult pressed = reader({"press", "Center"});
    EXPECT_NE(pressed.out.find("\"pressed\": true"), std::string::npos) << pressed.out << pressed.err;
    const json::Value centred = poll_until(
        [&] { return json::Value(program.paragraph(2)); },
        [](const json::Value& p) { return p.str().find("center") != std::string_view::npos; });
    EXPECT_NE(centred.str().find("center"), std::string_view::npos) << centred.str();
}

TEST_F(SystemAccess, FollowsTheCaretAndTheFocus)
{
    Instance program(xvfb.display(), scratch / "home", {{"DBUS_SESSION_BUS_ADDRESS", address}});
    ASSERT_EQ(program.start(), "");
    ASSERT_TRUE(ok(program.command("text.insert", json::Value::object({{"text", "One two three"}}))));
    ASSERT_TRUE(ok(program.call("ui.focus")));
    ASSERT_FALSE(tree_until([](const json::Value& t) { return of_role(t, "paragraph").size() == 1; }).is_null());

    // The reader listens while the caret moves and the keyboard goes to the font box and back.
    // In a folder of its own: the tree reader writes its answers where the test runs it.
    fs::create_directories(scratch / "events");
    testing::Child events({kPython, kReader, "events", "120", (scratch / "events" / "stop").string()}, env(),
                          (scratch / "events").string());
    ASSERT_TRUE(events.started());
    const fs::path out = scratch / "events" / "child.out";
    const json::Value ready = poll_until(
        [&] { return json::Value(testing::read_whole(out.string()).find("ready") != std::string::npos); },
        [](const json::Value& v) { return v.as_bool() == true; });
    ASSERT_EQ(ready.as_bool(), true) << events.err_so_far();

    // Each move is drawn before the next, as a reader pressing keys would see them.
    const auto caret_at = [&](std::int64_t offset) {
        return !tree_until([&](const json::Value& t) {
                    std::vector<const json::Value*> found;
                    collect(t, [&](const json::Value& n) { return n.get("caret") && *n.get("caret")->as_i64() == offset; },
                            found);
                    return found.size() == 1;
                }).is_null();
    };
    // The font box is the ribbon's, which the classic layout has.
    ASSERT_TRUE(ok(program.call("ui.layout", json::Value::object({{"value", "classic"}}))));
    ASSERT_TRUE(ok(program.command("caret.docStart")));
    ASSERT_TRUE(caret_at(0));
    ASSERT_TRUE(ok(program.command("caret.wordRight")));
    ASSERT_TRUE(caret_at(4));
    const json::Value inspected = program.call("ui.inspect", json::Value::object({{"widgets", true}}));
    const json::Value* widgets = inspected.get("result") ? inspected.get("result")->get("widgets") : nullptr;
    ASSERT_TRUE(widgets && widgets->is_array());
    const json::Value* font_box = nullptr;
    for (const json::Value& w : *widgets->as_array()) {
        if (w.get("id")->str() == "format.font")
            font_box = &w;
    }
    ASSERT_NE(font_box, nullptr);
    const json::Array& rect = *font_box->get("rect")->as_array();
    ASSERT_TRUE(ok(program.call("ui.click", json::Value::object({{"x", *rect[0].as_f64() + 20},
                                                                  {"y", *rect[1].as_f64() + *rect[3].as_f64() / 2}}))));
    std::this_thread::sleep_for(milliseconds(800));
    keep_screenshot(program, "access-font-box-focused.png");
    // A click on the page below the text gives the keyboard back to the document.
    const json::Value* canvas = inspected.get("result")->get("canvasRect");
    ASSERT_TRUE(canvas && canvas->is_array());
    const json::Array& area = *canvas->as_array();
    ASSERT_TRUE(ok(program.call("ui.click", json::Value::object({{"x", *area[0].as_f64() + *area[2].as_f64() / 2},
                                                                  {"y", *area[1].as_f64() + *area[3].as_f64() / 2}}))));

    // The program takes the keyboard back in the frame after the click.
    const json::Value back = poll_until(
        [&] {
            const json::Value state = program.call("ui.inspect");
            return state.get("result") ? *state.get("result")->get("focused") : json::Value();
        },
        [](const json::Value& v) { return v.as_bool() == true; });
    ASSERT_EQ(back.as_bool(), true);
    // The reader hears the focus come back a moment later; then it is told to stop listening.
    (void)poll_until(
        [&] { return json::Value(testing::read_whole(out.string()).find("\"document frame\"") != std::string::npos); },
        [](const json::Value& v) { return v.as_bool() == true; });
    std::ofstream(scratch / "events" / "stop") << "stop";
    const std::optional<testing::ProcessResult> heard = events.wait(std::chrono::seconds(30));
    ASSERT_TRUE(heard.has_value());
    std::vector<json::Value> lines;
    std::size_t at = 0;
    while (at < heard->out.size()) {
        const std::size_t end = std::min(heard->out.find('\n', at), heard->out.size());
        if (auto line = json::parse(std::string_view(heard->out).substr(at, end - at)))
            lines.push_back(std::move(*line));
        at = end + 1;
    }
    // The caret went to the start, then past the first word: "One " is four characters.
    std::vector<std::int64_t> caret_offsets;
    for (const json::Value& line : lines) {
        if (line.get("type")->str() == "object:text-caret-moved") {
            EXPECT_EQ(text_of(line), "One two three\n");
            caret_offsets.push_back(*line.get("detail1")->as_i64());
        }
    }
    const auto start = std::ranges::find(caret_offsets, 0);
    ASSERT_NE(start, caret_offsets.end()) << heard->out << heard->err;
    EXPECT_EQ(start + 1 != caret_offsets.end() ? *(start + 1) : -1, 4) << heard->out;
    // The focus went to the font box and came back to the document.
    std::vector<std::string> focused;
    for (const json::Value& line : lines) {
        if (line.get("type")->str().starts_with("object:state-changed:focused") && *line.get("detail1")->as_i64() == 1)
            focused.push_back(role_of(line) + ":" + name_of(line));
    }
    EXPECT_EQ(focused, (std::vector<std::string>{"entry:Font", "document frame:Document1"})) << heard->out;
}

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
    keep_screenshot(program, "access-font-dialog.png");
    const json::Value& dialog = *of_role(shown, "dialog")[0];
    EXPECT_EQ(name_of(dialog), "Font");
    EXPECT_EQ(dialog.get("focused")->as_bool(), true);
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
