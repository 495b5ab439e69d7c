#include "story_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace calvera::jsonform::test {

using namespace doc;

BlockList one_block(Block block)
{
    BlockList list;
    list.push_back(share_block(std::move(block)));
    return list;
}

std::string compact(const BlockList& blocks)
{
    json::StringSink sink;
    EXPECT_TRUE(write_blocks_compact(blocks, sink).has_value());
    return sink.take();
}

namespace {

std::string compact_value(const json::Value& value)
{
    json::StringSink sink;
    json::CompactWriter w(sink);
    MUST(json::write_value(w, value));
    return sink.take();
}

}

void expect_round_trips(const BlockList& original, const std::string& label)
{
    SCOPED_TRACE(label);
    const std::string pretty = write_blocks_pretty(original);
    const std::string packed = compact(original);
    for (const std::string* text : {&pretty, &packed}) {
        auto read = read_blocks_json(*text);
        ASSERT_TRUE(read.has_value()) << read.error().message() << "\n" << *text;
        EXPECT_EQ(*read, original) << *text;
        // What was read writes the same text again: nothing was lost or added on the way.
        EXPECT_EQ(compact(*read), packed);
    }
    auto from_tree = read_blocks_value(blocks_to_json(original));
    ASSERT_TRUE(from_tree.has_value()) << from_tree.error().message();
    EXPECT_EQ(*from_tree, original);

    // The array form, as a tree and as text.
    const json::Value arrays = blocks_array_form(original);
    ASSERT_EQ(compact_value(arrays).rfind("[[\"", 0), 0u) << "the blocks are not in array form";
    auto from_arrays = read_blocks_value(arrays);
    ASSERT_TRUE(from_arrays.has_value()) << from_arrays.error().message() << "\n" << compact_value(arrays);
    EXPECT_EQ(*from_arrays, original);
    auto from_array_text = read_blocks_json(compact_value(arrays));
    ASSERT_TRUE(from_array_text.has_value()) << from_array_text.error().message() << "\n" << compact_value(arrays);
    EXPECT_EQ(*from_array_text, original);
}

// A paragraph holding one object of the kind, with text around it.
Block paragraph_with(InlineObject object)
{
    Paragraph p = paragraph_from_text("a b", CharProps{});
    MUST(insert_object_in_paragraph(p, 1, std::move(object), CharProps{}));
    return Block(std::move(p));
}

Float floating()
{
    Float f;
    f.wrap = WrapKind::Tight;
    f.wrapText = WrapSide::Largest;
    f.hRel = RelFrom::Page;
    f.x = 12.5f;
    f.vAlign = AnchorAlign{};
    f.effect = {1, 2, 3, 4};
    f.rot = 90;
    f.flipV = true;
    f.wrapPolygon = WrapPolygon{true, {{0, 0}, {21600, 0}, {21600, 21600}, {-5, 7}}};
    f.alt = AltText{"a chart", "Sales", false};
    return f;
}

MList run_list(std::string text)
{
    MRun run;
    run.text = std::move(text);
    return MList{MNode(run)};
}

Block nested_tables(int depth)
{
    Block block(new_paragraph());
    for (int i = 0; i < depth; ++i) {
        Table table;
        table.grid = {50, 50};
        Row row;
        Cell cell;
        cell.blocks = one_block(std::move(block));
        row.cells.push_back(std::move(cell));
        row.cells.push_back(Cell{CellProps{}, one_block(Block(paragraph_from_text("x", CharProps{}))), {}});
        table.rows.push_back(std::move(row));
        block = Block(std::move(table));
    }
    return block;
}

}
