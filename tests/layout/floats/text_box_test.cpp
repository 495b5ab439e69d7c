// A text box's text inside its box on the page, and the text of a chain of linked boxes flowing
// from box to box.

#include "../page_driver_fixtures.h"

#include "layout/floats/text_box.h"
#include "layout/para/para_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

using namespace page_driver_fixtures;

const std::string kBoxText =
    "The text of a linked chain starts in its first box and goes on in the next one where the first "
    "is full, and so on to the last box of the chain, which shows what the others left of it.";

doc::InlineObject text_box(std::uint32_t story, float x, float y, float w, float h)
{
    doc::InlineObject::Shape shape;
    shape.kind = doc::ShapeKind::TextBox;
    shape.w = w;
    shape.h = h;
    shape.story = story;
    shape.placement.wrap = doc::WrapKind::InFrontOfText;
    shape.placement.hRel = doc::RelFrom::Page;
    shape.placement.vRel = doc::RelFrom::Page;
    shape.placement.x = x;
    shape.placement.y = y;
    doc::InlineObject object;
    object.value = std::move(shape);
    return object;
}

// The line runs of one part's story on the page, in the order they were placed.
std::vector<const LineRun*> story_runs(const LayoutPage& page, std::uint32_t part)
{
    std::vector<const LineRun*> out;
    for (const auto* run : runs(page.body))
        if (run->story == doc::StoryRef::part(part))
            out.push_back(run);
    return out;
}

TEST(TextBox, ItsTextStandsInsideTheInsetsAtTheBoxAlignment)
{
    REQUIRE_FACE();
    struct Case {
        const char* name;
        doc::TextBodyAnchor anchor;
        std::optional<std::array<std::uint32_t, 4>> inset;
        float x;      // of the text's left edge
        float y;      // of its first line's top, below the box's top at 200
    };
    const Case cases[] = {
        {"default insets, top", doc::TextBodyAnchor::Top, std::nullopt, 100 + 7.2F, 200 + 3.6F},
        {"own insets", doc::TextBodyAnchor::Top, std::array<std::uint32_t, 4>{127000, 254000, 0, 0}, 110, 220},
        {"an inset beyond the bound", doc::TextBodyAnchor::Top, std::array<std::uint32_t, 4>{30000000, 0, 0, 0},
         100 + 1584, 200},
        {"bottom", doc::TextBodyAnchor::Bottom, std::array<std::uint32_t, 4>{0, 0, 0, 0}, 100, 200 + 100 - 12},
        {"centre", doc::TextBodyAnchor::Center, std::array<std::uint32_t, 4>{0, 0, 0, 0}, 100, 200 + 44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc::Document document = letter();
        const std::uint32_t part = add_part(document, doc::PartKind::TextBox, para({.text = "Boxed"}));
        auto& body = document.parts.make_mut().get(part)->body;
        body.anchor = c.anchor;
        body.inset = c.inset;
        doc::Paragraph anchor = para({.lines = 1});
        ASSERT_TRUE(doc::insert_object_in_paragraph(anchor, 0, text_box(part, 100, 200, 200, 100), text_props()));
        add(document, std::move(anchor));
        const DocLayout layout = lay_out(document);
        const auto boxed = story_runs(layout.pages[0], part);
        ASSERT_EQ(boxed.size(), 1U);
        EXPECT_NEAR(boxed[0]->origin.x, c.x, 0.01);
        EXPECT_NEAR(boxed[0]->origin.y, c.y, 0.01);
    }
}

TEST(TextBox, TextPastTheFootIsCutUnlessTheBoxGrows)
{
    REQUIRE_FACE();
    for (const bool grows : {false, true}) {
        SCOPED_TRACE(grows ? "auto fit" : "fixed");
        doc::Document document = letter();
        const std::uint32_t part = add_part(document, doc::PartKind::TextBox, para({.lines = 10}));
        document.parts.make_mut().get(part)->body.autoFit = grows;
        doc::Paragraph anchor = para({.lines = 1});
        ASSERT_TRUE(doc::insert_object_in_paragraph(anchor, 0, text_box(part, 100, 200, 200, 50), text_props()));
        add(document, std::move(anchor));
        const DocLayout layout = lay_out(document);
        const auto boxed = story_runs(layout.pages[0], part);
        ASSERT_EQ(boxed.size(), 1U);
        const auto shown = boxed[0]->end_line - boxed[0]->first_line;
        // 50 pt less 7.2 of insets leaves room for three 12 pt lines.
        EXPECT_EQ(shown, grows ? 10U : 3U);
    }
}

TEST(TextBox, AChainOfThreeBoxesFlowsItsTextThroughAll)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    // Boxes of different widths, so that each lays the chain's text out at its own line length.
    const std::uint32_t first = add_part(document, doc::PartKind::TextBox, para({.text = kBoxText}));
    const std::uint32_t second = add_part(document, doc::PartKind::TextBox, para({}));
    const std::uint32_t third = add_part(document, doc::PartKind::TextBox, para({}));
    {
        auto& parts = document.parts.make_mut();
        parts.get(first)->body.next = second;
        parts.get(second)->body.next = third;
        parts.get(second)->blocks.clear();
        parts.get(third)->blocks.clear();
    }
    doc::Paragraph anchor = para({.lines = 1});
    ASSERT_TRUE(doc::insert_object_in_paragraph(anchor, 0, text_box(first, 100, 100, 200, 40), text_props()));
    ASSERT_TRUE(doc::insert_object_in_paragraph(anchor, 3, text_box(second, 100, 300, 160, 40), text_props()));
    ASSERT_TRUE(doc::insert_object_in_paragraph(anchor, 6, text_box(third, 100, 500, 300, 200), text_props()));
    add(document, std::move(anchor));
    const DocLayout layout = lay_out(document);
    const auto slices = story_runs(layout.pages[0], first);
    ASSERT_EQ(slices.size(), 3U) << "one piece of the chain's text in each box";
    // Each box takes the text up exactly where the one before it stopped, and the last shows the rest.
    std::size_t shown = 0;
    for (std::size_t k = 0; k < slices.size(); ++k) {
        SCOPED_TRACE(k);
        const LineRun& run = *slices[k];
        ASSERT_LT(run.first_line, run.end_line);
        EXPECT_NEAR(run.origin.y, 100 + 200 * static_cast<float>(k) + kTextBoxTopInset, 0.01);
        EXPECT_EQ(run.para->text_len, kBoxText.size() - shown) << "laid out from where the box before stopped";
        EXPECT_EQ(run.para->lines[run.first_line].start, 0U);
        shown += run.para->lines[run.end_line - 1].end;
        if (k < 2) {
            EXPECT_EQ(run.end_line - run.first_line, 2U) << "two lines fit a 40 pt box";
        }
    }
    EXPECT_EQ(shown, kBoxText.size());
}

// Each box of a long chain is laid out once: a box takes up the text where the run state says the
// box before it stopped, rather than laying out the whole chain before it again.
TEST(TextBox, ALongChainLaysOutEachBoxOnce)
{
    REQUIRE_FACE();
    constexpr std::uint32_t kBoxes = 16;
    doc::Document document = letter();
    std::string text;
    for (std::uint32_t i = 0; i < kBoxes; ++i)
        text += kBoxText.substr(0, 60) + ". ";
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < kBoxes; ++i)
        ids.push_back(add_part(document, doc::PartKind::TextBox, para({.text = i == 0 ? text : std::string()})));
    {
        auto& parts = document.parts.make_mut();
        for (std::uint32_t i = 0; i + 1 < kBoxes; ++i)
            parts.get(ids[i])->body.next = ids[i + 1];
        for (std::uint32_t i = 1; i < kBoxes; ++i)
            parts.get(ids[i])->blocks.clear();
    }
    doc::Paragraph anchor = para({.lines = 1});
    for (std::uint32_t i = 0; i < kBoxes; ++i) {
        ASSERT_TRUE(doc::insert_object_in_paragraph(anchor, 3 * i, text_box(ids[i], 100, 40 + 40 * i, 200, 26),
                                                    text_props()));
    }
    add(document, std::move(anchor));
    LayoutContext context;
    const DocLayout layout = lay_out(document, context);
    const auto slices = story_runs(layout.pages[0], ids[0]);
    ASSERT_EQ(slices.size(), kBoxes);
    std::size_t shown = 0;
    for (const auto* run : slices) {
        EXPECT_EQ(run->para->text_len, text.size() - shown);
        shown += run->para->lines[run->end_line - 1].end;
    }
    // Laying the chain out again for every box would look up about kBoxes² / 2 paragraph layouts.
    EXPECT_LT(context.cache_hits + context.cache_misses, 4 * kBoxes);
}

TEST(TextBox, AMemberOfATurnedGroupShowsItsTextInItsTurnedBox)
{
    REQUIRE_FACE();
    doc::Document document = letter();
    const std::uint32_t part = add_part(document, doc::PartKind::TextBox, para({.text = "In a group"}));
    doc::InlineObject member = text_box(part, 0, 0, 100, 50);
    doc::InlineObject::Group group;
    group.w = 200;
    group.h = 100;
    group.ch_w = 200;
    group.ch_h = 100;
    group.children = {{100, 0, member}};  // the right half's upper half
    group.placement.wrap = doc::WrapKind::InFrontOfText;
    group.placement.hRel = doc::RelFrom::Page;
    group.placement.vRel = doc::RelFrom::Page;
    group.placement.x = 100;
    group.placement.y = 300;
    group.placement.rot = 180;
    doc::InlineObject object;
    object.value = std::move(group);
    doc::Paragraph anchor = para({.lines = 1});
    ASSERT_TRUE(doc::insert_object_in_paragraph(anchor, 0, std::move(object), text_props()));
    add(document, std::move(anchor));
    const DocLayout layout = lay_out(document);
    ASSERT_TRUE(story_runs(layout.pages[0], part).empty()) << "the text turns with its box, in a turned group";
    const Group* turned = nullptr;
    for (const auto& item : layout.pages[0].body)
        if (const auto* g = item.get_if<Group>())
            turned = g;
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->transform, (Spin{180, false, false}));
    const auto boxed = runs(turned->children);
    ASSERT_EQ(boxed.size(), 1U);
    // Turned half a turn about the group's centre (200, 350): the member's box moves from
    // (200, 300) to (100, 350), and its text starts inside its insets there, turned about the
    // box's centre.
    EXPECT_EQ(turned->rect, (Rect{100, 350, 100, 50}));
    EXPECT_NEAR(boxed[0]->origin.x, 100 + kTextBoxSideInset, 0.01);
    EXPECT_NEAR(boxed[0]->origin.y, 350 + kTextBoxTopInset, 0.01);
}

// A turned or upside-down shape carries its text with it; a shape mirrored left to right keeps its
// text readable and unturned.
TEST(TextBox, TextTurnsWithItsShape)
{
    REQUIRE_FACE();
    struct Case {
        float rot;
        bool flip_h, flip_v;
        float turned;  // 0: the text is not turned
    };
    const Case cases[] = {{30, false, false, 30}, {0, true, false, 0}, {0, false, true, 180}, {-90, false, false, 270}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rot);
        doc::Document document = letter();
        const std::uint32_t part = add_part(document, doc::PartKind::TextBox, para({.text = "Turned"}));
        doc::InlineObject box = text_box(part, 100, 200, 200, 100);
        auto& placement = std::get<doc::InlineObject::Shape>(box.value).placement;
        placement.rot = c.rot;
        placement.flipH = c.flip_h;
        placement.flipV = c.flip_v;
        doc::Paragraph anchor = para({.lines = 1});
        ASSERT_TRUE(doc::insert_object_in_paragraph(anchor, 0, std::move(box), text_props()));
        add(document, std::move(anchor));
        const DocLayout layout = lay_out(document);
        const Group* turned = nullptr;
        for (const auto& item : layout.pages[0].body)
            if (const auto* g = item.get_if<Group>())
                turned = g;
        if (c.turned == 0) {
            EXPECT_EQ(turned, nullptr);
            EXPECT_EQ(story_runs(layout.pages[0], part).size(), 1U);
            continue;
        }
        ASSERT_TRUE(turned);
        EXPECT_NEAR(turned->transform.deg, c.turned, 1e-3);
        EXPECT_EQ(turned->rect, (Rect{100, 200, 200, 100}));
        EXPECT_EQ(runs(turned->children).size(), 1U);
    }
}

}
}
