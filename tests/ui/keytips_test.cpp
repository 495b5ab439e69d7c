/*
 * Checks the letters shown as key tips on the ribbon and the mode in which they are typed. The
 * first half works on plain data: a command table and a list of targets go into keytips_letters(),
 * which answers with one tip per target in the same order. The second half drives the mode through
 * AppState, where `keytips.phase` steps from Commands to Tabs to Off, either by the
 * "ui.keytips.back" command or by Escape in keytips_input(). That function edits the event list it
 * is given, so what remains in the list is what the page still receives.
 */
#include "ui/chrome/keytips.h"

#include "doc/construct.h"
#include "engine/command_spec.h"
#include "engine/executor.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace calvera;
using namespace calvera::ui;

namespace {

// Only id and shortcut are filled in and the other fields keep their defaults, so the letters in a
// test can depend on nothing but these two.
engine::CommandTable table_with(std::vector<std::pair<std::string_view, std::string_view>> commands)
{
    std::vector<engine::CommandSpec> specs;
    for (const auto& [id, shortcut] : commands)
        specs.push_back(engine::CommandSpec{.id = id, .shortcut = shortcut});
    return engine::build_command_index(std::move(specs));
}

}

TEST(KeyTips, TabLettersAreExact)
{
    EXPECT_EQ(tab_keytip_letters("Home"), "H");
    // "T" alone would not say which tab is meant by a reader of the ribbon, so a tip can have two
    // letters; a name that differs by a space or by case gets an empty string.
    EXPECT_EQ(tab_keytip_letters("Table Design"), "JT");
    EXPECT_EQ(tab_keytip_letters("Home "), "");
    EXPECT_EQ(tab_keytip_letters("home"), "");
}

TEST(KeyTips, PreferredLetterComesFromABareOrAltShortcut)
{
    // Where a shortcut lists alternatives, the first one decides: "K / Mod+K" gives K, but "Mod+B
    // / B" gives nothing although a bare B follows. The key must be a single letter, which rules
    // out "=" and F7, and it is returned in upper case.
    const auto table = table_with({{"a.q", "Alt+Q"}, {"a.lower", "Alt+q"}, {"a.eq", "Alt+="}, {"a.f7", "F7"},
                                   {"a.mod", "Mod+B / B"}, {"a.bare", "K / Mod+K"}, {"a.none", ""}});
    struct Case {
        std::string_view id;
        std::optional<char> letter;
    };
    const Case cases[] = {{"a.q", 'Q'}, {"a.lower", 'Q'}, {"a.eq", std::nullopt}, {"a.f7", std::nullopt},
                          {"a.mod", std::nullopt}, {"a.bare", 'K'}, {"a.none", std::nullopt},
                          {"no.such", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(command_keytip_letter(table, c.id), c.letter);
    }
}

TEST(KeyTips, LettersFromLabelsAvoidReservedOnes)
{
    // "Q" is some command's Alt+Q, so labels never take it; the shortcut's own command still does.
    const auto table = table_with({{"x.quit", "Alt+Q"}, {"x.quick", ""}, {"x.bold", ""}, {"x.bolder", ""}});
    // The targets are served in order. "Quick Parts" must skip the reserved Q and takes U. The
    // first "Bold" takes B, so the second moves on to O. "Quit" owns Alt+Q and gets Q. The last
    // label has no letter at all and falls back to A, which is still free.
    const std::vector<KeyTipTarget> targets = {
        {"x.quick", "{}", "Quick Parts", "a"}, {"x.bold", "{}", "Bold", "b"}, {"x.bolder", "{}", "Bold", "c"},
        {"x.quit", "{}", "Quit", "d"},         {"", "{}", "\xc2\xbb \xc2\xab", "e"},
    };
    const std::vector<std::string> tips = keytips_letters(table, targets);
    EXPECT_EQ(tips, (std::vector<std::string>{"U", "B", "O", "Q", "A"}));
}

TEST(KeyTips, EveryTargetOfTheMainTabsGetsADistinctTip)
{
    // The real table is used here, so a new command or shortcut can make this test fail through a
    // clash of letters.
    const engine::CommandTable table = engine::command_table_new();
    for (std::string_view tab : {"Home", "Insert", "Draw", "Design"}) {
        SCOPED_TRACE(tab);
        const std::vector<KeyTipTarget> targets = keytip_targets(tab);
        // Without this an empty list would pass the loops below without checking anything.
        ASSERT_FALSE(targets.empty());
        const std::vector<std::string> tips = keytips_letters(table, targets);
        std::set<std::string> seen;
        for (std::size_t i = 0; i < tips.size(); ++i) {
            EXPECT_FALSE(tips[i].empty()) << targets[i].label;
            // The insertion reports false for a tip already in the set, which is how a duplicate
            // shows.
            EXPECT_TRUE(seen.insert(tips[i]).second) << tips[i] << " twice";
            EXPECT_FALSE(tips[i].starts_with("?")) << targets[i].label;
        }
        // No tip is the start of another, so typing one never waits for a letter that cannot come.
        for (const std::string& a : tips) {
            // Equal tips are let through here because each tip also meets itself; real duplicates
            // are caught above.
            for (const std::string& b : tips)
                EXPECT_TRUE(a == b || !b.starts_with(a)) << a << " and " << b;
        }
    }
    // An unknown tab name gives no targets and is not an error.
    EXPECT_TRUE(keytip_targets("Mine").empty());
}

namespace {

KeyEvent press(std::string name, Modifiers modifiers = {})
{
    return KeyEvent{Key{std::move(name)}, true, false, modifiers};
}

KeyEvent release(std::string name) { return KeyEvent{Key{std::move(name)}, false, false, {}}; }

// Counts presses alone, since a key's release may rightly stay in the list after its press was
// taken out.
std::size_t presses(const std::vector<InputEvent>& events)
{
    return static_cast<std::size_t>(std::ranges::count_if(events, [](const InputEvent& e) {
        const auto* key = std::get_if<KeyEvent>(&e);
        return key && key->pressed;
    }));
}

}

// The step back is a command: the same from the keyboard as from any other caller.
TEST(KeyTips, StepBackCommandWalksOneLevelAtATime)
{
    AppState state{engine::session_new(doc::new_document())};
    struct Case {
        KeyTipPhase from;
        KeyTipPhase to;
        std::string answer;
    };
    // The last row shows that stepping back from Off stays at Off and still succeeds, so a caller
    // need not ask for the phase first.
    const Case cases[] = {
        {KeyTipPhase::Commands, KeyTipPhase::Tabs, R"({"phase":"tabs"})"},
        {KeyTipPhase::Tabs, KeyTipPhase::Off, R"({"phase":"off"})"},
        {KeyTipPhase::Off, KeyTipPhase::Off, R"({"phase":"off"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(keytip_phase_name(c.from)));
        state.keytips.phase = c.from;
        // A leftover letter makes the clearing visible; with an empty text the check below would
        // pass by itself.
        state.keytips.typed = "Z";
        const TabResult answer = dispatch_command(state, "ui.keytips.back", json::Value::object());
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_EQ(answer->to_compact(), c.answer);
        EXPECT_EQ(state.keytips.phase, c.to);
        if (c.from != c.to) {
            EXPECT_EQ(state.keytips.typed, "") << "a change of level forgets the letters typed";
        }
    }
}

// Escape reaches the key tips with or without modifiers held, and its press goes on neither to the
// page nor to a widget under the tips.
TEST(KeyTips, EscapeStepsBackWhateverModifiersAreHeld)
{
    AppState state{engine::session_new(doc::new_document())};
    const Modifiers none{}, ctrl{.ctrl = true, .command = true}, shift{.shift = true};
    // One state serves all three rounds, so the phase is set anew at the start of each. Two
    // Escapes then lead from Commands through Tabs to Off, and neither press may remain in the
    // list.
    for (const Modifiers& held : {none, ctrl, shift}) {
        SCOPED_TRACE(held.ctrl ? "ctrl" : held.shift ? "shift" : "none");
        state.keytips.phase = KeyTipPhase::Commands;
        std::vector<InputEvent> events{press("Escape", held), release("Escape")};
        keytips_input(state, events);
        EXPECT_EQ(state.keytips.phase, KeyTipPhase::Tabs);
        EXPECT_EQ(presses(events), 0u);
        events = {press("Escape", held), release("Escape")};
        keytips_input(state, events);
        EXPECT_EQ(state.keytips.phase, KeyTipPhase::Off);
        EXPECT_EQ(presses(events), 0u);
    }
    // With the mode off Escape is the page's.
    std::vector<InputEvent> events{press("Escape")};
    keytips_input(state, events);
    EXPECT_EQ(events.size(), 1u);
}

// Tips that show while the option is switched off, or while the File tab covers the ribbon, end
// before they can take a letter meant for elsewhere.
TEST(KeyTips, EndWhenSwitchedOffOrCovered)
{
    AppState state{engine::session_new(doc::new_document())};
    // The phase is set before the option goes off, to get tips that are already showing at that
    // moment.
    state.keytips.phase = KeyTipPhase::Tabs;
    ASSERT_TRUE(dispatch_command(state, "ui.keytips", json::Value::object({{"value", false}})));
    std::vector<InputEvent> events{press("KeyH"), TextEvent{"h"}};
    keytips_input(state, events);
    EXPECT_EQ(state.keytips.phase, KeyTipPhase::Off);
    EXPECT_EQ(events.size(), 2u) << "the letter is the page's again";

    // The option is switched on again so that the File tab alone can be what ends the mode in this
    // half.
    ASSERT_TRUE(dispatch_command(state, "ui.keytips", json::Value::object({{"value", true}})));
    state.keytips.phase = KeyTipPhase::Commands;
    state.backstage = true;
    events = {press("KeyH")};
    keytips_input(state, events);
    EXPECT_EQ(state.keytips.phase, KeyTipPhase::Off);
}
