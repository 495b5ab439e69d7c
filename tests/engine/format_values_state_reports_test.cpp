/*
 * Checks two commands that depend on what the selection holds. format.state returns one object of
 * values for the selected text, so the test applies formats over different stretches and then
 * reads what they have in common. format.enclose turns characters into an `eq` field, changes the
 * field before a caret, or turns it back into text. Its tests look at the instruction string
 * stored in the field, since the shape and the enlarged style are recorded there.
 */
#include "engine/cmd/text/format_values.h"

#include "format_values_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace format_values_fixtures;

TEST(FormatValues, StateReportsSharedFormatting)
{
    auto session = session_new(doc::document_from_plain_text("hello world"));
    session.selection = testing::body_selection({0, 0, 0, 5});
    ASSERT_TRUE(execute(session, "format.bold", json::Value::object()));
    ASSERT_TRUE(execute(session, "format.highlight", json::Value::object()));
    auto state = execute(session, "format.state", json::Value::object());
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->get("bold")->as_bool(), std::optional(true));
    EXPECT_EQ(state->get("highlight")->as_string(), std::optional<std::string_view>("FFFF00"));
    EXPECT_EQ(state->get("style")->as_string(), std::optional<std::string_view>("Normal"));
    // A fixed count, so a key added to the report or dropped from it has to be counted here too.
    EXPECT_EQ(state->as_object()->size(), 20U);

    session.selection = testing::body_selection({0, 0, 0, 11});
    // Size 12 goes over the whole text and then 11 over its first two letters, which leaves two
    // sizes for the next report to disagree on.
    ASSERT_TRUE(execute(session, "format.size", json::Value::object({{"size", 12}})));
    session.selection = testing::body_selection({0, 0, 0, 2});
    ASSERT_TRUE(execute(session, "format.size", json::Value::object({{"size", 11}})));
    session.selection = testing::body_selection({0, 0, 0, 11});
    state = execute(session, "format.state", json::Value::object());
    EXPECT_TRUE(state->get("size")->is_null());
    // Bold and highlight cover just `hello` of `hello world`. For mixed text a size or highlight
    // reports null, but bold reports false, so callers cannot expect null from it.
    EXPECT_EQ(state->get("bold")->as_bool(), std::optional(false));
    EXPECT_TRUE(state->get("highlight")->is_null());

    // A style the sheet lacks names itself.
    doc::make_block_mut(session.document.body[0]).paragraph()->edit().props().style = base::OptStr("Missing");
    state = execute(session, "format.state", json::Value::object());
    EXPECT_EQ(state->get("styleName")->as_string(), std::optional<std::string_view>("Missing"));

    // The effect of this command shows as a request queued in the session, with the newest at the
    // back.
    ASSERT_TRUE(execute(session, "format.fontDialog", json::Value::object()));
    ASSERT_FALSE(session.interface_requests.empty());
    EXPECT_EQ(session.interface_requests.back(), json::Value::object({{"open", "font"}}));
}

// Gives null both when no object sits at the offset and when the object there is of another kind.
// The pointer leads into the paragraph, so it is fetched again after a command that may rewrite
// the field.
const doc::InlineObject::Field* field_at(const Session& session, std::uint64_t off)
{
    const auto* object = doc::object_at(testing::body_paragraph(session, 0), off);
    return object ? std::get_if<doc::InlineObject::Field>(&object->value) : nullptr;
}

TEST(FormatValues, EncloseCharacters)
{
    {
        SCOPED_TRACE("one CJK character in a circle");
        auto session = session_new(doc::document_from_plain_text("a\u4E2Db"));
        session.selection = testing::body_selection({0, 1, 0, 4});
        ASSERT_TRUE(execute(session, "format.enclose", json::Value::object({{"shape", "circle"}})));
        const auto* field = field_at(session, 1);
        ASSERT_NE(field, nullptr);
        // The first argument is the character that draws the shape, and the second is the enclosed
        // text. The field's result holds the text alone.
        EXPECT_EQ(field->instr, "eq \\o\\ac(\u25CB,\u4E2D)");
        EXPECT_EQ(field->result, "\u4E2D");
        EXPECT_EQ(session.selection, testing::body_selection({0, 1, 0, 4}));

        SCOPED_TRACE("the caret after the field changes its shape and keeps its text");
        session.selection = selection_caret(doc::body_pos(0, 4));
        // No text is passed, so it comes from the field that ends at the caret.
        ASSERT_TRUE(execute(session, "format.enclose", json::Value::object({{"shape", "diamond"}})));
        ASSERT_NE(field_at(session, 1), nullptr);
        EXPECT_EQ(field_at(session, 1)->instr, "eq \\o\\ac(\u25C7,\u4E2D)");

        SCOPED_TRACE("null removes it");
        session.selection = selection_caret(doc::body_pos(0, 4));
        ASSERT_TRUE(execute(session, "format.enclose", json::Value::object({{"shape", json::Value()}})));
        EXPECT_EQ(testing::body_paragraph(session, 0).text(), "a\u4E2Db");
    }
    {
        SCOPED_TRACE("two Latin letters, enlarged, escaped");
        auto session = session_new(doc::document_from_plain_text("a,"));
        session.selection = testing::body_selection({0, 0, 0, 2});
        ASSERT_TRUE(execute(session, "format.enclose",
                            json::Value::object({{"shape", "square"}, {"style", "enlarge"}})));
        // A comma separates the field's arguments, so one inside the text is written as `\,`, and
        // parsing takes the escape off again to give `a,`. The style adds the switch at the end,
        // which the circle above does not have.
        EXPECT_EQ(field_at(session, 0)->instr, "eq \\o\\ac(\u25A1,a\\,) \\* enlarge");
        EXPECT_EQ(parse_enclosed_chars_field(field_at(session, 0)->instr),
                  (Enclosure{"a,", EnclosureStyle::Enlarge, EnclosureShape::Square}));
    }
    {
        SCOPED_TRACE("a given text at a caret");
        auto session = session_new(doc::document_from_plain_text("xy"));
        session.selection = selection_caret(doc::body_pos(0, 1));
        ASSERT_TRUE(execute(session, "format.enclose", json::Value::object({{"shape", "circle"}, {"text", "1"}})));
        EXPECT_EQ(field_at(session, 1)->result, "1");
    }
    struct Failure {
        std::string text;
        testing::BodyRange selection;
        json::Value params;
        std::string message;
    };
    // The limit goes by width: two CJK characters are refused although two Latin ones fit. A null
    // shape asks for removal and fails when there is no field, while a missing shape is a
    // parameter error. In the last row a given `text` does not lift the limit on the selection.
    const Failure failures[] = {
        {"\u4E2D\u6587", {0, 0, 0, 6}, json::Value::object({{"shape", "circle"}}),
         "select one full-width character or up to two half-width characters"},
        {"abc", {0, 0, 0, 3}, json::Value::object({{"shape", "circle"}}),
         "select one full-width character or up to two half-width characters"},
        {"ab", {0, 0, 0, 2}, json::Value::object({{"shape", json::Value()}}), "no enclosed characters at the selection"},
        {"ab", {0, 0, 0, 2}, json::Value::object({{"shape", "star"}}),
         "bad parameters: shape: circle|square|triangle|diamond|null"},
        {"ab", {0, 0, 0, 2}, json::Value::object(),
         "bad parameters: `shape` is required: circle, square, triangle, diamond, or null to remove"},
        {"ab", {0, 0, 0, 2}, json::Value::object({{"shape", "circle"}, {"style", "big"}}),
         "bad parameters: style: shrink|enlarge"},
        {"ab\ncd", {0, 1, 1, 1}, json::Value::object({{"shape", "circle"}}), "select characters within one paragraph"},
        {"abc", {0, 0, 0, 3}, json::Value::object({{"shape", "circle"}, {"text", "1"}}),
         "select one full-width character or up to two half-width characters"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.message);
        auto session = session_new(doc::document_from_plain_text(f.text));
        session.selection = testing::body_selection(f.selection);
        const auto document = session.document;
        auto result = execute(session, "format.enclose", f.params);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), f.message);
        EXPECT_EQ(session.document, document);
    }
}

}
}
