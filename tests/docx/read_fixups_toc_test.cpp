/*
 * Checks how a table of contents is repaired after reading: its field moves from the first entry
 * to the end of the heading above, and linked runs inside it lose their Hyperlink style. Small
 * helpers build paragraph and field markup, `read_body` runs it through the reader, and the tests
 * look at the text and inline objects of the resulting blocks. One test calls `fix_toc_headings`
 * directly on hand-made blocks, to reach fields that are already a single object rather than a
 * pair of markers. The negative cases matter as much as the moves, because a table of an
 * unexpected shape has to stay as it was read.
 */
#include "docx/read/read_fixups.h"

#include "doc/styles/builtin_styles.h"
#include "doc/construct.h"
#include "doc/styles/style_sheet.h"
#include "doc/table.h"
#include "docx/collect.h"
#include "docx/read/read_media.h"
#include "read_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using IO = doc::InlineObject;
using test::paragraph_at;
using test::read_body;
using test::Related;

// UTF-8 for U+FFFC, the object replacement character. It stands in a paragraph's text wherever an
// inline object sits, so one object adds these three bytes to `text()`.
constexpr std::string_view kObj = "\xEF\xBF\xBC";

// An empty style leaves out `w:pPr` altogether, which gives a paragraph that names no style. The
// runs go in as raw markup, so they must already be well formed.
std::string para(std::string_view style, std::string_view runs)
{
    std::string ppr = style.empty() ? "" : "<w:pPr><w:pStyle w:val=\"" + std::string(style) + "\"/></w:pPr>";
    return "<w:p>" + ppr + std::string(runs) + "</w:p>";
}

std::string text_run(std::string_view text) { return "<w:r><w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>"; }

// A complex field is spread over runs: begin, instruction, separate, result, end. Tests join these
// pieces by hand so that the markers can fall in different paragraphs.
std::string fld(std::string_view type) { return "<w:r><w:fldChar w:fldCharType=\"" + std::string(type) + "\"/></w:r>"; }

std::string instr(std::string_view text) { return "<w:r><w:instrText xml:space=\"preserve\">" + std::string(text) + "</w:instrText></w:r>"; }

// --- Tables of contents ---------------------------------------------------------------------------

const IO::Field* field_at(const doc::Paragraph& p, std::size_t i)
{
    // Null covers both an index past the end and an object of another kind, such as a field start,
    // so callers assert on the pointer before they use it.
    return i < p.objects().size() ? std::get_if<IO::Field>(&p.objects()[i].value) : nullptr;
}

TEST(IsTocInstruction, FirstWordInAnyCase)
{
    // The first word has to match as a whole: `TOCX` fails, and so does `PAGEREF TOC`, where the
    // word comes second. Leading blanks are skipped, and the last case shows that a no-break space
    // (C2 A0) counts as one.
    const std::pair<std::string, bool> cases[] = {
        {"TOC \\o \"1-3\"", true}, {"  toc", true}, {"Toc\t\\h", true}, {"TOCX", false},
        {"PAGEREF TOC", false},    {"", false},     {"\xC2\xA0TOC", true},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(is_toc_instruction(text), expected);
    }
}

// A heading, three entries (the first opening the field, the last closing it), then `after`.
std::string toc_body(std::string_view last_tail, std::string_view after_style, std::string_view heading_extra = "")
{
    // `last_tail` lands after the field's end marker but in the same paragraph, and `after_style`
    // sets the style of the paragraph that follows. These are the two places where a table can
    // stop being a clean run of entries.
    return para("TOCHeading", text_run("Contents") + std::string(heading_extra)) +
           para("TOC1", fld("begin") + instr(" TOC \\o \"1-3\" \\h ") + fld("separate") + text_run("One")) +
           para("TOC2", text_run("Two")) + para("TOC1", text_run("Three") + fld("end") + std::string(last_tail)) +
           para(after_style, text_run("Body"));
}

TEST(FixTocHeadings, MovesTheFieldIntoTheHeading)
{
    auto doc = read_body(toc_body("", "Normal"));
    // The repair neither adds nor removes paragraphs: the heading, three entries and the body text
    // are still five blocks.
    ASSERT_EQ(doc.body.size(), 5u);
    const auto& heading = paragraph_at(doc.body, 0);
    EXPECT_EQ(heading.text(), "Contents" + std::string(kObj));
    ASSERT_EQ(heading.objects().size(), 1u);
    const IO::Field* field = field_at(heading, 0);
    ASSERT_TRUE(field);
    // The markup has a blank on either side of the instruction; the stored instruction is trimmed.
    EXPECT_EQ(field->instr, "TOC \\o \"1-3\" \\h");
    // The entries stay in the body as ordinary paragraphs, so the moved field carries no result
    // text of its own.
    EXPECT_EQ(field->result, "");
    EXPECT_FALSE(field->code);
    EXPECT_EQ(paragraph_at(doc.body, 1).text(), "One");
    EXPECT_TRUE(paragraph_at(doc.body, 1).objects().empty());
    EXPECT_EQ(paragraph_at(doc.body, 2).text(), "Two");
    EXPECT_EQ(paragraph_at(doc.body, 3).text(), "Three");
    EXPECT_TRUE(paragraph_at(doc.body, 3).objects().empty());
}

TEST(FixTocHeadings, LeavesTocsOfAnotherShapeAsRead)
{
    struct Case {
        std::string name;
        std::string body;
    };
    // Each case breaks one condition of the move: the field must end at the end of an entry, no
    // further entry may follow that end, the paragraph above must have the TOCHeading style, and
    // the first entry may not carry a section break.
    const Case cases[] = {
        {"text after the field end", toc_body(text_run("tail"), "Normal")},
        {"an entry follows the field end", toc_body("", "TOC3")},
        {"the field ends outside the entries",
         para("TOCHeading", text_run("Contents")) +
             para("TOC1", fld("begin") + instr("TOC") + fld("separate") + text_run("One")) +
             para("Normal", text_run("Body") + fld("end"))},
        {"no heading style",
         para("Heading1", text_run("Contents")) +
             para("TOC1", fld("begin") + instr("TOC") + fld("separate") + text_run("One") + fld("end"))},
        {"the first entry carries a section break",
         para("TOCHeading", text_run("Contents")) +
             "<w:p><w:pPr><w:pStyle w:val=\"TOC1\"/><w:sectPr/></w:pPr>" + fld("begin") + instr("TOC") +
             fld("separate") + text_run("One") + fld("end") + "</w:p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_body(c.body);
        // Both halves are checked: the heading gained nothing, and the first entry still opens
        // with its field start, so a half-done move would fail too.
        EXPECT_TRUE(paragraph_at(doc.body, 0).objects().empty());
        const auto& first = paragraph_at(doc.body, 1);
        ASSERT_FALSE(first.objects().empty());
        EXPECT_TRUE(std::holds_alternative<IO::FieldStart>(first.objects()[0].value));
    }
}

// A paragraph of the style with the objects in front of its text.
doc::SharedBlock styled(std::string_view style, std::vector<IO> objects, std::string_view text)
{
    doc::Paragraph p = doc::paragraph_from_text(text, {});
    p.edit().props().style = base::OptStr(style);
    // Inserting at offset 0 from the last object to the first leaves them in their given order:
    // for {a, b}, b goes in first and a is then put before it. The test sits in `i-- > 0` because
    // `i` is unsigned and could not go below zero.
    for (std::size_t i = objects.size(); i-- > 0;)
        EXPECT_TRUE(doc::insert_object_in_paragraph(p, 0, std::move(objects[i]), {}));
    return doc::share_block(doc::Block(std::move(p)));
}

TEST(FixTocHeadings, FieldsThatHoldTheirResult)
{
    const IO toc{IO::Field{"TOC \\o", "", true, false, false, {}}};
    struct Case {
        std::string name;
        doc::BlockList blocks;
        bool moved;
    };
    // The field moves only if its instruction is a TOC, its result is empty and the heading does
    // not hold such a field yet. The last condition keeps a second pass from adding another.
    const Case cases[] = {
        {"a field without result moves", {styled("TOCHeading", {}, "Contents"), styled("TOC1", {toc}, "One")}, true},
        {"a field with a result stays",
         {styled("TOCHeading", {}, "Contents"),
          styled("TOC1", {IO{IO::Field{"TOC", "One", false, false, false, {}}}}, "")},
         false},
        {"the heading already holds one", {styled("TOCHeading", {toc}, "Contents"), styled("TOC1", {toc}, "One")}, false},
        {"another instruction stays",
         {styled("TOCHeading", {}, "Contents"), styled("TOC1", {IO{IO::Field{"PAGE", "", false, false, false, {}}}}, "")},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This copies the list, not the paragraphs: both lists point at the same shared blocks,
        // which is what the last check of the loop depends on.
        doc::BlockList blocks = c.blocks;
        const std::size_t heading_objects = blocks[0]->paragraph()->objects().size();
        fix_toc_headings(blocks);
        const doc::Paragraph& heading = *blocks[0]->paragraph();
        const doc::Paragraph& entry = *blocks[1]->paragraph();
        EXPECT_EQ(heading.objects().size(), heading_objects + (c.moved ? 1 : 0));
        EXPECT_EQ(entry.objects().size(), c.moved ? 0u : 1u);
        if (c.moved) {
            // The whole field is compared, so its flags must survive the move as well as its
            // instruction.
            EXPECT_EQ(heading.objects().back(), toc);
            EXPECT_EQ(entry.text(), "One");
        }
        // The list read before keeps its blocks: the repair copies what it changes.
        EXPECT_EQ(c.blocks[1]->paragraph()->objects().size(), 1u);
    }
}

TEST(FixTocHeadings, NestedFieldsInsideEntriesAreMatched)
{
    // Each entry holds a complete field of its own, so the search for the table's end has to count
    // nesting. Stopping at the first end marker would take the PAGEREF's end for that of the
    // table.
    const std::string pageref = fld("begin") + instr("PAGEREF _Toc1 \\h") + fld("separate") + text_run("2") + fld("end");
    auto doc = read_body(para("TOCHeading", text_run("Contents")) +
                         para("TOC1", fld("begin") + instr("TOC \\h") + fld("separate") + text_run("One") + pageref) +
                         para("TOC1", text_run("Two") + pageref + fld("end")) + para("", text_run("Body")));
    const auto& heading = paragraph_at(doc.body, 0);
    ASSERT_EQ(heading.objects().size(), 1u);
    ASSERT_TRUE(field_at(heading, 0));
    EXPECT_EQ(field_at(heading, 0)->instr, "TOC \\h");
    // The page numbers stay as fields of their own; only the outer markers went.
    const auto& last = paragraph_at(doc.body, 2);
    // An outer end marker left behind would sit right after the page number's last object, and the
    // text would then end in two placeholders.
    EXPECT_FALSE(last.text().ends_with(std::string(kObj) + std::string(kObj)));
    for (std::size_t i : {1u, 2u}) {
        const auto& entry = paragraph_at(doc.body, i);
        ASSERT_FALSE(entry.objects().empty());
        EXPECT_FALSE(std::holds_alternative<IO::FieldStart>(entry.objects().front().value));
    }
}

TEST(FixTocHeadings, ReplacementTakesTheFirstEntrysFormatting)
{
    // Only the run with the begin marker is bold, so bold on the moved field can have come from
    // nowhere else.
    auto doc = read_body(para("TOCHeading", text_run("Contents")) +
                         para("TOC1", "<w:r><w:rPr><w:b/></w:rPr><w:fldChar w:fldCharType=\"begin\"/></w:r>" +
                                          instr("TOC") + fld("separate") + text_run("One") + fld("end")));
    const auto& heading = paragraph_at(doc.body, 0);
    ASSERT_EQ(heading.objects().size(), 1u);
    // The field is the heading's last character, so the formatting at the end of the text is the
    // field's, while offset 0 shows that "Contents" was left alone.
    EXPECT_EQ(doc::char_props_at(heading, heading.text().size()).bold, true);
    EXPECT_NE(doc::char_props_at(heading, 0).bold, true);
}

TEST(DropTocHyperlinkStyles, OnlyLinkedRunsInsideTheTocLoseTheStyle)
{
    const std::string linked = "<w:hyperlink w:anchor=\"_Toc1\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr>"
                               "<w:t>Linked</w:t></w:r></w:hyperlink>";
    const std::string unlinked = "<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>Plain</w:t></w:r>";
    // The field spans the first two paragraphs and the third lies outside it. None of them is a
    // TOCHeading, so dropping the style does not depend on the field being moved.
    auto doc = read_body(para("TOC1", fld("begin") + instr("TOC \\h") + fld("separate") + linked + unlinked) +
                         para("TOC1", linked + fld("end")) + para("", linked));
    struct Case {
        std::size_t block;
        std::string word;
        bool styled;
    };
    // Two things are needed to lose the style: being a link and lying inside the field. "Plain" in
    // block 0 fails the first, "Linked" in block 2 the second, and both keep it.
    const Case cases[] = {{0, "Linked", false}, {0, "Plain", true}, {1, "Linked", false}, {2, "Linked", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.block) + " " + c.word);
        const auto& p = paragraph_at(doc.body, c.block);
        auto at = p.text().find(c.word);
        ASSERT_NE(at, std::string::npos);
        // One past the start is inside the word, so the formatting of the run before it cannot be
        // picked up by mistake.
        const doc::CharProps& props = doc::char_props_at(p, at + 1);
        EXPECT_EQ(props.style == "Hyperlink", c.styled);
        // Only the character style goes; the link itself must still be there.
        EXPECT_EQ(props.link.has_value(), c.word == "Linked");
    }
}

}
}
