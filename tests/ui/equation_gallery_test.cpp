// The equation galleries' rules and pictures: the preview atlas's shelf packing and recycling,
// the coverage mask, the tile sizes of the structure sections, the limit placement of the
// structures, and the pictures the document's equation layout makes.

#include "doc/math_parse.h"
#include "ui/ribbon/equation_gallery.h"
#include "ui/ribbon/equation_preview.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace calvera::ui {
namespace {

// The zeroed bytes give a fully transparent picture of four bytes per pixel, which is enough where
// size and key matter and content doesn't. The size is computed in size_t so that w * h * 4 isn't
// evaluated in 32 bits; a full page of 2048 by 2048 takes 16,777,216 bytes.
render::Pixmap blank(std::uint32_t w, std::uint32_t h)
{
    return render::Pixmap{std::vector<std::uint8_t>(std::size_t{w} * h * 4, 0), w, h};
}

// Textures numbered from 1 by the page they were made for, with the calls the atlas made.
struct FakeTextures {
    std::vector<std::uint32_t> cleared;
    std::size_t writes = 0;
    // While this is false the page maker returns 0, which the atlas has to treat as having no
    // texture.
    bool context = true;

    // The lambdas capture this, so the fake must outlive the atlas that holds them. The tests
    // declare the fake first, and locals are destroyed in reverse order. Page numbers are shifted
    // by one, because page 0 would otherwise get the texture number that means none.
    AtlasTextures functions()
    {
        return AtlasTextures{
            [this](std::size_t page) { return context ? static_cast<std::uint32_t>(page + 1) : 0u; },
            [this](std::uint32_t, std::uint32_t, std::uint32_t, const render::Pixmap&) { ++writes; },
            [this](std::uint32_t texture) { cleared.push_back(texture); },
            {},
        };
    }
};

TEST(EquationAtlas, PacksPicturesOnShelvesFirstFit)
{
    FakeTextures fake;
    EquationAtlas atlas(fake.functions());
    struct Case {
        const char* key;
        std::uint32_t w, h;
        // The expected place as page, x, y. Two pixels separate neighbours: b starts at 100 + 2 =
        // 102. After b the shelf continues at 204, and 204 + 1900 passes 2048, so c opens a shelf
        // at 40 + 2 = 42. By width d would still fit on the first shelf (204 + 200 = 404), but it
        // is expected on a new one at 42 + 30 + 2 = 74, so a picture 10 high doesn't take room on
        // a shelf 40 high.
        EquationAtlas::Corner corner;
    };
    const Case cases[] = {
        {"a", 100, 40, {0, 0, 0}},
        {"b", 100, 40, {0, 102, 0}},
        // No longer fits beside them: a new shelf under the tallest of the first one.
        {"c", 1900, 30, {0, 0, 42}},
        {"d", 200, 10, {0, 0, 74}},
    };
    // The cases share one atlas and build on each other, so their order matters: moving or
    // removing one changes the corners expected of those after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto slot = atlas.insert(c.key, blank(c.w, c.h), 1);
        ASSERT_TRUE(slot);
        EXPECT_EQ(atlas.corner_of(c.key), c.corner);
        // Texture coordinates are fractions of the 2048-pixel page and cover the picture without
        // its gap. For c, v1 is (42 + 30) / 2048, not 74 / 2048.
        EXPECT_FLOAT_EQ(slot->u0, static_cast<float>(c.corner.x) / 2048);
        EXPECT_FLOAT_EQ(slot->v1, static_cast<float>(c.corner.y + c.h) / 2048);
        EXPECT_EQ(slot->texture, 1u);
    }
    EXPECT_EQ(atlas.pages(), 1u);
    EXPECT_EQ(fake.writes, 4u);
    // The last argument is the frame number. Looking b up in frame 2 also shows that a picture
    // inserted in frame 1 stays available later.
    ASSERT_TRUE(atlas.find("b", 2));
    EXPECT_FALSE(atlas.find("unknown", 2));
}

TEST(EquationAtlas, RefusesPicturesLargerThanAPage)
{
    FakeTextures fake;
    EquationAtlas atlas(fake.functions());
    // A side of exactly 2048 is accepted, so the two-pixel gap isn't demanded at the page's edge;
    // one pixel more is refused. The limit applies to width and height separately.
    EXPECT_TRUE(atlas.insert("wide", blank(2048, 10), 1));
    EXPECT_TRUE(atlas.insert("tall", blank(10, 2048), 1));
    EXPECT_FALSE(atlas.insert("too wide", blank(2049, 10), 1));
    EXPECT_FALSE(atlas.insert("too tall", blank(10, 2049), 1));
    // A picture without pixels is refused as well, rather than given a slot of zero width.
    render::Pixmap empty;
    empty.width = 0;
    empty.data.clear();
    EXPECT_FALSE(atlas.insert("empty", empty, 1));
}

TEST(EquationAtlas, RecyclesTheLeastRecentlyDrawnPageButNeverOneDrawnThisFrame)
{
    // The last argument of insert and find is the frame in which the picture is drawn, and find
    // counts as drawing: it renews the page's age. That is how the lookups below steer which page
    // may be recycled, so adding or reordering a find can change the outcome.
    FakeTextures fake;
    EquationAtlas atlas(fake.functions());
    // Four pages, each filled by one picture and drawn in frames 10, 11, 12 and 13.
    for (std::uint64_t page = 0; page < 4; ++page)
        ASSERT_TRUE(atlas.insert("full" + std::to_string(page), blank(2048, 2048), 10 + page));
    EXPECT_EQ(atlas.pages(), 4u);

    // In frame 13 every page but the fourth may go: the second is drawn again, so the first goes.
    ASSERT_TRUE(atlas.find("full1", 13));
    // All four pages are full, so this small picture needs a recycled one. The pages were last
    // drawn in frames 10, 13, 12 and 13, which makes page 0 the oldest. The atlas reuses it
    // instead of adding a fifth, and packing restarts at its top left corner.
    const auto slot = atlas.insert("new", blank(100, 40), 13);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->page, 0u);
    EXPECT_EQ(atlas.corner_of("new"), (EquationAtlas::Corner{0, 0, 0}));
    EXPECT_EQ(atlas.evictions(), 1u);
    // Page 0 holds texture 1 in the fake's numbering. The texture is cleared and kept, so remains
    // of the old picture can't show around the smaller new one.
    EXPECT_EQ(fake.cleared, std::vector<std::uint32_t>{1});
    EXPECT_FALSE(atlas.find("full0", 13)) << "the recycled page's keys are made again when next drawn";
    EXPECT_TRUE(atlas.find("full2", 13)) << "keys on other pages keep their pictures";

    // Now every page was drawn in frame 13: a picture that fits nowhere gets none.
    ASSERT_TRUE(atlas.find("full2", 13));
    ASSERT_TRUE(atlas.find("full3", 13));
    // Page 0 counts as drawn in frame 13 too, through the insertion of "new". Overwriting a page
    // already used in this frame would change pictures that were handed out earlier in it, so the
    // insertion fails and the eviction count stays at 1.
    EXPECT_FALSE(atlas.insert("refused", blank(2048, 2048), 13));
    EXPECT_EQ(atlas.evictions(), 1u);
    EXPECT_TRUE(atlas.insert("later", blank(2048, 2048), 14)) << "a later frame may recycle again";
}

TEST(EquationAtlas, APageWithoutATextureShowsNoPicture)
{
    FakeTextures fake;
    fake.context = false;
    EquationAtlas atlas(fake.functions());
    // The insertion still yields a slot, but with texture 0 and without a write. The key must not
    // be remembered, or the later lookup would keep returning a slot that has no picture behind
    // it.
    const auto slot = atlas.insert("k", blank(10, 10), 1);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->texture, 0u);
    EXPECT_EQ(fake.writes, 0u);
    EXPECT_FALSE(atlas.find("k", 2)) << "drawn again once there is a context";
}

TEST(EquationPreview, KeysNameEverythingThePictureDependsOn)
{
    // The key joins the id, the type size, the box and the density. Whole numbers appear without a
    // decimal point, while 1.5 keeps its fraction. Leaving out a part would let two different
    // pictures share one atlas entry, as the density check below guards against.
    EXPECT_EQ(equation_preview_key("tpl:frac.stacked", 14, 56, 52, 1), "math:tpl:frac.stacked:14:56x52:1");
    EXPECT_EQ(equation_preview_key("builtin:bayes", 11, 346, 60, 1.5f), "math:builtin:bayes:11:346x60:1.5");
    EXPECT_NE(equation_preview_key("a", 14, 56, 52, 1), equation_preview_key("a", 14, 56, 52, 2));
}

TEST(EquationPreview, InkBecomesCoverage)
{
    struct Case {
        std::uint8_t r, g, b, a;
        // The value expected in all four channels: the darkness, 255 minus luminance, scaled by
        // the pixel's own alpha. Opaque mid grey gives 255 - 128 = 127, and black at alpha 128
        // gives 128.
        std::uint8_t v;
    };
    const Case cases[] = {
        {0, 0, 0, 255, 255},      // black ink: opaque
        {255, 255, 255, 255, 0},  // white paper: clear
        {0, 0, 0, 0, 0},          // nothing drawn: clear
        {0, 0, 0, 128, 128},      // half-covered black
        {128, 128, 128, 255, 127},
        {255, 0, 0, 255, 179},  // red reads as its luminance: (255 - 76)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a));
        render::Pixmap p{{c.r, c.g, c.b, c.a}, 1, 1};
        coverage_from_ink(p);
        EXPECT_EQ(p.data, (std::vector<std::uint8_t>{c.v, c.v, c.v, c.v}));
    }
}

// The rows that hold ink, as [first, last]; none when the picture is clear.
std::optional<std::pair<std::uint32_t, std::uint32_t>> inked_rows(const render::Pixmap& p)
{
    std::optional<std::pair<std::uint32_t, std::uint32_t>> out;
    for (std::uint32_t y = 0; y < p.height; ++y) {
        for (std::uint32_t x = 0; x < p.width; ++x) {
            // Alpha is the fourth byte of a pixel, hence the + 3. Values up to 64 don't count as
            // ink, so faint antialiased edges don't widen the range. One inked pixel settles a
            // row, and since rows run downwards, the last one to set second is the lowest.
            if (p.data[(std::size_t{y} * p.width + x) * 4 + 3] > 64) {
                if (!out)
                    out = std::pair{y, y};
                out->second = y;
                break;
            }
        }
    }
    return out;
}

TEST(EquationPreview, TheEquationIsSetCentredInItsBox)
{
    struct Case {
        const char* linear;
        float size, width, height, density;
    };
    const Case cases[] = {
        {"x/y", 14, 56, 52, 1},
        {"a^2+b^2=c^2", 11, 346, 60, 1},
        {"\xe2\x88\x91_(i=1)^n", 10, 40, 34, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.linear);
        const auto picture =
            render_equation_coverage(doc::parse_linear_math(c.linear), c.size, c.width, c.height, false, c.density);
        ASSERT_TRUE(picture);
        // The box is given in logical units and the picture in pixels: 40 by 34 at density 2 must
        // come out as 80 by 68.
        EXPECT_EQ(picture->width, static_cast<std::uint32_t>(c.width * c.density));
        EXPECT_EQ(picture->height, static_cast<std::uint32_t>(c.height * c.density));
        const auto rows = inked_rows(*picture);
        ASSERT_TRUE(rows) << "the equation is drawn";
        // The ink's middle sits near the box's middle, whatever the equation's height.
        const float middle = static_cast<float>(rows->first + rows->second) / 2;
        // The tolerance is a sixth of the height, because ink isn't symmetric around the layout's
        // middle. For a picture 52 high the ink's middle may lie about 8.7 rows either side of 26.
        EXPECT_NEAR(middle, static_cast<float>(picture->height) / 2, static_cast<float>(picture->height) / 6);
        // Coverage only: every pixel is grey with its own opacity.
        for (std::size_t i = 0; i + 3 < picture->data.size(); i += 4)
            ASSERT_TRUE(picture->data[i] == picture->data[i + 3] && picture->data[i + 1] == picture->data[i + 3]);
    }
}

TEST(EquationPreview, PicturesDifferPerEquation)
{
    const auto a = render_equation_coverage(doc::parse_linear_math("x/y"), 14, 56, 52, false, 1);
    const auto b = render_equation_coverage(doc::parse_linear_math("\xe2\x88\x9a(n&x)"), 14, 56, 52, false, 1);
    ASSERT_TRUE(a && b);
    // Both pictures share size and box, so comparing the bytes compares the drawn equations; a
    // renderer that ignored its input would fail here.
    EXPECT_NE(a->data, b->data);
}

TEST(EquationGallery, SectionsChooseTheirTileSize)
{
    const engine::GalleryTemplate placeholder[] = {{"a", "A", "\xe2\xac\x9a/\xe2\xac\x9a"}};
    const engine::GalleryTemplate two[] = {{"a", "A", "dy/dx"}, {"b", "B", "\xcf\x80/2"}};
    const engine::GalleryTemplate four[] = {{"a", "A", "x"}, {"b", "B", "y"}, {"c", "C", "z"}, {"d", "D", "w"}};
    struct Case {
        engine::GallerySection section;
        TileSize size;
    };
    // A name with "Common" decides first. Otherwise the templates do: two finished equations get
    // wide tiles, while four templates, or a single one made of placeholders, get small ones.
    const Case cases[] = {
        {{"Fraction", placeholder}, kSmallStructureTile},
        {{"Common Fractions", placeholder}, kWideStructureTile},  // "Common" wins over the placeholder
        {{"Common Fractions", four}, kWideStructureTile},
        {{"Examples", two}, kWideStructureTile},
        {{"Examples", four}, kSmallStructureTile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section.name);
        EXPECT_EQ(structure_tile_size(c.section), c.size);
    }
    // The type size follows from the tile's width alone; a width of 120 still takes the 14 of the
    // small tile.
    EXPECT_FLOAT_EQ(structure_preview_size(kWideStructureTile.width), 13);
    EXPECT_FLOAT_EQ(structure_preview_size(kSmallStructureTile.width), 14);
    EXPECT_FLOAT_EQ(structure_preview_size(120), 14);
}

TEST(EquationGallery, StructuresTakeTheirLimitPlacement)
{
    struct Case {
        // The template's own code for where limits go: 0 sets them under and over, 1 beside the
        // sign, and 2 leaves the choice unset.
        std::uint8_t limits;
        std::optional<doc::LimLoc> placement;
    };
    const Case cases[] = {
        {0, doc::LimLoc::UndOvr},
        {1, doc::LimLoc::SubSup},
        {2, std::nullopt},  // as the linear text gives it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.limits));
        const engine::GalleryTemplate t{"int", "Integral", "\xe2\x88\xab_\xe2\xac\x9a^\xe2\xac\x9a\xe2\x96\x92\xe2\xac\x9a",
                                        c.limits};
        const doc::MList nodes = structure_nodes(t);
        // The sign, its limits and its body must form a single node. The assertion also protects
        // the front() call below, which is undefined on an empty list.
        ASSERT_EQ(nodes.size(), 1u);
        const auto* nary = std::get_if<doc::MNode::Nary>(&nodes.front().value);
        ASSERT_NE(nary, nullptr);
        EXPECT_EQ(nary->lim_loc, c.placement);
    }
}

TEST(EquationGallery, SymbolCategoriesSplitIntoWholeCharacters)
{
    // With eight categories the valid indices are 0 to 7, so the call with 8 at the end tests one
    // past the last, which yields an empty list.
    ASSERT_EQ(symbol_categories().size(), 8u);
    const std::vector<std::string> basic = category_symbols(0);
    ASSERT_FALSE(basic.empty());
    EXPECT_EQ(basic.front(), "\xc2\xb1");
    EXPECT_EQ(std::ranges::count(basic, std::string("\xcf\x89")), 2) << "each occurrence is its own button";
    const std::vector<std::string> scripts = category_symbols(6);
    ASSERT_FALSE(scripts.empty());
    // This character takes four bytes in UTF-8, so splitting by byte, or assuming at most three,
    // would break it.
    EXPECT_EQ(scripts.front(), "\xf0\x9d\x92\x9c") << "a character outside the first plane stays whole";
    EXPECT_TRUE(category_symbols(8).empty());
}

TEST(EquationGallery, EveryStructureAndBuiltinHasAPicture)
{
    // Each entry the galleries offer is laid out and drawn: none falls back to its text.
    std::map<std::string, std::string> failed;
    for (const engine::GalleryGroup& group : engine::structure_gallery()) {
        for (const engine::GallerySection& section : group.sections) {
            const TileSize tile = structure_tile_size(section);
            for (const engine::GalleryTemplate& t : section.templates) {
                // The nodes come from structure_nodes rather than straight from the parser, so the
                // template's limit placement is part of what gets drawn.
                const auto picture = render_equation_coverage(structure_nodes(t), structure_preview_size(tile.width),
                                                              tile.width - 4, tile.height - 4, false, 1);
                // A picture that exists but holds no ink counts as a failure too. The null check
                // has to come first, since the second test dereferences the picture.
                if (!picture || !inked_rows(*picture))
                    failed.emplace(t.id, t.linear);
            }
        }
    }
    for (const engine::BuiltinEquation& b : engine::equation_builtins()) {
        const auto picture = render_equation_coverage(doc::parse_linear_math(b.linear), kBuiltinPreviewSize,
                                                      kBuiltinTile.width - 4, kBuiltinTile.height - 4, false, 1);
        if (!picture || !inked_rows(*picture))
            failed.emplace(b.id, b.linear);
    }
    for (const auto& [id, linear] : failed)
        ADD_FAILURE() << id << " (" << linear << ") has no picture";
}

}
}
