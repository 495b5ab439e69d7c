#pragma once

// WordArt: a text box whose shape carries a preset text warp shows its text bent along the warp.
// The lines are painted as usual, their glyphs turned into outlines and every outline point mapped
// through the warp. The words stay in the list as invisible glyph runs, so that extraction and
// search still find them.

#include "doc/document.h"
#include "doc/inline_object.h"
#include "layout/page_item.h"
#include "layout/paint/draw_item.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace calvera::layout::paint {

// --- Envelopes --------------------------------------------------------------------------------
// Each takes the horizontal place u across the frame (0 left, 1 right) and the preset's strength,
// and gives the top and bottom, as fractions of the frame height from its top, between which the
// text's full height is laid at u.

struct EnvelopeBand {
    float top = 0;
    float bottom = 1;

    friend bool operator==(const EnvelopeBand&, const EnvelopeBand&) = default;
};

using Envelope = EnvelopeBand (*)(float u, float p);

[[nodiscard]] EnvelopeBand envelope_wave(float u, float p);
[[nodiscard]] EnvelopeBand envelope_inflate(float u, float p);
[[nodiscard]] EnvelopeBand envelope_deflate(float u, float p);
[[nodiscard]] EnvelopeBand envelope_slant_up(float u, float p);
[[nodiscard]] EnvelopeBand envelope_slant_down(float u, float p);
[[nodiscard]] EnvelopeBand envelope_triangle(float u, float p);
[[nodiscard]] EnvelopeBand envelope_triangle_inverted(float u, float p);
[[nodiscard]] EnvelopeBand envelope_chevron(float u, float p);
[[nodiscard]] EnvelopeBand envelope_chevron_inverted(float u, float p);

// --- Warp parameters --------------------------------------------------------------------------

enum class WarpMode : std::uint8_t { Envelope, Arc, None };

// How a box's text is bent: between two envelopes, or along a circular arc.
struct TextWarp {
    WarpMode mode = WarpMode::None;
    bool outer = false;   // arcs: the baseline runs along the outer edge of the band
    float start = 0;      // arcs: radians
    float span = 0;       // arcs: signed radians
    Envelope envelope = nullptr;
    layout::Rect frame;
    float amount = 0;  // envelopes: the strength
    float band = 0;    // arcs: the band height as a fraction of the radius

    friend bool operator==(const TextWarp&, const TextWarp&) = default;
};

// `band_factor` is the text's height over its width; arcs scale their band by it.
[[nodiscard]] TextWarp text_warp_params(const doc::TextWarp& warp, const layout::Rect& frame, float band_factor);

// The point (u, v) of the unit square of the text's bounds (u across, v down) bent into page
// units; a coordinate that is not finite counts as 0.
[[nodiscard]] layout::Point warp_point(const TextWarp& warp, layout::Point uv);

// --- Boxes on the page ------------------------------------------------------------------------

struct WordArtBox {
    layout::Rect rect;
    std::uint32_t object_id = 0;  // the text-box story the box shows
    std::string preset;
    std::vector<std::pair<std::string, std::int64_t>> adj;

    friend bool operator==(const WordArtBox&, const WordArtBox&) = default;
};

// The box of an anchored shape that shows a text box with a warp other than the plain ones.
[[nodiscard]] std::optional<WordArtBox> wordart_box_of_item(const doc::Document& doc, const PageItem& item);

// Appends the box's text, painted from its line items in page order and bent by the warp.
void paint_wordart(const doc::Document& doc, std::span<const PageItem* const> lines, const WordArtBox& box,
                   const PageDrawOptions& options, float opacity, DrawList& out);

}
