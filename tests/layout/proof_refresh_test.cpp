#include "layout/proof_refresh.h"

#include "page_driver_fixtures.h"

#include "doc/construct.h"
#include "layout/layout_context.h"
#include "layout/page_driver.h"
#include "layout/para/para_layout.h"
#include "layout/spelling_marks.h"
#include "proof/proofing_generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::layout {
namespace {

using namespace page_driver_fixtures;

// A background checker as layout meets it: "teh" is waiting for its answer until `answered`, and
// then flagged; every other paragraph is answered at once and clean.
struct WaitingChecker {
    std::shared_ptr<bool> answered = std::make_shared<bool>(false);
    std::shared_ptr<std::vector<std::string>> checked = std::make_shared<std::vector<std::string>>();

    SpellingCheck operator()(const doc::Paragraph& paragraph, const std::vector<ProofingSpan>&,
                             const std::array<std::uint8_t, 4>&) const
    {
        checked->push_back(paragraph.text());
        SpellingCheck check;
        const auto at = paragraph.text().find("teh");
        if (at == std::string::npos)
            return check;
        // A word whose answer never comes.
        check.complete = *answered && paragraph.text().find("hold") == std::string::npos;
        if (check.complete)
            check.results.push_back(CheckResult{at, at + 3, 0});
        return check;
    }
};

struct ShownParagraph {
    std::uint32_t block = 0;
    const ParaLayout* para = nullptr;
};

std::vector<ShownParagraph> shown(const DocLayout& layout)
{
    std::vector<ShownParagraph> out;
    for (const LayoutPage& page : layout.pages)
        for (const PageItem& item : page.body)
            if (const auto* run = std::get_if<LineRun>(&item.value); run && run->first_line == 0)
                out.push_back({run->path.back(), run->para.get()});
    return out;
}

// Milliseconds that move on by `step` each time they are read.
struct SteppingClock {
    std::shared_ptr<double> now = std::make_shared<double>(0);
    double step = 0;

    double operator()() const { return std::exchange(*now, *now + step); }
};

std::string numbered_lines(std::size_t count, std::string_view words)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += (i ? "\n" : "") + std::string(words) + " " + std::to_string(i);
    return text;
}

struct ProofRefreshTest : testing::Test {
    doc::Document document = doc::document_from_plain_text("all is well\nsay teh word\nno more");
    LayoutContext context;
    LayoutOptions options = print_layout_options(NumeralMode::Arabic);
    WaitingChecker checker;

    ProofRefreshTest()
    {
        options.show_proofing = 1;
        set_paragraph_checker(checker);
    }
    ~ProofRefreshTest() override { set_paragraph_checker(nullptr); }

    SharedDocLayout lay_out()
    {
        auto out = std::make_shared<DocLayout>();
        layout_document(*out, document, context, options);
        return out;
    }
};

TEST_F(ProofRefreshTest, AnAnswerMarksTheWaitingParagraphInTheLayoutItHas)
{
    REQUIRE_FACE();
    SharedDocLayout layout = lay_out();
    const SharedDocLayout before = layout;
    const auto first = shown(*layout);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_TRUE(first[1].para->proof_marks.marks.empty());
    const std::uint64_t generation = proof::proofing_generation();

    // The answer arrives: marks only, so the caches keep their key and nothing is laid out again.
    *checker.answered = true;
    proof::note_proofing_results();
    ASSERT_EQ(proof::proofing_generation(), generation);
    checker.checked->clear();
    const MarksRefresh refresh = refresh_proof_marks(layout, document, context, options);
    EXPECT_EQ(refresh.checked, 1u);
    EXPECT_EQ(refresh.replaced, 1u);
    EXPECT_EQ(*checker.checked, (std::vector<std::string>{"say teh word"}));  // the settled ones are left

    ASSERT_NE(layout, before);
    const auto second = shown(*layout);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[1].para->proof_marks.marks, (std::vector<ProofMark>{{4, 7, false}}));
    // Only the marks changed: the lines are the very ones laid out, the other paragraphs the same.
    EXPECT_EQ(second[1].para->lines, first[1].para->lines);
    EXPECT_EQ(second[0].para, first[0].para);
    EXPECT_EQ(second[2].para, first[2].para);
    // Whoever holds the earlier layout keeps it as it was.
    EXPECT_TRUE(shown(*before)[1].para->proof_marks.marks.empty());

    // Settled now: a later answer elsewhere checks nothing and keeps the layout.
    proof::note_proofing_results();
    checker.checked->clear();
    const SharedDocLayout settled = layout;
    const MarksRefresh again = refresh_proof_marks(layout, document, context, options);
    EXPECT_EQ(again.checked, 0u);
    EXPECT_EQ(layout, settled);
    EXPECT_TRUE(checker.checked->empty());

    // A new layout of the unchanged document takes the marked paragraph from the cache.
    const auto relaid = shown(*lay_out());
    EXPECT_EQ(relaid[1].para->proof_marks.marks, (std::vector<ProofMark>{{4, 7, false}}));
}

TEST_F(ProofRefreshTest, UnchangedMarksKeepTheLayoutAndAWaitingParagraphIsAskedAgain)
{
    REQUIRE_FACE();
    SharedDocLayout layout = lay_out();
    const SharedDocLayout before = layout;

    // Nothing arrived: no work at all.
    EXPECT_EQ(refresh_proof_marks(layout, document, context, options).checked, 0u);

    // Another word's answer moved the revision while this paragraph still waits: asked again, the
    // same marks, the same layout, and still waiting for the next answer.
    proof::note_proofing_results();
    const MarksRefresh refresh = refresh_proof_marks(layout, document, context, options);
    EXPECT_EQ(refresh.checked, 1u);
    EXPECT_EQ(refresh.replaced, 0u);
    EXPECT_EQ(layout, before);
    proof::note_proofing_results();
    EXPECT_EQ(refresh_proof_marks(layout, document, context, options).checked, 1u);

    // With proofing not shown there is nothing to refresh.
    LayoutOptions hidden = options;
    hidden.show_proofing = 0;
    proof::note_proofing_results();
    *checker.answered = true;
    EXPECT_EQ(refresh_proof_marks(layout, document, context, hidden).checked, 0u);
    EXPECT_EQ(layout, before);
}

TEST_F(ProofRefreshTest, ASlowStepLeavesTheRestQueuedAndAStuckParagraphDoesNotHoldOthersUp)
{
    REQUIRE_FACE();
    // Forty waiting paragraphs; the second waits for an answer that never comes.
    document = doc::document_from_plain_text("say teh hold\n" + numbered_lines(40, "say teh word"));

    struct Case {
        const char* name;
        double step_ms;          // how far the clock moves each time the step reads it
        std::size_t first_step;  // paragraphs the first step refreshes
    };
    const Case cases[] = {
        {"time to spare: the step's own cap", 0, kStepRefreshes},
        // Read at the start and before each turn after the first: 0, 3, 6, then 9 is past 8 ms.
        {"slow: the step's time budget", 3, 3},
        // The first paragraph is always done, however slow, so every step makes progress.
        {"slower than the budget", 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context = LayoutContext{};
        *checker.answered = false;
        SharedDocLayout layout = lay_out();
        *checker.answered = true;
        proof::note_proofing_results();
        checker.checked->clear();

        RefreshBudget budget;
        budget.clock = SteppingClock{std::make_shared<double>(0), c.step_ms};
        MarksRefresh step = refresh_proof_marks(layout, document, context, options, {}, budget);
        EXPECT_EQ(step.checked, c.first_step);
        EXPECT_TRUE(step.more);
        std::size_t steps = 1;
        while (step.more && steps < 100) {
            step = refresh_proof_marks(layout, document, context, options, {}, budget);
            ++steps;
        }
        EXPECT_FALSE(step.more);
        // Every paragraph once: the stuck one went back to the tail and the others got their turn.
        std::map<std::string, int> times;
        for (const std::string& text : *checker.checked)
            ++times[text];
        EXPECT_EQ(times.size(), 41u);
        EXPECT_TRUE(std::all_of(times.begin(), times.end(), [](const auto& entry) { return entry.second == 1; }));
        const auto marked = shown(*layout);
        ASSERT_EQ(marked.size(), 41u);
        EXPECT_TRUE(marked[0].para->proof_marks.marks.empty());
        for (std::size_t i = 1; i < marked.size(); ++i)
            EXPECT_EQ(marked[i].para->proof_marks.marks, (std::vector<ProofMark>{{4, 7, false}})) << i;

        // Nothing new: the step does nothing. Another answer: only the stuck paragraph is asked.
        checker.checked->clear();
        EXPECT_EQ(refresh_proof_marks(layout, document, context, options, {}, budget).checked, 0u);
        proof::note_proofing_results();
        EXPECT_EQ(refresh_proof_marks(layout, document, context, options, {}, budget).checked, 1u);
        EXPECT_EQ(*checker.checked, (std::vector<std::string>{"say teh hold"}));
    }
}

TEST_F(ProofRefreshTest, TheCaretsParagraphAndThePagesOnScreenAreMarkedFirst)
{
    REQUIRE_FACE();
    document = doc::document_from_plain_text(numbered_lines(150, "say teh word"));
    SharedDocLayout layout = lay_out();
    ASSERT_GE(layout->pages.size(), 3u);
    *checker.answered = true;
    proof::note_proofing_results();
    checker.checked->clear();

    // A clock past both budgets at every reading: one paragraph of the caller's, one of the queue.
    RefreshBudget budget;
    budget.clock = SteppingClock{std::make_shared<double>(0), 50};
    RefreshFocus focus;
    focus.first = ParagraphPosition{doc::StoryRef::body(), {120}};
    MarksRefresh step = refresh_proof_marks(layout, document, context, options, focus, budget);
    EXPECT_EQ(step.checked, 2u);
    EXPECT_EQ(*checker.checked, (std::vector<std::string>{"say teh word 120", "say teh word 0"}));

    // The pages on screen come next, in the order given, pages past the layout passed over; each
    // step goes on round the page's paragraphs where the last one stopped.
    focus = RefreshFocus{};
    focus.priority_pages = {layout->pages.size() + 3, 1};
    std::vector<std::string> on_page;
    for (const auto& item : layout->pages[1].body)
        if (const auto* run = std::get_if<LineRun>(&item.value))
            on_page.push_back("say teh word " + std::to_string(run->path.back()));
    ASSERT_GE(on_page.size(), kPriorityRefreshes + 3);
    std::vector<std::string> firsts;
    for (int i = 0; i < 3; ++i) {
        checker.checked->clear();
        (void)refresh_proof_marks(layout, document, context, options, focus, budget);
        ASSERT_EQ(checker.checked->size(), 2u);
        EXPECT_NE(std::find(on_page.begin(), on_page.end(), checker.checked->front()), on_page.end());
        EXPECT_EQ(std::find(firsts.begin(), firsts.end(), checker.checked->front()), firsts.end());
        firsts.push_back(checker.checked->front());
    }

    // With time to spare: eight of the page's paragraphs, then the queue's up to the step's cap,
    // and nothing refreshed twice.
    budget.clock = SteppingClock{std::make_shared<double>(0), 0};
    checker.checked->clear();
    step = refresh_proof_marks(layout, document, context, options, focus, budget);
    EXPECT_EQ(step.checked, kStepRefreshes);
    EXPECT_TRUE(step.more);
    ASSERT_EQ(checker.checked->size(), kStepRefreshes);
    for (std::size_t i = 0; i < kPriorityRefreshes; ++i)
        EXPECT_NE(std::find(on_page.begin(), on_page.end(), (*checker.checked)[i]), on_page.end()) << i;
    std::vector<std::string> sorted = *checker.checked;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

}
}
