/*
 * Checks that a block list survives being written and read back. expect_round_trips writes it as
 * indented and compact text, as a value tree and in array form, reads each one back and compares
 * the result with the original. The text routes also write the result again, which has to match
 * the first compact text.
 */
#include "story_support.h"

#include "json/record_io.h"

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
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has one
    // to give.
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
        // A failed ASSERT leaves only this helper; the calling test carries on with its next case.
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
    // Guards against the array routes quietly testing the object form. The text has to begin with
    // a block's tag, as in [["para", so an empty list, written [], fails here.
    ASSERT_EQ(compact_value(arrays).rfind("[[\"", 0), 0u) << "the blocks are not in array form";
    auto from_arrays = read_blocks_value(arrays);
    ASSERT_TRUE(from_arrays.has_value()) << from_arrays.error().message() << "\n" << compact_value(arrays);
    EXPECT_EQ(*from_arrays, original);
    auto from_array_text = read_blocks_json(compact_value(arrays));
    ASSERT_TRUE(from_array_text.has_value()) << from_array_text.error().message() << "\n" << compact_value(arrays);
    EXPECT_EQ(*from_array_text, original);
}

}
