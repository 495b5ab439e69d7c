/*
 * Checks when the paragraph cache returns an existing layout and when it makes a new one, and what
 * it passes to the layouter and the proofing state on the way. Tests lay blocks out through the
 * fixture, then read the context's hit and miss counters, the stub's call count and the last
 * request. Hits are expected to return the very same layout, so the tests compare the returned
 * pointers and not their contents.
 */
#include "layout/paragraph_cache.h"

#include "paragraph_cache_fixtures.h"

#include "doc/construct.h"
#include "layout/layout_context.h"
#include "layout/para/para_layout.h"
#include "layout/spelling_marks.h"

#include <gtest/gtest.h>

#include <memory>

namespace calvera::layout {
namespace {

using namespace paragraph_cache_fixtures;

TEST_F(ParagraphCacheTest, SecondLayoutIsAHitOnTheSameLayout)
{
    const auto first = lay_out(block);
    EXPECT_EQ(context.cache_misses, 1u);
    EXPECT_EQ(context.cache_hits, 0u);
    const auto second = lay_out(block);
    EXPECT_EQ(second, first);
    EXPECT_EQ(context.cache_hits, 1u);
    EXPECT_EQ(context.cache_misses, 1u);
    EXPECT_EQ(*layouter.calls, 1);
    // The hit used the key the miss had stored, so the set still holds one.
    EXPECT_EQ(context.used_keys.size(), 1u);

    // The proofing state holds the block itself, not a copy of the paragraph.
    ASSERT_EQ(context.proof_caches.proof_states.size(), 1u);
    const auto& proof = context.proof_caches.proof_states.begin()->second;
    EXPECT_TRUE(proof.block.shares_with(block));
    EXPECT_FALSE(proof.cell_format);
}

TEST_F(ParagraphCacheTest, AnEditIsOneMissAndKeepsTheOldEntry)
{
    const auto before = lay_out(block);
    // This copy shares the paragraph with the original until make_block_mut gives it one of its
    // own to change. The original must stay as it was, because the last step lays it out again and
    // expects a hit.
    doc::SharedBlock edited = block;
    ASSERT_TRUE(doc::insert_text_in_paragraph(*doc::make_block_mut(edited).paragraph(), 0, "more ", {}));
    const auto after = lay_out(edited);
    EXPECT_NE(after, before);
    EXPECT_EQ(context.cache_misses, 2u);
    // The edited paragraph gets its own key, so its layout is added beside the old one and does
    // not replace it.
    EXPECT_EQ(context.paragraph_cache.size(), 2u);
    // Undo puts the old block back: a hit on its old layout.
    EXPECT_EQ(lay_out(block), before);
    EXPECT_EQ(context.cache_hits, 1u);
}

// Sets options and state to values that can be told apart, then reads them back from the request
// the stub recorded. The label is passed by value, so the test can use it again afterwards.
TEST_F(ParagraphCacheTest, RequestCarriesTheOptionsAndConsumesTheLabel)
{
    options.view_mode = ViewMode::ReadMode;
    options.read_line_spacing = 1.5F;
    options.show_marks = 1;
    options.numeral_mode = NumeralMode::Hindi;
    state.equation_counter = 4;
    doc::ListLabel label;
    label.text = "a)";
    (void)lay_out(block, label);
    // Stays empty if the layouter was never called, and reading through it would then be
    // undefined, hence the assertion.
    ASSERT_TRUE(*layouter.last);
    const auto& request = **layouter.last;
    EXPECT_EQ(request.label->text, "a)");
    EXPECT_EQ(request.read_line_spacing, 1.5F);
    EXPECT_TRUE(request.show_marks);
    EXPECT_EQ(request.numeral_mode, NumeralMode::Hindi);
    EXPECT_EQ(request.first_equation_number, 4u);
    EXPECT_FALSE(request.inline_marks);
    EXPECT_EQ(request.width, 300);

    // A different label is a different key; the same label a hit.
    (void)lay_out(block, label);
    EXPECT_EQ(context.cache_hits, 1u);
    // Only the label text changes, which is enough to make the next call a miss.
    label.text = "b)";
    (void)lay_out(block, label);
    EXPECT_EQ(context.cache_misses, 2u);
}

// Invalidation marks the proofing state stale, so the checker runs a second time. As its answer is
// the same, the cached layout is kept and the state counts as fresh again.
TEST_F(ParagraphCacheTest, StaleStatesRecomputeAndKeepEqualLayouts)
{
    StubChecker checker;
    set_paragraph_checker(checker);
    options.show_proofing = 1;
    const auto first = lay_out(block);
    invalidate_layout_caches(context);
    const auto again = lay_out(block);
    EXPECT_EQ(*checker.calls, 2);
    EXPECT_EQ(again, first);  // equal marks: the very same layout
    EXPECT_FALSE(context.proof_caches.proof_states.begin()->second.stale);
}

// Proofing is left at its default here, and a registered checker alone must not cause any
// checking.
TEST_F(ParagraphCacheTest, ProofingOffComputesNoMarks)
{
    StubChecker checker;
    set_paragraph_checker(checker);
    const auto laid_out = lay_out(block);
    EXPECT_TRUE(laid_out->proof_marks.marks.empty());
    EXPECT_EQ(*checker.calls, 0);
}

// Covers the call that takes a bare paragraph instead of a shared block, with cell formatting on
// top. A repeat must still hit, and the proofing state must hold a paragraph with the same stamp
// along with the cell's character format.
TEST_F(ParagraphCacheTest, ParagraphWithoutBlockAndCellFormatting)
{
    const doc::Paragraph loose = doc::paragraph_from_text("label", {});
    CellText cell;
    cell.chr.bold = true;
    const auto laid_out = layout_paragraph_cached(state, loose, &cell, {}, std::nullopt, 100);
    EXPECT_EQ(layout_paragraph_cached(state, loose, &cell, {}, std::nullopt, 100), laid_out);
    const auto& proof = context.proof_caches.proof_states.begin()->second;
    EXPECT_EQ(proof.paragraph().stamp(), loose.stamp());
    ASSERT_TRUE(proof.cell_format);
    EXPECT_EQ(proof.cell_format->bold, true);
}

}
}
