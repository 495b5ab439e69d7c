/*
 * Checks the narrowest and widest widths that a paragraph's content asks of a table column. The
 * first test measures hand-built clusters directly; the second goes through the layouter and the
 * context, and shows that a repeated question is answered without laying the paragraph out again.
 */
#include "layout/table/content_widths.h"

#include "table_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvera::layout {
namespace {

ParaLayout clusters(std::vector<std::pair<ClusterKind, float>> list, std::vector<std::size_t> breaks = {})
{
    ParaLayout para;
    for (const auto& [kind, advance] : list) {
        Cluster c;
        c.kind = kind;
        c.advance = advance;
        para.clusters.push_back(c);
    }
    // Each break is an index into the list and must be less than its size.
    for (const auto b : breaks)
        para.clusters[b].break_after = true;
    return para;
}

TEST(ContentWidths, PiecesAndLines)
{
    using K = ClusterKind;
    struct Case {
        const char* name;
        ParaLayout para;
        ContentWidths widths;
    };
    // The first width is the widest unbreakable piece, the second the widest line. Two words give
    // max(30, 25) = 30 and 30 + 5 + 25 = 60; spaces at the end of a line add nothing. A manual
    // break splits the line, so both widths are 45, while a break after a cluster only splits the
    // piece: 15 and 10 + 15 = 25. The huge advance is held to 100000, and the NaN must not spread
    // into the sum.
    const Case cases[] = {
        {"nothing", clusters({}), {0, 0}},
        {"two words", clusters({{K::Text, 30}, {K::Space, 5}, {K::Text, 25}}), {30, 60}},
        {"trailing spaces", clusters({{K::Text, 30}, {K::Space, 5}, {K::Space, 5}}), {30, 30}},
        {"manual break", clusters({{K::Text, 30}, {K::LineBreak, 0}, {K::Text, 45}}), {45, 45}},
        {"break after a cluster", clusters({{K::Text, 10}, {K::Text, 15}}, {0}), {15, 25}},
        {"huge and broken advances", clusters({{K::Text, 1e9F}, {K::Text, NAN}, {K::Text, -5}}), {100000, 100000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cluster_content_widths(c.para), c.widths);
    }
}

TEST(ContentWidths, CachedUnderTheKeyWithIndents)
{
    test::TableFixture f;
    int calls = 0;
    // The indents are put on the finished layout and not on the paragraph, so the widths can take
    // them in only from the layout's format. The counter shows how often a layout was really made.
    f.state.paragraph_layouter = [&](const doc::Paragraph& p, const ParagraphLayoutRequest& r) {
        ++calls;
        auto para = test::stub_paragraph(p, r);
        para->format.indentLeft = 36;
        para->format.indentFirst = -10;
        return para;
    };
    const doc::Paragraph paragraph = doc::paragraph_from_text("xxx xxxxx", {});
    const ContentWidths first = paragraph_content_widths(f.state, paragraph, nullptr, std::nullopt, 100000);
    EXPECT_EQ(first, (ContentWidths{41, 44}));
    EXPECT_EQ(f.context.cache_misses, 1u);
    // The miss is counted, but the layout made for measuring is not left among the paragraph
    // layouts.
    EXPECT_TRUE(f.context.paragraph_cache.empty());
    // The same paragraph and the same arguments must lead to the same key, so this call is a hit
    // and the layouter stays at one call.
    const ContentWidths second = paragraph_content_widths(f.state, paragraph, nullptr, std::nullopt, 100000);
    EXPECT_EQ(second, first);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f.context.cache_hits, 1u);
}

}
}
