#include "layout/outline_visibility.h"

#include "doc/construct.h"
#include "doc/paragraph.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace calvera::layout {
namespace {

TEST(OutlineVisibility, HiddenFlags)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> levels;
        std::set<std::uint64_t> collapsed;
        std::uint8_t shown;
        std::vector<bool> hidden;
    };
    const Case cases[] = {
        {"no blocks", {}, {}, 0, {}},
        {"all shown", {1, 10, 3}, {}, 0, {false, false, false}},
        {"ten shows all", {1, 10, 3}, {}, 10, {false, false, false}},
        {"two levels", {1, 2, 3, 10, 2}, {}, 2, {false, false, true, true, false}},
        {"collapsed first", {1, 2, 10, 1, 10}, {0}, 0, {false, true, true, false, false}},
        {"inner collapse starts nothing", {1, 2, 3, 1}, {0, 1}, 0, {false, true, true, false}},
        {"equal level ends it", {1, 2, 2, 3, 2}, {2}, 0, {false, false, false, true, false}},
        {"collapsed body text", {1, 10, 10}, {1}, 0, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OutlineView view;
        view.collapsed = c.collapsed;
        view.shown_levels = c.shown;
        EXPECT_EQ(outline_hidden_flags(c.levels, &view), c.hidden);
    }
    EXPECT_EQ(outline_hidden_flags(std::vector<std::uint8_t>{1, 10}, nullptr), (std::vector<bool>{false, false}));
}

TEST(OutlineVisibility, LevelsOfBlocks)
{
    doc::Document document = doc::new_document();
    doc::BlockList blocks;
    for (const std::optional<std::uint8_t> level : {std::optional<std::uint8_t>{0}, std::optional<std::uint8_t>{8},
                                                    std::optional<std::uint8_t>{9}, std::optional<std::uint8_t>{}}) {
        doc::Paragraph paragraph = doc::paragraph_from_text("text", {});
        paragraph.edit().props().outlineLevel = level;
        blocks.push_back(doc::share_block(doc::Block(std::move(paragraph))));
    }
    blocks.push_back(doc::share_block(doc::Block(doc::Table{})));
    EXPECT_EQ(outline_levels(blocks, *document.styles), (std::vector<std::uint8_t>{1, 9, 10, 10, 10}));
}

}
}
