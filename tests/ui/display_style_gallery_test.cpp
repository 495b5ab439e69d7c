// The quick-style gallery of the Home tab in the window's own frames: each tile shows its style as
// the document's layout draws it, a click applies the style, and the scroll column pages through
// the styles and opens the Styles pane.

#include "display_fixtures.h"
#include "ui/canvas/canvas.h"

#include "doc/paragraph.h"
#include "doc/story.h"
#include "doc/styles/style_sheet.h"
#include "engine/executor.h"
#include "test_paths.h"
#include "ui/ribbon/document_preview.h"
#include "ui/ribbon/style_gallery.h"

#include <gtest/gtest.h>

#include <set>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

class StyleGallery : public RibbonInProcess {
protected:
    void click_at(const WidgetRecord& w)
    {
        control("ui.click", json::Value::object({{"x", (w.rect.min.x + w.rect.max.x) / 2},
                                                 {"y", (w.rect.min.y + w.rect.max.y) / 2}}));
        (void)settle();
    }

    // The picture's place in a tile: 3 in from the leading edge, 4 below the top, 68 x 32.
    static std::vector<std::uint8_t> picture_pixels(const CapturedFrame& frame, const Rect& tile)
    {
        std::vector<std::uint8_t> out;
        const int x0 = static_cast<int>(tile.min.x) + 3, y0 = static_cast<int>(tile.min.y) + 4;
        for (int y = y0; y < y0 + 32; ++y) {
            for (int x = x0; x < x0 + 68; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
                out.insert(out.end(), frame.rgba.begin() + static_cast<std::ptrdiff_t>(at),
                           frame.rgba.begin() + static_cast<std::ptrdiff_t>(at + 3));
            }
        }
        return out;
    }

    static std::size_t distinct_pixels(const std::vector<std::uint8_t>& a)
    {
        std::set<std::uint32_t> seen;
        for (std::size_t i = 0; i + 2 < a.size(); i += 3)
            seen.insert(std::uint32_t{a[i]} << 16 | std::uint32_t{a[i + 1]} << 8 | a[i + 2]);
        return seen.size();
    }

    void keep_screenshot(const CapturedFrame& frame, std::string_view name)
    {
        keep_screenshot_in(frame, "tests/ui/ribbon-screenshots", name);
    }

    // Frames until every visible tile has its picture.
    CapturedFrame settle_pictures()
    {
        CapturedFrame frame = settle();
        for (int i = 0; i < 5; ++i)
            frame = host->run_frame_and_capture(*app);
        return frame;
    }

    std::vector<WidgetRecord> tiles() const
    {
        std::vector<WidgetRecord> out;
        for (const WidgetRecord& w : app->state.widgets) {
            if (w.id.starts_with("style_tile:"))
                out.push_back(w);
        }
        return out;
    }
};

TEST_F(StyleGallery, EachTileShowsItsStyleInItsOwnLook)
{
    // A style of our own, first in the gallery: red, bold and large.
    doc::Style red;
    red.id = "Alert";
    red.name = "Alert";
    red.kind = doc::StyleKind::Paragraph;
    red.quick = true;
    red.priority = 0;
    red.chr.color = doc::Color::rgb(doc::Rgb{220, 0, 0});
    red.chr.bold = true;
    red.chr.size = 16;
    doc::upsert_style(app->state.session.document.styles.make_mut(), red);
    ++app->state.session.revision;

    const CapturedFrame frame = settle_pictures();
    keep_screenshot(frame, "style-gallery-home");
    const std::vector<WidgetRecord> shown = tiles();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.front().id, "style_tile:Alert");
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const WidgetRecord& tile : shown) {
        SCOPED_TRACE(tile.id);
        pictures.push_back(picture_pixels(frame, tile.rect));
        EXPECT_GT(distinct_pixels(pictures.back()), 8u) << "the tile shows a picture of text, not a flat fill";
        for (std::size_t k = 0; k + 1 < pictures.size(); ++k)
            EXPECT_NE(pictures[k], pictures.back()) << "previews differ per style";
    }
    // The red style's tile has red ink; the Normal tile has none.
    const auto reddish = [](const std::vector<std::uint8_t>& p) {
        std::size_t n = 0;
        for (std::size_t i = 0; i + 2 < p.size(); i += 3)
            n += p[i] > 150 && p[i + 1] < 90 && p[i + 2] < 90;
        return n;
    };
    EXPECT_GT(reddish(pictures.front()), 20u);
    EXPECT_EQ(reddish(pictures[1]), 0u);
    // The caret's style is the selected tile.
    ASSERT_TRUE(widget("style_tile:Normal"));
    EXPECT_TRUE(widget("style_tile:Normal")->checked);
    EXPECT_FALSE(widget("style_tile:Alert")->checked);

    // A changed style is drawn again under its new key.
    app->state.session.document.styles.make_mut().styles.back().chr.color = doc::Color::rgb(doc::Rgb{0, 0, 220});
    ++app->state.session.revision;
    const CapturedFrame after = settle_pictures();
    const auto first = widget("style_tile:Alert");
    ASSERT_TRUE(first);
    const std::vector<std::uint8_t> blue = picture_pixels(after, first->rect);
    EXPECT_NE(blue, pictures.front());
    EXPECT_EQ(reddish(blue), 0u);
}

TEST_F(StyleGallery, ATileAppliesItsStyleAndTheColumnScrolls)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "A heading"}}));
    (void)settle_pictures();
    const auto heading = widget("style_tile:Heading1");
    ASSERT_TRUE(heading);
    click_at(*heading);
    const doc::Pos& caret = app->state.session.selection.focus;
    const doc::Paragraph* paragraph = doc::paragraph_at(app->state.session.document, caret.story, caret.path);
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(paragraph->props().style.view(), "Heading1");
    ASSERT_TRUE(widget("style_tile:Heading1"));
    EXPECT_TRUE(widget("style_tile:Heading1")->checked) << "the caret's style is now Heading 1";
    EXPECT_FALSE(widget("style_tile:Normal")->checked);

    // Down shows the next page of styles, up the first again.
    const std::vector<WidgetRecord> page = tiles();
    ASSERT_FALSE(page.empty());
    ASSERT_TRUE(widget("gal_arrow:1"));
    click_at(*widget("gal_arrow:1"));
    const std::vector<WidgetRecord> next = tiles();
    ASSERT_FALSE(next.empty());
    EXPECT_NE(next.front().id, page.front().id);
    EXPECT_FALSE(widget(page.front().id)) << "the first page scrolled away";
    click_at(*widget("gal_arrow:0"));
    ASSERT_FALSE(tiles().empty());
    EXPECT_EQ(tiles().front().id, page.front().id);

    // The third button opens the Styles pane.
    EXPECT_FALSE(app->state.session.view.stylesPane);
    click_at(*widget("gal_arrow:2"));
    EXPECT_TRUE(app->state.session.view.stylesPane);
}

// A hovered tile shows its style on the page itself, from a copy of the document: the document,
// its history and its changed mark stay as they were, and once the pointer leaves the page is drawn
// exactly as before.
TEST_F(StyleGallery, AHoveredTileShowsOnThePageAndLeavingPutsThePageBack)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "A heading the style sets restyle"}}));
    (void)settle();
    engine::Session& doc_session = app->state.session;
    ASSERT_TRUE(engine::execute(doc_session, "para.style", json::Value::object({{"style", "Heading1"}})));
    ASSERT_TRUE(engine::execute(doc_session, "text.newParagraph", json::Value::object()));
    ASSERT_TRUE(engine::execute(doc_session, "para.style", json::Value::object({{"style", "Normal"}})));
    ASSERT_TRUE(engine::execute(doc_session, "text.insert", json::Value::object({{"text", "A line of body text"}})));
    ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
    // The caret's blink would differ between any two pictures of the page.
    app->state.canvas->has_focus = false;
    const auto page_pixels = [&](const CapturedFrame& frame) {
        const Rect& page = app->state.page_screen_rects.at(0);
        std::vector<std::uint8_t> out;
        const int x0 = std::max(0, static_cast<int>(page.min.x)), y0 = std::max(0, static_cast<int>(page.min.y));
        const int x1 = std::min(static_cast<int>(frame.width), static_cast<int>(page.max.x));
        const int y1 = std::min(static_cast<int>(frame.height), static_cast<int>(page.max.y));
        for (int y = y0; y < y1; ++y) {
            const std::size_t at = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x0)) * 4;
            out.insert(out.end(), frame.rgba.begin() + static_cast<std::ptrdiff_t>(at),
                       frame.rgba.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(x1 - x0) * 4));
        }
        return out;
    };
    struct Case {
        const char* tab;
        const char* tile;
        const char* shot;
    };
    const Case cases[] = {
        {"Home", "style_tile:Heading1", "style-gallery-hover-preview"},
        {"Design", "style_set:lines", "style-set-hover-preview"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        control("ui.tab", json::Value::object({{"tab", c.tab}}));
        (void)settle_pictures();
        engine::Session& session = app->state.session;
        const std::uint64_t revision = session.revision;
        const std::size_t undo = session.undo_stack.size(), redo = session.redo_stack.size();
        const bool modified = engine::is_modified(session);
        const doc::Document before_doc = session.document;
        const std::vector<std::uint8_t> before = page_pixels(settle());

        const auto tile = widget(c.tile);
        ASSERT_TRUE(tile);
        control("ui.move", json::Value::object({{"x", (tile->rect.min.x + tile->rect.max.x) / 2},
                                                {"y", (tile->rect.min.y + tile->rect.max.y) / 2}}));
        (void)settle();
        const CapturedFrame hovered = settle();
        EXPECT_TRUE(document_preview(app->state)) << "the entry is shown on the page";
        EXPECT_NE(page_pixels(hovered), before) << "the page shows the hovered style";
        keep_screenshot(hovered, c.shot);
        EXPECT_EQ(session.revision, revision);
        EXPECT_EQ(session.undo_stack.size(), undo);
        EXPECT_EQ(session.redo_stack.size(), redo);
        EXPECT_EQ(engine::is_modified(session), modified);
        EXPECT_TRUE(session.document == before_doc) << "the document itself is untouched";

        // Off the tile, onto the page: the document's own drawing, pixel for pixel.
        const Rect& page = app->state.page_screen_rects.at(0);
        control("ui.move", json::Value::object({{"x", (page.min.x + page.max.x) / 2}, {"y", page.max.y - 40}}));
        (void)settle();
        EXPECT_FALSE(document_preview(app->state));
        EXPECT_EQ(page_pixels(settle()), before);
        EXPECT_EQ(session.undo_stack.size(), undo);
    }
}

// The Design tab's style-set row: seven tiles, each its set's own picture, and a click applies it.
TEST_F(StyleGallery, StyleSetTilesShowAndApplyTheirSets)
{
    control("ui.tab", json::Value::object({{"tab", "Design"}}));
    const CapturedFrame frame = settle_pictures();
    keep_screenshot(frame, "style-set-row-design");
    std::vector<std::vector<std::uint8_t>> pictures;
    for (const StyleSetEntry& set : style_set_entries()) {
        SCOPED_TRACE(set.name);
        const auto tile = widget("style_set:" + std::string(set.name));
        ASSERT_TRUE(tile);
        EXPECT_FLOAT_EQ(tile->rect.width(), 56);
        // The picture stands 3 in from the tile's corner, at most 50 x 60.
        std::vector<std::uint8_t> p;
        for (int y = static_cast<int>(tile->rect.min.y) + 3; y < static_cast<int>(tile->rect.min.y) + 50; ++y) {
            for (int x = static_cast<int>(tile->rect.min.x) + 3; x < static_cast<int>(tile->rect.min.x) + 53; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
                p.insert(p.end(), frame.rgba.begin() + static_cast<std::ptrdiff_t>(at),
                         frame.rgba.begin() + static_cast<std::ptrdiff_t>(at + 3));
            }
        }
        EXPECT_GT(distinct_pixels(p), 8u);
        for (const auto& other : pictures)
            EXPECT_NE(other, p) << "each set shows its own picture";
        pictures.push_back(std::move(p));
    }
    const std::uint64_t before = style_sheet_fingerprint(*app->state.session.document.styles);
    click_at(*widget("style_set:lines"));
    EXPECT_NE(style_sheet_fingerprint(*app->state.session.document.styles), before) << "the set's styles apply";
}

// Right to left, the first entry is the rightmost tile and the scroll column stands at the left.
TEST_F(StyleGallery, TheArabicInterfaceMirrorsTheStrip)
{
    app->state.interface_language = "ar";
    const CapturedFrame frame = settle_pictures();
    keep_screenshot(frame, "style-gallery-home-ar");
    const std::vector<WidgetRecord> shown = tiles();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_GT(shown[0].rect.min.x, shown[1].rect.max.x);
    const auto up = widget("gal_arrow:0");
    ASSERT_TRUE(up);
    EXPECT_LT(up->rect.max.x, shown.back().rect.min.x);
}

}
}
