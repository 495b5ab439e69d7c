/*
 * Gives the paragraph cache tests a stub layouter, a stub checker and the fixture that wires them
 * into a layout state. The stubs keep counters and settings behind shared pointers, so every copy
 * of a stub reports to, and obeys, the same values.
 */
#include "paragraph_cache_fixtures.h"

#include <utility>

namespace calvera::layout {
namespace paragraph_cache_fixtures {

std::shared_ptr<ParaLayout> CountingLayouter::operator()(const doc::Paragraph& paragraph,
                                                         const ParagraphLayoutRequest& request) const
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

SpellingCheck StubChecker::operator()(const doc::Paragraph&, const std::vector<ProofingSpan>&,
                                      const std::array<std::uint8_t, 4>&) const
{
    ++*calls;
    // The end and completeness are read at each call, so a test can change the answer after
    // registering the stub.
    return SpellingCheck{{CheckResult{0, *end, 0}}, *complete};
}

ParagraphCacheTest::ParagraphCacheTest()
{
    state.document = &document;
    state.context = &context;
    state.options = &options;
    state.paragraph_layouter = layouter;
}

// The checker is registered through a free function, not through the state, so without this a
// test's stub would outlive its fixture.
ParagraphCacheTest::~ParagraphCacheTest() { set_paragraph_checker(nullptr); }

SharedParaLayout ParagraphCacheTest::lay_out(const doc::SharedBlock& b, std::optional<doc::ListLabel> label)
{
    return layout_paragraph_cached(state, b, nullptr, {}, std::move(label), 300);
}

}
}
