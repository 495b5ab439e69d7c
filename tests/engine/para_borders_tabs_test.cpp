/*
 * Exercises the paragraph commands for borders, tab stops and Asian typography, along with the
 * general setter `para.set`. Each case prepares a document, runs one command and inspects the
 * direct properties left on the paragraph. Much of what is checked is the difference between a
 * value that is absent and one that is present but empty, or that masks what a style provides. The
 * last part reads the command's answer instead, where unset flags are resolved to their effective
 * values.
 */
#include "engine/cmd/para/para.h"

#include "para_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace para_fixtures;

// Leaves the colour unset, so a comparison with this value also proves that the command stored no
// colour.
doc::Border border(doc::BorderStyle style, float width, float space)
{
    return doc::Border{style, width, std::nullopt, space};
}

TEST(Para, BordersTabsAndTypography)
{
    // The checks are lambdas without captures that return nothing, which the `ASSERT_` macros
    // need. A failed assertion leaves only that lambda, not the whole test.
    const CommandCase cases[] = {
        {.name = "borders without params toggle a thin bottom border on", .text = "one", .id = "para.borders",
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             // Stops before the optional is dereferenced on the next line.
             ASSERT_TRUE(para(s, 0).borders);
             EXPECT_EQ(para(s, 0).borders->bottom, std::optional(border(doc::BorderStyle::Single, 0.5F, 1)));
             EXPECT_FALSE(para(s, 0).borders->top);
         }},
        {.name = "and off again, keeping an empty border record", .text = "one",
         .prepare = set_para(0, [](doc::ParaProps& p) {
             doc::Borders b;
             b.bottom = doc::Border{doc::BorderStyle::Single, 0.5F, std::nullopt, 1};
             p.borders = b;
         }),
         .id = "para.borders", .paragraphs = {"one"},
         .check = [](const Session& s) {
             // The record itself must remain after the toggle, with no side set; an unset record
             // would stop the check here.
             ASSERT_TRUE(para(s, 0).borders);
             EXPECT_EQ(*para(s, 0).borders, doc::Borders{});
         }},
        {.name = "a left border is capped at 6 pt with side spacing", .text = "سلام",
         .id = "para.borders", .params = json::Value::object({{"kind", "left"}, {"width", 10}}),
         .paragraphs = {"سلام"},
         .check = [](const Session& s) {
             // The requested width of 10 is cut to 6. The spacing of 4 belongs to a side border
             // set alone; the bottom border above gets 1.
             EXPECT_EQ(para(s, 0).borders->left, std::optional(border(doc::BorderStyle::Single, 6, 4)));
         }},
        {.name = "an invisible top border clears every side", .text = "one", .id = "para.borders",
         .params = json::Value::object({{"kind", "top"}, {"style", "none"}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(*para(s, 0).borders, doc::Borders{}); }},
        {.name = "outside borders with their own spacing", .text = "one", .id = "para.borders",
         .params = json::Value::object({{"kind", "outside"}, {"style", "dashSmallGap"}, {"color", "#FF0000"}}),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             // As part of an outside border the left side gets a spacing of 1, not the 4 it gets
             // when set alone. The style name `dashSmallGap` is stored as dashed, and the colour
             // is read with its leading hash.
             const auto& b = *para(s, 0).borders;
             EXPECT_EQ(b.left->space, 1.0F);
             EXPECT_EQ(b.top->style, doc::BorderStyle::Dashed);
             EXPECT_EQ(b.right->color, std::optional(doc::Rgb{255, 0, 0}));
             // The border between paragraphs is not part of the outside set.
             EXPECT_FALSE(b.between);
         }},
        {.name = "a horizontal line is a 1.5 pt bottom border alone", .text = "one",
         .prepare = set_para(0, [](doc::ParaProps& p) {
             doc::Borders b;
             b.top = doc::Border{doc::BorderStyle::Double, 2, std::nullopt, 1};
             p.borders = b;
         }),
         .id = "para.borders", .params = json::Value::object({{"kind", "horizontalLine"}, {"width", 3}}),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             // The double border prepared on top is gone, since a horizontal line replaces the
             // other sides. Its width is fixed, so the 3 in the parameters gives way to 1.5.
             EXPECT_FALSE(para(s, 0).borders->top);
             EXPECT_EQ(para(s, 0).borders->bottom, std::optional(border(doc::BorderStyle::Single, 1.5F, 1)));
         }},
        {.name = "explicit sides replace every side", .text = "one\ntwo", .selection = {0, 0, 1, 1},
         .id = "para.borders",
         .params = json::Value::object({{"sides", json::Value::object({{"top", json::Value::object()},
                                                                        {"left", json::Value()}})}}),
         .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             // Both selected paragraphs get the same result. An empty object for a side means a
             // border with the default style, width and spacing, while null means no border there.
             for (std::uint32_t i = 0; i < 2; ++i) {
                 EXPECT_EQ(para(s, i).borders->top, std::optional(border(doc::BorderStyle::Single, 0.5F, 1)));
                 EXPECT_FALSE(para(s, i).borders->left);
             }
         }},
        {.name = "clearing a position removes the near stop and masks the style's", .text = "one",
         .prepare = [](doc::Document& d) {
             // The search result is dereferenced unchecked, so the new document's style sheet must
             // hold a style with the id `Normal`.
             auto& normal = *std::find_if(d.styles.make_mut().styles.begin(), d.styles.make_mut().styles.end(),
                                          [](const doc::Style& st) { return st.id == "Normal"; });
             // Neither stop is exactly at 72: the style's is 0.3 above it and the paragraph's own
             // is 0.2 below. Both must still count as the stop being cleared.
             normal.para.tabs = std::vector<doc::TabStop>{{72.3F, doc::TabAlign::Left, doc::TabLeader::None}};
             doc::make_block_mut(d.body[0]).paragraph()->edit().props().tabs =
                 std::vector<doc::TabStop>{{71.8F, doc::TabAlign::Right, doc::TabLeader::Dot}};
         },
         .id = "para.tabs", .params = json::Value::object({{"clear", json::Value::array({72})}}),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             // The paragraph's own stop can simply be removed, but the inherited one lives in the
             // style and can only be hidden. A clear entry at the requested 72 does that, and not
             // one at the style's 72.3.
             EXPECT_EQ(para(s, 0).tabs, std::optional(std::vector<doc::TabStop>{
                                            {72, doc::TabAlign::Clear, doc::TabLeader::None}}));
         }},
        {.name = "clear all masks inherited stops and sets sorted", .text = "one",
         .prepare = [](doc::Document& d) {
             auto& normal = *std::find_if(d.styles.make_mut().styles.begin(), d.styles.make_mut().styles.end(),
                                          [](const doc::Style& st) { return st.id == "Normal"; });
             // The only stop before the command is inherited, so clearing everything has to leave
             // a mask on the paragraph.
             normal.para.tabs = std::vector<doc::TabStop>{{100, doc::TabAlign::Left, doc::TabLeader::None}};
         },
         .id = "para.tabs",
         .params = json::Value::object(
             {{"clearAll", true},
              {"set", json::Value::array({json::Value::object({{"pos", 36}, {"leader", "dot"}})})}}),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             // The new stop at 36 comes before the mask at 100 because the list is kept sorted by
             // position. The alignment was not given and becomes left.
             EXPECT_EQ(para(s, 0).tabs, std::optional(std::vector<doc::TabStop>{
                                            {36, doc::TabAlign::Left, doc::TabLeader::Dot},
                                            {100, doc::TabAlign::Clear, doc::TabLeader::None}}));
         }},
        {.name = "a default interval alone touches no paragraph", .text = "one", .id = "para.tabs",
         .params = json::Value::object({{"default", 0.2}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             // An interval of 0.2 is raised to the minimum of 1. It is a document setting, so the
             // paragraph gets no tab list, not even an empty one.
             EXPECT_EQ(s.document.settings->defaultTab, 1.0F);
             EXPECT_FALSE(para(s, 0).tabs);
         }},
        {.name = "an empty set list changes nothing", .text = "one", .id = "para.tabs",
         .params = json::Value::object({{"set", json::Value::array()}}), .paragraphs = {"one"}, .label = ""},
        {.name = "asian flags given are stored, the answer resolves all six", .text = "日本語",
         .id = "para.asianTypography", .params = json::Value::object({{"kinsoku", false}, {"wordWrap", "no"}}),
         .paragraphs = {"日本語"},
         .check = [](const Session& s) {
             // A flag is stored only when given as a boolean. The text `no` is ignored, so
             // `wordWrap` stays unset rather than becoming false.
             EXPECT_EQ(para(s, 0).kinsoku, std::optional(false));
             EXPECT_FALSE(para(s, 0).wordWrap);
         }},
        {.name = "the setter takes alignment and indents as seen on the page", .text = "سلام",
         .id = "para.set",
         .params = json::Value::object({{"props", json::Value::object({{"bidi", true}})},
                                        {"onPage", json::Value::object({{"align", "left"}, {"left", 20}})}}),
         .paragraphs = {"سلام"},
         .check = [](const Session& s) {
             // In a right-to-left paragraph the stored sides are the reverse of those on the page,
             // so left alignment is stored as right and a left indent of 20 as a right indent. The
             // direction set in the same call already counts for this conversion.
             EXPECT_EQ(para(s, 0).align, std::optional(doc::ParaAlign::Right));
             EXPECT_EQ(para(s, 0).indentRight, std::optional(20.0F));
             EXPECT_FALSE(para(s, 0).indentLeft);
         }},
        {.name = "the setter overlays what it is given", .text = "one",
         .prepare = set_para(0, [](doc::ParaProps& p) { p.keepNext = true; }), .id = "para.set",
         .params = json::Value::object({{"props", json::Value::object({{"spaceAfter", 6}})}}),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             // Only the given property changes; the `keepNext` prepared beforehand must survive.
             EXPECT_EQ(para(s, 0).spaceAfter, std::optional(6.0F));
             EXPECT_EQ(para(s, 0).keepNext, std::optional(true));
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);

    // A fresh paragraph has no Asian typography flag set, so the answer shows the defaults.
    auto session = session_new(doc::document_from_plain_text("one"));
    auto answer = execute(session, "para.asianTypography", json::Value::object());
    ASSERT_TRUE(answer.has_value());
    // The whole object is compared, so a missing or additional flag fails as well. All six are on
    // except `topLinePunct`.
    EXPECT_EQ(*answer->get("asianTypography"),
              json::Value::object({{"autoSpaceDE", true}, {"autoSpaceDN", true}, {"kinsoku", true},
                                   {"overflowPunct", true}, {"topLinePunct", false}, {"wordWrap", true}}));
}

}
}
