/*
 * Checks that indexes, citations, bibliographies and lists of figures and authorities come out
 * right when first made and stay right when updated. Tests insert fields or sources, run a
 * command, then compare visible lines, field codes and paragraph properties. Page numbers come
 * from a geometry that puts one block on each page, so an entry's page is its block number plus
 * one. Inserting a list adds blocks and inserting a field shifts offsets, so later positions
 * depend on the steps before them.
 */
#include "engine/cmd/references/references.h"

#include "references_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace references_fixtures;

// Follows one index from two columns with right-aligned page numbers to a single plain column,
// checking which settings live in the field code and which in the paragraphs.
TEST(Index, KeepsItsSettingsAcrossUpdates)
{
    auto session = index_session({R"(XE "a")", R"(XE "b")"});
    // The column count is cut to a whole number, not rounded: 2.9 gives 2.
    run(session, "references.index", json::Value::object({{"columns", 2.9}, {"rightAlign", true}, {"tabLeader", "hyphen"}}));
    // The two entries fill blocks 0 and 1. The field has block 2 to itself, and the lines "A",
    // "a", "B", "b" follow in blocks 3 to 6.
    const std::size_t field_block = 2;
    const auto* field = field_at(session, doc::body_pos(field_block, 5));
    ASSERT_NE(field, nullptr);
    // Right alignment shows up as a tab for the `\e` separator. The hyphen leader has no place in
    // the code; it is held by the tab stops of the lines, which is where an update has to find it.
    EXPECT_EQ(field->instr, "INDEX \\h \"A\" \\c \"2\" \\e \"\t\"");
    EXPECT_EQ(index_lines(session), (std::vector<std::string>{"A", "a\t1", "B", "b\t2"}));
    const auto& line = testing::body_paragraph(session, 4);
    ASSERT_TRUE(line.props().tabs);
    // The stop works out as (468 - 36) / 2 = 216, less 0.5, so 215.5.
    EXPECT_EQ(line.props().tabs->front(), (doc::TabStop{(468.0f - 36.0f) / 2 - 0.5f, doc::TabAlign::Right, doc::TabLeader::Hyphen}));
    // A section held by a paragraph ends there. The one on the field's paragraph closes the text
    // above, and the one on the last line closes the index, so the two columns cover the index
    // alone.
    ASSERT_NE(testing::body_paragraph(session, field_block).section(), nullptr);
    ASSERT_NE(testing::body_paragraph(session, 6).section(), nullptr);
    EXPECT_EQ(testing::body_paragraph(session, 6).section()->columns.count, 2U);
    // An update keeps the leader; one column takes the index's section break away again.
    run(session, "references.updateIndex");
    EXPECT_EQ(testing::body_paragraph(session, 4).props().tabs->front().leader, doc::TabLeader::Hyphen);
    // Running the command again replaces the index instead of adding a second. Right alignment
    // isn't asked for this time, so the separator is a comma again.
    run(session, "references.index", json::Value::object({{"columns", 1}, {"headings", false}}));
    EXPECT_EQ(index_lines(session), (std::vector<std::string>{"a, 1", "b, 2"}));
    EXPECT_EQ(testing::body_paragraph(session, field_block).section(), nullptr);
}

// Numbers follow the order of citations in the text, not the order of insertion, so each new
// citation or change of style may rewrite the results of the others.
TEST(Citations, NumberedStylesRenumber)
{
    auto session = session_new(doc::document_from_plain_text("first second"));
    session.document.sources.make_mut() = {make_source("A", "Adams, Ann", "2001", "Alpha"),
                                           make_source("B", "Brown, Bob", "2002", "Beta")};
    // The style name is matched without regard to case and reported in its proper spelling.
    EXPECT_EQ(run(session, "references.citationStyle", json::Value::object({{"style", "ieee"}})),
              json::Value::object({{"style", "IEEE"}}));
    session.selection = selection_caret(doc::body_pos(0, 12));
    // The page goes into the field code although the numbered result "[1]" doesn't show it; the
    // later change to APA needs it there.
    run(session, "references.citation", json::Value::object({{"tag", "B"}, {"pages", "7"}}));
    EXPECT_EQ(field_at(session, doc::body_pos(0, 12))->result, "[1]");
    EXPECT_EQ(field_at(session, doc::body_pos(0, 12))->instr, "CITATION B \\p 7");
    // This citation comes earlier in the text, so it takes [1] and the first one becomes [2]. That
    // one is now at offset 15: 12 plus the three bytes of the new field's object character.
    session.selection = selection_caret(doc::body_pos(0, 5));
    run(session, "references.citation", json::Value::object({{"tag", "A"}}));
    EXPECT_EQ(field_at(session, doc::body_pos(0, 5))->result, "[1]");
    EXPECT_EQ(field_at(session, doc::body_pos(0, 15))->result, "[2]");
    run(session, "references.citationStyle", json::Value::object({{"style", "APA"}}));
    EXPECT_EQ(field_at(session, doc::body_pos(0, 15))->result, "(Brown, 2002, p. 7)");
    EXPECT_EQ(session.document.settings->bibStyle, base::OptStr("APA"));

    // Only the start and end of the message are compared, so the list of styles between them can
    // change without touching this test.
    const std::string refusal = error_of(session, "references.citationStyle", json::Value::object({{"style", "Vancouver"}}));
    EXPECT_TRUE(refusal.starts_with("bad parameters: style must be one of [\"APA\", \"Chicago\", ")) << refusal;
    EXPECT_TRUE(refusal.ends_with("\"SIST02\", \"Turabian\"]")) << refusal;
    EXPECT_EQ(error_of(session, "references.citation", json::Value::object({{"tag", "Z"}})), "bad parameters: no source `Z`");
    // Parameters that aren't an object are answered like an object with neither key.
    EXPECT_EQ(error_of(session, "references.citation", json::Value("x")), "bad parameters: give `tag` or `source`");
    // The first 16 characters are exactly "bad parameters: "; the rest of the message is left
    // open.
    EXPECT_EQ(error_of(session, "references.sources", json::Value::object({{"add", json::Value::object({{"title", 3}})}})).substr(0, 16),
              "bad parameters: ");
}

TEST(Citations, SourcesAndBibliography)
{
    auto session = session_new(doc::document_from_plain_text("x\n"));
    const auto smith = json::Value::object({{"author", "Smith, John"}, {"year", "2020"}, {"title", "Deep Water"}});
    run(session, "references.sources", json::Value::object({{"add", smith}}));
    // Adding the same source again must not make a second one: the list below holds two sources,
    // this one and "Keep". Removing a tag that no source has is no error.
    run(session, "references.sources", json::Value::object({{"add", smith}}));
    const auto list = run(session, "references.sources",
                          json::Value::object({{"add", json::Value::object({{"tag", "k"}, {"title", "Keep"}})}, {"remove", "none"}}));
    ASSERT_EQ(list.as_array()->size(), 2U);
    // A source given without a tag gets one made from surname and year: "Smith, John" and "2020"
    // make "Smith2020".
    EXPECT_EQ(*list.at(0)->get("tag"), json::Value("Smith2020"));
    session.selection = selection_caret(doc::body_pos(1, 0));
    run(session, "references.citationStyle", json::Value::object({{"style", "MLA"}}));
    run(session, "references.bibliography");
    // A source without an author is sorted by its title, so "Keep" comes before "Smith", and a
    // missing year reads "n.d.". The empty paragraph the caret was in remains below the list.
    EXPECT_EQ(visible_body(session), (std::vector<std::string>{"x", "Works Cited", "\u201CKeep.\u201D n.d.",
                                                               "Smith, John. \u201CDeep Water.\u201D 2020.", ""}));
    // Block 2 is the first entry, after "x" and the title. The negative first-line indent makes it
    // hang.
    EXPECT_EQ(testing::body_paragraph(session, 2).props().indentFirst, std::optional(-36.0f));
    // Once a source is cited, only the cited ones are listed.
    session.selection = selection_caret(doc::body_pos(0, 1));
    run(session, "references.citation", json::Value::object({{"tag", "k"}}));
    run(session, "references.updateFields");
    EXPECT_EQ(visible_body(session), (std::vector<std::string>{"x(Keep)", "Works Cited", "\u201CKeep.\u201D n.d.", ""}));
}

TEST(ReferenceLists, FiguresAndAuthorities)
{
    // The blocks are three captions, two "case" paragraphs and an empty one at block 5 for the
    // first list.
    doc::Document document = doc::document_from_plain_text("Figure 1: cat\nTable 1: data\nFigures 2\ncase\ncase\n");
    set_style(document, 0, "Caption");
    set_style(document, 1, "Caption");
    set_style(document, 2, "Caption");
    put_field(document, doc::body_pos(3, 4), R"(TA \l "Roe v. Wade")");
    put_field(document, doc::body_pos(4, 4), R"(  TA \l "Roe v. Wade")");
    // Put in after the field at offset 4 of the same paragraph; the other way round, this one
    // would have shifted that offset.
    put_field(document, doc::body_pos(4, 0), "TA \\l bare");
    auto session = session_new(document);
    session.caret.geometry = &testing::blocks_per_page(1);
    session.selection = selection_caret(doc::body_pos(5, 0));
    // A label that isn't a string counts as not given, and figures are listed. Captions are chosen
    // by how their text begins, so "Figures 2" is in and "Table 1" is out.
    run(session, "references.tableOfFigures", json::Value::object({{"label", 7}}));
    EXPECT_EQ(index_lines(session), (std::vector<std::string>{"Figure 1: cat\t1", "Figures 2\t3"}));
    // The first list took block 5 for its field and blocks 6 and 7 for its lines, so the empty
    // paragraph is now block 8.
    session.selection = selection_caret(doc::body_pos(8, 0));
    run(session, "references.tableOfAuthorities");
    // The same authority on two pages makes one line, "4, 5", and spaces before the field name
    // don't matter. The unquoted entry gives a line with no text, on page 5.
    EXPECT_EQ(index_lines(session), (std::vector<std::string>{"Figure 1: cat\t1", "Figures 2\t3", "\t5", "Roe v. Wade\t4, 5"}));
    // A full copy for comparison: updating a list that is already current must change nothing, the
    // other list included.
    const auto before = session.document;
    run(session, "references.updateFigures");
    EXPECT_EQ(session.document, before);
    EXPECT_EQ(run(session, "references.markCitation", json::Value::object({{"entry", " \"A\" "}})),
              json::Value::object({{"entry", " \"A\" "}}));
    EXPECT_EQ(error_of(session, "references.markCitation", json::Value::object()),
              "bad parameters: select a citation or give `entry`");
    // The caret is in a story this test never made, and the command must still answer.
    session.selection = selection_caret(doc::Pos{doc::StoryRef::part(99), {0}, 0});
    EXPECT_EQ(run(session, "references.researcher"), json::Value::object({{"available", false}}));
}

// A list as it comes from a file another word processor saved: its field opens the first entry
// paragraph, whose rest and the entry-styled paragraphs below hold the result shown at saving (the
// field itself may carry a result too). The first update replaces that result with the new lines.
TEST(ReferenceLists, AnUpdateReplacesTheResultSavedWithTheList)
{
    struct Saved {
        std::string style;
        std::string text;
    };
    struct Case {
        std::string name;
        std::string code;
        std::vector<Saved> saved;
        std::string command;
        std::string line;
    };
    // `code` is the saved field, `saved` the old lines with their styles, and `line` the one line
    // that should replace them. The second index case goes through the update of all fields, which
    // must clear old lines in the same way.
    const Case cases[] = {
        {"index", R"(INDEX \e ", ")",
         {{"Index1", "Old, 7"}, {"Index2", "sub, 8"}, {"IndexHeading", "Z"}, {"Index1", "Zeta, 9"}},
         "references.updateIndex", "Alpha, 1"},
        {"index by the field update", "INDEX", {{"Index1", "Old, 7"}}, "references.updateFields", "Alpha, 1"},
        {"table of figures", R"(TOC \c "Figure" \h)",
         {{"TableofFigures", "Figure 9: dog\t4"}, {"TableofFigures", "Figure 10: cow\t5"}},
         "references.updateFigures", "Figure 1: cat\t2"},
        {"table of authorities", R"(TOA \h \c "1")", {{"TableofAuthorities", "Doe v. Roe\t6"}},
         "references.updateAuthorities", "Roe\t3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sources fill the first three pages: the index entry on 1, the caption on 2, the
        // authority on 3. These are the pages in the expected lines. The saved list starts at
        // block 3.
        std::string text = "Alpha here\nFigure 1: cat\ncite\n";
        for (const auto& saved : c.saved)
            text += saved.text + "\n";
        text += "After";
        doc::Document document = doc::document_from_plain_text(text);
        put_field(document, doc::body_pos(0, 0), R"(XE "Alpha")");
        set_style(document, 1, "Caption");
        put_field(document, doc::body_pos(2, 4), R"(TA \l "Roe")");
        for (std::size_t k = 0; k < c.saved.size(); ++k)
            set_style(document, static_cast<std::uint32_t>(3 + k), c.saved[k].style);
        // The field goes in at the start of the first saved line with a result of its own, so
        // there is old text both in the field and after it to clear away.
        put_field(document, doc::body_pos(3, 0), c.code, "No entries found.");
        auto session = session_new(document);
        session.caret.geometry = &testing::blocks_per_page(1);
        run(session, c.command);
        // The field keeps an otherwise empty paragraph, with the new line below it. "After" must
        // survive: clearing has to stop where the list's styles stop.
        EXPECT_EQ(visible_body(session),
                  (std::vector<std::string>{"Alpha here", "Figure 1: cat", "cite", "", c.line, "After"}));
        const auto once = session.document;
        // The second update meets lines written by the first instead of saved ones, and must leave
        // the document equal.
        run(session, c.command);
        EXPECT_EQ(session.document, once);
    }
}

}
}
