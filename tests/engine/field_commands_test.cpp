/*
 * Runs the commands that change or insert fields and checks the instruction, the shown result and
 * the text around them. A table describes each document, selection and expected outcome, and
 * `run_command_case` executes the rows one after another. Date and time results depend on a clock
 * shared by the field code, so the test replaces it with a fixed one for its whole length. Fields
 * count as a three-byte object in the offsets, which explains the carets and ranges in the rows.
 */
#include "field_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace field_commands_fixtures;

using testing::field_at;

// Holds the fixed clock for as long as it lives and resets it on every way out of the test, a
// failed ASSERT included. The destructor sets null rather than the earlier clock, so an inner
// guard would end the effect of an outer one.
struct ClockGuard {
    ClockGuard() { set_field_clock(testing::fixed_clock); }
    ~ClockGuard() { set_field_clock(nullptr); }
};

TEST(FieldCommands, ChangeTheFieldsTheyFind)
{
    // Must outlive the loop at the end: the table only describes the commands, and the dates are
    // worked out when the rows run.
    ClockGuard clock;
    // The field of `one_field` spans 2 to 5, and both edges count as being at it. Inserting at
    // caret 1 puts the caret at 4, behind the new object. For `insert.dateTime` the string "true"
    // as `update` is not the boolean, so that row gets plain text where the later one gets a
    // field.
    const CommandCase cases[] = {
        {.name = "toggle code with the caret before the field", .text = "abcd", .prepare = one_field,
         .selection = caret_at(0, 2), .id = "fields.toggleCode", .paragraphs = {"ab" + O + "cd"},
         .check = [](const Session& s) { EXPECT_TRUE(field_at(s, doc::body_pos(0, 2))->code); }},
        {.name = "toggle code with the caret just after the field", .text = "abcd", .prepare = one_field,
         .selection = caret_at(0, 5), .id = "fields.toggleCode", .paragraphs = {"ab" + O + "cd"},
         .check = [](const Session& s) { EXPECT_TRUE(field_at(s, doc::body_pos(0, 2))->code); }},
        {.name = "set code trims and updates", .text = "abcd",
         .prepare = [](doc::Document& d) {
             one_field(d);
             // The new code refers to the title, so it has to be in place before the command
             // computes the result.
             d.core.make_mut().title = "Report";
         },
         .selection = caret_at(0, 2), .id = "fields.setCode", .params = json::Value::object({{"code", "  TITLE  "}}),
         .paragraphs = {"ab" + O + "cd"},
         .check = [](const Session& s) {
             EXPECT_EQ(field_at(s, doc::body_pos(0, 2))->instr, "TITLE");
             // The old result "Shown" must be gone: setting the code also computes the field anew.
             EXPECT_EQ(field_at(s, doc::body_pos(0, 2))->result, "Report");
         }},
        {.name = "set code of exactly 4096 bytes", .text = "abcd", .prepare = one_field, .selection = caret_at(0, 2),
         .id = "fields.setCode", .params = json::Value::object({{"code", "X" + std::string(4095, 'y')}}),
         .paragraphs = {"ab" + O + "cd"}},
        {.name = "lock every field of a selection", .text = "abcd",
         .prepare = [](doc::Document& d) {
             // Placed from left to right, so the second offset already includes the first field:
             // "a" is 1 byte, the field 3 and "bc" 2, which gives 6. The paragraph ends at 10,
             // where the selection does.
             put_field(d, doc::body_pos(0, 1), "PAGE");
             put_field(d, doc::body_pos(0, 6), "DATE");
         },
         .selection = {0, 0, 0, 10}, .id = "fields.lock", .paragraphs = {"a" + O + "bc" + O + "d"},
         .check = [](const Session& s) {
             EXPECT_TRUE(field_at(s, doc::body_pos(0, 1))->locked);
             EXPECT_TRUE(field_at(s, doc::body_pos(0, 6))->locked);
         }},
        {.name = "unlink leaves the shown text in the field's place", .text = "abcd", .prepare = one_field,
         .selection = caret_at(0, 2), .id = "fields.unlink", .paragraphs = {"abShowncd"}},
        {.name = "unlink of a complex field keeps its result", .text = "ab",
         .prepare = [](doc::Document& d) {
             // The end mark goes in before the start mark, so that 2 and 1 are offsets in the
             // plain "ab". The result "b" then begins at 4, where the caret is, and unlinking
             // takes away the marks on both sides of it.
             testing::put_object(d, doc::body_pos(0, 2), doc::InlineObject(doc::InlineObject::FieldEnd{}));
             testing::put_object(d, doc::body_pos(0, 1), doc::InlineObject(doc::InlineObject::FieldStart{"REF y"}));
         },
         .selection = caret_at(0, 4), .id = "fields.unlink", .paragraphs = {"ab"}},
        {.name = "insert a field with spaces around its instruction", .text = "ab", .selection = caret_at(0, 1),
         .id = "insert.field", .params = json::Value::object({{"instr", " PAGE "}, {"result", "7"}}),
         .paragraphs = {"a" + O + "b"}, .after = caret_at(0, 4),
         .check = [](const Session& s) { EXPECT_EQ(field_at(s, doc::body_pos(0, 1))->instr, "PAGE"); }},
        {.name = "a date field replaces the selection and shows today", .text = "abc", .selection = {0, 1, 0, 2},
         .id = "insert.dateField", .paragraphs = {"a" + O + "c"},
         .check = [](const Session& s) { EXPECT_EQ(field_at(s, doc::body_pos(0, 1))->result, "12/16/2026"); }},
        {.name = "time field", .text = "", .id = "insert.timeField", .paragraphs = {O},
         .check = [](const Session& s) { EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->result, "11:05 PM"); }},
        {.name = "date as text", .text = "", .id = "insert.dateTime",
         .params = json::Value::object({{"format", "dddd, MMMM d"}, {"update", "true"}}),
         .paragraphs = {"Wednesday, December 16"}},
        {.name = "date as a field", .text = "", .id = "insert.dateTime",
         .params = json::Value::object({{"format", ""}, {"update", true}}), .paragraphs = {O},
         .check = [](const Session& s) {
             // An empty format is written into the instruction as given, not replaced by a default
             // one, and so the result is empty too.
             EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->instr, "DATE \\@ \"\"");
             EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->result, "");
         }},
        {.name = "document property: the title by default", .text = "",
         .prepare = [](doc::Document& d) { d.core.make_mut().title = "Plan"; }, .id = "insert.docProperty",
         .paragraphs = {O},
         .check = [](const Session& s) {
             // No `name` was passed, which means the title.
             EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->instr, "TITLE");
             EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->result, "Plan");
         }},
        {.name = "document property: creator is the author", .text = "",
         .prepare = [](doc::Document& d) { d.core.make_mut().creator = "Hind"; }, .id = "insert.docProperty",
         .params = json::Value::object({{"name", "creator"}}), .paragraphs = {O},
         .check = [](const Session& s) { EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->instr, "AUTHOR"); }},
        {.name = "document property: comments show the description", .text = "",
         .prepare = [](doc::Document& d) { d.core.make_mut().description = "About"; }, .id = "insert.docProperty",
         .params = json::Value::object({{"name", "Comments"}}), .paragraphs = {O},
         .check = [](const Session& s) {
             // Creator and title have field codes of their own, while this property goes through
             // `DOCPROPERTY`. The name was passed as "Comments", is accepted regardless of case
             // and is written in lower case; its value comes from the description.
             EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->instr, "DOCPROPERTY comments");
             EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->result, "About");
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

}
}
