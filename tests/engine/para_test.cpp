/*
 * Table-driven tests of the paragraph alignment and direction commands. Each row sets up text,
 * optionally changes paragraph properties first, names a selection and a command with its
 * parameters, then gives the resulting paragraph texts and a check on the stored properties. The
 * rows share no session setup between them, so a new case only needs a new row.
 */
#include "engine/cmd/para/para.h"

#include "para_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace para_fixtures;

TEST(Para, Alignment)
{
    // In a right-to-left paragraph the stored alignment is mirrored: stored `Left` is the start
    // edge, seen on the right of the page. So `para.alignLeft` on such a paragraph stores `Right`,
    // and asking for "right" or "start" stores `Left`. The expectations below are stored values,
    // not what the reader sees.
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
             // The selection runs backwards, so its second pair, paragraph 0, holds the caret.
             // That paragraph is already centred, so the command toggles off, and its choice
             // applies to the whole selection: paragraph 1 gets an explicit `Left` though it had
             // no alignment before.
             EXPECT_EQ(para(s, 0).align, std::optional(doc::ParaAlign::Left));
             EXPECT_EQ(para(s, 1).align, std::optional(doc::ParaAlign::Left));
         }},
        {.name = "a selection ending at a paragraph start leaves that paragraph", .text = "one\ntwo",
         .selection = {0, 0, 1, 0}, .id = "para.justify", .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             EXPECT_EQ(para(s, 0).align, std::optional(doc::ParaAlign::Justify));
             // The selection ends at offset 0 of paragraph 1 and covers none of its text, so its
             // alignment stays unset rather than becoming `Left`.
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

}
}
