// The gallery's rail and palette choosers as far as they decide without drawing: the background a
// rail button takes, the icon of each node, the progress ring's arc and faded circle, and choosing
// a palette with its preference file.

#include "ui/filetab/gallery_rail.h"
#include "ui/filetab/palette_choosers.h"

#include "ui/filetab/gallery_page.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <string>

namespace calvera::ui::filetab {
namespace {

namespace fs = std::filesystem;

TEST(GalleryRail, TheBackgroundFollowsPointerSelectionAndPress)
{
    struct Case {
        bool hovered, selected;
        std::size_t index;
        bool active;
        std::optional<RailBackground> want;
    };
    const Case cases[] = {
        {true, true, 0, true, RailBackground{false, 0.55f}},
        {false, true, 3, true, RailBackground{false, 0.35f}},
        {false, false, 3, true, RailBackground{true, 0.8f}},
        // The first button has no pressed look of its own.
        {false, false, 0, true, std::nullopt},
        {false, false, 2, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hovered << c.selected << c.index << c.active);
        EXPECT_EQ(rail_background(c.hovered, c.selected, c.index, c.active), c.want);
    }
}

TEST(GalleryRail, EachNodeHasItsIcon)
{
    EXPECT_EQ(rail_icon({GalleryNodeKind::Favourites, {}, {}}), kIconFavourites);
    EXPECT_EQ(rail_icon({GalleryNodeKind::User, {}, {}}), kIconOpen);
    EXPECT_EQ(rail_icon({GalleryNodeKind::All, {}, {}}), kIconAll);
    // Every group of the tree has a drawing of its own, none of the fixed buttons' drawings.
    std::set<GalleryIconKind> seen = {kIconAll, kIconRecent, kIconFavourites, kIconOpen};
    for (const SuperGroup& g : super_groups()) {
        const GalleryIconKind kind = rail_icon({GalleryNodeKind::SuperGroup, std::string(g.id), {}});
        EXPECT_LT(kind, kGalleryIconCount) << g.id;
        EXPECT_TRUE(seen.insert(kind).second) << g.id;
    }
    EXPECT_EQ(rail_icon({GalleryNodeKind::SuperGroup, "elsewhere", {}}), kIconOther);
}

TEST(GalleryRail, TheRingDrawsAWholeSegmentForAnyStartedOne)
{
    struct Case {
        float fraction;
        std::size_t segments;
    };
    const Case cases[] = {{0.0f, 0}, {-1.0f, 0}, {0.001f, 1}, {1.0f / 36, 1}, {0.5f, 18}, {0.51f, 19}, {1.0f, 36}, {7.0f, 36}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(ring_segments(c.fraction), c.segments);
    }
    EXPECT_EQ(ring_segments(std::numeric_limits<float>::quiet_NaN()), 0u);
    // Half of every channel, rounded: 0xFF becomes 0x80, 0x01 becomes 0x01.
    EXPECT_EQ(half_faded(0xFFFFFFFF), 0x80808080u);
    EXPECT_EQ(half_faded(0xFF4B2BD0), 0x80261668u);
    EXPECT_EQ(half_faded(0x01000000), 0x01000000u);
}

TEST(PaletteChoosers, ChoosingSavesThePreferenceOnceAndReportsAFailedSave)
{
    testing_support::TempFolder dir;
    GalleryState gallery;
    gallery.prefs_folder = dir / "templates";
    const fs::path file = fs::path(gallery.prefs_folder) / "template-palette.json";

    select_palette(gallery, "purple");
    EXPECT_EQ(gallery.palette, "purple");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(templates::read_palette_preference(gallery.prefs_folder), "purple");
    // The palette already chosen is not written again.
    fs::remove(file);
    select_palette(gallery, "purple");
    EXPECT_FALSE(fs::exists(file));
    // A name no palette has is the template's own colours.
    select_palette(gallery, "plaid");
    EXPECT_EQ(gallery.palette, "template");
    EXPECT_EQ(templates::read_palette_preference(gallery.prefs_folder), "template");
    EXPECT_FALSE(gallery.status);

    // A file where the folder should be: the choice holds, the message line says so.
    std::ofstream(dir / "blocked") << "x";
    gallery.prefs_folder = dir / "blocked";
    select_palette(gallery, "teal");
    EXPECT_EQ(gallery.palette, "teal");
    EXPECT_EQ(gallery.status, std::optional<std::string>("Template preferences could not be saved."));
}

TEST(PaletteChoosers, TheArabicInterfaceShowsTheArabicName)
{
    const templates::PalettePreset& ink = templates::palette_by_name("ink-saving");
    EXPECT_EQ(palette_display_name(ink, false), "Grayscale (ink saving)");
    EXPECT_EQ(palette_display_name(ink, true), "تدرج رمادي (توفير الحبر)");
}

}
}
