#include "engine/cmd/para.h"

#include "command_cases.h"
#include "doc/block.h"
#include "doc/edit/builders.h"
#include "doc/styles/builtin_styles.h"
#include "doc/construct.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

using testing::caret_at;
using testing::CommandCase;

const doc::ParaProps& para(const Session& session, std::uint32_t block)
{
    return testing::body_para_props(session, block);
}

auto set_para(std::uint32_t block, void (*edit)(doc::ParaProps&))
{
    return [block, edit](doc::Document& document) {
        edit(doc::make_block_mut(document.body[block]).paragraph()->edit().props());
    };
}

TEST(Para, Alignment)
{
    const CommandCase cases[] = {
        {.name = "center on two paragraphs", .text = "one\ntwo", .selection = {0, 1, 1, 1}, .id = "para.alignCenter",
         .paragraphs = {"one", "two"}, .after = testing::BodyRange{0, 1, 1, 1},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).align, std::optional(doc::ParaAlign::Center));
             EXPECT_EQ(para(s, 1).align, std::optional(doc::ParaAlign::Center));
         }},
        {.name = "center on a centred caret paragraph resets every selected one", .text = "one\ntwo",
         .prepare = set_para(0, [](doc::ParaProps& p) { p.align = doc::ParaAlign::Center; }),
         .selection = {1, 1, 0, 1}, .id = "para.alignCenter", .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).align, std::optional(doc::ParaAlign::Left));
             EXPECT_EQ(para(s, 1).align, std::optional(doc::ParaAlign::Left));
         }},
        {.name = "a selection ending at a paragraph start leaves that paragraph", .text = "one\ntwo",
         .selection = {0, 0, 1, 0}, .id = "para.justify", .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).align, std::optional(doc::ParaAlign::Justify));
             EXPECT_FALSE(para(s, 1).align.has_value());
         }},
        {.name = "align left in an Arabic paragraph stores right", .text = "سلام",
         .prepare = set_para(0, [](doc::ParaProps& p) { p.bidi = true; }), .id = "para.alignLeft",
         .paragraphs = {"سلام"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).align, std::optional(doc::ParaAlign::Right)); }},
        {.name = "align left again in the Arabic paragraph goes back to its start", .text = "سلام",
         .prepare = set_para(0, [](doc::ParaProps& p) { p.bidi = true, p.align = doc::ParaAlign::Right; }),
         .id = "para.alignLeft", .paragraphs = {"سلام"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).align, std::optional(doc::ParaAlign::Left)); }},
        {.name = "align left on a left paragraph stays left", .text = "one", .id = "para.alignLeft",
         .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).align, std::optional(doc::ParaAlign::Left)); }},
        {.name = "align start", .text = "سلام", .prepare = set_para(0, [](doc::ParaProps& p) { p.bidi = true; }),
         .id = "para.align", .params = json::Value::object({{"value", "start"}}), .paragraphs = {"سلام"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).align, std::optional(doc::ParaAlign::Left)); }},
        {.name = "align right as seen on the page", .text = "سلام",
         .prepare = set_para(0, [](doc::ParaProps& p) { p.bidi = true; }), .id = "para.align",
         .params = json::Value::object({{"value", "right"}}), .paragraphs = {"سلام"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).align, std::optional(doc::ParaAlign::Left)); }},
        {.name = "rtl with a value that is not a bool", .text = "one", .id = "para.rtl",
         .params = json::Value::object({{"value", "yes"}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).bidi, std::optional(true)); }},
        {.name = "rtl false is left to right", .text = "one", .id = "para.rtl",
         .params = json::Value::object({{"value", false}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).bidi, std::optional(false)); }},
        {.name = "ltr", .text = "سلام", .id = "para.ltr", .paragraphs = {"سلام"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).bidi, std::optional(false)); }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(Para, IndentsSpacingAndFlags)
{
    const CommandCase cases[] = {
        {.name = "hanging indent", .text = "one", .id = "para.hangingIndent", .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).indentLeft, std::optional(36.0F));
             EXPECT_EQ(para(s, 0).indentFirst, std::optional(-36.0F));
         }},
        {.name = "reduce hanging never goes below 0", .text = "one",
         .prepare = set_para(0, [](doc::ParaProps& p) { p.indentLeft = 20.0F; }), .id = "para.removeHanging",
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).indentLeft, std::optional(0.0F));
             EXPECT_EQ(para(s, 0).indentFirst, std::optional(0.0F));
         }},
        {.name = "indents are clamped", .text = "one", .id = "para.indents",
         .params = json::Value::object({{"left", 5000}, {"firstLine", "x"}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).indentLeft, std::optional(1584.0F));
             EXPECT_EQ(para(s, 0).indentLeftChars, std::optional(0.0F));
             EXPECT_FALSE(para(s, 0).indentFirst.has_value());
         }},
        {.name = "at least wins over a multiple", .text = "one", .id = "para.lineSpacing",
         .params = json::Value::object({{"atLeast", 12}, {"value", 2}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).lineSpacing, std::optional(doc::LineSpacing{doc::LineRule::AtLeast, 12}));
         }},
        {.name = "exactly is clamped", .text = "one", .id = "para.lineSpacing",
         .params = json::Value::object({{"exactly", 0.1}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).lineSpacing, std::optional(doc::LineSpacing{doc::LineRule::Exactly, 0.7F}));
         }},
        {.name = "a multiple is clamped", .text = "one", .id = "para.lineSpacing",
         .params = json::Value::object({{"value", 200}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).lineSpacing, std::optional(doc::LineSpacing{doc::LineRule::Multiple, 132}));
         }},
        {.name = "one and a half", .text = "سلام", .id = "para.oneAndHalf", .paragraphs = {"سلام"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).lineSpacing, std::optional(doc::LineSpacing{doc::LineRule::Multiple, 1.5F}));
         }},
        {.name = "space before over automatic spacing turns it off", .text = "one",
         .prepare = set_para(0, [](doc::ParaProps& p) { p.spaceBeforeAuto = true; }), .id = "para.addSpaceBefore",
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).spaceBefore, std::optional(0.0F));
             EXPECT_EQ(para(s, 0).spaceBeforeAuto, std::optional(false));
         }},
        {.name = "paragraph spacing", .text = "one", .id = "para.spacing",
         .params = json::Value::object({{"before", 6}, {"after", 3000}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).spaceBefore, std::optional(6.0F));
             EXPECT_EQ(para(s, 0).spaceAfter, std::optional(1584.0F));
         }},
        {.name = "keep with next toggles the direct value", .text = "one", .id = "para.keepNext",
         .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).keepNext, std::optional(true)); }},
        {.name = "keep lines with a value", .text = "one",
         .prepare = set_para(0, [](doc::ParaProps& p) { p.keepLines = true; }), .id = "para.keepLines",
         .params = json::Value::object({{"value", true}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).keepLines, std::optional(true)); }},
        {.name = "outline level is cut to 9", .text = "one", .id = "para.outlineLevel",
         .params = json::Value::object({{"level", 12}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).outlineLevel, std::optional<std::uint8_t>(9)); }},
        {.name = "a negative outline level removes it", .text = "one",
         .prepare = set_para(0, [](doc::ParaProps& p) { p.outlineLevel = 2; }), .id = "para.outlineLevel",
         .params = json::Value::object({{"level", -1}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_FALSE(para(s, 0).outlineLevel.has_value()); }},
        {.name = "shading with a hash", .text = "one", .id = "para.shading",
         .params = json::Value::object({{"color", "#A0B0C0"}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).shading, std::optional(doc::Rgb{0xA0, 0xB0, 0xC0})); }},
        {.name = "five digits remove shading", .text = "one",
         .prepare = set_para(0, [](doc::ParaProps& p) { p.shading = doc::Rgb{1, 2, 3}; }), .id = "para.shading",
         .params = json::Value::object({{"color", "A0B0C"}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_FALSE(para(s, 0).shading.has_value()); }},
        {.name = "reset keeps style, list and drop cap", .text = "one",
         .prepare = set_para(0,
                             [](doc::ParaProps& p) {
                                 p.style = base::OptStr("Heading1");
                                 p.numbering = doc::NumRef{0, 0};
                                 p.dropCap = 2;
                                 p.tabs = std::vector<doc::TabStop>{};
                                 p.align = doc::ParaAlign::Center;
                             }),
         .id = "para.reset", .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).style, base::OptStr("Heading1"));
             EXPECT_EQ(para(s, 0).dropCap, std::optional<std::uint8_t>(2));
             EXPECT_TRUE(para(s, 0).numbering.has_value());
             EXPECT_FALSE(para(s, 0).tabs.has_value());
             EXPECT_FALSE(para(s, 0).align.has_value());
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(Para, BadParametersAndTheDialog)
{
    struct Case {
        std::string id;
        json::Value params;
        std::string message;
    };
    const Case cases[] = {
        {"para.align", json::Value::object({{"value", 5}}), "bad parameters: `value` (string) is required"},
        {"para.align", json::Value::object({{"value", "top"}}), "bad parameters: unknown alignment `top`"},
        {"para.lineSpacing", json::Value::object(), "bad parameters: `value` (number) is required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto session = session_new(doc::document_from_plain_text("one"));
        const auto document = session.document;
        auto result = execute(session, c.id, c.params);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.message);
        EXPECT_EQ(session.document, document);
    }
    auto session = session_new(doc::document_from_plain_text("one"));
    const auto document = session.document;
    ASSERT_TRUE(execute(session, "para.dialog", json::Value::object()));
    EXPECT_EQ(session.document, document);
    ASSERT_EQ(session.interface_requests.size(), 1U);
    EXPECT_EQ(session.interface_requests[0], json::Value::object({{"open", "paragraph"}}));
}

doc::Border border(doc::BorderStyle style, float width, float space)
{
    return doc::Border{style, width, std::nullopt, space};
}

TEST(Para, BordersTabsAndTypography)
{
    const CommandCase cases[] = {
        {.name = "borders without params toggle a thin bottom border on", .text = "one", .id = "para.borders",
         .paragraphs = {"one"},
         .check = [](const Session& s) {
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
             ASSERT_TRUE(para(s, 0).borders);
             EXPECT_EQ(*para(s, 0).borders, doc::Borders{});
         }},
        {.name = "a left border is capped at 6 pt with side spacing", .text = "سلام",
         .id = "para.borders", .params = json::Value::object({{"kind", "left"}, {"width", 10}}),
         .paragraphs = {"سلام"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).borders->left, std::optional(border(doc::BorderStyle::Single, 6, 4)));
         }},
        {.name = "an invisible top border clears every side", .text = "one", .id = "para.borders",
         .params = json::Value::object({{"kind", "top"}, {"style", "none"}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(*para(s, 0).borders, doc::Borders{}); }},
        {.name = "outside borders with their own spacing", .text = "one", .id = "para.borders",
         .params = json::Value::object({{"kind", "outside"}, {"style", "dashSmallGap"}, {"color", "#FF0000"}}),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             const auto& b = *para(s, 0).borders;
             EXPECT_EQ(b.left->space, 1.0F);
             EXPECT_EQ(b.top->style, doc::BorderStyle::Dashed);
             EXPECT_EQ(b.right->color, std::optional(doc::Rgb{255, 0, 0}));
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
             EXPECT_FALSE(para(s, 0).borders->top);
             EXPECT_EQ(para(s, 0).borders->bottom, std::optional(border(doc::BorderStyle::Single, 1.5F, 1)));
         }},
        {.name = "explicit sides replace every side", .text = "one\ntwo", .selection = {0, 0, 1, 1},
         .id = "para.borders",
         .params = json::Value::object({{"sides", json::Value::object({{"top", json::Value::object()},
                                                                        {"left", json::Value()}})}}),
         .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             for (std::uint32_t i = 0; i < 2; ++i) {
                 EXPECT_EQ(para(s, i).borders->top, std::optional(border(doc::BorderStyle::Single, 0.5F, 1)));
                 EXPECT_FALSE(para(s, i).borders->left);
             }
         }},
        {.name = "clearing a position removes the near stop and masks the style's", .text = "one",
         .prepare = [](doc::Document& d) {
             auto& normal = *std::find_if(d.styles.make_mut().styles.begin(), d.styles.make_mut().styles.end(),
                                          [](const doc::Style& st) { return st.id == "Normal"; });
             normal.para.tabs = std::vector<doc::TabStop>{{72.3F, doc::TabAlign::Left, doc::TabLeader::None}};
             doc::make_block_mut(d.body[0]).paragraph()->edit().props().tabs =
                 std::vector<doc::TabStop>{{71.8F, doc::TabAlign::Right, doc::TabLeader::Dot}};
         },
         .id = "para.tabs", .params = json::Value::object({{"clear", json::Value::array({72})}}),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).tabs, std::optional(std::vector<doc::TabStop>{
                                            {72, doc::TabAlign::Clear, doc::TabLeader::None}}));
         }},
        {.name = "clear all masks inherited stops and sets sorted", .text = "one",
         .prepare = [](doc::Document& d) {
             auto& normal = *std::find_if(d.styles.make_mut().styles.begin(), d.styles.make_mut().styles.end(),
                                          [](const doc::Style& st) { return st.id == "Normal"; });
             normal.para.tabs = std::vector<doc::TabStop>{{100, doc::TabAlign::Left, doc::TabLeader::None}};
         },
         .id = "para.tabs",
         .params = json::Value::object(
             {{"clearAll", true},
              {"set", json::Value::array({json::Value::object({{"pos", 36}, {"leader", "dot"}})})}}),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).tabs, std::optional(std::vector<doc::TabStop>{
                                            {36, doc::TabAlign::Left, doc::TabLeader::Dot},
                                            {100, doc::TabAlign::Clear, doc::TabLeader::None}}));
         }},
        {.name = "a default interval alone touches no paragraph", .text = "one", .id = "para.tabs",
         .params = json::Value::object({{"default", 0.2}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(s.document.settings->defaultTab, 1.0F);
             EXPECT_FALSE(para(s, 0).tabs);
         }},
        {.name = "an empty set list changes nothing", .text = "one", .id = "para.tabs",
         .params = json::Value::object({{"set", json::Value::array()}}), .paragraphs = {"one"}, .label = ""},
        {.name = "asian flags given are stored, the answer resolves all six", .text = "日本語",
         .id = "para.asianTypography", .params = json::Value::object({{"kinsoku", false}, {"wordWrap", "no"}}),
         .paragraphs = {"日本語"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).kinsoku, std::optional(false));
             EXPECT_FALSE(para(s, 0).wordWrap);
         }},
        {.name = "the setter takes alignment and indents as seen on the page", .text = "سلام",
         .id = "para.set",
         .params = json::Value::object({{"props", json::Value::object({{"bidi", true}})},
                                        {"onPage", json::Value::object({{"align", "left"}, {"left", 20}})}}),
         .paragraphs = {"سلام"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).align, std::optional(doc::ParaAlign::Right));
             EXPECT_EQ(para(s, 0).indentRight, std::optional(20.0F));
             EXPECT_FALSE(para(s, 0).indentLeft);
         }},
        {.name = "the setter overlays what it is given", .text = "one",
         .prepare = set_para(0, [](doc::ParaProps& p) { p.keepNext = true; }), .id = "para.set",
         .params = json::Value::object({{"props", json::Value::object({{"spaceAfter", 6}})}}),
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).spaceAfter, std::optional(6.0F));
             EXPECT_EQ(para(s, 0).keepNext, std::optional(true));
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);

    auto session = session_new(doc::document_from_plain_text("one"));
    auto answer = execute(session, "para.asianTypography", json::Value::object());
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer->get("asianTypography"),
              json::Value::object({{"autoSpaceDE", true}, {"autoSpaceDN", true}, {"kinsoku", true},
                                   {"overflowPunct", true}, {"topLinePunct", false}, {"wordWrap", true}}));
}

void with_heading(doc::Document& d, std::uint32_t block, const char* style)
{
    doc::make_block_mut(d.body[block]).paragraph()->edit().props().style = style;
}

std::string style_of(const Session& s, std::uint32_t block)
{
    return std::string(para(s, block).style.view());
}

void insert_table_at(doc::Document& d, std::uint32_t at)
{
    doc::Table table;
    table.grid = {100};
    table.rows = doc::new_table_rows(1, 1, 100);
    d.body.insert(d.body.begin() + at, doc::share_block(doc::Block{std::move(table)}));
}

TEST(Para, MovesPromotionAndSorting)
{
    const CommandCase cases[] = {
        {.name = "promote a third-level heading", .text = "title\nbody",
         .prepare = [](doc::Document& d) { with_heading(d, 0, "Heading3"); }, .id = "para.promote",
         .paragraphs = {"title", "body"},
         .check = [](const Session& s) { EXPECT_EQ(style_of(s, 0), "Heading2"); }},
        {.name = "body text below a second-level heading becomes one", .text = "العنوان\nنص",
         .prepare = [](doc::Document& d) { with_heading(d, 0, "Heading2"); }, .selection = caret_at(1, 0),
         .id = "para.promote", .paragraphs = {"العنوان", "نص"},
         .check = [](const Session& s) { EXPECT_EQ(style_of(s, 1), "Heading2"); }},
        {.name = "body text with no heading before it becomes a first-level heading", .text = "body",
         .id = "para.promote", .paragraphs = {"body"},
         .check = [](const Session& s) { EXPECT_EQ(style_of(s, 0), "Heading1"); }},
        {.name = "a list paragraph and a heading promote together", .text = "item\nhead",
         .prepare = [](doc::Document& d) {
             doc::make_block_mut(d.body[0]).paragraph()->edit().props().numbering = doc::NumRef{1, 2};
             with_heading(d, 1, "Heading2");
         },
         .selection = {0, 1, 1, 1}, .id = "para.promote", .paragraphs = {"item", "head"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).numbering, std::optional(doc::NumRef{1, 1}));
             EXPECT_EQ(style_of(s, 1), "Heading1");
         }},
        {.name = "demoting adds the missing heading style with its character style", .text = "head",
         .prepare = [](doc::Document& d) {
             with_heading(d, 0, "Heading1");
             std::erase_if(d.styles.make_mut().styles, [](const doc::Style& st) { return st.id.starts_with("Heading2"); });
         },
         .id = "para.demote", .paragraphs = {"head"},
         .check = [](const Session& s) {
             EXPECT_EQ(style_of(s, 0), "Heading2");
             EXPECT_NE(doc::style_by_exact_id(*s.document.styles, "Heading2"), nullptr);
             // The linked character style comes along where the built-in sheet has one.
             const auto builtin = doc::builtin_style_sheet();
             EXPECT_EQ(doc::style_by_exact_id(*s.document.styles, "Heading2Char") != nullptr,
                       doc::style_by_exact_id(builtin, "Heading2Char") != nullptr);
         }},
        {.name = "move up", .text = "one\ntwo\nthree", .selection = caret_at(1, 2), .id = "para.moveUp",
         .paragraphs = {"two", "one", "three"}, .after = caret_at(0, 2)},
        {.name = "a selection ending at a paragraph start moves the paragraphs before it", .text = "a\nb\nc\nd\ne\nf",
         .selection = {2, 0, 4, 0}, .id = "para.moveDown", .paragraphs = {"a", "b", "e", "c", "d", "f"},
         .after = testing::BodyRange{3, 0, 5, 0}},
        {.name = "moving down to the end puts the end at the run's last paragraph", .text = "a\nb\nc",
         .selection = {0, 0, 2, 0}, .id = "para.moveDown", .paragraphs = {"c", "a", "b"},
         .after = testing::BodyRange{1, 0, 2, 1}},
        {.name = "sort by leading number, then text", .text = "10 apples\n9 pears\nzebra\n 2 figs",
         .selection = {0, 1, 3, 0}, .id = "para.sort", .paragraphs = {" 2 figs", "9 pears", "10 apples", "zebra"},
         .after = testing::BodyRange{0, 0, 3, 0}},
        {.name = "sort descending", .text = "10 apples\n9 pears\nzebra\n 2 figs", .selection = {0, 0, 3, 2},
         .id = "para.sort", .params = json::Value::object({{"descending", true}}),
         .paragraphs = {"zebra", "10 apples", "9 pears", " 2 figs"}},
        {.name = "Arabic sorts by collation", .text = "ياسمين\nبرتقال\nتفاح", .selection = {0, 0, 2, 2},
         .id = "para.sort", .paragraphs = {"برتقال", "تفاح", "ياسمين"}},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

json::Value many_stops(int count)
{
    auto stops = json::Value::array();
    for (int i = 0; i < count; ++i)
        stops.push(json::Value::object({{"pos", i}}));
    return stops;
}

TEST(Para, MovesPromotionAndSortingRefuse)
{
    struct Case {
        std::string name;
        std::string text;
        std::function<void(doc::Document&)> prepare;
        testing::BodyRange selection;
        std::string id;
        json::Value params;
        std::string message;
    };
    const auto heading = [](const char* style) { return [style](doc::Document& d) { with_heading(d, 0, style); }; };
    const auto table_after_first = [](doc::Document& d) { insert_table_at(d, 1); };
    const Case cases[] = {
        {"first heading level", "head", heading("Heading1"), caret_at(0, 0), "para.promote", json::Value::object(),
         "nothing to promote"},
        {"body text", "body", {}, caret_at(0, 0), "para.demote", json::Value::object(), "nothing to demote"},
        {"ninth heading level", "head", heading("Heading9"), caret_at(0, 0), "para.demote", json::Value::object(),
         "nothing to demote"},
        {"top", "one\ntwo", {}, caret_at(0, 1), "para.moveUp", json::Value::object(), "already at the top"},
        {"bottom", "one\ntwo", {}, caret_at(1, 1), "para.moveDown", json::Value::object(), "already at the bottom"},
        {"table below", "one\ntwo", table_after_first, caret_at(0, 1), "para.moveDown", json::Value::object(),
         "a table is in the way"},
        {"section break", "one\ntwo",
         [](doc::Document& d) { doc::make_block_mut(d.body[0]).paragraph()->edit().section() = doc::SectionProps{}; },
         caret_at(0, 1), "para.moveDown", json::Value::object(), "paragraphs don't move across a section break"},
        {"sorting over a table", "one\ntwo", table_after_first, {0, 0, 2, 1}, "para.sort", json::Value::object(),
         "sorting tables isn't supported here; use Table › Sort"},
        {"sixty-five tab stops", "one", {}, caret_at(0, 0), "para.tabs", json::Value::object({{"set", many_stops(65)}}),
         "bad parameters: at most 64 tab stops"},
        {"a tab stop read from a string", "one", {}, caret_at(0, 0), "para.tabs",
         json::Value::object({{"tabs", json::Value::array({json::Value("x")})}}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document document = doc::document_from_plain_text(c.text);
        if (c.prepare)
            c.prepare(document);
        auto session = session_new(std::move(document));
        session.selection = testing::body_selection(c.selection);
        testing::expect_refused(session, c.id, c.params, c.message);
    }
}

doc::SharedBlock text_block(std::string_view text)
{
    return doc::share_block(doc::Block{doc::paragraph_from_text(text, doc::CharProps{})});
}

doc::SharedBlock one_cell_table(doc::BlockList blocks)
{
    doc::Table table;
    table.grid = {100};
    doc::Cell cell;
    cell.blocks = std::move(blocks);
    doc::Row row;
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    return doc::share_block(doc::Block{std::move(table)});
}

TEST(Para, DirectionTurnsOnlyTheInnermostTable)
{
    doc::Document document = doc::document_from_plain_text("after");
    document.body.insert(document.body.begin(),
                         one_cell_table({text_block("outer"), one_cell_table({text_block("أ"), text_block("ب")}),
                                         text_block("")}));
    auto session = session_new(std::move(document));
    const doc::BlockPath inner_first{0, 0, 0, 1, 0, 0, 0};
    session.selection = Selection{doc::Pos{doc::StoryRef::body(), inner_first, 0},
                                  doc::Pos{doc::StoryRef::body(), inner_first, 0}};
    const auto before = session.document;
    ASSERT_TRUE(execute(session, "para.rtl", json::Value::object()).has_value());
    const auto body = doc::StoryRef::body();
    EXPECT_TRUE(doc::table_at(session.document, body, {0, 0, 0, 1})->props.bidiVisual);
    EXPECT_FALSE(doc::table_at(session.document, body, {0})->props.bidiVisual);
    for (const doc::BlockPath& path : {inner_first, doc::BlockPath{0, 0, 0, 1, 0, 0, 1}}) {
        EXPECT_EQ(doc::paragraph_at(session.document, body, path)->props().bidi, std::optional(true));
    }
    EXPECT_FALSE(doc::paragraph_at(session.document, body, {0, 0, 0, 0})->props().bidi);

    // Outside any table only the paragraph turns.
    ASSERT_TRUE(execute(session, "edit.undo", json::Value::object()).has_value());
    EXPECT_EQ(session.document, before);
    session.selection = testing::body_selection(caret_at(1, 0));
    ASSERT_TRUE(execute(session, "para.rtl", json::Value::object()).has_value());
    EXPECT_FALSE(doc::table_at(session.document, body, {0})->props.bidiVisual);
    EXPECT_EQ(doc::paragraph_at(session.document, body, {1})->props().bidi, std::optional(true));
}

}
}
