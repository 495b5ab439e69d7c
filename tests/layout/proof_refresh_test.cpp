#include "layout/proof_refresh.h"

#include "page_driver_fixtures.h"

#include "doc/construct.h"
#include "layout/layout_context.h"
#include "layout/page_driver.h"
#include "layout/para/para_layout.h"
#include "layout/spelling_marks.h"
#include "proof/proofing_generation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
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
        check.complete = *answered;
        if (*answered)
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

}
}
