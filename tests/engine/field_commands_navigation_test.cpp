/*
 * Checks which fields a selection refers to, how the caret travels between them, and what the
 * commands answer when there is nothing to act on. The refusals come first, each on a fresh
 * session over the same one-field text. The lookup test then builds one paragraph with a nested
 * complex field and a simple field, and asks `fields_in_selection` about many carets and ranges
 * before stepping through the fields with `execute`. That test keeps a single session, so the
 * selection left by one step is the input of the next.
 */
#include "field_commands_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace field_commands_fixtures;

TEST(FieldCommands, RefuseWhatTheyCannotDo)
{
    struct Case {
        std::string_view id;
        json::Value params;
        // Not a plain offset: 0 and 2 are carets, while 1 stands for the range from 0 to 1, which
        // covers only "a". The field begins at 2.
        std::uint64_t caret;
        std::string message;
    };
    // The `fields.setCode` rows use caret 2, where a field is found, so the refusal can only come
    // from the code. A code is refused when it is missing, blank, longer than 4096 bytes or
    // contains the object character that stands for inline objects in the text.
    const Case cases[] = {
        {"fields.toggleCode", json::Value::object(), 0, "there is no field in the selection"},
        {"fields.lock", json::Value::object(), 1, "there is no field in the selection"},
        {"fields.unlink", json::Value::object(), 0, "there is no field in the selection"},
        {"fields.setCode", json::Value::object(), 2, "bad parameters: `code` (string) is required"},
        {"fields.setCode", json::Value::object({{"code", "  "}}), 2, "bad parameters: bad field code"},
        {"fields.setCode", json::Value::object({{"code", std::string(4097, 'x')}}), 2, "bad parameters: bad field code"},
        {"fields.setCode", json::Value::object({{"code", "A " + O}}), 2, "bad parameters: bad field code"},
        {"insert.field", json::Value::object({{"instr", 3}}), 0, "bad parameters: `instr` (string) is required"},
        {"insert.field", json::Value::object({{"instr", " \t"}}), 0, "bad parameters: bad field code"},
        {"insert.docProperty", json::Value::object({{"name", "pages"}}), 0, "bad parameters: unknown property"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.params.to_compact());
        doc::Document document = doc::document_from_plain_text("abcd");
        one_field(document);
        auto session = session_new(document);
        session.selection = testing::body_selection(caret_at(0, c.caret == 2 ? 2 : 0));
        if (c.caret == 1)
            session.selection = testing::body_selection({0, 0, 0, 1});
        auto result = execute(session, c.id, c.params);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.message);
        // No refused command may leave a partial edit behind.
        EXPECT_EQ(session.document, document);
    }
    // Moving to the next field is an error in a document without fields, not a silent stay.
    auto plain = session_new(doc::document_from_plain_text("no fields"));
    auto next = execute(plain, "fields.next", json::Value::object());
    ASSERT_FALSE(next.has_value());
    EXPECT_EQ(next.error().message(), "the document has no fields");
}

TEST(FieldCommands, FindFieldsAroundTheCaretAndMoveBetweenThem)
{
    // "a" FieldStart "b" FieldStart "c" FieldEnd "d" FieldEnd "e" Field "f": an outer complex field
    // holding an inner one, then a simple field.
    doc::Document document = doc::document_from_plain_text("abcdef");
    // Inserted from right to left, so each offset can be given for the plain "abcdef" without
    // counting the marks already placed.
    testing::put_object(document, doc::body_pos(0, 5), doc::InlineObject(doc::InlineObject::Field{"PAGE"}));
    testing::put_object(document, doc::body_pos(0, 4), doc::InlineObject(doc::InlineObject::FieldEnd{}));
    testing::put_object(document, doc::body_pos(0, 3), doc::InlineObject(doc::InlineObject::FieldEnd{}));
    testing::put_object(document, doc::body_pos(0, 2), doc::InlineObject(doc::InlineObject::FieldStart{"INNER"}));
    testing::put_object(document, doc::body_pos(0, 1), doc::InlineObject(doc::InlineObject::FieldStart{"OUTER"}));
    // Offsets: a0 S1 b4 S5 c8 E9 d12 E13 e16 F17 f20.
    auto session = session_new(document);
    // Sets the selection of the shared session as a side effect, and the last one set is still in
    // force when `fields.selected` runs below.
    const auto instrs_at = [&](std::uint64_t a, std::uint64_t b) {
        session.selection = testing::body_selection({0, a, 0, b});
        std::vector<std::string> out;
        for (const auto& field : fields_in_selection(session))
            out.push_back(field.instr);
        return out;
    };
    using V = std::vector<std::string>;
    // Offset 8 lies in both complex fields, and only the inner one is returned.
    EXPECT_EQ(instrs_at(8, 8), V{"INNER"});
    // Right behind the inner end mark the caret belongs to the outer field again.
    EXPECT_EQ(instrs_at(12, 12), V{"OUTER"});
    EXPECT_EQ(instrs_at(17, 17), V{"PAGE"});
    // A simple field is also found from its trailing edge, 17 plus 3.
    EXPECT_EQ(instrs_at(20, 20), V{"PAGE"});
    EXPECT_EQ(instrs_at(0, 0), V{});
    // Fields come in the order of their starts, so the outer one precedes the one it holds.
    EXPECT_EQ(instrs_at(0, 21), (V{"OUTER", "INNER", "PAGE"}));
    // Starting inside the inner field's result: its start lies before the selection.
    EXPECT_EQ(instrs_at(8, 16), V{"INNER"});

    // Uses the range 8 to 16 from the last lookup, hence a single field.
    const auto selected = execute(session, "fields.selected", json::Value::object());
    ASSERT_TRUE(selected.has_value());
    ASSERT_EQ(selected->as_array()->size(), 1U);
    EXPECT_EQ(*selected->at(0)->get("range"), json::Value(true));

    session.selection = testing::body_selection(caret_at(0, 1));
    std::vector<std::pair<std::uint64_t, std::uint64_t>> visited;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(execute(session, "fields.next", json::Value::object()).has_value());
        visited.emplace_back(session.selection.anchor.off, session.selection.focus.off);
        // Steps to one past the field's start, not to its end: from 16 the search would pass over
        // the inner field at 5.
        session.selection.anchor = session.selection.focus = doc::body_pos(0, visited.back().first + 1);
    }
    // The start at caret 1 counts as next. Searching from 2 finds 5, from 6 finds 17, and from 18
    // nothing is left, so the search wraps to 1. A complex field is selected with both its marks,
    // 1 to 16 for the outer one.
    EXPECT_EQ(visited, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 16}, {5, 12}, {17, 20}, {1, 16}}));
    // Nothing lies before offset 0, so going back wraps to the last field.
    session.selection = testing::body_selection(caret_at(0, 0));
    ASSERT_TRUE(execute(session, "fields.previous", json::Value::object()).has_value());
    EXPECT_EQ(session.selection.anchor.off, 17U);
}

TEST(FieldCommands, ShowsCodesInTheView)
{
    auto session = session_new(doc::new_document());
    // Without a value the command flips the setting, which starts off; with one it sets it, so the
    // second call leaves it on and the third turns it off.
    EXPECT_EQ(*execute(session, "view.fieldCodes", json::Value::object()), json::Value::object({{"value", true}}));
    EXPECT_EQ(*execute(session, "view.fieldCodes", json::Value::object({{"value", true}})),
              json::Value::object({{"value", true}}));
    EXPECT_EQ(*execute(session, "view.fieldCodes", json::Value::object()), json::Value::object({{"value", false}}));
}

}
}
