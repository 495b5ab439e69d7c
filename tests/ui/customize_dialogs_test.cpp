// The Customize Ribbon and Customize Keyboard dialogs apart from the window: the window keeps one
// customisation for every document and writes it in the settings' own forms, export and import
// move it through one file, the openers answer by name and through the commands, and the pieces
// the dialogs list their commands and record their chords with.

#include "ui/dialogs/autocorrect/autocorrect_dialog.h"
#include "ui/dialogs/customize/command_chooser.h"
#include "ui/dialogs/customize/customization_store.h"
#include "ui/dialogs/customize/customize_keyboard_dialog.h"
#include "ui/dialogs/customize/customize_ribbon_dialog.h"
#include "ui/dialogs/dialog_openers.h"
#include "ui/dialogs/dialog_state.h"

#include "base/case_map.h"
#include "doc/construct.h"
#include "engine/cmd/tools/autocorrect.h"
#include "engine/executor.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace calvera::ui {
namespace {

namespace fs = std::filesystem;

// Every call wraps a new empty document in a new session, so a test starts with no ribbon or
// keyboard customisation kept and can't see what another test did.
AppState fresh_state() { return AppState{engine::session_new(doc::new_document())}; }

// Dispatches a command that has to succeed. A refusal is recorded with the id, the parameters and
// the error text but doesn't stop the test: the caller gets a null value and goes on.
json::Value run(AppState& state, std::string_view id, json::Value params)
{
    TabResult done = dispatch_command(state, id, params);
    EXPECT_TRUE(done) << id << " " << params.to_compact() << ": " << (done ? "" : done.error());
    return done ? *done : json::Value();
}

// The mirror of run(): the command has to be refused, and its error text comes back for the caller
// to search. An unexpected success is recorded as a failure and gives an empty text.
std::string refusal(AppState& state, std::string_view id, json::Value params)
{
    TabResult done = dispatch_command(state, id, params);
    EXPECT_FALSE(done) << id << " " << params.to_compact();
    return done ? std::string() : done.error();
}

// Returns the compact JSON of one kept setting, so tests compare whole settings as text. "(none)"
// stands for a missing key and can't be mistaken for a stored value, since no JSON text starts
// with a parenthesis.
std::string kept(const AppState& state, std::string_view key)
{
    const json::Value* v = state.ui.kept.get(key);
    return v ? v->to_compact() : std::string("(none)");
}

// A new tab holding a group of three commands, Insert hidden, the new tab renamed, and a key
// bound: what the dialogs send for the brief's customisation.
void customise(AppState& state)
{
    // The request gives only a position, so the command picks the name, and the steps below
    // address the tab by it. A failed ASSERT here leaves only this helper; the calling test still
    // runs on.
    const json::Value tab = run(state, "tools.customizeRibbon", json::Value::object({{"newTab", json::Value::object({{"after", "Home"}})}}));
    ASSERT_EQ(tab.get("tab")->str(), "New Tab");
    // No step creates the group: the first add brings "New Group" into being and the next two
    // append to it in this order. The adds must come before the rename, because they look the tab
    // up as "New Tab".
    for (std::string_view id : {"format.bold", "format.italic", "format.underline"})
        (void)run(state, "tools.customizeRibbon",
                  json::Value::object({{"add", json::Value::object({{"tab", "New Tab"}, {"group", "New Group"}, {"command", id}})}}));
    (void)run(state, "tools.customizeRibbon", json::Value::object({{"hide", "Insert"}}));
    (void)run(state, "tools.customizeRibbon",
              json::Value::object({{"rename", json::Value::object({{"tab", "New Tab"}, {"to", "My Tools"}})}}));
    (void)run(state, "tools.customizeKeyboard",
              json::Value::object({{"assign", json::Value::object({{"command", "format.bold"}, {"key", "Mod+Alt+B"}})}}));
}

// The value tree keeps an object's members in key order.
constexpr std::string_view kRibbonForm =
    R"({"tabs":[{"name":"Home"},{"custom":true,"groups":[{"commands":["format.bold","format.italic","format.underline"],"name":"New Group"}],"name":"My Tools"},{"hidden":true,"name":"Insert"},{"name":"Draw"},{"name":"Design"},{"name":"Layout"},{"name":"References"},{"name":"Mailings"},{"name":"Review"},{"name":"Language"},{"name":"View"},{"name":"Developer"},{"name":"Zotero"},{"name":"Help"}]})";
// Both members are written even when one is empty, so a binding without removals still shows an
// empty "removed" list.
constexpr std::string_view kKeyboardForm = R"({"assigned":{"Mod+Alt+B":"format.bold"},"removed":[]})";

TEST(CustomizationStore, TheCommandsWriteTheSettingsFormsAndTheKeyMap)
{
    AppState state = fresh_state();
    customise(state);
    // Comparing the whole text also pins the order of the tabs: the custom tab sits straight after
    // Home, as asked, and Insert keeps its place and only gains the hidden mark.
    EXPECT_EQ(kept(state, "ribbon"), kRibbonForm);
    EXPECT_EQ(kept(state, "keyboard"), kKeyboardForm);
    // The key runs the command at once: the key map the key dispatch reads holds it.
    ASSERT_TRUE(state.session.commands);
    const engine::CommandSpec* bound = engine::lookup_command_shortcut(state.keymap, *state.session.commands, "Mod+Alt+B");
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->id, "format.bold");
    // The ribbon tree shows the customisation.
    const std::vector<RibbonTreeRow> rows = ribbon_tree_rows(state);
    ASSERT_GE(rows.size(), 6u);
    // Rows come depth first: Home is row 0, the custom tab row 1, its group row 2 and the three
    // commands rows 3 to 5. "(Custom)" belongs to the label alone.
    EXPECT_EQ(rows[1].label, "My Tools (Custom)");
    EXPECT_EQ(rows[2].label, "New Group (Custom)");
    EXPECT_EQ(rows[2].depth, 1);
    // The path carries the bare names, without the "(Custom)" of the labels, so it matches the
    // names kept in the settings.
    EXPECT_EQ(rows[3].path.to_compact(), R"({"command":"format.bold","group":"New Group","tab":"My Tools"})");
    EXPECT_EQ(rows[6].label, "Insert");
    EXPECT_EQ(rows[6].check, 0) << "Insert is hidden";
}

TEST(CustomizationStore, AnotherDocumentStartsFromTheWindowsRecordNotItsOwn)
{
    AppState state = fresh_state();
    customise(state);
    // A document opened later carries a session that never saw the customisation.
    state.session = engine::session_new(doc::new_document());
    (void)run(state, "tools.customizeRibbon", json::Value::object({{"show", "Insert"}}));
    // Showing Insert rewrites the whole ribbon setting. The custom tab survives only if the
    // command started from the window's record, because the new session knows nothing of it.
    const std::string ribbon = kept(state, "ribbon");
    EXPECT_NE(ribbon.find("My Tools"), std::string::npos) << ribbon;
    // A shown tab loses its "hidden" member altogether instead of getting a false one, so the word
    // must not appear anywhere in the setting.
    EXPECT_EQ(ribbon.find("hidden"), std::string::npos) << ribbon;
    EXPECT_EQ(kept(state, "keyboard"), kKeyboardForm) << "the key survives a command on the other document";
}

TEST(CustomizationStore, RefusedChangesLeaveTheSettingsAsTheyWere)
{
    AppState state = fresh_state();
    customise(state);
    struct Case {
        std::string_view id;
        json::Value params;
        // Part of the expected error text; empty where only the refusal itself matters.
        std::string_view text;
    };
    // A name of blanks and a tab character counts as empty, the built-in Home can be neither
    // renamed nor removed, a chord needs a key after its modifiers, and a well-formed key still
    // needs a known command.
    const Case cases[] = {
        {"tools.customizeRibbon", json::Value::object({{"rename", json::Value::object({{"tab", "My Tools"}, {"to", "  \t "}})}}),
         "the new name is empty"},
        {"tools.customizeRibbon", json::Value::object({{"rename", json::Value::object({{"tab", "Home"}, {"to", "Start"}})}}),
         ""},
        {"tools.customizeRibbon", json::Value::object({{"remove", json::Value::object({{"tab", "Home"}})}}), ""},
        {"tools.customizeKeyboard",
         json::Value::object({{"assign", json::Value::object({{"command", "format.bold"}, {"key", "Mod+"}})}}),
         "`Mod+` isn't a key (e.g. Mod+Shift+K, Alt+F7, F2)"},
        {"tools.customizeKeyboard",
         json::Value::object({{"assign", json::Value::object({{"command", "no.suchCommand"}, {"key", "F9"}})}}),
         "unknown command `no.suchCommand`"},
    };
    for (const Case& c : cases) {
        const std::string text = refusal(state, c.id, c.params);
        if (!c.text.empty()) {
            EXPECT_NE(text.find(c.text), std::string::npos) << c.params.to_compact() << ": " << text;
        }
        // Both settings are compared after every case, not once at the end, so a case that changed
        // something is named by its own parameters.
        EXPECT_EQ(kept(state, "ribbon"), kRibbonForm) << c.params.to_compact();
        EXPECT_EQ(kept(state, "keyboard"), kKeyboardForm) << c.params.to_compact();
    }
    // A 10,000-character name with control characters is cleaned and cut, never stored whole.
    std::string hostile = "\x01\x1b[2J";
    // The name is now 10,005 bytes long: two control characters, three printable ones and the run
    // of x.
    hostile.append(10000, 'x');
    const json::Value renamed = run(state, "tools.customizeRibbon",
                                    json::Value::object({{"rename", json::Value::object({{"tab", "My Tools"}, {"to", hostile}})}}));
    // The name in the result is the stored one, not the one asked for. It is plain ASCII, so 64
    // bytes are also 64 characters.
    EXPECT_EQ(renamed.get("name")->str().size(), 64u);
    EXPECT_EQ(kept(state, "ribbon").find('\x1b'), std::string::npos);
}

TEST(CustomizationStore, ExportAndImportRoundTripThroughAFile)
{
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("calvera-customize-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "custom.json").string();
    AppState first = fresh_state();
    customise(first);
    const json::Value exported = run(first, "ui.customizations.export", json::Value::object({{"path", file}}));
    EXPECT_EQ(exported.get("path")->str(), file);

    // The second state plays another window. Checking that it keeps nothing yet proves that what
    // it holds later came from the file.
    AppState second = fresh_state();
    EXPECT_EQ(kept(second, "ribbon"), "(none)");
    (void)run(second, "ui.customizations.import", json::Value::object({{"path", file}}));
    EXPECT_EQ(kept(second, "ribbon"), kRibbonForm);
    EXPECT_EQ(kept(second, "keyboard"), kKeyboardForm);
    // Exporting again from the importing side gives the same text, so nothing is lost or added on
    // the way through the file.
    EXPECT_EQ(customization_export_json(second), customization_export_json(first));
    // Import has to update the live key map as well as the kept setting, or the key would show in
    // the dialog and do nothing.
    ASSERT_NE(engine::lookup_command_shortcut(second.keymap, *second.session.commands, "Mod+Alt+B"), nullptr);

    // Files that are no customisation are refused, and nothing changes.
    std::ofstream(dir / "broken.json") << "{\"ribbon\": [";
    // Valid JSON, but with neither of the two known members, so it gets past the parser and must
    // be refused for its content. Each stream is a temporary that closes at the end of its
    // statement, so the files are complete before the import reads them.
    std::ofstream(dir / "other.json") << R"({"theme": "dark"})";
    // One byte over the limit. The blanks wouldn't parse either, so the "larger than" message
    // shows that the size is checked before the content.
    std::ofstream(dir / "big.json") << std::string(kMaxCustomizationFileBytes + 1, ' ');
    struct Case {
        json::Value params;
        std::string_view text;
    };
    // Each case expects its own message, which shows that the intended check refused it and not an
    // earlier one. The last path exists but is a directory.
    const Case cases[] = {
        {json::Value::object({{"path", (dir / "missing.json").string()}}), "missing.json"},
        {json::Value::object({{"path", (dir / "broken.json").string()}}), "not a customisation file"},
        {json::Value::object({{"path", (dir / "other.json").string()}}), "the file holds no ribbon or keyboard customisation"},
        {json::Value::object({{"path", (dir / "big.json").string()}}), "larger than"},
        {json::Value::object({{"path", ""}}), "a file name is needed"},
        {json::Value::object({{"path", dir.string()}}), "not a file"},
    };
    for (const Case& c : cases) {
        const std::string text = refusal(second, "ui.customizations.import", c.params);
        EXPECT_NE(text.find(c.text), std::string::npos) << c.params.to_compact() << ": " << text;
        // This state already holds a customisation, so a refused import that cleared or replaced
        // the ribbon would show here.
        EXPECT_EQ(kept(second, "ribbon"), kRibbonForm);
    }
    EXPECT_NE(refusal(first, "ui.customizations.export", json::Value::object({{"path", ""}})).find("a file name is needed"),
              std::string::npos);
    fs::remove_all(dir);
}

TEST(CustomizationStore, ImportDropsWhatNoCommandOrKeyCanBe)
{
    AppState state = fresh_state();
    // Import also takes the customisation directly as "data" instead of a path. Each list mixes a
    // good entry with bad ones: unknown ids, a number where an id belongs, a text that is no
    // chord. The result is dereferenced unchecked, so the literal has to stay valid JSON.
    const json::Value data = *json::parse(
        R"({"ribbon": {"tabs": [{"name": "Mine", "custom": true, "groups": [{"name": "G", "commands": ["format.bold", "no.such", 7]}]}],
                       "qat": ["file.save", "gone.command"]},
            "keyboard": {"assigned": {"Mod+Alt+B": "format.bold", "Mod+Alt+Q": "no.such", "not a key +": "format.bold"},
                         "removed": ["Mod+B", "Mod+Alt+Shift+F24"]}})");
    (void)run(state, "ui.customizations.import", json::Value::object({{"data", data}}));
    // Bad entries go one by one: the custom tab and its group stay with the single command that
    // exists, and the import as a whole still succeeds.
    const std::string ribbon = kept(state, "ribbon");
    EXPECT_NE(ribbon.find(R"("commands":["format.bold"])"), std::string::npos) << ribbon;
    EXPECT_NE(ribbon.find(R"("qat":["file.save"])"), std::string::npos) << ribbon;
    // An assignment needs both halves to be good: "Mod+Alt+Q" falls for its unknown command, "not
    // a key +" for its chord, although format.bold exists.
    EXPECT_EQ(kept(state, "keyboard"), R"({"assigned":{"Mod+Alt+B":"format.bold"},"removed":["Mod+B"]})");
    EXPECT_EQ(quick_access_ids(state), std::vector<std::string>{"file.save"});
}

TEST(CustomizeDialogs, OpenByNameAndThroughTheirCommands)
{
    AppState state = fresh_state();
    for (std::string_view name : {"customizeRibbon", "customizeQuickAccess", "customizeKeyboard"})
        EXPECT_TRUE(dialog_name_known(name)) << name;
    const std::optional<Dialog> ribbon = dialog_for_name(state, "customizeRibbon");
    ASSERT_TRUE(ribbon);
    // The whole form is compared, so a new field in it has to be added here too. A fresh dialog
    // has Home selected, no rename under way and no reset waiting to be confirmed.
    EXPECT_EQ(dialog_to_json(*ribbon).to_compact(),
              R"({"category":"","command":"","confirmReset":false,"dialog":"customizeRibbon","file":"","page":"ribbon","qatSelected":"","renaming":null,"selected":{"tab":"Home"}})");
    EXPECT_EQ(json_string_or_empty(dialog_for_name(state, "customizeQuickAccess")->form, "page"), "quickAccess");
    const std::optional<Dialog> keys = dialog_for_name(state, "customizeKeyboard");
    ASSERT_TRUE(keys);
    // The keyboard dialog opens with the first category and one of the commands already chosen, so
    // neither field starts empty.
    EXPECT_EQ(json_string_or_empty(keys->form, "category"), command_categories(state).front());
    EXPECT_FALSE(json_string_or_empty(keys->form, "command").empty());

    for (std::string_view id : {"tools.customizeRibbon", "tools.customizeKeyboard"}) {
        // Clears the dialog of the previous round, so the one found below must come from this
        // command.
        state.dialog.reset();
        (void)run(state, id, json::Value::object());
        // Run without parameters, the command changes nothing and only asks for its dialog. The
        // request is carried out in this call, so state.dialog is checked after it.
        open_requested_dialogs(state);
        ASSERT_TRUE(state.dialog) << id;
        EXPECT_EQ(state.dialog->kind, id == "tools.customizeRibbon" ? "customizeRibbon" : "customizeKeyboard");
    }
}

TEST(CustomizeDialogs, ChooserListsTabsInRibbonOrderAndCommandsByLabel)
{
    AppState state = fresh_state();
    const std::vector<std::string> categories = command_categories(state);
    ASSERT_GE(categories.size(), 3u);
    EXPECT_EQ(categories.front(), "File");
    EXPECT_EQ(categories[1], "Home");
    const std::vector<KeyedRow> rows = category_rows(state);
    // The row for all commands comes last and has an empty key; passing that key to
    // commands_of_category() below lists every category's commands together.
    EXPECT_EQ(rows.back(), (KeyedRow{"", "All Commands"}));
    const std::vector<KeyedRow> home = commands_of_category(state, "Home");
    ASSERT_FALSE(home.empty());
    // Neighbours are compared in lower case, the order a reader expects; equal labels may stand
    // side by side.
    for (std::size_t i = 1; i < home.size(); ++i) {
        EXPECT_LE(base::unicode_lower(home[i - 1].label), base::unicode_lower(home[i].label)) << home[i - 1].key << " " << home[i].key;
    }
    EXPECT_GT(commands_of_category(state, "").size(), home.size());
    EXPECT_EQ(translate_path("Home › Font"), "Home › Font");
    // The line is the command's place in the ribbon, a middle dot and the id. An unknown id gives
    // an empty line instead of an error.
    EXPECT_EQ(command_location_line(state, "format.bold"), "Home › Font \u00B7 format.bold");
    EXPECT_EQ(command_location_line(state, "no.such"), "");
    // A fresh profile: the thirteen built-in tabs, each shown and without groups.
    const std::vector<RibbonTreeRow> tree = ribbon_tree_rows(state);
    // These are the tabs of kRibbonForm without the custom one. File is a category of the chooser
    // but no row of this tree.
    ASSERT_EQ(tree.size(), 13u);
    for (const RibbonTreeRow& row : tree) {
        EXPECT_EQ(row.check, 1);
        EXPECT_EQ(row.depth, 0);
    }
    EXPECT_EQ(quick_access_ids(state), (std::vector<std::string>{"file.save", "edit.undo", "edit.redo"}));
}

TEST(CustomizeDialogs, TheCaptureFieldTakesShortcutsOnly)
{
    struct Case {
        std::string_view key;
        Modifiers mods;
        // The chord to record, or nothing when the field must leave the key press alone.
        std::optional<std::string_view> chord;
    };
    Modifiers ctrl_shift;
    // Ctrl and command are both set for one press, yet the chord must hold a single "Mod".
    ctrl_shift.ctrl = ctrl_shift.command = ctrl_shift.shift = true;
    Modifiers shift;
    shift.shift = true;
    Modifiers alt;
    alt.alt = true;
    // A function key is a shortcut by itself, while a letter alone or with Shift is ordinary
    // typing. Tab, the arrow and Escape without modifiers aren't taken either.
    const Case cases[] = {
        {"KeyK", ctrl_shift, "Mod+Shift+K"},
        {"F5", {}, "F5"},
        {"F7", alt, "Alt+F7"},
        {"KeyA", {}, std::nullopt},
        {"KeyA", shift, std::nullopt},
        {"Tab", {}, std::nullopt},
        {"ArrowLeft", {}, std::nullopt},
        {"Escape", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> got = captured_chord(KeyEvent{Key{std::string(c.key)}, true, false, c.mods});
        EXPECT_EQ(got, c.chord ? std::optional<std::string>(std::string(*c.chord)) : std::nullopt) << c.key;
    }
    // Chords are stored with "Mod" and turned into the key's real name only for display.
    EXPECT_EQ(shown_chord("Mod+Shift+K"), "Ctrl+Shift+K");
}

TEST(AutoCorrectDialog, ListsFilterByTheStartOfFromAndStopAtFiveHundredRows)
{
    AppState state = fresh_state();
    const auto all = autocorrect_rows(state, "");
    ASSERT_FALSE(all.empty());
    ASSERT_LE(all.size(), kMaxAutoCorrectRows);
    // The comparison ignores letter case and allows equal neighbours, as entries may differ in
    // case alone.
    for (std::size_t i = 1; i < all.size(); ++i) {
        EXPECT_LE(engine::utf8_lower(all[i - 1].first), engine::utf8_lower(all[i].first));
    }
    // 600 entries of the user's own: the list still shows 500.
    for (int i = 0; i < 600; ++i)
        (void)run(state, "tools.autocorrect",
                  json::Value::object({{"add", json::Value::object({{"from", "zq" + std::to_string(1000 + i)}, {"to", "x"}})}}));
    // All 600 entries, zq1000 to zq1599, start with the filter text, so only the cap can bring the
    // count down.
    EXPECT_EQ(autocorrect_rows(state, "  ZQ ").size(), kMaxAutoCorrectRows) << "the filter is trimmed and lower-cased";
    // In sorted order this entry is the last of the 600, far behind the first 500. Finding it
    // shows that the filter runs before the cap. The numbers all have four digits, so no entry is
    // the start of another.
    EXPECT_EQ(autocorrect_rows(state, "zq1599").size(), 1u);
    // The math names: with or without the backslash the same names, letter case counting.
    const auto alpha = math_name_rows("alpha");
    ASSERT_FALSE(alpha.empty());
    EXPECT_EQ(alpha.front(), (std::pair<std::string, std::string>{"alpha", "\u03B1"}));
    // The literal is a blank, two backslashes and the name; all three leading characters are
    // dropped before the match.
    EXPECT_EQ(math_name_rows(" \\\\alpha"), alpha);
    // Unlike the AutoCorrect filter, this one keeps letter case: "Alpha" finds the capital letter,
    // not the small one found above.
    EXPECT_EQ(math_name_rows("Alpha").front().second, "\u0391");
    EXPECT_TRUE(math_name_rows("noSuchName").empty());
}


}
}
