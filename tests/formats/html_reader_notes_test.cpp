// The HTML reader's notes, page parts, lists and tracked changes, and whole documents.

#include "formats/html/html_css.h"

#include "html_reader_fixtures.h"
#include "base/base64.h"
#include "formats/html/html_entities.h"
#include "formats/html/html_reader.h"
#include "formats/html/html_tokenizer.h"
#include "formats/html/html_writer.h"
#include "formats/mathml/mathml_reader.h"
#include "formats/mathml/mathml_writer.h"

#include "base/utf8.h"
#include "doc/story.h"
#include "formats/flow/flatten.h"
#include "formats/flow/flow_dump.h"
#include "formats/flow/limits.h"
#include "formats/flow/pictures.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace calvera::formats::html {
namespace {

using mathml::equation_to_mathml;
using mathml::kLinearMathEncoding;

using namespace html_reader_fixtures;

// The notes LibreOffice writes, and we: a reference names the block of the note's text, which
// comes after the body and starts with a mark of its own; neither mark is text.
TEST(html_elements, notes)
{
    // Markup is mixed on purpose, with quoted and unquoted attributes, a reference inside a table
    // cell and two loose ends. A reference and its block are tied by name: "#sdfootnote1sym" leads
    // to the division with id "sdfootnote1". The reference to "#x" has no block, and "sdfootnote7"
    // has no reference.
    const std::string_view kNotes =
        "<p>Ouch<a class=\"sdfootnoteanc\" name=\"sdfootnote1anc\" href=\"#sdfootnote1sym\"><sup>1</sup></a>."
        "<a class=sdendnoteanc id=sdendnote1anc href=#sdendnote1sym><sup>i</sup></a></p>"
        "<table><tr><td>c<a class=sdfootnoteanc href=#sdfootnote2sym>2</a></table>"
        "<div id=\"sdfootnote1\"><p class=\"sdfootnote\"><a class=\"sdfootnotesym\" name=\"sdfootnote1sym\" "
        "href=\"#sdfootnote1anc\">1</a>\n\tA tachyon<a class=sdfootnoteanc href=#x>9</a>.</p><p>Two</p></div>"
        "<div id=sdendnote1><p class=sdendnote><a class=sdendnotesym href=#sdendnote1anc>i</a> End.</p></div>"
        "<div id=sdfootnote2><p>In a cell</p></div>"
        "<div id=sdfootnote7><p>No reference names me</p></div>";
    const FlowDoc doc = parse(kNotes);
    // The blocks of the three referenced notes have left the body, while the unreferenced one
    // stays as a plain paragraph, so its text is not lost. The marks 1, i and 2 are missing from
    // the text too.
    EXPECT_EQ(blocks_summary(doc.blocks), "p:Ouch.\ntable-:p:c\np:No reference names me");
    ASSERT_FALSE(doc.blocks.empty());
    const auto& inlines = doc.blocks[0].para()->inlines;
    std::vector<const flow::FlowInline::Note*> notes;
    // Collects the notes in the order of their references. The pointers lead into doc, so doc has
    // to outlive them.
    for (const auto& item : inlines)
        if (const auto* note = std::get_if<flow::FlowInline::Note>(&item.value))
            notes.push_back(note);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_FALSE(notes[0]->endnote);
    // The note's own mark "1" goes together with the line break and tab behind it, so the text
    // starts at "A tachyon". The "9" of the reference that leads nowhere is dropped as well. Both
    // paragraphs of the division belong to the note.
    EXPECT_EQ(blocks_summary(notes[0]->blocks), "p:A tachyon.\np:Two");
    EXPECT_TRUE(notes[1]->endnote);
    EXPECT_EQ(blocks_summary(notes[1]->blocks), "p:End.");
    const auto& cell_inlines = doc.blocks[1].table()->rows[0].cells[0].blocks[0].para()->inlines;
    // The text "c" and the note behind it; the size is asserted because the next line reads index
    // 1.
    ASSERT_EQ(cell_inlines.size(), 2u);
    const auto* in_cell = std::get_if<flow::FlowInline::Note>(&cell_inlines[1].value);
    ASSERT_NE(in_cell, nullptr);
    EXPECT_EQ(blocks_summary(in_cell->blocks), "p:In a cell");

    // The document has the notes as stories of their own.
    const doc::Document document = read_html(kNotes);
    std::vector<std::string> texts;
    // Each note is a part with an id, and its text is reached through StoryRef::part. The prefix
    // keeps the kind beside the text, so a footnote turned into an endnote shows up as a
    // difference.
    for (const auto& [id, part] : *document.parts) {
        if (part.kind == doc::PartKind::Footnote || part.kind == doc::PartKind::Endnote)
            texts.push_back(std::string(part.kind == doc::PartKind::Footnote ? "f:" : "e:") +
                            doc::story_plain_text(document, doc::StoryRef::part(id), doc::PlainTextMode::WithoutDeletions));
    }
    // Sorting makes the comparison independent of the order in which the parts are stored; "e:"
    // comes before "f:".
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"e:End.", "f:A tachyon.\nTwo", "f:In a cell"}));

    // Flattened again, the notes are where their references were, numbered each kind on its own.
    const FlowDoc again = flow::export_blocks(document, flow::Revisions::Drop, flow::Notes::Keep);
    const std::string dump = flow::dump_flow_doc(again);
    // The footnote in the table cell gets "2" because it follows the first one in reading order.
    // The endnote between them takes "i" and uses up no footnote number.
    for (const std::string_view expected : {"footnote \"1\"", "endnote \"i\"", "footnote \"2\"", "\"In a cell\""})
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
    // Without Notes::Keep the same document flattens with no footnote in the dump, so a caller
    // that wants notes has to ask for them.
    EXPECT_EQ(flow::dump_flow_doc(flow::export_blocks(document, flow::Revisions::Drop)).find("footnote"),
              std::string::npos);
}

// A reference LibreOffice marks "sdfixed" shows the note's own mark instead of its number.
TEST(html_elements, fixed_note_marks)
{
    // An empty custom means that the note has no mark of its own and is numbered.
    struct MarkCase {
        std::string_view reference;
        std::string_view custom;
    };
    const MarkCase cases[] = {
        {"<a class=sdfootnoteanc href=#sdfootnote1sym sdfixed><sup>*</sup></a>", "*"},
        {"<a class=sdfootnoteanc href=#sdfootnote1sym sdfixed><sup> \u2020 <b>a</b></sup></a>", "\u2020 a"},
        {"<a class=sdfootnoteanc href=#sdfootnote1sym><sup>*</sup></a>", ""},
        {"<a class=sdfootnoteanc href=#sdfootnote1sym sdfixed><sup></sup></a>", ""},
        {"<a class=sdfootnoteanc href=#sdfootnote1sym sdfixed>", ""},  // never closed: the paragraph is gone
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.reference);
        const FlowDoc doc = parse("<p>Text" + std::string(c.reference) + "</p><div id=sdfootnote1><p>Note</p></div>");
        ASSERT_FALSE(doc.blocks.empty());
        const auto& inlines = doc.blocks[0].para()->inlines;
        // The note is searched for by type and not by index, so the check does not depend on how
        // the text around it is split into inlines.
        const auto note = std::find_if(inlines.begin(), inlines.end(), [](const flow::FlowInline& item) {
            return std::holds_alternative<flow::FlowInline::Note>(item.value);
        });
        ASSERT_NE(note, inlines.end());
        EXPECT_EQ(std::get<flow::FlowInline::Note>(note->value).custom, c.custom);
        // Neither the mark nor the note's text "Note" may show up in the body, whichever way the
        // mark was read.
        EXPECT_EQ(blocks_summary(doc.blocks), "p:Text");
    }

    // A note with its own mark takes no number: the next one is still the first.
    const doc::Document document = read_html(
        "<p>A<a class=sdfootnoteanc href=#sdfootnote1sym sdfixed><sup>*</sup></a>"
        "B<a class=sdfootnoteanc href=#sdfootnote2sym><sup>1</sup></a></p>"
        "<div id=sdfootnote1><p>One</p></div><div id=sdfootnote2><p>Two</p></div>");
    const std::string dump = flow::dump_flow_doc(flow::export_blocks(document, flow::Revisions::Drop, flow::Notes::Keep));
    // The first note keeps "*" and the second is "1", although its block is called sdfootnote2:
    // the number is counted over the numbered notes, not taken from the name.
    EXPECT_NE(dump.find("footnote \"*\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("footnote \"1\""), std::string::npos) << dump;
}

// LibreOffice writes the page's header and footer as titled divisions; they become the section's.
TEST(html_read, page_header_and_footer)
{
    // A section refers to its header or footer by an optional part id. The "(none)" text tells a
    // part that is absent from one that exists and is empty.
    const auto part_text = [](const doc::Document& document, const std::optional<std::uint32_t>& id) {
        return id ? doc::story_plain_text(document, doc::StoryRef::part(*id), doc::PlainTextMode::Visible)
                  : std::string("(none)");
    };
    struct PageCase {
        std::string_view html;
        std::string_view body;
        std::string_view header;
        std::string_view footer;
    };
    // The title is compared without regard to case or outer spaces, so ' FOOTER ' counts. Just the
    // first header division is taken; the second stays in the body. A titled division inside a
    // table cell or another division is ordinary content. One left open runs to the end of the
    // input, which leaves the body empty.
    const PageCase cases[] = {
        {"<body><div title=\"header\"><p>Top</p></div><p>Text</p><div title=' FOOTER '><p>Foot</p><p>2</p></div>",
         "Text", "Top", "Foot\n2"},
        {"<div title=header>One</div><div title=header>Two</div>", "Two", "One", "(none)"},
        {"<table><tr><td><div title=header>In a cell</div></table>", "In a cell\n", "(none)", "(none)"},
        {"<div title=heading>Not a header</div>", "Not a header", "(none)", "(none)"},
        {"<body><div><div title=header>Inside</div></div>", "Inside", "(none)", "(none)"},
        {"<div title=footer>Left open", "", "(none)", "Left open"},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.html);
        const doc::Document document = read_html(c.html);
        std::string body = doc::story_plain_text(document, doc::StoryRef::body(), doc::PlainTextMode::Visible);
        for (char& ch : body)
            if (ch == '\t')
                ch = ' ';
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(part_text(document, document.lastSection.headers.primary), c.header);
        EXPECT_EQ(part_text(document, document.lastSection.footers.primary), c.footer);
    }
}

// Goes through the whole chain: HTML to document, document to flow with the changes kept, then
// document to HTML and back, so that a loss at either end shows.
TEST(html_read, list_labels_and_tracked_changes_flatten_as_the_document_has_them)
{
    // The insertion has just a date and the deletion just an author; either attribute is enough to
    // make the change a tracked one.
    const doc::Document document = read_html(
        "<ol><li>a<li>b<ol><li>c</ol></ol><p><ins datetime=2024-01-02>new</ins><del data-author=Me>old</del></p>");
    const FlowDoc flow = flow::export_blocks(document, flow::Revisions::Keep);
    // Three list items and the closing paragraph; the loop below reads the first three by index.
    ASSERT_EQ(flow.blocks.size(), 4u);
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < 3; ++i) {
        const FlowPara& para = *flow.blocks[i].para();
        // Joins label, number and format into one string, so "a.#1#other" shows that the nested
        // list counts from 1 again and uses a format other than decimal.
        labels.push_back(fmt::format("{}#{}#{}", para.label, para.list_number,
                                     para.list_format == doc::NumFormat::Decimal ? "decimal" : "other"));
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"1.#1#decimal", "2.#2#decimal", "a.#1#other"}));
    const std::string dump = flow::dump_flow_doc(flow);
    // The dump puts the author before the @ and the date after it; the one the HTML lacked is
    // empty.
    EXPECT_NE(dump.find("span \"new\" ins=\"\"@\"2024-01-02\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("span \"old\" del=\"Me\"@\"\""), std::string::npos) << dump;
    // Written and read again, the changes stay tracked.
    const std::string html = write_html(document);
    // An empty author or date is left out of the written tag, so the markup matches the input
    // apart from the quotes.
    EXPECT_NE(html.find("<p><ins datetime=\"2024-01-02\">new</ins><del data-author=\"Me\">old</del></p>"),
              std::string::npos)
        << html;
    const std::string text =
        doc::story_plain_text(read_html(html), doc::StoryRef::body(), doc::PlainTextMode::WithoutDeletions);
    // With deletions left out "old" is gone, and the line break before "new" shows that it still
    // opens a paragraph of its own.
    EXPECT_TRUE(text.ends_with("\nnew")) << text;
}

TEST(html_read, documents)
{
    // Empty input still gives a usable document, whose section has the default properties.
    const doc::Document empty = read_html("");
    EXPECT_EQ(empty.lastSection, doc::SectionProps{});

    doc::SectionProps a4;
    a4.pageW = 595;
    a4.pageH = 842;
    const ResourceLoader none;
    // A fragment has no page of its own: the caller hands in the section, and the result carries
    // its width of 595.
    const doc::Document fragment = read_html_fragment("<h1>T</h1><p>x</p>", none, a4);
    EXPECT_EQ(fragment.lastSection.pageW, 595);
    // Exactly the heading and the paragraph, with no empty paragraph added around them.
    EXPECT_EQ(fragment.body.size(), 2u);
}

}
}
