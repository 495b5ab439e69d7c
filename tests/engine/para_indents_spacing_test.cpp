/*
 * Covers the paragraph commands that set indents, line and paragraph spacing, flags, outline level
 * and shading, and the reset that removes direct formatting. The first test runs a table of
 * successful commands and checks the stored values, mostly at the limits where input is clamped or
 * ignored. The second runs commands that must fail, comparing message and document, and then the
 * dialog command, which succeeds without editing and only leaves a request for the interface.
 */
#include "engine/cmd/para/para.h"

#include "para_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace para_fixtures;

TEST(Para, IndentsSpacingAndFlags)
{
    // Expected values are wrapped in optionals, so a check passes only if the command stored the
    // value directly on the paragraph. A value of 0 or false is not the same as an unset one.
    const CommandCase cases[] = {
        {.name = "hanging indent", .text = "one", .id = "para.hangingIndent", .paragraphs = {"one"},
         .check = [](const Session& s) {
             // The two indents cancel out on the first line: 36 less 36 puts it at 0, while the
             // following lines start at 36.
             EXPECT_EQ(para(s, 0).indentLeft, std::optional(36.0F));
             EXPECT_EQ(para(s, 0).indentFirst, std::optional(-36.0F));
         }},
        {.name = "reduce hanging never goes below 0", .text = "one",
         .prepare = set_para(0, [](doc::ParaProps& p) { p.indentLeft = 20.0F; }), .id = "para.removeHanging",
         .paragraphs = {"one"},
         .check = [](const Session& s) {
             // Starting from 20, the indent stops at 0 instead of turning negative. Both values
             // are stored as explicit zeros rather than removed.
             EXPECT_EQ(para(s, 0).indentLeft, std::optional(0.0F));
             EXPECT_EQ(para(s, 0).indentFirst, std::optional(0.0F));
         }},
        {.name = "indents are clamped", .text = "one", .id = "para.indents",
         .params = json::Value::object({{"left", 5000}, {"firstLine", "x"}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             // The left indent of 5000 is cut to 1584, and the indent measured in characters is
             // written as 0 along with it. The first-line value is text, not a number, so it is
             // skipped without failing the command.
             EXPECT_EQ(para(s, 0).indentLeft, std::optional(1584.0F));
             EXPECT_EQ(para(s, 0).indentLeftChars, std::optional(0.0F));
             EXPECT_FALSE(para(s, 0).indentFirst.has_value());
         }},
        {.name = "at least wins over a multiple", .text = "one", .id = "para.lineSpacing",
         .params = json::Value::object({{"atLeast", 12}, {"value", 2}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             // Both kinds of spacing are given, and the multiple of 2 is dropped.
             EXPECT_EQ(para(s, 0).lineSpacing, std::optional(doc::LineSpacing{doc::LineRule::AtLeast, 12}));
         }},
        {.name = "exactly is clamped", .text = "one", .id = "para.lineSpacing",
         .params = json::Value::object({{"exactly", 0.1}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             // The lower limit for an exact height is 0.7, so 0.1 is raised to it and the rule
             // stays exact.
             EXPECT_EQ(para(s, 0).lineSpacing, std::optional(doc::LineSpacing{doc::LineRule::Exactly, 0.7F}));
         }},
        {.name = "a multiple is clamped", .text = "one", .id = "para.lineSpacing",
         .params = json::Value::object({{"value", 200}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             // The upper limit for a multiple is 132, well below the 1584 used for indents and
             // paragraph spacing.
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
             // Automatic spacing was on with no explicit amount. The command turns it off and
             // stores 0, so both properties become direct values.
             EXPECT_EQ(para(s, 0).spaceBefore, std::optional(0.0F));
             EXPECT_EQ(para(s, 0).spaceBeforeAuto, std::optional(false));
         }},
        {.name = "paragraph spacing", .text = "one", .id = "para.spacing",
         .params = json::Value::object({{"before", 6}, {"after", 3000}}), .paragraphs = {"one"},
         .check = [](const Session& s) {
             // Each side is limited separately: 6 is kept and 3000 is cut to 1584.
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
                                 // Sets one property of each kind: the style, list reference and
                                 // drop cap that a reset must keep, and the tabs and alignment
                                 // that it must remove.
                                 p.style = base::OptStr("Heading1");
                                 p.numbering = doc::NumRef{0, 0};
                                 p.dropCap = 2;
                                 // An empty tab list still counts as set, so the reset has to
                                 // remove it and not just find it empty.
                                 p.tabs = std::vector<doc::TabStop>{};
                                 p.align = doc::ParaAlign::Center;
                             }),
         .id = "para.reset", .paragraphs = {"one"},
         .check = [](const Session& s) {
             // Style, drop cap and numbering say what the paragraph is, and they stay with their
             // old values while the direct formatting is unset.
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
    // A value of the wrong type is reported like a missing one, as the number 5 shows, while a
    // text that names no alignment gets a message that quotes it.
    const Case cases[] = {
        {"para.align", json::Value::object({{"value", 5}}), "bad parameters: `value` (string) is required"},
        {"para.align", json::Value::object({{"value", "top"}}), "bad parameters: unknown alignment `top`"},
        {"para.lineSpacing", json::Value::object(), "bad parameters: `value` (number) is required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Each case starts from its own session, so nothing an earlier command did can affect it.
        auto session = session_new(doc::document_from_plain_text("one"));
        const auto document = session.document;
        auto result = execute(session, c.id, c.params);
        // Has to stop the test on failure, because the next line reads the error, which exists
        // only when the command was refused.
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.message);
        // A refused command must leave the document exactly as it was, with no partial edit.
        EXPECT_EQ(session.document, document);
    }
    auto session = session_new(doc::document_from_plain_text("one"));
    const auto document = session.document;
    ASSERT_TRUE(execute(session, "para.dialog", json::Value::object()));
    // Opening the dialog is not an edit; the command succeeds and the document stays equal to the
    // copy.
    EXPECT_EQ(session.document, document);
    // The count is checked first so that reading entry 0 is valid, and it also shows that exactly
    // one request was queued.
    ASSERT_EQ(session.interface_requests.size(), 1U);
    EXPECT_EQ(session.interface_requests[0], json::Value::object({{"open", "paragraph"}}));
}

}
}
