/*
 * Runs the paragraph list and indent commands, and the definition of lists, through one table of
 * cases. Each case gives a text, an optional preparation of the document, a selection, a command
 * with its parameters, the paragraphs expected afterwards and a check on the session. The checks
 * mostly compare computed labels, since these show list, level, format and start value together;
 * where labels cannot tell two outcomes apart, they read the numbering or style itself.
 */
#include "engine/cmd/para/para_lists.h"

#include "lists_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace lists_fixtures;

using testing::caret_at;

using testing::CommandCase;

TEST(Lists, Commands)
{
    // An explicit list number 0 is not the same as no numbering at all: in DOCX it also switches
    // off numbering that a style would bring. Paragraphs taken out of a list are expected to carry
    // this value, not an empty one.
    const doc::NumRef no_list{0, 0};
    // A selection is block and offset of its start, then of its end, so {0, 0, 1, 1} reaches from
    // the first paragraph into the second. The designated initialisers must keep the order in
    // which the fields are declared, and fields left out take their defaults.
    const CommandCase cases[] = {
        {.name = "bullets on plain paragraphs", .text = "one\ntwo", .selection = {0, 0, 1, 1}, .id = "para.bullets",
         .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             EXPECT_EQ(first_level(s, 0).format, doc::NumFormat::Bullet);
             // The whole reference is compared, so both paragraphs must share the list and the
             // level.
             EXPECT_EQ(para(s, 0).numbering, para(s, 1).numbering);
             EXPECT_EQ(para(s, 1).style.view(), "ListParagraph");
         }},
        {.name = "bullets on bulleted paragraphs take them out", .text = "one\ntwo",
         .prepare = [](doc::Document& d) {
             // The two paragraphs sit at different levels, so the command has to recognise them as
             // bulleted whatever their level.
             in_list(Kind::Bullet, {{0, 0}, {1, 1}})(d);
             // Preparing the list sets only the numbering, so the list style is added by hand to
             // let the check see it removed.
             edit_props(d, 0, [&](doc::ParaProps& p) { p.style = "ListParagraph"; });
         },
         .selection = {0, 0, 1, 1}, .id = "para.bullets", .paragraphs = {"one", "two"},
         .check = [no_list](const Session& s) {
             EXPECT_EQ(para(s, 0).numbering, std::optional(no_list));
             EXPECT_EQ(para(s, 1).numbering, std::optional(no_list));
             EXPECT_FALSE(para(s, 0).style);
         }},
        {.name = "a named bullet that differs joins the paragraphs to its own list, keeping levels",
         .text = "one\ntwo", .prepare = in_list(Kind::Bullet, {{0, 0}, {1, 2}}), .selection = {0, 0, 1, 1},
         .id = "para.bullets", .params = json::Value::object({{"kind", "-"}}), .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             EXPECT_EQ(first_level(s, 0).text, "-");
             // Only the list changes; the level 2 from the preparation must survive the move to
             // the new bullet.
             EXPECT_EQ(para(s, 1).numbering->level, 2);
         }},
        {.name = "numbering below a numbered paragraph continues its list", .text = "أولا\nثانيا",
         .prepare = in_list(Kind::Number, {{0, 0}}), .selection = caret_at(1, 2), .id = "para.numbering",
         .paragraphs = {"أولا", "ثانيا"},
         .check = [](const Session& s) { EXPECT_EQ(labels(s), (std::vector<std::string>{"1.", "2."})); }},
        {.name = "numbering below a plain paragraph starts again at 1", .text = "one\nplain\ntwo",
         .prepare = in_list(Kind::Number, {{0, 0}}), .selection = caret_at(2, 0), .id = "para.numbering",
         .paragraphs = {"one", "plain", "two"},
         .check = [](const Session& s) {
             // Different list numbers show that the third paragraph got a list of its own, because
             // the plain paragraph between them breaks the run.
             EXPECT_NE(para(s, 0).numbering->num, para(s, 2).numbering->num);
             EXPECT_EQ(labels(s), (std::vector<std::string>{"1.", "", "1."}));
         }},
        {.name = "lower letters with a parenthesis", .text = "one", .id = "para.numbering",
         .params = json::Value::object({{"kind", "lowerLetter"}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(labels(s), std::vector<std::string>{"a)"}); }},
        {.name = "multilevel on a simple numbered list takes the paragraphs out", .text = "one",
         .prepare = in_list(Kind::Number, {{0, 0}}), .id = "para.multilevel", .paragraphs = {"one"},
         .check = [no_list](const Session& s) { EXPECT_EQ(para(s, 0).numbering, std::optional(no_list)); }},
        {.name = "legal multilevel labels", .text = "one\ntwo\nthree",
         .prepare = in_list(Kind::Bullet, {{0, 0}, {1, 1}, {2, 0}}), .selection = {0, 0, 2, 1}, .id = "para.multilevel",
         .paragraphs = {"one", "two", "three"},
         .check = [](const Session& s) { EXPECT_EQ(labels(s), (std::vector<std::string>{"1.", "1.1.", "2."})); }},
        {.name = "off on plain paragraphs still sets no list", .text = "one", .id = "para.numbering",
         .params = json::Value::object({{"off", true}}), .paragraphs = {"one"},
         .check = [no_list](const Session& s) { EXPECT_EQ(para(s, 0).numbering, std::optional(no_list)); }},
        {.name = "a heading keeps its style in a list", .text = "head",
         .prepare = [](doc::Document& d) { edit_props(d, 0, [&](doc::ParaProps& p) { p.style = "Heading1"; }); }, .id = "para.bullets",
         .paragraphs = {"head"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).style.view(), "Heading1"); }},
        {.name = "list level is capped at 8 and leaves plain paragraphs", .text = "one\ntwo",
         .prepare = in_list(Kind::Number, {{0, 0}}), .selection = {0, 0, 1, 1}, .id = "para.listLevel",
         .params = json::Value::object({{"level", 12}}), .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             // Levels run from 0 to 8, so the 12 asked for ends at 8.
             EXPECT_EQ(para(s, 0).numbering->level, 8);
             // The second paragraph is selected but in no list, and setting a level must not put
             // it in one.
             EXPECT_FALSE(para(s, 1).numbering);
         }},
        {.name = "a negative list level is 0", .text = "one", .prepare = in_list(Kind::Number, {{0, 3}}),
         .id = "para.listLevel", .params = json::Value::object({{"level", -3}}), .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).numbering->level, 0); }},
        {.name = "restart moves the list past empty paragraphs, up to text outside it",
         .text = "a\nb\n\nc\nplain\nd",
         .prepare = in_list(Kind::Number, {{0, 0}, {1, 0}, {3, 0}, {5, 0}}), .selection = caret_at(1, 0),
         .id = "para.restartNumbering", .paragraphs = {"a", "b", "", "c", "plain", "d"},
         .check = [](const Session& s) {
             // The restart at b gives it 1, and c follows with 2, as the empty paragraph does not
             // end the run. After the plain text d shows 3, counting on from c and not from the 1
             // of a.
             EXPECT_EQ(labels(s), (std::vector<std::string>{"1.", "1.", "", "2.", "", "3."}));
         }},
        {.name = "increase indent goes to the next tab step", .text = "one",
         .prepare = [](doc::Document& d) { edit_props(d, 0, [&](doc::ParaProps& p) { p.indentLeft = 40.0F; }); }, .id = "para.indent",
         .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).indentLeft, std::optional(72.0F)); }},
        {.name = "decrease indent goes to the step before", .text = "one",
         .prepare = [](doc::Document& d) { edit_props(d, 0, [&](doc::ParaProps& p) { p.indentLeft = 40.0F; }); }, .id = "para.outdent",
         .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).indentLeft, std::optional(36.0F)); }},
        {.name = "decrease indent stops at 0", .text = "one", .id = "para.outdent", .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).indentLeft, std::optional(0.0F)); }},
        {.name = "increase indent on a list paragraph at the last level", .text = "one",
         .prepare = in_list(Kind::Number, {{0, 8}}), .id = "para.indent", .paragraphs = {"one"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).numbering->level, 8); }},
        {.name = "setting the numbering value restarts the run from the caret", .text = "a\nb\nc\nd\ne",
         .prepare = in_list(Kind::Number, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}), .selection = caret_at(2, 0),
         .id = "para.setNumberingValue", .params = json::Value::object({{"value", 5}}),
         .paragraphs = {"a", "b", "c", "d", "e"},
         .check = [](const Session& s) {
             // The third paragraph takes the value 5 and those after it count on to 6 and 7, while
             // the two before the caret keep their numbers.
             EXPECT_EQ(labels(s), (std::vector<std::string>{"1.", "2.", "5.", "6.", "7."}));
         }},
        {.name = "an unusable numbering value is 1", .text = "a\nb", .prepare = in_list(Kind::Number, {{0, 0}, {1, 0}}),
         .selection = caret_at(1, 0), .id = "para.setNumberingValue", .params = json::Value::object({{"value", "5"}}),
         .paragraphs = {"a", "b"},
         .check = [](const Session& s) { EXPECT_EQ(labels(s), (std::vector<std::string>{"1.", "1."})); }},
        {.name = "a defined number format", .text = "a\nb", .selection = {0, 0, 1, 1}, .id = "para.defineNumber",
         .params = json::Value::object({{"format", "lowerLetter"}, {"text", "(%1)"}, {"start", 3}}),
         .paragraphs = {"a", "b"},
         .check = [](const Session& s) {
             // A start of 3 in lower letters is c, and %1 in the text stands for the number, which
             // gives (c) and then (d).
             EXPECT_EQ(labels(s), (std::vector<std::string>{"(c)", "(d)"}));
             EXPECT_EQ(para(s, 1).style.view(), "ListParagraph");
         }},
        {.name = "a format name in the wrong case is decimal", .text = "a", .id = "para.defineNumber",
         .params = json::Value::object({{"format", "UpperRoman"}}), .paragraphs = {"a"},
         .check = [](const Session& s) { EXPECT_EQ(labels(s), std::vector<std::string>{"1."}); }},
        {.name = "a defined bullet defaults to a star", .text = "a", .id = "para.defineBullet", .paragraphs = {"a"},
         .check = [](const Session& s) { EXPECT_EQ(labels(s), std::vector<std::string>{"\u2605"}); }},
        {.name = "a new multilevel list from no levels is the numbered default", .text = "a", .id = "list.define",
         .params = json::Value::object({{"levels", json::Value::array()}}), .paragraphs = {"a"},
         .check = [](const Session& s) {
             // An empty array of levels is accepted, unlike a missing one, and every level then
             // comes from the numbered default.
             EXPECT_EQ(labels(s), std::vector<std::string>{"1."});
             EXPECT_EQ(para(s, 0).style.view(), "ListParagraph");
         }},
        {.name = "defined levels replace only their own", .text = "a", .id = "list.define",
         .params = json::Value::object(
             {{"levels", json::Value::array({json::Value::object({{"format", "upperRoman"}, {"text", "%1-"}}),
                                             json::Value::object({{"format", "nonsense"}, {"start", 100000}})})},
              {"apply", false}}),
         .paragraphs = {"a"},
         .check = [](const Session& s) {
             // With `apply` false the list is only defined and the paragraph stays out of it, so
             // there is no label to read. The checks look at the newest definition instead.
             EXPECT_FALSE(para(s, 0).numbering);
             const auto& abstract = s.document.numbering->abstracts.back();
             EXPECT_EQ(abstract.levels[0].format, doc::NumFormat::UpperRoman);
             EXPECT_EQ(abstract.levels[0].text, "%1-");
             // An unknown format name falls back to decimal without the command being refused.
             EXPECT_EQ(abstract.levels[1].format, doc::NumFormat::Decimal);
             // The start value of 100000 is capped at 32767.
             EXPECT_EQ(abstract.levels[1].start, 32767U);
             // Two levels were given, so the third must equal the default built for index 2 alone.
             EXPECT_EQ(abstract.levels[2], doc::default_list_levels(doc::ListKind{Kind::Number}, 2, 3)[0]);
         }},
        {.name = "a level linked to a style by its name numbers the style", .text = "a", .id = "list.define",
         .params = json::Value::object({{"levels", json::Value::array({json::Value::object({{"style", "heading 1"}})})},
                                        {"apply", false}}),
         .paragraphs = {"a"},
         .check = [](const Session& s) {
             // The parameter gives the style's name, "heading 1", while the lookup here uses its
             // id, so the command must have resolved the one to the other.
             const auto* style = doc::style_by_exact_id(*s.document.styles, "Heading1");
             ASSERT_NE(style, nullptr);
             ASSERT_TRUE(style->para.numbering);
             // The style stands in the first entry of `levels`, hence level 0.
             EXPECT_EQ(style->para.numbering->level, 0);
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

}
}
