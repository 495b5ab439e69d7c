#pragma once

// How pages are drawn into pixels, and the dark-page colour mappings.

#include "doc/props/prop_types.h"
#include "layout/paint/draw_item.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace calvera::render {

struct RenderOptions {
    layout::paint::PageDrawOptions draw;  // what the page's draw list shows
    bool thicken_small_text = false;      // opaque text at 72 device pixels per em or less drawn heavier
    bool dark_page = false;
    doc::Rgb page_colour{255, 255, 255};  // when the document sets none
    doc::Rgb mark_colour{0x4a, 0x7a, 0xb5};
    std::uint8_t dark_floor = 51;  // the darkest level the dark-page mapping gives
    // Worker threads for one page; 0 picks min(n - 1, 8) of the n hardware threads.
    unsigned threads = 0;
};

// Lightness inversion: white becomes (floor, floor, floor), black white. The identity when
// dark-page mode is off.
[[nodiscard]] doc::Rgb dark_mode_colour(const RenderOptions& options, doc::Rgb c);
// Any colour becomes a dark shade (16..74 per channel).
[[nodiscard]] doc::Rgb dark_mode_dim_colour(const RenderOptions& options, doc::Rgb c);
// Text over a known background stays readable: white when the mapped colour's contrast against
// the dimmed background is below 4.5.
[[nodiscard]] doc::Rgb dark_mode_text_colour(const RenderOptions& options, doc::Rgb c,
                                             std::optional<doc::Rgb> background);

// Exactly four bytes equal to "tile" in any letter case.
[[nodiscard]] bool is_tile_fill(std::string_view fill_type);

// min(n - 1, 8) of the hardware threads, 1 when there are fewer than 2, 2 when unknown.
[[nodiscard]] unsigned default_render_threads();

}
