/*
 * Lays one paragraph out through the cache with no stub layouter, and exercises the set that
 * records which layout keys were used. The first test needs real line breaking, since it compares
 * line counts at two widths. The second works on bare keys, with no document or layout state.
 */
#include "layout/paragraph_cache.h"

#include "doc/construct.h"
#include "layout/layout_context.h"
#include "layout/para/para_layout.h"
#include "layout/spelling_marks.h"

#include <gtest/gtest.h>

#include <memory>

namespace calvera::layout {
namespace {

// The state's layouter stays unset here, unlike in the shared fixture, so lines come from real
// paragraph layout.
TEST(ParagraphCacheLayout, UsesParagraphLayoutWithoutAStandIn)
{
    doc::Document document = doc::new_document();
    LayoutContext context;
    LayoutOptions options;
    LayoutState state;
    state.document = &document;
    state.context = &context;
    state.options = &options;
    const auto block = doc::share_block(doc::Block(doc::paragraph_from_text("Hello world, and hello again.", {})));
    const auto narrow = layout_paragraph_cached(state, block, nullptr, {}, std::nullopt, 60);
    const auto wide = layout_paragraph_cached(state, block, nullptr, {}, std::nullopt, 400);
    ASSERT_FALSE(wide->lines.empty());
    EXPECT_GT(narrow->lines.size(), wide->lines.size());
    EXPECT_EQ(wide->text_len, block->paragraph()->text().size());
    // The width is part of the key, so the same block at 60 and at 400 misses twice.
    EXPECT_EQ(context.cache_misses, 2u);
}

TEST(UsedKeys, CountsEachKeyOnceAndKeepsTheRoomAfterClearing)
{
    UsedKeys used;
    EXPECT_TRUE(used.empty());
    EXPECT_FALSE(used.contains(ParagraphLayoutKey{}));
    std::vector<ParagraphLayoutKey> keys;
    for (std::uint64_t stamp = 1; stamp <= 1000; ++stamp) {
        ParagraphLayoutKey key;
        key.change_stamp = stamp;
        // Widths repeat as 1, 2, 0, but the stamps alone keep all 1000 keys distinct.
        key.width_bits = static_cast<std::uint32_t>(stamp % 3);
        keys.push_back(key);
    }
    // Beyond the first table's room, every key twice.
    for (int round = 0; round < 2; ++round) {
        for (const auto& key : keys)
            used.insert(key);
    }
    EXPECT_EQ(used.size(), keys.size());
    for (const auto& key : keys)
        EXPECT_TRUE(used.contains(key));
    // Differs from a stored key in one field only, so a lookup that went by stamp and width would
    // wrongly find it.
    ParagraphLayoutKey other = keys.front();
    other.hide_deleted = 1;
    EXPECT_FALSE(used.contains(other));

    used.clear();
    EXPECT_TRUE(used.empty());
    EXPECT_FALSE(used.contains(keys.front()));
    // The set must take keys again after clearing, counting from zero.
    used.insert(keys.back());
    EXPECT_EQ(used.size(), 1U);
    EXPECT_TRUE(used.contains(keys.back()));
}

}
}
