// The options bar's vocabulary: the buttons of each context at each width, the typography strip's
// room, the size box's text and the recent fonts list.

#include "ui/chrome/options_bar_model.h"

#include <gtest/gtest.h>

#include <limits>

namespace calvera::ui {
namespace {

// As the bar widens, the typography strip takes over commands, and those then leave the button
// list. The four it shows at 900 account for the drop from 16 to 12.
TEST(OptionsBar, TextButtonsFollowTheWidth)
{
    using enum OptionsBarContext;
    const auto at_899 = options_bar_commands(Text, 899);
    ASSERT_EQ(at_899.size(), 16u);
    EXPECT_EQ(at_899.front(), "format.bold");
    const auto at_900 = options_bar_commands(Text, 900);
    ASSERT_EQ(at_900.size(), 12u);
    EXPECT_EQ(at_900.front(), "format.strikethrough") << "the strip shows bold, italic and underline";
    EXPECT_EQ(std::ranges::count(at_900, "format.color"), 0);
    const auto arabic = options_bar_commands(ArabicText, 599);
    ASSERT_EQ(arabic.size(), 16u);
    EXPECT_EQ(arabic.front(), "format.fontDialog");
    EXPECT_EQ(arabic[1], "format.bold");
    EXPECT_EQ(options_bar_commands(ArabicText, 1200).size(), 12u);
    // A NaN width gives the list of a narrow bar, starting with the font dialog, rather than that
    // of a wide one.
    EXPECT_EQ(options_bar_commands(Text, std::numeric_limits<float>::quiet_NaN()).front(), "format.fontDialog");
    // One width for each of the three strip sizes; these contexts have no strip, so their counts
    // must not change.
    for (const float width : {100.0f, 700.0f, 2000.0f}) {
        EXPECT_EQ(options_bar_commands(Table, width).size(), 14u);
        EXPECT_EQ(options_bar_commands(Document, width).size(), 10u);
        EXPECT_EQ(options_bar_commands(Pictures, width).size(), 12u);
        EXPECT_EQ(options_bar_commands(Shapes, width).size(), 12u);
        EXPECT_EQ(options_bar_commands(Object, width).size(), 3u);
    }
    EXPECT_EQ(options_bar_label(ArabicText), "Arabic Text");
}

// Both limits belong to the larger mode: 900 is already Wide and 600 already Medium. A context
// without text gets no strip however wide the bar is.
TEST(OptionsBar, TypographyModes)
{
    using enum OptionsBarContext;
    EXPECT_EQ(typography_mode(Text, 900), TypographyMode::Wide);
    EXPECT_EQ(typography_mode(ArabicText, 600), TypographyMode::Medium);
    EXPECT_EQ(typography_mode(Text, 599), TypographyMode::Narrow);
    EXPECT_EQ(typography_mode(Table, 2000), TypographyMode::None);
    EXPECT_EQ(typography_strip_width(TypographyMode::Wide), 360);
    EXPECT_EQ(typography_strip_width(TypographyMode::Medium), 176);
    EXPECT_EQ(typography_strip_width(TypographyMode::Narrow), 0);
    EXPECT_EQ(typography_size_text(12), "12");
    EXPECT_EQ(typography_size_text(10.5), "10.5");
    // A size that is not finite leaves the box empty instead of showing a word such as "inf".
    EXPECT_EQ(typography_size_text(std::numeric_limits<double>::infinity()), "");
}

// The list keeps the newest first and holds eight names at most, so nine pushes lose A1.
TEST(OptionsBar, RecentFonts)
{
    std::vector<std::string> recent;
    for (const char* name : {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"})
        push_recent_font(recent, name);
    ASSERT_EQ(recent.size(), 8u);
    EXPECT_EQ(recent.front(), "A9");
    EXPECT_EQ(recent.back(), "A2") << "the oldest fell off";
    // Names are matched without regard to case or outer spaces, so this moves A5 to the front
    // under its new spelling instead of adding a second entry.
    push_recent_font(recent, "  a5 ");
    EXPECT_EQ(recent.front(), "a5") << "trimmed, and the old spelling replaced";
    EXPECT_EQ(std::ranges::count_if(recent, [](const std::string& f) { return f == "A5"; }), 0);
    const std::vector<std::string> kept = recent;
    push_recent_font(recent, "   ");
    // 129 characters is over the length limit; together with the blank name it must leave order
    // and content untouched.
    push_recent_font(recent, std::string(129, 'x'));
    EXPECT_EQ(recent, kept) << "blank and over-long names are not remembered";

    // The font is read from "name" for format.font and from "props.font" for format.set. A "name"
    // given to another command, or one that is not a string, adds nothing.
    std::vector<std::string> applied;
    remember_applied_font(applied, "format.font", json::Value::object({{"name", "Amiri"}}));
    remember_applied_font(applied, "format.set",
                          json::Value::object({{"props", json::Value::object({{"font", "Noto Naskh Arabic"}})}}));
    remember_applied_font(applied, "format.size", json::Value::object({{"name", "Nope"}}));
    remember_applied_font(applied, "format.font", json::Value::object({{"name", 12}}));
    EXPECT_EQ(applied, (std::vector<std::string>{"Noto Naskh Arabic", "Amiri"}));
}

}
}

namespace calvera::ui {
namespace {

// The result pairs the chips shown with the commands there are in all. When some are left out, the
// More tools button needs room too.
TEST(OptionsBar, ChipsFitTheRoomLeftAndTheRestGoBehindMoreTools)
{
    using enum OptionsBarContext;
    struct Case {
        OptionsBarContext context;
        float width;
        bool classic_chip;
        OptionsBarFit want;
    };
    // The bar keeps 180 for itself, so 1000 leaves 820. The totals 748 and 836 put a chip at 88
    // and More tools at 44. A room of 244 holds 2 chips (220) but not 3 (308), and 360 holds 3
    // (308) but not 4 (396). At 100 no room is left, so no chip is shown.
    const Case cases[] = {
        {Table, 1000, false, {8, 14}},   // room 820: 8 chips and More tools (748) fit, 9 (836) do not
        {Text, 600, false, {2, 16}},     // the typography strip takes 176: room 244
        {Object, 1000, true, {3, 3}},    // everything fits: no More tools
        {Document, 100, false, {0, 10}},
        {Text, 900, false, {3, 12}},     // room 360 beside the wide strip, which shows four commands itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(options_bar_fit(c.context, c.width, c.classic_chip), c.want);
    }
}

// Parameters are compared as compact JSON, with keys in alphabetical order. A command without
// defaults gives an empty object, not null.
TEST(OptionsBar, CommandsGetTheirDefaultParameters)
{
    EXPECT_EQ(workspace_command_params("review.vowelize").to_compact(), R"({"mode":"minimal"})");
    EXPECT_EQ(workspace_command_params("insert.table").to_compact(), R"({"cols":3,"rows":3})");
    const json::Value outline = workspace_command_params("shape.outline");
    // Stops here if the width is missing, since the next check dereferences it.
    ASSERT_TRUE(outline.get("width"));
    EXPECT_TRUE(outline.get("width")->is_f64()) << "a width written with a point is a floating-point number";
    EXPECT_EQ(workspace_command_params("edit.undo").to_compact(), "{}");
}

}
}
