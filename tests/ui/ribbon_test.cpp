#include "ui/ribbon.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "fonts/font_db.h"
#include "ui/control_dispatch.h"
#include "ui/font_family_cache.h"
#include "ui/ribbon_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

struct Span {
    float left;
    float right;
};

void expect_spans(const std::vector<Rect>& boxes, const std::vector<Span>& expected)
{
    ASSERT_EQ(boxes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(boxes[i].min.x, expected[i].left);
        EXPECT_FLOAT_EQ(boxes[i].max.x, expected[i].right);
        EXPECT_FLOAT_EQ(boxes[i].height(), kItemRowHeight);
    }
}

TEST(RibbonRows, FontRowsPlaceTheirItemsWithTheirGaps)
{
    // Font box 150, size box 52, 3 more before Increase Font Size, the 34-wide Change Case menu.
    expect_spans(place_item_row(font_name_size_items(), 0, 0, false),
                 {{0, 150}, {151, 203}, {207, 231}, {232, 256}, {257, 291}, {292, 316}, {317, 341}});
    // Split buttons are 24 + 11 wide; 4 more before the Text Effects and Typography menu.
    expect_spans(place_item_row(character_format_items(), 0, 0, false),
                 {{0, 24}, {25, 49}, {50, 85}, {86, 110}, {111, 135}, {136, 160}, {161, 185}, {186, 210},
                  {215, 249}, {250, 285}, {286, 321}});
}

TEST(RibbonRows, ParagraphRowsPlaceTheirItemsWithTheirGaps)
{
    expect_spans(place_item_row(paragraph_list_items(), 0, 0, false),
                 {{0, 35}, {36, 71}, {72, 107}, {112, 136}, {137, 161}, {166, 190}, {191, 215}, {220, 244},
                  {245, 269}});
    expect_spans(place_item_row(paragraph_alignment_items(), 0, 0, false),
                 {{0, 24}, {25, 49}, {50, 74}, {75, 99}, {104, 138}, {139, 174}, {175, 210}});
}

TEST(RibbonRows, RightToLeftRowsMirrorFromTheRightEdge)
{
    const auto ltr = place_item_row(character_format_items(), 0, 10, false);
    const auto rtl = place_item_row(character_format_items(), 500, 10, true);
    ASSERT_EQ(ltr.size(), rtl.size());
    for (std::size_t i = 0; i < ltr.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(rtl[i].max.x, 500 - ltr[i].min.x);
        EXPECT_FLOAT_EQ(rtl[i].min.x, 500 - ltr[i].max.x);
        EXPECT_FLOAT_EQ(rtl[i].min.y, 10);
    }
    // The main part of a split button stands on the leading side.
    const Rect underline = rtl[2];
    EXPECT_FLOAT_EQ(split_parts(underline, true).main.max.x, underline.max.x);
    EXPECT_FLOAT_EQ(split_parts(underline, true).arrow.min.x, underline.min.x);
    EXPECT_FLOAT_EQ(split_parts(ltr[2], false).main.min.x, ltr[2].min.x);
    EXPECT_FLOAT_EQ(split_parts(ltr[2], false).main.width(), kSplitMainWidth);
}

TEST(RibbonFormatState, BoxTextsAndCheckedItems)
{
    const json::Value state = json::Value::object(
        {{"bold", true}, {"italic", false}, {"underline", "yes"}, {"size", 10.5}, {"font", "Amiri"}});
    EXPECT_EQ(font_size_text(state), "10.5");
    EXPECT_EQ(font_size_text(json::Value::object({{"size", 11}})), "11");
    EXPECT_EQ(font_size_text(json::Value::object({{"size", 11.0}})), "11");
    EXPECT_EQ(font_name_text(state), "Amiri");
    // A selection over several fonts and sizes has neither key: both boxes are empty.
    EXPECT_EQ(font_size_text(json::Value::object()), "");
    EXPECT_EQ(font_name_text(json::Value::object()), "");
    EXPECT_EQ(font_size_text(json::Value("12")), "");

    RibbonInputs inputs;
    inputs.format_state = state;
    struct Case {
        std::string_view command;
        bool checked;
    };
    const Case cases[] = {
        {"format.bold", true},
        {"format.italic", false},
        {"format.underline", false},  // a value of another type counts as not set
        {"format.strikethrough", false},
        {"format.enclose", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        bool found = false;
        for (const RibbonItemSpec& item : character_format_items()) {
            if (item.command == c.command) {
                found = true;
                EXPECT_EQ(item_checked(item, inputs), c.checked);
            }
        }
        EXPECT_TRUE(found);
    }
    inputs.format_state = json::Value(true);
    EXPECT_FALSE(item_checked(character_format_items()[0], inputs));
}

TEST(RibbonFormatState, SizeBoxReadsTypedNumbers)
{
    struct Case {
        std::string_view text;
        std::optional<json::Value> sent;
    };
    const Case cases[] = {
        {" 13 ", json::Value(13.0)},
        {"10.5", json::Value(10.5)},
        {"+9", json::Value(9.0)},
        {"abc", std::nullopt},
        {"12pt", std::nullopt},
        {"", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", json::Value(nullptr)},
        {"1e400", json::Value(nullptr)},
        {"-4", json::Value(-4.0)},  // the command reports sizes out of range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(font_size_param(c.text), c.sent);
    }
    const std::vector<std::string> sizes = font_size_choices();
    ASSERT_EQ(sizes.size(), 17u);
    EXPECT_EQ(sizes[3], "10.5");
    EXPECT_EQ(sizes[4], "11");
    EXPECT_EQ(sizes.back(), "72");
}

TEST(RibbonParagraph, AlignmentButtonsFollowThePhysicalSide)
{
    struct Case {
        std::uint8_t stored;
        bool rtl;
        std::uint8_t side;
    };
    const Case cases[] = {
        {0, false, 0}, {0, true, 2},  // start: the right side of a right-to-left paragraph
        {2, false, 2}, {2, true, 0}, {1, true, 1}, {3, true, 3},
        {4, false, 255},               // distributed checks none of the four
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.stored) << (c.rtl ? " rtl" : " ltr"));
        EXPECT_EQ(physical_alignment(c.stored, c.rtl), c.side);
    }

    RibbonInputs inputs;
    inputs.paragraph.alignment = 2;
    inputs.paragraph.numbered = true;
    inputs.paragraph.multilevel = true;
    std::vector<std::string_view> checked;
    for (auto row : {paragraph_list_items(), paragraph_alignment_items()}) {
        for (const RibbonItemSpec& item : row) {
            if (item_checked(item, inputs))
                checked.push_back(item.command);
        }
    }
    // Numbering and Multilevel List each show their own flag; a left-to-right paragraph checks
    // the left-to-right button.
    EXPECT_EQ(checked, (std::vector<std::string_view>{"para.numbering", "para.multilevel", "para.ltr",
                                                      "para.alignRight"}));
}

TEST(RibbonTabStrip, OverflowHidesOrdinaryTabsFromTheEnd)
{
    // Tabs of 40-point labels plan 60 points each.
    auto tabs = [](std::vector<bool> contextual) {
        std::vector<TabPlanInput> out;
        for (bool c : contextual)
            out.push_back({40, c});
        return out;
    };
    struct Case {
        std::string_view name;
        std::vector<TabPlanInput> tabs;
        float available;
        std::vector<bool> visible;
        bool overflow;
    };
    const Case cases[] = {
        {"all fit", tabs({false, false, false}), 180, {true, true, true}, false},
        {"the last leaves", tabs({false, false, false}), 179, {true, true, false}, true},
        // 120 + 26 fits in 146: one tab goes, not two.
        {"room for the button", tabs({false, false, false}), 146, {true, true, false}, true},
        {"two leave", tabs({false, false, false}), 145, {true, false, false}, true},
        {"contextual stays", tabs({false, false, true}), 146, {true, false, true}, true},
        {"everything ordinary goes", tabs({false, false, true, true}), 10, {false, false, true, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TabStripPlan plan = plan_tab_strip(c.tabs, c.available);
        EXPECT_EQ(plan.visible, c.visible);
        EXPECT_EQ(plan.overflow, c.overflow);
    }
}

TEST(RibbonTabStrip, ContextualNamesAndPlacement)
{
    EXPECT_TRUE(is_contextual_tab({"Picture Format", false}));
    EXPECT_FALSE(is_contextual_tab({"Picture Format", true}));  // the user's own tab of that name
    EXPECT_FALSE(is_contextual_tab({"Home", false}));

    const std::vector<TabPlanInput> tabs = {{30, false}, {40, false}, {50, false}};
    const TabStripPlan plan = plan_tab_strip(tabs, 140);
    const TabStripBoxes ltr = place_tab_strip(tabs, plan, 8, 148, 0, false);
    ASSERT_TRUE(ltr.tabs[0] && ltr.tabs[1] && !ltr.tabs[2] && ltr.overflow);
    EXPECT_FLOAT_EQ(ltr.tabs[0]->min.x, 8);
    EXPECT_FLOAT_EQ(ltr.tabs[0]->width(), 48);
    EXPECT_FLOAT_EQ(ltr.tabs[1]->min.x, 58);
    EXPECT_FLOAT_EQ(ltr.overflow->min.x, 118);
    EXPECT_FLOAT_EQ(ltr.overflow->width(), kOverflowButtonWidth);
    EXPECT_FLOAT_EQ(ltr.tabs[0]->height(), kTabHeight);

    const TabStripBoxes rtl = place_tab_strip(tabs, plan, 8, 148, 0, true);
    ASSERT_TRUE(rtl.tabs[0] && rtl.tabs[1] && rtl.overflow);
    EXPECT_FLOAT_EQ(rtl.tabs[0]->max.x, 148);
    EXPECT_FLOAT_EQ(rtl.tabs[1]->max.x, 98);
    EXPECT_LT(rtl.overflow->max.x, rtl.tabs[1]->min.x);
}

TEST(RibbonTabStrip, SelectionStaysValid)
{
    const std::vector<RibbonTabEntry> tabs = default_ribbon_tabs();
    ASSERT_EQ(tabs.size(), 14u);
    EXPECT_EQ(tabs.front().name, "File");
    EXPECT_EQ(valid_ribbon_tab(tabs, "Review"), "Review");
    EXPECT_EQ(valid_ribbon_tab(tabs, "Removed"), "Home");
    const std::vector<RibbonTabEntry> without_home = {{"File", false}, {"Mine", true}};
    EXPECT_EQ(valid_ribbon_tab(without_home, "Gone"), "Mine");
    EXPECT_EQ(valid_ribbon_tab(std::vector<RibbonTabEntry>{{"File", false}}, "Gone"), "Home");
}

TEST(RibbonGroups, WidthsAndPlacement)
{
    EXPECT_FLOAT_EQ(group_min_width(0, false), 10);
    EXPECT_FLOAT_EQ(group_min_width(50, true), 72);
    EXPECT_EQ(tab_group_keys("Home")[1], "Font");
    EXPECT_EQ(tab_group_keys("Unknown").data(), tab_group_keys("Home").data());
    EXPECT_TRUE(group_has_launcher("References", "Footnotes"));
    EXPECT_FALSE(group_has_launcher("Home", "Font"));

    // A caption wider than the items widens the group; an empty group is its caption's width.
    const std::vector<float> content = {100, 20, 0};
    const std::vector<float> least = {60, 50, 10};
    const std::vector<GroupBox> ltr = place_groups(content, least, 8, 34, false);
    ASSERT_EQ(ltr.size(), 3u);
    EXPECT_FLOAT_EQ(ltr[0].frame.min.x, 8);
    EXPECT_FLOAT_EQ(ltr[0].frame.width(), 100);
    EXPECT_FLOAT_EQ(ltr[0].separator_x, 113);
    EXPECT_FLOAT_EQ(ltr[1].frame.min.x, 121);  // separator, 6 after it, 2 between groups
    EXPECT_FLOAT_EQ(ltr[1].frame.width(), 50);
    EXPECT_FLOAT_EQ(ltr[2].frame.width(), 10);
    EXPECT_FLOAT_EQ(ltr[0].frame.min.y, 34);
    EXPECT_FLOAT_EQ(ltr[0].frame.height(), 84);

    const std::vector<GroupBox> rtl = place_groups(content, least, 1000, 34, true);
    EXPECT_FLOAT_EQ(rtl[0].frame.max.x, 1000);
    EXPECT_FLOAT_EQ(rtl[0].separator_x, 895);
    EXPECT_FLOAT_EQ(rtl[1].frame.max.x, 887);
}

TEST(FontFamilyCache, PickerNamesSortWithoutCaseAndDropExactRepeats)
{
    EXPECT_EQ(sorted_picker_names({"times", "Arial", "Amiri Quran", "Amiri", "arial", "Arial", "Écran"}),
              (std::vector<std::string>{"Amiri", "Amiri Quran", "Arial", "arial", "Arial", "times", "Écran"}));
}

TEST(FontFamilyCache, OffersTheStyleFamiliesAndKeepsTheListUntilTheFacesChange)
{
    FontFamilyCache cache;
    const std::vector<std::string> list = font_family_list(cache, fonts::font_db(), "en");
    EXPECT_NE(std::ranges::find(list, "Aptos"), list.end());
    EXPECT_NE(std::ranges::find(list, "Aptos Display"), list.end());
    EXPECT_EQ(std::ranges::find_if(list, [](const std::string& n) { return n.starts_with('.'); }), list.end());
    EXPECT_EQ(sorted_picker_names(list), list);
    EXPECT_EQ(cache.language, "en");
    EXPECT_EQ(cache.generation, fonts::font_generation(fonts::font_db()));
    // A name the cache has no localised form of stays as given.
    EXPECT_EQ(font_family_of_localised(cache, "No Such Family"), "No Such Family");
    EXPECT_EQ(font_display_name(cache, fonts::font_db(), "en", "No Such Family"), "No Such Family");
}

TEST(RibbonCommands, TabsAndCollapsing)
{
    AppState state{engine::session_new(doc::new_document())};
    struct Case {
        json::Value params;
        std::string answer;
        std::string tab;
        bool backstage;
    };
    const Case cases[] = {
        {json::Value::object({{"tab", "Review"}}), R"({"tab":"Review"})", "Review", false},
        {json::Value::object({{"tab", "File"}}), R"({"tab":"Review"})", "Review", true},  // File opens the view only
        {json::Value::object(), R"({"tab":"Home"})", "Home", false},
        {json::Value(3), R"({"tab":"Home"})", "Home", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.to_compact());
        const TabResult result = dispatch_command(state, "ui.tab", c.params);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->to_compact(), c.answer);
        EXPECT_EQ(state.ribbon_tab, c.tab);
        EXPECT_EQ(state.backstage, c.backstage);
    }
    EXPECT_FALSE(ribbon_collapsed(state));
    EXPECT_EQ(dispatch_command(state, "ui.collapseRibbon", json::Value::object())->to_compact(), R"({"collapsed":true})");
    EXPECT_TRUE(ribbon_collapsed(state));
    EXPECT_EQ(dispatch_command(state, "ui.collapseRibbon", json::Value::object())->to_compact(),
              R"({"collapsed":false})");
    EXPECT_FALSE(ribbon_command(state, "ui.other", json::Value::object()));
}

TEST(RibbonCommands, EnabledStateAndParagraphState)
{
    AppState state{engine::session_new(doc::new_document())};
    EXPECT_TRUE(is_command_enabled(state, "format.bold"));
    EXPECT_TRUE(is_command_enabled(state, "ui.anything"));
    EXPECT_FALSE(is_command_enabled(state, "format.noSuchCommand"));

    EXPECT_EQ(caret_paragraph_state(state.session), ParagraphState{});
    ASSERT_TRUE(engine::execute(state.session, "para.rtl", json::Value::object()));
    ParagraphState rtl = caret_paragraph_state(state.session);
    EXPECT_TRUE(rtl.rtl);
    EXPECT_EQ(rtl.alignment, 2);  // a start-aligned right-to-left paragraph stands at the right
    ASSERT_TRUE(engine::execute(state.session, "para.bullets", json::Value::object()));
    EXPECT_TRUE(caret_paragraph_state(state.session).bulleted);
}

}
}
