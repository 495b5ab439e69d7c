/*
 * Drives the reference commands by name on a session and checks the fields they leave behind. Each
 * test builds a document from plain text, adds fields, bookmarks or styles, runs commands, then
 * reads back a field's result or a paragraph's visible text. Positions count bookmarks and fields
 * as well as letters, so the order of insertion matters throughout. Page numbers come from the
 * geometry attached to the caret, where a test sets one.
 */
#include "engine/cmd/references/references.h"

#include "references_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::engine {
namespace {

using namespace references_fixtures;

// One counter runs through the Figure fields: the first gives 1, \c repeats it and \r 5 sets it to
// 5. The field put with true keeps its old text and doesn't count, so the next is 6, written as f.
// Table has a counter of its own, and \h empties the result.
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
    // The expected dates and times are literals, so the clock has to stand still.
    set_field_clock(testing::fixed_clock);
    doc::Document document = doc::document_from_plain_text("The target text\nrefs\nthree words here");
    document.core.make_mut().title = "T";
    // The end goes in before the start, because an object inserted at 4 would push offset 10
    // along. The pair encloses "target".
    testing::put_object(document, doc::body_pos(0, 10), doc::InlineObject(doc::InlineObject::BookmarkEnd{"b"}));
    testing::put_object(document, doc::body_pos(0, 4), doc::InlineObject(doc::InlineObject::BookmarkStart{"b"}));
    // This bookmark has no end, and a REF to it reads the rest of its paragraph, "three words
    // here".
    testing::put_object(document, doc::body_pos(2, 0), doc::InlineObject(doc::InlineObject::BookmarkStart{"open"}));
    const std::vector<std::string> instrs = {R"(DATE \@ "dd MMMM yyyy")", "DATE \\@", "TIME", "REF b \\h", "PAGEREF b",
                                             "REF open", "PAGEREF gone", "TITLE", "NUMWORDS", "= 1 + 2", "DATE"};
    // Every field goes in at offset 0 and pushes the earlier ones right, so walking backwards
    // leaves them in list order. The last instruction alone is put with true, which is why the
    // final DATE stays "kept" while the first ones change.
    for (std::size_t i = instrs.size(); i-- > 0;)
        put_field(document, doc::body_pos(1, 0), instrs[i], "kept", i + 1 == instrs.size());
    // Taken from the document with its fields in place, so NUMWORDS is compared with the same
    // count and not with a number worked out by hand.
    const std::string words = std::to_string(doc::story_word_count(document, doc::StoryRef::body()));
    auto session = session_new(document);
    // With two blocks to a page, bookmark b in block 0 is on page 1.
    session.caret.geometry = &testing::blocks_per_page(2);
    run(session, "references.updateFields");
    std::vector<std::string> results;
    // A field takes three positions however long its result is, so field i starts at 3 * i even
    // after the update.
    for (std::size_t i = 0; i < instrs.size(); ++i)
        results.push_back(field_at(session, doc::body_pos(1, 3 * i))->result);
    // "PAGEREF gone" names no bookmark and "= 1 + 2" isn't computed, so both keep their old
    // result.
    EXPECT_EQ(results, (std::vector<std::string>{"16 December 2026", "12/16/2026", "11:05 PM", "target", "1",
                                                 "three words here", "kept", "T", words, "kept", "kept"}));
    // The clock isn't part of the session, so it would stay fixed for later tests.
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
    // Generated names continue from the highest number in use, so the first new bookmark is 13.
    testing::put_object(document, doc::body_pos(3, 0), doc::InlineObject(doc::InlineObject::BookmarkStart{"_Ref000000012"}));
    auto session = session_new(document);
    // One block to a page makes page numbers easy to predict: the heading is on page 1 and "spot",
    // in block 2, on page 3.
    session.caret.geometry = &testing::blocks_per_page(1);
    session.selection = selection_caret(doc::body_pos(3, 9));
    // Without a target the command lists what can be referred to and inserts nothing. Headings are
    // the default kind.
    EXPECT_EQ(run(session, "insert.crossReference"), json::Value::array({"Intro"}));
    EXPECT_EQ(run(session, "insert.crossReference", json::Value::object({{"to", "figure"}})),
              json::Value::array({"Figure 1: A cat"}));

    struct Case {
        json::Value params;
        std::string inserted;
        std::string instr_start;
    };
    // The cases share one session, so their order counts. The second reuses bookmark 13 because it
    // covers the same "Figure 1"; the whole caption is a different range and gets 14. The heading
    // gets 15, which the page and the above/below references share. An empty target still inserts,
    // and an unknown show value gives the full text.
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
        // The caret ends up behind the new field, which starts three positions back.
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

// SEQ numbers, a REF to a caption, citations, the bibliography, the index and the contents depend
// on each other; one update puts them all right.
TEST(FieldUpdate, OneUpdateSettlesEveryDependentField)
{
    auto session = session_new(doc::document_from_plain_text("\nChapter\nPicture\nsee\nPlain\n\n\n"));
    // Looks paragraphs up by their text, since each inserted caption or table shifts the block
    // numbers. A missing paragraph is reported as a failure and block 0 is returned so the test
    // can go on.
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
    // Z is cited first and gets [1]. Once Y is cited earlier in the text, the numbers have to
    // swap.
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
    // Empty paragraphs can't be found by text. The caption added one block, so "Plain" is now
    // block 5 and the first empty one after it is block 6.
    session.selection = selection_caret(doc::body_pos(6, 0));
    run(session, "references.bibliography");
    session.selection = selection_caret(doc::body_pos(8, 0));
    run(session, "references.index", json::Value::object({{"headings", false}}));
    session.selection = selection_caret(doc::body_pos(0, 0));
    run(session, "references.toc", json::Value::object({{"hyperlinks", false}}));

    // A figure before the first, a citation of Y before Z and a new heading, and no update yet.
    caret("Figure 1", 0);
    // The new caption goes above the existing one, so Dog takes number 1 and Cat has to become
    // Figure 2.
    run(session, "references.caption", json::Value::object({{"position", "above"}, {"text", "Dog"}}));
    caret("Picture", 0);
    run(session, "references.citation", json::Value::object({{"tag", "Y"}}));
    // The contents were built before this became a heading, so the update has to add an entry and
    // not just refresh numbers.
    set_style(session.document, block_of("Plain"), "Heading2");
    // Citing Y has already moved Z to [2], but the figure reference still shows its old number
    // until the update.
    EXPECT_EQ(visible(session, block_of("see")), "seeFigure 1[2]");
    run(session, "references.updateFields");

    auto body = visible_body(session);
    ASSERT_GE(body.size(), 17U);
    // Leftover paragraphs after the index don't matter here, so the comparison stops at the 17
    // that do.
    body.resize(17);
    EXPECT_EQ(body, (std::vector<std::string>{"Contents", "Chapter\t1", "Plain\t1", "References\t1", "Index\t1", "",
                                              "Chapter", "[1]Picture", "Figure 1: Dog", "Figure 2: Cat",
                                              "seeFigure 2[2]", "Plain", "References",
                                              "[1] Y. Why, \u201CYpsilon,\u201D 2000.",
                                              "[2] Z. Zed, \u201CZeta,\u201D 1999.", "Index", "Picture, 1"}));
    // Entry 2 is "Plain", whose Heading2 must lead to the second contents level.
    EXPECT_EQ(style_at(session, 2), "TOC2");
}

}
}
