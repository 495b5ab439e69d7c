/*
 * Tests the model behind ribbon and Quick Access Toolbar customization, first through edits to a
 * record in memory and then through its JSON form. A record holds departures from the default: an
 * empty tab list means the default ribbon and an unset toolbar the default toolbar. Editing a tab
 * writes out the full list, and a list that equals the default again collapses to empty. Refused
 * edits come back as error messages, which the tests compare word for word through error_of.
 */
#include "engine/ribbon_model.h"

#include "json/value.h"

#include <gtest/gtest.h>

#include <limits>

namespace calvera::engine {
namespace {

// Holds just these six ids, so any other, such as "no.such", is unknown to the functions that take
// the table.
CommandTable small_table()
{
    std::vector<CommandSpec> specs;
    for (std::string_view id : {"file.save", "edit.undo", "edit.redo", "format.bold", "format.italic", "insert.table"})
        specs.push_back(CommandSpec{.id = id});
    return build_command_index(std::move(specs));
}

std::vector<std::string> names(const std::vector<TabCustomization>& tabs)
{
    std::vector<std::string> out;
    for (const auto& tab : tabs)
        out.push_back(tab.name);
    return out;
}

// Takes any result type that has has_value and error. An unexpected success is recorded as a
// failure and gives an empty string, because there is no error to read.
std::string error_of(const auto& result)
{
    EXPECT_FALSE(result.has_value());
    return result.has_value() ? std::string() : result.error().message();
}

TEST(RibbonModel, EmptyRecordIsTheDefaultRibbonAndToolbar)
{
    RibbonCustomization record;
    auto tabs = ribbon_tabs(record);
    ASSERT_EQ(tabs.size(), 13u);
    EXPECT_EQ(tabs.front().name, "Home");
    EXPECT_EQ(tabs.back().name, "Help");
    EXPECT_EQ(qat_commands(record), (std::vector<std::string>{"file.save", "edit.undo", "edit.redo"}));
}

TEST(RibbonModel, HidingAndShowingReturnsToTheEmptyRecord)
{
    RibbonCustomization record;
    // Hiding one tab writes out all 13, because the record then has to carry the whole list and
    // its order.
    ASSERT_TRUE(set_tab_hidden(record, "Home", true));
    ASSERT_EQ(record.tabs.size(), 13u);
    EXPECT_TRUE(record.tabs[0].hidden);
    // Clearing the flag makes the list equal to the default, so it is dropped again rather than
    // stored.
    ASSERT_TRUE(set_tab_hidden(record, "Home", false));
    EXPECT_TRUE(record.tabs.empty());
    // Lookup is exact, though reserved names compare ignoring case.
    EXPECT_EQ(error_of(set_tab_hidden(record, "home", true)), "no tab `home`");
    EXPECT_TRUE(record.tabs.empty());
}

TEST(RibbonModel, NewTabsTakeNumberedNames)
{
    RibbonCustomization record;
    // The first unnamed tab has no number and the next one gets 2.
    EXPECT_EQ(new_custom_tab(record, std::nullopt, std::nullopt).value(), "New Tab");
    EXPECT_EQ(new_custom_tab(record, std::nullopt, std::nullopt).value(), "New Tab 2");
    // "home" clashes with the built-in Home when case is ignored, so it is numbered but keeps the
    // case it was typed in.
    EXPECT_EQ(new_custom_tab(record, "home", std::nullopt).value(), "home 2");
    // 13 built-in tabs and 3 new ones, which were appended at indexes 13 to 15.
    ASSERT_EQ(record.tabs.size(), 16u);
    EXPECT_EQ(record.tabs[13].name, "New Tab");
    EXPECT_TRUE(record.tabs[13].custom);
    ASSERT_EQ(record.tabs[13].groups.size(), 1u);
    EXPECT_EQ(record.tabs[13].groups[0].name, "New Group");
    // The last argument names the tab to follow, so "Mine" lands at index 1, right after Home.
    EXPECT_EQ(new_custom_tab(record, "Mine", "Home").value(), "Mine");
    EXPECT_EQ(record.tabs[1].name, "Mine");
    EXPECT_EQ(error_of(new_custom_tab(record, "X", "Nowhere")), "no tab `Nowhere`");
}

TEST(RibbonModel, NamesAreCleaned)
{
    // The control character is removed, and the white space at both ends is trimmed, the no-break
    // space included; the space inside the name stays.
    EXPECT_EQ(clean_ribbon_name("  \tSales\x01 Q1 \u00A0"), "Sales Q1");
    // With control characters and spaces gone nothing is left, which is reported as no name rather
    // than as an empty string.
    EXPECT_EQ(clean_ribbon_name(" \x07\t\u0085 "), std::nullopt);
    std::string seventy(70, 'a');
    // Longer names are cut to 64 characters, not refused.
    EXPECT_EQ(clean_ribbon_name(seventy)->size(), 64u);
    // Characters, not bytes, are counted.
    std::string arabic;
    for (int i = 0; i < 70; ++i)
        arabic += "\u0628";
    // This letter takes two bytes in UTF-8, so 64 characters make 128 bytes.
    EXPECT_EQ(clean_ribbon_name(arabic)->size(), 128u);

    RibbonCustomization record;
    EXPECT_EQ(error_of(new_custom_tab(record, " \x02 ", std::nullopt)), "a tab needs a name");
    EXPECT_EQ(error_of(new_custom_group(record, "Home", "\t")), "a group needs a name");
    EXPECT_EQ(error_of(rename_ribbon_item(record, "Home", std::nullopt, " ")), "the new name is empty");
    // Ignoring case goes beyond ASCII: the accented capital and small letters match.
    EXPECT_TRUE(names_equal_ignoring_case("\u00C9t\u00C9", "\u00E9t\u00E9"));
}

TEST(RibbonModel, NormalisationKeepsBuiltInsInCanonicalPlaces)
{
    RibbonCustomization record;
    // The 12 missing built-ins are filled in around the two given tabs. Sales stays directly
    // before Review, so Mailings, which comes before Review by default, ends up ahead of Sales.
    record.tabs = {{.name = "Sales", .custom = true}, {.name = "Review"}};
    normalize_ribbon_tabs(record);
    EXPECT_EQ(names(record.tabs),
              (std::vector<std::string>{"Home", "Insert", "Draw", "Design", "Layout", "References", "Mailings", "Sales",
                                        "Review", "Language", "View", "Developer", "Zotero", "Help"}));

    RibbonCustomization odd;
    odd.tabs = {{.name = "File"}, {.name = "home"}, {.name = "table design", .custom = true},
                {.name = "Sales", .custom = true}, {.name = "SALES", .custom = true}};
    normalize_ribbon_tabs(odd);
    auto got = names(odd.tabs);
    // 13 built-ins and one Sales make 14, so File, the lower-case home, "table design" and the
    // second SALES add no tabs of their own.
    ASSERT_EQ(got.size(), 14u);
    // With no built-in tab before it, Home goes to the front and the others follow it.
    EXPECT_EQ(got[0], "Home");
    EXPECT_EQ(got[12], "Help");
    EXPECT_EQ(got[13], "Sales");
}

TEST(RibbonModel, MovesClampWithoutOverflow)
{
    // The extreme steps show that the target is clamped without signed overflow: 3 + kMax doesn't
    // fit in 64 bits, yet must give 4, the last of five places.
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        std::size_t index;
        std::int64_t by;
        std::size_t target;
    };
    const Case cases[] = {{2, 1, 3}, {2, -1, 1}, {2, 0, 2}, {0, -5, 0}, {4, 9, 4}, {3, kMax, 4}, {1, kMin, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.by);
        EXPECT_EQ(move_target(c.index, 5, c.by), c.target);
    }

    RibbonCustomization record;
    // Moving Help to the front and then to the end restores the default order, so the record is
    // empty again.
    ASSERT_TRUE(move_ribbon_item(record, "Help", std::nullopt, std::nullopt, kMin));
    EXPECT_EQ(record.tabs.front().name, "Help");
    ASSERT_TRUE(move_ribbon_item(record, "Help", std::nullopt, std::nullopt, kMax));
    EXPECT_TRUE(record.tabs.empty());
}

TEST(RibbonModel, GroupCommands)
{
    auto table = small_table();
    RibbonCustomization record;
    ASSERT_EQ(new_custom_group(record, "Home", std::nullopt).value(), "New Group");
    // Group names clash ignoring case, as tab names do, so the second one is numbered.
    EXPECT_EQ(new_custom_group(record, "Home", "new group").value(), "new group 2");
    EXPECT_TRUE(add_group_command(record, table, "Home", "New Group", "format.bold", std::nullopt).value());
    // An anchor that isn't in the group is no error: the command goes to the end. The next call
    // names a present anchor, so format.italic lands right after format.bold and ahead of
    // insert.table.
    EXPECT_TRUE(add_group_command(record, table, "Home", "New Group", "insert.table", "nope").value());
    EXPECT_TRUE(add_group_command(record, table, "Home", "New Group", "format.italic", "format.bold").value());
    auto before = record;
    // Adding a command the group already has succeeds with false and changes nothing, unlike an
    // unknown command, which is an error.
    EXPECT_FALSE(add_group_command(record, table, "Home", "New Group", "format.bold", std::nullopt).value());
    EXPECT_EQ(record, before);
    EXPECT_EQ(record.tabs[0].groups[0].commands,
              (std::vector<std::string>{"format.bold", "format.italic", "insert.table"}));

    EXPECT_EQ(error_of(add_group_command(record, table, "Home", "New Group", "no.such", std::nullopt)),
              "unknown command `no.such`");
    EXPECT_EQ(error_of(add_group_command(record, table, "Home", "Other", "format.bold", std::nullopt)),
              "tab `Home` has no custom group `Other`");
    EXPECT_EQ(error_of(remove_ribbon_item(record, "Home", "New Group", "edit.undo")),
              "`New Group` doesn't have `edit.undo`");
    EXPECT_EQ(error_of(remove_ribbon_item(record, "Home", std::nullopt, std::nullopt)),
              "`Home` is a built-in tab: hide it instead");
    EXPECT_EQ(error_of(rename_ribbon_item(record, "Home", std::nullopt, "Start")),
              "`Home` is a built-in tab and keeps its name");
    // The new name matches the other group, "New Group", when case is ignored.
    EXPECT_EQ(error_of(rename_ribbon_item(record, "Home", "new group 2", "NEW GROUP")),
              "`Home` already has a group named `NEW GROUP`");
    // Compares with the copy taken earlier, so none of the refused edits above may have changed
    // the record.
    EXPECT_EQ(record, before);

    // Changing just the case of a group's own name is allowed; a clash counts against the other
    // groups.
    EXPECT_EQ(rename_ribbon_item(record, "Home", "New Group", "NEW GROUP").value(), "NEW GROUP");
    // insert.table is at index 2, so a step of -2 brings it to the front.
    ASSERT_TRUE(move_ribbon_item(record, "Home", "NEW GROUP", "insert.table", -2));
    EXPECT_EQ(record.tabs[0].groups[0].commands.front(), "insert.table");
    ASSERT_TRUE(remove_ribbon_item(record, "Home", "NEW GROUP", std::nullopt));
    ASSERT_TRUE(remove_ribbon_item(record, "Home", "new group 2", std::nullopt));
    // With both custom groups gone, Home is back to its default and the list collapses.
    EXPECT_TRUE(record.tabs.empty());
}

TEST(RibbonModel, CustomTabRenameAndRemove)
{
    RibbonCustomization record;
    ASSERT_TRUE(new_custom_tab(record, "Sales", std::nullopt));
    ASSERT_TRUE(new_custom_tab(record, "Costs", std::nullopt));
    // A custom tab can't take the name of a built-in tab or of another custom one, whatever the
    // case.
    EXPECT_EQ(error_of(rename_ribbon_item(record, "Sales", std::nullopt, "help")), "there is already a tab named `help`");
    EXPECT_EQ(error_of(rename_ribbon_item(record, "Sales", std::nullopt, "COSTS")), "there is already a tab named `COSTS`");
    EXPECT_EQ(rename_ribbon_item(record, "Sales", std::nullopt, "SALES").value(), "SALES");
    ASSERT_TRUE(remove_ribbon_item(record, "SALES", std::nullopt, std::nullopt));
    ASSERT_TRUE(remove_ribbon_item(record, "Costs", std::nullopt, std::nullopt));
    EXPECT_TRUE(record.tabs.empty());
}

TEST(RibbonModel, Limits)
{
    auto table = small_table();
    RibbonCustomization record;
    // 13 built-ins and 51 custom tabs reach the limit of 64. The first has no number, so the last
    // is "New Tab 51".
    for (int i = 0; i < 51; ++i)
        ASSERT_TRUE(new_custom_tab(record, std::nullopt, std::nullopt));
    EXPECT_EQ(record.tabs.size(), 64u);
    EXPECT_EQ(record.tabs.back().name, "New Tab 51");
    EXPECT_EQ(error_of(new_custom_tab(record, std::nullopt, std::nullopt)), "too many tabs");

    // 64 groups fit on one tab and the next is refused.
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(new_custom_group(record, "Home", std::nullopt));
    EXPECT_EQ(error_of(new_custom_group(record, "Home", std::nullopt)), "too many groups on this tab");

    // Fills the group directly, since adding through the function would refuse both unknown ids
    // and repeats. format.bold is known and not in the group, so the refusal comes from the count
    // of 200.
    record.tabs[0].groups[0].commands.assign(200, "x");
    EXPECT_EQ(error_of(add_group_command(record, table, "Home", "New Group", "format.bold", std::nullopt)),
              "too many commands in this group");
    record.qat = std::vector<std::string>(200, "x");
    EXPECT_EQ(error_of(qat_add(record, table, "format.bold")), "the Quick Access Toolbar is full");
}

TEST(RibbonModel, Toolbar)
{
    auto table = small_table();
    RibbonCustomization record;
    // file.save is already on the default toolbar, so nothing is added and the toolbar stays
    // unset, still following the default.
    EXPECT_FALSE(qat_add(record, table, "file.save").value());
    EXPECT_FALSE(record.qat.has_value());
    EXPECT_FALSE(qat_remove(record, "format.bold"));
    EXPECT_FALSE(record.qat.has_value());
    EXPECT_EQ(error_of(qat_add(record, table, "no.such")), "unknown command `no.such`");
    EXPECT_EQ(error_of(qat_move(record, "format.bold", 1)), "`format.bold` isn't on the Quick Access Toolbar");
    // A move by 0 still writes the toolbar out in full: unlike the tab list, one equal to the
    // default is kept here.
    ASSERT_TRUE(qat_move(record, "file.save", 0));
    EXPECT_EQ(record.qat, (std::vector<std::string>{"file.save", "edit.undo", "edit.redo"}));
    EXPECT_TRUE(qat_add(record, table, "format.bold").value());
    // The step is clamped, so -10 from the last place stops at the front.
    ASSERT_TRUE(qat_move(record, "format.bold", -10));
    EXPECT_EQ(record.qat->front(), "format.bold");
    EXPECT_TRUE(qat_remove(record, "edit.undo"));
    EXPECT_EQ(record.qat, (std::vector<std::string>{"format.bold", "file.save", "edit.redo"}));
    EXPECT_TRUE(record.tabs.empty());
}

json::Value parse(std::string_view text) { return json::parse(text).value(); }

TEST(RibbonCustomizationJson, ReadsTolerantly)
{
    // Values of the wrong type and missing fields read as an empty record rather than as an error.
    for (std::string_view text : {"null", "true", "\"x\"", "[]", "{}", "{\"tabs\":[]}", "{\"qat\":\"file.save\"}"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ribbon_customize(parse(text)), RibbonCustomization{});
    }

    // At 129 characters this id is too long to be kept, so it must be missing from the commands
    // read below.
    std::string long_id(129, 'a');
    auto record = ribbon_customize(parse(R"({"tabs":[
        {"name":"  Sales ", "custom":true, "hidden":"yes", "groups":[
            {"name":"One","commands":["format.bold","","format.bold",7,")" + long_id + R"(","edit.undo"]},
            {"name":"ONE","commands":["x"]},
            {"name":"Two"},
            {"name":" "}]},
        {"custom":true}, {"name":5}, {"name":"   "}, 3,
        {"name":"Home", "hidden":true, "custom":1}],
        "qat":[]})"));
    // 13 built-ins and Sales; the entries with no name, a number for a name, a blank name or no
    // object at all are skipped. Sales comes before Home in the input and keeps that place.
    ASSERT_EQ(record.tabs.size(), 14u);
    const auto& sales = record.tabs[0];
    EXPECT_EQ(sales.name, "Sales");
    EXPECT_TRUE(sales.custom);
    // "yes" isn't a JSON true, so the tab stays visible; likewise "custom":1 doesn't make Home a
    // custom tab.
    EXPECT_FALSE(sales.hidden);
    // "ONE" repeats "One" when case is ignored and the last group has a blank name, so just "One"
    // and "Two" remain.
    ASSERT_EQ(sales.groups.size(), 2u);
    // The empty id, the repeated format.bold, the number and the overlong id are dropped, and the
    // rest keep their order.
    EXPECT_EQ(sales.groups[0].commands, (std::vector<std::string>{"format.bold", "edit.undo"}));
    EXPECT_TRUE(sales.groups[1].commands.empty());
    EXPECT_EQ(record.tabs[1].name, "Home");
    EXPECT_TRUE(record.tabs[1].hidden);
    EXPECT_FALSE(record.tabs[1].custom);
    // An empty array is a toolbar with nothing on it, which differs from an unset one that means
    // the default.
    ASSERT_TRUE(record.qat.has_value());
    EXPECT_TRUE(record.qat->empty());
}

TEST(RibbonCustomizationJson, LimitsWhileReading)
{
    json::Value tabs = json::Value::array();
    for (int i = 0; i < 70; ++i)
        tabs.push(json::Value::object({{"name", "T" + std::to_string(i)}, {"custom", true}}));
    json::Value value = json::Value::object();
    value.set("tabs", tabs);
    auto record = ribbon_customize(value);
    // Reading keeps 64 of the 70 custom tabs and then adds the 13 missing built-ins, giving 77.
    // That is past the limit for new tabs, so the next one is refused.
    EXPECT_EQ(record.tabs.size(), 64u + 13u);
    EXPECT_EQ(error_of(new_custom_tab(record, std::nullopt, std::nullopt)), "too many tabs");
}

TEST(RibbonCustomizationJson, RoundTrips)
{
    auto table = small_table();
    RibbonCustomization record;
    ASSERT_TRUE(set_tab_hidden(record, "Draw", true));
    // Sales goes in after Home, which moves Draw from index 2 to 3, where it is read below.
    ASSERT_TRUE(new_custom_tab(record, "Sales", "Home"));
    ASSERT_TRUE(add_group_command(record, table, "Sales", "New Group", "format.bold", std::nullopt));
    ASSERT_TRUE(qat_add(record, table, "insert.table"));
    json::Value written = ribbon_customization_to_json(record);
    EXPECT_EQ(ribbon_customize(written), record);
    // Fields with their default value are left out, so an unchanged built-in tab is written as its
    // name alone. Keys come out in alphabetical order, which these exact strings rely on.
    EXPECT_EQ(tab_customization_to_json(record.tabs[0]).to_compact(), R"({"name":"Home"})");
    EXPECT_EQ(tab_customization_to_json(record.tabs[1]).to_compact(),
              R"({"custom":true,"groups":[{"commands":["format.bold"],"name":"New Group"}],"name":"Sales"})");
    EXPECT_EQ(tab_customization_to_json(record.tabs[3]).to_compact(), R"({"hidden":true,"name":"Draw"})");
    EXPECT_EQ(ribbon_customization_to_json(RibbonCustomization{}).to_compact(), "{}");

    // A list equal to the default, with no toolbar, reads as the empty record.
    json::Value plain = json::Value::object();
    json::Value defaults = json::Value::array();
    // Spells out the default tabs in full, to show that reading collapses them just as editing
    // does.
    for (const auto& tab : default_ribbon_tab_list())
        defaults.push(tab_customization_to_json(tab));
    plain.set("tabs", defaults);
    EXPECT_EQ(ribbon_customize(plain), RibbonCustomization{});
}

}
}
