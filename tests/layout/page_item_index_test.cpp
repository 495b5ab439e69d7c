/*
 * Checks the index that leads from a story and block path to the body line runs showing that
 * paragraph. Pages are filled first, build_layout_index then runs once, and find is given the same
 * page list the index was built from. The larger test takes its expected results from a plain scan
 * of the body lists.
 */
#include "layout/doc_layout.h"
#include "layout/page_item.h"
#include "layout/para/para_layout.h"

#include "page_item_fixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace calvera::layout {
namespace {

using namespace page_item_fixtures;

TEST(BuildLayoutIndex, BodyLineRunsInPageAndListOrder)
{
    DocLayout layout;
    layout.pages.resize(2);
    auto first = run_of(nullptr, 0, 1);
    first.path = {0};
    auto second = first;
    second.path = {1};
    layout.pages[0].body = {Fill{}, first, second};
    layout.pages[1].body = {first};
    // This run has path {1} too, but sits in a header, so the lookup below must give the body's
    // run alone.
    layout.pages[1].header = {second};
    build_layout_index(layout);
    const auto runs = [&](doc::StoryRef story, const doc::BlockPath& path) {
        const auto found = layout.index.find(layout.pages, story, path);
        return std::vector<ItemRef>(found.begin(), found.end());
    };
    ASSERT_EQ(layout.index.size(), 2u);
    // A reference is page, then item: the Fill takes item 0 on page 0, which puts the first run at
    // {0, 1}.
    EXPECT_EQ(runs(doc::StoryRef::body(), {0}), (std::vector<ItemRef>{{0, 1}, {1, 0}}));
    EXPECT_EQ(runs(doc::StoryRef::body(), {1}), (std::vector<ItemRef>{{0, 2}}));
    EXPECT_TRUE(runs(doc::StoryRef::body(), {2}).empty());
    EXPECT_TRUE(runs(doc::StoryRef::part(1), {0}).empty());
    EXPECT_TRUE(runs(doc::StoryRef::body(), {0, 0}).empty());
}

// Enough paragraphs that slots collide and probe on, split over pages, in the body, in cells and
// in a part: every one is found with its runs in page and list order, and nothing else is.
TEST(BuildLayoutIndex, FindsWhatAScanOfTheBodyListsFinds)
{
    DocLayout layout;
    layout.pages.resize(40);
    std::vector<std::pair<doc::StoryRef, doc::BlockPath>> keys;
    for (std::uint32_t k = 0; k < 600; ++k) {
        const doc::StoryRef story = k % 7 == 3 ? doc::StoryRef::part(k % 5) : doc::StoryRef::body();
        // No two k give the same path, so the index must end up with exactly 600 entries. Parts
        // run from 0 to 4.
        doc::BlockPath path = k % 4 == 1 ? doc::BlockPath{k / 4, 1, 0, 2} : doc::BlockPath{k};
        keys.emplace_back(story, path);
        auto run = run_of(nullptr, 0, 1);
        run.story = story;
        run.path = path;
        // Most paragraphs on one page, every ninth on three, every thirteenth also twice on a page.
        const std::size_t page = k * 40 / 600;
        layout.pages[page].body.push_back(run);
        if (k % 13 == 0)
            layout.pages[page].body.push_back(run);
        if (k % 9 == 0 && page + 2 < 40) {
            // Inserting in front shifts the items already there, so references are right only if
            // the index is built after the last insertion. Paragraph 0 ends up with four runs: two
            // on page 0 and one each on pages 1 and 2.
            layout.pages[page + 1].body.insert(layout.pages[page + 1].body.begin(), run);
            layout.pages[page + 2].body.insert(layout.pages[page + 2].body.begin(), Fill{});
            layout.pages[page + 2].body.insert(layout.pages[page + 2].body.begin(), run);
        }
    }
    build_layout_index(layout);
    EXPECT_EQ(layout.index.size(), keys.size());
    const auto scan = [&](doc::StoryRef story, const doc::BlockPath& path) {
        std::vector<ItemRef> out;
        for (std::size_t p = 0; p < layout.pages.size(); ++p) {
            // The const view reads the page without asking for a writable one.
            const auto& body = std::as_const(layout.pages)[p].body;
            for (std::size_t i = 0; i < body.size(); ++i) {
                const auto* run = body[i].get_if<LineRun>();
                if (run && run->story == story && run->path == path)
                    out.push_back({p, i});
            }
        }
        return out;
    };
    for (const auto& [story, path] : keys) {
        const auto found = layout.index.find(layout.pages, story, path);
        EXPECT_EQ(std::vector<ItemRef>(found.begin(), found.end()), scan(story, path));
    }
    EXPECT_TRUE(layout.index.find(layout.pages, doc::StoryRef::body(), {600}).empty());
    // Path {3} exists, but in part 3, so the story has to be compared as well as the path.
    EXPECT_TRUE(layout.index.find(layout.pages, doc::StoryRef::part(9), {3}).empty());
    // The index still knows body path {0}; with no pages to refer to, the result must be empty.
    EXPECT_TRUE(layout.index.find(PageList{}, doc::StoryRef::body(), {0}).empty());
}

}
}
