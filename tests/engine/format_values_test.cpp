/*
 * Runs character-formatting commands from a table, each row on a small document, and reads the
 * stored properties afterwards through props_at. The rows cover colours, measures, styles and
 * several properties set at once. The last two start from a paragraph prepared by bold_all and
 * show which of its formatting clearing and resetting leave in place. The checks read at an offset
 * inside the formatted word.
 */
#include "engine/cmd/text/format_values.h"

#include "format_values_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace format_values_fixtures;

// Puts bold, a link and a character style on the whole text and centres the paragraph. All four
// are needed to tell the two commands apart: clearing and resetting both drop bold and keep the
// link, but differ on the style and the alignment.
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
    // Numbers out of range are clamped and not refused: a spacing of 250 is stored as 100 and a
    // scale of 0 as 1, while a position of -3 is kept. `AUTOMATIC` and `hyperlink` show that
    // letter case does not matter in these names. `word` fits the rows that hold `hello`; the
    // Arabic word has four letters of two bytes each and needs 0 to 8.
    const CommandCase cases[] = {
        {.name = "colour from digits", .text = "hello", .selection = word, .id = "format.color",
         .params = json::Value::object({{"color", "#ff0000"}}), .paragraphs = {"hello"}, .after = word,
         .check = [](const Session& s) {
             // The input may carry a leading `#` and lower-case digits: ff, 00 and 00 become 255,
             // 0 and 0.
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
             // Parameter names do not line up with the stored values: `green` gives BrightGreen,
             // and plain Green is reached as `darkGreen` in a later row. Matching them by spelling
             // would store the wrong colour.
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
             // The parameters hold just `bold` and `size`. The complex-script properties must
             // receive the same values, or text in a script such as Arabic would not follow the
             // change.
             EXPECT_EQ(props_at(s, 0, 1).bold, std::optional(true));
             EXPECT_EQ(props_at(s, 0, 1).boldCs, std::optional(true));
             EXPECT_EQ(props_at(s, 0, 1).sizeCs, std::optional(14.0F));
         }},
        {.name = "clear removes character and paragraph formatting", .text = "hello", .prepare = bold_all,
         .selection = caret_at(0, 2), .id = "format.clear", .paragraphs = {"hello"},
         .check = [](const Session& s) {
             // A bare caret at 2 is enough for the formatting at offset 1 to go.
             const auto& props = props_at(s, 0, 1);
             EXPECT_FALSE(props.bold.has_value());
             EXPECT_FALSE(props.style.has_value());
             // The link is stored beside bold in the same properties, so clearing has to spare it,
             // or the text would stop being a link.
             EXPECT_EQ(props.link, base::OptStr("http://x"));
             EXPECT_FALSE(testing::body_paragraph(s, 0).props().align.has_value());
         }},
        {.name = "reset keeps the character style and link", .text = "hello", .prepare = bold_all,
         .selection = word, .id = "format.resetChar", .paragraphs = {"hello"},
         .check = [](const Session& s) {
             const auto& props = props_at(s, 0, 1);
             EXPECT_FALSE(props.bold.has_value());
             // Unlike format.clear, this leaves the character style and the paragraph's alignment
             // as bold_all set them.
             EXPECT_EQ(props.style, base::OptStr("Strong"));
             EXPECT_EQ(props.link, base::OptStr("http://x"));
             EXPECT_EQ(testing::body_paragraph(s, 0).props().align, std::optional(doc::ParaAlign::Center));
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

}
}
