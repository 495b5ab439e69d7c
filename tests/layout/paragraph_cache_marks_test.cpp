/*
 * Checks how spelling marks are computed, kept and replaced on cached paragraph layouts. An answer
 * the checker calls complete is kept for good, while an incomplete one is asked for again once the
 * proofing generation moves. The tests without the fixture call the marking functions directly,
 * covering which paragraphs reach the checker, how its results are sorted and how runs become
 * spans.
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

// The stub answers complete by default, so moving the generation neither calls the checker again
// nor changes the layout handed out.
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

    // The move alone triggers the second check; the block, options and width stay the same.
    bump_proofing_generation();
    *checker.end = 4;  // the background result changed the mark
    const auto second = lay_out(block);
    EXPECT_EQ(*checker.calls, 2);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->proof_marks.marks[0].end, 4u);
    EXPECT_EQ(first->proof_marks.marks[0].end, 2u);  // earlier holders keep the old marks
    // New marks replace the entry under the same key and reuse the lines already laid out: one
    // entry and one layouter call, though two layouts were handed out.
    EXPECT_EQ(context.paragraph_cache.size(), 1u);
    EXPECT_EQ(*layouter.calls, 1);
}

// A paragraph reaches the checker only with proofing on, some text besides white space, and at
// most kMaxCheckedParagraphBytes bytes; the limit itself still qualifies.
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
    // Of the four paragraphs above, only the one exactly at the limit got through.
    EXPECT_EQ(*checker.calls, 1);
    // There is no fixture here to clear the checker, so the test does it before moving on.
    set_paragraph_checker(nullptr);

    // The third value sorts each result: 0 gives a mark without the rule flag, 1 a mark with it,
    // and 2 a plain span kept apart from the marks. So three results become two marks and the span
    // 2 to 3.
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
    // Inserting at byte 2 with other properties starts a second run, so the spans are 0 to 2 and 2
    // to 5, and only the hidden one is skipped.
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
