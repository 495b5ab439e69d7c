#pragma once

// East Asian text in a vertical cell or frame is laid out as horizontal lines and turned a quarter
// turn as a whole, yet ideographs, kana, Hangul and full-width forms must stand upright. Their
// glyphs become one-glyph runs turned back about their own centres; sideways text keeps its runs.

#include "layout/paint/draw_item.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace calvera::layout::paint {

[[nodiscard]] bool upright_char(char32_t c);

// Whether the first character of the cluster stands upright; a cluster that is out of the list,
// empty, reversed, beyond the text or off a character boundary does not.
[[nodiscard]] bool cluster_is_upright(std::span<const GlyphText> clusters, std::string_view text, std::size_t index);

// The glyphs [a, b) of the run as a run of their own, with the text their clusters cover and the
// clusters moved to it; none when the range is not within the run.
[[nodiscard]] std::optional<Glyphs> glyph_range_run(const Glyphs& run, std::size_t a, std::size_t b);

// The items painted for a vertical block with every upright glyph standing up.
[[nodiscard]] DrawList upright_vertical_glyphs(DrawList items);

}
