/*
 * Runs formatting commands by id through execute and checks what they leave behind: first commands
 * whose parameters are refused, then changes of letter case with and without change tracking.
 * Refusals are judged by their error and, for the rows of the table, by comparing the document
 * with a copy taken beforehand. Positions are a paragraph index and an offset in UTF-8 bytes, so a
 * letter outside ASCII moves the offset by more than one.
 */
#include "engine/cmd/text/format_values.h"

#include "format_values_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace format_values_fixtures;

TEST(FormatValues, BadParametersChangeNothing)
{
    struct Case {
        std::string id;
        json::Value params;
        std::string message;
    };
    // A value of the wrong type is answered like a missing one: `points` given as the string "3"
    // yields the same "is required" message. An unknown highlight or style has the right type and
    // gets a message that names it.
    const Case cases[] = {
        {"format.color", json::Value::object(), "bad parameters: `color` (string) is required"},
        {"format.color", json::Value::object({{"color", "red"}}), "bad parameters: color must be RRGGBB or auto"},
        {"format.highlight", json::Value::object({{"color", "purple"}}),
         "bad parameters: unknown highlight colour `purple`"},
        {"format.spacing", json::Value::object({{"points", "3"}}), "bad parameters: `points` (number) is required"},
        {"format.scale", json::Value::object(), "bad parameters: `percent` (number) is required"},
        {"format.charStyle", json::Value::object({{"style", "Nope"}}), "bad parameters: no style `Nope`"},
        {"format.charStyle", json::Value::object(), "bad parameters: `style` (string) is required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto session = session_new(doc::document_from_plain_text("hello"));
        session.selection = testing::body_selection({0, 0, 0, 5});
        // Has to be copied before execute, which works on the session's own document.
        const auto document = session.document;
        auto result = execute(session, c.id, c.params);
        // ASSERT leaves the whole test function, so a command that is wrongly accepted also stops
        // the rows after it. Going on would read an error that a successful result does not hold.
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.message);
        EXPECT_EQ(session.document, document);
    }
    auto session = session_new(doc::document_from_plain_text("hello"));
    session.selection = testing::body_selection({0, 0, 0, 5});
    // The wrong value sits one level down, inside `props`. The test pins the kind of error and
    // leaves its wording free.
    auto result = execute(session, "format.set", json::Value::object({{"props", json::Value::object({{"bold", "yes"}})}}));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), CommandErrorKind::BadParams);
    // Shading never fails: a value it cannot read removes shading.
    for (const auto& value : {json::Value(), json::Value("nonsense"), json::Value(3)}) {
        // Valid shading is set afresh in each round. Without it the last check would pass on text
        // that had no shading to remove.
        ASSERT_TRUE(execute(session, "format.shading", json::Value::object({{"color", "112233"}})));
        ASSERT_TRUE(execute(session, "format.shading", json::Value::object({{"color", value}})));
        EXPECT_FALSE(props_at(session, 0, 1).shading.has_value());
    }
}

TEST(FormatValues, ChangeCase)
{
    // Without a mode the text picks the next step: lower goes to upper, upper to title, mixed to
    // lower. Lengths are in bytes and can change: `straße` has 6 letters but 7 bytes, as many as
    // STRASSE, while `āȁāȁ ſ` shrinks from 11 to 10 because `ſ` takes two bytes and `S` one. The
    // selection afterwards must therefore be worked out from the new text.
    const CommandCase cases[] = {
        {.name = "no mode: lower to upper", .text = "hello world", .selection = {0, 0, 0, 11},
         .id = "format.changeCase", .paragraphs = {"HELLO WORLD"}, .after = testing::BodyRange{0, 0, 0, 11}},
        {.name = "no mode: upper to title", .text = "HELLO WORLD", .selection = {0, 0, 0, 11},
         .id = "format.changeCase", .paragraphs = {"Hello World"}},
        {.name = "no mode: mixed to lower", .text = "Hello World", .selection = {0, 0, 0, 11},
         .id = "format.changeCase", .paragraphs = {"hello world"}},
        {.name = "sharp s grows", .text = "straße", .selection = {0, 0, 0, 7}, .id = "format.changeCase",
         .params = json::Value::object({{"mode", "upper"}}), .paragraphs = {"STRASSE"},
         .after = testing::BodyRange{0, 0, 0, 7}},
        {.name = "final sigma", .text = "ΟΔΟΣ ΣΑ", .selection = {0, 0, 0, 13}, .id = "format.changeCase",
         .params = json::Value::object({{"mode", "lower"}}), .paragraphs = {"οδος σα"}},
        {.name = "title after white space only", .text = "the cat's well-known hat", .selection = {0, 0, 0, 24},
         .id = "format.changeCase", .params = json::Value::object({{"mode", "title"}}),
         .paragraphs = {"The Cat's Well-known Hat"}},
        {.name = "sentence from the paragraph start", .text = "HELLO. WORLD! how? yes", .selection = {0, 0, 0, 22},
         .id = "format.changeCase", .params = json::Value::object({{"mode", "sentence"}}),
         .paragraphs = {"Hello. World! How? Yes"}},
        {.name = "sentence from the middle starts in lower case", .text = "AB CD", .selection = {0, 3, 0, 5},
         .id = "format.changeCase", .params = json::Value::object({{"mode", "sentence"}}), .paragraphs = {"AB cd"}},
        {.name = "toggle", .text = "Hello", .selection = {0, 0, 0, 5}, .id = "format.changeCase",
         .params = json::Value::object({{"mode", "toggle"}}), .paragraphs = {"hELLO"}},
        {.name = "a mode of another type counts as absent", .text = "hello", .selection = {0, 0, 0, 5},
         .id = "format.changeCase", .params = json::Value::object({{"mode", 3}}), .paragraphs = {"HELLO"}},
        {.name = "a caret inside a word takes the word and ends after it", .text = "hello you",
         .selection = caret_at(0, 2), .id = "format.changeCase", .params = json::Value::object({{"mode", "upper"}}),
         .paragraphs = {"HELLO you"}, .after = caret_at(0, 5)},
        {.name = "Arabic has no case", .text = "سلام عليكم", .selection = {0, 0, 0, 19}, .id = "format.changeCase",
         .paragraphs = {"سلام عليكم"}},
        // U+0101 and U+0201 share the low byte by which mappings are remembered.
        {.name = "letters that share a remembered mapping keep their own", .text = "āȁāȁ ſ", .selection = {0, 0, 0, 11},
         .id = "format.changeCase", .params = json::Value::object({{"mode", "upper"}}), .paragraphs = {"ĀȀĀȀ S"},
         .after = testing::BodyRange{0, 0, 0, 10}},
        {.name = "and the same letters back", .text = "ĀȀĀȀ ΣΑΣ", .selection = {0, 0, 0, 15}, .id = "format.changeCase",
         .params = json::Value::object({{"mode", "lower"}}), .paragraphs = {"āȁāȁ σας"}},
        {.name = "a caret between words changes nothing", .text = "a  b", .selection = caret_at(0, 2),
         .id = "format.changeCase", .paragraphs = {"a  b"}, .label = ""},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

// With tracking on, a case change is a replacement: the old letters stay in the paragraph marked
// as deleted, and the new ones follow as an insertion.
TEST(FormatValues, ChangeCaseTracked)
{
    auto session = session_new(doc::document_from_plain_text("abc"));
    session.document.settings.make_mut().trackChanges = true;
    session.selection = testing::body_selection({0, 0, 0, 3});
    ASSERT_TRUE(execute(session, "format.changeCase", json::Value::object({{"mode", "upper"}})));
    const auto& paragraph = testing::body_paragraph(session, 0);
    EXPECT_EQ(paragraph.text(), "abcABC");
    // Bytes 0 to 3 hold the deleted `abc` and 3 to 6 the inserted `ABC`. Offsets 1 and 4 lie
    // inside these stretches, away from the border at 3 where either neighbour could be meant.
    EXPECT_TRUE(doc::char_props_at(paragraph, 1).del.has_value());
    EXPECT_TRUE(doc::char_props_at(paragraph, 4).ins.has_value());
    // The author's own insertion is rewritten in place.
    session.selection = testing::body_selection({0, 3, 0, 6});
    ASSERT_TRUE(execute(session, "format.changeCase", json::Value::object({{"mode", "lower"}})));
    // Looked up again, as the command may have replaced the paragraph referred to above. Another
    // deletion and insertion would have made the text longer than six letters.
    EXPECT_EQ(testing::body_paragraph(session, 0).text(), "abcabc");
}

}
}
