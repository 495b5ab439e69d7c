/*
 * Checks that drawings survive saving and reading in this program's own model. One test puts the
 * whole drawings document through two rounds and compares the body's objects pairwise, in order;
 * the other covers the four combinations of two anchor flags. The comparison first clears or masks
 * what a save may rename, such as story ids, media names and relationship ids, and compares what
 * those names lead to instead. Each object is therefore always passed together with the document
 * it belongs to, since its names resolve only there.
 */
#include "drawing_roundtrip_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::docx {
namespace {

using namespace drawing_roundtrip_fixtures;

// An absent id and an id without a part both give null. The pointer refers into `d.parts`, so it
// is good only while the document lives unchanged.
const doc::Part* story_part(const doc::Document& d, std::optional<std::uint32_t> id)
{
    if (!id)
        return nullptr;
    auto it = d.parts->find(*id);
    return it == d.parts->end() ? nullptr : &it->second;
}

// Joins the visible text of the top-level paragraphs without separators; other blocks add nothing,
// and a null part gives an empty string.
std::string story_text(const doc::Part* part)
{
    std::string out;
    if (part)
        for (const auto& block : part->blocks)
            if (const doc::Paragraph* p = block->paragraph())
                out += doc::visible_text(*p);
    return out;
}

// Story ids and media names are the file's own; the rest must be what was saved.
void expect_same_object(const doc::Document& a, const IO& x, const doc::Document& b, const IO& y)
{
    // A fatal assertion leaves just this call, so the caller goes on to its next object. The kinds
    // must agree before the std::get calls on `y` below, which throw on a different alternative.
    ASSERT_EQ(x.kind(), y.kind());
    if (const auto* sx = std::get_if<IO::Shape>(&x.value)) {
        IO::Shape left = *sx;
        IO::Shape right = std::get<IO::Shape>(y.value);
        const doc::Part* pa = story_part(a, left.story);
        const doc::Part* pb = story_part(b, right.story);
        ASSERT_EQ(pa == nullptr, pb == nullptr);
        if (pa) {
            EXPECT_EQ(story_text(pa), story_text(pb));
            // `next` holds the story id of the following box, which may differ between the
            // documents. Here both sides must merely have one or lack one; the full test checks
            // that the link leads to the right box.
            doc::TextBody ba = pa->body, bb = pb->body;
            EXPECT_EQ(ba.next.has_value(), bb.next.has_value());
            ba.next.reset();
            bb.next.reset();
            EXPECT_EQ(ba, bb);
        }
        // With the ids cleared in both copies, the equality below covers all the remaining fields
        // of the shape.
        left.story.reset();
        right.story.reset();
        EXPECT_EQ(left, right);
        return;
    }
    if (const auto* gx = std::get_if<IO::Group>(&x.value)) {
        const auto& gy = std::get<IO::Group>(y.value);
        EXPECT_EQ(gx->w, gy.w);
        EXPECT_EQ(gx->h, gy.h);
        EXPECT_EQ(gx->ch_w, gy.ch_w);
        EXPECT_EQ(gx->ch_h, gy.ch_h);
        EXPECT_EQ(gx->placement, gy.placement);
        EXPECT_EQ(gx->canvas, gy.canvas);
        // Must be fatal, because the loop indexes both lists by the size of the first.
        ASSERT_EQ(gx->children.size(), gy.children.size());
        for (std::size_t i = 0; i < gx->children.size(); ++i) {
            SCOPED_TRACE("member " + std::to_string(i));
            EXPECT_EQ(gx->children[i].x, gy.children[i].x);
            EXPECT_EQ(gx->children[i].y, gy.children[i].y);
            // Members go through the same comparison, so a picture or text box inside a group gets
            // the same allowance for renamed ids, at any depth.
            expect_same_object(a, gx->children[i].obj, b, gy.children[i].obj);
        }
        return;
    }
    if (const auto* ix = std::get_if<IO::Image>(&x.value)) {
        IO::Image left = *ix;
        IO::Image right = std::get<IO::Image>(y.value);
        // Compares the picture bytes, not their names. Both names must exist in their documents'
        // media, as the lookups are used without a check.
        EXPECT_EQ(*a.media->find(left.media)->second, *b.media->find(right.media)->second);
        left.media.clear();
        right.media.clear();
        EXPECT_EQ(left, right);
        return;
    }
    if (const auto* kx = std::get_if<IO::Graphic>(&x.value)) {
        // Kept ink: its markup names its parts by relationship ids the save chooses, and its
        // parts and shown picture by names the save chooses; their bytes must be what was read.
        const auto& ky = std::get<IO::Graphic>(y.value);
        EXPECT_EQ(kx->w, ky.w);
        EXPECT_EQ(kx->h, ky.h);
        EXPECT_EQ(kx->alt, ky.alt);
        EXPECT_EQ(kx->placement, ky.placement);
        const doc::Graphic& gx = *kx->graphic;
        const doc::Graphic& gy = *ky.graphic;
        EXPECT_EQ(gx.kind, gy.kind);
        EXPECT_EQ(gx.w, gy.w);
        EXPECT_EQ(gx.h, gy.h);
        ASSERT_EQ(gx.items.size(), gy.items.size());
        for (std::size_t i = 0; i < gx.items.size(); ++i) {
            const auto* ix = std::get_if<doc::GraphicItem::Image>(&gx.items[i].value);
            const auto* iy = std::get_if<doc::GraphicItem::Image>(&gy.items[i].value);
            // A picture item may pair only with a picture item. Other items hold no media name and
            // are compared whole.
            ASSERT_EQ(ix == nullptr, iy == nullptr);
            if (!ix) {
                EXPECT_EQ(gx.items[i], gy.items[i]);
                continue;
            }
            EXPECT_EQ(ix->rect, iy->rect);
            EXPECT_EQ(**a.media->get(ix->media), **b.media->get(iy->media));
        }
        ASSERT_EQ(gx.source.has_value(), gy.source.has_value());
        if (!gx.source)
            return;
        // Rewrites the kept markup into a form that does not depend on the save. For example
        // `<wp:docPr id="1" name="Ink 1"` becomes `<wp:docPr id="#" name="Ink #"`, and a quoted
        // relationship id becomes "ref0", "ref1" and so on, by its position in `refs`.
        const auto masked = [](const doc::Embedded& kept) {
            // The drawing's number is its place among the drawings of the save.
            std::string xml = kept.xml;
            for (std::string_view key : {"<wp:docPr id=\"", " name=\"Ink "})
                for (std::size_t at = xml.find(key); at != std::string::npos; at = xml.find(key, at + 1)) {
                    const std::size_t from = at + key.size();
                    // Replaces the value up to its closing quote and leaves the key in place, so
                    // the search can go on from the next character.
                    xml.replace(from, xml.find('"', from) - from, "#");
                }
            for (std::size_t i = 0; i < kept.refs.size(); ++i) {
                // The quotes are part of the search text, so rId1 does not match the beginning of
                // rId10.
                const std::string id = "\"" + kept.refs[i].id + "\"";
                for (std::size_t at = xml.find(id); at != std::string::npos; at = xml.find(id, at + 1))
                    xml.replace(at, id.size(), "\"ref" + std::to_string(i) + "\"");
            }
            return xml;
        };
        EXPECT_EQ(masked(*gx.source), masked(*gy.source));
        ASSERT_EQ(gx.source->refs.size(), gy.source->refs.size());
        // References pair by position, which fits the masking above: a reordered list would also
        // give different numbers in the markup.
        for (std::size_t i = 0; i < gx.source->refs.size(); ++i) {
            const doc::EmbeddedRef& rx = gx.source->refs[i];
            const doc::EmbeddedRef& ry = gy.source->refs[i];
            EXPECT_EQ(rx.kind, ry.kind);
            const base::Bytes* bx = a.passthrough->get(rx.target);
            const base::Bytes* by = b.passthrough->get(ry.target);
            ASSERT_TRUE(bx && by) << rx.target << " " << ry.target;
            EXPECT_EQ(**bx, **by) << rx.target;
        }
        return;
    }
    // The remaining kinds hold no names that need masking here, so they are compared directly.
    EXPECT_EQ(x, y);
}

TEST(DrawingRoundTrip, EveryKindSavesAndReadsBackEqual)
{
    const doc::Document original = drawings_document();
    const auto saved = write_docx(original);
    ASSERT_TRUE(saved) << saved.error().message();
    const auto read = read_docx(*saved);
    ASSERT_TRUE(read) << read.error().message();

    const std::vector<IO> before = body_objects(original);
    const std::vector<IO> after = body_objects(*read);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE("object " + std::to_string(i));
        expect_same_object(original, before[i], *read, after[i]);
    }
    EXPECT_EQ(read->settings->watermark, original.settings->watermark);

    // The linked boxes stay one chain, the first box holding its text.
    const auto& first_box = std::get<IO::Shape>(after[8].value);
    const auto& second_box = std::get<IO::Shape>(after[9].value);
    // Both ids come from the same read document, so they can be compared directly. This is the
    // link that expect_same_object reduces to present or absent.
    EXPECT_EQ(story_part(*read, first_box.story)->body.next, second_box.story);

    // A second save of what was read gives the same objects again.
    const auto twice = read_docx(write_docx(*read).value()).value();
    const std::vector<IO> again = body_objects(twice);
    ASSERT_EQ(again.size(), after.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE("second save, object " + std::to_string(i));
        expect_same_object(*read, after[i], twice, again[i]);
    }
}

TEST(DrawingRoundTrip, AnchorsKeepTheirCellAndOverlapFlags)
{
    struct Case {
        bool layoutInCell;
        bool allowOverlap;
    };
    // The two mixed cases tell the flags apart: if they were swapped on the way, {true, true} and
    // {false, false} would still pass.
    const Case cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    doc::Document original = doc::new_document();
    const std::string media = doc::add_media(original, std::make_shared<const std::vector<std::uint8_t>>(kPng), "png");
    std::vector<IO> objects;
    for (const Case& c : cases) {
        IO::Image picture;
        picture.media = media;
        picture.w = 40;
        picture.h = 20;
        picture.placement = anchored();
        picture.placement.layoutInCell = c.layoutInCell;
        picture.placement.allowOverlap = c.allowOverlap;
        IO object;
        object.value = std::move(picture);
        objects.push_back(std::move(object));
    }
    // The four pictures share one paragraph and one media entry, and body_objects() returns them
    // in order, so result i belongs to case i.
    original.body.push_back(doc::share_block(paragraph_of(objects, "Anchors")));

    const auto saved = write_docx(original);
    ASSERT_TRUE(saved) << saved.error().message();
    const auto read = read_docx(*saved);
    ASSERT_TRUE(read) << read.error().message();
    const std::vector<IO> after = body_objects(*read);
    ASSERT_EQ(after.size(), std::size(cases));
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& placement = std::get<IO::Image>(after[i].value).placement;
        EXPECT_EQ(placement.layoutInCell, cases[i].layoutInCell);
        EXPECT_EQ(placement.allowOverlap, cases[i].allowOverlap);
    }
}

}
}
