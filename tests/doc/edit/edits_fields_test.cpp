/*
 * Checks how field markers are paired into spans, how markers without a partner are found and
 * removed, and how footnotes and endnotes are converted into each other. Pairing stays within one
 * cell and reports its leftovers, which the removal then deletes from the paragraphs.
 */
#include "edits_fields_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::doc {
namespace {

using namespace edits_fields_fixtures;

TEST(Fields, PairsNestedFieldsOuterFirst)
{
    const Document doc = doc_of({marked("x(a(b)c)")});
    const auto spans = story_fields(doc, StoryRef::body());
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].instr, "A");
    EXPECT_EQ(spans[0].depth, 0u);
    // The outer markers begin at 1 and 13 and the inner ones at 5 and 9. Spans are listed by where
    // they start, so the outer field comes first.
    EXPECT_EQ(spans[0].start, body_pos(0, 1));
    EXPECT_EQ(spans[0].end, body_pos(0, 13));
    EXPECT_EQ(spans[1].instr, "B");
    EXPECT_EQ(spans[1].depth, 1u);
    EXPECT_TRUE(story_fields(doc, StoryRef::part(4)).empty());
}

TEST(Fields, RemovesUnmatchedMarkers)
{
    // The first and last markers have no partner. Removing them must leave the pair around b,
    // which accounts for the two objects that remain.
    Document doc = doc_of({marked(")a(b)c("), marked("d")});
    const auto collected = collect_fields(StoryRef::body(), doc.body);
    EXPECT_EQ(collected.spans.size(), 1u);
    EXPECT_EQ(collected.unmatched.size(), 2u);
    EXPECT_TRUE(has_unmatched_field_markers(doc));
    EXPECT_EQ(remove_unmatched_field_markers(doc), 2u);
    EXPECT_FALSE(has_unmatched_field_markers(doc));
    EXPECT_EQ(story_fields(doc, StoryRef::body()).size(), 1u);
    EXPECT_EQ(para(doc, StoryRef::body(), {0}).objects().size(), 2u);
}

TEST(Fields, NeverPairAcrossCells)
{
    // The two markers would match in reading order, but the cell boundary separates them, so both
    // count as unmatched and both are removed.
    Document doc = doc_of({Block(two_cells(marked("(a"), marked("b)")))});
    const auto collected = collect_fields(StoryRef::body(), doc.body);
    EXPECT_TRUE(collected.spans.empty());
    ASSERT_EQ(collected.unmatched.size(), 2u);
    EXPECT_EQ(remove_unmatched_field_markers(doc), 2u);
    EXPECT_EQ(para(doc, StoryRef::body(), {0, 0, 1, 0}).text(), "b");
}

TEST(Notes, ConvertSwapsKindsReferencesAndStyles)
{
    Document doc = doc_of({with_style(marked("afbe"), "Normal"), marked("plain")});
    auto& parts = doc.parts.make_mut();
    parts[1] = Part{PartKind::Footnote, {share_block(Block(with_style(marked("n"), "FootnoteText")))}, {}};
    parts[2] = Part{PartKind::Endnote, {share_block(Block(with_style(marked("m"), "Normal")))}, {}};
    const Document before = doc;

    // With both flags off the call counts nothing and leaves the document equal to its copy.
    EXPECT_EQ(convert_notes(doc, false, false), 0u);
    EXPECT_EQ(doc, before);

    // Both directions run in one call, so a note just turned into an endnote must not be turned
    // back. Parts keep their ids and change only their kind.
    EXPECT_EQ(convert_notes(doc, true, true), 2u);
    EXPECT_EQ(doc.parts->get(1)->kind, PartKind::Endnote);
    EXPECT_EQ(doc.parts->get(2)->kind, PartKind::Footnote);
    const Paragraph& body = para(doc, StoryRef::body(), {0});
    EXPECT_EQ(body.props().style, OptStr("Normal"));
    EXPECT_EQ(std::get<InlineObject::NoteRef>(body.objects()[0].value).kind, NoteKind::Endnote);
    EXPECT_EQ(std::get<InlineObject::NoteRef>(body.objects()[1].value).kind, NoteKind::Footnote);
    // Character properties are read from the character before the offset: the first reference
    // fills bytes 1 to 3 and the second 5 to 7.
    EXPECT_EQ(char_props_at(body, 4).style, OptStr("EndnoteReference"));
    EXPECT_EQ(char_props_at(body, 8).style, OptStr("FootnoteReference"));
    EXPECT_EQ(para(doc, StoryRef::part(1), {0}).props().style, OptStr("EndnoteText"));
    // Only the standard note style is swapped; a note paragraph in another style keeps it.
    EXPECT_EQ(para(doc, StoryRef::part(2), {0}).props().style, OptStr("Normal"));
    EXPECT_TRUE(doc.body[1].shares_with(before.body[1]));
}

}
}
