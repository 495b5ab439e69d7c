/*
 * Covers the steps that run once the content has been read: linking text boxes into chains,
 * handing over the watermark, filling empty stories and settling the names of moves. The first
 * three tests set up a ReaderContext by hand, run the step and inspect ctx.doc. The move test
 * reads a whole body instead, because its outcome depends on the ranges met while reading.
 */
#include "docx/read/read_fixups.h"

#include "doc/styles/builtin_styles.h"
#include "doc/construct.h"
#include "doc/styles/style_sheet.h"
#include "doc/table.h"
#include "docx/collect.h"
#include "docx/read/read_media.h"
#include "read_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using IO = doc::InlineObject;
using test::paragraph_at;
using test::read_body;
using test::Related;

// --- Closing steps ----------------------------------------------------------------------------

doc::Document with_text_boxes(std::initializer_list<std::uint32_t> ids)
{
    // The parts are put in under chosen ids rather than added one by one, so that the link records
    // can name them.
    doc::Document d = doc::new_document();
    for (std::uint32_t id : ids)
        d.parts.make_mut().insert_or_assign(id, doc::Part{doc::PartKind::TextBox, {}, {}});
    return d;
}

// Gives nothing both for a part without a successor and for a part that does not exist, so it
// can't tell the two apart.
std::optional<std::uint32_t> next_of(const doc::Document& d, std::uint32_t id)
{
    const doc::Part* part = d.parts->get(id);
    return part ? part->body.next : std::nullopt;
}

TEST(LinkTextBoxChains, LinksEachChainFromItsFirstBox)
{
    struct Case {
        std::string name;
        std::vector<TextBoxLink> links;
        std::vector<std::pair<std::uint32_t, std::optional<std::uint32_t>>> expected;
    };
    // A record holds chain, place in the chain and part id. In the first case the places 0, 1, 2
    // belong to parts 5, 9, 7, giving 5 to 9 to 7 whatever the order of the records. A chain with
    // no record at place 0 is not linked at all. A record at place 0 whose part is missing still
    // starts its chain, so the boxes after it are joined: 5 to 9.
    const Case cases[] = {
        {"in sequence order", {{1, 2, 7}, {1, 0, 5}, {1, 1, 9}}, {{5, 9}, {9, 7}, {7, std::nullopt}}},
        {"a repeated place keeps the first", {{1, 0, 5}, {1, 1, 9}, {1, 1, 7}}, {{5, 9}, {9, std::nullopt}, {7, std::nullopt}}},
        {"a chain without its first box", {{1, 1, 5}, {1, 2, 9}}, {{5, std::nullopt}, {9, std::nullopt}}},
        {"two chains", {{2, 0, 7}, {1, 0, 5}, {2, 1, 8}, {1, 1, 9}}, {{5, 9}, {7, 8}, {9, std::nullopt}, {8, std::nullopt}}},
        {"a single record", {{1, 0, 5}}, {{5, std::nullopt}}},
        {"a missing part is skipped", {{1, 0, 42}, {1, 1, 5}, {1, 2, 9}}, {{5, 9}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PartTable package;
        ReaderContext ctx(package, with_text_boxes({5, 7, 8, 9}));
        ctx.textBoxLinks = c.links;
        link_text_box_chains(ctx);
        // The records are used up by the step, even those that led to no link.
        EXPECT_TRUE(ctx.textBoxLinks.empty());
        for (const auto& [id, next] : c.expected)
            EXPECT_EQ(next_of(ctx.doc, id), next) << "part " << id;
        // Linking must not create the part that a record names in vain.
        EXPECT_FALSE(ctx.doc.parts->contains(42));
    }
}

TEST(LinkTextBoxChains, ALongChainStopsAtItsLimit)
{
    PartTable package;
    ReaderContext ctx(package, doc::new_document());
    // Place i belongs to part i + 1, so 300 boxes run from part 1 to part 300. The chain holds at
    // most 256 of them: part 255 still leads to 256, which is the last. The boxes beyond stay
    // unlinked and do not form a second chain.
    for (std::uint32_t i = 0; i < 300; ++i) {
        ctx.doc.parts.make_mut().insert_or_assign(i + 1, doc::Part{doc::PartKind::TextBox, {}, {}});
        ctx.textBoxLinks.push_back({3, i, i + 1});
    }
    link_text_box_chains(ctx);
    EXPECT_EQ(next_of(ctx.doc, 1), 2u);
    EXPECT_EQ(next_of(ctx.doc, 255), 256u);
    EXPECT_EQ(next_of(ctx.doc, 256), std::nullopt);
    EXPECT_EQ(next_of(ctx.doc, 257), std::nullopt);
}

TEST(CloseRead, HandsOverTheWatermarkAndRepairsEmptyStories)
{
    doc::Watermark confidential{"CONFIDENTIAL", "Arial", doc::Rgb{0xFF, 0, 0}, true, true};
    for (bool with_watermark : {true, false}) {
        SCOPED_TRACE(with_watermark ? "watermark" : "none");
        PartTable package;
        doc::Document start = doc::new_document();
        // Leaves the document without a single block, so the paragraph found at the end can come
        // from close_read alone.
        start.body.clear();
        ReaderContext ctx(package, std::move(start));
        if (with_watermark)
            ctx.watermark = confidential;
        close_read(ctx);
        // With no watermark read, the setting must stay as a new document has it.
        EXPECT_EQ(ctx.doc.settings->watermark,
                  with_watermark ? std::optional<doc::Watermark>(confidential) : doc::new_document().settings->watermark);
        ASSERT_EQ(ctx.doc.body.size(), 1u);
        EXPECT_TRUE(ctx.doc.body[0]->is_paragraph());
    }
}

TEST(CloseRead, MoveNamesNeedBothRangesOpenedAndClosed)
{
    const std::string attrs = "w:author=\"A\" w:date=\"2024-01-01T00:00:00Z\"";
    // The range markers pair up by id (1 here, 3 in the other helper), while ids 2 and 4 belong to
    // the revisions inside. The shared name "m" is what ties the two halves of the move together.
    auto from = [&](bool end) {
        return "<w:moveFromRangeStart w:id=\"1\" w:name=\"m\" " + attrs + "/><w:moveFrom w:id=\"2\" " + attrs +
               "><w:r><w:t>x</w:t></w:r></w:moveFrom>" + (end ? "<w:moveFromRangeEnd w:id=\"1\"/>" : "");
    };
    auto to = [&](bool end) {
        return "<w:moveToRangeStart w:id=\"3\" w:name=\"m\" " + attrs + "/><w:moveTo w:id=\"4\" " + attrs +
               "><w:r><w:t>x</w:t></w:r></w:moveTo>" + (end ? "<w:moveToRangeEnd w:id=\"3\"/>" : "");
    };
    struct Case {
        std::string name;
        std::string body;
        bool kept;
    };
    // One range left open is enough to take the name from both halves, the complete one included,
    // since a named move needs its source and its destination. The revisions themselves remain.
    const Case cases[] = {
        {"complete move", "<w:p>" + from(true) + "</w:p><w:p>" + to(true) + "</w:p>", true},
        {"moveTo range never ends", "<w:p>" + from(true) + "</w:p><w:p>" + to(false) + "</w:p>", false},
        {"moveFrom range never ends", "<w:p>" + from(false) + "</w:p><w:p>" + to(true) + "</w:p>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_body(c.body);
        // Without this the loop below would pass on a read that lost the revisions.
        ASSERT_FALSE(doc.revisions->empty());
        for (const auto& rev : *doc.revisions)
            EXPECT_EQ(rev.move_name.has_value(), c.kept);
    }
}

}
}
