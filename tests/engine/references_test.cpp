/*
 * Drives the contents table and caption commands and checks both the visible paragraphs and the
 * field codes behind them. Most insertions are rows of a command table: a text is prepared, a
 * command runs, and paragraphs, caret or fields are compared. Building the style switch and
 * collecting entries are also tested directly, without a session. The rebuild test is one sequence
 * in which each command works on the body left by the one before, so its block indexes hold only
 * in that order. Offsets are bytes, with three for an inline object.
 */
#include "engine/cmd/references/references.h"

#include "references_fixtures.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace references_fixtures;

using testing::caret_at;

// The empty first block is where the table goes in; the headings are blocks 1 and 3, with plain
// text between them.
constexpr std::string_view kHeadings = "\nIntro\nbody\nMore";

TEST(TableOfContents, InsertsReplacesAndUpdates)
{
    // A level of 1.7 counts as 1, so that table lists "Intro" and leaves out "More". Without right
    // alignment a space, not a tab, stands before the page number. The last row has three blocks
    // to a page and counts the table itself: the title and two entries fill page 1, "Intro"
    // becomes block 4 on page 2 and "More" block 7 on page 3. Counted before insertion they would
    // be on pages 1 and 2.
    const CommandCase cases[] = {
        {.name = "the default table", .text = std::string(kHeadings), .prepare = headings, .id = "references.toc",
         .paragraphs = {"Contents" + O, "Intro\t1", "More\t1", "", O + "Intro" + O, "body", O + "More" + O},
         .check = [](const Session& s) {
             // Offset 8 is just behind the title "Contents", where the field sits.
             EXPECT_EQ(field_at(s, doc::body_pos(0, 8))->instr, R"(TOC \o "1-3" \h \z \u)");
             EXPECT_EQ(style_at(s, 0), "TOCHeading");
             EXPECT_EQ(style_at(s, 1), "TOC1");
             // The second entry has the second-level style because its heading is one level down.
             EXPECT_EQ(style_at(s, 2), "TOC2");
             const auto& entry = testing::body_paragraph(s, 2);
             // Read at offset 1, inside the entry's text: the link names the bookmark made for the
             // second heading.
             EXPECT_EQ(doc::char_props_at(entry, 1).link, base::OptStr("#_Toc000000002"));
             ASSERT_TRUE(entry.props().tabs);
             EXPECT_EQ(entry.props().tabs->back(), (doc::TabStop{467.5f, doc::TabAlign::Right, doc::TabLeader::Dot}));
         }},
        {.name = "no page numbers, no links, two levels", .text = std::string(kHeadings), .prepare = headings,
         .id = "references.toc",
         .params = json::Value::object({{"levels", 2}, {"pageNumbers", false}, {"hyperlinks", false}}),
         .paragraphs = {"Contents" + O, "Intro", "More", "", "Intro", "body", "More"},
         .check = [](const Session& s) {
             // Leaving out page numbers adds the \n switch over the same level range, and without
             // hyperlinks there is no \h.
             EXPECT_EQ(field_at(s, doc::body_pos(0, 8))->instr, R"(TOC \o "1-2" \z \u \n "1-2")");
             // With no page number to align, the entry needs no tab stop of its own.
             EXPECT_FALSE(testing::body_paragraph(s, 1).props().tabs);
         }},
        {.name = "page numbers after a space, one level, a title", .text = std::string(kHeadings), .prepare = headings,
         .id = "references.toc",
         .params = json::Value::object({{"levels", 1.7}, {"rightAlign", false}, {"hyperlinks", false}, {"title", "In"}}),
         .paragraphs = {"In" + O, "Intro 1", "", "Intro", "body", "More"}},
        {.name = "style levels and a middle-dot leader", .text = std::string(kHeadings),
         .prepare = [](doc::Document& d) {
             headings(d);
             // Gives the plain block between the headings a style that only the style list can
             // bring into the table.
             set_style(d, 2, "Quote");
         },
         .id = "references.toc",
         .params = json::Value::object({{"styleLevels", json::Value::object({{"Quote", 2}, {"B\"", 12}, {" ", 1}})},
                                        {"tabLeader", "middleDot"},
                                        {"hyperlinks", false}}),
         .paragraphs = {"Contents" + O, "Intro\t1", "body\t1", "More\t1", "", "Intro", "body", "More"},
         .check = [](const Session& s) {
             // The quote in the second name is dropped and its level 12 lowered to 9, the blank
             // name is skipped, and B precedes Quote although it was given after it.
             EXPECT_EQ(field_at(s, doc::body_pos(0, 8))->instr, R"(TOC \o "1-3" \z \u \t "B,9,Quote,2")");
             EXPECT_EQ(style_at(s, 2), "TOC2");
             EXPECT_EQ(testing::body_paragraph(s, 2).props().tabs->back().leader, doc::TabLeader::MiddleDot);
         }},
        {.name = "pages counted with the table in place", .text = "\nIntro\nb\nc\nMore",
         .prepare = [](doc::Document& d) {
             set_style(d, 1, "Heading1");
             set_style(d, 4, "Heading1");
         },
         .id = "references.toc", .params = json::Value::object({{"hyperlinks", false}}),
         .paragraphs = {"Contents" + O, "Intro\t2", "More\t3", "", "Intro", "b", "c", "More"},
         .prepare_session = [](Session& s) { s.caret.geometry = &testing::blocks_per_page(3); }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

// The style-list switch of the field code, as the styleLevels parameter makes it.
TEST(TableOfContents, StyleLevelsBecomeTheStyleListSwitch)
{
    // Returns what follows the switch up to the end of the instruction, so the comparison also
    // fails if anything comes after the list. The 4 is the length of the searched text: blank,
    // backslash, t, blank. An instruction without the switch gives an empty string.
    const auto style_switch = [](json::Value levels) {
        const std::string instr =
            build_toc_instruction(json::Value::object({{"styleLevels", std::move(levels)}, {"hyperlinks", false}}));
        const auto at = instr.find(" \\t ");
        return at == std::string::npos ? std::string() : instr.substr(at + 4);
    };
    // Seventy names with two digits each, so that order by name and order by number agree and the
    // 64 kept are S00 to S63.
    json::Object many;
    for (int i = 0; i < 70; ++i)
        many.set(fmt::format("S{:02}", i), json::Value(1));
    std::string kept_many;
    for (int i = 0; i < 64; ++i)
        kept_many += fmt::format("{}S{:02},1", i == 0 ? "" : ",", i);
    const std::string long_name(70, 'n');
    struct Case {
        std::string name;
        json::Value levels;
        std::string expected;
    };
    // Level 0 is raised to 1 and 12 lowered to 9, while -1 and 2.5 drop their style. In the name
    // of 63 letters and two accented ones, the cut after 64 characters keeps 65 bytes, since each
    // accented letter takes two; a cut at 64 bytes would split one. Quote, comma and backslash are
    // taken out of a name because they would break the quoted list.
    const Case cases[] = {
        {"levels clamped, blank names and negative or fractional values skipped",
         json::Value::object({{"A", 0}, {"B", 12}, {" ", 3}, {"C", -1}, {"D", 2.5}}), R"("A,1,B,9")"},
        {"only the first 64 styles", json::Value(std::move(many)), "\"" + kept_many + "\""},
        {"a name cut to 64 characters", json::Value::object({{long_name, 2}}),
         "\"" + std::string(64, 'n') + ",2\""},
        {"a name cut by characters, not bytes", json::Value::object({{std::string(63, 'n') + "\u00e9\u00e9", 2}}),
         "\"" + std::string(63, 'n') + "\u00e9,2\""},
        {"quotes and commas cannot end the list", json::Value::object({{"A\",\\B", 4}}), R"("AB,4")"},
        {"nothing usable gives no switch", json::Value::object({{"", 2}}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(style_switch(c.levels), c.expected);
    }
}

TEST(TableOfContents, RebuildsInPlaceAndRemoves)
{
    doc::Document document = doc::document_from_plain_text(std::string(kHeadings));
    headings(document);
    auto session = session_new(document);
    run(session, "references.toc", json::Value::object({{"tabLeader", "hyphen"}}));
    // Four blocks of text plus the title and two entries.
    ASSERT_EQ(session.document.body.size(), 7U);
    // A rename of the heading shows after an update; the leader and the bookmarks stay.
    session.selection = selection_caret(doc::body_pos(4, 3));
    run(session, "text.insert", json::Value::object({{"text", "x"}}));
    run(session, "references.toc");
    EXPECT_EQ(visible(session, 1), "xIntro\t1");
    EXPECT_EQ(testing::body_paragraph(session, 1).props().tabs->back().leader, doc::TabLeader::Hyphen);
    // Two headings still have two bookmarks after repeated updates: they are used again, not added
    // to.
    run(session, "references.updateToc");
    EXPECT_EQ(doc::bookmark_list(session.document).size(), 2U);
    // With parameters the table is replaced where it stands.
    run(session, "references.toc", json::Value::object({{"levels", 1}}));
    EXPECT_EQ(visible_body(session), (std::vector<std::string>{"Contents", "xIntro\t1", "", "xIntro", "body", "More"}));
    // Removal takes the title, the entry and the field, and leaves the text below. With no table
    // left, the second removal changes nothing.
    run(session, "references.removeToc");
    EXPECT_EQ(visible_body(session), (std::vector<std::string>{"", "xIntro", "body", "More"}));
    run(session, "references.removeToc");
    EXPECT_EQ(session.document.body.size(), 4U);
    // Outline levels set by hand: 0 keeps a heading out of a table that reads them.
    session.selection = selection_caret(doc::body_pos(3, 0));
    run(session, "references.addText", json::Value::object({{"level", 0}}));
    session.selection = selection_caret(doc::body_pos(2, 0));
    // Level 12 is lowered to 9 and stored counting from zero, hence 8.
    run(session, "references.addText", json::Value::object({{"level", 12}}));
    EXPECT_EQ(testing::body_paragraph(session, 2).props().outlineLevel, std::optional<std::uint8_t>(8));
    session.selection = selection_caret(doc::body_pos(0, 0));
    // With heading styles off only outline levels count, so "xIntro" is missing although it is a
    // heading. Nine levels are needed to reach the block at the lowest one.
    run(session, "references.toc", json::Value::object({{"hyperlinks", false}, {"levels", 9}, {"headingStyles", false}}));
    EXPECT_EQ(visible(session, 1), "body\t1");
    EXPECT_EQ(style_at(session, 1), "TOC9");
}

TEST(TableOfContents, CollectsEntries)
{
    // Block 2 holds only a tab and a blank: it has a heading style but gives no entry. "Four"
    // stands behind two form feeds, so its entry starts at offset 2.
    doc::Document document = doc::document_from_plain_text("One\nTwo\n\t \nThree\n\f\fFour\nTC here\nTOC\nLate");
    set_style(document, 0, "Heading 3");
    set_style(document, 1, "Heading1");
    set_style(document, 2, "Heading1");
    set_style(document, 3, "Heading1");
    set_style(document, 4, "Heading2");
    set_style(document, 6, "TOC2");
    set_style(document, 7, "heading 1");
    {
        auto edit = doc::make_block_mut(document.body[3]).paragraph()->edit();
        edit.props().outlineLevel = 9;
    }
    // Put in at 2, then moved to 5 by the three bytes of the next field, which goes in front of
    // it.
    put_field(document, doc::body_pos(5, 2), R"(TC "Marked" \f x \l 2)");
    put_field(document, doc::body_pos(5, 0), R"(TC "Other")");
    // Writes an entry as text/level@offset. Levels count from zero here: "Two/0@0" is a level 1
    // heading.
    const auto texts = [&](std::string_view instr) {
        std::vector<std::string> out;
        for (const auto& entry : collect_toc_entries(document, doc::parse_field_instruction(instr)))
            out.push_back(entry.text + "/" + std::to_string(entry.level) + "@" + std::to_string(entry.off));
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(texts(R"(TOC \o "1-2" \u)"), (V{"Two/0@0", "Four/1@2"}));
    EXPECT_EQ(texts(R"(TOC \o "1-3")"), (V{"One/2@0", "Two/0@0", "Three/0@0", "Four/1@2"}));
    EXPECT_EQ(texts(R"(TOC \t "Heading1,4" \u)"), (V{"Two/3@0", "Three/3@0"}));
    // A bare \f takes both marked entries, and the one without \l gets the first level. The next
    // line narrows by identifier, ignoring case, and by level, which leaves one.
    EXPECT_EQ(texts(R"(TOC \f)"), (V{"Other/0@0", "Marked/1@5"}));
    EXPECT_EQ(texts(R"(TOC \f X \l "2-2")"), (V{"Marked/1@5"}));
}

TEST(Captions, NumberThemselves)
{
    // The caret ends at 10 in the first row, behind the seven bytes of "Figure " and the three of
    // the field. In the last row the blank label falls back to "Figure" and the separator "/" to a
    // hyphen.
    const CommandCase cases[] = {
        {.name = "a figure below the selected block", .text = "Pic\nafter", .id = "references.caption",
         .paragraphs = {"Pic", "Figure " + O, "after"}, .after = caret_at(1, 10),
         .check = [](const Session& s) {
             EXPECT_EQ(style_at(s, 1), "Caption");
             EXPECT_EQ(field_at(s, doc::body_pos(1, 7))->instr, R"(SEQ Figure \* ARABIC)");
             EXPECT_EQ(field_at(s, doc::body_pos(1, 7))->result, "1");
         }},
        {.name = "a long label above, roman, without the label", .text = "Pic", .id = "references.caption",
         .params = json::Value::object({{"label", "Table of \"Data\""}, {"position", "above"}, {"format", "upperRoman"},
                                        {"excludeLabel", true}, {"text", "Results"}}),
         .paragraphs = {O + ": Results", "Pic"},
         .check = [](const Session& s) {
             // The sequence name has underscores for blanks and no quotes. With the label excluded
             // the field opens the paragraph, at offset 0.
             EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->instr, R"(SEQ Table_of_Data \* ROMAN)");
             EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->result, "I");
         }},
        {.name = "chapter numbers restart the count", .text = "Ch\nPic\nmore\nCh2\nPic2",
         .prepare = [](doc::Document& d) {
             set_style(d, 0, "Heading1");
             set_style(d, 3, "Heading1");
             // An earlier caption in the first chapter: if the count did not restart at the second
             // heading, the new caption would get 2.
             put_field(d, doc::body_pos(2, 0), R"(SEQ Figure \* ARABIC \s 1)");
         },
         .selection = caret_at(4, 0), .id = "references.caption",
         .params = json::Value::object({{"chapter", 1}, {"separator", "/"}, {"label", "   "}}),
         .paragraphs = {"Ch", "Pic", O + "more", "Ch2", "Pic2", "Figure " + O + "-" + O},
         .check = [](const Session& s) {
             // The chapter number comes first at 7; its three bytes and the hyphen put the
             // sequence field at 11.
             EXPECT_EQ(field_at(s, doc::body_pos(5, 7))->instr, R"(STYLEREF 1 \s)");
             EXPECT_EQ(field_at(s, doc::body_pos(5, 11))->instr, R"(SEQ Figure \* ARABIC \s 1)");
             EXPECT_EQ(field_at(s, doc::body_pos(5, 11))->result, "1");
             EXPECT_EQ(field_at(s, doc::body_pos(2, 0))->result, "1");
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

}
}
