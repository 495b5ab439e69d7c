#include "doc/edit/story_walks.h"

#include "base/try.h"
#include "doc/block.h"
#include "doc/paragraph.h"
#include "doc/story.h"

#include "fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::doc {
namespace {

using namespace calvera::doc_test;

// '(' a FieldStart whose instruction is the next letter of `instrs`, ')' a FieldEnd, 'f' and 'e'
// references to notes 1 and 2, anything else itself.
Paragraph marked(std::string_view pattern, std::string_view instrs = "ABCD")
{
    Paragraph paragraph = new_paragraph();
    std::size_t next = 0;
    for (const char c : pattern) {
        const std::uint64_t end = paragraph.text().size();
        if (c == '(') {
            InlineObject::FieldStart start;
            start.instr = std::string(1, instrs[next++ % instrs.size()]);
            MUST(insert_object_in_paragraph(paragraph, end, InlineObject{start}, CharProps{}));
        } else if (c == ')') {
            MUST(insert_object_in_paragraph(paragraph, end, InlineObject{InlineObject::FieldEnd{}}, CharProps{}));
        } else if (c == 'f' || c == 'e') {
            InlineObject::NoteRef ref;
            ref.id = c == 'f' ? 1 : 2;
            ref.kind = c == 'f' ? NoteKind::Footnote : NoteKind::Endnote;
            CharProps props;
            props.style = OptStr(c == 'f' ? "FootnoteReference" : "EndnoteReference");
            MUST(insert_object_in_paragraph(paragraph, end, InlineObject{ref}, props));
        } else {
            MUST(insert_text_in_paragraph(paragraph, end, std::string(1, c), CharProps{}));
        }
    }
    return paragraph;
}

Paragraph with_style(Paragraph paragraph, const char* style)
{
    paragraph.edit().props().style = OptStr(style);
    return paragraph;
}

Table two_cells(Paragraph a, Paragraph b)
{
    Table table;
    table.grid = {72, 72};
    Row row;
    for (Paragraph* paragraph : {&a, &b}) {
        Cell cell;
        cell.blocks.push_back(share_block(Block(std::move(*paragraph))));
        row.cells.push_back(std::move(cell));
    }
    table.rows.push_back(std::move(row));
    return table;
}

const Paragraph& para(const Document& doc, StoryRef story, BlockPath path)
{
    return *paragraph_at(doc, story, path);
}

TEST(Fields, PairsNestedFieldsOuterFirst)
{
    const Document doc = doc_of({marked("x(a(b)c)")});
    const auto spans = story_fields(doc, StoryRef::body());
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].instr, "A");
    EXPECT_EQ(spans[0].depth, 0u);
    EXPECT_EQ(spans[0].start, body_pos(0, 1));
    EXPECT_EQ(spans[0].end, body_pos(0, 13));
    EXPECT_EQ(spans[1].instr, "B");
    EXPECT_EQ(spans[1].depth, 1u);
    EXPECT_TRUE(story_fields(doc, StoryRef::part(4)).empty());
}

TEST(Fields, RemovesUnmatchedMarkers)
{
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

    EXPECT_EQ(convert_notes(doc, false, false), 0u);
    EXPECT_EQ(doc, before);

    EXPECT_EQ(convert_notes(doc, true, true), 2u);
    EXPECT_EQ(doc.parts->get(1)->kind, PartKind::Endnote);
    EXPECT_EQ(doc.parts->get(2)->kind, PartKind::Footnote);
    const Paragraph& body = para(doc, StoryRef::body(), {0});
    EXPECT_EQ(body.props().style, OptStr("Normal"));
    EXPECT_EQ(std::get<InlineObject::NoteRef>(body.objects()[0].value).kind, NoteKind::Endnote);
    EXPECT_EQ(std::get<InlineObject::NoteRef>(body.objects()[1].value).kind, NoteKind::Footnote);
    EXPECT_EQ(char_props_at(body, 4).style, OptStr("EndnoteReference"));
    EXPECT_EQ(char_props_at(body, 8).style, OptStr("FootnoteReference"));
    EXPECT_EQ(para(doc, StoryRef::part(1), {0}).props().style, OptStr("EndnoteText"));
    EXPECT_EQ(para(doc, StoryRef::part(2), {0}).props().style, OptStr("Normal"));
    EXPECT_TRUE(doc.body[1].shares_with(before.body[1]));
}

TEST(Styles, RenameCountsUsesAndRemoves)
{
    Paragraph styled = with_style(marked("ab"), "Quote");
    {
        ParagraphEdit edit = styled.edit();
        edit.mark().style = OptStr("Quote");
        edit.runs()[0].props.make_mut().style = OptStr("Quote");
    }
    Document doc = doc_of({std::move(styled), marked("plain")});
    doc.parts.make_mut()[3] = Part{PartKind::Header, {share_block(Block(with_style(marked("h"), "Quote")))}, {}};
    const Document before = doc;
    EXPECT_EQ(rename_style_references(doc, "Missing", std::nullopt), 0u);
    EXPECT_TRUE(doc.body[0].shares_with(before.body[0]));

    EXPECT_EQ(rename_style_references(doc, "Quote", std::nullopt), 4u);
    EXPECT_FALSE(para(doc, StoryRef::body(), {0}).props().style.has_value());
    EXPECT_FALSE(para(doc, StoryRef::part(3), {0}).props().style.has_value());
    EXPECT_TRUE(doc.body[1].shares_with(before.body[1]));
    EXPECT_EQ(para(before, StoryRef::body(), {0}).props().style, OptStr("Quote"));
}

TEST(Objects, EditEverywhereTouchesOnlyAcceptedObjects)
{
    Document doc = doc_of({marked("(a)"), marked("plain"), Block(two_cells(marked("x"), marked("(y)")))});
    const Document before = doc;
    const std::uint64_t plain_stamp = para(doc, StoryRef::body(), {1}).stamp();
    edit_objects_everywhere_with(
        doc,
        [](const InlineObject& object) -> std::optional<std::string> {
            if (object.kind() == InlineObjectKind::FieldStart)
                return std::string("PAGE");
            return std::nullopt;
        },
        [](InlineObject& object, std::string instr) {
            std::get<InlineObject::FieldStart>(object.value).instr = std::move(instr);
        });
    EXPECT_EQ(story_fields(doc, StoryRef::body())[0].instr, "PAGE");
    EXPECT_EQ(story_fields(doc, StoryRef::body())[1].instr, "PAGE");
    EXPECT_EQ(para(doc, StoryRef::body(), {1}).stamp(), plain_stamp);
    EXPECT_TRUE(doc.body[1].shares_with(before.body[1]));
    EXPECT_EQ(story_fields(before, StoryRef::body())[0].instr, "A");
}

TEST(Objects, NoteRefIdsCollectsReferences)
{
    const Paragraph paragraph = marked("fx(e)");
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < 5; ++i)
        note_ref_ids(ids, paragraph, i);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2}));
}

}
}
