// The quick-style gallery's parts that need no window: which styles it offers and in what order,
// the keys, budget and cache of its pictures, its scrolling, and the pictures themselves.

#include "ui/ribbon/style_gallery.h"

#include "doc/construct.h"
#include "doc/styles/builtin_styles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

// Builds a style with just the fields the gallery filters and sorts on; the defaults describe one
// that is offered, so a case spells out only what it changes.
doc::Style style(std::string id, std::string name, std::optional<std::uint32_t> priority, bool quick = true,
                 bool hidden = false, doc::StyleKind kind = doc::StyleKind::Paragraph)
{
    doc::Style s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.priority = priority;
    s.quick = quick;
    s.hidden = hidden;
    s.kind = kind;
    return s;
}

// Reduces entries to their ids in order, so one comparison checks both the filtering and the
// sorting.
std::vector<std::string> ids(const std::vector<StyleGalleryEntry>& entries)
{
    std::vector<std::string> out;
    for (const StyleGalleryEntry& e : entries)
        out.push_back(e.id);
    return out;
}

TEST(QuickStyleEntries, FiltersAndOrdersTheSheet)
{
    struct Case {
        const char* what;
        std::vector<doc::Style> styles;
        std::vector<std::string> expected;
    };
    // The name order is by bytes, so capitals come before small letters: "Alpha" (0x41), then
    // "alpha" (0x61), then "beta" (0x62). A missing priority sorts as 99, between 98 and 100.
    // Styles equal in both priority and name keep their order in the sheet.
    const std::vector<Case> cases = {
        {"nothing offered", {style("A", "A", 1, false), style("B", "B", 1, true, true)}, {}},
        {"table styles never", {style("T", "T", 1, true, false, doc::StyleKind::Table), style("N", "N", 1)}, {"N"}},
        {"character styles are offered", {style("C", "Strong", 5, true, false, doc::StyleKind::Character)}, {"C"}},
        {"priority first", {style("B", "B", 9), style("A", "A", 3)}, {"A", "B"}},
        {"equal priority by name bytes", {style("x", "beta", 1), style("y", "Alpha", 1), style("z", "alpha", 1)},
         {"y", "z", "x"}},
        {"no priority counts as 99", {style("none", "A", std::nullopt), style("p100", "B", 100), style("p98", "C", 98)},
         {"p98", "none", "p100"}},
        {"stable for equal keys", {style("first", "Same", 7), style("second", "Same", 7)}, {"first", "second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc::StyleSheet sheet = doc::empty_style_sheet();
        sheet.styles = c.styles;
        EXPECT_EQ(ids(quick_style_entries(sheet)), c.expected);
    }
    // The built-in sheet offers Normal first, and its labels are the styles' names.
    const std::vector<StyleGalleryEntry> builtin = quick_style_entries(doc::builtin_style_sheet());
    ASSERT_FALSE(builtin.empty());
    EXPECT_EQ(builtin.front().id, "Normal");
    EXPECT_TRUE(builtin.front().builtin);
    for (const StyleGalleryEntry& e : builtin)
        EXPECT_NE(e.id, "TableGrid");
}

TEST(QuickStyleKeys, NameEverythingAPictureDependsOn)
{
    EXPECT_EQ(quick_style_key("Heading1", 42, 1.5f, "de", false), "style:Heading1:42:1.5:de:false");
    EXPECT_EQ(quick_style_key("Normal", 7, 2, "ar", true), "style:Normal:7:2:ar:true");
    // Each key below differs from this one in a single part. If a part were left out of the key,
    // two different pictures would share one cache entry and the wrong one could be shown.
    const std::string base = quick_style_key("Normal", 1, 1, "en", false);
    for (const std::string& other : {quick_style_key("Title", 1, 1, "en", false), quick_style_key("Normal", 2, 1, "en", false),
                                     quick_style_key("Normal", 1, 1.25f, "en", false),
                                     quick_style_key("Normal", 1, 1, "fr", false),
                                     quick_style_key("Normal", 1, 1, "en", true)})
        EXPECT_NE(other, base);

    // The fingerprint follows the styles, not the text.
    doc::Document document = doc::new_document();
    const std::uint64_t before = style_sheet_fingerprint(*document.styles);
    // Typing must leave the fingerprint alone, or the pictures' keys would change with every edit
    // and nothing cached would be found again.
    document.body.push_back(doc::share_block(doc::Block(doc::paragraph_from_text("More text", {}))));
    EXPECT_EQ(style_sheet_fingerprint(*document.styles), before);
    document.styles.make_mut().styles.front().chr.bold = true;
    EXPECT_NE(style_sheet_fingerprint(*document.styles), before);

    // Computed again only when the revision moves or another sheet stands in its place.
    StyleGalleryMemory memory({});
    doc::StyleSheet sheet = doc::builtin_style_sheet();
    const std::uint64_t first = current_fingerprint(memory, sheet, 5);
    // The sheet is changed in place without a new revision, so the kept value is now out of date.
    // That is the price of not hashing on each call: whoever changes a sheet must also move the
    // revision.
    sheet.styles.front().chr.italic = true;
    EXPECT_EQ(current_fingerprint(memory, sheet, 5), first) << "same revision, same sheet: kept";
    EXPECT_NE(current_fingerprint(memory, sheet, 6), first);
    // The value kept at this point belongs to the italic sheet at revision 6. This second sheet
    // has the content the first one started with, so getting the first fingerprint back shows that
    // the sheet's identity is compared as well as the revision.
    const doc::StyleSheet other = doc::builtin_style_sheet();
    EXPECT_EQ(current_fingerprint(memory, other, 6), first) << "another sheet under the same revision";
}

TEST(PreviewBudget, NinePicturesAFrame)
{
    PreviewBudget budget;
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(budget.take(10)) << i;
    EXPECT_FALSE(budget.take(10)) << "the tenth in the same frame";
    EXPECT_FALSE(budget.take(10));
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(budget.take(11)) << "the next frame starts again at 0";
    EXPECT_FALSE(budget.take(11));
    // Stamps are compared for being different, not for being later: 0 comes after 11 here and
    // still opens a fresh budget of nine.
    EXPECT_TRUE(budget.take(0)) << "any other stamp is a new frame";
}

TEST(StyleTextureCache, EmptiesItselfPastFourHundredEntries)
{
    // Declared before the cache so that it outlives it; the release callback writes into this
    // vector by reference.
    std::vector<std::uint32_t> released;
    StyleTextureCache cache([&](std::uint32_t t) { released.push_back(t); });
    // The limit is tested before an insertion, not after it. The 401st entry finds 400 in the map
    // and is simply added; the next one finds 401 and clears them all first. Texture numbers are i
    // + 1, so "k0" holds 1.
    for (std::uint32_t i = 0; i < 401; ++i)
        cache.insert("k" + std::to_string(i), i + 1, 10, 10);
    EXPECT_EQ(cache.size(), 401u) << "400 entries and one more simply make 401";
    EXPECT_TRUE(released.empty());
    ASSERT_TRUE(cache.find("k0"));
    EXPECT_EQ(*cache.find("k0"), 1u);
    cache.insert("new", 999, 3, 4);
    EXPECT_EQ(cache.size(), 1u) << "with 401 the next insertion empties the map first";
    EXPECT_EQ(released.size(), 401u) << "and releases every texture";
    EXPECT_FALSE(cache.find("k0"));
    ASSERT_TRUE(cache.size_of("new"));
    EXPECT_EQ(cache.size_of("new")->width, 3u);
    EXPECT_EQ(cache.size_of("new")->height, 4u);
    // A second picture under a kept key is the same picture: the new texture goes.
    cache.insert("new", 1000, 3, 4);
    EXPECT_EQ(*cache.find("new"), 999u);
    EXPECT_EQ(released.back(), 1000u);
}

TEST(QuickStyleStrip, ScrollingAndTilePlaces)
{
    // An index past the end can be left over when the sheet shrinks, so it is pulled back to the
    // last entry, and to 0 when there are none.
    EXPECT_EQ(first_visible_entry(50, 10), 9u) << "limited to the last entry";
    EXPECT_EQ(first_visible_entry(3, 10), 3u);
    EXPECT_EQ(first_visible_entry(3, 0), 0u);
    EXPECT_EQ(scrolled_down(0, 4, 0), 0u) << "down without entries stores 0";
    EXPECT_EQ(scrolled_down(8, 4, 10), 9u);
    EXPECT_EQ(scrolled_down(0, 4, 10), 4u);
    // The indices are unsigned, so 2 − 4 has to stop at 0 instead of wrapping round to a huge
    // index.
    EXPECT_EQ(scrolled_up(2, 4), 0u);
    EXPECT_EQ(scrolled_up(8, 4), 4u);

    EXPECT_FLOAT_EQ(quick_style_strip_width(6), 6 * 76 + 18);
    // Four tiles make the strip 4 × 76 + 18 = 322 wide, from x = 100 to 422. Tiles are 74 wide and
    // start 76 apart, 3 in from the edge, so the second one starts at 103 + 76 = 179.
    const Rect strip{{100, 10}, {100 + quick_style_strip_width(4), 76}};
    const Rect first = quick_style_tile_rect(strip, 0, false);
    EXPECT_FLOAT_EQ(first.min.x, 103);
    EXPECT_FLOAT_EQ(first.width(), 74);
    EXPECT_FLOAT_EQ(first.min.y, 13);
    EXPECT_FLOAT_EQ(first.max.y, 73);
    EXPECT_FLOAT_EQ(quick_style_tile_rect(strip, 1, false).min.x, 179);
    // Right to left, the first entry is the rightmost tile, clear of the scroll column at the left.
    const Rect rtl = quick_style_tile_rect(strip, 0, true);
    EXPECT_FLOAT_EQ(rtl.max.x, strip.max.x - 3);
    // The last tile's left edge is 419 − 3 × 76 − 74 = 117, just clear of the 16-point column that
    // ends at 116. Left to right, the same tile ends at 405, before the column starts at 406.
    const Rect last = quick_style_tile_rect(strip, 3, true);
    EXPECT_GE(last.min.x, strip.min.x + 16);
    EXPECT_LE(quick_style_tile_rect(strip, 3, false).max.x, strip.max.x - 16);
}

TEST(Unpremultiply, StraightensPartlyCoveredPixels)
{
    render::Pixmap p;
    p.width = 4;
    p.height = 1;
    // The third pixel gives 64 × 255 / 128 = 127.5, rounded to 128, and 32 becomes 63.75, rounded
    // to 64. The last has colour above its alpha: 200 × 255 / 100 = 510 would not fit in a byte,
    // so it is held at 255.
    p.data = {10, 20, 30, 0, 100, 50, 0, 255, 64, 32, 0, 128, 200, 200, 200, 100};
    unpremultiply_pixels(p);
    const std::vector<std::uint8_t> expected = {10, 20, 30, 0, 100, 50, 0, 255, 128, 64, 0, 128, 255, 255, 255, 100};
    EXPECT_EQ(p.data, expected) << "alpha 0 and 255 untouched; the rest divided and limited to 255";
}

// Ink: how far a pixel is from white, summed over the picture.
std::uint64_t ink(const render::Pixmap& p)
{
    // A white pixel adds 0 and a black one 765. Alpha is not counted, so the sum says how much is
    // drawn only where the page itself is white.
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i + 3 < p.data.size(); i += 4)
        sum += (255u - p.data[i]) + (255u - p.data[i + 1]) + (255u - p.data[i + 2]);
    return sum;
}

TEST(QuickStylePreview, EachStyleDrawsItsOwnPicture)
{
    doc::Document document = doc::new_document();
    // A red, italic style of our own besides the built-in ones.
    doc::Style red = style("RedNote", "Red Note", 1);
    red.chr.color = doc::Color::rgb(doc::Rgb{200, 0, 0});
    red.chr.italic = true;
    red.chr.size = 14;
    doc::upsert_style(document.styles.make_mut(), red);

    std::vector<render::Pixmap> pictures;
    // The order matters further down: the front picture is used as the plain Normal one, and the
    // back one as the red style's.
    for (const char* id : {"Normal", "Heading1", "Title", "RedNote"}) {
        SCOPED_TRACE(id);
        auto picture = render_quick_style_preview(document, id, "AaBbCcDd", false, 1);
        ASSERT_TRUE(picture);
        // 220 x 30 points and a margin of 1 on the left, top and right.
        EXPECT_EQ(picture->width, 222u);
        EXPECT_EQ(picture->height, 31u);
        EXPECT_GT(ink(*picture), 2000u) << "the sample text is drawn";
        for (const render::Pixmap& other : pictures)
            EXPECT_NE(other.data, picture->data) << "each style's picture differs from the others";
        pictures.push_back(std::move(*picture));
    }
    // The red style's ink is red: red stays high where green and blue drop.
    const render::Pixmap& r = pictures.back();
    // White and grey pixels add the same to both sums, so only coloured ink separates them. A
    // pixel fully covered by rgb(200, 0, 0) adds 200 to the difference, so 20000 asks for about a
    // hundred such pixels.
    std::uint64_t red_sum = 0, green_sum = 0;
    for (std::size_t i = 0; i + 3 < r.data.size(); i += 4) {
        red_sum += r.data[i];
        green_sum += r.data[i + 1];
    }
    EXPECT_GT(red_sum, green_sum + 20000);

    // Twice the density, twice the pixels; nonsense densities draw at 1; sides stop at 16000.
    auto sharp = render_quick_style_preview(document, "Normal", "AaBbCcDd", false, 2);
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->width, 444u);
    EXPECT_EQ(sharp->height, 62u);
    // NaN fails every ordered comparison, so a test for "zero or less" alone would let it through;
    // it is tried here beside the zero and negative densities.
    for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        auto plain = render_quick_style_preview(document, "Normal", "AaBbCcDd", false, bad);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->width, 222u);
        EXPECT_EQ(plain->data, pictures.front().data);
    }
    // Only the side that is too long is cut: the width stops at 16000 while the height keeps its
    // 10 pixels, so the picture is not scaled down in proportion.
    auto wide = render_doc_preview(document, {}, false, 20000, 10, 1, 0);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width, 16000u);
    EXPECT_EQ(wide->height, 10u);

    // The page drawn dark is dark.
    auto dark = render_quick_style_preview(document, "Normal", "AaBbCcDd", true, 1);
    ASSERT_TRUE(dark);
    // On a dark page the background counts as ink too, which lifts the sum far above that of dark
    // text on white.
    EXPECT_GT(ink(*dark), ink(pictures.front()) * 3);
}

TEST(StyleSetPreview, EachSetDrawsItsOwnPicture)
{
    const std::span<const StyleSetEntry> sets = style_set_entries();
    ASSERT_EQ(sets.size(), 7u);
    EXPECT_EQ(sets.front().name, "default");
    EXPECT_EQ(sets.back().name, "minimalist");
    EXPECT_EQ(style_set_key("lines", 1.5f, "fr"), "set:lines:1.5:fr");
    std::vector<render::Pixmap> pictures;
    for (const StyleSetEntry& set : sets) {
        SCOPED_TRACE(set.name);
        auto picture = render_style_set_preview(set.name, "Title", "Heading 1",
                                                "Body text in a short paragraph to show spacing.", 1);
        // Sizes round up to whole pixels: 132 × 0.42 = 55.44 gives 56, and 116 × 0.42 = 48.72
        // gives 49.
        ASSERT_TRUE(picture);
        // 120 + 2 x 6 by 110 + 6 points at 0.42 of the screen's density.
        EXPECT_EQ(picture->width, 56u);
        EXPECT_EQ(picture->height, 49u);
        EXPECT_GT(ink(*picture), 1000u);
        for (const render::Pixmap& other : pictures)
            EXPECT_NE(other.data, picture->data) << "each set's picture differs from the others";
        pictures.push_back(std::move(*picture));
    }
}

TEST(StyleGallery, TheFingerprintFollowsThemeColoursAndTellsNoLatentStylesFromNone)
{
    const doc::StyleSheet sheet = doc::builtin_style_sheet();
    std::vector<doc::Rgb> theme = {{0x44, 0x72, 0xC4}, {0xED, 0x7D, 0x31}};
    const std::uint64_t base = style_sheet_fingerprint(sheet, theme);
    EXPECT_EQ(style_sheet_fingerprint(sheet, theme), base);
    // One step in one channel is the smallest change a theme colour can have, and it must already
    // show in the fingerprint.
    theme[1].g = 0x7E;
    EXPECT_NE(style_sheet_fingerprint(sheet, theme), base) << "a theme colour is drawn in the pictures";
    theme[1].g = 0x7D;
    // The colour is put back first, so only the longer list can account for the difference, even
    // though the added colour is all zeros.
    theme.push_back({0, 0, 0});
    EXPECT_NE(style_sheet_fingerprint(sheet, theme), base);

    doc::StyleSheet empty_latent = sheet;
    empty_latent.latentStyles = base::OptStr("");
    EXPECT_NE(style_sheet_fingerprint(empty_latent), style_sheet_fingerprint(sheet));

    // The cached value moves with the revision when only the theme changed.
    StyleGalleryMemory memory({});
    const std::uint64_t first = current_fingerprint(memory, sheet, 7, theme);
    // A theme change under an unchanged revision goes unnoticed, just like a style change, so the
    // revision has to move for theme edits too.
    theme[0].r = 0;
    EXPECT_EQ(current_fingerprint(memory, sheet, 7, theme), first) << "same revision: kept";
    EXPECT_NE(current_fingerprint(memory, sheet, 8, theme), first);
}

}
}
