#include "layout/paragraph_cache.h"

#include "doc/construct.h"
#include "layout/layout_context.h"
#include "layout/para/para_layout.h"
#include "layout/spelling_marks.h"

#include <gtest/gtest.h>

#include <memory>

namespace calvera::layout {
namespace {

// Stands in for paragraph layout: one line, and a count of the calls.
struct CountingLayouter {
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    std::shared_ptr<std::optional<ParagraphLayoutRequest>> last =
        std::make_shared<std::optional<ParagraphLayoutRequest>>();

    std::shared_ptr<ParaLayout> operator()(const doc::Paragraph& paragraph, const ParagraphLayoutRequest& request) const
    {
        ++*calls;
        *last = request;
        auto para = std::make_shared<ParaLayout>();
        para->text_len = paragraph.text().size();
        para->lines.resize(1);
        para->lines[0].height = 12;
        para->height = 12;
        return para;
    }
};

// Flags every paragraph's first two bytes; the answer can be made incomplete or changed.
struct StubChecker {
    std::shared_ptr<bool> complete = std::make_shared<bool>(true);
    std::shared_ptr<std::uint64_t> end = std::make_shared<std::uint64_t>(2);
    std::shared_ptr<int> calls = std::make_shared<int>(0);

    SpellingCheck operator()(const doc::Paragraph&, const std::vector<ProofingSpan>&,
                             const std::array<std::uint8_t, 4>&) const
    {
        ++*calls;
        return SpellingCheck{{CheckResult{0, *end, 0}}, *complete};
    }
};

struct ParagraphCacheTest : testing::Test {
    doc::Document document = doc::new_document();
    LayoutContext context;
    LayoutOptions options;
    LayoutState state;
    CountingLayouter layouter;
    doc::SharedBlock block = doc::share_block(doc::Block(doc::paragraph_from_text("some words", {})));

    ParagraphCacheTest()
    {
        state.document = &document;
        state.context = &context;
        state.options = &options;
        state.paragraph_layouter = layouter;
    }
    ~ParagraphCacheTest() override { set_paragraph_checker(nullptr); }

    SharedParaLayout lay_out(const doc::SharedBlock& b, std::optional<doc::ListLabel> label = std::nullopt)
    {
        return layout_paragraph_cached(state, b, nullptr, {}, std::move(label), 300);
    }
};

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
    doc::SharedBlock edited = block;
    ASSERT_TRUE(doc::insert_text_in_paragraph(*doc::make_block_mut(edited).paragraph(), 0, "more ", {}));
    const auto after = lay_out(edited);
    EXPECT_NE(after, before);
    EXPECT_EQ(context.cache_misses, 2u);
    EXPECT_EQ(context.paragraph_cache.size(), 2u);
    // Undo puts the old block back: a hit on its old layout.
    EXPECT_EQ(lay_out(block), before);
    EXPECT_EQ(context.cache_hits, 1u);
}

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
    label.text = "b)";
    (void)lay_out(block, label);
    EXPECT_EQ(context.cache_misses, 2u);
}

TEST_F(ParagraphCacheTest, FinalMarksSurviveAMovingGeneration)
{
    StubChecker checker;
    set_paragraph_checker(checker);
    options.show_proofing = 1;
    const auto first = lay_out(block);
    ASSERT_EQ(first->proof_marks.marks.size(), 1u);
    EXPECT_EQ(*checker.calls, 1);

    bump_proofing_generation();
    EXPECT_EQ(lay_out(block), first);
    EXPECT_EQ(*checker.calls, 1);
}

TEST_F(ParagraphCacheTest, MarksNotFinalAreRecomputedOnceTheGenerationMoves)
{
    StubChecker checker;
    *checker.complete = false;
    set_paragraph_checker(checker);
    options.show_proofing = 1;
    const auto first = lay_out(block);
    EXPECT_EQ(lay_out(block), first);  // same generation: kept
    EXPECT_EQ(*checker.calls, 1);

    bump_proofing_generation();
    *checker.end = 4;  // the background result changed the mark
    const auto second = lay_out(block);
    EXPECT_EQ(*checker.calls, 2);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->proof_marks.marks[0].end, 4u);
    EXPECT_EQ(first->proof_marks.marks[0].end, 2u);  // earlier holders keep the old marks
    EXPECT_EQ(context.paragraph_cache.size(), 1u);
    EXPECT_EQ(*layouter.calls, 1);
}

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

TEST_F(ParagraphCacheTest, ProofingOffComputesNoMarks)
{
    StubChecker checker;
    set_paragraph_checker(checker);
    const auto laid_out = lay_out(block);
    EXPECT_TRUE(laid_out->proof_marks.marks.empty());
    EXPECT_EQ(*checker.calls, 0);
}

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

TEST(SpellingMarks, ChecksOnlyWhatQualifies)
{
    const doc::Document document = doc::new_document();
    LayoutOptions options;
    options.show_proofing = 1;
    StubChecker checker;
    set_paragraph_checker(checker);
    EXPECT_TRUE(paragraph_marks(document, doc::paragraph_from_text(" \t ", {}), nullptr, options).marks.marks.empty());
    EXPECT_TRUE(paragraph_marks(document, doc::paragraph_from_text(std::string(kMaxCheckedParagraphBytes + 1, 'a'), {}),
                                nullptr, options)
                    .marks.marks.empty());
    EXPECT_EQ(paragraph_marks(document, doc::paragraph_from_text(std::string(kMaxCheckedParagraphBytes, 'a'), {}),
                              nullptr, options)
                  .marks.marks.size(),
              1u);
    options.show_proofing = 0;
    EXPECT_TRUE(paragraph_marks(document, doc::paragraph_from_text("wrods", {}), nullptr, options).marks.marks.empty());
    EXPECT_EQ(*checker.calls, 1);
    set_paragraph_checker(nullptr);

    const ProofMarks split = split_spelling_results({{0, 1, 0}, {2, 3, 2}, {4, 5, 1}});
    ASSERT_EQ(split.marks.size(), 2u);
    EXPECT_FALSE(split.marks[0].rule);
    EXPECT_TRUE(split.marks[1].rule);
    EXPECT_EQ(split.spans, (std::vector<ProofSpan>{{2, 3}}));
}

TEST(SpellingMarks, SpansFollowTheRuns)
{
    const doc::Document document = doc::new_document();
    doc::CharProps hidden;
    hidden.hidden = true;
    doc::Paragraph paragraph = doc::paragraph_from_text("ab", {});
    ASSERT_TRUE(doc::insert_text_in_paragraph(paragraph, 2, "cde", hidden));
    const auto spans = paragraph_proof_spans(document, paragraph, nullptr);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[1].start, 2u);
    EXPECT_EQ(spans[1].end, 5u);
    EXPECT_FALSE(spans[0].skip);
    EXPECT_TRUE(spans[1].skip);
}

}
}

namespace calvera::layout {
namespace {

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
    ParagraphLayoutKey other = keys.front();
    other.hide_deleted = 1;
    EXPECT_FALSE(used.contains(other));

    used.clear();
    EXPECT_TRUE(used.empty());
    EXPECT_FALSE(used.contains(keys.front()));
    used.insert(keys.back());
    EXPECT_EQ(used.size(), 1U);
    EXPECT_TRUE(used.contains(keys.back()));
}

}
}
