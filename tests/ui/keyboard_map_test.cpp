/*
 * Checks the text form of keyboard chords from both ends: texts typed or stored by a user are
 * normalised, looked up and read from JSON, and a pressed key with its modifiers is written out as
 * a text. The normalised spelling is what ties the parts together, since a custom binding, a
 * removed default and a lookup meet only if all three spell the chord alike. Lookups go through
 * the real command table, with a Keymap value laid over its default shortcuts.
 */
#include "ui/canvas/keyboard_map.h"

#include "keyboard_map_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace keyboard_map_fixtures;

TEST(Keymap, NormalisesChordTexts)
{
    struct Case {
        std::string_view text;
        std::optional<std::string> chord;
    };
    // Modifiers come out in one order whatever order they went in, and the key in its upper-case
    // form, which may be longer (ß becomes SS). A plus sign is both separator and key: "Ctrl++"
    // keeps it as the key, while "Ctrl+" has no key and is refused. Function keys are read as
    // numbers from 1 to 24, so "F024" is F24 and "F0" is nothing.
    const Case cases[] = {
        {"ctrl+shift+a", "Ctrl+Shift+A"},
        {"Shift+Ctrl+A", "Ctrl+Shift+A"},
        {"  CTRL+SHIFT+a  ", "Ctrl+Shift+A"},
        {"mod+alt+space", "Mod+Alt+Space"},
        {"Shift+Alt+Mod+v", "Mod+Alt+Shift+V"},
        {"Ctrl++", "Ctrl++"},
        {"++", "+"},
        {"+", std::nullopt},
        {"Ctrl+", std::nullopt},
        {"Ctrl++A", "Ctrl+A"},
        {"Cmd+A", std::nullopt},
        {"f12", "F12"},
        {"F024", "F24"},
        {"F25", std::nullopt},
        {"F0", std::nullopt},
        {"F1x", std::nullopt},
        {"f", "F"},
        {"F+3", std::nullopt},
        {"pageup", "PageUp"},
        {"Mod+\u00df", "Mod+SS"},
        {"Mod+\u00e9", "Mod+\u00c9"},
        {"Mod+\u00a0", std::nullopt},
        {"Alt+\t", std::nullopt},
        {" ctrl+A", "Ctrl+A"},
        {"Alt+ ctrl+A", std::nullopt},  // a piece is not trimmed
        {std::string_view("Mod+Alt+Shift+PageDown+Mod+Alt+Shift+PageDown+X"), std::nullopt},  // 49 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(normalize_chord(c.text), c.chord);
    }
}

TEST(Keymap, CustomBindingsComeBeforeRemovedAndDefaultChords)
{
    const engine::CommandTable table = engine::command_table_new();
    // An empty string stands for "no command found", which keeps a null spec from being
    // dereferenced and lets each lookup be compared as text.
    auto id_of = [&](const Keymap& keymap, std::string_view chord) {
        const engine::CommandSpec* spec = lookup_command_shortcut(keymap, table, chord);
        return spec ? std::string(spec->id) : std::string();
    };
    Keymap keymap;
    EXPECT_EQ(id_of(keymap, "Mod+B"), "format.bold");
    EXPECT_EQ(id_of(keymap, "shift+alt+mod+s"), "styles.pane") << "the stored chord is normalised too";
    keymap.assigned["Mod+Shift+B"] = "format.bold";
    // This chord has a default of its own, so the lookup below can show that an unknown id in
    // `assigned` does not hide that default.
    keymap.assigned["Mod+I"] = "no.suchCommand";
    keymap.removed.insert("Mod+B");
    EXPECT_EQ(id_of(keymap, "Mod+B"), "") << "switched off";
    EXPECT_EQ(id_of(keymap, "Mod+Shift+B"), "format.bold");
    EXPECT_EQ(id_of(keymap, "Mod+I"), "format.italic") << "a binding to an unknown command falls through";
    EXPECT_EQ(id_of(keymap, "Mod+"), "");

    // One entry of each list survives. In `assigned` the others fail by an empty command id, an
    // unknown modifier and a value that is no string; in `removed`, by a chord without a key and a
    // number. Bad entries are dropped one by one and do not spoil the good ones.
    const auto stored = json::Value::object(
        {{"assigned", json::Value::object({{"ctrl+shift+b", "format.bold"},
                                           {"Mod+J", ""},
                                           {"Nope+J", "format.italic"},
                                           {"Mod+K", 5}})},
         {"removed", json::Value::array({"mod+b", "Mod+", 7})}});
    const Keymap read = read_keymap(stored);
    EXPECT_EQ(read.assigned, (std::map<std::string, std::string>{{"Ctrl+Shift+B", "format.bold"}}));
    EXPECT_EQ(read.removed, (std::set<std::string>{"Mod+B"}));
    EXPECT_EQ(read_keymap(json::Value("keys")), Keymap{});

    // Only the first entries are read, in the stored object's key order.
    json::Object assigned;
    // These characters have no upper case, so normalising leaves 3000 different chords and none
    // merge before the limit is reached.
    for (char32_t i = 0; i < 3000; ++i)
        assigned.set("Mod+" + base::utf8::encode(U'\u4e00' + i), "format.bold");
    const json::Value many = json::Value::object({{"assigned", json::Value(std::move(assigned))}});
    const Keymap first = read_keymap(many);
    EXPECT_EQ(first.assigned.size(), kMaxKeymapEntries);
    // Index 1999 is the 2000th entry, so it is present only if reading did not stop earlier.
    EXPECT_TRUE(first.assigned.contains("Mod+" + base::utf8::encode(U'\u4e00' + 1999)));
}

TEST(KeyboardMap, ChordTextsAsTheKeymapStoresThem)
{
    Modifiers ctrl;
    // Both flags together mean that Ctrl is the command key; the chord then says "Mod" once and
    // has no "Ctrl" beside it.
    ctrl.ctrl = ctrl.command = true;
    Modifiers ctrl_alt_shift = ctrl;
    ctrl_alt_shift.alt = ctrl_alt_shift.shift = true;
    Modifiers shift;
    shift.shift = true;
    // A system with a separate command key: Ctrl is a modifier of its own there.
    Modifiers mac;
    mac.command = mac.mac_command = mac.ctrl = true;
    struct Case {
        Modifiers modifiers;
        std::string key;
        bool write_shift;
        std::string chord;
    };
    // With `write_shift` false a held Shift is left out of the text, so Ctrl+Alt+Shift and S give
    // "Mod+Alt+S". The key named "Plus" is written as "=".
    const Case cases[] = {
        {ctrl, "KeyS", true, "Mod+S"},
        {ctrl_alt_shift, "KeyS", true, "Mod+Alt+Shift+S"},
        {ctrl_alt_shift, "KeyS", false, "Mod+Alt+S"},
        {shift, "F3", true, "Shift+F3"},
        {{}, "F11", true, "F11"},
        {ctrl, "Plus", true, "Mod+="},
        {mac, "KeyS", true, "Mod+Ctrl+S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chord);
        const auto name = key_name(Key{c.key});
        ASSERT_TRUE(name);
        EXPECT_EQ(chord_text(c.modifiers, *name, c.write_shift), c.chord);
    }
    // A key without a name cannot form a chord. F13 is among them, although normalize_chord
    // accepts function keys up to F24 in a text.
    for (std::string_view unnamed : {"Slash", "Copy", "F13", "ShiftLeft", "Backtick", "Colon"})
        EXPECT_FALSE(key_name(Key{std::string(unnamed)})) << unnamed;
}

}
}
