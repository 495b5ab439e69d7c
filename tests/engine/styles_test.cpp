/*
 * Runs the style commands through a table of cases, each with its own text, an optional change to
 * the document, a selection, a command id with JSON parameters and a check on the session
 * afterwards. The cases cover applying, creating, modifying, deleting and hiding styles, and
 * updating a style from the selection. Several come in pairs that differ in one condition, such as
 * a heading against a quote or a caret against a range, so a change to one usually needs a look at
 * its partner.
 */
#include "engine/cmd/styles/styles.h"

#include "styles_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace styles_fixtures;

TEST(Styles, Commands)
{
    // Designated initialisers must follow the member order of CommandCase: name, text, prepare,
    // selection, id, params, paragraphs, check. A selection is start paragraph, start offset, end
    // paragraph, end offset, so {0, 0, 1, 2} ends two units into the second paragraph.
    const CommandCase cases[] = {
        {.name = "a style found by its display name in other case", .text = "عنوان", .id = "para.style",
         .params = json::Value::object({{"style", "heading 1"}}), .paragraphs = {"عنوان"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).style.view(), "Heading1"); }},
        {.name = "a heading takes a paragraph out of its list", .text = "item",
         .prepare = [](doc::Document& d) {
             edit_paragraph(d, 0, [](doc::ParagraphEdit& e) { e.props().numbering = doc::NumRef{3, 0}; });
         },
         .id = "para.heading1", .paragraphs = {"item"},
         .check = [](const Session& s) {
             // The heading command both sets the style and removes the numbering that prepare gave
             // the paragraph. The quote case that follows shows that not every paragraph style
             // does so.
             EXPECT_EQ(para(s, 0).style.view(), "Heading1");
             EXPECT_FALSE(para(s, 0).numbering);
         }},
        {.name = "a quote keeps the list", .text = "item",
         .prepare = [](doc::Document& d) {
             // This is the same list reference as in the heading case, so the applied style is
             // what makes the outcome differ.
             edit_paragraph(d, 0, [](doc::ParagraphEdit& e) { e.props().numbering = doc::NumRef{3, 0}; });
         },
         .id = "para.style", .params = json::Value::object({{"style", "Quote"}}), .paragraphs = {"item"},
         .check = [](const Session& s) { EXPECT_EQ(para(s, 0).numbering, std::optional(doc::NumRef{3, 0})); }},
        {.name = "with a caret the style's fonts and colour show", .text = "hello",
         .prepare = [](doc::Document& d) { direct_font(d, 0); }, .selection = caret_at(0, 2), .id = "para.normal",
         .paragraphs = {"hello"},
         .check = [](const Session& s) {
             // The caret is at 2 and the text is read at 3: with no range selected, the command
             // works on the paragraph. Direct font and colour go so that the style's own can show,
             // while bold is kept.
             const auto& p = testing::body_paragraph(s, 0);
             EXPECT_FALSE(doc::char_props_at(p, 3).font);
             EXPECT_FALSE(doc::char_props_at(p, 3).color);
             EXPECT_EQ(doc::char_props_at(p, 3).bold, std::optional(true));
             // The paragraph mark has character properties of its own, so its font has to be
             // cleared apart from the runs.
             EXPECT_FALSE(p.mark().font);
         }},
        {.name = "over two paragraphs the direct formatting stays", .text = "one\ntwo",
         .prepare = [](doc::Document& d) { direct_font(d, 0); }, .selection = {0, 0, 1, 2}, .id = "para.heading2",
         .paragraphs = {"one", "two"},
         .check = [](const Session& s) {
             // With a range over two paragraphs the same direct font survives, unlike in the caret
             // case above.
             EXPECT_EQ(doc::char_props_at(testing::body_paragraph(s, 0), 1).font.view(), "Amiri");
             // The selection covers only two of the three letters of "two", yet the whole
             // paragraph takes the style.
             EXPECT_EQ(para(s, 1).style.view(), "Heading2");
         }},
        {.name = "a character style on a selection", .text = "hello world", .selection = {0, 0, 0, 5},
         .id = "para.style", .params = json::Value::object({{"style", "Strong"}}), .paragraphs = {"hello world"},
         .check = [](const Session& s) {
             // Offset 2 is inside the selected "hello" and 8 is in "world". Strong is a character
             // style, so para.style puts it on the selected text and leaves the paragraph's own
             // style unset.
             const auto& p = testing::body_paragraph(s, 0);
             EXPECT_EQ(doc::char_props_at(p, 2).style.view(), "Strong");
             EXPECT_FALSE(doc::char_props_at(p, 8).style);
             EXPECT_FALSE(para(s, 0).style);
         }},
        {.name = "a new style from the selection", .text = "hello", .prepare = [](doc::Document& d) { direct_font(d, 0); },
         .selection = caret_at(0, 1), .id = "styles.create",
         .params = json::Value::object({{"name", "  My Style 2 "}}), .paragraphs = {"hello"},
         .check = [](const Session& s) {
             // The id comes from the name with its spaces removed: "  My Style 2 " is trimmed to
             // the name "My Style 2" and gives the id "MyStyle2".
             const auto* created = style(s, "MyStyle2");
             ASSERT_NE(created, nullptr);
             EXPECT_EQ(created->name, "My Style 2");
             EXPECT_EQ(created->basedOn.view(), "Normal");
             // A new style is followed by itself, so the next paragraph keeps it. Priority 50 and
             // the quick flag are what it gets when the parameters do not mention them.
             EXPECT_EQ(created->next.view(), "MyStyle2");
             EXPECT_EQ(created->priority, std::optional(50U));
             EXPECT_TRUE(created->quick);
             // The direct font was read into the style, and the paragraph at the caret was then
             // given that style.
             EXPECT_EQ(created->chr.font.view(), "Amiri");
             EXPECT_EQ(para(s, 0).style.view(), "MyStyle2");
         }},
        {.name = "a new style without the selection's formatting", .text = "hello",
         .prepare = [](doc::Document& d) { direct_font(d, 0); }, .id = "styles.create",
         .params = json::Value::object({{"name", "Plain"}, {"fromSelection", false}, {"basedOn", "heading 2"}}),
         .paragraphs = {"hello"},
         .check = [](const Session& s) {
             // The text still has a direct font from prepare, so an empty character set proves
             // that fromSelection false was obeyed. The parent was given as "heading 2" and is
             // stored by its id.
             EXPECT_EQ(style(s, "Plain")->chr, doc::CharProps{});
             EXPECT_EQ(style(s, "Plain")->basedOn.view(), "Heading2");
         }},
        {.name = "modify overlays character properties", .text = "x", .id = "styles.modify",
         .params = json::Value::object({{"style", "Normal"}, {"chr", json::Value::object({{"bold", true}})},
                                        {"name", "  "}}),
         .paragraphs = {"x"},
         .check = [](const Session& s) {
             // The command changes only what it is given a usable value for: bold is added, while
             // the blank name is ignored and does not erase "Normal".
             EXPECT_EQ(style(s, "Normal")->chr.bold, std::optional(true));
             EXPECT_EQ(style(s, "Normal")->name, "Normal");
         }},
        {.name = "delete a linked pair", .text = "x",
         .prepare = [](doc::Document& d) {
             // The pair is a paragraph style and its linked character style. Deleting the one
             // named in the parameters must take the other along.
             add_custom_pair(d);
             edit_paragraph(d, 0, [](doc::ParagraphEdit& e) { e.props().style = "Note"; });
         },
         .id = "styles.delete", .params = json::Value::object({{"style", "Note"}}), .paragraphs = {"x"},
         .check = [](const Session& s) {
             EXPECT_EQ(style(s, "Note"), nullptr);
             EXPECT_EQ(style(s, "NoteChar"), nullptr);
             // A paragraph that used the deleted style must not keep a dangling id; here it ends
             // up on Quote.
             EXPECT_EQ(para(s, 0).style.view(), "Quote");
         }},
        {.name = "a style takes the selection's direct bold and the paragraphs lose it", .text = "أهلا\nبكم",
         .prepare = [](doc::Document& d) {
             // Both paragraphs get direct bold and an outline level, but only the second gets
             // italic. That gives one character property they share and one on which they differ.
             for (std::uint32_t block : {0U, 1U}) {
                 auto* paragraph = doc::make_block_mut(d.body[block]).paragraph();
                 // The end comes from each paragraph's own text size, so the whole text is
                 // formatted whatever its encoded length.
                 ASSERT_TRUE(doc::apply_char_props(*paragraph, 0, paragraph->text().size(),
                                                   [block](doc::CharProps& p) { p.bold = true; p.italic = block == 1 ? std::optional(true) : std::nullopt; }));
                 edit_paragraph(d, block, [](doc::ParagraphEdit& e) { e.props().outlineLevel = 2; });
             }
         },
         .selection = {0, 0, 1, 2}, .id = "styles.updateToMatch", .paragraphs = {"أهلا", "بكم"},
         .check = [](const Session& s) {
             // No style is named in the parameters, so the paragraphs' own style, Normal, is the
             // one updated. Bold is on both paragraphs and moves into it; italic is on the second
             // only and stays out.
             EXPECT_EQ(style(s, "Normal")->chr.bold, std::optional(true));
             EXPECT_FALSE(style(s, "Normal")->chr.italic);
             for (std::uint32_t block : {0U, 1U}) {
                 const auto& paragraph = testing::body_paragraph(s, block);
                 EXPECT_EQ(paragraph.props().style.view(), "Normal");
                 // What the style now carries goes; what differs from the selection stays.
                 EXPECT_FALSE(paragraph.runs().front().props->bold) << block;
                 EXPECT_EQ(paragraph.runs().front().props->italic, block == 1 ? std::optional(true) : std::nullopt);
                 // The outline level stays direct on both paragraphs, even though they agree on
                 // it.
                 EXPECT_EQ(paragraph.props().outlineLevel, std::optional<std::uint8_t>(2));
             }
         }},
        {.name = "a character style takes only the character look", .text = "x",
         .prepare = [](doc::Document& d) {
             // The parameter "Note Char" is a display name and finds the style whose id is
             // NoteChar.
             add_custom_pair(d);
             auto* paragraph = doc::make_block_mut(d.body[0]).paragraph();
             ASSERT_TRUE(doc::apply_char_props(*paragraph, 0, 1, [](doc::CharProps& p) { p.underline = doc::UnderlineKind::Double; }));
             // A paragraph property is set as well, to show that a character style ignores it.
             edit_paragraph(d, 0, [](doc::ParagraphEdit& e) { e.props().spaceAfter = 30; });
         },
         .selection = {0, 0, 0, 1}, .id = "styles.updateToMatch", .params = json::Value::object({{"style", "Note Char"}}),
         .paragraphs = {"x"},
         .check = [](const Session& s) {
             // The character style takes the underline but no paragraph spacing. The text keeps
             // its direct underline, unlike the bold in the case above, and the paragraph keeps
             // its 30 points.
             EXPECT_EQ(style(s, "NoteChar")->chr.underline, std::optional(doc::UnderlineKind::Double));
             EXPECT_FALSE(style(s, "NoteChar")->para.spaceAfter);
             EXPECT_EQ(testing::body_paragraph(s, 0).runs().front().props->underline,
                       std::optional(doc::UnderlineKind::Double));
             EXPECT_EQ(para(s, 0).spaceAfter, std::optional(30.0F));
         }},
        {.name = "hide a style", .text = "x", .id = "styles.setVisibility",
         .params = json::Value::object({{"style", "Quote"}, {"hidden", true}}), .paragraphs = {"x"},
         .check = [](const Session& s) { EXPECT_TRUE(style(s, "Quote")->hidden); }},
        {.name = "out of the gallery", .text = "x", .id = "styles.addToGallery",
         .params = json::Value::object({{"style", "Quote"}, {"value", false}}), .paragraphs = {"x"},
         .check = [](const Session& s) { EXPECT_FALSE(style(s, "Quote")->quick); }},
    };
    // The runner gets one case at a time, and none relies on what another left behind.
    for (const auto& c : cases)
        testing::run_command_case(c);
}

}
}
