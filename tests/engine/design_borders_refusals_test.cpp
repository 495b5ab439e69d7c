/*
 * Runs the design commands that draw page borders, and checks refusals, the list of themes and a
 * watermark's way through a docx file. Parameters go in as JSON, and the checks read the session's
 * document afterwards. Page borders belong to a section, and section properties live in two
 * places: on the paragraph that ends an earlier section, and on the document for the last one. The
 * border cases therefore look at both, to see that the command reached the section it was meant
 * for and left the other alone.
 */
#include "engine/cmd/styles/design.h"

#include "design_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace design_fixtures;

using testing::caret_at;

// Paragraph 0 ends a first section of its own.
void two_sections(doc::Document& d) { doc::make_block_mut(d.body[0]).paragraph()->edit().section() = doc::SectionProps{}; }

// Needs a document prepared by `two_sections`: the section of paragraph 0 is dereferenced, and in
// a document of one section that paragraph has none.
const doc::SectionProps& first_section(const Session& s) { return *testing::body_paragraph(s, 0).section(); }

// Four equal outer sides, 24 of space and no colour. `between` stays empty, so comparing a whole
// result with a box also checks that no other border was added.
doc::Borders box(float width, doc::BorderStyle style = doc::BorderStyle::Single)
{
    doc::Borders out;
    out.top = out.left = out.bottom = out.right = doc::Border{style, width, std::nullopt, 24};
    return out;
}

// Takes a JSON value and not a float, so that a case can also pass the width as text.
json::Value borders_width(json::Value width) { return json::Value::object({{"width", std::move(width)}}); }

TEST(Design, PageBorders)
{
    // Both sections start with a box, so whatever is left after the command shows which sections
    // it touched.
    const auto all_sections_boxed = [](doc::Document& d) {
        two_sections(d);
        // `two_sections` has to run first, because this line writes through the section it
        // creates.
        doc::make_block_mut(d.body[0]).paragraph()->edit().section()->pageBorders = box(3);
        d.lastSection.pageBorders = box(3);
    };
    // The width is held between 0.25 and 6 points: 10 becomes 6 and 0 becomes 0.25. Text such as
    // "3" is not read as a number, so the default of 1 applies and not 3.
    const CommandCase cases[] = {
        {.name = "no parameters: a single point box on the caret's section", .text = "أول\nثان",
         .prepare = two_sections, .selection = caret_at(1, 2), .id = "design.pageBorders",
         .paragraphs = {"أول", "ثان"},
         .check = [](const Session& s) {
             ASSERT_TRUE(s.document.lastSection.pageBorders);
             EXPECT_EQ(*s.document.lastSection.pageBorders, box(1));
             EXPECT_EQ(s.document.lastSection.pgOffsetFrom, doc::PageBorderOffset::Page);
             // The caret is in paragraph 1, which belongs to the last section. The first section
             // keeps no borders and keeps measuring from the text, while the bordered one now
             // measures from the page.
             EXPECT_FALSE(first_section(s).pageBorders);
             EXPECT_EQ(first_section(s).pgOffsetFrom, doc::PageBorderOffset::Text);
         }},
        {.name = "too wide is 6 points", .text = "x", .id = "design.pageBorders", .params = borders_width(10),
         .paragraphs = {"x"},
         .check = [](const Session& s) { EXPECT_EQ(*s.document.lastSection.pageBorders, box(6)); }},
        {.name = "0 is the thinnest line", .text = "x", .id = "design.pageBorders", .params = borders_width(0),
         .paragraphs = {"x"},
         .check = [](const Session& s) { EXPECT_EQ(*s.document.lastSection.pageBorders, box(0.25F)); }},
        {.name = "a width as text is the default", .text = "x", .id = "design.pageBorders",
         .params = borders_width("3"), .paragraphs = {"x"},
         .check = [](const Session& s) { EXPECT_EQ(*s.document.lastSection.pageBorders, box(1)); }},
        {.name = "style and colour, on every section", .text = "a\nb", .prepare = two_sections,
         .id = "design.pageBorders",
         .params = json::Value::object({{"style", "double"}, {"color", "##a0b0c0"}, {"applyTo", "document"}}),
         .paragraphs = {"a", "b"},
         .check = [](const Session& s) {
             // No width is given, so the default of 1 stays beside the double style. The colour is
             // read despite its two number signs and small letters, and `applyTo` takes it to both
             // sections.
             auto expected = box(1, doc::BorderStyle::Double);
             for (auto* side : {&expected.top, &expected.left, &expected.bottom, &expected.right})
                 (*side)->color = rgb("A0B0C0");
             EXPECT_EQ(*first_section(s).pageBorders, expected);
             EXPECT_EQ(*s.document.lastSection.pageBorders, expected);
         }},
        {.name = "none on the whole document", .text = "a\nb", .prepare = all_sections_boxed,
         .id = "design.pageBorders", .params = json::Value::object({{"kind", "none"}, {"applyTo", "document"}}),
         .paragraphs = {"a", "b"},
         .check = [](const Session& s) {
             EXPECT_FALSE(first_section(s).pageBorders);
             EXPECT_FALSE(s.document.lastSection.pageBorders);
         }},
        {.name = "exactly the sides given", .text = "x", .id = "design.pageBorders",
         .params = json::Value::object(
             {{"sides", json::Value::object({{"top", json::Value::object({{"style", "double"}})},
                                             {"between", json::Value::object()}})},
              {"kind", "none"}}),
         .paragraphs = {"x"},
         .check = [](const Session& s) {
             // `sides` decides even with `kind` set to none beside it. `top` is given a style and
             // gets a border, `between` is an empty object and gets none, and `bottom` is not
             // named and stays empty.
             const auto& borders = s.document.lastSection.pageBorders;
             ASSERT_TRUE(borders);
             ASSERT_TRUE(borders->top);
             EXPECT_EQ(borders->top->style, doc::BorderStyle::Double);
             // The case gives no space; 24 is filled in, the same as for a full box.
             EXPECT_EQ(borders->top->space, 24.0F);
             EXPECT_FALSE(borders->bottom);
             EXPECT_FALSE(borders->between);
         }},
        {.name = "sides all null remove the borders", .text = "a\nb", .prepare = all_sections_boxed,
         .selection = caret_at(0, 0), .id = "design.pageBorders",
         .params = json::Value::object({{"sides", json::Value::object({{"top", json::Value()}, {"left", json::Value()}})}}),
         .paragraphs = {"a", "b"},
         .check = [](const Session& s) {
             // The caret is in paragraph 0 and `applyTo` is left out, so the first section loses
             // its box and the last one keeps its own.
             EXPECT_FALSE(first_section(s).pageBorders);
             EXPECT_TRUE(s.document.lastSection.pageBorders);
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(Design, RefusalsChangeNothing)
{
    struct Case {
        std::string_view id;
        json::Value params;
        std::string message;
    };
    // An absent member and one of the wrong type read the same, while an unknown name is repeated
    // in the message as it was given. `design.themeFonts` insists on `heading` even when `body` is
    // there; the other way round is accepted.
    const Case cases[] = {
        {"design.theme", json::Value::object(), "bad parameters: `name` (string) is required"},
        {"design.theme", json::Value::object({{"name", "Office"}}), "bad parameters: unknown theme `Office`"},
        {"design.themeColors", json::Value::object({{"name", 2}}), "bad parameters: `name` (string) is required"},
        {"design.themeColors", json::Value::object({{"name", "ألوان"}}), "bad parameters: unknown colours `ألوان`"},
        {"design.themeFonts", json::Value::object({{"body", "Inter"}}), "bad parameters: `heading` (string) is required"},
        {"design.styleSet", json::Value::object({{"name", json::Value::array()}}),
         "bad parameters: `name` (string) is required"},
        {"design.paragraphSpacing", json::Value::object({{"value", 2}}), "bad parameters: `value` (string) is required"},
        {"design.pageBorders", json::Value::object({{"applyTo", "page"}}), "bad parameters: unknown `applyTo` `page`"},
        {"design.pageBorders", json::Value::object({{"sides", 5}}), "bad parameters: `sides` is an object"},
    };
    for (const auto& c : cases) {
        // A new session for each row, so a change left by one command cannot affect the check of
        // the next.
        auto session = session_new(doc::document_from_plain_text("نص\ntext"));
        testing::expect_refused(session, c.id, c.params, c.message);
    }
}

TEST(Design, ThemeListInTableOrder)
{
    auto session = session_new(doc::new_document());
    const auto names = execute(session, "design.themes", json::Value::object());
    ASSERT_TRUE(names.has_value());
    // Both the names and their order are compared, in JSON without spaces, so adding or moving a
    // theme has to be followed here.
    EXPECT_EQ(names->to_compact(), R"(["Norvel Calvera","Studio","Gallery","Atelier","Darkroom","Sketchbook"])");
    // Asking for the list is not an edit, and must leave no undo step behind.
    EXPECT_TRUE(session.undo_stack.empty());
}

TEST(Design, WatermarkSavesToDocx)
{
    auto session = session_new(doc::document_from_plain_text("مسودة"));
    // The text mixes Arabic and Latin, and colour and direction are given explicitly, so that the
    // file has to carry all three.
    ASSERT_TRUE(execute(session, "design.watermark",
                        json::Value::object({{"text", "سري CONFIDENTIAL"}, {"color", "AA3300"}, {"diagonal", false}}))
                    .has_value());
    const auto bytes = docx::write_docx(session.document);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message();
    const auto read = docx::read_docx(*bytes);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    // The pointer-like value is dereferenced on the next line, so a watermark lost in the file has
    // to stop the test here.
    ASSERT_TRUE(read->settings->watermark);
    const auto& mark = *read->settings->watermark;
    EXPECT_EQ(mark.text, "سري CONFIDENTIAL");
    EXPECT_EQ(mark.color, rgb("AA3300"));
    EXPECT_FALSE(mark.diagonal);
    // No font was given, so this is the default one, and it too has to survive writing and
    // reading.
    EXPECT_EQ(mark.font, "Aptos");
}

}
}
