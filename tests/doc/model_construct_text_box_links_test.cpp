// Linked text boxes: the chains their links make, and the boxes no shape shows any more.

#include "model_construct_fixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

using namespace model_construct_fixtures;

TEST(TextBoxChains, FollowLinksFromHeads)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::optional<std::uint32_t>>> boxes;
        std::vector<std::vector<std::uint32_t>> chains;
    };
    const Case cases[] = {
        {"cycle", {{3, 4}, {4, 3}}, {}},
        {"two into one", {{3, 4}, {4, std::nullopt}, {5, 4}}, {{3, 4}}},
        {"three long", {{1, 2}, {2, 3}, {3, std::nullopt}}, {{1, 2, 3}}},
        {"self link", {{1, 1}}, {}},
        {"dangling", {{1, 9}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document doc = new_document();
        for (const auto& [id, next] : c.boxes)
            add_text_box(doc, id, next);
        EXPECT_EQ(part_link_chains(doc), c.chains);
    }
    Document doc = new_document();
    add_text_box(doc, 1, 2);
    add_text_box(doc, 2, std::nullopt);
    EXPECT_EQ(text_box_chain_of(doc, 2), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(text_box_chain_of(doc, 7), std::nullopt);
}

TEST(TextBoxes, OrphansAreRemovedAndTheirLinksCleared)
{
    Document doc = doc_with({para_with("ab", {{1, shape_showing(2)}})});
    add_text_box(doc, 2, 3);
    add_text_box(doc, 3, std::nullopt);  // shown by nothing
    add_text_box(doc, 4, std::nullopt);  // shown from inside box 2
    doc.parts.make_mut().get(2)->blocks = {para_with("x", {{0, shape_showing(4)}})};

    remove_orphan_text_boxes(doc);
    EXPECT_TRUE(doc.parts->contains(2));
    EXPECT_TRUE(doc.parts->contains(4));
    EXPECT_FALSE(doc.parts->contains(3));
    EXPECT_FALSE(doc.parts->get(2)->body.next.has_value());

    // A shape deleted from the body takes its text boxes along at the next clean-up.
    doc.body = {para("gone")};
    remove_orphan_text_boxes(doc);
    EXPECT_TRUE(doc.parts->empty());
}
