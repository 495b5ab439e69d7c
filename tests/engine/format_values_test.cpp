#include "engine/cmd/format_values.h"

#include "command_cases.h"
#include "doc/block.h"
#include "doc/construct.h"
#include "doc/inline_object.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using testing::caret_at;
using testing::CommandCase;

const doc::CharProps& props_at(const Session& session, std::uint32_t block, std::uint64_t off)
{
    return doc::char_props_at(testing::body_paragraph(session, block), off);
}

void bold_all(doc::Document& document)
{
    auto& paragraph = *doc::make_block_mut(document.body[0]).paragraph();
    (void)doc::apply_char_props(paragraph, 0, paragraph.text().size(), [](doc::CharProps& p) {
        p.bold = true;
        p.link = base::OptStr("http://x");
        p.style = base::OptStr("Strong");
    });
    paragraph.edit().props().align = doc::ParaAlign::Center;
}

TEST(FormatValues, ColoursMeasuresStylesAndSets)
{
    const auto word = testing::BodyRange{0, 0, 0, 5};
    const CommandCase cases[] = {
        {.name = "colour from digits", .text = "hello", .selection = word, .id = "format.color",
         .params = json::Value::object({{"color", "#ff0000"}}), .paragraphs = {"hello"}, .after = word,
         .check = [](const Session& s) {
             EXPECT_EQ(props_at(s, 0, 1).color, std::optional(doc::Color::rgb({255, 0, 0})));
         }},
        {.name = "automatic colour on an Arabic word", .text = "سلام", .selection = {0, 0, 0, 8},
         .id = "format.color", .params = json::Value::object({{"color", "AUTOMATIC"}}), .paragraphs = {"سلام"},
         .check = [](const Session& s) { EXPECT_EQ(props_at(s, 0, 2).color, std::optional(doc::Color::automatic())); }},
        {.name = "highlight defaults to yellow", .text = "hello", .selection = word, .id = "format.highlight",
         .paragraphs = {"hello"},
         .check = [](const Session& s) {
             EXPECT_EQ(props_at(s, 0, 1).highlight, std::optional(doc::HighlightColor::Yellow));
         }},
        {.name = "green is bright green", .text = "hello", .selection = word, .id = "format.highlight",
         .params = json::Value::object({{"color", "green"}}), .paragraphs = {"hello"},
         .check = [](const Session& s) {
             EXPECT_EQ(props_at(s, 0, 1).highlight, std::optional(doc::HighlightColor::BrightGreen));
         }},
        {.name = "a label names a highlight", .text = "hello", .selection = word, .id = "format.highlight",
         .params = json::Value::object({{"color", "Gray-50%"}}), .paragraphs = {"hello"},
         .check = [](const Session& s) {
             EXPECT_EQ(props_at(s, 0, 1).highlight, std::optional(doc::HighlightColor::Gray50));
         }},
        {.name = "darkGreen is green", .text = "hello", .selection = word, .id = "format.highlight",
         .params = json::Value::object({{"color", "darkGreen"}}), .paragraphs = {"hello"},
         .check = [](const Session& s) {
             EXPECT_EQ(props_at(s, 0, 1).highlight, std::optional(doc::HighlightColor::Green));
         }},
        {.name = "shading", .text = "hello", .selection = word, .id = "format.shading",
         .params = json::Value::object({{"color", "00FF00"}}), .paragraphs = {"hello"},
         .check = [](const Session& s) { EXPECT_EQ(props_at(s, 0, 1).shading, std::optional(doc::Rgb{0, 255, 0})); }},
        {.name = "spacing is clamped", .text = "hello", .selection = word, .id = "format.spacing",
         .params = json::Value::object({{"points", 250}}), .paragraphs = {"hello"},
         .check = [](const Session& s) { EXPECT_EQ(props_at(s, 0, 1).spacing, std::optional(100.0F)); }},
        {.name = "scale is clamped", .text = "hello", .selection = word, .id = "format.scale",
         .params = json::Value::object({{"percent", 0}}), .paragraphs = {"hello"},
         .check = [](const Session& s) { EXPECT_EQ(props_at(s, 0, 1).scale, std::optional(1.0F)); }},
        {.name = "position", .text = "hello", .selection = word, .id = "format.position",
         .params = json::Value::object({{"points", -3}}), .paragraphs = {"hello"},
         .check = [](const Session& s) { EXPECT_EQ(props_at(s, 0, 1).position, std::optional(-3.0F)); }},
        {.name = "a character style by its name", .text = "hello", .selection = word, .id = "format.charStyle",
         .params = json::Value::object({{"style", "hyperlink"}}), .paragraphs = {"hello"},
         .check = [](const Session& s) { EXPECT_EQ(props_at(s, 0, 1).style, base::OptStr("Hyperlink")); }},
        {.name = "set completes the complex-script twins", .text = "hello", .selection = word, .id = "format.set",
         .params = json::Value::object({{"props", json::Value::object({{"bold", true}, {"size", 14}})}}),
         .paragraphs = {"hello"},
         .check = [](const Session& s) {
             EXPECT_EQ(props_at(s, 0, 1).bold, std::optional(true));
             EXPECT_EQ(props_at(s, 0, 1).boldCs, std::optional(true));
             EXPECT_EQ(props_at(s, 0, 1).sizeCs, std::optional(14.0F));
         }},
        {.name = "clear removes character and paragraph formatting", .text = "hello", .prepare = bold_all,
         .selection = caret_at(0, 2), .id = "format.clear", .paragraphs = {"hello"},
         .check = [](const Session& s) {
             const auto& props = props_at(s, 0, 1);
             EXPECT_FALSE(props.bold.has_value());
             EXPECT_FALSE(props.style.has_value());
             EXPECT_EQ(props.link, base::OptStr("http://x"));
             EXPECT_FALSE(testing::body_paragraph(s, 0).props().align.has_value());
         }},
        {.name = "reset keeps the character style and link", .text = "hello", .prepare = bold_all,
         .selection = word, .id = "format.resetChar", .paragraphs = {"hello"},
         .check = [](const Session& s) {
             const auto& props = props_at(s, 0, 1);
             EXPECT_FALSE(props.bold.has_value());
             EXPECT_EQ(props.style, base::OptStr("Strong"));
             EXPECT_EQ(props.link, base::OptStr("http://x"));
             EXPECT_EQ(testing::body_paragraph(s, 0).props().align, std::optional(doc::ParaAlign::Center));
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(FormatValues, BadParametersChangeNothing)
{
    struct Case {
        std::string id;
        json::Value params;
        std::string message;
    };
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
        const auto document = session.document;
        auto result = execute(session, c.id, c.params);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.message);
        EXPECT_EQ(session.document, document);
    }
    auto session = session_new(doc::document_from_plain_text("hello"));
    session.selection = testing::body_selection({0, 0, 0, 5});
    auto result = execute(session, "format.set", json::Value::object({{"props", json::Value::object({{"bold", "yes"}})}}));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind(), CommandErrorKind::BadParams);
    // Shading never fails: a value it cannot read removes shading.
    for (const auto& value : {json::Value(), json::Value("nonsense"), json::Value(3)}) {
        ASSERT_TRUE(execute(session, "format.shading", json::Value::object({{"color", "112233"}})));
        ASSERT_TRUE(execute(session, "format.shading", json::Value::object({{"color", value}})));
        EXPECT_FALSE(props_at(session, 0, 1).shading.has_value());
    }
}

TEST(FormatValues, ChangeCase)
{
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
        {.name = "an unknown mode is sentence case", .text = "hello", .selection = {0, 0, 0, 5},
         .id = "format.changeCase", .params = json::Value::object({{"mode", "Upper"}}), .paragraphs = {"Hello"}},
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

TEST(FormatValues, ChangeCaseTracked)
{
    auto session = session_new(doc::document_from_plain_text("abc"));
    session.document.settings.make_mut().trackChanges = true;
    session.selection = testing::body_selection({0, 0, 0, 3});
    ASSERT_TRUE(execute(session, "format.changeCase", json::Value::object({{"mode", "upper"}})));
    const auto& paragraph = testing::body_paragraph(session, 0);
    EXPECT_EQ(paragraph.text(), "abcABC");
    EXPECT_TRUE(doc::char_props_at(paragraph, 1).del.has_value());
    EXPECT_TRUE(doc::char_props_at(paragraph, 4).ins.has_value());
    // The author's own insertion is rewritten in place.
    session.selection = testing::body_selection({0, 3, 0, 6});
    ASSERT_TRUE(execute(session, "format.changeCase", json::Value::object({{"mode", "lower"}})));
    EXPECT_EQ(testing::body_paragraph(session, 0).text(), "abcabc");
}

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
    EXPECT_EQ(state->as_object()->size(), 20U);

    session.selection = testing::body_selection({0, 0, 0, 11});
    ASSERT_TRUE(execute(session, "format.size", json::Value::object({{"size", 12}})));
    session.selection = testing::body_selection({0, 0, 0, 2});
    ASSERT_TRUE(execute(session, "format.size", json::Value::object({{"size", 11}})));
    session.selection = testing::body_selection({0, 0, 0, 11});
    state = execute(session, "format.state", json::Value::object());
    EXPECT_TRUE(state->get("size")->is_null());
    EXPECT_EQ(state->get("bold")->as_bool(), std::optional(false));
    EXPECT_TRUE(state->get("highlight")->is_null());

    // A style the sheet lacks names itself.
    doc::make_block_mut(session.document.body[0]).paragraph()->edit().props().style = base::OptStr("Missing");
    state = execute(session, "format.state", json::Value::object());
    EXPECT_EQ(state->get("styleName")->as_string(), std::optional<std::string_view>("Missing"));

    ASSERT_TRUE(execute(session, "format.fontDialog", json::Value::object()));
    ASSERT_FALSE(session.interface_requests.empty());
    EXPECT_EQ(session.interface_requests.back(), json::Value::object({{"open", "font"}}));
}

}
}

namespace calvera::engine {
namespace {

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
        EXPECT_EQ(field->instr, "eq \\o\\ac(\u25CB,\u4E2D)");
        EXPECT_EQ(field->result, "\u4E2D");
        EXPECT_EQ(session.selection, testing::body_selection({0, 1, 0, 4}));

        SCOPED_TRACE("the caret after the field changes its shape and keeps its text");
        session.selection = selection_caret(doc::body_pos(0, 4));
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
