/*
 * Runs the update commands over lists of figures, bibliographies, contents, page references and an
 * index, and compares the paragraphs a reader would see. Documents come either from plain text
 * with fields put in by offset, or from WordprocessingML strings built by the small helpers and
 * read by the importer, which is how results spanning several paragraphs arise. Page numbers come
 * from the geometry set on the session, so it has to be in place before a command whose pages
 * matter. Two of the tests repeat an update and demand an unchanged document.
 */
#include "engine/cmd/references/references.h"

#include "references_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace references_fixtures;

using testing::flat_package;

// Word writes a table of figures as a contents field with its label among the switches; \a lists
// the captions without their label and number. Captions are found by their SEQ field or, without
// one, by their text.
TEST(ReferenceLists, TablesOfFiguresAsWordCodesThem)
{
    struct Case {
        std::string code;
        std::vector<std::string> lines;
    };
    // The third caption reads "Table" but counts under My_Table, and both labels find it: "My
    // Table" through the field, with the space standing for the underscore, and "Table" through
    // the text. The fourth caption has no field, so only its text can match.
    const Case cases[] = {
        {R"(TOC \h \z \c "Figure")", {"Figure 1: cat\t1", "Figure 2 - dog\t2"}},
        {R"(TOC \c "Figure" \h)", {"Figure 1: cat\t1", "Figure 2 - dog\t2"}},
        {R"(TOC \h \z \a "Figure")", {"cat\t1", "dog\t2"}},
        {R"(TOC \h \z \c "My Table")", {"Table A: data\t3"}},
        {R"(TOC \a Table)", {"data\t3", "plain\t4"}},
        {R"(TOC \c "")", {"Figure 1: cat\t1", "Figure 2 - dog\t2", "Table A: data\t3", "Table 1 plain\t4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The gaps after "Figure" and "Table" are where the SEQ fields go. Blocks 0 to 3 are the
        // captions, 4 is a heading and the empty block 5 takes the list's field.
        doc::Document document =
            doc::document_from_plain_text("Figure : cat\nFigure  - dog\nTable : data\nTable 1 plain\nIntro\n\nAfter");
        for (std::uint32_t b = 0; b < 4; ++b)
            set_style(document, b, "Caption");
        set_style(document, 4, "Heading1");
        put_field(document, doc::body_pos(0, 7), R"(SEQ Figure \* ARABIC)", "1");
        put_field(document, doc::body_pos(1, 7), "SEQ Figure", "2");
        put_field(document, doc::body_pos(2, 6), "SEQ My_Table \\* ALPHABETIC", "A");
        put_field(document, doc::body_pos(5, 0), c.code);
        auto session = session_new(document);
        // One block to a page makes the page number the block index plus one: the caption in block
        // 2 is listed on page 3. The list stands below the captions and so does not move them.
        session.caret.geometry = &testing::blocks_per_page(1);
        run(session, "references.updateFields");
        EXPECT_EQ(index_lines(session), c.lines);
        // Not a table of contents: no contents entries were made of the heading.
        EXPECT_EQ(visible(session, 4), "Intro");
        EXPECT_FALSE(find_toc(session.document));
        const auto once = session.document;
        // The figures-only command over a list that is already current must change nothing,
        // compared on the whole document.
        run(session, "references.updateFigures");
        EXPECT_EQ(session.document, once);
    }
}

// The runs go in as raw markup, so callers pass finished run elements, not text.
std::string styled(std::string_view style, std::string_view runs)
{
    return R"(<w:p><w:pPr><w:pStyle w:val=")" + std::string(style) + R"("/></w:pPr>)" + std::string(runs) + "</w:p>";
}

// Leaves the field open after its separate mark. What follows, in this paragraph or later ones, is
// the field's result until kFieldEnd closes it.
std::string field_begin(std::string_view code)
{
    return R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> )" +
           std::string(code) + R"( </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)";
}

// The text is not escaped, so it must hold no markup characters such as & or <. Preserved space
// keeps the blank in "Figure " and " tail".
std::string text_run(std::string_view text)
{
    return R"(<w:r><w:t xml:space="preserve">)" + std::string(text) + "</w:t></w:r>";
}

constexpr std::string_view kFieldEnd = R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";

// A list as Word saves it: its field's result runs over paragraphs to the field's end mark, and a
// bibliography sits in a content control under its heading. The update replaces exactly that
// result; a paragraph of the list's own style after the end mark is the user's and stays.
TEST(ReferenceLists, AnUpdateReplacesTheResultUpToTheFieldsEndMark)
{
    struct Case {
        std::string name;
        std::string body;
        std::string command;
        std::vector<std::string> paragraphs;
    };
    const std::string caption =
        styled("Caption", text_run("Figure ") +
                              R"(<w:fldSimple w:instr=" SEQ Figure \* ARABIC "><w:r><w:t>1</w:t></w:r></w:fldSimple>)" +
                              text_run(": cat"));
    // It has the same style as the generated entries, so style alone cannot tell where the result
    // stops.
    const std::string user = styled("Bibliography", text_run("Mine, kept."));
    // In the rebuilt lists the empty string is the paragraph that holds the field, with the new
    // entries below it. The second empty string of the content control case is the paragraph that
    // held only the end mark. Where the end mark sits inside the last entry, the text behind it
    // survives as a paragraph of its own, " tail". The locked field keeps its two old entries
    // although the source list has changed.
    const Case cases[] = {
        {"a table of figures",
         caption + styled("TableofFigures", field_begin(R"(TOC \h \z \c "Figure")") + text_run("Figure 9: dog\t4")) +
             styled("TableofFigures", text_run("Figure 10: cow\t5") + std::string(kFieldEnd)) +
             styled("TableofFigures", text_run("After")),
         "references.updateFigures",
         {"Figure 1: cat", "", "Figure 1: cat\t1", "After"}},
        {"a bibliography in its content controls",
         caption +
             R"(<w:sdt><w:sdtPr><w:id w:val="7"/><w:docPartObj><w:docPartGallery w:val="Bibliographies"/>)"
             R"(<w:docPartUnique/></w:docPartObj></w:sdtPr><w:sdtContent>)" +
             styled("Heading1", text_run("References")) +
             R"(<w:sdt><w:sdtPr><w:id w:val="8"/></w:sdtPr><w:sdtContent>)" +
             styled("Bibliography", field_begin("BIBLIOGRAPHY") + text_run("Old, O. (1990). Stale.")) +
             styled("Bibliography", text_run("Older, P. (1980). Staler.")) + "<w:p>" + std::string(kFieldEnd) +
             "</w:p></w:sdtContent></w:sdt></w:sdtContent></w:sdt>" + user,
         "references.updateFields",
         {"Figure 1: cat", "References", "", "Zed, Z. (1999). Zeta.", "", "Mine, kept."}},
        {"a bibliography whose end mark closes its last entry",
         styled("Bibliography", text_run("Before")) +
             styled("Bibliography", field_begin("BIBLIOGRAPHY") + text_run("Old, O. (1990). Stale.")) +
             styled("Bibliography", text_run("Older, P. (1980). Staler.") + std::string(kFieldEnd) + text_run(" tail")) +
             user,
         "references.updateFields",
         {"Before", "", "Zed, Z. (1999). Zeta.", " tail", "Mine, kept."}},
        {"a locked bibliography",
         styled("Bibliography", R"(<w:r><w:fldChar w:fldCharType="begin" w:fldLock="1"/></w:r>)"
                                R"(<w:r><w:instrText>BIBLIOGRAPHY</w:instrText></w:r>)"
                                R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)" +
                                    text_run("Old, O. (1990). Stale.")) +
             styled("Bibliography", text_run("Older, P. (1980). Staler.") + std::string(kFieldEnd)),
         "references.updateFields",
         {"Old, O. (1990). Stale.", "Older, P. (1980). Staler."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = docx::read_flat_opc(flat_package(c.body));
        ASSERT_TRUE(read.has_value()) << read.error().message();
        auto session = session_new(*read);
        // Replaces the document's sources by a single one, so an updated bibliography has exactly
        // one entry.
        session.document.sources.make_mut() = {make_source("Z", "Zed, Z", "1999", "Zeta")};
        // So many blocks fit on a page that the figure lands on page 1.
        session.caret.geometry = &testing::blocks_per_page(100);
        run(session, c.command);
        EXPECT_EQ(visible_body(session), c.paragraphs);
        const auto once = session.document;
        // The general update is used here even after the figures-only command, so a list made by
        // one must be stable under the other.
        run(session, "references.updateFields");
        EXPECT_EQ(session.document, once);
    }
}

// The pages of a section that restarts its numbering at 5 in lower-case roman numerals, as the
// layout numbers them, in the contents, a page reference and the lists.
TEST(ReferenceLists, PagesShowTheSectionsNumbering)
{
    // Block 1 will close the first section; blocks 2 to 5 belong to the last one, whose first page
    // is numbered 5.
    doc::Document document = doc::document_from_plain_text("\nIntro\nSecond\nFigure 1: cat\nsee \n");
    set_style(document, 1, "Heading1");
    set_style(document, 2, "Heading1");
    set_style(document, 3, "Caption");
    {
        auto edit = doc::make_block_mut(document.body[1]).paragraph()->edit();
        edit.section() = doc::SectionProps{};
    }
    document.lastSection.start = doc::SectionStart::NextPage;
    document.lastSection.pageNumStart = 5;
    document.lastSection.pageNumSet = true;
    document.lastSection.pageNumFormat = doc::NumFormat::LowerRoman;
    testing::put_object(document, doc::body_pos(2, 0), doc::InlineObject(doc::InlineObject::BookmarkStart{"b"}));
    // The first field goes behind the four bytes of "see " and takes three bytes itself, so the
    // second goes in at 7. The index entry, put at 4 afterwards, pushes both along. The line then
    // reads "see v5": the section's format first, then the Arabic switch overruling it.
    put_field(document, doc::body_pos(4, 4), "PAGEREF b");
    put_field(document, doc::body_pos(4, 7), R"(PAGEREF b \* Arabic)");
    put_field(document, doc::body_pos(4, 4), R"(XE "cat")");
    auto session = session_new(document);
    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "references.toc", json::Value::object({{"hyperlinks", false}}));
    // The contents table has added blocks, so the last block is looked up anew.
    session.selection = selection_caret(doc::body_pos(static_cast<std::uint32_t>(session.document.body.size() - 1), 0));
    run(session, "references.tableOfFigures");
    run(session, "references.index", json::Value::object({{"headings", false}, {"columns", 1}}));

    // The contents take the index's title in first: the pages are then looked up in a layout of
    // the blocks as they stand.
    run(session, "references.updateFields");
    // Laid out only after the first update, when the lists have their final blocks; the second
    // update then reads its pages from this geometry.
    const auto layout = session_layout(session);
    ASSERT_GE(layout->pages.size(), 2U);
    LayoutCaretGeometry geometry(layout);
    session.caret.geometry = &geometry;
    run(session, "references.updateFields");
    const auto body = visible_body(session);
    // Looks for the lines anywhere in the body. "Intro" stays at 1 because its section keeps the
    // default numbering.
    for (const std::string_view line : {"Intro\t1", "Second\tv", "Figure 1: cat\tv", "cat, v", "see v5"})
        EXPECT_NE(std::find(body.begin(), body.end(), line), body.end()) << line << "\n" << ::testing::PrintToString(body);
}

}
}
