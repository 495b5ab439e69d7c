#pragma once

// The gallery's rail of square category buttons, and the small line icons, progress ring, page
// glyph and divider drawn beside its lists. Everything is drawn afresh every frame and keeps no
// state of its own.

#include "ui/filetab/file_tab_widgets.h"
#include "ui/filetab/gallery_tree.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

struct ImDrawList;

namespace calvera::ui::filetab {

struct GalleryState;

// One of the gallery's fourteen icons, 0 to 13.
using GalleryIconKind = std::uint8_t;
inline constexpr GalleryIconKind kIconOpen = 0;
inline constexpr GalleryIconKind kIconAll = 1;
inline constexpr GalleryIconKind kIconRecent = 2;
inline constexpr GalleryIconKind kIconBusiness = 3;
inline constexpr GalleryIconKind kIconSales = 4;
inline constexpr GalleryIconKind kIconFavourites = 5;
inline constexpr GalleryIconKind kIconSize = 6;
inline constexpr GalleryIconKind kIconFinance = 7;
inline constexpr GalleryIconKind kIconPeople = 8;
inline constexpr GalleryIconKind kIconTranslate = 9;
inline constexpr GalleryIconKind kIconLearning = 10;
inline constexpr GalleryIconKind kIconOther = 11;
inline constexpr GalleryIconKind kIconLife = 12;
inline constexpr GalleryIconKind kIconLetter = 13;
inline constexpr GalleryIconKind kGalleryIconCount = 14;
// The favourites heart keeps its own colour whatever the theme: #D02B4B, opaque.
inline constexpr std::uint32_t kFavouritesColour = 0xFF4B2BD0;  // the toolkit's packed form

inline constexpr float kRailButtonSide = 32;  // points
inline constexpr float kIconBox = 20;         // points
inline constexpr std::size_t kRingSegments = 36;

// Colours are the toolkit's packed RGBA (red in the low byte). With emphasis the strokes are 1.5
// points wide. The icon is drawn in a 20-point box centred in `target`.
void gallery_icon(ImDrawList* dl, const Rect& target, GalleryIconKind kind, std::uint32_t stroke, std::uint32_t fill,
                  bool emphasis, bool arabic);

// The background of a rail button, as a share of a palette colour: the highlight at 55 % under
// the pointer, at 35 % when selected; a button after the first that is being pressed the second
// colour at 80 %; otherwise none.
struct RailBackground {
    bool second_colour = false;
    float share = 0;
    friend bool operator==(const RailBackground&, const RailBackground&) = default;
};
[[nodiscard]] std::optional<RailBackground> rail_background(bool hovered, bool selected, std::size_t index, bool active);

// One 32-point button of the rail, reported to screen readers with its label; true when clicked.
bool gallery_rail_button(PageArea& area, GalleryIconKind kind, std::string_view label, bool selected, std::size_t index);

// The faint full circle and, from the top, the arc of the fraction (clamped to 0 … 1) in
// ⌈fraction × 36⌉ of a circle's 36 segments; no arc for nothing done.
[[nodiscard]] std::size_t ring_segments(float fraction);
void gallery_progress_ring(ImDrawList* dl, bool thick, std::uint32_t colour, Point2 centre, float radius, float fraction);
// Half of every premultiplied channel, as the ring's full circle is drawn.
[[nodiscard]] std::uint32_t half_faded(std::uint32_t colour);
// A page with its top corner at the end folded down.
void gallery_page_glyph(ImDrawList* dl, const Rect& r, std::uint32_t colour, bool emphasis);
// A 9 × 32 point gap holding a 12-point vertical line.
void gallery_rail_divider(PageArea& area);

// The icon each node of the rail shows.
[[nodiscard]] GalleryIconKind rail_icon(const GalleryNode& node);
// The rail above the gallery's columns: all templates, the recent ones, the favourites and the
// user's own, then a button per group of categories; a click shows that node.
void gallery_rail(PageArea& area, GalleryState& gallery);

}
