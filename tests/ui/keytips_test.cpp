#include "ui/chrome/keytips.h"

#include "engine/command_spec.h"

#include <gtest/gtest.h>

#include <set>

using namespace calvera;
using namespace calvera::ui;

namespace {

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
    EXPECT_EQ(tab_keytip_letters("Table Design"), "JT");
    EXPECT_EQ(tab_keytip_letters("Home "), "");
    EXPECT_EQ(tab_keytip_letters("home"), "");
}

TEST(KeyTips, PreferredLetterComesFromABareOrAltShortcut)
{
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
    const std::vector<KeyTipTarget> targets = {
        {"x.quick", "{}", "Quick Parts", "a"}, {"x.bold", "{}", "Bold", "b"}, {"x.bolder", "{}", "Bold", "c"},
        {"x.quit", "{}", "Quit", "d"},         {"", "{}", "\xc2\xbb \xc2\xab", "e"},
    };
    const std::vector<std::string> tips = keytips_letters(table, targets);
    EXPECT_EQ(tips, (std::vector<std::string>{"U", "B", "O", "Q", "A"}));
}

TEST(KeyTips, EveryTargetOfTheMainTabsGetsADistinctTip)
{
    const engine::CommandTable table = engine::command_table_new();
    for (std::string_view tab : {"Home", "Insert", "Draw", "Design"}) {
        SCOPED_TRACE(tab);
        const std::vector<KeyTipTarget> targets = keytip_targets(tab);
        ASSERT_FALSE(targets.empty());
        const std::vector<std::string> tips = keytips_letters(table, targets);
        std::set<std::string> seen;
        for (std::size_t i = 0; i < tips.size(); ++i) {
            EXPECT_FALSE(tips[i].empty()) << targets[i].label;
            EXPECT_TRUE(seen.insert(tips[i]).second) << tips[i] << " twice";
            EXPECT_FALSE(tips[i].starts_with("?")) << targets[i].label;
        }
        // No tip is the start of another, so typing one never waits for a letter that cannot come.
        for (const std::string& a : tips) {
            for (const std::string& b : tips)
                EXPECT_TRUE(a == b || !b.starts_with(a)) << a << " and " << b;
        }
    }
    EXPECT_TRUE(keytip_targets("Mine").empty());
}
