// The background spelling pass: it waits for the document and the view to stay still, sends what
// is on screen before the rest and each paragraph once, and keeps within its text budget.

#include "ui/panes/language/background_spelling.h"

#include "doc/construct.h"
#include "doc/story.h"
#include "engine/layout_caret_geometry.h"
#include "engine/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

PassFrame still(double now, bool idle = true)
{
    return PassFrame{1, 7, {VisiblePageArea{0, {0, 0, 600, 400}}}, now, false, idle};
}

TEST(SpellingPassTiming, WaitsHalfASecondOfStillnessAndStartsAgainOnEveryChange)
{
    SpellingPassState pass;
    // The first frame only starts the wait.
    EXPECT_FALSE(spelling_pass_step(pass, still(10.0)).run);
    EXPECT_FALSE(spelling_pass_step(pass, still(10.4)).run);
    // A scroll at 10.4 moves the view: the wait counts from there.
    PassFrame scrolled = still(10.45);
    scrolled.visible[0].rect.y = 120;
    EXPECT_FALSE(spelling_pass_step(pass, scrolled).run);
    scrolled.now = 10.6;
    EXPECT_FALSE(spelling_pass_step(pass, scrolled).run) << "0.5 s after the first frame, not after the scroll";
    scrolled.now = 10.96;
    const PassDecision due = spelling_pass_step(pass, scrolled);
    EXPECT_TRUE(due.run);
    EXPECT_TRUE(due.look_again);

    // Typing (a new revision) and a click (a pointer release) start it again too.
    for (const bool typing : {true, false}) {
        SpellingPassState waited;
        (void)spelling_pass_step(waited, still(0));
        PassFrame changed = still(0.6);
        if (typing)
            changed.revision = 8;
        else
            changed.pointer_released = true;
        EXPECT_FALSE(spelling_pass_step(waited, changed).run) << (typing ? "typing" : "click");
        changed.pointer_released = false;
        changed.now = 1.0;
        EXPECT_FALSE(spelling_pass_step(waited, changed).run);
        changed.now = 1.11;
        EXPECT_TRUE(spelling_pass_step(waited, changed).run);
    }
}

TEST(SpellingPassTiming, AfterARunTheWindowWakesOnlyWhileTheEnginesWork)
{
    SpellingPassState pass;
    (void)spelling_pass_step(pass, still(0));
    ASSERT_TRUE(spelling_pass_step(pass, still(0.5)).run);
    spelling_pass_ran(pass, true);
    const PassDecision busy = spelling_pass_step(pass, still(0.6, false));
    EXPECT_FALSE(busy.run) << "a settled pass is not sent again";
    EXPECT_TRUE(busy.look_again) << "the answers still come";
    const PassDecision idle = spelling_pass_step(pass, still(0.7, true));
    EXPECT_FALSE(idle.run);
    EXPECT_FALSE(idle.look_again) << "nothing left: the window sleeps";

    // Words the engines could not take yet go again once the engines are idle, not before.
    SpellingPassState full;
    (void)spelling_pass_step(full, still(0));
    ASSERT_TRUE(spelling_pass_step(full, still(0.5)).run);
    spelling_pass_ran(full, false);
    const PassDecision waiting = spelling_pass_step(full, still(0.6, false));
    EXPECT_FALSE(waiting.run);
    EXPECT_TRUE(waiting.look_again);
    EXPECT_TRUE(spelling_pass_step(full, still(0.7, true)).run);
}

// A pass over a long document goes in slices across frames: each slice takes up where the last
// stopped, on screen first, each paragraph once; it does not wait for the engines between slices,
// and a change drops what is left of it.
TEST(SpellingPassSlices, GoOnFromWhereTheLastStoppedAndEndOnAChange)
{
    const auto ref = [](std::uint32_t block) { return ParagraphRef{doc::StoryRef::body(), doc::BlockPath{block}}; };
    SpellingPassPlan plan;
    plan.visible = {ref(3), ref(4)};
    plan.rest = {ref(0), ref(1), ref(2)};

    SpellingPassState pass;
    (void)spelling_pass_step(pass, still(0));
    ASSERT_TRUE(spelling_pass_step(pass, still(0.5)).run);
    pass.plan = plan;
    std::vector<std::uint32_t> sent;
    std::vector<std::size_t> per_slice;
    // Two paragraphs a slice; the third of the rest has a word without its answer yet.
    for (int slice = 0; slice < 10; ++slice) {
        SCOPED_TRACE(slice);
        const PassDecision step = spelling_pass_step(pass, still(0.6 + slice * 0.016, /*idle=*/false));
        ASSERT_TRUE(step.run) << "a pass under way goes on while the engines answer its first slices";
        std::size_t taken = 0;
        const bool done = continue_spelling_pass(
            pass,
            [&](const ParagraphRef& r) {
                sent.push_back(r.path.back());
                return r.path.back() != 2;
            },
            [&] { return ++taken >= 2; });
        per_slice.push_back(taken);
        if (done)
            break;
    }
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{3, 4, 0, 1, 2}));
    EXPECT_EQ(per_slice.size(), 3u);
    EXPECT_FALSE(pass.answered) << "one word of the pass is still unanswered";

    // Typing between two slices: the rest of the pass is dropped, and the next one waits its half second.
    SpellingPassState typed;
    (void)spelling_pass_step(typed, still(0));
    ASSERT_TRUE(spelling_pass_step(typed, still(0.5)).run);
    typed.plan = plan;
    std::size_t first = 0;
    EXPECT_FALSE(continue_spelling_pass(typed, [](const ParagraphRef&) { return true; }, [&] { return ++first >= 1; }));
    PassFrame changed = still(0.52);
    changed.revision = 8;
    EXPECT_FALSE(spelling_pass_step(typed, changed).run);
    EXPECT_FALSE(typed.plan.has_value());
}

class SpellingPassPlanTest : public ::testing::Test {
protected:
    // Paragraph i reads "paragraph i ..." long enough that the document fills several pages.
    void lay_out(std::size_t paragraphs, const std::string& extra = {})
    {
        std::string text;
        for (std::size_t i = 0; i < paragraphs; ++i) {
            text += "paragraph " + std::to_string(i) + " with some words to fill the line";
            text += i + 1 < paragraphs ? "\n" : "";
        }
        text += extra;
        session = engine::session_new(doc::document_from_plain_text(text));
        laid_out = engine::session_layout(session);
    }
    static std::uint32_t block_of(const ParagraphRef& ref) { return ref.path.empty() ? 0 : ref.path.back(); }

    engine::Session session = engine::session_new(doc::new_document());
    layout::SharedDocLayout laid_out;
};

TEST_F(SpellingPassPlanTest, TheParagraphsOnScreenGoFirstAndEveryParagraphOnce)
{
    lay_out(120);
    ASSERT_GE(laid_out->pages.size(), 3u);
    const layout::LayoutPage& second = laid_out->pages[1];
    // The top half of the second page is on screen.
    const std::vector<VisiblePageArea> visible{{1, {0, 0, second.width, second.height / 2}}};
    const SpellingPassPlan plan = plan_spelling_pass(session.document, *laid_out, visible);
    ASSERT_FALSE(plan.visible.empty());
    for (const ParagraphRef& ref : plan.visible) {
        EXPECT_GE(block_of(ref), second.first_block) << "only the second page's paragraphs are on screen";
        EXPECT_EQ(std::count(plan.rest.begin(), plan.rest.end(), ref), 0) << "sent twice";
    }
    EXPECT_EQ(plan.visible.front().path, doc::BlockPath{static_cast<std::uint32_t>(second.first_block)});
    EXPECT_EQ(plan.visible.size() + plan.rest.size(), 120u) << "every paragraph, each once";
    EXPECT_EQ(block_of(plan.rest.front()), 0u) << "the rest from the start of the document";
    EXPECT_EQ(plan.visible_text.substr(0, plan.visible_text.find('\n')),
              doc::paragraph_at(session.document, doc::StoryRef::body(), plan.visible.front().path)->text());
    EXPECT_EQ(std::count(plan.rest_text.begin(), plan.rest_text.end(), '\n'), static_cast<long>(plan.rest.size()));
}

TEST_F(SpellingPassPlanTest, AParagraphOverTheBudgetIsLeftOutAndSmallerOnesStillGo)
{
    // One paragraph just over the budget between short ones.
    lay_out(3, "\n" + std::string(kPassTextBudget, 'a') + "\nlast words");
    const SpellingPassPlan plan = plan_spelling_pass(session.document, *laid_out, {});
    std::vector<std::uint32_t> sent;
    for (const ParagraphRef& ref : plan.rest)
        sent.push_back(block_of(ref));
    EXPECT_EQ(sent, (std::vector<std::uint32_t>{0, 1, 2, 4}));
    EXPECT_LT(plan.rest_text.size(), kPassTextBudget);
    EXPECT_TRUE(plan.rest_text.ends_with("last words\n"));
}

TEST(CollectParagraphRefs, FollowsGroupsThatMeetTheFilterAndTakesEachParagraphOnce)
{
    auto run = [](std::uint32_t block, float top) {
        return layout::PageItem(layout::LineRun{{block}, doc::StoryRef::body(), nullptr, 0, 0, {0, top}});
    };
    // Line runs without lines reach from their origin only; a paragraph split over two runs.
    std::vector<layout::PageItem> items{run(0, 10), run(1, 200), run(1, 220)};
    layout::Group inner{{run(2, 500)}, {}, {0, 480, 100, 40}};
    items.push_back(layout::Group{{layout::PageItem(inner)}, {}, {0, 480, 100, 40}});
    layout::Group far{{run(3, 900)}, {}, {0, 880, 100, 40}};
    items.push_back(far);

    std::vector<ParagraphRef> all;
    collect_paragraph_refs(items, std::nullopt, all);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1].path, doc::BlockPath{1});
    EXPECT_EQ(all[2].path, doc::BlockPath{2}) << "two groups deep";

    std::vector<ParagraphRef> shown;
    collect_paragraph_refs(items, layout::Rect{0, 150, 600, 400}, shown);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].path, doc::BlockPath{1});
    EXPECT_EQ(shown[1].path, doc::BlockPath{2});
}

}
}
