/*
 * Checks the frame of a converted document and its lists: core properties, the last section and
 * the numbering definitions. The builder groups consecutive list items into runs and gives a run
 * one abstract definition and one num, and the paragraphs point to the num by id and level.
 */
#include "flow_builder_fixtures.h"

#include "formats/flow/limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::formats::flow {
namespace {

using namespace flow_builder_fixtures;

TEST(BlocksToDocument, EmptyFlowGivesOneEmptyParagraphAndTheProperties)
{
    FlowDoc flow;
    flow.title = "T";
    flow.author = "A";
    flow.subject = "S";
    flow.keywords = "K";
    flow.description = "D";
    // The date has no seconds and must come through as the same text.
    flow.created = "2024-01-02T03:04";
    doc::SectionProps section;
    section.pageW = 500;
    const auto document = blocks_to_document(flow, section);
    ASSERT_EQ(document.body.size(), 1u);
    EXPECT_EQ(para_at(document, 0).text(), "");
    EXPECT_EQ(document.lastSection.pageW, 500);
    EXPECT_TRUE(document.numbering->abstracts.empty());
    const auto& core = *document.core;
    EXPECT_EQ(core.title, "T");
    EXPECT_EQ(core.creator, "A");
    EXPECT_EQ(core.subject, "S");
    EXPECT_EQ(core.keywords, "K");
    EXPECT_EQ(core.description, "D");
    EXPECT_EQ(core.created, "2024-01-02T03:04");
}

TEST(BlocksToDocument, EveryListRunGetsItsOwnDefinition)
{
    struct Case {
        std::string_view name;
        std::vector<FlowBlock> blocks;
        std::size_t lists;
    };
    // A run ends at a block that isn't a list item, or when the kind changes at the same level. A
    // change of kind at a deeper level doesn't end it: ordered, bullet at level 1, ordered is one
    // list.
    Case cases[] = {
        {"bullets then numbers",
         {list_item("a", ListKind::Bullet, 0), list_item("b", ListKind::Ordered, 0)},
         2},
        {"bullets interrupted",
         {list_item("a", ListKind::Bullet, 0), text_para("p"), list_item("b", ListKind::Bullet, 0)},
         2},
        {"nested kinds stay one run",
         {list_item("a", ListKind::Ordered, 0), list_item("b", ListKind::Bullet, 1),
          list_item("c", ListKind::Ordered, 0)},
         1},
        {"a table ends the run",
         {list_item("a", ListKind::Bullet, 0), nested_tables(1, "t"), list_item("b", ListKind::Bullet, 0)},
         2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const auto document = build(std::move(c.blocks));
        EXPECT_EQ(document.numbering->abstracts.size(), c.lists);
        EXPECT_EQ(document.numbering->nums.size(), c.lists);
    }
}

TEST(BlocksToDocument, ListLevelsFollowTheFirstItemOfEachLevel)
{
    // Level 12 is past the last of the nine levels and lands on index 8.
    const auto document = build({list_item("a", ListKind::Ordered, 0), list_item("b", ListKind::Bullet, 1),
                                 list_item("deep", ListKind::Ordered, 12)});
    const auto& numbering = *document.numbering;
    ASSERT_EQ(numbering.abstracts.size(), 1u);
    // Abstract ids count from 0 but num ids from 1, so the paragraph below refers to num 1.
    EXPECT_EQ(numbering.abstracts[0].id, 0u);
    EXPECT_EQ(numbering.nums[0].id, 1u);
    const auto& levels = numbering.abstracts[0].levels;
    ASSERT_EQ(levels.size(), 9u);
    EXPECT_EQ(levels[0].format, doc::NumFormat::Decimal);
    EXPECT_EQ(levels[1].format, doc::NumFormat::Bullet);
    // Ordered levels take their format from the depth, in steps of three: 0 and 3 are decimal, 2
    // and 8 lower roman.
    EXPECT_EQ(levels[2].format, doc::NumFormat::LowerRoman);
    EXPECT_EQ(levels[3].format, doc::NumFormat::Decimal);
    EXPECT_EQ(levels[8].format, doc::NumFormat::LowerRoman);
    EXPECT_EQ(para_at(document, 0).props().style, "ListParagraph");
    EXPECT_EQ(para_at(document, 2).props().numbering, (doc::NumRef{1, 8}));
}

TEST(ListLevelsFromTemplates, MissingTemplateLevelsAreDefaults)
{
    // Templates for three of nine levels: levels 0 to 2 keep "%1)", and levels 3 to 8 fall back to
    // the default "%1.".
    std::vector<doc::Level> numbered(3);
    for (auto& level : numbered)
        level.text = "%1)";
    RecordedListKinds recorded;
    recorded.fill(ListKind::Ordered);
    const auto levels = list_levels_from_templates(numbered, {}, recorded, ListKind::Ordered, 0, 9);
    ASSERT_EQ(levels.size(), 9u);
    EXPECT_EQ(levels[2].text, "%1)");
    EXPECT_EQ(levels[3].text, "%1.");
    EXPECT_EQ(levels[8].text, "%1.");
    // The last two arguments are a half-open range of levels, so 5 to 5 is empty while 0 to 9
    // gives nine.
    EXPECT_TRUE(list_levels_from_templates(numbered, {}, recorded, ListKind::Ordered, 5, 5).empty());
}

}
}
