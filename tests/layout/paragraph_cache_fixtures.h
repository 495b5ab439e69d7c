#pragma once

// What the paragraph cache tests share, for the files that hold them by subject.

#include "layout/paragraph_cache.h"

#include "doc/construct.h"
#include "layout/layout_context.h"
#include "layout/para/para_layout.h"
#include "layout/spelling_marks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace calvera::layout {
namespace paragraph_cache_fixtures {

// Stands in for paragraph layout: one line, and a count of the calls.
struct CountingLayouter {
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    std::shared_ptr<std::optional<ParagraphLayoutRequest>> last =
        std::make_shared<std::optional<ParagraphLayoutRequest>>();

    std::shared_ptr<ParaLayout> operator()(const doc::Paragraph& paragraph, const ParagraphLayoutRequest& request) const;
};

// Flags every paragraph's first two bytes; the answer can be made incomplete or changed.
struct StubChecker {
    std::shared_ptr<bool> complete = std::make_shared<bool>(true);
    std::shared_ptr<std::uint64_t> end = std::make_shared<std::uint64_t>(2);
    std::shared_ptr<int> calls = std::make_shared<int>(0);

    SpellingCheck operator()(const doc::Paragraph&, const std::vector<ProofingSpan>&,
                             const std::array<std::uint8_t, 4>&) const;
};

struct ParagraphCacheTest : testing::Test {
    doc::Document document = doc::new_document();
    LayoutContext context;
    LayoutOptions options;
    LayoutState state;
    CountingLayouter layouter;
    doc::SharedBlock block = doc::share_block(doc::Block(doc::paragraph_from_text("some words", {})));

    ParagraphCacheTest();
    ~ParagraphCacheTest() override;

    SharedParaLayout lay_out(const doc::SharedBlock& b, std::optional<doc::ListLabel> label = std::nullopt);
};

}
}
