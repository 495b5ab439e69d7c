#include "doc/edit/fragment.h"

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

Paragraph text_paragraph(std::string_view text) { return paragraph_from_text(text, CharProps{}); }

Paragraph styled(std::string_view text, const char* style)
{
    Paragraph paragraph = text_paragraph(text);
    paragraph.edit().props().style = OptStr(style);
    return paragraph;
}

Paragraph with_section(std::string_view text)
{
    Paragraph paragraph = text_paragraph(text);
    paragraph.edit().section() = SectionProps{};
    return paragraph;
}

Table one_cell(std::string_view text)
{
    Table table;
    table.grid = {72};
    Row row;
    Cell cell;
    cell.blocks.push_back(share_block(Block(text_paragraph(text))));
    row.cells.push_back(std::move(cell));
    table.rows.push_back(std::move(row));
    return table;
}

Paragraph showing_text_box(std::uint32_t id)
{
    Paragraph paragraph = text_paragraph("s");
    InlineObject::Shape shape;
    shape.story = id;
    MUST(insert_object_in_paragraph(paragraph, 1, InlineObject{shape}, CharProps{}));
    return paragraph;
}

std::optional<std::uint32_t> shown_story(const Paragraph& paragraph)
{
    return std::get<InlineObject::Shape>(paragraph.objects().at(0).value).story;
}

TEST(CopyRange, CutsParagraphsOfOneList)
{
    const Document doc = doc_of({with_section("Hello"), with_section("World")});
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        const Pos a = body_pos(0, 2);
        const Pos b = body_pos(1, 3);
        const Fragment fragment = reversed ? copy_range(doc, b, a) : copy_range(doc, a, b);
        ASSERT_EQ(fragment.blocks.size(), 2u);
        EXPECT_EQ(fragment.blocks[0].paragraph()->text(), "llo");
        EXPECT_NE(fragment.blocks[0].paragraph()->section(), nullptr);
        EXPECT_EQ(fragment.blocks[1].paragraph()->text(), "Wor");
        EXPECT_EQ(fragment.blocks[1].paragraph()->section(), nullptr);
    }
}

TEST(CopyRange, FlattensARangeAcrossATable)
{
    const Document doc = doc_of({with_section("ab"), Block(one_cell("cell")), text_paragraph("end")});
    const Fragment fragment = copy_range(doc, body_pos(0, 1), Pos{StoryRef::body(), {1, 0, 0, 0}, 2});
    ASSERT_EQ(fragment.blocks.size(), 2u);
    const std::vector<std::string> texts{"b", "ce"};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(fragment.blocks[i].is_paragraph());
        EXPECT_EQ(fragment.blocks[i].paragraph()->text(), texts[i]);
        EXPECT_EQ(fragment.blocks[i].paragraph()->section(), nullptr);
    }
}

TEST(CopyRange, CopiesWholeTablesOfOneList)
{
    const Document doc = doc_of({text_paragraph("ab"), Block(one_cell("cell")), text_paragraph("cd")});
    const Fragment fragment = copy_range(doc, body_pos(0, 1), body_pos(2, 1));
    ASSERT_EQ(fragment.blocks.size(), 3u);
    EXPECT_TRUE(fragment.blocks[1].is_table());
    EXPECT_EQ(copy_range(doc, body_pos(0, 0), Pos{StoryRef::part(2), {0}, 0}).blocks.size(), 0u);
}

TEST(CopyRange, DropsControlMarkersWithoutPartners)
{
    Paragraph paragraph = text_paragraph("ab");
    MUST(insert_object_in_paragraph(paragraph, 1, InlineObject{InlineObject::ControlStart{}}, CharProps{}));
    MUST(insert_object_in_paragraph(paragraph, 5, InlineObject{InlineObject::ControlEnd{}}, CharProps{}));
    const Document doc = doc_of({std::move(paragraph)});
    const Fragment inner = copy_range(doc, body_pos(0, 0), body_pos(0, 4));
    EXPECT_EQ(inner.blocks[0].paragraph()->text(), "a");
    const Fragment whole = copy_range(doc, body_pos(0, 0), body_pos(0, 8));
    EXPECT_EQ(whole.blocks[0].paragraph()->objects().size(), 2u);
}

TEST(CopyRange, TakesTheTextBoxesShapesShow)
{
    Document doc = doc_of({showing_text_box(5)});
    auto& parts = doc.parts.make_mut();
    parts[5] = Part{PartKind::TextBox, {share_block(Block(showing_text_box(6)))}, {}};
    parts[6] = Part{PartKind::TextBox, {share_block(Block(text_paragraph("inner")))}, {}};
    parts[7] = Part{PartKind::TextBox, {share_block(Block(text_paragraph("unused")))}, {}};
    const Fragment fragment = copy_range(doc, body_pos(0, 0), body_pos(0, 4));
    ASSERT_EQ(fragment.text_boxes.size(), 2u);
    EXPECT_TRUE(fragment.text_boxes.contains(5));
    EXPECT_TRUE(fragment.text_boxes.get(6)->blocks[0].shares_with(doc.parts->get(6)->blocks[0]));
}

TEST(InsertBlocks, OneParagraphMergesIntoTheTarget)
{
    Document doc = doc_of({styled("Hello", "Quote")});
    Fragment fragment;
    fragment.blocks.emplace_back(styled("abc", "Heading1"));
    const auto result = insert_blocks_at(doc, body_pos(0, 2), fragment);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, body_pos(0, 5));
    ASSERT_EQ(doc.body.size(), 1u);
    EXPECT_EQ(text_at(doc, {0}), "Heabcllo");
    EXPECT_EQ(paragraph_at(doc, StoryRef::body(), {0})->props().style, OptStr("Quote"));
}

TEST(InsertBlocks, TwoParagraphsSplitTheTarget)
{
    Document doc = doc_of({styled("Hello", "Quote")});
    Fragment fragment;
    fragment.blocks.emplace_back(styled("x", "Heading1"));
    fragment.blocks.emplace_back(styled("y", "Heading2"));
    const auto result = insert_blocks_at(doc, body_pos(0, 2), fragment);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, body_pos(1, 1));
    ASSERT_EQ(doc.body.size(), 2u);
    EXPECT_EQ(text_at(doc, {0}), "Hex");
    EXPECT_EQ(paragraph_at(doc, StoryRef::body(), {0})->props().style, OptStr("Quote"));
    EXPECT_EQ(text_at(doc, {1}), "yllo");
    EXPECT_EQ(paragraph_at(doc, StoryRef::body(), {1})->props().style, OptStr("Heading2"));
}

TEST(InsertBlocks, OneTableStandsBetweenTheHalves)
{
    Document doc = doc_of({text_paragraph("Hello")});
    Fragment fragment;
    fragment.blocks.emplace_back(one_cell("t"));
    const auto result = insert_blocks_at(doc, body_pos(0, 2), fragment);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, body_pos(2, 0));
    ASSERT_EQ(doc.body.size(), 3u);
    EXPECT_EQ(text_at(doc, {0}), "He");
    EXPECT_TRUE(doc.body[1]->is_table());
    EXPECT_EQ(text_at(doc, {2}), "llo");
}

TEST(InsertBlocks, EndingInATableReturnsTheTail)
{
    Document doc = doc_of({text_paragraph("Hello")});
    Fragment fragment;
    fragment.blocks.emplace_back(text_paragraph("x"));
    fragment.blocks.emplace_back(text_paragraph("mid"));
    fragment.blocks.emplace_back(one_cell("t"));
    const auto result = insert_blocks_at(doc, body_pos(0, 2), fragment);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, body_pos(3, 0));
    EXPECT_EQ(text_at(doc, {0}), "Hex");
    EXPECT_EQ(text_at(doc, {1}), "mid");
    EXPECT_EQ(text_at(doc, {3}), "llo");
}

TEST(InsertBlocks, RefusesAMissingParagraph)
{
    Document doc = doc_of({text_paragraph("Hello")});
    const Document before = doc;
    Fragment fragment;
    fragment.blocks.emplace_back(text_paragraph("x"));
    const auto result = insert_blocks_at(doc, body_pos(4, 0), fragment);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), ModelError::no_paragraph("4"));
    EXPECT_EQ(doc, before);
    EXPECT_EQ(*insert_blocks_at(doc, body_pos(4, 0), Fragment{}), body_pos(4, 0));
}

TEST(InsertBlocks, CopiesTextBoxesToNewParts)
{
    Document doc = doc_of({text_paragraph("Hello")});
    Fragment fragment;
    fragment.blocks.emplace_back(showing_text_box(5));
    fragment.blocks.emplace_back(showing_text_box(40));
    TextBody body;
    body.anchor = TextBodyAnchor::Bottom;
    body.next = 9;
    fragment.text_boxes.insert_or_assign(5, Part{PartKind::TextBox, {share_block(Block(text_paragraph("box")))}, body});
    const Fragment before = fragment;
    ASSERT_TRUE(insert_blocks_at(doc, body_pos(0, 5), fragment).has_value());
    EXPECT_EQ(fragment, before);
    const auto shown = shown_story(*paragraph_at(doc, StoryRef::body(), {0}));
    ASSERT_TRUE(shown.has_value());
    EXPECT_NE(*shown, 5u);
    const Part* part = doc.parts->get(*shown);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->kind, PartKind::TextBox);
    EXPECT_EQ(part->body.anchor, TextBodyAnchor::Bottom);
    EXPECT_FALSE(part->body.next.has_value());
    EXPECT_EQ(part->blocks[0]->paragraph()->text(), "box");
    // Text box 40 is neither in the fragment nor in the document.
    EXPECT_FALSE(shown_story(*paragraph_at(doc, StoryRef::body(), {1})).has_value());
}

}
}
