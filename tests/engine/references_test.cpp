// Tables of contents, captions and sequence fields, cross-references, notes, the index, citations,
// the reference lists and the whole-document field update, through the command table.

#include "engine/cmd/references.h"

#include "command_cases.h"
#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/story.h"
#include "docx/flat_opc.h"
#include "engine/cmd/fields.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "field_fixtures.h"
#include "flat_package.h"
#include "jsonform/members_json.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace calvera::engine {
namespace {

using testing::caret_at;
using testing::CommandCase;
using testing::field_at;
using testing::flat_package;
using testing::kObj;
using testing::put_field;
using testing::set_style;

const std::string O(kObj);

json::Value run(Session& session, std::string_view id, json::Value params = json::Value::object())
{
    auto result = execute(session, id, params);
    EXPECT_TRUE(result.has_value()) << id << ": " << (result ? "" : result.error().message());
    return result ? *result : json::Value();
}

std::string error_of(Session& session, std::string_view id, const json::Value& params)
{
    auto result = execute(session, id, params);
    return result ? std::string("(succeeded)") : result.error().message();
}

std::string style_at(const Session& s, std::uint32_t block)
{
    const auto& style = testing::body_paragraph(s, block).props().style;
    return style ? std::string(style.view()) : std::string();
}

std::string visible(const Session& s, std::uint32_t block) { return doc::visible_text(testing::body_paragraph(s, block)); }

std::vector<std::string> visible_body(const Session& s)
{
    std::vector<std::string> out;
    for (std::uint32_t b = 0; b < s.document.body.size(); ++b)
        out.push_back(s.document.body[b]->paragraph() ? visible(s, b) : std::string());
    return out;
}

// Block 0 empty, "Intro" a first-level heading, "body", "More" a second-level heading.
void headings(doc::Document& d)
{
    set_style(d, 1, "Heading1");
    set_style(d, 3, "Heading2");
}
constexpr std::string_view kHeadings = "\nIntro\nbody\nMore";

TEST(TableOfContents, InsertsReplacesAndUpdates)
{
    const CommandCase cases[] = {
        {.name = "the default table", .text = std::string(kHeadings), .prepare = headings, .id = "references.toc",
         .paragraphs = {"Contents" + O, "Intro\t1", "More\t1", "", O + "Intro" + O, "body", O + "More" + O},
         .check = [](const Session& s) {
             EXPECT_EQ(field_at(s, doc::body_pos(0, 8))->instr, R"(TOC \o "1-3" \h \z \u)");
             EXPECT_EQ(style_at(s, 0), "TOCHeading");
             EXPECT_EQ(style_at(s, 1), "TOC1");
             EXPECT_EQ(style_at(s, 2), "TOC2");
             const auto& entry = testing::body_paragraph(s, 2);
             EXPECT_EQ(doc::char_props_at(entry, 1).link, base::OptStr("#_Toc000000002"));
             ASSERT_TRUE(entry.props().tabs);
             EXPECT_EQ(entry.props().tabs->back(), (doc::TabStop{467.5f, doc::TabAlign::Right, doc::TabLeader::Dot}));
         }},
        {.name = "no page numbers, no links, two levels", .text = std::string(kHeadings), .prepare = headings,
         .id = "references.toc",
         .params = json::Value::object({{"levels", 2}, {"pageNumbers", false}, {"hyperlinks", false}}),
         .paragraphs = {"Contents" + O, "Intro", "More", "", "Intro", "body", "More"},
         .check = [](const Session& s) {
             EXPECT_EQ(field_at(s, doc::body_pos(0, 8))->instr, R"(TOC \o "1-2" \z \u \n "1-2")");
             EXPECT_FALSE(testing::body_paragraph(s, 1).props().tabs);
         }},
        {.name = "page numbers after a space, one level, a title", .text = std::string(kHeadings), .prepare = headings,
         .id = "references.toc",
         .params = json::Value::object({{"levels", 1.7}, {"rightAlign", false}, {"hyperlinks", false}, {"title", "In"}}),
         .paragraphs = {"In" + O, "Intro 1", "", "Intro", "body", "More"}},
        {.name = "style levels and a middle-dot leader", .text = std::string(kHeadings),
         .prepare = [](doc::Document& d) {
             headings(d);
             set_style(d, 2, "Quote");
         },
         .id = "references.toc",
         .params = json::Value::object({{"styleLevels", json::Value::object({{"Quote", 2}, {"B\"", 12}, {" ", 1}})},
                                        {"tabLeader", "middleDot"},
                                        {"hyperlinks", false}}),
         .paragraphs = {"Contents" + O, "Intro\t1", "body\t1", "More\t1", "", "Intro", "body", "More"},
         .check = [](const Session& s) {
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

TEST(TableOfContents, RebuildsInPlaceAndRemoves)
{
    doc::Document document = doc::document_from_plain_text(std::string(kHeadings));
    headings(document);
    auto session = session_new(document);
    run(session, "references.toc", json::Value::object({{"tabLeader", "hyphen"}}));
    ASSERT_EQ(session.document.body.size(), 7U);
    // A rename of the heading shows after an update; the leader and the bookmarks stay.
    session.selection = selection_caret(doc::body_pos(4, 3));
    run(session, "text.insert", json::Value::object({{"text", "x"}}));
    run(session, "references.toc");
    EXPECT_EQ(visible(session, 1), "xIntro\t1");
    EXPECT_EQ(testing::body_paragraph(session, 1).props().tabs->back().leader, doc::TabLeader::Hyphen);
    run(session, "references.updateToc");
    EXPECT_EQ(doc::bookmark_list(session.document).size(), 2U);
    // With parameters the table is replaced where it stands.
    run(session, "references.toc", json::Value::object({{"levels", 1}}));
    EXPECT_EQ(visible_body(session), (std::vector<std::string>{"Contents", "xIntro\t1", "", "xIntro", "body", "More"}));
    run(session, "references.removeToc");
    EXPECT_EQ(visible_body(session), (std::vector<std::string>{"", "xIntro", "body", "More"}));
    run(session, "references.removeToc");
    EXPECT_EQ(session.document.body.size(), 4U);
    // Outline levels set by hand: 0 keeps a heading out of a table that reads them.
    session.selection = selection_caret(doc::body_pos(3, 0));
    run(session, "references.addText", json::Value::object({{"level", 0}}));
    session.selection = selection_caret(doc::body_pos(2, 0));
    run(session, "references.addText", json::Value::object({{"level", 12}}));
    EXPECT_EQ(testing::body_paragraph(session, 2).props().outlineLevel, std::optional<std::uint8_t>(8));
    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "references.toc", json::Value::object({{"hyperlinks", false}, {"levels", 9}, {"headingStyles", false}}));
    EXPECT_EQ(visible(session, 1), "body\t1");
    EXPECT_EQ(style_at(session, 1), "TOC9");
}

TEST(TableOfContents, CollectsEntries)
{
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
    put_field(document, doc::body_pos(5, 2), R"(TC "Marked" \f x \l 2)");
    put_field(document, doc::body_pos(5, 0), R"(TC "Other")");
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
    EXPECT_EQ(texts(R"(TOC \f)"), (V{"Other/0@0", "Marked/1@5"}));
    EXPECT_EQ(texts(R"(TOC \f X \l "2-2")"), (V{"Marked/1@5"}));
}

TEST(Captions, NumberThemselves)
{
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
             EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->instr, R"(SEQ Table_of_Data \* ROMAN)");
             EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->result, "I");
         }},
        {.name = "chapter numbers restart the count", .text = "Ch\nPic\nmore\nCh2\nPic2",
         .prepare = [](doc::Document& d) {
             set_style(d, 0, "Heading1");
             set_style(d, 3, "Heading1");
             put_field(d, doc::body_pos(2, 0), R"(SEQ Figure \* ARABIC \s 1)");
         },
         .selection = caret_at(4, 0), .id = "references.caption",
         .params = json::Value::object({{"chapter", 1}, {"separator", "/"}, {"label", "   "}}),
         .paragraphs = {"Ch", "Pic", O + "more", "Ch2", "Pic2", "Figure " + O + "-" + O},
         .check = [](const Session& s) {
             EXPECT_EQ(field_at(s, doc::body_pos(5, 7))->instr, R"(STYLEREF 1 \s)");
             EXPECT_EQ(field_at(s, doc::body_pos(5, 11))->instr, R"(SEQ Figure \* ARABIC \s 1)");
             EXPECT_EQ(field_at(s, doc::body_pos(5, 11))->result, "1");
             EXPECT_EQ(field_at(s, doc::body_pos(2, 0))->result, "1");
         }},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);
}

TEST(Captions, SequenceFieldsFollowTheirSwitches)
{
    doc::Document document = doc::document_from_plain_text("a\nb\nc\nd\ne\nf");
    put_field(document, doc::body_pos(0, 0), "SEQ Figure");
    put_field(document, doc::body_pos(1, 0), R"(SEQ Figure \c)");
    put_field(document, doc::body_pos(2, 0), R"(SEQ Figure \r 5)");
    put_field(document, doc::body_pos(3, 0), "SEQ Figure", "old", true);
    put_field(document, doc::body_pos(4, 0), R"(SEQ Figure \* alphabetic)");
    put_field(document, doc::body_pos(5, 0), R"(SEQ Table \h)", "x");
    auto session = session_new(document);
    run(session, "references.updateFields");
    std::vector<std::string> results;
    for (std::uint32_t b = 0; b < 6; ++b)
        results.push_back(field_at(session, doc::body_pos(b, 0))->result);
    EXPECT_EQ(results, (std::vector<std::string>{"1", "1", "5", "old", "f", ""}));
}

TEST(FieldUpdate, ComputesTheFieldsItKnows)
{
    set_field_clock(testing::fixed_clock);
    doc::Document document = doc::document_from_plain_text("The target text\nrefs\nthree words here");
    document.core.make_mut().title = "T";
    testing::put_object(document, doc::body_pos(0, 10), doc::InlineObject(doc::InlineObject::BookmarkEnd{"b"}));
    testing::put_object(document, doc::body_pos(0, 4), doc::InlineObject(doc::InlineObject::BookmarkStart{"b"}));
    testing::put_object(document, doc::body_pos(2, 0), doc::InlineObject(doc::InlineObject::BookmarkStart{"open"}));
    const std::vector<std::string> instrs = {R"(DATE \@ "dd MMMM yyyy")", "DATE \\@", "TIME", "REF b \\h", "PAGEREF b",
                                             "REF open", "PAGEREF gone", "TITLE", "NUMWORDS", "= 1 + 2", "DATE"};
    for (std::size_t i = instrs.size(); i-- > 0;)
        put_field(document, doc::body_pos(1, 0), instrs[i], "kept", i + 1 == instrs.size());
    const std::string words = std::to_string(doc::story_word_count(document, doc::StoryRef::body()));
    auto session = session_new(document);
    session.caret.geometry = &testing::blocks_per_page(2);
    run(session, "references.updateFields");
    std::vector<std::string> results;
    for (std::size_t i = 0; i < instrs.size(); ++i)
        results.push_back(field_at(session, doc::body_pos(1, 3 * i))->result);
    EXPECT_EQ(results, (std::vector<std::string>{"16 December 2026", "12/16/2026", "11:05 PM", "target", "1",
                                                 "three words here", "kept", "T", words, "kept", "kept"}));
    set_field_clock(nullptr);
}

TEST(CrossReferences, ListAndInsertEveryKind)
{
    // Intro (heading), a caption, a bookmark, then the caret's paragraph.
    doc::Document document = doc::document_from_plain_text("Intro\nFigure 1: A cat\nsee here\nend");
    set_style(document, 0, "Heading1");
    set_style(document, 1, "Caption");
    testing::put_object(document, doc::body_pos(2, 8), doc::InlineObject(doc::InlineObject::BookmarkEnd{"spot"}));
    testing::put_object(document, doc::body_pos(2, 4), doc::InlineObject(doc::InlineObject::BookmarkStart{"spot"}));
    testing::put_object(document, doc::body_pos(3, 0), doc::InlineObject(doc::InlineObject::BookmarkStart{"_Ref7"}));
    testing::put_object(document, doc::body_pos(3, 0), doc::InlineObject(doc::InlineObject::BookmarkStart{"_Ref000000012"}));
    auto session = session_new(document);
    session.caret.geometry = &testing::blocks_per_page(1);
    session.selection = selection_caret(doc::body_pos(3, 9));
    EXPECT_EQ(run(session, "insert.crossReference"), json::Value::array({"Intro"}));
    EXPECT_EQ(run(session, "insert.crossReference", json::Value::object({{"to", "figure"}})),
              json::Value::array({"Figure 1: A cat"}));

    struct Case {
        json::Value params;
        std::string inserted;
        std::string instr_start;
    };
    const Case cases[] = {
        {json::Value::object({{"to", "figure"}, {"target", "Figure 1"}, {"show", "number"}}), "Figure 1", "REF _Ref000000013 \\h"},
        {json::Value::object({{"to", "figure"}, {"target", "Figure 1"}, {"show", "number"}}), "Figure 1", "REF _Ref000000013 \\h"},
        {json::Value::object({{"to", "figure"}, {"target", ""}, {"show", "whatever"}}), "Figure 1: A cat", "REF _Ref000000014 \\h"},
        {json::Value::object({{"to", "heading"}, {"target", "Intro"}, {"show", "page"}}), "1", "PAGEREF _Ref000000015 \\h"},
        {json::Value::object({{"to", "heading"}, {"target", "Intro"}, {"show", "aboveBelow"}}), "above", "REF _Ref000000015 \\h"},
        {json::Value::object({{"to", "bookmark"}, {"target", "spot"}}), "here", "REF spot \\h"},
        {json::Value::object({{"to", "bookmark"}, {"target", "spot"}, {"show", "page"}}), "3", "PAGEREF spot \\h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.to_compact());
        const auto result = run(session, "insert.crossReference", c.params);
        EXPECT_EQ(result, json::Value::object({{"inserted", c.inserted}}));
        doc::Pos before = session.selection.focus;
        before.off -= 3;
        ASSERT_NE(field_at(session, before), nullptr);
        EXPECT_EQ(field_at(session, before)->instr, c.instr_start);
        EXPECT_EQ(field_at(session, before)->result, c.inserted);
    }
    EXPECT_EQ(error_of(session, "insert.crossReference", json::Value::object({{"to", "table"}, {"target", "T"}})),
              "bad parameters: no table `T`");
    // The heading's own bookmark stops before nothing it covers: an update gives the same text.
    run(session, "references.updateFields");
    EXPECT_EQ(bookmark_text(session.document, "_Ref000000013"), std::optional<std::string>("Figure 1"));
}

TEST(CrossReferences, KeepTheCaretWhereItWasInTheTarget)
{
    doc::Document document = doc::document_from_plain_text("Figure 1: A cat");
    set_style(document, 0, "Caption");
    auto session = session_new(document);
    session.selection = selection_caret(doc::body_pos(0, 10));
    run(session, "insert.crossReference", json::Value::object({{"to", "figure"}, {"target", "Fig"}, {"show", "number"}}));
    // Start mark, "Figure 1", end mark, ":", " ", field, "A cat".
    EXPECT_EQ(testing::body_paragraph(session, 0).text(), O + "Figure 1" + O + ": " + O + "A cat");
}

TEST(Notes, InsertOptionsConvertAndList)
{
    auto session = session_new(doc::document_from_plain_text("text"));
    session.selection = selection_caret(doc::body_pos(0, 2));
    const auto id = run(session, "references.endnote", json::Value::object({{"text", "a note"}, {"mark", " *\x01"}}));
    const auto note_id = static_cast<std::uint32_t>(*id.get("id")->as_u64());
    EXPECT_EQ(testing::body_paragraph(session, 0).text(), "te" + O + "xt");
    const auto* note = doc::paragraph_at(session.document, doc::StoryRef::part(note_id), {0});
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), O + " a note");
    EXPECT_EQ(std::get<doc::InlineObject::NoteRef>(note->objects()[0].value).custom, "*");
    EXPECT_EQ(session.selection.focus.story, doc::StoryRef::part(note_id));
    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "references.footnote", json::Value::object({{"mark", std::string(15, 'm')}}));
    EXPECT_EQ(run(session, "references.notes"),
              json::Value::array({json::Value::object({{"id", note_id}, {"kind", "endnote"}, {"text", " a note"}}),
                                  json::Value::object({{"id", note_id + 1}, {"kind", "footnote"}, {"text", " "}})}));
    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "references.nextFootnote");
    EXPECT_EQ(session.selection.focus, doc::body_pos(0, 5));
    run(session, "references.nextFootnote");
    EXPECT_EQ(session.selection.focus, doc::body_pos(0, 0));
    EXPECT_EQ(run(session, "references.convertNotes", json::Value::object({{"to", "swap"}})),
              json::Value::object({{"converted", 2}}));

    const std::pair<json::Value, std::string> refusals[] = {
        {json::Value::object({{"kind", "endnote"}, {"pos", "pageBottom"}}),
         "bad parameters: `pos` pageBottom doesn't apply here; use sectEnd or docEnd"},
        {json::Value::object({{"pos", "docEnd"}}), "bad parameters: `pos` docEnd doesn't apply here; use pageBottom or beneathText"},
        {json::Value::object({{"kind", "endnote"}, {"numRestart", "eachPage"}}),
         "bad parameters: endnotes can't start again on each page"},
        {json::Value::object({{"numStart", 3}, {"scope", "chapter"}}), "bad parameters: unknown `scope` chapter; use document or section"},
        {json::Value::object({{"numFmt", "Roman"}}), "bad parameters: unknown number format Roman"},
        {json::Value::object({{"kind", "side"}}), "bad parameters: unknown `kind` side; use footnote or endnote"},
    };
    for (const auto& [params, message] : refusals)
        EXPECT_EQ(error_of(session, "references.noteOptions", params), message);
    EXPECT_EQ(error_of(session, "references.convertNotes", json::Value::object({{"to", "Endnote"}})),
              "bad parameters: unknown `to` \"Endnote\"; use endnote, footnote or swap");
    EXPECT_EQ(error_of(session, "references.convertNotes", json::Value::object()), "bad parameters: `to` (string) is required");

    for (const auto& [given, stored] : {std::pair{0.0, 1U}, {40000.0, 32767U}, {2.5, 3U}}) {
        const auto report = run(session, "references.noteOptions", json::Value::object({{"numStart", given}}));
        EXPECT_EQ(session.document.settings->footnotePr.numStart, std::optional<std::uint32_t>(stored));
        EXPECT_EQ(*report.get("footnote")->get("start"), json::Value(stored));
    }
    run(session, "references.noteOptions", json::Value::object({{"numFmt", "upperRoman"}, {"scope", "section"}}));
    EXPECT_EQ(session.document.lastSection.footnotePr.numFmt, std::optional(doc::NumFormat::UpperRoman));
    run(session, "references.noteOptions", json::Value::object({{"numFmt", "lowerLetter"}}));
    EXPECT_EQ(session.document.settings->footnoteFormat, doc::NumFormat::LowerLetter);
    EXPECT_FALSE(session.document.lastSection.footnotePr.numFmt);
}

TEST(Index, MarksEntries)
{
    const CommandCase cases[] = {
        {.name = "an entry at the end of the selection", .text = "Paris is big", .selection = {0, 0, 0, 5},
         .id = "references.markEntry",
         .params = json::Value::object({{"subentry", " \t"}, {"bold", true}, {"italic", true}}),
         .paragraphs = {"Paris" + O + " is big"},
         .check = [](const Session& s) { EXPECT_EQ(field_at(s, doc::body_pos(0, 5))->instr, R"(XE "Paris" \b \i)"); }},
        {.name = "a cross reference wins over a bookmark that does not exist", .text = "x",
         .id = "references.markEntry",
         .params = json::Value::object({{"entry", "A \"q\"\tb"}, {"subentry", "s"}, {"crossReference", "See y"},
                                        {"bookmark", "nothing"}}),
         .paragraphs = {O + "x"},
         .check = [](const Session& s) { EXPECT_EQ(field_at(s, doc::body_pos(0, 0))->instr, R"(XE "A qb:s" \t "See y")"); }},
        {.name = "mark all whole words only", .text = "art's here\nparty time\nparty and art\nart",
         .id = "references.markEntry", .params = json::Value::object({{"entry", "art"}, {"all", true}}),
         .paragraphs = {"art" + O + "'s here", "party time", "party and art" + O, "art" + O}},
    };
    for (const auto& c : cases)
        testing::run_command_case(c);

    auto session = session_new(doc::document_from_plain_text("art"));
    EXPECT_EQ(run(session, "references.markEntry", json::Value::object({{"entry", "art"}, {"all", true}})),
              json::Value::object({{"entry", "art"}, {"marked", 1}}));
    EXPECT_EQ(run(session, "references.markEntry", json::Value::object({{"entry", "art"}, {"all", true}})),
              json::Value::object({{"entry", "art"}, {"marked", 0}}));
    EXPECT_EQ(error_of(session, "references.markEntry", json::Value::object({{"entry", 5}})),
              "bad parameters: select a word or give `entry`");
    EXPECT_EQ(error_of(session, "references.markEntry", json::Value::object({{"entry", "a"}, {"bookmark", "b"}})),
              "bad parameters: no bookmark `b`");
    EXPECT_EQ(error_of(session, "references.markEntry", json::Value::object({{"entry", "a"}, {"all", true}, {"text", ""}})),
              "bad parameters: nothing to look for");
}

// A body of entry fields, one per paragraph, then an empty paragraph for the index.
Session index_session(const std::vector<std::string>& entries, std::size_t per_page = 1)
{
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i)
        text += "p" + std::to_string(i) + "\n";
    doc::Document document = doc::document_from_plain_text(text);
    for (std::size_t i = 0; i < entries.size(); ++i)
        put_field(document, doc::body_pos(static_cast<std::uint32_t>(i), 0), entries[i]);
    auto session = session_new(document);
    session.caret.geometry = &testing::blocks_per_page(per_page);
    session.selection = selection_caret(doc::body_pos(static_cast<std::uint32_t>(entries.size()), 0));
    return session;
}

std::vector<std::string> index_lines(const Session& s)
{
    std::vector<std::string> out;
    for (std::uint32_t b = 0; b < s.document.body.size(); ++b) {
        if (style_at(s, b) == "ListEntry")
            out.push_back(visible(s, b));
    }
    return out;
}

TEST(Index, GeneratesInCollationOrder)
{
    struct Case {
        std::string name;
        std::vector<std::string> entries;
        json::Value params;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Latin then Arabic, letter headings",
         {R"(XE "beta")", R"(XE "Alpha")", "XE \"\u062B\u0627\u0621\"", "XE \"\u0628\u0627\u0621\"", R"(XE "alpha" \b)"},
         json::Value::object(),
         {"A", "Alpha, 2, 5", "B", "beta, 1", "\u0628", "\u0628\u0627\u0621, 4", "\u062B", "\u062B\u0627\u0621, 3"}},
        {"subentries and cross references",
         {R"(XE "Paris:museums")", R"(XE "Oslo" \t "See Norway")", R"(XE "Paris : museums")", R"(XE "Paris")"},
         json::Value::object({{"headings", true}}),
         {"O", "Oslo. See Norway", "P", "Paris, 4", "museums, 1, 3"}},
        {"no headings", {R"(XE "b")", R"(XE "a")"}, json::Value::object({{"headings", false}}), {"a, 2", "b, 1"}},
        {"run-in", {R"(XE "x")", R"(XE "x")", R"(XE "Paris")", R"(XE "Paris:museums")", R"(XE "x")", R"(XE "x")", R"(XE "x")", R"(XE "x")", R"(XE "Paris:parks")"},
         json::Value::object({{"type", "runIn"}, {"headings", false}}), {"Paris, 3: museums, 4; parks, 9", "x, 1, 2, 5, 6, 7, 8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = index_session(c.entries);
        run(session, "references.index", c.params);
        EXPECT_EQ(index_lines(session), c.lines);
    }
    // Headings without a letter: a blank line between groups, none before the first.
    auto session = index_session({R"(XE "b")", R"(XE "a")", R"(XE "ab")"});
    put_field(session.document, session.selection.focus, R"(INDEX \h "")");
    run(session, "references.updateIndex");
    EXPECT_EQ(index_lines(session), (std::vector<std::string>{"a, 2", "ab, 3", "", "b, 1"}));
}

TEST(Index, KeepsItsSettingsAcrossUpdates)
{
    auto session = index_session({R"(XE "a")", R"(XE "b")"});
    run(session, "references.index", json::Value::object({{"columns", 2.9}, {"rightAlign", true}, {"tabLeader", "hyphen"}}));
    const std::size_t field_block = 2;
    const auto* field = field_at(session, doc::body_pos(field_block, 5));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->instr, "INDEX \\h \"A\" \\c \"2\" \\e \"\t\"");
    EXPECT_EQ(index_lines(session), (std::vector<std::string>{"A", "a\t1", "B", "b\t2"}));
    const auto& line = testing::body_paragraph(session, 4);
    ASSERT_TRUE(line.props().tabs);
    EXPECT_EQ(line.props().tabs->front(), (doc::TabStop{(468.0f - 36.0f) / 2 - 0.5f, doc::TabAlign::Right, doc::TabLeader::Hyphen}));
    ASSERT_NE(testing::body_paragraph(session, field_block).section(), nullptr);
    ASSERT_NE(testing::body_paragraph(session, 6).section(), nullptr);
    EXPECT_EQ(testing::body_paragraph(session, 6).section()->columns.count, 2U);
    // An update keeps the leader; one column takes the index's section break away again.
    run(session, "references.updateIndex");
    EXPECT_EQ(testing::body_paragraph(session, 4).props().tabs->front().leader, doc::TabLeader::Hyphen);
    run(session, "references.index", json::Value::object({{"columns", 1}, {"headings", false}}));
    EXPECT_EQ(index_lines(session), (std::vector<std::string>{"a, 1", "b, 2"}));
    EXPECT_EQ(testing::body_paragraph(session, field_block).section(), nullptr);
}

doc::Source make_source(std::string tag, std::string author, std::string year, std::string title)
{
    doc::Source s;
    s.tag = std::move(tag);
    s.author = std::move(author);
    s.year = std::move(year);
    s.title = std::move(title);
    return s;
}

TEST(Citations, NumberedStylesRenumber)
{
    auto session = session_new(doc::document_from_plain_text("first second"));
    session.document.sources.make_mut() = {make_source("A", "Adams, Ann", "2001", "Alpha"),
                                           make_source("B", "Brown, Bob", "2002", "Beta")};
    EXPECT_EQ(run(session, "references.citationStyle", json::Value::object({{"style", "ieee"}})),
              json::Value::object({{"style", "IEEE"}}));
    session.selection = selection_caret(doc::body_pos(0, 12));
    run(session, "references.citation", json::Value::object({{"tag", "B"}, {"pages", "7"}}));
    EXPECT_EQ(field_at(session, doc::body_pos(0, 12))->result, "[1]");
    EXPECT_EQ(field_at(session, doc::body_pos(0, 12))->instr, "CITATION B \\p 7");
    session.selection = selection_caret(doc::body_pos(0, 5));
    run(session, "references.citation", json::Value::object({{"tag", "A"}}));
    EXPECT_EQ(field_at(session, doc::body_pos(0, 5))->result, "[1]");
    EXPECT_EQ(field_at(session, doc::body_pos(0, 15))->result, "[2]");
    run(session, "references.citationStyle", json::Value::object({{"style", "APA"}}));
    EXPECT_EQ(field_at(session, doc::body_pos(0, 15))->result, "(Brown, 2002, p. 7)");
    EXPECT_EQ(session.document.settings->bibStyle, base::OptStr("APA"));

    const std::string refusal = error_of(session, "references.citationStyle", json::Value::object({{"style", "Vancouver"}}));
    EXPECT_TRUE(refusal.starts_with("bad parameters: style must be one of [\"APA\", \"Chicago\", ")) << refusal;
    EXPECT_TRUE(refusal.ends_with("\"SIST02\", \"Turabian\"]")) << refusal;
    EXPECT_EQ(error_of(session, "references.citation", json::Value::object({{"tag", "Z"}})), "bad parameters: no source `Z`");
    EXPECT_EQ(error_of(session, "references.citation", json::Value("x")), "bad parameters: give `tag` or `source`");
    EXPECT_EQ(error_of(session, "references.sources", json::Value::object({{"add", json::Value::object({{"title", 3}})}})).substr(0, 16),
              "bad parameters: ");
}

TEST(Citations, SourcesAndBibliography)
{
    auto session = session_new(doc::document_from_plain_text("x\n"));
    const auto smith = json::Value::object({{"author", "Smith, John"}, {"year", "2020"}, {"title", "Deep Water"}});
    run(session, "references.sources", json::Value::object({{"add", smith}}));
    run(session, "references.sources", json::Value::object({{"add", smith}}));
    const auto list = run(session, "references.sources",
                          json::Value::object({{"add", json::Value::object({{"tag", "k"}, {"title", "Keep"}})}, {"remove", "none"}}));
    ASSERT_EQ(list.as_array()->size(), 2U);
    EXPECT_EQ(*list.at(0)->get("tag"), json::Value("Smith2020"));
    session.selection = selection_caret(doc::body_pos(1, 0));
    run(session, "references.citationStyle", json::Value::object({{"style", "MLA"}}));
    run(session, "references.bibliography");
    EXPECT_EQ(visible_body(session), (std::vector<std::string>{"x", "Works Cited", "\u201CKeep.\u201D n.d.",
                                                               "Smith, John. \u201CDeep Water.\u201D 2020.", ""}));
    EXPECT_EQ(testing::body_paragraph(session, 2).props().indentFirst, std::optional(-36.0f));
    // Once a source is cited, only the cited ones are listed.
    session.selection = selection_caret(doc::body_pos(0, 1));
    run(session, "references.citation", json::Value::object({{"tag", "k"}}));
    run(session, "references.updateFields");
    EXPECT_EQ(visible_body(session), (std::vector<std::string>{"x(Keep)", "Works Cited", "\u201CKeep.\u201D n.d.", ""}));
}

TEST(ReferenceLists, FiguresAndAuthorities)
{
    doc::Document document = doc::document_from_plain_text("Figure 1: cat\nTable 1: data\nFigures 2\ncase\ncase\n");
    set_style(document, 0, "Caption");
    set_style(document, 1, "Caption");
    set_style(document, 2, "Caption");
    put_field(document, doc::body_pos(3, 4), R"(TA \l "Roe v. Wade")");
    put_field(document, doc::body_pos(4, 4), R"(  TA \l "Roe v. Wade")");
    put_field(document, doc::body_pos(4, 0), "TA \\l bare");
    auto session = session_new(document);
    session.caret.geometry = &testing::blocks_per_page(1);
    session.selection = selection_caret(doc::body_pos(5, 0));
    run(session, "references.tableOfFigures", json::Value::object({{"label", 7}}));
    EXPECT_EQ(index_lines(session), (std::vector<std::string>{"Figure 1: cat\t1", "Figures 2\t3"}));
    session.selection = selection_caret(doc::body_pos(8, 0));
    run(session, "references.tableOfAuthorities");
    EXPECT_EQ(index_lines(session), (std::vector<std::string>{"Figure 1: cat\t1", "Figures 2\t3", "\t5", "Roe v. Wade\t4, 5"}));
    const auto before = session.document;
    run(session, "references.updateFigures");
    EXPECT_EQ(session.document, before);
    EXPECT_EQ(run(session, "references.markCitation", json::Value::object({{"entry", " \"A\" "}})),
              json::Value::object({{"entry", " \"A\" "}}));
    EXPECT_EQ(error_of(session, "references.markCitation", json::Value::object()),
              "bad parameters: select a citation or give `entry`");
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
        put_field(document, doc::body_pos(3, 0), c.code, "No entries found.");
        auto session = session_new(document);
        session.caret.geometry = &testing::blocks_per_page(1);
        run(session, c.command);
        EXPECT_EQ(visible_body(session),
                  (std::vector<std::string>{"Alpha here", "Figure 1: cat", "cite", "", c.line, "After"}));
        const auto once = session.document;
        run(session, c.command);
        EXPECT_EQ(session.document, once);
    }
}

// Word writes a table of figures as a contents field with its label among the switches; \a lists
// the captions without their label and number. Captions are found by their SEQ field or, without
// one, by their text.
TEST(ReferenceLists, TablesOfFiguresAsWordCodesThem)
{
    struct Case {
        std::string code;
        std::vector<std::string> lines;
    };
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
        session.caret.geometry = &testing::blocks_per_page(1);
        run(session, "references.updateFields");
        EXPECT_EQ(index_lines(session), c.lines);
        // Not a table of contents: no contents entries were made of the heading.
        EXPECT_EQ(visible(session, 4), "Intro");
        EXPECT_FALSE(find_toc(session.document));
        const auto once = session.document;
        run(session, "references.updateFigures");
        EXPECT_EQ(session.document, once);
    }
}

std::string styled(std::string_view style, std::string_view runs)
{
    return R"(<w:p><w:pPr><w:pStyle w:val=")" + std::string(style) + R"("/></w:pPr>)" + std::string(runs) + "</w:p>";
}

std::string field_begin(std::string_view code)
{
    return R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> )" +
           std::string(code) + R"( </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)";
}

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
    const std::string user = styled("Bibliography", text_run("Mine, kept."));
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
        session.document.sources.make_mut() = {make_source("Z", "Zed, Z", "1999", "Zeta")};
        session.caret.geometry = &testing::blocks_per_page(100);
        run(session, c.command);
        EXPECT_EQ(visible_body(session), c.paragraphs);
        const auto once = session.document;
        run(session, "references.updateFields");
        EXPECT_EQ(session.document, once);
    }
}

// The pages of a section that restarts its numbering at 5 in lower-case roman numerals, as the
// layout numbers them, in the contents, a page reference and the lists.
TEST(ReferenceLists, PagesShowTheSectionsNumbering)
{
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
    put_field(document, doc::body_pos(4, 4), "PAGEREF b");
    put_field(document, doc::body_pos(4, 7), R"(PAGEREF b \* Arabic)");
    put_field(document, doc::body_pos(4, 4), R"(XE "cat")");
    auto session = session_new(document);
    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "references.toc", json::Value::object({{"hyperlinks", false}}));
    session.selection = selection_caret(doc::body_pos(static_cast<std::uint32_t>(session.document.body.size() - 1), 0));
    run(session, "references.tableOfFigures");
    run(session, "references.index", json::Value::object({{"headings", false}, {"columns", 1}}));

    // The contents take the index's title in first: the pages are then looked up in a layout of
    // the blocks as they stand.
    run(session, "references.updateFields");
    const auto layout = session_layout(session);
    ASSERT_GE(layout->pages.size(), 2U);
    LayoutCaretGeometry geometry(layout);
    session.caret.geometry = &geometry;
    run(session, "references.updateFields");
    const auto body = visible_body(session);
    for (const std::string_view line : {"Intro\t1", "Second\tv", "Figure 1: cat\tv", "cat, v", "see v5"})
        EXPECT_NE(std::find(body.begin(), body.end(), line), body.end()) << line << "\n" << ::testing::PrintToString(body);
}

// F9 asks the section of many blocks from one reading of the body: it must answer as the
// one-block lookup does, at section ends, in the last section and past the body's end.
TEST(ReferenceLists, SectionsReadOnceAnswerAsTheLookupOfOneBlock)
{
    using F = doc::NumFormat;
    doc::Document document = doc::document_from_plain_text("a\nb\nc\nd\ne");
    for (const auto& [block, format] : {std::pair{1U, F::UpperRoman}, std::pair{3U, F::LowerLetter}}) {
        auto edit = doc::make_block_mut(document.body[block]).paragraph()->edit();
        edit.section() = doc::SectionProps{};
        edit.section()->pageNumFormat = format;
    }
    document.lastSection.pageNumFormat = F::LowerRoman;
    // Past the end: the first section.
    const F expected[] = {F::UpperRoman, F::UpperRoman, F::LowerLetter, F::LowerLetter, F::LowerRoman, F::UpperRoman, F::UpperRoman};
    const BodySections sections(document);
    for (std::size_t block = 0; block < std::size(expected); ++block) {
        SCOPED_TRACE(block);
        EXPECT_EQ(section_holding_block(document, block).pageNumFormat, expected[block]);
        EXPECT_EQ(sections.holding(block), section_holding_block(document, block));
    }
    document.body.clear();
    const BodySections none(document);
    for (const std::size_t block : {0U, 2U}) {
        EXPECT_EQ(section_holding_block(document, block), document.lastSection);
        EXPECT_EQ(none.holding(block), document.lastSection);
    }
}

// The lists are replaced in one splice; the result must be the blocks removed and inserted one at a
// time, also where removal reaches the body's end and leaves a closing empty paragraph behind a table.
TEST(ReferenceLists, BodySplicesEqualOneBlockAtATime)
{
    const auto table_block = [] {
        doc::Table table;
        table.grid.assign(1, 36.0f);
        doc::Row row;
        doc::Cell cell;
        cell.blocks.push_back(doc::share_block(doc::Block(doc::paragraph_from_text("cell", {}))));
        row.cells.push_back(std::move(cell));
        table.rows.push_back(std::move(row));
        return doc::Block(std::move(table));
    };
    struct Case {
        std::string_view name;
        std::string_view kinds;  // p a paragraph, t a table
        std::size_t from;
        std::size_t count;
    };
    const Case cases[] = {
        {"in the middle", "ppppp", 1, 2},
        {"nothing", "ppp", 1, 0},
        {"up to the end", "ppppp", 2, 3},
        {"up to the end behind a table", "pptpp", 3, 2},
        {"everything", "ppp", 0, 3},
        {"a body that ends in a table", "pppt", 0, 1},
        {"past the end", "ppp", 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        doc::Document document = doc::new_document();
        document.body.clear();
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            document.body.push_back(doc::share_block(c.kinds[i] == 't' ? table_block()
                                                                       : doc::Block(doc::paragraph_from_text(std::to_string(i), {}))));
        }
        doc::Document one_by_one = document;
        bool failed = false;
        for (std::size_t k = 0; k < c.count && !failed; ++k)
            failed = !doc::remove_block_at(one_by_one, doc::StoryRef::body(), {static_cast<std::uint32_t>(c.from)});
        doc::Document spliced = document;
        EXPECT_EQ(!remove_body_blocks(spliced, c.from, c.count), failed);
        EXPECT_EQ(spliced, one_by_one);

        const std::size_t at = std::min(c.from, document.body.size());
        doc::Document inserted_one_by_one = document;
        std::vector<doc::Block> lines;
        for (std::uint32_t k = 0; k < 2; ++k) {
            const doc::Block line(doc::paragraph_from_text("line " + std::to_string(k), {}));
            ASSERT_TRUE(doc::insert_block_at(inserted_one_by_one, doc::StoryRef::body(), {static_cast<std::uint32_t>(at) + k}, line));
            lines.push_back(line);
        }
        ASSERT_TRUE(insert_body_blocks(document, at, std::move(lines)));
        EXPECT_EQ(document, inserted_one_by_one);
    }
    doc::Document document = doc::document_from_plain_text("a");
    std::vector<doc::Block> lines;
    lines.emplace_back(doc::paragraph_from_text("x", {}));
    EXPECT_FALSE(insert_body_blocks(document, 2, std::move(lines)));
    EXPECT_EQ(document.body.size(), 1U);
}

// One header over two sections, the first numbered A, B, ..., the second from 5 in lower-case roman
// numerals: its PAGE field shows the numbering of the page the caret sees it on.
TEST(ReferenceLists, HeaderPagesShowTheirSectionsNumbering)
{
    struct Case {
        std::string name;
        bool laid_out;
        std::size_t page;
        std::string shown;
    };
    const Case cases[] = {
        {"on the first page", true, 0, "A"},
        {"on the second section's page", true, 1, "v"},
        {"not laid out: the first page", false, 0, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document document = doc::document_from_plain_text("first\nsecond");
        doc::Paragraph header = doc::paragraph_from_text("p", {});
        const doc::InlineObject page(doc::InlineObject::Field{"PAGE", "1"});
        ASSERT_TRUE(doc::insert_object_in_paragraph(header, 0, page, {}));
        doc::BlockList blocks;
        blocks.push_back(doc::share_block(doc::Block(std::move(header))));
        const std::uint32_t id = doc::add_part(document, doc::PartKind::Header, std::move(blocks)).value();
        {
            auto edit = doc::make_block_mut(document.body[0]).paragraph()->edit();
            doc::SectionProps first = document.lastSection;
            first.headers.primary = id;
            first.pageNumFormat = doc::NumFormat::UpperLetter;
            edit.section() = first;
        }
        document.lastSection.headers.primary = id;
        document.lastSection.start = doc::SectionStart::NextPage;
        document.lastSection.pageNumStart = 5;
        document.lastSection.pageNumSet = true;
        document.lastSection.pageNumFormat = doc::NumFormat::LowerRoman;
        auto session = session_new(document);
        std::optional<LayoutCaretGeometry> geometry;
        if (c.laid_out) {
            const auto layout = session_layout(session);
            ASSERT_EQ(layout->pages.size(), 2U);
            geometry.emplace(layout);
            session.caret.geometry = &*geometry;
        }
        const doc::StoryRef story = doc::StoryRef::part(id);
        session.selection = Selection{doc::Pos{story, {0}, 0}, doc::Pos{story, {0}, 3}};
        session.caret.page_hint = c.page;
        run(session, "fields.unlink");
        EXPECT_EQ(doc::story_plain_text(session.document, story, doc::PlainTextMode::Visible), c.shown + "p");
    }
}

// SEQ numbers, a REF to a caption, citations, the bibliography, the index and the contents depend
// on each other; one update puts them all right.
TEST(FieldUpdate, OneUpdateSettlesEveryDependentField)
{
    auto session = session_new(doc::document_from_plain_text("\nChapter\nPicture\nsee\nPlain\n\n\n"));
    const auto block_of = [&](std::string_view start) {
        for (std::uint32_t b = 0; b < session.document.body.size(); ++b) {
            if (session.document.body[b]->paragraph() && visible(session, b).starts_with(start))
                return b;
        }
        ADD_FAILURE() << "no paragraph starts with " << start;
        return 0U;
    };
    const auto caret = [&](std::string_view start, std::uint64_t off) {
        session.selection = selection_caret(doc::body_pos(block_of(start), off));
    };
    set_style(session.document, 1, "Heading1");
    session.document.sources.make_mut() = {make_source("Z", "Zed, Z", "1999", "Zeta"),
                                           make_source("Y", "Why, Y", "2000", "Ypsilon")};
    run(session, "references.citationStyle", json::Value::object({{"style", "IEEE"}}));
    caret("Picture", 0);
    run(session, "references.caption", json::Value::object({{"text", "Cat"}}));
    caret("see", 3);
    run(session, "insert.crossReference", json::Value::object({{"to", "figure"}, {"target", "Figure 1"}, {"show", "number"}}));
    run(session, "references.citation", json::Value::object({{"tag", "Z"}}));
    caret("Picture", 7);
    run(session, "references.markEntry", json::Value::object({{"entry", "Picture"}}));
    session.selection = selection_caret(doc::body_pos(6, 0));
    run(session, "references.bibliography");
    session.selection = selection_caret(doc::body_pos(8, 0));
    run(session, "references.index", json::Value::object({{"headings", false}}));
    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "references.toc", json::Value::object({{"hyperlinks", false}}));

    // A figure before the first, a citation of Y before Z and a new heading, and no update yet.
    caret("Figure 1", 0);
    run(session, "references.caption", json::Value::object({{"position", "above"}, {"text", "Dog"}}));
    caret("Picture", 0);
    run(session, "references.citation", json::Value::object({{"tag", "Y"}}));
    set_style(session.document, block_of("Plain"), "Heading2");
    EXPECT_EQ(visible(session, block_of("see")), "seeFigure 1[2]");
    run(session, "references.updateFields");

    auto body = visible_body(session);
    ASSERT_GE(body.size(), 17U);
    body.resize(17);
    EXPECT_EQ(body, (std::vector<std::string>{"Contents", "Chapter\t1", "Plain\t1", "References\t1", "Index\t1", "",
                                              "Chapter", "[1]Picture", "Figure 1: Dog", "Figure 2: Cat",
                                              "seeFigure 2[2]", "Plain", "References",
                                              "[1] Y. Why, \u201CYpsilon,\u201D 2000.",
                                              "[2] Z. Zed, \u201CZeta,\u201D 1999.", "Index", "Picture, 1"}));
    EXPECT_EQ(style_at(session, 2), "TOC2");
}

}
}
