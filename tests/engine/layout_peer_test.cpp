// A document built by the paragraph, list and page commands alone, saved as DOCX and read back by
// LibreOffice: its plain text shows the list labels we number with, and its flat ODT the sections,
// page sizes, margins, columns, alignment and indents we set.

#include "soffice_peer.h"

#include "doc/construct.h"
#include "doc/lists/numbering.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "docx/write/write_docx.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

using testing::block_with;
using testing::run;
using testing::OdfParagraph;

// The block is looked up by its text at each call, so breaks inserted earlier, which shift body
// indices, do not send the caret to the wrong paragraph.
void caret_in(Session& session, std::string_view text, std::uint64_t off = 0)
{
    session.selection = selection_caret(doc::body_pos(block_with(session, text), off));
}

// The range runs from offset 0 of the first block to offset 1 of the last, just far enough to
// reach into the last paragraph. The list commands below number that paragraph too, though its
// text is not fully covered.
void select_blocks(Session& session, std::string_view first, std::string_view last)
{
    session.selection = Selection{doc::body_pos(block_with(session, first), 0),
                                  doc::body_pos(block_with(session, last), 1)};
}

// The section records in body order, the document's last one included.
std::vector<doc::SectionProps> sections_of(const doc::Document& document)
{
    std::vector<doc::SectionProps> out;
    for (const auto& block : document.body) {
        // A paragraph carries a section record only where a section ends, and blocks that are not
        // paragraphs give a null pointer here and are passed over.
        if (const auto* paragraph = block->paragraph(); paragraph && paragraph->section())
            out.push_back(*paragraph->section());
    }
    out.push_back(document.lastSection);
    return out;
}

// The label we give each numbered paragraph, with that paragraph's text.
std::vector<std::pair<std::string, std::string>> our_labels(const doc::Document& document)
{
    std::vector<std::pair<std::string, std::string>> out;
    // One set of counters serves the whole walk, because each label counts on from the ones before
    // it. The blocks must therefore be visited in body order, and a fresh set would start every
    // list again.
    doc::ListCounters counters;
    for (const auto& block : document.body) {
        const auto* paragraph = block->paragraph();
        if (!paragraph || !paragraph->props().numbering)
            continue;
        const auto ref = *paragraph->props().numbering;
        // A paragraph for which no label comes back is left out of the result, so the count
        // asserted in the test covers labelled paragraphs only.
        if (auto label = doc::list_label(counters, *document.numbering, ref.num, ref.level))
            out.emplace_back(label->text, doc::visible_text(*paragraph));
    }
    return out;
}

// Reads one length attribute of the element at `at` as points. A value that does not parse records
// a failure and gives -1, which is also outside the tolerance of the lengths compared here, none
// of which is negative.
double points_of(std::string_view xml, std::size_t at, std::string_view attribute)
{
    const auto value = testing::attribute_of(xml, at, attribute);
    if (!value)
        return 0;  // LibreOffice leaves zero lengths out
    const auto points = testing::odf_points(*value);
    EXPECT_TRUE(points.has_value()) << attribute << "=" << *value;
    return points.value_or(-1);
}

// The paragraph properties element of an automatic paragraph style.
std::size_t paragraph_properties(std::string_view xml, const std::string& style)
{
    // The search for the properties stays within this style's own element, since a search of the
    // whole text could land on a later style. The hit is relative to that slice, so `at` is added
    // to turn it into a position in `xml`. A missing style or missing properties both give npos.
    const std::size_t at = testing::named_element(xml, "style:style", style);
    if (at == std::string_view::npos)
        return at;
    const std::string_view whole = testing::element_at(xml, at, "style:style");
    const std::size_t inner = whole.find("<style:paragraph-properties");
    return inner == std::string_view::npos ? inner : at + inner;
}

// Returns the first paragraph that contains the text, so the texts asked for must be distinctive.
// The pointer refers into the vector passed in and is good only while that vector stays as it is.
const OdfParagraph* odf_paragraph(const std::vector<OdfParagraph>& paragraphs, std::string_view text)
{
    for (const auto& p : paragraphs) {
        if (p.text.find(text) != std::string::npos)
            return &p;
    }
    return nullptr;
}

TEST(EditingPeer, LibreOfficeReadsTheListsSectionsAndPagesTheCommandsBuilt)
{
    if (!testing::have_soffice())
        GTEST_SKIP() << "soffice is not installed; the check that LibreOffice reads our layout is skipped";
    testing::PeerFolder folder("layout_peer");

    auto session = session_new(doc::new_document());
    // The plain paragraph keeps the legal list from continuing the numbered one before it.
    const std::vector<std::string> texts = {
        "Annual Report", "Centred and indented text.", "Apples", "Pears", "First step", "Second step",
        "Plain interlude", "Scope", "Detail", "Method", "Before the page break", "New page text",
        "Wide section text", "Second column text"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The first text goes in where the new session's caret stands; a new paragraph comes
        // before each of the others, which keeps every text in a paragraph of its own.
        if (i > 0)
            run(session, "text.newParagraph");
        run(session, "text.insert", json::Value::object({{"text", texts[i]}}));
    }
    caret_in(session, "Annual");
    run(session, "para.heading1");
    caret_in(session, "Centred");
    run(session, "para.alignCenter");
    // Three different values, so that swapping left, right and first line would show in the
    // comparison with the ODF further down.
    run(session, "para.indents", json::Value::object({{"left", 36}, {"right", 18.5}, {"firstLine", 9}}));
    select_blocks(session, "Apples", "Pears");
    run(session, "para.bullets");
    select_blocks(session, "First step", "Second step");
    run(session, "para.numbering");
    select_blocks(session, "Scope", "Method");
    run(session, "para.multilevel", json::Value::object({{"kind", "legal"}}));
    // The level can be set only once the paragraph is in the list, so this follows the multilevel
    // command. It puts "Detail" one level below "Scope" and "Method".
    caret_in(session, "Detail");
    run(session, "para.listLevel", json::Value::object({{"level", 1}}));

    // The breaks, from the end so that the texts found stay where they were.
    caret_in(session, "Second column");
    run(session, "layout.break", json::Value::object({{"kind", "column"}}));
    caret_in(session, "Wide section");
    run(session, "layout.break", json::Value::object({{"kind", "nextPage"}}));
    // The section break has moved this paragraph, so the caret is placed again, now inside its
    // text. The layout commands that follow then act on the second section, and the justify
    // command on this paragraph.
    caret_in(session, "Wide section", 4);
    run(session, "layout.orientation", json::Value::object({{"value", "landscape"}}));
    // The size comes after the orientation on purpose of order: the landscape assertion below also
    // requires that choosing A4 leaves the section landscape.
    run(session, "layout.size", json::Value::object({{"name", "A4"}}));
    run(session, "layout.columns", json::Value::object({{"count", 2}, {"space", 24}}));
    // All four margins differ, and one has a half point, so a swapped side or a value cut to whole
    // points fails the comparison.
    run(session, "layout.margins", json::Value::object({{"top", 50}, {"bottom", 40}, {"left", 60}, {"right", 30.5}}));
    run(session, "para.justify");
    caret_in(session, "New page");
    run(session, "layout.break", json::Value::object({{"kind", "page"}}));

    const auto sections = sections_of(session.document);
    // Only the nextPage break adds a section; the page and column breaks do not. The count is
    // asserted before `sections[1]` is read.
    ASSERT_EQ(sections.size(), 2U);
    ASSERT_TRUE(sections[1].landscape);
    ASSERT_TRUE(docx::save_docx(session.document, (folder.path() / "layout.docx").string()).has_value());

    // The labels: every numbered paragraph's line starts with the label we give it.
    const auto text = folder.convert("layout.docx", "txt:Text", "txt");
    ASSERT_TRUE(text) << "LibreOffice wrote no text";
    std::vector<std::string> lines;
    {
        std::istringstream in(*text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    const auto labels = our_labels(session.document);
    // Two bullets, two numbered steps and three legal paragraphs make seven; the headings, body
    // text and interlude must carry no label.
    ASSERT_EQ(labels.size(), 7U);
    for (const auto& [label, paragraph] : labels) {
        SCOPED_TRACE(paragraph + " labelled " + label);
        // Without this flag a paragraph missing from the text would pass, because the loop would
        // find no line to compare.
        bool seen = false;
        for (const auto& line : lines) {
            if (line.find(paragraph) == std::string::npos)
                continue;
            seen = true;
            // LibreOffice indents the lines of lists.
            EXPECT_TRUE(line.substr(line.find_first_not_of(" \t")).starts_with(label)) << line;
        }
        EXPECT_TRUE(seen) << *text;
    }

    const auto fodt = folder.convert("layout.docx", "fodt", "fodt");
    ASSERT_TRUE(fodt) << "LibreOffice wrote no flat ODT";
    // The positions the helpers return are offsets into this view, which borrows the text held by
    // `fodt`.
    const std::string_view xml = *fodt;
    const auto paragraphs = testing::odf_paragraphs(xml);

    // One page style for each section: the first section's is the default one, and each later
    // section's first paragraph names its own. LibreOffice keeps columns in a text section of the
    // page style's text area.
    std::vector<std::string> masters = {"Standard"};
    for (const auto& p : paragraphs) {
        const std::size_t style = testing::named_element(xml, "style:style", p.style);
        // A paragraph whose style names no master page, or an empty one, goes on in the page style
        // already in force and adds nothing.
        if (const auto master = testing::attribute_of(xml, style, "style:master-page-name"); master && !master->empty()) {
            // A name on the very first paragraph replaces the assumed default instead of adding to
            // it. Otherwise the first section would be counted twice and every later one compared
            // with the wrong page style.
            if (masters.size() == 1 && &p == &paragraphs.front())
                masters.front() = *master;
            else
                masters.push_back(*master);
        }
    }
    // The two lists are paired by index from here on, so their lengths have to agree first.
    ASSERT_EQ(masters.size(), sections.size()) << xml;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE("section " + std::to_string(i + 1) + ", master page " + masters[i]);
        const auto& ours = sections[i];
        // The page settings are two steps away: the master page names a page layout, and that
        // layout's properties element holds the size, margins and orientation.
        const std::size_t master = testing::named_element(xml, "style:master-page", masters[i]);
        const auto layout_name = testing::attribute_of(xml, master, "style:page-layout-name");
        ASSERT_TRUE(layout_name);
        const std::size_t layout = testing::named_element(xml, "style:page-layout", *layout_name);
        const std::string_view layout_xml = testing::element_at(xml, layout, "style:page-layout");
        const std::size_t props = layout + layout_xml.find("<style:page-layout-properties");
        // The tolerance of 0.1 point takes up rounding, as DOCX keeps these lengths in twentieths
        // of a point and ODF writes them in units of its own.
        EXPECT_NEAR(points_of(xml, props, "fo:page-width"), ours.pageW, 0.1);
        EXPECT_NEAR(points_of(xml, props, "fo:page-height"), ours.pageH, 0.1);
        EXPECT_EQ(testing::attribute_of(xml, props, "style:print-orientation").value_or("portrait"),
                  ours.landscape ? "landscape" : "portrait");
        EXPECT_NEAR(points_of(xml, props, "fo:margin-top"), ours.marginTop, 0.1);
        EXPECT_NEAR(points_of(xml, props, "fo:margin-bottom"), ours.marginBottom, 0.1);
        EXPECT_NEAR(points_of(xml, props, "fo:margin-left"), ours.marginLeft, 0.1);
        EXPECT_NEAR(points_of(xml, props, "fo:margin-right"), ours.marginRight, 0.1);
    }
    {
        // Our sections of more than one column against LibreOffice's column settings, page styles
        // and text sections together.
        std::vector<std::pair<std::uint32_t, double>> ours;
        for (const auto& section : sections) {
            // Single-column sections are dropped here, and counts of 1 are dropped on the other
            // side, so both lists hold real columns only. With the commands above, ours is the one
            // pair 2 and 24.
            if (section.columns.count > 1)
                ours.emplace_back(section.columns.count, section.columns.space);
        }
        std::vector<std::pair<std::uint32_t, double>> theirs;
        // Searching again from `at + 1` steps past the element just read; searching from `at`
        // would find the same one for ever.
        for (std::size_t at = xml.find("<style:columns "); at != std::string_view::npos;
             at = xml.find("<style:columns ", at + 1)) {
            const auto count = std::stoul(testing::attribute_of(xml, at, "fo:column-count").value_or("1"));
            if (count > 1)
                theirs.emplace_back(static_cast<std::uint32_t>(count), points_of(xml, at, "fo:column-gap"));
        }
        ASSERT_EQ(theirs.size(), ours.size());
        for (std::size_t i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(theirs[i].first, ours[i].first);
            EXPECT_NEAR(theirs[i].second, ours[i].second, 0.1);
        }
    }

    // Alignment and indents of the paragraphs that have their own.
    struct AlignCase {
        std::string text;
        std::string align;
    };
    // The alignments are spelled as ODF spells them, while the indents are taken from our own
    // document inside the loop.
    const AlignCase aligned[] = {{"Centred and indented", "center"}, {"Wide section", "justify"}};
    for (const auto& c : aligned) {
        SCOPED_TRACE(c.text);
        const auto* p = odf_paragraph(paragraphs, c.text);
        ASSERT_NE(p, nullptr);
        // Formatting set on a single paragraph is found through the automatic style that the
        // paragraph names, not on the paragraph element itself.
        const std::size_t props = paragraph_properties(xml, p->style);
        ASSERT_NE(props, std::string_view::npos) << p->style;
        EXPECT_EQ(testing::attribute_of(xml, props, "fo:text-align"), c.align);
        const auto& ours = session.document.body[block_with(session, c.text)]->paragraph()->props();
        // An indent we never set counts as 0, which matches the 0 that `points_of` gives for an
        // attribute left out.
        EXPECT_NEAR(points_of(xml, props, "fo:margin-left"), ours.indentLeft.value_or(0), 0.1);
        EXPECT_NEAR(points_of(xml, props, "fo:margin-right"), ours.indentRight.value_or(0), 0.1);
        EXPECT_NEAR(points_of(xml, props, "fo:text-indent"), ours.indentFirst.value_or(0), 0.1);
    }
    // The page break before "New page text" and the column break before "Second column text".
    struct BreakCase {
        std::string text;
        std::string kind;
    };
    // Both breaks were inserted at offset 0 of these paragraphs, so ODF is expected to state them
    // as a break before the paragraph.
    const BreakCase breaks[] = {{"New page text", "page"}, {"Second column", "column"}};
    for (const auto& c : breaks) {
        SCOPED_TRACE(c.text);
        const auto* p = odf_paragraph(paragraphs, c.text);
        ASSERT_NE(p, nullptr);
        const std::size_t props = paragraph_properties(xml, p->style);
        ASSERT_NE(props, std::string_view::npos) << p->style;
        // A missing attribute is an empty optional, which equals no text, so a lost break fails
        // here as well as one of the wrong kind.
        EXPECT_EQ(testing::attribute_of(xml, props, "fo:break-before"), c.kind);
    }
}

}
}
